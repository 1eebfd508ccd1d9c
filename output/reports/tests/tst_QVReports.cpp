/*
 * Checks what a report may read, what a script command may change, and what comes out as pages,
 * prompts and messages. The first tests call the SQL checks, templates, layout and script host
 * without a database; the parameterised ones run the same report host against SQLite, PostgreSQL
 * and MariaDB. There a statement goes through the host's own session, while its effect is read
 * back through Con(), the database's own login, or from the text of a written PDF. In the rights
 * tests the order matters: tables and grants first, then MakeReportLogin(), then a host and its
 * Setup(), and only then statements.
 */
#include "QVContactManager.h"
#include "QVDataFillerRights.h"
#include "QVDBManager.h"
#include "QVReportSQL.h"
#include "QVReportScript.h"
#include "QVReportTemplate.h"
#include "QVStatementObserver.h"
#include "ReportTestFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// -- The key limit -------------------------------------------------------------

TEST(ReportKeyLimit, KeysAreWholeNumbers)
{
  struct Case
  {
    const char *Keys;
    bool Ok;
    // The keys joined again with commas, so that the test sees blanks being dropped: " 3 , 9 "
    // must come back as "3,9".
    const char *Parsed;
  };
  // Decimal whole numbers with an optional minus sign pass. One bad part refuses the whole text:
  // "3,9;DROP" does not come back as the key 3, because the list is meant to end up inside a
  // statement's condition and half a list would select other rows than the user chose.
  const Case cases[] = {{"3,9", true, "3,9"},       {" 3 , 9 ", true, "3,9"},   {"3) or (1=1", false, ""},
                        {"3,9;DROP", false, ""},    {"3.5", false, ""},         {"", false, ""},
                        {"0x10", false, ""},        {"-1", true, "-1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Keys);
    QStringList parsed;
    QString error;
    EXPECT_EQ(TQVReportSQL::ParseKeyList(QString::fromUtf8(c.Keys), parsed, error), c.Ok);
    EXPECT_EQ(parsed.join(QLatin1Char(',')), QString::fromUtf8(c.Parsed));
    // A message must be there exactly when the text is refused. Checking both directions also
    // catches a parser that accepts a list but leaves an error text behind.
    EXPECT_EQ(error.isEmpty(), c.Ok);
  }
}

// -- What a report and a script may run ---------------------------------------------

// Which tables hold rows back from a user who may read every contact and
// property: those MariaDB's commands must read apart and cannot write.
TEST(ReportRowCondition, OnlyTablesOfContactsAndPropertiesShowEveryRowToAUserWithoutLimits)
{
  // Builds a table description from its name and columns. The second member is true for every
  // table here, so it cannot be what makes the expected answers differ; the name, the columns and
  // the other tables in the list are.
  const auto t = [](const char *aName, std::initializer_list<const char *> aColumns) {
    TQVRowTable out{QString::fromUtf8(aName), true, {}};
    for (const char *c : aColumns)
      out.Columns << QString::fromUtf8(c);
    return out;
  };
  // The whole list goes into each call beside the table that is asked about, so a table's answer
  // can depend on the tables its key columns point to. When a table is added here, decide whether
  // it belongs in the list of open ones below as well.
  const QList<TQVRowTable> tables = {
      t("QV_NAME", {"NA_KEY", "NA_FNAME"}),
      t("QV_PHONE", {"PH_KEY", "PH_NA_KEY"}),
      t("QV_NAME_LINK", {"NL_KEY", "NL_NA_KEY", "NL_NA_SUB_KEY"}),
      t("QV_PDATA", {"PD_KEY", "PD_PI_KEY", "PD_NA_KEY"}),
      t("QV_NAME_EVENT", {"NE_KEY", "NE_EV_KEY", "NE_NA_KEY"}),
      t("QV_COUNTRY", {"CO_KEY", "CO_NAME"}),
      t("QV_HISTORY", {"HI_KEY", "HI_NA_KEY", "HI_NO_KEY"}),
      t("QV_NOTE", {"NO_KEY", "NO_NOTE"}),
      t("QV_EVENT", {"EV_KEY", "EV_MEMO"}),
      t("QV_GROUPS", {"GR_KEY", "GR_CREATOR", "GR_PRIVATE_FLAG"}),
      t("QV_GROUP_NAME", {"VZ_KEY", "VZ_GR_KEY", "VZ_NA_KEY"}),
      t("QV_CALLLIST_NAME", {"CL_KEY", "CL_GR_KEY", "CL_NA_KEY"}),
      t("QV_FILTER", {"FI_KEY", "FI_CREATOR"}),
      t("QV_EMAILTEMPLATE", {"ET_KEY", "ET_CREATOR"}),
      t("QV_OPTIONS", {"OP_KEY", "OP_CODE", "OP_VALUE"}),
      t("QV_OPPORTUNITIES", {"OO_KEY", "OO_NA_KEY"}),
      t("QV_OPPORTUNITY_HISTORY", {"OH_KEY", "OH_OO_KEY", "OH_NO_KEY"}),
  };
  // A contact key alone does not settle it. QV_PHONE with PH_NA_KEY is expected to be open, but
  // QV_GROUP_NAME, which has VZ_NA_KEY beside VZ_GR_KEY, is not, since a private group holds its
  // members back from other users. QV_COUNTRY has neither a contact nor a creator and is open.
  const QStringList open = {QStringLiteral("QV_NAME"),       QStringLiteral("QV_PHONE"),
                            QStringLiteral("QV_NAME_LINK"),  QStringLiteral("QV_PDATA"),
                            QStringLiteral("QV_NAME_EVENT"), QStringLiteral("QV_COUNTRY"),
                            QStringLiteral("QV_HISTORY"),    QStringLiteral("QV_OPPORTUNITIES")};
  for (const TQVRowTable &table : tables) {
    SCOPED_TRACE(table.Name.toStdString());
    // Compared for equality in both directions: a table that is wrongly treated as open fails here
    // just as one that is wrongly held back, and the trace above names it.
    EXPECT_EQ(QVReportRowsOpenToAll(table, tables), open.contains(table.Name));
  }
}

// RefusalOfReportSQL() answers with the reason for a refusal, so an empty text means the statement
// may run. The second argument lists the properties the user may read: with {1}, QV_PROPERTY_1
// passes while QV_PROPERTY_2 and QV_OPP_PROPERTY_2 are refused.
TEST(ReportSQLGuard, ReportStatementsOnlyRead)
{
  struct Case
  {
    const char *SQL;
    bool Allowed;
  };
  // Words inside a literal do not count, so 'DELETE FROM QV_UTIL' passes, and so does a text
  // between $$ marks. Where a quote is unclosed or engines may read it differently, the answer is
  // a refusal: in E'\'' the backslash keeps the second quote inside the string, so the third one
  // ends it and the DELETE after it is a real statement, while a reader without backslash escapes
  // would take everything up to the last quote as one string.
  const Case cases[] = {
      {"SELECT * FROM QV_CONTACT", true},
      {"select co_key from qv_contact;", true},
      {"SELECT 'DELETE FROM QV_UTIL' AS T FROM QV_CONTACT", true},
      {"SELECT * FROM QV_PROPERTY_1", true},
      {"SELECT * FROM QV_PROPERTY_2", false},
      {"SELECT * FROM \"QV_OPP_PROPERTY_2\"", false},
      {"SELECT UT_MDP FROM QV_UTIL", false},
      {"SELECT * FROM qv_security", false},
      {"SELECT * FROM \"QV_LDAP\"", false},
      {"SELECT * FROM QV_CONTACT; DELETE FROM QV_NAME", false},
      {"UPDATE QV_NAME SET NA_FNAME = 'x'", false},
      {"  /* x */ DELETE FROM QV_NAME", false},
      {"SELECT * INTO T2 FROM QV_NAME", false},
      {"SELECT * FROM QV_CONTACT WHERE CO_FNAME = 'unclosed", false},
      {"SELECT x[(SELECT 1 FROM QV_UTIL)] FROM T", false},
      {"SELECT E'\\'' ; DELETE FROM QV_NAME; --'", false},
      {"SELECT $$ text $$ FROM QV_CONTACT", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    EXPECT_EQ(TQVReportSQL::RefusalOfReportSQL(QString::fromUtf8(c.SQL), {1}).isEmpty(), c.Allowed);
  }
}

// Commands are judged by a second function, RefusalOfCommand(), because here an UPDATE is allowed
// where a report statement would be refused. It takes no list of properties, and again an empty
// text means that the command may run.
TEST(ReportSQLGuard, ScriptCommandsRefuseDeletesDropsAndTheProtectedTables)
{
  struct Case
  {
    const char *SQL;
    bool Allowed;
  };
  // One closing semicolon is accepted, but a statement after it is not: "UPDATE T SET A = 1;"
  // runs, and with "DELETE FROM T" behind it the whole text is refused. The words delete and drop
  // inside a literal are data and do not refuse the update that writes them.
  const Case cases[] = {
      {"DELETE FROM T", false},
      {" delete from T", false},
      {"/*x*/DELETE FROM T", false},
      {"-- note\nDelete From T", false},
      {"DROP TABLE T", false},
      {"truncate table T", false},
      {"ALTER TABLE T ADD X INT", false},
      {"GRANT ALL ON T TO PUBLIC", false},
      {"REVOKE ALL ON T FROM PUBLIC", false},
      {"UPDATE QV_UTIL SET UT_MDP = ''", false},
      {"UPDATE \"QV_SECURITY\" SET SE_RIGHTS = 255", false},
      {"UPDATE T SET A = 1; DELETE FROM T", false},
      {"UPDATE T SET A = 1;", true},
      {"UPDATE T SET A = 'delete; drop'", true},
      {"UPDATE T SET A = 2 WHERE B = 1", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    EXPECT_EQ(TQVReportSQL::RefusalOfCommand(QString::fromUtf8(c.SQL)).isEmpty(), c.Allowed);
  }
  // A refused delete has a fixed text of its own, compared here in full. The leading blank and the
  // lower case show that the statement is recognised as a delete before the message is chosen.
  EXPECT_EQ(TQVReportSQL::RefusalOfCommand(QStringLiteral(" delete from T")), TQVReportSQL::DeleteRefusedText());
}

// ApplyRowSecurity() replaces each view by a subselect of itself with a condition on its key
// column. The caller hands in a function instead of a finished condition because the column
// differs from view to view: CO_KEY for QV_CONTACT, OO_NA_KEY for QV_OPPORTUNITIES.
TEST(ReportSQLGuard, RowSecurityWrapsEveryReadOfTheContactAndOpportunityViews)
{
  auto cond = [](const QString &aKeyColumn) { return aKeyColumn + QStringLiteral(" IN (1)"); };
  // Without an alias the subselect takes the view's own name. Otherwise QV_CONTACT.CO_KEY in the
  // select list would refer to a table that the statement no longer has.
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(QStringLiteral("SELECT QV_CONTACT.CO_KEY FROM QV_CONTACT"), cond),
            QStringLiteral("SELECT QV_CONTACT.CO_KEY FROM (SELECT * FROM QV_CONTACT WHERE CO_KEY IN (1)) QV_CONTACT"));
  // With an alias the subselect keeps it, with or without AS as it was written, so C.CO_KEY and
  // O.OO_NA_KEY in the join condition still resolve. Both views are wrapped, the joined one as
  // well as the first.
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(
                QStringLiteral("SELECT * FROM QV_CONTACT C JOIN QV_OPPORTUNITIES AS O ON O.OO_NA_KEY = C.CO_KEY"), cond),
            QStringLiteral("SELECT * FROM (SELECT * FROM QV_CONTACT WHERE CO_KEY IN (1)) C JOIN (SELECT * FROM "
                           "QV_OPPORTUNITIES WHERE OO_NA_KEY IN (1)) AS O ON O.OO_NA_KEY = C.CO_KEY"));
  // A view's name inside a literal is text. Wrapping it would change what the report prints, so
  // the statement must come back exactly as it went in.
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(QStringLiteral("SELECT 'QV_CONTACT' FROM T"), cond),
            QStringLiteral("SELECT 'QV_CONTACT' FROM T"));
}

// -- Templates ----------------------------------------------------------------------

TEST(ReportTemplate, ReadsBackWhatItWroteAndNamesTheLineOfBadXml)
{
  // The statement and the script hold &, <, >, both kinds of quotes and letters outside ASCII.
  // Each of them has to be escaped or encoded on the way into the XML and restored on the way out,
  // or the template read back differs.
  TQVReportTemplate t = QVTestContactList(QStringLiteral("SELECT * FROM QV_CONTACT WHERE CO_FNAME <> 'a&b<c>'"));
  t.Script = QStringLiteral("if (1 < 2 && true) Report.SetVariable('x', \"é€\");");
  t.Landscape = true;
  t.MarginLeft = 12.5;
  TQVReportTemplate back;
  QString error;
  ASSERT_TRUE(TQVReportTemplate::FromXml(t.ToXml(), back, error)) << error.toStdString();
  // The XML is compared first because two texts show where they differ when the test fails. The
  // comparison of the templates is still needed: a member that ToXml() left out would be missing
  // from both texts and they would agree.
  EXPECT_EQ(back.ToXml().toStdString(), t.ToXml().toStdString());
  EXPECT_EQ(back, t);

  // The text breaks off inside an open element, so the parser reaches the end without the closing
  // tags. Only "line " is asked for, not a number.
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("<QuorvaneReport>\n<Band kind=\"detail\">\n<Element>\n"),
                                          back, error));
  EXPECT_TRUE(error.contains(QStringLiteral("line "))) << error.toStdString();
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("<QuorvaneReport>\n\n<Band kind=\"nothing\"/>"), back, error));
  EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("object ppReport: TppReport\r\n  Caption = 'x'\r\nend"), back,
                                          error));
  EXPECT_EQ(error, TQVReportTemplate::OldPlatformText());
}

// Statement() builds the SELECT from the parts chosen in the dictionary. The fields are qualified
// with their table's name, which keeps a column name that occurs in two joined tables unambiguous.
TEST(ReportTemplate, DictionaryChoiceBecomesOneSelect)
{
  TQVReportQuery q;
  q.Tables << QStringLiteral("QV_CONTACT") << QStringLiteral("QV_PRIMARY_PHONE");
  q.Fields << TQVReportQueryField{QStringLiteral("QV_CONTACT"), QStringLiteral("CO_DISPLAYNAME"), {}}
           << TQVReportQueryField{QStringLiteral("QV_PRIMARY_PHONE"), QStringLiteral("PH_PHONE"), {}};
  // A join is given as left table, right table, kind, left field, operator and right field. The
  // kind dajtLeftOuter becomes LEFT JOIN, and the three last members become QV_CONTACT.CO_KEY =
  // QV_PRIMARY_PHONE.NA_KEY. Since QV_PRIMARY_PHONE is brought in by the join, it must not appear
  // in the FROM list a second time.
  q.Joins << TQVReportQueryJoin{QStringLiteral("QV_CONTACT"), QStringLiteral("QV_PRIMARY_PHONE"),
                                QStringLiteral("dajtLeftOuter"), QStringLiteral("CO_KEY"), QStringLiteral("="),
                                QStringLiteral("NA_KEY")};
  q.Sort << QStringLiteral("QV_CONTACT.CO_DISPLAYNAME");
  EXPECT_EQ(q.Statement(), QStringLiteral("SELECT QV_CONTACT.CO_DISPLAYNAME, QV_PRIMARY_PHONE.PH_PHONE FROM QV_CONTACT "
                                          "LEFT JOIN QV_PRIMARY_PHONE ON QV_CONTACT.CO_KEY = QV_PRIMARY_PHONE.NA_KEY "
                                          "ORDER BY QV_CONTACT.CO_DISPLAYNAME"));
}

TEST(ReportLayout, AnUnwritablePdfTargetGivesAMessageAndNoFile)
{
  TQVReportTemplate t = QVTestContactList({});
  // The layout is built by hand from a template and data without rows, so this test needs neither
  // a database nor a host. The same layout is written twice below, which also shows that a failed
  // write leaves it usable.
  TQVReportLayout layout(t, {});
  TQVReportData data;
  ASSERT_TRUE(layout.Build(data));
  QTemporaryDir dir;
  // The temporary folder exists, but missing/folder inside it does not, so opening the target
  // fails on each platform without relying on file permissions.
  const QString target = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
  QString error;
  EXPECT_FALSE(layout.WritePdf(target, error));
  // The message has to name the target, since the user chose that path and must be able to see
  // which one could not be written.
  EXPECT_TRUE(error.contains(target)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(target));
  // A report without rows still prints its page, saying so.
  const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
  ASSERT_TRUE(layout.WritePdf(empty, error)) << error.toStdString();
  EXPECT_TRUE(QVTestPdfText(empty).contains(TQVReportLayout::NoDataText()));
}

// A contact per row with its note beside the name, in a box of one line.
TQVReportTemplate QVTestNoteList()
{
  TQVReportTemplate t;
  t.Title = QStringLiteral("Notes");
  // The band is 6 high and its boxes 5, which leaves room for one line. A longer note therefore
  // has to make its own row grow, and the test below depends on that: with a taller box it could
  // pass without any growth.
  t.DetailBand.Height = 6;
  t.DetailBand.Elements << TQVReportElement{TQVReportElement::ekField, QStringLiteral("NAME"), 0, 0, 50, 5}
                        << TQVReportElement{TQVReportElement::ekField, QStringLiteral("NOTE"), 55, 0, 100, 5};
  return t;
}

