// Filing mail into history: post-office mail read as the logged-in user,
// Outlook batches handed over as texts, on every engine.

#include "GWLoginFixture.h"
#include "ImportGWEmail.h"
#include "QVCOMObj.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVDataModule.h"
#include "QVHistory.h"
#include "QVPrivateBus.h"
#include "QVPrompts.h"
#include "QVRegistry.h"
#include "QVSettingsNames.h"
#include "QVTestSchema.h"
#include "QVTestSettings.h"
#include "Records.h"
#include "QVTestCollaborationHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>


#include <gtest/gtest.h>

namespace {

// Answers the questions by their opening words; every text is kept.
class TAnsweringPrompter : public TQVPrompter
{
public:
  // Installs itself as the prompter for the whole process. As the fixture holds one as a member,
  // questions are answered here from before SetUp until after TearDown.
  TAnsweringPrompter() { QVSetPrompter(this); }
  ~TAnsweringPrompter() override { QVSetPrompter(nullptr); }
  // The text is recorded before an answer is looked up, so unanswered questions are counted too.
  // With no matching entry in Answers the reply is No where that button is offered and OK
  // otherwise. A test that sets nothing therefore declines every yes/no question.
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    Texts << aText;
    // QMap walks its keys in sorted order, and the first key that opens the text wins. If one key
    // is the beginning of another, the shorter one is met first and hides the longer.
    for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
      if (aText.startsWith(it.key()))
        return it.value();
    return aButtons.contains(mrNo) ? mrNo : mrOk;
  }
  // Behaves like a cancelled input box: the caller's text stays untouched.
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  // Compares the opening of each text, case included, so a test can leave out the variable part
  // that follows, such as a list of subjects.
  int Count(const QString &aStart) const
  {
    int n = 0;
    for (const QString &t : Texts)
      n += t.startsWith(aStart) ? 1 : 0;
    return n;
  }
  // Grows over the whole test. A test that checks a second run clears it first, or the counts
  // would include the first run.
  QStringList Texts;
  QMap<QString, int> Answers;
};

// Records what the manual page would show and gives the targets the user
// picked.
class TRecordingView : public TQVEmailImportView
{
public:
  // Only the subject is kept, in the order of display, which is enough to tell which batch's mail
  // a page was given.
  void ShowOLEmail(const TOLEMail &aEmail) override { Shown << aEmail.OLSubject; }
  void SetTargets(const QList<TQVTargetContact> &aTargets) override { Defaults = aTargets; }
  QList<TQVTargetContact> Targets() override { return Picked; }
  void ImportCompleted() override { Completed = true; }
  QStringList Shown;
  // Picked is empty unless a test fills it, and an empty list is what leads to the question about
  // missing target contacts.
  QList<TQVTargetContact> Defaults, Picked;
  bool Completed = false;
};

