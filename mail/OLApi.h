#pragma once

#include "GWApi.h"

#include <QString>
#include <memory>

// The other mail system's object model as the system uses it, over the
// same post office. Items are made unsaved and enter the mailbox's default
// folder of their kind when saved. Raises TQVMailError where automation
// raises.

// Item kinds of CreateItem.
enum TOLItemKind
{
  olkMail = 0,
  olkAppointment = 1,
  olkContact = 2,
  olkTask = 3,
  olkNote = 5,
};

// Default folders of GetDefaultFolder.
enum TOLDefaultFolder
{
  oldfInbox = 6,
  oldfCalendar = 9,
  oldfContacts = 10,
  oldfJournal = 11,
  oldfNotes = 12,
  oldfTasks = 13,
};

class TOLApiApplication;
class TOLApiItem;
using TOLApiItemPtr = std::shared_ptr<TOLApiItem>;

class TOLApiFolder
{
public:
  TOLApiFolder(TGWApiAccountPtr aAccount, TGWApiFolderPtr aFolder, int aKind)
      : fAccount(std::move(aAccount)), fFolder(std::move(aFolder)), fKind(aKind)
  {
  }
  int Kind() const { return fKind; }
  QString Name() const { return fFolder->Name(); }
  QString StoreID() const { return fAccount->Login(); }
  QList<TOLApiItemPtr> Items();
  // Shows the folder through the installed display; false without one.
  bool Display();
  TGWApiFolderPtr Folder() const { return fFolder; }

private:
  TGWApiAccountPtr fAccount;
  TGWApiFolderPtr fFolder;
  int fKind;
};
using TOLApiFolderPtr = std::shared_ptr<TOLApiFolder>;

class TOLApiItem
{
public:
  TOLApiItem(TGWApiAccountPtr aAccount, const TQVMailItem &aItem, int aFolderKind);

  QString EntryID() const { return fItem.MessageId; }
  QString MessageClass() const { return fItem.ClassName; }
  QString Subject() const { return fItem.Subject; }
  void SetSubject(const QString &aValue) { fItem.Subject = aValue; fSaved = false; }
  QString Body() const { return fItem.PlainText; }
  void SetBody(const QString &aValue) { fItem.PlainText = aValue; fSaved = false; }
  QString To() const;
  void SetTo(const QString &aAddresses);
  QDateTime Start() const { return fItem.StartDate; }
  void SetStart(const QDateTime &aValue) { fItem.StartDate = aValue; fSaved = false; }
  QDateTime End() const { return fItem.EndDate; }
  void SetEnd(const QDateTime &aValue) { fItem.EndDate = aValue; fSaved = false; }
  QDateTime DueDate() const { return fItem.DueDate; }
  void SetDueDate(const QDateTime &aValue) { fItem.DueDate = aValue; fSaved = false; }
  QString Location() const { return fItem.Place; }
  void SetLocation(const QString &aValue) { fItem.Place = aValue; fSaved = false; }
  // A task handed to someone else, and an appointment to which others are
  // invited (meeting status 1).
  // Kept as custom fields whose names the item's text form can carry.
  void Assign() { fItem.Fields.insert(QLatin1String(kAssignedField), QStringLiteral("1")); fSaved = false; }
  bool Assigned() const { return IsAssigned(fItem); }
  void SetMeetingStatus(int aValue) { fItem.Fields.insert(QLatin1String(kMeetingStatusField), QString::number(aValue)); fSaved = false; }
  int MeetingStatus() const { return MeetingStatusOf(fItem); }
  static constexpr const char *kAssignedField = "OLSTATE-ASSIGNED";
  static constexpr const char *kMeetingStatusField = "OLSTATE-MEETINGSTATUS";
  static bool IsAssigned(const TQVMailItem &aItem) { return aItem.Fields.value(QLatin1String(kAssignedField)) == QLatin1String("1"); }
  static int MeetingStatusOf(const TQVMailItem &aItem) { return aItem.Fields.value(QLatin1String(kMeetingStatusField)).toInt(); }
  // The receiving mailbox's display name for a received item; empty for
  // items not received.
  QString ReceivedByName() const;
  QString SenderName() const;
  QString SenderEmailAddress() const;
  QDateTime LastModificationTime() const { return fItem.ModifiedDate; }
  bool Saved() const { return fSaved; }
  void Save();
  // An assigned task or a meeting: saves the user's own copy and sends a
  // copy to the recipients through the post office, as a GroupWise-mode
  // item goes. Raises when there are none or one does not resolve.
  void Send();
  // Shows the item through the installed display (modal: returns when
  // closed); false without one.
  bool Display(bool aModal);

  // A named property of the item (a contact's FirstName, CompanyName,
  // Email1Address, ...) as text; a missing one reads empty.
  QString Property(const QString &aName) const;
  void SetProperty(const QString &aName, const QString &aValue);

  // User properties (type 1: text): a missing one comes back empty.
  bool HasUserProperty(const QString &aName) const;
  QString UserProperty(const QString &aName) const;
  void AddUserProperty(const QString &aName, const QString &aValue);
  void RemoveUserProperty(const QString &aName);

  const TQVMailItem &Item() const { return fItem; }
  TGWApiAccountPtr Account() const { return fAccount; }

private:
  TGWApiAccountPtr fAccount;
  TQVMailItem fItem;
  int fFolderKind;
  bool fSaved = false;
};

struct TOLApiUser
{
  QString Name;
  QString Address;
};

// What shows the model's items and folders; the program's mail host
// gives the post office's windows.
class TOLDisplay
{
public:
  virtual ~TOLDisplay() = default;
  virtual bool DisplayItem(TOLApiItem &aItem, bool aModal) = 0;
  virtual bool DisplayFolder(TOLApiFolder &aFolder) = 0;
};

class TOLApiNamespace
{
public:
  explicit TOLApiNamespace(TGWApiAccountPtr aAccount) : fAccount(std::move(aAccount)) {}
  TOLApiUser CurrentUser() const;
  TOLApiFolderPtr GetDefaultFolder(int aFolder);
  // Raises when there is no such item in the store.
  TOLApiItemPtr GetItemFromID(const QString &aEntryID, const QString &aStoreID);

private:
  TGWApiAccountPtr fAccount;
};

class TOLApiApplication
{
public:
  TOLApiApplication(const TQVPostOfficeLocation &aLocation, TQVMailLoginPrompt *aPrompt);
  ~TOLApiApplication();

  // The mail host's display windows; nullptr without them.
  static TOLDisplay *Display();

  // Logs in to the post office, asking through the prompt; raises when it
  // cannot be opened or the user cancels.
  void Connect();
  void Connect(const QString &aLogin, const QString &aPassword);
  // The remembered login first, asking when it does not fit.
  void ConnectOrAsk(const QString &aLogin, const QString &aPassword);
  void Disconnect();
  bool Connected() const;
  // The model's version text; its major version decides what callers do.
  QString Version() const { return QStringLiteral("14.0.0.0"); }
  // Only "MAPI".
  std::shared_ptr<TOLApiNamespace> GetNamespace(const QString &aType);
  TOLApiItemPtr CreateItem(int aKind);

private:
  TGWApiSession fSession;
  bool fConnected = false;
};

// The default folder a kind of item is saved into, and its name.
int QVOLFolderOfKind(int aItemKind);
QString QVOLFolderName(int aFolder);
