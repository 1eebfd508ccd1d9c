/*
 * Leads the user page by page to a new database and has the data module create it. The pages sit
 * in a stacked widget whose current index is the wizard's navigation state: NextClick and
 * BackClick pick the neighbouring page and showPage puts it into effect. Finish runs
 * createDatabase on the GUI thread, where two small adapters pass the data module's progress to
 * the bar and the task label. The connection values are copied into members just before creation,
 * and ShowDBCreationWizardWindow hands them to its caller on success. InitForm has to run between
 * construction and exec.
 */
#include "DBCreationWiz.h"

#include "DBUpdateWiz.h"
#include "GetDBConnInfoFrame.h"
#include "QVBusyCursor.h"
#include "QVDB.h"
#include "QVDataModule.h"
#include "QVPrompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <exception>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The size is taken from the label's own font, so the heading follows the user's font setting: a
// 10 point font gives a 12 point heading.
QLabel *heading(QWidget *aParent, const QString &aText)
{
  auto *label = new QLabel(aText, aParent);
  QFont f = label->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  label->setFont(f);
  label->setWordWrap(true);
  return label;
}

// Lets the data module drive a QProgressBar through its own progress interface. The bar is
// borrowed, not owned, so it must outlive the adapter; createDatabase keeps the adapter on its
// stack for the length of one call.
class WizardBar : public TQVDBProgressBar
{
public:
  explicit WizardBar(QProgressBar *aBar) : fBar(aBar) {}
  int Max() const override { return fBar->maximum(); }
  // The range starts at 0, so a position equal to Max means a full bar.
  void SetMax(int aValue) override { fBar->setRange(0, aValue); }
  int Position() const override { return fBar->value(); }
  void SetPosition(int aValue) override
  {
    fBar->setValue(aValue);
    // Creation runs on the GUI thread, so the bar would not repaint until the end without this. It
    // also delivers pending clicks, which is why createDatabase disables the buttons first.
    QCoreApplication::processEvents();
  }

private:
  QProgressBar *fBar;
};

// The counterpart of WizardBar for the task text; it borrows its label in the same way and handles
// pending events after each change so that the text shows at once.
class WizardLabel : public TQVDBTaskLabel
{
public:
  explicit WizardLabel(QLabel *aLabel) : fLabel(aLabel) {}
  void SetText(const QString &aText) override
  {
    fLabel->setText(aText);
    QCoreApplication::processEvents();
  }

private:
  QLabel *fLabel;
};

} // namespace

// The data module is borrowed and may be null; createDatabase then returns without doing anything.
TfrmDBCreationWiz::TfrmDBCreationWiz(TQVDatamod *aDatamod, QWidget *aParent) : QDialog(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmDBCreationWiz"));
  setWindowTitle(tr("Database Creation Wizard"));
  createWidgets();
}

// The order of the addWidget calls on pcMain is a rule, not a matter of taste: each page's index
// must equal its TPage value, because CurrentPage and showPage convert between the two directly. A
// new page needs its enum value at the same place.
void TfrmDBCreationWiz::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  pcMain = new QStackedWidget(this);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  layout->addWidget(pcMain, 1);

  auto *intro = new QWidget(pcMain);
  intro->setObjectName(QStringLiteral("tsIntro"));
  auto *il = new QVBoxLayout(intro);
  il->addWidget(heading(intro, tr("Welcome to the Quorvane Database Creation Wizard")));
  auto *introText = new QLabel(tr("The Quorvane Database Creation Wizard will guide you through the ") +
                                   QLatin1Char('\n') + tr("process of creating a new database."),
                               intro);
  il->addWidget(introText);
  il->addStretch(1);
  pcMain->addWidget(intro);

  frmSecurity = new TfrmDBWizSecurity(pcMain);
  // Security needs a directory server; a new database works without one
  // until the administrator adds it.
  frmSecurity->rbNoSecurity->setChecked(true);
  pcMain->addWidget(frmSecurity);
  frmMDP = new TfrmDBWizMDP(pcMain);
  pcMain->addWidget(frmMDP);

  auto *info = new QWidget(pcMain);
  info->setObjectName(QStringLiteral("tsDBInfo"));
  auto *dl = new QVBoxLayout(info);
  dl->addWidget(heading(info, tr("Where do you want to store your database?")));
  frmDBInfo = new TfrmGetDBConnInfoFrame(info);
  frmDBInfo->setObjectName(QStringLiteral("frmDBInfo"));
  dl->addWidget(frmDBInfo, 1);
  pcMain->addWidget(info);

  auto *progress = new QWidget(pcMain);
  progress->setObjectName(QStringLiteral("tsProgress"));
  auto *pl = new QVBoxLayout(progress);
  lblProgressHeading = heading(progress, readyText());
  pl->addWidget(lblProgressHeading);
  auto *taskRow = new QHBoxLayout;
  lblTaskCaption = new QLabel(tr("Task:"), progress);
  lblTask = new QLabel(progress);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  taskRow->addWidget(lblTaskCaption);
  taskRow->addWidget(lblTask, 1);
  pl->addLayout(taskRow);
  pbCreate = new QProgressBar(progress);
  pbCreate->setObjectName(QStringLiteral("pbCreate"));
  pl->addWidget(pbCreate);
  pl->addStretch(1);
  pcMain->addWidget(progress);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnBack = new QPushButton(tr("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(tr("&Next >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnNext, &QPushButton::clicked, this, &TfrmDBCreationWiz::NextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmDBCreationWiz::BackClick);
  // Cancel ends exec with Rejected, so ShowDBCreationWizardWindow returns false and leaves the
  // caller's strings as they were.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 480);
}

