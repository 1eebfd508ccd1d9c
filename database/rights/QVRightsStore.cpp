// The rights questions of the current user and the administrator's rights views.

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVRightsStore.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLogs.h"
#include "QVPrompts.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVSecurity.h"

#include <QStandardItem>
#include <QStandardItemModel>

namespace {

// Lower-case words for the plain-text report of effective rights; the tree columns use the
// capitalised words of triState instead, so the two sets are not interchangeable.
QString boolText(bool aValue)
{
  return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

// "True" when the row grants the right, "Gray" when the area's root row
// does (the right is inherited), else "False".
QString triState(int aRowRights, TQVRights *aRoot, int aBit)
{
  // The row's own bit is tested first, so a right granted both on the row and on the root reads
  // "True"; "Gray" means that only the root grants it. Without a root the answer can only be
  // "True" or "False".
  if (aRowRights & aBit)
    return QStringLiteral("True");
  if (aRoot && (aRoot->Rights() & aBit))
    return QStringLiteral("Gray");
  return QStringLiteral("False");
}

// A text's place in the list is its column, so callers must keep to one order for all rows of a
// model. The items belong to nobody until the row is appended; each caller appends it at once,
// which hands them to the model.
QList<QStandardItem *> makeRow(const QStringList &aTexts)
{
  QList<QStandardItem *> row;
  for (const QString &t : aTexts) {
    auto *item = new QStandardItem(t);
    item->setEditable(false);
    row << item;
  }
  return row;
}

// What is logged is the statement as passed in: for a bound statement it shows the question marks,
// not the values.
void logFailure(const QString &aSQL, const TQVDBAction &aAction)
{
  TQVSQLLog::Log(aSQL, aAction.ExecErrors);
}

} // namespace

// Without a data filler the question is still asked, but with no root rights, an empty user key
// and no groups, so only the connection and the item go into the answer.
int TQVRightsStore::GetEffectiveRights(TQVADOConnection *aADOCon, int aItemKey, const QString &aItemTable)
{
  TQVDBDataFiller *filler = TQVDatamodStore::filler();
  if (!filler)
    return TQVSecurity::GetEffectiveRights(aADOCon, nullptr, aItemKey, aItemTable, QString(), nullptr);
  // Kept in a local variable because its address is passed on: the list has to live until the call
  // returns.
  const QStringList groups = filler->cuGroupLDKeys();
  return TQVSecurity::GetEffectiveRights(aADOCon, filler->RootER(), aItemKey, aItemTable, filler->cuLDKey(),
                                         &groups);
}

// Finds the row that holds a DN's rights on a whole area (SE_QV_KEY = -1) and returns its SE_KEY.
// The result -1 covers a missing connection, an unknown DN, a failed statement and an absent row
// alike; only the failed statement is logged here. aCurrentRights is written only when a row is
// found, so the caller has to set it beforehand.
int TQVRightsStore::FindLDAPEntryTableRoot(TQVADOConnection *aADOCon, const QString &aDN, const QString &aTableName,
                                           int &aCurrentRights)
{
  if (!aADOCon || !DBConnection())
    return -1;
  // The DN is first turned into its key because QV_SECURITY is keyed by SE_LD_KEY; a negative key
  // means there is no entry.
  const int ldKey = TQVSecurity::FindLDAPEntry(aADOCon, aDN);
  if (ldKey < 0)
    return -1;
  const QString sql = QStringLiteral(
      "select SE_KEY, SE_RIGHTS from QV_SECURITY where SE_LD_KEY = ? and SE_QV_TABLE = ? and SE_QV_KEY = -1");
  // The values are bound in the order of the question marks: the LDAP key, then the area's name.
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteBoundSQL(sql, {ldKey, aTableName});
  if (!action->ExecSuccess || !action->DataSet()) {
    logFailure(sql, *action);
    return -1;
  }
  TQVQuery *ds = action->DataSet();
  if (!ds->First())
    return -1;
  aCurrentRights = ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger();
  return ds->FieldByName(QStringLiteral("SE_KEY")).AsInteger();
}

int TQVRightsStore::FindLDAPEntryNameAll(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  // The area names passed by this and the following methods are the values stored in SE_QV_TABLE;
  // they must match the stored text exactly.
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("QV_NAME"), aCurrentRights);
}

