#pragma once

#include "CustomMsg.h"
#include "QVDemoDatabase.h"
#include "QVMainState.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Each test of the main window starts as a new user would: settings of its
// own, no program state left by the test before, and the messages shown to
// the user recorded instead of waiting for a click.
class QVMainWindowFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    QVClearRecords();
    QVClearMainState();
    SetCustomMessageHook([this](const QString &, const QString &aMsg, int aButtons) {
      Messages << aMsg;
      return Answer(aButtons);
    });
  }
  void TearDown() override
  {
    SetCustomMessageHook({});
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearMainState();
    QVClearRecords();
  }

  // The button a message is answered with.
  virtual int Answer(int /*aButtons*/) { return int(mrOk); }

  // The demo database in the test's folder, registered and last connected.
  ::testing::AssertionResult MakeDemoDatabase(const QString &aFile)
  {
    QString error;
    if (TQVDemoDatabase::SetUp(error, aFile) != TQVDemoDatabase::drCreated)
      return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult MakeDemoDatabase() { return MakeDemoDatabase(fDir.filePath(QStringLiteral("demo.sqlite"))); }

  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  QStringList Messages;
};
