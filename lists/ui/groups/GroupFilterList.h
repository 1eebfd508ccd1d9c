#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TQVFilter;
class TQVGroup;

class TQVDatamod;

// One flat list of every group and saved filter the current user can see,
// with the commands that act on one of them (open, rename, add a group,
// create a filter, export, print, document merge, delete, refresh). Rows
// of contacts dropped on a group row join that group.
class TfrmGroupFilterList : public QWidget
{
  Q_OBJECT

public:
  enum TColumn {
    tlcGRKey = 0,
    tlcGroupFilter,
    tlcGroupName,
    tlcPublicPrivate,
    tlcCreator,
    tlcModificationDate
  };

  // aName: the component name; the tree's column layout is kept under it.
  TfrmGroupFilterList(TQVDatamod &aDatamod, QWidget *aParent = nullptr,
                      const QString &aName = QStringLiteral("frmGroupFilterList"));
  ~TfrmGroupFilterList() override;

  // Reloads the groups and filters and rebuilds the tree.
  void FillGroupFilterList();
  QTreeWidgetItem *AddGroupToTreeList(TQVGroup *aGroup, const QString &aKindCode, int aImage,
                                      const QString &aTypeText);
  // A group's kind code ("10" private, "11" public), image and type text.
  static void SetPublicPrivateAndImageIndex(const TQVGroup *aGroup, QString &aKindCode, int &aImage,
                                            QString &aTypeText);
  // Adds a group's row and makes it the only selected, focused row.
  void AddNewGroupRow(TQVGroup *aGroup);
  bool IsSelectedNodeAGroup() const;
  bool IsSelectedNodeAFilter() const;
  // The key of the focused row; -1 without one or for a key that is no
  // number.
  int SelectedKey() const;
  int RowCount() const;

  void OpenGroupFilter();
  void EditGroupFilterName();
  void AddPublicGroup();
  void AddPrivateGroup();
  void ExportGroupFilter();
  void PrintGroupFilter();
  void DMUGroupFilter();
  void MassMailGroupFilter();
  void MassFaxGroupFilter();
  void DeleteGroupFilter();

  QTreeWidget *tlGroups = nullptr;
  QMenu *pmGroupFilter = nullptr;

Q_SIGNALS:
  void RowsChanged();

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  void createWidgets();
  void createMenu();
  QTreeWidgetItem *addFilterRow(TQVFilter *aFilter);
  // The kind code of a row read as a number: 10/11 group, 20/21 filter.
  static int kindOf(const QTreeWidgetItem *aRow);
  // The contact keys of the focused group or filter; false for neither.
  bool focusedKeys(QStringList &aKeys);
  void massMail(bool aFaxMode);
  QTreeWidgetItem *groupRowAt(const QPoint &aViewportPos) const;
  void dropContacts(QTreeWidgetItem *aRow, const QList<int> &aKeys);

  QString fLayoutKey;
};
