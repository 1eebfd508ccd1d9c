/*
 * Defines the merge codes of contacts and opportunities and turns a code into the text it stands
 * for. The same codes go into a two-column tree for choosing a field, into a flat list that
 * FillUsedList searches a text for, and into the GetFieldValue overloads, which compare them as
 * exact strings. Fixed codes have the form "{*City*}", while property codes carry an owner type
 * and a definition key that ParsePropertyCode reads back. A code that is unknown or has no value
 * gives an empty string, and the opportunity overload relies on that to try its sources in turn.
 */
#include "DMUU.h"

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

#include <QLocale>
#include <QStandardItemModel>

namespace {

// Wraps a field name in the code brackets: "First Name" becomes "{*First Name*}". Codes are
// compared as whole strings, so a name has to be spelled alike wherever it is listed and wherever
// it is resolved.
QString code(const char *aField)
{
  return QStringLiteral("{*") + QString::fromLatin1(aField) + QStringLiteral("*}");
}

// Appends a read-only row of label and code and returns the label item. Children are hung under
// that first column, which is where GetCurrentField looks for them. The row belongs to its parent
// item once appended.
QStandardItem *addNode(QStandardItem *aParent, const QString &aText, const QString &aCode = QString())
{
  auto *text = new QStandardItem(aText);
  auto *mergeCode = new QStandardItem(aCode);
  text->setEditable(false);
  mergeCode->setEditable(false);
  aParent->appendRow({text, mergeCode});
  return text;
}

// One node per tab of the list, one leaf per definition under it.
void addTabs(QStandardItem *aParent, TQVTabList *aTabs, int aTabType)
{
  if (!aTabs)
    return;
  for (int i = 0; i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    // One list may hold tabs of several owner types; those of another type get no node.
    if (!tab || int(tab->TabType()) != aTabType)
      continue;
    QStandardItem *tabNode = addNode(aParent, tab->Description());
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; defs && d < defs->Count(); ++d)
      if (TQVPropDef *def = defs->GetPropDef(d))
        addNode(tabNode, def->Description(),
                TDMUU::PropertyCode(aTabType, def->DBKey(), tab->Description(), def->Description()));
  }
}

// Walks the tabs as addTabs does and builds each code from the same arguments, so the codes in the
// flat list equal those in the tree. A change to one walk has to be made in the other.
void appendTabCodes(QStringList &aList, TQVTabList *aTabs, int aTabType)
{
  if (!aTabs)
    return;
  for (int i = 0; i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    if (!tab || int(tab->TabType()) != aTabType)
      continue;
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; defs && d < defs->Count(); ++d)
      if (TQVPropDef *def = defs->GetPropDef(d))
        aList << TDMUU::PropertyCode(aTabType, def->DBKey(), tab->Description(), def->Description());
  }
}

// Asks for the property manager only when there is a connection; callers take null as "no
// definitions available".
TQVPropertyManager *manager(TQVDBDataFiller *aFiller)
{
  return aFiller && aFiller->DBConnection() ? aFiller->PropertyManager() : nullptr;
}

