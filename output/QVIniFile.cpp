#include "QVIniFile.h"

#include "QVAnsi.h"

#include <QFile>
#include <QSaveFile>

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
  TSection *current = nullptr;
  for (const QString &raw : QVAnsi::SplitLines(QVAnsi::DecodeTextFile(f.readAll()))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      current = section(name);
      if (!current) {
        fSections.push_back({name, {}});
        current = &fSections.back();
      }
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (!current || eq <= 0)
      continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    bool found = false;
    for (TEntry &e : current->Entries)
      if (sameName(e.Key, key)) {
        found = true;
        break;
      }
    // The first of two equal keys wins, as with the profile functions.
    if (!found)
      current->Entries.push_back({key, value});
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
    s = &fSections.back();
  }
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
  const QString text = Text();
  bool lossless = false;
  QByteArray bytes = QVAnsi::ToAnsi(text, &lossless);
  if (!lossless)
    bytes = QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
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