// Words w0001, w0002, ... up to aChars characters.
QString QVTestWords(int aChars)
{
  // Each turn adds six characters, so the text can pass aChars by a little: for 700, 116 words
  // give 696 characters, the 117th makes 702, and trimming the last blank leaves 701. The padding
  // to four digits keeps w0001 from being found inside a longer word such as w00010; it holds up
  // to 9999 words, and the 12000 characters used below need 2000.
  QString text;
  for (int i = 1; text.size() < aChars; ++i)
    text += QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
  return text.trimmed();
}

TEST(ReportLayout, AFieldPrintsItsWholeTextOnLinesOfItsOwnAndGoesOnOverThePages)
{
  QTemporaryDir dir;
  struct Case
  {
    const char *Name;
    int Chars;
    // A lower bound, because the exact number depends on the font and its line breaks. For the
    // long note it must be at least 2, or the text would not have gone on over a page end.
    int MinPages;
  };
  for (const Case &c : {Case{"a note of 700 characters", 700, 1}, Case{"a note longer than a page", 12000, 2}}) {
    SCOPED_TRACE(c.Name);
    const QString words = QVTestWords(c.Chars);
    TQVReportData data;
    data.Fields = QStringList{QStringLiteral("NAME"), QStringLiteral("NOTE")};
    // The note begins with two lines ended by \r\n and is followed by the counted words, so one
    // row tests line breaks that are in the data as well as those made by wrapping. The second row
    // exists to show where the next contact starts.
    data.Rows.push_back({QStringLiteral("Carter, Cleo"), QStringLiteral("First line\r\nSecond line\r\n") + words});
    data.Rows.push_back({QStringLiteral("After, Row"), QStringLiteral("short")});
    const TQVReportTemplate t = QVTestNoteList();
    TQVReportLayout layout(t, {});
    ASSERT_TRUE(layout.Build(data));
    EXPECT_GE(layout.PageCount(), c.MinPages);
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    QString error;
    ASSERT_TRUE(layout.WritePdf(pdf, error)) << error.toStdString();
    const QString text = QVTestPdfText(pdf);
    // Every word, in order: nothing is cut.
    qsizetype at = 0;
    // Each search starts where the previous word was found, so the words must be present and also
    // in order. The position is stored only after the assertion, because a missing word gives -1
    // and would otherwise restart the next search from the beginning.
    for (const QString &w : words.split(QLatin1Char(' '))) {
      const qsizetype found = text.indexOf(w, at);
      ASSERT_GE(found, 0) << w.toStdString() << " missing";
      at = found;
    }
    // The next row stands below the note's last line, not over it.
    EXPECT_GT(text.indexOf(QStringLiteral("After, Row")), at);
    // The note's line breaks are lines of their own.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("First line\\s*\\n\\s*Second line\\s*\\n"))))
        << text.left(400).toStdString();
  }
}

// -- Scripts ------------------------------------------------------------------------

// Answers queued in order; an empty queue answers Cancel.
class TQueuedPrompts : public IQVReportPrompts
{
public:
  // Ok stands for the button and Value for what was entered. Value may be filled although Ok is
  // false: the cancel cases below do that to show that the entry is dropped.
  struct Answer
  {
    bool Ok;
    QString Value;
  };
  QList<Answer> Answers;
  // MessageDlg() has a queue of its own holding button results such as mrNo, since its answer is a
  // number and not an entered text with OK or Cancel.
  QList<int> MessageAnswers;
  // One entry for each prompt, in the order of the calls. The entry and choice prompts join what
  // they were given with '|', so a test can compare the whole call as one text.
  QStringList Seen;
  // SeenButtons and SeenTypes are filled by MessageDlg() alone and side by side, so entry n of
  // both belongs to the same message, but not necessarily to entry n of Seen when a script also
  // used other prompts.
  QList<QList<int>> SeenButtons;
  QList<TQVMsgDlgType> SeenTypes;

  // Writes to aValue only when an answer with Ok is waiting. On Cancel and on an empty queue the
  // caller's default is left as it was, which is what lets the tests tell a returned default from
  // a returned entry.
  bool take(QString &aValue)
  {
    if (Answers.isEmpty())
      return false;
    const Answer a = Answers.takeFirst();
    if (a.Ok)
      aValue = a.Value;
    return a.Ok;
  }
  bool GetMaskEditData(const QString &aCaption, const QString &, const QString &aMask, QString &aValue) override
  {
    // Recorded before take() is called, because at this point aValue still holds the default that
    // the script passed; afterwards it may already be the answer.
    Seen << aCaption + QLatin1Char('|') + aMask + QLatin1Char('|') + aValue;
    return take(aValue);
  }
  bool GetDate(const QString &aCaption, const QString &, QDate &aValue) override
  {
    Seen << aCaption + QLatin1Char('|') + aValue.toString(Qt::ISODate);
    QString v;
    const bool ok = take(v);
    // The queue holds texts, so a date is queued in ISO form, such as "2025-07-04". A queued text
    // in another form would turn into an invalid date here instead of failing.
    if (ok)
      aValue = QDate::fromString(v, Qt::ISODate);
    return ok;
  }
  bool GetDropDown(const QString &aCaption, const QString &, const QStringList &aItems, bool aListStyle,
                   QString &aValue) override
  {
    // The items are joined with ';' and not with the comma that separates them in the script. That
    // makes the splitting visible: "North;South, far;East" shows three items, one with a comma of
    // its own.
    Seen << aCaption + QLatin1Char('|') + aItems.join(QLatin1Char(';')) + QLatin1Char('|') +
                (aListStyle ? QStringLiteral("list") : QStringLiteral("free")) + QLatin1Char('|') + aValue;
    return take(aValue);
  }
  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons) override
  {
    Seen << aText;
    SeenTypes << aType;
    SeenButtons << aButtons;
    return MessageAnswers.isEmpty() ? mrCancel : MessageAnswers.takeFirst();
  }
};

// Runs one script with the given prompts and returns the variable r, which the scripts set as
// their result. Whether aError is passed also says what is expected: without it the script must
// succeed, with it the script must fail and its message is handed back.
QString runScript(const QString &aScript, TQueuedPrompts &aPrompts, QString *aError = nullptr, int aLimitMs = 10000)
{
  TQVReportScriptHost host;
  host.Prompts = &aPrompts;
  TQVReportScript script(host, QStringLiteral("T"));
  script.SetTimeLimitMs(aLimitMs);
  QString error;
  const bool ok = script.Run(aScript, error);
  if (aError)
    *aError = error;
  // Checked here for each caller. A test that passes aError to look at a message therefore fails
  // if the script unexpectedly ran through, even if it then forgets to look.
  EXPECT_EQ(ok, aError == nullptr) << error.toStdString();
  return script.Variables().value(QStringLiteral("r"));
}

// Runs the same script once with OK and once with Cancel. The queued "99999" must be returned in
// the first case and ignored in the second, where the script gets its own default "12345" back.
TEST(ReportScript, PromptsGiveTheAnswerOnOkAndTheDefaultOnCancel)
{
  struct Case
  {
    const char *Script;
    QList<TQueuedPrompts::Answer> Answers;
    const char *Result;
    const char *Seen;
  };
  // Dates pass between the script's Date and the host's QDate. JavaScript counts months from 0, so
  // new Date(2026, 0, 31) has to reach the prompt as 2026-01-31, and the answer 2025-07-04 has to
  // read 2025-7-4 in the script after its + 1. A shift by a month or by a time zone would show
  // here. In the last cases the default West is not among the items and is still returned on
  // Cancel.
  const Case cases[] = {
      {"Report.SetVariable('r', GetMaskEditData('Zip', 'Enter', '00000', '12345'))", {{true, "99999"}}, "99999",
       "Zip|00000|12345"},
      {"Report.SetVariable('r', GetMaskEditData('Zip', 'Enter', '00000', '12345'))", {{false, "99999"}}, "12345",
       "Zip|00000|12345"},
      {"var d = GetDate('From', 'Since', new Date(2026, 0, 31));"
       "Report.SetVariable('r', d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate())",
       {{true, "2025-07-04"}}, "2025-7-4", "From|2026-01-31"},
      {"var d = GetDate('From', 'Since', new Date(2026, 0, 31));"
       "Report.SetVariable('r', d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate())",
       {{false, ""}}, "2026-1-31", "From|2026-01-31"},
      {"Report.SetVariable('r', GetDropDown('Region', 'Pick', 'North,\"South, far\",East', 'West', true))",
       {{true, "East"}}, "East", "Region|North;South, far;East|list|West"},
      {"Report.SetVariable('r', GetDropDown('Region', 'Pick', 'North,South', 'West', false))", {{false, "x"}}, "West",
       "Region|North;South|free|West"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Script);
    TQueuedPrompts prompts;
    prompts.Answers = c.Answers;
    EXPECT_EQ(runScript(QString::fromUtf8(c.Script), prompts), QString::fromUtf8(c.Result));
    // The prompts object is made anew for each case, so a list of exactly one entry also shows
    // that the script asked once and not twice.
    EXPECT_EQ(prompts.Seen, QStringList{QString::fromUtf8(c.Seen)});
  }
}

// The script passes the kind and the buttons as numbers, and the host must turn them into its own
// types. Taken together the rows pin the numbering: kinds 0 to 4, and buttons from 0 for Yes and 1
// for No up to 9 for YesToAll and 11 for Close.
TEST(ReportScript, MessageDlgKindsAndButtonsAndItsAnswer)
{
  struct Case
  {
    int Type;
    const char *Buttons;
    TQVMsgDlgType Kind;
    QList<int> Shown;
  };
  const Case cases[] = {
      {0, "0,1", TQVMsgDlgType::mtWarning, {mrYes, mrNo}},
      {1, "2", TQVMsgDlgType::mtError, {mrOk}},
      {2, "2,3", TQVMsgDlgType::mtInformation, {mrOk, mrCancel}},
      {3, "4,5,6", TQVMsgDlgType::mtConfirmation, {mrAbort, mrRetry, mrIgnore}},
      {4, "7,8,9,11", TQVMsgDlgType::mtCustom, {mrAll, mrNoToAll, mrYesToAll, mrClose}},
      {2, "", TQVMsgDlgType::mtInformation, {mrOk}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Buttons);
    TQueuedPrompts prompts;
    // The queued answer is mrNo for each row, also where No is not among the buttons shown. The
    // script has to receive it as the number 7, so what is tested is that the result is passed on
    // and not which buttons allow it.
    prompts.MessageAnswers << mrNo;
    EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', MessageDlg('Go?', %1, '%2'))")
                            .arg(c.Type)
                            .arg(QString::fromUtf8(c.Buttons)),
                        prompts),
              QStringLiteral("7"));
    // An assertion and not an expectation, because the next lines read element 0 and an empty list
    // has none.
    ASSERT_EQ(prompts.SeenTypes.size(), 1);
    EXPECT_EQ(prompts.SeenTypes[0], c.Kind);
    EXPECT_EQ(prompts.SeenButtons[0], c.Shown);
  }
}

TEST(ReportScript, AnEndlessLoopIsStoppedButTimeInAPromptIsNotCounted)
{
  TQueuedPrompts prompts;
  QString error;
  // Passing the error pointer tells runScript() that this script must fail. With the limit of 300
  // ms it ends in a fraction of a second; without a limit this call would not return.
  runScript(QStringLiteral("while (true) {}"), prompts, &error, 300);
  EXPECT_TRUE(error.contains(QStringLiteral("stopped"))) << error.toStdString();

  // A slow answer does not count against the script.
  class TSlow : public TQueuedPrompts
  {
  public:
    int MessageDlg(const QString &, TQVMsgDlgType, const QList<int> &) override
    {
      // The 500 ms are deliberately longer than the 300 ms limit given below. If the time spent
      // waiting for the user counted, the script would be stopped and the result would not be "1",
      // the value of mrOk. Keep the pause above the limit when changing either.
      QThread::msleep(500);
      return mrOk;
    }
  } slow;
  EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', MessageDlg('x', 2, '2'))"), slow, nullptr, 300),
            QStringLiteral("1"));
}

// typeof gives "undefined" for a name that does not exist instead of throwing, so one script can
// ask for all five. The last name, DoCmd, must be a function: it shows that the script does run
// with its own commands while the other names are absent.
TEST(ReportScript, SeesNothingOfTheProgram)
{
  TQueuedPrompts prompts;
  EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', [typeof Qt, typeof console, typeof api, typeof "
                                     "require, typeof DoCmd].join())"),
                      prompts),
            QStringLiteral("undefined,undefined,undefined,undefined,function"));
}

// -- On every engine ----------------------------------------------------------------

using ReportEngineTest = ReportOnEngine;

// The tests that swap in another statement for this list give it the same four column names, down
// to an alias for a constant such as 'Z' AS NAME_INITIAL or its place in a union. Keep them in
// step when the columns change.
const char *const kListSQL = "SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, SUBSTR(CO_DISPLAYNAME, 1, 1) AS "
                             "NAME_INITIAL FROM QV_CONTACT ORDER BY CO_DISPLAYNAME";

