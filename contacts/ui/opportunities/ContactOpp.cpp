#include "ContactOpp.h"
#include "QVDateEntry.h"
#include "QVDateTime.h"
#include "PlaceReceiveCall.h"
#include "QVBusyCursor.h"
#include "QVIcons.h"
#include "internal/ContactTabLists.h"
#include "internal/RuleRowDelegate.h"
#include "internal/TreeLayout.h"

#include "CU.h"
#include "ContactHistoryRules.h"
#include "ContactOppRules.h"
#include "HistoryNote.h"
#include "IQVOutputHost.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOptionManager.h"
#include "QVOption.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "PropertyRows.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichEditor.h"
#include "SelectOppTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const int kKindRole = Qt::UserRole + 1;

QString dateText(TDateTime aValue)
{
  return aValue <= 0 ? QString() : QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

QColor toQColor(TColor aColor, bool aBackground)
{
  const quint32 c = static_cast<quint32>(aColor);
  if ((c & 0xFF000000u) != 0)
    return QApplication::palette().color(aBackground ? QPalette::Highlight : QPalette::HighlightedText);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TfrmContactOpp::TfrmContactOpp(QWidget *aParent) : QWidget(aParent), fReg(std::make_unique<TContactOppFrameRegRdr>())
{
  setObjectName(QStringLiteral("frmContactOpp"));
  createWidgets();
}

TfrmContactOpp::~TfrmContactOpp()
{
  if (fFiller)
    saveSettings();
}

void TfrmContactOpp::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *bar = new QHBoxLayout;
  sbtnAddOpp = QVTabButton(this, "sbtnAddOpp", QStyle::SP_FileDialogNewFolder, tr("Add Opportunity"));
  sbtnDeleteOpp = QVTabButton(this, "sbtnDeleteOpp", QStyle::SP_TrashIcon, tr("Delete Opportunity"));
  sbtnRefresh = QVTabButton(this, "sbtnRefresh", QStyle::SP_BrowserReload, tr("Refresh"));
  bar->addWidget(sbtnAddOpp);
  bar->addWidget(sbtnDeleteOpp);
  bar->addWidget(sbtnRefresh);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(tr("From"), this));
  dedFrom = new QDateEdit(this);
  dedFrom->setDisplayFormat(QVDateTime::ShortDateFormat());
  dedFrom->setObjectName(QStringLiteral("dedFrom"));
  dedFrom->setCalendarPopup(true);
  dedFrom->setToolTip(tr("Display histories after this date"));
  QVTypedDateEntry(dedFrom, tr("From"));
  bar->addWidget(dedFrom);
  bar->addWidget(new QLabel(tr("To"), this));
  dedTo = new QDateEdit(this);
  dedTo->setDisplayFormat(QVDateTime::ShortDateFormat());
  dedTo->setObjectName(QStringLiteral("dedTo"));
  dedTo->setCalendarPopup(true);
  dedTo->setToolTip(tr("Display histories before this date"));
  QVTypedDateEntry(dedTo, tr("To"));
  bar->addWidget(dedTo);
  cedShowCompleted = new QCheckBox(tr("Show Completed Opportunities"), this);
  cedShowCompleted->setObjectName(QStringLiteral("cedShowCompleted"));
  bar->addWidget(cedShowCompleted);
  bar->addStretch(1);
  layout->addLayout(bar);

  splMain = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splMain, 1);
  tlOpp = new QTreeWidget(splMain);
  tlOpp->setObjectName(QStringLiteral("tlOpp"));
  tlOpp->setItemDelegate(new TQVRuleRowDelegate(tlOpp));
  tlOpp->setColumnCount(colCount);
  tlOpp->setHeaderLabels({tr("Type"), tr("Template"), tr("Status"), tr("Status Changed"), tr("ID"),
                          tr("Amount Discussed"), tr("Amount Closed"), tr("Creation Date"), tr("Modified Date"),
                          tr("Submitted By"), tr("Account Number"), QString(), tr("Age"), tr("BColor"),
                          tr("FColor")});
  for (int c : {colIndex, colAge, colBColor, colFColor})
    tlOpp->setColumnHidden(c, true);
  tlOpp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlOpp->setColumnWidth(colType, 200);
  tlOpp->setContextMenuPolicy(Qt::CustomContextMenu);
  pmOpp = new QMenu(this);
  actChangeTemplate = pmOpp->addAction(tr("Change Template"));
  actDocMerge = pmOpp->addAction(tr("Document Merge Utility"));
  actCopyAccount = pmOpp->addAction(tr("Copy Account Number"));
  actRefresh = pmOpp->addAction(tr("&Refresh"));

  auto *detail = new QWidget(splMain);
  auto *detailLayout = new QVBoxLayout(detail);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  auto *header = new QHBoxLayout;
  lblTypeStatus = new QLabel(tr("Type - Status"), detail);
  lblTypeStatus->setObjectName(QStringLiteral("lblTypeStatus"));
  header->addWidget(lblTypeStatus, 1);
  sbtnAddHistNote = QVTabButton(detail, "sbtnAddHistNote", QStyle::SP_FileDialogDetailedView, tr("Add History Note"));
  sbtnRefreshHistory =
      QVTabButton(detail, "sbtnRefreshHistory", QStyle::SP_BrowserReload, tr("Refresh Opportunity History"));
  sbtnDeleteHistory =
      QVTabButton(detail, "sbtnDeleteHistory", QStyle::SP_TrashIcon, tr("Remove Selected Opportunity History"));
  for (QToolButton *b : {sbtnAddHistNote, sbtnRefreshHistory, sbtnDeleteHistory})
    header->addWidget(b);
  // Mail and the calendar through the collaboration object.
  struct TLater
  {
    const char *Name;
    QString Hint;
    const char *Icon; // of the desktop's theme
  };
  const QList<TLater> later{{"sbtnSendEmail", tr("Send Email"), "mail-send"},
                            {"sbtnOpenOrigEmail", tr("Open Original Email"), "mail-read"},
                            {"sbtnScheduleAppt", tr("Schedule an Appointment"), "appointment-new"},
                            {"sbtnScheduleTask", tr("Schedule a Task"), "task-due"},
                            {"sbtnAssignAppt", tr("Assign an Appointment"), "appointment-soon"},
                            {"sbtnAssignTask", tr("Assign a Task"), "mail-forward"}};
  // Calls about the focused opportunity.
  sbtnPlaceCall = QVTabButton(detail, "sbtnPlaceCall", QStyle::SP_MessageBoxInformation, tr("Placed a Phone Call"));
  sBtnReceiveCall =
      QVTabButton(detail, "sBtnReceiveCall", QStyle::SP_MessageBoxInformation, tr("Receive a Phone Call"));
  for (auto [b, icon] : {std::pair{sbtnPlaceCall, "call-start"}, std::pair{sBtnReceiveCall, "call-stop"}}) {
    const QIcon themed = QVThemeIcon(QLatin1String(icon));
    if (!themed.isNull())
      b->setIcon(themed);
    header->addWidget(b);
    fNotAvailableButtons << b;
  }
  connect(sbtnPlaceCall, &QToolButton::clicked, this, &TfrmContactOpp::PlaceCallClick);
  connect(sBtnReceiveCall, &QToolButton::clicked, this, &TfrmContactOpp::ReceiveCallClick);
  for (const auto &[name, hint, icon] : later) {
    QToolButton *b = QVTabButton(detail, name, QStyle::SP_MessageBoxInformation, hint);
    const QIcon themed = QVThemeIcon(QLatin1String(icon));
    if (!themed.isNull())
      b->setIcon(themed);
    header->addWidget(b);
    fNotAvailableButtons << b;
    const QString what = hint, button = QLatin1String(name);
    connect(b, &QToolButton::clicked, this, [this, what, button] { collaborate(button, what); });
  }
  detailLayout->addLayout(header);

  splDetail = new QSplitter(Qt::Horizontal, detail);
  detailLayout->addWidget(splDetail, 1);
  auto *left = new QWidget(splDetail);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  vgMain = new QTableWidget(4, 2, left);
  vgMain->setObjectName(QStringLiteral("vgMain"));
  vgMain->horizontalHeader()->hide();
  vgMain->verticalHeader()->hide();
  vgMain->horizontalHeader()->setStretchLastSection(true);
  vgMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const QStringList captions{tr("Amount Discussed"), tr("Amount Closed"), tr("Status"), tr("Est Completion Date")};
  for (int r = 0; r < 4; ++r) {
    auto *item = new QTableWidgetItem(captions.at(r));
    item->setFlags(Qt::ItemIsEnabled);
    vgMain->setItem(r, 0, item);
  }
  const auto *amountValidator =
      new QRegularExpressionValidator(QRegularExpression(TContactOppRules::AmountPattern()), this);
  edDollarsDiscussed = new QLineEdit(vgMain);
  edDollarsDiscussed->setObjectName(QStringLiteral("edDollarsDiscussed"));
  edDollarsClosed = new QLineEdit(vgMain);
  edDollarsClosed->setObjectName(QStringLiteral("edDollarsClosed"));
  for (QLineEdit *e : {edDollarsDiscussed, edDollarsClosed}) {
    e->setValidator(amountValidator);
    e->setFrame(false);
  }
  pedStatus = new QComboBox(vgMain);
  pedStatus->setObjectName(QStringLiteral("pedStatus"));
  pedStatus->setMaxVisibleItems(10);
  dedESTDate = new QLineEdit(vgMain);
  dedESTDate->setObjectName(QStringLiteral("dedESTDate"));
  dedESTDate->setFrame(false);
  dedESTDate->setPlaceholderText(QVDateTime::ShortDateFormat());
  vgMain->setCellWidget(0, 1, edDollarsDiscussed);
  vgMain->setCellWidget(1, 1, edDollarsClosed);
  vgMain->setCellWidget(2, 1, pedStatus);
  vgMain->setCellWidget(3, 1, dedESTDate);
  vgMain->setMaximumHeight(vgMain->rowHeight(0) * 4 + 4);
  leftLayout->addWidget(vgMain);
  pcProps = new QTabWidget(left);
  pcProps->setObjectName(QStringLiteral("pcProps"));
  leftLayout->addWidget(pcProps, 1);
  fPropRows = new TQVPropertyRows(pcProps, this);

  splNote = new QSplitter(Qt::Vertical, splDetail);
  pcHistEvent = new QTabWidget(splNote);
  pcHistEvent->setObjectName(QStringLiteral("pcHistEvent"));
  pcHistEvent->setTabPosition(QTabWidget::South);
  tlHistory = new QTreeWidget;
  tlHistory->setObjectName(QStringLiteral("tlHistory"));
  tlHistory->setColumnCount(5);
  tlHistory->setHeaderLabels({QString(), tr("History"), tr("Subject"), tr("Event"), tr("Creator")});
  tlHistory->setColumnHidden(0, true);
  tlHistory->setRootIsDecorated(false);
  tlHistory->setSortingEnabled(true);
  tlHistory->setColumnWidth(1, 150);
  tlEvents = new QTreeWidget;
  tlEvents->setObjectName(QStringLiteral("tlEvents"));
  tlEvents->setColumnCount(5);
  tlEvents->setHeaderLabels({QString(), tr("Subject"), tr("Begin Date"), tr("Due Date"), tr("Creator")});
  tlEvents->setColumnHidden(0, true);
  tlEvents->setRootIsDecorated(false);
  pcHistEvent->addTab(tlHistory, tr("History"));
  pcHistEvent->addTab(tlEvents, tr("Event"));
  reNote = new TfrmRichEditor(splNote);
  reNote->setObjectName(QStringLiteral("reNote"));
  reNote->SetReadOnly(true);

  connect(sbtnAddOpp, &QToolButton::clicked, this, &TfrmContactOpp::AddOpp);
  connect(sbtnDeleteOpp, &QToolButton::clicked, this, &TfrmContactOpp::DeleteOpp);
  connect(sbtnRefresh, &QToolButton::clicked, this, &TfrmContactOpp::Reload);
  connect(actRefresh, &QAction::triggered, this, &TfrmContactOpp::Reload);
  connect(actChangeTemplate, &QAction::triggered, this, &TfrmContactOpp::ChangeTemplate);
  connect(actCopyAccount, &QAction::triggered, this, &TfrmContactOpp::CopyAccountNumber);
  connect(actDocMerge, &QAction::triggered, this, [this] {
    TQVOpp *opp = FocusedOpp();
    if (opp && opp->DBKey() > 0 &&
        !QVOutputHostOrNone().ShowDocumentMergeForOpportunity(opp->DBKey(), opp->OwnerDBKey()))
      tellNotAvailable(tr("Document Merge Utility"));
  });
  connect(tlOpp, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aPos) { pmOpp->popup(tlOpp->viewport()->mapToGlobal(aPos)); });
  connect(dedFrom, &QDateEdit::dateChanged, this, [this] {
    if (!fFilling)
      Reload();
  });
  connect(dedTo, &QDateEdit::dateChanged, this, [this] {
    if (!fFilling)
      Reload();
  });
  connect(cedShowCompleted, &QCheckBox::clicked, this, &TfrmContactOpp::Reload);
  connect(tlOpp, &QTreeWidget::currentItemChanged, this, [this] {
    if (!fFilling)
      focusChanged();
  });
  connect(tlOpp, &QTreeWidget::itemExpanded, this, &TfrmContactOpp::expandNode);
  connect(edDollarsDiscussed, &QLineEdit::editingFinished, this,
          [this] { AmountEntered(false, edDollarsDiscussed->text()); });
  connect(edDollarsClosed, &QLineEdit::editingFinished, this,
          [this] { AmountEntered(true, edDollarsClosed->text()); });
  connect(dedESTDate, &QLineEdit::editingFinished, this, [this] { DateEntered(dedESTDate->text()); });
  connect(pedStatus, &QComboBox::activated, this, [this] { StatusPicked(pedStatus->currentText()); });
  connect(sbtnAddHistNote, &QToolButton::clicked, this, &TfrmContactOpp::AddHistoryNote);
  connect(sbtnRefreshHistory, &QToolButton::clicked, this, [this] {
    if (pcHistEvent->currentWidget() == tlEvents)
      fillEvents();
    else
      fillHistory();
  });
  connect(sbtnDeleteHistory, &QToolButton::clicked, this, &TfrmContactOpp::RemoveHistory);
  connect(pcHistEvent, &QTabWidget::currentChanged, this, [this] {
    if (pcHistEvent->currentWidget() == tlEvents)
      fillEvents();
    else
      fillHistory();
  });
  connect(tlHistory, &QTreeWidget::currentItemChanged, this, &TfrmContactOpp::showNote);
  connect(tlHistory, &QTreeWidget::itemDoubleClicked, this, &TfrmContactOpp::OpenHistoryEntry);
  connect(tlEvents, &QTreeWidget::currentItemChanged, this, &TfrmContactOpp::showNote);
}

