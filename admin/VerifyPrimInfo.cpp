/*
 * Gives contacts the primary address, e-mail and phone links they lack in QV_PRIMARY. Run makes
 * two passes, contact type 2 and then 1; runPass reads the keys and hands each contact to
 * RepairContact, which calls repairOne for the three kinds. That method looks for a stored
 * primary, then a row of the contact's own, then the organisation's primary, and insertPrimary
 * stores the link. A failed repair is counted and the run goes on, while Stop sets a flag that is
 * checked between contacts and passes.
 */
#include "VerifyPrimInfo.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVLogs.h"
#include "QVPhoneAddress.h"
#include "QVSecurity.h"

#include <vector>

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// A row that can carry a letter: any of the postal columns filled.
const char *const kPostalRow = " and (AD_ADDR <> '' or AD_CITY <> '' or AD_STATE <> '' or AD_ZIP <> '' or "
                               "AD_COUNTRY <> '')";

} // namespace

TQVVerifyPrimInfo::TQVVerifyPrimInfo(TQVADOConnection *aADOCon) : fADOCon(aADOCon) {}

QString TQVVerifyPrimInfo::TaskText(int aContactType)
{
  return aContactType == 2 ? tr("Verifying Company Primary Information") : tr("Verifying Person Primary Information");
}

// Can be called from a callback such as OnProcessMessages while Run is working. The contact in
// hand is finished, and links already inserted are not taken back.
void TQVVerifyPrimInfo::Stop()
{
  fStop = true;
  if (OnTask)
    OnTask(AbortedText());
  if (OnTaskProgress)
    OnTaskProgress(0);
  if (OnOverallProgress)
    OnOverallProgress(0);
}

QString TQVVerifyPrimInfo::SummaryText() const
{
  QString text = tr("%1 primary entries were added, %2 could not be added.").arg(fRepaired).arg(fFailed);
  if (!fLastError.isEmpty())
    text += QStringLiteral("\n\n") + tr("Last error: %1").arg(fLastError);
  return text;
}

void TQVVerifyPrimInfo::fail(const QString &aSQL, const QString &aError)
{
  TQVSQLLog::Log(aSQL, aError);
  // An error without text is replaced by the statement itself, so that LastError still has
  // something to show.
  fLastError = aError.isEmpty() ? tr("The statement failed: %1").arg(aSQL) : aError;
}

bool TQVVerifyPrimInfo::Run()
{
  if (fRan)
    return false;
  // Set before the connection is tested, so a run refused for want of a connection uses up the
  // object too.
  fRan = true;
  if (!fADOCon || !fADOCon->Connected()) {
    fLastError = tr("No database is open.");
    return false;
  }
  // Type 2 has to go first: a type 1 contact may borrow its organisation's primary, which this
  // pass may only just have added.
  bool ok = runPass(2);
  if (fStop)
    return false;
  if (OnOverallProgress)
    OnOverallProgress(50);
  // The call stands left of &&, so persons are repaired even when the companies could not be read.
  ok = runPass(1) && ok;
  if (fStop)
    return false;
  if (OnOverallProgress)
    OnOverallProgress(100);
  return ok;
}

bool TQVVerifyPrimInfo::runPass(int aContactType)
{
  if (OnTask)
    OnTask(TaskText(aContactType));
  const QString sql =
      QStringLiteral("select CO_KEY, CO_OR_KEY from QV_CONTACT where CO_CONTYPE = ") + num(aContactType);
  auto action = fADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    fail(sql, action->ExecErrors);
    return false;
  }
  // The keys are read first, so that the inserts do not disturb the rows
  // being walked.
  std::vector<std::pair<int, int>> contacts;
  TQVQuery *ds = action->DataSet();
  // A null CO_OR_KEY becomes 0, which repairOne takes as no organisation.
  for (ds->First(); !ds->Eof(); ds->Next())
    contacts.emplace_back(ds->Field(0).AsInteger(), ds->Field(1).IsNull() ? 0 : ds->Field(1).AsInteger());
  action.reset();

  if (OnTaskProgress)
    OnTaskProgress(0);
  const int count = static_cast<int>(contacts.size());
  int row = 0;
  for (const auto &[naKey, orKey] : contacts) {
    if (fStop)
      break;
    RepairContact(naKey, orKey);
    ++row;
    // Asked again so that a stopped run does not overwrite the 0 that Stop has just reported as
    // progress.
    if (fStop)
      break;
    // Contact 7 of 30 reports 23. The product is taken as long long because row * 100 leaves the
    // int range beyond about 21 million contacts.
    if (OnTaskProgress)
      OnTaskProgress(static_cast<int>(static_cast<long long>(row) * 100 / count));
    if (row % 10 == 0 && OnProcessMessages)
      OnProcessMessages();
  }
  return true;
}

// Reads the first row only, so the "order by" of a candidate query is what makes it the lowest
// key. aKey is written only with lkFound.
TQVVerifyPrimInfo::TLookup TQVVerifyPrimInfo::firstKey(const QString &aSQL, int &aKey)
{
  auto action = fADOCon->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    fail(aSQL, action->ExecErrors);
    return lkFailed;
  }
  TQVQuery *ds = action->DataSet();
  if (!ds || !ds->First())
    return lkNone;
  aKey = ds->Field(0).AsInteger();
  return lkFound;
}