QString dateText(TDateTime aValue)
{
  // A value of 0 means no date and shows as nothing, not as the calendar's starting day.
  return aValue == 0 ? QString() : QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

// Looks up the display name of the contact a linked property points to, with one query per call.
// No connection, a key of 0 or less, a failed query and a missing row all give an empty text.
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
QString propertyValue(TQVDBDataFiller *aFiller, TQVPropertyList *aValues, int aPropDefKey)
{
  TQVProperty *prop = aValues ? aValues->PropertyByPropDefKey(aPropDefKey) : nullptr;
  if (!prop)
    return {};
  // When there is a property manager its answer is final, even if it is null. The definition held
  // by the value itself is used only without a manager.
  TQVPropDef *def = nullptr;
  if (TQVPropertyManager *pm = manager(aFiller))
    def = pm->PropDefByKey(aPropDefKey); // a deleted definition yields nothing
  else
    def = prop->PropDef();
  if (!def)
    return {};
  // This comes before the switch on the type, because a linked property keeps the key of another
  // contact in its integer, and that number must not be shown.
  if (QVPropView::IsLinked(def->View()))
    return linkedName(aFiller, prop->IntegerValue());
  switch (def->PropType()) {
  case ptString:
  case ptInteger:
    return TQVPropertyValueText::ValueText(prop, def->PropType());
  case ptDate:
    return dateText(prop->DateValue());
  case ptFloat: {
    // A float of -1.0 marks a value without a number, so any typed text is tried instead. In an
    // English locale "12,500" parses to 12500 and shows as "12500", while "approx. 12" does not
    // parse and is returned as it was typed. With -1.0 and no text the result is empty.
    if (prop->FloatValue() == -1.0 && !prop->StringValue().isEmpty()) {
      bool ok = false;
      const double value = QLocale().toDouble(prop->StringValue().trimmed(), &ok);
      return ok ? TDMUU::NumberText(value) : prop->StringValue();
    }
    return prop->FloatValue() == -1.0 ? QString() : TDMUU::NumberText(prop->FloatValue());
  }
  default:
    return {};
  }
}

// The primary mailing address when it has a description, else the first
// postal entry.
const TQVAddress *addressSource(TQVAddressList *aList)
{
  if (!aList)
    return nullptr;
  const TQVAddress *prim = aList->PrimAddress();
  // A primary address without a description is passed over even when its street or city is filled
  // in.
  if (prim && !prim->Description().isEmpty())
    return prim;
  return aList->FirstAddress();
}

} // namespace

// The numbers are the owner types written into property codes. The two GetPropertyFieldValue
// overloads test for the same ones, so a new type has to be added there as well.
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

// Both the tree and the flat list get their property codes here. The result has to keep the layout
// that ParsePropertyCode expects, or the code can be inserted but not resolved.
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

// Without a connection only the fixed codes are returned. The order is contact codes, person tabs,
// organization tabs, opportunity codes and opportunity tabs, and FillUsedList passes that order
// on.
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

void TDMUU::FillFieldList(TQVDBDataFiller *aFiller, QStandardItemModel *aTree)
{
  if (!aTree)
    return;
  // Clearing the model also drops its columns and headers, so both are set again before any row is
  // added.
  aTree->clear();
  aTree->setColumnCount(2);
  aTree->setHorizontalHeaderLabels({tr("Field"), tr("Merge Code")});
  QStandardItem *root = aTree->invisibleRootItem();

  QStandardItem *contact = addNode(root, tr("Contact Information"));
  QStandardItem *basic = addNode(contact, tr("Basic Information"));
  for (const char *f : {"Display Name", "First Name", "Middle Name", "Last Name", "Salutation", "Gender",
                        "Generational Qualifier"})
    addNode(basic, tr(f), code(f));
  // Only the label is looked up; the code stays "{*Organization Name*}", since that is the string
  // GetFieldValue compares with.
  addNode(basic, QVRecords().DBWordOr(2002, "Organization"), code("Organization Name"));
  addNode(basic, tr("Active"), code("Active"));

  QStandardItem *phone = addNode(contact, tr("Phone"));
  addNode(phone, tr("Primary Fax"), code("Primary Fax"));
  addNode(phone, tr("Primary Phone"), code("Primary Phone"));
  QStandardItem *email = addNode(contact, tr("Email"));
  addNode(email, tr("Primary Email"), code("Primary Email"));
  QStandardItem *address = addNode(contact, tr("Primary Mailing Address"));
  for (const char *f : {"Address", "City", "State", "Postal Code", "Country", "Web Site"})
    addNode(address, tr(f), code(f));

  TQVPropertyManager *pm = manager(aFiller);
  // The Person and Organization nodes appear without a connection too, just with nothing under
  // them.
  QStandardItem *tabs = addNode(contact, tr("Property Tabs"));
  QStandardItem *person = addNode(tabs, tr("Person"));
  QStandardItem *organization = addNode(tabs, tr("Organization"));
  if (pm) {
    addTabs(person, pm->PersonTabs(), 1);
    addTabs(organization, pm->CompanyTabs(), 2);
  }

  QStandardItem *opp = addNode(root, tr("Opportunity Information"));
  const QStringList oppCodes = OpportunityCodes();
  // The labels pair with OpportunityCodes() by position, so both lists need the same length and
  // order. They are kept apart because a label may differ from its code: "Opportunity Est.
  // Completion Date" stands for "{*Opportunity Est Date*}".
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
    addNode(opp, tr(oppTexts[i]), oppCodes[i]);
  QStandardItem *oppTabs = addNode(opp, tr("Opportunity Property Tabs"));
  if (pm)
    addTabs(oppTabs, pm->OpportunityTabs(), 4);
}

