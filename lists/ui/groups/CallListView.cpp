/*
 * Shows a call list as a tree of members above the history of the focused one, and records call
 * results. SetGRKey picks the list and LoadCallList reads its members into fRows, from which
 * fillTree builds one item per row in the same order; a tree index therefore serves as an index
 * into fRows. A change of the current item runs focusChanged, which refreshes the history and may
 * ask for a phone number. A result chosen in the delegate's drop-down goes to RecordResult, which
 * stores it, loads the list again and moves to the next member.
 */
#include "CallListView.h"
#include "internal/CallListColumns_p.h"
#include "internal/NotAvailable_p.h"

#include "Animate.h"
#include "CU.h"
#include "ContactDrop.h"
#include "CustomMsg.h"
#include "FormGeometry.h"
#include "GroupPickers.h"
#include "HelpRouter.h"
#include "ListWindowHooks.h"
#include "ProgressBarScreen.h"
#include "QVCollaboration.h"
#include "QVContactPicker.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVIcons.h"
#include "QVMainState.h"
#include "QVOppCreation.h"
#include "IQVOutputHost.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichTextRTF.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The "Call Result" cell: a drop-down of the results with none chosen; a
// choice records the call once the editor has closed.
class TCallResultDelegate : public QStyledItemDelegate
{
public:
  TCallResultDelegate(TfrmCallList *aWindow) : QStyledItemDelegate(aWindow), fWindow(aWindow) {}

  QWidget *createEditor(QWidget *aParent, const QStyleOptionViewItem &, const QModelIndex &) const override
  {
    auto *combo = new QComboBox(aParent);
    combo->setObjectName(QStringLiteral("lbResults"));
    combo->addItems(TCallListCore::ResultItems());
    // Nothing is preselected, and the empty setEditorData below keeps it so; the result stored for
    // the row is not shown in the drop-down.
    combo->setCurrentIndex(-1);
    combo->setPlaceholderText(QString());
    // createEditor is const, but the delegate's signals are not, so they need a non-const pointer
    // to emit them.
    auto *self = const_cast<TCallResultDelegate *>(this);
    connect(combo, &QComboBox::activated, combo, [self, combo](int aItem) {
      Q_EMIT self->commitData(combo);
      Q_EMIT self->closeEditor(combo);
      // RecordResult rebuilds the tree and may open dialogs, so it waits until the editor has
      // closed and control is back in the event loop. The guarded pointer covers a window
      // destroyed before then.
      QPointer<TfrmCallList> window = self->fWindow;
      QTimer::singleShot(0, window, [window, aItem] {
        if (window)
          window->RecordResult(aItem);
      });
    });
    // The list drops down only after the view has put the editor in its cell. With the combo as
    // context, the timer lapses if the editor goes first.
    QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
    return combo;
  }
  void setEditorData(QWidget *, const QModelIndex &) const override {}
  // The stored result stays until the call is recorded.
  void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
  TfrmCallList *fWindow;
};

} // namespace

TfrmCallList::TfrmCallList(TQVDBDataFiller *aDataFiller, QWidget *aParent)
    : QMainWindow(aParent, Qt::Window), fDataFiller(aDataFiller), fCLViewRegRdr(std::make_unique<TCLViewRegRdr>())
{
  setObjectName(QStringLiteral("frmCallListView"));
  setWindowTitle(tr("Call List"));
  // Widgets come first, because createActions connects the popup menu to the tree.
  createWidgets();
  createActions();
}

TfrmCallList::~TfrmCallList()
{
  // Emitted while the child widgets still exist; the base class destroys them after this body.
  Q_EMIT WindowClosing();
}

void TfrmCallList::createWidgets()
{
  splitter = new QSplitter(Qt::Vertical, this);
  tlCL = new QTreeWidget(splitter);
  tlCL->setObjectName(QStringLiteral("tlCL"));
  tlCL->setRootIsDecorated(false);
  tlCL->setUniformRowHeights(true);
  tlCL->setAllColumnsShowFocus(true);
  tlCL->setSelectionMode(QAbstractItemView::SingleSelection);
  tlCL->setColumnCount(5);
  // The window is the delegate's parent and so deletes it; the view itself does not take ownership
  // of a delegate.
  tlCL->setItemDelegateForColumn(colResult, new TCallResultDelegate(this));
  tlCL->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed);
  tlCL->header()->setStretchLastSection(true);
  tlCL->setAcceptDrops(true);
  tlCL->viewport()->setAcceptDrops(true);
  // Drags arrive at the viewport and key presses at the tree, so eventFilter has to watch both.
  tlCL->viewport()->installEventFilter(this);
  tlCL->installEventFilter(this);
  tlCL->setContextMenuPolicy(Qt::CustomContextMenu);
  frmHistory = new QTextEdit(splitter);
  frmHistory->setObjectName(QStringLiteral("frmHistory"));
  frmHistory->setReadOnly(true);
  // When the window grows, the extra height goes to the member list and the history keeps its own.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  setCentralWidget(splitter);
  connect(tlCL, &QTreeWidget::currentItemChanged, this, [this] {
    // While the tree is being filled, its items and the focus are in flux. fillTree calls
    // focusChanged itself once it is done.
    if (!fFilling)
      focusChanged();
  });
}

