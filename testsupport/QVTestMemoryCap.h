#pragma once

#include <QByteArray>
#include <QFile>

#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs aBody in a child process whose address space may grow by at most
// aExtraBytes beyond what the test already uses, as "ulimit -v" would cap
// it. What the body returns comes back as text; a crash, a kill or an
// abort (an allocation past the cap) comes back as Crashed with the
// signal or exit code.
struct TQVCappedRun
{
  bool Crashed = true;
  int Status = 0;
  std::string Output;
};

inline TQVCappedRun QVRunWithMemoryCap(long long aExtraBytes, const std::function<std::string()> &aBody)
{
  long long used = 0;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmSize:"))
        used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
  int fds[2];
  if (::pipe(fds) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const rlimit cap{rlim_t(used + aExtraBytes), rlim_t(used + aExtraBytes)};
    ::setrlimit(RLIMIT_AS, &cap);
    const std::string out = aBody();
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0)
        break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  TQVCappedRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    run.Output.append(buffer, size_t(n));
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.Crashed = !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0;
  run.Status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
  return run;
}
