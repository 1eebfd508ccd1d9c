/*
 * Keeps registry trees in memory or in a text file, hands programs one shared hive for each root,
 * and moves keys to and from ".reg" files. Callers pass callbacks: Read lends the tree, Change
 * lends a copy that replaces the tree when the callback returns true. In the file hive both first
 * call refresh, which parses the file again if its identity has changed; Change then saves the
 * result. fMutex orders the threads that share one hive, while a lock file beside the settings
 * orders writers in different programs.
 */
#include "QVRegistryHive.h"

#include "QVOwnerOnly.h"

#include "QVOdbcHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In milliseconds, so a writer waits up to ten seconds for another program to finish its change.
constexpr int kLockWaitMs = 10000;

// One hook shared by all file hives of the program. save runs it when the new file is complete but
// the old one is still in place.
std::function<void()> &beforeReplaceHook()
{
  static std::function<void()> hook;
  return hook;
}

// Root names compare without regard to case: "hkcu" and "HKCU" fold to the same text.
QString folded(const QString &aRoot)
{
  return aRoot.toUpper();
}

} // namespace

// ---------------------------------------------------------------------------
// In memory

bool TQVMemoryHive::Read(const std::function<void(const TQVRegKey &)> &aWork)
{
  if (fFailing) {
    fError = QStringLiteral("The registry cannot be read.");
    return false;
  }
  aWork(fRoot);
  return true;
}

bool TQVMemoryHive::Change(const std::function<bool(TQVRegKey &)> &aWork)
{
  if (fReadOnly || fFailing) {
    fError = fReadOnly ? QStringLiteral("This part of the registry is read only.")
                       : QStringLiteral("The registry cannot be written.");
    return false;
  }
  // The callback works on a copy, so one that returns false or throws leaves fRoot as it was.
  // False means there is nothing to store, not a failure, and Change still returns true.
  TQVRegKey copy = fRoot;
  if (aWork(copy))
    fRoot = std::move(copy);
  return true;
}

// ---------------------------------------------------------------------------
// File

TQVFileHive::TQVFileHive(QString aFileName) : fFileName(std::move(aFileName)) {}

QString TQVFileHive::RootName()
{
  return QStringLiteral("HKEY_CURRENT_USER");
}

void TQVFileHive::SetBeforeReplaceHook(std::function<void()> aHook)
{
  beforeReplaceHook() = std::move(aHook);
}

// Takes the mutex and returns a copy, as another thread's Read or Change may be setting a new
// message.
QString TQVFileHive::LastError() const
{
  QMutexLocker lock(&fMutex);
  return fError;
}