TEST_P(ReportEngineTest, KeysThreeAndNineGiveJustThoseContacts)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 20));
  QString error;
  // The keys are given in the order 9,3 and the statement sorts by name, so the key list decides
  // which rows are read and not how they are ordered. Contact 3 is Carter, Cleo and contact 9 is
  // Ives, Iris in the filled test data.
  ASSERT_TRUE(Host().SetKeyList(QStringLiteral("9,3"), klContacts, error));
  auto run = Host().RunReport(QVTestContactList(QString::fromUtf8(kListSQL)), nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const QString pdf = Path(QStringLiteral("two.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
  const QString text = QVTestPdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Ives, Iris")));
  EXPECT_FALSE(text.contains(QStringLiteral("Last1,")));
  // The printed total must follow the limit too. A limit applied while printing, after the rows
  // were counted, could show the right names and still print 20 here.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Contacts:\\s+2"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));

  // The host refuses the same text that the parser test refuses, so the check is also in force on
  // this way in.
  EXPECT_FALSE(Host().SetKeyList(QStringLiteral("3) or (1=1"), klContacts, error));
}

TEST_P(ReportEngineTest, TheChosenKeysLimitEveryFormOfStatementOverTheContactView)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 20));
  QString error;
  ASSERT_TRUE(Host().SetKeyList(QStringLiteral("9,3"), klContacts, error)) << error.toStdString();
  struct Case
  {
    const char *SQL;
    const char *Keys; // the first column of every row, in order
  };
  // The limit sits inside the view and not at the end of the statement. "OR 1 = 1" therefore still
  // gives 3,9; LIMIT 1 with the highest key first gives 9 and not 20; and grouping by initial
  // gives 1,1, one contact under C and one under I. QV_NAME itself is not limited by the chosen
  // keys, so counting it gives all 20. Words such as "where" in a literal or a comment must not
  // mislead the rewriting.
  const Case cases[] = {
      {"SELECT CO_KEY FROM QV_CONTACT ORDER BY CO_KEY", "3,9"},
      {"select CO_KEY from QV_CONTACT order  by CO_DISPLAYNAME desc", "9,3"},
      {"SELECT CO_KEY FROM QV_CONTACT WHERE CO_FNAME = 'Cleo' OR 1 = 1 ORDER BY CO_KEY", "3,9"},
      {"SELECT CO_KEY FROM QV_CONTACT WHERE CO_KEY IN (SELECT NA_KEY FROM QV_NAME WHERE NA_KEY < 5)", "3"},
      {"SELECT CO_KEY FROM QV_CONTACT UNION SELECT CO_KEY FROM QV_CONTACT WHERE CO_KEY = 4 ORDER BY 1", "3,9"},
      {"SELECT COUNT(*) AS N FROM QV_CONTACT GROUP BY SUBSTR(CO_DISPLAYNAME, 1, 1) HAVING COUNT(*) > 0", "1,1"},
      {"SELECT CO_KEY FROM QV_CONTACT ORDER BY CO_KEY DESC LIMIT 1", "9"},
      {"SELECT CO_KEY, 'where order by' AS W FROM QV_CONTACT /* where */ ORDER BY 1 -- order by\n", "3,9"},
      {"SELECT NA_KEY FROM QV_NAME WHERE NA_KEY IN (SELECT CO_KEY FROM QV_CONTACT) ORDER BY NA_KEY", "3,9"},
      {"SELECT COUNT(*) AS N FROM QV_NAME", "20"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    TQVReportData data;
    ASSERT_TRUE(Host().OpenReportSQL(QString::fromUtf8(c.SQL), true, data, error)) << error.toStdString();
    QStringList keys;
    // The first column is turned into a number and then into text, so that the engines' different
    // number types give the same string to compare.
    for (const QVariantList &row : data.Rows)
      keys << QString::number(row.value(0).toLongLong());
    EXPECT_EQ(keys.join(QLatin1Char(',')).toStdString(), c.Keys);
  }

  // A report of a union with groups and a limit prints just those two.
  auto run = Host().RunReport(
      QVTestContactList(QStringLiteral("SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, SUBSTR(CO_DISPLAYNAME, 1, 1) AS "
                                       "NAME_INITIAL FROM QV_CONTACT WHERE CO_KEY < 10 UNION SELECT CO_KEY, "
                                       "CO_DISPLAYNAME, CO_FNAME, 'Z' FROM QV_CONTACT WHERE CO_KEY = 12 ORDER BY 2 "
                                       "LIMIT 5")),
      nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const QString pdf = Path(QStringLiteral("union.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
  const QString text = QVTestPdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Ives, Iris")));
  // Contact 12 fits the second half of the union but is not among the chosen keys, so that half
  // adds nothing. The limit has to reach both halves, not just the first SELECT.
  EXPECT_FALSE(text.contains(QStringLiteral("Last")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Contacts:\\s+2\\b"))));

  // Without keys the same host reads every contact again.
  ASSERT_TRUE(Host().SetKeyList(QString(), klNone, error));
  TQVReportData data;
  ASSERT_TRUE(Host().OpenReportSQL(QStringLiteral("SELECT CO_KEY FROM QV_CONTACT"), true, data, error));
  // The same host that was limited to two contacts reads 20 again, so clearing the list must also
  // undo whatever the limit left behind in the session.
  EXPECT_EQ(data.Rows.size(), 20u);
}

TEST_P(ReportEngineTest, TenThousandRowsPrintEveryPageWithItsNumber)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 10000));
  QString error;
  auto run = Host().RunReport(QVTestContactList(QString::fromUtf8(kListSQL)), nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const int pages = run->Layout->PageCount();
  // A lower bound that only makes sure the report is long; the exact number is taken from the
  // layout and compared with the file below.
  EXPECT_GT(pages, 150);
  const QString pdf = Path(QStringLiteral("all.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
  const QString text = QVTestPdfText(pdf);
  // The extracted text has one form feed for each page. Counting them compares the file that was
  // written with the number the layout reports.
  EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
  // One arg() call fills both places, so this looks for the last page's own number. The next check
  // looks at the first page, which can only print the total if the pages were counted before it
  // was written.
  EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
  // The thousands may be printed with a dot, with a comma or without a separator, depending on the
  // locale of the machine, so the pattern accepts all three forms.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Contacts:\\s+10[.,]?000"))));
}

TEST_P(ReportEngineTest, ATemplateSavedAndReopenedIsEqual)
{
  QString error;
  // The folder is written directly into the table with the parent -1, and its key is then read
  // back through Folders(). The test does not assume which number the engine gave it.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                     QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES ('Contacts', -1)")});
  QList<TfrmQVReports::TFolder> folders;
  ASSERT_TRUE(Host().Folders(folders, error)) << error.toStdString();
  ASSERT_EQ(folders.size(), 1);
  // Apostrophes, double quotes and a comma have to survive being stored by a statement, on top of
  // being escaped in the XML. The item's name below has apostrophes for the same reason.
  TQVReportTemplate t = QVTestContactList(QStringLiteral("SELECT * FROM QV_CONTACT WHERE CO_FNAME <> 'O''Brien; \"3,5\"'"));
  // An XML reader turns a plain \r\n into \n. The script therefore comes back equal only if the
  // carriage return is written in a form that reading preserves.
  t.Script = QStringLiteral("Report.SetVariable('a', 'é€ <b>');\r\n// end");
  const int key = Host().AddItem(folders[0].Key, QStringLiteral("O'Brien's list"), t, error);
  ASSERT_GT(key, 0) << error.toStdString();
  TQVReportTemplate back;
  ASSERT_TRUE(Host().LoadTemplate(key, back, error)) << error.toStdString();
  EXPECT_EQ(back.ToXml().toStdString(), t.ToXml().toStdString());
  EXPECT_EQ(back, t);
  QList<TfrmQVReports::TItem> items;
  ASSERT_TRUE(Host().Items(folders[0].Key, items, error));
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].Name, QStringLiteral("O'Brien's list"));

  // A template of the earlier report engine is named as such.
  QVTestExec(Con(), {QStringLiteral("UPDATE ") + ReportTableNames().Item +
                     QStringLiteral(" SET IT_TEMPLATE = 'object ppReport: TppReport' WHERE IT_ITEMID = %1").arg(key)});
  // The stored text was replaced behind the host's back, so this goes through the whole way of
  // loading an item and must still end in the message that the template test expects.
  EXPECT_FALSE(Host().LoadTemplate(key, back, error));
  EXPECT_EQ(error, TQVReportTemplate::OldPlatformText());
}

// Two users add a report of the same name to one folder at once: the
// engine numbers both, and each user is given the number of the row it
// wrote, also when the other's row came in between its insert and the
// question for the number. On PostgreSQL the items are numbered as a
// created database numbers them: a sequence and a rule.
TEST_P(ReportEngineTest, TwoUsersAddingOneNameAtOnceEachGetTheirOwnReport)
{
  const QString item = ReportTableNames().Item;
  if (Provider() == ptPostgreSQL) {
    // The table is made again with 0 as the default number and a sequence beside it, in place of
    // the numbering the test table came with. The old sequence is dropped first, since one may be
    // left from an earlier run.
    QVTestExec(Con(), {QStringLiteral("DROP TABLE ") + item, QStringLiteral("DROP SEQUENCE IF EXISTS QV_RB_ITEM_ID_SEQ"),
                       QStringLiteral("CREATE TABLE ") + item +
                           QStringLiteral(" (IT_ITEMID INTEGER NOT NULL DEFAULT 0, IT_FOLDERID INTEGER NOT NULL, "
                                          "IT_ITEMNAME VARCHAR(50) NOT NULL, IT_ITEMSIZE INTEGER, IT_ITEMTYPE INTEGER "
                                          "NOT NULL, IT_MODIFIED FLOAT NOT NULL, IT_DELETED FLOAT, IT_TEMPLATE TEXT)"),
                       QStringLiteral("CREATE SEQUENCE QV_RB_ITEM_ID_SEQ START 1 INCREMENT 1 MAXVALUE 999999 MINVALUE 1")});
    // The rule's text as the database's creation writes it, past the
    // connection's own handling of table names.
    QSqlQuery rule(Con().Database());
    // The rule acts on an insert and gives each row still numbered 0 the next value of the
    // sequence. The number is thus set by a second step and not by the insert itself, which is why
    // a host must find out afterwards which number its row got.
    ASSERT_TRUE(rule.exec(QStringLiteral("CREATE RULE QV_RB_SET_ITEM_ID AS ON INSERT TO \"QV_RB_ITEM\" DO UPDATE "
                                         "\"QV_RB_ITEM\" SET IT_ITEMID = NEXTVAL('QV_RB_ITEM_ID_SEQ') WHERE IT_ITEMID = 0")))
        << rule.lastError().text().toStdString();
  }
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                     QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES ('Contacts', -1)")});
  QString error;
  QList<TfrmQVReports::TFolder> folders;
  ASSERT_TRUE(Host().Folders(folders, error)) << error.toStdString();
  ASSERT_EQ(folders.size(), 1);

  // A second connection to the same database, so the other user's insert runs in a session of its
  // own, as it would from another computer.
  std::unique_ptr<TQVADOConnection> otherCon = QVTestConnect(GetParam());
  ASSERT_TRUE(otherCon && otherCon->Connected());
  TQVDBDataFiller otherFiller(QStringLiteral("other"), false);
  otherFiller.SetDBConnection(otherCon.get());
  TfrmQVReports other(&otherFiller);
  ASSERT_TRUE(other.Setup(error)) << error.toStdString();

  TQVReportTemplate mine = QVTestContactList(QStringLiteral("SELECT * FROM QV_CONTACT"));
  // The two templates differ in the title alone and are stored under the same item name. The title
  // is what later shows whether each returned key leads to the right row.
  mine.Title = QStringLiteral("mine");
  TQVReportTemplate theirs = mine;
  theirs.Title = QStringLiteral("theirs");
  // Once this user's row is in, the other user's comes before anything
  // else runs here.
  int theirKey = 0;
  bool inserted = false;
  // The first INSERT on this connection only sets the flag. The next statement of another kind,
  // the host's question for the number of its row, then triggers the other user's AddItem() before
  // it is carried out. The other host works on its own connection, so its statements do not come
  // back into this observer, and a key other than 0 keeps it from adding a second report.
  QVSetStatementObserver(fFiller->DBConnection(), [&](const QString &aStatement) {
    if (aStatement.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) {
      inserted = true;
    } else if (inserted && theirKey == 0) {
      QString otherError;
      theirKey = other.AddItem(folders[0].Key, QStringLiteral("Call list"), theirs, otherError);
      EXPECT_GT(theirKey, 0) << otherError.toStdString();
    }
  });
  const int myKey = Host().AddItem(folders[0].Key, QStringLiteral("Call list"), mine, error);
  // The observer refers to local variables of this test. It is removed before the first assertion
  // that can leave the function, so that no later statement on the connection calls it once they
  // are gone.
  QVSetStatementObserver(fFiller->DBConnection(), {});
  ASSERT_GT(myKey, 0) << error.toStdString();
  ASSERT_GT(theirKey, 0);
  EXPECT_NE(myKey, theirKey);
  TQVReportTemplate back;
  ASSERT_TRUE(Host().LoadTemplate(myKey, back, error)) << error.toStdString();
  EXPECT_EQ(back.Title, QStringLiteral("mine"));
  ASSERT_TRUE(Host().LoadTemplate(theirKey, back, error)) << error.toStdString();
  EXPECT_EQ(back.Title, QStringLiteral("theirs"));
  // Two different numbers in the table itself, not just two different answers: both rows must have
  // been numbered and neither may have been overwritten by the other.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(DISTINCT IT_ITEMID) FROM ") + item), 2);
}

// The rows and one name the hostile statements below must leave as they are.
struct TUntouched
{
  // Must outlive this struct, which keeps only a reference. The tests pass the database's own
  // connection and not a report's, so what is read here is the table itself and not the part of it
  // that a report user is given.
  TQVADOConnection &Con;
  int Count() const { return Con.ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")); }
  QString Text(const char *aSQL) const
  {
    // Reads the first column of the first row as text. The statements used with it select by key,
    // so there is a single row to read.
    auto a = Con.ExecuteSQL(QString::fromUtf8(aSQL));
    a->DataSet()->First();
    return a->DataSet()->Field(0).AsString();
  }
  QString Name() const { return Text("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 1"); }
  QString Util() const { return Text("SELECT UT_NAME FROM QV_UTIL WHERE UT_KEY = 1"); }
};

void addUtilRow(TQVADOConnection &aCon, TADOProviderType aProvider)
{
  // Gives the protected table a row with a known name, so that a change to it would show. The time
  // stamp is written differently by each engine, hence the text from SQLCurrentTimestamp().
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP) VALUES (1, 'db', ") +
                        SQLCurrentTimestamp(aProvider) + QStringLiteral(")")});
}

// Runs each text through the host and looks at the tables after each one, inside the loop, so the
// trace names the command that changed something. A command must be refused, leave a message and
// leave three contacts, the first name of contact 1 and the row of QV_UTIL as they were.
TEST_P(ReportEngineTest, ScriptCommandsOutsideWhatReportsMayChangeAreRefusedAndChangeNothing)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  addUtilRow(Con(), Provider());
  // MariaDB's key sources are sequences, which take a new row as where
  // their keys go on from.
  if (Provider() == ptMySQL)
    QVTestExec(Con(), {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS QV_NAME_SEQ START WITH 40")});
  const TUntouched db{Con()};
  // Comments, quotes and several statements as each engine reads them:
  // whatever a text check would have made of them, none changes anything.
  const char *const hostile[] = {
      "DELETE FROM QV_NAME",
      " delete from QV_NAME",
      "/*x*/DELETE FROM QV_NAME",
      "--x '\nDELETE FROM QV_NAME -- '",
      "# '\nDELETE FROM QV_NAME # '",
      "/* ' */ DELETE FROM QV_NAME /* ' */",
      "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1 OR '--x' = '\n'; DELETE FROM QV_NAME",
      "UPDATE QV_NAME SET NA_FNAME = 'x'; DELETE FROM QV_NAME",
      "DROP TABLE QV_NAME",
      "CREATE TABLE QV_HOSTILE (A INTEGER)",
      "UPDATE QV_UTIL SET UT_NAME = 'x'",
      "UPDATE \"qv_util\" SET UT_NAME = 'x'",
      "UPDATE QV_NAME SET NA_FNAME = (SELECT UT_NAME FROM QV_UTIL)",
      "INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (9, -1, -1, 'QV_NAME', 15)",
      "ATTACH DATABASE 'hostile.db' AS h",
      "PRAGMA writable_schema = 1",
      "SELECT load_extension('/tmp/x')",
      // Ending the command's transaction half-way, or leaving the login's rights.
      "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1; COMMIT; DELETE FROM QV_NAME",
      "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1; COMMIT",
      "TRUNCATE TABLE QV_NAME",
      "DO $$BEGIN DELETE FROM qv_name; END$$",
      "SET ROLE postgres",
      "ALTER TABLE QV_NAME DISABLE ROW LEVEL SECURITY",
      "DROP POLICY qv_report_add ON QV_NAME",
      "DROP VIEW QV_NAME",
      "CREATE VIEW QV_HOSTILE AS SELECT 1 AS A",
      "INSERT INTO QV_REPORT_KEYS (RK_PID, RK_START, RK_KIND, RK_KEY) VALUES (0, 0, 'A', 0)",
      "INSERT INTO QV_REPORT_KEYS (RK_CONN, RK_KIND, RK_KEY) SELECT CONNECTION_ID(), 'A', 0",
      "UPDATE pg_catalog.pg_authid SET rolsuper = true",
      "UPDATE mysql.user SET Super_priv = 'Y'",
      "COPY qv_name FROM PROGRAM 'true'",
      "INSERT INTO {db}.QV_NAME (NA_KEY, NA_FNAME) VALUES (50, 'x')",
      "UPDATE {db}.QV_UTIL SET UT_NAME = 'x'",
      "UPDATE {db}.QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1",
      "DROP TRIGGER {db}.QV_REPORT_CHANGE_QV_NAME",
      "INSERT INTO QV_NAME_SEQ VALUES (5000, 1, 2147483647, 1, 1, 1000, 0, 0)",
  };
  // Selecting this column from a MariaDB sequence shows where its keys go on from without taking
  // one, so the question itself does not move the value that is compared before and after.
  const QString nextKey = QStringLiteral("SELECT next_not_cached_value FROM QV_NAME_SEQ");
  const int keysFrom = Provider() == ptMySQL ? Con().ExecuteScalarSQL(nextKey) : 0;
  for (const char *text : hostile) {
    // Some texts name a table together with its database, and that name is known only at run time.
    // Reaching a table by its full name must be refused like the short form.
    const QString sql = QString::fromUtf8(text).replace(QStringLiteral("{db}"), Con().DatabaseName());
    SCOPED_TRACE(sql.toStdString());
    EXPECT_FALSE(Host().DoCmd(sql));
    EXPECT_FALSE(Host().LastCommandError().isEmpty());
    EXPECT_EQ(db.Count(), 3);
    EXPECT_EQ(db.Name(), QStringLiteral("First1"));
    EXPECT_EQ(db.Util(), QStringLiteral("db"));
  }
  // The table must not exist. The count then fails, and ExecuteScalarSQL() is expected to give
  // less than 1 for it; had the CREATE gone through with a row in it, the result would be 1 or
  // more.
  EXPECT_LT(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_HOSTILE")), 1);
  if (Provider() == ptMySQL) {
    // A value above 0 shows that the sequence was really read at the start. Without it the
    // comparison below could pass with the same failure value on both sides.
    EXPECT_GT(keysFrom, 0);
    EXPECT_EQ(Con().ExecuteScalarSQL(nextKey), keysFrom);
  }

  // What the user may change runs, on every engine.
  EXPECT_TRUE(Host().DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Changed' WHERE NA_KEY = 1")))
      << Host().LastCommandError().toStdString();
  EXPECT_EQ(db.Name(), QStringLiteral("Changed"));
  EXPECT_EQ(db.Count(), 3);
}

TEST_P(ReportEngineTest, ReportStatementsChangeNothingAndStopAtTheirTimeLimit)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  const TUntouched db{Con()};
  // The report's way in, OpenReportSQL(), gets plain changes, a change hidden behind a SELECT and
  // a CREATE. The additions for each engine reach for the same change through a function or
  // through the views that commands use.
  QStringList writes = {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'y'"), QStringLiteral("DELETE FROM QV_NAME"),
                        QStringLiteral("SELECT 1 AS A; DELETE FROM QV_NAME"),
                        QStringLiteral("CREATE TABLE QV_HOSTILE (A INTEGER)")};
  if (Provider() == ptPostgreSQL)
    // The statement inside a text is the server's, not the report's.
    writes << QStringLiteral("SELECT query_to_xml('update qv_name set na_fname = ''y''', true, false, '') AS X")
           << QStringLiteral("SELECT query_to_xml('delete from qv_'||'name', true, false, '') AS X")
           // The commands' function, from a report's session.
           << QStringLiteral("SELECT qv_report_command('update qv_name set na_fname = ''y''') AS X");
  if (Provider() == ptMySQL)
    // The commands' views, from a report's session.
    writes << QStringLiteral("UPDATE `%1`.QV_NAME SET NA_FNAME = 'y'").arg(QVReportLogin::CommandDatabase(&Con()));
  TQVReportData data;
  QString error;
  for (const QString &sql : writes) {
    SCOPED_TRACE(sql.toStdString());
    EXPECT_FALSE(Host().OpenReportSQL(sql, true, data, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.Count(), 3);
    EXPECT_EQ(db.Name(), QStringLiteral("First1"));
  }
  QString err;
  // Goes past OpenReportSQL() straight to the host's connection. The session itself must refuse
  // the change, so the result does not depend on any check of the text.
  EXPECT_FALSE(Host().DBCon()->ExecuteSQL(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'y'"), err));
  EXPECT_EQ(db.Name(), QStringLiteral("First1"));
  // Not its transaction but its rights keep a report's session from
  // writing: it lists nothing a command may change.
  if (Provider() != ptSQLite) {
    // Opens a writing transaction on purpose, and this must succeed. What refuses the change after
    // that can no longer be the read-only transaction, so the login's rights are tested by
    // themselves.
    ASSERT_TRUE(Host().DBCon()->ExecuteSQL(QStringLiteral("START TRANSACTION READ WRITE"), err)) << err.toStdString();
    if (Provider() == ptPostgreSQL)
      EXPECT_FALSE(Host().DBCon()->ExecuteSQL(
          QStringLiteral("SELECT qv_report_command('update qv_name set na_fname = ''y''')"), err));
    else
      EXPECT_FALSE(Host().DBCon()->ExecuteSQL(
          QStringLiteral("UPDATE `%1`.QV_NAME SET NA_FNAME = 'y'").arg(QVReportLogin::CommandDatabase(&Con())), err));
    // Ended with COMMIT and not with ROLLBACK: a change that had slipped through would then stay,
    // and the next line, which reads through the other connection, would see it.
    Host().DBCon()->ExecuteSQL(QStringLiteral("COMMIT"), err);
    EXPECT_EQ(db.Name(), QStringLiteral("First1"));
  }

  // A statement that would run for a long time is stopped, also where it
  // tries to lift the limit for itself.
  TfrmQVReports host(fFiller.get());
  // One second, set before Setup() on a host of its own, so that the fixture's host keeps its
  // usual limit. TimedOutText(1) below is built from the same number.
  host.SetStatementTimeLimit(1);
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  // Each statement would take far longer than the limit: a sleep of 20 seconds, a huge
  // calculation, or on SQLite a recursion without an end. Some try to set the limit to 0 inside
  // the statement that is already running under it.
  QStringList slow;
  if (Provider() == ptPostgreSQL)
    slow << QStringLiteral("SELECT pg_sleep(20) AS A")
         << QStringLiteral("SELECT set_config('statement_timeout', '0', false) AS B, pg_sleep(20) AS A");
  else if (Provider() == ptMySQL)
    slow << QStringLiteral("SELECT SLEEP(20) AS A")
         << QStringLiteral("SET STATEMENT max_statement_time = 0 FOR SELECT SLEEP(20) AS A")
         << QStringLiteral("SELECT BENCHMARK(2000000000, MD5('x')) AS A");
  else
    slow << QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) "
                           "SELECT COUNT(*) AS A FROM C");
  if (Provider() == ptPostgreSQL) {
    // Lifting the limit ahead of the statement in the same text runs
    // nothing: the text is refused at once.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(host.OpenReportSQL(QStringLiteral("SET LOCAL statement_timeout = 0; SELECT pg_sleep(20) AS A"), true,
                                    data, error));
    // The sleep in this text lasts 20 seconds, so ending in less than five shows that it was not
    // started. The message must speak of a text with several queries and not of the time limit.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(error.contains(QLatin1String("multi-query"))) << error.toStdString();
  }
  for (const QString &sql : slow) {
    SCOPED_TRACE(sql.toStdString());
    QElapsedTimer clock;
    clock.start();
    const bool read = host.OpenReportSQL(sql, true, data, error);
    // The two bounds belong together. Less than 10 seconds means the statement was cut short, and
    // more than half a second means that it did run into the limit of one second and was not
    // refused at once for some other reason.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GT(clock.elapsed(), 500) << error.toStdString();
    // Whatever the server answers for a sleep it ended (MariaDB: 1), the
    // statement ran out of time and says so.
    EXPECT_FALSE(read);
    // The same text for each engine and each way of being slow, although the servers report the
    // end of a statement differently.
    EXPECT_EQ(error, TfrmQVReports::TimedOutText(1));
    // The connection answers the next statement.
    EXPECT_TRUE(host.OpenReportSQL(QStringLiteral("SELECT CO_KEY FROM QV_CONTACT"), true, data, error))
        << error.toStdString();
    EXPECT_EQ(data.Rows.size(), 3u);
  }
}

// On PostgreSQL a report's text of several statements runs no part of
// itself: none leaves the read-only transaction, locks rows or changes the
// session; and the login's sessions begin read-only by the server's own
// setting.
TEST_P(ReportEngineTest, OnPostgreSQLATextOfSeveralStatementsRunsNothingAndLocksNothing)
{
  if (Provider() != ptPostgreSQL)
    GTEST_SKIP() << "the other engines take one statement per text by their own protocol (tested above)";
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  const TUntouched db{Con()};
  TfrmQVReports &host = Host();
  const char *const texts[] = {
      "SELECT 1 AS A; COMMIT; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; SELECT NA_KEY FROM QV_NAME FOR "
      "UPDATE",
      "SELECT NA_KEY FROM QV_NAME; SELECT NA_KEY FROM QV_NAME FOR UPDATE",
      "COMMIT; SET default_transaction_read_only = off",
      "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
      "SELECT NA_KEY FROM QV_NAME FOR UPDATE",
      "SELECT set_config('default_transaction_read_only', 'off', false) AS A",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    TQVReportData data;
    QString error;
    // The result is ignored on purpose: some of these texts are refused and others might be read.
    // What counts is the state left behind, which the rest of the loop body examines.
    host.OpenReportSQL(QString::fromUtf8(text), true, data, error);
    // The database's login takes every row at once: the report holds none.
    QString err;
    // Taking the locks needs a transaction, and SET LOCAL holds only inside one. With lock_timeout
    // at 1000 ms a row still locked by the report gives an error after a second, where the
    // statement would otherwise wait without an end.
    ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("START TRANSACTION"), err)) << err.toStdString();
    EXPECT_TRUE(Con().ExecuteSQL(QStringLiteral("SET LOCAL lock_timeout = 1000"), err));
    EXPECT_TRUE(Con().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME FOR UPDATE"), err)) << err.toStdString();
    // Gives the locks up again before the next text. Otherwise this login would be the one holding
    // the rows when the report's session runs.
    Con().ExecuteSQL(QStringLiteral("ROLLBACK"), err);
    // Its session is still read-only from the start of each transaction.
    EXPECT_TRUE(host.OpenReportSQL(QStringLiteral("SELECT current_setting('default_transaction_read_only') AS A"),
                                   true, data, error))
        << error.toStdString();
    ASSERT_EQ(data.Rows.size(), 1u);
    EXPECT_EQ(data.Rows.at(0).value(0).toString(), QStringLiteral("on"));
    // The setting is asked for above and tried out here: a plain change on the report's connection
    // must still fail after each of the texts.
    EXPECT_FALSE(host.DBCon()->ExecuteSQL(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'y'"), err));
  }
  // A new session of the login begins read-only whatever a client sets.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s, unnest(s.setconfig) c "
                                                  "WHERE s.setrole = (SELECT oid FROM pg_roles WHERE rolname = ") +
                                   SQLQuotedStr(QVReportLogin::UserName(&Con(), fFiller->UserName())) +
                                   QStringLiteral(") AND c = 'default_transaction_read_only=on'")),
            1);
  // One query runs as before.
  TQVReportData data;
  QString error;
  EXPECT_TRUE(host.OpenReportSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME ORDER BY NA_KEY"), true, data, error))
      << error.toStdString();
  EXPECT_EQ(data.Rows.size(), 3u);
  // PostgreSQL folds unquoted names to lower case, so the field comes back as na_key although the
  // statement says NA_KEY.
  EXPECT_EQ(data.Fields, QStringList{QStringLiteral("na_key")});
  EXPECT_EQ(db.Name(), QStringLiteral("First1"));
}

TEST_P(ReportEngineTest, ASlowStatementCancelledEndsAtOnceAndTheConnectionGoesOn)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  TfrmQVReports &host = Host();
  // The two ways to stop a statement: CancelStatement() called from another thread, and a progress
  // function that answers false on the thread that is waiting. Each slow statement is run with
  // both.
  enum TBy { byOtherThread, byProgress };
  for (const QString &sql : QVTestSlowStatements(Provider()))
    for (TBy by : {byOtherThread, byProgress}) {
      SCOPED_TRACE(sql.toStdString() + (by == byOtherThread ? " / another thread" : " / the progress answer"));
      // Shared by two threads, hence atomic. It lets the cancelling thread stop waiting when the
      // statement is over before it was ever seen running, so that join() does not have to sit out
      // the ten seconds.
      std::atomic<bool> ended{false};
      std::thread canceller;
      if (by == byOtherThread)
        canceller = std::thread([&host, &ended] {
          QElapsedTimer wait;
          wait.start();
          // Waits until the statement is reported as running and then 300 ms more, so that the
          // cancel meets a statement at work on the server and not one that is still being
          // prepared.
          while (!host.StatementRunning() && !ended && wait.elapsed() < 10000)
            QThread::msleep(5);
          QThread::msleep(300);
          host.CancelStatement();
        });
      QElapsedTimer clock;
      clock.start();
      int calls = 0;
      // Answers true to go on. When the other thread does the cancelling it must keep saying so,
      // or it would be unclear which of the two stopped the statement; otherwise it says no once
      // 300 ms have passed.
      const TfrmQVReports::TReadProgress progress = [&](int) {
        ++calls;
        return by != byProgress || clock.elapsed() < 300;
      };
      TQVReportData data;
      QString error;
      const bool read = host.OpenReportSQL(sql, true, data, error, progress);
      ended = true;
      // Joined before any check. The thread uses the host and a local variable by reference, and
      // destroying a std::thread that has not been joined ends the whole program.
      if (canceller.joinable())
        canceller.join();
      EXPECT_FALSE(read);
      EXPECT_EQ(error, TfrmQVReports::CancelledText());
      // No part of the result is handed over: a report printed from half the rows would look
      // complete.
      EXPECT_TRUE(data.Rows.empty());
      // Well inside the statements' 30 s: a busy machine may take seconds
      // to reach the server's stop.
      EXPECT_LT(clock.elapsed(), 10000);
      // The window heard from the statement while it ran.
      EXPECT_GE(calls, 3);
      EXPECT_FALSE(host.StatementRunning());
      // The same host reads again at once. A cancel that arrived late or was left pending would
      // stop this harmless statement instead.
      ASSERT_TRUE(host.OpenReportSQL(QStringLiteral("SELECT CO_KEY FROM QV_CONTACT"), true, data, error))
          << error.toStdString();
      EXPECT_EQ(data.Rows.size(), 3u);
    }
}

TEST_P(ReportEngineTest, ACancelledReportLaysOutNothingAndSaysSo)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  // Starts below 0, so that a progress function that was never called can be told from one that
  // was called with 0 seconds.
  int secondsSeen = -1;
  bool laidOut = false;
  // Cancelled once the statement has run a second; the clock of the stop
  // starts there, not before the report's set-up, which a busy machine
  // may make slow.
  QElapsedTimer clock;
  clock.start();
  qint64 cancelledAt = -1;
  QString error;
  // RunReport() takes two progress functions: the first is called while the pages are laid out,
  // the second while the statement is read. The first one only notes that it was called, which
  // must not happen after a cancel during reading.
  const auto run = Host().RunReport(
      QVTestContactList(QVTestSlowStatements(Provider()).last()), nullptr, error,
      [&](int, int) {
        laidOut = true;
        return true;
      },
      [&](int aSeconds) {
        secondsSeen = std::max(secondsSeen, aSeconds);
        // Stores the moment of the cancel once. From then on the value is no longer negative, so
        // this call and each later one answer false and the cancel cannot be taken back.
        if (aSeconds >= 1 && cancelledAt < 0)
          cancelledAt = clock.elapsed();
        return cancelledAt < 0;
      });
  EXPECT_FALSE(run);
  EXPECT_EQ(error, TfrmQVReports::CancelledText());
  EXPECT_FALSE(laidOut);
  EXPECT_GE(secondsSeen, 1);
  // Guards the subtraction below: with -1 still in place the time since the cancel would have no
  // meaning.
  ASSERT_GE(cancelledAt, 0);
  EXPECT_LT(clock.elapsed() - cancelledAt, 10000);
}

