/*
 * Shows a log file in a window with one sortable table per group, or a centred text when there is
 * nothing to list. OpenLogFile loads the file through the reader, then either shows the error or
 * lets showGroups rebuild the tabs from the reader's groups. RefreshLog takes the same path with
 * the reader's own file name. The central stack switches between the tabs and the text, and the
 * name kept as tab data links a tab to its group across a rebuild.
 */
#include "LogViewer.h"

#include "WinUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace {

// A free function has no tr() of the class, so the translation context is named here.
QString caption()
{
  return QCoreApplication::translate("TfrmLogViewer", "Log Viewer");
}

} // namespace

TfrmLogViewer::TfrmLogViewer(QWidget *aParent) : QMainWindow(aParent)
{
  setObjectName(QStringLiteral("frmLogViewer"));
  setWindowTitle(caption());
  resize(900, 520);
  createWidgets();
  createActions();
  connectSignals();
  // With no file loaded there is nothing to read again; OpenLogFile enables the action once it is
  // given a name.
  fRefresh->setEnabled(false);
  showState(tr("Open a log file to see its entries."));
}

void TfrmLogViewer::createWidgets()
{
  fStack = new QStackedWidget(this);
  fTabs = new QTabWidget(fStack);
  fTabs->setObjectName(QStringLiteral("tabGroups"));
  fTabs->setDocumentMode(true);
  fState = new QLabel(fStack);
  fState->setObjectName(QStringLiteral("lblState"));
  fState->setAlignment(Qt::AlignCenter);
  fState->setWordWrap(true);
  fState->setMargin(24);
  fStack->addWidget(fTabs);
  fStack->addWidget(fState);
  setCentralWidget(fStack);
  fStatus = new QLabel(this);
  fStatus->setObjectName(QStringLiteral("lblStatus"));
  statusBar()->addWidget(fStatus, 1);
}

