/*
 * Drives the mail add-in through the calls a mail client makes: connecting, selecting, clicking,
 * sending and opening items. Cases built on AddinTest read the outcome from two recorders: ZEB,
 * which keeps the calls that reached the main program, and UI, which keeps errors, messages,
 * questions and launches. StartZEB puts that main program on the bus, so it has to come before a
 * command that should reach it, while cases about an absent program leave it out or call it later.
 * Options and the mail user pass through the current user's registry, and mails through a post
 * office store that the last checks read back.
 */
#include "QVDateTime.h"
#include "AddIn.h"
#include "AddinEmail.h"
#include "AddinRegistration.h"
#include "QVDBAccess.h"
#include "QVMailSentSignal.h"
#include "SentMailWatch.h"
#include "AddinTestBus.h"
#include "QVRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QThread>

namespace {

// An empty result can mean an empty value, a missing value or a key that would not open. aExists
// separates the first from the other two: it is true only when the key opened and holds the value.
QString readOL(const QString &aName, bool *aExists = nullptr)
{
  TQVRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  const bool open = reg.OpenKeyReadOnly(QVAddinKey::OL);
  if (aExists)
    *aExists = open && reg.ValueExists(aName);
  return open ? reg.ReadString(aName) : QString();
}

// Must run before the send that should obey it. In the cases below 0 files without asking, 1 asks
// first and 2 never files.
void setHandleImport(int aValue)
{
  TQVAddinEmailOptions o;
  o.OLHandleImport = aValue;
  o.Save();
}

} // namespace

TEST(AddinRegistration, RegisteringTwiceKeepsOneEntryAndUnregisteringTwiceSucceeds)
{
  QTemporaryDir dir;
  // filePath only builds the name and creates nothing, so registration is handed a folder that
  // does not exist yet and must still leave its entry there.
  const QString autostart = dir.filePath(QStringLiteral("autostart"));
  // The space and the inner quotes are there on purpose: a plain path would pass even if the Exec
  // line were written without any quoting.
  const QString program = QStringLiteral("/opt/Quorvane \"test\"/bin/qvbridge");
  QString error;
  ASSERT_TRUE(QVAddinRegister(program, autostart, error)) << error.toStdString();
  ASSERT_TRUE(QVAddinRegister(program, autostart, error)) << error.toStdString();

  TQVRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QVAddinKey::Addins));
  QStringList keys;
  reg.GetKeyNames(keys);
  // The filter matches part of a name and ignores case, so a second key that differs only in case
  // or has something appended is counted too and fails the check.
  EXPECT_EQ(keys.filter(QStringLiteral("qvbridge.qvAddIn"), Qt::CaseInsensitive).size(), 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QVAddinKey::Addins + QStringLiteral("\\qvbridge.qvAddIn")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("LoadBehavior")), 3);
  EXPECT_EQ(reg.ReadString(QStringLiteral("FriendlyName")), QStringLiteral("Quorvane for Outlook"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Description")), QStringLiteral("Quorvane for Outlook Application Button"));
  QStringList values;
  reg.GetValueNames(values);
  // The three values read above are the whole set, so a value added to the registration needs a
  // change here as well.
  EXPECT_EQ(values.size(), 3);

  QFile entry(QVAddinAutostartFile(autostart));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  // Each inner quote has two backslashes before it in the file. One escapes the quote inside the
  // quoted Exec argument, the other escapes that backslash, since desktop entry strings have an
  // escape level of their own. The C++ literal below doubles both once more.
  const QString text = QString::fromUtf8(entry.readAll());
  // The path's quote is escaped for the desktop entry's Exec line.
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/Quorvane \\\\\"test\\\\\"/bin/qvbridge\"\n"))) << text.toStdString();
  entry.close();

  ASSERT_TRUE(QVAddinUnregister(autostart, error)) << error.toStdString();
  // By now neither the registry key nor the autostart file is left, and finding nothing to remove
  // has to count as success.
  EXPECT_TRUE(QVAddinUnregister(autostart, error)) << error.toStdString();
  EXPECT_FALSE(reg.KeyExists(QVAddinKey::Addins + QStringLiteral("\\qvbridge.qvAddIn")));
  EXPECT_FALSE(QFile::exists(QVAddinAutostartFile(autostart)));
}

