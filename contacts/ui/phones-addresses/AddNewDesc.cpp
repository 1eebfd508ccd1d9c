/*
 * Asks for one description and closes with OK once the text passes its checks. The caller sets the
 * lists to check against, the caption and the choices before exec(), then reads the text from
 * Description(). AskAddressDescription runs that whole sequence for addresses.
 */
#include "AddNewDesc.h"

#include "ContactPAUtils.h"
#include "internal/SaveCancelButtons.h"

#include "CU.h"
#include "QVPhoneAddress.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmAddNewDesc::TfrmAddNewDesc(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmAddNewDesc"));
  setWindowTitle(tr("Add New Description"));
  fCaption = new QLabel(this);
  fDescription = new QComboBox(this);
  fDescription->setEditable(true);
  // Without NoInsert, pressing Enter would add the typed text to the drop-down choices.
  fDescription->setInsertPolicy(QComboBox::NoInsert);
  fDescription->setMinimumWidth(260);
  fCaption->setBuddy(fDescription);

  QDialogButtonBox *buttons = MakeSaveCancelButtons(this, [this] { Save(); });

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fCaption);
  layout->addWidget(fDescription);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAddNewDesc::SetFieldCaption(const QString &aCaption)
{
  fCaption->setText(aCaption);
}

void TfrmAddNewDesc::SetChoices(const QStringList &aChoices)
{
  fDescription->clear();
  fDescription->addItems(aChoices);
  // Filling an empty combo box selects its first item, so the index is reset to start with a blank
  // field.
  fDescription->setCurrentIndex(-1);
}

// Each failed check returns before accept(), so the dialog stays open with its text. A null list
// skips its check: AskAddressDescription sets no phone list, so just the address check runs there.
void TfrmAddNewDesc::Save()
{
  const QString desc = fDescription->currentText();
  if (desc.isEmpty()) {
    fDescription->setFocus();
    return;
  }
  if (fAddressList && TContactPAUtils::AddressDescTaken(*fAddressList, desc, false)) {
    QApplication::beep();
    TCU::ShowDuplicateAddressDescMessage(desc);
    fDescription->setFocus();
    return;
  }
  if (fPhoneList && TContactPAUtils::PhoneDescTaken(*fPhoneList, desc)) {
    QApplication::beep();
    TCU::ShowDuplicatePhoneDescMessage(desc);
    fDescription->setFocus();
    return;
  }
  accept();
}

bool AskAddressDescription(TQVAddressList *aList, QString &aDesc)
{
  TfrmAddNewDesc dialog;
  dialog.setWindowTitle(QCoreApplication::translate("TfrmAddNewDesc", "Add Address Description"));
  dialog.SetFieldCaption(QCoreApplication::translate("TfrmAddNewDesc", "Address Description"));
  dialog.SetAddressList(aList);
  dialog.SetChoices(TContactPAUtils::DescriptionChoices(6200));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The dialog is hidden by now but still exists, so its text can be read. On Cancel aDesc keeps
  // its old value.
  aDesc = dialog.Description()->currentText();
  return true;
}
