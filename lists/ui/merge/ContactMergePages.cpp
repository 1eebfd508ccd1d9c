// The copy pages of the merge wizard: name, address, phone, property,
// group and member.
#include "ContactMerge.h"

#include "CustomMsg.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "Records.h"
#include "VZUtils.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
constexpr int ItemRole = Qt::UserRole + 2;
constexpr int CaptionRole = Qt::UserRole + 3;
constexpr int TabRole = Qt::UserRole + 4;
// Set on a row of the separate e-mail list; ItemRole is then its index there.
constexpr int EmailRole = Qt::UserRole + 5;

struct TNameCaption
{
  int Code;
  const char *Caption;
};
// In the order the copy looks for a matching caption.
const TNameCaption kNameCaptions[] = {{2101, "Salutation"}, {2102, "First Name"},
                                      {2103, "Middle Name"}, {2104, "Last Name"},
                                      {2105, "Generational Qualifier"}, {2107, "Gender"},
                                      {2106, "Display Name"}};
const QString &(TQVContactData::*const kNameGetters[])() const = {
    &TQVContactData::Salutation, &TQVContactData::FirstName,  &TQVContactData::MiddleName,
    &TQVContactData::LastName,   &TQVContactData::Generation, &TQVContactData::Gender,
    &TQVContactData::DisplayName};
void (TQVContactData::*const kNameSetters[])(const QString &) = {
    &TQVContactData::SetSalutation, &TQVContactData::SetFirstName,  &TQVContactData::SetMiddleName,
    &TQVContactData::SetLastName,   &TQVContactData::SetGeneration, &TQVContactData::SetGender,
    &TQVContactData::SetDisplayName};

QString orgCaption()
{
  return QVRecords().DBWordOr(2002, "Organization");
}

int companyKeyOf(TQVContactWithAddresses *aContact)
{
  return aContact && aContact->IsCompanyCreated() && aContact->Company()->DBKey() > 0 ? aContact->Company()->DBKey()
                                                                                      : -1;
}

QTreeWidgetItem *contactNode(QTreeWidget *aTree, TQVContactData *aContact, int aIndex)
{
  auto *node = new QTreeWidgetItem(aTree, {aContact->DisplayName(), QString::number(aContact->DBKey())});
  node->setData(0, KeyRole, aContact->DBKey());
  node->setData(0, IndexRole, aIndex);
  node->setData(0, ItemRole, -1);
  return node;
}

QTreeWidgetItem *childRow(QTreeWidgetItem *aNode, const QString &aCaption, const QString &aValue, int aItem)
{
  auto *row = new QTreeWidgetItem(aNode, {aCaption, aValue});
  row->setData(0, IndexRole, aNode->data(0, IndexRole));
  row->setData(0, ItemRole, aItem);
  return row;
}

