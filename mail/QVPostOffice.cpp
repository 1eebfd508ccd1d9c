#include "QVPostOffice.h"

#include "QVMailSentSignal.h"

#include "QVDBAccess.h"
#include "QVOwnerOnly.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include <cryptopp/osrng.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

// The statements of one store's connection, each prepared on first use
// and kept while the store is open.
class TQVPostOfficeStatements
{
public:
  explicit TQVPostOfficeStatements(TQVADOConnection *aCon) : fCon(aCon) {}
  TQVADOConnection *Connection() const { return fCon; }
  // Why the connection could not be made again after it was let go idle;
  // empty while it is there.
  QString ConnectError;
  // Statements alive now: the connection is not let go under them.
  int InUse = 0;

  // The kept statement of a row statement's text, marked in use; nullptr
  // when it is in use already, is no row statement (table definitions run
  // once) or cannot be prepared.
  QSqlQuery *Borrow(const QString &aSQL)
  {
    static const QRegularExpression rowStatement(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    auto it = fByText.find(aSQL);
    if (it == fByText.end()) {
      if (!rowStatement.match(aSQL).hasMatch())
        return nullptr;
      auto query = std::make_unique<QSqlQuery>(fCon->Database());
      query->setForwardOnly(true);
      if (!query->prepare(aSQL))
        return nullptr;
      it = fByText.emplace(aSQL, TEntry{std::move(query), false}).first;
    }
    if (it->second.Busy)
      return nullptr;
    it->second.Busy = true;
    return it->second.Query.get();
  }
  // Gives a borrowed statement back; its result is let go, so that a
  // reader holds no snapshot or cursor between statements.
  void Return(QSqlQuery *aQuery)
  {
    aQuery->finish();
    for (auto &[text, entry] : fByText)
      if (entry.Query.get() == aQuery) {
        entry.Busy = false;
        return;
      }
  }

private:
  struct TEntry
  {
    std::unique_ptr<QSqlQuery> Query;
    bool Busy = false;
  };
  TQVADOConnection *fCon;
  std::unordered_map<QString, TEntry> fByText;
};

namespace {

// PBKDF2-HMAC-SHA256 at the strength current advice gives it; a hash made
// with fewer is made again at the mailbox's next good login.
constexpr int kHashIterations = 600000;
// Names a failed login is counted under are cut to the key column's size.
constexpr int kLoginKeyLength = 100;
// The level of the table and index script of createSchema, raised whenever
// the script gains a table or an index. A post office that has run the
// script at this level is not asked again at every login; PO_VERSION, which
// tells readers what they can read, stays as it is.
constexpr int kScriptLevel = 4;
const char *const kTimeForm = "yyyy-MM-dd HH:mm:ss";

QString timeText(const QDateTime &aTime)
{
  return aTime.isValid() ? aTime.toString(QLatin1String(kTimeForm)) : QString();
}

QDateTime timeFrom(const QString &aText)
{
  // Every item read carries two times in the one form written above: read
  // by position, the general format parser only for anything else.
  const auto digits = [&](int aFrom, int aCount) {
    int value = 0;
    for (int i = aFrom; i < aFrom + aCount; ++i) {
      const char16_t c = aText.at(i).unicode();
      if (c < u'0' || c > u'9')
        return -1;
      value = value * 10 + (c - u'0');
    }
    return value;
  };
  if (aText.size() == 19 && aText.at(4) == u'-' && aText.at(7) == u'-' && aText.at(10) == u' ' &&
      aText.at(13) == u':' && aText.at(16) == u':') {
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    const int h = digits(11, 2), mi = digits(14, 2), sec = digits(17, 2);
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (y > 0 && date.isValid() && time.isValid())
      return QDateTime(date, time);
  }
  return QDateTime::fromString(aText, QLatin1String(kTimeForm));
}

QString newId()
{
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray randomBytes(int aCount)
{
  QByteArray bytes(aCount, '\0');
  CryptoPP::AutoSeededRandomPool rng;
  rng.GenerateBlock(reinterpret_cast<CryptoPP::byte *>(bytes.data()), size_t(bytes.size()));
  return bytes;
}

QByteArray hashPassword(const QString &aPassword, const QByteArray &aSalt, int aIterations)
{
  const QByteArray secret = aPassword.toUtf8();
  QByteArray out(32, '\0');
  CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> kdf;
  kdf.DeriveKey(reinterpret_cast<CryptoPP::byte *>(out.data()), size_t(out.size()), 0,
                reinterpret_cast<const CryptoPP::byte *>(secret.constData()), size_t(secret.size()),
                reinterpret_cast<const CryptoPP::byte *>(aSalt.constData()), size_t(aSalt.size()),
                unsigned(aIterations));
  return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
  if (a.size() != b.size())
    return false;
  unsigned char diff = 0;
  for (int i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
  return diff == 0;
}

// A statement with bound values on the store's connection. Rows, look-ups
// and item reads borrow the store's statement prepared once for their
// text (a mail run repeats a few texts thousands of times); a text already
// being read further up, or one that cannot be kept, gets a statement of
// its own.
class TStmt
{
public:
  TStmt(TQVPostOfficeStatements &aStatements, const QString &aSQL) : fStatements(aStatements)
  {
    ++aStatements.InUse;
    fQuery = aStatements.Borrow(aSQL);
    if (fQuery) {
      fOk = true;
      return;
    }
    fOwn.emplace(aStatements.Connection()->Database());
    fOwn->setForwardOnly(true);
    fQuery = &*fOwn;
    fOk = fOwn->prepare(aSQL);
  }
  ~TStmt()
  {
    if (!fOwn)
      fStatements.Return(fQuery);
    --fStatements.InUse;
  }
  TStmt(const TStmt &) = delete;
  TStmt &operator=(const TStmt &) = delete;
  // Values bind in order; after each exec the next value binds first
  // again, so one prepared statement serves many rows.
  TStmt &operator<<(const QVariant &aValue)
  {
    fQuery->bindValue(fNext++, aValue);
    return *this;
  }
  bool exec(QString *aError = nullptr)
  {
    fStatements.Connection()->CountStatement();
    fNext = 0;
    if (fOk && fQuery->exec())
      return true;
    if (aError)
      *aError = fStatements.ConnectError.isEmpty()
                    ? fQuery->lastError().text()
                    : QStringLiteral("The post office cannot be reached: ") + fStatements.ConnectError;
    return false;
  }
  bool next() { return fQuery->next(); }
  int rowsAffected() const { return fQuery->numRowsAffected(); }
  QString str(int i) const { return fQuery->value(i).toString(); }
  int num(int i) const { return fQuery->value(i).toInt(); }
  QByteArray bytes(int i) const { return fQuery->value(i).toString().toUtf8(); }

private:
  TQVPostOfficeStatements &fStatements;
  QSqlQuery *fQuery = nullptr;
  std::optional<QSqlQuery> fOwn;
  bool fOk = false;
  int fNext = 0;
};

// The start and due times an item's text carries, as its own columns
// keep them for the calendar: taken from the text, so that they are what
// every reader of the item sees. Null where the text cannot be read; the
// row is then judged by its text when it is read.
struct TItemDates
{
  QVariant Start = QVariant(QMetaType::fromType<QString>());
  QVariant Due = QVariant(QMetaType::fromType<QString>());
  QVariant Known = QVariant(QMetaType::fromType<QString>()); // the IT_MODIFIED they belong to
};

// Of an item read from its text.
TItemDates datesOf(const TQVMailItem &aItem, const QString &aModified)
{
  TItemDates d;
  if (aModified.isEmpty())
    return d;
  if (aItem.StartDate.isValid())
    d.Start = timeText(aItem.StartDate);
  if (aItem.DueDate.isValid())
    d.Due = timeText(aItem.DueDate);
  d.Known = aModified;
  return d;
}

TItemDates itemDates(TQVMailTextKind aKind, const QByteArray &aText, const QString &aModified)
{
  TQVMailItem item;
  QString error;
  if (!TQVMailItemText::FromText(aKind, aText, item, error))
    return {};
  return datesOf(item, aModified);
}

QString textType(TADOProviderType aType)
{
  return aType == ptMySQL ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT");
}

// Errors of a write that lost to another writer and may simply run again.
bool retryable(const QString &aError)
{
  const QString up = aError.toUpper();
  return up.contains(QLatin1String("LOCKED")) || up.contains(QLatin1String("BUSY")) ||
         up.contains(QLatin1String("DEADLOCK")) || up.contains(QLatin1String("SERIALIZ"));
}

} // namespace

// ---------------------------------------------------------------------------

TQVPostOfficeLocation TQVPostOfficeLocation::FromText(const QString &aText, const QString &aServerPassword)
{
  TQVPostOfficeLocation l;
  const QString text = aText.trimmed();
  if (!text.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive)) {
    l.Provider = ptSQLite;
    l.Server = text;
    return l;
  }
  for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = item.left(eq).trimmed().toUpper();
    const QString value = item.mid(eq + 1).trimmed();
    if (key == QLatin1String("PROVIDER"))
      l.Provider = TQVDBConnectString::GetProviderTypeFromString(value);
    else if (key == QLatin1String("SERVER") || key == QLatin1String("DATA SOURCE"))
      l.Server = value;
    else if (key == QLatin1String("DATABASE"))
      l.DBName = value;
    else if (key == QLatin1String("USER ID"))
      l.UserName = value;
  }
  l.Password = aServerPassword;
  return l;
}

QString TQVPostOfficeLocation::ToText() const
{
  if (Provider == ptSQLite)
    return Server;
  return QStringLiteral("Provider=%1;Server=%2;Database=%3;User ID=%4")
      .arg(TQVDBConnectString::ProviderText(Provider), Server, DBName, UserName);
}

// ---------------------------------------------------------------------------

TQVPostOffice::~TQVPostOffice() = default;

std::unique_ptr<TQVPostOffice> TQVPostOffice::Open(const TQVPostOfficeLocation &aLocation, QString &aError)
{
  if (aLocation.IsEmpty()) {
    aError = QStringLiteral("No post office is set up.");
    return nullptr;
  }
  if (aLocation.Provider != ptSQLite && aLocation.Provider != ptPostgreSQL && aLocation.Provider != ptMySQL) {
    aError = QStringLiteral("A post office lives in a SQLite file or on a PostgreSQL or MariaDB server.");
    return nullptr;
  }
  // A new store file holds password hashes and every mailbox's items: it
  // is made for its owner alone (a shared one is opened up on purpose).
  if (aLocation.Provider == ptSQLite && !QFileInfo::exists(aLocation.Server)) {
    const QString folder = QFileInfo(aLocation.Server).absolutePath();
    if (!QVMakeOwnerOnlyPath(folder) || !QVCreateOwnerOnlyFile(aLocation.Server)) {
      aError = QStringLiteral("The post office file \"%1\" cannot be created.").arg(aLocation.Server);
      return nullptr;
    }
  }
  std::unique_ptr<TQVPostOffice> po(new TQVPostOffice);
  po->fLocation = aLocation;
  po->fCon = std::make_unique<TQVADOConnection>();
  po->fCon->SetProviderType(aLocation.Provider);
  po->fCon->SetServer(aLocation.Server);
  po->fCon->SetDatabaseName(aLocation.DBName);
  po->fCon->SetUserName(aLocation.UserName);
  po->fCon->SetPassword(aLocation.Password);
  po->fCon->SetReadsDesignStamp(false);
  po->connectStore();
  if (!po->fCon->Connected() || !po->fCon->ConnectErrors.isEmpty()) {
    aError = QStringLiteral("The post office cannot be opened: ") + po->fCon->ConnectErrors;
    return nullptr;
  }
  po->fStatements = std::make_unique<TQVPostOfficeStatements>(po->fCon.get());
  if (!po->createSchema(aError))
    return nullptr;
  po->fIdleTimer.setSingleShot(true);
  QObject::connect(&po->fIdleTimer, &QTimer::timeout, [office = po.get()] { office->closeIfIdle(); });
  po->armIdleTimer();
  return po;
}

void TQVPostOffice::SetIdleClose(int aMs)
{
  fIdleCloseMs = aMs;
  fIdleTimer.stop();
  armIdleTimer();
}

bool TQVPostOffice::ConnectionOpen() const
{
  return fCon->Connected();
}

QString TQVPostOffice::ConnectProblem() const
{
  return fStatements ? fStatements->ConnectError : QString();
}

TQVADOConnection *TQVPostOffice::Connection()
{
  return con();
}

TQVADOConnection *TQVPostOffice::con()
{
  fLastUse.start();
  if (fCon->Connected())
    return fCon.get();
  // Let go while idle: the same connect step again, with the session
  // settings of every connect; the store's tables were checked when it
  // was opened.
  if (fStatements->InUse == 0)
    fStatements = std::make_unique<TQVPostOfficeStatements>(fCon.get());
  fCon->ConnectErrors.clear();
  connectStore();
  fStatements->ConnectError = fCon->Connected() && fCon->ConnectErrors.isEmpty()
                                  ? QString()
                                  : (fCon->ConnectErrors.isEmpty() ? QStringLiteral("no connection")
                                                                   : fCon->ConnectErrors);
  if (!fStatements->ConnectError.isEmpty())
    fCon->Close();
  armIdleTimer();
  return fCon.get();
}

TQVPostOfficeStatements &TQVPostOffice::statements()
{
  con();
  return *fStatements;
}

void TQVPostOffice::connectStore()
{
  // The connection itself waits a moment for a slot a colleague frees.
  fCon->ConnectErrors.clear();
  fCon->SetConnected(true);
  fServerShort = fCon->Connected() && fCon->ShortOfConnections();
}

int TQVPostOffice::idleCloseMs() const
{
  return fIdleCloseMs >= 0 && fServerShort ? 0 : fIdleCloseMs;
}

void TQVPostOffice::armIdleTimer()
{
  // Only a thread that runs an event loop lets the connection go; without
  // one (a batch run) it stays for the store's life, as it always did.
  const int idleMs = idleCloseMs();
  if (idleMs < 0 || !fCon->Connected() || !QAbstractEventDispatcher::instance())
    return;
  if (!fIdleTimer.isActive())
    fIdleTimer.start(idleMs);
}

void TQVPostOffice::closeIfIdle()
{
  const int idleMs = idleCloseMs();
  if (idleMs < 0 || !fCon->Connected())
    return;
  const qint64 idle = fLastUse.isValid() ? fLastUse.elapsed() : qint64(idleMs);
  // A transaction (a caller's on Connection() included) or a statement
  // still being read keeps the connection; so does a use since the timer
  // was set.
  if (fCon->InTransaction() || fStatements->InUse > 0) {
    fIdleTimer.start(std::max(idleMs, 100));
    return;
  }
  if (idle < idleMs) {
    fIdleTimer.start(int(idleMs - idle));
    return;
  }
  // The prepared statements belong to the session being closed, and go
  // with it: freed after the session has ended, as the engine forgets them
  // itself, rather than before, where a server is told of each one in a
  // round trip of its own (PostgreSQL's driver sends one DEALLOCATE a
  // statement, fifteen and more a session).
  std::unique_ptr<TQVPostOfficeStatements> closed = std::move(fStatements);
  fStatements = std::make_unique<TQVPostOfficeStatements>(fCon.get());
  fCon->Close();
  closed.reset();
}

bool TQVPostOffice::schemaCurrent()
{
  // Fails (and the script runs) on a post office without either table.
  TStmt st(statements(), QStringLiteral("SELECT PV_VERSION, (SELECT MAX(PC_LEVEL) FROM PO_SCRIPT) FROM PO_VERSION"));
  return st.exec() && st.next() && st.num(0) == kSchemaVersion && st.num(1) >= kScriptLevel;
}

bool TQVPostOffice::createSchema(QString &aError)
{
  if (schemaCurrent())
    return true;
  const TADOProviderType p = fLocation.Provider;
  const QString text = textType(p);
  const QString tail = p == ptMySQL ? QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_bin") : QString();
  const QStringList ddl = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_VERSION (PV_VERSION INTEGER NOT NULL)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_MAILBOX (MB_KEY VARCHAR(100) NOT NULL PRIMARY KEY, "
                     "MB_LOGIN VARCHAR(100) NOT NULL, MB_NAME VARCHAR(200) NOT NULL, MB_NAME_UP VARCHAR(200) NOT "
                     "NULL, MB_ADDRESS VARCHAR(200) NOT NULL, MB_ADDRESS_UP VARCHAR(200) NOT NULL, MB_KIND INTEGER "
                     "NOT NULL, MB_SALT VARCHAR(64), MB_HASH VARCHAR(128), MB_ITER INTEGER, MB_ROOT VARCHAR(64))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_MEMBER (LM_LIST VARCHAR(100) NOT NULL, LM_MEMBER VARCHAR(100) "
                     "NOT NULL, PRIMARY KEY (LM_LIST, LM_MEMBER))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_GRANT (GR_OWNER VARCHAR(100) NOT NULL, GR_PROXY VARCHAR(100) "
                     "NOT NULL, PRIMARY KEY (GR_OWNER, GR_PROXY))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_FOLDER (FO_ID VARCHAR(64) NOT NULL PRIMARY KEY, FO_MAILBOX "
                     "VARCHAR(100) NOT NULL, FO_PARENT VARCHAR(64), FO_NAME VARCHAR(200) NOT NULL, FO_DESC "
                     "VARCHAR(255))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_FIELDDEF (FD_MAILBOX VARCHAR(100) NOT NULL, FD_NAME "
                     "VARCHAR(100) NOT NULL, FD_TYPE INTEGER NOT NULL, PRIMARY KEY (FD_MAILBOX, FD_NAME))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_ITEM (IT_ID VARCHAR(64) NOT NULL PRIMARY KEY, IT_MAILBOX "
                     "VARCHAR(100) NOT NULL, IT_FOLDER VARCHAR(64), IT_BOX INTEGER NOT NULL, IT_CLASS VARCHAR(100) "
                     "NOT NULL, IT_KIND INTEGER NOT NULL, IT_SENDER VARCHAR(100), IT_DRAFT VARCHAR(64), IT_OPENED "
                     "INTEGER NOT NULL, IT_READ INTEGER NOT NULL, IT_ACCEPTED INTEGER NOT NULL, IT_DELETED INTEGER "
                     "NOT NULL, IT_UNDELIVERED INTEGER NOT NULL, IT_CREATED VARCHAR(19), IT_MODIFIED VARCHAR(19), "
                     "IT_TEXT ") +
          text + QStringLiteral(")") + tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_OUTBOUND (OB_ITEM VARCHAR(64) NOT NULL, OB_ADDRESS "
                     "VARCHAR(255) NOT NULL)") +
          tail,
      // Personal address books came later: a post office made before gets
      // them when it is next opened, and older programs leave them alone.
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_ADDRBOOK (AB_ID VARCHAR(64) NOT NULL PRIMARY KEY, AB_MAILBOX "
                     "VARCHAR(100) NOT NULL, AB_NAME VARCHAR(200) NOT NULL)") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_ABFIELD (AF_BOOK VARCHAR(64) NOT NULL, AF_NAME VARCHAR(100) "
                     "NOT NULL, AF_TYPE INTEGER NOT NULL, PRIMARY KEY (AF_BOOK, AF_NAME))") +
          tail,
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_SCRIPT (PC_LEVEL INTEGER NOT NULL)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_ABENTRY (AE_ID VARCHAR(64) NOT NULL PRIMARY KEY, AE_BOOK "
                     "VARCHAR(64) NOT NULL, AE_TYPE INTEGER NOT NULL, AE_TEXT ") +
          text + QStringLiteral(")") + tail,
      // Which item an item was made from (a delivered copy from the sent
      // copy, a clone from its original), so that a recipient's answer
      // reaches the sender's copies. Copies delivered before carry no link
      // and their answers reach the sender as mail only.
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_ORIGIN (OR_ITEM VARCHAR(64) NOT NULL PRIMARY KEY, OR_FROM "
                     "VARCHAR(64) NOT NULL)") +
          tail,
      // Failed logins since the last good one, per mailbox key or typed name.
      QStringLiteral("CREATE TABLE IF NOT EXISTS PO_LOGINFAIL (LF_NAME VARCHAR(100) NOT NULL PRIMARY KEY, LF_COUNT "
                     "INTEGER NOT NULL, LF_LAST VARCHAR(19) NOT NULL)") +
          tail,
  };
  for (const QString &s : ddl) {
    TStmt st(statements(), s);
    if (!st.exec(&aError)) {
      aError = QStringLiteral("The post office's tables cannot be made: ") + aError;
      return false;
    }
  }
  // An item's start and due times, copied out of its text so that the
  // calendar reads only the days it shows. A column that is there already
  // (a half-finished earlier run, another program at once) is no failure.
  // IT_DATES is the IT_MODIFIED the times were copied at: a row an older
  // program wrote or saved since, or whose text cannot be read, does not
  // match it and is judged by its text as it always was.
  for (const char *column : {"IT_START VARCHAR(19)", "IT_DUE VARCHAR(19)", "IT_DATES VARCHAR(19)"})
    TStmt(statements(), QStringLiteral("ALTER TABLE PO_ITEM ADD COLUMN %1").arg(QLatin1String(column))).exec();
  if (!fillItemDates(aError)) {
    aError = QStringLiteral("The post office's tables cannot be made: ") + aError;
    return false;
  }
  // Indexes: made once, so a failure because one exists is no failure.
  for (const QString &s : {QStringLiteral("CREATE INDEX PO_ITEM_FOLDER ON PO_ITEM (IT_FOLDER)"),
                           QStringLiteral("CREATE INDEX PO_ITEM_START ON PO_ITEM (IT_MAILBOX, IT_START)"),
                           QStringLiteral("CREATE INDEX PO_ITEM_DUE ON PO_ITEM (IT_MAILBOX, IT_DUE)"),
                           QStringLiteral("CREATE INDEX PO_ITEM_DATES ON PO_ITEM (IT_MAILBOX, IT_DATES, IT_MODIFIED)"),
                           QStringLiteral("CREATE INDEX PO_ITEM_MAILBOX ON PO_ITEM (IT_MAILBOX)"),
                           QStringLiteral("CREATE INDEX PO_ITEM_DRAFT ON PO_ITEM (IT_DRAFT)"),
                           // A mailbox is looked up by its name or address for
                           // every recipient and every mail filed.
                           QStringLiteral("CREATE INDEX PO_MAILBOX_ADDRESS ON PO_MAILBOX (MB_ADDRESS_UP)"),
                           QStringLiteral("CREATE INDEX PO_MAILBOX_NAME ON PO_MAILBOX (MB_NAME_UP)")})
    TStmt(statements(), s).exec();
  // Two programs opening a new post office at once write one version row.
  con()->BeginTrans();
  int version = -1;
  {
    TStmt v(statements(), QStringLiteral("SELECT PV_VERSION FROM PO_VERSION"));
    if (!v.exec(&aError)) {
      con()->RollbackTrans();
      return false;
    }
    if (v.next())
      version = v.num(0);
  }
  if (version > kSchemaVersion) {
    con()->RollbackTrans();
    aError = QStringLiteral("The post office was made by a newer program (schema level %1; this program reads up "
                            "to %2).")
                 .arg(version)
                 .arg(kSchemaVersion);
    return false;
  }
  if (version < 0) {
    TStmt ins(statements(), QStringLiteral("INSERT INTO PO_VERSION (PV_VERSION) VALUES (?)"));
    ins << kSchemaVersion;
    if (!ins.exec(&aError)) {
      con()->RollbackTrans();
      return false;
    }
  }
  // Written last: the script has run to its end at this level.
  for (const QString &s : {QStringLiteral("DELETE FROM PO_SCRIPT"),
                           QStringLiteral("INSERT INTO PO_SCRIPT (PC_LEVEL) VALUES (%1)").arg(kScriptLevel)}) {
    TStmt st(statements(), s);
    if (!st.exec(&aError)) {
      con()->RollbackTrans();
      aError = QStringLiteral("The post office's tables cannot be made: ") + aError;
      return false;
    }
  }
  return con()->CommitTrans() || (aError = QStringLiteral("The post office's version could not be saved."), false);
}

