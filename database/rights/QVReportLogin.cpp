#include "QVReportLogin.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVEncrypt.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace {

const QRegularExpression &contactKeyColumn()
{
  static const QRegularExpression re(QStringLiteral("^[A-Z]+_NA_KEY$"));
  return re;
}

const QRegularExpression &oppKeyColumn()
{
  static const QRegularExpression re(QStringLiteral("^[A-Z]+_OO_KEY$"));
  return re;
}

QString firstColumn(const TQVRowTable &aTable, const QRegularExpression &aPattern)
{
  for (const QString &c : aTable.Columns)
    if (aPattern.match(c).hasMatch())
      return c;
  return {};
}

const TQVRowTable *findTable(const QList<TQVRowTable> &aTables, const QString &aName)
{
  for (const TQVRowTable &t : aTables)
    if (t.Name == aName)
      return &t;
  return nullptr;
}

} // namespace

const QList<QPair<QString, QString>> &QVReportPrivateTables()
{
  static const QList<QPair<QString, QString>> tables = {{QStringLiteral("QV_GROUPS"), QStringLiteral("GR_KEY")},
                                                        {QStringLiteral("QV_FILTER"), QStringLiteral("FI_KEY")},
                                                        {QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("ET_KEY")}};
  return tables;
}

QString QVReportSeenRowsWhere(const QString &aTable, const QString &aUser)
{
  const QString user = SQLQuotedStr(aUser);
  // Groups and call lists of the private kinds are the odd flags.
  if (aTable == QLatin1String("QV_GROUPS"))
    return QStringLiteral("COALESCE(GR_PRIVATE_FLAG, 0) NOT IN (1, 3, 5) OR GR_CREATOR = ") + user;
  if (aTable == QLatin1String("QV_FILTER"))
    return QStringLiteral("COALESCE(FI_PRIVATE_FLAG, 0) <> 1 OR FI_CREATOR = ") + user;
  if (aTable == QLatin1String("QV_EMAILTEMPLATE"))
    return QStringLiteral("COALESCE(ET_PRIVATE_FLAG, 0) <> 1 OR ET_CREATOR = ") + user;
  return {};
}

const QList<int> &QVReportSecretOptions()
{
  // The directory search account's password and the password of the
  // opportunities' mass update.
  static const QList<int> codes = {6301, 11005};
  return codes;
}

QString QVReportRowCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables,
                             const std::function<QString(const QString &)> &aContact,
                             const std::function<QString(const QString &)> &aProps, const TQVOwnRows &aOwn,
                             const QString &aQualifier, const QString &aRow)
{
  auto both = [](const QString &a, const QString &b) {
    return a.isEmpty() ? b : b.isEmpty() ? a : QLatin1Char('(') + a + QStringLiteral(") AND (") + b + QLatin1Char(')');
  };
  auto opps = [&](const QString &aColumn) {
    const QString c = aContact(QStringLiteral("OO_NA_KEY"));
    return c.isEmpty() ? QString()
                       : aColumn + QStringLiteral(" IN (SELECT OO_KEY FROM ") + aQualifier +
                             QStringLiteral("QV_OPPORTUNITIES WHERE ") + c + QLatin1Char(')');
  };
  // The private rows of other users, and the rows that link to them (the
  // members of a private group, the entries of a private call list).
  QString own;
  if (aOwn) {
    for (const auto &t : QVReportPrivateTables())
      if (aTable.Name == t.first && aTable.Columns.contains(t.second))
        own = aOwn(t.first, aRow + t.second);
    if (aTable.Name != QLatin1String("QV_GROUPS") && findTable(aTables, QStringLiteral("QV_GROUPS")))
      for (const QString &c : aTable.Columns)
        if (c.endsWith(QLatin1String("_GR_KEY")) && c.count(QLatin1Char('_')) == 2)
          own = both(own, aOwn(QStringLiteral("QV_GROUPS"), aRow + c));
    if (aTable.Name == QLatin1String("QV_OPTIONS") && aTable.Columns.contains(QStringLiteral("OP_CODE"))) {
      QStringList codes;
      for (int c : QVReportSecretOptions())
        codes << QString::number(c);
      own = aRow + QStringLiteral("OP_CODE IS NULL OR ") + aRow + QStringLiteral("OP_CODE NOT IN (") +
            codes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
  }
  if (aTable.Name == QLatin1String("QV_NAME"))
    return aContact(aRow + QStringLiteral("NA_KEY"));
  if (aTable.Name == QLatin1String("QV_NOTE")) {
    const QString c = aContact(QStringLiteral("HI_NA_KEY"));
    if (c.isEmpty())
      return {};
    QString out = aRow + QStringLiteral("NO_KEY IN (SELECT HI_NO_KEY FROM ") + aQualifier + QStringLiteral("QV_HISTORY WHERE ") +
                  c + QLatin1Char(')');
    const TQVRowTable *oh = findTable(aTables, QStringLiteral("QV_OPPORTUNITY_HISTORY"));
    if (oh && oh->Columns.contains(QStringLiteral("OH_NO_KEY")))
      out += QStringLiteral(" OR ") + aRow + QStringLiteral("NO_KEY IN (SELECT OH_NO_KEY FROM ") + aQualifier +
             QStringLiteral("QV_OPPORTUNITY_HISTORY WHERE ") + opps(QStringLiteral("OH_OO_KEY")) + QLatin1Char(')');
    return out;
  }
  // An event belongs to the contacts it is linked with: the user reads the
  // events of a contact it may read. (An event linked with none is left
  // out: on PostgreSQL the links a session may not see are not there to
  // count, so "linked with none" cannot be told from "linked with others".)
  if (aTable.Name == QLatin1String("QV_EVENT") && aTable.Columns.contains(QStringLiteral("EV_KEY"))) {
    const TQVRowTable *links = findTable(aTables, QStringLiteral("QV_NAME_EVENT"));
    const QString c = aContact(QStringLiteral("NE_NA_KEY"));
    if (c.isEmpty())
      return {};
    if (!links || !links->Columns.contains(QStringLiteral("NE_EV_KEY")))
      return QStringLiteral("0 = 1");
    return QStringLiteral("EXISTS (SELECT 1 FROM ") + aQualifier + QStringLiteral("QV_NAME_EVENT WHERE NE_EV_KEY = ") +
           aRow + QStringLiteral("EV_KEY AND (") + c + QStringLiteral("))");
  }
  QString props;
  if (aTable.Name == QLatin1String("QV_PDATA") && aTable.Columns.contains(QStringLiteral("PD_PI_KEY")))
    props = aProps(aRow + QStringLiteral("PD_PI_KEY"));
  const QString contactColumn = firstColumn(aTable, contactKeyColumn());
  if (!contactColumn.isEmpty())
    return both(both(aContact(aRow + contactColumn), props), own);
  const QString oppColumn = firstColumn(aTable, oppKeyColumn());
  if (!oppColumn.isEmpty())
    return both(both(opps(aRow + oppColumn), props), own);
  return both(props, own);
}

bool QVReportProtectedTable(const QString &aName)
{
  return aName == QLatin1String("QV_UTIL") || aName == QLatin1String("QV_SECURITY") ||
         aName == QLatin1String("QV_LDAP") || aName.startsWith(QLatin1String("SQLITE_")) ||
         aName == QVReportLogin::KeysTable || aName == QVReportLogin::PasswordTable ||
         aName == QVReportLogin::RulesTable;
}

namespace {

// The login's password: this computer's, else the one the database keeps
// (made on another computer), else a new random one (no password of the
// installation's own is shipped; a run killed after making the login left
// it with a password nobody kept). The step sets the login to it and the
// database keeps it, so that it is the login's password on every run's
// end. The connection's data keeps it for the caller's settings.
QString knownPassword(TQVADOConnection *aCon)
{
  QString password = aCon->DBConStr()->ReportPassword();
  if (password.isEmpty())
    password = QVReportLogin::StoredPassword(aCon);
  if (password.isEmpty())
    password = QStringLiteral("%1%2")
                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  aCon->DBConStr()->SetReportPassword(password);
  return password;
}

QStringList storePasswordSQL(const QString &aPassword)
{
  QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QVReportLogin::PasswordTable +
                         QStringLiteral(" (RL_KEY INTEGER NOT NULL PRIMARY KEY, RL_PASSWORD VARCHAR(255))")};
  const QString stored = TQVEncryption::EncodeString(aPassword);
  if (!stored.isEmpty())
    statements << QStringLiteral("DELETE FROM ") + QVReportLogin::PasswordTable
               << QStringLiteral("INSERT INTO ") + QVReportLogin::PasswordTable +
                      QStringLiteral(" (RL_KEY, RL_PASSWORD) VALUES (1, ") + SQLQuotedStr(stored) + QLatin1Char(')');
  return statements;
}

// Marks the database as made under the current rules; the last step of a
// make, so that a run that failed on the way stays due.
QString markRules(TQVADOConnection *aCon)
{
  const QStringList statements = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QVReportLogin::RulesTable +
          QStringLiteral(" (RR_VERSION INTEGER NOT NULL)"),
      QStringLiteral("DELETE FROM ") + QVReportLogin::RulesTable,
      QStringLiteral("INSERT INTO ") + QVReportLogin::RulesTable + QStringLiteral(" (RR_VERSION) VALUES (") +
          QString::number(QVReportLogin::RulesVersion) + QLatin1Char(')')};
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  return {};
}

