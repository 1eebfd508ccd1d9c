// The opportunity grid's commands on its focused and selected rows.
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

namespace {

// Every output command passes the host's answer through here. A false answer becomes one
// information message, and true stays silent.
void tellOutput(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(QVOutputNotAvailableText(), mtInformation, mbOK);
}

// The mail and collaboration commands report through here, with the text TQVCollaboration supplies
// for a service that isn't available.
void tellMail(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
}

// Gives an empty name when the data module has no LDAP connection, so callers needn't test for
// one.
QString directoryName(TQVDatamod &aDatamod)
{
  return aDatamod.LDAPCon() ? aDatamod.LDAPCon()->LDAPDN() : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// The grid's menu

void TfrmOppGridEV::createPopup()
{
  // The frame is the menu's parent and deletes it. gridOpp has to exist before this method runs,
  // because the shortcuts and the context menu signal are attached to it.
  pmGrid = new QMenu(this);
  pmGrid->setObjectName(QStringLiteral("pmGrid"));
  // Builds one entry in the given menu or submenu. The slot parameter is generic, so each call can
  // hand in its own lambda, and the object name lets other code find the action.
  auto item = [this](QMenu *aMenu, const char *aName, const QString &aCaption, auto aSlot,
                     const QKeySequence &aKey = {}) {
    QAction *a = aMenu->addAction(aCaption, this, aSlot);
    a->setObjectName(QLatin1String(aName));
    if (!aKey.isEmpty()) {
      a->setShortcut(aKey);
      // A shortcut on a closed popup menu wouldn't fire from the grid. The action is therefore
      // also added to gridOpp, and this context limits the key to when the grid or one of its
      // children has the focus.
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
  // A submenu is shown in its parent through its menuAction, so the name goes on that action, like
  // the names of the plain entries.
  events->menuAction()->setObjectName(QStringLiteral("pmiEvents"));
  item(events, "pmiScheduleTask", tr("Schedule a Task"), [this] { ScheduleTask(); });
  item(events, "pmiScheduleAppt", tr("Schedule an Appt"), [this] { ScheduleAppt(); });
  item(events, "pmiAssignTask", tr("Assign a Task"), [this] { AssignTask(); });
  item(events, "pmiAssignAppt", tr("Assign an Appt"), [this] { AssignAppt(); });
  pmGrid->addSeparator();
  item(pmGrid, "pmiDelete", tr("Delete Selected Opportunities"), [this] { DeleteSelectedOpps(); },
       QKeySequence(Qt::CTRL | Qt::Key_D));
  item(pmGrid, "pmiRefresh", tr("Refresh"), [this] { RefreshGrid(); });
  // With this policy the grid emits customContextMenuRequested instead of handling the event
  // itself. For a scroll area the signal's position is in viewport coordinates, so it is mapped
  // through the viewport; mapping through the grid would shift the menu by the size of the
  // headers.
  gridOpp->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gridOpp, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aAt) { pmGrid->popup(gridOpp->viewport()->mapToGlobal(aAt)); });
}

// ---------------------------------------------------------------------------
// Actions

void TfrmOppGridEV::OpenOpportunity()
{
  // A negative key means there is no usable row, and the command then ends without a message. The
  // other single-row commands use the same test.
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0)
    return;
  // The contact window is opened at this opportunity: the contact key picks the window, and the
  // section name and opportunity key say where to go in it. With no contacts host nothing happens.
  if (IQVContactsHost *host = QVContactsHost())
    host->OpenContact(na, QStringLiteral("Opportunity"), oo);
}

void TfrmOppGridEV::ReceiveCall()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !fDatamod.DataFiller())
    return;
  // An incoming call has no member or number picked beforehand, so the member is -1 and the name
  // and phone are left empty. PlaceCall fills the same parameters from the user's choice.
  if (!QVListsHostOrNone().ShowPlaceReceiveCallForOpp(
          prctReceive, na, oo, -1, TQVUtils::GenerateOppDesc(fDatamod.DataFiller(), oo), QString(), QString()))
    CustomMessageDlg(ContactNotAvailableText(tr("Receive Call for Opportity")), mtInformation, mbOK);
}

