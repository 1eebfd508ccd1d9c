/*
 * Shows a contact's opportunities in a tree with a detail area below it, and lets the user add,
 * delete and change them. Init hands over the filler and the contact's list and restores the
 * layout; FillTreeList then builds the rows. Each opportunity row carries its position in its list
 * in a hidden column, and FocusedOpp goes through listOf and that position back to the object. For
 * a company the tree also has sub-companies and members, whose opportunities are read when their
 * node is expanded and kept alive in fLoaded. fFilling is raised while code changes the widgets,
 * so that their signals do not start reloads or detail updates.
 */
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

// Stored on the first data column of each row: tells opportunity rows apart from company and
// person nodes, as isOppRow reads it.
const int kKindRole = Qt::UserRole + 1;

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. A value with
// anything in the top byte is not a plain colour and becomes the palette's highlight colour, for
// background or text as asked.
QColor toQColor(TColor aColor, bool aBackground)
{
  const quint32 c = static_cast<quint32>(aColor);
  if ((c & 0xFF000000u) != 0)
    return QApplication::palette().color(aBackground ? QPalette::Highlight : QPalette::HighlightedText);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TfrmContactOpp::TfrmContactOpp(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod), fRecords(aRecords), fReg(std::make_unique<TContactOppFrameRegRdr>())
{
  setObjectName(QStringLiteral("frmContactOpp"));
  createWidgets();
}

// Without a filler the stored layout was not put to use, and saving now could replace it with the
// widgets' defaults. The child widgets are still alive here, as QWidget destroys them after this
// body.
TfrmContactOpp::~TfrmContactOpp()
{
  if (fFiller)
    saveSettings();
}

void TfrmContactOpp::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  createToolBar(layout);

  // A splitter takes its children in the order they are created with it as parent. The tree must
  // come before the detail panel, because Init and saveSettings treat size 0 as the tree's height.
  splMain = new QSplitter(Qt::Vertical, this);
  layout->addWidget(splMain, 1);
  createOppTree();

  auto *detail = new QWidget(splMain);
  auto *detailLayout = new QVBoxLayout(detail);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  auto *header = new QHBoxLayout;
  lblTypeStatus = new QLabel(tr("Type - Status"), detail);
  lblTypeStatus->setObjectName(QStringLiteral("lblTypeStatus"));
  header->addWidget(lblTypeStatus, 1);
  createDetailButtons(detail, header);
  detailLayout->addLayout(header);

  splDetail = new QSplitter(Qt::Horizontal, detail);
  detailLayout->addWidget(splDetail, 1);
  createValueGrid();
  createHistoryPanes();
  connectSignals();
}

void TfrmContactOpp::createToolBar(QVBoxLayout *aLayout)
{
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
  aLayout->addLayout(bar);
}

void TfrmContactOpp::createOppTree()
{
  tlOpp = new QTreeWidget(splMain);
  tlOpp->setObjectName(QStringLiteral("tlOpp"));
  // The delegate reads the row brushes that fillRow sets and swaps them for the selected row.
  tlOpp->setItemDelegate(new TQVRuleRowDelegate(tlOpp));
  tlOpp->setColumnCount(colCount);
  tlOpp->setHeaderLabels({tr("Type"), tr("Template"), tr("Status"), tr("Status Changed"), tr("ID"),
                          tr("Amount Discussed"), tr("Amount Closed"), tr("Creation Date"), tr("Modified Date"),
                          tr("Submitted By"), tr("Account Number"), QString(), tr("Age"), tr("BColor"),
                          tr("FColor")});
  // These columns hold data for the code, not for the user: fillRow writes them, and FocusedOpp,
  // listOf and RowColours read them back.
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
}

