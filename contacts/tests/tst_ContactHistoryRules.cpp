// The rules of the history and events tabs and the history note entry
// points, without windows: filters and ranges as tables, the creator and
// rights rules, and notes stored through the data filler on every engine.

#include "ContactHistoryRules.h"
#include "QVFakeFillerRights.h"
#include "HistoryNoteEntries.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVPrompts.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <memory>

namespace
{

// Without an hour this is midnight. The value counts in days, so the tests add whole numbers to
// move by days.
TDateTime Day(int aYear, int aMonth, int aDay, int aHour = 0)
{
  return QVDateTime::Encode(aYear, aMonth, aDay, aHour);
}

// Answers every box with the first of its answers list, and notes the texts.
class TScriptedPrompter : public TQVPrompter
{
public:
  // Once the queued answers are used up, the first button offered is taken, or mrOk when the box
  // has none. A test that needs "Yes" should therefore queue mrYes rather than rely on the button
  // order.
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    Texts << aText;
    if (!Answers.isEmpty())
      return Answers.takeFirst();
    return aButtons.value(0, mrOk);
  }
  // Acts as if the user cancelled the input box.
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  QStringList Texts;
  QList<int> Answers;
};

// Installs its prompter for the whole program and removes it again. The member is built before the
// constructor body runs and destroyed after the destructor body, so the installed pointer refers
// to a live object throughout.
class TPrompterScope
{
public:
  TPrompterScope() { QVSetPrompter(&Prompter); }
  ~TPrompterScope() { QVSetPrompter(nullptr); }
  TScriptedPrompter Prompter;
};


// The dialog as a user fills it: "Save" pressed once per answer, until a
// save succeeds or the answers run out (then "Cancel").
class TFakeNoteDialog : public IQVHistoryNoteDialog
{
public:
  bool Execute(const THistoryNoteSetup &aSetup, const std::function<bool(const THistoryNoteValues &)> &aSave) override
  {
    // Recorded before any input is tried, so a test without inputs can still check how the dialog
    // would have opened.
    Setups.push_back(aSetup);
    while (!Inputs.isEmpty()) {
      const THistoryNoteValues values = Inputs.takeFirst();
      ++SaveClicks;
      // A refused save keeps the dialog open and goes on to the next input, while an accepted one
      // closes it and leaves later inputs in the queue.
      if (aSave(values))
        return true;
    }
    return false;
  }
  QList<THistoryNoteValues> Inputs;
  QList<THistoryNoteSetup> Setups;
  int SaveClicks = 0;
};

// The default text is minimal RTF, for tests that care only about the subject.
THistoryNoteValues Note(const QString &aSubject, const QString &aText = QStringLiteral("{\\rtf1 text}"))
{
  THistoryNoteValues v;
  v.Subject = aSubject;
  v.Note = aText;
  return v;
}

} // namespace

TEST(TContactHistoryRules, HistoryTypeAndSourceFilters)
{
  struct TCase
  {
    int Type;
    int Owner;
    int AltOwner;
    int SourceIndex;
    int TypeIndex;
    bool Shown;
  };
  // Source keys: three fixed items, then the member 77.
  const QList<int> keys{-1, -1, -1, 77};
  // Source 0 takes everything, 1 the contact's own entries (owner equals alternate owner) and 2
  // those with a different owner. From 3 on, the index picks a key: 3 is 77, so owner 78 is
  // hidden, and 4 lies past the end of keys and shows nothing. Type 0 takes everything, 1 e-mails
  // in both directions, 2 calls in both directions, 3 notes and 4 htWYWO. An unknown type index
  // such as 9 hides the entry instead of falling back to everything.
  const TCase cases[] = {
      {htNote, 5, 5, 0, 0, true},          {htNote, 5, 5, 1, 0, true},
      {htNote, 9, 5, 1, 0, false},         {htNote, 9, 5, 2, 0, true},
      {htNote, 5, 5, 2, 0, false},         {htNote, 77, 5, 3, 0, true},
      {htNote, 78, 5, 3, 0, false},        {htNote, 77, 5, 4, 0, false},
      {htEmailSent, 5, 5, 0, 1, true},     {htEmailReceived, 5, 5, 0, 1, true},
      {htNote, 5, 5, 0, 1, false},         {htIncomingCall, 5, 5, 0, 2, true},
      {htOutgoingCall, 5, 5, 0, 2, true},  {htNote, 5, 5, 0, 2, false},
      {htEmailSent, 5, 5, 0, 2, false},    {htNote, 5, 5, 0, 3, true},
      {htWYWO, 5, 5, 0, 3, false},         {htWYWO, 5, 5, 0, 4, true},
      {htOutgoingCall, 5, 5, 0, 4, false}, {htNote, 5, 5, 0, 9, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.Type << " owner " << c.Owner << " source " << c.SourceIndex
                                    << " filter " << c.TypeIndex);
    TQVHistory h;
    h.SetHistType(static_cast<TQVHistType>(c.Type));
    h.SetOwnerDBKey(c.Owner);
    h.SetAltOwnerNAKey(c.AltOwner);
    // The entry must pass both filters. The rows vary one filter while the other stays at 0, so a
    // failing row points to the rule that broke.
    EXPECT_EQ(TContactHistoryRules::DisplayHistory(h, c.SourceIndex, c.TypeIndex, keys), c.Shown);
  }
}

