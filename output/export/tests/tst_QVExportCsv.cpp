/*
 * Tests the CSV export on two levels: the functions that form fields, lines and bytes are compared
 * with tables of expected results, and whole exports run against a database. The latter store
 * records through the fixture or by SQL, choose columns in a template, run the export into the
 * temporary folder and read the file back. Reading is done by python's csv module, and in one test
 * by Calc, so a mistake shared by the program's own writing and reading cannot hide.
 */
#include "ExportEngineFixture.h"
#include "ExportTestHelpers.h"
#include "QVExportRun.h"
#include "QVExportTemplateRdr.h"
#include "QVPropertyDef.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

TEST(ExportCsvLines, MinimalQuotingQuotesOnlyWhatASpreadsheetWouldSplit)
{
  // A comma, space, tab or quote puts a field in quotes, with inner quotes doubled. A lone empty
  // field becomes a pair of quotes, since an empty line would show no field at all; two empty
  // fields need just their comma. The formula text gets no apostrophe, because marking is the work
  // of FormulaSafe.
  const struct
  {
    QStringList Fields;
    QString Line;
  } cases[] = {
      {{QStringLiteral("plain"), QStringLiteral("Lee, Ann")}, QStringLiteral("plain,\"Lee, Ann\"")},
      {{QStringLiteral("two words")}, QStringLiteral("\"two words\"")},
      {{QStringLiteral("say \"hi\"")}, QStringLiteral("\"say \"\"hi\"\"\"")},
      {{QStringLiteral("tab\there"), QString()}, QStringLiteral("\"tab\there\",")},
      {{QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("-12.5")},
       QStringLiteral("\"=HYPERLINK(\"\"x\"\")\",-12.5")},
      {{QString()}, QStringLiteral("\"\"")},
      {{QString(), QString()}, QStringLiteral(",")},
  };
  for (const auto &c : cases) {
    // Names the failing case by its expected line, as the loop reports the same source line for
    // all of them.
    SCOPED_TRACE(c.Line.toStdString());
    EXPECT_EQ(QVCsv::MinimalLine(c.Fields), c.Line);
  }
  // In this form the empty field is quoted as well, the line break stays as it is inside the
  // quotes, and no line end is appended.
  EXPECT_EQ(QVCsv::QuoteAllLine({QStringLiteral("a\r\nb"), QString()}), QStringLiteral("\"a\r\nb\",\"\""));
}

