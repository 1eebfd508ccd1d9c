/*
 * Answers questions about the running system and starts programs, documents and help pages on it,
 * using Qt, /proc and the password database. To start a program, a command line is split, its
 * program is looked up in a list of absolute folders, and the file found is started detached or,
 * when it is not executable, handed to the desktop. Icons are found through a file's MIME type and
 * the current icon theme. Error texts are built first and then shown through one replaceable
 * handler. Between calls only that handler, the help file path and the cached user name are kept;
 * the lock covers the user name alone.
 */
#include "WinUtils.h"

#include "HelpRouter.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

// An empty folder stays empty, since adding the slash would turn "unknown" into the root folder.
// "/usr/bin" becomes "/usr/bin/", and "/" is left as it is.
QString withSlash(const QString &aDir)
{
  if (aDir.isEmpty() || aDir.endsWith(QLatin1Char('/')))
    return aDir;
  return aDir + QLatin1Char('/');
}

// The handler is created on the first call, so it can be installed even while other static objects
// are still being set up. Callers assign through the returned reference.
TWinUtils::TMessageHandler &messageHandler()
{
  static TWinUtils::TMessageHandler handler;
  return handler;
}

QString &applicationHelpFile()
{
  static QString file;
  return file;
}

QString className(const std::exception &e)
{
  // typeid on a reference to a polymorphic class gives the real class of the object, so a
  // std::runtime_error caught as std::exception is still reported as std::runtime_error.
  const char *mangled = typeid(e).name();
  int status = 0;
  // The demangled text is allocated with malloc, so it must be released with std::free and not
  // with delete.
  std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
  return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

// The file-name part of a process's program: the executable link when we
// may read it, else the first word of its command line, else its name.
QString processProgramName(const QString &aPidDir)
{
  // When the program file was removed while it runs, the kernel adds " (deleted)" to the link
  // target. IsProcessRunning compares only the beginning of the name, so such a process still
  // matches.
  const QString exe = QFileInfo(aPidDir + QStringLiteral("/exe")).symLinkTarget();
  if (!exe.isEmpty())
    return QFileInfo(exe).fileName();
  QFile cmd(aPidDir + QStringLiteral("/cmdline"));
  if (cmd.open(QIODevice::ReadOnly)) {
    const QByteArray all = cmd.read(4096);
    // Arguments in cmdline are parted by zero bytes: "/opt/tool\0-v\0" gives "/opt/tool". Without
    // a zero byte all that was read is taken.
    const QByteArray first = all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0'));
    if (!first.isEmpty())
      return QFileInfo(QString::fromLocal8Bit(first)).fileName();
  }
  // Kernel threads have an empty command line and end up here. The kernel cuts this name to 15
  // characters and ends it with a line feed, which trimmed() removes.
  QFile comm(aPidDir + QStringLiteral("/comm"));
  if (comm.open(QIODevice::ReadOnly))
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
  return {};
}

bool isProgramFile(const QFileInfo &aFile)
{
  // Folders carry the execute bit too, so that bit alone would not tell a program.
  return aFile.isFile() && aFile.isExecutable();
}

// Searches the folders for the name as given; a relative name is looked
// for only inside the folders, never under the current folder.
QString findIn(const QStringList &aDirs, const QString &aName)
{
  if (QFileInfo(aName).isAbsolute()) {
    const QFileInfo fi(aName);
    return fi.isFile() ? fi.absoluteFilePath() : QString();
  }
  // The first folder that holds the file wins, so the order of aDirs is the order of precedence.
  for (const QString &dir : aDirs) {
    const QFileInfo fi(QDir(dir), aName);
    if (fi.isFile())
      return fi.absoluteFilePath();
  }
  return {};
}

// The list is built anew for each look-up, so a changed PATH takes effect at once. Paths are
// cleaned before they are compared, so "/usr/bin/" and "/usr/bin" count as one folder and keep the
// earlier place.
QStringList searchFolders()
{
  QStringList dirs;
  const auto add = [&dirs](const QString &aDir) {
    if (!aDir.isEmpty() && QDir::isAbsolutePath(aDir) && !dirs.contains(QDir::cleanPath(aDir)))
      dirs.append(QDir::cleanPath(aDir));
  };
  add(TWinUtils::GetSelfDir());
  add(TWinUtils::GetWinSysDir());
  add(TWinUtils::GetWinDir());
  // Empty or relative entries of PATH would mean the current folder.
  const QString path = qEnvironmentVariable("PATH");
  for (const QString &dir : path.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    add(dir);
  return dirs;
}

bool openDocument(const QString &aPath)
{
  // fromLocalFile escapes characters such as "#" and "%", which would otherwise be read as parts
  // of a URL.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
}

// A file that is not executable is opened as a document, and aParams and aStartDir are then
// unused. Otherwise splitCommand cuts the parameters at blanks outside double quotes: a "b c"
// becomes the two arguments a and b c. True means that the start or the hand-over worked, not that
// the program succeeded.
bool startProgram(const QString &aProgram, const QString &aParams, const QString &aStartDir)
{
  const QFileInfo fi(aProgram);
  if (!isProgramFile(fi))
    return openDocument(fi.absoluteFilePath());
  return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(aParams), aStartDir);
}

QIcon fallbackIcon()
{
  return QIcon::fromTheme(QStringLiteral("unknown"));
}

// The default type stands for "nothing recognised". It gives a null icon here, so that the caller
// decides on the fallback; the same happens when the theme has neither the specific nor the
// generic icon.
QIcon mimeIcon(const QMimeType &aType)
{
  if (!aType.isValid() || aType.isDefault())
    return {};
  QIcon icon = QIcon::fromTheme(aType.iconName());
  if (icon.isNull())
    icon = QIcon::fromTheme(aType.genericIconName());
  return icon;
}

} // namespace

