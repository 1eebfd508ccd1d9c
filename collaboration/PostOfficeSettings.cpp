/*
 * Keeps the post-office settings in the registry and can make a one-user post office when no
 * location is stored. Passwords pass through protect on the way in and unprotect on the way out,
 * so the registry holds only sealed bytes as Base64. The set-up writes its settings as the last
 * step, so a failure before that leaves the stored ones as they were.
 */
#include "PostOfficeSettings.h"

#include "QVDataProtection.h"
#include "QVOwnerOnly.h"
#include "QVSettingsNames.h"
#include "VZRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString kKey = QVRegKey::Root + QStringLiteral("\\Options\\Post Office");
const QString kLocation = QStringLiteral("Post Office Location");
const QString kLogin = QStringLiteral("Post Office Login");
const QString kPassword = QStringLiteral("Post Office Password");
const QString kServerPassword = QStringLiteral("Post Office Server Password");

QString readValue(const QString &aName)
{
  TVZRegistry reg;
  // A key that cannot be opened reads like a missing value, so a first start gives empty settings
  // and no error.
  if (!reg.OpenKeyReadOnly(kKey))
    return {};
  return reg.ReadStringDef(aName, QString());
}

void writeValue(const QString &aName, const QString &aValue)
{
  TVZRegistry reg;
  if (reg.OpenKey(kKey, true))
    reg.WriteString(aName, aValue);
}

QString unprotect(const QString &aStored)
{
  if (aStored.isEmpty())
    return {};
  QByteArray plain;
  // A value sealed for another user or with a lost key: the user is asked.
  if (!QVDataProtection::Current()->Unprotect(QByteArray::fromBase64(aStored.toLatin1()), plain))
    return {};
  return QString::fromUtf8(plain);
}

QString protect(const QString &aPlain)
{
  // An empty password is stored as empty text without being sealed, and unprotect turns that back
  // into an empty password. The savers write an empty result too, so it replaces a password stored
  // earlier.
  if (aPlain.isEmpty())
    return {};
  QByteArray sealed;
  QString error;
  // Nothing is kept when it cannot be kept protected: never in the clear.
  if (!QVDataProtection::Current()->Protect(aPlain.toUtf8(), sealed, error))
    return {};
  return QString::fromLatin1(sealed.toBase64());
}

} // namespace

QString QVDefaultPostOfficeFile()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("PostOffice.db"));
}

TQVPostOfficeAccess TQVPostOfficeSettings::Load(TQVMailLoginPrompt *aPrompt)
{
  TQVPostOfficeAccess access;
  access.Location = TQVPostOfficeLocation::FromText(readValue(kLocation), unprotect(readValue(kServerPassword)));
  access.Login = readValue(kLogin);
  access.Password = unprotect(readValue(kPassword));
  access.Prompt = aPrompt;
  return access;
}

void TQVPostOfficeSettings::SaveLocation(const TQVPostOfficeLocation &aLocation)
{
  writeValue(kLocation, aLocation.ToText());
  writeValue(kServerPassword, protect(aLocation.Password));
}

void TQVPostOfficeSettings::SaveLogin(const QString &aLogin, const QString &aPassword)
{
  writeValue(kLogin, aLogin);
  writeValue(kPassword, protect(aPassword));
}

void TQVPostOfficeSettings::SaveAll(const TQVPostOfficeLocation &aLocation, const QString &aLogin,
                                    const QString &aPassword)
{
  SaveLocation(aLocation);
  SaveLogin(aLogin, aPassword);
}

QString TQVPostOfficeSettings::StoredPassword()
{
  return readValue(kPassword);
}

bool QVSetUpOneUserPostOffice(QString &aDone, QString &aError)
{
  // The stored location alone decides; no mailbox is opened, so no login prompt is needed.
  if (!TQVPostOfficeSettings::Load(nullptr).Location.IsEmpty()) {
    aDone = QStringLiteral("A post office is set up already.");
    return true;
  }
  const QString file = QVDefaultPostOfficeFile();
  // The user's data folder holds the post office and the demo database:
  // made for the user alone.
  QVMakeOwnerOnlyPath(QFileInfo(file).absolutePath());
  const TQVPostOfficeLocation location = TQVPostOfficeLocation::FromText(file);
  auto po = TQVPostOffice::Open(location, aError);
  if (!po)
    return false;
  QString login = qEnvironmentVariable("USER").trimmed();
  // A login that is empty or holds a quote or semicolon is replaced: "a;b" becomes "demo", while
  // "user1" stays and gets the address user1@localhost.
  if (login.isEmpty() || login.contains(QLatin1Char('"')) || login.contains(QLatin1Char(';')))
    login = QStringLiteral("demo");
  // Nobody types this password: it is remembered for the user only.
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  QString password;
  // sizeof counts the closing null as well: 58 - 1 = 57 characters, so bounded gives an index from
  // 0 to 56.
  for (int i = 0; i < 24; ++i)
    password += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof(kChars) - 1))]);
  TQVMailboxInfo existing;
  // The file may already hold this login. Its mailbox is then kept and only given the new
  // password, because the settings saved below must match it.
  if (po->FindMailbox(login, existing)) {
    if (!po->SetPassword(existing.Login, password, aError))
      return false;
  } else if (!po->AddMailbox(login, login, login + QStringLiteral("@localhost"), password, aError)) {
    return false;
  }
  TQVPostOfficeSettings::SaveAll(location, login, password);
  aDone = QStringLiteral("The post office in %1 was made with the mailbox \"%2\".").arg(file, login);
  return true;
}