void TfrmContactOpp::Init(TQVDBDataFiller *aFiller, TQVContactType aConType, int aOppKey,
                          const QString &aDisplayName, TQVOppList *aOppList)
{
  fFiller = aFiller;
  fConType = aConType;
  fOppKeyToFocus = aOppKey;
  fDisplayName = aDisplayName;
  fOppList = aOppList;
  fFilling = true;
  pedStatus->clear();
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppStatusList *statuses = man ? man->OppStatusList() : nullptr;
  for (int i = 0; statuses && i < statuses->Count(); ++i)
    if (statuses->GetTQVOppStatus(i)->Active())
      pedStatus->addItem(statuses->GetTQVOppStatus(i)->Name());
  TDateTime from = 0, to = 0;
  {
    TQVRegRdr reg;
    TContactOppRules::DefaultRange(QVDateTime::Now(), reg.CDOppDateRange(), from, to);
  }
  dedFrom->setDate(QVDateTime::ToQDateTime(from).date());
  dedTo->setDate(QVDateTime::ToQDateTime(to).date());
  QVRestoreTreeLayout(*fReg, TContactOppFrameRegRdr::TreeKey(), tlOpp, colIndex);
  for (int c : {colIndex, colAge, colBColor, colFColor})
    tlOpp->setColumnHidden(c, true);
  cedShowCompleted->setChecked(fReg->ShowCompleted());
  splMain->setSizes({fReg->GridHeight(), 400});
  splNote->setSizes({300, fReg->RichEditHeight()});
  splDetail->setSizes({fReg->PropertyWidth(), 400});
  TQVOptionManager *options = fFiller ? fFiller->OptionManager() : nullptr;
  fUseMetaFields = !options || options->OptionByCode(6300)->BooleanValue();
  vgMain->setVisible(fUseMetaFields);
  cedShowCompleted->setVisible(fUseMetaFields);
  if (!fUseMetaFields) {
    cedShowCompleted->setChecked(true);
    for (int c : {colDiscussed, colClosed, colStatus})
      tlOpp->setColumnHidden(c, true);
  }
  fFilling = false;
}

