/*
 * Builds demo databases in a temporary folder and checks that their content is repeatable,
 * complete and usable. Each test calls makeDemo, which gives the process a fresh in-memory user
 * hive, lets TQVDemoDatabase create the file and opens it as SQLite. Some checks count rows with
 * plain SQL; others load contacts, groups and filters through TQVDBDataFiller, as the data classes
 * present them. The last test merges the sample letter for a demo person and reads the result with
 * an independent reader.
 */
#include "QVDemoDatabase.h"

#include "DMUU.h"
#include "DocumentMerge.h"
#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVDateTime.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVPhoneAddress.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace {

// A new fixture object is made for each test, so each has its own folder. Connections are local to
// the test bodies and are gone before the folder is removed.
class QVDemoContentTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    // The records and the current user's hive are shared by the whole process, and tests change
    // both; they are reset before or after each test so that none sees what another left.
    QVClearRecords();
    QVInstallDataFillerRights();
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearRecords();
  }

  // A demo database laid down for a user of its own, open on aCon.
  void makeDemo(const QString &aName, TQVADOConnection &aCon)
  {
    // Must come before SetUp: a test that makes two demos would otherwise build the second with
    // the user settings the first left behind.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    const QString file = fDir.filePath(aName);
    QString error;
    // A fatal assertion needs a function returning void, which is why the open database is handed
    // back through aCon. Only drCreated will do; any other outcome prints the error text.
    ASSERT_EQ(TQVDemoDatabase::SetUp(error, file), TQVDemoDatabase::drCreated) << error.toStdString();
    aCon.SetProviderType(ptSQLite);
    aCon.SetServer(file);
    aCon.SetConnected(true);
    ASSERT_TRUE(aCon.Connected());
  }

  static int count(TQVADOConnection &aCon, const QString &aSQL) { return aCon.ExecuteScalarSQL(aSQL); }

  // Rows of every kind the demo holds, by what tells them apart.
  static std::map<std::string, int> census(TQVADOConnection &aCon)
  {
    std::map<std::string, int> rows;
    // The first text is the key that the tests look up with at(), which throws on an unknown key,
    // so a label must be changed in both places.
    const char *const queries[][2] = {
        {"persons", "select count(*) from QV_NAME where NA_CONTYPE = 1"},
        {"companies", "select count(*) from QV_NAME where NA_CONTYPE = 2"},
        {"projects", "select count(*) from QV_NAME where NA_CONTYPE = 3"},
        {"company links", "select count(*) from QV_NAME_LINK"},
        {"phones", "select count(*) from QV_PHONE"},
        {"addresses", "select count(*) from QV_ADDRESS where AD_ADDR <> ''"},
        {"e-mails", "select count(*) from QV_ADDRESS where AD_EMAIL <> ''"},
        {"primaries", "select count(*) from QV_PRIMARY"},
        {"public groups", "select count(*) from QV_GROUPS where GR_PRIVATE_FLAG = 0"},
        {"private groups", "select count(*) from QV_GROUPS where GR_PRIVATE_FLAG = 1"},
        {"call lists", "select count(*) from QV_GROUPS where GR_PRIVATE_FLAG in (2, 3)"},
        {"group members", "select count(*) from QV_GROUP_NAME"},
        {"call list members", "select count(*) from QV_CALLLIST_NAME"},
        {"saved filters", "select count(*) from QV_FILTER"},
        {"property values", "select count(*) from QV_PDATA"},
        {"histories", "select count(*) from QV_HISTORY"},
        {"calls", "select count(*) from QV_HISTORY where HI_TYPE in (15, 16)"},
        {"events", "select count(*) from QV_EVENT"},
        {"open events", "select count(*) from QV_EVENT where EV_TASKCOMPLETED = 0"},
        {"opportunities", "select count(*) from QV_OPPORTUNITIES"},
        {"opportunity statuses in use", "select count(distinct OO_OS_KEY) from QV_OPPORTUNITIES"},
    };
    for (const auto &q : queries)
      rows[q[0]] = count(aCon, QString::fromLatin1(q[1]));
    return rows;
  }

  QTemporaryDir fDir;
};

} // namespace

