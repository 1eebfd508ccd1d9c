/*
 * Works the connection dialog, the master password prompt and the database wizard as a user would
 * and checks what they hand back. A modal window blocks its caller, so each modal test first
 * queues its work with whenModal and then opens the window; the work runs inside that window's
 * event loop and has to end it with a button, Escape or reject. Messages go to a scripted prompter
 * whose recorded texts are compared. The wizard tests run on several engines over a fixture whose
 * fake directory supplies server, port and login. The password delay and the file chooser are
 * static, so the tests that change them set them again afterwards.
 */
#include "DBUpdateWiz.h"
#include "GetDBConnInfo.h"
#include "QVDatamodTestSupport.h"
#include "QVDatamodWindows.h"
#include "QVEncrypt.h"
#include "QVSecurityTestSupport.h"
#include "VerifyMDP.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Saves what a user sees when QV_SHOTS names a folder.
void shot(QWidget *aWidget, const char *aName)
{
  const QString dir = qEnvironmentVariable("QV_SHOTS");
  if (dir.isEmpty())
    return;
  // The window has to be laid out before it is grabbed, so it is shown and the waiting events are
  // run. For a dialog that is already up, show() changes nothing.
  aWidget->show();
  QCoreApplication::processEvents();
  aWidget->grab().save(QDir(dir).filePath(QString::fromLatin1(aName) + QStringLiteral(".png")));
}

// Runs aWork on the next modal window once it is up.
template <class T> void whenModal(std::function<void(T *)> aWork)
{
  // A zero timer fires only once an event loop runs, here the one that the modal call starts, so
  // whenModal must come before that call. The work is captured by value because whenModal has long
  // returned by then.
  QTimer::singleShot(0, [aWork]() {
    auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
    // A window of another type casts to null, and ASSERT_NE then leaves the lambda before aWork
    // can use it.
    ASSERT_NE(w, nullptr);
    aWork(w);
  });
}

TEST(TfrmGetDBConnInfoFrame, TheFileDatabaseIsTheDefaultAndIsChosenWithAFileDialog)
{
  TfrmGetDBConnInfoFrame f;
  // The stored default "Access" (the older file database) preselects the
  // file database, in both modes.
  for (TCIDispMode mode : {cidm_Open, cidm_Create}) {
    SCOPED_TRACE(mode);
    f.SetDisplayMode(mode);
    EXPECT_TRUE(f.rbAccess->isChecked());
    EXPECT_TRUE(f.rbAccess->isEnabled());
    EXPECT_EQ(f.GetProviderTextFromRadioButtons(), QStringLiteral("SQLite"));
    EXPECT_EQ(f.GetProviderTypeFromRadioButtons(), ptSQLite);
    EXPECT_EQ(f.lblServer->text(), QStringLiteral("Database Path"));
    // The frame is never shown, so isVisible() would be false for every field; isVisibleTo(&f)
    // tells whether the field would appear along with the frame.
    EXPECT_FALSE(f.edUserName->isVisibleTo(&f));
    EXPECT_FALSE(f.medPassword->isVisibleTo(&f));
    EXPECT_TRUE(f.sbtnSaveAccessDb->isVisibleTo(&f));
    EXPECT_EQ(f.edDBName->isVisibleTo(&f), mode == cidm_Create);
  }

  // The chooser takes the place of the file dialog. A path without an extension gets .db, so
  // /srv/crm/sales becomes /srv/crm/sales.db, while /srv/crm/team.qvdb keeps its own. A null
  // result, as from a cancelled dialog, leaves the earlier path in place.
  TfrmGetDBConnInfoFrame::SetFileChooser([](TCIDispMode) { return QStringLiteral("/srv/crm/sales"); });
  f.sbtnSaveAccessDb->click();
  EXPECT_EQ(f.GetServer(), QStringLiteral("/srv/crm/sales.db"));
  TfrmGetDBConnInfoFrame::SetFileChooser([](TCIDispMode) { return QStringLiteral("/srv/crm/team.qvdb"); });
  f.sbtnSaveAccessDb->click();
  EXPECT_EQ(f.GetServer(), QStringLiteral("/srv/crm/team.qvdb"));
  TfrmGetDBConnInfoFrame::SetFileChooser([](TCIDispMode) { return QString(); });
  f.sbtnSaveAccessDb->click();
  EXPECT_EQ(f.GetServer(), QStringLiteral("/srv/crm/team.qvdb"));
  // The chooser belongs to the class, not to this frame, and would otherwise still answer in later
  // tests.
  TfrmGetDBConnInfoFrame::SetFileChooser(nullptr);

  // A server provider afterwards keeps what was typed.
  f.rbMSSQL->click();
  EXPECT_EQ(f.GetServer(), QStringLiteral("/srv/crm/team.qvdb"));
  EXPECT_EQ(f.lblServer->text(), QStringLiteral("Server:"));
  EXPECT_TRUE(f.edUserName->isVisibleTo(&f));
  EXPECT_FALSE(f.sbtnSaveAccessDb->isVisibleTo(&f));
}