// A missing file is a valid answer: true with Exists false. Other stat failures give false and
// leave errno for the message in refresh.
bool TQVFileHive::identityOf(const QString &aFile, TFileIdentity &aId)
{
  struct stat st{};
  aId = TFileIdentity{};
  if (::stat(QFile::encodeName(aFile).constData(), &st) != 0)
    return errno == ENOENT;
  aId.Exists = true;
  aId.Dev = st.st_dev;
  aId.Ino = st.st_ino;
  aId.Size = st.st_size;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Whole seconds alone
  // would not tell two quick writes apart.
  aId.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// Brings fRoot in line with the file; the caller holds fMutex. On failure fRoot and fLoaded keep
// their old contents, and Change stops there, so a damaged file is not overwritten.
bool TQVFileHive::refresh()
{
  TFileIdentity now;
  if (!identityOf(fFileName, now)) {
    fError = QStringLiteral("The settings file %1 cannot be examined: %2").arg(fFileName, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  // fLoadedOnce is tested as well, since fLoaded describes no real look at the file until the
  // first load, or after a failed save.
  if (fLoadedOnce && now == fLoaded)
    return true;
  if (!now.Exists) {
    fRoot = TQVRegKey();
    fLoaded = now;
    fLoadedOnce = true;
    return true;
  }
  QFile f(fFileName);
  if (!f.open(QIODevice::ReadOnly)) {
    fError = QStringLiteral("The settings file %1 cannot be read: %2").arg(fFileName, f.errorString());
    return false;
  }
  // The identity of the file actually opened: a writer may have replaced
  // the file since the look above.
  struct stat st{};
  if (::fstat(f.handle(), &st) == 0) {
    now.Dev = st.st_dev;
    now.Ino = st.st_ino;
    now.Size = st.st_size;
    now.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  const QByteArray bytes = f.readAll();
  // readAll returns what it got before an error, so this test keeps a partly read file from being
  // parsed as the whole one.
  if (f.error() != QFile::NoError) {
    fError = QStringLiteral("The settings file %1 cannot be read: %2").arg(fFileName, f.errorString());
    return false;
  }
  std::vector<TQVRegFileSection> sections;
  QString why;
  const QString text = QVRegFile::Decode(bytes);
  // An empty file holds no settings yet (a program may have made it
  // before writing anything): it reads as an empty tree, and the next
  // change writes it whole.
  if (!text.trimmed().isEmpty() && !QVRegFile::Parse(text, sections, why)) {
    fError = QStringLiteral("The settings file %1 is damaged (%2); it is left as it is.").arg(fFileName, why);
    return false;
  }
  TQVRegKey root;
  for (const TQVRegFileSection &s : sections) {
    QStringList path = s.Keys;
    if (path.isEmpty() || folded(path.first()) != RootName())
      continue;
    // fRoot itself stands for the root name: HKEY_CURRENT_USER\Software\Tools is stored under
    // Software, Tools.
    path.removeFirst();
    TQVRegKey *key = root.FindOrCreate(path);
    for (const TQVRegFileEntry &e : s.Entries)
      if (!e.Delete)
        key->SetValue(e.Value);
  }
  // The tree was built aside and is put in place together with its identity once the whole file
  // has been read.
  fRoot = std::move(root);
  fLoaded = now;
  fLoadedOnce = true;
  return true;
}

// Writes a complete new file and renames it over the old one. Read takes no lock file, so it
// relies on finding either the old text or the new text, whole. Change calls this with both locks
// held.
bool TQVFileHive::save(const TQVRegKey &aRoot)
{
  const QFileInfo info(fFileName);
  // Made in the folder of the settings file because a rename cannot cross file systems.
  QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  // After the rename the temporary name no longer belongs to this object, so automatic removal is
  // off and the failure paths below remove the file themselves.
  tmp.setAutoRemove(false);
  if (!tmp.open()) {
    fError = QStringLiteral("The settings cannot be saved in %1: %2").arg(info.absolutePath(), tmp.errorString());
    return false;
  }
  const QByteArray bytes = QVRegFile::Format(aRoot, {RootName()}, TQVRegFileFormat::Version5).toUtf8();
  // flush hands Qt's buffer to the system and fsync puts it on the disk. Both come before the
  // rename; otherwise a power loss could leave the settings name on an incomplete file.
  const bool written = tmp.write(bytes) == bytes.size() && tmp.flush() && ::fsync(tmp.handle()) == 0;
  const QString tmpName = tmp.fileName();
  tmp.close();
  if (!written) {
    fError = QStringLiteral("The settings cannot be saved in %1: %2").arg(tmpName, tmp.errorString());
    QFile::remove(tmpName);
    return false;
  }
  if (beforeReplaceHook())
    beforeReplaceHook()();
  if (::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(fFileName).constData()) != 0) {
    fError = QStringLiteral("The settings file %1 cannot be replaced: %2")
                 .arg(fFileName, QString::fromLocal8Bit(std::strerror(errno)));
    QFile::remove(tmpName);
    return false;
  }
  // The rename itself survives a power loss only once the folder is synced.
  const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // Remembers the file just written, so the next refresh does not parse it again; Change puts the
  // matching tree into fRoot.
  identityOf(fFileName, fLoaded);
  fLoadedOnce = true;
  return true;
}

bool TQVFileHive::Read(const std::function<void(const TQVRegKey &)> &aWork)
{
  QMutexLocker lock(&fMutex);
  if (!refresh())
    return false;
  // Runs with fMutex held; the reference must not be kept after the callback, as a later refresh
  // or Change replaces the tree.
  aWork(fRoot);
  return true;
}

bool TQVFileHive::Change(const std::function<bool(TQVRegKey &)> &aWork)
{
  QMutexLocker lock(&fMutex);
  const QString folder = QFileInfo(fFileName).absolutePath();
  // The folder comes first because the lock file is created in it.
  if (!QVMakeOwnerOnlyPath(folder)) {
    fError = QStringLiteral("The settings folder %1 cannot be created.").arg(folder);
    return false;
  }
  QLockFile fileLock(fFileName + QStringLiteral(".lock"));
  if (!fileLock.tryLock(kLockWaitMs)) {
    if (fileLock.error() == QLockFile::LockFailedError)
      fError = QStringLiteral("The settings file %1 stays locked by another program.").arg(fFileName);
    else
      fError = QStringLiteral("The settings file %1 cannot be changed: its folder %2 cannot be written.")
                   .arg(fFileName, folder);
    return false;
  }
  // Must happen after the lock file is taken: a tree read earlier could lack what another program
  // has just saved, and saving it would undo that change.
  if (!refresh())
    return false;
  TQVRegKey copy = fRoot;
  // Nothing to store: the file keeps its identity, so other programs need not read it again.
  if (!aWork(copy))
    return true;
  // A file marked read-only is not replaced, even by an account that could
  // replace it: whoever marked it meant it to stay as it is.
  const QFileInfo info(fFileName);
  constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite))) {
    fError = QStringLiteral("The settings file %1 is read-only.").arg(fFileName);
    return false;
  }
  if (!save(copy)) {
    fLoadedOnce = false; // read the file again on the next access
    return false;
  }
  // Taken over only after the save, so memory never holds settings the disk refused.
  fRoot = std::move(copy);
  return true;
}

