#pragma once

#include <memory>

class TCountryCodes;
class TQVOptionManager;
class TStateList;

// The dialling codes and the state list every phone and address editor
// offers. The program makes one owner beside its main window and reloads
// it whenever a database is opened, since each database keeps its own
// states; the editors read the one installed.
class TContactSharedLists
{
public:
  TContactSharedLists();
  ~TContactSharedLists();
  TContactSharedLists(const TContactSharedLists &) = delete;
  TContactSharedLists &operator=(const TContactSharedLists &) = delete;

  // The states of the database behind aOptions (the built-in list when it
  // has none, or without a database).
  void Reload(TQVOptionManager *aOptions);

  // The installed owner's lists; while none is installed (tools, tests),
  // lists of the built-in data.
  static const TCountryCodes &CountryCodes();
  static TStateList &States();

private:
  std::unique_ptr<TCountryCodes> fCountryCodes;
  std::unique_ptr<TStateList> fStateList;
};
