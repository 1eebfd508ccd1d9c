/*
 * Lets the user add a phone number to a phone list, from a list the caller holds or from a contact
 * loaded by key. The entry functions check the right to modify, then run the dialog. Its country
 * field takes a name or a code and turns a name into the code, so that the code reaches the fields
 * Save() gathers. Save() validates them, may ask about a blank number, and closes the dialog only
 * when AddPhone returns an entry.
 */
#include "AddNewPhone.h"
#include "QVColumnEdit.h"

#include "ContactPAUtils.h"
#include "ContactSharedLists.h"
#include "internal/SaveCancelButtons.h"
#include "CountryCodes.h"

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVPrompts.h"
#include "Records.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const TCountryCodes &countryCodes()
{
  return TContactSharedLists::CountryCodes();
}

// A field's caption from the database's words, or the built-in one.
QString fieldLabel(int aOptionCode, const QString &aDefault)
{
  // An empty word from the database falls back to the given default, so a caption is not left
  // blank by a missing word.
  const QString word = QVRecords().DBWord(aOptionCode);
  return word.isEmpty() ? aDefault : word;
}

// A line that takes what its column of QV_PHONE takes on the open database.
QLineEdit *limitedEdit(const char *aColumn, const QString &aCaption, QWidget *aParent)
{
  auto *edit = new QLineEdit(aParent);
  QVLimitToColumn(edit, QStringLiteral("QV_PHONE"), QLatin1String(aColumn), aCaption);
  return edit;
}

} // namespace

TfrmAddNewPhone::TfrmAddNewPhone(TQVPhoneList *aList, QWidget *aParent) : QDialog(aParent), fList(aList)
{
  setObjectName(QStringLiteral("frmAddNewPhone"));
  setWindowTitle(tr("Add New Phone Number"));
  setSizeGripEnabled(false);

  fDescription = new QComboBox(this);
  fDescription->setEditable(true);
  fDescription->addItems(TContactPAUtils::DescriptionChoices(6100));
  // Adding items to the empty combo box selected the first one; this brings the field back to
  // blank.
  fDescription->setCurrentIndex(-1);
  // lineEdit() is null until the combo box is editable, so setEditable(true) has to come first.
  // The same holds for the country field below.
  QVLimitToColumn(fDescription->lineEdit(), QStringLiteral("QV_PHONE"), QStringLiteral("PH_DESCRIPTION"),
                  tr("Phone Description"));

  fCountryCode = new QComboBox(this);
  fCountryCode->setEditable(true);
  // The names must stand in the same order as CountryCodeList(), because a chosen name is matched
  // to its code by position. Choosing the third name gives index 2 and so the code at(2).
  fCountryCode->addItems(TCountryCodes::CountryNames());
  fCountryCode->setCurrentIndex(-1);
  fCountryCode->setInsertPolicy(QComboBox::NoInsert);
  // A chosen country stands for its code; the code is what is stored.
  connect(fCountryCode, qOverload<int>(&QComboBox::activated), this, [this](int aIndex) {
    if (aIndex >= 0 && aIndex < countryCodes().CountryCodeList().size())
      fCountryCode->setEditText(countryCodes().CountryCodeList().at(aIndex));
  });
  // Covers text that was typed rather than picked; editingFinished comes on Enter or when the
  // field loses the focus.
  connect(fCountryCode->lineEdit(), &QLineEdit::editingFinished, this, &TfrmAddNewPhone::CountryCodeLeft);

  // The option codes 2202 to 2204 are used again for the form rows, so a field's limit and its
  // label carry the same caption.
  fAreaCode = limitedEdit("PH_AREACODE", fieldLabel(2202, tr("Area Code")), this);
  fPhone = limitedEdit("PH_PHONE", fieldLabel(2203, tr("Phone")), this);
  fExtension = limitedEdit("PH_EXTENSION", fieldLabel(2204, tr("Ext")), this);
  fSetPrimary = new QCheckBox(tr("Set to primary phone number"), this);

  auto *form = new QFormLayout;
  form->addRow(tr("Phone Description"), fDescription);
  form->addRow(fieldLabel(2201, tr("Country Code")), fCountryCode);
  form->addRow(fieldLabel(2202, tr("Area Code")), fAreaCode);
  form->addRow(fieldLabel(2203, tr("Phone")), fPhone);
  form->addRow(fieldLabel(2204, tr("Ext")), fExtension);
  form->addRow(QString(), fSetPrimary);

  QDialogButtonBox *buttons = MakeSaveCancelButtons(this, [this] { Save(); });

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Replaces whatever the field holds with the result of the lookup, including a code that was just
// put there by a choice from the list.
void TfrmAddNewPhone::CountryCodeLeft()
{
  fCountryCode->setEditText(countryCodes().CodeForCountryText(fCountryCode->currentText()));
}

// Gathers the fields, checks them and adds the phone. Every early return leaves the dialog open
// with its input, so the user can correct it and save again.
void TfrmAddNewPhone::Save()
{
  if (!fList)
    return;
  // The values are matched to the struct's members by position, so their order here must follow
  // its declaration.
  TNewPhoneFields fields{fDescription->currentText(), fCountryCode->currentText(), fAreaCode->text(),
                         fPhone->text(), fExtension->text()};
  switch (TContactPAUtils::CheckNewPhone(*fList, fields)) {
  case pncEmptyDesc:
    QVMessageDlg(tr("The Description field is a required field.  Please enter a description before saving."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    fDescription->setFocus();
    return;
  case pncDuplicateDesc:
    QApplication::beep();
    QVMessageDlg(tr("A phone number with this description already exists for this contact.  Please choose a "
                    "different description."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    fDescription->setFocus();
    return;
  // The one finding the user may override. Yes goes on to add the entry without a number; No,
  // Cancel or closing the question returns to the phone field.
  case pncEmptyPhone:
    if (QVMessageDlg(tr("The Phone field is blank.  Are you sure you want to save before adding a phone number?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes) {
      fPhone->setFocus();
      return;
    }
    break;
  default:
    break;
  }
  QString error;
  // A phone together with an error means it was added but something else failed: the text is shown
  // unchanged and the dialog closes. With no phone the text is wrapped in the "could not be saved"
  // message and the dialog stays open.
  TQVPhone *phone = TContactPAUtils::AddPhone(*fList, TContactPAUtils::Connection(), fields,
                                              fSetPrimary->isChecked(), error);
  if (!error.isEmpty())
    QVMessageDlg(phone ? error : tr("The phone number could not be saved: %1").arg(error), TQVMsgDlgType::mtError,
                 {mrOk});
  if (phone)
    accept();
}

// A null list fails without a message. A negative owner key means there is no stored contact yet,
// so no right is checked.
bool ShowAddNewPhoneForList(TQVPhoneList *aList)
{
  if (!aList)
    return false;
  // A contact not stored yet is being made by this user, who may change it.
  if (aList->OwnerDBKey() >= 0 && !TContactPAUtils::CheckModifyRight(aList->OwnerDBKey()))
    return false;
  TfrmAddNewPhone dialog(aList);
  return dialog.exec() == QDialog::Accepted;
}

bool ShowAddNewPhone(int aNAKey)
{
  if (!TContactPAUtils::CheckModifyRight(aNAKey))
    return false;
  // Must outlive the dialog, which keeps a plain pointer to this contact's phone list.
  std::unique_ptr<TQVContactWithAddresses> contact = TContactPAUtils::LoadContactParts(aNAKey, foPhone);
  if (!contact)
    return false;
  TfrmAddNewPhone dialog(contact->Phones());
  return dialog.exec() == QDialog::Accepted;
}
