/*
 * Builds the main window's views and keeps them in step with the current tab, the open database
 * and the stored settings. The constructor creates the frames, gives TQVMainCommands callbacks for
 * counts, keys and commands, and installs event filters on the window and status bar. The window's
 * first Show leads to RestoreView, an opened database to RestoreViewForOpenedDb, and Close to
 * SaveView. Tab changes end in pcMainViewChange, which sets fDisplayMode; the callbacks read that
 * field to decide which grid answers, so it must be right before commands or the status bar are
 * updated.
 */
#include "QVMainViews.h"

#include "CustomMsg.h"
#include "FormGeometry.h"
#include "GroupFilterList.h"
#include "GroupList.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "OppGridView.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVMainCommands.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainRegRdr.h"
#include "QVMainState.h"

#include <QHash>
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVSearchPanels.h"
#include "Records.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QLayout>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

const QString kProduct = QStringLiteral("Quorvane");

} // namespace

// The data module is dereferenced for the frames, so it must not be null. The frames come first
// because the callbacks and connections set up further down use them.
TQVMainViews::TQVMainViews(TfrmQVMain *aWindow, TQVDatamod *aDatamod)
    : QObject(aWindow), fWindow(aWindow), fDatamod(aDatamod), fRegRdr(std::make_unique<TQVMainRegRdr>())
{
  setObjectName(QStringLiteral("QVMainViews"));
  QWidget *contacts = fWindow->pcMain->widget(0);
  frmMainGridEV = new TfrmMainGridEV(*fDatamod, QVRecords(), contacts);
  contacts->layout()->addWidget(frmMainGridEV);
  frmMainGridEV->SetOpenContact(&TfrmQVMain::OpenContact);
  QWidget *groupsPage = fWindow->pcMain->widget(vtGroupsFilters);
  frmGroupFilterList = new TfrmGroupFilterList(*fDatamod, groupsPage);
  groupsPage->layout()->addWidget(frmGroupFilterList);
  QWidget *callListPage = fWindow->pcMain->widget(vtCallLists);
  frmCallList = new TfrmGroupList(callListPage);
  frmCallList->setObjectName(QStringLiteral("frmCallList"));
  callListPage->layout()->addWidget(frmCallList);
  connect(frmGroupFilterList, &TfrmGroupFilterList::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  connect(frmCallList, &TfrmGroupList::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  // Create may give no grid. The tab then gets a note instead, and later uses of frmOppGridEV have
  // to test it for null.
  frmOppGridEV = TQVOppGridView::Create(fWindow->pcMain->widget(vtOpportunities));
  if (frmOppGridEV) {
    frmOppGridEV->hide();
    connect(frmOppGridEV, &TQVOppGridView::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  } else {
    showNotAvailable(vtOpportunities);
  }
  // Answers with counts for the view asked about. The grids count only while their mode is active,
  // so a request for contacts during mfdmOPGrid gets the default counts, not figures from a grid
  // that is not shown. The two trees report a total and leave the selected count at its default.
  TQVMainCommands::SetCountsProvider([this](TQVCommandView aView) {
    TQVViewCounts counts;
    switch (aView) {
    case cvGroupsFilters:
      counts.Total = frmGroupFilterList->RowCount();
      break;
    case cvCallLists:
      counts.Total = frmCallList->RowCount();
      break;
    case cvOpportunities:
      if (fDisplayMode == mfdmOPGrid && frmOppGridEV) {
        counts.Selected = frmOppGridEV->SelectedCount();
        counts.Total = frmOppGridEV->RecordCount();
      }
      break;
    case cvContacts:
      if (fDisplayMode == mfdmQVGrid) {
        counts.Selected = frmMainGridEV->SelectedCount();
        counts.Total = frmMainGridEV->PaintedRecordCount();
      }
      break;
    default:
      break;
    }
    return counts;
  });
  // The counts follow each new result and each change of the selection.
  connect(frmMainGridEV, &TfrmMainGridEV::RowsChanged, fWindow, &TfrmQVMain::UpdateStatusBar);
  connect(frmMainGridEV, &TfrmMainGridEV::RecordCountKnown, fWindow, &TfrmQVMain::UpdateStatusBar);
  // The connection is tied to this selection model; a model replaced later on the table would need
  // connecting again.
  connect(frmMainGridEV->gridMain->selectionModel(), &QItemSelectionModel::selectionChanged, fWindow,
          [this] { fWindow->UpdateStatusBar(); });
  if (TQVMainCommands *commands = fWindow->Commands())
    commands->SetViewCommandHandler([this](const QString &aName) { return runViewCommand(aName); });
  // The same 335 is the lower bound for the stored height in restorePlacement.
  fWindow->setMinimumHeight(335);
  connect(fWindow->pcMain, &QTabWidget::currentChanged, this, &TQVMainViews::pcMainViewChange);
  connect(fWindow, &TfrmQVMain::DatabaseOpened, this, &TQVMainViews::RestoreViewForOpenedDb);
  // The filters catch Show, Close and state changes of the window, and clicks on its status bar,
  // without either class having to be changed.
  fWindow->installEventFilter(this);
  fStatusBar = fWindow->statusBar();
  fStatusBar->installEventFilter(this);
  wireCommands();
  new TQVSearchPanels(fWindow, this);
  reportFirstScreenWhenAsked();
}

namespace {

// Finds the VmRSS line in the Linux process status and returns its number in kilobytes. For
// "VmRSS: 5120 kB", mid(6) drops the label, trimming leaves "5120 kB", and the first part gives
// 5120. Where the file cannot be opened or has no such line, the result is -1.
long residentKB()
{
  long rssKB = -1;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmRSS:"))
        rssKB = line.mid(6).trimmed().split(' ').value(0).toLong();
  return rssKB;
}

} // namespace

// For the start-up benchmark, which starts the program as a user does: with
// QV_REPORT_FIRST_SCREEN set, the moment the first screen of contacts is
// painted is written to the standard output with the memory the program
// holds then; then, once the status bar holds the number of the contacts
// too, the time since that first paint, the longest stretch in between in
// which the program answered nothing (a tick due every millisecond came
// that much later), and the memory then; and the program ends.
void TQVMainViews::reportFirstScreenWhenAsked()
{
  if (!qEnvironmentVariableIsSet("QV_REPORT_FIRST_SCREEN"))
    return;
  auto *beat = new QTimer(this);
  beat->setInterval(1);
  beat->setTimerType(Qt::PreciseTimer);
  // These values are shared because the lambdas that use them run long after this method has
  // returned. Until start is called, painted is invalid, which settle uses to tell that no screen
  // has been painted yet.
  auto painted = std::make_shared<QElapsedTimer>();
  auto last = std::make_shared<qint64>(0);
  auto longest = std::make_shared<qint64>(0);
  connect(beat, &QTimer::timeout, this, [painted, last, longest] {
    // The gap between two ticks is how long the event loop was held up: ticks at 3 ms and 11 ms
    // give 8 ms. Times are kept in nanoseconds.
    const qint64 now = painted->nsecsElapsed();
    *longest = qMax(*longest, now - *last);
    *last = now;
  });
  auto settled = std::make_shared<bool>(false);
  auto settle = [this, beat, painted, last, longest, settled] {
    TQVGridModel *model = frmMainGridEV->Model();
    // Runs to its end once, when both conditions hold: the first screen is painted and the model
    // knows its total (not below 0). Both the paint and the count signal lead here, in either
    // order, and the flag stops a second report.
    if (*settled || !painted->isValid() || !model || model->Total() < 0)
      return;
    *settled = true;
    beat->stop();
    // The stretch since the last tick is counted too, as a freeze that ends right here would have
    // had no tick to record it.
    const qint64 now = painted->nsecsElapsed();
    *longest = qMax(*longest, now - *last);
    // Dividing nanoseconds by 1e6 gives milliseconds, so 12345678 is printed as 12.35.
    std::printf("settled after_ms=%s freeze_ms=%s rss_kb=%ld\n", qPrintable(QString::number(now / 1e6, 'f', 2)),
                qPrintable(QString::number(*longest / 1e6, 'f', 2)), residentKB());
    // Flushed before the exit, so that a reader on a pipe gets the line without waiting for the
    // buffer.
    std::fflush(stdout);
    QCoreApplication::exit(0);
  };
  connect(
      frmMainGridEV, &TfrmMainGridEV::ResultPainted, this,
      [this, beat, painted, last, settle] {
        std::printf("first_screen rss_kb=%ld\n", residentKB());
        std::fflush(stdout);
        painted->start();
        *last = 0;
        // The beat starts after the clock is started and last is set to 0, so the first gap is
        // measured from the paint.
        beat->start();
        // The number may be known already (a short result).
        QMetaObject::invokeMethod(this, settle, Qt::QueuedConnection);
      },
      Qt::SingleShotConnection);
  connect(frmMainGridEV, &TfrmMainGridEV::RecordCountKnown, this, settle);
}

// These callbacks capture this, and TQVMainCommands holds them statically, so they are replaced by
// empty ones before the object is gone.
TQVMainViews::~TQVMainViews()
{
  TQVMainCommands::SetCurrentContactKey({});
  TQVMainCommands::SetSelectedContactKeys({});
  TQVMainCommands::SetCurrentOppKey({});
}

void TQVMainViews::wireCommands()
{
  TQVMainCommands *commands = fWindow->Commands();
  if (!commands)
    return;
  TfrmMainGridEV *grid = frmMainGridEV;
  // Wraps a call so that it runs only if the contact grid is the active mode when the command is
  // triggered, not when it is connected.
  auto inContactView = [this](auto aCall) {
    return [this, aCall] {
      if (fDisplayMode == mfdmQVGrid)
        aCall();
    };
  };
  // These keep their own handling (the stored switch, the pressed sort
  // item); the grid follows it.
  auto after = [&](const char *aName, auto aSlot) {
    if (QAction *a = commands->Command(QLatin1String(aName)))
      connect(a, &QAction::triggered, this, aSlot);
  };
  after("bbExtendedView", [grid] { grid->SetEVModeByReg(); });
  after("bbMultiSelect", [grid] { grid->SetMultiSelectModeByReg(); });
  // The options may have changed the opportunity details shown.
  after("bbOptions", [this] {
    if (frmOppGridEV && fDisplayMode == mfdmOPGrid) {
      frmOppGridEV->InitEV();
      frmOppGridEV->ActivateEVComps();
    }
  });
  // The order matters: a command's position is the index set in pedSort, so bbSortLastName, at
  // position 2, selects index 2. RestoreView uses the same order.
  const char *sorts[] = {"bbSortDisplayName", "bbSortFirstName", "bbSortLastName", "bbSortCompany"};
  for (int i = 0; i < 4; ++i)
    after(sorts[i], inContactView([grid, i] { grid->pedSort->setCurrentIndex(i); }));
  // A key of -1 stands for no current contact, as in the tree views or when there is no
  // opportunity grid.
  TQVMainCommands::SetCurrentContactKey([this] {
    if (fDisplayMode == mfdmOPGrid)
      return frmOppGridEV ? frmOppGridEV->NAKey() : -1;
    return fDisplayMode == mfdmQVGrid ? frmMainGridEV->NAKey() : -1;
  });
  TQVMainCommands::SetCurrentOppKey(
      [this] { return fDisplayMode == mfdmOPGrid && frmOppGridEV ? frmOppGridEV->OOKey() : -1; });
  // The contact grid can give many keys, converted from text; the opportunity grid gives at most
  // one, the contact of its current row, and none when that key is below 0.
  TQVMainCommands::SetSelectedContactKeys([this] {
    QList<int> keys;
    if (fDisplayMode == mfdmQVGrid) {
      for (const QString &key : frmMainGridEV->SelectedKeys())
        keys << key.toInt();
    } else if (fDisplayMode == mfdmOPGrid && frmOppGridEV && frmOppGridEV->NAKey() >= 0) {
      keys << frmOppGridEV->NAKey();
    }
    return keys;
  });
}

// A page without a layout gets no note, since there would be nothing to place the label.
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
    // The flag is set at the first Show and not cleared here, so later shows, such as coming back
    // from minimized, do not undo what the user has changed since.
    if (aEvent->type() == QEvent::Show && !fRestoring) {
      fRestoring = true;
      RestoreView();
    } else if (aEvent->type() == QEvent::Close) {
      // The filter runs before the window handles its own Close event, so the window is still
      // visible here and SaveView can store its geometry.
      SaveView();
    } else if (aEvent->type() == QEvent::WindowStateChange) {
      // The program minimizes and comes back as one.
      if (fWindow->isMinimized())
        hideAllForms();
      else
        RestoreAllForms();
    }
  } else if (fStatusBar && aWatched == fStatusBar) {
    // Support's look at the grid's statement: a right click with Shift,
    // Alt and Ctrl held (and not the bars' menu a right click opens).
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if (aEvent->type() == QEvent::MouseButtonPress) {
      auto *mouse = static_cast<QMouseEvent *>(aEvent);
      // The mask lets other modifiers through but requires all three. Returning true keeps the
      // press from the status bar; the ContextMenu branch does the same for the menu event that
      // goes with such a click.
      if (mouse->button() == Qt::RightButton && (mouse->modifiers() & all) == all) {
        CustomMessageDlg(frmMainGridEV->FilterSQLText(), mtInformation, mbOK);
        return true;
      }
    } else if (aEvent->type() == QEvent::ContextMenu &&
               (static_cast<QContextMenuEvent *>(aEvent)->modifiers() & all) == all) {
      return true;
    }
  }
  return QObject::eventFilter(aWatched, aEvent);
}

// Hides the program's other visible windows and dialogs and remembers them for RestoreAllForms.
// Popups and tool tips are left out by their window type. Windows already hidden are not noted, so
// coming back does not show one the user never had open, and a second minimize event adds no
// duplicates.
void TQVMainViews::hideAllForms()
{
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (window == fWindow || !window->isVisible())
      continue;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
      continue;
    fHiddenForms << window;
    window->hide();
  }
}

