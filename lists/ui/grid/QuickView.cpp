/*
 * Runs the contact picker as a modal dialog around the main contact grid. Each static pick
 * function builds a form, calls Setup, runs exec and then copies the result out, so Setup has
 * always run before the first show starts the grid. OK reaches done, which lets takeChoice collect
 * keys and names into fChosen or refuse and keep the dialog open. When contacts are picked for
 * changing, rights are checked while rows are being selected and again on OK. The picker class at
 * the end forwards to the static functions.
 */
#include "QuickView.h"

#include "CU.h"
#include "CustomMsg.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "MainGridEVPanels.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "QVSecurity.h"
#include "QVSettingsNames.h"
#include "Records.h"
#include "VZFormRegRdr.h"
#include "VZUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Where the picker keeps its size and the column it searches on.
class TQuickViewRegRdr : public TVZFormRegRdr
{
public:
  TQuickViewRegRdr() : TVZFormRegRdr(QStringLiteral("frmQuickView"), 480, 414) {}
  // A stored 0 reads as 1, the display name.
  int SearchOn()
  {
    const int value = readInt(QVRegValue::SearchOn, 1);
    // The result stays in 1 to 4, because the constructor uses it minus one as an index into the
    // sort box. A stored 3 stays 3, a stored 7 becomes 1.
    return value < 1 || value > 4 ? 1 : value;
  }
  void SetSearchOn(int aValue) { writeInt(QVRegValue::SearchOn, aValue); }
};

TfrmQuickView::TfrmQuickView(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod), fRecords(aRecords), QuickViewRegRdr(std::make_unique<TQuickViewRegRdr>())
{
  setObjectName(QStringLiteral("frmQuickView"));
  setWindowTitle(tr("Select a Contact"));
  setMinimumSize(414, 440);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  frmMainGridEV = new TfrmMainGridEV(fDatamod, fRecords, this);
  layout->addWidget(frmMainGridEV, 1);
  // The picker chooses; it offers none of the commands on the listed
  // contacts.
  frmMainGridEV->pnlExtended->hide();
  frmMainGridEV->pedAction->hide();
  frmMainGridEV->sbtnGo->hide();
  frmMainGridEV->gridMain->setContextMenuPolicy(Qt::NoContextMenu);
  // Enter and a double click confirm the dialog, never open a contact.
  frmMainGridEV->SetOpenContact([this](int, const QString &, int) { accept(); });

  bmBar = new QToolBar(this);
  bmBar->setObjectName(QStringLiteral("bmBar"));
  bmBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bmBar);
  auto *newMenu = new QMenu(this);
  bbNewPerson = newMenu->addAction(tr("New Person"), this, [this] { newContact(1); });
  bbNewPerson->setObjectName(QStringLiteral("bbNewPerson"));
  bbNewCompany = newMenu->addAction(tr("New Company"), this, [this] { newContact(2); });
  bbNewCompany->setObjectName(QStringLiteral("bbNewCompany"));
  bsiNew = new QToolButton(this);
  bsiNew->setObjectName(QStringLiteral("bsiNew"));
  bsiNew->setText(tr("&New"));
  bsiNew->setMenu(newMenu);
  bsiNew->setPopupMode(QToolButton::InstantPopup);
  bmBar->addWidget(bsiNew);
  bbOpen = bmBar->addAction(tr("O&pen"), this, [this] {
    // A negative key means there is no contact to open, and the command does nothing.
    const int key = frmMainGridEV->NAKey();
    if (key >= 0)
      TCU::OpenContact(key, QString(), -1);
  });
  bbOpen->setObjectName(QStringLiteral("bbOpen"));
  bbRefresh = bmBar->addAction(tr("&Refresh"), this, [this] { frmMainGridEV->RefreshGrid(); });
  bbRefresh->setObjectName(QStringLiteral("bbRefresh"));
  bbRefresh->setShortcut(QKeySequence(Qt::Key_F5));
  bbRefresh->setShortcutContext(Qt::WindowShortcut);
  auto *spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bmBar->addWidget(spacer);
  bbCancel = bmBar->addAction(tr("&Cancel"), this, &QDialog::reject);
  bbCancel->setObjectName(QStringLiteral("bbCancel"));
  // OK goes through accept to done, so a refused contact can still keep the dialog open.
  bbOK = bmBar->addAction(tr("&OK"), this, &QDialog::accept);
  bbOK->setObjectName(QStringLiteral("bbOK"));

  // The search column of the last picker, shown in the sort box.
  const int searchOn = QuickViewRegRdr->SearchOn();
  // The grid is told its search column here; the sort box is only brought into line afterwards.
  switch (searchOn) {
  case 2:
    frmMainGridEV->SearchOnFirstName();
    break;
  case 3:
    frmMainGridEV->SearchOnLastName();
    break;
  case 4:
    frmMainGridEV->SearchOnCompany();
    break;
  default:
    frmMainGridEV->SearchOnDisplayName();
    break;
  }
  {
    // Signals are blocked because the column is already set and the box should only show it.
    // Column 3, the last name, is index 2 in the box.
    const QSignalBlocker block(frmMainGridEV->pedSort);
    frmMainGridEV->pedSort->setCurrentIndex(searchOn - 1);
  }
  connect(frmMainGridEV, &TfrmMainGridEV::RowsChanged, this, [this] {
    // The selection model is fetched at every RowsChanged, as a view gets a new one when its model
    // is replaced. The unique connection keeps a repeated signal from running the check twice for
    // one selection.
    if (QItemSelectionModel *selection = frmMainGridEV->gridMain->selectionModel())
      connect(selection, &QItemSelectionModel::selectionChanged, this, &TfrmQuickView::checkNewSelection,
              Qt::UniqueConnection);
  });
  resize(QuickViewRegRdr->FormWidth(), QuickViewRegRdr->FormHeight());
  // Without a stored size the position is left to the window system.
  if (QuickViewRegRdr->HasStoredSize())
    move(QuickViewRegRdr->FormLeftPosition(), QuickViewRegRdr->FormTopPosition());
}