void focusRowWithItem(QTreeWidget *aTree, int aItem, bool aEmail = false)
{
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    if (aTree->topLevelItem(i)->data(0, ItemRole).toInt() == aItem &&
        aTree->topLevelItem(i)->data(0, EmailRole).toBool() == aEmail) {
      aTree->setCurrentItem(aTree->topLevelItem(i));
      return;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Name page

void TfrmContactMerge::fillNamePage()
{
  TQVContactWithAddresses *record = base();
  if (!record)
    return;
  for (int i = 0; i < int(edNames.size()); ++i) {
    const QSignalBlocker block(edNames.at(i));
    edNames.at(i)->setText((record->*kNameGetters[i])());
  }
  edNames.at(5)->setEnabled(fConType == ctPerson);
  fCompanyKey = companyKeyOf(record);
  edCompany->setText(fCompanyKey > 0 ? record->Company()->DisplayName() : QString());

  tlMergeName->clear();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TQVContactWithAddresses *contact = contacts.at(m);
    QTreeWidgetItem *node = contactNode(tlMergeName, contact, m);
    auto add = [&](const QString &aCaption, const QString &aValue, int aKey = -1) {
      QTreeWidgetItem *row = childRow(node, aCaption, aValue, 0);
      row->setData(0, CaptionRole, aCaption);
      row->setData(0, KeyRole, aKey);
    };
    const int company = companyKeyOf(contact);
    if (fConType == ctCompany) {
      add(QVRecords().DBWordOr(2106, "Display Name"), contact->DisplayName());
      add(tr("Parent Company"), company > 0 ? contact->Company()->DisplayName() : QString(), company);
      continue;
    }
    for (int i = 0; i < int(std::size(kNameCaptions)); ++i) {
      const QString value = (contact->*kNameGetters[i])();
      if (!value.isEmpty())
        add(QVRecords().DBWordOr(kNameCaptions[i].Code, kNameCaptions[i].Caption), value);
    }
    if (company > 0)
      add(orgCaption(), contact->Company()->DisplayName(), company);
  }
  tlMergeName->expandAll();
  if (tlMergeName->topLevelItemCount() > 0)
    tlMergeName->setCurrentItem(tlMergeName->topLevelItem(0));
}

void TfrmContactMerge::copyMergeName(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || !base())
    return;
  const QString caption = aItem->data(0, CaptionRole).toString();
  for (int i = 0; i < int(std::size(kNameCaptions)); ++i)
    if (caption == QVRecords().DBWordOr(kNameCaptions[i].Code, kNameCaptions[i].Caption)) {
      if (!edNames.at(i)->isEnabled())
        return;
      edNames.at(i)->setText(aItem->text(1));
      (base()->*kNameSetters[i])(aItem->text(1));
      return;
    }
  if (caption == orgCaption()) {
    edCompany->setText(aItem->text(1));
    fCompanyKey = aItem->data(0, KeyRole).toInt();
  }
}

void TfrmContactMerge::writeNameFields()
{
  TQVContactWithAddresses *record = base();
  if (!record)
    return;
  for (int i = 0; i < int(edNames.size()); ++i)
    if (edNames.at(i)->isEnabled())
      (record->*kNameSetters[i])(edNames.at(i)->text());
  if (fCompanyKey > 0 && fCompanyKey != companyKeyOf(record)) {
    std::unique_ptr<TQVCompanyData> company = fDataFiller->FillCompanyDataByKey(fCompanyKey, 0, 0, 0);
    if (company)
      record->SetCompany(company.get());
  }
}

// ---------------------------------------------------------------------------
// Address page
//
// Both lists hold the contact's addresses and, after them, the rows of its
// separate e-mail list, which have an e-mail address and nothing else.

namespace {

QString emailCaption(const TQVEmailItem &aMail)
{
  return TfrmContactMerge::tr("%1 (e-mail)").arg(aMail.Description());
}

bool isEmailRow(QTreeWidgetItem *aRow)
{
  return aRow && aRow->data(0, EmailRole).toBool();
}

} // namespace

void TfrmContactMerge::fillAddressPage()
{
  tlBaseAddrDesc->clear();
  TQVAddressList *addresses = base() ? base()->Addresses() : nullptr;
  for (int i = 0; addresses && i < addresses->Count(); ++i) {
    auto *row = new QTreeWidgetItem(tlBaseAddrDesc, {addresses->GetAddress(i)->Description()});
    row->setData(0, ItemRole, i);
  }
  TQVEmailList *mails = base() ? base()->Emails() : nullptr;
  for (int i = 0; mails && i < mails->Count(); ++i) {
    auto *row = new QTreeWidgetItem(tlBaseAddrDesc, {emailCaption(*mails->GetAddress(i))});
    row->setData(0, ItemRole, i);
    row->setData(0, EmailRole, true);
  }
  if (tlBaseAddrDesc->topLevelItemCount() > 0 && !tlBaseAddrDesc->currentItem())
    tlBaseAddrDesc->setCurrentItem(tlBaseAddrDesc->topLevelItem(0));
  showBaseAddress();

  tlMergeAddrDesc->clear();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TQVAddressList *list = contacts.at(m)->Addresses();
    TQVEmailList *mails = contacts.at(m)->Emails();
    const int addressCount = list ? list->Count() : 0;
    const int mailCount = mails ? mails->Count() : 0;
    if (addressCount + mailCount == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergeAddrDesc, contacts.at(m), m);
    for (int i = 0; i < addressCount; ++i)
      childRow(node, list->GetAddress(i)->Description(), QString::number(list->GetAddress(i)->DBKey()), i);
    for (int i = 0; i < mailCount; ++i)
      childRow(node, emailCaption(*mails->GetAddress(i)), QString::number(mails->GetAddress(i)->DBKey()), i)
          ->setData(0, EmailRole, true);
  }
  tlMergeAddrDesc->expandAll();
  showMergeAddress();
}

