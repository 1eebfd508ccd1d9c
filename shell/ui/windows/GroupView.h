#pragma once

#include "QVOptionsSettings.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class TGroupViewRegRdr;
class TQVDatamod;
class TQVGroup;
class TfrmMainGridEV;

// The members of one group in the contact grid, with the commands that act
// on the whole group. Several may be open at once, each a top-level window
// of its own, entered in the open group windows list while it is open.
class TfrmGroupView : public QMainWindow
{
  Q_OBJECT

public:
  // Makes groups and lists their members through aDatamod.
  explicit TfrmGroupView(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmGroupView() override;

  // Binds the window to a group (run before it is shown). A key that is
  // not in the group list is reported and the window stays empty.
  void Bind(int aGRKey);
  int GRKey() const { return fGRKey; }
  TfrmMainGridEV *Grid() const { return frmMainGridEV; }
  // The number of contacts of the grid's result (0 without a result).
  int ContactCount() const;

  void UpdateCommands();
  void UpdateCaption();
  void RefreshGrid();

  // Commands
  void NewPublicGroupClick();
  void NewPrivateGroupClick();
  void AddToGroupClick();
  void RemoveFromGroupClick();
  void ExportClick();
  void PrivateClick();
  void ReportSelectedClick();
  void ReportGroupClick();
  void DocumentMergeClick();
  void EmailSelectedClick();
  void EmailGroupClick();
  void MassEmailGroupClick();
  void MassEmailMembersClick();
  void MassEmailRoleClick();
  void MassFaxGroupClick();
  void CopyGroupToGroupClick();
  void CopyGroupToCallListClick();
  void ContentsClick();
  // Adds contacts (a drop or the picker) and reruns the query.
  void AddContacts(const QList<int> &aNAKeys);

  QComboBox *pedGroups = nullptr;
  QLabel *lblCurrentGroup = nullptr;
  QToolBar *tbMain = nullptr;
  QToolBar *tbGroup = nullptr;
  QToolBar *tbCommands = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  QAction *command(const char *aName) const;
  void groupBoxChanged(int aIndex);
  void enterInRegistry(int aGRKey);
  void leaveRegistry();
  TQVGroup *group() const;
  // True when the grid has rows (the commands that need them say nothing
  // otherwise).
  bool hasRows() const;
  QString barLayoutKey() const;

  int fGRKey = -1;
  bool fShown = false;
  bool fClosed = false;
  std::unique_ptr<TGroupViewRegRdr> GroupViewRegRdr;
  TQVDatamod *fDatamod;
  TfrmMainGridEV *frmMainGridEV = nullptr;
};

// Shows a new group window for the key (even when one is open for it).
TfrmGroupView *OpenGroupView(int aGRKey);
// Brings an open group window of the key to the front; false when none.
bool FrontGroupView(int aGRKey);
// The call-list window of the key, entered in the list of open call lists.
void OpenCallListView(int aCLKey);
// Brings an open call-list window of the key to the front; false when none.
bool FrontCallListView(int aCLKey);
// The name of the main grid's default group (mode 1) or filter (mode 2),
// and of a group; empty when unknown.
QString DefaultGroupFilterName(TDefaultGFMode aMode, int aKey);
QString GroupNameOfKey(int aGroupKey);
