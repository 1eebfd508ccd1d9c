#include "QVMainViews.h"

#include "MainGridEVFrame.h"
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
  QWidget *contacts = fWindow->pcMain->widget(0);
  frmMainGridEV = new TfrmMainGridEV(contacts);
  contacts->layout()->addWidget(frmMainGridEV);
  frmMainGridEV->SetOpenContact(&TfrmQVMain::OpenContact);
  for (int i = 2; i < fWindow->pcMain->count(); ++i)
    showNotAvailable(i);
  fWindow->setMinimumHeight(335);
  connect(fWindow->pcMain, &QTabWidget::currentChanged, this, &TQVMainViews::pcMainViewChange);
  connect(fWindow, &TfrmQVMain::DatabaseOpened, this, &TQVMainViews::RestoreViewForOpenedDb);
  fWindow->installEventFilter(this);
  new TQVSearchPanels(fWindow, this);
}

TQVMainViews::~TQVMainViews() = default;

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
    if (aEvent->type() == QEvent::Show && !fRestoring) {
      fRestoring = true;
      RestoreView();
    } else if (aEvent->type() == QEvent::Close) {
      SaveView();
    }
  }
  return QObject::eventFilter(aWatched, aEvent);
}

void TQVMainViews::contactDisplayMode(int aTabIndex)
{
  fDisplayMode = mfdmQVGrid;
  frmMainGridEV->SetGridMode(true);
  // One grid serves both contact views; it moves to the page shown.
  QWidget *page = fWindow->pcMain->widget(aTabIndex);
  if (frmMainGridEV->parentWidget() != page) {
    frmMainGridEV->setParent(page);
    page->layout()->addWidget(frmMainGridEV);
  }
  frmMainGridEV->show();
}

void TQVMainViews::treeDisplayMode(int)
{
  fDisplayMode = mfdmGF;
  frmMainGridEV->SetGridMode(false);
}

void TQVMainViews::opportunityDisplayMode()
{
  fDisplayMode = mfdmOPGrid;
  frmMainGridEV->SetGridMode(false);
}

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
    const TDefaultGFMode mode = reg.MSGDefaultGFMode();
    if (mode == dgfmFilter) {
      TQVDBDataFiller *filler = fDatamod ? fDatamod->DataFiller() : nullptr;
      TQVFilter *filter = filler ? filler->Filters()->FilterByKey(reg.MSGDefaultGF()) : nullptr;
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
    if (left < area.left() || top < area.top() || left + width > area.right() + 1 || top + height > area.bottom() + 1)
      left = area.left(), top = area.top();
  }
  fWindow->move(left, top);
  const int searchOn = fRegRdr->SearchOn();
  frmMainGridEV->SetSearchOn(TMainGridSearchOn(searchOn));
  frmMainGridEV->SetPrevSearchOn(mgsoNone);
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
  fContactFilterIndex = fRegRdr->ContactFilterIndex();
  if (fContactFilterIndex < 0 || fContactFilterIndex > 2)
    fContactFilterIndex = 0;
  frmMainGridEV->SetContactFilter(fContactFilterIndex);
  int index = fRegRdr->MainViewIndex();
  QTabWidget *pc = fWindow->pcMain;
  if (index < 0 || index >= pc->count() || !pc->isTabVisible(index))
    index = 0;
  {
    const QSignalBlocker block(pc);
    pc->setCurrentIndex(index);
  }
  pcMainViewChange(index);
}

void TQVMainViews::SaveView()
{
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