void TQVMainViews::RestoreAllForms()
{
  // The list is emptied before a window is shown, so a state change arriving meanwhile finds
  // nothing left to show. The guarded pointers turn null for windows destroyed while hidden. Since
  // the event filter calls this for other state changes too, such as maximizing, an empty list is
  // a normal case.
  const QList<QPointer<QWidget>> hidden = std::exchange(fHiddenForms, {});
  for (const QPointer<QWidget> &window : hidden)
    if (window)
      window->show();
}

// The mode is set before the grid is moved, and the show at the end is needed because setParent
// hides a widget. The page must have a layout when the grid comes from another page.
void TQVMainViews::contactDisplayMode(int aTabIndex)
{
  fDisplayMode = mfdmQVGrid;
  frmMainGridEV->SetGridMode(true);
  // Outlook takes no assigned call backs.
  if (QAction *assign = frmMainGridEV->pmGrid->findChild<QAction *>(QStringLiteral("pmiAssignCallBack")))
    assign->setVisible(!QVMainState().OutlookMode);
  // One grid serves both contact views; it moves to the page shown.
  QWidget *page = fWindow->pcMain->widget(aTabIndex);
  if (frmMainGridEV->parentWidget() != page) {
    frmMainGridEV->setParent(page);
    page->layout()->addWidget(frmMainGridEV);
  }
  frmMainGridEV->show();
}

