/*
 * Runs a filter and shows its rows in a contact grid or an opportunity frame, two pages of one
 * stack. An entry point builds the window, binds it to a saved filter, to a saved filter with
 * other text or to unsaved text, and then shows it. The first showEvent enters the window in the
 * list of open windows, restores the layout, prepares the page for the chosen output and runs the
 * query. Binding must therefore come before show. The filter's key, text and output are held in
 * the window and are what later commands switch, run and save.
 */
#include "FilterView.h"

#include "AdvFilter.h"
#include "AdvFilterData.h"
#include "CustomMsg.h"
#include "FilterSaveAs.h"
#include "FormGeometry.h"
#include "HelpRouter.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "PhoneAddrFilter.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainState.h"
#include "IQVOutputHost.h"
#include "QVSQL.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "Records.h"
#include "SelLP.h"
#include "ShellSettingsNames.h"
#include "VZFormRegRdr.h"
#include "VZRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Last part of the registry path for the bar layout. Another value would leave layouts already
// stored unread.
const QString kBarManager = QStringLiteral("bmFilterView");

// One row of the command table. Name becomes the action's object name, by which command finds it.
// Menu is the untranslated key of a menu in createActions; an empty one puts the action on no
// menu. GroupStart asks for a separator before the action. Handler takes no argument and returns
// nothing, so commands that do not fit, such as the bool SaveClick, have a null there and are
// connected by hand.
struct TCommandDef
{
  const char *Name;
  const char *Caption;
  const char *Shortcut;
  const char *Menu;
  bool GroupStart;
  void (TfrmFilterView::*Handler)();
};

// Only marks the captions for translation; tr translates them when the actions are made. The
// context must be the class name, since that is where tr looks.
#define T(x) QT_TRANSLATE_NOOP("TfrmFilterView", x)
// clang-format off
const TCommandDef kCommands[] = {
  {"bbNewPhoneAddrFilter", T("New &Phone/Address Filter"), "Ctrl+Alt+P", "&New Filter", false, nullptr},
  {"bbNewAdvFilter", T("New &Advanced Filter"), "Ctrl+Q", "&New Filter", false, nullptr},
  {"bbEditFilter", T("Edit &Filter"), "", "&File", true, &TfrmFilterView::EditFilterClick},
  {"bbSave", T("&Save"), "", "&Save Filter", false, nullptr},
  {"bbSaveAs", T("Save &As"), "", "&Save Filter", false, nullptr},
  {"bbPrivate", T("P&rivate"), "", "&File", true, &TfrmFilterView::PrivateClick},
  {"bbDeleteFilter", T("&Delete Filter"), "", "&File", false, &TfrmFilterView::DeleteFilterClick},
  {"bbExport", T("&Export"), "", "&File", true, &TfrmFilterView::ExportClick},
  {"bbClose", T("&Close"), "", "&File", true, &TfrmFilterView::CloseClick},
  {"bbRefresh", T("&Refresh"), "F5", "&View", false, &TfrmFilterView::RefreshClick},
  {"bbOutputContacts", T("&Contacts"), "", "Filter &Output", false, nullptr},
  {"bbOutputOpps", T("&Opportunities"), "", "Filter &Output", false, nullptr},
  {"bbOutputMembers", T("&Members"), "", "Filter &Output", false, nullptr},
  {"bbShowSQL", T("Show SQL Text"), "F9", "&View", true, &TfrmFilterView::ShowSQLTextClick},
  {"bbEmailSelected", T("&Selected Contact(s)"), "", "&Email", false, &TfrmFilterView::EmailSelectedClick},
  {"bbEmailFilter", T("&Entire Filter"), "", "&Email", false, &TfrmFilterView::EmailFilterClick},
  {"bbMassEmailFilter", T("Mass Email Entire Filter"), "F8", "&Email", true, &TfrmFilterView::MassEmailFilterClick},
  {"bbMassEmailMembers", T("Mass Email Members"), "", "&Email", false, &TfrmFilterView::MassEmailMembersClick},
  {"bbMassEmailRole", T("Mass Email Role"), "", "", false, &TfrmFilterView::MassEmailRoleClick},
  {"bbMassFaxFilter", T("Mass Fax Entire Filter"), "", "&Email", true, &TfrmFilterView::MassFaxFilterClick},
  {"bbReportSelected", T("&Selected Contacts / Opportunities"), "", "R&eports", false, &TfrmFilterView::ReportSelectedClick},
  {"bbReportFilter", T("&Entire Filter"), "", "R&eports", false, &TfrmFilterView::ReportFilterClick},
  {"bbDocumentMerge", T("&Document Merge Utility"), "Ctrl+Alt+M", "R&eports", true, &TfrmFilterView::DocumentMergeClick},
  {"bbCopyGroupToGroup", T("&Copy Group To Group"), "Ctrl+G", "&Tools", false, &TfrmFilterView::CopyGroupToGroupClick},
  {"bbCopyToCallList", T("Copy To Call &List"), "Ctrl+H", "&Tools", false, &TfrmFilterView::CopyToCallListClick},
  {"bbContents", T("&Contents"), "F1", "&Help", false, &TfrmFilterView::ContentsClick},
};
// clang-format on
#undef T

