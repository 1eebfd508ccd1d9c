/*
 * Takes the place of the windows and mail services that the program reaches through
 * IQVCollaborationHost. Constructing the object installs it as the current host. A test assigns
 * functions to On; a call on the host then reaches the override, which forwards its arguments to
 * the function of the same name or falls back to a fixed answer. On is read at the moment of the
 * call, so a script can be set, replaced or removed while the host stays installed.
 */
#pragma once

#include "IQVCollaborationHost.h"
#include "ImportGWEmail.h"
#include "VZUtils.h"

#include <functional>

// A collaboration host for tests: installed while it lives; each member
// answers through the script a test sets in On, and as a program without
// that window where none is set (false, nothing opened, no SMTP server).
// A GroupWise import that no script shows runs its automatic mode, as the
// import does without a window.
class TQVTestCollaborationHost final : public IQVCollaborationHost
{
public:
  using TContactForm = std::function<bool(int aNAKey)>;
  using TOppForm = std::function<bool(int aNAKey, int aOOKey)>;
  using TTaskForm = std::function<bool(const std::shared_ptr<TQVTask> &aTask)>;
  // The slots share their names with the host methods. They start out empty, and the overrides
  // test for that before calling, because calling an empty std::function throws
  // std::bad_function_call.
  struct TScript
  {
    TContactForm ShowScheduleTask, ShowScheduleAppt, ShowScheduleCallback;
    TOppForm ShowScheduleTaskForOpp, ShowScheduleApptForOpp;
    // The task arrives as a const reference to a shared pointer; a script that wants to inspect it
    // after the call must copy the pointer.
    TTaskForm OpenScheduledTask, OpenScheduledAppt, OpenScheduledCallback;
    TTaskForm ShowReceivedTask, ShowReceivedAppt, ShowReceivedCallback;
    TContactForm ShowAssignTask, ShowAssignAppt, ShowAssignCallback;
    TOppForm ShowAssignTaskForOpp, ShowAssignApptForOpp;
    TContactForm ShowNoteReminder, ShowWhileOut;
    TTaskForm ShowNoteForTask;
    std::function<bool(const QString &aMsgId)> ShowWhileOutMessage;
    std::function<bool(int aHIKey)> ShowWhileOutForHistory;
    std::function<bool()> ShowSendEmail;
    TOppForm ShowSendEmailToContact;
    std::function<bool(const QStringList &aNAKeys)> ShowSendEmailToKeys;
    std::function<bool(const TDblStrList &aPairs, int aOOKey)> ShowSendEmailToAddresses;
    std::function<bool(int aGRKey)> ShowSendEmailToGroup;
    std::function<bool(int aCLKey)> ShowSendEmailToCallList;
    std::function<bool(const QString &aMsgId)> ShowReceivedEmail;
    std::function<void(int aNAKey, const QString &aTab, int aOOKey)> OpenContact;
    // Non-const references, here and in the pickers below, carry the script's choice back to the
    // caller beside the bool result.
    std::function<bool(bool &aUseMailSystem, bool &aDoNotAsk)> AskMailDialog;
    std::function<bool(int aNAKey, QString &aPhoneText)> ChooseCallPhone;
    std::function<bool(int aNAKey, const QString &aPhoneText)> PlaceCall;
    std::function<bool(const QString &aMsgId)> FindOpenItem;
    std::function<void(const QString &aMsgId, QObject *aWindow)> AddOpenItem;
    std::function<void(const QString &aMsgId)> RemoveOpenItem;
    // The script receives ownership: the import is destroyed when the script returns unless it was
    // moved elsewhere.
    std::function<void(std::unique_ptr<TQVEmailImport> aImport)> ShowGWImport;
    // Unlike the import above, the batch comes as a plain pointer, which this class passes on
    // without deleting it.
    std::function<bool(TQVEmailImport *aBatch)> OpenOLBatch;
    std::function<bool(TQVEmailImport *aBatch)> ShowOLManualPage;
    std::function<void(bool aEnabled)> SetDatabaseCommandsEnabled;
    std::function<bool(int &aOOKey, const QString &aAddresses)> PickOpportunity;
    std::function<bool(int &aGroupKey, const QString &aPrompt)> PickImportGroup;
    std::function<bool(int aConType, int &aKey)> QuickAddContactGetKey;
    std::function<bool(const QString &aPrompt, int &aGroupKey, QString &aGroupName)> PickGroupWithName;
    std::function<bool()> ShowOutlookContactSync;
    std::function<QString()> OutsideMailServer;
    std::function<bool(const QString &aFrom, const QStringList &aTo, const QByteArray &aMessage, QString &aError)>
        SendOutsideMail;
  };
  TScript On;

