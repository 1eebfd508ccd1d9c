/*
 * Opens contact windows on a test database and checks what they show and what they write: titles,
 * rights, tabs, menu commands, field limits, position and the revision number. The fixture loads
 * four linked or single contacts; a test opens one by its key, changes fields or the record behind
 * them, closes the window and reads the row back over another connection. Leaving a field or
 * closing the window can save. A closed window is deleted later, so tests send the pending deletes
 * before they open the contact again. Rights, settings, services and record flags are global and
 * have to be put back after use.
 */
#include "ContactDisplay.h"
#include "ContactDisplayRegRdr.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"
#include "IQVListsHost.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVStatementObserver.h"
#include "QVTextColumns.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

void RecordContactMessages(QStringList *aMessages);

namespace {

// The contacts are person 901, company 902, its member 903 and project 904. Messages collects what
// the windows tell the user, so an empty list means that nothing was reported.
class ContactDisplayWindow : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // The base SetUp can skip or fail and still return here, so the rest must not go on without a
    // database.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // Settings the windows keep go to a store of the test's own.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The display name of 903 has an ampersand and angle brackets, which Qt can read as a shortcut
    // mark or as rich text; a test below expects them unchanged.
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker & <Sons>", "Male", 1, 1),
                          QVGridFixture::Name(904, "", "", "Zed Project", "", 3, 1),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (901, 902, 903, 'l901')")});
    RecordContactMessages(&Messages);
  }
  void TearDown() override
  {
    // Closing a window can still save and report, so it comes before the rights, the message list,
    // the settings and the database are taken away.
    closeAll();
    SetContactRightsSource({});
    RecordContactMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  void closeAll()
  {
    for (int key : {901, 902, 903, 904})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    // Carries out the deletes that the closed windows left waiting for the event loop, so the next
    // opening starts with a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns the stored value of one QV_NAME column, apart from what an open window holds. A failed
  // query fails the test and gives an empty string, as does a missing row.
  QString stored(const char *aColumn, int aKey = 901)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT %1 FROM QV_NAME WHERE NA_KEY = %2")
                                     .arg(QLatin1String(aColumn))
                                     .arg(aKey));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  }
  // Counts the links in which the contact is the subordinate side, so member 903 starts with 1. A
  // failure gives -1, which no count can be.
  int links(int aKey)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1").arg(aKey));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // The empty tab name and -1 ask for no particular tab or opportunity. The result is null when no
  // window was opened, as happens when the rights do not allow reading, so callers check it first.
  TfrmContactDisplay *openWindow(int aKey = 901)
  {
    OpenContact(aKey, QString(), -1);
    QCoreApplication::processEvents();
    return TfrmContactDisplay::FindWindow(aKey);
  }
  QStringList Messages;
};

TEST_P(ContactDisplayWindow, OpeningTwiceKeepsOneWindowPerContact)
{
  TfrmContactDisplay *first = openWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Able, Alice"));
  // The second opening has to hand back the same window, and the count stays 1 until another
  // contact is opened.
  EXPECT_EQ(openWindow(), first);
  EXPECT_EQ(TfrmContactDisplay::OpenCount(), 1);
  EXPECT_NE(openWindow(902), nullptr);
  EXPECT_EQ(TfrmContactDisplay::OpenCount(), 2);
  first->Tabs()->frmContactNameDisplay->edtLastName->setText(QStringLiteral("Shown"));
  first->grab().save(QStringLiteral("/tmp/qv_contact_window.png"));
}

