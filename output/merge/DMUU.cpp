/*
 * Turns merge codes such as {*First Name*} into text for a contact or an opportunity, and builds
 * the lists and the tree from which a code is picked. A code is either a fixed name, found through
 * one hash, or a property code that carries a tab type and a definition key. The list and tree
 * builders write both kinds through code() and PropertyCode(), so what they offer matches what the
 * look-ups expect. To get a value, the code is resolved first, then read from a contact row, an
 * opportunity or a property. An unknown code or missing data ends as an empty string.
 */
#include "DMUU.h"
#include "DMUValueRows.h"

#include "CLU.h"
#include "CU.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVOpportunity.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "Records.h"

#include <QHash>
#include <QLocale>
#include <QStandardItemModel>

namespace {

// Wraps a bare name, so "City" becomes {*City*}. The lists, the tree and the look-up table all
// build fixed codes here, which keeps their spelling identical.
QString code(const char *aField)
{
  return QStringLiteral("{*") + QString::fromLatin1(aField) + QStringLiteral("*}");
}

// The basic and opportunity codes by number, so a value is found by one
// look-up rather than by comparing the code with every name.
enum TCodeId {
  // Result for a text that is not a fixed name. Property codes land here too, and ResolveCode then
  // tries to parse them.
  ciNone,
  ciDisplayName,
  ciFirstName,
  ciLastName,
  ciMiddleName,
  ciSalutation,
  ciGender,
  ciGeneration,
  ciOrganization,
  ciActive,
  ciContactKey,
  ciPrimaryFax,
  ciPrimaryPhone,
  ciPrimaryEmail,
  ciEmail,
  ciAddress,
  ciCity,
  ciState,
  ciPostalCode,
  ciCountry,
  ciWebSite,
  ciOppKey,
  ciOppType,
  ciOppTemplate,
  ciOppStatus,
  ciOppEstDate,
  ciOppCreated,
  ciOppModified,
  ciOppDiscussed,
  ciOppClosed,
  ciOppCreator,
  ciOppAccount
};

// The table is built on the first call and kept for later ones. The match is exact, including case
// and the surrounding {* and *}, so a name missing from this table is never resolved as a fixed
// code.
TCodeId codeId(const QString &aCode)
{
  static const QHash<QString, TCodeId> ids = [] {
    const std::pair<const char *, TCodeId> names[] = {
        {"Display Name", ciDisplayName},
        {"First Name", ciFirstName},
        {"Last Name", ciLastName},
        {"Middle Name", ciMiddleName},
        {"Salutation", ciSalutation},
        {"Gender", ciGender},
        {"Generational Qualifier", ciGeneration},
        {"Organization Name", ciOrganization},
        {"Active", ciActive},
        {"Contact Key", ciContactKey},
        {"Primary Fax", ciPrimaryFax},
        {"Primary Phone", ciPrimaryPhone},
        {"Primary Email", ciPrimaryEmail},
        {"Email", ciEmail},
        {"Address", ciAddress},
        {"City", ciCity},
        {"State", ciState},
        {"Postal Code", ciPostalCode},
        {"Country", ciCountry},
        {"Web Site", ciWebSite},
        {"Opportunity Key", ciOppKey},
        {"Opportunity Type", ciOppType},
        {"Opportunity Template", ciOppTemplate},
        {"Opportunity Status", ciOppStatus},
        {"Opportunity Est Date", ciOppEstDate},
        {"Opportunity Creation Date", ciOppCreated},
        {"Opportunity Modified Date", ciOppModified},
        {"Opportunity Amt Discussed", ciOppDiscussed},
        {"Opportunity Amt Closed", ciOppClosed},
        {"Opportunity Creator", ciOppCreator},
        {"Opportunity Account Number", ciOppAccount}};
    QHash<QString, TCodeId> map;
    for (const auto &[name, id] : names)
      map.insert(code(name), id);
    return map;
  }();
  return ids.value(aCode, ciNone);
}

// Every definition of every tab of the type, in tab and definition order;
// aTab is called once per tab before its definitions.
template <class TabFn, class DefFn>
void forEachDefinition(TQVTabList *aTabs, int aTabType, TabFn aTab, DefFn aDef)
{
  if (!aTabs)
    return;
  for (int i = 0; i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    if (!tab || int(tab->TabType()) != aTabType)
      continue;
    // Called even when the tab has no definitions, so an empty tab still gets its own node in the
    // tree.
    aTab(tab);
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; defs && d < defs->Count(); ++d)
      if (TQVPropDef *def = defs->GetPropDef(d))
        aDef(tab, def);
  }
}

