#pragma once

#include "QVRegistry.h"
#include "QVRegistryHive.h"

#include <QTemporaryDir>
#include <memory>

// The user's settings in a file of the test's own while in use: tests of
// other processes, and the same test on another engine, write and remove
// the same keys in the shared settings at the same time.
class TQVTestOwnSettings
{
public:
  ~TQVTestOwnSettings() { Release(); }

  // Puts the file in place of the user's settings; false when its folder
  // could not be made.
  bool Use()
  {
    if (!fDir.isValid())
      return false;
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(fDir.filePath(QStringLiteral("user.reg"))));
    fInUse = true;
    return true;
  }

  // The shared settings again.
  void Release()
  {
    if (fInUse)
      QVRegistryHives::SetCurrentUser(nullptr);
    fInUse = false;
  }

private:
  QTemporaryDir fDir;
  bool fInUse = false;
};

// One limit of the readers ("Options\Limits") set to a value for as long
// as the object lives, then taken away again; a null name sets nothing.
class TQVTestLimit
{
public:
  TQVTestLimit(const char *aName, int aValue) : fName(aName ? QString::fromLatin1(aName) : QString())
  {
    TQVRegistry reg;
    if (!fName.isEmpty() && reg.OpenKey(key(), true))
      reg.WriteInteger(fName, aValue);
  }
  ~TQVTestLimit()
  {
    TQVRegistry reg;
    if (!fName.isEmpty() && reg.OpenKey(key(), false))
      reg.DeleteValue(fName);
  }
  TQVTestLimit(const TQVTestLimit &) = delete;
  TQVTestLimit &operator=(const TQVTestLimit &) = delete;

private:
  static QString key() { return QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\Limits"); }
  QString fName;
};
