/*
 * Asks in a modal dialog which of two mail windows to use and whether to ask again. The
 * constructor takes its wording from aOutlook and its preselected button from aUseMailSystem.
 * AskMailDialog keeps the dialog on the stack, so the buttons can still be read after exec() has
 * returned.
 */
#include "AskGwMailDialog.h"

#include "FormUtilities.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmAskGwMailDialog::TfrmAskGwMailDialog(bool aUseMailSystem, bool aOutlook, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmAskGwMailDialog"));
  setWindowTitle(tr("Email Dialog"));
  auto *layout = new QVBoxLayout(this);
  memoText = new QPlainTextEdit(this);
  memoText->setObjectName(QStringLiteral("memoText"));
  memoText->setReadOnly(true);
  // The text is there to be read only, so the Tab key goes past it to the choices.
  memoText->setFocusPolicy(Qt::NoFocus);
  memoText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (aOutlook)
    memoText->setPlainText(tr("Quorvane can send Email using the Outlook Email dialog in addition to ") +
                           tr("the standard Quorvane Email dialog.  Please select the dialog you would ") +
                           tr("like to use."));
  else
    memoText->setPlainText(
        tr("Quorvane can send Email using the GroupWise Email dialog in addition to ") +
        tr("the standard Quorvane Email dialog.  If you choose to use the GroupWise Email ") +
        tr("dialog, a QV history item will not be automatically created for the Email message that ") +
        tr("you send.  The message can still be added to Quorvane later: select it in the GroupWise \"Sent Items\" ") +
        tr("folder and use the \"Add selected E-Mail to Quorvane\" feature to batch import it.  Sending through ") +
        tr("the Quorvane Email dialog will continue to create history items automatically."));
  memoText->setMinimumSize(380, 110);
  layout->addWidget(memoText);
  // Both radio buttons have the dialog as parent, which makes them exclude each other without a
  // button group.
  rbGWMailDialog = new QRadioButton(aOutlook ? tr("Use the O&utlook Email Dialog") : tr("Use the &GroupWise Email Dialog"),
                                    this);
  rbGWMailDialog->setObjectName(QStringLiteral("rbGWMailDialog"));
  rbQVMailDialog = new QRadioButton(tr("Use the &Quorvane Mail Dialog"), this);
  rbQVMailDialog->setObjectName(QStringLiteral("rbQVMailDialog"));
  QRadioButton *chosen = aUseMailSystem ? rbGWMailDialog : rbQVMailDialog;
  chosen->setChecked(true);
  // The focus goes to the preselected button, so the arrow keys start from the current choice once
  // the dialog is shown.
  chosen->setFocus();
  layout->addWidget(rbGWMailDialog);
  layout->addWidget(rbQVMailDialog);
  ceDisplay = new QCheckBox(tr("&Please do not display this message again."), this);
  ceDisplay->setObjectName(QStringLiteral("ceDisplay"));
  layout->addWidget(ceDisplay);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton *ok = TFormUtilities::DialogButton(this, tr("&OK"), QStringLiteral("btnOK"), true);
  QPushButton *cancel = TFormUtilities::DialogButton(this, tr("&Cancel"), QStringLiteral("btnCancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool AskMailDialog(bool &aUseMailSystem, bool &aDoNotAsk, bool aOutlook)
{
  TfrmAskGwMailDialog dialog(aUseMailSystem, aOutlook);
  // On Cancel or Escape both references keep the values the caller passed in.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aUseMailSystem = dialog.rbGWMailDialog->isChecked();
  // The box starts unchecked, and the caller's earlier value of aDoNotAsk is not read. After OK it
  // is simply overwritten.
  aDoNotAsk = dialog.ceDisplay->isChecked();
  return true;
}
