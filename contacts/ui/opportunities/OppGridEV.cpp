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


TQVDBDataFiller *filler()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

const char *const kSections[] = {"Opportunity Details", "Opportunity Properties", "Opportunity Owner Phone",
                                 "Opportunity Owner Address", "Opportunity History"};
const int kStartHeights[] = {110, 105, 72, 90, 100};

// The grid's columns in their order, by field.
const char *const kColumns[] = {"OO_CONTYPE", "CO_DISPLAYNAME", "CO_OR_DISPLAYNAME", "OY_NAME", "OT_OPP_CODE",
                                "OS_DESCRIPTION"};

// Rows of the details grid and the fields they show ("" for none).
struct TDetailRow
{
  const char *Caption;
  const char *Field;
  bool MetaField;
};
const TDetailRow kDetails[] = {{"Created Date", "OO_CREATED_DATE", false},
                               {"Amount Discussed", "OO_DOLLAR_DISCUSSED", true},
                               {"Amount Closed", "OO_DOLLAR_CLOSED", true},
                               {"Status Changed", "OO_STATUS_CHANGED", true},
                               {"Est Completion Date", "OO_EST_DATE", true},
                               {"Submitted By", "OO_SUBMITTED_BY", false},
                               {"Modified Date", "OO_MODIFIED_DATE", false},
                               {"Assigned To", "", false}};

QColor toQColor(TColor aColor)
{
  return QColor(int(aColor & 0xFF), int((aColor >> 8) & 0xFF), int((aColor >> 16) & 0xFF));
}

void tellOutput(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(QVOutputNotAvailableText(), mtInformation, mbOK);
}

void tellMail(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
}

QString directoryName()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod && datamod->LDAPCon() ? datamod->LDAPCon()->LDAPDN() : QString();
}

// A date-time field as the details show it.
QString dateText(const QVariant &aValue)
{
  if (aValue.isNull())
    return {};
  const QDateTime at = aValue.toDateTime();
  return at.isValid() ? QVDateTime::ShortDateTimeText(at) : aValue.toString();
}

} // namespace

// The grid's captions, the contact-type image and the row colours over the
// paging model's raw fields.
class TOppGridRowModel : public QIdentityProxyModel
{
public:
  TOppGridRowModel(TfrmOppGridEV *aFrame) : QIdentityProxyModel(aFrame), fFrame(aFrame) {}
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
      return QIdentityProxyModel::data(aIndex, aRole);
    }
    if (aRole == Qt::BackgroundRole || aRole == Qt::ForegroundRole) {
      QColor back, text;
      if (fFrame->RowColours(aIndex.row(), back, text))
        return aRole == Qt::BackgroundRole ? back : text;
    }
    return QIdentityProxyModel::data(aIndex, aRole);
  }

private:
  TfrmOppGridEV *fFrame;
};

TfrmOppGridEV::TfrmOppGridEV(QWidget *aParent)
    : TQVOppGridView(aParent), fRegRdr(std::make_unique<TQVRegRdr>()),
      fModel(std::make_unique<TQVGridModel>(nullptr))
{
  setObjectName(QStringLiteral("frmOppGridEV"));
  createWidgets();
  createPopup();
  InitEV();
}

