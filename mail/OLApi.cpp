/*
 * Puts an object model of folders, items and a namespace over the post office's own API session.
 * TOLApiApplication holds the session; once connected it hands the root account to the namespace
 * and to new items, and folders and items keep that account for their work. An item is a detached
 * copy: its setters change the copy and clear fSaved, and the change reaches the post office with
 * Save or Send. The windows are found through the installed mail host, and without them Display of
 * a folder or item returns false.
 */
#include "OLApi.h"
#include "IQVMailHost.h"

namespace {

// Field names travel as header and property names of the item's text,
// where a colon would end the name: the prefixes use a hyphen.
const char *const kUserPropertyPrefix = "UP-";
// Keeps named properties apart from user properties in the one Fields map: "Color" is "OL-COLOR"
// here and "UP-COLOR" there. The state fields beginning "OLSTATE-" match neither prefix, so
// Property and UserProperty cannot reach them.
const char *const kPropertyPrefix = "OL-";

QString classOfKind(int aKind)
{
  switch (aKind) {
  case olkAppointment:
    return QStringLiteral("IPM.Appointment");
  case olkContact:
    return QStringLiteral("IPM.Contact");
  case olkTask:
    return QStringLiteral("IPM.Task");
  case olkNote:
    return QStringLiteral("IPM.StickyNote");
  default:
    return QStringLiteral("IPM.Note");
  }
}

// Finds the folder directly under the root by its name, whatever the case, and adds it when it is
// missing. Asking for a default folder can therefore write to the post office. The inbox is the
// root folder itself, and a number without a name, such as 7, raises.
TGWApiFolderPtr defaultFolder(const TGWApiAccountPtr &aAccount, int aFolder)
{
  const QString name = QVOLFolderName(aFolder);
  if (name.isEmpty())
    throw TQVMailError(QStringLiteral("There is no default folder %1.").arg(aFolder));
  TGWApiFolderPtr root = aAccount->RootFolder();
  if (aFolder == oldfInbox)
    return root;
  for (const TGWApiFolderPtr &f : root->Folders())
    if (f->Name().compare(name, Qt::CaseInsensitive) == 0)
      return f;
  return root->AddFolder(name, name);
}

} // namespace

int QVOLFolderOfKind(int aItemKind)
{
  switch (aItemKind) {
  case olkAppointment:
    return oldfCalendar;
  case olkContact:
    return oldfContacts;
  case olkTask:
    return oldfTasks;
  case olkNote:
    return oldfNotes;
  default:
    return oldfInbox;
  }
}

// defaultFolder both looks up and creates folders by these names, so a changed name would leave
// the old folder and its items behind. A number not listed gives an empty name, which
// defaultFolder turns into an error.
QString QVOLFolderName(int aFolder)
{
  switch (aFolder) {
  case oldfInbox:
    return QStringLiteral("Inbox");
  case oldfCalendar:
    return QStringLiteral("Calendar");
  case oldfContacts:
    return QStringLiteral("Contacts");
  case oldfJournal:
    return QStringLiteral("Journal");
  case oldfNotes:
    return QStringLiteral("Notes");
  case oldfTasks:
    return QStringLiteral("Tasks");
  default:
    return QString();
  }
}

// --- Folder and item -----------------------------------------------------------

QList<TOLApiItemPtr> TOLApiFolder::Items()
{
  QList<TOLApiItemPtr> result;
  for (const TGWApiMessagePtr &m : fFolder->Messages()) {
    // Each call copies the messages into new items, so a change to one item does not show in
    // another until it is saved and read again.
    auto item = std::make_shared<TOLApiItem>(fAccount, m->Item(), fKind);
    result << item;
  }
  return result;
}

bool TOLApiFolder::Display()
{
  TOLDisplay *display = TOLApiApplication::Display();
  return display && display->DisplayFolder(*this);
}

TOLApiItem::TOLApiItem(TGWApiAccountPtr aAccount, const TQVMailItem &aItem, int aFolderKind)
    : fAccount(std::move(aAccount)), fItem(aItem), fFolderKind(aFolderKind), fSaved(!aItem.MessageId.isEmpty())
{
}

