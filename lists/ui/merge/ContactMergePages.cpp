// The copy pages of the merge wizard: name, address and phone.
#include "ContactMerge.h"
#include "internal/ContactMergeRows_p.h"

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

// Pairs a word code with the caption that DBWordOr receives along with it. The caption, getter and
// setter tables and edNames are parallel: one index means the same field in all four. Index 5, for
// example, is code 2107, Gender, SetGender and edNames.at(5). A new field has to go into each of
// them at the same position.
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
// The codes do not run in table order: Gender (2107) stands at index 5, before Display Name (2106)
// at index 6. The getters follow the table, not the codes.
const QString &(TQVContactData::*const kNameGetters[])() const = {
    &TQVContactData::Salutation, &TQVContactData::FirstName,  &TQVContactData::MiddleName,
    &TQVContactData::LastName,   &TQVContactData::Generation, &TQVContactData::Gender,
    &TQVContactData::DisplayName};
void (TQVContactData::*const kNameSetters[])(const QString &) = {
    &TQVContactData::SetSalutation, &TQVContactData::SetFirstName,  &TQVContactData::SetMiddleName,
    &TQVContactData::SetLastName,   &TQVContactData::SetGeneration, &TQVContactData::SetGender,
    &TQVContactData::SetDisplayName};

// Gives the key of the contact's company, or -1 if there is no contact, no company object or no
// positive key. Company() is not called until IsCompanyCreated() has confirmed the object. Callers
// test the result with > 0.
int companyKeyOf(TQVContactWithAddresses *aContact)
{
  return aContact && aContact->IsCompanyCreated() && aContact->Company()->DBKey() > 0 ? aContact->Company()->DBKey()
                                                                                      : -1;
}

// Selects the top-level row with the given list index. The base address tree holds two lists that
// both count from 0, so index 0 can occur once as an address and once as an e-mail; aEmail decides
// which is meant. If nothing matches, the selection stays as it was.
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
  // The index runs over edNames but also reads kNameGetters, so edNames must not hold more than
  // its seven entries.
  for (int i = 0; i < int(edNames.size()); ++i) {
    // With signals blocked, filling the field from the record does not reach the handlers for
    // edits.
    const QSignalBlocker block(edNames.at(i));
    edNames.at(i)->setText((record->*kNameGetters[i])());
  }
  // Index 5 is Gender, which applies to persons. Disabling it also has an effect later:
  // copyMergeName and writeNameFields both pass over disabled fields.
  edNames.at(5)->setEnabled(fConType == ctPerson);
  // fCompanyKey holds the company chosen on this page, or -1 for none. It may differ from the
  // record's company until writeNameFields applies it.
  fCompanyKey = companyKeyOf(record);
  edCompany->setText(fCompanyKey > 0 ? record->Company()->DisplayName() : QString());

  tlMergeName->clear();
  const QList<TQVContactWithAddresses *> contacts = merges();
  for (int m = 0; m < int(contacts.size()); ++m) {
    TQVContactWithAddresses *contact = contacts.at(m);
    QTreeWidgetItem *node = contactNode(tlMergeName, contact, m);
    // The caption is stored in CaptionRole because copyMergeName finds the target field by
    // comparing it. The key stays -1 except on company rows.
    auto add = [&](const QString &aCaption, const QString &aValue, int aKey = -1) {
      QTreeWidgetItem *row = childRow(node, aCaption, aValue, 0);
      row->setData(0, CaptionRole, aCaption);
      row->setData(0, KeyRole, aKey);
    };
    const int company = companyKeyOf(contact);
    // A company offers its display name and parent company, and both rows appear even when empty.
    // A person's empty name fields are left out instead.
    if (fConType == ctCompany) {
      add(fRecords.DBWordOr(2106, "Display Name"), contact->DisplayName());
      add(tr("Parent Company"), company > 0 ? contact->Company()->DisplayName() : QString(), company);
      continue;
    }
    for (int i = 0; i < int(std::size(kNameCaptions)); ++i) {
      const QString value = (contact->*kNameGetters[i])();
      if (!value.isEmpty())
        add(fRecords.DBWordOr(kNameCaptions[i].Code, kNameCaptions[i].Caption), value);
    }
    if (company > 0)
      add(orgCaption(fRecords), contact->Company()->DisplayName(), company);
  }
  tlMergeName->expandAll();
  if (tlMergeName->topLevelItemCount() > 0)
    tlMergeName->setCurrentItem(tlMergeName->topLevelItem(0));
}