TfrmOppGridEV::~TfrmOppGridEV()
{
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
  gridOpp->setModel(fRows);
  gridOpp->setItemDelegate(new TQVRuleRowDelegate(gridOpp));
  gridOpp->installEventFilter(this);
  gridOpp->viewport()->installEventFilter(this);
  splMain->setStretchFactor(0, 1);
  splMain->setSizes({700, 260});

  connect(pedSort, &QComboBox::activated, this, &TfrmOppGridEV::pedSortChange);
  connect(cedShowCompleted, &QCheckBox::toggled, this, [this] {
    if (!fFilling)
      cedShowCompletedClick();
  });
  connect(sbtnGo, &QToolButton::clicked, this, &TfrmOppGridEV::RunAction);
  connect(gridOpp, &QTableView::doubleClicked, this, [this] { OpenOpportunity(); });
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

void TfrmOppGridEV::createPopup()
{
  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  auto item = [this](QMenu *aMenu, const char *aName, const QString &aCaption, auto aSlot,
                     const QKeySequence &aKey = {}) {
    QAction *a = aMenu->addAction(aCaption, this, aSlot);
    a->setObjectName(QLatin1String(aName));
    if (!aKey.isEmpty()) {
      a->setShortcut(aKey);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      gridOpp->addAction(a);
    }
    return a;
  };
  item(pmGrid, "pmiOpenOpp", tr("Open Opportunity"), [this] { OpenOpportunity(); });
  item(pmGrid, "pmiReceiveCall", tr("Receive Call for Opportity"), [this] { ReceiveCall(); },
       QKeySequence(Qt::CTRL | Qt::Key_E));
  item(pmGrid, "pmiPlaceCall", tr("Place Call for Opportunity"), [this] { PlaceCall(); },
       QKeySequence(Qt::CTRL | Qt::Key_R));
  item(pmGrid, "pmiDialOpp", tr("Dial Opportunity"), [this] { DialOpportunity(); });
  pmGrid->addSeparator();
  item(pmGrid, "pmiAddToGroup", tr("Add To Group"), [this] { AddSelectedOppsToGroup(); });
  item(pmGrid, "pmiAddToCallList", tr("Add To Call List"), [this] { AddSelectedOppsToCallList(); });
  item(pmGrid, "pmiEmail", tr("Email"), [this] { EmailOpportunity(); }, QKeySequence(Qt::CTRL | Qt::Key_T));
  item(pmGrid, "pmiDMU", tr("Document Merge Utility"), [this] { DMUOpps(); });
  item(pmGrid, "pmiExport", tr("&Export"), [this] { ExportOpps(); });
  QMenu *events = pmGrid->addMenu(tr("Events"));
  events->menuAction()->setObjectName(QStringLiteral("pmiEvents"));
  item(events, "pmiScheduleTask", tr("Schedule a Task"), [this] { ScheduleTask(); });
  item(events, "pmiScheduleAppt", tr("Schedule an Appt"), [this] { ScheduleAppt(); });
  item(events, "pmiAssignTask", tr("Assign a Task"), [this] { AssignTask(); });
  item(events, "pmiAssignAppt", tr("Assign an Appt"), [this] { AssignAppt(); });
  pmGrid->addSeparator();
  item(pmGrid, "pmiDelete", tr("Delete Selected Opportunities"), [this] { DeleteSelectedOpps(); },
       QKeySequence(Qt::CTRL | Qt::Key_D));
  item(pmGrid, "pmiRefresh", tr("Refresh"), [this] { RefreshGrid(); });
  gridOpp->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gridOpp, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aAt) { pmGrid->popup(gridOpp->viewport()->mapToGlobal(aAt)); });
}

