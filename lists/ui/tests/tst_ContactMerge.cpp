/*
 * Drives the contact merge wizard over a real database by its buttons, keys and public methods,
 * then checks both what the pages show and what the tables hold. The fixture seeds three persons
 * and a company, collects the program's messages and puts a fake picker in place of the real one.
 * The pages come in a fixed order: base contact, name, address, phone, property, group, finish.
 * Tests move by counted clicks on Next and Back, so a page added or moved changes those counts.
 * The merge itself runs on the Next click of the last page.
 */
#include "ContactMerge.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVFakeFillerRights.h"
#include "QVGridFixture.h"
#include "QVPhoneAddress.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

void RecordGridMessages(QStringList *aMessages, int aAnswer = -1);
int GridAnswerYes();
int GridAnswerNo();

namespace {

// Takes the place of the contact picker: it answers at once with Answer and keeps what it was
// asked. Asked lets a test prove that the picker was not opened at all.
class FakePicker : public IQVContactPicker
{
public:
  bool PickContact(int &aContactKey, int aContactKind, bool) override
  {
    ++Asked;
    Kind = aContactKind;
    aContactKey = Answer;
    return true;
  }
  int Answer = -1;
  int Asked = 0;
  int Kind = 0;
};

// The number is built from the key, so a row can be recognised by its text: key 9100 gives
// '555-9100' and control 'ctl-p9100'.
QString phone(int aKey, int aOwner, const char *aDescription)
{
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                        "VALUES (%1, %2, '%3', '555-%1', 0, 'ctl-p%1')")
      .arg(aKey)
      .arg(aOwner)
      .arg(QLatin1String(aDescription));
}

// The street comes from the key, as 'Main Street 801' for 801, while the city is chosen by the
// caller. That makes the city the field to follow when one address is copied over another.
// AD_EMAIL is left out, so these rows bring no e-mail of their own.
QString address(int aKey, int aOwner, const char *aDescription, const char *aCity)
{
  return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_RO, "
                        "AD_CONTROL) VALUES (%1, %2, '%3', 'Main Street %1', '%4', 0, 'ctl-a%1')")
      .arg(aKey)
      .arg(aOwner)
      .arg(QLatin1String(aDescription), QLatin1String(aCity));
}

