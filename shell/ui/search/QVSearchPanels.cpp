/*
 * Builds the contact and opportunity search panels, turns their filled rows into FROM and WHERE
 * text, and places each panel beside its grid on the main window's tabs. Opening a database
 * prepares the fixed rows, fills both template boxes and places the panel for the current tab.
 * Choosing a template rebuilds the variable rows. A search collects the rows' conditions and hands
 * them to a grid, directly for contacts and through a callback for opportunities. Template rows
 * point into templates that the data filler loads, so they have to be freed before a reload.
 */
#include "QVSearchPanels.h"

#include "CustomMsg.h"
#include "FTFieldRowFrame.h"
#include "FTFieldRowList.h"
#include "MainGridEVFrame.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVFilter.h"
#include "QVFilterTemplateManager.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVMain.h"
#include "QVMainRegRdr.h"
#include "QVMainViews.h"
#include "QVOppManager.h"
#include "OppGridView.h"
#include "QVPropertyDef.h"
#include "QVRegRdr.h"
#include "Records.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Gives null while there is no data module or no database connection; the callers that fill boxes
// and rows then work with null lists and leave them empty.
TQVDBDataFiller *dataFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod && datamod->DBConnection() ? datamod->DataFiller() : nullptr;
}

// The template box, the scrolled row holder and the two buttons every
// search panel has.
void buildPanel(QWidget *aPanel, const QString &aPrefix, QComboBox *&aBox, QWidget *&aRows, QPushButton *&aSearch,
                QPushButton *&aClear)
{
  auto *layout = new QVBoxLayout(aPanel);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *caption = new QLabel(QCoreApplication::translate("TQVSearchPanels", "Filter &Template"), aPanel);
  layout->addWidget(caption);
  aBox = new QComboBox(aPanel);
  aBox->setObjectName(QStringLiteral("cb") + aPrefix + QStringLiteral("FilterTemplate"));
  // The buddy lets the caption's mnemonic move the focus to the template box.
  caption->setBuddy(aBox);
  layout->addWidget(aBox);
  auto *scroll = new QScrollArea(aPanel);
  scroll->setObjectName(QStringLiteral("sb") + aPrefix + QStringLiteral("Rows"));
  // The row holder follows the width of the scroll area, so only vertical scrolling is offered,
  // however many rows a template adds.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  aRows = new QWidget(scroll);
  aRows->setObjectName(QStringLiteral("pnl") + aPrefix + QStringLiteral("Rows"));
  auto *rows = new QVBoxLayout(aRows);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->setAlignment(Qt::AlignTop);
  scroll->setWidget(aRows);
  layout->addWidget(scroll, 1);
  auto *buttons = new QHBoxLayout;
  aSearch = new QPushButton(QCoreApplication::translate("TQVSearchPanels", "&Search"), aPanel);
  aSearch->setObjectName(QStringLiteral("btn") + aPrefix + QStringLiteral("Search"));
  aClear = new QPushButton(QCoreApplication::translate("TQVSearchPanels", "C&lear Search"), aPanel);
  aClear->setObjectName(QStringLiteral("btn") + aPrefix + QStringLiteral("ClearSearch"));
  buttons->addWidget(aSearch);
  buttons->addWidget(aClear);
  layout->addLayout(buttons);
  aPanel->setMinimumWidth(220);
}

// Enter searches; Escape clears and then searches.
void addKeys(QWidget *aPanel, const std::function<void()> &aSearch, const std::function<void()> &aClear)
{
  // Qt reports the main Return key and the keypad's Enter key as different keys, so each gets its
  // own shortcut.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    auto *enter = new QShortcut(QKeySequence(key), aPanel);
    // The keys act only while the focus is inside this panel, so both panels can use the same keys
    // in one window without an ambiguous shortcut.
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(enter, &QShortcut::activated, aPanel, aSearch);
  }
  auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), aPanel);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, aPanel, [aSearch, aClear] {
    aClear();
    aSearch();
  });
}

// Fills a template box with (name, key) pairs and selects the stored key.
template <typename List, typename Get>
void fillBox(QComboBox *aBox, List *aList, Get aGet, int aStoredKey)
{
  // Clearing and adding items would emit currentIndexChanged, and its handler rebuilds the rows
  // and stores the key at each step. With the signal blocked, the caller has to run TemplateChange
  // itself afterwards.
  const QSignalBlocker block(aBox);
  aBox->clear();
  for (int i = 0; aList && i < aList->Count(); ++i) {
    const auto *t = (aList->*aGet)(i);
    aBox->addItem(t->Description(), t->DBKey());
  }
  // A stored key that is no longer in the list makes findData return -1, which leaves the box
  // without a selection.
  aBox->setCurrentIndex(aBox->findData(aStoredKey));
}

} // namespace

