#include "MainGridEVFrame.h"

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

// The captions of the grid's columns and the picture column's images over
// the model's raw fields.
class TMainGridCaptions : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QHash<QString, QString> Captions;
  int PictureColumn = -1;

  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override
  {
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole) {
      const QString field = QIdentityProxyModel::headerData(aSection, aOrientation, aRole).toString();
      return Captions.value(field.toUpper(), aSection == PictureColumn ? QString() : field);
    }
    return QIdentityProxyModel::headerData(aSection, aOrientation, aRole);
  }
  QVariant data(const QModelIndex &aIndex, int aRole) const override
  {
    if (aIndex.column() == PictureColumn) {
      if (aRole == Qt::DecorationRole)
        return QVContactKindIcon(QIdentityProxyModel::data(aIndex, Qt::DisplayRole).toInt());
      if (aRole == Qt::DisplayRole)
        return QVariant();
    }
    return QIdentityProxyModel::data(aIndex, aRole);
  }
  // Rows dragged out carry their contacts' keys (CO_KEY where the result
  // has it, else NA_KEY), in selection order.
  Qt::ItemFlags flags(const QModelIndex &aIndex) const override
  {
    return QIdentityProxyModel::flags(aIndex) | Qt::ItemIsDragEnabled;
  }
  QStringList mimeTypes() const override { return {QVContactKeysMimeType()}; }
  QMimeData *mimeData(const QModelIndexList &aIndexes) const override
  {
    auto *grid = static_cast<TQVGridModel *>(sourceModel());
    const int coKey = grid->FieldIndex(QStringLiteral("CO_KEY"));
    QList<int> rows, keys;
    for (const QModelIndex &index : aIndexes)
      if (!rows.contains(index.row()))
        rows << index.row();
    for (int row : rows) {
      const int key = coKey >= 0 ? grid->Value(row, QStringLiteral("CO_KEY")).toInt() : grid->KeyAt(row);
      if (key > 0)
        keys << key;
    }
    return QVNewContactKeysMimeData(keys);
  }
};

TfrmMainGridEV::TfrmMainGridEV(QWidget *aParent)
    : QWidget(aParent)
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
  pnlExtended = new TMainGridEVPanels(this);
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

void TfrmMainGridEV::UseFieldNameDescriptions()
{
  const QString display = QVRecords().DBWordOr(2106, "Display Name"), first = QVRecords().DBWordOr(2102, "First Name"),
                last = QVRecords().DBWordOr(2104, "Last Name"), company = QVRecords().DBWordOr(2002, "Organization");
  const QSignalBlocker block(pedSort);
  pedSort->setItemText(0, tr("Sort on Display Name").replace(QStringLiteral("Display Name"), display));
  pedSort->setItemText(1, tr("Sort on First Name").replace(QStringLiteral("First Name"), first));
  pedSort->setItemText(2, tr("Sort on Last Name").replace(QStringLiteral("Last Name"), last));
  pedSort->setItemText(3, tr("Sort on Company").replace(QStringLiteral("Company"), company));
  if (pmGrid) {
    const QString person = QVRecords().DBWordOr(2001, "Person");
    if (QAction *a = pmGrid->findChild<QAction *>(QStringLiteral("pmiNewPerson")))
      a->setText(tr("New Person").replace(QStringLiteral("Person"), person));
    if (QAction *a = pmGrid->findChild<QAction *>(QStringLiteral("pmiNewCompany")))
      a->setText(tr("New Company").replace(QStringLiteral("Company"), company));
  }
  fCaptions->Captions = {{QStringLiteral("NA_DISPLAYNAME"), display},
                         {QStringLiteral("NA_ORGANIZATIONNAME"), company},
                         {QStringLiteral("NA_FNAME"), first},
                         {QStringLiteral("NA_LNAME"), last},
                         {QStringLiteral("NA_PICTURE"), QString()}};
  // Headers already shown take the new words at once.
  if (const int columns = fCaptions->columnCount(); columns > 0)
    Q_EMIT fCaptions->headerDataChanged(Qt::Horizontal, 0, columns - 1);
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
      fCaption = product + QVRecords().DBWordOr(2001, "Person");
      fViewMode = mgmMainForm;
      setContactFilterValue(mgcfPerson);
    } else if (aContactFilter == 2) {
      fCaption = product + QVRecords().DBWordOr(2002, "Organization");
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
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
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
    if (filter && datamod->FilterSQLTextForRun(filter, sql, error)) {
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
  if (!SelectDefaultGroupFilter(mode, key))
    return false;
  fQVRegRdr->SetMSGDefaultGFMode(mode);
  fQVRegRdr->SetMSGDefaultGF(key);
  FreeDBActions();
  return true;
}

void TfrmMainGridEV::ActivateDbComps()
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DBConnection())
    return;
  if (!fModel || fModelCon != datamod->DBConnection()) {
    // Another database: a model over its connection.
    fModelCon = datamod->DBConnection();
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
    ok = datamod->ActivateMainGrid(fContactFilter, cedShowInactive->isChecked(), fRefresh, fSearchOn, fPrevSearchOn,
                                   fModel.get());
    break;
  case mgmGroupView:
    ok = datamod->ActivateMainGridGroupView(fGRKey, cedShowInactive->isChecked(), fSearchOn, fModel.get());
    break;
  case mgmFilterView:
    ok = datamod->ActivateMainGridFilterView(fFilterSQLText, cedShowInactive->isChecked(), fSearchOn,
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

void TfrmMainGridEV::SearchOnDisplayName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoDisplayName;
}

void TfrmMainGridEV::SearchOnFirstName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoFirstName;
}

