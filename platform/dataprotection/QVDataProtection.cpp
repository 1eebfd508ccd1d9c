/*
 * Encrypts small byte strings with AES in GCM mode under a key kept in a file, and decrypts them
 * again. A protected value is a four-byte mark, a nonce, the ciphertext and a tag, in that order;
 * the tag also covers the mark. Protect creates the key file when it is missing, whereas Unprotect
 * only reads it. The protection in use is shared by the process behind a mutex, and the default
 * one is made on first request.
 */
#include "QVDataProtection.h"

#include "QVOwnerOnly.h"
#include "QVRegistryHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <cerrno>
#include <unistd.h>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/osrng.h>

namespace {

// A NUL first: no older plain password (8-bit text) starts with one.
const QByteArray kMark("\0QV\1", 4);
// 32 bytes select AES-256; a key file of another length is refused.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

const CryptoPP::byte *bytes(const QByteArray &a)
{
  return reinterpret_cast<const CryptoPP::byte *>(a.constData());
}

QByteArray randomBytes(int aCount)
{
  CryptoPP::AutoSeededRandomPool rng;
  QByteArray out(aCount, '\0');
  rng.GenerateBlock(reinterpret_cast<CryptoPP::byte *>(out.data()), size_t(aCount));
  return out;
}

} // namespace

TQVUserKeyProtection::TQVUserKeyProtection(QString aKeyFile) : fKeyFile(std::move(aKeyFile)) {}

// Reads the key or, with aCreate, makes it when the file does not exist. An existing file that
// cannot be opened is an error and is not replaced, because values sealed with its key would
// become unreadable.
bool TQVUserKeyProtection::key(bool aCreate, QByteArray &aKey, QString &aError)
{
  QFile f(fKeyFile);
  if (f.open(QIODevice::ReadOnly)) {
    aKey = f.readAll();
    if (aKey.size() != kKeySize) {
      aError = QStringLiteral("The key file %1 is damaged; stored passwords cannot be protected or read.").arg(fKeyFile);
      return false;
    }
    return true;
  }
  if (f.exists() || !aCreate) {
    aError = QStringLiteral("The key file %1 cannot be read: %2").arg(fKeyFile, f.errorString());
    return false;
  }
  const QString folder = QFileInfo(fKeyFile).absolutePath();
  QVMakeOwnerOnlyPath(folder);
  // Made in the target folder because a hard link cannot cross file systems. The temporary name is
  // removed on return, while the linked name keeps the content.
  QTemporaryFile tmp(folder + QStringLiteral("/.protect.XXXXXX")); // made with mode 0600
  if (!tmp.open()) {
    aError = QStringLiteral("The key file cannot be made in %1: %2").arg(folder, tmp.errorString());
    return false;
  }
  const QByteArray fresh = randomBytes(kKeySize);
  // The bytes are forced to disk before the file gets its final name, so the key does not appear
  // there half written.
  if (tmp.write(fresh) != kKeySize || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
    aError = QStringLiteral("The key file cannot be written: %1").arg(tmp.errorString());
    return false;
  }
  // A hard link never replaces a key another program made meanwhile.
  if (::link(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(fKeyFile).constData()) != 0) {
    // Another program was first, so its key is read. Passing false keeps this second call from
    // trying to create again.
    if (errno == EEXIST)
      return key(false, aKey, aError);
    aError = QStringLiteral("The key file %1 cannot be made.").arg(fKeyFile);
    return false;
  }
  aKey = fresh;
  return true;
}

bool TQVUserKeyProtection::Protect(const QByteArray &aPlain, QByteArray &aProtected, QString &aError)
{
  QByteArray k;
  if (!key(true, k, aError))
    return false;
  // A fresh nonce for each call: GCM loses its protection when a nonce is used twice with the same
  // key.
  const QByteArray nonce = randomBytes(kNonceSize);
  std::string sealed;
  try {
    CryptoPP::GCM<CryptoPP::AES>::Encryption enc;
    enc.SetKeyWithIV(bytes(k), size_t(k.size()), bytes(nonce), size_t(nonce.size()));
    CryptoPP::AuthenticatedEncryptionFilter filter(enc, new CryptoPP::StringSink(sealed), false, kTagSize);
    // The mark is authenticated but not encrypted. GCM needs this channel before the data, and
    // Unprotect must supply the same bytes.
    filter.ChannelPut(CryptoPP::AAD_CHANNEL, bytes(kMark), size_t(kMark.size()));
    filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
    filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, bytes(aPlain), size_t(aPlain.size()));
    filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
  } catch (const CryptoPP::Exception &e) {
    aError = QString::fromStdString(e.what());
    return false;
  }
  aProtected = kMark + nonce + QByteArray(sealed.data(), qsizetype(sealed.size()));
  return true;
}

