/*
 * Shows a post office account as a mail window and tells the add-in what the user does in it.
 * Refresh fills the folder tree and sets the current folder, which makes showFolder fill the
 * table, which in turn reports the selection to the add-in. Table row r and fRows[r] stand for the
 * same message, and selecting and opening rely on that. The add-in's buttons appear as a menu,
 * enabled as the add-in last set them. The add-in's explorer object is made in the constructor and
 * closed in the destructor.
 */
#include "QVBridgeExplorer.h"

#include "QVDateTime.h"
#include "AddIn.h"
#include "PostOfficeWindows.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adds the folders below aFolder and then their own, keeping the id of each in the item so that it
// can be looked up later. The depth limit ends the recursion on very deep trees: the root's
// children are added at depth 0 and the last level at 32, which makes 33 levels below the root.
void addFolders(QTreeWidgetItem *aParent, const TGWApiFolderPtr &aFolder, int aDepth)
{
  if (aDepth > 32)
    return;
  for (const TGWApiFolderPtr &f : aFolder->Folders()) {
    auto *item = new QTreeWidgetItem(aParent, {f->Name()});
    item->setData(0, Qt::UserRole, f->Id());
    addFolders(item, f, aDepth + 1);
  }
}

} // namespace

TfrmQVBridgeNewMail::TfrmQVBridgeNewMail(TGWApiAccountPtr aAccount, TqvAddIn &aAddin, QWidget *aParent)
    : QDialog(aParent), fAccount(std::move(aAccount)), fAddin(aAddin)
{
  setObjectName(QStringLiteral("frmQVBridgeNewMail"));
  setWindowTitle(tr("New E-Mail"));
  auto *form = new QFormLayout;
  fTo = new QLineEdit(this);
  fTo->setObjectName(QStringLiteral("edTo"));
  fTo->setPlaceholderText(tr("names or addresses, separated by \";\""));
  fSubject = new QLineEdit(this);
  fSubject->setObjectName(QStringLiteral("edSubject"));
  form->addRow(tr("&To:"), fTo);
  form->addRow(tr("&Subject:"), fSubject);
  fBody = new QPlainTextEdit(this);
  fBody->setObjectName(QStringLiteral("edBody"));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton *send = buttons->addButton(tr("S&end"), QDialogButtonBox::AcceptRole);
  send->setObjectName(QStringLiteral("btnSend"));
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(fBody, 1);
  layout->addWidget(buttons);
  // Closes only after a successful send; otherwise the dialog stays open with the text still in
  // it.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Send())
      accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(560, 400);
}

// Sends the mail, wraps the message that comes back as an Outlook-style item and hands it to the
// add-in. An empty result means nothing was sent, and the add-in then hears nothing.
bool TfrmQVBridgeNewMail::Send()
{
  const TGWApiMessagePtr sent = QVSendPlainMail(this, fAccount, QStringLiteral("IPM.Note"), fTo->text(),
                                                fSubject->text(), fBody->toPlainText());
  if (!sent)
    return false;
  // Filed once the post office has taken it, so that mail that never left
  // is never filed.
  TOLApiItem item(fAccount, sent->Item(), oldfInbox);
  fAddin.ItemSend(item);
  return true;
}