void appendTabCodes(QStringList &aList, TQVTabList *aTabs, int aTabType)
{
  forEachDefinition(aTabs, aTabType, [](TQVTab *) {}, [&](TQVTab *aTab, TQVPropDef *aDef) {
    aList << TDMUU::PropertyCode(aTabType, aDef->DBKey(), aTab->Description(), aDef->Description());
  });
}

// Null without a filler or an open connection object. The list builders then leave out property
// codes, and propertyValue falls back to the definition held by the property itself.
TQVPropertyManager *manager(TQVDBDataFiller *aFiller)
{
  return aFiller && aFiller->DBConnection() ? aFiller->PropertyManager() : nullptr;
}

// Zero counts as "no date" and gives an empty text rather than the calendar's start day. The time
// of day is dropped.
QString dateText(TDateTime aValue)
{
  return aValue == 0 ? QString() : QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

// Runs one query per call, with the key bound as a parameter. A key of zero or less returns at
// once without touching the database; a failed query and a missing row both give an empty text.
QString linkedName(TQVDBDataFiller *aFiller, int aNAKey)
{
  TQVADOConnection *con = aFiller ? aFiller->DBConnection() : nullptr;
  if (!con || aNAKey <= 0)
    return {};
  std::unique_ptr<TQVQuery> q = con->MakeQuery();
  q->SetSQL(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = ?"));
  q->AddBindValue(aNAKey);
  if (!q->Open() || q->Eof())
    return {};
  return q->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
}

// Steps 2 to 5 of a property code's value, once the owner kind matched.
QString propertyValue(TQVDBDataFiller *aFiller, TQVProperty *prop, int aPropDefKey)
{
  if (!prop)
    return {};
  // With a manager, its answer is final: there is no fall back to the property's own definition,
  // which is used only when no manager can be had.
  TQVPropDef *def = nullptr;
  if (TQVPropertyManager *pm = manager(aFiller))
    def = pm->PropDefByKey(aPropDefKey); // a deleted definition yields nothing
  else
    def = prop->PropDef();
  if (!def)
    return {};
  // Must come before the switch on the type: a linked property stores the key of a name in its
  // integer value, and the switch would format the property by its type instead of fetching that
  // name.
  if (QVPropView::IsLinked(def->View()))
    return linkedName(aFiller, prop->IntegerValue());
  switch (def->PropType()) {
  case ptString:
  case ptInteger:
    return TQVPropertyValueText::ValueText(prop, def->PropType());
  case ptDate:
    return dateText(prop->DateValue());
  case ptFloat: {
    // A number of -1 beside a filled text means the text holds the value. It is read by the
    // default locale: in US English "1,234.50" becomes 1234.5 and is written as "1234.5", while
    // "about 3" does not parse and is returned unchanged.
    if (prop->FloatValue() == -1.0 && !prop->StringValue().isEmpty()) {
      bool ok = false;
      const double value = QLocale().toDouble(prop->StringValue().trimmed(), &ok);
      return ok ? TDMUU::NumberText(value) : prop->StringValue();
    }
    // Here the text is empty, so -1 stands for "not set" and yields nothing.
    return prop->FloatValue() == -1.0 ? QString() : TDMUU::NumberText(prop->FloatValue());
  }
  default:
    return {};
  }
}

} // namespace

// Adds one row of two read-only cells, text in column 0 and code in column 1. The parent takes
// ownership of both items. The text item is returned because child rows hang on column 0, which
// GetCurrentField relies on. aParent must not be null.
QStandardItem *TDMUU::AddFieldNode(QStandardItem *aParent, const QString &aText, const QString &aCode)
{
  auto *text = new QStandardItem(aText);
  auto *mergeCode = new QStandardItem(aCode);
  text->setEditable(false);
  mergeCode->setEditable(false);
  aParent->appendRow({text, mergeCode});
  return text;
}

// Both callbacks share tabNode. This works because forEachDefinition reports a tab before its
// definitions, so the node is set before the first child is added to it.
void TDMUU::AddPropertyTabNodes(QStandardItem *aParent, TQVTabList *aTabs, int aTabType)
{
  QStandardItem *tabNode = nullptr;
  forEachDefinition(
      aTabs, aTabType, [&](TQVTab *aTab) { tabNode = AddFieldNode(aParent, aTab->Description()); },
      [&](TQVTab *aTab, TQVPropDef *aDef) {
        AddFieldNode(tabNode, aDef->Description(),
                     PropertyCode(aTabType, aDef->DBKey(), aTab->Description(), aDef->Description()));
      });
}

// The words are not translated, since they are handed on to build the merge code and must not vary
// with the interface language. Any other type gives an empty word.
QString TDMUU::OwnerWord(int aTabType)
{
  switch (aTabType) {
  case 1:
    return QStringLiteral("Person");
  case 2:
    return QStringLiteral("Organization");
  case 4:
    return QStringLiteral("Opportunity");
  default:
    return {};
  }
}

// The two descriptions change places here: this method takes the tab first, GeneratePropMergeValue
// takes the property first. Both are strings, so a mix-up would compile unnoticed.
QString TDMUU::PropertyCode(int aTabType, int aPropDefKey, const QString &aTabDesc, const QString &aPropDesc)
{
  return TCLU::GeneratePropMergeValue(aTabType, aPropDefKey, aPropDesc, aTabDesc, OwnerWord(aTabType));
}

QStringList TDMUU::BasicContactCodes()
{
  QStringList list;
  for (const char *f : {"Display Name", "First Name", "Middle Name", "Last Name", "Salutation", "Gender",
                        "Generational Qualifier", "Organization Name", "Contact Key", "Primary Fax", "Primary Phone",
                        "Primary Email", "Address", "City", "State", "Postal Code", "Country", "Email", "Web Site"})
    list << code(f);
  return list;
}

// The order is part of the contract: FillFieldList pairs these codes with its own labels by
// position.
QStringList TDMUU::OpportunityCodes()
{
  QStringList list;
  for (const char *f : {"Opportunity Key", "Opportunity Type", "Opportunity Template", "Opportunity Amt Discussed",
                        "Opportunity Amt Closed", "Opportunity Status", "Opportunity Est Date",
                        "Opportunity Creation Date", "Opportunity Modified Date", "Opportunity Creator",
                        "Opportunity Account Number"})
    list << code(f);
  return list;
}

// Contact codes come first, then person and organization properties, then the opportunity codes
// and their properties. Without a manager only the fixed codes remain.
QStringList TDMUU::FullFieldList(TQVDBDataFiller *aFiller)
{
  QStringList list = BasicContactCodes();
  TQVPropertyManager *pm = manager(aFiller);
  if (pm) {
    appendTabCodes(list, pm->PersonTabs(), 1);
    appendTabCodes(list, pm->CompanyTabs(), 2);
  }
  list << OpportunityCodes();
  if (pm)
    appendTabCodes(list, pm->OpportunityTabs(), 4);
  return list;
}

// Rebuilds the whole tree. Labels go through tr() but codes do not, so a code put into a document
// stays the same when the interface language changes.
void TDMUU::FillFieldList(TQVDBDataFiller *aFiller, QStandardItemModel *aTree)
{
  if (!aTree)
    return;
  aTree->clear();
  // Set after clear(), which also removes the columns and header labels.
  aTree->setColumnCount(2);
  aTree->setHorizontalHeaderLabels({tr("Field"), tr("Merge Code")});
  QStandardItem *root = aTree->invisibleRootItem();

  QStandardItem *contact = AddFieldNode(root, tr("Contact Information"));
  QStandardItem *basic = AddFieldNode(contact, tr("Basic Information"));
  for (const char *f : {"Display Name", "First Name", "Middle Name", "Last Name", "Salutation", "Gender",
                        "Generational Qualifier"})
    AddFieldNode(basic, tr(f), code(f));
  // Only the label can vary with the look-up; the code remains {*Organization Name*}.
  AddFieldNode(basic, QVRecords().DBWordOr(2002, "Organization"), code("Organization Name"));
  AddFieldNode(basic, tr("Active"), code("Active"));

  QStandardItem *phone = AddFieldNode(contact, tr("Phone"));
  AddFieldNode(phone, tr("Primary Fax"), code("Primary Fax"));
  AddFieldNode(phone, tr("Primary Phone"), code("Primary Phone"));
  QStandardItem *email = AddFieldNode(contact, tr("Email"));
  AddFieldNode(email, tr("Primary Email"), code("Primary Email"));
  QStandardItem *address = AddFieldNode(contact, tr("Primary Mailing Address"));
  for (const char *f : {"Address", "City", "State", "Postal Code", "Country", "Web Site"})
    AddFieldNode(address, tr(f), code(f));

  TQVPropertyManager *pm = manager(aFiller);
  QStandardItem *tabs = AddFieldNode(contact, tr("Property Tabs"));
  QStandardItem *person = AddFieldNode(tabs, tr("Person"));
  QStandardItem *organization = AddFieldNode(tabs, tr("Organization"));
  if (pm) {
    AddPropertyTabNodes(person, pm->PersonTabs(), 1);
    AddPropertyTabNodes(organization, pm->CompanyTabs(), 2);
  }

  QStandardItem *opp = AddFieldNode(root, tr("Opportunity Information"));
  const QStringList oppCodes = OpportunityCodes();
  // Runs parallel to OpportunityCodes(): index 6, for example, joins "Opportunity Est. Completion
  // Date" to {*Opportunity Est Date*}. Change both together, because the loop is bounded by the
  // codes and a shorter label array would be read past its end.
  const char *oppTexts[] = {"Opportunity Key",
                            "Opportunity Type",
                            "Opportunity Template",
                            "Opportunity Amt Discussed",
                            "Opportunity Amt Closed",
                            "Opportunity Status",
                            "Opportunity Est. Completion Date",
                            "Opportunity Creation Date",
                            "Opportunity Modified Date",
                            "Opportunity Creator",
                            "Opportunity Account Number"};
  for (int i = 0; i < oppCodes.size(); ++i)
    AddFieldNode(opp, tr(oppTexts[i]), oppCodes[i]);
  QStandardItem *oppTabs = AddFieldNode(opp, tr("Opportunity Property Tabs"));
  if (pm)
    AddPropertyTabNodes(oppTabs, pm->OpportunityTabs(), 4);
}

// Returns the code of the focused row, whichever of its cells has the focus.
QString TDMUU::GetCurrentField(const QModelIndex &aFocused, int aCodeColumn)
{
  if (!aFocused.isValid())
    return {};
  const QModelIndex first = aFocused.siblingAtColumn(0);
  // A row with children is a heading, not a field. The test uses column 0 because the children
  // belong to that item.
  if (first.model()->hasChildren(first))
    return {};
  return aFocused.siblingAtColumn(aCodeColumn).data().toString();
}

// Appends to aUsed without clearing it, in the order of aFull rather than of the text, and adds a
// code once however often it occurs. The delimiters keep similar names apart: {*Email*} is not
// found inside {*Primary Email*}.
void TDMUU::FillUsedList(QStringList &aUsed, const QStringList &aFull, const QString &aText)
{
  for (const QString &c : aFull)
    if (aText.contains(c, Qt::CaseSensitive))
      aUsed << c;
}

// Reads the form {*type|key|||...*}. For {*1|57|||Hobby*} the first bar is at 3 and the triple bar
// at 6, giving type 1 and key 57. What follows the triple bar is ignored, so a changed description
// does not affect the match. On false the outputs are not reliable: they may be untouched or
// partly set.
bool TDMUU::ParsePropertyCode(const QString &aCode, int &aTabType, int &aPropDefKey)
{
  if (!aCode.startsWith(QLatin1String("{*")) || !aCode.endsWith(QLatin1String("*}")))
    return false;
  const int bar = aCode.indexOf(QLatin1Char('|'));
  const int triple = aCode.indexOf(QLatin1String("|||"), bar + 1);
  if (bar < 0 || triple < 0)
    return false;
  bool okType = false, okKey = false;
  aTabType = aCode.mid(2, bar - 2).toInt(&okType);
  aPropDefKey = aCode.mid(bar + 1, triple - bar - 1).toInt(&okKey);
  return okType && okKey;
}

// Uses the default locale's decimal sign, no thousands separators and no exponent, with only as
// many decimals as the value needs: 1234.50 gives 1234.5 in US English, and a million gives
// 1000000.
QString TDMUU::NumberText(double aValue)
{
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(aValue, 'f', QLocale::FloatingPointShortest);
}

// Accepts person and organization codes alike, whichever kind the contact is; the definition key
// alone picks the value. An opportunity code gives an empty text.
QString TDMUU::GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode)
{
  int type = 0, key = 0;
  if (!aContact || !ParsePropertyCode(aCode, type, key) || (type != 1 && type != 2))
    return {};
  TQVPropertyList *values = aContact->Properties();
  return propertyValue(aFiller, values ? values->PropertyByPropDefKey(key) : nullptr, key);
}