TEST_F(QVDemoContentTest, EveryRunLaysDownTheSameSalesTeamsWorld)
{
  // Both demos stay open side by side, each in a file of its own, so that they can be compared
  // directly.
  TQVADOConnection first, second;
  makeDemo(QStringLiteral("first.sqlite"), first);
  makeDemo(QStringLiteral("second.sqlite"), second);
  const std::map<std::string, int> a = census(first);
  EXPECT_EQ(a, census(second));
  // Equal counts would not notice different names, so these are compared as well; the order by key
  // makes the comparison go position by position.
  const QString names = QStringLiteral("select NA_DISPLAYNAME from QV_NAME order by NA_KEY");
  auto namesOf = [&names](TQVADOConnection &aCon) {
    QStringList result;
    // The action owns the way to the rows and is kept in a variable while the loop reads its data
    // set.
    auto action = aCon.ExecuteSQL(names);
    for (bool more = action->DataSet()->First(); more; more = action->DataSet()->Next())
      result << action->DataSet()->Field(0).AsString();
    return result;
  };
  EXPECT_EQ(namesOf(first), namesOf(second));

  // A world worth exploring: every kind of row is there.
  EXPECT_GE(a.at("companies"), 12);
  EXPECT_GE(a.at("projects"), 2);
  EXPECT_GE(a.at("public groups"), 1);
  EXPECT_GE(a.at("private groups"), 1);
  EXPECT_GE(a.at("call lists"), 1);
  EXPECT_GE(a.at("call list members"), 1);
  EXPECT_GE(a.at("saved filters"), 1);
  EXPECT_GE(a.at("calls"), 1);
  EXPECT_GE(a.at("opportunity statuses in use"), 4);
  // As many links as persons: a person without a company, or an extra link, would upset the
  // balance.
  EXPECT_EQ(a.at("company links"), a.at("persons"));
  // Each demo company (all but the sample company every database gets) has
  // four to six people.
  auto staff = first.ExecuteSQL(QStringLiteral(
      "select count(*) from QV_NAME_LINK group by NL_NA_KEY"));
  // The grouped query yields one row for each company that has links, and its single column is the
  // number of people. A company without people gives no row, so the rows themselves are counted
  // too.
  int companiesWithStaff = 0;
  for (bool more = staff->DataSet()->First(); more; more = staff->DataSet()->Next(), ++companiesWithStaff) {
    EXPECT_GE(staff->DataSet()->Field(0).AsInteger(), 4);
    EXPECT_LE(staff->DataSet()->Field(0).AsInteger(), 6);
  }
  // The one company left out is the sample company, which has no people: 12 companies would have
  // to give 11 rows.
  EXPECT_EQ(companiesWithStaff, a.at("companies") - 1);

  // The history lies in the past year, the open tasks and appointments
  // ahead.
  const QDate today = QDate::currentDate();
  // 366 days cover a leap year as well. The C locale keeps the digits plain whatever the user's
  // locale, as the date goes straight into the SQL text.
  const QString yearAgo = QLocale::c().toString(today.addDays(-366), QStringLiteral("yyyy-MM-dd"));
  const QString tomorrow = QLocale::c().toString(today.addDays(1), QStringLiteral("yyyy-MM-dd"));
  EXPECT_EQ(count(first, QStringLiteral("select count(*) from QV_HISTORY where HI_DATE < '%1'").arg(yearAgo)), 0);
  // The history must also reach far back: something has to be older than 300 days. Rows of type 3
  // are left out so that they cannot meet this alone.
  EXPECT_GT(count(first, QStringLiteral("select count(*) from QV_HISTORY where HI_DATE < '%1' and HI_TYPE <> 3")
                             .arg(QLocale::c().toString(today.addDays(-300), QStringLiteral("yyyy-MM-dd")))),
            0);
  // Nothing still open may begin today or earlier, so tomorrow is the first date allowed.
  EXPECT_EQ(count(first, QStringLiteral("select count(*) from QV_EVENT where EV_TASKCOMPLETED = 0 and "
                                        "EV_BEGIN_DATE < '%1'")
                             .arg(tomorrow)),
            0);
  EXPECT_GE(a.at("open events"), 10);
  EXPECT_GT(count(first, QStringLiteral("select count(*) from QV_EVENT where EV_TYPE = 11")), 0);
}

