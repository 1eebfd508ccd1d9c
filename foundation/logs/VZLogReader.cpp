/*
 * Loads a log file into groups of titles and split entries, and shows one group as a table that
 * can be sorted. Load decodes the bytes, hands the text to an in-memory TKDIni, gathers the group
 * names from the list section and from the section prefixes, then reads the titles and entries of
 * each name. The table model works on its own copy of a group. Its sort texts are made for a whole
 * column on the first request for SortRole and thrown away by the next SetGroup.
 */
#include "VZLogReader.h"

#include "KDIni.h"
#include "LogFile.h"
#include "internal/QVAnsiText_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace {

QString shown(const QString &aFileName)
{
  return QDir::toNativeSeparators(QFileInfo(aFileName).absoluteFilePath());
}

// Adds a group name once (names compare without case), keeping the first
// spelling and the order of first appearance.
void addName(QStringList &aNames, const QString &aName)
{
  if (!aName.isEmpty() && !aNames.contains(aName, Qt::CaseInsensitive))
    aNames.append(aName);
}

} // namespace

int TVZLogGroup::ColumnCount() const
{
  qsizetype n = Titles.size();
  for (const QStringList &e : Entries)
    n = qMax(n, e.size());
  return int(n);
}

QString TVZLogGroup::ColumnTitle(int aColumn) const
{
  if (aColumn >= 0 && aColumn < Titles.size())
    return Titles.at(aColumn);
  // Columns count from 0 and the shown number from 1: with three titles, column 3 is headed "Field
  // 4".
  return QStringLiteral("Field %1").arg(aColumn + 1);
}

bool TVZLogReader::Load(const QString &aFileName, QString &aError)
{
  // Set before any check, so after a failed load FileName() gives the new name and Groups() holds
  // nothing of the file loaded before. aError is written only on failure.
  fFileName = aFileName;
  fGroups.clear();
  if (aFileName.isEmpty()) {
    aError = QStringLiteral("No log file was given.");
    return false;
  }
  const QFileInfo fi(aFileName);
  if (!fi.exists()) {
    aError = QStringLiteral("The log file \"%1\" does not exist.").arg(shown(aFileName));
    return false;
  }
  if (fi.isDir()) {
    aError = QStringLiteral("\"%1\" is a folder, not a log file.").arg(shown(aFileName));
    return false;
  }
  QFile f(aFileName);
  QByteArray bytes;
  if (f.open(QIODevice::ReadOnly))
    bytes = f.readAll();
  // A failed open leaves the file closed; a read that breaks off later shows only in error(), as
  // readAll returns just the bytes it got.
  if (!f.isOpen() || f.error() != QFileDevice::NoError) {
    aError = QStringLiteral("The log file \"%1\" cannot be read: %2").arg(shown(aFileName), f.errorString());
    return false;
  }
  const QString damaged = QStringLiteral("The file \"%1\" is damaged or is not a log file: %2");
  // This also turns away UTF-16 text in plain Latin letters, where one byte of each pair is zero.
  if (bytes.contains('\0')) {
    aError = damaged.arg(shown(aFileName), QStringLiteral("it holds binary data."));
    return false;
  }
  const QString text = QVAnsiText::Decode(bytes);
  // A cleared log is an empty file.
  if (text.trimmed().isEmpty())
    return true;

  // The store gets no file name. Reading a section that is missing adds its header to the store,
  // and this way that change stays in memory and the log file is untouched.
  auto ini = TKDIni::CreateWithString(text);
  QStringList sections;
  // Taken before any single section is read, since such a read can add a header that would then
  // pass for one from the file.
  ini->ReadAllSections(sections);
  QStringList names;
  bool isLog = false;
  for (const QString &s : sections)
    isLog = isLog || s.compare(TLogFile::LogGroupsSection, Qt::CaseInsensitive) == 0;
  if (isLog) {
    QStringList listed;
    ini->ReadAllSection(TLogFile::LogGroupsSection, listed);
    for (const QString &g : listed)
      addName(names, g);
  }
  // Groups whose list line was lost still show their titles and entries.
  for (const QString &s : sections)
    for (const QString &prefix : {TLogFile::FieldDescriptionsPrefix, TLogFile::FieldDataPrefix})
      if (s.startsWith(prefix, Qt::CaseInsensitive)) {
        // A section named by the bare prefix still marks the file as a log, but addName drops its
        // empty name, so it makes no group.
        isLog = true;
        addName(names, s.mid(prefix.size()));
      }
  if (!isLog) {
    aError = damaged.arg(shown(aFileName), QStringLiteral("it has no log groups, column titles or entries."));
    return false;
  }
  for (const QString &name : names) {
    TVZLogGroup g;
    g.Name = name;
    ini->ReadAllSection(TLogFile::FieldDescriptionsPrefix + name, g.Titles);
    QStringList lines;
    ini->ReadAllSection(TLogFile::FieldDataPrefix + name, lines);
    g.Entries.reserve(size_t(lines.size()));
    for (const QString &line : lines)
      g.Entries.push_back(TLogEntry(line).Fields());
    fGroups.push_back(std::move(g));
  }
  return true;
}