TEST(TContactHistoryRules, SourceItemsListEachCompanyOwnerOnce)
{
  QStringList items;
  QList<int> keys;
  // A std::map iterates in key order, which is why the expected items list "Anna Berg" before
  // "Renewal 2027".
  const std::map<QString, int> owners{{QStringLiteral("Anna Berg"), 11}, {QStringLiteral("Renewal 2027"), 40}};
  TContactHistoryRules::HistorySourceItems(ctCompany, QStringLiteral("Deals"), owners, items, keys);
  EXPECT_EQ(items, (QStringList{QStringLiteral("All History"), QStringLiteral("All Contact History"),
                                QStringLiteral("All Deals History"), QStringLiteral("Anna Berg"),
                                QStringLiteral("Renewal 2027")}));
  // The two lists run in parallel. The three fixed items carry -1 because they stand for no single
  // owner.
  EXPECT_EQ(keys, (QList<int>{-1, -1, -1, 11, 40}));
  // The lists are passed in again still filled, so a size of 3 shows that they are replaced, not
  // appended to. It also shows that a person gets no owner items even when owners are supplied,
  // and that an empty name falls back to "Opportunities".
  TContactHistoryRules::HistorySourceItems(ctPerson, QString(), owners, items, keys);
  EXPECT_EQ(items.size(), 3);
  EXPECT_EQ(items.at(2), QStringLiteral("All Opportunities History"));
  EXPECT_EQ(TContactHistoryRules::ValidHistoryTypeIndex(4), 4);
  // The valid type filters are 0 to 4, and anything outside falls back to 0, the filter that shows
  // everything.
  EXPECT_EQ(TContactHistoryRules::ValidHistoryTypeIndex(5), 0);
  EXPECT_EQ(TContactHistoryRules::ValidHistoryTypeIndex(-1), 0);
}

TEST(TContactHistoryRules, AnOpportunityEntryOpensItsContactOnTheOpportunityTab)
{
  struct TCase
  {
    const char *What;
    int Source;
    int Owner;
    int AltOwner;
    bool Opens;
    int Key;
    const char *Tab;
    int OppKey;
  };
  // Opportunity entries arrive with source 3 and the opportunity as owner.
  const TCase cases[] = {
      {"person's own entry", ctPerson, 7, 7, true, 7, "", -1},
      {"company member's entry", ctCompany, 9, 9, true, 9, "", -1},
      {"opportunity entry as loaded", ctProject, 41, 7, true, 7, "Opportunity", 41},
      {"opportunity source", ctOpportunity, 41, 7, true, 7, "Opportunity", 41},
      {"project's own entry", ctProject, 12, 12, false, 12, "", -1},
      {"no owner", ctUnknownConType, -1, -1, false, -1, "", -1},
  };
  // Source ctProject alone does not decide. With owner 41 and alternate owner 7 the entry belongs
  // to opportunity 41 of contact 7, so contact 7 opens on that tab. With 12 for both it is a
  // project's own entry, and nothing opens.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    TQVHistory h;
    h.SetAltOwnerSource(static_cast<TQVContactType>(c.Source));
    h.SetOwnerDBKey(c.Owner);
    h.SetAltOwnerNAKey(c.AltOwner);
    // The starting values differ from every expected one, so the checks below also prove that all
    // three outputs are written when the answer is false.
    int key = 0;
    int oppKey = 0;
    QString tab = QStringLiteral("x");
    EXPECT_EQ(TContactHistoryRules::OwnerToOpen(h, key, tab, oppKey), c.Opens);
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(tab, QLatin1String(c.Tab));
    EXPECT_EQ(oppKey, c.OppKey);
  }
}

