#pragma once

#include "QVRegFile.h"
#include "QVRegistryTypes.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

// One root of the registry (a hive): a tree of keys that readers look at
// and writers change as one step. Implementations: the per-user file, an
// in-memory tree for tests, and the read-only ODBC view of the machine.
class IQVRegistryHive
{
public:
  virtual ~IQVRegistryHive() = default;

  // Runs aWork on the current tree; false (aWork not run) when the hive
  // cannot be read.
  virtual bool Read(const std::function<void(const TQVRegKey &)> &aWork) = 0;
  // Runs aWork on the current tree and keeps what it changed when it
  // returns true. False when the hive is read only or the change could not
  // be stored; the tree is then as it was.
  virtual bool Change(const std::function<bool(TQVRegKey &)> &aWork) = 0;
  virtual bool IsReadOnly() const = 0;
  // Why the last Read or Change failed.
  virtual QString LastError() const = 0;
};

// A tree in memory: the fake for tests of the settings readers.
class TQVMemoryHive : public IQVRegistryHive
{
public:
  bool Read(const std::function<void(const TQVRegKey &)> &aWork) override;
  bool Change(const std::function<bool(TQVRegKey &)> &aWork) override;
  bool IsReadOnly() const override { return fReadOnly; }
  QString LastError() const override { return fError; }

  // A read-only or failing hive, to show how callers meet those cases.
  void SetReadOnly(bool aValue) { fReadOnly = aValue; }
  void SetFailing(bool aValue) { fFailing = aValue; }

private:
  TQVRegKey fRoot;
  bool fReadOnly = false;
  bool fFailing = false;
  QString fError;
};

// The per-user hive kept in one file. Every change takes the lock file
// beside it, reads the file again when another program changed it, applies
// the change and replaces the file atomically (a new file written and
// synced, then renamed over the old one), so programs sharing the file lose
// none of each other's writes and a crash leaves the old file whole.
class TQVFileHive : public IQVRegistryHive
{
public:
  explicit TQVFileHive(QString aFileName);

  bool Read(const std::function<void(const TQVRegKey &)> &aWork) override;
  bool Change(const std::function<bool(TQVRegKey &)> &aWork) override;
  bool IsReadOnly() const override { return false; }
  QString LastError() const override;

  const QString &FileName() const { return fFileName; }
  // The root name the file's sections carry.
  static QString RootName();

  // Called after the new file is written and synced, before it replaces
  // the old one: lets a test stop a writer at its most fragile moment.
  static void SetBeforeReplaceHook(std::function<void()> aHook);

private:
  struct TFileIdentity
  {
    bool Exists = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    qint64 MTimeNs = 0;
    bool operator==(const TFileIdentity &) const = default;
  };

  bool refresh();
  bool save(const TQVRegKey &aRoot);
  static bool identityOf(const QString &aFile, TFileIdentity &aId);

  QString fFileName;
  mutable QMutex fMutex;
  TQVRegKey fRoot;
  TFileIdentity fLoaded;
  bool fLoadedOnce = false;
  QString fError;
};

// The hives the programs use. The current user's hive is the file named by
// DefaultCurrentUserFile() unless a test or a program sets another.
namespace QVRegistryHives {

QString DefaultCurrentUserFile();
// The folder of the per-user file, where other per-user secrets sit too.
QString SettingsFolder();

std::shared_ptr<IQVRegistryHive> CurrentUser();
void SetCurrentUser(std::shared_ptr<IQVRegistryHive> aHive);
std::shared_ptr<IQVRegistryHive> LocalMachine();
void SetLocalMachine(std::shared_ptr<IQVRegistryHive> aHive);

// The hive a root name of a ".reg" path stands for ("HKEY_CURRENT_USER",
// "HKCU", "HKEY_LOCAL_MACHINE", "HKLM"); null for any other root.
std::shared_ptr<IQVRegistryHive> ForRootName(const QString &aRootName);

// Writes the key at aPath ("HKEY_CURRENT_USER\Software\...") with all its
// subkeys and values to a ".reg" file. False with aError when the key does
// not exist or the file cannot be written.
bool ExportFile(const QString &aPath, const QString &aFileName, TQVRegFileFormat aFormat, QString &aError);
// Applies a ".reg" file: keys are created, "[-key]" deletes a key, "=-"
// deletes a value. All sections of one hive are applied as one change;
// nothing is changed when the file cannot be read or names a root that
// cannot be written.
bool ImportFile(const QString &aFileName, QString &aError);

} // namespace QVRegistryHives
