/*
 * Checks how new phones and e-mails are added to a contact, from the validation of the typed
 * fields to the stored rows. The first tests work on in-memory lists and pass a null connection,
 * so nothing is written. The engine tests give the contact a key, create the tables in the test
 * database and pass a connection; they then compare the returned entry with what plain SQL finds.
 * The primary choice is checked in both places, because it lives in the list and in a table of its
 * own.
 */
#include "ContactPAUtils.h"

#include "QVContact.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

QString scalar(TQVADOConnection &aCon, const QString &aSQL)
{
  std::unique_ptr<TQVQuery> q = aCon.MakeQuery();
  q->SetSQL(aSQL);
  if (!q->Open() || q->Eof())
    return QStringLiteral("<none>");
  return q->Field(0).AsString();
}

} // namespace

// -- Checks before adding ---------------------------------------------------

TEST(ContactPANewChecks, PhoneAndEmail)
{
  // The lists hold one phone, one postal entry that also has an e-mail, and one e-mail-only entry.
  // The difference between the last two decides which names are still free for a new e-mail.
  TQVPersonData person;
  TQVPhone *home = person.Phones()->New();
  home->SetDescription(QStringLiteral("Home"));
  TQVAddress *postal = person.Addresses()->New();
  postal->SetDescription(QStringLiteral("Office"));
  postal->SetCity(QStringLiteral("Austin"));
  postal->SetEmail(QStringLiteral("office@example.com"));
  TQVAddress *mail = person.Addresses()->New();
  mail->SetDescription(QStringLiteral("Private"));
  mail->SetEmail(QStringLiteral("me@example.com"));

  // The order of the checks shows in the rows with two faults: "HOME" without a number reports the
  // duplicate description, not the empty number. The description is compared without regard to
  // case.
  const struct
  {
    const char *Desc;
    const char *Number;
    TPANewCheck Expected;
  } phones[] = {{"", "1", pncEmptyDesc},       {"home", "1", pncDuplicateDesc}, {"HOME", "", pncDuplicateDesc},
                {"Mobile", "", pncEmptyPhone}, {"Mobile", "555", pncOK}};
  for (const auto &c : phones) {
    TNewPhoneFields fields;
    fields.Desc = QString::fromLatin1(c.Desc);
    fields.PhoneNum = QString::fromLatin1(c.Number);
    EXPECT_EQ(TContactPAUtils::CheckNewPhone(*person.Phones(), fields), c.Expected) << c.Desc << "/" << c.Number;
  }

  // Here the e-mail is checked before the description, the reverse of the phone check: with both
  // empty the result is pncEmptyEmail.
  const struct
  {
    const char *Desc;
    const char *Email;
    TPANewCheck Expected;
  } emails[] = {{"", "", pncEmptyEmail},
                {"Work", "", pncEmptyEmail},
                {"", "a@example.com", pncEmptyDesc},
                {"private", "a@example.com", pncDuplicateDesc},
                // A postal entry's name may be reused for an e-mail.
                {"office", "a@example.com", pncOK},
                {"Work", "a@example.com", pncOK}};
  for (const auto &c : emails)
    EXPECT_EQ(TContactPAUtils::CheckNewEmail(*person.Addresses(), QString::fromLatin1(c.Desc),
                                             QString::fromLatin1(c.Email)),
              c.Expected)
      << c.Desc << "/" << c.Email;
}

TEST(ContactPAAdd, UnstoredContactKeepsTheNewEntriesInMemory)
{
  TQVPersonData person; // quick add: no key yet
  QString error;
  TNewPhoneFields fields{QStringLiteral("Mobile"), QStringLiteral("1"), QStringLiteral("512"),
                         QStringLiteral("555 0100"), QString()};
  // The null connection keeps the entry in memory only, and true asks for it to become the primary
  // phone.
  TQVPhone *phone = TContactPAUtils::AddPhone(*person.Phones(), nullptr, fields, true, error);
  ASSERT_NE(phone, nullptr);
  EXPECT_TRUE(error.isEmpty());
  // Comparing pointers shows that the caller gets the list's own entry and not a copy of it.
  EXPECT_EQ(person.Phones()->PrimPhone(), phone);
  EXPECT_EQ(phone->AreaCode(), QStringLiteral("512"));

  TQVAddress *mail =
    TContactPAUtils::AddEmail(*person.Addresses(), nullptr, QStringLiteral("Work"), QStringLiteral("w@example.com"), false, error);
  ASSERT_NE(mail, nullptr);
  // Only a description and an address were given, so without postal fields the entry counts as
  // e-mail-only.
  EXPECT_TRUE(mail->IsEmail());
  EXPECT_EQ(person.Addresses()->PrimEmail(), mail) << "the first e-mail is the primary one";
  TQVAddress *second =
    TContactPAUtils::AddEmail(*person.Addresses(), nullptr, QStringLiteral("Home"), QStringLiteral("h@example.com"), false, error);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(person.Addresses()->PrimEmail(), mail) << "a later one only when asked";
}