TEST_F(AddinTest, ConnectionWritesTheMailUserAndQuittingRemovesIt)
{
  {
    TqvAddIn addin(Client, UI);
    addin.OnConnection({QStringLiteral("Bob Example"), QStringLiteral("bob@example.test")});
    EXPECT_EQ(readOL(QStringLiteral("OLName")), QStringLiteral("Bob Example"));
    EXPECT_EQ(readOL(QStringLiteral("OLEmail")), QStringLiteral("bob@example.test"));
  } // quitting without an explicit disconnection disconnects too
  // Starts as true so that the checks pass only if readOL really reports the value as missing.
  bool exists = true;
  readOL(QStringLiteral("OLName"), &exists);
  EXPECT_FALSE(exists);
  readOL(QStringLiteral("OLEmail"), &exists);
  EXPECT_FALSE(exists);
}

TEST_F(AddinTest, OneAddinPerUserBySessionBusName)
{
  // Two connections to one private bus stand for two running copies of the add-in, because a bus
  // name has one owner at a time.
  QDBusConnection first = Bus.Connect();
  QDBusConnection second = Bus.Connect();
  EXPECT_TRUE(TqvAddIn::ClaimInstance(first));
  EXPECT_FALSE(TqvAddIn::ClaimInstance(second));
  // Handles to a bus connection share it by reference count, so the test's own copy is given up in
  // the next line as well; otherwise the connection could live on and keep the name.
  Bus.Drop(first);
  first = QDBusConnection(QString());
  // Once the first has gone the name is free again (the bus lets it go
  // when it sees the connection end).
  bool claimed = false;
  // Tries up to 100 times with 20 ms between tries, so about two seconds at worst, and stops at
  // the first claim that succeeds.
  for (int i = 0; i < 100 && !claimed; ++i) {
    claimed = TqvAddIn::ClaimInstance(second);
    if (!claimed)
      QThread::msleep(20);
  }
  EXPECT_TRUE(claimed);
}

TEST_F(AddinTest, EachExplorerHasItsOwnMenuAndSelectionOnlyChangesItsOwnButtons)
{
  TqvAddIn addin(Client, UI);
  TAddinExplorer *one = addin.NewExplorer();
  TAddinExplorer *two = addin.NewExplorer();
  QStringList captions;
  for (const auto &b : one->Buttons())
    captions << b->Caption;
  EXPECT_EQ(captions, (QStringList{"Quorvane", "Open Quorvane", "Add Selected Email to Quorvane",
                                   "Add Selected Email to Opportunity", "Address Book Add Update",
                                   "Quorvane Collaboration Options", "About/Help"}));
  // The set drops duplicates: two menus of seven buttons give 14 tags only if no tag is shared.
  // With tags repeated between explorers the size would be 7.
  QSet<QString> tags;
  for (TAddinExplorer *e : {one, two})
    for (const auto &b : e->Buttons())
      tags.insert(b->Tag);
  EXPECT_EQ(tags.size(), 14);
  EXPECT_FALSE(one->Button(QStringLiteral("Import_Email"))->Enabled);

  // Both explorers answer to the same button names, so a selection applied to the wrong one would
  // show in the checks on the second explorer below.
  addin.SelectionChange(one, {MailToBob(QStringLiteral("One"))});
  EXPECT_TRUE(one->Button(QStringLiteral("Import_Email"))->Enabled);
  EXPECT_TRUE(one->Button(QStringLiteral("Opp_Import_Email"))->Enabled);
  EXPECT_TRUE(one->Button(QStringLiteral("Open_QV"))->Enabled);
  EXPECT_FALSE(two->Button(QStringLiteral("Import_Email"))->Enabled);
  EXPECT_FALSE(two->Button(QStringLiteral("Opp_Import_Email"))->Enabled);
  addin.CloseExplorer(one);
  EXPECT_EQ(addin.Explorers().size(), 1u);
}

