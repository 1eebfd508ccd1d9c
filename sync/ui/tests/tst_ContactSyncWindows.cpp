/*
 * Drives the two contact sync windows, one for folders and one for address books, through key
 * presses against a real test database and a post office. The fixture supplies one group with one
 * contact, so a successful run must leave exactly one entry at the target. Each test then reads
 * the registry again to see what the window kept. Questions go to a scripted prompter, so no
 * dialog waits for a person.
 */
#include "ContactSyncCollision.h"
#include "DuplicateActions.h"
#include "GwAddrBookSync.h"
#include "GwAddrBookSyncRun.h"
#include "OLContactSync.h"
#include "OLContactSyncRun.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "QVSyncDatabase.h"
#include "QVUtils.h"
#include "QVSettingsNames.h"
#include "Records.h"
#include "VZRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Saves a picture only when QV_SCREENSHOT_DIR names a directory; otherwise it returns before
// touching the window. The directory is not created here.
void screenshot(QWidget &aWindow, const char *aName)
{
  const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR");
  if (dir.isEmpty())
    return;
  aWindow.show();
  // Lets the pending show and layout events run, so that the picture has the window's laid-out
  // content.
  QCoreApplication::processEvents();
  aWindow.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(aName) + QStringLiteral(".png"));
}

// Answers every question with one button and keeps what was asked.
class TAnswers : public TQVPrompter
{
public:
  // The object registers itself for its whole lifetime and the destructor takes it out again, so
  // the prompter never points at a destroyed object. As a fixture member it covers SetUp and
  // TearDown too.
  TAnswers() { QVSetPrompter(this); }
  ~TAnswers() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Asked << aText;
    return Answer;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  // The default refuses, so a test that needs a question confirmed must set mrYes before
  // triggering it.
  int Answer = mrNo;
  QStringList Asked;
};

// A database of this test's own with a group "Sync", opened under a
// database name of its own, and alice's mailbox on a post office.
class ContactSyncWindows : public QVSyncDatabaseTest
{
protected:
  void SetUp() override
  {
    QVSyncDatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before the database is used. The same holds after openPostOffice.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The process id keeps the registry keys of test processes running at the same time apart,
    // since both windows store their choices under this name.
    QVRecords().CurrentDBName = QStringLiteral("Sync windows %1").arg(QCoreApplication::applicationPid());
    openPostOffice();
    if (HasFatalFailure())
      return;
    Group = makeGroup(QStringLiteral("Sync"))->DBKey();
    auto p = std::make_unique<TQVPersonData>();
    p->SetDisplayName(QStringLiteral("Gus Out"));
    p->SetFirstName(QStringLiteral("Gus"));
    p->SetActive(true);
    ASSERT_TRUE(filler()->SaveItem(p.get()));
    // The person has to be saved first, because the group membership refers to its DBKey.
    ASSERT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), p->DBKey(), Group));
  }
  // The registry keys are built from CurrentDBName, so both are removed before the name is
  // cleared. This also runs after a failed test, which keeps old choices out of the next one.
  void TearDown() override
  {
    TVZRegistry reg;
    reg.DeleteKey(QVRegKey::Root + QStringLiteral("\\Options\\Forms\\frmOLContactSync\\") +
                  QVRecords().CurrentDBName);
    TGwAddrBookSyncRegRdr(QVRecords().CurrentDBName).BreakAssociation();
    QVRecords().CurrentDBName.clear();
    QVSyncDatabaseTest::TearDown();
  }

  TAnswers Answers;
  int Group = -1;
};

