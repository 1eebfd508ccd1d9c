#pragma once

#include "QVPostOffice.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// The mail-system object API as the system uses it, over the post office.
// Objects raise TQVMailError where the API raises; the callers catch.

class TQVMailError : public std::runtime_error
{
public:
  explicit TQVMailError(const QString &aText) : std::runtime_error(aText.toStdString()), fText(aText) {}
  const QString &Text() const { return fText; }

private:
  QString fText;
};

// The item asked for is not in the mailbox (deleted, or never there), as
// against a post office that could not be asked.
class TQVMailNotFound : public TQVMailError
{
public:
  using TQVMailError::TQVMailError;
};

// Asks the user for a mailbox login and its password; false when the
// user cancels. aProblem tells why the last answer was refused (empty on
// the first ask).
class TQVMailLoginPrompt
{
public:
  virtual ~TQVMailLoginPrompt() = default;
  virtual bool Ask(QString &aLogin, QString &aPassword, const QString &aProblem) = 0;
  // The answer that was accepted, so that the prompt may remember it.
  virtual void Accepted(const QString &aLogin, const QString &aPassword)
  {
    Q_UNUSED(aLogin);
    Q_UNUSED(aPassword);
  }
};

// Passes the questions to another prompt and keeps the login it accepted,
// in memory only, so that a second connection as the same mailbox need not
// ask again.
class TQVKeptLoginPrompt : public TQVMailLoginPrompt
{
public:
  TQVKeptLoginPrompt(TQVMailLoginPrompt &aPrompt, QString aLogin = QString(), QString aPassword = QString())
      : Login(std::move(aLogin)), Password(std::move(aPassword)), fPrompt(aPrompt)
  {
  }
  bool Ask(QString &aLogin, QString &aPassword, const QString &aProblem) override
  {
    return fPrompt.Ask(aLogin, aPassword, aProblem);
  }
  void Accepted(const QString &aLogin, const QString &aPassword) override
  {
    Login = aLogin;
    Password = aPassword;
    fPrompt.Accepted(aLogin, aPassword);
  }

  QString Login;
  QString Password;

private:
  TQVMailLoginPrompt &fPrompt;
};

class TGWApiAccount;
class TGWApiAddressBook;
class TGWApiFolder;
class TGWApiMessage;
using TGWApiAccountPtr = std::shared_ptr<TGWApiAccount>;
using TGWApiFolderPtr = std::shared_ptr<TGWApiFolder>;
using TGWApiMessagePtr = std::shared_ptr<TGWApiMessage>;
using TGWApiAddressBookPtr = std::shared_ptr<TGWApiAddressBook>;

struct TGWApiOwner
{
  QString EmailAddress;
  QString DisplayName;
};

// One open post office shared by a session and everything it hands out.
struct TGWApiStore
{
  std::unique_ptr<TQVPostOffice> PostOffice;
  QString INetPrefix; // "INet Mail Setting": the prefix outside addresses resolve with
};
using TGWApiStorePtr = std::shared_ptr<TGWApiStore>;

class TGWApiSession
{
public:
  // The session of a post office; nothing is opened before Login.
  TGWApiSession(const TQVPostOfficeLocation &aLocation, TQVMailLoginPrompt *aPrompt);
  ~TGWApiSession();

  void SetINetPrefix(const QString &aPrefix);
  // Asks through the prompt until a login and password are accepted or
  // the user cancels; raises when the post office cannot be opened or the
  // user cancels.
  void Login();
  // The same without asking; raises on a wrong login or password.
  void Login(const QString &aLogin, const QString &aPassword);
  // A remembered login and password first, asking when there are none or
  // they no longer fit.
  void LoginOrAsk(const QString &aLogin, const QString &aPassword);
  bool LoggedIn() const { return fAccount != nullptr; }
  TGWApiAccountPtr RootAccount() const;
  // Another user's mailbox, only where its owner granted it to this one.
  TGWApiAccountPtr Proxy(const QString &aAddress);
  TQVPostOffice *PostOffice() const { return fStore ? fStore->PostOffice.get() : nullptr; }

private:
  void open();

  TQVPostOfficeLocation fLocation;
  TQVMailLoginPrompt *fPrompt;
  TGWApiStorePtr fStore;
  TGWApiAccountPtr fAccount;
  QString fINetPrefix;
};

class TGWApiAccount : public std::enable_shared_from_this<TGWApiAccount>
{
public:
  TGWApiAccount(TGWApiStorePtr aStore, const TQVMailboxInfo &aMailbox, const QString &aActingLogin);

