/*
 * Fills the tabs of the main window, switches what they show and carries the window's state from
 * one session to the next. The constructor puts a contact grid and two trees into their tab pages
 * and wires up signals, toolbar commands and an event filter. From then on, a tab change runs
 * pcMainViewChange, which sets the caption, chooses a display mode, loads the grid or tree and
 * updates the status bar. Window size and search mode come back on the first show, but the last
 * tab waits until a database opens, because pcMainViewChange does nothing without one. Closing the
 * window writes these settings back.
 */
#include "QVMainViews.h"

#include "CustomMsg.h"
#include "GroupFilterList.h"
#include "GroupList.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "QVMainCommands.h"
#include "QVMainState.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVMain.h"
#include "QVMainRegRdr.h"
#include "QVRegRdr.h"
#include "QVSearchPanels.h"
#include "Records.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString kProduct = QStringLiteral("Quorvane");

} // namespace

TQVMainViews::TQVMainViews(TfrmQVMain *aWindow, TQVDatamod *aDatamod)
    : QObject(aWindow), fWindow(aWindow), fDatamod(aDatamod), fRegRdr(std::make_unique<TQVMainRegRdr>())
{
  setObjectName(QStringLiteral("QVMainViews"));
  // The pages used here must already have a layout, since widgets are added to it without a check.
  QWidget *contacts = fWindow->pcMain->widget(0);
  frmMainGridEV = new TfrmMainGridEV(contacts);
  contacts->layout()->addWidget(frmMainGridEV);
  frmMainGridEV->SetOpenContact(&TfrmQVMain::OpenContact);
  QWidget *groupsPage = fWindow->pcMain->widget(vtGroupsFilters);
  frmGroupFilterList = new TfrmGroupFilterList(groupsPage);
  groupsPage->layout()->addWidget(frmGroupFilterList);
  QWidget *callListPage = fWindow->pcMain->widget(vtCallLists);
  frmCallList = new TfrmGroupList(callListPage);
  frmCallList->setObjectName(QStringLiteral("frmCallList"));
  callListPage->layout()->addWidget(frmCallList);
  connect(frmGroupFilterList, &TfrmGroupFilterList::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  connect(frmCallList, &TfrmGroupList::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  showNotAvailable(vtOpportunities);
  // The provider is set on the class, not on one commands object, and reads the trees through the
  // captured this. Views other than the two trees report default counts.
  TQVMainCommands::SetCountsProvider([this](TQVCommandView aView) {
    TQVViewCounts counts;
    switch (aView) {
    case cvGroupsFilters:
      counts.Total = frmGroupFilterList->RowCount();
      break;
    case cvCallLists:
      counts.Total = frmCallList->RowCount();
      break;
    default:
      break;
    }
    return counts;
  });
  if (TQVMainCommands *commands = fWindow->Commands())
    commands->SetViewCommandHandler([this](const QString &aName) { return runViewCommand(aName); });
  fWindow->setMinimumHeight(335);
  connect(fWindow->pcMain, &QTabWidget::currentChanged, this, &TQVMainViews::pcMainViewChange);
  connect(fWindow, &TfrmQVMain::DatabaseOpened, this, &TQVMainViews::RestoreViewForOpenedDb);
  // Show and Close events of the window reach eventFilter through this.
  fWindow->installEventFilter(this);
  new TQVSearchPanels(fWindow, this);
}

TQVMainViews::~TQVMainViews() = default;

// Puts a centred note on the tab page. A tab that has no page or no layout is left as it is.
void TQVMainViews::showNotAvailable(int aTabIndex)
{
  QWidget *page = fWindow->pcMain->widget(aTabIndex);
  if (!page || !page->layout())
    return;
  auto *note = new QLabel(tr("This view is not available in this version of Quorvane."), page);
  note->setObjectName(QStringLiteral("lblViewNotAvailable"));
  note->setAlignment(Qt::AlignCenter);
  page->layout()->addWidget(note);
}

bool TQVMainViews::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == fWindow) {
    // fRestoring is set on the first Show and not cleared here, so hiding and showing the window
    // again does not throw it back to its stored position.
    if (aEvent->type() == QEvent::Show && !fRestoring) {
      fRestoring = true;
      RestoreView();
    } else if (aEvent->type() == QEvent::Close) {
      // The filter runs before the window handles the event itself, so the window still counts as
      // visible when SaveView checks for that.
      SaveView();
    }
  }
  // The event is passed on, not swallowed, so the window still shows or closes as usual.
  return QObject::eventFilter(aWatched, aEvent);
}

