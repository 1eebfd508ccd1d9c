/*
 * Shows a list of opportunities in a grid beside detail panels that follow the current row. Sort,
 * completed-box and filter changes end in ActivateDBComps, which binds a row model to the current
 * connection and calls runQuery when no query is held or the sort has changed. Statement gathers
 * the filter fields, sort and security keys into the SQL, and the rows reach the view through a
 * proxy that adds captions and colours. The flag fFilling is raised while code changes the
 * widgets, so that their signals don't start queries or load panels halfway. Init has to run
 * before the sort box has entries.
 */
#include "OppGridEV.h"

#include "IQVContactsHost.h"

#include "QVDateTime.h"
#include "CustomMsg.h"
#include "ContactHistoryRules.h"
#include "GroupPickers.h"
#include "ProgressBarScreen.h"
#include "QVBusyCursor.h"
#include "QVCollaboration.h"
#include "QVContactManager.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVExecuteEV.h"
#include "QVGridCaptions.h"
#include "QVGridModel.h"
#include "QVIcons.h"
#include "QVLDAPCon.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "IQVOutputHost.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichTextRTF.h"
#include "SelectEmailAddr.h"
#include "VZUtils.h"
#include "internal/OppGridDetails_p.h"
#include "internal/RuleRowDelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

// The grid's columns in their order, by field.
const char *const kColumns[] = {"OO_CONTYPE", "CO_DISPLAYNAME", "CO_OR_DISPLAYNAME", "OY_NAME", "OT_OPP_CODE",
                                "OS_DESCRIPTION"};

// TColor keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// order. For example 0x0000FF gives QColor(255, 0, 0), which is red.
QColor toQColor(TColor aColor)
{
  return QColor(int(aColor & 0xFF), int((aColor >> 8) & 0xFF), int((aColor >> 16) & 0xFF));
}

} // namespace

// The grid's captions, the contact-type image and the row colours over the
// paging model's raw fields.
class TOppGridRowModel : public TQVGridCaptions
{
public:
  TOppGridRowModel(TfrmOppGridEV *aFrame) : TQVGridCaptions(aFrame), fFrame(aFrame) {}

  QVariant data(const QModelIndex &aIndex, int aRole) const override
  {
    // The picture column is left out, so it keeps whatever the base class gives it even in a row
    // that a rule colours. RowColours is asked separately for each cell and each of the two roles,
    // so it should stay cheap.
    if (aIndex.column() != PictureColumn && (aRole == Qt::BackgroundRole || aRole == Qt::ForegroundRole)) {
      QColor back, text;
      if (fFrame->RowColours(aIndex.row(), back, text))
        return aRole == Qt::BackgroundRole ? back : text;
    }
    return TQVGridCaptions::data(aIndex, aRole);
  }

private:
  TfrmOppGridEV *fFrame;
};