// May be null, so callers test it before they ask for the filter list.
TQVDBDataFiller *filler()
{
  return QVListWindows::DataFiller();
}

} // namespace

// Builds an empty window: nothing is bound, registered or run yet, so a window whose binding fails
// can simply be deleted. Qt::Window keeps it a top-level window even when it has a parent.
TfrmFilterView::TfrmFilterView(TQVDatamod *aDatamod, QWidget *aParent)
    : QMainWindow(aParent, Qt::Window), fFilterViewRegRdr(std::make_unique<TFilterViewRegRdr>()),
      fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmFilterView"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Filter"));
  createWidgets();
  createActions();
}

// closeEvent has normally taken the window off the list already, and then this does nothing. It
// matters when a window is destroyed without a close.
TfrmFilterView::~TfrmFilterView()
{
  leaveRegistry();
}

// Builds both pages at once, so that SwitchOutput only has to change the current page. The grid
// comes first in the stack and the opportunity page second.
void TfrmFilterView::createWidgets()
{
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  fStack = new QStackedWidget(central);
  frmMainGridEV = new TfrmMainGridEV(*QVDatamod(), QVRecords(), fStack);
  frmMainGridEV->SetOpenContact(&TfrmQVMain::OpenContact);
  fStack->addWidget(frmMainGridEV);
  // Without a host, or when the host makes no frame, fOppFrame stays null and the label takes its
  // page. Code that uses the frame must test it.
  if (IQVShellHost *host = QVShellHost())
    fOppFrame = host->CreateOppFilterFrame(fStack);
  // The note stands in the opportunity frame's place only: a page that is
  // none of the stack's would paint over the grid.
  lblOppNotAvailable = new QLabel(fStack);
  lblOppNotAvailable->setAlignment(Qt::AlignCenter);
  lblOppNotAvailable->setWordWrap(true);
  lblOppNotAvailable->setText(tr("Showing %1 is not available in this version of Quorvane.")
                                  .arg(QVRecords().DBWordOr(2404, "Opportunities")));
  // With a real frame the label is a child of the stack but none of its pages, so the stack does
  // not hide it.
  if (fOppFrame)
    lblOppNotAvailable->hide();
  fStack->addWidget(fOppFrame ? fOppFrame->Widget() : static_cast<QWidget *>(lblOppNotAvailable));
  layout->addWidget(fStack, 1);
  auto *bottom = new QHBoxLayout;
  btnClose = new QPushButton(tr("&Close"), central);
  bottom->addStretch(1);
  bottom->addWidget(btnClose);
  bottom->setContentsMargins(6, 4, 6, 6);
  layout->addLayout(bottom);
  setCentralWidget(central);
  connect(btnClose, &QPushButton::clicked, this, &TfrmFilterView::CloseClick);
  // New rows and a move of the current row can both change which commands apply, so both lead to
  // updateCommands.
  connect(frmMainGridEV, &TfrmMainGridEV::RowsChanged, this, &TfrmFilterView::updateCommands);
  // The link is to the selection model the view has now. Giving the view another model later would
  // replace that object, and this connection would no longer fire.
  connect(frmMainGridEV->gridMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmFilterView::updateCommands);
  // Lets eventFilter see the mouse presses on the status bar.
  statusBar()->installEventFilter(this);
}