void TfrmMainGridEV::SearchOnLastName()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoLastName;
}

void TfrmMainGridEV::SearchOnCompany()
{
  fPrevSearchOn = fSearchOn;
  fSearchOn = mgsoCompany;
}

void TfrmMainGridEV::SetContactFilter(int aContactFilterIndex)
{
  setContactFilterValue(QVContactFilterOfIndex(aContactFilterIndex, fContactFilter));
}

void TfrmMainGridEV::setContactFilterValue(TMainGridContactFilter aValue)
{
  // Rows of another contact kind must not be shown again for this one.
  if (aValue != fContactFilter)
    FreeDBActions();
  fContactFilter = aValue;
}

void TfrmMainGridEV::SetContactSort(int aContactSort)
{
  const QSignalBlocker block(pedSort);
  pedSort->setCurrentIndex(aContactSort);
}

void TfrmMainGridEV::SetEVModeByReg()
{
  const bool visible = fQVRegRdr->EVContactVisible();
  pnlExtended->setVisible(visible);
  if (visible) {
    pnlExtended->LayoutExtendedView();
    RefreshExtendedView();
  }
}

void TfrmMainGridEV::RefreshExtendedView()
{
  if (pnlExtended->isVisibleTo(this))
    pnlExtended->RefreshExtendedView(NAKey());
}

int TfrmMainGridEV::EVWidth() const
{
  const QList<int> sizes = Splitter1->sizes();
  return sizes.value(1) > 0 ? sizes.value(1) : pnlExtended->width();
}

void TfrmMainGridEV::SetEVWidth(int aWidth)
{
  if (aWidth < pnlExtended->minimumWidth())
    return;
  QList<int> sizes = Splitter1->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (total > aWidth)
    Splitter1->setSizes({total - aWidth, aWidth});
  else
    Splitter1->setSizes({qMax(1, width() - aWidth), aWidth});
}

