/*
 * Runs a modal dialog that picks one phone from a contact or its company's members and hands the
 * result back through several small functions. Load() builds the member tree through addMember(),
 * which stores each contact in fSubContactDataList under its key. Focusing a member makes
 * showPhones() list that contact's phones, with the separate number parts in hidden columns. After
 * the dialog is accepted, Selected() reads the result from the current rows of both trees, so it
 * has to be called while the dialog still exists.
 */
#include "SelectPhone.h"

#include "AddNewPhone.h"
#include "ContactDisplay.h"
#include "CU.h"
#include "CustomMsg.h"
#include "FormUtilities.h"
#include "internal/ContactIcons.h"
#include "QVContact.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// The filler is borrowed and must outlive the dialog. aForContact decides which rows Load() adds,
// and aIncludeDesc which text Selected() returns.
TfrmSelectPhone::TfrmSelectPhone(TQVDBDataFiller *aFiller, bool aForContact, bool aIncludeDesc, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fForContact(aForContact), fIncludeDesc(aIncludeDesc)
{
  setObjectName(QStringLiteral("frmSelectPhone"));
  setWindowTitle(tr("Phone Selection Dialog"));
  fAddPhone = [](int aNAKey) { return ShowAddNewPhone(aNAKey); };
  createWidgets();
  resize(620, 380);
}

// Defined here because destroying the stored contacts needs their complete type.
TfrmSelectPhone::~TfrmSelectPhone() = default;

void TfrmSelectPhone::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *instruction = new QLabel(tr("Please select one phone number from the list of contacts."), this);
  instruction->setWordWrap(true);
  layout->addWidget(instruction);

  auto *split = new QSplitter(this);
  tlMembers = new QTreeWidget(split);
  tlMembers->setObjectName(QStringLiteral("tlMembers"));
  const TQVRecords &words = QVRecords();
  // The order must match the cells in addMember(). Here the key comes before the type, the other
  // way round from the e-mail dialog's tree.
  tlMembers->setHeaderLabels({words.DBWordOr(2106, "Display Name"), tr("Key"), tr("Type"),
                              words.DBWordOr(2101, "Salutation"), words.DBWordOr(2102, "First Name"),
                              words.DBWordOr(2103, "Middle Name"), words.DBWordOr(2104, "Last Name"),
                              words.DBWordOr(2105, "Generational Qualifier"), words.DBWordOr(2107, "Gender"),
                              tr("Creation Date")});
  // Hidden, but still read: the key by FocusedKey(), Load() and Selected(), the type by
  // AddPhoneClick().
  for (int c = tlcMemberNAKey; c <= tlcMemberCreationDate; ++c)
    tlMembers->setColumnHidden(c, true);
  tlPhones = new QTreeWidget(split);
  tlPhones->setObjectName(QStringLiteral("tlPhones"));
  tlPhones->setRootIsDecorated(false);
  tlPhones->setHeaderLabels({tr("Phone"), tr("Country Code"), tr("Area Code"), tr("Phone Number"), tr("Number")});
  // Selected() takes the country code, area code and number from these hidden cells rather than
  // splitting the displayed text.
  for (int c = tlcCountryCode; c <= tlcPhoneDisplay; ++c)
    tlPhones->setColumnHidden(c, true);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  auto *buttons = new QHBoxLayout;
  btnAddPhone = TFormUtilities::DialogButton(this, tr("Add &Phone"), QStringLiteral("btnAddPhone"));
  btnOK = TFormUtilities::DialogButton(this, tr("&OK"), QStringLiteral("btnOK"), true);
  btnCancel = TFormUtilities::DialogButton(this, tr("&Cancel"), QStringLiteral("btnCancel"));
  buttons->addWidget(btnAddPhone);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, &TfrmSelectPhone::OKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAddPhone, &QPushButton::clicked, this, &TfrmSelectPhone::AddPhoneClick);
  connect(tlMembers, &QTreeWidget::currentItemChanged, this, &TfrmSelectPhone::showPhones);
  // A double click makes its row current first, so it chooses that phone through the same check as
  // the OK button.
  connect(tlPhones, &QTreeWidget::itemDoubleClicked, this, &TfrmSelectPhone::OKClick);
}

