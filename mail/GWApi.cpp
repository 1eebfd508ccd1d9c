/*
 * Puts an object layer over one TQVPostOffice: a session opens it and logs in, the account it
 * yields hands out folders, messages and address books, and each of these calls back into the same
 * shared store. Failures reported by the post office through an error text are turned into
 * TQVMailError here. Message and entry objects hold a local copy of their data, which is replaced
 * only after the post office has taken a change. A separate part parses text commands and passes
 * them to the mail host's windows, and reports refusals by return value and text instead of
 * raising.
 */
#include "GWApi.h"
#include "IQVMailHost.h"

#include "QVReaderLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace {

const char *const kWorkFolder = "Work In Progress";

} // namespace

// --- Session ---------------------------------------------------------------------

TGWApiSession::TGWApiSession(const TQVPostOfficeLocation &aLocation, TQVMailLoginPrompt *aPrompt)
    : fLocation(aLocation), fPrompt(aPrompt)
{
}

TGWApiSession::~TGWApiSession() = default;

// The prefix is kept in the session as well as in the store, so it may be set before or after the
// post office is opened. Accounts read it from the shared store and see a later change; a
// TGWApiAddressResolver built earlier keeps the prefix it copied.
void TGWApiSession::SetINetPrefix(const QString &aPrefix)
{
  fINetPrefix = aPrefix;
  if (fStore)
    fStore->INetPrefix = aPrefix;
}

// Repeated calls do nothing once a store exists. fStore is assigned only after the open succeeded,
// so a failed attempt leaves it null and the next login tries again.
void TGWApiSession::open()
{
  if (fStore)
    return;
  QString error;
  auto po = TQVPostOffice::Open(fLocation, error);
  if (!po)
    throw TQVMailError(error);
  fStore = std::make_shared<TGWApiStore>();
  fStore->PostOffice = std::move(po);
  fStore->INetPrefix = fINetPrefix;
}

// fAccount is replaced only after acceptance, so a refused login leaves an earlier account in
// place. The acting login equals the mailbox's own login here; only Proxy makes the two differ.
void TGWApiSession::Login(const QString &aLogin, const QString &aPassword)
{
  open();
  TQVMailboxInfo box;
  // One answer for a wrong name and a wrong password, so the prompt does
  // not tell which logins exist.
  QString message;
  if (fStore->PostOffice->Login(aLogin, aPassword, box, message) != TQVPostOffice::TLoginAnswer::Accepted)
    throw TQVMailError(message);
  fAccount = std::make_shared<TGWApiAccount>(fStore, box, box.Login);
}

void TGWApiSession::Login()
{
  // Opening happens before the loop, so a post office that cannot be opened raises at once instead
  // of being shown to the user as a refused password.
  open();
  if (!fPrompt)
    throw TQVMailError(QStringLiteral("Nobody can be asked for a login."));
  QString problem;
  for (;;) {
    QString login, password;
    if (!fPrompt->Ask(login, password, problem))
      throw TQVMailError(QStringLiteral("The login was cancelled."));
    try {
      Login(login, password);
      fPrompt->Accepted(login, password);
      return;
    } catch (const TQVMailError &e) {
      // The refusal is handed to the next Ask, which can show why the last answer failed.
      problem = e.Text();
    }
  }
}

void TGWApiSession::LoginOrAsk(const QString &aLogin, const QString &aPassword)
{
  if (!aLogin.isEmpty() && !aPassword.isEmpty()) {
    // Every TQVMailError is swallowed here, also one from opening the post office. In that case
    // the Login() below calls open() again and raises the problem before anybody is asked.
    try {
      Login(aLogin, aPassword);
      return;
    } catch (const TQVMailError &) {
      // The remembered password no longer fits: ask.
    }
  }
  Login();
}

TGWApiAccountPtr TGWApiSession::RootAccount() const
{
  if (!fAccount)
    throw TQVMailError(QStringLiteral("Not logged in."));
  return fAccount;
}

