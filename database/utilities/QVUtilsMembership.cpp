/*
 * Changes and reads the membership of contacts in groups and call lists. The membership writers
 * look the row up first, then save a link object through the data filler; the removers run a
 * delete. Where a rights rule applies it is tested before any write, and a refusal goes to the
 * security log, while statement failures go to the SQL log. The key-list methods build one SELECT,
 * narrow it with the user's row security, run it and copy the keys out of the result. Groups and
 * call lists come from the data filler's managers, so edits change those shared in-memory objects
 * before they are saved.
 */
#include "QVUtils.h"

#include "QVDateTime.h"
#include "CU.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLDAPCon.h"
#include "QVLogs.h"
#include "QVPrompts.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "Records.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

// TQVUtils has no tr() of its own, so this helper translates under the class name as context;
// changing that context would detach the texts from their translations.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TQVUtils", aText);
}

// QString::number writes plain digits without locale grouping, 12345 as "12345", which is what the
// SQL texts joined from it need.
QString num(int aValue)
{
  return QString::number(aValue);
}

// Wraps a name for messages and call texts. It escapes nothing inside the name, so it is no means
// of quoting an SQL value.
QString quoted(const QString &aName)
{
  return QLatin1Char('"') + aName + QLatin1Char('"');
}

// A null filler or a null manager gives a null list, so callers need one test instead of three.
TQVGroupList *groupsOf(TQVDBDataFiller *aDataFiller)
{
  TQVGroupManager *manager = aDataFiller ? aDataFiller->GroupManager() : nullptr;
  return manager ? manager->GroupList() : nullptr;
}

TQVCallListList *callListsOf(TQVDBDataFiller *aDataFiller)
{
  TQVCallListManager *manager = aDataFiller ? aDataFiller->CallListManager() : nullptr;
  return manager ? manager->CallList() : nullptr;
}

// Empty when the filler has no directory connection; the log entry then carries an empty name, and
// the message to the user falls back to the user name.
QString directoryName(TQVDBDataFiller *aDataFiller)
{
  TQVLDAPCon *ldap = aDataFiller ? aDataFiller->QVLDAPCon() : nullptr;
  return ldap ? ldap->LDAPDN() : QString();
}

// aKey belongs to aTable: a contact key goes with QV_NAME and a group key with QV_GROUPS. aRights
// is the value the rights test failed on.
void logRefusal(TQVDBDataFiller *aDataFiller, const QString &aTable, const QString &aRequest, int aKey, int aRights)
{
  TQVSecurityLog log;
  log.WriteLogEntry(QVRecords().CurrentDBName, directoryName(aDataFiller), aTable, aRequest, aKey, aRights);
}

// Row security applies on a secured database to a filler made to check it
// (the administrator program's filler sees every row).
bool rowSecurity(TQVDBDataFiller *aDataFiller)
{
  return aDataFiller->Security() && aDataFiller->DBConnection()->Security();
}

// Narrows aSQL in place to the rows whose aKeyColumn names a contact the user may read, and leaves
// it alone where row security is off. The callers pass a statement that already has its WHERE, and
// aKeyColumn must be a column of the outer select, not of a sub-select.
void addReadCondition(TQVDBDataFiller *aDataFiller, QString &aSQL, const QString &aKeyColumn)
{
  if (!rowSecurity(aDataFiller))
    return;
  // The user's own directory key and the keys of the user's directory groups go in together, so a
  // right held through a group counts as well.
  TQVSQL::AddSecurityToWhere(aDataFiller->DBConnection()->ProviderType(), aSQL, aKeyColumn,
                             TQVSQLSecurity{true, aDataFiller->cuLDKey(), aDataFiller->cuGroupLDKeys()}.LDKeyList());
}

// Runs a statement that reads rows; the result, or nullptr with the failure
// in the SQL log.
const char *const kNotOpen = "The database connection is not open.";

// The error text is optional in the public methods; testing the pointer here lets them pass it on
// unchecked.
void setError(QString *aError, const QString &aText)
{
  if (aError)
    *aError = aText;
}