// The model starts without a connection, so fModel can be called from the outset. ActivateDBComps
// puts a connected one in its place.
TfrmOppGridEV::TfrmOppGridEV(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : TQVOppGridView(aParent), fDatamod(aDatamod), fRecords(aRecords), fRegRdr(std::make_unique<TQVRegRdr>()),
      fModel(std::make_unique<TQVGridModel>(nullptr))
{
  setObjectName(QStringLiteral("frmOppGridEV"));
  createWidgets();
  createPopup();
  InitEV();
}

TfrmOppGridEV::~TfrmOppGridEV()
{
  // When Init has hidden the box it has also forced the tick on, and that forced value must not
  // overwrite the user's stored choice.
  if (cedShowCompleted->isVisible() || fUseMetaFields)
    fRegRdr->SetOppGridShowCompleted(cedShowCompleted->isChecked());
  // The panels' models go before the filler that writes into them.
  oppEV.reset();
}

void TfrmOppGridEV::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QHBoxLayout;
  pedSort = new QComboBox(this);
  pedSort->setObjectName(QStringLiteral("pedSort"));
  pedSort->setToolTip(tr("Change this option to sort on different fields"));
  pedSort->setMinimumContentsLength(24);
  cedShowCompleted = new QCheckBox(tr("Show Completed Opportunities"), this);
  cedShowCompleted->setObjectName(QStringLiteral("cedShowCompleted"));
  pedAction = new QComboBox(this);
  pedAction->setObjectName(QStringLiteral("pedAction"));
  pedAction->setToolTip(tr("Select an Action and click on Go to peform Action"));
  pedAction->addItem(tr("Mass Update"));
  // Adding the first item to an empty combo box selects it, so the selection is cleared again to
  // let the placeholder text show.
  pedAction->setCurrentIndex(-1);
  pedAction->setPlaceholderText(tr("Select an Action"));
  sbtnGo = new QToolButton(this);
  sbtnGo->setObjectName(QStringLiteral("sbtnGo"));
  sbtnGo->setText(tr("&Go"));
  bar->addWidget(pedSort);
  bar->addWidget(cedShowCompleted);
  bar->addStretch(1);
  bar->addWidget(pedAction);
  bar->addWidget(sbtnGo);
  layout->addLayout(bar);

  splMain = new QSplitter(Qt::Horizontal, this);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setChildrenCollapsible(false);
  layout->addWidget(splMain, 1);

  gridOpp = new QTableView(splMain);
  pnlEVLeft = new QSplitter(Qt::Vertical, splMain);
  pnlEVLeft->setObjectName(QStringLiteral("pnlEVLeft"));
  pnlEVLeft->setChildrenCollapsible(false);
  pnlEVLeft->setHandleWidth(3);
  vgDetails = new QTableWidget(int(std::size(kDetails)), 1, pnlEVLeft);
  vgDetails->setObjectName(QStringLiteral("vgDetails"));
  vgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vgDetails->horizontalHeader()->hide();
  vgDetails->horizontalHeader()->setStretchLastSection(true);
  vgDetails->setWordWrap(false);
  vgDetails->verticalHeader()->setDefaultSectionSize(vgDetails->fontMetrics().height() + 4);
  for (int i = 0; i < int(std::size(kDetails)); ++i)
    vgDetails->setVerticalHeaderItem(i, new QTableWidgetItem(tr(kDetails[i].Caption)));
  fPropModel = new QStandardItemModel(this);
  inspecProp = new QTableView(pnlEVLeft);
  inspecProp->setObjectName(QStringLiteral("inspecProp"));
  inspecProp->setModel(fPropModel);
  inspecProp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  inspecProp->horizontalHeader()->setStretchLastSection(true);
  inspecProp->horizontalHeader()->hide();
  inspecProp->verticalHeader()->hide();
  fPhoneModel = new QStandardItemModel(this);
  tlPhone = new QTreeView(pnlEVLeft);
  tlPhone->setObjectName(QStringLiteral("tlPhone"));
  tlPhone->setModel(fPhoneModel);
  tlPhone->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fAddrModel = new QStandardItemModel(this);
  tlAddr = new QTreeView(pnlEVLeft);
  tlAddr->setObjectName(QStringLiteral("tlAddr"));
  tlAddr->setModel(fAddrModel);
  tlAddr->setEditTriggers(QAbstractItemView::NoEditTriggers);
  reHistory = new QTextEdit(pnlEVLeft);
  reHistory->setObjectName(QStringLiteral("reHistory"));
  reHistory->setReadOnly(true);

  gridOpp->setObjectName(QStringLiteral("gridOpp"));
  gridOpp->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridOpp->setSelectionMode(QAbstractItemView::ExtendedSelection);
  gridOpp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridOpp->verticalHeader()->hide();
  gridOpp->verticalHeader()->setDefaultSectionSize(gridOpp->fontMetrics().height() + 6);
  gridOpp->horizontalHeader()->setStretchLastSection(true);
  fRows = new TOppGridRowModel(this);
  fRows->setSourceModel(fModel.get());
  // The view is tied to the proxy and not to fModel, so its selection model and the connections
  // made below outlive each later change of the source model. This call has to come before those
  // connections, because setModel creates the selection model they use.
  gridOpp->setModel(fRows);
  gridOpp->setItemDelegate(new TQVRuleRowDelegate(gridOpp));
  gridOpp->installEventFilter(this);
  // Key presses arrive at the view itself but wheel events arrive at its viewport, so the filter
  // is needed on both.
  gridOpp->viewport()->installEventFilter(this);
  splMain->setStretchFactor(0, 1);
  splMain->setSizes({700, 260});

  // The activated signal comes only from a choice by the user, so setCurrentIndex in code doesn't
  // start a query.
  connect(pedSort, &QComboBox::activated, this, &TfrmOppGridEV::pedSortChange);
  // Unlike activated, toggled also fires when code calls setChecked, as Init does, hence the test
  // of fFilling.
  connect(cedShowCompleted, &QCheckBox::toggled, this, [this] {
    if (!fFilling)
      cedShowCompletedClick();
  });
  connect(sbtnGo, &QToolButton::clicked, this, &TfrmOppGridEV::RunAction);
  connect(gridOpp, &QTableView::doubleClicked, this, [this] { OpenOpportunity(); });
  // runQuery moves the current row while fFilling is set and loads the panels itself at its end,
  // so they are filled once per query.
  connect(gridOpp->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!fFilling)
      ActivateEVComps();
  });
  connect(gridOpp->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Q_EMIT RowsChanged(); });
  setTabOrder(pedSort, cedShowCompleted);
  setTabOrder(cedShowCompleted, gridOpp);
  setTabOrder(gridOpp, pedAction);
  setTabOrder(pedAction, sbtnGo);
}

