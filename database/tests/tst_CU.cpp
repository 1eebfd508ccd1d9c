/*
 * Checks the text, prompt and column helpers of TCU without a database. Tests of pure functions
 * run tables of inputs and expected texts; prompt tests put a scripted prompter in place, let the
 * helper ask, and then compare the captions, offered values and messages it recorded. Tests that
 * read options use a fixture that installs an in-memory settings hive for the length of one test.
 * The prompter and the hive are both global registrations, so each has to be released before the
 * next one is set up.
 */
#include "CU.h"
#include "QVContact.h"
#include "QVEvent.h"
#include "QVOpportunitySetup.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVUtils.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

namespace {

// Answers text prompts from a script (Cancel once it has run out) and
// message boxes with a fixed answer; records everything it was shown.
class TPromptScript : public TQVPrompter
{
public:
  // Registers itself globally, and the destructor clears the registration whoever holds it. Two
  // overlapping instances would therefore leave no prompter once the first of them goes, which is
  // why the tests give each one its own scope.
  TPromptScript() { QVSetPrompter(this); }
  ~TPromptScript() override { QVSetPrompter(nullptr); }

  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons, int) override
  {
    Messages << aText;
    Types << aType;
    Buttons << aButtons;
    return Answer;
  }
  bool InputQuery(const QString &aCaption, const QString &aPrompt, QString &aValue) override
  {
    Prompts << aCaption + QLatin1Char('|') + aPrompt;
    // Taken before aValue is replaced, so Offered shows the text the box opened with, not the one
    // entered.
    Offered << aValue;
    if (Inputs.isEmpty())
      return false;
    // Reached only with an input left; on the cancel path above aValue keeps the caller's text.
    aValue = Inputs.takeFirst();
    return true;
  }

  QStringList Inputs;
  QStringList Prompts, Offered, Messages;
  QList<TQVMsgDlgType> Types;
  QList<QList<int>> Buttons;
  int Answer = mrOk;
};

// A settings store of the test's own.
class CUSettings : public ::testing::Test
{
protected:
  // The test framework builds a new fixture for each test, so each starts with an empty hive and
  // options set by one test don't reach the next.
  void SetUp() override { QVRegistryHives::SetCurrentUser(fHive); }
  void TearDown() override { QVRegistryHives::SetCurrentUser(nullptr); }
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
};

} // namespace

TEST(CUText, PhoneFormsLeaveOutEmptyPartsWithoutTrimming)
{
  struct Case
  {
    const char *Cc, *Ac, *Num, *Ext, *Four, *Three, *Extended;
  };
  // A separator goes with a filled part, and blanks inside a part are kept. With " 44", "20 " and
  // no number, the plain forms give " 44" + " " + "20 " + " ", hence the two blanks at the end.
  // The extended form joins area code and number with a dash, so the same row ends in "-". An
  // extension alone still brings its leading blank.
  const Case cases[] = {
      {"1", "801", "555-1234", "22", "1 801 555-1234 22", "1 801 555-1234", "1 801-555-1234 Ext 22"},
      {"", "", "555-1234", "", "555-1234", "555-1234", "555-1234"},
      {"", "", "", "", "", "", ""},
      {"", "", "", "7", " 7", "", " Ext 7"},
      {" 44", "20 ", "", "", " 44 20  ", " 44 20  ", " 44 20 -"},
  };
  for (const Case &c : cases) {
    // Names the failing row in the output, since the rows share the same expectations.
    SCOPED_TRACE(c.Four);
    const QString cc = QString::fromUtf8(c.Cc), ac = QString::fromUtf8(c.Ac), num = QString::fromUtf8(c.Num),
                  ext = QString::fromUtf8(c.Ext);
    EXPECT_EQ(TCU::FormatPhoneNumber(cc, ac, num, ext), QString::fromUtf8(c.Four));
    EXPECT_EQ(TCU::FormatPhoneNumber(cc, ac, num), QString::fromUtf8(c.Three));
    EXPECT_EQ(TQVUtils::CalcPhoneNumber(cc, ac, num, ext), QString::fromUtf8(c.Extended));
  }
}