TEST(TfrmGetDBConnInfoFrame, DatabaseNameFieldFollowsTheProviderAndMode)
{
  struct Case
  {
    const char *Button;
    TCIDispMode Mode;
    bool Shown;
    int MaxLength;
  };
  // With MySQL and SQL Server the name is cut at 15 characters; 32767 is QLineEdit's own default
  // limit. Oracle shows the field only when a database is created.
  const Case cases[] = {
      {"rbMySQL", cidm_Open, true, 15},    {"rbMySQL", cidm_Create, true, 15},
      {"rbMSSQL", cidm_Open, true, 15},    {"rbOracle", cidm_Open, false, 32767},
      {"rbOracle", cidm_Create, true, 32767}, {"rbPostgreSQL", cidm_Create, true, 32767},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.Button) + (c.Mode == cidm_Create ? " create" : " open"));
    // A fresh frame for each case, so that no limit or visibility is carried over from the
    // provider before.
    TfrmGetDBConnInfoFrame f;
    f.SetDisplayMode(c.Mode);
    f.findChild<QRadioButton *>(QString::fromLatin1(c.Button))->click();
    EXPECT_EQ(f.edDBName->isVisibleTo(&f), c.Shown);
    EXPECT_EQ(f.edDBName->maxLength(), c.MaxLength);
  }
}

TEST(TfrmGetDBConnInfoFrame, OnlyAllowedProvidersCanBeChosen)
{
  TfrmGetDBConnInfoFrame f;
  // The preselected file database is not in this set, so the choice has to move to one that is. It
  // moves to MySQL although Oracle stands first in the list.
  f.SetAllowedProviderTypes({ptOracle, ptMySQL});
  EXPECT_FALSE(f.rbMSSQL->isEnabled());
  EXPECT_FALSE(f.rbAccess->isEnabled());
  EXPECT_TRUE(f.rbMySQL->isChecked());
  // Setting the mode preselects the file database when that is allowed; here it is not, so the
  // earlier choice has to stand.
  f.SetDisplayMode(cidm_Open);
  EXPECT_TRUE(f.rbMySQL->isChecked());

  // An empty set is accepted as well and moves the choice to SQL Server.
  f.SetAllowedProviderTypes({});
  EXPECT_TRUE(f.rbMSSQL->isChecked());

  // A click on the instructions moves the focus to the first provider
  // that may be chosen.
  f.SetAllowedProviderTypes({ptOracle, ptMySQL});
  f.show();
  // A scrolling text box gets its mouse events through its viewport, so the click is sent there
  // and not to the box itself.
  QTest::mouseClick(f.memInstructions->viewport(), Qt::LeftButton);
  EXPECT_EQ(f.focusWidget(), f.rbOracle);
}