// --- Mailboxes ---------------------------------------------------------------

QString TQVPostOffice::mailboxKeyOf(const QString &aText)
{
  const QString up = aText.trimmed().toUpper();
  TStmt st(statements(), QStringLiteral("SELECT MB_KEY FROM PO_MAILBOX WHERE MB_KEY = ? OR MB_ADDRESS_UP = ? OR "
                                      "MB_NAME_UP = ? ORDER BY MB_KEY"));
  st << up << up << up;
  if (st.exec() && st.next())
    return st.str(0);
  return {};
}

bool TQVPostOffice::AddMailbox(const QString &aLogin, const QString &aDisplayName, const QString &aAddress,
                               const QString &aPassword, QString &aError)
{
  const QString login = aLogin.trimmed();
  if (login.isEmpty()) {
    aError = QStringLiteral("A mailbox needs a login.");
    return false;
  }
  for (const QChar c : {QLatin1Char(';'), QLatin1Char('"')})
    if (login.contains(c)) {
      aError = QStringLiteral("The login \"%1\" holds %2, which a mailbox login cannot hold.")
                   .arg(login, c == QLatin1Char(';') ? QStringLiteral("a semicolon (;)")
                                                     : QStringLiteral("a quotation mark (\")"));
      return false;
    }
  if (aPassword.isEmpty()) {
    aError = QStringLiteral("A mailbox needs a password.");
    return false;
  }
  const QString name = aDisplayName.trimmed().isEmpty() ? login : aDisplayName.trimmed();
  const QString address = aAddress.trimmed().isEmpty() ? login : aAddress.trimmed();
  for (const QString &t : {login, name, address})
    if (!mailboxKeyOf(t).isEmpty()) {
      aError = QStringLiteral("The post office already has a mailbox or list named \"%1\".").arg(t);
      return false;
    }
  const QByteArray salt = randomBytes(16);
  const QString root = newId();
  con()->BeginTrans();
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_MAILBOX (MB_KEY, MB_LOGIN, MB_NAME, MB_NAME_UP, MB_ADDRESS, "
                                      "MB_ADDRESS_UP, MB_KIND, MB_SALT, MB_HASH, MB_ITER, MB_ROOT) VALUES "
                                      "(?,?,?,?,?,?,?,?,?,?,?)"));
  st << login.toUpper() << login << name << name.toUpper() << address << address.toUpper() << int(mbkUser)
     << QString::fromLatin1(salt.toHex())
     << QString::fromLatin1(hashPassword(aPassword, salt, kHashIterations).toHex()) << kHashIterations << root;
  TStmt fo(statements(), QStringLiteral("INSERT INTO PO_FOLDER (FO_ID, FO_MAILBOX, FO_PARENT, FO_NAME, FO_DESC) "
                                      "VALUES (?,?,NULL,?,?)"));
  fo << root << login.toUpper() << name << QString();
  if (!st.exec(&aError) || !fo.exec(&aError)) {
    con()->RollbackTrans();
    return false;
  }
  return con()->CommitTrans() || (aError = QStringLiteral("The mailbox could not be saved."), false);
}

