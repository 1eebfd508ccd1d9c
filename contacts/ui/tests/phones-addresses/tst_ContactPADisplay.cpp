/*
 * Checks the contact window's phone and address tab by driving its widgets and comparing what they
 * show with what a direct SELECT finds. Edits to existing entries are written at once, primaries
 * the tab picks by itself wait for the save on closing, and in quick add mode everything waits for
 * the contact's save. Questions are answered ahead of time through Answers and gathered in
 * Messages, while whenShown callbacks operate dialogs and have to be registered before the action
 * that opens them. Further tests cover the web address filter and the main grid's refresh after a
 * window closes.
 */
#include "AddNewPhone.h"
#include "ContactNameDisplay.h"
#include "QVPhoneAddress.h"
#include "ContactPADisplay.h"
#include "ContactWindowFixture.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "QVGridModel.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVDBDataFiller.h"
#include "SaveConflict.h"

#include "Records.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Builds one INSERT, with the key used twice: phone(12, 901, "Work", "555-0112") gives PH_KEY 12
// and PH_CONTROL 'ph12'. The two texts go in through a single arg() call, so a percent sign in the
// first can't be taken for a placeholder. PH_COUNTRYCODE is left out, which lets a test see it
// being filled.
QString phone(int aKey, int aNAKey, const char *aDesc, const char *aNumber)
{
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                        "PH_CONTROL) VALUES (%1, %2, '%3', '%4', '512', 0, 'ph%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(QLatin1String(aDesc), QLatin1String(aNumber));
}

// aEntry is a key in QV_PHONE or QV_ADDRESS, and aType decides which: 200 goes with a phone, 101
// with an address entry used for its e-mail. The key alone doesn't tell, as Alice has both a phone
// 11 and an address 11.
QString primary(int aKey, int aNAKey, int aEntry, int aType)
{
  return QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                        "(%1, %2, %3, %4, 'pr%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(aEntry)
      .arg(aType);
}

// Alice (901) has two phones, a postal address with an e-mail and an
// e-mail-only entry, and no primaries; Bob (903) has nothing of his own
// and works for Acme (902), whose phone and e-mail are its primaries.
class ContactPATab : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    ContactWindowTest::SetUp();
    // A skip or fatal failure in the base class only returns from its own SetUp(), so without this
    // check the inserts would run with the preparation incomplete.
    if (IsSkipped() || HasFatalFailure())
      return;
    // Names go in before the rows that refer to them. Alice's revision number of 5 is a marker:
    // tests expect it to be still 5 after edits, whereas a contact at 0 moves to 1.
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 5 WHERE NA_KEY = 901"),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (901, 902, 903, 'l901')"),
                          phone(11, 901, "Home", "555-0111"), phone(12, 901, "Work", "555-0112"),
                          phone(21, 902, "Main", "555-0200"),
                          address(11, 901, "Home", "Elm 1", "Springfield", "alice@home.example"),
                          address(12, 901, "Private", "", "", "alice@private.example"),
                          address(22, 902, "Office", "Main 3", "Shelbyville", "info@acme.example"),
                          primary(31, 902, 21, 200), primary(32, 902, 22, 101)});
  }
  TfrmContactPADisplay *tab(TfrmContactDisplay *aWindow) { return aWindow->Tabs()->frmContactPADisplay; }
  QString primaryOf(int aNAKey, int aType)
  {
    return scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE = %2")
                      .arg(aNAKey)
                      .arg(aType));
  }
  // Finds the first row whose column 0, the description, equals aDesc in exact case, or returns
  // -1. Callers check the result before using it as a row.
  static int rowOf(QTableWidget *aTable, const QString &aDesc)
  {
    for (int r = 0; r < aTable->rowCount(); ++r)
      if (aTable->item(r, 0)->text() == aDesc)
        return r;
    return -1;
  }
};