void TQVMainViews::contactDisplayMode(int aTabIndex)
{
  fDisplayMode = mfdmQVGrid;
  frmMainGridEV->SetGridMode(true);
  // One grid serves both contact views; it moves to the page shown.
  QWidget *page = fWindow->pcMain->widget(aTabIndex);
  // Moving from tab 0 to tab 1, for example, finds the grid still owned by page 0 and puts it into
  // the layout of page 1. Staying on the same page skips this.
  if (frmMainGridEV->parentWidget() != page) {
    frmMainGridEV->setParent(page);
    page->layout()->addWidget(frmMainGridEV);
  }
  // Qt hides a widget when setParent gives it a new parent, so the grid must be shown again after
  // a move.
  frmMainGridEV->show();
}

// The tree is loaded afresh each time its tab is entered, so it picks up changes made from other
// views.
void TQVMainViews::treeDisplayMode(int aTabIndex)
{
  fDisplayMode = mfdmGF;
  frmMainGridEV->SetGridMode(false);
  if (aTabIndex == vtGroupsFilters)
    frmGroupFilterList->FillGroupFilterList();
  else if (aTabIndex == vtCallLists)
    frmCallList->RefreshList();
}

// Returns true when the command was taken. Commands that work from any tab are tested first; the
// rest go to the tree on the current tab, and on tabs without a tree they return false.
bool TQVMainViews::runViewCommand(const QString &aName)
{
  if (!fWindow->DatabaseOpen())
    return false;
  TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
  // New groups and call lists are made from any view; the tree shows them.
  if (aName == QLatin1String("bbNewPublicGroup") || aName == QLatin1String("bbNewPrivateGroup")) {
    if (fDatamod)
      frmGroupFilterList->AddNewGroupRow(aName == QLatin1String("bbNewPublicGroup") ? fDatamod->AddPublicGroup()
                                                                                    : fDatamod->AddPrivateGroup());
    return true;
  }
  if (aName == QLatin1String("bbNewPublicCallList") || aName == QLatin1String("bbNewPrivateCallList")) {
    // The frame is bound again only if it holds a different list object from the data filler's.
    // Without a filler it keeps the list it has.
    if (filler && frmCallList->GroupList() != filler->CallListManager()->CallList())
      frmCallList->InitFrame(filler->CallListManager()->CallList());
    if (aName == QLatin1String("bbNewPublicCallList"))
      frmCallList->AddPublicCL();
    else
      frmCallList->AddPrivateCL();
    return true;
  }
  if (aName == QLatin1String("bbSelectDefaultGF")) {
    // The current tab does not change here, so no currentChanged signal would come. The direct
    // call is what reloads the view and its caption with the new default.
    if (frmMainGridEV->SelectDefaultGF())
      pcMainViewChange(fWindow->pcMain->currentIndex());
    return true;
  }
  switch (fWindow->pcMain->currentIndex()) {
  case vtGroupsFilters:
    return runGroupFilterCommand(aName);
  case vtCallLists:
    return runCallListCommand(aName);
  default:
    return false;
  }
}

