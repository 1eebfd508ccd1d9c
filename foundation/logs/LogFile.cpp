/*
 * Keeps grouped log lines in an ini-style file that several programs may write. An entry's fields
 * are cleaned, joined into one line and added to the group's data section; reading splits such
 * lines back into TLogEntry objects. Changes to the groups, titles and entries go through
 * LockedUpdate, which takes the lock, reloads the file, applies the change and saves. Reading
 * takes no lock.
 */
#include "LogFile.h"

#include "QVOwnerOnly.h"
#include "WinUtils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

const QChar TLogFile::FieldSeparator = QChar(15);
const QString TLogFile::LogGroupsSection = QStringLiteral("LOG GROUPS");
const QString TLogFile::FieldDescriptionsPrefix = QStringLiteral("FIELD DESCRIPTIONS ");
const QString TLogFile::FieldDataPrefix = QStringLiteral("FIELD DATA ");

namespace {
// How long a writer waits for another one to finish its entry, and when a
// lock left by a program that died counts as stale.
constexpr int kLockWaitMs = 10000;
constexpr int kStaleLockMs = 30000;
} // namespace

// ---------------------------------------------------------------------------

TLogEntry::TLogEntry(const QString &aLogEntryText)
{
  // Empty parts are kept so that later columns keep their numbers: "a", two separators and "b"
  // give three fields, with column 1 empty. An empty line still gives one empty field, so Count()
  // is then 1.
  fFields = aLogEntryText.split(TLogFile::FieldSeparator, Qt::KeepEmptyParts);
}

QString TLogEntry::GetData(int Column) const
{
  if (Column < 0 || Column >= fFields.size())
    return {};
  return fFields.at(Column);
}

void TLogEntry::SetData(int Column, const QString &Value)
{
  if (Column < 0 || Column >= fFields.size())
    return;
  // Only this object's copy changes; the line in the log file stays as it was.
  fFields[Column] = Value;
}

TLogEntry *TLogEntryList::Add(const QString &aEntryText)
{
  // Each entry has its own allocation, so the returned pointer stays valid while the vector grows.
  // It ends with Clear() or with the list.
  fEntries.push_back(std::make_unique<TLogEntry>(aEntryText));
  return fEntries.back().get();
}

TLogEntry *TLogEntryList::Get(int aIndex) const
{
  if (aIndex < 0 || aIndex >= Count())
    return nullptr;
  return fEntries[size_t(aIndex)].get();
}

void TLogEntryList::Clear()
{
  fEntries.clear();
}

// ---------------------------------------------------------------------------

namespace {
// Hands the name back unchanged so that the constructor can make the folder and set the file in
// one expression. An empty or relative name gets no folder.
QString makeFolderFor(const QString &aFileName)
{
  const QFileInfo fi(aFileName);
  // Logs name databases and statements: a folder made for them is the
  // user's alone, as the settings' and the databases' are.
  if (!aFileName.isEmpty() && fi.isAbsolute())
    QVMakeOwnerOnlyPath(fi.absolutePath());
  return aFileName;
}
} // namespace

TLogFile::TLogFile(const QString &logFileName) : TKDIni(false)
{
  SetFile(makeFolderFor(logFileName));
}

TLogFile::~TLogFile() = default;

template <class F> void TLogFile::LockedUpdate(F &&aWork)
{
  // Without a file name there is nothing to lock or reload, so the change is made to the lines in
  // memory alone.
  if (FileName().isEmpty()) {
    aWork();
    return;
  }
  QLockFile lock(FileName() + QStringLiteral(".lck"));
  lock.setStaleLockTime(kStaleLockMs);
  // Without the lock (a writer hanging for long) the entry is still
  // written rather than dropped.
  const bool locked = lock.tryLock(kLockWaitMs);
  if (!locked)
    qWarning().noquote() << "Log file" << FileName() << "stayed locked; writing without the lock";
  // The reload must come after the lock and before the work: lines another program added since the
  // last load would otherwise be overwritten by the save below. The lock is released only when
  // this function returns, after that save.
  ReloadFromFile();
  HoldSaves(true);
  aWork();
  HoldSaves(false);
  SaveIfFiled();
}

