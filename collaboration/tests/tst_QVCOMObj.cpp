// The automation service on a private session bus of the test's own,
// driven by the bus's command-line client as another program would.

#include "QVCOMObj.h"
#include "ImportGWEmail.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPrivateBus.h"
#include "QVPrompts.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVTestSettings.h"
#include "Records.h"
#include "QVTestCollaborationHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Keeps the texts of the boxes shown, answering OK.
class TRecordingPrompter : public TQVPrompter
{
public:
  // The prompter is global to the program, so the object puts itself in on construction and takes
  // itself out on destruction; otherwise later tests would call a dead object.
  TRecordingPrompter() { QVSetPrompter(this); }
  ~TRecordingPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Texts << aText;
    return mrOk;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
  QStringList Texts;
};

using TReply = TPrivateBus::TReply;

// Runs the service inside the test process and calls it from a client process on a private bus,
// against an engine's test database. Tests that need an open database call OpenDatabase
// themselves, because SetUp leaves the program without one. What the calls do to the program is
// seen through the scripted host, the recorded boxes and the list of opened contacts.
class ZEBTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The e-mail import options these calls read live in the user's settings,
    // which tests of other processes change while this one runs: a settings
    // file of its own keeps the defaults.
    ASSERT_TRUE(OwnSettings.Use());
    // Without a bus daemon there is nothing to call through, so the tests skip. TearDown still
    // runs after a skip, with no database opened and the service not registered.
    if (!Bus.Start())
      {
      GTEST_SKIP() << "no dbus-daemon";
    }
    ASSERT_TRUE(QVTestCreateTables(Con(), QVTestKnownTables()));
    // Commands name the contact by its NA_CONTROL value, guid-7, while the host is asked to open
    // it by its key, 7.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (7, 'Cid Cole', "
                                      "'2026-01-15 10:00:00', 1, 'guid-7', 0, 1)")});
    // The Outlook commands carry a database name; the tests send Sales for a match and Other for a
    // mismatch.
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    // The contact window stays open (a loop of its own) until the caller
    // has its answer, or gives up: a call that waited for the window would
    // show here as a caller still running.
    Host.On.OpenContact = [this](int aKey, const QString &aTab, int aOpp) {
      // The loop ends when the client process finishes or after five seconds, whichever is first.
      // The loop is also the timer's context object, so a timer still pending dies with it.
      if (Running && Running->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(Running, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
      }
      // Still running at this point means that the time ran out with the caller unanswered.
      CallerWaited = Running && Running->state() != QProcess::NotRunning;
      Opened << QStringLiteral("contact %1 %2 %3").arg(aKey).arg(aTab).arg(aOpp);
      return true;
    };
    QString error;
    ASSERT_TRUE(ZEB.Register(Bus.Connection(), error)) << error.toStdString();
  }
  void TearDown() override
  {
    // A test that stops between preparing and finalizing a batch leaves it open. It is closed
    // first, while the data module and the connection still exist.
    if (TQVEmailImport *batch = TQVEmailImport::OLBatch())
      QVCloseOLBatch(batch);
    ZEB.Unregister();
    // The collaboration object was given the data filler of the data module, so it goes first, and
    // both go before the base class ends the engine's part.
    Collaboration.reset();
    Datamod.reset();
    QVRecords().CurrentDBName.clear();
    OwnSettings.Release();
    QVEngineTest::TearDown();
  }
  // Builds the state of a program with a database open in the given mode. The data filler borrows
  // the fixture's connection, and the collaboration object borrows the data filler.
  void OpenDatabase(TQVCollaborationMode aMode)
  {
    Datamod = std::make_unique<TQVDatamod>();
    Datamod->CreateDataFiller();
    Datamod->DataFiller()->SetDBConnection(&Con());
    Collaboration = std::make_unique<TQVCollaboration>(aMode, nullptr, Datamod->DataFiller());
  }
  // Passes the address of Running along, so that the contact window's handler can watch the client
  // process of the current call. With aAsStranger the call is made as another user.
  TReply Call(const QString &aMethod, const QStringList &aArgs, bool aAsStranger = false)
  {
    return Bus.Call(aMethod, aArgs, aAsStranger, &Running);
  }

  TQVTestOwnSettings OwnSettings;
  TPrivateBus Bus;
  // The program's windows the calls open: the contact window and the group
  // picker, scripted.
  TQVTestCollaborationHost Host;
  TZEB ZEB;
  std::unique_ptr<TQVDatamod> Datamod;
  std::unique_ptr<TQVCollaboration> Collaboration;
  TRecordingPrompter Prompts;
  QStringList Opened;
  // Null until a call sets it, which is why the handler tests the pointer before the state.
  QProcess *Running = nullptr;
  bool CallerWaited = false;
};

