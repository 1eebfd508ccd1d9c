/*
 * Checks that a data filler works out a user's rights from QV_SECURITY rows and passes directory
 * options through to QV_OPTIONS. The fixture creates the four tables and installs the rights
 * factory before each test, so that the fillers made there have a rights model unless a test takes
 * it away. Tests insert rows with row(), build a filler on the shared connection and compare the
 * rights bits it answers. Security is off until a test switches it on for the connection, and a
 * filler keeps the rights it has read until Refresh().
 */
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVLogs.h"
#include "QVSecurity.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QStringList kTables{QStringLiteral("QV_SECURITY"), QStringLiteral("QV_LDAP"), QStringLiteral("QV_GROUP_NAME"),
                          QStringLiteral("QV_OPTIONS")};

class QVDataFillerRightsEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp() only returns from that function, so without this
    // test the lines below would run without a usable connection.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    QVInstallDataFillerRights();
  }
  void TearDown() override
  {
    // The factory is set through a free function and outlives the fixture, so it is taken out
    // again for the tests that follow.
    QVSetFillerRightsFactory(nullptr);
    // TearDown() also runs after a skipped set-up, when there is no connection to drop tables on.
    if (fCon)
      QVTestDropTables(Con(), kTables);
    QVEngineTest::TearDown();
  }
  // An aLDKey of -1 stands for everybody and an aItemKey of -1 for all records of aTable.
  void row(int aSEKey, int aLDKey, int aItemKey, const char *aTable, int aRights)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                      "SE_RIGHTS) VALUES (%1, %2, %3, '%4', %5)")
                           .arg(aSEKey)
                           .arg(aLDKey)
                           .arg(aItemKey)
                           .arg(QString::fromLatin1(aTable))
                           .arg(aRights)});
  }
  std::unique_ptr<TQVDBDataFiller> filler()
  {
    auto f = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    f->SetDBConnection(&Con());
    return f;
  }
};

TEST_P(QVDataFillerRightsEngine, AFillerAnswersWithTheUsersRightsAndRefreshes)
{
  Con().SetSecurity(true);
  row(1, -1, -1, "QV_NAME", QVRightRead);
  row(2, 12, 30, "QV_NAME", QVRightModify);
  row(3, 15, -1, "QV_GROUPS", QVRightWrite);
  auto f = filler();
  f->SetcuLDKey(QStringLiteral("7"));
  f->SetcuGroupLDKeys({QStringLiteral("12"), QStringLiteral("15")});
  // The user's keys are 7, 12 and 15, plus -1. Contact 30 gets Read from row 1 and Modify from row
  // 2; contact 31 gets only row 1.
  EXPECT_EQ(f->ItemRights(QStringLiteral("QV_NAME"), 30), QVRightRead | QVRightModify);
  EXPECT_EQ(f->ItemRights(QStringLiteral("QV_NAME"), 31), QVRightRead);
  // Area rights come from rows with item key -1, so the Modify on contact 30 does not count here.
  EXPECT_EQ(f->AreaRights(TQVRightsArea::Contacts), QVRightRead);
  EXPECT_EQ(f->AreaRights(TQVRightsArea::Groups), QVRightWrite);
  ASSERT_NE(f->RootAccess(), nullptr);
  EXPECT_EQ(f->RootAccess()->ContactAccess()->SEKey(), 1);

  // An administrator grants history to everybody; a refresh shows it.
  row(4, -1, -1, "QV_HISTORY", QVRightRead | QVRightWrite);
  EXPECT_EQ(f->AreaRights(TQVRightsArea::History), 0);
  f->Refresh();
  EXPECT_EQ(f->AreaRights(TQVRightsArea::History), QVRightRead | QVRightWrite);

  // A filler without a bound directory login has no user keys.
  auto checking = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), true);
  checking->SetDBConnection(&Con());
  checking->InitSecurity();
  EXPECT_TRUE(checking->cuLDKey().isEmpty());
  EXPECT_TRUE(checking->cuGroupLDKeys().isEmpty());
  EXPECT_EQ(checking->ItemRights(QStringLiteral("QV_NAME"), 30), QVRightRead);
}

TEST_P(QVDataFillerRightsEngine, AContactOnAnUnsecuredDatabaseHasItsOwnUnsecuredRights)
{
  auto f = filler();
  TQVPersonData person;
  person.SetFiller(f.get());
  person.SetWriteMode(wmCreation);
  person.SetDBKey(5);
  person.SetWriteMode(wmLocal);
  person.DetermineRights();
  // The two answers differ by design: the contact takes its own unsecured rights, while the filler
  // gives full item rights for the same key.
  EXPECT_EQ(person.Rights(), QVUnsecuredContactRights);
  EXPECT_EQ(f->ItemRights(QStringLiteral("QV_NAME"), 5), QVFullItemRights);

  Con().SetSecurity(true);
  row(1, -1, -1, "QV_NAME", QVRightRead | QVRightModify);
  person.DetermineRights();
  EXPECT_EQ(person.Rights(), QVRightRead | QVRightModify);
}

TEST_P(QVDataFillerRightsEngine, ASecuredDatabaseWithoutARightsModelGrantsNothing)
{
  Con().SetSecurity(true);
  row(1, -1, -1, "QV_NAME", QVFullItemRights);
  auto f = filler();
  f->SetRightsModel(nullptr);
  // An older log could already hold the expected text.
  QFile::remove(QVLogFolder() + QStringLiteral("SQL.vzl"));
  // Row 1 would grant everything here, but without a model the rows are not used and the answer is
  // 0.
  EXPECT_EQ(f->ItemRights(QStringLiteral("QV_NAME"), 30), 0);
  EXPECT_EQ(f->AreaRights(TQVRightsArea::Contacts), 0);
  EXPECT_EQ(f->ItemRights(QStringLiteral("QV_NAME"), -1), QVFullItemRights) << "an unsaved row is the user's own";
  QFile log(QVLogFolder() + QStringLiteral("SQL.vzl"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no SQL log was written";
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("no rights model")));
}

TEST_P(QVDataFillerRightsEngine, DirectoryOptionsAreReadAndSavedThroughTheFiller)
{
  auto f = filler();
  TQVFillerDirectoryOptions options(f.get());
  // Nothing has been saved yet, so the port shows a default, while the server has none.
  EXPECT_EQ(options.OptionValue(QVOptLDAPPort), QStringLiteral("389"));
  EXPECT_TRUE(options.OptionValue(QVOptLDAPServer).isEmpty());
  EXPECT_TRUE(options.SaveOptionValue(QVOptLDAPServer, QStringLiteral("ldap.corp.test")));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_OPTIONS WHERE OP_CODE = 11001 AND "
                                                  "OP_VALUE = 'ldap.corp.test'")),
            1);
  // A second filler and options object hold nothing from the first, so the value has to come from
  // the database.
  auto other = filler();
  TQVFillerDirectoryOptions again(other.get());
  EXPECT_EQ(again.OptionValue(QVOptLDAPServer), QStringLiteral("ldap.corp.test"));
}

QV_INSTANTIATE_ENGINE_TEST(QVDataFillerRightsEngine);

} // namespace