QString TDMUU::GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, const QString &aCode)
{
  int type = 0, key = 0;
  if (!aOpp || !ParsePropertyCode(aCode, type, key) || type != 4)
    return {};
  TQVPropertyList *values = aOpp->Properties();
  return propertyValue(aFiller, values ? values->PropertyByPropDefKey(key) : nullptr, key);
}

// Converts the contact to a row so that contacts and ready-made rows share one switch. The row is
// made anew on each call, so for many codes it is cheaper to build it once and use the row
// overload.
QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode,
                             bool aLookInProperties)
{
  if (!aContact)
    return {};
  return GetFieldValue(aFiller, TQVMergeValueRow::OfContact(aContact), aCode, aLookInProperties);
}

// Does the text work apart from the value look-up, so a caller can resolve a code once and apply
// it to many rows. Fixed names are tried before the property form.
TDMUU::TResolvedCode TDMUU::ResolveCode(const QString &aCode)
{
  TResolvedCode code;
  code.Id = codeId(aCode);
  // A failed parse can leave half a result: {*1|x|||*} sets type 1 before the key fails. Without
  // the reset, that type would pass the property test in GetFieldValue.
  if (code.Id == ciNone && !ParsePropertyCode(aCode, code.TabType, code.PropDefKey))
    code.TabType = code.PropDefKey = 0;
  return code;
}

QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, const TQVMergeValueRow &aRow, const QString &aCode,
                             bool aLookInProperties)
{
  return GetFieldValue(aFiller, aRow, ResolveCode(aCode), aLookInProperties);
}

QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, const TQVMergeValueRow &aRow, const TResolvedCode &aCode,
                             bool aLookInProperties)
{
  switch (aCode.Id) {
  case ciDisplayName:
    return aRow.DisplayName;
  case ciFirstName:
    return aRow.FirstName;
  case ciLastName:
    return aRow.LastName;
  case ciMiddleName:
    return aRow.MiddleName;
  case ciSalutation:
    return aRow.Salutation;
  case ciGender:
    return aRow.Gender;
  case ciGeneration:
    return aRow.Generation;
  case ciOrganization:
    return aRow.Organization;
  case ciActive:
    return aRow.Active ? QStringLiteral("Active") : QStringLiteral("Inactive");
  case ciContactKey:
    // A company's key too: a letter quoting a reference number is as
    // useful to an organization as to a person.
    return aRow.NAKey > 0 ? QString::number(aRow.NAKey) : QString();
  case ciPrimaryFax:
    return aRow.PrimaryFax;
  case ciPrimaryPhone:
    return aRow.PrimaryPhone;
  case ciPrimaryEmail:
  // Two codes, one value: {*Email*} and {*Primary Email*} give the same address.
  case ciEmail:
    return aRow.PrimaryEmail;
  case ciAddress:
    return aRow.Addr;
  case ciCity:
    return aRow.City;
  case ciState:
    return aRow.State;
  case ciPostalCode:
    return aRow.Zip;
  case ciCountry:
    return aRow.Country;
  case ciWebSite:
    return aRow.Url;
  default:
    // Unknown codes arrive with type 0 and stop here, as do opportunity properties of type 4.
    if (!aLookInProperties || (aCode.TabType != 1 && aCode.TabType != 2))
      return {};
    return propertyValue(aFiller, aRow.Properties.value(aCode.PropDefKey), aCode.PropDefKey);
  }
}