// Filling the list on entry means that the tree is up to date each time its tab is shown.
void TQVMainViews::treeDisplayMode(int aTabIndex)
{
  fDisplayMode = mfdmGF;
  frmMainGridEV->SetGridMode(false);
  if (aTabIndex == vtGroupsFilters)
    frmGroupFilterList->FillGroupFilterList();
  else if (aTabIndex == vtCallLists)
    frmCallList->RefreshList();
}

// Sets caption, mode and data for the tab. It stays out while no database is open or the window's
// signals are blocked. It is also called directly for a tab that is already current, so it must
// not assume that the index has changed.
void TQVMainViews::pcMainViewChange(int aIndex)
{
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
    // The default is read from the stored settings on each call, so a choice just made through
    // bbSelectDefaultGF takes effect without a restart.
    const TDefaultGFMode mode = reg.MSGDefaultGFMode();
    if (mode == dgfmFilter) {
      TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
      TQVFilter *filter = filler ? filler->Filters()->FilterByKey(reg.MSGDefaultGF()) : nullptr;
      if (!filter)
        break;
      // A filter that puts out opportunities fills the opportunity grid and leaves here; the
      // contact grid is not set up for it.
      if (filter->FilterOutput() == qvfoOpps) {
        fWindow->SetCaption(kProduct + QStringLiteral(" - ") + fWindow->Records().DBWordOr(2404, "Opportunities"));
        opportunityDisplayMode();
        if (frmOppGridEV) {
          // Built again from its stored criteria, as every saved filter runs.
          QString sql, error;
          if (fDatamod->FilterSQLTextForRun(filter, sql, error)) {
            // Records that the opportunity grid now holds the default filter's result, for the
            // next visit to the Opportunities tab. If the SQL cannot be built, the flag is left as
            // it was and the error is shown.
            fOppGridOnDefaultFilter = true;
            frmOppGridEV->RunFilterSQLText(sql);
          } else {
            CustomMessageDlg(error, mtError, mbOK);
          }
        }
        break;
      }
      fWindow->SetCaption(kProduct + tr(" (Filter) - ") + filter->Description());
    }
    contactDisplayMode(1);
    frmMainGridEV->SetupGrid(1, 0);
    // Must follow SetupGrid, as the grid's own view mode and group key decide whether the group's
    // description goes into the caption.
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
    fWindow->SetCaption(kProduct + QStringLiteral(" - ") + fWindow->Records().DBWordOr(2404, "Opportunities"));
    opportunityDisplayMode();
    if (frmOppGridEV) {
      // After the default filter has used the grid, the tab runs a quick filter in place of that
      // result. The exchange clears the flag in the same step, so the following visit takes the
      // ActivateDBComps path.
      if (std::exchange(fOppGridOnDefaultFilter, false))
        frmOppGridEV->RunQuickFilter(QString(), QString());
      else
        frmOppGridEV->ActivateDBComps();
    }
    break;
  case 4:
    fWindow->SetCaption(kProduct + tr(" - Call Lists"));
    treeDisplayMode(4);
    break;
  default:
    break;
  }
  // The commands follow the view now shown, also where the tab was set
  // without its change signal (a database opening on its stored view).
  if (TQVMainCommands *commands = fWindow->Commands()) {
    // The mode decides rather than the tab, since the default tab can show either kind: with an
    // opportunity filter as default, tab 1 gets the opportunity commands. In the tree mode the
    // index tells the call lists from the groups.
    switch (fDisplayMode) {
    case mfdmQVGrid:
      commands->ApplyView(cvContacts);
      break;
    case mfdmOPGrid:
      commands->ApplyView(cvOpportunities);
      break;
    case mfdmGF:
      commands->ApplyView(aIndex == vtCallLists ? cvCallLists : cvGroupsFilters);
      break;
    default:
      break;
    }
  }
  fWindow->UpdateStatusBar();
}