bool TQVPostOffice::SetPassword(const QString &aLogin, const QString &aPassword, QString &aError)
{
  if (aPassword.isEmpty()) {
    aError = QStringLiteral("A mailbox needs a password.");
    return false;
  }
  const QByteArray salt = randomBytes(16);
  TStmt st(statements(), QStringLiteral("UPDATE PO_MAILBOX SET MB_SALT = ?, MB_HASH = ?, MB_ITER = ? WHERE MB_KEY = ? "
                                      "AND MB_KIND = 0"));
  st << QString::fromLatin1(salt.toHex())
     << QString::fromLatin1(hashPassword(aPassword, salt, kHashIterations).toHex()) << kHashIterations
     << aLogin.trimmed().toUpper();
  return st.exec(&aError);
}

bool TQVPostOffice::CheckPassword(const QString &aLogin, const QString &aPassword)
{
  TStmt st(statements(), QStringLiteral("SELECT MB_SALT, MB_HASH, MB_ITER FROM PO_MAILBOX WHERE MB_KEY = ? AND "
                                      "MB_KIND = 0"));
  st << aLogin.trimmed().toUpper();
  if (!st.exec() || !st.next())
    return false;
  const QByteArray salt = QByteArray::fromHex(st.str(0).toLatin1());
  const QByteArray stored = QByteArray::fromHex(st.str(1).toLatin1());
  const int iterations = st.num(2);
  if (salt.isEmpty() || stored.isEmpty() || iterations <= 0)
    return false;
  return sameBytes(hashPassword(aPassword, salt, iterations), stored);
}

namespace {

QString utcText(const QDateTime &aTime)
{
  return aTime.toUTC().toString(QLatin1String(kTimeForm));
}

QDateTime utcFrom(const QString &aText)
{
  QDateTime t = timeFrom(aText);
  if (t.isValid())
    t = QDateTime(t.date(), t.time(), Qt::UTC);
  return t;
}

} // namespace

TQVPostOffice::TLoginAnswer TQVPostOffice::Login(const QString &aNameOrAddress, const QString &aPassword,
                                                 TQVMailboxInfo &aBox, QString &aMessage)
{
  aMessage.clear();
  const bool found = FindMailbox(aNameOrAddress, aBox) && aBox.Kind == mbkUser;
  const QString name = (found ? aBox.Login : aNameOrAddress).trimmed().toUpper().left(kLoginKeyLength);
  // Whole seconds, as the failures are kept.
  const QDateTime now = utcFrom(utcText(fNow()));

  int failures = 0;
  QDateTime last;
  {
    TStmt st(statements(), QStringLiteral("SELECT LF_COUNT, LF_LAST FROM PO_LOGINFAIL WHERE LF_NAME = ?"));
    st << name;
    if (st.exec() && st.next()) {
      failures = st.num(0);
      last = utcFrom(st.str(1));
    }
  }
  // A name being guessed at is answered without a look at the password:
  // the same for a mailbox and for a name no mailbox has.
  if (failures > 0 && last.isValid()) {
    const TLoginLimits &lim = fLoginLimits;
    if (lim.FailuresBeforeLock > 0 && failures >= lim.FailuresBeforeLock) {
      const qint64 left = now.secsTo(last.addSecs(lim.LockSeconds));
      if (left > 0) {
        aMessage = QStringLiteral("The mailbox is locked after %1 failed logins. Try again in %2 minutes, or ask "
                                  "the post office's administrator to unlock it.")
                       .arg(failures)
                       .arg((left + 59) / 60);
        return TLoginAnswer::Locked;
      }
    } else if (lim.FailuresBeforeDelay > 0 && failures >= lim.FailuresBeforeDelay) {
      const int doublings = std::min(failures - lim.FailuresBeforeDelay, 16);
      const qint64 left = now.secsTo(last.addSecs(qint64(1) << doublings));
      if (left > 0) {
        aMessage = QStringLiteral("Too many failed logins: wait %1 seconds before the next try.").arg(left);
        return TLoginAnswer::Delayed;
      }
    }
  }

  QByteArray salt, stored;
  int iterations = 0;
  if (found) {
    TStmt st(statements(), QStringLiteral("SELECT MB_SALT, MB_HASH, MB_ITER FROM PO_MAILBOX WHERE MB_KEY = ? AND "
                                        "MB_KIND = 0"));
    st << aBox.Login.trimmed().toUpper();
    if (st.exec() && st.next()) {
      salt = QByteArray::fromHex(st.str(0).toLatin1());
      stored = QByteArray::fromHex(st.str(1).toLatin1());
      iterations = st.num(2);
    }
  }
  bool good = false;
  if (!salt.isEmpty() && !stored.isEmpty() && iterations > 0) {
    good = sameBytes(hashPassword(aPassword, salt, iterations), stored);
  } else {
    // A name without a password costs what a wrong password costs, so that
    // the time of the answer tells nothing either.
    hashPassword(aPassword, QByteArray(16, '\0'), kHashIterations);
  }

  if (good) {
    TStmt clear(statements(), QStringLiteral("DELETE FROM PO_LOGINFAIL WHERE LF_NAME = ?"));
    clear << name;
    clear.exec();
    if (iterations < kHashIterations) {
      QString ignored;
      SetPassword(aBox.Login, aPassword, ignored);
    }
    return TLoginAnswer::Accepted;
  }

  // Counted in the store, so that every program and machine trying the
  // name adds to one count; a row another program made meanwhile is
  // counted on.
  const QString when = utcText(now);
  for (int attempt = 0; attempt < 3; ++attempt) {
    {
      TStmt up(statements(),
               QStringLiteral("UPDATE PO_LOGINFAIL SET LF_COUNT = LF_COUNT + 1, LF_LAST = ? WHERE LF_NAME = ?"));
      up << when << name;
      if (up.exec() && up.rowsAffected() > 0)
        break;
    }
    TStmt ins(statements(), QStringLiteral("INSERT INTO PO_LOGINFAIL (LF_NAME, LF_COUNT, LF_LAST) VALUES (?, 1, ?)"));
    ins << name << when;
    if (ins.exec())
      break;
  }
  aMessage = QStringLiteral("The login or the password is wrong.");
  return TLoginAnswer::Wrong;
}