void TfrmOppGridEV::Init()
{
  const QString display = QVRecords().DBWordOr(2106, "Display Name");
  const QString organisation = QVRecords().DBWordOr(2002, "Organization");
  const QString opps = QVRecords().DBWordOr(2404, "Opportunities");
  fFilling = true;
  pedSort->clear();
  pedSort->addItems({tr("Sort on ") + display, tr("Sort on ") + organisation, tr("Sort on ") + opps + tr(" Type"),
                     tr("Sort on ") + opps + tr(" Template"), tr("Sort on ") + opps + tr(" Status")});
  pedSort->setCurrentIndex(0);
  TQVDBDataFiller *dataFiller = filler();
  TQVOptionManager *options = dataFiller ? dataFiller->OptionManager() : nullptr;
  fUseMetaFields = !options || options->OptionByCode(6300)->BooleanValue();
  if (fUseMetaFields) {
    cedShowCompleted->setChecked(fRegRdr->OppGridShowCompleted());
    cedShowCompleted->show();
  } else {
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
  fPrevSearchOn = ogsoNone;
  ActivateDBComps();
}

void TfrmOppGridEV::SetContactSort(int aIndex)
{
  fFilling = true;
  pedSort->setCurrentIndex(aIndex);
  fFilling = false;
}

TOppGridStatement TfrmOppGridEV::Statement() const
{
  TOppGridQuerySpec spec;
  TQVDatamod *datamod = QVDatamod();
  TQVADOConnection *con = datamod ? datamod->DBConnection() : nullptr;
  spec.Provider = con ? con->ProviderType() : ptUnknownProvider;
  spec.EIEmail = fEIEmail;
  spec.QFSQLFrom = fQFSQLFrom;
  spec.QFSQLWhere = fQFSQLWhere;
  spec.ShowCompleted = cedShowCompleted->isChecked();
  spec.SearchOn = fSearchOn;
  spec.Security = datamod && con && !datamod->QvwardenMode() && con->Security();
  if (spec.Security && datamod->DataFiller()) {
    spec.cuLDKey = datamod->DataFiller()->cuLDKey();
    spec.cuGroupLDKeys = datamod->DataFiller()->cuGroupLDKeys();
  }
  spec.Today = QVDateTime::Now();
  return TOppGridRules::BuildStatement(spec);
}

void TfrmOppGridEV::ActivateDBComps()
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DBConnection())
    return;
  if (fModelCon != datamod->DBConnection()) {
    fModelCon = datamod->DBConnection();
    auto model = std::make_unique<TQVGridModel>(fModelCon);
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
  if (ok && fModel->rowCount() == 0 && !fEIEmail.isEmpty()) {
    // Nobody has those addresses: every opportunity is listed instead.
    fEIEmail.clear();
    fQFSQLFrom.clear();
    fQFSQLWhere.clear();
    st = Statement();
    ++fQueriesRun;
    ok = fModel->SetQuery(st.Unordered, st.OrderBy, QStringLiteral("OO_KEY"));
  }
  fPrevSearchOn = fSearchOn;
  if (ok) {
    setupColumns();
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
  ActivateEVComps();
  Q_EMIT RowsChanged();
}

void TfrmOppGridEV::setupColumns()
{
  QHeaderView *header = gridOpp->horizontalHeader();
  for (int c = 0; c < fModel->columnCount(); ++c)
    gridOpp->setColumnHidden(c, true);
  fRows->PictureColumn = fModel->FieldIndex(QStringLiteral("OO_CONTYPE"));
  int visual = 0;
  for (const char *field : kColumns) {
    const int logical = fModel->FieldIndex(QLatin1String(field));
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

void TfrmOppGridEV::RefreshGrid()
{
  FreeDBActions();
  ActivateDBComps();
}

void TfrmOppGridEV::FreeDBActions()
{
  fModel->Clear();
}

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
  if (!from.startsWith(QLatin1String("from "), Qt::CaseInsensitive) || !TQVSQL::IsClosedText(from) ||
      !TQVSQL::IsClosedText(condition)) {
    // A text that could reach past its own condition is not run.
    from = QStringLiteral("FROM QV_CONTACT");
    condition = QStringLiteral("1 = 0");
  }
  RunQuickFilter(from, condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
}

void TfrmOppGridEV::SetExtendedViewVisible(bool aVisible)
{
  pnlEVLeft->setVisible(aVisible);
  if (aVisible)
    ActivateEVComps();
}

QWidget *TfrmOppGridEV::section(TOppEVSection aSection) const
{
  switch (aSection) {
  case oesDetails:
    return vgDetails;
  case oesProperties:
    return inspecProp;
  case oesPhone:
    return tlPhone;
  case oesAddress:
    return tlAddr;
  case oesHistory:
    return reHistory;
  }
  return nullptr;
}

bool TfrmOppGridEV::SectionShown(TOppEVSection aSection) const
{
  return !section(aSection)->isHidden();
}

void TfrmOppGridEV::InitEV()
{
  const TDblStrList &info = fRegRdr->EVOppInfo();
  QList<int> order, heights;
  for (int i = 0; i < info.Count(); ++i) {
    const QString name = info.GetItem(1, i);
    for (int s = 0; s < 5; ++s)
      if (name == QLatin1String(kSections[s]) && !order.contains(s) && info.GetItem(2, i) == QLatin1String("1"))
        order << s;
  }
  for (int s = 0; s < 5; ++s)
    section(TOppEVSection(s))->hide();
  for (int i = 0; i < order.size(); ++i) {
    QWidget *w = section(TOppEVSection(order.at(i)));
    pnlEVLeft->insertWidget(i, w);
    w->show();
    heights << kStartHeights[order.at(i)];
    // The last shown section fills the rest.
    pnlEVLeft->setStretchFactor(i, i == order.size() - 1 ? 1 : 0);
  }
  if (!heights.isEmpty()) {
    heights.last() = qMax(heights.last(), 400);
    pnlEVLeft->setSizes(heights);
  }
}

void TfrmOppGridEV::ActivateEVComps()
{
  if (fFilling || pnlEVLeft->isHidden())
    return;
  const int row = currentRow();
  for (int i = 0; i < int(std::size(kDetails)); ++i) {
    QString text;
    if (row >= 0 && *kDetails[i].Field) {
      const QVariant v = fModel->Value(row, QLatin1String(kDetails[i].Field));
      const QString field = QLatin1String(kDetails[i].Field);
      text = field.contains(QLatin1String("DOLLAR")) ? (v.isNull() ? QString() : QLocale().toString(v.toDouble()))
             : field.endsWith(QLatin1String("_BY"))  ? v.toString()
                                                     : dateText(v);
    }
    vgDetails->setItem(i, 0, new QTableWidgetItem(text));
  }
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DBConnection())
    return;
  if (!oppEV)
    oppEV = std::make_unique<TExecuteOppEV>(fPropModel, fPhoneModel, fAddrModel, reHistory->document(),
                                            [](QTextDocument &aDocument, const QString &aRTF) {
                                              TQVRTF::ReadRTF(aDocument, aRTF);
                                            });
  oppEV->SetShown([this] { return SectionShown(oesPhone); }, [this] { return SectionShown(oesAddress); },
                  [this] { return SectionShown(oesProperties); }, [this] { return SectionShown(oesHistory); });
  oppEV->FillEV(datamod->DBConnection(), NAKey(), OOKey(), fRegRdr->EVOppProperties(),
                fRegRdr->EVOppNumOfHistories());
}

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
  if (!ok || days < 0 || int(QVDateTime::Now()) - int(changedAt) < days)
    return false;
  back = HTMLColorToColor(fModel->Value(aRow, QStringLiteral("OR_BCOLOR")).toString());
  text = HTMLColorToColor(fModel->Value(aRow, QStringLiteral("OR_FCOLOR")).toString());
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
// Actions

void TfrmOppGridEV::OpenOpportunity()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0)
    return;
  if (IQVContactsHost *host = QVContactsHost())
    host->OpenContact(na, QStringLiteral("Opportunity"), oo);
}