void TfrmContactOpp::connectSignals()
{
  connect(sbtnAddOpp, &QToolButton::clicked, this, &TfrmContactOpp::AddOpp);
  connect(sbtnDeleteOpp, &QToolButton::clicked, this, &TfrmContactOpp::DeleteOpp);
  connect(sbtnRefresh, &QToolButton::clicked, this, &TfrmContactOpp::Reload);
  connect(actRefresh, &QAction::triggered, this, &TfrmContactOpp::Reload);
  connect(actChangeTemplate, &QAction::triggered, this, &TfrmContactOpp::ChangeTemplate);
  connect(actCopyAccount, &QAction::triggered, this, &TfrmContactOpp::CopyAccountNumber);
  connect(actDocMerge, &QAction::triggered, this, [this] {
    TQVOpp *opp = FocusedOpp();
    // An opportunity without a positive key is passed over silently; the message appears only when
    // the host reports that it did not show the merge.
    if (opp && opp->DBKey() > 0 &&
        !QVOutputHostOrNone().ShowDocumentMergeForOpportunity(opp->DBKey(), opp->OwnerDBKey()))
      tellNotAvailable(tr("Document Merge Utility"));
  });
  connect(tlOpp, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aPos) { pmOpp->popup(tlOpp->viewport()->mapToGlobal(aPos)); });
  // dateChanged also fires for dates set by code, so the flag is needed while Init sets the range.
  connect(dedFrom, &QDateEdit::dateChanged, this, [this] {
    if (!fFilling)
      Reload();
  });
  connect(dedTo, &QDateEdit::dateChanged, this, [this] {
    if (!fFilling)
      Reload();
  });
  // clicked does not fire for setChecked, so this needs no guard.
  connect(cedShowCompleted, &QCheckBox::clicked, this, &TfrmContactOpp::Reload);
  // Rebuilding the tree moves the current item several times; FillTreeList blocks those steps and
  // calls focusChanged itself at the end.
  connect(tlOpp, &QTreeWidget::currentItemChanged, this, [this] {
    if (!fFilling)
      focusChanged();
  });
  connect(tlOpp, &QTreeWidget::itemExpanded, this, &TfrmContactOpp::expandNode);
  // The two amount lines share one handler, and the flag tells it whether the closed amount was
  // entered.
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
  // Each tab is filled again whenever it comes to the front, so its entries are as fresh as the
  // last switch.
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

// Zero and negative values count as "no date" and give an empty text.
QString TfrmContactOpp::dateText(TDateTime aValue)
{
  return aValue <= 0 ? QString() : QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

// Prepares the tab for one contact without building rows. The filler and the list are not owned
// and must outlive their use here. A key of 0 or more in aOppKey is focused by the next
// FillTreeList. Every widget is set with fFilling raised, as a date change would otherwise start a
// reload halfway through.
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
  // Inactive statuses are left out, so the user cannot pick them; without a manager the list stays
  // empty.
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
  // A restored layout brings its own column visibility, so the helper columns are hidden again
  // after it.
  for (int c : {colIndex, colAge, colBColor, colFColor})
    tlOpp->setColumnHidden(c, true);
  cedShowCompleted->setChecked(fReg->ShowCompleted());
  // The splitter shares out its real height in proportion to these numbers, so the stored one is
  // kept only roughly if the window's size differs.
  splMain->setSizes({fReg->GridHeight(), 400});
  // Here the stored height belongs to the second pane; saveSettings reads index 1 to match.
  splNote->setSizes({300, fReg->RichEditHeight()});
  splDetail->setSizes({fReg->PropertyWidth(), 400});
  TQVOptionManager *options = fFiller ? fFiller->OptionManager() : nullptr;
  // Without an option manager the fields count as switched on.
  fUseMetaFields = !options || options->OptionByCode(6300)->BooleanValue();
  vgMain->setVisible(fUseMetaFields);
  cedShowCompleted->setVisible(fUseMetaFields);
  if (!fUseMetaFields) {
    // The box is hidden in this mode, so it is checked to keep completed opportunities from being
    // filtered out with no way to bring them back.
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
  // A size of 0 means a pane that is collapsed or was not laid out; it is not stored, so the pane
  // has a usable size next time.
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
  // Pages that are already there were built for editing, so they are built again now that the flag
  // is set. With no pages there is nothing to redo.
  if (pcProps->count() > 0)
    buildPropertyPages(FocusedOpp());
}

// Asked before each write: saving goes through the filler, so a missing one forbids writing just
// as read-only mode does.
bool TfrmContactOpp::mayWrite() const
{
  return !fReadOnly && fFiller;
}

void TfrmContactOpp::ClearOppInfo()
{
  fFilling = true;
  tlOpp->clear();
  // clear has deleted these nodes, and RowOfOpp and addOppRows would otherwise follow dangling
  // pointers.
  fContactNode = fSubOrgNode = fMembersNode = nullptr;
  fFilling = false;
  clearDetail();
}

bool TfrmContactOpp::isOppRow(const QTreeWidgetItem *aItem) const
{
  return aItem && aItem->data(colType, kKindRole).toInt() == rkOpp;
}

// Writes one opportunity into a row. aIndex must be its position in the list that listOf finds for
// this row, because FocusedOpp uses it to get back to the object.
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
  // The visible text has only the day; the full value is kept beside it for the age check in
  // RowColours.
  aItem->setData(colStatusChanged, Qt::UserRole, aOpp->StatusModified());
  aItem->setIcon(colType, style()->standardIcon(QStyle::SP_FileIcon));
  QColor back, text;
  // Has to follow the cells above, as the colours are worked out from the row's own age, date and
  // colour cells.
  const bool coloured = RowColours(aItem, back, text);
  for (int c = 0; c < colCount; ++c) {
    // An empty brush takes away any colour set earlier, so the row is drawn like any other.
    aItem->setBackground(c, coloured ? QBrush(back) : QBrush());
    aItem->setForeground(c, coloured ? QBrush(text) : QBrush());
  }
}

