/*
 * These GoogleTest cases drive the add-in's real windows with simulated keys and clicks, then
 * compare what the windows show with what reached the recorded calls, the stored settings or the
 * group. The cases based on AddinTest let a mail pass from a window through TqvAddIn to ZEB, whose
 * method list shows the order of the calls. The sync window case runs once per database engine on
 * settings of its own. Blocking dialogs are answered by timers queued before the blocking call, so
 * that order must stay.
 */
#include "AddIn.h"
#include "AddinContactSync.h"
#include "AddinDialogs.h"
#include "AddinOLContactSync.h"
#include "QVAddinNames.h"
#include "QVOLContactFolderTest.h"
#include "QVTestSettings.h"
#include "VZRegistry.h"
#include "AddinTestBus.h"
#include "QVBridgeExplorer.h"
#include "QVRecordingHelpViewer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Where a developer asks for pictures of the windows (QV_SHOT_DIR).
void shoot(QWidget &aWidget, const char *aName)
{
  // An unset and an empty variable both give an empty string, so normal runs take no pictures and
  // skip the extra event processing below.
  const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
  if (dir.isEmpty())
    return;
  // Pending layout and paint events are handled first, so the picture shows the window in its
  // settled state.
  QCoreApplication::processEvents();
  aWidget.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(aName) + QStringLiteral(".png"));
}

// The search compares object names, not captions, and covers only the menu's own actions, not
// those of submenus. Without a match the result is null.
QAction *menuAction(QMenu *aMenu, const QString &aName)
{
  for (QAction *a : aMenu->actions())
    if (a->objectName() == aName)
      return a;
  return nullptr;
}

} // namespace

// The creation box is enabled while contacts are added automatically (button 0) and disabled after
// the reset selects button 1. Its own choice has to survive being disabled and enabled again.
TEST(AddinWindows, OptionsDialogResetAndManualChoiceKeepTheCreationQuestion)
{
  TQVAddinEmailOptions options;
  options.OLHandleImport = 2;
  options.OLAddContacts = 0;
  options.OLPromptCreation = 0;
  TfrmOptions dlg(options);
  dlg.show();
  shoot(dlg, "options");
  // The button ids equal the stored option values: OLHandleImport = 2 shows as button 2 checked.
  EXPECT_TRUE(dlg.Outgoing()->button(2)->isChecked());
  EXPECT_TRUE(dlg.PromptBox()->isEnabled());

  QTest::mouseClick(dlg.ResetButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg.Outgoing()->button(1)->isChecked());
  EXPECT_TRUE(dlg.AddEmailContacts()->button(1)->isChecked());
  EXPECT_TRUE(dlg.PromptContactCreation()->button(1)->isChecked());
  EXPECT_FALSE(dlg.PromptBox()->isEnabled());

  // Choosing the automatic way by keyboard opens the creation choice again.
  QAbstractButton *automatic = dlg.AddEmailContacts()->button(0);
  automatic->setFocus();
  QTest::keyClick(automatic, Qt::Key_Space);
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_TRUE(dlg.PromptBox()->isEnabled());
  // The click aims near the left edge at half height, because the centre of a stretched button can
  // lie outside its indicator and caption.
  QTest::mouseClick(dlg.Outgoing()->button(0), Qt::LeftButton, {}, QPoint(6, dlg.Outgoing()->button(0)->height() / 2));
  // The choice is applied to a fresh object, not to the options the dialog was opened with.
  // Expected are 0 from the click just made, 0 from the Space key, and 1 for the creation
  // question, still standing from the reset.
  TQVAddinEmailOptions stored;
  dlg.Choice().ApplyTo(stored);
  EXPECT_EQ(stored.OLHandleImport, 0);
  EXPECT_EQ(stored.OLAddContacts, 0);
  EXPECT_EQ(stored.OLPromptCreation, 1);
}

TEST(AddinWindows, MessageDialogAndAboutBox)
{
  TfrmMessageDialog ask(QStringLiteral("An Email message has just been sent. Would you like to save it in Quorvane?"));
  ask.show();
  shoot(ask, "message");
  // exec() blocks in its own event loop, so the key press is queued beforehand and is delivered
  // once that loop runs.
  QTimer::singleShot(0, &ask, [&] { QTest::keyClick(&ask, Qt::Key_Escape); });
  EXPECT_EQ(ask.exec(), QDialog::Rejected);
  // The about box is not handed the router, so the router has to exist before Help is clicked. The
  // recording viewer then notes the page instead of opening it.
  QVRecordingHelpViewer viewer;
  THTMLhelpRouter router(&viewer);
  TfrmAbout about;
  about.show();
  shoot(about, "about");
  QDialogButtonBox *buttons = about.findChild<QDialogButtonBox *>();
  ASSERT_TRUE(buttons);
  buttons->button(QDialogButtonBox::Help)->click();
  // The main program's installed pages, not a fixed Windows path.
  ASSERT_EQ(viewer.Pages, QStringList{QStringLiteral("Outlook_Email_Import.htm")});
  // (the page itself is checked with every help topic the windows name)
  EXPECT_TRUE(viewer.Paths[0].endsWith(QStringLiteral("/share/quorvane/help/qv/Outlook_Email_Import.htm")))
      << viewer.Paths[0].toStdString();
}

