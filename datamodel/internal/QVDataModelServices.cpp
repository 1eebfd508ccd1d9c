#include "QVDataModelServices_p.h"

#include <QDebug>

namespace QVDataModelServices {

namespace {
bool gNoCollaborationMode = false;
}

bool NoCollaborationMode()
{
  return gNoCollaborationMode;
}

void SetNoCollaborationMode(bool aValue)
{
  gNoCollaborationMode = aValue;
}

void WriteSQLLog(const QString &aSQLText, const QString &aSQLErrorMsg)
{
  qWarning().noquote() << "SQL failed:" << aSQLText << "--" << aSQLErrorMsg;
}

} // namespace QVDataModelServices
