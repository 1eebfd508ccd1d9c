/*
 * Runs the e-mail queries of one contact as soon as an object is constructed and lets its readers
 * pick values from the stored result. Both constructors go through one runner, which shows the
 * busy state, reports a failure to the user and sets Success. The readers check Success before
 * they touch the data set, so after a failure they give empty results.
 */
#include "QVExecuteSubSQL.h"

#include "QVDataModule.h"
#include "QVPrompts.h"
#include "QVSQL.h"
#include "Records.h"

namespace {

// The sub-query texts are the same for every provider, so the runners
// leave their provider unset.
std::unique_ptr<TQVDBAction> runSubQuery(TQVADOConnection *aADOCon, const QString &aSQL, bool &aSuccess)
{
  // Set first, so that a missing connection also counts as a failure, though without a message.
  aSuccess = false;
  if (!aADOCon)
    return nullptr;
  TQVDatamodUI *ui = QVDatamod() ? QVDatamod()->UI() : nullptr;
  if (ui)
    ui->SetBusy(true);
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(aSQL);
  if (ui)
    ui->SetBusy(false);
  aSuccess = action->ExecSuccess;
  if (!aSuccess)
    QVMessageDlg(QCoreApplication::translate("TExecuteSubEmailSQL", "Error Executing Address SQL: ") +
                     action->ExecErrors,
                 TQVMsgDlgType::mtError, {mrOk});
  // Returned after a failure too, so that Action() still gives access to the errors.
  return action;
}

} // namespace

TExecuteSubEmailSQL::TExecuteSubEmailSQL(TQVADOConnection *aADOCon, int aNAKey) : fADOCon(aADOCon), fNAKey(aNAKey)
{
  TSubEmailSQL builder(QVRecords().DBWord(2306), fProviderType, fNAKey);
  fAction = runSubQuery(fADOCon, builder.GetSQLValue(), Success);
}

void TExecuteSubEmailSQL::GetEmailAddresses(TDblStrList &aList)
{
  aList.Clear();
  TQVQuery *ds = Success && fAction ? fAction->DataSet() : nullptr;
  if (!ds)
    return;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString email = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
    if (!email.isEmpty())
      aList.Add(ds->FieldByName(QStringLiteral("AD_DESCRIPTION")).AsString(), email);
  }
}

TExecuteSubPrimEmailSQL::TExecuteSubPrimEmailSQL(TQVADOConnection *aADOCon, int aNAKey)
    : fADOCon(aADOCon), fNAKey(aNAKey)
{
  TSubPrimEmailSQL builder(fProviderType, fNAKey);
  fAction = runSubQuery(fADOCon, builder.GetSQLValue(), Success);
  // Puts the result on its first row, because field() reads the current row and never moves. With
  // no rows, Eof() makes it answer with an empty text.
  if (Success && fAction->DataSet())
    fAction->DataSet()->First();
}

QString TExecuteSubPrimEmailSQL::field(const char *aName) const
{
  TQVQuery *ds = Success && fAction ? fAction->DataSet() : nullptr;
  if (!ds || ds->Eof())
    return {};
  return ds->FieldByName(QLatin1String(aName)).AsString();
}

QString TExecuteSubPrimEmailSQL::GetPrimEmail() const
{
  return field("AD_EMAIL");
}

QString TExecuteSubPrimEmailSQL::GetPrimEmailDesc() const
{
  return field("AD_DESCRIPTION");
}
