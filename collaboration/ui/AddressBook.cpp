/*
 * Runs a dialog in which the user collects To, CC and BCC recipients from a contact grid or from
 * groups and filters. The constructor builds the widgets first, then the core on the recipient
 * wrapper's model, then the menus, as each step uses what the one before created. A single contact
 * goes straight to the core, while several rows or the members of a group or filter go through
 * AddKeyList. Both paths then refresh the recipient tree and repaint the grid. The area that last
 * had the focus, kept in fLastFocus, decides what the type buttons act on.
 */
#include "AddressBook.h"
#include "IQVCollaborationHost.h"

#include "Animate.h"
#include "DisplaySelectList.h"
#include "FormGeometry.h"
#include "GroupFilterList.h"
#include "HelpRouter.h"
#include "MainGridEVFrame.h"
#include "QVCollaboration.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "IQVOutputHost.h"
#include "QVPrompts.h"
#include "RecipList.h"
#include "Records.h"
#include "VZFormRegRdr.h"
#include "VZUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Grid rows whose contact is a recipient already stand out.
class TRecipientRowDelegate : public QStyledItemDelegate
{
public:
  // The grid becomes the parent and so frees the delegate. The recipient list is only borrowed and
  // has to live as long as the grid paints.
  TRecipientRowDelegate(TfrmMainGridEV *aGrid, TQVRecipList *aList)
      : QStyledItemDelegate(aGrid), fGrid(aGrid), fList(aList)
  {
  }

protected:
  void initStyleOption(QStyleOptionViewItem *aOption, const QModelIndex &aIndex) const override
  {
    QStyledItemDelegate::initStyleOption(aOption, aIndex);
    const TQVGridModel *model = fGrid->Model();
    // The list is asked while painting and nothing is cached here, so code that changes the
    // recipients must call update() on the grid's viewport or the old colours stay.
    if (!model || !fList->IsContactInRecipList(model->KeyAt(aIndex.row())))
      return;
    aOption->backgroundBrush = QColor(55, 110, 165);
    // Selected rows are drawn with HighlightedText and the others with Text, so both are set to
    // keep the text white on the blue background.
    aOption->palette.setColor(QPalette::Text, Qt::white);
    aOption->palette.setColor(QPalette::HighlightedText, Qt::white);
  }

private:
  TfrmMainGridEV *fGrid;
  TQVRecipList *fList;
};

TQVDBDataFiller *currentFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

// The three kinds as the menus and buttons name them.
const TQVRecipType kTypes[] = {qvrtTo, qvrtCC, qvrtBCC};

} // namespace

TfrmQVAddressBook::TfrmQVAddressBook(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmQVAddressBook"));
  // The window deletes itself when closed, so it must be created with new and not on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Quorvane Address Book"));
  createWidgets();
  fCore = std::make_unique<TQVAddressBookCore>(currentFiller(), RecipWrapper->Model());
  createMenus();
  // The signal reports focus changes of the whole application, so focusChanged has to sort out
  // those of other windows. Passing this as context ends the connection with the dialog.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *aNow) { focusChanged(aNow); });
}

TfrmQVAddressBook::~TfrmQVAddressBook() = default;