TEST_P(ContactPATab, ShowingTheTabChoosesMissingPrimariesInMemoryOnly)
{
  // A reader: the defaults show, nothing is written, not even on close.
  SetContactRightsSource([](int) { return QVRightRead; });
  TfrmContactDisplay *w = openWindow(901);
  ASSERT_NE(w, nullptr);
  // Counted after the window has loaded, so that only statements caused by showing the tab and
  // closing the window would raise it. For the same reason the window is opened without naming the
  // tab.
  const quint64 before = Module->DBConnection()->StatementCount();
  w->Tabs()->SetActivePage(w->Tabs()->GeTcxTabSheetFromTabDesc(QStringLiteral("Phone & Address")));
  // Alice has no QV_PRIMARY rows, so "Home" can only be the tab's own choice: phone 11, and
  // address entry 11 for both the address and the e-mail.
  EXPECT_EQ(tab(w)->cbPrimPhone->currentText(), QStringLiteral("Home"));
  EXPECT_EQ(tab(w)->cbPrimAddress->currentText(), QStringLiteral("Home"));
  EXPECT_EQ(tab(w)->cbPrimEmail->currentText(), QStringLiteral("Home"));
  EXPECT_FALSE(tab(w)->btnAddPhone->isEnabled());
  EXPECT_FALSE(tab(w)->cbPrimPhone->isEnabled());
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(Module->DBConnection()->StatementCount(), before);
  EXPECT_EQ(primaryOf(901, 200), QStringLiteral("<none>"));

  // A user with the Modify right: still nothing while looking; the
  // contact's save on closing writes the chosen primaries.
  SetContactRightsSource([](int) { return QVRightRead | QVRightWrite | QVRightModify; });
  w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  // The tab has already been shown here, so its choice exists in memory but not yet in the
  // database.
  EXPECT_EQ(primaryOf(901, 200), QStringLiteral("<none>"));
  EXPECT_TRUE(closeWindow(w));
  // All three read 11, but the first is a key in QV_PHONE and the other two are the key of the
  // "Home" address entry.
  EXPECT_EQ(primaryOf(901, 200), QStringLiteral("11"));
  EXPECT_EQ(primaryOf(901, 100), QStringLiteral("11"));
  EXPECT_EQ(primaryOf(901, 101), QStringLiteral("11"));
  // Writing the chosen primaries doesn't count as a change of the contact.
  EXPECT_EQ(scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901")).toInt(), 5);
}

TEST_P(ContactPATab, AMobileAddedAsPrimaryIsThePrimaryPhoneAfterReopening)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  w->show();
  // Registered before the click, because the click returns only once the dialog has been closed,
  // and this callback is what fills and saves it.
  whenShown<TfrmAddNewPhone>([](TfrmAddNewPhone *aDialog) {
    aDialog->Description()->setEditText(QStringLiteral("Mobile"));
    aDialog->Phone()->setText(QStringLiteral("555-0199"));
    aDialog->SetPrimary()->setChecked(true);
    aDialog->Save();
  });
  tab(w)->btnAddPhone->click();
  // "Home" and "Work" take rows 0 and 1, so the new phone lands in row 2.
  EXPECT_EQ(rowOf(tab(w)->tlPhone, QStringLiteral("Mobile")), 2);
  EXPECT_EQ(tab(w)->cbPrimPhone->currentText(), QStringLiteral("Mobile"));
  // The key is given out during the save, so it is looked up instead of being written into the
  // test. Finding it here also shows that the phone was stored while the window was still open.
  const QString mobileKey =
      scalar(QStringLiteral("SELECT PH_KEY FROM QV_PHONE WHERE PH_NA_KEY = 901 AND PH_DESCRIPTION = 'Mobile'"));
  EXPECT_EQ(primaryOf(901, 200), mobileKey);
  EXPECT_TRUE(closeWindow(w));

  // A second window has to load the primary from the database, so what it shows can't be left over
  // from the first one.
  w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(tab(w)->cbPrimPhone->currentText(), QStringLiteral("Mobile"));
  EXPECT_TRUE(w->lblPrimPhone->text().contains(QStringLiteral("555-0199"))) << w->lblPrimPhone->text().toStdString();
  EXPECT_EQ(primaryOf(901, 200), mobileKey);
  w->resize(700, 600);
  w->grab().save(QStringLiteral("/tmp/qv_pa_tab.png"));
}

