/*
 * Asks for the master database password in a modal dialog and reports whether it was given. The
 * caller hands over the accepted passwords before the dialog runs, and OK compares the entry with
 * them. A match closes the dialog as accepted; a mismatch holds it disabled for a while, shows an
 * error and lets the user try again. Cancelling is the way out without a match.
 */
#include "VerifyMDP.h"

#include "internal/QVDialogButtons_p.h"

#include "QVDataModule.h"
#include "QVPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// In milliseconds, and shared by every instance of the dialog.
int gWrongPasswordDelay = 3000;
} // namespace

void TfrmVerifyMDP::SetWrongPasswordDelay(int aMilliseconds)
{
  gWrongPasswordDelay = aMilliseconds;
}

TfrmVerifyMDP::TfrmVerifyMDP(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmVerifyMDP"));
  setWindowTitle(tr("Please Enter the Master Database Password"));
  createWidgets();
}

TfrmVerifyMDP::~TfrmVerifyMDP()
{
  fMDP.fill(QLatin1Char(' '));
  fOldMDP.fill(QLatin1Char(' '));
}

void TfrmVerifyMDP::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  memInfo = new QPlainTextEdit(this);
  memInfo->setObjectName(QStringLiteral("memInfo"));
  memInfo->setReadOnly(true);
  memInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memInfo->setFocusPolicy(Qt::NoFocus);
  memInfo->setPlainText(tr("This database has security turned on.  In order to connect to this database with the "
                           "Database Administrator you must provide the Master Database Password.  The Master "
                           "Database Password is the password that was provided when this database was created or "
                           "when security was added to it."));
  memInfo->setFixedHeight(90);
  // Mouse presses in a text edit arrive at its viewport, so the filter sits there and not on
  // memInfo.
  memInfo->viewport()->installEventFilter(this);
  layout->addWidget(memInfo);
  medMDP = new QLineEdit(this);
  medMDP->setObjectName(QStringLiteral("medMDP"));
  medMDP->setEchoMode(QLineEdit::Password);
  layout->addWidget(medMDP);
  layout->addLayout(QVOkCancelButtons(this, btnOK, btnCancel));
  connect(btnOK, &QPushButton::clicked, this, &TfrmVerifyMDP::OKClick);
  resize(420, sizeHint().height());
}

void TfrmVerifyMDP::SetPasswords(const QString &aMDP, const QString &aOldMDP)
{
  fMDP = aMDP;
  fOldMDP = aOldMDP;
}

void TfrmVerifyMDP::OKClick()
{
  // The entry may match through either the current or the old password, as QVMDPMatches decides.
  if (QVMDPMatches(medMDP->text(), fMDP, fOldMDP)) {
    medMDP->clear();
    accept();
    return;
  }
  // Each wrong guess costs time, so trying many passwords takes long.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Disabled for the wait, so OK can't be pressed again while this handler is still running.
  setEnabled(false);
  QEventLoop wait;
  QTimer::singleShot(gWrongPasswordDelay, &wait, &QEventLoop::quit);
  // A local event loop rather than a sleep keeps the window repainting and lets the timer fire
  // that ends it.
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  setEnabled(true);
  QVMessageDlg(tr("That is not the correct password.  Please try again or cancel."), TQVMsgDlgType::mtError, {mrOk});
  // Override cursors stack, so this must pair with the one set above; the match path returns
  // before setting any.
  QApplication::restoreOverrideCursor();
  medMDP->selectAll();
  medMDP->setFocus();
}

bool TfrmVerifyMDP::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::MouseButtonPress)
    medMDP->setFocus();
  // The press is only noted, not swallowed, so the text box still gets it.
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmVerifyMDP::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  medMDP->setFocus();
}

bool VerifyMasterDBPassword(const QString &aMDP, const QString &aOldMDP)
{
  TfrmVerifyMDP dlg(QApplication::activeWindow());
  // Must come before exec, because OK compares against these values.
  dlg.SetPasswords(aMDP, aOldMDP);
  return dlg.exec() == QDialog::Accepted;
}
