/*
 * Checks and stores the opportunity settings: the status list with its initial and completed
 * status, the age and preview colours of a status's rule, and the templates with their property
 * tabs. The functions are static and keep nothing between calls; they work on the objects passed
 * in, and those that can refuse return false and put the reason in a reference argument. A status
 * save goes from the check of the chosen names through the statuses in memory to the database. A
 * template save writes the template row first, because its tab rows need its key, and both stand
 * or fall in one transaction.
 */
#include "OppSetup.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"

QStringList TQVOppSetup::CheckStatusChoice(const QString &aInitial, const QString &aCompleted)
{
  QStringList messages;
  if (aInitial.isEmpty())
    messages << tr("Please select an Initial Status value.");
  if (aCompleted.isEmpty())
    messages << tr("Please select a Completed Status value.");
  // Compared only when both names are given, so two empty choices give the two "select" messages
  // and not this one too. Letter case is ignored as in ApplyStatusLines, where "Open" and "open"
  // would find the same line.
  if (messages.isEmpty() && aInitial.compare(aCompleted, Qt::CaseInsensitive) == 0)
    messages << tr("The Initial Status and the Completed Status must be different statuses.  Please select "
                   "another value for one of them.");
  return messages;
}

bool TQVOppSetup::ApplyStatusLines(const QList<TQVOppStatusLine> &aLines, const QString &aInitial,
                                   const QString &aCompleted)
{
  TQVOppStatus *initial = nullptr;
  TQVOppStatus *completed = nullptr;
  for (const TQVOppStatusLine &line : aLines) {
    // The first line with a matching name wins; a later line of the same name stays an ordinary
    // status.
    if (line.Status->Name().compare(aInitial, Qt::CaseInsensitive) == 0 && !initial)
      initial = line.Status;
    if (line.Status->Name().compare(aCompleted, Qt::CaseInsensitive) == 0 && !completed)
      completed = line.Status;
  }
  // Both names must be resolved to two different statuses before the loop below writes anything,
  // which is what keeps a refusal free of side effects.
  if (!initial || !completed || initial == completed)
    return false;
  // Every status goes back to normal first, so the former initial and completed statuses lose
  // their type before the chosen two get theirs. The order is the line's position: three lines get
  // 0, 1 and 2.
  for (int i = 0; i < aLines.size(); ++i) {
    TQVOppStatus *status = aLines.at(i).Status;
    status->SetStatusType(ostNormal);
    status->SetOrder(i);
    status->SetActive(aLines.at(i).Active);
  }
  initial->SetStatusType(ostInitial);
  completed->SetStatusType(ostCompleted);
  return true;
}

bool TQVOppSetup::SaveStatuses(TQVDBDataFiller *aFiller, const QList<TQVOppStatusLine> &aLines,
                               const QString &aInitial, const QString &aCompleted, QStringList &aMessages)
{
  aMessages = CheckStatusChoice(aInitial, aCompleted);
  if (!aMessages.isEmpty())
    return false;
  TQVOppManager *manager = aFiller ? aFiller->OpportunityManager() : nullptr;
  if (!manager) {
    aMessages << tr("No database is open.");
    return false;
  }
  if (!ApplyStatusLines(aLines, aInitial, aCompleted)) {
    aMessages << tr("Please select an Initial Status value.");
    return false;
  }
  // What is saved is the manager's list, not aLines, so the values set above reach the database
  // only when the lines point at statuses of that list.
  TQVOppStatusList *list = manager->OppStatusList();
  if (!aFiller->SaveItem(list)) {
    aMessages << tr("The status list was not saved: %1").arg(list->ExecError());
    return false;
  }
  aFiller->FillOppStatusList(list);
  return true;
}

QString TQVOppSetup::StatusInUseMessage(const QString &aName)
{
  // Each arg call belongs to the text piece directly before it, since a member call binds tighter
  // than +. That is why the name is passed twice, once for each piece that holds a %1.
  return tr("Opportunity status \"%1\" can not be removed at this time because, ").arg(aName) +
         tr("there are existing Opportunities still using this status.  All ") +
         tr("Opportunities connected to this status will need to set to a ") +
         tr("different status before \"%1\" can be deleted.").arg(aName);
}

