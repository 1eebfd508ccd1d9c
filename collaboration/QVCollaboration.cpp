#include "QVCollaboration.h"

bool TQVMailSystems::GroupWiseAvailable()
{
  return false;
}

QString TQVMailSystems::OutlookCurVer()
{
  return QString();
}

TQVCollaboration::TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp,
                                   TQVDBDataFiller *aDataFiller)
    : fMode(aMode), fOutlookApp(aOutlookApp), fDataFiller(aDataFiller)
{
}

TQVCollaboration::~TQVCollaboration() = default;

bool TQVCollaboration::Login(QString &aEmailAddress, QString &aDisplayName)
{
  Q_UNUSED(aEmailAddress);
  Q_UNUSED(aDisplayName);
  // Neither mail system can be reached from this platform, so there is
  // nobody to log in as in any mode.
  return false;
}
