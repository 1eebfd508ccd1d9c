// Two users changing the same contact from two programs at once, on every
// engine: giving it a primary it lacks, moving a person to another company,
// or giving a person without a company a first one. One save stores its
// choice, the other meets it as a conflict showing both, and the contact
// keeps one row whichever the second user then chooses.

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVTestSchema.h"
#include "QVTestWorkers.h"

#include <gtest/gtest.h>

namespace {

// One user of the test below: reads the contact, and once both have read
// it, makes its own address (1 or 2) the primary one and saves. The user
// whose save meets the other's keeps the own choice and saves again.
TEST(QVPrimaryWriter, SetsThePrimaryAddress)
{
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the two-user primary test";
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer"), false);
  filler.SetDBConnection(con.get());
  QVTestWaitForStart();
  std::unique_ptr<TQVContactData> contact = filler.FillContactDataByKey(3, foAddress, 0, 0);
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(contact.get());
  ASSERT_NE(withAddresses, nullptr);
  TQVAddressList *addresses = withAddresses->Addresses();
  ASSERT_EQ(addresses->Count(), 2);
  ASSERT_EQ(addresses->PrimAddress(), nullptr);
  const int mine = 1 + QVTestWorkerIndex();
  for (int i = 0; i < addresses->Count(); ++i)
    if (addresses->GetAddress(i)->DBKey() == mine)
      addresses->SetPrimAddress(addresses->GetAddress(i));
  QVTestWaitForStart(1500);
  if (filler.SaveItem(contact.get())) {
    std::printf("saved\n");
    return;
  }
  const std::vector<TQVItem *> conflicts = QVItemsWithSaveConflict(contact.get());
  ASSERT_EQ(conflicts.size(), 1u) << contact->ExecError().toStdString();
  const TQVSaveConflict *c = conflicts.front()->SaveConflict();
  EXPECT_EQ(c->Table, QStringLiteral("QV_PRIMARY"));
  EXPECT_EQ(c->Columns, QStringList{QStringLiteral("PR_AD_PH_KEY")});
  // The choices as the user knows them: the addresses.
  EXPECT_EQ(c->Theirs, QStringList{QStringLiteral("Street %1").arg(3 - mine)});
  EXPECT_EQ(c->Mine, QStringList{QStringLiteral("Street %1").arg(mine)});
  conflicts.front()->ResolveSaveConflict(TQVConflictChoice::WriteMine);
  ASSERT_TRUE(filler.SaveItem(contact.get())) << contact->ExecError().toStdString();
  std::printf("conflict\n");
}

class QVPrimaryWritersTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (3, 'Bob Burns', "
                                      "'2026-01-15 10:00:00', 1, 'guid-3', 0, 1)")});
    for (int key : {1, 2})
      QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, "
                                        "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (%1, 3, 'Office', 'Street %1', '', 0, "
                                        "'ad-%1')")
                             .arg(key)});
  }
};

TEST_P(QVPrimaryWritersTest, TwoUsersSettingThePrimaryOfAContactWithoutOneMeetAConflictNotTwoRows)
{
  const std::vector<QByteArray> outputs =
      QVTestRunWorkers(QVTestDatabaseFor(GetParam()), "QVPrimaryWriter.SetsThePrimaryAddress", 2);
  ASSERT_EQ(outputs.size(), 2u);
  int conflicted = -1;
  for (int w = 0; w < 2; ++w)
    if (outputs[size_t(w)].contains("conflict\n"))
      conflicted = w;
  ASSERT_GE(conflicted, 0) << "one save meets the other: " << outputs[0].toStdString() << outputs[1].toStdString();
  EXPECT_TRUE(outputs[size_t(1 - conflicted)].contains("saved\n"));
  const QString where = QStringLiteral(" FROM QV_PRIMARY WHERE PR_NA_KEY = 3 AND PR_TYPE = %1")
                            .arg(int(ptPrimaryMailingAddress));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*)") + where), 1);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT PR_AD_PH_KEY") + where), 1 + conflicted)
      << "the second user's choice, kept after the conflict";
}

QV_INSTANTIATE_ENGINE_TEST(QVPrimaryWritersTest);