void TfrmCallList::createActions()
{
  // Adds a menu entry with an object name and returns the action, for those that are needed again
  // on a toolbar or as a member. An empty key sequence sets no shortcut.
  auto add = [this](QMenu *aMenu, const char *aName, const QString &aCaption, const QKeySequence &aKey,
                    auto aSlot) {
    QAction *a = aMenu->addAction(aCaption, this, aSlot);
    a->setObjectName(QLatin1String(aName));
    if (!aKey.isEmpty())
      a->setShortcut(aKey);
    return a;
  };
  QMenu *file = menuBar()->addMenu(tr("&File"));
  add(file, "bbNewPublicCallList", tr("New &Public Call List"), {}, [this] { NewCallList(true); });
  add(file, "bbNewPrivateCallList", tr("New Private Call &List"), {}, [this] { NewCallList(false); });
  QAction *addTo = add(file, "bbAddToCallList", tr("&Add To Call List"), {}, [this] { AddToCallList(); });
  QAction *remove =
      add(file, "bbRemoveFromCallList", tr("&Remove From Call List"), {}, [this] { RemoveFromCallList(); });
  add(file, "bbExportContacts", tr("&Export Contacts"), {}, [this] {
    tellOutputNotAvailable(QVOutputHostOrNone().ShowExportWizardForContacts(allKeys()));
  });
  add(file, "bbExportCSV", tr("&Export Call List to CSV"), {}, [this] { ExportCallListToCSV(); });
  bbPrivate = add(file, "bbPrivate", tr("Pri&vate"), {}, [this] { TogglePrivate(); });
  bbPrivate->setCheckable(true);
  file->addSeparator();
  QAction *closeAction = add(file, "bbClose", tr("&Close"), {}, [this] { close(); });

  QMenu *view = menuBar()->addMenu(tr("&View"));
  QAction *refresh = add(view, "bbRefresh", tr("&Refresh"), QKeySequence(Qt::Key_F5), [this] { RefreshClick(); });

  QMenu *reports = menuBar()->addMenu(tr("R&eports"));
  add(reports, "bbReportSelected", tr("&Selected Contact"), {}, [this] {
    // Without a focused member the key is -1 and no report is asked for.
    if (FocusedKey() >= 0)
      tellOutputNotAvailable(QVOutputHostOrNone().ShowReportsForKeyList(
          fDataFiller, QString::number(FocusedKey()), klContacts));
  });
  add(reports, "bbReportCallList", tr("&Call List"), {}, [this] {
    // The report takes the keys as one comma text, such as "12,15,40".
    tellOutputNotAvailable(
        QVOutputHostOrNone().ShowReportsForKeyList(fDataFiller, allKeys().join(QLatin1Char(',')), klContacts));
  });
  add(reports, "bbDocumentMerge", tr("&Document Merge Utility"), QKeySequence(QStringLiteral("Ctrl+Alt+M")), [this] {
    tellOutputNotAvailable(QVOutputHostOrNone().ShowDocumentMergeForKeyList(allKeys(), callListName()));
  });

  QMenu *email = menuBar()->addMenu(tr("&Email"));
  add(email, "bbEmailSelected", tr("&Selected Contact"), {}, [this] {
    if (FocusedKey() >= 0)
      tellMailNotAvailable(TQVEmail::DoQVMailContact(FocusedKey(), 0, -1));
  });
  add(email, "bbEmailCallList", tr("&Call List"), {}, [this] {
    QStringList addresses;
    TQVUtils::GeneratePrimaryEmailListFromCallListKey(fDataFiller, addresses, fGRKey);
    tellMailNotAvailable(TQVEmail::DoQVMailList(addresses, -1));
  });
  add(email, "bbMassEmail", tr("&Mass Emailer"), QKeySequence(Qt::Key_F8), [this] {
    // An empty call list does not open the mailer.
    if (!fRows.isEmpty())
      tellOutputNotAvailable(QVOutputHostOrNone().ShowMassMailerForCallList(fGRKey, fDataFiller));
  });

  QMenu *tools = menuBar()->addMenu(tr("&Tools"));
  add(tools, "bbCopyCallList", tr("&Copy Call List to Call List"), QKeySequence(QStringLiteral("Ctrl+G")),
      [this] { CopyCallList(); });
  add(tools, "bbResetCallList", tr("&Reset Call List"), {}, [this] { ResetCallList(); });

  QMenu *options = menuBar()->addMenu(tr("&Options"));
  // The slot is empty because the check mark itself is the setting: focusChanged reads it,
  // showEvent restores it and closeEvent stores it.
  bbAutoPrompt = add(options, "bbAutoPrompt", tr("Auto Prompt for Blank Phone Number"), {}, [] {});
  bbAutoPrompt->setCheckable(true);

  QMenu *help = menuBar()->addMenu(tr("&Help"));
  add(help, "bbContents", tr("&Contents"), QKeySequence(Qt::Key_F1), [] {
    // If there is no help router, F1 does nothing.
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Call_Lists.htm"));
  });

  tbCallList = addToolBar(QStringLiteral("CallList"));
  tbCallList->setObjectName(QStringLiteral("CallList"));
  tbCallList->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbCallList->addAction(bbAutoPrompt);
  bmBottom = new QToolBar(this);
  bmBottom->setObjectName(QStringLiteral("bmCL"));
  bmBottom->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::BottomToolBarArea, bmBottom);
  // The toolbar shares the actions of the menus, so a change to one of them shows in both places.
  for (QAction *a : {addTo, remove, refresh, closeAction})
    bmBottom->addAction(a);

  // The list's popup acts on the focused member.
  auto *popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("pmCL"));
  add(popup, "pmiOpenContact", tr("Open Contact"), {}, [this] {
    if (FocusedKey() >= 0)
      TCU::OpenContact(FocusedKey(), QStringLiteral("History"), -1);
  });
  add(popup, "pmiDialPhone", tr("Dial Phone"), {}, [this] {
    const int row = FocusedRow();
    // The popup can open over empty space, where no member may be focused; the command then ends
    // quietly.
    if (row < 0)
      return;
    const TCallListRow &r = fRows.at(row);
    if (!QVListsHostOrNone().DialContact(r.NAKey, r.CountryCode, r.AreaCode, r.Phone))
      tellNotAvailable(tr("Dial Phone"));
  });
  add(popup, "pmiAddPhone", tr("Add Phone"), {}, [this] {
    if (FocusedKey() >= 0 && !QVListsHostOrNone().ShowAddNewPhone(FocusedKey()))
      tellNotAvailable(tr("Add Phone"));
  });
  add(popup, "pmiSelectPhone", tr("Select Phone"), {}, [this] {
    if (FocusedRow() >= 0)
      promptForPhone(FocusedRow());
  });
  popup->addSeparator();
  add(popup, "pmiAddToGroup", tr("Add Contact to Group"), {}, [this] { AddContactToGroup(); });
  add(popup, "pmiAddToCallList", tr("Add Contact to Call List"), {}, [this] { AddContactToCallList(); });
  popup->addSeparator();
  add(popup, "pmiCreateOpp", tr("Create Opportunity for Contact"), {}, [this] { CreateOpportunity(false); });
  add(popup, "pmiCreateOrgOpp", tr("Create Opportunity for associated Organization"), {},
      [this] { CreateOpportunity(true); });
  popup->addSeparator();
  add(popup, "pmiRemove", tr("Remove Contact from Call List"), {}, [this] { RemoveFromCallList(); });
  // The tree reports the position in viewport coordinates, so the viewport does the mapping to the
  // screen.
  connect(tlCL, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint &aAt) { popup->popup(tlCL->viewport()->mapToGlobal(aAt)); });
}

