/*
 * Edits the structure of a QTextEdit document (tables, ruled lines, shading, paragraph spacing,
 * picture size) and holds the three dialogs that collect values for such edits. The static
 * commands read the editor's text cursor at every call and keep nothing between calls; row, column
 * and shading commands first settle a cell rectangle through one shared helper. A dialog loads the
 * current values in its constructor and writes them back in Apply(). OK only closes a dialog as
 * accepted, so its user must call Apply() afterwards, while the editor still exists.
 */
#include "RichEditorCommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

namespace
{

// Block margins are kept in pixels of a 96 dpi page; the dialogs speak points.
constexpr double cPixelsPerPoint = 96.0 / 72.0;

// The buttons only end the dialog with an accepted or rejected result; no value reaches the
// document from here. The box is a child of aDialog, which deletes it.
QDialogButtonBox *okCancel(QDialog *aDialog)
{
  auto *buttons = new QDialogButtonBox(aDialog);
  buttons->addButton(QDialogButtonBox::tr("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QDialogButtonBox::tr("&Cancel"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, aDialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, aDialog, &QDialog::reject);
  return buttons;
}

// A minimum of 0 suits margins and widths; the first-line indent passes a negative one, because a
// hanging indent is stored as a negative text indent.
QDoubleSpinBox *points(QWidget *aParent, double aMin = 0)
{
  auto *s = new QDoubleSpinBox(aParent);
  s->setRange(aMin, 1000);
  s->setDecimals(1);
  s->setSuffix(QStringLiteral(" pt"));
  return s;
}

// The cells a command works on: the selected ones, else the caret's.
bool cellRange(const QTextCursor &aCursor, QTextTable *&aTable, int &aRow, int &aRows, int &aColumn, int &aColumns)
{
  // On false aTable is null and the four numbers keep the values the caller gave them.
  aTable = aCursor.currentTable();
  if (!aTable)
    return false;
  // Qt reports -1 here unless the selection spans at least two cells, so a plain caret or text
  // selected inside one cell takes the branch below. The spans are used there so that a merged
  // cell counts as its full height and width.
  aCursor.selectedTableCells(&aRow, &aRows, &aColumn, &aColumns);
  if (aRow < 0) {
    const QTextTableCell cell = aTable->cellAt(aCursor);
    aRow = cell.row();
    aRows = cell.rowSpan();
    aColumn = cell.column();
    aColumns = cell.columnSpan();
  }
  return true;
}

// After cells went, the caret goes to the cell that took their place.
void placeCaret(QTextEdit *aEdit, QTextTable *aTable, int aRow, int aColumn)
{
  // The clamp covers removal at the end of the table: with five rows and rows 3 and 4 (from 0)
  // gone, aRow is 3 but the last row is now 2, so the caret lands in row 2.
  const QTextTableCell cell =
      aTable->cellAt(qMin(aRow, aTable->rows() - 1), qMin(aColumn, aTable->columns() - 1));
  if (cell.isValid())
    aEdit->setTextCursor(cell.firstCursorPosition());
}

} // namespace

bool TQVRichEditing::InCell(QTextEdit *aEdit)
{
  return aEdit->textCursor().currentTable() != nullptr;
}

bool TQVRichEditing::InsertTable(QTextEdit *aEdit, int aRows, int aColumns)
{
  if (aRows < 1 || aColumns < 1)
    return false;
  QTextTableFormat fmt;
  fmt.setBorder(1);
  fmt.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  fmt.setBorderCollapse(true);
  fmt.setCellPadding(4);
  fmt.setCellSpacing(0);
  fmt.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  // insertTable() moves this local cursor into the first cell. Handing it back to the editor puts
  // the caret there, which TfrmRichEditorTable::Apply() relies on to find the new table.
  QTextCursor c = aEdit->textCursor();
  c.insertTable(aRows, aColumns, fmt);
  aEdit->setTextCursor(c);
  return true;
}

bool TQVRichEditing::InsertRows(QTextEdit *aEdit, bool aBelow)
{
  QTextTable *table = nullptr;
  int row = 0, rows = 0, column = 0, columns = 0;
  if (!cellRange(aEdit->textCursor(), table, row, rows, column, columns))
    return false;
  // Adds one row however many are selected. With rows 1 and 2 selected, row is 1 and rows is 2, so
  // the new row goes in at index 3 below or index 1 above.
  table->insertRows(aBelow ? row + rows : row, 1);
  return true;
}

bool TQVRichEditing::InsertColumns(QTextEdit *aEdit, bool aRight)
{
  QTextTable *table = nullptr;
  int row = 0, rows = 0, column = 0, columns = 0;
  if (!cellRange(aEdit->textCursor(), table, row, rows, column, columns))
    return false;
  // Same arithmetic as for rows: the index just past the range puts the column on the right, and
  // an index equal to the column count appends it.
  table->insertColumns(aRight ? column + columns : column, 1);
  return true;
}

bool TQVRichEditing::DeleteRows(QTextEdit *aEdit)
{
  QTextTable *table = nullptr;
  int row = 0, rows = 0, column = 0, columns = 0;
  if (!cellRange(aEdit->textCursor(), table, row, rows, column, columns))
    return false;
  // Removing every row removes the table, and the table object with it.
  const bool whole = rows >= table->rows();
  // The question whether the whole table goes has to be settled before this call, since afterwards
  // the table pointer may no longer be valid and must not be touched.
  table->removeRows(row, rows);
  if (!whole)
    placeCaret(aEdit, table, row, column);
  return true;
}

bool TQVRichEditing::DeleteColumns(QTextEdit *aEdit)
{
  QTextTable *table = nullptr;
  int row = 0, rows = 0, column = 0, columns = 0;
  if (!cellRange(aEdit->textCursor(), table, row, rows, column, columns))
    return false;
  // Removing all columns deletes the table just as removing all rows does, so this is worked out
  // first and the caret is placed only when the table survives.
  const bool whole = columns >= table->columns();
  table->removeColumns(column, columns);
  if (!whole)
    placeCaret(aEdit, table, row, column);
  return true;
}

bool TQVRichEditing::MergeCells(QTextEdit *aEdit)
{
  const QTextCursor c = aEdit->textCursor();
  QTextTable *table = c.currentTable();
  int row = -1, rows = 0, column = -1, columns = 0;
  // Asks the cursor directly instead of using cellRange(), whose fallback to the caret's cell
  // would turn a missing selection into a range. Row stays -1 without a cell selection, and a
  // product under 2 leaves nothing to merge.
  c.selectedTableCells(&row, &rows, &column, &columns);
  if (!table || row < 0 || rows * columns < 2)
    return false;
  table->mergeCells(row, column, rows, columns);
  return true;
}

bool TQVRichEditing::SplitCell(QTextEdit *aEdit)
{
  QTextCursor c = aEdit->textCursor();
  QTextTable *table = c.currentTable();
  if (!table)
    return false;
  const QTextTableCell cell = table->cellAt(c);
  if (cell.rowSpan() == 1 && cell.columnSpan() == 1)
    return false;
  // The sizes are the span the cell keeps, so 1 and 1 reduce it to a single cell and the rest of
  // its former area becomes separate cells again.
  table->splitCell(cell.row(), cell.column(), 1, 1);
  return true;
}

void TQVRichEditing::InsertHorizontalLine(QTextEdit *aEdit)
{
  QTextCursor c = aEdit->textCursor();
  // Groups the inserted paragraphs and format changes into one undo step; it must be closed by
  // endEditBlock() on every path.
  c.beginEditBlock();
  c.clearSelection();
  // The rule stands on an empty paragraph of its own; text after the caret
  // goes on below it.
  if (!c.atBlockStart())
    c.insertBlock();
  // In the middle of "ab|cd" the first break gives "ab" and "cd", and this one leaves an empty
  // paragraph between them. At a paragraph start this break alone makes the empty one. Either way
  // it is the block before the caret.
  c.insertBlock();
  QTextCursor rule(c.block().previous());
  // A rule ends a list: neither it nor the text after it is an item.
  for (const QTextBlock &b : {rule.block(), c.block()})
    if (QTextList *list = b.textList())
      list->remove(b);
  // Read only after the list removal: a format copied earlier would still carry the list
  // membership and put the paragraph back. Leaving a list can also add the list's indent to the
  // block, hence the reset to 0.
  QTextBlockFormat fmt = rule.blockFormat();
  fmt.setIndent(0);
  fmt.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
  rule.setBlockFormat(fmt);
  QTextBlockFormat after = c.blockFormat();
  after.setIndent(0);
  // A new block inherits the format of the one it was split from, so if the caret stood in a ruled
  // paragraph the text below would show a second line without this.
  after.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
  c.setBlockFormat(after);
  c.endEditBlock();
  aEdit->setTextCursor(c);
}

void TQVRichEditing::SetFillColor(QTextEdit *aEdit, const QColor &aColor)
{
  QTextCursor c = aEdit->textCursor();
  c.beginEditBlock();
  QTextTable *table = nullptr;
  int row = 0, rows = 0, column = 0, columns = 0;
  // Inside a table this succeeds even without a selection, so the caret's whole cell is shaded and
  // not its paragraph. A merged cell may be visited several times, which just sets the same format
  // again.
  if (cellRange(c, table, row, rows, column, columns)) {
    for (int r = row; r < row + rows; ++r)
      for (int col = column; col < column + columns; ++col) {
        QTextTableCell cell = table->cellAt(r, col);
        QTextTableCellFormat fmt = cell.format().toTableCellFormat();
        if (aColor.isValid())
          fmt.setBackground(aColor);
        else
          fmt.clearBackground();
        cell.setFormat(fmt);
      }
  } else {
    const QTextBlock first = c.document()->findBlock(c.selectionStart());
    const QTextBlock last = c.document()->findBlock(c.selectionEnd());
    // The last block is compared after it has been formatted, so it is included; with no selection
    // first and last are the same and one paragraph changes. The edits through bc still fall in
    // the undo step opened on c, because edit blocks belong to the document.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
      QTextCursor bc(b);
      QTextBlockFormat fmt = b.blockFormat();
      if (aColor.isValid())
        fmt.setBackground(aColor);
      else
        fmt.clearBackground();
      bc.setBlockFormat(fmt);
      if (b == last)
        break;
    }
  }
  c.endEditBlock();
}

// ------------------------------------------------------------- Paragraph

TfrmRichEditorParagraph::TfrmRichEditorParagraph(QTextEdit *aEdit, QWidget *aParent) : QDialog(aParent), fEdit(aEdit)
{
  setObjectName(QStringLiteral("frmRichEditorParagraph"));
  setWindowTitle(tr("Paragraph"));
  auto *lay = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  cmbAlignment = new QComboBox(this);
  cmbAlignment->addItems({tr("Left"), tr("Center"), tr("Right"), tr("Justify")});
  spnLeft = points(this);
  spnRight = points(this);
  spnFirst = points(this, -1000);
  spnBefore = points(this);
  spnAfter = points(this);
  form->addRow(tr("&Alignment:"), cmbAlignment);
  form->addRow(tr("&Left indent:"), spnLeft);
  form->addRow(tr("&Right indent:"), spnRight);
  form->addRow(tr("&First line:"), spnFirst);
  form->addRow(tr("Space &before:"), spnBefore);
  form->addRow(tr("Space a&fter:"), spnAfter);
  lay->addLayout(form);
  lay->addWidget(okCancel(this));

  const QTextBlockFormat bf = aEdit->textCursor().blockFormat();
  const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
  // The indexes must match both the order of the items added above and the aligns array in
  // Apply(). A format with no alignment set ends up as 0, Left.
  cmbAlignment->setCurrentIndex(a & Qt::AlignJustify ? 3 : a & Qt::AlignRight ? 2 : a & Qt::AlignHCenter ? 1 : 0);
  // Pixels become points here and Apply() multiplies back: a 48 pixel margin shows as 36 pt. The
  // values come from the caret's paragraph only, even when several are selected.
  spnLeft->setValue(bf.leftMargin() / cPixelsPerPoint);
  spnRight->setValue(bf.rightMargin() / cPixelsPerPoint);
  spnFirst->setValue(bf.textIndent() / cPixelsPerPoint);
  spnBefore->setValue(bf.topMargin() / cPixelsPerPoint);
  spnAfter->setValue(bf.bottomMargin() / cPixelsPerPoint);
}

void TfrmRichEditorParagraph::Apply()
{
  // AlignAbsolute keeps left and right as chosen in right-to-left paragraphs, where Qt would
  // otherwise mirror them.
  static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                         Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
  QTextBlockFormat fmt;
  fmt.setAlignment(aligns[qBound(0, cmbAlignment->currentIndex(), 3)]);
  fmt.setLeftMargin(spnLeft->value() * cPixelsPerPoint);
  fmt.setRightMargin(spnRight->value() * cPixelsPerPoint);
  fmt.setTextIndent(spnFirst->value() * cPixelsPerPoint);
  fmt.setTopMargin(spnBefore->value() * cPixelsPerPoint);
  fmt.setBottomMargin(spnAfter->value() * cPixelsPerPoint);
  // Merging changes only the properties set above, so shading, list membership and heading data
  // survive. All selected paragraphs receive all six values, including those the user did not
  // touch.
  fEdit->textCursor().mergeBlockFormat(fmt);
}

// ----------------------------------------------------------------- Table

TfrmRichEditorTable::TfrmRichEditorTable(QTextEdit *aEdit, bool aNew, QWidget *aParent)
    : QDialog(aParent), fEdit(aEdit), fNew(aNew)
{
  setObjectName(QStringLiteral("frmRichEditorTable"));
  setWindowTitle(aNew ? tr("Insert Table") : tr("Table Properties"));
  auto *lay = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  spnRows = new QSpinBox(this);
  spnRows->setRange(1, 500);
  spnRows->setValue(2);
  spnColumns = new QSpinBox(this);
  spnColumns->setRange(1, 50);
  spnColumns->setValue(2);
  spnBorder = points(this);
  spnBorder->setValue(1);
  spnPadding = points(this);
  spnPadding->setValue(4);
  spnWidth = new QSpinBox(this);
  spnWidth->setRange(0, 100);
  spnWidth->setSuffix(QStringLiteral(" %"));
  spnWidth->setSpecialValueText(tr("Automatic"));
  spnWidth->setValue(100);
  // aNew alone picks the mode; the caret is not consulted. Both spin boxes exist either way, and
  // outside the form they have to be hidden or they would show unplaced on the dialog.
  if (aNew) {
    form->addRow(tr("&Rows:"), spnRows);
    form->addRow(tr("&Columns:"), spnColumns);
  } else {
    spnRows->hide();
    spnColumns->hide();
  }
  form->addRow(tr("&Border width:"), spnBorder);
  form->addRow(tr("Cell &padding:"), spnPadding);
  form->addRow(tr("&Width:"), spnWidth);
  lay->addLayout(form);
  lay->addWidget(okCancel(this));
  if (QTextTable *table = aNew ? nullptr : aEdit->textCursor().currentTable()) {
    const QTextTableFormat fmt = table->format();
    spnBorder->setValue(fmt.border());
    spnPadding->setValue(fmt.cellPadding());
    // Only a percentage can be shown; other kinds of width appear as 0, the minimum, which the box
    // displays as "Automatic".
    spnWidth->setValue(fmt.width().type() == QTextLength::PercentageLength ? qRound(fmt.width().rawValue()) : 0);
  }
}

void TfrmRichEditorTable::Apply()
{
  QTextTable *table = nullptr;
  if (fNew) {
    if (!TQVRichEditing::InsertTable(fEdit, spnRows->value(), spnColumns->value()))
      return;
    table = fEdit->textCursor().currentTable();
  } else {
    table = fEdit->textCursor().currentTable();
  }
  if (!table)
    return;
  // Starts from the table's own format so that settings the dialog does not offer, such as the
  // collapsed border from InsertTable(), are kept.
  QTextTableFormat fmt = table->format();
  fmt.setBorder(spnBorder->value());
  fmt.setCellPadding(spnPadding->value());
  fmt.setWidth(spnWidth->value() > 0 ? QTextLength(QTextLength::PercentageLength, spnWidth->value())
                                     : QTextLength(QTextLength::VariableLength, 0));
  table->setFormat(fmt);
}

// ---------------------------------------------------------------- Object

TfrmRichEditorObject::TfrmRichEditorObject(QTextEdit *aEdit, QWidget *aParent) : QDialog(aParent), fEdit(aEdit)
{
  setObjectName(QStringLiteral("frmRichEditorObject"));
  setWindowTitle(tr("Object Properties"));
  // The picture just after the caret, else the one just before it.
  const QTextCursor caret = aEdit->textCursor();
  // With a picture at position 5, a caret at 5 finds it on the first try and a caret at 6 on the
  // second. Using the selection start also finds a selected picture, whichever way it was
  // selected.
  for (int pos : {caret.selectionStart(), caret.selectionStart() - 1}) {
    if (pos < 0)
      continue;
    QTextCursor probe(aEdit->document());
    probe.setPosition(pos);
    if (!probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
      continue;
    // charFormat() describes the character before the cursor position, so the probe has to step
    // over the character at pos first. The step fails at the end of the document, where there is
    // nothing to test.
    if (probe.charFormat().isImageFormat()) {
      fPosition = pos;
      break;
    }
  }
  auto *lay = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  spnWidth = new QSpinBox(this);
  spnHeight = new QSpinBox(this);
  for (QSpinBox *s : {spnWidth, spnHeight}) {
    s->setRange(1, 5000);
    s->setSuffix(QStringLiteral(" px"));
  }
  form->addRow(tr("&Width:"), spnWidth);
  form->addRow(tr("&Height:"), spnHeight);
  lay->addLayout(form);
  lay->addWidget(okCancel(this));
  if (fPosition >= 0) {
    QTextCursor probe(aEdit->document());
    probe.setPosition(fPosition + 1);
    const QTextImageFormat img = probe.charFormat().toImageFormat();
    spnWidth->setValue(qRound(img.width()));
    spnHeight->setValue(qRound(img.height()));
  }
}

void TfrmRichEditorObject::Apply()
{
  if (fPosition < 0)
    return;
  // fPosition is a plain number taken in the constructor and does not follow edits, so the
  // document must not change between opening the dialog and this call.
  QTextCursor c(fEdit->document());
  c.setPosition(fPosition);
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  // Changing a copy of the existing image format keeps the picture's name, through which the
  // document finds the image; a fresh format would lose it.
  QTextImageFormat img = c.charFormat().toImageFormat();
  img.setWidth(spnWidth->value());
  img.setHeight(spnHeight->value());
  c.setCharFormat(img);
}