TfrmQVBridgeExplorer::TfrmQVBridgeExplorer(TGWApiAccountPtr aAccount, TqvAddIn &aAddin,
                                           std::function<void()> aNewWindow, QWidget *aParent)
    : QMainWindow(aParent), fAccount(std::move(aAccount)), fAddin(aAddin), fNewWindow(std::move(aNewWindow)),
      fExplorer(aAddin.NewExplorer())
{
  setObjectName(QStringLiteral("frmQVBridgeExplorer"));
  // The window deletes itself when closed, so it must be created with new; its destructor is what
  // tells the add-in.
  setAttribute(Qt::WA_DeleteOnClose);
  // Reads the member, as the parameter was moved from in the initializer list.
  setWindowTitle(tr("Post office - %1").arg(fAccount->Owner().DisplayName));
  auto *split = new QSplitter(this);
  fFolders = new QTreeWidget(split);
  fFolders->setObjectName(QStringLiteral("tvFolders"));
  fFolders->setHeaderLabel(tr("Folders"));
  fItems = new QTableWidget(0, 4, split);
  fItems->setObjectName(QStringLiteral("grItems"));
  fItems->setHorizontalHeaderLabels({tr("Subject"), tr("From"), tr("Date"), tr("Class")});
  fItems->setSelectionBehavior(QAbstractItemView::SelectRows);
  fItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fItems->verticalHeader()->hide();
  fItems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  fItems->setColumnWidth(1, 160);
  fItems->setColumnWidth(2, 130);
  fItems->setColumnWidth(3, 110);
  split->setStretchFactor(1, 3);
  split->setSizes({220, 680});
  setCentralWidget(split);

  QMenu *file = menuBar()->addMenu(tr("&File"));
  QAction *newMail = file->addAction(tr("&New E-Mail"), this, &TfrmQVBridgeExplorer::NewMail);
  newMail->setShortcut(QKeySequence::New);
  QAction *open = file->addAction(tr("&Open Item"), this, [this] { OpenRow(fItems->currentRow()); });
  open->setShortcut(Qt::Key_Return);
  // Return opens an item only while the table has the focus, which is why the action is added to
  // the table as well as to the menu.
  open->setShortcutContext(Qt::WidgetShortcut);
  fItems->addAction(open);
  QAction *window = file->addAction(tr("New &Window"), this, [this] {
    if (fNewWindow)
      fNewWindow();
  });
  window->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  QAction *refresh = file->addAction(tr("&Refresh"), this, &TfrmQVBridgeExplorer::Refresh);
  refresh->setShortcut(QKeySequence::Refresh);
  file->addSeparator();
  file->addAction(tr("&Close"), this, &QWidget::close)->setShortcut(QKeySequence::Close);
  // Has to come before Refresh() below: filling the table ends in selectionChanged, which uses
  // fQuorvane.
  buildMenu();

  // Clearing the tree leaves no current item, which arrives here as null and is skipped.
  connect(fFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    if (aItem)
      showFolder(aItem->data(0, Qt::UserRole).toString());
  });
  connect(fItems, &QTableWidget::itemSelectionChanged, this, &TfrmQVBridgeExplorer::selectionChanged);
  connect(fItems, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int) { OpenRow(aRow); });
  resize(900, 520);
  Refresh();
}

// Item views still open are children of this window and are destroyed after this body, so their
// inspectors are closed after the explorer.
TfrmQVBridgeExplorer::~TfrmQVBridgeExplorer()
{
  fAddin.CloseExplorer(fExplorer);
}

void TfrmQVBridgeExplorer::buildMenu()
{
  fQuorvane = menuBar()->addMenu(tr("&Quorvane"));
  fQuorvane->setObjectName(QStringLiteral("mnuQuorvane"));
  // The first button is the pop-up, which the menu itself stands for.
  bool first = true;
  for (const auto &b : fExplorer->Buttons()) {
    if (b->Type == 10)
      continue;
    // A group that begins at the first button shown gets no separator, which would otherwise stand
    // at the top of the menu.
    if (b->BeginGroup && !first)
      fQuorvane->addSeparator();
    first = false;
    QAction *a = fQuorvane->addAction(b->Caption);
    a->setObjectName(b->Name);
    // A plain pointer kept by the action: the button has to exist as long as the menu can be
    // clicked.
    TAddinOutlookButton *button = b.get();
    connect(a, &QAction::triggered, this, [this, button] { fAddin.Click(*button); });
  }
  // The menu shows each button's state as the add-in set it.
  connect(fQuorvane, &QMenu::aboutToShow, this, [this] {
    // Actions and buttons are matched by name, the action's object name being the button's Name.
    // Separators belong to no button and are passed over.
    for (QAction *a : fQuorvane->actions())
      if (TAddinOutlookButton *b = fExplorer->Button(a->objectName()); b && !a->isSeparator())
        a->setEnabled(b->Enabled);
  });
  // Sent by hand so that the states are right before the menu is first opened.
  Q_EMIT fQuorvane->aboutToShow();
}

void TfrmQVBridgeExplorer::Refresh()
{
  // Copies the id before clear() deletes the item that holds it.
  const QString current = fFolders->currentItem() ? fFolders->currentItem()->data(0, Qt::UserRole).toString() : QString();
  fFolders->clear();
  try {
    TGWApiFolderPtr root = fAccount->RootFolder();
    auto *top = new QTreeWidgetItem(fFolders, {root->Name()});
    top->setData(0, Qt::UserRole, root->Id());
    addFolders(top, root, 0);
    fFolders->expandAll();
    // The root is the fallback when the former folder is gone or none was selected.
    QTreeWidgetItem *select = top;
    for (QTreeWidgetItemIterator it(fFolders); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString() == current)
        select = *it;
    // Triggers showFolder through currentItemChanged, so the messages are read again too.
    fFolders->setCurrentItem(select);
  } catch (const TQVMailError &e) {
    statusBar()->showMessage(e.Text());
  }
}

