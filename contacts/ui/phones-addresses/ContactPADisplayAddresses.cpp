// The address and e-mail panes of the phone and address tab.
#include "ContactPADisplay.h"
#include "QVColumnCaptions.h"
#include "QVColumnEdit.h"

#include "CU.h"
#include "ContactPAUtils.h"
#include "ContactSharedLists.h"
#include "CountryCodes.h"
#include "QVPhoneAddress.h"
#include "CustomMsg.h"
#include "Records.h"
#include "StateList.h"
#include "internal/ContactIcons.h"
#include "internal/PAPanes.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Cuts each entry at its last " - ", so a name that holds the separator itself survives: "A - B -
// 12" becomes "A - B". An entry without the separator is kept whole, because left() with -1
// returns the full text.
QStringList countryNamesWithoutCodes()
{
  QStringList names;
  const QString separator = QStringLiteral(" - ");
  for (const QString &text : TCountryCodes::CountryNames())
    names << text.left(text.lastIndexOf(separator)).trimmed();
  return names;
}

} // namespace

// Builds the address grid on the left and the detail fields on the right of a splitter, with the
// primary address drop-down below. The fields start without data; fillAddresses() and
// showSelectedAddress() load them, and the edits made here come back through commitAddressField().
QWidget *TfrmContactPADisplay::createAddressPane()
{
  auto *pane = new QWidget(this);
  auto *v = new QVBoxLayout(pane);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto *body = new QWidget(pane);
  hdrAddress = QVPaneHeader(pane, "hdrAddress", tr(" &Mailing Address"), body);
  btnAddAddress = QVPaneButton(pane, "btnAddAddress", tr("Add"), tr("Add an address"));
  btnRemoveAddress = QVPaneButton(pane, "btnRemoveAddress", tr("Remove"), tr("Remove selected address"));
  btnRefreshAddress = QVPaneButton(pane, "btnRefreshAddress", tr("Refresh"), tr("Refresh"));
  auto *head = new QHBoxLayout;
  head->addWidget(hdrAddress, 1);
  head->addWidget(btnAddAddress);
  head->addWidget(btnRemoveAddress);
  head->addWidget(btnRefreshAddress);
  v->addLayout(head);

  auto *b = new QVBoxLayout(body);
  b->setContentsMargins(0, 0, 0, 0);
  fAddressSplit = new QSplitter(Qt::Horizontal, body);
  fAddressSplit->setChildrenCollapsible(false);
  tlAddressDesc = QVEntryTable(fAddressSplit, "tlAddressDesc", 2);
  tlAddressDesc->setHorizontalHeaderLabels({tr("Description"), QString()});
  auto *descEditor = new TPACellDelegate(tlAddressDesc);
  descEditor->Choices.insert(0, TContactPAUtils::DescriptionChoices(6200));
  descEditor->Columns.insert(0, {QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_DESCRIPTION")});
  tlAddressDesc->setItemDelegate(descEditor);
  tlAddressDesc->installEventFilter(this);
  fAddressSplit->addWidget(tlAddressDesc);

  auto *fields = new QWidget(fAddressSplit);
  auto *form = new QFormLayout(fields);
  form->setContentsMargins(4, 0, 0, 0);
  edtAddress = new QPlainTextEdit(fields);
  edtAddress->setObjectName(QStringLiteral("edtAddress"));
  // Tab moves on to the next field instead of being typed into the address, so the keyboard can
  // leave this multi-line box.
  edtAddress->setTabChangesFocus(true);
  edtAddress->setFixedHeight(edtAddress->fontMetrics().lineSpacing() * 3 + 12);
  // Each field takes what its column takes on the open database.
  auto limit = [](QLineEdit *aEdit, const char *aColumn) {
    QVLimitToColumn(aEdit, QStringLiteral("QV_ADDRESS"), QLatin1String(aColumn),
                    QVColumnCaption(QStringLiteral("QV_ADDRESS"), QLatin1String(aColumn)));
  };
  auto line = [fields](const char *aName) {
    auto *e = new QLineEdit(fields);
    e->setObjectName(QLatin1String(aName));
    return e;
  };
  edtCity = line("edtCity");
  edtZip = line("edtZip");
  edtWebSite = line("edtWebSite");
  QAction *openSite = edtWebSite->addAction(style()->standardIcon(QStyle::SP_ArrowRight), QLineEdit::TrailingPosition);
  openSite->setToolTip(tr("Open the web site"));
  connect(openSite, &QAction::triggered, this, &TfrmContactPADisplay::OpenWebSiteClick);
  // The drop-downs accept free text, but NoInsert keeps typed text out of their lists. The index
  // is reset to -1 after addItems(), since filling an empty combo box can select its first item.
  auto combo = [fields](const char *aName, const QStringList &aItems) {
    auto *c = new QComboBox(fields);
    c->setObjectName(QLatin1String(aName));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(aItems);
    c->setCurrentIndex(-1);
    return c;
  };
  // Stays empty here; fillAddresses() reloads the states from the shared list on every fill.
  cbState = combo("cbState", {});
  cbCountry = combo("cbCountry", countryNamesWithoutCodes());
  limit(edtCity, "AD_CITY");
  // The limit goes on the line editor inside the combo box, which exists because combo() made the
  // box editable.
  limit(cbState->lineEdit(), "AD_STATE");
  limit(edtZip, "AD_ZIP");
  limit(cbCountry->lineEdit(), "AD_COUNTRY");
  limit(edtWebSite, "AD_URL");
  // This order sets the form rows, the tab labels and the positions in fAddressFields. Caption n
  // belongs to field n, so both lists have to grow together in the loop below.
  const QList<QWidget *> inOrder{edtAddress, edtCity, cbState, edtZip, cbCountry, edtWebSite};
  for (QWidget *field : inOrder) {
    auto *caption = new QLabel(fields);
    caption->setBuddy(field);
    fAddressCaptions << caption;
    form->addRow(caption, field);
    field->setToolTip(tr("Press Insert to add a new address"));
    fAddressFields << field;
    field->installEventFilter(this);
  }
  // A combo box's typing happens in its line editor.
  for (QComboBox *c : {cbState, cbCountry}) {
    c->lineEdit()->installEventFilter(this);
    // The inner editors are appended after the six fields, so positions 0 to 5 of fAddressFields
    // still match fAddressCaptions and 6 and 7 have no caption of their own.
    fAddressFields << c->lineEdit();
  }
  fAddressSplit->addWidget(fields);
  fAddressSplit->setStretchFactor(1, 1);
  b->addWidget(fAddressSplit, 1);

  auto *prim = new QHBoxLayout;
  cbPrimAddress = new QComboBox(body);
  cbPrimAddress->setObjectName(QStringLiteral("cbPrimAddress"));
  auto *l = new QLabel(tr("Primary Mailing Address"), body);
  l->setBuddy(cbPrimAddress);
  prim->addWidget(l);
  prim->addWidget(cbPrimAddress, 1);
  b->addLayout(prim);
  v->addWidget(body, 1);

  // edtAddress is not among these, because a QPlainTextEdit has no editingFinished signal; its
  // text needs another caller of commitAddressField().
  for (QLineEdit *e : {edtCity, edtZip, edtWebSite})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { commitAddressField(e); });
  for (QComboBox *c : {cbState, cbCountry}) {
    connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] { commitAddressField(c); });
    // A choice from the list is stored at once, without waiting for the focus to leave. activated
    // fires on user action alone, so filling the box from code does not come through here.
    connect(c, qOverload<int>(&QComboBox::activated), this, [this, c] { commitAddressField(c); });
  }
  return pane;
}