// Opening a window reads each part of the contact and of its company once.
TEST_P(ContactDisplayWindow, OpeningAWindowReadsEachPartOnce)
{
  // The observer writes into this local list, so it is removed right after the opening; the checks
  // then see the statements of that one opening.
  QStringList statements;
  QVSetStatementObserver(Module->DBConnection(), [&statements](const QString &aSQL) { statements << aSQL; });
  // Contact 903 belongs to company 902, so this opening has to load the parts of both.
  ASSERT_NE(openWindow(903), nullptr);
  QVSetStatementObserver(Module->DBConnection(), {});
  // Two contacts with five parts each make ten texts, and each must be found in exactly one
  // statement. A 0 would mean the part was not read this way, a 2 that it was loaded again.
  for (const int key : {903, 902})
    for (const char *part : {"from QV_PHONE Where PH_NA_KEY = %1", "from QV_ADDRESS Where AD_NA_KEY = %1",
                             "from QV_EMAIL Where EM_NA_KEY = %1",
                             "FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE IN (200,201)",
                             "FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE IN (100,101)"}) {
      const QString text = QString::fromLatin1(part).arg(key);
      EXPECT_EQ(statements.filter(text, Qt::CaseInsensitive).size(), 1)
          << text.toStdString() << "\n" << statements.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(ContactDisplayWindow, RightsDecideWhatTheUserGets)
{
  // The source is asked with a contact key and returns a set of right bits; here every contact
  // gets the read bit alone, which opens the window but locks it.
  SetContactRightsSource([](int) { return QVRightRead; });
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Able, Alice {READ ONLY}"));
  EXPECT_TRUE(w->Tabs()->frmContactNameDisplay->edtLastName->isReadOnly());
  // Even a change that reached the record is not written without Modify.
  w->Tabs()->Record().Contact()->SetLastName(QStringLiteral("Hacked"));
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(stored("NA_LNAME"), QStringLiteral("Able"));

  // Write and modify without read do not open a window at all, and the refusal gives no message.
  SetContactRightsSource([](int) { return QVRightWrite | QVRightModify; });
  EXPECT_EQ(openWindow(), nullptr);
  EXPECT_EQ(TfrmContactDisplay::OpenCount(), 0);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_P(ContactDisplayWindow, AChangedNameIsStoredWithTheRevisionRaisedOnce)
{
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  QLineEdit *last = w->Tabs()->frmContactNameDisplay->edtLastName;
  last->setText(QStringLiteral("Baker"));
  // setText alone does not emit editingFinished, so the signal is sent by hand. The next check
  // runs before the close, so leaving the field must already have stored the name.
  Q_EMIT last->editingFinished();
  EXPECT_EQ(stored("NA_LNAME"), QStringLiteral("Baker"));
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The save on leaving the field and the later close together raise the number once, not once
  // each.
  EXPECT_EQ(stored("NA_REVISION_NUMBER").toInt(), 1);
  w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Tabs()->frmContactNameDisplay->edtLastName->text(), QStringLiteral("Baker"));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactDisplayWindow, AnUnchangedCloseWritesNothingAndKeepsAnotherUsersChange)
{
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  // The row changes behind the open window, which still holds "Able". A close that wrote its own
  // copy would lose "Other" and the revision 5.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_LNAME = 'Other', NA_REVISION_NUMBER = 5 WHERE "
                                       "NA_KEY = 901")});
  // The count is taken right before the close; an equal count afterwards shows that the close sent
  // no statement on the module's connection, not even a read.
  const quint64 before = Module->DBConnection()->StatementCount();
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Module->DBConnection()->StatementCount(), before);
  EXPECT_EQ(stored("NA_LNAME"), QStringLiteral("Other"));
  EXPECT_EQ(stored("NA_REVISION_NUMBER").toInt(), 5);
}

TEST_P(ContactDisplayWindow, AFailedSaveIsReportedAndTheWindowStaysOpen)
{
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  // A display name longer than its column: the save fails, the input stays.
  QLineEdit *display = w->Tabs()->frmContactNameDisplay->edtDisplayName;
  // With room for 1000 characters in the field, the 300 are not cut by QLineEdit and reach the
  // save whole.
  display->setMaxLength(1000);
  display->setText(QString(300, QLatin1Char('x')));
  Messages.clear();
  EXPECT_FALSE(w->close());
  EXPECT_FALSE(Messages.isEmpty());
  EXPECT_EQ(TfrmContactDisplay::FindWindow(901), w);
  EXPECT_EQ(display->text(), QString(300, QLatin1Char('x')));
  EXPECT_EQ(stored("NA_DISPLAYNAME"), QStringLiteral("Able, Alice"));
  // After the failure a shorter name is enough to save and close, so the window does not stay
  // stuck in its error.
  display->setText(QStringLiteral("Able, A."));
  EXPECT_TRUE(w->close());
}

// A close that cannot save tells the user once, however many fields it
// commits on the way, and each further close once again.
TEST_P(ContactDisplayWindow, AFailedCloseTellsTheUserOncePerClose)
{
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  QLineEdit *display = w->Tabs()->frmContactNameDisplay->edtDisplayName;
  // The field has the focus during the close, so its pending edit is committed on the way; that
  // commit and the close itself must not both report the same failure.
  display->setFocus();
  display->setText(QString(303, QLatin1Char('x')));
  for (int close = 0; close < 2; ++close) {
    Messages.clear();
    EXPECT_FALSE(w->close());
    // Messages that arrive through the event loop are let in before counting, so a late second one
    // would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
  }
  display->setText(QStringLiteral("Able, A."));
  EXPECT_TRUE(w->close());
}

