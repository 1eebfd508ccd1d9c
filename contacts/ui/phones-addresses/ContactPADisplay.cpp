/*
 * Shows a contact's phones, addresses and e-mails in three stacked panes and lets the user choose
 * primary entries, dial and start calls. Init() hands in the lists, and FillFormWithInfo() and
 * FillPrimaryLists() bring them to the screen. A newly chosen primary goes into the contact's own
 * list and then through save() to the fSaveNow callback. Table rows carry their owner and list
 * position, which lead from a row back to its entry in the contact's or the company's list.
 * fFilling counts nested stretches in which the code itself writes to the widgets, so that
 * handlers can tell this from user input.
 */
#include "ContactPADisplay.h"

#include "AddNewDesc.h"
#include "AddNewEmail.h"
#include "AddNewPhone.h"
#include "CU.h"
#include "ContactDisplayRegRdr.h"
#include "ContactPAUtils.h"
#include "ContactSharedLists.h"
#include "CountryCodes.h"
#include "CustomMsg.h"
#include "QVCollaboration.h"
#include "QVColumnCaptions.h"
#include "IQVListsHost.h"
#include "QVItem.h"
#include "QVMainState.h"
#include "QVPhoneAddress.h"
#include "QVRegRdr.h"
#include "Records.h"
#include "VZRegistry.h"
#include "internal/ContactIcons.h"
#include "internal/PAPanes.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmContactPADisplay::TfrmContactPADisplay(QWidget *aParent)
    : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmContactPADisplay"));
  // The dialogs are reached through callable members, each set here to the function that runs the
  // matching dialog.
  fAddPhone = [](TQVPhoneList *aList) { return ShowAddNewPhoneForList(aList); };
  fAddEmail = [](TQVAddressList *aList, QString &aDesc, QString &aEmail) {
    return ShowAddNewEmailForList(aList, aDesc, aEmail);
  };
  fAskAddressDesc = [](TQVAddressList *aList, QString &aDesc) { return AskAddressDescription(aList, aDesc); };
  // The order matters: connectSignals() and updateCommandState() use the widgets made here. No
  // lists are set yet, so the add, remove and refresh buttons start disabled.
  createWidgets();
  connectSignals();
  updateCommandState();
}

TfrmContactPADisplay::~TfrmContactPADisplay()
{
  // A docked tab gets no close event of its own: it keeps its layout when
  // its window goes.
  if (fShownOnce)
    storeLayout();
}

// Builds the three panes into a vertical splitter. applyCaptions() comes last because it writes to
// the tables and labels the panes create.
void TfrmContactPADisplay::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  fPanes = new QSplitter(Qt::Vertical, this);
  fPanes->setChildrenCollapsible(false);
  pnlPhone = createPhonePane();
  pnlAddress = createAddressPane();
  pnlEmail = createEmailPane();
  fPanes->addWidget(pnlPhone);
  fPanes->addWidget(pnlAddress);
  fPanes->addWidget(pnlEmail);
  fPanes->setStretchFactor(0, 0);
  // Only the address pane has a stretch factor, so it takes the extra height when the window
  // grows.
  fPanes->setStretchFactor(1, 1);
  fPanes->setStretchFactor(2, 0);
  layout->addWidget(fPanes);
  applyCaptions();
}