// A non-null result has both succeeded and got a data set, so callers use DataSet() without
// testing it again. The caller owns the action and must keep it as long as it reads from the data
// set.
std::unique_ptr<TQVDBAction> runLogged(TQVADOConnection *aADOCon, const QString &aSQL, QString *aError = nullptr)
{
  if (!aADOCon) {
    setError(aError, QString::fromLatin1(kNotOpen));
    return nullptr;
  }
  auto action = aADOCon->ExecuteSQL(aSQL);
  if (!action->ExecSuccess || !action->DataSet()) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    setError(aError, action->ExecErrors);
    return nullptr;
  }
  return action;
}

// For statements without a result, such as the deletes here. After a false return the error text
// is never empty, so a caller can tell a failed statement from a refusal, which leaves it empty.
bool runNoRows(TQVADOConnection *aADOCon, const QString &aSQL, QString *aError = nullptr)
{
  QString error;
  // Both signs must agree: a true return with an error text still counts as a failure.
  if (aADOCon && aADOCon->ExecuteSQL(aSQL, error) && error.isEmpty())
    return true;
  if (!aADOCon)
    error = QString::fromLatin1(kNotOpen);
  else if (error.isEmpty())
    error = QStringLiteral("The statement failed without a message.");
  TQVSQLLog::Log(aSQL, error);
  setError(aError, error);
  return false;
}

// Whether the user may change the membership of a contact in a group: a
// private group is the user's own, any other needs Modify on the contact.
bool mayChangeMembership(TQVDBDataFiller *aDataFiller, const TQVGroup *aGroup, int aNAKey, int &aRights)
{
  // Stays -1 for a private group, because no right is looked up there. A null group, one the
  // manager does not list, falls through to the test on the contact.
  aRights = -1;
  if (aGroup && aGroup->GroupType() == qvgtGroupPrivate)
    return true;
  aRights = aDataFiller->ItemRights(QStringLiteral("QV_NAME"), aNAKey);
  return TQVSecurity::GetModify(aRights);
}

// Common part of the public and private add: reload, ask a name, create, save. Without a manager
// it gives nullptr, as on Cancel.
TQVCallList *addCallList(TQVDBDataFiller *aDataFiller, TQVGroupType aType)
{
  TQVCallListManager *manager = aDataFiller ? aDataFiller->CallListManager() : nullptr;
  if (!manager)
    return nullptr;
  // Another user may have made a call list of that name meanwhile.
  manager->LoadFromFiller(aDataFiller);
  // Fetched after the reload, so the duplicate check in the prompt sees the names just read.
  TQVCallListList *list = manager->CallList();
  QString name;
  if (!TCU::GetNewCallListNameCheckDuplicate(&list->CallListDescriptions(), name))
    return nullptr;
  TQVCallList *callList = list->New();
  callList->SetDescription(name);
  // The creator decides later which question TogglePublicPrivateGroup asks, so it is set before
  // the first save.
  callList->SetCreator(aDataFiller->UserName());
  callList->SetGroupType(aType);
  if (!aDataFiller->SaveItem(callList))
    QVMessageDlg(tr("Unable to save call list ") + quoted(name) + QLatin1Char(' ') + callList->ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
  return callList;
}

} // namespace

// ---------------------------------------------------------------------------
// Groups