// Persons 901-903 (child rows 4, 9 and 9: phones), company 950.
class ContactMergeWizard : public QVDatamodEngineTest
{
protected:
  // The database's words the wizard shows; the program-wide ones stay untouched.
  TQVRecords Words;
  // Opens the module, seeds the rows, then sets the message recorder and the picker. No answer is
  // given to the recorder here; a test that expects a question sets yes or no itself.
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(QVDatamodEngineTest::open(), QString());
    QStringList rows = {QVGridFixture::Name(901, "Ann", "Lee", "Lee, Ann", "Female", 1, 1),
                        QVGridFixture::Name(902, "Anne", "Lee", "Lee, Anne", "Female", 1, 1),
                        QVGridFixture::Name(903, "A.", "Lee", "Lee, A.", "Female", 1, 1),
                        QVGridFixture::Name(950, "", "", "Lee Industries", "", 2, 1)};
    // Counts up across the owners: 901 gets 9001 to 9004, 902 gets 9005 to 9013, 903 gets 9014 to
    // 9022. The first phone of each owner is "Office", the others "Other". 902 and 903 tie at nine
    // on purpose of the base choice, and a phone added by a test needs a key outside this range.
    int key = 9000;
    for (const auto &[owner, count] : {std::pair{901, 4}, std::pair{902, 9}, std::pair{903, 9}})
      for (int i = 0; i < count; ++i)
        rows << phone(++key, owner, i == 0 ? "Office" : "Other");
    QVTestExec(NewCon(), rows);
    RecordGridMessages(&Messages);
    QVSetContactPicker(&Picker);
  }
  void TearDown() override
  {
    // The wizard goes first, as it was built on the module's filler, which the base TearDown takes
    // care of later. Form is null if the wizard has deleted itself by then, and deleting null does
    // nothing.
    delete Form.data();
    QVSetContactPicker(nullptr);
    RecordGridMessages(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  TQVDBDataFiller *filler() { return Module->DataFiller(); }
  // Switches rights checking on with a fake model and returns the model for the test to fill. Call
  // it and set the rights before openWizard(), because the base contact is chosen while the wizard
  // opens.
  TFakeFillerRights *secure()
  {
    auto rights = std::make_unique<TFakeFillerRights>();
    // Taken before the move, which empties the unique_ptr. The filler owns the model from then on,
    // so the caller must not delete it.
    TFakeFillerRights *raw = rights.get();
    filler()->SetRightsModel(std::move(rights));
    Module->DBConnection()->SetSecurity(true);
    return raw;
  }
  // Leaves the wizard in Form, from where TearDown deletes it, and runs the pending events so that
  // the first page has settled before a test looks at it.
  TfrmContactMerge *openWizard(const QStringList &aKeys)
  {
    Form = new TfrmContactMerge(Words, filler(), aKeys);
    Form->show();
    QCoreApplication::processEvents();
    return Form;
  }
  // Takes the part of the query after FROM, table and condition together. A failed query gives -1
  // and a test failure, so it cannot pass for a table without matching rows.
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM ") + aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  // Sends the key straight to the widget and returns when it has been handled, so the test does
  // not depend on which window has the keyboard focus.
  static void press(QWidget *aWidget, int aKey)
  {
    QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier);
    QCoreApplication::sendEvent(aWidget, &press);
  }
  // Makes the row with aText in column 0 current and presses Enter on it.
  static void activate(QTreeWidget *aTree, const QString &aText)
  {
    // The search is recursive because the trees may nest their rows; where several rows match, the
    // first one is taken.
    const QList<QTreeWidgetItem *> found = aTree->findItems(aText, Qt::MatchExactly | Qt::MatchRecursive);
    // A failed ASSERT leaves this helper only. The calling test goes on and will fail again at its
    // next check.
    ASSERT_FALSE(found.isEmpty()) << aText.toStdString();
    aTree->setCurrentItem(found.first());
    press(aTree, Qt::Key_Return);
  }
  // Returns column 0 of the top-level rows in display order, so comparisons against it check the
  // order as well. On the first page this column is the contact key, on the others a description.
  static QStringList rowKeys(QTreeWidget *aTree)
  {
    QStringList keys;
    for (int i = 0; i < aTree->topLevelItemCount(); ++i)
      keys << aTree->topLevelItem(i)->text(0);
    return keys;
  }
  QStringList Messages;
  FakePicker Picker;
  // A QPointer turns null when the wizard is deleted, so a test can ask whether it still exists
  // without touching freed memory.
  QPointer<TfrmContactMerge> Form;
};

// Looks through the top-level widgets because ShowContactMerge hands back no pointer to its
// window. Only a visible wizard counts: a closed one may still exist until it is deleted.
bool wizardOpen()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (qobject_cast<TfrmContactMerge *>(widget) && widget->isVisible())
      return true;
  return false;
}

TEST_P(ContactMergeWizard, MoreThanTenContactsAreRefusedOnOpeningAndOnAdding)
{
  QStringList eleven;
  // 901 to 911 are eleven keys. Most of them have no contact in the database, which does not
  // matter here, as the limit is on the number of keys.
  for (int key = 901; key <= 911; ++key)
    eleven << QString::number(key);
  // The result is true even though the wizard was refused; the refusal shows in the message and in
  // the missing window.
  EXPECT_TRUE(ShowContactMerge(filler(), eleven));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("You haved selected 11 contacts to merge."))) << Messages.first().toStdString();
  EXPECT_FALSE(wizardOpen());

  // Ten keys open; an eleventh is not added.
  Messages.clear();
  eleven.removeLast();
  TfrmContactMerge *form = openWizard(eleven);
  Picker.Answer = 950;
  form->AddContact();
  // The limit is checked before the picker opens, so the user does not choose a contact in vain.
  // The message names the number there would have been, ten plus one.
  EXPECT_EQ(Picker.Asked, 0);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().contains(QStringLiteral("selected 11 contacts"))) << Messages.first().toStdString();
  EXPECT_EQ(form->NAKeyList().size(), 10);
}