QString TLogFile::CleanField(const QString &aField)
{
  QString out = aField;
  // Each character is replaced one for one, so a CR LF pair becomes two blanks and the length
  // stays the same.
  for (QChar &c : out)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == FieldSeparator)
      c = QLatin1Char(' ');
  return out;
}

void TLogFile::WriteLogEntry(const QString &aGroup, const QStringList &aFields)
{
  fLogFlag = true;
  QStringList fields;
  fields.reserve(aFields.size());
  for (const QString &f : aFields)
    fields.append(CleanField(f));
  // The fields are already clean, so the only separators in the line are those added here: three
  // fields give exactly two.
  const QString line = fields.join(FieldSeparator);
  LockedUpdate([&] {
    AddBareLine(LogGroupsSection, aGroup);
    AddBareLine(FieldDataPrefix + aGroup, line);
  });
}

void TLogFile::InitTitles(const QString &aGroup, const QStringList &aTitles)
{
  QStringList existing;
  ReadSectionIndents(FieldDescriptionsPrefix + aGroup, existing);
  if (!existing.isEmpty())
    return;
  // The check above spares the lock in the usual case. It is repeated inside because another
  // program may have written the titles before this one got the lock, and the reload then brings
  // them in.
  LockedUpdate([&] {
    QStringList again;
    ReadSectionIndents(FieldDescriptionsPrefix + aGroup, again);
    if (again.isEmpty())
      for (const QString &t : aTitles)
        AddBareLine(FieldDescriptionsPrefix + aGroup, t);
  });
}

int TLogFile::GroupCount()
{
  QStringList groups;
  GetLogGroups(groups);
  return int(groups.size());
}

// Appends to the list without clearing it, so reading a group twice into one list doubles its
// entries.
void TLogFile::ReadLogEntries(const QString &LogGroupName, TLogEntryList &aEntryList)
{
  QStringList lines;
  ReadAllSection(FieldDataPrefix + LogGroupName, lines);
  for (const QString &line : lines)
    aEntryList.Add(line);
}

void TLogFile::ClearLogEntries()
{
  LockedUpdate([&] {
    // Nothing of the old lines survives, not even the list marker.
    ClearLines();
  });
}

void TLogFile::ViewLogFile()
{
  QString quoted = FileName();
  // The path is quoted so that blanks in it don't split the argument. A quote within the name is
  // tripled, the way QProcess command strings write a literal quote.
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
  TWinUtils::ShellCommandNoCheck(TWinUtils::GetSelfDir() + QStringLiteral("vzlrdr"),
                                 QLatin1Char('"') + quoted + QLatin1Char('"'), QString(), TWinUtils::ssNormal);
}

void TLogFile::GetLogGroups(QStringList &LogGroupList)
{
  ReadAllSection(LogGroupsSection, LogGroupList);
}

void TLogFile::GetGroupTitles(const QString &LogGroupName, QStringList &TitlesList)
{
  ReadAllSection(FieldDescriptionsPrefix + LogGroupName, TitlesList);
}

void TLogFile::SetGroupTitles(const QString &aGroup, const QStringList &aTitles)
{
  LockedUpdate([&] {
    // The old titles go first, so the new ones replace them instead of following them. An empty
    // list leaves the group without titles, and a later InitTitles then writes its own.
    DeleteSection(FieldDescriptionsPrefix + aGroup);
    for (const QString &t : aTitles)
      AddBareLine(FieldDescriptionsPrefix + aGroup, t);
  });
}

void TLogFile::AddLogGroup(const QString &aGroup, const QStringList &aTitles)
{
  // Two updates in a row, not one inside the other: QLockFile is not recursive, so a nested update
  // would wait on the lock its own caller holds.
  LockedUpdate([&] { AddBareLine(LogGroupsSection, aGroup); });
  SetGroupTitles(aGroup, aTitles);
}

int TLogFile::GetEntryCount(const QString &LogGroupName)
{
  QStringList lines;
  ReadAllSection(FieldDataPrefix + LogGroupName, lines);
  return int(lines.size());
}
