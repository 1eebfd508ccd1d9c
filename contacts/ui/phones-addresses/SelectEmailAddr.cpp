/*
 * Shows a modal dialog in which addresses move between an available and a selected list, while the
 * caller's pair list is updated in step. LoadContacts() fills the tree through addContactRow(),
 * which keeps each loaded contact in fContacts under its key. The focused row's hidden key leads
 * back to that contact, and showAddresses() offers those of its addresses that are not yet
 * selected. Selecting goes through select(), which records the address under the focused key;
 * unselecting looks the pair up by address and then rebuilds the available list.
 */
#include "SelectEmailAddr.h"

#include "AddNewEmail.h"
#include "ContactDisplay.h"
#include "FormUtilities.h"
#include "internal/ContactIcons.h"
#include "QVContact.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVSecurity.h"
#include "Records.h"
#include "VZUtils.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The filler and the pair list are borrowed, not owned, and must outlive the dialog. Either may be
// null: without a filler no contacts load, without a pair list only the widgets change.
TfrmSelectEmailAddr::TfrmSelectEmailAddr(TQVDBDataFiller *aFiller, TDblStrList *aPairs, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fPairs(aPairs)
{
  setObjectName(QStringLiteral("frmSelectEmailAddr"));
  setWindowTitle(tr("Email Selection"));
  fAddEmail = [](int aNAKey) { return DisplayAddNewEmail(aNAKey); };
  createWidgets();
  resize(640, 420);
}

// Defined here rather than in the header, where the contact type is only declared: destroying the
// unique_ptrs in fContacts needs the complete type.
TfrmSelectEmailAddr::~TfrmSelectEmailAddr() = default;

void TfrmSelectEmailAddr::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *instruction = new QLabel(tr("Please select one or more email addresses from the list of contacts."), this);
  instruction->setWordWrap(true);
  layout->addWidget(instruction);

  auto *grid = new QGridLayout;
  tlContacts = new QTreeWidget(this);
  tlContacts->setObjectName(QStringLiteral("tlContacts"));
  const TQVRecords &words = QVRecords();
  // The labels follow the order of TTreeColumn, as do the cells in addContactRow(). A new column
  // has to go into all three at the same place.
  tlContacts->setHeaderLabels({words.DBWordOr(2106, "Display Name"), tr("Type"), tr("Key"),
                               words.DBWordOr(2101, "Salutation"), words.DBWordOr(2102, "First Name"),
                               words.DBWordOr(2103, "Middle Name"), words.DBWordOr(2104, "Last Name"),
                               words.DBWordOr(2105, "Generational Qualifier"), words.DBWordOr(2107, "Gender"),
                               tr("Creation Date")});
  // The hidden columns still carry data: FocusedKey() and LoadContacts() read the contact key from
  // tcKey.
  for (int c = tcConType; c <= tcCreationDate; ++c)
    tlContacts->setColumnHidden(c, true);
  tlContacts->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *primary = new QAction(tr("Select Contact's Primary Email"), tlContacts);
  connect(primary, &QAction::triggered, this, &TfrmSelectEmailAddr::SelectPrimaryEmailClick);
  tlContacts->addAction(primary);
  // The tree spans all three grid rows on the left; the label, the available list and the arrows
  // with the selected list share the right column.
  grid->addWidget(tlContacts, 0, 0, 3, 1);

  grid->addWidget(new QLabel(tr("Available Email Addresses"), this), 0, 1);
  lbAvailable = new QListWidget(this);
  lbAvailable->setObjectName(QStringLiteral("lbAvailable"));
  lbAvailable->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *all = new QAction(tr("Select All Email"), lbAvailable);
  connect(all, &QAction::triggered, this, &TfrmSelectEmailAddr::SelectAllEmailClick);
  lbAvailable->addAction(all);
  grid->addWidget(lbAvailable, 1, 1);

  auto *arrows = new QVBoxLayout;
  btnSelect = new QToolButton(this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setArrowType(Qt::DownArrow);
  btnSelect->setToolTip(tr("Select"));
  btnUnselect = new QToolButton(this);
  btnUnselect->setObjectName(QStringLiteral("btnUnselect"));
  btnUnselect->setArrowType(Qt::UpArrow);
  btnUnselect->setToolTip(tr("Unselect"));
  auto *arrowRow = new QHBoxLayout;
  arrowRow->addStretch(1);
  arrowRow->addWidget(btnSelect);
  arrowRow->addWidget(btnUnselect);
  arrowRow->addStretch(1);
  arrows->addLayout(arrowRow);
  lbSelected = new QListWidget(this);
  lbSelected->setObjectName(QStringLiteral("lbSelected"));
  lbSelected->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *clear = new QAction(tr("Clear all Selected Email"), lbSelected);
  connect(clear, &QAction::triggered, this, &TfrmSelectEmailAddr::ClearAllSelectedClick);
  lbSelected->addAction(clear);
  arrows->addWidget(lbSelected, 1);
  grid->addLayout(arrows, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid, 1);

  auto *buttons = new QHBoxLayout;
  btnAddEmail = TFormUtilities::DialogButton(this, tr("Add &Email"), QStringLiteral("btnAddEmail"));
  btnOK = TFormUtilities::DialogButton(this, tr("&OK"), QStringLiteral("btnOK"), true);
  btnCancel = TFormUtilities::DialogButton(this, tr("&Cancel"), QStringLiteral("btnCancel"));
  buttons->addWidget(btnAddEmail);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // The signals are connected once all the widgets exist, because slots such as showAddresses()
  // and updateArrows() use both lists and both arrow buttons.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAddEmail, &QPushButton::clicked, this, &TfrmSelectEmailAddr::AddEmailClick);
  connect(btnSelect, &QToolButton::clicked, this, &TfrmSelectEmailAddr::SelectClick);
  connect(btnUnselect, &QToolButton::clicked, this, &TfrmSelectEmailAddr::UnselectClick);
  connect(lbAvailable, &QListWidget::itemDoubleClicked, this, &TfrmSelectEmailAddr::SelectClick);
  connect(lbSelected, &QListWidget::itemDoubleClicked, this, &TfrmSelectEmailAddr::UnselectClick);
  connect(lbAvailable, &QListWidget::currentRowChanged, this, &TfrmSelectEmailAddr::updateArrows);
  connect(lbSelected, &QListWidget::currentRowChanged, this, &TfrmSelectEmailAddr::updateArrows);
  connect(tlContacts, &QTreeWidget::currentItemChanged, this, &TfrmSelectEmailAddr::showAddresses);
  // No row is current yet, so this starts both arrows disabled.
  updateArrows();
}

// Loads one contact and adds its row, under aParent or at the top level when that is null. Type 1
// is read as a person and type 2 as a company; any other type loads nothing. A null result means
// no row was added, and LoadContacts() can pass it straight on as the parent of the members.
QTreeWidgetItem *TfrmSelectEmailAddr::addContactRow(QTreeWidgetItem *aParent, int aNAKey, int aType)
{
  // A key gets one row at most, so a person who turns up twice among the members is listed once.
  if (!fFiller || fContacts.count(aNAKey))
    return nullptr;
  // Recipients come only from contacts the user may read.
  if (!TQVSecurity::GetRead(ContactRights(aNAKey)))
    return nullptr;
  std::unique_ptr<TQVContactWithAddresses> contact;
  if (aType == 1)
    contact = fFiller->FillPersonDataByKey(aNAKey, foAddress, 0, 0);
  else if (aType == 2)
    contact = fFiller->FillCompanyDataByKey(aNAKey, foAddress, 0, 0);
  if (!contact)
    return nullptr;
  const QDateTime created = QVDateTime::ToQDateTime(contact->CreationDate());
  const QLocale locale;
  QStringList cells{contact->DisplayName(),
                    QString::number(aType),
                    QString::number(aNAKey),
                    contact->Salutation(),
                    contact->FirstName(),
                    contact->MiddleName(),
                    contact->LastName(),
                    contact->Generation(),
                    contact->Gender(),
                    QVDateTime::ShortDateText(created.date(), locale) + QLatin1Char(' ') +
                        locale.toString(created.time(), QLocale::ShortFormat)};
  auto *item = aParent ? new QTreeWidgetItem(aParent, cells) : new QTreeWidgetItem(tlContacts, cells);
  item->setIcon(tcDisplayName, aType == 2 ? QVCompanyIcon() : QVGenderIcon(contact->GetGenderType()));
  // The move comes last because the cells and the icon above still read from contact.
  fContacts[aNAKey] = std::move(contact);
  return item;
}

// Adds to the tree without clearing it; keys that are already loaded are skipped. A person without
// a company gets a single row, otherwise the company is the top row with its members below.
void TfrmSelectEmailAddr::LoadContacts(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !fFiller)
    return;
  const int type = datamod->GetConTypeFromKey(aNAKey);
  // -1 stands for no organisation, and the test below treats any negative key that way.
  int organisation = -1;
  if (type == 1)
    organisation = datamod->GetContactsAssocCompanyKeyFromKey(aNAKey);
  else if (type == 2)
    organisation = aNAKey;
  if (organisation < 0) {
    if (type == 1)
      addContactRow(nullptr, aNAKey, 1);
  } else {
    QStringList names, keys;
    datamod->FindCompanyMembersFromCompanyKey(fFiller->DBConnection(), organisation, names, keys);
    QTreeWidgetItem *top = addContactRow(nullptr, organisation, 2);
    // Members of a company the user may not read stand on their own.
    for (const QString &key : keys)
      addContactRow(top, key.toInt(), 1);
    tlContacts->expandAll();
  }
  // Keys are compared as text, since both sides were made with QString::number(). If no row
  // matches, no contact is focused here.
  const QString wanted = QString::number(aNAKey);
  for (int i = 0; i < tlContacts->topLevelItemCount(); ++i) {
    QTreeWidgetItem *top = tlContacts->topLevelItem(i);
    if (top->text(tcKey) == wanted) {
      tlContacts->setCurrentItem(top);
      break;
    }
    for (int c = 0; c < top->childCount(); ++c)
      if (top->child(c)->text(tcKey) == wanted)
        tlContacts->setCurrentItem(top->child(c));
  }
  // Called directly as well, because the tree signals only a change of the current row and none
  // happens when the contact was not found.
  showAddresses();
}

