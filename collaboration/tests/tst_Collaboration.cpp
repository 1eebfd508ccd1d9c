// Mail of the program's class, recipients, the dispatcher's Outlook items,
// the refresh of a contact's events and the commands from outside, on a
// contact database and a post office of the same engine.

#include "EmailCore.h"
#include "QVTestMailHost.h"
#include "GWLoginFixture.h"
#include "MessageClass.h"
#include "OL.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVFakeFillerRights.h"
#include "QVLogs.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVScriptedPrompter.h"
#include "QVTask.h"
#include "QVTestSchema.h"
#include "Records.h"
#include "ScheduleEvent.h"
#include "WhileOut.h"
#include "WinUtils.h"
#include "QVTestCollaborationHost.h"

#include <gmime/gmime.h>
#include <libical/ical.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// ------------------------------------------------------------ without data

TEST(QVRecipList, AdmissionRules)
{
  // Each row adds the same values twice to a fresh list, so the expected counts show what the
  // second add changed. A refused duplicate gives 1 record and 1 message, an allowed one gives 2
  // records, and a refused blank address gives 0 records and 2 messages, one for each attempt.
  struct TCase
  {
    const char *What;
    int Key;
    int ConType;
    // Passed on as the fourth argument of AddNewRecip. With true, a listed contact is taken a
    // second time without a message, so key 5 ends up with 2 records.
    bool SuccessAdd;
    const char *Email;
    // Copied to the list's IsSuppressed. While it is set, a refusal shows no message; a blank
    // address then adds an entry to HasNoEmailList instead, which is why the last row expects 0
    // messages and 2 entries.
    bool Suppressed;
    int Added; // records after the second add of the same values
    int Messages;
    int NoEmail;
  };
  // The rows differ from the first one in as few values as possible: the same key 5 and address
  // give 1 record normally, 2 with SuccessAdd, and 0 when the address is a blank. A blank may be a
  // space or an empty text; both are refused.
  const TCase cases[] = {
      {"a contact twice: one record, one message", 5, 1, false, "a@x.test", false, 1, 1, 0},
      {"a contact twice while suppressed: no message", 5, 1, false, "a@x.test", true, 1, 0, 0},
      {"a group twice", 60, 10, false, "team", false, 1, 1, 0},
      {"a filter twice is allowed", 70, 20, false, "filter", false, 2, 0, 0},
      {"key 0 is never counted as listed", 0, 1, false, "a@x.test", false, 2, 0, 0},
      {"a record placed before is admitted again", 5, 1, true, "a@x.test", false, 2, 0, 0},
      {"a blank address is refused with a message", 5, 1, false, " ", false, 0, 2, 0},
      {"a blank address while suppressed goes to the table", 5, 1, false, "", true, 0, 0, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    // The prompter is not handed to the list, yet it collects the list's messages, so it has to be
    // alive while the adds run. Prompter and list are made anew for each row, otherwise the
    // duplicates of one row would count in the next.
    TQVScriptedPrompter prompts;
    TQVRecipListModel list;
    list.IsSuppressed = c.Suppressed;
    for (int i = 0; i < 2; ++i)
      list.AddNewRecip(c.Key, qvrtTo, -1, c.SuccessAdd, true, QStringLiteral("Email"), QString::fromLatin1(c.Email),
                       QStringLiteral("Name"), c.ConType);
    EXPECT_EQ(list.Records().size(), c.Added);
    EXPECT_EQ(prompts.Texts.size(), c.Messages);
    EXPECT_EQ(list.HasNoEmailList.size(), c.NoEmail);
  }
}

// Follows the order of one list through focus, a change of type and a deletion. The further
// address is placed right after its recipient and from then on travels and vanishes with it, so an
// index given to the list's methods names a recipient together with its further addresses.
TEST(QVRecipList, FurtherAddressesFollowTheirRecipientAndMoveWithIt)
{
  TQVScriptedPrompter prompts;
  TQVRecipListModel list;
  // No recipient focused: a further address has nowhere to go.
  EXPECT_EQ(list.AddNewRecip(1, qvrtTo, -1, false, false, "Home", "h@x.test", "Ann", 1), -1);
  list.AddNewRecip(1, qvrtTo, -1, false, true, "Work", "w@x.test", "Ann", 1);
  list.AddNewRecip(2, qvrtTo, -1, false, true, "Work", "b@x.test", "Ben", 1);
  // The focus decides where a further address goes. With Ann focused at 0, her home address is
  // inserted at index 1, before Ben, and that index is the result; without a focus the same call
  // returned -1 and added nothing.
  list.SetFocused(0);
  EXPECT_EQ(list.AddNewRecip(1, qvrtTo, -1, false, false, "Home", "h@x.test", "Ann", 1), 1);
  ASSERT_EQ(list.Records().size(), 3);
  EXPECT_EQ(list.Records().at(1).Email, QStringLiteral("h@x.test"));
  // Ann moves to the blind copies, last, with her further address.
  list.ChangeRecipType({0}, qvrtBCC);
  // Before the change the order was Ann's work address, Ann's home address, Ben. Moving index 0 to
  // the blind copies takes both of Ann's records to the end, so Ben becomes index 0 and her home
  // address, still not primary, index 2.
  EXPECT_EQ(list.Records().at(0).DisplayName, QStringLiteral("Ben"));
  EXPECT_EQ(list.Records().at(0).RecipType, qvrtTo);
  EXPECT_EQ(list.Records().at(1).RecipType, qvrtBCC);
  EXPECT_EQ(list.Records().at(2).RecipType, qvrtBCC);
  EXPECT_FALSE(list.Records().at(2).IsPrim);
  // Index 1 is now Ann's primary record. Deleting it takes the further address at 2 along, so 3
  // records become 1 and Ann's key no longer counts as listed.
  list.Delete({1});
  ASSERT_EQ(list.Records().size(), 1);
  EXPECT_FALSE(list.IsContactInRecipList(1));
  EXPECT_TRUE(list.IsContactInRecipList(2));
  // Typed addresses share one key and are each their own recipient.
  list.AddNonListedEmail(QStringLiteral("x@y.test"), qvrtCC);
  list.AddNonListedEmail(QStringLiteral("z@y.test"), qvrtCC);
  // Ben's record plus the two typed addresses. Although the typed ones share a key, the second is
  // not refused as a duplicate and causes no message.
  EXPECT_EQ(list.Records().size(), 3);
  EXPECT_TRUE(prompts.Texts.isEmpty());
}

// Checks the helpers that keep start, end and duration of an event form in step. Whichever of the
// three the user changes, its own method adjusts the others: a new end picks or adds a duration, a
// new duration moves the end, and a new start moves the end by the current duration.
TEST(TEvents, DurationsMatchWithinHalfAMinuteAndOthersShowAsHours)
{
  // One minute as a TDateTime, where a whole day is 1. Adding 45 * m to 0.5 (noon) therefore gives
  // 12:45.
  const double m = 1.0 / 1440.0;
  struct TCase
  {
    double Minutes;
    int Index;
  };
  // Index 0 stands for 10 minutes, 4 for 45 and 5 for 60. The tolerance of half a minute is
  // exclusive: 9.6 and 10.4 are 0.4 away and match, while 9.5 and 10.5 are 0.5 away and give -1,
  // as does a duration of zero.
  const TCase cases[] = {{9.5, -1}, {9.6, 0}, {10, 0}, {10.4, 0}, {10.5, -1}, {29, -1}, {45, 4}, {60, 5}, {0, -1}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Minutes);
    // The end comes first and the start second. Swapping them would give a negative duration.
    EXPECT_EQ(TEvents::FindDurationIndex(0.5 + c.Minutes * m, 0.5), c.Index);
  }
  EXPECT_EQ(TEvents::CalcDuration(0.5 + 29 * m, 0.5), QStringLiteral("0:29:00 Hours"));
  // The text must match a list item exactly, including the capital letter; a text that is not in
  // the list gives -1, which cannot be mistaken for a duration.
  EXPECT_EQ(TEvents::DurToTime(QStringLiteral("45 Minutes")), 45 * m);
  EXPECT_EQ(TEvents::DurToTime(QStringLiteral("45 minutes")), -1);

  // The standard list has six items, at 0 to 5. The 29 minutes from 9:00 to 9:29 match none of
  // them, so EndTimeChange appends a seventh with the computed text and selects it at index 6.
  TQVEventTimes t;
  t.DurationItems = TEvents::DurationList();
  t.Start = QTime(9, 0);
  t.End = QTime(9, 29);
  TEvents::EndTimeChange(t);
  ASSERT_EQ(t.DurationItems.size(), 7);
  EXPECT_EQ(t.DurationIndex, 6);
  EXPECT_EQ(t.DurationItems.at(6), QStringLiteral("0:29:00 Hours"));
  // The user chooses 45 minutes: the seventh item goes, the end follows.
  t.DurationIndex = 4;
  TEvents::DurationChange(t);
  EXPECT_EQ(t.DurationItems.size(), 6);
  EXPECT_EQ(t.End, QTime(9, 45));
  // A moved start takes the end along, keeping the 45 minutes; so does the
  // other duration of the seventh item; near midnight the end stops at the
  // day's last minute.
  t.Start = QTime(11, 0);
  // DurationIndex is still 4, so the new end is 11:00 plus 45 minutes. The end is derived from the
  // selected item, not from the distance between the old start and end fields.
  TEvents::StartTimeChange(t);
  EXPECT_EQ(t.End, QTime(11, 45));
  EXPECT_EQ(t.DurationIndex, 4);
  // Brings back the seventh item of 29 minutes, this time from 11:00 to 11:29. Its text is not a
  // standard item, so the move to 14:00 below also shows that such a duration can be turned back
  // into minutes.
  t.End = QTime(11, 29);
  TEvents::EndTimeChange(t);
  ASSERT_EQ(t.DurationIndex, 6);
  t.Start = QTime(14, 0);
  TEvents::StartTimeChange(t);
  EXPECT_EQ(t.End, QTime(14, 29));
  // Item 5 is 60 minutes. From 23:30 that would end at 0:30 on the next day, which a QTime without
  // a date would show as before the start; the end is therefore held at 23:59.
  t.DurationIndex = 5;
  t.Start = QTime(23, 30);
  TEvents::StartTimeChange(t);
  EXPECT_EQ(t.End, QTime(23, 59));

  // A start later than the due date is pulled back to it: 45000.25 becomes 45000. The value
  // -700000 stands for an empty due date; compared as a plain number it would drag the start far
  // into the past, so the start has to stay at 45000.25.
  TDateTime start = 45000.25, due = 45000;
  TEvents::DueDateChange(start, due);
  EXPECT_EQ(start, 45000);
  TDateTime empty = -700000;
  start = 45000.25;
  TEvents::DueDateChange(start, empty);
  EXPECT_EQ(start, 45000.25);
}

TEST(TMessageClass, AttachmentNamesStayInsideTheFolder)
{
  struct TCase
  {
    const char *Given;
    const char *Saved;
  };
  // Just the part after the last separator survives, with either slash counting as one on
  // whichever platform. Names that are a dot, two dots or end in a separator leave an empty text,
  // which the caller has to treat as no usable name. Control characters and the colon are dropped
  // from what remains, so "C:evil" becomes "Cevil".
  const TCase cases[] = {{"offer.pdf", "offer.pdf"},   {"../x", "x"},     {"/etc/passwd", "passwd"},
                         {"..\\..\\boot.ini", "boot.ini"}, {"..", ""},  {".", ""},
                         {"dir/", ""},                 {"a\nb\tc.txt", "abc.txt"}, {"C:evil", "Cevil"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Given);
    EXPECT_EQ(TMessageClass::SafeAttachmentName(QString::fromUtf8(c.Given)), QString::fromUtf8(c.Saved));
  }
}

TEST(TMessageClass, OnlyKeyHashNameLinesNameAContact)
{
  struct TCase
  {
    const char *Line;
    bool Valid;
    int Key;
  };
  // A valid line is a non-negative whole number, the separator |#| and a name that may be empty.
  // The number has to be clean up to the separator, so "5;DROP" is refused rather than read as 5,
  // and 99999999999 is refused because it does not fit a 32-bit int. A refused line gives key -1.
  const TCase cases[] = {{"5|#|Ann Able", true, 5}, {"5|#|", true, 5},        {"x|#|Ann", false, -1},
                         {"|#|Ann", false, -1},     {"5 Ann", false, -1},      {"-3|#|Ann", false, -1},
                         {"5;DROP|#|Ann", false, -1}, {"99999999999|#|A", false, -1}, {"", false, -1}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Line);
    const TQVMailLink link = TQVMailLink::Parse(QString::fromUtf8(c.Line));
    EXPECT_EQ(link.Valid, c.Valid);
    EXPECT_EQ(link.NAKey, c.Key);
    // The text of the line is kept whether or not it is valid, so that a window can still show a
    // line that names no contact.
    EXPECT_EQ(link.Text, QString::fromUtf8(c.Line));
  }
}

// ------------------------------------------------------------ with data

// A mailbox's item as a MIME reader parses the post office's text of it.
struct TMimeRead
{
  // Loads the item from the given mailbox, turns it into message text and parses that with GMime,
  // which knows nothing of the program's own classes. If the item cannot be loaded the pointers
  // stay null, so a test has to assert Message before it reads from it.
  TMimeRead(TQVPostOffice &aPO, const QString &aMailbox, const QString &aId)
  {
    TQVMailItem stored;
    QString error;
    if (!aPO.LoadItem(aMailbox, aId, stored, error))
      return;
    Text = TQVMailItemText::ToText(stored, false);
    g_mime_init();
    Stream = g_mime_stream_mem_new_with_buffer(Text.constData(), size_t(Text.size()));
    Parser = g_mime_parser_new_with_stream(Stream);
    Message = g_mime_parser_construct_message(Parser, nullptr);
  }
  // Releases whatever the constructor got to. The null check is needed because a failed load
  // leaves the three pointers null, and g_object_unref accepts only a live object. The casts give
  // the three different pointer types one type for the loop.
  ~TMimeRead()
  {
    for (void *o : {static_cast<void *>(Message), static_cast<void *>(Parser), static_cast<void *>(Stream)})
      if (o)
        g_object_unref(o);
  }
  // Holds the message text that the stream is filled from, and keeps it for as long as the GMime
  // objects exist.
  QByteArray Text;
  GMimeStream *Stream = nullptr;
  GMimeParser *Parser = nullptr;
  GMimeMessage *Message = nullptr;
};