// ---------------------------------------------------------------------------
// Loading

void TfrmCallList::SetGRKey(int aGRKey)
{
  const int old = fGRKey;
  // The key must be set before the next two calls, which both read it.
  fGRKey = aGRKey;
  LoadCallList();
  updatePrivate();
  // Setting the same key again reloads the list but sends no signal.
  if (old != aGRKey)
    Q_EMIT CallListChanged(old, aGRKey);
}

QString TfrmCallList::callListName()
{
  TQVCallList *list = fDataFiller ? TCallListCore::CallList(*fDataFiller, fGRKey) : nullptr;
  // A missing data filler or an unknown list gives an empty name.
  return list ? list->Description() : QString();
}

bool TfrmCallList::listExists()
{
  // Keys of 0 and below never count as a list, and are not looked up.
  return fDataFiller && fGRKey > 0 && TCallListCore::CallList(*fDataFiller, fGRKey);
}

bool TfrmCallList::LoadCallList()
{
  if (!fDataFiller) {
    CustomMessageDlg(tr("Form has not been properly initialized: missing DataFiller"), mtError, mbOK);
    return false;
  }
  // Members are read into a local list, so a failed load leaves the old rows and the tree as they
  // were and still matching each other.
  QList<TCallListRow> rows;
  QString error;
  if (!TCallListCore::LoadMembers(*fDataFiller, fGRKey, rows, error))
    return false;
  // Counts successful loads only.
  ++fLoadCount;
  fRows = rows;
  fillTree();
  // When the list cannot be found, the window keeps its former title.
  if (listExists())
    setWindowTitle(TCallListCore::Caption(callListName(), int(fRows.size())));
  return true;
}