TEST(TContactHistoryRules, DateRanges)
{
  const TDateTime now = Day(2026, 12, 18, 14);
  TDateTime from = 0, to = 0;
  // The count is turned into days at 30 each, so 36 gives 1080 days and not three calendar years:
  // the range starts on 2024-01-03, not 2023-12-18. The hour of now is dropped from both ends.
  TContactHistoryRules::DefaultHistoryRange(now, 36, from, to);
  EXPECT_EQ(to, Day(2026, 12, 18));
  EXPECT_EQ(from, Day(2026, 12, 18) - 1080);

  struct TCase
  {
    const char *Filter;
    bool Set;
    TDateTime From;
    TDateTime To;
  };
  // Begin and due dates look ahead from today, and creation dates look back. The count of 48 gives
  // 48 * 30 = 1440 days.
  const TCase cases[] = {
      {"Begin Date", true, Day(2026, 12, 18), Day(2026, 12, 18) + 1440},
      {"Due Date", true, Day(2026, 12, 18), Day(2026, 12, 18) + 1440},
      {"Creation Date", true, Day(2026, 12, 18) - 1440, Day(2026, 12, 18)},
      {"Something else", false, 1, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Filter);
    // Preset so that the unknown filter can be seen to leave both dates untouched: its row expects
    // 1 and 2 again.
    from = 1;
    to = 2;
    EXPECT_EQ(TContactHistoryRules::DefaultEventRange(QString::fromLatin1(c.Filter), now, 48, from, to), c.Set);
    EXPECT_EQ(from, c.From);
    EXPECT_EQ(to, c.To);
  }

  // Whole days, both ends included.
  EXPECT_TRUE(TContactHistoryRules::InDateRange(Day(2026, 1, 1), Day(2026, 1, 31), Day(2026, 1, 31, 23)));
  EXPECT_TRUE(TContactHistoryRules::InDateRange(Day(2026, 1, 1), Day(2026, 1, 31), Day(2026, 1, 1)));
  EXPECT_FALSE(TContactHistoryRules::InDateRange(Day(2026, 1, 1), Day(2026, 1, 31), Day(2026, 2, 1)));
  // One hour before the first day begins is already outside, although 23:00 on the last day above
  // still counts.
  EXPECT_FALSE(TContactHistoryRules::InDateRange(Day(2026, 1, 2), Day(2026, 1, 31), Day(2026, 1, 1, 23)));
}

