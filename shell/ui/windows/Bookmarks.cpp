/*
 * Shows the stored bookmarks in a window of their own, where several can be opened or deleted at
 * once. ShowWindow makes the window or refills the open one, and Fill copies the store into a tree
 * whose hidden second column holds the contact key as text. OpenClick and DeleteClick work from
 * that column. Closing saves the window's place and gives up the single instance.
 */
#include "Bookmarks.h"

#include "BookmarkUtilities.h"
#include "QVBookmarks.h"
#include "QVMain.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "VZFormRegRdr.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The QPointer turns null by itself when the window is destroyed, so it cannot be left dangling.
QPointer<TfrmBookmarks> &instance()
{
  static QPointer<TfrmBookmarks> window;
  return window;
}

// The window's remembered position and size.
class TBookmarksRegRdr : public TVZFormRegRdr
{
public:
  TBookmarksRegRdr() : TVZFormRegRdr(QStringLiteral("frmBookMarks"), 323, 340) {}
};

} // namespace

// Has no parent, so nothing but WA_DeleteOnClose frees the window. The tree must exist before Fill
// writes to it.
TfrmBookmarks::TfrmBookmarks(TBookmarkUtilities *aBookMarkUtil) : QDialog(nullptr), fBookMarkUtil(aBookMarkUtil)
{
  setObjectName(QStringLiteral("frmBookMarks"));
  setWindowTitle(tr("Quorvane Bookmarks"));
  setAttribute(Qt::WA_DeleteOnClose);
  createWidgets();
  TBookmarksRegRdr reg;
  resize(reg.FormWidth(), reg.FormHeight());
  move(reg.FormLeftPosition(), reg.FormTopPosition());
  Fill();
}

TfrmBookmarks::~TfrmBookmarks()
{
  // Covers a window that is deleted without being closed. The test keeps an old window from
  // clearing the entry of a newer one.
  if (instance() == this)
    instance() = nullptr;
}

TfrmBookmarks *TfrmBookmarks::Instance()
{
  return instance();
}

TfrmBookmarks *TfrmBookmarks::ShowWindow(TBookmarkUtilities *aBookMarkUtil)
{
  // When a window is already open, aBookMarkUtil is not used: the window keeps the one it was made
  // with.
  if (!instance())
    instance() = new TfrmBookmarks(aBookMarkUtil);
  else
    instance()->Fill();
  instance()->show();
  instance()->raise();
  instance()->activateWindow();
  return instance();
}

void TfrmBookmarks::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  tlBookMark = new QTreeWidget(this);
  tlBookMark->setObjectName(QStringLiteral("tlBookMark"));
  tlBookMark->setColumnCount(2);
  tlBookMark->setHeaderLabels({tr("Contact Name"), QStringLiteral("tlcNameKey")});
  // Hidden from the user, but OpenClick and DeleteClick read the contact key from it, so its index
  // must stay 1.
  tlBookMark->setColumnHidden(1, true);
  tlBookMark->setRootIsDecorated(false);
  tlBookMark->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlBookMark->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(tlBookMark, 1);
  auto *buttons = new QHBoxLayout;
  btnOpen = new QPushButton(tr("&Open"), this);
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  btnDelete = new QPushButton(tr("&Delete"), this);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnClose = new QPushButton(tr("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnOpen->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(btnOpen);
  buttons->addWidget(btnDelete);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnOpen, &QPushButton::clicked, this, &TfrmBookmarks::OpenClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmBookmarks::DeleteClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(tlBookMark, &QTreeWidget::itemDoubleClicked, this, [this] { OpenClick(); });
}

void TfrmBookmarks::Fill()
{
  // With sorting on, each new row would be moved into place as it is added. Sorting is switched
  // off for the filling and the names are sorted once at the end.
  tlBookMark->setSortingEnabled(false);
  tlBookMark->clear();
  TQVRegRdr reg;
  const TDblStrList marks = TQVBookmarks::Read(reg);
  for (int i = 0; i < marks.Count(); ++i)
    new QTreeWidgetItem(tlBookMark, {marks.L2.value(i), marks.L1.at(i)});
  tlBookMark->setSortingEnabled(true);
  tlBookMark->sortByColumn(0, Qt::AscendingOrder);
}

void TfrmBookmarks::OpenClick()
{
  for (QTreeWidgetItem *item : tlBookMark->selectedItems()) {
    int key = -1;
    // Fill does not test the stored names, so a row may hold text that is no key. Such a row gives
    // a message and the loop goes on with the next one.
    if (!TQVBookmarks::KeyOf(item->text(1), key)) {
      QVMessageDlg(tr("Failed to Locate Bookmark."), TQVMsgDlgType::mtError, {mrOk});
      continue;
    }
    TfrmQVMain::OpenContact(key, QString(), -1);
  }
}

void TfrmBookmarks::DeleteClick()
{
  const QList<QTreeWidgetItem *> selected = tlBookMark->selectedItems();
  if (selected.isEmpty())
    return;
  TQVRegRdr reg;
  // The key is read from the row, so the store must be changed before qDeleteAll destroys the
  // items. Deleting an item also takes it out of the tree.
  for (QTreeWidgetItem *item : selected)
    TQVBookmarks::Remove(reg, item->text(1));
  qDeleteAll(selected);
  // The pointer is null once the menu's helper object is gone; the store has been changed by then
  // all the same.
  if (fBookMarkUtil)
    fBookMarkUtil->GenerateWindowList();
}

void TfrmBookmarks::savePosition()
{
  try {
    TBookmarksRegRdr reg;
    reg.SetFormWidth(width());
    reg.SetFormHeight(height());
    // x and y include the window frame, as move in the constructor does, while width and height
    // leave it out, as resize does.
    reg.SetFormLeftPosition(x());
    reg.SetFormTopPosition(y());
  } catch (const std::exception &) {
    // The window's place is not worth an error message.
  }
}

void TfrmBookmarks::closeEvent(QCloseEvent *aEvent)
{
  savePosition();
  // Deletion on close happens later, from the event loop. Clearing the entry now makes a
  // ShowWindow before that build a new window instead of reusing the closing one.
  if (instance() == this)
    instance() = nullptr;
  // QDialog::closeEvent is not called because it would call reject, which here calls close again.
  aEvent->accept();
}

// Escape arrives here. Going through close makes closeEvent run, so the position is saved and the
// instance entry cleared.
void TfrmBookmarks::reject()
{
  close();
}