TEST_F(AddinTest, TheLaunchWindowCancelsTheWait)
{
  TQVMainProgram program(Client, UI);
  Configure(program);
  TQVLaunchWait wait(program);
  TfrmLaunch dlg(wait);
  // Run() blocks until the window ends, so Escape comes from a timer. With the dialog as its
  // context, the timer cannot fire after the dialog is gone.
  QTimer::singleShot(100, &dlg, [&] {
    shoot(dlg, "launch");
    QTest::keyClick(&dlg, Qt::Key_Escape);
  });
  EXPECT_FALSE(dlg.Run());
}

TEST_F(AddinTest, TheExplorerFilesTheSelectionAndEachWindowKeepsItsOwnMenu)
{
  StartZEB();
  MailToBob(QStringLiteral("First"));
  MailToBob(QStringLiteral("Second"));
  TGWApiSession bob(Location, nullptr);
  bob.Login(QStringLiteral("bob"), QStringLiteral("pw-bob"));
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  addin.OnConnection({QStringLiteral("Bob Example"), QStringLiteral("bob@example.test")});
  TfrmQVBridgeExplorer one(bob.RootAccount(), addin, {});
  TfrmQVBridgeExplorer two(bob.RootAccount(), addin, {});
  // Both windows live on the stack. Deleting themselves on close would free them a second time, so
  // that attribute is switched off.
  one.setAttribute(Qt::WA_DeleteOnClose, false);
  two.setAttribute(Qt::WA_DeleteOnClose, false);
  one.show();
  ASSERT_EQ(one.Items()->rowCount(), 2);
  QAction *import = menuAction(one.QuorvaneMenu(), QStringLiteral("Import_Email"));
  ASSERT_TRUE(import);
  EXPECT_FALSE(import->isEnabled());

  one.Items()->setFocus();
  one.Items()->selectAll();
  shoot(one, "explorer");
  EXPECT_TRUE(import->isEnabled());
  // Both explorers share one account and one add-in, yet selecting rows in the first must leave
  // the import command of the second disabled.
  EXPECT_FALSE(menuAction(two.QuorvaneMenu(), QStringLiteral("Import_Email"))->isEnabled());
  // popup() returns at once, where exec() would block, so the open menu can be pictured and hidden
  // again.
  one.QuorvaneMenu()->popup(one.mapToGlobal(QPoint(40, 20)));
  shoot(*one.QuorvaneMenu(), "menu");
  one.QuorvaneMenu()->hide();

  import->trigger();
  // One import is one batch: a single prepare, one add for each of the two selected mails, and a
  // single finalize.
  EXPECT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_AddSingleEmail",
                                        "c_FinalizeSingleEmail"}));
  EXPECT_EQ(ZEB.Calls()[0].Args, (QVariantList{1, 2}));
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
}

TEST_F(AddinTest, MailSentFromTheBridgeIsFiledAfterThePostOfficeTookIt)
{
  StartZEB();
  // The option is saved before the add-in is created and the mail is sent, so the stored value
  // already applies to both.
  TQVAddinEmailOptions o;
  o.OLHandleImport = 0;
  o.Save();
  TGWApiSession alice(Location, nullptr);
  alice.Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  TfrmQVBridgeNewMail mail(alice.RootAccount(), addin);
  mail.show();
  QTest::keyClicks(mail.ToEdit(), QStringLiteral("bob"));
  QTest::keyClicks(mail.SubjectEdit(), QStringLiteral("Offer"));
  mail.BodyEdit()->setPlainText(QStringLiteral("Please find the offer."));
  shoot(mail, "newmail");
  ASSERT_TRUE(mail.Send());
  ASSERT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_FinalizeSingleEmail"}));
  // Call 0 is the prepare call, so the add call is at index 1. The assertion on the method list
  // above guarantees that this index exists.
  const QVariantList add = ZEB.Calls()[1].Args;
  EXPECT_EQ(add[0].toInt(), 0);
  EXPECT_EQ(add[3].toString(), QStringLiteral("Offer"));
  EXPECT_TRUE(add[2].toString().contains(QStringLiteral("bob"))) << add[2].toString().toStdString();
  EXPECT_TRUE(BobItem(QStringLiteral("Offer")));

  // A recipient the post office does not know: nothing is sent or filed.
  ZEB.Replies.clear();
  // The earlier calls stay recorded, so the check below compares counts instead of expecting an
  // empty list.
  const int before = ZEB.Calls().size();
  mail.ToEdit()->setText(QStringLiteral("nobody-here"));
  // The failing Send() opens a modal box and waits for it. The timer queued here presses Enter in
  // that box, without which the test would hang.
  QTimer::singleShot(0, [] {
    if (QWidget *box = QApplication::activeModalWidget())
      QTest::keyClick(box, Qt::Key_Enter);
  });
  EXPECT_FALSE(mail.Send());
  EXPECT_EQ(ZEB.Calls().size(), before);
}