void TfrmCallList::fillTree()
{
  const QString person = QVRecords().DBWordOr(2001, "Person");
  const QString company = QVRecords().DBWordOr(2002, "Organization");
  tlCL->setHeaderLabels({QStringLiteral(" "), person, company, tr("Phone Number"), tr("Call Result")});
  // Raised across clear and refill, so that the current-item signal does not start a history read
  // or a phone prompt halfway through.
  fFilling = true;
  tlCL->clear();
  QList<QTreeWidgetItem *> items;
  for (const TCallListRow &r : fRows) {
    auto *item = new QTreeWidgetItem;
    // The contact kind is kept as data beside the icon that is drawn from it.
    item->setData(colPicture, Qt::UserRole, r.ConType);
    item->setIcon(colPicture, QVContactKindIcon(r.ConType));
    item->setText(colName, r.DisplayName);
    item->setText(colCompany, r.OrgName);
    item->setText(colPhone, TCallListCore::PhoneText(r));
    item->setText(colResult, r.Result);
    // Tree items are not editable by default; without this flag the result drop-down would not
    // open.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    items << item;
  }
  // Added in one call and in the order of fRows, on which FocusedRow relies.
  tlCL->addTopLevelItems(items);
  fFilling = false;
  tlCL->resizeColumnToContents(colPicture);
  // A number is never cut: the column grows to the widest one, and a
  // width the user made wider stays.
  const int shown = tlCL->columnWidth(colPhone);
  // If the user set 120 and the numbers need 90, the column shrinks to 90 here and is put back to
  // 120 below. If they need 150, it stays at 150.
  tlCL->resizeColumnToContents(colPhone);
  if (tlCL->columnWidth(colPhone) < shown)
    tlCL->setColumnWidth(colPhone, shown);
  // -2 is neither a contact key nor the -1 for no row, so showHistory cannot take the next call
  // for a repeat, and the history is read afresh after each fill.
  fHistoryKey = -2;
  focusChanged();
}

void TfrmCallList::StartPosition()
{
  // A negative row means there is no member to start on, and the history is emptied.
  const int row = TCallListCore::StartRow(fRows);
  if (row < 0) {
    showHistory(-1);
    return;
  }
  FocusRow(row);
}

void TfrmCallList::RefreshClick()
{
  // The fill leaves no current item, so the starting row is chosen again afterwards.
  LoadCallList();
  StartPosition();
}

int TfrmCallList::FocusedRow() const
{
  QTreeWidgetItem *item = tlCL->currentItem();
  const int row = item ? tlCL->indexOfTopLevelItem(item) : -1;
  // The bound check keeps callers from indexing past fRows; they can use a result of 0 or more
  // directly.
  return row >= 0 && row < fRows.size() ? row : -1;
}

int TfrmCallList::FocusedKey() const
{
  const int row = FocusedRow();
  return row < 0 ? -1 : fRows.at(row).NAKey;
}

void TfrmCallList::FocusRow(int aRow)
{
  // Rows out of range are ignored, including the -1 that RecordResult passes when the list has
  // become empty.
  if (aRow < 0 || aRow >= tlCL->topLevelItemCount())
    return;
  QTreeWidgetItem *item = tlCL->topLevelItem(aRow);
  // This raises the current-item signal, so the history follows and the phone prompt may open. The
  // result column is made current, ready for Enter.
  tlCL->setCurrentItem(item, colResult);
  item->setSelected(true);
  tlCL->scrollToItem(item);
}

