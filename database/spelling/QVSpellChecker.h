#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

// The program's spell checker: one Hunspell dictionary (word list and affix
// file) at a time.
class TQVSpellChecker
{
public:
  TQVSpellChecker();
  ~TQVSpellChecker();
  TQVSpellChecker(const TQVSpellChecker &) = delete;
  TQVSpellChecker &operator=(const TQVSpellChecker &) = delete;

  // Drops the loaded dictionary.
  void Clear();
  // Loads the word list and affix file; false when either cannot be read.
  bool LoadDictionary(const QString &aDicFile, const QString &aAffFile);
  bool Loaded() const { return fHunspell != nullptr; }
  const QString &DicFile() const { return fDicFile; }
  const QString &AffFile() const { return fAffFile; }

  // True for a correctly spelt word (and for any word while nothing is
  // loaded, so that nothing is marked).
  bool Spell(const QString &aWord) const;
  QStringList Suggest(const QString &aWord) const;

private:
  QByteArray encode(const QString &aWord) const;

  std::unique_ptr<Hunspell> fHunspell;
  QString fDicFile;
  QString fAffFile;
  QByteArray fEncoding;
};