// Every name field takes what its column takes on the engine: a paste that
// would make it longer is refused whole with one message naming the limit,
// a key typed at the limit likewise, and a paste that just fits is taken,
// so that a close stores every field at its column's full length.
TEST_P(ContactDisplayWindow, APasteLongerThanAFieldsColumnIsRefusedWholeWithOneMessage)
{
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  // Shown and activated, so that the fields can take the focus and the key presses as they would
  // from a user.
  w->show();
  w->activateWindow();
  TfrmContactNameDisplay *n = w->Tabs()->frmContactNameDisplay;
  struct Case
  {
    QLineEdit *Edit;
    const char *Column;
  };
  const Case cases[] = {{n->edtSalutation, "NA_SALUTATION"}, {n->edtFirstName, "NA_FNAME"},
                        {n->edtMiddleName, "NA_MNAME"},      {n->edtLastName, "NA_LNAME"},
                        {n->edtGeneration, "NA_GENERATION"}, {n->edtTitle, "NA_TITLE"},
                        {n->edtDisplayName, "NA_DISPLAYNAME"}};
  QStringList full;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Column);
    // The limit is that of the column on the engine under test. It must be above 0, because the
    // text that just fits is built from limit - 1.
    const int limit = QVColumnLimit(QStringLiteral("QV_NAME"), QLatin1String(c.Column));
    ASSERT_GT(limit, 0);
    const QString before = c.Edit->text();
    c.Edit->setFocus();
    // Selecting everything first makes the paste replace the old text, so the length of the pasted
    // text alone decides. It goes through the clipboard and Ctrl+V because setText would pass by
    // the handling of user input.
    auto paste = [&](const QString &aText) {
      Messages.clear();
      QGuiApplication::clipboard()->setText(aText);
      c.Edit->selectAll();
      QTest::keyClick(c.Edit, Qt::Key_V, Qt::ControlModifier);
      QCoreApplication::processEvents();
    };
    // The 303 characters have to be more than the widest of these columns takes, or the paste
    // would be accepted.
    paste(QString(303, QLatin1Char('p')));
    EXPECT_EQ(c.Edit->text(), before);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("at most %1 characters").arg(limit))) << Messages[0].toStdString();

    // Column[3] is the first letter after "NA_". For "NA_FNAME" and a limit of 30 this gives 29
    // times F and then z. The seven letters differ, so a value stored in the wrong column shows
    // up, and the z shows that the last character was not cut off.
    const QString fits = QString(limit - 1, QLatin1Char(c.Column[3])) + QLatin1Char('z');
    paste(fits);
    EXPECT_EQ(c.Edit->text(), fits);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // The cursor goes to the end with nothing selected, so the typed q would make the text one
    // longer instead of replacing a part of it.
    c.Edit->end(false);
    QTest::keyClick(c.Edit, Qt::Key_Q);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.Edit->text(), fits);
    EXPECT_EQ(Messages.size(), 1);
    full << fits;
  }
  Messages.clear();
  ASSERT_TRUE(w->close()) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  // The texts were added in the order of the cases, so the same index gives a column and its
  // expected value.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(stored(cases[i].Column), full[int(i)]) << cases[i].Column;
}

TEST_P(ContactDisplayWindow, AContactThatCannotBeLoadedShowsAnErrorAndSavesNothing)
{
  // The property rows cannot be read: the load fails part-way.
  // (PostgreSQL keeps views on the table and drops it only with them.)
  const bool dropped = NewCon().ExecuteSQL(QStringLiteral("DROP TABLE QV_PDATA"))->ExecSuccess ||
                       NewCon().ExecuteSQL(QStringLiteral("DROP TABLE QV_PDATA CASCADE"))->ExecSuccess;
  // The second DROP runs only when the first has failed, so one success is enough.
  ASSERT_TRUE(dropped);
  TfrmContactDisplay *w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Messages.isEmpty());
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("{READ ONLY}")));
  // The change is made in the record itself, past the read-only fields, so the close has something
  // it must decline to write.
  w->Tabs()->Record().Contact()->SetLastName(QStringLiteral("Partial"));
  const quint64 before = Module->DBConnection()->StatementCount();
  EXPECT_TRUE(w->close());
  EXPECT_EQ(Module->DBConnection()->StatementCount(), before);
  EXPECT_EQ(stored("NA_LNAME"), QStringLiteral("Able"));
}