  TGWApiOwner Owner() const { return {fMailbox.Address, fMailbox.DisplayName}; }
  const QString &Login() const { return fMailbox.Login; }
  // The login of whoever works in this mailbox (the owner, or a proxy).
  const QString &ActingLogin() const { return fActing; }
  // Raises when there is no such item (TQVMailNotFound) or the post
  // office cannot be read.
  TGWApiMessagePtr GetMessage(const QString &aMessageId);
  // How an address-book lookup resolves a recipient's text: 1 a mailbox,
  // 2 a list or an outside address written with the "INet Mail Setting"
  // prefix, 0 not at all.
  int ResolveAddress(const QString &aText);
  TGWApiFolderPtr RootFolder();
  // "Work In Progress" under the root, made on first use.
  TGWApiFolderPtr WorkFolder();
  // Field definitions (type 1: string).
  bool HasFieldDefinition(const QString &aName, int aType);
  void AddFieldDefinition(const QString &aName, int aType);
  // The entries of the system address book, as vCards.
  QStringList AddressBookEntries();
  // Every item of the mailbox, read as Messages reads a folder; raises
  // when the store cannot be read.
  QList<TGWApiMessagePtr> AllMessages();
  // The mailbox's personal address books, by name; raises when they cannot
  // be read.
  QList<TGWApiAddressBookPtr> AddressBooks();
  TGWApiAddressBookPtr AddAddressBook(const QString &aName);

  TGWApiStorePtr Store() const { return fStore; }

  // Runs aWork, calls of this API on the account's post office, as one
  // transaction of it: all that aWork writes is stored, or nothing of it
  // when aWork raises or the commit fails; a TQVMailError then says why.
  // aPutBack brings the caller's items back to the store as it is before
  // aWork runs again after a lock or deadlock undid the transaction.
  void InOneTransaction(const std::function<void()> &aWork, const std::function<void()> &aPutBack = {});

private:
  TGWApiStorePtr fStore;
  TQVMailboxInfo fMailbox;
  QString fActing;
};

// The address book read once, for resolving many recipients: the answers
// of TGWApiAccount::ResolveAddress without a look-up per recipient.
class TGWApiAddressResolver
{
public:
  explicit TGWApiAddressResolver(TGWApiAccount &aAccount);
  int Resolve(const QString &aText) const;
  // The answer for a text that names no mailbox: 2 for an outside address
  // written with the prefix, else 0.
  static int ResolveOutside(const QString &aText, const QString &aPrefix);

private:
  QHash<QString, int> fKinds; // upper login, address, display name -> 1 or 2
  QString fPrefix;
};

class TGWApiFolder
{
public:
  TGWApiFolder(TGWApiAccountPtr aAccount, const TQVMailFolderInfo &aInfo);

  const QString &Name() const { return fInfo.Name; }
  const QString &Description() const { return fInfo.Description; }
  const QString &Id() const { return fInfo.Id; }
  QList<TGWApiFolderPtr> Folders();
  TGWApiFolderPtr AddFolder(const QString &aName, const QString &aDescription = QString());
  // A new item of the class: a draft without a kind, a personal item with
  // kind 3.
  TGWApiMessagePtr AddMessage(const QString &aClassName, int aKind = -1);
  // The items of the folder, oldest first; an item whose text cannot be
  // read is skipped and its reason kept in aProblems. The store is read
  // kPageRows items at a time, so that no statement reads a whole large
  // folder at once; raises when the store cannot be read.
  static constexpr int kPageRows = 100;
  QList<TGWApiMessagePtr> Messages(QStringList *aProblems = nullptr);

private:
  TGWApiAccountPtr fAccount;
  TQVMailFolderInfo fInfo;
};

// One item, live: every setter writes through to the post office at once.
class TGWApiMessage
{
public:
  TGWApiMessage(TGWApiAccountPtr aAccount, const TQVMailItem &aItem);

  const TQVMailItem &Item() const { return fItem; }
  TGWApiAccountPtr Account() const { return fAccount; }
  const QString &MessageId() const { return fItem.MessageId; }
  const QString &ClassName() const { return fItem.ClassName; }
  int BoxType() const { return fItem.BoxType; }
  bool Personal() const { return fItem.Personal; }
  // The mailbox that sent the item, as the post office recorded it: its
  // display name and address (empty for items not received).
  TGWApiOwner Sender() const;

  // Puts back what the item held before changes a transaction undid
  // (TGWApiAccount::InOneTransaction): the post office holds that again.
  void SetItem(const TQVMailItem &aItem) { fItem = aItem; }

  // Changes the item: the function edits the item, which is then saved.
  template <typename F> void Change(F aEdit)
  {
    TQVMailItem copy = fItem;
    aEdit(copy);
    save(copy);
  }

  // Custom fields: raises when the field is missing.
  QString FieldValue(const QString &aName, int aType) const;
  // Adds the field or replaces its value.
  void AddField(const QString &aName, int aType, const QString &aValue);