  // Declaring the object is enough to install it. A host installed earlier is replaced and not
  // remembered.
  TQVTestCollaborationHost() { QVSetCollaborationHost(this); }
  ~TQVTestCollaborationHost() override
  {
    // Clears the global pointer if it still points here. With A made before B, destroying A first
    // leaves B installed, while destroying B first sets the pointer to null and does not bring A
    // back.
    if (QVCollaborationHost() == this)
      QVSetCollaborationHost(nullptr);
  }
  // The installed pointer is this object's address, so a copy would be a second host that is not
  // installed and whose scripts get no calls.
  TQVTestCollaborationHost(const TQVTestCollaborationHost &) = delete;
  TQVTestCollaborationHost &operator=(const TQVTestCollaborationHost &) = delete;

  // Sets the pattern for the bool methods, apart from AskMailDialog: && stops at an empty slot and
  // gives false, otherwise the script's result is returned. ShowScheduleTask(7) without a script
  // is false, and with a script that accepts key 7 it is true.
  bool ShowScheduleTask(int aNAKey) override { return On.ShowScheduleTask && On.ShowScheduleTask(aNAKey); }
  bool ShowScheduleAppt(int aNAKey) override { return On.ShowScheduleAppt && On.ShowScheduleAppt(aNAKey); }
  bool ShowScheduleCallback(int aNAKey) override
  {
    return On.ShowScheduleCallback && On.ShowScheduleCallback(aNAKey);
  }
  bool ShowScheduleTaskForOpp(int aNAKey, int aOOKey) override
  {
    return On.ShowScheduleTaskForOpp && On.ShowScheduleTaskForOpp(aNAKey, aOOKey);
  }
  bool ShowScheduleApptForOpp(int aNAKey, int aOOKey) override
  {
    return On.ShowScheduleApptForOpp && On.ShowScheduleApptForOpp(aNAKey, aOOKey);
  }
  bool OpenScheduledTask(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.OpenScheduledTask && On.OpenScheduledTask(aTask);
  }
  bool OpenScheduledAppt(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.OpenScheduledAppt && On.OpenScheduledAppt(aTask);
  }
  bool OpenScheduledCallback(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.OpenScheduledCallback && On.OpenScheduledCallback(aTask);
  }
  bool ShowReceivedTask(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.ShowReceivedTask && On.ShowReceivedTask(aTask);
  }
  bool ShowReceivedAppt(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.ShowReceivedAppt && On.ShowReceivedAppt(aTask);
  }
  bool ShowReceivedCallback(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.ShowReceivedCallback && On.ShowReceivedCallback(aTask);
  }
  bool ShowAssignTask(int aNAKey) override { return On.ShowAssignTask && On.ShowAssignTask(aNAKey); }
  bool ShowAssignAppt(int aNAKey) override { return On.ShowAssignAppt && On.ShowAssignAppt(aNAKey); }
  bool ShowAssignCallback(int aNAKey) override { return On.ShowAssignCallback && On.ShowAssignCallback(aNAKey); }
  bool ShowAssignTaskForOpp(int aNAKey, int aOOKey) override
  {
    return On.ShowAssignTaskForOpp && On.ShowAssignTaskForOpp(aNAKey, aOOKey);
  }
  bool ShowAssignApptForOpp(int aNAKey, int aOOKey) override
  {
    return On.ShowAssignApptForOpp && On.ShowAssignApptForOpp(aNAKey, aOOKey);
  }
  bool ShowNoteReminder(int aNAKey) override { return On.ShowNoteReminder && On.ShowNoteReminder(aNAKey); }
  bool ShowWhileOut(int aNAKey) override { return On.ShowWhileOut && On.ShowWhileOut(aNAKey); }
  bool ShowNoteForTask(const std::shared_ptr<TQVTask> &aTask) override
  {
    return On.ShowNoteForTask && On.ShowNoteForTask(aTask);
  }
  bool ShowWhileOutMessage(const QString &aMsgId) override
  {
    return On.ShowWhileOutMessage && On.ShowWhileOutMessage(aMsgId);
  }
  bool ShowWhileOutForHistory(int aHIKey) override
  {
    return On.ShowWhileOutForHistory && On.ShowWhileOutForHistory(aHIKey);
  }
  bool ShowSendEmail() override { return On.ShowSendEmail && On.ShowSendEmail(); }
  bool ShowSendEmailToContact(int aNAKey, int aOOKey) override
  {
    return On.ShowSendEmailToContact && On.ShowSendEmailToContact(aNAKey, aOOKey);
  }
  bool ShowSendEmailToKeys(const QStringList &aNAKeys) override
  {
    return On.ShowSendEmailToKeys && On.ShowSendEmailToKeys(aNAKeys);
  }
  bool ShowSendEmailToAddresses(const TDblStrList &aPairs, int aOOKey) override
  {
    return On.ShowSendEmailToAddresses && On.ShowSendEmailToAddresses(aPairs, aOOKey);
  }
  bool ShowSendEmailToGroup(int aGRKey) override { return On.ShowSendEmailToGroup && On.ShowSendEmailToGroup(aGRKey); }
  bool ShowSendEmailToCallList(int aCLKey) override
  {
    return On.ShowSendEmailToCallList && On.ShowSendEmailToCallList(aCLKey);
  }
  bool ShowReceivedEmail(const QString &aMsgId) override
  {
    return On.ShowReceivedEmail && On.ShowReceivedEmail(aMsgId);
  }
  void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) override
  {
    // There is no result to fall back on, so without a script the call does nothing.
    if (On.OpenContact)
      On.OpenContact(aNAKey, aTabName, aOOKey);
  }
  // Unscripted, nobody is asked: the answer stays as the option gave it.
  bool AskMailDialog(bool &aUseMailSystem, bool &aDoNotAsk) override
  {
    // The test is inverted here: without a script || ends at once with true and leaves both flags
    // as the caller set them. With a script its result counts, so a test can still answer false.
    return !On.AskMailDialog || On.AskMailDialog(aUseMailSystem, aDoNotAsk);
  }
  bool ChooseCallPhone(int aNAKey, QString &aPhoneText) override
  {
    return On.ChooseCallPhone && On.ChooseCallPhone(aNAKey, aPhoneText);
  }
  bool PlaceCall(int aNAKey, const QString &aPhoneText) override
  {
    return On.PlaceCall && On.PlaceCall(aNAKey, aPhoneText);
  }
  // This class keeps no list of open items: an id passed to AddOpenItem is found here if the
  // test's own scripts record it and look it up.
  bool FindOpenItem(const QString &aMsgId) override { return On.FindOpenItem && On.FindOpenItem(aMsgId); }
  void AddOpenItem(const QString &aMsgId, QObject *aWindow) override
  {
    if (On.AddOpenItem)
      On.AddOpenItem(aMsgId, aWindow);
  }
  void RemoveOpenItem(const QString &aMsgId) override
  {
    if (On.RemoveOpenItem)
      On.RemoveOpenItem(aMsgId);
  }
  void ShowGWImport(std::unique_ptr<TQVEmailImport> aImport) override
  {
    // The parameter owns the import. A script takes it over by move; without one it is run here in
    // the automatic mode, left alone in another mode, and then destroyed with the parameter.
    // aImport must not be null when no script is set, since its mode is read.
    if (On.ShowGWImport)
      On.ShowGWImport(std::move(aImport));
    else if (aImport->EIMode() == eiGWAutoContacts)
      aImport->RunGWAuto();
  }
  bool OpenOLBatch(TQVEmailImport *aBatch) override { return On.OpenOLBatch && On.OpenOLBatch(aBatch); }
  bool ShowOLManualPage(TQVEmailImport *aBatch) override
  {
    return On.ShowOLManualPage && On.ShowOLManualPage(aBatch);
  }
  void SetDatabaseCommandsEnabled(bool aEnabled) override
  {
    if (On.SetDatabaseCommandsEnabled)
      On.SetDatabaseCommandsEnabled(aEnabled);
  }
  bool PickOpportunity(int &aOOKey, const QString &aAddresses) override
  {
    // Without a script aOOKey keeps the value it came in with, so the caller has to go by the
    // result, not the key. The same holds for the pickers below.
    return On.PickOpportunity && On.PickOpportunity(aOOKey, aAddresses);
  }
  bool PickImportGroup(int &aGroupKey, const QString &aPrompt) override
  {
    return On.PickImportGroup && On.PickImportGroup(aGroupKey, aPrompt);
  }
  bool QuickAddContactGetKey(int aConType, int &aKey) override
  {
    return On.QuickAddContactGetKey && On.QuickAddContactGetKey(aConType, aKey);
  }
  bool PickGroupWithName(const QString &aPrompt, int &aGroupKey, QString &aGroupName) override
  {
    return On.PickGroupWithName && On.PickGroupWithName(aPrompt, aGroupKey, aGroupName);
  }
  bool ShowOutlookContactSync() override { return On.ShowOutlookContactSync && On.ShowOutlookContactSync(); }
  QString OutsideMailServer() override { return On.OutsideMailServer ? On.OutsideMailServer() : QString(); }
  bool SendOutsideMail(const QString &aFrom, const QStringList &aTo, const QByteArray &aMessage,
                       QString &aError) override
  {
    // Without a script the result is false and aError stays as it was, so the caller gets no
    // reason along with the refusal.
    return On.SendOutsideMail && On.SendOutsideMail(aFrom, aTo, aMessage, aError);
  }
};
