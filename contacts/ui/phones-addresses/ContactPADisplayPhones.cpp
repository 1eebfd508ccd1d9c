// The phone pane of the phone and address tab: its rows, their edits and the primary phone lists.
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

// ---------------------------------------------------------------------------
// Phones

void TfrmContactPADisplay::fillPhones()
{
  // fFilling is a depth count rather than a flag because fills nest: from zero, this method raises
  // it to 1 and FillPrimaryPhoneLists() to 2 and back to 1. phoneCellEdited() ignores cell changes
  // while it is above zero, so a raise needs its matching drop.
  ++fFilling;
  tlPhone->setRowCount(0);
  if (fPhoneList) {
    auto addPhones = [this](const TQVPhoneList *aList, bool aOwn) {
      for (int i = 0; i < aList->Count(); ++i) {
        const TQVPhone *phone = aList->GetPhone(i);
        // Phones without a description get no row, and the row keeps the phone's index in its own
        // list, not the row number. With a blank entry at index 1 of three, rows 0 and 1 carry the
        // indexes 0 and 2.
        if (phone && !phone->Description().isEmpty())
          addRow(tlPhone,
                 {phone->Description(), phone->CountryCode(), phone->AreaCode(), phone->PhoneNum(), phone->Ext()},
                 i, phone->GuidKey(), aOwn);
      }
    };
    addPhones(fPhoneList, true);
    if (fCompPhoneList && showCompanyEntries())
      addPhones(fCompPhoneList, false);
  }
  // Comes after the rows are in place, because it leaves both combo boxes unselected when the
  // table is empty.
  FillPrimaryPhoneLists();
  if (tlPhone->rowCount() > 0)
    tlPhone->setCurrentCell(0, pcDescription);
  --fFilling;
}

// Rebuilds both combo boxes, own phones first, and finds the primary phone and fax on the way by
// comparing pointers. Without an own list it returns early and leaves the boxes as they are.
void TfrmContactPADisplay::FillPrimaryPhoneLists()
{
  if (!fPhoneList)
    return;
  ++fFilling;
  // This may give the list a primary phone, so it has to come before PrimPhone() is read.
  if (TContactPAUtils::DefaultPrimaryPhone(*fPhoneList, fCompPhoneList))
    showPrimPhoneLabel();
  const TQVPhone *primPhone = fPhoneList->PrimPhone();
  const TQVPhone *primFax = fPhoneList->PrimFax();
  for (QComboBox *c : {cbPrimPhone, cbPrimFax})
    c->clear();
  int phoneRow = -1, faxRow = -1;
  auto add = [&](const TQVPhoneList *aList, bool aOwn) {
    for (int i = 0; i < aList->Count(); ++i) {
      const TQVPhone *phone = aList->GetPhone(i);
      if (!phone || phone->Description().isEmpty())
        continue;
      for (QComboBox *c : {cbPrimPhone, cbPrimFax}) {
        c->addItem(aOwn ? ownIcon() : QVCompanyIcon(), phone->Description(), phone->GuidKey());
        c->setItemData(c->count() - 1, aOwn, QVPAOwnRole);
        c->setItemData(c->count() - 1, TCU::FormatPhoneNumber(phone), QVPAValueRole);
      }
      // The phone was just appended, so its index is the count less one. A primary without a
      // description was skipped above and its index stays -1.
      if (phone == primPhone)
        phoneRow = cbPrimPhone->count() - 1;
      if (phone == primFax)
        faxRow = cbPrimFax->count() - 1;
    }
  };
  add(fPhoneList, true);
  // Unlike the table, this depends on the contact type and not on showCompanyEntries().
  if (fConType == ctPerson && fCompPhoneList)
    add(fCompPhoneList, false);
  for (QComboBox *c : {cbPrimPhone, cbPrimFax})
    QVTellApartSameDescriptions(c);
  const bool noRows = tlPhone->rowCount() == 0;
  // Set even when the index is -1, because a combo box normally makes the first item added to it
  // current by itself.
  cbPrimPhone->setCurrentIndex(noRows ? -1 : phoneRow);
  cbPrimFax->setCurrentIndex(noRows ? -1 : faxRow);
  --fFilling;
}

// Leaves the label's text alone when there is no primary phone; removePhone() relies on that.
void TfrmContactPADisplay::showPrimPhoneLabel()
{
  if (fPrimPhoneLabel && fPhoneList)
    if (const TQVPhone *phone = fPhoneList->PrimPhone())
      fPrimPhoneLabel->setText(TCU::FormatPhoneNumber(phone));
}

