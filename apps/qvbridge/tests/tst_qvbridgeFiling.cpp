// Sent mail filed into the real main program: qv runs offscreen on a
// private session bus with a database the product made, started by the
// add-in itself when a mail is to be filed, and the mail becomes history
// of the contact it went to.

#include "AddIn.h"
#include "AddinTestBus.h"
#include "CU.h"
#include "PostOfficeSettings.h"
#include "QVBridgeExplorer.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDataProtection.h"
#include "QVDemoDatabase.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVRegistryHive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

// The user's profile both programs share: settings, their protection key,
// data and runtime folders, the post office and the database.
class QvbridgeFiling : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Home.isValid());
    ASSERT_FALSE(Bus.Address().isEmpty()) << "dbus-daemon did not start";
    const QString settings = Home.filePath(QStringLiteral("config/Vezmund/Quorvane"));
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_TRUE(QDir().mkpath(Home.filePath(QStringLiteral("data"))));
    ASSERT_TRUE(QDir().mkpath(runtime()));
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVRegistryHives::SetCurrentUser(
        std::make_shared<TQVFileHive>(settings + QStringLiteral("/HKEY_CURRENT_USER.reg")));
    QVDataProtection::SetCurrent(std::make_shared<TQVUserKeyProtection>(settings + QStringLiteral("/protect.key")));

    // The post office: alice sends, bob is the contact she writes to.
    Location.Provider = ptSQLite;
    Location.Server = Home.filePath(QStringLiteral("postoffice.db"));
    QString error;
    PO = OpenTwoUserPostOffice(Location, error);
    ASSERT_TRUE(PO) << error.toStdString();
    TQVPostOfficeSettings::SaveAll(Location, QStringLiteral("alice"), QStringLiteral("pw-alice"));

    // The database as the product lays it down, registered and opened at
    // the next start; set for the mail system the add-in serves, with bob
    // as a contact made the way filing makes one.
    DBFile = Home.filePath(QStringLiteral("data/Filing.sqlite"));
    ASSERT_EQ(TQVDemoDatabase::SetUp(error, DBFile), TQVDemoDatabase::drCreated) << error.toStdString();
    {
      TQVDatamod datamod;
      ASSERT_EQ(datamod.ConnectToDatabase(QStringLiteral("SQLite"), DBFile, QString(), QString(), QString(), false),
                QString());
      TQVDBDataFiller *filler = datamod.DataFiller();
      TQVOption *mode = filler->OptionManager()->OptionByCode(3004);
      mode->SetOptionValue(QStringLiteral("Outlook"));
      if (mode->DBKey() <= 0)
        mode->SetModified(true);
      ASSERT_TRUE(filler->SaveItem(mode)) << mode->ExecError().toStdString();
      bool logCreated = false;
      TCU::CreateContact(datamod.DataFiller(), QStringLiteral("Bob Example"), QStringLiteral("bob@example.test"),
                         QString(), -1, BobKey, logCreated);
      ASSERT_GT(BobKey, 0);
    }

    // The options as the add-in's dialog leaves them for automatic filing.
    TQVAddinEmailOptions options;
    options.OLAddContacts = 0;
    options.OLPromptCreation = 0;
    options.Save();

    // The program file the add-in starts: the real qv in this profile, on
    // the test's bus, noting its process for the end of the test.
    Launcher = Home.filePath(QStringLiteral("qv"));
    QFile script(Launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "echo $$ >> '%1'\n"
                                "export HOME='%2' XDG_CONFIG_HOME='%2/config' XDG_DATA_HOME='%2/data' "
                                "XDG_RUNTIME_DIR='%3' QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS='%4'\n"
                                "exec '%5' >> '%2/qv.log' 2>&1\n")
                     .arg(pidFile(), Home.path(), runtime(), Bus.Address(), QStringLiteral(QV_PROGRAM))
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    Client = Bus.Connect();
    ASSERT_TRUE(Client.isConnected());
    Alice = std::make_unique<TGWApiSession>(Location, nullptr);
    Alice->Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    // The user waits for the start, but not for ever.
    UI.CancelLaunchAfterMs = 90000;
  }

  void TearDown() override
  {
    for (qint64 pid : Pids()) {
      ::kill(pid_t(pid), SIGTERM);
      QElapsedTimer t;
      t.start();
      while (::kill(pid_t(pid), 0) == 0 && t.elapsed() < 10000)
        QThread::msleep(50);
      if (::kill(pid_t(pid), 0) == 0)
        ::kill(pid_t(pid), SIGKILL);
    }
    Alice.reset();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDataProtection::SetCurrent(nullptr);
  }

  QString runtime() const { return Home.filePath(QStringLiteral("runtime")); }
  QString pidFile() const { return Home.filePath(QStringLiteral("qv.pids")); }
  QList<qint64> Pids() const
  {
    QList<qint64> pids;
    QFile f(pidFile());
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
          pids << line.trimmed().toLongLong();
    return pids;
  }
  QString Log() const
  {
    QFile f(Home.filePath(QStringLiteral("qv.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // The e-mail histories of bob's contact, as their message ids.
  QStringList BobsMailHistories()
  {
    TQVADOConnection con;
    con.SetProviderType(ptSQLite);
    con.SetServer(DBFile);
    con.SetConnected(true);
    QSqlQuery q(con.Database());
    QStringList ids;
    if (q.exec(QStringLiteral("SELECT HI_MSGINFO FROM QV_HISTORY WHERE HI_NA_KEY = %1 AND HI_TYPE IN (1, 2)")
                   .arg(BobKey)))
      while (q.next())
        ids << q.value(0).toString();
    return ids;
  }
  // Runs the event loop until bob has aCount e-mail histories, at most
  // aMs long.
  QStringList WaitForHistories(int aCount, int aMs)
  {
    QEventLoop loop;
    QStringList ids;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ids = BobsMailHistories();
      if (ids.size() >= aCount)
        loop.quit();
    });
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    poll.start(100);
    loop.exec();
    return BobsMailHistories();
  }

  // alice writes to bob in the add-in's own new-mail window; answers the
  // id of the sent item.
  QString SendToBob(TqvAddIn &aAddin, const QString &aSubject)
  {
    TfrmQVBridgeNewMail window(Alice->RootAccount(), aAddin);
    window.ToEdit()->setText(QStringLiteral("bob@example.test"));
    window.SubjectEdit()->setText(aSubject);
    window.BodyEdit()->setPlainText(QStringLiteral("Body of ") + aSubject);
    EXPECT_TRUE(window.Send());
    for (const TGWApiMessagePtr &m : Alice->RootAccount()->AllMessages())
      if (m->Item().Subject == aSubject && m->Item().BoxType == mboxOutgoing)
        return m->MessageId();
    return QString();
  }

  QTemporaryDir Home;
  TTestBus Bus;
  QDBusConnection Client{QString()};
  TRecordingUI UI;
  TQVPostOfficeLocation Location;
  std::unique_ptr<TQVPostOffice> PO;
  std::unique_ptr<TGWApiSession> Alice;
  QString DBFile;
  QString Launcher;
  int BobKey = -1;
};

} // namespace