// A text a spreadsheet would run as a formula gets the mark that makes it
// text, and the importer's reading takes it off; a number keeps its sign.
TEST(ExportCsvLines, ATextThatWouldRunAsAFormulaIsMarkedAndANumberIsNot)
{
  // The default locale belongs to the whole process, so the old one is kept and put back at the
  // end. German is set for its decimal comma.
  const QLocale old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // What counts is the first character and whether the whole value is a number. "-12,5" and "+3.5"
  // are numbers and stay; "+49 30 1234", "-1+2" and a lone "-" are not and get the apostrophe.
  // "a=b" has its sign in the middle and needs none, and a text that already begins with an
  // apostrophe gets no second one.
  const struct
  {
    const char *Value, *Written;
  } cases[] = {
      {"=1+2", "'=1+2"},           {"+49 30 1234", "'+49 30 1234"}, {"-1+2", "'-1+2"},
      {"@SUM(A1)", "'@SUM(A1)"},   {"\tTab", "'\tTab"},             {"\rCR", "'\rCR"},
      {"-5", "-5"},                {"-12,5", "-12,5"},              {"+3.5", "+3.5"},
      {"'=1+2", "'=1+2"},          {"Ann", "Ann"},                  {"a=b", "a=b"},
      {"", ""},                    {"-", "'-"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    const QString written = QVCsv::FormulaSafe(QString::fromUtf8(c.Value));
    EXPECT_EQ(written, QString::fromUtf8(c.Written));
    // Reading back is checked just where a mark was added; in the other cases there is nothing to
    // take off.
    if (written != QString::fromUtf8(c.Value)) {
      EXPECT_EQ(QVCsv::FormulaText(written), QString::fromUtf8(c.Value));
    }
  }
  // Numbers in full, as the window shows them without grouping.
  EXPECT_EQ(QVCsv::NumberText(1e15), QStringLiteral("1000000000000000"));
  EXPECT_EQ(QVCsv::NumberText(500000000000000.0), QStringLiteral("500000000000000"));
  EXPECT_EQ(QVCsv::NumberText(1234.5), QStringLiteral("1234,5"));
  EXPECT_EQ(QVCsv::NumberText(-0.25), QStringLiteral("-0,25"));
  // The small end as well: 1e-7 is written out with its zeros instead of an exponent.
  EXPECT_EQ(QVCsv::NumberText(1e-7), QStringLiteral("0,0000001"));
  // The checks above are EXPECTs, which do not leave the test when they fail, so this line is
  // still reached.
  QLocale::setDefault(old);
}

TEST(ExportCsvLines, StreetLinesSpreadOverTheColumnsAndTheLastTakesTheRest)
{
  // The result has exactly Max entries: missing lines are filled with empty texts, and surplus
  // lines are joined by ", " in the last column. With A, B, C and Max 2 the columns are "A" and
  // "B, C". CR LF, a lone LF and a lone CR are each one break, so LF followed by CR LF makes two
  // breaks with an empty line between them.
  const struct
  {
    QString Addr;
    int Max;
    QStringList Columns;
  } cases[] = {
      {QStringLiteral("A\r\nB\r\nC"), 2, {QStringLiteral("A"), QStringLiteral("B, C")}},
      {QStringLiteral("A\r\nB\r\nC"), 1, {QStringLiteral("A, B, C")}},
      {QStringLiteral("A\r\nB"), 3, {QStringLiteral("A"), QStringLiteral("B"), QString()}},
      {QString(), 2, {QString(), QString()}},
      // Imported from a spreadsheet or written on an old system.
      {QStringLiteral("A\nB\nC"), 2, {QStringLiteral("A"), QStringLiteral("B, C")}},
      {QStringLiteral("A\rB"), 2, {QStringLiteral("A"), QStringLiteral("B")}},
      {QStringLiteral("A\n\r\nB"), 3, {QStringLiteral("A"), QString(), QStringLiteral("B")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Addr.toStdString());
    EXPECT_EQ(QVCsv::StreetColumns(c.Addr, c.Max), c.Columns);
  }
}

// The second text holds characters of two, three and four bytes in UTF-8. Comparing all the bytes
// also shows that nothing but the mark is added.
TEST(ExportCsvLines, TheFileIsUtf8WithTheMarkSpreadsheetsLookFor)
{
  // Latin-1 letters too: a file without the mark opens as mojibake.
  for (const QString &text : {QStringLiteral("Zoë"), QStringLiteral("Zoë Дмитрий 😀 東京都")})
    EXPECT_EQ(QVCsv::EncodeFile(text), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

// Adds a reduced template and a short way to store a person to the engine fixture, so that a test
// states just the columns it is about.
class ExportCsv : public ExportOnEngine
{
protected:
  // A template with only the given general flags, phones and addresses by
  // number (0 each) unless a test changes them.
  std::unique_ptr<TQVExportTemplateRdr> Template()
  {
    auto t = std::make_unique<TQVExportTemplateRdr>(Path(QStringLiteral("TempIni.ini")), &fNone, &fNone, &fNone);
    // The flags are switched off one by one because a getter answers its default for a missing
    // key. MName and DisplayName keep their defaults; the headers expected in the tests show a
    // Display Name column and none for the middle name.
    for (auto setter : {&TQVExportTemplateRdr::SetSalutation, &TQVExportTemplateRdr::SetFName,
                        &TQVExportTemplateRdr::SetLName, &TQVExportTemplateRdr::SetGeneration,
                        &TQVExportTemplateRdr::SetGender, &TQVExportTemplateRdr::SetCompanyName})
      ((*t).*setter)(false);
    // Counting by number with a count of 0 leaves no phone columns at all; the addresses below
    // work the same way.
    t->SetPhnExportByPrimary(false);
    t->SetPhnNumberToExport(0);
    t->SetaddrExportByPrimary(false);
    t->SetaddrNumberToExport(0);
    return t;
  }
  int Person(const QString &aDisplayName)
  {
    TQVPersonData p;
    p.SetDisplayName(aDisplayName);
    p.SetActive(true);
    return Save(p);
  }

  // The templates keep a pointer to this list. As a member of the fixture it outlives the
  // templates a test holds.
  TDblStrList fNone;
};

// One run covers column choice, values, skipped contacts and unreadable keys. The four keys are a
// person, a contact of another type, an organisation and a key that does not exist.
TEST_P(ExportCsv, ColumnsFollowTheTemplateAndValuesReadBackAsStored)
{
  TQVPersonData ann;
  ann.SetDisplayName(QStringLiteral("Lee, Ann"));
  ann.SetFirstName(QStringLiteral("Ann"));
  ann.SetActive(true);
  TQVPhone *office = ann.Phones()->New();
  office->SetDescription(QStringLiteral("Office"));
  office->SetAreaCode(QStringLiteral("030"));
  office->SetPhoneNum(QStringLiteral("555 12"));
  TQVAddress *home = ann.Addresses()->New();
  home->SetDescription(QStringLiteral("Home"));
  // Three street lines for two columns, so the last column has to take "B, C".
  home->SetAddr(QStringLiteral("A\r\nB\r\nC"));
  home->SetCity(QStringLiteral("Zoë"));
  const int annKey = Save(ann);
  TQVCompanyData org;
  org.SetDisplayName(QStringLiteral("=HYPERLINK(\"x\")"));
  org.SetActive(true);
  const int orgKey = Save(org);
  // Contact type 3 is neither person nor organisation. Its key is passed to the run but must give
  // neither a line nor a problem.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER) VALUES (900, 'Project', ") +
                         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 3, 'P900', 0)")});

  auto t = Template();
  t->SetFName(true);
  // Ann has one phone, so the second set of phone columns must appear in the header and stay empty
  // in her line.
  t->SetPhnNumberToExport(2);
  t->SetaddrNumberToExport(1);
  t->SetMaxAddrLines(2);
  // Template() does not touch the single address parts, so the unwanted ones are switched off
  // here. The description, the street lines and the city remain.
  t->SetCountry(false);
  t->SetURL(false);
  t->SetEmail(false);
  t->SetState(false);
  t->SetPostalCode(false);
  TQVContactCsvExport run(*fFiller, *t, fNone, fNone);
  const TQVExportResult result =
      run.Run({QString::number(annKey), QStringLiteral("900"), QString::number(orgKey), QStringLiteral("4711")},
              Path(QStringLiteral("out.csv")), nullptr);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  // Ann and the organisation count as lines. Key 900 is passed over in silence, while 4711 becomes
  // the one problem.
  EXPECT_EQ(result.Lines, 2);
  ASSERT_EQ(result.Problems.size(), 1);
  EXPECT_TRUE(result.Problems.first().contains(QStringLiteral("4711")));

  const QString rows = QVReadCsvWithPython(Path(QStringLiteral("out.csv")));
  const QStringList lines = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << rows.toStdString();
  // Sixteen columns: two names, five for each of two phones, then description, two street lines
  // and city. The phone columns stay in place even if a contact has no phone, so all rows keep the
  // same width.
  EXPECT_EQ(lines[0], QStringLiteral("First Name|Display Name|PhoneDesc 1|Country Code 1|Area Code 1|Phone 1|Ext 1|"
                                     "PhoneDesc 2|Country Code 2|Area Code 2|Phone 2|Ext 2|Addr 1: AddressDesc|"
                                     "Addr 1: Address Line 1|Addr 1: Address Line 2|Addr 1: City"));
  EXPECT_EQ(lines[1].toStdString(), "Ann|Lee, Ann|Office||030|555 12|||||||Home|A|B, C|Zoë");
  // The organisation has no first name, phone or address. Its name carries the apostrophe, as the
  // mark is part of the file and python does not take it off.
  EXPECT_EQ(lines[2].toStdString(), "|'=HYPERLINK(\"x\")||||||||||||||");
  QFile f(Path(QStringLiteral("out.csv")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // The last row is ended by CR LF too, not just separated from the one before.
  EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_P(ExportCsv, QuoteAllKeepsALineBreakInOneFieldAndOtherScriptsTravelAsUtf8)
{
  TQVPersonData p;
  p.SetDisplayName(QStringLiteral("Дмитрий"));
  p.SetSalutation(QStringLiteral("Dear\r\nDmitri"));
  p.SetActive(true);
  const int key = Save(p);
  auto t = Template();
  t->SetSalutation(true);
  t->SetQualAll(true);
  TQVContactCsvExport run(*fFiller, *t, fNone, fNone);
  const TQVExportResult result = run.Run({QString::number(key)}, Path(QStringLiteral("q.csv")), nullptr);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  // The python helper shows a CR LF inside a field as <CRLF>. The break in the salutation is
  // thereby told from the end of a row, and one that split the row would show as an extra line.
  EXPECT_EQ(QVReadCsvWithPython(Path(QStringLiteral("q.csv"))),
            QStringLiteral("Salutation|Display Name\nDear<CRLF>Dmitri|Дмитрий\n"));
}

TEST_P(ExportCsv, EveryValueReadsBackAsStoredInBothLineForms)
{
  // LF, CR LF and CR are three separate values because none of them may be turned into another.
  // Trailing blanks and outer tabs must not be trimmed either.
  const QString values[] = {
      QStringLiteral("Line A\nLine B"),       QStringLiteral("Line A\r\nLine B"), QStringLiteral("Line A\rLine B"),
      QStringLiteral("trailing  "),           QStringLiteral("\ttabbed\t"),       QStringLiteral("<R&D> \"Q\", x"),
      QStringLiteral("Zoë 😀 東京都 Дмитрий"), QStringLiteral("x").repeated(40),
  };
  QStringList keys;
  for (const QString &v : values) {
    TQVPersonData p;
    p.SetDisplayName(v);
    // The same value goes into two fields, so it is checked both in the middle of a line and at
    // its end.
    p.SetFirstName(v);
    p.SetActive(true);
    keys << QString::number(Save(p));
  }
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "quote all" : "minimal");
    auto t = Template();
    t->SetFName(true);
    t->SetQualAll(all);
    TQVContactCsvExport run(*fFiller, *t, fNone, fNone);
    const QString path = Path(QStringLiteral("v.csv"));
    const TQVExportResult result = run.Run(keys, path, nullptr);
    // The rows come back as JSON rather than joined by "|" and line feeds, because these values
    // hold line breaks themselves and the rows could not be told apart.
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    // Read as a spreadsheet reads it: the encoding from the mark.
    const QString json = QVRunPython(QStringLiteral("import csv,io,json,sys\n"
                                                    "raw=open(sys.argv[1],'rb').read()\n"
                                                    "assert raw.startswith(b'\\xef\\xbb\\xbf')\n"
                                                    "rows=list(csv.reader(io.StringIO(raw.decode('utf-8-sig'),newline='')))\n"
                                                    "print(json.dumps(rows))\n"),
                                     {path});
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8()).array();
    // One row more than values, for the header. The check is an ASSERT because the loop below
    // indexes the rows.
    ASSERT_EQ(rows.size(), qsizetype(std::size(values)) + 1) << json.toStdString();
    for (size_t i = 0; i < std::size(values); ++i) {
      SCOPED_TRACE(i);
      // Row 0 is the header, so value i stands in row i + 1.
      const QJsonArray row = rows.at(qsizetype(i) + 1).toArray();
      // A value led by a tab carries the mark that keeps a spreadsheet
      // from reading it as a formula.
      const QString expected = values[i].startsWith(u'\t') ? u'\'' + values[i] : values[i];
      EXPECT_EQ(row.at(0).toString(), expected);
      EXPECT_EQ(row.at(1).toString(), expected);
    }
  }
}

TEST_P(ExportCsv, PropertiesOfPersonsAndOrganisationsFillTheirOwnColumns)
{
  // Tab 5 holds property 7 and has type 1, the person's; tab 6 holds property 8 and has type 2,
  // the organisation's. The rows in QV_PTAB_PID tie each property to its tab.
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (5, 'Extra', "
                             "1, 't5', 1)"),
              QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (6, 'Firm', 2, "
                             "'t6', 2)"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (7, 'Link', 1, "
                             "1, 'p7')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (8, 'Score', 1, "
                             "1, 'p8')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (1, "
                             "5, 7, 1, 'pp1')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (2, "
                             "6, 8, 1, 'pp2')")});
  const int person = Person(QStringLiteral("Ann"));
  const int org = [this] {
    TQVCompanyData c;
    c.SetDisplayName(QStringLiteral("Firm"));
    c.SetActive(true);
    return Save(c);
  }();
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) "
                                    "VALUES (1, 7, %1, '=HYPERLINK(\"x\")', 'd1')")
                         .arg(person),
                     QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) "
                                    "VALUES (2, 8, %1, '-12.5', 'd2')")
                         .arg(org)});
  // Pairs of tab key and property key, in separate lists for persons and organisations.
  TDblStrList pers, comp;
  pers.Add(QStringLiteral("5"), QStringLiteral("7"));
  comp.Add(QStringLiteral("6"), QStringLiteral("8"));
  auto t = Template();
  TQVContactCsvExport run(*fFiller, *t, pers, comp);
  // Chosen properties must show in the fill options, which tell what is to be loaded with a
  // contact.
  EXPECT_TRUE(run.FillOptions() & foProperties);
  const TQVExportResult result =
      run.Run({QString::number(person), QString::number(org)}, Path(QStringLiteral("p.csv")), nullptr);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  // Both property columns are in the header, and each contact leaves the other kind's column
  // empty. The text that begins with "=" is marked, whereas "-12.5" is a number and keeps its
  // plain form although the property is stored as text.
  EXPECT_EQ(QVReadCsvWithPython(Path(QStringLiteral("p.csv"))),
            QStringLiteral("Display Name|PersonTab:Extra:Link|OrganizationTab:Firm:Score\n"
                           "Ann|'=HYPERLINK(\"x\")|\nFirm||-12.5\n"));
}

