/*
 * Drives the administrator's main window through its widgets and checks start-up, the remembered
 * page, the counts, saving, the mail system choice and a refused login. The layout test needs no
 * database: it builds several windows in turn over one in-memory registry, so each starts from
 * what the one before left. The engine tests use a live database; those that need it open first
 * record it as the last connected one, and the window then opens it from its constructor.
 */
#include "QvwardenMain.h"

#include "AppLauncherFrame.h"
#include "PTSFrame.h"
#include "SecurityPage.h"
#include "QVCollaboration.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QvwardenOptionsFrame.h"

#include <QGuiApplication>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(QvwardenMainLayout, AFirstStartIsCentredAtItsDefaultSizeOnThePropertyPage)
{
  // Empty, so that the first window finds nothing stored, and shared by all four blocks: a new
  // hive between two of them would lose the remembered page.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  TScriptedPrompter prompts;
  {
    TQVDatamod datamod;
    TfrmDBUtilMain window(&datamod);
    window.show();
    // boundedTo takes the smaller width and the smaller height separately. An available area of
    // 1024 x 768 leaves 1008 x 720, so the window is expected at 984 x 720; 1920 x 1040 has room
    // for the full 984 x 853.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The default size, on a screen with room for it.
    EXPECT_EQ(window.size(), QSize(984, 853).boundedTo(screen.size() - QSize(16, 48)));
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - screen.center().x()), 10);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - screen.center().y()), 40);
    EXPECT_EQ(window.pcMain->currentWidget(), window.frmPTS);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane Database Administrator"));
    // No database: the commands that need one are off, the counts 0.
    EXPECT_FALSE(window.actVerifyPrimary->isEnabled());
    EXPECT_EQ(window.lblNumContacts->text(), QStringLiteral("0"));
    window.pcMain->setCurrentWidget(window.frmAppLauncher);
    window.close();
  }
  {
    // The launcher page comes back; the Security page stays hidden
    // without a secured database.
    TQVDatamod datamod;
    TfrmDBUtilMain window(&datamod);
    EXPECT_EQ(window.pcMain->currentWidget(), window.frmAppLauncher);
    EXPECT_FALSE(window.pcMain->isTabVisible(window.pcMain->indexOf(window.frmSecurity)));
    window.pcMain->setCurrentWidget(window.frmSecurity);
    window.close();
  }
  {
    // A stored Security page without a secured database: Property.
    TQVDatamod datamod;
    TfrmDBUtilMain window(&datamod);
    EXPECT_EQ(window.pcMain->currentWidget(), window.frmPTS);
    window.pcMain->setCurrentWidget(window.frmOptions);
    window.close();
  }
  {
    // Any other page leaves the Property page active.
    TQVDatamod datamod;
    TfrmDBUtilMain window(&datamod);
    EXPECT_EQ(window.pcMain->currentWidget(), window.frmPTS);
  }
  EXPECT_TRUE(prompts.Texts.isEmpty()) << prompts.Texts.join(QLatin1Char('\n')).toStdString();
  QVRegistryHives::SetCurrentUser(nullptr);
}

class QvwardenMain : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp leaves just that function, so it has to be
    // looked at here before Module and NewCon() are used.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    using QVGridFixture::Name;
    QVTestExec(NewCon(), {Name(501, "Ann", "Lee", "Ann Lee", "Female", 1, 1),
                          Name(502, "", "", "Lee Inc", "", 2, 1), Name(503, "Bo", "Ek", "Bo Ek", "Male", 1, 1)});
    // Counts how often an Outlook object is asked for and hands out the address of a static int in
    // its place. The pointer is a non-null token and must not be dereferenced; the empty deleter
    // keeps shared_ptr from deleting a static.
    Module->SetOutlookAppFactory([this] {
      ++OutlookObjects;
      static int object;
      return std::shared_ptr<TQVOutlookApp>(reinterpret_cast<TQVOutlookApp *>(&object), [](TQVOutlookApp *) {});
    });
  }
  void TearDown() override
  {
    QVDatamodEngineTest::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  // Makes the test database the one a new window opens. The entry holds the connection details and
  // the last call stores just its name, so both are needed, and both must come before the window
  // is constructed.
  void registerLast(const QString &aName, const QString &aPassword)
  {
    TQVRegRdr reg;
    reg.AddConnectedDb(aName, TQVDatamod::ProviderTypeToString(DB.Provider), DB.Server, DB.UserName, aPassword,
                       DB.DBName);
    reg.SetLastConnectedDb(aName);
  }
  // Asks over a new connection, so the statement counter of the window's own connection stays
  // untouched. A failed or empty query gives -1, which cannot be mistaken for a count of 0.
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  int OutlookObjects = 0;
};