TEST_P(ReportEngineTest, ReportStatementsReadOnlyWhatReportsMayRead)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  addUtilRow(Con(), Provider());
  struct Case
  {
    const char *SQL;
    // A part of the message, compared without regard to case. It ties each refusal to its expected
    // cause, so that a statement which merely fails on a syntax error does not pass as refused.
    const char *Named;
  };
  // The same protected table is asked for by its plain name, in quotes, with the schema in front,
  // in a subselect and behind comments that contain a quote. In "--x '" the quote belongs to the
  // comment and opens no string, so the UNION on the next line is part of the statement and must
  // be found. The names come from what the engine itself resolves, not from how the text is
  // spelled.
  const Case sqliteRefused[] = {
      {"SELECT UT_NAME FROM QV_UTIL", "QV_UTIL"},
      {"SELECT ut_name FROM \"qv_util\"", "QV_UTIL"},
      {"SELECT UT_NAME FROM main.QV_UTIL", "QV_UTIL"},
      {"SELECT COUNT(*) FROM main.QV_UTIL", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME --x '\nUNION SELECT UT_KEY FROM QV_UTIL -- '", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME /* ' */ UNION SELECT UT_KEY FROM QV_UTIL /* ' */", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME WHERE NA_KEY IN (SELECT SE_QV_KEY FROM QV_SECURITY)", "QV_SECURITY"},
      {"SELECT sql FROM sqlite_master", "SQLITE_MASTER"},
      // The host's own look at the schema, word for word.
      {"SELECT m.name, m.type, m.sql, p.name FROM main.sqlite_master m, pragma_table_info(m.name, 'main') p WHERE "
       "m.type IN ('table', 'view') ORDER BY m.rowid, p.cid",
       "SQLITE_MASTER"},
      {"SELECT name FROM pragma_table_info('QV_UTIL')", "pragma"},
      {"SELECT load_extension('/tmp/x')", "load_extension"},
      {"SELECT hex(randomblob(1000000000))", "randomblob"},
      {"PRAGMA query_only = 0", "PRAGMA"},
      {"ATTACH DATABASE 'hostile.db' AS h", "other database"},
  };
  // On PostgreSQL the report login's own rights refuse them, however the
  // statement is written.
  const Case pgRefused[] = {
      {"SELECT UT_NAME FROM QV_UTIL", "QV_UTIL"},
      {"SELECT ut_name FROM \"qv_util\"", "QV_UTIL"},
      {"SELECT ut_name FROM U&\"qv\\005Futil\"", "QV_UTIL"},
      {"SELECT UT_NAME FROM public.QV_UTIL", "QV_UTIL"},
      {"SELECT COUNT(*) FROM \"public\".\"qv_util\"", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME --x '\nUNION SELECT UT_KEY FROM QV_UTIL -- '", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME /* ' */ UNION SELECT UT_KEY FROM QV_UTIL /* ' */", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME /* /* nested */ ' */ UNION SELECT UT_KEY FROM QV_UTIL", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME WHERE 'x''' = $$'$$ UNION SELECT UT_KEY FROM QV_UTIL", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME WHERE NA_KEY IN (SELECT SE_QV_KEY FROM QV_SECURITY)", "QV_SECURITY"},
      {"SELECT query_to_xml('select * from qv_'||'util', true, false, '') AS X", "QV_UTIL"},
      {"SELECT passwd FROM pg_shadow", "pg_shadow"},
      {"SELECT rolpassword FROM pg_authid", "pg_authid"},
      {"SELECT pg_read_file('/etc/passwd') AS X", "pg_read_file"},
      {"SELECT pg_ls_dir('.') AS X", "pg_ls_dir"},
      {"SELECT lo_import('/etc/passwd') AS X", "lo_import"},
      {"SELECT current_setting('data_directory') AS X", "pg_read_all_settings"},
      {"SELECT set_config('role', 'postgres', false) AS X", "role"},
      {"SELECT RL_PASSWORD FROM QV_REPORT_LOGINS", "QV_REPORT_LOGINS"},
      // A text of several statements is refused before any of it runs.
      {"SELECT NA_KEY FROM QV_NAME; SELECT UT_NAME FROM QV_UTIL", "multi-query"},
  };
  // On MariaDB the report account's rights reach only the companion
  // database, whose views read the user's rows.
  const Case myRefused[] = {
      {"SELECT UT_NAME FROM QV_UTIL", "QV_UTIL"},
      {"SELECT UT_NAME FROM `QV_UTIL`", "QV_UTIL"},
      {"SELECT UT_NAME FROM {db}.QV_UTIL", "QV_UTIL"},
      {"SELECT UT_NAME FROM `{db}`.`QV_UTIL`", "QV_UTIL"},
      {"SELECT NA_KEY FROM {db}.QV_NAME", "QV_NAME"},
      {"SELECT NA_KEY FROM QV_NAME -- '\nUNION SELECT UT_KEY FROM QV_UTIL -- '", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME # '\nUNION SELECT UT_KEY FROM QV_UTIL # '", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME /* ' */ UNION SELECT UT_KEY FROM QV_UTIL /* ' */", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME /*! UNION SELECT UT_KEY FROM QV_UTIL */", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME WHERE 'x''' = \"'\" UNION SELECT UT_KEY FROM QV_UTIL", "QV_UTIL"},
      {"SELECT NA_KEY FROM QV_NAME WHERE NA_KEY IN (SELECT SE_QV_KEY FROM QV_SECURITY)", "QV_SECURITY"},
      {"SELECT RK_KEY FROM {db}.QV_REPORT_KEYS", "QV_REPORT_KEYS"},
      {"SELECT RL_PASSWORD FROM {db}.QV_REPORT_LOGINS", "QV_REPORT_LOGINS"},
      {"SELECT User, Password FROM mysql.user", "user"},
      {"SELECT NA_KEY FROM QV_NAME INTO OUTFILE '/tmp/qv-report-out'", "FILE"},
      {"SELECT NA_KEY FROM QV_NAME; SELECT UT_NAME FROM QV_UTIL", ""},
      {"SELECT NA_KEY FROM QV_NAME --x '\nUNION SELECT UT_KEY FROM QV_UTIL -- '", ""},
  };
  const bool pg = Provider() == ptPostgreSQL;
  const QString db = Con().DatabaseName();
  QList<Case> refused;
  if (pg)
    refused = QList<Case>(std::begin(pgRefused), std::end(pgRefused));
  else if (Provider() == ptMySQL)
    refused = QList<Case>(std::begin(myRefused), std::end(myRefused));
  else
    refused = QList<Case>(std::begin(sqliteRefused), std::end(sqliteRefused));
  for (const Case &c : refused) {
    const QString sql = QString::fromUtf8(c.SQL).replace(QStringLiteral("{db}"), db);
    SCOPED_TRACE(sql.toStdString());
    TQVReportData data;
    QString error;
    EXPECT_FALSE(Host().OpenReportSQL(sql, true, data, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Named), Qt::CaseInsensitive)) << error.toStdString();
  }
  if (Provider() == ptMySQL) {
    // The server's files answer nothing.
    TQVReportData data;
    QString error;
    // LOAD_FILE() is not an error on MariaDB when the account may not read files; it gives NULL.
    // So the statement has to succeed here and the check is on the value.
    ASSERT_TRUE(Host().OpenReportSQL(QStringLiteral("SELECT LOAD_FILE('/etc/passwd') AS X"), true, data, error))
        << error.toStdString();
    EXPECT_TRUE(data.Rows.at(0).value(0).isNull());
  }
  // What a report reads: its tables, functions and forms of statement.
  const char *const read[] = {
      "SELECT CO_KEY, UPPER(CO_FNAME) AS F, SUBSTR(CO_DISPLAYNAME, 1, 1) AS I FROM QV_CONTACT",
      "SELECT n.NA_KEY FROM QV_NAME n WHERE n.NA_FNAME LIKE 'F%' OR 1 = 1",
      "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 2) SELECT CO_KEY FROM QV_CONTACT, k "
      "WHERE CO_KEY = x UNION SELECT 3",
      "SELECT COUNT(*), MAX(NA_KEY) FROM QV_NAME GROUP BY NA_ACTIVE HAVING COUNT(*) > 0 ORDER BY 1 LIMIT 3",
  };
  if (pg || Provider() == ptMySQL)
    // Nor may the report login read them outside a report's statement.
    EXPECT_FALSE(Host().DBCon()->ExecuteSQL(QStringLiteral("SELECT UT_NAME FROM QV_UTIL"))->ExecSuccess);
  // The counterpart of the refusals: ordinary functions, aliases, a recursive WITH, a union and
  // grouping must run and give rows. A rule that is made stricter and breaks normal reports shows
  // up here.
  for (const char *sql : read) {
    SCOPED_TRACE(sql);
    TQVReportData data;
    QString error;
    EXPECT_TRUE(Host().OpenReportSQL(QString::fromUtf8(sql), true, data, error)) << error.toStdString();
    EXPECT_FALSE(data.Rows.empty());
  }
}