void TfrmQVAddressBook::createWidgets()
{
  auto *outer = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *label = new QLabel(tr("&Show:"), this);
  pedContact = new QComboBox(this);
  // The order of these entries matters: ContactSelectorChange takes indexes 0 to 3 as grid setups
  // and 4 as the switch to groups and filters.
  pedContact->addItems({tr("All Contacts"), QVRecords().DBWordOr(2001, "Person"),
                        QVRecords().DBWordOr(2002, "Company"), tr("Default Group / Filter"),
                        tr("Groups and Filters")});
  label->setBuddy(pedContact);
  btnNew = new QPushButton(tr("&New"), this);
  top->addWidget(label);
  top->addWidget(pedContact, 1);
  top->addStretch();
  top->addWidget(btnNew);
  outer->addLayout(top);

  auto *splitter = new QSplitter(Qt::Vertical, this);
  auto *lists = new QWidget(splitter);
  auto *listsLayout = new QVBoxLayout(lists);
  listsLayout->setContentsMargins(0, 0, 0, 0);
  frmMainGrid = new TfrmMainGridEV(*QVDatamod(), QVRecords(), lists);
  frmGroupFilterList =
      new TfrmGroupFilterList(*QVDatamod(), lists, QStringLiteral("frmAddressBookGroupFilterList"));
  // The grid and the group list share one layout and take turns being visible, starting with the
  // grid.
  frmGroupFilterList->hide();
  listsLayout->addWidget(frmMainGrid);
  listsLayout->addWidget(frmGroupFilterList);
  splitter->addWidget(lists);

  auto *lower = new QWidget(splitter);
  auto *lowerLayout = new QHBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  auto *typeButtons = new QVBoxLayout;
  btnTo = new QPushButton(tr("&To:"), lower);
  btnCC = new QPushButton(tr("&CC:"), lower);
  btnBCC = new QPushButton(tr("&BCC"), lower);
  for (QPushButton *b : {btnTo, btnCC, btnBCC}) {
    // The buttons act on where the user was; taking the focus by a click
    // would lose that.
    b->setFocusPolicy(Qt::NoFocus);
    // An auto-default button can take over the Enter key in a QDialog, which is meant for OK here.
    b->setAutoDefault(false);
    typeButtons->addWidget(b);
  }
  typeButtons->addStretch();
  tlRecipients = new QTreeView(lower);
  tlRecipients->setObjectName(QStringLiteral("tlRecipients"));
  RecipWrapper = new TQVRecipList(tlRecipients);
  lowerLayout->addLayout(typeButtons);
  lowerLayout->addWidget(tlRecipients, 1);
  splitter->addWidget(lower);
  // The recipients keep room for a few of each kind.
  tlRecipients->setMinimumHeight(110);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  outer->addWidget(splitter, 1);

  auto *bottom = new QHBoxLayout;
  btnOK = new QPushButton(tr("&OK"), this);
  btnHelp = new QPushButton(tr("&Help"), this);
  btnOK->setDefault(true);
  bottom->addStretch();
  bottom->addWidget(btnOK);
  bottom->addWidget(btnHelp);
  outer->addLayout(bottom);
  sbMain = new QStatusBar(this);
  sbMain->setSizeGripEnabled(false);
  sbMain->installEventFilter(this);
  outer->addWidget(sbMain);

  // This has to wait until both the grid and RecipWrapper exist, since the delegate reads from
  // both.
  frmMainGrid->gridMain->setItemDelegate(new TRecipientRowDelegate(frmMainGrid, RecipWrapper));
  // Here choosing a row (double click, Enter) makes it a recipient.
  frmMainGrid->SetOpenContact([this](int, const QString &, int) { AddSelectedGridRows(qvrtTo); });
  tlRecipients->installEventFilter(this);

  // Connected after the entries were added, because filling an empty combo box moves its index
  // from -1 to 0 and would already signal a change.
  connect(pedContact, &QComboBox::currentIndexChanged, this, &TfrmQVAddressBook::ContactSelectorChange);
  connect(btnTo, &QPushButton::clicked, this, [this] { AddByFocus(qvrtTo); });
  connect(btnCC, &QPushButton::clicked, this, [this] { AddByFocus(qvrtCC); });
  connect(btnBCC, &QPushButton::clicked, this, [this] { AddByFocus(qvrtBCC); });
  connect(btnNew, &QPushButton::clicked, this,
          [] { QVListsHostOrNone().QuickAddContact(ctPerson); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnHelp, &QPushButton::clicked, this, [] {
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Address_Book.htm"));
  });
}

void TfrmQVAddressBook::createMenus()
{
  const QString typeCaptions[] = {tr("To: Recipient"), tr("CC: Carbon Copy"), tr("BCC: Blind Carbon Copy")};

  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmAddressBookGrid"));
  pmGrid->addAction(tr("Open Contact"), this, [this] {
    // The key is looked up when the item is chosen, so this menu can be built once and reused,
    // unlike the recipient menu.
    const int key = popupContactKey();
    if (IQVCollaborationHost *host = QVCollaborationHost(); key >= 0 && host)
      host->OpenContact(key, QString(), -1);
  });
  pmGrid->addAction(tr("Add New Email Address"), this, [this] {
    const int key = popupContactKey();
    if (key >= 0)
      QVListsHostOrNone().DisplayAddNewEmail(key);
  });
  pmGrid->addSeparator();
  // typeCaptions and kTypes must keep the same order, as one index picks both the caption and the
  // type. It is captured by value because the action runs long after the loop.
  for (int i = 0; i < 3; ++i)
    pmGrid->addAction(typeCaptions[i], this, [this, i] { AddSelectedGridRows(kTypes[i]); });
  // The grid's own popup and opening on double click give way to ours.
  QTableView *grid = frmMainGrid->gridMain;
  // A null receiver drops every connection to this signal, so our own connect has to come after
  // it.
  disconnect(grid, &QWidget::customContextMenuRequested, nullptr, nullptr);
  // A scroll area reports the popup position relative to its viewport, so the viewport does the
  // mapping; the grid itself would be off by its headers.
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint &aAt) { pmGrid->popup(grid->viewport()->mapToGlobal(aAt)); });

  pmGroups = new QMenu(this);
  pmGroups->setObjectName(QStringLiteral("pmAddressBookGroups"));
  pmGroups->addAction(tr("Open Group / Filter"), frmGroupFilterList, &TfrmGroupFilterList::OpenGroupFilter);
  pmGroups->addSeparator();
  for (int i = 0; i < 3; ++i)
    pmGroups->addAction(typeCaptions[i], this, [this, i] { AddGroupFilterMembers(kTypes[i]); });
  QTreeWidget *groups = frmGroupFilterList->tlGroups;
  disconnect(groups, &QWidget::customContextMenuRequested, nullptr, nullptr);
  disconnect(groups, &QTreeWidget::itemDoubleClicked, nullptr, nullptr);
  connect(groups, &QWidget::customContextMenuRequested, this,
          [this, groups](const QPoint &aAt) { pmGroups->popup(groups->viewport()->mapToGlobal(aAt)); });
  connect(groups, &QTreeWidget::itemDoubleClicked, this, [this] { AddGroupFilterMembers(qvrtTo); });

  pmRecipients = new QMenu(this);
  pmRecipients->setObjectName(QStringLiteral("pmRecipients"));
  tlRecipients->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tlRecipients, &QWidget::customContextMenuRequested, this, [this](const QPoint &aAt) {
    const QModelIndex at = tlRecipients->indexAt(aAt);
    // A right click on an unselected node selects it first. A click inside an existing selection
    // leaves it alone, so a command can still act on several recipients.
    if (at.isValid() && !tlRecipients->selectionModel()->isSelected(at))
      tlRecipients->setCurrentIndex(at);
    BuildRecipientMenu();
    // The menu stays empty when the tree has no current node, and then nothing pops up.
    if (!pmRecipients->isEmpty())
      pmRecipients->popup(tlRecipients->viewport()->mapToGlobal(aAt));
  });
}

