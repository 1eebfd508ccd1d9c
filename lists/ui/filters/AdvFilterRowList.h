#pragma once

#include "VZDB.h"

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;
class TfrmAdvFilterRow;

// The rows of the advanced filter editor, stacked on one panel in list
// order; the list makes, numbers and removes them and joins their texts.
class TAdvFilterRowList
{
public:
  explicit TAdvFilterRowList(QWidget *aParent);
  ~TAdvFilterRowList();

  int Count() const { return int(fRows.size()); }
  TfrmAdvFilterRow *Row(int aIndex) const { return fRows.value(aIndex); }

  int AddRow();
  int AddRowGroupSeparator();
  void InsertRow(int aIndex);
  void DeleteLastRow();
  void DeleteRow(int aIndex);
  // For a row deleting itself from its own handler: hidden now, freed later.
  void DeleteRowFreeLater(int aIndex);

  // False when a row could not be turned into a line (nothing is asked).
  bool GenerateSQLText(QString &aSQLFrom, QString &aSQLWhere, TADOProviderType aProvider);
  // False when a row refused (the user was told).
  bool GenerateSQLData(QString &aSQLData);
  void GenerateSQLEnglish(QString &aSQLEnglish);
  void FillFromSQLData(const QString &aSQLData);

  // The rows' line options.
  void AddRowAfterLast(int aIndex);
  void AddGroupAfterLast(int aIndex);
  void DeleteRowAt(int aIndex);
  void EndAtRow(int aIndex);
  void InsertRowAt(int aIndex);

private:
  TfrmAdvFilterRow *makeRow();
  void renumber(int aFrom);

  QWidget *fParent;
  QVBoxLayout *fLayout = nullptr;
  int fCompName = 0;
  QList<TfrmAdvFilterRow *> fRows;
  QList<TfrmAdvFilterRow *> fDeletedList;
};