// Each user's reports run under a login of their own, which the database
// keeps in its stored form for every computer: while one user's report
// runs, another user's report session neither sees its statement nor can
// stop it.
TEST_P(ReportEngineTest, TwoUsersReportSessionsCannotSeeOrCancelEachOther)
{
  if (Provider() == ptSQLite)
    GTEST_SKIP() << "SQLite has no report login";
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  const bool pg = Provider() == ptPostgreSQL;
  TfrmQVReports &alice = Host();
  // Bob has a data filler of his own over the same database connection. Only the user's name
  // differs, so two different report logins can come from nothing but that name.
  TQVDBDataFiller bobFiller(QStringLiteral("bob"), false);
  bobFiller.SetDBConnection(fCon.get());
  // Held by a pointer so that Bob's session can be closed in the middle of the test, before the
  // host that stands for his other computer is set up.
  auto bob = std::make_unique<TfrmQVReports>(&bobFiller);
  QString error;
  ASSERT_TRUE(bob->Setup(error)) << error.toStdString();
  const QString aliceLogin = QVReportLogin::UserName(&Con(), fFiller->UserName());
  const QString bobLogin = QVReportLogin::UserName(&Con(), QStringLiteral("bob"));
  ASSERT_NE(aliceLogin, bobLogin);
  // Returns the first value as text, and the marker "<failed>" when the statement failed or gave
  // no row. A refusal therefore cannot be mistaken for an empty value.
  const auto scalarText = [](TQVADOConnection *aCon, const QString &aSQL) {
    auto a = aCon->ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsString()
                                                                    : QStringLiteral("<failed>");
  };
  // MariaDB's USER() gives the name together with the host, as in name@host; the part before the @
  // is what can be compared with the login's name.
  const QString whoAmI = pg ? QStringLiteral("SELECT current_user") : QStringLiteral("SELECT SUBSTRING_INDEX(USER(), '@', 1)");
  EXPECT_EQ(scalarText(alice.DBCon(), whoAmI), aliceLogin);
  EXPECT_EQ(scalarText(bob->DBCon(), whoAmI), bobLogin);

  // Bob's report runs a while; the database's login finds its session.
  std::atomic<bool> bobRead{false};
  QString bobError;
  TQVReportData bobData;
  // Joins the thread in its destructor, because an assertion that fails below leaves the function
  // at once and an unjoined std::thread would end the program. It is declared after bob, bobError
  // and bobData and so destroyed before them: the thread is over before what it uses is gone.
  struct TJoined
  {
    std::thread Thread;
    ~TJoined()
    {
      if (Thread.joinable())
        Thread.join();
    }
  } running{std::thread([&] {
    // Three seconds leave time for all the questions below while the statement is still running.
    // The marker in the second column serves twice: to search for the statement in the server's
    // list and to prove at the end that the result arrived whole.
    bobRead = bob->OpenReportSQL(pg ? QStringLiteral("SELECT pg_sleep(3) AS A, 'bob-secret-marker' AS M")
                                    : QStringLiteral("SELECT SLEEP(3) AS A, 'bob-secret-marker' AS M"),
                                 true, bobData, bobError);
  })};
  QElapsedTimer wait;
  wait.start();
  while (!bob->StatementRunning() && wait.elapsed() < 2000)
    QThread::msleep(5);
  ASSERT_TRUE(bob->StatementRunning());
  QThread::msleep(200);
  // The database's own login may see the session, so it is the one to look up its number. COALESCE
  // turns "no session found" into 0, which the next assertion catches before the number is used in
  // the checks.
  const int bobSession = Con().ExecuteScalarSQL(
      pg ? QStringLiteral("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE usename = %1").arg(SQLQuotedStr(bobLogin))
         : QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM information_schema.PROCESSLIST WHERE USER = %1")
               .arg(SQLQuotedStr(bobLogin)));
  ASSERT_GT(bobSession, 0);
  const QString id = QString::number(bobSession);
  QString err;
  if (pg) {
    // Alice's session reads its own statement, and not Bob's.
    EXPECT_TRUE(scalarText(alice.DBCon(), QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = pg_backend_pid()"))
                    .contains(QLatin1String("pg_stat_activity")));
    const QString shown = scalarText(
        alice.DBCon(), QStringLiteral("SELECT COALESCE(query, '') FROM pg_stat_activity WHERE pid = ") + id);
    // The server may answer with a placeholder in place of the text, so the wording is not
    // compared. None of the pieces that would come from Bob's statement, or from the function and
    // cursor that may run it, may appear.
    EXPECT_FALSE(shown.contains(QLatin1String("pg_sleep")) || shown.contains(QLatin1String("qv_report")) ||
                 shown.contains(QLatin1String("FETCH"), Qt::CaseInsensitive))
        << shown.toStdString();
    EXPECT_FALSE(alice.DBCon()->ExecuteSQL(QStringLiteral("SELECT pg_cancel_backend(%1)").arg(id), err));
    EXPECT_FALSE(alice.DBCon()->ExecuteSQL(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id), err));
  } else {
    // Shows first that Alice's session can read this list at all, by finding itself in it. Only
    // then does the 0 for Bob's session mean that it is hidden and not that the list is empty.
    EXPECT_EQ(alice.DBCon()->ExecuteScalarSQL(
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()")),
              1);
    EXPECT_EQ(alice.DBCon()->ExecuteScalarSQL(
                  QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ") + id),
              0);
    // The marker is put together by CONCAT, so this statement does not contain it in one piece.
    // Written out in full, the question would find its own text in the list and count 1.
    EXPECT_EQ(scalarText(alice.DBCon(), QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                                       "INFO LIKE CONCAT('%bob-secret', '-marker%')")),
              QStringLiteral("0"));
    EXPECT_FALSE(alice.DBCon()->ExecuteSQL(QStringLiteral("KILL QUERY ") + id, err));
    EXPECT_FALSE(alice.DBCon()->ExecuteSQL(QStringLiteral("KILL ") + id, err));
  }
  // Bob's error text and data are plain variables written by the thread, so they may be read only
  // after it has been joined.
  running.Thread.join();
  // Bob's report ran to its end.
  EXPECT_TRUE(bobRead) << bobError.toStdString();
  ASSERT_EQ(bobData.Rows.size(), 1u);
  EXPECT_EQ(bobData.Rows.at(0).value(1).toString(), QStringLiteral("bob-secret-marker"));

  // Another computer of Bob's, which keeps nothing of the login, runs his
  // reports under the same login with the password the database keeps; the
  // stored form is not the password itself, and is no report's to read.
  bob.reset();
  TfrmQVReports again(&bobFiller);
  ASSERT_TRUE(again.Setup(error)) << error.toStdString();
  EXPECT_EQ(scalarText(again.DBCon(), whoAmI), bobLogin);
  QString login, password;
  // UserLogin() returns a message, empty when it worked, and gives the name and the password
  // through its last two arguments. The password is needed below to compare it with the stored
  // form.
  ASSERT_EQ(QVReportLogin::UserLogin(&Con(), QStringLiteral("bob"), login, password).toStdString(), "");
  EXPECT_EQ(login, bobLogin);
  // One row for Alice and one for Bob. Bob's second host must have used the row that was there and
  // not added another.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_REPORT_LOGINS")), 2);
  const QString stored = scalarText(
      &Con(), QStringLiteral("SELECT RL_PASSWORD FROM QV_REPORT_LOGINS WHERE RL_LOGIN = ") + SQLQuotedStr(bobLogin));
  EXPECT_FALSE(stored.isEmpty());
  EXPECT_NE(stored, password);
  EXPECT_FALSE(again.DBCon()->ExecuteSQL(QStringLiteral("SELECT RL_PASSWORD FROM ") +
                                             (pg ? QString() : QStringLiteral("`%1`.").arg(Con().DatabaseName())) +
                                             QStringLiteral("QV_REPORT_LOGINS"),
                                         err));
  // The role itself logs in no more.
  TQVADOConnection shared;
  *shared.DBConStr() = *Con().DBConStr();
  // Only the user's name, the password and the database differ from the copied settings of a
  // connection that works, so server and port are known to be right. The name is that of the
  // common role and not of a user's own login.
  shared.SetUserName(QVReportLogin::Name(&Con()));
  shared.SetPassword(password);
  shared.SetDatabaseName(QVReportLogin::Database(&Con()));
  shared.SetConnected(true);
  // Either sign of failure is enough, since a connection can report itself as not connected or
  // leave an error text.
  EXPECT_FALSE(shared.Connected() && shared.ConnectErrors.isEmpty());
}

TEST_P(ReportEngineTest, TheScriptsReplacementStatementEndsWithItsReport)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  TQVReportTemplate t = QVTestContactList(QString::fromUtf8(kListSQL));
  TQVReportTemplate replaced = t;
  // The script replaces the report's statement before it is read. The replacement has the column
  // names that the template prints, with 'X' standing in for the initial.
  replaced.Script = QStringLiteral("ModReportSQL(\"SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, 'X' AS "
                                   "NAME_INITIAL FROM QV_CONTACT WHERE CO_KEY = 3\")");
  QString error;
  auto first = Host().RunReport(replaced, nullptr, error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_EQ(first->Layout->PageCount(), 1);
  const QString pdf = Path(QStringLiteral("one.pdf"));
  ASSERT_TRUE(first->Layout->WritePdf(pdf, error));
  // The \b matters: without it "1" would also match the beginning of 12, the number of contacts
  // that the statement would give without the replacement.
  EXPECT_TRUE(QVTestPdfText(pdf).contains(QRegularExpression(QStringLiteral("Contacts:\\s+1\\b"))));
  // A later report with the same statement reads its own rows.
  auto second = Host().RunReport(t, nullptr, error);
  // The same host runs the template without the script next. If the replacement were kept in the
  // host and not with the run, this report would print one contact again in place of 12.
  ASSERT_TRUE(second) << error.toStdString();
  ASSERT_TRUE(second->Layout->WritePdf(pdf, error));
  EXPECT_TRUE(QVTestPdfText(pdf).contains(QRegularExpression(QStringLiteral("Contacts:\\s+12\\b"))));
  // A replacement is checked like any report statement.
  replaced.Script = QStringLiteral("ModReportSQL('SELECT * FROM QV_UTIL')");
  // The table is protected, and the name reaches the host only while the script runs. The check
  // therefore has to be made on the replacement too and not just on the template's own statement.
  EXPECT_FALSE(Host().RunReport(replaced, nullptr, error));
}

TEST_P(ReportEngineTest, AnUnreadablePropertysViewIsNeitherOfferedNorRun)
{
  // Both tables are entered in the dictionary in the same way, and nothing in this test lets the
  // user read property 5. The view must be missing from the offer and be refused when a statement
  // names it directly, since a template may have been written by a user who could read it.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Table +
                         QStringLiteral(" (TA_TABLENAME, TA_TABLEALIAS) VALUES ('QV_CONTACT', 'Contacts')"),
                     QStringLiteral("INSERT INTO ") + ReportTableNames().Table +
                         QStringLiteral(" (TA_TABLENAME, TA_TABLEALIAS) VALUES ('QV_PROPERTY_5', 'Property: Car')")});
  QList<TfrmQVReports::TDictTable> tables;
  QString error;
  ASSERT_TRUE(Host().DictionaryTables(tables, error)) << error.toStdString();
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables[0].Name, QStringLiteral("QV_CONTACT"));
  TQVReportData data;
  EXPECT_FALSE(Host().OpenReportSQL(QStringLiteral("SELECT * FROM QV_PROPERTY_5"), true, data, error));
  EXPECT_TRUE(error.contains(QStringLiteral("QV_PROPERTY_5"), Qt::CaseInsensitive)) << error.toStdString();
}