void TfrmContactOpp::saveSettings()
{
  QVStoreTreeLayout(*fReg, TContactOppFrameRegRdr::TreeKey(), tlOpp);
  fReg->SetShowCompleted(cedShowCompleted->isChecked());
  if (splMain->sizes().value(0) > 0)
    fReg->SetGridHeight(splMain->sizes().value(0));
  if (splNote->sizes().value(1) > 0)
    fReg->SetRichEditHeight(splNote->sizes().value(1));
  if (splDetail->sizes().value(0) > 0)
    fReg->SetPropertyWidth(splDetail->sizes().value(0));
}

void TfrmContactOpp::SetReadOnlyMode()
{
  fReadOnly = true;
  sbtnAddOpp->setEnabled(false);
  sbtnDeleteOpp->setEnabled(false);
  actChangeTemplate->setEnabled(false);
  for (QLineEdit *e : {edDollarsDiscussed, edDollarsClosed, dedESTDate})
    e->setReadOnly(true);
  pedStatus->setEnabled(false);
  sbtnAddHistNote->setEnabled(false);
  sbtnDeleteHistory->setEnabled(false);
  for (QToolButton *b : fNotAvailableButtons)
    b->setEnabled(false);
  fPropRows->SetReadOnly(true);
  if (pcProps->count() > 0)
    buildPropertyPages(FocusedOpp());
}

