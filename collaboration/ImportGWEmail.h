#pragma once

#include "GWApi.h"
#include "QVCollaboration.h"
#include "QVDateTime.h"
#include "QVGWMessage.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TQVDatamod;
class TQVDBDataFiller;
class TQVHistory;

// Filing e-mail of the mail systems into contact and opportunity history.
enum TEIMode : std::uint8_t {
  eiGWAutoContacts = 0,
  eiGWManualContacts = 1,
  eiGWManualOpps = 2,
  eiOLAutoContacts = 3,
  eiOLManualContacts = 4,
  eiOLManualGroups = 5,
  eiOLAutoOpps = 6,
  eiOLManualOppsContacts = 7,
  eiOLManualOppsGroups = 8,
};

// One e-mail handed over by the add-in, as plain texts.
struct TOLEMail
{
  bool OLIncoming = false;
  QString OLNameList; // one per line, the sender first for a received e-mail
  QString OLEMailList; // the addresses, in the same order
  QString OLSubject;
  QString OLBody;
  QString OLEntryID;
  QString OLSendDate; // the user's short date and time
  QString OLAttachmentNameList;
};

// The e-mails of one manual batch waiting for the user: a fixed queue of
// 100 with its write position and the number left to work through. Each
// batch keeps its own until its window closes, so that a batch arriving
// while an earlier one is still being filed by hand leaves it alone.
constexpr int QVOLEmailQueueSize = 100;
struct TOLEmailQueue
{
  std::array<TOLEMail, QVOLEmailQueueSize> Items;
  int WritePos = 0;
  int Remaining = 0;
};

// The import options of the user's settings. A missing value reads as
// its default: the modes 0 (automatic), the creation question 1, so that
// no contact is made without asking.
struct TQVEmailImportOptions
{
  int OLAddContacts = 0;
  int OLAddOpportunities = 0;
  int OLPromptCreation = 1;
  int OLHandleImport = 0;
  int GWPromptCreation = 1;
  int GWHandleImport = 0;
  int GWAddContacts = 0;
  int GWAddOpportunities = 0;
};
// The values as last read; ReadEmailImportOptions reads the Outlook ones
// in Outlook mode and the GroupWise ones otherwise, the others keeping
// what they held.
TQVEmailImportOptions &EmailImportOptions();
void ReadEmailImportOptions(TQVCollaborationMode aMode);

// A post-office item as the data module reads its names: recipient
// logins become their mailboxes' addresses. The mailboxes come from
// aMailboxes when it was read from the item's post office, else from the
// post office itself.
class TQVPostOfficeGWMessage : public TQVGWMessage
{
public:
  explicit TQVPostOfficeGWMessage(TGWApiMessagePtr aMessage, const TQVMailboxSnapshot *aMailboxes = nullptr);
  QString SenderDisplayName() const override { return fSender.DisplayName; }
  QString SenderEmailAddress() const override { return fSender.EmailAddress; }
  int RecipientCount() const override { return int(fRecipients.size()); }
  QString RecipientDisplayName(int aIndex) const override { return fRecipients.at(aIndex - 1).DisplayName; }
  QString RecipientEmailAddress(int aIndex) const override { return fRecipients.at(aIndex - 1).EmailAddress; }

private:
  TGWApiOwner fSender;
  QList<TGWApiOwner> fRecipients;
};

// A row of the target-contact list of the manual page.
struct TQVTargetContact
{
  int NAKey = -1;
  QString DisplayName;
  bool AddToCompany = false;
};

// What the import window shows of a run; the run calls it, the window
// implements it. Without one nothing is shown.
class TQVEmailImportView
{
public:
  virtual ~TQVEmailImportView() = default;
  virtual void SetTask(const QString &aText) { Q_UNUSED(aText); }
  virtual void SetProgress(int aCurrent, int aTotal)
  {
    Q_UNUSED(aCurrent);
    Q_UNUSED(aTotal);
  }
  virtual void ShowOLEmail(const TOLEMail &aEmail) { Q_UNUSED(aEmail); }
  virtual void ShowGWEmail(const TGWApiMessagePtr &aMessage) { Q_UNUSED(aMessage); }
  // The e-mail on display got its default targets.
  virtual void SetTargets(const QList<TQVTargetContact> &aTargets) { Q_UNUSED(aTargets); }
  virtual QList<TQVTargetContact> Targets() { return {}; }
  // The opportunity chosen in the grid; below 0 for none.
  virtual int SelectedOpportunity() { return -1; }
  // The grid's e-mail filter for the GroupWise opportunity page.
  virtual void SetOpportunityFilter(const QString &aAddresses) { Q_UNUSED(aAddresses); }
  virtual void SetTargetsEnabled(bool aEnabled) { Q_UNUSED(aEnabled); }
  virtual void ShowSaveAll() {}
  virtual void AutoRunFinished() {}
  virtual void PageFinished() {}
  virtual void ImportCompleted() {}
};

