/*
 * Passes on two program-wide services: the collaboration flag held by QVRecords() and a Qt warning
 * for failed SQL.
 */
#include "QVDataModelServices_p.h"

#include "Records.h"

#include <QDebug>

namespace QVDataModelServices {

bool NoCollaborationMode()
{
  return QVRecords().NoCollaborationMode;
}

void WriteSQLLog(const QString &aSQLText, const QString &aSQLErrorMsg)
{
  qWarning().noquote() << "SQL failed:" << aSQLText << "--" << aSQLErrorMsg;
}

} // namespace QVDataModelServices