void TfrmQVAddressBook::BuildRecipientMenu()
{
  // Rebuilt on every opening: the items depend on the node and on the
  // contact's addresses now.
  pmRecipients->clear();
  // clear() deletes the actions the menu owns but not a submenu, which is a child widget. Without
  // this, each opening would leave another address menu behind.
  qDeleteAll(pmRecipients->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
  const QModelIndex focused = tlRecipients->currentIndex();
  if (!focused.isValid())
    return;
  // Counts the ancestors of the node: 0 is one of the headings, 1 a recipient below it, and 2 or
  // more something below a recipient.
  int level = 0;
  for (QModelIndex p = focused.parent(); p.isValid(); p = p.parent())
    ++level;
  if (level == 0) {
    pmRecipients->addAction(tr("Remove all recipients"), this, [this] {
      RecipWrapper->ClearRecipList();
      frmMainGrid->gridMain->viewport()->update();
    });
    return;
  }
  QAction *remove = nullptr;
  // Shared by two places: the item is the only one for deeper nodes, but follows the address menu
  // for a recipient.
  const auto addRemove = [&] {
    remove = pmRecipients->addAction(tr("Remove from list"), this, [this] {
      RecipWrapper->DeleteSelectedNodeAndData();
      frmMainGrid->gridMain->viewport()->update();
    });
  };
  if (level >= 2) {
    addRemove();
    return;
  }
  const int position = RecipWrapper->PositionOf(focused);
  // The record is copied, and the lambdas below copy from it, because they run after this method
  // has returned and the list may have changed by then. A node without a position gets a default
  // record.
  const TQVRecipCont record = position >= 0 ? RecipWrapper->RecipList().at(position) : TQVRecipCont();
  pmRecipients->addAction(tr("Open Contact"), this, [key = record.NAKey] {
    if (IQVCollaborationHost *host = QVCollaborationHost(); key >= 0 && host)
      host->OpenContact(key, QString(), -1);
  });
  pmRecipients->addSeparator();
  QMenu *emails = pmRecipients->addMenu(tr("Email Addresses..."));
  emails->setObjectName(QStringLiteral("miEmailAddresses"));
  // For anything but a contact the submenu is still added, but stays empty.
  if (TQVRecipList::IsContact(record.ConType)) {
    QStringList selected;
    RecipWrapper->GetSelectedEmails(selected);
    for (const QString &caption : TQVAddressBookCore::FurtherAddressCaptions(record.NAKey, selected)) {
      // "&" in an address is no access key.
      QAction *a = emails->addAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
      // The data keeps the plain caption, since the visible text has its ampersands doubled: "R&D"
      // is "R&&D" in the text and "R&D" here.
      a->setData(caption);
      connect(a, &QAction::triggered, this, [this, caption, record] {
        QString desc, address;
        // The caption is taken apart again into description and address, which are added under the
        // same contact and type as the recipient the menu was opened on.
        TQVAddressBookCore::SplitAddressCaption(caption, desc, address);
        RecipWrapper->AddNewRecip(record.NAKey, record.RecipType, -1, false, false, desc, address,
                                  record.DisplayName, record.ConType);
      });
    }
  }
  addRemove();
  pmRecipients->addSeparator();
  const QString roots[] = {tr("To: Recipients"), tr("CC: Carbon Copy"), tr("BCC: Blind Carbon Copy")};
  for (int i = 0; i < 3; ++i) {
    QAction *a = pmRecipients->addAction(roots[i], this, [this, i] { RecipWrapper->ChangeRecipType(kTypes[i]); });
    a->setCheckable(true);
    // The check mark follows the current node's record only, even when several recipients are
    // selected.
    a->setChecked(record.RecipType == kTypes[i]);
  }
}

void TfrmQVAddressBook::SetRecipList(const QList<TQVRecipCont> &aRecords)
{
  RecipWrapper->SetRecipList(aRecords);
}

QList<TQVRecipCont> TfrmQVAddressBook::RecipList() const
{
  return RecipWrapper->Model().Records();
}

void TfrmQVAddressBook::showEvent(QShowEvent *aEvent)
{
  // The setup runs on the first show only. fCreating stays true until its end, so that
  // ContactSelectorChange returns at once if it is called meanwhile.
  if (fCreating) {
    QVRestoreFormGeometry(fRegRdr, this);
    RecipWrapper->InitRecipList();
    {
      // Index 0 matches the grid setup made a few lines below, so the selector's signal is not
      // needed here.
      const QSignalBlocker block(pedContact);
      pedContact->setCurrentIndex(0);
    }
    frmMainGrid->SetGridMode(true);
    frmMainGrid->SetupGrid(0, 0);
    frmMainGrid->SetSearchOn(mgsoDisplayName);
    frmMainGrid->pedSort->setCurrentIndex(0);
    frmMainGrid->ActivateDbComps();
    frmMainGrid->gridMain->setFocus();
    fCreating = false;
  }
  QDialog::showEvent(aEvent);
}

void TfrmQVAddressBook::done(int aResult)
{
  // OK, Escape and the close button all end in done(), so the geometry is stored whichever way the
  // dialog is left, and before the base class hides it.
  QVStoreFormGeometry(fRegRdr, this);
  QDialog::done(aResult);
}

void TfrmQVAddressBook::ContactSelectorChange(int aIndex)
{
  if (fCreating)
    return;
  // Each row holds the two arguments for SetupGrid, picked by the selector's index: index 2 calls
  // SetupGrid(0, 2) and index 3 calls SetupGrid(1, 0).
  static const int kSetups[4][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
  if (aIndex >= 0 && aIndex < 4) {
    frmGroupFilterList->hide();
    frmMainGrid->show();
    frmMainGrid->SetupGrid(kSetups[aIndex][0], kSetups[aIndex][1]);
  } else if (aIndex == 4) {
    setWindowTitle(QStringLiteral("Quorvane - ") + tr("Groups and Filters"));
    frmMainGrid->hide();
    frmGroupFilterList->show();
    frmGroupFilterList->FillGroupFilterList();
  }
  // After index 4 the grid is hidden, so neither the focus nor the grid's data is touched.
  if (frmMainGrid->isVisible() && frmMainGrid->GridMode()) {
    frmMainGrid->gridMain->setFocus();
    frmMainGrid->ActivateDbComps();
  }
}

void TfrmQVAddressBook::focusChanged(QWidget *aNow)
{
  // No focus at all, or focus in another window, keeps the last source. The same goes for widgets
  // not named below: moving from the grid to the selector leaves srcGrid in place.
  if (!aNow || aNow->window() != this)
    return;
  if (frmMainGrid->isAncestorOf(aNow))
    fLastFocus = srcGrid;
  else if (frmGroupFilterList->isAncestorOf(aNow))
    fLastFocus = srcGroups;
  else if (aNow == tlRecipients)
    fLastFocus = srcRecipients;
}

void TfrmQVAddressBook::AddByFocus(TQVRecipType aType)
{
  // A source that is hidden by now does not count. If the user switches from the grid to the
  // groups and the group list has not had the focus yet, the buttons change the type of the
  // selected recipients instead.
  if (fLastFocus == srcGrid && frmMainGrid->isVisible())
    AddSelectedGridRows(aType);
  else if (fLastFocus == srcGroups && frmGroupFilterList->isVisible())
    AddGroupFilterMembers(aType);
  else
    RecipWrapper->ChangeRecipType(aType);
  frmMainGrid->gridMain->viewport()->update();
}

void TfrmQVAddressBook::AddSelectedGridRows(TQVRecipType aType)
{
  const QStringList keys = frmMainGrid->SelectedKeys();
  // Several rows are added in one go without asking for an address. Only a single contact takes
  // the path below, where the user can be asked.
  if (keys.size() > 1) {
    AddKeyList(keys, aType);
    return;
  }
  // With nothing selected the grid's current contact is used, and a negative key means there is
  // none.
  const int key = keys.isEmpty() ? frmMainGrid->NAKey() : keys.first().toInt();
  if (key < 0)
    return;
  QString message;
  // Lets the core have the user choose among addresses while the window for it stays on this side.
  const auto choose = [](const TDblStrList &aEmails) {
    return SelectFromDblStrList(tr("Email Selection"), tr("Select an email address"), true, aEmails);
  };
  fCore->AddContact(key, aType, choose, message);
  RecipWrapper->InitRecipList();
  // Shown after the tree was refreshed, so the user sees the result behind the message.
  if (!message.isEmpty())
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk});
  frmMainGrid->gridMain->viewport()->update();
}