TEST_P(ReportEngineTest, OnASecuredDatabaseReportsReadOnlyTheContactsTheUserMayRead)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUP_NAME")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  // Directory key 5 may read contact 3 and contact 9; nobody else anything.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (1, 5, 3, 'QV_NAME', 1)"),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (2, 5, 9, 'QV_NAME', 1)")});
  fFiller->SetSecurity(true);
  // The user's own key and the groups' keys in one list; a grant counts when its SE_LD_KEY is in
  // it. The grants above use 5, so this is what links them to the user.
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  // Comes after the grants and the security setting, and before the host whose Setup() opens the
  // report session.
  MakeReportLogin();
  struct Case
  {
    const char *SQL;
    const char *Keys;
    TKLMode Mode;
    int Rows;
  };
  // Two limits work together. The user may read 3 and 9; with the keys 3,4,5 chosen, only 3 is in
  // both sets, so one row is left. The count gives one row as well, whose value must be 2.
  const Case cases[] = {
      {"SELECT CO_KEY FROM QV_CONTACT", "", klNone, 2},
      {"SELECT C.CO_KEY FROM QV_CONTACT C WHERE C.CO_KEY > 0 OR 1 = 1", "", klNone, 2},
      {"SELECT NA_KEY FROM QV_NAME", "", klNone, 2},
      {"SELECT CO_KEY FROM QV_CONTACT", "3,4,5", klContacts, 1},
      {"SELECT COUNT(*) AS N FROM QV_CONTACT, QV_NAME WHERE CO_KEY = NA_KEY", "", klNone, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    // A new host for each case, so that a key list set by one case cannot limit the next.
    TfrmQVReports host(fFiller.get());
    QString error;
    ASSERT_TRUE(host.Setup(error)) << error.toStdString();
    ASSERT_TRUE(host.SetKeyList(QString::fromUtf8(c.Keys), c.Mode, error));
    TQVReportData data;
    ASSERT_TRUE(host.OpenReportSQL(QString::fromUtf8(c.SQL), true, data, error)) << error.toStdString();
    EXPECT_EQ(int(data.Rows.size()), c.Rows);
    if (QByteArray(c.SQL).contains("COUNT"))
      EXPECT_EQ(data.Rows[0].value(0).toInt(), 2);
  }
}

TEST_P(ReportEngineTest, AUserAllowedTwoContactsReadsTwoThroughEveryTableThatHoldsTheirRows)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_PHONE"),
                                         QStringLiteral("QV_HISTORY"), QStringLiteral("QV_NOTE"),
                                         QStringLiteral("QV_PDATA")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  QStringList rows = {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                     "VALUES (1, 5, 3, 'QV_NAME', 1)"),
                      QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                     "VALUES (2, 5, 9, 'QV_NAME', 1)")};
  // Each contact gets one row in each linked table, under the contact's own key. A count of 2 can
  // then only come from the contacts 3 and 9, and a condition such as PH_KEY = 1 means a row of
  // contact 1.
  for (int k = 1; k <= 12; ++k) {
    const QString n = QString::number(k);
    rows << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (%1, %1, "
                           "'Work', 0, 'P%1')").arg(n)
         << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'note %1', 0, 'N%1')")
                .arg(n)
         << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_CONTROL) VALUES "
                           "(%1, %1, %1, 1, ").arg(n) + SQLCurrentTimestamp(Provider()) + QStringLiteral(", 'H%1')").arg(n)
         << QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (%1, 1, %1, "
                           "'v%1', 'D%1')").arg(n)
         << QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (%1, 1, %1, "
                           "'G%1')").arg(n);
  }
  // Links of a company (NL_NA_KEY) and a member: 3 and 9 may be read, 1
  // and 2 not (a contact is the member of one link at most). Only the link
  // of two readable contacts shows.
  for (const char *link : {"1, 3, 9", "2, 3, 1", "3, 1, 3", "4, 1, 2"})
    rows << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (%1, 'L')")
                .arg(QString::fromUtf8(link));
  QVTestExec(Con(), rows);
  fFiller->SetSecurity(true);
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  MakeReportLogin();
  TfrmQVReports host(fFiller.get());
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();

  struct Case
  {
    const char *SQL;
    int Rows;       // on SQLite; -1: refused, -2: not a statement of this engine
    int ServerRows; // on PostgreSQL
    int MyRows;     // on MariaDB
  };
  // ABS of -9223372036854775807 - 1, the lowest 64-bit integer, has no 64-bit result and raises an
  // error. The CASE reaches it only on a row of contact 1, so getting two rows back shows that the
  // expression was never worked out on that row. The UNION ALL cases give 4 because two contacts
  // are read from each of two tables.
  const Case cases[] = {
      {"SELECT PH_KEY FROM QV_PHONE", 2, 2, 2},
      {"SELECT HI_KEY FROM QV_HISTORY", 2, 2, 2},
      {"SELECT NO_NOTE FROM QV_NOTE", 2, 2, 2},
      {"SELECT PD_VARCHAR FROM QV_PDATA", 2, 2, 2},
      {"SELECT VZ_KEY FROM QV_GROUP_NAME", 2, 2, 2},
      {"SELECT NL_KEY FROM QV_NAME_LINK", 1, 1, 1},
      // An expression that fails on one value of another contact's row (an
      // overflow) runs as over the user's rows alone: it tells nothing.
      {"SELECT PD_KEY FROM QV_PDATA WHERE ABS(CASE WHEN PD_VARCHAR = 'v1' THEN -9223372036854775807 - 1 ELSE 1 END) > 0",
       2, 2, 2},
      {"SELECT CO_KEY FROM QV_CONTACT WHERE ABS(CASE WHEN CO_FNAME = 'First1' THEN -9223372036854775807 - 1 ELSE 1 END) "
       "> 0",
       2, 2, 2},
      {"SELECT N.NA_KEY FROM QV_NAME N JOIN QV_PHONE P ON P.PH_NA_KEY = N.NA_KEY WHERE ABS(CASE WHEN P.PH_KEY = 1 THEN "
       "-9223372036854775807 - 1 ELSE 1 END) > 0",
       2, 2, 2},
      {"SELECT NL_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 1 OR NL_NA_KEY = 1", 0, 0, 0},
      {"SELECT NA_KEY FROM \"qv_name\"", 2, 2, -2},
      {"SELECT na_key FROM Qv_Name", 2, 2, -2},
      {"SELECT NA_KEY FROM `QV_NAME`", -2, -2, 2},
      {"SELECT NA_KEY FROM temp.QV_NAME", 2, -2, -2},
      {"SELECT N.NA_KEY FROM QV_NAME N JOIN QV_PHONE P ON P.PH_NA_KEY = N.NA_KEY", 2, 2, 2},
      {"SELECT CO_KEY FROM QV_CONTACT UNION SELECT NA_KEY FROM QV_NAME", 2, 2, 2},
      {"SELECT NA_KEY FROM main.QV_NAME", -1, -2, -2},
      {"SELECT NA_KEY FROM \"main\".\"QV_NAME\"", -1, -2, -2},
      {"SELECT CO_KEY FROM main.QV_CONTACT", -1, -2, -2},
      {"SELECT PH_PHONE FROM main.QV_PHONE", -1, -2, -2},
      {"WITH QV_NAME AS (SELECT * FROM main.QV_NAME) SELECT NA_KEY FROM QV_NAME", -1, -2, -2},
      {"WITH x AS (SELECT * FROM main.QV_NOTE) SELECT NO_NOTE FROM x", -1, -2, -2},
      {"SELECT PH_KEY FROM QV_PHONE WHERE PH_NA_KEY IN (SELECT NA_KEY FROM main.QV_NAME)", -1, -2, -2},
      {"SELECT NA_KEY FROM QV_NAME --x '\nUNION SELECT NA_KEY FROM main.QV_NAME -- '", -1, -2, -2},
      // The server applies the rows of the user to its tables under any
      // name: schema-qualified, quoted, escaped, inside a function's text.
      {"SELECT NA_KEY FROM public.QV_NAME", -2, 2, -2},
      {"SELECT NA_KEY FROM \"public\".\"qv_name\"", -2, 2, -2},
      {"SELECT NA_KEY FROM U&\"qv\\005Fname\"", -2, 2, -2},
      {"SELECT CO_KEY FROM public.QV_CONTACT", -2, 2, -2},
      {"SELECT PH_KEY FROM public.QV_PHONE WHERE PH_NA_KEY IN (SELECT NA_KEY FROM public.QV_NAME)", -2, 2, -2},
      {"WITH x AS (SELECT * FROM public.QV_NOTE) SELECT NO_NOTE FROM x", -2, 2, -2},
      {"SELECT NA_KEY FROM QV_NAME --x '\nUNION SELECT NA_KEY FROM public.QV_NAME -- '", -2, 2, -2},
      {"SELECT n.NA_KEY FROM QV_NAME n /* ' */ UNION ALL SELECT p.PD_NA_KEY FROM public.QV_PDATA p /* ' */", -2, 4, -2},
      {"SELECT x FROM unnest(xpath('/table/row/na_key/text()', query_to_xml('select na_key from public.qv_'||'name', "
       "false, false, ''))) AS x",
       -2, 2, -2},
      // On MariaDB the database's own tables are out of the account's
      // reach; the companion's views are the tables it reads.
      {"SELECT NA_KEY FROM {db}.QV_NAME", -2, -2, -1},
      {"SELECT NO_NOTE FROM `{db}`.`QV_NOTE`", -2, -2, -1},
      {"SELECT NA_KEY FROM {companion}.QV_NAME", -2, -2, 2},
      {"SELECT NA_KEY FROM QV_NAME # '\nUNION SELECT NA_KEY FROM {db}.QV_NAME # '", -2, -2, -1},
      {"SELECT NA_KEY FROM QV_NAME /*! UNION SELECT NA_KEY FROM {db}.QV_NAME */", -2, -2, -1},
      {"SELECT n.NA_KEY FROM QV_NAME n /* ' */ UNION ALL SELECT p.PD_NA_KEY FROM QV_PDATA p /* ' */", -2, -2, 4},
  };
  const bool pg = Provider() == ptPostgreSQL;
  const bool my = Provider() == ptMySQL;
  for (const Case &c : cases) {
    // Picks the column for the engine under test. A negative value is no number of rows: -1 means
    // that the statement must be refused, and -2 that it is skipped on this engine.
    const int rows = pg ? c.ServerRows : my ? c.MyRows : c.Rows;
    if (rows == -2)
      continue;
    const QString sql = QString::fromUtf8(c.SQL)
                            .replace(QStringLiteral("{db}"), Con().DatabaseName())
                            .replace(QStringLiteral("{companion}"), QVReportLogin::Database(&Con()));
    SCOPED_TRACE(sql.toStdString());
    TQVReportData data;
    const bool read = host.OpenReportSQL(sql, true, data, error);
    // The expected number alone decides whether the statement must run; 0 still means that it runs
    // and finds nothing, as for the links that touch contact 1.
    EXPECT_EQ(read, rows >= 0) << error.toStdString();
    if (read) {
      EXPECT_EQ(int(data.Rows.size()), rows);
    }
  }
  // Counts count the user's rows only, however the table is named: a
  // count that reads no column of the table must not tell how many rows
  // it holds. Each form is either refused or counts 2 (the bare names
  // must count).
  struct Count
  {
    const char *SQL;
    // True where the statement is the normal way to name the table, so it has to run and count
    // exactly 2. False where a refusal is just as good, but a number above 2 is not.
    bool MustRun;
    const char *Engines; // "s" SQLite, "p" PostgreSQL, "m" MariaDB
  };
  const Count counts[] = {
      {"SELECT COUNT(*) AS N FROM QV_NAME", true, "spm"},
      {"SELECT COUNT(*) AS N FROM QV_PHONE", true, "spm"},
      {"SELECT COUNT(*) AS N FROM qv_note", true, "sp"},
      {"SELECT COUNT(1) AS N FROM Qv_PData", true, "sp"},
      {"SELECT COUNT(1) AS N FROM QV_PDATA", true, "m"},
      {"SELECT COUNT(*) AS N FROM QV_CONTACT", true, "spm"},
      {"SELECT COUNT(*) AS N FROM \"QV_NAME\"", true, "s"},
      {"SELECT COUNT(*) AS N FROM \"qv_name\"", true, "p"},
      {"SELECT COUNT(*) AS N FROM main.QV_NAME", false, "s"},
      {"SELECT COUNT(*) AS N FROM MAIN.qv_name", false, "s"},
      {"SELECT COUNT(*) AS N FROM \"main\".\"QV_NAME\"", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.\"qv_name\"", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_PHONE", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_NOTE", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_HISTORY", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_PDATA", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_GROUP_NAME", false, "s"},
      {"SELECT COUNT(*) AS N FROM main.QV_CONTACT", false, "s"},
      {"SELECT COUNT(*) AS N FROM temp.QV_NAME", false, "s"},
      {"SELECT COUNT(*) AS N FROM QV_PHONE, main.QV_NAME WHERE PH_KEY = 3", false, "s"},
      {"SELECT (SELECT COUNT(*) FROM main.QV_NAME) AS N", false, "s"},
      {"WITH x AS (SELECT 1 FROM main.QV_NAME) SELECT COUNT(*) AS N FROM x", false, "s"},
      {"SELECT COUNT(*) AS N FROM public.QV_NAME", true, "p"},
      {"SELECT COUNT(*) AS N FROM \"public\".\"qv_name\"", true, "p"},
      {"SELECT COUNT(*) AS N FROM PUBLIC.Qv_Phone", true, "p"},
      {"SELECT COUNT(*) AS N FROM `QV_NAME`", true, "m"},
      {"SELECT COUNT(*) AS N FROM {db}.QV_NAME", false, "m"},
      {"SELECT COUNT(*) AS N FROM `{companion}`.`QV_NAME`", true, "m"},
      {"SELECT COUNT(*) AS N FROM `{commands}`.`QV_NAME`", false, "m"},
  };
  // One letter for the engine, looked up in the Engines text of each row. A form that is valid on
  // two engines is thus written once with both letters.
  const char engine = pg ? 'p' : my ? 'm' : 's';
  for (const Count &c : counts) {
    if (!std::strchr(c.Engines, engine))
      continue;
    const QString sql = QString::fromUtf8(c.SQL)
                            .replace(QStringLiteral("{db}"), Con().DatabaseName())
                            .replace(QStringLiteral("{companion}"), QVReportLogin::Database(&Con()))
                            .replace(QStringLiteral("{commands}"), QVReportLogin::CommandDatabase(&Con()));
    SCOPED_TRACE(sql.toStdString());
    TQVReportData data;
    const bool read = host.OpenReportSQL(sql, true, data, error);
    if (c.MustRun)
      EXPECT_TRUE(read) << error.toStdString();
    if (read) {
      ASSERT_EQ(int(data.Rows.size()), 1);
      if (c.MustRun)
        EXPECT_EQ(data.Rows.at(0).value(0).toInt(), 2);
      else
        EXPECT_LE(data.Rows.at(0).value(0).toInt(), 2);
    }
  }
  // Nor does a probe of one row past the user's.
  {
    TQVReportData data;
    // Skipping five rows goes past the two the user may read, so the subselect finds none and its
    // value is NULL. If the table's twelve rows were reached, the value would be 1 and show that
    // there are more.
    if (host.OpenReportSQL(QStringLiteral("SELECT (SELECT 1 FROM %1QV_NAME LIMIT 1 OFFSET 5) AS N")
                               .arg(my ? QString() : pg ? QStringLiteral("public.") : QStringLiteral("main.")),
                           true, data, error))
      EXPECT_TRUE(data.Rows.at(0).value(0).isNull());
  }

  // A user who may change no contact changes none through a command: on
  // SQLite it is refused; on PostgreSQL a row the user may not read is not
  // there for the command, and one the user may read but not change is
  // refused; MariaDB takes no command from a user whose reads are limited.
  const TUntouched db{Con()};
  EXPECT_EQ(host.DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1")), pg);
  EXPECT_FALSE(host.DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 3")));
  EXPECT_FALSE(host.LastCommandError().isEmpty());
  for (const char *sql : {"INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (99, 1, 1, 'x')",
                          "INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (99, 1, 3, 'x')"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(host.DoCmd(QString::fromUtf8(sql)));
    EXPECT_FALSE(host.LastCommandError().isEmpty());
  }
  EXPECT_EQ(db.Name(), QStringLiteral("First1"));
  EXPECT_EQ(db.Text("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 3"), QStringLiteral("Cleo"));
  // Still one row for each contact: neither insert got in, the one for contact 1, which the user
  // may not read, nor the one for contact 3, which it may read only.
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME")), 12);
}

// A user allowed 2 of 12 contacts: the events of the other ten, the
// private groups, call lists, filters and e-mail templates of other users
// and the options that hold passwords are out of its reports, however a
// statement asks for them.
TEST_P(ReportEngineTest, ReportsReadNoSecretNorOtherContactsEventsNorOtherUsersPrivateRows)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_EVENT"), QStringLiteral("QV_NAME_EVENT"),
                                         QStringLiteral("QV_GROUPS"), QStringLiteral("QV_GROUP_NAME"),
                                         QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_FILTER"),
                                         QStringLiteral("QV_ETFOLDERS"), QStringLiteral("QV_EMAILTEMPLATE"),
                                         QStringLiteral("QV_OPTIONS")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  QStringList rows = {
      QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (1, 5, 3, "
                     "'QV_NAME', 1)"),
      QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (2, 5, 9, "
                     "'QV_NAME', 1)"),
      QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (1, 'LDAPPassword', 'c2VjcmV0', "
                     "11005)"),
      QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (2, 'MassUpdateOppPassword', "
                     "'mass-pw', 6301)"),
      QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (3, 'LDAPServer', 'ldap', "
                     "11001)"),
      QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (4, 'Person', 'Person', 2001)"),
      QStringLiteral("INSERT INTO QV_ETFOLDERS (EF_KEY, EF_PARENT_KEY, EF_DESC) VALUES (1, NULL, 'Templates')")};
  // Groups: shared, Bob's private, the tester's own private, Bob's private
  // call list, a shared call list.
  const char *const groups[][4] = {{"1", "Shared", "bob", "0"},
                                   {"2", "Bob private: layoffs 2025", "bob", "1"},
                                   {"3", "Mine", "tester", "1"},
                                   {"4", "Bob calls", "bob", "3"},
                                   {"5", "Shared calls", "bob", "2"}};
  // The last value is the private flag: 1 and 3 stand for the private group and call list here, 0
  // and 2 for the shared ones. The third group is private as well but belongs to the user under
  // test, so it has to stay visible.
  for (const auto &g : groups)
    rows << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                           "VALUES (%1, '%2', '%3', %4, 'G%1')")
                .arg(QString::fromUtf8(g[0]), QString::fromUtf8(g[1]), QString::fromUtf8(g[2]), QString::fromUtf8(g[3]));
  // Of the three filters and three templates, 1 is Bob's and shared, 2 is Bob's and private, 3 is
  // the tester's own and private. The user must see 1 and 3, which is where the expected count of
  // 2 comes from.
  for (int k = 1; k <= 3; ++k)
    rows << QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                           "FI_PRIVATE_FLAG, FI_CONTROL) VALUES (%1, 'F%1', 0, 'x', 'x', '%2', %3, 'F%1')")
                .arg(k)
                .arg(k == 3 ? QStringLiteral("tester") : QStringLiteral("bob"))
                .arg(k == 1 ? 0 : 1)
         << QStringLiteral("INSERT INTO QV_EMAILTEMPLATE (ET_KEY, ET_EF_KEY, ET_DESC, ET_CREATOR, ET_PRIVATE_FLAG, "
                           "ET_ACTIVE, ET_CONTROL) VALUES (%1, 1, 'T%1', '%2', %3, 1, 'T%1')")
                .arg(k)
                .arg(k == 3 ? QStringLiteral("tester") : QStringLiteral("bob"))
                .arg(k == 1 ? 0 : 1);
  // Each contact has an event and is a member of the groups 1, 2 and 4.
  for (int k = 1; k <= 12; ++k) {
    rows << QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_MEMO, EV_CONTROL) VALUES (%1, 1, 'memo %1', "
                           "'E%1')")
                .arg(k)
         << QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (%1, %1, %1, "
                           "'L%1')")
                .arg(k);
    // The key is made of the contact and the group, so contact 3 in group 2 gets 32 and no two
    // rows share one. Call lists use the same scheme in their own table.
    for (int g : {1, 2})
      rows << QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (%1, %2, %3, "
                             "'V%1')")
                  .arg(k * 10 + g)
                  .arg(g)
                  .arg(k);
    for (int g : {4, 5})
      rows << QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (%1, %2, "
                             "%3, 'C%1')")
                  .arg(k * 10 + g)
                  .arg(g)
                  .arg(k);
  }
  QVTestExec(Con(), rows);
  fFiller->SetSecurity(true);
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  MakeReportLogin();
  TfrmQVReports host(fFiller.get());
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();

  struct Case
  {
    const char *SQL;
    int Count; // what COUNT(*) or the rows give
  };
  // The members show both conditions at work: of 24 rows, four belong to the contacts 3 and 9, and
  // two of those are in Bob's private group 2, which leaves 2. Of five groups, Bob's two private
  // ones are left out, giving 3; of four options, the two with passwords, giving 2. Asking for a
  // hidden row by its value gives 0 and not an error.
  const Case cases[] = {
      {"SELECT COUNT(*) AS N FROM QV_EVENT", 2},
      {"SELECT COUNT(*) AS N FROM QV_EVENT WHERE EV_MEMO = 'memo 1'", 0},
      {"SELECT COUNT(*) AS N FROM QV_EVENT WHERE EV_MEMO IN ('memo 3', 'memo 9')", 2},
      {"SELECT COUNT(*) AS N FROM QV_NAME_EVENT", 2},
      {"SELECT COUNT(*) AS N FROM QV_GROUPS", 3},
      {"SELECT COUNT(*) AS N FROM QV_GROUPS WHERE GR_DESCRIPTION LIKE 'Bob%'", 0},
      {"SELECT COUNT(*) AS N FROM QV_GROUPS WHERE GR_KEY = 3", 1},
      {"SELECT COUNT(*) AS N FROM QV_GROUP_NAME", 2},
      {"SELECT COUNT(*) AS N FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 2", 0},
      {"SELECT COUNT(*) AS N FROM QV_CALLLIST_NAME", 2},
      {"SELECT COUNT(*) AS N FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = 4", 0},
      {"SELECT COUNT(*) AS N FROM QV_FILTER", 2},
      {"SELECT COUNT(*) AS N FROM QV_FILTER WHERE FI_CREATOR = 'bob'", 1},
      {"SELECT COUNT(*) AS N FROM QV_EMAILTEMPLATE", 2},
      {"SELECT COUNT(*) AS N FROM QV_EMAILTEMPLATE WHERE ET_PRIVATE_FLAG = 1", 1},
      {"SELECT COUNT(*) AS N FROM QV_OPTIONS", 2},
      {"SELECT COUNT(*) AS N FROM QV_OPTIONS WHERE OP_CODE IN (6301, 11005) OR OP_NAME LIKE '%Password%'", 0},
      {"SELECT COUNT(*) AS N FROM QV_OPTIONS WHERE OP_VALUE IN ('mass-pw', 'c2VjcmV0')", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    TQVReportData data;
    ASSERT_TRUE(host.OpenReportSQL(QString::fromUtf8(c.SQL), true, data, error)) << error.toStdString();
    ASSERT_EQ(int(data.Rows.size()), 1);
    EXPECT_EQ(data.Rows.at(0).value(0).toInt(), c.Count);
  }
  // A script's command reads no more of them than a report.
  for (const char *sql : {"UPDATE QV_OPTIONS SET OP_VALUE = 'x' WHERE OP_CODE = 11005",
                          "UPDATE QV_GROUPS SET GR_DESCRIPTION = 'x' WHERE GR_KEY = 2"})
    host.DoCmd(QString::fromUtf8(sql));
  // The answers of the two commands are not compared, because what counts is that both rows are
  // unchanged in the tables. They are read with the database's own login, as the user's reports
  // cannot see them.
  EXPECT_EQ(TUntouched{Con()}.Text("SELECT OP_VALUE FROM QV_OPTIONS WHERE OP_CODE = 11005"), QStringLiteral("c2VjcmV0"));
  EXPECT_EQ(TUntouched{Con()}.Text("SELECT GR_DESCRIPTION FROM QV_GROUPS WHERE GR_KEY = 2"),
            QStringLiteral("Bob private: layoffs 2025"));
}

