#pragma once

#include "QVDataProtection.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A fresh, empty profile for each test: the registry in memory and the
// password key in a folder of the test.
class QVSettingsFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    QVDataProtection::SetCurrent(std::make_shared<TQVUserKeyProtection>(fDir.filePath("protect.key")));
    QVClearRecords();
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDataProtection::SetCurrent(nullptr);
    QVClearRecords();
  }

  // The key at a path below the product key; null when missing.
  const TQVRegKey *key(const QString &aPath)
  {
    const TQVRegKey *found = nullptr;
    fHive->Read([&](const TQVRegKey &aRoot) {
      fSnapshot = aRoot;
      found = fSnapshot.Find(QVRegSplitPath(QStringLiteral("Software\\Vezmund\\Quorvane2007\\") + aPath));
    });
    return found;
  }
  // A value at a path below the product key, written straight to the store.
  void store(const QString &aPath, const TQVRegValue &aValue)
  {
    ASSERT_TRUE(fHive->Change([&](TQVRegKey &aRoot) {
      return aRoot.FindOrCreate(QVRegSplitPath(QStringLiteral("Software\\Vezmund\\Quorvane2007\\") + aPath))
          ->SetValue(aValue);
    }));
  }

  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  TQVRegKey fSnapshot;
};
