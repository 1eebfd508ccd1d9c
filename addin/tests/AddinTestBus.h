#pragma once

#include "AddinOptions.h"
#include "AddinUI.h"
#include "COMIntegration.h"
#include "QVAddinNames.h"
#include "QVPostOffice.h"
#include "OLApi.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <functional>

// A private session bus: a dbus-daemon of the test's own, ended with it.
class TTestBus
{
public:
  TTestBus()
  {
    fDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (fDaemon.waitForStarted(5000) && fDaemon.waitForReadyRead(5000))
      fAddress = QString::fromUtf8(fDaemon.readLine()).trimmed();
  }
  ~TTestBus()
  {
    for (const QString &name : fConnections)
      QDBusConnection::disconnectFromBus(name);
    fDaemon.terminate();
    fDaemon.waitForFinished(3000);
  }
  const QString &Address() const { return fAddress; }
  QDBusConnection Connect()
  {
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    fConnections << name;
    return QDBusConnection::connectToBus(fAddress, name);
  }
  void Drop(const QDBusConnection &aConnection)
  {
    QDBusConnection::disconnectFromBus(aConnection.name());
    fConnections.removeAll(aConnection.name());
  }

private:
  QProcess fDaemon;
  QString fAddress;
  QStringList fConnections;
};

// A stand-in for the main program's automation service that records every
// call. It answers from the bus's own thread, so the test's blocking calls
// on the main thread reach it.
class TRecordingZEB : public QDBusVirtualObject
{
public:
  struct TCall
  {
    QString Method;
    QVariantList Args;
  };

  // The reply values of a method; a method in Unknown answers as a
  // missing method does.
  QMap<QString, QVariantList> Replies;
  QStringList Unknown;

  QList<TCall> Calls() const
  {
    QMutexLocker lock(&fMutex);
    return fCalls;
  }
  QStringList Methods() const
  {
    QStringList m;
    for (const TCall &c : Calls())
      m << c.Method;
    return m;
  }

  bool handleMessage(const QDBusMessage &aMessage, const QDBusConnection &aConnection) override
  {
    {
      QMutexLocker lock(&fMutex);
      fCalls.append({aMessage.member(), aMessage.arguments()});
    }
    if (aMessage.interface() != QVAddinBus::ZEBInterface || Unknown.contains(aMessage.member())) {
      aConnection.send(aMessage.createErrorReply(QDBusError::UnknownMethod,
                                                 QStringLiteral("No such method '%1'").arg(aMessage.member())));
      return true;
    }
    aConnection.send(aMessage.createReply(Replies.value(aMessage.member())));
    return true;
  }
  QString introspect(const QString &) const override { return QString(); }

private:
  mutable QMutex fMutex;
  QList<TCall> fCalls;
};

// Brings a recording main program up on the bus. It answers on a thread of
// its own, as the main program answers from its own process while the
// add-in waits for the reply.
inline void StartRecordingZEB(TTestBus &aBus, QThread &aThread, TRecordingZEB &aZEB, QDBusConnection &aPeer)
{
  if (!aThread.isRunning()) {
    aZEB.moveToThread(&aThread);
    aThread.start();
  }
  aPeer = aBus.Connect();
  ASSERT_TRUE(aPeer.registerVirtualObject(QVAddinBus::ZEBPath, &aZEB));
  ASSERT_TRUE(aPeer.registerService(QVAddinBus::ZEBService));
}

// The user as a test plays it: records what was shown, answers questions
// as told, and waits for a launch the way the test says.
class TRecordingUI : public IQVAddinUI
{
public:
  QStringList Messages;
  QStringList Errors;
  QStringList Questions;
  bool AnswerOK = true;
  // How long the user waits in the launch window before Cancel; negative
  // waits for the program.
  int CancelLaunchAfterMs = 0;
  int Launches = 0;
  std::function<bool(TQVAddinEmailOptions &)> OnOptions;

  void ShowMessage(const QString &aText) override { Messages << aText; }
  void ShowError(const QString &aText) override { Errors << aText; }
  bool AskMessageDialog(const QString &aText) override
  {
    Questions << aText;
    return AnswerOK;
  }
  bool WaitForLaunch(TQVLaunchWait &aWait) override
  {
    ++Launches;
    if (CancelLaunchAfterMs >= 0)
      QTimer::singleShot(CancelLaunchAfterMs, &aWait, &TQVLaunchWait::Cancel);
    return aWait.Run();
  }
  bool ShowOptionsDialog(TQVAddinEmailOptions &aOptions) override { return OnOptions && OnOptions(aOptions); }
  void ShowAbout() override {}
  // The sync window as the test plays it; by default it only counts.
  std::function<bool(TQVDatamod &, TOLApiApplication *, const TSelectGroup &)> OnContactSync;
  int ContactSyncs = 0;
  bool ShowContactSync(TQVDatamod &aDatamod, TOLApiApplication *aOLApp, const TSelectGroup &aSelectGroup) override
  {
    ++ContactSyncs;
    return OnContactSync ? OnContactSync(aDatamod, aOLApp, aSelectGroup) : true;
  }
};