// Works from the row alone, without the opportunity object. It returns false, leaving both colours
// untouched, for other kinds of row and when the rule does not apply at the present time.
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
  // i counts list entries, not rows. If the entry at 1 of three is filtered out, the two rows
  // carry 0 and 2 and still lead to the right objects. A null list adds nothing.
  for (int i = 0; aList && i < aList->Count(); ++i) {
    TQVOpp *opp = aList->GetOpp(i);
    if (!TContactOppRules::ListOpp(opp->CreatedDate(), opp->OppStatus()->StatusType(), from, to,
                                   cedShowCompleted->isChecked(), fUseMetaFields))
      continue;
    auto *item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(tlOpp);
    fillRow(item, opp, i);
  }
}

// Rebuilds the whole tree from fOppList and then restores the focus: first a key waiting in
// fOppKeyToFocus, else the opportunity that was focused, else the first top-level row. The key is
// read before the tree is cleared, since the current item is gone afterwards.
void TfrmContactOpp::FillTreeList()
{
  TQVBusyCursor busy;
  // Drops the lists read for expanded nodes; those nodes start closed again and read theirs anew.
  fLoaded.clear();
  int focusKey = -1;
  if (fOppKeyToFocus >= 0) {
    focusKey = fOppKeyToFocus;
    // A waiting key is good for one rebuild only.
    fOppKeyToFocus = -1;
  } else if (isOppRow(tlOpp->currentItem())) {
    focusKey = tlOpp->currentItem()->text(colID).toInt();
  }
  fFilling = true;
  // With sorting on, each insertion could move rows while they are still being filled.
  tlOpp->setSortingEnabled(false);
  tlOpp->clear();
  fContactNode = fSubOrgNode = fMembersNode = nullptr;
  if (fConType == ctCompany) {
    const auto header = [this](const QString &aName, TRowKind aKind) {
      auto *node = new QTreeWidgetItem(tlOpp, {aName});
      node->setData(colType, kKindRole, int(aKind));
      node->setIcon(colType, style()->standardIcon(aKind == rkPerson ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon));
      return node;
    };
    fContactNode = header(fDisplayName, rkCompany);
    fSubOrgNode = header(fRecords.DBWordOr(2003, "Organization"), rkCompany);
    fMembersNode = header(tr("Members"), rkPerson);
  }
  // For contacts other than companies fContactNode is null, and the rows go to the top level.
  addOppRows(fOppList, fContactNode);
  if (fConType == ctCompany && fOppList) {
    const auto child = [](QTreeWidgetItem *aParent, const QString &aName, const QString &aKey, TRowKind aKind) {
      auto *node = new QTreeWidgetItem(aParent, {aName});
      // On these nodes the column holds the key of the company or person, not a list position;
      // expandNode loads by it, and listOf looks up fLoaded with it.
      node->setText(colIndex, aKey);
      node->setData(colType, kKindRole, int(aKind));
      // The empty child makes the node expandable before anything is read; expandNode replaces it
      // with the real rows.
      new QTreeWidgetItem(node); // expandable
    };
    QStringList keys, names, dates;
    fDatamod.FindSubCompaniesFromCompanyKey(fDatamod.DBConnection(), fOppList->OwnerDBKey(), keys, names, dates);
    for (int i = 0; i < keys.size(); ++i)
      child(fSubOrgNode, names.value(i), keys.at(i), rkCompany);
    QStringList memberNames, memberKeys;
    fDatamod.FindCompanyMembersFromCompanyKey(fDatamod.DBConnection(), fOppList->OwnerDBKey(), memberNames,
                                              memberKeys);
    for (int i = 0; i < memberKeys.size(); ++i)
      child(fMembersNode, memberNames.value(i), memberKeys.at(i), rkPerson);
  }
  tlOpp->setSortingEnabled(true);
  tlOpp->sortByColumn(colType, Qt::AscendingOrder);
  if (fContactNode) {
    tlOpp->setCurrentItem(fContactNode);
    // Expanded while the flag is up, so expandNode does not react.
    fContactNode->setExpanded(true);
  }
  fFilling = false;
  if (focusKey >= 0) {
    if (QTreeWidgetItem *row = RowOfOpp(focusKey)) {
      // The flag holds back the signal and focusChanged is called directly, so the details are
      // drawn exactly once, even if this row was already the current one.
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

// Searches the top level and the children of the contact's own node. Opportunities under
// sub-companies or members are not looked at, so their keys give null, and FillTreeList then falls
// back to the first row.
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

// Reads the opportunities of a sub-company or member when its node is opened. Headings have no
// parent and are skipped, as are opportunity rows.
void TfrmContactOpp::expandNode(QTreeWidgetItem *aItem)
{
  if (fFilling || !aItem || !aItem->parent() || isOppRow(aItem) || aItem == fContactNode || !fFiller)
    return;
  TQVBusyCursor busy;
  const bool filling = fFilling;
  fFilling = true;
  // Removes the placeholder or the rows of an earlier opening, so each opening reads the data
  // again.
  qDeleteAll(aItem->takeChildren());
  const QString key = aItem->text(colIndex);
  std::shared_ptr<TQVContactData> contact(fFiller->FillContactDataByKey(key.toInt(), {foOpportunities}, 0, 0).release());
  if (contact) {
    // The map keeps the contact, and with it the list, alive for as long as the rows refer to it;
    // listOf finds it by the same key.
    fLoaded.insert(key, contact);
    tlOpp->setSortingEnabled(false);
    addOppRows(contact->Opportunities(), aItem);
    tlOpp->setSortingEnabled(true);
  }
  fFilling = filling;
}

// Gives the list that an opportunity row's position counts in. Rows under a sub-company or member
// belong to that contact's loaded list, found through the parent node's key; rows at the top level
// or under the contact's node belong to fOppList. It is null if nothing is loaded for the parent.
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
  // The text is checked for being a number and for the list's present range, as the list can have
  // changed since the row was written. For a list of 3, only 0 to 2 pass.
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

// Reads the contact's opportunities from the database into the same list object and rebuilds the
// tree. The inner block ends the first busy cursor before FillTreeList sets its own.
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

// Creates one opportunity per chosen template. They go to the contact of the tab, even when a row
// of a sub-company or member is focused.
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
  // The last one created gets the focus. After a failure the key is negative, which FillTreeList
  // takes as none waiting, so the present row keeps the focus.
  fOppKeyToFocus = last;
  Reload();
}

void TfrmContactOpp::DeleteOpp()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  // The row may belong to a sub-company or member, so the deletion and the save must use that
  // contact's list and not simply fOppList.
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
  // The tree is built from fOppList as it stands in memory, without the refill that Reload does.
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
  // The key is taken before Reload refills the list; by it the row is found again after the
  // rebuild.
  const int oppKey = opp->DBKey();
  // If the save fails, the tree is not reloaded and no focus key is left waiting.
  if (!saveOpp(opp))
    return;
  fOppKeyToFocus = oppKey;
  Reload();
}

void TfrmContactOpp::CopyAccountNumber()
{
  // Copies the cell's text as shown; on a company or person node the clipboard keeps what it has.
  if (isOppRow(tlOpp->currentItem()))
    QApplication::clipboard()->setText(tlOpp->currentItem()->text(colAccount));
}