bool TfrmContactOpp::mayWrite() const
{
  return !fReadOnly && fFiller;
}

void TfrmContactOpp::ClearOppInfo()
{
  fFilling = true;
  tlOpp->clear();
  fContactNode = fSubOrgNode = fMembersNode = nullptr;
  fFilling = false;
  clearDetail();
}

bool TfrmContactOpp::isOppRow(const QTreeWidgetItem *aItem) const
{
  return aItem && aItem->data(colType, kKindRole).toInt() == rkOpp;
}

void TfrmContactOpp::fillRow(QTreeWidgetItem *aItem, TQVOpp *aOpp, int aIndex)
{
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppTemplate *tmpl = man ? man->OppTemplateList()->OppTemplateByKey(aOpp->OppTemplateKey()) : nullptr;
  TQVOppRule *rule = aOpp->OppStatus()->Rule();
  aItem->setData(colType, kKindRole, int(rkOpp));
  aItem->setText(colType, aOpp->OppType());
  aItem->setText(colTemplate, tmpl ? tmpl->Name() : QString());
  aItem->setText(colStatus, aOpp->Status());
  aItem->setText(colStatusChanged, dateText(aOpp->StatusModified()));
  aItem->setText(colID, QString::number(aOpp->DBKey()));
  aItem->setText(colDiscussed, TContactOppRules::AmountText(aOpp->DollarsDiscussed()));
  aItem->setText(colClosed, TContactOppRules::AmountText(aOpp->DollarsClosed()));
  aItem->setText(colCreated, dateText(aOpp->CreatedDate()));
  aItem->setText(colModified, dateText(aOpp->ModifiedDate()));
  aItem->setText(colSubmittedBy, aOpp->SubmittedBy());
  aItem->setText(colAccount, TContactOppRules::AccountNumber(fOppList ? fOppList->OwnerDBKey() : -1, aOpp->DBKey()));
  aItem->setText(colIndex, QString::number(aIndex));
  aItem->setText(colAge, QString::number(rule->Age()));
  aItem->setText(colBColor, QString::number(rule->BackgroundColor()));
  aItem->setText(colFColor, QString::number(rule->ForegroundColor()));
  aItem->setData(colStatusChanged, Qt::UserRole, aOpp->StatusModified());
  aItem->setIcon(colType, style()->standardIcon(QStyle::SP_FileIcon));
  QColor back, text;
  const bool coloured = RowColours(aItem, back, text);
  for (int c = 0; c < colCount; ++c) {
    aItem->setBackground(c, coloured ? QBrush(back) : QBrush());
    aItem->setForeground(c, coloured ? QBrush(text) : QBrush());
  }
}

bool TfrmContactOpp::RowColours(const QTreeWidgetItem *aItem, QColor &aBack, QColor &aText) const
{
  if (!isOppRow(aItem))
    return false;
  TColor back = 0, text = 0;
  if (!TContactOppRules::RowColours(aItem->text(colAge), aItem->data(colStatusChanged, Qt::UserRole).toDouble(),
                                    QVDateTime::Now(), TColor(aItem->text(colBColor).toLongLong()),
                                    TColor(aItem->text(colFColor).toLongLong()), back, text))
    return false;
  aBack = toQColor(back, true);
  aText = toQColor(text, false);
  return true;
}

void TfrmContactOpp::addOppRows(TQVOppList *aList, QTreeWidgetItem *aParent)
{
  const TDateTime from = QVDateTime::FromDate(dedFrom->date());
  const TDateTime to = QVDateTime::FromDate(dedTo->date());
  for (int i = 0; aList && i < aList->Count(); ++i) {
    TQVOpp *opp = aList->GetOpp(i);
    if (!TContactOppRules::ListOpp(opp->CreatedDate(), opp->OppStatus()->StatusType(), from, to,
                                   cedShowCompleted->isChecked(), fUseMetaFields))
      continue;
    auto *item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(tlOpp);
    fillRow(item, opp, i);
  }
}