// Asks which member and phone to call, then opens the call window with that choice. The user is
// told only if the picker or the call window isn't available; any other result of the picker, such
// as backing out, ends quietly.
void TfrmOppGridEV::PlaceCall()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !fDatamod.DataFiller())
    return;
  // The callee is a member of the opportunity's contact (or the contact).
  IQVListsHost &services = QVListsHostOrNone();
  QString name, phone;
  // Stays -1 unless the picker sets it, the same value ReceiveCall passes for no member.
  int member = -1;
  const TQVPickResult picked = services.SelectMemberPhone(na, name, member, phone);
  // The description is built only after a successful pick, as no other outcome uses it.
  const QString desc = picked == qprOK ? TQVUtils::GenerateOppDesc(fDatamod.DataFiller(), oo) : QString();
  if (picked == qprNotAvailable ||
      (picked == qprOK && !services.ShowPlaceReceiveCallForOpp(prctPlace, na, oo, member, desc, name, phone)))
    CustomMessageDlg(ContactNotAvailableText(tr("Place Call for Opportunity")), mtInformation, mbOK);
}

void TfrmOppGridEV::DialOpportunity()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || oo < 0 || !fDatamod.DataFiller())
    return;
  if (!QVListsHostOrNone().DialOpp(na, oo, TQVUtils::GenerateOppDesc(fDatamod.DataFiller(), oo)))
    CustomMessageDlg(ContactNotAvailableText(tr("Dial Opportunity")), mtInformation, mbOK);
}

// Mails the focused row's contact. Unlike the call commands it needs only a contact key, so a
// negative opportunity key is passed on to the mail call as it is.
void TfrmOppGridEV::EmailOpportunity()
{
  const int na = NAKey(), oo = OOKey();
  if (na < 0 || !fDatamod.DataFiller())
    return;
  TDblStrList pairs;
  if (!SelectEmailAddresses(na, fDatamod.DataFiller(), &pairs))
    return;
  // The chosen addresses, each with the contact it belongs to.
  TDblStrList recipients;
  // Columns of the list are numbered from 1, and column 2 of the picked pairs holds the address.
  // With contact 42 and two chosen addresses, recipients gets two entries, both with "42" first.
  for (int i = 0; i < pairs.Count(); ++i)
    recipients.Add(QString::number(na), pairs.GetItem(2, i));
  tellMail(TQVEmail::DoQVMailList(recipients, oo));
}