bool TQVUtils::AddContactToGroupNoSecurity(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                           int aGroupKey, QString *aError)
{
  // Cleared first, so a text left from an earlier call cannot pass for a failure of this one.
  setError(aError, QString());
  if (!aDataFiller) {
    setError(aError, QString::fromLatin1(kNotOpen));
    return false;
  }
  const QString sql = QStringLiteral("SELECT VZ_GR_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = ") + num(aGroupKey) +
                      QStringLiteral(" AND ") + QStringLiteral("VZ_NA_KEY") + QStringLiteral(" = ") + num(aNAKey);
  // A few rounds: each one that ends with the membership neither written
  // nor there lost it to another user who removed it in between.
  constexpr int kRounds = 3;
  // The loop head has no end condition; the body returns in each case but one: the save was
  // refused, the row is not there and rounds are left. With kRounds at 3 that makes at most three
  // saves and six look-ups.
  for (int round = 1;; ++round) {
    auto action = runLogged(aADOCon, sql, aError);
    if (!action)
      return false;
    // An existing membership counts as success, so adding a contact twice is harmless and writes
    // nothing the second time.
    if (!action->DataSet()->IsEmpty())
      return true;
    // A fresh link object for each round, so nothing of a refused save is carried into the next
    // one.
    TQVGroupNameLink link;
    link.SetNameKey(aNAKey);
    link.SetGroupKey(aGroupKey);
    if (aDataFiller->SaveItem(&link))
      return true;
    // Another user may have added the same membership since it was looked
    // up: the database keeps each membership once and refuses this one, and
    // the contact is in the group as asked. The connection that wrote is the
    // one asked.
    action = runLogged(aDataFiller->DBConnection(), sql);
    // This look-up was run without aError: what the caller should get is the error of the save,
    // not that of the check after it.
    if (action && !action->DataSet()->IsEmpty())
      return true;
    // Not there either: a third user removed the membership between the
    // refusal and the look-up, and this add, which comes after that
    // removal, is made again. A failure of its own (the table cannot be
    // read) ends it at once.
    if (!action || round == kRounds) {
      TQVSQLLog::Log(QStringLiteral("INSERT into QV_GROUP_NAME"), link.ExecError());
      setError(aError, link.ExecError());
      return false;
    }
  }
}

// Ends without a log entry when the group is unknown, since no right was tested; a null filler
// ends the same way, through the missing group list.
bool TQVUtils::MayAddContactToGroup(TQVDBDataFiller *aDataFiller, int aNAKey, int aGroupKey)
{
  TQVGroupList *groups = groupsOf(aDataFiller);
  TQVGroup *group = groups ? groups->GroupByKey(aGroupKey) : nullptr;
  if (!group)
    return false;
  int rights = -1;
  if (!mayChangeMembership(aDataFiller, group, aNAKey, rights)) {
    // Logged against the contact, whose Modify right was the one missing; the group key appears
    // just in the text.
    logRefusal(aDataFiller, QStringLiteral("QV_NAME"),
               QStringLiteral("Tried to add contact to Group (") + num(aGroupKey) + QLatin1Char(')'), aNAKey, rights);
    return false;
  }
  return true;
}

// False with an empty aError means an unknown group or a refusal; false with a text means that the
// database failed.
bool TQVUtils::AddContactToGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey, int aGroupKey,
                                 QString *aError)
{
  setError(aError, QString());
  if (!MayAddContactToGroup(aDataFiller, aNAKey, aGroupKey))
    return false;
  return AddContactToGroupNoSecurity(aADOCon, aDataFiller, aNAKey, aGroupKey, aError);
}

// Goes through the key, so the group must be in the manager's list as well; a null group is
// ignored. The result is dropped, and failures are found in the logs.
void TQVUtils::AddContactToGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                 TQVGroup *aGroup)
{
  if (aGroup)
    AddContactToGroup(aADOCon, aDataFiller, aNAKey, aGroup->DBKey());
}

bool TQVUtils::RemoveContactFromGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                      int aGRKey, QString *aError)
{
  setError(aError, QString());
  if (!aDataFiller) {
    setError(aError, QString::fromLatin1(kNotOpen));
    return false;
  }
  TQVGroupList *groups = groupsOf(aDataFiller);
  int rights = -1;
  // Unlike the add, a group missing from the manager's list does not end the call: it is treated
  // as not private, and the Modify right on the contact decides.
  if (!mayChangeMembership(aDataFiller, groups ? groups->GroupByKey(aGRKey) : nullptr, aNAKey, rights)) {
    logRefusal(aDataFiller, QStringLiteral("QV_NAME"),
               QStringLiteral("Tried to remove contact from Group (") + num(aGRKey) + QLatin1Char(')'), aNAKey,
               rights);
    return false;
  }
  // No look-up goes first; in SQL a delete that matches no row is not an error. Both keys stand in
  // the condition: without the contact key the whole group would be emptied.
  return runNoRows(aADOCon, QStringLiteral("delete from QV_GROUP_NAME where VZ_GR_KEY = ") + num(aGRKey) +
                                QStringLiteral(" and ") + QStringLiteral("VZ_NA_KEY") + QStringLiteral(" = ") +
                                num(aNAKey),
                   aError);
}

