// The address book on a contact database of each engine: adding contacts
// of the grid and members of a group, the recipient popup, the send
// window's openers and keyboard, and the recipient error list printed.

#include "AddressBook.h"
#include "DisplaySelectList.h"
#include "GroupFilterList.h"
#include "MainGridEVFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVFakeFillerRights.h"
#include "QVDBDataFiller.h"
#include "QVGridModel.h"
#include "QVHunspell.h"
#include "QVLogs.h"
#include "IQVOutputHost.h"
#include "QVRegistryHive.h"
#include "RecipList.h"
#include "Records.h"
#include "RichEditor.h"
#include "SendEmail.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Saves a picture of the window to the path the variable names. Without the variable nothing is
// grabbed, so an ordinary run leaves no file behind.
void shoot(QWidget *aWindow, const char *aVariable)
{
  if (qEnvironmentVariableIsSet(aVariable))
    aWindow->grab().save(qEnvironmentVariable(aVariable));
}

// Waits for a button's animated press (shortcuts press visibly first).
template <typename TCondition> void waitFor(TCondition aCondition)
{
  // At most 100 rounds of 20 ms, so about two seconds. Running out of time is not reported here;
  // the caller's next expectation on the same state has to show it.
  for (int i = 0; i < 100 && !aCondition(); ++i)
    QTest::qWait(20);
}

// Flattens the first column of a tree depth first, each level indented by two more spaces, so a
// test can compare the whole tree with one string list. A child at depth 1 reads "  Ann Alder
// {...}", its own child at depth 2 starts with four spaces.
QStringList treeRows(const QAbstractItemModel *aModel, const QModelIndex &aParent = QModelIndex(), int aDepth = 0)
{
  QStringList lines;
  for (int i = 0; i < aModel->rowCount(aParent); ++i) {
    const QModelIndex index = aModel->index(i, 0, aParent);
    lines << QString(aDepth * 2, QLatin1Char(' ')) + index.data().toString();
    // Appending a list to a list adds its elements, so the result stays flat however deep the
    // recursion goes.
    lines << treeRows(aModel, index, aDepth + 1);
  }
  return lines;
}

// The contact results the address book hands over, recorded.
class TRecordingOutput : public TQVOutputHostNotAvailable
{
public:
  // The object registers itself as the one global output host and the destructor sets that back to
  // null, so two of these must not overlap in time. As a member of the fixture, one lives for
  // exactly one test.
  TRecordingOutput() { QVSetOutputHost(this); }
  ~TRecordingOutput() override { QVSetOutputHost(nullptr); }
  // Each call overwrites the previous record. A test that expects a second hand-over has to wait
  // for the values to change, not just for their presence.
  bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                  const QString &aMessage) override
  {
    Keys = aKeys;
    Names = aNames;
    Caption = aCaption;
    Message = aMessage;
    return true;
  }
  QStringList Keys, Names;
  QString Caption, Message;
};

// Flags one word and offers its correction.
class TOneWordSpeller : public IQVSpeller
{
public:
  // Every word except "teh" passes, so a text without it runs through the check unprompted.
  bool IsCorrect(const QString &aWord) const override { return aWord != QLatin1String("teh"); }
  QStringList Suggestions(const QString &) const override { return {QStringLiteral("the")}; }
  void IgnoreWord(const QString &) override {}
};

