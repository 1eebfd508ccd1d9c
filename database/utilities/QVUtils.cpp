/*
 * Builds display texts for phones and opportunities, settles numbers still held as text, and
 * carries out the edits behind property tabs, property definitions and opportunity set-up. The
 * tab, status and type helpers take a list from the data filler's managers, let TCU ask the user
 * for a name or a confirmation, and change the list only after that; they call no save themselves.
 * Property definitions, tab links and opportunities go through SaveItem at once. A definition has
 * to be saved before its tab link, because the link is made from its database key.
 */
#include "QVUtils.h"

#include "CU.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <algorithm>

// Each separator comes with its part, so an empty part leaves no stray mark: "1", "555", "1234567"
// and "12" give "1 555-1234567 Ext 12", and the number alone gives "1234567".
QString TQVUtils::CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                  const QString &Extn)
{
  QString result;
  if (!CountryCode.isEmpty())
    result += CountryCode + QLatin1Char(' ');
  if (!AreaCode.isEmpty())
    result += AreaCode + QLatin1Char('-');
  result += PhoneNumber;
  if (!Extn.isEmpty())
    result += QStringLiteral(" Ext ") + Extn;
  return result;
}

// Moves a number held as text into the typed field. -1 stands for "no value", so the text is
// looked at only then. The text is emptied in either case; one that does not convert leaves the
// value at -1.
void TQVUtils::CheckFloatValue(TQVProperty *aProp)
{
  if (!aProp || aProp->FloatValue() != -1.0 || aProp->StringValue().isEmpty())
    return;
  bool ok = false;
  // The default locale decides the decimal sign, so "2,5" reads as 2.5 where the comma is that
  // sign.
  const double value = QLocale().toDouble(aProp->StringValue().trimmed(), &ok);
  aProp->SetFloatValue(ok ? value : -1.0);
  aProp->SetStringValue(QString());
}

void TQVUtils::CheckIntegerValue(TQVProperty *aProp)
{
  if (!aProp || aProp->IntegerValue() != -1 || aProp->StringValue().isEmpty())
    return;
  bool ok = false;
  // Unlike the float reading, toInt does not follow the locale: a text with group separators does
  // not convert.
  const int value = aProp->StringValue().trimmed().toInt(&ok);
  aProp->SetIntegerValue(ok ? value : -1);
  aProp->SetStringValue(QString());
}

// ---------------------------------------------------------------------------
// Property tabs and definitions

TQVTabList *TQVUtils::TabListOf(TQVDBDataFiller *aDataFiller, int aContactType)
{
  TQVPropertyManager *pm = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (!pm)
    return nullptr;
  // Only these three contact types have tabs. Any other gives null, the same as a missing property
  // manager, and the callers then change nothing.
  switch (aContactType) {
  case ctPerson:
    return pm->PersonTabs();
  case ctCompany:
    return pm->CompanyTabs();
  case ctOpportunity:
    return pm->OpportunityTabs();
  default:
    return nullptr;
  }
}

// The name is asked for before the tab is made, so a name that is not accepted leaves the list as
// it was.
bool TQVUtils::AddTab(TQVDBDataFiller *aDataFiller, int aContactType)
{
  TQVTabList *tabs = TabListOf(aDataFiller, aContactType);
  if (!tabs)
    return false;
  QString name;
  if (!TCU::GetNewPropTabNameCheckDuplicate(tabs, aContactType, name))
    return false;
  auto *tab = static_cast<TQVTab *>(tabs->NewItem());
  if (!tab)
    return false;
  tab->SetName(name);
  tab->SetOrder(tabs->Count());
  // The type is needed later: EditTabName finds the list and the tabs to compare with by it.
  tab->SetTabType(static_cast<TQVContactType>(aContactType));
  return true;
}

bool TQVUtils::DeleteTab(TQVDBDataFiller *aDataFiller, int aContactType, const QString &aPropTabGUID)
{
  TQVTabList *tabs = TabListOf(aDataFiller, aContactType);
  if (!tabs)
    return false;
  // The tab is looked up to show its name in the question; the deletion itself goes through the
  // list of the given contact type.
  TQVTab *tab = aDataFiller->PropertyManager()->TabByGuid(aPropTabGUID);
  if (!tab || !TCU::ConfirmPropertyTabDeletion(tab->Name()))
    return false;
  tabs->DeleteByGUID(aPropTabGUID);
  return true;
}