TfrmQuickView::~TfrmQuickView() = default;

void TfrmQuickView::Setup(TMainGridContactFilter aContactFilter, bool aModifyCheck, bool aSingle)
{
  // These three values steer the later steps: showEvent reads the filter for its captions, and the
  // selection check and takeChoice read the two flags. They must be set before exec.
  fContactFilter = aContactFilter;
  fUsedForModifyContact = aModifyCheck;
  fSingle = aSingle;
  // Projects have no condition of their own in the all-contacts query.
  const int filter = aContactFilter == mgcfPerson ? 1 : aContactFilter == mgcfCompany ? 2 : 0;
  // A person filter passes 1 and a company filter 2; projects and all contacts both pass 0.
  frmMainGridEV->SetupGrid(0, filter);
  frmMainGridEV->SetViewMode(mgmMainForm);
  switch (aContactFilter) {
  case mgcfPerson:
    setWindowTitle(tr("Select a Person"));
    break;
  case mgcfCompany:
    setWindowTitle(tr("Select an Company"));
    break;
  case mgcfProject:
    setWindowTitle(tr("Select a Project"));
    break;
  default:
    setWindowTitle(tr("Select a Contact"));
    break;
  }
  // A new contact is offered only where it would fit the list, so a project picker has both
  // commands disabled.
  bbNewPerson->setEnabled(aContactFilter == mgcfAll || aContactFilter == mgcfPerson);
  bbNewCompany->setEnabled(aContactFilter == mgcfAll || aContactFilter == mgcfCompany);
  if (aSingle)
    frmMainGridEV->gridMain->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TfrmQuickView::showEvent(QShowEvent *aEvent)
{
  // Captions and grid are prepared on the first show only; showing the dialog again keeps what it
  // has.
  if (!fShown) {
    fShown = true;
    const QString person = fRecords.DBWordOr(2001, "Person");
    const QString company = fRecords.DBWordOr(2002, "Organization");
    // The database's own word replaces the default one inside the caption: with "Client" stored,
    // "New Person" reads "New Client". A translated caption that lacks the English word stays
    // unchanged.
    bbNewPerson->setText(tr("New Person").replace(QStringLiteral("Person"), person));
    bbNewCompany->setText(tr("New Company").replace(QStringLiteral("Company"), company));
    if (fContactFilter == mgcfPerson)
      setWindowTitle(windowTitle().replace(QStringLiteral("Person"), person));
    else if (fContactFilter == mgcfCompany)
      setWindowTitle(windowTitle().replace(QStringLiteral("Company"), company));
    frmMainGridEV->SetGridMode(true);
    frmMainGridEV->ActivateDbComps();
    frmMainGridEV->gridMain->setFocus();
  }
  QDialog::showEvent(aEvent);
}

void TfrmQuickView::newContact(int aConType)
{
  // Kind 1 makes a person and any other value a company. When the host reports false, the user
  // gets a message and the list is not read again.
  if (!QVListsHostOrNone().QuickAddContact(aConType == 1 ? ctPerson : ctCompany)) {
    CustomMessageDlg(ContactNotAvailableText(aConType == 1 ? tr("New Person") : tr("New Company")),
                     mtInformation, mbOK);
    return;
  }
  frmMainGridEV->RefreshGrid();
}

bool TfrmQuickView::mayModify(int aKey) const
{
  // The rights are looked up for this one key on each call, so a selection of ten rows costs ten
  // lookups.
  return TQVSecurity::GetModify(TfrmMainGridEV::ContactRights(aKey));
}

void TfrmQuickView::tellNoModify() const
{
  CustomMessageDlg(tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact "
                      "your Quorvane Administrator to obtain access to modify this contact.")
                       .arg(QVListWindows::CurrentDN()),
                   mtWarning, mbOK);
}