// One import: a GroupWise list or an Outlook batch, with what the run
// found. The import window owns one and drives its manual work.
class TQVEmailImport
{
  Q_DECLARE_TR_FUNCTIONS(TQVEmailImport)

public:
  TQVEmailImport(TEIMode aMode, TQVDatamod *aDatamod);
  ~TQVEmailImport();

  TEIMode EIMode() const { return fEIMode; }
  void SetView(TQVEmailImportView *aView) { fView = aView; }

  // -- What reaches the desktop; tests record it ------------------------
  // Opens a plain-text file with the desktop's viewer (by default the
  // desktop's own).
  using TFileOpener = std::function<bool(const QString &aPath)>;
  static void SetFileOpener(TFileOpener aOpener);
  // Starts a program with its arguments (no shell; by default detached).
  using TLauncher = std::function<bool(const QString &aProgram, const QStringList &aArguments)>;
  static void SetLauncher(TLauncher aLauncher);
  // The program's opportunity picker (IQVCollaborationHost): true and the
  // key on OK; false without one.
  static bool SelectOpportunity(int &aOOKey, const QString &aAddresses = QString());

  // The e-mail import log file and the folder of the error logs.
  static QString ImportLogPath();
  static QString ErrorLogFolder();

  // -- Shared steps ------------------------------------------------------
  // The create-right notice: shown when the user may not create contacts.
  void CreateRightNotice();
  // The security group and the batch group questions.
  void AskBatchQuestions(bool aSecurityGroup, bool aBatchGroup);
  // The contact an e-mail goes to, found or (where allowed) created; -1
  // for none. Ambiguous addresses add their lines to aErrorLog.
  int FindTargetContact(const QString &aDisplayName, const QString &aEmail, const QString &aSubject,
                        QStringList &aErrorLog);
  void JoinBatchGroup(int aNAKey);
  bool AlreadyImported(const QString &aMsgId, bool aOpportunity);
  // The note of a filed e-mail: the From and To lines when asked, the
  // body, the attachments.
  static QString NoteText(bool aWithFromTo, const QString &aFromName, const QString &aFromEmail,
                          const QStringList &aToNames, const QStringList &aToEmails, const QString &aBody,
                          const QStringList &aAttachments);
  // A message id or entry id the history can carry: one line, not empty,
  // within the column's width.
  static bool ValidMsgId(const QString &aId, QString &aReason);
  // The send date as the add-in writes it; empty text is "now".
  static bool ReadSendDate(const QString &aText, TDateTime &aValue);
  static QString ListText(const QStringList &aLines);

  // -- Filing (each e-mail in one transaction, the duplicate test again
  // inside it; false when nothing was written) --------------------------
  enum TFiled { fdFiled, fdAlreadyImported, fdRefused, fdFailed };
  TFiled FileForContacts(TQVHistory &aHistory, const QStringList &aNAKeys);
  TFiled FileToOpportunity(TQVHistory &aOppHistory, int aOOKey, const QList<int> &aContactKeys);
  // A received e-mail's history for one contact, with the Modify check.
  TFiled SaveForContact(TQVHistory &aHistory, int aNAKey);

  // -- GroupWise ---------------------------------------------------------
  void SetGWList(const QStringList &aIds, const QString &aOwnerEmail);
  const QStringList &GWMesgIDList() const { return fGWMesgIDList; }
  TGWApiMessagePtr ReadGWMessage(const QString &aId);
  // The automatic run over the whole list, with its closing messages.
  void RunGWAuto();
  // The manual pages: the e-mail at fManCurEmail.
  enum TGWState { gwNotRetrieved, gwRetrieved, gwAlreadyImported };
  TGWState ShowGWEmail(int aIndex);
  int ManCurEmail() const { return fManCurEmail; }
  void NextGWEmail();
  // "&Save Email" of the GroupWise pages; false when the e-mail stays.
  bool SaveGWEmail();
  bool GWPageFinished() const { return fGWFinished; }