bool TQVMainViews::runGroupFilterCommand(const QString &aName)
{
  TfrmGroupFilterList *tree = frmGroupFilterList;
  if (aName == QLatin1String("bbExport"))
    tree->ExportGroupFilter();
  else if (aName == QLatin1String("bbDocumentMerge"))
    tree->DMUGroupFilter();
  else if (aName == QLatin1String("bbPrintGF"))
    tree->PrintGroupFilter();
  else if (aName == QLatin1String("bbMassEmailGF"))
    tree->MassMailGroupFilter();
  else if (aName == QLatin1String("bbMassFaxGF"))
    tree->MassFaxGroupFilter();
  else if (aName == QLatin1String("bbRefresh"))
    tree->FillGroupFilterList();
  else if (aName == QLatin1String("bbEmail")) {
    // The command counts as handled even when the selected node is neither a group nor a filter;
    // then no message appears.
    if (tree->IsSelectedNodeAGroup() || tree->IsSelectedNodeAFilter())
      CustomMessageDlg(QVListWindows::EmailNotAvailableText(), mtInformation, mbOK);
  } else
    return false;
  return true;
}

bool TQVMainViews::runCallListCommand(const QString &aName)
{
  TfrmGroupList *tree = frmCallList;
  if (aName == QLatin1String("bbExport"))
    tree->ExportCL();
  else if (aName == QLatin1String("bbDocumentMerge"))
    tree->DMUCL();
  else if (aName == QLatin1String("bbPrintGF"))
    tree->PrintCL();
  else if (aName == QLatin1String("bbMassEmailGF"))
    tree->MassMailCL();
  else if (aName == QLatin1String("bbMassFaxGF") || aName == QLatin1String("bbMassFaxSelected"))
    tree->MassFaxCL();
  else if (aName == QLatin1String("bbRefresh"))
    tree->RefreshList();
  else if (aName == QLatin1String("bbEmail"))
    tree->EmailCL();
  else
    return false;
  return true;
}

void TQVMainViews::opportunityDisplayMode()
{
  fDisplayMode = mfdmOPGrid;
  frmMainGridEV->SetGridMode(false);
}

void TQVMainViews::pcMainViewChange(int aIndex)
{
  // This tests the window's own signal block, not the tab widget's, so RestoreViewForOpenedDb can
  // block pcMain and still call this method directly.
  if (fWindow->signalsBlocked() || !fWindow->DatabaseOpen())
    return;
  switch (aIndex) {
  case 0:
    fWindow->SetCaption(kProduct);
    contactDisplayMode(0);
    frmMainGridEV->SetupGrid(0, fContactFilterIndex);
    frmMainGridEV->gridMain->setFocus();
    frmMainGridEV->ActivateDbComps();
    break;
  case 1: {
    fWindow->SetCaption(kProduct);
    TQVRegRdr reg;
    const TDefaultGFMode mode = reg.MSGDefaultGFMode();
    if (mode == dgfmFilter) {
      TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
      TQVFilter *filter = filler ? filler->Filters()->FilterByKey(reg.MSGDefaultGF()) : nullptr;
      // With no filter for the stored key, the plain caption stays and the grid is not set up. The
      // break leaves the switch, so the status bar is still updated.
      if (!filter)
        break;
      if (filter->FilterOutput() == qvfoOpps) {
        // The opportunity grid is not part of this program yet; the view
        // shows its caption and the note.
        fWindow->SetCaption(kProduct + QStringLiteral(" - ") + QVRecords().DBWordOr(2404, "Opportunities"));
        opportunityDisplayMode();
        break;
      }
      fWindow->SetCaption(kProduct + tr(" (Filter) - ") + filter->Description());
    }
    contactDisplayMode(1);
    frmMainGridEV->SetupGrid(1, 0);
    // The group key is read from the grid, so this comes after SetupGrid. The filter caption above
    // uses the key from the registry instead and can be set earlier.
    if (mode == dgfmGroup && frmMainGridEV->ViewMode() == mgmGroupView) {
      TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
      if (TQVGroup *group = filler ? filler->GroupManager()->GroupList()->GroupByKey(frmMainGridEV->GRKey())
                                   : nullptr)
        fWindow->SetCaption(kProduct + tr(" (Group) - ") + group->Description());
    }
    frmMainGridEV->gridMain->setFocus();
    frmMainGridEV->ActivateDbComps();
    break;
  }
  case 2:
    fWindow->SetCaption(kProduct + QStringLiteral(" - ") + tr("Groups and Filters"));
    treeDisplayMode(2);
    break;
  case 3:
    fWindow->SetCaption(kProduct + QStringLiteral(" - ") + QVRecords().DBWordOr(2404, "Opportunities"));
    opportunityDisplayMode();
    break;
  case 4:
    fWindow->SetCaption(kProduct + tr(" - Call Lists"));
    treeDisplayMode(4);
    break;
  default:
    break;
  }
  fWindow->UpdateStatusBar();
}

