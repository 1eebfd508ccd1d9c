#include "MainGridEVFrame.h"
#include "internal/MainGridCaptions_p.h"

#include "CustomMsg.h"
#include "GroupPickers.h"
#include "MainGridColumns.h"
#include "MainGridEVPanels.h"
#include "OppGridView.h"
#include "QVContactDragData.h"
#include "IQVListsHost.h"
#include "QVExecuteEV.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVIcons.h"
#include "QVRegRdr.h"
#include "Records.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QList<TfrmMainGridEV *> &liveGrids()
{
  static QList<TfrmMainGridEV *> grids;
  return grids;
}

} // namespace

TfrmMainGridEV::TfrmMainGridEV(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmMainGridEV"));
  liveGrids() << this;
  fQVRegRdr = std::make_unique<TQVRegRdr>();
  createWidgets();
  createGridPopup();
  connectSignals();
  cedShowInactive->setChecked(fQVRegRdr->ShowInactive());
  SetMultiSelectModeByReg();
  SetEVModeByReg();
  pnlGridGuide->setVisible(fQVRegRdr->DisplayGridSearchHelp());
}

TfrmMainGridEV::~TfrmMainGridEV()
{
  liveGrids().removeAll(this);
  fQVRegRdr->SetShowInactive(cedShowInactive->isChecked());
  gridMain->setModel(nullptr);
}

void TfrmMainGridEV::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *top = new QHBoxLayout;
  pedSort = new QComboBox(this);
  pedSort->setObjectName(QStringLiteral("pedSort"));
  pedSort->addItems({tr("Sort on Display Name"), tr("Sort on First Name"), tr("Sort on Last Name"),
                     tr("Sort on Company")});
  pedSort->setToolTip(tr("Change this option to sort on different fields"));
  cedShowInactive = new QCheckBox(tr("Show Inactive Contacts"), this);
  cedShowInactive->setObjectName(QStringLiteral("cedShowInactive"));
  pedAction = new QComboBox(this);
  pedAction->setObjectName(QStringLiteral("pedAction"));
  pedAction->setToolTip(tr("Select an Action and click on Go to peform Action"));
  pedAction->addItems({tr("Save result list to Group"), tr("Save result list to Call List"),
                       tr("Save result list to Filter"), tr("Mass Email result list"), tr("Create Opportunity"),
                       tr("Merge Contacts"), tr("Export Contacts")});
  pedAction->setCurrentIndex(-1);
  pedAction->setPlaceholderText(tr("Select an Action"));
  sbtnGo = new QToolButton(this);
  sbtnGo->setObjectName(QStringLiteral("sbtnGo"));
  sbtnGo->setText(tr("&Go"));
  top->addWidget(pedSort);
  top->addWidget(pedAction);
  top->addWidget(sbtnGo);
  top->addWidget(cedShowInactive);
  top->addStretch(1);
  layout->addLayout(top);
  pnlGridGuide = new QPlainTextEdit(this);
  pnlGridGuide->setObjectName(QStringLiteral("pnlGridGuide"));
  pnlGridGuide->setReadOnly(true);
  pnlGridGuide->setFixedHeight(49);
  pnlGridGuide->setPlainText(tr("To search the grid click on a row under the desired column "
                                "and begin typing.  Ctrl+DownArrow - find the next match, Ctrl+UpArrow - find "
                                "the previous match"));
  layout->addWidget(pnlGridGuide);
  gridMain = new QTableView(this);
  gridMain->setObjectName(QStringLiteral("gridMain"));
  gridMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridMain->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridMain->setAlternatingRowColors(true);
  gridMain->setDragEnabled(true);
  gridMain->setDragDropMode(QAbstractItemView::DragOnly);
  gridMain->verticalHeader()->setDefaultSectionSize(gridMain->fontMetrics().height() + 6);
  // Row numbers mean nothing in a list sorted by name; the selection shows
  // the current row.
  gridMain->verticalHeader()->hide();
  gridMain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  gridMain->setToolTip(tr("Click on desired column and begin typing to search.  Ctrl+DownArrow  - next match, "
                          "Ctrlt+UpArrow - previous match."));
  gridMain->installEventFilter(this);
  gridMain->viewport()->installEventFilter(this);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(2);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(gridMain);
  pnlExtended = new TMainGridEVPanels(fDatamod, this);
  pnlExtended->SetOpenContact([this](int aKey) {
    if (fOpenContact)
      fOpenContact(aKey, QString(), -1);
  });
  Splitter1->addWidget(pnlExtended);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({600, 214});
  layout->addWidget(Splitter1, 1);
  fModel = std::make_unique<TQVGridModel>(nullptr);
  fCaptions = new TMainGridCaptions(this);
  fCaptions->setSourceModel(fModel.get());
  gridMain->setModel(fCaptions);
  // A new result resets the header; the user's widths are taken before and
  // given back after.
  connect(fCaptions, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    if (fUserColumnWidths && gridMain->horizontalHeader()->count() > 0)
      fColumnLayout = gridMain->horizontalHeader()->saveState();
  });
  connect(fCaptions, &QAbstractItemModel::modelReset, this, [this] {
    fSearchText.clear();
    setupColumns();
  });
  connect(gridMain->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int aNewSize) {
    if (fSizingColumns == 0 && !fActivating && aNewSize > 0)
      fUserColumnWidths = true;
  });
  UseFieldNameDescriptions();
}