// A contact database beside the post office: contacts 5 (Ann, alice's
// colleague bob's address), 6 (Ben, carol's address), 7 (Cid, no address)
// in the public group "Trio" (key 60), and opportunity 7 of contact 5.
class CollaborationDataTest : public GWLoginTest
{
protected:
  // Builds the contact data first and logs in last, because a login may already work with the data
  // module and the mail user's name. The tests start out logged in as alice, with the contact
  // database named "Sales" and security off.
  void SetUp() override
  {
    GWLoginTest::SetUp();
    // A skip or a fatal failure in the base SetUp only leaves that function; without this check
    // the derived part would go on with a connection that may not be usable.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // The group rows put contacts 5, 6 and 7 into group 60, but just 5 and 6 have an address row,
    // so a mail to the group meets one member without an address. No row marks a primary e-mail
    // here; tests that need one insert it themselves.
    QVTestExec(Con(), {PersonRow(5, "Ann Able"), PersonRow(6, "Ben Bold"), PersonRow(7, "Cid Cole"),
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                      "AD_RO, AD_CONTROL) VALUES (1, 5, 'Email', '', 'bob@example.test', 0, 'ad-1')"),
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                      "AD_RO, AD_CONTROL) VALUES (2, 6, 'Email', '', 'carol@example.test', 0, 'ad-2')"),
                       QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                      "GR_CONTROL) VALUES (60, 'Trio', 'alice', 0, 'gr-60')"),
                       QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                      "(1, 60, 5, 'v1')"),
                       QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                      "(2, 60, 6, 'v2')"),
                       QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                      "(3, 60, 7, 'v3')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, "
                                      "'LIC')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                      "OO_STATUS) VALUES (7, 5, 1, 'alice', 'Open')")});
    // The filler has to exist before it can be given the connection. Datamod owns the filler; the
    // collaboration objects and windows made later keep a plain pointer to it.
    Datamod = std::make_unique<TQVDatamod>();
    Datamod->CreateDataFiller();
    Datamod->DataFiller()->SetDBConnection(&Con());
    // With security off no rights are asked for. Tests about rights install a rights model of
    // their own first and then switch security on.
    Con().SetSecurity(false);
    // Program-wide values that the checks rely on: the database name ends up in mails and on
    // Outlook items, and the mail user's name is recorded as the creator of events and histories.
    // Because they outlive the test, TearDown clears them.
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    QVRecords().MailUserName = QStringLiteral("Alice Example");
    LogIn(QStringLiteral("alice"));
  }
  // Takes things down in the reverse order of use. Collaboration goes before Datamod because it
  // was given a pointer to Datamod's filler, and the logout comes before the access to the post
  // office is withdrawn. The stored internet mail prefix is cleared as well, since a test may have
  // set it and the next login would find it.
  void TearDown() override
  {
    Collaboration.reset();
    TGW::Logout();
    QVSetPostOfficeAccess({});
    Datamod.reset();
    QVRecords().CurrentDBName.clear();
    QVRecords().MailUserName.clear();
    TQVRegRdr().SetINetMailSetting(QString());
    GWLoginTest::TearDown();
  }
  // Returns the first column of the first row as a number. A failed statement or an empty result
  // gives -1, so it cannot pass for a count of 0 in the many checks that nothing was written.
  int Count(const QString &aSQL)
  {
    QSqlQuery q(Con().Database());
    if (!q.exec(aSQL) || !q.next())
      return -1;
    return q.value(0).toInt();
  }
  QString Value(const QString &aSQL)
  {
    QSqlQuery q(Con().Database());
    if (!q.exec(aSQL) || !q.next())
      return QStringLiteral("<none>");
    return q.value(0).toString();
  }
  // Asks Datamod anew at each call, because one test has the filler replaced in the middle; a
  // pointer kept from before would then be stale.
  TQVDBDataFiller *Filler() { return Datamod->DataFiller(); }

  std::unique_ptr<TQVDatamod> Datamod;
  std::unique_ptr<TQVCollaboration> Collaboration;
  // Answers the program's questions from Answers and collects the shown texts in Texts. As a
  // member it is in place for the whole test, and tests clear Texts between steps to check a
  // single step.
  TQVScriptedPrompter Prompts;
};

using CollaborationMail = CollaborationDataTest;

// Sends one mail to a group and a blind copy, first with a member who has no address and then
// without that member. It then compares what the sender and a receiver read back: the payload must
// arrive unchanged, and the blind copy may show in the sender's copy alone.
TEST_P(CollaborationMail, AMailWithLinksAndAGroupReachesTheColleagueWithItsData)
{
  // The text contains a section mark like those of the mail's own payload. It has to come back
  // character for character, so the reader may not take it for the end of the RTF section.
  const QString rtf = QStringLiteral("{\\rtf1\\ansi Offer\\par\r\n[[ZEB_RTF_BODY END]]\r\n}");
  TMessageClass mail;
  mail.ClassName = QLatin1String(kQVMailClass);
  mail.Subject = QStringLiteral("Offer");
  mail.BodyText = QStringLiteral("See the offer.");
  mail.RTFBodyText = rtf;
  mail.ZEBSenderId = QStringLiteral("7");
  mail.ZEBDbName = QStringLiteral("Sales");
  mail.LinksList = {TQVMailLink::Make(5, QStringLiteral("Ann Able")), TQVMailLink::Make(6, QStringLiteral("Ben Bold"))};
  QList<TQVRecipCont> recips;
  // A single entry with the group's key; sending expands it into the members' addresses. That is
  // why the results below speak of contacts 5, 6 and 7 and not of key 60.
  TQVRecipCont group;
  group.NAKey = 60;
  group.ConType = 4;
  group.EmailDesc = QStringLiteral("Trio");
  group.DisplayName = QStringLiteral("Trio");
  recips << group;
  // A typed address: key -10 belongs to no contact, and the address itself is given in Email.
  TQVRecipCont blind;
  blind.NAKey = -10;
  blind.ConType = 100;
  blind.RecipType = qvrtBCC;
  blind.Email = QStringLiteral("carol@example.test");
  recips << blind;

  // The member without an address stops the send and is named.
  EXPECT_FALSE(mail.SendCIMMessage(recips));
  // One member without an address is enough to stop the whole send, including the recipients that
  // could be reached. The entry carries the key 7, so the caller knows which contact to correct.
  ASSERT_EQ(mail.RecipError.size(), 1);
  EXPECT_EQ(mail.RecipError.first().Text, QStringLiteral("Cid Cole :No Email Address"));
  EXPECT_EQ(mail.RecipError.first().NAKey, 7);

  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_GROUP_NAME WHERE VZ_NA_KEY = 7")});
  // The second try uses a new object with the same values, so neither the error nor a draft of the
  // first try can influence it.
  TMessageClass again;
  again.ClassName = QLatin1String(kQVMailClass);
  again.Subject = mail.Subject;
  again.BodyText = mail.BodyText;
  again.RTFBodyText = rtf;
  again.ZEBSenderId = mail.ZEBSenderId;
  again.ZEBDbName = mail.ZEBDbName;
  again.LinksList = mail.LinksList;
  ASSERT_TRUE(again.SendCIMMessage(recips)) << (again.RecipError.isEmpty() ? "" : again.RecipError.first().Text.toStdString());
  // After a send RecipsList holds the keys of those reached: the group's two remaining members in
  // order, then the typed address with its key -10. After GetMessage the same field holds display
  // lines that begin with "TO: " or "BC: ".
  EXPECT_EQ(again.RecipsList, (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("-10")}));

  // The sender sees the blind copy in the sent copy.
  TMessageClass own;
  ASSERT_TRUE(own.GetMessage(again.MessageId));
  EXPECT_TRUE(own.RecipsList.contains(QStringLiteral("BC: carol@example.test")));

  // Bob reads his copy: the data, and no blind copy.
  LogIn(QStringLiteral("bob"));
  QString bobsId;
  // Bob's copy is looked up in his own folder by its class, since it is a separate item from the
  // one alice sent.
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("bob"))))
    if (r.Item.ClassName == QLatin1String(kQVMailClass))
      bobsId = r.Item.MessageId;
  ASSERT_FALSE(bobsId.isEmpty());
  TMessageClass read;
  ASSERT_TRUE(read.GetMessage(bobsId));
  EXPECT_EQ(read.ZEBSenderId, QStringLiteral("7"));
  EXPECT_EQ(read.ZEBDbName, QStringLiteral("Sales"));
  EXPECT_EQ(read.LinksList, again.LinksList);
  ASSERT_EQ(read.Links().size(), 2);
  EXPECT_EQ(read.Links().at(1).NAKey, 6);
  EXPECT_EQ(read.RTFBodyText, rtf);
  EXPECT_EQ(read.Sender, QStringLiteral("Alice Example"));
  EXPECT_TRUE(read.RecipsList.contains(QStringLiteral("TO: bob@example.test")));
  // Carol is addressed twice, as a member of the group and as a blind copy. Bob may see her open
  // address but no "BC: " line, which would give away the second one.
  EXPECT_TRUE(read.RecipsList.contains(QStringLiteral("TO: carol@example.test")));
  for (const QString &line : read.RecipsList)
    EXPECT_FALSE(line.startsWith(QLatin1String("BC: "))) << line.toStdString();

  // What the post office keeps is mail a MIME reader takes.
  TMimeRead mime(*PO, QStringLiteral("bob"), bobsId);
  ASSERT_NE(mime.Message, nullptr);
  EXPECT_STREQ(g_mime_message_get_subject(mime.Message), "Offer");
}

// A typed address outside the post office is accepted with the internet prefix and then waits as
// undelivered. An attachment that does not exist stops the send before anything is queued, and the
// same mail object can be sent after the list is corrected.
TEST_P(CollaborationMail, AnOutsideAddressGetsThroughWithThePrefixAndAGoneAttachmentStopsTheSend)
{
  // The fixture is already logged in, so the prefix is put on the running session as well as into
  // the stored setting.
  TQVRegRdr().SetINetMailSetting(QStringLiteral("SMTP:"));
  TGW::Session()->SetINetPrefix(QStringLiteral("SMTP:"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("offer.txt"));
  {
    // The inner block closes the file, so its bytes are on disk before the mail reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("offer");
  }
  TQVRecipCont outside;
  outside.NAKey = -10;
  outside.ConType = 100;
  outside.Email = QStringLiteral("dora@elsewhere.test");
  outside.DisplayName = QStringLiteral("Dora");
  QList<TQVRecipCont> recips{outside};

  TMessageClass mail;
  mail.ClassName = QLatin1String(kQVMailClass);
  mail.Subject = QStringLiteral("Outside");
  // The first file exists and the second does not. The send has to fail as a whole and name the
  // absent file, rather than go out with one attachment.
  mail.AttachList = {path, dir.filePath(QStringLiteral("gone.pdf"))};
  EXPECT_FALSE(mail.SendCIMMessage(recips));
  ASSERT_EQ(mail.RecipError.size(), 1);
  EXPECT_TRUE(mail.RecipError.first().Text.contains(QStringLiteral("gone.pdf")));
  EXPECT_TRUE(PO->UndeliveredAddresses(mail.MessageId).isEmpty());

  mail.AttachList = {path};
  ASSERT_TRUE(mail.SendCIMMessage(recips));
  // The queued address carries the prefix in front, although the recipient was entered without it.
  EXPECT_EQ(PO->UndeliveredAddresses(mail.MessageId), QStringList{QStringLiteral("SMTP:dora@elsewhere.test")});

  // Without the prefix the address resolves nowhere.
  TQVRegRdr().SetINetMailSetting(QString());
  // The session's own prefix has to be emptied too. Clearing just the stored setting would not be
  // enough to show a refusal, since a fresh login without that setting still takes outside
  // addresses.
  TGW::Session()->SetINetPrefix(QString());
  TMessageClass other;
  other.ClassName = QLatin1String(kQVMailClass);
  EXPECT_FALSE(other.SendCIMMessage(recips));
  ASSERT_EQ(other.RecipError.size(), 1);
  // The error line is built from the display name, the address and the reason, so the user can
  // tell which of several recipients was refused.
  EXPECT_EQ(other.RecipError.first().Text, QStringLiteral("Dora:dora@elsewhere.test :Failed to Add recip."));
}

// The payload is written straight into the custom field, past TMessageClass, to feed the reader
// lines its own writer would not produce: text without a separator, a key that is no number,
// control bytes, and a section that is opened but not closed.
TEST_P(CollaborationMail, GarbagePayloadAndForeignLinksAreShownAsTextOnly)
{
  TGWApiMessagePtr draft = TGW::CreateDraftMail(QLatin1String(kQVMailClass));
  ASSERT_TRUE(draft);
  TGW::CreateFillCustField(QLatin1String(kQVDataField),
                           QStringLiteral("[[ZEBLinksList START]]\r\nnot a link\r\nx|#|Ann\r\n12|#|Ann Able\r\n\x01\x02[[junk"),
                           draft);
  // Sent through the draft itself. Adding the recipient and sending in this way leaves the field
  // above as it was written.
  draft->AddRecipient(QStringLiteral("bob"));
  draft->Send();
  LogIn(QStringLiteral("bob"));
  QString id;
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("bob"))))
    id = r.Item.MessageId;
  TMessageClass read;
  ASSERT_TRUE(read.GetMessage(id));
  const QList<TQVMailLink> links = read.Links();
  // Of the lines in the payload only "12|#|Ann Able" has a usable key, so a link that is offered
  // may carry no key but 12. The sender id stays empty because the payload has no section for it.
  for (const TQVMailLink &l : links)
    EXPECT_EQ(l.NAKey, 12);
  EXPECT_TRUE(read.ZEBSenderId.isEmpty());
}

TEST_P(CollaborationMail, AttachmentsAreSavedUnderTheirLastNameOnly)
{
  QTemporaryDir src, target;
  const QString path = src.filePath(QStringLiteral("a.txt"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A");
  }
  TGWApiMessagePtr draft = TGW::CreateDraftMail(QLatin1String(kQVMailClass));
  draft->AddAttachment(path, QStringLiteral("a.txt"));
  // Edits the item directly to give two attachments names with path parts. The first, added in the
  // ordinary way, is the control that must be saved normally.
  draft->Change([](TQVMailItem &i) {
    i.Attachments << TQVMailAttachment{QStringLiteral("../escape.txt"), QStringLiteral("../escape.txt"), "E"};
    i.Attachments << TQVMailAttachment{QStringLiteral(".."), QStringLiteral(".."), "D"};
  });
  TMessageClass mail;
  // The draft is set as the mail object without being sent or loaded; SaveAllAttachments works
  // from this object.
  mail.MailObject = draft;
  // Saves into a folder below the temporary one. If "../escape.txt" were followed, the file would
  // appear in target beside "in", which is where the check below looks for it.
  const QString folder = target.filePath(QStringLiteral("in"));
  ASSERT_TRUE(QDir().mkpath(folder));
  mail.SaveAllAttachments(folder);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.txt")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/escape.txt")));
  EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("escape.txt"))));
  // The name ".." leaves nothing after cleaning, so that attachment is not saved and the user is
  // told its given name. The two others are saved despite it, without a message.
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Error Saving File:..")});
}

// ------------------------------------------------------------ Outlook items

