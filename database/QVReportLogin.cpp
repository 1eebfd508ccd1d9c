/*
 * Sets up a PostgreSQL login for reports that may read permitted tables and, within them, the rows
 * listed for its session. QVReportRowCondition works out which rows of a table belong to permitted
 * contacts and properties; policyCondition phrases this against the keys table. Due compares the
 * database's grants and policies with that plan, and Make creates or renews the role, the keys
 * table, the grants and the policies. The two must follow the same rules, or Due would keep asking
 * for a Make that changes nothing. On other database types Name is empty, and both do nothing.
 */
#include "QVReportLogin.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace {

const QRegularExpression &contactKeyColumn()
{
  // A prefix is required: HI_NA_KEY matches, plain NA_KEY does not, so QV_NAME is handled by its
  // name.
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
  // The first match in column order wins, so a table with several contact columns is filtered by
  // the first of them.
  for (const QString &c : aTable.Columns)
    if (aPattern.match(c).hasMatch())
      return c;
  return {};
}

const TQVRowTable *findTable(const QList<TQVRowTable> &aTables, const QString &aName)
{
  // The result points into aTables and lasts as long as that list is unchanged.
  for (const TQVRowTable &t : aTables)
    if (t.Name == aName)
      return &t;
  return nullptr;
}

} // namespace

// Builds the WHERE text for one table; empty means no restriction by row. The callbacks turn a
// column name into a test for permitted contacts or properties, so the same rules can serve
// different ways of listing the keys. Table and column names must be in upper case, as they are
// compared exactly.
QString QVReportRowCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables,
                             const std::function<QString(const QString &)> &aContact,
                             const std::function<QString(const QString &)> &aProps, const QString &aQualifier)
{
  // Joins two conditions with AND, each in parentheses so that an OR inside cannot spread. If one
  // is empty the other is returned unchanged.
  auto both = [](const QString &a, const QString &b) {
    return a.isEmpty() ? b : b.isEmpty() ? a : QLatin1Char('(') + a + QStringLiteral(") AND (") + b + QLatin1Char(')');
  };
  // An opportunity is reached through its contact: the column must name an opportunity whose
  // OO_NA_KEY passes the contact test.
  auto opps = [&](const QString &aColumn) {
    const QString c = aContact(QStringLiteral("OO_NA_KEY"));
    return c.isEmpty() ? QString()
                       : aColumn + QStringLiteral(" IN (SELECT OO_KEY FROM ") + aQualifier +
                             QStringLiteral("QV_OPPORTUNITIES WHERE ") + c + QLatin1Char(')');
  };
  if (aTable.Name == QLatin1String("QV_NAME"))
    return aContact(QStringLiteral("NA_KEY"));
  if (aTable.Name == QLatin1String("QV_NOTE")) {
    const QString c = aContact(QStringLiteral("HI_NA_KEY"));
    if (c.isEmpty())
      return {};
    // A note carries no contact itself, so it is found through the history rows that refer to it.
    // The result may be an OR without outer parentheses, and the caller has to enclose it, as
    // USING (...) does in Make.
    QString out = QStringLiteral("NO_KEY IN (SELECT HI_NO_KEY FROM ") + aQualifier + QStringLiteral("QV_HISTORY WHERE ") +
                  c + QLatin1Char(')');
    const TQVRowTable *oh = findTable(aTables, QStringLiteral("QV_OPPORTUNITY_HISTORY"));
    // The second route to a note is added only if the table and its column are in the list, since
    // naming a missing one would make the SQL fail.
    if (oh && oh->Columns.contains(QStringLiteral("OH_NO_KEY")))
      out += QStringLiteral(" OR NO_KEY IN (SELECT OH_NO_KEY FROM ") + aQualifier +
             QStringLiteral("QV_OPPORTUNITY_HISTORY WHERE ") + opps(QStringLiteral("OH_OO_KEY")) + QLatin1Char(')');
    return out;
  }
  QString props;
  // Property data is filtered by property as well as by its owner.
  if (aTable.Name == QLatin1String("QV_PDATA") && aTable.Columns.contains(QStringLiteral("PD_PI_KEY")))
    props = aProps(QStringLiteral("PD_PI_KEY"));
  // A direct contact column goes before an opportunity column; the latter is tried only when there
  // is none.
  const QString contactColumn = firstColumn(aTable, contactKeyColumn());
  if (!contactColumn.isEmpty())
    return both(aContact(contactColumn), props);
  const QString oppColumn = firstColumn(aTable, oppKeyColumn());
  if (!oppColumn.isEmpty())
    return both(opps(oppColumn), props);
  return props;
}

bool QVReportProtectedTable(const QString &aName)
{
  // Expects the name in upper case. The keys table is included, so Due and Make deal with it
  // before they ask this.
  return aName == QLatin1String("QV_UTIL") || aName == QLatin1String("QV_SECURITY") ||
         aName == QLatin1String("QV_LDAP") || aName.startsWith(QLatin1String("SQLITE_")) ||
         aName == QVReportLogin::KeysTable;
}

