/*
 * Answers for a local SQL Server that is not there: filling a list and attaching fail, while the
 * name check really compares.
 */
#include "MSDEUtil.h"

bool TMSDEUtil::GetDBCollectionList(QStringList *aDBCollList, QString &aError)
{
  if (!aDBCollList)
    return true;
  aError = tr("A local SQL Server is not available on this computer.");
  return false;
}

bool TMSDEUtil::AttachDB(const QString &aDBName)
{
  Q_UNUSED(aDBName);
  return false;
}

// Both sides are upper-cased, so ".\vezmund" matches too.
bool TMSDEUtil::IsLocalServer(const QString &aServer, const QString &aComputerName)
{
  const QString up = aServer.trimmed().toUpper();
  const QString suffix = QLatin1Char('\\') + InstanceName();
  return up == aComputerName.toUpper() + suffix || up == QLatin1Char('.') + suffix ||
         up == QStringLiteral("(LOCAL)") + suffix;
}