// Returns the code of the focused row, whichever of its columns has the focus. Children hang under
// column 0, so that cell is asked whether the row is a group. A group that happens to be empty
// still gives an empty text, as its code cell is empty.
QString TDMUU::GetCurrentField(const QModelIndex &aFocused, int aCodeColumn)
{
  if (!aFocused.isValid())
    return {};
  const QModelIndex first = aFocused.siblingAtColumn(0);
  if (first.model()->hasChildren(first))
    return {};
  return aFocused.siblingAtColumn(aCodeColumn).data().toString();
}

// Appends to aUsed without clearing it. The codes come out in the order of aFull, not in the order
// they occur in the text, and repeated use in the text adds no second entry.
void TDMUU::FillUsedList(QStringList &aUsed, const QStringList &aFull, const QString &aText)
{
  for (const QString &c : aFull)
    if (aText.contains(c, Qt::CaseSensitive))
      aUsed << c;
}

// Reads the owner type and definition key from "{*type|key|||...*}". For "{*1|42|||...*}" the
// first bar is at 3 and the triple bar at 6, so the type is the one character from 2 and the key
// the two characters from 4. A fixed code such as "{*City*}" has no bar and returns false.
bool TDMUU::ParsePropertyCode(const QString &aCode, int &aTabType, int &aPropDefKey)
{
  if (!aCode.startsWith(QLatin1String("{*")) || !aCode.endsWith(QLatin1String("*}")))
    return false;
  const int bar = aCode.indexOf(QLatin1Char('|'));
  const int triple = aCode.indexOf(QLatin1String("|||"), bar + 1);
  if (bar < 0 || triple < 0)
    return false;
  bool okType = false, okKey = false;
  // A part that is no number leaves 0 in its output, so callers have to test the result before
  // using either value.
  aTabType = aCode.mid(2, bar - 2).toInt(&okType);
  aPropDefKey = aCode.mid(bar + 1, triple - bar - 1).toInt(&okKey);
  return okType && okKey;
}

// Writes a number in the user's locale without group separators or exponent and with no more
// decimals than it needs: 1234.50 becomes "1234.5" in an English locale.
QString TDMUU::NumberText(double aValue)
{
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(aValue, 'f', QLocale::FloatingPointShortest);
}

// Types 1 and 2 are both looked up in the contact's own values. The type is not compared with the
// kind of contact; a definition the contact holds no value for simply gives an empty text.
QString TDMUU::GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode)
{
  int type = 0, key = 0;
  if (!aContact || !ParsePropertyCode(aCode, type, key) || (type != 1 && type != 2))
    return {};
  return propertyValue(aFiller, aContact->Properties(), key);
}

QString TDMUU::GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, const QString &aCode)
{
  int type = 0, key = 0;
  if (!aOpp || !ParsePropertyCode(aCode, type, key) || type != 4)
    return {};
  return propertyValue(aFiller, aOpp->Properties(), key);
}

