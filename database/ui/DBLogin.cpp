/*
 * Shows a modal login box, prefilled with the caller's user name, and hands back what was typed.
 * ShowDBLogin is the way in: it builds the dialog on the stack, copies the name into the field,
 * runs it and reads both fields while the dialog still exists. The arguments change only on OK, so
 * a cancelled login leaves the caller's strings as they were.
 */
#include "DBLogin.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmDBLogin::TfrmDBLogin(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmDBLogin"));
  createWidgets();
}

void TfrmDBLogin::createWidgets()
{
  setWindowTitle(tr("Database Login"));
  edtUserName = new QLineEdit(this);
  edtUserName->setObjectName(QStringLiteral("edtUserName"));
  edtPassword = new QLineEdit(this);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setEchoMode(QLineEdit::Password);
  lblUserName = new QLabel(tr("&Login ID:"), this);
  lblUserName->setBuddy(edtUserName);
  lblPassword = new QLabel(tr("&Password:"), this);
  lblPassword->setBuddy(edtPassword);
  btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  btnBox->setObjectName(QStringLiteral("btnBox"));
  connect(btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *form = new QFormLayout;
  form->addRow(lblUserName, edtUserName);
  form->addRow(lblPassword, edtPassword);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(btnBox);
  edtUserName->setMinimumWidth(220);
}

bool ShowDBLogin(QString &aUserName, QString &aPassword)
{
  // The active window becomes the parent, so the modal box stays on top of it. An empty name sets
  // no focus, which leaves it to the tab order.
  TfrmDBLogin dlg(QApplication::activeWindow());
  dlg.edtUserName->setText(aUserName);
  // The name is usually right after a failed login; the password is not.
  if (!aUserName.isEmpty())
    dlg.edtPassword->setFocus();
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aUserName = dlg.edtUserName->text();
  aPassword = dlg.edtPassword->text();
  return true;
}