namespace {

TQVAddress *addressOfRow(TQVAddressList *aList, QTreeWidgetItem *aRow)
{
  const int index = aRow && !isEmailRow(aRow) ? aRow->data(0, ItemRole).toInt() : -1;
  return aList && index >= 0 && index < aList->Count() ? aList->GetAddress(index) : nullptr;
}

TQVEmailItem *emailOfRow(TQVEmailList *aList, QTreeWidgetItem *aRow)
{
  const int index = isEmailRow(aRow) ? aRow->data(0, ItemRole).toInt() : -1;
  return aList && index >= 0 && index < aList->Count() ? aList->GetAddress(index) : nullptr;
}

TQVPhone *phoneOfRow(TQVPhoneList *aList, QTreeWidgetItem *aRow)
{
  const int index = aRow ? aRow->data(0, ItemRole).toInt() : -1;
  return aList && index >= 0 && index < aList->Count() ? aList->GetPhone(index) : nullptr;
}

} // namespace

void TfrmContactMerge::showBaseAddress()
{
  QTreeWidgetItem *row = tlBaseAddrDesc->currentItem();
  TQVAddress *address = addressOfRow(base() ? base()->Addresses() : nullptr, row);
  TQVEmailItem *mail = emailOfRow(base() ? base()->Emails() : nullptr, row);
  for (int i = 0; i < int(edBaseAddr.size()); ++i) {
    const QSignalBlocker block(edBaseAddr.at(i));
    const bool email = i == TQVContactMerge::afEmail;
    edBaseAddr.at(i)->setText(address ? TQVContactMerge::AddressField(*address, TQVContactMerge::TAddressField(i))
                              : mail && email ? mail->Email()
                                              : QString());
    edBaseAddr.at(i)->setEnabled(address != nullptr || (mail && email));
  }
}

void TfrmContactMerge::showMergeAddress()
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  TQVAddress *address = nullptr;
  TQVEmailItem *mail = nullptr;
  if (row && row->parent()) {
    const int m = row->data(0, IndexRole).toInt();
    if (m >= 0 && m < int(fContactList.size())) {
      address = addressOfRow(fContactList.at(m)->Addresses(), row);
      mail = emailOfRow(fContactList.at(m)->Emails(), row);
    }
  }
  for (int i = 0; i < int(edMergeAddr.size()); ++i)
    edMergeAddr.at(i)->setText(address ? TQVContactMerge::AddressField(*address, TQVContactMerge::TAddressField(i))
                               : mail && i == TQVContactMerge::afEmail ? mail->Email()
                                                                       : QString());
}

TQVEmailItem *TfrmContactMerge::shownMergeEmail() const
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  if (!row || !row->parent())
    return nullptr;
  const int m = row->data(0, IndexRole).toInt();
  return m >= 0 && m < int(fContactList.size()) ? emailOfRow(fContactList.at(m)->Emails(), row) : nullptr;
}