void TfrmQuickView::checkNewSelection(const QItemSelection &aSelected)
{
  // This check serves multiple choice only; a single choice is checked on OK in takeChoice. The
  // fChecking test stops the nested call that the deselection below sets off.
  if (!fUsedForModifyContact || fSingle || fChecking)
    return;
  TQVGridModel *model = frmMainGridEV->Model();
  QList<int> refused;
  // A selected row delivers an index for each of its selected cells. Looking at column 0 alone
  // tests a row once instead of once per column.
  for (const QModelIndex &index : aSelected.indexes())
    if (index.column() == 0 && !mayModify(model->KeyAt(index.row())))
      refused << index.row();
  if (refused.isEmpty())
    return;
  // A row the user may not change does not join the selection.
  fChecking = true;
  QItemSelectionModel *selection = frmMainGridEV->gridMain->selectionModel();
  // Refused rows are collected first and removed here, so the loop above never works on a changing
  // selection and the user gets one message for all of them.
  for (const int row : refused)
    selection->select(model->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  fChecking = false;
  tellNoModify();
}

bool TfrmQuickView::takeChoice()
{
  // Cleared first, so that a refused attempt followed by another OK cannot leave contacts from the
  // earlier try.
  fChosen.clear();
  TQVGridModel *model = frmMainGridEV->Model();
  // An empty list counts as a valid OK with nothing chosen; PickContact then reports -1.
  if (!model || frmMainGridEV->RecordCount() == 0)
    return true;
  const QModelIndexList rows = frmMainGridEV->gridMain->selectionModel()->selectedRows();
  auto name = [model](int aRow) { return model->Value(aRow, QStringLiteral("NA_DISPLAYNAME")).toString(); };
  // Only two or more selected rows are read from the selection. With one or none, the current row
  // below decides.
  if (rows.size() >= 2) {
    if (fSingle)
      return true;
    // Gathered apart from fChosen, so that one refused contact among several leaves the choice
    // empty rather than half filled.
    QList<QPair<int, QString>> chosen;
    for (const QModelIndex &row : rows) {
      const int key = model->KeyAt(row.row());
      // Rows without a usable key are passed over and do not spoil the rest of the choice.
      if (key < 0)
        continue;
      if (fUsedForModifyContact && !mayModify(key)) {
        tellNoModify();
        return false;
      }
      chosen << qMakePair(key, name(row.row()));
    }
    fChosen = chosen;
    return true;
  }
  const int key = frmMainGridEV->NAKey();
  // No current contact is also accepted, with an empty choice.
  if (key < 0)
    return true;
  // A contact the user may not change is refused here, and the user may
  // choose another.
  if (fUsedForModifyContact && !mayModify(key)) {
    tellNoModify();
    return false;
  }
  fChosen << qMakePair(key, name(frmMainGridEV->gridMain->currentIndex().row()));
  return true;
}

void TfrmQuickView::done(int aResult)
{
  // Returning before QDialog::done leaves the dialog open with exec still running, so the user can
  // pick again.
  if (aResult == QDialog::Accepted && !takeChoice())
    return;
  // Position and size are kept only from a window that is on screen, after Cancel as well as after
  // OK.
  if (isVisible()) {
    QuickViewRegRdr->SetFormLeftPosition(x());
    QuickViewRegRdr->SetFormTopPosition(y());
    QuickViewRegRdr->SetFormWidth(width());
    QuickViewRegRdr->SetFormHeight(height());
  }
  // Held to 1 to 4, the range that SearchOn accepts when it reads the value back.
  QuickViewRegRdr->SetSearchOn(qBound(1, int(frmMainGridEV->SearchOn()), 4));
  QDialog::done(aResult);
}

namespace {

QWidget *dialogParent()
{
  QWidget *active = QApplication::activeWindow();
  return active;
}

// The picker over the program's data module; none while no database module
// is there.
std::unique_ptr<TfrmQuickView> newForm()
{
  // Without a data module there is no form, and the pick functions return false just as they do on
  // Cancel.
  TQVDatamod *datamod = QVDatamod();
  return datamod ? std::make_unique<TfrmQuickView>(*datamod, QVRecords(), dialogParent()) : nullptr;
}

} // namespace

bool TfrmQuickView::PickContacts(QStringList &aKeys, TMainGridContactFilter aContactFilter, bool aModifyCheck)
{
  const std::unique_ptr<TfrmQuickView> form = newForm();
  if (!form)
    return false;
  form->Setup(aContactFilter, aModifyCheck, false);
  if (form->exec() != QDialog::Accepted)
    return false;
  // Keys are appended as decimal text, 57 as "57", behind whatever the caller's list already
  // holds. On Cancel the list is untouched.
  for (const auto &[key, name] : form->Chosen())
    aKeys << QString::number(key);
  return true;
}

bool TfrmQuickView::PickContact(int &aKey, TMainGridContactFilter aContactFilter, bool aModifyCheck)
{
  const std::unique_ptr<TfrmQuickView> form = newForm();
  if (!form)
    return false;
  form->Setup(aContactFilter, aModifyCheck, true);
  if (form->exec() != QDialog::Accepted)
    return false;
  // The result is true even when OK was given without a contact, so callers must test for -1 as
  // well. On Cancel aKey keeps its old value.
  aKey = form->Chosen().isEmpty() ? -1 : form->Chosen().first().first;
  return true;
}

bool TfrmQuickView::PickContactPairs(TDblStrList &aPairs, TMainGridContactFilter aContactFilter, bool aModifyCheck)
{
  const std::unique_ptr<TfrmQuickView> form = newForm();
  if (!form)
    return false;
  form->Setup(aContactFilter, aModifyCheck, false);
  if (form->exec() != QDialog::Accepted)
    return false;
  // Key and display name go in together, in the order of fChosen, and entries already in the list
  // stay.
  for (const auto &[key, name] : form->Chosen())
    aPairs.Add(QString::number(key), name);
  return true;
}

bool TQVQuickViewPicker::PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight)
{
  // The kind is cast without a check, so callers must pass the numeric values of
  // TMainGridContactFilter.
  return TfrmQuickView::PickContact(aContactKey, TMainGridContactFilter(aContactKind), aCheckModifyRight);
}

bool TQVQuickViewPicker::PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight)
{
  return TfrmQuickView::PickContacts(aKeys, TMainGridContactFilter(aContactKind), aCheckModifyRight);
}

bool TQVQuickViewPicker::PickContactPairs(TDblStrList &aPairs, int aContactKind, bool aCheckModifyRight)
{
  return TfrmQuickView::PickContactPairs(aPairs, TMainGridContactFilter(aContactKind), aCheckModifyRight);
}
