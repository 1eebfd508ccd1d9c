// The data module's groups and saved filters: their members' keys and
// addresses, their management with the current user's rights, and the
// main grid's views of them.

#include "CU.h"
#include "QVDBDataFiller.h"
#include "QVGroupFilterStore.h"

#include <QCoreApplication>
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGridModel.h"
#include "QVGroupManager.h"
#include "QVLDAPCon.h"
#include "QVContactManager.h"
#include "QVLogs.h"
#include "QVSQL.h"
#include "QVSavedFilterSQL.h"
#include "QVSecurity.h"
#include "internal/QVDatamodRows_p.h"
#include "Records.h"

using namespace QVDatamodText;

namespace {

// The group of a list by its name: the very name first, since a public
// "OPS" and a user's private "ops" may stand side by side; otherwise the
// one group whose name differs in letter case only, none when several do.
TQVGroup *visibleGroupByName(const TQVGroupList &aList, const QString &aName)
{
  // The exact match has to be tried first: with both OPS and ops in the list, the search below
  // would find two and give none.
  if (auto *exact = static_cast<TQVGroup *>(aList.ItemByDescription(aName)))
    return exact;
  TQVGroup *found = nullptr;
  for (int i = 0; i < aList.Count(); ++i) {
    TQVGroup *group = aList.GetGroup(i);
    if (group && group->Description().compare(aName, Qt::CaseInsensitive) == 0) {
      // A second match makes the name ambiguous. Asked for Ops with OPS and ops in the list, the
      // result is null, so a rename or delete by name touches neither group.
      if (found)
        return nullptr;
      found = group;
    }
  }
  return found;
}

} // namespace

// ---------------------------------------------------------------------------
// Lists

void TQVGroupFilterStore::emailList(const QString &aSQL, QStringList &aEmailList)
{
  // Adds to the list without clearing it; the callers do that before they build their statement. A
  // failed statement goes to the SQL log only, so the caller just finds no addresses. The same
  // address may appear more than once, as nothing here removes duplicates.
  if (!DBConnection())
    return;
  auto action = DBConnection()->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString email = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
    if (!email.isEmpty())
      aEmailList << email;
  }
}

void TQVGroupFilterStore::GetContactPrimaryEmailFromKeys(const QStringList &aNAKeyList, QStringList &aEmailList)
{
  aEmailList.clear();
  const QString keys = keyText(aNAKeyList);
  // An empty key text would leave an in () without values, which is not valid SQL. The list has
  // been cleared by then, so no keys means no addresses.
  if (keys.isEmpty() || !filler())
    return;
  QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_PRIMARY ") +
                QStringLiteral("WHERE PR_TYPE = 101 AND AD_KEY = PR_AD_PH_KEY AND AD_NA_KEY in (") + keys +
                QStringLiteral(")");
  // The condition is added to the finished statement on the address's contact key, which is why
  // AD_NA_KEY must stay in the query. It limits the rows to what the user's own key and group keys
  // may see.
  if (fContext.RowSecurity())
    TQVSQL::AddSecurityToWhere(DBConnection()->ProviderType(), sql, QStringLiteral("AD_NA_KEY"),
                               TQVSQLSecurity{true, filler()->cuLDKey(), filler()->cuGroupLDKeys()}.LDKeyList());
  emailList(sql, aEmailList);
}

void TQVGroupFilterStore::GeneratePrimaryEmailListFromGRKey(QStringList &aEmailList, int aGRKey)
{
  // A negative key or a missing filler leaves the caller's list untouched; otherwise it is cleared
  // before the query runs.
  if (aGRKey < 0 || !filler())
    return;
  aEmailList.clear();
  // The group's member rows lead to the contact, and from there both to its addresses and to its
  // primary entry.
  QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_GROUP_NAME, QV_PRIMARY ") +
                QStringLiteral("WHERE VZ_GR_KEY = ") + num(aGRKey) +
                QStringLiteral(" AND VZ_NA_KEY = AD_NA_KEY AND VZ_NA_KEY = PR_NA_KEY AND PR_TYPE = 101");
  if (fContext.RowSecurity())
    TQVSQL::AddSecurityToWhere(DBConnection()->ProviderType(), sql, QStringLiteral("AD_NA_KEY"),
                               TQVSQLSecurity{true, filler()->cuLDKey(), filler()->cuGroupLDKeys()}.LDKeyList());
  emailList(sql, aEmailList);
}