// Returns null, without a row, when the key is already listed, the user may not read the contact
// or nothing could be loaded. Types 1 and 2 are read as person and company; other types load
// nothing.
QTreeWidgetItem *TfrmSelectPhone::addMember(QTreeWidgetItem *aParent, int aNAKey, int aType)
{
  if (!fFiller || fSubContactDataList.count(aNAKey))
    return nullptr;
  if (!TQVSecurity::GetRead(ContactRights(aNAKey)))
    return nullptr;
  std::unique_ptr<TQVContactWithAddresses> contact;
  if (aType == 1)
    contact = fFiller->FillPersonDataByKey(aNAKey, foPhone, 0, 0);
  else if (aType == 2)
    contact = fFiller->FillCompanyDataByKey(aNAKey, foPhone, 0, 0);
  if (!contact)
    return nullptr;
  const QDateTime created = QVDateTime::ToQDateTime(contact->CreationDate());
  const QLocale locale;
  const QStringList cells{contact->DisplayName(),
                          QString::number(aNAKey),
                          QString::number(aType),
                          contact->Salutation(),
                          contact->FirstName(),
                          contact->MiddleName(),
                          contact->LastName(),
                          contact->Generation(),
                          contact->Gender(),
                          QVDateTime::ShortDateText(created.date(), locale)};
  auto *item = aParent ? new QTreeWidgetItem(aParent, cells) : new QTreeWidgetItem(tlMembers, cells);
  item->setIcon(tlcMemberDisplayName, aType == 2 ? QVCompanyIcon() : QVGenderIcon(contact->GetGenderType()));
  // The contact is moved only after the cells and the icon have been taken from it. From here on
  // the map owns it.
  fSubContactDataList[aNAKey] = std::move(contact);
  return item;
}

// Can be called again, since the old rows and contacts are dropped first. For person 12 in company
// 5 with members 12 and 13, all readable, contact mode lists 5 and 12, and member mode lists 5, 12
// and 13.
void TfrmSelectPhone::Load(int aNAKey)
{
  tlMembers->clear();
  fSubContactDataList.clear();
  fNAKey = aNAKey;
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !fFiller)
    return;
  const int type = datamod->GetConTypeFromKey(aNAKey);
  int company = -1;
  if (type == 1)
    company = datamod->GetContactsAssocCompanyKeyFromKey(aNAKey);
  else if (type == 2)
    company = aNAKey;
  // Null when there is no company or its row was refused; the persons added below then become
  // top-level rows.
  QTreeWidgetItem *top = company >= 0 ? addMember(nullptr, company, 2) : nullptr;
  if (fForContact) {
    if (type == 1)
      addMember(top, aNAKey, 1);
  } else if (company < 0) {
    if (type == 1)
      addMember(nullptr, aNAKey, 1);
  } else {
    QStringList names, keys;
    datamod->FindCompanyMembersFromCompanyKey(fFiller->DBConnection(), company, names, keys);
    for (const QString &key : keys)
      addMember(top, key.toInt(), 1);
  }
  tlMembers->expandAll();
  const QString wanted = QString::number(aNAKey);
  // The iterator visits rows at every level, so the contact is found whether it stands at the top
  // or under the company.
  QTreeWidgetItemIterator it(tlMembers);
  for (; *it; ++it)
    if ((*it)->text(tlcMemberNAKey) == wanted) {
      tlMembers->setCurrentItem(*it);
      break;
    }
  // Needed when no row was made current above, because then no signal refreshes the phone list.
  showPhones();
}

// Returns -1 when no member is focused, which AddPhoneClick() takes as nothing to add to.
int TfrmSelectPhone::FocusedKey() const
{
  const QTreeWidgetItem *item = tlMembers->currentItem();
  return item ? item->text(tlcMemberNAKey).toInt() : -1;
}

void TfrmSelectPhone::showPhones()
{
  tlPhones->clear();
  const auto found = fSubContactDataList.find(FocusedKey());
  // With no loaded contact in focus the list simply stays empty, and OKClick() then refuses to
  // close.
  if (found == fSubContactDataList.end())
    return;
  TQVPhoneList *phones = found->second->Phones();
  for (int i = 0; phones && i < phones->Count(); ++i) {
    const TQVPhone *phone = phones->GetPhone(i);
    if (!phone)
      continue;
    // Creating the row with tlPhones as its parent also inserts it, and the tree owns it from then
    // on. Phones without a description are listed too.
    auto *row = new QTreeWidgetItem(tlPhones, QStringList{TCU::FormatPhoneNumberWithDesc(phone), phone->CountryCode(),
                                                          phone->AreaCode(), phone->PhoneNum(),
                                                          TCU::FormatPhoneNumber(phone)});
    Q_UNUSED(row);
  }
  // The first phone is made current, so OK works without a further click.
  if (tlPhones->topLevelItemCount() > 0)
    tlPhones->setCurrentItem(tlPhones->topLevelItem(0));
}

// Accepts only with a current phone, so a caller that sees Accepted can count on a chosen row.
void TfrmSelectPhone::OKClick()
{
  if (!tlPhones->currentItem()) {
    CustomMessageDlg(tr("No phone selected in the right list."), mtInformation, mbOK);
    return;
  }
  accept();
}

