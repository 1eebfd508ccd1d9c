/*
 * Finds, starts and connects to the main program, then borrows its open database's login.
 * ConnectAddinDatabase drives the whole path: ConnectMainProgram brings the program forward or
 * starts it, CheckMainProgramState waits through the UI and a TQVLaunchWait until the service is
 * on the bus, and the automation object then supplies the login for the caller's connect function.
 * That object stays in fZEB between calls and is tested before ConnectMainProgram reuses it, until
 * ReleaseZEB drops it.
 */
#include "COMIntegration.h"

#include "AddinUI.h"
#include "QVAddinNames.h"
#include "uOneInstanceApp.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

namespace {
const QString NotInstalled = QStringLiteral("Quorvane is not installed correctly. Please Reinstall Quorvane.");
const QString NoLongerInstalled = QStringLiteral("Quorvane is no longer installed.");
const QString NotYetRunning = QStringLiteral(
    "Quorvane is not yet running or has not finished loading a database.  Please wait until Quorvane has fully "
    "loaded a database and then import the selected Email messages.");
const QString LaunchCancelled = QStringLiteral(
    "The launch of Quorvane was canceled.  Please allow Quorvane to fully load and then import the selected "
    "GroupWise email messages.");
const QString NoConnection = QStringLiteral("Error connection to current Quorvane database");
} // namespace

TADOProviderType GetProviderTypeFromString(const QString &aName)
{
  // The names the main program's data module writes for its providers.
  static const struct
  {
    const char *Name;
    TADOProviderType Type;
  } names[] = {
      {"Oracle", ptOracle},   {"MSSQL", ptMSSQL},           {"Db2", ptDb2},   {"Sybase", ptSybase},
      {"Pervasive", ptPervasive}, {"Access", ptJET},        {"PostgreSQL", ptPostgreSQL},
      {"MySQL", ptMySQL},     {"Access 2007", ptACE},       {"SQLite", ptSQLite},
  };
  // Whole names are compared without regard to case, so "mssql" gives ptMSSQL, and "Access 2007"
  // gives ptACE rather than matching "Access".
  for (const auto &n : names)
    if (aName.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0)
      return n.Type;
  return ptUnknownProvider;
}

// ---------------------------------------------------------------------------

TQVLaunchWait::TQVLaunchWait(TQVMainProgram &aProgram) : fProgram(aProgram) {}

TQVLaunchWait::~TQVLaunchWait() = default;

bool TQVLaunchWait::Run()
{
  // A program already on the bus ends the wait here, without an event loop and without the
  // Finished signal.
  fAppeared = fProgram.FindMainProgramWindow();
  if (fAppeared)
    return true;
  QEventLoop loop;
  // fLoop points at a local and doubles as the running flag: Cancel and check act through it, so
  // it must be cleared before this method returns.
  fLoop = &loop;
  QDBusServiceWatcher watcher(QVAddinBus::ZEBService, fProgram.Bus(), QDBusServiceWatcher::WatchForRegistration);
  connect(&watcher, &QDBusServiceWatcher::serviceRegistered, this, &TQVLaunchWait::check);
  QTimer tick;
  tick.setInterval(TickMs);
  connect(&tick, &QTimer::timeout, this, &TQVLaunchWait::check);
  tick.start();
  loop.exec();
  fLoop = nullptr;
  Q_EMIT Finished(fAppeared);
  return fAppeared;
}

void TQVLaunchWait::Cancel()
{
  fAppeared = false;
  if (fLoop)
    fLoop->quit();
}

void TQVLaunchWait::check()
{
  if (fLoop && fProgram.FindMainProgramWindow()) {
    fAppeared = true;
    fLoop->quit();
  }
}

// ---------------------------------------------------------------------------

TQVMainProgram::TQVMainProgram(QDBusConnection aBus, IQVAddinUI &aUI)
    : fBus(std::move(aBus)), fUI(aUI), fInstanceFolder(TOneInstanceApp::DefaultFolder())
{
}

TQVMainProgram::~TQVMainProgram() = default;

QString TQVMainProgram::ProgramPath() const
{
  if (!fProgramPath.isEmpty())
    return fProgramPath;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qv"));
}

bool TQVMainProgram::InitMainProgramPath()
{
  if (QFileInfo(ProgramPath()).isExecutable())
    return true;
  fUI.ShowMessage(NoLongerInstalled + QLatin1Char('\n') + QStringLiteral("Remove its registration: qvbridge --unregister"));
  return false;
}