TEST_P(ContactDisplayWindow, BreakingTheAssociationTakesEffectWithTheSave)
{
  TfrmContactDisplay *w = openWindow(903);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Tabs()->frmContactNameDisplay->edtCompany->text(), QStringLiteral("Acme"));
  // The label has to hold the name as it is, with the ampersand not doubled and the brackets not
  // escaped.
  EXPECT_EQ(w->lblContactName->text(), QStringLiteral("Baker & <Sons>"));
  EXPECT_EQ(w->lblCompanyName->text(), QStringLiteral("Acme"));
  TQVContactAscCompData *person = w->Tabs()->Record().AscComp();
  ASSERT_NE(person, nullptr);
  // Broken in the record only: the stored link stays until the save.
  person->BreakCompanyAssociation();
  // The count comes from the database, so 1 here and 0 after the close show that the link is
  // removed by the save and not by the call above.
  EXPECT_EQ(links(903), 1);
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(links(903), 0);
  // The company changed, so the revision went up once.
  EXPECT_EQ(stored("NA_REVISION_NUMBER", 903).toInt(), 1);
  w = openWindow(903);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Tabs()->frmContactNameDisplay->edtCompany->text(), QString());
}

TEST_P(ContactDisplayWindow, NameFieldsTypedForAProjectAreStored)
{
  TfrmContactDisplay *w = openWindow(904);
  ASSERT_NE(w, nullptr);
  // A project window opens at the empty page; the user picks "Name".
  EXPECT_EQ(w->Tabs()->pcContact->currentWidget(), w->Tabs()->tsNone);
  // A widget on a page that is not current is not visible, so the page has to be chosen before the
  // field is checked for being visible.
  w->Tabs()->pcContact->setCurrentWidget(w->Tabs()->tsName);
  QLineEdit *last = w->Tabs()->frmContactNameDisplay->edtLastName;
  EXPECT_TRUE(last->isVisible());
  last->setText(QStringLiteral("Lead"));
  Q_EMIT last->editingFinished();
  EXPECT_TRUE(w->close());
  EXPECT_EQ(stored("NA_LNAME", 904), QStringLiteral("Lead"));
}

// Answers the calls the contact window makes of the contact services.
class RecordingServices : public TQVListsHostNotAvailable
{
public:
  // Notes the call as one line of text, with the type as its number, so a test can compare the
  // whole call at once. Returning true tells the window that the service has dealt with it.
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override
  {
    Calls << QStringLiteral("call %1 %2 '%3'").arg(aNAKey).arg(int(aType)).arg(aPhoneText);
    return true;
  }
  QStringList Calls;
};

// Finds a command by the full texts of its menu and of the item, ampersands included. It looks one
// level deep, not into submenus, and returns null when either is missing.
QAction *menuItem(TfrmContactDisplay *aWindow, const QString &aMenu, const QString &aItem)
{
  for (QAction *m : aWindow->mnuMain->actions())
    if (m->text() == aMenu && m->menu())
      for (QAction *a : m->menu()->actions())
        if (a->text() == aItem)
          return a;
  return nullptr;
}