int TQVRightsStore::FindLDAPEntryAllGroups(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("QV_GROUPS"), aCurrentRights);
}

int TQVRightsStore::FindLDAPEntryAllProperties(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("QV_PID"), aCurrentRights);
}

int TQVRightsStore::FindLDAPEntryAllContactsHist(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  // AddRightsToTreeList shows no rows of this area or of QV_EVENT, so their rights are reached
  // through these lookups and not through the tree.
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("QV_HISTORY"), aCurrentRights);
}

int TQVRightsStore::FindLDAPEntryAllContactsEvent(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("QV_EVENT"), aCurrentRights);
}

int TQVRightsStore::FindLDAPEntryGenFeatures(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights)
{
  // This lookup asks for the row with SE_QV_KEY = -1, whereas GetAndFillGenFeatureRights takes the
  // DN's GENFEATURES row whatever its SE_QV_KEY is.
  return FindLDAPEntryTableRoot(aADOCon, aDN, QStringLiteral("GENFEATURES"), aCurrentRights);
}

// Rebuilds the tree of a DN's rights: one root node per area, with a child for each security row
// that can be named. The contact, group and property nodes are set only after the query has
// succeeded. Clearing the model deletes the items of an earlier fill, so node pointers kept from
// it must not be used again.
void TQVRightsStore::GetAndFillAssignedRights(TQVADOConnection *aADOCon, QStandardItemModel *aTreeList,
                                              const QString &aDN, TQVRootAccess *aRootAccess, QStandardItem *&aCANode,
                                              QStandardItem *&aGroupNode, QStandardItem *&aPropNode,
                                              QStandardItem *&aHistNode, QStandardItem *&aEventsNode)
{
  if (!aTreeList)
    return;
  aTreeList->clear();
  // Clearing the model also drops its columns, so the count is set again before any row is added.
  aTreeList->setColumnCount(arcColumnCount);
  if (!aADOCon)
    return;
  // Every way out from here on has to switch the busy state off again, the failure branch
  // included.
  fContext.SetBusy(true);
  // The DN's key as the rights are keyed, never the engine's comparison of
  // the text.
  const QString sql = QStringLiteral("select * from QV_LDAP, QV_SECURITY where LD_KEY = SE_LD_KEY and LD_KEY = ") +
                      QString::number(TQVSecurity::FindLDAPEntry(aADOCon, aDN));
  // An unknown DN puts a negative key into the statement, which is no failure: as long as no entry
  // has such a key, the three root nodes appear without children.
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    logFailure(sql, *action);
    fContext.SetBusy(false);
    return;
  }
  // The eleven texts follow the column order of the rows built in AddRightsToTreeList, with the
  // category in the sixth column. The first item is returned because child rows hang under the
  // item of column 0.
  auto rootNode = [aTreeList](const QString &aCategory) {
    const QList<QStandardItem *> row =
        makeRow({QString(), QString(), QString(), QString(), QString(), aCategory, QString(),
                 QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False")});
    aTreeList->appendRow(row);
    return row.first();
  };
  aCANode = rootNode(tr("Contact Access"));
  aGroupNode = rootNode(tr("Groups"));
  aPropNode = rootNode(tr("Properties"));

  TQVQuery *ds = action->DataSet();
  for (bool ok = ds->First(); ok; ok = ds->Next())
    AddRightsToTreeList(aRootAccess, aCANode, aGroupNode, aPropNode, aHistNode, aEventsNode,
                        ds->FieldByName(QStringLiteral("LD_DN")).AsString(),
                        ds->FieldByName(QStringLiteral("SE_QV_TABLE")).AsString(),
                        ds->FieldByName(QStringLiteral("SE_KEY")).AsInteger(),
                        ds->FieldByName(QStringLiteral("SE_QV_KEY")).AsInteger(),
                        ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger());
  fContext.SetBusy(false);
}

// Sorts one security row under the node of its area. The table name picks the category, the way
// the item's name is found, the root whose rights count as inherited, and the parent node.
void TQVRightsStore::AddRightsToTreeList(TQVRootAccess *aRootAccess, QStandardItem *aCANode, QStandardItem *aGroupNode,
                                         QStandardItem *aPropNode, QStandardItem *aHistNode, QStandardItem *aEventsNode,
                                         const QString &aDN, const QString &aItemTable, int aSEKey, int aItemKey,
                                         int aRights)
{
  Q_UNUSED(aHistNode);
  Q_UNUSED(aEventsNode);
  QString category, item;
  TQVRights *root = nullptr;
  QStandardItem *parent = nullptr;
  // A key of -1 stands for the whole area, as in FindLDAPEntryTableRoot; such a row shows "N/A" in
  // place of an item's name.
  const bool all = aItemKey == -1;
  const QString na = QStringLiteral("N/A");

  // Gives an empty text when the filler, the manager, the list or the group is missing, which
  // makes the check further down leave the row out.
  auto groupName = [this](int aKey) {
    TQVGroupManager *groups = filler() ? filler()->GroupManager() : nullptr;
    TQVGroup *group = groups && groups->GroupList() ? groups->GroupList()->GroupByKey(aKey) : nullptr;
    return group ? group->Description() : QString();
  };

  if (aItemTable == QLatin1String("QV_NAME")) {
    category = all ? tr("All Contacts") : tr("Contact Access");
    item = all ? na : fLookups.GetContactDisplayNameFromKey(aItemKey);
    root = aRootAccess ? aRootAccess->ContactAccess() : nullptr;
    parent = aCANode;
  } else if (aItemTable == QLatin1String("NAME_MEMBER")) {
    // The key of such a row is a group's key, though the right concerns contacts: the name comes
    // from the group, while the parent and the inherited rights are those of contact access.
    category = tr("Contact Access");
    item = groupName(aItemKey);
    root = aRootAccess ? aRootAccess->ContactAccess() : nullptr;
    parent = aCANode;
  } else if (aItemTable == QLatin1String("QV_GROUPS")) {
    category = all ? tr("All Groups") : tr("Groups");
    item = all ? na : groupName(aItemKey);
    root = aRootAccess ? aRootAccess->GroupAccess() : nullptr;
    parent = aGroupNode;
  } else if (aItemTable == QLatin1String("QV_PID")) {
    category = all ? tr("All Properties") : tr("Properties");
    if (all) {
      item = na;
    } else {
      TQVPropertyManager *props = filler() ? filler()->PropertyManager() : nullptr;
      TQVPropDef *def = props ? props->PropDefByKey(aItemKey) : nullptr;
      item = def ? def->Name() : QString();
    }
    root = aRootAccess ? aRootAccess->PropertyAccess() : nullptr;
    parent = aPropNode;
  } else {
    // Rows of other areas, such as GENFEATURES, are passed over without a message.
    return;
  }
  // A row whose item has no name any more is not shown, but stays in the database.
  if (item.isEmpty() || !parent)
    return;
  // For example, a row granting only read, under a root granting read and write, ends in "True",
  // "Gray", "False", "False".
  parent->appendRow(makeRow({QString::number(aSEKey), QString::number(aItemKey), aItemTable, QString::number(aRights),
                             aDN, category, item, triState(aRights, root, QVRightRead),
                             triState(aRights, root, QVRightWrite), triState(aRights, root, QVRightDelete),
                             triState(aRights, root, QVRightModify)}));
}

// Lists the general features of a DN as three rows of five columns: security key, rights, DN,
// feature and state. The nodes are set only when exactly one security row is found; otherwise the
// model stays empty and the pointers keep their values.
void TQVRightsStore::GetAndFillGenFeatureRights(TQVADOConnection *aADOCon, TQVRootGenFeaturesAccess *aGenFeatures,
                                                QStandardItemModel *aTreeList, const QString &aDN,
                                                QStandardItem *&aDMUNode, QStandardItem *&aPrintingNode,
                                                QStandardItem *&aRemoteSyncNode)
{
  if (!aTreeList)
    return;
  aTreeList->clear();
  aTreeList->setColumnCount(5);
  if (!aADOCon)
    return;
  fContext.SetBusy(true);
  const QString sql = QStringLiteral("select * from QV_LDAP, QV_SECURITY where LD_KEY = SE_LD_KEY and LD_KEY = ") +
                      QString::number(TQVSecurity::FindLDAPEntry(aADOCon, aDN)) +
                      QStringLiteral(" and SE_QV_TABLE = 'GENFEATURES'");
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    logFailure(sql, *action);
    fContext.SetBusy(false);
    return;
  }
  TQVQuery *ds = action->DataSet();
  // Two rows for one DN would make the shown rights a guess: show none.
  if (ds->RecordCount() == 1 && ds->First()) {
    const QString seKey = ds->FieldByName(QStringLiteral("SE_KEY")).AsString();
    const int rights = ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger();
    const QString dn = ds->FieldByName(QStringLiteral("LD_DN")).AsString();
    // All three rows carry the same security key and the same rights number, since one database
    // row holds the bits of all the features; only the name and the tested bit differ.
    auto node = [&](const QString &aName, int aBit) {
      const QList<QStandardItem *> row = makeRow({seKey, QString::number(rights), dn, aName,
                                                  triState(rights, aGenFeatures, aBit)});
      aTreeList->appendRow(row);
      return row.first();
    };
    aDMUNode = node(tr("DMU"), QVRightDMU);
    aPrintingNode = node(tr("Printing"), QVRightPrinting);
    aRemoteSyncNode = node(tr("Remote Sync"), QVRightRemoteSync);
  }
  // Reached with or without rows, so an empty result ends the busy state too.
  fContext.SetBusy(false);
}

