/*
 * Keeps the order of property tabs and of the fields linked to them, saves that arrangement, and
 * turns the choices of the field dialog into stored property definitions. Moves and renumbering
 * change only the order values of objects in memory; Save then writes the definitions first and
 * the tab lists after them, because links need the keys of their definitions. The field part maps
 * views and types between dialog texts and stored numbers, and its own Save checks the values
 * before it touches a definition.
 */
#include "PropertyTabs.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVUtils.h"

#include <algorithm>

namespace {

// The tabs of a list as the page shows them: by order, then list place.
QList<TQVTab *> orderedTabs(TQVTabList *aTabs)
{
  // The sorted pointers go into a list of their own, so the tab list keeps its sequence. A null
  // aTabs gives an empty result.
  QList<TQVTab *> tabs;
  for (int i = 0; aTabs && i < aTabs->Count(); ++i)
    tabs << aTabs->GetTab(i);
  // The sort is stable so that equal orders keep their list place: tabs A, B and C with orders 1,
  // 0 and 0 come out as B, C, A.
  std::stable_sort(tabs.begin(), tabs.end(), [](TQVTab *a, TQVTab *b) { return a->Order() < b->Order(); });
  return tabs;
}

// A link names its definition by GUID and by key, and the key of a new definition is known only
// once it has been saved. This must therefore run after the definitions are saved and before the
// tabs are.
bool fixLinks(TQVPropertyManager *aManager, TQVTabList *aTabs)
{
  for (int t = 0; aTabs && t < aTabs->Count(); ++t) {
    TQVPTabPIDList *links = aTabs->GetTab(t)->PTabPIDLinkList();
    // Runs backwards because Delete moves the later links down; going forwards would skip the link
    // after each deleted one.
    for (int i = links->Count() - 1; i >= 0; --i) {
      TQVPTabPIDLink *link = links->GetTabPID(i);
      TQVPropDef *def = aManager->PropDefByGuid(link->PropDefGuid);
      if (!def || def->DBKey() <= 0)
        links->Delete(i);
      else
        link->SetPropDefKey(def->DBKey());
    }
  }
  return true;
}

} // namespace

QList<TQVPTabPIDLink *> TQVPropertyTabs::ShownLinks(TQVDBDataFiller *aDataFiller, TQVTab *aTab)
{
  QList<TQVUtils::TFieldEntry> available, selected;
  TQVUtils::FillAvFieldsHelper(aDataFiller, aTab, available, selected);
  QList<TQVPTabPIDLink *> links;
  // The cast holds only because the helper puts links, not definitions, into the selected entries.
  for (const TQVUtils::TFieldEntry &entry : selected)
    links << static_cast<TQVPTabPIDLink *>(entry.Item);
  return links;
}

TQVPTabPIDLink *TQVPropertyTabs::LinkField(TQVDBDataFiller *aDataFiller, TQVTab *aTab, TQVPropDef *aPropDef)
{
  if (!aTab || !aPropDef)
    return nullptr;
  TQVPTabPIDList *links = aTab->PTabPIDLinkList();
  // This looks through the tab's links themselves, not only the shown ones, so a definition is
  // linked to a tab once at most.
  if (links->TabPIDByPropDef(aPropDef))
    return nullptr;
  // The shown fields are the links whose definition still exists.
  const int shown = static_cast<int>(ShownLinks(aDataFiller, aTab).size());
  // The shown fields are counted before New adds the link, so the link can't count itself. A tab
  // showing three fields, with orders 0 to 2, gives the new one order 3.
  TQVPTabPIDLink *link = links->New();
  link->SetTabKey(aTab->DBKey());
  link->TabGuid = aTab->GuidKey();
  // For a definition not saved yet this key is provisional; the GUID set next is what fixLinks
  // uses to find the real one.
  link->SetPropDefKey(aPropDef->DBKey());
  link->PropDefGuid = aPropDef->GuidKey();
  link->SetOrder(shown);
  return link;
}

void TQVPropertyTabs::UnlinkField(TQVTab *aTab, const QString &aLinkGuid)
{
  if (aTab)
    aTab->PTabPIDLinkList()->DeleteByGUID(aLinkGuid);
}

void TQVPropertyTabs::RenumberTabs(TQVTabList *aTabs)
{
  // Gaps and ties disappear while the sequence stays: orders 0, 3, 3 and 7 become 0, 1, 2 and 3.
  const QList<TQVTab *> tabs = orderedTabs(aTabs);
  for (int i = 0; i < tabs.size(); ++i)
    tabs.at(i)->SetOrder(i);
}