TEST(CUText, PhoneRecordsAndListsUseTheFourPartForm)
{
  TQVPersonData person;
  TQVPhone *office = person.Phones()->New();
  office->SetDescription(QStringLiteral("Office"));
  office->SetCountryCode(QStringLiteral("1"));
  office->SetPhoneNum(QStringLiteral("555"));
  TQVPhone *cell = person.Phones()->New();
  cell->SetDescription(QStringLiteral("Cell"));
  cell->SetPhoneNum(QStringLiteral("777"));
  cell->SetExt(QStringLiteral("9"));

  // The office phone has no area code or extension, and neither leaves a double or trailing blank.
  EXPECT_EQ(TCU::FormatPhoneNumberWithDesc(office), QStringLiteral("Office 1 555"));
  QStringList lines{QStringLiteral("kept")};
  // With false the new lines are added after the existing ones. With true, below, the list is
  // emptied first, and that happens even when there are no phones to read.
  TCU::FillPhoneList(lines, person.Phones(), false);
  EXPECT_EQ(lines, (QStringList{QStringLiteral("kept"), QStringLiteral("Office 1 555"), QStringLiteral("Cell 777 9")}));
  TCU::FillPhoneList(lines, nullptr, true);
  EXPECT_TRUE(lines.isEmpty());
  EXPECT_EQ(TCU::FormatPhoneNumber(static_cast<const TQVPhone *>(nullptr)), QString());
}