bool TQVGroupFilterStore::FilterSQLTextForRun(const TQVFilter *aFilter, QString &aSQLText, QString &aError)
{
  // The reason is set here as well, because callers show aError whenever the result is false.
  if (!aFilter || !DBConnection()) {
    aError = tr("The filter cannot be run.");
    return false;
  }
  // Group rows name their group; only the groups this user sees are
  // candidates, read afresh.
  auto groupKeyOf = [this](const QString &aName) {
    // A result of -1 stands for no usable group: no filler, no match, or an ambiguous name.
    if (!filler())
      return -1;
    TQVGroupList groups;
    filler()->FillGroupList(filler()->UserName(), &groups);
    const TQVGroup *group = visibleGroupByName(groups, aName);
    // The key is handed out and not the group, since the list it was found in ends with this call.
    return group ? group->DBKey() : -1;
  };
  return TQVSavedFilterSQL::SQLText(*aFilter, DBConnection()->ProviderType(),
                                    filler() ? filler()->PropertyManager() : nullptr, aSQLText, aError,
                                    groupKeyOf);
}

bool TQVGroupFilterStore::FilterSQLTextFromData(TQVFilterType aType, const QString &aSQLData, QString &aSQLText,
                                                QString &aError)
{
  // Unsaved filter data gets a temporary filter, so it passes through the same checks and text
  // building as a stored one. The filter is local and is never added to the filler's list.
  TQVFilter filter;
  filter.SetDescription(tr("Untitled"));
  filter.SetFilterType(aType);
  filter.SetSqlData(aSQLData);
  return FilterSQLTextForRun(&filter, aSQLText, aError);
}

void TQVGroupFilterStore::GeneratePrimaryEmailListFromFIKey(QStringList &aEmailList, int aFIKey)
{
  if (aFIKey < 0 || !filler())
    return;
  // An unknown filter leaves the caller's list as it was. From here on the list is cleared, so a
  // filter that cannot be run gives an error message and an empty list.
  TQVFilter *filter = filler()->Filters()->FilterByKey(aFIKey);
  if (!filter)
    return;
  aEmailList.clear();
  QString text, error;
  if (!FilterSQLTextForRun(filter, text, error)) {
    fContext.TellError(error);
    return;
  }
  // The filter's own statement, with row security, selects the contacts.
  TFilterMembershipSQL builder(text, mgsoNone, DBConnection()->ProviderType(), qvfoContacts, fContext.RowSecurity(),
                               filler()->cuLDKey(), filler()->cuGroupLDKeys());
  // Inactive contacts count too, so the addresses are not limited to the contacts a grid without
  // inactive ones would show.
  builder.SetShowInactive(true);
  // Only the FROM and WHERE parts of the builder are used, behind a SELECT of CO_KEY alone,
  // because a subquery after IN may give just one column. The output is fixed to contacts above,
  // whatever the filter's own output type is.
  const QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_PRIMARY WHERE AD_NA_KEY = "
                                     "PR_NA_KEY AND PR_TYPE = 101 AND AD_NA_KEY IN (SELECT CO_KEY ") +
                      builder.GetFromValue() + QLatin1Char(' ') + builder.GetWhereValue() + QStringLiteral(")");
  emailList(sql, aEmailList);
}

bool TQVGroupFilterStore::runKeyList(const QString &aSQL, const QString &aErrorPrefix, QStringList &aNAKeyList)
{
  // The connection is not tested here, so a caller must have done so. The error message carries
  // the prefix, the database's errors and, after a blank line, the whole statement.
  auto action = DBConnection()->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    fContext.TellError(aErrorPrefix + action->ExecErrors + kCRLF + kCRLF + aSQL);
    return false;
  }
  aNAKeyList.clear();
  TQVQuery *ds = action->DataSet();
  // The key column's name depends on the statement that was built: CO_KEY is taken when the result
  // has it, NA_KEY otherwise. Rows whose key is null are skipped.
  const QString col = ds->HasField(QStringLiteral("CO_KEY")) ? QStringLiteral("CO_KEY") : QStringLiteral("NA_KEY");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const TQVField f = ds->FieldByName(col);
    if (!f.IsNull())
      aNAKeyList << f.AsString();
  }
  return true;
}

