/*
 * Leads the user through updating an older database, adding security to the open one, or both, and
 * then does the work on the last page. The caller creates the wizard, calls InitForm to set the
 * kind of work and the database name, and runs it; nextId then picks the pages from that kind and
 * from the security choice. Finish reaches accept, which calls run instead of closing. run reads
 * the choice and password from the pages, lends the bar and label to TQVAddSecurity and keeps its
 * error text, and closeClick turns that text into the dialog result.
 */
#include "DBUpdateWiz.h"

#include "QVAddSecurity.h"
#include "QVDB.h"
#include "QVPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// NoFocus keeps these texts out of the tab order, so Tab goes straight to the entries and buttons.
// The parent widget owns the memo.
QPlainTextEdit *readOnlyMemo(QWidget *aParent, const QString &aText, const QString &aName)
{
  auto *memo = new QPlainTextEdit(aParent);
  memo->setObjectName(aName);
  memo->setReadOnly(true);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setFocusPolicy(Qt::NoFocus);
  memo->setPlainText(aText);
  return memo;
}

// An empty text is allowed: the intro and progress headings start out blank and get their wording
// from applyNames.
QLabel *heading(QWidget *aParent, const QString &aText)
{
  auto *label = new QLabel(aText, aParent);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  label->setWordWrap(true);
  return label;
}

// The wizard's own bar and task text, lent to the schema step.
class WizardBar : public TQVDBProgressBar
{
public:
  // The adapter does not own the bar; the progress page does.
  explicit WizardBar(QProgressBar *aBar) : fBar(aBar) {}
  int Max() const override { return fBar->maximum(); }
  void SetMax(int aValue) override { fBar->setRange(0, aValue); }
  int Position() const override { return fBar->value(); }
  void SetPosition(int aValue) override
  {
    fBar->setValue(aValue);
    // The schema work runs inside one call on the GUI thread, so the event loop is idle until it
    // returns. Without this the bar would not repaint during the work.
    QCoreApplication::processEvents();
  }

private:
  QProgressBar *fBar;
};

class WizardLabel : public TQVDBTaskLabel
{
public:
  explicit WizardLabel(QLabel *aLabel) : fLabel(aLabel) {}
  void SetText(const QString &aText) override
  {
    fLabel->setText(aText);
    // Lets the new task text appear at once, for the same reason as in WizardBar.
    QCoreApplication::processEvents();
  }

private:
  QLabel *fLabel;
};

} // namespace

// ---------------------------------------------------------------------------