QList<TQVPostOffice::TLoginFailures> TQVPostOffice::LoginFailures()
{
  QList<TLoginFailures> out;
  TStmt st(statements(), QStringLiteral("SELECT LF_NAME, LF_COUNT, LF_LAST FROM PO_LOGINFAIL ORDER BY LF_NAME"));
  if (!st.exec())
    return out;
  const QDateTime now = fNow();
  while (st.next()) {
    TLoginFailures f;
    f.Name = st.str(0);
    f.Count = st.num(1);
    f.Last = utcFrom(st.str(2));
    if (fLoginLimits.FailuresBeforeLock > 0 && f.Count >= fLoginLimits.FailuresBeforeLock && f.Last.isValid() &&
        now < f.Last.addSecs(fLoginLimits.LockSeconds))
      f.LockedUntil = f.Last.addSecs(fLoginLimits.LockSeconds);
    out << f;
  }
  return out;
}

bool TQVPostOffice::ClearLoginFailures(const QString &aNameOrAddress, QString &aError)
{
  TQVMailboxInfo box;
  const QString name =
      (FindMailbox(aNameOrAddress, box) ? box.Login : aNameOrAddress).trimmed().toUpper().left(kLoginKeyLength);
  TStmt st(statements(), QStringLiteral("DELETE FROM PO_LOGINFAIL WHERE LF_NAME = ?"));
  st << name;
  return st.exec(&aError);
}

bool TQVPostOffice::AddList(const QString &aLogin, const QString &aDisplayName, const QStringList &aMembers,
                            QString &aError)
{
  const QString login = aLogin.trimmed();
  if (login.isEmpty() || login.contains(QLatin1Char('"')) || login.contains(QLatin1Char(';'))) {
    aError = QStringLiteral("A list needs a name without quotes or semicolons.");
    return false;
  }
  const QString name = aDisplayName.trimmed().isEmpty() ? login : aDisplayName.trimmed();
  for (const QString &t : {login, name})
    if (!mailboxKeyOf(t).isEmpty()) {
      aError = QStringLiteral("The post office already has a mailbox or list named \"%1\".").arg(t);
      return false;
    }
  QStringList keys;
  for (const QString &m : aMembers) {
    const QString key = mailboxKeyOf(m);
    if (key.isEmpty()) {
      aError = QStringLiteral("The list member \"%1\" is not a mailbox of this post office.").arg(m);
      return false;
    }
    keys << key;
  }
  con()->BeginTrans();
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_MAILBOX (MB_KEY, MB_LOGIN, MB_NAME, MB_NAME_UP, MB_ADDRESS, "
                                      "MB_ADDRESS_UP, MB_KIND) VALUES (?,?,?,?,?,?,?)"));
  st << login.toUpper() << login << name << name.toUpper() << login << login.toUpper() << int(mbkList);
  bool ok = st.exec(&aError);
  keys.removeDuplicates();
  for (const QString &k : keys) {
    TStmt m(statements(), QStringLiteral("INSERT INTO PO_MEMBER (LM_LIST, LM_MEMBER) VALUES (?,?)"));
    m << login.toUpper() << k;
    ok = ok && m.exec(&aError);
  }
  if (!ok) {
    con()->RollbackTrans();
    return false;
  }
  return con()->CommitTrans();
}

bool TQVPostOffice::FindMailbox(const QString &aNameOrAddress, TQVMailboxInfo &aInfo)
{
  const QString key = mailboxKeyOf(aNameOrAddress);
  if (key.isEmpty())
    return false;
  TStmt st(statements(), QStringLiteral("SELECT MB_LOGIN, MB_NAME, MB_ADDRESS, MB_KIND FROM PO_MAILBOX WHERE MB_KEY = ?"));
  st << key;
  if (!st.exec() || !st.next())
    return false;
  aInfo = TQVMailboxInfo();
  aInfo.Login = st.str(0);
  aInfo.DisplayName = st.str(1);
  aInfo.Address = st.str(2);
  aInfo.Kind = TQVMailboxKind(st.num(3));
  if (aInfo.Kind == mbkList) {
    TStmt m(statements(), QStringLiteral("SELECT MB_LOGIN FROM PO_MEMBER JOIN PO_MAILBOX ON MB_KEY = LM_MEMBER WHERE "
                                       "LM_LIST = ? ORDER BY MB_KEY"));
    m << key;
    if (m.exec())
      while (m.next())
        aInfo.Members << m.str(0);
  }
  return true;
}

QList<TQVMailboxInfo> TQVPostOffice::Mailboxes()
{
  // One read of the table: an address book of hundreds is read whenever
  // a mail to many is addressed.
  QList<TQVMailboxInfo> result;
  QHash<QString, int> listAt;
  TStmt st(statements(), QStringLiteral("SELECT MB_KEY, MB_LOGIN, MB_NAME, MB_ADDRESS, MB_KIND FROM PO_MAILBOX ORDER BY MB_KEY"));
  if (!st.exec())
    return result;
  while (st.next()) {
    TQVMailboxInfo info;
    info.Login = st.str(1);
    info.DisplayName = st.str(2);
    info.Address = st.str(3);
    info.Kind = TQVMailboxKind(st.num(4));
    if (info.Kind == mbkList)
      listAt.insert(st.str(0), int(result.size()));
    result << info;
  }
  if (listAt.isEmpty())
    return result;
  TStmt m(statements(), QStringLiteral("SELECT LM_LIST, MB_LOGIN FROM PO_MEMBER JOIN PO_MAILBOX ON MB_KEY = LM_MEMBER "
                                     "ORDER BY LM_LIST, MB_KEY"));
  if (m.exec())
    while (m.next())
      if (const auto it = listAt.constFind(m.str(0)); it != listAt.constEnd())
        result[it.value()].Members << m.str(1);
  return result;
}

TQVMailboxSnapshot::TQVMailboxSnapshot(TQVPostOffice *aPostOffice) : fPostOffice(aPostOffice)
{
  if (!fPostOffice)
    return;
  fBoxes = fPostOffice->Mailboxes();
  for (int i = 0; i < fBoxes.size(); ++i)
    for (const QString *text : {&fBoxes.at(i).Login, &fBoxes.at(i).Address, &fBoxes.at(i).DisplayName}) {
      const QString up = text->trimmed().toUpper();
      if (!up.isEmpty() && !fAt.contains(up))
        fAt.insert(up, i);
    }
}

bool TQVMailboxSnapshot::Find(const QString &aNameOrAddress, TQVMailboxInfo &aInfo) const
{
  if (const auto it = fAt.constFind(aNameOrAddress.trimmed().toUpper()); it != fAt.constEnd()) {
    aInfo = fBoxes.at(it.value());
    return true;
  }
  return fPostOffice && fPostOffice->FindMailbox(aNameOrAddress, aInfo);
}

bool TQVPostOffice::Grant(const QString &aOwner, const QString &aProxy, QString &aError)
{
  const QString owner = mailboxKeyOf(aOwner), proxy = mailboxKeyOf(aProxy);
  if (owner.isEmpty() || proxy.isEmpty()) {
    aError = QStringLiteral("Both mailboxes of a proxy grant must exist.");
    return false;
  }
  if (HasGrant(owner, proxy))
    return true;
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_GRANT (GR_OWNER, GR_PROXY) VALUES (?,?)"));
  st << owner << proxy;
  return st.exec(&aError);
}

bool TQVPostOffice::Revoke(const QString &aOwner, const QString &aProxy, QString &aError)
{
  TStmt st(statements(), QStringLiteral("DELETE FROM PO_GRANT WHERE GR_OWNER = ? AND GR_PROXY = ?"));
  st << mailboxKeyOf(aOwner) << mailboxKeyOf(aProxy);
  return st.exec(&aError);
}

bool TQVPostOffice::HasGrant(const QString &aOwner, const QString &aProxy)
{
  TStmt st(statements(), QStringLiteral("SELECT COUNT(*) FROM PO_GRANT WHERE GR_OWNER = ? AND GR_PROXY = ?"));
  st << mailboxKeyOf(aOwner) << mailboxKeyOf(aProxy);
  return st.exec() && st.next() && st.num(0) > 0;
}

QStringList TQVPostOffice::AddressBookVCards()
{
  QStringList cards;
  for (const TQVMailboxInfo &m : Mailboxes())
    cards << TQVMailItemText::ToVCard(m.DisplayName, m.Kind == mbkList ? m.Login : m.Address,
                                      m.Kind == mbkList ? QStringLiteral("MAPIPDL") : QStringLiteral("NGW"));
  return cards;
}

// --- Folders -------------------------------------------------------------------

QString TQVPostOffice::RootFolderId(const QString &aMailbox)
{
  TStmt st(statements(), QStringLiteral("SELECT MB_ROOT FROM PO_MAILBOX WHERE MB_KEY = ?"));
  st << aMailbox.trimmed().toUpper();
  return st.exec() && st.next() ? st.str(0) : QString();
}

QList<TQVMailFolderInfo> TQVPostOffice::SubFolders(const QString &aFolderId)
{
  QList<TQVMailFolderInfo> result;
  TStmt st(statements(), QStringLiteral("SELECT FO_ID, FO_MAILBOX, FO_PARENT, FO_NAME, FO_DESC FROM PO_FOLDER WHERE "
                                      "FO_PARENT = ? ORDER BY FO_NAME, FO_ID"));
  st << aFolderId;
  if (st.exec())
    while (st.next())
      result << TQVMailFolderInfo{st.str(0), st.str(1), st.str(2), st.str(3), st.str(4)};
  return result;
}

bool TQVPostOffice::FolderInfo(const QString &aFolderId, TQVMailFolderInfo &aFolder)
{
  TStmt st(statements(), QStringLiteral("SELECT FO_ID, FO_MAILBOX, FO_PARENT, FO_NAME, FO_DESC FROM PO_FOLDER WHERE "
                                      "FO_ID = ?"));
  st << aFolderId;
  if (!st.exec() || !st.next())
    return false;
  aFolder = TQVMailFolderInfo{st.str(0), st.str(1), st.str(2), st.str(3), st.str(4)};
  return true;
}