void TfrmQVAddressBook::AddGroupFilterMembers(TQVRecipType aType)
{
  const int key = frmGroupFilterList->SelectedKey();
  if (key < 0)
    return;
  QStringList keys;
  // Stays false when the selected node is neither a group nor a filter, so nothing is added then
  // either.
  bool read = false;
  ShowBusyAnimation(aviFindFile);
  if (frmGroupFilterList->IsSelectedNodeAGroup())
    read = TQVAddressBookCore::GroupMembers(key, keys);
  else if (frmGroupFilterList->IsSelectedNodeAFilter())
    read = TQVAddressBookCore::FilterMembers(key, keys);
  HideBusyAnimation();
  activateWindow();
  // A failure while collecting adds nothing and says nothing, as before.
  if (read)
    AddKeyList(keys, aType);
}

void TfrmQVAddressBook::AddKeyList(const QStringList &aNAKeys, TQVRecipType aType)
{
  ShowBusyAnimation(aviFindFile);
  fCore->AddKeyList(aNAKeys, aType);
  HideBusyAnimation();
  // The busy window took the activation; the user goes on here.
  activateWindow();
  RecipWrapper->InitRecipList();
  frmMainGrid->gridMain->viewport()->update();
  const QList<QStringList> &missing = RecipWrapper->HasNoEmailList();
  if (missing.isEmpty())
    return;
  QStringList keys, names;
  // Field 0 of a row is the contact's key and field 2 its name. value() gives an empty string for
  // a short row, where at() would assert.
  for (const QStringList &row : missing) {
    keys << row.value(0);
    names << row.value(2);
  }
  // The host shows the contacts without an address as a result list. If it returns false, their
  // names appear in a plain message, one per line.
  if (!QVOutputHostOrNone().ShowContactResultsForLists(keys, names, tr("Contact Results"),
                                                                TQVAddressBookCore::NoValidEmailsText()))
    QVMessageDlg(TQVAddressBookCore::NoValidEmailsText() + QStringLiteral("\n\n") + names.join(QLatin1Char('\n')),
                 TQVMsgDlgType::mtInformation, {mrOk});
}