void TfrmOppGridEV::Init()
{
  const QString display = fRecords.DBWordOr(2106, "Display Name");
  const QString organisation = fRecords.DBWordOr(2002, "Organization");
  const QString opps = fRecords.DBWordOr(2404, "Opportunities");
  fFilling = true;
  pedSort->clear();
  pedSort->addItems({tr("Sort on ") + display, tr("Sort on ") + organisation, tr("Sort on ") + opps + tr(" Type"),
                     tr("Sort on ") + opps + tr(" Template"), tr("Sort on ") + opps + tr(" Status")});
  pedSort->setCurrentIndex(0);
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  TQVOptionManager *options = dataFiller ? dataFiller->OptionManager() : nullptr;
  // Without a data filler or an option manager the meta fields count as switched on.
  fUseMetaFields = !options || options->OptionByCode(6300)->BooleanValue();
  if (fUseMetaFields) {
    cedShowCompleted->setChecked(fRegRdr->OppGridShowCompleted());
    cedShowCompleted->show();
  } else {
    // The hidden box still feeds Statement, so ticking it makes the list include completed
    // opportunities when the user has no way to choose.
    cedShowCompleted->setChecked(true);
    cedShowCompleted->hide();
  }
  for (int i = 0; i < int(std::size(kDetails)); ++i)
    vgDetails->setRowHidden(i, kDetails[i].MetaField && !fUseMetaFields);
  fRows->Captions = {{QStringLiteral("CO_DISPLAYNAME"), display},
                     {QStringLiteral("CO_OR_DISPLAYNAME"), organisation},
                     {QStringLiteral("OY_NAME"), tr("Type")},
                     {QStringLiteral("OT_OPP_CODE"), tr("Template")},
                     {QStringLiteral("OS_DESCRIPTION"), tr("Status")}};
  fFilling = false;
}

