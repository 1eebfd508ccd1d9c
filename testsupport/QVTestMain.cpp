#include "QVTestMain.h"

#include "QVAppIdentity.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#ifdef QV_TEST_GUI
#include <QApplication>
#endif

namespace {
std::vector<std::function<void()>> &exitWork()
{
  static std::vector<std::function<void()>> work;
  return work;
}
}

void QVTestAtExit(std::function<void()> aWork)
{
  exitWork().push_back(std::move(aWork));
}

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  // Every test process has a home of its own, so that tests running side by
  // side (one engine's run of a test beside another's, other work trees on
  // the same machine) never share settings, data or log files: a test that
  // clears the security log must not clear another's.
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qvtest-home-XXXXXX"));
  if (home.isValid())
    qputenv("HOME", QFile::encodeName(home.path()));
#ifdef QV_TEST_GUI
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  QVSetAppIdentity();
  // Tests never touch the user's real settings or logs.
  QStandardPaths::setTestModeEnabled(true);
  const int rc = RUN_ALL_TESTS();
  for (auto &w : exitWork())
    w();
  exitWork().clear();
  return rc;
}
