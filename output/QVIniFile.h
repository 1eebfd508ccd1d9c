#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A profile file of section lines in square brackets, each followed by
// "key=value" lines. Section and key names compare without case, as the
// profile files of the earlier releases did; everything else is kept as
// it stands ("File Type", "12:47" and values holding "=" need no escape).
// Changes stay in memory until UpdateFile.
class TQVIniFile
{
public:
  // Reads the file when it exists; a missing file is an empty profile. A
  // file past the reader limits (size, sections and keys) is not read: the
  // profile is then empty, ReadError says why, and UpdateFile leaves the
  // file as it is.
  explicit TQVIniFile(const QString &aFileName);
  const QString &ReadError() const { return fReadError; }

  const QString &IniFileName() const { return fFileName; }

  QString ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const;
  bool ValueExists(const QString &aSection, const QString &aKey) const;
  void WriteString(const QString &aSection, const QString &aKey, const QString &aValue);
  void DeleteKey(const QString &aSection, const QString &aKey);
  void EraseSection(const QString &aSection);
  bool SectionExists(const QString &aSection) const;
  QStringList Sections() const;

  // Writes the profile in one go: Windows-1252 when every character fits,
  // else UTF-8 with a byte-order mark. False (the reason in ErrorString)
  // when the file cannot be written; an existing file is then unchanged.
  bool UpdateFile();
  const QString &ErrorString() const { return fError; }
  QString Text() const;

private:
  struct TEntry
  {
    QString Key;
    QString Value;
  };
  struct TSection
  {
    QString Name;
    std::vector<TEntry> Entries;
  };
  TSection *section(const QString &aName);
  const TSection *section(const QString &aName) const;

  QString fFileName;
  QString fError;
  QString fReadError;
  std::vector<TSection> fSections;
};
