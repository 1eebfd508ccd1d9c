/*
 * Checks the stored form of passwords on three levels: the Blowfish and RipeMD320 primitives
 * against fixed vectors, the whole transformation against a second construction from Crypto++
 * modes, and the text interface of TQVEncryption by round trips and pinned results.
 * referenceEncrypt borrows KeyByte and BlowfishEncryptBlock from the code under test, so a match
 * with it vouches for the chaining, not for those two. The pass phrase comes from the environment
 * variable QV_PASS_PHRASE, which the fixture sets before a test and puts back afterwards.
 */
#include "QVEncrypt.h"
#include "internal/QVEncrypt_p.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

namespace {

// 75 lower-case letters (26 + 26 + 23), the same shape as the installed phrase. The pinned texts
// below were made with it, so changing one letter can invalidate them.
const QByteArray kTestPhrase = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw";

class QVEncryptTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fSaved = qgetenv("QV_PASS_PHRASE");
    qputenv("QV_PASS_PHRASE", kTestPhrase);
  }
  void TearDown() override
  {
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so both end
    // up unset here.
    if (fSaved.isEmpty())
      qunsetenv("QV_PASS_PHRASE");
    else
      qputenv("QV_PASS_PHRASE", fSaved);
  }
  QByteArray fSaved;
};

TEST(QVEncryptPrimitives, BlowfishMeetsItsPublishedVectors)
{
  struct Case
  {
    const char *Key, *Plain, *Cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      // The variable-key-length set: a one-byte key F0, given four times
      // as the stored form's key is.
      {"F0F0F0F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(QVEncryptCore::BlowfishEncryptBlock(QByteArray::fromHex(c.Key), QByteArray::fromHex(c.Plain))
                  .toHex()
                  .toUpper(),
              QByteArray(c.Cipher));
  }
}

