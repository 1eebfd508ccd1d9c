/*
 * Lets the user choose a group, a call list or a saved filter in a modal dialog, and offers plain
 * functions that run these dialogs. Each function builds its picker on the stack, runs it and
 * copies the choice to its reference parameters after OK. The choice is read in done(), which
 * stores the focused row's key in the dialog before it closes. Three pickers share a base with a
 * message, a TfrmGroupList and a button bar; the one for groups and filters is built separately
 * around TfrmGroupFilterList. Constructors of the shared kind add their own commands first, then
 * OK and Cancel.
 */
#include "GroupPickers.h"

#include "ControlLayouts.h"
#include "QVSettingsNames.h"

#include "GroupFilterList.h"
#include "GroupList.h"
#include "ListWindowHooks.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupManager.h"
#include "QVUtils.h"
#include "VZFormRegRdr.h"
#include "internal/QVTreeRows_p.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// -- TfrmGroupListPicker -------------------------------------------------------

TfrmGroupListPicker::TfrmGroupListPicker(QWidget *aParent) : QDialog(aParent)
{
  auto *layout = new QVBoxLayout(this);
  memoMessage = new QPlainTextEdit(this);
  memoMessage->setObjectName(QStringLiteral("memoMessage"));
  memoMessage->setReadOnly(true);
  // The message stays out of the tab order and can't take the keyboard from the list when clicked.
  memoMessage->setFocusPolicy(Qt::NoFocus);
  // Room for three lines plus 12 pixels: a font height of 16 gives 3 * 16 + 12 = 60.
  memoMessage->setFixedHeight(memoMessage->fontMetrics().height() * 3 + 12);
  layout->addWidget(memoMessage);
  frmGroupList = new TfrmGroupList(this);
  layout->addWidget(frmGroupList, 1);
  bmBar = new QToolBar(this);
  bmBar->setObjectName(QStringLiteral("bmBar"));
  bmBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bmBar);
  resize(450, 330);
}

TfrmGroupListPicker::~TfrmGroupListPicker() = default;

void TfrmGroupListPicker::SetPrompt(const QString &aPrompt)
{
  memoMessage->setPlainText(aPrompt);
}

QString TfrmGroupListPicker::Prompt() const
{
  return memoMessage->toPlainText();
}

// Hands the two new menu actions back through aPublic and aPrivate, still without names or
// handlers; the caller sets and connects them afterwards.
QToolButton *TfrmGroupListPicker::addAddButton(const QString &aName, const QString &aCaption, QAction *&aPublic,
                                               const QString &aPublicCaption, QAction *&aPrivate,
                                               const QString &aPrivateCaption)
{
  auto *menu = new QMenu(this);
  aPublic = menu->addAction(aPublicCaption);
  aPrivate = menu->addAction(aPrivateCaption);
  auto *button = new QToolButton(this);
  button->setObjectName(aName);
  button->setText(aCaption);
  button->setMenu(menu);
  // The button has no action of its own, so a press opens the menu at once.
  button->setPopupMode(QToolButton::InstantPopup);
  // The bar's entry of the button carries its name and caption, so that
  // the user can hide and show it like the bar's other commands.
  QAction *entry = bmBar->addWidget(button);
  entry->setObjectName(aName);
  entry->setText(aCaption);
  return button;
}

// The expanding spacer pushes what follows to the far end of the bar. Call this after the picker's
// own commands have been added, or they would end up behind Cancel.
void TfrmGroupListPicker::addOkCancel()
{
  auto *spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bmBar->addWidget(spacer);
  bbOK = bmBar->addAction(tr("&OK"), this, &QDialog::accept);
  bbOK->setObjectName(QStringLiteral("bbOK"));
  bbCancel = bmBar->addAction(tr("&Cancel"), this, &QDialog::reject);
  bbCancel->setObjectName(QStringLiteral("bbCancel"));
}

// Needs addOkCancel to have run, since that creates bbOK.
void TfrmGroupListPicker::enterPressesOK()
{
  // OK stands on the bar, not as a default button, so Enter is given to it.
  bbOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  bbOK->setShortcutContext(Qt::WindowShortcut);
}

// Both accept() and reject() end here, which makes it the one place to catch the choice. OK
// without a focused row stores -1 and an empty name; Cancel leaves the stored values alone.
void TfrmGroupListPicker::done(int aResult)
{
  if (aResult == QDialog::Accepted) {
    fChosenKey = frmGroupList->GetSelectedGroup();
    fChosenName = frmGroupList->GetSelectedGroupName();
  }
  QDialog::done(aResult);
}