void TfrmQVBridgeExplorer::showFolder(const QString &aFolderId)
{
  fItems->setRowCount(0);
  fRows.clear();
  try {
    TGWApiFolderPtr folder;
    // Searches depth first from the root and returns the first folder with the id. It is a
    // std::function because the lambda calls itself. The tree holds ids, not folders, so the
    // folder is fetched from the account at this point.
    std::function<TGWApiFolderPtr(const TGWApiFolderPtr &)> find = [&](const TGWApiFolderPtr &f) -> TGWApiFolderPtr {
      if (f->Id() == aFolderId)
        return f;
      for (const TGWApiFolderPtr &c : f->Folders())
        if (TGWApiFolderPtr hit = find(c))
          return hit;
      return nullptr;
    };
    folder = find(fAccount->RootFolder());
    if (!folder)
      return;
    for (const TGWApiMessagePtr &m : folder->Messages()) {
      // Shared, because fRows is cleared with the next folder while the add-in is also handed
      // these items.
      auto item = std::make_shared<TOLApiItem>(fAccount, m->Item(), oldfInbox);
      const int row = fItems->rowCount();
      fItems->insertRow(row);
      // Mail without a receiver's name is shown as the user's own.
      const QString from = item->ReceivedByName().isEmpty() ? tr("(me)") : item->SenderName();
      const QString subject = item->Subject().isEmpty() ? tr("(no subject)") : item->Subject();
      fItems->setItem(row, 0, new QTableWidgetItem(subject));
      fItems->setItem(row, 1, new QTableWidgetItem(from));
      fItems->setItem(row, 2, new QTableWidgetItem(QVDateTime::ShortDateTimeText(m->Item().CreationDate)));
      fItems->setItem(row, 3, new QTableWidgetItem(item->MessageClass()));
      fRows << item;
    }
    statusBar()->showMessage(tr("%n item(s)", nullptr, int(fRows.size())));
  } catch (const TQVMailError &e) {
    statusBar()->showMessage(e.Text());
  }
  // Reached after a mail error as well, so the add-in gets the selection that matches the rows now
  // in the table.
  selectionChanged();
}

// Selected rows come in the order Qt keeps them, so they are sorted to give the items in table
// order: rows 4 and 1 yield fRows[1], then fRows[4]. The range check covers a moment when table
// and fRows differ in length.
QList<TOLApiItemPtr> TfrmQVBridgeExplorer::SelectedItems() const
{
  QList<TOLApiItemPtr> items;
  QList<int> rows;
  for (const QModelIndex &i : fItems->selectionModel()->selectedRows())
    rows << i.row();
  std::sort(rows.begin(), rows.end());
  for (int r : rows)
    if (r >= 0 && r < fRows.size())
      items << fRows[r];
  return items;
}

// The add-in is told first, as it may change its buttons in answer; the signal then carries their
// state into the menu.
void TfrmQVBridgeExplorer::selectionChanged()
{
  fAddin.SelectionChange(fExplorer, SelectedItems());
  Q_EMIT fQuorvane->aboutToShow();
}

void TfrmQVBridgeExplorer::OpenRow(int aRow)
{
  if (aRow < 0 || aRow >= fRows.size())
    return;
  const TOLApiItemPtr item = fRows[aRow];
  TAddinInspector *inspector = fAddin.NewInspector(item);
  auto *view = new TfrmPOItemView(item->Item(), item->SenderName(), this);
  view->setAttribute(Qt::WA_DeleteOnClose);
  // Captured instead of this: a view that is still open when the window goes is destroyed after
  // the members of this class, when fAddin may no longer be used.
  TqvAddIn *addin = &fAddin;
  connect(view, &QObject::destroyed, this, [addin, inspector] { addin->CloseInspector(inspector); });
  view->show();
}

// Refreshes after a successful send so that the new message shows if its folder is the current
// one.
void TfrmQVBridgeExplorer::NewMail()
{
  TfrmQVBridgeNewMail dlg(fAccount, fAddin, this);
  if (dlg.exec() == QDialog::Accepted)
    Refresh();
}