bool TQVPostOffice::AddFolder(const QString &aParentId, const QString &aName, const QString &aDescription,
                              TQVMailFolderInfo &aFolder, QString &aError)
{
  TQVMailFolderInfo parent;
  if (!FolderInfo(aParentId, parent)) {
    aError = QStringLiteral("The parent folder does not exist.");
    return false;
  }
  aFolder = TQVMailFolderInfo{newId(), parent.Mailbox, aParentId, aName, aDescription};
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_FOLDER (FO_ID, FO_MAILBOX, FO_PARENT, FO_NAME, FO_DESC) VALUES "
                                      "(?,?,?,?,?)"));
  st << aFolder.Id << aFolder.Mailbox << aFolder.ParentId << aFolder.Name << aFolder.Description;
  return st.exec(&aError);
}

bool TQVPostOffice::HasFieldDefinition(const QString &aMailbox, const QString &aName, int aType)
{
  TStmt st(statements(), QStringLiteral("SELECT COUNT(*) FROM PO_FIELDDEF WHERE FD_MAILBOX = ? AND FD_NAME = ? AND "
                                      "FD_TYPE = ?"));
  st << aMailbox.toUpper() << aName.toUpper() << aType;
  return st.exec() && st.next() && st.num(0) > 0;
}

bool TQVPostOffice::AddFieldDefinition(const QString &aMailbox, const QString &aName, int aType, QString &aError)
{
  if (HasFieldDefinition(aMailbox, aName, aType))
    return true;
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_FIELDDEF (FD_MAILBOX, FD_NAME, FD_TYPE) VALUES (?,?,?)"));
  st << aMailbox.toUpper() << aName.toUpper() << aType;
  return st.exec(&aError);
}

// --- Items ---------------------------------------------------------------------

bool TQVPostOffice::writeItem(TQVMailItem &aItem, bool aInsert, QString &aError)
{
  const QByteArray text = TQVMailItemText::ToText(aItem, aItem.BoxType != mboxIncoming);
  const TQVMailTextKind kind = TQVMailItemText::KindOfClass(aItem.ClassName);
  const TItemDates dates = itemDates(kind, text, timeText(aItem.ModifiedDate));
  const QString sql =
      aInsert ? QStringLiteral("INSERT INTO PO_ITEM (IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, IT_SENDER, "
                               "IT_DRAFT, IT_OPENED, IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, IT_CREATED, "
                               "IT_MODIFIED, IT_TEXT, IT_START, IT_DUE, IT_DATES, IT_ID) VALUES "
                               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
              : QStringLiteral("UPDATE PO_ITEM SET IT_MAILBOX = ?, IT_FOLDER = ?, IT_BOX = ?, IT_CLASS = ?, IT_KIND "
                               "= ?, IT_SENDER = ?, IT_DRAFT = ?, IT_OPENED = ?, IT_READ = ?, IT_ACCEPTED = ?, "
                               "IT_DELETED = ?, IT_UNDELIVERED = ?, IT_CREATED = ?, IT_MODIFIED = ?, IT_TEXT = ?, "
                               "IT_START = ?, IT_DUE = ?, IT_DATES = ? WHERE IT_ID = ?");
  TStmt st(statements(), sql);
  st << aItem.Mailbox.toUpper() << aItem.FolderId << aItem.BoxType << aItem.ClassName
     << int(kind) << aItem.Sender.toUpper() << aItem.DraftId
     << int(aItem.Opened) << int(aItem.Read) << int(aItem.Accepted) << int(aItem.Deleted) << int(aItem.Undelivered)
     << timeText(aItem.CreationDate) << timeText(aItem.ModifiedDate) << QString::fromUtf8(text)
     << dates.Start << dates.Due << dates.Known << aItem.MessageId;
  return st.exec(&aError);
}

bool TQVPostOffice::AddCopy(TQVMailItem &aCopy, const QString &aMadeFrom, QString &aError)
{
  if (!con()->BeginTrans()) {
    aError = QStringLiteral("The copy could not be made.");
    return false;
  }
  TStmt origin(statements(), QStringLiteral("INSERT INTO PO_ORIGIN (OR_ITEM, OR_FROM) VALUES (?,?)"));
  if (AddItem(aCopy, aError)) {
    origin << aCopy.MessageId << aMadeFrom;
    if (origin.exec(&aError) && con()->CommitTrans())
      return true;
  }
  if (con()->InTransaction())
    con()->RollbackTrans();
  if (aError.isEmpty())
    aError = QStringLiteral("The copy could not be made.");
  return false;
}

bool TQVPostOffice::AddItem(TQVMailItem &aItem, QString &aError)
{
  if (RootFolderId(aItem.Mailbox).isEmpty()) {
    aError = QStringLiteral("There is no mailbox \"%1\".").arg(aItem.Mailbox);
    return false;
  }
  aItem.MessageId = newId();
  const QDateTime now = QDateTime::currentDateTime();
  if (!aItem.CreationDate.isValid())
    aItem.CreationDate = now;
  aItem.ModifiedDate = now;
  return writeItem(aItem, true, aError);
}

bool TQVPostOffice::SaveItem(TQVMailItem &aItem, QString &aError)
{
  // One transaction that takes the write lock first: a read left open
  // under the write would fail on SQLite as soon as another program wrote.
  con()->BeginTrans();
  bool exists = false;
  {
    // An item deleted meanwhile (by another program, say) stays deleted.
    TStmt live(statements(), QStringLiteral("SELECT COUNT(*) FROM PO_ITEM WHERE IT_ID = ? AND IT_DELETED = 0"));
    live << aItem.MessageId;
    if (!live.exec(&aError)) {
      con()->RollbackTrans();
      return false;
    }
    exists = live.next() && live.num(0) > 0;
  }
  if (!exists) {
    con()->RollbackTrans();
    aError = QStringLiteral("The item no longer exists.");
    return false;
  }
  const QDateTime before = aItem.ModifiedDate;
  aItem.ModifiedDate = QDateTime::currentDateTime();
  if (!writeItem(aItem, false, aError) || !con()->CommitTrans()) {
    if (con()->InTransaction())
      con()->RollbackTrans();
    aItem.ModifiedDate = before;
    if (aError.isEmpty())
      aError = QStringLiteral("The item could not be saved.");
    return false;
  }
  return true;
}

namespace {

const char *const kItemColumns = "IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, IT_SENDER, IT_DRAFT, "
                                 "IT_OPENED, IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, IT_CREATED, "
                                 "IT_MODIFIED, IT_TEXT";

TQVMailItemRow rowFrom(TStmt &st)
{
  TQVMailItemRow row;
  TQVMailItem &i = row.Item;
  QString error;
  if (!TQVMailItemText::FromText(TQVMailTextKind(st.num(5)), st.bytes(15), i, error))
    row.Error = error;
  i.MessageId = st.str(0);
  i.Mailbox = st.str(1);
  i.FolderId = st.str(2);
  i.BoxType = st.num(3);
  i.ClassName = st.str(4);
  i.Sender = st.str(6);
  i.DraftId = st.str(7);
  i.Opened = st.num(8) != 0;
  i.Read = st.num(9) != 0;
  i.Accepted = st.num(10) != 0;
  i.Deleted = st.num(11) != 0;
  i.Undelivered = st.num(12) != 0;
  i.CreationDate = timeFrom(st.str(13));
  i.ModifiedDate = timeFrom(st.str(14));
  return row;
}

} // namespace

bool TQVPostOffice::LoadItem(const QString &aMailbox, const QString &aMessageId, TQVMailItem &aItem, QString &aError,
                             bool *aNotFound)
{
  if (aNotFound)
    *aNotFound = false;
  for (const char *column : {"IT_ID", "IT_DRAFT"}) {
    TStmt st(statements(), QStringLiteral("SELECT %1 FROM PO_ITEM WHERE %2 = ? AND IT_MAILBOX = ? AND IT_DELETED = 0")
                             .arg(QLatin1String(kItemColumns), QLatin1String(column)));
    st << aMessageId << aMailbox.trimmed().toUpper();
    if (!st.exec(&aError))
      return false;
    if (st.next()) {
      TQVMailItemRow row = rowFrom(st);
      if (!row.Error.isEmpty()) {
        aError = row.Error;
        return false;
      }
      aItem = row.Item;
      return true;
    }
  }
  aError = QStringLiteral("There is no item with the id \"%1\" in this mailbox.").arg(aMessageId);
  if (aNotFound)
    *aNotFound = true;
  return false;
}

bool TQVPostOffice::DeleteItem(const QString &aMailbox, const QString &aMessageId, QString &aError)
{
  TStmt st(statements(), QStringLiteral("UPDATE PO_ITEM SET IT_DELETED = 1 WHERE IT_ID = ? AND IT_MAILBOX = ?"));
  st << aMessageId << aMailbox.trimmed().toUpper();
  return st.exec(&aError);
}

QList<TQVMailItemRow> TQVPostOffice::FolderItems(const QString &aFolderId)
{
  QList<TQVMailItemRow> rows;
  TStmt st(statements(), QStringLiteral("SELECT %1 FROM PO_ITEM WHERE IT_FOLDER = ? AND IT_DELETED = 0 ORDER BY "
                                      "IT_CREATED, IT_ID")
                           .arg(QLatin1String(kItemColumns)));
  st << aFolderId;
  if (st.exec())
    while (st.next())
      rows << rowFrom(st);
  return rows;
}

bool TQVPostOffice::FolderItemsPage(const QString &aFolderId, TQVMailPageMark &aMark, int aCount,
                                    QList<TQVMailItemRow> &aRows, QString &aError)
{
  return itemsPage("IT_FOLDER", aFolderId, aMark, aCount, aRows, aError);
}

bool TQVPostOffice::MailboxItemsPage(const QString &aMailbox, TQVMailPageMark &aMark, int aCount,
                                     QList<TQVMailItemRow> &aRows, QString &aError)
{
  return itemsPage("IT_MAILBOX", aMailbox.trimmed().toUpper(), aMark, aCount, aRows, aError);
}

bool TQVPostOffice::itemsPage(const char *aColumn, const QString &aValue, TQVMailPageMark &aMark, int aCount,
                              QList<TQVMailItemRow> &aRows, QString &aError)
{
  if (aCount <= 0)
    return true;
  // The page goes on from the last item read (its time, then its id), so
  // that a page costs the same deep into a large folder and an item filed
  // meanwhile shifts nothing. An item without a time sorts first on every
  // engine. The count is a whole number of this program's, the column one
  // of the two named by the callers.
  // An empty text may reach the driver as NULL: the mark's time is read
  // through COALESCE as the column is.
  const bool first = aMark.Id.isEmpty();
  TStmt st(statements(),
           QStringLiteral("SELECT %1, COALESCE(IT_CREATED, '') FROM PO_ITEM WHERE %2 = ? AND IT_DELETED = 0%3 "
                          "ORDER BY COALESCE(IT_CREATED, ''), IT_ID LIMIT %4")
               .arg(QLatin1String(kItemColumns), QLatin1String(aColumn),
                    first ? QString()
                          : QStringLiteral(" AND (COALESCE(IT_CREATED, '') > COALESCE(?, '') OR "
                                           "(COALESCE(IT_CREATED, '') = COALESCE(?, '') AND IT_ID > ?))"))
               .arg(aCount));
  st << aValue;
  if (!first)
    st << aMark.Created << aMark.Created << aMark.Id;
  if (!st.exec(&aError))
    return false;
  while (st.next()) {
    aRows << rowFrom(st);
    aMark.Created = st.str(16);
    aMark.Id = st.str(0);
  }
  return true;
}

QList<TQVMailItemRow> TQVPostOffice::MailboxItems(const QString &aMailbox, const QDate &aDay)
{
  QList<TQVMailItemRow> rows;
  if (aDay.isValid()) {
    QString error;
    CalendarItems(aMailbox, aDay, aDay, rows, error);
    return rows;
  }
  TStmt st(statements(), QStringLiteral("SELECT %1 FROM PO_ITEM WHERE IT_MAILBOX = ? AND IT_DELETED = 0 ORDER BY "
                                      "IT_CREATED, IT_ID")
                           .arg(QLatin1String(kItemColumns)));
  st << aMailbox.trimmed().toUpper();
  if (st.exec())
    while (st.next())
      rows << rowFrom(st);
  return rows;
}

bool TQVPostOffice::CalendarItems(const QString &aMailbox, const QDate &aFirst, const QDate &aLast,
                                  QList<TQVMailItemRow> &aRows, QString &aError)
{
  if (!aFirst.isValid() || !aLast.isValid() || aLast < aFirst)
    return true;
  // The times are kept as the item carries them, in one text form that
  // sorts as it reads: a day's items lie from its midnight up to the next
  // one's. Each part of the union reads one index; an item starting and
  // due in the range comes through its start only. Rows without the
  // copied times, or with times copied before an older program saved it,
  // are few and are judged by their text below.
  const QString from = timeText(QDateTime(aFirst, QTime(0, 0)));
  const QString to = timeText(QDateTime(aLast.addDays(1), QTime(0, 0)));
  const QString cols = QLatin1String(kItemColumns);
  TStmt st(statements(),
           QStringLiteral("SELECT %1, 0 FROM PO_ITEM WHERE IT_MAILBOX = ? AND IT_START >= ? AND IT_START < ? AND "
                          "IT_DELETED = 0 AND IT_DATES = IT_MODIFIED UNION ALL SELECT %1, 0 FROM PO_ITEM WHERE "
                          "IT_MAILBOX = ? AND IT_DUE >= ? AND IT_DUE < ? AND IT_DELETED = 0 AND IT_DATES = "
                          "IT_MODIFIED AND (IT_START IS NULL OR IT_START < ? OR IT_START >= ?) UNION ALL SELECT %1, 1 "
                          "FROM PO_ITEM WHERE IT_MAILBOX = ? AND (IT_DATES IS NULL OR IT_MODIFIED IS NULL OR "
                          "IT_DATES <> IT_MODIFIED) AND IT_DELETED = 0 ORDER BY 14, 1")
               .arg(cols));
  const QString box = aMailbox.trimmed().toUpper();
  st << box << from << to << box << from << to << from << to << box;
  if (!st.exec(&aError))
    return false;
  const auto within = [&](const QDateTime &aTime) {
    return aTime.isValid() && aTime.date() >= aFirst && aTime.date() <= aLast;
  };
  while (st.next()) {
    TQVMailItemRow row = rowFrom(st);
    // As ever, an item whose text cannot be read is listed with its reason.
    if (st.num(16) != 0 && row.Error.isEmpty() && !within(row.Item.StartDate) && !within(row.Item.DueDate))
      continue;
    aRows << row;
  }
  return true;
}

bool TQVPostOffice::fillItemDates(QString &aError)
{
  // Once, when the columns come: in pages by id, so that a large post
  // office is never held in memory at once. A row whose text cannot be
  // read keeps no times and is read as before.
  constexpr int kPage = 200;
  QString last;
  for (;;) {
    QList<std::pair<TQVMailItem, QString>> page;
    int read = 0;
    {
      // An empty text may reach the driver as NULL: the first page has no
      // mark.
      TStmt st(statements(), QStringLiteral("SELECT %1 FROM PO_ITEM WHERE (IT_DATES IS NULL OR IT_DATES <> "
                                          "IT_MODIFIED)%2 ORDER BY IT_ID LIMIT %3")
                               .arg(QLatin1String(kItemColumns),
                                    last.isEmpty() ? QString() : QStringLiteral(" AND IT_ID > ?"))
                               .arg(kPage));
      if (!last.isEmpty())
        st << last;
      if (!st.exec(&aError))
        return false;
      while (st.next()) {
        ++read;
        TQVMailItemRow row = rowFrom(st);
        last = row.Item.MessageId;
        if (row.Error.isEmpty())
          page.append({row.Item, st.str(14)});
      }
    }
    // A page is one transaction: a store on a file writes it once.
    if (!page.isEmpty()) {
      TStmt up(statements(),
               QStringLiteral("UPDATE PO_ITEM SET IT_START = ?, IT_DUE = ?, IT_DATES = ? WHERE IT_ID = ?"));
      con()->BeginTrans();
      for (const auto &[item, modified] : page) {
        const TItemDates d = datesOf(item, modified);
        up << d.Start << d.Due << d.Known << item.MessageId;
        if (!up.exec(&aError)) {
          con()->RollbackTrans();
          return false;
        }
      }
      if (!con()->CommitTrans()) {
        aError = QStringLiteral("The items' dates could not be saved.");
        return false;
      }
    }
    if (read < kPage)
      return true;
  }
}

// --- Sending -------------------------------------------------------------------

// The mailboxes and lists Send resolves a message's names against, with the
// members of those lists.
struct TQVPostOfficeDirectory
{
  struct TEntry
  {
    QString Login;
    QString DisplayName;
    int Kind = mbkUser;
    QString Root;
    QStringList Members; // keys
  };
  QHash<QString, TEntry> ByKey;
  QHash<QString, QString> KeyOf; // upper login, address or display name -> key

  const TEntry *Find(const QString &aText) const
  {
    const auto it = KeyOf.constFind(aText.trimmed().toUpper());
    const auto found = it == KeyOf.constEnd() ? ByKey.constEnd() : ByKey.constFind(it.value());
    return found == ByKey.constEnd() ? nullptr : &found.value();
  }
};

namespace {

// A recipient's text: a mailbox (its key), a list (its members' keys), or
// with the prefix an outside address.
bool resolveRecipient(const TQVPostOfficeDirectory &aDir, const QString &aText, const QString &aINetPrefix, QStringList &aKeys,
                      QString &aOutside)
{
  if (const TQVPostOfficeDirectory::TEntry *e = aDir.Find(aText)) {
    if (e->Kind == mbkList)
      aKeys << e->Members;
    else
      aKeys << e->Login.toUpper();
    return true;
  }
  const QString prefix = aINetPrefix.trimmed();
  const QString text = aText.trimmed();
  if (prefix.isEmpty() || text.isEmpty())
    return false;
  const QString bare = text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()) : text;
  if (!bare.contains(QLatin1Char('@')) || bare.startsWith(QLatin1Char('@')) || bare.endsWith(QLatin1Char('@')))
    return false;
  aOutside = prefix + bare;
  return true;
}

// The values of an IN list, the last repeated up to the next power of two,
// so that a store keeps few texts of the statement prepared.
QStringList padded(QStringList aValues)
{
  qsizetype n = 1;
  while (n < aValues.size())
    n *= 2;
  while (!aValues.isEmpty() && aValues.size() < n)
    aValues << aValues.last();
  return aValues;
}

QString placeholders(qsizetype aCount)
{
  return QStringList(aCount, QStringLiteral("?")).join(QLatin1Char(','));
}

} // namespace