QWidget *TfrmContactPADisplay::createPhonePane()
{
  auto *pane = new QWidget(this);
  auto *v = new QVBoxLayout(pane);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto *body = new QWidget(pane);
  hdrPhone = QVPaneHeader(pane, "hdrPhone", tr(" &Phone"), body);
  btnAddPhone = QVPaneButton(pane, "btnAddPhone", tr("Add"), tr("Add a phone number"));
  btnRemovePhone = QVPaneButton(pane, "btnRemovePhone", tr("Remove"), tr("Remove selected phone number"));
  btnRefreshPhone = QVPaneButton(pane, "btnRefreshPhone", tr("Refresh"), tr("Refresh"));
  btnDialPhone = QVPaneButton(pane, "btnDialPhone", tr("Dial"), tr("Click to dial selected phone number"));
  btnPhoneCommands = QVPaneButton(pane, "btnPhoneCommands", tr("Calls"), tr("Calls"));
  // The button does not take ownership of a menu given to setMenu(), so the menu is made its
  // child.
  pmPhone = new QMenu(btnPhoneCommands);
  pmPhone->setObjectName(QStringLiteral("pmPhone"));
  actReceiveCall = pmPhone->addAction(tr("Receive a Call"));
  actPlaceCall = pmPhone->addAction(tr("Place a Call"));
  actScheduleCallback = pmPhone->addAction(tr("Schedule a Callback"));
  actAssignCallback = pmPhone->addAction(tr("Assign a Callback"));
  actWhileOut = pmPhone->addAction(tr("While You Were Out"));
  btnPhoneCommands->setMenu(pmPhone);
  btnPhoneCommands->setPopupMode(QToolButton::InstantPopup);
  auto *head = new QHBoxLayout;
  head->addWidget(hdrPhone, 1);
  head->addWidget(btnAddPhone);
  head->addWidget(btnRemovePhone);
  head->addWidget(btnRefreshPhone);
  head->addWidget(btnDialPhone);
  head->addWidget(btnPhoneCommands);
  v->addLayout(head);

  auto *b = new QVBoxLayout(body);
  b->setContentsMargins(0, 0, 0, 0);
  // Five columns hold the phone's fields; the sixth holds the entry's position in its list,
  // written by addRow().
  tlPhone = QVEntryTable(body, "tlPhone", 6);
  // A view does not own its delegate, so the table is passed as the parent. Choices gives cells a
  // drop-down list and Columns names the database column behind a cell.
  auto *delegate = new TPACellDelegate(tlPhone);
  delegate->Choices.insert(pcDescription, TContactPAUtils::DescriptionChoices(6100));
  delegate->Choices.insert(pcCountryCode, TCountryCodes::CountryNames());
  // The country cell takes a country's name too, which becomes its code.
  const QString phones = QStringLiteral("QV_PHONE");
  delegate->Columns = {{pcDescription, {phones, QStringLiteral("PH_DESCRIPTION")}},
                       {pcAreaCode, {phones, QStringLiteral("PH_AREACODE")}},
                       {pcPhone, {phones, QStringLiteral("PH_PHONE")}},
                       {pcExt, {phones, QStringLiteral("PH_EXTENSION")}}};
  tlPhone->setItemDelegate(delegate);
  // Lets eventFilter() see the table's keys for adding and removing rows.
  tlPhone->installEventFilter(this);
  b->addWidget(tlPhone, 1);
  auto *prims = new QHBoxLayout;
  cbPrimPhone = new QComboBox(body);
  cbPrimPhone->setObjectName(QStringLiteral("cbPrimPhone"));
  cbPrimFax = new QComboBox(body);
  cbPrimFax->setObjectName(QStringLiteral("cbPrimFax"));
  for (auto [label, field] : {std::pair{tr("Primary Phone Number"), cbPrimPhone},
                              std::pair{tr("Primary Fax Number"), cbPrimFax}}) {
    auto *l = new QLabel(label, body);
    l->setBuddy(field);
    field->setMinimumContentsLength(12);
    prims->addWidget(l);
    prims->addWidget(field, 1);
  }
  b->addLayout(prims);
  v->addWidget(body, 1);
  return pane;
}