// Puts the stored switches, placement, columns and sort order back when the window first shows.
void TQVMainViews::RestoreView()
{
  if (TQVMainCommands *commands = fWindow->Commands()) {
    TQVRegRdr reg;
    // setChecked does not emit triggered, so the slots from wireCommands do not run; that is why
    // the grid is told separately below.
    if (QAction *ev = commands->Command(QStringLiteral("bbExtendedView")))
      ev->setChecked(reg.EVContactVisible());
    if (QAction *multi = commands->Command(QStringLiteral("bbMultiSelect")))
      multi->setChecked(reg.MultiSelectOn());
    const int searchOn = fRegRdr->SearchOn();
    const char *sorts[] = {"bbSortDisplayName", "bbSortFirstName", "bbSortLastName", "bbSortCompany"};
    if (searchOn >= 1 && searchOn <= 4)
      for (int i = 0; i < 4; ++i)
        if (QAction *sort = commands->Command(QLatin1String(sorts[i])))
          sort->setChecked(i == searchOn - 1);
  }
  frmMainGridEV->SetEVModeByReg();
  frmMainGridEV->SetMultiSelectModeByReg();
  restorePlacement();
  frmMainGridEV->SetColumnLayout(fRegRdr->MainGridLayout());
  const int searchOn = fRegRdr->SearchOn();
  frmMainGridEV->SetSearchOn(TMainGridSearchOn(searchOn));
  frmMainGridEV->SetPrevSearchOn(mgsoNone);
  // Stored values 1 to 4 are sort orders, one more than the index: 3 gives SetContactSort(2) and
  // then SearchOnLastName. Any other value leaves the mode set just above.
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
  frmMainGridEV->SetEVWidth(fRegRdr->QVEVWidth());
  restorePanelHeights();
}