TEST_P(ExportCsv, AStopKeepsTheLinesSoFarAndAnUnwritableTargetLeavesNoFile)
{
  const int a = Person(QStringLiteral("A")), b = Person(QStringLiteral("B"));
  // Answers no to the first question and yes from the second on, so a run that asks before each
  // contact exports A and stops ahead of B.
  struct StopAfterOne : IQVExportProgress
  {
    int Asked = 0;
    QList<int> Positions;
    void Start(const QString &) override {}
    bool StopRequested() override { return ++Asked > 1; }
    void SetPosition(int aPercent) override { Positions << aPercent; }
    void Finish() override {}
  } stop;
  auto t = Template();
  TQVContactCsvExport run(*fFiller, *t, fNone, fNone);
  TQVExportResult result = run.Run({QString::number(a), QString::number(b)}, Path(QStringLiteral("s.csv")), &stop);
  // A stop is not a failure: the file is written and both flags are set.
  EXPECT_TRUE(result.Written && result.Stopped);
  // One of two contacts done is 50 percent, and no position follows after the stop.
  EXPECT_EQ(stop.Positions, QList<int>{50});
  EXPECT_EQ(QVReadCsvWithPython(Path(QStringLiteral("s.csv"))), QStringLiteral("Display Name\nA\n"));

  // The folder "missing" does not exist, and the export must report that instead of creating it.
  result = run.Run({QString::number(a)}, Path(QStringLiteral("missing/s.csv")), nullptr);
  EXPECT_FALSE(result.Written);
  EXPECT_FALSE(result.Error.isEmpty());
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing/s.csv"))));
}