// Copies one name row to the base contact. The caption is matched against the same DBWordOr
// results that fillNamePage used to build the row, so both places must form captions in the same
// way.
void TfrmContactMerge::copyMergeName(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || !base())
    return;
  const QString caption = aItem->data(0, CaptionRole).toString();
  for (int i = 0; i < int(std::size(kNameCaptions)); ++i)
    if (caption == fRecords.DBWordOr(kNameCaptions[i].Code, kNameCaptions[i].Caption)) {
      if (!edNames.at(i)->isEnabled())
        return;
      // The edit field and the record are set together, so the two agree without waiting for
      // writeNameFields.
      edNames.at(i)->setText(aItem->text(1));
      (base()->*kNameSetters[i])(aItem->text(1));
      return;
    }
  // A company row changes just the field and the remembered key. The record gets its company
  // later, in writeNameFields.
  if (caption == orgCaption(fRecords)) {
    edCompany->setText(aItem->text(1));
    fCompanyKey = aItem->data(0, KeyRole).toInt();
  }
}

// Brings the edit fields back into the base record, including text typed by hand. Disabled fields
// are skipped, so a company's gender is left alone.
void TfrmContactMerge::writeNameFields()
{
  TQVContactWithAddresses *record = base();
  if (!record)
    return;
  for (int i = 0; i < int(edNames.size()); ++i)
    if (edNames.at(i)->isEnabled())
      (record->*kNameSetters[i])(edNames.at(i)->text());
  // The company is loaded only if the chosen key is valid and differs from the record's own. A key
  // of -1 therefore keeps the present company rather than removing it. If loading gives nothing,
  // the record also keeps what it had.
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

// An address row does not set EmailRole at all; the missing value reads as false. Null is accepted
// and counts as not an e-mail row.
bool isEmailRow(QTreeWidgetItem *aRow)
{
  return aRow && aRow->data(0, EmailRole).toBool();
}

} // namespace

// Fills both trees, addresses first and e-mails after them, then shows the selected row of each.
// Rows hold list positions, not pointers, so they stay valid only while the order of the lists
// does not change.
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
    // The e-mail index starts again at 0, so ItemRole does not identify a row without EmailRole.
    row->setData(0, ItemRole, i);
    row->setData(0, EmailRole, true);
  }
  // A row has to be current before showBaseAddress runs, as it reads the selection; with no
  // current row the fields would be blank and disabled.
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
    // A contact with neither addresses nor e-mails gets no node.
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

// Turns a row into its address. A null row or an e-mail row becomes index -1, and an index outside
// the list gives null: with two addresses, 0 and 1 are found and 2 is not.
TQVAddress *addressOfRow(TQVAddressList *aList, QTreeWidgetItem *aRow)
{
  const int index = aRow && !isEmailRow(aRow) ? aRow->data(0, ItemRole).toInt() : -1;
  return aList && index >= 0 && index < aList->Count() ? aList->GetAddress(index) : nullptr;
}

// The counterpart for e-mail rows. A given row can yield an address or an e-mail but not both, so
// callers may ask for both and use whichever is not null.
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

// Shows the selected base row in the edit fields. The position of a field in edBaseAddr is its
// TAddressField value, so the two orders must match.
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
    // An address enables the whole set of fields. An e-mail row enables just the e-mail field, and
    // with nothing selected they are all disabled.
    edBaseAddr.at(i)->setEnabled(address != nullptr || (mail && email));
  }
}

void TfrmContactMerge::showMergeAddress()
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  TQVAddress *address = nullptr;
  TQVEmailItem *mail = nullptr;
  // A top-level row is a contact, not an address. Both pointers then stay null and the fields are
  // blanked.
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

// Finds the e-mail behind the current merge row, or null for a contact node, an address row or a
// position outside fContactList.
TQVEmailItem *TfrmContactMerge::shownMergeEmail() const
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  if (!row || !row->parent())
    return nullptr;
  const int m = row->data(0, IndexRole).toInt();
  return m >= 0 && m < int(fContactList.size()) ? emailOfRow(fContactList.at(m)->Emails(), row) : nullptr;
}

