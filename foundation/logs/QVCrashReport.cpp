#include "QVCrashReport.h"

#include "QVLogs.h"
#include "QVOwnerOnly.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

IQVCrashReportUI *gUI = nullptr;

const QString kPendingSuffix = QStringLiteral(".pending");
const QString kOfferedSuffix = QStringLiteral(".txt");

// Filled once at installation: a signal handler may not allocate.
char gSignalFile[4096];
char gSignalHeader[1024];
std::atomic<bool> gInSignal{false};

QString stamp()
{
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

QString programLine()
{
  return QStringLiteral("Program: %1 %2\n").arg(QVProgramName(), QCoreApplication::applicationVersion());
}

QString backtraceText()
{
  void *frames[64];
  const int n = backtrace(frames, 64);
  QString text;
  if (char **symbols = backtrace_symbols(frames, n)) {
    for (int i = 0; i < n; ++i)
      text += QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    free(symbols);
  }
  return text;
}

bool writeReport(const QString &aPath, const QString &aText)
{
  QVMakeOwnerOnlyPath(QFileInfo(aPath).absolutePath());
  QSaveFile f(aPath);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  f.write(aText.toUtf8());
  return f.commit();
}

void writeAll(int aFd, const char *aText)
{
  size_t left = std::strlen(aText);
  while (left > 0) {
    const ssize_t n = ::write(aFd, aText, left);
    if (n <= 0)
      return;
    aText += n;
    left -= size_t(n);
  }
}

void onFatalSignal(int aSignal)
{
  // A second signal while writing (the handler itself failing) ends at once.
  if (!gInSignal.exchange(true)) {
    const int fd = ::open(gSignalFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      writeAll(fd, gSignalHeader);
      char number[16];
      int i = sizeof(number) - 1;
      number[i] = '\0';
      int s = aSignal;
      do {
        number[--i] = char('0' + s % 10);
        s /= 10;
      } while (s > 0 && i > 0);
      writeAll(fd, "Signal: ");
      writeAll(fd, number + i);
      writeAll(fd, " (");
      // sigdescr_np, unlike strsignal, is safe inside a handler.
      const char *name = sigdescr_np(aSignal);
      writeAll(fd, name ? name : "unknown");
      writeAll(fd, ")\nBacktrace:\n");
      void *frames[64];
      const int n = backtrace(frames, 64);
      backtrace_symbols_fd(frames, n, fd);
      ::close(fd);
    }
  }
  // The handler was installed to run once: the signal now takes its
  // default course (ending the program, with a core where enabled).
  std::signal(aSignal, SIG_DFL);
  std::raise(aSignal);
}

} // namespace

void QVSetCrashReportUI(IQVCrashReportUI *aUI)
{
  gUI = aUI;
}

IQVCrashReportUI *QVCrashReportUI()
{
  return gUI;
}

QString QVCrashReportFolder()
{
  return QVLogFolder() + QStringLiteral("Crash Reports/");
}

QString QVProgramName()
{
  const QString path = QCoreApplication::applicationFilePath();
  return path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
}

QString QVCutSecrets(const QString &aText)
{
  // Connection strings first: a run of "name=value;" pairs that names a
  // server, provider, data source or database goes whole, since any of its
  // parts (user, host, file) may be what the reader should not see.
  static const QRegularExpression connection(
      QStringLiteral("(?:\\b(?:provider|driver|data source|server|host|database|initial catalog|user id|uid|dsn|dbq|"
                     "password|pwd)\\s*=[^;\\r\\n]*;)(?:[ \\t]*[A-Za-z][A-Za-z _]*\\s*=[^;\\r\\n]*;?)+"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression password(
      QStringLiteral("\\b(password|passwd|pwd|pass|secret|passphrase)(\\s*[=:]\\s*)(\"[^\"]*\"|'[^']*'|[^\\s;,&]+)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression credentials(QStringLiteral("://[^/\\s:@]+:[^/\\s@]+@"));
  QString text = aText;
  text.replace(connection, QStringLiteral("[connection string removed]"));
  text.replace(password, QStringLiteral("\\1\\2[removed]"));
  text.replace(credentials, QStringLiteral("://[removed]@"));
  return text;
}

void QVInstallFatalSignalHandlers()
{
  const QString folder = QVCrashReportFolder();
  QVMakeOwnerOnlyPath(folder);
  const QByteArray path =
      QFile::encodeName(folder + QStringLiteral("crash-%1-%2").arg(stamp()).arg(qint64(::getpid())) + kPendingSuffix);
  const QByteArray header = (programLine() + QStringLiteral("Time: %1\n").arg(
                                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate) +
                                                 QStringLiteral(" (start of the run)")))
                                .toUtf8();
  if (size_t(path.size()) >= sizeof(gSignalFile) || size_t(header.size()) >= sizeof(gSignalHeader))
    return;
  std::memcpy(gSignalFile, path.constData(), size_t(path.size()) + 1);
  std::memcpy(gSignalHeader, header.constData(), size_t(header.size()) + 1);
  // The first call loads the unwinder, which must not happen inside a
  // handler.
  void *frames[4];
  backtrace(frames, 4);
  struct sigaction action = {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    sigaction(s, &action, nullptr);
}

QString QVReportUnexpectedError(const QString &aWhat)
{
  static int count = 0;
  const QString report = QVCutSecrets(programLine() +
                                      QStringLiteral("Time: %1\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)) +
                                      QStringLiteral("Error: %1\nBacktrace:\n").arg(aWhat) + backtraceText());
  const QString path = QVCrashReportFolder() +
                       QStringLiteral("crash-%1-%2-%3").arg(stamp()).arg(qint64(::getpid())).arg(++count) + kOfferedSuffix;
  const bool saved = writeReport(path, report);
  // An error while a report is being offered (in the question itself) is
  // saved only, so that one fault cannot stack up questions.
  static bool offering = false;
  if (gUI && !offering) {
    struct TOffering
    {
      TOffering() { offering = true; }
      ~TOffering() { offering = false; }
    } guard;
    gUI->OfferReport(report, saved ? path : QString(), false);
  }
  return saved ? path : QString();
}

QStringList QVPendingCrashReports()
{
  QStringList files;
  const QDir dir(QVCrashReportFolder());
  for (const QString &name : dir.entryList({QStringLiteral("*") + kPendingSuffix}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

void QVOfferPendingCrashReports()
{
  for (const QString &file : QVPendingCrashReports()) {
    // This run's own file exists only once this run has crashed.
    if (QFile::encodeName(file) == QByteArray(gSignalFile))
      continue;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      continue;
    const QString report = QVCutSecrets(QString::fromUtf8(f.readAll()));
    f.close();
    QString offered = file;
    offered.chop(kPendingSuffix.size());
    offered += kOfferedSuffix;
    // Marked before asking, so that a report that makes the question
    // itself fail is not offered on every start.
    QFile::remove(offered);
    if (!writeReport(offered, report))
      continue;
    QFile::remove(file);
    if (gUI)
      gUI->OfferReport(report, offered, true);
  }
}