void TfrmOppGridEV::ReceiveCall()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !filler())
    return;
  if (!QVListsHostOrNone().ShowPlaceReceiveCallForOpp(
          prctReceive, na, oo, -1, TQVUtils::GenerateOppDesc(filler(), oo), QString(), QString()))
    CustomMessageDlg(ContactNotAvailableText(tr("Receive Call for Opportity")), mtInformation, mbOK);
}

void TfrmOppGridEV::PlaceCall()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !filler())
    return;
  // The callee is a member of the opportunity's contact (or the contact).
  IQVListsHost &services = QVListsHostOrNone();
  QString name, phone;
  int member = -1;
  const TQVPickResult picked = services.SelectMemberPhone(na, name, member, phone);
  if (picked == qprNotAvailable ||
      (picked == qprOK && !services.ShowPlaceReceiveCallForOpp(prctPlace, na, oo, member,
                                                               TQVUtils::GenerateOppDesc(filler(), oo), name, phone)))
    CustomMessageDlg(ContactNotAvailableText(tr("Place Call for Opportunity")), mtInformation, mbOK);
}

void TfrmOppGridEV::DialOpportunity()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !filler())
    return;
  if (!QVListsHostOrNone().DialOpp(na, oo, TQVUtils::GenerateOppDesc(filler(), oo)))
    CustomMessageDlg(ContactNotAvailableText(tr("Dial Opportunity")), mtInformation, mbOK);
}