// Contacts beside the post office: 3 has bob's address, 4 and 5 share
// carol's, 6 has dave's; erin is known to no contact.
class EmailImportTest : public GWLoginTest
{
protected:
  void SetUp() override
  {
    // The options these tests write would reach tests of other processes
    // through the shared user settings: this process keeps a file of its own.
    ASSERT_TRUE(OwnSettings.Use());
    // The base fixture comes after the private settings, so whatever it reads or writes already
    // goes there.
    GWLoginTest::SetUp();
    // A skip or a fatal assertion in the base SetUp only leaves that function. Without this test
    // the code below would go on with a post office or database that was never set up.
    if (IsSkipped() || HasFatalFailure())
      return;
    QString error;
    for (const char *login : {"dave", "erin"}) {
      const QString l = QString::fromLatin1(login);
      ASSERT_TRUE(PO->AddMailbox(l, l.left(1).toUpper() + l.mid(1) + QStringLiteral(" Example"),
                                 l + QStringLiteral("@example.test"), QStringLiteral("pw-") + l, error));
    }
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    // The control value repeats the key, because arg() replaces both places marked %1: key 2 gives
    // 'ad-2'. The e-mail is put in last, so nothing in it can be taken for a place marker.
    const auto address = [](int aKey, int aNAKey, const char *aEmail) {
      return QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, AD_RO, "
                            "AD_CONTROL) VALUES (%1, %2, 'Email', '', '%3', 0, 'ad-%1')")
          .arg(aKey)
          .arg(aNAKey)
          .arg(QLatin1String(aEmail));
    };
    // Later checks count on these rows: four names in QV_NAME, address keys 1 to 4 as targets of
    // primaries, and opportunity 7, which belongs to contact 3.
    QVTestExec(Con(), {PersonRow(3, "Bob Burns"), PersonRow(4, "Cara One"), PersonRow(5, "Cara Two"),
                       PersonRow(6, "Dave Dunn"),
                       address(1, 3, "bob@example.test"), address(2, 4, "carol@example.test"),
                       address(3, 5, "carol@example.test"), address(4, 6, "dave@example.test"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, "
                                      "1, 'LIC')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                      "OO_STATUS) VALUES (7, 3, 1, 'alice', 'Open')")});
    // The data filler has to exist before it can be given the connection, and the collaboration
    // object below is built on that filler.
    Datamod = std::make_unique<TQVDatamod>();
    Datamod->CreateDataFiller();
    Datamod->DataFiller()->SetDBConnection(&Con());
    Con().SetSecurity(false);
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    // The creator expected on a filed history has this same text.
    QVRecords().MailUserName = QStringLiteral("Alice Example");
    LogIn(QStringLiteral("alice"));
    // GroupWise mode is the default here. Tests that hand over Outlook mail replace the object
    // with one in cmOL mode.
    Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Datamod->DataFiller());
    // These options are shared by the whole process, and one test switches GWPromptCreation off
    // without restoring it. The reset here keeps that from reaching the next test.
    EmailImportOptions() = TQVEmailImportOptions();
    // Paths are recorded and success is reported, so no viewer starts on the test machine. The
    // function captures the fixture and must be taken out again in TearDown.
    TQVEmailImport::SetFileOpener([this](const QString &aPath) {
      OpenedFiles << aPath;
      return true;
    });
    TQVEmailImport::SetLauncher([this](const QString &aProgram, const QStringList &aArgs) {
      // Addition binds tighter than <<, so program and arguments together form one entry of the
      // list.
      Launched << QStringList{aProgram} + aArgs;
      return true;
    });
    // Returning true tells the finalizing code that a page took the batch. From then on the test
    // has to end it with QVCloseOLBatch; only the latest batch is remembered here.
    Host.On.ShowOLManualPage = [this](TQVEmailImport *aBatch) {
      ManualBatch = aBatch;
      return true;
    };
  }
  void TearDown() override
  {
    // A test that closes the batch itself sets the pointer to null, so that it is not closed a
    // second time here.
    if (ManualBatch)
      QVCloseOLBatch(ManualBatch);
    // An open batch is left over when a test stops between preparing and finalizing, for instance
    // at a failed assertion. It is shared state and would be found by the next test.
    if (TQVEmailImport *batch = TQVEmailImport::OLBatch())
      QVCloseOLBatch(batch);
    // Empty functions replace the ones that captured this fixture, which is about to be destroyed.
    TQVEmailImport::SetFileOpener({});
    TQVEmailImport::SetLauncher({});
    // Has to happen while the private settings are still in use, hence before Release at the end.
    SetOption("OL Add Contacts", -1);
    // Goes before the data module, because it was given a pointer to that module's data filler.
    Collaboration.reset();
    TGW::Logout();
    QVSetPostOfficeAccess({});
    Datamod.reset();
    QVRecords().CurrentDBName.clear();
    QVRecords().MailUserName.clear();
    GWLoginTest::TearDown();
    // Released last, mirroring SetUp, so the base fixture's cleanup still works on the private
    // settings.
    OwnSettings.Release();
  }
  // Writes an e-mail import option; -1 removes it.
  static void SetOption(const char *aName, int aValue)
  {
    // If the key cannot be opened the function returns silently and the option keeps its former
    // state.
    TQVRegistry reg;
    if (!reg.OpenKey(QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsEmail, true))
      return;
    if (aValue < 0)
      reg.DeleteValue(QLatin1String(aName));
    else
      reg.WriteInteger(QLatin1String(aName), aValue);
  }
  // Returns the first column of the first row, so it also reads single numbers such as HI_TYPE. A
  // failed statement or an empty result gives -1, which keeps a broken query from passing as an
  // expected count of 0.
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
  // Mail from aFrom to the logins; the id of the copy in aTo's mailbox
  // (aTo empty: the sender's sent copy).
  QString Mail(const QString &aFrom, const QStringList &aTo, const QString &aSubject, const QString &aCopyOf)
  {
    // The mail is written and sent in the sender's own session, apart from the login under which
    // the import runs.
    std::unique_ptr<TGWApiSession> s = Session(aFrom);
    TGWApiMessagePtr draft = s->RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
    draft->Change([&](TQVMailItem &m) {
      m.Subject = aSubject;
      m.PlainText = QStringLiteral("Hello there");
    });
    for (const QString &t : aTo)
      draft->AddRecipient(t);
    TGWApiMessagePtr sent = draft->Send();
    if (aCopyOf.isEmpty())
      return sent->MessageId();
    // The recipient's copy is looked up by subject among the incoming items, and the first match
    // is returned. Subjects must therefore differ between the mails one test sends to the same
    // mailbox.
    for (const TQVMailItemRow &r : PO->MailboxItems(aCopyOf))
      if (r.Item.Subject == aSubject && r.Item.BoxType == mboxIncoming)
        return r.Item.MessageId;
    // An empty id means that the mail never arrived.
    return QString();
  }
  void RunAuto(const QStringList &aIds, TQVEmailImport *aImport = nullptr)
  {
    // With no import passed in, each call works on a new object. What a second call knows about
    // earlier mail then comes from the database and not from the import's memory.
    TQVEmailImport local(eiGWAutoContacts, Datamod.get());
    TQVEmailImport &import = aImport ? *aImport : local;
    import.SetGWList(aIds, QString());
    import.RunGWAuto();
  }
  // The defaults describe a mail received from contact 3. For several people, names and addresses
  // are two lists separated by line breaks, matched line by line.
  static TOLEMail OLMail(const QString &aSubject, const QString &aEntryID, bool aIncoming = true,
                         const QString &aNames = QStringLiteral("Bob Burns"),
                         const QString &aEmails = QStringLiteral("bob@example.test"))
  {
    TOLEMail e;
    e.OLIncoming = aIncoming;
    e.OLNameList = aNames;
    e.OLEMailList = aEmails;
    e.OLSubject = aSubject;
    e.OLBody = QStringLiteral("Body of ") + aSubject;
    e.OLEntryID = aEntryID;
    // Day first: this text has to end up in the database as 2026-12-19 10:40.
    e.OLSendDate = QStringLiteral("19.12.2026 10:40");
    return e;
  }
  int Histories() { return Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")); }
  // A history whose note is missing, or a note no history points at.
  int HalfWritten()
  {
    // Both directions are added up, so 0 means every history has its note and every note an owner.
    // Notes of opportunity histories are left out of the second count, because their owner is in
    // another table.
    return Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NO_KEY NOT IN (SELECT NO_KEY FROM "
                                "QV_NOTE)")) +
           Count(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE WHERE NO_KEY NOT IN (SELECT HI_NO_KEY FROM QV_HISTORY) "
                                "AND NO_KEY NOT IN (SELECT OH_NO_KEY FROM QV_OPPORTUNITY_HISTORY)"));
  }

  // The program's import window, scripted: it records the batch whose
  // manual page it would show.
  TQVTestCollaborationHost Host;
  TQVTestOwnSettings OwnSettings;
  std::unique_ptr<TQVDatamod> Datamod;
  // Declared after the data module and so destroyed before it, which keeps the order right even
  // where TearDown did not reset it.
  std::unique_ptr<TQVCollaboration> Collaboration;
  TAnsweringPrompter Prompts;
  QStringList OpenedFiles;
  // One entry per start: the program first, then its arguments.
  QList<QStringList> Launched;
  // Null as long as no manual page was asked for, which some tests check directly.
  TQVEmailImport *ManualBatch = nullptr;
};