// The tests' post office: alice and bob, each with a password of their
// own; none (with the reason) when it cannot be made.
inline std::unique_ptr<TQVPostOffice> OpenTwoUserPostOffice(const TQVPostOfficeLocation &aLocation, QString &aError)
{
  std::unique_ptr<TQVPostOffice> po = TQVPostOffice::Open(aLocation, aError);
  if (!po ||
      !po->AddMailbox(QStringLiteral("alice"), QStringLiteral("Alice Example"), QStringLiteral("alice@example.test"),
                      QStringLiteral("pw-alice"), aError) ||
      !po->AddMailbox(QStringLiteral("bob"), QStringLiteral("Bob Example"), QStringLiteral("bob@example.test"),
                      QStringLiteral("pw-bob"), aError))
    return nullptr;
  return po;
}

// A test's bus, its recording main program and its post office of two
// users, alice and bob.
class AddinTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(Bus.Address().isEmpty()) << "dbus-daemon did not start";
    Client = Bus.Connect();
    ASSERT_TRUE(Client.isConnected());
    Location.Provider = ptSQLite;
    Location.Server = Dir.filePath(QStringLiteral("postoffice.db"));
    QString error;
    PO = OpenTwoUserPostOffice(Location, error);
    ASSERT_TRUE(PO) << error.toStdString();
    // A program file that only notes each start.
    QtPath = Dir.filePath(QStringLiteral("qv"));
    StartsFile = Dir.filePath(QStringLiteral("starts"));
    QFile script(QtPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(StartsFile).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    TQVAddinEmailOptions().Save();
  }

  void TearDown() override
  {
    if (Peer.isConnected())
      StopZEB();
    PeerThread.quit();
    PeerThread.wait();
  }

  // The recording main program comes up on the bus.
  void StartZEB() { StartRecordingZEB(Bus, PeerThread, ZEB, Peer); }
  void StopZEB()
  {
    Peer.unregisterService(QVAddinBus::ZEBService);
    Peer.unregisterObject(QVAddinBus::ZEBPath);
    Bus.Drop(Peer);
    Peer = QDBusConnection(QString());
  }
  int Starts() const
  {
    QFile f(StartsFile);
    if (!f.open(QIODevice::ReadOnly))
      return 0;
    return f.readAll().count('\n');
  }
  void Configure(TQVMainProgram &aProgram)
  {
    aProgram.SetProgramPath(QtPath);
    aProgram.SetInstanceFolder(Dir.filePath(QStringLiteral("instance")));
  }
  // alice mails bob; answers bob's received copy as the mail model shows it.
  TOLApiItemPtr MailToBob(const QString &aSubject)
  {
    TGWApiSession alice(Location, nullptr);
    alice.Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    TGWApiMessagePtr draft = alice.RootAccount()->WorkFolder()->AddMessage(QStringLiteral("IPM.Note"));
    draft->Change([&](TQVMailItem &i) {
      i.Subject = aSubject;
      i.PlainText = QStringLiteral("Body of ") + aSubject;
    });
    draft->AddRecipient(QStringLiteral("bob@example.test"), QStringLiteral("Bob Example"));
    draft->Send();
    return BobItem(aSubject);
  }
  TOLApiItemPtr BobItem(const QString &aSubject)
  {
    if (!BobApp) {
      BobApp = std::make_unique<TOLApiApplication>(Location, nullptr);
      BobApp->Connect(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    }
    for (const TOLApiItemPtr &i : BobApp->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(oldfInbox)->Items())
      if (i->Subject() == aSubject)
        return i;
    return nullptr;
  }

  TTestBus Bus;
  QDBusConnection Client{QString()};
  QDBusConnection Peer{QString()};
  QThread PeerThread;
  TRecordingZEB ZEB;
  TRecordingUI UI;
  QTemporaryDir Dir;
  TQVPostOfficeLocation Location;
  std::unique_ptr<TQVPostOffice> PO;
  std::unique_ptr<TOLApiApplication> BobApp;
  QString QtPath;
  QString StartsFile;
};