TEST(QVEncryptPrimitives, RipeMD320MeetsItsPublishedVectors)
{
  struct Case
  {
    const char *Message, *Digest;
  } cases[] = {
      {"", "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
      {"a", "ce78850638f92658a5a585097579926dda667a5716562cfcf6fbe77f63542f99b04705d6970dff5d"},
      {"abc", "de4c01b3054f8930a79d09ae738e92301e5a17085beffdc1b8d116713e74f82fa942d64cdbc4682d"},
      {"message digest", "3a8e28502ed45d422f68844f9dd316e7b98533fa3f2a91d29f84d425c88d6b4eff727df66a7c0197"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Message);
    EXPECT_EQ(QVEncryptCore::RipeMD320(c.Message).toHex(), QByteArray(c.Digest));
  }
}

// The stored form built again from the library's own chaining and 8-bit
// feedback modes, independently of the code under test.
QByteArray referenceEncrypt(const QByteArray &aPlain, const QByteArray &aPhrase)
{
  // The key is one byte derived from the phrase, written four times, because Blowfish takes no key
  // shorter than four bytes.
  const QByteArray key(4, char(QVEncryptCore::KeyByte(aPhrase)));
  // The start vector is not stored with the text: it is a block of eight FF bytes encrypted under
  // the same key, so equal passwords give equal stored texts.
  const QByteArray iv = QVEncryptCore::BlowfishEncryptBlock(key, QByteArray(8, char(0xFF)));
  // Length of the part made of whole 8-byte blocks. For 17 bytes it is 16: two blocks go through
  // CBC and one byte is left for the feedback mode. For 7 bytes it is 0 and CBC has nothing to do.
  const qsizetype whole = aPlain.size() / 8 * 8;
  QByteArray out(aPlain.size(), '\0');
  const auto *k = reinterpret_cast<const CryptoPP::byte *>(key.constData());
  CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption cbc(k, 4, reinterpret_cast<const CryptoPP::byte *>(iv.constData()));
  cbc.ProcessData(reinterpret_cast<CryptoPP::byte *>(out.data()),
                  reinterpret_cast<const CryptoPP::byte *>(aPlain.constData()), size_t(whole));
  // The tail continues from the last cipher block, or from the start vector when the text is
  // shorter than one block. With 17 bytes that is output bytes 8 to 15.
  const QByteArray last = whole ? out.mid(whole - 8, 8) : iv;
  // The final argument sets the feedback to one byte, so a tail of 1 to 7 bytes needs no padding
  // and the result stays as long as the input.
  CryptoPP::CFB_Mode<CryptoPP::Blowfish>::Encryption cfb8(k, 4, reinterpret_cast<const CryptoPP::byte *>(last.constData()), 1);
  cfb8.ProcessData(reinterpret_cast<CryptoPP::byte *>(out.data() + whole),
                   reinterpret_cast<const CryptoPP::byte *>(aPlain.constData() + whole), size_t(aPlain.size() - whole));
  return out;
}

TEST_F(QVEncryptTest, PasswordsOfPartialAndWholeBlocksRoundTrip)
{
  // Lengths on both sides of the 8-byte block edge, so that the block part, the tail, both
  // together and neither of them are exercised.
  for (int n : {0, 1, 7, 8, 9, 16, 17, 23}) {
    SCOPED_TRACE(n);
    QString password;
    for (int i = 0; i < n; ++i)
      password += QChar(i % 2 ? u'\u00e9' : char16_t(u'a' + i % 26)); // ANSI letters, 8-bit ones too
    const QString stored = TQVEncryption::EncodeString(password);
    EXPECT_EQ(TQVEncryption::DecodeString(stored), password);
    // n bytes as Base64: four characters per started three bytes.
    EXPECT_EQ(stored.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(TQVEncryption::EncodeString(password), stored); // the same every time
    const QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    // Decrypts the stored bytes and encrypts the result again through the reference. This catches
    // an encoder and decoder that agree with each other but not with the intended chaining.
    EXPECT_EQ(bytes, referenceEncrypt(QVEncryptCore::Decrypt(bytes, kTestPhrase), kTestPhrase));
  }
}

TEST_F(QVEncryptTest, StoredTextsOfKnownPasswordsStayTheSame)
{
  // Pinned so that a change of the transformation is caught: values
  // stored by existing installations must stay readable.
  struct Case
  {
    const char *Plain, *Stored;
  } cases[] = {
      {"a", "Pg=="},
      {"secret", "LJj//38z"},
      {"Passw0rd!", "bCoJKcjbHKjE"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Plain);
    EXPECT_EQ(TQVEncryption::EncodeString(c.Plain), c.Stored);
    EXPECT_EQ(TQVEncryption::DecodeString(c.Stored), c.Plain);
    EXPECT_EQ(QByteArray::fromBase64(c.Stored), referenceEncrypt(c.Plain, kTestPhrase));
  }
}

TEST_F(QVEncryptTest, DecodingForgivesForeignCharactersAndStopsAtPadding)
{
  const QString stored = TQVEncryption::EncodeString("Passw0rd!");
  QString noisy = stored;
  // The break falls between the first and the second group of four characters, as a line-wrapped
  // Base64 text would have it.
  noisy.insert(4, "\r\n ");
  EXPECT_EQ(TQVEncryption::DecodeString(noisy), "Passw0rd!");
  // Seven bytes leave one over after two groups of three, so the text is padded at its end, and
  // what follows the padding has to be ignored.
  const QString seven = TQVEncryption::EncodeString("1234567"); // ends in "="
  ASSERT_TRUE(seven.endsWith('='));
  EXPECT_EQ(TQVEncryption::DecodeString(seven + "QUJD"), "1234567");
  EXPECT_EQ(TQVEncryption::EncodeString(""), "");
  EXPECT_EQ(TQVEncryption::DecodeString(""), "");
  EXPECT_EQ(TQVEncryption::OldDecodeString(stored), "");
  // A character the ANSI code page lacks is lost, as "?".
  EXPECT_EQ(TQVEncryption::DecodeString(TQVEncryption::EncodeString(QString::fromUtf8("\u0416x"))), "?x");
}

TEST_F(QVEncryptTest, ThePassPhraseIsASettingOfTheInstallation)
{
  EXPECT_EQ(TQVEncryption::PassPhrase(), QString::fromLatin1(kTestPhrase));
  const QString withTest = TQVEncryption::EncodeString("secret");
  // Without the variable the phrase has to come from the installed file. TearDown puts the
  // environment back, so the test need not do so itself.
  qunsetenv("QV_PASS_PHRASE");
  // The file the build lays down: 75 lower-case letters.
  const QString installed = TQVEncryption::PassPhrase();
  EXPECT_FALSE(TQVEncryption::PassPhraseFile().isEmpty());
  EXPECT_EQ(installed.size(), 75);
  EXPECT_TRUE(QRegularExpression("^[a-z]{75}$").match(installed).hasMatch()) << installed.toStdString();
  EXPECT_NE(TQVEncryption::EncodeString("secret"), withTest);
  EXPECT_EQ(TQVEncryption::DecodeString(TQVEncryption::EncodeString("secret")), "secret");
}

} // namespace

TEST_F(QVEncryptTest, TheOlderFormIsReadOnlyWhereAProgramSwitchedItOn)
{
  const QByteArray oldCipher = QVEncryptCore::OldEncrypt(QByteArray("Pass\xe9word 12"), kTestPhrase);
  const QString stored = QString::fromLatin1(oldCipher.toBase64());
  // Another key than the current form's: the current decoding gives nothing
  // readable.
  EXPECT_NE(TQVEncryption::DecodeString(stored), QString::fromLatin1("Pass\xe9word 12"));
  EXPECT_EQ(TQVEncryption::OldDecodeString(stored), "");
  TQVEncryption::SetOldFormAvailable(true);
  EXPECT_EQ(TQVEncryption::OldDecodeString(stored), QString::fromLatin1("Pass\xe9word 12"));
  EXPECT_EQ(TQVEncryption::OldDecodeString(""), "");
  // The switch is static and outlives the test. Left on, it would spoil the expectation elsewhere
  // in this file that OldDecodeString gives empty text.
  TQVEncryption::SetOldFormAvailable(false);
}
