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

const QRegularExpression &contactSubKeyColumn()
{
  static const QRegularExpression re(QStringLiteral("^[A-Z]+_NA_SUB_KEY$"));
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
  if (!contactColumn.isEmpty()) {
    // A link between two contacts (a person's company) is a row of both:
    // from a contact the user may read it shows no contact the user may
    // not.
    QString contacts = aContact(aRow + contactColumn);
    for (const QString &c : aTable.Columns)
      if (contactSubKeyColumn().match(c).hasMatch())
        contacts = both(contacts, aContact(aRow + c));
    return both(both(contacts, props), own);
  }
  const QString oppColumn = firstColumn(aTable, oppKeyColumn());
  if (!oppColumn.isEmpty())
    return both(both(opps(aRow + oppColumn), props), own);
  return both(props, own);
}

bool QVReportRowsOpenToAll(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables)
{
  // The condition a session without limits meets: its contacts' and
  // properties' tests pass every row; what is left holds rows back.
  const QString open = QStringLiteral("1 = 1");
  const auto all = [&](const QString &) { return open; };
  const QString c = QVReportRowCondition(aTable, aTables, all, all,
                                         [](const QString &, const QString &) { return QStringLiteral("0 = 1"); });
  QString rest = c;
  rest.remove(open).remove(QStringLiteral(") AND (")).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
  return rest.trimmed().isEmpty();
}

bool QVReportProtectedTable(const QString &aName)
{
  return aName == QLatin1String("QV_UTIL") || aName == QLatin1String("QV_SECURITY") ||
         aName == QLatin1String("QV_LDAP") || aName.startsWith(QLatin1String("SQLITE_")) ||
         aName == QVReportLogin::KeysTable || aName == QVReportLogin::PasswordTable ||
         aName == QVReportLogin::SharedPasswordTable || aName == QVReportLogin::RulesTable;
}