TEST_P(ContactMergeWizard, TheContactWithTheMostRowsIsTheBaseAndRemovingItChoosesAnew)
{
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")});
  // 902 and 903 both have nine rows, 901 has four. On the tie the one listed first stays, so 902
  // is the base.
  EXPECT_EQ(form->BaseKey(), 902);
  EXPECT_EQ(form->edBaseContact->text(), QStringLiteral("Contact Key: 902 \"Lee, Anne\""));
  EXPECT_EQ(rowKeys(form->tlContacts), (QStringList{"901", "902", "903"}));
  EXPECT_EQ(form->tlContacts->topLevelItem(1)->text(11), QStringLiteral("9"));

  // Enter on a row makes it the base.
  activate(form->tlContacts, QStringLiteral("901"));
  EXPECT_EQ(form->BaseKey(), 901);

  // Removing the base asks, then chooses among the rest; a refusal keeps it.
  RecordGridMessages(&Messages, GridAnswerNo());
  // RemoveContact takes the current row, which is still 901 after the activation above. As 901 is
  // also the base, the question is asked.
  form->RemoveContact();
  EXPECT_EQ(form->NAKeyList().size(), 3);
  RecordGridMessages(&Messages, GridAnswerYes());
  form->RemoveContact();
  EXPECT_EQ(rowKeys(form->tlContacts), (QStringList{"902", "903"}));
  // The choice starts again with 902 and 903 at nine rows each, and again the first listed wins.
  EXPECT_EQ(form->BaseKey(), 902);

  // Adding picks a person and leaves the base alone.
  Picker.Answer = 901;
  form->AddContact();
  EXPECT_EQ(Picker.Kind, int(pckPersons));
  // The added contact goes to the end of the list, not to its old place by key.
  EXPECT_EQ(rowKeys(form->tlContacts), (QStringList{"902", "903", "901"}));
  EXPECT_EQ(form->BaseKey(), 902);
}

TEST_P(ContactMergeWizard, APersonAndACompanyOnlyClose)
{
  // 901 is a person and 950 a company. The wizard still opens, but only to show the error:
  // everything except the closing button is disabled.
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("950")});
  EXPECT_TRUE(form->mmInstructions->toPlainText().startsWith(
      QStringLiteral("Error:  The contact merge wizard can not merge contacts of different types.")));
  EXPECT_FALSE(form->btnNext->isEnabled());
  EXPECT_FALSE(form->btnBack->isEnabled());
  EXPECT_FALSE(form->tlContacts->isEnabled());
  EXPECT_EQ(form->btnCancel->text(), QStringLiteral("&Close"));
  EXPECT_TRUE(form->btnCancel->isEnabled());
  // A base cannot be set by a direct call either, so the disabled controls are not the only thing
  // that stops the merge.
  form->ChooseBase(901);
  EXPECT_EQ(form->BaseKey(), -1);
  form->btnCancel->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(wizardOpen());
}

TEST_P(ContactMergeWizard, RightsDecideTheBaseAndStopAtMergeContactsThatCannotBeDeleted)
{
  TFakeFillerRights *rights = secure();
  // One entry works twice in this test: 902 may not be changed, so it cannot be the base, and may
  // not be deleted, so it cannot be merged away.
  rights->ReadOnly = {902};
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")});
  // The contact with most rows may not be changed: it is not taken.
  EXPECT_EQ(form->BaseKey(), -1);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages.first(), QStringLiteral("The current user, \"cn=clerk,o=test\" has not been given access to "
                                             "modify this contact.  Please contact your Quorvane Administrator to "
                                             "obtain access to modify this contact."));
  // Next without a base.
  Messages.clear();
  form->btnNext->click();
  EXPECT_EQ(Messages, QStringList{QStringLiteral("You must select a base contact before continuing.")});
  EXPECT_EQ(form->Page(), TfrmContactMerge::pgBaseContact);

  // 903 as base: 902 may not be deleted, so the wizard stays.
  Messages.clear();
  // With 903 as base, 901 and 902 are the ones to be deleted. Only 902 is protected, so the
  // message must name "Lee, Anne" and not 901's "Lee, Ann".
  activate(form->tlContacts, QStringLiteral("903"));
  EXPECT_EQ(form->BaseKey(), 903);
  form->btnNext->click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().endsWith(
      QStringLiteral("The current user lacks delete rights to these contacts: \"Lee, Anne\".")))
      << Messages.first().toStdString();
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("The current user \"cn=clerk,o=test\" does not have")));
  EXPECT_EQ(form->Page(), TfrmContactMerge::pgBaseContact);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY IN (901, 902, 903)")), 3);
}

