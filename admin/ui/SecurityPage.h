#pragma once

#include "RightsUtil.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QGroupBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TLDAPSettingsStore;
class TQVDatamod;
class TQVRootAccess;
class TQVRootRights;
class TfrmBrowseDir;

// The Security page: the default rights of every area, the directory, and
// the assigned and inherited rights of the chosen directory entry.
class TfrmSecurity : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmSecurity(TLDAPSettingsStore *aStore = nullptr, QWidget *aParent = nullptr);
  ~TfrmSecurity() override;

  // Binds the directory browser and fills the default rights; false (with
  // the message shown) when the directory could not be reached.
  bool InitFrame(TQVDatamod *aDatamod);
  void EnableComponents();
  void DisableComponents();
  void FillDefaultRightsTree();
  void ShowDirectoryEntryRights();
  void AddRight();
  void DeleteRights();
  void DeleteAllRights();
  void EditDefaultRights(QTreeWidgetItem *aItem);
  void EditAssignedRight(const QModelIndex &aIndex);
  void EditGenFeatureRight(const QModelIndex &aIndex);
  // Selects a directory entry by its DN and shows its rights.
  bool SelectEntry(const QString &aDN);
  QString EntryDN() const;
  TQVRootAccess *RootAccess() const { return fRootAccess.get(); }

  // The dialogs; tests answer in their place.
  std::function<bool(const QString &, TQVNewRightsResult &)> NewRightsFn;
  std::function<bool(const QString &, int, int &)> EditDefaultFn;
  std::function<bool(const QString &, const QString &, int &, TQVRootRights *)> EditAssignedFn;

  QTreeWidget *tlRootRights = nullptr;
  TfrmBrowseDir *frmBrowseDir = nullptr;
  QTreeView *tlGFar = nullptr;
  QTreeView *tlAssignedRights = nullptr;
  QTreeWidget *tlInheritedRights = nullptr;
  QStandardItemModel *GFModel = nullptr;
  QStandardItemModel *AssignedModel = nullptr;
  QGroupBox *gbInherited = nullptr;
  QPushButton *btnAdd = nullptr;
  QPushButton *btnDelete = nullptr;

private:
  void createWidgets();
  void clearEntryLists();
  void fillEntryLists();
  void setEntryListsEnabled(bool aEnabled);
  TQVRootRights *categoryRoot(const QString &aCategory) const;
  QStandardItem *cell(QStandardItemModel *aModel, const QModelIndex &aIndex, int aColumn) const;

  TQVDatamod *fDatamod = nullptr;
  std::unique_ptr<TQVRootAccess> fRootAccess;
  QWidget *fActiveTree = nullptr;
  QStandardItem *fCANode = nullptr;
  QStandardItem *fGroupNode = nullptr;
  QStandardItem *fPropNode = nullptr;
  QStandardItem *fHistNode = nullptr;
  QStandardItem *fEventsNode = nullptr;
  QStandardItem *fGFDMUNode = nullptr;
  QStandardItem *fGFPrintingNode = nullptr;
  QStandardItem *fGFRemoteSyncNode = nullptr;
};
