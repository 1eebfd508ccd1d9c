/*
 * Checks how property values of a contact are edited, stored and read back through the Properties
 * page of the contact window. SetUp saves one definition per view code and installs a fake picker
 * and a message recorder; the tests then act through type(), PickLink() and RemoveLink() and
 * compare the rows seen by stored() and revision() with the text that shown() takes from the
 * editors. Picker and recorder point at fixture members, so TearDown detaches them after the
 * windows are closed. One test builds the tabs without a window, to see values held back until a
 * new contact is first saved.
 */
#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "ContactPropertyFrame.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVDateTime.h"
#include "QVGridFixture.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "QVTestLocale.h"
#include "QVUtils.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// Declared by hand and outside the unnamed namespace: inside it these lines would name different
// functions with internal linkage, and the link would fail.
void RecordContactMessages(QStringList *aMessages);
// Tests that need a Yes set it just before the question and put mrOk back afterwards.
void AnswerContactMessages(int aAnswer);

namespace {

// Hands out the key it was given.
class TFakePicker : public IQVContactPicker
{
public:
  // Notes the kind before it decides, so a cancelled pick is recorded too. A negative Key plays
  // the user who cancels: the result is false and aContactKey keeps its value.
  bool PickContact(int &aContactKey, int aContactKind, bool) override
  {
    Kinds << aContactKind;
    if (Key < 0)
      return false;
    aContactKey = Key;
    return true;
  }
  int Key = -1;
  // In the order of the calls; an empty list proves that the picker was never asked.
  QList<int> Kinds;
};

// Contact 901 "Alice" with a person tab "Details" holding a field of every
// view code; 902 a company, 903 a person.
class ContactPropertiesTab : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // An empty text means success; otherwise the assertion prints the error.
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    // Revision 5 is a value the tests can see unchanged. The test about synchronised contacts sets
    // its own 0.
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 5 WHERE NA_KEY = 901")});
    TQVDBDataFiller *filler = Module->DataFiller();
    TQVTabList *tabs = filler->PropertyManager()->PersonTabs();
    TQVTab *tab = tabs->New();
    tab->SetName(QStringLiteral("Details"));
    tab->SetTabType(ctPerson);
    ASSERT_TRUE(filler->SaveItem(tab));
    // Read only after SaveItem, because the definitions below are saved under this key.
    const int t = tab->DBKey();
    // The number after the name is the view code, the last argument the value type. The link
    // fields (3, 31 and 32) are integers because they store the key of the linked contact.
    Text = TQVUtils::SavePropDef(filler, t, QStringLiteral("Nickname"), 1, ptString);
    Number = TQVUtils::SavePropDef(filler, t, QStringLiteral("Children"), 1, ptInteger);
    Decimal = TQVUtils::SavePropDef(filler, t, QStringLiteral("Rating"), 1, ptFloat);
    // The choices are lines ended by CR LF. View code 21 also takes text outside its list, while
    // 22 is held to its items.
    Typed = TQVUtils::SaveDropDownPropDef(filler, t, QStringLiteral("Colour"), 21, ptString, "Red\r\nBlue\r\n");
    Fixed = TQVUtils::SaveDropDownPropDef(filler, t, QStringLiteral("Size"), 22, ptString, "S\r\nM\r\nL\r\n");
    Day = TQVUtils::SavePropDef(filler, t, QStringLiteral("Met on"), 4, ptDate);
    Anyone = TQVUtils::SavePropDef(filler, t, QStringLiteral("Friend"), 3, ptInteger);
    Person = TQVUtils::SavePropDef(filler, t, QStringLiteral("Partner"), 31, ptInteger);
    Company = TQVUtils::SavePropDef(filler, t, QStringLiteral("Employer"), 32, ptInteger);
    Odd = TQVUtils::SavePropDef(filler, t, QStringLiteral("Odd view"), 7, ptString);
    for (int key : {Text, Number, Decimal, Typed, Fixed, Day, Anyone, Person, Company, Odd})
      ASSERT_GT(key, 0);
    // Brings the property manager up to date with the definitions just saved, before a tab is
    // built from them.
    filler->PropertyManager()->Reload();
    // Picker and recorder get the addresses of fixture members, which is why TearDown must reset
    // both.
    QVSetContactPicker(&Picker);
    RecordContactMessages(&Messages);
  }
  // The order matters: windows go first, while picker, rights, registry hive and database are
  // still in place, and the base comes last.
  void TearDown() override
  {
    for (int key : {901, 902, 903})
      if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(key))
        w->close();
    // A widget that deletes itself on closing waits for a DeferredDelete event. Plain
    // processEvents() does not deliver it at this level, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVSetContactPicker(nullptr);
    SetContactRightsSource({});
    RecordContactMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Gives the property frame of Alice's window, or null when no window came up. The frame belongs
  // to the window, so the pointer is dead after closeWindow() and must be fetched again.
  TfrmContactProperty *openTab()
  {
    OpenContact(901, QStringLiteral("Properties"), -1);
    QCoreApplication::processEvents();
    TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(901);
    return w ? w->Tabs()->frmContactProperty : nullptr;
  }
  // Also flushes the deferred delete, so that a later openTab() builds a new window from the
  // database. Does nothing when no window is open.
  void closeWindow()
  {
    if (TfrmContactDisplay *w = TfrmContactDisplay::FindWindow(901))
      EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The stored columns of the contact's value of a definition, "|"-joined;
  // empty when no row.
  QString stored(int aPropDefKey)
  {
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("SELECT PD_VARCHAR, PD_INT, PD_FLOAT, PD_DATE FROM QV_PDATA WHERE PD_NA_KEY = 901 AND "
                       "PD_PI_KEY = %1")
            .arg(aPropDefKey));
    // A failed query returns an empty text as well, so it is reported here and cannot pass for a
    // missing row.
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet()->First())
      return {};
    // Sections count from 0: text, integer, float, and the date cut to its whole day number. The
    // bars are written even when the columns are empty, so an existing row never equals an empty
    // string. QString::number uses a dot in every locale, hence "2.5".
    TQVQuery *ds = a->DataSet();
    return ds->Field(0).AsString() + QLatin1Char('|') + ds->Field(1).AsString() + QLatin1Char('|') +
           QString::number(ds->Field(2).AsFloat()) + QLatin1Char('|') + QString::number(int(ds->Field(3).AsFloat()));
  }
  // A failed read gives -99, which no test expects.
  int revision()
  {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = 901"));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -99;
  }
  // Plays a user's input. Setting a text or an index from code does not emit editingFinished or
  // activated, so the signal is emitted by hand. A null editor fails both casts and nothing
  // happens.
  static void type(QWidget *aEditor, const QString &aText)
  {
    if (auto *edit = qobject_cast<QLineEdit *>(aEditor)) {
      edit->setText(aText);
      Q_EMIT edit->editingFinished();
    } else if (auto *combo = qobject_cast<QComboBox *>(aEditor)) {
      if (combo->isEditable()) {
        combo->setEditText(aText);
        Q_EMIT combo->lineEdit()->editingFinished();
      } else {
        // A text outside the list gives index -1 and so clears the choice.
        combo->setCurrentIndex(combo->findText(aText));
        Q_EMIT combo->activated(combo->currentIndex());
      }
    }
  }
  // The marker for a missing editor keeps it apart from an editor that is merely empty.
  static QString shown(QWidget *aEditor)
  {
    if (auto *edit = qobject_cast<QLineEdit *>(aEditor))
      return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(aEditor))
      return combo->currentText();
    return QStringLiteral("<no editor>");
  }
  // The buttons of a link field are found by object name under the parent they share with the box.
  // A missing box gives null.
  static QToolButton *button(QWidget *aLinkBox, const char *aName)
  {
    return aLinkBox ? aLinkBox->parentWidget()->findChild<QToolButton *>(QLatin1String(aName)) : nullptr;
  }

  // Keys of the definitions, filled by SetUp; they identify a field both in the tab and in the
  // value rows.
  int Text = -1, Number = -1, Decimal = -1, Typed = -1, Fixed = -1, Day = -1, Anyone = -1, Person = -1,
      Company = -1, Odd = -1;
  TFakePicker Picker;
  QStringList Messages;
};