// -- TfrmGroupSingleSelect -----------------------------------------------------

TfrmGroupSingleSelect::TfrmGroupSingleSelect(QWidget *aParent)
    : TfrmGroupListPicker(aParent), GroupSingleSelectRegRdr(std::make_unique<TGroupSingleSelectRegRdr>())
{
  setObjectName(QStringLiteral("frmGroupSingleSelect"));
  setWindowTitle(tr("Select a Group"));
  // The bar keeps the buttons the user shows under its own name.
  bmBar->setObjectName(QStringLiteral("bmGroupSingleSelect"));
  bsiAddGroup = addAddButton(QStringLiteral("bsiAddGroup"), tr("&Add Group"), bbAddPublicGroup, tr("Add Public Group"),
                             bbAddPrivateGroup, tr("Add Private Group"));
  bbAddPublicGroup->setObjectName(QStringLiteral("bbAddPublicGroup"));
  bbAddPrivateGroup->setObjectName(QStringLiteral("bbAddPrivateGroup"));
  connect(bbAddPublicGroup, &QAction::triggered, this, [this] { addGroup(true); });
  connect(bbAddPrivateGroup, &QAction::triggered, this, [this] { addGroup(false); });
  // The key is read when the command is used, so it follows the current focus; without a row it is
  // -1 and nothing opens.
  bbOpenGroup = bmBar->addAction(tr("Open &Group"), this, [this] {
    const int key = frmGroupList->GetSelectedGroup();
    if (key >= 0)
      QVListsHostOrNone().OpenGroupView(key);
  });
  bbOpenGroup->setObjectName(QStringLiteral("bbOpenGroup"));
  // Without a lists host there is no group view to open, so the command is greyed out from the
  // start.
  if (!QVListsHost())
    bbOpenGroup->setEnabled(false);
  addOkCancel();
  enterPressesOK();
  QVOfferToolBarCustomizing(bmBar);
  // For a group list the frame's own double-click handler does nothing, so a double click here
  // simply means OK.
  connect(frmGroupList->tlGroups, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  SetPrompt(tr("Please select a group."));
}

// Restoring and storing both take the path from here. The name in it is the one given to the bar
// in the constructor, so a change to one belongs in the other too.
QString TfrmGroupSingleSelect::BarLayoutPath()
{
  return QVControlLayoutPath(QVRegKey::frmGroupSingleSelect, QStringLiteral("bmGroupSingleSelect"));
}

TfrmGroupSingleSelect::~TfrmGroupSingleSelect() = default;

void TfrmGroupSingleSelect::showEvent(QShowEvent *aEvent)
{
  // Size, position, rows and layouts are set on the first show alone. A later show would otherwise
  // undo what the user has moved and refill the tree, losing the focused row.
  if (!fShown) {
    fShown = true;
    resize(GroupSingleSelectRegRdr->FormWidth(), GroupSingleSelectRegRdr->FormHeight());
    move(GroupSingleSelectRegRdr->FormLeftPosition(), GroupSingleSelectRegRdr->FormTopPosition());
    TQVDBDataFiller *filler = QVListWindows::DataFiller();
    // Without a filler or a group manager a null list is bound, which gives an empty tree.
    frmGroupList->InitFrame(filler && filler->GroupManager() ? filler->GroupManager()->GroupList() : nullptr);
    // The user's column widths, order and sort come back after the fill,
    // so a kept sort orders the rows as the user left them.
    QVRestoreTreeLayout(frmGroupList->tlGroups, objectName());
    QVRestoreToolBarLayout(bmBar, BarLayoutPath());
  }
  TfrmGroupListPicker::showEvent(aEvent);
}

void TfrmGroupSingleSelect::done(int aResult)
{
  // This has to come before the base call, because that hides the dialog. A dialog closed without
  // having been visible stores nothing, so its untouched default geometry can't replace the
  // user's. Reads and writes match in pairs: x() and y() with move(), width() and height() with
  // resize().
  if (isVisible()) {
    GroupSingleSelectRegRdr->SetFormLeftPosition(x());
    GroupSingleSelectRegRdr->SetFormTopPosition(y());
    GroupSingleSelectRegRdr->SetFormHeight(height());
    GroupSingleSelectRegRdr->SetFormWidth(width());
    QVStoreTreeLayout(frmGroupList->tlGroups, objectName());
    QVStoreToolBarLayout(bmBar, BarLayoutPath());
  }
  TfrmGroupListPicker::done(aResult);
}

void TfrmGroupSingleSelect::addGroup(bool aPublic)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return;
  TQVGroup *group = aPublic ? datamod->AddPublicGroup() : datamod->AddPrivateGroup();
  // If no group was made, AddGroupToTreeList returns null and the focus stays where it was.
  if (QTreeWidgetItem *row = frmGroupList->AddGroupToTreeList(group))
    QVFocusTreeRow(frmGroupList->tlGroups, row);
}