void TfrmCallList::focusChanged()
{
  const int row = FocusedRow();
  showHistory(row < 0 ? -1 : fRows.at(row).NAKey);
  // The user is asked only when the number is blank, the option is on, no drag is under way and
  // the window is visible.
  if (row >= 0 && fRows.at(row).Phone.isEmpty() && bbAutoPrompt->isChecked() && !fDragging && isVisible())
    promptForPhone(row);
}

void TfrmCallList::showHistory(int aNAKey)
{
  // Moving to a member that has the same key does not read the database again.
  if (aNAKey == fHistoryKey)
    return;
  // Noted before the read, so after a failed read the pane stays empty and this key is not tried
  // again until another member is shown or the tree is refilled.
  fHistoryKey = aNAKey;
  frmHistory->clear();
  QList<TCallListHistory> histories;
  if (!fDataFiller || aNAKey < 0 || !TCallListCore::LoadHistories(*fDataFiller, aNAKey, histories))
    return;
  QTextCursor cursor(frmHistory->document());
  for (const TCallListHistory &h : histories) {
    cursor.insertText(TCallListCore::HistoryHeading(h) + QStringLiteral("\n\n"));
    if (TQVRTF::IsRTFText(h.Note)) {
      // Rich text is first read into a document of its own and then inserted as a fragment, which
      // keeps its formatting; other notes go in as plain text.
      QTextDocument note;
      TQVRTF::ReadRTF(note, h.Note);
      cursor.insertFragment(QTextDocumentFragment(&note));
    } else {
      cursor.insertText(h.Note);
    }
    cursor.insertText(QStringLiteral("\n") + QString(104, QLatin1Char('-')) + QStringLiteral("\n"));
  }
  // Inserting text leaves the view free to stand further down, so it is brought back to the first
  // entry.
  frmHistory->moveCursor(QTextCursor::Start);
}

void TfrmCallList::promptForPhone(int aRow)
{
  // The chosen number is written to the tree cell only; the entry in fRows stays as it was until
  // the list is loaded again.
  QString phone;
  // Without the phone choice in this program the row stays as it is.
  if (QVListsHostOrNone().SelectContactPhoneWithDesc(fRows.at(aRow).NAKey, phone) == qprOK)
    if (QTreeWidgetItem *item = tlCL->topLevelItem(aRow))
      item->setText(colPhone, phone);
}

void TfrmCallList::updatePrivate()
{
  TQVCallList *list = fDataFiller ? TCallListCore::CallList(*fDataFiller, fGRKey) : nullptr;
  // Without a list the mark is cleared.
  bbPrivate->setChecked(list && list->GroupType() == qvgtContactCLPrivate);
}

QStringList TfrmCallList::allKeys() const
{
  QStringList keys;
  for (const TCallListRow &r : fRows)
    if (r.NAKey >= 0)
      keys << QString::number(r.NAKey);
  return keys;
}

// ---------------------------------------------------------------------------
// Results

void TfrmCallList::RecordResult(int aItem)
{
  const int row = FocusedRow();
  // Only the four results 0 to 3 are handled; anything else, or no focused member, changes
  // nothing.
  if (!fDataFiller || row < 0 || aItem < 0 || aItem > 3)
    return;
  // A copy rather than a reference, because a reload during one of the dialogs below would replace
  // fRows.
  const TCallListRow r = fRows.at(row);
  const QString name = callListName();
  const QString phone = TCallListCore::PhoneText(r);
  QString error;
  // Results 0 and 3 go through the host's call dialog, which hands back the key of a history
  // entry. Results 1 and 2 are recorded directly, without that dialog.
  if (aItem == 0 || aItem == 3) {
    int history = -1;
    QString subject = TCallListCore::ResultItems().at(aItem);
    const TQVPickResult done = QVListsHostOrNone().ShowPlaceReceiveCallForCallList(
        r.NAKey, name, r.DisplayName, history, subject, phone);
    if (done == qprNotAvailable)
      tellNotAvailable(TCallListCore::ResultItems().at(aItem));
    // The history key is stored on the list only after OK and with a positive key; Cancel stores
    // nothing here.
    if (done == qprOK && history > 0 && !TCallListCore::StoreHistoryKey(*fDataFiller, r, fGRKey, history, error))
      CustomMessageDlg(tr("The call result could not be kept on the call list.") + QLatin1Char('\n') + error, mtError,
                       mbOK);
  } else {
    switch (TCallListCore::RecordDirect(*fDataFiller, r, fGRKey, name, aItem, error)) {
    case clrStored:
      break;
    // A refusal carries its own reason and is shown as a warning, while a failed save is an error
    // with a heading of its own.
    case clrRefused:
      CustomMessageDlg(error, mtWarning, mbOK);
      break;
    case clrFailed:
      CustomMessageDlg(tr("The call result could not be saved.") + QLatin1Char('\n') + error, mtError, mbOK);
      break;
    }
  }
  // Reloads whatever the outcome was. The row number was taken before the reload: of five rows,
  // row 2 leads on to row 3, and the last one, row 4, stays at 4.
  LoadCallList();
  // The user works down the list.
  FocusRow(qMin(row + 1, int(fRows.size()) - 1));
}