TEST_F(QVDemoContentTest, EveryPersonAndCompanyOpensWithItsPrimaries)
{
  TQVADOConnection con;
  makeDemo(QStringLiteral("demo.sqlite"), con);
  TQVDBDataFiller filler(QVCreatorName(), false);
  filler.SetDBConnection(&con);
  auto rows = con.ExecuteSQL(QStringLiteral("select NA_KEY, NA_CONTYPE, NA_DISPLAYNAME from QV_NAME "
                                            "where NA_CONTYPE in (1, 2) order by NA_KEY"));
  // Counted in the loop's own step, so the continue for the sample company below still counts that
  // company.
  int checked = 0;
  for (bool more = rows->DataSet()->First(); more; more = rows->DataSet()->Next(), ++checked) {
    const int key = rows->DataSet()->Field(0).AsInteger();
    const std::string name = rows->DataSet()->Field(2).AsString().toStdString();
    // Adds the contact's name to a failure message, without which a failure in this loop would not
    // tell which contact it was.
    SCOPED_TRACE(name);
    // The flags select the parts to load; each part examined below needs its flag here. The caller
    // owns the result.
    std::unique_ptr<TQVContactData> loaded =
        filler.FillContactDataByKey(key, foPhone | foAddress | foCompany | foProperties, 0, 0);
    auto *contact = dynamic_cast<TQVContactWithAddresses *>(loaded.get());
    ASSERT_NE(contact, nullptr);
    // A contact just laid down has not been edited since, so it is still at its first revision.
    EXPECT_EQ(contact->Revision(), 1);
    EXPECT_FALSE(contact->Creator().isEmpty());
    TQVPhone *phone = contact->Phones()->PrimPhone();
    ASSERT_NE(phone, nullptr);
    EXPECT_FALSE(phone->PhoneNum().isEmpty());
    ASSERT_NE(contact->Phones()->PrimFax(), nullptr);
    TQVAddress *address = contact->Addresses()->PrimAddress();
    ASSERT_NE(address, nullptr);
    EXPECT_FALSE(address->IsEmail());
    // Every database's sample company has a mailing address, a phone and a
    // fax as its primaries, and no e-mail one.
    TQVAddress *mail = contact->Addresses()->PrimEmail();
    if (name == "Vezmund Sample Company") {
      EXPECT_EQ(mail, nullptr);
      continue;
    }
    ASSERT_NE(mail, nullptr);
    EXPECT_FALSE(mail->IsEmailEmpty());
    // The rest holds for persons only; a company has no firm above it to take numbers from.
    if (contact->ConType() == ctPerson) {
      // The person's own line and mail; the fax is the company's.
      EXPECT_FALSE(contact->Phones()->PPNFromComp());
      EXPECT_TRUE(contact->Phones()->PFNFromComp());
      EXPECT_FALSE(contact->Addresses()->PEAFromComp());
      EXPECT_FALSE(contact->Company()->DisplayName().isEmpty());
      EXPECT_GE(contact->Properties()->Count(), 4);
    }
  }
  // Guards against a loop that passes because the query gave few rows or none.
  EXPECT_GE(checked, 60);
}