bool rulesCurrent(TQVADOConnection *aCon)
{
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT MAX(RR_VERSION) FROM ") + QVReportLogin::RulesTable);
  return q.Open() && q.First() && q.Field(0).AsVariant().toInt() == QVReportLogin::RulesVersion;
}

QString quotedName(const QString &aName)
{
  return QLatin1Char('"') + QString(aName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct TPGObject
{
  QString RealName;
  TQVRowTable Row;
  QStringList RealColumns;
  // A key source (MariaDB's sequences): read like a table, never written
  // by a command (a new row of one sets where its keys go on from).
  bool Sequence = false;
};

// Rows of (object, kind, column) in the object's column order, one object
// for each run of a name; aViewKind is the kind the catalogue gives views.
bool readObjects(TQVQuery &q, QLatin1String aViewKind, QList<TPGObject> &aObjects)
{
  if (!q.Open())
    return false;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString name = q.Field(0).AsString();
    if (aObjects.isEmpty() || aObjects.last().RealName != name)
      aObjects << TPGObject{name, {name.toUpper(), q.Field(1).AsString() != aViewKind, {}}, {},
                            q.Field(1).AsString() == QLatin1String("SEQUENCE")};
    aObjects.last().Row.Columns << q.Field(2).AsString().toUpper();
    aObjects.last().RealColumns << q.Field(2).AsString();
  }
  return true;
}

// The tables and views of the connection's schema with their columns.
bool pgObjects(TQVADOConnection *aCon, QList<TPGObject> &aObjects)
{
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral(
      "SELECT c.relname, c.relkind, a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') ORDER BY c.oid, a.attnum"));
  return readObjects(q, QLatin1String("v"), aObjects);
}

QList<TQVRowTable> rows(const QList<TPGObject> &aObjects)
{
  QList<TQVRowTable> out;
  for (const TPGObject &o : aObjects)
    out << o.Row;
  return out;
}

// The kind of the keys table's rows that list the rows of a private table
// a session may see.
} // namespace

char QVReportLogin::OwnKind(const QString &aTable)
{
  return aTable == QLatin1String("QV_GROUPS") ? 'G' : aTable == QLatin1String("QV_FILTER") ? 'F' : 'E';
}

namespace {

char ownKind(const QString &aTable)
{
  return QVReportLogin::OwnKind(aTable);
}

// The condition of a row policy: the rows the keys table lists for the
// report session, or every row where it holds the "all" mark.
QString policyCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables)
{
  const auto contact = [](const QString &aColumn) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + QVReportLogin::KeysTable +
           QStringLiteral(" WHERE RK_KIND = 'A') OR ") + aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") +
           QVReportLogin::KeysTable + QStringLiteral(" WHERE RK_KIND = 'N'))");
  };
  const auto props = [](const QString &aColumn) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + QVReportLogin::KeysTable +
           QStringLiteral(" WHERE RK_KIND = 'Q') OR ") + aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") +
           QVReportLogin::KeysTable + QStringLiteral(" WHERE RK_KIND = 'P'))");
  };
  return QVReportRowCondition(aTable, aTables, contact, props, [](const QString &aOwnTable, const QString &aColumn) {
    return aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") + QVReportLogin::KeysTable +
           QStringLiteral(" WHERE RK_KIND = '") + QLatin1Char(ownKind(aOwnTable)) + QStringLiteral("')");
  });
}

