#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One table of a source read whole: its field names and its rows of cell
// texts, every row as wide as the field list. Reading a source whole before
// the run is what lets a damaged file be refused before anything is saved.
struct TQVImportTable
{
  QString Name;
  QStringList Fields;
  QList<QStringList> Rows;

  // The position of a field (from 0) by name, letter case aside; -1 when
  // the table has none of that name.
  int FieldIndex(const QString &aName) const;
  // A cell by field name, empty when the table has no such field.
  QString Cell(int aRow, const QString &aField) const;
};

// dBASE tables (.dbf, with .dbt memos): deleted records are skipped, the
// code page comes from the header's language driver or a .cpg file beside
// the table, dates read as dates, numbers and dates become regional texts.
class TQVDBFTable
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBFTable)

public:
  TQVDBFTable() = delete;

  // Reads the table file whole; false with aError naming the file (and the
  // row where one is at fault) when it is damaged.
  static bool Read(const QString &aPath, TQVImportTable &aTable, QString &aError);
  // The tables of a folder: names (the file name without ".dbf") sorted,
  // letter case aside.
  static QStringList TableNames(const QString &aFolder);
  // The file of a table of the folder, its name compared ignoring case;
  // empty when there is none.
  static QString TablePath(const QString &aFolder, const QString &aName);
};

// Tables of an Access database (.mdb, .accdb) read through mdbtools by
// name; no statement is built from the file.
class TQVMDBFile
{
  Q_DECLARE_TR_FUNCTIONS(TQVMDBFile)

public:
  TQVMDBFile() = delete;

  // The user tables of the database, sorted; false with aError naming the
  // file when it is no Access database that can be read.
  static bool TableNames(const QString &aPath, QStringList &aNames, QString &aError);
  static bool Read(const QString &aPath, const QString &aName, TQVImportTable &aTable, QString &aError);
};