// Stands for the user in Outlook's item window: sets what the script says
// and saves, or closes without saving.
class TScriptedItemWindow : public TOLDisplay
{
public:
  // False plays a user who closes the window without saving. DisplayItem returns true in both
  // cases, so the program has to learn of the save in another way than by the result.
  bool Save = true;
  // The first of January 4501 is the date Outlook uses for "no date". Leaving it as the default
  // makes the program decide what to record when the user set no start.
  QDateTime Start = QDateTime(QDate(4501, 1, 1), QTime(9, 0));
  // One entry for each window opened, the database name and the contact's guid joined by "|". They
  // are read before the script changes the item, so they show that the marks were set before the
  // user saw it.
  QStringList Seen;
  bool DisplayItem(TOLApiItem &aItem, bool) override
  {
    Seen << aItem.UserProperty(QStringLiteral("QVDB")) + QLatin1Char('|') + aItem.UserProperty(QStringLiteral("QVGUID"));
    aItem.SetSubject(QStringLiteral("Call about the offer"));
    aItem.SetBody(QStringLiteral("Prices"));
    aItem.SetStart(Start);
    aItem.SetDueDate(Start);
    if (Save)
      aItem.Save();
    return true;
  }
  bool DisplayFolder(TOLApiFolder &) override { return true; }
};

using CollaborationOutlook = CollaborationDataTest;

// A task made in Outlook becomes an event of the contact only if the user saves the item. The same
// run is repeated without a save, with one, and for an opportunity, each time counting the rows in
// the database.
TEST_P(CollaborationOutlook, ASavedTaskRecordsTheEventAndTheOpportunitysCopy)
{
  TScriptedItemWindow window;
  // Puts the scripted window in place of Outlook's own, and has to exist before the first item is
  // shown.
  TQVTestMailHost mailHost(nullptr, &window);
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Filler());

  window.Save = false;
  // Closing without saving is no error: the call still returns true, and the check is that no
  // event row was written.
  EXPECT_TRUE(Collaboration->ScheduleTask(5, -1));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);

  window.Save = true;
  // Taken before the call as the reference for the recorded start; the comparison below allows one
  // hour, written as 1/24 of a day.
  const TDateTime before = QVDateTime::Now();
  EXPECT_TRUE(Collaboration->ScheduleTask(5, -1));
  EXPECT_EQ(window.Seen.last(), QStringLiteral("Sales|guid-5"));
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TYPE FROM QV_EVENT")), QStringLiteral("1"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_CREATOR FROM QV_EVENT")), QStringLiteral("Alice Example"));
  EXPECT_EQ(Value(QStringLiteral("SELECT NE_NA_KEY FROM QV_NAME_EVENT")), QStringLiteral("5"));
  // The event row keeps the id of the Outlook item, which is what links the two later. It can
  // exist just for a saved item, so it must not be empty here.
  const QString entryId = Value(QStringLiteral("SELECT EV_EXT_ID FROM QV_EVENT"));
  EXPECT_FALSE(entryId.isEmpty());
  // The start Outlook keeps as "none" is recorded as now.
  const QDateTime begin = Value(QStringLiteral("SELECT EV_BEGIN_DATE FROM QV_EVENT")).isEmpty()
                              ? QDateTime()
                              : QDateTime::fromString(Value(QStringLiteral("SELECT EV_BEGIN_DATE FROM QV_EVENT")),
                                                      Qt::ISODate);
  EXPECT_TRUE(begin.isValid());
  EXPECT_LT(std::abs(QVDateTime::FromQDateTime(begin) - before), 1.0 / 24);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_EVENT")), 0);

  // For an opportunity also its event and a history entry of type 10.
  EXPECT_TRUE(Collaboration->ScheduleTask(5, 7));
  // The contact's table grows from 1 to 2, and the opportunity gets an event of its own besides.
  // The call before with -1 had written no opportunity row, so the 1 belongs to this call.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_EVENT WHERE OE_OO_KEY = 7")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 7 AND OH_TYPE = 10")),
            1);
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
}

// Stands for the user assigning in Outlook's item window: names the
// assignee and sends.
class TAssigningItemWindow : public TOLDisplay
{
public:
  // Filled when sending throws. The exception is caught in the window, as it would otherwise run
  // through the program's code that opened it, and the test reports the text afterwards.
  QString Error;
  bool DisplayItem(TOLApiItem &aItem, bool) override
  {
    aItem.SetSubject(QStringLiteral("Prepare the quote"));
    aItem.SetStart(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    aItem.SetDueDate(QDateTime(QDate(2026, 6, 3), QTime(0, 0)));
    // Naming an assignee is what turns the task into an assigned one; the item is then sent
    // instead of saved.
    aItem.SetTo(QStringLiteral("bob"));
    try {
      aItem.Send();
    } catch (const TQVMailError &e) {
      Error = e.Text();
    }
    return true;
  }
  bool DisplayFolder(TOLApiFolder &) override { return true; }
};

// Follows one assigned task there and back: alice's window sends it, bob's mailbox receives it,
// and his acceptance comes back both as a message in alice's inbox and as a state on her own
// outgoing copy.
TEST_P(CollaborationOutlook, AnAssignedTaskReachesTheAssigneeWhoseAnswerReachesTheSender)
{
  TAssigningItemWindow window;
  TQVTestMailHost mailHost(nullptr, &window);
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Filler());
  EXPECT_TRUE(Collaboration->AssignTask(5, -1));
  EXPECT_TRUE(window.Error.isEmpty()) << window.Error.toStdString();
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  // The assigning window has done its part; taking it out keeps later steps from running its
  // script again.
  mailHost.Display = nullptr;

  // Bob's mailbox has it, as an assigned task from Alice.
  TQVMailItem received;
  // Searches by subject because bob's copy has an id of its own. If none is found, received keeps
  // an empty id and the assertion below stops the test.
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == QLatin1String("Prepare the quote"))
      received = r.Item;
  ASSERT_FALSE(received.MessageId.isEmpty());
  EXPECT_EQ(received.BoxType, int(mboxIncoming));
  EXPECT_EQ(received.Sender.toLower(), QStringLiteral("alice"));
  EXPECT_TRUE(TOLApiItem::IsAssigned(received));

  LogIn(QStringLiteral("bob"));
  TGWApiMessagePtr task = TGW::GetGWMessage(received.MessageId);
  ASSERT_TRUE(task);
  // Accepting changes bob's copy; SendResponse then tells the sender. Both are needed for the two
  // effects checked below.
  task->Accept();
  task->SendResponse(true);
  QStringList answers;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxIncoming)
      answers << r.Item.Subject;
  EXPECT_EQ(answers, QStringList{QStringLiteral("Accepted: Prepare the quote")});
  // Alice's own copy of the task says so.
  int sentCopies = 0;
  // Counting the copies guards the checks inside the loop: without a matching item they would be
  // skipped and the test would pass without having looked at an answer.
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxOutgoing && r.Item.Subject == QLatin1String("Prepare the quote")) {
      ++sentCopies;
      EXPECT_TRUE(r.Item.Accepted);
      ASSERT_EQ(r.Item.Recipients.size(), 1);
      EXPECT_EQ(r.Item.Recipients.first().Answer, manAccepted);
    }
  EXPECT_EQ(sentCopies, 1);
}

TEST_P(CollaborationOutlook, AnOldDatabaseMarkIsReplacedAndACallBackNeedsItsOption)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Filler());
  TOL ol;
  QString address, name, error;
  ASSERT_TRUE(ol.Connect(address, name, error)) << error.toStdString();
  TOLApiItemPtr item = ol.OLApp()->CreateItem(olkTask);
  item->AddUserProperty(QStringLiteral("QVDB"), QStringLiteral("Old"));
  // Starts from an item that already carries another database's name. Marking has to replace that
  // value, since a command from Outlook compares it with the open database and would otherwise
  // refuse the item.
  Collaboration->MarkOutlookItem(*item, 5);
  EXPECT_EQ(item->UserProperty(QStringLiteral("QVDB")), QStringLiteral("Sales"));
  EXPECT_EQ(item->UserProperty(QStringLiteral("QVGUID")), QStringLiteral("guid-5"));

  TScriptedItemWindow window;
  TQVTestMailHost mailHost(nullptr, &window);
  TQVTestCollaborationHost host;
  // Plays the user who picks a phone. With a phone chosen, the empty option is what is left to
  // stop the call back.
  host.On.ChooseCallPhone = [](int, QString &aPhone) {
    aPhone = QStringLiteral("Office 555-1234");
    return true;
  };
  // The database has the option, left empty.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) VALUES (1, "
                                    "'Callbacks', '', 3005)")});
  // The option row exists, but its value is empty, and that is treated like an absent option. The
  // call returns true because the request was handled, yet the one visible result is the message:
  // no window opens and no event is written.
  EXPECT_TRUE(Collaboration->ScheduleCallback(5));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().startsWith(QStringLiteral("MISSING OPTION: ")));
  EXPECT_TRUE(window.Seen.isEmpty());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);
}

// ------------------------------------------------------------ refresh

using CollaborationRefresh = CollaborationDataTest;

// The refresh offers to remove events whose item has gone from the post office. It must tell
// "gone" from "could not be read", and it must leave events of other creators alone, as their
// items lie in mailboxes this user cannot check.
TEST_P(CollaborationRefresh, OnlyItemsThePostOfficeSaysAreGoneAreOfferedForRemoval)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  auto contact = Filler()->FillContactDataByKey(5, foEvent, 0, QVDateTime::Now() + 2);
  ASSERT_TRUE(contact);
  QStringList ids;
  // Makes three items in alice's mailbox and one event for each, linked by the item's id in ExtId.
  // The creator is the current user, because events of others are left out of the check.
  for (int i = 0; i < 3; ++i) {
    auto task = TQVTask::Create();
    task->SetTaskType(1);
    task->SetSubject(QStringLiteral("Task %1").arg(i));
    task->SetNAKey(QStringLiteral("5"));
    task->CreateGWMessage();
    ASSERT_FALSE(task->GwMsgId.isEmpty());
    ids << task->GwMsgId;
    TQVEvent *event = contact->Events()->New();
    event->SetEventType(1);
    event->SetSubject(QStringLiteral("Task %1").arg(i));
    event->SetExtId(task->GwMsgId);
    event->SetCreator(QVCreatorName());
    event->SetBeginDate(QVDateTime::Now());
  }
  // A colleague's event is never checked.
  TQVEvent *other = contact->Events()->New();
  other->SetEventType(1);
  other->SetSubject(QStringLiteral("Bob's"));
  other->SetExtId(QStringLiteral("gone-long-ago"));
  other->SetCreator(QStringLiteral("Bob Example"));
  // Writes the four new events in one go; until then they exist just in the contact's list in
  // memory.
  ASSERT_TRUE(Filler()->SaveItem(contact->Events()));
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 4);

  QString error;
  // Removes the item of "Task 1" in the post office itself, past the program, so its event still
  // points to an id that no longer exists.
  ASSERT_TRUE(PO->DeleteItem(QStringLiteral("alice"), ids.at(1), error));

  // The post office cannot be read: an error, nothing removed.
  QVTestExec(*TGW::Session()->PostOffice()->Connection(), {QStringLiteral("ALTER TABLE PO_ITEM RENAME TO PO_ITEM_AWAY")});
  // A "yes" lies ready on purpose: if the failed read were taken for three vanished items and
  // their removal offered, the answer would delete them and the count would fall below 4.
  Prompts.Answers = {mrYes};
  EXPECT_TRUE(TEvents::UpdateContactEvents(Collaboration.get(), contact->Events()));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().startsWith(QStringLiteral("The events could not be checked")));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 4);
  QVTestExec(*TGW::Session()->PostOffice()->Connection(), {QStringLiteral("ALTER TABLE PO_ITEM_AWAY RENAME TO PO_ITEM")});

  Prompts.Texts.clear();
  Prompts.Answers = {mrYes};
  // With the table readable again, the same call asks one question. It names "Task 1" but neither
  // the tasks that still exist nor bob's event, although the id of the latter is not in the post
  // office either.
  EXPECT_TRUE(TEvents::UpdateContactEvents(Collaboration.get(), contact->Events()));
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.first().contains(QStringLiteral("Task 1")));
  EXPECT_FALSE(Prompts.Texts.first().contains(QStringLiteral("Task 0")));
  EXPECT_FALSE(Prompts.Texts.first().contains(QStringLiteral("Bob's")));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 3);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_SUBJECT = 'Task 1'")), 0);
  // The row is gone from the database, and the list in memory has to follow; otherwise a later
  // save of the same contact would work with an event that no longer exists.
  EXPECT_EQ(contact->Events()->Count(), 3) << "the removed event leaves the contact's list";
}

// Plays three answers to two invitations and then checks both mailboxes. The second half is
// independent of it and checks that a form does not load the contact it already shows.
TEST_P(CollaborationRefresh, DecliningAnAcceptedItemLeavesItAndAFormLoadsItsContactOnce)
{
  // Two invitations from alice to bob, on the calendar.
  QStringList sent;
  for (int i = 0; i < 2; ++i) {
    TGWApiMessagePtr draft = TGW::CreateDraftMail(QLatin1String(kQVApptClass));
    ASSERT_TRUE(draft);
    draft->Change([i](TQVMailItem &m) {
      m.Subject = QStringLiteral("Meeting %1").arg(i);
      m.OnCalendar = true;
      m.StartDate = QDateTime(QDate(2026, 6, 1), QTime(10, 0));
      m.EndDate = QDateTime(QDate(2026, 6, 1), QTime(11, 0));
    });
    draft->AddRecipient(QStringLiteral("bob"));
    // Keeps the id of alice's own sent item, which is needed further down to see whether bob's
    // answer reached it.
    sent << draft->Send()->MessageId();
  }
  LogIn(QStringLiteral("bob"));
  QHash<QString, QString> bobs; // subject -> id
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    bobs.insert(r.Item.Subject, r.Item.MessageId);
  ASSERT_EQ(bobs.size(), 2);
  // Meeting 0 is accepted and then declined, Meeting 1 is just declined. The late decline also
  // returns true, so its lack of effect has to be read from the item and not from the result.
  EXPECT_TRUE(TEvents::AcceptEvent(bobs.value(QStringLiteral("Meeting 0"))));
  EXPECT_TRUE(TEvents::DeclineEvent(bobs.value(QStringLiteral("Meeting 0"))));
  EXPECT_TRUE(TEvents::DeclineEvent(bobs.value(QStringLiteral("Meeting 1"))));
  TQVMailItem item;
  QString error;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("bob"), bobs.value(QStringLiteral("Meeting 0")), item, error))
      << error.toStdString();
  // The accepted item is still in bob's mailbox and still accepted, while the declined one can no
  // longer be loaded from it.
  EXPECT_TRUE(item.Accepted);
  EXPECT_FALSE(PO->LoadItem(QStringLiteral("bob"), bobs.value(QStringLiteral("Meeting 1")), item, error));
  // Alice hears each answer once: the second decline of the accepted item
  // changed nothing and says nothing.
  QStringList answers;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxIncoming)
      answers << r.Item.Subject + QStringLiteral(" | ") + r.Item.PlainText;
  // Sorted so that the comparison does not depend on the order in which the mailbox lists the
  // answers.
  answers.sort();
  EXPECT_EQ(answers, (QStringList{QStringLiteral("Accepted: Meeting 0 | Bob Example accepted \"Meeting 0\"."),
                                  QStringLiteral("Declined: Meeting 1 | Bob Example declined \"Meeting 1\".")}));
  // Alice's own copies show the answers.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), sent.at(i), item, error)) << error.toStdString();
    EXPECT_EQ(item.Accepted, i == 0) << i;
    ASSERT_EQ(item.Recipients.size(), 1);
    EXPECT_EQ(item.Recipients.first().Answer, i == 0 ? manAccepted : manDeclined) << i;
  }

  int current = -1;
  std::unique_ptr<TQVContactData> contact;
  QString status;
  // The key -1 in current means that no contact is shown yet. Loading contact 5 sets current, the
  // contact data and the status text and returns true; asking for 5 again finds current equal to
  // it and returns false.
  ASSERT_TRUE(TEvents::InitFormForContact(Filler(), current, 5, contact, status));
  EXPECT_EQ(current, 5);
  ASSERT_TRUE(contact);
  EXPECT_EQ(status, QStringLiteral("Contact information for \"Ann Able\" is attached."));
  EXPECT_FALSE(TEvents::InitFormForContact(Filler(), current, 5, contact, status));
}

