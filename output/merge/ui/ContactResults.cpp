/*
 * Shows a list of contacts under a message and lets the user open one of them or save the list to
 * a text file. The two Show functions at the end build the dialog, set its message and rows,
 * choose whether the merge index is visible and run it modally. The tree widget holds all the
 * data: the contact key travels in a hidden column, from which OpenRecord reads it, and SaveList
 * writes out whatever columns are visible at that moment.
 */
#include "ContactResults.h"

#include "CU.h"
#include "FormGeometry.h"
#include "Records.h"
#include "VZFormRegRdr.h"
#include "VZUtils.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sorts the merge index as a number.
class TResultItem : public QTreeWidgetItem
{
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compared as text, "10" would come before "9"; as numbers 9 comes first. An empty index
  // converts to 0, so rows without one land above those with a positive index.
  bool operator<(const QTreeWidgetItem &aOther) const override
  {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == TfrmContactResults::tlcMergeIndex)
      return text(column).toInt() < aOther.text(column).toInt();
    return QTreeWidgetItem::operator<(aOther);
  }
};

QString displayNameWord()
{
  return QVRecords().DBWordOr(2106, "Display Name");
}

} // namespace

TfrmContactResults::TfrmContactResults(QWidget *aParent)
    : QDialog(aParent), lblContactResults(new QLabel(this)), tlBlank(new QTreeWidget(this)),
      btnOpenRecord(new QPushButton(tr("&Open Record"), this)), btnSaveList(new QPushButton(tr("&Save List"), this)),
      btnClose(new QPushButton(tr("&Close"), this))
{
  setObjectName(QStringLiteral("frmContactResults"));
  setWindowTitle(tr("Contact Results"));
  lblContactResults->setObjectName(QStringLiteral("lblContactResults"));
  lblContactResults->setWordWrap(true);
  tlBlank->setObjectName(QStringLiteral("tlBlank"));
  tlBlank->setColumnCount(3);
  tlBlank->setHeaderLabels({tr("DBID"), tr("Merge List Index"), displayNameWord()});
  // The key column is hidden, not left out, because OpenRecord needs the key of the current row.
  // Being hidden also keeps it out of the saved list.
  tlBlank->setColumnHidden(tlcNAKey, true);
  tlBlank->setRootIsDecorated(false);
  // With automatic sorting off, rows stay in the order they were added unless SetRows sorts them
  // itself.
  tlBlank->setSortingEnabled(false);
  tlBlank->header()->setSectionResizeMode(tlcMergeIndex, QHeaderView::ResizeToContents);
  btnOpenRecord->setObjectName(QStringLiteral("btnOpenRecord"));
  btnSaveList->setObjectName(QStringLiteral("btnSaveList"));
  btnClose->setObjectName(QStringLiteral("btnClose"));

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lblContactResults);
  layout->addWidget(tlBlank, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnOpenRecord);
  buttons->addStretch(1);
  buttons->addWidget(btnSaveList);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  setTabOrder(tlBlank, btnOpenRecord);
  setTabOrder(btnOpenRecord, btnSaveList);
  setTabOrder(btnSaveList, btnClose);

  connect(btnOpenRecord, &QPushButton::clicked, this, &TfrmContactResults::OpenRecord);
  connect(tlBlank, &QTreeWidget::itemDoubleClicked, this, &TfrmContactResults::OpenRecord);
  connect(btnSaveList, &QPushButton::clicked, this, &TfrmContactResults::saveList);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(tlBlank, &QTreeWidget::currentItemChanged, this, &TfrmContactResults::updateButtons);
  resize(520, 275);
  updateButtons();
}

TfrmContactResults::~TfrmContactResults() = default;

void TfrmContactResults::SetRows(const TVarList &aRows)
{
  tlBlank->clear();
  // GetItem takes the column first and the row second. The tree passed as parent takes ownership
  // of the item, and clear() deletes it on the next fill.
  for (int i = 0; i < aRows.Count(); ++i)
    new TResultItem(tlBlank, {aRows.GetItem(0, i), aRows.GetItem(1, i), aRows.GetItem(2, i)});
  tlBlank->sortItems(tlcMergeIndex, Qt::AscendingOrder);
  updateButtons();
}