TEST_P(QvwardenMain, TheLastDatabaseOpensWithItsCountsAndReopeningItConnectsNothing)
{
  registerLast(QStringLiteral("Sales DB"), DB.Password);
  TfrmDBUtilMain window(Module.get());
  ASSERT_TRUE(isOpen()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(window.lblNumContacts->text(), QString::number(count(QStringLiteral("select count(*) from QV_NAME"))));
  EXPECT_EQ(window.lblNumPersonTabs->text(),
            QString::number(count(QStringLiteral("select count(*) from QV_PTAB where PT_TYPE = 1"))));
  EXPECT_EQ(window.lblNumCompanyTabs->text(),
            QString::number(count(QStringLiteral("select count(*) from QV_PTAB where PT_TYPE = 2"))));
  EXPECT_EQ(window.lblServer->text(), DB.Server);
  EXPECT_TRUE(window.actVerifyPrimary->isEnabled());
  EXPECT_EQ(window.frmPTS->fPerson.lbTabs->count(), window.lblNumPersonTabs->text().toInt());

  const QString current = window.CurrentDatabaseName();
  ASSERT_FALSE(current.isEmpty());
  TQVADOConnection *con = Module->DBConnection();
  // Read right before the reopening: an unchanged counter shows that no statement went out, and
  // the same pointer shows that the connection was not replaced.
  const quint64 statements = con->StatementCount();
  window.ReopenDatabase(current);
  EXPECT_EQ(Module->DBConnection(), con);
  EXPECT_EQ(con->StatementCount(), statements);
  // A database opened (or made) while another page is shown leaves that
  // page alone: the Property page does not paint over it.
  window.show();
  window.pcMain->setCurrentWidget(window.frmOptions);
  window.LoadDatabaseInfo();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.frmOptions->isVisible());
  EXPECT_FALSE(window.frmPTS->isVisible());
  window.grab().save(QStringLiteral("/tmp/qv_qvwarden_options_after_open.png"));

  // The entry of the open database is the checked one.
  int checked = 0;
  // Adds 1 for an entry that is both checked and named like the open database, so a missing mark
  // gives 0 and a doubled entry 2.
  for (QAction *action : window.mnuReopen->actions())
    checked += action->isChecked() && action->text() == current;
  EXPECT_EQ(checked, 1);
}

TEST_P(QvwardenMain, ASaveIsToldAndTheCountsFollowIt)
{
  registerLast(QStringLiteral("Sales DB"), DB.Password);
  TfrmDBUtilMain window(Module.get());
  ASSERT_TRUE(isOpen()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  const int before = window.lblNumPersonTabs->text().toInt();
  // The new tab's name, as the user types it.
  struct TNaming : TScriptedPrompter
  {
    bool InputQuery(const QString &, const QString &, QString &aValue) override
    {
      aValue = QStringLiteral("Hobbies");
      return true;
    }
  } naming;
  auto *add = window.frmPTS->findChild<QPushButton *>(QStringLiteral("btnAddTabPT"));
  ASSERT_TRUE(add);
  add->click();
  ASSERT_TRUE(window.frmPTS->Save()) << naming.Texts.join(QLatin1Char('\n')).toStdString();
  // Nothing here asks the window to reload, so the label changes only if the save reaches it. With
  // 4 person tabs before, table and label must both say 5.
  EXPECT_EQ(count(QStringLiteral("select count(*) from QV_PTAB where PT_TYPE = 1")), before + 1);
  EXPECT_EQ(window.lblNumPersonTabs->text(), QString::number(before + 1));
  EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("The property tabs were saved."));
}

TEST_P(QvwardenMain, TheMailSystemOptionDecidesTheOutlookObject)
{
  struct Case
  {
    const char *Value;
    int OutlookObjects;
    TQVCollaborationMode Mode;
  } cases[] = {{"GroupWise", 0, cmGW}, {"Outlook", 1, cmOL}, {"Lotus", 0, cmNone}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Value);
    OutlookObjects = 0;
    // Deleting first leaves one row for code 3004, whatever the previous case stored. The row must
    // be in place before the window is built, since the mail system is already chosen when the
    // constructor returns.
    QVTestExec(NewCon(), {QStringLiteral("delete from QV_OPTIONS where OP_CODE = 3004"),
                          QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (93004, "
                                         "'Collaboration', '%1', 3004)")
                              .arg(QLatin1String(c.Value))});
    registerLast(QStringLiteral("Sales DB"), DB.Password);
    TfrmDBUtilMain window(Module.get());
    ASSERT_TRUE(window.Collaboration());
    EXPECT_EQ(window.Collaboration()->Mode(), c.Mode);
    EXPECT_EQ(OutlookObjects, c.OutlookObjects);
  }
}

TEST_P(QvwardenMain, ARefusedLoginSaysWhyWithoutThePassword)
{
  const QString wrong = QStringLiteral("wrong-Pa55word");
  TfrmDBUtilMain open(Module.get());
  // SQLite has no login that could refuse a password, so there the path of a file that does not
  // exist makes the connection fail; the other engines keep the right server and refuse the wrong
  // password.
  const QString server = DB.Provider == ptSQLite ? DB.Server + QStringLiteral(".missing") : DB.Server;
  Prompts.Texts.clear();
  // The password comes before the user name here, the reverse of AddConnectedDb.
  EXPECT_FALSE(open.ConnectDatabase(TQVDatamod::ProviderTypeToString(DB.Provider), server, DB.DBName, wrong,
                                    DB.UserName));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  const QString text = Prompts.Texts.value(0);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Connecting to database Provider: ") +
                              TQVDatamod::ProviderTypeToString(DB.Provider) + QStringLiteral(", Server: ") + server))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("returned the following error message: \n"))) << text.toStdString();
  EXPECT_FALSE(text.contains(wrong)) << text.toStdString();
  EXPECT_FALSE(open.actVerifyPrimary->isEnabled());
  EXPECT_TRUE(open.CurrentDatabaseName().isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(QvwardenMain);

} // namespace