// Puts the connection frame into its create mode, hides the task row and the bar until creation
// starts, and opens the first page. showPage also sets the button states, which createWidgets
// leaves at their defaults.
void TfrmDBCreationWiz::InitForm()
{
  frmDBInfo->SetDisplayMode(cidm_Create);
  frmDBInfo->InitComponentSizes();
  showProgressControls(false);
  showPage(tsIntro);
}

TfrmDBCreationWiz::TPage TfrmDBCreationWiz::CurrentPage() const
{
  return static_cast<TPage>(pcMain->currentIndex());
}

QString TfrmDBCreationWiz::readyText()
{
  return tr("The Database Creation Wizard is ready to create your new database.  Click Finish to begin.");
}

// Switches the last page between waiting and running. The heading changes with the controls, so
// the two cannot disagree.
void TfrmDBCreationWiz::showProgressControls(bool aShow)
{
  lblProgressHeading->setText(aShow ? tr("The Database Creation Wizard is creating your new database.")
                                    : readyText());
  lblTaskCaption->setVisible(aShow);
  lblTask->setVisible(aShow);
  pbCreate->setVisible(aShow);
}

// Changes the page together with everything that depends on it: the Back state, the caption of
// Next and the focus. It does not enable btnNext, so code that disabled that button has to enable
// it again itself.
void TfrmDBCreationWiz::showPage(TPage aPage)
{
  pcMain->setCurrentIndex(aPage);
  btnBack->setEnabled(aPage != tsIntro);
  btnNext->setText(aPage == tsProgress ? tr("&Finish") : tr("&Next >"));
  // Focus goes to the field the user is expected to fill in; the pages without input give it to
  // the Next button.
  switch (aPage) {
  case tsSecurity:
    (frmSecurity->AddSecurity() ? frmSecurity->rbAddSecurity : frmSecurity->rbNoSecurity)->setFocus();
    break;
  case tsMDP:
    frmMDP->medMDP->setFocus();
    break;
  case tsDBInfo:
    frmDBInfo->SetProviderFocus();
    break;
  default:
    btnNext->setFocus();
    break;
  }
}

// A page that fails its check stays in front, since showPage is then not called. On the last page
// the same button starts the creation.
void TfrmDBCreationWiz::NextClick()
{
  switch (CurrentPage()) {
  case tsIntro:
    showPage(tsSecurity);
    break;
  case tsSecurity:
    // The password page is passed over when no security is wanted: the indexes run 0, 1, 3, 4
    // instead of 0, 1, 2, 3, 4.
    showPage(frmSecurity->AddSecurity() ? tsMDP : tsDBInfo);
    break;
  case tsMDP:
    if (frmMDP->PasswordMatches())
      showPage(tsDBInfo);
    break;
  case tsDBInfo:
    if (frmDBInfo->DBInfoValid())
      showPage(tsProgress);
    break;
  case tsProgress:
    createDatabase();
    break;
  }
}

void TfrmDBCreationWiz::BackClick()
{
  switch (CurrentPage()) {
  case tsIntro:
    break;
  case tsSecurity:
    showPage(tsIntro);
    break;
  case tsMDP:
    showPage(tsSecurity);
    break;
  case tsDBInfo:
    // Must mirror the choice made in NextClick, or Back would lead to a password page the user
    // never saw.
    showPage(frmSecurity->AddSecurity() ? tsMDP : tsSecurity);
    break;
  case tsProgress:
    showPage(tsDBInfo);
    break;
  }
}