TEST_P(ContactPATab, EditingAPhoneWritesItAtOnceAndKeepsTheRevision)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QTableWidget *grid = tab(w)->tlPhone;
  const int work = rowOf(grid, QStringLiteral("Work"));
  ASSERT_GE(work, 0);
  // Setting the item's text raises the table's change signal, as finishing an edit in the cell
  // does, and that is what starts the save.
  grid->item(work, TfrmContactPADisplay::pcPhone)->setText(QStringLiteral("555-0177"));
  // A country chosen from the list stands for its code.
  grid->item(work, TfrmContactPADisplay::pcCountryCode)->setText(QStringLiteral("Canada - 1,"));
  EXPECT_EQ(grid->item(work, TfrmContactPADisplay::pcCountryCode)->text(), QStringLiteral("1"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 12")), QStringLiteral("555-0177"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT PH_COUNTRYCODE FROM QV_PHONE WHERE PH_KEY = 12")), QStringLiteral("1"));
  // Checked before and after closing, since closing runs a save of its own that could also touch
  // the revision.
  EXPECT_EQ(scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901")).toInt(), 5);
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901")).toInt(), 5);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// A colleague changes the number the user is editing: the window says so,
// shows the value read, theirs and the user's, and writes what the user
// chooses; the colleague's value stays until then. The field is named by
// the database's own word for it, as the phone grid names its column.
TEST_P(ContactPATab, APhoneChangedByAColleagueMeanwhileShowsTheDifferenceAndAsks)
{
  QVRecords().SetDBWord(2203, QStringLiteral("Telephone"));
  // The word is shared beyond this test, so the guard resets it even when an ASSERT returns early.
  const auto restoreWord = qScopeGuard([] { QVRecords().SetDBWord(2203, QString()); });
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QTableWidget *grid = tab(w)->tlPhone;
  // Makes sure the changed word has reached the grid, as the conflict window is later expected to
  // name the field the same way.
  ASSERT_EQ(grid->horizontalHeaderItem(TfrmContactPADisplay::pcPhone)->text(), QStringLiteral("Telephone"));
  const int work = rowOf(grid, QStringLiteral("Work"));
  ASSERT_GE(work, 0);
  // The colleague saves through a data filler of its own, so the window isn't told of the change
  // and meets it only when it saves itself.
  TQVDBDataFiller colleague(QStringLiteral("colleague"), false);
  colleague.SetDBConnection(&NewCon());
  // Loads the contact afresh on each call, so the colleague's save starts from the current values.
  // An ASSERT in here leaves only the lambda, not the test.
  auto colleagueSets = [&](const char *aNumber) {
    std::unique_ptr<TQVPersonData> theirs = colleague.FillPersonDataByKey(901, foPhone, 0, 0);
    ASSERT_TRUE(theirs);
    TQVPhone *phone = theirs->Phones()->ItemByKey(12) ? static_cast<TQVPhone *>(theirs->Phones()->ItemByKey(12)) : nullptr;
    ASSERT_NE(phone, nullptr);
    phone->SetPhoneNum(QLatin1String(aNumber));
    ASSERT_TRUE(colleague.SaveItem(theirs.get())) << theirs->ExecError().toStdString();
  };
  const QString stored = QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 12");

  // One round of the conflict: the number the colleague stores, the one the user types, the one
  // the window had read before, the button pressed, and the number that has to remain.
  struct Step
  {
    const char *Theirs;
    const char *Mine;
    const char *Read;
    const char *ButtonName;
    const char *Kept;
  };
  // The rounds build on each other. Phone 12 starts at 555-0112; the first round ends with the
  // user's 555-0177 stored, which is therefore the value read in the second. That one ends with
  // the colleague's 555-0888, so swapping the rounds would break the expected values.
  const Step steps[] = {{"555-0999", "555-0177", "555-0112", "btnWriteMine", "555-0177"},
                        {"555-0888", "555-0166", "555-0177", "btnKeepTheirs", "555-0888"}};
  for (const Step &step : steps) {
    SCOPED_TRACE(step.ButtonName);
    colleagueSets(step.Theirs);
    // Collects the message and then the four cells of the first difference, five texts in all. A
    // missing cell adds an empty text, so the later ones keep their places.
    QStringList shown;
    QString storedWhileAsked;
    whenShown<TfrmSaveConflict>([&](TfrmSaveConflict *aDialog) {
      shown << aDialog->lblMessage->text();
      for (int c = 0; c < aDialog->tblDifferences->columnCount(); ++c)
        shown << (aDialog->tblDifferences->item(0, c) ? aDialog->tblDifferences->item(0, c)->text() : QString());
      // Read while the dialog is still open, to prove that the user's number isn't written before
      // a button is pressed.
      storedWhileAsked = scalar(stored);
      // For a look at the dialog: its picture, and the whole screen where
      // there is one.
      if (const QString dir = QString::fromLocal8Bit(qgetenv("QV_SHOT_DIR")); !dir.isEmpty()) {
        aDialog->grab().save(dir + QStringLiteral("/save-conflict.png"));
        // A picture of the whole screen needs a running X server; on other platforms only the
        // dialog's own picture is saved.
        if (!qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb")) {
          QTest::qWait(500);
          QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                        dir + QStringLiteral("/screen-") +
                                                            QLatin1String(step.ButtonName) + QStringLiteral(".png")});
        }
      }
      // Comes last, because the click makes the choice and everything above has to be read before
      // it.
      aDialog->findChild<QPushButton *>(QLatin1String(step.ButtonName))->click();
    });
    // Starts the save that runs into the colleague's number; the callback above answers the dialog
    // this brings up.
    grid->item(work, TfrmContactPADisplay::pcPhone)->setText(QLatin1String(step.Mine));
    settle();
    ASSERT_EQ(shown.size(), 5) << "the window asked";
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Another user saved this contact on "))) << shown[0].toStdString();
    // The cells after the message are the field's name, the value read, theirs and mine, in that
    // order.
    EXPECT_EQ(shown.mid(1), QStringList({QStringLiteral("Phone (Work): Telephone"), QLatin1String(step.Read),
                                         QLatin1String(step.Theirs), QLatin1String(step.Mine)}));
    EXPECT_EQ(storedWhileAsked, QLatin1String(step.Theirs)) << "nothing was written before the choice";
    EXPECT_EQ(scalar(stored), QLatin1String(step.Kept));
    // The row is looked up again instead of reusing the earlier index, since the grid may have
    // been refilled after the conflict.
    EXPECT_EQ(grid->item(rowOf(grid, QStringLiteral("Work")), TfrmContactPADisplay::pcPhone)->text(),
              QLatin1String(step.Kept))
        << "the window shows what is stored";
  }
  EXPECT_TRUE(closeWindow(w));
  // The save on closing must not bring back an earlier number.
  EXPECT_EQ(scalar(stored), QStringLiteral("555-0888"));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactPATab, EditingAPhoneOfASynchronisedContactMarksItChanged)
{
  // Has to happen before the window opens, so that the contact is loaded with revision 0.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 0 WHERE NA_KEY = 901")});
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QTableWidget *grid = tab(w)->tlPhone;
  const int work = rowOf(grid, QStringLiteral("Work"));
  ASSERT_GE(work, 0);
  grid->item(work, TfrmContactPADisplay::pcPhone)->setText(QStringLiteral("555-0177"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 12")), QStringLiteral("555-0177"));
  // The edit itself moves the revision from 0 to 1, where a contact at 5 stays at 5. Closing must
  // not raise it again, which the second check confirms.
  EXPECT_EQ(scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901")).toInt(), 1);
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(scalar(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901")).toInt(), 1);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactPATab, PhoneDescriptionEditsFollowTheDescriptionRules)
{
  // The cases run in order in one window on phone 12, each starting from what the one before
  // stored. The last one removes the phone, so it can't move up. For an emptied description,
  // Cancel and Yes both leave "Work" in place, while No deletes the entry. A null Message means
  // that nothing may be shown.
  const struct
  {
    const char *Typed;
    QList<int> Answers;
    const char *Stored; // PH_DESCRIPTION of phone 12 afterwards; "<none>" when removed
    const char *Message;
  } cases[] = {
      {"home", {}, "Work", "\"home\" is already being used as a phone description."},
      {"", {mrCancel}, "Work", "Phone Description is a required field."},
      {"", {mrYes}, "Work", "Phone Description is a required field."},
      {"Office", {}, "Office", nullptr},
      {"", {mrNo}, "<none>", "Phone Description is a required field."},
  };
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TScriptedPrompter prompter;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    QTableWidget *grid = tab(w)->tlPhone;
    // The phone is called "Work" in the first four rounds and "Office" in the fifth. The name not
    // in use gives -1, so the larger number is the row.
    const int row = std::max(rowOf(grid, QStringLiteral("Work")), rowOf(grid, QStringLiteral("Office")));
    ASSERT_GE(row, 0);
    Messages.clear();
    prompter.Texts.clear();
    Answers = c.Answers;
    grid->item(row, TfrmContactPADisplay::pcDescription)->setText(QLatin1String(c.Typed));
    settle();
    // A message may arrive through the window's own list or through the prompter, so both are
    // joined and have to hold exactly one text together.
    const QStringList shown = Messages + prompter.Texts;
    if (c.Message) {
      ASSERT_EQ(shown.size(), 1);
      EXPECT_TRUE(shown.first().startsWith(QLatin1String(c.Message))) << shown.first().toStdString();
    } else {
      EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT PH_DESCRIPTION FROM QV_PHONE WHERE PH_KEY = 12")),
              QLatin1String(c.Stored));
    // After the removal there is no row for this phone left to compare.
    if (QLatin1String(c.Stored) != QLatin1String("<none>")) {
      EXPECT_EQ(tab(w)->tlPhone->item(row, 0)->text(), QLatin1String(c.Stored));
    }
  }
  // Only "Home" remains.
  EXPECT_EQ(tab(w)->tlPhone->rowCount(), 1);
}

TEST_P(ContactPATab, RemovingAnEmailKeptOnAPostalEntryKeepsTheAddress)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QTableWidget *emails = tab(w)->tlEmail;
  ASSERT_EQ(emails->rowCount(), 2);
  // RemoveEmailClick() works on the current row, so the row is chosen first. "Home" is entry 11,
  // which also holds a postal address.
  emails->setCurrentCell(rowOf(emails, QStringLiteral("Home")), 0);
  Answers = {mrYes};
  tab(w)->RemoveEmailClick();
  EXPECT_EQ(scalar(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_KEY = 11")), QStringLiteral("Springfield"));
  EXPECT_TRUE(scalar(QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS WHERE AD_KEY = 11")).isEmpty());
  ASSERT_EQ(emails->rowCount(), 1);
  EXPECT_EQ(tab(w)->tlAddressDesc->rowCount(), 1);
  // The primary e-mail moved to the entry that still has one.
  EXPECT_EQ(tab(w)->cbPrimEmail->currentText(), QStringLiteral("Private"));
  EXPECT_EQ(w->lblPrimEmail->text(), QStringLiteral("alice@private.example"));

  // An e-mail-only entry goes as a whole; "No" keeps it.
  emails->setCurrentCell(0, 0);
  // Declining has to leave the row, so the same click can be repeated with Yes. Entry 12 has no
  // postal address, so its whole record is then deleted.
  Answers = {mrNo};
  tab(w)->RemoveEmailClick();
  EXPECT_EQ(emails->rowCount(), 1);
  Answers = {mrYes};
  tab(w)->RemoveEmailClick();
  EXPECT_EQ(emails->rowCount(), 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_KEY = 12")).toInt(), 0);
  EXPECT_TRUE(closeWindow(w));
}

TEST_P(ContactPATab, AStateNameIsStoredAsItsAbbreviation)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TfrmContactPADisplay *t = tab(w);
  // The postal address is selected as soon as the tab shows, so the fields below already belong to
  // entry 11.
  ASSERT_NE(t->SelectedAddress(), nullptr);
  EXPECT_EQ(t->edtCity->text(), QStringLiteral("Springfield"));
  // A state's name is recognised in any case, as "alabama" becomes AL and "NEW YORK" becomes NY. A
  // text that names no state, such as "Atlantis", is stored as typed.
  const struct
  {
    const char *Typed, *Stored;
  } cases[] = {{"alabama", "AL"}, {"Atlantis", "Atlantis"}, {"NEW YORK", "NY"}};
  for (const auto &c : cases) {
    t->cbState->setEditText(QLatin1String(c.Typed));
    Q_EMIT t->cbState->lineEdit()->editingFinished();
    EXPECT_EQ(scalar(QStringLiteral("SELECT AD_STATE FROM QV_ADDRESS WHERE AD_KEY = 11")), QLatin1String(c.Stored));
    // The field shows the stored form as well, not what was typed.
    EXPECT_EQ(t->cbState->currentText(), QLatin1String(c.Stored));
  }
  t->edtAddress->setPlainText(QStringLiteral("Elm 1\nBack door"));
  // A QPlainTextEdit has no editingFinished signal, so the pending text is committed by a call.
  // The line break typed as \n is stored as \r\n.
  t->CommitPendingEdit();
  t->edtAddress->setFocus();
  t->tlAddressDesc->setFocus();
  EXPECT_TRUE(closeWindow(w));
  EXPECT_EQ(scalar(QStringLiteral("SELECT AD_ADDR FROM QV_ADDRESS WHERE AD_KEY = 11")),
            QStringLiteral("Elm 1\r\nBack door"));
}

TEST_P(ContactPATab, APersonUsesButCannotChangeTheCompanysEntries)
{
  TfrmContactDisplay *w = openWindow(903, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TfrmContactPADisplay *t = tab(w);
  // Bob has no phone of his own, so the single row is Acme's phone 21.
  ASSERT_EQ(t->tlPhone->rowCount(), 1);
  EXPECT_FALSE(t->tlPhone->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(t->cbPrimPhone->currentText(), QStringLiteral("Main"));
  EXPECT_EQ(t->cbPrimEmail->currentText(), QStringLiteral("Office"));
  t->tlPhone->setCurrentCell(0, 0);
  // Removing the company's phone is ignored without a question or a message, and the row stays.
  t->RemovePhoneClick();
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_EQ(t->tlPhone->rowCount(), 1);
  // The company's address shows, read-only.
  ASSERT_NE(t->SelectedAddress(), nullptr);
  EXPECT_TRUE(t->edtCity->isReadOnly());
  EXPECT_TRUE(closeWindow(w));
  // Closing gives Bob a primary row of his own that points at the company's phone 21; the phone
  // itself isn't copied.
  EXPECT_EQ(primaryOf(903, 200), QStringLiteral("21"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_KEY = 21")).toInt(), 1);
}

// Bob's own e-mail and his company's are both "Office": the field tells
// them apart by their addresses, and the one he chooses stays chosen, by
// keyboard and by click.
TEST_P(ContactPATab, APrimaryChosenAmongEntriesOfOneDescriptionSticks)
{
  // His primary e-mail is the company's.
  QVTestExec(NewCon(), {address(33, 903, "Office", "", "", "bob@own.example"), primary(34, 903, 22, 101)});
  TfrmContactDisplay *w = openWindow(903, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QComboBox *field = tab(w)->cbPrimEmail;
  ASSERT_EQ(field->count(), 2);
  // As both entries are called "Office", each text gets an en dash and the e-mail address added.
  // The index, not the description, then tells which one is chosen.
  EXPECT_EQ(field->itemText(0), QStringLiteral("Office \u2013 bob@own.example"));
  EXPECT_EQ(field->itemText(1), QStringLiteral("Office \u2013 info@acme.example"));
  // The stored primary refers to entry 22, the company's, which is the second in the list.
  EXPECT_EQ(field->currentIndex(), 1);
  // A description of its own stays as it is.
  EXPECT_EQ(tab(w)->cbPrimPhone->currentText(), QStringLiteral("Main"));

  field->setFocus();
  Answers = {mrYes};
  // The field stands at index 1, so Up moves it to index 0, Bob's own entry. The Yes has to be
  // waiting already, because the key press leads to the question.
  QTest::keyClick(field, Qt::Key_Up);
  QCoreApplication::processEvents();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("You are about to change the Primary Email Address")));
  EXPECT_EQ(field->currentText(), QStringLiteral("Office \u2013 bob@own.example"));
  EXPECT_EQ(w->lblPrimEmail->text(), QStringLiteral("bob@own.example"));
  // Written as soon as the question is answered, with the window still open.
  EXPECT_EQ(primaryOf(903, 101), QStringLiteral("33"));
  if (qEnvironmentVariableIsSet("QV_SHOT_DIR"))
    w->grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QStringLiteral("/contact-primary-email.png"));

  // Back to the company's, as a click chooses it.
  Messages.clear();
  Answers = {mrYes};
  // Only the signal is sent, while the field still stands at index 0. The handler therefore has to
  // take the index from the signal and move the field itself.
  Q_EMIT field->activated(1);
  EXPECT_EQ(field->currentIndex(), 1);
  EXPECT_EQ(w->lblPrimEmail->text(), QStringLiteral("info@acme.example"));
  EXPECT_EQ(primaryOf(903, 101), QStringLiteral("22"));
  EXPECT_TRUE(closeWindow(w));
}

TEST_P(ContactPATab, ChoosingAnotherPrimaryAsksUntilTheUserSaysNoMore)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TfrmContactPADisplay *t = tab(w);
  const int workRow = t->cbPrimPhone->findText(QStringLiteral("Work"));
  // A No puts the field back to "Home", so the second attempt below starts from the same state.
  Answers = {mrNo};
  t->ChoosePrimary(t->cbPrimPhone, workRow);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("You are about to change the Primary Phone number")));
  EXPECT_EQ(t->cbPrimPhone->currentText(), QStringLiteral("Home"));
  {
    TQVRegRdr reg;
    // Turns the question off as the user could. The open window follows at the next choice, so the
    // setting isn't fixed when the window opens.
    reg.SetShowPPNConfirm(false);
  }
  Messages.clear();
  t->ChoosePrimary(t->cbPrimPhone, workRow);
  // No answer was prepared for this choice, as no question may come; the new primary is stored
  // directly.
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_EQ(t->cbPrimPhone->currentText(), QStringLiteral("Work"));
  EXPECT_EQ(primaryOf(901, 200), QStringLiteral("12"));
  EXPECT_TRUE(w->lblPrimPhone->text().contains(QStringLiteral("555-0112")));
}

TEST_P(ContactPATab, ANewAddressTakesWhatIsTypedNext)
{
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TfrmContactPADisplay *t = tab(w);
  // Stands in for the description dialog: it supplies the name and returns true, as if the user
  // had accepted.
  t->fAskAddressDesc = [](TQVAddressList *, QString &aDesc) {
    aDesc = QStringLiteral("Cabin");
    return true;
  };
  t->AddAddressClick();
  ASSERT_EQ(t->tlAddressDesc->rowCount(), 2);
  // The new address becomes the current one and its fields are empty, so that what is typed next
  // belongs to it and not to "Home".
  EXPECT_EQ(t->tlAddressDesc->currentRow(), 1);
  EXPECT_TRUE(t->edtCity->text().isEmpty());
  t->edtCity->setText(QStringLiteral("Lakeside"));
  Q_EMIT t->edtCity->editingFinished();
  EXPECT_EQ(scalar(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_NA_KEY = 901 AND AD_DESCRIPTION = "
                                  "'Cabin'")),
            QStringLiteral("Lakeside"));
  // The address selected before must keep its city; a field still tied to the old entry would have
  // changed it to "Lakeside".
  EXPECT_EQ(scalar(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_KEY = 11")), QStringLiteral("Springfield"));
  EXPECT_EQ(t->cbPrimAddress->count(), 2);
}

TEST_P(ContactPATab, WithOnlyEmailEntriesAnAddressNeedsItsDescriptionFirst)
{
  // Leaves only entry 12, which has an e-mail but no postal address, so the address list is empty
  // when the window opens.
  QVTestExec(NewCon(), {QStringLiteral("DELETE FROM QV_ADDRESS WHERE AD_KEY = 11")});
  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  TfrmContactPADisplay *t = tab(w);
  EXPECT_EQ(t->tlAddressDesc->rowCount(), 0);
  EXPECT_EQ(t->SelectedAddress(), nullptr);
  EXPECT_TRUE(t->cbPrimAddress->currentText().isEmpty());
  int asked = 0;
  // Counts how often a description is asked for and declines each time, so no address is created.
  t->fAskAddressDesc = [&asked](TQVAddressList *, QString &) {
    ++asked;
    return false;
  };
  // A field gets keyboard focus only in an active window, and it is entering the city field that
  // brings up the message.
  w->activateWindow();
  t->edtCity->setFocus();
  settle();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("An Address Description is required for all Addresses.")));
  // Declining must not start the question again, although the focus has been in the field.
  EXPECT_EQ(asked, 1);
}

TEST_P(ContactPATab, InQuickAddModeNothingIsWrittenBeforeTheContactsSave)
{
  const TQVRecords words;
  // The tabs are used without a contact window. Quick add mode is set before the contact is
  // created, so the new record is in that mode from the start.
  TfrmContactDisplayTabs tabs(*Module, words);
  tabs.SetQAMode();
  tabs.CreatecontactData(ctPerson);
  tabs.SetActivePage(tabs.frmContactPADisplay);
  TfrmContactPADisplay *t = tabs.frmContactPADisplay;
  // Replaces the phone dialog and puts the entry straight into the list in memory; it doesn't mark
  // it as primary.
  t->fAddPhone = [](TQVPhoneList *aList) {
    TQVPhone *phone = aList->New();
    phone->SetDescription(QStringLiteral("Mobile"));
    phone->SetPhoneNum(QStringLiteral("555-0199"));
    return true;
  };
  // Taken after the tabs are set up, so any statement caused by adding or editing the phone would
  // show as a difference.
  const quint64 before = Module->DBConnection()->StatementCount();
  t->AddPhoneClick();
  // As the only phone it becomes the primary by the tab's own choice.
  EXPECT_EQ(t->cbPrimPhone->currentText(), QStringLiteral("Mobile"));
  t->tlPhone->item(0, TfrmContactPADisplay::pcAreaCode)->setText(QStringLiteral("512"));
  EXPECT_EQ(Module->DBConnection()->StatementCount(), before);

  tabs.frmContactNameDisplay->edtDisplayName->setText(QStringLiteral("New, Person"));
  ASSERT_TRUE(tabs.SaveContactInfo()) << tabs.LastSaveError().toStdString();
  // The contact gets its key during the save; a positive value shows that it was stored, and the
  // queries below depend on it.
  const int key = tabs.Record().ContactDBKey();
  ASSERT_GT(key, 0);
  EXPECT_EQ(scalar(QStringLiteral("SELECT PH_AREACODE FROM QV_PHONE WHERE PH_NA_KEY = %1").arg(key)),
            QStringLiteral("512"));
  // Contact, phone and primary are stored by one save, so the primary has to carry the key the
  // phone has only just been given.
  EXPECT_EQ(primaryOf(key, 200),
            scalar(QStringLiteral("SELECT PH_KEY FROM QV_PHONE WHERE PH_NA_KEY = %1").arg(key)));
}

// Covers the whole suite, including the TEST_P further down, because gtest expands parameterised
// tests only when the run starts.
QV_INSTANTIATE_ENGINE_TEST(ContactPATab);

} // namespace

TEST(ContactPAWebSite, OnlyWebAddressesAreOpened)
{
  const struct
  {
    const char *Stored, *Opened;
  } cases[] = {{"www.example.com", "http://www.example.com"},
               {"https://example.com/shop", "https://example.com/shop"},
               {"  http://example.com  ", "http://example.com"},
               {"file:///etc/passwd", ""},
               {"/usr/bin/xterm", ""},
               {"javascript:alert(1)", ""},
               {"", ""}};
  for (const auto &c : cases)
    EXPECT_EQ(TfrmContactPADisplay::WebSiteUrl(QLatin1String(c.Stored)).toString(), QLatin1String(c.Opened))
        << c.Stored;
}

namespace {

// Gathers the texts of the side pane's tree, depth first with each parent before its children, so
// a test can search the pane without knowing its layout.
QStringList allTexts(const QStandardItemModel *aModel)
{
  QStringList texts;
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<void(const QStandardItem *)> walk = [&](const QStandardItem *aItem) {
    texts << aItem->text();
    for (int r = 0; r < aItem->rowCount(); ++r)
      for (int c = 0; c < aItem->columnCount(); ++c)
        if (aItem->child(r, c))
          walk(aItem->child(r, c));
  };
  // The walk starts from the first column of each top row; further columns are visited only below
  // that level.
  for (int r = 0; r < aModel->rowCount(); ++r)
    walk(aModel->item(r));
  return texts;
}

// What the contact window stored is what the main grid's row and its side
// pane show as soon as the window closes, without a restart or Refresh.
TEST_P(ContactPATab, AContactChangedInItsWindowShowsInTheGridRowAndSidePaneAtOnce)
{
  const TQVRecords words;
  // The grid is filled before the contact window opens, so it holds the old values and can show
  // the new ones only by updating itself.
  TfrmMainGridEV grid(*Module, words);
  grid.resize(900, 500);
  grid.show();
  grid.SetGridMode(true);
  grid.SetupGrid(0, 0);
  grid.ActivateDbComps();
  QCoreApplication::processEvents();
  // Searches by key every time, because the changed display name may move Alice to another row.
  const auto rowOfAlice = [&grid] {
    for (int r = 0; r < grid.Model()->rowCount(); ++r)
      if (grid.Model()->KeyAt(r) == 901)
        return r;
    return -1;
  };
  ASSERT_GE(rowOfAlice(), 0);
  // The side pane follows the selected row. The check after it makes sure that the old city really
  // was there, otherwise its absence at the end would mean nothing.
  grid.gridMain->selectRow(rowOfAlice());
  ASSERT_TRUE(allTexts(grid.pnlExtended->AddrModel()).join(QLatin1Char('|')).contains(QLatin1String("Springfield")));

  TfrmContactDisplay *w = openWindow(901, QStringLiteral("Phone & Address"));
  ASSERT_NE(w, nullptr);
  QLineEdit *display = w->Tabs()->frmContactNameDisplay->edtDisplayName;
  display->setText(QStringLiteral("Able-Cole, Alice"));
  // setText() alone doesn't count as a finished edit, so the signal is sent by hand here and for
  // the city below.
  Q_EMIT display->editingFinished();
  TfrmContactPADisplay *t = tab(w);
  ASSERT_EQ(t->edtCity->text(), QStringLiteral("Springfield"));
  t->edtCity->setText(QStringLiteral("Lakeside"));
  Q_EMIT t->edtCity->editingFinished();
  ASSERT_TRUE(closeWindow(w));

  const int row = rowOfAlice();
  ASSERT_GE(row, 0);
  EXPECT_EQ(grid.NAKey(), 901) << "the grid stays on the contact";
  EXPECT_EQ(grid.Model()->Value(row, QStringLiteral("NA_DISPLAYNAME")).toString(), QStringLiteral("Able-Cole, Alice"));
  // The new city has to be there and the old one gone, which shows that the pane was refilled and
  // not merely added to.
  const QString pane = allTexts(grid.pnlExtended->AddrModel()).join(QLatin1Char('|'));
  EXPECT_TRUE(pane.contains(QLatin1String("Lakeside"))) << pane.toStdString();
  EXPECT_FALSE(pane.contains(QLatin1String("Springfield"))) << pane.toStdString();
}

} // namespace
