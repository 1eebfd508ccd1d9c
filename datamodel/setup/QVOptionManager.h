#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <memory>

class TQVDBDataFiller;
class TQVOption;
class TQVOptionList;

// The database-wide coded options. A code without a stored row still gives
// an option, with the code's built-in name and default; nothing is written
// until a caller saves it.
class TQVOptionManager
{
  Q_DECLARE_TR_FUNCTIONS(TQVOptionManager)

public:
  explicit TQVOptionManager(TQVDBDataFiller *aFiller);
  ~TQVOptionManager();
  TQVOptionManager(const TQVOptionManager &) = delete;
  TQVOptionManager &operator=(const TQVOptionManager &) = delete;

  // One option object per code for the manager's life: the stored row read
  // last (re-read on every call), or the in-memory option made earlier, or
  // a new one with the built-in name and default.
  TQVOption *OptionByCode(int aCode);
  // Every stored row of a code, re-read on every call into the same list;
  // built-in entries (not saved) for the status, phone and address
  // description codes that have no rows.
  TQVOptionList *OptionsByCode(int aCode);

  // The built-in name and default of a code; false for a code without one.
  static bool BuiltInOption(int aCode, QString &aName, QString &aDefault);

private:
  TQVDBDataFiller *fFiller;
  std::unique_ptr<TQVOptionList> fFreeList;
  QHash<int, std::shared_ptr<TQVOptionList>> fAccessedOptions;
};