bool TQVMainProgram::FindMainProgramWindow() const
{
  // The guard comes first because a connection that is not open has no interface object to ask. No
  // window is searched for: the registered service name is the sign, and a failed query counts as
  // not running.
  if (!fBus.isConnected())
    return false;
  const QDBusReply<bool> reply = fBus.interface()->isServiceRegistered(QVAddinBus::ZEBService);
  return reply.isValid() && reply.value();
}

bool TQVMainProgram::askToComeForward() const
{
  QLocalSocket socket;
  socket.connectToServer(TOneInstanceApp::SocketName(fInstanceFolder));
  if (!socket.waitForConnected(500))
    return false;
  socket.write(TOneInstanceApp::ActivateRequest);
  // The connection alone decides the result; this wait only gives the request up to 500 ms to
  // leave before the socket is destroyed.
  socket.waitForBytesWritten(500);
  return true;
}

void TQVMainProgram::ShowOrStartMainProgram()
{
  // A program that holds its single-instance socket runs already, maybe
  // still loading; it comes forward and is not started twice.
  if (askToComeForward() || FindMainProgramWindow())
    return;
  const QString path = ProgramPath();
  // The program runs detached, so it outlives the add-in, with its own folder as working
  // directory. Only a start that succeeded is counted.
  if (QProcess::startDetached(path, {}, QFileInfo(path).absolutePath()))
    ++fStartCount;
}

TQVMainProgramState TQVMainProgram::CheckMainProgramState()
{
  const QString path = ProgramPath();
  // The file is checked before the bus, so a missing or non-executable file gives mpsNotInstalled
  // even while the service is registered.
  if (!QFileInfo(path).isExecutable()) {
    fUI.ShowMessage(NotInstalled + path);
    return mpsNotInstalled;
  }
  if (FindMainProgramWindow())
    return mpsRunning;
  TQVLaunchWait wait(*this);
  return fUI.WaitForLaunch(wait) ? mpsRunning : mpsLaunchCancelled;
}

// aShowMessages covers only the messages shown here; CheckMainProgramState reports a missing
// program either way. When mpsRunning is returned, fZEB is set; if the service has gone again by
// then, Create throws EQVAutomationError to the caller instead.
TQVMainProgramState TQVMainProgram::ConnectMainProgram(bool aShowMessages)
{
  ShowOrStartMainProgram();
  const TQVMainProgramState state = CheckMainProgramState();
  if (state == mpsNotInstalled) {
    if (aShowMessages)
      fUI.ShowMessage(NotYetRunning);
    return state;
  }
  if (state == mpsLaunchCancelled) {
    if (aShowMessages)
      fUI.ShowMessage(LaunchCancelled);
    return state;
  }
  // An object held from before a restart of the program no longer answers:
  // a fresh one is made.
  if (fZEB) {
    try {
      fZEB->IsRunning();
    } catch (const EQVAutomationError &) {
      fZEB.reset();
    }
  }
  if (!fZEB)
    fZEB = TQVZEBObject::Create(fBus);
  return state;
}

TQVZEBObject &TQVMainProgram::RequireZEB()
{
  if (!fZEB)
    fZEB = TQVZEBObject::Create(fBus);
  return *fZEB;
}

bool TQVMainProgram::ConnectAddinDatabase(const TConnect &aConnect)
{
  if (ConnectMainProgram(true) != mpsRunning)
    return false;
  TQVAddinDBLogin login;
  // The strings go in empty and stay so when no database is open, so an empty provider name
  // afterwards means there is nothing to connect to.
  fZEB->c_GetCurrentDBConStrEx(login.ProviderName, login.Server, login.UserName, login.Password, login.DBName);
  if (login.ProviderName.isEmpty()) {
    fUI.ShowError(NoConnection);
    return false;
  }
  login.Provider = GetProviderTypeFromString(login.ProviderName);
  QString error;
  if (login.Provider == ptUnknownProvider)
    error = QStringLiteral("The database kind \"%1\" is not known here.").arg(login.ProviderName);
  else if (aConnect(login, error))
    return true;
  // The error names the engine's complaint, never the login's password.
  fUI.ShowError(NoConnection + QStringLiteral(": ") + error);
  return false;
}