bool TQVGroupFilterStore::GenerateNAKeyListFromGRKey(QStringList &aNAKeyList, int GRKey)
{
  // The group must be in the manager's list before anything is run. When it is not, the result is
  // false and the caller's list is unchanged; a known group without members gives true and an
  // empty list.
  if (GRKey < 0 || !filler() || !DBConnection() || !filler()->GroupManager() ||
      !filler()->GroupManager()->GroupList()->GroupByKey(GRKey))
    return false;
  aNAKeyList.clear();
  TGroupMembershipSQL builder(GRKey, mgsoDisplayName, DBConnection()->ProviderType(), fContext.RowSecurity(),
                              filler()->cuLDKey(), filler()->cuGroupLDKeys());
  return runKeyList(builder.GetSQLValue(), tr("Error executing group view sql: "), aNAKeyList);
}

bool TQVGroupFilterStore::GenerateNAKeyListFromFIKey(QStringList &aNAKeyList, int FIKey)
{
  if (FIKey < 0 || !filler() || !DBConnection())
    return false;
  TQVFilter *filter = filler()->Filters()->FilterByKey(FIKey);
  if (!filter)
    return false;
  aNAKeyList.clear();
  QString text, error;
  if (!FilterSQLTextForRun(filter, text, error)) {
    fContext.TellError(error);
    return false;
  }
  // Unlike the e-mail list of a filter, this one follows the filter's own output type, so the keys
  // are those its grid view would select.
  TFilterMembershipSQL builder(text, mgsoDisplayName, DBConnection()->ProviderType(), filter->FilterOutput(),
                               fContext.RowSecurity(), filler()->cuLDKey(), filler()->cuGroupLDKeys());
  return runKeyList(builder.GetSQLValue(), tr("Error executing filter view SQL: "), aNAKeyList);
}

// ---------------------------------------------------------------------------
// Groups and saved filters

namespace {

// The rights the current user has on a saved filter: full on an unsecured
// database or on the user's own filter, otherwise the filter area's root
// rights.
int filterRights(TQVDBDataFiller *aFiller, const TQVFilter *aFilter)
{
  TQVADOConnection *con = aFiller->DBConnection();
  if (!con || !con->Security())
    return QVFullItemRights;
  // Both conditions must hold. A filter the user created but which is not private falls through to
  // the root rights below.
  if (aFilter->PrivateFlag() == QVFilterPrivate && aFilter->Creator() == aFiller->UserName())
    return QVFullItemRights;
  TQVRootAccess *root = aFiller->RootAccess();
  // Without root access data the rights are 0, so deleting and changing are refused.
  return root && root->FilterAccess() ? root->FilterAccess()->Rights() : 0;
}

// The rename flow shared by groups and filters: prompt with the current
// name, refuse a name another entry has (case ignored), save the list.
// The entry itself is found by its place, never by its name, which
// another entry may share.
// False with the reason in aError when the save failed (a name too long
// for its column, say); the item then keeps its old name.
bool renameListItem(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVList *aList, const QStringList &aNames,
                    QString &aName, bool (*aPrompt)(QString &), void (*aDuplicate)(const QString &), QString &aError)
{
  aError.clear();
  // The position in aList is also used as the position in aNames, so both must come from the same
  // list in the same order.
  const int index = aList->IndexOf(aItem);
  if (index < 0 || index >= aNames.size())
    return false;
  QString name = aName;
  // Two old values are kept because they can differ: a group called OPS may have been looked up as
  // ops. Each is put back to its own text when the save fails.
  const QString old = aItem->Description();
  const QString oldName = aName;
  if (aPrompt(name)) {
    if (TCU::FoundDesc(aNames, index, name)) {
      aDuplicate(name);
      // aError stays empty here, as the user has already been told about the duplicate; the
      // callers show a message only when there is a text.
      return false;
    }
    aItem->SetDescription(name);
    aName = name;
  }
  if (aFiller->SaveItem(aList))
    return true;
  // The message has to be built before aName is put back, so that it quotes the name that could
  // not be saved. The item's own error is preferred, and the list's is used when the item has
  // none.
  aError = QCoreApplication::translate("TQVDatamod", "Unable to save \"%1\": %2")
               .arg(aName, aItem->ExecError().isEmpty() ? aList->ExecError() : aItem->ExecError());
  aItem->SetDescription(old);
  aName = oldName;
  return false;
}

bool deleteListItem(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVList *aList, const QString &aName,
                    bool (*aConfirm)(const QString &))
{
  if (!aConfirm(aName))
    return false;
  // The item is taken out of the list first, and saving the list then carries the deletion to the
  // database. Without the confirmation neither step happens.
  aList->DeleteByKey(aItem->DBKey());
  return aFiller->SaveItem(aList);
}

} // namespace