TEST_P(ContactPropertiesTab, AValueOfEveryViewCodeIsSavedAtOnceAndReadBackLeavingTheRevisionAlone)
{
  TfrmContactProperty *tab = openTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_GE(tab->pcTabs->count(), 2);
  EXPECT_EQ(tab->pcTabs->tabText(tab->pcTabs->count() - 1), QStringLiteral("Details"));
  EXPECT_EQ(tab->EditorOf(Odd), nullptr); // no row for an unknown view code
  // A leap day exists only in some years, so a year changed on the way would hardly go unnoticed.
  const QDate met(2024, 2, 29);
  const QString metText = QLocale().toString(met, QLocale::ShortFormat);
  type(tab->EditorOf(Text), QStringLiteral("O'Neil \"Al\""));
  type(tab->EditorOf(Number), QStringLiteral("3"));
  // Typed the way the current locale writes it, "2,5" where the comma is the decimal sign, yet
  // stored as 2.5.
  type(tab->EditorOf(Decimal), QLocale().toString(2.5));
  type(tab->EditorOf(Typed), QStringLiteral("Green"));
  type(tab->EditorOf(Fixed), QStringLiteral("M"));
  type(tab->EditorOf(Day), metText);
  Picker.Key = 903;
  tab->PickLink(Person);
  Picker.Key = 902;
  // Goes through the button instead of PickLink(), which covers its connection as well.
  button(tab->EditorOf(Company), "btnPick")->click();
  tab->PickLink(Anyone);
  // View 31 asks for persons, 32 for companies and 3 for all contacts, in the order of the picks
  // above.
  EXPECT_EQ(Picker.Kinds, (QList<int>{pckPersons, pckCompanies, pckAllContacts}));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

  // Written at once, each in its typed column.
  EXPECT_EQ(stored(Text).section(QLatin1Char('|'), 0, 0), QStringLiteral("O'Neil \"Al\""));
  EXPECT_EQ(stored(Number).section(QLatin1Char('|'), 1, 1), QStringLiteral("3"));
  EXPECT_EQ(stored(Decimal).section(QLatin1Char('|'), 2, 2), QStringLiteral("2.5"));
  EXPECT_EQ(stored(Typed).section(QLatin1Char('|'), 0, 0), QStringLiteral("Green"));
  EXPECT_EQ(stored(Fixed).section(QLatin1Char('|'), 0, 0), QStringLiteral("M"));
  // Only the presence of the row is checked here; the date itself is compared after reopening.
  EXPECT_NE(stored(Day), QString());
  EXPECT_EQ(stored(Person).section(QLatin1Char('|'), 1, 1), QStringLiteral("903"));
  EXPECT_EQ(stored(Company).section(QLatin1Char('|'), 1, 1), QStringLiteral("902"));
  EXPECT_EQ(revision(), 5);

  // Reopening builds new editors, so what they show next must come from the database. The old tab
  // pointer ends here.
  closeWindow();
  EXPECT_EQ(TfrmContactDisplay::FindWindow(901), nullptr) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(revision(), 5);
  tab = openTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(shown(tab->EditorOf(Text)), QStringLiteral("O'Neil \"Al\""));
  EXPECT_EQ(shown(tab->EditorOf(Number)), QStringLiteral("3"));
  EXPECT_EQ(shown(tab->EditorOf(Decimal)), QLocale().toString(2.5));
  EXPECT_EQ(shown(tab->EditorOf(Typed)), QStringLiteral("Green"));
  EXPECT_EQ(shown(tab->EditorOf(Fixed)), QStringLiteral("M"));
  EXPECT_EQ(shown(tab->EditorOf(Day)), QVDateTime::ShortDateText(met)); // the year in four digits
  EXPECT_EQ(shown(tab->EditorOf(Person)), QStringLiteral("Baker, Bob"));
  EXPECT_EQ(shown(tab->EditorOf(Company)), QStringLiteral("Acme"));
  EXPECT_EQ(shown(tab->EditorOf(Anyone)), QStringLiteral("Acme"));
  tab->window()->resize(640, 480);
  tab->window()->grab().save(QStringLiteral("/tmp/qv_contact_properties.png"));

  // Cleared numbers stay cleared; a bad number is refused and keeps the
  // stored value; a removed link leaves no value (its row goes).
  type(tab->EditorOf(Number), QString());
  type(tab->EditorOf(Decimal), QStringLiteral("lots"));
  // One message for two edits: the emptied number raised no complaint.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("\"lots\" is not a valid value for this property field.  Error: ")))
      << Messages[0].toStdString();
  EXPECT_EQ(shown(tab->EditorOf(Decimal)), QLocale().toString(2.5));
  // Removing a link asks first, and without a Yes the link would stay.
  AnswerContactMessages(mrYes);
  tab->RemoveLink(Company);
  AnswerContactMessages(mrOk);
  EXPECT_EQ(stored(Company), QString());
  // The emptied number has lost its row; a row with empty columns would still give the bars.
  EXPECT_EQ(stored(Number), QString());
  // Reads the values again, so the checks below see what is stored and not what was left in the
  // editors.
  tab->btnRefresh->click();
  EXPECT_EQ(shown(tab->EditorOf(Number)), QString());
  EXPECT_EQ(shown(tab->EditorOf(Decimal)), QLocale().toString(2.5));
  EXPECT_EQ(shown(tab->EditorOf(Company)), QString());
  EXPECT_EQ(revision(), 5);
}