// Runs the creation and ends in one of three ways: accept on success, reject after an exception,
// or a return to the connection page when the data module reports failure, so that the user can
// correct the entries.
void TfrmDBCreationWiz::createDatabase()
{
  if (!fDatamod)
    return;
  // Declared outside the inner block because the result is needed after it. The block ends the
  // life of the busy cursor object before the dialog closes or changes page.
  bool created = false;
  {
    TQVBusyCursor busy;
    // The progress adapters handle events during the creation, so a second click on Finish could
    // otherwise start this method again inside itself.
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    btnCancel->setEnabled(false);
    showProgressControls(true);
    pbCreate->setValue(0);
    // Copied to the members first, so the accessors return the very values that are passed to
    // CreateDatabase.
    fProvider = frmDBInfo->GetProviderTextFromRadioButtons();
    fServer = frmDBInfo->GetServer();
    fUsername = frmDBInfo->GetUsername();
    fPassword = frmDBInfo->GetPassword();
    fDBName = frmDBInfo->GetDBName();
    // The master password secures the database only when security was
    // chosen; a password typed before "Do Not Add Security" is dropped.
    const QString mdp = frmSecurity->AddSecurity() ? frmMDP->medMDP->text() : QString();
    WizardBar bar(pbCreate);
    WizardLabel label(lblTask);
    // Kept for comparison: if LastMessage differs after a failure, the data module has recorded
    // something new.
    const QString before = fDatamod->LastMessage();
    try {
      created =
          fDatamod->CreateDatabase(fProvider, fServer, fUsername, fPassword, fDBName, mdp, &bar, &label, false);
    } catch (const std::exception &e) {
      // An exception ends the whole wizard, unlike a plain false result. The early return skips
      // the code after the block, so Cancel is enabled again here.
      lblTask->setText(tr("(Database connection failed.)"));
      pbCreate->setValue(0);
      btnCancel->setEnabled(true);
      const QString gap = QStringLiteral("\n\r\n\r");
      QVMessageDlg(tr("A database connection error has occurred: ") + gap + QString::fromLocal8Bit(e.what()) +
                       QLatin1Char('.') + gap + tr("The new database wizard must now exit.  Please verify ") +
                       tr("the connection entries and try again."),
                   TQVMsgDlgType::mtWarning, {mrOk});
      reject();
      return;
    }
    if (!created) {
      // The data module says nothing when the target already holds a
      // database of this system; it is left as it was.
      TQVADOConnection *con = fDatamod->DBConnection();
      QString err;
      // The order of the tests matters: the query runs only on a connection that exists and is
      // open. If QV_UTIL can be read, the target already holds a database.
      const bool existing = con && con->Connected() && con->ExecuteSQL(QStringLiteral("select * from QV_UTIL"), err);
      // Stays empty when the data module has a UI and its message has changed; no second message
      // box is then shown for the same failure.
      QString why;
      // The text names the database, or the server entry when no database name was given.
      if (existing)
        why = tr("The database \"%1\" already holds a Quorvane database.  It was left unchanged.  Please enter "
                 "another database name or file to create a new database.")
                  .arg(fDBName.isEmpty() ? fServer : fDBName);
      else if (fDatamod->LastMessage() == before || !fDatamod->UI())
        why = tr("The database could not be created.") +
              (fDatamod->LastMessage().isEmpty() ? QString() : QStringLiteral("\n\n") + fDatamod->LastMessage());
      lblTask->setText(tr("(Database creation failed.)"));
      pbCreate->setValue(0);
      if (!why.isEmpty())
        QVMessageDlg(why, TQVMsgDlgType::mtWarning, {mrOk});
    }
  }
  btnNext->setEnabled(true);
  btnCancel->setEnabled(true);
  if (created) {
    accept();
    return;
  }
  // Back to the connection page; showPage also enables Back again, which was disabled for the run.
  showProgressControls(false);
  showPage(tsDBInfo);
}

// The five strings are written only after Accepted. They are copied out before the wizard, a local
// object, is destroyed.
bool ShowDBCreationWizardWindow(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                                QString &aPassword)
{
  TfrmDBCreationWiz wizard(QVDatamod(), QApplication::activeWindow());
  wizard.InitForm();
  if (wizard.exec() != QDialog::Accepted)
    return false;
  aProvider = wizard.Provider();
  aServer = wizard.Server();
  aUserName = wizard.Username();
  aDBName = wizard.DBName();
  aPassword = wizard.Password();
  return true;
}
