/*
 * Parses a text profile into ordered sections of key and value entries, answers lookups from
 * memory and writes the whole back at once. The constructor does all the reading; a file over a
 * limit leaves no sections but a read error, which later makes UpdateFile refuse to write. Lookups
 * scan the lists and take the first match without regard to case. Blank lines, lines starting with
 * ";" and lines without a key are not kept, so a written file does not hold them.
 */
#include "QVIniFile.h"

#include "QVAnsi.h"
#include "QVReaderLimits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace {

bool sameName(const QString &a, const QString &b)
{
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A value or name must stay on its line, or it would turn into keys of
// its own when read back. Each line break, CR LF as well as a lone CR or
// LF, becomes one blank: what is kept in memory is what the file gives
// back.
QString oneLine(QString aText)
{
  // The pair goes first, or CR LF would become two blanks in the loop below.
  aText.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (QChar &c : aText)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return aText;
}

} // namespace

TQVIniFile::TQVIniFile(const QString &aFileName) : fFileName(aFileName)
{
  QFile f(aFileName);
  if (aFileName.isEmpty() || !f.open(QIODevice::ReadOnly))
    return;
  // Profiles come from outside too (templates passed on between users):
  // what a file can make the reader hold is bounded.
  const auto refuse = [&](const QString &aWhat, const TQVReaderLimit &aLimit) {
    // Sections read so far are dropped, so a refused file does not leave a half-read profile.
    fSections.clear();
    fReadError = QCoreApplication::translate("TQVIniFile", "The file \"%1\" was not read: %2; %3.")
                     .arg(QFileInfo(aFileName).fileName(), aWhat, aLimit.RaiseText());
  };
  const qint64 maxSize = QVReaderLimits::ProfileFile.Value();
  if (f.size() > maxSize) {
    refuse(QCoreApplication::translate("TQVIniFile", "it is larger than %1 MB").arg(maxSize / (1024 * 1024)),
           QVReaderLimits::ProfileFile);
    return;
  }
  const qint64 maxEntries = QVReaderLimits::ProfileEntries.Value();
  qint64 entries = 0;
  // Names compare without case; the sets keep a file of many keys from
  // costing a comparison with every key before it.
  QHash<QString, size_t> sectionAt;
  std::vector<QSet<QString>> keysOf;
  for (qsizetype i = 0; i < qsizetype(fSections.size()); ++i)
    sectionAt.insert(fSections[size_t(i)].Name.toCaseFolded(), size_t(i));
  size_t current = size_t(-1);
  // The read is bounded as well, in case the file grows after its size was checked.
  const QString text = QVAnsi::DecodeTextFile(f.read(maxSize + 1));
  const qsizetype n = text.size();
  for (qsizetype start = 0; start < n;) {
    qsizetype end = start;
    while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
      ++end;
    const QStringView line = QStringView(text).mid(start, end - start).trimmed();
    // Steps over the line break: for "a", CR, LF, "b" the line ends at 1 and the next starts at 3;
    // with a lone LF it would start at 2.
    start = end + (end + 1 < n && text.at(end) == u'\r' && text.at(end + 1) == u'\n' ? 2 : 1);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed().toString();
      const QString folded = name.toCaseFolded();
      auto it = sectionAt.constFind(folded);
      // A section name met again continues the first section of that name and does not count
      // towards the limit.
      if (it == sectionAt.constEnd()) {
        if (++entries > maxEntries) {
          refuse(QCoreApplication::translate("TQVIniFile", "it holds more than %1 sections and keys").arg(maxEntries),
                 QVReaderLimits::ProfileEntries);
          return;
        }
        fSections.push_back({name, {}});
        it = sectionAt.insert(folded, fSections.size() - 1);
      }
      current = it.value();
      // Keeps one key set per section, at the same index; a new section's index is the count
      // before it, so the list grows by one.
      if (keysOf.size() <= current)
        keysOf.resize(current + 1);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Skips lines before the first section, without "=" or with nothing before it. Only the first
    // "=" divides: "a=b=c" gives the key "a" and the value "b=c".
    if (current == size_t(-1) || eq <= 0)
      continue;
    const QString key = line.left(eq).trimmed().toString();
    QSet<QString> &keys = keysOf[current];
    // The first of two equal keys wins, as with the profile functions.
    const QString folded = key.toCaseFolded();
    if (keys.contains(folded))
      continue;
    // Repeated keys were passed over above, so only stored ones count, and exactly the limit is
    // still accepted.
    if (++entries > maxEntries) {
      refuse(QCoreApplication::translate("TQVIniFile", "it holds more than %1 sections and keys").arg(maxEntries),
             QVReaderLimits::ProfileEntries);
      return;
    }
    keys.insert(folded);
    fSections[current].Entries.push_back({key, line.mid(eq + 1).trimmed().toString()});
  }
}

