// The contact export reads only the values its columns show; its lines must
// be those of the contacts loaded whole, as records, on every engine: the
// organisation's phones and addresses as a person's primaries, the last
// primary row of a type, first values of a definition, link, date and
// number properties, projects and unknown types.

#include "ExportEngineFixture.h"
#include "QVContactManager.h"
#include "QVExportRun.h"
#include "QVExportTemplateRdr.h"
#include "QVFakeFillerRights.h"
#include "QVPropertyManager.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The fixture writes one fixed set of contacts by plain SQL on the engine under test, then builds
// the expected file from records loaded whole. The tests compare what a run writes with that file,
// so a new row in fillRows can change the expected lines, counts and problems of both tests.
class ExportRows : public ExportOnEngine
{
protected:
  // Statements are gathered in rows and executed together at the end. Each lambda pastes its
  // arguments into the SQL text, so text values must already be fit to stand between quotes.
  void fillRows()
  {
    const QString now = SQLCurrentTimestamp(Provider());
    QStringList rows;
    // Each single arg call fills the lowest marker left, everywhere it occurs, so the order of the
    // calls matters. Key 11 gives NA_KEY 11, last name 'Last11' and control 'N11'.
    const auto name = [&](int aKey, int aType, const char *aFirst, const char *aDisplay) {
      rows << QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_SALUTATION, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                             "NA_GENDER, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) "
                             "VALUES (%1, 'Dear', '%3', 'Last%1', '%4', 'F', %5, %2, 'N%1', 0, 1)")
                  .arg(aKey)
                  .arg(aType)
                  .arg(QLatin1String(aFirst), QLatin1String(aDisplay), now);
    };
    name(10, 2, "", "Acme");
    name(11, 1, "Ann", "Lee, Ann");
    name(12, 1, "Bob", "Bob");
    name(13, 1, "Cy", "Cy");
    name(14, 1, "Dee", "Dee");
    name(15, 2, "", "Sub, Inc.");
    name(16, 3, "", "Project");
    // Type 9 is neither person nor organisation. This contact gives no line and is named in the
    // problems, while contact 16, of type 3, gives no line and is not named.
    name(17, 9, "", "Odd");
    const auto link = [&](int aKey, int aCompany, int aContact) {
      rows << QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (%1, %2, "
                             "%3, 'L%1')")
                  .arg(aKey)
                  .arg(aCompany)
                  .arg(aContact);
    };
    link(1, 10, 11);
    link(2, 10, 12);
    link(3, 14, 13); // a person, not an organisation
    // A link between two organisations: 15 is tied to 10 as a person would be, yet is not to take
    // over 10's phones.
    link(4, 10, 15);
    const auto phone = [&](int aKey, int aOwner, const char *aDesc) {
      rows << QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, "
                             "PH_PHONE, PH_EXTENSION, PH_RO, PH_CONTROL) VALUES (%1, %2, '%3', '+49', '030', "
                             "'555 %1', 'x%1', 0, 'P%1')")
                  .arg(aKey)
                  .arg(aOwner)
                  .arg(QLatin1String(aDesc));
    };
    phone(101, 10, "Switch");
    // Contact 11's phones go in out of key order, 104 before 102, and one has an empty
    // description, so neither insertion order nor a filled description can be taken for granted.
    phone(104, 11, "Home");
    phone(102, 11, "Cell");
    phone(103, 11, "");
    // The doubled quote is SQL's way to write one quote inside a text; the stored description is
    // Dee's.
    phone(105, 14, "Dee''s");
    const auto address = [&](int aKey, int aOwner, const char *aDesc, const char *aLines) {
      rows << QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, "
                             "AD_ZIP, AD_COUNTRY, AD_EMAIL, AD_URL, AD_RO, AD_CONTROL) VALUES (%1, %2, '%3', '%4', "
                             "'Zoë', 'BE', '1011%1', 'DE', 'm%1@x.org', 'w%1.org', 0, 'A%1')")
                  .arg(aKey)
                  .arg(aOwner)
                  .arg(QLatin1String(aDesc), QString::fromUtf8(aLines));
    };
    address(201, 10, "HQ", "Main St 1");
    // Three address lines, set against line limits of 2, 1 and 3 in the cases below.
    address(202, 11, "Home", "A\r\nB\r\nC");
    address(203, 11, "", "Nowhere");
    address(204, 15, "Branch", "Side St 2\r\nBack");
    // The parameters run type, then target, but the columns run target, then type, so the last two
    // arg calls are swapped. primary(3, 11, 100, 201) stores 201 in PR_AD_PH_KEY and 100 in
    // PR_TYPE.
    const auto primary = [&](int aKey, int aOwner, int aType, int aTarget) {
      rows << QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                             "(%1, %2, %3, %4, 'R%1')")
                  .arg(aKey)
                  .arg(aOwner)
                  .arg(aTarget)
                  .arg(aType);
    };
    // A contact holds one primary of a type (the database's key): the
    // person's own cell phone, not the organisation's switchboard.
    primary(2, 11, 201, 104);
    // Address 201 belongs to organisation 10, which link 1 ties to person 11.
    primary(3, 11, 100, 201);
    primary(4, 11, 101, 202);
    primary(5, 11, 200, 102);
    // Contact 12 has no phone or address of its own; phone 101 and address 201 are those of
    // organisation 10.
    primary(6, 12, 200, 101);
    primary(7, 12, 100, 201);
    primary(8, 12, 101, 999); // no such row
    primary(9, 12, 201, 202); // an address key as a fax
    primary(10, 13, 200, 105); // a phone of a linked person
    primary(11, 15, 200, 101); // an organisation takes no other's rows
    primary(12, 15, 100, 204);
    primary(13, 10, 101, 201);
    const auto def = [&](int aKey, int aType, int aView) {
      rows << QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (%1, 'P%1', "
                             "%2, %3, 'D%1')")
                  .arg(aKey)
                  .arg(aType)
                  .arg(aView);
    };
    def(1, ptString, 1);
    def(2, ptInteger, 1);
    def(3, ptFloat, 21);
    def(4, ptDate, 4);
    def(5, ptInteger, 31);
    def(6, ptString, 2); // a view that shows nothing here
    rows << QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (1, 'Tab', 1, "
                           "'t1', 1)");
    // The marker %1 occurs four times, so definition d gets link row d, order d and control 'ppd'
    // on the one tab. All six definitions are thus on tab 1.
    for (int d = 1; d <= 6; ++d)
      rows << QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES (%1, "
                             "1, %1, %1, 'pp%1')")
                  .arg(d);
    // The column is a parameter because numbers, dates and texts are stored in different columns.
    // The value is pasted as it stands, so a text or date must bring its own SQL quotes and a
    // number must not.
    const auto value = [&](int aKey, int aDef, int aOwner, const QString &aColumn, const QString &aValue) {
      rows << QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, %4, PD_CONTROL) VALUES (%1, %2, %3, "
                             "%5, 'V%1')")
                  .arg(aKey)
                  .arg(aDef)
                  .arg(aOwner)
                  .arg(aColumn, aValue);
    };
    // A comma and double quotes in one value make the quoting of a CSV field matter in both
    // quoting modes.
    value(1, 1, 11, QStringLiteral("PD_VARCHAR"), QStringLiteral("'first, \"quoted\"'"));
    // A second value for the same definition and contact; the column is to show the first one.
    value(2, 1, 11, QStringLiteral("PD_VARCHAR"), QStringLiteral("'second'"));
    value(3, 2, 11, QStringLiteral("PD_VARCHAR"), QStringLiteral("' 42 '")); // a number held as text
    value(4, 3, 11, QStringLiteral("PD_FLOAT"), QStringLiteral("-12.5"));
    value(5, 4, 11, QStringLiteral("PD_DATE"), QStringLiteral("'2027-03-15 00:00:00'"));
    value(6, 5, 11, QStringLiteral("PD_INT"), QStringLiteral("12"));
    value(7, 6, 11, QStringLiteral("PD_VARCHAR"), QStringLiteral("'hidden'"));
    value(8, 2, 12, QStringLiteral("PD_INT"), QStringLiteral("7"));
    value(9, 1, 10, QStringLiteral("PD_VARCHAR"), QStringLiteral("'=HYPERLINK(\"x\")'"));
    // The definition is a float but the row holds only text, and text that cannot be read as a
    // number.
    value(10, 3, 15, QStringLiteral("PD_VARCHAR"), QStringLiteral("'not a number'"));
    QVTestExec(Con(), rows);
    // The definitions were inserted by plain SQL, past the property manager, so it has to read
    // them again before a run uses them.
    fFiller->PropertyManager()->Reload();
  }

  // The file a run over the records loaded whole would write.
  QByteArray fromRecords(TQVContactCsvExport &aRun, const TQVExportTemplateRdr &aTemplate, const QList<int> &aKeys,
                         QStringList &aProblems)
  {
    const auto line = [&aTemplate](const QStringList &aFields) {
      return (aTemplate.QualAll() ? QVCsv::QuoteAllLine(aFields) : QVCsv::MinimalLine(aFields)) +
             QStringLiteral("\r\n");
    };
    QString text = line(aRun.HeaderFields());
    // The records are loaded with the options the run itself reports, so both ways work from the
    // same selection.
    auto contacts = fFiller->FillContactsByKeys(aKeys, static_cast<TQVFillOptionsSet>(aRun.FillOptions()));
    TQVExportResult result;
    // The loop follows aKeys, not the order of the loaded map, because the order of lines is part
    // of the comparison. Keys that are not found and contacts of other types are skipped without a
    // problem; the caller adds the message for the missing ones.
    for (int key : aKeys) {
      const auto it = contacts.find(key);
      if (it != contacts.end() && (it->second->ConType() == ctPerson || it->second->ConType() == ctCompany))
        text += line(aRun.ContactFields(*it->second, result));
    }
    aProblems = result.Problems;
    return QVCsv::EncodeFile(text);
  }
};

} // namespace

