#pragma once

#include "QVDataModule.h"
#include "QVLDAPConFakes.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &aText, std::ostream *aOut)
{
  *aOut << '"' << aText.toStdString() << '"';
}

// The windows of the data module, scripted.
class FakeDatamodUI : public TQVDatamodUI
{
public:
  bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP) override
  {
    ++MDPPrompts;
    for (const QString &typed : Typed)
      if (QVMDPMatches(typed, aMDP, aOldMDP))
        return true;
    return false;
  }
  bool ShowAddSecurityWizard(TUpdateType aUpdateType) override
  {
    Wizards << aUpdateType;
    return WizardFinishes;
  }
  TQVLDAPLoginUI *LDAPLoginUI() override { return &Login; }
  void ShowProgress(const QString &aCaption) override { Progress << aCaption; }
  TQVDBProgressBar *ProgressBar() override { return nullptr; }
  TQVDBTaskLabel *TaskLabel() override { return nullptr; }
  void CloseProgress() override { ++ProgressClosed; }
  void SetBusy(bool) override {}

  FakeLoginUI Login;
  QStringList Typed; // what the user types into the master-password prompt
  int MDPPrompts = 0;
  QList<TUpdateType> Wizards;
  bool WizardFinishes = false;
  QStringList Progress;
  int ProgressClosed = 0;
};

// A database of the current design as far as the data module looks at it:
// the tables its probes and the rights views read, and the single QV_UTIL
// row, unsecured.
inline void QVDatamodTestSchema(TQVADOConnection &aCon)
{
  aCon.ExecuteSQL(QStringLiteral("drop view QV_CONTACT"));
  QStringList tables;
  for (const char *t : {"QV_OPTIONS", "QV_ETFOLDERS", "QV_EMAILTEMPLATE", "QV_RB_FIELD", "QV_LDAP", "QV_SECURITY", "QV_GROUP_NAME",
              "QV_NAME", "QV_NAME_LINK", "QV_GROUPS", "QV_PID", "QV_PTAB", "QV_PTAB_PID", "QV_APP_LAUNCHER",
              "QV_FILTER_FIELD", "QV_OPPORTUNITY_TYPE", "QV_OPPORTUNITY_STATUS", "QV_OPPORTUNITY_TEMPLATE",
              "QV_OPPORTUNITIES", "QV_CALLLIST_NAME", "QV_EMAIL"})
    tables << QString::fromLatin1(t);
  ASSERT_TRUE(QVTestCreateTables(aCon, tables));
  QVTestExec(aCon, {QStringLiteral("create view QV_CONTACT as select NA_KEY as CO_KEY, NA_CONTROL as CO_CONTROL "
                    "from QV_NAME")});
  QVTestDropTables(aCon, {QStringLiteral("QV_UTIL"), QStringLiteral("UTIL")});
  QVTestExec(aCon, {QStringLiteral("create table QV_UTIL (UT_KEY int, UT_NAME varchar(254), UT_TIMESTAMP varchar(30), "
                    "UT_MDP varchar(254), UT_MINVER_MAJOR int, UT_MINVER_MINOR int)"),
             QStringLiteral("insert into QV_UTIL values (1, 'Sales', '2026-12-01 09:30:00', '', 9, 2)"),
             QStringLiteral("insert into ") + ReportTableNames().Field +
               QStringLiteral(" (FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE) values "
                      "('QV_OPPORTUNITY_HISTORY_VIEW', 'NO_NOTE', 'Note', 'dtMemo')")});

}

// The view goes first: engines refuse to drop a table a view stands on.
inline void QVDatamodTestSchemaDrop(TQVADOConnection &aCon)
{
  aCon.ExecuteSQL(QStringLiteral("drop view QV_CONTACT"));
}