// Takes the captions from the database columns. It runs when the widgets are created and again on
// first show, so it must be able to run more than once.
void TfrmContactPADisplay::applyCaptions()
{
  const auto phone = [](const char *aColumn) {
    return QVColumnCaption(QStringLiteral("QV_PHONE"), QLatin1String(aColumn));
  };
  const auto address = [](const char *aColumn) {
    return QVColumnCaption(QStringLiteral("QV_ADDRESS"), QLatin1String(aColumn));
  };
  // The last caption is empty because that column holds the list position and not a field of the
  // phone.
  tlPhone->setHorizontalHeaderLabels({tr("Description"), phone("PH_COUNTRYCODE"), phone("PH_AREACODE"),
                                      phone("PH_PHONE"), phone("PH_EXTENSION"), QString()});
  // In the order the address fields stand.
  const char *addressColumns[] = {"AD_ADDR", "AD_CITY", "AD_STATE", "AD_ZIP", "AD_COUNTRY", "AD_URL"};
  // Labels and columns are matched by position, so fAddressCaptions must keep the order of the
  // array. The loop stops at the shorter of the two.
  for (int i = 0; i < fAddressCaptions.size() && i < 6; ++i)
    fAddressCaptions[i]->setText(address(addressColumns[i]));
  tlEmail->setHorizontalHeaderLabels({tr("Description"), address("AD_EMAIL"), QString()});
}

void TfrmContactPADisplay::connectSignals()
{
  connect(btnAddPhone, &QToolButton::clicked, this, &TfrmContactPADisplay::AddPhoneClick);
  connect(btnRemovePhone, &QToolButton::clicked, this, &TfrmContactPADisplay::RemovePhoneClick);
  connect(btnRefreshPhone, &QToolButton::clicked, this, [this] { fillPhones(); });
  connect(btnDialPhone, &QToolButton::clicked, this, &TfrmContactPADisplay::DialClick);
  connect(actReceiveCall, &QAction::triggered, this, &TfrmContactPADisplay::miReceiveCallClick);
  connect(actPlaceCall, &QAction::triggered, this, &TfrmContactPADisplay::miPlaceCallClick);
  // Builds a click handler for a given TQVCollaboration method. The object is fetched at each
  // click, not when connecting, so a later change of it is picked up. No object and a call that
  // returns false give the same message.
  const auto collaborate = [this](bool (TQVCollaboration::*aCall)(int)) {
    return [this, aCall] {
      TQVCollaboration *c = QVMainState().Collaboration.get();
      if (!c || !(c->*aCall)(ownerKey()))
        CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
    };
  };
  connect(actScheduleCallback, &QAction::triggered, this, collaborate(&TQVCollaboration::ScheduleCallback));
  connect(actAssignCallback, &QAction::triggered, this, collaborate(&TQVCollaboration::AssignCallback));
  connect(actWhileOut, &QAction::triggered, this, [this] {
    if (!ShowWhileOut(ownerKey()))
      CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
  });
  connect(btnAddAddress, &QToolButton::clicked, this, &TfrmContactPADisplay::AddAddressClick);
  connect(btnRemoveAddress, &QToolButton::clicked, this, &TfrmContactPADisplay::RemoveAddressClick);
  connect(btnRefreshAddress, &QToolButton::clicked, this, [this] { FillFormWithInfo(); });
  connect(btnAddEmail, &QToolButton::clicked, this, &TfrmContactPADisplay::AddEmailClick);
  connect(btnRemoveEmail, &QToolButton::clicked, this, &TfrmContactPADisplay::RemoveEmailClick);
  connect(btnRefreshEmail, &QToolButton::clicked, this, [this] { FillFormWithInfo(); });
  connect(tlPhone, &QTableWidget::itemChanged, this, &TfrmContactPADisplay::phoneCellEdited);
  connect(tlAddressDesc, &QTableWidget::itemChanged, this, &TfrmContactPADisplay::addressDescEdited);
  connect(tlEmail, &QTableWidget::itemChanged, this, &TfrmContactPADisplay::emailCellEdited);
  // Rebuilding the table also moves the current cell; the fFilling test keeps the address fields
  // from being reloaded for those moves.
  connect(tlAddressDesc, &QTableWidget::currentCellChanged, this, [this] {
    if (!fFilling)
      showSelectedAddress();
  });
  // activated is emitted for a choice by the user and not for an index set by code, so refilling
  // the field does not call ChoosePrimary() again.
  for (QComboBox *field : {cbPrimPhone, cbPrimFax, cbPrimAddress, cbPrimEmail})
    connect(field, qOverload<int>(&QComboBox::activated), this, [this, field](int aRow) {
      if (!fFilling)
        ChoosePrimary(field, aRow);
    });
}