// Renames a tab unless another tab of its type has the name. A duplicate ends the edit with a
// message; the user is not asked a second time.
bool TQVUtils::EditTabName(TQVDBDataFiller *aDataFiller, TQVTab *aPropTab)
{
  if (!aPropTab)
    return false;
  TQVTabList *tabs = TabListOf(aDataFiller, aPropTab->TabType());
  if (!tabs)
    return false;
  QStringList names;
  int own = -1;
  for (int i = 0; i < tabs->Count(); ++i) {
    const TQVTab *tab = tabs->GetTab(i);
    if (tab->TabType() != aPropTab->TabType())
      continue;
    // The size is taken before the name is appended, so it is the place this tab's name is about
    // to get. For General, Billing and Notes, renaming Billing gives own = 1, which lets the check
    // below tell the tab's own name from the others.
    if (tab->GuidKey() == aPropTab->GuidKey())
      own = names.size();
    names << tab->Name();
  }
  QString name = aPropTab->Name();
  if (!TCU::GetNewPropTabName(name))
    return false;
  if (TCU::FoundDesc(names, own, name)) {
    TCU::ShowDuplicatePropTabNameMessage(name);
    return false;
  }
  aPropTab->SetName(name);
  return true;
}

namespace {

// The one path behind the four public save methods. aOnTab decides whether a tab is involved, and
// a null aListItems leaves the list of the definition unset. Returns the key of the saved
// definition, or -1.
int savePropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, bool aOnTab, const QString &aDesc, int aView,
                int aPropType, const QString *aListItems)
{
  if (!aDataFiller)
    return -1;
  auto fill = [&](TQVPropDef &aDef) {
    aDef.SetPropType(static_cast<TQVPropType>(aPropType));
    aDef.SetName(aDesc);
    aDef.SetView(aView);
    if (aListItems)
      aDef.SetList(*aListItems);
  };
  // Without a tab the definition is a local object: after the call only its stored row and the
  // returned key remain.
  if (!aOnTab) {
    TQVPropDef def;
    fill(def);
    return aDataFiller->SaveItem(&def) ? def.DBKey() : -1;
  }
  TQVPropertyManager *pm = aDataFiller->PropertyManager();
  TQVTab *tab = pm ? pm->TabByKey(aPropTabKey) : nullptr;
  // An unknown tab ends the call before anything is created, so no definition is saved without the
  // tab it was meant for.
  if (!tab)
    return -1;
  auto *def = static_cast<TQVPropDef *>(tab->PropertyDefs()->NewItem());
  if (!def)
    return -1;
  fill(*def);
  if (!aDataFiller->SaveItem(def))
    return -1;
  // This has to follow the save above, which gives the definition the key that the link stores.
  TQVUtils::SaveTabPIDLink(aDataFiller, aPropTabKey, def->DBKey());
  return def->DBKey();
}

} // namespace

// The -1 is only a filler for the tab key, which is not read when aOnTab is false.
int TQVUtils::SavePropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                          int aPropDefPropType)
{
  return savePropDef(aDataFiller, -1, false, aPropDefDesc, aPropDefView, aPropDefPropType, nullptr);
}

int TQVUtils::SavePropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                          int aPropDefView, int aPropDefPropType)
{
  return savePropDef(aDataFiller, aPropTabKey, true, aPropDefDesc, aPropDefView, aPropDefPropType, nullptr);
}

// The address of the list text is passed even when the text is empty, so SetList is called here in
// each case, unlike in SavePropDef.
int TQVUtils::SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                                  int aPropDefPropType, const QString &aPropDefListItems)
{
  return savePropDef(aDataFiller, -1, false, aPropDefDesc, aPropDefView, aPropDefPropType, &aPropDefListItems);
}

