/*
 * Replaces a PostgreSQL database with a UTF8 copy of itself. One admin connection closes the
 * source to writes, ends its sessions and does the drops and renames, while pg_dump, createdb and
 * pg_restore run as child processes that log in through a pass file in a temporary folder. Two
 * short-lived connections then compare source and copy, and the passwords are re-encoded in the
 * copy alone. The source is renamed only once the copy has passed these steps, so an earlier
 * failure needs no more than dropping the copy and lifting the write block.
 */
#include "PgUnicodeCopy.h"

#include "Converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QVersionNumber>
#include <functional>
#include <map>
#include <memory>

namespace {

// Uses the TConverter context, so these free functions look up their texts among that class's
// translations.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TConverter", aText);
}

// Database and table names cannot be bound as query values, so they are quoted into the statement:
// a"b becomes "a""b". Quoting also keeps upper-case letters, which PostgreSQL would otherwise fold
// to lower case.
QString pgIdent(const QString &aName)
{
  return u'"' + QString(aName).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString passField(const QString &aText)
{
  QString t = aText;
  // Backslashes go first; the other way round, the ones added before colons would be doubled too.
  // a:b\c becomes a\:b\\c.
  t.replace(u'\\', QStringLiteral("\\\\"));
  t.replace(u':', QStringLiteral("\\:"));
  return t;
}

// A native connection of the converter to one database of the server.
class TPgConnection
{
public:
  // The random name keeps connections apart, since the admin, source and copy connections are open
  // at the same time. A failed open does not throw; callers must check Error() before using DB().
  TPgConnection(const TQVPgSource &aSource, const QString &aDatabase)
      : fName(QStringLiteral("qv_pgcopy_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), fName);
    if (!aSource.Host.isEmpty())
      db.setHostName(aSource.Host);
    if (aSource.Port > 0)
      db.setPort(aSource.Port);
    db.setDatabaseName(aDatabase);
    db.setUserName(aSource.UserName);
    db.setPassword(aSource.Password);
    if (!db.open())
      fError = db.lastError().text();
  }
  ~TPgConnection()
  {
    {
      // The inner block ends this handle before removeDatabase, which needs every handle and query
      // on the connection to be gone. The false stops database() from opening a closed connection
      // again.
      QSqlDatabase db = QSqlDatabase::database(fName, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(fName);
  }
  QSqlDatabase DB() const { return QSqlDatabase::database(fName, false); }
  const QString &Error() const { return fError; }

private:
  QString fName;
  QString fError;
};

// Fills aCounts with one entry per table, keyed by the quoted schema.table, so comparing two such
// maps finds missing tables as well as differing counts. The map is not cleared first, and after a
// failure it may be partly filled.
bool tableCounts(QSqlDatabase aDB, std::map<QString, qint64> &aCounts, QString &aError,
                 const std::function<void(const QString &)> &aStep)
{
  QSqlQuery q(aDB);
  if (!q.exec(QStringLiteral("select schemaname, tablename from pg_tables where schemaname not in "
                             "('pg_catalog', 'information_schema') order by schemaname, tablename"))) {
    aError = q.lastError().text();
    return false;
  }
  QStringList tables;
  while (q.next())
    tables << pgIdent(q.value(0).toString()) + u'.' + pgIdent(q.value(1).toString());
  for (const QString &t : tables) {
    aStep(t);
    QSqlQuery c(aDB);
    if (!c.exec(QStringLiteral("select count(*) from ") + t) || !c.next()) {
      aError = c.lastError().text();
      return false;
    }
    aCounts[t] = c.value(0).toLongLong();
  }
  return true;
}

} // namespace

QString QVPgTool(const QString &aName)
{
  QVersionNumber best;
  QString found;
  const QDir lib(QStringLiteral("/usr/lib/postgresql"));
  for (const QString &v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString path = lib.filePath(v + QStringLiteral("/bin/") + aName);
    // Versions compare as numbers, so 10 beats 9.6, which a text comparison would get wrong. A
    // folder name that does not start with a number gives a null version, which is never greater
    // than best, and is skipped.
    const QVersionNumber n = QVersionNumber::fromString(v);
    if (QFile::exists(path) && n > best) {
      best = n;
      found = path;
    }
  }
  return found.isEmpty() ? QStandardPaths::findExecutable(aName) : found;
}

QString QVPgPassLine(const QString &aHost, int aPort, const QString &aDB, const QString &aUser,
                     const QString &aPassword)
{
  // An empty host or database and a port of 0 become the wildcard *, so user qv with password a:b
  // and nothing else gives *:*:*:qv:a\:b.
  return QStringList{aHost.isEmpty() ? QStringLiteral("*") : passField(aHost),
                     aPort > 0 ? QString::number(aPort) : QStringLiteral("*"),
                     aDB.isEmpty() ? QStringLiteral("*") : passField(aDB), passField(aUser), passField(aPassword)}
      .join(u':');
}

bool QVCopyPostgreSQLToUnicode(const TQVPgSource &aSource,
                               const std::function<void(const QString &, int, int)> &aProgress, QString &aError)
{
  // The total is fixed at 6. The same aDone may be reported more than once, as for each table
  // counted in step 3.
  auto step = [&](const QString &aText, int aDone) {
    if (aProgress)
      aProgress(aText, aDone, 6);
  };
  const QString enc = aSource.Encoding.toUpper();
  if (enc != QLatin1String("LATIN1") && enc != QLatin1String("WIN1252") && enc != QLatin1String("SQL_ASCII")) {
    aError = tr("The database is in the %1 encoding; only LATIN1, WIN1252 and SQL_ASCII databases are converted.")
                 .arg(aSource.Encoding);
    return false;
  }
  const QString name = aSource.DatabaseName;
  const QString keep = name + QStringLiteral("_pre_unicode");
  const QString copy = name + QStringLiteral("_unicode_new");
  const QString tools[] = {QVPgTool(QStringLiteral("pg_dump")), QVPgTool(QStringLiteral("createdb")),
                           QVPgTool(QStringLiteral("pg_restore"))};
  for (const QString &t : tools) {
    if (t.isEmpty()) {
      aError = tr("The PostgreSQL client programs (pg_dump, createdb, pg_restore) are not installed; install the "
                  "package postgresql-client.");
      return false;
    }
  }

  // Connected to the postgres database because PostgreSQL refuses to rename or drop the database a
  // session is connected to.
  TPgConnection admin(aSource, QStringLiteral("postgres"));
  if (!admin.Error().isEmpty()) {
    aError = admin.Error();
    return false;
  }
  {
    QSqlQuery q(admin.DB());
    q.prepare(QStringLiteral("select datname from pg_database where datname = ?"));
    q.addBindValue(keep);
    if (!q.exec()) {
      aError = q.lastError().text();
      return false;
    }
    // Checked before any work: the source is renamed to this name at the end, and that would fail
    // if it were taken.
    if (q.next()) {
      aError = tr("The database \"%1\" already exists; it may hold the copy of an earlier conversion. Rename or "
                  "drop it and convert again.")
                   .arg(keep);
      return false;
    }
    // What an interrupted earlier run left is only a partial copy.
    if (!QSqlQuery(admin.DB()).exec(QStringLiteral("drop database if exists ") + pgIdent(copy))) {
      aError = tr("An earlier copy \"%1\" could not be removed.").arg(copy);
      return false;
    }
  }

  // From the dump to the rename no client may write to the database: a
  // late write would land only in the copy that is kept. New sessions only
  // read from here on, and the open ones are ended. The kept database stays
  // so; a failure opens it to writes again.
  step(tr("Closing \"%1\" to changes: its sessions are ended and new ones may only read until the conversion "
          "is done")
           .arg(name),
       0);
  // The result is not checked here; whether the sessions are really gone is decided by the wait
  // before the rename.
  const auto endSessions = [&] {
    QSqlQuery t(admin.DB());
    t.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = ? and pid <> "
                             "pg_backend_pid()"));
    t.addBindValue(name);
    t.exec();
  };
  // This default applies only to sessions that start later, so it has to be set before the open
  // ones are ended; a client that reconnects at once then gets the read-only default.
  if (!QSqlQuery(admin.DB()).exec(QStringLiteral("alter database ") + pgIdent(name) +
                                  QStringLiteral(" set default_transaction_read_only = on"))) {
    aError = tr("The database \"%1\" could not be closed to changes (it is unchanged).").arg(name);
    return false;
  }
  endSessions();
  // While this is true, each return from here on lifts the write block through the guard below.
  // The guard is declared after admin, so it runs before that connection closes.
  bool reopen = true;
  struct TOnExit
  {
    std::function<void()> Run;
    ~TOnExit() { Run(); }
  } reopenOnFailure{[&] {
    if (reopen)
      QSqlQuery(admin.DB()).exec(QStringLiteral("alter database ") + pgIdent(name) +
                                 QStringLiteral(" reset default_transaction_read_only"));
  }};

  QTemporaryDir work;
  if (!work.isValid()) {
    aError = tr("No temporary folder for the copy: %1").arg(work.errorString());
    return false;
  }
  QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString passFile = work.filePath(QStringLiteral("pgpass"));
  {
    // The permissions are narrowed before the password is written, and libpq ignores a pass file
    // that group or others can read. The database field is left as a wildcard because the tools
    // connect to more than one database.
    QFile f(passFile);
    if (!f.open(QIODevice::WriteOnly) ||
        !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write((QVPgPassLine(aSource.Host, aSource.Port, QString(), aSource.UserName, aSource.Password) +
                 u'\n').toUtf8()) < 0) {
      aError = tr("The pass file for the PostgreSQL tools could not be written.");
      return false;
    }
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSFILE"), passFile);
  // libpq prefers PGPASSWORD to the pass file, so an inherited value would override the password
  // written there.
  env.remove(QStringLiteral("PGPASSWORD"));
  env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
  QStringList conn;
  if (!aSource.Host.isEmpty())
    conn << QStringLiteral("--host=") + aSource.Host;
  if (aSource.Port > 0)
    conn << QStringLiteral("--port=") + QString::number(aSource.Port);
  // Without a usable password the tool now fails instead of waiting for input that nobody can
  // give.
  conn << QStringLiteral("--username=") + aSource.UserName << QStringLiteral("--no-password");

  // Runs one tool to its end and returns true only for a normal exit with code 0. aOut receives
  // its output and error text together, or the reason it did not start.
  auto run = [&](const QString &aProgram, const QStringList &aArgs, QString &aOut) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(aProgram, aArgs);
    if (!p.waitForStarted()) {
      aOut = p.errorString();
      return false;
    }
    // The window keeps answering while the tool works.
    while (!p.waitForFinished(200))
      QCoreApplication::processEvents();
    aOut = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  auto dropCopy = [&]() { QSqlQuery(admin.DB()).exec(QStringLiteral("drop database if exists ") + pgIdent(copy)); };

  const QString dump = work.filePath(QStringLiteral("db.dump"));
  QString out;
  step(tr("Copying %1").arg(name), 0);
  QStringList dumpArgs = conn;
  dumpArgs << QStringLiteral("--format=custom") << QStringLiteral("--file=") + dump;
  // SQL_ASCII keeps bytes as the clients wrote them: the older release
  // wrote Windows-1252, so the dump is labelled as such and converted on
  // restore.
  if (enc == QLatin1String("SQL_ASCII"))
    dumpArgs << QStringLiteral("--encoding=WIN1252");
  dumpArgs << QStringLiteral("--dbname=") + name;
  if (!run(tools[0], dumpArgs, out)) {
    aError = tr("pg_dump failed: %1").arg(out);
    return false;
  }
  step(tr("Creating the Unicode database"), 1);
  QStringList createArgs = conn;
  // template0 is the template PostgreSQL lets be copied with an encoding and locale other than its
  // own.
  createArgs << QStringLiteral("--encoding=UTF8") << QStringLiteral("--template=template0");
  // The same sort order, in its UTF-8 form; C and POSIX suit any encoding.
  const QString collate = aSource.Collate;
  // de_DE.ISO-8859-1 becomes de_DE.UTF-8. A name without a dot, such as de_DE, passes no locale,
  // and createdb takes the template's.
  if (collate == QLatin1String("C") || collate == QLatin1String("POSIX"))
    createArgs << QStringLiteral("--locale=") + collate;
  else if (collate.contains(u'.'))
    createArgs << QStringLiteral("--locale=") + collate.section(u'.', 0, 0) + QStringLiteral(".UTF-8");
  // The -- ends the options, so a database name that starts with a dash is still read as a name.
  createArgs << QStringLiteral("--") << copy;
  if (!run(tools[1], createArgs, out)) {
    aError = tr("createdb failed: %1").arg(out);
    return false;
  }
  step(tr("Loading the copy"), 2);
  QStringList restoreArgs = conn;
  // By default pg_restore carries on after an error; this makes the first one fail the run.
  restoreArgs << QStringLiteral("--exit-on-error") << QStringLiteral("--dbname=") + copy << dump;
  if (!run(tools[2], restoreArgs, out)) {
    dropCopy();
    aError = tr("pg_restore failed (the database is unchanged): %1").arg(out);
    return false;
  }

  step(tr("Comparing the row counts"), 3);
  std::map<QString, qint64> before, after;
  {
    TPgConnection oldDB(aSource, name);
    TPgConnection newDB(aSource, copy);
    QString error = oldDB.Error().isEmpty() ? newDB.Error() : oldDB.Error();
    auto tableStep = [&](const QString &aTable) { step(tr("Counting the rows of %1").arg(aTable), 3); };
    // Each stage runs only while error is empty, so the first failure skips the rest and its text
    // is the one reported.
    if (error.isEmpty() && tableCounts(oldDB.DB(), before, error, tableStep))
      tableCounts(newDB.DB(), after, error, tableStep);
    if (error.isEmpty() && before != after)
      error = tr("The copy does not hold the same rows as the database (the database is unchanged).");
    if (error.isEmpty()) {
      step(tr("Re-encoding the stored passwords"), 4);
      bool done = false;
      QVReencodePasswords(newDB.DB(), done, error);
    }
    if (!error.isEmpty()) {
      aError = error;
      // The handles close before the copy can be dropped.
    }
  }
  // Tests the caller's aError, since the local error is out of scope, so aError must be empty when
  // the function is called.
  if (!aError.isEmpty()) {
    dropCopy();
    return false;
  }

  step(tr("Putting the Unicode database in place"), 5);
  endSessions();
  QSqlQuery q(admin.DB());
  q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and pid <> pg_backend_pid() and backend_type = 'client backend'"));
  // An ended session leaves the list a moment after it was told to end.
  bool alone = false;
  // Up to 50 tries 100 ms apart, about five seconds. The name is bound anew for each run, and a
  // failed query leaves alone false, which counts as still in use.
  for (int wait = 0; wait < 50 && !alone; ++wait) {
    q.addBindValue(name);
    if (!q.exec() || !q.next())
      break;
    alone = q.value(0).toInt() == 0;
    q.finish();
    if (!alone)
      QThread::msleep(100);
  }
  if (!alone) {
    dropCopy();
    aError = tr("Other sessions are using the database \"%1\"; close them and convert again (the database is "
                "unchanged).")
                 .arg(name);
    return false;
  }
  q.finish();
  // From this rename until the next one no database carries the original name, so clients cannot
  // connect to it.
  if (!QSqlQuery(admin.DB()).exec(QStringLiteral("alter database ") + pgIdent(name) + QStringLiteral(" rename to ") +
                                  pgIdent(keep))) {
    dropCopy();
    aError = tr("The database could not be renamed (it is unchanged).");
    return false;
  }
  // The kept database is the one renamed now; it stays closed to changes.
  reopen = false;
  QSqlQuery r(admin.DB());
  if (!r.exec(QStringLiteral("alter database ") + pgIdent(copy) + QStringLiteral(" rename to ") + pgIdent(name))) {
    aError = r.lastError().text();
    // The original gets its name back before the guard runs, because the guard's statement
    // addresses the database by that name.
    QSqlQuery(admin.DB()).exec(QStringLiteral("alter database ") + pgIdent(keep) + QStringLiteral(" rename to ") +
                               pgIdent(name));
    reopen = true;
    dropCopy();
    return false;
  }
  // The empty text with 6 of 6 reports the end.
  step(QString(), 6);
  return true;
}
