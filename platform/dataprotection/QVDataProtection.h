#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Protects small secrets for the current user: what one user protects only
// that user can unprotect (the data-protection service of the platform).
class IQVDataProtection
{
public:
  virtual ~IQVDataProtection() = default;
  // False with aError when the secret cannot be protected.
  virtual bool Protect(const QByteArray &aPlain, QByteArray &aProtected, QString &aError) = 0;
  // False when aProtected was not made by Protect for this user or was
  // changed since.
  virtual bool Unprotect(const QByteArray &aProtected, QByteArray &aPlain) = 0;
  // Whether the bytes carry the mark of a protected value (whatever key
  // protected them), as opposed to some older plain form.
  virtual bool IsProtectedForm(const QByteArray &aBytes) const = 0;
};

// AES-256-GCM with a random 256-bit key kept in a file of mode 0600. The
// key file is made on first use; one found damaged is never replaced, so
// values protected earlier are not lost for good. Protected form: a 4-byte
// mark, a 12-byte nonce, the cipher text, a 16-byte tag.
class TQVUserKeyProtection : public IQVDataProtection
{
public:
  explicit TQVUserKeyProtection(QString aKeyFile);

  bool Protect(const QByteArray &aPlain, QByteArray &aProtected, QString &aError) override;
  bool Unprotect(const QByteArray &aProtected, QByteArray &aPlain) override;
  bool IsProtectedForm(const QByteArray &aBytes) const override;

  const QString &KeyFile() const { return fKeyFile; }

private:
  // Reads the key, making it first when aCreate and the file is missing.
  bool key(bool aCreate, QByteArray &aKey, QString &aError);

  QString fKeyFile;
};

namespace QVDataProtection {
// "protect.key" in the user's settings folder.
QString DefaultKeyFile();
std::shared_ptr<IQVDataProtection> Current();
void SetCurrent(std::shared_ptr<IQVDataProtection> aProtection);
} // namespace QVDataProtection
