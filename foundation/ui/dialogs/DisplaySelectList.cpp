/*
 * Asks the user to pick one line of a list in a modal dialog and returns its index, or -1 when
 * nothing was chosen. SelectFromList is the gate: it hands the request to the hook if one is set,
 * else builds the dialog, fills it through Setup and runs it. SelectFromDblStrList turns its pairs
 * into lines and passes through the same gate, so a hook answers those calls too.
 */
#include "DisplaySelectList.h"

#include "VZDispMemo.h"
#include "VZUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kCaption = QT_TRANSLATE_NOOP("TfrmDisplaySelectList", "Select List");
const char *const kOK = QT_TRANSLATE_NOOP("TfrmDisplaySelectList", "OK");
const char *const kCancel = QT_TRANSLATE_NOOP("TfrmDisplaySelectList", "&Cancel");

// A function-local static is built at its first use, so the hook can be set at any point of the
// program's start.
TSelectFromListHook &hook()
{
  static TSelectFromListHook h;
  return h;
}

} // namespace

TfrmDisplaySelectList::TfrmDisplaySelectList(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmDisplaySelectList"));
  setWindowTitle(tr(kCaption));
  createWidgets();
  connectSignals();
}

void TfrmDisplaySelectList::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  memoMsg = new TVZDispMemo(this);
  memoMsg->setObjectName(QStringLiteral("memoMsg"));
  // At a line spacing of 16 the message gets at most 60 pixels; the list, added with stretch 1,
  // takes the remaining height.
  memoMsg->setMaximumHeight(fontMetrics().lineSpacing() * 3 + 12);
  layout->addWidget(memoMsg);
  lbItems = new QListWidget(this);
  lbItems->setObjectName(QStringLiteral("lbItems"));
  lbItems->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(lbItems, 1);
  auto *row = new QHBoxLayout;
  row->addStretch();
  btnOK = new QPushButton(tr(kOK), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr(kCancel), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  row->addWidget(btnOK);
  row->addWidget(btnCancel);
  layout->addLayout(row);
  resize(420, 320);
}

void TfrmDisplaySelectList::connectSignals()
{
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lbItems, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TfrmDisplaySelectList::Setup(const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                                  const QStringList &aItems, bool aShowCancel)
{
  // Without Cancel, OK takes its place at the right.
  btnCancel->setVisible(aShowCancel);
  // An empty caption or message leaves the text already there, such as the constructor's caption.
  if (!aCaption.isEmpty())
    setWindowTitle(aCaption);
  if (!aMessage.isEmpty())
    memoMsg->setPlainText(aMessage);
  lbItems->clear();
  lbItems->addItems(aItems);
  if (aSelectFirst && !aItems.isEmpty())
    lbItems->setCurrentRow(0);
}

int TfrmDisplaySelectList::SelectedIndex() const
{
  // The selection counts, not the current row: a list can have a current row that is not selected,
  // and OK then yields -1.
  const QList<QListWidgetItem *> sel = lbItems->selectedItems();
  return sel.isEmpty() ? -1 : lbItems->row(sel.first());
}

int SelectFromList(const QString &aCaption, const QString &aMessage, bool aSelectFirst, const QStringList &aItems,
                   bool aShowCancel)
{
  if (hook())
    return hook()(aCaption, aMessage, aSelectFirst, aItems, aShowCancel);
  TfrmDisplaySelectList dlg(QApplication::activeWindow());
  dlg.Setup(aCaption, aMessage, aSelectFirst, aItems, aShowCancel);
  if (dlg.exec() != QDialog::Accepted)
    return -1;
  return dlg.SelectedIndex();
}

int SelectFromDblStrList(const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                         const TDblStrList &aList)
{
  QStringList lines;
  // One line per pair in the list's own order, so the index returned is also the index of the pair
  // in aList.
  for (int i = 0; i < aList.Count(); ++i)
    lines << aList.GetItem(1, i) + QStringLiteral(" : ") + aList.GetItem(2, i);
  return SelectFromList(aCaption, aMessage, aSelectFirst, lines, true);
}

// An empty function removes the hook and brings the dialog back.
void SetSelectFromListHook(TSelectFromListHook aHook)
{
  hook() = std::move(aHook);
}
