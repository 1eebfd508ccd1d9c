#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;
class QTextCodec;

// Spelling through Hunspell with an installed dictionary (the user's
// language when one is installed, else American English).
class TQVHunspell
{
public:
  // Looks for "<language>.aff/.dic" in the system dictionary folders; an
  // empty language takes the locale's, then "en_US".
  explicit TQVHunspell(const QString &aLanguage = QString());
  ~TQVHunspell();
  TQVHunspell(const TQVHunspell &) = delete;
  TQVHunspell &operator=(const TQVHunspell &) = delete;

  bool IsReady() const { return fSpeller != nullptr; }
  const QString &Language() const { return fLanguage; }
  // True for a correctly spelt word, and for anything while no dictionary
  // is loaded (no checker must not flag the whole note).
  bool IsCorrect(const QString &aWord) const;
  QStringList Suggestions(const QString &aWord) const;
  // Accepted for the rest of the session.
  void IgnoreWord(const QString &aWord);

  // The folders searched for dictionaries.
  static QStringList DictionaryFolders();

private:
  std::unique_ptr<Hunspell> fSpeller;
  QTextCodec *fCodec = nullptr;
  QString fLanguage;
};
