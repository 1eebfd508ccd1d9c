#include "QVReports.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVLDAPCon.h"
#include "QVLastIdentity.h"
#include "QVLogs.h"
#include "Records.h"
#include "QVPropertyDef.h"
#include "QVRegRdr.h"
#include "QVReportConfinement.h"
#include "QVReportLogin.h"
#include "QVReportSQL.h"
#include "QVSecurity.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Makes the host's connection refuse every change, whatever a statement
// that passed the checks might try.
QString readOnlyStatement(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
    return QStringLiteral("PRAGMA query_only = 1");
  case ptPostgreSQL:
    return QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  case ptMySQL:
    return QStringLiteral("SET SESSION TRANSACTION READ ONLY");
  default:
    return {};
  }
}

const QRegularExpression &propertyViewName()
{
  static const QRegularExpression re(QStringLiteral("^QV_(OPP_)?PROPERTY_([0-9]+)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The tables a report never reads, whoever runs it.
bool protectedTable(const QString &aName)
{
  return QVReportProtectedTable(aName);
}

} // namespace

// A table or view of an SQLite connection's main schema.
struct TQVReportSchemaObject
{
  QString Name, Type, SQL;
  QStringList Columns;
};

namespace {

using TSchemaObject = TQVReportSchemaObject;

// The tables and views of an SQLite connection's main schema with their
// columns, names upper-cased.
bool sqliteSchema(TQVADOConnection *aCon, QList<TSchemaObject> &aObjects, QString &aError)
{
  TQVQuery query(aCon);
  query.SetSQL(QStringLiteral("SELECT m.name, m.type, m.sql, p.name FROM main.sqlite_master m, "
                              "pragma_table_info(m.name, 'main') p WHERE m.type IN ('table', 'view') "
                              "ORDER BY m.rowid, p.cid"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next()) {
    const QString name = query.Field(0).AsString().toUpper();
    if (aObjects.isEmpty() || aObjects.last().Name != name)
      aObjects << TSchemaObject{name, query.Field(1).AsString(), query.Field(2).AsString(), {}};
    aObjects.last().Columns << query.Field(3).AsString().toUpper();
  }
  return true;
}

QString quotedName(const QString &aName)
{
  return QLatin1Char('"') + QString(aName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QList<TQVRowTable> rowTables(const QList<TSchemaObject> &aObjects)
{
  QList<TQVRowTable> out;
  for (const TSchemaObject &o : aObjects)
    out << TQVRowTable{o.Name, o.Type == QLatin1String("table"), o.Columns};
  return out;
}

// The condition that lets through the rows the user may read, written over
// the main schema's tables; empty for a table that holds no contact or
// opportunity rows.
QString rowCondition(const TSchemaObject &aTable, const QList<TSchemaObject> &aObjects,
                     const std::function<QString(const QString &)> &aContact,
                     const std::function<QString(const QString &)> &aProps, const TQVOwnRows &aOwn)
{
  return QVReportRowCondition(TQVRowTable{aTable.Name, aTable.Type == QLatin1String("table"), aTable.Columns},
                              rowTables(aObjects), aContact, aProps, aOwn, QStringLiteral("main."));
}

// The rows of a private table the user may see, read from the main schema.
TQVOwnRows sqliteOwnRows(const QString &aUser)
{
  return [aUser](const QString &aTable, const QString &aColumn) {
    QString key;
    for (const auto &t : QVReportPrivateTables())
      if (t.first == aTable)
        key = t.second;
    return aColumn + QStringLiteral(" IN (SELECT ") + key + QStringLiteral(" FROM main.") + aTable +
           QStringLiteral(" WHERE ") + QVReportSeenRowsWhere(aTable, aUser) + QLatin1Char(')');
  };
}

bool holdsContactRows(const TSchemaObject &aTable, const QList<TSchemaObject> &aObjects)
{
  const auto any = [](const QString &) { return QStringLiteral("1 = 1"); };
  return aTable.Type == QLatin1String("table") && !rowCondition(aTable, aObjects, any, any, {}).isEmpty();
}

// The root rights of the area a table's rows belong to.
TQVRights *areaRights(TQVRootER *aRights, const QString &aTable)
{
  if (!aRights)
    return nullptr;
  if (aTable.startsWith(QLatin1String("QV_GROUP")))
    return aRights->GroupAccessER();
  if (aTable == QLatin1String("QV_HISTORY") || aTable == QLatin1String("QV_NOTE") ||
      aTable == QLatin1String("QV_OPPORTUNITY_HISTORY"))
    return aRights->HistoryAccessER();
  if (aTable.contains(QLatin1String("PDATA")))
    return aRights->PropertyAccessER();
  if (aTable.contains(QLatin1String("EVENT")))
    return aRights->EventsAccessER();
  return aRights->ContactAccessER();
}

QString templateText(const QVariant &aValue)
{
  // A blob column gives bytes, a text column text.
  return aValue.typeId() == QMetaType::QByteArray ? QString::fromUtf8(aValue.toByteArray()) : aValue.toString();
}

} // namespace

namespace {

// Stops the report connection's running statement from a connection of the
// same login once its time is up, or at once when the user cancels it: a
// statement can change the limit the server keeps for it, but not this one.
class TStatementWatch
{
public:
  TStatementWatch(const TQVDBConnectString &aConStr, const QString &aStopSQL, int aMs)
  {
    if (aStopSQL.isEmpty())
      return;
    fThread = std::thread([this, aConStr, aStopSQL, aMs]() {
      {
        std::unique_lock<std::mutex> lock(fMutex);
        if (fDone.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return fFinished || fStopNow; }) &&
            !fStopNow)
          return;
      }
      TQVADOConnection con;
      *con.DBConStr() = aConStr;
      con.SetConnected(true);
      QString ignored;
      if (con.Connected())
        con.ExecuteSQL(aStopSQL, ignored);
    });
  }
  ~TStatementWatch()
  {
    if (!fThread.joinable())
      return;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fFinished = true;
    }
    fDone.notify_all();
    fThread.join();
  }
  TStatementWatch(const TStatementWatch &) = delete;
  TStatementWatch &operator=(const TStatementWatch &) = delete;

  // Stops the statement now rather than at the end of its time.
  void StopNow()
  {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fStopNow = true;
    }
    fDone.notify_all();
  }

private:
  std::thread fThread;
  std::mutex fMutex;
  std::condition_variable fDone;
  bool fFinished = false;
  bool fStopNow = false;
};

// Runs a report's query on a thread of its own, so that the thread that
// asked (the window's) stays free to show how far it has come and to
// cancel it. The connection is used by that thread alone until it ends.
class TStatementThread
{
public:
  explicit TStatementThread(TQVQuery &aQuery)
  {
    fThread = std::thread([this, &aQuery]() {
      const bool opened = aQuery.Open();
      {
        std::lock_guard<std::mutex> lock(fMutex);
        fOpened = opened;
        fEnded = true;
      }
      fEnd.notify_all();
    });
  }
  ~TStatementThread()
  {
    if (fThread.joinable())
      fThread.join();
  }
  TStatementThread(const TStatementThread &) = delete;
  TStatementThread &operator=(const TStatementThread &) = delete;

  // True once the query ended; otherwise waits at most aMs.
  bool Wait(int aMs)
  {
    std::unique_lock<std::mutex> lock(fMutex);
    return fEnd.wait_for(lock, std::chrono::milliseconds(aMs), [this] { return fEnded; });
  }
  bool Opened()
  {
    fThread.join();
    return fOpened;
  }

private:
  std::mutex fMutex;
  std::condition_variable fEnd;
  bool fEnded = false;
  bool fOpened = false;
  std::thread fThread;
};

} // namespace

TfrmQVReports::TfrmQVReports(TQVDBDataFiller *aDataFiller)
    : fDataFiller(aDataFiller), fProviderType(ptUnknownProvider)
{
}

TfrmQVReports::~TfrmQVReports()
{
  dropSessionRows();
}

bool TfrmQVReports::useReportLogin(TQVADOConnection *aSource, QString &aError)
{
  // Each user's reports run under a login of their own, which the
  // database's login makes the first time: no user's report sees or stops
  // another user's statement.
  QString login, password;
  const QString error = QVReportLogin::UserLogin(aSource, fDataFiller->UserName(), login, password);
  if (!error.isEmpty()) {
    aError = ConnectFailedText(tr("the user's report login could not be made: %1 Please contact your Quorvane "
                                  "Administrator.")
                                   .arg(error));
    return false;
  }
  fDBCon->SetUserName(login);
  fDBCon->SetPassword(password);
  // MariaDB's account opens the companion database of its views.
  if (fProviderType == ptMySQL)
    fDBCon->SetDatabaseName(QVReportLogin::Database(aSource));
  return true;
}

bool TfrmQVReports::listSessionRows(TQVADOConnection *aSource, QString &aError)
{
  fSessionRowsCon = aSource;
  fSessionColumn = fProviderType == ptPostgreSQL ? QStringLiteral("RK_PID") : QStringLiteral("RK_CONN");
  if (!listRowsOf(aSource, fDBCon.get(), false, fSessionPid, aError))
    return false;
  fServerConfined = true;
  return true;
}

bool TfrmQVReports::listRowsOf(TQVADOConnection *aSource, TQVADOConnection *aCon, bool aCommand, QString &aPid,
                               QString &aError)
{
  // The server shows the report login only the rows listed for its own
  // session; they are listed by the database's login, which alone may.
  const bool pg = fProviderType == ptPostgreSQL;
  TQVQuery session(aCon);
  session.SetSQL(pg ? QStringLiteral("SELECT pg_backend_pid(), (extract(epoch FROM backend_start) * 1000000)::bigint "
                                     "FROM pg_stat_activity WHERE pid = pg_backend_pid()")
                    : QStringLiteral("SELECT CONNECTION_ID(), 0"));
  if (!session.Open() || !session.First()) {
    aError = session.LastError();
    return false;
  }
  const QString pid = QString::number(session.Field(0).AsVariant().toLongLong());
  const QString start = QString::number(session.Field(1).AsVariant().toLongLong());
  const QString sessionColumn = pg ? QStringLiteral("RK_PID") : QStringLiteral("RK_CONN");
  const QString head = QStringLiteral("INSERT INTO ") + QVReportLogin::KeysTable + QStringLiteral(" (") +
                       sessionColumn + (pg ? QStringLiteral(", RK_START") : QString()) +
                       QStringLiteral(", RK_KIND, RK_KEY) ");
  const QString sessionValues = pid + (pg ? QStringLiteral(", ") + start : QString());
  QStringList statements = {QStringLiteral("DELETE FROM ") + QVReportLogin::KeysTable + QStringLiteral(" WHERE ") +
                            sessionColumn + QStringLiteral(" = ") + pid};
  const QString values = QStringLiteral("VALUES (") + sessionValues + QStringLiteral(", ");
  QStringList contacts;
  if (!fSecured) {
    statements << head + values + QStringLiteral("'A', 0)");
  } else {
    QString c = fDataFiller->ContactSecurityCondition(QStringLiteral("NA_KEY")).trimmed();
    if (c.startsWith(QLatin1String("AND "), Qt::CaseInsensitive))
      c = c.mid(4);
    // A condition that cannot be made lets nothing through.
    if (!c.isEmpty())
      contacts << head + QStringLiteral("SELECT ") + sessionValues + QStringLiteral(", 'N', NA_KEY FROM QV_NAME WHERE ") + c;
  }
  // The rows of groups, filters and e-mail templates the user may see:
  // shared ones and its own private ones (listed like the contacts: a
  // table the database lacks lists nothing).
  QSet<QString> present;
  for (const TQVRowTable &t : QVReportLogin::Tables(aSource))
    present.insert(t.Name);
  for (const auto &t : QVReportPrivateTables())
    if (present.contains(t.first))
      contacts << head + QStringLiteral("SELECT ") + sessionValues + QStringLiteral(", '") +
                    QLatin1Char(QVReportLogin::OwnKind(t.first)) + QStringLiteral("', ") + t.second +
                    QStringLiteral(" FROM ") + t.first + QStringLiteral(" WHERE ") +
                    QVReportSeenRowsWhere(t.first, fDataFiller->UserName());
  if (fAllPropsReadable)
    statements << head + values + QStringLiteral("'Q', 0)");
  else
    for (int k : fReadablePropKeys)
      statements << head + values + QStringLiteral("'P', ") + QString::number(k) + QLatin1Char(')');
  if (aCommand) {
    const QStringList rows = commandRows(aSource, head, values, sessionValues);
    // The first is the contacts the user may change, which may fail as the
    // contacts it may read may.
    if (!rows.isEmpty()) {
      if (fSecured)
        contacts << rows.first();
      else
        statements << rows.first();
      statements << rows.mid(1);
    }
  }
  for (const QString &sql : statements)
    if (!aSource->ExecuteSQL(sql, aError)) {
      QString ignored;
      aSource->ExecuteSQL(statements.first(), ignored);
      return false;
    }
  aPid = pid;
  // The user's contacts last: a condition the database cannot answer (a
  // rights table it lacks) lets nothing through, as on every engine.
  QString ignored;
  for (const QString &sql : contacts)
    if (!aSource->ExecuteSQL(sql, ignored))
      logRefusal(tr("The contacts the user may read could not be listed for reports; reports show none."));
  return true;
}

QStringList TfrmQVReports::commandRows(TQVADOConnection *aSource, const QString &aHead, const QString &aValues,
                                       const QString &aSession)
{
  // What a command session may change: the contacts (first), the
  // properties, and per table whether it may add rows and change them.
  QStringList out;
  if (!fSecured) {
    out << aHead + aValues + QStringLiteral("'B', 0)");
  } else {
    const QString c = fDataFiller->ContactRightCondition(QStringLiteral("NA_KEY"), QVRightModify);
    out << aHead + QStringLiteral("SELECT ") + aSession + QStringLiteral(", 'M', NA_KEY FROM QV_NAME WHERE ") + c;
  }
  if (fAllPropsChangeable)
    out << aHead + aValues + QStringLiteral("'S', 0)");
  else
    for (int k : fChangeablePropKeys)
      out << aHead + aValues + QStringLiteral("'R', ") + QString::number(k) + QLatin1Char(')');
  TQVRootER *rights = fSecured ? fDataFiller->RootER() : nullptr;
  const QList<TQVRowTable> tables = QVReportLogin::Tables(aSource);
  const auto any = [](const QString &) { return QStringLiteral("1 = 1"); };
  for (const TQVRowTable &t : tables) {
    if (!t.IsTable || !QVReportLogin::CommandTable(t.Name))
      continue;
    bool add = !fSecured, change = !fSecured;
    // On a secured database the rest of the database belongs to its
    // administrator; rows of contacts are written by the rights of the
    // contact they belong to (the server checks each row), a contact is
    // added by the contacts' Write, a history entry or a group member by
    // its area's rights, a property value by the properties' Modify.
    if (fSecured && rights && !QVReportRowCondition(t, tables, any, any, {}).isEmpty()) {
      TQVRights *area = areaRights(rights, t.Name);
      if (area == rights->ContactAccessER()) {
        add = t.Name != QLatin1String("QV_NAME") || area->Write_();
        change = true;
      } else if (area == rights->PropertyAccessER()) {
        add = change = area->Modify();
      } else if (area) {
        add = area->Write_();
        change = area->Modify();
      }
    }
    const QString n = QString::number(QVReportLogin::TableNumber(t.Name));
    if (add)
      out << aHead + aValues + QStringLiteral("'I', ") + n + QLatin1Char(')');
    if (change)
      out << aHead + aValues + QStringLiteral("'U', ") + n + QLatin1Char(')');
    if (add && change)
      out << aHead + aValues + QStringLiteral("'W', ") + n + QLatin1Char(')');
  }
  return out;
}

void TfrmQVReports::dropSessionRows()
{
  if (!fSessionRowsCon)
    return;
  QString ignored;
  for (QString *pid : {&fSessionPid, &fCmdSessionPid}) {
    if (!pid->isEmpty() && fSessionRowsCon->Connected())
      fSessionRowsCon->ExecuteSQL(QStringLiteral("DELETE FROM ") + QVReportLogin::KeysTable + QStringLiteral(" WHERE ") +
                                      fSessionColumn + QStringLiteral(" = ") + *pid,
                                  ignored);
    pid->clear();
  }
  fSessionRowsCon = nullptr;
}

QString TfrmQVReports::ConnectFailedText(const QString &aError)
{
  return tr("Report Engine was unable to connect to the database: ") + aError;
}

QString TfrmQVReports::LimitedCommandText()
{
  return tr("Invalid SQL Statement: on a MariaDB database report scripts change data only for a user who may read "
            "every contact and every property, since the server cannot keep a command's condition off the rows "
            "its user may not read. Run the script as such a user, or ask your Quorvane Administrator.");
}

QString TfrmQVReports::CancelledText()
{
  return tr("The report was cancelled.");
}

QString TfrmQVReports::TimedOutText(int aSeconds)
{
  return tr("The report's statement was stopped: it ran longer than %1 seconds (the \"Report Statement Timeout\" "
            "setting).")
      .arg(aSeconds);
}

QString TfrmQVReports::NoPrintRightText(const QString &aDN)
{
  return tr("The current user, \"%1\" has not been given access to print.  Please contact your Quorvane "
            "Administrator to obtain access to print.")
      .arg(aDN);
}

bool TfrmQVReports::Setup(QString &aError)
{
  TQVADOConnection *source = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!source || !source->Connected()) {
    aError = ConnectFailedText(tr("no database is open."));
    return false;
  }
  fProviderType = source->ProviderType();
  fDBCon = std::make_unique<TQVADOConnection>();
  *fDBCon->DBConStr() = *source->DBConStr();
  const bool server = fProviderType == ptPostgreSQL || fProviderType == ptMySQL;
  if (server && !useReportLogin(source, aError)) {
    fDBCon.reset();
    return false;
  }
  fDBCon->SetConnected(true);
  if (!fDBCon->Connected() || !fDBCon->ConnectErrors.isEmpty()) {
    aError = ConnectFailedText(fDBCon->ConnectErrors.isEmpty() ? tr("the connection failed.") : fDBCon->ConnectErrors);
    fDBCon.reset();
    return false;
  }
  fSecured = fDataFiller->Security();
  fReadablePropKeys.clear();
  fAllPropsReadable = true;
  fChangeablePropKeys.clear();
  fAllPropsChangeable = true;
  auto defs = std::make_shared<TQVPropDefsList>();
  fDataFiller->FillPropDefList(defs.get());
  for (int i = 0; i < defs->Count(); ++i) {
    TQVPropDef *def = defs->GetPropDef(i);
    if (def && TQVSecurity::GetRead(def->Rights()))
      fReadablePropKeys.insert(def->DBKey());
    else
      fAllPropsReadable = false;
    if (def && TQVSecurity::GetModify(def->Rights()))
      fChangeablePropKeys.insert(def->DBKey());
    else
      fAllPropsChangeable = false;
  }
  if (fStatementTimeLimit <= 0) {
    TQVRegRdr settings;
    fStatementTimeLimit = std::max(1, settings.ReportStatementTimeout());
  }
  QString error;
  if (server && !listSessionRows(source, error)) {
    aError = ConnectFailedText(tr("the rows the user may read could not be given to the report connection: %1")
                                   .arg(error));
    fDBCon.reset();
    return false;
  }
  if (fProviderType == ptSQLite && !confineSQLite(error)) {
    aError = ConnectFailedText(tr("the report connection could not be confined to what the user may read: %1")
                                   .arg(error));
    fDBCon.reset();
    return false;
  }
  const QString readOnly = readOnlyStatement(fProviderType);
  if (readOnly.isEmpty() || !fDBCon->ExecuteSQL(readOnly, error) ||
      (fProviderType == ptMySQL &&
       !fDBCon->ExecuteSQL(QStringLiteral("SET SESSION max_statement_time = %1").arg(fStatementTimeLimit), error))) {
    aError = ConnectFailedText(readOnly.isEmpty() ? tr("reports cannot run read-only on this kind of database.")
                                                  : error);
    fConfinement.reset();
    fDBCon.reset();
    return false;
  }
  if (fConfinement && !fConfinement->Install(fDBCon.get())) {
    aError = ConnectFailedText(tr("the report connection could not be confined to what the user may read."));
    fConfinement.reset();
    fDBCon.reset();
    return false;
  }
  return true;
}