TEST(TContactHistoryRules, EventFiltersImagesAndCells)
{
  struct TCase
  {
    int Type;
    const char *Subject;
    const char *DateFilter;
    int Filter;
    TDateTime Begin;
    TDateTime End;
    bool Shown;
  };
  const TDateTime from = Day(2026, 12, 1), to = Day(2026, 12, 31);
  // An event without a subject is hidden. Filter 0 takes all types, 1 appointments and call-backs,
  // 2 notes and 3 tasks, with assigned types treated like scheduled ones. "Begin Date" tests the
  // begin and "Due Date" the end: a task from December 5 due on January 5 is hidden, while one
  // from November 5 due on December 31 at 18:00 is shown. A date filter with any other name shows
  // nothing.
  const TCase cases[] = {
      {etScheduledTask, "Task", "Begin Date", 0, Day(2026, 12, 5), Day(2026, 12, 6), true},
      {etScheduledTask, "", "Begin Date", 0, Day(2026, 12, 5), Day(2026, 12, 6), false},
      {etScheduledTask, "Task", "Begin Date", 3, Day(2026, 12, 5), 0, true},
      {etAssignedTask, "Task", "Begin Date", 3, Day(2026, 12, 5), 0, true},
      {etScheduledTask, "Task", "Begin Date", 1, Day(2026, 12, 5), 0, false},
      {etScheduledAppointment, "Meet", "Begin Date", 1, Day(2026, 12, 5), 0, true},
      {etScheduledCallBack, "Call", "Begin Date", 1, Day(2026, 12, 5), 0, true},
      {etAssignedCallBack, "Call", "Begin Date", 1, Day(2026, 12, 5), 0, true},
      {etNote, "Note", "Begin Date", 2, Day(2026, 12, 5), 0, true},
      {etNote, "Note", "Begin Date", 3, Day(2026, 12, 5), 0, false},
      {etScheduledTask, "Task", "Due Date", 0, Day(2026, 12, 5), Day(2027, 1, 5), false},
      {etScheduledTask, "Task", "Due Date", 0, Day(2026, 11, 5), Day(2026, 12, 31, 18), true},
      // No end date: listed only when the range holds the zero date.
      {etScheduledTask, "Task", "Due Date", 0, Day(2026, 12, 5), 0, false},
      {etScheduledTask, "Task", "Other", 0, Day(2026, 12, 5), Day(2026, 12, 6), false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Type << " " << c.Subject << " " << c.DateFilter << " " << c.Filter);
    TQVEvent e;
    e.SetEventType(c.Type);
    e.SetSubject(QString::fromLatin1(c.Subject));
    e.SetBeginDate(c.Begin);
    e.SetEndDate(c.End);
    EXPECT_EQ(TContactHistoryRules::DisplayEvent(e, QString::fromLatin1(c.DateFilter), from, to, c.Filter), c.Shown);
  }
  // A new event has end date 0, which is 1899-12-30 as a TDateTime. A range that starts on that
  // day therefore includes it.
  TQVEvent undated;
  undated.SetSubject(QStringLiteral("No due date"));
  EXPECT_TRUE(TContactHistoryRules::DisplayEvent(undated, QStringLiteral("Due Date"), Day(1899, 12, 30), to, 0));

  // An unknown type such as 99 gets the same image as a note.
  const std::pair<int, int> images[] = {{etScheduledTask, 1}, {etScheduledCallBack, 2}, {etScheduledAppointment, 3},
                                        {etAssignedTask, 4},  {etAssignedCallBack, 5},  {etAssignedAppointment, 6},
                                        {etNote, 7},          {99, 7}};
  for (const auto &[type, image] : images)
    EXPECT_EQ(TContactHistoryRules::EventImage(type), image) << type;

  // Midnight is taken as "no time given", so an event at exactly 00:00 shows a date but no time.
  EXPECT_TRUE(TContactHistoryRules::EventTimeText(Day(2026, 12, 5)).isEmpty());
  EXPECT_FALSE(TContactHistoryRules::EventDateText(Day(2026, 12, 5)).isEmpty());
  EXPECT_FALSE(TContactHistoryRules::EventTimeText(Day(2026, 12, 5, 9)).isEmpty());
  EXPECT_TRUE(TContactHistoryRules::EventDateText(0).isEmpty());
  EXPECT_EQ(TContactHistoryRules::ValidEventFilterIndex(9), 0);
  EXPECT_EQ(TContactHistoryRules::CallLengthText(0), QString());
  // The length is a fraction of a day: 3600 + 120 + 5 = 3725 seconds, divided by 86400.
  EXPECT_EQ(TContactHistoryRules::CallLengthText((3600 + 2 * 60 + 5) / 86400.0), QStringLiteral("01:02:05"));
}

// ---------------------------------------------------------------- stored

