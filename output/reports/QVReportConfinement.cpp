#include "QVReportConfinement.h"

#include "QVDBAccess.h"

#include <QVariant>

#include <sqlite3.h>

namespace {

int authorizer(void *aSelf, int aAction, const char *aArg1, const char *aArg2, const char *aDB, const char *aContext)
{
  return static_cast<TQVSQLiteConfinement *>(aSelf)->Authorize(aAction, aArg1, aArg2, aDB, aContext);
}

int progress(void *aSelf)
{
  return static_cast<TQVSQLiteConfinement *>(aSelf)->Progress();
}

QString upper(const char *aText)
{
  return aText ? QString::fromUtf8(aText).toUpper() : QString();
}

} // namespace

TQVSQLiteConfinement::TQVSQLiteConfinement() = default;

TQVSQLiteConfinement::~TQVSQLiteConfinement()
{
  Uninstall();
}

bool TQVSQLiteConfinement::Install(TQVADOConnection *aCon)
{
  sqlite3 *db = aCon ? QVSQLiteHandle(aCon->Database()) : nullptr;
  if (!db)
    return false;
  // A statement prepared before (the host's own look at the schema) would
  // run again unchecked when a statement of the same text came.
  aCon->ClearPreparedStatements();
  fHandle = db;
  // The engine's own limits on what one statement may build, so that a
  // report cannot ask for a text of gigabytes.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 64 * 1024 * 1024);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_set_authorizer(db, &authorizer, this);
  sqlite3_progress_handler(db, 10000, &progress, this);
  return true;
}

void TQVSQLiteConfinement::Uninstall()
{
  if (!fHandle)
    return;
  auto *db = static_cast<sqlite3 *>(fHandle);
  sqlite3_set_authorizer(db, nullptr, nullptr);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  fHandle = nullptr;
}

void TQVSQLiteConfinement::Begin()
{
  fRefusal.clear();
  fCancel = false;
  fClock.start();
}

int TQVSQLiteConfinement::refuse(const QString &aWhy)
{
  if (fRefusal.isEmpty())
    fRefusal = aWhy;
  return SQLITE_DENY;
}

int TQVSQLiteConfinement::Progress()
{
  if (fCancel) {
    if (fRefusal.isEmpty())
      fRefusal = tr("The report's statement was cancelled.");
    return 1;
  }
  if (TimeLimitMs > 0 && fClock.isValid() && fClock.elapsed() > TimeLimitMs) {
    if (fRefusal.isEmpty())
      fRefusal = tr("The report's statement was stopped: it ran longer than %1 seconds.").arg(TimeLimitMs / 1000);
    return 1;
  }
  return 0;
}

bool TQVSQLiteConfinement::AllowedFunction(const QString &aName)
{
  // What reports compute with: texts, numbers, dates and aggregates. Left
  // out are the functions that load code, read the engine's own state or
  // build huge values (load_extension, fts3_tokenizer, sqlite_*,
  // randomblob, zeroblob, printf).
  static const QSet<QString> names = {
      QStringLiteral("abs"),         QStringLiteral("avg"),        QStringLiteral("ceil"),
      QStringLiteral("ceiling"),     QStringLiteral("char"),       QStringLiteral("coalesce"),
      QStringLiteral("count"),       QStringLiteral("date"),       QStringLiteral("datetime"),
      QStringLiteral("dense_rank"),  QStringLiteral("first_value"), QStringLiteral("floor"),
      QStringLiteral("glob"),        QStringLiteral("group_concat"), QStringLiteral("hex"),
      QStringLiteral("ifnull"),      QStringLiteral("iif"),        QStringLiteral("instr"),
      QStringLiteral("julianday"),   QStringLiteral("lag"),        QStringLiteral("last_value"),
      QStringLiteral("lead"),        QStringLiteral("length"),     QStringLiteral("like"),
      QStringLiteral("lower"),       QStringLiteral("ltrim"),      QStringLiteral("max"),
      QStringLiteral("min"),         QStringLiteral("mod"),        QStringLiteral("nth_value"),
      QStringLiteral("ntile"),       QStringLiteral("nullif"),     QStringLiteral("percent_rank"),
      QStringLiteral("cume_dist"),   QStringLiteral("power"),      QStringLiteral("pow"),
      QStringLiteral("rank"),        QStringLiteral("replace"),    QStringLiteral("round"),
      QStringLiteral("row_number"),  QStringLiteral("rtrim"),      QStringLiteral("sign"),
      QStringLiteral("strftime"),    QStringLiteral("substr"),     QStringLiteral("substring"),
      QStringLiteral("sum"),         QStringLiteral("time"),       QStringLiteral("total"),
      QStringLiteral("trim"),        QStringLiteral("trunc"),      QStringLiteral("typeof"),
      QStringLiteral("unicode"),     QStringLiteral("upper"),      QStringLiteral("unixepoch"),
  };
  return names.contains(aName.toLower());
}