// The entries added in Init stand in the order of the TOppGridSearchOn values, which are one
// higher than the index: the third entry, index 2, gives value 3. Adding or moving an entry means
// changing both. The old sort is kept in fPrevSearchOn so that ActivateDBComps can see the change;
// picking the same entry again leaves the two equal and a held query is not run again.
void TfrmOppGridEV::pedSortChange(int aIndex)
{
  if (fFilling || aIndex < 0)
    return;
  fPrevSearchOn = fSearchOn;
  fSearchOn = TOppGridSearchOn(aIndex + 1);
  ActivateDBComps();
}

void TfrmOppGridEV::cedShowCompletedClick()
{
  // The sort is the same as before, so the previous one is reset to make ActivateDBComps see a
  // difference and run the query with the new tick.
  fPrevSearchOn = ogsoNone;
  ActivateDBComps();
}

// Changes only what the box shows. The sort in force, fSearchOn, and the rows stay as they are.
void TfrmOppGridEV::SetContactSort(int aIndex)
{
  fFilling = true;
  pedSort->setCurrentIndex(aIndex);
  fFilling = false;
}

TOppGridStatement TfrmOppGridEV::Statement() const
{
  TOppGridQuerySpec spec;
  TQVADOConnection *con = fDatamod.DBConnection();
  spec.Provider = con ? con->ProviderType() : ptUnknownProvider;
  spec.EIEmail = fEIEmail;
  spec.QFSQLFrom = fQFSQLFrom;
  spec.QFSQLWhere = fQFSQLWhere;
  spec.ShowCompleted = cedShowCompleted->isChecked();
  spec.SearchOn = fSearchOn;
  // The security keys are filled in only when there is a connection with security on and the
  // module is not in Qvwarden mode. Otherwise they stay at their defaults.
  spec.Security = con && !fDatamod.QvwardenMode() && con->Security();
  if (spec.Security && fDatamod.DataFiller()) {
    spec.cuLDKey = fDatamod.DataFiller()->cuLDKey();
    spec.cuGroupLDKeys = fDatamod.DataFiller()->cuGroupLDKeys();
  }
  spec.Today = QVDateTime::Now();
  return TOppGridRules::BuildStatement(spec);
}

// Does nothing without a connection. With one, it can be called repeatedly at little cost, since a
// held query with an unchanged sort is kept.
void TfrmOppGridEV::ActivateDBComps()
{
  if (!fDatamod.DBConnection())
    return;
  if (fModelCon != fDatamod.DBConnection()) {
    fModelCon = fDatamod.DBConnection();
    auto model = std::make_unique<TQVGridModel>(fModelCon);
    // The proxy has to move to the new model before the assignment below destroys the old one, or
    // it would be left pointing at a deleted source.
    fRows->setSourceModel(model.get());
    fModel = std::move(model);
  }
  if (fModel->HasQuery() && fSearchOn == fPrevSearchOn)
    return;
  runQuery();
}

void TfrmOppGridEV::runQuery()
{
  const TQVBusyCursor busy;
  fFilling = true;
  TOppGridStatement st = Statement();
  ++fQueriesRun;
  bool ok = fModel->SetQuery(st.Unordered, st.OrderBy, QStringLiteral("OO_KEY"));
  // The retry applies only to an address filter. A quick filter clears fEIEmail first, so its
  // empty result stays empty. Clearing the fields here also means that later refreshes list
  // everything.
  if (ok && fModel->rowCount() == 0 && !fEIEmail.isEmpty()) {
    // Nobody has those addresses: every opportunity is listed instead.
    fEIEmail.clear();
    fQFSQLFrom.clear();
    fQFSQLWhere.clear();
    st = Statement();
    ++fQueriesRun;
    ok = fModel->SetQuery(st.Unordered, st.OrderBy, QStringLiteral("OO_KEY"));
  }
  // Marks this sort as done, so the next ActivateDBComps keeps the rows unless the sort changes or
  // the query is dropped.
  fPrevSearchOn = fSearchOn;
  if (ok) {
    setupColumns();
    // The current cell is put in a column that setupColumns has just made visible, since most of
    // the query's fields may be hidden.
    if (fModel->rowCount() > 0)
      gridOpp->setCurrentIndex(fRows->index(0, fModel->FieldIndex(QStringLiteral("CO_DISPLAYNAME"))));
  }
  fFilling = false;
  if (!ok) {
    fModel->Clear();
    CustomMessageDlg(tr("Error executing SQL statement: ") + st.SQL() + QStringLiteral("\r\r") + tr("Error: ") +
                         fModel->LastError(),
                     mtError, mbOK | mbCancel);
  }
  // Runs after fFilling is lowered and on failure too, so the panels follow the new state of the
  // grid and don't keep showing the former row.
  ActivateEVComps();
  Q_EMIT RowsChanged();
}