// Fixed codes are compared first, and a property code is tried last and only if aLookInProperties
// is set. A fixed code whose field is empty returns at once and does not reach the properties.
QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode,
                             bool aLookInProperties)
{
  if (!aContact)
    return {};
  const QString &c = aCode;
  if (c == code("Display Name"))
    return aContact->DisplayName();
  if (c == code("First Name"))
    return aContact->FirstName();
  if (c == code("Last Name"))
    return aContact->LastName();
  if (c == code("Middle Name"))
    return aContact->MiddleName();
  if (c == code("Salutation"))
    return aContact->Salutation();
  if (c == code("Gender"))
    return aContact->Gender();
  if (c == code("Generational Qualifier"))
    return aContact->Generation();
  if (c == code("Organization Name")) {
    // The organization is that of the associated company, so a contact of another class, or one
    // whose company was not created, gives an empty text.
    auto *asc = dynamic_cast<TQVContactAscCompData *>(aContact);
    return asc && asc->IsCompanyCreated() ? asc->Company()->DisplayName() : QString();
  }
  if (c == code("Active"))
    return aContact->Active() ? QStringLiteral("Active") : QStringLiteral("Inactive");
  // A company's key too: a letter quoting a reference number is as useful
  // to an organization as to a person.
  if (c == code("Contact Key"))
    return aContact->DBKey() > 0 ? QString::number(aContact->DBKey()) : QString();
  // Contacts without phones and addresses leave this null, and the phone, e-mail and address codes
  // below then come out empty.
  auto *withAddr = dynamic_cast<TQVContactWithAddresses *>(aContact);
  if (c == code("Primary Fax") || c == code("Primary Phone")) {
    TQVPhoneList *phones = withAddr ? withAddr->Phones() : nullptr;
    if (!phones)
      return {};
    return TCU::FormatPhoneNumber(c == code("Primary Fax") ? phones->PrimFax() : phones->PrimPhone());
  }
  if (c == code("Primary Email") || c == code("Email")) {
    const TQVAddress *mail = withAddr ? withAddr->Addresses()->PrimEmail() : nullptr;
    return mail ? mail->Email() : QString();
  }
  if (c == code("Address") || c == code("City") || c == code("State") || c == code("Postal Code") ||
      c == code("Country") || c == code("Web Site")) {
    const TQVAddress *a = addressSource(withAddr ? withAddr->Addresses() : nullptr);
    if (!a)
      return {};
    if (c == code("Address")) {
      // Lines stay apart by a carriage return, which a merge turns into a
      // line break.
      QString text = a->Addr();
      // "1 Main St\r\nSuite 2" is returned as "1 Main St\rSuite 2".
      return text.remove(QLatin1Char('\n'));
    }
    if (c == code("City"))
      return a->City();
    if (c == code("State"))
      return a->State();
    if (c == code("Postal Code"))
      return a->Zip();
    if (c == code("Country"))
      return a->Country();
    return a->Url();
  }
  if (aLookInProperties)
    return GetPropertyFieldValue(aFiller, aContact, c);
  return {};
}

// Resolves the fixed opportunity codes only; a property code falls through to the empty result,
// which lets the caller go on to the properties.
QString TDMUU::GetOpportunityValue(TQVOpp *aOpp, const QString &aCode)
{
  if (!aOpp)
    return {};
  const QString &c = aCode;
  if (c == code("Opportunity Key"))
    return QString::number(aOpp->DBKey());
  if (c == code("Opportunity Type"))
    return aOpp->OppType();
  if (c == code("Opportunity Template"))
    return aOpp->OppTemplate();
  if (c == code("Opportunity Status"))
    return aOpp->Status();
  if (c == code("Opportunity Est Date"))
    return dateText(aOpp->EstimatedCompletionDate());
  if (c == code("Opportunity Creation Date"))
    return dateText(aOpp->CreatedDate());
  if (c == code("Opportunity Modified Date"))
    return dateText(aOpp->ModifiedDate());
  if (c == code("Opportunity Amt Discussed"))
    return NumberText(aOpp->DollarsDiscussed());
  if (c == code("Opportunity Amt Closed"))
    return NumberText(aOpp->DollarsClosed());
  if (c == code("Opportunity Creator"))
    return aOpp->SubmittedBy();
  // The account number joins the owner's key and the opportunity's own: owner 12 with opportunity
  // 345 gives "12-345".
  if (c == code("Opportunity Account Number"))
    return QString::number(aOpp->OwnerDBKey()) + QLatin1Char('-') + QString::number(aOpp->DBKey());
  return {};
}

// Tries the opportunity's fields, then its properties, then the contact, and stops at the first
// text that is not empty. An amount of zero still counts as a value, since it shows as "0".
// Passing false to the contact lookup means person and organization property codes are not
// resolved by this overload.
QString TDMUU::GetFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, TQVContactData *aContact, const QString &aCode)
{
  QString value = GetOpportunityValue(aOpp, aCode);
  if (value.isEmpty())
    value = GetPropertyFieldValue(aFiller, aOpp, aCode);
  if (value.isEmpty())
    value = GetFieldValue(aFiller, aContact, aCode, false);
  return value;
}
