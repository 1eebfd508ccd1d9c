#pragma once

#include <QDialog>

class QStandardItemModel;
class QTreeView;
class TQVDBDataFiller;

// The picker of launcher command-line placeholders: the basic codes and one
// per property definition of the person and organization tabs.
class TfrmCmdLineFieldList : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmCmdLineFieldList(TQVDBDataFiller *aFiller, QWidget *aParent = nullptr);

  // Display text and code of the focused row; empty for a group row.
  QString FieldDescription() const;
  QString MergeCode() const;

  // Fills the tree and expands it; a failure reading the tabs leaves them
  // out.
  void FillList();
  // Closes with OK only when the focused row has a code.
  void Confirm();

private:
  TQVDBDataFiller *fFiller;
  QStandardItemModel *fModel;
  QTreeView *tlQVFields;
};

// Shows the picker modally; true when the user confirmed a row with a code,
// which then comes back with its display text.
bool PickCmdLineField(TQVDBDataFiller *aFiller, QString &aFieldDesc, QString &aMergeCode);