void TfrmContactPADisplay::phoneCellEdited(QTableWidgetItem *aItem)
{
  if (fFilling || !aItem || !fPhoneList || fReadOnly)
    return;
  const int row = aItem->row();
  if (!isOwnRow(tlPhone, row))
    return;
  TQVPhone *phone = fPhoneList->GetPhone(rowIndex(tlPhone, row));
  if (!phone)
    return;
  const QString text = aItem->text();
  switch (aItem->column()) {
  case pcDescription: {
    if (text == phone->Description())
      return;
    QStringList descriptions;
    for (int r = 0; r < tlPhone->rowCount(); ++r)
      descriptions << tlPhone->item(r, pcDescription)->text();
    // The edited cell already holds the new text, so descriptions contains it at position row, and
    // the row is passed along for that reason. Company rows in the table are compared too.
    if (!text.isEmpty() && TCU::FoundDesc(descriptions, row, text)) {
      QApplication::beep();
      TCU::ShowDuplicatePhoneDescMessage(text);
      setCellText(aItem, phone->Description());
      reEdit(tlPhone, row, pcDescription);
      return;
    }
    if (text.isEmpty()) {
      const int answer = CustomMessageDlg(tr("Phone Description is a required field.  Do you want to "
                                         "enter a valid Phone Description?  "
                                         "Note: if you choose No, this phone number will be deleted."),
                                      mtConfirmation, mbYes | mbNo | mbCancel);
      // Only No deletes. Yes and Cancel both bring back the old description and reopen the cell.
      if (answer == mrNo) {
        removePhone(phone);
        // The phone has left the list, so the code after the switch must not run for it.
        return;
      }
      setCellText(aItem, phone->Description());
      reEdit(tlPhone, row, pcDescription);
      return;
    }
    phone->SetDescription(text);
    save();
    ++fFilling;
    // The combo boxes show descriptions, so a renamed phone has to be listed again.
    FillPrimaryPhoneLists();
    --fFilling;
    break;
  }
  case pcCountryCode: {
    const QString code = TContactSharedLists::CountryCodes().CodeForCountryText(text);
    // The cell then shows the code that is stored, not the country text that was typed.
    if (code != text)
      setCellText(aItem, code);
    phone->SetCountryCode(code);
    save();
    break;
  }
  case pcAreaCode:
    phone->SetAreaCode(text);
    save();
    break;
  case pcPhone:
    phone->SetPhoneNum(text);
    save();
    break;
  case pcExt:
    phone->SetExt(text);
    save();
    break;
  default:
    return;
  }
  if (fPhoneList->PrimPhone() == phone)
    showPrimPhoneLabel();
}

void TfrmContactPADisplay::AddPhoneClick()
{
  if (!fPhoneList || fReadOnly)
    return;
  // An open cell editor is committed first, since the rows it belongs to are rebuilt below.
  CommitPendingEdit();
  if (fAddPhone && fAddPhone(fPhoneList)) {
    // The dialog wrote a stored contact's phone itself; what remains (a
    // default primary, say) goes with the contact's save.
    save();
    fillPhones();
    showPrimPhoneLabel();
  }
}

void TfrmContactPADisplay::RemovePhoneClick()
{
  if (!fPhoneList || fReadOnly)
    return;
  const int row = tlPhone->currentRow();
  if (row < 0 || !isOwnRow(tlPhone, row) || rowIndex(tlPhone, row) < 0)
    return;
  TQVPhone *phone = fPhoneList->GetPhone(rowIndex(tlPhone, row));
  if (!phone)
    return;
  if (CustomMessageDlg(tr("Do you want to delete the \"%1\" phone number?").arg(phone->Description()),
                   mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  removePhone(phone);
  // Deleting shifts the later phones down by one: with index 0 gone, the phone at 1 is now at 0.
  // The rows are rebuilt at once so that their stored indexes fit the list again.
  fillPhones();
}

// Expects an own phone that is still in fPhoneList; both callers check this. The timer is bound to
// this object, so the queued refill is dropped if the pane is destroyed first.
void TfrmContactPADisplay::removePhone(TQVPhone *aPhone)
{
  fPhoneList->Delete(fPhoneList->IndexOf(aPhone));
  // A removed primary is replaced now, so the save writes the new link
  // together with the removal.
  TContactPAUtils::DefaultPrimaryPhone(*fPhoneList, fCompPhoneList);
  save();
  // Reached without a primary only when no replacement was found. The call below then keeps this
  // text.
  if (fPrimPhoneLabel && !fPhoneList->PrimPhone())
    fPrimPhoneLabel->setText(tr("none"));
  showPrimPhoneLabel();
  // Called from a cell's change handler too: the rows are rebuilt once the
  // handler has returned.
  QTimer::singleShot(0, this, [this] { fillPhones(); });
}