// Makes the menus, then one action per table row, then the toolbar from the same actions. Text,
// shortcut, check mark and enabled state are thus shared between menu and toolbar.
void TfrmFilterView::createActions()
{
  // Keyed by the untranslated names, so the Menu column of the table finds its menu in any
  // language.
  QMap<QString, QMenu *> menus;
  for (const char *name : {"&File", "&View", "&Email", "R&eports", "&Tools", "&Help"})
    menus.insert(QLatin1String(name), menuBar()->addMenu(tr(name)));
  QMenu *newMenu = new QMenu(tr("&New Filter"), this);
  QMenu *saveMenu = new QMenu(tr("&Save Filter"), this);
  QMenu *outputMenu = new QMenu(tr("Filter &Output"), this);
  menus.insert(QStringLiteral("&New Filter"), newMenu);
  menus.insert(QStringLiteral("&Save Filter"), saveMenu);
  menus.insert(QStringLiteral("Filter &Output"), outputMenu);
  // The submenus are added before the table is walked, so they head their menus. The first File
  // row, bbEditFilter, starts a group and so gets a separator below them.
  menus.value(QStringLiteral("&File"))->addMenu(newMenu);
  menus.value(QStringLiteral("&File"))->addMenu(saveMenu);
  menus.value(QStringLiteral("&View"))->addMenu(outputMenu);
  for (const TCommandDef &def : kCommands) {
    auto *action = new QAction(tr(def.Caption), this);
    action->setObjectName(QLatin1String(def.Name));
    action->setShortcut(QKeySequence(QLatin1String(def.Shortcut)));
    // Adding the action to the window itself keeps its shortcut working whether or not it is on a
    // menu.
    addAction(action);
    // A name that is not in the map gives null, and the action then gets no menu entry.
    if (QMenu *menu = menus.value(QLatin1String(def.Menu))) {
      if (def.GroupStart)
        menu->addSeparator();
      menu->addAction(action);
    }
    if (def.Handler)
      connect(action, &QAction::triggered, this, def.Handler);
  }
  // From here on come the commands whose Handler is null: free functions, the two saves that
  // return bool, and the outputs that need an argument.
  connect(command("bbNewPhoneAddrFilter"), &QAction::triggered, this, [] { ShowPhoneAddrFilter(); });
  connect(command("bbNewAdvFilter"), &QAction::triggered, this, [] { ShowNewAdvFilter(); });
  connect(command("bbSave"), &QAction::triggered, this, [this] { SaveClick(); });
  connect(command("bbSaveAs"), &QAction::triggered, this, [this] { SaveAsClick(); });
  command("bbPrivate")->setCheckable(true);
  // Replaces the caption from the table, so that the command uses the same word for opportunities
  // as the note in createWidgets.
  command("bbOutputOpps")->setText(tr("&") + QVRecords().DBWordOr(2404, "Opportunities"));
  auto *outputs = new QActionGroup(this);
  // The output is cast from the position in the list: 0 for bbOutputContacts, 1 for bbOutputOpps,
  // 2 for bbOutputMembers. The names must stay in the order of the TQVFilterOutput values.
  int i = 0;
  for (const char *name : {"bbOutputContacts", "bbOutputOpps", "bbOutputMembers"}) {
    QAction *a = command(name);
    a->setCheckable(true);
    outputs->addAction(a);
    const TQVFilterOutput output = TQVFilterOutput(i++);
    // triggered comes from a user's click and not from setChecked, so setOutputButtons can set the
    // marks without running the query again.
    connect(a, &QAction::triggered, this, [this, output] { SwitchOutput(output); });
  }

  QToolBar *bar = addToolBar(tr("Filter"));
  // saveState and restoreState recognise a toolbar by its object name. A change here would lose
  // the stored position of this bar.
  bar->setObjectName(QStringLiteral("tbFilter"));
  bar->addAction(command("bbEditFilter"));
  bar->addAction(command("bbRefresh"));
  bar->addSeparator();
  for (const char *name : {"bbOutputContacts", "bbOutputOpps", "bbOutputMembers"})
    bar->addAction(command(name));
  bar->addSeparator();
  auto *label = new QLabel(tr("Current Filter"), this);
  bar->addWidget(label);
  bcFilters = new QComboBox(this);
  bcFilters->setObjectName(QStringLiteral("bcFilters"));
  bcFilters->setMinimumContentsLength(24);
  bcFilters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  label->setBuddy(bcFilters);
  bar->addWidget(bcFilters);
  // activated is sent only when the user chooses an entry. Setting the index in code does not
  // switch the filter.
  connect(bcFilters, &QComboBox::activated, this, [this](int) { SwitchToFilter(bcFilters->currentText()); });
}

