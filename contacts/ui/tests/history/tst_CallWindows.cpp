// The phone choice, the call form and the phone pane's call commands,
// offscreen on every engine.

#include "ContactPADisplay.h"
#include "ContactWindowFixture.h"
#include "QVPrompts.h"
#include "PlaceReceiveCall.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "RichEditor.h"
#include "SelectPhone.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// Date-times here count in days, so a second is 1/86400 of the unit: adding 30 * kSecond to the
// clock moves it on by half a minute.
constexpr double kSecond = 1.0 / 86400.0;

// Builds the insert for one phone row. Each arg() call replaces the lowest marker wherever it
// stands, so the key also goes into the control column: key 11 gives 'ph11'. The texts go in
// unescaped and so must hold no apostrophe. The area code is 512 for every phone, which the
// expected texts below rely on.
QString phone(int aKey, int aNAKey, const char *aDesc, const char *aNumber)
{
  return QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                        "PH_CONTROL) VALUES (%1, %2, '%3', '%4', '512', 0, 'ph%1')")
      .arg(aKey)
      .arg(aNAKey)
      .arg(QLatin1String(aDesc), QLatin1String(aNumber));
}

// Walks the whole tree depth first, so a company comes before the members beneath it and the list
// shows the order as well as the content.
QStringList texts(const QTreeWidget *aTree, int aColumn = 0)
{
  QStringList out;
  // The iterator takes only a non-const tree. The cast is harmless because nothing is changed
  // through it.
  QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(aTree));
  for (; *it; ++it)
    out << (*it)->text(aColumn);
  return out;
}

// Acme (902) with its members Alice (901) and Eve (905, hidden from this
// user); Bob (903) works alone and has no phone.
class CallWindowsTest : public ContactWindowTest
{
protected:
  void SetUp() override
  {
    ContactWindowTest::SetUp();
    // A skip or fatal failure in the base set-up leaves only that function, so it has to be asked
    // for here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // The names come before the links and phones that refer to their keys. Both links point to
    // 902, which makes 901 and 905 members of the same company.
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QVGridFixture::Name(905, "Eve", "Eden", "Eden, Eve", "Female", 1, 1),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (901, 902, 901, 'l901')"),
                          QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) "
                                         "VALUES (905, 902, 905, 'l905')"),
                          phone(11, 901, "Work", "555-0111"), phone(21, 902, "Main", "555-0200"),
                          phone(51, 905, "Cell", "555-0500")});
    // Eve's rows are in the database like the others; only the 0 returned for her key keeps her
    // out of the lists. Every other key, even one without a row, gets full rights.
    SetContactRightsSource([](int aKey) { return aKey == 905 ? 0 : QVRightRead | QVRightWrite | QVRightModify; });
    // The clock reads fNow anew at each call, so a test lets time pass by adding to fNow. It holds
    // a pointer to this fixture and must be taken back in TearDown.
    QVSetPlaceCallClock([this] { return fNow; });
  }
  void TearDown() override
  {
    QVSetPlaceCallClock({});
    ContactWindowTest::TearDown();
  }
  // The condition is the only limit: without HI_NA_KEY in it, the entries of all contacts are
  // counted.
  int count(const QString &aWhere)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE ") + aWhere).toInt();
  }
  // Opens a call form on a contact without running it modally, so the test goes on while the form
  // is up. The form takes over the call object, and the caller owns the form. The set-up is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<TfrmPlaceReceiveCall> contactCall(TPRCallType aType, int aNAKey)
  {
    // This clock reads the same fNow as the one set in SetUp, so both move together.
    auto call = std::make_unique<TPlaceReceiveCall>(*Module->DataFiller(), [this] { return fNow; });
    EXPECT_TRUE(call->SetupContact(aType, aNAKey, QStringLiteral("Anna"), QStringLiteral("Alice"), QString()));
    auto form = std::make_unique<TfrmPlaceReceiveCall>(std::move(call));
    form->show();
    return form;
  }
  // Finds an outcome by its caption. The result is null when the form does not offer that outcome,
  // and callers trigger it unchecked, so they must ask only for outcomes that belong to the type
  // of call.
  static QAction *outcome(TfrmPlaceReceiveCall &aForm, TPROutcome aOutcome)
  {
    for (QAction *a : aForm.OutcomeActions)
      if (a->text() == TPlaceReceiveCall::OutcomeCaption(aOutcome))
        return a;
    return nullptr;
  }
  // A fixed start keeps call lengths independent of how fast the test runs.
  TDateTime fNow = QVDateTime::Encode(2026, 12, 18, 10, 0, 0);
};