TEST(TfrmGetDBConnInfoFrame, DBInfoValidNamesEveryMissingEntry)
{
  TScriptedPrompter prompts;
  TfrmGetDBConnInfoFrame f;
  f.SetDisplayMode(cidm_Create);
  f.rbMSSQL->click();
  f.edServer->clear();
  // The server is cleared and the user and database names were not filled in. All three complaints
  // are gathered into one prompt with a line for each, so Texts gets one entry, not three.
  EXPECT_FALSE(f.DBInfoValid());
  EXPECT_EQ(prompts.Texts,
            QStringList{QStringLiteral("The server name you provided is invalid.  Please enter a valid server name.\n"
                                       "The user name you provided is invalid.  Please enter a valid user name.\n"
                                       "The database name you provided is invalid.  Please enter a vali database "
                                       "name.")});
  // MySQL may go without a user name; a file database needs only its path.
  f.rbMySQL->click();
  f.edServer->setText(QStringLiteral("db.example.test"));
  f.edDBName->setText(QStringLiteral("sales"));
  EXPECT_TRUE(f.DBInfoValid());
  f.rbAccess->click();
  f.edServer->setText(QStringLiteral("/srv/crm/sales.db"));
  EXPECT_TRUE(f.DBInfoValid());
  // Still the single prompt of the first check: the two valid forms added none.
  EXPECT_EQ(prompts.Texts.size(), 1);
}