bool TfrmQVReports::SetKeyList(const QString &aKeys, TKLMode aMode, QString &aError)
{
  fKeyListMode = klNone;
  fKeyList.clear();
  QStringList keys;
  if (aMode != klNone && !TQVReportSQL::ParseKeyList(aKeys, keys, aError))
    return false;
  if (fDBCon && !limitToKeys(keys, aMode, aError))
    return false;
  fKeyListMode = aMode;
  fKeyList = keys;
  return true;
}

namespace {

const QRegularExpression &viewHead()
{
  static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression &namedViewHead()
{
  static const QRegularExpression re(
      QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\"[^\"]+\"|[A-Za-z_0-9]+)\\s+AS\\s+"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

} // namespace

bool TfrmQVReports::limitToKeys(const QStringList &aKeys, TKLMode aMode, QString &aError)
{
  // The contact view (or the opportunity table) is shadowed, for this
  // connection alone, by one of the chosen rows: the report's statement
  // keeps its own columns, order, groups, unions and limits.
  static const QString views[] = {QStringLiteral("QV_CONTACT"), QStringLiteral("QV_OPPORTUNITIES")};
  const QString keyList = aKeys.join(QLatin1Char(','));
  const QString limited = aMode == klContacts ? views[0] : aMode == klOpps ? views[1] : QString();
  const QString keyColumn = aMode == klContacts ? QStringLiteral("CO_KEY") : QStringLiteral("OO_KEY");
  QStringList statements;
  switch (fProviderType) {
  case ptPostgreSQL:
    statements << QStringLiteral("START TRANSACTION READ WRITE");
    for (const QString &v : views)
      statements << QStringLiteral("DROP VIEW IF EXISTS pg_temp.") + v;
    if (!limited.isEmpty()) {
      if (fPGSchema.isEmpty()) {
        TQVQuery query(fDBCon.get());
        query.SetSQL(QStringLiteral("SELECT current_schema()"));
        if (!query.Open() || !query.First()) {
          aError = query.LastError();
          return false;
        }
        fPGSchema = query.Field(0).AsString();
      }
      statements << QStringLiteral("CREATE TEMP VIEW ") + limited + QStringLiteral(" AS SELECT * FROM ") +
                        quotedName(fPGSchema) + QLatin1Char('.') + limited + QStringLiteral(" WHERE ") + keyColumn +
                        QStringLiteral(" IN (") + keyList + QLatin1Char(')');
    }
    statements << QStringLiteral("COMMIT");
    break;
  case ptMySQL:
    // A copy of the chosen rows, which hides the view of the same name.
    statements << QStringLiteral("START TRANSACTION READ WRITE");
    for (const QString &v : views)
      statements << QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + v;
    if (!limited.isEmpty())
      statements << QStringLiteral("CREATE TEMPORARY TABLE ") + limited + QStringLiteral(" AS SELECT * FROM ") +
                        limited + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" IN (") + keyList +
                        QLatin1Char(')');
    statements << QStringLiteral("COMMIT");
    break;
  case ptSQLite: {
    if (!fConfinement)
      return false;
    for (const QString &v : views) {
      const QString inner = fSecret + QStringLiteral("KEYS_") + v;
      statements << QStringLiteral("DROP VIEW IF EXISTS temp.") + quotedName(v)
                 << QStringLiteral("DROP VIEW IF EXISTS temp.") + quotedName(inner);
      const bool isView = fMainViews.contains(v);
      const bool secured = fConfinement->SecuredBy.contains(v);
      const bool copied = fConfinement->OwnViews.contains(v);
      // A view that is neither limited nor the connection's own stays the
      // database's.
      if ((!isView && !fMainTables.contains(v)) || (v != limited && !copied))
        continue;
      // The source the view reads: the database's view made again where
      // it reads the user's rows, or the table through its secured view.
      QString source;
      if (isView) {
        if (!namedViewHead().match(fMainViews.value(v)).hasMatch()) {
          aError = tr("%1 cannot be limited to the chosen records.").arg(v);
          return false;
        }
        source = QString(fMainViews.value(v)).replace(namedViewHead(), QStringLiteral("CREATE TEMP VIEW ") +
                                                                           quotedName(inner) + QStringLiteral(" AS "));
      } else {
        source = QStringLiteral("CREATE TEMP VIEW ") + quotedName(inner) + QStringLiteral(" AS SELECT * FROM ") +
                 (secured ? QStringLiteral("temp.") + quotedName(fConfinement->SecuredBy.value(v))
                          : QStringLiteral("main.") + quotedName(v));
      }
      statements << source;
      statements << QStringLiteral("CREATE TEMP VIEW ") + quotedName(v) + QStringLiteral(" AS SELECT * FROM temp.") +
                        quotedName(inner) +
                        (v == limited ? QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" IN (") + keyList +
                                            QLatin1Char(')')
                                      : QString());
      fConfinement->AddSecretView(inner);
      fConfinement->OwnViews.insert(v);
    }
    break;
  }
  default:
    return true;
  }
  // The connection's own views are made with the rules lifted for a moment.
  const bool sqlite = fProviderType == ptSQLite;
  if (sqlite) {
    fConfinement->Uninstall();
    statements.prepend(QStringLiteral("PRAGMA query_only = 0"));
    statements << QStringLiteral("PRAGMA query_only = 1");
  }
  bool ok = true;
  for (const QString &sql : statements)
    if (!fDBCon->ExecuteSQL(sql, aError)) {
      ok = false;
      break;
    }
  if (!ok) {
    QString ignored;
    fDBCon->ExecuteSQL(sqlite ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("ROLLBACK"), ignored);
    aError = tr("The report cannot be limited to the chosen records: %1").arg(aError);
  }
  if (sqlite && !fConfinement->Install(fDBCon.get())) {
    fDBCon.reset();
    aError = tr("The report connection could not be confined to what the user may read.");
    return false;
  }
  return ok;
}

bool TfrmQVReports::CheckPrintRight(QString &aMessage)
{
  TQVRootER *rights = fDataFiller ? fDataFiller->RootER() : nullptr;
  const bool allowed = rights ? rights->GenFeatureER()->Printing() : !(fDataFiller && fDataFiller->Security());
  if (allowed)
    return true;
  TQVLDAPCon *ldap = fDataFiller ? fDataFiller->QVLDAPCon() : nullptr;
  const QString dn = ldap ? ldap->LDAPDN() : QString();
  aMessage = NoPrintRightText(dn);
  TQVSecurityLog log;
  log.WriteLogEntry(QVRecords().CurrentDBName, dn, QStringLiteral("GENFEATURES"), tr("User tried to print a report"),
                    -1, rights ? rights->GenFeatureER()->Rights() : 0);
  return false;
}

bool TfrmQVReports::exec(const QString &aSQL, const QVariantList &aValues, QString &aError)
{
  // Changes to the report tables go through the data filler's connection:
  // the host's own reads only.
  TQVQuery query(fDataFiller->DBConnection());
  query.SetSQL(aSQL);
  for (const QVariant &v : aValues)
    query.AddBindValue(v);
  if (!query.ExecSQL()) {
    aError = query.LastError();
    return false;
  }
  return true;
}

bool TfrmQVReports::Folders(QList<TFolder> &aFolders, QString &aError)
{
  aFolders.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT FO_FOLDERID, FO_FOLDERNAME, FO_PARENTID FROM ") + ReportTableNames().Folder +
               QStringLiteral(" ORDER BY FO_FOLDERNAME, FO_FOLDERID"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aFolders << TFolder{query.Field(0).AsInteger(), query.Field(1).AsString(), query.Field(2).AsInteger()};
  return true;
}

bool TfrmQVReports::Items(int aFolderKey, QList<TItem> &aItems, QString &aError)
{
  aItems.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT IT_ITEMID, IT_FOLDERID, IT_ITEMNAME, IT_MODIFIED FROM ") +
               ReportTableNames().Item + QStringLiteral(" WHERE IT_FOLDERID = ") + QString::number(aFolderKey) +
               QStringLiteral(" AND IT_ITEMTYPE = ") + QString::number(ItemTypeReport) +
               QStringLiteral(" AND IT_DELETED IS NULL ORDER BY IT_ITEMNAME, IT_ITEMID"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aItems << TItem{query.Field(0).AsInteger(), query.Field(1).AsInteger(), query.Field(2).AsString(),
                    query.Field(3).AsFloat()};
  return true;
}

bool TfrmQVReports::AddFolder(const QString &aName, int aParentKey, QString &aError)
{
  return exec(QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                  QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES (?, ?)"),
              {aName.left(50), aParentKey}, aError);
}

bool TfrmQVReports::RenameFolder(int aKey, const QString &aName, QString &aError)
{
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Folder +
                  QStringLiteral(" SET FO_FOLDERNAME = ? WHERE FO_FOLDERID = ?"),
              {aName.left(50), aKey}, aError);
}

bool TfrmQVReports::DeleteFolder(int aKey, QString &aError)
{
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT (SELECT COUNT(*) FROM ") + ReportTableNames().Item +
               QStringLiteral(" WHERE IT_FOLDERID = ") + QString::number(aKey) +
               QStringLiteral(") + (SELECT COUNT(*) FROM ") + ReportTableNames().Folder +
               QStringLiteral(" WHERE FO_PARENTID = ") + QString::number(aKey) + QLatin1Char(')'));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  query.First();
  if (query.Field(0).AsInteger() > 0) {
    aError = tr("The folder is not empty: delete or move its reports and folders first.");
    return false;
  }
  return exec(QStringLiteral("DELETE FROM ") + ReportTableNames().Folder + QStringLiteral(" WHERE FO_FOLDERID = ?"),
              {aKey}, aError);
}

int TfrmQVReports::AddItem(int aFolderKey, const QString &aName, const TQVReportTemplate &aTemplate, QString &aError)
{
  const QString xml = aTemplate.ToXml();
  const double modified = QVDateTime::Now();
  if (!exec(QStringLiteral("INSERT INTO ") + ReportTableNames().Item +
                QStringLiteral(" (IT_FOLDERID, IT_ITEMNAME, IT_ITEMSIZE, IT_ITEMTYPE, IT_MODIFIED, IT_DELETED, "
                               "IT_TEMPLATE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {aFolderKey, aName.left(50), int(xml.size()), ItemTypeReport, modified,
             QVariant(QMetaType::fromType<double>()), xml},
            aError))
    return -1;
  // The engine numbers the item. The number is asked of this connection's
  // session, which knows the one it gave this row: the highest key of the
  // folder and name would be another user's when two add a report of the
  // same name at once.
  QString sql = QVLastIdentityStatement(fDataFiller->DBConnection()->ProviderType());
  if (sql.isEmpty())
    sql = QStringLiteral("SELECT MAX(IT_ITEMID) FROM ") + ReportTableNames().Item +
          QStringLiteral(" WHERE IT_FOLDERID = ? AND IT_ITEMNAME = ?");
  TQVQuery query(fDataFiller->DBConnection());
  query.SetSQL(sql);
  if (sql.contains(QLatin1Char('?'))) {
    query.AddBindValue(aFolderKey);
    query.AddBindValue(aName.left(50));
  }
  if (!query.Open() || !query.First()) {
    aError = query.LastError();
    return -1;
  }
  const int key = query.Field(0).AsInteger();
  if (key <= 0) {
    aError = tr("The report was added, but the database did not tell its number.");
    return -1;
  }
  return key;
}

bool TfrmQVReports::RenameItem(int aKey, const QString &aName, QString &aError)
{
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Item +
                  QStringLiteral(" SET IT_ITEMNAME = ? WHERE IT_ITEMID = ?"),
              {aName.left(50), aKey}, aError);
}

bool TfrmQVReports::DeleteItem(int aKey, QString &aError)
{
  return exec(QStringLiteral("DELETE FROM ") + ReportTableNames().Item + QStringLiteral(" WHERE IT_ITEMID = ?"),
              {aKey}, aError);
}

bool TfrmQVReports::LoadTemplate(int aItemKey, TQVReportTemplate &aTemplate, QString &aError)
{
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT IT_TEMPLATE, IT_ITEMNAME FROM ") + ReportTableNames().Item +
               QStringLiteral(" WHERE IT_ITEMID = ") + QString::number(aItemKey));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  if (!query.First()) {
    aError = tr("The report no longer exists.");
    return false;
  }
  const QString text = templateText(query.Field(0).AsVariant());
  if (text.trimmed().isEmpty()) {
    aTemplate = TQVReportTemplate();
    aTemplate.Title = query.Field(1).AsString();
    return true;
  }
  return TQVReportTemplate::FromXml(text, aTemplate, aError);
}