// Tests the group's Write right, where mayChangeMembership tests Modify on the contact. A null
// group is refused.
bool TQVUtils::MayAddContactsToGroup(const TQVGroup *aGroup)
{
  return aGroup && TQVSecurity::GetWrite(aGroup->Rights());
}

bool TQVUtils::AddNewContactToGroups(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                     const QStringList &aGroupKeys)
{
  TQVGroupList *groups = groupsOf(aDataFiller);
  // Without a group list nothing can be joined, which is a success just when nothing was asked
  // for.
  if (!groups)
    return aGroupKeys.isEmpty();
  bool allJoined = true;
  QStringList refused;
  for (const QString &text : aGroupKeys) {
    bool isNumber = false;
    // With the keys " 12 ", "x" and "99", where 99 is not in the list, group 12 is handled and the
    // other two are passed over without making the result false.
    const int key = text.trimmed().toInt(&isNumber);
    TQVGroup *group = isNumber ? groups->GroupByKey(key) : nullptr;
    if (!group)
      continue;
    if (!MayAddContactsToGroup(group)) {
      // Logged against the group here, because it is the group's right that was missing.
      logRefusal(aDataFiller, QStringLiteral("QV_GROUPS"),
                 QStringLiteral("Tried to add contact to Group (") + num(key) + QLatin1Char(')'), key,
                 group->Rights());
      // A group listed twice is logged twice but named once in the message.
      if (!refused.contains(group->Description()))
        refused << group->Description();
      allJoined = false;
      continue;
    }
    // The Write right was tested above, so the variant without a rights test is called. A database
    // failure makes the result false but does not enter the message, which tells of refusals.
    if (!AddContactToGroupNoSecurity(aADOCon, aDataFiller, aNAKey, key))
      allJoined = false;
  }
  if (!refused.isEmpty()) {
    QStringList names;
    for (const QString &name : refused)
      names << quoted(name);
    // Shown once after the loop, so several refusals give one dialog. The two-argument arg() fills
    // both places in one pass, so a "%1" inside a name is not replaced again.
    QVMessageDlg(tr("The current user, \"%1\" has not been given access to add contacts to %2.  Please contact your "
                    "Quorvane Administrator to obtain access to add contacts to this Group.  The contact was saved "
                    "without joining it.")
                     .arg(directoryName(aDataFiller).isEmpty() ? aDataFiller->UserName() : directoryName(aDataFiller),
                          names.join(QStringLiteral(", "))),
                 TQVMsgDlgType::mtWarning, {mrOk});
  }
  return allJoined;
}

// ---------------------------------------------------------------------------
// Call lists

TQVCallList *TQVUtils::AddPublicCallList(TQVDBDataFiller *aDataFiller)
{
  return addCallList(aDataFiller, qvgtContactCLPublic);
}

TQVCallList *TQVUtils::AddPrivateCallList(TQVDBDataFiller *aDataFiller)
{
  return addCallList(aDataFiller, qvgtContactCLPrivate);
}

bool TQVUtils::DeleteCallList(TQVDBDataFiller *aDataFiller, int aCLKey)
{
  TQVCallListList *list = callListsOf(aDataFiller);
  TQVCallList *callList = list ? list->CallListByKey(aCLKey) : nullptr;
  if (!callList)
    return false;
  // Copied before the removal, because the message after a failed save still needs the name when
  // the call list is gone from the list.
  const QString name = callList->Description();
  if (!TCU::ConfirmCallListDeletion(name))
    return false;
  list->DeleteByKey(aCLKey);
  if (aDataFiller->SaveItem(list))
    return true;
  QVMessageDlg(tr("Unable to delete call list ") + quoted(name) + QLatin1Char(' ') + list->ExecError(),
               TQVMsgDlgType::mtError, {mrOk});
  return false;
}