// ---------------------------------------------------------------------------
// The hives of the programs

namespace {

struct THives
{
  // Guards the two pointers below, not the trees behind them.
  QMutex Mutex;
  std::shared_ptr<IQVRegistryHive> CurrentUser;
  std::shared_ptr<IQVRegistryHive> LocalMachine;
};

THives &hives()
{
  static THives h;
  return h;
}

} // namespace

QString QVRegistryHives::SettingsFolder()
{
  // One folder for every program of the system, whatever name each gives
  // itself.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vezmund/Quorvane");
}

QString QVRegistryHives::DefaultCurrentUserFile()
{
  return SettingsFolder() + QStringLiteral("/HKEY_CURRENT_USER.reg");
}

std::shared_ptr<IQVRegistryHive> QVRegistryHives::CurrentUser()
{
  THives &h = hives();
  QMutexLocker lock(&h.Mutex);
  if (!h.CurrentUser)
    h.CurrentUser = std::make_shared<TQVFileHive>(DefaultCurrentUserFile());
  return h.CurrentUser;
}

// Objects that already hold the old hive keep using it; a TQVRegistry picks up the new one at its
// next SetRootKey. A null hive makes the next CurrentUser call create the default file hive again.
void QVRegistryHives::SetCurrentUser(std::shared_ptr<IQVRegistryHive> aHive)
{
  THives &h = hives();
  QMutexLocker lock(&h.Mutex);
  h.CurrentUser = std::move(aHive);
}

std::shared_ptr<IQVRegistryHive> QVRegistryHives::LocalMachine()
{
  THives &h = hives();
  QMutexLocker lock(&h.Mutex);
  if (!h.LocalMachine)
    h.LocalMachine = std::make_shared<TQVOdbcHive>();
  return h.LocalMachine;
}

void QVRegistryHives::SetLocalMachine(std::shared_ptr<IQVRegistryHive> aHive)
{
  THives &h = hives();
  QMutexLocker lock(&h.Mutex);
  h.LocalMachine = std::move(aHive);
}

// Takes the long and the short name of a root. Null for other names is what makes ExportFile and
// ImportFile refuse them.
std::shared_ptr<IQVRegistryHive> QVRegistryHives::ForRootName(const QString &aRootName)
{
  const QString r = folded(aRootName);
  if (r == QLatin1String("HKEY_CURRENT_USER") || r == QLatin1String("HKCU"))
    return CurrentUser();
  if (r == QLatin1String("HKEY_LOCAL_MACHINE") || r == QLatin1String("HKLM"))
    return LocalMachine();
  return nullptr;
}