int TQVUtils::SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                                  int aPropDefView, int aPropDefPropType, const QString &aPropDefListItems)
{
  return savePropDef(aDataFiller, aPropTabKey, true, aPropDefDesc, aPropDefView, aPropDefPropType,
                     &aPropDefListItems);
}

// Adds the link without looking for an existing one; SaveTabPIDLinkCheckDuplicate makes that test
// first.
bool TQVUtils::SaveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey)
{
  if (!aDataFiller)
    return false;
  TQVPTabPIDLink link;
  link.SetPropDefKey(aPropDefKey);
  link.SetTabKey(aPropTabKey);
  return aDataFiller->SaveItem(&link);
}

bool TQVUtils::SaveTabPIDLinkCheckDuplicate(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey)
{
  TQVPropertyManager *pm = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  TQVTab *tab = pm ? pm->TabByKey(aPropTabKey) : nullptr;
  // Only a tab that was found can show a duplicate. When it is not found, the link is saved
  // without the test. False therefore means "already there" or "not saved".
  if (tab && tab->PropertyDefs()->PropDefByKey(aPropDefKey))
    return false;
  return SaveTabPIDLink(aDataFiller, aPropTabKey, aPropDefKey);
}

// Takes the definition out of this tab's list only; a missing manager or list ends the call
// quietly.
void TQVUtils::RemoveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey)
{
  TQVPropertyManager *pm = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (TQVPropDefsList *defs = pm ? pm->PropDefListByTabID(aPropTabKey) : nullptr)
    defs->DeleteByKey(aPropDefKey);
}

// Splits the definitions into those on the tab, in link order, and the rest, in the manager's
// order. A selected entry carries its link while an available one carries the definition, so code
// that reads the entries has to know which list it holds.
void TQVUtils::FillAvFieldsHelper(TQVDBDataFiller *aDataFiller, TQVTab *aTab, QList<TFieldEntry> &aAvFields,
                                  QList<TFieldEntry> &aSelFields)
{
  aAvFields.clear();
  aSelFields.clear();
  TQVPropertyManager *pm = aDataFiller ? aDataFiller->PropertyManager() : nullptr;
  if (!pm || !aTab)
    return;
  TQVPropDefsList *all = pm->PropDefs();
  QList<QPair<QString, TFieldEntry>> linked;
  QSet<int> onTab;
  TQVPTabPIDList *links = aTab->PTabPIDLinkList();
  for (int i = 0; links && i < links->Count(); ++i) {
    TQVPTabPIDLink *link = links->GetTabPID(i);
    TQVPropDef *def = all->PropDefByKey(link->PropDefKey());
    // A link whose definition is not in the manager's list is left out of both results.
    if (!def)
      continue;
    onTab.insert(def->DBKey());
    // The sort key is the padded order and the name: order 7 and "Phone" give "007-Phone". The
    // name is put in last, so a percent sign in it is not taken for a place marker.
    linked.append({QStringLiteral("%1-%2").arg(link->Order(), 3, 10, QLatin1Char('0')).arg(def->Name()),
                   TFieldEntry{def->Name(), link}});
  }
  // Orders sort as numbers, names within one order as text.
  std::stable_sort(linked.begin(), linked.end(), [](const auto &a, const auto &b) {
    // Only the part before the first hyphen is read back, so hyphens in names do no harm.
    // Comparing numbers puts order 1000 after 999, where comparing the texts would put it first.
    const int oa = a.first.section(QLatin1Char('-'), 0, 0).toInt();
    const int ob = b.first.section(QLatin1Char('-'), 0, 0).toInt();
    return oa != ob ? oa < ob : a.first < b.first;
  });
  for (const auto &entry : linked)
    aSelFields.append(entry.second);
  for (int i = 0; i < all->Count(); ++i) {
    TQVPropDef *def = all->GetPropDef(i);
    if (!onTab.contains(def->DBKey()))
      aAvFields.append(TFieldEntry{def->Name(), def});
  }
}