TEST_F(QvbridgeFiling, ASentMailBecomesItsContactsHistoryInTheStartedMainProgram)
{
  TqvAddIn addin(Client, UI);
  addin.MainProgram().SetProgramPath(Launcher);
  addin.MainProgram().SetInstanceFolder(runtime());
  addin.OnConnection({QStringLiteral("Alice Example"), QStringLiteral("alice@example.test")});

  // "never": nothing filed, and qv is not started for it.
  {
    TQVAddinEmailOptions o = TQVAddinEmailOptions::LoadOrDefaults();
    o.OLHandleImport = 2;
    o.Save();
  }
  SendToBob(addin, QStringLiteral("Not filed"));
  EXPECT_EQ(addin.MainProgram().StartCount(), 0);
  EXPECT_TRUE(Pids().isEmpty());
  EXPECT_FALSE(addin.MainProgram().FindMainProgramWindow());
  // Without a running qv the mail system is not known, and asking starts
  // nothing.
  EXPECT_EQ(addin.ProgramTitle(), QStringLiteral("Quorvane"));
  EXPECT_TRUE(Pids().isEmpty());

  // "always": qv is started, found on the bus, and files the mail.
  {
    TQVAddinEmailOptions o = TQVAddinEmailOptions::LoadOrDefaults();
    o.OLHandleImport = 0;
    o.Save();
  }
  const QString sent = SendToBob(addin, QStringLiteral("Filed"));
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(addin.MainProgram().StartCount(), 1);
  EXPECT_EQ(UI.Launches, 1);
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(UI.Messages.isEmpty()) << UI.Messages.join(QLatin1Char('\n')).toStdString();
  const QStringList ids = WaitForHistories(1, 60000);
  EXPECT_EQ(ids, QStringList{sent}) << Log().toStdString();
  EXPECT_EQ(Pids().size(), 1);
  // The windows are named after the open database's mail system.
  EXPECT_EQ(addin.ProgramTitle(), QStringLiteral("Quorvane for Outlook"));
}