// ---------------------------------------------------------------------------
// Contact panel

TQVContactSearchPanel::TQVContactSearchPanel(TfrmMainGridEV *aGrid, TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fGrid(aGrid), fRecords(aRecords)
{
  setObjectName(QStringLiteral("pnlQVSearch"));
  createWidgets();
}

// The row list is a member, so it is destroyed before the QWidget base deletes its children. Each
// template row is therefore deleted once, by the list, and has left its parent by then.
TQVContactSearchPanel::~TQVContactSearchPanel() = default;

void TQVContactSearchPanel::createWidgets()
{
  buildPanel(this, QStringLiteral("QV"), cbFilterTemplate, pnlRows, btnSearch, btnClearSearch);
  // This order is both the order on screen and the order in which SearchContacts collects the
  // conditions. The fixed rows enter the layout before any template row can, so template rows come
  // below them.
  for (TfrmFTFieldRow **row : {&frmContactFilter, &frmDisplayName, &frmFirstName, &frmLastName, &frmEmail,
                               &frmGroup}) {
    *row = new TfrmFTFieldRow(pnlRows);
    pnlRows->layout()->addWidget(*row);
    fFixedRows << *row;
  }
  frmContactFilter->setObjectName(QStringLiteral("frmContactFilter"));
  frmDisplayName->setObjectName(QStringLiteral("frmDisplayName"));
  frmFirstName->setObjectName(QStringLiteral("frmFirstName"));
  frmLastName->setObjectName(QStringLiteral("frmLastName"));
  frmEmail->setObjectName(QStringLiteral("frmEmail"));
  frmGroup->setObjectName(QStringLiteral("frmGroup"));
  fQVFRList = std::make_unique<TFTFieldRowList>(pnlRows);
  connect(btnSearch, &QPushButton::clicked, this, &TQVContactSearchPanel::SearchContacts);
  connect(btnClearSearch, &QPushButton::clicked, this, &TQVContactSearchPanel::ClearContactSearch);
  // Reacts to a choice in the box. The key is remembered per database name, so every database gets
  // its own last template back.
  connect(cbFilterTemplate, &QComboBox::currentIndexChanged, this, [this] {
    TemplateChange();
    TQVMainRegRdr().SetQVLastFT(fRecords.CurrentDBName, TemplateKey());
  });
  addKeys(this, [this] { SearchContacts(); }, [this] { ClearContactSearch(); });
}

// The captions are looked up through fRecords, so databaseOpened runs this again for each database
// that opens. The contact filter row starts at its stored index, the five column rows with a fixed
// column and operator.
void TQVContactSearchPanel::PrepareFixedSearchRows()
{
  TQVDBDataFiller *filler = dataFiller();
  const TQVRecords &words = fRecords;
  frmContactFilter->InitContactFilter();
  frmContactFilter->SetContactFilterIndex(TQVMainRegRdr().ContactFilterIndex());
  frmDisplayName->Init(QStringLiteral("CO_DISPLAYNAME"), words.DBWordOr(2106, "Display Name"), filler, afftString,
                       QStringLiteral("LIKE"));
  frmFirstName->Init(QStringLiteral("CO_FNAME"), words.DBWordOr(2102, "First Name"), filler, afftString,
                     QStringLiteral("LIKE"));
  frmLastName->Init(QStringLiteral("CO_LNAME"), words.DBWordOr(2104, "Last Name"), filler, afftString,
                    QStringLiteral("LIKE"));
  frmEmail->Init(QStringLiteral("AD_EMAIL"), words.DBWordOr(2306, "Email"), filler, afftString,
                 QStringLiteral("LIKE"));
  frmGroup->Init(QStringLiteral("GR_DESCRIPTION"), tr("Group Membership"), filler, afftString,
                 QStringLiteral("Member Of"));
}

// The result is -1 without a selection, and TemplateChange takes a negative key as no template.
int TQVContactSearchPanel::TemplateKey() const
{
  return cbFilterTemplate->currentIndex() < 0 ? -1 : cbFilterTemplate->currentData().toInt();
}

void TQVContactSearchPanel::FillTemplateBox()
{
  TQVDBDataFiller *filler = dataFiller();
  TQVFilterTemplateManager *manager = filler ? filler->FilterTemplatesManager() : nullptr;
  fillBox(cbFilterTemplate, manager ? manager->FilterTemplates() : nullptr, &TQVFilterTemplateList::GetFilterTemplate,
          TQVMainRegRdr().GetQVLastFT(fRecords.CurrentDBName));
  // The box was filled with its signal blocked, so the rows are built here, without storing the
  // key again.
  TemplateChange();
}

void TQVContactSearchPanel::FreeTemplates()
{
  // Without the block, clear() would store -1 as the last template and the next FillTemplateBox
  // could not select the remembered one.
  const QSignalBlocker block(cbFilterTemplate);
  cbFilterTemplate->clear();
  fQVFRList->FreeRows();
}

void TQVContactSearchPanel::RefreshAll()
{
  // The template rows point into the templates the filler is about to
  // load again.
  FreeTemplates();
  if (TQVDBDataFiller *filler = dataFiller())
    filler->Refresh();
  // Has to follow the refresh, so that the box and the rows use the newly loaded templates. The
  // stored key selects the same template again if it still exists.
  FillTemplateBox();
  fGrid->SetContactFilter(qMax(0, frmContactFilter->ContactFilterIndex()));
  fGrid->RefreshGrid();
  frmGroup->RefreshGroupList();
  if (fSearched)
    fSearched();
}

void TQVContactSearchPanel::TemplateChange()
{
  // The old rows go first in every case, so no selection, or a key that isn't found, leaves just
  // the fixed rows.
  fQVFRList->FreeRows();
  TQVDBDataFiller *filler = dataFiller();
  TQVFilterTemplateManager *manager = filler ? filler->FilterTemplatesManager() : nullptr;
  TQVFilterTemplateList *list = manager ? manager->FilterTemplates() : nullptr;
  auto *chosen = list && TemplateKey() >= 0 ? static_cast<TQVFilterTemplate *>(list->ItemByKey(TemplateKey())) : nullptr;
  if (!chosen)
    return;
  TQVFilterFieldList *fields = chosen->Fields();
  for (int i = 0; fields && i < fields->Count(); ++i)
    fQVFRList->AddRow(fields->GetFilterField(i), filler);
  TQVPropDefsList *defs = chosen->PropDefs();
  for (int i = 0; defs && i < defs->Count(); ++i)
    fQVFRList->AddRow(defs->GetPropDef(i));
}

// Gives the condition that keeps a search inside the default filter, or an empty text when the
// default tab isn't active, the mode isn't a filter or the filter isn't found. The text starts
// with " AND", so it can only follow a WHERE text that already has a condition.
QString TQVContactSearchPanel::defaultFilterCondition()
{
  if (!fDefaultGFTabActive || !fDefaultGFTabActive())
    return {};
  TQVRegRdr reg;
  TQVDBDataFiller *filler = dataFiller();
  // A filler that isn't null also proves that the data module exists, which is why QVDatamod() is
  // used below without a test.
  if (!filler || reg.MSGDefaultGFMode() != dgfmFilter)
    return {};
  TQVFilter *filter = filler->Filters()->FilterByKey(reg.MSGDefaultGF());
  if (!filter)
    return {};
  // The statement built again from the filter's stored criteria, never the
  // text stored with it.
  QString sql, error;
  if (!QVDatamod()->FilterSQLTextForRun(filter, sql, error)) {
    CustomMessageDlg(error, mtError, mbOK);
    // When the filter can't be built, the search finds nothing; dropping the condition would show
    // contacts outside the filter.
    return QStringLiteral(" AND 1 = 0");
  }
  // The text in sql directly follows the select list, so it has to begin with its own FROM clause.
  return QStringLiteral(" AND CO_KEY in (SELECT CO_KEY ") + sql + QLatin1Char(')');
}

void TQVContactSearchPanel::SearchContacts()
{
  // Taken before the grid changes, so that the same contact can be selected again at the end; a
  // negative key skips that step.
  const int remembered = fGrid->NAKey();
  // A row without a selection gives -1, which is turned into filter 0.
  const int contactFilter = qMax(0, frmContactFilter->ContactFilterIndex());
  fGrid->SetContactFilter(contactFilter);
  if (fContactFilterChanged)
    fContactFilterChanged(contactFilter);
  QString from = QStringLiteral("from QV_CONTACT"), where;
  for (TfrmFTFieldRow *row : std::as_const(fFixedRows))
    row->GetSQLText(from, where);
  // Has to come after the fixed rows, because it puts "where " in front of everything collected so
  // far, not just in front of the template rows' conditions.
  fQVFRList->GenerateSQLText(from, where);
  const bool defaultTab = fDefaultGFTabActive && fDefaultGFTabActive();
  // Exactly "where " means that no row added a condition. Otherwise the last four characters are
  // cut, which relies on each condition ending in a joiner of that length: "where A and B and "
  // becomes "where A and B ", and the default filter's " AND ..." can follow.
  if (where.toUpper() != QLatin1String("WHERE ")) {
    where.chop(4);
    where += defaultFilterCondition();
    fGrid->SetFilterSQLText(from + QLatin1Char(' ') + where);
    fGrid->SetFilterOutput(qvfoContacts);
    fGrid->SetViewMode(mgmFilterView);
  } else if (defaultTab) {
    // Nothing to search for: the tab shows its default group or filter
    // again, not every contact.
    if (fGrid->Model())
      fGrid->FreeDBActions();
    if (TQVRegRdr().MSGDefaultGFMode() == dgfmNone)
      fGrid->SetViewMode(mgmMainForm);
    else
      fGrid->SetupGrid(1, 0);
  } else {
    // The FROM text alone replaces the condition of an earlier search in the grid.
    fGrid->SetFilterSQLText(from + QLatin1Char(' '));
    if (fGrid->Model())
      fGrid->FreeDBActions();
    fGrid->SetViewMode(mgmMainForm);
  }
  fGrid->ActivateDbComps();
  if (remembered >= 0)
    fGrid->SelectContact(remembered);
  if (fSearched)
    fSearched();
}

void TQVContactSearchPanel::ClearContactSearch()
{
  for (TfrmFTFieldRow *row : {frmContactFilter, frmDisplayName, frmFirstName, frmLastName, frmEmail})
    row->ClearSearchCriteria();
  // On the default tab in group mode the group row frames every search, as viewChanged sets it up,
  // so clearing leaves it alone. In other cases it is emptied like the other rows.
  const bool keepGroup =
      TQVRegRdr().MSGDefaultGFMode() == dgfmGroup && fDefaultGFTabActive && fDefaultGFTabActive();
  if (!keepGroup)
    frmGroup->ClearSearchCriteria();
  fQVFRList->ClearSearchCriteria();
}

// ---------------------------------------------------------------------------
// Opportunity panel

TQVOppSearchPanel::TQVOppSearchPanel(TQVRecords &aRecords, QWidget *aParent) : QWidget(aParent), fRecords(aRecords)
{
  setObjectName(QStringLiteral("pnlOPSearch"));
  createWidgets();
}

TQVOppSearchPanel::~TQVOppSearchPanel() = default;

void TQVOppSearchPanel::createWidgets()
{
  buildPanel(this, QStringLiteral("OP"), cbFilterTemplate, pnlRows, btnSearch, btnClearSearch);
  // This panel has no fixed rows, so without a chosen template it has no criteria at all.
  fOPFRList = std::make_unique<TFTFieldRowList>(pnlRows);
  connect(btnSearch, &QPushButton::clicked, this, &TQVOppSearchPanel::SearchOpportunities);
  connect(btnClearSearch, &QPushButton::clicked, this, &TQVOppSearchPanel::ClearOppSearch);
  connect(cbFilterTemplate, &QComboBox::currentIndexChanged, this, [this] {
    TemplateChange();
    TQVMainRegRdr().SetOPLastFT(fRecords.CurrentDBName, TemplateKey());
  });
  addKeys(this, [this] { SearchOpportunities(); }, [this] { ClearOppSearch(); });
}

int TQVOppSearchPanel::TemplateKey() const
{
  return cbFilterTemplate->currentIndex() < 0 ? -1 : cbFilterTemplate->currentData().toInt();
}

void TQVOppSearchPanel::FillTemplateBox()
{
  TQVDBDataFiller *filler = dataFiller();
  TQVOppManager *manager = filler ? filler->OpportunityManager() : nullptr;
  fillBox(cbFilterTemplate, manager ? manager->OppFilterTemplates() : nullptr,
          &TQVOppFilterTemplateList::GetOppFilterTemplate, TQVMainRegRdr().GetOPLastFT(fRecords.CurrentDBName));
  TemplateChange();
}

void TQVOppSearchPanel::FreeTemplates()
{
  const QSignalBlocker block(cbFilterTemplate);
  cbFilterTemplate->clear();
  fOPFRList->FreeRows();
}

void TQVOppSearchPanel::TemplateChange()
{
  // Works like the contact panel's TemplateChange, but with the opportunity manager's templates.
  // Filter fields come before property definitions, which is also their order in the WHERE text.
  fOPFRList->FreeRows();
  TQVDBDataFiller *filler = dataFiller();
  TQVOppManager *manager = filler ? filler->OpportunityManager() : nullptr;
  TQVOppFilterTemplateList *list = manager ? manager->OppFilterTemplates() : nullptr;
  auto *chosen =
      list && TemplateKey() >= 0 ? static_cast<TQVOppFilterTemplate *>(list->ItemByKey(TemplateKey())) : nullptr;
  if (!chosen)
    return;
  TQVOppFilterFieldList *fields = chosen->Fields();
  for (int i = 0; fields && i < fields->Count(); ++i)
    fOPFRList->AddRow(fields->GetOppFilterField(i), filler);
  TQVPropDefsList *defs = chosen->PropDefs();
  for (int i = 0; defs && i < defs->Count(); ++i)
    fOPFRList->AddRow(defs->GetPropDef(i));
}

void TQVOppSearchPanel::SearchOpportunities()
{
  QString from = QStringLiteral("from QV_CONTACT"), where;
  fOPFRList->GenerateSQLText(from, where);
  // The trailing joiner is cut as in SearchContacts. Without a condition both texts are cleared,
  // so the callback gets two empty strings and not a FROM text on its own.
  if (where.toUpper() != QLatin1String("WHERE ")) {
    where.chop(4);
  } else {
    from.clear();
    where.clear();
  }
  if (fRunSearch)
    fRunSearch(from, where);
}

void TQVOppSearchPanel::ClearOppSearch()
{
  fOPFRList->ClearSearchCriteria();
}

// ---------------------------------------------------------------------------
// Placement in the main window

TQVSearchPanels::TQVSearchPanels(TfrmQVMain *aWindow, TQVMainViews *aViews)
    : QObject(aWindow), fWindow(aWindow), fViews(aViews)
{
  setObjectName(QStringLiteral("QVSearchPanels"));
  // Both panels start hidden under the window; viewChanged later moves the one it needs into a
  // splitter on the current page.
  fContactPanel = new TQVContactSearchPanel(aViews->Grid(), aWindow->Records(), aWindow);
  fContactPanel->hide();
  // Tab 1 is the one with the default group or filter. The panel asks through this callback at
  // each use, because the tab can change between searches.
  fContactPanel->fDefaultGFTabActive = [aWindow] { return aWindow->pcMain->currentIndex() == 1; };
  fContactPanel->fSearched = [aWindow] { aWindow->UpdateStatusBar(); };
  fContactPanel->fContactFilterChanged = [aViews](int aIndex) { aViews->SetContactFilterIndex(aIndex); };
  fOppPanel = new TQVOppSearchPanel(aWindow->Records(), aWindow);
  fOppPanel->hide();
  fOppPanel->fRunSearch = [aViews](const QString &aFrom, const QString &aWhere) {
    // The grid is looked up at each search, and a search is dropped while there is none.
    if (TQVOppGridView *grid = aViews->OppGrid())
      grid->RunQuickFilter(aFrom, aWhere);
  };
  connect(fWindow->pcMain, &QTabWidget::currentChanged, this, &TQVSearchPanels::viewChanged);
  connect(fWindow, &TfrmQVMain::DatabaseOpened, this, &TQVSearchPanels::databaseOpened);
  fWindow->installEventFilter(this);
}

TQVSearchPanels::~TQVSearchPanels() = default;

bool TQVSearchPanels::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Closing frees the template rows, and with them their pointers into the templates, before the
  // window destroys its children. The event is passed on, not consumed.
  if (aWatched == fWindow && aEvent->type() == QEvent::Close) {
    fContactPanel->FreeTemplates();
    fOppPanel->FreeTemplates();
  }
  return QObject::eventFilter(aWatched, aEvent);
}