  void AddRecipient(const QString &aAddress, const QString &aName = QString(), TQVMailTargetType aType = mttTo);
  void AddRecipientByDisplayName(const QString &aName, TQVMailTargetType aType = mttTo);
  void ClearRecipients();
  void AddAttachment(const QString &aPath, const QString &aName = QString());

  // A new draft with the same content in the same folder.
  TGWApiMessagePtr Clone();
  // Sends a draft; answers the sent copy. Raises when a recipient does not
  // resolve (nothing is then delivered).
  TGWApiMessagePtr Send();
  // Sends a draft made for this one sending; a draft that cannot go is
  // deleted rather than left waiting, and the error raised again.
  TGWApiMessagePtr SendOrDiscard();
  void Delete();
  // Reads the item again from the post office.
  void Refresh();
  void Accept();
  void Decline();
  void MarkOpened();
  // Tells the mailbox that sent a received item that it was accepted or
  // declined: a mail "Accepted: " or "Declined: " and the subject, so that
  // the sender's mailbox holds the answer; the sender's copy keeps it too
  // (its Accepted property and this recipient's answer). Own items are
  // answered to no one.
  void SendResponse(bool aAccepted);

private:
  void save(TQVMailItem &aItem);

  TGWApiAccountPtr fAccount;
  TQVMailItem fItem;
};

// Which windows a command of the command interface opens; the program's
// mail host gives the stand-in's windows.
class TGWCommandTarget
{
public:
  virtual ~TGWCommandTarget() = default;
  virtual void NewMail() = 0;
  virtual bool TextSetTo(const QString &aAddress, bool aAppend) = 0;
  virtual bool FocusSet(int aField) = 0;
  virtual bool ItemOpen(const QString &aMessageId) = 0;
  virtual void OpenCalendar() = 0;
  virtual void DateRelativeGoto(int aDays) = 0;
  virtual void PrintCalendarDlg() = 0;
  virtual void Refresh() = 0;
};

// The command interface: one text command per Execute.
class TGWApiCommander
{
public:
  // The mail host's command windows; nullptr without them.
  static TGWCommandTarget *Target();

  // A command is a name, "(", arguments separated by ";", ")": quoted
  // texts (a quote inside doubled), whole numbers, TRUE or FALSE. Answers
  // 1 when the command ran; 0 with the reason in aResult when it was
  // refused (nothing of a refused command runs).
  int Execute(const QString &aCommand, QString &aResult);

  // The quoted form of a text for a command.
  static QString Quote(const QString &aText);
};

// One entry of a personal address book. Field names match without regard
// to case; every change writes through to the post office at once.
class TGWApiAddressBookEntry
{
public:
  TGWApiAddressBookEntry(TGWApiStorePtr aStore, const TQVAddressBookEntry &aEntry)
      : fStore(std::move(aStore)), fEntry(aEntry)
  {
  }
  const QString &Id() const { return fEntry.Id; }
  // 1 a person, 2 an organisation.
  int ObjType() const { return fEntry.ObjType; }
  QString DisplayName() const { return fEntry.Fields.value(QStringLiteral("NAME")); }
  QString EmailAddress() const { return fEntry.Fields.value(QStringLiteral("E-MAIL ADDRESS")); }
  bool HasField(const QString &aName) const { return fEntry.Fields.contains(aName.toUpper()); }
  // Raises when the entry has no such field.
  QString FieldValue(const QString &aName, int aType) const;
  // Adds the field or replaces its value; raises when it cannot be saved.
  void AddField(const QString &aName, int aType, const QString &aValue);
  // Reads the entry again from the post office.
  void Refresh();

private:
  TGWApiStorePtr fStore;
  TQVAddressBookEntry fEntry;
};
using TGWApiAddressBookEntryPtr = std::shared_ptr<TGWApiAddressBookEntry>;

class TGWApiAddressBook
{
public:
  TGWApiAddressBook(TGWApiStorePtr aStore, const TQVAddressBookInfo &aInfo) : fStore(std::move(aStore)), fInfo(aInfo)
  {
  }
  const QString &Name() const { return fInfo.Name; }
  const QString &Id() const { return fInfo.Id; }
  // The field definitions of the book.
  QStringList FieldNames();
  void AddFieldDefinition(const QString &aName, int aType);
  // The entries in the book's order; an entry whose text cannot be read is
  // left out with its reason in aProblems.
  QList<TGWApiAddressBookEntryPtr> Entries(QStringList *aProblems = nullptr);
  // A new entry with its name and e-mail address; aComment names who made
  // it. Raises when it cannot be saved.
  TGWApiAddressBookEntryPtr AddEntry(const QString &aDisplayName, const QString &aEmail, const QString &aComment,
                                     int aObjType);

private:
  TGWApiStorePtr fStore;
  TQVAddressBookInfo fInfo;
};
