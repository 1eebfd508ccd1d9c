#pragma once

#include <QList>
#include <QString>

class QWidget;
class TQVDBDataFiller;
class TQVFilterField;
class TQVOppFilterField;
class TQVPropDef;
class TfrmFTFieldRow;

// The template rows of a search panel, placed one below the other on
// their parent and owned by the list.
class TFTFieldRowList
{
public:
  explicit TFTFieldRowList(QWidget *aParent);
  ~TFTFieldRowList();
  TFTFieldRowList(const TFTFieldRowList &) = delete;
  TFTFieldRowList &operator=(const TFTFieldRowList &) = delete;

  // The index of the new row; -1 without a parent.
  int AddRow(TQVFilterField *aField, TQVDBDataFiller *aDataFiller);
  int AddRow(TQVOppFilterField *aField, TQVDBDataFiller *aDataFiller);
  int AddRow(TQVPropDef *aPropDef);
  void FreeRows();
  void ClearSearchCriteria();
  // Each row's condition in list order; then "where " in front of the
  // WHERE text.
  void GenerateSQLText(QString &aFrom, QString &aWhere);

  int Count() const { return int(fRows.size()); }
  TfrmFTFieldRow *Row(int aIndex) const { return fRows.value(aIndex); }

private:
  TfrmFTFieldRow *newRow();

  QWidget *fParent;
  QList<TfrmFTFieldRow *> fRows;
  // Row names are never reused within a list.
  int fCompName = 0;
};
