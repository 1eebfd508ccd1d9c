/*
 * Loads the first dictionary found for a short list of languages and checks words with it. The
 * constructor sets speller, codec and language together; words pass through that codec because
 * Hunspell works on bytes in the dictionary's own encoding. With no dictionary found, the speller
 * stays null and the word methods do without it.
 */
#include "QVHunspell.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>

#include <hunspell.hxx>

QStringList TQVHunspell::DictionaryFolders()
{
  return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
          QStringLiteral("/usr/share/myspell/dicts")};
}

TQVHunspell::TQVHunspell(const QString &aLanguage)
{
  QStringList wanted;
  if (!aLanguage.isEmpty())
    wanted << aLanguage;
  wanted << QLocale().name() << QStringLiteral("en_US");
  // Languages come before folders: with "de_DE" asked for, a copy in the last folder still wins
  // over the locale's dictionary in the first.
  for (const QString &lang : wanted) {
    for (const QString &folder : DictionaryFolders()) {
      const QString aff = QDir(folder).filePath(lang + QStringLiteral(".aff"));
      const QString dic = QDir(folder).filePath(lang + QStringLiteral(".dic"));
      if (QFileInfo::exists(aff) && QFileInfo::exists(dic)) {
        fSpeller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        fCodec = QTextCodec::codecForName(QByteArray::fromStdString(fSpeller->get_dict_encoding()));
        if (!fCodec)
          fCodec = QTextCodec::codecForName("UTF-8");
        fLanguage = lang;
        return;
      }
    }
  }
}

TQVHunspell::~TQVHunspell() = default;

bool TQVHunspell::IsCorrect(const QString &aWord) const
{
  if (!fSpeller || aWord.isEmpty())
    return true;
  return fSpeller->spell(fCodec->fromUnicode(aWord).toStdString());
}

QStringList TQVHunspell::Suggestions(const QString &aWord) const
{
  QStringList result;
  if (!fSpeller)
    return result;
  for (const std::string &s : fSpeller->suggest(fCodec->fromUnicode(aWord).toStdString()))
    result << fCodec->toUnicode(QByteArray::fromStdString(s));
  return result;
}

void TQVHunspell::IgnoreWord(const QString &aWord)
{
  if (fSpeller)
    fSpeller->add(fCodec->fromUnicode(aWord).toStdString());
}