// Walks every page by keyboard: copies a name, addresses and a phone, then
// finishes while Escape and a close request arrive.
TEST_P(ContactMergeWizard, TheWalkCopiesIntoTheBaseAndTheRunCannotBeClosed)
{
  // Both contacts have a "Home" address in different cities, and only 901 has "Work" and the group
  // "Press". That gives the walk one description the base knows and one it lacks.
  QVTestExec(NewCon(),
             {address(801, 902, "Home", "Springfield"), address(802, 901, "Home", "Shelbyville"),
              address(803, 901, "Work", "Capital City"),
              QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) "
                             "VALUES (70, 'Press', 'tester', 0, 'ctl-g70')"),
              QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (70, 70, "
                             "901, 'ctl-v70')")});
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("902")});
  // The added rows do not change the choice: 902 has nine phones and an address, while 901 has
  // four phones, two addresses and a membership.
  ASSERT_EQ(form->BaseKey(), 902);
  form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgName);
  // MergeKeyList holds the contacts without the base, the ones the run will delete.
  EXPECT_EQ(form->MergeKeyList(), QStringList{QStringLiteral("901")});
  activate(form->tlMergeName, QStringLiteral("First Name"));
  // Entry 1 of edNames is the first name; Enter on the merge row has put 901's "Ann" over the
  // base's "Anne".
  EXPECT_EQ(form->edNames.at(1)->text(), QStringLiteral("Ann"));

  form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgAddress);
  EXPECT_TRUE(form->btnBack->isEnabled());
  EXPECT_EQ(rowKeys(form->tlBaseAddrDesc), QStringList{QStringLiteral("Home")});
  // A description the base has: its address is focused, nothing added.
  form->tlBaseAddrDesc->setCurrentItem(nullptr);
  // The current row was cleared just before, so a current "Home" afterwards can only come from
  // this activation. The city stays Springfield, as a known description is shown and not
  // overwritten.
  activate(form->tlMergeAddrDesc, QStringLiteral("Home"));
  EXPECT_EQ(rowKeys(form->tlBaseAddrDesc), QStringList{QStringLiteral("Home")});
  ASSERT_NE(form->tlBaseAddrDesc->currentItem(), nullptr);
  EXPECT_EQ(form->tlBaseAddrDesc->currentItem()->text(0), QStringLiteral("Home"));
  EXPECT_EQ(form->edBaseAddr.at(TQVContactMerge::afCity)->text(), QStringLiteral("Springfield"));
  // One field of it into the base's "Home".
  form->CopyMergeAddressField(TQVContactMerge::afCity);
  // Copying a field does overwrite: the base's own "Home" keeps its row and takes only the city
  // from 901.
  EXPECT_EQ(form->edBaseAddr.at(TQVContactMerge::afCity)->text(), QStringLiteral("Shelbyville"));
  // A new description is added and focused.
  activate(form->tlMergeAddrDesc, QStringLiteral("Work"));
  EXPECT_EQ(rowKeys(form->tlBaseAddrDesc), (QStringList{"Home", "Work"}));
  EXPECT_EQ(form->tlBaseAddrDesc->currentItem()->text(0), QStringLiteral("Work"));
  EXPECT_EQ(form->edBaseAddr.at(TQVContactMerge::afCity)->text(), QStringLiteral("Capital City"));

  form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgPhone);
  // The base has "Office" and "Other" already: a field copy refuses
  // nothing, and no phone is added.
  const int phones = form->tlBasePhoneDesc->topLevelItemCount();
  activate(form->tlMergePhoneDesc, QStringLiteral("Office"));
  EXPECT_EQ(form->tlBasePhoneDesc->topLevelItemCount(), phones);

  // The property page is passed without a copy, as neither contact was given a property.
  form->btnNext->click(); // property
  form->btnNext->click(); // group
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgGroup);
  activate(form->tlMergeGroupDesc, QStringLiteral("Press"));
  EXPECT_EQ(rowKeys(form->tlBaseGroupDesc), QStringList{QStringLiteral("Press")});
  // The base is a member now: the group is no longer offered.
  EXPECT_TRUE(form->tlMergeGroupDesc->findItems(QStringLiteral("Press"), Qt::MatchRecursive).isEmpty());

  form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  EXPECT_EQ(form->btnNext->text(), QStringLiteral("&Finish"));
  // Escape and a close request wait in the queue; the run lets them in.
  QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  // Both are queued before the click because the run happens inside click(). The run handles
  // events as it goes, so they arrive while it is busy and must be ignored. Were they left until
  // processEvents() below, the finished wizard would obey them and close. The key event is on the
  // heap because postEvent takes ownership.
  QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
  form->btnNext->click();
  QCoreApplication::processEvents();
  // Form is checked before form is used again: had the close request gone through, the plain
  // pointer could point to a deleted wizard.
  ASSERT_FALSE(Form.isNull());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(form->lblTask->text(), QStringLiteral("Contact merge process is complete."));
  EXPECT_EQ(form->btnCancel->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(form->btnNext->isEnabled());

  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = 901")), 0);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = 902 AND NA_FNAME = 'Ann'")), 1);
  // Two addresses remain: the base's "Home", now with Shelbyville, and "Work", which came over
  // from 901. 901's own "Home" does not become a third.
  EXPECT_EQ(count(QStringLiteral("QV_ADDRESS WHERE AD_NA_KEY = 902")), 2);
  EXPECT_EQ(count(QStringLiteral("QV_ADDRESS WHERE AD_NA_KEY = 902 AND AD_CITY = 'Shelbyville'")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_ADDRESS WHERE AD_NA_KEY = 902 AND AD_CITY = 'Capital City'")), 1);
  EXPECT_EQ(count(QStringLiteral("QV_GROUP_NAME WHERE VZ_NA_KEY = 902 AND VZ_GR_KEY = 70")), 1);

  // Escape closes once the run is over.
  press(form, Qt::Key_Escape);
  // The same key that was ignored during the run closes the wizard now, so the block on closing
  // must be lifted when the run ends.
  QCoreApplication::processEvents();
  EXPECT_FALSE(wizardOpen());
}

// The first page says where its contacts came from and takes one out by a
// button; the finish page names what would go with the duplicate uncopied,
// and a phone the base lacks is kept by copying it as a new one.
TEST_P(ContactMergeWizard, TheFinishPageNamesWhatWouldBeDeletedUncopied)
{
  // 901 gets two things the base lacks: a "Cell" phone, with a key above the seeded range, and an
  // address row that holds just an e-mail.
  QVTestExec(NewCon(),
             {phone(9100, 901, "Cell"),
              QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, AD_CONTROL) "
                             "VALUES (810, 901, 'Office', 'ann@lee.test', 0, 'ctl-a810')")});
  // Built by hand and not by openWizard(), because the source text is to be set before the window
  // is shown.
  Form = new TfrmContactMerge(Words, filler(), {QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")});
  TfrmContactMerge *form = Form;
  form->SetSourceText(QStringLiteral("These are all 3 contacts of the list's current result."));
  form->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->lblSource->isVisible());
  // The pictures are there to be looked at. Whether they could be saved is not checked, so a
  // folder that cannot be written does not fail the test.
  QDir().mkpath(QStringLiteral("/tmp/shots"));
  form->grab().save(QStringLiteral("/tmp/shots/qv_merge_base.png"));
  EXPECT_EQ(form->lblSource->text(), QStringLiteral("These are all 3 contacts of the list's current result."));

  // 903 is not a duplicate: out with the button in plain sight.
  ASSERT_TRUE(form->btnRemoveContact->isVisible());
  EXPECT_EQ(form->btnRemoveContact->text(), QStringLiteral("&Remove Contact"));
  form->tlContacts->setCurrentItem(form->tlContacts->findItems(QStringLiteral("903"), Qt::MatchExactly).first());
  RecordGridMessages(&Messages, GridAnswerYes());
  form->btnRemoveContact->click();
  EXPECT_EQ(rowKeys(form->tlContacts), (QStringList{"901", "902"}));
  // Drops the question asked about removing 903; the check further down counts on the refusal
  // being the one message recorded.
  Messages.clear();
  ASSERT_EQ(form->BaseKey(), 902);

  // Six clicks lead from the base page over name, address, phone, property and group to the finish
  // page. Nothing is copied on the way, so all that only 901 has must be named there.
  for (int page = 0; page < 6; ++page)
    form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  // Reads the list anew on each call, as it is compared before and after the phone is copied.
  auto uncopied = [form] {
    QStringList lines;
    for (int i = 0; i < form->lbUncopied->count(); ++i)
      lines << form->lbUncopied->item(i)->text();
    return lines;
  };
  // A line gives the contact, the kind of row, the description in quotes and the value. The
  // phone's value is the one phone() makes from key 9100.
  const QString cell = QStringLiteral("Lee, Ann: phone \"Cell\" 555-9100");
  const QString mail = QStringLiteral("Lee, Ann: e-mail \"Office\" ann@lee.test");
  EXPECT_TRUE(uncopied().contains(cell)) << uncopied().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(uncopied().contains(mail)) << uncopied().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(form->lblUncopied->text().contains(QStringLiteral("will be deleted")));
  EXPECT_TRUE(form->lbUncopied->isVisible());
  QDir().mkpath(QStringLiteral("/tmp/shots"));
  form->grab().save(QStringLiteral("/tmp/shots/qv_merge_finish.png"));

  // Back to the phones: the field copy onto a description the base lacks is
  // refused and names the way; the whole phone goes in as a new one.
  form->btnBack->click();
  // Three steps back from the finish page: group, property, phone.
  form->btnBack->click();
  form->btnBack->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgPhone);
  // The row is only made current. activate() would press Enter as well, which is an action of its
  // own on this page.
  form->tlMergePhoneDesc->setCurrentItem(
      form->tlMergePhoneDesc->findItems(QStringLiteral("Cell"), Qt::MatchExactly | Qt::MatchRecursive).first());
  // A field copy needs a base phone of the same description to write into. 902 has "Office" and
  // "Other" but no "Cell", so there is no target and the message points to the button instead.
  form->CopyMergePhoneField(TQVContactMerge::pfPhone);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("Base contact does not have a corresponding \"Cell\" phone.")));
  EXPECT_TRUE(Messages.first().contains(QStringLiteral("Copy to Base as New Phone")));
  ASSERT_TRUE(form->btnCopyPhone->isVisible());
  form->grab().save(QStringLiteral("/tmp/shots/qv_merge_phones.png"));
  form->btnCopyPhone->click();
  EXPECT_TRUE(rowKeys(form->tlBasePhoneDesc).contains(QStringLiteral("Cell")));
  for (int page = 0; page < 3; ++page)
    form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  // The finish page follows the copies made meanwhile: the phone is off the list, while the
  // e-mail, which was not copied, is still named.
  EXPECT_FALSE(uncopied().contains(cell));
  EXPECT_TRUE(uncopied().contains(mail));

  form->btnNext->click();
  EXPECT_EQ(form->lblTask->text(), QStringLiteral("Contact merge process is complete."));
  // The phone now belongs to 902 with description and number unchanged, although the contact it
  // came from is gone.
  EXPECT_EQ(count(QStringLiteral("QV_PHONE WHERE PH_NA_KEY = 902 AND PH_DESCRIPTION = 'Cell' AND "
                                 "PH_PHONE = '555-9100'")),
            1);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = 901")), 0);
}