void TfrmContactMerge::writeBaseAddressField(int aField)
{
  const QString text = edBaseAddr.at(aField)->text();
  if (TQVEmailItem *mail = emailOfRow(base() ? base()->Emails() : nullptr, tlBaseAddrDesc->currentItem())) {
    if (aField == TQVContactMerge::afEmail)
      mail->SetEmail(text);
    return;
  }
  TQVAddress *address = addressOfRow(base() ? base()->Addresses() : nullptr, tlBaseAddrDesc->currentItem());
  if (!address)
    return;
  switch (TQVContactMerge::TAddressField(aField)) {
  case TQVContactMerge::afAddr:
    address->SetAddr(text);
    break;
  case TQVContactMerge::afCity:
    address->SetCity(text);
    break;
  case TQVContactMerge::afState:
    address->SetState(text);
    break;
  case TQVContactMerge::afZip:
    address->SetZip(text);
    break;
  case TQVContactMerge::afCountry:
    address->SetCountry(text);
    break;
  case TQVContactMerge::afEmail:
    address->SetEmail(text);
    break;
  case TQVContactMerge::afUrl:
    address->SetUrl(text);
    break;
  }
}

void TfrmContactMerge::CopyMergeAddress()
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  if (!row || !row->parent() || !base())
    return;
  if (isEmailRow(row)) {
    copyMergeEmail();
    return;
  }
  const int m = row->data(0, IndexRole).toInt();
  TQVAddress *merge = m >= 0 && m < int(fContactList.size()) ? addressOfRow(fContactList.at(m)->Addresses(), row)
                                                             : nullptr;
  if (!merge)
    return;
  TQVAddressList *list = base()->Addresses();
  bool added = false;
  TQVAddress *target = TQVContactMerge::CopyAddress(list, *merge, added);
  if (!target)
    return;
  const int index = list->IndexOf(target);
  if (added) {
    auto *baseRow = new QTreeWidgetItem(tlBaseAddrDesc, {target->Description()});
    baseRow->setData(0, ItemRole, index);
  }
  focusRowWithItem(tlBaseAddrDesc, index);
  showBaseAddress();
}

void TfrmContactMerge::copyMergeEmail()
{
  TQVEmailItem *merge = shownMergeEmail();
  TQVEmailList *list = base() ? base()->Emails() : nullptr;
  bool added = false;
  TQVEmailItem *target = merge ? TQVContactMerge::CopyEmail(list, *merge, added) : nullptr;
  if (!target)
    return;
  const int index = list->IndexOf(target);
  if (added) {
    auto *baseRow = new QTreeWidgetItem(tlBaseAddrDesc, {emailCaption(*target)});
    baseRow->setData(0, ItemRole, index);
    baseRow->setData(0, EmailRole, true);
  }
  focusRowWithItem(tlBaseAddrDesc, index, true);
  showBaseAddress();
}

void TfrmContactMerge::CopyMergeAddressField(int aField)
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  // A row of the e-mail list has its address alone, which is the whole row.
  if (isEmailRow(row)) {
    if (aField == TQVContactMerge::afEmail)
      copyMergeEmail();
    return;
  }
  TQVAddress *merge = nullptr;
  if (row && row->parent()) {
    const int m = row->data(0, IndexRole).toInt();
    if (m >= 0 && m < int(fContactList.size()))
      merge = addressOfRow(fContactList.at(m)->Addresses(), row);
  }
  if (!merge) {
    CustomMessageDlg(tr("Merge contact doesn't have address or you haven't selected it"), mtInformation, mbOK);
    return;
  }
  TQVAddressList *list = base() ? base()->Addresses() : nullptr;
  TQVAddress *target = TQVContactMerge::CopyAddressField(list, *merge, TQVContactMerge::TAddressField(aField));
  if (!target) {
    CustomMessageDlg(TQVContactMerge::NoCorrespondingText(merge->Description(), false) + QStringLiteral("  ") +
                         tr("To add it to the base contact as a new address, click Copy to Base as New Address."),
                     mtInformation, mbOK);
    return;
  }
  focusRowWithItem(tlBaseAddrDesc, list->IndexOf(target));
  showBaseAddress();
}

// ---------------------------------------------------------------------------
// Phone page