TEST_P(ContactPropertiesTab, AValueSavedOnASynchronisedContactMarksItChanged)
{
  // Revision 0 marks the contact as synchronised. The first saved value raises it to 1, and the
  // second leaves it at 1: it is a mark, not a count of edits.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 0 WHERE NA_KEY = 901")});
  TfrmContactProperty *tab = openTab();
  ASSERT_NE(tab, nullptr);
  type(tab->EditorOf(Text), QStringLiteral("changed"));
  EXPECT_EQ(stored(Text).section(QLatin1Char('|'), 0, 0), QStringLiteral("changed"));
  EXPECT_EQ(revision(), 1);
  type(tab->EditorOf(Number), QStringLiteral("4"));
  EXPECT_EQ(revision(), 1);
  closeWindow();
  EXPECT_EQ(revision(), 1);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

// An American desktop: the year typed in two digits or four is that of
// this century, and Enter on the date as shown writes nothing.
TEST_P(ContactPropertiesTab, DatesKeepTheirCenturyAndAnUnchangedDateIsNotStoredAgain)
{
  // Set before the tab is opened, so that its editors are built under the American form with the
  // month first.
  const TQVLocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
  TfrmContactProperty *tab = openTab();
  ASSERT_NE(tab, nullptr);
  // A missing row or failed query gives an invalid date, which equals none of the dates expected
  // below.
  auto storedDay = [this] {
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("SELECT PD_DATE FROM QV_PDATA WHERE PD_NA_KEY = 901 AND PD_PI_KEY = %1").arg(Day));
    return a->ExecSuccess && a->DataSet()->First() ? QVDateTime::ToQDateTime(a->DataSet()->Field(0).AsDateTime()).date()
                                                   : QDate();
  };
  // Qt by itself reads a two-digit year as 19xx, so 25 has to be brought to 2025 by the code under
  // test.
  type(tab->EditorOf(Day), QStringLiteral("3/15/25"));
  EXPECT_EQ(storedDay(), QDate(2025, 3, 15));
  // The text stays as typed after the save; only the refresh rewrites it with four digits.
  EXPECT_EQ(shown(tab->EditorOf(Day)), QStringLiteral("3/15/25"));
  tab->btnRefresh->click();
  EXPECT_EQ(shown(tab->EditorOf(Day)), QStringLiteral("3/15/2025"));

  // A marker the window does not know of survives only when the row is
  // not written again.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_PDATA SET PD_VARCHAR = 'marker' WHERE PD_PI_KEY = %1").arg(Day)});
  type(tab->EditorOf(Day), shown(tab->EditorOf(Day)));
  EXPECT_EQ(stored(Day).section(QLatin1Char('|'), 0, 0), QStringLiteral("marker"));
  EXPECT_EQ(storedDay(), QDate(2025, 3, 15));

  // The counterpart to the step above: a date that really differs is written.
  type(tab->EditorOf(Day), QStringLiteral("3/15/2024"));
  EXPECT_EQ(storedDay(), QDate(2024, 3, 15));
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ContactPropertiesTab, AUserWithoutModifyOnTheContactCanChangeNothing)
{
  SetContactRightsSource([](int) { return QVRightRead; });
  TfrmContactProperty *tab = openTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->ReadOnly());
  EXPECT_EQ(tab->CaptionOf(Text), QStringLiteral("Nickname {READ ONLY}"));
  // The cast relies on view code 1 being edited in a QLineEdit. A combo box with a fixed list has
  // no read-only state, so that one is disabled instead.
  EXPECT_TRUE(static_cast<QLineEdit *>(tab->EditorOf(Text))->isReadOnly());
  EXPECT_FALSE(tab->EditorOf(Fixed)->isEnabled());
  // isHidden() reports only an explicit hide, whereas isVisible() would also be false because of a
  // hidden parent. Opening the linked contact stays possible, as it changes nothing.
  EXPECT_TRUE(button(tab->EditorOf(Person), "btnPick")->isHidden());
  EXPECT_TRUE(button(tab->EditorOf(Person), "btnRemove")->isHidden());
  EXPECT_FALSE(button(tab->EditorOf(Person), "btnOpen")->isHidden());
  // Even an edit or a pick that reaches the tab writes nothing.
  type(tab->EditorOf(Text), QStringLiteral("Hacked"));
  // A read-only line edit still accepts setText(), so the signal does reach the tab and the tab
  // itself has to turn it away.
  type(tab->EditorOf(Typed), QStringLiteral("Hacked"));
  Picker.Key = 903;
  tab->PickLink(Person);
  closeWindow();
  // Counted after the window has closed, so a save on closing would be caught too.
  auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PDATA WHERE PD_NA_KEY = 901"));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsInteger(), 0);
  // The pick is turned down before the picker is even asked.
  EXPECT_TRUE(Picker.Kinds.isEmpty());
}