TEST_P(CallWindowsTest, ThePhoneChoiceListsTheOrganisationItMay)
{
  // A person: the company with the person beneath, the person focused.
  TfrmSelectPhone person(Module->DataFiller(), true, true);
  person.Load(901);
  // The company comes first although a member's key was loaded: the dialog goes up from 901 to 902
  // and then lists the person beneath it.
  EXPECT_EQ(texts(person.tlMembers), (QStringList{QStringLiteral("Acme"), QStringLiteral("Able, Alice")}));
  EXPECT_EQ(person.FocusedKey(), 901);
  ASSERT_EQ(person.tlPhones->topLevelItemCount(), 1);
  // Nothing has been clicked: loading alone must leave Alice's one phone selected.
  const TSelectedPhone chosen = person.Selected();
  EXPECT_EQ(chosen.PhoneNum, QStringLiteral("555-0111"));
  EXPECT_EQ(chosen.AreaCode, QStringLiteral("512"));
  EXPECT_TRUE(chosen.PhoneText.startsWith(QStringLiteral("Work "))) << chosen.PhoneText.toStdString();
  person.grab().save(QStringLiteral("/tmp/qv_select_phone.png"));

  // A company: its node alone. A person without company: itself alone.
  TfrmSelectPhone company(Module->DataFiller(), true, false);
  company.Load(902);
  EXPECT_EQ(texts(company.tlMembers), QStringList{QStringLiteral("Acme")});
  // Acme does have the phone "Main", but nobody picked it, so it must not come back as the choice.
  EXPECT_FALSE(company.Selected().PhoneText.startsWith(QStringLiteral("Main")));
  TfrmSelectPhone alone(Module->DataFiller(), true, false);
  alone.Load(903);
  EXPECT_EQ(texts(alone.tlMembers), QStringList{QStringLiteral("Baker, Bob")});

  // The members: every one the user may read.
  TfrmSelectPhone members(Module->DataFiller(), false, false);
  members.Load(901);
  // Eve is linked to Acme just as Alice is. She is missing because her rights are 0, so this list
  // also proves the rights check.
  EXPECT_EQ(texts(members.tlMembers), (QStringList{QStringLiteral("Acme"), QStringLiteral("Able, Alice")}));
  EXPECT_EQ(members.Selected().MemberKey, 901);
  EXPECT_EQ(members.Selected().MemberName, QStringLiteral("Able, Alice"));
}

TEST_P(CallWindowsTest, OKNeedsAPhoneAndAnAddedPhoneShowsAtOnce)
{
  TfrmSelectPhone dialog(Module->DataFiller(), true, true);
  dialog.Load(903);
  dialog.show();
  // Bob has no phone, so the right list is empty and OK must leave the dialog open with a message
  // instead of accepting.
  dialog.btnOK->click();
  EXPECT_EQ(Messages, QStringList{QStringLiteral("No phone selected in the right list.")});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // Replaces the step that lets the user enter a phone. It writes phone 31 straight to the
  // database and returns true for "added", so the dialog can show the phone only by reading its
  // list again.
  dialog.fAddPhone = [this](int aNAKey) {
    QVTestExec(NewCon(), {phone(31, aNAKey, "Mobile", "555-0333")});
    return true;
  };
  dialog.btnAddPhone->click();
  ASSERT_EQ(dialog.tlPhones->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.Selected().PhoneNum, QStringLiteral("555-0333"));
  dialog.btnOK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Follows a placed call from the timer to the stored row, then reads it back through the data
// filler to check what a later reader gets.
TEST_P(CallWindowsTest, ABusyCallIsStoredWithItsPrefixAndPausedLength)
{
  std::unique_ptr<TfrmPlaceReceiveCall> form = contactCall(prctPlace, 901);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Place a Call"));
  EXPECT_EQ(form->OutcomeActions.size(), 4);
  fNow += 30 * kSecond;
  form->PauseTimerClick();
  EXPECT_EQ(form->lblTimer->text(), QStringLiteral("Timer PAUSED: 00:00:30"));
  EXPECT_EQ(form->btnTimer->text(), QStringLiteral("Timer PAUSED"));
  // This minute passes while the timer is paused. The stored length must stay at 30 seconds and
  // not become 90.
  fNow += 60 * kSecond;
  form->pedSubject->setEditText(QStringLiteral("Offer"));
  form->frmCall->AddTextToEnd(QStringLiteral("Line was busy."));
  form->grab().save(QStringLiteral("/tmp/qv_place_call.png"));
  outcome(*form, proBusySignal)->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->FormModalResult(), 1);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  // The outcome's caption goes in front of the typed subject: "Offer" is stored as "Busy Signal:
  // Offer".
  EXPECT_EQ(count(QStringLiteral("HI_NA_KEY = 901 AND HI_TYPE = 16 AND HI_SUBJECT = 'Busy Signal: Offer'")), 1);
  std::unique_ptr<TQVContactData> back =
      Module->DataFiller()->FillContactDataByKey(901, foHistory, QVDateTime::Encode(2000, 1, 1), QVDateTime::Now() + 2);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Histories()->Count(), 1);
  TQVHistory *h = back->Histories()->GetHistory(0);
  // The length is stored as a fraction of a day; dividing by kSecond gives seconds. Half a second
  // of tolerance absorbs rounding in the engines' number columns.
  EXPECT_NEAR(h->HistNote()->PhoneCallLength() / kSecond, 30.0, 0.5);
  // The text was added as plain text, but the editor's content is stored as RTF.
  EXPECT_TRUE(h->HistNote()->Note().startsWith(QStringLiteral("{\\rtf")));
  EXPECT_EQ(h->DBKey(), form->HIKey());
}