// A new database with five contacts in the group "Team" (201):
//   101 Ann Alder: "Work" ann@x.test (primary), "Home" ann@home.test
//   102 Ben Birch: a primary address without description
//   103 Cole Corp (company): no address
//   104 Dan Dot: a primary address without "@"
//   105 Eve Ember: "Email" eve@x.test (primary)
class AddressBook : public QVDatamodEngineTest
{
protected:
  // The base class sets up the engine first, since the rows below go in through its connection.
  // When it skipped or failed, nothing here may run.
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // A memory hive stands for the current user's settings, so the windows neither read nor change
    // stored ones, and each test starts without saved sizes.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // The same name as the GR_CREATOR of the group below, so "Team" belongs to the current user.
    QVRecords().MailUserName = QStringLiteral("tester");
    QStringList sql;
    // Emptied so that the fixed keys cannot collide with existing rows and the row counts in the
    // tests hold. QV_NAME goes last, after the tables whose rows point to contacts; likewise
    // QV_GROUP_NAME goes before QV_GROUPS.
    for (const char *table : {"QV_PRIMARY", "QV_PHONE", "QV_ADDRESS", "QV_EMAIL", "QV_HISTORY", "QV_NAME_EVENT",
                              "QV_GROUP_NAME", "QV_CALLLIST_NAME", "QV_GROUPS", "QV_FILTER", "QV_PDATA",
                              "QV_OPPORTUNITIES", "QV_NAME_LINK", "QV_NAME"})
      sql << QStringLiteral("DELETE FROM ") + QLatin1String(table);
    // arg() replaces every occurrence of the lowest marker, so the key fills both NA_KEY and the
    // control value: key 101 gives 'n101'.
    const QString contact = QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                           "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', "
                                           "'2026-01-01 00:00:00', %3, 'n%1', 0, 1)");
    // Filled with two numbers and then a pair of strings. The two-string arg() replaces %3 and %4
    // in one pass, so the content of the description cannot disturb the marker of the address.
    const QString address = QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, "
                                           "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (%1, %2, '%3', '', '%4', 0, 'a%1')");
    // The literal 101 is the PR_TYPE of the row, not Ann's key, though the numbers agree.
    // PR_AD_PH_KEY takes the AD_KEY of the address that is to be primary.
    const QString primary = QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_TYPE, PR_AD_PH_KEY, "
                                           "PR_CONTROL) VALUES (%1, %2, 101, %3, 'p%1')");
    // The contact's key serves as the key of the membership row too, which stays unique because
    // each contact joins just one group.
    const QString member = QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                          "VALUES (%1, 201, %1, 'v%1')");
    // Type 2 marks the company, type 1 the persons.
    const struct
    {
      int Key;
      const char *Name;
      int Type;
    } contacts[] = {{101, "Ann Alder", 1}, {102, "Ben Birch", 1}, {103, "Cole Corp", 2}, {104, "Dan Dot", 1},
                    {105, "Eve Ember", 1}};
    sql << QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL, "
                          "GR_TIMESTAMP) VALUES (201, 'Team', 'tester', 0, 'g201', '2026-03-01 10:00:00')");
    for (const auto &c : contacts) {
      sql << contact.arg(c.Key).arg(QLatin1String(c.Name)).arg(c.Type);
      sql << member.arg(c.Key);
    }
    // Ann owns addresses 1 and 2, and her primary row points to 1, "Work". Dan's primary row has
    // key 3 but points to address 4, because Cole has neither an address nor a primary row and Ann
    // has two addresses.
    sql << address.arg(1).arg(101).arg(QStringLiteral("Work"), QStringLiteral("ann@x.test"))
        << address.arg(2).arg(101).arg(QStringLiteral("Home"), QStringLiteral("ann@home.test"))
        << address.arg(3).arg(102).arg(QString(), QStringLiteral("ben@x.test"))
        << address.arg(4).arg(104).arg(QStringLiteral("Email"), QStringLiteral("dan.example.test"))
        << address.arg(5).arg(105).arg(QStringLiteral("Email"), QStringLiteral("eve@x.test"))
        << primary.arg(1).arg(101).arg(1) << primary.arg(2).arg(102).arg(3) << primary.arg(3).arg(104).arg(4)
        << primary.arg(4).arg(105).arg(5);
    // The rows are written before open() is called, so whatever the module reads on opening
    // already includes them.
    QVTestExec(NewCon(), sql);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(open(), QString());
    // Takes the place of the selection list: it notes what would have been shown and answers at
    // once. Choose is read at the time of the call, so a test sets it before the action that asks.
    SetSelectFromListHook([this](const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                                 const QStringList &aItems, bool) {
      Choices << (aCaption + QLatin1Char('|') + aMessage + QLatin1Char('|') +
                  (aSelectFirst ? QStringLiteral("first") : QString()));
      ChoiceItems = aItems;
      return Choose;
    });
  }
  // The hook's lambda holds the fixture's pointer, so it has to go before the fixture does. The
  // globals are reset for the tests that follow, and the base class closes down last.
  void TearDown() override
  {
    SetSelectFromListHook(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVRecords().MailUserName.clear();
    QVDatamodEngineTest::TearDown();
  }

  // The row depends on the grid's sorting, so tests name contacts by key and look the row up each
  // time. A key not in the grid gives -1.
  static int rowOf(TfrmMainGridEV *aGrid, int aNAKey)
  {
    for (int row = 0; row < aGrid->Model()->rowCount(); ++row)
      if (aGrid->Model()->KeyAt(row) == aNAKey)
        return row;
    return -1;
  }
  // The grid gets the focus because the tests send their keys to the focus widget. Select without
  // Clear adds each row to the selection, hence the single clearing beforehand; the last key ends
  // up as the current row.
  static void selectRows(TfrmMainGridEV *aGrid, const QList<int> &aNAKeys)
  {
    QTableView *view = aGrid->gridMain;
    view->setFocus();
    view->selectionModel()->clearSelection();
    for (int key : aNAKeys) {
      const QModelIndex index = view->model()->index(rowOf(aGrid, key), 1);
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  TRecordingOutput Output;
  QStringList Choices;
  QStringList ChoiceItems;
  // Index of the entry the selection hook answers with; 0 takes the first address offered.
  int Choose = 0;
};

// Runs the adding logic without a window. A list of keys goes by primary addresses and asks
// nothing, while a single contact goes through a callback that picks among its addresses.
TEST_P(AddressBook, KeyListsTakePrimaryAddressesAndSingleContactsAPickedOne)
{
  TQVRecipListModel list;
  TQVAddressBookCore core(Module->DataFiller(), list);
  // Six keys with three different fates: 101 and 105 are added, 102 to 104 are noted as missing,
  // and "x", which is no number, turns up in neither list.
  core.AddKeyList({"101", "102", "103", "104", "105", "x"}, qvrtCC);
  QStringList added;
  for (const TQVRecipCont &r : list.Records())
    added << QString::number(r.NAKey) + QLatin1Char(' ') + TQVRecipListModel::RecipText(r);
  // Ann has two addresses, yet only the primary one comes in and without a question.
  EXPECT_EQ(added, (QStringList{"101 Ann Alder {Work: ann@x.test}", "105 Eve Ember {Email: eve@x.test}"}));
  EXPECT_EQ(list.Records().at(1).RecipType, qvrtCC);
  // No description, no address, no "@": listed for the user, not added.
  QStringList missing;
  // Column 0 of such a row is the contact's key and column 2 its name.
  for (const QStringList &row : list.HasNoEmailList)
    missing << row.value(0) + QLatin1Char(' ') + row.value(2);
  EXPECT_EQ(missing, (QStringList{"102 Ben Birch", "103 Cole Corp", "104 Dan Dot"}));
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << "no message per contact";

  struct TCase
  {
    int Key;
    int Choose;
    TQVAddressBookCore::TAddResult Result;
    QString Message;
  };
  // The cases run in order on the list filled above. Ann is therefore already in it and her case
  // ends with the message, while Ben, left out by the key list, can still be offered and then
  // cancelled. Dan's address is accepted here although the key list refused it: a picked address
  // need not contain "@".
  const TCase cases[] = {
      {101, 0, TQVAddressBookCore::abListed, TQVAddressBookCore::AlreadyAddedText()},
      {103, 0, TQVAddressBookCore::abNoEmail, QStringLiteral("This Contact has no Email addresses.")},
      {102, -1, TQVAddressBookCore::abCancelled, QString()},
      {104, 0, TQVAddressBookCore::abAdded, QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    QString message;
    // The callback receives the contact's addresses and returns the index of the chosen one; -1
    // means cancelled, which yields no message.
    EXPECT_EQ(core.AddContact(c.Key, qvrtTo, [&](const TDblStrList &) { return c.Choose; }, message), c.Result);
    EXPECT_EQ(message, c.Message);
  }
  EXPECT_EQ(TQVAddressBookCore::AlreadyAddedText(),
            QStringLiteral("This contact has already been added to the recipient list.  To add other email addresses "
                           "for this contact to the recipient list right-click on this contact's entry in the "
                           "recipient list and select the secondary email address you wish to add."));
  // Ann and Eve from the key list plus Dan from the last case. The listed, the address-less and
  // the cancelled contact left no record.
  EXPECT_EQ(list.Records().size(), 3);

  // Further addresses: those not yet chosen, until none is left.
  EXPECT_EQ(TQVAddressBookCore::FurtherAddressCaptions(101, {"Work: ann@x.test"}),
            QStringList{"Home: ann@home.test"});
  // The chosen captions are given in another order than the one offered, so the comparison must
  // not depend on position.
  EXPECT_TRUE(TQVAddressBookCore::FurtherAddressCaptions(101, {"Home: ann@home.test", "Work: ann@x.test"}).isEmpty());
  QString desc, address;
  // Menu texts can carry a mnemonic mark; the "&" must not end up in the description that is
  // stored with the recipient.
  TQVAddressBookCore::SplitAddressCaption(QStringLiteral("&Home: ann@home.test"), desc, address);
  EXPECT_EQ(desc + QLatin1Char('|') + address, QStringLiteral("Home|ann@home.test"));
}

// Ann may be modified and Eve may not, so one run shows both outcomes. The refusal is silent in
// the key list, comes back as a message for a single contact, and reaches the security log.
TEST_P(AddressBook, ContactsTheUserMayNotModifyAreLoggedNotAdded)
{
  auto owned = std::make_unique<TFakeFillerRights>();
  owned->ReadOnly = {105};
  // The filler takes over the rights model, so the restriction on 105 has to be entered before the
  // move.
  Module->DataFiller()->SetRightsModel(std::move(owned));
  Module->DBConnection()->SetSecurity(true);
  // An older log could already contain the sentence looked for below; with the file gone, a match
  // can only stem from this run.
  QFile::remove(QVLogFolder() + QStringLiteral("Security.vzl"));
  TQVRecipListModel list;
  TQVAddressBookCore core(Module->DataFiller(), list);
  core.AddKeyList({"101", "105"}, qvrtTo);
  ASSERT_EQ(list.Records().size(), 1);
  EXPECT_EQ(list.Records().first().NAKey, 101);
  EXPECT_TRUE(list.HasNoEmailList.isEmpty()) << "a refusal is not a missing address";
  QString message;
  // The callback would pick the first address, so it is the missing right that stops the contact
  // and not a cancelled choice.
  EXPECT_EQ(core.AddContact(105, qvrtTo, [](const TDblStrList &) { return 0; }, message),
            TQVAddressBookCore::abNoRight);
  EXPECT_TRUE(message.startsWith(QLatin1String("The current user, \"cn=clerk,o=test\" has not been given access")));
  QFile log(QVLogFolder() + QStringLiteral("Security.vzl"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QLatin1String("create histories for \"Eve Ember\"")));
}

// One long session in a single window: each step builds on the recipients left by the one before,
// so the expected counts only hold in this order.
TEST_P(AddressBook, TheWindowAddsByKeyboardListsMissingAddressesAndOffersFurtherOnes)
{
  // The pointer turns null if the window is deleted, instead of dangling.
  QPointer<TfrmQVAddressBook> w = new TfrmQVAddressBook;
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Quorvane Address Book"));
  // Checked before the row count, so that a failing query shows its error text and not merely a
  // wrong number of rows.
  ASSERT_TRUE(w->frmMainGrid->Model()->HasQuery()) << w->frmMainGrid->Model()->LastError().toStdString();
  ASSERT_EQ(w->frmMainGrid->Model()->rowCount(), 5);

  // One grid row, Alt+T: the user picks the address; the same row again
  // gives the message.
  selectRows(w->frmMainGrid, {101});
  Choose = 0; // "Home", the first by description
  // The key goes to whatever has the focus, as a user's would. selectRows put the focus in the
  // grid, and there Alt+T adds the selected rows as "To".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
  waitFor([&] { return !w->RecipList().isEmpty(); });
  // Exactly one question was asked, and its first entry was preselected.
  EXPECT_EQ(Choices, QStringList{"Email Selection|Select an email address|first"});
  EXPECT_EQ(ChoiceItems.size(), 2);
  ASSERT_EQ(w->RecipList().size(), 1);
  EXPECT_EQ(w->RecipList().first().Email, QStringLiteral("ann@home.test"));
  // The grid row is still selected, so the same keystroke names the same contact; now the answer
  // is the message and the list stays as it was.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
  waitFor([&] { return !Prompts.Texts.isEmpty(); });
  EXPECT_EQ(Prompts.Texts, QStringList{TQVAddressBookCore::AlreadyAddedText()});
  EXPECT_EQ(w->RecipList().size(), 1);

  // Several rows at once go by their primary addresses.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // Dan has no usable address and Eve has one, so the list grows by one, from 1 to 2, and only Dan
  // is handed to the output host.
  selectRows(w->frmMainGrid, {104, 105});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
  waitFor([&] { return w->RecipList().size() == 2; });
  ASSERT_EQ(w->RecipList().size(), 2);
  EXPECT_EQ(w->RecipList().at(1).RecipType, qvrtBCC);
  EXPECT_EQ(Output.Keys, QStringList{"104"});
  shoot(w, "QV_SHOT_ADDRBOOK");

  // The group "Team" as CC: its members without a usable address are
  // listed in "Contact Results".
  w->pedContact->setFocus();
  // Entry 4 swaps the grid for the list of groups and filters, and the caption follows.
  w->pedContact->setCurrentIndex(4);
  EXPECT_TRUE(w->frmGroupFilterList->isVisible());
  EXPECT_FALSE(w->frmMainGrid->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Quorvane - Groups and Filters"));
  QTreeWidget *groups = w->frmGroupFilterList->tlGroups;
  // SetUp emptied the group and filter tables, so "Team" is the only node.
  ASSERT_EQ(groups->topLevelItemCount(), 1);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  groups->setFocus();
  groups->setCurrentItem(groups->topLevelItem(0));
  QTest::keyClick(groups, Qt::Key_C, Qt::AltModifier);
  // The recorder still holds Dan's single key from the previous step. Waiting for three keys makes
  // sure that the group's result has replaced it.
  waitFor([&] { return Output.Keys.size() == 3; });
  EXPECT_EQ(Output.Caption, QStringLiteral("Contact Results"));
  EXPECT_EQ(Output.Message, TQVAddressBookCore::NoValidEmailsText());
  EXPECT_EQ(Output.Keys, (QStringList{"102", "103", "104"}));
  EXPECT_EQ(Output.Names, (QStringList{"Ben Birch", "Cole Corp", "Dan Dot"}));
  // The run over five members adds nobody: two are listed already and three have no usable
  // address.
  EXPECT_EQ(w->RecipList().size(), 2) << "Ann and Eve were recipients already";
  shoot(w, "QV_SHOT_ADDRBOOK_GROUPS");

  // Ann's node offers her other address once; then nothing is left.
  QAbstractItemModel *tree = w->tlRecipients->model();
  // The first root holds the "To" recipients, and Ann is its first child.
  const QModelIndex ann = tree->index(0, 0, tree->index(0, 0));
  w->tlRecipients->setFocus();
  w->tlRecipients->setCurrentIndex(ann);
  // The popup depends on the current node, so it is built after the node is set. Calling the
  // builder directly avoids opening a menu that would wait for input.
  w->BuildRecipientMenu();
  QMenu *emails = w->pmRecipients->findChild<QMenu *>(QStringLiteral("miEmailAddresses"));
  ASSERT_NE(emails, nullptr);
  ASSERT_EQ(emails->actions().size(), 1);
  EXPECT_EQ(emails->actions().first()->text(), QStringLiteral("Work: ann@x.test"));
  // Triggering the entry adds "Work" as a further address, which the tree shows one level below
  // Ann.
  emails->actions().first()->trigger();
  EXPECT_EQ(treeRows(tree).mid(0, 3),
            (QStringList{"To: Recipients", "  Ann Alder {Home: ann@home.test}", "    Work: ann@x.test"}));
  // The index is fetched anew because adding the address changed the tree. The submenu is looked
  // up again too, since the menu has been rebuilt.
  w->tlRecipients->setCurrentIndex(tree->index(0, 0, tree->index(0, 0)));
  w->BuildRecipientMenu();
  emails = w->pmRecipients->findChild<QMenu *>(QStringLiteral("miEmailAddresses"));
  ASSERT_NE(emails, nullptr);
  // Both of Ann's addresses are recipients now, so the submenu exists but offers nothing.
  EXPECT_TRUE(emails->actions().isEmpty());

  // Alt+C with the focus in the recipients changes Ann's kind; Delete
  // takes Eve off. (The busy window of the group's run may still hold the
  // activation a moment.)
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // The focus decides what Alt+C does: in the groups it added the members as CC, here it changes
  // the kind of the current recipient.
  w->tlRecipients->setFocus();
  QTest::keyClick(w->tlRecipients, Qt::Key_C, Qt::AltModifier);
  waitFor([&] { return w->RecipList().last().NAKey == 101; });
  // Three records exist at this point: two for Ann and one for Eve. The last one is Ann's further
  // address, so its kind shows whether the move took that along.
  EXPECT_EQ(w->RecipList().last().RecipType, qvrtCC);
  EXPECT_FALSE(w->RecipList().last().IsPrim) << "the further address moved along";
  // The third root holds the BCC recipients, where Alt+B put Eve.
  const QModelIndex eve = tree->index(0, 0, tree->index(2, 0));
  ASSERT_TRUE(eve.data().toString().startsWith(QLatin1String("Eve Ember")));
  w->tlRecipients->setCurrentIndex(eve);
  QTest::keyClick(w->tlRecipients, Qt::Key_Delete);
  // Three records less Eve leaves Ann's two addresses.
  EXPECT_EQ(w->RecipList().size(), 2);
  w->close();
}

// Goes through the ways of opening the send window: by keys, by group, by one contact and by plain
// addresses. The openers return only a bool, so each window is searched among the visible
// top-level widgets.
TEST_P(AddressBook, ShowAddressBookHandsTheEditedListBackAndTheSendWindowShowsIt)
{
  TfrmSendEmail *send = nullptr;
  ASSERT_TRUE(ShowSendEmailToKeys({"101", "104", "x"}));
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfrmSendEmail *>(top); s && s->isVisible())
      send = s;
  ASSERT_NE(send, nullptr);
  // Dan's address lacks "@": his line is in the recipient errors beside it.
  TfrmRecipError *errors = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *e = qobject_cast<TfrmRecipError *>(top); e && e->isVisible())
      errors = e;
  ASSERT_NE(errors, nullptr);
  // Only Dan is named in the errors; the unreadable key "x" produces no line.
  EXPECT_EQ(errors->frmRecipErrList->toPlainText(),
            QStringLiteral("The email address \"dan.example.test\" belonging to \"Dan Dot\" could not be added to the "
                           "Email, because the email address is invalid."));
  errors->close();
  // Ann alone, by her primary address.
  EXPECT_EQ(send->pedRecipients->count(), 1);

  // Alt+A opens the book (modally); Eve is added by her grid row and OK
  // returns.
  QTimer::singleShot(0, [this] {
    // The timer was started before the key press below, and it fires once the book's modal loop
    // runs. This is the only way to act in the book while the send window waits for it.
    auto *book = qobject_cast<TfrmQVAddressBook *>(QApplication::activeModalWidget());
    ASSERT_NE(book, nullptr);
    book->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(book));
    selectRows(book->frmMainGrid, {105});
    book->AddSelectedGridRows(qvrtCC);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    // Whatever went wrong above, the modal run ends.
    QTimer::singleShot(3000, book, [book] { book->reject(); });
  });
  send->btnAddressBook->setFocus();
  QTest::keyClick(send->btnAddressBook, Qt::Key_Space);
  waitFor([&] { return send->pedRecipients->count() == 2; });
  // Ann's line survives the trip through the book, and Eve is appended after it with the kind
  // chosen there.
  EXPECT_EQ(send->pedRecipients->item(1)->text(), QStringLiteral("CC: Eve Ember {eve@x.test}"));

  // A group: its members by key, the invalid ones as error lines.
  ASSERT_TRUE(ShowSendEmailToGroup(201));
  TfrmSendEmail *group = nullptr;
  // The first send window is still open and has to be left out of the search.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfrmSendEmail *>(top); s && s != send && s->isVisible())
      group = s;
  ASSERT_NE(group, nullptr);
  QStringList keys;
  for (const TQVRecipCont &r : group->Core.RecipList)
    keys << QString::number(r.NAKey);
  // Ben is a recipient here although his address has no description; the address book's key list
  // refused him for that.
  EXPECT_EQ(keys, (QStringList{"101", "102", "105"}));
  QList<int> refused;
  for (const TQVRecipError &e : group->Core.RecipError)
    refused << e.NAKey;
  // Cole has no address at all and Dan's lacks the "@". Both are kept as errors in the core and
  // are not lost.
  EXPECT_EQ(refused, (QList<int>{103, 104}));
  // A window with input asks before it closes. Emptying the recipients first lets it close without
  // a question.
  group->Core.RecipList.clear();
  group->close();
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *e = qobject_cast<TfrmRecipError *>(top); e && e->isVisible())
      e->close();

  // One contact: no primary address, no window.
  Prompts.Texts.clear();
  // True comes back even though no window opens; the user sees one message instead.
  EXPECT_TRUE(ShowSendEmailToContact(103, -1));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().startsWith(QLatin1String("This contact does not have a Primary Email Address.")));
  // Addresses from elsewhere: the book is not offered.
  TDblStrList pairs;
  pairs.Add(QStringLiteral("x"), QStringLiteral("out@side.test"));
  // These addresses belong to no contact, which is why the recipient below carries the key -1.
  ASSERT_TRUE(ShowSendEmailToAddresses(pairs, -1));
  TfrmSendEmail *outside = nullptr;
  // The group's window has been closed and is no longer visible, so leaving out the first one is
  // enough.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *s = qobject_cast<TfrmSendEmail *>(top); s && s != send && s->isVisible())
      outside = s;
  ASSERT_NE(outside, nullptr);
  EXPECT_FALSE(outside->btnAddressBook->isEnabled());
  EXPECT_EQ(outside->Core.RecipList.first().NAKey, -1);
  for (TfrmSendEmail *s : {send, outside}) {
    s->Core.RecipList.clear();
    s->close();
  }
  // Deletions requested with deleteLater() run only in an event loop or on this call; without it
  // the windows would live on into the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QV_INSTANTIATE_ENGINE_TEST(AddressBook);