const QString kRowPolicy = QStringLiteral("qv_report_rows");
const QString kOthersPolicy = QStringLiteral("qv_other_logins");
// A command's writes: which rows it may add, which it may change.
const QString kAddPolicy = QStringLiteral("qv_report_add");
const QString kChangePolicy = QStringLiteral("qv_report_change");

// The rows of a table a command session may write: those of the contacts
// (and the property values) its user may change. aKeys names the keys
// table, aSession the test that a row of it is the session's own (empty
// where the server shows a session its own rows only).
QString changeCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables, const QString &aKeys,
                        const QString &aSession, const QString &aQualifier = QString(),
                        const QString &aRow = QString())
{
  const auto listed = [&](const QString &aColumn, const char *aAll, const char *aOne) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + aKeys + QStringLiteral(" WHERE ") + aSession +
           QStringLiteral("RK_KIND = '") + QLatin1String(aAll) + QStringLiteral("') OR ") + aColumn +
           QStringLiteral(" IN (SELECT RK_KEY FROM ") + aKeys + QStringLiteral(" WHERE ") + aSession +
           QStringLiteral("RK_KIND = '") + QLatin1String(aOne) + QStringLiteral("'))");
  };
  const auto own = [&](const QString &aOwnTable, const QString &aColumn) {
    return aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") + aKeys + QStringLiteral(" WHERE ") + aSession +
           QStringLiteral("RK_KIND = '") + QLatin1Char(ownKind(aOwnTable)) + QStringLiteral("')");
  };
  return QVReportRowCondition(
      aTable, aTables, [&](const QString &c) { return listed(c, "B", "M"); },
      [&](const QString &c) { return listed(c, "S", "R"); }, own, aQualifier, aRow);
}

// The session may do aKind ('I', 'U', 'W') with the table.
QString tableRight(const QString &aTable, const QString &aKeys, const QString &aSession, char aKind)
{
  return QStringLiteral("EXISTS (SELECT 1 FROM ") + aKeys + QStringLiteral(" WHERE ") + aSession +
         QStringLiteral("RK_KIND = '") + QLatin1Char(aKind) + QStringLiteral("' AND RK_KEY = ") +
         QString::number(QVReportLogin::TableNumber(aTable)) + QLatin1Char(')');
}

QString both(const QString &a, const QString &b)
{
  return a.isEmpty() ? b : b.isEmpty() ? a : QLatin1Char('(') + a + QStringLiteral(") AND (") + b + QLatin1Char(')');
}

// The columns an UPDATE of a command may set: not the keys, nor the links
// to other rows (a row cannot be moved to a contact its user may not
// change, and the check on the new row is one on the old row).
QStringList changeableColumns(const TPGObject &aObject)
{
  QStringList out;
  for (int i = 0; i < aObject.RealColumns.size(); ++i)
    if (!aObject.Row.Columns.at(i).endsWith(QLatin1String("_KEY")))
      out << aObject.RealColumns.at(i);
  return out;
}

const QString kCommandFunctionSignature = QVReportLogin::CommandFunction + QStringLiteral("(text)");
const QString kOpenFunctionSignature = QVReportLogin::OpenFunction + QStringLiteral("(text)");

bool roleExists(TQVADOConnection *aCon, const QString &aRole)
{
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ") +
                                SQLQuotedStr(aRole)) > 0;
}

// This login may set the report login's cap on temporary files: a
// superuser, or on servers from 15 on one granted the parameter.
bool mayCapTempFiles(TQVADOConnection *aCon)
{
  if (aCon->ExecuteScalarSQL(QStringLiteral("SELECT CASE WHEN rolsuper THEN 1 ELSE 0 END FROM pg_roles WHERE rolname = "
                                            "current_user")) == 1)
    return true;
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT current_setting('server_version_num')::integer / 10000")) >= 15 &&
         aCon->ExecuteScalarSQL(QStringLiteral("SELECT CASE WHEN has_parameter_privilege('temp_file_limit', 'SET') "
                                               "THEN 1 ELSE 0 END")) == 1;
}

bool viewsConfinable(TQVADOConnection *aCon)
{
  // A view reads its tables as its owner unless it is made to read them
  // as its user; servers before 15 cannot, and their views stay closed.
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT current_setting('server_version_num')::integer / 10000")) >=
         15;
}

} // namespace

