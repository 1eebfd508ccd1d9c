/*
 * Encrypts texts with Blowfish under a pass phrase, writes the result as Base64, and reverses both
 * steps. The TQVEncryption methods look up the phrase, convert text to and from ANSI bytes and
 * leave the cipher work to QVEncryptCore, which derives a key and passes it to run. The current
 * and the old form differ only in that key, so a text must be decoded by the form that encoded it.
 * OldDecodeString answers only once SetOldFormAvailable has switched it on. An empty source or a
 * missing phrase gives an empty result.
 */
#include "QVEncrypt.h"

#include "QVAnsi.h"
#include "internal/QVBase64_p.h"
#include "internal/QVEncrypt_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <atomic>

#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>

namespace {

constexpr int kBlock = 8;

// Crypto++ asks for at least four key bytes; the Blowfish key schedule
// cycles through the key, so a one-byte key is that byte four times.
QByteArray scheduleKey(quint8 aKeyByte)
{
  return QByteArray(4, char(aKeyByte));
}

// Enc must have its key before Initial is computed, because Initial is itself an encrypted block.
struct TCipher
{
  explicit TCipher(const QByteArray &aKey)
  {
    const QByteArray &key = aKey;
    Enc.SetKey(reinterpret_cast<const CryptoPP::byte *>(key.constData()), size_t(key.size()));
    Dec.SetKey(reinterpret_cast<const CryptoPP::byte *>(key.constData()), size_t(key.size()));
    // An empty initialisation vector filled with 255, encrypted once.
    Initial = encrypt(QByteArray(kBlock, char(0xFF)));
  }

  QByteArray encrypt(const QByteArray &aBlock)
  {
    QByteArray out(kBlock, '\0');
    Enc.ProcessBlock(reinterpret_cast<const CryptoPP::byte *>(aBlock.constData()),
                     reinterpret_cast<CryptoPP::byte *>(out.data()));
    return out;
  }
  QByteArray decrypt(const QByteArray &aBlock)
  {
    QByteArray out(kBlock, '\0');
    Dec.ProcessBlock(reinterpret_cast<const CryptoPP::byte *>(aBlock.constData()),
                     reinterpret_cast<CryptoPP::byte *>(out.data()));
    return out;
  }

  CryptoPP::BlowfishEncryption Enc;
  CryptoPP::BlowfishDecryption Dec;
  // Depends on the key alone, so decryption starts from the same feedback as encryption without
  // anything extra stored in the output.
  QByteArray Initial;
};

// Both arguments must hold at least kBlock bytes.
QByteArray xorBlock(const QByteArray &a, const QByteArray &b)
{
  QByteArray out(kBlock, '\0');
  for (int i = 0; i < kBlock; ++i)
    out[i] = char(a[i] ^ b[i]);
  return out;
}

// Chains whole blocks, each one mixed with the cipher block before it, and treats the rest
// bytewise, so the output is exactly as long as the input and needs no padding.
QByteArray run(const QByteArray &aIn, const QByteArray &aKey, bool aEncrypt)
{
  TCipher cipher(aKey);
  QByteArray feedback = cipher.Initial;
  QByteArray out;
  out.reserve(aIn.size());
  // Rounds down to full blocks: 20 bytes give 20 / 8 * 8 = 16, so two blocks are chained and the
  // last four bytes go through the second loop.
  const qsizetype whole = aIn.size() / kBlock * kBlock;
  for (qsizetype i = 0; i < whole; i += kBlock) {
    const QByteArray block = aIn.mid(i, kBlock);
    if (aEncrypt) {
      feedback = cipher.encrypt(xorBlock(block, feedback));
      out += feedback;
    } else {
      // The old feedback is used here before the next line replaces it with the incoming cipher
      // block; the other order would mix in the wrong block.
      out += xorBlock(cipher.decrypt(block), feedback);
      feedback = block;
    }
  }
  // The final partial block, byte by byte in 8-bit cipher feedback.
  for (qsizetype i = whole; i < aIn.size(); ++i) {
    // Encrypts in both directions, because decryption must produce the same pad to cancel it out.
    const char pad = cipher.encrypt(feedback)[0];
    const char in = aIn[i];
    const char result = char(in ^ pad);
    out += result;
    // Drops the oldest byte and takes in the cipher byte, which is the result when encrypting and
    // the input when decrypting, so both sides keep the same eight bytes of feedback.
    feedback = feedback.mid(1) + (aEncrypt ? result : in);
  }
  return out;
}

// A file that cannot be opened and one whose first line is blank both give an empty string, which
// sends findPassPhrase on to its next candidate.
QString firstLineOf(const QString &aFile)
{
  QFile f(aFile);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(f.readLine()).trimmed();
}

// File stays empty when the phrase came from the environment or none was found.
struct TPassPhrase
{
  QString Text;
  QString File;
};

// The environment variable comes first, then the file beside the program's folder, the installed
// one and the build one; the first non-empty phrase wins.
TPassPhrase findPassPhrase()
{
  const QByteArray fromEnv = qgetenv("QV_PASS_PHRASE");
  if (!fromEnv.isEmpty())
    return {QString::fromUtf8(fromEnv).trimmed(), {}};
  QStringList candidates;
  // applicationDirPath needs the application object, so without one this candidate is left out.
  if (QCoreApplication::instance())
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvane/passphrase");
  candidates << QStringLiteral(QV_PASSPHRASE_INSTALLED) << QStringLiteral(QV_PASSPHRASE_BUILD);
  for (const QString &c : candidates) {
    const QString text = firstLineOf(c);
    if (!text.isEmpty())
      return {text, c};
  }
  return {};
}

} // namespace

