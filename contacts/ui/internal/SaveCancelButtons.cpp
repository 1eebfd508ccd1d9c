/*
 * Builds a button box for a dialog in which Save runs nothing but the caller's function and Cancel
 * rejects the dialog; the box belongs to the dialog, and the caller places it in a layout.
 */
#include "SaveCancelButtons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox *MakeSaveCancelButtons(QDialog *aDialog, std::function<void()> aSave)
{
  auto *buttons = new QDialogButtonBox(aDialog);
  QPushButton *save =
    buttons->addButton(QCoreApplication::translate("TfrmAddNew", "&Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QCoreApplication::translate("TfrmAddNew", "&Cancel"), QDialogButtonBox::RejectRole);
  save->setDefault(true);
  QObject::connect(save, &QPushButton::clicked, aDialog, std::move(aSave));
  QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
  return buttons;
}
