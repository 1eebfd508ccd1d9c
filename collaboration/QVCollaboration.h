#pragma once

#include "GW.h"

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
// and it logs in to the mail system of that mode.
class TQVCollaboration
{
  Q_DECLARE_TR_FUNCTIONS(TQVCollaboration)

public:
  TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp, TQVDBDataFiller *aDataFiller);
  ~TQVCollaboration();
  TQVCollaboration(const TQVCollaboration &) = delete;
  TQVCollaboration &operator=(const TQVCollaboration &) = delete;

  TQVCollaborationMode Mode() const { return fMode; }
  TQVOutlookApp *OutlookApp() const { return fOutlookApp; }
  TQVDBDataFiller *DataFiller() const { return fDataFiller; }

  // Logs in to the mail system of the mode (asking the user as needed)
  // and gives the user's address and display name; false in cmNone and
  // while the mail system cannot be reached (the out values are then left
  // as they were).
  bool Login(QString &aEmailAddress, QString &aDisplayName);
  bool LoginNoPrompt(QString &aEmailAddress, QString &aDisplayName);
  bool Logout();

  // The schedule and assign forms (GroupWise) or items (Outlook) for a
  // contact and, where given, an opportunity (-1 for none). Neither mail
  // system can be driven from this platform, so each answers false and
  // changes nothing; the caller then shows NotAvailableText().
  bool ScheduleTask(int aNAKey, int aOOKey);
  bool ScheduleAppt(int aNAKey, int aOOKey);
  bool AssignTask(int aNAKey, int aOOKey);
  bool AssignAppt(int aNAKey, int aOOKey);
  bool ScheduleCallback(int aNAKey);
  bool AssignCallback(int aNAKey);
  bool Note(int aNAKey);

  static QString NotAvailableText();

  // The calendar, and the mail-system items behind stored records: an
  // event's item (an empty identifier opens nothing and is no failure),
  // the e-mail a history entry was filed from, the while-you-were-out
  // message of a history entry. False, as above, while there is no mail
  // system to open them in.
  bool OpenCalendar();
  bool OpenEvent(const QString &aExtId);
  bool OpenEmail(const QString &aMsgInfo);
  bool ShowWhileOutForHistory(int aHIKey);

private:
  TQVCollaborationMode fMode;
  TQVOutlookApp *fOutlookApp;
  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TOL> fOL;
};

// A new while-you-were-out message for a contact; false (and nothing
// shown) while the mail-system forms are not part of this program.
bool ShowWhileOut(int aNAKey);

// Starting e-mail by collaboration mode.
class TQVEmail
{
public:
  TQVEmail() = delete;

  // An e-mail to one contact (aZero is always 0), for an opportunity or -1.
  // False while no mail system can be driven from here.
  static bool DoQVMailContact(int aNAKey, int aZero, int aOOKey);
  // An e-mail to several: contact keys in GroupWise mode, addresses in
  // Outlook mode. False likewise.
  static bool DoQVMailList(const QStringList &aList, int aOOKey);

  // Rebuilds the program's object from an item of its classes; nullptr
  // for another class, an appointment in the sender's box, an item whose
  // window is open (that window comes to the front) or any failure.
  static std::unique_ptr<TQVTask> CreateTaskObjFromGWMessage(const TGWApiMessagePtr &aMessage);
  // What tells whether a window shows the item of a message id, bringing
  // it to the front; the program installs it (nothing is open without).
  using TOpenTaskFinder = std::function<bool(const QString &aMsgId)>;
  static void SetOpenTaskFinder(TOpenTaskFinder aFinder);
};

// Date pairs of the contact windows, and the contact's events against the
// mail system.
class TEvents
{
public:
  TEvents() = delete;
  // A start moved past the end moves the end with it.
  static void StartDateChange(QDate &aFrom, QDate &aTo);
  // An end moved before the start moves the start with it.
  static void DueDateChange(QDate &aFrom, QDate &aTo);
  // Compares the events with the mail system's items; false (nothing
  // changed) while there is no mail system.
  static bool UpdateContactEvents(TQVCollaboration *aCollaboration);
};