// Tests the form alone, not the key or tag. The shortest match is 4 + 12 + 16 = 32 bytes, which is
// an empty text.
bool TQVUserKeyProtection::IsProtectedForm(const QByteArray &aBytes) const
{
  return aBytes.startsWith(kMark) && aBytes.size() >= kMark.size() + kNonceSize + kTagSize;
}

// Returns false for a wrong form, an unavailable key or a failed tag check, and leaves aPlain
// untouched in each case.
bool TQVUserKeyProtection::Unprotect(const QByteArray &aProtected, QByteArray &aPlain)
{
  if (!IsProtectedForm(aProtected))
    return false;
  QByteArray k;
  QString error;
  if (!key(false, k, error))
    return false;
  const QByteArray nonce = aProtected.mid(kMark.size(), kNonceSize);
  const QByteArray body = aProtected.mid(kMark.size() + kNonceSize);
  const QByteArray cipher = body.left(body.size() - kTagSize);
  const QByteArray tag = body.right(kTagSize);
  try {
    CryptoPP::GCM<CryptoPP::AES>::Decryption dec;
    dec.SetKeyWithIV(bytes(k), size_t(k.size()), bytes(nonce), size_t(nonce.size()));
    CryptoPP::AuthenticatedDecryptionFilter filter(dec, nullptr,
                                                  CryptoPP::AuthenticatedDecryptionFilter::MAC_AT_BEGIN |
                                                      CryptoPP::AuthenticatedDecryptionFilter::THROW_EXCEPTION,
                                                  kTagSize);
    // The filter is set to expect the tag first, although it is stored last, so it is fed ahead of
    // the mark and the ciphertext.
    filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, bytes(tag), size_t(tag.size()));
    filter.ChannelPut(CryptoPP::AAD_CHANNEL, bytes(kMark), size_t(kMark.size()));
    filter.ChannelPut(CryptoPP::DEFAULT_CHANNEL, bytes(cipher), size_t(cipher.size()));
    filter.ChannelMessageEnd(CryptoPP::AAD_CHANNEL);
    filter.ChannelMessageEnd(CryptoPP::DEFAULT_CHANNEL);
    // Reached only when the tag matched, since the filter throws at the end of the message
    // otherwise.
    std::string plain(filter.MaxRetrievable(), '\0');
    filter.Get(reinterpret_cast<CryptoPP::byte *>(plain.data()), plain.size());
    aPlain = QByteArray(plain.data(), qsizetype(plain.size()));
  } catch (const CryptoPP::Exception &) {
    return false;
  }
  return true;
}

namespace {
struct TCurrent
{
  QMutex Mutex;
  std::shared_ptr<IQVDataProtection> Protection;
};
TCurrent &current()
{
  static TCurrent c;
  return c;
}
} // namespace

QString QVDataProtection::DefaultKeyFile()
{
  return QVRegistryHives::SettingsFolder() + QStringLiteral("/protect.key");
}

std::shared_ptr<IQVDataProtection> QVDataProtection::Current()
{
  TCurrent &c = current();
  QMutexLocker lock(&c.Mutex);
  // After SetCurrent with null, the next call lands here and makes the default again.
  if (!c.Protection)
    c.Protection = std::make_shared<TQVUserKeyProtection>(DefaultKeyFile());
  // Callers share ownership, so one still using the old protection keeps it alive after SetCurrent
  // replaces it.
  return c.Protection;
}

void QVDataProtection::SetCurrent(std::shared_ptr<IQVDataProtection> aProtection)
{
  TCurrent &c = current();
  QMutexLocker lock(&c.Mutex);
  c.Protection = std::move(aProtection);
}
