/*
 * Pairs one GroupWise address book with one Quorvane group and runs the add and update process
 * between them. A run needs an association: a group whose members the user may modify and a book
 * that could be prepared. SetGroup and makeAssociation establish these, showAssociation brings
 * labels and buttons into line, and btnSyncClick passes the options to the run object and starts
 * it. The pairing is kept in the settings and restored when the dialog is first shown. fRunning
 * blocks closing and a second start while a run is under way.
 */
#include "GwAddrBookSync.h"

#include "DuplicateActions.h"
#include "GW.h"
#include "GroupPickers.h"
#include "GwAddrBookSyncRun.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives the user's directory name for the messages about missing rights, or an empty string when
// there is no data module or no directory connection.
QString directoryName(TQVDatamod *aDatamod)
{
  return aDatamod && aDatamod->LDAPCon() ? aDatamod->LDAPCon()->LDAPDN() : QString();
}

QLabel *box(const QString &aText, QWidget *aParent)
{
  auto *l = new QLabel(aText, aParent);
  l->setFrameShape(QFrame::Box);
  l->setAlignment(Qt::AlignCenter);
  l->setMargin(8);
  return l;
}

} // namespace

// ---------------------------------------------------------------------------

TfrmGWABSyncHelp::TfrmGWABSyncHelp(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmGWABSyncHelp"));
  setWindowTitle(tr("Add / Update Process Information"));
  auto *grid = new QGridLayout(this);
  // The two boxes take columns 0 and 2 and span two rows each. The column between them holds the
  // two directions: new entries go right into the group, changed contact data goes left into the
  // address book.
  grid->addWidget(box(tr("Selected GW Address Book"), this), 0, 0, 2, 1);
  grid->addWidget(box(tr("Quorvane"), this), 0, 2, 2, 1);
  auto *top = new QLabel(tr("New GW AB Entries") + QLatin1Char('\n') + tr("Get Added To:") + QLatin1Char('\n') +
                             tr("New Members to Selected QV Group") + QStringLiteral("\n\u2192"),
                         this);
  top->setAlignment(Qt::AlignCenter);
  auto *bottom = new QLabel(QStringLiteral("\u2190\n") + tr("Modified Contact Information") + QLatin1Char('\n') +
                                tr("Is Pushed To:") + QLatin1Char('\n') + tr("Corresponding GW AB Entries"),
                            this);
  bottom->setAlignment(Qt::AlignCenter);
  grid->addWidget(top, 0, 1);
  grid->addWidget(bottom, 1, 1);
  auto *close = new QPushButton(tr("&Close"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(close, 2, 2, Qt::AlignRight);
}

// ---------------------------------------------------------------------------

TfrmGwAddrBookSync::TfrmGwAddrBookSync(TGWApiAccountPtr aAccount, TQVDatamod *aDatamod, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod ? aDatamod : QVDatamod()), fAccount(std::move(aAccount))
{
  // By now fDatamod is the caller's data module or, when null was passed, the program's own. The
  // account was moved into fAccount, so aAccount must not be used in this body.
  setObjectName(QStringLiteral("frmGwAddrBookSync"));
  setWindowTitle(tr("GroupWise Address Book Add/Update"));
  // The settings object is created with the name of the current database, so the association
  // belongs to that database.
  fReg = std::make_unique<TGwAddrBookSyncRegRdr>(QVRecords().CurrentDBName);
  fDupAction = std::make_unique<TDupAction>(fDatamod);
  // The run gets a raw pointer to fDupAction, so that object has to exist first and must stay
  // alive as long as the run uses it.
  fRun = std::make_unique<TGwAddrBookSyncRun>(fDatamod, fAccount, fDupAction.get());

  auto *layout = new QVBoxLayout(this);
  pcMain = new QTabWidget(this);
  auto *main = new QWidget(pcMain);
  auto *grid = new QGridLayout(main);
  auto *bookLabel = new QLabel(tr("GroupWise Address Boo&k:"), main);
  cbBooks = new QComboBox(main);
  bookLabel->setBuddy(cbBooks);
  grid->addWidget(bookLabel, 0, 0);
  grid->addWidget(cbBooks, 0, 1);
  auto *groupLabel = new QLabel(tr("Quorvane Group:"), main);
  edGroupName = new QLineEdit(main);
  edGroupName->setReadOnly(true);
  groupLabel->setBuddy(edGroupName);
  btnGroupSelect = new QPushButton(tr("Select &Group"), main);
  grid->addWidget(groupLabel, 1, 0);
  grid->addWidget(edGroupName, 1, 1);
  grid->addWidget(btnGroupSelect, 1, 2);
  auto *assoc = new QGroupBox(tr("Current Association"), main);
  auto *assocGrid = new QGridLayout(assoc);
  assocGrid->addWidget(new QLabel(tr("Address Book:"), assoc), 0, 0);
  lblAssocBook = new QLabel(tr("none"), assoc);
  assocGrid->addWidget(lblAssocBook, 0, 1);
  assocGrid->addWidget(new QLabel(tr("Group:"), assoc), 1, 0);
  lblAssocGroup = new QLabel(tr("none"), assoc);
  assocGrid->addWidget(lblAssocGroup, 1, 1);
  assocGrid->setColumnStretch(1, 1);
  btnMakeAssociation = new QPushButton(tr("&Make Association"), assoc);
  btnBreakAssociation = new QPushButton(tr("&Break Association"), assoc);
  assocGrid->addWidget(btnMakeAssociation, 0, 2);
  assocGrid->addWidget(btnBreakAssociation, 1, 2);
  grid->addWidget(assoc, 2, 0, 1, 3);
  grid->addWidget(new QLabel(tr("Current Task:"), main), 3, 0);
  lblCurrentTask = new QLabel(main);
  grid->addWidget(lblCurrentTask, 3, 1, 1, 2);
  pbProgress = new QProgressBar(main);
  pbProgress->setRange(0, 100);
  pbProgress->setValue(0);
  grid->addWidget(pbProgress, 4, 0, 1, 3);
  memMessages = new QPlainTextEdit(main);
  memMessages->setReadOnly(true);
  memMessages->setAccessibleName(tr("Messages"));
  grid->addWidget(memMessages, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(5, 1);
  pcMain->addTab(main, tr("Main"));

  auto *options = new QWidget(pcMain);
  auto *optionsLayout = new QVBoxLayout(options);
  pgCollision = new TContactSyncCollisionPage(options);
  optionsLayout->addWidget(pgCollision);
  auto *question = new QLabel(tr("When adding contacts to GroupWise do you want company records to be created for "
                                 "contact's associated companies?  NOTE: selecting yes will slow the overall "
                                 "Add/Update process down."),
                              options);
  question->setWordWrap(true);
  optionsLayout->addWidget(question);
  cbPushCompanies = new QCheckBox(tr("Yes, create company records for contact's associated companies."), options);
  optionsLayout->addWidget(cbPushCompanies);
  optionsLayout->addStretch();
  pcMain->addTab(options, tr("Collision Options"));
  layout->addWidget(pcMain, 1);

  auto *buttons = new QHBoxLayout;
  btnMoreInfo = new QPushButton(tr("&More Info"), this);
  btnSync = new QPushButton(tr("&Add / Update"), this);
  btnStop = new QPushButton(tr("Stop Process"), this);
  btnClose = new QPushButton(tr("&Close"), this);
  buttons->addWidget(btnMoreInfo);
  buttons->addStretch();
  for (QPushButton *b : {btnSync, btnStop, btnClose})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  btnSync->setDefault(true);
  // These four wait for an association, a chosen group and book, or a run; the methods below
  // enable them when their condition is met.
  for (QPushButton *b : {btnMakeAssociation, btnBreakAssociation, btnSync, btnStop})
    b->setEnabled(false);

  // Wraps widgets built above, so it cannot be created earlier. The run gets only a raw pointer to
  // it.
  fProgress = std::make_unique<TContactSyncWindowProgress>(lblCurrentTask, pbProgress, memMessages);
  fRun->SetProgress(fProgress.get());
  connect(btnGroupSelect, &QPushButton::clicked, this, [this] { btnGroupSelectClick(); });
  connect(btnMakeAssociation, &QPushButton::clicked, this, [this] { btnMakeAssociationClick(); });
  connect(btnBreakAssociation, &QPushButton::clicked, this, [this] { btnBreakAssociationClick(); });
  connect(btnSync, &QPushButton::clicked, this, [this] { btnSyncClick(); });
  connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
  connect(btnMoreInfo, &QPushButton::clicked, this, [this] { btnMoreInfoClick(); });
  // Goes through done like every other way of closing, so the options are saved.
  connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  // Also fires when code changes the index: clearing the list or setting -1 disables the button
  // without further calls.
  connect(cbBooks, &QComboBox::currentIndexChanged, this, [this] {
    btnMakeAssociation->setEnabled(fSelectedGroupKey >= 0 && cbBooks->currentIndex() >= 0 && !fRunning);
  });
  resize(560, 460);
}

TfrmGwAddrBookSync::~TfrmGwAddrBookSync() = default;

// Refills the list from the account. An error is shown, but any names that were returned are still
// listed. The first book becomes the remembered name only if none is set, so a name from the
// settings is not overwritten.
void TfrmGwAddrBookSync::SetupAddressBooks()
{
  cbBooks->clear();
  QString error;
  const QStringList names = TGwAddrBookSyncRun::BookNames(fAccount, &error);
  if (!error.isEmpty())
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
  cbBooks->addItems(names);
  if (!names.isEmpty()) {
    cbBooks->setCurrentIndex(0);
    if (fSelectedGwAbName.isEmpty())
      fSelectedGwAbName = names.first();
  }
}

void TfrmGwAddrBookSync::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  // The rest reads the settings and may contact the account, so it must run once only; showing the
  // window again would throw away the user's choices.
  if (fShown)
    return;
  fShown = true;
  cbPushCompanies->setChecked(fReg->PushCompanyRecsToGW());
  // Checks the user's rights to the stored group again, so a group that may no longer be modified
  // is not selected.
  SetGroup(fReg->GroupKey());
  fSelectedGwAbName = fReg->GroupWiseABName();
  // SetupAddressBooks fills an empty fSelectedGwAbName with the first book. This copy still tells
  // whether a book had really been stored.
  const QString stored = fSelectedGwAbName;
  SetupAddressBooks();
  // The old pairing returns only if the group was accepted and the book still exists in the
  // account. Otherwise the user starts without an association.
  if (fSelectedGroupKey >= 0 && !stored.isEmpty() && cbBooks->findText(stored) >= 0) {
    cbBooks->setCurrentIndex(cbBooks->findText(stored));
    btnMakeAssociation->setEnabled(true);
    // The values have just come from the settings, so they are not written back.
    makeAssociation(false);
  }
  pgCollision->Load(*fReg);
}

// Starts by clearing the selection, so an unknown key or a refused group leaves none selected; -1
// stands for no group. An unknown key brings no message, missing rights do.
void TfrmGwAddrBookSync::SetGroup(int aKey)
{
  fSelectedGroupKey = -1;
  edGroupName->clear();
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVGroup *group = aKey >= 0 && filler && filler->GroupManager()
                        ? filler->GroupManager()->GroupList()->GroupByKey(aKey)
                        : nullptr;
  if (group) {
    const int rights = fDatamod->GetEffectiveRights(fDatamod->DBConnection(), aKey, QStringLiteral("NAME_MEMBER"));
    // The group is refused when the modify right is missing, unless the open database has no
    // security at all. Without a connection that exception does not apply.
    if (!TQVSecurity::GetModify(rights) && !(fDatamod->DBConnection() && !fDatamod->DBConnection()->Security())) {
      QVMessageDlg(tr("The current user, \"%1\" has not been given access to modify the members of this group.  "
                      "Please contact your Quorvane Administrator to obtain access to modify the members of this "
                      "group.")
                       .arg(directoryName(fDatamod)),
                   TQVMsgDlgType::mtInformation, {mrOk});
    } else {
      fSelectedGroupKey = aKey;
      edGroupName->setText(group->Description());
    }
  }
  // Needs both halves of the pair: an accepted group and a selected book.
  btnMakeAssociation->setEnabled(fSelectedGroupKey >= 0 && cbBooks->currentIndex() >= 0);
}

// The current key is passed in and changes only through the picker. A confirmed choice goes
// through SetGroup, so it gets the same rights check as a stored one.
void TfrmGwAddrBookSync::btnGroupSelectClick()
{
  int key = fSelectedGroupKey;
  if (SelectGroup(key, QString()))
    SetGroup(key);
}

// Derives both labels and both buttons from fAssociated. It must be called after each change of
// that flag, or Add / Update could be offered without a pair.
void TfrmGwAddrBookSync::showAssociation()
{
  lblAssocBook->setText(fAssociated ? fSelectedGwAbName : tr("none"));
  lblAssocGroup->setText(fAssociated ? edGroupName->text() : tr("none"));
  btnBreakAssociation->setEnabled(fAssociated);
  btnSync->setEnabled(fAssociated);
}

// Prepares the book that is selected in the list and, on success, records the pair. With
// aWriteSettings it is also stored for the next time the dialog opens. It relies on its callers to
// make sure that a group is selected.
bool TfrmGwAddrBookSync::makeAssociation(bool aWriteSettings)
{
  const QString book = cbBooks->currentText();
  QString error;
  if (book.isEmpty() || !TGwAddrBookSyncRun::PrepareBook(fAccount, book, error)) {
    QVMessageDlg(tr("There was a problem preparing the selected the GroupWise") + QLatin1Char('\n') +
                     tr("Address Book for the Add / Update Process.  You will") + QLatin1Char('\n') +
                     tr("need to try again or select a different Address Book."),
                 TQVMsgDlgType::mtError, {mrOk});
    // Deselects the book, which also disables Make Association through the list's change handler
    // until another one is picked. An earlier association is given up as well.
    cbBooks->setCurrentIndex(-1);
    fAssociated = false;
    showAssociation();
    return false;
  }
  fSelectedGwAbName = book;
  fAssociated = true;
  if (aWriteSettings) {
    fReg->SetGroupKey(fSelectedGroupKey);
    fReg->SetGroupWiseABName(book);
  }
  showAssociation();
  return true;
}

void TfrmGwAddrBookSync::btnMakeAssociationClick()
{
  if (fSelectedGroupKey >= 0)
    makeAssociation(true);
}

// Removes the pair from the settings and then from the dialog. The group is cleared too, so the
// user has to select one again before a new association can be made; the book stays selected in
// the list.
void TfrmGwAddrBookSync::btnBreakAssociationClick()
{
  if (QVMessageDlg(tr("Do you want to break the association for the currently selected") + QStringLiteral("\n\r") +
                       tr("GroupWise Address Book and Quorvane Group, for the database") + QStringLiteral("\n\r") +
                       tr("that is currently open?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  fReg->BreakAssociation();
  edGroupName->clear();
  fSelectedGroupKey = -1;
  fAssociated = false;
  showAssociation();
  btnMakeAssociation->setEnabled(false);
}

// The options are taken over once, before the run starts. The call to Run blocks until the process
// has finished or was stopped, and the code after it brings the dialog back to its idle state.
void TfrmGwAddrBookSync::btnSyncClick()
{
  if (fRunning || !fAssociated || fSelectedGroupKey < 0 || fSelectedGwAbName.isEmpty())
    return;
  pgCollision->SetUpRun(fDupAction.get(), fDatamod);
  fRun->FindTitleAndDepartment();
  fRun->SetPushCompanies(cbPushCompanies->isChecked());
  fRunning = true;
  // btnStopClick leaves this flag set, so it has to be cleared before another run.
  fProgress->Stop = false;
  btnStop->setEnabled(true);
  // Close and everything that could change the pair is locked, because the run works with the key
  // and the name it was given.
  for (QPushButton *b : {btnSync, btnClose, btnGroupSelect, btnMakeAssociation, btnBreakAssociation})
    b->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = fRun->Run(fSelectedGroupKey, fSelectedGwAbName);
  QApplication::restoreOverrideCursor();
  fRunning = false;
  btnStop->setEnabled(false);
  pbProgress->setValue(0);
  lblCurrentTask->setText(tr("Finished"));
  // A false result is reported as aborted, whatever the reason; details are in the messages above
  // it.
  memMessages->appendPlainText(ok ? tr("Add / Update Process ... Completed Successfully")
                                  : tr("Add / Update Process ... Aborted"));
  // All five can be enabled without further tests, because the checks at the top let a run start
  // only with a valid pair.
  for (QPushButton *b : {btnSync, btnClose, btnGroupSelect, btnMakeAssociation, btnBreakAssociation})
    b->setEnabled(true);
  // The run's messages stay readable; the user closes the window.
}

// Asks first, then explains that the current task will still be completed. The stop is a request,
// not an interruption: the run ends at a point of its own choosing.
void TfrmGwAddrBookSync::btnStopClick()
{
  if (QVMessageDlg(tr("Stopping the Add / Update in the middle of the process will leave") + QStringLiteral("\n\r") +
                       tr("the process unfinished and it will have to be started over.") + QStringLiteral("\n\r") +
                       tr("Are you sure you want to end the Add / Update Process?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  QVMessageDlg(tr("The current task will be completed and the rest") + QStringLiteral("\n\r") +
                   tr("of the Add / Update Process will then be skipped."),
               TQVMsgDlgType::mtInformation, {mrOk});
  // Both are told: the progress object through its flag, the run through its own method.
  fProgress->Stop = true;
  fRun->Stop();
}

void TfrmGwAddrBookSync::btnMoreInfoClick()
{
  TfrmGWABSyncHelp help(this);
  help.exec();
}

void TfrmGwAddrBookSync::done(int aResult)
{
  // Close requests such as Escape are ignored during a run, so the objects that Run uses stay
  // alive.
  if (fRunning)
    return;
  // The options are saved for any result, so leaving with Escape keeps them too. The association
  // is not written here; it was stored when it was made.
  fReg->SetPushCompanyRecsToGW(cbPushCompanies->isChecked());
  pgCollision->Save(*fReg);
  QDialog::done(aResult);
}

// Three conditions lead to the dialog: a data module with its filler, the right to create
// contacts, and a successful GroupWise login.
void ShowGwAddrBookSyncWindow()
{
  TQVDatamod *dm = QVDatamod();
  TQVDBDataFiller *filler = dm ? dm->DataFiller() : nullptr;
  // A missing data module or filler is treated like a missing right and gives the same message.
  if (!filler || !TQVSecurity::GetWrite(filler->AreaRights(TQVRightsArea::Contacts))) {
    QVMessageDlg(QCoreApplication::translate(
                     "TfrmGwAddrBookSync",
                     "The current user, \"%1\" does not have access to create new contacts.  The GroupWise Address "
                     "Book Add/Update feature needs to be able to create new contacts.  Therefore, you be unable to "
                     "use the Add/Update feature.  Please contact your Quorvane Administrator to obtain access to "
                     "create contacts.")
                     .arg(directoryName(dm)),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  QString email, name;
  // A login that fails or is cancelled ends here without a message from this function.
  if (!TGW::LoginToGW(email, name))
    return;
  // No data module is passed, so the constructor uses the program's own, the same one that was
  // checked above.
  TfrmGwAddrBookSync form(TGW::Account());
  form.exec();
}
