// The main grid frame's popup menu and what it offers for the selection.
#include "MainGridEVFrame.h"
#include "internal/NotAvailable_p.h"

#include "Animate.h"
#include "CustomMsg.h"
#include "GroupPickers.h"
#include "ProgressBarScreen.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVFilter.h"
#include "QVGridModel.h"
#include "QVLDAPCon.h"
#include "QVMainState.h"
#include "QVOppCreation.h"
#include "IQVOutputHost.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichEditor.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

// ---------------------------------------------------------------------------
// The popup

void TfrmMainGridEV::createGridPopup()
{
  // The menu is built once, and its handlers look up the contact key and the host when they run,
  // so they follow the selection.
  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  // The object name is the handle by which UpdatePopupForSelection and UseFieldNameDescriptions
  // find an entry, so a name changed here must be changed there too. A slot may take the checked
  // state or nothing.
  auto item = [this](QMenu *aMenu, const char *aName, const QString &aCaption, auto aSlot) {
    QAction *a = aMenu->addAction(aCaption, this, aSlot);
    a->setObjectName(QLatin1String(aName));
    return a;
  };
  // Wraps a host call that returns bool: false leads to the "not available" message under the
  // given caption. The host is fetched at each click, not when the menu is built.
  auto service = [](const QString &aCaption, auto aCall) {
    return [aCaption, aCall] {
      if (!aCall(QVListsHostOrNone()))
        tellNotAvailable(aCaption);
    };
  };
  // Does the same for scheduling calls. Without a collaboration object the && stops before the
  // call, and false goes to tellMailNotAvailable just as a failed call would.
  auto collaboration = [this](auto aCall) {
    return [this, aCall] {
      TQVCollaboration *c = QVMainState().Collaboration.get();
      tellMailNotAvailable(c && aCall(c, NAKey()));
    };
  };
  item(pmGrid, "pmiNewPerson", tr("New Person"),
       service(tr("New Person"), [](IQVListsHost &s) { return s.QuickAddContact(ctPerson); }));
  item(pmGrid, "pmiNewCompany", tr("New Company"),
       service(tr("New Company"), [](IQVListsHost &s) { return s.QuickAddContact(ctCompany); }));
  pmGrid->addSeparator();
  item(pmGrid, "pmiOpenContact", tr("&Open Contact"), [this] { openCurrent(); });
  item(pmGrid, "pmiOpenGroups", tr("Open &Groups"),
       service(tr("Open &Groups"), [this](IQVListsHost &s) { return s.ShowGroupSelection(NAKey()); }));
  item(pmGrid, "pmiEditComments", tr("E&dit Comments"), [this] { ViewCurrentContactComments(); });
  pmGrid->addSeparator();
  QMenu *print = pmGrid->addMenu(tr("&Print"));
  print->menuAction()->setObjectName(QStringLiteral("pmiPrint"));
  item(print, "pmiPrintSelected", tr("Selected &Contact(s)"), [this] { PrintSelectedContacts(); });
  item(print, "pmiPrintDMU", tr("&Document Merge Utility"), [this] { DMUSelectedContacts(); });
  QMenu *add = pmGrid->addMenu(tr("&Add"));
  add->menuAction()->setObjectName(QStringLiteral("pmiAdd"));
  item(add, "pmiAddPhone", tr("New &Phone Number"),
       service(tr("New &Phone Number"), [this](IQVListsHost &s) { return s.ShowAddNewPhone(NAKey()); }));
  item(add, "pmiAddEmail", tr("New &Email Address"),
       service(tr("New &Email Address"), [this](IQVListsHost &s) { return s.DisplayAddNewEmail(NAKey()); }));
  item(pmGrid, "pmiCallContact", tr("&Call Contact"), [this] {
    QString phone;
    IQVListsHost &s = QVListsHostOrNone();
    // Two steps: pick a number, then place the call with it. The message appears if picking is not
    // available, or if a number was picked but the call could not be shown. Any other pick result
    // ends quietly, and phone is not used.
    const TQVPickResult picked = s.SelectContactPhoneWithDesc(NAKey(), phone);
    if (picked == qprNotAvailable || (picked == qprOK && !s.ShowPlaceReceiveCall(NAKey(), prctPlace, phone)))
      tellNotAvailable(tr("&Call Contact"));
  });
  item(pmGrid, "pmiDialContact", tr("Dial Contact"),
       service(tr("Dial Contact"), [this](IQVListsHost &s) { return s.DialContactChoosingPhone(NAKey()); }));
  QMenu *create = pmGrid->addMenu(tr("Cr&eate"));
  create->menuAction()->setObjectName(QStringLiteral("pmiCreate"));
  item(create, "pmiEmailContact", tr("&Email Contact"), [this] { EmailSelectedContacts(); });
  item(create, "pmiScheduleTask", tr("Schedule a &Task"),
       collaboration([](TQVCollaboration *c, int k) { return c->ScheduleTask(k, -1); }));
  item(create, "pmiScheduleCallBack", tr("Schedule a &Call Back"),
       collaboration([](TQVCollaboration *c, int k) { return c->ScheduleCallback(k); }));
  item(create, "pmiScheduleAppt", tr("&Schedule an Appointment"),
       collaboration([](TQVCollaboration *c, int k) { return c->ScheduleAppt(k, -1); }));
  item(create, "pmiAssignTask", tr("Assign a Tas&k"),
       collaboration([](TQVCollaboration *c, int k) { return c->AssignTask(k, -1); }));
  item(create, "pmiAssignCallBack", tr("&Assign a Call Back"),
       collaboration([](TQVCollaboration *c, int k) { return c->AssignCallback(k); }));
  item(create, "pmiAssignAppt", tr("Assi&gn an Appointment"),
       collaboration([](TQVCollaboration *c, int k) { return c->AssignAppt(k, -1); }));
  pmGrid->addSeparator();
  item(pmGrid, "pmiAddToGroup", tr("Add Contacts to Group"), [this] { AddSelectedContactsToGroup(); });
  item(pmGrid, "pmiAddToCallList", tr("Add Contacts to Call List"), [this] { AddSelectedContactsToCL(); });
  item(pmGrid, "pmiMergeSelected", tr("&Merge Selected Contacts"), [this] { MergeSelectedContats(); });
  item(pmGrid, "pmiDeleteSelected", tr("Delete &Selected Contact(s)"), [this] { DeleteSelectedContacts(); });
  pmGrid->addSeparator();
  // The handler gets the new checked state, shows or hides the guide by it and stores it, so the
  // next start of the menu has the same tick.
  QAction *help = item(pmGrid, "pmiSearchHelp", tr("Display Grid Search Help"), [this](bool aChecked) {
    pnlGridGuide->setVisible(aChecked);
    fQVRegRdr->SetDisplayGridSearchHelp(aChecked);
  });
  help->setCheckable(true);
  // Setting the tick from the stored value does not emit triggered, so the handler above does not
  // run and nothing is written back.
  help->setChecked(fQVRegRdr->DisplayGridSearchHelp());
  QMenu *exportMenu = pmGrid->addMenu(tr("Export"));
  exportMenu->menuAction()->setObjectName(QStringLiteral("pmiExport"));
  item(exportMenu, "pmiExportContacts", tr("Export contacts"), [this] { ExportContacts(); });
  item(exportMenu, "pmiExportHistory", tr("Export history"), [this] { ExportHistory(); });

  gridMain->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gridMain, &QWidget::customContextMenuRequested, this, [this](const QPoint &aAt) {
    // The entries are switched before the menu opens, so that they fit the selection of that
    // moment.
    UpdatePopupForSelection();
    pmGrid->popup(gridMain->viewport()->mapToGlobal(aAt));
  });
  // Comes last because it looks up the New Person and New Company entries by name and puts the
  // database's words into them.
  UseFieldNameDescriptions();
}