TEST_P(ContactDisplayWindow, EveryMenuCommandRunsOrSaysItIsNotAvailable)
{
  TfrmContactDisplay *person = openWindow();
  ASSERT_NE(person, nullptr);
  const QList<QPair<const char *, const char *>> items = {
      {"&Print", "&Contact"},
      {"&Print", "&Document Merge Utility"},
      {"Pho&ne", "&Receive a Call from"},
      {"Pho&ne", "&Place a Call to"},
      {"Pho&ne", "&Schedule a Call Back"},
      {"Pho&ne", "&Assign a Call Back"},
      {"Pho&ne", "&While You Were Out"},
      {"&Mail", "&Send Mail"},
      {"&Tools", "&Import Opportunity Data"},
      {"&Tools", "Create &Opportunity Import Template"},
      {"&Help", "&Help Contents"}};
  for (const auto &[menu, item] : items) {
    SCOPED_TRACE(item);
    QAction *a = menuItem(person, QString::fromLatin1(menu), QString::fromLatin1(item));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible() && a->isEnabled());
    // This command is looked up and its shortcut is checked further down, but it is not triggered.
    if (QLatin1String(item) == QLatin1String("&Help Contents"))
      continue;
    // Nothing behind these commands exists here yet: each says so.
    Messages.clear();
    a->trigger();
    EXPECT_EQ(Messages.size(), 1);
  }
  EXPECT_EQ(menuItem(person, QStringLiteral("&Help"), QStringLiteral("&Help Contents"))->shortcut(),
            QKeySequence(Qt::Key_F1));

  // An installed service runs the command for the contact, without a message.
  RecordingServices services;
  // The host is given the address of a local object, so it has to be taken out again before the
  // test ends.
  QVSetListsHost(&services);
  Messages.clear();
  menuItem(person, QStringLiteral("Pho&ne"), QStringLiteral("&Receive a Call from"))->trigger();
  EXPECT_EQ(services.Calls, QStringList{QStringLiteral("call 901 1 ''")});
  EXPECT_TRUE(Messages.isEmpty());

  // For a project the person-and-company commands do nothing at all; the
  // others still answer.
  TfrmContactDisplay *project = openWindow(904);
  ASSERT_NE(project, nullptr);
  Messages.clear();
  menuItem(project, QStringLiteral("Pho&ne"), QStringLiteral("&Receive a Call from"))->trigger();
  menuItem(project, QStringLiteral("&Mail"), QStringLiteral("&Send Mail"))->trigger();
  menuItem(project, QStringLiteral("&Print"), QStringLiteral("&Contact"))->trigger();
  // Still the single call made for the person: the three project commands have neither reached the
  // service nor shown a message.
  EXPECT_EQ(services.Calls.size(), 1);
  EXPECT_TRUE(Messages.isEmpty());
  menuItem(project, QStringLiteral("Pho&ne"), QStringLiteral("&Schedule a Call Back"))->trigger();
  EXPECT_EQ(Messages.size(), 1);
  QVSetListsHost(nullptr);
}

TEST_P(ContactDisplayWindow, TheCaptionPrefixFollowsTheContactLabel)
{
  // The flag is shared by all windows and is put back before the ASSERT, which could leave the
  // test early. The titles are compared after that, so they must keep the prefix they got at the
  // opening.
  QVRecords().ContactCaptionPrefix = true;
  TfrmContactDisplay *person = openWindow();
  TfrmContactDisplay *company = openWindow(902);
  TfrmContactDisplay *project = openWindow(904);
  QVRecords().ContactCaptionPrefix = false;
  ASSERT_TRUE(person && company && project);
  EXPECT_EQ(person->windowTitle(), QStringLiteral("CNT: Able, Alice"));
  EXPECT_EQ(company->windowTitle(), QStringLiteral("ORG: Acme"));
  EXPECT_EQ(project->windowTitle(), QStringLiteral("CNT: Zed Project"));
  // A company word other than "Organization" reads as a contact.
  EXPECT_EQ(TfrmContactDisplay::CaptionPrefix(true, QStringLiteral("Company")), QStringLiteral("CNT: "));
  EXPECT_EQ(TfrmContactDisplay::CaptionPrefix(false, QStringLiteral("Organization")), QString());
}

// The tabs a window shows, in order, by their captions; the current one
// is marked with "*".
QStringList shownTabs(TfrmContactDisplay *aWindow)
{
  // Qt shows a single ampersand in a tab text as a shortcut mark, so a real one is doubled; "Phone
  // && Address" is turned back into "Phone & Address" here. Hidden tabs are left out.
  QTabWidget *pc = aWindow->Tabs()->pcContact;
  QStringList shown;
  for (int i = 0; i < pc->count(); ++i)
    if (pc->isTabVisible(i))
      shown << pc->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")) +
                   (pc->currentIndex() == i ? QStringLiteral("*") : QString());
  return shown;
}