// Stores the pointers and values without showing anything; the fill methods do that. The buttons
// are updated last because they depend on the two lists of the contact itself.
void TfrmContactPADisplay::Init(TQVPhoneList *aPhoneList, TQVPhoneList *aCompPhoneList, TQVGenderType aGenderType,
                                QLabel *aPrimEmailLabel, QLabel *aPrimPhoneLabel, TQVContactType aConType,
                                TQVList *aHistoryList, TQVAddressList *aCompAddressList, TQVAddressList *aAddressList)
{
  fPhoneList = aPhoneList;
  fCompPhoneList = aCompPhoneList;
  fGenderType = aGenderType;
  fPrimEmailLabel = aPrimEmailLabel;
  fPrimPhoneLabel = aPrimPhoneLabel;
  fConType = aConType;
  fHistoryList = aHistoryList;
  fCompAddressList = aCompAddressList;
  fAddressList = aAddressList;
  updateCommandState();
}

void TfrmContactPADisplay::SetCDMode()
{
  fQuickAddMode = false;
}

// updateCommandState() leaves the dial button and the call menu alone, so a later Init() does not
// enable them again.
void TfrmContactPADisplay::SetQAMode()
{
  fQuickAddMode = true;
  // A contact not stored yet has nobody to call.
  for (QAction *a : pmPhone->actions())
    a->setEnabled(false);
  btnDialPhone->setEnabled(false);
}

// The key comes from the history list, not from the phone or address list. Without one the result
// is -1, which the dial and call commands treat as no stored contact.
int TfrmContactPADisplay::ownerKey() const
{
  return fHistoryList ? fHistoryList->OwnerDBKey() : -1;
}

// Dials from the text of the current row's cells, so it works for a company row as well as for one
// of the contact's own. A cell without an item counts as empty text.
void TfrmContactPADisplay::DialClick()
{
  const int row = tlPhone->currentRow();
  if (row < 0 || fQuickAddMode || ownerKey() < 0)
    return;
  auto cell = [this, row](int aColumn) {
    const QTableWidgetItem *item = tlPhone->item(row, aColumn);
    return item ? item->text() : QString();
  };
  if (!QVListsHostOrNone().DialContact(ownerKey(), cell(pcCountryCode), cell(pcAreaCode), cell(pcPhone)))
    CustomMessageDlg(ContactNotAvailableText(tr("Dial")), mtInformation, mbOK);
}

void TfrmContactPADisplay::miReceiveCallClick()
{
  if (ownerKey() >= 0 && !QVListsHostOrNone().ShowPlaceReceiveCall(ownerKey(), prctReceive, QString()))
    CustomMessageDlg(ContactNotAvailableText(tr("Receive a Call")), mtInformation, mbOK);
}

// Opens the call window even when no row is selected; the phone text is then empty. It returns
// false when there is no stored contact or the host did not show the window.
bool TfrmContactPADisplay::miPlaceCallClick()
{
  if (ownerKey() < 0)
    return false;
  QString phone;
  const int row = tlPhone->currentRow();
  if (row >= 0 && fPhoneList) {
    // The row's own entry, or the company's for a company row.
    const int index = rowIndex(tlPhone, row);
    TQVPhoneList *list = isOwnRow(tlPhone, row) ? fPhoneList : fCompPhoneList;
    // The position in the row may no longer fit the list, so it is checked against the count
    // before use.
    if (list && index >= 0 && index < list->Count())
      phone = TCU::FormatPhoneNumberWithDesc(list->GetPhone(index));
  }
  return QVListsHostOrNone().ShowPlaceReceiveCall(ownerKey(), prctPlace, phone);
}

