#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;
class QTextCodec;

// What a spell check asks of a checker.
class IQVSpeller
{
public:
  virtual ~IQVSpeller() = default;
  // True for a correctly spelt word, and for anything while no dictionary
  // is loaded (no checker must not flag the whole note).
  virtual bool IsCorrect(const QString &aWord) const = 0;
  virtual QStringList Suggestions(const QString &aWord) const = 0;
  // Accepted for the rest of the session.
  virtual void IgnoreWord(const QString &aWord) = 0;
};

// Spelling through Hunspell with an installed dictionary (the user's
// language when one is installed, else American English).
class TQVHunspell : public IQVSpeller
{
public:
  // Looks for "<language>.aff/.dic" in the system dictionary folders; an
  // empty language takes the locale's, then "en_US".
  explicit TQVHunspell(const QString &aLanguage = QString());
  ~TQVHunspell() override;
  TQVHunspell(const TQVHunspell &) = delete;
  TQVHunspell &operator=(const TQVHunspell &) = delete;

  bool IsReady() const { return fSpeller != nullptr; }
  const QString &Language() const { return fLanguage; }
  bool IsCorrect(const QString &aWord) const override;
  QStringList Suggestions(const QString &aWord) const override;
  void IgnoreWord(const QString &aWord) override;

  // The folders searched for dictionaries.
  static QStringList DictionaryFolders();

private:
  std::unique_ptr<Hunspell> fSpeller;
  QTextCodec *fCodec = nullptr;
  QString fLanguage;
};