void TQVUtils::FillTabListHelper(TQVTabList *aTabList, QList<TFieldEntry> &aEntries)
{
  aEntries.clear();
  // A null list is tested in the loop condition and gives an empty result.
  for (int i = 0; aTabList && i < aTabList->Count(); ++i)
    aEntries.append(TFieldEntry{aTabList->GetTab(i)->Name(), aTabList->GetTab(i)});
}

// ---------------------------------------------------------------------------
// Opportunity set-up

bool TQVUtils::AddOppStatus(TQVDBDataFiller *aDataFiller)
{
  if (!aDataFiller)
    return false;
  TQVOppStatusList *statuses = aDataFiller->OpportunityManager()->OppStatusList();
  QString name;
  // The list is tested first, so the user is not asked for a name that has nowhere to go.
  if (!statuses || !TCU::GetNewOppStatusNameCheckDuplicate(statuses, name))
    return false;
  auto *status = static_cast<TQVOppStatus *>(statuses->NewItem());
  if (!status)
    return false;
  status->SetName(name);
  status->SetOrder(statuses->Count());
  return true;
}

bool TQVUtils::AddOppType(TQVDBDataFiller *aDataFiller)
{
  if (!aDataFiller)
    return false;
  TQVOppTypeList *types = aDataFiller->OpportunityManager()->OppTypeList();
  QString name;
  if (!types || !TCU::GetNewOppTypeNameCheckDuplicate(types, name))
    return false;
  auto *type = static_cast<TQVOppType *>(types->NewItem());
  if (!type)
    return false;
  // Types get only a name; unlike a status, no order is set for them.
  type->SetName(name);
  return true;
}

// True means that the status was found, even when the user then declined the deletion. DeleteTab
// differs here: it answers false for a declined question.
bool TQVUtils::DeleteOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid)
{
  TQVOppStatusList *statuses = aDataFiller ? aDataFiller->OpportunityManager()->OppStatusList() : nullptr;
  TQVOppStatus *status = statuses ? statuses->OppStatusByGuid(aRTGuid) : nullptr;
  if (!status)
    return false;
  if (TCU::ConfirmOppStatusDeletion(status->Name()))
    statuses->DeleteByGUID(aRTGuid);
  return true;
}

bool TQVUtils::DeleteOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid)
{
  TQVOppTypeList *types = aDataFiller ? aDataFiller->OpportunityManager()->OppTypeList() : nullptr;
  // The list hands out its base item type, hence the cast; a null result stays null through it.
  auto *type = types ? static_cast<TQVOppType *>(types->ItemByGUID(aRTGuid)) : nullptr;
  if (!type)
    return false;
  if (TCU::ConfirmOppTypeDeletion(type->Name()))
    types->DeleteByGUID(aRTGuid);
  return true;
}

// The current name goes into the question and comes back as the new one. As with the deletion,
// true only tells that the status exists, not that it was renamed.
bool TQVUtils::EditOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid)
{
  TQVOppStatusList *statuses = aDataFiller ? aDataFiller->OpportunityManager()->OppStatusList() : nullptr;
  TQVOppStatus *status = statuses ? statuses->OppStatusByGuid(aRTGuid) : nullptr;
  if (!status)
    return false;
  QString name = status->Name();
  if (TCU::GetNewOppStatusNameCheckDuplicate(statuses, name))
    status->SetName(name);
  return true;
}

bool TQVUtils::EditOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid)
{
  TQVOppTypeList *types = aDataFiller ? aDataFiller->OpportunityManager()->OppTypeList() : nullptr;
  auto *type = types ? static_cast<TQVOppType *>(types->ItemByGUID(aRTGuid)) : nullptr;
  if (!type)
    return false;
  QString name = type->Name();
  if (TCU::GetNewOppTypeNameCheckDuplicate(types, name))
    type->SetName(name);
  return true;
}