namespace
{

// SetUp creates just these tables, so a test that makes the filler use another one must add it
// here.
const QStringList kTables{QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"),
                          QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"), QStringLiteral("QV_PRIMARY"),
                          QStringLiteral("QV_CALLLIST_NAME"),    QStringLiteral("QV_NOTE"),  QStringLiteral("QV_HISTORY"),
                          QStringLiteral("QV_EVENT"),   QStringLiteral("QV_NAME_EVENT"),
                          QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITY_HISTORY"),
                          QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
                          QStringLiteral("QV_SECURITY")};

class QVHistoryNoteTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    auto rights = std::make_unique<TFakeFillerRights>();
    // This name reappears in the refusal text that the opportunity rights test compares.
    rights->DN = QStringLiteral("cn=reader,o=test");
    fRights = rights.get();
    // The lambda gives away the local rights object once, so it may stay installed only while the
    // filler is constructed.
    QVSetFillerRightsFactory([&rights]() -> std::unique_ptr<IQVFillerRights> { return std::move(rights); });
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("anna"), true);
    QVSetFillerRightsFactory(nullptr);
    fFiller->SetDBConnection(&Con());
    TQVPersonData person;
    person.SetFirstName(QStringLiteral("Jörg"));
    person.SetLastName(QStringLiteral("Berg"));
    person.SetDisplayName(QStringLiteral("Jörg Berg"));
    person.SetActive(true);
    ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
    // Known only after the save, and -1 until then. The tests use this key to address the contact
    // and its rights.
    fContactKey = person.DBKey();
  }
  void TearDown() override
  {
    // The filler uses the base fixture's connection, so it is destroyed before the base tears
    // down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  int Count(const QString &aSQL)
  {
    QSqlQuery q(Con().Database());
    // A failed query gives -1, so that it cannot pass for a count of zero rows.
    if (!q.exec(aSQL) || !q.next())
      return -1;
    return q.value(0).toInt();
  }

  // Reads the contact from the database anew, so the tests check what was stored and not what is
  // in memory. The range ends two days from now to take in entries written a moment ago. Entries
  // belong to the returned object, and replacing it ends the life of pointers into the old one.
  std::unique_ptr<TQVContactData> Load()
  {
    std::unique_ptr<TQVContactData> contact =
        fFiller->FillContactDataByKey(fContactKey, foHistory, Day(2000, 1, 1), QVDateTime::Now() + 2);
    EXPECT_TRUE(contact);
    if (contact)
      EXPECT_EQ(contact->ExecError().toStdString(), "");
    return contact;
  }
  // The entry of a subject; the new contact's own creation note is another.
  static TQVHistory *BySubject(TQVContactData &aContact, const QString &aSubject, int *aFound = nullptr)
  {
    // Returns the last match, or null when there is none. A test that must rule out duplicates
    // asks for the count as well.
    TQVHistory *hit = nullptr;
    int found = 0;
    for (int i = 0; i < aContact.Histories()->Count(); ++i)
      if (aContact.Histories()->GetHistory(i)->Subject() == aSubject) {
        hit = aContact.Histories()->GetHistory(i);
        ++found;
      }
    if (aFound)
      *aFound = found;
    return hit;
  }
  int HistoryRows(const QString &aSubject)
  {
    // The subject is placed in the SQL as it is, so it must not contain a quote.
    return Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT = '%1'").arg(aSubject));
  }
  // Rights come from the fake only while the database is secured.
  void Secured(bool aOn) { Con().SetSecurity(aOn); }

  std::unique_ptr<TQVDBDataFiller> fFiller;
  // Owned by fFiller and valid only as long as that lives.
  TFakeFillerRights *fRights = nullptr;
  int fContactKey = -1;
  TPrompterScope fPrompts;
  TFakeNoteDialog fDialog;
};

} // namespace

TEST_P(QVHistoryNoteTest, ANoteIsStoredAsTypeThreeWithItsCreator)
{
  std::unique_ptr<TQVContactData> contact = Load();
  ASSERT_TRUE(contact);
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  fDialog.Inputs << Note(QStringLiteral("Call back"), QStringLiteral("{\\rtf1 Ring {\\b Monday}}"));
  // True means that the dialog's save succeeded. Whether the right row was written is checked on a
  // newly loaded contact below.
  ASSERT_TRUE(entries.ShowHistoryNoteForList(*contact->Histories()));

  std::unique_ptr<TQVContactData> back = Load();
  ASSERT_TRUE(back);
  int found = 0;
  TQVHistory *h = BySubject(*back, QStringLiteral("Call back"), &found);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(h->Subject(), QStringLiteral("Call back"));
  EXPECT_EQ(h->StoredHistType(), 3);
  EXPECT_EQ(h->Creator(), QStringLiteral("anna"));
  EXPECT_EQ(h->HistNote()->Note(), QStringLiteral("{\\rtf1 Ring {\\b Monday}}"));
  // The "Phone Calls" filter hides it, "Note" shows it.
  const QList<int> keys{-1, -1, -1};
  // The source index stays at 0 here, so only the type filter can hide the entry.
  EXPECT_FALSE(TContactHistoryRules::DisplayHistory(*h, 0, 2, keys));
  EXPECT_TRUE(TContactHistoryRules::DisplayHistory(*h, 0, 3, keys));
}