// Rows of the separate e-mail list are copied on the address page like
// addresses: one the base lacks goes in as a new row, even beside a base row
// of the same description; one whose address the base holds already only
// shows that row. Both survive the run; the finish page stops naming them.
TEST_P(ContactMergeWizard, AnEmailOfTheEmailListIsCopiedToTheBaseAsANewOne)
{
  // Fills QV_EMAIL, the table of separate e-mails, and not the AD_EMAIL field of an address that
  // the test before uses.
  const auto mail = [](int aKey, int aOwner, const char *aDescription, const char *aAddress) {
    return QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY, EM_NA_KEY, EM_DESCRIPTION, EM_EMAIL, EM_RO, AD_CONTROL) "
                          "VALUES (%1, %2, '%3', '%4', 0, 'ctl-e%1')")
        .arg(aKey)
        .arg(aOwner)
        .arg(QLatin1String(aDescription), QLatin1String(aAddress));
  };
  // 821 shares the description "Office" with the base's 820 but has another address, so it is new.
  // 822 has another description, but its address differs from 820's in upper and lower case alone,
  // so the base has it already.
  QVTestExec(NewCon(), {mail(820, 902, "Office", "anne@lee.test"), mail(821, 901, "Office", "ann.own@lee.test"),
                        mail(822, 901, "Home", "ANNE@lee.test")});
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("902")});
  ASSERT_EQ(form->BaseKey(), 902);
  const auto uncopied = [form] {
    QStringList lines;
    for (int i = 0; i < form->lbUncopied->count(); ++i)
      lines << form->lbUncopied->item(i)->text();
    return lines;
  };
  const QString own = QStringLiteral("Lee, Ann: e-mail \"Office\" ann.own@lee.test");
  for (int page = 0; page < 6; ++page)
    form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  EXPECT_TRUE(uncopied().contains(own)) << uncopied().join(QLatin1Char('\n')).toStdString();
  // Four steps back from the finish page: group, property, phone, address.
  for (int page = 0; page < 4; ++page)
    form->btnBack->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgAddress);

  // Selects a row by its caption without Enter, so that the copy is left to the button or the
  // arrow under test. Exactly one match is required, as a second row of that name would make the
  // choice uncertain.
  const auto show = [form](const char *aCaption) {
    const QList<QTreeWidgetItem *> rows = form->tlMergeAddrDesc->findItems(
        QLatin1String(aCaption), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(rows.size(), 1) << aCaption;
    form->tlMergeAddrDesc->setCurrentItem(rows.first());
  };
  QLineEdit *baseMail = form->edBaseAddr.at(TQVContactMerge::afEmail);
  show("Office (e-mail)");
  // A row of the e-mail list fills just the e-mail field of the address form; the city is empty
  // because such a row has none.
  EXPECT_EQ(form->edMergeAddr.at(TQVContactMerge::afEmail)->text(), QStringLiteral("ann.own@lee.test"));
  EXPECT_TRUE(form->edMergeAddr.at(TQVContactMerge::afCity)->text().isEmpty());
  form->btnCopyAddress->click();
  // The description does not decide here: a second "Office (e-mail)" appears beside the base's
  // own, and the new row is the one shown.
  EXPECT_EQ(rowKeys(form->tlBaseAddrDesc).count(QStringLiteral("Office (e-mail)")), 2);
  EXPECT_EQ(baseMail->text(), QStringLiteral("ann.own@lee.test"));
  EXPECT_TRUE(baseMail->isEnabled());
  // The city field is locked while an e-mail row is shown, since there is no column in that row to
  // keep a city.
  EXPECT_FALSE(form->edBaseAddr.at(TQVContactMerge::afCity)->isEnabled());

  // The arrow of the e-mail field copies the row too; the base has this one.
  show("Home (e-mail)");
  form->CopyMergeAddressField(TQVContactMerge::afEmail);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(rowKeys(form->tlBaseAddrDesc).size(), 2);
  EXPECT_EQ(baseMail->text(), QStringLiteral("anne@lee.test"));

  for (int page = 0; page < 4; ++page)
    form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  // Only the fixture's phones are left to name.
  EXPECT_TRUE(uncopied().filter(QStringLiteral("e-mail")).isEmpty())
      << uncopied().join(QLatin1Char('\n')).toStdString();
  form->btnNext->click();
  EXPECT_EQ(form->lblTask->text(), QStringLiteral("Contact merge process is complete."));
  // The two are the base's own 820 and the copy of 821. The "Home" entry of 901 adds nothing, as
  // its address was there already.
  EXPECT_EQ(count(QStringLiteral("QV_EMAIL WHERE EM_NA_KEY = 902")), 2);
  EXPECT_EQ(count(QStringLiteral("QV_EMAIL WHERE EM_NA_KEY = 902 AND EM_DESCRIPTION = 'Office' AND "
                                 "EM_EMAIL = 'ann.own@lee.test'")),
            1);
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY = 901")), 0);
}