void TfrmContactResults::SetRows(const QStringList &aKeys, const QStringList &aNames)
{
  tlBlank->clear();
  // value(i) gives an empty name when there are fewer names than keys, so a key still gets its
  // row. The index cell stays empty and nothing is sorted, which keeps the order of the keys.
  for (int i = 0; i < aKeys.size(); ++i)
    new TResultItem(tlBlank, {aKeys[i], QString(), aNames.value(i)});
  updateButtons();
}

void TfrmContactResults::SetMessage(const QString &aCaption, const QString &aMessage)
{
  setWindowTitle(aCaption);
  QString message = aMessage;
  // Callers write the fixed words "Display Name", and the database's own term replaces them here:
  // with the term "Full Name", "(Display Name)" is shown as "(Full Name)".
  message.replace(QStringLiteral("Display Name"), displayNameWord());
  lblContactResults->setText(message);
}

void TfrmContactResults::SetMergeIndexVisible(bool aVisible)
{
  tlBlank->setColumnHidden(tlcMergeIndex, !aVisible);
}

bool TfrmContactResults::SaveList(const QString &aPath, QString &aError) const
{
  // Visibility decides the columns once, so the header and each row have the same cells in the
  // same order.
  QList<int> columns;
  for (int c = 0; c < tlBlank->columnCount(); ++c)
    if (!tlBlank->isColumnHidden(c))
      columns << c;
  QString text;
  QStringList header;
  for (int c : columns)
    header << tlBlank->headerItem()->text(c);
  text += header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  for (int r = 0; r < tlBlank->topLevelItemCount(); ++r) {
    QStringList cells;
    for (int c : columns) {
      QString cell = tlBlank->topLevelItem(r)->text(c);
      // A tab or line break inside a cell would shift columns or split the row. Each such
      // character becomes one space, so "A\r\nB" is written as "A  B" with two spaces.
      cell.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
      cells << cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  }
  // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed save leaves
  // an existing file at that path as it was.
  QSaveFile file(aPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    aError = tr("The list could not be saved to \"%1\": %2").arg(QDir::toNativeSeparators(aPath), file.errorString());
    return false;
  }
  return true;
}

void TfrmContactResults::OpenRecord()
{
  QTreeWidgetItem *item = tlBlank->currentItem();
  if (!item)
    return;
  TCU::OpenContact(item->text(tlcNAKey).toInt(), QString(), -1);
}

QString TfrmContactResults::AskSavePath()
{
  QFileDialog dlg(this, tr("Save List"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilters({tr("Text (*.txt)"), tr("All Files (*)")});
  // A name typed without a suffix gets one: "list" is saved as "list.txt".
  dlg.setDefaultSuffix(QStringLiteral("txt"));
  return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

void TfrmContactResults::saveList()
{
  const QString path = AskSavePath();
  // An empty path means the user cancelled, which is not reported as an error.
  if (path.isEmpty())
    return;
  QString error;
  if (!SaveList(path, error))
    QMessageBox::warning(this, windowTitle(), error);
}

void TfrmContactResults::updateButtons()
{
  btnOpenRecord->setEnabled(tlBlank->currentItem() != nullptr);
}

void TfrmContactResults::showEvent(QShowEvent *aEvent)
{
  TContactResultsRegRdr reg;
  QVRestoreFormGeometry(reg, this);
  QDialog::showEvent(aEvent);
  btnSaveList->setFocus();
}

void TfrmContactResults::done(int aResult)
{
  // Close, Escape and the window's own close button all end in done(), so the geometry is stored
  // whichever way the dialog is left.
  TContactResultsRegRdr reg;
  QVStoreFormGeometry(reg, this);
  QDialog::done(aResult);
}

void ShowContactResults(const TVarList &aRows, const QString &aCaption, const QString &aMessage)
{
  TfrmContactResults dlg;
  dlg.SetMessage(aCaption, aMessage);
  dlg.SetRows(aRows);
  // The index is the copy's page in the merged document: worth showing.
  dlg.SetMergeIndexVisible(true);
  dlg.exec();
}

void ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                const QString &aMessage)
{
  TfrmContactResults dlg;
  dlg.SetMessage(aCaption, aMessage);
  dlg.SetRows(aKeys, aNames);
  // Hiding the index, which has no values in these rows, also leaves it out of a saved list.
  dlg.SetMergeIndexVisible(false);
  dlg.exec();
}
