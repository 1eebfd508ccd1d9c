/*
 * Uploads the changes made in a remote copy of the database to its master and then moves the
 * program over to the master. The constructor sets up the engine and tries the master, but a
 * failure is only shown by CheckRemote, which a timer calls shortly after the window appears.
 * NextClick leads from the welcome page to the progress page, where FinishClick does the upload.
 * While that runs, fRunning makes done ask about stopping instead of closing.
 */
#include "RemoteSyncWizard.h"

#include "FormGeometry.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSync.h"
#include "QVSyncServices.h"
#include "Records.h"
#include "SyncProgress.h"
#include "SyncWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

TRemoteSyncWizardRegRdr::TRemoteSyncWizardRegRdr() : TVZFormRegRdr(QStringLiteral("frmRemoteSyncWizard"), 421, 583)
{
}

// createWidgets has to come first, since the memo and both bars wrap controls it sets up. The
// engine then gets bare pointers to these wrappers and to the master connection.
TfrmRemoteSyncWizard::TfrmRemoteSyncWizard(TQVDatamod *aDatamod, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmRemoteSyncWizard"));
  setWindowTitle(tr("Remote Synchronization Wizard"));
  createWidgets();
  fMasterCon = std::make_unique<TQVADOConnection>();
  fMemo = std::make_unique<TQVSyncMemoEdit>(memProgress);
  fOverallBar = std::make_unique<TQVSyncProgressBar>(pbOverall);
  fTaskBar = std::make_unique<TQVSyncProgressBar>(pbTask);
  TQVADOConnection *copy = fDatamod ? fDatamod->DBConnection() : nullptr;
  fEngine = std::make_unique<TQVDBSync>(fMasterCon.get(), fOverallBar.get(), fTaskBar.get(), fMemo.get(), copy);
  // A master that cannot be reached is reported once the window shows;
  // nothing ends.
  fMasterReady = copy && fEngine->SetSyncMode(smLocal);
  // Kept until CheckRemote can show it.
  fMasterError = fEngine->LastError();
  lblWelcome->setText(TQVDBSync::WelcomeText(fEngine->GoRemoteDateTime(), QVDateTime::Now()));
}

TfrmRemoteSyncWizard::~TfrmRemoteSyncWizard() = default;

void TfrmRemoteSyncWizard::createWidgets()
{
  auto *root = new QVBoxLayout(this);
  pcMain = new QStackedWidget(this);
  root->addWidget(pcMain);

  auto *welcome = new QWidget(pcMain);
  auto *wl = new QVBoxLayout(welcome);
  auto *title = new QLabel(tr("Welcome to the Remote Synchronization Wizard"), welcome);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  title->setFont(f);
  wl->addWidget(title);
  lblWelcome = new QLabel(welcome);
  lblWelcome->setWordWrap(true);
  wl->addWidget(lblWelcome);
  wl->addStretch(1);
  // CurrentPage turns the stack's index into a TPage, so the pages must be added in that enum's
  // order.
  pcMain->addWidget(welcome);

  auto *progress = new QWidget(pcMain);
  auto *pl = new QVBoxLayout(progress);
  auto *ptitle = new QLabel(tr("Synchronization Progress"), progress);
  ptitle->setFont(f);
  pl->addWidget(ptitle);
  lblFinish = new QLabel(tr("Click Finish to begin the synchronization process."), progress);
  pl->addWidget(lblFinish);
  QGroupBox *box = QVSyncProgressBox(tr("Progress"), progress, memProgress, pbOverall, pbTask);
  pl->addWidget(box, 1);
  pcMain->addWidget(progress);

  QVSyncWizardButtons(this, root, btnBack, btnNext, btnCancel);

  // A single shot after 50 ms, so the window can appear before CheckRemote opens a message box
  // over it.
  tmrCheck = new QTimer(this);
  tmrCheck->setSingleShot(true);
  tmrCheck->setInterval(50);
  connect(tmrCheck, &QTimer::timeout, this, [this] {
    if (!CheckRemote())
      QDialog::done(QDialog::Rejected);
  });
  connect(btnBack, &QPushButton::clicked, this, &TfrmRemoteSyncWizard::BackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmRemoteSyncWizard::NextClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmRemoteSyncWizard::CancelClick);
}