void TfrmContactOpp::FillTreeList()
{
  TQVBusyCursor busy;
  fLoaded.clear();
  int focusKey = -1;
  if (fOppKeyToFocus >= 0) {
    focusKey = fOppKeyToFocus;
    fOppKeyToFocus = -1;
  } else if (isOppRow(tlOpp->currentItem())) {
    focusKey = tlOpp->currentItem()->text(colID).toInt();
  }
  fFilling = true;
  tlOpp->setSortingEnabled(false);
  tlOpp->clear();
  fContactNode = fSubOrgNode = fMembersNode = nullptr;
  TQVDatamod *datamod = QVDatamod();
  if (fConType == ctCompany) {
    const auto header = [this](const QString &aName, TRowKind aKind) {
      auto *node = new QTreeWidgetItem(tlOpp, {aName});
      node->setData(colType, kKindRole, int(aKind));
      node->setIcon(colType, style()->standardIcon(aKind == rkPerson ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon));
      return node;
    };
    fContactNode = header(fDisplayName, rkCompany);
    fSubOrgNode = header(QVRecords().DBWordOr(2003, "Organization"), rkCompany);
    fMembersNode = header(tr("Members"), rkPerson);
  }
  addOppRows(fOppList, fContactNode);
  if (fConType == ctCompany && datamod && fOppList) {
    const auto child = [](QTreeWidgetItem *aParent, const QString &aName, const QString &aKey, TRowKind aKind) {
      auto *node = new QTreeWidgetItem(aParent, {aName});
      node->setText(colIndex, aKey);
      node->setData(colType, kKindRole, int(aKind));
      new QTreeWidgetItem(node); // expandable
    };
    QStringList keys, names, dates;
    datamod->FindSubCompaniesFromCompanyKey(datamod->DBConnection(), fOppList->OwnerDBKey(), keys, names, dates);
    for (int i = 0; i < keys.size(); ++i)
      child(fSubOrgNode, names.value(i), keys.at(i), rkCompany);
    QStringList memberNames, memberKeys;
    datamod->FindCompanyMembersFromCompanyKey(datamod->DBConnection(), fOppList->OwnerDBKey(), memberNames,
                                              memberKeys);
    for (int i = 0; i < memberKeys.size(); ++i)
      child(fMembersNode, memberNames.value(i), memberKeys.at(i), rkPerson);
  }
  tlOpp->setSortingEnabled(true);
  tlOpp->sortByColumn(colType, Qt::AscendingOrder);
  if (fContactNode) {
    tlOpp->setCurrentItem(fContactNode);
    fContactNode->setExpanded(true);
  }
  fFilling = false;
  if (focusKey >= 0) {
    if (QTreeWidgetItem *row = RowOfOpp(focusKey)) {
      fFilling = true;
      tlOpp->setCurrentItem(row);
      fFilling = false;
      focusChanged();
      return;
    }
  }
  if (tlOpp->topLevelItemCount() == 0) {
    clearDetail();
    return;
  }
  fFilling = true;
  tlOpp->setCurrentItem(tlOpp->topLevelItem(0));
  fFilling = false;
  focusChanged();
}

QTreeWidgetItem *TfrmContactOpp::RowOfOpp(int aOOKey) const
{
  const QString id = QString::number(aOOKey);
  for (int i = 0; i < tlOpp->topLevelItemCount(); ++i)
    if (isOppRow(tlOpp->topLevelItem(i)) && tlOpp->topLevelItem(i)->text(colID) == id)
      return tlOpp->topLevelItem(i);
  for (int i = 0; fContactNode && i < fContactNode->childCount(); ++i)
    if (fContactNode->child(i)->text(colID) == id)
      return fContactNode->child(i);
  return nullptr;
}

void TfrmContactOpp::expandNode(QTreeWidgetItem *aItem)
{
  if (fFilling || !aItem || !aItem->parent() || isOppRow(aItem) || aItem == fContactNode || !fFiller)
    return;
  TQVBusyCursor busy;
  const bool filling = fFilling;
  fFilling = true;
  qDeleteAll(aItem->takeChildren());
  const QString key = aItem->text(colIndex);
  std::shared_ptr<TQVContactData> contact(fFiller->FillContactDataByKey(key.toInt(), {foOpportunities}, 0, 0).release());
  if (contact) {
    fLoaded.insert(key, contact);
    tlOpp->setSortingEnabled(false);
    addOppRows(contact->Opportunities(), aItem);
    tlOpp->setSortingEnabled(true);
  }
  fFilling = filling;
}

TQVOppList *TfrmContactOpp::listOf(const QTreeWidgetItem *aItem) const
{
  if (aItem && aItem->parent() && aItem->parent() != fContactNode) {
    auto loaded = fLoaded.value(aItem->parent()->text(colIndex));
    return loaded ? loaded->Opportunities() : nullptr;
  }
  return fOppList;
}

TQVOpp *TfrmContactOpp::FocusedOpp() const
{
  QTreeWidgetItem *item = tlOpp->currentItem();
  if (!isOppRow(item))
    return nullptr;
  TQVOppList *list = listOf(item);
  bool ok = false;
  const int index = item->text(colIndex).toInt(&ok);
  if (!list || !ok || index < 0 || index >= list->Count())
    return nullptr;
  return list->GetOpp(index);
}

void TfrmContactOpp::focusChanged()
{
  TQVOpp *opp = FocusedOpp();
  if (opp)
    showOpp(opp);
  else
    clearDetail();
}

void TfrmContactOpp::clearDetail()
{
  tlHistory->clear();
  tlEvents->clear();
  reNote->SetText(QString());
  lblTypeStatus->setText(tr("Type - Status"));
  if (fUseMetaFields) {
    const QSignalBlocker b(pedStatus);
    edDollarsDiscussed->clear();
    edDollarsClosed->clear();
    dedESTDate->clear();
    pedStatus->setCurrentIndex(-1);
  }
  fPropRows->Clear();
}

void TfrmContactOpp::showOpp(TQVOpp *aOpp)
{
  lblTypeStatus->setText(aOpp->OppType() + QStringLiteral(" - ") + aOpp->Status());
  if (fUseMetaFields) {
    const QSignalBlocker b(pedStatus);
    pedStatus->setCurrentIndex(pedStatus->findText(aOpp->Status()));
    fRememberedStatus = aOpp->Status();
    edDollarsDiscussed->setText(TContactOppRules::AmountText(aOpp->DollarsDiscussed()));
    edDollarsClosed->setText(TContactOppRules::AmountText(aOpp->DollarsClosed()));
    dedESTDate->setText(aOpp->EstimatedCompletionDate() > 1 ? dateText(aOpp->EstimatedCompletionDate()) : QString());
  }
  if (pcHistEvent->currentWidget() == tlEvents)
    fillEvents();
  else
    fillHistory();
  buildPropertyPages(aOpp);
}

