#pragma once

#include "QVItem.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// Shown when a save of the contact window met another user's save of the
// same fields since the window read them: says when the other save was
// made, lists each field both users changed with the value read, the
// value stored now and the user's own, and asks whose values to keep.
// Nothing was written yet; closing the dialog writes nothing and leaves
// the window with the user's input.
class TfrmSaveConflict : public QDialog
{
  Q_OBJECT

public:
  TfrmSaveConflict(const std::vector<TQVItem *> &aConflicts, QWidget *aParent = nullptr);

  // The user's choice; false when the dialog was closed without one.
  static bool Ask(const std::vector<TQVItem *> &aConflicts, TQVConflictChoice &aChoice, QWidget *aParent = nullptr);

  TQVConflictChoice Choice() const { return fChoice; }

  // The caption of a stored column, as the contact window names it: the
  // open database's own word for the field where it keeps one.
  static QString FieldCaption(const QString &aTable, const QString &aColumn);

  QLabel *lblMessage = nullptr;
  QTableWidget *tblDifferences = nullptr;
  QPushButton *btnKeepTheirs = nullptr;
  QPushButton *btnWriteMine = nullptr;

private:
  void createWidgets(const std::vector<TQVItem *> &aConflicts);

  TQVConflictChoice fChoice = TQVConflictChoice::KeepTheirs;
};