int TVZLogReader::EntryCount() const
{
  int n = 0;
  for (const TVZLogGroup &g : fGroups)
    n += int(g.Entries.size());
  return n;
}

// ---------------------------------------------------------------------------

namespace {

// Reads time stamps in the user's short date and time formats. Reading a
// date is slow and a log's stamps share few dates and times (a minute's
// precision), so the date and the time part are each read once.
class TStampReader
{
public:
  TStampReader()
      : fLocale(QLocale::system()), fDateFormat(fLocale.dateFormat(QLocale::ShortFormat)),
        fTimeFormat(fLocale.timeFormat(QLocale::ShortFormat)), fDateWords(int(fDateFormat.count(QLatin1Char(' '))) + 1)
  {}

  bool Read(const QString &aText, QDateTime &aWhen)
  {
    // Every locale's short date begins with a number, so statements and
    // messages are not tried at all.
    if (aText.isEmpty() || aText.size() > 40 || !aText.front().isDigit())
      return false;
    const qsizetype cut = nthBlank(aText, fDateWords);
    // With a one-word date format, "31.12.2020 14:05" is cut at position 10 into "31.12.2020" and
    // "14:05". A result of -1 means the text has too few blanks.
    if (cut > 0) {
      const QDate date = part(fDates, aText.left(cut), [this](const QString &t) { return fLocale.toDate(t, fDateFormat); });
      const QTime time =
          part(fTimes, aText.mid(cut + 1), [this](const QString &t) { return fLocale.toTime(t, fTimeFormat); });
      if (date.isValid() && time.isValid()) {
        aWhen = QDateTime(date, time);
        return true;
      }
    }
    // The whole text gets one more try when it could not be cut or when either part did not parse.
    aWhen = fLocale.toDateTime(aText, fDateFormat + QLatin1Char(' ') + fTimeFormat);
    return aWhen.isValid();
  }

private:
  static qsizetype nthBlank(const QString &aText, int aN)
  {
    qsizetype pos = -1;
    for (int i = 0; i < aN; ++i) {
      pos = aText.indexOf(QLatin1Char(' '), pos + 1);
      if (pos < 0)
        return -1;
    }
    return pos;
  }

  template <class T, class F> static T part(QHash<QString, T> &aCache, const QString &aText, F aRead)
  {
    // A part that cannot be read is kept too, as an invalid value, so a repeated one is not parsed
    // again.
    auto it = aCache.find(aText);
    if (it == aCache.end())
      it = aCache.insert(aText, aRead(aText));
    return *it;
  }