// ------------------------------------------------------ without a database

TEST(SendEmailWindow, SpellCheckMendsTheSubjectThenTheBody)
{
  // The window only gets a pointer to the speller, so the speller must outlive it. The deletion is
  // forced at the end of the test, before this local goes.
  TOneWordSpeller speller;
  // Answers the correction prompt with the first suggestion, so no dialog opens. It is static and
  // would affect later tests, so it is taken back below.
  TfrmRichEditor::SetSpellPrompt([](const QString &, const QStringList &aSuggestions, bool &) {
    return aSuggestions.value(0);
  });
  QPointer<TfrmSendEmail> w = new TfrmSendEmail(nullptr);
  w->frmBody->SetSpeller(&speller);
  w->edSubject->setText(QStringLiteral("teh offer"));
  w->frmBody->SetText(QStringLiteral("see teh file"));
  // SetText may leave the caret elsewhere; from the start of the body "teh" lies ahead of it.
  w->frmBody->MoveCaretToBegin();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
  // The body is mended after the subject, so once the body is right the subject can be checked
  // too.
  waitFor([&] { return w->frmBody->Text().contains(QLatin1String("the file")); });
  EXPECT_EQ(w->edSubject->text(), QStringLiteral("the offer"));
  EXPECT_EQ(w->frmBody->Text().trimmed(), QStringLiteral("see the file"));
  TfrmRichEditor::SetSpellPrompt(nullptr);
  // Subject and body are emptied so that closing raises no question, for no prompter is set here
  // to answer it.
  w->edSubject->clear();
  w->frmBody->SetText(QString());
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

// A failed send must not cost the user the message. The test looks at the result, at the prompt
// and then at the window with its fields.
TEST(SendEmailWindow, AFailedSendSaysSoAndKeepsTheWindowWithItsInput)
{
  TScriptedPrompter prompts;
  QPointer<TfrmSendEmail> w = new TfrmSendEmail(nullptr);
  TQVRecipCont ann;
  ann.NAKey = 5;
  ann.DisplayName = QStringLiteral("Ann Able");
  ann.Email = QStringLiteral("ann@example.test");
  w->Core.RecipList << ann;
  w->Refresh();
  w->edSubject->setText(QStringLiteral("Offer"));
  w->frmBody->SetText(QStringLiteral("See the offer."));
  w->show();
  // No mail system to send through.
  EXPECT_FALSE(w->DoSend());
  ASSERT_FALSE(prompts.Texts.isEmpty());
  EXPECT_TRUE(prompts.Texts.last().startsWith(QLatin1String("There was a problem sending the Email.")));
  // Runs any deletion the failed send might have requested. Only after this does the check for
  // null prove that the window really stays.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->edSubject->text(), QStringLiteral("Offer"));
  EXPECT_EQ(w->Core.RecipList.size(), 1);
  // The close question still guards the input.
  prompts.Answers = {mrYes};
  w->close();
  EXPECT_EQ(prompts.Texts.last(), QStringLiteral("Are you sure you want to cancel this Email?"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

// The size travels through the user's registry hive: the first window stores it, the second reads
// it when it is constructed.
TEST(SendEmailWindow, KeepsItsSizeBetweenRuns)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  auto *first = new TfrmSendEmail(nullptr);
  first->show();
  first->resize(900, 560);
  // Lets the resize take effect before the window closes.
  QTest::qWait(20);
  first->close();
  // The first window is closed and deleted before the second is built, so its size is stored by
  // then.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto *second = new TfrmSendEmail(nullptr);
  EXPECT_EQ(second->size(), QSize(900, 560));
  delete second;
  // Nothing was stored for this form in the new hive, so 417 by 293 is the size it falls back to.
  TReceiveEmailRegRdr receive;
  EXPECT_EQ(receive.FormRegPath().section(QLatin1Char('\\'), -1), QStringLiteral("frmReceiveEmail"));
  EXPECT_EQ(QSize(receive.FormWidth(), receive.FormHeight()), QSize(417, 293));
  QVRegistryHives::SetCurrentUser(nullptr);
}

// The input has three parts: a sentence to be broken at spaces, a 60-character word that fits on
// no line, and a short last line.
TEST(RecipErrorWindow, SavedLinesAreAtMostFiftyCharactersAndKeepEveryWord)
{
  const QString invalid = QStringLiteral("The email address \"dan.example.test\" belonging to \"Dan Dot\" could not "
                                         "be added to the Email, because the email address is invalid.");
  const QString word(60, QLatin1Char('x'));
  const QStringList lines = TfrmRecipError::WrapLines(invalid + QLatin1Char('\n') + word + QStringLiteral("\nshort"), 50);
  for (const QString &line : lines)
    EXPECT_LE(line.size(), 50) << line.toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("short"));
  // The last three lines are the two pieces of the long word and "short"; all before them belong
  // to the sentence. Joining these with single spaces restores it, so breaks happen only at spaces
  // and each break takes the place of one.
  EXPECT_EQ(lines.mid(0, lines.size() - 3).join(QLatin1Char(' ')), invalid);
  // The pieces of the long word join without a separator: it was cut inside and nothing was added
  // or lost.
  EXPECT_EQ(lines.mid(lines.size() - 3, 2).join(QString()), word);
}

// The question is tested through the button, the printing through PrintList directly, since a Yes
// would lead on to a real printer.
TEST(RecipErrorWindow, PrintsTheListUnderItsTitle)
{
  TScriptedPrompter prompts;
  QPointer<TfrmRecipError> w = new TfrmRecipError({QStringLiteral("Cid Cole :No Email Address"),
                                                   QStringLiteral("Dan Dot: invalid")});
  w->show();
  // The question first; No prints nothing.
  prompts.Answers = {mrNo};
  w->btnPrint->click();
  // Exactly one text: after No nothing else is asked or reported.
  EXPECT_EQ(prompts.Texts,
            QStringList{"Quorvane is about to print a list of the recipients to whom the email was NOT sent.  Are you "
                        "sure you want to continue?"});
  QTemporaryDir dir;
  QPrinter printer;
  // Output goes to a PDF in a temporary folder, so no printer is needed and the file vanishes with
  // the folder.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("errors.pdf")));
  w->PrintList(printer);
  EXPECT_EQ(printer.docName(), QStringLiteral("Recipient Error List"));
  QProcess text;
  // The "-" makes pdftotext write to standard output. The tool has to be installed; if it cannot
  // start, the wait returns false and the test fails here.
  text.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("errors.pdf")), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(20000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QLatin1String("Recipient Error List"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QLatin1String("Cid Cole :No Email Address")));
  EXPECT_TRUE(printed.contains(QLatin1String("Dan Dot: invalid")));
  w->close();
}

} // namespace