// Saves one opportunity for each pair of template and contact: two templates and three contacts
// make six rows. The result is the key of the last one saved, or -1 when none was.
int TQVUtils::CreateOpp(TQVDBDataFiller *aDataFiller, const QList<int> &aNAKeyList, const QList<int> &aOTKeyList,
                        const QString &aSubmittedBy, const QString &aSubmittedByEmail)
{
  if (!aDataFiller)
    return -1;
  TQVOppManager *om = aDataFiller->OpportunityManager();
  TQVOppTemplateList *templates = om->OppTemplateList();
  if (!templates)
    return -1;
  // One object serves for all rows, so the submitter and the initial status set here carry over to
  // each of them.
  TQVOpp opp;
  opp.SetSubmittedBy(aSubmittedBy);
  opp.SetSubmittedByEmail(aSubmittedByEmail);
  if (TQVOppStatusList *statuses = om->OppStatusList())
    opp.SetOppStatus(statuses->InitialStatus());
  int result = -1;
  for (int templateKey : aOTKeyList) {
    // An unknown template is passed over for all contacts, and the remaining ones are still
    // handled.
    if (!templates->OppTemplateByKey(templateKey))
      continue;
    opp.SetOppTemplateKey(templateKey);
    for (int contactKey : aNAKeyList) {
      opp.SetOwnerDBKey(contactKey);
      // A failed save does not stop the loop, and the result keeps the key of the last save that
      // worked.
      if (aDataFiller->SaveItem(&opp))
        result = opp.DBKey();
      // The next save inserts a row of its own.
      opp.SetDBKey(-1);
      // A new GUID goes with the reset key, so that no two of the rows share one.
      opp.SetGuidKey(TQVGUID::GenerateControl());
    }
  }
  return result;
}

int TQVUtils::CreateOpp(TQVDBDataFiller *aDataFiller, int aNAKey, const QList<int> &aOTKeyList,
                        const QString &aSubmittedBy, const QString &aSubmittedByEmail)
{
  return CreateOpp(aDataFiller, QList<int>{aNAKey}, aOTKeyList, aSubmittedBy, aSubmittedByEmail);
}

// Builds the text from the lists in memory, for example "Opportunity (Template: Renewal Type:
// Service)". The type part is left out when the type is not found; an unknown template gives an
// empty text.
QString TQVUtils::GenerateOppDesc(TQVDBDataFiller *aDataFiller, TQVOpp *aOpp)
{
  if (!aDataFiller || !aOpp)
    return {};
  TQVOppManager *om = aDataFiller->OpportunityManager();
  const TQVOppTemplate *tmpl = om->OppTemplateList()->OppTemplateByKey(aOpp->OppTemplateKey());
  if (!tmpl)
    return {};
  QString text = QCoreApplication::translate("TQVUtils", "Opportunity (Template: ") + tmpl->Name();
  if (const TQVOppType *type = om->OppTypeList()->OppTypeByKey(tmpl->OppTypeKey()))
    text += QCoreApplication::translate("TQVUtils", " Type: ") + type->Name();
  return text + QLatin1Char(')');
}

// Reads the parts from the database by the opportunity's key, for a caller without the object. It
// shows the template's OT_OPP_CODE where the other form shows the template's name.
QString TQVUtils::GenerateOppDesc(TQVDBDataFiller *aDataFiller, int aOOKey)
{
  TQVADOConnection *con = aDataFiller ? aDataFiller->DBConnection() : nullptr;
  if (!con)
    return {};
  std::unique_ptr<TQVQuery> q = con->MakeQuery();
  // With inner joins a row comes back only when the opportunity has both a template and a type.
  q->SetSQL(QStringLiteral("SELECT OT_OPP_CODE, OY_NAME FROM QV_OPPORTUNITIES "
                           "INNER JOIN QV_OPPORTUNITY_TEMPLATE ON OO_OT_KEY = OT_KEY "
                           "INNER JOIN QV_OPPORTUNITY_TYPE ON OT_OY_KEY = OY_KEY WHERE OO_KEY = ?"));
  q->AddBindValue(aOOKey);
  if (!q->Open())
    return {};
  QString code;
  QString type;
  if (!q->Eof()) {
    code = q->FieldByName(QStringLiteral("OT_OPP_CODE")).AsString();
    type = q->FieldByName(QStringLiteral("OY_NAME")).AsString();
  }
  return QStringLiteral("Opportunity (Template: ") + code + QStringLiteral(" Type: ") + type + QLatin1Char(')');
}