// Builds the text from the effective rights held by the data filler, without reading the rights
// tables again. A missing filler or area gives "false" on its lines instead of dropping them.
QString TQVRightsStore::CUEffectiveRightsText()
{
  QString text = tr("Effective Rights are determined by looking at what rights the current ") +
                 tr("user has been assigned explicity and what rights have been assigned ") +
                 tr("to the LDAP groups that the current user is a member of.") + QStringLiteral("\n\n");
  TQVRootER *er = filler() ? filler()->RootER() : nullptr;
  auto line = [&text](const QString &aLabel, bool aValue) {
    text += QLatin1Char('\t') + aLabel + boolText(aValue) + QLatin1Char('\n');
  };
  // The null test comes before each right is read, so an area without rights can be passed in as
  // nullptr.
  auto rwdm = [&](const QString &aTitle, TQVRights *aRights) {
    text += aTitle + QLatin1Char('\n');
    line(tr("Read: "), aRights && aRights->Read_());
    line(tr("Write: "), aRights && aRights->Write_());
    line(tr("Delete: "), aRights && aRights->Delete());
    line(tr("Modify: "), aRights && aRights->Modify());
    text += QLatin1Char('\n');
  };
  TQVRights *gf = er ? er->GenFeatureER() : nullptr;
  text += tr("General Features") + QLatin1Char('\n');
  line(tr("DMU: "), gf && gf->DMU());
  line(tr("Printing: "), gf && gf->Printing());
  line(tr("Remote Sync: "), gf && gf->RemoteSync());
  text += QLatin1Char('\n');
  rwdm(tr("Contact Access"), er ? er->ContactAccessER() : nullptr);
  rwdm(tr("Group Access"), er ? er->GroupAccessER() : nullptr);
  // Properties get their own lines instead of rwdm because only read and modify are reported for
  // them.
  TQVRights *prop = er ? er->PropertyAccessER() : nullptr;
  text += tr("Property Access") + QLatin1Char('\n');
  line(tr("Read: "), prop && prop->Read_());
  line(tr("Modify: "), prop && prop->Modify());

  // The user's DN comes from the LDAP connection and the keys from the filler, so this part is
  // left out unless both are there.
  if (fContext.LDAPCon() && filler()) {
    const QString a = tr("Current User \"");
    // Begins with the quote that closes the DN, so a group with key 12 is written as its quoted DN
    // followed by "LDKey: 12".
    const QString b = tr("\" LDKey: ");
    const QString c = tr("\" is a member of: ");
    const QString dn = fContext.LDAPCon()->LDAPDN();
    text += QLatin1Char('\n');
    text += a + dn + b + filler()->cuLDKey() + QStringLiteral("\n\n");
    text += a + dn + c + QLatin1Char('\n');
    // Group keys are held as text: each is trimmed and converted to a number to look up its DN,
    // the reverse of the lookup by DN used above. A key that is no number becomes 0 in that
    // lookup, while the line still shows the key as held.
    for (const QString &key : filler()->cuGroupLDKeys())
      text += QStringLiteral("\t\"") + TQVSecurity::FindLDAPEntry(DBConnection(), key.trimmed().toInt()) + b +
              key + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  return text;
}

void TQVRightsStore::ShowCUEffectiveRights()
{
  // The answer is not used: both buttons merely close the message.
  QVMessageDlg(CUEffectiveRightsText(), TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
}