namespace {

QString currentDatabase(TQVADOConnection *aCon)
{
  TQVQuery q(aCon);
  q.SetSQL(aCon->ProviderType() == ptMySQL ? QStringLiteral("SELECT DATABASE()")
                                           : QStringLiteral("SELECT current_database()"));
  if (!q.Open() || !q.First())
    return {};
  return q.Field(0).AsString();
}

// "qvr_" and the database's name, within aLimit characters: names of
// logins are the server's, not the database's, and the database's name
// keeps them apart (a digest of it where it is too long).
QString derivedName(const QString &aDatabase, int aLimit, const QString &aPrefix = QStringLiteral("qvr_"))
{
  QString db = aDatabase.toLower();
  db.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
  if (db.size() + 4 > aLimit)
    db = db.left(aLimit - 4 - 17) + QLatin1Char('_') +
         QString::fromLatin1(
             QCryptographicHash::hash(aDatabase.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
  return aPrefix + db;
}

} // namespace

QString QVReportLogin::Name(TQVADOConnection *aCon)
{
  if (!aCon || (aCon->ProviderType() != ptPostgreSQL && aCon->ProviderType() != ptMySQL))
    return {};
  const QString db = currentDatabase(aCon);
  if (db.isEmpty())
    return {};
  return derivedName(db, aCon->ProviderType() == ptMySQL ? 32 : 63);
}

QString QVReportLogin::Database(TQVADOConnection *aCon)
{
  if (!aCon || (aCon->ProviderType() != ptPostgreSQL && aCon->ProviderType() != ptMySQL))
    return {};
  const QString db = currentDatabase(aCon);
  if (db.isEmpty() || aCon->ProviderType() == ptPostgreSQL)
    return db;
  return derivedName(db, 64);
}

QString QVReportLogin::CommandDatabase(TQVADOConnection *aCon)
{
  if (!aCon || (aCon->ProviderType() != ptPostgreSQL && aCon->ProviderType() != ptMySQL))
    return {};
  const QString db = currentDatabase(aCon);
  if (db.isEmpty() || aCon->ProviderType() == ptPostgreSQL)
    return db;
  return derivedName(db, 64, QStringLiteral("qvw_"));
}

bool QVReportLogin::CommandTable(const QString &aName)
{
  return !QVReportProtectedTable(aName) && !aName.startsWith(QLatin1String("QV_RB_"));
}

qint64 QVReportLogin::TableNumber(const QString &aName)
{
  const QByteArray digest = QCryptographicHash::hash(aName.toUpper().toUtf8(), QCryptographicHash::Sha1);
  qint64 n = 0;
  for (int i = 0; i < 6; ++i)
    n = (n << 8) | quint8(digest.at(i));
  return n;
}

namespace {
bool myObjects(TQVADOConnection *aCon, const QString &aSchema, QList<TPGObject> &aObjects);
}

QList<TQVRowTable> QVReportLogin::Tables(TQVADOConnection *aCon)
{
  QList<TPGObject> objects;
  if (!aCon)
    return {};
  if (aCon->ProviderType() == ptPostgreSQL)
    pgObjects(aCon, objects);
  else if (aCon->ProviderType() == ptMySQL)
    myObjects(aCon, currentDatabase(aCon), objects);
  return rows(objects);
}

namespace {

// -- MariaDB ---------------------------------------------------------------------

QString backticked(const QString &aName)
{
  return QLatin1Char('`') + QString(aName).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QString account(const QString &aName)
{
  return SQLQuotedStr(aName) + QStringLiteral("@'%'");
}

bool myObjects(TQVADOConnection *aCon, const QString &aSchema, QList<TPGObject> &aObjects)
{
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT c.TABLE_NAME, t.TABLE_TYPE, c.COLUMN_NAME FROM information_schema.COLUMNS c "
                          "JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = "
                          "c.TABLE_NAME WHERE c.TABLE_SCHEMA = ") +
           SQLQuotedStr(aSchema) + QStringLiteral(" ORDER BY c.TABLE_NAME, c.ORDINAL_POSITION"));
  return readObjects(q, QLatin1String("VIEW"), aObjects);
}

QString myCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables, const QString &aDB)
{
  const QString keys = backticked(aDB) + QLatin1Char('.') + QVReportLogin::KeysTable;
  const auto listed = [keys](const QString &aColumn, const char *aAll, const char *aOne) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + keys + QStringLiteral(" WHERE RK_CONN = CONNECTION_ID() AND "
                                                                             "RK_KIND = '") +
           QLatin1String(aAll) + QStringLiteral("') OR ") + aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") +
           keys + QStringLiteral(" WHERE RK_CONN = CONNECTION_ID() AND RK_KIND = '") + QLatin1String(aOne) +
           QStringLiteral("'))");
  };
  const auto own = [&](const QString &aOwnTable, const QString &aColumn) {
    return aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") + keys +
           QStringLiteral(" WHERE RK_CONN = CONNECTION_ID() AND RK_KIND = '") + QLatin1Char(ownKind(aOwnTable)) +
           QStringLiteral("')");
  };
  return QVReportRowCondition(
      aTable, aTables, [&](const QString &c) { return listed(c, "A", "N"); },
      [&](const QString &c) { return listed(c, "Q", "P"); }, own, backticked(aDB) + QLatin1Char('.'));
}

bool accountExists(TQVADOConnection *aCon, const QString &aName)
{
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ") + SQLQuotedStr(aName) +
                                QStringLiteral(" AND Host = '%'")) > 0;
}

// What begins the names of the guards a command table of the database
// itself carries: one for new rows, one for changed ones.
const QString kAddGuard = QStringLiteral("QV_REPORT_ADD_");
const QString kChangeGuard = QStringLiteral("QV_REPORT_CHANGE_");

// A guard's name: its kind and the table's name, or the table's number
// where the name would pass the server's 64 characters.
QString guardName(const QString &aKind, const QString &aTable)
{
  return aKind.size() + aTable.size() <= 64 ? aKind + aTable
                                            : aKind + QString::number(QVReportLogin::TableNumber(aTable));
}

struct TGuard
{
  QString Name, Table, Event, Body;
};

// A command's writes are checked by the database's own tables, not by the
// command views: a view cannot show a row and refuse changing it, so an
// UPDATE through one that hid the rows its user may read but not change
// matched none of them and reported success. The views show what the user
// may read; these guards refuse a row the report login's session writes
// that its user may not add or change, by the rights its keys list. Any
// other login pays one comparison per row, and meets none of the
// condition's columns or tables (an inner IF is read only when it runs).
QList<TGuard> guards(const TPGObject &aTable, const QList<TQVRowTable> &aAll, const QString &aLogin)
{
  const QString session = QStringLiteral("RK_CONN = CONNECTION_ID() AND ");
  const QString change = changeCondition(aTable.Row, aAll, QVReportLogin::KeysTable, session, QString(),
                                         QStringLiteral("NEW."));
  const auto body = [&](char aKind, const QString &aRefusal) {
    return QStringLiteral("BEGIN IF SUBSTRING_INDEX(USER(), '@', 1) = ") + SQLQuotedStr(aLogin) +
           QStringLiteral(" THEN IF (") +
           both(tableRight(aTable.Row.Name, QVReportLogin::KeysTable, session, aKind), change) +
           QStringLiteral(") IS NOT TRUE THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = ") +
           SQLQuotedStr(aRefusal.arg(aTable.RealName)) + QStringLiteral("; END IF; END IF; END");
  };
  return {{guardName(kAddGuard, aTable.RealName), aTable.RealName, QStringLiteral("INSERT"),
           body('I', QStringLiteral("The user may not add this row to %1."))},
          {guardName(kChangeGuard, aTable.RealName), aTable.RealName, QStringLiteral("UPDATE"),
           body('U', QStringLiteral("The user may not change this row of %1."))}};
}

bool isGuard(const QString &aName)
{
  return aName.startsWith(kAddGuard, Qt::CaseInsensitive) || aName.startsWith(kChangeGuard, Qt::CaseInsensitive);
}