void TfrmOppGridEV::EmailOpportunity()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || !filler())
    return;
  TDblStrList pairs;
  if (!SelectEmailAddresses(na, filler(), &pairs))
    return;
  // The chosen addresses, each with the contact it belongs to.
  TDblStrList recipients;
  for (int i = 0; i < pairs.Count(); ++i)
    recipients.Add(QString::number(na), pairs.GetItem(2, i));
  tellMail(TQVEmail::DoQVMailList(recipients, oo));
}

namespace
{

template <class F>
void collaborate(TfrmOppGridEV *aFrame, F aCall)
{
  if (aFrame->NAKey() < 0)
    return;
  TQVCollaboration *c = QVMainState().Collaboration.get();
  tellMail(c && aCall(c, aFrame->NAKey(), aFrame->OOKey()));
}

} // namespace

void TfrmOppGridEV::ScheduleTask()
{
  collaborate(this, [](TQVCollaboration *c, int n, int o) { return c->ScheduleTask(n, o); });
}

void TfrmOppGridEV::ScheduleAppt()
{
  collaborate(this, [](TQVCollaboration *c, int n, int o) { return c->ScheduleAppt(n, o); });
}

void TfrmOppGridEV::AssignTask()
{
  collaborate(this, [](TQVCollaboration *c, int n, int o) { return c->AssignTask(n, o); });
}

void TfrmOppGridEV::AssignAppt()
{
  collaborate(this, [](TQVCollaboration *c, int n, int o) { return c->AssignAppt(n, o); });
}

void TfrmOppGridEV::AddSelectedOppsToGroup()
{
  const QList<TOppGridRow> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  int group = -1;
  if (!SelectGroup(group, tr("Please select a group")) || group < 0)
    return;
  const bool progress = rows.size() > 1;
  if (progress)
    ShowProgressBarScreen(tr("Adding selected contacts to group"), 0, 0, 0, 0, false, true);
  for (int i = 0; i < rows.size(); ++i) {
    QVListsHostOrNone().AddContactToGroup(rows.at(i).NAKey, group);
    if (progress)
      SetProgressBarPosition(int(qint64(i + 1) * 100 / rows.size()));
  }
  if (progress)
    CloseProgressBarScreen();
}

void TfrmOppGridEV::AddSelectedOppsToCallList()
{
  const QList<TOppGridRow> rows = SelectedRows();
  if (rows.isEmpty() || !filler())
    return;
  int list = -1;
  QString name;
  if (!ShowCallListPicker(filler(), list, name, tr("Please select a Call List")) || list < 0)
    return;
  const bool progress = rows.size() > 1;
  if (progress)
    ShowProgressBarScreen(tr("Adding selected contacts to Call List"), 0, 0, 0, 0, false, true);
  for (int i = 0; i < rows.size(); ++i) {
    QVListsHostOrNone().AddContactToCallListNoSecurity(rows.at(i).NAKey, list);
    if (progress)
      SetProgressBarPosition(int(qint64(i + 1) * 100 / rows.size()));
  }
  if (progress)
    CloseProgressBarScreen();
}

void TfrmOppGridEV::ExportOpps()
{
  if (!fModel->HasQuery())
    return;
  // Every opportunity of the result, not only the selected ones.
  fModel->CountRows();
  QStringList keys;
  for (int row = 0; row < fModel->rowCount(); ++row)
    if (const int key = keyOf(row, "OO_KEY"); key >= 0)
      keys << QString::number(key);
  std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
  keys.removeDuplicates();
  tellOutput(QVOutputHostOrNone().ShowExportWizardForOpportunities(keys));
}

void TfrmOppGridEV::DMUOpps()
{
  const QList<TOppGridRow> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  if (rows.size() == 1) {
    tellOutput(QVOutputHostOrNone().ShowDocumentMergeForOpportunity(rows.first().OOKey, rows.first().NAKey));
    return;
  }
  TDblStrList pairs;
  for (const TOppGridRow &row : rows)
    pairs.Add(QString::number(row.NAKey), QString::number(row.OOKey));
  tellOutput(QVOutputHostOrNone().ShowDocumentMergeForOpportunities(pairs));
}

void TfrmOppGridEV::PrintSelectedOpportunities()
{
  const QStringList keys = selectedOOKeys();
  if (keys.isEmpty())
    return;
  tellOutput(QVOutputHostOrNone().ShowReportsForKeyList(filler(), keys.join(QLatin1Char(',')), klOpps));
}