bool TQVVerifyPrimInfo::RepairContact(int aNAKey, int aOrgKey)
{
  if (!fADOCon)
    return false;
  const QString na = num(aNAKey);
  bool ok = repairOne(aNAKey, aOrgKey, ptPrimaryMailingAddress,
                      QStringLiteral("select AD_KEY from QV_ADDRESS where AD_NA_KEY = ") + na +
                          QLatin1String(kPostalRow) + QStringLiteral(" order by AD_KEY"));
  // The call comes before "&& ok", so a failure with one kind does not skip the next.
  ok = repairOne(aNAKey, aOrgKey, ptPrimaryEmail,
                 QStringLiteral("select AD_KEY from QV_ADDRESS where AD_NA_KEY = ") + na +
                     QStringLiteral(" and AD_EMAIL <> '' order by AD_KEY")) &&
       ok;
  ok = repairOne(aNAKey, aOrgKey, ptPrimaryPhone,
                 QStringLiteral("select PH_KEY from QV_PHONE where PH_NA_KEY = ") + na +
                     QStringLiteral(" order by PH_KEY")) &&
       ok;
  return ok;
}

bool TQVVerifyPrimInfo::repairOne(int aNAKey, int aOrgKey, int aPrimType, const QString &aCandidateSQL)
{
  auto primarySQL = [aPrimType](int aKey) {
    return QStringLiteral("select PR_AD_PH_KEY from QV_PRIMARY where PR_NA_KEY = ") + num(aKey) +
           QStringLiteral(" and PR_TYPE = ") + num(aPrimType);
  };
  int key = 0;
  switch (firstKey(primarySQL(aNAKey), key)) {
  case lkFound:
    return true;
  case lkFailed:
    ++fFailed;
    return false;
  case lkNone:
    break;
  }
  TLookup found = firstKey(aCandidateSQL, key);
  // Only a contact without a row of its own turns to the organisation; a failed query does not. If
  // contact 40 has no e-mail and the e-mail primary of its organisation 7 names row 12, the new
  // link holds PR_NA_KEY 40 and PR_AD_PH_KEY 12.
  if (found == lkNone && aOrgKey > 0 && aOrgKey != aNAKey)
    found = firstKey(primarySQL(aOrgKey), key);
  if (found == lkFailed) {
    ++fFailed;
    return false;
  }
  // With nothing to link to, the contact stays without this primary, which counts neither as
  // repaired nor as failed.
  if (found == lkNone)
    return true;
  switch (insertPrimary(aNAKey, key, aPrimType)) {
  case isAdded:
    ++fRepaired;
    return true;
  case isStoredMeanwhile:
    return true;
  case isFailed:
    break;
  }
  // Counted per kind, so one contact can add up to three.
  ++fFailed;
  return false;
}

TQVVerifyPrimInfo::TInsert TQVVerifyPrimInfo::insertPrimary(int aNAKey, int aKey, int aPrimType)
{
  // The link carries the control value of the row it names, so that it is
  // matched with its row across databases.
  const QString controlSQL =
      aPrimType == ptPrimaryPhone
          ? QStringLiteral("select PH_CONTROL from QV_PHONE where PH_KEY = ") + num(aKey)
          : QStringLiteral("select AD_CONTROL from QV_ADDRESS where AD_KEY = ") + num(aKey);
  auto control = fADOCon->ExecuteSQL(controlSQL);
  if (!control->ExecSuccess) {
    fail(controlSQL, control->ExecErrors);
    return isFailed;
  }
  const QString guid = control->DataSet()->First() ? control->DataSet()->Field(0).AsString() : QString();
  control.reset();

  std::unique_ptr<TQVQuery> query = fADOCon->MakeQuery();
  const int prKey = TQVSecurity::MakePrimKey(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), query.get());
  if (prKey < 0) {
    // Set directly, as there is no statement here for fail to log.
    fLastError = tr("No new key could be read for QV_PRIMARY.");
    return isFailed;
  }
  const QString sql =
      QStringLiteral("insert into QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL, PR_TIMESTAMP) "
                     "Values (") +
      num(prKey) + QStringLiteral(", ") + num(aKey) + QStringLiteral(", ") + num(aPrimType) + QStringLiteral(", ") +
      num(aNAKey) + QStringLiteral(", ") + SQLQuotedStr(guid) + QStringLiteral(", ") +
      SQLCurrentTimestamp(fADOCon->ProviderType()) + QStringLiteral(")");
  QString error;
  // Success takes both a true result and an empty error text; anything else leads to the second
  // look below.
  if (fADOCon->ExecuteSQL(sql, error) && error.isEmpty())
    return isAdded;
  // The contact's primary of the type may have been stored since it was
  // looked for, by a user or a second repair, and the key on contact and
  // type refused this one: the stored one stands, as any primary there
  // does, and nothing failed.
  const QString storedSQL = QStringLiteral("select PR_KEY from QV_PRIMARY where PR_NA_KEY = ") + num(aNAKey) +
                            QStringLiteral(" and PR_TYPE = ") + num(aPrimType);
  auto stored = fADOCon->ExecuteSQL(storedSQL);
  if (stored->ExecSuccess && stored->DataSet() && stored->DataSet()->First())
    return isStoredMeanwhile;
  fail(sql, error);
  return isFailed;
}