bool commandTable(const TPGObject &aObject)
{
  return aObject.Row.IsTable && !aObject.Sequence && !QVReportProtectedTable(aObject.Row.Name) &&
         QVReportLogin::CommandTable(aObject.Row.Name);
}

// The guards the database should carry, and those it carries (by name:
// table, event, body).
QList<TGuard> dueGuards(const QList<TPGObject> &aMain, const QString &aLogin)
{
  const QList<TQVRowTable> all = rows(aMain);
  QList<TGuard> out;
  for (const TPGObject &o : aMain)
    if (commandTable(o))
      out << guards(o, all, aLogin);
  return out;
}

bool madeGuards(TQVADOConnection *aCon, const QString &aDB, QHash<QString, TGuard> &aOut)
{
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, "
                          "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ") +
           SQLQuotedStr(aDB));
  if (!q.Open())
    return false;
  for (q.First(); !q.Eof(); q.Next())
    if (isGuard(q.Field(0).AsString()))
      aOut.insert(q.Field(0).AsString(),
                  {q.Field(0).AsString(), q.Field(1).AsString(),
                   q.Field(3).AsString() == QLatin1String("BEFORE") ? q.Field(2).AsString() : QString(),
                   q.Field(4).AsString()});
  return true;
}

bool sameGuard(const TGuard &a, const TGuard &b)
{
  return a.Table == b.Table && a.Event == b.Event && a.Body.trimmed() == b.Body;
}

bool myDue(TQVADOConnection *aCon)
{
  const QString name = QVReportLogin::Name(aCon);
  const QString db = currentDatabase(aCon);
  const QString companion = QVReportLogin::Database(aCon);
  if (name.isEmpty() || !accountExists(aCon, name) || !rulesCurrent(aCon))
    return true;
  QList<TPGObject> main, made, commands;
  if (!myObjects(aCon, db, main) || !myObjects(aCon, companion, made) ||
      !myObjects(aCon, QVReportLogin::CommandDatabase(aCon), commands))
    return true;
  QHash<QString, QStringList> columns, commandColumns;
  for (const TPGObject &o : made)
    columns.insert(o.RealName, o.Row.Columns);
  for (const TPGObject &o : commands)
    commandColumns.insert(o.RealName, o.Row.Columns);
  bool keys = false;
  for (const TPGObject &o : main) {
    if (o.Row.Name == QVReportLogin::KeysTable)
      keys = true;
    const bool readable = !QVReportProtectedTable(o.Row.Name);
    // Every table has its view with all its columns; a view of the
    // database that could not be made over them stays missing.
    if (readable && o.Row.IsTable && columns.value(o.RealName) != o.Row.Columns)
      return true;
    if (!readable && columns.contains(o.RealName))
      return true;
    const bool command = readable && commandTable(o);
    if (command ? commandColumns.value(o.RealName) != o.Row.Columns : commandColumns.contains(o.RealName))
      return true;
  }
  if (!keys)
    return true;
  QHash<QString, TGuard> guarded;
  if (!madeGuards(aCon, db, guarded))
    return true;
  const QList<TGuard> due = dueGuards(main, name);
  if (guarded.size() != due.size())
    return true;
  for (const TGuard &g : due)
    if (!guarded.contains(g.Name) || !sameGuard(g, guarded.value(g.Name)))
      return true;
  return false;
}

