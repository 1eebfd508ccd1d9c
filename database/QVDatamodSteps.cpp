#include "QVDatamodSteps.h"

#include "QVDBManager.h"

#include <QCoreApplication>

const std::vector<TQVDatamodStepRow> &QVDatamodStepRows()
{
  static const std::vector<TQVDatamodStepRow> rows = {
      {1, QStringLiteral("select * from QV_APP_LAUNCHER"), false, QStringLiteral("DBAddAppLauncher.vzl"), true},
      {2, QStringLiteral("select * from QV_OPTIONS"), false, QStringLiteral("DBAddRO.vzl"), true},
      {3, QStringLiteral("select * from QV_FILTER_FIELD"), false, QStringLiteral("DBAddDDCSA.vzl"), true},
      {4, QStringLiteral("select NL_CONTROL from QV_NAME_LINK"), false, QStringLiteral("DBAddBasicObjects.vzl"), true},
      {5, QStringLiteral("select CO_CONTROL from QV_CONTACT where CO_KEY = 0"), false, QStringLiteral("DBCreate.vzl"),
       false},
      {6, QStringLiteral("select OY_KEY from QV_OPPORTUNITY_TYPE"), false, QStringLiteral("DBAddOpp.vzl"), true},
      {7, QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_CONTROL is null"), false,
       QStringLiteral("DBAddOpp.vzl"), true},
      {8, QStringLiteral("select count(*) from QV_CALLLIST_NAME"), false, QStringLiteral("DBOppUpdateAgain.vzl"), true},
      {9, QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS"), false, QStringLiteral("DBOppStatus.vzl"), true},
      {10, QStringLiteral("select count(*) from QV_EMAILTEMPLATE"), false, QStringLiteral("DBEmailTemplate.vzl"), true},
      {11, QStringLiteral("select count(*) from QV_EMAIL"), false, QStringLiteral("DBEmailTemplate.vzl"), true},
      {12, QString(), true, QStringLiteral("DBEmailTemplate.vzl"), true},
  };
  return rows;
}

QString QVDatamodRunStep(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon, TQVDBProgressBar *aBar,
                         TQVDBTaskLabel *aLabel)
{
  Q_UNUSED(aADOCon);
  Q_UNUSED(aBar);
  Q_UNUSED(aLabel);
  return QCoreApplication::translate("TQVDatamod",
                                     "This database needs upgrade step %1, which this version of the Database "
                                     "Administrator cannot run.")
      .arg(aRow.Row);
}

void QVDatamodSecureDB(TQVADOConnection *aADOCon, const QString &aEncodedMDP, TQVDBProgressBar *aBar,
                       TQVDBTaskLabel *aLabel)
{
  if (!aADOCon)
    return;
  TQVDBManager manager(aADOCon, aBar, aLabel, QStringLiteral("DBUpdate.vzl"), QStringLiteral("QVDBCreate.txt"));
  manager.SaveMDP(aEncodedMDP);
}

QString QVDatamodConvertOldDB(TQVADOConnection *aADOCon, const QString &aDBName, const QString &aEncodedMDP,
                              TQVDBProgressBar *aBar, TQVDBTaskLabel *aLabel)
{
  Q_UNUSED(aADOCon);
  Q_UNUSED(aDBName);
  Q_UNUSED(aEncodedMDP);
  Q_UNUSED(aBar);
  Q_UNUSED(aLabel);
  return QCoreApplication::translate("TQVDatamod",
                                     "This version of the Database Administrator cannot convert a database of the "
                                     "older design.");
}