TEST_P(ContactDisplayWindow, EachContactTypeShowsItsOwnTabs)
{
  const QStringList project{QStringLiteral("Name"),     QStringLiteral("Phone & Address"), QStringLiteral("Groups"),
                            QStringLiteral("History"),  QStringLiteral("Events"),          QStringLiteral("Comments"),
                            QStringLiteral("Opportunities"), QStringLiteral("Members"), QStringLiteral("Properties"),
                            QStringLiteral("None*")};
  // Each contact is opened with and without the collaboration mode. Without it the person and the
  // company lose "Events" and "Properties" and keep the order of the rest, while the project shows
  // the same list both times.
  struct Case
  {
    int Key;
    bool NoCollaboration;
    QStringList Shown;
  } cases[] = {
      // The person: the stored list below, less "Members"; the opportunity
      // tab it does not name keeps its place after them.
      {901, false, {"Name*", "Comments", "History", "Events", "Properties", "Groups", "Phone & Address", "Opportunities"}},
      {902, false, {"Name*", "Phone & Address", "Properties", "History", "Events", "Opportunities", "Members", "Groups"}},
      {904, false, project},
      {901, true, {"Name*", "Comments", "History", "Groups", "Phone & Address", "Opportunities"}},
      {902, true, {"Name*", "Phone & Address", "History", "Opportunities", "Members", "Groups"}},
      {904, true, project},
  };
  // The person settings show every tab, members included; the company
  // keeps the built-in list; neither settings nor a requested tab reach a
  // project.
  TQVRegRdr reg;
  // The order of adding is the order in which the person's tabs are expected, which is why
  // "Comments" follows "Name" there but not for the company.
  TDblStrList everything;
  for (const char *name : {"Name", "Members", "Comments", "History", "Events", "Properties", "Groups", "Phone & Address"})
    everything.Add(QLatin1String(name), QStringLiteral("1"));
  reg.SetCDPersSavedInfoTab(everything);
  for (const Case &c : cases) {
    // Set for the opening alone and put back before the ASSERT, so that a failed round does not
    // leave the mode on for other tests.
    QVRecords().NoCollaborationMode = c.NoCollaboration;
    TfrmContactDisplay *w = openWindow(c.Key);
    QVRecords().NoCollaborationMode = false;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shownTabs(w), c.Shown) << c.Key << " without collaboration: " << c.NoCollaboration;
    // The same keys come again later in the list, and a window still open would be reused with its
    // old tabs.
    closeAll();
  }
  // Asked for a tab the type does not show, the window opens at "Name".
  OpenContact(901, QStringLiteral("Members"), -1);
  QCoreApplication::processEvents();
  ASSERT_NE(TfrmContactDisplay::FindWindow(901), nullptr);
  EXPECT_EQ(shownTabs(TfrmContactDisplay::FindWindow(901)).value(0), QStringLiteral("Name*"));
  OpenContact(904, QStringLiteral("History"), -1);
  QCoreApplication::processEvents();
  ASSERT_NE(TfrmContactDisplay::FindWindow(904), nullptr);
  EXPECT_EQ(shownTabs(TfrmContactDisplay::FindWindow(904)), project);
}

TEST_P(ContactDisplayWindow, AWindowOpenedAndClosedFiveTimesStandsWhereItWasPut)
{
  TfrmContactDisplay *window = openWindow();
  ASSERT_NE(window, nullptr);
  // Client coordinates: the frame the platform draws lies around them.
  const QRect put(QPoint(60, 45), window->minimumSizeHint().expandedTo(QSize(640, 480)) + QSize(30, 20));
  // The size is the window's minimum, raised to at least 640 by 480, plus 30 by 20: a minimum of
  // 700 by 400 gives 730 by 500. Being above the minimum, it is not enlarged by the layout.
  window->setGeometry(put);
  QCoreApplication::processEvents();
  // If the platform did not take this geometry, the comparisons in the rounds below would say
  // nothing, so the test stops here.
  ASSERT_EQ(window->geometry(), put);
  ASSERT_TRUE(window->close());
  closeAll();
  // A shift by the frame at each opening would add up over the rounds, and the round number in the
  // message tells when it began.
  for (int round = 1; round <= 5; ++round) {
    window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), put) << "opening " << round;
    ASSERT_TRUE(window->close());
    closeAll();
  }
  // The numbers older readers use are kept beside the geometry state.
  TContactDisplayRegRdr reg;
  EXPECT_EQ(QRect(reg.FormLeftPosition(), reg.FormTopPosition(), reg.FormWidth(), reg.FormHeight()), put);
}

TEST_P(ContactDisplayWindow, SettingsWithOnlyTheFourNumbersStillPlaceTheWindow)
{
  {
    // The reader lives in a block of its own and is gone before the window opens, so the window
    // has to find the four numbers in the stored settings.
    TContactDisplayRegRdr reg;
    reg.SetFormLeftPosition(30);
    reg.SetFormTopPosition(20);
    reg.SetFormWidth(820);
    reg.SetFormHeight(760);
  }
  TfrmContactDisplay *window = openWindow();
  ASSERT_NE(window, nullptr);
  // Left 30, top 20, width 820 and height 760 must be used as they are, although no geometry state
  // was stored beside them.
  EXPECT_EQ(window->geometry(), QRect(30, 20, 820, 760));
}

// Gives the TEST_P cases above their engines; a new test of this fixture is picked up without a
// change here.
QV_INSTANTIATE_ENGINE_TEST(ContactDisplayWindow);

} // namespace
