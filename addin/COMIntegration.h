#pragma once

#include "VZDB.h"
#include "ZEBClient.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IQVAddinUI;
class QEventLoop;
class TQVMainProgram;

// The main program's state as the commands see it.
enum TQVMainProgramState
{
  mpsNotInstalled = 0,
  mpsLaunchCancelled = 1,
  mpsRunning = 2,
};

// Waits on the event loop until the main program's automation service
// appears on the bus (it answers as soon as it has a database open) or the
// user cancels. The caller has asked for the start; a tick each second
// looks again, so a name that appeared before the watch began is not
// missed.
class TQVLaunchWait : public QObject
{
  Q_OBJECT

public:
  explicit TQVLaunchWait(TQVMainProgram &aProgram);
  ~TQVLaunchWait() override;

  // true when the program appeared, false when cancelled.
  bool Run();
  bool Running() const { return fLoop != nullptr; }

  static constexpr int TickMs = 1000;

public Q_SLOTS:
  void Cancel();

Q_SIGNALS:
  void Finished(bool aAppeared);

private:
  void check();

  TQVMainProgram &fProgram;
  QEventLoop *fLoop = nullptr;
  bool fAppeared = false;
};

// What the add-in's data filler needs of the main program's open database.
// The password lives in memory only: never written, logged or shown.
struct TQVAddinDBLogin
{
  QString ProviderName;
  TADOProviderType Provider = ptUnknownProvider;
  QString Server;
  QString UserName;
  QString Password;
  QString DBName;
};

// The provider of a name the main program reports; every engine it can
// open maps to its own type, only names it does not know are unknown.
TADOProviderType GetProviderTypeFromString(const QString &aName);

// Finding, starting and reaching the main program. It is found by its
// automation service on the user's own session bus; it is brought forward
// through its single-instance socket and started beside the add-in.
class TQVMainProgram
{
public:
  TQVMainProgram(QDBusConnection aBus, IQVAddinUI &aUI);
  ~TQVMainProgram();

  const QDBusConnection &Bus() const { return fBus; }
  IQVAddinUI &UI() { return fUI; }

  // The program file; by default "qv" beside the add-in's own program.
  void SetProgramPath(const QString &aPath) { fProgramPath = aPath; }
  QString ProgramPath() const;
  // The folder of the main program's single-instance lock and socket.
  void SetInstanceFolder(const QString &aFolder) { fInstanceFolder = aFolder; }
  // The install check made when the add-in starts: false (after the
  // message) when the program file is missing.
  bool InitMainProgramPath();

  bool FindMainProgramWindow() const;
  void ShowOrStartMainProgram();
  int StartCount() const { return fStartCount; }
  TQVMainProgramState CheckMainProgramState();
  TQVMainProgramState ConnectMainProgram(bool aShowMessages);

  // The held automation object; empty outside a command.
  TQVZEBObject *ZEB() const { return fZEB.get(); }
  // Made on demand; raises when it cannot be made.
  TQVZEBObject &RequireZEB();
  void ReleaseZEB() { fZEB.reset(); }

  // Borrows the open database's connection data and hands it to aConnect;
  // false (after the message) when the program is not reachable, no
  // database is open or the connection fails, so the next command tries
  // again.
  using TConnect = std::function<bool(const TQVAddinDBLogin &aLogin, QString &aError)>;
  bool ConnectAddinDatabase(const TConnect &aConnect);

private:
  bool askToComeForward() const;

  QDBusConnection fBus;
  IQVAddinUI &fUI;
  QString fProgramPath;
  QString fInstanceFolder;
  std::unique_ptr<TQVZEBObject> fZEB;
  int fStartCount = 0;
};
