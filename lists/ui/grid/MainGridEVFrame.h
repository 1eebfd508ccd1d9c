#pragma once

#include "QVFilter.h"
#include "QVSQL.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QMenu;
class QToolButton;
class QPlainTextEdit;
class QSplitter;
class TMainGridEVPanels;
class QTableView;
class TQVADOConnection;
class TQVGridModel;
class TQVRegRdr;
class TMainGridCaptions;

// What the main grid shows: nothing, all contacts, one group, one filter.
enum TMainGridMode { mgmNone = 0, mgmMainForm = 1, mgmGroupView = 2, mgmFilterView = 3 };

class TQVDatamod;
struct TQVRecords;
// The reusable list of contacts: a read-only grid over the data module's
// list query, read one page at a time, with its sort box and the switch
// for inactive contacts. Hosts set the view (all contacts, a group, a
// filter) and call ActivateDbComps.
class TfrmMainGridEV : public QWidget
{
  Q_OBJECT

public:
  // Opens a contact (key, tab name, opportunity key); the host supplies it.
  using TOpenContact = std::function<void(int aKey, const QString &aTabName, int aOppKey)>;

  // The user's effective rights on a contact; by default the data
  // module's. Tests and tools put their own in place; empty restores it.
  using TRightsSource = std::function<int(int aNAKey)>;
  static void SetRightsSource(TRightsSource aSource);
  // The user's effective rights on a contact from that source.
  static int ContactRights(int aNAKey);