TEST_P(ContactSyncWindows, TheFolderWindowRunsItsGroupByKeyboardAndKeepsItsChoices)
{
  {
    // The choices are stored before the window is built, because the test expects it to open with
    // this group and action already loaded. The inner block ends this reader before the window
    // starts.
    TOLContactSyncRegRdr reg(QVRecords().CurrentDBName);
    reg.SetGRKey(Group);
    reg.SetGroupName(QStringLiteral("Sync"));
    reg.SetActionIndex(TDupAction::caIgnore);
  }
  TOLApiApplication app(Location, nullptr);
  app.Connect(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  {
    TfrmOLContactSync form(&app, Module.get());
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.lblSyncGroup->text(), QStringLiteral("Sync"));
    EXPECT_TRUE(form.btnSync->isEnabled());
    EXPECT_TRUE(form.pgCollision->rbActions[TDupAction::caIgnore]->isChecked());
    EXPECT_FALSE(form.btnClearGUIDs->isVisible());
    // "Generation Qualifier" follows "Display Name".
    form.pgCollision->cbGenQual->setChecked(true);
    // Clearing the leading box must both uncheck and disable the dependent one. Checking it again
    // below does not bring the dependent tick back, which the stored GenerationQualifier confirms
    // at the end.
    form.pgCollision->cbDisplayName->setChecked(false);
    EXPECT_FALSE(form.pgCollision->cbGenQual->isChecked());
    EXPECT_FALSE(form.pgCollision->cbGenQual->isEnabled());
    form.pgCollision->cbDisplayName->setChecked(true);
    form.btnSync->setFocus();
    // Space presses the focused button at once, so the sync has finished when keyClick returns and
    // the memo can be read.
    QTest::keyClick(form.btnSync, Qt::Key_Space);
    QCoreApplication::processEvents();
    const QString memo = form.memMessages->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Add / Update Process ... Completed Successfully"))) << memo.toStdString();
    EXPECT_EQ(form.lblCurrentTask->text(), QStringLiteral("Finished"));
    screenshot(form, "OLContactSync");
    form.pcMain->setCurrentIndex(1);
    screenshot(form, "OLContactSyncCollision");
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    // The Alt+C mnemonic presses its button with a short animation, so the window closes only
    // after the event loop has run for a while.
    QTest::qWait(300);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  // The group's single contact must have arrived in the default contacts folder.
  EXPECT_EQ(app.GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(oldfContacts)->Items().size(), 1);
  TOLContactSyncRegRdr reg(QVRecords().CurrentDBName);
  EXPECT_EQ(reg.GRKey(), Group);
  EXPECT_EQ(reg.ActionIndex(), int(TDupAction::caIgnore));
  EXPECT_FALSE(reg.GenerationQualifier());
  // "Never" is the text for a group that has not been synced, so any other value shows that the
  // run recorded its date.
  EXPECT_NE(reg.LastSyncDateAsString(), QStringLiteral("Never"));
}

TEST_P(ContactSyncWindows, TheBookWindowAssociatesRunsAndBreaksTheAssociation)
{
  TGWApiSession session(Location, nullptr);
  session.Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  session.RootAccount()->AddAddressBook(QStringLiteral("Clients"));
  // Two books exist but the list must offer just "Clients": the system address book is not a valid
  // target.
  session.RootAccount()->AddAddressBook(QStringLiteral("Novell GroupWise Address Book"));
  TfrmGwAddrBookSync form(session.RootAccount(), Module.get());
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.cbBooks->count(), 1);
  EXPECT_EQ(form.cbBooks->currentText(), QStringLiteral("Clients"));
  // Sync stays disabled until a group and a book are associated; choosing the group alone is not
  // enough.
  EXPECT_FALSE(form.btnSync->isEnabled());
  form.SetGroup(Group);
  EXPECT_EQ(form.edGroupName->text(), QStringLiteral("Sync"));
  // "&Make Association" shares its letter with "&More Info": Alt+M moves
  // the focus to it, Space presses it.
  QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), form.btnMakeAssociation);
  QTest::keyClick(form.btnMakeAssociation, Qt::Key_Space);
  EXPECT_EQ(form.lblAssocBook->text(), QStringLiteral("Clients"));
  EXPECT_TRUE(form.btnSync->isEnabled());
  form.pgCollision->SetAction(TDupAction::caIgnore);
  form.btnSync->setFocus();
  QTest::keyClick(form.btnSync, Qt::Key_Space);
  QCoreApplication::processEvents();
  const QString memo = form.memMessages->toPlainText();
  EXPECT_TRUE(memo.contains(QStringLiteral("Completed Successfully"))) << memo.toStdString();
  // "Clients" was added first, so first() is the associated book, and it must hold the group's one
  // contact.
  EXPECT_EQ(session.RootAccount()->AddressBooks().first()->Entries().size(), 1);
  EXPECT_EQ(form.lblCurrentTask->text(), QStringLiteral("Finished"));
  screenshot(form, "GwAddrBookSync");
  {
    TGwAddrBookSyncRegRdr reg(QVRecords().CurrentDBName);
    EXPECT_EQ(reg.GroupKey(), Group);
    EXPECT_EQ(reg.GroupWiseABName(), QStringLiteral("Clients"));
  }
  // Breaking the association asks for confirmation, and the default answer would leave it in
  // place.
  Answers.Answer = mrYes;
  QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
  // A mnemonic presses its button after a short animation.
  QTest::qWait(300);
  EXPECT_EQ(form.lblAssocBook->text(), QStringLiteral("none"));
  EXPECT_FALSE(form.btnSync->isEnabled());
  {
    TVZRegistry r;
    // The whole key must be gone, not just its values; a new reader then falls back to -1 as the
    // group key.
    EXPECT_FALSE(r.KeyExists(QVRegKey::Root + QStringLiteral("\\Options\\Forms\\frmGwAddrBookSync\\") +
                             QVRecords().CurrentDBName));
  }
  EXPECT_EQ(TGwAddrBookSyncRegRdr(QVRecords().CurrentDBName).GroupKey(), -1);

  TfrmGWABSyncHelp help(&form);
  help.show();
  QCoreApplication::processEvents();
  screenshot(help, "GWABSyncHelp");
  // Escape rejects the help dialog, which must hide without any button being pressed.
  QTest::keyClick(&help, Qt::Key_Escape);
  EXPECT_FALSE(help.isVisible());
}

// Runs each TEST_P above once for each database engine the macro supplies.
QV_INSTANTIATE_ENGINE_TEST(ContactSyncWindows);

} // namespace
