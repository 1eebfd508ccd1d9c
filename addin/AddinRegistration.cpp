/*
 * Registers and unregisters the add-in for the current user in two places: registry values under
 * the add-in's own key, and a desktop entry in the autostart folder. Both directions handle the
 * registry first and stop at the first failure with the reason in aError. A step already done is
 * not undone, so a failed call can leave one place changed and the other not.
 */
#include "AddinRegistration.h"

#include "QVAddinNames.h"
#include "QVRegistry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString addinsKey()
{
  return QVAddinKey::Addins + QLatin1Char('\\') + QVAddinBus::ProgID;
}

// The Exec line's quoting of desktop entries: inside double quotes the
// characters " ` $ \ take a backslash, and the string level doubles every
// backslash once more.
QString execQuoted(const QString &aPath)
{
  // For example, /opt/a$b/qv becomes /opt/a\$b/qv in the loop and "/opt/a\\$b/qv" after the
  // doubling and quoting. The doubling must come second because it has to catch the backslashes
  // the loop adds; a single backslash in the path ends up as four.
  QString quoted;
  for (const QChar c : aPath) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString QVAddinAutostartFolder()
{
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("autostart"));
}

QString QVAddinAutostartFile(const QString &aAutostartFolder)
{
  return QDir(aAutostartFolder).filePath(QStringLiteral("qvbridge.desktop"));
}

bool QVAddinRegister(const QString &aProgramPath, const QString &aAutostartFolder, QString &aError)
{
  try {
    TQVRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(addinsKey(), true)) {
      aError = QStringLiteral("The key %1 could not be opened.").arg(addinsKey());
      return false;
    }
    reg.WriteString(QVAddinValue::Description, QStringLiteral("Quorvane for Outlook Application Button"));
    reg.WriteString(QVAddinValue::FriendlyName, QStringLiteral("Quorvane for Outlook"));
    reg.WriteInteger(QVAddinValue::LoadBehavior, 3);
  } catch (const ERegistryException &e) {
    aError = e.Message();
    return false;
  }
  if (!QDir().mkpath(aAutostartFolder)) {
    aError = QStringLiteral("The folder %1 could not be made.").arg(aAutostartFolder);
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // an earlier entry intact. An error from write also makes commit fail, which is why only commit
  // is checked.
  QSaveFile file(QVAddinAutostartFile(aAutostartFolder));
  if (!file.open(QIODevice::WriteOnly)) {
    aError = file.errorString();
    return false;
  }
  const QString entry = QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Quorvane for Outlook\n"
                                       "Comment=Quorvane for Outlook Application Button\n"
                                       "Exec=%1\n"
                                       "X-GNOME-Autostart-enabled=true\n")
                            .arg(execQuoted(aProgramPath));
  file.write(entry.toUtf8());
  if (!file.commit()) {
    aError = file.errorString();
    return false;
  }
  return true;
}

bool QVAddinUnregister(const QString &aAutostartFolder, QString &aError)
{
  try {
    TQVRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // Asking first makes a missing key count as success; only a failed deletion of an existing key
    // is an error.
    if (reg.KeyExists(addinsKey()) && !reg.DeleteKey(addinsKey())) {
      aError = QStringLiteral("The key %1 could not be removed.").arg(addinsKey());
      return false;
    }
  } catch (const ERegistryException &e) {
    aError = e.Message();
    return false;
  }
  const QString path = QVAddinAutostartFile(aAutostartFolder);
  if (QFile::exists(path) && !QFile::remove(path)) {
    aError = QStringLiteral("%1 could not be removed.").arg(path);
    return false;
  }
  return true;
}