// ---------------------------------------------------------------------------
// Folders and platform

QString TWinUtils::GetWinSysDir()
{
  // Where the system keeps its programs.
  const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
  // The folder where sh is found stands for the system's program folder; /usr/bin is tried before
  // /bin and also serves when neither holds it.
  return withSlash(sh.isEmpty() ? QStringLiteral("/usr/bin") : QFileInfo(sh).absolutePath());
}

QString TWinUtils::GetWinTempDir()
{
  return withSlash(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

QString TWinUtils::GetWinDir()
{
  // The user's data folder that every program shares.
  return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Qt knows this folder only once the application object exists, so neither this nor SearchForFile
// may be called before that.
QString TWinUtils::GetSelfDir()
{
  return withSlash(QCoreApplication::applicationDirPath());
}

// Walks the process folders in /proc and compares names without regard to case. The beginning of a
// name is enough: "edit" also finds a process called "Editor".
bool TWinUtils::IsProcessRunning(const QString &ProcessName)
{
  const QString wanted = ProcessName.toUpper();
  const QString wanted32 = wanted + QStringLiteral(" *32");
  const QDir proc(QStringLiteral("/proc"));
  const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString &entry : entries) {
    // Only folders with a numeric name are processes; others, such as "sys" or "net", are passed
    // over.
    bool isPid = false;
    entry.toLongLong(&isPid);
    if (!isPid)
      continue;
    // A process may end between the listing and this read. Its name is then empty, and it is
    // skipped.
    const QString name = processProgramName(proc.absoluteFilePath(entry)).toUpper();
    if (name.isEmpty())
      continue;
    if (name.startsWith(wanted) || name.startsWith(wanted32))
      return true;
  }
  return false;
}

bool TWinUtils::IsWin64()
{
  // True for a 32-bit build running on a 64-bit system, as the callers'
  // paths for such a process expect.
  const bool build64 = QSysInfo::buildCpuArchitecture().contains(QLatin1String("64"));
  const bool system64 = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
  // A 32-bit x86 build on an x86_64 kernel gives true; a 64-bit build gives false on the same
  // machine.
  return system64 && !build64;
}

bool TWinUtils::IsWindowsNT()
{
  // The multi-user, Unicode family of systems, which is what callers ask.
  return true;
}

QString TWinUtils::GetWindowsComputerName()
{
  const QString host = QSysInfo::machineHostName();
  // Only the part before the first dot is kept: "desk.lan" gives "desk".
  return host.section(QLatin1Char('.'), 0, 0);
}

QString TWinUtils::GetWindowsUserName()
{
  // Every saved record names its creator, and the account database is a
  // file (or a directory service) read anew on each look-up: the name is
  // kept for the effective user it was read for.
  static std::mutex guard;
  static uid_t knownUid = uid_t(-1);
  static QString knownName;
  const uid_t uid = geteuid();
  {
    // The lock is released during the look-up, so a slow directory service does not hold up other
    // threads. Two threads may then both read the name, and each stores what it found.
    std::lock_guard<std::mutex> lock(guard);
    if (uid == knownUid && !knownName.isEmpty())
      return knownName;
  }
  // sysconf gives -1 when the system states no limit, hence the size of our own.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd *result = nullptr;
  // An unknown user is reported as success with a null result, so both are checked. A failure is
  // not stored, and the next call tries again. The strings of entry lie inside buffer, which must
  // live until the name has been copied.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_name)
    return {};
  const QString name = QString::fromLocal8Bit(result->pw_name);
  std::lock_guard<std::mutex> lock(guard);
  knownUid = uid;
  knownName = name;
  return name;
}

QString TWinUtils::VersionInfo(const QString &FileName)
{
  // Only the programs of this system carry a version, the one built in.
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  // Canonical paths resolve links, so a link to this program also gives its version. A missing
  // file has an empty canonical path and gives an empty text.
  const QString asked = QFileInfo(FileName).canonicalFilePath();
  if (asked.isEmpty() || asked != self)
    return {};
  return TVZApp::FileVersion();
}

void TWinUtils::SendTextToNotepad(const QString &Text)
{
  const QString path = GetWinDir() + QStringLiteral("temp.txt");
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return;
  f.write((Text + QStringLiteral("\r\n")).toUtf8());
  // The new text replaces the old file only on commit, so the file must not be opened earlier. The
  // same file is used on each call, and its former text is lost.
  if (f.commit())
    openDocument(path);
}

// ---------------------------------------------------------------------------
// Starting programs

int TWinUtils::ShowStateFor(bool ShowMinimized, bool ShowFocused)
{
  if (!ShowFocused)
    return ssMinNoActive;
  return ShowMinimized ? ssNormal : ssShowNoActivate;
}

QString TWinUtils::SearchForFile(const QString &FileName)
{
  if (FileName.isEmpty())
    return {};
  const QStringList dirs = searchFolders();
  QString found = findIn(dirs, FileName);
  if (!found.isEmpty())
    return found;
  // Only a dot among the last four characters counts as an extension: "run.sh" has one, while
  // "page.html" has none and is also tried as "page.html.exe".
  const bool hasExtension = FileName.right(4).contains(QLatin1Char('.'));
  if (hasExtension)
    return {};
  static const char *const kExtensions[] = {".exe", ".bat", ".lnk", ".com", ".bin", ".doc", ".txt", ".bmp"};
  // The order of extensions outweighs the order of folders: a ".exe" in the last folder is found
  // before a ".bat" in the first.
  for (const char *ext : kExtensions) {
    found = findIn(dirs, FileName + QLatin1String(ext));
    if (!found.isEmpty())
      return found;
  }
  return {};
}

bool TWinUtils::ShellCommand(const QString &CommandLine, bool ShowMinimized, bool ShowFocused)
{
  Q_UNUSED(ShowStateFor(ShowMinimized, ShowFocused));
  QString program = CommandLine.trimmed();
  QString params;
  if (program.startsWith(QLatin1Char('"'))) {
    // For "/opt/my app/run" -v the closing quote is at 16, so the program is the 15 characters
    // from 1 and the parameters are -v. Without a closing quote the rest is split by the loop
    // below.
    const qsizetype close = program.indexOf(QLatin1Char('"'), 1);
    if (close < 0) {
      program = program.mid(1);
    } else {
      params = program.mid(close + 1).trimmed();
      program = program.mid(1, close - 1);
    }
  }
  // Words move from the end of the program text to the parameters until
  // what is left names a file on the search path.
  while (SearchForFile(program).isEmpty() && !program.isEmpty()) {
    const qsizetype cut = qMax(program.lastIndexOf(QLatin1Char(' ')), program.lastIndexOf(QLatin1Char('\t')));
    const QString word = cut < 0 ? program : program.mid(cut + 1);
    program = cut < 0 ? QString() : program.left(cut).trimmed();
    params = (word + QLatin1Char(' ') + params).trimmed();
  }
  program = SearchForFile(program);
  if (program.isEmpty())
    return false;
  // The program starts in its own folder, not in the current folder of the caller.
  return startProgram(program, params, QFileInfo(program).absolutePath());
}

bool TWinUtils::ShellCommand(const QString &CommandLine, bool ShowMinimized)
{
  return ShellCommand(CommandLine, ShowMinimized, !ShowMinimized);
}

bool TWinUtils::ShellCommand(const QString &CommandLine)
{
  return ShellCommand(CommandLine, false, true);
}

void TWinUtils::ShellCommandNoCheck(const QString &aAppPath, const QString &aCmdLine, const QString &aStartDir,
                                    int aShowState)
{
  Q_UNUSED(aShowState);
  const QUrl url(aAppPath);
  // A scheme of one letter is taken for a drive, as in "c:/x", and not for a URL. "mailto:" and
  // the like go straight to the desktop, and aCmdLine and aStartDir are then ignored.
  if (url.isValid() && url.scheme().size() > 1 && !QFileInfo(aAppPath).isAbsolute()) {
    QDesktopServices::openUrl(url);
    return;
  }
  // A bare program name is looked up on the search path, never in the
  // current folder.
  const QString program = QFileInfo(aAppPath).isAbsolute() ? aAppPath : SearchForFile(aAppPath);
  if (program.isEmpty())
    return;
  startProgram(program, aCmdLine, aStartDir);
}

// ---------------------------------------------------------------------------
// Icons

void TWinUtils::GetAssociatedIcon(const QString &FileName, QIcon &NewIcon)
{
  NewIcon = GetAssociatedIconHandle(FileName);
}

void TWinUtils::GetAssociatedIcon(QString &FileName, int &Index, QIcon &NewIcon)
{
  NewIcon = GetAssociatedIconHandle(FileName, Index);
}

// Both arguments are also results: FileName receives the theme name of the icon, not a path, and
// Index becomes 0. When not even the fallback icon exists, FileName is emptied and a null icon is
// returned.
QIcon TWinUtils::GetAssociatedIconHandle(QString &FileName, int &Index)
{
  const QMimeType type = QMimeDatabase().mimeTypeForFile(FileName);
  QIcon icon = mimeIcon(type);
  if (!icon.isNull()) {
    FileName = type.iconName();
    Index = 0;
    return icon;
  }
  icon = fallbackIcon();
  if (!icon.isNull()) {
    FileName = QStringLiteral("unknown");
    Index = 0;
    return icon;
  }
  FileName.clear();
  Index = 0;
  return {};
}

QIcon TWinUtils::GetAssociatedIconHandle(const QString &FileName)
{
  // The other overload writes to its arguments, so it is given a copy.
  QString name = FileName;
  int index = 0;
  return GetAssociatedIconHandle(name, index);
}

void TWinUtils::GetIcon(const QString &FileName, int Index, QIcon &NewIcon)
{
  NewIcon = GetIconHandle(FileName, Index);
}

QIcon TWinUtils::GetIconHandle(const QString &FileName, int Index)
{
  // An icon or image file holds one icon (in several sizes).
  if (Index != 0 || !QFileInfo(FileName).isFile())
    return {};
  return QIcon(FileName);
}

QIcon TWinUtils::GetRegFileIconHandle(const QString &Extension)
{
  QString ext = Extension;
  if (!ext.startsWith(QLatin1Char('.')))
    ext.prepend(QLatin1Char('.'));
  QMimeDatabase db;
  // The file name is made up and need not exist, because MatchExtension looks at the name alone.
  // "txt" and ".txt" both ask for "file.txt".
  const QMimeType type = db.mimeTypeForFile(QStringLiteral("file") + ext, QMimeDatabase::MatchExtension);
  QIcon icon = mimeIcon(type);
  return icon.isNull() ? fallbackIcon() : icon;
}

// ---------------------------------------------------------------------------
// Help

void TWinUtils::SetApplicationHelpFile(const QString &aFileName)
{
  applicationHelpFile() = aFileName;
}

QString TWinUtils::ApplicationHelpFile()
{
  return applicationHelpFile();
}

bool TWinUtils::HelpContents()
{
  return HelpContents(ApplicationHelpFile());
}

bool TWinUtils::HelpContents(const QString &FileName)
{
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
    return false;
  return openDocument(QFileInfo(FileName).absoluteFilePath());
}

bool TWinUtils::HelpIndex(const QString &KeyWord)
{
  return HelpIndex(KeyWord, ApplicationHelpFile());
}

bool TWinUtils::HelpIndex(const QString &KeyWord, const QString &FileName)
{
  if (FileName.isEmpty())
    return false;
  // The contents page is also the keyword index of its folder.
  const QString page = THTMLhelpRouter::TopicForKeyword(FileName, KeyWord, true);
  // When no page is given for the keyword, the contents page opens instead. A page that is given
  // is taken relative to the folder of the help file.
  if (page.isEmpty())
    return HelpContents(FileName);
  return QDesktopServices::openUrl(THTMLhelpRouter::PageUrl(QFileInfo(FileName).absoluteDir().filePath(page)));
}

bool TWinUtils::HelpQuit()
{
  return true;
}

bool TWinUtils::HelpQuit(const QString &FileName)
{
  // Help pages live in the browser, which the user closes.
  Q_UNUSED(FileName);
  return true;
}

// ---------------------------------------------------------------------------
// Error reports

QString TWinUtils::GetErrorInfo(const QString &UnitName, const QString &FunctionName, const QString &Error)
{
  return UnitName + QStringLiteral(" -- ") + FunctionName + QStringLiteral("\r\n") +
         QCoreApplication::translate("TWinUtils", "ERROR: ") + Error;
}

void TWinUtils::DisplayErrorInfo(const QString &UnitName, const QString &FunctionName, const QString &Error)
{
  ShowMessage(GetErrorInfo(UnitName, FunctionName, Error));
}

QString TWinUtils::GetExceptionInfo(const QString &UnitName, const QString &FunctionName, const QString &Error,
                                    const std::exception &e)
{
  // The text of what() is plain bytes and is read in the encoding of the locale.
  return GetErrorInfo(UnitName, FunctionName, Error) + QStringLiteral("\r\nException Class: ") + className(e) +
         QStringLiteral("\r\nException Message: ") + QString::fromLocal8Bit(e.what());
}

void TWinUtils::DisplayExceptionInfo(const QString &UnitName, const QString &FunctionName, const QString &Error,
                                     const std::exception &e)
{
  ShowMessage(GetExceptionInfo(UnitName, FunctionName, Error, e));
}

QString TWinUtils::GetTableExceptionInfo(const QString &ErrorMessage, const std::exception &e)
{
  return ErrorMessage + QStringLiteral("\r\nException Class: ") + className(e) +
         QStringLiteral("\r\nException Message: ") + QString::fromLocal8Bit(e.what());
}

void TWinUtils::SetMessageHandler(TMessageHandler aHandler)
{
  // Installing an empty function brings back the warning output.
  messageHandler() = std::move(aHandler);
}

void TWinUtils::ShowMessage(const QString &aText)
{
  // noquote() keeps the line breaks of a report; otherwise the text would be printed in quotes
  // with its breaks escaped.
  if (messageHandler())
    messageHandler()(aText);
  else
    qWarning().noquote() << aText;
}