void TQVPropertyTabs::RenumberLinks(TQVDBDataFiller *aDataFiller, TQVTab *aTab)
{
  if (!aTab)
    return;
  // Links that aren't shown keep their old order value and take no number.
  const QList<TQVPTabPIDLink *> links = ShownLinks(aDataFiller, aTab);
  for (int i = 0; i < links.size(); ++i)
    links.at(i)->SetOrder(i);
}

bool TQVPropertyTabs::MoveTab(TQVTabList *aTabs, int aIndex, int aDelta)
{
  QList<TQVTab *> tabs = orderedTabs(aTabs);
  // aIndex counts in the sorted sequence, not in the list. With three tabs, index 2 and delta 1
  // give 3, which is refused with nothing changed; index 2 and delta -1 swap the last two.
  const int to = aIndex + aDelta;
  if (aIndex < 0 || aIndex >= tabs.size() || to < 0 || to >= tabs.size())
    return false;
  tabs.move(aIndex, to);
  for (int i = 0; i < tabs.size(); ++i)
    tabs.at(i)->SetOrder(i);
  return true;
}

bool TQVPropertyTabs::MoveLink(TQVDBDataFiller *aDataFiller, TQVTab *aTab, int aIndex, int aDelta)
{
  if (!aTab)
    return false;
  QList<TQVPTabPIDLink *> links =
      ShownLinks(aDataFiller, aTab);
  const int to = aIndex + aDelta;
  if (aIndex < 0 || aIndex >= links.size() || to < 0 || to >= links.size())
    return false;
  // Only the local list is rearranged here; the move takes effect through the order values set
  // below.
  links.move(aIndex, to);
  for (int i = 0; i < links.size(); ++i)
    links.at(i)->SetOrder(i);
  return true;
}

