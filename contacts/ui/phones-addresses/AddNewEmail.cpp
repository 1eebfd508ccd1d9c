/*
 * Lets the user add an e-mail address to an address list, from a list the caller holds or from a
 * contact loaded by key. Both entry functions check the right to modify before the dialog opens.
 * Save() then validates the input, adds the entry through TContactPAUtils and accepts the dialog
 * only when an entry came back.
 */
#include "AddNewEmail.h"
#include "QVColumnEdit.h"

#include "ContactPAUtils.h"
#include "internal/SaveCancelButtons.h"

#include "CU.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVPrompts.h"
#include "WinUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmAddNewEmail::TfrmAddNewEmail(TQVAddressList *aList, QWidget *aParent) : QDialog(aParent), fList(aList)
{
  setObjectName(QStringLiteral("frmAddNewEmail"));
  setWindowTitle(tr("Add new Email address"));

  fDescription = new QLineEdit(this);
  fEmail = new QLineEdit(this);
  // Each field is tied to the database column it is stored in, and the caption names the field to
  // the user.
  QVLimitToColumn(fDescription, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_DESCRIPTION"),
                  tr("Email description"));
  QVLimitToColumn(fEmail, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_EMAIL"), tr("Email address"));
  fSetPrimary = new QCheckBox(tr("Set to primary Email address"), this);

  auto *form = new QFormLayout;
  form->addRow(tr("Email description"), fDescription);
  form->addRow(tr("Email address"), fEmail);
  form->addRow(QString(), fSetPrimary);

  QDialogButtonBox *buttons = MakeSaveCancelButtons(this, [this] { Save(); });

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Checks the input first and adds the entry only if no case returned early. A rejected value puts
// the focus in the field to correct and leaves the dialog open.
void TfrmAddNewEmail::Save()
{
  if (!fList)
    return;
  const QString desc = fDescription->text();
  const QString email = fEmail->text();
  switch (TContactPAUtils::CheckNewEmail(*fList, desc, email)) {
  case pncEmptyEmail:
    TCU::ShowEmptyEmailDescMessage();
    fEmail->setFocus();
    return;
  case pncEmptyDesc:
    fDescription->setFocus();
    return;
  case pncDuplicateDesc:
    QApplication::beep();
    TCU::ShowDuplicateEmailDescMessage(desc);
    fDescription->setFocus();
    return;
  default:
    break;
  }
  QString error;
  // The returned pointer and the error text are separate results. An entry with an error was
  // added, so the message is shown as it stands and the dialog closes. No entry with an error
  // gives the "could not be saved" message and the dialog stays open.
  TQVAddress *address =
    TContactPAUtils::AddEmail(*fList, TContactPAUtils::Connection(), desc, email, fSetPrimary->isChecked(), error);
  if (!error.isEmpty())
    QVMessageDlg(address ? error : tr("The email address could not be saved: %1").arg(error),
                 TQVMsgDlgType::mtError, {mrOk});
  if (address)
    accept();
}

namespace {

// Returns false so that the caller can report and fail in one statement.
bool reportInvalidList()
{
  TWinUtils::DisplayErrorInfo(QStringLiteral("AddNewEmail"), QStringLiteral("DisplayAddNewEmail"),
                              QCoreApplication::translate("TfrmAddNewEmail", "Address list was not valid."));
  return false;
}

} // namespace

// A negative owner key means there is no stored contact to check rights on, so the check is
// skipped. aDesc and aEmail are written only after the dialog was accepted; on a refusal or Cancel
// they keep their old values.
bool ShowAddNewEmailForList(TQVAddressList *aList, QString &aDesc, QString &aEmail)
{
  if (!aList)
    return reportInvalidList();
  // A contact not stored yet is being made by this user, who may change it.
  if (aList->OwnerDBKey() >= 0 && !TContactPAUtils::CheckModifyRight(aList->OwnerDBKey()))
    return false;
  TfrmAddNewEmail dialog(aList);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aDesc = dialog.Description()->text();
  aEmail = dialog.Email()->text();
  return true;
}

bool DisplayAddNewEmail(int aNAKey)
{
  if (!TContactPAUtils::CheckModifyRight(aNAKey))
    return false;
  // The contact owns the list the dialog works on. It is declared before the dialog and so
  // outlives it.
  std::unique_ptr<TQVContactWithAddresses> contact = TContactPAUtils::LoadContactParts(aNAKey, foAddress);
  if (!contact)
    return false;
  TfrmAddNewEmail dialog(contact->Addresses());
  return dialog.exec() == QDialog::Accepted;
}