QString TQVGroupFilterStore::currentDN() const
{
  // Used only to name the user in refusal messages; without a directory connection the name is
  // empty.
  return fContext.LDAPCon() ? fContext.LDAPCon()->LDAPDN() : QString();
}

TQVGroup *TQVGroupFilterStore::addGroup(TQVGroupType aType)
{
  // The callers have checked the filler and its group manager. The groups are loaded again before
  // the prompt, so that the duplicate check works on current names.
  TQVGroupManager *manager = filler()->GroupManager();
  manager->LoadFromFiller(filler());
  TQVGroupList *list = manager->GroupList();
  QString name;
  if (!TCU::GetNewGroupNameCheckDuplicate(&list->GroupDescriptions(), name))
    return nullptr;
  // The new group belongs to the list, and callers get a borrowed pointer to it. It is in the list
  // before it is saved, which is why a failed save has to take it out again.
  TQVGroup *group = list->New();
  group->SetDescription(name);
  group->SetGroupType(aType);
  group->SetCreator(filler()->UserName());
  if (!filler()->SaveItem(group)) {
    fContext.TellError(tr("Unable to save group \"%1\": %2").arg(name, group->ExecError()));
    // Never stored: it leaves the list as if it had not been made, so no
    // window shows a group that is not there.
    list->Delete(list->IndexOf(group));
    // Delete may leave the group as the last of the deleted items, from where a later save of the
    // list would treat it as a stored group to remove. Only the pointer is compared, and only that
    // last entry is dropped.
    TQVDeletedList &deleted = list->DeletedItems();
    if (deleted.Count() > 0 && deleted.GetQVItem(deleted.Count() - 1) == group)
      deleted.Remove(deleted.Count() - 1);
    return nullptr;
  }
  return group;
}

TQVGroup *TQVGroupFilterStore::AddPrivateGroup()
{
  if (!filler() || !filler()->GroupManager())
    return nullptr;
  // A private group needs no right of its own, unlike a public one, which asks for write access to
  // groups.
  return addGroup(qvgtGroupPrivate);
}

TQVGroup *TQVGroupFilterStore::AddPublicGroup()
{
  if (!filler() || !filler()->GroupManager())
    return nullptr;
  TQVRootER *rootER = filler()->RootER();
  // Missing root data counts as no access, so the group is refused and not made by default.
  if (!rootER || !rootER->GroupAccessER()->Write_()) {
    fContext.TellUser(tr("The current user, \"%1\" has not been given access to create Groups.  Please contact your "
                "Quorvane Administrator to obtain access to create Groups.")
                 .arg(currentDN()));
    return nullptr;
  }
  return addGroup(qvgtGroupPublic);
}

bool TQVGroupFilterStore::DeleteGroup(const QString &aGroupName)
{
  TQVGroupManager *manager = filler() ? filler()->GroupManager() : nullptr;
  TQVGroup *group = manager ? visibleGroupByName(*manager->GroupList(), aGroupName) : nullptr;
  // A name that fits several groups only by ignoring case finds none, so nothing is deleted. The
  // rights check and the confirmation follow in DeleteGroupByKey.
  return group && DeleteGroupByKey(group->DBKey());
}