void TfrmMainGridEV::SetMultiSelectModeByReg()
{
  gridMain->setSelectionMode(fQVRegRdr->MultiSelectOn() ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
}

void TfrmMainGridEV::setupColumns()
{
  QHeaderView *header = gridMain->horizontalHeader();
  const QScopedValueRollback sizing(fSizingColumns, fSizingColumns + 1);
  // The sort field decides which columns show and where; the user's layout
  // gives their widths.
  if (fUserColumnWidths && !fColumnLayout.isEmpty() && header->count() > 0)
    header->restoreState(fColumnLayout);
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  fCaptions->PictureColumn = picture;
  if (fModel->columnCount() == 0)
    return;
  const QStringList shown = QVMainGridNameColumns(fSearchOn);
  if (shown.isEmpty())
    return;
  for (int c = 0; c < fModel->columnCount(); ++c)
    gridMain->setColumnHidden(c, true);
  int visual = 0;
  auto place = [&](int aLogical) {
    if (aLogical < 0)
      return;
    gridMain->setColumnHidden(aLogical, false);
    header->moveSection(header->visualIndex(aLogical), visual++);
  };
  place(picture);
  for (const QString &field : shown)
    place(fModel->FieldIndex(field));
  if (picture >= 0) {
    header->setSectionResizeMode(picture, QHeaderView::Fixed);
    header->resizeSection(picture, 25);
  }
}

QByteArray TfrmMainGridEV::ColumnLayout() const
{
  if (!fUserColumnWidths)
    return {};
  QHeaderView *header = gridMain->horizontalHeader();
  return header->count() > 0 ? header->saveState() : fColumnLayout;
}

void TfrmMainGridEV::SetColumnLayout(const QByteArray &aLayout)
{
  fColumnLayout = aLayout;
  fUserColumnWidths = !aLayout.isEmpty();
  if (fUserColumnWidths && fModel && fModel->columnCount() > 0)
    setupColumns();
}

void TfrmMainGridEV::AutoFitColumns()
{
  if (fUserColumnWidths)
    return;
  const QScopedValueRollback sizing(fSizingColumns, fSizingColumns + 1);
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  int fixed = 0, flexible = 0;
  for (int c = 0; c < fModel->columnCount(); ++c) {
    if (gridMain->isColumnHidden(c))
      continue;
    if (c == picture)
      fixed += gridMain->columnWidth(c);
    else
      ++flexible;
  }
  const int width = QVMainGridFlexibleWidth(gridMain->width(), fixed, flexible);
  if (width <= 0)
    return;
  for (int c = 0; c < fModel->columnCount(); ++c)
    if (!gridMain->isColumnHidden(c) && c != picture)
      gridMain->setColumnWidth(c, width);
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

void TfrmMainGridEV::pedSortChange(int aIndex)
{
  if (fGridMode) {
    switch (aIndex) {
    case 0:
      SearchOnDisplayName();
      break;
    case 1:
      SearchOnFirstName();
      break;
    case 2:
      SearchOnLastName();
      break;
    case 3:
      SearchOnCompany();
      break;
    }
    gridMain->setFocus();
  }
  ActivateDbComps();
}

void TfrmMainGridEV::cedShowInactiveClick()
{
  fRefresh = true;
  const QModelIndexList selected = gridMain->selectionModel()->selectedRows();
  const int key = selected.isEmpty() ? -1 : fModel->KeyAt(selected.first().row());
  ActivateDbComps();
  if (key < 0)
    return;
  // Only the rows already read are searched: reading the whole result to
  // find one key would undo the paging.
  for (int row = 0; row < fModel->rowCount(); ++row)
    if (fModel->KeyAt(row) == key) {
      gridMain->selectRow(row);
      gridMain->scrollTo(fCaptions->index(row, 0), QAbstractItemView::PositionAtTop);
      break;
    }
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

int TfrmMainGridEV::searchColumn() const
{
  // The focused column, or the leading name column where the focus is on
  // the picture or nowhere.
  const int picture = fModel->FieldIndex(QStringLiteral("NA_PICTURE"));
  const QModelIndex current = gridMain->currentIndex();
  if (current.isValid() && current.column() != picture && !gridMain->isColumnHidden(current.column()))
    return current.column();
  QHeaderView *header = gridMain->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical != picture && !gridMain->isColumnHidden(logical))
      return logical;
  }
  return -1;
}

bool TfrmMainGridEV::searchFrom(const QString &aText, int aFrom, bool aForward)
{
  const int row = fModel->FindRow(fSearchColumn, aText, aFrom, aForward);
  if (row < 0)
    return false;
  const QModelIndex index = fCaptions->index(row, fSearchColumn);
  const QString kept = fSearchText;
  gridMain->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
  gridMain->scrollTo(index);
  fSearchText = kept;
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

bool TfrmMainGridEV::searchKey(QKeyEvent *aKey)
{
  const Qt::KeyboardModifiers modifiers = aKey->modifiers() & ~Qt::KeypadModifier;
  const int current = qMax(0, gridMain->currentIndex().row());
  if (modifiers == Qt::ControlModifier && (aKey->key() == Qt::Key_Down || aKey->key() == Qt::Key_Up)) {
    // Without a search text the keys keep their usual meaning.
    if (fSearchText.isEmpty())
      return false;
    const bool down = aKey->key() == Qt::Key_Down;
    searchFrom(fSearchText, down ? current + 1 : current - 1, down);
    return true;
  }
  if (aKey->key() == Qt::Key_Backspace && !fSearchText.isEmpty()) {
    fSearchText.chop(1);
    return true;
  }
  if (aKey->key() == Qt::Key_Escape && !fSearchText.isEmpty()) {
    fSearchText.clear();
    return true;
  }
  const QString typed = aKey->text();
  if (typed.isEmpty() || (modifiers & ~Qt::ShiftModifier) || !typed.at(0).isPrint())
    return false;
  const int column = searchColumn();
  if (column < 0)
    return true;
  if (column != fSearchColumn)
    fSearchText.clear();
  fSearchColumn = column;
  // A letter that matches nothing is not taken, as in a list box.
  const QString text = fSearchText + typed;
  if (searchFrom(text, current, true))
    fSearchText = text;
  return true;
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