void TfrmMainGridEV::connectSignals()
{
  connect(pedSort, &QComboBox::currentIndexChanged, this, &TfrmMainGridEV::pedSortChange);
  connect(pedAction, &QComboBox::activated, this, &TfrmMainGridEV::RunAction);
  connect(sbtnGo, &QToolButton::clicked, this, [this] {
    if (pedAction->currentIndex() >= 0)
      RunAction(pedAction->currentIndex());
  });
  connect(cedShowInactive, &QCheckBox::clicked, this, &TfrmMainGridEV::cedShowInactiveClick);
  connect(gridMain, &QTableView::doubleClicked, this, [this] { openCurrent(); });
  // The picture of a row opens that contact's summary.
  connect(gridMain, &QTableView::clicked, this, [this](const QModelIndex &aIndex) {
    if (aIndex.isValid() && aIndex.column() == fModel->FieldIndex(QStringLiteral("NA_PICTURE")))
      if (const int key = fModel->KeyAt(aIndex.row()); key >= 0)
        QVListsHostOrNone().ShowContactSummary(key);
  });
  // A move to another row changes the current row and the selection: the
  // selection is told first, with the current row already moved, and the
  // panels read the contact once, for whichever comes first.
  connect(gridMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // With several rows selected the panels keep the last single contact.
    if (!fActivating && gridMain->selectionModel()->selectedRows().size() <= 1 &&
        pnlExtended->ContactEV()->NAKey() != NAKey())
      RefreshExtendedView();
  });
  // Narrowing a selection back to the focused row shows that row again.
  connect(gridMain->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!fActivating && gridMain->selectionModel()->selectedRows().size() == 1 &&
        pnlExtended->ContactEV()->NAKey() != NAKey())
      RefreshExtendedView();
  });
}