bool TQVGroupFilterStore::DeleteGroupByKey(int aGroupKey)
{
  if (!filler() || !filler()->GroupManager())
    return false;
  TQVGroupList *list = filler()->GroupManager()->GroupList();
  TQVGroup *group = list->GroupByKey(aGroupKey);
  if (!group)
    return false;
  // A copy, since the name is still needed for the messages and the confirmation on the way to the
  // deletion.
  const QString name = group->Description();
  // A public group answers with the rights the user holds on it, not with
  // rights fixed for everybody.
  if (!TQVSecurity::GetDelete(group->Rights())) {
    fContext.TellUser(tr("The current user, \"%1\" has not been given access to delete \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to delete this Group.")
                 .arg(currentDN(), name));
    return false;
  }
  return deleteListItem(filler(), group, list, name, &TCU::ConfirmGroupDeletion);
}

bool TQVGroupFilterStore::EditGroupName(QString &aGroupName)
{
  TQVGroupManager *manager = filler() ? filler()->GroupManager() : nullptr;
  TQVGroup *group = manager ? visibleGroupByName(*manager->GroupList(), aGroupName) : nullptr;
  // aGroupName serves twice: it finds the group, and it then goes into the prompt as the starting
  // text. After a successful rename it holds the new name.
  return group && EditGroupNameByKey(group->DBKey(), aGroupName);
}

bool TQVGroupFilterStore::EditGroupNameByKey(int aGroupKey, QString &aGroupName)
{
  if (!filler() || !filler()->GroupManager())
    return false;
  TQVGroupList *list = filler()->GroupManager()->GroupList();
  TQVGroup *group = list->GroupByKey(aGroupKey);
  if (!group)
    return false;
  // Rights are tested before the prompt, so a user who may not rename the group is never asked for
  // a name.
  if (!TQVSecurity::GetModify(group->Rights())) {
    fContext.TellUser(tr("The current user, \"%1\" has not been given access to modify \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to modify this Group.")
                 .arg(currentDN(), group->Description()));
    return false;
  }
  QString error;
  if (renameListItem(filler(), group, list, list->GroupDescriptions(), aGroupName, &TCU::GetNewGroupName,
                     &TCU::ShowDuplicateGroupNameMessage, error))
    return true;
  // Empty after a duplicate name, which has had its own message, so the user does not see two.
  if (!error.isEmpty())
    fContext.TellError(error);
  return false;
}

bool TQVGroupFilterStore::DeleteFilter(const QString &aFilterName)
{
  TQVFilter *filter = filler() ? filler()->Filters()->FilterByName(aFilterName) : nullptr;
  return filter && DeleteFilterByKey(filter->DBKey());
}

bool TQVGroupFilterStore::DeleteFilterByKey(int aFilterKey)
{
  if (!filler())
    return false;
  TQVFilterList *list = filler()->Filters();
  TQVFilter *filter = list->FilterByKey(aFilterKey);
  if (!filter)
    return false;
  const QString name = filter->Description();
  // Filters do not carry rights as groups do; they are worked out from the database's security,
  // the filter's creator and the root access each time.
  if (!TQVSecurity::GetDelete(filterRights(filler(), filter))) {
    fContext.TellUser(tr("The current user, \"%1\" has not been given access to delete \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to delete this Filter.")
                 .arg(currentDN(), name));
    return false;
  }
  return deleteListItem(filler(), filter, list, name, &TCU::ConfirmFilterDeletion);
}

bool TQVGroupFilterStore::CanModifyFilter(const TQVFilter *aFilter)
{
  // The same test that EditFilterNameByKey makes, so a window can ask beforehand whether a change
  // would be allowed. No filter or no filler means no.
  return aFilter && filler() && TQVSecurity::GetModify(filterRights(filler(), aFilter));
}

bool TQVGroupFilterStore::EditFilterName(QString &aFilterName)
{
  TQVFilter *filter = filler() ? filler()->Filters()->FilterByName(aFilterName) : nullptr;
  return filter && EditFilterNameByKey(filter->DBKey(), aFilterName);
}

bool TQVGroupFilterStore::EditFilterNameByKey(int aFilterKey, QString &aFilterName)
{
  if (!filler())
    return false;
  TQVFilterList *list = filler()->Filters();
  TQVFilter *filter = list->FilterByKey(aFilterKey);
  if (!filter)
    return false;
  // On an unsecured database filterRights gives full rights, so this refusal can only occur on a
  // secured one.
  if (!TQVSecurity::GetModify(filterRights(filler(), filter))) {
    fContext.TellUser(tr("The current user, \"%1\" has not been given access to modify \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to modify this Filter.")
                 .arg(currentDN(), filter->Description()));
    return false;
  }
  QString error;
  if (renameListItem(filler(), filter, list, list->FilterDescList(), aFilterName, &TCU::GetNewFilterName,
                     &TCU::ShowDuplicateFilterNameMessage, error))
    return true;
  if (!error.isEmpty())
    fContext.TellError(error);
  return false;
}