int TfrmSelectEmailAddr::FocusedKey() const
{
  const QTreeWidgetItem *item = tlContacts->currentItem();
  return item ? item->text(tcKey).toInt() : -1;
}

// The result still belongs to fContacts. With no row focused the lookup runs with -1 and normally
// ends in null.
TQVContactWithAddresses *TfrmSelectEmailAddr::focusedContact() const
{
  const auto it = fContacts.find(FocusedKey());
  return it == fContacts.end() ? nullptr : it->second.get();
}

void TfrmSelectEmailAddr::showAddresses()
{
  lbAvailable->clear();
  TQVContactWithAddresses *contact = focusedContact();
  TQVAddressList *list = contact ? contact->Addresses() : nullptr;
  for (int i = 0; list && i < list->Count(); ++i) {
    const TQVAddress *entry = list->GetAddress(i);
    if (!entry || entry->Email().isEmpty())
      continue;
    // An address is left out if it is already selected, even from another contact, or already
    // listed. Addresses a, b, a and a blank one, with b selected, leave just a. The match is
    // case-sensitive, so two spellings that differ in case both appear.
    if (lbSelected->findItems(entry->Email(), Qt::MatchExactly).isEmpty() &&
        lbAvailable->findItems(entry->Email(), Qt::MatchExactly).isEmpty())
      lbAvailable->addItem(entry->Email());
  }
  updateArrows();
}