void TfrmMainGridEV::SetupGrid(int aMainViewIndex, int aContactFilter)
{
  const QString product = QStringLiteral("Quorvane - ");
  if (aMainViewIndex == 0) {
    if (aContactFilter == 0) {
      if (fSeenDefaultGF) {
        FreeDBActions();
        fSeenDefaultGF = false;
      }
      fCaption = product + tr("All Contacts");
      fViewMode = mgmMainForm;
      setContactFilterValue(mgcfAll);
      fSeenAllContacts = true;
    } else if (aContactFilter == 1) {
      fCaption = product + fRecords.DBWordOr(2001, "Person");
      fViewMode = mgmMainForm;
      setContactFilterValue(mgcfPerson);
    } else if (aContactFilter == 2) {
      fCaption = product + fRecords.DBWordOr(2002, "Organization");
      fViewMode = mgmMainForm;
      setContactFilterValue(mgcfCompany);
    }
    return;
  }
  if (aMainViewIndex != 1)
    return;
  if (fSeenAllContacts) {
    FreeDBActions();
    fSeenAllContacts = false;
  }
  setContactFilterValue(mgcfAll);
  if (fQVRegRdr->MSGDefaultGFMode() == dgfmNone) {
    const int answer = CustomMessageDlg(tr("No Default Group / Filter has been selected.  Would you ") +
                                            tr("like to select one now?  If you don't select anything ") +
                                            tr("All Contacts will be displayed here instead."),
                                        mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrYes)
      SelectDefaultGF();
  }
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  const TDefaultGFMode mode = fQVRegRdr->MSGDefaultGFMode();
  if (mode == dgfmGroup) {
    fGRKey = fQVRegRdr->MSGDefaultGF();
    TQVGroup *group = filler ? filler->GroupManager()->GroupList()->GroupByKey(fGRKey) : nullptr;
    if (group) {
      fViewMode = mgmGroupView;
      fCaption = product + group->Description();
    } else {
      fViewMode = mgmMainForm;
      CustomMessageDlg(tr("The default Group that you selected has been removed.  You can ") +
                           tr("select a new one by clicking on the Group -- Select Default ") +
                           tr("Group / Filter menu item."),
                       mtInformation, mbOK);
    }
  } else if (mode == dgfmFilter) {
    TQVFilter *filter = filler ? filler->Filters()->FilterByKey(fQVRegRdr->MSGDefaultGF()) : nullptr;
    QString sql, error;
    // A saved filter runs the statement built again from its criteria,
    // never the text stored with it.
    if (filter && fDatamod.FilterSQLTextForRun(filter, sql, error)) {
      fViewMode = mgmFilterView;
      fCaption = product + filter->Description();
      fFilterSQLText = sql;
      fFilterOutput = filter->FilterOutput();
    } else if (filter) {
      // The filter is there but its conditions were refused: say why.
      fViewMode = mgmMainForm;
      CustomMessageDlg(error, mtError, mbOK);
    } else {
      fViewMode = mgmMainForm;
      CustomMessageDlg(tr("The default Filter that you selected has been removed.  You can ") +
                           tr("select a new one by clicking on the Filter -- Select Default ") +
                           tr("Group / Filter menu item."),
                       mtInformation, mbOK);
    }
  } else {
    fViewMode = mgmMainForm;
  }
  fSeenDefaultGF = true;
}

bool TfrmMainGridEV::SelectDefaultGF()
{
  TDefaultGFMode mode = dgfmNone;
  int key = 0;
  if (!SelectDefaultGroupFilter(fDatamod, mode, key))
    return false;
  fQVRegRdr->SetMSGDefaultGFMode(mode);
  fQVRegRdr->SetMSGDefaultGF(key);
  FreeDBActions();
  return true;
}