TEST_P(EmailImportTest, ReceivedMailIsFiledOnceForItsSender)
{
  // This is the id of alice's copy, since the import reads the mailbox of the logged-in user.
  const QString id = Mail(QStringLiteral("bob"), {QStringLiteral("alice")}, QStringLiteral("Offer"),
                          QStringLiteral("alice"));
  ASSERT_FALSE(id.isEmpty());
  RunAuto({id});
  ASSERT_EQ(Histories(), 1) << Prompts.Texts.join(QLatin1Char('|')).toStdString();
  // Type 2 is a received mail and type 1 a sent one. If no row belonged to contact 3, Count would
  // give -1 and the check would fail as well.
  EXPECT_EQ(Count(QStringLiteral("SELECT HI_TYPE FROM QV_HISTORY WHERE HI_NA_KEY = 3")), 2);
  // The message id kept in HI_MSGINFO is what ties a history to its mail, and the second run below
  // must recognise the mail although it uses a new import object.
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_MSGINFO FROM QV_HISTORY")), id);
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_SUBJECT FROM QV_HISTORY")), QStringLiteral("Offer"));
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_CREATOR FROM QV_HISTORY")), QStringLiteral("Alice Example"));
  const QString note = Value(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE"));
  // A GroupWise note begins with the people, each as name and address after a tab, then the body.
  // Tabs and CR LF line ends are part of the checked layout.
  EXPECT_TRUE(note.startsWith(QStringLiteral("From: \tBob Example (bob@example.test)\r\nTo: \tAlice Example "
                                             "(alice@example.test)\r\n\r\nEmail Body: \r\n\r\nHello there")))
      << note.toStdString();
  EXPECT_TRUE(note.endsWith(QStringLiteral("\r\nEnd of message -- no attachments."))) << note.toStdString();

  // Again: listed as already imported, still one row.
  Prompts.Texts.clear();
  RunAuto({id});
  EXPECT_EQ(Histories(), 1);
  ASSERT_EQ(Prompts.Count(QStringLiteral("The following emails have already been imported: ")), 1);
  EXPECT_TRUE(Prompts.Texts.last().contains(QStringLiteral("\t Subject: Offer"))) << Prompts.Texts.last().toStdString();
  // Neither run had an error to log, so no file was offered and no program started.
  EXPECT_TRUE(OpenedFiles.isEmpty());
  EXPECT_TRUE(Launched.isEmpty());
}

TEST_P(EmailImportTest, AnAmbiguousSenderIsLoggedAndASentMailGoesToTheKnownRecipients)
{
  // Two contacts share this address, so the import cannot tell whose history the mail belongs to.
  const QString fromCarol = Mail(QStringLiteral("carol"), {QStringLiteral("alice")}, QStringLiteral("Shared"),
                                 QStringLiteral("alice"));
  // The empty last argument asks for the sender's own copy, which is the one in alice's mailbox.
  const QString sent = Mail(QStringLiteral("alice"), {QStringLiteral("bob"), QStringLiteral("dave"),
                                                      QStringLiteral("erin")},
                            QStringLiteral("Minutes"), QString());
  // Yes to this question makes the import open its error log. The question about erin has no entry
  // here and so gets the default No.
  Prompts.Answers[QStringLiteral("One or more email messages")] = mrYes;
  RunAuto({fromCarol, sent});
  // Nothing for carol's address, one row for each known recipient; erin
  // was offered as a new contact and declined.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = '%1'").arg(fromCarol)), 0);
  // One mail gives two rows with the same message id, one for contact 3 and one for contact 6.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = '%1' AND HI_TYPE = 1 AND "
                                 "HI_NA_KEY IN (3, 6)")
                      .arg(sent)),
            2);
  EXPECT_EQ(Histories(), 2);
  EXPECT_EQ(Prompts.Count(QStringLiteral("Create new entry for \"Erin Example\"?")), 1);
  // Still the four contacts from SetUp, so declining really created nobody.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), 4);
  // The error log is the file offered and opened, named by its time.
  ASSERT_EQ(OpenedFiles.size(), 1);
  const QString log = OpenedFiles.first();
  // A name such as "ErrorLog2026-12-19 10-40-00.log" fits. The anchors rule out anything before or
  // after it.
  EXPECT_TRUE(QFileInfo(log).fileName().contains(
      QRegularExpression(QStringLiteral("^ErrorLog\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.log$"))))
      << log.toStdString();
  EXPECT_TRUE(log.startsWith(TQVEmailImport::ErrorLogFolder()));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // The log names every contact that shares the address, each with its key, so the user can find
  // and sort out the duplicates.
  EXPECT_TRUE(text.contains(QStringLiteral("\tCara One\t4"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\tCara Two\t5"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"carol@example.test\""))) << text.toStdString();
  f.remove();
}