TfrmDBWizSecurity::TfrmDBWizSecurity(QWidget *aParent) : QWizardPage(aParent)
{
  setObjectName(QStringLiteral("tsSecurity"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(heading(this, tr("Do you want your database to have security?")));
  auto *group = new QGroupBox(tr("Security"), this);
  group->setObjectName(QStringLiteral("rgSecurity"));
  auto *g = new QVBoxLayout(group);
  rbAddSecurity = new QRadioButton(tr("Add Security to Database"), group);
  rbAddSecurity->setObjectName(QStringLiteral("rbAddSecurity"));
  rbNoSecurity = new QRadioButton(tr("Do Not Add Security to Database"), group);
  rbNoSecurity->setObjectName(QStringLiteral("rbNoSecurity"));
  // Security is the preselected answer, so a user who just presses Next goes on to the password
  // page.
  rbAddSecurity->setChecked(true);
  g->addWidget(rbAddSecurity);
  g->addWidget(rbNoSecurity);
  layout->addWidget(group);
  layout->addWidget(readOnlyMemo(
      this,
      tr("The first thing you need to decide about your database is whether or not it is going to have security.  If "
         "you choose to add security to your database you will need to make sure you have access to the Quorvane "
         "Database Administrator, because you will need to setup all the security settings."),
      QStringLiteral("memSecurity")));
}

// Read twice: by nextId to choose the following page, and by run to decide whether the password is
// used.
bool TfrmDBWizSecurity::AddSecurity() const
{
  return rbAddSecurity->isChecked();
}

// ---------------------------------------------------------------------------

TfrmDBWizMDP::TfrmDBWizMDP(QWidget *aParent) : QWizardPage(aParent)
{
  setObjectName(QStringLiteral("tsMDP"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(heading(this, tr("Your new database needs a Master Database Password")));
  layout->addWidget(readOnlyMemo(
      this,
      tr("Every database with security turned on needs a Master Database Password.  The MDP is used by the "
         "Quorvane Database Administrator program to verify that the person attempting to use the program has "
         "access to do so.  The password is encrypted and stored in the database, so the password can be "
         "different for different databases.  It is very important that you do NOT give the MDP to anyone who is "
         "not allowed to use the Database Administrator.  Furthermore, it is very important that you do NOT forget "
         "the MDP.") +
          QStringLiteral("\n\n") +
          tr("Note: As with most passwords, the MDP should be a good password.  A good password, by definition, "
             "should have more than 8 characters, should contain some combination of numbers, letters, and/or "
             "special characters."),
      QStringLiteral("memMDP")));
  auto *grid = new QGridLayout;
  medMDP = new QLineEdit(this);
  medMDP->setObjectName(QStringLiteral("medMDP"));
  medMDP->setEchoMode(QLineEdit::Password);
  medMDP2 = new QLineEdit(this);
  medMDP2->setObjectName(QStringLiteral("medMDP2"));
  medMDP2->setEchoMode(QLineEdit::Password);
  auto *l1 = new QLabel(tr("Master Database Password:"), this);
  auto *l2 = new QLabel(tr("Confirm Master Database Password:"), this);
  l1->setBuddy(medMDP);
  l2->setBuddy(medMDP2);
  grid->addWidget(l1, 0, 0);
  grid->addWidget(medMDP, 0, 1);
  grid->addWidget(l2, 1, 0);
  grid->addWidget(medMDP2, 1, 1);
  layout->addLayout(grid);
}

// The wizard calls this each time the page is reached by Next, so typing can start in the first
// password field.
void TfrmDBWizMDP::initializePage()
{
  medMDP->setFocus();
}

// PasswordProblems gets both entries and answers with text for the user; an empty answer means
// they pass. The message box is shown here, so callers only need the result.
bool TfrmDBWizMDP::PasswordMatches()
{
  const QString problems = TQVAddSecurity::PasswordProblems(medMDP->text(), medMDP2->text());
  if (problems.isEmpty())
    return true;
  QVMessageDlg(problems, TQVMsgDlgType::mtError, {mrOk});
  return false;
}

// The wizard calls this on Next, and false keeps the user on the page. The password is checked
// first, so the directory question comes up only once both entries are in order.
bool TfrmDBWizMDP::validatePage()
{
  if (!PasswordMatches())
    return false;
  // A secured database names the directory its users log in to, so one
  // must be set up before security is added.
  auto *wiz = qobject_cast<TfrmDBUpdateWiz *>(wizard());
  // The directory check needs a data module; without one the page accepts a good password alone.
  TQVDatamod *datamod = QVDatamod();
  if (!wiz || !datamod)
    return true;
  TQVAddSecurity work(datamod);
  QString server;
  int port = 0;
  // Only the yes or no matters here; server and port are not read afterwards.
  if (work.DirectoryServer(server, port))
    return true;
  // The data module may have no UI, or a UI without a directory form. Either way login is null and
  // the page ends with the message below.
  TQVLDAPLoginUI *login = datamod->UI() ? datamod->UI()->LDAPLoginUI() : nullptr;
  // The order matters: the form is shown first, and only if it was confirmed is the directory
  // looked up again. A confirmed form that still leaves no directory server does not let the user
  // pass.
  if (login && login->GetDirectoryInformation() && work.DirectoryServer(server, port))
    return true;
  QVMessageDlg(tr("Security needs the directory that its users log in to.  Enter the directory settings, then go "
                  "on."),
               TQVMsgDlgType::mtError, {mrOk});
  return false;
}

// ---------------------------------------------------------------------------

TfrmDBUpdateWiz::TfrmDBUpdateWiz(TQVDatamod *aDatamod, QWidget *aParent) : QWizard(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmDBUpdateWiz"));
  setWindowTitle(tr("Add Security Wizard"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, false);
  setOption(QWizard::HaveCustomButton1, true);
  setButtonText(QWizard::BackButton, tr("< &Back"));
  setButtonText(QWizard::NextButton, tr("&Next >"));
  setButtonText(QWizard::CancelButton, tr("&Cancel"));
  setButtonText(QWizard::FinishButton, tr("&Finish"));
  setButtonText(QWizard::CustomButton1, tr("&Close"));
  // A custom button appears only if it is listed here as well as enabled by HaveCustomButton1.
  // Close stands next to Finish because run swaps one for the other.
  setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton,
                   QWizard::CustomButton1, QWizard::CancelButton});
  // Close stays hidden and disabled until run has finished.
  button(QWizard::CustomButton1)->hide();
  button(QWizard::CustomButton1)->setEnabled(false);
  connect(this, &QWizard::customButtonClicked, this, [this](int aWhich) {
    if (aWhich == QWizard::CustomButton1)
      closeClick();
  });
  // The pages must exist before applyNames, which writes into their headings and memos.
  createPages();
  applyNames();
  resize(560, 420);
}

void TfrmDBUpdateWiz::createPages()
{
  auto *intro = new QWizardPage(this);
  intro->setObjectName(QStringLiteral("tsIntro"));
  auto *il = new QVBoxLayout(intro);
  lblIntroHeading = heading(intro, QString());
  il->addWidget(lblIntroHeading);
  memIntro = readOnlyMemo(intro, QString(), QStringLiteral("memIntro"));
  il->addWidget(memIntro);
  auto *dbRow = new QHBoxLayout;
  dbRow->addWidget(new QLabel(tr("Current Database:"), intro));
  lblDB = new QLabel(tr("none"), intro);
  lblDB->setObjectName(QStringLiteral("lblDB"));
  QFont f = lblDB->font();
  f.setBold(true);
  lblDB->setFont(f);
  dbRow->addWidget(lblDB, 1);
  il->addLayout(dbRow);
  setPage(tsIntro, intro);

  pgSecurity = new TfrmDBWizSecurity(this);
  setPage(tsSecurity, pgSecurity);
  pgMDP = new TfrmDBWizMDP(this);
  setPage(tsMDP, pgMDP);

  auto *progress = new QWizardPage(this);
  progress->setObjectName(QStringLiteral("tsProgress"));
  // Makes the wizard offer Finish on this page, in step with nextId, which returns -1 here.
  progress->setFinalPage(true);
  auto *pl = new QVBoxLayout(progress);
  lblProgressHeading = heading(progress, QString());
  pl->addWidget(lblProgressHeading);
  memProgress = readOnlyMemo(progress, QString(), QStringLiteral("memProgress"));
  pl->addWidget(memProgress);
  auto *taskRow = new QHBoxLayout;
  lblTaskCaption = new QLabel(tr("Task:"), progress);
  lblTask = new QLabel(progress);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  lblTask->setWordWrap(true);
  taskRow->addWidget(lblTaskCaption);
  taskRow->addWidget(lblTask, 1);
  pl->addLayout(taskRow);
  pbMain = new QProgressBar(progress);
  pbMain->setObjectName(QStringLiteral("pbMain"));
  pl->addWidget(pbMain);
  // The caption and bar stay out of sight while the page only announces the work; run shows them
  // for its duration.
  lblTaskCaption->hide();
  pbMain->hide();
  setPage(tsProgress, progress);
}

// Call this before exec: until then the type is utSecurity and no database name is known. The name
// comes from GetDatabaseName when security is added to the open database and from
// GetOldDataBaseName for the updates. run later passes it to UpdateDB, so it is more than a label;
// with no name the label says "none" while the stored string stays empty.
void TfrmDBUpdateWiz::InitForm(TUpdateType aUpdateType)
{
  fUpdateType = aUpdateType;
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  fCurrentDBName = fDatamod ? (aUpdateType == utSecurity ? fDatamod->GetDatabaseName(con)
                                                         : fDatamod->GetOldDataBaseName(con))
                            : QString();
  lblDB->setText(fCurrentDBName.isEmpty() ? tr("none") : fCurrentDBName);
  setStartId(tsIntro);
  applyNames();
}

// Runs once from the constructor with the default type and again from InitForm, so each text that
// depends on the type has to be set for both cases here.
void TfrmDBUpdateWiz::applyNames()
{
  // One name throughout, the one of the work it does.
  const bool security = fUpdateType == utSecurity;
  setWindowTitle(security ? tr("Add Security Wizard") : tr("Database Update Wizard"));
  lblIntroHeading->setText(security ? tr("Welcome to the Quorvane Add Security Wizard")
                                    : tr("Welcome to the Quorvane Database Update Wizard"));
  memIntro->setPlainText(
      (security ? tr("The Quorvane Add Security Wizard will guide you through the process of adding security to "
                     "your database.")
                : tr("The Quorvane Database Update Wizard will guide you through the process of updating your "
                     "database for use with Quorvane.")) +
      QStringLiteral("\n\n") +
      tr("NOTE:  In this wizard you will have the option of adding security to your database.  It is very "
         "important to know that once security has been added to a database it can not be removed from the "
         "database.  The name of the database that will have security added to it is listed below.  Please "
         "verify that this is the correct database."));
  lblProgressHeading->setText(security ? tr("The Add Security Wizard is Adding Security to your Database")
                                       : tr("The Database Update Wizard is Updating your Database"));
  memProgress->setPlainText(security ? tr("Quorvane has collected all the information it needs to add security to "
                                          "your database.  Simply click finish to begin the process.")
                                     : tr("Quorvane has collected all the information it needs to update your "
                                          "database.  Simply click finish to begin the process."));
}

// The page ids give these routes: utUpdate goes 0, 3; utSecurity goes 0, 2, 3; utUpdateSecurity
// goes 0, 1, 2, 3 with security chosen and 0, 1, 3 without. The choice page is thus seen only when
// there is a choice to make. The -1 tells QWizard that no page follows.
int TfrmDBUpdateWiz::nextId() const
{
  switch (currentId()) {
  case tsIntro:
    return fUpdateType == utUpdateSecurity ? tsSecurity : fUpdateType == utUpdate ? tsProgress : tsMDP;
  case tsSecurity:
    return pgSecurity->AddSecurity() ? tsMDP : tsProgress;
  case tsMDP:
    return tsProgress;
  default:
    return -1;
  }
}

// The base method is not called, because it would close the wizard before the outcome could be
// shown. After the first run a further call does nothing.
void TfrmDBUpdateWiz::accept()
{
  if (!fRan)
    run();
}

void TfrmDBUpdateWiz::reject()
{
  if (fRan)
    closeClick();
  else
    QWizard::reject();
}

void TfrmDBUpdateWiz::run()
{
  // Set before any events are processed, so a second Finish arriving during the work cannot start
  // it again.
  fRan = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton})
    button(b)->setEnabled(false);
  lblTaskCaption->show();
  pbMain->show();
  // A range of 0 to 0 makes the bar a busy indicator, which it remains until the work sets a
  // maximum through WizardBar.
  pbMain->setRange(0, 0);
  // Taken from the choice and not from whether a password is present. A user can type a password,
  // go back and choose no security; the fields may still hold text then, but an empty password is
  // passed on.
  const bool secure = fUpdateType == utSecurity ||
                      (fUpdateType == utUpdateSecurity && pgSecurity->AddSecurity());
  const QString password = secure ? pgMDP->medMDP->text() : QString();
  lblTask->setText(fUpdateType == utSecurity ? tr("Adding security to the database") : tr("Updating the database"));
  QCoreApplication::processEvents();

  TQVAddSecurity work(fDatamod);
  WizardBar bar(pbMain);
  WizardLabel label(lblTask);
  work.SetProgress(&bar, &label);
  // Both calls return an error text that is empty on success. This one string later decides the
  // label, the message box and the result of the dialog.
  fRunError = fUpdateType == utSecurity ? work.SecureDB(password) : work.UpdateDB(fCurrentDBName, password);
  // The typed passwords leave the page whether the work succeeded or failed.
  pgMDP->medMDP->clear();
  pgMDP->medMDP2->clear();

  // A normal range ends the busy animation before the bar is hidden.
  pbMain->setRange(0, 100);
  pbMain->setValue(0);
  pbMain->hide();
  lblTaskCaption->hide();
  if (fRunError.isEmpty())
    lblTask->setText(fUpdateType == utSecurity ? tr("Security has been added to the database.")
                                               : tr("Database Update Process Finished"));
  else
    lblTask->setText(fRunError);
  // From here Close is the button that ends the wizard, with the outcome still readable in the
  // task label.
  button(QWizard::FinishButton)->hide();
  button(QWizard::CustomButton1)->show();
  button(QWizard::CustomButton1)->setEnabled(true);
  button(QWizard::CustomButton1)->setFocus();
  // Pairs with setOverrideCursor at the start of run, and comes before the message box so that the
  // box has a normal pointer.
  QApplication::restoreOverrideCursor();
  if (!fRunError.isEmpty())
    QVMessageDlg(fRunError, TQVMsgDlgType::mtError, {mrOk});
}

// Close reports what the run did: a run that failed does not count as
// finished.
void TfrmDBUpdateWiz::closeClick()
{
  done(fRunError.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
}

// False covers both a cancelled wizard and a run that failed; the user has already seen the
// message for the latter.
bool ShowAddSecurityWizard(TUpdateType aUpdateType)
{
  TfrmDBUpdateWiz wiz(QVDatamod(), QApplication::activeWindow());
  wiz.InitForm(aUpdateType);
  return wiz.exec() == QDialog::Accepted;
}