// Returns null for a name that is not in kCommands. The callers use the result untested, so a
// command renamed in the table must be renamed in them too.
QAction *TfrmFilterView::command(const char *aName) const
{
  return findChild<QAction *>(QLatin1String(aName));
}

// Gives the widget that createWidgets put on the second page, so the result is a page of the stack
// in either case.
QWidget *TfrmFilterView::OppFrameWidget() const
{
  return fOppFrame ? fOppFrame->Widget() : lblOppNotAvailable;
}

// Looks the filter up anew on each call instead of keeping a pointer into the shared list. Null
// for an unsaved filter, whose key is -1, and for a key the list no longer has.
TQVFilter *TfrmFilterView::filter() const
{
  TQVDBDataFiller *f = filler();
  return f && fFIKey > 0 ? f->Filters()->FilterByKey(fFIKey) : nullptr;
}

// Lists the filters by description, sorted without regard to case. The current entry is lost, so
// each caller sets the box again afterwards. Without a filler the box stays empty.
void TfrmFilterView::fillFilterBox()
{
  const QSignalBlocker block(bcFilters);
  bcFilters->clear();
  if (TQVDBDataFiller *f = filler()) {
    QStringList names = f->Filters()->FilterDescList();
    names.sort(Qt::CaseInsensitive);
    bcFilters->addItems(names);
  }
}

// Files the window under a new key. The old entry goes first, so a window has one entry at most
// even when its key changes from -1 to that of a saved filter.
void TfrmFilterView::moveRegistry(int aNewKey)
{
  leaveRegistry();
  if (TGlbFilterList *list = QVOpenWindowLists().FilterList)
    list->AddFilter(aNewKey, this);
}

void TfrmFilterView::leaveRegistry()
{
  if (TGlbFilterList *list = QVOpenWindowLists().FilterList) {
    // Searches by window and not by key, because several windows can share a key: every unsaved
    // filter has -1.
    const int index = list->IndexOfWindow(this);
    if (index >= 0)
      list->RemoveFilterByIndex(index);
  }
}

// Copies the stored filter into the window's own fields. Later changes stay in these fields and
// reach the stored filter only through a save.
void TfrmFilterView::takeFilter(const TQVFilter &aFilter)
{
  fFIKey = aFilter.DBKey();
  fFilterType = aFilter.FilterType();
  fFilterOutput = aFilter.FilterOutput();
  fPrivateFlag = aFilter.PrivateFlag();
  fSQLData = aFilter.SqlData();
  fSQLEnglish = aFilter.English();
  // A saved filter runs what its criteria build, never its stored text.
  QString text, error;
  if (fDatamod && fDatamod->FilterSQLTextForRun(&aFilter, text, error)) {
    fSQLText = text;
  } else {
    // An empty text makes runQuery do nothing, so a filter that cannot be built still opens but
    // shows no rows from an old text.
    fSQLText.clear();
    if (!error.isEmpty())
      CustomMessageDlg(error, mtError, mbOK);
  }
}