// ------------------------------------------------------------ commands

using CollaborationCommands = CollaborationDataTest;

// Covers commands that arrive before a database is open. Mail commands and task objects are queued
// in the data module and opened later, Outlook commands are dropped, and once a database is open
// an Outlook command runs just if its database name matches.
TEST_P(CollaborationCommands, CommandsWithoutADatabaseWaitAndOutlookCommandsCheckTheDatabase)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  QStringList opened;
  TQVTestCollaborationHost host;
  // Each handler stands for one of the program's windows and notes in opened what it was asked to
  // show, so the order of the entries is the order of opening.
  TQVTestCollaborationHost::TScript &w = host.On;
  w.ShowReceivedEmail = [&opened](const QString &aId) {
    opened << QStringLiteral("mail ") + aId;
    return true;
  };
  w.OpenContact = [&opened](int aKey, const QString &aTab, int aOpp) {
    opened << QStringLiteral("contact %1 %2 %3").arg(aKey).arg(aTab).arg(aOpp);
    return true;
  };
  w.OpenScheduledTask = [&opened](const std::shared_ptr<TQVTask> &aTask) {
    opened << QStringLiteral("task ") + aTask->Subject();
    return true;
  };

  // No database: the commands queue up and run after it opens, in order.
  auto module = std::make_unique<TQVDatamod>();
  // The newest data module takes over as the program's current one. It has no filler yet, so the
  // program counts as having no open database, although the fixture's own module still has one.
  ASSERT_EQ(QVDatamod(), module.get());
  ASSERT_FALSE(TQVEmail::DatabaseOpen());
  TCmdRec first;
  first.Cmd = 13;
  first.MsgClass = QStringLiteral("gw.message.mail.zeb");
  first.MsgId = QStringLiteral("m-1");
  TCmdRec second = first;
  second.MsgId = QStringLiteral("m-2");
  TGWCommand::Run(first);
  TGWCommand::Run(second);
  EXPECT_TRUE(opened.isEmpty()); // the caller returns first
  // Run puts the command off until the event loop turns. This turn carries the two commands out,
  // and as there is no database they land in the queue instead of a window.
  QCoreApplication::processEvents();
  EXPECT_TRUE(opened.isEmpty());
  // The queue is a pair of parallel lists; L2 holds the message ids in the order of arrival, and
  // the entry of L1 at the same index belongs to it.
  EXPECT_EQ(module->GWMsgQueueList.L2, (QStringList{QStringLiteral("m-1"), QStringLiteral("m-2")}));
  // An Outlook command is not kept.
  TOLCmdRec ol;
  ol.Cmd = 13;
  ol.QVDB = QStringLiteral("Sales");
  ol.NAControl = QStringLiteral("guid-5");
  TOLCommand::Run(ol);
  QCoreApplication::processEvents();
  EXPECT_TRUE(opened.isEmpty());
  // A task object waits with its object.
  auto task = std::make_shared<TQVTask>();
  task->SetTaskType(1);
  task->SetSubject(QStringLiteral("Waiting"));
  task->GwMsgId = QStringLiteral("t-1");
  // The result is true although nothing opens: the task was accepted for later. The queue lists
  // its id, and the same id is used below to fetch the waiting object.
  EXPECT_TRUE(TQVEmail::OpenTask(task));
  EXPECT_EQ(module->GWEventQueueList, QStringList{QStringLiteral("t-1")});

  module->CreateDataFiller();
  module->DataFiller()->SetDBConnection(&Con());
  ASSERT_TRUE(TQVEmail::DatabaseOpen());
  EXPECT_TRUE(TQVEmail::OpenQueuedTask(QStringLiteral("t-1")));
  // Plays the queue by hand, one pair at a time from the front. The task was opened on the line
  // before, hence its place ahead of the two mails in the result.
  for (int i = 0; i < module->GWMsgQueueList.L1.size(); ++i)
    TQVEmail::ProcessGWOpenCommand(module->GWMsgQueueList.L1.at(i), module->GWMsgQueueList.L2.at(i));
  EXPECT_EQ(opened, (QStringList{QStringLiteral("task Waiting"), QStringLiteral("mail m-1"), QStringLiteral("mail m-2")}));

  // Outlook: another database gives the message and opens nothing.
  opened.clear();
  ol.QVDB = QStringLiteral("Other");
  // Execute carries the command out at once, so no turn of the event loop is needed, unlike after
  // Run.
  TOLCommand::Execute(ol);
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_EQ(Prompts.Texts.last(), QStringLiteral("Unable to open Outlook event, because it was created from a "
                                                 "different Quorvane database: Other"));
  ol.QVDB = QStringLiteral("Sales");
  ol.OppKey = 7;
  TOLCommand::Execute(ol);
  // The command names the contact by the guid "guid-5", which is resolved to key 5 in the open
  // database. With an opportunity key the contact opens on its Opportunity tab with 7 selected.
  EXPECT_EQ(opened, QStringList{QStringLiteral("contact 5 Opportunity 7")});

  // Task types 9 and 13 open nothing.
  opened.clear();
  // True means the task was dealt with, not that a window opened; for these two types the list of
  // opened windows has to stay empty.
  for (int type : {9, 13}) {
    auto t = std::make_shared<TQVTask>();
    t->SetTaskType(type);
    EXPECT_TRUE(TQVEmail::OpenTask(t));
  }
  EXPECT_TRUE(opened.isEmpty());
  module.reset();
}

// What the mail system's new-mail window was opened with.
class TRecordingMailWindow : public TOLDisplay
{
public:
  // One entry for each new-mail window, with the complete recipient line it was opened with. The
  // item is neither saved nor sent.
  QStringList To;
  bool DisplayItem(TOLApiItem &aItem, bool) override
  {
    To << aItem.To();
    return true;
  }
  bool DisplayFolder(TOLApiFolder &) override { return true; }
};

// Runs the same mail commands in both modes. In Outlook mode the item window gets the addresses
// without a question; in GroupWise mode the user is asked first, unless the caller insists on the
// program's own window.
TEST_P(CollaborationCommands, EmailGoesToTheMailSystemsWindowOrTheProgramsByMode)
{
  // Rows of type 101 make an address the contact's primary e-mail: address 1 for contact 5 and
  // address 2 for contact 6. Contact 7 gets none, so the group's recipient line below holds two
  // addresses for three members.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL, "
                                    "PR_TIMESTAMP) VALUES (1, 1, 101, 5, 'pr-1', '2026-01-15 10:00:00')"),
                     QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL, "
                                    "PR_TIMESTAMP) VALUES (2, 2, 101, 6, 'pr-2', '2026-01-15 10:00:00')")});
  TRecordingMailWindow window;
  TQVTestMailHost mailHost(nullptr, &window);
  QStringList asked, own;
  TQVTestCollaborationHost host;
  TQVTestCollaborationHost::TScript &w = host.On;
  bool answer = true, useMailSystem = false;
  // aUse comes in as the proposal and goes out as the user's choice, so the proposal is noted
  // before it is overwritten. The return value false plays Cancel.
  w.AskMailDialog = [&](bool &aUse, bool &aDoNotAsk) {
    asked << (aUse ? QStringLiteral("mail system") : QStringLiteral("own"));
    aUse = useMailSystem;
    aDoNotAsk = false;
    return answer;
  };
  w.ShowSendEmailToContact = [&own](int aKey, int aOpp) {
    own << QStringLiteral("contact %1 %2").arg(aKey).arg(aOpp);
    return true;
  };
  w.ShowSendEmailToAddresses = [&own](const TDblStrList &aPairs, int aOpp) {
    own << QStringLiteral("pairs %1 %2 %3").arg(aPairs.L1.join(QLatin1Char(',')), aPairs.L2.join(QLatin1Char(',')))
               .arg(aOpp);
    return true;
  };
  // This stored setting can suppress the question altogether. It is set before the checks that
  // count questions, and again at the end so that other tests find it unset.
  TQVRegRdr().SetDontShowMailDialogConfirm(false);

  // Outlook: never asked, the primary addresses joined by ";".
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Filler());
  EXPECT_TRUE(TQVEmail::DoQVMailContact(5, false, -1));
  EXPECT_TRUE(TQVEmail::DoQVMailGroup(60));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(window.To, (QStringList{QStringLiteral("bob@example.test"),
                                    QStringLiteral("bob@example.test; carol@example.test")}));
  Collaboration.reset();

  // GroupWise: asked (Cancel ends it), then the program's own window.
  TQVRegRdr().SetDontShowMailDialogConfirm(false);
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  answer = false;
  // Cancel counts as handled, so the result is still true; what shows the difference is that no
  // window was opened.
  EXPECT_TRUE(TQVEmail::DoQVMailContact(5, false, 7));
  EXPECT_TRUE(own.isEmpty());
  answer = true;
  EXPECT_TRUE(TQVEmail::DoQVMailContact(5, false, 7));
  TDblStrList pairs;
  pairs.Add(QStringLiteral("5"), QStringLiteral("bob@example.test"));
  EXPECT_TRUE(TQVEmail::DoQVMailList(pairs, 7));
  // Forced to the own window: not asked.
  EXPECT_TRUE(TQVEmail::DoQVMailContact(6, true, -1));
  // Three questions for four commands: the cancelled one, the contact and the list. The fourth was
  // forced to the own window and skipped the question.
  EXPECT_EQ(asked.size(), 3);
  EXPECT_EQ(own, (QStringList{QStringLiteral("contact 5 7"), QStringLiteral("pairs 5 bob@example.test 7"),
                              QStringLiteral("contact 6 -1")}));
  // A window that is not part of the program answers "not available".
  EXPECT_FALSE(TQVEmail::DoQVMailGroup(60));
  TQVRegRdr().SetDontShowMailDialogConfirm(false);
}

// ------------------------------------------------------------ scheduling own items

TEST(TQVScheduleEvent, CallBackPhonesAndSubject)
{
  // Size counts the separator as an item of the list. Two own phones and one of the company
  // therefore give 2 + 1 + 1 = 4.
  struct TCase
  {
    const char *What;
    QStringList Own, Company;
    int Separators;
    int Size;
  };
  // The separator stands between the contact's own phones and the company's, and appears when
  // there is more than one own phone and at least one of the company. One own phone, or a list
  // with just one of the two groups, goes without it.
  const TCase cases[] = {
      {"one phone, a company with two: no separator", {"1"}, {"2", "3"}, 0, 3},
      {"two phones: one separator", {"1", "2"}, {"3"}, 1, 4},
      {"two phones, no company: none", {"1", "2"}, {}, 0, 2},
      {"a company (or a project) alone", {}, {"2", "3"}, 0, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QStringList list = TQVScheduleEvent::CallbackPhoneList(c.Own, c.Company);
    EXPECT_EQ(list.count(TQVScheduleEvent::PhoneSeparator()), c.Separators);
    EXPECT_EQ(list.size(), c.Size);
  }
  EXPECT_EQ(TQVScheduleEvent::CallbackSubject(QStringLiteral("Ann Able"), QStringLiteral("555-1 (Work)")),
            QStringLiteral("Call: Ann Able at 555-1 (Work)"));
}

using CollaborationSchedule = CollaborationDataTest;

// Posts a task, reads it back from the post office and changes it, with the item's own keys
// leading to the row. Those keys come from the mail item and may have been altered, so the second
// half changes one at a time and expects a refusal before anything is written.
TEST_P(CollaborationSchedule, PostedItemsCarryTheirRowAndOnlyTheCreatorSavesThem)
{
  // The old row is removed first, so that the identity below is taken from a single known row.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_UTIL"),
                     QStringLiteral("INSERT INTO QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP) VALUES (0, 'Sales', '2026-01-01 "
                                    "00:00:00')")});
  const QString identity = TQVScheduleEvent::DatabaseIdentity(Filler());
  ASSERT_FALSE(identity.isEmpty());

  TQVEventFormValues v;
  v.NAKey = 5;
  v.ContactName = QStringLiteral("Ann Able");
  v.StartDate = QDate(2026, 6, 1);
  v.DueDate = QDate(2026, 6, 3);
  v.Priority = QStringLiteral("2");
  std::shared_ptr<TQVTask> task;
  QString error;
  // An empty subject stores nothing.
  EXPECT_FALSE(TQVScheduleEvent::Post(Filler(), v, task, error));
  // The check comes before any write: the error text is set, the task pointer stays null and the
  // event table stays empty.
  EXPECT_EQ(error, QStringLiteral("The subject field cannot be empty."));
  EXPECT_FALSE(task);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);

  v.Subject = QStringLiteral("Send the offer");
  // A null task makes Post create one and hand it back. Row and item then point to each other: the
  // row keeps the item's id, and the item keeps the row's key.
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, task, error)) << error.toStdString();
  ASSERT_TRUE(task);
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  const QString key = Value(QStringLiteral("SELECT EV_KEY FROM QV_EVENT"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TYPE FROM QV_EVENT")), QStringLiteral("1"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_EXT_ID FROM QV_EVENT")), task->GwMsgId);
  EXPECT_EQ(Value(QStringLiteral("SELECT NE_NA_KEY FROM QV_NAME_EVENT")), QStringLiteral("5"));

  // The item as the post office holds it names its row, contact and database.
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> read = Collaboration->GetQVTaskFromMsgID(task->GwMsgId);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->TaskKey(), key);
  EXPECT_EQ(read->NAKey(), QStringLiteral("5"));
  EXPECT_EQ(read->DbUNC(), identity);

  // The creator reopens it and completes it.
  TQVEventFormValues again;
  // Fills the form values from the item that was read, so that the second Post gets a complete set
  // with just the completion changed. As read names an existing row, that row is updated and the
  // count stays at 1.
  TQVScheduleEvent::LoadTask(*read, again);
  EXPECT_EQ(again.Subject, v.Subject);
  again.Completed = true;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), again, read, error)) << error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT")), QStringLiteral("1"));

  // Hostile copies of the item: each refused, nothing written.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CREATOR, EV_TASKCOMPLETED, "
                                    "EV_CONTROL) VALUES (900, 1, 'Ben''s own', 'Alice Example', 0, 'ev-900')"),
                     QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_NA_KEY, NE_EV_KEY, NE_CONTROL) VALUES (900, 6, 900, 'ne-900')"),
                     QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CREATOR, EV_TASKCOMPLETED, "
                                    "EV_CONTROL) VALUES (901, 1, 'Bob''s own', 'Bob Example', 0, 'ev-901')"),
                     QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_NA_KEY, NE_EV_KEY, NE_CONTROL) VALUES (901, 5, 901, 'ne-901')")});
  struct TCase
  {
    const char *What;
    QString TaskKey, NAKey, DbUNC;
  };
  // The last two rows use the real key of alice's own event, so the refusal has to come from the
  // database's name or the contact key. "5 OR 1=1" begins with a valid key and has to be refused
  // as a whole instead of being read as 5.
  const TCase cases[] = {
      {"another contact's event", QStringLiteral("900"), QStringLiteral("5"), identity},
      {"another user's event of the contact", QStringLiteral("901"), QStringLiteral("5"), identity},
      {"another database", key, QStringLiteral("5"), QStringLiteral("Other 2020-01-01")},
      {"a contact key that is no number", key, QStringLiteral("5 OR 1=1"), identity},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    // The item is read anew for each row, so the altered keys of one case do not carry over into
    // the next.
    std::shared_ptr<TQVTask> hostile = Collaboration->GetQVTaskFromMsgID(task->GwMsgId);
    ASSERT_TRUE(hostile);
    hostile->SetTaskKey(c.TaskKey);
    hostile->SetNAKey(c.NAKey);
    hostile->SetDbUNC(c.DbUNC);
    TQVEventFormValues h;
    TQVScheduleEvent::LoadTask(*hostile, h);
    h.Subject = QStringLiteral("Rewritten");
    EXPECT_FALSE(TQVScheduleEvent::Post(Filler(), h, hostile, error));
    EXPECT_FALSE(error.isEmpty());
    // A refusal with an error text is not enough; the count proves that no row took the new
    // subject, neither the one aimed at nor another.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_SUBJECT = 'Rewritten'")), 0);
  }
}