// Hides every field and then shows those in kColumns, moving each to the next free place on
// screen. The logical index stays that of the query's field; only the visual one changes.
void TfrmOppGridEV::setupColumns()
{
  QHeaderView *header = gridOpp->horizontalHeader();
  for (int c = 0; c < fModel->columnCount(); ++c)
    gridOpp->setColumnHidden(c, true);
  fRows->PictureColumn = fModel->FieldIndex(QStringLiteral("OO_CONTYPE"));
  int visual = 0;
  for (const char *field : kColumns) {
    const int logical = fModel->FieldIndex(QLatin1String(field));
    // A field absent from the query uses up no place: without OY_NAME, OT_OPP_CODE moves to visual
    // position 3 instead of 4.
    if (logical < 0)
      continue;
    gridOpp->setColumnHidden(logical, false);
    header->moveSection(header->visualIndex(logical), visual++);
  }
  if (fRows->PictureColumn >= 0)
    gridOpp->setColumnWidth(fRows->PictureColumn, 24);
  for (const char *field : {"CO_DISPLAYNAME", "CO_OR_DISPLAYNAME", "OY_NAME", "OT_OPP_CODE"}) {
    const int logical = fModel->FieldIndex(QLatin1String(field));
    if (logical >= 0)
      gridOpp->setColumnWidth(logical, 120);
  }
}

// The query is dropped first because ActivateDBComps would otherwise keep a held one whose sort
// has not changed.
void TfrmOppGridEV::RefreshGrid()
{
  FreeDBActions();
  ActivateDBComps();
}

void TfrmOppGridEV::FreeDBActions()
{
  fModel->Clear();
}

// Puts a model without a connection in place of the current one, so that neither fModel nor
// fModelCon refers to the old connection any more. The next ActivateDBComps then finds a different
// connection and builds a new model. The filter fields and the sort are kept for that query.
void TfrmOppGridEV::ReleaseConnection()
{
  if (!fModelCon && !fModel->HasQuery())
    return;
  fModel->Clear();
  auto model = std::make_unique<TQVGridModel>(nullptr);
  fRows->setSourceModel(model.get());
  fModel = std::move(model);
  fModelCon = nullptr;
  Q_EMIT RowsChanged();
}

// A quick filter replaces an address filter, and clearing fEIEmail also turns off the
// list-everything retry in runQuery.
void TfrmOppGridEV::RunQuickFilter(const QString &aFrom, const QString &aWhere)
{
  fEIEmail.clear();
  fQFSQLFrom = aFrom;
  fQFSQLWhere = aWhere;
  RefreshGrid();
}