// Five different letters, so that a value returned in the wrong place shows in the reply.
const QStringList kCredentialArgs{QStringLiteral("string:p"), QStringLiteral("string:s"), QStringLiteral("string:u"),
                                  QStringLiteral("string:w"), QStringLiteral("string:d")};

TEST_P(ZEBTest, NoDatabaseGivesTheConnectionStringsBackAndAnOpenOneItsOwn)
{
  // No database is open yet, so the five by-reference arguments must come back as sent and in the
  // same order.
  TReply r = Call(QStringLiteral("c_GetCurrentDBConStrEx"), kCredentialArgs);
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains(QStringLiteral("string \"p\"\n   string \"s\"\n   string \"u\"\n   string \"w\"\n   "
                                            "string \"d\"")))
      << r.Out.toStdString();

  OpenDatabase(cmNone);
  r = Call(QStringLiteral("c_GetCurrentDBConStrEx"), kCredentialArgs);
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  // Now the reply must hold the open connection's own provider, server and database name in place
  // of the letters.
  for (const QString &value : {TQVDatamod::ProviderTypeToString(Con().ProviderType()), Con().Server(),
                               Con().DatabaseName()})
    EXPECT_TRUE(r.Out.contains(QStringLiteral("string \"%1\"").arg(value))) << r.Out.toStdString();
  // The loop above compares with the program's own conversion; this checks the provider's text
  // against a fixed spelling.
  if (Provider() == ptPostgreSQL)
    EXPECT_TRUE(r.Out.contains(QStringLiteral("string \"PostgreSQL\""))) << r.Out.toStdString();
}

TEST_P(ZEBTest, AnOutlookOpenCommandReturnsFirstAndOpensTheContactOfThisDatabaseOnly)
{
  OpenDatabase(cmOL);
  TReply r = Call(QStringLiteral("c_ProcessOLCmd"),
                  {QStringLiteral("int32:13"), QStringLiteral("int32:0"), QStringLiteral("string:entry-1"),
                   QStringLiteral("string:guid-7"), QStringLiteral("string:Sales"), QStringLiteral("int32:0")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  // The by-reference values come back, and the opportunity key 0 means none.
  EXPECT_TRUE(r.Out.contains(QStringLiteral("string \"entry-1\"\n   string \"guid-7\"\n   string \"Sales\"")))
      << r.Out.toStdString();
  // The 0 sent as the last argument is kept as -1, while the 4 sent further down is kept as it is.
  EXPECT_EQ(TZEB::OLCmdRec().OppKey, -1);
  // Runs what the call left in the event queue, so that an opening put off until after the answer
  // has happened before the check.
  QCoreApplication::processEvents();
  // The two spaces are right: the tab name between key and opportunity is empty.
  EXPECT_EQ(Opened, QStringList{QStringLiteral("contact 7  -1")});
  EXPECT_FALSE(CallerWaited);

  // Empties the list, so that the check below sees openings by the second command alone.
  Opened.clear();
  r = Call(QStringLiteral("c_ProcessOLCmd"),
           {QStringLiteral("int32:13"), QStringLiteral("int32:0"), QStringLiteral("string:entry-1"),
            QStringLiteral("string:guid-7"), QStringLiteral("string:Other"), QStringLiteral("int32:4")});
  // A command for another database is no error to the caller. It is taken in, as the stored key 4
  // shows, but ends in a box for the user in place of a contact window.
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  EXPECT_EQ(TZEB::OLCmdRec().OppKey, 4);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Opened.isEmpty());
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().contains(QStringLiteral("a different Quorvane database: Other")));
}