// Binds to a filter as it is stored. The box is filled first, since its entry is then looked up by
// description. On false the message has already been shown and the caller deletes the window. A
// filter whose text cannot be built still counts as bound.
bool TfrmFilterView::BindByKey(int aFilterKey)
{
  fillFilterBox();
  TQVDBDataFiller *f = filler();
  TQVFilter *found = f ? f->Filters()->FilterByKey(aFilterKey) : nullptr;
  if (!found) {
    CustomMessageDlg(tr("This filter appears to be invalid or has been deleted.  You should refresh the filter list "
                        "or reopen Quorvane."),
                     mtError, mbOK | mbCancel);
    return false;
  }
  takeFilter(*found);
  command("bbPrivate")->setChecked(fPrivateFlag == QVFilterPrivate);
  setOutputButtons();
  {
    const QSignalBlocker block(bcFilters);
    bcFilters->setCurrentIndex(bcFilters->findText(found->Description()));
  }
  return true;
}

// Binds to an existing filter but with the text, data, output and type the caller passes in. The
// text is run as given and not built from the stored criteria. The stored filter supplies just the
// private flag and the description.
bool TfrmFilterView::BindForFilter(int aFilterKey, const QString &aSQLText, const QString &aSQLData,
                                   TQVFilterOutput aOutput, TQVFilterType aType, const QString &aSQLEnglish)
{
  fillFilterBox();
  TQVDBDataFiller *f = filler();
  TQVFilter *found = f ? f->Filters()->FilterByKey(aFilterKey) : nullptr;
  if (!found) {
    CustomMessageDlg(tr("This filter appears to be invalid or has been deleted.  You should refresh the filter list "
                        "or reopen Quorvane."),
                     mtError, mbOK | mbCancel);
    return false;
  }
  // The passed values are not in the store yet, so CloseClick has to ask before they are lost.
  fModified = true;
  fFIKey = aFilterKey;
  fFilterType = aType;
  fFilterOutput = aOutput;
  fSQLText = aSQLText;
  fSQLData = aSQLData;
  fSQLEnglish = aSQLEnglish;
  fPrivateFlag = found->PrivateFlag();
  command("bbPrivate")->setChecked(fPrivateFlag == QVFilterPrivate);
  setOutputButtons();
  const QSignalBlocker block(bcFilters);
  bcFilters->setCurrentIndex(bcFilters->findText(found->Description()));
  return true;
}

// Binds to text that belongs to no stored filter. It cannot fail, as there is no key to look up.
void TfrmFilterView::BindForNewFilter(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                                      TQVFilterOutput aOutput, TQVFilterType aType)
{
  fillFilterBox();
  // -1 makes SaveClick go on to SaveAsClick and makes EditFilterClick hand over the data instead
  // of a key.
  fFIKey = -1;
  fModified = false;
  fSQLText = aSQLText;
  fSQLData = aSQLData;
  fSQLEnglish = aSQLEnglish;
  fFilterOutput = aOutput;
  fFilterType = aType;
  fPrivateFlag = QVFilterPublic;
  command("bbPrivate")->setChecked(false);
  setOutputButtons();
  const QSignalBlocker block(bcFilters);
  // "Untitled" is none of the list's entries, so the box is made editable to show it. This must
  // come first, as lineEdit is null for a box that is not editable. Read-only then stops typing,
  // while the list can still be opened to choose a filter.
  bcFilters->setEditable(true);
  bcFilters->setEditText(tr("Untitled"));
  bcFilters->lineEdit()->setReadOnly(true);
}

// Brings the check marks and the two member and role mailings in line with fFilterOutput. Those
// two are visible for the contacts output only, not for members or opportunities.
void TfrmFilterView::setOutputButtons()
{
  command("bbOutputContacts")->setChecked(fFilterOutput == qvfoContacts);
  command("bbOutputOpps")->setChecked(fFilterOutput == qvfoOpps);
  command("bbOutputMembers")->setChecked(fFilterOutput == qvfoMembers);
  command("bbMassEmailMembers")->setVisible(fFilterOutput == qvfoContacts);
  command("bbMassEmailRole")->setVisible(fFilterOutput == qvfoContacts);
}