  // The order of these members matters: the constructor takes the formats from fLocale and the
  // word count from fDateFormat, and members are initialised in the order of declaration.
  QLocale fLocale;
  QString fDateFormat;
  QString fTimeFormat;
  int fDateWords;
  QHash<QString, QDate> fDates;
  QHash<QString, QTime> fTimes;
};

// The first character keeps the kinds apart when keys are compared as text: "0" for time stamps,
// "1" for numbers, "2" for the rest. Numbers are tried first, so a field of digits alone is never
// taken for a date. An empty field gives just "2" and sorts ahead of other texts.
QString sortKey(const QString &aField, TStampReader &aStamps)
{
  const QString t = aField.trimmed();
  bool isNumber = false;
  const qint64 n = t.toLongLong(&isNumber);
  if (isNumber) {
    // Flipping the sign bit puts negative numbers before positive ones in
    // the order of the digits.
    const quint64 ordered = quint64(n) ^ (quint64(1) << 63);
    // Twenty digits hold the largest unsigned 64-bit number, so text order equals number order: -1
    // becomes "1" and "09223372036854775807", while 5 becomes "1" and "09223372036854775813".
    return QLatin1Char('1') + QStringLiteral("%1").arg(ordered, 20, 10, QLatin1Char('0'));
  }
  QDateTime when;
  if (aStamps.Read(t, when)) {
    // A two-digit year reads as 19xx; the logs are younger than that.
    if (when.date().year() < 1970)
      when = when.addYears(100);
    // Year first and fixed widths make text order equal time order: 10 January 2021 comes before 9
    // February 2021.
    return QLatin1Char('0') + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  return QLatin1Char('2') + aField.toCaseFolded();
}

} // namespace

TVZLogTableModel::TVZLogTableModel(QObject *aParent) : QAbstractTableModel(aParent) {}

void TVZLogTableModel::SetGroup(const TVZLogGroup &aGroup)
{
  beginResetModel();
  fGroup = aGroup;
  fColumns = fGroup.ColumnCount();
  // One empty list per column: this drops the keys of the former group and lets data() index the
  // lists by column.
  fSortKeys.assign(size_t(fColumns), QStringList());
  endResetModel();
}

int TVZLogTableModel::rowCount(const QModelIndex &aParent) const
{
  return aParent.isValid() ? 0 : int(fGroup.Entries.size());
}

int TVZLogTableModel::columnCount(const QModelIndex &aParent) const
{
  return aParent.isValid() ? 0 : fColumns;
}

QVariant TVZLogTableModel::data(const QModelIndex &aIndex, int aRole) const
{
  if (!aIndex.isValid() || aIndex.row() >= rowCount() || aIndex.column() >= columnCount())
    return {};
  const QStringList &fields = fGroup.Entries[size_t(aIndex.row())];
  // An entry may have fewer fields than the table has columns; the missing ones show as empty.
  const QString field = aIndex.column() < fields.size() ? fields.at(aIndex.column()) : QString();
  switch (aRole) {
  case Qt::DisplayRole:
    return field;
  case Qt::ToolTipRole:
    // Statements and messages are often wider than their column.
    return field.size() > 40 ? field : QVariant();
  case SortRole: {
    QStringList &keys = fSortKeys[size_t(aIndex.column())];
    // Empty means not made yet: the index has passed the range check, so there is at least one row
    // and a finished list has at least one key. One reader serves the whole column, so its caches
    // pay off.
    if (keys.isEmpty()) {
      TStampReader stamps;
      keys.reserve(rowCount());
      for (const QStringList &e : fGroup.Entries)
        keys.append(sortKey(aIndex.column() < e.size() ? e.at(aIndex.column()) : QString(), stamps));
    }
    return keys.at(aIndex.row());
  }
  default:
    return {};
  }
}

QVariant TVZLogTableModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
  if (aRole != Qt::DisplayRole)
    return {};
  if (aOrientation == Qt::Vertical)
    return aSection + 1;
  return fGroup.ColumnTitle(aSection);
}


// Sets up a new reader with empty caches on each call, so it suits single fields; data() shares
// one reader over a column.
QString TVZLogTableModel::SortKey(const QString &aField)
{
  TStampReader stamps;
  return sortKey(aField, stamps);
}