TEST_P(ZEBTest, ModesRefuseTheOtherMailSystemsCalls)
{
  OpenDatabase(cmOL);
  // Refused in Outlook mode: the message shows, the call succeeds, Value is empty.
  TReply r = Call(QStringLiteral("c_AddIncomingEmail"), {QStringLiteral("string:m-1"), QStringLiteral("string:")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains(QStringLiteral("string \"\""))) << r.Out.toStdString();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.last().startsWith(QStringLiteral("The Quorvane database is set for OUTLOOK.")));
  // The refused command also answers with success; the refusal shows as a second box and in the
  // command not being stored.
  r = Call(QStringLiteral("c_ProcessGWCmd"), {QStringLiteral("int32:13"), QStringLiteral("int32:0"),
                                              QStringLiteral("string:m-1"), QStringLiteral("string:GW.MESSAGE.MAIL")});
  ASSERT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Prompts.Texts.size(), 2);
  // The record is reached through the class and not through an object, so it may hold something
  // older. The check therefore asks that this message's id is not in it, not that it is empty.
  EXPECT_NE(TZEB::CmdRec().MsgId, QStringLiteral("m-1"));
  // Outlook's own batch is not refused here.
  r = Call(QStringLiteral("c_PrepareForSingleEmail"), {QStringLiteral("int32:1"), QStringLiteral("int32:3")});
  EXPECT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  // Still two boxes: preparing the batch in Outlook mode added none.
  EXPECT_EQ(Prompts.Texts.size(), 2) << Prompts.Texts.join(QStringLiteral(" | ")).toStdString();

  // Ends the Outlook batch before the collaboration object is replaced by one in the other mode.
  r = Call(QStringLiteral("c_FinalizeSingleEmail"), {});
  ASSERT_EQ(r.ExitCode, 0);
  // A GroupWise database takes the add-in's batch as well: its e-mails
  // come as text, and both programs read the one post office.
  Collaboration = std::make_unique<TQVCollaboration>(cmGW, nullptr, Datamod->DataFiller());
  // Boxes shown from here on are searched for the refusal text. Their number is not fixed, so a
  // box about something else does not fail the test.
  const qsizetype told = Prompts.Texts.size();
  r = Call(QStringLiteral("c_PrepareForSingleEmail"), {QStringLiteral("int32:1"), QStringLiteral("int32:1")});
  ASSERT_EQ(r.ExitCode, 0);
  // The batch exists from the prepare call to the finalize call, which is checked on both sides.
  EXPECT_TRUE(TQVEmailImport::OLBatch());
  r = Call(QStringLiteral("c_FinalizeSingleEmail"), {});
  ASSERT_EQ(r.ExitCode, 0);
  EXPECT_FALSE(TQVEmailImport::OLBatch());
  for (qsizetype i = told; i < Prompts.Texts.size(); ++i)
    EXPECT_FALSE(Prompts.Texts[i].contains(QStringLiteral("The Quorvane database is set for")))
        << Prompts.Texts[i].toStdString();
  // The liveness check and the close call simply succeed.
  EXPECT_EQ(Call(QStringLiteral("IsRunning"), {}).ExitCode, 0);
  EXPECT_EQ(Call(QStringLiteral("c_CloseQuorvane"), {}).ExitCode, 0);
  // A method the interface does not have fails by name.
  r = Call(QStringLiteral("c_NoSuchMethod"), {});
  EXPECT_NE(r.ExitCode, 0);
}

TEST_P(ZEBTest, TheGroupChoiceGivesKeyAndNameAndKeepsThemOnCancel)
{
  bool choose = true;
  QString prompt;
  // The handler holds references to this test's local variables, so it must not be called after
  // the test body ends.
  Host.On.PickGroupWithName = [&](const QString &aPrompt, int &aKey, QString &aName) {
    prompt = aPrompt;
    // Returns without touching key and name, so what the caller sent is what goes back.
    if (!choose)
      return false;
    aKey = 12;
    aName = QStringLiteral("Key accounts");
    return true;
  };
  // Both calls send -1 and an empty name. After the first has answered 12, a second answer of -1
  // also shows that the earlier choice is not remembered.
  const QStringList args{QStringLiteral("string:Pick one"), QStringLiteral("int32:-1"), QStringLiteral("string:")};
  TReply r = Call(QStringLiteral("c_SelectGroup"), args);
  ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
  EXPECT_EQ(prompt, QStringLiteral("Pick one"));
  EXPECT_TRUE(r.Out.contains(QStringLiteral("int32 12\n   string \"Key accounts\""))) << r.Out.toStdString();
  choose = false;
  r = Call(QStringLiteral("c_SelectGroup"), args);
  EXPECT_TRUE(r.Out.contains(QStringLiteral("int32 -1\n   string \"\""))) << r.Out.toStdString();
}