// Lists are refused because only a user's mailbox can be worked in. One's own mailbox needs no
// grant, and logins are compared without regard to case. The resulting account reads and writes
// the owner's mailbox but carries the caller's login as the acting one.
TGWApiAccountPtr TGWApiSession::Proxy(const QString &aAddress)
{
  const TGWApiAccountPtr self = RootAccount();
  TQVMailboxInfo owner;
  if (!fStore->PostOffice->FindMailbox(aAddress, owner) || owner.Kind != mbkUser)
    throw TQVMailError(QStringLiteral("There is no mailbox \"%1\".").arg(aAddress));
  if (owner.Login.compare(self->Login(), Qt::CaseInsensitive) != 0 &&
      !fStore->PostOffice->HasGrant(owner.Login, self->Login()))
    throw TQVMailError(QStringLiteral("%1 has not granted %2 access to the mailbox.")
                           .arg(owner.DisplayName, self->Owner().DisplayName));
  return std::make_shared<TGWApiAccount>(fStore, owner, self->Login());
}

// --- Account ---------------------------------------------------------------------

TGWApiAccount::TGWApiAccount(TGWApiStorePtr aStore, const TQVMailboxInfo &aMailbox, const QString &aActingLogin)
    : fStore(std::move(aStore)), fMailbox(aMailbox), fActing(aActingLogin)
{
}

TGWApiMessagePtr TGWApiAccount::GetMessage(const QString &aMessageId)
{
  TQVMailItem item;
  QString error;
  bool notFound = false;
  // An empty id is answered as not found without asking the post office, so callers need to handle
  // only one kind of missing item.
  if (aMessageId.isEmpty())
    throw TQVMailNotFound(QStringLiteral("No such item."));
  if (!fStore->PostOffice->LoadItem(fMailbox.Login, aMessageId, item, error, &notFound)) {
    if (notFound)
      throw TQVMailNotFound(error);
    throw TQVMailError(error);
  }
  // shared_from_this requires that the account is itself held by a shared_ptr. The message keeps
  // that pointer, so the account and its store live at least as long as the message.
  return std::make_shared<TGWApiMessage>(shared_from_this(), item);
}

// Mailboxes and lists are tried first; only a text that names neither is tested as an outside
// address.
int TGWApiAccount::ResolveAddress(const QString &aText)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return 0;
  TQVMailboxInfo box;
  if (fStore->PostOffice->FindMailbox(text, box))
    return box.Kind == mbkList ? 2 : 1;
  return TGWApiAddressResolver::ResolveOutside(text, fStore->INetPrefix);
}

TGWApiAddressResolver::TGWApiAddressResolver(TGWApiAccount &aAccount) : fPrefix(aAccount.Store()->INetPrefix)
{
  // The first match wins, as the post office's own look-up takes them:
  // logins, then addresses, then display names.
  const QList<TQVMailboxInfo> boxes = aAccount.Store()->PostOffice->Mailboxes();
  // The field is the outer loop, so all logins are entered before the first address, and all
  // addresses before the first display name. The contains test then keeps the earlier entry: if a
  // list has the login "SALES" and a user has the display name "Sales", the key "SALES" stays 2.
  for (const auto part : {&TQVMailboxInfo::Login, &TQVMailboxInfo::Address, &TQVMailboxInfo::DisplayName})
    for (const TQVMailboxInfo &b : boxes) {
      const QString key = (b.*part).trimmed().toUpper();
      if (!key.isEmpty() && !fKinds.contains(key))
        fKinds.insert(key, b.Kind == mbkList ? 2 : 1);
    }
}

// Answers come from the snapshot taken in the constructor, so a mailbox added later is not known
// to this resolver.
int TGWApiAddressResolver::Resolve(const QString &aText) const
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return 0;
  const auto it = fKinds.constFind(text.toUpper());
  return it != fKinds.constEnd() ? it.value() : ResolveOutside(text, fPrefix);
}

// The prefix must be set and must start the text, in any case. What follows needs exactly one "@"
// with something on both sides: with the prefix "X:", the text "x:ab" gives 0 for having no "@",
// and "x:a@" gives 0 for ending in it.
int TGWApiAddressResolver::ResolveOutside(const QString &aText, const QString &aPrefix)
{
  // An outside address resolves only as the gateway writes it.
  const QString prefix = aPrefix.trimmed();
  const QString text = aText.trimmed();
  if (prefix.isEmpty() || !text.startsWith(prefix, Qt::CaseInsensitive))
    return 0;
  const QString bare = text.mid(prefix.size());
  return bare.count(QLatin1Char('@')) == 1 && !bare.startsWith(QLatin1Char('@')) && !bare.endsWith(QLatin1Char('@'))
             ? 2
             : 0;
}