// Same build as the address pane, but without detail fields: description and e-mail are edited in
// the grid cells, and emailCellEdited() stores them in the same address entries that the address
// pane uses.
QWidget *TfrmContactPADisplay::createEmailPane()
{
  auto *pane = new QWidget(this);
  auto *v = new QVBoxLayout(pane);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  auto *body = new QWidget(pane);
  hdrEmail = QVPaneHeader(pane, "hdrEmail", tr("  &Email"), body);
  btnAddEmail = QVPaneButton(pane, "btnAddEmail", tr("Add"), tr("Add an e-mail address"));
  btnRemoveEmail = QVPaneButton(pane, "btnRemoveEmail", tr("Remove"), tr("Remove selected e-mail address"));
  btnRefreshEmail = QVPaneButton(pane, "btnRefreshEmail", tr("Refresh"), tr("Refresh"));
  auto *head = new QHBoxLayout;
  head->addWidget(hdrEmail, 1);
  head->addWidget(btnAddEmail);
  head->addWidget(btnRemoveEmail);
  head->addWidget(btnRefreshEmail);
  v->addLayout(head);

  auto *b = new QVBoxLayout(body);
  b->setContentsMargins(0, 0, 0, 0);
  tlEmail = QVEntryTable(body, "tlEmail", 3);
  tlEmail->horizontalHeader()->resizeSection(0, 140);
  auto *emailEditor = new TPACellDelegate(tlEmail);
  // Both columns are fields of QV_ADDRESS, because an e-mail is part of an address entry. Unlike
  // the address grid, the description gets no list of choices.
  emailEditor->Columns = {{0, {QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_DESCRIPTION")}},
                          {1, {QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_EMAIL")}}};
  tlEmail->setItemDelegate(emailEditor);
  tlEmail->installEventFilter(this);
  b->addWidget(tlEmail, 1);
  auto *prim = new QHBoxLayout;
  cbPrimEmail = new QComboBox(body);
  cbPrimEmail->setObjectName(QStringLiteral("cbPrimEmail"));
  auto *l = new QLabel(tr("Primary Email Address"), body);
  l->setBuddy(cbPrimEmail);
  prim->addWidget(l);
  prim->addWidget(cbPrimEmail, 1);
  b->addLayout(prim);
  v->addWidget(body, 1);
  return pane;
}

// Rebuilds both grids from the own list and, where shown, the company list, then the primary
// drop-downs and the detail fields. The earlier selection is not kept: the first address row
// becomes the current one.
void TfrmContactPADisplay::fillAddresses()
{
  // fFilling is a counter, not a flag, because FillPrimaryAddrLists() raises and lowers it again
  // inside this block; the handlers have to stay quiet until the outermost fill is done.
  ++fFilling;
  tlAddressDesc->setRowCount(0);
  tlEmail->setRowCount(0);
  cbState->clear();
  // Reloading the items can leave the first state in the edit field, which belongs to no address.
  // The showSelectedAddress() call at the end puts the right text back.
  cbState->addItems(TContactSharedLists::States().StateList().L1);
  if (fAddressList) {
    auto add = [this](const TQVAddressList *aList, bool aOwn) {
      // The list index i goes into the row, because row numbers and list positions differ. With
      // entry 0 a postal address with an e-mail and entry 1 e-mail-only, the address grid gets one
      // row (0) and the e-mail grid two (0 and 1). Entries without a description appear in
      // neither.
      for (int i = 0; i < aList->Count(); ++i) {
        const TQVAddress *entry = aList->GetAddress(i);
        if (!entry || entry->Description().isEmpty())
          continue;
        if (!entry->IsEmail())
          addRow(tlAddressDesc, {entry->Description()}, i, entry->GuidKey(), aOwn);
        if (!entry->Email().isEmpty())
          addRow(tlEmail, {entry->Description(), entry->Email()}, i, entry->GuidKey(), aOwn);
      }
    };
    add(fAddressList, true);
    if (fCompAddressList && showCompanyEntries())
      add(fCompAddressList, false);
  }
  FillPrimaryAddrLists();
  if (tlAddressDesc->rowCount() > 0)
    tlAddressDesc->setCurrentCell(0, 0);
  const bool hasRows = tlAddressDesc->rowCount() > 0;
  // With e-mail-only entries the fields stay open, so that entering one
  // asks for the new address's description first.
  const bool fieldsOpen = hasRows || (fAddressList && fAddressList->Count() > 0);
  for (QWidget *field : {static_cast<QWidget *>(edtAddress), static_cast<QWidget *>(edtCity),
                         static_cast<QWidget *>(cbState), static_cast<QWidget *>(edtZip),
                         static_cast<QWidget *>(cbCountry), static_cast<QWidget *>(edtWebSite)})
    field->setEnabled(fieldsOpen);
  // The drop-down can hold company entries that the grid leaves out when showCompanyEntries() is
  // false. With an empty grid none of them stays selected.
  if (!hasRows)
    cbPrimAddress->setCurrentIndex(-1);
  if (tlEmail->rowCount() == 0)
    cbPrimEmail->setCurrentIndex(-1);
  --fFilling;
  // Runs after the rows are in place, since it reads the current row. The row change above
  // happened while the handlers were quiet, so the fields have to be loaded explicitly.
  showSelectedAddress();
}

// Rebuilds both primary drop-downs, own entries first and then the company's for a person, and
// selects the current primaries. It can choose a missing primary but does not call save(), so
// callers that want the choice written must do that themselves.
void TfrmContactPADisplay::FillPrimaryAddrLists()
{
  if (!fAddressList)
    return;
  ++fFilling;
  // The defaults have to be settled before the primaries are read below; otherwise a primary
  // chosen just now would not be found and its drop-down would show nothing.
  TContactPAUtils::DefaultPrimaryAddress(*fAddressList, fCompAddressList);
  if (TContactPAUtils::DefaultPrimaryEmail(*fAddressList, fCompAddressList))
    showPrimEmailLabel();
  const TQVAddress *primAddress = fAddressList->PrimAddress();
  const TQVAddress *primEmail = fAddressList->PrimEmail();
  cbPrimAddress->clear();
  cbPrimEmail->clear();
  int addressRow = -1, emailRow = -1;
  auto add = [&](const TQVAddressList *aList, bool aOwn) {
    const QIcon icon = aOwn ? ownIcon() : QVCompanyIcon();
    for (int i = 0; i < aList->Count(); ++i) {
      const TQVAddress *entry = aList->GetAddress(i);
      if (!entry || entry->Description().isEmpty())
        continue;
      // Adds one entry with its guid, its ownership and a value text. For an address the value is
      // the first line and the city: "1 Main St\r\nFloor 2" with city "Springfield" gives "1 Main
      // St, Springfield". trimmed() takes off the carriage return that section() leaves behind.
      auto put = [&](QComboBox *aField) {
        aField->addItem(icon, entry->Description(), entry->GuidKey());
        aField->setItemData(aField->count() - 1, aOwn, QVPAOwnRole);
        const QString value = aField == cbPrimEmail
                                  ? entry->Email()
                                  : QStringList({entry->Addr().section(QLatin1Char('\n'), 0, 0).trimmed(),
                                                 entry->City()})
                                        .join(QStringLiteral(", "));
        aField->setItemData(aField->count() - 1, value, QVPAValueRole);
      };
      if (!entry->IsEmail()) {
        put(cbPrimAddress);
        // Compares object pointers, not descriptions, so an own and a company entry with the same
        // description cannot be mistaken for each other.
        if (entry == primAddress)
          addressRow = cbPrimAddress->count() - 1;
      }
      if (!entry->Email().isEmpty()) {
        put(cbPrimEmail);
        if (entry == primEmail)
          emailRow = cbPrimEmail->count() - 1;
      }
    }
  };
  add(fAddressList, true);
  if (fConType == ctPerson && fCompAddressList)
    add(fCompAddressList, false);
  // Runs once both lists are in, because an own entry and a company entry may carry the same
  // description.
  QVTellApartSameDescriptions(cbPrimAddress);
  QVTellApartSameDescriptions(cbPrimEmail);
  // Set even when the row is -1, since adding the first item to an empty combo box can select it
  // and would show a primary that was not chosen.
  cbPrimAddress->setCurrentIndex(addressRow);
  cbPrimEmail->setCurrentIndex(emailRow);
  --fFilling;
}

// Turns the current grid row into its entry. The row's index counts within its own list, so
// ownership has to be checked first: index 2 of the own list and index 2 of the company list are
// different entries. A company entry may be returned, so callers that write must test isOwnRow()
// as well.
TQVAddress *TfrmContactPADisplay::SelectedAddress() const
{
  const int row = tlAddressDesc->currentRow();
  if (row < 0 || !fAddressList)
    return nullptr;
  const int index = rowIndex(tlAddressDesc, row);
  if (index < 0)
    return nullptr;
  if (isOwnRow(tlAddressDesc, row))
    return fAddressList->GetAddress(index);
  return fCompAddressList ? fCompAddressList->GetAddress(index) : nullptr;
}

// Loads the detail fields from the selected entry, or empties them when there is none, and locks
// them for company entries and in read-only mode. fFilling keeps these programmatic changes from
// being stored as edits.
void TfrmContactPADisplay::showSelectedAddress()
{
  ++fFilling;
  const TQVAddress *entry = SelectedAddress();
  // The editor works with plain line feeds; commitAddressField() turns them back into the stored
  // CR LF pairs.
  edtAddress->setPlainText(entry ? QString(entry->Addr()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 : QString());
  edtCity->setText(entry ? entry->City() : QString());
  cbState->setEditText(entry ? entry->State() : QString());
  edtZip->setText(entry ? entry->Zip() : QString());
  cbCountry->setEditText(entry ? entry->Country() : QString());
  edtWebSite->setText(entry ? entry->Url() : QString());
  const bool editable = entry && !fReadOnly && isOwnRow(tlAddressDesc, tlAddressDesc->currentRow());
  edtAddress->setReadOnly(!editable);
  for (QLineEdit *e : {edtCity, edtZip, edtWebSite, cbState->lineEdit(), cbCountry->lineEdit()})
    e->setReadOnly(!editable && entry);
  --fFilling;
}

// Writes a single field into the selected own entry and saves if the entry then counts as
// modified. For the two combo boxes the caller may pass either the box or its inner line editor.
// An unknown widget leaves the entry untouched.
void TfrmContactPADisplay::commitAddressField(QWidget *aField)
{
  if (fFilling || fReadOnly || !fAddressList)
    return;
  const int row = tlAddressDesc->currentRow();
  TQVAddress *entry = SelectedAddress();
  if (!entry || !isOwnRow(tlAddressDesc, row))
    return;
  if (aField == edtAddress) {
    // Stored with the line breaks of the stored data.
    entry->SetAddr(edtAddress->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
  } else if (aField == edtCity) {
    entry->SetCity(edtCity->text());
  } else if (aField == edtZip) {
    entry->SetZip(edtZip->text());
  } else if (aField == edtWebSite) {
    entry->SetUrl(edtWebSite->text());
  } else if (aField == cbCountry || aField == cbCountry->lineEdit()) {
    entry->SetCountry(cbCountry->currentText());
  } else if (aField == cbState || aField == cbState->lineEdit()) {
    // The state is stored in the form StateAbbreviation() returns. If that differs from the typed
    // text, the field is updated too, under fFilling so that the correction is not taken for
    // another edit.
    const QString state = TContactSharedLists::States().StateAbbreviation(cbState->currentText());
    if (state != cbState->currentText()) {
      ++fFilling;
      cbState->setEditText(state);
      --fFilling;
    }
    entry->SetState(state);
  } else {
    return;
  }
  // Leaving a field without typing also leads here, so the save depends on the entry's own
  // Modified() state.
  if (entry->Modified())
    save();
}

// Handles an edited description in the address grid. A duplicate is refused and the old text
// restored, an empty text asks whether to delete the address, and anything else is stored and
// saved. Unchanged text returns early, which also stops the handler when a cell is set back to the
// stored description.
void TfrmContactPADisplay::addressDescEdited(QTableWidgetItem *aItem)
{
  if (fFilling || !aItem || aItem->column() != 0 || !fAddressList || fReadOnly)
    return;
  const int row = aItem->row();
  if (!isOwnRow(tlAddressDesc, row))
    return;
  TQVAddress *entry = fAddressList->GetAddress(rowIndex(tlAddressDesc, row));
  if (!entry)
    return;
  const QString text = aItem->text();
  if (text == entry->Description())
    return;
  // Takes in the rows of the whole grid, company entries included. E-mail-only entries have no row
  // here, so their descriptions are not compared.
  QStringList descriptions;
  for (int r = 0; r < tlAddressDesc->rowCount(); ++r)
    descriptions << tlAddressDesc->item(r, 0)->text();
  if (!text.isEmpty() && TCU::FoundDesc(descriptions, row, text)) {
    QApplication::beep();
    TCU::ShowDuplicateAddressDescMessage(text);
    // The old text goes back before the cell is reopened, so the user continues from the stored
    // description and leaving the cell again changes nothing.
    setCellText(aItem, entry->Description());
    reEdit(tlAddressDesc, row, 0);
    return;
  }
  if (text.isEmpty()) {
    const int answer = CustomMessageDlg(tr("Address Description is a required field.  Do you want to "
                                       "enter a valid Address Description?  "
                                       "Note: if you choose No, this address will be deleted."),
                                    mtConfirmation, mbYes | mbNo | mbCancel);
    // Nothing but an explicit No deletes; Yes and Cancel both restore the old description and
    // reopen the cell. After removeAddress() the entry has left the list, so the handler returns
    // without touching it again.
    if (answer == mrNo) {
      removeAddress(entry);
      return;
    }
    setCellText(aItem, entry->Description());
    reEdit(tlAddressDesc, row, 0);
    return;
  }
  entry->SetDescription(text);
  save();
  // The drop-downs show descriptions, so they are rebuilt after a rename.
  FillPrimaryAddrLists();
}

// Handles both columns of the e-mail grid. Column 0 follows the same duplicate and empty rules as
// addressDescEdited(); column 1 stores the e-mail as typed. Changes that were stored reach the
// label check at the end, while refused ones return before it.
void TfrmContactPADisplay::emailCellEdited(QTableWidgetItem *aItem)
{
  if (fFilling || !aItem || !fAddressList || fReadOnly)
    return;
  const int row = aItem->row();
  if (!isOwnRow(tlEmail, row))
    return;
  TQVAddress *entry = fAddressList->GetAddress(rowIndex(tlEmail, row));
  if (!entry)
    return;
  const QString text = aItem->text();
  if (aItem->column() == 0) {
    if (text == entry->Description())
      return;
    QStringList descriptions;
    for (int r = 0; r < tlEmail->rowCount(); ++r)
      descriptions << tlEmail->item(r, 0)->text();
    if (!text.isEmpty() && TCU::FoundDesc(descriptions, row, text)) {
      QApplication::beep();
      TCU::ShowDuplicateEmailDescMessage(text);
      setCellText(aItem, entry->Description());
      reEdit(tlEmail, row, 0);
      return;
    }
    if (text.isEmpty()) {
      const int answer = CustomMessageDlg(tr("Email Description is a required field.  Do you want to "
                                         "enter a valid Email Description?  "
                                         "Note: if you choose No, this email will be deleted."),
                                      mtConfirmation, mbYes | mbNo | mbCancel);
      if (answer == mrNo) {
        TContactPAUtils::RemoveEmail(*fAddressList, entry, fCompAddressList);
        save();
        // The refill throws away the grid's items, including the one whose change is being
        // handled. The zero timer delays it until this handler has returned, and tying it to this
        // drops the call if the tab is destroyed first.
        QTimer::singleShot(0, this, [this] { FillFormWithInfo(); });
        return;
      }
      setCellText(aItem, entry->Description());
      reEdit(tlEmail, row, 0);
      return;
    }
    entry->SetDescription(text);
    save();
    FillPrimaryAddrLists();
  } else if (aItem->column() == 1) {
    if (text == entry->Email())
      return;
    entry->SetEmail(text);
    save();
  }
  // The label shows the primary e-mail, so it needs an update just when the edited entry is that
  // primary.
  if (fAddressList->PrimEmail() == entry)
    showPrimEmailLabel();
}

// Shows "none" both when there is no primary and when the primary entry has an empty e-mail.
void TfrmContactPADisplay::showPrimEmailLabel()
{
  if (!fPrimEmailLabel || !fAddressList)
    return;
  const TQVAddress *entry = fAddressList->PrimEmail();
  fPrimEmailLabel->setText(entry && !entry->Email().isEmpty() ? entry->Email() : tr("none"));
}

// Asks for a description, creates and saves the entry, then adds its row without a full refill and
// puts the cursor in the address box. If no prompt is set or the user cancels, nothing is created.
void TfrmContactPADisplay::AddAddressClick()
{
  if (!fAddressList || fReadOnly)
    return;
  // Text still being typed belongs to the address selected now, so it is stored before the
  // selection moves to the new one.
  CommitPendingEdit();
  QString desc;
  if (!fAskAddressDesc || !fAskAddressDesc(fAddressList, desc))
    return;
  // Read before New(), which relies on new entries going to the end: with 3 entries present, the
  // new one gets index 3.
  const int index = fAddressList->Count();
  TQVAddress *entry = fAddressList->New();
  if (!entry)
    return;
  entry->SetDescription(desc);
  save();
  ++fFilling;
  addRow(tlAddressDesc, {desc}, index, entry->GuidKey(), true);
  FillPrimaryAddrLists();
  // The new row is taken to be the last one, below any company rows, until the next refill puts
  // own entries first again. Ownership is therefore read from the row, not from its position.
  tlAddressDesc->setCurrentCell(tlAddressDesc->rowCount() - 1, 0);
  // fillAddresses() disables these fields when the contact has no entries, so the first address
  // has to open them again.
  for (QWidget *field : {static_cast<QWidget *>(edtAddress), static_cast<QWidget *>(edtCity),
                         static_cast<QWidget *>(cbState), static_cast<QWidget *>(edtZip),
                         static_cast<QWidget *>(cbCountry), static_cast<QWidget *>(edtWebSite)})
    field->setEnabled(true);
  --fFilling;
  showSelectedAddress();
  edtAddress->setFocus();
}

void TfrmContactPADisplay::RemoveAddressClick()
{
  if (!fAddressList || fReadOnly)
    return;
  const int row = tlAddressDesc->currentRow();
  if (row < 0 || !isOwnRow(tlAddressDesc, row) || rowIndex(tlAddressDesc, row) < 0)
    return;
  const QString desc = tlAddressDesc->item(row, 0)->text();
  if (CustomMessageDlg(tr("Do you want to delete the \"%1\" address?").arg(desc), mtConfirmation,
                       mbYes | mbNo | mbCancel) != mrYes)
    return;
  // The entry is looked up by the guid kept in the row rather than by list position, and a guid
  // that is no longer in the list ends the removal.
  TQVAddress *entry = fAddressList->AddressByGuid(tlAddressDesc->item(row, 0)->data(QVPAGuidRole).toString());
  if (!entry)
    return;
  removeAddress(entry);
  FillFormWithInfo();
}

// Deletes an own entry, lets new primaries be chosen and saves once. The refill is queued, not run
// directly, because addressDescEdited() calls this while the grid is still reporting a change to
// one of its items.
void TfrmContactPADisplay::removeAddress(TQVAddress *aEntry)
{
  // Has to be read before the deletion; afterwards the primary can no longer be compared with this
  // entry.
  const bool wasPrimaryEmail = fAddressList->PrimEmail() == aEntry;
  fAddressList->Delete(fAddressList->IndexOf(aEntry));
  // Missing primaries are chosen again now, so that the save writes them
  // together with the removal.
  TContactPAUtils::DefaultPrimaryAddress(*fAddressList, fCompAddressList);
  TContactPAUtils::DefaultPrimaryEmail(*fAddressList, fCompAddressList);
  save();
  if (wasPrimaryEmail)
    showPrimEmailLabel();
  QTimer::singleShot(0, this, [this] { FillFormWithInfo(); });
}

// Unlike AddAddressClick(), this does not create the entry: the fAddEmail step does, and hands
// back the description and e-mail by which it is then found.
void TfrmContactPADisplay::AddEmailClick()
{
  if (!fAddressList || fReadOnly)
    return;
  CommitPendingEdit();
  QString desc, email;
  if (!fAddEmail || !fAddEmail(fAddressList, desc, email))
    return;
  // The dialog made the entry (and wrote it for a stored contact).
  save();
  ++fFilling;
  TQVAddress *entry = nullptr;
  // Searches from the end, so that if an older entry has the same description and e-mail, the
  // newest one gets the row.
  for (int i = fAddressList->Count() - 1; i >= 0 && !entry; --i)
    if (TQVAddress *e = fAddressList->GetAddress(i); e && e->Description() == desc && e->Email() == email)
      entry = e;
  if (entry)
    addRow(tlEmail, {desc, email}, fAddressList->IndexOf(entry), entry->GuidKey(), true);
  FillPrimaryAddrLists();
  tlEmail->setCurrentCell(tlEmail->rowCount() - 1, 0);
  --fFilling;
  // Updated on every add, because the first e-mail of a contact can become its primary while the
  // lists are filled.
  showPrimEmailLabel();
}

void TfrmContactPADisplay::RemoveEmailClick()
{
  if (!fAddressList || fReadOnly)
    return;
  const int row = tlEmail->currentRow();
  if (row < 0 || !isOwnRow(tlEmail, row) || rowIndex(tlEmail, row) < 0)
    return;
  const QString desc = tlEmail->item(row, 0)->text();
  if (CustomMessageDlg(tr("Do you want to delete the \"%1\" email?").arg(desc), mtConfirmation,
                       mbYes | mbNo | mbCancel) != mrYes)
    return;
  // The row names its own entry, postal or e-mail-only: a postal entry
  // keeps its address and loses only the e-mail.
  TQVAddress *entry = fAddressList->AddressByGuid(tlEmail->item(row, 0)->data(QVPAGuidRole).toString());
  if (!entry)
    return;
  TContactPAUtils::RemoveEmail(*fAddressList, entry, fCompAddressList);
  save();
  // The removed e-mail may have been the primary one, so the label is set again from whatever the
  // list now holds.
  showPrimEmailLabel();
  FillFormWithInfo();
}

QUrl TfrmContactPADisplay::WebSiteUrl(const QString &aText)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return {};
  const QUrl url = QUrl::fromUserInput(text);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
    return {};
  return url;
}

void TfrmContactPADisplay::OpenWebSiteClick()
{
  // Uses the text in the field, not the stored entry, so an address that was just typed can be
  // opened before it is committed. Text that gives no web address results in a beep.
  const QUrl url = WebSiteUrl(edtWebSite->text());
  if (url.isEmpty())
    QApplication::beep();
  else
    QDesktopServices::openUrl(url);
}