// True for members as well as contacts: both are shown in the contact grid, and just opportunities
// use the other page.
bool TfrmFilterView::contactsShown() const
{
  return fFilterOutput != qvfoOpps;
}

// Chooses the page for the output and hands it the current text, but runs nothing; runQuery must
// follow. It has to be called again whenever fSQLText or fFilterOutput changes, because the pages
// do not read these fields themselves.
void TfrmFilterView::setupFrames()
{
  if (contactsShown()) {
    fStack->setCurrentWidget(frmMainGridEV);
    frmMainGridEV->SetFilterSQLText(fSQLText);
    frmMainGridEV->SetFilterOutput(fFilterOutput);
    frmMainGridEV->SetViewMode(mgmFilterView);
    frmMainGridEV->SetGridMode(true);
    frmMainGridEV->SearchOnDisplayName();
    frmMainGridEV->SetContactSort(0);
    return;
  }
  fStack->setCurrentWidget(OppFrameWidget());
  if (fOppFrame) {
    QString from, condition;
    // The opportunity frame wants the FROM part and the condition apart, while fSQLText holds them
    // together. The word WHERE is put back in front of the condition.
    TFilterMembershipSQL::SplitFilterText(fSQLText, from, condition);
    // Without a connection the provider is passed as unknown. The date replacement is given the
    // provider and the time of this call.
    const TADOProviderType provider =
        fDatamod && fDatamod->DBConnection() ? fDatamod->DBConnection()->ProviderType() : ptUnknownProvider;
    fOppFrame->SetFilterSQL(from, QStringLiteral("WHERE ") + TFilterMembershipSQL::CheckAndChangeReplacedDates(
                                                                 condition, provider, QVDateTime::Now()));
  }
}

void TfrmFilterView::runQuery()
{
  // Empty when takeFilter could not build the filter's text.
  if (fSQLText.isEmpty())
    return;
  if (contactsShown())
    frmMainGridEV->ActivateDbComps();
  else if (fOppFrame)
    fOppFrame->ActivateDBComps();
}

// Tests the rows of the page in use. A grid without a query and a missing opportunity frame both
// count as having none.
bool TfrmFilterView::hasRows()
{
  if (contactsShown()) {
    TQVGridModel *model = frmMainGridEV->Model();
    return model && model->HasQuery() && model->rowCount() > 0;
  }
  return fOppFrame && fOppFrame->RecordCount() > 0;
}

// The number of rows shown in the caption, which is 0 before a query has run or when there is no
// opportunity frame.
int TfrmFilterView::ResultCount()
{
  if (contactsShown()) {
    TQVGridModel *model = frmMainGridEV->Model();
    if (!model || !model->HasQuery())
      return 0;
    // The count runs once; the first screen does not wait for it.
    return frmMainGridEV->RecordCount();
  }
  return fOppFrame ? fOppFrame->RecordCount() : 0;
}

// Called after each run and at each change of the current row. The listed commands need rows as
// well as a current record with a key above 0; with 12 rows but no current one, key is not
// positive and they stay disabled.
void TfrmFilterView::updateCommands()
{
  const int key = contactsShown() ? frmMainGridEV->NAKey() : (fOppFrame ? fOppFrame->OOKey() : -1);
  const bool rows = hasRows() && key > 0;
  for (const char *name : {"bbReportSelected", "bbReportFilter", "bbDocumentMerge", "bbEmailSelected", "bbEmailFilter",
                           "bbCopyGroupToGroup"})
    command(name)->setEnabled(rows);
  command("bbPrivate")->setChecked(fPrivateFlag == QVFilterPrivate);
  updateCaption();
}

void TfrmFilterView::updateCaption()
{
  setWindowTitle(tr("Filter \"%1\" contains %2 contacts").arg(bcFilters->currentText()).arg(ResultCount()));
}