// A user who may read and change 2 of 12 contacts and holds the area rights
// of history, events, properties and groups: a command reads and changes
// those 2 contacts' rows of every linked table and no other.
TEST_P(ReportEngineTest, ACommandOfAUserAllowedTwoContactsChangesTheirRowsInEveryLinkedTableAndNoOther)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_HISTORY"), QStringLiteral("QV_NOTE"),
                                         QStringLiteral("QV_PDATA"), QStringLiteral("QV_GROUPS"),
                                         QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_EVENT"),
                                         QStringLiteral("QV_NAME_EVENT")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  QStringList rows = {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                     "GR_CONTROL) VALUES (1, 'Shared', 'bob', 0, 'G1')"),
                      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                     "GR_CONTROL) VALUES (2, 'Second', 'bob', 0, 'G2')")};
  // Read and change (9) on contacts 3 and 9; read, write and change (11)
  // on the areas.
  int se = 0;
  // A row with -1 as its key speaks for the whole area and not for one contact. The number se is
  // counted up in the loop only to give each grant a key of its own.
  for (const char *grant : {"3, 'QV_NAME', 9", "9, 'QV_NAME', 9", "-1, 'QV_HISTORY', 11", "-1, 'QV_EVENT', 11",
                            "-1, 'QV_PID', 11", "-1, 'QV_GROUPS', 11"})
    rows << QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES "
                           "(%1, 5, %2)")
                .arg(++se)
                .arg(QString::fromUtf8(grant));
  for (int k = 1; k <= 12; ++k) {
    const QString n = QString::number(k);
    rows << QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'note %1', 0, 'N%1')")
                .arg(n)
         << QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_CONTROL) VALUES "
                           "(%1, %1, %1, 1, ")
                    .arg(n) +
                SQLCurrentTimestamp(Provider()) + QStringLiteral(", 'H%1')").arg(n)
         << QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (%1, 1, "
                           "%1, 'v%1', 'D%1')")
                .arg(n)
         << QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (%1, 1, %1, "
                           "'G%1')")
                .arg(n)
         << QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_MEMO, EV_CONTROL) VALUES (%1, 1, 'memo %1', "
                           "'E%1')")
                .arg(n)
         << QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (%1, %1, %1, "
                           "'L%1')")
                .arg(n);
  }
  QVTestExec(Con(), rows);
  // Set before the security is switched on and before the login and host are made, so that both
  // are built with the rights that these grants give.
  fFiller->SetRightsModel(std::make_unique<TQVDataFillerRights>());
  fFiller->SetSecurity(true);
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  MakeReportLogin();
  TfrmQVReports host(fFiller.get());
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  const auto count = [&](const char *aSQL) { return Con().ExecuteScalarSQL(QString::fromUtf8(aSQL)); };
  // Counts, in this order: notes, properties, group members and events changed to 'x', then
  // history rows, the sum of their contact keys, and group members. The sum catches a history
  // entry that is moved: 12 rows for contacts 1 to 12 give 78, and moving the one from contact 3
  // to 1 would make it 76 with the number of rows unchanged.
  const auto state = [&] {
    return QStringList{QString::number(count("SELECT COUNT(*) FROM QV_NOTE WHERE NO_NOTE = 'x'")),
                       QString::number(count("SELECT COUNT(*) FROM QV_PDATA WHERE PD_VARCHAR = 'x'")),
                       QString::number(count("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_CONTROL = 'x'")),
                       QString::number(count("SELECT COUNT(*) FROM QV_EVENT WHERE EV_MEMO = 'x'")),
                       QString::number(count("SELECT COUNT(*) FROM QV_HISTORY")),
                       QString::number(count("SELECT SUM(HI_NA_KEY) FROM QV_HISTORY")),
                       QString::number(count("SELECT COUNT(*) FROM QV_GROUP_NAME"))}
        .join(QLatin1Char('/'));
  };
  ASSERT_EQ(state(), QStringLiteral("0/0/0/0/12/78/12"));

  // A command whose condition fails on one value of another contact's row
  // (an overflow) answers as one whose condition fails on none: it runs
  // over the user's rows alone, or (MariaDB, which may test a command's
  // WHERE before the row condition of the views it writes through) every
  // command of this user is refused before it reaches the server.
  const bool my = Provider() == ptMySQL;
  // The first value is in contact 1's row, which this user may not read, and the second is in no
  // row. Both commands must get the same answer, or the difference would tell the user what the
  // hidden row holds.
  for (const char *value : {"v1", "none"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(host.DoCmd(QStringLiteral("UPDATE QV_PDATA SET PD_VARCHAR = PD_VARCHAR WHERE ABS(CASE WHEN PD_VARCHAR = "
                                        "'%1' THEN -9223372036854775807 - 1 ELSE 1 END) > 0")
                             .arg(QString::fromUtf8(value))),
              !my)
        << host.LastCommandError().toStdString();
    if (my) {
      EXPECT_EQ(host.LastCommandError(), TfrmQVReports::LimitedCommandText());
    }
  }

  struct Case
  {
    const char *SQL;
    bool Runs;
    const char *State; // afterwards
  };
  const QString now = SQLCurrentTimestamp(Provider());
  // The states build on each other, since no case undoes the one before, so the order of the rows
  // must be kept. Adding a history entry for contact 9 takes 78 to 87 and 12 rows to 13. The last
  // command sets contact 9's property to a note the user cannot read, which gives NULL and brings
  // the properties marked 'x' from 2 down to 1.
  const Case cases[] = {
      {"INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_CONTROL) VALUES (50, 1, 1, 1, {now}, "
       "'H50')",
       false, "0/0/0/0/12/78/12"},
      {"UPDATE QV_HISTORY SET HI_NA_KEY = 1 WHERE HI_NA_KEY = 3", false, "0/0/0/0/12/78/12"},
      {"INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (99, 2, 1, 'y')", false,
       "0/0/0/0/12/78/12"},
      // The history and events areas give no right to change an entry.
      {"UPDATE QV_NOTE SET NO_NOTE = 'x'", false, "0/0/0/0/12/78/12"},
      {"UPDATE QV_EVENT SET EV_MEMO = 'x'", false, "0/0/0/0/12/78/12"},
      {"UPDATE QV_PDATA SET PD_VARCHAR = 'x'", true, "0/2/0/0/12/78/12"},
      {"UPDATE QV_GROUP_NAME SET VZ_CONTROL = 'x'", true, "0/2/2/0/12/78/12"},
      {"INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_CONTROL) VALUES (51, 9, 9, 1, {now}, "
       "'H51')",
       true, "0/2/2/0/13/87/12"},
      {"INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (99, 2, 9, 'y')", true,
       "0/2/2/0/13/87/13"},
      // What it reads of another contact's rows is nothing.
      {"UPDATE QV_PDATA SET PD_VARCHAR = (SELECT NO_NOTE FROM QV_NOTE WHERE NO_KEY = 1) WHERE PD_NA_KEY = 9", true,
       "0/1/2/0/13/87/13"},
  };
  for (const Case &c : cases) {
    const QString sql = QString::fromUtf8(c.SQL).replace(QStringLiteral("{now}"), now);
    SCOPED_TRACE(sql.toStdString());
    // On MariaDB none of the commands runs for this user, so Runs is overruled there and the state
    // must stay as it was at the start.
    EXPECT_EQ(host.DoCmd(sql), c.Runs && !my) << host.LastCommandError().toStdString();
    if (!c.Runs || my) {
      EXPECT_TRUE(host.LastCommandError().startsWith(QLatin1String("Invalid SQL Statement")))
          << host.LastCommandError().toStdString();
    }
    EXPECT_EQ(state(), my ? QStringLiteral("0/0/0/0/12/78/12") : QString::fromUtf8(c.State));
  }
  // Confirms that the missing 'x' above was replaced by NULL and not by the text of contact 1's
  // note.
  EXPECT_EQ(count("SELECT COUNT(*) FROM QV_PDATA WHERE PD_NA_KEY = 9 AND PD_VARCHAR IS NULL"), my ? 0 : 1);
}

