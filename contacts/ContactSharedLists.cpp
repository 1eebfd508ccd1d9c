/*
 * Keeps a pointer to the owner constructed last and serves its lists through static getters, or
 * built-in ones made on first use.
 */
#include "ContactSharedLists.h"

#include "CountryCodes.h"
#include "StateList.h"

namespace {

TContactSharedLists *&installed()
{
  static TContactSharedLists *owner = nullptr;
  return owner;
}

} // namespace

TContactSharedLists::TContactSharedLists()
    : fCountryCodes(std::make_unique<TCountryCodes>()), fStateList(std::make_unique<TStateList>(nullptr))
{
  installed() = this;
}

TContactSharedLists::~TContactSharedLists()
{
  // A newer owner may have taken the place; it must stay installed.
  if (installed() == this)
    installed() = nullptr;
}

void TContactSharedLists::Reload(TQVOptionManager *aOptions)
{
  // Frees the old list: references taken from States() earlier dangle, so fetch them anew.
  fStateList = std::make_unique<TStateList>(aOptions);
}

const TCountryCodes &TContactSharedLists::CountryCodes()
{
  if (installed())
    return *installed()->fCountryCodes;
  static const TCountryCodes builtIn;
  return builtIn;
}

TStateList &TContactSharedLists::States()
{
  if (installed())
    return *installed()->fStateList;
  static TStateList builtIn(nullptr);
  return builtIn;
}
