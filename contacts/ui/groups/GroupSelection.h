#pragma once

#include "GroupMembershipEdit.h"
#include "VZFormRegRdr.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TQVContactData;
class TQVGroup;
class TQVGroupManager;

// Size and place of the group-membership editor.
class TGroupSelectionRegRdr : public TVZFormRegRdr
{
public:
  TGroupSelectionRegRdr() : TVZFormRegRdr(QStringLiteral("frmGroupSelection"), 456, 658) {}
};

class TQVDatamod;
// The modal group-membership editor: every group with a box for
// membership, on a stored contact (contact mode) or on a list of group
// keys its caller keeps (list mode).
class TfrmGroupSelection : public QDialog
{
  Q_OBJECT

public:
  // Column of the group list.
  enum TColumn
  {
    colKey = 0,
    colMember,
    colDescription,
    colType,
    colCreator,
    colModified,
    colCount
  };

  TfrmGroupSelection(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, QWidget *aParent = nullptr);
  ~TfrmGroupSelection() override;

  // Contact mode; false (nothing shown) when the contact is not there.
  bool InitForContact(int aNAKey);
  void InitForList(QStringList *aKeyList);

  const TQVGroupMembershipEdit &Edit() const { return fEdit; }
  // The row of a group key; -1 when not listed.
  int RowOfKey(const QString &aKey) const;

  void BuildList();
  // The commands, callable without the bar.
  void ToggleRow(int aRow);
  void AddGroup(bool aPublic);
  void DeleteGroup();
  void EditGroupName();
  void OpenSelectedGroup();
  // Writes the changes; true when all were written (the editor closes).
  bool SaveAndClose();

  QLabel *lblGroupSelection = nullptr;
  QLabel *lblContactName = nullptr;
  QTreeView *tlGroups = nullptr;
  QStandardItemModel *fModel = nullptr;
  QToolButton *btnAddGroup = nullptr;
  QAction *actAddPublicGroup = nullptr;
  QAction *actAddPrivateGroup = nullptr;
  QPushButton *btnDeleteGroup = nullptr;
  QPushButton *btnEditGroupName = nullptr;
  QPushButton *btnOpen = nullptr;
  QPushButton *btnRefresh = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void done(int aResult) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  void createWidgets();
  void connectSignals();
  void addRow(const TQVGroup *aGroup);
  QString focusedKey() const;
  QString focusedDescription() const;
  QStringList groupOrder() const;
  TQVGroup *groupOfKey(const QString &aKey) const;
  void restoreLayout();
  void storeLayout();

  TQVGroupManager *fGroupMan = nullptr;
  int fGroupSelectionMode = TQVGroupMembershipEdit::gsmContact;
  std::unique_ptr<TQVContactData> fContact;
  TQVGroupMembershipEdit fEdit;
  TGroupSelectionRegRdr GroupSelectionRegRdr;
  bool fFilling = false;
};

// Entry points: contact mode on a stored contact (nothing opens for a key
// with no contact), and list mode on the caller's key list, which holds the
// checked keys after "&Save" and is left alone on "&Cancel".
void ShowGroupSelection(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, int aNAKey);
void ShowGroupSelectionForList(TQVDatamod &aDatamod, TQVGroupManager *aGroupMan, QStringList &aKeyList);
