/*
 * Prepares a database with fixed opportunity rows for each test and reads results back from it.
 * SetUp opens the database, empties the opportunity setup tables, inserts the rows in one batch
 * and then builds a data filler that owns a fake rights object. The test keeps a plain pointer to
 * that object, changes it through Rights and makes it count with Secured. Scalar and Column fetch
 * what a test wants to compare. TearDown destroys the filler before the base class cleans up.
 */
#pragma once

#include "QVDatamodTestSupport.h"
#include "QVFakeFillerRights.h"
#include "QVDBDataFiller.h"
#include "QVFillerRights.h"
#include "QVGridFixture.h"

#include <QDate>
#include <QStringList>

#include <memory>

// A new database on every engine with a few opportunities, and a data
// filler whose rights a test sets (secured: TFakeFillerRights).
//
//   901 O'Hara, Olivia  person, "o'hara@x.com"     opps 951 (Open), 954 (Lost)
//   902 Acme            company
//   903 Smith, Jas      person, member of Acme, "JaSmith@x.com"  opp 952 (Open)
//   904 Quinn, Pat      person, no address         opp 953 (Won)
//   Acme itself: opp 955 (Open)
//
// Template 71 "LIC" (type "Licence") has the tab "Deal" with "Remark"
// (text, 81), "Seats" (integer, 82) and "Sponsor, lead" (person link, 83);
// template 72 "SUP" has no tab. Statuses: 71 Open, 72 Won (type 0), 73 Lost
// (type 2: completed).
class QVOppEngineTest : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp only ends that function, so it has to be asked
    // for here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() reports its error as text, and an empty string means success.
    ASSERT_EQ(open(), QString());
    // The deletes run before the inserts, so the fixed keys cannot collide with rows already in
    // those tables. Quotes inside names are doubled because the values go straight into SQL text.
    QStringList rows{
        QStringLiteral("DELETE FROM QV_OPPORTUNITY_RULES"), QStringLiteral("DELETE FROM QV_OPPORTUNITY_STATUS"),
        QStringLiteral("DELETE FROM QV_OPPORTUNITY_TEMPLATE_PTAB"),
        QStringLiteral("DELETE FROM QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("DELETE FROM QV_OPPORTUNITY_TYPE"),
        QVGridFixture::Name(901, "Olivia", "O''Hara", "O''Hara, Olivia", "Female", 1, 1),
        QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
        QVGridFixture::Name(903, "Jas", "Smith", "Smith, Jas", "Male", 1, 1),
        QVGridFixture::Name(904, "Pat", "Quinn", "Quinn, Pat", "", 1, 1),
        QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (901, 902, "
                       "903, 'l901')"),
        address(901, 901, "o''hara@x.com"), address(903, 903, "JaSmith@x.com"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (71, 'Licence')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (71, 71, 'LIC')"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (72, 71, 'SUP')"),
        QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL, PT_ORDER) VALUES (81, 'Deal', 4, "
                       "'T81', 1)"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (81, 'Remark', 1, "
                       "1, 'D81')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (82, 'Seats', 2, 1, "
                       "'D82')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (83, 'Sponsor, "
                       "lead', 2, 31, 'D83')"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (81, 81, "
                       "81, 'L81', 1)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (82, 81, "
                       "82, 'L82', 2)"),
        QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL, PP_ORDER) VALUES (83, 81, "
                       "83, 'L83', 3)"),
        QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) VALUES "
                       "(81, 71, 81, 1)")};
    // Appends to rows and executes nothing yet. %1 occurs three times, so key 71 also becomes the
    // order 71 and the control value 'os71'.
    const auto status = [&rows](int aKey, const char *aName, int aType) {
      rows << QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, "
                             "OS_CONTROL) VALUES (%1, '%2', %3, 1, %1, 'os%1')")
                  .arg(aKey)
                  .arg(QLatin1String(aName))
                  .arg(aType);
    };
    status(71, "Open", 1);
    status(72, "Won", 0);
    status(73, "Lost", 2);
    // The status is stored twice, as text and as a key, and the caller must pass a matching pair
    // such as "Lost" with 73. Both dates are 10:00 three days before today, so an opportunity has
    // the same age whenever the test runs.
    const auto opp = [&rows](int aKey, int aNAKey, int aOTKey, const char *aStatus, int aOSKey) {
      rows << QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_OS_KEY, OO_CREATED_DATE, OO_STATUS_CHANGED, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, "
                             "OO_CONTROL) VALUES (%1, %2, %3, 'anna', '%4', %5, %6, %6, 0, 0, 'o%1')")
                  .arg(aKey)
                  .arg(aNAKey)
                  .arg(aOTKey)
                  .arg(QLatin1String(aStatus))
                  .arg(aOSKey)
                  .arg(QLatin1Char('\'') + QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")) +
                       QStringLiteral(" 10:00:00'"));
    };
    opp(951, 901, 71, "Open", 71);
    opp(952, 903, 71, "Open", 71);
    opp(953, 904, 72, "Won", 72);
    opp(954, 901, 71, "Lost", 73);
    opp(955, 902, 72, "Open", 71);
    QVTestExec(NewCon(), rows);

    auto rights = std::make_unique<TFakeFillerRights>();
    // Taken before ownership moves into the filler. The pointer is good only while Filler lives.
    Rights = rights.get();
    // The factory refers to the local variable and can hand the object over only once, so the
    // filler has to be constructed while it is installed.
    QVSetFillerRightsFactory([&rights]() -> std::unique_ptr<IQVFillerRights> { return std::move(rights); });
    Filler = std::make_unique<TQVDBDataFiller>(QStringLiteral("anna"), true);
    // Reset at once: the lambda would otherwise outlive the local it refers to, and a second
    // filler would get a null rights object.
    QVSetFillerRightsFactory(nullptr);
    Filler->SetDBConnection(&NewCon());
  }
  void TearDown() override
  {
    // The filler holds the address of the connection, so it goes first. After a skipped SetUp it
    // is null and the reset does nothing.
    Filler.reset();
    QVDatamodEngineTest::TearDown();
  }

  // Returns the SQL only. The key also forms the control value, as in 'a901', and a quote in
  // aEmail must already be doubled by the caller.
  static QString address(int aKey, int aNAKey, const char *aEmail)
  {
    return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL) "
                          "VALUES (%1, %2, 'E-mail', '%3', 0, 'a%1')")
        .arg(aKey)
        .arg(aNAKey)
        .arg(QLatin1String(aEmail));
  }
  // Rights come from the fake only while the database is secured.
  void Secured(bool aOn) { NewCon().SetSecurity(aOn); }
  QString Scalar(const QString &aSQL)
  {
    auto con = QVTestConnect(DB);
    auto a = con->ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QStringLiteral("<none>");
  }
  // Collects the first field of each row, in the order the query returns them. A failed statement
  // is reported with its SQL and gives an empty list, so an empty list without a test failure
  // means there were no rows.
  QStringList Column(const QString &aSQL)
  {
    QStringList out;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString() << "\n" << aSQL.toStdString();
    if (!a->ExecSuccess)
      return out;
    TQVQuery *ds = a->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
      out << ds->Field(0).AsString();
    return out;
  }

  std::unique_ptr<TQVDBDataFiller> Filler;
  // Not owned, and null when SetUp returned early.
  TFakeFillerRights *Rights = nullptr;
};