void TfrmOppGridEV::RunFilterSQLText(const QString &aFilterSQLText)
{
  QString from, condition;
  TFilterMembershipSQL::SplitFilterText(aFilterSQLText, from, condition);
  // The fallback is a complete clause that matches no row, so a refused text shows an empty list
  // and not an unfiltered one. An accepted condition such as CO_KEY = 5 is passed on as WHERE
  // CO_KEY = 5, and an empty one adds no WHERE at all.
  if (!from.startsWith(QLatin1String("from "), Qt::CaseInsensitive) || !TQVSQL::IsClosedText(from) ||
      !TQVSQL::IsClosedText(condition)) {
    // A text that could reach past its own condition is not run.
    from = QStringLiteral("FROM QV_CONTACT");
    condition = QStringLiteral("1 = 0");
  }
  RunQuickFilter(from, condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
}

// Returns false, leaving both colours untouched, when the row has no rule, its age is not a number
// or is negative, or the status has not yet stood long enough.
bool TfrmOppGridEV::RowColours(int aRow, QColor &aBack, QColor &aText) const
{
  // A status without a rule reads as a NULL age, which some drivers hand
  // over as a typed zero: such a row keeps the list's own colours.
  const QVariant ageValue = fModel->Value(aRow, QStringLiteral("OR_AGE"));
  const QString age = ageValue.isNull() ? QString() : ageValue.toString().trimmed();
  if (age.isEmpty())
    return false;
  const QVariant changed = fModel->Value(aRow, QStringLiteral("OO_STATUS_CHANGED"));
  const TDateTime changedAt = changed.isNull() ? 0 : QVDateTime::FromQDateTime(changed.toDateTime());
  TColor back = 0, text = 0;
  // An age of 0 colours the row from the day of the change.
  bool ok = false;
  const int days = age.toInt(&ok);
  // Both dates are cut to whole days, so the time of day doesn't count. With an age of 3 and a
  // change on day 45000, the row is plain on day 45002 and coloured from day 45003. A missing
  // change date counts as day 0, which is long past for ordinary ages.
  if (!ok || days < 0 || int(QVDateTime::Now()) - int(changedAt) < days)
    return false;
  back = HTMLColorToColor(fModel->Value(aRow, QStringLiteral("OR_BCOLOR")).toString());
  text = HTMLColorToColor(fModel->Value(aRow, QStringLiteral("OR_FCOLOR")).toString());
  // Equal colours would make the text vanish, so it turns white, and the next test then turns it
  // black on a white background. The order matters: white on white becomes white text first and
  // ends as black. A white background gets black text whatever the rule says.
  if (back == text)
    text = 0xFFFFFF;
  if (back == 0xFFFFFF)
    text = 0;
  aBack = toQColor(back);
  aText = toQColor(text);
  return true;
}

int TfrmOppGridEV::currentRow() const
{
  const QModelIndex current = gridOpp->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// Gives -1 for no row, no query or a value that is not a number, so callers test for a key below
// 0.
int TfrmOppGridEV::keyOf(int aRow, const char *aField) const
{
  if (aRow < 0 || !fModel->HasQuery())
    return -1;
  bool ok = false;
  const int key = fModel->Value(aRow, QLatin1String(aField)).toInt(&ok);
  return ok ? key : -1;
}

int TfrmOppGridEV::OOKey() const
{
  return keyOf(currentRow(), "OO_KEY");
}

int TfrmOppGridEV::NAKey() const
{
  return keyOf(currentRow(), "CO_KEY");
}

int TfrmOppGridEV::SelectedCount() const
{
  return fModel->HasQuery() ? int(gridOpp->selectionModel()->selectedRows().size()) : 0;
}

int TfrmOppGridEV::RecordCount()
{
  if (!fModel->HasQuery())
    return 0;
  fModel->CountRows();
  return fModel->rowCount();
}

// Covers the same widgets as DisableComponents, and the two lists have to be kept alike. The
// completed box and the action controls are not touched by either.
void TfrmOppGridEV::EnableComponents()
{
  for (QWidget *w : {static_cast<QWidget *>(pedSort), static_cast<QWidget *>(gridOpp),
                     static_cast<QWidget *>(vgDetails), static_cast<QWidget *>(inspecProp),
                     static_cast<QWidget *>(tlPhone), static_cast<QWidget *>(tlAddr),
                     static_cast<QWidget *>(reHistory)})
    w->setEnabled(true);
}

void TfrmOppGridEV::DisableComponents()
{
  for (QWidget *w : {static_cast<QWidget *>(pedSort), static_cast<QWidget *>(gridOpp),
                     static_cast<QWidget *>(vgDetails), static_cast<QWidget *>(inspecProp),
                     static_cast<QWidget *>(tlPhone), static_cast<QWidget *>(tlAddr),
                     static_cast<QWidget *>(reHistory)})
    w->setEnabled(false);
}

// With at most one row selected the current row is used, even if it is not itself selected, so an
// action works on the row whose details are shown. Rows without an opportunity key are dropped, so
// the result can be shorter than the selection.
QList<TOppGridRow> TfrmOppGridEV::SelectedRows() const
{
  QList<TOppGridRow> out;
  if (!fModel->HasQuery())
    return out;
  QList<int> rows;
  const QModelIndexList selected = gridOpp->selectionModel()->selectedRows();
  if (selected.size() <= 1) {
    if (currentRow() >= 0)
      rows << currentRow();
  } else {
    for (const QModelIndex &index : selected)
      rows << index.row();
    // The selection model doesn't promise top-to-bottom order. Rows picked as 7, 2, 5 are returned
    // as 2, 5, 7.
    std::sort(rows.begin(), rows.end());
  }
  for (int row : rows) {
    TOppGridRow r;
    r.NAKey = keyOf(row, "CO_KEY");
    r.OOKey = keyOf(row, "OO_KEY");
    r.DisplayName = fModel->Value(row, QStringLiteral("CO_DISPLAYNAME")).toString();
    r.TypeName = fModel->Value(row, QStringLiteral("OY_NAME")).toString();
    if (r.OOKey >= 0)
      out << r;
  }
  return out;
}

QStringList TfrmOppGridEV::selectedOOKeys() const
{
  QStringList keys;
  for (const TOppGridRow &row : SelectedRows())
    keys << QString::number(row.OOKey);
  return keys;
}

// ---------------------------------------------------------------------------
// Keys and wheel

bool TfrmOppGridEV::wheelMovesSelection(int aDelta)
{
  // The wheel moves the row only when exactly one is selected and it is the current one. A
  // multiple selection would be lost by the move, so there the event is left to scroll the grid.
  const QModelIndexList selected = gridOpp->selectionModel()->selectedRows();
  const int row = currentRow();
  if (selected.size() != 1 || selected.first().row() != row)
    return false;
  // A positive delta means the wheel was turned away from the user and goes one row up, whatever
  // its size. At the first or last row the result is false and the event takes its normal course.
  const int next = aDelta > 0 ? row - 1 : row + 1;
  if (next < 0 || next >= fRows->rowCount())
    return false;
  const QModelIndex index = fRows->index(next, gridOpp->currentIndex().column());
  // Setting the current index fires currentRowChanged, which loads the detail panels. The column
  // is kept, and the Rows flag selects the whole row.
  gridOpp->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
  return true;
}

bool TfrmOppGridEV::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == gridOpp && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    // Return and the keypad's Enter both open the opportunity. The keypad modifier is not among
    // those tested, so it doesn't block the key, while Shift, Ctrl or Alt pass it on to the view.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      gridOpp->viewport()->update();
      OpenOpportunity();
      return true;
    }
  } else if (aWatched == gridOpp->viewport() && aEvent->type() == QEvent::Wheel) {
    auto *wheel = static_cast<QWheelEvent *>(aEvent);
    // A purely sideways turn has a vertical delta of 0 and goes on to the grid, as does a turn
    // that could not move the row.
    if (wheel->angleDelta().y() != 0 && wheelMovesSelection(wheel->angleDelta().y()))
      return true;
  }
  return TQVOppGridView::eventFilter(aWatched, aEvent);
}