TGWApiFolderPtr TGWApiAccount::RootFolder()
{
  TQVMailFolderInfo info;
  if (!fStore->PostOffice->FolderInfo(fStore->PostOffice->RootFolderId(fMailbox.Login), info)) {
    // A post office that cannot be reached is no mailbox without a folder.
    const QString unreachable = fStore->PostOffice->ConnectProblem();
    throw TQVMailError(unreachable.isEmpty() ? QStringLiteral("The mailbox has no root folder.")
                                             : QStringLiteral("The post office cannot be reached: ") + unreachable);
  }
  return std::make_shared<TGWApiFolder>(shared_from_this(), info);
}

// Only folders directly under the root are searched. Ignoring case means a folder named "work in
// progress" is used again instead of a second one being added beside it.
TGWApiFolderPtr TGWApiAccount::WorkFolder()
{
  TGWApiFolderPtr root = RootFolder();
  for (const TGWApiFolderPtr &f : root->Folders())
    if (f->Name().compare(QLatin1String(kWorkFolder), Qt::CaseInsensitive) == 0)
      return f;
  return root->AddFolder(QLatin1String(kWorkFolder));
}

bool TGWApiAccount::HasFieldDefinition(const QString &aName, int aType)
{
  return fStore->PostOffice->HasFieldDefinition(fMailbox.Login, aName, aType);
}

void TGWApiAccount::AddFieldDefinition(const QString &aName, int aType)
{
  QString error;
  if (!fStore->PostOffice->AddFieldDefinition(fMailbox.Login, aName, aType, error))
    throw TQVMailError(error);
}

// The post office expects a yes or no with a text, while the API calls inside aWork raise, so the
// lambda turns a TQVMailError into false and its text. The error is raised again below as a plain
// TQVMailError: a TQVMailNotFound from aWork loses its type on the way. Since aWork can run again
// after a lock, whatever it changes in the caller's memory must be restorable by aPutBack.
void TGWApiAccount::InOneTransaction(const std::function<void()> &aWork, const std::function<void()> &aPutBack)
{
  QString error;
  const bool ok = fStore->PostOffice->InOneTransaction(
      [&](QString &aError) {
        try {
          aWork();
          return true;
        } catch (const TQVMailError &e) {
          aError = e.Text();
          return false;
        }
      },
      error, aPutBack);
  if (!ok)
    throw TQVMailError(error);
}

QStringList TGWApiAccount::AddressBookEntries()
{
  return fStore->PostOffice->AddressBookVCards();
}

// Unreadable items are dropped without a notice here; Messages can report them for a folder. The
// mark lives outside the loop because it carries the position from one page to the next.
QList<TGWApiMessagePtr> TGWApiAccount::AllMessages()
{
  QList<TGWApiMessagePtr> result;
  TQVMailPageMark mark;
  for (;;) {
    QList<TQVMailItemRow> rows;
    QString error;
    if (!fStore->PostOffice->MailboxItemsPage(fMailbox.Login, mark, TGWApiFolder::kPageRows, rows, error))
      throw TQVMailError(error);
    for (const TQVMailItemRow &row : rows)
      if (row.Error.isEmpty())
        result << std::make_shared<TGWApiMessage>(shared_from_this(), row.Item);
    // A page that is not full is the last one. Unreadable rows still count towards its size, so
    // they cannot end the reading early. With 200 items, two full pages are followed by an empty
    // third one that ends the loop.
    if (rows.size() < TGWApiFolder::kPageRows)
      return result;
  }
}

// --- Folder ----------------------------------------------------------------------

TGWApiFolder::TGWApiFolder(TGWApiAccountPtr aAccount, const TQVMailFolderInfo &aInfo)
    : fAccount(std::move(aAccount)), fInfo(aInfo)
{
}

QList<TGWApiFolderPtr> TGWApiFolder::Folders()
{
  QList<TGWApiFolderPtr> result;
  for (const TQVMailFolderInfo &f : fAccount->Store()->PostOffice->SubFolders(fInfo.Id))
    result << std::make_shared<TGWApiFolder>(fAccount, f);
  return result;
}