QByteArray QVEncryptCore::RipeMD320(const QByteArray &aData)
{
  CryptoPP::RIPEMD320 hash;
  QByteArray out(int(hash.DigestSize()), '\0');
  hash.CalculateDigest(reinterpret_cast<CryptoPP::byte *>(out.data()),
                       reinterpret_cast<const CryptoPP::byte *>(aData.constData()), size_t(aData.size()));
  return out;
}

quint8 QVEncryptCore::KeyByte(const QByteArray &aPassPhrase)
{
  // Hashes the phrase with four zero bytes appended and keeps the first digest byte; changing
  // either would make existing encoded texts unreadable.
  return quint8(RipeMD320(aPassPhrase + QByteArray(4, '\0'))[0]);
}

QByteArray QVEncryptCore::BlowfishEncryptBlock(const QByteArray &aKey, const QByteArray &aBlock)
{
  CryptoPP::BlowfishEncryption enc(reinterpret_cast<const CryptoPP::byte *>(aKey.constData()), size_t(aKey.size()));
  QByteArray out(kBlock, '\0');
  enc.ProcessBlock(reinterpret_cast<const CryptoPP::byte *>(aBlock.constData()),
                   reinterpret_cast<CryptoPP::byte *>(out.data()));
  return out;
}

QByteArray QVEncryptCore::Encrypt(const QByteArray &aPlain, const QByteArray &aPassPhrase)
{
  return run(aPlain, scheduleKey(KeyByte(aPassPhrase)), true);
}

QByteArray QVEncryptCore::Decrypt(const QByteArray &aCipher, const QByteArray &aPassPhrase)
{
  return run(aCipher, scheduleKey(KeyByte(aPassPhrase)), false);
}

// Hashes the phrase as it is, without added zero bytes, and uses all 32 digest bytes as the key.
QByteArray QVEncryptCore::OldKey(const QByteArray &aPassPhrase)
{
  CryptoPP::RIPEMD256 hash;
  QByteArray out(int(hash.DigestSize()), '\0');
  hash.CalculateDigest(reinterpret_cast<CryptoPP::byte *>(out.data()),
                       reinterpret_cast<const CryptoPP::byte *>(aPassPhrase.constData()), size_t(aPassPhrase.size()));
  return out;
}

QByteArray QVEncryptCore::OldEncrypt(const QByteArray &aPlain, const QByteArray &aPassPhrase)
{
  return run(aPlain, OldKey(aPassPhrase), true);
}

QByteArray QVEncryptCore::OldDecrypt(const QByteArray &aCipher, const QByteArray &aPassPhrase)
{
  return run(aCipher, OldKey(aPassPhrase), false);
}

// Searches anew on each call, so a changed variable or file takes effect with the next text.
QString TQVEncryption::PassPhrase()
{
  return findPassPhrase().Text;
}

QString TQVEncryption::PassPhraseFile()
{
  return findPassPhrase().File;
}

QString TQVEncryption::EncodeString(const QString &aSource)
{
  const QString phrase = PassPhrase();
  if (aSource.isEmpty() || phrase.isEmpty())
    return {};
  return QVBase64::Encode(QVEncryptCore::Encrypt(QVAnsi::ToAnsi(aSource), QVAnsi::ToAnsi(phrase)));
}

QString TQVEncryption::DecodeString(const QString &aSource)
{
  const QString phrase = PassPhrase();
  if (aSource.isEmpty() || phrase.isEmpty())
    return {};
  // Undoes the steps of EncodeString in reverse order: Base64, cipher, then ANSI.
  return QVAnsi::FromAnsi(QVEncryptCore::Decrypt(QVBase64::Decode(aSource), QVAnsi::ToAnsi(phrase)));
}

namespace {
// One switch for the whole process, off at start; being atomic, it may be set in one thread while
// another decodes.
std::atomic<bool> gOldFormAvailable{false};
}

void TQVEncryption::SetOldFormAvailable(bool aValue)
{
  gOldFormAvailable = aValue;
}

QString TQVEncryption::OldDecodeString(const QString &aSource)
{
  // Only the programs that move older databases forward read the old form;
  // everywhere else an old value must not open anything.
  if (!gOldFormAvailable)
    return {};
  const QString phrase = PassPhrase();
  if (aSource.isEmpty() || phrase.isEmpty())
    return {};
  return QVAnsi::FromAnsi(QVEncryptCore::OldDecrypt(QVBase64::Decode(aSource), QVAnsi::ToAnsi(phrase)));
}