// Stores one edited field in the record behind the selected base row. It depends on the selection
// still being the row whose values are shown.
void TfrmContactMerge::writeBaseAddressField(int aField)
{
  const QString text = edBaseAddr.at(aField)->text();
  // An e-mail row is dealt with completely here: its e-mail field is stored and any other field is
  // ignored, without going on to the address list.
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

// Copies the whole selected address or e-mail to the base contact, then selects the resulting row
// and shows it.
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
  // CopyAddress reports through added whether the base list grew. A new tree row is made only in
  // that case; otherwise the target already has one.
  TQVAddress *target = TQVContactMerge::CopyAddress(list, *merge, added);
  if (!target)
    return;
  // The index is looked up rather than assumed to be the last, since the target may be an address
  // the list already had.
  const int index = list->IndexOf(target);
  if (added) {
    auto *baseRow = new QTreeWidgetItem(tlBaseAddrDesc, {target->Description()});
    baseRow->setData(0, ItemRole, index);
  }
  // Rows are found by their stored index because tree position can differ from it. With two
  // addresses and one e-mail in the tree, a third address has index 2 but is appended as the
  // fourth row, after the e-mail.
  focusRowWithItem(tlBaseAddrDesc, index);
  showBaseAddress();
}

// Does for the e-mail list what CopyMergeAddress does for addresses. The new row needs EmailRole
// as well as its index, or it would be read as an address.
void TfrmContactMerge::copyMergeEmail()
{
  TQVEmailItem *merge = shownMergeEmail();
  TQVEmailList *list = base() ? base()->Emails() : nullptr;
  bool added = false;
  // Without a base contact the list is null, so it is not used below until a target has come back.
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

// Copies a single field to the address that CopyAddressField finds in the base list. No row is
// added to the tree here; if there is no target, the user is told how to add the whole address.
void TfrmContactMerge::CopyMergeAddressField(int aField)
{
  QTreeWidgetItem *row = tlMergeAddrDesc->currentItem();
  // A row of the e-mail list has its address alone, which is the whole row.
  if (isEmailRow(row)) {
    if (aField == TQVContactMerge::afEmail)
      copyMergeEmail();
    return;
  }
  // This stays null if nothing or a contact node is selected, which leads to the message below.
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
  // The changed address may not be the one selected in the base tree, so it is selected before its
  // fields are shown.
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
  // The first phone is selected so that showBasePhone has a row to read.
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

// Shows the selected phone, or blank and disabled fields if there is none. Blocking the signals
// keeps this filling from being handled as an edit.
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
  // Contact nodes have no parent and leave the phone null, so selecting one blanks the merge
  // fields.
  if (row && row->parent()) {
    const int m = row->data(0, IndexRole).toInt();
    if (m >= 0 && m < int(fContactList.size()))
      phone = phoneOfRow(fContactList.at(m)->Phones(), row);
  }
  for (int i = 0; i < int(edMergePhone.size()); ++i)
    edMergePhone.at(i)->setText(phone ? TQVContactMerge::PhoneField(*phone, TQVContactMerge::TPhoneField(i))
                                      : QString());
}

// Stores one edited field in the selected base phone. Without a selected phone nothing is written.
// aField serves both as a position in edBasePhone and as a TPhoneField value.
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
  // As with addresses, added tells a new phone from one the base list already had, and only a new
  // one needs a row.
  TQVPhone *target = TQVContactMerge::CopyPhone(list, *merge, added);
  if (!target)
    return;
  const int index = list->IndexOf(target);
  if (added) {
    auto *baseRow = new QTreeWidgetItem(tlBasePhoneDesc, {target->Description()});
    baseRow->setData(0, ItemRole, index);
  }
  // The phone tree has no e-mail rows, so the list index alone identifies the row.
  focusRowWithItem(tlBasePhoneDesc, index);
  showBasePhone();
}

// Copies one phone field to the phone that CopyPhoneField finds in the base list. With no merge
// phone selected it returns without a message, unlike CopyMergeAddressField.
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
  // No target means that no field was copied to a base phone, so the message points to copying the
  // phone as a new one.
  if (!target) {
    CustomMessageDlg(TQVContactMerge::NoCorrespondingText(merge->Description(), true) + QStringLiteral("  ") +
                         tr("To add it to the base contact as a new phone, click Copy to Base as New Phone."),
                     mtInformation, mbOK);
    return;
  }
  focusRowWithItem(tlBasePhoneDesc, list->IndexOf(target));
  showBasePhone();
}