// One user of the test below: reads the person (at company 10), and once
// both have read it, moves it to company 11 or 12 and saves. The user whose
// save meets the other's takes the colleague's company.
TEST(QVCompanyLinkWriter, MovesThePerson)
{
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the two-user company test";
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer"), false);
  filler.SetDBConnection(con.get());
  QVTestWaitForStart();
  std::unique_ptr<TQVContactData> contact = filler.FillContactDataByKey(3, foAddress, 0, 0);
  auto *person = dynamic_cast<TQVContactAscCompData *>(contact.get());
  ASSERT_NE(person, nullptr);
  ASSERT_EQ(person->NameLink()->CompanyKey(), 10);
  const int mine = 11 + QVTestWorkerIndex();
  std::unique_ptr<TQVCompanyData> company = filler.FillCompanyDataByKey(mine, foAddress, 0, 0);
  ASSERT_NE(company, nullptr);
  person->SetCompany(company.get());
  QVTestWaitForStart(1500);
  if (filler.SaveItem(contact.get())) {
    std::printf("saved\n");
    return;
  }
  const std::vector<TQVItem *> conflicts = QVItemsWithSaveConflict(contact.get());
  ASSERT_EQ(conflicts.size(), 1u) << contact->ExecError().toStdString();
  const TQVSaveConflict *c = conflicts.front()->SaveConflict();
  EXPECT_EQ(c->Table, QStringLiteral("QV_NAME_LINK"));
  EXPECT_EQ(c->Columns, QStringList{QStringLiteral("NL_NA_KEY")});
  // The companies by their names.
  const char *names[] = {"Birch", "Cedar"};
  EXPECT_EQ(c->Read, QStringList{QStringLiteral("Acme")});
  EXPECT_EQ(c->Theirs, QStringList{QLatin1String(names[12 - mine])});
  EXPECT_EQ(c->Mine, QStringList{QLatin1String(names[mine - 11])});
  conflicts.front()->ResolveSaveConflict(TQVConflictChoice::KeepTheirs);
  person->TakeStoredCompany();
  EXPECT_EQ(person->Company()->DBKey(), 23 - mine);
  EXPECT_TRUE(filler.SaveItem(contact.get()) || contact->ExecError().isEmpty()) << contact->ExecError().toStdString();
  std::printf("conflict\n");
}

class QVCompanyLinkWritersTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    const auto contact = [](int aKey, const char *aName, int aType) {
      return QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                            "NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', '2026-01-15 10:00:00', %3, 'guid-%1', 0, "
                            "1)")
          .arg(aKey)
          .arg(QLatin1String(aName))
          .arg(aType);
    };
    QVTestExec(Con(), {contact(3, "Bob Burns", ctPerson), contact(4, "Dee Dunn", ctPerson),
                       contact(10, "Acme", ctCompany), contact(11, "Birch", ctCompany), contact(12, "Cedar", ctCompany),
                       QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES "
                                      "(1, 10, 3, 'link-1')")});
  }
};