TEST_P(CallWindowsTest, AFormThatCannotSaveStaysOpenWithItsText)
{
  // Receiving with no subject: the subject error, the form stays.
  std::unique_ptr<TfrmPlaceReceiveCall> received = contactCall(prctReceive, 901);
  EXPECT_EQ(received->windowTitle(), QStringLiteral("Receive a Call"));
  // A received call offers a single outcome, where a placed one offers four.
  ASSERT_EQ(received->OutcomeActions.size(), 1);
  outcome(*received, proCompletedCall)->trigger();
  EXPECT_EQ(Messages, QStringList{TPlaceReceiveCall::SubjectRequiredText()});
  EXPECT_TRUE(received->isVisible());

  // A database that refuses the row: the error, the form and its text stay,
  // nothing is stored; the next press adds no second prefix.
  Messages.clear();
  // No name row has the key 99901. The form can still be set up for it, and only the insert fails,
  // which is the failure this part needs.
  std::unique_ptr<TfrmPlaceReceiveCall> lost = contactCall(prctPlace, 99901);
  lost->pedSubject->setEditText(QStringLiteral("Lost"));
  lost->frmCall->AddTextToEnd(QStringLiteral("Keep me"));
  outcome(*lost, proNoAnswer)->trigger();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("The call could not be saved.")));
  EXPECT_TRUE(lost->isVisible());
  EXPECT_TRUE(lost->frmCall->Text().contains(QStringLiteral("Keep me")));
  // The prefix must not stay in the field after a failed save, or the next attempt would put
  // another one in front of it.
  EXPECT_EQ(lost->pedSubject->currentText(), QStringLiteral("Lost"));
  // The wildcards also find the subject with a prefix, so a row stored in either form would be
  // noticed.
  EXPECT_EQ(count(QStringLiteral("HI_SUBJECT LIKE '%Lost%'")), 0);

  // Closing a running call asks first; No keeps it, Yes drops it unsaved.
  Messages.clear();
  // The answers are used up in order, one for each close() below. close() returns false when the
  // form refuses to go.
  Answers = {mrNo, mrYes};
  EXPECT_FALSE(lost->close());
  EXPECT_TRUE(lost->isVisible());
  EXPECT_TRUE(lost->close());
  EXPECT_EQ(Messages, (QStringList{QStringLiteral("Cancel Call?"), QStringLiteral("Cancel Call?")}));
  EXPECT_EQ(lost->FormModalResult(), 2);
  EXPECT_EQ(count(QStringLiteral("HI_SUBJECT LIKE '%Lost%'")), 0);
}