TEST_P(ExportRows, LinesAreThoseOfTheContactsLoadedWhole)
{
  fillRows();
  // Each pair is a tab and a definition. Definition 99 has no row, so the run also meets a
  // selected property that the database does not hold.
  TDblStrList pers, comp, none;
  for (const char *d : {"1", "2", "3", "4", "5", "6", "99"})
    pers.Add(QStringLiteral("1"), QString::fromLatin1(d));
  comp.Add(QStringLiteral("1"), QStringLiteral("1"));
  comp.Add(QStringLiteral("1"), QStringLiteral("3"));
  struct TCase
  {
    const char *Name;
    bool ByPrimary, Fax, QualAll, CompanyName;
    int Phones, Addresses, MaxLines;
  };
  // Contact 11 owns three phones and two addresses. The third case asks for exactly that many, the
  // fourth for five and four, so columns are left over.
  const TCase cases[] = {
      {"by primary, every field", true, true, false, true, 0, 0, 2},
      {"by primary, phone only, no company", true, false, true, false, 0, 0, 1},
      {"by number", false, false, false, true, 3, 2, 1},
      {"by number, more than held", false, false, true, false, 5, 4, 3},
  };
  // Organisation 10 comes after the people linked to it, and 4711 has no row at all.
  const QList<int> keys{11, 12, 13, 14, 15, 16, 10, 17, 4711};
  QStringList keyTexts;
  for (int k : keys)
    keyTexts << QString::number(k);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TQVExportTemplateRdr t(Path(QStringLiteral("TempIni.ini")), &none, &none, &none);
    for (auto setter : {&TQVExportTemplateRdr::SetSalutation, &TQVExportTemplateRdr::SetFName,
                        &TQVExportTemplateRdr::SetLName, &TQVExportTemplateRdr::SetGender})
      (t.*setter)(true);
    t.SetCompanyName(c.CompanyName);
    t.SetQualAll(c.QualAll);
    // Each setter of one mode clears the other mode's keys.
    t.SetPhnExportByPrimary(c.ByPrimary);
    t.SetaddrExportByPrimary(c.ByPrimary);
    if (c.ByPrimary) {
      t.SetPrimaryPhone(true);
      t.SetPrimaryFax(c.Fax);
    } else {
      t.SetPhnNumberToExport(c.Phones);
      t.SetaddrNumberToExport(c.Addresses);
    }
    t.SetMaxAddrLines(c.MaxLines);
    for (auto setter : {&TQVExportTemplateRdr::SetAddress, &TQVExportTemplateRdr::SetCity,
                        &TQVExportTemplateRdr::SetState, &TQVExportTemplateRdr::SetPostalCode,
                        &TQVExportTemplateRdr::SetCountry, &TQVExportTemplateRdr::SetEmail,
                        &TQVExportTemplateRdr::SetURL})
      (t.*setter)(true);
    // Without the company name column the company properties are left out of the run as well.
    TQVContactCsvExport run(*fFiller, t, pers, c.CompanyName ? comp : none);
    const TQVExportResult result = run.Run(keyTexts, Path(QStringLiteral("rows.csv")), nullptr);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    // Nine keys less 16, 17 and 4711 leave six contacts; the header is not counted.
    EXPECT_EQ(result.Lines, 6);
    QFile f(Path(QStringLiteral("rows.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList problems;
    // This call also fills problems, so it has to come before the message about missing keys is
    // appended.
    EXPECT_EQ(f.readAll().toStdString(), fromRecords(run, t, keys, problems).toStdString());
    // The records' problems, then the keys that gave no contact.
    problems << QStringLiteral("These contacts could not be read and were left out. NAKey is 17, 4711");
    EXPECT_EQ(result.Problems, problems);
  }
}

TEST_P(ExportRows, AContactTheUserMayNotReadIsLeftOutAndNamed)
{
  fillRows();
  auto rights = std::make_unique<TFakeFillerRights>();
  rights->Unreadable = {12};
  // The factory moves the one rights object out, so it can serve a single filler. It must be set
  // before the filler is built and is cleared right after, so that later fillers do not call a
  // lambda whose captured variable is gone.
  QVSetFillerRightsFactory([&rights]() -> std::unique_ptr<IQVFillerRights> { return std::move(rights); });
  TQVDBDataFiller filler(QStringLiteral("tester"), true);
  QVSetFillerRightsFactory(nullptr);
  filler.SetDBConnection(&Con());
  Con().SetSecurity(true);
  TDblStrList none;
  // No column is switched on here, yet the display names must be in the file: "Lee, Ann" is stored
  // in NA_DISPLAYNAME alone.
  TQVExportTemplateRdr t(Path(QStringLiteral("TempIni.ini")), &none, &none, &none);
  TQVContactCsvExport run(filler, t, none, none);
  const TQVExportResult result = run.Run({QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")},
                                         Path(QStringLiteral("secured.csv")), nullptr);
  // Security is switched off before the first ASSERT, which would leave the test at once and keep
  // it on for the shared connection.
  Con().SetSecurity(false);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  EXPECT_EQ(result.Lines, 2);
  EXPECT_EQ(result.Problems,
            QStringList{QStringLiteral("These contacts could not be read and were left out. NAKey is 12")});
  QFile f(Path(QStringLiteral("secured.csv")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("Lee, Ann") && bytes.contains("Cy") && !bytes.contains("Bob")) << bytes.toStdString();
}

// Tests written with TEST_P have no parameters, and so do not run, until their suite is
// instantiated.
QV_INSTANTIATE_ENGINE_TEST(ExportRows);