namespace {

// The table of the users' logins and their stored passwords, and the
// end of an older release's table of its one shared login's password.
QStringList loginsTableSQL()
{
  return {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QVReportLogin::PasswordTable +
              QStringLiteral(" (RL_LOGIN VARCHAR(80) NOT NULL PRIMARY KEY, RL_PASSWORD VARCHAR(255) NOT NULL)"),
          QStringLiteral("DROP TABLE IF EXISTS ") + QVReportLogin::SharedPasswordTable};
}

QString newPassword()
{
  return QStringLiteral("%1%2")
      .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
      .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// The users' logins the database keeps, with their passwords.
QList<QPair<QString, QString>> storedLogins(TQVADOConnection *aCon, const QString &aLogin = QString())
{
  QList<QPair<QString, QString>> out;
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT RL_LOGIN, RL_PASSWORD FROM ") + QVReportLogin::PasswordTable +
           (aLogin.isEmpty() ? QString() : QStringLiteral(" WHERE RL_LOGIN = ?")) +
           QStringLiteral(" ORDER BY RL_LOGIN"));
  if (!aLogin.isEmpty())
    q.AddBindValue(aLogin);
  if (!q.Open())
    return out;
  for (q.First(); !q.Eof(); q.Next())
    out << qMakePair(q.Field(0).AsString(), TQVEncryption::DecodeString(q.Field(1).AsString()));
  return out;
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
  return aCon->ExecuteScalarBoundSQL(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {aRole}) > 0;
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

// What the names of a database's users' logins begin with: the report
// role's name where it leaves room for the user's part (a digest of the
// user's name, 10 characters), and always a name of that database alone.
QString memberPrefix(const QString &aDatabase, int aLimit)
{
  return derivedName(aDatabase, aLimit - 11) + QLatin1Char('_');
}

int nameLimit(TQVADOConnection *aCon)
{
  return aCon->ProviderType() == ptMySQL ? 32 : 63;
}

} // namespace

QString QVReportLogin::UserName(TQVADOConnection *aCon, const QString &aUser)
{
  if (Name(aCon).isEmpty())
    return {};
  return memberPrefix(currentDatabase(aCon), nameLimit(aCon)) +
         QString::fromLatin1(QCryptographicHash::hash(aUser.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

QString QVReportLogin::Name(TQVADOConnection *aCon)
{
  if (!aCon || (aCon->ProviderType() != ptPostgreSQL && aCon->ProviderType() != ptMySQL))
    return {};
  const QString db = currentDatabase(aCon);
  if (db.isEmpty())
    return {};
  return derivedName(db, nameLimit(aCon));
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
                          "c.TABLE_NAME WHERE c.TABLE_SCHEMA = ? ORDER BY c.TABLE_NAME, c.ORDINAL_POSITION"));
  q.AddBindValue(aSchema);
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
  return aCon->ExecuteScalarBoundSQL(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ? AND Host = '%'"),
                                     {aName}) > 0;
}

bool myRoleExists(TQVADOConnection *aCon, const QString &aName)
{
  return aCon->ExecuteScalarBoundSQL(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ? AND is_role = 'Y'"),
                                     {aName}) > 0;
}

// Makes or mends aLogin, a user's account of the report role aRole: it
// logs in with aPassword (set again where aNewPassword, the database
// having just kept it) and takes the role at every login, so that it acts
// with the role's rights and nothing else.
QString myMember(TQVADOConnection *aCon, const QString &aRole, const QString &aLogin, const QString &aPassword,
                 bool aNewPassword)
{
  const QString acct = account(aLogin);
  QStringList statements;
  if (!accountExists(aCon, aLogin))
    // IF NOT EXISTS: another program may make it at the same moment, with
    // the same password.
    statements << QStringLiteral("CREATE USER IF NOT EXISTS ") + acct + QStringLiteral(" IDENTIFIED BY ") +
                      SQLQuotedStr(aPassword);
  else if (aNewPassword)
    statements << QStringLiteral("ALTER USER ") + acct + QStringLiteral(" IDENTIFIED BY ") + SQLQuotedStr(aPassword);
  if (aCon->ExecuteScalarBoundSQL(
          QStringLiteral("SELECT COUNT(*) FROM mysql.roles_mapping WHERE User = ? AND Host = '%' AND Role = ?"),
          {aLogin, aRole}) < 1)
    statements << QStringLiteral("GRANT ") + backticked(aRole) + QStringLiteral(" TO ") + acct;
  if (aCon->ExecuteScalarBoundSQL(
          QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ? AND Host = '%' AND default_role = ?"),
          {aLogin, aRole}) < 1)
    statements << QStringLiteral("SET DEFAULT ROLE ") + backticked(aRole) + QStringLiteral(" FOR ") + acct;
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  return {};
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
// may read; these guards refuse a row a report login's session writes
// (a login whose name begins with aPrefix, which every user's login of the
// database does) that its user may not add or change, by the rights its
// keys list. Any
// other login pays one comparison per row, and meets none of the
// condition's columns or tables (an inner IF is read only when it runs).
QList<TGuard> guards(const TPGObject &aTable, const QList<TQVRowTable> &aAll, const QString &aPrefix)
{
  const QString session = QStringLiteral("RK_CONN = CONNECTION_ID() AND ");
  const QString change = changeCondition(aTable.Row, aAll, QVReportLogin::KeysTable, session, QString(),
                                         QStringLiteral("NEW."));
  const auto body = [&](char aKind, const QString &aRefusal) {
    return QStringLiteral("BEGIN IF LEFT(SUBSTRING_INDEX(USER(), '@', 1), ") + QString::number(aPrefix.size()) +
           QStringLiteral(") = ") + SQLQuotedStr(aPrefix) + QStringLiteral(" THEN IF (") +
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
QList<TGuard> dueGuards(const QList<TPGObject> &aMain, const QString &aPrefix)
{
  const QList<TQVRowTable> all = rows(aMain);
  QList<TGuard> out;
  for (const TPGObject &o : aMain)
    if (commandTable(o))
      out << guards(o, all, aPrefix);
  return out;
}

bool madeGuards(TQVADOConnection *aCon, const QString &aDB, QHash<QString, TGuard> &aOut)
{
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, "
                          "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ?"));
  q.AddBindValue(aDB);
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
  // An older release's shared login is an account of the role's name.
  if (name.isEmpty() || !myRoleExists(aCon, name) || accountExists(aCon, name) || !rulesCurrent(aCon))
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
  const QList<TGuard> due = dueGuards(main, memberPrefix(db, nameLimit(aCon)));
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
  // The role holds the rights its users' accounts share; an older
  // release's shared account of its name goes first.
  const QString acct = backticked(name);
  QStringList statements;
  const QString commandDB = QVReportLogin::CommandDatabase(aCon);
  statements << QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + backticked(companion) +
                    QStringLiteral(" CHARACTER SET utf8mb4")
             << QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + backticked(commandDB) +
                    QStringLiteral(" CHARACTER SET utf8mb4");
  if (accountExists(aCon, name))
    statements << QStringLiteral("DROP USER ") + account(name);
  statements << QStringLiteral("CREATE ROLE IF NOT EXISTS ") + acct;
  statements << loginsTableSQL();
  statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QVReportLogin::KeysTable +
                    QStringLiteral(" (RK_CONN BIGINT NOT NULL, RK_KIND CHAR(1) NOT NULL, RK_KEY BIGINT NOT NULL, "
                                   "KEY QV_REPORT_KEYS_SESSION (RK_CONN, RK_KIND, RK_KEY))");
  // The role's rights: reading the companion database and making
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
    for (const TGuard &g : dueGuards(main, memberPrefix(db, nameLimit(aCon)))) {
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
    // A view of a table with a row condition is read as a temporary
    // table of the rows the condition lets through: merged into a report's
    // statement, the server tests the statement's own WHERE first, so an
    // expression that fails on a value (an overflow) would tell about rows
    // the user may not read. A condition the server moves into the view
    // from the statement comes after the view's own. It costs reading the
    // user's rows of the table where a statement joins it.
    statements << QStringLiteral("CREATE ") +
                      (condition.isEmpty() ? QString() : QStringLiteral("ALGORITHM = TEMPTABLE ")) +
                      QStringLiteral("SQL SECURITY DEFINER VIEW ") + target + QStringLiteral(" AS SELECT ") +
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
    // A view written through is merged into the command, whose own WHERE
    // the server may test first on every row of the table: that is borne
    // only where a session that may run commands reads every row (the
    // program refuses commands to users whose reads are limited). A table
    // that holds rows back from every user (another user's private rows,
    // secrets, rows linked to no contact) is read apart, as for reports,
    // and commands cannot write it.
    if (!condition.isEmpty() && !QVReportRowsOpenToAll(o.Row, all)) {
      statements << QStringLiteral("CREATE ALGORITHM = TEMPTABLE SQL SECURITY DEFINER VIEW ") + commandTarget +
                        QStringLiteral(" AS SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                        backticked(db) + QLatin1Char('.') + backticked(o.RealName) + QStringLiteral(" WHERE ") +
                        condition
                 << QStringLiteral("GRANT SELECT ON ") + commandTarget + QStringLiteral(" TO ") + acct;
      continue;
    }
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
    q.SetSQL(QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ?"));
    q.AddBindValue(db);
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
  for (const auto &login : storedLogins(aCon)) {
    const QString error = myMember(aCon, name, login.first, login.second, false);
    if (!error.isEmpty())
      return error;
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
  // The tables and views of this schema the role holds a right on.
  const auto tablesWith = [&](const char *aRight, QSet<QString> &aOut) {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                            "n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') AND "
                            "has_table_privilege(?, c.oid, ?)"));
    q.AddBindValue(role);
    q.AddBindValue(QString::fromLatin1(aRight));
    if (!q.Open())
      return false;
    for (q.First(); !q.Eof(); q.Next())
      aOut.insert(q.Field(0).AsString().toUpper());
    return true;
  };
  // Whether the role may run the function of this schema.
  const auto mayRun = [&](const QString &aFunction) {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE "
                            "n.nspname = current_schema() AND p.proname = ? AND "
                            "has_function_privilege(?, p.oid, 'EXECUTE')"));
    q.AddBindValue(aFunction);
    q.AddBindValue(role);
    return q.Open() && q.First() && q.Field(0).AsInteger() > 0;
  };
  QSet<QString> granted, policed, writable, added;
  if (!tablesWith("SELECT", granted) || !tablesWith("INSERT", writable))
    return true;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT tablename, policyname FROM pg_policies WHERE schemaname = current_schema() AND "
                            "policyname IN (?, ?)"));
    q.AddBindValue(kRowPolicy);
    q.AddBindValue(kAddPolicy);
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      (q.Field(1).AsString() == kRowPolicy ? policed : added).insert(q.Field(0).AsString().toUpper());
  }
  if (!mayRun(CommandFunction) || !mayRun(OpenFunction))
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

namespace {

// Whether the current login is none of the report role's: the role and
// its users' logins act with its rights, every other login keeps every
// row.
QString othersTest(const QString &aRole)
{
  return QStringLiteral("NOT pg_has_role(current_user, ") + SQLQuotedStr(aRole) + QStringLiteral(", 'USAGE')");
}

// Makes or mends aLogin, a user's login of the report role aRole: it logs
// in with aPassword (set again where aNewPassword, the database having
// just kept it), takes the role's rights, and carries the role's session
// settings, which a member does not inherit: the database's schema, the
// read-only start of every transaction and the cap on temporary files
// (where this login may set it; a cap an administrator gave the login
// stays). aAll sets the settings again whatever the login carries (the
// role was made again); otherwise a login that carries them is left as it
// is, so that two programs starting a report at once change nothing.
QString pgMemberSteps(TQVADOConnection *aCon, const QString &aRole, const QString &aLogin, const QString &aPassword,
                      bool aNewPassword, bool aAll, bool aRun, bool &aNeeded)
{
  const QString m = quotedName(aLogin);
  const QString options = QStringLiteral(" LOGIN INHERIT NOCREATEDB NOCREATEROLE PASSWORD ") + SQLQuotedStr(aPassword);
  bool exists = false, sound = false, member = false;
  QStringList settings;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT CASE WHEN r.rolcanlogin AND r.rolinherit AND NOT r.rolcreaterole AND NOT "
                            "r.rolcreatedb AND NOT r.rolsuper THEN 1 ELSE 0 END, CASE WHEN EXISTS (SELECT 1 FROM "
                            "pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid WHERE a.member = r.oid AND "
                            "g.rolname = ?) THEN 1 ELSE 0 END, (SELECT array_to_string(s.setconfig, chr(10)) FROM "
                            "pg_db_role_setting s WHERE s.setdatabase = 0 AND s.setrole = r.oid) FROM pg_roles r "
                            "WHERE r.rolname = ?"));
    q.AddBindValue(aRole);
    q.AddBindValue(aLogin);
    if (!q.Open())
      return q.LastError();
    if (q.First()) {
      exists = true;
      sound = q.Field(0).AsVariant().toInt() == 1;
      member = q.Field(1).AsVariant().toInt() == 1;
      settings = q.Field(2).AsString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
  }
  const auto setting = [&settings](const QString &aName) {
    for (const QString &s : settings)
      if (s.section(QLatin1Char('='), 0, 0) == aName)
        return s.section(QLatin1Char('='), 1);
    return QString();
  };
  QString schema;
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT current_schema()"));
    if (!q.Open() || !q.First())
      return q.LastError();
    schema = q.Field(0).AsString();
  }
  const bool capped = !setting(QStringLiteral("temp_file_limit")).isEmpty();
  const bool settled = setting(QStringLiteral("default_transaction_read_only")) == QLatin1String("on") &&
                       !setting(QStringLiteral("search_path")).isEmpty() && (capped || !mayCapTempFiles(aCon));
  QStringList statements;
  if (exists && (aNewPassword || !sound))
    statements << QStringLiteral("ALTER ROLE ") + m + options;
  if (!member)
    statements << QStringLiteral("GRANT ") + quotedName(aRole) + QStringLiteral(" TO ") + m;
  if (aAll || !settled) {
    statements << QStringLiteral("ALTER ROLE ") + m + QStringLiteral(" SET search_path = ") + quotedName(schema)
               << QStringLiteral("ALTER ROLE ") + m + QStringLiteral(" SET default_transaction_read_only = on");
    if (!capped && mayCapTempFiles(aCon))
      statements << QStringLiteral("ALTER ROLE ") + m + QStringLiteral(" SET temp_file_limit = ") +
                        SQLQuotedStr(QVReportLogin::TempFileLimit);
  }
  aNeeded = !exists || !statements.isEmpty();
  if (!aRun || !aNeeded)
    return {};
  QString error;
  if (!exists && !aCon->ExecuteSQL(QStringLiteral("CREATE ROLE ") + m + options, error)) {
    // Another program made it a moment ago, with the same password.
    if (!roleExists(aCon, aLogin))
      return error;
    statements.prepend(QStringLiteral("ALTER ROLE ") + m + options);
  }
  for (const QString &sql : statements)
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  return {};
}