void TfrmSelectEmailAddr::updateArrows()
{
  btnSelect->setEnabled(lbAvailable->currentItem() != nullptr);
  btnUnselect->setEnabled(lbSelected->currentItem() != nullptr);
}

// The pair takes the key focused at this moment, so callers must make sure that the address
// belongs to the focused contact. They also remove it from the available list themselves.
void TfrmSelectEmailAddr::select(const QString &aAddress)
{
  lbSelected->addItem(aAddress);
  if (fPairs)
    fPairs->Add(QString::number(FocusedKey()), aAddress);
}

void TfrmSelectEmailAddr::SelectClick()
{
  QListWidgetItem *item = lbAvailable->currentItem();
  if (!item || FocusedKey() < 0)
    return;
  // The text is copied first, because the item is deleted on the next line; takeItem() hands its
  // ownership to the caller.
  const QString address = item->text();
  delete lbAvailable->takeItem(lbAvailable->row(item));
  select(address);
  updateArrows();
}

void TfrmSelectEmailAddr::UnselectClick()
{
  QListWidgetItem *item = lbSelected->currentItem();
  if (!item)
    return;
  const QString address = item->text();
  if (fPairs) {
    // Looks in the second column, the address. showAddresses() keeps selected addresses out of the
    // available list, so the dialog adds one pair per address and the contact key is not needed to
    // find it.
    const int pair = fPairs->IndexOf(2, address);
    if (pair >= 0)
      fPairs->Delete(pair);
  }
  delete lbSelected->takeItem(lbSelected->row(item));
  // The address returns to the available list only if the focused contact has it; otherwise it
  // shows up again when its contact is focused.
  showAddresses();
}