// -- TfrmCallListSingleSelect --------------------------------------------------

TfrmCallListSingleSelect::TfrmCallListSingleSelect(TQVDBDataFiller *aDataFiller, QWidget *aParent)
    : TfrmGroupListPicker(aParent)
{
  setObjectName(QStringLiteral("frmCallListSingleSelect"));
  setWindowTitle(tr("Select a Call List"));
  bsiAddCallList = addAddButton(QStringLiteral("bsiAddCallList"), tr("&Add Call List"), bbAddPublicCallList,
                                tr("Add Public Call List"), bbAddPrivateCallList, tr("Add Private Call List"));
  bbAddPublicCallList->setObjectName(QStringLiteral("bbAddPublicCallList"));
  bbAddPrivateCallList->setObjectName(QStringLiteral("bbAddPrivateCallList"));
  // The commands are connected straight to the frame, which also adds the new row and focuses it,
  // so this dialog needs no handlers of its own.
  connect(bbAddPublicCallList, &QAction::triggered, frmGroupList, &TfrmGroupList::AddPublicCL);
  connect(bbAddPrivateCallList, &QAction::triggered, frmGroupList, &TfrmGroupList::AddPrivateCL);
  bbOpenCallList = bmBar->addAction(tr("Open &Call List"), frmGroupList, &TfrmGroupList::OpenCL);
  bbOpenCallList->setObjectName(QStringLiteral("bbOpenCallList"));
  // enterPressesOK is left out here: with the focus in the list, Enter opens the call list through
  // the frame's event filter.
  addOkCancel();
  SetPrompt(tr("Please select a call list."));
  // Binding the call-list list is what switches on the frame's context menu and opening. With null
  // the tree is empty and Open Call List has no effect.
  frmGroupList->InitFrame(aDataFiller && aDataFiller->CallListManager() ? aDataFiller->CallListManager()->CallList()
                                                                        : nullptr);
}

// -- TfrmGroupSelectShowAgain ----------------------------------------------------

TfrmGroupSelectShowAgain::TfrmGroupSelectShowAgain(int aGroupKey, QWidget *aParent) : TfrmGroupListPicker(aParent)
{
  setObjectName(QStringLiteral("frmGroupSelectShowAgain"));
  setWindowTitle(tr("Select a Group"));
  // Set while the dialog is still hidden, as Qt hides a visible window when its flags change.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  cedShowAgain = new QCheckBox(
      tr("Do not show this dialog again.  (You can change the group selection in the Options dialog.)"), this);
  cedShowAgain->setObjectName(QStringLiteral("cedShowAgain"));
  // The base layout holds the message at 0, the list at 1 and the bar at 2. Inserting at 2 puts
  // the box between list and bar; the cast holds as long as the base builds a QVBoxLayout.
  static_cast<QVBoxLayout *>(layout())->insertWidget(2, cedShowAgain);
  addOkCancel();
  enterPressesOK();
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  if (filler && filler->GroupManager())
    frmGroupList->InitFrame(filler->GroupManager()->GroupList());
  // Has to follow InitFrame, which makes the first row current. If the given key has no row, the
  // focus is cleared instead of staying on that first row.
  frmGroupList->FocusGroup(aGroupKey);
}

// -- TfrmGFSingleSelect ----------------------------------------------------------

