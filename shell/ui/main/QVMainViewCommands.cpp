/*
 * Routes a command name to the view that can carry it out. runViewCommand first takes the commands
 * that work from any view, then uses the current tab, and on three of the tabs also fDisplayMode,
 * to choose the contact grid, the opportunity grid, the group tree or the call lists. A handler
 * compares the name with those it knows and returns true once it has taken the command, even if
 * there was nothing to act on, and false for a name it does not know. Contact commands the grid
 * does not know go on to a table of collaboration calls.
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

// True means the command was taken here, not that it succeeded; false means that no database is
// open or that the view shown has no such command. The data module and its filler may be null, so
// the branches here test them before use.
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
    // The frame is pointed at the filler's call list before the new entry is added, so the entry
    // does not go into another list the frame may still hold. When the two already match,
    // InitFrame is skipped.
    if (filler && frmCallList->GroupList() != filler->CallListManager()->CallList())
      frmCallList->InitFrame(filler->CallListManager()->CallList());
    if (aName == QLatin1String("bbNewPublicCallList"))
      frmCallList->AddPublicCL();
    else
      frmCallList->AddPrivateCL();
    return true;
  }
  if (aName == QLatin1String("bbShowItemRights")) {
    showItemRights();
    return true;
  }
  if (aName == QLatin1String("bbSelectDefaultGF")) {
    // No tab changes here, so currentChanged would not fire; the view is rebuilt by calling its
    // handler directly for the tab already current.
    if (frmMainGridEV->SelectDefaultGF())
      pcMainViewChange(fWindow->pcMain->currentIndex());
    return true;
  }
  switch (fWindow->pcMain->currentIndex()) {
  case vtGroupsFilters:
    return runGroupFilterCommand(aName);
  case vtCallLists:
    return runCallListCommand(aName);
  case vtOpportunities:
    return fDisplayMode == mfdmOPGrid && runOppGridCommand(aName);
  // These tabs can differ in what they show: pcMainViewChange sets mfdmOPGrid on the default tab
  // when the default filter puts out opportunities. There bbOpenContact opens an opportunity,
  // while in mfdmQVGrid it opens a contact.
  case vtContacts:
  case vtDefaultGF:
    if (fDisplayMode == mfdmOPGrid)
      return runOppGridCommand(aName);
    return fDisplayMode == mfdmQVGrid && runContactGridCommand(aName);
  default:
    return false;
  }
}

// A name matched in the chain reaches the return true at the end. The last else passes any other
// name on with the current contact's key, so the answer then comes from
// runContactCollaborationCommand.
bool TQVMainViews::runContactGridCommand(const QString &aName)
{
  // The contact grid's own operations act on its rows.
  TfrmMainGridEV *grid = frmMainGridEV;
  if (aName == QLatin1String("bbOpenContact"))
    TfrmQVMain::OpenContact(grid->NAKey(), QString(), -1);
  else if (aName == QLatin1String("bbContactComments") || aName == QLatin1String("bbViewComments"))
    grid->ViewCurrentContactComments();
  else if (aName == QLatin1String("bbCopyContacts")) {
    const QStringList keys = grid->SelectedKeys();
    // With nothing selected the clipboard is left alone, yet the command still counts as taken.
    if (fDatamod && !keys.isEmpty())
      fDatamod->CopyPartsOfContactToClipBoard(keys);
  } else if (aName == QLatin1String("bbAddPhone")) {
    // Without a current contact (a key below 0) nothing happens and no message appears; the
    // message is for a contact the host could not open the dialog for.
    if (grid->NAKey() >= 0 && !QVListsHostOrNone().ShowAddNewPhone(grid->NAKey()))
      CustomMessageDlg(ContactNotAvailableText(tr("Add a &New Phone Number")), mtInformation, mbOK);
  }
  else if (aName == QLatin1String("bbDeleteContacts"))
    grid->DeleteSelectedContacts();
  else if (aName == QLatin1String("bbDocumentMerge"))
    grid->DMUSelectedContacts();
  else if (aName == QLatin1String("bbMassEmailSelected"))
    grid->MassEmailSelectedContacts();
  else if (aName == QLatin1String("bbMassFaxSelected"))
    grid->MassFaxSelectedContacts();
  else if (aName == QLatin1String("bbRefresh")) {
    // With search panels in the window the refresh goes through their contact panel, otherwise
    // straight to the grid.
    if (auto *panels = fWindow->findChild<TQVSearchPanels *>())
      panels->ContactPanel()->RefreshAll();
    else
      grid->RefreshGrid();
  } else if (aName == QLatin1String("bbOpenContactGroups")) {
    if (!QVListsHostOrNone().ShowGroupSelection(grid->NAKey()))
      CustomMessageDlg(ContactNotAvailableText(tr("Open Current Contact's &Groups")), mtInformation,
                       mbOK);
  } else if (aName == QLatin1String("bbEmail"))
    grid->EmailSelectedContacts();
  else
    return runContactCollaborationCommand(aName, grid->NAKey());
  return true;
}

bool TQVMainViews::runContactCollaborationCommand(const QString &aName, int aNAKey)
{
  using TCall = bool (*)(TQVCollaboration &, int);
  // The lambdas capture nothing, so they convert to the plain function pointer TCall, and the
  // table can be built once and kept. The collaboration object and the key are passed at call
  // time, so the table holds no pointer that could go stale.
  static const QHash<QString, TCall> calls{
      {QStringLiteral("bbScheduleTask"), [](TQVCollaboration &c, int k) { return c.ScheduleTask(k, -1); }},
      {QStringLiteral("bbScheduleCallBack"), [](TQVCollaboration &c, int k) { return c.ScheduleCallback(k); }},
      {QStringLiteral("bbScheduleAppt"), [](TQVCollaboration &c, int k) { return c.ScheduleAppt(k, -1); }},
      {QStringLiteral("bbAssignTask"), [](TQVCollaboration &c, int k) { return c.AssignTask(k, -1); }},
      {QStringLiteral("bbAssignCallBack"), [](TQVCollaboration &c, int k) { return c.AssignCallback(k); }},
      {QStringLiteral("bbAssignAppt"), [](TQVCollaboration &c, int k) { return c.AssignAppt(k, -1); }},
      {QStringLiteral("bbNoteReminder"), [](TQVCollaboration &c, int k) { return c.Note(k); }},
      {QStringLiteral("bbWhileYouWereOut"), [](TQVCollaboration &c, int k) { return c.WhileOut(k); }},
  };
  const auto it = calls.constFind(aName);
  // The name is tested before the key: an unknown command returns false even without a contact,
  // while a known one with key -1 returns true and does nothing.
  if (it == calls.constEnd())
    return false;
  if (aNAKey < 0)
    return true;
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // A missing collaboration object and a call that returns false lead to the same message. The
  // null test must stay first, since the call goes through that pointer.
  if (!collaboration || !(*it)(*collaboration, aNAKey))
    CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
  return true;
}

void TQVMainViews::showItemRights()
{
  if (!fDatamod || !fDatamod->DBConnection())
    return;
  // Key and table are chosen together by the view. In the opportunity mode, or in the tree without
  // a current item, the table stays empty and the method ends without a message.
  int key = -1;
  QString table;
  if (fDisplayMode == mfdmQVGrid) {
    key = frmMainGridEV->NAKey();
    table = QStringLiteral("QV_NAME");
  } else if (fWindow->pcMain->currentIndex() == vtGroupsFilters && frmGroupFilterList->tlGroups->currentItem()) {
    key = frmGroupFilterList->SelectedKey();
    table = QStringLiteral("QV_GROUPS");
  }
  if (table.isEmpty() || key < 0)
    return;
  const int rights = fDatamod->GetEffectiveRights(fDatamod->DBConnection(), key, table);
  CustomMessageDlg(TQVSecurity::MakeTextFromRights(rights), mtInformation, mbOK | mbCancel);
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
    // Starts as true so that a node which is neither a group nor a filter brings up no message; it
    // turns false when a mailing call reports failure.
    bool ran = true;
    if (tree->IsSelectedNodeAGroup())
      ran = TQVEmail::DoQVMailGroup(tree->SelectedKey());
    else if (tree->IsSelectedNodeAFilter())
      ran = TQVEmail::DoQVMailFilter(tree->SelectedKey());
    if (!ran)
      CustomMessageDlg(QVListWindows::EmailNotAvailableText(), mtInformation, mbOK);
  } else
    return false;
  return true;
}

// Both fax command names lead to MassFaxCL here, because the call-list view has no separate fax
// command for selected rows.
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

// Sets the mode that the command routing and the count and key providers read, and turns the
// contact grid's mode off. It does not load any opportunities; pcMainViewChange does that
// afterwards.
void TQVMainViews::opportunityDisplayMode()
{
  fDisplayMode = mfdmOPGrid;
  frmMainGridEV->SetGridMode(false);
}

bool TQVMainViews::runOppGridCommand(const QString &aName)
{
  TQVOppGridView *grid = frmOppGridEV;
  // The opportunity grid may not have been created; false then tells the caller that the command
  // was not taken.
  if (!grid)
    return false;
  // Placing and receiving calls end in this message alone, but still return true, so they count as
  // handled.
  const auto notAvailable = [](const QString &aCaption) {
    CustomMessageDlg(ContactNotAvailableText(aCaption), mtInformation, mbOK);
  };
  if (aName == QLatin1String("bbRefresh"))
    grid->RefreshGrid();
  else if (aName == QLatin1String("bbExport"))
    grid->ExportOpps();
  else if (aName == QLatin1String("bbDocumentMerge"))
    grid->DMUOpps();
  else if (aName == QLatin1String("bbReportSelected"))
    grid->PrintSelectedOpportunities();
  else if (aName == QLatin1String("bbOpenContact"))
    grid->OpenOpportunity();
  else if (aName == QLatin1String("bbEmail"))
    grid->EmailOpportunity();
  else if (aName == QLatin1String("bbScheduleTask"))
    grid->ScheduleTask();
  else if (aName == QLatin1String("bbScheduleAppt"))
    grid->ScheduleAppt();
  else if (aName == QLatin1String("bbAssignTask"))
    grid->AssignTask();
  else if (aName == QLatin1String("bbAssignAppt"))
    grid->AssignAppt();
  else if (aName == QLatin1String("bbPlaceCall"))
    notAvailable(tr("&Place a Call"));
  else if (aName == QLatin1String("bbReceiveCall"))
    notAvailable(tr("&Receive a Call"));
  else if (aName == QLatin1String("bbAddPhone")) {
    // As in the contact grid, a key below 0 passes silently and the message appears when the host
    // declines.
    if (grid->NAKey() >= 0 && !QVListsHostOrNone().ShowAddNewPhone(grid->NAKey()))
      notAvailable(tr("Add a &New Phone Number"));
  } else
    return false;
  return true;
}
