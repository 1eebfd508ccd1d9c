/*
 * Runs the window that brings a Quorvane group and the user's Outlook contact folder together.
 * Both constructors end in build, which lays out the widgets and gives the run a progress object
 * that writes to them. The first showEvent loads the remembered group and collision choices, and
 * setGroup decides whether a sync may start. btnSyncClick calls the run directly; fRunning marks
 * that time, and done refuses to close the window during it. A close that goes through stores the
 * choices again.
 */
#include "OLContactSync.h"

#include "DuplicateActions.h"
#include "GroupPickers.h"
#include "OL.h"
#include "OLContactSyncRun.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The run gets a bare pointer to fDupAction, which stays owned here. As fDupAction is declared
// before fRun, it is destroyed after it.
TfrmOLContactSync::TfrmOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod ? aDatamod : QVDatamod()), fOLApp(aOLApp)
{
  fRegRdr = std::make_unique<TOLContactSyncRegRdr>(QVRecords().CurrentDBName);
  fDupAction = std::make_unique<TDupAction>(fDatamod);
  fRun = std::make_unique<TOLContactSyncRun>(fDatamod, fOLApp, fDupAction.get());
  build();
}

// aRegRdr and aRun must not be null, since build, showEvent and done use them unchecked.
// aDupAction may be null; pgCollision then stays null too.
TfrmOLContactSync::TfrmOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod,
                                     std::unique_ptr<TOLContactSyncRegRdr> aRegRdr,
                                     std::unique_ptr<TDupAction> aDupAction, std::unique_ptr<TOLContactSyncRun> aRun,
                                     QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod ? aDatamod : QVDatamod()), fOLApp(aOLApp), fRegRdr(std::move(aRegRdr)),
      fDupAction(std::move(aDupAction)), fRun(std::move(aRun))
{
  build();
}