namespace
{

// Shared body of the four task and appointment commands. The callable gets the collaboration
// object, the contact key and the opportunity key, and returns whether it worked. Without a
// contact nothing happens; a missing collaboration object and a call that returns false lead to
// the same message.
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

// Adds the contacts behind the chosen rows to a group, not the opportunities themselves. Two rows
// of one contact pass that contact twice.
void TfrmOppGridEV::AddSelectedOppsToGroup()
{
  const QList<TOppGridRow> rows = SelectedRows();
  if (rows.isEmpty())
    return;
  int group = -1;
  // The group starts at -1, so a picker that is accepted without setting a group counts as no
  // choice.
  if (!SelectGroup(group, tr("Please select a group")) || group < 0)
    return;
  // A single row is handled without the progress screen. The same flag guards showing, updating
  // and closing it, so those three steps stay paired.
  const bool progress = rows.size() > 1;
  if (progress)
    ShowProgressBarScreen(tr("Adding selected contacts to group"), 0, 0, 0, 0, false, true);
  // The position is a percentage worked out in 64 bits, so the multiplication can't overflow an
  // int. Three rows give 33, 66 and 100.
  for (int i = 0; i < rows.size(); ++i) {
    QVListsHostOrNone().AddContactToGroup(rows.at(i).NAKey, group);
    if (progress)
      SetProgressBarPosition(int(qint64(i + 1) * 100 / rows.size()));
  }
  if (progress)
    CloseProgressBarScreen();
}

// Follows the same steps as AddSelectedOppsToGroup, but the picker needs the data filler, so its
// absence ends the command before anything is shown.
void TfrmOppGridEV::AddSelectedOppsToCallList()
{
  const QList<TOppGridRow> rows = SelectedRows();
  if (rows.isEmpty() || !fDatamod.DataFiller())
    return;
  int list = -1;
  QString name;
  if (!ShowCallListPicker(fDatamod.DataFiller(), list, name, tr("Please select a Call List")) || list < 0)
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

// Hands the export wizard a sorted list of opportunity keys without repeats. Nothing happens until
// a query has been set on the model.
void TfrmOppGridEV::ExportOpps()
{
  if (!fModel->HasQuery())
    return;
  // Every opportunity of the result, not only the selected ones.
  fModel->CountRows();
  QStringList keys;
  // Relies on CountRows having run just before, so that rowCount covers the whole result. Rows
  // with a negative key are left out.
  for (int row = 0; row < fModel->rowCount(); ++row)
    if (const int key = keyOf(row, "OO_KEY"); key >= 0)
      keys << QString::number(key);
  // The keys are text but are compared as numbers; compared as text, "10" would come before "9".
  // Removing duplicates keeps the first of each, so 10, 9, 9 ends up as 9, 10.
  std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
  keys.removeDuplicates();
  tellOutput(QVOutputHostOrNone().ShowExportWizardForOpportunities(keys));
}

// One row goes to the merge for a single opportunity, several go as a list. Mind the order of the
// keys: the single call takes the opportunity first, while each pair in the list has the contact
// first.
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
  // The report host takes the keys as one comma-separated text, such as "3,8,12", and klOpps says
  // that they are opportunity keys.
  tellOutput(QVOutputHostOrNone().ShowReportsForKeyList(fDatamod.DataFiller(), keys.join(QLatin1Char(',')), klOpps));
}

// Deletes the chosen rows after a confirmation and reloads the grid if any were deleted. The rows
// are copied before the first dialog, so the work doesn't depend on the selection afterwards.
void TfrmOppGridEV::DeleteSelectedOpps()
{
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  const QList<TOppGridRow> rows = SelectedRows();
  if (!dataFiller || rows.isEmpty())
    return;
  // The grid is disabled while the questions and the deletion run. No path returns before it is
  // enabled again, and a new early return below would have to keep that.
  gridOpp->setEnabled(false);
  int deleted = 0;
  // The row isn't used because the text names only the directory; the parameter is there to fit
  // the callback DeleteOpps expects.
  const auto refused = [this](const TOppGridRow &) {
    CustomMessageDlg(TOppGridRules::NoModifyText(directoryName(fDatamod)), mtWarning, mbOK);
  };
  const auto failed = [](const TOppGridRow &, const QString &aError) {
    CustomMessageDlg(aError, mtError, mbOK);
  };
  // For a single row the Modify right is checked first, so the user isn't asked to confirm a
  // deletion that would be refused. For several rows the question comes first, and refusals are
  // left to the callbacks given to DeleteOpps.
  if (rows.size() == 1) {
    if (!TContactHistoryRules::HasModify(*dataFiller, rows.first().NAKey))
      refused(rows.first());
    else if (CustomMessageDlg(TOppGridRules::DeleteOneQuestion(rows.first()), mtConfirmation,
                              mbYes | mbNo | mbCancel) == mrYes)
      deleted = TOppGridRules::DeleteOpps(*dataFiller, rows, refused, failed);
  } else if (CustomMessageDlg(TOppGridRules::DeleteManyQuestion(int(rows.size())), mtConfirmation,
                              mbYes | mbNo | mbCancel) == mrYes) {
    // Reached only on Yes. No and Cancel both leave the count at 0.
    deleted = TOppGridRules::DeleteOpps(*dataFiller, rows, refused, failed);
  }
  gridOpp->setEnabled(true);
  // The query is run again only if something was deleted, so a cancelled or refused command keeps
  // the grid as it was.
  if (deleted > 0)
    RefreshGrid();
}

void TfrmOppGridEV::RunAction()
{
  // Only the first entry of the action box has a command. Any other entry, or -1 for no entry,
  // does nothing.
  if (pedAction->currentIndex() != 0)
    return;
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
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
    // Looks up the row's OO_OT_KEY by scanning the model for the same OO_KEY; the first match wins
    // and no match gives -1. If key 12 is found in a row whose OO_OT_KEY is 5, the pair is (12,
    // 5). Each chosen row starts a new scan, so the cost grows with chosen rows times model rows.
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