bool TfrmQVReports::SaveTemplate(int aItemKey, const TQVReportTemplate &aTemplate, QString &aError)
{
  const QString xml = aTemplate.ToXml();
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Item +
                  QStringLiteral(" SET IT_TEMPLATE = ?, IT_ITEMSIZE = ?, IT_MODIFIED = ? WHERE IT_ITEMID = ?"),
              {xml, int(xml.size()), double(QVDateTime::Now()), aItemKey}, aError);
}

bool TfrmQVReports::DictionaryTables(QList<TDictTable> &aTables, QString &aError)
{
  aTables.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT TA_TABLENAME, TA_TABLEALIAS FROM ") + ReportTableNames().Table +
               QStringLiteral(" ORDER BY TA_TABLEALIAS"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next()) {
    const QString name = query.Field(0).AsString();
    // A property's views are offered only to users who may read it.
    const QRegularExpressionMatch m = propertyViewName().match(name);
    if (m.hasMatch() && !fReadablePropKeys.contains(m.captured(2).toInt()))
      continue;
    aTables << TDictTable{name, query.Field(1).AsString()};
  }
  return true;
}

bool TfrmQVReports::DictionaryFields(const QString &aTable, QList<TDictField> &aFields, QString &aError)
{
  aFields.clear();
  const QRegularExpressionMatch m = propertyViewName().match(aTable);
  if (m.hasMatch() && !fReadablePropKeys.contains(m.captured(2).toInt()))
    return true;
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE, FE_SELECTABLE, "
                              "FE_SORTABLE FROM ") +
               ReportTableNames().Field + QStringLiteral(" WHERE FE_TABLENAME = ? ORDER BY FE_FIELDALIAS"));
  query.AddBindValue(aTable);
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aFields << TDictField{query.Field(0).AsString(), query.Field(1).AsString(), query.Field(2).AsString(),
                          query.Field(3).AsString(), query.Field(4).AsString() != QLatin1String("F"),
                          query.Field(5).AsString() != QLatin1String("F")};
  return true;
}