  // -- Outlook batch -----------------------------------------------------
  // The one open batch, or none.
  static TQVEmailImport *OLBatch();
  void BeginOLBatch(int aEmailCount);
  void AddOLEmail(const TOLEMail &aEmail);
  void FinalizeOLBatch();
  // The manual page's procedures.
  void SaveOLEmail(bool aSaveAll);
  void SkipOLEmail();
  bool Completed() const { return fCompleted; }
  int EmailIndex() const { return fEmailIndex; }
  const TOLEmailQueue &Queue() const { return fQueue; }
  // E-mails that did not fit the queue, for the next round.
  int Waiting() const { return int(fOverflow.size()); }
  QList<TQVTargetContact> DefaultTargets(const QStringList &aNames, const QStringList &aEmails);

  // What the run collected, for tests and the window.
  const QStringList &ErrorLog() const { return fErrorLog; }
  const QStringList &ImportedList() const { return fImportedList; }
  const QStringList &RefusedList() const { return fRefusedList; }
  bool LogCreated() const { return fLogCreated; }
  QString LastErrorLogFile() const { return fLastErrorLogFile; }

private:
  TQVDBDataFiller *filler() const;
  QString creator() const;
  void buildHistory(TQVHistory &aHistory, const TGWApiMessagePtr &aMessage);
  // The message's names, its mailboxes read once per import.
  TQVPostOfficeGWMessage messageNames(const TGWApiMessagePtr &aMessage);
  void buildHistory(TQVHistory &aHistory, const TGWApiMessagePtr &aMessage, const TQVPostOfficeGWMessage &aNames);
  bool buildHistory(TQVHistory &aHistory, const TOLEMail &aEmail, bool aWithFromTo);
  void counterparts(const TGWApiMessagePtr &aMessage, const TQVPostOfficeGWMessage &aNames, QStringList &aPeople,
                    QStringList &aEmails);
  void fileGWAuto(const TGWApiMessagePtr &aMessage);
  void fileOLAuto(const TOLEMail &aEmail);
  void fileOLOpp(const TOLEMail &aEmail);
  bool checkOLEmail(const TOLEMail &aEmail);
  void queueOLEmail(const TOLEMail &aEmail);
  void repairPrimaries(int aNAKey);
  QStringList targetKeys(const QList<TQVTargetContact> &aTargets);
  TFiled inTransaction(const QString &aMsgId, bool aOpportunity, const std::function<bool()> &aSave);
  // After a refused or failed save: the mail is filed now, by another
  // program that got there first.
  bool filedMeanwhile(const QString &aMsgId, bool aOpportunity);
  void offerErrorLog();
  void showClosingLists(const QStringList &aNotRetrieved);
  void showOLEmail(int aIndex);
  void markCompleted();
  bool nextRound();
  void refuse(const TOLEMail &aEmail, const QString &aReason);

  TEIMode fEIMode;
  TQVDatamod *fDatamod;
  TQVEmailImportView *fView = nullptr;
  QStringList fGWMesgIDList;
  QString fOwnerEmailAddress;
  int fManCurEmail = 0;
  TGWApiMessagePtr fManCurGWMsg;
  bool fGWFinished = false;
  bool fLogCreated = false;
  int fSecurityGroupKey = -1;
  int fGroupMembershipSelectorKey = -1;
  QStringList fImportedList;
  QStringList fErrorLog;
  QStringList fRefusedList;
  int fEmailCount = 0;
  int fEmailIndex = 0;
  int fHandled = 0; // e-mails handed over in this batch
  bool fSaveAll = false;
  bool fCompleted = false;
  TOLEmailQueue fQueue;
  QList<TOLEMail> fOverflow;
  QString fLastErrorLogFile;
  std::unique_ptr<TQVMailboxSnapshot> fMailboxes;
};

// The entry routines the automation server and the main window call.
// The GroupWise ones return before the import runs.
void ImportGWEmailAutoContacts(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress);
void ImportGWEmailManualContacts(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress);
void ImportGWEmailManualOpps(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress);
void PrepareOLEmailImport(TEIMode aMode, int aEmailCount);
void AddOLEmail(const TOLEMail &aEmail);
// False when no batch was prepared (the message has been shown).
bool FinalizeOLEmailImport();

// The import window is the program's (IQVCollaborationHost): it shows a
// GroupWise import or an Outlook batch. Without it GroupWise imports run
// their automatic mode only and manual modes are not offered.

// Frees the batch (the window closed).
void QVCloseOLBatch(TQVEmailImport *aBatch);