TQVIniFile::TSection *TQVIniFile::section(const QString &aName)
{
  for (TSection &s : fSections)
    if (sameName(s.Name, aName))
      return &s;
  return nullptr;
}

const TQVIniFile::TSection *TQVIniFile::section(const QString &aName) const
{
  for (const TSection &s : fSections)
    if (sameName(s.Name, aName))
      return &s;
  return nullptr;
}

QString TQVIniFile::ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const
{
  if (const TSection *s = section(aSection))
    for (const TEntry &e : s->Entries)
      if (sameName(e.Key, aKey))
        return e.Value;
  return aDefault;
}

bool TQVIniFile::ValueExists(const QString &aSection, const QString &aKey) const
{
  if (const TSection *s = section(aSection))
    for (const TEntry &e : s->Entries)
      if (sameName(e.Key, aKey))
        return true;
  return false;
}

void TQVIniFile::WriteString(const QString &aSection, const QString &aKey, const QString &aValue)
{
  TSection *s = section(aSection);
  if (!s) {
    fSections.push_back({oneLine(aSection), {}});
    // Taken after the insertion, since growing the vector may move its sections.
    s = &fSections.back();
  }
  // Trimmed because reading trims too; memory then matches what a later read gives.
  const QString value = oneLine(aValue).trimmed();
  for (TEntry &e : s->Entries)
    if (sameName(e.Key, aKey)) {
      e.Value = value;
      return;
    }
  s->Entries.push_back({oneLine(aKey).trimmed(), value});
}

void TQVIniFile::DeleteKey(const QString &aSection, const QString &aKey)
{
  if (TSection *s = section(aSection))
    std::erase_if(s->Entries, [&](const TEntry &e) { return sameName(e.Key, aKey); });
}

void TQVIniFile::EraseSection(const QString &aSection)
{
  std::erase_if(fSections, [&](const TSection &s) { return sameName(s.Name, aSection); });
}

bool TQVIniFile::SectionExists(const QString &aSection) const
{
  return section(aSection) != nullptr;
}

QStringList TQVIniFile::Sections() const
{
  QStringList names;
  for (const TSection &s : fSections)
    names << s.Name;
  return names;
}

QString TQVIniFile::Text() const
{
  static const QString crlf = QStringLiteral("\r\n");
  QString text;
  for (const TSection &s : fSections) {
    text += QLatin1Char('[') + s.Name + QLatin1Char(']') + crlf;
    for (const TEntry &e : s.Entries)
      text += e.Key + QLatin1Char('=') + e.Value + crlf;
    text += crlf;
  }
  return text;
}

bool TQVIniFile::UpdateFile()
{
  fError.clear();
  if (!fReadError.isEmpty()) {
    // The file was refused, so what is held is not what it says.
    fError = fReadError;
    return false;
  }
  const QString text = Text();
  bool lossless = false;
  QByteArray bytes = QVAnsi::ToAnsi(text, &lossless);
  // A single character that does not fit switches the whole text to UTF-8, as a file has one
  // encoding.
  if (!lossless)
    bytes = QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
  // QSaveFile collects the bytes in a temporary file and replaces the target only in commit, so a
  // failure before that leaves the old file whole.
  QSaveFile f(fFileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    fError = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    fError = f.errorString();
    return false;
  }
  return true;
}