TEST_P(QVHistoryNoteTest, DeletingIsForTheCreatorWithModifyAndAKnownName)
{
  std::unique_ptr<TQVContactData> contact = Load();
  ASSERT_TRUE(contact);
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  fDialog.Inputs << Note(QStringLiteral("Mine"));
  ASSERT_TRUE(entries.ShowHistoryNoteForList(*contact->Histories()));
  // Loaded again to work on the entry as it was stored. Both guid and list come from this object,
  // so contact must not be replaced while list is in use.
  contact = Load();
  ASSERT_TRUE(BySubject(*contact, QStringLiteral("Mine")));
  const QString guid = BySubject(*contact, QStringLiteral("Mine"))->GuidKey();
  TQVHistoryList &list = *contact->Histories();

  struct TCase
  {
    const char *User;
    bool ReadOnly;
    TQVCreatorCheck Check;
  };
  const TCase cases[] = {
      {"bert", false, ccNotCreator}, // another user
      {"Anna", false, ccNotCreator}, // names compare case-sensitively
      {"", false, ccNotCreator},     // no mail-system login: the account's name
      {"anna", true, ccNoModify},    // no Modify on the contact
  };
  // Needed for the read-only case below. The three other cases must fail on the creator rule
  // although Modify is granted.
  Secured(true);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.User);
    fFiller->SetUserName(QString::fromLatin1(c.User));
    // A right is addressed by table name and key run together, as in "QV_NAME5" for contact 5. The
    // list is set anew for each case, so no restriction carries over.
    fRights->ReadOnlyRows = c.ReadOnly ? QStringList{QStringLiteral("QV_NAME%1").arg(fContactKey)} : QStringList{};
    EXPECT_EQ(TContactHistoryRules::CheckDeleteHistory(*fFiller, fContactKey, QStringLiteral("anna")), c.Check);
    fPrompts.Prompter.Texts.clear();
    EXPECT_FALSE(TContactHistoryRules::RemoveHistory(*fFiller, list, guid, QStringLiteral("Mine")));
    // Exactly one box: the refusal comes without a confirmation question before it. The texts were
    // cleared above so that each case counts only its own.
    ASSERT_EQ(fPrompts.Prompter.Texts.size(), 1);
    EXPECT_EQ(fPrompts.Prompter.Texts.at(0), TContactHistoryRules::RefusalText(*fFiller, c.Check, false));
    EXPECT_EQ(HistoryRows(QStringLiteral("Mine")), 1);
  }
  // Without a mail-system login the user still has a name.
  fFiller->SetUserName(QString());
  EXPECT_FALSE(TContactHistoryRules::CreatorIdentity(*fFiller).isEmpty());

  // The creator answers Yes and the row is gone.
  Secured(false);
  fFiller->SetUserName(QStringLiteral("anna"));
  // Answers the confirmation question. The guid is still the one from before the refused attempts,
  // which left the entry in the list.
  fPrompts.Prompter.Answers = {mrYes};
  EXPECT_TRUE(TContactHistoryRules::RemoveHistory(*fFiller, list, guid, QStringLiteral("Mine")));
  EXPECT_EQ(HistoryRows(QStringLiteral("Mine")), 0);
}

// What a user makes without a mail-system login is theirs to delete, as the
// program's filler (made for the empty mail user) writes and checks it.
TEST_P(QVHistoryNoteTest, OwnEntriesMadeWithoutAMailLoginCanBeDeleted)
{
  // This name is held outside the fixture, so it is cleared here together with the filler's own
  // user name.
  QVRecords().MailUserName.clear();
  fFiller->SetUserName(QString());
  std::unique_ptr<TQVContactData> contact = Load();
  ASSERT_TRUE(contact);
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  fDialog.Inputs << Note(QStringLiteral("Mine"));
  ASSERT_TRUE(entries.ShowHistoryNoteForList(*contact->Histories()));
  contact = Load();
  TQVHistory *mine = BySubject(*contact, QStringLiteral("Mine"));
  ASSERT_TRUE(mine);
  // The entry must carry the fallback name and not an empty creator, because an empty one would
  // make it undeletable.
  EXPECT_EQ(mine->Creator(), QVCreatorName());
  fPrompts.Prompter.Answers = {mrYes};
  EXPECT_TRUE(TContactHistoryRules::RemoveHistory(*fFiller, *contact->Histories(), mine->GuidKey(),
                                                  QStringLiteral("Mine")));
  EXPECT_EQ(HistoryRows(QStringLiteral("Mine")), 0);

  TQVEvent *event = contact->Events()->New();
  event->SetEventType(1);
  event->SetSubject(QStringLiteral("Visit"));
  // Here the test writes the creator itself, whereas for the note above the entry point did so.
  // Writing and checking must use the same identity for the event to count as the user's own.
  event->SetCreator(TContactHistoryRules::CreatorIdentity(*fFiller));
  ASSERT_TRUE(fFiller->SaveItem(contact->Events())) << contact->Events()->ExecError().toStdString();
  std::unique_ptr<TQVContactData> stored = fFiller->FillContactDataByKey(fContactKey, foEvent, 0, 0);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->Events()->Count(), 1);
  EXPECT_EQ(TContactHistoryRules::CheckDeleteEvent(*fFiller, fContactKey, stored->Events()->GetEvent(0)->Creator()),
            ccAllowed);
}

