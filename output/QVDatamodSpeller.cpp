/*
 * Adapts the data module's shared spell checker to the speller interface and adds a set of ignored
 * words that lasts as long as the returned object.
 */
#include "QVDatamodSpeller.h"

#include "QVDataModule.h"
#include "QVSpellChecker.h"

#include <QSet>

namespace
{

class TDatamodSpeller : public IQVSpeller
{
public:
  explicit TDatamodSpeller(TQVSpellChecker &aChecker) : fChecker(aChecker) {}
  bool IsCorrect(const QString &aWord) const override { return fIgnored.contains(aWord) || fChecker.Spell(aWord); }
  QStringList Suggestions(const QString &aWord) const override { return fChecker.Suggest(aWord); }
  void IgnoreWord(const QString &aWord) override { fIgnored.insert(aWord); }

private:
  // Not owned: the checker must outlive this speller.
  TQVSpellChecker &fChecker;
  QSet<QString> fIgnored;
};

} // namespace

std::unique_ptr<IQVSpeller> QVDatamodSpeller()
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return nullptr;
  TQVSpellChecker *checker = datamod->SpellChecker();
  if (!checker->Loaded())
    datamod->LoadDictionary();
  // Loading reports no result here, so the checker is asked again.
  if (!checker->Loaded())
    return nullptr;
  return std::make_unique<TDatamodSpeller>(*checker);
}
