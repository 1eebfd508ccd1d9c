#pragma once

#include <QColor>
#include <QDialog>
#include <QTextLength>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTextEdit;

// The editing commands of the editor frame that work on tables, rules,
// paragraph shading and objects. Each works at the caret of the editor
// given and returns false when the caret is not where the command applies
// (outside a table, on no picture).
class TQVRichEditing
{
public:
  TQVRichEditing() = delete;

  static bool InsertTable(QTextEdit *aEdit, int aRows, int aColumns);
  static bool InsertRows(QTextEdit *aEdit, bool aBelow);
  static bool InsertColumns(QTextEdit *aEdit, bool aRight);
  static bool DeleteRows(QTextEdit *aEdit);
  static bool DeleteColumns(QTextEdit *aEdit);
  // Merges the selected cells; false without a selection of cells.
  static bool MergeCells(QTextEdit *aEdit);
  // Splits a merged cell at the caret back into single cells; false for a
  // cell that was never merged.
  static bool SplitCell(QTextEdit *aEdit);
  static bool InCell(QTextEdit *aEdit);

  static void InsertHorizontalLine(QTextEdit *aEdit);
  // The background of the selected table cells, or else of the paragraphs;
  // an invalid colour removes it.
  static void SetFillColor(QTextEdit *aEdit, const QColor &aColor);
};

// "Paragraph": alignment, indents and spacing of the paragraphs at the
// caret, in points.
class TfrmRichEditorParagraph : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmRichEditorParagraph(QTextEdit *aEdit, QWidget *aParent = nullptr);
  // Applies the values to the paragraphs at the caret.
  void Apply();

  QComboBox *cmbAlignment = nullptr;
  QDoubleSpinBox *spnLeft = nullptr;
  QDoubleSpinBox *spnRight = nullptr;
  QDoubleSpinBox *spnFirst = nullptr;
  QDoubleSpinBox *spnBefore = nullptr;
  QDoubleSpinBox *spnAfter = nullptr;

private:
  QTextEdit *fEdit;
};

// "Insert Table" and "Table Properties": rows and columns of a new table,
// border, padding and width of a table.
class TfrmRichEditorTable : public QDialog
{
  Q_OBJECT

public:
  // aEdit with the caret in a table edits that table; otherwise the dialog
  // asks for a new one.
  TfrmRichEditorTable(QTextEdit *aEdit, bool aNew, QWidget *aParent = nullptr);
  void Apply();

  QSpinBox *spnRows = nullptr;
  QSpinBox *spnColumns = nullptr;
  QDoubleSpinBox *spnBorder = nullptr;
  QDoubleSpinBox *spnPadding = nullptr;
  QSpinBox *spnWidth = nullptr;

private:
  QTextEdit *fEdit;
  bool fNew;
};

// "Object Properties": the shown size of the picture at the caret.
class TfrmRichEditorObject : public QDialog
{
  Q_OBJECT

public:
  TfrmRichEditorObject(QTextEdit *aEdit, QWidget *aParent = nullptr);
  // False when the caret is at no picture.
  bool HasObject() const { return fPosition >= 0; }
  void Apply();

  QSpinBox *spnWidth = nullptr;
  QSpinBox *spnHeight = nullptr;

private:
  QTextEdit *fEdit;
  int fPosition = -1;
};