TEST_P(EmailImportTest, CreationIsAskedByDefaultAndMadeOnlyOnYes)
{
  // The same mail is used for both runs. The first leaves no history behind, so the second does
  // not meet it as already imported.
  const QString fromErin = Mail(QStringLiteral("erin"), {QStringLiteral("alice")}, QStringLiteral("Hi"),
                                QStringLiteral("alice"));
  // No option stored: the question comes, and No makes nothing.
  RunAuto({fromErin});
  EXPECT_EQ(Prompts.Count(QStringLiteral("Create new entry for")), 1);
  EXPECT_EQ(Histories(), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), 4);
  // With the question switched off the person is made with the address.
  EmailImportOptions().GWPromptCreation = 0;
  Prompts.Texts.clear();
  RunAuto({fromErin});
  EXPECT_EQ(Prompts.Count(QStringLiteral("Create new entry for")), 0);
  ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = '%1'").arg(fromErin)), 1);
  // The new contact's key is not known beforehand. It is found through the history that was filed
  // for it.
  EXPECT_EQ(Value(QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS, QV_HISTORY WHERE AD_NA_KEY = HI_NA_KEY AND "
                                 "HI_MSGINFO = '%1'")
                      .arg(fromErin)),
            QStringLiteral("erin@example.test"));
}

TEST_P(EmailImportTest, BadGroupWiseInputIsReportedAndTheRestFiled)
{
  // Of everything listed below, this is the one mail that may reach the database.
  const QString good = Mail(QStringLiteral("bob"), {QStringLiteral("alice")}, QStringLiteral("Good"),
                            QStringLiteral("alice"));
  const QString broken = Mail(QStringLiteral("dave"), {QStringLiteral("alice")}, QStringLiteral("Broken"),
                              QStringLiteral("alice"));
  // A stored text that is no MIME at all.
  QVTestExec(*PO->Connection(), {QStringLiteral("UPDATE PO_ITEM SET IT_TEXT = 'Content-Type: multipart/mixed; "
                                                "boundary=\"\r\n--' WHERE IT_ID = '%1'")
                                     .arg(broken)});
  // The good id stands behind three bad ones and ahead of ten thousand missing ones, so neither
  // side may stop the run. The id of 300 characters is over the limit of 254 that the refusal
  // names.
  QStringList ids{QStringLiteral("no-such-id"), broken, QStringLiteral("x").repeated(300), good};
  for (int i = 0; i < 10000; ++i)
    ids << QStringLiteral("missing-%1").arg(i);
  RunAuto(ids);
  EXPECT_EQ(Histories(), 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT HI_MSGINFO FROM QV_HISTORY")), good);
  EXPECT_EQ(HalfWritten(), 0);
  // One message covers all the missing ids; a box for each would mean ten thousand of them.
  ASSERT_EQ(Prompts.Count(QStringLiteral("GroupWise was unable to retrieve the following emails: ")), 1);
  // Searching a string list with an expression needs a match of the whole text. The message has
  // several lines, so the dot must match line breaks too, or nothing would be found.
  const QString missing = Prompts.Texts.at(Prompts.Texts.indexOf(
      QRegularExpression(QStringLiteral("^GroupWise was unable.*"), QRegularExpression::DotMatchesEverythingOption)));
  EXPECT_TRUE(missing.contains(QStringLiteral("no-such-id")));
  // A long list is cut, saying how many more.
  EXPECT_TRUE(missing.contains(QStringLiteral("more")));
  // Uncut, the ten thousand ids of at least nine characters would alone take more than 90000.
  EXPECT_LT(missing.size(), 4000);
  ASSERT_EQ(Prompts.Count(QStringLiteral("The following emails could not be imported: ")), 1);
  // Reading the last text also fixes the order: refused emails are reported after the ones that
  // could not be retrieved.
  EXPECT_TRUE(Prompts.Texts.last().contains(QStringLiteral("longer than 254"))) << Prompts.Texts.last().toStdString();
}

TEST_P(EmailImportTest, FilingTestsForDuplicatesAgainWhenItWrites)
{
  // Two windows showed the same mail; the first files it.
  TQVEmailImport first(eiOLManualContacts, Datamod.get()), second(eiOLManualContacts, Datamod.get());
  // Two separate histories with the same message id, as two windows would build them before either
  // has saved.
  TQVHistory a, b;
  for (TQVHistory *h : {&a, &b}) {
    h->SetHistType(htEmailReceived);
    h->SetSubject(QStringLiteral("Twice"));
    h->SetMsgInfo(QStringLiteral("entry-2"));
    h->HistNote()->SetNote(QStringLiteral("n"));
  }
  EXPECT_EQ(first.FileForContacts(a, {QStringLiteral("3")}), TQVEmailImport::fdFiled);
  // The refusal covers the whole call. Contact 6 has no copy of this mail, yet gets none, as the
  // single history below confirms.
  EXPECT_EQ(second.FileForContacts(b, {QStringLiteral("3"), QStringLiteral("6")}), TQVEmailImport::fdAlreadyImported);
  EXPECT_EQ(Histories(), 1);
  EXPECT_EQ(HalfWritten(), 0);
  // The refused call must end its transaction as well, or later work on this connection would run
  // inside it.
  EXPECT_FALSE(Con().InTransaction());
}

// The sender's contact gets the primary mailing address and e-mail it
// lacks (its first address); one that has both is left as it is.
TEST_P(EmailImportTest, FilingGivesTheSenderTheMissingPrimaries)
{
  // PR_AD_PH_KEY takes the key of the address that is primary, and PR_TYPE says in which role.
  const auto primary = [](int aKey, int aNAKey, int aTarget, int aType) {
    return QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES (%1, "
                          "%2, %3, %4, 'pr-%1')")
        .arg(aKey)
        .arg(aNAKey)
        .arg(aTarget)
        .arg(aType);
  };
  // Three starting points: contact 3 has no primaries, contact 6 only the e-mail one, contact 7
  // both. Those of contact 7 point to 99 and 98, which are no address keys here, so replacing them
  // with its real address 5 would show.
  QVTestExec(Con(), {PersonRow(7, "Erin Example"),
                     QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                    "AD_RO, AD_CONTROL) VALUES (5, 7, 'Email', '', 'erin@example.test', 0, 'ad-5')"),
                     primary(1, 6, 4, ptPrimaryEmail), primary(2, 7, 99, ptPrimaryMailingAddress),
                     primary(3, 7, 98, ptPrimaryEmail)});
  QStringList ids;
  for (const char *from : {"bob", "dave", "erin"})
    ids << Mail(QString::fromLatin1(from), {QStringLiteral("alice")}, QStringLiteral("From ") + QLatin1String(from),
                QStringLiteral("alice"));
  RunAuto(ids);
  ASSERT_EQ(Histories(), 3);
  struct TCase
  {
    int NAKey;
    int Type;
    QString Target;
  };
  // Bob's first address has key 1 and fills both roles. Dave's mailing address becomes 4, the same
  // as the e-mail primary he already had. The targets are texts because Value returns text.
  for (const TCase &c : {TCase{3, ptPrimaryMailingAddress, QStringLiteral("1")}, TCase{3, ptPrimaryEmail, QStringLiteral("1")},
                         TCase{6, ptPrimaryMailingAddress, QStringLiteral("4")}, TCase{6, ptPrimaryEmail, QStringLiteral("4")},
                         TCase{7, ptPrimaryMailingAddress, QStringLiteral("99")},
                         TCase{7, ptPrimaryEmail, QStringLiteral("98")}}) {
    const QString where = QStringLiteral(" FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE = %2").arg(c.NAKey).arg(c.Type);
    // Exactly one row for each role: a primary that exists must not get a second one beside it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*)") + where), 1) << c.NAKey << " " << c.Type;
    EXPECT_EQ(Value(QStringLiteral("SELECT PR_AD_PH_KEY") + where), c.Target) << c.NAKey << " " << c.Type;
  }
}