TEST(TfrmGetDBConnInfo, OKJoinsTheWordsOfTheDatabaseNameAndWritesTheValuesBack)
{
  whenModal<TfrmGetDBConnInfo>([](TfrmGetDBConnInfo *d) {
    TfrmGetDBConnInfoFrame *f = d->frmGetDBInfoFrame;
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Create Database"));
    f->rbMySQL->click();
    f->edServer->setText(QStringLiteral("db.example.test"));
    f->edUserName->setText(QStringLiteral("crm"));
    f->medPassword->setText(QStringLiteral("pw"));
    f->edDBName->setText(QStringLiteral("sales team "));
    shot(d, "GetDBConnInfo-create");
    d->btnOK->click();
  });
  TQVDBConnValues v;
  // The work queued above runs inside this call, and v receives the form's entries because the
  // dialog ends with OK.
  ASSERT_EQ(ShowCreateDatabaseDialog(QStringLiteral("Create Database"), v), QDialog::Accepted);
  EXPECT_EQ(v.Provider, QStringLiteral("MySQL"));
  EXPECT_EQ(v.Server, QStringLiteral("db.example.test"));
  EXPECT_EQ(v.UserName, QStringLiteral("crm"));
  EXPECT_EQ(v.Password, QStringLiteral("pw"));
  // The blank between the words becomes an underscore and the one at the end is dropped: "sales
  // team " gives sales_team, not sales_team_.
  EXPECT_EQ(v.DBName, QStringLiteral("sales_team"));

  // Cancel leaves the values alone; Escape cancels.
  whenModal<TfrmGetDBConnInfo>([](TfrmGetDBConnInfo *d) {
    // v still holds MySQL from the first dialog, yet this one starts on the file database, so the
    // values passed in do not decide the provider.
    EXPECT_TRUE(d->frmGetDBInfoFrame->rbAccess->isChecked());
    EXPECT_EQ(d->focusWidget(), d->frmGetDBInfoFrame->edServer);
    shot(d, "GetDBConnInfo-open");
    d->frmGetDBInfoFrame->edServer->setText(QStringLiteral("/tmp/other.db"));
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(ShowOpenDatabaseDialog(QStringLiteral("Open Database"), v), QDialog::Rejected);
  // The path typed before Escape must not reach v, which keeps the server of the accepted dialog.
  EXPECT_EQ(v.Server, QStringLiteral("db.example.test"));
}

TEST(TfrmGetDBConnInfo, TheCurrentDatabaseIsShownReadOnlyWithoutItsPassword)
{
  whenModal<TfrmGetDBConnInfo>([](TfrmGetDBConnInfo *d) {
    TfrmGetDBConnInfoFrame *f = d->frmGetDBInfoFrame;
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Current Database Information"));
    EXPECT_FALSE(f->pnlInstructions->isVisibleTo(d));
    EXPECT_TRUE(f->rbPostgreSQL->isChecked());
    // The button shows which provider is in use but is disabled, so this view cannot change it.
    EXPECT_FALSE(f->rbPostgreSQL->isEnabled());
    EXPECT_TRUE(f->edServer->isReadOnly());
    EXPECT_EQ(f->GetServer(), QStringLiteral("crm-dsn"));
    // The call below passes no password, so there is none that the field could show.
    EXPECT_TRUE(f->GetPassword().isEmpty());
    shot(d, "GetDBConnInfo-current");
    d->btnCancel->click();
  });
  ShowCurrentDatabaseInfo(ptPostgreSQL, QStringLiteral("crm-dsn"), QStringLiteral("crm"), QStringLiteral("sales"));
}

TEST(TfrmVerifyMDP, AWrongPasswordKeepsThePromptOpenOnlyTheRightOneEndsIt)
{
  TScriptedPrompter prompts;
  // The delay is static and would hold up each of the three wrong attempts; 0 lets the test run
  // straight through. The last line sets 3000 again for later tests.
  TfrmVerifyMDP::SetWrongPasswordDelay(0);
  whenModal<TfrmVerifyMDP>([&prompts](TfrmVerifyMDP *d) {
    EXPECT_EQ(d->focusWidget(), d->medMDP);
    EXPECT_EQ(d->medMDP->echoMode(), QLineEdit::Password);
    shot(d, "VerifyMDP");
    // "Master-1" differs from the right password only in case and "master-" is only its beginning,
    // so neither a match that ignores case nor a partial one may pass.
    for (const char *wrong : {"", "Master-1", "master-"}) {
      d->medMDP->setText(QString::fromLatin1(wrong));
      d->btnOK->click();
      EXPECT_TRUE(d->isVisible());
    }
    // keyClicks adds to what the field holds. The last wrong entry, "master-", must therefore have
    // been cleared or selected when it was refused; otherwise the field would now read
    // "master-master-1" and the prompt would stay open.
    QTest::keyClicks(d->medMDP, QStringLiteral("master-1"));
    QTest::keyClick(d->medMDP, Qt::Key_Return);
  });
  EXPECT_TRUE(VerifyMasterDBPassword(QStringLiteral("master-1"), QString()));
  // One message for each of the three wrong entries and none for the right one.
  EXPECT_EQ(prompts.Texts, QStringList(3, QStringLiteral("That is not the correct password.  Please try again or "
                                                          "cancel.")));

  whenModal<TfrmVerifyMDP>([](TfrmVerifyMDP *d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_FALSE(VerifyMasterDBPassword(QStringLiteral("master-1"), QString()));
  TfrmVerifyMDP::SetWrongPasswordDelay(3000);
}

TEST(TfrmDBWizMDP, PasswordsOfSixCharactersThatMatchAreTaken)
{
  TScriptedPrompter prompts;
  TfrmDBWizMDP page;
  struct Case
  {
    const char *Password, *Confirm;
    const char *Message;
  };
  // A null message marks a pair that is accepted. Six characters pass and five do not, and the
  // comparison heeds case. In the last pair both rules fail, and one prompt carries both lines.
  const Case cases[] = {
      {"abcdef", "abcdef", nullptr},
      {"abcde", "abcde", "The Master Database Password must contain six or more characters."},
      {"abcdefg", "abcdefG", "Passwords to not match.  Please enter password again."},
      {"abc", "abd",
       "The Master Database Password must contain six or more characters.\nPasswords to not match.  Please enter "
       "password again."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Password);
    // One prompter serves all the cases, so the text of the case before has to go first.
    prompts.Texts.clear();
    page.medMDP->setText(QString::fromLatin1(c.Password));
    page.medMDP2->setText(QString::fromLatin1(c.Confirm));
    EXPECT_EQ(page.PasswordMatches(), c.Message == nullptr);
    EXPECT_EQ(prompts.Texts, c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList{});
  }
}

// The wizard on an open database of every live engine.
class TfrmDBUpdateWizOnDatabase : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // The base SetUp can skip the test or fail, and gtest then leaves only that function. Without
    // this check the lines below would carry on with a Module that may not be ready.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The lambda reads DirectoryServer when it is called, not here, so a test can change the
    // server before open() and the fake directory reports the changed one.
    Module->SetDirectoryClientFactory([this]() -> std::unique_ptr<TQVDirectoryClient> {
      auto d = std::make_unique<FakeDirectory>();
      d->StoredServer = DirectoryServer;
      d->StoredPort = 636;
      d->Passwords[Ann] = QStringLiteral("right");
      return d;
    });
    Module->SetQvwardenMode();
  }
  // Hides the base method, so that the tests below all open the database with the same argument.
  QString open() { return QVDatamodEngineTest::open(true); }

  const QString Ann = QStringLiteral("cn=Ann Lee,ou=People,dc=q");
  QString DirectoryServer = QStringLiteral("ldap.corp.test");
};

TEST_P(TfrmDBUpdateWizOnDatabase, SecuringTheDatabaseMakesTheNextOpeningAskForThePassword)
{
  ASSERT_EQ(open(), QString());
  ASSERT_FALSE(Module->IsDBSecure(Module->DBConnection()));

  TfrmDBUpdateWiz wiz(Module.get());
  wiz.InitForm(utSecurity);
  whenModal<TfrmDBUpdateWiz>([this](TfrmDBUpdateWiz *w) {
    EXPECT_EQ(w->lblDB->text(), nameText());
    // The wizard goes by one name, the work's, on every page.
    for (const QString &text : {w->windowTitle(), w->lblIntroHeading->text(), w->memIntro->toPlainText(),
                                w->lblProgressHeading->text()})
      EXPECT_TRUE(text.contains(QStringLiteral("Add Security"))) << text.toStdString();
    EXPECT_FALSE(w->memIntro->toPlainText().contains(QStringLiteral("Update Wizard")));
    if (GetParam() == QVTestEngine::SQLite)
      shot(w, "DBUpdateWiz-intro");
    // Adding security leads from the introduction to the password page and then to the progress
    // page; the page that offers the security choice does not come up.
    w->next();
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsMDP);
    w->pgMDP->medMDP->setText(QStringLiteral("master-1"));
    w->pgMDP->medMDP2->setText(QStringLiteral("master-1"));
    if (GetParam() == QVTestEngine::SQLite)
      shot(w, "DBUpdateWiz-mdp");
    w->next();
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsProgress);
    // Finish runs the work but leaves the window up. After that, Back and Cancel are off and the
    // custom button is the one that closes it.
    w->button(QWizard::FinishButton)->click();
    EXPECT_TRUE(w->Ran());
    EXPECT_FALSE(w->button(QWizard::BackButton)->isEnabled());
    EXPECT_FALSE(w->button(QWizard::CancelButton)->isEnabled());
    EXPECT_TRUE(w->button(QWizard::CustomButton1)->isVisible());
    if (GetParam() == QVTestEngine::SQLite)
      shot(w, "DBUpdateWiz-done");
    w->button(QWizard::CustomButton1)->click();
  });
  // The result tells how the run went: Accepted after one without error, Rejected after a failed
  // one, as the next test shows.
  EXPECT_EQ(wiz.exec(), QDialog::Accepted) << wiz.RunError().toStdString();
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();

  // The database now names the administrator's directory and asks for the
  // master password.
  TQVADOConnection *con = Module->DBConnection();
  EXPECT_TRUE(Module->IsDBSecure(con));
  QString stored;
  ASSERT_TRUE(Module->GetMDP(con, stored));
  // The password is stored encoded: the stored text differs from the typed one, and DecodeString
  // brings "master-1" back.
  EXPECT_NE(stored, QStringLiteral("master-1"));
  EXPECT_EQ(TQVEncryption::DecodeString(stored), QStringLiteral("master-1"));
  auto options = con->ExecuteSQL(
      QStringLiteral("select OP_CODE, OP_VALUE from QV_OPTIONS where OP_CODE in (11001, 11002) order by OP_CODE"));
  ASSERT_TRUE(options->ExecSuccess) << options->ExecErrors.toStdString();
  QStringList rows;
  for (bool ok = options->DataSet()->First(); ok; ok = options->DataSet()->Next())
    rows << options->DataSet()->Field(0).AsString() + QLatin1Char('=') + options->DataSet()->Field(1).AsString();
  // Host and port are those of the fake directory from SetUp, ldap.corp.test and 636; nothing
  // typed in the wizard supplied them.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("11001=ldap.corp.test"), QStringLiteral("11002=636")}));

  // Opening the secured database takes a directory login as well as the master password, so an
  // answer is laid ready for each. One password prompt means that the first entry was taken.
  UI.Login.Answers = {{true, Ann, QStringLiteral("right")}};
  UI.Typed = {QStringLiteral("master-1")};
  EXPECT_EQ(open(), QString());
  EXPECT_EQ(UI.MDPPrompts, 1);
}

