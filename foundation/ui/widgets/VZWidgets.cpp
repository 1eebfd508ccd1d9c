/*
 * Fills and edits list, tree and status bar widgets without state of its own, apart from one
 * replaceable input box hook. Image numbers and order positions live in item data roles, and a
 * view's images in a dynamic property of the view, which has to be set before nodes are added for
 * them to get icons. The list editing functions ask through InputBox, check for duplicates and
 * report through CustomMessageDlg.
 */
#include "VZWidgets.h"

#include "CustomMsg.h"
#include "VZUtils.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

const char *const kImageListProperty = "qvImageList";

TVZUI::TInputBoxHook &inputHook()
{
  static TVZUI::TInputBoxHook h;
  return h;
}

// The three numbers are stored even when the item has no tree or the index has no image; the icon
// is then left as it was. Only aImageIndex picks the icon, the other two are just kept as data.
void applyImages(QTreeWidgetItem *aItem, int aImageIndex, int aSelectedIndex, int aStateIndex)
{
  aItem->setData(0, TVZUI::ImageIndexRole, aImageIndex);
  aItem->setData(0, TVZUI::SelectedIndexRole, aSelectedIndex);
  aItem->setData(0, TVZUI::StateIndexRole, aStateIndex);
  QTreeWidget *tree = aItem->treeWidget();
  if (!tree)
    return;
  const auto images = tree->property(kImageListProperty).value<QList<QIcon>>();
  if (aImageIndex >= 0 && aImageIndex < images.size())
    aItem->setIcon(0, images.at(aImageIndex));
}

void setValues(QTreeWidgetItem *aItem, const QStringList &aValues, int aFirstColumn)
{
  for (int i = 0; i < aValues.size(); ++i)
    aItem->setText(aFirstColumn + i, aValues.at(i));
}

// aTo is the row the item has after the move, since it is inserted once the list is already one
// shorter. Moving row 2 to row 1 in A, B, C gives A, C, B. False when either row is out of range,
// which is how moves past the ends are refused.
bool moveItem(QListWidget *aLB, int aFrom, int aTo)
{
  if (!aLB || aFrom < 0 || aFrom >= aLB->count() || aTo < 0 || aTo >= aLB->count())
    return false;
  const bool wasCurrent = aLB->currentRow() == aFrom;
  QListWidgetItem *item = aLB->takeItem(aFrom);
  aLB->insertItem(aTo, item);
  // Ordered records follow their place in the list.
  for (int i = std::min(aFrom, aTo); i <= std::max(aFrom, aTo); ++i) {
    // Positions count from 1: after a move between rows 1 and 2 those rows hold 2 and 3. Items
    // without a position stay without one.
    QListWidgetItem *it = aLB->item(i);
    if (it->data(TVZUI::OrderRole).isValid())
      it->setData(TVZUI::OrderRole, i + 1);
  }
  if (wasCurrent)
    aLB->setCurrentRow(aTo);
  return true;
}