// An import reads the post office's mailboxes once; a mailbox made later,
// by another program, is still found: in a later round of the same import
// and in the next import.
TEST_P(EmailImportTest, MailboxesAddedSinceTheImportReadThemAreFound)
{
  // Kept across two calls of RunAuto, so its second round starts with mailboxes it read before
  // fred existed.
  TQVEmailImport import(eiGWAutoContacts, Datamod.get());
  RunAuto({Mail(QStringLiteral("bob"), {QStringLiteral("alice")}, QStringLiteral("First"), QStringLiteral("alice"))},
          &import);
  ASSERT_EQ(Histories(), 1);
  QString error;
  // Key 8 is fred, who is imported by the object from the first round; key 9 is gina, imported by
  // a new one.
  int key = 8;
  for (const char *login : {"fred", "gina"}) {
    const QString l = QString::fromLatin1(login);
    const QString name = l.left(1).toUpper() + l.mid(1) + QStringLiteral(" Example");
    const QString email = l + QStringLiteral("@example.test");
    ASSERT_TRUE(PO->AddMailbox(l, name, email, QStringLiteral("pw-") + l, error)) << error.toStdString();
    // The contact is called just "fred" while the mailbox says "Fred Example", so only the address
    // can link the two.
    QVTestExec(Con(), {PersonRow(key, login),
                       QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, "
                                      "AD_RO, AD_CONTROL) VALUES (%1, %1, 'Email', '', '%2', 0, 'ad-%1')")
                           .arg(key)
                           .arg(email)});
    const QString id = Mail(l, {QStringLiteral("alice")}, QStringLiteral("From ") + name, QStringLiteral("alice"));
    ASSERT_FALSE(id.isEmpty());
    if (key == 8) {
      RunAuto({id}, &import);
    } else {
      RunAuto({id});
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = %1 AND HI_MSGINFO = '%2'")
                        .arg(key)
                        .arg(id)),
              1)
        << login;
    // The sender's full name and address in the note have to come from the new mailbox, since the
    // contact holds the short name.
    EXPECT_TRUE(Value(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE, QV_HISTORY WHERE NO_KEY = HI_NO_KEY AND "
                                     "HI_MSGINFO = '%1'")
                          .arg(id))
                    .startsWith(QStringLiteral("From: \t%1 (%2)\r\nTo: \tAlice Example").arg(name, email)))
        << login;
    ++key;
  }
  // Four contacts from SetUp and the two inserted here; the import itself added none.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), 6);
  EXPECT_EQ(Prompts.Count(QStringLiteral("Create new entry")), 0);
}

