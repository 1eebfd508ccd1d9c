/*
 * Finds the translation files, installs the one the user picks and remembers the choice in the
 * registry. An empty locale stands for the built-in English and needs no file. One translator at
 * most is installed from here at a time; it and its locale are kept in function statics that
 * install changes together.
 */
#include "QVMainCommands.h"

#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "ShellSettingsNames.h"
#include "VZRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace QVLanguages {

namespace {
const QString kPrefix = QStringLiteral("qv_");

QStringList translationFolders()
{
  const QString programs = QCoreApplication::applicationDirPath();
  return {programs, QDir(programs).filePath(QStringLiteral("../share/quorvane/translations"))};
}

QTranslator *&installed()
{
  static QTranslator *translator = nullptr;
  return translator;
}

QString &currentLocale()
{
  static QString locale;
  return locale;
}
} // namespace

QList<TLanguage> Available()
{
  QList<TLanguage> list{{QString(), QStringLiteral("English"), QString()}};
  QStringList seen;
  for (const QString &folder : translationFolders()) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({kPrefix + QStringLiteral("*.qm")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
      // The locale is what follows the prefix: "qv_pt_BR.qm" gives "pt_BR".
      const QString locale = file.completeBaseName().mid(kPrefix.size());
      // The program's own folder is searched first, so its file wins over one for the same locale
      // in the shared folder.
      if (locale.isEmpty() || seen.contains(locale))
        continue;
      seen << locale;
      const QLocale l(locale);
      QString caption = l.nativeLanguageName();
      if (caption.isEmpty())
        caption = locale;
      else
        caption[0] = caption[0].toUpper();
      list << TLanguage{locale, caption, file.absoluteFilePath()};
    }
  }
  return list;
}

QString Current()
{
  return currentLocale();
}

static bool install(const QString &aLocale)
{
  if (aLocale.isEmpty()) {
    if (installed()) {
      QCoreApplication::removeTranslator(installed());
      delete installed();
      installed() = nullptr;
    }
    currentLocale().clear();
    return true;
  }
  for (const TLanguage &language : Available()) {
    if (language.Locale != aLocale)
      continue;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(language.File)) {
      delete translator;
      return false;
    }
    // The old translator goes only after the new file has loaded, so a failed load leaves the
    // present language in place.
    install(QString());
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    currentLocale() = aLocale;
    return true;
  }
  return false;
}

// The result tells whether the language was installed; a failure to store it is only logged, and
// the switch then lasts for this run.
bool Switch(const QString &aLocale)
{
  if (!install(aLocale))
    return false;
  try {
    TVZRegistry reg;
    if (reg.OpenKey(QVRegKey::Root + QLatin1Char('\\') + QVShellReg::LanguageKey, true))
      reg.WriteString(QVShellReg::Language, aLocale);
  } catch (const ERegistryException &e) {
    qWarning("The language could not be stored: %s", qUtf8Printable(e.Message()));
  }
  return true;
}

void InstallStored()
{
  for (const QString &key : {QVRegKey::Root + QLatin1Char('\\') + QVShellReg::LanguageKey, QVRegKey::Root}) {
    TVZRegistry reg;
    // The first key that holds a value decides, even if its language can't be installed; the root
    // key is read only when the language key has none.
    if (reg.OpenKeyReadOnly(key) && reg.ValueExists(QVShellReg::Language)) {
      install(reg.ReadStringDef(QVShellReg::Language, QString()));
      return;
    }
  }
}

} // namespace QVLanguages