namespace {

QString quotedName(const QString &aName)
{
  // A quote inside the name is doubled, so a"b becomes "a""b".
  return QLatin1Char('"') + QString(aName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// RealName keeps the spelling needed in quoted SQL; Row holds the upper-case names used for
// comparisons.
struct TPGObject
{
  QString RealName;
  TQVRowTable Row;
};

// The tables and views of the connection's schema with their columns.
bool pgObjects(TQVADOConnection *aCon, QList<TPGObject> &aObjects)
{
  TQVQuery q(aCon);
  // Gives one result row per column. Kinds r and p are plain and partitioned tables, v is a view;
  // dropped columns and system columns are left out.
  q.SetSQL(QStringLiteral(
      "SELECT c.relname, c.relkind, a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
      "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') ORDER BY c.oid, a.attnum"));
  if (!q.Open())
    return false;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString name = q.Field(0).AsString();
    // Sorting by c.oid keeps an object's columns together, so a change of name starts the next
    // object.
    if (aObjects.isEmpty() || aObjects.last().RealName != name)
      aObjects << TPGObject{name, {name.toUpper(), q.Field(1).AsString() != QLatin1String("v"), {}}};
    aObjects.last().Row.Columns << q.Field(2).AsString().toUpper();
  }
  return true;
}

QList<TQVRowTable> rows(const QList<TPGObject> &aObjects)
{
  QList<TQVRowTable> out;
  for (const TPGObject &o : aObjects)
    out << o.Row;
  return out;
}

// The condition of a row policy: the rows the keys table lists for the
// report session, or every row where it holds the "all" mark.
QString policyCondition(const TQVRowTable &aTable, const QList<TQVRowTable> &aTables)
{
  // Kind A opens all contacts, and kind N lists one contact key per row. The keys table has a
  // policy of its own, so these subqueries see the rows of the current session.
  const auto contact = [](const QString &aColumn) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + QVReportLogin::KeysTable +
           QStringLiteral(" WHERE RK_KIND = 'A') OR ") + aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") +
           QVReportLogin::KeysTable + QStringLiteral(" WHERE RK_KIND = 'N'))");
  };
  // The same pattern for properties: Q opens all of them, P lists single keys.
  const auto props = [](const QString &aColumn) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM ") + QVReportLogin::KeysTable +
           QStringLiteral(" WHERE RK_KIND = 'Q') OR ") + aColumn + QStringLiteral(" IN (SELECT RK_KEY FROM ") +
           QVReportLogin::KeysTable + QStringLiteral(" WHERE RK_KIND = 'P'))");
  };
  return QVReportRowCondition(aTable, aTables, contact, props);
}

const QString kRowPolicy = QStringLiteral("qv_report_rows");
const QString kOthersPolicy = QStringLiteral("qv_other_logins");

bool roleExists(TQVADOConnection *aCon, const QString &aRole)
{
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ") +
                                SQLQuotedStr(aRole)) > 0;
}

bool viewsConfinable(TQVADOConnection *aCon)
{
  // A view reads its tables as its owner unless it is made to read them
  // as its user; servers before 15 cannot, and their views stay closed.
  return aCon->ExecuteScalarSQL(QStringLiteral("SELECT current_setting('server_version_num')::integer / 10000")) >=
         15;
}

} // namespace

QString QVReportLogin::Name(TQVADOConnection *aCon)
{
  // An empty name tells Due and Make that there is nothing to do on this connection.
  if (!aCon || aCon->ProviderType() != ptPostgreSQL)
    return {};
  TQVQuery q(aCon);
  q.SetSQL(QStringLiteral("SELECT current_database()"));
  if (!q.Open() || !q.First())
    return {};
  QString db = q.Field(0).AsString().toLower();
  // My-Shop DB gives qvr_my_shop_db. After this step the name is plain ASCII, so its length in
  // characters equals its length in bytes.
  db.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
  // Role names are the server's, not the database's: the database's name
  // keeps them apart, a digest where it is too long for a name.
  if (db.size() > 59)
    db = db.left(40) + QLatin1Char('_') +
         QString::fromLatin1(QCryptographicHash::hash(q.Field(0).AsString().toUtf8(), QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(16));
  return QStringLiteral("qvr_") + db;
}

// Tells whether Make has work to do. A catalogue query that fails also counts as due, so that Make
// runs and can report the error.
bool QVReportLogin::Due(TQVADOConnection *aCon)
{
  const QString role = Name(aCon);
  if (role.isEmpty())
    return false;
  if (!roleExists(aCon, role))
    return true;
  QList<TPGObject> objects;
  if (!pgObjects(aCon, objects))
    return true;
  const QList<TQVRowTable> all = rows(objects);
  bool keys = false;
  QSet<QString> granted, policed;
  {
    TQVQuery q(aCon);
    // Asks for the role's effective right to read, so a grant that reaches it through PUBLIC
    // counts too.
    q.SetSQL(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                            "n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') AND "
                            "has_table_privilege(") +
             SQLQuotedStr(role) + QStringLiteral(", c.oid, 'SELECT')"));
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      granted.insert(q.Field(0).AsString().toUpper());
  }
  {
    TQVQuery q(aCon);
    q.SetSQL(QStringLiteral("SELECT tablename FROM pg_policies WHERE schemaname = current_schema() AND policyname = ") +
             SQLQuotedStr(kRowPolicy));
    if (!q.Open())
      return true;
    for (q.First(); !q.Eof(); q.Next())
      policed.insert(q.Field(0).AsString().toUpper());
  }
  const bool views = viewsConfinable(aCon);
  for (const TPGObject &o : objects) {
    const QString &n = o.Row.Name;
    if (n == KeysTable) {
      // The keys table needs both its grant and its policy. If it does not exist, keys stays false
      // and the last line reports the setup as due.
      keys = granted.contains(n) && policed.contains(n);
      continue;
    }
    const bool readable = !QVReportProtectedTable(n) && (o.Row.IsTable || views);
    // Works in both directions: a missing grant is due, and so is one on an object that should be
    // closed.
    if (granted.contains(n) != readable)
      return true;
    // Checks that the policy exists, not that its text still matches the current condition.
    if (o.Row.IsTable && readable && !policyCondition(o.Row, all).isEmpty() && !policed.contains(n))
      return true;
  }
  return !keys;
}