void TfrmLogViewer::createActions()
{
  fOpen = new QAction(tr("&Open..."), this);
  fOpen->setObjectName(QStringLiteral("actOpen"));
  fOpen->setShortcut(QKeySequence::Open);
  fRefresh = new QAction(tr("&Refresh"), this);
  fRefresh->setObjectName(QStringLiteral("actRefresh"));
  fRefresh->setShortcut(QKeySequence(Qt::Key_F5));
  fRefresh->setToolTip(tr("Read the log file again (F5)"));
  fExit = new QAction(tr("E&xit"), this);
  fExit->setObjectName(QStringLiteral("actExit"));
  fExit->setShortcut(QKeySequence::Quit);

  QMenu *file = menuBar()->addMenu(tr("&File"));
  file->addAction(fOpen);
  file->addAction(fRefresh);
  file->addSeparator();
  file->addAction(fExit);

  QToolBar *bar = addToolBar(tr("Log"));
  bar->setObjectName(QStringLiteral("tbLog"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(fOpen);
  bar->addAction(fRefresh);
}

void TfrmLogViewer::connectSignals()
{
  connect(fOpen, &QAction::triggered, this, &TfrmLogViewer::chooseFile);
  connect(fRefresh, &QAction::triggered, this, &TfrmLogViewer::RefreshLog);
  connect(fExit, &QAction::triggered, this, &QWidget::close);
}

// Null for an index without a tab, because QTabWidget::widget returns null there and the cast
// passes it on.
QTableView *TfrmLogViewer::GroupView(int aIndex) const
{
  return qobject_cast<QTableView *>(fTabs->widget(aIndex));
}

bool TfrmLogViewer::OpenLogFile(const QString &aFileName)
{
  QString error;
  const bool ok = fReader.Load(aFileName, error);
  // This follows the name and not the outcome, so Refresh stays available after a failed load.
  fRefresh->setEnabled(!aFileName.isEmpty());
  const QString name = QFileInfo(aFileName).fileName();
  setWindowTitle(name.isEmpty() ? caption() : caption() + QStringLiteral(" - ") + name);
  if (!ok) {
    fTabs->clear();
    fModels.clear();
    // The window shows the error before the message box opens, so it keeps telling why it is empty
    // after the box is closed.
    showState(error);
    fStatus->setText(QDir::toNativeSeparators(aFileName));
    TWinUtils::ShowMessage(error);
    return false;
  }
  showGroups();
  return true;
}

bool TfrmLogViewer::RefreshLog()
{
  return OpenLogFile(fReader.FileName());
}

void TfrmLogViewer::showState(const QString &aText)
{
  fState->setText(aText);
  fStack->setCurrentWidget(fState);
}

void TfrmLogViewer::showGroups()
{
  // What the user looked at stays in view across a refresh.
  const QString current = fTabs->currentIndex() >= 0 ? fTabs->tabBar()->tabData(fTabs->currentIndex()).toString()
                                                     : QString();
  // sorts and sortedGroups grow together, one entry per view, so a position found in one is valid
  // in the other.
  std::vector<std::pair<int, Qt::SortOrder>> sorts;
  QStringList sortedGroups;
  for (int i = 0; i < fTabs->count(); ++i)
    if (QTableView *view = GroupView(i)) {
      sortedGroups << fTabs->tabBar()->tabData(i).toString();
      sorts.emplace_back(view->horizontalHeader()->sortIndicatorSection(),
                         view->horizontalHeader()->sortIndicatorOrder());
    }

  // removeTab only detaches the page, hence the delete. The proxy and the model are children of
  // the view and go with it.
  while (fTabs->count() > 0) {
    QWidget *w = fTabs->widget(0);
    fTabs->removeTab(0);
    delete w;
  }
  // The models died with their views, so these pointers must be dropped before the new ones are
  // added.
  fModels.clear();

  for (const TVZLogGroup &group : fReader.Groups()) {
    auto *model = new TVZLogTableModel(this);
    model->SetGroup(group);
    auto *view = new QTableView(fTabs);
    view->setObjectName(QStringLiteral("grid") + group.Name);
    auto *proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(model);
    // Sorting compares the values the model gives for this role, not the displayed text.
    proxy->setSortRole(TVZLogTableModel::SortRole);
    // The view takes over the model from the window. Without this, the models of earlier loads
    // would pile up until the window closes.
    model->setParent(view);
    view->setModel(proxy);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionsClickable(true);
    // Room for the sort arrow beside every title.
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->resizeColumnsToContents();
    // Long texts may not push the other columns out of sight: a column measured at 900 pixels is
    // cut to 360, one of 120 stays. The last column still stretches to fill the view.
    for (int c = 0; c < model->columnCount(); ++c)
      view->setColumnWidth(c, qMin(view->columnWidth(c), 360));
    // Oldest first, as written, until the user sorts.
    const qsizetype was = sortedGroups.indexOf(group.Name);
    // A group that is new since the last load has no saved entry (-1), and a saved section of -1
    // means the user had not sorted it; both take the other branch.
    if (was >= 0 && sorts[size_t(was)].first >= 0) {
      view->sortByColumn(sorts[size_t(was)].first, sorts[size_t(was)].second);
      view->setSortingEnabled(true);
    } else {
      // setSortingEnabled sorts at once by the column the header indicates, so the indicator must
      // be set to no column before it is called.
      view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
      view->setSortingEnabled(true);
    }
    const int tab = fTabs->addTab(view, tr("%1 (%2)").arg(group.Name).arg(group.Entries.size()));
    // The title holds the entry count, as in "Jobs (12)", and may differ after a refresh; the bare
    // name does not change with it.
    fTabs->tabBar()->setTabData(tab, group.Name);
    // If the group viewed before is gone, no tab matches and the first one added stays current.
    if (group.Name.compare(current, Qt::CaseInsensitive) == 0)
      fTabs->setCurrentIndex(tab);
    fModels.push_back(model);
  }
  const QString where = QDir::toNativeSeparators(QFileInfo(fReader.FileName()).absoluteFilePath());
  // A log without groups is no failure: the window says so and OpenLogFile still returns true.
  if (fReader.Groups().empty()) {
    showState(tr("The log holds no entries."));
    fStatus->setText(where);
    return;
  }
  fStack->setCurrentWidget(fTabs);
  // tr fills in %n itself and picks the plural form by it, so arg has only the path left to place.
  fStatus->setText(tr("%1 - %n entries", nullptr, fReader.EntryCount()).arg(where));
}

void TfrmLogViewer::chooseFile()
{
  // The file dialog starts in the folder of the current log, or in the home folder before the
  // first one.
  const QString start = fReader.FileName().isEmpty() ? QDir::homePath() : QFileInfo(fReader.FileName()).absolutePath();
  const QString file =
      QFileDialog::getOpenFileName(this, tr("Open Log File"), start, tr("Log files (*.vzl);;All files (*)"));
  // Cancelling gives an empty name and leaves the log on display as it is.
  if (!file.isEmpty())
    OpenLogFile(file);
}