TEST_F(QVDemoContentTest, TheSavedFilterAndThePrivateGroupShowToTheUserWhoSetItUp)
{
  TQVADOConnection con;
  makeDemo(QStringLiteral("demo.sqlite"), con);
  // The filler and the group list are given the name of the user who set up the demo; private
  // groups are expected to show to that user.
  TQVDBDataFiller filler(QVCreatorName(), false);
  filler.SetDBConnection(&con);

  TQVGroupList groups;
  filler.FillGroupList(QVCreatorName(), &groups);
  int privateGroups = 0;
  for (int i = 0; i < groups.Count(); ++i)
    if (groups.GetGroup(i)->GroupType() == qvgtGroupPrivate)
      ++privateGroups;
  EXPECT_GE(privateGroups, 1);

  TQVFilterList *filters = filler.Filters();
  ASSERT_GE(filters->Count(), 1);
  // SqlText is used as the tail of a statement, from its FROM clause on, so a count can be put
  // before it. A result above 0 shows that the saved filter runs and finds contacts.
  const QString from = filters->GetFilter(0)->SqlText();
  EXPECT_GT(count(con, QStringLiteral("select count(*) ") + from), 0);
}

namespace {

// The demo as the person who set it up meets it: one identity made every
// record, so every group (the private one too) shows to them; calls last
// minutes; and no two contacts share a phone number.
TEST_F(QVDemoContentTest, TheDemoIsTrueToTheUserWhoSetItUp)
{
  // Must be set before makeDemo, as the rows get their creator while the demo is laid down.
  QVRecords().MailUserName = QStringLiteral("demo");
  TQVADOConnection con;
  makeDemo(QStringLiteral("demo.sqlite"), con);

  const char *const creators[][2] = {
      {"QV_NAME", "NA_CREATOR"},        {"QV_HISTORY", "HI_CREATOR"},
      {"QV_EVENT", "EV_CREATOR"},       {"QV_GROUPS", "GR_CREATOR"},
      {"QV_FILTER", "FI_CREATOR"},      {"QV_OPPORTUNITY_TEMPLATE", "OT_CREATOR"},
      {"QV_OPPORTUNITIES", "OO_SUBMITTED_BY"}};
  for (const auto &[table, column] : creators) {
    SCOPED_TRACE(column);
    // An empty table would pass the next check without proving anything, so rows are required
    // first.
    EXPECT_GT(count(con, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0);
    EXPECT_EQ(count(con, QStringLiteral("select count(*) from %1 where %2 <> 'demo'")
                             .arg(QLatin1String(table), QLatin1String(column))),
              0);
  }

  TQVDBDataFiller filler(QStringLiteral("demo"), false);
  filler.SetDBConnection(&con);
  TQVGroupList groups;
  filler.FillGroupList(QStringLiteral("demo"), &groups);
  // Equal numbers mean that no public or private group is hidden from this user; call lists, with
  // flags 2 and 3, are not in the count.
  EXPECT_EQ(groups.Count(),
            count(con, QStringLiteral("select count(*) from QV_GROUPS where GR_PRIVATE_FLAG in (0, 1)")));

  // Lengths are days: a call of the demo lasts between one and thirty
  // minutes.
  const int calls = count(con, QStringLiteral("select count(*) from QV_NOTE where NO_LENGTH > 0"));
  EXPECT_GT(calls, 0);
  // A day has 1440 minutes, so the bounds come to 0.0208333333 and 0.0006944444. Matching the
  // total means that each note with a length lies between them.
  EXPECT_EQ(count(con, QStringLiteral("select count(*) from QV_NOTE where NO_LENGTH > 0 and NO_LENGTH < %1 "
                                      "and NO_LENGTH > %2")
                           .arg(QString::number(30.0 / 1440, 'f', 10), QString::number(1.0 / 1440, 'f', 10))),
            calls);

  // A number used twice lowers the distinct count and leaves the total as it is.
  EXPECT_EQ(count(con, QStringLiteral("select count(distinct PH_PHONE) from QV_PHONE")),
            count(con, QStringLiteral("select count(*) from QV_PHONE")));
}

// The paragraphs of a .docx's main text as python's zipfile and XML
// reader see them, one a line.
QString docxText(const QString &aPath)
{
  // A reader apart from the program's own code is used so that a mistake shared by writing and
  // reading cannot hide itself. Text runs are joined within a paragraph, so a code split over
  // several runs is still seen whole.
  QProcess p;
  p.start(QStringLiteral("python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys,zipfile\n"
                          "import xml.etree.ElementTree as ET\n"
                          "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                          "root=ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))\n"
                          "for para in root.iter(W+'p'):\n"
                          "  sys.stdout.write(''.join(t.text or '' for t in para.iter(W+'t'))+'\\n')\n"),
           aPath});
  // A failure comes back as text and not as an error. It holds no codes and none of the expected
  // values, so the caller's checks fail and can print the reason.
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QLatin1Char('>');
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The sample letter beside the programs speaks only the catalogue's codes,
// and a demo person's copy has every one of them filled in.
TEST_F(QVDemoContentTest, TheSampleLetterMergesEveryCodeForADemoPerson)
{
  const QString letter = QStringLiteral(QV_SAMPLE_LETTER);
  ASSERT_TRUE(QFileInfo::exists(letter)) << letter.toStdString();
  TQVADOConnection con;
  makeDemo(QStringLiteral("demo.sqlite"), con);
  TQVDBDataFiller filler(QVCreatorName(), false);
  filler.SetDBConnection(&con);

  const QString written = docxText(letter);
  // No braces are allowed inside a match, so "{*A*} and {*B*}" gives two codes and not one long
  // one.
  const QRegularExpression codes(QStringLiteral("\\{\\*[^{}]*\\*\\}"));
  const QStringList catalogue = TDMUU::FullFieldList(&filler);
  int used = 0;
  for (auto it = codes.globalMatch(written); it.hasNext(); ++used) {
    const QString found = it.next().captured();
    EXPECT_TRUE(catalogue.contains(found)) << found.toStdString();
  }
  // Ensures that the loop above had codes to check; an unreadable letter would otherwise pass it.
  EXPECT_GE(used, 10);

  // The smallest key picks the same person on each run.
  const int key = count(con, QStringLiteral("select min(NA_KEY) from QV_NAME where NA_CONTYPE = 1"));
  std::unique_ptr<TQVContactData> loaded = filler.FillContactDataByKey(key, foPhone | foAddress | foCompany, 0, 0);
  auto *person = dynamic_cast<TQVPersonData *>(loaded.get());
  ASSERT_NE(person, nullptr);
  // The company's name is compared with the merged text below, so it has to be loaded.
  ASSERT_NE(person->Company(), nullptr);
  TQVDocumentMerge merge(filler);
  // The result goes into the test's own folder and vanishes with it; the sample letter is only
  // read.
  const QString out = TQVDocumentMerge::ResultPath(letter, fDir.path());
  const TQVMergeResult r = merge.Run(letter, {{key, -1}}, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // The two lists are checked apart: a code the merge does not know and a code with nothing to
  // fill in are different failures.
  EXPECT_TRUE(r.UnknownCodes.isEmpty()) << r.UnknownCodes.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(r.Blanks.isEmpty());
  const QString merged = docxText(out);
  // Both halves are searched for, so the remains of a code replaced only in part are found too.
  EXPECT_FALSE(merged.contains(QStringLiteral("{*"))) << merged.toStdString();
  EXPECT_FALSE(merged.contains(QStringLiteral("*}"))) << merged.toStdString();
  // The greeting is checked as a whole, which also proves the order and spacing of its parts:
  // "Ms." and "Hill" must give "Dear Ms. Hill,".
  for (const QString &value : {person->DisplayName(), person->Company()->DisplayName(),
                               QStringLiteral("Dear %1 %2,").arg(person->Salutation(), person->LastName())})
    EXPECT_TRUE(merged.contains(value)) << value.toStdString() << "\n" << merged.toStdString();
}

} // namespace
