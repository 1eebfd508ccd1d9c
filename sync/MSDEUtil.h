#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The local SQL Server instance that held remote copies on Windows. No
// such instance exists here (copies are SQLite files), so listing its
// databases fails with the reason and nothing can be attached.
class TMSDEUtil
{
  Q_DECLARE_TR_FUNCTIONS(TMSDEUtil)

public:
  TMSDEUtil() = delete;

  // Fills the list with the upper-cased names of the instance's databases;
  // false with the reason when the instance cannot be reached. A missing
  // list does nothing.
  static bool GetDBCollectionList(QStringList *aDBCollList, QString &aError);
  // Attaches the data file of the name; false on any failure.
  static bool AttachDB(const QString &aDBName);
  // Whether a registered server names the local instance on this computer.
  static bool IsLocalServer(const QString &aServer, const QString &aComputerName);
  static QString InstanceName() { return QStringLiteral("VEZMUND"); }
};