bool TQVPostOffice::readDirectory(const QStringList &aTexts, TQVPostOfficeDirectory &dir, QString &aError)
{
  // The mailboxes and lists the recipients name, not every one of the post
  // office: a send reads as much as it addresses. The first match by key
  // wins, as in FindMailbox: every row matching a text is among these.
  constexpr int kMostTexts = 64;
  QStringList texts;
  for (const QString &t : aTexts)
    if (!t.trimmed().isEmpty())
      texts << t.trimmed().toUpper();
  texts.removeDuplicates();
  const auto addRow = [&](const TStmt &aRow) {
    const QString key = aRow.str(0);
    dir.ByKey.insert(key, TQVPostOfficeDirectory::TEntry{aRow.str(1), aRow.str(2), aRow.num(5), aRow.str(6), {}});
    for (const QString &t : {key, aRow.str(4), aRow.str(3)})
      if (!dir.KeyOf.contains(t))
        dir.KeyOf.insert(t, key);
  };
  const QString columns = QStringLiteral("SELECT MB_KEY, MB_LOGIN, MB_NAME, MB_NAME_UP, MB_ADDRESS_UP, MB_KIND, MB_ROOT "
                                         "FROM PO_MAILBOX");
  if (texts.size() > kMostTexts) {
    // A message to very many: the whole directory in one read.
    TStmt st(statements(), columns + QStringLiteral(" ORDER BY MB_KEY"));
    if (!st.exec(&aError))
      return false;
    while (st.next())
      addRow(st);
  } else if (!texts.isEmpty()) {
    const QStringList values = padded(texts);
    TStmt st(statements(), columns + QStringLiteral(" WHERE MB_KEY IN (%1) OR MB_ADDRESS_UP IN (%1) OR MB_NAME_UP IN "
                                                    "(%1) ORDER BY MB_KEY")
                                         .arg(placeholders(values.size())));
    for (int column = 0; column < 3; ++column)
      for (const QString &v : values)
        st << v;
    if (!st.exec(&aError))
      return false;
    while (st.next())
      addRow(st);
  }
  // The members of the lists named, with the folders their copies go to.
  QStringList lists;
  for (auto it = dir.ByKey.cbegin(); it != dir.ByKey.cend(); ++it)
    if (it->Kind == mbkList)
      lists << it.key();
  for (qsizetype from = 0; from < lists.size(); from += kMostTexts) {
    const QStringList part = padded(lists.mid(from, kMostTexts));
    TStmt m(statements(), QStringLiteral("SELECT LM_LIST, LM_MEMBER, MB_KEY, MB_LOGIN, MB_NAME, MB_KIND, MB_ROOT FROM "
                                         "PO_MEMBER LEFT JOIN PO_MAILBOX ON MB_KEY = LM_MEMBER WHERE LM_LIST IN (%1) "
                                         "ORDER BY LM_LIST, LM_MEMBER")
                                  .arg(placeholders(part.size())));
    for (const QString &v : part)
      m << v;
    if (!m.exec(&aError))
      return false;
    while (m.next()) {
      dir.ByKey[m.str(0)].Members << m.str(1);
      if (!m.str(2).isEmpty() && !dir.ByKey.contains(m.str(2)))
        dir.ByKey.insert(m.str(2), TQVPostOfficeDirectory::TEntry{m.str(3), m.str(4), m.num(5), m.str(6), {}});
    }
  }
  return true;
}