// The fixed rows and boxes are ready before viewChanged works on the group row. It is called
// directly because opening a database need not change the tab, and it returns at once while no
// database is open.
void TQVSearchPanels::databaseOpened()
{
  fContactPanel->PrepareFixedSearchRows();
  fContactPanel->FillTemplateBox();
  fOppPanel->FillTemplateBox();
  viewChanged(fWindow->pcMain->currentIndex());
}

void TQVSearchPanels::placeBesideGrid()
{
  // One contact panel and one grid serve tabs 0 and 1, so they move to whichever of these pages is
  // current.
  const int index = fWindow->pcMain->currentIndex();
  if (index != 0 && index != 1)
    return;
  QWidget *page = fWindow->pcMain->widget(index);
  // A reference into the array, so a splitter created below is kept for the next visit to this
  // page.
  QSplitter *&split = fSplitters[index];
  if (!split) {
    split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("splSearch"));
    split->setChildrenCollapsible(false);
    page->layout()->addWidget(split);
  }
  TfrmMainGridEV *grid = fViews->Grid();
  // Inserting a widget into a splitter also reparents it, which takes the panel and the grid away
  // from the page they were on.
  split->insertWidget(0, fContactPanel);
  split->insertWidget(1, grid);
  split->setStretchFactor(1, 1);
  // Sizes are set on first use and when the panel has no width; otherwise the user's position
  // stays. A page 1000 wide asks for 260 and 740, and one 500 wide still asks for 300 for the
  // grid.
  if (split->sizes().value(0) == 0 || split->property("qvSized").isNull()) {
    split->setSizes({260, qMax(300, page->width() - 260)});
    split->setProperty("qvSized", true);
  }
  fContactPanel->show();
  grid->show();
}