void TfrmContactOpp::buildPropertyPages(TQVOpp *aOpp)
{
  fPropRows->Clear();
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppTemplate *tmpl =
      man && aOpp ? man->OppTemplateList()->OppTemplateByKey(aOpp->OppTemplateKey()) : nullptr;
  if (!tmpl)
    return;
  {
    TQVBusyCursor busy;
    fFiller->FillOppPropertyList(aOpp->DBKey(), aOpp->Properties());
  }
  fPropRows->SetValues(aOpp->Properties(), aOpp->DBKey());
  fPropRows->SetReadOnly(fReadOnly);
  fPropRows->Build(tmpl->PropertyTabList());
}

bool TfrmContactOpp::saveOpp(TQVOpp *aOpp)
{
  if (fFiller->SaveItem(aOpp)) {
    updateFocusedRow(aOpp);
    return true;
  }
  // Say why, then show what is stored: the record is read again.
  QVMessageDlg(tr("The opportunity could not be saved.") + QStringLiteral("\n") + aOpp->ExecError(),
               TQVMsgDlgType::mtError, {mrOk});
  fOppKeyToFocus = aOpp->DBKey();
  Reload();
  return false;
}

void TfrmContactOpp::updateFocusedRow(TQVOpp *aOpp)
{
  QTreeWidgetItem *item = tlOpp->currentItem();
  if (!item || item->text(colID) != QString::number(aOpp->DBKey()))
    return;
  item->setText(colStatus, aOpp->Status());
  item->setText(colDiscussed, TContactOppRules::AmountText(aOpp->DollarsDiscussed()));
  item->setText(colClosed, TContactOppRules::AmountText(aOpp->DollarsClosed()));
  lblTypeStatus->setText(aOpp->OppType() + QStringLiteral(" - ") + aOpp->Status());
}

void TfrmContactOpp::Reload()
{
  if (!fFiller || !fOppList)
    return;
  {
    TQVBusyCursor busy;
    fFiller->FillOppList(fOppList->OwnerDBKey(), fOppList);
  }
  FillTreeList();
}

void TfrmContactOpp::AddOpp()
{
  if (!mayWrite() || !fOppList)
    return;
  QStringList keys;
  if (!PickOppTemplates(fFiller, keys) || keys.isEmpty())
    return;
  QList<int> templates;
  for (const QString &k : keys)
    templates << k.toInt();
  const int last = TQVUtils::CreateOpp(fFiller, fOppList->OwnerDBKey(), templates, QVCreatorName(),
                                       QVMainState().CurrentUserEmail);
  if (last < 0)
    QVMessageDlg(tr("The opportunities could not be created."), TQVMsgDlgType::mtError, {mrOk});
  fOppKeyToFocus = last;
  Reload();
}

void TfrmContactOpp::DeleteOpp()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  TQVOppList *list = listOf(tlOpp->currentItem());
  if (QVMessageDlg(tr("Do you want to delete the opportunity with ID: ") + QString::number(opp->DBKey()) +
                       QStringLiteral("?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  list->DeleteByKey(opp->DBKey());
  if (!fFiller->SaveItem(list)) {
    QVMessageDlg(tr("The opportunity could not be deleted.") + QStringLiteral("\n") + list->ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  FillTreeList();
}

void TfrmContactOpp::ChangeTemplate()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  int key = -1;
  if (!PickOppTemplate(fFiller, key))
    return;
  opp->SetOppTemplateKey(key);
  const int oppKey = opp->DBKey();
  if (!saveOpp(opp))
    return;
  fOppKeyToFocus = oppKey;
  Reload();
}

void TfrmContactOpp::CopyAccountNumber()
{
  if (isOppRow(tlOpp->currentItem()))
    QApplication::clipboard()->setText(tlOpp->currentItem()->text(colAccount));
}

void TfrmContactOpp::AmountEntered(bool aClosed, const QString &aText)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fUseMetaFields)
    return;
  QLineEdit *editor = aClosed ? edDollarsClosed : edDollarsDiscussed;
  const double stored = aClosed ? opp->DollarsClosed() : opp->DollarsDiscussed();
  if (!mayWrite()) {
    editor->setText(TContactOppRules::AmountText(stored));
    return;
  }
  double amount = 0;
  QString error;
  if (!TContactOppRules::AmountFromText(aText, amount, error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    editor->setText(TContactOppRules::AmountText(stored));
    return;
  }
  // The cell shows what is stored, so a typed "25,000" reads back as the
  // amount it was taken for.
  editor->setText(TContactOppRules::AmountText(amount));
  if (amount == stored)
    return;
  if (aClosed)
    opp->SetDollarsClosed(amount);
  else
    opp->SetDollarsDiscussed(amount);
  saveOpp(opp);
}

void TfrmContactOpp::DateEntered(const QString &aText)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fUseMetaFields)
    return;
  const auto shown = [opp] {
    return opp->EstimatedCompletionDate() > 1 ? dateText(opp->EstimatedCompletionDate()) : QString();
  };
  if (!mayWrite()) {
    dedESTDate->setText(shown());
    return;
  }
  TDateTime date = 0;
  if (aText.trimmed().size() >= 2) {
    const QDate typed = QVDateTime::ReadShortDate(aText);
    if (!typed.isValid()) {
      QVMessageDlg(aText + tr(" is not valid."), TQVMsgDlgType::mtError, {mrOk});
      dedESTDate->setText(shown());
      return;
    }
    date = QVDateTime::FromDate(typed);
  }
  if (date == QVDateTime::DateOf(opp->EstimatedCompletionDate()) || (date == 0 && opp->EstimatedCompletionDate() <= 1)) {
    dedESTDate->setText(shown());
    return;
  }
  opp->SetEstimatedCompletionDate(date);
  if (saveOpp(opp))
    dedESTDate->setText(shown());
}

