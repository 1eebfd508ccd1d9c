#pragma once

#include "KDIni.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The fields of one log entry line.
class TLogEntry
{
public:
  explicit TLogEntry(const QString &aLogEntryText);

  // An empty text for a column outside the fields.
  QString GetData(int Column) const;
  // A column outside the fields is ignored.
  void SetData(int Column, const QString &Value);
  int Count() const { return int(fFields.size()); }
  const QStringList &Fields() const { return fFields; }

private:
  QStringList fFields;
};

// Owns the entries read from a log.
class TLogEntryList
{
public:
  TLogEntryList() = default;
  virtual ~TLogEntryList() = default;
  TLogEntryList(const TLogEntryList &) = delete;
  TLogEntryList &operator=(const TLogEntryList &) = delete;

  TLogEntry *Add(const QString &aEntryText);
  // The entry, or none when the index is outside the list.
  TLogEntry *Get(int aIndex) const;
  int Count() const { return int(fEntries.size()); }
  virtual void Clear();

private:
  std::vector<std::unique_ptr<TLogEntry>> fEntries;
};

// A grouped log file: section "LOG GROUPS" lists the groups; per group,
// "FIELD DESCRIPTIONS " + group holds the column titles and "FIELD DATA " +
// group one line per entry, its fields joined by the character of code 15.
//
// Every change is one read-modify-write under a lock file beside the log,
// so programs writing the same log at once never lose each other's lines.
class TLogFile : public TKDIni
{
public:
  static const QChar FieldSeparator;
  static const QString LogGroupsSection;
  static const QString FieldDescriptionsPrefix;
  static const QString FieldDataPrefix;

  explicit TLogFile(const QString &logFileName);
  ~TLogFile() override;

  bool LogFlag() const { return fLogFlag; }
  int GroupCount();

  // Writes the class's titles when the file has none for its group.
  virtual void InitGroupTitles() = 0;
  virtual void WriteLogEntry(const QString &aGroup, const QStringList &aFields);

  void ReadLogEntries(const QString &LogGroupName, TLogEntryList &aEntryList);
  void ClearLogEntries();
  // Starts the log viewer beside the programs on this file.
  void ViewLogFile();
  void GetLogGroups(QStringList &LogGroupList);
  void GetGroupTitles(const QString &LogGroupName, QStringList &TitlesList);
  void SetGroupTitles(const QString &aGroup, const QStringList &aTitles);
  void AddLogGroup(const QString &aGroup, const QStringList &aTitles);
  int GetEntryCount(const QString &LogGroupName);

  // A field as it is written: line breaks and the field separator become
  // blanks, so one entry stays one line with its own number of fields.
  static QString CleanField(const QString &aField);

protected:
  // Writes the titles when the group has none; existing titles stay.
  void InitTitles(const QString &aGroup, const QStringList &aTitles);

private:
  template <class F> void LockedUpdate(F &&aWork);

  bool fLogFlag = false;
};