void TfrmOppGridEV::DeleteSelectedOpps()
{
  TQVDBDataFiller *dataFiller = filler();
  const QList<TOppGridRow> rows = SelectedRows();
  if (!dataFiller || rows.isEmpty())
    return;
  gridOpp->setEnabled(false);
  int deleted = 0;
  const auto refused = [](const TOppGridRow &) {
    CustomMessageDlg(TOppGridRules::NoModifyText(directoryName()), mtWarning, mbOK);
  };
  const auto failed = [](const TOppGridRow &, const QString &aError) {
    CustomMessageDlg(aError, mtError, mbOK);
  };
  if (rows.size() == 1) {
    if (!TContactHistoryRules::HasModify(*dataFiller, rows.first().NAKey))
      refused(rows.first());
    else if (CustomMessageDlg(TOppGridRules::DeleteOneQuestion(rows.first()), mtConfirmation,
                              mbYes | mbNo | mbCancel) == mrYes)
      deleted = TOppGridRules::DeleteOpps(*dataFiller, rows, refused, failed);
  } else if (CustomMessageDlg(TOppGridRules::DeleteManyQuestion(int(rows.size())), mtConfirmation,
                              mbYes | mbNo | mbCancel) == mrYes) {
    deleted = TOppGridRules::DeleteOpps(*dataFiller, rows, refused, failed);
  }
  gridOpp->setEnabled(true);
  if (deleted > 0)
    RefreshGrid();
}

void TfrmOppGridEV::RunAction()
{
  if (pedAction->currentIndex() != 0)
    return;
  TQVDBDataFiller *dataFiller = filler();
  TQVOptionManager *options = dataFiller ? dataFiller->OptionManager() : nullptr;
  // The stored word is readable by every user of the database, so it keeps
  // no one out; the Modify right on each contact does. It is asked for
  // because older programs ask for it, and never shown or logged.
  const QString password = options ? options->OptionByCode(6301)->OptionValue() : QString();
  if (!password.isEmpty()) {
    bool ok = false;
    const QString typed = QInputDialog::getText(this, tr("Opportunity Mass Update"), tr("Please, enter a password"),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok || typed != password) {
      CustomMessageDlg(tr("Wrong Password"), mtError, mbOK);
      return;
    }
  }
  QList<QPair<int, int>> pairs;
  const QList<TOppGridRow> rows = SelectedRows();
  for (const TOppGridRow &row : rows) {
    const int model = [&] {
      for (int r = 0; r < fModel->rowCount(); ++r)
        if (keyOf(r, "OO_KEY") == row.OOKey)
          return keyOf(r, "OO_OT_KEY");
      return -1;
    }();
    pairs << qMakePair(row.OOKey, model);
  }
  if (pairs.isEmpty())
    return;
  if (IQVContactsHost *host = QVContactsHost())
    host->ShowOppMassUpdate(pairs);
  else
    CustomMessageDlg(ContactNotAvailableText(tr("Mass Update")), mtInformation, mbOK);
}

// ---------------------------------------------------------------------------
// Keys and wheel

bool TfrmOppGridEV::wheelMovesSelection(int aDelta)
{
  const QModelIndexList selected = gridOpp->selectionModel()->selectedRows();
  const int row = currentRow();
  if (selected.size() != 1 || selected.first().row() != row)
    return false;
  const int next = aDelta > 0 ? row - 1 : row + 1;
  if (next < 0 || next >= fRows->rowCount())
    return false;
  const QModelIndex index = fRows->index(next, gridOpp->currentIndex().column());
  gridOpp->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
  return true;
}

bool TfrmOppGridEV::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == gridOpp && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      gridOpp->viewport()->update();
      OpenOpportunity();
      return true;
    }
  } else if (aWatched == gridOpp->viewport() && aEvent->type() == QEvent::Wheel) {
    auto *wheel = static_cast<QWheelEvent *>(aEvent);
    if (wheel->angleDelta().y() != 0 && wheelMovesSelection(wheel->angleDelta().y()))
      return true;
  }
  return TQVOppGridView::eventFilter(aWatched, aEvent);
}