TEST_P(ContactMergeWizard, AFailedRunShowsTheErrorAndNoCompletion)
{
  QStringList refuse;
  // Each engine has its own trigger syntax, but the effect is the same: deleting 903 fails with an
  // error, while other contacts can be deleted.
  switch (GetParam()) {
  case QVTestEngine::SQLite:
    refuse << QStringLiteral("CREATE TRIGGER TR_KEEP_903 BEFORE DELETE ON QV_NAME WHEN OLD.NA_KEY = 903 BEGIN "
                             "SELECT RAISE(ABORT, 'contact 903 is kept'); END");
    break;
  case QVTestEngine::PostgreSQL:
    // PostgreSQL needs the function before the trigger that calls it, so the order of the two
    // statements matters. RETURN OLD lets the other deletions go on; a null result would skip them
    // silently.
    refuse << QStringLiteral("CREATE OR REPLACE FUNCTION qv_keep_903() RETURNS trigger AS $$ BEGIN IF OLD.NA_KEY = "
                             "903 THEN RAISE EXCEPTION 'contact 903 is kept'; END IF; RETURN OLD; END $$ LANGUAGE "
                             "plpgsql")
           << QStringLiteral("CREATE TRIGGER TR_KEEP_903 BEFORE DELETE ON QV_NAME FOR EACH ROW EXECUTE FUNCTION "
                             "qv_keep_903()");
    break;
  case QVTestEngine::MariaDB:
    refuse << QStringLiteral("CREATE TRIGGER TR_KEEP_903 BEFORE DELETE ON QV_NAME FOR EACH ROW IF OLD.NA_KEY = 903 "
                             "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'contact 903 is kept'; END IF");
    break;
  }
  QVTestExec(NewCon(), refuse);
  TfrmContactMerge *form = openWizard({QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")});
  // Nothing is copied, so the run has just the two contacts beside the base to merge away: 901,
  // which could be deleted, and 903, which cannot.
  for (int page = 0; page < 6; ++page)
    form->btnNext->click();
  ASSERT_EQ(form->Page(), TfrmContactMerge::pgNonVisual);
  form->btnNext->click();
  // One message for the whole run, not one for each contact. The cancel button turns to "&Close"
  // as after a success, so the task text is what tells the two endings apart.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().contains(QStringLiteral("nothing was changed"))) << Messages.first().toStdString();
  EXPECT_NE(form->lblTask->text(), QStringLiteral("Contact merge process is complete."));
  EXPECT_EQ(form->btnCancel->text(), QStringLiteral("&Close"));
  // All three contacts and 901's four phones must still be there. 901 has no trigger of its own,
  // so it shows that the failure on 903 leaves the other contact whole too.
  EXPECT_EQ(count(QStringLiteral("QV_NAME WHERE NA_KEY IN (901, 902, 903)")), 3);
  EXPECT_EQ(count(QStringLiteral("QV_PHONE WHERE PH_NA_KEY = 901")), 4);
}

// Runs the tests above on the test engines; GetParam() in the failed-run test is the engine given
// here.
QV_INSTANTIATE_ENGINE_TEST(ContactMergeWizard);

} // namespace
