#pragma once

#include "VZLDAPS.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QListWidget;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDblStrList;

// The list, tree, check-list and input-box helpers of TVZ that work on
// widgets, kept apart so that the core library needs no widgets.
class TVZUI
{
public:
  // Item roles the helpers keep their numbers in.
  enum Roles
  {
    ImageIndexRole = 0x0101,
    SelectedIndexRole,
    StateIndexRole,
    // A position kept by ordered records: the move helpers renumber it.
    OrderRole,
  };

  // The images a view's nodes draw by their image index.
  static void SetImageList(QAbstractItemView *aView, const QList<QIcon> &aImages);

  static QTreeWidgetItem *AddNodeToTreeList(QTreeWidget *aTree, const QStringList &aValues, int aImageIndex,
                                            int aSelectedIndex, int aStateIndex, int aFirstColumn = 0);
  static QTreeWidgetItem *AddChildNodeToTreeList(QTreeWidgetItem *aParent, const QStringList &aValues,
                                                 int aImageIndex, int aSelectedIndex, int aStateIndex,
                                                 int aFirstColumn = 0);
  // Lays out a directory tree: short name, full DN, class.
  static void LoadLDAPTree(QTreeWidget *aTree, const TLDAPTreeNodes &aNodes);

  // Items := L1; L2 "0" unchecked, anything else checked, "2" also disabled.
  static void FillCheckListBox(QListWidget *aCLB, const TDblStrList &aSource);
  // Checks every item whose entry in aSource is not "0".
  static void FillCheckListBox(QListWidget *aCLB, const QStringList &aSource);
  // L1 := items; L2 := "1" checked, "0" unchecked, "2" disabled; a partly
  // checked item keeps its initial state.
  static void GetInfoFromCheckListBox(QListWidget *aCLB, TDblStrList &aDest, const QStringList &aInitCheckStateList);

  static bool ListBoxMoveItemUp(QListWidget *aLB, int aItemIndex);
  static bool ListBoxMoveItemDown(QListWidget *aLB, int aItemIndex);
  static bool ListBoxMoveSelectedItemUp(QListWidget *aLB);
  static bool ListBoxMoveSelectedItemDown(QListWidget *aLB);

  static void ListAddItemCheckDup(const QString &aInputBoxCaption, const QString &aInputBoxMsg,
                                  const QString &aInputBoxDefault, const QString &aDupMsg, QListWidget *aList);
  static void ListDeleteItem(const QString &aConfirmMsg, QListWidget *aList, int aListItemIndex);
  static void ListEditItem(const QString &aInputBoxCaption, const QString &aInputBoxMsg, const QString &aDupMsg,
                           QListWidget *aList, int aListItemIndex);

  // The text of the status bar's panel (its labels, in order).
  static void UpdateStatusBar(QStatusBar *aSB, int aPanelIndex, const QString &aPanelText);
  // Centres the window on its screen.
  static void CenterForm(QWidget *aForm);

  // An input box: the text typed, or aDefault when cancelled.
  static QString InputBox(const QString &aCaption, const QString &aPrompt, const QString &aDefault);
  // Takes the place of the input box (tests).
  using TInputBoxHook = std::function<QString(const QString &aCaption, const QString &aPrompt, const QString &aDefault)>;
  static void SetInputBoxHook(TInputBoxHook aHook);
  // "%s" (or "%1") of aFormat replaced by aText.
  static QString FormatWithText(const QString &aFormat, const QString &aText);
};