bool TQVUtils::EditCallList(TQVDBDataFiller *aDataFiller, int aCLKey, QString &aCLName)
{
  TQVCallListList *list = callListsOf(aDataFiller);
  TQVCallList *callList = list ? list->CallListByKey(aCLKey) : nullptr;
  if (!callList)
    return false;
  // The list is not reloaded here, so the duplicate check works on the names in memory. index is
  // the place of the present name in it.
  const QStringList names = list->CallListDescriptions();
  const int index = names.indexOf(callList->Description());
  if (index < 0)
    return false;
  QString name = callList->Description();
  TCU::GetNewCallListName(name); // Cancel keeps the name; the save still runs
  if (TCU::FoundDesc(names, index, name)) {
    TCU::ShowDuplicateCallListMessage(name);
    return false;
  }
  // Reached once the name has passed the duplicate check; on the refusals above, aCLName keeps the
  // caller's text.
  callList->SetDescription(name);
  aCLName = name;
  return aDataFiller->SaveItem(callList);
}

// The call-list counterpart of AddContactToGroupNoSecurity: an existing row counts as success.
// Look-up and save both go through the filler, and a refused save is logged at once, without
// further rounds.
bool TQVUtils::AddContactToCallListNoSecurity(TQVDBDataFiller *aDataFiller, int aNAKey, int aGRKey)
{
  if (!aDataFiller)
    return false;
  const QString sql = QStringLiteral("SELECT CL_GR_KEY FROM QV_CALLLIST_NAME WHERE CL_GR_KEY = ") + num(aGRKey) +
                      QStringLiteral(" AND ") + QStringLiteral("CL_NA_KEY") + QStringLiteral(" = ") + num(aNAKey);
  auto action = runLogged(aDataFiller->DBConnection(), sql);
  if (!action)
    return false;
  if (!action->DataSet()->IsEmpty())
    return true;
  TQVCallListName member;
  member.SetNameKey(aNAKey);
  member.SetGroupKey(aGRKey);
  if (aDataFiller->SaveItem(&member))
    return true;
  TQVSQLLog::Log(QStringLiteral("INSERT into QV_CALLLIST_NAME"), member.ExecError());
  return false;
}

// Tests no right; a caller that needs a rule must apply it before.
bool TQVUtils::RemoveContactFromCallList(TQVDBDataFiller *aDataFiller, int aNAKey, int aGRKey)
{
  if (!aDataFiller)
    return false;
  return runNoRows(aDataFiller->DBConnection(), QStringLiteral("delete from QV_CALLLIST_NAME where CL_GR_KEY = ") +
                                                    num(aGRKey) + QStringLiteral(" and ") +
                                                    QStringLiteral("CL_NA_KEY") + QStringLiteral(" = ") +
                                                    num(aNAKey));
}

// ---------------------------------------------------------------------------
// Public and private

bool TQVUtils::TogglePublicPrivateGroup(TQVDBDataFiller *aDataFiller, TQVGroup *aGroup)
{
  // Compares by order, so it depends on the sequence of the TQVGroupType values: a type placed
  // after qvgtContactCLPrivate cannot be switched.
  if (!aDataFiller || !aGroup || aGroup->GroupType() > qvgtContactCLPrivate)
    return false;
  // The class of the object, not its stored type, chooses between call-list and group wording and
  // between the two target types.
  const bool isCallList = dynamic_cast<TQVCallList *>(aGroup) != nullptr;
  const QString name = quoted(aGroup->Description());
  const TQVGroupType type = aGroup->GroupType();
  if (type == qvgtGroupPrivate || type == qvgtContactCLPrivate) {
    const QString msg =
        isCallList
            ? tr("Chaning a private call list to be a public call list, will make it ") +
                  tr("so that all users can see that call list.  Are you sure you want to ") +
                  tr("change the private call list ") + name + tr(" to be a public call list?")
            : tr("Changing a private group to be a public group, will make it ") +
                  tr("so that all users can see that group.  Are you sure you want to ") +
                  tr("change the private group ") + name + tr(" to be a public group?");
    return CheckAndTogglePublicPrivateGroup(aDataFiller, aGroup, msg,
                                            isCallList ? qvgtContactCLPublic : qvgtGroupPublic);
  }
  // From public to private: someone who is not the creator loses sight of the group, so the
  // question warns of that; the creator gets the short one.
  QString msg;
  if (aGroup->Creator() != aDataFiller->UserName())
    msg = isCallList ? tr("You are not the creator of the ") + name + tr(" public call list.  ") +
                           tr("If you change it to be a private call list, only the creator will ") +
                           tr("be able to see it.  Are you sure you want to change the ") + name +
                           tr(" public call list to be a private call list?")
                     : tr("You are not the creator of the ") + name + tr(" public group.  ") +
                           tr("If you change it to be a private group, only the creator will ") +
                           tr("be able to see it.  Are you sure you want to change the ") + name +
                           tr(" public group to be a private group?");
  else
    msg = isCallList ? tr("Do you want to change the public call list ") + name + tr(" to be a private call list?")
                     : tr("Do you want to change the public group ") + name + tr(" to be a private group?");
  return CheckAndTogglePublicPrivateGroup(aDataFiller, aGroup, msg,
                                          isCallList ? qvgtContactCLPrivate : qvgtGroupPrivate);
}