// Does the work of opening at the first show only. Later shows, for example after the window was
// minimised, must not move the window or run the query again.
void TfrmFilterView::showEvent(QShowEvent *aEvent)
{
  QMainWindow::showEvent(aEvent);
  if (fShown)
    return;
  fShown = true;
  command("bbMassFaxFilter")->setVisible(QVMainState().MassFaxAvailable);
  // Done here and not in the binding, so a window that was never shown is never in the list. An
  // unsaved filter is entered under -1.
  moveRegistry(fFIKey);
  QVRestoreFormGeometry(*fFilterViewRegRdr, this);
  {
    TVZRegistry reg;
    // The first time there is no stored value, and the bars stay as createActions placed them.
    // restoreState needs the toolbar to exist already.
    if (reg.OpenKeyReadOnly(barLayoutKey()) && reg.ValueExists(QVShellReg::BarLayout))
      restoreState(reg.ReadBinaryData(QVShellReg::BarLayout));
  }
  frmMainGridEV->SetEVModeByReg();
  // The order matters: the page gets its text, then the query runs, and only then can the commands
  // and the caption go by the rows.
  setupFrames();
  runQuery();
  updateCommands();
  if (contactsShown())
    frmMainGridEV->gridMain->setFocus();
}

// Used for both reading and writing, so that showEvent finds what closeEvent stored.
QString TfrmFilterView::barLayoutKey() const
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') + QVRegKey::frmFilterView +
         QLatin1Char('\\') + kBarManager;
}

void TfrmFilterView::closeEvent(QCloseEvent *aEvent)
{
  // Saves and signs off once, even if a second close event arrives before the window is deleted.
  if (!fClosed) {
    fClosed = true;
    // WA_DeleteOnClose deletes the window only later. Leaving the list now keeps FrontFilterView
    // from finding a window that is closing.
    leaveRegistry();
    if (isVisible())
      QVStoreFormGeometry(*fFilterViewRegRdr, this);
    try {
      TVZRegistry reg;
      // A layout that cannot be stored is logged and must not keep the window from closing.
      if (reg.OpenKey(barLayoutKey(), true))
        reg.WriteBinaryData(QVShellReg::BarLayout, saveState());
    } catch (const ERegistryException &e) {
      qWarning("The layout of the filter window's bars could not be saved: %s", qUtf8Printable(e.Message()));
    }
  }
  QMainWindow::closeEvent(aEvent);
}

bool TfrmFilterView::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == statusBar() && aEvent->type() == QEvent::MouseButtonPress) {
    auto *m = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    // All three modifiers have to be held with the right button; Shift and Ctrl alone do not
    // match. The mask ignores further modifiers. Returning true ends the handling of the press.
    if (m->button() == Qt::RightButton && (m->modifiers() & all) == all) {
      ShowSQLTextClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(aWatched, aEvent);
}

// -- Entry points ---------------------------------------------------------------------

void ShowFilterViewByKey(int aFilterKey)
{
  // WA_DeleteOnClose frees the window after it has been shown and closed. A window whose binding
  // fails is never shown, so it is deleted by hand.
  auto *window = new TfrmFilterView(QVDatamod());
  if (!window->BindByKey(aFilterKey)) {
    delete window;
    return;
  }
  window->show();
}

void ShowFilterViewForFilter(int aFilterKey, const QString &aSQLText, const QString &aSQLData, TQVFilterOutput aOutput,
                             TQVFilterType aFilterType, const QString &aSQLEnglish)
{
  auto *window = new TfrmFilterView(QVDatamod());
  if (!window->BindForFilter(aFilterKey, aSQLText, aSQLData, aOutput, aFilterType, aSQLEnglish)) {
    delete window;
    return;
  }
  window->show();
}

// The binding returns nothing to test, so the window is always shown.
void ShowFilterViewForNewFilter(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                                TQVFilterOutput aOutput, TQVFilterType aFilterType)
{
  auto *window = new TfrmFilterView(QVDatamod());
  window->BindForNewFilter(aSQLText, aSQLData, aSQLEnglish, aOutput, aFilterType);
  window->show();
}

// False when there is no list of open windows. Windows enter that list in showEvent and leave it
// in closeEvent.
bool FrontFilterView(int aFilterKey)
{
  TGlbFilterList *list = QVOpenWindowLists().FilterList;
  return list && list->BringToFrontAt(list->FindFilter(aFilterKey));
}