// Without a login Post stores the row but cannot make the mail item, so the task waits. The next
// login works the waiting list off and makes the item if the row still belongs to the user who
// logged in; otherwise it says so and gives the task up.
TEST_P(CollaborationSchedule, AnItemPostedWithoutALoginWaitsDirtyAndIsMadeOnlyForItsCreatorAtTheNextLogin)
{
  QStringList shown;
  // Collects the program's message boxes in shown, which is a local variable. The handler has to
  // be taken out again at the end, before shown goes out of scope.
  TWinUtils::SetMessageHandler([&shown](const QString &aText) { shown << aText; });
  struct TCase
  {
    const char *What;
    QString Subject;
    QString Tamper;     // SQL run on the waiting row before the login
    QString LoggedInAs; // the mail-system user name at the login
    bool Made;
    int OOKey = -1; // an opportunity's item lives in the opportunity's events
  };
  // The rows vary the two things compared at the login: who logs in and whom the stored row names
  // as creator. The row is read again at that moment, so a change made while the task waited
  // counts, for contact events and opportunity events alike.
  const TCase cases[] = {
      {"the creator logs in again", QStringLiteral("Call back"), QString(), QStringLiteral("Alice Example"), true},
      {"another user's login finds it", QStringLiteral("Visit"), QString(), QStringLiteral("Bob Example"), false},
      {"the row became another user's", QStringLiteral("Offer"),
       QStringLiteral("UPDATE QV_EVENT SET EV_CREATOR = 'Bob Example' WHERE EV_SUBJECT = 'Offer'"),
       QStringLiteral("Alice Example"), false},
      {"an opportunity's item", QStringLiteral("Licence"), QString(), QStringLiteral("Alice Example"), true, 7},
      {"an opportunity's row became another user's", QStringLiteral("Renewal"),
       QStringLiteral("UPDATE QV_OPPORTUNITY_EVENT SET OE_CREATOR = 'Bob Example' WHERE OE_SUBJECT = 'Renewal'"),
       QStringLiteral("Alice Example"), false, 7},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    shown.clear();
    // The row before may have left another name here, and the task has to be posted as alice's.
    QVRecords().MailUserName = QStringLiteral("Alice Example");
    TGW::Logout();
    TQVEventFormValues v;
    v.NAKey = 5;
    v.OOKey = c.OOKey;
    v.ContactName = QStringLiteral("Ann Able");
    v.Subject = c.Subject;
    v.StartDate = QDate(2026, 6, 1);
    v.DueDate = QDate(2026, 6, 3);
    v.Priority = QStringLiteral("2");
    std::shared_ptr<TQVTask> task;
    QString error;
    ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, task, error)) << error.toStdString();
    ASSERT_TRUE(task);
    // A contact's event and an opportunity's event lie in different tables with different column
    // prefixes. These two texts let the checks below serve both.
    const QString col = c.OOKey < 0 ? QStringLiteral("EV") : QStringLiteral("OE");
    const QString where = QStringLiteral(" FROM %1 WHERE %2_SUBJECT = '%3'")
                              .arg(c.OOKey < 0 ? QStringLiteral("QV_EVENT") : QStringLiteral("QV_OPPORTUNITY_EVENT"),
                                   col, c.Subject);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*)") + where), 1);
    // The row exists but its item id is empty: that, the dirty mark and the pending count of 1 are
    // the signs of an item still to be made.
    EXPECT_EQ(Value(QStringLiteral("SELECT %1_EXT_ID").arg(col) + where), QString());
    EXPECT_TRUE(task->Dirty());
    EXPECT_TRUE(task->GwMsgId.isEmpty());
    EXPECT_EQ(TQVScheduleEvent::PendingCount(), 1);
    if (!c.Tamper.isEmpty())
      QVTestExec(Con(), {c.Tamper});

    QVRecords().MailUserName = c.LoggedInAs;
    QString email, name;
    // The login itself works through the waiting tasks. Afterwards the count is 0 whatever the
    // outcome, so a refused task is not tried again at the next login.
    ASSERT_TRUE(TGW::LoginToGW(email, name));
    EXPECT_EQ(TQVScheduleEvent::PendingCount(), 0);
    const QString extId = Value(QStringLiteral("SELECT %1_EXT_ID").arg(col) + where);
    if (c.Made) {
      EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
      // The waiting object is updated in place, so a form that still holds it sees the id. The row
      // gets the same id, and the item can be fetched with it.
      EXPECT_FALSE(task->Dirty());
      ASSERT_FALSE(task->GwMsgId.isEmpty());
      EXPECT_EQ(extId, task->GwMsgId);
      EXPECT_TRUE(TGW::GetGWMessage(task->GwMsgId));
      if (c.OOKey < 0) {
        Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
        std::shared_ptr<TQVTask> read = Collaboration->GetQVTaskFromMsgID(task->GwMsgId);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->TaskKey(), Value(QStringLiteral("SELECT %1_KEY").arg(col) + where));
        EXPECT_EQ(read->Subject(), c.Subject);
      }
    } else {
      // The refused task leaves its row in place without an item id, and exactly one message names
      // its subject.
      EXPECT_TRUE(task->GwMsgId.isEmpty());
      EXPECT_EQ(extId, QString());
      EXPECT_EQ(shown, QStringList{TQVScheduleEvent::PendingRefusedText(c.Subject)});
    }
  }
  // Reconnecting the database replaces the filler the item was saved
  // through; the login after it does not post through the old one.
  QVRecords().MailUserName = QStringLiteral("Alice Example");
  TGW::Logout();
  TQVEventFormValues w;
  w.NAKey = 5;
  w.Subject = QStringLiteral("Left");
  w.StartDate = w.DueDate = QDate(2026, 6, 1);
  w.Priority = QStringLiteral("2");
  std::shared_ptr<TQVTask> left;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), w, left, error)) << error.toStdString();
  // The task was saved through the filler that this call replaces. The login must not use the old
  // pointer, so it refuses the task with the usual message, though the user and the row would have
  // passed.
  Datamod->CreateDataFiller();
  Datamod->DataFiller()->SetDBConnection(&Con());
  shown.clear();
  QString email, name;
  ASSERT_TRUE(TGW::LoginToGW(email, name));
  EXPECT_TRUE(left->GwMsgId.isEmpty());
  EXPECT_EQ(shown, QStringList{TQVScheduleEvent::PendingRefusedText(w.Subject)});

  // A login to another database's post office drops what still waits.
  TGW::Logout();
  std::shared_ptr<TQVTask> dropped;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), w, dropped, error)) << error.toStdString();
  // The pending count is 1 and not 2: the task refused just before is no longer waiting. The
  // fixture's login then empties the list without a message, in contrast to a refusal.
  EXPECT_EQ(TQVScheduleEvent::PendingCount(), 1);
  shown.clear();
  LogIn(QStringLiteral("alice"));
  EXPECT_EQ(TQVScheduleEvent::PendingCount(), 0);
  EXPECT_TRUE(dropped->GwMsgId.isEmpty());
  EXPECT_TRUE(shown.isEmpty());
  TWinUtils::SetMessageHandler(nullptr);
}

TEST_P(CollaborationSchedule, AnAppointmentKeepsItsDayAndAColleaguesCopyIsNotHisToSave)
{
  TQVEventFormValues v;
  v.TaskType = 11;
  v.NAKey = 5;
  v.Subject = QStringLiteral("Visit");
  v.Place = QStringLiteral("Office");
  v.StartDate = QDate(2026, 6, 1);
  v.StartTime = QTime(9, 0);
  v.EndTime = QTime(10, 0);
  std::shared_ptr<TQVTask> appt;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, appt, error)) << error.toStdString();
  // Day and hour are looked for separately in the stored text, so the character between them does
  // not matter. The end must have the start's day, as the form gives one date and two times.
  const QString begin = Value(QStringLiteral("SELECT EV_BEGIN_DATE FROM QV_EVENT"));
  const QString end = Value(QStringLiteral("SELECT EV_END_DATE FROM QV_EVENT"));
  EXPECT_TRUE(begin.startsWith(QStringLiteral("2026-06-01"))) << begin.toStdString();
  EXPECT_TRUE(end.startsWith(QStringLiteral("2026-06-01"))) << end.toStdString();
  EXPECT_TRUE(begin.contains(QStringLiteral("09:00"))) << begin.toStdString();
  EXPECT_TRUE(end.contains(QStringLiteral("10:00"))) << end.toStdString();

  // A copy in bob's mailbox, its "from" text forged to bob's own name.
  auto copy = TQVTask::Create();
  TQVScheduleEvent::FillTask(v, *copy);
  copy->SetTaskKey(Value(QStringLiteral("SELECT EV_KEY FROM QV_EVENT")));
  copy->CreateGWMessage();
  ASSERT_TRUE(copy->CreateTaskWithRecips({{QStringLiteral("Bob"), QStringLiteral("bob@example.test"), QString()}}));
  LogIn(QStringLiteral("bob"));
  QString bobs;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == v.Subject)
      bobs = r.Item.MessageId;
  ASSERT_FALSE(bobs.isEmpty());
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> received = Collaboration->GetQVTaskFromMsgID(bobs);
  ASSERT_TRUE(received);
  // Bob's name in the "from" text agrees with the user who is logged in. The refusal shows that
  // authorship is not decided by this text.
  received->Sender = QStringLiteral("Bob Example");
  TQVEventFormValues r;
  TQVScheduleEvent::LoadTask(*received, r);
  r.Subject = QStringLiteral("Taken over");
  EXPECT_FALSE(TQVScheduleEvent::Post(Filler(), r, received, error));
  EXPECT_EQ(error,
            QStringLiteral("You are the not the creator of this event; therefore, you are not authorized to modify it."));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_SUBJECT = 'Taken over'")), 0);
}