TGWApiFolderPtr TGWApiFolder::AddFolder(const QString &aName, const QString &aDescription)
{
  TQVMailFolderInfo info;
  QString error;
  if (!fAccount->Store()->PostOffice->AddFolder(fInfo.Id, aName, aDescription, info, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiFolder>(fAccount, info);
}

// Any kind other than mboxPersonal makes a draft, including the default of -1. The item is stored
// at once, so the returned message already exists in the post office before a subject or recipient
// is set.
TGWApiMessagePtr TGWApiFolder::AddMessage(const QString &aClassName, int aKind)
{
  TQVMailItem item;
  item.Mailbox = fAccount->Login();
  item.FolderId = fInfo.Id;
  item.ClassName = aClassName;
  item.BoxType = aKind == mboxPersonal ? mboxPersonal : mboxDraft;
  item.Personal = aKind == mboxPersonal;
  QString error;
  if (!fAccount->Store()->PostOffice->AddItem(item, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiMessage>(fAccount, item);
}

QList<TGWApiMessagePtr> TGWApiFolder::Messages(QStringList *aProblems)
{
  QList<TGWApiMessagePtr> result;
  TQVMailPageMark mark;
  for (;;) {
    QList<TQVMailItemRow> rows;
    QString error;
    if (!fAccount->Store()->PostOffice->FolderItemsPage(fInfo.Id, mark, kPageRows, rows, error))
      throw TQVMailError(error);
    for (const TQVMailItemRow &row : rows) {
      // A bad row costs only itself: its reason is passed on if the caller gave a list, and the
      // remaining rows are still read.
      if (!row.Error.isEmpty()) {
        if (aProblems)
          *aProblems << row.Error;
        continue;
      }
      result << std::make_shared<TGWApiMessage>(fAccount, row.Item);
    }
    if (rows.size() < kPageRows)
      return result;
  }
}

// --- Message ---------------------------------------------------------------------

TGWApiMessage::TGWApiMessage(TGWApiAccountPtr aAccount, const TQVMailItem &aItem)
    : fAccount(std::move(aAccount)), fItem(aItem)
{
}

// The name and address are looked up at the time of the call. A sender whose mailbox can no longer
// be found gives the same empty answer as an item without a sender.
TGWApiOwner TGWApiMessage::Sender() const
{
  TQVMailboxInfo box;
  if (fItem.Sender.isEmpty() || !fAccount->Store()->PostOffice->FindMailbox(fItem.Sender, box))
    return {};
  return {box.Address, box.DisplayName};
}

// Change hands in an edited copy, and fItem takes it over only after the post office has saved it.
// When the save raises, this object still shows its previous state.
void TGWApiMessage::save(TQVMailItem &aItem)
{
  QString error;
  if (!fAccount->Store()->PostOffice->SaveItem(aItem, error))
    throw TQVMailError(error);
  fItem = aItem;
}

// Fields are kept under upper-case names, so the look-up ignores case. Asking with a type other
// than 1 raises the same error as a missing field.
QString TGWApiMessage::FieldValue(const QString &aName, int aType) const
{
  if (aType != 1 || !fItem.Fields.contains(aName.toUpper()))
    throw TQVMailError(QStringLiteral("The item has no field \"%1\".").arg(aName));
  return fItem.Fields.value(aName.toUpper());
}

void TGWApiMessage::AddField(const QString &aName, int aType, const QString &aValue)
{
  if (aType != 1)
    throw TQVMailError(QStringLiteral("Only text fields are kept."));
  // The mailbox must define the field first, through the account's AddFieldDefinition; otherwise
  // the item is left unchanged.
  if (!fAccount->HasFieldDefinition(aName, aType))
    throw TQVMailError(QStringLiteral("The mailbox defines no field \"%1\".").arg(aName));
  Change([&](TQVMailItem &i) { i.Fields.insert(aName.toUpper(), aValue); });
}

void TGWApiMessage::AddRecipient(const QString &aAddress, const QString &aName, TQVMailTargetType aType)
{
  Change([&](TQVMailItem &i) { i.Recipients << TQVMailRecipient{aAddress, aName, aType, false}; });
}

// A list is recorded by its login, a user by the address. A name that is not found does not raise:
// it is kept with an empty address and marked false, and the problem only shows when the draft is
// sent.
void TGWApiMessage::AddRecipientByDisplayName(const QString &aName, TQVMailTargetType aType)
{
  TQVMailboxInfo box;
  const bool found = fAccount->Store()->PostOffice->FindMailbox(aName, box);
  Change([&](TQVMailItem &i) {
    i.Recipients << TQVMailRecipient{found ? (box.Kind == mbkList ? box.Login : box.Address) : QString(), aName,
                                     aType, found};
  });
}

void TGWApiMessage::ClearRecipients()
{
  Change([](TQVMailItem &i) { i.Recipients.clear(); });
}

void TGWApiMessage::AddAttachment(const QString &aPath, const QString &aName)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly))
    throw TQVMailError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(aPath, file.errorString()));
  // An attachment larger than the largest message could not be read back.
  QByteArray bytes;
  QString refusal;
  if (!QVReadFileWithin(file, QVReaderLimits::MailMessage, bytes, refusal))
    throw TQVMailError(refusal);
  // The attachment carries two names: the file's own name without its folder, and the name given
  // by the caller, which falls back to the file's own when empty.
  TQVMailAttachment a{QFileInfo(aPath).fileName(), aName.isEmpty() ? QFileInfo(aPath).fileName() : aName,
                      std::move(bytes)};
  Change([&](TQVMailItem &i) { i.Attachments << a; });
}

