#include "QVDatamodSteps.h"

#include "QVContactManager.h"
#include "QVDataModule.h"
#include "QVLogs.h"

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

QString QVDatamodRunStep(const TQVDatamodStepRow &aRow, TQVADOConnection *aADOCon, TQVDatamodUI *aUI)
{
  Q_UNUSED(aADOCon);
  Q_UNUSED(aUI);
  return QCoreApplication::translate("TQVDatamod",
                                     "This database needs upgrade step %1, which this version of the Database "
                                     "Administrator cannot run.")
      .arg(aRow.Row);
}

void QVDatamodSecureDB(TQVADOConnection *aADOCon, const QString &aEncodedMDP)
{
  if (!aADOCon)
    return;
  const QString statement = QStringLiteral("update QV_UTIL set UT_MDP = ");
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(statement + SQLQuotedStr(aEncodedMDP));
  // The log shows the statement, never the password it carried.
  if (!action->ExecSuccess)
    TQVDBLog(QStringLiteral("DBUpdate.vzl"))
        .WriteLogEntry(statement + QStringLiteral("'********'"), QStringLiteral("unable to save MDP"));
}

QString QVDatamodConvertOldDB(TQVADOConnection *aADOCon, const QString &aDBName, const QString &aEncodedMDP)
{
  Q_UNUSED(aADOCon);
  Q_UNUSED(aDBName);
  Q_UNUSED(aEncodedMDP);
  return QCoreApplication::translate("TQVDatamod",
                                     "This version of the Database Administrator cannot convert a database of the "
                                     "older design.");
}