// A row stored without a creator is nobody's: no user may delete or change
// it (unless the database lets anyone change history).
TEST_P(QVHistoryNoteTest, AnEntryWithoutACreatorIsNobodys)
{
  // The empty user name is the telling case: it must not match the empty creator as if the two
  // were equal names.
  for (const char *user : {"anna", "bert", ""}) {
    SCOPED_TRACE(user);
    fFiller->SetUserName(QString::fromLatin1(user));
    EXPECT_EQ(TContactHistoryRules::CheckDeleteHistory(*fFiller, fContactKey, QString()), ccNotCreator);
    EXPECT_EQ(TContactHistoryRules::CheckDeleteEvent(*fFiller, fContactKey, QString()), ccNotCreator);
    EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QString(), false), ccNotCreator);
    // The last argument says that anyone may change history. The two delete checks take no such
    // argument.
    EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QString(), true), ccAllowed);
  }
  // A stored entry without a creator opens read-only and is not deleted.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL) VALUES "
                                    "(900, 'x', 0, 0, 'no900')"),
                     QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                    "HI_SUBJECT, HI_CREATOR, HI_CONTROL) VALUES (900, %1, 900, 3, "
                                    "'2026-01-15 10:00:00', 'Unowned', '', 'hi900')")
                         .arg(fContactKey)});
  // The row was inserted by SQL because a note saved through the entry points gets a creator. Its
  // type and date lie within what Load reads.
  std::unique_ptr<TQVContactData> contact = Load();
  ASSERT_TRUE(contact);
  TQVHistory *unowned = BySubject(*contact, QStringLiteral("Unowned"));
  ASSERT_TRUE(unowned);
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  // False because no input is queued and the dialog counts as cancelled. What matters is the setup
  // it was opened with.
  EXPECT_FALSE(entries.OpenHistoryNote(*unowned));
  ASSERT_EQ(fDialog.Setups.size(), 1);
  EXPECT_TRUE(fDialog.Setups.at(0).ReadOnly);
  EXPECT_FALSE(TContactHistoryRules::RemoveHistory(*fFiller, *contact->Histories(), unowned->GuidKey(),
                                                   QStringLiteral("Unowned")));
  EXPECT_EQ(HistoryRows(QStringLiteral("Unowned")), 1);
}

TEST_P(QVHistoryNoteTest, ChangingACallEntryNeedsModifyAndTheCreator)
{
  Secured(true);
  fFiller->SetUserName(QStringLiteral("anna"));
  // Modify is granted up to here, so only the creator and the "anyone" flag decide: "bert" is
  // refused without the flag and accepted with it.
  EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QStringLiteral("anna"), false), ccAllowed);
  EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QStringLiteral("bert"), false),
            ccNotCreator);
  EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QStringLiteral("bert"), true), ccAllowed);
  fRights->ReadOnlyRows = {QStringLiteral("QV_NAME%1").arg(fContactKey)};
  // The flag lifts only the creator rule. Without Modify on the contact even the creator is
  // refused, and the reason given is ccNoModify.
  EXPECT_EQ(TContactHistoryRules::CheckChangeHistory(*fFiller, fContactKey, QStringLiteral("anna"), true), ccNoModify);
}