bool TQVOppSetup::MayRemoveStatus(TQVADOConnection *aCon, TQVOppStatus *aStatus, QString &aMessage)
{
  aMessage.clear();
  // A null status is refused with an empty message.
  if (!aStatus)
    return false;
  // A status never saved has no opportunities.
  if (aStatus->DBKey() < 0)
    return true;
  if (!aCon) {
    aMessage = tr("No database is open.");
    return false;
  }
  auto action = aCon->ExecuteSQL(
      QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_OS_KEY = ") + QString::number(aStatus->DBKey()));
  // Each test relies on the one before it, so their order matters. A failed count ends here as a
  // refusal, because it doesn't show that the status is unused.
  if (!action || !action->ExecSuccess || !action->DataSet() || !action->DataSet()->First()) {
    aMessage = tr("Opportunity status \"%1\" can not be removed at this time because it could not be checked "
                  "whether opportunities use it: %2")
                   .arg(aStatus->Name(), action ? action->ExecErrors : QString());
    return false;
  }
  // count(*) gives one row even when nothing matches, so an unused status shows as 0 in the first
  // field and not as a missing row.
  if (action->DataSet()->Field(0).AsInteger() != 0) {
    aMessage = StatusInUseMessage(aStatus->Name());
    return false;
  }
  return true;
}

void TQVOppSetup::StoreAge(TQVOppStatus *aStatus, int aAge)
{
  if (!aStatus)
    return;
  TQVOppRule *rule = aStatus->Rule();
  // Clearing the deletion flag lets an age entered after a 0 bring the rule back: 0 and then 30
  // leaves a rule of age 30 that is no longer marked. A negative age is treated as 0.
  if (aAge > 0) {
    rule->SetDeletionFlag(false);
    rule->SetAge(aAge);
  } else {
    rule->SetAge(0);
    rule->SetDeletionFlag(true);
  }
}

TQVOppPreviewColours TQVOppSetup::PreviewColours(TColor aText, TColor aBackground)
{
  TQVOppPreviewColours colours{aText, aBackground};
  if (aText == aBackground)
    colours.Text = 0xFFFFFF;
  // This test must come second, as it overrides the first. White on white is first given white
  // text and then black; black on black keeps the white text from above.
  if (aBackground == 0xFFFFFF)
    colours.Text = 0;
  return colours;
}

bool TQVOppSetup::SaveTemplate(TQVDBDataFiller *aFiller, TQVOppTemplate *aTemplate, const QList<int> &aTabKeys,
                               QString &aError)
{
  aError.clear();
  TQVADOConnection *con = aFiller ? aFiller->DBConnection() : nullptr;
  if (!con || !aTemplate) {
    aError = tr("No database is open.");
    return false;
  }
  // Kept for the failure path: a new template has a negative key, and a key it gets inside a
  // transaction that is rolled back would name no row.
  const int oldKey = aTemplate->DBKey();
  if (!con->BeginTrans()) {
    aError = tr("The template was not saved: no transaction could be started.");
    return false;
  }
  // The way out for each failure after BeginTrans. Besides rolling back, it restores the key and
  // marks the template as modified, so the next attempt writes its row again. It returns false so
  // that the caller can return its result directly.
  auto fail = [&](const QString &aWhy) {
    con->RollbackTrans();
    aTemplate->SetDBKey(oldKey);
    aTemplate->SetModified(true);
    aError = tr("The template \"%1\" was not saved; its stored tabs are unchanged.").arg(aTemplate->Name()) +
             QLatin1Char('\n') + aWhy;
    return false;
  };
  // A stored template whose own values are as stored (only its tabs
  // changed) has no row to write.
  const bool writeRow = aTemplate->Modified() || aTemplate->DBKey() < 0;
  // The key is tested even after a successful save, because the tab rows below need it for
  // PL_OT_KEY.
  if ((writeRow && !aFiller->SaveItem(aTemplate)) || aTemplate->DBKey() < 0)
    return fail(aTemplate->ExecError());
  const QString key = QString::number(aTemplate->DBKey());
  QString err;
  // The tabs are replaced as a whole, so an empty aTabKeys leaves the template with no tabs.
  if (!con->ExecuteSQL(QStringLiteral("delete from QV_OPPORTUNITY_TEMPLATE_PTAB where PL_OT_KEY = ") + key, err))
    return fail(err);
  // The highest key left is where counting starts when NewKey returns 0. With a highest key of 40,
  // three tabs get 41, 42 and 43.
  auto next = con->ExecuteSQL(QStringLiteral("select max(PL_KEY) from QV_OPPORTUNITY_TEMPLATE_PTAB"));
  if (!next || !next->ExecSuccess || !next->DataSet() || !next->DataSet()->First())
    return fail(next ? next->ExecErrors : QString());
  int rowKey = next->DataSet()->Field(0).AsInteger();
  next.reset();
  for (int i = 0; i < aTabKeys.size(); ++i) {
    // The key source, where the database has one, keeps these keys clear
    // of those other writers are given.
    const int sourced = con->NewKey(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), err);
    // Below 0 is a failure, 0 means there is no key to use from the source, and above 0 is the key
    // itself.
    if (sourced < 0)
      return fail(err);
    rowKey = sourced > 0 ? sourced : rowKey + 1;
    if (!con->ExecuteSQL(QStringLiteral("insert into QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, "
                                        "PL_ORDER) values (%1, %2, %3, %4)")
                             .arg(rowKey)
                             .arg(aTemplate->DBKey())
                             .arg(aTabKeys.at(i))
                             .arg(i),
                         err))
      return fail(err);
  }
  if (!con->CommitTrans())
    return fail(tr("The database refused to commit the template."));
  // The tab list in memory is cleared only after the commit, then filled from the rows just
  // stored.
  aTemplate->PropertyTabList()->Clear();
  aFiller->FillTemplateTabList(aTemplate, aFiller->PropertyManager());
  return true;
}

bool TQVOppSetup::DeleteTemplate(TQVDBDataFiller *aFiller, TQVOppTemplate *aTemplate, QString &aError)
{
  aError.clear();
  if (!aFiller || !aTemplate)
    return false;
  // A template with a negative key has no row that an opportunity could refer to, so the check is
  // skipped.
  if (aTemplate->DBKey() >= 0 && aTemplate->DependentOpportunitiesExist(aFiller->DBConnection())) {
    aError = tr("The ") + QLatin1Char('"') + aTemplate->Name() + QLatin1Char('"') +
             tr(" template can not be deleted because ") + tr("there are opportunities associated with it.");
    return false;
  }
  TQVList *list = aTemplate->OwnerList();
  if (!list)
    return false;
  // The deletion reaches the database through the owner list: the template is taken out of it
  // here, and saving the list carries that over.
  list->DeleteByGUID(aTemplate->GuidKey());
  if (!aFiller->SaveItem(list)) {
    aError = tr("The template was not deleted: %1").arg(list->ExecError());
    return false;
  }
  return true;
}

QString TQVOppSetup::SaveAllMessage(bool aAllSaved)
{
  return aAllSaved ? tr("Opportunity settings have been saved.")
                   : tr("Some opportunity settings were not saved; the other settings have been saved.");
}