// Compares without regard to case. aExcept leaves out the row being edited, so an item can be
// changed in letter case alone.
bool inList(QListWidget *aList, const QString &aText, int aExcept = -1)
{
  for (int i = 0; i < aList->count(); ++i)
    if (i != aExcept && aList->item(i)->text().compare(aText, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

} // namespace

void TVZUI::SetImageList(QAbstractItemView *aView, const QList<QIcon> &aImages)
{
  aView->setProperty(kImageListProperty, QVariant::fromValue(aImages));
}

QTreeWidgetItem *TVZUI::AddNodeToTreeList(QTreeWidget *aTree, const QStringList &aValues, int aImageIndex,
                                          int aSelectedIndex, int aStateIndex, int aFirstColumn)
{
  if (!aTree)
    return nullptr;
  auto *item = new QTreeWidgetItem(aTree);
  setValues(item, aValues, aFirstColumn);
  applyImages(item, aImageIndex, aSelectedIndex, aStateIndex);
  return item;
}

QTreeWidgetItem *TVZUI::AddChildNodeToTreeList(QTreeWidgetItem *aParent, const QStringList &aValues, int aImageIndex,
                                               int aSelectedIndex, int aStateIndex, int aFirstColumn)
{
  if (!aParent)
    return nullptr;
  auto *item = new QTreeWidgetItem(aParent);
  setValues(item, aValues, aFirstColumn);
  applyImages(item, aImageIndex, aSelectedIndex, aStateIndex);
  return item;
}

void TVZUI::LoadLDAPTree(QTreeWidget *aTree, const TLDAPTreeNodes &aNodes)
{
  aTree->clear();
  std::vector<QTreeWidgetItem *> items;
  items.reserve(aNodes.size());
  for (const TLDAPTreeNode &n : aNodes) {
    const QStringList values{n.ShortName, n.FullName, n.ObjectClass};
    // items runs parallel to aNodes, so a parent must come before its children. A negative index,
    // or one not yet reached, puts the node at the top level.
    QTreeWidgetItem *parent = n.Parent >= 0 && size_t(n.Parent) < items.size() ? items[size_t(n.Parent)] : nullptr;
    items.push_back(parent ? AddChildNodeToTreeList(parent, values, n.ImageIndex, n.ImageIndex, n.ImageIndex)
                           : AddNodeToTreeList(aTree, values, n.ImageIndex, n.ImageIndex, n.ImageIndex));
  }
}

void TVZUI::FillCheckListBox(QListWidget *aCLB, const TDblStrList &aSource)
{
  aCLB->clear();
  for (int i = 0; i < aSource.Count(); ++i) {
    auto *item = new QListWidgetItem(aSource.GetItem(1, i), aCLB);
    const QString state = aSource.GetItem(2, i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // State "2" gives an item that is checked and, by the next step, disabled.
    item->setCheckState(state == QLatin1String("0") ? Qt::Unchecked : Qt::Checked);
    if (state == QLatin1String("2"))
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
  }
}

// Pairs existing items with states by row and stops at the shorter list; items beyond it are
// untouched. Unlike the other overload, "2" only checks and does not disable.
void TVZUI::FillCheckListBox(QListWidget *aCLB, const QStringList &aSource)
{
  for (int i = 0; i < aCLB->count() && i < aSource.size(); ++i) {
    QListWidgetItem *item = aCLB->item(i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(aSource.at(i) == QLatin1String("0") ? Qt::Unchecked : Qt::Checked);
  }
}

void TVZUI::GetInfoFromCheckListBox(QListWidget *aCLB, TDblStrList &aDest, const QStringList &aInitCheckStateList)
{
  aDest.Clear();
  for (int i = 0; i < aCLB->count(); ++i) {
    const QListWidgetItem *item = aCLB->item(i);
    QString state = aInitCheckStateList.value(i);
    // Disabled is tested first, so such an item reports "2" whatever its check mark. A partly
    // checked one matches no branch and keeps the initial state, which is empty if that list is
    // too short.
    if (!(item->flags() & Qt::ItemIsEnabled))
      state = QStringLiteral("2");
    else if (item->checkState() == Qt::Checked)
      state = QStringLiteral("1");
    else if (item->checkState() == Qt::Unchecked)
      state = QStringLiteral("0");
    aDest.Add(item->text(), state);
  }
}

bool TVZUI::ListBoxMoveItemUp(QListWidget *aLB, int aItemIndex)
{
  return moveItem(aLB, aItemIndex, aItemIndex - 1);
}

bool TVZUI::ListBoxMoveItemDown(QListWidget *aLB, int aItemIndex)
{
  return moveItem(aLB, aItemIndex, aItemIndex + 1);
}

bool TVZUI::ListBoxMoveSelectedItemUp(QListWidget *aLB)
{
  return aLB && ListBoxMoveItemUp(aLB, aLB->currentRow());
}

bool TVZUI::ListBoxMoveSelectedItemDown(QListWidget *aLB)
{
  return aLB && ListBoxMoveItemDown(aLB, aLB->currentRow());
}

// "%s" wins: each one is replaced and a "%1" beside it stays. A format with neither comes back
// unchanged, without aText.
QString TVZUI::FormatWithText(const QString &aFormat, const QString &aText)
{
  QString r = aFormat;
  if (r.contains(QLatin1String("%s")))
    return r.replace(QLatin1String("%s"), aText);
  if (r.contains(QLatin1String("%1")))
    return r.arg(aText);
  return r;
}

void TVZUI::ListAddItemCheckDup(const QString &aInputBoxCaption, const QString &aInputBoxMsg,
                                const QString &aInputBoxDefault, const QString &aDupMsg, QListWidget *aList)
{
  const QString text = InputBox(aInputBoxCaption, aInputBoxMsg, aInputBoxDefault);
  // InputBox returns the default on cancel, so cancelling and accepting the default unchanged look
  // alike, and neither adds anything.
  if (text == aInputBoxDefault)
    return;
  if (inList(aList, text))
    CustomMessageDlg(FormatWithText(aDupMsg, text), mtInformation, mbOK);
  else
    aList->addItem(text);
}

void TVZUI::ListDeleteItem(const QString &aConfirmMsg, QListWidget *aList, int aListItemIndex)
{
  if (!aList || aListItemIndex < 0 || aListItemIndex >= aList->count())
    return;
  // Only Yes deletes. takeItem hands the item over to the caller, so it has to be deleted here.
  if (CustomMessageDlg(FormatWithText(aConfirmMsg, aList->item(aListItemIndex)->text()), mtConfirmation,
                       mbYes | mbNo | mbCancel) == mrYes)
    delete aList->takeItem(aListItemIndex);
}

void TVZUI::ListEditItem(const QString &aInputBoxCaption, const QString &aInputBoxMsg, const QString &aDupMsg,
                         QListWidget *aList, int aListItemIndex)
{
  if (!aList || aListItemIndex < 0 || aListItemIndex >= aList->count())
    return;
  const QString old = aList->item(aListItemIndex)->text();
  const QString text = InputBox(aInputBoxCaption, aInputBoxMsg, old);
  if (text == old)
    return;
  // The item's own row is excluded, or a change of case would count as a duplicate of itself.
  if (inList(aList, text, aListItemIndex))
    CustomMessageDlg(FormatWithText(aDupMsg, text), mtInformation, mbOK);
  else
    aList->item(aListItemIndex)->setText(text);
}

void TVZUI::UpdateStatusBar(QStatusBar *aSB, int aPanelIndex, const QString &aPanelText)
{
  if (!aSB)
    return;
  // Panels are numbered among the bar's direct child labels; labels inside other child widgets do
  // not count. An index without a panel is ignored.
  const QList<QLabel *> panels = aSB->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
  if (aPanelIndex >= 0 && aPanelIndex < panels.size())
    panels.at(aPanelIndex)->setText(aPanelText);
}

void TVZUI::CenterForm(QWidget *aForm)
{
  if (!aForm)
    return;
  QScreen *screen = aForm->screen() ? aForm->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The available area leaves out space the desktop reserves, such as task bars, and may not start
  // at 0. In an area 1920 wide from 0, a frame 800 wide goes to x = 960 - 400 = 560.
  const QRect area = screen->availableGeometry();
  aForm->move(area.left() + area.width() / 2 - aForm->frameGeometry().width() / 2,
              area.top() + area.height() / 2 - aForm->frameGeometry().height() / 2);
}

QString TVZUI::InputBox(const QString &aCaption, const QString &aPrompt, const QString &aDefault)
{
  // A hook replaces the dialog completely and its result is returned as it is; setting an empty
  // hook brings the dialog back.
  if (inputHook())
    return inputHook()(aCaption, aPrompt, aDefault);
  bool ok = false;
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), aCaption, aPrompt, QLineEdit::Normal, aDefault, &ok);
  return ok ? text : aDefault;
}

void TVZUI::SetInputBoxHook(TInputBoxHook aHook)
{
  inputHook() = std::move(aHook);
}