// ---------------------------------------------------------------------------
// Window

void TfrmCallList::showEvent(QShowEvent *aEvent)
{
  if (!fShown) {
    fShown = true;
    QVRestoreFormGeometry(*fCLViewRegRdr, this);
    // Set before StartPosition, because focusing the first member already reads this option.
    bbAutoPrompt->setChecked(fCLViewRegRdr->AutoPromptBlankPhone());
    const int history = fCLViewRegRdr->HistoryHeight();
    // The list gets what the history leaves, but asks for at least 100: a height of 700 with a
    // history of 200 gives 500, and a height of 250 gives 100 instead of 50.
    splitter->setSizes({qMax(100, height() - history), history});
    StartPosition();
  }
  QMainWindow::showEvent(aEvent);
}

void TfrmCallList::closeEvent(QCloseEvent *aEvent)
{
  // Geometry, prompt option and history height are stored at closing and read back by the first
  // showEvent of the next window.
  QVStoreFormGeometry(*fCLViewRegRdr, this);
  fCLViewRegRdr->SetAutoPromptBlankPhone(bbAutoPrompt->isChecked());
  fCLViewRegRdr->SetHistoryHeight(frmHistory->height());
  QMainWindow::closeEvent(aEvent);
}

bool TfrmCallList::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == tlCL->viewport()) {
    if (aEvent->type() == QEvent::DragLeave) {
      // The drag has left without a drop, so phone prompts are allowed again. Returning false lets
      // the tree handle the event as well.
      fDragging = false;
      return false;
    }
    // Keys come only from what the drag carries; a drag from this list
    // itself adds nobody.
    const bool handled = QVHandleContactDragEvent(
        aEvent,
        [this](const QPoint &, const QObject *aSource, bool) {
          // Raised as soon as a drag is examined, so that a focus change under it does not open
          // the phone prompt. The drag is accepted only from elsewhere and only if the list
          // exists.
          fDragging = true;
          return aSource != tlCL && aSource != tlCL->viewport() && listExists();
        },
        [this](const QPoint &, const QList<int> &aKeys) {
          // The flag is lowered after the contacts are added, so no prompt comes up in the middle
          // of the drop.
          AddContacts(aKeys);
          fDragging = false;
        });
    // Also covers a drop that was handled without the callback above being run, which would leave
    // the prompts switched off.
    if (handled && aEvent->type() == QEvent::Drop)
      fDragging = false;
    return handled;
  }
  // Enter opens the result list of the focused member, as a click does.
  if (aWatched == tlCL && aEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(aEvent)->key();
    // Return and the keypad's Enter are separate keys in Qt. Returning true keeps the press from
    // the tree's own handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tlCL->currentItem()) {
      tlCL->editItem(tlCL->currentItem(), colResult);
      return true;
    }
  }
  return QMainWindow::eventFilter(aWatched, aEvent);
}

TfrmCallList *ShowCallList(TQVDBDataFiller *aDataFiller, int aCLKey)
{
  ShowBusyAnimation(aviNone);
  // The destructor hides the animation however the function is left, also by an exception.
  struct TFinally
  {
    ~TFinally() { HideBusyAnimation(); }
  } finally;
  auto *window = new TfrmCallList(aDataFiller);
  // The window deletes itself when closed, so a caller that keeps the returned pointer has to
  // watch for its destruction.
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Loaded before show, because the first showEvent picks the starting row from fRows. The window
  // opens even if the load fails.
  window->SetGRKey(aCLKey);
  window->show();
  return window;
}