QString TOLApiItem::To() const
{
  QStringList names;
  for (const TQVMailRecipient &r : fItem.Recipients)
    if (r.TargetType == mttTo)
      names << (r.Address.isEmpty() ? r.DisplayName : r.Address);
  return names.join(QLatin1String("; "));
}

void TOLApiItem::SetTo(const QString &aAddresses)
{
  // Replaces the To recipients alone: copy recipients are kept and now stand before the new ones.
  // "a; b", the form To returns, gives two recipients.
  QList<TQVMailRecipient> kept;
  for (const TQVMailRecipient &r : fItem.Recipients)
    if (r.TargetType != mttTo)
      kept << r;
  for (const QString &a : aAddresses.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    kept << TQVMailRecipient{a.trimmed(), QString(), mttTo, false};
  fItem.Recipients = kept;
  fSaved = false;
}

QString TOLApiItem::ReceivedByName() const
{
  return fItem.BoxType == mboxIncoming ? fAccount->Owner().DisplayName : QString();
}

QString TOLApiItem::SenderName() const
{
  TGWApiMessage m(fAccount, fItem);
  return m.Sender().DisplayName;
}

QString TOLApiItem::SenderEmailAddress() const
{
  TGWApiMessage m(fAccount, fItem);
  return m.Sender().EmailAddress;
}

void TOLApiItem::Save()
{
  QString error;
  TQVPostOffice *po = fAccount->Store()->PostOffice.get();
  // The missing id, not fSaved, decides that the item is new. Only then are the mailbox, folder,
  // box and sender filled in; a stored item is written back with the ones it has.
  if (fItem.MessageId.isEmpty()) {
    fItem.Mailbox = fAccount->Login();
    fItem.FolderId = defaultFolder(fAccount, fFolderKind)->Id();
    fItem.BoxType = mboxPersonal;
    fItem.FromText = fAccount->Owner().DisplayName;
    fItem.FromAddress = fAccount->Owner().EmailAddress;
    if (!po->AddItem(fItem, error))
      throw TQVMailError(error);
  } else if (!po->SaveItem(fItem, error)) {
    throw TQVMailError(error);
  }
  fSaved = true;
}

void TOLApiItem::Send()
{
  if (fItem.Recipients.isEmpty())
    throw TQVMailError(QStringLiteral("The item has no recipients."));
  // The item, the copy made for the sending and the sending are one
  // transaction of the post office: a kill on the way leaves neither a
  // half-saved item nor a draft waiting.
  const TQVMailItem before = fItem;
  // Save changes the item in memory too, which the rollback cannot undo, so both are put back by
  // hand. Otherwise a failed first Send would leave the item looking saved.
  const bool wasSaved = fSaved;
  try {
    fAccount->InOneTransaction([&] {
      Save();
      TGWApiMessage own(fAccount, fItem);
      own.Clone()->SendOrDiscard();
    });
  } catch (const TQVMailError &) {
    // What Save stored went back with the transaction.
    fItem = before;
    fSaved = wasSaved;
    throw;
  }
}

bool TOLApiItem::Display(bool aModal)
{
  TOLDisplay *display = TOLApiApplication::Display();
  return display && display->DisplayItem(*this, aModal);
}

QString TOLApiItem::Property(const QString &aName) const
{
  return fItem.Fields.value(QLatin1String(kPropertyPrefix) + aName.toUpper());
}

void TOLApiItem::SetProperty(const QString &aName, const QString &aValue)
{
  // Names are upper-cased because both text forms give field names back in upper case: "FirstName"
  // is kept and found as "OL-FIRSTNAME".
  const QString key = QLatin1String(kPropertyPrefix) + aName.toUpper();
  if (fItem.Fields.value(key) == aValue && (fItem.Fields.contains(key) || aValue.isEmpty()))
    return;
  if (aValue.isEmpty())
    fItem.Fields.remove(key);
  else
    fItem.Fields.insert(key, aValue);
  fSaved = false;
}

bool TOLApiItem::HasUserProperty(const QString &aName) const
{
  return fItem.Fields.contains(QLatin1String(kUserPropertyPrefix) + aName.toUpper());
}

QString TOLApiItem::UserProperty(const QString &aName) const
{
  return fItem.Fields.value(QLatin1String(kUserPropertyPrefix) + aName.toUpper());
}

void TOLApiItem::AddUserProperty(const QString &aName, const QString &aValue)
{
  // An empty value is stored too, so HasUserProperty then answers true, while SetProperty removes
  // a property set to empty.
  fItem.Fields.insert(QLatin1String(kUserPropertyPrefix) + aName.toUpper(), aValue);
  fSaved = false;
}

void TOLApiItem::RemoveUserProperty(const QString &aName)
{
  fItem.Fields.remove(QLatin1String(kUserPropertyPrefix) + aName.toUpper());
  fSaved = false;
}

// --- Namespace and application ---------------------------------------------------

TOLApiUser TOLApiNamespace::CurrentUser() const
{
  return {fAccount->Owner().DisplayName, fAccount->Owner().EmailAddress};
}

TOLApiFolderPtr TOLApiNamespace::GetDefaultFolder(int aFolder)
{
  return std::make_shared<TOLApiFolder>(fAccount, defaultFolder(fAccount, aFolder), aFolder);
}

TOLApiItemPtr TOLApiNamespace::GetItemFromID(const QString &aEntryID, const QString &aStoreID)
{
  // An empty store id means this account; any other must be its login, which a folder's StoreID
  // returns.
  if (!aStoreID.isEmpty() && aStoreID.compare(fAccount->Login(), Qt::CaseInsensitive) != 0)
    throw TQVMailError(QStringLiteral("The item is not in this store."));
  TGWApiMessagePtr m = fAccount->GetMessage(aEntryID);
  return std::make_shared<TOLApiItem>(fAccount, m->Item(), oldfInbox);
}

TOLApiApplication::TOLApiApplication(const TQVPostOfficeLocation &aLocation, TQVMailLoginPrompt *aPrompt)
    : fSession(aLocation, aPrompt)
{
}

TOLApiApplication::~TOLApiApplication() = default;

TOLDisplay *TOLApiApplication::Display()
{
  IQVMailHost *host = QVMailHost();
  return host ? host->MailDisplay() : nullptr;
}

void TOLApiApplication::Connect()
{
  if (!fSession.LoggedIn())
    fSession.Login();
  fConnected = true;
}

void TOLApiApplication::Connect(const QString &aLogin, const QString &aPassword)
{
  fSession.Login(aLogin, aPassword);
  fConnected = true;
}

void TOLApiApplication::ConnectOrAsk(const QString &aLogin, const QString &aPassword)
{
  if (!fSession.LoggedIn())
    fSession.LoginOrAsk(aLogin, aPassword);
  fConnected = true;
}

void TOLApiApplication::Disconnect()
{
  // The session stays logged in, so a later Connect without a login does not ask again.
  fConnected = false;
}

bool TOLApiApplication::Connected() const
{
  return fConnected && fSession.LoggedIn();
}

std::shared_ptr<TOLApiNamespace> TOLApiApplication::GetNamespace(const QString &aType)
{
  if (aType.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) != 0)
    throw TQVMailError(QStringLiteral("Unknown namespace \"%1\".").arg(aType));
  if (!Connected())
    throw TQVMailError(QStringLiteral("Not connected."));
  return std::make_shared<TOLApiNamespace>(fSession.RootAccount());
}

TOLApiItemPtr TOLApiApplication::CreateItem(int aKind)
{
  if (!Connected())
    throw TQVMailError(QStringLiteral("Not connected."));
  TQVMailItem item;
  item.ClassName = classOfKind(aKind);
  return std::make_shared<TOLApiItem>(fSession.RootAccount(), item, QVOLFolderOfKind(aKind));
}