int TfrmQVAddressBook::popupContactKey() const
{
  if (fLastFocus == srcGrid)
    return frmMainGrid->NAKey();
  int key = -1;
  RecipWrapper->GetNAKeyFromSelectedNode(key);
  return key;
}

bool TfrmQVAddressBook::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == tlRecipients && aEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(aEvent)->key() == Qt::Key_Delete) {
    RecipWrapper->DeleteSelectedNodeAndData();
    frmMainGrid->gridMain->viewport()->update();
    // Returning true keeps the Delete key from reaching the tree as well.
    return true;
  }
  if (aWatched == sbMain && aEvent->type() == QEvent::MouseButtonPress) {
    const auto *press = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // Shift, Ctrl and Alt must all be held with the right button. The mask ignores other
    // modifiers, so Shift and Ctrl alone do not match, while an additional keypad flag does no
    // harm.
    if (press->button() == Qt::RightButton && (press->modifiers() & all) == all) {
      QVMessageDlg(fCore->RecipientKeysText(), TQVMsgDlgType::mtInformation, {mrOk});
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

bool ShowAddressBook(QList<TQVRecipCont> *aRecipList)
{
  auto *book = new TfrmQVAddressBook;
  if (aRecipList)
    book->SetRecipList(*aRecipList);
  // The window frees itself on close: its recipients are taken before.
  QObject::connect(book, &QDialog::finished, book, [book, aRecipList] {
    // finished is emitted for every result, so the caller's list takes over the edits even when
    // the dialog is left with Escape.
    if (aRecipList)
      *aRecipList = book->RecipList();
  });
  // exec() blocks until the dialog is closed and then deletes it because of WA_DeleteOnClose, so
  // book must not be used after this line.
  book->exec();
  return true;
}
