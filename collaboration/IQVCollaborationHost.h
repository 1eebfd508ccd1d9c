#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QObject;
class TDblStrList;
class TQVEmailImport;
class TQVTask;

// What collaboration asks of the program it runs in: the forms of GroupWise
// mode, the program's own mail windows, the contact window, the list of open
// items, the e-mail import window and its pickers, and the outside mail
// server all live above this library.
//
// Openers answer true once they have shown their window (or the user
// cancelled it); false means the window is not part of this program, which
// the caller tells the user as TQVCollaboration::NotAvailableText().
class IQVCollaborationHost
{
public:
  virtual ~IQVCollaborationHost();

  // -- Scheduling own items, for a contact or for one of its opportunities.
  virtual bool ShowScheduleTask(int aNAKey) = 0;
  virtual bool ShowScheduleAppt(int aNAKey) = 0;
  virtual bool ShowScheduleCallback(int aNAKey) = 0;
  virtual bool ShowScheduleTaskForOpp(int aNAKey, int aOOKey) = 0;
  virtual bool ShowScheduleApptForOpp(int aNAKey, int aOOKey) = 0;
  // A scheduled item of the mailbox, in the form it was made in.
  virtual bool OpenScheduledTask(const std::shared_ptr<TQVTask> &aTask) = 0;
  virtual bool OpenScheduledAppt(const std::shared_ptr<TQVTask> &aTask) = 0;
  virtual bool OpenScheduledCallback(const std::shared_ptr<TQVTask> &aTask) = 0;
  // -- Items received from colleagues.
  virtual bool ShowReceivedTask(const std::shared_ptr<TQVTask> &aTask) = 0;
  virtual bool ShowReceivedAppt(const std::shared_ptr<TQVTask> &aTask) = 0;
  virtual bool ShowReceivedCallback(const std::shared_ptr<TQVTask> &aTask) = 0;
  // -- Assigning to colleagues.
  virtual bool ShowAssignTask(int aNAKey) = 0;
  virtual bool ShowAssignAppt(int aNAKey) = 0;
  virtual bool ShowAssignCallback(int aNAKey) = 0;
  virtual bool ShowAssignTaskForOpp(int aNAKey, int aOOKey) = 0;
  virtual bool ShowAssignApptForOpp(int aNAKey, int aOOKey) = 0;
  // -- Notes and while-you-were-out messages.
  virtual bool ShowNoteReminder(int aNAKey) = 0;
  virtual bool ShowWhileOut(int aNAKey) = 0;
  virtual bool ShowNoteForTask(const std::shared_ptr<TQVTask> &aTask) = 0;
  virtual bool ShowWhileOutMessage(const QString &aMsgId) = 0;
  virtual bool ShowWhileOutForHistory(int aHIKey) = 0;

  // -- The program's own mail windows.
  virtual bool ShowSendEmail() = 0;
  virtual bool ShowSendEmailToContact(int aNAKey, int aOOKey) = 0;
  virtual bool ShowSendEmailToKeys(const QStringList &aNAKeys) = 0;
  // Pairs of contact key (L1) and address (L2).
  virtual bool ShowSendEmailToAddresses(const TDblStrList &aPairs, int aOOKey) = 0;
  virtual bool ShowSendEmailToGroup(int aGRKey) = 0;
  virtual bool ShowSendEmailToCallList(int aCLKey) = 0;
  virtual bool ShowReceivedEmail(const QString &aMsgId) = 0;

  // -- The program's own windows and choices.
  // The contact window at a tab ("Opportunity" with the opportunity, or
  // empty), brought forward when open.
  virtual void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) = 0;
  // Which mail window to use: in the mail-system flag, out the answer and
  // the do-not-ask box; false on Cancel.
  virtual bool AskMailDialog(bool &aUseMailSystem, bool &aDoNotAsk) = 0;
  // One of the contact's phones with its description; false on Cancel.
  virtual bool ChooseCallPhone(int aNAKey, QString &aPhoneText) = 0;
  // The place-a-call window for the contact and a phone text.
  virtual bool PlaceCall(int aNAKey, const QString &aPhoneText) = 0;

  // -- The program's list of open items by message id, so that an item
  // opened twice comes forward instead of opening again.
  // Brings an open window of the id forward: true when there is one.
  virtual bool FindOpenItem(const QString &aMsgId) = 0;
  // Enters a shown window (a widget) under the id.
  virtual void AddOpenItem(const QString &aMsgId, QObject *aWindow) = 0;
  virtual void RemoveOpenItem(const QString &aMsgId) = 0;

  // -- Filing e-mail.
  // Shows a GroupWise import of a manual mode, taking it.
  virtual void ShowGWImport(std::unique_ptr<TQVEmailImport> aImport) = 0;
  // Makes the window of an Outlook batch at its prepare: true when a window
  // took it (it frees the batch with QVCloseOLBatch when it closes); false
  // leaves the batch to be freed once it has run.
  virtual bool OpenOLBatch(TQVEmailImport *aBatch) = 0;
  // Shows the manual page of a finalized Outlook batch: false when no window
  // shows it.
  virtual bool ShowOLManualPage(TQVEmailImport *aBatch) = 0;
  // Disables or enables the main window's database commands.
  virtual void SetDatabaseCommandsEnabled(bool aEnabled) = 0;
  // The opportunity picker of automatic opportunity filing: true and the key
  // on OK.
  virtual bool PickOpportunity(int &aOOKey, const QString &aAddresses) = 0;
  // The group picker of an import's batch group (key in and out); false on
  // Cancel.
  virtual bool PickImportGroup(int &aGroupKey, const QString &aPrompt) = 0;
  // Makes a person (1) or company (2) from the import window and gives its
  // key; false when none was made.
  virtual bool QuickAddContactGetKey(int aConType, int &aKey) = 0;

  // -- The automation service.
  // The contact-folder sync's group choice (prompt, key, name in and out);
  // false on Cancel.
  virtual bool PickGroupWithName(const QString &aPrompt, int &aGroupKey, QString &aGroupName) = 0;
  // The Outlook contact-folder synchronisation window; true when it closed
  // with "&Close".
  virtual bool ShowOutlookContactSync() = 0;

  // -- Mail to outside addresses, which the post office has no gateway for.
  // The SMTP server the options name; empty when they name none, and such
  // mail waits in the outbox.
  virtual QString OutsideMailServer() = 0;
  // Sends one message to the addresses; false with the reason.
  virtual bool SendOutsideMail(const QString &aFrom, const QStringList &aTo, const QByteArray &aMessage,
                               QString &aError) = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller answers as without
// the window (the not-available text, nothing opened, mail kept in the
// outbox) and changes nothing.
IQVCollaborationHost *QVCollaborationHost();
void QVSetCollaborationHost(IQVCollaborationHost *aHost);
