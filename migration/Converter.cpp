/*
 * Converts registered databases to Unicode, with one route for each kind of server. The
 * constructor fills the list from the registry reader and notes the databases it leaves out;
 * ConvertDB then opens the one shared connection for an entry, picks the route and closes the
 * connection again. SQL Server gets one transactional batch, MariaDB is changed table by table,
 * and PostgreSQL is handed over to a copying routine. Stored passwords are re-encoded only while
 * the version in QV_UTIL is below the stamp, and the stamp is written in the same transaction as
 * the passwords, so that they are not encoded twice.
 */
#include "Converter.h"

#include "ConvertQueries.h"
#include "PgUnicodeCopy.h"
#include "QVContactManager.h"
#include "QVEncrypt.h"
#include "QVRegRdr.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {

// The SQL Server batch in TdmConvertQueries spells this code out in its own text, so the two have
// to change together.
constexpr int kLDAPPasswordCode = 11005;
// InnoDB's longest index key, in bytes, with the row formats MariaDB makes.
constexpr int kMariaDBKeyLimit = 3072;

// The fallback also covers a query that ran without error but gave no row, where the driver has no
// text to offer.
QString sqlError(const QSqlQuery &aQuery)
{
  const QString text = aQuery.lastError().text();
  return text.isEmpty() ? QStringLiteral("The statement failed.") : text;
}

// Backtick quoting for MariaDB, where a backtick inside the name is doubled so that it does not
// end the name.
QString myIdent(const QString &aName)
{
  return u'`' + QString(aName).replace(u'`', QStringLiteral("``")) + u'`';
}

} // namespace