// An assignment writes a row and sends an item, and the two stand or fall together: if the send
// fails, the row, its link to the contact and the draft have to disappear again.
TEST_P(CollaborationSchedule, AnAssignedTaskReachesTheColleagueAndAFailedSendTakesItsRowBack)
{
  TQVEventFormValues v;
  v.TaskType = 4;
  v.NAKey = 5;
  v.Subject = QStringLiteral("Call the buyer");
  v.StartDate = QDate(2026, 6, 1);
  v.DueDate = QDate(2026, 6, 2);
  std::shared_ptr<TQVTask> task;
  QString error;
  EXPECT_FALSE(TQVScheduleEvent::Assign(Filler(), v, {}, task, error));
  EXPECT_EQ(error, QStringLiteral("A recipient must be selected before sending an event."));

  // A name the post office does not know: nothing stays behind.
  const auto live = [this] {
    // Counts the items not marked as deleted, since a withdrawn draft may still be listed in the
    // mailbox with that mark.
    int n = 0;
    for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
      n += r.Item.Deleted ? 0 : 1;
    return n;
  };
  const int before = live();
  // The name cannot be resolved, which is noticed when the item is addressed. Both tables are
  // checked because an event is stored with a second row that links it to the contact.
  EXPECT_FALSE(TQVScheduleEvent::Assign(Filler(), v, {{QStringLiteral("Nobody Known"), QString(), QString()}}, task,
                                        error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(task);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_EVENT")), 0);
  EXPECT_EQ(live(), before);

  // The recipient is given by name without an address; the post office resolves it. The error
  // pointer and the task are the ones of the failed try, which left task null.
  ASSERT_TRUE(TQVScheduleEvent::Assign(Filler(), v, {{QStringLiteral("Bob Example"), QString(), QString()}}, task,
                                       error))
      << error.toStdString();
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  const QString key = Value(QStringLiteral("SELECT EV_KEY FROM QV_EVENT"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TYPE FROM QV_EVENT")), QStringLiteral("4"));
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_CREATOR FROM QV_EVENT")), QVCreatorName());
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_EXT_ID FROM QV_EVENT")), task->GwMsgId);

  LogIn(QStringLiteral("bob"));
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> received;
  // Reads bob's copy through the program, so the keys checked next are those that travelled with
  // the item. They lead to alice's row, which is why saving through this copy has to be refused.
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == v.Subject)
      received = Collaboration->GetQVTaskFromMsgID(r.Item.MessageId);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->TaskKey(), key);
  EXPECT_EQ(received->NAKey(), QStringLiteral("5"));
  // Bob's copy is not his to save, even under alice's name text.
  TQVEventFormValues r;
  TQVScheduleEvent::LoadTask(*received, r);
  EXPECT_FALSE(TQVScheduleEvent::Post(Filler(), r, received, error));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
}

// Closing a received item may write to the event behind it, but only for the one who sent it. The
// cases go from a colleague's copy, through the user's own item with altered keys, to the
// untouched item and the copy that came back to his own inbox.
TEST_P(CollaborationSchedule, OnlyTheSendersCloseStoresAReceivedItemAndHostileCopiesWriteNothing)
{
  TQVEventFormValues v;
  v.TaskType = 4;
  v.NAKey = 5;
  v.Subject = QStringLiteral("Call the buyer");
  v.StartDate = QDate(2026, 6, 1);
  v.DueDate = QDate(2026, 6, 2);
  std::shared_ptr<TQVTask> task;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Assign(Filler(), v, {{QStringLiteral("Bob Example"), QString(), QString()}}, task,
                                       error))
      << error.toStdString();
  const QString completed = QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT");

  // Bob's copy, even with the "from" text forged to his own name.
  LogIn(QStringLiteral("bob"));
  // Makes bob the current user for the database side too. The event's creator remains alice, so
  // closing her item must still fail.
  QVRecords().MailUserName = QStringLiteral("Bob Example");
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> received;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == v.Subject)
      received = Collaboration->GetQVTaskFromMsgID(r.Item.MessageId);
  ASSERT_TRUE(received);
  received->Sender = QStringLiteral("Bob Example");
  EXPECT_FALSE(TQVScheduleEvent::CloseReceived(Filler(), received, true, error));
  EXPECT_EQ(error,
            QStringLiteral("You are the not the creator of this event; therefore, you are not authorized to modify it."));
  EXPECT_EQ(Value(completed), QStringLiteral("0"));

  // Bob's own assignment with keys he rewrote: each refused.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_SUBJECT, EV_CREATOR, EV_TASKCOMPLETED, "
                                    "EV_CONTROL) VALUES (900, 4, 'Ben''s own', 'Bob Example', 0, 'ev-900')"),
                     QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_NA_KEY, NE_EV_KEY, NE_CONTROL) VALUES (900, 6, "
                                    "900, 'ne-900')")});
  std::shared_ptr<TQVTask> own;
  // Bob's own assignment, so that in the cases below the creator is right and the altered key is
  // the one reason to refuse.
  ASSERT_TRUE(TQVScheduleEvent::Assign(Filler(), v, {{QStringLiteral("Carol Example"), QString(), QString()}}, own,
                                       error))
      << error.toStdString();
  const QString ownKey = own->TaskKey();
  struct TCase
  {
    const char *What;
    QString TaskKey, NAKey, DbUNC;
  };
  const TCase cases[] = {
      {"another contact's event", QStringLiteral("900"), QStringLiteral("5"), QString()},
      {"another database", ownKey, QStringLiteral("5"), QStringLiteral("Other 2020-01-01")},
      {"a contact key that is no number", ownKey, QStringLiteral("five"), QString()},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    std::shared_ptr<TQVTask> hostile = Collaboration->GetQVTaskFromMsgID(own->GwMsgId);
    ASSERT_TRUE(hostile);
    hostile->SetTaskKey(c.TaskKey);
    hostile->SetNAKey(c.NAKey);
    // An empty DbUNC in the table means "leave the item's own value", so those rows fail because
    // of their contact or event key.
    if (!c.DbUNC.isEmpty())
      hostile->SetDbUNC(c.DbUNC);
    EXPECT_FALSE(TQVScheduleEvent::CloseReceived(Filler(), hostile, true, error));
    EXPECT_FALSE(error.isEmpty());
    // Looks at all events, so completing a different row than the one aimed at would be noticed as
    // well.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_TASKCOMPLETED <> 0")), 0);
  }
  // His untouched own copy is his to complete.
  std::shared_ptr<TQVTask> mine = Collaboration->GetQVTaskFromMsgID(own->GwMsgId);
  ASSERT_TRUE(mine);
  // The keys are set to the right values in the same way as the wrong ones before. The success
  // thus shows that the refusals came from the values and not from the setting of them.
  mine->SetTaskKey(ownKey);
  mine->SetNAKey(QStringLiteral("5"));
  mine->SetDbUNC(own->DbUNC());
  EXPECT_TRUE(TQVScheduleEvent::CloseReceived(Filler(), mine, true, error)) << error.toStdString();
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT WHERE EV_KEY = ") + ownKey),
            QStringLiteral("1"));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_TASKCOMPLETED <> 0")), 1);

  // The copy that came back to his own inbox is his too; closing it keeps
  // the event on the item it was made for.
  std::shared_ptr<TQVTask> back;
  // Alice's assignment lies in the same inbox with the same subject, so the sender has to be
  // compared too.
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.BoxType == mboxIncoming && r.Item.Sender.compare(QLatin1String("bob"), Qt::CaseInsensitive) == 0 &&
        r.Item.Subject == v.Subject)
      back = Collaboration->GetQVTaskFromMsgID(r.Item.MessageId);
  ASSERT_TRUE(back);
  ASSERT_NE(back->GwMsgId, own->GwMsgId);
  // This copy has an id of its own but names the same event. Storing its id would cut the event
  // off from the item it was made for, so the row has to keep the old one.
  EXPECT_TRUE(TQVScheduleEvent::CloseReceived(Filler(), back, false, error)) << error.toStdString();
  EXPECT_EQ(Value(QStringLiteral("SELECT EV_EXT_ID FROM QV_EVENT WHERE EV_KEY = ") + ownKey), own->GwMsgId);
}

// An item posted with an opportunity key is stored in the opportunity's table alone, unlike a task
// saved in Outlook, which also writes a row for the contact. Reading the item back must lead to
// the same table, or completing it would miss the row.
TEST_P(CollaborationSchedule, AnOpportunityItemKeepsItsRowWithTheOpportunity)
{
  TQVEventFormValues v;
  v.NAKey = 5;
  v.OOKey = 7;
  v.Subject = QStringLiteral("Prepare the licence offer");
  v.StartDate = QDate(2026, 6, 1);
  v.DueDate = QDate(2026, 6, 1);
  std::shared_ptr<TQVTask> task;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, task, error)) << error.toStdString();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_EVENT WHERE OE_OO_KEY = 7")), 1);
  // The item carries the opportunity's key as text; LoadTask turns it back into OOKey, and that
  // tells Post which table to update.
  EXPECT_EQ(task->RRFKey(), QStringLiteral("7"));
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> read = Collaboration->GetQVTaskFromMsgID(task->GwMsgId);
  ASSERT_TRUE(read);
  TQVEventFormValues again;
  TQVScheduleEvent::LoadTask(*read, again);
  EXPECT_EQ(again.OOKey, 7);
  again.Completed = true;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), again, read, error)) << error.toStdString();
  EXPECT_EQ(Value(QStringLiteral("SELECT OE_TASKCOMPLETED FROM QV_OPPORTUNITY_EVENT")), QStringLiteral("1"));
}

TEST_P(CollaborationSchedule, SavingAnExistingItemNeedsTheModifyRight)
{
  TQVEventFormValues v;
  v.NAKey = 5;
  v.Subject = QStringLiteral("Send the offer");
  v.StartDate = QDate(2026, 6, 1);
  v.DueDate = QDate(2026, 6, 1);
  std::shared_ptr<TQVTask> task;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, task, error)) << error.toStdString();
  // The filler takes ownership of the rights model. The plain pointer is kept so that the test can
  // change the rights afterwards.
  auto owned = std::make_unique<TFakeFillerRights>();
  TFakeFillerRights *rights = owned.get();
  Filler()->SetRightsModel(std::move(owned));
  // Switched on after the first Post, so the task could be created without rights; from here on
  // contact 5 is read-only.
  Con().SetSecurity(true);
  rights->ReadOnly = {5};
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Filler());
  std::shared_ptr<TQVTask> read = Collaboration->GetQVTaskFromMsgID(task->GwMsgId);
  ASSERT_TRUE(read);
  TQVEventFormValues again;
  TQVScheduleEvent::LoadTask(*read, again);
  again.Subject = QStringLiteral("Read only");
  again.Completed = true;
  EXPECT_FALSE(TQVScheduleEvent::Post(Filler(), again, read, error));
  EXPECT_EQ(error, TQVScheduleEvent::ModifyRightText(QVCreatorName()));
  // Closing goes another way than posting and needs the same right, with the same text. The count
  // below covers both ways, by the completion and by the subject.
  EXPECT_FALSE(TQVScheduleEvent::CloseReceived(Filler(), read, true, error));
  EXPECT_EQ(error, TQVScheduleEvent::ModifyRightText(QVCreatorName()));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT WHERE EV_TASKCOMPLETED <> 0 OR EV_SUBJECT = 'Read "
                                 "only'")),
            0);
  rights->ReadOnly.clear();
  // The same values and the same task pass once the right is given, so the refusal has left the
  // task usable.
  EXPECT_TRUE(TQVScheduleEvent::Post(Filler(), again, read, error)) << error.toStdString();
}

// Reads the calendar text of a stored appointment with libical, independently of the program's own
// reader, and compares the hours in local time. An hour written in one zone and labelled with
// another would show here.
TEST_P(CollaborationSchedule, AnAppointmentsItemCarriesItsHourInTheCalendarText)
{
  TQVEventFormValues v;
  v.TaskType = 11;
  v.NAKey = 5;
  v.Subject = QStringLiteral("Visit");
  v.StartDate = QDate(2026, 6, 1);
  v.StartTime = QTime(9, 0);
  v.EndTime = QTime(10, 0);
  std::shared_ptr<TQVTask> appt;
  QString error;
  ASSERT_TRUE(TQVScheduleEvent::Post(Filler(), v, appt, error)) << error.toStdString();
  TQVMailItem stored;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), appt->GwMsgId, stored, error)) << error.toStdString();
  const QByteArray text = TQVMailItemText::ToText(stored);
  icalcomponent *root = icalparser_parse_string(text.constData());
  ASSERT_NE(root, nullptr) << text.constData();
  // The text may be a complete calendar or a bare event. In a calendar the first real component is
  // taken, which passes over time zone definitions.
  icalcomponent *event = icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT
                             ? icalcomponent_get_first_real_component(root)
                             : root;
  ASSERT_NE(event, nullptr);
  const icaltimetype start = icalcomponent_get_dtstart(event);
  const icaltimetype end = icalcomponent_get_dtend(event);
  // The hours as the item's own clock shows them, whatever zone it names.
  const QDateTime localStart = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(start, start.zone));
  const QDateTime localEnd = QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(end, end.zone));
  // Freed after the conversions, because start and end may point to a time zone that belongs to
  // the parsed calendar. The QDateTime values no longer depend on it.
  icalcomponent_free(root);
  EXPECT_EQ(localStart, QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
  EXPECT_EQ(localEnd, QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
}

// Sends a phone message and checks its three sides: the history filed for the caller, the text a
// foreign mail reader shows, and the values bob's window loads. The history may be written only
// after the send has succeeded.
TEST_P(CollaborationSchedule, APhoneMessageIsFiledOnlyOnceSentAndShowsWhereItCameFrom)
{
  TQVWhileOutValues v;
  v.NAKey = 5;
  v.Caller = QStringLiteral("Ann Able");
  v.Phone = QStringLiteral("555-1 (Work)");
  v.PriorityIndex = 2;
  v.Boxes[wobTelephoned] = true;
  v.Boxes[wobUrgent] = true;
  v.Note = QStringLiteral("Please ring back");
  const QDateTime created(QDate(2026, 6, 1), QTime(9, 30));
  QString id, error;
  const QString histories = QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY");
  // Counts the phone messages in alice's mailbox that are not marked as deleted, so that a draft
  // left behind by a failed send would be seen.
  const auto drafts = [this] {
    int n = 0;
    for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
      n += !r.Item.Deleted && r.Item.ClassName == QLatin1String(kQVPhoneClass) ? 1 : 0;
    return n;
  };
  EXPECT_FALSE(TQVWhileOut::Send(Filler(), v, {}, created, id, error));
  EXPECT_EQ(error, QStringLiteral("A recipient must be selected before sending an event."));
  // A recipient the post office does not know: nothing filed, no draft left.
  EXPECT_FALSE(
      TQVWhileOut::Send(Filler(), v, {{QStringLiteral("Nobody Known"), QString(), QString()}}, created, id, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Count(histories), 0);
  EXPECT_EQ(drafts(), 0);

  // The serial counts the transactions of the post office's connection. The difference over one
  // send tells whether draft, content and sending were bundled.
  TQVADOConnection &po = *TGW::Session()->PostOffice()->Connection();
  const quint64 transactions = po.TransactionSerial();
  ASSERT_TRUE(
      TQVWhileOut::Send(Filler(), v, {{QStringLiteral("Bob Example"), QString(), QString()}}, created, id, error))
      << error.toStdString();
  // If the post office shares the connection with the contact database, work on the contact's
  // history goes over it as well, so the number says something about the mail only when the
  // connections differ.
  if (&po != Filler()->DBConnection())
    EXPECT_EQ(po.TransactionSerial() - transactions, 1u) << "the draft, its filling and its sending: one transaction";
  ASSERT_EQ(Count(histories), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_TYPE FROM QV_HISTORY")), QStringLiteral("17"));
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_NA_KEY FROM QV_HISTORY")), QStringLiteral("5"));
  // The history keeps the id of the sent message, and HistoryMessage later finds the message by
  // it.
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_MSGINFO FROM QV_HISTORY")), id);
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_SUBJECT FROM QV_HISTORY")),
            QStringLiteral("Ann Able called from 555-1 (Work)"));

  QString bobs;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.ClassName == QLatin1String(kQVPhoneClass))
      bobs = r.Item.MessageId;
  ASSERT_FALSE(bobs.isEmpty());
  // A mail reader without the program sees the note and the notice.
  {
    TMimeRead mime(*PO, QStringLiteral("bob"), bobs);
    ASSERT_NE(mime.Message, nullptr);
    GMimeObject *body = g_mime_message_get_body(mime.Message);
    ASSERT_TRUE(body && GMIME_IS_TEXT_PART(body));
    // The returned text is a new allocation that the caller has to release with g_free; it is
    // copied into a QString first.
    char *plain = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
    // Line ends as the reader gives them.
    const QString shown = QString::fromUtf8(plain).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    g_free(plain);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Please ring back\n######################\n")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nThis is a Custom Quorvane Message.\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("\nThis message could contain custom information not visible without "
                                              "Quorvane Installed.Contact your System Admin to install Quorvane.\n"
                                              "######################\n")));
  }

  // Bob reads it: exactly the ticked boxes, and who really sent it even
  // when the payload names someone else.
  LogIn(QStringLiteral("bob"));
  TGWApiMessagePtr message = TGW::GetGWMessage(bobs);
  ASSERT_TRUE(message);
  // Replaces the payload on bob's copy with one that names Carol as the sender. Load has to take
  // From from the message itself, while caller, phone and boxes still come from the payload.
  TQVWhileOutValues forged = v;
  TGW::CreateFillCustField(QLatin1String(kQVDataField), TQVWhileOut::Payload(forged, QStringLiteral("Carol Example")),
                           message);
  TQVWhileOutValues r;
  ASSERT_TRUE(TQVWhileOut::Load(message, r));
  EXPECT_EQ(r.From, QStringLiteral("Alice Example"));
  EXPECT_EQ(r.NAKey, 5);
  EXPECT_EQ(r.Phone, v.Phone);
  EXPECT_EQ(r.PriorityIndex, 2);
  for (int box = 0; box < wobCount; ++box)
    EXPECT_EQ(r.Boxes[box], box == wobTelephoned || box == wobUrgent) << box;
  // Loading the message for display also marks it as opened for the sender to see.
  EXPECT_TRUE(message->Item().Opened);
  // A caller key that is no number names no contact.
  TGW::CreateFillCustField(QLatin1String(kQVDataField), QStringLiteral("[QV Message Data]\r\nZEBDBID=5 OR 1=1\r\n"),
                           message);
  // Loads into the same r as before. That the boxes are false again, and the contact is -1 instead
  // of 5, shows that Load resets old values which the new payload does not give.
  ASSERT_TRUE(TQVWhileOut::Load(message, r));
  EXPECT_EQ(r.NAKey, -1);
  for (int box = 0; box < wobCount; ++box)
    EXPECT_FALSE(r.Boxes[box]) << box;
}