TEST_P(EmailImportTest, OutlookAutomaticBatchRefusesBadEmailsAndFilesTheRest)
{
  // The second argument is the number of emails announced. All five are added below, though only
  // two of them can be filed.
  PrepareOLEmailImport(eiOLAutoContacts, 5);
  ASSERT_TRUE(TQVEmailImport::OLBatch());
  TOLEMail badDate = OLMail(QStringLiteral("Bad date"), QStringLiteral("e-2"));
  // There is no month 31, whichever of the two numbers is read as the month.
  badDate.OLSendDate = QStringLiteral("31/31/2024");
  struct
  {
    TOLEMail Mail;
    // Each reason is a part of the message expected for that email, so the rest of the wording may
    // change.
    const char *Reason; // empty: filed
  } cases[] = {
      {OLMail(QStringLiteral("Fine"), QStringLiteral("e-1")), ""},
      {badDate, "\"31/31/2024\" is not a date"},
      {OLMail(QStringLiteral("Broken id"), QStringLiteral("e-3\nx")), "line break"},
      {OLMail(QStringLiteral("No id"), QString()), "no message id"},
      {OLMail(QStringLiteral("Sent"), QStringLiteral("e-5"), false, QStringLiteral("Bob Burns\nDave Dunn"),
              QStringLiteral("bob@example.test\ndave@example.test")),
       ""},
  };
  for (const auto &c : cases)
    AddOLEmail(c.Mail);
  // Succeeds although three emails were refused: bad ones are reported and do not fail the batch.
  ASSERT_TRUE(FinalizeOLEmailImport());
  // An automatic batch ends with finalizing, leaving room for the next one.
  EXPECT_FALSE(TQVEmailImport::OLBatch());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = 'e-1' AND HI_NA_KEY = 3 AND "
                                 "HI_TYPE = 2")),
            1);
  // Two names and two addresses, line by line, give a row each for contacts 3 and 6. With the one
  // for e-1 that makes the total of three.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_MSGINFO = 'e-5' AND HI_TYPE = 1")), 2);
  EXPECT_EQ(Histories(), 3);
  EXPECT_EQ(HalfWritten(), 0);
  const QString note = Value(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE, QV_HISTORY WHERE NO_KEY = HI_NO_KEY AND "
                                            "HI_MSGINFO = 'e-1'"));
  // Unlike a GroupWise note, this one has no From and To lines and starts with the body.
  EXPECT_EQ(note, QStringLiteral("Email Body: \r\n\r\nBody of Fine\r\nEnd of message -- no attachments."));
  // The send date as the add-in wrote it, not the time of filing.
  const QString date = Value(QStringLiteral("SELECT HI_DATE FROM QV_HISTORY WHERE HI_MSGINFO = 'e-1'"));
  // Only the day and the time are looked for, as the engines may write the rest of the value
  // differently.
  EXPECT_TRUE(date.startsWith(QStringLiteral("2026-12-19")) && date.contains(QStringLiteral("10:40")))
      << date.toStdString();
  ASSERT_EQ(Prompts.Count(QStringLiteral("The following emails could not be imported: ")), 1);
  const QString refused = Prompts.Texts.filter(QStringLiteral("could not be imported")).first();
  // The single message must hold the reason of every refused email.
  for (const auto &c : cases)
    if (*c.Reason)
      EXPECT_TRUE(refused.contains(QLatin1String(c.Reason))) << c.Reason << " in " << refused.toStdString();
}

TEST_P(EmailImportTest, ManualOutlookBatchOverTheBus)
{
  TPrivateBus bus;
  // Without a bus only this test is skipped; the tests that call TZEB directly still cover the
  // batches.
  if (!bus.Start())
    GTEST_SKIP() << "no dbus-daemon";
  TZEB zeb;
  QString error;
  ASSERT_TRUE(zeb.Register(bus.Connection(), error)) << error.toStdString();
  // The new object is built before the old one is destroyed, so for a moment both exist.
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
  SetOption("OL Add Contacts", 1);
  // Only the exit code of the call is checked. What the call did is read afterwards from the
  // batch, the prompts or the database. Each argument carries its type, as in "int32:3".
  auto call = [&](const QString &aMethod, const QStringList &aArgs) {
    const TPrivateBus::TReply r = bus.Call(aMethod, aArgs);
    EXPECT_EQ(r.ExitCode, 0) << aMethod.toStdString() << ": " << r.Out.toStdString();
  };
  call(QStringLiteral("c_PrepareForSingleEmail"), {QStringLiteral("int32:1"), QStringLiteral("int32:3")});
  ASSERT_TRUE(TQVEmailImport::OLBatch());
  // With the option set to 1 the prepare call opens a manual batch.
  EXPECT_EQ(TQVEmailImport::OLBatch()->EIMode(), eiOLManualContacts);
  for (int i = 1; i <= 3; ++i)
    call(QStringLiteral("c_AddSingleEmail"),
         {QStringLiteral("int32:1"), QStringLiteral("string:Bob Burns"), QStringLiteral("string:bob@example.test"),
          QStringLiteral("string:Mail %1").arg(i), QStringLiteral("string:Body"),
          QStringLiteral("string:ol-%1").arg(i), QStringLiteral("string:19.12.2026 10:40"), QStringLiteral("string:")});
  // Adding only collects. In manual mode nothing is written before the user saves.
  EXPECT_EQ(Histories(), 0);
  call(QStringLiteral("c_FinalizeSingleEmail"), {});
  ASSERT_TRUE(ManualBatch);
  // Finalizing hands the batch to its window, so it is no longer the one being collected and
  // another can be prepared.
  EXPECT_FALSE(TQVEmailImport::OLBatch());
  EXPECT_EQ(ManualBatch->Queue().Remaining, 3);

  // Save All with no target asks for every e-mail left and files none.
  TRecordingView view;
  ManualBatch->SetView(&view);
  // Yes passes over the email without filing it, so the question comes once for each of the three.
  Prompts.Answers[QStringLiteral("No Target Contacts have been selected")] = mrYes;
  ManualBatch->SaveOLEmail(true);
  EXPECT_EQ(Prompts.Count(QStringLiteral("No Target Contacts have been selected for this email.")), 3);
  EXPECT_EQ(Histories(), 0);
  // Completed means that no email is left to deal with, not that something was filed.
  EXPECT_TRUE(ManualBatch->Completed());

  // "OL Add Contacts" 2 opens no batch: the adds do nothing and the end
  // names the missing prepare.
  QVCloseOLBatch(ManualBatch);
  // Keeps TearDown from closing it again, and lets the check further down show that no new page
  // was opened.
  ManualBatch = nullptr;
  SetOption("OL Add Contacts", 2);
  call(QStringLiteral("c_PrepareForSingleEmail"), {QStringLiteral("int32:1"), QStringLiteral("int32:1")});
  EXPECT_FALSE(TQVEmailImport::OLBatch());
  call(QStringLiteral("c_FinalizeSingleEmail"), {});
  EXPECT_EQ(Prompts.Count(QStringLiteral("DisplayImportEmail must be called before using this method")), 1);
  EXPECT_FALSE(ManualBatch);
  // Taken off the bus while the connection still exists.
  zeb.Unregister();
}