bool TfrmQVReports::DictionaryJoins(QList<TQVReportQueryJoin> &aJoins, QString &aError)
{
  aJoins.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT JO_TABLENAME1, JO_TABLENAME2, JO_JOINTYPE, JO_FIELDNAMES1, JO_OPERATORS, "
                              "JO_FIELDNAMES2 FROM ") +
               ReportTableNames().Join);
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aJoins << TQVReportQueryJoin{query.Field(0).AsString(), query.Field(1).AsString(), query.Field(2).AsString(),
                                 query.Field(3).AsString(), query.Field(4).AsString(), query.Field(5).AsString()};
  return true;
}

namespace {

// The names every confined connection refuses and the ones it may read.
void baseRules(TQVSQLiteConfinement &aRules, const QList<TSchemaObject> &aObjects, const QSet<int> &aReadableProps)
{
  for (const TSchemaObject &o : aObjects) {
    const QRegularExpressionMatch m = propertyViewName().match(o.Name);
    if (protectedTable(o.Name))
      aRules.Refused.insert(o.Name, TfrmQVReports::tr("Reports may not read %1.").arg(o.Name));
    else if (m.hasMatch() && !aReadableProps.contains(m.captured(2).toInt()))
      aRules.Refused.insert(o.Name, TfrmQVReports::tr("You may not read the property that %1 shows.").arg(o.Name));
    else
      aRules.Readable.insert(o.Name);
  }
}

// Rules of a connection of the host: its names and the time limit.
std::unique_ptr<TQVSQLiteConfinement> newRules(const QList<TSchemaObject> &aObjects, const QSet<int> &aReadableProps,
                                               int aTimeLimitSeconds)
{
  auto rules = std::make_unique<TQVSQLiteConfinement>();
  rules->TimeLimitMs = aTimeLimitSeconds * 1000;
  baseRules(*rules, aObjects, aReadableProps);
  return rules;
}

QString readablePropsCondition(const QSet<int> &aKeys, const QString &aColumn)
{
  QStringList keys;
  for (int k : aKeys)
    keys << QString::number(k);
  if (keys.isEmpty())
    return QStringLiteral("0 = 1");
  return aColumn + QStringLiteral(" IN (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

bool TfrmQVReports::confineSQLite(QString &aError)
{
  QList<TSchemaObject> objects;
  if (!sqliteSchema(fDBCon.get(), objects, aError))
    return false;
  auto rules = newRules(objects, fReadablePropKeys, fStatementTimeLimit);
  fMainViews.clear();
  fMainTables.clear();
  for (const TSchemaObject &o : objects) {
    if (o.Type == QLatin1String("view"))
      fMainViews.insert(o.Name, o.SQL);
    else
      fMainTables.insert(o.Name);
  }
  fSecret = QStringLiteral("QVRS_%1_").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  if (!securedViews(fDBCon.get(), objects, *rules, fSecret, aError))
    return false;
  rules->Seal();
  fConfinement = std::move(rules);
  return true;
}

namespace {

// A condition of the data filler's as a condition of its own: a condition
// that cannot be made lets nothing through, and the rights tables are
// named in the main schema (a view of a group table of the connection's
// own must not read itself).
QString ownCondition(QString aCondition)
{
  aCondition = aCondition.trimmed();
  if (aCondition.startsWith(QLatin1String("AND "), Qt::CaseInsensitive))
    aCondition = aCondition.mid(4);
  if (aCondition.isEmpty())
    return QStringLiteral("0 = 1");
  aCondition.replace(QStringLiteral("QV_SECURITY"), QStringLiteral("main.QV_SECURITY"));
  aCondition.replace(QStringLiteral("QV_GROUP_NAME"), QStringLiteral("main.QV_GROUP_NAME"));
  return aCondition;
}

} // namespace

bool TfrmQVReports::securedViews(TQVADOConnection *aCon, const QList<TSchemaObject> &aObjects,
                                 TQVSQLiteConfinement &aRules, const QString &aSecret, QString &aError)
{
  const auto contact = [this](const QString &aColumn) -> QString {
    return fSecured ? ownCondition(fDataFiller->ContactSecurityCondition(aColumn)) : QString();
  };
  const auto props = [this](const QString &aColumn) -> QString {
    return fAllPropsReadable ? QString() : readablePropsCondition(fReadablePropKeys, aColumn);
  };
  const TQVOwnRows own = sqliteOwnRows(fDataFiller ? fDataFiller->UserName() : QString());

  // Each table whose rows the user may read only in part gets a view of
  // the temp schema under its own name, which shadows the table for every
  // statement of this connection; it reads through a second view whose
  // name no statement can know, and only that one may read the table.
  QStringList statements;
  for (const TSchemaObject &o : aObjects) {
    if (o.Type != QLatin1String("table") || !aRules.Readable.contains(o.Name))
      continue;
    const QString condition = rowCondition(o, aObjects, contact, props, own);
    if (condition.isEmpty())
      continue;
    const QString inner = aSecret + o.Name;
    aRules.SecuredBy.insert(o.Name, inner);
    aRules.OwnViews.insert(o.Name);
    // The engine asks about a table none of whose columns a statement
    // reads (a count) without the view that reads it; a condition that
    // reads only the key reads no column to the engine (the key is the row
    // number). So the view reads one more column, and such a question is
    // always a read past the view, which the rules refuse. The read is one
    // the engine cannot fold away ("IS NULL" of a NOT NULL column it can).
    QString witness = o.Columns.isEmpty() ? QString() : o.Columns.last();
    for (const QString &c : o.Columns)
      if (!c.endsWith(QLatin1String("_KEY"))) {
        witness = c;
        break;
      }
    const QString read = witness.isEmpty() ? QString()
                                           : QStringLiteral(" AND typeof(") + quotedName(witness) +
                                                 QStringLiteral(") IS NOT NULL");
    statements << QStringLiteral("CREATE TEMP VIEW ") + quotedName(inner) + QStringLiteral(" AS SELECT * FROM main.") +
                      quotedName(o.Name) + QStringLiteral(" WHERE (") + condition + QLatin1Char(')') + read
               << QStringLiteral("CREATE TEMP VIEW ") + quotedName(o.Name) + QStringLiteral(" AS SELECT * FROM temp.") +
                      quotedName(inner);
  }
  if (!aRules.SecuredBy.isEmpty()) {
    // The views of the database read the tables again through those.
    const QRegularExpression &head = viewHead();
    for (const TSchemaObject &o : aObjects) {
      if (o.Type != QLatin1String("view") || !aRules.Readable.contains(o.Name))
        continue;
      QString sql = o.SQL;
      if (!head.match(sql).hasMatch()) {
        aRules.Readable.remove(o.Name);
        aRules.Refused.insert(o.Name, tr("%1 cannot be read where the rights of the user apply.").arg(o.Name));
        continue;
      }
      sql.replace(head, QStringLiteral("CREATE TEMP VIEW "));
      statements << sql;
      aRules.OwnViews.insert(o.Name);
    }
  }
  for (const QString &sql : statements) {
    if (!aCon->ExecuteSQL(sql, aError))
      return false;
  }
  return true;
}

namespace {

// What begins the refusal of a row by a command's trigger.
const QString kRowRefusal = QStringLiteral("Invalid SQL Statement: ");

QString sqlText(const QString &aText)
{
  return QLatin1Char('\'') + QString(aText).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QStringList quotedList(const QStringList &aNames, const QString &aPrefix = QString())
{
  QStringList out;
  for (const QString &n : aNames)
    out << aPrefix + quotedName(n);
  return out;
}

} // namespace

bool TfrmQVReports::confineCommandWrites(TQVADOConnection *aCon, const QList<TSchemaObject> &aObjects,
                                         TQVSQLiteConfinement &aRules, QString &aError)
{
  // What the user may change: the contacts, the properties, the rows of
  // groups, filters and templates it sees.
  const auto contact = [this](const QString &aColumn) -> QString {
    return fSecured ? ownCondition(fDataFiller->ContactRightCondition(aColumn, QVRightModify)) : QString();
  };
  const auto props = [this](const QString &aColumn) -> QString {
    return fAllPropsChangeable ? QString() : readablePropsCondition(fChangeablePropKeys, aColumn);
  };
  const TQVOwnRows own = sqliteOwnRows(fDataFiller ? fDataFiller->UserName() : QString());
  QStringList statements;
  fCmdQueues.clear();
  for (const TSchemaObject &o : aObjects) {
    if (o.Type != QLatin1String("table") || !aRules.SecuredBy.contains(o.Name))
      continue;
    const TQVSQLiteConfinement::TWrite w = aRules.Writable.value(o.Name);
    const QString table = quotedName(o.Name);
    // Every kind of write reaches the engine's rules (the view's triggers
    // stand for the table's); what the user may not do there is refused
    // by them before any trigger runs.
    const auto refusing = [&](const char *aKind, const QString &aWhy) {
      const QString trigger = fCmdSecret + QStringLiteral("T%1_").arg(QLatin1Char(aKind[0])) + o.Name;
      aRules.AddSecretView(trigger);
      statements << QStringLiteral("CREATE TEMP TRIGGER ") + quotedName(trigger) + QStringLiteral(" INSTEAD OF ") +
                        QLatin1String(aKind) + QStringLiteral(" ON ") + table + QStringLiteral(" BEGIN SELECT RAISE(ABORT, ") +
                        sqlText(aWhy) + QStringLiteral("); END");
    };
    refusing("DELETE", tr("Invalid SQL Statement: Reports are not allowed to run Delete statements"));

    QStringList keys;
    {
      TQVQuery q(aCon);
      q.SetSQL(QStringLiteral("SELECT name FROM pragma_table_info(") + sqlText(o.Name) +
               QStringLiteral(", 'main') WHERE pk > 0 ORDER BY pk"));
      if (!q.Open()) {
        aError = q.LastError();
        return false;
      }
      for (q.First(); !q.Eof(); q.Next())
        keys << q.Field(0).AsString().toUpper();
    }
    // A table declared without its key is told apart by its own key
    // column (the first, by the design of every table); one with neither
    // cannot tell its rows apart, and a command does not write it.
    if (keys.isEmpty() && !o.Columns.isEmpty() && o.Columns.first().endsWith(QLatin1String("_KEY")))
      keys << o.Columns.first();
    if (keys.isEmpty() || (!w.Insert && !w.Update)) {
      refusing("UPDATE", kRowRefusal + tr("you may not change rows of %1.").arg(o.Name));
      refusing("INSERT", kRowRefusal + tr("you may not add rows to %1.").arg(o.Name));
      continue;
    }
    TCommandQueue queue;
    queue.Table = o.Name;
    queue.Columns = o.Columns;
    queue.Keys = keys;
    queue.Updates = fCmdSecret + QStringLiteral("U_") + o.Name;
    queue.Adds = fCmdSecret + QStringLiteral("A_") + o.Name;
    QStringList oldKeys;
    for (int i = 0; i < keys.size(); ++i)
      oldKeys << QStringLiteral("QVRS_OLD_%1").arg(i);
    statements << QStringLiteral("CREATE TEMP TABLE ") + quotedName(queue.Updates) + QStringLiteral(" (") +
                      (quotedList(o.Columns) + oldKeys).join(QStringLiteral(", ")) + QLatin1Char(')')
               << QStringLiteral("CREATE TEMP TABLE ") + quotedName(queue.Adds) + QStringLiteral(" (") +
                      quotedList(o.Columns).join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!w.Update)
      refusing("UPDATE", kRowRefusal + tr("you may not change rows of %1.").arg(o.Name));
    if (!w.Insert)
      refusing("INSERT", kRowRefusal + tr("you may not add rows to %1.").arg(o.Name));
    if (w.Update) {
      // A changed row must be one the user may change, and stays where it
      // is: its keys and its links to other rows do not change.
      const QString change = rowCondition(o, aObjects, contact, props, own).isEmpty()
                                 ? QString()
                                 : QVReportRowCondition(TQVRowTable{o.Name, true, o.Columns}, rowTables(aObjects),
                                                        contact, props, own, QStringLiteral("main."),
                                                        QStringLiteral("OLD."));
      QStringList moved;
      for (const QString &c : o.Columns)
        if (c.endsWith(QLatin1String("_KEY")))
          moved << QStringLiteral("NEW.") + quotedName(c) + QStringLiteral(" IS NOT OLD.") + quotedName(c);
      QStringList refusedWhen = moved;
      if (!change.isEmpty())
        refusedWhen.prepend(QStringLiteral("COALESCE((") + change + QStringLiteral("), 0) = 0"));
      const QString trigger = fCmdSecret + QStringLiteral("TU_") + o.Name;
      aRules.AddSecretView(trigger);
      statements << QStringLiteral("CREATE TEMP TRIGGER ") + quotedName(trigger) + QStringLiteral(" INSTEAD OF UPDATE ON ") +
                        table + QStringLiteral(" BEGIN ") +
                        (refusedWhen.isEmpty()
                             ? QString()
                             : QStringLiteral("SELECT RAISE(ABORT, ") +
                                   sqlText(kRowRefusal + tr("you may not change this row of %1.").arg(o.Name)) +
                                   QStringLiteral(") WHERE ") + refusedWhen.join(QStringLiteral(" OR ")) +
                                   QStringLiteral("; ")) +
                        QStringLiteral("INSERT INTO ") + quotedName(queue.Updates) + QStringLiteral(" VALUES (") +
                        (quotedList(o.Columns, QStringLiteral("NEW.")) + quotedList(keys, QStringLiteral("OLD.")))
                            .join(QStringLiteral(", ")) +
                        QStringLiteral("); END");
    }
    if (w.Insert) {
      // A new row must be one the user could change; a new contact needs
      // only the contacts' Write.
      const QString add = o.Name == QLatin1String("QV_NAME")
                              ? QString()
                              : QVReportRowCondition(TQVRowTable{o.Name, true, o.Columns}, rowTables(aObjects),
                                                     contact, props, own, QStringLiteral("main."),
                                                     QStringLiteral("NEW."));
      const QString trigger = fCmdSecret + QStringLiteral("TI_") + o.Name;
      aRules.AddSecretView(trigger);
      statements << QStringLiteral("CREATE TEMP TRIGGER ") + quotedName(trigger) + QStringLiteral(" INSTEAD OF INSERT ON ") +
                        table + QStringLiteral(" BEGIN ") +
                        (add.isEmpty() ? QString()
                                       : QStringLiteral("SELECT RAISE(ABORT, ") +
                                             sqlText(kRowRefusal + tr("you may not add this row to %1.").arg(o.Name)) +
                                             QStringLiteral(") WHERE COALESCE((") + add + QStringLiteral("), 0) = 0; ")) +
                        QStringLiteral("INSERT INTO ") + quotedName(queue.Adds) + QStringLiteral(" VALUES (") +
                        quotedList(o.Columns, QStringLiteral("NEW.")).join(QStringLiteral(", ")) +
                        QStringLiteral("); END");
    }
    aRules.ConfinedWrites.insert(o.Name);
    fCmdQueues << queue;
  }
  for (const QString &sql : statements)
    if (!aCon->ExecuteSQL(sql, aError))
      return false;
  return true;
}

bool TfrmQVReports::applyCommandQueues(QString &aError)
{
  // The rows the command's triggers let through, written to the tables by
  // the host itself (each the user may change, checked as it was queued).
  for (const TCommandQueue &q : std::as_const(fCmdQueues)) {
    const QString table = QStringLiteral("main.") + quotedName(q.Table);
    const QString updates = QStringLiteral("temp.") + quotedName(q.Updates);
    const QString adds = QStringLiteral("temp.") + quotedName(q.Adds);
    QStringList match;
    for (int i = 0; i < q.Keys.size(); ++i)
      match << QStringLiteral("u.QVRS_OLD_%1 = ").arg(i) + table + QLatin1Char('.') + quotedName(q.Keys.at(i));
    QStringList set;
    for (const QString &c : q.Columns)
      if (!q.Keys.contains(c))
        set << c;
    QStringList statements;
    if (!set.isEmpty())
      statements << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET (") + quotedList(set).join(QStringLiteral(", ")) +
                        QStringLiteral(") = (SELECT ") + quotedList(set, QStringLiteral("u.")).join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + updates + QStringLiteral(" u WHERE ") +
                        match.join(QStringLiteral(" AND ")) + QStringLiteral(") WHERE EXISTS (SELECT 1 FROM ") +
                        updates + QStringLiteral(" u WHERE ") + match.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    statements << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      quotedList(q.Columns).join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                      quotedList(q.Columns).join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + adds
               << QStringLiteral("DELETE FROM ") + updates << QStringLiteral("DELETE FROM ") + adds;
    for (const QString &sql : statements)
      if (!fCmdCon->ExecuteSQL(sql, aError))
        return false;
  }
  return true;
}

bool TfrmQVReports::makeCommandConnection(QString &aError)
{
  if (fCmdCon)
    return true;
  auto con = std::make_unique<TQVADOConnection>();
  *con->DBConStr() = *fDBCon->DBConStr();
  con->SetConnected(true);
  if (!con->Connected() || !con->ConnectErrors.isEmpty()) {
    aError = ConnectFailedText(con->ConnectErrors);
    return false;
  }
  QList<TSchemaObject> objects;
  if (!sqliteSchema(con.get(), objects, aError))
    return false;
  auto rules = newRules(objects, fReadablePropKeys, fStatementTimeLimit);
  TQVRootER *rights = fSecured ? fDataFiller->RootER() : nullptr;
  for (const TSchemaObject &o : objects) {
    if (o.Type != QLatin1String("table") || !rules->Readable.contains(o.Name) ||
        o.Name.startsWith(QLatin1String("QV_RB_")))
      continue;
    if (!fSecured) {
      rules->Writable.insert(o.Name, {true, true});
      continue;
    }
    // On a secured database the rest of the database belongs to its
    // administrator; rows of contacts are written by the rights of the
    // contact they belong to (the views' triggers check each row), a
    // contact is added by the contacts' Write, a history entry or a group
    // member by its area's rights, a property value by the properties'
    // Modify (as on the servers).
    if (!holdsContactRows(o, objects) || !rights)
      continue;
    TQVRights *area = areaRights(rights, o.Name);
    if (area == rights->ContactAccessER())
      rules->Writable.insert(o.Name, {o.Name != QLatin1String("QV_NAME") || area->Write_(), true});
    else if (area == rights->PropertyAccessER())
      rules->Writable.insert(o.Name, {area->Modify(), area->Modify()});
    else if (area)
      rules->Writable.insert(o.Name, {area->Write_(), area->Modify()});
  }
  // The command reads the rows its user may read, as a report does, and
  // writes through the same views, whose triggers refuse a row its user
  // may not add or change.
  fCmdSecret = QStringLiteral("QVRS_%1_").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  if (!securedViews(con.get(), objects, *rules, fCmdSecret, aError))
    return false;
  rules->Seal();
  if (!confineCommandWrites(con.get(), objects, *rules, aError))
    return false;
  if (!rules->Install(con.get())) {
    aError = tr("The report's command cannot be confined to what the user may change.");
    return false;
  }
  fCmdCon = std::move(con);
  fCmdConfinement = std::move(rules);
  return true;
}

void TfrmQVReports::logRefusal(const QString &aWhy)
{
  // The reason only: the statement's values stay out of the log.
  TQVLDAPCon *ldap = fDataFiller ? fDataFiller->QVLDAPCon() : nullptr;
  TQVSecurityLog log;
  log.WriteLogEntry(QVRecords().CurrentDBName, ldap ? ldap->LDAPDN() : QString(), QStringLiteral("REPORTS"), aWhy, -1,
                    0);
}

QString TfrmQVReports::PrepareStatement(const QString &aSQL, bool aMainStatement, QString &aError)
{
  QString sql = aSQL;
  if (aMainStatement && fReplacementPending) {
    fReplacementPending = false;
    sql = fReplacementSQL;
  }
  if (sql.trimmed().isEmpty()) {
    aError = tr("The report has no statement.");
    return {};
  }
  const bool engineConfined = fConfinement || fServerConfined;
  if (!engineConfined) {
    // Engines whose report connection cannot yet be confined by the
    // server itself keep the statement checks and the rewritten reads.
    aError = TQVReportSQL::RefusalOfReportSQL(sql, fReadablePropKeys);
    if (!aError.isEmpty())
      return {};
  }
  if (fSecured && !engineConfined) {
    TQVDBDataFiller *filler = fDataFiller;
    sql = TQVReportSQL::ApplyRowSecurity(sql, [filler](const QString &aKeyColumn) {
      QString condition = filler->ContactSecurityCondition(aKeyColumn).trimmed();
      if (condition.startsWith(QLatin1String("AND "), Qt::CaseInsensitive))
        condition = condition.mid(4);
      // A condition that cannot be made lets nothing through.
      return condition.isEmpty() ? QStringLiteral("1 = 0") : condition;
    });
  }
  return sql;
}

bool TfrmQVReports::OpenReportSQL(const QString &aSQL, bool aMainStatement, TQVReportData &aData, QString &aError,
                                  const TReadProgress &aRead)
{
  aData = TQVReportData();
  if (!fDBCon) {
    aError = ConnectFailedText(tr("the report host is not connected."));
    return false;
  }
  // The window stays alive while a statement runs; it must not start
  // another on the same connection meanwhile.
  if (fStatementRunning) {
    aError = tr("The report's data is being read already.");
    return false;
  }
  const QString sql = PrepareStatement(aSQL, aMainStatement, aError);
  if (sql.isEmpty()) {
    logRefusal(aError);
    return false;
  }
  // Each statement runs in a transaction of its own that the server keeps
  // read-only, with the server's time limit on it.
  QString error;
  const bool wrapped = fProviderType == ptPostgreSQL || fProviderType == ptMySQL;
  if (wrapped && (!fDBCon->ExecuteSQL(QStringLiteral("START TRANSACTION READ ONLY"), error) ||
                  (fProviderType == ptPostgreSQL &&
                   !fDBCon->ExecuteSQL(QStringLiteral("SET LOCAL statement_timeout = %1")
                                           .arg(qint64(fStatementTimeLimit) * 1000),
                                       error)))) {
    fDBCon->ExecuteSQL(QStringLiteral("ROLLBACK"), error);
    aError = tr("The report's data could not be read: %1").arg(error);
    return false;
  }
  struct TEnd
  {
    TQVADOConnection *Con;
    bool Wrapped;
    ~TEnd()
    {
      QString ignored;
      if (Wrapped)
        Con->ExecuteSQL(QStringLiteral("ROLLBACK"), ignored);
    }
  } end{fDBCon.get(), wrapped};
  if (fConfinement)
    fConfinement->Begin();
  QString run = sql;
  if (fServerConfined && fProviderType == ptPostgreSQL) {
    // The server opens the statement as a cursor of this transaction: one
    // query, or nothing of the text runs.
    TQVQuery open(fDBCon.get());
    open.SetSQL(QStringLiteral("SELECT ") + QVReportLogin::OpenFunction + QStringLiteral("(?)"));
    open.AddBindValue(sql);
    if (!open.Open() || !open.First()) {
      aError = tr("The report's data could not be read: %1").arg(open.LastError());
      logRefusal(tr("A report's statement was refused by the database: it is not one query, or it asked for "
                    "something reports may not read."));
      return false;
    }
    run = QStringLiteral("FETCH ALL FROM ") + quotedName(open.Field(0).AsString());
  }
  TQVQuery query(fDBCon.get());
  query.SetSQL(run);
  query.SetCommandTimeout(300);
  query.SetSingleResult(true);
  bool opened = false;
  bool cancelled = false;
  QElapsedTimer clock;
  clock.start();
  {
    const QString stop = !fServerConfined ? QString()
                         : fProviderType == ptPostgreSQL
                             ? QStringLiteral("SELECT pg_cancel_backend(") + fSessionPid + QLatin1Char(')')
                             : QStringLiteral("KILL QUERY ") + fSessionPid;
    TStatementWatch watch(*fDBCon->DBConStr(), stop, fStatementTimeLimit * 1000 + 1000);
    fCancelAsked = false;
    fStatementRunning = true;
    TStatementThread statement(query);
    while (!statement.Wait(50)) {
      if (cancelled || !(fCancelAsked || (aRead && !aRead(int(clock.elapsed() / 1000)))))
        continue;
      // SQLite's progress handler ends the statement at its next step; a
      // server's from a second connection of the same login.
      cancelled = true;
      if (fConfinement)
        fConfinement->Cancel();
      watch.StopNow();
    }
    opened = statement.Opened();
    fStatementRunning = false;
    cancelled = cancelled || fCancelAsked;
  }
  // A server may end a sleep that was stopped with an answer rather than
  // an error: a statement that ran its whole time is stopped whatever it
  // answered, and one the user cancelled shows nothing.
  const bool timedOut = !cancelled && clock.elapsed() >= qint64(fStatementTimeLimit) * 1000;
  if (cancelled || timedOut) {
    aError = cancelled ? CancelledText() : TimedOutText(fStatementTimeLimit);
    if (timedOut)
      logRefusal(aError);
    return false;
  }
  if (!opened) {
    if (fConfinement && !fConfinement->Refusal().isEmpty()) {
      aError = tr("The report's statement was refused: %1").arg(fConfinement->Refusal());
      logRefusal(aError);
    } else {
      aError = tr("The report's data could not be read: %1").arg(query.LastError());
      // The server's refusals (a table the report login may not read, a
      // function it may not call, the time limit) are logged as refusals;
      // their texts name what was refused, never a value of the statement.
      static const QSet<QString> refusals = {
          QStringLiteral("42501"), QStringLiteral("57014"), QStringLiteral("42P01"), QStringLiteral("1044"),
          QStringLiteral("1142"),  QStringLiteral("1143"),  QStringLiteral("1146"),  QStringLiteral("1227"),
          QStringLiteral("1317"),  QStringLiteral("1969"),  QStringLiteral("3024")};
      if (fServerConfined && refusals.contains(query.LastErrorCode()))
        logRefusal(aError);
    }
    return false;
  }
  aData.Fields = query.FieldNames();
  // The rows are shared with the query's, not copied value by value.
  aData.Rows = query.Rows();
  return true;
}
std::unique_ptr<TfrmQVReports::TRun> TfrmQVReports::RunReport(const TQVReportTemplate &aTemplate,
                                                              IQVReportPrompts *aPrompts, QString &aError,
                                                              const TQVReportLayout::TProgress &aProgress,
                                                              const TReadProgress &aRead)
{
  // Whatever the script asked to run instead ends with this run.
  struct TDrop
  {
    TfrmQVReports *Host;
    ~TDrop()
    {
      Host->fReplacementPending = false;
      Host->fReplacementSQL.clear();
    }
  } drop{this};
  fReplacementPending = false;
  fReplacementSQL.clear();

  auto run = std::make_unique<TRun>();
  run->Template = aTemplate;
  TQVReportScriptHost host;
  host.Prompts = aPrompts;
  host.DoCmd = [this](const QString &aSQL) { return DoCmd(aSQL); };
  host.ModReportSQL = [this](const QString &aSQL) {
    fReplacementSQL = aSQL;
    fReplacementPending = true;
  };
  TQVReportScript script(host, aTemplate.Title);
  script.SetTimeLimitMs(fScriptTimeLimitMs);
  if (!script.Run(aTemplate.Script, aError))
    return nullptr;
  run->Template.Title = script.Title();

  TQVReportData data;
  const QString statement = aTemplate.Query.Statement();
  if (statement.trimmed().isEmpty() && !fReplacementPending) {
    aError = tr("The report has no query: choose its tables and fields or write its statement in the designer.");
    return nullptr;
  }
  if (!OpenReportSQL(statement, true, data, aError, aRead))
    return nullptr;
  run->Layout = std::make_unique<TQVReportLayout>(run->Template, script.Variables());
  if (!run->Layout->Build(data, aProgress)) {
    aError = CancelledText();
    return nullptr;
  }
  return run;
}

bool TfrmQVReports::runCommand(const QString &aSQL, QString &aError)
{
  if (aSQL.trimmed().isEmpty()) {
    aError = tr("Invalid SQL Statement: the statement is empty");
    return false;
  }
  if (!fDBCon) {
    aError = ConnectFailedText(tr("the report host is not connected."));
    return false;
  }
  if (fServerConfined)
    return runServerCommand(aSQL, aError, fCmdRefused);
  if (fProviderType != ptSQLite) {
    fCmdRefused = true;
    aError = tr("Invalid SQL Statement: report scripts cannot change data on this kind of database, whose server "
                "does not confine a report's command to what its user may change");
    return false;
  }
  if (!makeCommandConnection(aError))
    return false;
  fCmdConfinement->Begin();
  // The command and the writing of what its triggers queued are one
  // transaction of the host's (a savepoint of a name no command knows);
  // whatever fails takes all of it back.
  const QString savepoint = quotedName(fCmdSecret + QStringLiteral("CMD"));
  const auto trusted = [this](const QString &aStatement, QString &aTrustedError) {
    fCmdConfinement->Trusted = true;
    const bool ok = fCmdCon->ExecuteSQL(aStatement, aTrustedError);
    fCmdConfinement->Trusted = false;
    return ok;
  };
  QString error;
  if (!trusted(QStringLiteral("SAVEPOINT ") + savepoint, error)) {
    aError = error;
    return false;
  }
  bool ok = fCmdCon->ExecuteSQL(aSQL, error);
  if (ok) {
    fCmdConfinement->Trusted = true;
    ok = applyCommandQueues(error);
    fCmdConfinement->Trusted = false;
  }
  QString ignored;
  if (ok && trusted(QStringLiteral("RELEASE ") + savepoint, error))
    return true;
  trusted(QStringLiteral("ROLLBACK TO ") + savepoint, ignored);
  trusted(QStringLiteral("RELEASE ") + savepoint, ignored);
  const int row = error.indexOf(kRowRefusal);
  if (row >= 0 && fCmdConfinement->Refusal().isEmpty()) {
    // A row refused by a command's trigger: its message up to the engine's
    // own additions.
    QString why = error.mid(row);
    const int end = why.indexOf(QLatin1Char('.'));
    aError = end > 0 ? why.left(end + 1) : why;
    fCmdRowRefused = true;
    return false;
  }
  const QString &refusal = fCmdConfinement->Refusal();
  aError = refusal.isEmpty() || refusal.startsWith(QLatin1String("Invalid SQL Statement"))
               ? (refusal.isEmpty() ? error : refusal)
               : tr("Invalid SQL Statement: %1").arg(refusal);
  return false;
}

bool TfrmQVReports::DoCmd(const QString &aSQL)
{
  fLastCommandError.clear();
  fCmdRefused = false;
  fCmdRowRefused = false;
  fCmdLimited = false;
  if (runCommand(aSQL, fLastCommandError))
    return true;
  // A command the engine refused is shown; a failing one comes back as
  // false, as the connection logged it.
  const bool refused = fServerConfined || fProviderType != ptSQLite
                           ? fCmdRefused
                           : !fCmdConfinement || !fCmdConfinement->Refusal().isEmpty() || fCmdRowRefused;
  if (refused) {
    // The server's message is shown, not logged: a statement's text could
    // be made to stand in it.
    logRefusal(fCmdLimited ? tr("A report's command was refused: on MariaDB commands run only for a user who may "
                                "read every contact and every property.")
               : fServerConfined ? tr("A report's command was refused by the database: it asked for more than its user "
                                    "may change, or for something reports may not do.")
                               : fLastCommandError);
    QVMessageDlg(fLastCommandError, TQVMsgDlgType::mtError, {mrOk});
  }
  return false;
}

bool TfrmQVReports::makeServerCommandConnection(QString &aError)
{
  if (fCmdCon)
    return true;
  TQVADOConnection *source = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!source || !source->Connected()) {
    aError = ConnectFailedText(tr("no database is open."));
    return false;
  }
  // The report login again, on a session of its own that lists what its
  // user may change; on MariaDB it opens the companion database of
  // command views, over tables that refuse the rows it may not change.
  auto con = std::make_unique<TQVADOConnection>();
  *con->DBConStr() = *fDBCon->DBConStr();
  if (fProviderType == ptMySQL)
    con->SetDatabaseName(QVReportLogin::CommandDatabase(source));
  con->SetConnected(true);
  if (!con->Connected() || !con->ConnectErrors.isEmpty()) {
    aError = ConnectFailedText(con->ConnectErrors.isEmpty() ? tr("the connection failed.") : con->ConnectErrors);
    return false;
  }
  QString error;
  if (fProviderType == ptMySQL &&
      !con->ExecuteSQL(QStringLiteral("SET SESSION max_statement_time = %1").arg(fStatementTimeLimit), error)) {
    aError = ConnectFailedText(error);
    return false;
  }
  if (!listRowsOf(source, con.get(), true, fCmdSessionPid, error)) {
    aError = ConnectFailedText(tr("the rows the user may change could not be given to the command's connection: %1")
                                   .arg(error));
    return false;
  }
  fCmdCon = std::move(con);
  return true;
}

bool TfrmQVReports::commandsReadEverything(QString &aError)
{
  if (fCmdReadsAll >= 0)
    return fCmdReadsAll > 0;
  if (!fAllPropsReadable || !fSecured) {
    fCmdReadsAll = fAllPropsReadable ? 1 : 0;
    return fAllPropsReadable;
  }
  TQVADOConnection *source = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!source || !source->Connected()) {
    aError = ConnectFailedText(tr("no database is open."));
    return false;
  }
  // A contact with no key is read only by a right on every contact, so the
  // user's read condition on it tells whether he holds one: a grant that
  // covers every contact now also covers those added later.
  QString c = fDataFiller->ContactSecurityCondition(QStringLiteral("NULL")).trimmed();
  if (c.startsWith(QLatin1String("AND "), Qt::CaseInsensitive))
    c = c.mid(4);
  bool all = false;
  if (!c.isEmpty()) {
    TQVQuery q(source);
    q.SetSQL(QStringLiteral("SELECT CASE WHEN ") + c + QStringLiteral(" THEN 1 ELSE 0 END"));
    if (!q.Open() || !q.First()) {
      aError = tr("Invalid SQL Statement: the rights of the user could not be read: %1").arg(q.LastError());
      return false;
    }
    all = q.Field(0).AsVariant().toInt() == 1;
  }
  fCmdReadsAll = all ? 1 : 0;
  return all;
}

bool TfrmQVReports::runServerCommand(const QString &aSQL, QString &aError, bool &aRefused)
{
  aRefused = false;
  // MariaDB writes through views merged into the command and may test the
  // command's own WHERE on rows their condition would leave out, so a
  // command failing on a value tells about rows of other contacts: no
  // command of a user who may not read every row of them.
  if (fProviderType == ptMySQL && !commandsReadEverything(aError)) {
    aRefused = true;
    if (aError.isEmpty()) {
      fCmdLimited = true;
      aError = LimitedCommandText();
    }
    return false;
  }
  if (!makeServerCommandConnection(aError)) {
    aRefused = true;
    return false;
  }
  const bool pg = fProviderType == ptPostgreSQL;
  QString error;
  // A database closed to changes (the Unicode conversion closes it by its
  // own setting, which only its owner sets) takes no command: the setting
  // is read from the server's catalogue, which no command can change,
  // whatever a command set for its session or its login before.
  bool closed = false;
  if (pg) {
    TQVQuery q(fCmdCon.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s, unnest(s.setconfig) c WHERE s.setrole = 0 "
                            "AND s.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                            "AND lower(c) IN ('default_transaction_read_only=on', 'default_transaction_read_only=true')"));
    if (!q.Open() || !q.First()) {
      aRefused = true;
      aError = tr("Invalid SQL Statement: whether the database takes changes could not be read: %1")
                   .arg(q.LastError());
      return false;
    }
    closed = q.Field(0).AsVariant().toLongLong() > 0;
  }
  if (closed) {
    aRefused = true;
    aError = tr("Invalid SQL Statement: the database is closed to changes while it is being converted.");
    return false;
  }
  if (!fCmdCon->ExecuteSQL(QStringLiteral("START TRANSACTION READ WRITE"), error) ||
      (pg && !fCmdCon->ExecuteSQL(QStringLiteral("SET LOCAL statement_timeout = %1")
                                      .arg(qint64(fStatementTimeLimit) * 1000),
                                  error))) {
    QString ignored;
    fCmdCon->ExecuteSQL(QStringLiteral("ROLLBACK"), ignored);
    aError = error;
    return false;
  }
  // The command is one statement to the server: on PostgreSQL the text is
  // a value handed to the function that runs it, on MariaDB a prepared
  // statement (which the server refuses to make of several).
  bool ok = false;
  QSqlError failure;
  {
    const QString stop = pg ? QStringLiteral("SELECT pg_cancel_backend(") + fCmdSessionPid + QLatin1Char(')')
                            : QStringLiteral("KILL QUERY ") + fCmdSessionPid;
    TStatementWatch watch(*fCmdCon->DBConStr(), stop, fStatementTimeLimit * 1000 + 1000);
    QSqlQuery q(fCmdCon->Database());
    if (pg) {
      ok = q.prepare(QStringLiteral("SELECT ") + QVReportLogin::CommandFunction + QStringLiteral("(?)"));
      q.addBindValue(aSQL);
    } else {
      ok = q.prepare(aSQL);
    }
    ok = ok && q.exec();
    failure = q.lastError();
  }
  QString ignored;
  if (ok && fCmdCon->ExecuteSQL(QStringLiteral("COMMIT"), error))
    return true;
  fCmdCon->ExecuteSQL(QStringLiteral("ROLLBACK"), ignored);
  if (ok) {
    aError = error;
    return false;
  }
  // The server's refusals: a right the login lacks (a table, a column, a
  // row its user may not change), a statement it will not run here; 1644
  // is a table's guard refusing a row its user may not add or change.
  static const QSet<QString> refusals = {
      QStringLiteral("1044"),  QStringLiteral("1142"),  QStringLiteral("1143"),  QStringLiteral("1644"),
      QStringLiteral("1227"),  QStringLiteral("1288"),  QStringLiteral("1369"),  QStringLiteral("1295"),
      QStringLiteral("1317"),  QStringLiteral("1969"),  QStringLiteral("1146")};
  const QString text = failure.databaseText().trimmed().isEmpty() ? failure.text() : failure.databaseText().trimmed();
  QString reason = text;
  if (pg) {
    // The function marks the server's refusals at the head of its message.
    static const QRegularExpression head(QStringLiteral("^(ERROR:\\s*)?") +
                                         QRegularExpression::escape(QVReportLogin::CommandRefusalMark));
    const QRegularExpressionMatch m = head.match(text);
    aRefused = m.hasMatch();
    if (aRefused)
      reason = text.mid(m.capturedLength());
  } else {
    aRefused = refusals.contains(failure.nativeErrorCode());
  }
  aError = aRefused ? tr("Invalid SQL Statement: the database refused the command, which asks for more than you may "
                         "change, or for something reports may not do: %1")
                          .arg(reason)
                    : text;
  return false;
}
