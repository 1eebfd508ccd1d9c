/*
 * Checks the shared record that QVRecords() returns by reference, and the identity given to a
 * creator. Every test that writes to the record calls QVClearRecords before it ends, since the
 * values would otherwise carry over into later tests. The identity fallback is tested twice: with
 * its three inputs passed as arguments, then through the record itself.
 */
#include "Records.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Records, DatabaseWordsAreFiledByOptionCode)
{
  // The set counts distinct codes, so a code entered twice in place of another would bring this
  // below 23.
  EXPECT_EQ(std::set<int>(DBWordOptionCodes.begin(), DBWordOptionCodes.end()).size(), 23u);
  TQVRecords &r = QVRecords();
  for (int code : DBWordOptionCodes)
    r.SetDBWord(code, QString::number(code));
  for (int code : DBWordOptionCodes)
    EXPECT_EQ(r.DBWord(code), QString::number(code));
  // Slots do not follow the size of the codes: 2404 sits in slot 3, ahead of 2307 in slot 22.
  EXPECT_EQ(r.DBWords[0], QStringLiteral("2001"));
  EXPECT_EQ(r.DBWords[3], QStringLiteral("2404"));
  EXPECT_EQ(r.DBWords[22], QStringLiteral("2307"));

  // A code outside the table is passed over without an error and reads back as empty text.
  r.SetDBWord(2401, QStringLiteral("not a word of the table"));
  EXPECT_EQ(r.DBWord(2401), QString());
  QVClearRecords();
}

TEST(Records, ClearingGoesBackToTheStartingState)
{
  TQVRecords &r = QVRecords();
  r.CurrentDBName = QStringLiteral("Sales");
  r.MailUserName = QStringLiteral("ann");
  r.SecuredDirectoryLogin = QStringLiteral("cn=ann,o=acme");
  r.NoCollaborationMode = true;
  r.DirectoryLoginDN = QStringLiteral("cn=ann,o=acme");
  r.DirectoryLoginPassword = QStringLiteral("secret");
  const QString copy = r.DirectoryLoginPassword; // a holder's copy stays intact
  r.ServerCertificateAccepted = true;
  r.SetDBWord(2001, QStringLiteral("Client"));
  r.ContactCaptionPrefix = true;

  QVClearRecords();
  EXPECT_TRUE(QVRecords().CurrentDBName.isEmpty());
  EXPECT_TRUE(QVRecords().MailUserName.isEmpty());
  EXPECT_TRUE(QVRecords().SecuredDirectoryLogin.isEmpty());
  EXPECT_FALSE(QVRecords().NoCollaborationMode);
  EXPECT_TRUE(QVRecords().DirectoryLoginDN.isEmpty());
  EXPECT_TRUE(QVRecords().DirectoryLoginPassword.isEmpty());
  EXPECT_FALSE(QVRecords().ServerCertificateAccepted);
  EXPECT_TRUE(QVRecords().DBWord(2001).isEmpty());
  EXPECT_FALSE(QVRecords().ContactCaptionPrefix);
  EXPECT_EQ(copy, QStringLiteral("secret"));
}

// The creator identity falls back from the mail-system login to the
// directory login of a secured database to the operating-system account.
TEST(Records, CreatorIdentityFallsBackInOrder)
{
  struct Case
  {
    const char *Mail, *Directory, *Account, *Expected;
  };
  // Blank text counts as missing: two spaces as the mail name fall through to the directory login,
  // and one space there falls through to the account.
  const Case cases[] = {
      {"ann", "cn=Ann,o=Acme", "ann_os", "ann"},
      {"", "cn=Ann,o=Acme", "ann_os", "cn=Ann,o=Acme"},
      {"  ", "cn=Ann,o=Acme", "ann_os", "cn=Ann,o=Acme"},
      {"", "", "ann_os", "ann_os"},
      {"ann", "", "", "ann"},
      {"", " ", "ann_os", "ann_os"},
      {"", "", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QVCreatorIdentity(QString::fromUtf8(c.Mail), QString::fromUtf8(c.Directory),
                                QString::fromUtf8(c.Account)),
              QString::fromUtf8(c.Expected))
        << c.Mail << "|" << c.Directory << "|" << c.Account;
}

TEST(Records, CreatorNameIsNeverEmpty)
{
  // With the record cleared only the account name is left; each login filled in after that takes
  // precedence over the one before.
  QVClearRecords();
  EXPECT_FALSE(QVCreatorName().isEmpty());
  EXPECT_EQ(QVCreatorName(), TWinUtils::GetWindowsUserName());
  QVRecords().SecuredDirectoryLogin = QStringLiteral("cn=Ann,o=Acme");
  EXPECT_EQ(QVCreatorName(), QStringLiteral("cn=Ann,o=Acme"));
  QVRecords().MailUserName = QStringLiteral("Ann Lee");
  EXPECT_EQ(QVCreatorName(), QStringLiteral("Ann Lee"));
  QVClearRecords();
}

} // namespace