void TfrmMainGridEV::ActivateDbComps()
{
  if (!fDatamod.DBConnection())
    return;
  if (!fModel || fModelCon != fDatamod.DBConnection()) {
    // Another database: a model over its connection.
    fModelCon = fDatamod.DBConnection();
    auto model = std::make_unique<TQVGridModel>(fModelCon);
    fCaptions->setSourceModel(model.get());
    fModel = std::move(model);
    connect(fModel.get(), &TQVGridModel::TotalCounted, this, [this] {
      // A number counted before its first screen is painted is told once,
      // after that paint, to whoever asked for it meanwhile.
      if (!fCountAfterPaint)
        Q_EMIT RecordCountKnown();
    });
  }
  bool ok = false;
  fActivating = true;
  switch (fViewMode) {
  case mgmMainForm:
    ok = fDatamod.ActivateMainGrid(fContactFilter, cedShowInactive->isChecked(), fRefresh, fSearchOn, fPrevSearchOn,
                                   fModel.get());
    break;
  case mgmGroupView:
    ok = fDatamod.ActivateMainGridGroupView(fGRKey, cedShowInactive->isChecked(), fSearchOn, fModel.get());
    break;
  case mgmFilterView:
    ok = fDatamod.ActivateMainGridFilterView(fFilterSQLText, cedShowInactive->isChecked(), fSearchOn,
                                             fFilterOutput, fModel.get());
    break;
  default:
    fActivating = false;
    return;
  }
  fPrevSearchOn = fSearchOn;
  if (ok) {
    setupColumns();
    AutoFitColumns();
  }
  fActivating = false;
  fPaintPending = ok;
  // A result on the screen has its number shown: the count starts with it,
  // beside the window, so that it is ready about when the first screen is
  // painted instead of a count's time after it. The number still waits for
  // that paint.
  if (ok && gridMain->viewport()->isVisible())
    fModel->CountInBackground();
  RefreshExtendedView();
  Q_EMIT RowsChanged();
}

void TfrmMainGridEV::RefreshGrid()
{
  // The rows are read again; the current row stays on the contact the user
  // was on (a row number would now name another contact), where the new
  // rows still hold it.
  const int key = fModel && fModel->rowCount() > 0 ? NAKey() : -1;
  FreeDBActions();
  ActivateDbComps();
  if (key >= 0)
    SelectContact(key);
}

void TfrmMainGridEV::FreeDBActions()
{
  fModel->Clear();
}

void TfrmMainGridEV::ReleaseConnection()
{
  if (!fModelCon && !fModel->HasQuery())
    return;
  fModel->Clear();
  auto model = std::make_unique<TQVGridModel>(nullptr);
  fCaptions->setSourceModel(model.get());
  fModel = std::move(model);
  fModelCon = nullptr;
  Q_EMIT RowsChanged();
}

void TfrmMainGridEV::ReleaseAllConnections()
{
  for (TfrmMainGridEV *grid : std::as_const(liveGrids()))
    grid->ReleaseConnection();
  TQVOppGridView::ReleaseAll();
}

void TfrmMainGridEV::ContactSaved()
{
  // The saved contact may also have moved in or out of a grid's rows (a new
  // name, another company), so every grid with rows reads them again.
  for (TfrmMainGridEV *grid : std::as_const(liveGrids()))
    if (grid->fModel && grid->fModel->HasQuery())
      grid->RefreshKeepingRow();
}

void TfrmMainGridEV::RefreshKeepingRow()
{
  const int key = NAKey();
  RefreshGrid();
  if (key >= 0)
    SelectContact(key);
}

