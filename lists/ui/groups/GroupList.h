#pragma once

#include "QVGroup.h"

#include <QCoreApplication>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TQVDBDataFiller;

// The flat list of a database's groups or call lists, one row per group
// or call list. Bound to a call-list list it also offers the call-list
// commands in a context menu, and a double click or Enter opens the call
// list.
class TfrmGroupList : public QWidget
{
  Q_OBJECT

public:
  enum TColumn { tlcGRKey = 0, tlcGroupDescription, tlcGroupType, tlcCreator, tlcModificationDate };

  explicit TfrmGroupList(QWidget *aParent = nullptr);
  ~TfrmGroupList() override;

  // Binds a group list or a call-list list (not owned) and fills the tree.
  void InitFrame(TQVGroupList *aGroupList);
  TQVGroupList *GroupList() const { return fGroupList; }
  bool IsCallListList() const;
  // Reloads the bound list for the current user, then fills the tree.
  void RefreshList();
  void FillTree();
  // Adds a row for a group or call list; nullptr for none.
  QTreeWidgetItem *AddGroupToTreeList(TQVGroup *aGroup);
  // The focused row's key, -1 without one; its description, empty without.
  int GetSelectedGroup() const;
  QString GetSelectedGroupName() const;
  // Focuses the row of a key; false (nothing focused) when no row has it.
  bool FocusGroup(int aGRKey);
  int RowCount() const;

  static QString GroupTypeText(TQVGroupType aType);

  // Call-list commands on the focused row.
  void OpenCL();
  void PrintCL();
  void DMUCL();
  void EmailCL();
  void MassMailCL();
  void MassFaxCL();
  void ExportCL();
  void DeleteCL();
  void AddPublicCL();
  void AddPrivateCL();
  void EditCLName();

  QTreeWidget *tlGroups = nullptr;
  QMenu *pmCallList = nullptr;

Q_SIGNALS:
  // The rows changed (fill, add, delete).
  void RowsChanged();

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void createCallListMenu();
  void addedCallList(TQVCallList *aCallList);
  // The keys of the focused call list's members (row security applied).
  bool focusedCallListKeys(QStringList &aKeys, int &aKey);

  TQVGroupList *fGroupList = nullptr;
};