void TfrmContactOpp::StatusPicked(const QString &aName)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || aName == fRememberedStatus)
    return;
  const auto fallBack = [this] {
    const QSignalBlocker b(pedStatus);
    pedStatus->setCurrentIndex(pedStatus->findText(fRememberedStatus));
  };
  if (!mayWrite()) {
    fallBack();
    return;
  }
  if (!AddOppHistoryNote(opp->DBKey(), TContactOppRules::StatusChangeSubject(fRememberedStatus, aName))) {
    fallBack();
    return;
  }
  opp->SetStatus(aName);
  if (saveOpp(opp))
    fRememberedStatus = aName;
  if (pcHistEvent->currentWidget() == tlHistory)
    fillHistory();
}

void TfrmContactOpp::fillHistory()
{
  tlHistory->clear();
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fFiller)
    return;
  TQVOppHistoryList *list = opp->Histories();
  fFiller->FillOppHistoryList(opp->DBKey(), list);
  tlHistory->setSortingEnabled(false);
  static const QSet<int> dateColumns{1};
  const QLocale locale;
  for (int i = 0; i < list->Count(); ++i) {
    TQVOppHistory *h = list->GetOppHist(i);
    int image = -1;
    QString event;
    TCU::GetImageIndexAndDesc(h, fDisplayName, image, event);
    const QDateTime when = QVDateTime::ToQDateTime(h->Date());
    auto *item = new TQVTabListItem(tlHistory,
                                    {QString::number(h->DBKey()),
                                     QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
                                         locale.toString(when.time(), QLocale::ShortFormat),
                                     h->Subject(), event, h->Creator()},
                                    dateColumns);
    if (image >= 0 && image < QVHistoryTypeImages().size())
      item->setIcon(1, QVHistoryTypeImages().at(image));
  }
  tlHistory->setSortingEnabled(true);
  tlHistory->sortItems(1, Qt::DescendingOrder);
  if (tlHistory->topLevelItemCount() > 0)
    tlHistory->setCurrentItem(tlHistory->topLevelItem(0));
}

void TfrmContactOpp::fillEvents()
{
  tlEvents->clear();
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fFiller)
    return;
  TQVBusyCursor busy;
  TQVOppEventList *list = opp->Events();
  fFiller->FillOppEventList(opp->DBKey(), list);
  QList<QTreeWidgetItem *> items;
  for (int i = 0; i < list->Count(); ++i) {
    TQVOppEvent *e = list->GetOppEvent(i);
    if (e->Subject().isEmpty())
      continue;
    auto *item = new QTreeWidgetItem(
        {QString::number(e->DBKey()), e->Subject(), dateText(e->BeginDate()),
         e->EndDate() == 0 ? QString() : dateText(e->EndDate()), e->Creator()});
    item->setData(2, Qt::UserRole, e->BeginDate());
    items << item;
  }
  std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    return a->data(2, Qt::UserRole).toDouble() < b->data(2, Qt::UserRole).toDouble();
  });
  tlEvents->addTopLevelItems(items);
  if (!items.isEmpty())
    tlEvents->setCurrentItem(items.first());
}

void TfrmContactOpp::showNote()
{
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp)
    return;
  if (pcHistEvent->currentWidget() == tlEvents) {
    if (QTreeWidgetItem *item = tlEvents->currentItem())
      if (TQVOppEvent *e = opp->Events()->OppEventByKey(item->text(0).toInt()))
        reNote->SetText(e->BodyText());
    return;
  }
  if (QTreeWidgetItem *item = tlHistory->currentItem())
    if (TQVOppHistory *h = opp->Histories()->OppHistoryByKey(item->text(0).toInt())) {
      reNote->AddTextOrRTF(h->HistNote()->Note());
    }
}

void TfrmContactOpp::OpenHistoryEntry()
{
  TQVOpp *opp = FocusedOpp();
  QTreeWidgetItem *item = tlHistory->currentItem();
  TQVOppHistory *h = opp && item ? opp->Histories()->OppHistoryByKey(item->text(0).toInt()) : nullptr;
  if (!h)
    return;
  // A scheduled task or appointment is shown as a note, but opens its item.
  const int stored = h->StoredHistType();
  switch (stored == htAppointmentScheduled || stored == htTaskScheduled ? stored : int(h->HistType())) {
  case htNote:
    // The dialog applies the creator rule and saves the entry itself.
    OpenOppHistoryNote(*h);
    break;
  case htAppointmentScheduled:
  case htTaskScheduled: {
    // The entry names the mail system's item it was recorded for.
    TQVCollaboration *c = QVMainState().Collaboration.get();
    if (h->MsgInfo().isEmpty())
      QVMessageDlg(tr("This entry was recorded without its item in the mail system; open the event from the "
                      "opportunity's events."),
                   TQVMsgDlgType::mtInformation, {mrOk});
    else if (!c || !c->OpenEvent(h->MsgInfo()))
      tellNotAvailable(tr("Open Event"));
    break;
  }
  case htIncomingCall:
  case htOutgoingCall: {
    // The form changes subject and note of a call the user may change;
    // writing it back is done here, when there is something to write.
    const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
    if (ShowPlaceReceiveCallForOppHistory(*h, owner) && fFiller && h->GetModified() && !fFiller->SaveItem(h))
      QVMessageDlg(tr("The history item could not be saved.") + QLatin1Char('\n') + h->ExecError(),
                   TQVMsgDlgType::mtError, {mrOk});
    break;
  }
  default:
    break;
  }
  showNote();
}