void TfrmContactMerge::fillPhonePage()
{
  tlBasePhoneDesc->clear();
  TQVPhoneList *phones = base() ? base()->Phones() : nullptr;
  for (int i = 0; phones && i < phones->Count(); ++i) {
    auto *row = new QTreeWidgetItem(tlBasePhoneDesc, {phones->GetPhone(i)->Description()});
    row->setData(0, ItemRole, i);
  }
  if (tlBasePhoneDesc->topLevelItemCount() > 0 && !tlBasePhoneDesc->currentItem())
    tlBasePhoneDesc->setCurrentItem(tlBasePhoneDesc->topLevelItem(0));
  showBasePhone();

  tlMergePhoneDesc->clear();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TQVPhoneList *list = contacts.at(m)->Phones();
    if (!list || list->Count() == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergePhoneDesc, contacts.at(m), m);
    for (int i = 0; i < list->Count(); ++i)
      childRow(node, list->GetPhone(i)->Description(), QString::number(list->GetPhone(i)->DBKey()), i);
  }
  tlMergePhoneDesc->expandAll();
  showMergePhone();
}

void TfrmContactMerge::showBasePhone()
{
  TQVPhone *phone = phoneOfRow(base() ? base()->Phones() : nullptr, tlBasePhoneDesc->currentItem());
  for (int i = 0; i < int(edBasePhone.size()); ++i) {
    const QSignalBlocker block(edBasePhone.at(i));
    edBasePhone.at(i)->setText(phone ? TQVContactMerge::PhoneField(*phone, TQVContactMerge::TPhoneField(i))
                                     : QString());
    edBasePhone.at(i)->setEnabled(phone != nullptr);
  }
}

void TfrmContactMerge::showMergePhone()
{
  QTreeWidgetItem *row = tlMergePhoneDesc->currentItem();
  TQVPhone *phone = nullptr;
  if (row && row->parent()) {
    const int m = row->data(0, IndexRole).toInt();
    if (m >= 0 && m < int(fContactList.size()))
      phone = phoneOfRow(fContactList.at(m)->Phones(), row);
  }
  for (int i = 0; i < int(edMergePhone.size()); ++i)
    edMergePhone.at(i)->setText(phone ? TQVContactMerge::PhoneField(*phone, TQVContactMerge::TPhoneField(i))
                                      : QString());
}

void TfrmContactMerge::writeBasePhoneField(int aField)
{
  TQVPhone *phone = phoneOfRow(base() ? base()->Phones() : nullptr, tlBasePhoneDesc->currentItem());
  if (!phone)
    return;
  const QString text = edBasePhone.at(aField)->text();
  switch (TQVContactMerge::TPhoneField(aField)) {
  case TQVContactMerge::pfCountryCode:
    phone->SetCountryCode(text);
    break;
  case TQVContactMerge::pfAreaCode:
    phone->SetAreaCode(text);
    break;
  case TQVContactMerge::pfPhone:
    phone->SetPhoneNum(text);
    break;
  case TQVContactMerge::pfExt:
    phone->SetExt(text);
    break;
  }
}

void TfrmContactMerge::CopyMergePhone()
{
  QTreeWidgetItem *row = tlMergePhoneDesc->currentItem();
  if (!row || !row->parent() || !base())
    return;
  const int m = row->data(0, IndexRole).toInt();
  TQVPhone *merge = m >= 0 && m < int(fContactList.size()) ? phoneOfRow(fContactList.at(m)->Phones(), row) : nullptr;
  if (!merge)
    return;
  TQVPhoneList *list = base()->Phones();
  bool added = false;
  TQVPhone *target = TQVContactMerge::CopyPhone(list, *merge, added);
  if (!target)
    return;
  const int index = list->IndexOf(target);
  if (added) {
    auto *baseRow = new QTreeWidgetItem(tlBasePhoneDesc, {target->Description()});
    baseRow->setData(0, ItemRole, index);
  }
  focusRowWithItem(tlBasePhoneDesc, index);
  showBasePhone();
}