TEST_P(ZEBTest, AnotherUsersProgramIsRefusedAndGetsNoPassword)
{
  // Switching to another user takes root rights and the setpriv tool, so the test skips where
  // either is lacking.
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
  {
    GTEST_SKIP() << "needs root to call as another user";
  }
  OpenDatabase(cmNone);
  TReply r = Call(QStringLiteral("c_GetCurrentDBConStrEx"), kCredentialArgs, true);
  EXPECT_NE(r.ExitCode, 0);
  EXPECT_TRUE(r.Out.contains(QStringLiteral("AccessDenied"))) << r.Out.toStdString();
  // The client prints returned values with their type in front, so a reply with no "string" in it
  // carries none of the credentials.
  EXPECT_FALSE(r.Out.contains(QStringLiteral("string"))) << r.Out.toStdString();
  // Guid and database name fit the fixture's contact, so a mismatch in them is not what keeps the
  // window shut.
  r = Call(QStringLiteral("c_ProcessOLCmd"),
           {QStringLiteral("int32:13"), QStringLiteral("int32:0"), QStringLiteral("string:e"),
            QStringLiteral("string:guid-7"), QStringLiteral("string:Sales"), QStringLiteral("int32:0")},
           true);
  EXPECT_NE(r.ExitCode, 0);
  // An opening that had been queued in spite of the refusal would run here and show in the list.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Opened.isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(ZEBTest);

// ------------------------------------------------------------ switches

TEST(ZEBSwitches, SwitchesMatchWithoutCaseAfterSlashOrDash)
{
  // The last two rows are the near misses: a switch word without slash or dash, and one with a
  // letter too many, which shows that the whole word is compared and not its beginning.
  const struct
  {
    const char *Arg;
    TZEBSwitch Want;
  } cases[] = {{"/REGSERVER", TZEBSwitch::RegServer},
               {"-unregserver", TZEBSwitch::UnregServer},
               {"/RegServerPerUser", TZEBSwitch::RegServerPerUser},
               {"--UNREGSERVERPERUSER", TZEBSwitch::UnregServerPerUser},
               {"-Embedding", TZEBSwitch::Automation},
               {"/automation", TZEBSwitch::Automation},
               {"regserver", TZEBSwitch::None},
               {"/REGSERVERX", TZEBSwitch::None}};
  // The switch stands second, after the program's name, as in a real argument list.
  for (const auto &c : cases)
    EXPECT_EQ(ZEBSwitchFromArguments({QStringLiteral("qv"), QLatin1String(c.Arg)}), c.Want) << c.Arg;
}

TEST(ZEBSwitches, ServiceFilesStartTheProgramForBothNamesAndGoAgain)
{
  QTemporaryDir dir;
  // This folder does not exist in the fresh temporary directory, so writing the files has to
  // create it.
  const QString services = dir.filePath(QStringLiteral("dbus-1/services"));
  QString error;
  // The path has a space and quotes in it to test the Exec line: the whole path is put in quotes
  // and each inner quote gets a backslash, with /AUTOMATION following outside the quotes.
  ASSERT_TRUE(ZEBWriteServiceFiles(services, QStringLiteral("/opt/my \"apps\"/qv"), error)) << error.toStdString();
  // One file for each bus name, both starting the same program.
  for (const char *name : {"Quorvane.ZEB", "qv.ZEB"}) {
    QFile f(QDir(services).filePath(QLatin1String(name) + QStringLiteral(".service")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[D-BUS Service]\nName=") + QLatin1String(name) + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/my \\\"apps\\\"/qv\" /AUTOMATION\n"))) << text.toStdString();
  }
  ASSERT_TRUE(ZEBRemoveServiceFiles(services, error));
  EXPECT_TRUE(QDir(services).isEmpty());
  // Removing what is not there is no failure.
  EXPECT_TRUE(ZEBRemoveServiceFiles(services, error));
  // The per-user switches use the user's own data folder (the tests' own
  // under the test mode of the standard paths).
  const QString perUser = ZEBServiceDir(true);
  EXPECT_TRUE(perUser.endsWith(QStringLiteral("/dbus-1/services")));
  // 0 reports that the switch was carried out. The file check that follows shows that it reached
  // the user's folder.
  EXPECT_EQ(ZEBRunRegisterSwitch(TZEBSwitch::RegServerPerUser, QStringLiteral("/usr/bin/qv")), 0);
  EXPECT_TRUE(QFile::exists(perUser + QStringLiteral("/qv.ZEB.service")));
  EXPECT_EQ(ZEBRunRegisterSwitch(TZEBSwitch::UnregServerPerUser, QStringLiteral("/usr/bin/qv")), 0);
  EXPECT_FALSE(QFile::exists(perUser + QStringLiteral("/qv.ZEB.service")));
  // -1 sets a switch that is not about registration apart from the 0 of one carried out.
  EXPECT_EQ(ZEBRunRegisterSwitch(TZEBSwitch::Automation, QString()), -1);
}

} // namespace