// Writes whatever type it is given, so the caller must pass one that suits the object, a call-list
// type for a call list. The type changes only after the user has agreed.
bool TQVUtils::CheckAndTogglePublicPrivateGroup(TQVDBDataFiller *aDataFiller, TQVGroup *aGroup, const QString &aMsg,
                                                int aNewPublicPrivateStatus)
{
  if (!aDataFiller || !aGroup || !TCU::DisplayConfirmationDlg(aMsg, 0))
    return false;
  aGroup->SetGroupType(static_cast<TQVGroupType>(aNewPublicPrivateStatus));
  return aDataFiller->SaveItem(aGroup);
}

// ---------------------------------------------------------------------------
// Call texts

QString TQVUtils::GenerateCallListPlaceCallSubject(const QString &aSubject, const QString &aCLName)
{
  // The subject "Renewal" and the list "Spring" give, untranslated: Call List: "Spring" - Renewal
  return tr("Call List: ") + quoted(aCLName) + QStringLiteral(" - ") + aSubject;
}

QString TQVUtils::GenerateCallListPlaceCallInitialBody(const QString &aContactName, const QString &aPhoneNumber,
                                                       const QString &aCLName)
{
  const QLocale locale;
  // Taken once, so date and time belong to the same moment even when midnight passes in between.
  const QDateTime now = QDateTime::currentDateTime();
  return QVCreatorName() + tr(" called ") + aContactName + QLatin1Char(' ') + tr("from Call List: ") +
         quoted(aCLName) + tr(" at ") + aPhoneNumber + QLatin1Char(' ') + tr("on ") +
         QVDateTime::ShortDateText(now.date(), locale) + QLatin1Char(' ') +
         locale.toString(now.time(), QLocale::LongFormat);
}

// ---------------------------------------------------------------------------
// Key lists

void TQVUtils::GenerateNAKeyListForCallListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                     int aGRKey)
{
  // A negative key leaves the caller's list as it was; past this point the list is emptied, so a
  // failed statement gives an empty one.
  if (!aDataFiller || aGRKey < 0)
    return;
  aNAKeyList.clear();
  QString sql = QStringLiteral("SELECT CL_NA_KEY FROM QV_CALLLIST_NAME ") + QStringLiteral("WHERE CL_GR_KEY = ") +
                num(aGRKey);
  addReadCondition(aDataFiller, sql, QStringLiteral("CL_NA_KEY"));
  auto action = runLogged(aDataFiller->DBConnection(), sql);
  if (!action)
    return;
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString key = ds->Field(0).AsString();
    if (!key.isEmpty())
      aNAKeyList << key;
  }
}

void TQVUtils::GeneratePrimaryEmailListFromCallListKey(TQVDBDataFiller *aDataFiller, QStringList &aEmailList,
                                                       int aGRKey)
{
  if (!aDataFiller || aGRKey < 0)
    return;
  aEmailList.clear();
  QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_CALLLIST_NAME, QV_PRIMARY WHERE "
                               "CL_GR_KEY = ") +
                num(aGRKey) +
                QStringLiteral(" AND CL_NA_KEY = AD_NA_KEY AND CL_NA_KEY = PR_NA_KEY AND PR_TYPE = 101");
  // The join makes AD_NA_KEY equal to CL_NA_KEY, so restricting it restricts the members of the
  // call list.
  addReadCondition(aDataFiller, sql, QStringLiteral("AD_NA_KEY"));
  auto action = runLogged(aDataFiller->DBConnection(), sql);
  if (!action)
    return;
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString email = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
    // Contacts without an address drop out, so the result can be shorter than the key list. Equal
    // addresses are not merged.
    if (!email.isEmpty())
      aEmailList << email;
  }
}

