/*
 * Passes the shell's requests to other windows on to std::function members that a test fills in.
 * Construction installs the object through QVSetShellHost and destruction takes it out again; in
 * between, an override forwards its arguments to the matching handler, if there is one. The two
 * mode answers come from plain flags, which a test can change at any time.
 */
#pragma once

#include "IQVShellHost.h"

#include <functional>

// A shell host for tests, installed while it lives. A need a test leaves
// unset answers as a program without that window does (nothing, false,
// an empty name); a test sets the ones it watches.
class QVTestShellHost : public IQVShellHost
{
public:
  QVTestShellHost() { QVSetShellHost(this); }
  ~QVTestShellHost() override
  {
    // Another host may have been installed since; clearing without this check would remove that
    // one.
    if (QVShellHost() == this)
      QVSetShellHost(nullptr);
  }
  // The constructor registers this object's address, so a copy would never be registered and
  // handlers set on it would not run.
  QVTestShellHost(const QVTestShellHost &) = delete;
  QVTestShellHost &operator=(const QVTestShellHost &) = delete;

  std::function<void(int aNAKey, const QString &aTabName, int aOOKey)> OnOpenContact;
  std::function<bool(int aConType)> OnQuickAdd;
  std::function<bool(int aConType)> OnFullAdd;
  std::function<bool(int aNAKey)> OnAddHistoryNote;
  std::function<bool(TDefaultGFMode &aMode, int &aKey)> OnPickDefaultGF;
  std::function<QString(TDefaultGFMode aMode, int aKey)> OnDefaultGFName;
  std::function<bool(const QString &aPrompt, int &aGroupKey, bool &aShowAgain)> OnPickGroup;
  std::function<QString(int aGroupKey)> OnGroupName;
  bool GroupWise = false;
  bool Outlook = false;

  void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) override
  {
    if (OnOpenContact)
      OnOpenContact(aNAKey, aTabName, aOOKey);
  }
  // The handler is tested first because calling an empty std::function throws
  // std::bad_function_call.
  bool QuickAdd(int aConType) override { return OnQuickAdd && OnQuickAdd(aConType); }
  bool FullAdd(int aConType) override { return OnFullAdd && OnFullAdd(aConType); }
  bool AddHistoryNote(int aNAKey) override { return OnAddHistoryNote && OnAddHistoryNote(aNAKey); }
  std::unique_ptr<IQVOppFilterFrame> CreateOppFilterFrame(QWidget *) override { return nullptr; }
  bool PickDefaultGF(TDefaultGFMode &aMode, int &aKey) override
  {
    // The references go straight through, so the handler writes into the caller's variables;
    // without one they keep their values.
    return OnPickDefaultGF && OnPickDefaultGF(aMode, aKey);
  }
  QString DefaultGFName(TDefaultGFMode aMode, int aKey) override
  {
    return OnDefaultGFName ? OnDefaultGFName(aMode, aKey) : QString();
  }
  bool PickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain) override
  {
    return OnPickGroup && OnPickGroup(aPrompt, aGroupKey, aShowAgain);
  }
  QString GroupName(int aGroupKey) override { return OnGroupName ? OnGroupName(aGroupKey) : QString(); }
  bool CanSelectTapiDevice() override { return false; }
  bool SelectTapiDevice(QString &) override { return false; }
  bool GroupWiseMode() override { return GroupWise; }
  bool OutlookMode() override { return Outlook; }
};