// Panels not shown are skipped, as in SaveView, so a hidden panel's stored height stays untouched
// until it shows again.
void TQVMainViews::restorePanelHeights()
{
  const std::pair<TEVPanel, int> heights[] = {{evpPhone, fRegRdr->QVEVPhoneHeight()},
                                              {evpAddr, fRegRdr->QVEVAddressHeight()},
                                              {evpProp, fRegRdr->QVEVPropertyHeight()}};
  for (const auto &[panel, height] : heights)
    if (frmMainGridEV->pnlExtended->PanelShown(panel))
      frmMainGridEV->pnlExtended->SetPanelHeight(panel, height);
}

// The panels are switched first and then sized, because restorePanelHeights looks at which ones
// are shown; the grids are refreshed after that.
void TQVMainViews::ApplyOptions()
{
  frmMainGridEV->SetEVModeByReg();
  restorePanelHeights();
  frmMainGridEV->RefreshGrid();
  if (frmOppGridEV) {
    frmOppGridEV->InitEV();
    frmOppGridEV->RefreshGrid();
  }
}

// Tries three sources in turn: a default geometry when no size is stored, the stored form
// geometry, and last the separate position and size numbers.
void TQVMainViews::restorePlacement()
{
  if (!fRegRdr->HasStoredSize()) {
    fWindow->setGeometry(QVFirstWindowGeometry(fWindow->screen()));
    return;
  }
  if (QVRestoreFormGeometry(*fRegRdr, fWindow))
    return;
  // The older numbers: a window that would not lie wholly in the available
  // area opens in its top left corner.
  const int width = fRegRdr->FormWidth(), height = qMax(fRegRdr->FormHeight(), 335);
  QRect placed(fRegRdr->FormLeftPosition(), fRegRdr->FormTopPosition(), width, height);
  if (const QScreen *screen = fWindow->screen()) {
    // In an area of 1920 by 1040 at 0,0, a window of 800 by 600 at left 1500 would reach 2300, so
    // it moves to 0,0. Its size is kept, even if it is larger than the area.
    const QRect area = screen->availableGeometry();
    if (!area.contains(placed))
      placed.moveTopLeft(area.topLeft());
  }
  fWindow->setGeometry(placed);
}