TEST_P(ExportCsv, OpportunitiesWithTwoPropertiesAndOnlyWholeNumberKeys)
{
  TQVPropDefsList defs;
  QStringList propKeys;
  // The definitions are saved by the program's own class, which supplies the keys that the data
  // rows and the column choice below refer to.
  for (const char *name : {"Budget", "Region"}) {
    TQVPropDef *d = defs.New();
    d->SetName(QString::fromLatin1(name));
    d->SetPropType(ptString);
    d->SetView(1);
    auto ds = Con().MakeQuery();
    ASSERT_TRUE(d->SaveToDB(ds.get())) << d->ExecError().toStdString();
    propKeys << QString::number(d->DBKey());
  }
  const int ann = Person(QStringLiteral("Lee, Ann"));
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (9, 'Deal', 4, "
                             "'t9', 1)"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_CONTROL) VALUES (1, %1, 1, 'me', 'Open', 'o1')")
                  .arg(ann),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_CONTROL) VALUES (2, %1, 1, 'me', 'Won', 'o2')")
                  .arg(ann),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_VARCHAR, RD_CONTROL) "
                             "VALUES (1, 1, %1, '1,000', 'r1')")
                  .arg(propKeys[0]),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_VARCHAR, RD_CONTROL) "
                             "VALUES (2, 1, %1, 'North', 'r2')")
                  .arg(propKeys[1])});
  // Both pairs name tab 9, and their order is the order of the last two columns, Budget before
  // Region.
  TDblStrList opp;
  opp.Add(QStringLiteral("9"), propKeys[0]);
  opp.Add(QStringLiteral("9"), propKeys[1]);
  TDblStrList none;
  TQVExportTemplateRdr t(Path(QStringLiteral("TempIni.ini")), &opp, &none, &none);
  // With the amounts and the completion date off, the header below has just the fixed columns, the
  // status and the two properties.
  t.SetOppAmtDiscussed(false);
  t.SetOppAmtClosed(false);
  t.SetOppEstCompletionDate(false);
  t.SetQualAll(true); // not for opportunities
  TQVOppCsvExport run(*fFiller, t, opp);
  TQVExportResult result = run.Run({QStringLiteral("2"), QStringLiteral("1")}, Path(QStringLiteral("o.csv")), nullptr);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  const QString rows = QVReadCsvWithPython(Path(QStringLiteral("o.csv")));
  QStringList lines = rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << rows.toStdString();
  EXPECT_EQ(lines.takeFirst(), QStringLiteral("ContactKey|Display Name|Organization|Opportunity Template|Opportunity "
                                              "Type|Opp Status|OppTab:Deal:Budget|OppTab:Deal:Region"));
  // The test does not fix the order of the rows, so they are sorted before the comparison: "Open"
  // comes before "Won".
  lines.sort();
  // Opportunity 1 has both properties, and its "1,000" has to survive as one field despite the
  // comma. Opportunity 2 has no property data and still gets its line, with two empty columns.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("%1|Lee, Ann||LIC|Licence|Open|1,000|North").arg(ann),
                                QStringLiteral("%1|Lee, Ann||LIC|Licence|Won||").arg(ann)}));

  // No keys: the header alone. A key that is no number: an error, no file.
  result = run.Run({}, Path(QStringLiteral("empty.csv")), nullptr);
  ASSERT_TRUE(result.Written);
  EXPECT_EQ(QVReadCsvWithPython(Path(QStringLiteral("empty.csv"))).count(QLatin1Char('\n')), 1);
  // The text begins with a digit but is not a whole number. It has to be refused as a key, because
  // the keys select the rows of the statement.
  result = run.Run({QStringLiteral("1) OR (1=1")}, Path(QStringLiteral("bad.csv")), nullptr);
  EXPECT_FALSE(result.Written);
  EXPECT_FALSE(result.Error.isEmpty());
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bad.csv"))));
}