// Disables editing in every pane. The flag is set first because updateCommandState() reads it, as
// does addRow(), which gives rows added later no editable flag.
void TfrmContactPADisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  // Closes an open phone editor with RevertModelCache, so what was being typed is dropped and not
  // written to the cell.
  if (QWidget *editor = tlPhone->indexWidget(tlPhone->currentIndex()))
    Q_EMIT tlPhone->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  for (QComboBox *field : {cbPrimPhone, cbPrimFax, cbPrimAddress, cbPrimEmail})
    field->setEnabled(false);
  for (QTableWidget *t : {tlPhone, tlAddressDesc, tlEmail})
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Text fields become read-only and can still be selected and copied from; combo boxes have no
  // such state and are disabled.
  edtAddress->setReadOnly(true);
  for (QLineEdit *e : {edtCity, edtZip, edtWebSite})
    e->setReadOnly(true);
  for (QComboBox *c : {cbState, cbCountry})
    c->setEnabled(false);
  updateCommandState();
}

// Adding and removing need both lists and a contact that may be changed. Refreshing changes no
// entry, so it needs just the lists and stays available in read-only mode.
void TfrmContactPADisplay::updateCommandState()
{
  const bool hasLists = fPhoneList && fAddressList;
  const bool canChange = hasLists && !fReadOnly;
  for (QToolButton *b : {btnAddPhone, btnRemovePhone, btnAddAddress, btnRemoveAddress, btnAddEmail, btnRemoveEmail})
    b->setEnabled(canChange);
  for (QToolButton *b : {btnRefreshPhone, btnRefreshAddress, btnRefreshEmail})
    b->setEnabled(hasLists);
}

// The user's setting is read from the registry on each call, and only for a person; for other
// contact types the result is false.
bool TfrmContactPADisplay::showCompanyEntries() const
{
  if (fConType != ctPerson)
    return false;
  TQVRegRdr reg;
  return reg.CDShowCompPAWithPerson();
}

QIcon TfrmContactPADisplay::ownIcon() const
{
  return fConType == ctPerson ? QVGenderIcon(fGenderType) : QVCompanyIcon();
}

// Appends a row and stores in it what is needed to find its entry again: the position as text in
// the last column, and owner and guid in the data of each cell. For the phone table with six
// columns, the entry at position 2 gets "2" in column 5. Cells beyond the given texts are empty.
void TfrmContactPADisplay::addRow(QTableWidget *aTable, const QStringList &aCells, int aIndex, const QString &aGuid,
                                  bool aOwn)
{
  const int row = aTable->rowCount();
  aTable->insertRow(row);
  // Company rows are shown for information, so they can be selected but not edited here.
  const bool editable = aOwn && !fReadOnly;
  for (int column = 0; column < aTable->columnCount(); ++column) {
    auto *item = new QTableWidgetItem(column < aCells.size() ? aCells.at(column) : QString());
    if (column == aTable->columnCount() - 1)
      item->setText(QString::number(aIndex));
    item->setData(QVPAOwnRole, aOwn);
    item->setData(QVPAGuidRole, aGuid);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
      flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (column == 0)
      item->setIcon(aOwn ? ownIcon() : QVCompanyIcon());
    aTable->setItem(row, column, item);
  }
}

// Reads the mark addRow() left in the first cell. A row without an item there counts as not the
// contact's own.
bool TfrmContactPADisplay::isOwnRow(const QTableWidget *aTable, int aRow) const
{
  const QTableWidgetItem *item = aTable->item(aRow, 0);
  return item && item->data(QVPAOwnRole).toBool();
}

// Reads back the position addRow() wrote into the last column. A missing item or text that is no
// number gives -1, so callers must test for it. The position belongs to the contact's list or the
// company's, as isOwnRow() tells.
int TfrmContactPADisplay::rowIndex(const QTableWidget *aTable, int aRow) const
{
  const QTableWidgetItem *item = aTable->item(aRow, aTable->columnCount() - 1);
  bool ok = false;
  const int index = item ? item->text().toInt(&ok) : -1;
  return ok ? index : -1;
}