void TfrmOLContactSync::build()
{
  setObjectName(QStringLiteral("frmOLContactSync"));
  setWindowTitle(tr("Quorvane / Outlook Sync"));
  auto *layout = new QVBoxLayout(this);
  pcMain = new QTabWidget(this);
  auto *main = new QWidget(pcMain);
  auto *mainLayout = new QVBoxLayout(main);
  gbRecentSync = new QGroupBox(tr("Recent Sync Info"), main);
  gbRecentSync->installEventFilter(this);
  auto *grid = new QGridLayout(gbRecentSync);
  grid->addWidget(new QLabel(tr("Last Sync Date/Time:"), gbRecentSync), 0, 0);
  lblLastSync = new QLabel(gbRecentSync);
  grid->addWidget(lblLastSync, 0, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Sync Group:"), gbRecentSync), 1, 0);
  lblSyncGroup = new QLabel(gbRecentSync);
  grid->addWidget(lblSyncGroup, 1, 1);
  btnSelectNewSyncGroup = new QPushButton(tr("Select &Group"), gbRecentSync);
  grid->addWidget(btnSelectNewSyncGroup, 1, 2);
  grid->addWidget(new QLabel(tr("Current Task:"), gbRecentSync), 2, 0);
  lblCurrentTask = new QLabel(gbRecentSync);
  grid->addWidget(lblCurrentTask, 2, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Progress:"), gbRecentSync), 3, 0);
  pbProgress = new QProgressBar(gbRecentSync);
  pbProgress->setRange(0, 100);
  pbProgress->setValue(0);
  grid->addWidget(pbProgress, 3, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  mainLayout->addWidget(gbRecentSync);
  memMessages = new QPlainTextEdit(main);
  memMessages->setReadOnly(true);
  memMessages->setAccessibleName(tr("Messages"));
  mainLayout->addWidget(memMessages, 1);
  pcMain->addTab(main, tr("Main"));
  if (fDupAction) {
    pgCollision = new TContactSyncCollisionPage(pcMain);
    pcMain->addTab(pgCollision, tr("Collision options"));
  }
  layout->addWidget(pcMain, 1);

  auto *buttons = new QHBoxLayout;
  btnSync = new QPushButton(tr("&Add / Update"), this);
  btnAbort = new QPushButton(tr("&Abort"), this);
  btnClearGUIDs = new QPushButton(tr("Clear GUIDs"), this);
  btnClearGUIDs->setVisible(false);
  btnClose = new QPushButton(tr("&Close"), this);
  buttons->addWidget(btnClearGUIDs);
  buttons->addStretch();
  for (QPushButton *b : {btnSync, btnAbort, btnClose})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  btnSync->setDefault(true);
  btnSync->setEnabled(false);
  btnAbort->setEnabled(false);

  fProgress = std::make_unique<TContactSyncWindowProgress>(lblCurrentTask, pbProgress, memMessages);
  fRun->SetProgress(fProgress.get());
  connect(btnSelectNewSyncGroup, &QPushButton::clicked, this, [this] { btnSelectNewSyncGroupClick(); });
  connect(btnSync, &QPushButton::clicked, this, [this] { btnSyncClick(); });
  connect(btnAbort, &QPushButton::clicked, this, [this] { btnAbortClick(); });
  connect(btnClearGUIDs, &QPushButton::clicked, this, [this] { btnClearGUIDsClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  resize(560, 440);
}

// Defined here because the header only forward declares types such as TDupAction that its
// unique_ptr members hold, and deleting them needs the full types.
TfrmOLContactSync::~TfrmOLContactSync() = default;

// Qt sends a show event each time the window is shown again, so fShown limits the loading to the
// first. The rights check has to come last: setGroup switches the sync button on and would undo
// the lock.
void TfrmOLContactSync::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  if (fShown)
    return;
  fShown = true;
  lblLastSync->setText(fRegRdr->LastSyncDateAsString());
  TQVADOConnection *con = fDatamod->DBConnection();
  if (!con || !con->Connected() || !con->ConnectErrors.isEmpty())
    memMessages->appendPlainText(tr("Unable to connect to database: ") + (con ? con->ConnectErrors : QString()));
  const int key = fRegRdr->GRKey();
  const QString name = fRegRdr->GroupName();
  // A stored group counts only with both key and name. Key 12 with an empty name opens the
  // chooser, just as key -1 does.
  if (key == -1 || name.isEmpty())
    btnSelectNewSyncGroupClick();
  else
    setGroup(key, name);
  if (pgCollision)
    pgCollision->Load(*fRegRdr);
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  if (con && con->Connected() && filler &&
      !TQVSecurity::GetWrite(filler->AreaRights(TQVRightsArea::Contacts))) {
    QVMessageDlg(tr("The current user does not have access to create new contacts.  The Outlook Contact Folder "
                    "Add/Update feature needs to be able to create new contacts.  Therefore, you be unable to use "
                    "the Add/Update feature.  Please contact your Quorvane Administrator to obtain access to create "
                    "contacts."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    btnSelectNewSyncGroup->setEnabled(false);
    btnSync->setEnabled(false);
    btnAbort->setEnabled(false);
  }
}

// The only place that changes the chosen group, so fields, label and buttons agree. Key 0 with the
// name Staff is accepted; key 5 with an empty name drops the earlier group and leaves -1, which
// btnSyncClick refuses.
void TfrmOLContactSync::setGroup(int aKey, const QString &aName)
{
  if (aKey >= 0 && !aName.isEmpty()) {
    fGRKey = aKey;
    fGroupName = aName;
    lblSyncGroup->setText(aName);
    btnSync->setEnabled(true);
    btnAbort->setEnabled(true);
    return;
  }
  fGRKey = -1;
  fGroupName.clear();
  lblSyncGroup->setText(QString());
  btnSync->setEnabled(false);
  btnAbort->setEnabled(false);
  memMessages->appendPlainText(tr("A Quorvane group must be selected before the Add / Update feature can be run"));
}

// The chooser works on copies, so cancelling leaves an earlier group in force. Cancelling with no
// group yet still calls setGroup, for its message that a group is needed.
void TfrmOLContactSync::btnSelectNewSyncGroupClick()
{
  int key = fGRKey;
  QString name = fGroupName;
  if (chooseGroup(key, name))
    setGroup(key, name);
  else if (fGRKey < 0)
    setGroup(-1, QString());
}

bool TfrmOLContactSync::chooseGroup(int &aKey, QString &aName)
{
  return SelectGroupWithName(tr("Please select a Quorvane group for use in the Outlook Contact Sync Utility."), aKey,
                             aName);
}

// Run works inside this call, so a click gets through meanwhile only if the run lets Qt handle
// events. fRunning and the disabled buttons keep such a click from starting a second run or
// changing the group.
void TfrmOLContactSync::btnSyncClick()
{
  if (fRunning || fGRKey < 0)
    return;
  // fRun was built with this same TDupAction, so the page has to set it up before Run.
  if (pgCollision)
    pgCollision->SetUpRun(fDupAction.get(), fDatamod);
  fRunning = true;
  // Clears the flag an earlier abort has left set; nothing else here resets it.
  fProgress->Stop = false;
  btnSync->setEnabled(false);
  btnSelectNewSyncGroup->setEnabled(false);
  btnClose->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = fRun->Run(fGRKey);
  QApplication::restoreOverrideCursor();
  fRunning = false;
  btnSync->setEnabled(true);
  btnSelectNewSyncGroup->setEnabled(true);
  btnClose->setEnabled(true);
  lblCurrentTask->setText(tr("Finished"));
  pbProgress->setValue(0);
  fRegRdr->SetLastSyncDate(QVDateTime::Now());
  lblLastSync->setText(fRegRdr->LastSyncDateAsString());
  memMessages->appendPlainText((fRun->Aborted() || !ok ? tr("Add / Update Process ... Aborted ")
                                                       : tr("Add / Update Process ... Completed Successfully ")) +
                               fRegRdr->LastSyncDateAsString());
}

// Asks first, then only leaves a request: the flag on the progress object and Abort on the run.
// btnSyncClick is still waiting for Run and does the clean-up and final message once it returns.
void TfrmOLContactSync::btnAbortClick()
{
  if (QVMessageDlg(tr("Stopping the Add / Update in the middle of the process will leave the process unfinished and "
                      "it will have to be started over.  Are you sure you want to end the Add / Update Process?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  QVMessageDlg(tr("The current task will be completed and the rest of the Add / Update Process will then be "
                  "skipped."),
               TQVMsgDlgType::mtInformation, {mrOk});
  fProgress->Stop = true;
  fRun->Abort();
}

void TfrmOLContactSync::btnClearGUIDsClick()
{
  fRun->ClearGUIDs();
  pbProgress->setValue(0);
}

void TfrmOLContactSync::ToggleClearGUIDs()
{
  btnClearGUIDs->setVisible(!btnClearGUIDs->isVisible());
}

bool TfrmOLContactSync::eventFilter(QObject *aObject, QEvent *aEvent)
{
  // The mask drops other modifiers, such as the keypad's, before comparing. Shift and Ctrl without
  // Alt do not equal all, so that press goes on to the box as usual.
  if (aObject == gbRecentSync && aEvent->type() == QEvent::MouseButtonPress) {
    auto *e = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if (e->button() == Qt::RightButton && (e->modifiers() & all) == all) {
      ToggleClearGUIDs();
      return true;
    }
  }
  return QDialog::eventFilter(aObject, aEvent);
}

void TfrmOLContactSync::done(int aResult)
{
  // A run under way finishes first; closing waits for it.
  if (fRunning)
    return;
  // Reached by the Close button, Escape and the title bar alike, whatever aResult is. With no
  // group chosen, -1 is stored and the next window opens the chooser.
  fRegRdr->SetGRKey(fGRKey);
  fRegRdr->SetGroupName(fGroupName);
  if (pgCollision)
    pgCollision->Save(*fRegRdr);
  QDialog::done(aResult);
}

bool ShowOutlookContactSyncWindow()
{
  // Declared before the form, so it is destroyed after it: the form keeps the bare OLApp pointer.
  TOL ol;
  QString email, name;
  // Without a login the window still opens and says why it cannot run.
  ol.LoginToOutlook(email, name);
  TfrmOLContactSync form(ol.OLApp());
  return form.exec() == QDialog::Accepted;
}