bool QVRegistryHives::ExportFile(const QString &aPath, const QString &aFileName, TQVRegFileFormat aFormat,
                                 QString &aError)
{
  QStringList path = QVRegSplitPath(aPath);
  const auto hive = path.isEmpty() ? nullptr : ForRootName(path.first());
  if (!hive) {
    aError = QStringLiteral("\"%1\" does not name a key of a known registry root.").arg(aPath);
    return false;
  }
  path.removeFirst();
  QString text;
  bool found = false;
  // The text is made while the tree is lent, but written to disk after Read has returned, so a
  // slow disk does not hold up the hive.
  if (!hive->Read([&](const TQVRegKey &aRoot) {
        if (const TQVRegKey *k = aRoot.Find(path)) {
          found = true;
          // The path is split again to keep the root name as the caller wrote it: exporting
          // HKCU\Software gives key names that begin with HKCU.
          text = QVRegFile::Format(*k, QVRegSplitPath(aPath), aFormat);
        }
      })) {
    aError = hive->LastError();
    return false;
  }
  if (!found) {
    aError = QStringLiteral("The key \"%1\" does not exist.").arg(aPath);
    return false;
  }
  // QSaveFile leaves an existing file untouched until commit, so a failed export does not destroy
  // an earlier one.
  QSaveFile f(aFileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(QVRegFile::Encode(text, aFormat)) < 0 || !f.commit()) {
    aError = QStringLiteral("The registry file %1 cannot be written: %2").arg(aFileName, f.errorString());
    return false;
  }
  return true;
}

bool QVRegistryHives::ImportFile(const QString &aFileName, QString &aError)
{
  QFile f(aFileName);
  if (!f.open(QIODevice::ReadOnly)) {
    aError = QStringLiteral("The registry file %1 cannot be read: %2").arg(aFileName, f.errorString());
    return false;
  }
  std::vector<TQVRegFileSection> sections;
  QString why;
  if (!QVRegFile::ReadOutside(f, sections, why)) {
    aError = QStringLiteral("The registry file %1 cannot be imported: %2").arg(aFileName, why);
    return false;
  }
  // Every section must belong to a writable root before anything is done.
  std::map<IQVRegistryHive *, std::shared_ptr<IQVRegistryHive>> targets;
  for (const TQVRegFileSection &s : sections) {
    const QStringList &path = s.Keys;
    const auto hive = path.isEmpty() ? nullptr : ForRootName(path.first());
    if (!hive || hive->IsReadOnly()) {
      aError = QStringLiteral("The registry file %1 writes to \"%2\", which cannot be written; nothing was imported.")
                   .arg(aFileName, s.Path);
      return false;
    }
    // Keyed by hive, so sections under HKCU and under HKEY_CURRENT_USER share one entry and are
    // applied in one Change.
    targets[hive.get()] = hive;
  }
  for (const auto &[raw, hive] : targets) {
    // One Change for each hive means one save, and a failure stores none of that hive's sections.
    // They are applied in file order: [-HKCU\Tools] followed by [HKCU\Tools] empties the key and
    // then fills it anew.
    const bool ok = hive->Change([&](TQVRegKey &aRoot) {
      for (const TQVRegFileSection &s : sections) {
        QStringList path = s.Keys;
        // Sections of other roots are left for their own hive's turn. path cannot be empty here,
        // as the check above refused such sections.
        if (ForRootName(path.first()).get() != raw)
          continue;
        path.removeFirst();
        if (s.DeleteKey) {
          aRoot.Remove(path);
          continue;
        }
        TQVRegKey *key = aRoot.FindOrCreate(path);
        for (const TQVRegFileEntry &e : s.Entries) {
          if (e.Delete)
            key->RemoveValue(e.Value.Name);
          else
            key->SetValue(e.Value);
        }
      }
      return true;
    });
    if (!ok) {
      aError = hive->LastError();
      return false;
    }
  }
  return true;
}