// Enables entries by how many rows are selected. With one row both groups below are on; with
// three, opening, adding, calling and creating go off while printing and deleting stay on. Entries
// in neither group, such as New Person or Export, keep their state.
void TfrmMainGridEV::UpdatePopupForSelection()
{
  const int selected = int(gridMain->selectionModel()->selectedRows().size());
  // With nothing selected the entries stay as the last call left them.
  if (selected == 0)
    return;
  const bool single = selected == 1;
  // Entries that work on one contact. A submenu is listed together with its own entries, so both
  // change; findChild searches the submenus too, and a name it does not find is skipped without
  // notice.
  for (const char *name : {"pmiOpenContact", "pmiOpenGroups", "pmiEditComments", "pmiAdd", "pmiAddPhone",
                           "pmiAddEmail", "pmiCallContact", "pmiCreate", "pmiEmailContact", "pmiScheduleTask",
                           "pmiScheduleCallBack", "pmiScheduleAppt", "pmiAssignTask", "pmiAssignCallBack",
                           "pmiAssignAppt"})
    if (QAction *a = pmGrid->findChild<QAction *>(QLatin1String(name)))
      a->setEnabled(single);
  // These take any number of contacts, so one selected row is enough.
  for (const char *name : {"pmiPrint", "pmiPrintSelected", "pmiPrintDMU", "pmiDeleteSelected"})
    if (QAction *a = pmGrid->findChild<QAction *>(QLatin1String(name)))
      a->setEnabled(true);
}