void TfrmSelectPhone::AddPhoneClick()
{
  const int key = FocusedKey();
  // The order of the tests matters: the add step runs only with a focused member, and the reload
  // needs a filler.
  if (key < 0 || !fAddPhone || !fAddPhone(key) || !fFiller)
    return;
  // The dialog wrote the phone; read the node's phones again.
  QTreeWidgetItem *item = tlMembers->currentItem();
  // A key from FocusedKey() that is not negative means that there is a current row, so item needs
  // no null check here.
  const int type = item->text(tlcMemberConType).toInt();
  std::unique_ptr<TQVContactWithAddresses> fresh;
  if (type == 1)
    fresh = fFiller->FillPersonDataByKey(key, foPhone, 0, 0);
  else
    fresh = fFiller->FillCompanyDataByKey(key, foPhone, 0, 0);
  // If reading again fails, the contact loaded earlier stays in place. Otherwise the old object is
  // destroyed here, so no pointer to it or its phones may be kept across this line.
  if (fresh)
    fSubContactDataList[key] = std::move(fresh);
  showPhones();
  // showPhones() has just picked the first row; this moves on to the last one, where a phone
  // appended to the list appears. With three rows that is index 2.
  if (tlPhones->topLevelItemCount() > 0)
    tlPhones->setCurrentItem(tlPhones->topLevelItem(tlPhones->topLevelItemCount() - 1));
}

// Reads the two trees separately, so without a current row in one of them its fields keep their
// defaults.
TSelectedPhone TfrmSelectPhone::Selected() const
{
  TSelectedPhone s;
  if (const QTreeWidgetItem *row = tlPhones->currentItem()) {
    s.CountryCode = row->text(tlcCountryCode);
    s.AreaCode = row->text(tlcAreaCode);
    s.PhoneNum = row->text(tlcPhoneNum);
    // The choice affects the display text only; the number parts are the same either way.
    s.PhoneText = row->text(fIncludeDesc ? tlcPhoneDisplayDesc : tlcPhoneDisplay);
  }
  if (const QTreeWidgetItem *member = tlMembers->currentItem()) {
    s.MemberName = member->text(tlcMemberDisplayName);
    s.MemberKey = member->text(tlcMemberNAKey).toInt();
  }
  return s;
}

// aPhone is written only after the dialog was accepted, so on Cancel the caller's value stays as
// it was. The functions below keep the same rule for their own output parameters.
bool SelectPhone(int aNAKey, TQVDBDataFiller *aFiller, bool aForContact, bool aIncludeDesc, TSelectedPhone &aPhone)
{
  TfrmSelectPhone dialog(aFiller, aForContact, aIncludeDesc);
  dialog.Load(aNAKey);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aPhone = dialog.Selected();
  return true;
}

bool SelectContactPhone(int aNAKey, TQVDBDataFiller *aFiller, QString &aPhoneText, bool aWithDesc)
{
  TSelectedPhone phone;
  // The fixed true selects contact mode: the contact and its company, without the other members.
  if (!SelectPhone(aNAKey, aFiller, true, aWithDesc, phone))
    return false;
  aPhoneText = phone.PhoneText;
  return true;
}

bool SelectContactPhoneWithDesc(int aNAKey, TQVDBDataFiller *aFiller, QString &aPhoneText)
{
  return SelectContactPhone(aNAKey, aFiller, aPhoneText, true);
}

// The outputs come in the order country code, text, area code, which differs from
// SelectMemberPhoneParts(). They are all QString references, so the compiler does not notice
// swapped arguments.
bool SelectContactPhoneParts(int aNAKey, TQVDBDataFiller *aFiller, QString &aCountryCode, bool aWithDesc,
                             QString &aPhoneText, QString &aAreaCode)
{
  TSelectedPhone phone;
  if (!SelectPhone(aNAKey, aFiller, true, aWithDesc, phone))
    return false;
  aCountryCode = phone.CountryCode;
  aAreaCode = phone.AreaCode;
  aPhoneText = phone.PhoneText;
  return true;
}

bool SelectMemberPhone(int aNAKey, TQVDBDataFiller *aFiller, QString &aMemberName, int &aMemberKey,
                       QString &aPhoneText)
{
  TSelectedPhone phone;
  // Member mode offers the whole company, so the chosen member can differ from aNAKey and its name
  // and key are returned as well. The text comes without the description.
  if (!SelectPhone(aNAKey, aFiller, false, false, phone))
    return false;
  aMemberName = phone.MemberName;
  aMemberKey = phone.MemberKey;
  aPhoneText = phone.PhoneText;
  return true;
}

// Works like SelectMemberPhone() and also returns the area code and then the country code, in that
// order.
bool SelectMemberPhoneParts(int aNAKey, TQVDBDataFiller *aFiller, QString &aMemberName, int &aMemberKey,
                            QString &aPhoneText, QString &aAreaCode, QString &aCountryCode)
{
  TSelectedPhone phone;
  if (!SelectPhone(aNAKey, aFiller, false, false, phone))
    return false;
  aMemberName = phone.MemberName;
  aMemberKey = phone.MemberKey;
  aPhoneText = phone.PhoneText;
  aAreaCode = phone.AreaCode;
  aCountryCode = phone.CountryCode;
  return true;
}