// Re-encodes both stored passwords and writes the stamp in one transaction. aDone becomes true
// only after a commit; a database already stamped returns true with aDone false, so callers must
// not read aDone as success. The connection object is passed by value, but a QSqlDatabase copy
// refers to the same connection.
bool QVReencodePasswords(QSqlDatabase aDB, bool &aDone, QString &aError)
{
  aDone = false;
  // Without the installation's pass phrase the new form would be empty:
  // the passwords would be wiped instead of re-encoded.
  if (TQVEncryption::PassPhrase().isEmpty()) {
    aError = TConverter::tr("No pass phrase is set up for this installation, so the stored passwords cannot be "
                            "re-encoded. Nothing was changed.");
    return false;
  }
  if (!aDB.transaction()) {
    aError = aDB.lastError().text();
    return false;
  }
  // Shared exit for a failed statement: takes the error text, undoes the transaction, and returns
  // false so that a caller can return its result directly.
  auto fail = [&](const QSqlQuery &q) {
    aError = sqlError(q);
    aDB.rollback();
    return false;
  };
  QSqlQuery q(aDB);
  if (!q.exec(QStringLiteral("select UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR from QV_UTIL")))
    return fail(q);
  if (!q.next()) {
    aError = TConverter::tr("The database has no QV_UTIL row; it is not a Quorvane database.");
    aDB.rollback();
    return false;
  }
  const QString stored = q.value(0).toString();
  // A null version reads as 0 and therefore counts as below the stamp, matching the isnull tests
  // in the SQL Server batch.
  const bool below = TConverter::BelowStamp(q.value(1).toDouble(), q.value(2).toDouble());
  // Releases the result set before the rollback or the updates that follow on the same connection.
  q.finish();
  if (!below) {
    // Stamped already: the passwords are in the current form.
    aDB.rollback();
    return true;
  }
  QSqlQuery w(aDB);
  w.prepare(QStringLiteral("update QV_UTIL set UT_MDP = ?"));
  // The value is read with the old decoder and written with the new encoder. Running this on a
  // value already in the new form would garble it, which is why the stamp is checked first. There
  // is no where clause: QV_UTIL is taken to hold a single row.
  w.addBindValue(TQVEncryption::EncodeString(TQVEncryption::OldDecodeString(stored)));
  if (!w.exec())
    return fail(w);

  QSqlQuery o(aDB);
  if (!o.exec(QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = %1").arg(kLDAPPasswordCode)))
    return fail(o);
  // Whether the row exists decides between update and insert below; the value alone could not tell
  // a missing row from an empty one.
  const bool hasOption = o.next();
  const QString oldValue = hasOption ? o.value(0).toString() : QString();
  o.finish();
  const QString newValue = TQVEncryption::EncodeString(TQVEncryption::OldDecodeString(oldValue));
  QSqlQuery u(aDB);
  if (hasOption) {
    // The code is put into the text with arg while the two values are bound by position, so the
    // bind calls must follow the order of the question marks.
    u.prepare(QStringLiteral("update QV_OPTIONS set OP_NAME = ?, OP_VALUE = ? where OP_CODE = %1").arg(kLDAPPasswordCode));
    u.addBindValue(QStringLiteral("LDAPPassword"));
    u.addBindValue(newValue);
  } else {
    QSqlQuery k(aDB);
    // The next free key is the highest plus one, or 1 when the table is empty. A failed read
    // leaves through fail, which also rolls back the password already updated.
    if (!k.exec(QStringLiteral("select coalesce(max(OP_KEY), 0) + 1 from QV_OPTIONS")) || !k.next())
      return fail(k);
    const int key = k.value(0).toInt();
    k.finish();
    u.prepare(QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (?, ?, ?, %1)")
                  .arg(kLDAPPasswordCode));
    u.addBindValue(key);
    u.addBindValue(QStringLiteral("LDAPPassword"));
    u.addBindValue(newValue);
  }
  if (!u.exec())
    return fail(u);
  QSqlQuery s(aDB);
  // Written last but in the same transaction: a stamp without the new passwords would make later
  // runs skip them, and new passwords without the stamp would be decoded wrongly next time.
  if (!s.exec(QStringLiteral("update QV_UTIL set UT_MINVER_MAJOR = %1, UT_MINVER_MINOR = %2")
                  .arg(SQLExponentNumber(TConverter::kStampMajor), SQLExponentNumber(TConverter::kStampMinor))))
    return fail(s);
  if (!aDB.commit()) {
    // The error is read before the rollback, which could replace it on the connection.
    aError = aDB.lastError().text();
    aDB.rollback();
    return false;
  }
  aDone = true;
  return true;
}

// The caller's reader is used only during construction and is not kept. With a null pointer a
// local reader serves instead. The connection object is created here but opened only by ConvertDB.
TConverter::TConverter(TQVRegRdr *aReader)
    : FConnection(std::make_unique<TQVADOConnection>())
{
  if (aReader) {
    LoadRegisteredDBs(*aReader);
  } else {
    TQVRegRdr reader;
    LoadRegisteredDBs(reader);
  }
}

TConverter::~TConverter()
{
  FConnection->Close();
}

// Compares major first, then minor, with a small tolerance because both are stored as
// floating-point numbers. With a stamp of 9 and 2, the pair 8 and 7 is below, 9 and 1 is below,
// and 9 and 2 is not.
bool TConverter::BelowStamp(double aMajor, double aMinor)
{
  constexpr double eps = 1e-9;
  return aMajor < kStampMajor - eps || (std::fabs(aMajor - kStampMajor) <= eps && aMinor < kStampMinor - eps);
}

bool TConverter::Convertible(TADOProviderType aType)
{
  return aType == ptMSSQL || aType == ptMySQL || aType == ptPostgreSQL;
}

void TConverter::LoadRegisteredDBs(TQVRegRdr &aReader)
{
  const QStringList names = aReader.DBList();
  for (const QString &name : names) {
    const TADOProviderType type = TQVDBConnectString::GetProviderTypeFromString(aReader.GetDBProvider(name));
    // A database that cannot be converted is not added to FDBs; a message giving the reason goes
    // into fNotListed instead.
    if (!Convertible(type)) {
      fNotListed << (type == ptSQLite
                         ? tr("%1: a SQLite database keeps its text in Unicode already; it needs no conversion.")
                               .arg(name)
                         : tr("%1: a %2 database cannot be converted here.")
                               .arg(name, TQVDBConnectString::ProviderText(type)));
      continue;
    }
    TDBInfo *db = AddDB();
    db->FDBUserName = name;
    db->FDBName = aReader.GetDBName(name);
    db->FProviderType = type;
    db->FServer = aReader.GetDBServer(name);
    db->FUserName = aReader.GetDBUserName(name);
    db->FPassword = aReader.GetDBPassword(name);
  }
}

// The entry lives on the heap, so the returned pointer stays good when the list grows. The list
// keeps ownership; callers must not delete it.
TDBInfo *TConverter::AddDB()
{
  FDBs.push_back(std::make_unique<TDBInfo>());
  return FDBs.back().get();
}

// An index outside the list gives a null pointer, which ConvertDB accepts and reports as a
// failure.
TDBInfo *TConverter::GetDBs(int aIndex) const
{
  return aIndex >= 0 && aIndex < GetDBsCount() ? FDBs[size_t(aIndex)].get() : nullptr;
}

// The callback is optional. The SQL Server and MariaDB routes signal their end with an empty step
// and aDone equal to aTotal.
void TConverter::progress(const QString &aStep, int aDone, int aTotal)
{
  if (fProgress)
    fProgress(aStep, aDone, aTotal);
}

// The name must match exactly, case included, and the first entry that bears it is used.
bool TConverter::ConvertDB(const QString &aDBUserName, QString &aError)
{
  for (const auto &db : FDBs)
    if (db->FDBUserName == aDBUserName)
      return ConvertDB(db.get(), aError);
  aError = QStringLiteral("Unknown error");
  return false;
}

// Runs one conversion from connecting to closing. aError starts with a general text so that an
// early failure is never silent, and it is empty on success.
bool TConverter::ConvertDB(TDBInfo *aDB, QString &aError)
{
  aError = QStringLiteral("Unknown error");
  if (!aDB)
    return false;
  // LoadRegisteredDBs does not list SQLite databases, so this serves entries filled in another
  // way. It has to come before the Convertible test, which would refuse them.
  if (aDB->FProviderType == ptSQLite) {
    // SQLite keeps every text as Unicode.
    aError.clear();
    return true;
  }
  if (!Convertible(aDB->FProviderType)) {
    aError = tr("Only SQL Server, PostgreSQL and MariaDB databases can be converted to Unicode; \"%1\" is a %2 "
                "database.")
                 .arg(aDB->FDBUserName, TQVDBConnectString::ProviderText(aDB->FProviderType));
    return false;
  }
  TQVADOConnection &con = *FConnection;
  // The connection is shared by successive conversions, so it is closed and its old errors cleared
  // first; a leftover error would make the check after Open fail for a database that opened well.
  con.Close();
  con.ConnectErrors.clear();
  con.SetDatabaseName(aDB->FDBName);
  con.SetProviderType(aDB->FProviderType);
  con.SetServer(aDB->FServer);
  con.SetUserName(aDB->FUserName);
  con.SetPassword(aDB->FPassword);
  progress(tr("Connecting to %1").arg(aDB->FDBUserName), 0, 1);
  con.Open();
  // Both conditions are needed: errors may have been collected, or the connection may simply not
  // be open without a text to show.
  if (!con.ConnectErrors.isEmpty() || !con.Connected()) {
    aError = con.ConnectErrors.isEmpty() ? tr("The database could not be opened.") : con.ConnectErrors;
    con.Close();
    return false;
  }
  bool ok = false;
  QString error;
  // An exception derived from std::exception is turned into an ordinary failure here, so that the
  // connection is still closed and the caller gets a message.
  try {
    switch (aDB->FProviderType) {
    case ptMSSQL:
      ok = convertSqlServer(error);
      break;
    case ptMySQL:
      ok = convertMariaDB(error);
      break;
    // Only PostgreSQL can reach the default, because Convertible has let just three types through.
    // A type added there needs its own case here.
    default:
      ok = convertPostgreSQL(*aDB, error);
      break;
    }
  } catch (const std::exception &e) {
    ok = false;
    error = QString::fromLocal8Bit(e.what());
  }
  con.Close();
  aError = ok ? QString() : (error.isEmpty() ? QStringLiteral("Unknown error") : error);
  return ok;
}

// Stops at the first failure and puts the database's name before the error. Databases handled
// earlier in the list stay converted.
bool TConverter::ConvertAllDBs()
{
  fLastError.clear();
  for (const auto &db : FDBs) {
    QString error;
    if (!ConvertDB(db.get(), error)) {
      fLastError = db->FDBUserName + QStringLiteral(": ") + error;
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// SQL Server: one batch built from the catalog

bool TConverter::convertSqlServer(QString &aError)
{
  TQVADOConnection &con = *FConnection;
  QSqlDatabase db = con.Database();
  {
    QSqlQuery q(db);
    if (!q.exec(TdmConvertQueries::aqFieldCount_SQLServer()) || !q.next()) {
      aError = sqlError(q);
      return false;
    }
    // No single-byte column is left, so the run ends here as a success without building a batch.
    if (q.value(0).toInt() == 0)
      return true;
  }
  TSqlServerCatalog catalog;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(TdmConvertQueries::ColumnsQuery())) {
    aError = sqlError(q);
    return false;
  }
  // Values are taken by position, here and in the loops below, so each loop must follow the select
  // list of its query in TdmConvertQueries.
  while (q.next()) {
    TSqlServerColumn c;
    c.Schema = q.value(0).toString();
    c.Table = q.value(1).toString();
    c.Column = q.value(2).toString();
    c.SystemTypeId = q.value(3).toInt();
    c.MaxLength = q.value(4).toInt();
    c.Collation = q.value(5).toString();
    c.Nullable = q.value(6).toBool();
    catalog.Columns.push_back(c);
  }
  if (!q.exec(TdmConvertQueries::IndexesQuery())) {
    aError = sqlError(q);
    return false;
  }
  while (q.next()) {
    TSqlServerIndex i;
    i.Schema = q.value(0).toString();
    i.Table = q.value(1).toString();
    i.Name = q.value(2).toString();
    i.Type = q.value(3).toInt();
    i.PrimaryKey = q.value(4).toBool();
    i.UniqueConstraint = q.value(5).toBool();
    i.Unique = q.value(6).toBool();
    i.PadIndex = q.value(7).toBool();
    i.FillFactor = q.value(8).toInt();
    i.IgnoreDupKey = q.value(9).toBool();
    i.AllowRowLocks = q.value(10).toBool();
    i.AllowPageLocks = q.value(11).toBool();
    i.Filter = q.value(12).toString();
    i.DataSpace = q.value(13).toString();
    catalog.Indexes.push_back(i);
  }
  if (!q.exec(TdmConvertQueries::IndexColumnsQuery())) {
    aError = sqlError(q);
    return false;
  }
  while (q.next()) {
    // An index name is unique only within its table, so schema, table and name are all compared.
    // Rows for indexes not loaded above find no match and are dropped. Appending keeps the order
    // of the query, which is the key order.
    for (TSqlServerIndex &i : catalog.Indexes) {
      if (i.Schema == q.value(0).toString() && i.Table == q.value(1).toString() && i.Name == q.value(2).toString()) {
        i.Columns.push_back({q.value(3).toString(), q.value(4).toBool(), q.value(5).toBool()});
        break;
      }
    }
  }
  if (!q.exec(TdmConvertQueries::ForeignKeysQuery())) {
    aError = sqlError(q);
    return false;
  }
  while (q.next()) {
    TSqlServerForeignKey f;
    f.Schema = q.value(0).toString();
    f.Table = q.value(1).toString();
    f.Name = q.value(2).toString();
    f.RefSchema = q.value(3).toString();
    f.RefTable = q.value(4).toString();
    f.OnDelete = q.value(5).toString();
    f.OnUpdate = q.value(6).toString();
    f.Disabled = q.value(7).toBool();
    f.NotTrusted = q.value(8).toBool();
    catalog.ForeignKeys.push_back(f);
  }
  if (!q.exec(TdmConvertQueries::ForeignKeyColumnsQuery())) {
    aError = sqlError(q);
    return false;
  }
  while (q.next()) {
    for (TSqlServerForeignKey &f : catalog.ForeignKeys) {
      if (f.Schema == q.value(0).toString() && f.Table == q.value(1).toString() && f.Name == q.value(2).toString()) {
        // Both lists grow together from the same row, which keeps referencing and referenced
        // columns paired for AddForeignKeyStatement.
        f.Columns << q.value(3).toString();
        f.RefColumns << q.value(4).toString();
        break;
      }
    }
  }
  if (!q.exec(TdmConvertQueries::ViewsQuery())) {
    aError = sqlError(q);
    return false;
  }
  while (q.next())
    catalog.Views << q.value(0).toString();

  // The passwords are read now and written by the batch, under the same
  // stamp condition, so that the columns, the passwords and the stamp
  // change together or not at all.
  TSqlServerPasswordUpdate passwords;
  if (!q.exec(QStringLiteral("select UT_MDP, UT_MINVER_MAJOR, UT_MINVER_MINOR from QV_UTIL")) || !q.next()) {
    // A missing row is not a driver error, so it gets a message of its own.
    aError = q.lastError().isValid() ? sqlError(q) : tr("The database has no QV_UTIL row.");
    return false;
  }
  const QString mdp = q.value(0).toString();
  // When the database is stamped, passwords.Present stays false and the batch is built without the
  // password part.
  const bool stamped = !BelowStamp(q.value(1).toDouble(), q.value(2).toDouble());
  if (!stamped) {
    // Checked before the batch is built, so that leaving here costs no rollback.
    if (TQVEncryption::PassPhrase().isEmpty()) {
      aError = tr("No pass phrase is set up for this installation, so the stored passwords cannot be re-encoded. "
                  "Nothing was changed.");
      return false;
    }
    QString option;
    if (q.exec(QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = %1").arg(kLDAPPasswordCode)) && q.next())
      option = q.value(0).toString();
    passwords.Present = true;
    passwords.MinMajor = kStampMajor;
    passwords.MinMinor = kStampMinor;
    passwords.MDP = TQVEncryption::EncodeString(TQVEncryption::OldDecodeString(mdp));
    passwords.LDAPPassword = TQVEncryption::EncodeString(TQVEncryption::OldDecodeString(option));
  }
  // Ends the last read before the batch runs on the same connection.
  q.finish();
  progress(tr("Converting %n column(s)", nullptr, int(catalog.Columns.size())), 0, 1);
  QString error;
  if (!con.ExecuteSQL(TdmConvertQueries::aqConvertDB_SQLServer(catalog, passwords), error)) {
    aError = error;
    return false;
  }
  progress(QString(), 1, 1);
  return true;
}

// ---------------------------------------------------------------------------
// MariaDB: each table converted to utf8mb4 in place

bool TConverter::convertMariaDB(QString &aError)
{
  TQVADOConnection &con = *FConnection;
  QSqlDatabase db = con.Database();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // Columns without a character set, such as numbers and binary data, do not count, and views are
  // left out by the table type. A column in the older three-byte utf8 does count, as its set is
  // not utf8mb4.
  if (!q.exec(QStringLiteral(
          "select distinct c.TABLE_NAME from information_schema.COLUMNS c join information_schema.TABLES t "
          "on t.TABLE_SCHEMA = c.TABLE_SCHEMA and t.TABLE_NAME = c.TABLE_NAME "
          "where c.TABLE_SCHEMA = database() and t.TABLE_TYPE = 'BASE TABLE' "
          "and c.CHARACTER_SET_NAME is not null and c.CHARACTER_SET_NAME <> 'utf8mb4' order by c.TABLE_NAME"))) {
    aError = sqlError(q);
    return false;
  }
  QStringList tables;
  while (q.next())
    tables << q.value(0).toString();
  if (tables.isEmpty())
    return true;

  // Every index must still fit once its text takes four bytes a
  // character; one that would not stops the run before anything changes.
  if (!q.exec(QStringLiteral(
          "select s.TABLE_NAME, s.INDEX_NAME, s.SUB_PART, c.CHARACTER_MAXIMUM_LENGTH, c.CHARACTER_SET_NAME, "
          "c.DATA_TYPE from information_schema.STATISTICS s join information_schema.COLUMNS c "
          "on c.TABLE_SCHEMA = s.TABLE_SCHEMA and c.TABLE_NAME = s.TABLE_NAME and c.COLUMN_NAME = s.COLUMN_NAME "
          "where s.TABLE_SCHEMA = database() order by s.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX"))) {
    aError = sqlError(q);
    return false;
  }
  QHash<QString, qint64> keyBytes;
  QHash<QString, QString> keyNames;
  const QSet<QString> tableSet(tables.begin(), tables.end());
  while (q.next()) {
    const QString table = q.value(0).toString();
    if (!tableSet.contains(table))
      continue;
    // The table is part of the key because index names repeat between tables; each primary key,
    // for one, is called PRIMARY.
    const QString key = table + QChar(0) + q.value(1).toString();
    keyNames[key] = QStringLiteral("%1 (%2)").arg(q.value(1).toString(), table);
    // A column without a character set is counted at a flat 8 bytes.
    qint64 bytes = 8;
    if (!q.value(4).isNull()) {
      // A prefix index stores only its first SUB_PART characters, so that length is used when
      // there is one. An index over a varchar(255) and an int is counted as 255 * 4 + 8 = 1028
      // bytes.
      const qint64 chars = q.value(2).isNull() ? q.value(3).toLongLong() : q.value(2).toLongLong();
      bytes = chars * 4;
    }
    keyBytes[key] += bytes;
  }
  for (auto it = keyBytes.cbegin(); it != keyBytes.cend(); ++it) {
    // The limit itself is allowed: a single varchar(768) needs exactly 3072 bytes and passes,
    // while varchar(769) needs 3076 and stops the run.
    if (it.value() > kMariaDBKeyLimit) {
      aError = tr("The index %1 would need %2 bytes in Unicode, more than the %3 bytes an index may have. Shorten "
                  "its columns or its prefix and convert again; nothing was changed.")
                   .arg(keyNames.value(it.key()))
                   .arg(it.value())
                   .arg(kMariaDBKeyLimit);
      return false;
    }
  }

  // A table definition commits on its own on MariaDB: the passwords go
  // first, so a run stopped between tables never encodes them twice.
  bool done = false;
  // The value of done is not looked at: passwords encoded now and passwords encoded by an earlier
  // run are equally good for going on.
  if (!QVReencodePasswords(db, done, aError))
    return false;

  const int total = int(tables.size());
  for (int i = 0; i < total; ++i) {
    progress(tr("Converting table %1").arg(tables[i]), i, total);
    QString error;
    // This form of alter table converts the existing columns as well as the table's default;
    // setting the default alone would leave the stored text as it is.
    if (!con.ExecuteSQL(QStringLiteral("alter table ") + myIdent(tables[i]) +
                            QStringLiteral(" convert to character set utf8mb4"),
                        error)) {
      // Tables before this one stay converted, so the message names the table where the run
      // stopped.
      aError = tr("Table %1: %2").arg(tables[i], error);
      return false;
    }
  }
  QString error;
  // The database's default is changed last, so that tables created later start out in utf8mb4. The
  // name is asked from the server, which gives it as the connection sees it.
  if (!q.exec(QStringLiteral("select database()")) || !q.next() ||
      !con.ExecuteSQL(QStringLiteral("alter database ") + myIdent(q.value(0).toString()) +
                          QStringLiteral(" character set utf8mb4"),
                      error)) {
    // An empty error means that ExecuteSQL gave no text, either because the query before it failed
    // or because it had none, so the query's own error is used.
    aError = error.isEmpty() ? sqlError(q) : error;
    return false;
  }
  progress(QString(), total, total);
  return true;
}

// ---------------------------------------------------------------------------
// PostgreSQL: a copy in UTF8 that takes the database's place

bool TConverter::convertPostgreSQL(const TDBInfo &aDB, QString &aError)
{
  TQVADOConnection &con = *FConnection;
  QSqlQuery q(con.Database());
  // Host and port come from the server's side of the connection. Both are null over a Unix-domain
  // socket, which gives an empty host and port 0.
  if (!q.exec(QStringLiteral("select current_database(), pg_encoding_to_char(d.encoding), d.datcollate, "
                             "host(inet_server_addr()), inet_server_port() from pg_database d "
                             "where d.datname = current_database()")) ||
      !q.next()) {
    aError = sqlError(q);
    return false;
  }
  TQVPgSource source;
  source.DatabaseName = q.value(0).toString();
  source.Encoding = q.value(1).toString();
  source.Collate = q.value(2).toString();
  source.Host = q.value(3).toString();
  source.Port = q.value(4).isNull() ? 0 : q.value(4).toInt();
  // The login comes from the registered entry, because the copying routine is given no open
  // connection.
  source.UserName = aDB.FUserName;
  source.Password = aDB.FPassword;
  q.finish();
  // A database already in UTF8 needs no copy and counts as a success.
  if (source.Encoding.compare(QStringLiteral("UTF8"), Qt::CaseInsensitive) == 0)
    return true;
  // The copy needs the database to itself.
  con.Close();
  // Receives the progress callback itself, not the progress method, so it may be passed an empty
  // one.
  return QVCopyPostgreSQLToUnicode(source, fProgress, aError);
}