// setText() emits itemChanged, which is connected to the edit handlers. The raised counter marks
// the change as made by the code.
void TfrmContactPADisplay::setCellText(QTableWidgetItem *aItem, const QString &aText)
{
  ++fFilling;
  aItem->setText(aText);
  --fFilling;
}

// Opens the cell's editor again once the current event has been handled, since the view may still
// be closing the previous one. The item is looked up when the timer fires because the row may be
// gone by then, and with the table as context the call is dropped if the table is destroyed.
void TfrmContactPADisplay::reEdit(QTableWidget *aTable, int aRow, int aColumn)
{
  QTimer::singleShot(0, aTable, [aTable, aRow, aColumn] {
    if (QTableWidgetItem *item = aTable->item(aRow, aColumn); item && aTable->isVisible()) {
      aTable->setCurrentItem(item);
      aTable->editItem(item);
    }
  });
}

// Does nothing in quick add mode or when no callback is set; the change then stands in the list
// alone.
void TfrmContactPADisplay::save()
{
  if (!fQuickAddMode && fSaveNow)
    fSaveNow();
}

// ---------------------------------------------------------------------------
// Showing, filling, closing

void TfrmContactPADisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (fShownOnce)
    return;
  // Captions, layout and focus are set on the first show only, so hiding and showing the tab keeps
  // what the user has arranged. The destructor also reads this flag and stores no layout for a tab
  // that was never shown.
  fShownOnce = true;
  applyCaptions();
  restoreLayout();
  // Outlook has no call backs to assign.
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  actAssignCallback->setVisible(!(collaboration && collaboration->Mode() == cmOL));
  tlPhone->setFocus();
}

// Runs on first show because it needs the widget's real size. The address pane gets what the phone
// pane and 120 for e-mail leave, but at least 100: height 600 with a phone pane of 200 gives 280,
// while height 300 would give -20 and so gets 100. The splitter then scales the sizes to the space
// it has.
void TfrmContactPADisplay::restoreLayout()
{
  TContactPADisplayRegRdr reg;
  const int phoneHeight = reg.PanelPhoneHeight();
  const int descWidth = reg.AddressDescWidth();
  fPanes->setSizes({phoneHeight, qMax(100, height() - phoneHeight - 120), 120});
  fAddressSplit->setSizes({descWidth, qMax(200, width() - descWidth)});
  TVZRegistry grid;
  // Without a stored layout the columns keep their default widths and order.
  if (grid.OpenKeyReadOnly(TContactPADisplayRegRdr::PhoneGridKey()) &&
      grid.ValueExists(QStringLiteral("Layout")))
    tlPhone->horizontalHeader()->restoreState(grid.ReadBinaryData(QStringLiteral("Layout")));
}

// Called from the destructor, while the child widgets still exist. A registry error is caught and
// logged here because an exception leaving a destructor would end the program.
void TfrmContactPADisplay::storeLayout()
{
  try {
    TContactPADisplayRegRdr reg;
    reg.SetPanelPhoneHeight(pnlPhone->height());
    reg.SetAddressDescWidth(tlAddressDesc->width());
    TVZRegistry grid;
    if (grid.OpenKey(TContactPADisplayRegRdr::PhoneGridKey(), true))
      grid.WriteBinaryData(QStringLiteral("Layout"), tlPhone->horizontalHeader()->saveState());
  } catch (const ERegistryException &e) {
    qWarning("The layout of the phone and address tab could not be stored: %s", qUtf8Printable(e.Message()));
  }
}

void TfrmContactPADisplay::FillFormWithInfo()
{
  // A counter and not a flag: a filling method may call another that raises it too, and handlers
  // must stay quiet until the outermost one is done.
  ++fFilling;
  fillAddresses();
  fillPhones();
  --fFilling;
}

void TfrmContactPADisplay::FillPrimaryLists()
{
  ++fFilling;
  FillPrimaryPhoneLists();
  FillPrimaryAddrLists();
  --fFilling;
}