void TfrmContactMerge::CopyMergePhoneField(int aField)
{
  QTreeWidgetItem *row = tlMergePhoneDesc->currentItem();
  TQVPhone *merge = nullptr;
  if (row && row->parent()) {
    const int m = row->data(0, IndexRole).toInt();
    if (m >= 0 && m < int(fContactList.size()))
      merge = phoneOfRow(fContactList.at(m)->Phones(), row);
  }
  if (!merge)
    return;
  TQVPhoneList *list = base() ? base()->Phones() : nullptr;
  TQVPhone *target = TQVContactMerge::CopyPhoneField(list, *merge, TQVContactMerge::TPhoneField(aField));
  if (!target) {
    CustomMessageDlg(TQVContactMerge::NoCorrespondingText(merge->Description(), true) + QStringLiteral("  ") +
                         tr("To add it to the base contact as a new phone, click Copy to Base as New Phone."),
                     mtInformation, mbOK);
    return;
  }
  focusRowWithItem(tlBasePhoneDesc, list->IndexOf(target));
  showBasePhone();
}

// ---------------------------------------------------------------------------
// Property page

void TfrmContactMerge::fillPropertyPage()
{
  if (fPropertyFrame && base())
    fPropertyFrame->Bind(base()->Properties(), fConType);
  tlMergePropertyDesc->clear();
  TQVPropertyManager *manager = fDataFiller ? fDataFiller->PropertyManager() : nullptr;
  TQVTabList *tabs = !manager ? nullptr : fConType == ctCompany ? manager->CompanyTabs() : manager->PersonTabs();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; tabs && m < int(contacts.size()); ++m) {
    TQVPropertyList *values = contacts.at(m)->Properties();
    if (!values || values->Count() == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergePropertyDesc, contacts.at(m), m);
    for (int t = 0; t < tabs->Count(); ++t) {
      TQVTab *tab = tabs->GetTab(t);
      auto *tabRow = childRow(node, tab->Description(), QString(), -1);
      TQVPropDefsList *defs = tab->PropertyDefs();
      for (int d = 0; defs && d < defs->Count(); ++d) {
        TQVPropDef *def = defs->GetPropDef(d);
        TQVProperty *value = values->PropertyByPropDefKey(def->DBKey());
        if (!value)
          continue;
        QString text = value->BaseValue();
        auto *row = childRow(tabRow, def->Name(), text, def->DBKey());
        row->setData(0, TabRole, t);
        if (TQVContactMerge::CopiesLink(def->View()))
          row->setData(0, KeyRole, value->IntegerValue());
      }
    }
  }
  tlMergePropertyDesc->expandAll();
}

void TfrmContactMerge::copyMergeProperty(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || !aItem->parent()->parent() || !base())
    return;
  const int m = aItem->data(0, IndexRole).toInt();
  if (m < 0 || m >= int(fContactList.size()))
    return;
  TQVPropertyManager *manager = fDataFiller->PropertyManager();
  TQVPropDef *def = manager ? manager->PropDefByKey(aItem->data(0, ItemRole).toInt()) : nullptr;
  TQVProperty *merge = def ? fContactList.at(m)->Properties()->PropertyByPropDefKey(def->DBKey()) : nullptr;
  if (!merge)
    return;
  TQVProperty *target = TQVContactMerge::CopyPropertyValue(base()->Properties(), fBaseKey, def, *merge);
  if (!target || !fPropertyFrame)
    return;
  TQVTabList *tabs = fConType == ctCompany ? manager->CompanyTabs() : manager->PersonTabs();
  const int t = aItem->data(0, TabRole).toInt();
  fPropertyFrame->UpdatePropertyFieldValue(tabs && t >= 0 && t < tabs->Count() ? tabs->GetTab(t) : nullptr, def,
                                           target);
}

// ---------------------------------------------------------------------------
// Group page

void TfrmContactMerge::fillGroupPage()
{
  tlBaseGroupDesc->clear();
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroupList *groups = manager ? manager->GroupList() : nullptr;
  for (const QString &key : base() ? base()->Groups() : QStringList())
    if (TQVGroup *group = groups ? groups->GroupByKey(key.toInt()) : nullptr) {
      auto *row = new QTreeWidgetItem(tlBaseGroupDesc, {group->Description()});
      row->setData(0, KeyRole, group->DBKey());
    }
  fillMergeGroups();
}

