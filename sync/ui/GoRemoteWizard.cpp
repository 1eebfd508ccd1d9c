/*
 * Copies one group of the open database into a local SQLite database and moves the program over to
 * that copy. The user picks a group on the first page; Finish then drives the sync engine through
 * schema, data and finalizing steps, registers the copy and opens it. The engine reports to
 * adapters around the progress widgets, and fRunning tells the buttons and done whether a run is
 * under way. An engine step that fails ends in failed, which drops the unfinished copy. After the
 * last engine step the engine is destroyed, and later errors are handled in FinishClick itself.
 */
#include "GoRemoteWizard.h"

#include "FormGeometry.h"
#include "GroupPickers.h"
#include "QVDBAccess.h"
#include "QVDBMover.h"
#include "QVDataModule.h"
#include "QVPrompts.h"
#include "Records.h"
#include "QVRegRdr.h"
#include "QVSync.h"
#include "QVSyncServices.h"
#include "SyncProgress.h"
#include "SyncWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

TGoRemoteWizardRegRdr::TGoRemoteWizardRegRdr() : TVZFormRegRdr(QStringLiteral("frmGoRemoteWizard"), 360, 550) {}

TfrmGoRemoteWizard::TfrmGoRemoteWizard(TQVDatamod *aDatamod, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmGoRemoteWizard"));
  setWindowTitle(tr("Go Remote Wizard"));
  createWidgets();
  // The default picker shows the program's group list; SetGroupPicker can replace it.
  fGroupPicker = [](int &aKey, QString &aName) {
    return SelectGroupWithName(tr("Please select a group to use for your remote database"), aKey, aName);
  };
  // The order counts: createWidgets must have made the widgets before the adapters wrap them, and
  // the engine takes raw pointers to the adapters and the connection. The header declares fEngine
  // after these members, so it is destroyed before them.
  fRemoteCon = std::make_unique<TQVADOConnection>();
  fMemo = std::make_unique<TQVSyncMemoEdit>(memProgress);
  fOverallBar = std::make_unique<TQVSyncProgressBar>(pbOverall);
  fTaskBar = std::make_unique<TQVSyncProgressBar>(pbTask);
  TQVADOConnection *master = fDatamod ? fDatamod->DBConnection() : nullptr;
  fEngine = std::make_unique<TQVDBSync>(master, fOverallBar.get(), fTaskBar.get(), fMemo.get(), fRemoteCon.get());
  // Remembers the name of the open database, which FinishClick needs to return to it when the copy
  // cannot be opened.
  fEngine->SetMasterDBConnInfo(QVRecords().CurrentDBName);
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
TfrmGoRemoteWizard::~TfrmGoRemoteWizard() = default;

void TfrmGoRemoteWizard::createWidgets()
{
  auto *root = new QVBoxLayout(this);
  pcMain = new QStackedWidget(this);
  root->addWidget(pcMain);

  auto *select = new QWidget(pcMain);
  auto *sl = new QVBoxLayout(select);
  auto *title = new QLabel(tr("What group do you want to use to go remote?"), select);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  sl->addWidget(title);
  sl->addWidget(new QLabel(tr("Please select a group to go remote with"), select));
  auto *row = new QHBoxLayout;
  edGroupName = new QLineEdit(select);
  edGroupName->setReadOnly(true);
  edGroupName->setObjectName(QStringLiteral("edGroupName"));
  btnSelectGroup = new QPushButton(tr("Select &Group"), select);
  row->addWidget(edGroupName, 1);
  row->addWidget(btnSelectGroup);
  sl->addLayout(row);
  sl->addStretch(1);
  pcMain->addWidget(select);

  auto *progress = new QWidget(pcMain);
  auto *pl = new QVBoxLayout(progress);
  lblFinish = new QLabel(tr("Click Finish to begin the Remote Sync process."), progress);
  pl->addWidget(lblFinish);
  // Supplies the memo and both bars, which the constructor wraps afterwards.
  QGroupBox *box = QVSyncProgressBox(tr("Going Remote Progress"), progress, memProgress, pbOverall, pbTask);
  pl->addWidget(box, 1);
  pcMain->addWidget(progress);

  QVSyncWizardButtons(this, root, btnBack, btnNext, btnCancel);
  // Nothing is selected yet; SelectGroupClick enables the button.
  btnNext->setEnabled(false);

  connect(btnSelectGroup, &QPushButton::clicked, this, &TfrmGoRemoteWizard::SelectGroupClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmGoRemoteWizard::BackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmGoRemoteWizard::NextClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmGoRemoteWizard::CancelClick);
}

void TfrmGoRemoteWizard::showEvent(QShowEvent *aEvent)
{
  if (!fShown) {
    fShown = true;
    QVRestoreFormGeometry(fReg, this);
  }
  QDialog::showEvent(aEvent);
}

void TfrmGoRemoteWizard::done(int aResult)
{
  // Escape or the window's close box while the copy is built asks as
  // Cancel does.
  if (fRunning) {
    CancelClick();
    // The dialog stays open, since FinishClick is still at work further up the call stack and uses
    // its members.
    return;
  }
  QVStoreFormGeometry(fReg, this);
  QDialog::done(aResult);
}

TfrmGoRemoteWizard::TPage TfrmGoRemoteWizard::CurrentPage() const
{
  return TPage(pcMain->currentIndex());
}

void TfrmGoRemoteWizard::showPage(TPage aPage)
{
  pcMain->setCurrentIndex(aPage);
  if (aPage == tsSelectGroup) {
    btnNext->setText(tr("&Next ->"));
    btnBack->setEnabled(false);
    // Coming back to this page with a group already chosen leaves Next usable.
    btnNext->setEnabled(fGroupKey > 0);
  } else {
    btnNext->setText(tr("&Finish"));
    btnBack->setEnabled(true);
    btnNext->setEnabled(true);
  }
}

// A cancelled picker or a key of 0 or less leaves the earlier choice in place. A valid key goes to
// the engine at once, so the engine and fGroupKey stay in step.
void TfrmGoRemoteWizard::SelectGroupClick()
{
  int key = -1;
  QString name;
  if (!fGroupPicker || !fGroupPicker(key, name) || key <= 0)
    return;
  fGroupKey = key;
  fGroupName = name;
  fEngine->SetGRKey(key);
  edGroupName->setText(name);
  btnNext->setEnabled(true);
}

void TfrmGoRemoteWizard::NextClick()
{
  if (CurrentPage() == tsSelectGroup) {
    if (fGroupKey > 0)
      showPage(tsProgress);
    return;
  }
  FinishClick();
}

void TfrmGoRemoteWizard::BackClick()
{
  // During a run the page must not change, even if this is called directly and not through the
  // disabled button.
  if (CurrentPage() == tsProgress && !fRunning)
    showPage(tsSelectGroup);
}

// Closes the dialog when idle. During a run it only asks the engine to stop; the clean-up follows
// in failed, once an engine step has returned false to FinishClick.
void TfrmGoRemoteWizard::CancelClick()
{
  if (!fRunning) {
    reject();
    return;
  }
  if (QVMessageDlg(tr("Stop going remote? The remote copy made so far is removed."), TQVMsgDlgType::mtConfirmation,
                   {mrYes, mrNo}) == mrYes)
    fEngine->RequestStop();
}

QStringList TfrmGoRemoteWizard::MemoLines() const
{
  return fMemo->Lines();
}

// The common exit for engine steps that fail. It returns false every time, so FinishClick can
// write "return failed(...)". Next was disabled at the start of the run and Back is disabled here,
// which leaves closing as the way out.
bool TfrmGoRemoteWizard::failed(const QString &aError)
{
  fEngine->DropNewCopy();
  fRunning = false;
  QApplication::restoreOverrideCursor();
  fMemo->Add(tr("ERROR: ") + aError);
  btnCancel->setText(tr("&Close"));
  btnBack->setEnabled(false);
  // A stop the user asked for is not reported as an error in a message box.
  if (!fEngine->Stopped())
    QVMessageDlg(tr("Remote Database Failed.\nPlease record progress window before closing\nthe Go Remote Wizard."),
                 TQVMsgDlgType::mtError, {mrOk});
  return false;
}

// Returns true only when the program has switched to the copy. Each way out after the wait cursor
// is set must clear fRunning and restore the cursor, either in failed or in place.
bool TfrmGoRemoteWizard::FinishClick()
{
  if (fRunning || fGroupKey <= 0)
    return false;
  // fEngine is null after a run that got past the engine steps, so such a run cannot be repeated
  // in the same dialog.
  if (!fEngine || !fDatamod || !fDatamod->DBConnection())
    return false;
  fRunning = true;
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fEngine->SetupOverallPB(20);

  fMemo->SetLine(0, tr("Status: Preparing Local Database."));
  fMemo->SetLine(1, tr("State: Creating QV Schema in MSDE."));
  fMemo->SetLine(2, tr("Details: Running."));
  // Lets the new text appear before the long step that follows.
  QCoreApplication::processEvents();
  if (!fEngine->SetSyncMode(smRemote))
    return failed(fEngine->LastError());
  fMemo->SetLine(2, tr("Details: Completed."));
  fEngine->StepOverallPB();

  fMemo->SetLine(1, tr("State: Determining Property Container"));
  fMemo->SetLine(2, tr("Details: Running."));
  fMemo->SetLine(2, tr("Details: Completed."));
  fEngine->StepOverallPB();

  fMemo->SetLine(0, tr("Status: Copying Data to Local Database."));
  fMemo->SetLine(1, tr("State:"));
  fMemo->SetLine(2, tr("Details: Running."));
  if (!fEngine->SyncIt())
    return failed(fEngine->LastError());
  fMemo->SetLine(2, tr("Details: Completed."));

  fMemo->SetLine(0, tr("Status: Finalizing Local Database."));
  fMemo->SetLine(1, tr("State: Registering Database with Quorvane."));
  fMemo->SetLine(2, tr("Details: Running."));
  if (!fEngine->UpdateDB(fGroupName))
    return failed(fEngine->LastError());
  fMemo->SetLine(2, tr("Details: Completed."));
  fEngine->StepOverallPB();

  fMemo->SetLine(0, tr("Status: Connecting to Local Database."));
  fMemo->SetLine(1, tr("State: "));
  fMemo->SetLine(2, tr("Details: Running."));
  // Everything still needed from the engine is read now, because it is destroyed below. Without a
  // mover the count is 0.
  const QString master = fEngine->MasterDBConnInfo();
  const int copied = fEngine->DBMover() ? fEngine->DBMover()->CopiedCount() : 0;
  const QString path = TQVDBSync::RemoteFilePath(fEngine->DBName());
  // Read from the copy itself while its connection is open; the copy is registered and opened
  // under this name.
  const QString name = fDatamod->GetDatabaseName(fRemoteCon.get());
  fRemoteCon->Close();
  // The copy is kept on this computer; the engine's master is the
  // program's connection, which the switch replaces.
  fEngine.reset();
  TQVRegRdr reg;
  try {
    reg.AddConnectedDb(name, QStringLiteral("SQLite"), path, QString(), QString(), QString());
  } catch (const ERegistryException &e) {
    // failed cannot be called here, since it uses the engine, which is gone. The finished copy
    // stays on disk.
    fRunning = false;
    QApplication::restoreOverrideCursor();
    fMemo->Add(tr("ERROR: ") + e.Message());
    btnCancel->setText(tr("&Close"));
    return false;
  }
  // Opens by registered name, so AddConnectedDb has to come first.
  if (!SyncOpenDatabase(name)) {
    // Back to the database the copy was taken from.
    SyncOpenDatabase(master);
    fRunning = false;
    QApplication::restoreOverrideCursor();
    fMemo->Add(tr("ERROR: ") + tr("The remote database %1 could not be opened.").arg(path));
    btnCancel->setText(tr("&Close"));
    return false;
  }
  fMemo->SetLine(2, tr("Details: Completed."));
  // Fills both bars whatever number of steps was counted.
  pbOverall->setValue(pbOverall->maximum());
  pbTask->setValue(pbTask->maximum());
  fMemo->Add(tr("Remote Database ready"));
  // Must be cleared before accept, because done treats a close during a run as a press of Cancel.
  fRunning = false;
  QApplication::restoreOverrideCursor();
  QVMessageDlg(tr("Remote Database ready") + QStringLiteral("\n\n") +
                   tr("The remote copy of \"%1\" holds %2 contact(s) of the group \"%3\"; you now work on it. "
                      "Synchronize to bring your changes back.")
                       .arg(master)
                       .arg(copied)
                       .arg(fGroupName),
               TQVMsgDlgType::mtInformation, {mrOk});
  accept();
  return true;
}

// A user without the right to sync remotely does not get to see the wizard. exec blocks until it
// closes, so the local object lives long enough.
void ShowGoRemoteWizardWindow()
{
  if (!QVSyncUserMayRemoteSync())
    return;
  TfrmGoRemoteWizard wizard(QVDatamod(), QApplication::activeWindow());
  wizard.exec();
}