TfrmGFSingleSelect::TfrmGFSingleSelect(TQVDatamod &aDatamod, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmGFSingleSelect"));
  setWindowTitle(tr("Select a Group / Filter"));
  auto *layout = new QVBoxLayout(this);
  frmGroupFilterList = new TfrmGroupFilterList(aDatamod, this);
  layout->addWidget(frmGroupFilterList, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(tr("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Push buttons in a dialog are auto-default unless told otherwise. With that off for both, Enter
  // pressed in the tree doesn't trigger OK or Cancel.
  btnOK->setDefault(false);
  btnOK->setAutoDefault(false);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(520, 360);
  frmGroupFilterList->FillGroupFilterList();
}

// Translates the focused row into a mode and a key. OK on neither a group nor a filter is a valid
// answer here: it stores dgfmNone with key 0. Cancel changes neither value.
void TfrmGFSingleSelect::done(int aResult)
{
  if (aResult == QDialog::Accepted) {
    if (frmGroupFilterList->IsSelectedNodeAGroup()) {
      fDefaultGFMode = dgfmGroup;
      fKey = frmGroupFilterList->SelectedKey();
    } else if (frmGroupFilterList->IsSelectedNodeAFilter()) {
      fDefaultGFMode = dgfmFilter;
      fKey = frmGroupFilterList->SelectedKey();
    } else {
      fDefaultGFMode = dgfmNone;
      fKey = 0;
    }
  }
  QDialog::done(aResult);
}

// -- The picker functions --------------------------------------------------------

namespace {

// Common body of the three group functions. The reference parameters are written just before it
// returns true, so a caller's old key and name survive Cancel. aGroupName may be null when the
// name isn't wanted.
bool runGroupPicker(int &aGroupKey, QString *aGroupName, const QString &aPrompt, bool aOpenEnabled)
{
  TfrmGroupSingleSelect picker(QApplication::activeWindow());
  // An empty prompt keeps the text the constructor has set.
  if (!aPrompt.isEmpty())
    picker.SetPrompt(aPrompt);
  // Only ever switches the command off; with aOpenEnabled true it stays as the constructor left
  // it, which may already be disabled for lack of a host.
  if (!aOpenEnabled)
    picker.bbOpenGroup->setEnabled(false);
  // OK without a focused row chooses nothing: a caller handed -1 would go
  // on with a group that does not exist.
  if (picker.exec() != QDialog::Accepted || picker.ChosenKey() < 0)
    return false;
  aGroupKey = picker.ChosenKey();
  if (aGroupName)
    *aGroupName = picker.ChosenName();
  return true;
}

} // namespace

bool SelectGroup(int &aGroupKey, const QString &aPrompt)
{
  return runGroupPicker(aGroupKey, nullptr, aPrompt, true);
}

bool SelectGroupNoOpen(int &aGroupKey, const QString &aPrompt)
{
  return runGroupPicker(aGroupKey, nullptr, aPrompt, false);
}

bool SelectGroupWithName(const QString &aPrompt, int &aGroupKey, QString &aGroupName)
{
  return runGroupPicker(aGroupKey, &aGroupName, aPrompt, true);
}

// aDataFiller supplies the rows, while the add and open commands of the list get their filler from
// QVListWindows.
bool ShowCallListPicker(TQVDBDataFiller *aDataFiller, int &aKey, QString &aName, const QString &aPrompt)
{
  TfrmCallListSingleSelect picker(aDataFiller, QApplication::activeWindow());
  if (!aPrompt.isEmpty())
    picker.SetPrompt(aPrompt);
  // As with groups: OK on no row chooses no call list.
  if (picker.exec() != QDialog::Accepted || picker.ChosenKey() < 0)
    return false;
  aKey = picker.ChosenKey();
  aName = picker.ChosenName();
  return true;
}

// aGroupKey works both ways: it names the row to focus at the start and receives the choice after
// OK.
bool SelectGroupShowAgain(int &aGroupKey, const QString &aPrompt, bool &aShowAgain)
{
  TfrmGroupSelectShowAgain picker(aGroupKey, QApplication::activeWindow());
  picker.SetPrompt(aPrompt);
  if (picker.exec() != QDialog::Accepted)
    return false;
  aGroupKey = picker.ChosenKey();
  // The box asks the opposite question, so its state is inverted: ticked gives aShowAgain = false.
  // After Cancel a tick has no effect, because the function has already returned.
  aShowAgain = !picker.cedShowAgain->isChecked();
  return true;
}

// True means the user pressed OK, not that something was picked. Look at aMode first: with
// dgfmNone the key is 0 and names no group or filter.
bool SelectDefaultGroupFilter(TQVDatamod &aDatamod, TDefaultGFMode &aMode, int &aKey)
{
  TfrmGFSingleSelect picker(aDatamod, QApplication::activeWindow());
  if (picker.exec() != QDialog::Accepted)
    return false;
  aMode = picker.DefaultGFMode();
  aKey = picker.ChosenKey();
  return true;
}