bool TQVUtils::GenerateCompanyMembersNAKeyListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                        int aGRKey)
{
  if (!aDataFiller)
    return false;
  // Say group 7 holds company 20 and person 40, and 20 is linked to 31: the result is 31, as 40
  // fails NA_CONTYPE = 2. The alias NA_KEY is needed because GenerateNAKeyListFromAction finds the
  // column by that name. A contact linked below two of the companies appears twice.
  QString sql = QStringLiteral("SELECT NL_NA_SUB_KEY AS NA_KEY FROM QV_NAME_LINK WHERE NL_NA_KEY IN (SELECT "
                               "VZ_NA_KEY FROM QV_GROUP_NAME, QV_NAME WHERE VZ_GR_KEY = ") +
                num(aGRKey) + QStringLiteral(" AND VZ_NA_KEY = NA_KEY AND NA_CONTYPE = 2)");
  // The mail reaches only contacts the user may read.
  addReadCondition(aDataFiller, sql, QStringLiteral("NL_NA_SUB_KEY"));
  auto action = runLogged(aDataFiller->DBConnection(), sql);
  if (!action)
    return false;
  // The list is replaced only after a successful statement; on a false return it still holds what
  // the caller had in it.
  GenerateNAKeyListFromAction(aNAKeyList, action.get());
  return true;
}

bool TQVUtils::GenerateRoleNAKeyListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList, int aGRKey,
                                              int aPIKey)
{
  if (!aDataFiller)
    return false;
  // For field 5 and group 7 with company 20, a QV_PDATA row with PD_PI_KEY 5 and PD_INT 31 gives
  // 31 if contact 31 has CO_OR_KEY 20. PD_INT holds the contact filling the role, CO_OR_KEY its
  // company.
  QString sql = QStringLiteral("SELECT CO_KEY FROM QV_PDATA, QV_CONTACT WHERE PD_PI_KEY = ") + num(aPIKey) +
                QStringLiteral(" AND PD_INT = CO_KEY AND CO_OR_KEY IN (SELECT VZ_NA_KEY FROM QV_GROUP_NAME, "
                               "QV_NAME WHERE VZ_GR_KEY = ") +
                num(aGRKey) + QStringLiteral(" AND VZ_NA_KEY = NA_KEY AND NA_CONTYPE = 2)");
  addReadCondition(aDataFiller, sql, QStringLiteral("CO_KEY"));
  auto action = runLogged(aDataFiller->DBConnection(), sql);
  if (!action)
    return false;
  GenerateNAKeyListFromAction(aNAKeyList, action.get());
  return true;
}

namespace {

// The companies a filter lists, with the user's row security.
QString filterCompaniesSQL(TQVDBDataFiller *aDataFiller, const QString &aFilterSQLText)
{
  QString from, condition;
  TFilterMembershipSQL::SplitFilterText(aFilterSQLText, from, condition);
  // A filter without a condition would leave "where ()", which is not valid SQL; 1=1 keeps every
  // row instead.
  if (condition.trimmed().isEmpty())
    condition = QStringLiteral("1=1");
  // The brackets matter: for a filter "A or B", leaving them out would read as A or (B and
  // CO_CONTYPE = 2) and let contacts that are not companies in through A.
  TFilterMembershipSQL builder(from + QStringLiteral(" where (") + condition + QStringLiteral(") and CO_CONTYPE = 2"),
                               mgsoNone,
                               aDataFiller->DBConnection()->ProviderType(), qvfoContacts, rowSecurity(aDataFiller),
                               aDataFiller->cuLDKey(), aDataFiller->cuGroupLDKeys());
  builder.SetShowInactive(true);
  // Selects exactly one column, since both callers put the text inside an "in (...)".
  return QStringLiteral("select CO_KEY ") + builder.GetFromValue() + QLatin1Char(' ') + builder.GetWhereValue();
}

// Shared end of the two filter methods; as with the group variants, a failed statement leaves the
// list untouched.
bool keysOf(TQVDBDataFiller *aDataFiller, const QString &aSQL, QStringList &aNAKeyList)
{
  auto action = runLogged(aDataFiller->DBConnection(), aSQL);
  if (!action)
    return false;
  TQVUtils::GenerateNAKeyListFromAction(aNAKeyList, action.get());
  return true;
}

} // namespace