QString pgMember(TQVADOConnection *aCon, const QString &aRole, const QString &aLogin, const QString &aPassword,
                 bool aNewPassword, bool aAll)
{
  bool needed = false;
  QString error = pgMemberSteps(aCon, aRole, aLogin, aPassword, aNewPassword, aAll, false, needed);
  if (!error.isEmpty() || !needed)
    return error;
  // The server refuses two sessions changing one role at once ("tuple
  // concurrently updated"): programs starting a user's first report at
  // the same moment take turns, and each looks again in its turn.
  const QString lock = QString::number(QVReportLogin::TableNumber(QStringLiteral("QV REPORT LOGIN ") + aLogin));
  if (!aCon->ExecuteSQL(QStringLiteral("SELECT pg_advisory_lock(") + lock + QLatin1Char(')'), error))
    return error;
  error = pgMemberSteps(aCon, aRole, aLogin, aPassword, aNewPassword, aAll, true, needed);
  QString ignored;
  aCon->ExecuteSQL(QStringLiteral("SELECT pg_advisory_unlock(") + lock + QLatin1Char(')'), ignored);
  return error;
}

} // namespace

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
  // The role holds the rights its users' logins share and logs in itself
  // no more (an older release's shared login becomes it, its password
  // gone). It is no superuser and bypasses no row security (only a
  // superuser could say otherwise, and saying so needs one).
  const QString options = QStringLiteral(" NOLOGIN NOCREATEDB NOCREATEROLE NOINHERIT");
  if (!exists)
    statements << QStringLiteral("CREATE ROLE ") + r + options;
  else
    statements << QStringLiteral("ALTER ROLE ") + r + options + QStringLiteral(" PASSWORD NULL");
  statements << loginsTableSQL();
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
                      QStringLiteral(" USING (") + othersTest(role) + QStringLiteral(") WITH CHECK (") +
                      othersTest(role) + QLatin1Char(')');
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
      aCon->ExecuteScalarBoundSQL(
          QStringLiteral("SELECT COUNT(*) FROM pg_db_role_setting s, unnest(s.setconfig) c WHERE "
                         "s.setdatabase = 0 AND s.setrole = (SELECT oid FROM pg_roles WHERE "
                         "rolname = ?) AND split_part(c, '=', 1) = 'temp_file_limit'"),
          {role}) == 0)
    statements << QStringLiteral("ALTER ROLE ") + r + QStringLiteral(" SET temp_file_limit = ") +
                      SQLQuotedStr(QVReportLogin::TempFileLimit);
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  // The users' logins made so far take the role's settings as made now.
  for (const auto &login : storedLogins(aCon)) {
    const QString error = pgMember(aCon, role, login.first, login.second, false, true);
    if (!error.isEmpty())
      return error;
  }
  return markRules(aCon);
}