void TfrmContactMerge::fillMergeGroups()
{
  tlMergeGroupDesc->clear();
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroupList *groups = manager ? manager->GroupList() : nullptr;
  QList<int> inBase;
  for (int i = 0; i < tlBaseGroupDesc->topLevelItemCount(); ++i)
    inBase << tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; groups && m < int(contacts.size()); ++m) {
    QTreeWidgetItem *node = nullptr;
    for (const QString &key : contacts.at(m)->Groups()) {
      TQVGroup *group = groups->GroupByKey(key.toInt());
      if (!group || inBase.contains(group->DBKey()))
        continue;
      if (!node)
        node = contactNode(tlMergeGroupDesc, contacts.at(m), m);
      QTreeWidgetItem *row = childRow(node, group->Description(), QString::number(group->DBKey()), 0);
      row->setData(0, KeyRole, group->DBKey());
    }
  }
  tlMergeGroupDesc->expandAll();
}

void TfrmContactMerge::copyMergeGroup(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || !base())
    return;
  const int key = aItem->data(0, KeyRole).toInt();
  for (int i = 0; i < tlBaseGroupDesc->topLevelItemCount(); ++i)
    if (tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt() == key)
      return;
  auto *row = new QTreeWidgetItem(tlBaseGroupDesc, {aItem->text(0)});
  row->setData(0, KeyRole, key);
  base()->Groups() << QString::number(key);
  fillMergeGroups();
}

void TfrmContactMerge::CopyAllGroups()
{
  QList<QTreeWidgetItem *> rows;
  for (int i = 0; i < tlMergeGroupDesc->topLevelItemCount(); ++i)
    for (int j = 0; j < tlMergeGroupDesc->topLevelItem(i)->childCount(); ++j)
      rows << tlMergeGroupDesc->topLevelItem(i)->child(j);
  QList<int> added;
  for (QTreeWidgetItem *row : rows) {
    const int key = row->data(0, KeyRole).toInt();
    bool present = added.contains(key);
    for (int i = 0; !present && i < tlBaseGroupDesc->topLevelItemCount(); ++i)
      present = tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt() == key;
    if (present || !base())
      continue;
    auto *baseRow = new QTreeWidgetItem(tlBaseGroupDesc, {row->text(0)});
    baseRow->setData(0, KeyRole, key);
    base()->Groups() << QString::number(key);
    added << key;
  }
  fillMergeGroups();
}

// ---------------------------------------------------------------------------
// Member page

void TfrmContactMerge::fillMemberPage()
{
  tlBaseMemberDesc->clear();
  tlMergeMemberDesc->clear();
  if (!fDataFiller)
    return;
  TDblStrList members;
  fDataFiller->FillMemberList(fBaseKey, &members);
  for (int i = 0; i < members.Count(); ++i) {
    auto *row = new QTreeWidgetItem(tlBaseMemberDesc, {members.GetItem(2, i), members.GetItem(1, i)});
    row->setData(0, KeyRole, members.GetItem(1, i).toInt());
  }
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TDblStrList list;
    fDataFiller->FillMemberList(contacts.at(m)->DBKey(), &list);
    if (list.Count() == 0)
      continue;
    QTreeWidgetItem *node = contactNode(tlMergeMemberDesc, contacts.at(m), m);
    for (int i = 0; i < list.Count(); ++i) {
      QTreeWidgetItem *row = childRow(node, list.GetItem(2, i), list.GetItem(1, i), i);
      row->setData(0, KeyRole, list.GetItem(1, i).toInt());
    }
  }
  tlMergeMemberDesc->expandAll();
}

void TfrmContactMerge::copyMergeMember(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent())
    return;
  auto *row = new QTreeWidgetItem(tlBaseMemberDesc, {aItem->text(0), aItem->text(1)});
  row->setData(0, KeyRole, aItem->data(0, KeyRole));
  delete aItem;
}