void TfrmContactOpp::AddHistoryNote()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  if (AddOppHistoryNote(opp->DBKey(), QString()))
    fillHistory();
}

void TfrmContactOpp::RemoveHistory()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  TQVOppList *list = listOf(tlOpp->currentItem());
  // The history tab's rule: Modify on the contact that owns the
  // opportunity and a known identity equal to the creator.
  const int contactKey = list ? list->OwnerDBKey() : -1;
  const bool events = pcHistEvent->currentWidget() == tlEvents;
  QTreeWidgetItem *item = events ? tlEvents->currentItem() : tlHistory->currentItem();
  if (!item)
    return;
  const int key = item->text(0).toInt();
  TQVItem *entry = nullptr;
  QString creator, subject;
  if (events) {
    TQVOppEvent *e = opp->Events()->OppEventByKey(key);
    entry = e;
    if (e)
      creator = e->Creator(), subject = e->Subject();
  } else {
    TQVOppHistory *h = opp->Histories()->OppHistoryByKey(key);
    entry = h;
    if (h)
      creator = h->Creator(), subject = h->Subject();
  }
  if (!entry)
    return;
  const TQVCreatorCheck check = events ? TContactHistoryRules::CheckDeleteEvent(*fFiller, contactKey, creator)
                                       : TContactHistoryRules::CheckDeleteHistory(*fFiller, contactKey, creator);
  if (check != ccAllowed) {
    QVMessageDlg(TContactHistoryRules::RefusalText(*fFiller, check, events),
                 check == ccNoModify ? TQVMsgDlgType::mtWarning : TQVMsgDlgType::mtError,
                 check == ccNoModify ? QList<int>{mrOk} : QList<int>{mrOk, mrCancel});
    return;
  }
  if (QVMessageDlg(tr("Do you want to delete the ") + QLatin1Char('"') + subject + QLatin1Char('"') +
                       (events ? tr(" event?") : tr(" history?")),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  TQVList *owner = events ? static_cast<TQVList *>(opp->Events()) : static_cast<TQVList *>(opp->Histories());
  owner->DeleteByKey(key);
  if (!fFiller->SaveItem(owner))
    QVMessageDlg(tr("The entry could not be deleted.") + QStringLiteral("\n") + owner->ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
  if (events)
    fillEvents();
  else
    fillHistory();
}

void TfrmContactOpp::collaborate(const QString &aButton, const QString &aWhat)
{
  // Mail and events for the focused opportunity of the contact.
  TQVOpp *opp = FocusedOpp();
  const int na = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || opp->DBKey() <= 0 || na < 0)
    return;
  const int oo = opp->DBKey();
  TQVCollaboration *c = QVMainState().Collaboration.get();
  bool ran = false;
  if (aButton == QLatin1String("sbtnOpenOrigEmail")) {
    openOriginalEmail(c);
    return;
  }
  if (aButton == QLatin1String("sbtnSendEmail"))
    ran = TQVEmail::DoQVMailContact(na, false, oo);
  else if (c && aButton == QLatin1String("sbtnScheduleTask"))
    ran = c->ScheduleTask(na, oo);
  else if (c && aButton == QLatin1String("sbtnScheduleAppt"))
    ran = c->ScheduleAppt(na, oo);
  else if (c && aButton == QLatin1String("sbtnAssignTask"))
    ran = c->AssignTask(na, oo);
  else if (c && aButton == QLatin1String("sbtnAssignAppt"))
    ran = c->AssignAppt(na, oo);
  if (!ran)
    tellNotAvailable(aWhat);
}

void TfrmContactOpp::openOriginalEmail(TQVCollaboration *aCollaboration)
{
  TQVOpp *opp = FocusedOpp();
  QTreeWidgetItem *item = tlHistory->currentItem();
  TQVOppHistory *h = opp && item ? opp->Histories()->OppHistoryByKey(item->text(0).toInt()) : nullptr;
  if (!h || !fFiller || (h->HistType() != htEmailSent && h->HistType() != htEmailReceived))
    return;
  // As on the contact's history tab: the mail lies in its creator's mailbox.
  if (TContactHistoryRules::CreatorIdentity(*fFiller) != h->Creator()) {
    QVMessageDlg(tr("Email History can only be opened in GroupWise by its creator."), TQVMsgDlgType::mtInformation,
                 {mrOk});
    return;
  }
  if (!aCollaboration || !aCollaboration->OpenEmail(h->MsgInfo()))
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

void TfrmContactOpp::tellNotAvailable(const QString &aWhat)
{
  QVMessageDlg(ContactNotAvailableText(aWhat), TQVMsgDlgType::mtInformation, {mrOk});
}

void TfrmContactOpp::PlaceCallClick()
{
  TQVOpp *opp = FocusedOpp();
  const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || owner < 0)
    return;
  IQVListsHost &services = QVListsHostOrNone();
  QString name, phone;
  int member = -1;
  const TQVPickResult picked = services.SelectMemberPhone(owner, name, member, phone);
  if (picked == qprNotAvailable ||
      (picked == qprOK &&
       !services.ShowPlaceReceiveCallForOpp(prctPlace, owner, opp->DBKey(), member,
                                            TQVUtils::GenerateOppDesc(fFiller, opp), name, phone)))
    tellNotAvailable(tr("Placed a Phone Call"));
}

void TfrmContactOpp::ReceiveCallClick()
{
  TQVOpp *opp = FocusedOpp();
  const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || owner < 0)
    return;
  if (!QVListsHostOrNone().ShowPlaceReceiveCallForOpp(
          prctReceive, owner, opp->DBKey(), -1, TQVUtils::GenerateOppDesc(fFiller, opp), QString(), QString()))
    tellNotAvailable(tr("Receive a Phone Call"));
}