bool TQVPostOffice::Send(const QString &aSender, const QString &aDraftId, const QString &aINetPrefix,
                         TQVMailItem &aSentCopy, QStringList &aUnresolved, QString &aError)
{
  aUnresolved.clear();
  TQVMailboxInfo sender;
  if (!FindMailbox(aSender, sender) || sender.Kind != mbkUser) {
    aError = QStringLiteral("Only a mailbox can send.");
    return false;
  }
  TQVMailItem draft;
  if (!LoadItem(sender.Login, aDraftId, draft, aError))
    return false;
  if (draft.BoxType != mboxDraft) {
    aError = QStringLiteral("Only a draft can be sent.");
    return false;
  }
  QStringList named;
  for (const TQVMailRecipient &r : draft.Recipients)
    named << (r.Address.isEmpty() ? r.DisplayName : r.Address);
  TQVPostOfficeDirectory dir;
  if (!readDirectory(named, dir, aError))
    return false;
  QStringList keys, outside;
  for (TQVMailRecipient &r : draft.Recipients) {
    const QString text = r.Address.isEmpty() ? r.DisplayName : r.Address;
    QString out;
    if (!resolveRecipient(dir, text, aINetPrefix, keys, out)) {
      r.Resolved = false;
      aUnresolved << text;
      continue;
    }
    r.Resolved = true;
    if (!out.isEmpty())
      outside << out;
    else if (r.DisplayName.isEmpty())
      if (const TQVPostOfficeDirectory::TEntry *e = dir.Find(text))
        r.DisplayName = e->DisplayName;
  }
  if (!aUnresolved.isEmpty()) {
    aError = QStringLiteral("These recipients cannot be resolved: %1").arg(aUnresolved.join(QLatin1String(", ")));
    return false;
  }
  if (keys.isEmpty() && outside.isEmpty()) {
    aError = QStringLiteral("The item has no recipients.");
    return false;
  }
  keys.removeDuplicates();
  outside.removeDuplicates();

  // Inside a caller's transaction a failure undoes the caller's work too:
  // it is the caller's to run again, not this loop's.
  const bool joined = con()->InTransaction();
  for (int attempt = 0;; ++attempt) {
    QString error;
    bool ok = con()->BeginTrans();
    TQVMailItem sent = draft;
    sent.BoxType = mboxOutgoing;
    sent.Sender = sender.Login;
    sent.DraftId = draft.MessageId;
    sent.Undelivered = !outside.isEmpty();
    sent.FromAddress = sender.Address;
    if (ok)
      ok = AddItem(sent, error);
    // The delivered copies share one text: the same item without its blind
    // copies, as the sending mailbox sent it.
    TQVMailItem copy = sent;
    copy.BoxType = mboxIncoming;
    copy.Undelivered = false;
    copy.DraftId.clear();
    copy.Opened = copy.Read = copy.Accepted = false;
    for (TQVMailRecipient &r : copy.Recipients)
      r.Answer = manNone;
    const QString text = QString::fromUtf8(TQVMailItemText::ToText(copy, false));
    const int kind = int(TQVMailItemText::KindOfClass(copy.ClassName));
    const QString created = timeText(sent.CreationDate), modified = timeText(sent.ModifiedDate);
    const TItemDates dates = itemDates(TQVMailTextKind(kind), text.toUtf8(), modified);
    // One statement prepared for all the copies.
    TStmt st(statements(), QStringLiteral("INSERT INTO PO_ITEM (IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, "
                                        "IT_KIND, IT_SENDER, IT_DRAFT, IT_OPENED, IT_READ, IT_ACCEPTED, "
                                        "IT_DELETED, IT_UNDELIVERED, IT_CREATED, IT_MODIFIED, IT_TEXT, IT_START, "
                                        "IT_DUE, IT_DATES) VALUES (?,?,?,?,?,?,?,NULL,0,0,0,0,0,?,?,?,?,?,?)"));
    TStmt origin(statements(), QStringLiteral("INSERT INTO PO_ORIGIN (OR_ITEM, OR_FROM) VALUES (?,?)"));
    for (const QString &key : keys) {
      if (!ok)
        break;
      const QString id = newId();
      st << id << key << dir.ByKey.value(key).Root << int(mboxIncoming) << copy.ClassName << kind
         << sender.Login.toUpper() << created << modified << text << dates.Start << dates.Due << dates.Known;
      ok = st.exec(&error);
      if (ok) {
        origin << id << sent.MessageId;
        ok = origin.exec(&error);
      }
    }
    for (const QString &address : outside) {
      if (!ok)
        break;
      TStmt ob(statements(), QStringLiteral("INSERT INTO PO_OUTBOUND (OB_ITEM, OB_ADDRESS) VALUES (?,?)"));
      ob << sent.MessageId << address;
      ok = ob.exec(&error);
    }
    if (ok) {
      TStmt del(statements(), QStringLiteral("DELETE FROM PO_ITEM WHERE IT_ID = ?"));
      del << draft.MessageId;
      ok = del.exec(&error);
    }
    if (ok && con()->CommitTrans()) {
      aSentCopy = sent;
      const QString mailbox = sent.Mailbox.isEmpty() ? aSender : sent.Mailbox;
      // Nobody hears of an item whose transaction may still be undone.
      if (fInWork)
        fSentNotices.append({mailbox, sent.MessageId, sent.ClassName});
      else
        QVAnnounceMailSent(mailbox, sent.MessageId, sent.ClassName);
      return true;
    }
    if (!ok && con()->InTransaction())
      con()->RollbackTrans();
    if (joined || attempt >= 20 || !retryable(error)) {
      aError = QStringLiteral("The item could not be sent: ") +
               (error.isEmpty() ? QStringLiteral("the post office did not store it.") : error);
      return false;
    }
  }
}

bool TQVPostOffice::InOneTransaction(const std::function<bool(QString &)> &aWork, QString &aError,
                                     const std::function<void()> &aPutBack)
{
  const bool outermost = !con()->InTransaction();
  const bool wasInWork = fInWork;
  for (int attempt = 0;; ++attempt) {
    aError.clear();
    if (!con()->BeginTrans()) {
      aError = QStringLiteral("The post office did not accept a new transaction.");
      return false;
    }
    const int level = con()->TransactionLevel();
    if (outermost) {
      fInWork = true;
      fSentNotices.clear();
    }
    QString error;
    bool ok = aWork(error);
    // A step that ended more than its own level ended this transaction
    // too: what came after it is not part of it.
    if (con()->TransactionLevel() != level) {
      ok = false;
      if (error.isEmpty())
        error = QStringLiteral("The post office's transaction ended before its work did.");
      while (con()->TransactionLevel() >= level)
        con()->RollbackTrans();
    } else if (ok) {
      ok = con()->CommitTrans();
      if (!ok && error.isEmpty())
        error = QStringLiteral("The post office did not store the change.");
    } else {
      con()->RollbackTrans();
    }
    if (!outermost) {
      aError = error;
      return ok;
    }
    fInWork = wasInWork;
    const QList<TSentNotice> notices = std::exchange(fSentNotices, {});
    if (ok) {
      for (const TSentNotice &n : notices)
        QVAnnounceMailSent(n.Mailbox, n.MessageId, n.ClassName);
      return true;
    }
    if (attempt >= 20 || !retryable(error)) {
      aError = error.isEmpty() ? QStringLiteral("The post office did not store the change.") : error;
      return false;
    }
    if (aPutBack)
      aPutBack();
  }
}

bool TQVPostOffice::RecordAnswer(const QString &aMailbox, const QString &aMessageId, bool aAccepted,
                                 QString &aError)
{
  TQVMailboxInfo me;
  if (!FindMailbox(aMailbox, me) || me.Kind != mbkUser) {
    aError = QStringLiteral("Only a mailbox can answer.");
    return false;
  }
  QString sentId;
  {
    // Only the mailbox the copy was delivered to answers for it; a declined
    // copy is already deleted and still answers.
    TStmt st(statements(), QStringLiteral("SELECT o.OR_FROM FROM PO_ORIGIN o JOIN PO_ITEM i ON i.IT_ID = o.OR_ITEM "
                                        "WHERE o.OR_ITEM = ? AND i.IT_MAILBOX = ? AND i.IT_BOX = ?"));
    st << aMessageId << me.Login.toUpper() << int(mboxIncoming);
    if (!st.exec(&aError))
      return false;
    if (!st.next())
      return true;
    sentId = st.str(0);
  }
  const TQVMailAnswer answer = aAccepted ? manAccepted : manDeclined;
  // Writes the answer onto one item of the sender's mailbox; false with
  // the reason on a failure, aGone when the item is no longer there.
  auto answerOn = [&](const QString &aId, const QString &aOwner, TQVMailItem &aItem, bool &aGone, QString &aError) {
    // Locked before it is read, so that two recipients answering at once
    // both keep their answer.
    TStmt lock(statements(), QStringLiteral("UPDATE PO_ITEM SET IT_ACCEPTED = IT_ACCEPTED WHERE IT_ID = ?"));
    lock << aId;
    if (!lock.exec(&aError))
      return false;
    TStmt st(statements(), QStringLiteral("SELECT %1 FROM PO_ITEM WHERE IT_ID = ? AND IT_BOX <> ? AND IT_DELETED = 0")
                             .arg(QLatin1String(kItemColumns)));
    st << aId << int(mboxIncoming);
    if (!st.exec(&aError))
      return false;
    aGone = !st.next();
    if (aGone)
      return true;
    TQVMailItemRow row = rowFrom(st);
    if (!row.Error.isEmpty()) {
      aError = row.Error;
      return false;
    }
    aItem = row.Item;
    if (!aOwner.isEmpty() && aItem.Mailbox.compare(aOwner, Qt::CaseInsensitive) != 0) {
      aGone = true;
      return true;
    }
    TQVMailRecipient *mine = nullptr;
    for (TQVMailRecipient &r : aItem.Recipients) {
      TQVMailboxInfo box;
      if (FindMailbox(r.Address.isEmpty() ? r.DisplayName : r.Address, box) && box.Kind == mbkUser &&
          box.Login.compare(me.Login, Qt::CaseInsensitive) == 0) {
        mine = &r;
        break;
      }
    }
    // A member of a list the item went to answers in its own name.
    if (!mine) {
      aItem.Recipients << TQVMailRecipient{me.Address.isEmpty() ? me.Login : me.Address, me.DisplayName, mttTo,
                                           true};
      mine = &aItem.Recipients.last();
    }
    mine->Answer = answer;
    if (aAccepted)
      aItem.Accepted = true;
    aItem.ModifiedDate = QDateTime::currentDateTime();
    return writeItem(aItem, false, aError);
  };
  for (int attempt = 0;; ++attempt) {
    QString error;
    bool gone = false;
    TQVMailItem sent;
    bool ok = con()->BeginTrans() && answerOn(sentId, QString(), sent, gone, error);
    // The item the sent copy was cloned from (an event's item) shows the
    // answer too.
    QString madeFrom;
    if (ok && !gone && !sent.DraftId.isEmpty()) {
      TStmt st(statements(), QStringLiteral("SELECT OR_FROM FROM PO_ORIGIN WHERE OR_ITEM = ?"));
      st << sent.DraftId;
      ok = st.exec(&error);
      if (ok && st.next())
        madeFrom = st.str(0);
    }
    if (ok && !madeFrom.isEmpty()) {
      TQVMailItem original;
      bool originalGone = false;
      ok = answerOn(madeFrom, sent.Mailbox, original, originalGone, error);
    }
    if (ok && gone) {
      con()->RollbackTrans();
      return true;
    }
    if (ok && con()->CommitTrans())
      return true;
    if (con()->InTransaction())
      con()->RollbackTrans();
    if (attempt >= 20 || !retryable(error)) {
      aError = QStringLiteral("The sender's copy could not keep the answer: ") +
               (error.isEmpty() ? QStringLiteral("the change was not saved.") : error);
      return false;
    }
  }
}