TEST_F(AddinTest, ThreeSelectedForAnOpportunityAreOneBatchAndNoneIsRefused)
{
  StartZEB();
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  TAddinExplorer *explorer = addin.NewExplorer();

  // Clicks the button although an empty selection leaves it disabled. This reaches the command's
  // own check, which has to report the error before anything is called on the main program.
  addin.Click(*explorer->Button(QStringLiteral("Opp_Import_Email")));
  EXPECT_EQ(UI.Errors, QStringList{QStringLiteral("No Email is selected")});
  EXPECT_TRUE(ZEB.Calls().isEmpty());

  addin.SelectionChange(explorer, {MailToBob(QStringLiteral("A")), MailToBob(QStringLiteral("B")),
                                   MailToBob(QStringLiteral("C"))});
  addin.Click(*explorer->Button(QStringLiteral("Opp_Import_Email")));
  const auto calls = ZEB.Calls();
  // This has to be an ASSERT, since the lines below index calls 0 to 3 and would read past the end
  // of a shorter list.
  ASSERT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_AddSingleEmail",
                                        "c_AddSingleEmail", "c_FinalizeSingleEmail"}))
      << ZEB.Methods().join(QLatin1Char(' ')).toStdString();
  // The second argument is the size of the batch, 3 for the three selected mails. The first is 0
  // from this button, while ImportSelection called with 1 sends 1.
  EXPECT_EQ(calls[0].Args, (QVariantList{0, 3}));
  // A received mail: the sender first, then the recipients.
  EXPECT_EQ(calls[1].Args[0].toInt(), 1);
  // Names and addresses travel as two texts with one entry per line, and line n of one belongs to
  // line n of the other. Both must keep the same order and the same number of lines.
  EXPECT_EQ(calls[1].Args[1].toString(), QStringLiteral("Alice Example\nBob Example"));
  EXPECT_EQ(calls[1].Args[2].toString(), QStringLiteral("alice@example.test\nbob@example.test"));
  EXPECT_EQ(calls[2].Args[3].toString(), QStringLiteral("B"));
  EXPECT_EQ(calls[3].Args[4].toString(), QStringLiteral("Body of C"));
  EXPECT_FALSE(calls[3].Args[5].toString().isEmpty());
  // Still the one error from the click without a selection; the batch itself added none.
  EXPECT_EQ(UI.Errors.size(), 1);
  EXPECT_EQ(addin.MainProgram().StartCount(), 0);
  // The object is held for the command only.
  EXPECT_EQ(addin.MainProgram().ZEB(), nullptr);
}

TEST_F(AddinTest, AnErrorOfTheMainProgramDuringABatchIsShown)
{
  // A method listed here is still recorded when it is called, but the caller gets an error back.
  // That is why c_AddSingleEmail shows up in the list of methods below.
  ZEB.Unknown << QStringLiteral("c_AddSingleEmail");
  StartZEB();
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  TAddinExplorer *explorer = addin.NewExplorer();
  addin.SelectionChange(explorer, {MailToBob(QStringLiteral("A"))});
  addin.ImportSelection(*explorer, 1);
  EXPECT_EQ(UI.Errors, QStringList{QStringLiteral("An error has occurred importing the selected email into Quorvane")});
  EXPECT_EQ(ZEB.Calls()[0].Args, (QVariantList{1, 1}));
  // The batch the main program opened is ended, so that the next one can
  // begin.
  EXPECT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_FinalizeSingleEmail"}))
      << ZEB.Methods().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(addin.MainProgram().ZEB(), nullptr);
}