QString myMake(TQVADOConnection *aCon)
{
  const QString name = QVReportLogin::Name(aCon);
  const QString db = currentDatabase(aCon);
  const QString companion = QVReportLogin::Database(aCon);
  if (name.isEmpty() || db.isEmpty())
    return QStringLiteral("The name of the database could not be read.");
  const QString acct = account(name);
  const bool exists = accountExists(aCon, name);
  const QString password = knownPassword(aCon);
  QStringList statements;
  const QString commandDB = QVReportLogin::CommandDatabase(aCon);
  statements << QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + backticked(companion) +
                    QStringLiteral(" CHARACTER SET utf8mb4")
             << QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + backticked(commandDB) +
                    QStringLiteral(" CHARACTER SET utf8mb4");
  if (!exists)
    statements << QStringLiteral("CREATE USER ") + acct + QStringLiteral(" IDENTIFIED BY ") + SQLQuotedStr(password);
  else if (!password.isEmpty())
    statements << QStringLiteral("ALTER USER ") + acct + QStringLiteral(" IDENTIFIED BY ") + SQLQuotedStr(password);
  statements << storePasswordSQL(password);
  statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QVReportLogin::KeysTable +
                    QStringLiteral(" (RK_CONN BIGINT NOT NULL, RK_KIND CHAR(1) NOT NULL, RK_KEY BIGINT NOT NULL, "
                                   "KEY QV_REPORT_KEYS_SESSION (RK_CONN, RK_KIND, RK_KEY))");
  // The account's rights: reading the companion database and making
  // temporary tables of its own there (the key limit), nothing more.
  statements << QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM ") + acct
             << QStringLiteral("GRANT SELECT, CREATE TEMPORARY TABLES ON ") + backticked(companion) +
                    QStringLiteral(".* TO ") + acct;
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  statements.clear();
  QList<TPGObject> main, made, commands;
  if (!myObjects(aCon, db, main) || !myObjects(aCon, companion, made) || !myObjects(aCon, commandDB, commands))
    return QStringLiteral("The tables of the database could not be read.");
  // The guards first: a command view that shows the rows its user may
  // read is made only over a table that refuses what the user may not
  // write. Those already right stay as they are.
  {
    QHash<QString, TGuard> guarded;
    if (!madeGuards(aCon, db, guarded))
      return QStringLiteral("The triggers of the database could not be read.");
    for (const TGuard &g : dueGuards(main, name)) {
      const auto it = guarded.constFind(g.Name);
      if (it == guarded.constEnd() || !sameGuard(g, *it))
        statements << QStringLiteral("CREATE OR REPLACE TRIGGER ") + backticked(g.Name) + QStringLiteral(" BEFORE ") +
                          g.Event + QStringLiteral(" ON ") + backticked(g.Table) + QStringLiteral(" FOR EACH ROW ") +
                          g.Body;
      guarded.remove(g.Name);
    }
    // A table no longer written by commands keeps no guard.
    for (const TGuard &g : std::as_const(guarded))
      statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + backticked(g.Name);
  }
  for (const TPGObject &o : made)
    statements << QStringLiteral("DROP VIEW IF EXISTS ") + backticked(companion) + QLatin1Char('.') +
                      backticked(o.RealName);
  for (const TPGObject &o : commands)
    statements << QStringLiteral("DROP VIEW IF EXISTS ") + backticked(commandDB) + QLatin1Char('.') +
                      backticked(o.RealName);
  const QList<TQVRowTable> all = rows(main);
  QStringList views;
  for (const TPGObject &o : main) {
    if (QVReportProtectedTable(o.Row.Name))
      continue;
    const QString target = backticked(companion) + QLatin1Char('.') + backticked(o.RealName);
    if (!o.Row.IsTable) {
      views << o.RealName;
      continue;
    }
    const QString condition = myCondition(o.Row, all, db);
    // Every column by name: "*" leaves out the invisible ones, which the
    // database's views read.
    QStringList columns;
    for (const QString &c : o.RealColumns)
      columns << backticked(c);
    statements << QStringLiteral("CREATE SQL SECURITY DEFINER VIEW ") + target + QStringLiteral(" AS SELECT ") +
                      columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                      backticked(db) + QLatin1Char('.') + backticked(o.RealName) +
                      (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
    if (!commandTable(o))
      continue;
    // A script's command opens the second companion database: there a
    // table's view shows a session the rows it may read, and takes only
    // new rows it could read; the table's guards refuse those its user
    // may not add or change (a row it may read but not change is refused,
    // not skipped). The report sessions list no right to write.
    const QString commandTarget = backticked(commandDB) + QLatin1Char('.') + backticked(o.RealName);
    statements << QStringLiteral("CREATE SQL SECURITY DEFINER VIEW ") + commandTarget + QStringLiteral(" AS SELECT ") +
                      columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + backticked(db) +
                      QLatin1Char('.') + backticked(o.RealName) +
                      (condition.isEmpty() ? QString()
                                           : QStringLiteral(" WHERE ") + condition +
                                                 QStringLiteral(" WITH CASCADED CHECK OPTION"))
               << QStringLiteral("GRANT SELECT, INSERT ON ") + commandTarget + QStringLiteral(" TO ") + acct;
    QStringList changeable;
    for (const QString &c : changeableColumns(o))
      changeable << backticked(c);
    if (!changeable.isEmpty())
      statements << QStringLiteral("GRANT UPDATE (") + changeable.join(QStringLiteral(", ")) + QStringLiteral(") ON ") +
                        commandTarget + QStringLiteral(" TO ") + acct;
  }
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  // The database's views, made again over the companion's: each reads the
  // rows of the user only. A view that reads what a report may not (or
  // another view not made) stays missing, so reports cannot read it.
  QHash<QString, QString> definitions;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ") +
             SQLQuotedStr(db));
    if (!q.Open())
      return q.LastError();
    for (q.First(); !q.Eof(); q.Next())
      definitions.insert(q.Field(0).AsString(), q.Field(1).AsString());
  }
  const QString from = backticked(db) + QLatin1Char('.');
  const QString to = backticked(companion) + QLatin1Char('.');
  for (bool progress = true; progress && !views.isEmpty();) {
    progress = false;
    for (auto it = views.begin(); it != views.end();) {
      const QString definition = QString(definitions.value(*it)).replace(from, to);
      QString error;
      if (!definition.isEmpty() &&
          aCon->ExecuteSQL(QStringLiteral("CREATE SQL SECURITY DEFINER VIEW ") + to + backticked(*it) +
                               QStringLiteral(" AS ") + definition,
                           error)) {
        it = views.erase(it);
        progress = true;
      } else if (aCon->Killed()) {
        return error;
      } else {
        ++it;
      }
    }
  }
  return markRules(aCon);
}

} // namespace

bool QVReportLogin::Due(TQVADOConnection *aCon)
{
  const QString role = Name(aCon);
  if (role.isEmpty())
    return false;
  if (aCon->ProviderType() == ptMySQL)
    return myDue(aCon);
  if (!roleExists(aCon, role) || !rulesCurrent(aCon))
    return true;
  QList<TPGObject> objects;
  if (!pgObjects(aCon, objects))
    return true;
  const QList<TQVRowTable> all = rows(objects);
  bool keys = false;
  QSet<QString> granted, policed;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                            "n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') AND "
                            "has_table_privilege(") +
             SQLQuotedStr(role) + QStringLiteral(", c.oid, 'SELECT')"));
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      granted.insert(q.Field(0).AsString().toUpper());
  }
  QSet<QString> writable, added;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                            "n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') AND "
                            "has_table_privilege(") +
             SQLQuotedStr(role) + QStringLiteral(", c.oid, 'INSERT')"));
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      writable.insert(q.Field(0).AsString().toUpper());
  }
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT tablename, policyname FROM pg_policies WHERE schemaname = current_schema() AND "
                            "policyname IN (") +
             SQLQuotedStr(kRowPolicy) + QStringLiteral(", ") + SQLQuotedStr(kAddPolicy) + QLatin1Char(')'));
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      (q.Field(1).AsString() == kRowPolicy ? policed : added).insert(q.Field(0).AsString().toUpper());
  }
  if (aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                            "p.pronamespace WHERE n.nspname = current_schema() AND p.proname = ") +
                             SQLQuotedStr(CommandFunction) + QStringLiteral(" AND has_function_privilege(") +
                             SQLQuotedStr(role) + QStringLiteral(", p.oid, 'EXECUTE')")) < 1 ||
      aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                            "p.pronamespace WHERE n.nspname = current_schema() AND p.proname = ") +
                             SQLQuotedStr(OpenFunction) + QStringLiteral(" AND has_function_privilege(") +
                             SQLQuotedStr(role) + QStringLiteral(", p.oid, 'EXECUTE')")) < 1)
    return true;
  const bool views = viewsConfinable(aCon);
  for (const TPGObject &o : objects) {
    const QString &n = o.Row.Name;
    if (n == KeysTable) {
      keys = granted.contains(n) && policed.contains(n);
      continue;
    }
    const bool readable = !QVReportProtectedTable(n) && (o.Row.IsTable || views);
    if (granted.contains(n) != readable)
      return true;
    const bool command = readable && o.Row.IsTable && CommandTable(n);
    if (o.Row.IsTable && readable && (command || !policyCondition(o.Row, all).isEmpty()) && !policed.contains(n))
      return true;
    if (writable.contains(n) != command || added.contains(n) != command)
      return true;
  }
  return !keys;
}