bool TQVPostOffice::MarkDelivered(const QString &aMailbox, const QString &aMessageId, const QStringList &aAddresses,
                                  QString &aError)
{
  TQVMailItem item;
  if (!LoadItem(aMailbox, aMessageId, item, aError))
    return false;
  if (!con()->BeginTrans()) {
    aError = QStringLiteral("The outbox cannot be changed.");
    return false;
  }
  bool ok = true;
  QString error;
  for (const QString &address : aAddresses) {
    TStmt del(statements(), QStringLiteral("DELETE FROM PO_OUTBOUND WHERE OB_ITEM = ? AND OB_ADDRESS = ?"));
    del << item.MessageId << address;
    if (!(ok = del.exec(&error)))
      break;
  }
  if (ok) {
    TStmt left(statements(), QStringLiteral("SELECT COUNT(*) FROM PO_OUTBOUND WHERE OB_ITEM = ?"));
    left << item.MessageId;
    ok = left.exec(&error) && left.next();
    if (ok && left.num(0) == 0) {
      TStmt up(statements(), QStringLiteral("UPDATE PO_ITEM SET IT_UNDELIVERED = 0 WHERE IT_ID = ?"));
      up << item.MessageId;
      ok = up.exec(&error);
    }
  }
  if (ok && con()->CommitTrans())
    return true;
  if (con()->InTransaction())
    con()->RollbackTrans();
  aError = QStringLiteral("The outbox cannot be changed: ") + error;
  return false;
}

QStringList TQVPostOffice::UndeliveredAddresses(const QString &aMessageId)
{
  QStringList result;
  TStmt st(statements(), QStringLiteral("SELECT OB_ADDRESS FROM PO_OUTBOUND WHERE OB_ITEM = ? ORDER BY OB_ADDRESS"));
  st << aMessageId;
  if (st.exec())
    while (st.next())
      result << st.str(0);
  return result;
}

// ---------------------------------------------------------------------------
// Personal address books

namespace {

const char *const kVCardFieldPrefix = "X-QV-FIELD-";

QString vcardEscape(const QString &aText)
{
  QString out;
  for (const QChar c : aText) {
    if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
      out += QLatin1Char('\\');
    if (c == QLatin1Char('\n'))
      out += QLatin1String("\\n");
    else if (c != QLatin1Char('\r'))
      out += c;
  }
  return out;
}

} // namespace

QString TQVPostOffice::EntryToVCard(const TQVAddressBookEntry &aEntry)
{
  // Names and e-mail stand as vCard properties for any reader; every field
  // also travels whole, its name hex-coded (names hold blanks) and its value
  // Base64 (values hold line breaks).
  QStringList lines = {QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0"),
                       QStringLiteral("FN:") + vcardEscape(aEntry.Fields.value(QStringLiteral("NAME"))),
                       QStringLiteral("N:") + vcardEscape(aEntry.Fields.value(QStringLiteral("LAST NAME"))) +
                           QLatin1Char(';') + vcardEscape(aEntry.Fields.value(QStringLiteral("FIRST NAME"))) +
                           QStringLiteral(";;;"),
                       QStringLiteral("KIND:") +
                           (aEntry.ObjType == 2 ? QStringLiteral("org") : QStringLiteral("individual"))};
  const QString email = aEntry.Fields.value(QStringLiteral("E-MAIL ADDRESS"));
  if (!email.isEmpty())
    lines << QStringLiteral("EMAIL;TYPE=INTERNET:") + vcardEscape(email);
  for (auto it = aEntry.Fields.cbegin(); it != aEntry.Fields.cend(); ++it)
    lines << QLatin1String(kVCardFieldPrefix) + QString::fromLatin1(it.key().toUtf8().toHex().toUpper()) +
                 QLatin1Char(':') + QString::fromLatin1(it.value().toUtf8().toBase64());
  lines << QStringLiteral("END:VCARD");
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TQVPostOffice::EntryFromVCard(const QString &aText, TQVAddressBookEntry &aEntry)
{
  const QStringList lines = aText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  if (lines.isEmpty() || lines.first() != QLatin1String("BEGIN:VCARD") || lines.last() != QLatin1String("END:VCARD"))
    return false;
  aEntry.Fields.clear();
  aEntry.ObjType = 1;
  for (const QString &line : lines) {
    if (line == QLatin1String("KIND:org"))
      aEntry.ObjType = 2;
    if (!line.startsWith(QLatin1String(kVCardFieldPrefix)))
      continue;
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
      return false;
    const QByteArray hexName = line.mid(int(strlen(kVCardFieldPrefix)), colon - int(strlen(kVCardFieldPrefix))).toLatin1();
    const QString name = QString::fromUtf8(QByteArray::fromHex(hexName));
    aEntry.Fields.insert(name.toUpper(), QString::fromUtf8(QByteArray::fromBase64(line.mid(colon + 1).toLatin1())));
  }
  return true;
}

QList<TQVAddressBookInfo> TQVPostOffice::AddressBooks(const QString &aMailbox)
{
  QList<TQVAddressBookInfo> books;
  TStmt st(statements(), QStringLiteral("SELECT AB_ID, AB_MAILBOX, AB_NAME FROM PO_ADDRBOOK WHERE AB_MAILBOX = ? "
                                      "ORDER BY AB_NAME, AB_ID"));
  st << mailboxKeyOf(aMailbox);
  if (!st.exec())
    return books;
  while (st.next())
    books << TQVAddressBookInfo{st.str(0), st.str(1), st.str(2)};
  return books;
}

bool TQVPostOffice::AddAddressBook(const QString &aMailbox, const QString &aName, TQVAddressBookInfo &aBook,
                                   QString &aError)
{
  const QString name = aName.trimmed();
  if (name.isEmpty()) {
    aError = QStringLiteral("An address book needs a name.");
    return false;
  }
  if (mailboxKeyOf(aMailbox).isEmpty()) {
    aError = QStringLiteral("There is no mailbox \"%1\".").arg(aMailbox);
    return false;
  }
  for (const TQVAddressBookInfo &b : AddressBooks(aMailbox))
    if (b.Name.compare(name, Qt::CaseInsensitive) == 0) {
      aError = QStringLiteral("There is an address book \"%1\" already.").arg(name);
      return false;
    }
  aBook = TQVAddressBookInfo{newId(), mailboxKeyOf(aMailbox), name};
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_ADDRBOOK (AB_ID, AB_MAILBOX, AB_NAME) VALUES (?, ?, ?)"));
  st << aBook.Id << aBook.Mailbox << aBook.Name;
  return st.exec(&aError);
}

QStringList TQVPostOffice::AddressBookFieldNames(const QString &aBookId)
{
  QStringList names;
  TStmt st(statements(), QStringLiteral("SELECT AF_NAME FROM PO_ABFIELD WHERE AF_BOOK = ? ORDER BY AF_NAME"));
  st << aBookId;
  if (st.exec())
    while (st.next())
      names << st.str(0);
  return names;
}

bool TQVPostOffice::AddAddressBookField(const QString &aBookId, const QString &aName, int aType, QString &aError)
{
  for (const QString &n : AddressBookFieldNames(aBookId))
    if (n.compare(aName, Qt::CaseInsensitive) == 0)
      return true;
  TStmt st(statements(), QStringLiteral("INSERT INTO PO_ABFIELD (AF_BOOK, AF_NAME, AF_TYPE) VALUES (?, ?, ?)"));
  st << aBookId << aName << aType;
  return st.exec(&aError);
}

QList<TQVAddressBookEntry> TQVPostOffice::AddressBookEntries(const QString &aBookId, QStringList *aProblems)
{
  QList<TQVAddressBookEntry> entries;
  TStmt st(statements(), QStringLiteral("SELECT AE_ID, AE_TYPE, AE_TEXT FROM PO_ABENTRY WHERE AE_BOOK = ? ORDER BY "
                                      "AE_ID"));
  st << aBookId;
  if (!st.exec())
    return entries;
  while (st.next()) {
    TQVAddressBookEntry e;
    e.Id = st.str(0);
    e.Book = aBookId;
    if (!EntryFromVCard(st.str(2), e)) {
      if (aProblems)
        *aProblems << QStringLiteral("The address-book entry %1 cannot be read.").arg(e.Id);
      continue;
    }
    e.ObjType = st.num(1);
    entries << e;
  }
  return entries;
}

bool TQVPostOffice::AddAddressBookEntry(TQVAddressBookEntry &aEntry, QString &aError)
{
  aEntry.Id = newId();
  TStmt st(statements(),
           QStringLiteral("INSERT INTO PO_ABENTRY (AE_ID, AE_BOOK, AE_TYPE, AE_TEXT) VALUES (?, ?, ?, ?)"));
  st << aEntry.Id << aEntry.Book << aEntry.ObjType << EntryToVCard(aEntry);
  if (st.exec(&aError))
    return true;
  aEntry.Id.clear();
  return false;
}

bool TQVPostOffice::SaveAddressBookEntry(const TQVAddressBookEntry &aEntry, QString &aError)
{
  TStmt st(statements(), QStringLiteral("UPDATE PO_ABENTRY SET AE_TYPE = ?, AE_TEXT = ? WHERE AE_ID = ?"));
  st << aEntry.ObjType << EntryToVCard(aEntry) << aEntry.Id;
  return st.exec(&aError);
}

bool TQVPostOffice::LoadAddressBookEntry(const QString &aEntryId, TQVAddressBookEntry &aEntry, QString &aError)
{
  TStmt st(statements(), QStringLiteral("SELECT AE_ID, AE_BOOK, AE_TYPE, AE_TEXT FROM PO_ABENTRY WHERE AE_ID = ?"));
  st << aEntryId;
  if (!st.exec(&aError))
    return false;
  if (!st.next()) {
    aError = QStringLiteral("There is no such address-book entry.");
    return false;
  }
  aEntry.Id = st.str(0);
  aEntry.Book = st.str(1);
  if (!EntryFromVCard(st.str(3), aEntry)) {
    aError = QStringLiteral("The address-book entry cannot be read.");
    return false;
  }
  aEntry.ObjType = st.num(2);
  return true;
}