namespace {

// The add-in's sync window on a database of each engine. Its settings are
// the add-in's one set, which the same test on the other engines writes and
// removes at the same time: a settings file of its own keeps them apart.
class AddinSyncWindow : public QVOLContactFolderTest
{
protected:
  void SetUp() override
  {
    // The private settings come first, so that whatever the base class stores during its setup
    // lands there. If they cannot be had, the assertion leaves before the base setup runs.
    ASSERT_TRUE(OwnSettings.Use());
    QVOLContactFolderTest::SetUp();
  }
  void TearDown() override
  {
    // The teardown runs in reverse: the key is deleted while the private settings are still in
    // use, and these are released last.
    TVZRegistry().DeleteKey(QVAddinKey::ContactSyncForm);
    QVOLContactFolderTest::TearDown();
    OwnSettings.Release();
  }
  TQVTestOwnSettings OwnSettings;
};

TEST_P(AddinSyncWindow, RunsByKeyboardWithoutCollisionPageAndKeepsTheGroupChosenInTheMainProgram)
{
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Acme"));
  // The counter shows how often the window asks for a group, and the flag switches the same
  // callback from cancelling to choosing. When cancelling, it leaves the key and name untouched.
  int asked = 0;
  bool answer = false;
  auto select = [&](int &aKey, QString &aName) {
    ++asked;
    if (!answer)
      return false;
    aKey = Group;
    aName = QStringLiteral("Sync");
    return true;
  };
  {
    // Nothing stored and no choice made: no run possible, and said.
    TfrmAddinOLContactSync form(App.get(), Module.get(), select);
    form.show();
    form.activateWindow();
    // Access keys reach only an active window, so the test waits for activation before it sends
    // any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(form.btnSync->isEnabled());
    EXPECT_TRUE(form.memMessages->toPlainText().contains(
        QStringLiteral("A Quorvane group must be selected before the Add / Update feature can be run")));
    EXPECT_EQ(form.pcMain->count(), 1);
    EXPECT_EQ(form.pgCollision, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quorvane / Outlook Sync"));
    EXPECT_EQ(form.size(), QSize(TAddinContactSyncRegRdr::DefaultWidth, TAddinContactSyncRegRdr::DefaultHeight));

    // "Select Group" by its access key, then Add / Update.
    answer = true;
    // A mnemonic clicks after a short animation.
    QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form.lblSyncGroup->text(), QStringLiteral("Sync"));
    ASSERT_TRUE(form.btnSync->isEnabled());
    // "&Add / Update" and "&Abort" share Alt+A: the first press moves the
    // focus to the first of them, Space presses it.
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(50);
    // Space presses whichever widget has the focus, so the test stops here unless that is the sync
    // button.
    ASSERT_EQ(QApplication::focusWidget(), form.btnSync);
    QTest::keyClick(form.btnSync, Qt::Key_Space);
    QCoreApplication::processEvents();
    const QString memo = form.memMessages->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Finding Differences between Outlook and Quorvane ... Completed")))
        << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Add / Update Process ... Completed Successfully"))) << memo.toStdString();
    shoot(form, "AddinOLContactSync");
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_FALSE(form.isVisible());
  }
  // The single item yields two members, the company Acme and the person Ann Lee.
  EXPECT_EQ(groupMembers(Group), (QStringList{QStringLiteral("Acme"), QStringLiteral("Ann Lee")}));
  // A new reader sees only what was stored, and the first form is already destroyed at this point.
  TAddinContactSyncRegRdr reg;
  EXPECT_EQ(reg.GRKey(), Group);
  EXPECT_EQ(reg.GroupName(), QStringLiteral("Sync"));
  EXPECT_NE(reg.LastSyncDateAsString(), QStringLiteral("Never"));

  // Stored now: the next window asks nobody.
  TfrmAddinOLContactSync again(App.get(), Module.get(), select);
  again.show();
  QCoreApplication::processEvents();
  // The callback would still answer now, so an unchanged count of 2 proves that the window took
  // the group from the settings.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(again.btnSync->isEnabled());
}

QV_INSTANTIATE_ENGINE_TEST(AddinSyncWindow);

} // namespace