// Prepares the frames for the new database and then shows the stored tab. The opportunity grid
// starts afresh, so the default-filter flag is dropped with it.
void TQVMainViews::RestoreViewForOpenedDb()
{
  // The call-list tree shows the new database's call lists.
  if (TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr)
    frmCallList->InitFrame(filler->CallListManager()->CallList());
  if (frmOppGridEV) {
    frmOppGridEV->Init();
    frmOppGridEV->FreeDBActions();
    fOppGridOnDefaultFilter = false;
  }
  fContactFilterIndex = fRegRdr->ContactFilterIndex();
  // A stored index outside 0 to 2 falls back to 0 before it reaches the grid.
  if (fContactFilterIndex < 0 || fContactFilterIndex > 2)
    fContactFilterIndex = 0;
  frmMainGridEV->SetContactFilter(fContactFilterIndex);
  int index = fRegRdr->MainViewIndex();
  QTabWidget *pc = fWindow->pcMain;
  // A tab that no longer exists or is hidden falls back to the first one.
  if (index < 0 || index >= pc->count() || !pc->isTabVisible(index))
    index = 0;
  {
    // Blocking the signal keeps setCurrentIndex from running pcMainViewChange itself. The direct
    // call below then runs it exactly once, also when the index was already current and no signal
    // would have come.
    const QSignalBlocker block(pc);
    pc->setCurrentIndex(index);
  }
  pcMainViewChange(index);
}

void TQVMainViews::SaveView()
{
  // Geometry and panel sizes are stored only from a visible window; the tab, filter and search
  // settings are stored either way.
  if (fWindow->isVisible()) {
    QVStoreFormGeometry(*fRegRdr, fWindow);
    // An empty layout is not written, so the columns stored earlier are kept.
    if (const QByteArray columns = frmMainGridEV->ColumnLayout(); !columns.isEmpty())
      fRegRdr->SetMainGridLayout(columns);
  }
  fRegRdr->SetMainViewIndex(fWindow->pcMain->currentIndex());
  fRegRdr->SetContactFilterIndex(fContactFilterIndex);
  // Stored as a number, which RestoreView reads back and checks against 1 to 4.
  fRegRdr->SetSearchOn(int(frmMainGridEV->SearchOn()));
  if (!fWindow->isVisible())
    return;
  // A hidden section keeps the height it had when it last showed.
  TMainGridEVPanels *ev = frmMainGridEV->pnlExtended;
  fRegRdr->SetQVEVWidth(frmMainGridEV->EVWidth());
  if (ev->PanelShown(evpPhone))
    fRegRdr->SetQVEVPhoneHeight(ev->PanelHeight(evpPhone));
  if (ev->PanelShown(evpAddr))
    fRegRdr->SetQVEVAddressHeight(ev->PanelHeight(evpAddr));
  if (ev->PanelShown(evpProp))
    fRegRdr->SetQVEVPropertyHeight(ev->PanelHeight(evpProp));
}