TEST_P(QVHistoryNoteTest, ItemEntryPointStoresTheInputAndFailedSavesKeepTheDialog)
{
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  TQVHistory item;
  // The item belongs to no list, so the contact's key is all that ties the note to its owner.
  item.SetNameDBKey(fContactKey);
  fDialog.Inputs << Note(QStringLiteral("Merged letter"), QStringLiteral("{\\rtf1 Sent the offer}"));
  ASSERT_TRUE(entries.ShowHistoryNoteForItem(item));
  std::unique_ptr<TQVContactData> back = Load();
  TQVHistory *stored = BySubject(*back, QStringLiteral("Merged letter"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->HistNote()->Note(), QStringLiteral("{\\rtf1 Sent the offer}"));

  // A save that fails (the contact is gone) returns false and leaves the
  // dialog to the user.
  TQVHistory orphan;
  // A key that no contact in this database has, which makes the save fail.
  orphan.SetNameDBKey(fContactKey + 1000);
  fDialog.Inputs << Note(QStringLiteral("Lost?"));
  EXPECT_FALSE(entries.ShowHistoryNoteForItem(orphan));
  // One click for the merged letter and one for the orphan. The failed save did not close the
  // dialog, which ended only because no input was left.
  EXPECT_EQ(fDialog.SaveClicks, 2);
  ASSERT_FALSE(fPrompts.Prompter.Texts.isEmpty());
  EXPECT_TRUE(fPrompts.Prompter.Texts.last().startsWith(QStringLiteral("The history note could not be saved.")));
}

TEST_P(QVHistoryNoteTest, OpportunityEntryPointsApplyTheOpportunityRights)
{
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  Secured(true);
  fRights->ReadOnlyRows = {QStringLiteral("QV_OPPORTUNITIES40")};
  fDialog.Inputs << Note(QStringLiteral("Status"));
  // The right is checked before the dialog opens, so no setup is recorded and the queued input
  // stays unused.
  EXPECT_FALSE(entries.AddOppHistoryNote(40, QStringLiteral("Status")));
  EXPECT_TRUE(fDialog.Setups.isEmpty());
  EXPECT_EQ(fPrompts.Prompter.Texts.value(0),
            QStringLiteral("The current user, \"cn=reader,o=test\" has not been given access to modify this "
                           "opportunity.  Please contact your Quorvane Administrator to obtain access to modify this "
                           "opportunity."));
  // The second entry point must refuse in the same way, although it gets the opportunity from the
  // record and not as a key.
  TQVOppHistory record;
  record.SetOwnerDBKey(40);
  EXPECT_FALSE(entries.ShowOppHistoryNote(record, QString()));

  // A preset subject is locked; the subject of several keys is not.
  fRights->ReadOnly.clear();
  // Removes the input left over from the refused call. With it the next call would try to save,
  // while this part only looks at how the dialog opens.
  fDialog.Inputs.clear();
  EXPECT_FALSE(entries.AddOppHistoryNote(41, QStringLiteral("Won")));
  ASSERT_EQ(fDialog.Setups.size(), 1);
  EXPECT_TRUE(fDialog.Setups.at(0).SubjectLocked);
  EXPECT_EQ(fDialog.Setups.at(0).Subject, QStringLiteral("Won"));
  EXPECT_FALSE(entries.AddOppHistoryNoteToKeys({QStringLiteral("41"), QStringLiteral("x")}, QStringLiteral("Won")));
  // Setups collects across calls, so index 1 is the dialog for several keys.
  EXPECT_FALSE(fDialog.Setups.at(1).SubjectLocked);
}

TEST_P(QVHistoryNoteTest, AnotherUsersNoteOpensReadOnly)
{
  THistoryNoteEntries entries(*fFiller, fDialog, false);
  // Never stored: the creator alone, "bert" against the filler's "anna", is enough to make the
  // dialog read-only.
  TQVHistory h;
  h.SetCreator(QStringLiteral("bert"));
  h.SetSubject(QStringLiteral("Theirs"));
  EXPECT_FALSE(entries.OpenHistoryNote(h));
  ASSERT_EQ(fDialog.Setups.size(), 1);
  EXPECT_TRUE(fDialog.Setups.at(0).ReadOnly);
  EXPECT_TRUE(fDialog.Setups.at(0).ViewMode);
  // The last argument lets anyone change history, so the same entry now opens for editing. Both
  // calls return false because no input is queued.
  THistoryNoteEntries anyone(*fFiller, fDialog, true);
  EXPECT_FALSE(anyone.OpenHistoryNote(h));
  EXPECT_FALSE(fDialog.Setups.at(1).ReadOnly);
}

// Runs the TEST_P cases above once for each engine. A new case in this fixture needs no entry of
// its own here.
QV_INSTANTIATE_ENGINE_TEST(QVHistoryNoteTest);