TEST(CUText, AddressLinesFollowTheSetParts)
{
  struct Case
  {
    const char *Addr, *City, *State, *Zip, *Country, *Expected;
  };
  // The break before the city line is written as soon as city, state or zip is set, even with no
  // street, so a lone zip gives "\r\n 84601". The comma belongs to the state and the blank to the
  // zip: a lone state gives "\r\n, UT". With none of the three, street and country are one break
  // apart.
  const Case cases[] = {
      {"1 Main St", "Provo", "UT", "84601", "USA", "1 Main St\r\nProvo, UT 84601\r\nUSA"},
      {"", "", "", "84601", "", "\r\n 84601"},
      {"", "Provo", "", "", "USA", "\r\nProvo\r\nUSA"},
      {"1 Main St", "", "", "", "USA", "1 Main St\r\nUSA"},
      {"", "", "UT", "", "", "\r\n, UT"},
      {"", "", "", "", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(TCU::FormatAddress(QString::fromUtf8(c.Addr), QString::fromUtf8(c.City), QString::fromUtf8(c.State),
                                 QString::fromUtf8(c.Zip), QString::fromUtf8(c.Country)),
              QString::fromUtf8(c.Expected));
  }
  EXPECT_EQ(TCU::FormatAddress(static_cast<const TQVAddress *>(nullptr)), QString());
}

TEST(CUText, PrimaryLabelsByContactType)
{
  TQVPersonData person;
  TQVPhone *phone = person.Phones()->New();
  phone->SetAreaCode(QStringLiteral("801"));
  phone->SetPhoneNum(QStringLiteral("555"));
  person.Phones()->SetPrimPhone(phone);
  TQVAddress *mail = person.Addresses()->New();
  mail->SetEmail(QStringLiteral("ann@example.org"));
  person.Addresses()->SetPrimEmail(mail);
  TQVCompanyData company;

  QString phoneLabel, emailLabel;
  // Type 1 reads the person. Type 2 reads the company, which is empty here and so gives "none".
  // Type 3 gives "none" although the person has both values, and the labels of the earlier call
  // must not linger.
  TCU::FillPrimLabels(1, &person, &company, phoneLabel, emailLabel);
  EXPECT_EQ(phoneLabel, QStringLiteral("801 555"));
  EXPECT_EQ(emailLabel, QStringLiteral("ann@example.org"));
  TCU::FillPrimLabels(2, &person, &company, phoneLabel, emailLabel);
  EXPECT_EQ(phoneLabel, QStringLiteral("none"));
  EXPECT_EQ(emailLabel, QStringLiteral("none"));
  TCU::FillPrimLabels(3, &person, &company, phoneLabel, emailLabel);
  EXPECT_EQ(phoneLabel, QStringLiteral("none"));
  EXPECT_EQ(emailLabel, QStringLiteral("none"));
}

TEST(CUText, HistoryCaptionsAndIcons)
{
  struct Case
  {
    int Type;
    const char *Name, *Creator;
    int Icon;
    const char *Caption;
  };
  // Types 15 and 16 name both parties only when the contact's name is filled, and fall back to a
  // general caption otherwise. Type 17 has no such fallback, so an empty name leaves " Called bob"
  // with its leading blank. Type 4 has no entry and gives -1 with an empty caption.
  const Case cases[] = {
      {1, "", "", 0, "Email Sent"},
      {3, "Ann", "bob", 5, "History Note"},
      {9, "", "", 8, "Appointment Completed"},
      {11, "", "", 9, "Task Completed"},
      {15, "", "bob", 3, "Call Received"},
      {15, "Ann", "bob", 3, "Ann Called bob"},
      {16, "", "bob", 4, "Call Placed"},
      {16, "Ann", "bob", 4, "bob Called Ann"},
      {17, "", "bob", 2, " Called bob"},
      {4, "Ann", "bob", -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Type);
    // Start values that no row expects, so a row passes only if the helper writes both outputs,
    // including for a type it doesn't know.
    int icon = 99;
    QString caption = QStringLiteral("old");
    TCU::GetImageIndexAndDesc(c.Type, QString::fromUtf8(c.Name), QString::fromUtf8(c.Creator), icon, caption);
    EXPECT_EQ(icon, c.Icon);
    EXPECT_EQ(caption, QString::fromUtf8(c.Caption));
  }
}

TEST(CUText, EventKindsFiltersAndDateRange)
{
  // Seven kinds must survive the trip to the stored event number and back.
  for (int kind = 1; kind <= 7; ++kind)
    EXPECT_EQ(TCU::GetNewEventNumEventType(TCU::GetOldEventNumEventType(kind)), kind);
  EXPECT_EQ(TCU::GetOldEventNumEventType(2), 15);
  // 0 means no counterpart, in both directions. The two numberings overlap, so a number has to go
  // through the right function: 2 is a valid kind (stored as 15), but as a stored number it maps
  // to nothing.
  EXPECT_EQ(TCU::GetOldEventNumEventType(8), 0);
  EXPECT_EQ(TCU::GetNewEventNumEventType(2), 0);

  // filter -> the kinds it passes
  const std::pair<int, QList<int>> filters[] = {
      {0, {1, 2, 3, 4, 5, 6, 7}}, {1, {2, 3, 5, 6}}, {2, {7}}, {3, {1, 4}}, {4, {}}};
  TQVEvent event;
  for (const auto &[filter, passes] : filters)
    for (int kind = 1; kind <= 7; ++kind) {
      // The trace number holds both loop values: 23 is filter 2 with kind 3.
      SCOPED_TRACE(filter * 10 + kind);
      // The event carries the stored number while the filter table lists kinds, so the kind is
      // converted first.
      event.SetEventType(TCU::GetOldEventNumEventType(kind));
      // Filters 1, 2 and 3 split the seven kinds without overlap, 0 passes them all and 4 passes
      // none.
      EXPECT_EQ(TCU::DisplayEventType(&event, filter), passes.contains(kind));
    }

  // A finished event of type 4 is hidden unless finished ones are asked for.
  event.SetEventType(4);
  event.SetTaskCompleted(true);
  EXPECT_FALSE(TCU::DisplayCompletedTasks(&event, false));
  EXPECT_TRUE(TCU::DisplayCompletedTasks(&event, true));
  // The completed flag is still set here, so it is the type that lets this event through. A null
  // event passes as well.
  event.SetEventType(11);
  EXPECT_TRUE(TCU::DisplayCompletedTasks(&event, false));
  EXPECT_TRUE(TCU::DisplayCompletedTasks(nullptr, false));

  // The upper bound is given as midnight but counts for its whole day: 31 March 23:59 is inside, 1
  // April 0:00 is outside. The lower bound is itself inside.
  const TDateTime from = QVDateTime::Encode(2024, 3, 1), to = QVDateTime::Encode(2024, 3, 31);
  EXPECT_TRUE(TCU::InDateRange(from, to, QVDateTime::Encode(2024, 3, 31, 23, 59)));
  EXPECT_TRUE(TCU::InDateRange(from, to, from));
  EXPECT_FALSE(TCU::InDateRange(from, to, QVDateTime::Encode(2024, 2, 29, 23, 59)));
  EXPECT_FALSE(TCU::InDateRange(from, to, QVDateTime::Encode(2024, 4, 1)));
}

TEST(CUText, KeyOfTheFocusedNode)
{
  QStandardItemModel model;
  model.appendRow({new QStandardItem(QStringLiteral("17")), new QStandardItem(QStringLiteral("Staff"))});
  model.appendRow({new QStandardItem(QStringLiteral("Staff")), new QStandardItem(QStringLiteral("x"))});
  int key = -5;
  // The index points at column 1, yet the key comes from column 0 of the same row.
  EXPECT_TRUE(TCU::GetGroupKeyFromSelectedNode(model.index(0, 1), key));
  EXPECT_EQ(key, 17);
  // A first column that isn't a number, or an invalid index, gives false and leaves the earlier
  // key of 17 alone.
  EXPECT_FALSE(TCU::GetFilterKeyFromSelectedNode(model.index(1, 0), key));
  EXPECT_FALSE(TCU::GetCallListKeyFromSelectedNode(QModelIndex(), key));
  EXPECT_EQ(key, 17);
}

TEST_F(CUSettings, AutoFillDisplayNameFollowsTheOptions)
{
  TQVRegRdr reg;
  QString name = QStringLiteral("old");
  // With untouched options the name is filled in and the salutation left out. The empty middle
  // name leaves no double blank.
  TCU::AutoFillDisplayName(reg, QStringLiteral("Mr"), QStringLiteral("John"), QString(), QStringLiteral("Smith"),
                           QStringLiteral("Jr"), name);
  EXPECT_EQ(name, QStringLiteral("John Smith Jr"));
  reg.SetCAEAutoFillSalutation(true);
  TCU::AutoFillDisplayName(reg, QStringLiteral("Mr"), QStringLiteral("John"), QString(), QStringLiteral("Smith"),
                           QStringLiteral("Jr"), name);
  EXPECT_EQ(name, QStringLiteral("Mr John Smith Jr"));
  // A single filled part stands alone, with no blanks from the empty ones before it.
  TCU::AutoFillDisplayName(reg, QString(), QString(), QString(), QString(), QStringLiteral("III"), name);
  EXPECT_EQ(name, QStringLiteral("III"));
  // Once filling is switched off, the call leaves the name as it was, so "III" from the step
  // before remains.
  reg.SetCAEAutoFillDisplayName(false);
  TCU::AutoFillDisplayName(reg, QStringLiteral("Mr"), QStringLiteral("A"), QString(), QString(), QString(), name);
  EXPECT_EQ(name, QStringLiteral("III"));
}

TEST_F(CUSettings, MemberColumnsFollowTheStoredOrder)
{
  TQVRegRdr reg;
  // Each entry pairs a column name with a text that says whether it is shown: "0" hides, while "1"
  // and "2" both show. The place in this list gives the position, and hidden columns count too, so
  // First Name is at 2 behind the hidden Last Name, and Generational Qualifier at 6.
  TDblStrList fields;
  fields.Add(QStringLiteral("Display Name"), QStringLiteral("1"));
  fields.Add(QStringLiteral("Last Name"), QStringLiteral("0"));
  fields.Add(QStringLiteral("First Name"), QStringLiteral("2"));
  fields.Add(QStringLiteral("Gender"), QStringLiteral("0"));
  fields.Add(QStringLiteral("Salutation"), QStringLiteral("0"));
  fields.Add(QStringLiteral("Middle Name"), QStringLiteral("0"));
  fields.Add(QStringLiteral("Generational Qualifier"), QStringLiteral("0"));
  reg.SetCDMemberNameFields(fields);

  TTLColumnLayout key{true, 0}, first, middle, last, sal, gen, gender, display, created;
  TCU::MemberSetupTLCColumns(reg, &key, &first, &middle, &last, &sal, &gen, &gender, &display, &created);
  EXPECT_TRUE(display.Visible);
  EXPECT_EQ(display.Position, 0);
  EXPECT_FALSE(last.Visible);
  EXPECT_EQ(last.Position, 1);
  EXPECT_TRUE(first.Visible);
  EXPECT_EQ(first.Position, 2);
  EXPECT_FALSE(gen.Visible);
  EXPECT_EQ(gen.Position, 6);
  EXPECT_EQ(created.Position, 3);
  // The key column isn't in the stored list and stays at position 0, which it shares with the
  // display name.
  EXPECT_EQ(key.Position, 0);
}

TEST(CUPrompts, CancelOnTheFirstPassLeavesTheName)
{
  // No inputs are scripted, so the first box is already cancelled.
  TPromptScript script;
  QString name = QStringLiteral("Start");
  const QStringList list{QStringLiteral("Home")};
  EXPECT_FALSE(TCU::GetNewPhoneDescCheckDuplicate(&list, name));
  EXPECT_EQ(name, QStringLiteral("Start"));
  EXPECT_EQ(script.Prompts, QStringList{QStringLiteral("Phone Description|Enter a Phone Description")});
  EXPECT_EQ(script.Offered, QStringList{QStringLiteral("Start")});
  // A null list is accepted: the box is still asked for, and the empty script cancels it.
  EXPECT_FALSE(TCU::GetNewGroupNameCheckDuplicate(nullptr, name));
}

TEST(CUPrompts, DuplicateIsRefusedWithTheEnteredTextAndOfferedAgain)
{
  TPromptScript script;
  // Three passes: "home" matches "Home" without regard to case and is refused; empty text is asked
  // again with no message; "Home " is accepted because the trailing blank counts as a difference.
  script.Inputs = {QStringLiteral("home"), QString(), QStringLiteral("Home "), };
  const QStringList list{QStringLiteral("Home"), QStringLiteral("Work")};
  QString name;
  EXPECT_TRUE(TCU::GetNewPhoneDescCheckDuplicate(&list, name));
  EXPECT_EQ(name, QStringLiteral("Home "));
  // Each box opens with what was entered in the pass before, so a refused name can be corrected
  // instead of retyped.
  EXPECT_EQ(script.Offered, (QStringList{QString(), QStringLiteral("home"), QString()}));
  // Stops the test on a wrong count, because the next lines index into the list.
  ASSERT_EQ(script.Messages.size(), 1);
  EXPECT_EQ(script.Messages[0],
            QStringLiteral("\"home\" is already being used as a phone description.  Please enter another description."));
  EXPECT_EQ(script.Types[0], TQVMsgDlgType::mtInformation);
  EXPECT_EQ(script.Buttons[0], QList<int>{mrOk});
}

TEST(CUPrompts, EachModeRefusesWithItsOwnMessage)
{
  const QStringList list{QStringLiteral("Staff")};
  struct Case
  {
    std::function<bool(QString &)> Ask;
    const char *Message;
  };
  // The helpers share one call shape, so each row wraps its own in a lambda. The name list is
  // captured by reference and must outlive the table.
  const Case cases[] = {
      {[&](QString &n) { return TCU::GetNewAddressDescCheckDuplicate(&list, n); },
       "\"staff\" is already being used as an address description.  Please enter another description."},
      {[&](QString &n) { return TCU::GetNewGroupNameCheckDuplicate(&list, n); },
       "A group named \"staff\" already exists.  Please enter another name."},
      {[&](QString &n) { return TCU::GetNewCallListNameCheckDuplicate(&list, n); },
       "A call list named \"staff\" already exists.  Please enter another name."},
      {[&](QString &n) { return TCU::GetNewFilterNameCheckDuplicate(&list, n); },
       "A filter named \"staff\" already exists.  Please enter another name."},
      {[&](QString &n) { return TCU::GetNewFilterTemplateNameCheckDuplicate(&list, n); },
       "A filter template named \"staff\" already exists.  Please enter another name."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Message);
    // Built inside the loop so that each row starts with empty recordings, and the previous
    // prompter is gone before this one registers.
    TPromptScript script;
    script.Inputs = {QStringLiteral("staff"), QStringLiteral("New")};
    QString name;
    EXPECT_TRUE(c.Ask(name));
    EXPECT_EQ(name, QStringLiteral("New"));
    EXPECT_EQ(script.Messages, QStringList{QString::fromUtf8(c.Message)});
  }
}

TEST(CUPrompts, RenameKeepsItsOwnNameAndInvoicesAreRefusedSilently)
{
  TQVOppStatusList statuses;
  statuses.NewItem()->SetDescription(QStringLiteral("Open"));
  statuses.NewItem()->SetDescription(QStringLiteral("Won"));
  {
    TPromptScript script;
    // Differs from the current name "Open" only in case. The starting name is left out of the
    // duplicate check, so a rename that changes just the case goes through.
    script.Inputs = {QStringLiteral("OPEN")};
    QString name = QStringLiteral("Open");
    EXPECT_TRUE(TCU::GetNewOppStatusNameCheckDuplicate(&statuses, name));
    EXPECT_EQ(name, QStringLiteral("OPEN"));
    EXPECT_TRUE(script.Messages.isEmpty());
  }
  {
    TPromptScript script;
    // Here the starting name is empty, so nothing is left out and "won" meets the existing "Won".
    script.Inputs = {QStringLiteral("won"), QStringLiteral("Lost")};
    QString name;
    EXPECT_TRUE(TCU::GetNewOppStatusNameCheckDuplicate(&statuses, name));
    EXPECT_EQ(script.Messages,
              QStringList{QStringLiteral("An Opportunity Status named \"won\" already exists.  Please enter another name.")});
    EXPECT_EQ(script.Prompts[0], QStringLiteral("Opportunity Status Name|Enter a Opportunity Status Name"));
  }
  {
    TQVOppStatusList invoices; // any list of described records will do
    invoices.NewItem()->SetDescription(QStringLiteral("INV-1"));
    TPromptScript script;
    script.Inputs = {QStringLiteral("inv-1"), QStringLiteral("INV-2")};
    QString name;
    EXPECT_TRUE(TCU::GetNewInvoiceDescCheckDuplicate(&invoices, name));
    EXPECT_EQ(name, QStringLiteral("INV-2"));
    // An invoice duplicate is asked again like the others but without a message box; the second
    // offered value is the only sign that it was refused.
    EXPECT_TRUE(script.Messages.isEmpty());
    EXPECT_EQ(script.Offered, (QStringList{QString(), QStringLiteral("inv-1")}));
  }
}

TEST(CUPrompts, PropertyTabNamesAreComparedWithinTheirContactType)
{
  TQVTabList tabs;
  auto *personTab = static_cast<TQVTab *>(tabs.NewItem());
  personTab->SetDescription(QStringLiteral("Hobbies"));
  personTab->SetTabType(ctPerson);
  auto *companyTab = static_cast<TQVTab *>(tabs.NewItem());
  companyTab->SetDescription(QStringLiteral("Finance"));
  companyTab->SetTabType(ctCompany);

  TPromptScript script;
  // One script serves both calls below: the first takes "finance", the second takes the other two.
  script.Inputs = {QStringLiteral("finance"), QStringLiteral("hobbies"), QStringLiteral("Sports")};
  QString name;
  // "Finance" exists only on the company tab, so a person tab may use the name.
  EXPECT_TRUE(TCU::GetNewPropTabNameCheckDuplicate(&tabs, ctPerson, name));
  EXPECT_EQ(name, QStringLiteral("finance"));
  EXPECT_TRUE(script.Messages.isEmpty());
  // "hobbies" meets a tab of the same contact type and is refused; "Sports" then passes.
  EXPECT_TRUE(TCU::GetNewPropTabNameCheckDuplicate(&tabs, ctPerson, name));
  EXPECT_EQ(name, QStringLiteral("Sports"));
  EXPECT_EQ(script.Messages,
            QStringList{QStringLiteral("A property tab named \"hobbies\" already exists.  Please enter another name.")});
}

TEST(CUPrompts, PlainPromptAsksAgainOnEmptyText)
{
  TPromptScript script;
  // Empty text doesn't count as an answer: the box comes back, now opened with the empty text
  // instead of the starting "x".
  script.Inputs = {QString(), QStringLiteral("Reports")};
  QString name = QStringLiteral("x");
  EXPECT_TRUE(TCU::GetNewETFolder(name));
  EXPECT_EQ(name, QStringLiteral("Reports"));
  EXPECT_EQ(script.Prompts[0], QStringLiteral("Email Template Folder|Please enter a new folder name."));
  EXPECT_EQ(script.Offered, (QStringList{QStringLiteral("x"), QString()}));
}

TEST(CUPrompts, FoundDescLeavesOutTheCurrentEntry)
{
  const QStringList list{QStringLiteral("Home"), QStringLiteral("Work")};
  // The index marks the entry being edited, which is skipped. Entry 0 may therefore be "HOME",
  // while the same text for entry 1 is a duplicate. The comparison ignores case but not trailing
  // blanks.
  EXPECT_FALSE(TCU::FoundDesc(list, 0, QStringLiteral("HOME")));
  EXPECT_TRUE(TCU::FoundDesc(list, 1, QStringLiteral("home")));
  EXPECT_FALSE(TCU::FoundDesc(list, 1, QStringLiteral("Home ")));

  QStandardItemModel tree;
  auto *root = new QStandardItem(QStringLiteral("Home"));
  root->appendRow(new QStandardItem(QStringLiteral("WORK")));
  tree.appendRow(root);
  tree.appendRow(new QStandardItem(QStringLiteral("Work")));
  // The top-level "Work" has its only match in "WORK" beneath "Home", so the search must go below
  // the top level. "Home" finds nothing but itself, and that doesn't count.
  EXPECT_TRUE(TCU::FoundDesc(tree.index(1, 0)));
  EXPECT_FALSE(TCU::FoundDesc(tree.index(0, 0)));
}

TEST(CUPrompts, ConfirmationsAreTrueOnlyForYesAndFillTheirNamesInOrder)
{
  TPromptScript script;
  // No and Cancel must both come out as false, so a caller can't tell them apart.
  for (int answer : {mrYes, mrNo, mrCancel}) {
    script.Answer = answer;
    EXPECT_EQ(TCU::ConfirmRemoveContactFromGroup(QStringLiteral("Staff"), QStringLiteral("Ann Lee")),
              answer == mrYes);
  }
  // The contact comes first in the text although the group is the first argument; swapped
  // arguments would show up here.
  EXPECT_EQ(script.Messages[0], QStringLiteral("Are you sure you want to remove \"Ann Lee\" from the \"Staff\" group?"));
  EXPECT_EQ(script.Buttons[0], (QList<int>{mrYes, mrNo, mrCancel}));
  EXPECT_EQ(script.Types[0], TQVMsgDlgType::mtConfirmation);

  // Only the messages are cleared. The button lists keep growing, which is why the last entry is
  // read below.
  script.Messages.clear();
  script.Answer = mrYes;
  // The names contain "%s" themselves, and that must appear in the message as plain text rather
  // than be filled in again.
  EXPECT_TRUE(TCU::ConfirmRemoveContactFromCallList(QStringLiteral("Calls %s"), QStringLiteral("A %s")));
  EXPECT_TRUE(TCU::ConfirmFilterDeletion(QStringLiteral("Open deals")));
  EXPECT_TRUE(TCU::DisplayCancelConfirmation(QStringLiteral("Go?"), 0));
  EXPECT_EQ(script.Messages[0],
            QStringLiteral("Are you sure you want to remove \"A %s\" from the \"Calls %s\" call list?"));
  EXPECT_EQ(script.Messages[1], QStringLiteral("Do you want to delete the \"Open deals\" filter?"));
  // Belongs to the DisplayCancelConfirmation call, which offers no Cancel button here.
  EXPECT_EQ(script.Buttons.last(), (QList<int>{mrYes, mrNo}));
}