QString QVReportLogin::Make(TQVADOConnection *aCon)
{
  const QString role = Name(aCon);
  if (role.isEmpty())
    return {};
  if (aCon->ProviderType() == ptMySQL)
    return myMake(aCon);
  const QString r = quotedName(role);
  QStringList statements;
  const bool exists = roleExists(aCon, role);
  const QString password = knownPassword(aCon);
  // A new role is no superuser and bypasses no row security (only a
  // superuser could say otherwise, and saying so needs one).
  const QString options = QStringLiteral(" LOGIN NOCREATEDB NOCREATEROLE NOINHERIT");
  if (!exists)
    statements << QStringLiteral("CREATE ROLE ") + r + options + QStringLiteral(" PASSWORD ") + SQLQuotedStr(password);
  else if (!password.isEmpty())
    statements << QStringLiteral("ALTER ROLE ") + r + options + QStringLiteral(" PASSWORD ") + SQLQuotedStr(password);
  statements << storePasswordSQL(password);
  statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + KeysTable +
                    QStringLiteral(" (RK_PID INTEGER NOT NULL, RK_START BIGINT NOT NULL, RK_KIND CHAR(1) "
                                   "NOT NULL, RK_KEY BIGINT NOT NULL)")
             << QStringLiteral("CREATE INDEX IF NOT EXISTS QV_REPORT_KEYS_SESSION ON ") + KeysTable +
                    QStringLiteral(" (RK_PID, RK_KIND, RK_KEY)");
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  statements.clear();

  QList<TPGObject> objects;
  if (!pgObjects(aCon, objects))
    return QStringLiteral("The tables of the database could not be read.");
  const QList<TQVRowTable> all = rows(objects);
  const bool views = viewsConfinable(aCon);
  QString schema;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT current_schema()"));
    if (!q.Open() || !q.First())
      return q.LastError();
    schema = q.Field(0).AsString();
  }
  // The report login finds the database's tables under their bare names.
  statements << QStringLiteral("ALTER ROLE ") + r + QStringLiteral(" SET search_path = ") + quotedName(schema);
  const auto policies = [&](const QString &aTable, const QString &aCondition) {
    statements << QStringLiteral("ALTER TABLE ") + aTable + QStringLiteral(" ENABLE ROW LEVEL SECURITY")
               << QStringLiteral("DROP POLICY IF EXISTS ") + kRowPolicy + QStringLiteral(" ON ") + aTable
               << QStringLiteral("CREATE POLICY ") + kRowPolicy + QStringLiteral(" ON ") + aTable +
                      QStringLiteral(" FOR SELECT TO ") + r + QStringLiteral(" USING (") + aCondition +
                      QLatin1Char(')')
               // Every other login keeps every row: the policies are the
               // report login's alone.
               << QStringLiteral("DROP POLICY IF EXISTS ") + kOthersPolicy + QStringLiteral(" ON ") + aTable
               << QStringLiteral("CREATE POLICY ") + kOthersPolicy + QStringLiteral(" ON ") + aTable +
                      QStringLiteral(" USING (current_user <> ") + SQLQuotedStr(role) +
                      QStringLiteral(") WITH CHECK (current_user <> ") + SQLQuotedStr(role) + QLatin1Char(')');
  };
  for (const TPGObject &o : objects) {
    const QString name = quotedName(o.RealName);
    statements << QStringLiteral("REVOKE ALL ON TABLE ") + name + QStringLiteral(" FROM ") + r;
    if (o.Row.Name == KeysTable) {
      // A session sees only the rows listed for itself: its process and
      // the moment it began, so that a later session of the same process
      // number sees none of an earlier one's rows.
      statements << QStringLiteral("GRANT SELECT ON ") + name + QStringLiteral(" TO ") + r;
      policies(name, QStringLiteral("RK_PID = pg_backend_pid() AND RK_START = (SELECT (extract(epoch FROM "
                                    "backend_start) * 1000000)::bigint FROM pg_stat_activity WHERE pid = "
                                    "pg_backend_pid())"));
      continue;
    }
    if (QVReportProtectedTable(o.Row.Name))
      continue;
    if (!o.Row.IsTable) {
      if (!views)
        continue;
      statements << QStringLiteral("ALTER VIEW ") + name + QStringLiteral(" SET (security_invoker = true)");
    }
    statements << QStringLiteral("GRANT SELECT ON ") + name + QStringLiteral(" TO ") + r;
    const QString condition = o.Row.IsTable ? policyCondition(o.Row, all) : QString();
    const bool command = o.Row.IsTable && CommandTable(o.Row.Name);
    if (!condition.isEmpty() || command)
      policies(name, condition.isEmpty() ? QStringLiteral("true") : condition);
    if (!command)
      continue;
    // A script's command adds and changes rows as the same login, on a
    // session of its own that lists what its user may change: a report's
    // session lists nothing of the kind, so it can write nothing, whatever
    // its transaction. An UPDATE sees the rows the user may read, and its
    // new rows must be ones the user may change: a row the user may see
    // but not change is refused, not skipped.
    const QString change = changeCondition(o.Row, all, KeysTable, QString());
    const QString add = o.Row.Name == QLatin1String("QV_NAME") ? QString() : change;
    statements << QStringLiteral("GRANT INSERT ON ") + name + QStringLiteral(" TO ") + r;
    QStringList columns;
    for (const QString &c : changeableColumns(o))
      columns << quotedName(c);
    if (!columns.isEmpty())
      statements << QStringLiteral("GRANT UPDATE (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") ON ") +
                        name + QStringLiteral(" TO ") + r;
    statements << QStringLiteral("DROP POLICY IF EXISTS ") + kAddPolicy + QStringLiteral(" ON ") + name
               << QStringLiteral("CREATE POLICY ") + kAddPolicy + QStringLiteral(" ON ") + name +
                      QStringLiteral(" FOR INSERT TO ") + r + QStringLiteral(" WITH CHECK (") +
                      both(tableRight(o.Row.Name, KeysTable, QString(), 'I'), add) + QLatin1Char(')')
               << QStringLiteral("DROP POLICY IF EXISTS ") + kChangePolicy + QStringLiteral(" ON ") + name
               << QStringLiteral("CREATE POLICY ") + kChangePolicy + QStringLiteral(" ON ") + name +
                      QStringLiteral(" FOR UPDATE TO ") + r + QStringLiteral(" USING (") +
                      (condition.isEmpty() ? QStringLiteral("true") : condition) + QStringLiteral(") WITH CHECK (") +
                      both(tableRight(o.Row.Name, KeysTable, QString(), 'U'), change) + QLatin1Char(')');
  }
  // A command runs inside this function: one statement of the session's
  // transaction, so that a text of several statements cannot commit a
  // part of itself (a function may not end its transaction), and whatever
  // of it is refused takes the rest back with it.
  statements << QStringLiteral("CREATE OR REPLACE FUNCTION ") + kCommandFunctionSignature +
                    // The server's refusals come back marked, as not every
                    // driver hands on the server's error code.
                    QStringLiteral(" RETURNS bigint LANGUAGE plpgsql SECURITY INVOKER AS $qv$ DECLARE n bigint; "
                                   "BEGIN EXECUTE $1; GET DIAGNOSTICS n = ROW_COUNT; RETURN n; "
                                   "EXCEPTION WHEN insufficient_privilege OR feature_not_supported OR "
                                   "invalid_transaction_termination OR read_only_sql_transaction THEN "
                                   "RAISE EXCEPTION USING ERRCODE = SQLSTATE, MESSAGE = '") +
                    QVReportLogin::CommandRefusalMark + QStringLiteral("' || SQLERRM; END $qv$")
             << QStringLiteral("REVOKE ALL ON FUNCTION ") + kCommandFunctionSignature + QStringLiteral(" FROM PUBLIC")
             << QStringLiteral("GRANT EXECUTE ON FUNCTION ") + kCommandFunctionSignature + QStringLiteral(" TO ") + r
             << QStringLiteral("CREATE OR REPLACE FUNCTION ") + kOpenFunctionSignature +
                    QStringLiteral(" RETURNS refcursor LANGUAGE plpgsql SECURITY INVOKER AS $qv$ DECLARE c refcursor; "
                                   "BEGIN OPEN c FOR EXECUTE $1; RETURN c; END $qv$")
             << QStringLiteral("REVOKE ALL ON FUNCTION ") + kOpenFunctionSignature + QStringLiteral(" FROM PUBLIC")
             << QStringLiteral("GRANT EXECUTE ON FUNCTION ") + kOpenFunctionSignature + QStringLiteral(" TO ") + r
             // Every session of the login begins read-only by the server's
             // own setting; only the host's statements (its temporary key
             // views, a command's transaction) ask for writing.
             << QStringLiteral("ALTER ROLE ") + r + QStringLiteral(" SET default_transaction_read_only = on");
  // What a report's sorts and hashes spill to disk is capped by a setting
  // that only a superuser (or a login granted the parameter) sets, so the
  // login cannot lift it for its sessions as it can its memory or time
  // limits. Made where this login may set it; a cap an administrator gave
  // the login stays.
  if (mayCapTempFiles(aCon) &&
      aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s, unnest(s.setconfig) c WHERE "
                                            "s.setdatabase = 0 AND s.setrole = (SELECT oid FROM pg_roles WHERE "
                                            "rolname = ") +
                             SQLQuotedStr(role) + QStringLiteral(") AND split_part(c, '=', 1) = 'temp_file_limit'")) == 0)
    statements << QStringLiteral("ALTER ROLE ") + r + QStringLiteral(" SET temp_file_limit = ") +
                      SQLQuotedStr(QVReportLogin::TempFileLimit);
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  return markRules(aCon);
}

