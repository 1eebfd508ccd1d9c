#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

// One group of a log file: its column titles and its entries, oldest
// first, each split into its fields.
struct TVZLogGroup
{
  QString Name;
  QStringList Titles;
  std::vector<QStringList> Entries;

  // Enough columns for the titles and for the longest entry: a field that
  // held the separator shifts later fields past the last title.
  int ColumnCount() const;
  // The title of a column, or "Field" and its number where the file gives
  // none.
  QString ColumnTitle(int aColumn) const;
};

// Reads a log file of the grouped layout (see TLogFile) for showing it:
// never writes to it and never creates it.
class TVZLogReader
{
public:
  // False with a sentence for the user when the file is missing, cannot
  // be read or is no log file; the groups are then empty. A file emptied
  // by clearing the log is a log without groups.
  bool Load(const QString &aFileName, QString &aError);

  const QString &FileName() const { return fFileName; }
  const std::vector<TVZLogGroup> &Groups() const { return fGroups; }
  int EntryCount() const;

private:
  QString fFileName;
  std::vector<TVZLogGroup> fGroups;
};

// The entries of one group as a table. The sort role gives a text that
// orders time stamps by time and numbers by value, and other texts
// without regard to case.
class TVZLogTableModel : public QAbstractTableModel
{
  Q_OBJECT
public:
  static constexpr int SortRole = Qt::UserRole + 1;

  explicit TVZLogTableModel(QObject *aParent = nullptr);

  void SetGroup(const TVZLogGroup &aGroup);
  const TVZLogGroup &Group() const { return fGroup; }

  int rowCount(const QModelIndex &aParent = {}) const override;
  int columnCount(const QModelIndex &aParent = {}) const override;
  QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

  // The sort text of one field.
  static QString SortKey(const QString &aField);

private:
  TVZLogGroup fGroup;
  int fColumns = 0; // counting them walks every entry
  // Sort texts per column, made when a column is first sorted.
  mutable std::vector<QStringList> fSortKeys;
};