// Safe to repeat on a finished database: objects are created if absent, and policies are dropped
// before they are created again. Returns the first error text, or an empty string on success and
// on other database types.
QString QVReportLogin::Make(TQVADOConnection *aCon)
{
  const QString role = Name(aCon);
  if (role.isEmpty())
    return {};
  const QString r = quotedName(role);
  QStringList statements;
  QString password = aCon->DBConStr()->ReportPassword();
  const bool exists = roleExists(aCon, role);
  if (!exists && password.isEmpty()) {
    // No password of the installation's own is shipped: a new login gets
    // a random one, which the caller keeps in the database's settings.
    password = QStringLiteral("%1%2")
                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    aCon->DBConStr()->SetReportPassword(password);
  }
  // NOBYPASSRLS keeps the row policies in force for this role, and NOINHERIT keeps it from using
  // the rights of roles it may belong to.
  const QString options =
      QStringLiteral(" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT NOREPLICATION NOBYPASSRLS");
  if (!exists)
    statements << QStringLiteral("CREATE ROLE ") + r + options + QStringLiteral(" PASSWORD ") + SQLQuotedStr(password);
  else if (!password.isEmpty())
    statements << QStringLiteral("ALTER ROLE ") + r + options + QStringLiteral(" PASSWORD ") + SQLQuotedStr(password);
  statements << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + KeysTable +
                    QStringLiteral(" (RK_PID INTEGER NOT NULL, RK_START BIGINT NOT NULL, RK_KIND CHAR(1) "
                                   "NOT NULL, RK_KEY BIGINT NOT NULL)")
             << QStringLiteral("CREATE INDEX IF NOT EXISTS QV_REPORT_KEYS_SESSION ON ") + KeysTable +
                    QStringLiteral(" (RK_PID, RK_KIND, RK_KEY)");
  // This batch must finish before the objects are listed, so that a keys table just created is
  // among them and gets its grant and policy below.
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
    // Once row security is on, a table without a matching policy shows no rows to logins it
    // applies to, hence the second policy for everybody else. Policies are joined by OR: for the
    // report login the second is false and the first decides; for others the first does not apply
    // and the second is true.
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
    // Revoking comes before the skips below, so a protected table or a closed view also loses a
    // grant left from an earlier setup.
    statements << QStringLiteral("REVOKE ALL ON TABLE ") + name + QStringLiteral(" FROM ") + r;
    if (o.Row.Name == KeysTable) {
      // A session sees only the rows listed for itself: its process and
      // the moment it began, so that a later session of the same process
      // number sees none of an earlier one's rows.
      statements << QStringLiteral("GRANT SELECT ON ") + name + QStringLiteral(" TO ") + r;
      // The start is kept in whole microseconds: 1.5 seconds becomes 1500000. Whoever fills
      // RK_START must calculate it the same way, or the session finds no rows.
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
      // With this option the view reads its tables with the report login's own grants and
      // policies, so it needs no policy itself.
      statements << QStringLiteral("ALTER VIEW ") + name + QStringLiteral(" SET (security_invoker = true)");
    }
    statements << QStringLiteral("GRANT SELECT ON ") + name + QStringLiteral(" TO ") + r;
    const QString condition = o.Row.IsTable ? policyCondition(o.Row, all) : QString();
    // A table without a condition gets the grant alone and can be read in full.
    if (!condition.isEmpty())
      policies(name, condition);
  }
  // Stops at the first failure; statements already run are not undone here, and a later run starts
  // over from the beginning.
  for (const QString &sql : statements) {
    QString error;
    if (!aCon->ExecuteSQL(sql, error))
      return error;
  }
  return {};
}
