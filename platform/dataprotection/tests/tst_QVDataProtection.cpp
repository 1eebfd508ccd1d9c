/*
 * Tests TQVUserKeyProtection with real key files in a temporary folder that is new for each test.
 * The first test seals a secret and opens it again through the same key file, then checks that
 * another key, altered bytes and plain bytes are refused. The second spoils the key file between
 * two calls and checks that Protect fails and leaves the file as it is.
 */
#include "QVDataProtection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class DataProtection : public ::testing::Test
{
protected:
  QTemporaryDir fDir;
  // The folder "sub" is not there at first, so the first Protect must make it along with the key
  // file.
  QString keyFile() const { return fDir.filePath("sub/protect.key"); }
};

TEST_F(DataProtection, WhatIsProtectedComesBackOnlyWithTheSameKeyAndUnchanged)
{
  TQVUserKeyProtection mine(keyFile());
  QByteArray sealed, plain;
  QString error;
  ASSERT_TRUE(mine.Protect("s3cret \xc3\xa9", sealed, error)) << error.toStdString();
  EXPECT_FALSE(sealed.contains("s3cret"));
  EXPECT_TRUE(mine.IsProtectedForm(sealed));
  // The key is private to the user.
  EXPECT_EQ(QFile::permissions(keyFile()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

  // A second object on the same path shares no memory with the first, so its key has to come from
  // the file.
  TQVUserKeyProtection sameUser(keyFile());
  ASSERT_TRUE(sameUser.Unprotect(sealed, plain));
  EXPECT_EQ(plain, "s3cret \xc3\xa9");

  // Another user's key, a changed byte, a cut value, a plain value: refused.
  TQVUserKeyProtection otherUser(fDir.filePath("other.key"));
  QByteArray otherSealed;
  ASSERT_TRUE(otherUser.Protect("x", otherSealed, error));
  EXPECT_FALSE(otherUser.Unprotect(sealed, plain));
  QByteArray tampered = sealed;
  // Byte 20 is cipher text: that starts at 16, after the mark (4) and the nonce (12), and its 9
  // bytes end at 24.
  tampered[20] = char(tampered[20] ^ 1);
  EXPECT_FALSE(mine.Unprotect(tampered, plain));
  EXPECT_FALSE(mine.Unprotect(sealed.left(sealed.size() - 1), plain));
  EXPECT_FALSE(mine.Unprotect("plain password", plain));
  EXPECT_FALSE(mine.IsProtectedForm("plain password"));

  // Two protections of one secret differ (a fresh nonce each time).
  QByteArray again;
  ASSERT_TRUE(mine.Protect("s3cret \xc3\xa9", again, error));
  EXPECT_NE(again, sealed);
}

TEST_F(DataProtection, ADamagedKeyFileIsNeverReplaced)
{
  TQVUserKeyProtection mine(keyFile());
  QByteArray sealed;
  QString error;
  ASSERT_TRUE(mine.Protect("pw", sealed, error));
  QFile f(keyFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("short");
  f.close();
  EXPECT_FALSE(mine.Protect("pw", sealed, error));
  EXPECT_TRUE(error.contains("damaged"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "short");
}

} // namespace