// -- Writing for a stored contact ----------------------------------------------

class ContactPAAddEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so it has to be tested
    // here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PHONE"), QStringLiteral("QV_ADDRESS"),
                                           QStringLiteral("QV_PRIMARY")}));
    // The key marks the contact as stored and is the owner key 7 that the queries in the tests
    // select on.
    fPerson.SetDBKey(7);
  }
  TQVPersonData fPerson;
};

TEST_P(ContactPAAddEngineTest, NewPrimaryPhoneIsWrittenAtOnce)
{
  QString error;
  TNewPhoneFields fields{QStringLiteral("Mobile"), QString(), QString(), QStringLiteral("555 0100"), QString()};
  TQVPhone *phone = TContactPAUtils::AddPhone(*fPerson.Phones(), &Con(), fields, true, error);
  ASSERT_NE(phone, nullptr) << error.toStdString();
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT PH_DESCRIPTION FROM QV_PHONE WHERE PH_NA_KEY = 7")),
            QStringLiteral("Mobile"));
  // The primary phone is a separate row that points to the phone by key, with type 200. The match
  // also proves that the new phone received its database key in memory.
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = 7 AND PR_TYPE = 200")),
            QString::number(phone->DBKey()));
}

TEST_P(ContactPAAddEngineTest, FailedWriteReportsAndLeavesNothingBehind)
{
  // Another contact's phone already has the number this index allows once.
  QVTestExec(Con(), {QStringLiteral("CREATE UNIQUE INDEX IX_TEST_PHONE ON QV_PHONE (PH_PHONE)")});
  // The other contact has key 8, so its phone takes the number 555 first without being counted in
  // the queries for key 7.
  TQVPersonData other;
  other.SetDBKey(8);
  QString otherError;
  ASSERT_NE(TContactPAUtils::AddPhone(*other.Phones(), &Con(),
                                      {QStringLiteral("Other"), QString(), QString(), QStringLiteral("555"), QString()},
                                      false, otherError),
            nullptr)
    << otherError.toStdString();
  QString error;
  TNewPhoneFields fields{QStringLiteral("Mobile"), QString(), QString(), QStringLiteral("555"), QString()};
  // Primary is requested here on purpose: the failure has to undo both the new list entry and the
  // primary choice.
  EXPECT_EQ(TContactPAUtils::AddPhone(*fPerson.Phones(), &Con(), fields, true, error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(fPerson.Phones()->Count(), 0);
  EXPECT_EQ(fPerson.Phones()->PrimPhone(), nullptr);

  // The user corrects the number and saves again: one phone, not two.
  fields.PhoneNum = QStringLiteral("556");
  ASSERT_NE(TContactPAUtils::AddPhone(*fPerson.Phones(), &Con(), fields, false, error), nullptr) << error.toStdString();
  // If the failed entry had stayed in the list, this count would be 2. The query below makes the
  // same check on the table.
  EXPECT_EQ(fPerson.Phones()->Count(), 1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = 7")), QStringLiteral("1"));
}

TEST_P(ContactPAAddEngineTest, FirstEmailBecomesThePrimaryWithTheBoxUnchecked)
{
  QString error;
  TQVAddress *mail = TContactPAUtils::AddEmail(*fPerson.Addresses(), &Con(), QStringLiteral("Work"),
                                               QStringLiteral("w@example.com"), false, error);
  ASSERT_NE(mail, nullptr) << error.toStdString();
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS WHERE AD_NA_KEY = 7")),
            QStringLiteral("w@example.com"));
  // Type 101 marks the primary e-mail. The row must exist although false was passed, because the
  // contact had no primary e-mail before.
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = 7 AND PR_TYPE = 101")),
            QString::number(mail->DBKey()));
}

QV_INSTANTIATE_ENGINE_TEST(ContactPAAddEngineTest);