TEST_P(ContactPropertiesTab, OnlyAContactTheUserMayReadCanBeLinked)
{
  // Bob (903) is hidden from this user; everything else is open.
  SetContactRightsSource([](int aKey) { return aKey == 903 ? 0 : QVRightRead | QVRightModify; });
  TfrmContactProperty *tab = openTab();
  ASSERT_NE(tab, nullptr);
  // The fake picker hands out Bob whatever the rights are, so the refusal has to come from the
  // tab.
  Picker.Key = 903;
  tab->PickLink(Person);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("has not been given access to read this contact")));
  EXPECT_EQ(stored(Person), QString());
  EXPECT_EQ(shown(tab->EditorOf(Person)), QString());
  // The open button does nothing without a linked contact.
  tab->OpenLink(Person);
  EXPECT_EQ(TfrmContactDisplay::FindWindow(903), nullptr);
  // Removing a link that has no value changes nothing, after the question.
  AnswerContactMessages(mrYes);
  tab->RemoveLink(Person);
  AnswerContactMessages(mrOk);
  EXPECT_EQ(stored(Person), QString());
}

TEST_P(ContactPropertiesTab, InQuickAddModeValuesWaitForTheNewContactsSave)
{
  const TQVRecords words;
  TfrmContactDisplayTabs tabs(*Module, words);
  tabs.SetQAMode();
  tabs.CreatecontactData(ctPerson);
  // The page is made active before its editors are asked for.
  tabs.SetActivePage(tabs.tsProperties);
  TfrmContactProperty *tab = tabs.frmContactProperty;
  ASSERT_NE(tab->EditorOf(Text), nullptr);
  type(tab->EditorOf(Text), QStringLiteral("Newbie"));
  Picker.Key = 903;
  tab->PickLink(Person);
  // Counts the whole table, as no other contact has values here. A failed read gives -1 and is not
  // mistaken for 0.
  auto rows = [this] {
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_PDATA"));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  };
  EXPECT_EQ(rows(), 0);
  tabs.frmContactNameDisplay->edtDisplayName->setText(QStringLiteral("New, Person"));
  // The new contact gets its key in this save, and the waiting values can only be written with it,
  // since each row carries the key in PD_NA_KEY.
  ASSERT_TRUE(tabs.SaveContactInfo()) << tabs.LastSaveError().toStdString();
  const int key = tabs.Record().ContactDBKey();
  ASSERT_GT(key, 0);
  auto a = NewCon().ExecuteSQL(
      QStringLiteral("SELECT PD_VARCHAR FROM QV_PDATA WHERE PD_NA_KEY = %1 AND PD_PI_KEY = %2").arg(key).arg(Text));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First()) << a->ExecErrors.toStdString();
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), QStringLiteral("Newbie"));
  // The nickname and the partner link; the untouched fields leave no rows.
  EXPECT_EQ(rows(), 2);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

QV_INSTANTIATE_ENGINE_TEST(ContactPropertiesTab);

} // namespace
