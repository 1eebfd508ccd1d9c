#pragma once

#include "GW.h"
#include "IQVCollaborationHost.h"
#include "OLApi.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVTask;
class TOL;
class TOLApiApplication;

class TQVDBDataFiller;

// Which mail system the open database works beside.
enum TQVCollaborationMode
{
  cmNone = 0,
  cmGW = 1, // GroupWise
  cmOL = 2, // Outlook
};

// The Outlook application object the data module makes for Outlook mode.
// No Outlook exists on this platform, so no such object is ever made; the
// type stands where callers hand one over.
class TQVOutlookApp;

// What this machine offers of the two mail systems: both stand on the
// post office the user set up, and neither is there without one.
class TQVMailSystems
{
public:
  TQVMailSystems() = delete;

  // True when the GroupWise client can be driven from here.
  static bool GroupWiseAvailable();
  // The registered "Outlook.Application\CurVer" text, such as
  // "Outlook.Application.14"; empty when Outlook is not registered.
  static QString OutlookCurVer();
  // The current user's name and address as the object model's namespace
  // gives them (logging in to the post office as needed); false with the
  // reason when that fails.
  static bool OutlookCurrentUser(QString &aName, QString &aAddress, QString &aError);
};

// The one program-wide collaboration object of the open database: its mode
// decides which mail commands, option pages and tab controls are shown,
// and it logs in to the mail system of that mode. In GroupWise mode the
// actions open the program's forms; in Outlook mode they open the mail
// system's own item windows and record the event once the item is saved.
//
// Actions answer true once handled (an item the user closed without saving
// included) and false where the mode has no such action or its window is
// not part of this program, which the caller shows as NotAvailableText().
class TQVCollaboration
{
  Q_DECLARE_TR_FUNCTIONS(TQVCollaboration)

public:
  TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp, TQVDBDataFiller *aDataFiller);
  ~TQVCollaboration();
  TQVCollaboration(const TQVCollaboration &) = delete;
  TQVCollaboration &operator=(const TQVCollaboration &) = delete;

  // The object made last and still alive; the class methods of the mail
  // dispatch take their mode from it.
  static TQVCollaboration *Current();

  TQVCollaborationMode Mode() const { return fMode; }
  // The mode the database asks for, where the program works in another
  // one because that mail system cannot be reached here.
  void SetWantedMode(TQVCollaborationMode aMode) { fWantedMode = aMode; }
  TQVCollaborationMode WantedMode() const { return fWantedMode; }
  TQVOutlookApp *OutlookApp() const { return fOutlookApp; }
  TQVDBDataFiller *DataFiller() const { return fDataFiller; }

  // Logs in to the mail system of the mode (asking the user as needed)
  // and gives the user's address and display name; false in cmNone and
  // while the mail system cannot be reached (the out values are then left
  // as they were).
  bool Login(QString &aEmailAddress, QString &aDisplayName);
  bool LoginNoPrompt(QString &aEmailAddress, QString &aDisplayName);
  bool Logout();

  // The mail system's own new-mail window addressed to the addresses.
  bool Email(const QString &aAddresses);
  // An e-mail of the mail system by its id (and, in Outlook mode, store
  // id): false in cmNone or when it cannot be found.
  bool GetEmailFromID(const QString &aMsgId, const QString &aStoreId, TGWApiMessagePtr *aGWMessage = nullptr,
                      TOLApiItemPtr *aOLItem = nullptr);
  static bool IsEmailIncoming(const TGWApiMessagePtr &aMessage) { return TGW::IsEmailIncoming(aMessage); }
  static bool IsEmailIncoming(const TOLApiItemPtr &aItem);

  // The schedule and assign forms (GroupWise) or items (Outlook) for a
  // contact and, where given, an opportunity (-1 for none).
  bool ScheduleTask(int aNAKey, int aOOKey);
  bool ScheduleAppt(int aNAKey, int aOOKey);
  bool AssignTask(int aNAKey, int aOOKey);
  bool AssignAppt(int aNAKey, int aOOKey);
  bool ScheduleCallback(int aNAKey);
  bool AssignCallback(int aNAKey);
  bool Note(int aNAKey);
  bool WhileOut(int aNAKey);

  // Why a mail-system command does nothing: a GroupWise database without
  // a post office set up here says so, rather than that the feature is
  // missing.
  static QString NotAvailableText();

  // The calendar, and the mail-system items behind stored records: an
  // event's item (an empty identifier opens nothing and is no failure),
  // the e-mail a history entry was filed from, the while-you-were-out
  // message of a history entry.
  bool OpenCalendar();
  bool OpenEvent(const QString &aExtId);
  bool OpenEmail(const QString &aMsgInfo);
  bool ShowWhileOutForHistory(int aHIKey);
  // The task object of an item of the account; none when it cannot be read.
  std::unique_ptr<TQVTask> GetQVTaskFromMsgID(const QString &aMsgId);

  // An Outlook item of a call-back: "Y" in its "IsItemCallback".
  static bool OutLookIsItemCallback(const TOLApiItemPtr &aItem);
  // Writes "QVDB" (the open database, an older one replaced) and "QVGUID"
  // (the contact's control value) on an Outlook item.
  void MarkOutlookItem(TOLApiItem &aItem, int aNAKey);

private:
  // The object model, connected; nullptr with the reason shown.
  TOLApiApplication *olApp();
  bool olTaskOrAppt(int aKind, bool aAssign, int aNAKey, int aOOKey, int aEventType, int aHistType);
  bool olCallback(int aNAKey);
  bool olNote(int aNAKey);
  bool gwForm(bool (IQVCollaborationHost::*aForm)(int), bool (IQVCollaborationHost::*aOppForm)(int, int),
              int aNAKey, int aOOKey);

  TQVCollaborationMode fMode;
  TQVCollaborationMode fWantedMode;
  TQVOutlookApp *fOutlookApp;
  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TOL> fOL;
};

// A new while-you-were-out message for a contact through the current
// collaboration object; false where there is none to show.
bool ShowWhileOut(int aNAKey);

#include "QVEmail.h"
#include "Events.h"