TEST_P(EmailImportTest, AManualBatchBeyondTheQueueIsFiledInRoundsNoneLost)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
  SetOption("OL Add Contacts", 1);
  TZEB zeb;
  // Calls the object directly, so this test needs no bus.
  zeb.c_PrepareForSingleEmail(1, 150);
  ASSERT_TRUE(TQVEmailImport::OLBatch());
  for (int i = 0; i < 150; ++i)
    zeb.c_AddSingleEmail(1, QStringLiteral("Bob Burns"), QStringLiteral("bob@example.test"),
                         QStringLiteral("Mail %1").arg(i), QStringLiteral("Body"), QStringLiteral("ol-%1").arg(i),
                         QStringLiteral("19.12.2026 10:40"), QString());
  zeb.c_FinalizeSingleEmail();
  ASSERT_TRUE(ManualBatch);
  // The queue holds a round of 100; the other 50 wait.
  EXPECT_EQ(ManualBatch->Queue().Remaining, 100);
  EXPECT_EQ(ManualBatch->Waiting(), 50);
  TRecordingView view;
  // Contact 3 stays picked for every email, including those that only move into the queue later.
  view.Picked = {{3, QStringLiteral("Bob Burns"), false}};
  ManualBatch->SetView(&view);
  // One call works through both rounds: when the first 100 are filed, the waiting 50 follow
  // without a new save.
  ManualBatch->SaveOLEmail(true);
  EXPECT_TRUE(ManualBatch->Completed());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 3")), 150);
  // Together with the count above this shows that every email was filed and none of them twice.
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT HI_MSGINFO) FROM QV_HISTORY")), 150);
  // Numbering starts at 0, so this is the very last email, which belongs to the second round.
  EXPECT_TRUE(view.Shown.contains(QStringLiteral("Mail 149")));
}

TEST_P(EmailImportTest, OverlappingManualBatchesEachFileTheirOwnMail)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
  QList<TQVEmailImport *> windows;
  QList<bool> commands;
  // Replaces the fixture's function, so ManualBatch stays null and the test has to close both
  // windows itself.
  Host.On.ShowOLManualPage = [&](TQVEmailImport *aBatch) {
    windows << aBatch;
    return true;
  };
  // Keeps each switch in order, which allows the check of when the commands come back and not only
  // whether they do.
  Host.On.SetDatabaseCommandsEnabled = [&](bool aEnabled) { commands << aEnabled; };
  const auto batch = [](const QList<TOLEMail> &aMails) {
    PrepareOLEmailImport(eiOLManualContacts, int(aMails.size()));
    for (const TOLEMail &m : aMails)
      AddOLEmail(m);
    return FinalizeOLEmailImport();
  };
  // The first batch's window is left open while the second one arrives.
  ASSERT_TRUE(batch({OLMail(QStringLiteral("Bob 1"), QStringLiteral("b-1")),
                     OLMail(QStringLiteral("Bob 2"), QStringLiteral("b-2"))}));
  ASSERT_TRUE(batch({OLMail(QStringLiteral("Dave 1"), QStringLiteral("d-1"), true, QStringLiteral("Dave Dunn"),
                            QStringLiteral("dave@example.test"))}));
  ASSERT_EQ(windows.size(), 2);
  // The second batch must neither add to the first one's queue nor replace it.
  EXPECT_EQ(windows[0]->Queue().Remaining, 2);
  EXPECT_EQ(windows[1]->Queue().Remaining, 1);

  TRecordingView bobView, daveView;
  bobView.Picked = {{3, QStringLiteral("Bob Burns"), false}};
  daveView.Picked = {{6, QStringLiteral("Dave Dunn"), false}};
  windows[0]->SetView(&bobView);
  windows[1]->SetView(&daveView);
  windows[0]->SaveOLEmail(true);
  EXPECT_TRUE(windows[0]->Completed());
  // The first page must not show the email that waits in the other window.
  EXPECT_EQ(bobView.Shown.filter(QStringLiteral("Dave")), QStringList());
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 3 AND HI_MSGINFO IN ('b-1', "
                                 "'b-2')")),
            QStringLiteral("2"));
  EXPECT_EQ(Histories(), 2);
  // Closing the first window leaves the database commands off while the
  // second still files into the open database.
  QVCloseOLBatch(windows[0]);
  // Each window switched the commands off when it opened, which gives the two entries. The first
  // close adds none.
  EXPECT_EQ(commands, (QList<bool>{false, false}));
  windows[1]->SaveOLEmail(false);
  EXPECT_TRUE(windows[1]->Completed());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = 6 AND HI_MSGINFO = 'd-1'")), 1);
  EXPECT_EQ(Histories(), 3);
  QVCloseOLBatch(windows[1]);
  // The commands come back only with the last window.
  EXPECT_EQ(commands, (QList<bool>{false, false, true}));
}