// The entry exists only in memory. Its creator is not the current user, which is what makes the
// form read-only. The loop runs it with the notice shown and with the notice switched off in the
// settings.
TEST_P(CallWindowsTest, AnotherUsersStoredCallOpensReadOnly)
{
  TQVHistory stored;
  stored.SetNameDBKey(901);
  stored.SetHistType(htIncomingCall);
  stored.SetSubject(QStringLiteral("Query"));
  stored.SetCreator(QStringLiteral("somebody-else"));
  stored.HistNote()->SetNote(QStringLiteral("Asked about prices"));
  for (bool noticeOff : {false, true}) {
    SCOPED_TRACE(noticeOff);
    TQVRegRdr().SetDontShowReadOnlyHistDialog(noticeOff);
    Messages.clear();
    bool checked = false;
    // The check has to be registered before the form is opened, because the opening call returns
    // only when the form is closed again, which the check does itself through CancelClick.
    whenShown<TfrmPlaceReceiveCall>([&checked](TfrmPlaceReceiveCall *aForm) {
      checked = true;
      // Either way of locking the field is accepted: disabled, or enabled with a read-only line.
      // Only a field that is both enabled and writable fails.
      EXPECT_FALSE(aForm->pedSubject->isEnabled() && !aForm->pedSubject->lineEdit()->isReadOnly());
      EXPECT_FALSE(aForm->actSpellCheck->isEnabled());
      EXPECT_FALSE(aForm->btnCallResult->isEnabled());
      EXPECT_FALSE(aForm->btnTimer->isEnabled());
      EXPECT_EQ(aForm->pedSubject->currentText(), QStringLiteral("Query"));
      aForm->grab().save(QStringLiteral("/tmp/qv_stored_call.png"));
      aForm->CancelClick();
    });
    EXPECT_FALSE(ShowPlaceReceiveCallForHistory(stored));
    // Without this flag the test would pass even if the form had never appeared and none of the
    // checks had run.
    EXPECT_TRUE(checked);
    EXPECT_EQ(Messages, noticeOff ? QStringList{} : QStringList{TPlaceReceiveCall::ReadOnlyNoticeText()});
  }
  EXPECT_EQ(stored.Subject(), QStringLiteral("Query"));
}

// Answers the calls the phone pane makes of the contact services.
class RecordingCalls : public TQVListsHostNotAvailable
{
public:
  // Notes the call and returns true, as if it had been carried out. The type is written as its
  // number: 0 for a placed call, 1 for a received one, as the expected list below shows.
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override
  {
    Calls << QStringLiteral("call %1 %2 '%3'").arg(aNAKey).arg(int(aType)).arg(aPhoneText);
    return true;
  }
  bool DialContact(int aNAKey, const QString &aCC, const QString &aAC, const QString &aPhone) override
  {
    Calls << QStringLiteral("dial %1 '%2' '%3' '%4'").arg(aNAKey).arg(aCC, aAC, aPhone);
    return true;
  }
  // Kept in the order of the calls, so the comparison also proves that each command calls once and
  // in turn.
  QStringList Calls;
};

TEST_P(CallWindowsTest, ThePhonePanesButtonsCallTheSelectedRow)
{
  RecordingCalls services;
  // The host is set as a plain pointer to a local object, so it has to be taken back before this
  // test returns.
  QVSetListsHost(&services);
  TfrmContactDisplay *w = openWindow(901);
  ASSERT_NE(w, nullptr);
  // The pane's page has to be the active one, or its dial button would not count as visible.
  w->Tabs()->SetActivePage(w->Tabs()->GeTcxTabSheetFromTabDesc(QStringLiteral("Phone & Address")));
  TfrmContactPADisplay *pane = w->Tabs()->frmContactPADisplay;
  ASSERT_GT(pane->tlPhone->rowCount(), 0);
  pane->tlPhone->setCurrentCell(0, 0);
  ASSERT_TRUE(pane->btnDialPhone->isVisible());
  pane->btnDialPhone->click();
  pane->actPlaceCall->trigger();
  pane->actReceiveCall->trigger();
  w->grab().save(QStringLiteral("/tmp/qv_phone_pane.png"));
  // Dialling hands over country code, area code and number apart, the first one empty here.
  // Placing a call joins description, area code and number into one text, and receiving a call
  // passes no phone at all.
  EXPECT_EQ(services.Calls, (QStringList{QStringLiteral("dial 901 '' '512' '555-0111'"),
                                         QStringLiteral("call 901 0 'Work 512 555-0111'"),
                                         QStringLiteral("call 901 1 ''")}));
  QVSetListsHost(nullptr);
  EXPECT_TRUE(closeWindow(w));
}

// Runs every test above once for each database engine.
QV_INSTANTIATE_ENGINE_TEST(CallWindowsTest);

} // namespace