TEST_F(AddinTest, AFullFolderStopsTheBatchWithItsMessageAndStillClosesIt)
{
  StartZEB();
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  TAddinExplorer *explorer = addin.NewExplorer();
  addin.SelectionChange(explorer, {MailToBob(QStringLiteral("A")), MailToBob(QStringLiteral("B"))});
  // The post office's store refuses to change any item.
  QString error;
  // Set only after both mails are stored. A trigger belongs to the database and not to one
  // connection, so other sessions on this store meet it too: each UPDATE of PO_ITEM is undone and
  // fails with this text.
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("CREATE TRIGGER po_full BEFORE UPDATE ON PO_ITEM BEGIN "
                                                           "SELECT RAISE(ABORT, 'The folder is full'); END"),
                                           error))
      << error.toStdString();
  addin.ImportSelection(*explorer, 1);
  // No c_AddSingleEmail appears, because the item is changed in the store before it is handed over
  // and that change already fails. The batch was opened by then, so it still has to be finalized.
  EXPECT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_FinalizeSingleEmail"}))
      << ZEB.Methods().join(QLatin1Char(' ')).toStdString();
  // One error for two selected mails shows that the second was not tried after the first had
  // failed.
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].startsWith(
      QStringLiteral("Quorvane could not handle this item because the Outlook folder is full.")));
  EXPECT_EQ(addin.MainProgram().ZEB(), nullptr);
}

TEST(AddinEmail, NamesAndAddressesAreCleaned)
{
  // Both functions get the same raw text. Without an angle bracket part the address falls back to
  // the text itself, so a bare Ann Lee is also the address. Single quotes are taken off the name
  // only: "'Ann'" x gives Ann as name and 'Ann' as address, and the x after the closing quote is
  // dropped. An opening quote that is never closed goes, and the rest stays.
  const struct
  {
    const char *Raw, *Name, *Address;
  } cases[] = {
      {"\"Ann Lee\" <ann@x.test>", "Ann Lee", "ann@x.test"},
      {"<ann@x.test>", "ann@x.test", "ann@x.test"},
      {"'Ann Lee'", "Ann Lee", "'Ann Lee'"},
      {"\"'Ann'\" x", "Ann", "'Ann'"},
      {"  Ann Lee  ", "Ann Lee", "Ann Lee"},
      {"\"ann@x.test\"", "ann@x.test", "ann@x.test"},
      {"\"unclosed", "unclosed", "unclosed"},
      {"", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Raw);
    EXPECT_EQ(QVCleanMailName(QString::fromUtf8(c.Raw)), QString::fromUtf8(c.Name));
    EXPECT_EQ(QVCleanMailAddress(QString::fromUtf8(c.Raw)), QString::fromUtf8(c.Address));
  }
}

TEST(AddinEmail, SenderWithoutNameOrAddressAndUnsentDates)
{
  // The current time is passed in as a fixed value, so the fallback date can be compared exactly.
  const QDateTime now(QDate(2026, 3, 4), QTime(9, 30));
  TQVAddinMailFacts f;
  f.Received = true;
  // Two quotes with nothing between them clean to an empty name, and no sender address is set at
  // all. The placeholders - and N/A fill the sender's line, so both lists keep two lines and still
  // match up.
  f.SenderName = QStringLiteral("\"\"");
  f.Recipients = {{QStringLiteral("Bob"), QStringLiteral("bob@x.test")}};
  f.SentOn = QDateTime(QDate(2026, 1, 2), QTime(8, 15));
  TQVAddinEmail e = TQVAddinEmail::FromFacts(f, now);
  EXPECT_EQ(e.NameList, QStringLiteral("-\nBob"));
  EXPECT_EQ(e.EmailList, QStringLiteral("N/A\nbob@x.test"));
  EXPECT_EQ(e.SendDate, QVAddinDateText(f.SentOn));

  // Not sent yet: no date, or one beyond 2500.
  for (const QDateTime &unsent : {QDateTime(), QDateTime(QDate(4501, 1, 1), QTime(0, 0))}) {
    // A default QDateTime is invalid, and 1 January 4501 is what Outlook gives for a date that was
    // never set. Both have to end up as the current time.
    f.SentOn = unsent;
    EXPECT_EQ(TQVAddinEmail::FromFacts(f, now).SendDate, QVAddinDateText(now));
  }
  // A sent mail lists only its recipients.
  f.Received = false;
  // The facts still hold the nameless sender, so a list without the - line proves that the sender
  // was left out.
  e = TQVAddinEmail::FromFacts(f, now);
  EXPECT_EQ(e.Incoming, 0);
  EXPECT_EQ(e.NameList, QStringLiteral("Bob"));
  // The text is the user's own short format, which the main program reads.
  EXPECT_EQ(QVAddinDateText(now), QVDateTime::ShortDateText(now.date()) + QLatin1Char(' ') +
                                      QLocale().toString(now.time(), QLocale::ShortFormat));
}