bool TQVPropertyTabs::Save(TQVDBDataFiller *aDataFiller, QString &aError, const QList<int> &aTabTypes)
{
  aError.clear();
  TQVPropertyManager *manager = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (!manager) {
    aError = tr("No database is open.");
    return false;
  }
  QList<TQVTabList *> lists;
  for (int type : aTabTypes)
    if (TQVTabList *tabs = TQVUtils::TabListOf(aDataFiller, type))
      lists << tabs;
  // Opportunity tabs keep the order they have.
  for (int type : {1, 2})
    if (aTabTypes.contains(type))
      RenumberTabs(TQVUtils::TabListOf(aDataFiller, type));
  // Saved before the tabs so that new definitions have their keys when fixLinks copies them into
  // the links.
  if (!aDataFiller->SaveItem(manager->PropDefs())) {
    aError = tr("The property fields could not be saved: %1").arg(manager->PropDefs()->ExecError());
    return false;
  }
  for (TQVTabList *tabs : lists) {
    fixLinks(manager, tabs);
    if (!aDataFiller->SaveItem(tabs)) {
      aError = tr("The property tabs could not be saved: %1").arg(tabs->ExecError());
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

QStringList TQVFieldInfo::ViewTexts()
{
  // The positions must match the values of TView, from fvEdit at 0 to fvDate at 3.
  return {tr("Edit Field"), tr("Drop Down Field"), tr("Linked Field"), tr("Date Field")};
}

QStringList TQVFieldInfo::TypeTexts()
{
  // TypeOfText compares with these same texts, so a change to one has to be made in TypeOfText and
  // TextOfType too.
  return {tr("Whole Number"), tr("Decimal Number"), tr("Alphanumeric")};
}

// The reverse of ViewOf: fvLinked with sub-choice 2 gives LinkedOrganizations, which ViewOf turns
// back into fvLinked and 2. An unexpected sub-choice falls back to the editable or the "all"
// variant, and fvNone gives 0.
int TQVFieldInfo::ViewNumber(TView aView, int aSubChoice)
{
  switch (aView) {
  case fvEdit:
    return QVPropView::EditField;
  case fvDropDown:
    return aSubChoice == 1 ? QVPropView::DropDownReadOnly : QVPropView::DropDownEditable;
  case fvLinked:
    return aSubChoice == 1   ? QVPropView::LinkedPersons
           : aSubChoice == 2 ? QVPropView::LinkedOrganizations
                             : QVPropView::LinkedAll;
  case fvDate:
    return QVPropView::DateField;
  case fvNone:
    break;
  }
  return 0;
}

TQVFieldInfo::TView TQVFieldInfo::ViewOf(int aViewNumber, int &aSubChoice)
{
  aSubChoice = 0;
  switch (aViewNumber) {
  case QVPropView::EditField:
    return fvEdit;
  case QVPropView::DropDownEditable:
    return fvDropDown;
  case QVPropView::DropDownReadOnly:
    aSubChoice = 1;
    return fvDropDown;
  case QVPropView::LinkedAll:
    return fvLinked;
  case QVPropView::LinkedPersons:
    aSubChoice = 1;
    return fvLinked;
  case QVPropView::LinkedOrganizations:
    aSubChoice = 2;
    return fvLinked;
  case QVPropView::DateField:
    return fvDate;
  default:
    return fvNone;
  }
}

int TQVFieldInfo::TypeOfText(const QString &aTypeText)
{
  if (aTypeText == tr("Whole Number"))
    return ptInteger;
  if (aTypeText == tr("Decimal Number"))
    return ptFloat;
  if (aTypeText == tr("Alphanumeric"))
    return ptString;
  return ptNone;
}

QString TQVFieldInfo::TextOfType(int aPropType)
{
  switch (aPropType) {
  case ptInteger:
    return tr("Whole Number");
  case ptFloat:
    return tr("Decimal Number");
  case ptString:
    return tr("Alphanumeric");
  // TypeOfText doesn't take this text back. A date field gets its type from its view in Save, not
  // from a type text.
  case ptDate:
    return tr("Date");
  default:
    return {};
  }
}

QString TQVFieldInfo::Check(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, const TValues &aValues)
{
  TQVPropertyManager *manager = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (manager) {
    TQVPropDef *named = manager->PropDefByName(aValues.Name);
    // A field may keep its own name, so only a match with another GUID is refused. For a new field
    // aPropDefGuid is empty, and a definition of that name with a GUID then counts as another
    // field.
    if (named && named->GuidKey() != aPropDefGuid)
      return tr("There is already a property field named \"%1\".  Please select another name for this field.")
          .arg(aValues.Name);
  }
  // Save sets the type of linked and date fields itself, so no type text is asked for with these
  // views.
  const bool fixedType = aValues.View == fvLinked || aValues.View == fvDate;
  if (aValues.View == fvNone || (!fixedType && TypeOfText(aValues.TypeText) == ptNone))
    return tr("The Property Field View and Property Field Type are required to save.  Please select a View and a "
              "Type");
  return {};
}

bool TQVFieldInfo::Save(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, const TValues &aValues,
                        QString &aError, TQVPropDef **aSaved)
{
  aError = Check(aDataFiller, aPropDefGuid, aValues);
  if (!aError.isEmpty())
    return false;
  TQVPropertyManager *manager = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (!manager) {
    aError = tr("No database is open.");
    return false;
  }
  // An empty GUID and one that finds no definition are handled alike: both lead to a new
  // definition.
  TQVPropDef *def = aPropDefGuid.isEmpty() ? nullptr : manager->PropDefByGuid(aPropDefGuid);
  const bool isNew = !def;
  if (isNew)
    def = manager->PropDefs()->New();
  def->SetName(aValues.Name);
  def->SetView(ViewNumber(aValues.View, aValues.SubChoice));
  // The entries are written only for a drop-down; with another view the definition keeps the list
  // it had.
  if (aValues.View == fvDropDown)
    def->SetList(aValues.ListText);
  if (aValues.View == fvLinked)
    def->SetPropType(ptInteger);
  else if (aValues.View == fvDate)
    def->SetPropType(ptDate);
  else
    def->SetPropType(static_cast<TQVPropType>(TypeOfText(aValues.TypeText)));
  if (!aDataFiller->SaveItem(def)) {
    const QString reason = def->ExecError();
    aError = tr("The property field \"%1\" could not be saved: %2")
                 .arg(aValues.Name, reason.isEmpty() ? tr("the database refused the change.") : reason);
    // The new definition is already in the manager's list, and leaving it there would let a later
    // save of the whole list write a field that was refused.
    if (isNew)
      manager->PropDefs()->DeleteByGUID(def->GuidKey());
    return false;
  }
  if (aSaved)
    *aSaved = def;
  return true;
}
