#pragma once

#include "QVMailItem.h"
#include "VZDB.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class TQVADOConnection;
class TQVPostOffice;
class TQVPostOfficeStatements;
struct TQVPostOfficeDirectory;

// Where a post office lives: a SQLite file, or a database on a PostgreSQL
// or MariaDB server. Its text form is the file path, or
// "Provider=PostgreSQL;Server=host:port;Database=name;User ID=user"; the
// server password never enters the text and is kept apart.
struct TQVPostOfficeLocation
{
  TADOProviderType Provider = ptSQLite;
  QString Server; // the file path on SQLite
  QString DBName;
  QString UserName;
  QString Password;

  static TQVPostOfficeLocation FromText(const QString &aText, const QString &aServerPassword = QString());
  QString ToText() const;
  bool IsEmpty() const { return Server.isEmpty(); }
};

struct TQVMailboxInfo
{
  QString Login; // as given; matched without regard to case
  QString DisplayName;
  QString Address;
  TQVMailboxKind Kind = mbkUser;
  QStringList Members; // logins of a list's members
};

struct TQVMailFolderInfo
{
  QString Id;
  QString Mailbox;
  QString ParentId; // empty for a mailbox's root folder
  QString Name;
  QString Description;
};

// A personal address book of a mailbox.
struct TQVAddressBookInfo
{
  QString Id;
  QString Mailbox;
  QString Name;
};

// One entry of a personal address book: a person (object type 1) or an
// organisation (2), with its fields by upper-case name. Kept as vCard text.
struct TQVAddressBookEntry
{
  QString Id;
  QString Book;
  int ObjType = 1;
  QMap<QString, QString> Fields;
};

// One row of a folder listing: the item, or why its text cannot be read
// (the other rows are listed all the same).
struct TQVMailItemRow
{
  TQVMailItem Item;
  QString Error;
};

// Where a page of a folder's items ended; the next page starts after it.
// An empty mark is the folder's start.
struct TQVMailPageMark
{
  QString Created; // the item's creation time as stored
  QString Id;
};

// The mailboxes of a post office read at once, found as the post office's
// FindMailbox finds them: by login, address or display name without regard
// to case, the first mailbox in key order winning. For one run over many
// items: a name it does not hold is asked of the post office itself, so a
// mailbox added since it was read is still found.
class TQVMailboxSnapshot
{
public:
  explicit TQVMailboxSnapshot(TQVPostOffice *aPostOffice);
  TQVPostOffice *PostOffice() const { return fPostOffice; }
  bool Find(const QString &aNameOrAddress, TQVMailboxInfo &aInfo) const;

private:
  TQVPostOffice *fPostOffice;
  QList<TQVMailboxInfo> fBoxes; // in key order
  QHash<QString, int> fAt; // upper-cased login, address or name -> place
};

// The shared store of mailboxes, folders, address books and items. Every
// program opens its own; writes of several programs at once are each one
// transaction, so nothing one sender delivers is lost to another.
class TQVPostOffice
{
public:
  // The level of the schema this program makes and reads.
  static constexpr int kSchemaVersion = 1;

  ~TQVPostOffice();
  TQVPostOffice(const TQVPostOffice &) = delete;
  TQVPostOffice &operator=(const TQVPostOffice &) = delete;

  // Opens the store, laying down its tables when the database is empty;
  // nullptr with the reason when it cannot be reached or was made by a
  // newer program.
  static std::unique_ptr<TQVPostOffice> Open(const TQVPostOfficeLocation &aLocation, QString &aError);

  const TQVPostOfficeLocation &Location() const { return fLocation; }

  // Mailboxes and lists. A mailbox keeps only a salted hash of its
  // password; logins, addresses and display names are unique without
  // regard to case.
  bool AddMailbox(const QString &aLogin, const QString &aDisplayName, const QString &aAddress,
                  const QString &aPassword, QString &aError);
  bool SetPassword(const QString &aLogin, const QString &aPassword, QString &aError);
  bool CheckPassword(const QString &aLogin, const QString &aPassword);

  // A person's login to a mailbox by its login, address or display name.
  // Failed logins are counted per mailbox (per typed name where no mailbox
  // has it, so that the answers never tell which exist): past
  // FailuresBeforeDelay each further try must wait twice as long as the
  // last, past FailuresBeforeLock the mailbox refuses every try for
  // LockSeconds after the last failure. A good login clears the count and
  // brings an older password hash up to the current strength.
  struct TLoginLimits
  {
    int FailuresBeforeDelay = 5;
    int FailuresBeforeLock = 10;
    int LockSeconds = 15 * 60;
  };
  enum class TLoginAnswer { Accepted, Wrong, Delayed, Locked };
  TLoginAnswer Login(const QString &aNameOrAddress, const QString &aPassword, TQVMailboxInfo &aBox,
                     QString &aMessage);
  void SetLoginLimits(const TLoginLimits &aLimits) { fLoginLimits = aLimits; }
  // The clock failed logins are timed by (UTC).
  void SetClock(std::function<QDateTime()> aNow) { fNow = std::move(aNow); }
  // Names with failed logins since their last good one, for the administrator.
  struct TLoginFailures
  {
    QString Name; // the mailbox's key, or the name typed
    int Count = 0;
    QDateTime Last; // UTC
    QDateTime LockedUntil; // invalid unless refused now
  };
  QList<TLoginFailures> LoginFailures();
  bool ClearLoginFailures(const QString &aNameOrAddress, QString &aError);
  // A distribution list (e-mail type "MAPIPDL" in the address book).
  bool AddList(const QString &aLogin, const QString &aDisplayName, const QStringList &aMembers, QString &aError);
  bool FindMailbox(const QString &aNameOrAddress, TQVMailboxInfo &aInfo);
  QList<TQVMailboxInfo> Mailboxes();
  // The owner lets aProxy open the owner's mailbox.
  bool Grant(const QString &aOwner, const QString &aProxy, QString &aError);
  bool Revoke(const QString &aOwner, const QString &aProxy, QString &aError);
  bool HasGrant(const QString &aOwner, const QString &aProxy);

