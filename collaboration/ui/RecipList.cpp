/*
 * Shows a recipient list as a tree with three fixed roots, To, CC and BCC. The records live in
 * fModel; the tree is a picture of them, thrown away and drawn again by rebuild after a change.
 * Each recipient node stores its position in the records, which is how a selection finds its way
 * back to the data. Focus is kept in fModel as well, so that it survives a redraw.
 */
#include "RecipList.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

namespace {

// Holds a node's position in fModel.Records(); the three roots do not have it, which is how they
// are told apart.
constexpr int kPositionRole = Qt::UserRole + 1;

QIcon imageOf(QWidget *aWidget, int aIndex)
{
  // Images by index as the tree's image list numbers them.
  static const QStyle::StandardPixmap kImages[] = {
      QStyle::SP_FileIcon,        QStyle::SP_DirHomeIcon,     QStyle::SP_DialogYesButton,
      QStyle::SP_DialogApplyButton, QStyle::SP_DialogNoButton, QStyle::SP_DirOpenIcon,
      QStyle::SP_DirClosedIcon,   QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
      QStyle::SP_DriveNetIcon};
  // The index is clamped to the ten images: 12 gives the last one, SP_DriveNetIcon, and -1 the
  // first.
  return aWidget->style()->standardIcon(kImages[qBound(0, aIndex, 9)]);
}

} // namespace

TQVRecipList::TQVRecipList(QTreeView *aTreeList) : QObject(aTreeList), fTreeList(aTreeList)
{
  fItems = new QStandardItemModel(this);
  fTreeList->setModel(fItems);
  fTreeList->setHeaderHidden(true);
  fTreeList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fTreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Has to follow setModel, which creates the selection model. rebuild clears fItems but keeps the
  // model object, so the connection lasts.
  connect(fTreeList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { syncFocus(); });
  InitRecipList();
}

TQVRecipList::~TQVRecipList() = default;

void TQVRecipList::SetRecipList(const QList<TQVRecipCont> &aRecords)
{
  fModel.SetRecords(aRecords);
  rebuild();
}

void TQVRecipList::InitRecipList()
{
  rebuild();
}

int TQVRecipList::PositionOf(const QModelIndex &aIndex) const
{
  const QVariant v = aIndex.data(kPositionRole);
  return v.isValid() ? v.toInt() : -1;
}

// A primary record starts a node under the root of its type, and the non-primary ones after it
// become its children. With records primary, other, primary, record 1 hangs under record 0, and
// record 2 starts a new node.
void TQVRecipList::rebuild()
{
  // Read before the tree is emptied, because the old indexes are invalid afterwards.
  const int focused = fModel.Focused();
  fItems->clear();
  const QString roots[] = {tr("To: Recipients"), tr("CC: Carbon Copy"), tr("BCC: Blind Carbon Copy")};
  QStandardItem *rootItems[3];
  for (int i = 0; i < 3; ++i) {
    rootItems[i] = new QStandardItem(imageOf(fTreeList, 2 + i), roots[i]);
    fItems->appendRow(rootItems[i]);
  }
  QStandardItem *parent = nullptr;
  QModelIndex focus;
  const QList<TQVRecipCont> &records = fModel.Records();
  for (int i = 0; i < records.size(); ++i) {
    const TQVRecipCont &r = records.at(i);
    QStandardItem *item;
    // A list that begins with a non-primary record has no parent yet, so that record gets a node
    // of its own.
    if (r.IsPrim || !parent) {
      item = new QStandardItem(imageOf(fTreeList, TQVRecipListModel::ImageIndex(r.ConType)),
                               TQVRecipListModel::RecipText(r));
      rootItems[qBound(0, int(r.RecipType), 2)]->appendRow(item);
      parent = item;
    } else {
      item = new QStandardItem(TQVRecipListModel::AddressText(r));
      parent->appendRow(item);
    }
    item->setData(i, kPositionRole);
    if (i == focused)
      focus = item->index();
  }
  fTreeList->expandAll();
  if (focus.isValid()) {
    // Blocks currentChanged, so restoring the focus does not call syncFocus and write to fModel
    // again.
    const QSignalBlocker block(fTreeList->selectionModel());
    fTreeList->setCurrentIndex(focus);
  }
}

void TQVRecipList::syncFocus()
{
  fModel.SetFocused(PositionOf(fTreeList->currentIndex()));
}

bool TQVRecipList::AddNewRecip(const TQVRecipCont &aRecord, int aPosition)
{
  // The model is told the current node first, so the add works from the focus the user sees. A
  // negative result means nothing was added, and the tree is left alone.
  syncFocus();
  const bool added = fModel.AddNewRecip(aRecord, aPosition) >= 0;
  if (added)
    rebuild();
  return added;
}

bool TQVRecipList::AddNewRecip(int aNAKey, TQVRecipType aType, int aPosition, bool aSuccessAdd, bool aIsPrim,
                               const QString &aEmailDesc, const QString &aEmail, const QString &aDisplayName,
                               int aConType)
{
  syncFocus();
  const bool added = fModel.AddNewRecip(aNAKey, aType, aPosition, aSuccessAdd, aIsPrim, aEmailDesc, aEmail,
                                        aDisplayName, aConType) >= 0;
  if (added)
    rebuild();
  return added;
}

void TQVRecipList::AddNonListedEmail(const QString &aEmail, TQVRecipType aType)
{
  if (fModel.AddNonListedEmail(aEmail, aType) >= 0)
    rebuild();
}

// Roots are skipped. If no recipient is selected, the current node stands in for the selection;
// the list can still be empty.
QList<int> TQVRecipList::selectedPositions() const
{
  QList<int> positions;
  for (const QModelIndex &i : fTreeList->selectionModel()->selectedIndexes())
    if (PositionOf(i) >= 0)
      positions << PositionOf(i);
  if (positions.isEmpty() && PositionOf(fTreeList->currentIndex()) >= 0)
    positions << PositionOf(fTreeList->currentIndex());
  return positions;
}

void TQVRecipList::ChangeRecipType(TQVRecipType aType)
{
  fModel.ChangeRecipType(selectedPositions(), aType);
  rebuild();
}

void TQVRecipList::ClearRecipList()
{
  fModel.ClearRecipList();
  rebuild();
}

// Adds the child addresses first, then the node's own address from its braces: "Ann {x}" has the
// brace at 4, mid(5) gives "x}" and chopping one character leaves "x". A root adds nothing.
void TQVRecipList::GetSelectedEmails(QStringList &aList) const
{
  const QModelIndex focused = fTreeList->currentIndex();
  if (PositionOf(focused) < 0)
    return;
  for (int i = 0; i < fItems->rowCount(focused); ++i)
    aList << fItems->index(i, 0, focused).data().toString();
  const QString text = focused.data().toString();
  const int brace = text.indexOf(QLatin1Char('{'));
  if (brace >= 0)
    aList << text.mid(brace + 1).chopped(1);
}

void TQVRecipList::DeleteSelectedNodeAndData()
{
  fModel.Delete(selectedPositions());
  rebuild();
}

// With no current node aKey keeps the caller's value; on a root it becomes -1.
void TQVRecipList::GetNAKeyFromSelectedNode(int &aKey) const
{
  const QModelIndex focused = fTreeList->currentIndex();
  if (!focused.isValid())
    return;
  const int position = PositionOf(focused);
  aKey = position < 0 ? -1 : fModel.Records().at(position).NAKey;
}