int TQVSQLiteConfinement::Authorize(int aAction, const char *aArg1, const char *aArg2, const char *aDB,
                                    const char *aContext)
{
  if (Trusted)
    return SQLITE_OK;
  const QString name = upper(aArg1);
  switch (aAction) {
  case SQLITE_SELECT:
  case SQLITE_RECURSIVE:
    return SQLITE_OK;
  case SQLITE_FUNCTION:
    if (AllowedFunction(QString::fromUtf8(aArg2)))
      return SQLITE_OK;
    return refuse(tr("Reports may not use the function %1.").arg(QString::fromUtf8(aArg2)));
  case SQLITE_READ: {
    const QString context = upper(aContext);
    const QString db = aDB ? QString::fromUtf8(aDB).toLower() : QString();
    // Our secured views read their table and the rights tables.
    if (!context.isEmpty() && fSecretViews.contains(context))
      return SQLITE_OK;
    if (Refused.contains(name))
      return refuse(Refused.value(name));
    if (db == QLatin1String("temp"))
      return OwnViews.contains(name) || fSecretViews.contains(name) ? SQLITE_OK
                                                                    : refuse(tr("Reports may not read %1.").arg(name));
    // A use of a table that reads none of its columns (a join whose
    // columns the statement does not need, a WITH name) comes without the
    // view it was made for. It reads nothing of the rows, but it counts
    // them: a table whose rows the user may read only in part is counted
    // through its secured view alone, whose condition always reads a
    // column of it.
    if (aArg2 && !*aArg2 && !SecuredBy.contains(name))
      return Refused.contains(name) ? refuse(Refused.value(name)) : SQLITE_OK;
    if (SecuredBy.contains(name))
      return refuse(tr("%1 may be read only under its own name, where the rights of the user apply; "
                       "not through another schema's name, a view or a WITH name.")
                        .arg(name));
    if (Readable.contains(name))
      return SQLITE_OK;
    return refuse(tr("Reports may not read %1.").arg(name));
  }
  case SQLITE_INSERT:
  case SQLITE_UPDATE: {
    // The connection's own triggers queue the rows they let through.
    if (aContext && fSecretViews.contains(upper(aContext)))
      return SQLITE_OK;
    const TWrite w = Writable.value(name);
    // A trigger of the database keeps its own bookkeeping (the time stamp
    // of the contact whose phone was changed).
    const bool allowed = (aAction == SQLITE_INSERT ? w.Insert : w.Update) || (aContext && Writable.contains(name));
    if (!allowed) {
      if (Writable.isEmpty())
        return refuse(tr("A report may only read data; it may not change %1.").arg(name));
      return refuse(aAction == SQLITE_INSERT ? tr("You may not add rows to %1.").arg(name)
                                             : tr("You may not change rows of %1.").arg(name));
    }
    // A table whose rows the user may change only in part is written
    // through its view alone, whose triggers check each row.
    if (SecuredBy.contains(name) &&
        (!aDB || QString::fromUtf8(aDB).toLower() != QLatin1String("temp") || !ConfinedWrites.contains(name)))
      return refuse(tr("%1 may be changed only under its own name, where the rights of the user apply.").arg(name));
    return SQLITE_OK;
  }
  case SQLITE_DELETE:
    return refuse(tr("Invalid SQL Statement: Reports are not allowed to run Delete statements"));
  case SQLITE_ATTACH:
  case SQLITE_DETACH:
    return refuse(tr("Reports may not open other database files."));
  case SQLITE_PRAGMA:
    return refuse(tr("Reports may not change or read the database engine's settings (PRAGMA %1).").arg(name));
  case SQLITE_TRANSACTION:
  case SQLITE_SAVEPOINT:
    return refuse(tr("Reports may not begin or end transactions."));
  default:
    return refuse(tr("Reports may not change the database's design."));
  }
}

void TQVSQLiteConfinement::Seal()
{
  fSecretViews.clear();
  for (auto it = SecuredBy.cbegin(); it != SecuredBy.cend(); ++it)
    fSecretViews.insert(it.value().toUpper());
}