// Empties the phone lists themselves, not just their display, so the entries are gone for whoever
// shares those lists. The fields are cleared under fFilling so that this does not count as user
// input.
void TfrmContactPADisplay::ClearInfo()
{
  ++fFilling;
  edtAddress->clear();
  for (QLineEdit *e : {edtCity, edtZip, edtWebSite})
    e->clear();
  cbState->setEditText(QString());
  cbCountry->setEditText(QString());
  if (fPhoneList)
    fPhoneList->Clear();
  if (fCompPhoneList)
    fCompPhoneList->Clear();
  tlPhone->setRowCount(0);
  for (QComboBox *c : {cbPrimPhone, cbPrimFax}) {
    c->clear();
    c->setCurrentIndex(-1);
  }
  --fFilling;
}

// Call this before reading the lists, since text in an open editor has not reached them yet. The
// commitData signal makes the view copy the editor's text into its item, which raises itemChanged
// and so runs the table's edit handler.
void TfrmContactPADisplay::CommitPendingEdit()
{
  // Closing an open cell editor writes its text through the change handler.
  for (QTableWidget *t : {tlPhone, tlAddressDesc, tlEmail})
    if (QWidget *editor = t->indexWidget(t->currentIndex()))
      Q_EMIT t->itemDelegate()->commitData(editor);
  // An address field that still has the focus has not been committed by leaving it, so that is
  // done here.
  if (QWidget *focused = QApplication::focusWidget(); focused && fAddressFields.contains(focused))
    commitAddressField(focused);
}

// ---------------------------------------------------------------------------
// Primaries

void TfrmContactPADisplay::ChoosePrimary(QComboBox *aField, int aRow)
{
  if (!aField || aRow < 0 || aRow >= aField->count() || fReadOnly || !fPhoneList || !fAddressList)
    return;
  const bool phoneField = aField == cbPrimPhone || aField == cbPrimFax;
  const QString guid = aField->itemData(aRow).toString();
  const bool own = aField->itemData(aRow, QVPAOwnRole).toBool();
  // The entry chosen and the one the field showed: entries, not their
  // descriptions, since the person's "Office" and the company's "Office"
  // are two.
  const TQVItem *chosen = nullptr;
  const TQVItem *shown = nullptr;
  if (phoneField) {
    const TQVPhoneList *source = own ? fPhoneList : fCompPhoneList;
    chosen = source ? source->PhoneByGuid(guid) : nullptr;
    // The current primary is read from the contact's own list even when the chosen entry is the
    // company's, because that list is where the choice is kept.
    shown = aField == cbPrimPhone ? fPhoneList->PrimPhone() : fPhoneList->PrimFax();
  } else {
    const TQVAddressList *source = own ? fAddressList : fCompAddressList;
    chosen = source ? source->AddressByGuid(guid) : nullptr;
    shown = aField == cbPrimAddress ? fAddressList->PrimAddress() : fAddressList->PrimEmail();
  }
  // Refills the fields from the lists, which puts a refused choice back to the primary still in
  // force.
  auto restore = [this, phoneField] {
    if (phoneField)
      FillPrimaryPhoneLists();
    else
      FillPrimaryAddrLists();
  };
  if (!chosen || chosen == shown) {
    restore();
    return;
  }
  // Each of the four primaries has its own setting for whether to ask, so switching off the
  // question for the fax number leaves the other three in place.
  TQVRegRdr reg;
  bool ask = false;
  QString question;
  if (aField == cbPrimPhone) {
    ask = reg.ShowPPNConfirm();
    question = tr("You are about to change the Primary Phone number for this contact.  Are you sure you want to "
                  "make this change?");
  } else if (aField == cbPrimFax) {
    ask = reg.ShowPFNConfirm();
    question = tr("You are about to change the Primary Fax number for this contact.  Are you sure you want to make "
                  "this change?");
  } else if (aField == cbPrimAddress) {
    ask = reg.ShowPMAConfirm();
    question = tr("You are about to change the Primary Mailing Address for this contact.  Are you sure you want to "
                  "make this change?");
  } else {
    ask = reg.ShowPEAConfirm();
    question = tr("You are about to change the Primary Email Address for this contact.  Are you sure you want to "
                  "make this change?");
  }
  if (ask) {
    bool showAgain = true;
    const int answer = CustomMessageDlgShowAgain(question, mtConfirmation, mbYes | mbNo | mbCancel, true, showAgain);
    // The setting is stored before the answer is looked at, so it is kept even with No or Cancel.
    // Once it is off, the next change goes through without a question.
    if (aField == cbPrimPhone)
      reg.SetShowPPNConfirm(showAgain);
    else if (aField == cbPrimFax)
      reg.SetShowPFNConfirm(showAgain);
    else if (aField == cbPrimAddress)
      reg.SetShowPMAConfirm(showAgain);
    else
      reg.SetShowPEAConfirm(showAgain);
    if (answer != mrYes) {
      restore();
      return;
    }
  }
  if (phoneField) {
    // Looks the entry up again by guid instead of using the pointer found before the question was
    // shown. If it is no longer there, the primary stays as it was.
    const TQVPhoneList *source = own ? fPhoneList : fCompPhoneList;
    TQVPhone *phone = source ? source->PhoneByGuid(guid) : nullptr;
    if (!phone)
      return;
    if (aField == cbPrimPhone)
      fPhoneList->SetPrimPhone(phone);
    else
      fPhoneList->SetPrimFax(phone);
    // The list is changed first, since save() stores what it holds. Only the primary phone and the
    // primary e-mail have a label to update afterwards; fax and mailing address do not.
    save();
    if (aField == cbPrimPhone)
      showPrimPhoneLabel();
  } else {
    const TQVAddressList *source = own ? fAddressList : fCompAddressList;
    TQVAddress *entry = source ? source->AddressByGuid(guid) : nullptr;
    if (!entry)
      return;
    if (aField == cbPrimAddress)
      fAddressList->SetPrimAddress(entry);
    else
      fAddressList->SetPrimEmail(entry);
    save();
    if (aField == cbPrimEmail)
      showPrimEmailLabel();
  }
  restore();
}