TEST_P(EmailImportTest, TheRemainingCountIsWhatWasQueued)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
  SetOption("OL Add Contacts", 1);
  // One of three is filed already; the add-in announced five but sent three.
  TQVHistory done;
  // This history stands for an earlier import of ol-1, filed through a temporary import object
  // before the batch begins.
  done.SetHistType(htEmailReceived);
  done.SetMsgInfo(QStringLiteral("ol-1"));
  TQVEmailImport(eiOLManualContacts, Datamod.get()).FileForContacts(done, {QStringLiteral("3")});
  TZEB zeb;
  // Announces five, but the loop sends ol-0 to ol-2. Their send date is empty, which is accepted,
  // unlike a text that is no date.
  zeb.c_PrepareForSingleEmail(1, 5);
  for (int i = 0; i < 3; ++i)
    zeb.c_AddSingleEmail(1, QStringLiteral("Bob Burns"), QStringLiteral("bob@example.test"),
                         QStringLiteral("Mail %1").arg(i), QStringLiteral("Body"), QStringLiteral("ol-%1").arg(i),
                         QString(), QString());
  zeb.c_FinalizeSingleEmail();
  ASSERT_TRUE(ManualBatch);
  // Three sent less the one already filed leaves two. The announced five has no part in it.
  EXPECT_EQ(ManualBatch->Queue().Remaining, 2);
  EXPECT_EQ(Prompts.Count(QStringLiteral("The following emails have already been imported: ")), 1);
  TRecordingView view;
  view.Picked = {{3, QStringLiteral("Bob Burns"), false}};
  ManualBatch->SetView(&view);
  // Saving one at a time: the second save ends the import.
  ManualBatch->SaveOLEmail(false);
  EXPECT_FALSE(ManualBatch->Completed());
  ManualBatch->SaveOLEmail(false);
  EXPECT_TRUE(ManualBatch->Completed());
  // The two saves and the history filed at the start.
  EXPECT_EQ(Histories(), 3);
}

TEST_P(EmailImportTest, AutomaticOpportunityFilingTakesThePickersChoice)
{
  Collaboration = std::make_unique<TQVCollaboration>(cmOL, nullptr, Datamod->DataFiller());
  int asked = 0;
  // The picker gets the addresses of the email and gives back its choice in aKey; false means
  // cancelled.
  Host.On.PickOpportunity = [&](int &aKey, const QString &aAddresses) {
    ++asked;
    EXPECT_EQ(aAddresses, QStringLiteral("bob@example.test"));
    if (asked == 2)
      return false; // the second is cancelled and left unfiled
    // The opportunity created in SetUp.
    aKey = 7;
    return true;
  };
  PrepareOLEmailImport(eiOLAutoOpps, 2);
  AddOLEmail(OLMail(QStringLiteral("Quote"), QStringLiteral("op-1")));
  AddOLEmail(OLMail(QStringLiteral("Other"), QStringLiteral("op-2")));
  // A cancelled choice does not make the batch fail.
  ASSERT_TRUE(FinalizeOLEmailImport());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = 7 AND OH_MSGINFO = "
                                 "'op-1'")),
            1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY")), 1);
  // Mail filed to an opportunity goes to QV_OPPORTUNITY_HISTORY alone and leaves the contact's
  // history empty.
  EXPECT_EQ(Histories(), 0);
}

TEST_P(EmailImportTest, AGroupWiseImportWithoutADatabaseWaitsForTheNextOne)
{
  // Takes the connection away, as before a database has been opened. It is put back at the end so
  // that the cleanup finds it again.
  Datamod->DataFiller()->SetDBConnection(nullptr);
  ImportGWEmailManualContacts(QStringLiteral("a-1\r\na-2"), QStringLiteral("bob@example.test"));
  ImportGWEmailAutoContacts(QStringLiteral("b-1"), QString());
  // Gives work waiting in the event loop its chance to run, so the list below is what remains
  // after that.
  QCoreApplication::processEvents();
  // The later request replaces the earlier one: a-1 and a-2 are gone, and so is bob's address,
  // because the second call passed an empty one.
  EXPECT_EQ(Datamod->GWEmailMsgList, QStringList{QStringLiteral("b-1")});
  EXPECT_TRUE(Datamod->GWOwnerEmailAddress.isEmpty());
  Datamod->DataFiller()->SetDBConnection(&Con());
}

TEST_P(EmailImportTest, WithoutTheImportWindowAManualBatchIsRefusedAtOnce)
{
  // A program without the import window.
  QVSetCollaborationHost(nullptr);
  PrepareOLEmailImport(eiOLManualContacts, 2);
  EXPECT_FALSE(TQVEmailImport::OLBatch());
  // With no open batch the email is dropped silently, so the user is not told again for each one.
  AddOLEmail(OLMail(QStringLiteral("Kept out"), QStringLiteral("k-1")));
  EXPECT_FALSE(FinalizeOLEmailImport());
  // One message for the whole sequence, given when preparing. Finalizing fails quietly and does
  // not complain about a missing prepare.
  EXPECT_EQ(Prompts.Count(QStringLiteral("Filing e-mail by hand or to opportunities is not available")), 1);
  EXPECT_EQ(Prompts.Count(QStringLiteral("DisplayImportEmail")), 0);
  EXPECT_EQ(Histories(), 0);
}

// Runs every test above once for each database engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, EmailImportTest, ::testing::ValuesIn(QVAllTestEngines()), QVTestEngineParamName());

} // namespace