// Calc opens the export as it is: a name that reads as a formula stays the
// text typed, a phone its digits, and an amount of 1e15 the full number.
TEST_P(ExportCsv, CalcShowsATextThatLooksLikeAFormulaAsTextAndAnAmountInFull)
{
  const int formula = Person(QStringLiteral("=1+2"));
  const int phone = Person(QStringLiteral("+49 30 1234"));
  // The type name begins with "@" and so needs the mark, while the amounts are a number long
  // enough to invite an exponent and a negative one.
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, '@SUM(A1)')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_CONTROL, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED) VALUES (1, %1, 1, 'me', 'Open', 'o1', "
                             "1000000000000000, -2.5)")
                  .arg(formula)});
  auto t = Template();
  TQVContactCsvExport contacts(*fFiller, *t, fNone, fNone);
  ASSERT_TRUE(contacts.Run({QString::number(formula), QString::number(phone)}, Path(QStringLiteral("c.csv")), nullptr)
                  .Written);
  TDblStrList none;
  TQVExportTemplateRdr ot(Path(QStringLiteral("TempIni.ini")), &none, &none, &none);
  ot.SetOppAmtDiscussed(true);
  ot.SetOppAmtClosed(true);
  ot.SetOppEstCompletionDate(false);
  TQVOppCsvExport opps(*fFiller, ot, none);
  ASSERT_TRUE(opps.Run({QStringLiteral("1")}, Path(QStringLiteral("o.csv")), nullptr).Written);
  // Calc reads each file as a user opening it would (comma, UTF-8) and
  // writes the cells it made, a formula's result in place of a formula.
  const auto calc = [this](const QString &aFile) {
    QProcess convert;
    // A profile folder of its own keeps the conversion apart from the user's settings and from an
    // office that is already running, which would otherwise take over the request.
    convert.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("lo-profile")),
                   QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
                   QStringLiteral("html"), QStringLiteral("--outdir"), Path(QStringLiteral("calc")), Path(aFile)});
    // An EXPECT, as the lambda returns a value. If the conversion gives no file, the script below
    // fails and its "<failed: ...>" text shows up in the comparisons.
    EXPECT_TRUE(convert.waitForFinished(180000));
    // Collects the text of all table cells and joins them by "|" without marking the rows. A text
    // between two bars is therefore a whole cell.
    return QVRunPython(QStringLiteral("import sys,html.parser\n"
                                      "class P(html.parser.HTMLParser):\n"
                                      "  cells=[];inside=False\n"
                                      "  def handle_starttag(s,t,a):\n"
                                      "    if t=='td': s.inside=True;s.cells.append('')\n"
                                      "  def handle_endtag(s,t):\n"
                                      "    if t=='td': s.inside=False\n"
                                      "  def handle_data(s,d):\n"
                                      "    if s.inside: s.cells[-1]+=d\n"
                                      "p=P();p.feed(open(sys.argv[1],encoding='utf-8',errors='replace').read())\n"
                                      "print('|'.join(c.strip() for c in p.cells))\n"),
                       {Path(QStringLiteral("calc/") + QFileInfo(aFile).completeBaseName() + QStringLiteral(".html"))});
  };
  const QString shownContacts = calc(QStringLiteral("c.csv"));
  EXPECT_TRUE(shownContacts.contains(QStringLiteral("|'=1+2|"))) << shownContacts.toStdString();
  // There is no closing bar here because the phone is the last cell of the last row.
  EXPECT_TRUE(shownContacts.contains(QStringLiteral("|'+49 30 1234"))) << shownContacts.toStdString();
  // A cell holding 3 would mean that Calc had computed =1+2.
  EXPECT_FALSE(shownContacts.contains(QStringLiteral("|3|"))) << shownContacts.toStdString();
  const QString shownOpps = calc(QStringLiteral("o.csv"));
  EXPECT_TRUE(shownOpps.contains(QStringLiteral("|'@SUM(A1)|"))) << shownOpps.toStdString();
  const QString rows = QVReadCsvWithPython(Path(QStringLiteral("o.csv")));
  // The amounts are checked in the file itself. 1e15 has all its digits, and the negative amount
  // has no apostrophe although it starts with a minus.
  EXPECT_TRUE(rows.contains(QStringLiteral("|1000000000000000|-2,5"))) << rows.toStdString();
}

TEST_P(ExportCsv, AFailingOpportunityStatementShowsItsErrorAndWritesNoFile)
{
  TDblStrList opp, none;
  opp.Add(QStringLiteral("9"), QStringLiteral("4242")); // no such property view
  TQVExportTemplateRdr t(Path(QStringLiteral("TempIni.ini")), &opp, &none, &none);
  TQVOppCsvExport run(*fFiller, t, opp);
  // The key is a valid number, so the failure comes from running the statement and not from the
  // check of the keys.
  const TQVExportResult result = run.Run({QStringLiteral("1")}, Path(QStringLiteral("f.csv")), nullptr);
  EXPECT_FALSE(result.Written);
  EXPECT_FALSE(result.Error.isEmpty());
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("f.csv"))));
}

// The TEST_P bodies above run just for the engines named by an instantiation; the plain TESTs on
// lines and bytes need none.
QV_INSTANTIATE_ENGINE_TEST(ExportCsv);

} // namespace