void TfrmRemoteSyncWizard::showEvent(QShowEvent *aEvent)
{
  if (!fShown) {
    fShown = true;
    QVRestoreFormGeometry(fReg, this);
    lblWelcome->setText(TQVDBSync::WelcomeText(fEngine->GoRemoteDateTime(), QVDateTime::Now()));
    showPage(tsWelcome);
    tmrCheck->start();
  }
  QDialog::showEvent(aEvent);
}

bool TfrmRemoteSyncWizard::CheckRemote()
{
  TQVADOConnection *copy = fDatamod ? fDatamod->DBConnection() : nullptr;
  QString error;
  // A remote copy is recognised by this table: the query only has to succeed, and its rows are not
  // looked at.
  if (!copy || !copy->ExecuteSQL(QStringLiteral("SELECT * FROM QV_REMOTE_INSTANCE"), error)) {
    QVMessageDlg(tr("You are not currently connected to a remote datasource"), TQVMsgDlgType::mtInformation, {mrOk});
    return false;
  }
  if (!fMasterReady) {
    QVMessageDlg(fMasterError, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}

// A run under way keeps the window open, as CancelClick then only offers to request a stop.
// Without a run, CancelClick comes back here through reject, and the cleared fRunning lets the
// close go through.
void TfrmRemoteSyncWizard::done(int aResult)
{
  if (fRunning) {
    CancelClick();
    return;
  }
  QVStoreFormGeometry(fReg, this);
  QDialog::done(aResult);
}

TfrmRemoteSyncWizard::TPage TfrmRemoteSyncWizard::CurrentPage() const
{
  return TPage(pcMain->currentIndex());
}

// btnNext serves both pages, so its text changes here while NextClick picks the action from
// CurrentPage.
void TfrmRemoteSyncWizard::showPage(TPage aPage)
{
  pcMain->setCurrentIndex(aPage);
  btnNext->setText(aPage == tsWelcome ? tr("&Next ->") : tr("&Finish"));
  btnBack->setEnabled(aPage == tsProgress);
}

void TfrmRemoteSyncWizard::NextClick()
{
  if (CurrentPage() == tsWelcome) {
    showPage(tsProgress);
    return;
  }
  FinishClick();
}

void TfrmRemoteSyncWizard::BackClick()
{
  if (CurrentPage() == tsProgress && !fRunning)
    showPage(tsWelcome);
}

void TfrmRemoteSyncWizard::CancelClick()
{
  if (!fRunning) {
    reject();
    return;
  }
  if (QVMessageDlg(tr("Stop the synchronization after the contact being uploaded? The next synchronization goes "
                      "on from there."),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
    fEngine->RequestStop();
}

QStringList TfrmRemoteSyncWizard::MemoLines() const
{
  return fMemo->Lines();
}

// Common end for a run that broke off; it returns false so that FinishClick can pass the result
// straight on. fEngine is null when the master could not be opened after the upload, so it is
// tested first. A stop the user asked for brings no error box. btnNext stays disabled, which
// leaves only closing the window.
bool TfrmRemoteSyncWizard::failed(const QString &aError)
{
  fRunning = false;
  QApplication::restoreOverrideCursor();
  fMemo->Add(tr("ERROR: ") + aError);
  btnCancel->setText(tr("&Close"));
  btnBack->setEnabled(false);
  if (!fEngine || !fEngine->Stopped())
    QVMessageDlg(tr("Remote Sync Failed!\nPlease record progress window before closing\nthe Remote Synchronization "
                    "Wizard."),
                 TQVMsgDlgType::mtError, {mrOk});
  return false;
}

bool TfrmRemoteSyncWizard::FinishClick()
{
  if (fRunning || !fMasterReady)
    return false;
  // The check of the opened copy is for the welcome page; once the run
  // starts, the program may be on the master already.
  tmrCheck->stop();
  fRunning = true;
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  lblFinish->hide();
  QApplication::setOverrideCursor(Qt::WaitCursor);

  // A secured master counts the rights of the user it knows: the
  // directory login it asks for when it is opened.
  if (fMasterCon->Security()) {
    // fDatamod cannot be null here, as fMasterReady needed its connection. An existing login is
    // used again, and Bind is tried only without one. SetUser must come before SyncIt, so that the
    // upload runs for that user.
    TQVLDAPCon *ldap = fDatamod->LDAPCon();
    if (!ldap || (!ldap->Connected() && !ldap->Bind(fEngine->MasterDBConnInfo())))
      return failed(tr("The directory login for \"%1\" failed; nothing was uploaded.")
                        .arg(fEngine->MasterDBConnInfo()));
    fEngine->SetUser(ldap->LDAPDN(), ldap->PersonsGroupsList());
  }

  fMemo->SetLine(0, tr("Status: Copying Updates to Master."));
  fMemo->SetLine(1, tr("State: "));
  fMemo->SetLine(2, tr("Details: Running."));
  if (!fEngine->SyncIt())
    return failed(fEngine->LastError());
  fMemo->SetLine(2, tr("Details: Completed."));
  // Read before the switch: opening the master may change CurrentDBName, and the engine that knows
  // the master's name is destroyed first.
  const QString copyName = QVRecords().CurrentDBName;
  const QString master = fEngine->MasterDBConnInfo();
  TQVRegRdr reg;
  const QString summary = fEngine->SyncUpSummary();
  fMemo->Add(summary);
  if (fEngine->ErrorCount() == 0) {
    // The wizard's own connection and engine go before the program opens the master. The copy's
    // entry is removed only once the master is open, so a failed switch reopens a copy that is
    // still registered.
    fMasterCon->Close();
    fEngine.reset();
    if (!SyncOpenDatabase(master)) {
      SyncOpenDatabase(copyName);
      return failed(tr("The master database \"%1\" could not be opened; the program stays on the remote copy.")
                        .arg(master));
    }
    reg.RemoveDBFromReg(copyName);
    fMemo->Add(tr("Remote Sync Completed Successfully"));
    QVMessageDlg(tr("Remote Sync Completed Successfully") + QStringLiteral("\n\n") + summary,
                 TQVMsgDlgType::mtInformation, {mrOk});
  } else {
    // Cleared before the question, so the wait cursor is gone while it is open and the window can
    // be closed afterwards. A single error is enough to get here, and the program then stays on
    // the copy.
    fRunning = false;
    QApplication::restoreOverrideCursor();
    if (QVMessageDlg(summary + QStringLiteral("\n\n") +
                         tr("The syncronization process generated one or more errors, would you like to view the "
                            "log file listed those errors?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
      fEngine->RSLog().ViewLogFile();
    fMemo->Add(tr("The remote copy stays open: synchronize again once the errors in the log are dealt with."));
    btnCancel->setText(tr("&Close"));
    return false;
  }
  // Must be cleared before accept, which ends in done: with fRunning still true, done would ask
  // about stopping instead of closing.
  fRunning = false;
  QApplication::restoreOverrideCursor();
  accept();
  return true;
}

void ShowRemoteSyncWizardWindow()
{
  if (!QVSyncUserMayRemoteSync())
    return;
  // The result of exec is not needed, as FinishClick has already told the user how the run ended.
  TfrmRemoteSyncWizard wizard(QVDatamod(), QApplication::activeWindow());
  wizard.exec();
}
