#pragma once

#include "VZLogReader.h"

#include <QMainWindow>
#include <vector>

class QAction;
class QLabel;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QTableView;

// The log viewer: every group of one log file on a tab of its own, the
// group's column titles over its entries, sortable by any column. Refresh
// (F5) reads the file again and keeps the tab and the sort order.
class TfrmLogViewer : public QMainWindow
{
  Q_OBJECT
public:
  explicit TfrmLogViewer(QWidget *aParent = nullptr);

  // Shows the file; a missing or damaged file is reported through
  // TWinUtils::ShowMessage and leaves the window showing why. False then.
  bool OpenLogFile(const QString &aFileName);
  bool RefreshLog();

  const TVZLogReader &Reader() const { return fReader; }
  QTableView *GroupView(int aIndex) const;

private:
  void createWidgets();
  void createActions();
  void connectSignals();
  void showGroups();
  void showState(const QString &aText);
  void chooseFile();

  TVZLogReader fReader;
  QStackedWidget *fStack = nullptr;
  QTabWidget *fTabs = nullptr;
  QLabel *fState = nullptr;
  QLabel *fStatus = nullptr;
  QAction *fOpen = nullptr;
  QAction *fRefresh = nullptr;
  QAction *fExit = nullptr;
  std::vector<TVZLogTableModel *> fModels;
};