// Handles the fixed opportunity codes only. Contact and property codes give an empty text, which
// tells GetFieldValue to try the next source.
QString TDMUU::GetOpportunityValue(TQVOpp *aOpp, const QString &aCode)
{
  if (!aOpp)
    return {};
  switch (codeId(aCode)) {
  case ciOppKey:
    return QString::number(aOpp->DBKey());
  case ciOppType:
    return aOpp->OppType();
  case ciOppTemplate:
    return aOpp->OppTemplate();
  case ciOppStatus:
    return aOpp->Status();
  case ciOppEstDate:
    return dateText(aOpp->EstimatedCompletionDate());
  case ciOppCreated:
    return dateText(aOpp->CreatedDate());
  case ciOppModified:
    return dateText(aOpp->ModifiedDate());
  case ciOppDiscussed:
    // An amount of zero prints as "0", not as an empty text.
    return NumberText(aOpp->DollarsDiscussed());
  case ciOppClosed:
    return NumberText(aOpp->DollarsClosed());
  case ciOppCreator:
    return aOpp->SubmittedBy();
  case ciOppAccount:
    // Owner key, dash, opportunity key: owner 12 and opportunity 345 give 12-345.
    return QString::number(aOpp->OwnerDBKey()) + QLatin1Char('-') + QString::number(aOpp->DBKey());
  default:
    return {};
  }
}

// The row is a local that outlives the call below, so passing its address is valid. With no
// contact a null pointer is passed and the contact step is skipped.
QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, TQVContactData *aContact, const QString &aCode)
{
  const TQVMergeValueRow row = TQVMergeValueRow::OfContact(aContact);
  return GetFieldValue(aFiller, aOpp, aContact ? &row : nullptr, aCode);
}

// Tries the opportunity's fixed codes, then its properties, then the contact, moving on whenever
// the text is empty. An empty opportunity field cannot pick up a contact's value by this, since
// the contact switch has no case for opportunity codes.
QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, const TQVMergeValueRow *aContact,
                             const QString &aCode)
{
  QString value = GetOpportunityValue(aOpp, aCode);
  if (value.isEmpty())
    value = GetPropertyFieldValue(aFiller, aOpp, aCode);
  // Passing false limits the contact to its fixed codes; person and organization property codes
  // stay empty in an opportunity merge.
  if (value.isEmpty() && aContact)
    value = GetFieldValue(aFiller, *aContact, aCode, false);
  return value;
}