bool TQVUtils::GenerateCompanyMembersNAKeyListFromFilter(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                         const QString &aFilterSQLText)
{
  // The connection is tested here because filterCompaniesSQL and addReadCondition use it without a
  // test.
  if (!aDataFiller || !aDataFiller->DBConnection())
    return false;
  // Row security works twice: in the sub-select on the companies, and below on the members found
  // under them.
  QString sql = QStringLiteral("select NL_NA_SUB_KEY as NA_KEY from QV_NAME_LINK where NL_NA_KEY in (") +
                filterCompaniesSQL(aDataFiller, aFilterSQLText) + QStringLiteral(")");
  // The mail reaches only members the user may read.
  addReadCondition(aDataFiller, sql, QStringLiteral("NL_NA_SUB_KEY"));
  return keysOf(aDataFiller, sql, aNAKeyList);
}

bool TQVUtils::GenerateRoleNAKeyListFromFilter(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                               const QString &aFilterSQLText, int aPIKey)
{
  if (!aDataFiller || !aDataFiller->DBConnection())
    return false;
  QString sql = QStringLiteral("select CO_KEY from QV_PDATA, QV_CONTACT where PD_PI_KEY = ") + num(aPIKey) +
                QStringLiteral(" and PD_INT = CO_KEY and CO_OR_KEY in (") +
                filterCompaniesSQL(aDataFiller, aFilterSQLText) + QStringLiteral(")");
  // Goes on the CO_KEY of the outer select, the contact in the role; the companies in the
  // sub-select carry their own condition.
  addReadCondition(aDataFiller, sql, QStringLiteral("CO_KEY"));
  return keysOf(aDataFiller, sql, aNAKeyList);
}

void TQVUtils::GenerateNAKeyListFromAction(QStringList &aNAKeyList, TQVDBAction *aAction)
{
  // A missing or failed action leaves the list alone, while a good result with neither key field
  // empties it.
  if (!aAction || !aAction->ExecSuccess || !aAction->DataSet())
    return;
  TQVQuery *ds = aAction->DataSet();
  // The index is looked up once for the whole loop. CO_KEY wins when a result has both fields.
  const int field = ds->HasField(QStringLiteral("CO_KEY")) ? ds->FieldIndex(QStringLiteral("CO_KEY"))
                                                           : ds->FieldIndex(QStringLiteral("NA_KEY"));
  aNAKeyList.clear();
  if (field < 0)
    return;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const TQVField value = ds->Field(field);
    // Rows with a null key are skipped, so the list can be shorter than the result.
    if (!value.IsNull())
      aNAKeyList << value.AsString();
  }
}

void TQVUtils::GenerateOOKeyListFromAction(QStringList &aOOKeyList, TQVDBAction *aAction)
{
  if (!aAction || !aAction->ExecSuccess || !aAction->DataSet())
    return;
  TQVQuery *ds = aAction->DataSet();
  const int field = ds->FieldIndex(QStringLiteral("OO_KEY"));
  aOOKeyList.clear();
  if (field < 0)
    return;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const TQVField value = ds->Field(field);
    if (!value.IsNull())
      aOOKeyList << value.AsString();
  }
}

void TQVUtils::GenerateOOKeyListFromAction(TDblStrList &aOOKeyList, TQVDBAction *aAction)
{
  if (!aAction || !aAction->ExecSuccess || !aAction->DataSet())
    return;
  TQVQuery *ds = aAction->DataSet();
  // Unlike the single lists, each row adds a pair, null or not, so the contact and opportunity
  // keys of a row stay together.
  aOOKeyList.Clear();
  for (ds->First(); !ds->Eof(); ds->Next())
    aOOKeyList.Add(ds->FieldByName(QStringLiteral("CO_KEY")).AsString(),
                   ds->FieldByName(QStringLiteral("OO_KEY")).AsString());
}