void TQVSearchPanels::placeBesideOppGrid(int aIndex)
{
  TQVOppGridView *grid = fViews->OppGrid();
  if (!grid)
    return;
  QWidget *page = fWindow->pcMain->widget(aIndex);
  // Kept apart from fSplitters, because page 1 can hold a contact splitter and an opportunity
  // splitter at the same time.
  QSplitter *&split = fOppSplitters[aIndex];
  if (!split) {
    split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("splOppSearch"));
    split->setChildrenCollapsible(false);
    page->layout()->addWidget(split);
  }
  split->insertWidget(0, fOppPanel);
  split->insertWidget(1, grid);
  split->setStretchFactor(1, 1);
  if (split->property("qvSized").isNull()) {
    split->setSizes({260, qMax(300, page->width() - 260)});
    split->setProperty("qvSized", true);
  }
  split->show();
  fOppPanel->show();
  grid->show();
}

void TQVSearchPanels::viewChanged(int aIndex)
{
  if (!fWindow->DatabaseOpen())
    return;
  // Only tabs 1 and 3 can show opportunities, and the display mode decides whether they do. On tab
  // 1 the two splitters share the page, so showing one goes with hiding the other.
  const bool oppView = fViews->DisplayMode() == mfdmOPGrid && (aIndex == 1 || aIndex == 3);
  if (fSplitters[1])
    fSplitters[1]->setVisible(!(oppView && aIndex == 1));
  if (fOppSplitters[1])
    fOppSplitters[1]->setVisible(oppView && aIndex == 1);
  if (oppView) {
    placeBesideOppGrid(aIndex);
    return;
  }
  if (aIndex != 0 && aIndex != 1)
    return;
  placeBesideGrid();
  TfrmMainGridEV *grid = fViews->Grid();
  // A group chosen in one view doesn't carry over to the next; it is set again below only for the
  // default group on tab 1.
  fContactPanel->frmGroup->ClearSearchCriteria();
  if (aIndex == 1 && TQVRegRdr().MSGDefaultGFMode() == dgfmGroup && grid->ViewMode() == mgmGroupView) {
    // The default group stays the frame of every search on this tab.
    TQVDBDataFiller *filler = dataFiller();
    // A group key that isn't found leaves the row cleared. The box is matched by description, and
    // a description it doesn't list gives -1, which means no selection.
    if (TQVGroup *group = filler ? filler->GroupManager()->GroupList()->GroupByKey(grid->GRKey()) : nullptr) {
      QComboBox *box = fContactPanel->frmGroup->pedValue;
      box->setCurrentIndex(box->findText(group->Description()));
    }
  }
}