  // The system address book: one vCard per mailbox and list.
  QStringList AddressBookVCards();

  // Personal address books of a mailbox, their field definitions and their
  // entries. An entry whose text cannot be read is left out of the listing
  // with its reason in aProblems.
  QList<TQVAddressBookInfo> AddressBooks(const QString &aMailbox);
  bool AddAddressBook(const QString &aMailbox, const QString &aName, TQVAddressBookInfo &aBook, QString &aError);
  QStringList AddressBookFieldNames(const QString &aBookId);
  bool AddAddressBookField(const QString &aBookId, const QString &aName, int aType, QString &aError);
  QList<TQVAddressBookEntry> AddressBookEntries(const QString &aBookId, QStringList *aProblems = nullptr);
  bool AddAddressBookEntry(TQVAddressBookEntry &aEntry, QString &aError);
  bool SaveAddressBookEntry(const TQVAddressBookEntry &aEntry, QString &aError);
  bool LoadAddressBookEntry(const QString &aEntryId, TQVAddressBookEntry &aEntry, QString &aError);
  // The vCard text an entry is kept as, and back; false when it is none.
  static QString EntryToVCard(const TQVAddressBookEntry &aEntry);
  static bool EntryFromVCard(const QString &aText, TQVAddressBookEntry &aEntry);

  // Folders.
  QString RootFolderId(const QString &aMailbox);
  QList<TQVMailFolderInfo> SubFolders(const QString &aFolderId);
  bool AddFolder(const QString &aParentId, const QString &aName, const QString &aDescription,
                 TQVMailFolderInfo &aFolder, QString &aError);
  bool FolderInfo(const QString &aFolderId, TQVMailFolderInfo &aFolder);

  // Custom field definitions of a mailbox.
  bool HasFieldDefinition(const QString &aMailbox, const QString &aName, int aType);
  bool AddFieldDefinition(const QString &aMailbox, const QString &aName, int aType, QString &aError);

  // Items. AddItem gives the item its id and dates; LoadItem also finds a
  // sent copy by the id of the draft it was sent from.
  bool AddItem(TQVMailItem &aItem, QString &aError);
  // Adds aCopy as AddItem does, remembering the item it was made from: an
  // answer to what is sent from the copy reaches that item too.
  bool AddCopy(TQVMailItem &aCopy, const QString &aMadeFrom, QString &aError);
  bool SaveItem(TQVMailItem &aItem, QString &aError);
  // aNotFound tells a missing item apart from a store that cannot be
  // read: only the first is true there.
  bool LoadItem(const QString &aMailbox, const QString &aMessageId, TQVMailItem &aItem, QString &aError,
                bool *aNotFound = nullptr);
  bool DeleteItem(const QString &aMailbox, const QString &aMessageId, QString &aError);
  QList<TQVMailItemRow> FolderItems(const QString &aFolderId);
  // Up to aCount items of the folder after aMark, in FolderItems' order,
  // added to aRows; aMark moves to the last one. Fewer than aCount: the
  // folder has no more. An item that arrives meanwhile sorts after those
  // read, so a window paging on finds it at the end.
  bool FolderItemsPage(const QString &aFolderId, TQVMailPageMark &aMark, int aCount, QList<TQVMailItemRow> &aRows,
                       QString &aError);
  // The same over every folder of a mailbox, in MailboxItems' order.
  bool MailboxItemsPage(const QString &aMailbox, TQVMailPageMark &aMark, int aCount, QList<TQVMailItemRow> &aRows,
                        QString &aError);
  // Every item of a mailbox not deleted, with a start or due date on aDay
  // when aDay is valid.
  QList<TQVMailItemRow> MailboxItems(const QString &aMailbox, const QDate &aDay = QDate());
  // The items of a mailbox not deleted that start or are due on a day from
  // aFirst to aLast, added to aRows in MailboxItems' order; only those are
  // read. An item whose text cannot be read is listed with its reason.
  bool CalendarItems(const QString &aMailbox, const QDate &aFirst, const QDate &aLast, QList<TQVMailItemRow> &aRows,
                     QString &aError);

