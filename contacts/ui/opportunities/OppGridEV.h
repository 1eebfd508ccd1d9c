#pragma once

#include "OppGridRules.h"
#include "OppGridView.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QMenu;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolButton;
class QTreeView;
class TExecuteOppEV;
class TOppGridRowModel;
class TQVADOConnection;
class TQVGridModel;
class TQVRegRdr;

// The sections of the extended view, by their stored names.
enum TOppEVSection { oesDetails = 0, oesProperties = 1, oesPhone = 2, oesAddress = 3, oesHistory = 4 };

class TQVDatamod;
struct TQVRecords;
// Opportunities across all contacts the user may read, one page at a time,
// coloured by the age of their status, with the focused one's details
// beside them and the actions on the selected rows.
class TfrmOppGridEV : public TQVOppGridView
{
  Q_OBJECT

public:
  TfrmOppGridEV(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmOppGridEV() override;

  void Init() override;
  void ActivateDBComps() override;
  void RefreshGrid() override;
  void FreeDBActions() override;
  void ReleaseConnection() override;
  void RunQuickFilter(const QString &aFrom, const QString &aWhere) override;
  void RunFilterSQLText(const QString &aFilterSQLText) override;
  void SetEIEmail(const QString &aEmails) override { fEIEmail = aEmails; }
  const QString &EIEmail() const { return fEIEmail; }
  void SetExtendedViewVisible(bool aVisible) override;
  void InitEV() override;
  void ActivateEVComps() override;

  int OOKey() const override;
  int NAKey() const override;
  int SelectedCount() const override;
  int RecordCount() override;
  void SetContactSort(int aIndex);
  void EnableComponents();
  void DisableComponents();
  void EmailSelectedContacts() {}

  void ExportOpps() override;
  void DMUOpps() override;
  void PrintSelectedOpportunities() override;
  void AddSelectedOppsToGroup() override;
  void AddSelectedOppsToCallList() override;
  void DeleteSelectedOpps() override;
  void OpenOpportunity() override;
  void EmailOpportunity() override;
  void ScheduleTask() override;
  void ScheduleAppt() override;
  void AssignTask() override;
  void AssignAppt() override;
  void ReceiveCall() override;
  void PlaceCall() override;
  void DialOpportunity();
  // "&Go" with the action box's item.
  void RunAction();

  TOppGridSearchOn SearchOn() const { return fSearchOn; }
  const QString &QFSQLFrom() const { return fQFSQLFrom; }
  const QString &QFSQLWhere() const { return fQFSQLWhere; }
  // The statement the next run sends (with its order).
  TOppGridStatement Statement() const;
  // Queries run so far, for the hosts' tests.
  int QueriesRun() const { return fQueriesRun; }
  TQVGridModel *Model() const { return fModel.get(); }
  // The rows the actions work on: the selected ones, or the focused one.
  QList<TOppGridRow> SelectedRows() const;
  // The colours of a row, as painted; false when it keeps the grid's own.
  bool RowColours(int aRow, QColor &aBack, QColor &aText) const;
  bool SectionShown(TOppEVSection aSection) const;

  QComboBox *pedSort = nullptr;
  QCheckBox *cedShowCompleted = nullptr;
  QComboBox *pedAction = nullptr;
  QToolButton *sbtnGo = nullptr;
  QSplitter *splMain = nullptr;
  QTableView *gridOpp = nullptr;
  QSplitter *pnlEVLeft = nullptr;
  QTableWidget *vgDetails = nullptr;
  QTableView *inspecProp = nullptr;
  QTreeView *tlPhone = nullptr;
  QTreeView *tlAddr = nullptr;
  QTextEdit *reHistory = nullptr;
  QMenu *pmGrid = nullptr;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void createPopup();
  void pedSortChange(int aIndex);
  void cedShowCompletedClick();
  void setupColumns();
  void runQuery();
  int keyOf(int aRow, const char *aField) const;
  int currentRow() const;
  QWidget *section(TOppEVSection aSection) const;
  QStringList selectedOOKeys() const;
  bool wheelMovesSelection(int aDelta);

  TOppGridSearchOn fSearchOn = ogsoDisplayName;
  TOppGridSearchOn fPrevSearchOn = ogsoNone;
  QString fQFSQLFrom;
  QString fQFSQLWhere;
  QString fEIEmail;
  bool fUseMetaFields = true;
  bool fFilling = false;
  int fQueriesRun = 0;
  std::unique_ptr<TQVRegRdr> fRegRdr;
  std::unique_ptr<TQVGridModel> fModel;
  TQVADOConnection *fModelCon = nullptr;
  TOppGridRowModel *fRows = nullptr;
  QStandardItemModel *fPropModel = nullptr;
  QStandardItemModel *fPhoneModel = nullptr;
  QStandardItemModel *fAddrModel = nullptr;
  std::unique_ptr<TExecuteOppEV> oppEV;
};