bool TfrmMainGridEV::SelectContact(int aNAKey)
{
  if (!fModel)
    return false;
  for (int r = 0; r < fModel->rowCount(); ++r)
    if (fModel->KeyAt(r) == aNAKey) {
      // The current index as well as the selection: the commands on "the
      // current contact" read the current row.
      const int column = std::max(0, gridMain->currentIndex().column());
      gridMain->selectionModel()->setCurrentIndex(gridMain->model()->index(r, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      gridMain->scrollTo(gridMain->model()->index(r, 0), QAbstractItemView::PositionAtTop);
      return true;
    }
  return false;
}

int TfrmMainGridEV::NAKey() const
{
  const QModelIndex current = gridMain->currentIndex();
  if (!current.isValid() || !fModel->HasQuery())
    return -1;
  return fModel->KeyAt(current.row());
}

int TfrmMainGridEV::SelectedCount() const
{
  return int(gridMain->selectionModel()->selectedRows().size());
}

int TfrmMainGridEV::RecordCount()
{
  if (!fModel->HasQuery())
    return 0;
  if (fModel->Total() >= 0)
    return fModel->Total();
  // Counting makes every row addressable, which the paging allows.
  fModel->CountRows();
  return fModel->rowCount();
}

int TfrmMainGridEV::PaintedRecordCount()
{
  if (!fModel->HasQuery())
    return 0;
  // A new result's number follows its first screen, whether it is known
  // already or still to be counted.
  if (gridMain->viewport()->isVisible() && fPaintPending) {
    fCountAfterPaint = true;
    gridMain->viewport()->update();
    return -1;
  }
  if (fModel->Total() >= 0)
    return fModel->Total();
  // Rows on the screen, or a grid no one sees: the count runs beside the
  // window, which goes on answering the user meanwhile.
  return fModel->CountInBackground() ? fModel->Total() : -1;
}

void TfrmMainGridEV::openCurrent()
{
  if (fOpenContact)
    fOpenContact(NAKey(), QString(), -1);
}

void TfrmMainGridEV::resizeEvent(QResizeEvent *aEvent)
{
  QWidget::resizeEvent(aEvent);
  AutoFitColumns();
}

bool TfrmMainGridEV::wheelMovesSelection(int aDelta)
{
  // A single selected row moves row by row under the wheel instead of
  // the view scrolling away from it.
  const QModelIndexList selected = gridMain->selectionModel()->selectedRows();
  const QModelIndex current = gridMain->currentIndex();
  if (aDelta == 0 || selected.size() != 1 || !current.isValid() || selected.first().row() != current.row())
    return false;
  const int target = current.row() - (aDelta > 0 ? 1 : -1);
  if (target < 0 || target >= gridMain->model()->rowCount())
    return false;
  gridMain->setCurrentIndex(gridMain->model()->index(target, current.column()));
  gridMain->selectionModel()->select(gridMain->model()->index(target, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return true;
}

void TfrmMainGridEV::goToLastRow()
{
  fSearchText.clear();
  // The view alone would go to the last row read so far, a page further
  // each time. The last contact is read off the other end of the order
  // instead: counting a large result first would cost more the larger it
  // is.
  if (!fModel->HasQuery() || !fModel->ReadTheEnd() || fModel->rowCount() == 0)
    return;
  const int column = qMax(0, gridMain->currentIndex().column());
  const QModelIndex last = gridMain->model()->index(gridMain->model()->rowCount() - 1, column);
  gridMain->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  gridMain->scrollTo(last);
}

bool TfrmMainGridEV::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == gridMain->viewport() && aEvent->type() == QEvent::Paint && fPaintPending) {
    fPaintPending = false;
    // Queued behind the paint under way, so the rows are on the screen
    // before the count is taken.
    QMetaObject::invokeMethod(
        this,
        [this] {
          Q_EMIT ResultPainted();
          if (!fCountAfterPaint || !fModel->HasQuery())
            return;
          fCountAfterPaint = false;
          // Counting a large result takes a while; the rows on the screen
          // stay usable until RecordCountKnown follows.
          if (fModel->CountInBackground())
            Q_EMIT RecordCountKnown();
        },
        Qt::QueuedConnection);
  }
  if (aWatched == gridMain->viewport() && aEvent->type() == QEvent::Wheel)
    if (wheelMovesSelection(static_cast<QWheelEvent *>(aEvent)->angleDelta().y()))
      return true;
  if (aWatched == gridMain->viewport() && aEvent->type() == QEvent::MouseButtonPress)
    fSearchText.clear();
  if (aWatched == gridMain && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      openCurrent();
      gridMain->viewport()->update();
      return true;
    }
    if (key->key() == Qt::Key_End && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      goToLastRow();
      return true;
    }
    if (searchKey(key))
      return true;
    // Any other key moves on its own: the next letter starts a new search.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      break;
    default:
      fSearchText.clear();
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}