QString QVReportLogin::UserLogin(TQVADOConnection *aCon, const QString &aUser, QString &aLogin, QString &aPassword)
{
  aLogin.clear();
  aPassword.clear();
  const QString role = Name(aCon);
  const QString login = UserName(aCon, aUser);
  if (role.isEmpty() || login.isEmpty())
    return QStringLiteral("The name of the database could not be read.");
  // The password the database keeps for the login, or a new one it keeps
  // from now on: of two programs making it at once, the one whose row
  // came second takes the first one's.
  bool fresh = false;
  QList<QPair<QString, QString>> stored = storedLogins(aCon, login);
  if (stored.isEmpty()) {
    const QString password = newPassword();
    QString error;
    if (aCon->ExecuteBoundSQL(QStringLiteral("INSERT INTO ") + PasswordTable +
                                  QStringLiteral(" (RL_LOGIN, RL_PASSWORD) VALUES (?, ?)"),
                              {login, TQVEncryption::EncodeString(password)}, error)) {
      stored = {qMakePair(login, password)};
      fresh = true;
    } else {
      stored = storedLogins(aCon, login);
      if (stored.isEmpty())
        return QStringLiteral("The database keeps no report logins yet (its upgrade makes them): %1").arg(error);
    }
  }
  const QString password = stored.first().second;
  if (password.isEmpty())
    return QStringLiteral("The report login's password the database keeps could not be read.");
  const QString error = aCon->ProviderType() == ptMySQL ? myMember(aCon, role, login, password, fresh)
                                                        : pgMember(aCon, role, login, password, fresh, false);
  if (!error.isEmpty())
    return error;
  aLogin = login;
  aPassword = password;
  return {};
}