QString QVReportLogin::StoredPassword(TQVADOConnection *aCon)
{
  if (Name(aCon).isEmpty())
    return {};
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT RL_PASSWORD FROM ") + PasswordTable + QStringLiteral(" WHERE RL_KEY = 1"));
  if (!q.Open() || !q.First())
    return {};
  return TQVEncryption::DecodeString(q.Field(0).AsString());
}

QString QVReportLogin::Forget(TQVADOConnection *aCon, const QString &aDatabase)
{
  if (!aCon || aDatabase.isEmpty() || (aCon->ProviderType() != ptPostgreSQL && aCon->ProviderType() != ptMySQL))
    return {};
  const bool my = aCon->ProviderType() == ptMySQL;
  // A count that could not be read is no count: nothing is dropped on it.
  const auto count = [aCon](const QString &aSQL) -> int {
    auto action = aCon->ExecuteSQL(aSQL);
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds || !ds->Active() || ds->FieldCount() != 1 || !ds->First())
      return -1;
    return ds->Field(0).AsInteger();
  };
  const QString exists =
      my ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
         : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ");
  const int held = count(exists + SQLQuotedStr(aDatabase));
  if (held < 0)
    return QStringLiteral("The databases of the server could not be read.");
  if (held != 0)
    return QStringLiteral("The database \"%1\" is still on the server; its report login stays.").arg(aDatabase);
  const QString name = derivedName(aDatabase, my ? 32 : 63);
  QStringList statements;
  if (!my) {
    // A role that still holds rights elsewhere (a database copied from
    // this one, say) cannot be dropped: the server refuses, and it stays.
    if (roleExists(aCon, name))
      statements << QStringLiteral("DROP ROLE ") + quotedName(name);
  } else {
    statements << QStringLiteral("DROP USER IF EXISTS ") + account(name);
    for (const QString &companion : {derivedName(aDatabase, 64), derivedName(aDatabase, 64, QStringLiteral("qvw_"))}) {
      // The companions hold nothing but the login's views; a database of
      // that name holding tables belongs to someone else.
      if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                SQLQuotedStr(companion)) != 1)
        continue;
      if (count(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                SQLQuotedStr(companion) + QStringLiteral(" AND TABLE_TYPE <> 'VIEW'")) != 0)
        continue;
      statements << QStringLiteral("DROP DATABASE IF EXISTS ") + backticked(companion);
    }
  }
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return QStringLiteral("The report login of \"%1\" could not be dropped: %2").arg(aDatabase, error);
  }
  return {};
}