  TfrmMainGridEV(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmMainGridEV() override;

  TMainGridMode ViewMode() const { return fViewMode; }
  void SetViewMode(TMainGridMode aValue) { fViewMode = aValue; }
  TMainGridContactFilter ContactFilter() const { return fContactFilter; }
  TMainGridSearchOn SearchOn() const { return fSearchOn; }
  void SetSearchOn(TMainGridSearchOn aValue) { fSearchOn = aValue; }
  TMainGridSearchOn PrevSearchOn() const { return fPrevSearchOn; }
  void SetPrevSearchOn(TMainGridSearchOn aValue) { fPrevSearchOn = aValue; }
  int GRKey() const { return fGRKey; }
  void SetGRKey(int aValue) { fGRKey = aValue; }
  const QString &FilterSQLText() const { return fFilterSQLText; }
  void SetFilterSQLText(const QString &aValue) { fFilterSQLText = aValue; }
  TQVFilterOutput FilterOutput() const { return fFilterOutput; }
  void SetFilterOutput(TQVFilterOutput aValue) { fFilterOutput = aValue; }
  bool SeenAllContacts() const { return fSeenAllContacts; }
  bool SeenDefaultGF() const { return fSeenDefaultGF; }
  bool GridMode() const { return fGridMode; }
  void SetGridMode(bool aValue) { fGridMode = aValue; }
  bool GridRefresh() const { return fRefresh; }
  // The caption SetupGrid gives the view.
  const QString &Caption() const { return fCaption; }

  void SetOpenContact(TOpenContact aOpenContact) { fOpenContact = std::move(aOpenContact); }

  void SetupGrid(int aMainViewIndex, int aContactFilter);
  bool SelectDefaultGF();
  void ActivateDbComps();
  void RefreshGrid();
  void FreeDBActions();
  // Lets go of the rows and of the connection they were read through; the
  // next activation reads through the connection open then.
  void ReleaseConnection();
  // Every grid lets go of its connection. The program runs this before the
  // data module closes a connection, so that no grid pages through a freed
  // one afterwards.
  static void ReleaseAllConnections();
  // A contact was saved in its window: every grid showing rows re-reads
  // them (and its side pane), staying on the row the user stood on.
  static void ContactSaved();
  // Re-runs the query and goes back to the row of the contact shown
  // before, when it is still among the rows read.
  void RefreshKeepingRow();
  // Selects and shows the row of the contact among the rows read; false
  // when it is not there.
  bool SelectContact(int aNAKey);
  void SearchOnDisplayName();
  void SearchOnFirstName();
  void SearchOnLastName();
  void SearchOnCompany();
  void SetContactFilter(int aContactFilterIndex);
  void SetContactSort(int aContactSort);
  void SetEVModeByReg();
  void SetMultiSelectModeByReg();
  // Refills the extended view for the current row (when it shows).
  void RefreshExtendedView();
  // Width of the extended view beside the grid.
  int EVWidth() const;
  void SetEVWidth(int aWidth);
  void UseFieldNameDescriptions();
  // Shares the width among the name columns while the user has not sized
  // them; once sized (or given a layout), the user's widths stay.
  void AutoFitColumns();
  // The column layout the user made, as the header saves it; empty while
  // the columns fit themselves. A layout given here is applied to every
  // result from now on.
  QByteArray ColumnLayout() const;
  void SetColumnLayout(const QByteArray &aLayout);
  // The key of the current row; -1 without a usable result.
  int NAKey() const;
  // The number of selected rows, and of every row of the result (not only
  // of those read so far); 0 without a result.
  int SelectedCount() const;
  int RecordCount();
  // The number of every row for the status bar: -1 while it is not known.
  // Counting reads the whole result, so it waits until the user sees the
  // rows and then runs on a connection of its own while the grid goes on
  // answering; RecordCountKnown follows once the number is known. A new
  // result stops a count still running.
  int PaintedRecordCount();
  TQVGridModel *Model() const { return fModel.get(); }

  // Commands on the listed contacts, for the popup, the action box and
  // the hosts' menus. Each says so when what it needs is not part of this
  // program.
  void CopyGroupToGroup(int aGRKey = -1); // -1: the user picks the group
  void CopyGroupToCallList();
  void ViewCurrentContactComments();
  void PrintSelectedContacts();
  void DMUSelectedContacts();
  void MassEmailSelectedContacts();
  void MassFaxSelectedContacts();
  void MassEmailContacts();
  void CreateOpportunity();
  void EmailSelectedContacts();
  void AddSelectedContactsToGroup();
  void AddSelectedContactsToCL();
  void MergeSelectedContats();
  void MergeContacts();
  void DeleteSelectedContacts();
  void ExportContacts();
  void ExportHistory();
  // Runs an item of the action box (as choosing it, or "&Go").
  void RunAction(int aIndex);
  // Keys of the selected rows in selection order, and of every row of the
  // result in its order (false when the result could not be read).
  QStringList SelectedKeys() const;
  bool AllKeys(QStringList &aKeys);
  // Sets the popup's enabled items for the selection, as opening it does.
  void UpdatePopupForSelection();

  QComboBox *pedSort = nullptr;
  QCheckBox *cedShowInactive = nullptr;
  QPlainTextEdit *pnlGridGuide = nullptr;
  QTableView *gridMain = nullptr;
  QSplitter *Splitter1 = nullptr;
  QComboBox *pedAction = nullptr;
  QToolButton *sbtnGo = nullptr;
  QMenu *pmGrid = nullptr;
  TMainGridEVPanels *pnlExtended = nullptr;

Q_SIGNALS:
  // The rows changed (a new query ran).
  void RowsChanged();
  // The number of every row that PaintedRecordCount waited for is known.
  void RecordCountKnown();
  // A new result's first screen is on the screen.
  void ResultPainted();

protected:
  void resizeEvent(QResizeEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void createGridPopup();
  int keyOfRow(int aRow) const;
  void copyKeysToGroup(int aGRKey);
  void connectSignals();
  void pedSortChange(int aIndex);
  void cedShowInactiveClick();
  void setupColumns();
  void openCurrent();
  bool wheelMovesSelection(int aDelta);
  // Typing in a column searches it over the whole result; Ctrl+Down and
  // Ctrl+Up go to the next and previous match. True when the key was a
  // search key.
  bool searchKey(QKeyEvent *aKey);
  // Ctrl+End: the last contact of the whole result.
  void goToLastRow();
  bool searchFrom(const QString &aText, int aFrom, bool aForward);
  int searchColumn() const;
  void setContactFilterValue(TMainGridContactFilter aValue);

  TMainGridMode fViewMode = mgmNone;
  TMainGridContactFilter fContactFilter = mgcfAll;
  TMainGridSearchOn fSearchOn = mgsoDisplayName;
  TMainGridSearchOn fPrevSearchOn = mgsoNone;
  int fGRKey = -1;
  QString fFilterSQLText;
  TQVFilterOutput fFilterOutput = qvfoContacts;
  bool fSeenAllContacts = false;
  bool fSeenDefaultGF = false;
  bool fGridMode = false;
  bool fRefresh = false;
  // A new result not painted yet; a status-bar count waiting for it.
  bool fPaintPending = false;
  bool fCountAfterPaint = false;
  // While a query runs, a moving current row does not refill the panels.
  bool fActivating = false;
  // The user's column layout, kept across results (a new result resets the
  // header); fSizingColumns marks the grid's own sizing.
  QByteArray fColumnLayout;
  bool fUserColumnWidths = false;
  int fSizingColumns = 0;
  QString fCaption;
  // The text typed so far and the column it searches; cleared when the
  // user moves otherwise or a new result comes.
  QString fSearchText;
  int fSearchColumn = -1;
  TOpenContact fOpenContact;
  std::unique_ptr<TQVRegRdr> fQVRegRdr;
  std::unique_ptr<TQVGridModel> fModel;
  TQVADOConnection *fModelCon = nullptr;
  TMainGridCaptions *fCaptions = nullptr;
};