// One user of the first-company test below: reads the person (without a
// company), and once both have read it, gives it company 11 or 12 and
// saves, the whole contact or (QV_WORKER_LINK_ALONE, as a program that
// writes no contact row) only its link. The user whose save meets the
// other's link takes that company.
TEST(QVCompanyLinkWriter, GivesAFirstCompany)
{
  if (!QVTestIsWorker())
    GTEST_SKIP() << "started only by the two-user first-company test";
  std::unique_ptr<TQVADOConnection> con = QVTestWorkerConnection();
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer"), false);
  filler.SetDBConnection(con.get());
  QVTestWaitForStart();
  std::unique_ptr<TQVContactData> contact = filler.FillContactDataByKey(4, foAddress, 0, 0);
  auto *person = dynamic_cast<TQVContactAscCompData *>(contact.get());
  ASSERT_NE(person, nullptr);
  ASSERT_EQ(person->NameLink()->CompanyKey(), -1);
  const int mine = 11 + QVTestWorkerIndex();
  std::unique_ptr<TQVCompanyData> company = filler.FillCompanyDataByKey(mine, foAddress, 0, 0);
  ASSERT_NE(company, nullptr);
  const bool linkAlone = !QVTestWorkerValue("QV_WORKER_LINK_ALONE").isEmpty();
  TQVItem *saved = contact.get();
  if (linkAlone) {
    person->NameLink()->SetCompanyKey(mine);
    saved = person->NameLink();
  } else {
    person->SetCompany(company.get());
  }
  QVTestWaitForStart(1500);
  if (filler.SaveItem(saved)) {
    std::printf("saved\n");
    return;
  }
  const std::vector<TQVItem *> conflicts = QVItemsWithSaveConflict(saved);
  ASSERT_EQ(conflicts.size(), 1u) << saved->ExecError().toStdString();
  const TQVSaveConflict *c = conflicts.front()->SaveConflict();
  EXPECT_EQ(c->Table, QStringLiteral("QV_NAME_LINK"));
  EXPECT_EQ(c->Columns, QStringList{QStringLiteral("NL_NA_KEY")});
  // Read without a company; the two choices by their names.
  const char *names[] = {"Birch", "Cedar"};
  EXPECT_EQ(c->Read, QStringList{QString()});
  EXPECT_EQ(c->Theirs, QStringList{QLatin1String(names[12 - mine])});
  EXPECT_EQ(c->Mine, QStringList{QLatin1String(names[mine - 11])});
  conflicts.front()->ResolveSaveConflict(TQVConflictChoice::KeepTheirs);
  if (linkAlone) {
    EXPECT_EQ(person->NameLink()->CompanyKey(), 23 - mine);
  } else {
    person->TakeStoredCompany();
    EXPECT_EQ(person->Company()->DBKey(), 23 - mine);
  }
  EXPECT_TRUE(filler.SaveItem(saved) || saved->ExecError().isEmpty()) << saved->ExecError().toStdString();
  std::printf("conflict\n");
}

TEST_P(QVCompanyLinkWritersTest, TwoUsersMovingOnePersonMeetAConflict)
{
  const std::vector<QByteArray> outputs =
      QVTestRunWorkers(QVTestDatabaseFor(GetParam()), "QVCompanyLinkWriter.MovesThePerson", 2);
  ASSERT_EQ(outputs.size(), 2u);
  int conflicted = -1;
  for (int w = 0; w < 2; ++w)
    if (outputs[size_t(w)].contains("conflict\n"))
      conflicted = w;
  ASSERT_GE(conflicted, 0) << "one save meets the other: " << outputs[0].toStdString() << outputs[1].toStdString();
  EXPECT_TRUE(outputs[size_t(1 - conflicted)].contains("saved\n"));
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 3")), 1);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 3")),
            12 - conflicted)
      << "the first user's move stays";
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 3 AND "
                                                  "HI_SUBJECT = 'Associated Company Change'")),
            1)
      << "the note of the move not made is not written";
}

// Both saves find no link and insert one: the first stays, and the second
// program meets it as a conflict rather than storing a second company
// beside it, whether it saves the whole contact or writes the link alone.
TEST_P(QVCompanyLinkWritersTest, TwoUsersGivingAPersonAFirstCompanyMeetAConflictNotTwoLinks)
{
  // The two new links take distinct keys, as in a database in use.
  ASSERT_TRUE(QVTestCreateKeySources(Con()));
  for (const bool linkAlone : {false, true}) {
    SCOPED_TRACE(linkAlone ? "the link alone" : "the whole contact");
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_HISTORY WHERE HI_NA_KEY = 4"),
                       QStringLiteral("DELETE FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 4")});
    if (linkAlone)
      qputenv("QV_WORKER_LINK_ALONE", "1");
    const std::vector<QByteArray> outputs =
        QVTestRunWorkers(QVTestDatabaseFor(GetParam()), "QVCompanyLinkWriter.GivesAFirstCompany", 2);
    qunsetenv("QV_WORKER_LINK_ALONE");
    ASSERT_EQ(outputs.size(), 2u);
    int conflicted = -1;
    for (int w = 0; w < 2; ++w)
      if (outputs[size_t(w)].contains("conflict\n"))
        conflicted = w;
    ASSERT_GE(conflicted, 0) << "one save meets the other: " << outputs[0].toStdString() << outputs[1].toStdString();
    EXPECT_TRUE(outputs[size_t(1 - conflicted)].contains("saved\n"));
    EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 4")), 1);
    EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 4")),
              12 - conflicted)
        << "the first user's company stays";
    EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 4 AND "
                                                    "HI_SUBJECT = 'Associated Company Change'")),
              linkAlone ? 0 : 1)
        << "the note of the company not given is not written";
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVCompanyLinkWritersTest);

} // namespace
