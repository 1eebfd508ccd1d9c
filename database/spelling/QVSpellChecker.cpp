/*
 * Wraps one Hunspell dictionary at a time: words go from QString to the dictionary's own encoding
 * before a check, suggestions come back the other way, and with nothing loaded every word passes
 * and no suggestions are given.
 */
#include "QVSpellChecker.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell.hxx>

TQVSpellChecker::TQVSpellChecker() = default;
// Defined here, where Hunspell is a complete type, because the unique_ptr must be able to delete
// it.
TQVSpellChecker::~TQVSpellChecker() = default;

void TQVSpellChecker::Clear()
{
  fHunspell.reset();
  fDicFile.clear();
  fAffFile.clear();
}

bool TQVSpellChecker::LoadDictionary(const QString &aDicFile, const QString &aAffFile)
{
  // Clearing first means a failed load leaves no dictionary, not the previous one.
  Clear();
  if (!QFileInfo(aDicFile).isReadable() || !QFileInfo(aAffFile).isReadable())
    return false;
  // Hunspell takes the affix file before the word list, the reverse of this method's parameters.
  fHunspell = std::make_unique<Hunspell>(QFile::encodeName(aAffFile).constData(),
                                         QFile::encodeName(aDicFile).constData());
  fEncoding = QByteArray(fHunspell->get_dic_encoding());
  fDicFile = aDicFile;
  fAffFile = aAffFile;
  return true;
}

QByteArray TQVSpellChecker::encode(const QString &aWord) const
{
  QStringEncoder encoder(fEncoding.constData());
  if (!encoder.isValid())
    return aWord.toUtf8();
  return encoder.encode(aWord);
}

bool TQVSpellChecker::Spell(const QString &aWord) const
{
  if (!fHunspell)
    return true;
  return fHunspell->spell(encode(aWord).toStdString());
}

QStringList TQVSpellChecker::Suggest(const QString &aWord) const
{
  QStringList out;
  if (!fHunspell)
    return out;
  QStringDecoder decoder(fEncoding.constData());
  for (const std::string &s : fHunspell->suggest(encode(aWord).toStdString())) {
    const QByteArray bytes = QByteArray::fromStdString(s);
    out << (decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromUtf8(bytes));
  }
  return out;
}