TEST_P(TfrmDBUpdateWizOnDatabase, AFailedRunIsReportedAndCloseSaysSo)
{
  ASSERT_EQ(open(), QString());
  // Nothing to write the password into.
  QVTestExec(NewCon(), {QStringLiteral("delete from QV_UTIL")});

  TfrmDBUpdateWiz wiz(Module.get());
  wiz.InitForm(utSecurity);
  whenModal<TfrmDBUpdateWiz>([](TfrmDBUpdateWiz *w) {
    w->next();
    w->pgMDP->medMDP->setText(QStringLiteral("master-1"));
    w->pgMDP->medMDP2->setText(QStringLiteral("master-1"));
    w->next();
    w->button(QWizard::FinishButton)->click();
    w->button(QWizard::CustomButton1)->click();
  });
  // The failed run leaves the window open until the custom button is clicked, and only then does
  // the result carry the failure. RunError keeps the same text that was prompted, and it is
  // prompted once.
  EXPECT_EQ(wiz.exec(), QDialog::Rejected);
  const QString error = QStringLiteral("The Master Database Password could not be stored in the database, so it is "
                                       "not secured.  See the log \"DBUpdate.vzl\" for details.");
  EXPECT_EQ(wiz.RunError(), error);
  EXPECT_EQ(Prompts.Texts, QStringList{error});
  EXPECT_FALSE(Module->IsDBSecure(Module->DBConnection()));
}