void TQVMainViews::RestoreView()
{
  frmMainGridEV->SetEVModeByReg();
  frmMainGridEV->SetMultiSelectModeByReg();
  const int width = fRegRdr->FormWidth(), height = fRegRdr->FormHeight();
  int left = fRegRdr->FormLeftPosition(), top = fRegRdr->FormTopPosition();
  fWindow->resize(width, qMax(height, 335));
  if (const QScreen *screen = fWindow->screen()) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last pixel inside the area, hence the + 1. On an area 1920 wide
    // starting at 0, a window at 1000 with width 920 ends at 1920 and stays; at 1001 it goes to
    // the area's top left corner. One coordinate out of range resets both.
    if (left < area.left() || top < area.top() || left + width > area.right() + 1 || top + height > area.bottom() + 1)
      left = area.left(), top = area.top();
  }
  fWindow->move(left, top);
  const int searchOn = fRegRdr->SearchOn();
  frmMainGridEV->SetSearchOn(TMainGridSearchOn(searchOn));
  frmMainGridEV->SetPrevSearchOn(mgsoNone);
  // Stored values 1 to 4 each have a search method, and the sort index is one less: 3 gives sort 2
  // and SearchOnLastName. The mode goes back to mgsoNone before that method is called. Other
  // values keep the mode set above.
  if (searchOn >= 1 && searchOn <= 4) {
    frmMainGridEV->SetContactSort(searchOn - 1);
    frmMainGridEV->SetSearchOn(mgsoNone);
    switch (searchOn) {
    case 1:
      frmMainGridEV->SearchOnDisplayName();
      break;
    case 2:
      frmMainGridEV->SearchOnFirstName();
      break;
    case 3:
      frmMainGridEV->SearchOnLastName();
      break;
    case 4:
      frmMainGridEV->SearchOnCompany();
      break;
    }
  }
}

void TQVMainViews::RestoreViewForOpenedDb()
{
  // The call-list tree shows the new database's call lists.
  if (TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr)
    frmCallList->InitFrame(filler->CallListManager()->CallList());
  fContactFilterIndex = fRegRdr->ContactFilterIndex();
  // Only 0 to 2 are accepted; a stored 5 or -1 becomes 0.
  if (fContactFilterIndex < 0 || fContactFilterIndex > 2)
    fContactFilterIndex = 0;
  frmMainGridEV->SetContactFilter(fContactFilterIndex);
  int index = fRegRdr->MainViewIndex();
  QTabWidget *pc = fWindow->pcMain;
  // A stored tab that no longer exists or is hidden falls back to the first tab.
  if (index < 0 || index >= pc->count() || !pc->isTabVisible(index))
    index = 0;
  {
    // setCurrentIndex signals only when the index really changes. Blocking the signal and calling
    // pcMainViewChange below gives exactly one run, whether or not the tab was already current.
    const QSignalBlocker block(pc);
    pc->setCurrentIndex(index);
  }
  pcMainViewChange(index);
}

void TQVMainViews::SaveView()
{
  // A window that is not visible leaves the stored position and size alone, while the view
  // settings below are written in either case.
  if (fWindow->isVisible()) {
    const QRect frame = fWindow->geometry();
    fRegRdr->SetFormLeftPosition(frame.left());
    fRegRdr->SetFormTopPosition(frame.top());
    fRegRdr->SetFormHeight(frame.height());
    fRegRdr->SetFormWidth(frame.width());
  }
  fRegRdr->SetMainViewIndex(fWindow->pcMain->currentIndex());
  fRegRdr->SetContactFilterIndex(fContactFilterIndex);
  fRegRdr->SetSearchOn(int(frmMainGridEV->SearchOn()));
}