  // Sends a draft of aSender's mailbox: the sender keeps the sent copy
  // (box 2, found also by the draft's id), every resolved recipient gets a
  // copy of its own in box 1, lists are expanded, blind copies are left out
  // of delivered copies, and the post office records aSender itself as the
  // sending mailbox. A recipient that names no mailbox resolves only when
  // aINetPrefix is set, as an outside address that waits undelivered. When
  // any recipient cannot be resolved nothing is delivered: aUnresolved
  // names them.
  bool Send(const QString &aSender, const QString &aDraftId, const QString &aINetPrefix, TQVMailItem &aSentCopy,
            QStringList &aUnresolved, QString &aError);
  // Runs aWork, calls of this store, as one transaction: what it writes
  // is stored together, or nothing of it when aWork fails (false, with the
  // reason in its argument) or the commit does not go through; aError
  // then says why. Inside a transaction already open it joins that one.
  // A lock another writer held or a deadlock undoes the whole transaction;
  // when it is this call's own, aPutBack (where given) brings the caller's
  // records back to the store as it is and aWork runs again.
  bool InOneTransaction(const std::function<bool(QString &aError)> &aWork, QString &aError,
                        const std::function<void()> &aPutBack = {});

  // aMailbox answers the copy aMessageId delivered to it: the sender's
  // copy that copy was sent from keeps the answer by this recipient (and is
  // accepted once a recipient accepts), and so does the item of the same
  // mailbox that copy's draft was cloned from. Nothing is kept, and that is no
  // failure, when the sender's copy is gone or the copy was delivered
  // before copies kept their link to it.
  bool RecordAnswer(const QString &aMailbox, const QString &aMessageId, bool aAccepted, QString &aError);
  // The outside addresses an item waits to be sent to.
  QStringList UndeliveredAddresses(const QString &aMessageId);
  // Outside addresses of aMailbox's sent item that went another way: they
  // leave the outbox, and the item with the last of them.
  bool MarkDelivered(const QString &aMailbox, const QString &aMessageId, const QStringList &aAddresses,
                     QString &aError);

  // The server connection is made for the work and let go once the store
  // has not been used for this long, so that a user who is not mailing
  // holds no connection to the post office's server; the next call
  // connects again. At 0 it goes as soon as the program waits for the
  // user again; below 0 it stays open for the store's life. Letting go
  // needs the thread's event loop. On a server that is short of
  // connections (more than half of what it or the login allows in use,
  // asked at each connect) it goes as soon as the program waits again
  // whatever the idle time, so that a team's post office costs each user
  // a connection only for the moment of an action; a connect the server
  // refuses for want of a free connection is tried again for a moment.
  static constexpr int kDefaultIdleCloseMs = 30000;
  void SetIdleClose(int aMs);
  int IdleClose() const { return fIdleCloseMs; }
  bool ConnectionOpen() const;
  // Why the last connect to the server failed; empty while it is reached.
  QString ConnectProblem() const;

  // The store's connection, connected again when it was let go.
  TQVADOConnection *Connection();

private:
  TQVPostOffice() = default;
  // The connection, made again where it was let go idle; every statement
  // goes through here.
  TQVADOConnection *con();
  TQVPostOfficeStatements &statements();
  void armIdleTimer();
  void closeIfIdle();
  // The idle time in force: none while the server is short of connections.
  int idleCloseMs() const;
  // Connects fCon, again for a moment while the server has no free
  // connection, and asks whether it is short of them.
  void connectStore();
  bool createSchema(QString &aError);
  // The tables and indexes are all there at this program's levels.
  bool schemaCurrent();
  bool writeItem(TQVMailItem &aItem, bool aInsert, QString &aError);
  // Copies the start and due times out of the text of the items that do
  // not carry them in their own columns yet.
  bool fillItemDates(QString &aError);
  // A page of the items whose aColumn holds aValue (FolderItemsPage).
  bool itemsPage(const char *aColumn, const QString &aValue, TQVMailPageMark &aMark, int aCount,
                 QList<TQVMailItemRow> &aRows, QString &aError);
  // Reads every mailbox and list into a directory of the Send code.
  bool readDirectory(const QStringList &aTexts, TQVPostOfficeDirectory &aDirectory, QString &aError);
  QString mailboxKeyOf(const QString &aText);

  // Sent items announced once the transaction of InOneTransaction that
  // sent them is committed: mailbox, item, class.
  struct TSentNotice
  {
    QString Mailbox, MessageId, ClassName;
  };
  QList<TSentNotice> fSentNotices;
  bool fInWork = false;

  TQVPostOfficeLocation fLocation;
  std::unique_ptr<TQVADOConnection> fCon;
  // Declared after the connection: its statements go first.
  std::unique_ptr<TQVPostOfficeStatements> fStatements;
  int fIdleCloseMs = kDefaultIdleCloseMs;
  bool fServerShort = false;
  QElapsedTimer fLastUse;
  QTimer fIdleTimer;
  TLoginLimits fLoginLimits;
  std::function<QDateTime()> fNow = [] { return QDateTime::currentDateTimeUtc(); };
};