void TfrmSelectEmailAddr::SelectPrimaryEmailClick()
{
  TQVContactWithAddresses *contact = focusedContact();
  const TQVAddress *primary = contact ? contact->Addresses()->PrimEmail() : nullptr;
  // An address that is already selected is left alone, so it does not get a second pair.
  if (!primary || primary->Email().isEmpty() ||
      !lbSelected->findItems(primary->Email(), Qt::MatchExactly).isEmpty())
    return;
  const QString address = primary->Email();
  // findItems() returns a finished list, so removing rows inside the loop does not disturb it.
  for (QListWidgetItem *item : lbAvailable->findItems(address, Qt::MatchExactly))
    delete lbAvailable->takeItem(lbAvailable->row(item));
  select(address);
  updateArrows();
}

void TfrmSelectEmailAddr::SelectAllEmailClick()
{
  if (FocusedKey() < 0)
    return;
  // Taking the first item until none is left keeps the addresses in their listed order.
  while (lbAvailable->count() > 0) {
    const QString address = lbAvailable->item(0)->text();
    delete lbAvailable->takeItem(0);
    select(address);
  }
  updateArrows();
}

void TfrmSelectEmailAddr::ClearAllSelectedClick()
{
  // The pairs are removed one address at a time, so pairs in the caller's list with other
  // addresses stay.
  while (lbSelected->count() > 0) {
    const QString address = lbSelected->item(0)->text();
    if (fPairs) {
      const int pair = fPairs->IndexOf(2, address);
      if (pair >= 0)
        fPairs->Delete(pair);
    }
    delete lbSelected->takeItem(0);
  }
  showAddresses();
}

// A false result from fAddEmail ends the step without a reload. Otherwise the addresses are read
// again into the same contact object, so the entry in fContacts stays valid. The new address
// becomes available but is not selected.
void TfrmSelectEmailAddr::AddEmailClick()
{
  TQVContactWithAddresses *contact = focusedContact();
  if (!contact || !fAddEmail || !fAddEmail(FocusedKey()))
    return;
  if (fFiller)
    fFiller->FillAddressData(contact);
  showAddresses();
}

// The contacts are loaded before exec() so that the dialog opens with the contact focused. Pairs
// change while it is open and are not rolled back on Cancel, so callers should go by the return
// value.
bool SelectEmailAddresses(int aNAKey, TQVDBDataFiller *aFiller, TDblStrList *aPairs)
{
  TfrmSelectEmailAddr dialog(aFiller, aPairs);
  dialog.LoadContacts(aNAKey);
  return dialog.exec() == QDialog::Accepted;
}