TEST_F(AddinTest, SentMailFollowsTheHandleImportOptionBeforeTheMainProgramIsReached)
{
  // qv is not running: a start is noted, and the user cancels the wait at
  // once, so only what was asked for before reaching it shows.
  const struct
  {
    int Option;
    bool AnswerOK;
    int Questions;
    int Starts;
  } cases[] = {
      {2, true, 0, 0}, // never: no question, no start
      {1, false, 1, 0}, // asked, declined: no start
      {1, true, 1, 1},  // asked, accepted: started to file
      {0, true, 0, 1},  // always: started without a question
  };
  TOLApiItemPtr item = MailToBob(QStringLiteral("Sent"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Option);
    // Each case must begin with nothing recorded, so the noted starts are removed and UI is
    // emptied before a new add-in is built on it.
    QFile::remove(StartsFile);
    UI = TRecordingUI();
    UI.AnswerOK = c.AnswerOK;
    setHandleImport(c.Option);
    TqvAddIn addin(Client, UI);
    Configure(addin.MainProgram());
    addin.ItemSend(*item);
    // For option 1 with OK this is one question, one start and one launch. Declining gives the
    // question alone, and option 0 gives the start and launch without a question.
    EXPECT_EQ(UI.Questions.size(), c.Questions);
    EXPECT_EQ(addin.MainProgram().StartCount(), c.Starts);
    EXPECT_EQ(UI.Launches, c.Starts);
  }

  // With qv running, "always" files the item as one batch.
  StartZEB();
  setHandleImport(0);
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  addin.ItemSend(*item);
  EXPECT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_FinalizeSingleEmail"}));
  EXPECT_EQ(ZEB.Calls()[0].Args, (QVariantList{1, 1}));
}

TEST_F(AddinTest, OpeningAFiledItemOpensItsContact)
{
  StartZEB();
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  // Makes a stored mail that looks filed already; only the event key and the item class vary. The
  // other properties stay the same, so a different outcome can only come from those two.
  auto filed = [this](const char *aSubject, int aEventKey, const char *aClass = "IPM.Note") {
    TOLApiItemPtr item = MailToBob(QString::fromLatin1(aSubject));
    item->AddUserProperty(QStringLiteral("QVGUID"), QStringLiteral("{guid-1}"));
    item->AddUserProperty(QStringLiteral("QVDB"), QStringLiteral("Sales"));
    item->AddUserProperty(QStringLiteral("VZQVHasBeenSaved"), QStringLiteral("1"));
    item->AddUserProperty(QStringLiteral("OpportunityKey"), QStringLiteral("7"));
    item->AddUserProperty(QStringLiteral("OpportunityEventKey"), QString::number(aEventKey));
    item->Save();
    // For another class the inner lambda changes the class name in a copy of the item's data and a
    // new item object is built on that copy.
    if (qstrcmp(aClass, "IPM.Note") != 0)
      return std::make_shared<TOLApiItem>(item->Account(), [&] {
        TQVMailItem i = item->Item();
        i.ClassName = QString::fromLatin1(aClass);
        return i;
      }(), oldfNotes);
    return item;
  };

  // A sticky note does nothing.
  addin.NewInspector(filed("Note", 5, "IPM.StickyNote"));
  EXPECT_TRUE(ZEB.Calls().isEmpty());
  EXPECT_TRUE(UI.Messages.isEmpty());

  // No event key: the message, and qv is not reached.
  addin.NewInspector(filed("NoKey", 0));
  EXPECT_EQ(UI.Messages, QStringList{QStringLiteral("Event has been saved, but Outlook message has no event key")});
  EXPECT_TRUE(ZEB.Calls().isEmpty());

  TOLApiItemPtr keyed = filed("Keyed", 12);
  addin.NewInspector(keyed);
  ASSERT_EQ(ZEB.Methods(), (QStringList{"c_ProcessOLCmd"})) << ZEB.Methods().join(' ').toStdString();
  // QVGUID, QVDB and OpportunityKey (7) are passed on together with the entry ID. The event key 12
  // only lets the command go ahead and is not among the arguments.
  EXPECT_EQ(ZEB.Calls()[0].Args,
            (QVariantList{13, 0, keyed->EntryID(), QStringLiteral("{guid-1}"), QStringLiteral("Sales"), 7}));
  // The sticky note and the mail without an event key are counted too: an inspector is kept
  // whether or not it led to a call.
  EXPECT_EQ(addin.InspectorCount(), 3);
}

