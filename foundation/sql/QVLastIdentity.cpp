#include "QVLastIdentity.h"

QString QVLastIdentityStatement(TADOProviderType aType)
{
  switch (aType) {
  case ptSQLite:
    return QStringLiteral("SELECT last_insert_rowid()");
  case ptMySQL:
    return QStringLiteral("SELECT LAST_INSERT_ID()");
  case ptMSSQL:
    // The insert runs as a batch of its own, past which SCOPE_IDENTITY
    // does not reach; the tables asked about have no trigger that numbers
    // other rows.
    return QStringLiteral("SELECT @@IDENTITY");
  case ptPostgreSQL:
    // The sequence's rule or the column's own sequence, whichever numbered it.
    return QStringLiteral("SELECT lastval()");
  default:
    return QString();
  }
}
