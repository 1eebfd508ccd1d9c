#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QTableWidget;
class QToolButton;
class QWidget;

// The pieces the panes of the phone and address tab are built from.

// What a row of the tab keeps beside its texts: whether the entry is the
// contact's own (not the company's), and the entry's GUID.
inline constexpr int QVPAOwnRole = Qt::UserRole + 1;
inline constexpr int QVPAGuidRole = Qt::UserRole + 2;
// A primary field's entry: its value (number, address, e-mail address).
inline constexpr int QVPAValueRole = Qt::UserRole + 3;

class QComboBox;
// Entries of one description in a primary field (the person's "Office"
// and the company's "Office") read the same but for their icons: each of
// them gets its value beside the description.
void QVTellApartSameDescriptions(QComboBox *aField);

// A command button of a pane's header.
QToolButton *QVPaneButton(QWidget *aParent, const char *aName, const QString &aText, const QString &aHint);
// The header of a pane: a click shows or hides the pane's body.
QToolButton *QVPaneHeader(QWidget *aParent, const char *aName, const QString &aText, QWidget *aBody);
// A table of entries, one selected row at a time; its last column (the
// entry's index in its list) is hidden.
QTableWidget *QVEntryTable(QWidget *aParent, const char *aName, int aColumns);

// The cell editors of an entry table: a drop-down of choices that also
// takes typed text for some columns, a line for others; each takes what
// the table column it is stored in takes (Columns: the stored table and
// column of a cell column).
class TPACellDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QHash<int, QStringList> Choices;
  QHash<int, QPair<QString, QString>> Columns;

  QWidget *createEditor(QWidget *aParent, const QStyleOptionViewItem &aOption,
                        const QModelIndex &aIndex) const override;
  void setEditorData(QWidget *aEditor, const QModelIndex &aIndex) const override;
  void setModelData(QWidget *aEditor, QAbstractItemModel *aModel, const QModelIndex &aIndex) const override;
};