// Handles the add and remove keys of the three tables, commits the address text when its field is
// left, and asks for a description when an address field is entered with no address selected.
bool TfrmContactPADisplay::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::KeyPress && !fReadOnly) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    // Insert with Ctrl or Shift is left alone because those are the usual keys for copy and paste.
    // Removing needs Ctrl+Delete, so a plain Delete does not remove an entry.
    const bool insert = key->key() == Qt::Key_Insert && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    const bool remove = key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
    if (aWatched == tlPhone && (insert || remove)) {
      insert ? AddPhoneClick() : RemovePhoneClick();
      // The key has been used up; returning true keeps the table from handling it as well.
      return true;
    }
    if (aWatched == tlAddressDesc && (insert || remove)) {
      insert ? AddAddressClick() : RemoveAddressClick();
      return true;
    }
    if (aWatched == tlEmail && (insert || remove)) {
      insert ? AddEmailClick() : RemoveEmailClick();
      return true;
    }
  }
  // A plain text edit has no editingFinished signal, so leaving the field is noticed here.
  if (aEvent->type() == QEvent::FocusOut && aWatched == static_cast<QObject *>(edtAddress))
    commitAddressField(edtAddress);
  // Asks only when the contact has addresses but none is selected; with an empty address list the
  // field can be entered without a message.
  if (aEvent->type() == QEvent::FocusIn && fAddressFields.contains(static_cast<QWidget *>(aWatched)) &&
      !fFilling && !SelectedAddress() && fAddressList && fAddressList->Count() > 0) {
    // Every address needs its description first.
    CustomMessageDlg(tr("An Address Description is required for all Addresses.  Please enter an address description "
                    "before continuing."),
                 mtInformation, mbOK);
    // The add command opens after the focus change has been handled, not in the middle of it. In
    // read-only mode the message is all there is.
    if (!fReadOnly)
      QTimer::singleShot(0, this, &TfrmContactPADisplay::AddAddressClick);
    return false;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}