// The note of a phone message can be edited from its history. SaveNoteBack returns true only if it
// wrote, so an unchanged note and a refused right both give false, and the stored text is read to
// tell what happened.
TEST_P(CollaborationSchedule, APhoneMessagesNoteGoesBackToItsHistoryOnlyWhenChangedAndAllowed)
{
  TQVWhileOutValues v;
  v.NAKey = 5;
  v.Caller = QStringLiteral("Ann Able");
  v.RtfNote = QStringLiteral("{\\rtf1 first}");
  QString id, error;
  ASSERT_TRUE(TQVWhileOut::Send(Filler(), v, {{QStringLiteral("Bob Example"), QString(), QString()}},
                                QDateTime::currentDateTime().addSecs(-60), id, error))
      << error.toStdString();
  const int hiKey = Value(QStringLiteral("SELECT HI_KEY FROM QV_HISTORY")).toInt();
  // The note lies in a table of its own and is reached through the history's note key.
  const QString note = QStringLiteral("SELECT NO_NOTE FROM QV_NOTE INNER JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY");
  int naKey = -1;
  QString msgInfo;
  ASSERT_TRUE(TQVWhileOut::HistoryMessage(Filler(), hiKey, naKey, msgInfo));
  EXPECT_EQ(naKey, 5);
  EXPECT_EQ(msgInfo, id);
  // A key for which there is no history gives false.
  EXPECT_FALSE(TQVWhileOut::HistoryMessage(Filler(), hiKey + 100, naKey, msgInfo));

  EXPECT_FALSE(TQVWhileOut::SaveNoteBack(Filler(), hiKey, v.RtfNote));
  // The line break the payload drops after the last line is no change.
  EXPECT_FALSE(TQVWhileOut::SaveNoteBack(Filler(), hiKey, v.RtfNote + QStringLiteral("\r\n")));
  auto owned = std::make_unique<TFakeFillerRights>();
  TFakeFillerRights *rights = owned.get();
  Filler()->SetRightsModel(std::move(owned));
  Con().SetSecurity(true);
  rights->ReadOnly = {5};
  EXPECT_FALSE(TQVWhileOut::SaveNoteBack(Filler(), hiKey, QStringLiteral("{\\rtf1 second}")));
  // Still the first text: the right to modify contact 5 is checked before the note is written.
  EXPECT_EQ(Value(note), v.RtfNote);
  // The stand-in rights stop at the item check; the history rows are read
  // on an open database again.
  Con().SetSecurity(false);
  EXPECT_TRUE(TQVWhileOut::SaveNoteBack(Filler(), hiKey, QStringLiteral("{\\rtf1 second}")));
  EXPECT_EQ(Value(note), QStringLiteral("{\\rtf1 second}"));
}

// ---------------------------------------------------- the mail windows' logic

// Makes each contact's address row its primary e-mail: contact key and
// address key.
void MakePrimaryEmails(TQVADOConnection &aCon, const QList<QPair<int, int>> &aPairs)
{
  // The primary row's own key is the contact key times ten, so contact 5 gets key 50 and control
  // 'pr-50'. A contact may therefore appear once in a call, and the rows are not to be mixed with
  // others that use these keys.
  QStringList sql;
  for (const auto &[contact, address] : aPairs)
    sql << QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_TYPE, PR_AD_PH_KEY, PR_CONTROL) VALUES "
                          "(%1, %2, 101, %3, 'pr-%1')")
               .arg(contact * 10)
               .arg(contact)
               .arg(address);
  QVTestExec(aCon, sql);
}

TEST(TReceiveEmailCore, AttachmentNamesAreCleanAndProgramsAreOnlySaved)
{
  struct TCase
  {
    const char *Given;
    const char *Clean;
    bool Runnable;
    QByteArray Data;
  };
  // A file counts as a program by its name or by its content. "run.sh" and "Start.DESKTOP" are
  // caught by the ending, whatever its case; "tool", "notes.txt" and "open.me" by their first
  // bytes. Cleaning takes the last path part and drops leading dots and control characters, so
  // "../../.bashrc" becomes "bashrc".
  const TCase cases[] = {
      {"../../.bashrc", "bashrc", false, "alias ls=rm"},
      {"a/b.txt", "b.txt", false, "text"},
      {"..", "", false, ""},
      {"re\x01port.pdf", "report.pdf", false, "%PDF"},
      {"report.docx", "report.docx", false, "PK"},
      {"run.sh", "run.sh", true, "echo hi"},
      {"tool", "tool", true, QByteArray("\x7f" "ELF\x02\x01", 6)},
      {"notes.txt", "notes.txt", true, "#!/bin/sh\nrm -rf ~"},
      {"open.me", "open.me", true, "[Desktop Entry]\nExec=sh"},
      {"Start.DESKTOP", "Start.DESKTOP", true, "x"},
  };
  QStringList opened;
  // Stands for the desktop's opening of a file. It is called with the temporary copy, and the
  // number of calls shows whether a file was handed on.
  const TReceiveEmailCore::TOpener opener = [&](const QUrl &aUrl) {
    opened << aUrl.toLocalFile();
    return true;
  };
  QTemporaryDir chosen;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Given);
    const QString given = QString::fromUtf8(c.Given);
    EXPECT_EQ(TReceiveEmailCore::CleanFileName(given), QString::fromUtf8(c.Clean));
    EXPECT_EQ(TReceiveEmailCore::IsRunnable(given, c.Data), c.Runnable);
    const int before = int(opened.size());
    // A program is refused and the opener is not called; the file can still be saved, as the next
    // step does for programs too.
    EXPECT_EQ(TReceiveEmailCore::OpenAttachment(given, c.Data, opener), !c.Runnable);
    EXPECT_EQ(int(opened.size()), before + (c.Runnable ? 0 : 1));
    // Saving under the proposed (clean) name stays in the chosen folder;
    // a name the user types is cleaned too.
    if (*c.Clean)
      EXPECT_TRUE(TReceiveEmailCore::SaveTo(chosen.filePath(QString::fromUtf8(c.Clean)), c.Data));
  }
  // Not a proposed name but one the user might type; it too loses its leading dot, which is why
  // "profile" appears in the list below.
  EXPECT_TRUE(TReceiveEmailCore::SaveTo(chosen.filePath(QStringLiteral(".profile")), "x"));
  // Without an opener nothing is handed on.
  EXPECT_FALSE(TReceiveEmailCore::OpenAttachment(QStringLiteral("report.pdf"), "%PDF", {}));
  const QString folder = TReceiveEmailCore::PrivateTempFolder();
  // The folder holds copies of received attachments, so group and others may have no rights on it
  // at all: the masked permissions have to be empty.
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  for (const QString &path : opened)
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
  // Two openings of one name give two files, both keeping ".docx".
  const QStringList docx = opened.filter(QStringLiteral(".docx"));
  // Exactly one row of the table ends in ".docx". Its copy must survive the second one of the same
  // name, and the ending must stay at the end, because the desktop picks the application by it.
  ASSERT_EQ(docx.size(), 1);
  const QString second = TReceiveEmailCore::WriteTempCopy(QStringLiteral("report.docx"), "PK");
  EXPECT_NE(second, docx.first());
  EXPECT_TRUE(second.endsWith(QLatin1String(".docx")));
  EXPECT_TRUE(QFileInfo::exists(docx.first()));
  // Only clean names landed in the chosen folder, nothing beside it.
  QStringList saved = QDir(chosen.path()).entryList(QDir::Files | QDir::Hidden);
  saved.sort();
  EXPECT_EQ(saved, (QStringList{QStringLiteral("Start.DESKTOP"), QStringLiteral("b.txt"), QStringLiteral("bashrc"),
                                QStringLiteral("notes.txt"), QStringLiteral("open.me"), QStringLiteral("profile"),
                                QStringLiteral("report.docx"),
                                QStringLiteral("report.pdf"), QStringLiteral("run.sh"), QStringLiteral("tool")}));
}

// Takes the send window's logic through a whole mail: recipients by key, attachments, links,
// status texts and the question on closing. It then checks the filed history, bob's copy and the
// message as a MIME reader sees it.
TEST_P(CollaborationMail, TheSendWindowsMailReachesTheColleagueAndFilesOneHistory)
{
  // Contact 8 has a primary address without an "@". It has to be turned away by the check of the
  // address, not for lack of one.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (8, 'Dan Dot', "
                                    "'2026-01-15 10:00:00', 1, 'guid-8', 0, 1)"),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                    "AD_RO, AD_CONTROL) VALUES (3, 8, 'Email', '', 'dan.example.test', 0, 'ad-3')")});
  MakePrimaryEmails(Con(), {{5, 1}, {8, 3}});
  TSendEmailCore send(Filler());
  // Three keys, three outcomes: 5 becomes a recipient, 8 gives an error line with its name and
  // address, and "x", which is no key, is passed over without an error.
  send.AddRecipsByKeys({QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("x")});
  ASSERT_EQ(send.RecipList.size(), 1);
  EXPECT_EQ(send.RecipientLines(), QStringList{QStringLiteral("To: Ann Able {bob@example.test}")});
  ASSERT_EQ(send.RecipError.size(), 1);
  EXPECT_EQ(send.RecipError.first().NAKey, 8);
  EXPECT_EQ(send.RecipError.first().Text,
            QStringLiteral("The email address \"dan.example.test\" belonging to \"Dan Dot\" could not be added to the "
                           "Email, because the email address is invalid."));

  QTemporaryDir files;
  for (const char *n : {"first.txt", "second.txt", "third.txt"}) {
    QFile f(files.filePath(QLatin1String(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("bytes of ") + n);
    f.close();
    send.AddAttachment(f.fileName());
  }
  // Removing closes the gap: after index 0 is gone, the list is second, third, so index 1 is the
  // third file and "second.txt" remains.
  send.RemoveAttachment(0);
  send.RemoveAttachment(1); // the former third
  EXPECT_EQ(send.MsgObj.AttachList, QStringList{files.filePath(QStringLiteral("second.txt"))});
  // The key 112 ends in 12. Adding 12 must still work, so the check for duplicates has to compare
  // whole keys rather than search for the text; the second link with 12 is then refused.
  EXPECT_TRUE(send.AddLink(112, QStringLiteral("Big Co")));
  EXPECT_TRUE(send.AddLink(12, QStringLiteral("Small Co")));
  EXPECT_FALSE(send.AddLink(12, QStringLiteral("Small Co")));
  EXPECT_EQ(send.StatusTexts(QDate(2026, 3, 4)).mid(1),
            (QStringList{QStringLiteral("1 Recipient"), QStringLiteral("1 Attachment"),
                         QStringLiteral("2 Quorvane Links")}));
  EXPECT_FALSE(send.MayCloseWithoutAsking(QStringLiteral("Offer"), QString()));
  EXPECT_TRUE(send.MayCloseWithoutAsking(QString(), QStringLiteral("  ")));

  ASSERT_TRUE(send.Send(QStringLiteral("Offer"), QStringLiteral("See the offer."), QStringLiteral("{\\rtf1 x}")))
      << (send.MsgObj.RecipError.isEmpty() ? "" : send.MsgObj.RecipError.first().Text.toStdString());
  // The same subject needed a question before the send. Once the mail is sent there is nothing
  // left to lose, so the window may close.
  EXPECT_TRUE(send.MayCloseWithoutAsking(QStringLiteral("Offer"), QString()));
  // Two links and one recipient, but a single history: it is filed for the recipient, and linked
  // contacts get none.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 5 AND HI_TYPE = 1")), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_MSGINFO FROM QV_HISTORY")), send.MsgObj.MessageId);

  LogIn(QStringLiteral("bob"));
  QString bobsId;
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("bob"))))
    if (r.Item.ClassName == QLatin1String(kQVMailClass))
      bobsId = r.Item.MessageId;
  TMessageClass read;
  ASSERT_TRUE(read.GetMessage(bobsId));
  EXPECT_EQ(read.Subject, QStringLiteral("Offer"));
  EXPECT_EQ(read.ZEBDbName, QStringLiteral("Sales"));
  ASSERT_EQ(read.Links().size(), 2);
  EXPECT_EQ(read.Links().at(1).NAKey, 12);
  TQVMailAttachment attachment;
  ASSERT_TRUE(read.RetrieveAttachment(0, attachment));
  // A second attachment either does not exist or repeats "second.txt"; neither of the two removed
  // files may turn up.
  EXPECT_FALSE(read.RetrieveAttachment(1, attachment) && attachment.FileName != QLatin1String("second.txt"));
  EXPECT_EQ(attachment.FileName, QStringLiteral("second.txt"));
  EXPECT_EQ(attachment.Data, QByteArray("bytes of second.txt"));
  EXPECT_EQ(TReceiveEmailCore::StatusTexts(read).mid(2),
            (QStringList{QStringLiteral("1 Attachment"), QStringLiteral("2 Quorvane Links")}));

  // A MIME reader finds the subject and the attachment's bytes.
  TMimeRead mime(*PO, QStringLiteral("bob"), bobsId);
  ASSERT_NE(mime.Message, nullptr);
  GMimeMessage *message = mime.Message;
  EXPECT_STREQ(g_mime_message_get_subject(message), "Offer");
  QByteArray found;
  // The callback is a plain C function pointer, so the lambda captures nothing and the result goes
  // out through the data pointer.
  g_mime_message_foreach(
      message,
      [](GMimeObject *, GMimeObject *aPart, gpointer aData) {
        if (!GMIME_IS_PART(aPart))
          return;
        const char *name = g_mime_part_get_filename(GMIME_PART(aPart));
        // Parts without a file name, such as the body, give null here and have to be passed over
        // before the names are compared.
        if (!name || QByteArray(name) != "second.txt")
          return;
        // Writing the content through the wrapper undoes the transfer encoding, so the bytes can
        // be compared with those of the file. The byte array belongs to the stream and is copied
        // before the stream is released.
        GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(aPart));
        GMimeStream *out = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(content, out);
        GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
        *static_cast<QByteArray *>(aData) = QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
        g_object_unref(out);
      },
      &found);
  EXPECT_EQ(found, QByteArray("bytes of second.txt"));
}

