/*
 * Supplies the parts that entry panes are put together from: flat tool buttons, a header that
 * folds a body away, a table that selects whole rows, and the delegate that edits its cells. The
 * delegate's methods form a chain: createEditor picks a combo box or a line by column,
 * setEditorData fills it from the model, and setModelData writes the text back. Widgets belong to
 * the parent the caller passes in.
 */
#include "PAPanes.h"
#include "QVColumnEdit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

QToolButton *QVPaneButton(QWidget *aParent, const char *aName, const QString &aText, const QString &aHint)
{
  auto *b = new QToolButton(aParent);
  b->setObjectName(QLatin1String(aName));
  b->setText(aText);
  b->setToolTip(aHint);
  b->setAutoRaise(true);
  return b;
}

QToolButton *QVPaneHeader(QWidget *aParent, const char *aName, const QString &aText, QWidget *aBody)
{
  auto *b = new QToolButton(aParent);
  b->setObjectName(QLatin1String(aName));
  b->setText(aText);
  b->setCheckable(true);
  b->setChecked(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setArrowType(Qt::DownArrow);
  b->setAutoRaise(true);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // aBody is the context object of the connection, so the link ends when the body is destroyed and
  // the lambda cannot touch a dead one.
  QObject::connect(b, &QToolButton::toggled, aBody, [b, aBody](bool aOn) {
    aBody->setVisible(aOn);
    b->setArrowType(aOn ? Qt::DownArrow : Qt::RightArrow);
  });
  return b;
}

QTableWidget *QVEntryTable(QWidget *aParent, const char *aName, int aColumns)
{
  auto *t = new QTableWidget(0, aColumns, aParent);
  t->setObjectName(QLatin1String(aName));
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::SelectedClicked);
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->horizontalHeader()->setStretchLastSection(true);
  // Columns count from 0: a table made with 4 columns hides column 3, so aColumns must be at least
  // 1.
  t->setColumnHidden(aColumns - 1, true);
  t->setWordWrap(false);
  return t;
}

QWidget *TPACellDelegate::createEditor(QWidget *aParent, const QStyleOptionViewItem &, const QModelIndex &aIndex) const
{
  const int column = aIndex.column();
  QLineEdit *line = nullptr;
  QWidget *editor = nullptr;
  if (Choices.contains(column)) {
    auto *combo = new QComboBox(aParent);
    combo->setEditable(true);
    // Typed text stays in this cell alone and does not join the list of choices.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Choices.value(column));
    line = combo->lineEdit();
    editor = combo;
  } else {
    line = new QLineEdit(aParent);
    editor = line;
  }
  // By now line is set on both branches, so the limit also holds for text typed into a combo box.
  // A column without an entry here gets no limit.
  const auto stored = Columns.constFind(column);
  if (stored != Columns.constEnd())
    QVLimitToColumn(line, stored->first, stored->second,
                    aIndex.model()->headerData(column, Qt::Horizontal).toString());
  return editor;
}

void TPACellDelegate::setEditorData(QWidget *aEditor, const QModelIndex &aIndex) const
{
  if (auto *combo = qobject_cast<QComboBox *>(aEditor))
    combo->setEditText(aIndex.data(Qt::EditRole).toString());
  else
    QStyledItemDelegate::setEditorData(aEditor, aIndex);
}

void TPACellDelegate::setModelData(QWidget *aEditor, QAbstractItemModel *aModel, const QModelIndex &aIndex) const
{
  if (auto *combo = qobject_cast<QComboBox *>(aEditor))
    aModel->setData(aIndex, combo->currentText(), Qt::EditRole);
  else
    QStyledItemDelegate::setModelData(aEditor, aModel, aIndex);
}

// Counts in a first pass, because renaming while counting would make the second of two equal texts
// look unique. Two "Office" entries with the values 11 and 12 become "Office – 11" and "Office –
// 12"; an entry with a blank value keeps its text.
void QVTellApartSameDescriptions(QComboBox *aField)
{
  QHash<QString, int> seen;
  for (int i = 0; i < aField->count(); ++i)
    ++seen[aField->itemText(i)];
  for (int i = 0; i < aField->count(); ++i) {
    const QString value = aField->itemData(i, QVPAValueRole).toString().simplified();
    if (seen.value(aField->itemText(i)) > 1 && !value.isEmpty())
      aField->setItemText(i, aField->itemText(i) + QStringLiteral(" \u2013 ") + value);
  }
}