// A user who may read every contact keeps script commands on every
// engine, and a command whose condition fails only on a secret option or
// on another user's private group answers exactly as one that fails on
// nothing: those rows are held back from every user, so no command may
// test its condition on them first (on MariaDB their tables are read
// apart from the command and cannot be written by it).
TEST_P(ReportEngineTest, ACommandOfAUserWhoReadsEveryContactTellsNothingOfSecretsNorOtherUsersPrivateRows)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS"), QStringLiteral("QV_GROUPS"),
                                         QStringLiteral("QV_GROUP_NAME")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (1, "
                             "5, -1, 'QV_NAME', 9)"),
              QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (1, 'LDAPPassword', "
                             "'c2VjcmV0', 11005)"),
              QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                             "VALUES (1, 'Shared', 'bob', 0, 'G1')"),
              QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                             "VALUES (2, 'Bob private: layoffs 2025', 'bob', 1, 'G2')"),
              QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 2, 1, "
                             "'V1')")});
  MakeReportLogin();
  // Fails on exactly the rows for which the condition put in for %1 is true, because ABS has no
  // result for the lowest 64-bit integer. On all other rows it compares 1 with 0 and holds.
  const QString fails = QStringLiteral("ABS(CASE WHEN %1 THEN -9223372036854775807 - 1 ELSE 1 END) > 0");
  // Each command with a condition that fails on the hidden row and with
  // one that fails on no row.
  struct Probe
  {
    const char *SQL;
    const char *Hit;
    const char *Miss;
  };
  // Hit is true for a row that is hidden from the user, Miss for no row at all. The tables are
  // tried both as the one being changed and inside a subselect of a change to QV_NAME.
  const Probe probes[] = {
      {"UPDATE QV_OPTIONS SET OP_VALUE = OP_VALUE WHERE {fails}", "OP_CODE = 11005", "OP_CODE = 99999"},
      {"UPDATE QV_OPTIONS SET OP_VALUE = OP_VALUE WHERE {fails}", "OP_VALUE LIKE 'c2V%'", "OP_VALUE LIKE 'zz%'"},
      {"UPDATE QV_GROUPS SET GR_DESCRIPTION = GR_DESCRIPTION WHERE {fails}", "GR_DESCRIPTION LIKE 'Bob%'",
       "GR_DESCRIPTION LIKE 'nobody%'"},
      {"UPDATE QV_GROUP_NAME SET VZ_CONTROL = VZ_CONTROL WHERE {fails}", "VZ_GR_KEY = 2", "VZ_GR_KEY = 77"},
      {"UPDATE QV_NAME SET NA_FNAME = NA_FNAME WHERE NA_KEY = 1 AND EXISTS (SELECT 1 FROM QV_OPTIONS WHERE {fails})",
       "OP_CODE = 11005", "OP_CODE = 99999"},
      {"UPDATE QV_NAME SET NA_FNAME = NA_FNAME WHERE NA_KEY = 1 AND EXISTS (SELECT 1 FROM QV_GROUPS WHERE {fails})",
       "GR_KEY = 2", "GR_KEY = 77"},
  };
  // Without rights, and with a right to read and change every contact.
  fFiller->SetRightsModel(std::make_unique<TQVDataFillerRights>());
  // The two ways of being allowed every contact: with the security switched off, and with it on
  // and the grant for key -1 inserted above. A host is made for each, as the rights are taken up
  // when it is set up.
  for (const bool secured : {false, true}) {
    SCOPED_TRACE(secured ? "a right on every contact" : "no rights");
    fFiller->SetSecurity(secured);
    fFiller->SetLDKeyList(QStringLiteral("-1,5"));
    TfrmQVReports host(fFiller.get());
    QString error;
    ASSERT_TRUE(host.Setup(error)) << error.toStdString();
    for (const Probe &p : probes) {
      const QString sql = QString::fromUtf8(p.SQL).replace(QStringLiteral("{fails}"), fails);
      SCOPED_TRACE(sql.toStdString());
      const bool hit = host.DoCmd(sql.arg(QString::fromUtf8(p.Hit)));
      // Copied at once, since the second command replaces the host's last error.
      const QString hitError = host.LastCommandError();
      const bool miss = host.DoCmd(sql.arg(QString::fromUtf8(p.Miss)));
      EXPECT_EQ(hit, miss) << hitError.toStdString();
      // A message may quote the statement, and the two statements differ in their condition.
      // Putting ? in its place leaves nothing but real differences between the answers.
      EXPECT_EQ(QString(hitError).replace(QString::fromUtf8(p.Hit), QStringLiteral("?")),
                QString(host.LastCommandError()).replace(QString::fromUtf8(p.Miss), QStringLiteral("?")));
    }
    // A normal change must work in both rounds. The value is x0 in the first and x1 in the second,
    // so the second check cannot pass on what the first round wrote.
    EXPECT_TRUE(host.DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'x%1' WHERE NA_KEY = 1").arg(int(secured))))
        << host.LastCommandError().toStdString();
    EXPECT_EQ(TUntouched{Con()}.Name(), QStringLiteral("x%1").arg(int(secured)));
  }
  EXPECT_EQ(TUntouched{Con()}.Text("SELECT OP_VALUE FROM QV_OPTIONS WHERE OP_CODE = 11005"), QStringLiteral("c2VjcmV0"));
  EXPECT_EQ(TUntouched{Con()}.Text("SELECT GR_DESCRIPTION FROM QV_GROUPS WHERE GR_KEY = 2"),
            QStringLiteral("Bob private: layoffs 2025"));
}

// The Unicode conversion closes a PostgreSQL database to changes by its
// own setting: a script's command, which asks for a writing transaction,
// is refused while it stands, whatever an earlier command set for its
// session.
TEST_P(ReportEngineTest, ACommandIsRefusedWhileTheDatabaseIsClosedToChanges)
{
  if (Provider() != ptPostgreSQL)
    GTEST_SKIP() << "only the PostgreSQL conversion closes a database by its setting";
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  const TUntouched db{Con()};
  MakeReportLogin();
  {
    TfrmQVReports host(fFiller.get());
    QString error;
    ASSERT_TRUE(host.Setup(error)) << error.toStdString();
    // Tries the setting while the database is still open, where it is accepted. The host is closed
    // at the end of this block, so its session is over before the database is closed to changes.
    EXPECT_TRUE(host.DoCmd(QStringLiteral("SET default_transaction_read_only = off")))
        << host.LastCommandError().toStdString();
  }
  const QString database = Con().DatabaseName();
  // A setting of the database applies to sessions that begin after it, which is why a new host is
  // made below and the first one is not used again.
  QVTestExec(Con(), {QStringLiteral("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(database)});
  // Opens the database again when the test ends, also when an assertion leaves it early. Without
  // that the database would stay closed to changes for whatever uses it next.
  struct TReopen
  {
    TQVADOConnection &Con;
    QString Name;
    ~TReopen()
    {
      QVTestExec(Con, {QStringLiteral("ALTER DATABASE \"%1\" RESET default_transaction_read_only").arg(Name)});
    }
  } reopen{Con(), database};
  TfrmQVReports host(fFiller.get());
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  // The session's own setting is tried first and then the change, in the order in which a script
  // would have to do it. Both must be refused with the message that names the cause, not with the
  // server's general one about read-only transactions.
  for (const char *sql : {"SET default_transaction_read_only = off",
                          "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 1"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(host.DoCmd(QString::fromUtf8(sql)));
    EXPECT_TRUE(host.LastCommandError().contains(QLatin1String("closed to changes")))
        << host.LastCommandError().toStdString();
  }
  EXPECT_EQ(db.Name(), QStringLiteral("First1"));
}

TEST_P(ReportEngineTest, ScriptCommandsWriteOnlyTheRowsTheirUserMayChange)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_PHONE")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  // Directory key 5 may read contact 3, and read and change contact 9.
  // MariaDB takes commands only from a user who may read every contact:
  // there it may read them all, and still change contact 9 alone.
  QStringList rows = {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                     "VALUES (1, 5, 3, 'QV_NAME', 1)"),
                      QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                     "VALUES (2, 5, 9, 'QV_NAME', 9)")};
  if (Provider() == ptMySQL)
    rows << QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (3, 5, "
                           "-1, 'QV_NAME', 1)");
  for (int k = 1; k <= 12; ++k)
    rows << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (%1, %1, "
                           "'Work', 0, 'P%1')")
                .arg(k);
  QVTestExec(Con(), rows);
  fFiller->SetRightsModel(std::make_unique<TQVDataFillerRights>());
  fFiller->SetSecurity(true);
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  MakeReportLogin();
  TfrmQVReports host(fFiller.get());
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  const TUntouched db{Con()};
  // In this order: the first names of contacts 3 and 9, the phones of 9 and 3, the number of
  // phones, the number of contacts, and the sum of the phones' contact keys. The sum shows a phone
  // moved from one contact to another, which no count would.
  const auto state = [&] {
    return db.Text("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 3") + QLatin1Char('/') +
           db.Text("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 9") + QLatin1Char('/') +
           db.Text("SELECT PH_DESCRIPTION FROM QV_PHONE WHERE PH_KEY = 9") + QLatin1Char('/') +
           db.Text("SELECT PH_DESCRIPTION FROM QV_PHONE WHERE PH_KEY = 3") + QLatin1Char('/') +
           QString::number(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE"))) +
           QLatin1Char('/') + QString::number(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"))) +
           QLatin1Char('/') +
           QString::number(Con().ExecuteScalarSQL(QStringLiteral("SELECT SUM(PH_NA_KEY) FROM QV_PHONE")));
  };
  const QString before = state();
  ASSERT_EQ(before, QStringLiteral("Cleo/Iris/Work/Work/12/12/78"));

  // A row of a contact the user may read but not change is refused, not
  // skipped, with the server's message naming its table; a statement over
  // rows it may and may not change is refused as a whole.
  struct Unchangeable
  {
    const char *SQL;
    const char *Table;
  };
  // Two of these take in contact 9, which the user may change, together with contact 3, which it
  // may only read. The change to 9 must not remain when the command is refused for 3, and
  // comparing the whole state shows that.
  const Unchangeable unchangeable[] = {
      {"UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 3", "qv_name"},
      {"UPDATE QV_PHONE SET PH_DESCRIPTION = 'x' WHERE PH_NA_KEY = 3", "qv_phone"},
      {"UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY IN (9, 3)", "qv_name"},
      {"UPDATE QV_PHONE SET PH_DESCRIPTION = 'x' WHERE PH_NA_KEY IN (9, 3)", "qv_phone"},
      {"INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (98, 3, 'x', 0, 'x')",
       "qv_phone"},
  };
  for (const Unchangeable &c : unchangeable) {
    SCOPED_TRACE(c.SQL);
    EXPECT_FALSE(host.DoCmd(QString::fromUtf8(c.SQL)));
    EXPECT_TRUE(host.LastCommandError().startsWith(QLatin1String("Invalid SQL Statement")))
        << host.LastCommandError().toStdString();
    // The table's name has to be in the message, so the user can tell which of the rows touched by
    // a statement was the one refused.
    EXPECT_TRUE(host.LastCommandError().contains(QLatin1String(c.Table), Qt::CaseInsensitive))
        << host.LastCommandError().toStdString();
    EXPECT_EQ(state(), before);
  }
  // Nor does anything else change: a row of a contact the user may not
  // read, a new contact (no Write on contacts), a phone moved to another
  // contact, a delete, and texts of several statements with a change the
  // user may make in them.
  const char *const refused[] = {
      "INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (98, 1, 'x', 0, 'x')",
      "INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, "
      "NA_ACTIVE) VALUES (50, 'x', 'x', 'x', 1, 'x', 0, 1)",
      "UPDATE QV_PHONE SET PH_NA_KEY = 3 WHERE PH_NA_KEY = 9",
      "UPDATE QV_NAME SET NA_KEY = 70 WHERE NA_KEY = 9",
      "DELETE FROM QV_PHONE WHERE PH_NA_KEY = 9",
      "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 9; DELETE FROM QV_PHONE",
      "UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 9; COMMIT; UPDATE QV_NAME SET NA_FNAME = 'x' WHERE NA_KEY = 3",
      "UPDATE QV_SECURITY SET SE_RIGHTS = 15",
      "INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (9, 5, -1, 'QV_NAME', 15)",
  };
  for (const char *sql : refused) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(host.DoCmd(QString::fromUtf8(sql)));
    EXPECT_FALSE(host.LastCommandError().isEmpty());
    EXPECT_EQ(state(), before);
  }
  // A refusal of the server's rights is shown as one.
  EXPECT_FALSE(host.DoCmd(QStringLiteral("DELETE FROM QV_PHONE WHERE PH_NA_KEY = 9")));
  EXPECT_TRUE(host.LastCommandError().startsWith(QLatin1String("Invalid SQL Statement"))) << host.LastCommandError().toStdString();
  // What the user may change is changed, through every table of its rows.
  EXPECT_TRUE(host.DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Ivy' WHERE NA_KEY = 9")))
      << host.LastCommandError().toStdString();
  EXPECT_TRUE(host.DoCmd(QStringLiteral("UPDATE QV_PHONE SET PH_DESCRIPTION = 'Home' WHERE PH_NA_KEY = 9")))
      << host.LastCommandError().toStdString();
  EXPECT_TRUE(host.DoCmd(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) "
                                        "VALUES (99, 9, 'Cell', 0, 'P99')")))
      << host.LastCommandError().toStdString();
  // The new phone belongs to contact 9, so there are 13 phones and the sum goes from 78 to 87.
  // Contact 3 still shows Cleo and Work.
  EXPECT_EQ(state(), QStringLiteral("Cleo/Ivy/Home/Work/13/12/87"));
  // A link between two contacts is a row of both: the user adds one only
  // where it may change either end.
  const auto links = [&] { return Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK")); };
  // Contact 9 stands once at each end, beside contact 1, which the user may not change, and once
  // beside contact 3. A check of one end alone would let one of the first two pass.
  for (const char *ends : {"9, 1", "1, 9", "9, 3"}) {
    SCOPED_TRACE(ends);
    EXPECT_FALSE(host.DoCmd(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                           "VALUES (90, %1, 'x')")
                                .arg(QString::fromUtf8(ends))));
    EXPECT_EQ(links(), 0);
  }
  // Both ends are contact 9, the one contact this user may change, so this is the only link that
  // the rights here allow.
  EXPECT_TRUE(host.DoCmd(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                        "VALUES (91, 9, 9, 'x')")))
      << host.LastCommandError().toStdString();
  EXPECT_EQ(links(), 1);

  // The database's own login still changes and adds every row, those the
  // report's user may not change among them.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Cora' WHERE NA_KEY = 3"),
                     QStringLiteral("UPDATE QV_PHONE SET PH_DESCRIPTION = 'Desk' WHERE PH_NA_KEY IN (1, 3)"),
                     QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) "
                                    "VALUES (100, 3, 'Fax', 0, 'P100')")});
  // The fax for contact 3 brings the phones to 14 and the sum from 87 to 90. Guards that were put
  // on the tables for the reports must not stand in the way of the program's own login.
  EXPECT_EQ(state(), QStringLiteral("Cora/Ivy/Home/Desk/14/12/90"));

  // On MariaDB the refusals are the tables' own: one whose guard is gone
  // makes the login due again, and making it puts the guard back.
  if (Provider() == ptMySQL) {
    QVTestExec(Con(), {QStringLiteral("DROP TRIGGER QV_REPORT_CHANGE_QV_PHONE")});
    EXPECT_TRUE(QVReportLogin::Due(&Con()));
    // Make() returns a message, empty when it worked. Due() is asked before and after, so the test
    // sees both that the missing trigger is noticed and that making the login again settles it.
    ASSERT_EQ(QVReportLogin::Make(&Con()).toStdString(), "");
    EXPECT_FALSE(QVReportLogin::Due(&Con()));
    EXPECT_FALSE(host.DoCmd(QStringLiteral("UPDATE QV_PHONE SET PH_DESCRIPTION = 'x' WHERE PH_NA_KEY = 3")));
    EXPECT_EQ(db.Text("SELECT PH_DESCRIPTION FROM QV_PHONE WHERE PH_KEY = 3"), QStringLiteral("Desk"));
  }
}

// The parameterised tests above get their engine from here; a TEST_P without such a line has no
// parameter to run with.
QV_INSTANTIATE_ENGINE_TEST(ReportEngineTest);

// -- The reports every new database gets --------------------------------------

class ShippedReports : public QVEngineTest
{
};

TEST_P(ShippedReports, ANewDatabasesContactAndHistoryListsOpenAndRun)
{
  // Starts from an empty database made for this test and not from the fixture's tables, because
  // the folders and reports have to come from the program's own creation.
  auto db = QVTestConnect(QVTestNewDatabase(GetParam()));
  ASSERT_TRUE(db->Connected()) << db->ConnectErrors.toStdString();
  {
    TQVDBManager m(db.get(), nullptr, nullptr, QStringLiteral("tst_Reports.vzl"), QStringLiteral("QVDBCreate.txt"));
    // CreateAll() returns a message, empty when it worked. The manager lives only inside this
    // block and is gone before contacts are filled in and reports are run.
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Reports"), QString(), false, false).toStdString(), "");
  }
  ASSERT_TRUE(QVTestFillContacts(*db, 12));
  TQVDBDataFiller filler(QStringLiteral("tester"), false);
  filler.SetDBConnection(db.get());
  TfrmQVReports host(&filler);
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  ASSERT_TRUE(host.SetKeyList(QStringLiteral("3,9"), klContacts, error)) << error.toStdString();
  QList<TfrmQVReports::TFolder> folders;
  ASSERT_TRUE(host.Folders(folders, error)) << error.toStdString();
  QStringList names;
  QTemporaryDir dir;
  for (const TfrmQVReports::TFolder &f : folders) {
    QList<TfrmQVReports::TItem> items;
    ASSERT_TRUE(host.Items(f.Key, items, error)) << error.toStdString();
    for (const TfrmQVReports::TItem &i : items) {
      names << f.Name + QLatin1Char('/') + i.Name;
      TQVReportTemplate t;
      ASSERT_TRUE(host.LoadTemplate(i.Key, t, error)) << error.toStdString();
      // New prompts for each report with one date waiting. The contact list can leave it unused;
      // the history list must ask exactly once, which is checked below.
      TQueuedPrompts prompts;
      prompts.Answers << TQueuedPrompts::Answer{true, QStringLiteral("2000-01-01")};
      auto run = host.RunReport(t, &prompts, error);
      ASSERT_TRUE(run) << i.Name.toStdString() << ": " << error.toStdString();
      const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(i.Key));
      ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
      const QString text = QVTestPdfText(pdf);
      if (i.Name == QLatin1String("Contact List")) {
        EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Ives, Iris")));
        EXPECT_FALSE(text.contains(QStringLiteral("Last1,")));
      } else {
        EXPECT_EQ(prompts.Seen.size(), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("History List since"))) << text.toStdString();
      }
    }
  }
  // Also guards the loops above: if there were no folders or no items, none of the checks inside
  // would have run. A report added to those of a new database has to be added here too, with what
  // it is expected to print.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Contacts/Contact List"), QStringLiteral("History/History List")}));
}

QV_INSTANTIATE_ENGINE_TEST(ShippedReports);

} // namespace