// With security on, contact 6 may be read but not modified and contact 7 may not be read. Mailing
// needs the right to modify, as a history is filed for the recipient; opening a link needs just
// the right to read.
TEST_P(CollaborationMail, RightsDecideRecipientsAndLinksAndAFailedSendKeepsEverything)
{
  auto owned = std::make_unique<TFakeFillerRights>();
  TFakeFillerRights *rights = owned.get();
  Filler()->SetRightsModel(std::move(owned));
  Con().SetSecurity(true);
  rights->ReadOnly = {6};
  rights->Unreadable = {7};

  // The test mode's own log, started afresh.
  QFile::remove(QVLogFolder() + QStringLiteral("Security.vzl"));
  // Counts the refusals logged for contact 6. A log that cannot be opened counts as 0, typed as
  // qsizetype so that both returns of the lambda have the same type.
  const auto refusals = [] {
    QFile log(QVLogFolder() + QStringLiteral("Security.vzl"));
    if (!log.open(QIODevice::ReadOnly))
      return qsizetype(0);
    return QString::fromUtf8(log.readAll()).count(QLatin1String("create histories for \"Ben Bold\""));
  };
  MakePrimaryEmails(Con(), {{5, 1}, {6, 2}});
  TSendEmailCore send(Filler());
  send.AddRecipsByKeys({QStringLiteral("5"), QStringLiteral("6")});
  ASSERT_EQ(send.RecipList.size(), 1);
  EXPECT_TRUE(send.RecipError.isEmpty()) << "a refusal is no error line";
  // Mailing one contact: the right first, then the primary address.
  QString why;
  EXPECT_TRUE(send.MayMailContact(5, why));
  // Contact 6 does have a primary address, so this refusal comes from the right. Contact 9,
  // further down, is refused for lack of an address.
  EXPECT_FALSE(send.MayMailContact(6, why));
  EXPECT_EQ(why, QStringLiteral("The current user, \"cn=clerk,o=test\" has not been given access to modify this "
                                "contact.  Please contact your Quorvane Administrator to obtain access to modify this "
                                "contact."));
  EXPECT_FALSE(send.MayMailContact(9, why)) << "no primary address";
  EXPECT_TRUE(why.startsWith(QLatin1String("This contact does not have a Primary Email Address.")));
  // One entry, from AddRecipsByKeys. Asking with MayMailContact returned its reason to the caller
  // and added no second entry of this kind.
  EXPECT_EQ(refusals(), 1);

  // Links: read right per contact, and only from the mail's own database.
  bool mayOpen = true;
  EXPECT_EQ(TReceiveEmailCore::LinkCaption(Filler(), TQVMailLink::Parse(QStringLiteral("6|#|Ben Bold")), &mayOpen),
            QStringLiteral("Ben Bold"));
  // Contact 6 is read-only, and that is enough for a link. For contact 7 the caption itself is
  // replaced, so the name in the mail is not shown as a link that could be opened.
  EXPECT_TRUE(mayOpen);
  EXPECT_EQ(TReceiveEmailCore::LinkCaption(Filler(), TQVMailLink::Parse(QStringLiteral("7|#|Cid Cole")), &mayOpen),
            QStringLiteral("Error: Access to this contact is denied."));
  EXPECT_FALSE(mayOpen);
  QString message;
  EXPECT_TRUE(TReceiveEmailCore::LinksOpenHere(QStringLiteral("Sales"), QStringLiteral("Sales"), message));
  // The names are compared exactly: a trailing blank makes another database of it, and the message
  // repeats the name with the blank.
  EXPECT_FALSE(TReceiveEmailCore::LinksOpenHere(QStringLiteral("Sales"), QStringLiteral("Sales "), message));
  EXPECT_EQ(message,
            QStringLiteral("The Quorvane link you have selected is for the \"Sales \" database and can not be opened."));

  // The mail system gone: nothing sent, nothing filed, all input kept.
  send.AddLink(5, QStringLiteral("Ann Able"));
  TGW::Logout();
  // The send fails at once without a login. What the user entered is still there for another try,
  // and closing still needs a question because the mail has not gone out.
  EXPECT_FALSE(send.Send(QStringLiteral("Offer"), QStringLiteral("Body"), QString()));
  EXPECT_FALSE(send.SentCalled());
  EXPECT_EQ(send.RecipList.size(), 1);
  EXPECT_EQ(send.MsgObj.LinksList.size(), 1);
  EXPECT_FALSE(send.MayCloseWithoutAsking(QStringLiteral("Offer"), QStringLiteral("Body")));
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), 0);
}

// A recipient outside the post office, as the send window adds one.
TQVRecipCont OutsideRecipient()
{
  // The key -10 stands for a typed address, so no history is filed for it and no contact is looked
  // up.
  TQVRecipCont outside;
  outside.NAKey = -10;
  outside.ConType = 100;
  outside.Email = QStringLiteral("alice.patel@fernhill.example");
  outside.DisplayName = QStringLiteral("Alice Patel");
  return outside;
}

TEST_P(CollaborationMail, MailToAnOutsideAddressWaitsInTheOutboxAndSaysSo)
{
  // No prefix set by the user: the login takes outside addresses all the same.
  TQVRegRdr().SetINetMailSetting(QString());
  // Logs in again after the setting was cleared, so that the session takes its prefix from this
  // login and not from an earlier state.
  LogIn(QStringLiteral("alice"));
  TSendEmailCore send(Filler());
  send.RecipList << OutsideRecipient();
  // The send succeeds although no delivery has taken place. WaitingInOutbox is how the window
  // learns which addresses are still undelivered, written as the user entered them.
  ASSERT_TRUE(send.Send(QStringLiteral("Offer"), QStringLiteral("Body"), QString()))
      << (send.MsgObj.RecipError.isEmpty() ? std::string() : send.MsgObj.RecipError.first().Text.toStdString());
  EXPECT_TRUE(send.MsgObj.RecipError.isEmpty());
  EXPECT_EQ(send.WaitingInOutbox, QStringList{QStringLiteral("alice.patel@fernhill.example")});
}

TEST_P(CollaborationMail, MailToAnOutsideAddressGoesThroughTheSmtpServerTheOptionsName)
{
  TQVRegRdr().SetINetMailSetting(QString());
  LogIn(QStringLiteral("alice"));
  // What the program's SMTP server would be handed; the second run's
  // server refuses.
  QStringList handed;
  QByteArray message;
  bool refuse = false;
  TQVTestCollaborationHost host;
  // Naming a server is what makes the program deliver outside mail itself; in the test before,
  // without one, the same mail stayed in the outbox.
  host.On.OutsideMailServer = [] { return QStringLiteral("smtp.example.test"); };
  host.On.SendOutsideMail = [&](const QString &aFrom, const QStringList &aTo, const QByteArray &aMessage,
                                QString &aError) {
    // The refusal returns before anything is noted, so handed and message keep the values of the
    // first run.
    if (refuse) {
      aError = QStringLiteral("550 relay denied");
      return false;
    }
    handed << aFrom << aTo;
    message = aMessage;
    return true;
  };
  const auto send = [](const QString &aSubject, TSendEmailCore &aCore) {
    aCore.RecipList << OutsideRecipient();
    return aCore.Send(aSubject, QStringLiteral("Body"), QString());
  };
  const auto outbox = [](TSendEmailCore &aCore) {
    // Asks the post office which addresses of this mail are still undelivered, as a check
    // independent of the lists the send logic fills.
    return aCore.MsgObj.MailObject->Account()->Store()->PostOffice->UndeliveredAddresses(aCore.MsgObj.MessageId);
  };

  TSendEmailCore taken(Filler());
  ASSERT_TRUE(send(QStringLiteral("Offer"), taken));
  EXPECT_EQ(taken.SentThroughSmtp, QStringList{QStringLiteral("alice.patel@fernhill.example")});
  EXPECT_TRUE(taken.WaitingInOutbox.isEmpty());
  EXPECT_EQ(taken.SmtpProblem, QString());
  // The address as the user wrote it, without the gateway's prefix, in the
  // envelope and in the message.
  ASSERT_EQ(handed.size(), 2);
  EXPECT_EQ(handed.at(1), QStringLiteral("alice.patel@fernhill.example"));
  EXPECT_TRUE(message.contains("alice.patel@fernhill.example")) << message.toStdString();
  EXPECT_FALSE(message.contains("SMTP:alice.patel")) << message.toStdString();
  EXPECT_TRUE(message.contains("Offer")) << message.toStdString();
  // It left the outbox.
  EXPECT_TRUE(outbox(taken).isEmpty());
  // The object still shows the item as it was when sent; it is read again before the undelivered
  // mark is checked.
  taken.MsgObj.MailObject->Refresh();
  EXPECT_FALSE(taken.MsgObj.MailObject->Item().Undelivered);

  refuse = true;
  TSendEmailCore refused(Filler());
  // A refusal by the server does not make the send fail, as the mail itself is stored. The address
  // moves to WaitingInOutbox, the server's text goes to SmtpProblem, and the outbox keeps the one
  // address.
  ASSERT_TRUE(send(QStringLiteral("Second offer"), refused));
  EXPECT_TRUE(refused.SentThroughSmtp.isEmpty());
  EXPECT_EQ(refused.WaitingInOutbox, QStringList{QStringLiteral("alice.patel@fernhill.example")});
  EXPECT_EQ(refused.SmtpProblem, QStringLiteral("550 relay denied"));
  EXPECT_EQ(outbox(refused).size(), 1);
}

TEST_P(CollaborationMail, FromAnOpportunityOnlyContactsGetCopiesOfItsHistory)
{
  MakePrimaryEmails(Con(), {{5, 1}, {6, 2}});
  TSendEmailCore send(Filler());
  send.fRRFKey = 7;
  send.AddRecipsByKeys({QStringLiteral("5"), QStringLiteral("6")});
  TQVRecipCont outside;
  outside.NAKey = -10;
  outside.ConType = 100;
  outside.Email = QStringLiteral("x@outside.test");
  TQVRecipCont group;
  group.NAKey = 60;
  group.ConType = 10;
  group.DisplayName = QStringLiteral("Trio");
  // Five entries: contacts 5 and 6, a typed address, a group, and contact 5 once more. The
  // expected result of 2 means that the typed address, the group and the repeated contact get no
  // copy.
  send.RecipList << outside << group << send.RecipList.first();
  // Set by hand, because CreateHistories is called here without a send, which would otherwise
  // provide the id.
  send.MsgObj.MessageId = QStringLiteral("sent-1");
  EXPECT_EQ(send.CreateHistories(QStringLiteral("Offer"), QStringLiteral("Plain"), QStringLiteral("{\\rtf1 R}")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 7")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY IN (5, 6)")), 2);
  // The copies are rows in their own right: neither their keys nor their control values may
  // coincide, and none may share its control value with the opportunity's row.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT HI_KEY) FROM QV_HISTORY")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT HI_CONTROL) FROM QV_HISTORY")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY, QV_OPPORTUNITY_HISTORY WHERE HI_CONTROL = "
                                 "OH_CONTROL")),
            0);
  EXPECT_EQ(Value(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE, QV_OPPORTUNITY_HISTORY WHERE NO_KEY = OH_NO_KEY")),
            QStringLiteral("Plain"));
}

// By the time histories are written the mail has gone out, so a failure cannot stop it any more
// and has to be reported instead. Dropping a table makes the database refuse one kind of history
// at a time.
TEST_P(CollaborationMail, AHistoryThatCannotBeWrittenAfterSendingIsNamed)
{
  MakePrimaryEmails(Con(), {{5, 1}, {6, 2}});
  TSendEmailCore send(Filler());
  send.fRRFKey = 7;
  send.AddRecipsByKeys({QStringLiteral("5"), QStringLiteral("6")});
  send.MsgObj.MessageId = QStringLiteral("sent-2");
  QVTestExec(Con(), {QStringLiteral("DROP TABLE QV_OPPORTUNITY_HISTORY")});
  // The result counts the contacts' copies, which are still 2; the failed opportunity row shows up
  // in HistoryProblems.
  EXPECT_EQ(send.CreateHistories(QStringLiteral("Offer"), QStringLiteral("Plain"), QString()), 2);
  ASSERT_EQ(send.HistoryProblems.size(), 1);
  EXPECT_TRUE(send.HistoryProblems[0].startsWith(QStringLiteral("The opportunity's history could not be written: ")))
      << send.HistoryProblems[0].toStdString();
  // The contacts' copies are kept apart from the opportunity's row.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = 'sent-2'")), 2);

  // A contact history the database refuses is counted, not dropped silently.
  send.fRRFKey = -1;
  QVTestExec(Con(), {QStringLiteral("DROP TABLE QV_HISTORY")});
  EXPECT_EQ(send.CreateHistories(QStringLiteral("Offer"), QStringLiteral("Plain"), QString()), 0);
  // Again one entry and not two: the list starts afresh with each call, so the problem of the
  // first call is gone. The failures of both contacts are summed up in a single text.
  ASSERT_EQ(send.HistoryProblems.size(), 1);
  EXPECT_TRUE(send.HistoryProblems[0].startsWith(QStringLiteral("The history of 2 of 2 contacts could not be written")))
      << send.HistoryProblems[0].toStdString();
}

// The suites are aliases of one fixture, so each name needs its own instantiation; a new alias
// without one would leave its tests without parameters to run with. Each test then runs once for
// each engine that QVAllTestEngines returns.
INSTANTIATE_TEST_SUITE_P(Engines, CollaborationMail, ::testing::ValuesIn(QVAllTestEngines()), QVTestEngineParamName());
INSTANTIATE_TEST_SUITE_P(Engines, CollaborationOutlook, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());
INSTANTIATE_TEST_SUITE_P(Engines, CollaborationRefresh, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());
INSTANTIATE_TEST_SUITE_P(Engines, CollaborationCommands, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());
INSTANTIATE_TEST_SUITE_P(Engines, CollaborationSchedule, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());

} // namespace