TEST_F(AddinTest, InspectorsCloseInAnyOrderBeyondAHundred)
{
  TqvAddIn addin(Client, UI);
  TOLApiItemPtr item = MailToBob(QStringLiteral("Many"));
  std::vector<TAddinInspector *> open;
  // The pointers are kept while up to 149 more inspectors are opened, so a growing list must not
  // move the ones it already holds.
  for (int i = 0; i < 150; ++i)
    open.push_back(addin.NewInspector(item));
  // Closes one from the middle, then the first, then the last, which leaves 150 - 3 = 147. The
  // neighbour at index 4 must still be valid at its old address afterwards.
  addin.CloseInspector(open[3]);
  addin.CloseInspector(open[0]);
  addin.CloseInspector(open[149]);
  EXPECT_EQ(addin.InspectorCount(), 147);
  EXPECT_EQ(open[4]->Item(), item);
}

TEST_F(AddinTest, MailSentFromAnotherProgramIsHandledAsSentHere)
{
  StartZEB();
  setHandleImport(0);
  TGWApiSession alice(Location, nullptr);
  alice.Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  // Declared after the add-in it reports to, so it is destroyed first and cannot call into one
  // that is gone.
  TQVSentMailWatch watch(Client, alice.RootAccount(), addin);
  // Checked before the first send, because a bus signal is not kept for a listener that joins
  // later.
  ASSERT_TRUE(watch.Listening());

  // Another program of the user sends through the post office.
  QDBusConnection other = Bus.Connect();
  QVSetMailAnnounceBus(&other);
  // Announces on whichever bus was set last, so the QVSetMailAnnounceBus call before each send
  // decides who appears to have sent the mail.
  auto send = [&](TGWApiSession &aSession, const QString &aSubject, const QString &aTo) {
    TGWApiMessagePtr draft = aSession.RootAccount()->WorkFolder()->AddMessage(QStringLiteral("IPM.Note"));
    draft->Change([&](TQVMailItem &i) { i.Subject = aSubject; });
    draft->AddRecipient(aTo);
    draft->Send();
  };
  send(alice, QStringLiteral("From elsewhere"), QStringLiteral("bob@example.test"));
  // Bob's mail is not alice's to file.
  TGWApiSession bob(Location, nullptr);
  bob.Login(QStringLiteral("bob"), QStringLiteral("pw-bob"));
  send(bob, QStringLiteral("Bob's own"), QStringLiteral("alice@example.test"));
  // The add-in's own connection announcing: skipped, it files its own.
  QVSetMailAnnounceBus(&Client);
  send(alice, QStringLiteral("Sent here"), QStringLiteral("bob@example.test"));
  // The announcer was given the address of a local connection, so it is cleared before that goes
  // out of scope.
  QVSetMailAnnounceBus(nullptr);

  // The signals arrive through the event loop; a while longer shows that
  // no further filing follows.
  for (int i = 0; i < 100 && ZEB.Methods().size() < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  // A wrongly filed second mail would add three more calls during these extra rounds and break the
  // exact comparison below.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  ASSERT_EQ(ZEB.Methods(), (QStringList{"c_PrepareForSingleEmail", "c_AddSingleEmail", "c_FinalizeSingleEmail"}));
  // The subject tells which of the three mails was filed. The 0 checked next marks it as sent,
  // where a received mail has 1.
  EXPECT_EQ(ZEB.Calls()[1].Args[3].toString(), QStringLiteral("From elsewhere"));
  EXPECT_EQ(ZEB.Calls()[1].Args[0].toInt(), 0);
}

TEST_F(AddinTest, AddressBookAddUpdateOpensNoSyncWindowWithoutTheMainProgramsDatabase)
{
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  TAddinExplorer *explorer = addin.NewExplorer();
  // Not running and the wait cancelled: said, nothing called.
  addin.Click(*explorer->Button(QStringLiteral("Add_Update")));
  EXPECT_EQ(UI.Messages.size(), 1);
  EXPECT_TRUE(ZEB.Methods().isEmpty());
  // Running without an open database: the connection error, and the next
  // click asks again.
  ZEB.Replies[QStringLiteral("c_GetCurrentDBConStrEx")] = {QString(), QString(), QString(), QString(), QString()};
  // The reply set above is five empty strings: the call succeeds but names no database, which is a
  // different path from a call that fails.
  StartZEB();
  for (int i = 0; i < 2; ++i)
    addin.Click(*explorer->Button(QStringLiteral("Add_Update")));
  EXPECT_EQ(UI.Errors, (QStringList{QStringLiteral("Error connection to current Quorvane database"),
                                    QStringLiteral("Error connection to current Quorvane database")}));
  EXPECT_EQ(ZEB.Methods(), (QStringList{QStringLiteral("c_GetCurrentDBConStrEx"),
                                        QStringLiteral("c_GetCurrentDBConStrEx")}));
  EXPECT_EQ(UI.ContactSyncs, 0);
  EXPECT_EQ(addin.MainProgram().ZEB(), nullptr);
}

TEST_F(AddinTest, AfterFilingASentMailTheOpenItemIsMarkedSavedAndForgotten)
{
  StartZEB();
  setHandleImport(0);
  TqvAddIn addin(Client, UI);
  Configure(addin.MainProgram());
  // Event key 0 stands for a filing that produced no event: the message appears and the item stays
  // unmarked. Key 9 stands for success: no message, and VZQVHasBeenSaved becomes 1.
  const struct
  {
    int EventKey;
    bool Marked;
    const char *Message;
  } cases[] = {{0, false, "Saving Event was unsuccessful"}, {9, true, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.EventKey);
    UI.Messages.clear();
    TOLApiItemPtr open = MailToBob(QStringLiteral("Open %1").arg(c.EventKey));
    open->AddUserProperty(QStringLiteral("QVGUID"), QStringLiteral("{g}"));
    open->AddUserProperty(QStringLiteral("QVDB"), QStringLiteral("Sales"));
    open->AddUserProperty(QStringLiteral("OpportunityEventKey"), QString::number(c.EventKey));
    open->Save();
    addin.NewInspector(open); // not yet saved: opens nothing in qv
    ASSERT_EQ(addin.InspectorCount(), 1);
    // Sends a different mail from the one that is open. Filing it is what makes the add-in finish
    // the open item and drop its inspector.
    addin.ItemSend(*MailToBob(QStringLiteral("Reply %1").arg(c.EventKey)));
    EXPECT_EQ(addin.InspectorCount(), 0);
    EXPECT_EQ(UI.Messages, c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList());
    // Bob's application object is let go before the lookup, so the check is on the item as stored
    // and not on the one held open above.
    BobApp.reset();
    TOLApiItemPtr stored = BobItem(QStringLiteral("Open %1").arg(c.EventKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->UserProperty(QStringLiteral("VZQVHasBeenSaved")) == QLatin1String("1"), c.Marked);
  }
}