TEST_P(TfrmDBUpdateWizOnDatabase, WithoutADirectoryServerSecurityIsNotAdded)
{
  DirectoryServer.clear();
  ASSERT_EQ(open(), QString());
  TfrmDBUpdateWiz wiz(Module.get());
  wiz.InitForm(utSecurity);
  // Stands for a user who cancels the directory settings, which the wizard asks for because the
  // directory names no server.
  UI.Login.InfoOk = false;
  whenModal<TfrmDBUpdateWiz>([](TfrmDBUpdateWiz *w) {
    w->next();
    w->pgMDP->medMDP->setText(QStringLiteral("master-1"));
    w->pgMDP->medMDP2->setText(QStringLiteral("master-1"));
    w->next();
    // next() was refused, so the wizard is still on the password page, and reject() is needed to
    // end exec().
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsMDP);
    w->reject();
  });
  EXPECT_EQ(wiz.exec(), QDialog::Rejected);
  EXPECT_EQ(UI.Login.InfoShown, 1);
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Security needs the directory that its users log in to.  "
                                                      "Enter the directory settings, then go on.")});
  EXPECT_FALSE(Module->IsDBSecure(Module->DBConnection()));
}

TEST_P(TfrmDBUpdateWizOnDatabase, ConversionWithoutSecurityGoesStraightToTheLastPage)
{
  ASSERT_EQ(open(), QString());
  TfrmDBUpdateWiz wiz(Module.get());
  wiz.InitForm(utUpdateSecurity);
  whenModal<TfrmDBUpdateWiz>([this](TfrmDBUpdateWiz *w) {
    w->next();
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsSecurity);
    if (GetParam() == QVTestEngine::SQLite)
      shot(w, "DBUpdateWiz-security");
    w->pgSecurity->rbNoSecurity->setChecked(true);
    w->next();
    // Without security there is no password to ask for, so next() passes over the password page,
    // and back() returns to the choice.
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsProgress);
    w->back();
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsSecurity);
    w->back();
    EXPECT_EQ(w->currentId(), TfrmDBUpdateWiz::tsIntro);
    w->reject();
  });
  EXPECT_EQ(wiz.exec(), QDialog::Rejected);
  // Reaching the progress page does not start the work; only Finish does, and it was not clicked.
  EXPECT_FALSE(wiz.Ran());
}

// gtest runs TEST_P bodies only for the parameters they are instantiated with, so the wizard tests
// above depend on this line.
QV_INSTANTIATE_ENGINE_TEST(TfrmDBUpdateWizOnDatabase);

} // namespace