// ---------------------------------------------------------------------------
// Grid activation

bool TQVGroupFilterStore::activateGrid(TContactGridSQL &aBuilder, TQVGridModel *aGrid, const QString &aErrorPrefix)
{
  fContext.SetBusy(true);
  // The statement and its order go in separately, together with a second pair that selects only
  // keys. NA_KEY names the column that identifies a row.
  const bool ok = aGrid->SetQuery(aBuilder.GetUnorderedSQLValue(), aBuilder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                                  aBuilder.GetKeySQLValue(), aBuilder.GetKeyOrderByValue());
  fContext.SetBusy(false);
  if (!ok)
    fContext.TellError(aErrorPrefix + aGrid->LastError()); // the grid keeps what it showed
  return ok;
}

bool TQVGroupFilterStore::ActivateMainGrid(TMainGridContactFilter aContactFilter, bool aShowInactive, bool aRefresh,
                                           TMainGridSearchOn aSearchOn, TMainGridSearchOn aPrevSearchOn,
                                           TQVGridModel *aMainGrid)
{
  if (!aMainGrid || !DBConnection() || !filler())
    return false;
  // The grid is kept when it has a query and the search column is unchanged. A new contact filter
  // or a change of aShowInactive alone is not noticed here, so a caller who changes one of them
  // must set aRefresh.
  if (aMainGrid->HasQuery() && aSearchOn == aPrevSearchOn && !aRefresh)
    return true;
  TMainGridSQL builder(DBConnection()->ProviderType(), fContext.RowSecurity(), filler()->cuLDKey(),
                       filler()->cuGroupLDKeys());
  builder.SetShowInactive(aShowInactive);
  builder.SetSearchOn(aSearchOn);
  builder.SetContactFilter(aContactFilter);
  return activateGrid(builder, aMainGrid, tr("Error executing main grid SQL: "));
}

bool TQVGroupFilterStore::ActivateMainGridGroupView(int GRKey, bool aShowInactive, TMainGridSearchOn SearchOn,
                                                    TQVGridModel *MainGrid)
{
  // There is no shortcut as in ActivateMainGrid: each call runs the group's query again. The key
  // is not looked up first, so the caller must pass a group that exists.
  if (!MainGrid || !DBConnection() || !filler())
    return false;
  TGroupMembershipSQL builder(GRKey, SearchOn, DBConnection()->ProviderType(), fContext.RowSecurity(),
                              filler()->cuLDKey(), filler()->cuGroupLDKeys());
  builder.SetShowInactive(aShowInactive);
  return activateGrid(builder, MainGrid, tr("Error executing group view SQL: "));
}

bool TQVGroupFilterStore::ActivateMainGridFilterView(const QString &aFilterSQLText, bool aShowInactive,
                                                     TMainGridSearchOn aSearchOn, TQVFilterOutput aFilterOutputType,
                                                     TQVGridModel *aMainGrid)
{
  if (!aMainGrid || !DBConnection() || !filler())
    return false;
  TFilterMembershipSQL builder(aFilterSQLText, aSearchOn, DBConnection()->ProviderType(), aFilterOutputType,
                               fContext.RowSecurity(), filler()->cuLDKey(), filler()->cuGroupLDKeys());
  // Must be set before the statement is built for the first time just below, since the build is
  // what fills Errors().
  builder.SetShowInactive(aShowInactive);
  // The checks run while the statement is built: a refused filter is
  // told, not shown as an empty grid.
  builder.GetUnorderedSQLValue();
  // The grid has not been touched yet, so after a refusal it still shows its former rows.
  if (!builder.Errors().isEmpty()) {
    fContext.TellError(tr("Error executing filter view SQL: ") + builder.Errors());
    return false;
  }
  return activateGrid(builder, aMainGrid, tr("Error executing filter view SQL: "));
}