// The copy starts as a full duplicate, so everything that belongs to the original's life in a
// mailbox is reset: its state flags, each recipient's answer, its sender, draft id and creation
// date. Recipients, subject and the other content stay. The original's id is passed separately as
// the source of the copy.
TGWApiMessagePtr TGWApiMessage::Clone()
{
  TQVMailItem copy = fItem;
  copy.BoxType = mboxDraft;
  copy.Opened = copy.Read = copy.Accepted = copy.Deleted = copy.Undelivered = false;
  for (TQVMailRecipient &r : copy.Recipients)
    r.Answer = manNone;
  copy.Sender.clear();
  copy.DraftId.clear();
  copy.CreationDate = QDateTime();
  QString error;
  if (!fAccount->Store()->PostOffice->AddCopy(copy, fItem.MessageId, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiMessage>(fAccount, copy);
}

// The post office is given only the item's id, so it sends what is stored; edits made through
// Change are already there. The sent copy comes back as an object of its own, and fItem here is
// not updated.
TGWApiMessagePtr TGWApiMessage::Send()
{
  TQVMailItem sent;
  QStringList unresolved;
  QString error;
  // The post office sends as the mailbox working here; a proxy sends in
  // the owner's mailbox only with the owner's grant, checked at login.
  if (!fAccount->Store()->PostOffice->Send(fAccount->Login(), fItem.MessageId, fAccount->Store()->INetPrefix, sent,
                                           unresolved, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiMessage>(fAccount, sent);
}

TGWApiMessagePtr TGWApiMessage::SendOrDiscard()
{
  try {
    return Send();
  } catch (const TQVMailError &) {
    // A failing Delete is swallowed so that the closing throw still raises the error from Send,
    // which is the one the caller needs.
    try {
      Delete();
    } catch (const TQVMailError &) {
    }
    throw;
  }
}

void TGWApiMessage::Delete()
{
  QString error;
  if (!fAccount->Store()->PostOffice->DeleteItem(fAccount->Login(), fItem.MessageId, error))
    throw TQVMailError(error);
  // The local copy is marked too, so that Item() shows the deletion without a Refresh.
  fItem.Deleted = true;
}

void TGWApiMessage::Refresh()
{
  TQVMailItem item;
  QString error;
  if (!fAccount->Store()->PostOffice->LoadItem(fAccount->Login(), fItem.MessageId, item, error))
    throw TQVMailError(error);
  fItem = item;
}

void TGWApiMessage::Accept()
{
  Change([](TQVMailItem &i) { i.Accepted = true; i.Opened = true; });
}

// Declining sets the deleted flag through an ordinary save and does not call DeleteItem. The
// sender learns nothing from Accept or Decline; that takes SendResponse.
void TGWApiMessage::Decline()
{
  Change([](TQVMailItem &i) { i.Accepted = false; i.Deleted = true; });
}

void TGWApiMessage::MarkOpened()
{
  Change([](TQVMailItem &i) { i.Opened = true; i.Read = true; });
}

// Answers only received items that have a sender other than this mailbox; for the rest it returns
// quietly. The answer is drafted in the work folder, which is created if needed, and goes out
// through SendOrDiscard. If the sending fails, its error is raised and a failure to record the
// answer goes unmentioned.
void TGWApiMessage::SendResponse(bool aAccepted)
{
  if (fItem.BoxType != mboxIncoming || fItem.Sender.isEmpty() ||
      fItem.Sender.compare(fAccount->Login(), Qt::CaseInsensitive) == 0)
    return;
  // The sender's copy keeps the answer, and the mail below tells it; a
  // copy that cannot keep it is named after the mail has gone.
  QString recordError;
  const bool recorded =
      fAccount->Store()->PostOffice->RecordAnswer(fAccount->Login(), fItem.MessageId, aAccepted, recordError);
  const TGWApiOwner me = fAccount->Owner();
  TGWApiMessagePtr answer = fAccount->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
  // All fields are set in one Change, so the draft is saved once. An accepted item with the
  // subject "Lunch" is answered with "Accepted: Lunch".
  answer->Change([&](TQVMailItem &i) {
    i.Subject = (aAccepted ? QStringLiteral("Accepted: ") : QStringLiteral("Declined: ")) + fItem.Subject;
    // Both values go into one arg call, which fills the places in a single pass; a subject that
    // itself contains "%1" is therefore not expanded.
    i.PlainText = (aAccepted ? QStringLiteral("%1 accepted \"%2\".") : QStringLiteral("%1 declined \"%2\"."))
                      .arg(me.DisplayName, fItem.Subject);
    i.FromText = me.DisplayName;
    i.FromAddress = me.EmailAddress;
    i.Recipients << TQVMailRecipient{fItem.Sender, QString(), mttTo, false};
  });
  answer->SendOrDiscard();
  if (!recorded)
    throw TQVMailError(recordError);
}

// --- Command interface -------------------------------------------------------------

namespace {

// Kind tells which of the three values counts. It starts as kText, so the branch for quoted texts
// has no need to set it.
struct TArg
{
  enum TKind { kText, kNumber, kBool } Kind = kText;
  QString Text;
  int Number = 0;
  bool Bool = false;
};

// Splits a command into its name and typed arguments. For TextSetTo("a;b";TRUE) the name ends at
// index 9, and the arguments are the text a;b and the value true; the semicolon inside the quotes
// does not separate. Blanks are trimmed only around the whole command, so FocusSet( 3) is refused.
bool parseCommand(const QString &aText, QString &aName, QList<TArg> &aArgs, QString &aError)
{
  const QString t = aText.trimmed();
  int i = 0;
  while (i < t.size() && (t.at(i).isLetterOrNumber()))
    ++i;
  aName = t.left(i);
  if (aName.isEmpty() || i >= t.size() || t.at(i) != QLatin1Char('(') || !t.endsWith(QLatin1Char(')'))) {
    aError = QStringLiteral("The command is not of the form Name(arguments).");
    return false;
  }
  ++i;
  // end is the index of the closing parenthesis, and no argument may read past it. In Refresh()
  // both i and end are 8, which means there are no arguments.
  const int end = t.size() - 1;
  if (i == end)
    return true;
  for (;;) {
    TArg arg;
    if (i < end && t.at(i) == QLatin1Char('"')) {
      ++i;
      bool closed = false;
      while (i < end) {
        // Two quotes in a row stand for one quote in the text, and a single one closes it: "a""b"
        // is read as a"b.
        if (t.at(i) == QLatin1Char('"')) {
          if (i + 1 < end && t.at(i + 1) == QLatin1Char('"')) {
            arg.Text += QLatin1Char('"');
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        arg.Text += t.at(i++);
      }
      // Reached when the closing parenthesis came before a closing quote, as in ItemOpen("a).
      if (!closed) {
        aError = QStringLiteral("A quoted text of the command is not closed.");
        return false;
      }
    } else {
      int j = i;
      while (j < end && t.at(j) != QLatin1Char(';'))
        ++j;
      const QString word = t.mid(i, j - i);
      i = j;
      bool ok = false;
      const int n = word.toInt(&ok);
      // toInt also accepts a leading plus sign and surrounding blanks, which the command form does
      // not allow, so both are excluded here. Negative numbers such as -3 pass.
      if (ok && !word.contains(QLatin1Char('+')) && !word.contains(QLatin1Char(' '))) {
        arg.Kind = TArg::kNumber;
        arg.Number = n;
      } else if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                 word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        arg.Kind = TArg::kBool;
        arg.Bool = word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
      } else {
        aError = QStringLiteral("\"%1\" is neither a quoted text, a number, TRUE nor FALSE.").arg(word);
        return false;
      }
    }
    aArgs << arg;
    if (i == end)
      return true;
    if (t.at(i) != QLatin1Char(';')) {
      aError = QStringLiteral("Arguments of a command are separated by \";\".");
      return false;
    }
    // After a separator another argument must follow: FocusSet(3;) comes round with an empty word
    // and is refused.
    ++i;
  }
}

// Count and kinds must match exactly and nothing is converted, so ItemOpen(5) is refused because 5
// is a number and not a text.
bool argsAre(const QList<TArg> &aArgs, std::initializer_list<TArg::TKind> aKinds)
{
  if (aArgs.size() != int(aKinds.size()))
    return false;
  int i = 0;
  for (TArg::TKind k : aKinds)
    if (aArgs.at(i++).Kind != k)
      return false;
  return true;
}

} // namespace

TGWCommandTarget *TGWApiCommander::Target()
{
  IQVMailHost *host = QVMailHost();
  return host ? host->MailCommandTarget() : nullptr;
}

// The counterpart of the quote handling in parseCommand: say "hi" becomes "say ""hi""" and is read
// back unchanged.
QString TGWApiCommander::Quote(const QString &aText)
{
  QString doubled = aText;
  doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Syntax, name, arguments and target are checked in that order before any window is touched.
// aResult is empty after success and holds the reason after a 0.
int TGWApiCommander::Execute(const QString &aCommand, QString &aResult)
{
  aResult.clear();
  QString name;
  QList<TArg> args;
  if (!parseCommand(aCommand, name, args, aResult))
    return 0;
  using K = TArg::TKind;
  struct TCmd
  {
    const char *Name;
    std::initializer_list<K> Kinds;
  };
  // Names match with their exact case, so refresh() is unknown. Each row gives the argument kinds
  // the command takes, and the args.at calls below rely on that check having passed.
  const TCmd commands[] = {{"NewMail", {}},
                           {"TextSetTo", {K::kText, K::kBool}},
                           {"FocusSet", {K::kNumber}},
                           {"ItemOpen", {K::kText}},
                           {"OpenCalendar", {}},
                           {"DateRelativeGoto", {K::kNumber}},
                           {"PrintCalendarDlg", {}},
                           {"Refresh", {}}};
  const TCmd *found = nullptr;
  for (const TCmd &c : commands)
    if (name == QLatin1String(c.Name))
      found = &c;
  if (!found) {
    aResult = QStringLiteral("Unknown command \"%1\".").arg(name);
    return 0;
  }
  if (!argsAre(args, found->Kinds)) {
    aResult = QStringLiteral("The arguments of %1 are not the ones it takes.").arg(name);
    return 0;
  }
  TGWCommandTarget *target = Target();
  if (!target) {
    aResult = QStringLiteral("The post office's windows are not available.");
    return 0;
  }
  // The last else runs Refresh for any name not tested before it, so a new row in the table needs
  // its own branch here. Commands whose target method returns nothing count as done; the others
  // can still fail and then set the reason.
  if (name == QLatin1String("NewMail"))
    target->NewMail();
  else if (name == QLatin1String("TextSetTo"))
    return target->TextSetTo(args.at(0).Text, args.at(1).Bool) ? 1 : (aResult = QStringLiteral("No new mail is open."), 0);
  else if (name == QLatin1String("FocusSet"))
    return target->FocusSet(args.at(0).Number) ? 1 : (aResult = QStringLiteral("No new mail is open."), 0);
  else if (name == QLatin1String("ItemOpen"))
    return target->ItemOpen(args.at(0).Text) ? 1 : (aResult = QStringLiteral("The item cannot be opened."), 0);
  else if (name == QLatin1String("OpenCalendar"))
    target->OpenCalendar();
  else if (name == QLatin1String("DateRelativeGoto"))
    target->DateRelativeGoto(args.at(0).Number);
  else if (name == QLatin1String("PrintCalendarDlg"))
    target->PrintCalendarDlg();
  else
    target->Refresh();
  return 1;
}

// --- Personal address books -------------------------------------------------------

QList<TGWApiAddressBookPtr> TGWApiAccount::AddressBooks()
{
  // Books and their entries hold the store itself and not the account, so they stay usable after
  // the account object is gone.
  QList<TGWApiAddressBookPtr> books;
  for (const TQVAddressBookInfo &b : fStore->PostOffice->AddressBooks(fMailbox.Login))
    books << std::make_shared<TGWApiAddressBook>(fStore, b);
  return books;
}

TGWApiAddressBookPtr TGWApiAccount::AddAddressBook(const QString &aName)
{
  TQVAddressBookInfo info;
  QString error;
  if (!fStore->PostOffice->AddAddressBook(fMailbox.Login, aName, info, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiAddressBook>(fStore, info);
}

QStringList TGWApiAddressBook::FieldNames()
{
  return fStore->PostOffice->AddressBookFieldNames(fInfo.Id);
}

void TGWApiAddressBook::AddFieldDefinition(const QString &aName, int aType)
{
  QString error;
  if (!fStore->PostOffice->AddAddressBookField(fInfo.Id, aName, aType, error))
    throw TQVMailError(error);
}

QList<TGWApiAddressBookEntryPtr> TGWApiAddressBook::Entries(QStringList *aProblems)
{
  QList<TGWApiAddressBookEntryPtr> entries;
  for (const TQVAddressBookEntry &e : fStore->PostOffice->AddressBookEntries(fInfo.Id, aProblems))
    entries << std::make_shared<TGWApiAddressBookEntry>(fStore, e);
  return entries;
}

TGWApiAddressBookEntryPtr TGWApiAddressBook::AddEntry(const QString &aDisplayName, const QString &aEmail,
                                                      const QString &aComment, int aObjType)
{
  TQVAddressBookEntry e;
  e.Book = fInfo.Id;
  // Any value other than 2, an organisation, is stored as 1, a person.
  e.ObjType = aObjType == 2 ? 2 : 1;
  e.Fields.insert(QStringLiteral("NAME"), aDisplayName);
  // An empty address or comment is not stored as a field at all, so HasField answers false and
  // FieldValue raises for it. The name is stored even when it is empty.
  if (!aEmail.isEmpty())
    e.Fields.insert(QStringLiteral("E-MAIL ADDRESS"), aEmail);
  if (!aComment.isEmpty())
    e.Fields.insert(QStringLiteral("COMMENTS"), aComment);
  QString error;
  if (!fStore->PostOffice->AddAddressBookEntry(e, error))
    throw TQVMailError(error);
  return std::make_shared<TGWApiAddressBookEntry>(fStore, e);
}

QString TGWApiAddressBookEntry::FieldValue(const QString &aName, int aType) const
{
  Q_UNUSED(aType);
  // Searching with an iterator separates a missing field, which raises, from one that is present
  // but empty.
  const auto it = fEntry.Fields.constFind(aName.toUpper());
  if (it == fEntry.Fields.cend())
    throw TQVMailError(QStringLiteral("The entry has no field \"%1\".").arg(aName));
  return *it;
}

void TGWApiAddressBookEntry::AddField(const QString &aName, int aType, const QString &aValue)
{
  Q_UNUSED(aType);
  // The change is made on a copy, so an entry that cannot be saved keeps its old fields in memory.
  // Unlike a message's AddField, no field definition is checked first here.
  TQVAddressBookEntry changed = fEntry;
  changed.Fields.insert(aName.toUpper(), aValue);
  QString error;
  if (!fStore->PostOffice->SaveAddressBookEntry(changed, error))
    throw TQVMailError(error);
  fEntry = changed;
}

void TGWApiAddressBookEntry::Refresh()
{
  // Loading into a fresh entry leaves the current one intact when the post office cannot deliver
  // it.
  TQVAddressBookEntry e;
  QString error;
  if (!fStore->PostOffice->LoadAddressBookEntry(fEntry.Id, e, error))
    throw TQVMailError(error);
  fEntry = e;
}
