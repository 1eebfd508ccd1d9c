#pragma once

#include "IQVDatabaseHost.h"

#include <functional>

// A database host for tests: installed while it lives, each member answers
// through the script a test sets, and as without a program where none is set
// (Cancel, nothing opened or closed).
class TQVTestDatabaseHost final : public IQVDatabaseHost
{
public:
  TQVTestDatabaseHost() { QVSetDatabaseHost(this); }
  ~TQVTestDatabaseHost() override
  {
    if (QVDatabaseHost() == this)
      QVSetDatabaseHost(nullptr);
  }
  TQVTestDatabaseHost(const TQVTestDatabaseHost &) = delete;
  TQVTestDatabaseHost &operator=(const TQVTestDatabaseHost &) = delete;

  std::function<bool(const QString &aPrompt, int &aGroupKey, bool &aShowAgain)> GroupPicker;
  std::function<int(const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aShowCancel)>
      ListPicker;
  std::function<void(int aNAKey, const QString &aTabName, int aOOKey)> ContactOpener;
  std::function<void()> DataSetsCloser;

  bool PickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain) override
  {
    return GroupPicker && GroupPicker(aPrompt, aGroupKey, aShowAgain);
  }
  int PickFromList(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                   bool aShowCancel) override
  {
    return ListPicker ? ListPicker(aCaption, aMessage, aItems, aShowCancel) : -1;
  }
  void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) override
  {
    if (ContactOpener)
      ContactOpener(aNAKey, aTabName, aOOKey);
  }
  void CloseDataSets() override
  {
    if (DataSetsCloser)
      DataSetsCloser();
  }
};
