// The commands of the main grid frame: its action box over a quick filter's
// result, and the operations its hosts and its popup call.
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

namespace {

// One source shared by all frames, held in a function so that it is constructed on first use.
TfrmMainGridEV::TRightsSource &rightsSource()
{
  static TfrmMainGridEV::TRightsSource source;
  return source;
}

// An installed source replaces the database lookup altogether. With neither a source nor a data
// module the result is 0.
int contactRights(int aNAKey)
{
  if (rightsSource())
    return rightsSource()(aNAKey);
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->GetEffectiveRights(datamod->DBConnection(), aNAKey, QStringLiteral("QV_NAME")) : 0;
}

// The user's directory name for the rights messages, empty when there is no directory connection.
QString directoryName(TQVDatamod &aDatamod)
{
  return aDatamod.LDAPCon() ? aDatamod.LDAPCon()->LDAPDN() : QString();
}

// Keeps order and length; a text that is not a number becomes 0.
QList<int> numbers(const QStringList &aKeys)
{
  QList<int> out;
  for (const QString &k : aKeys)
    out << k.toInt();
  return out;
}

// Adds each key with aAdd behind the progress window, its bar at
// (index / count) x 100; with a Stop button the walk ends after the contact
// being added. True when any addition was refused.
bool addWithProgress(const QString &aCaption, bool aCanStop, const QStringList &aKeys,
                     const std::function<bool(int)> &aAdd)
{
  ShowProgressBarScreen(aCaption, 0, 0, 0, 0, aCanStop, true);
  bool refused = false;
  for (int i = 0; i < aKeys.size(); ++i) {
    // Asked before each contact, so contacts already added stay added when the user stops.
    if (aCanStop && ProgressBarStopRequested())
      break;
    // A refusal is only remembered, and the remaining contacts still get their turn.
    if (!aAdd(aKeys.at(i).toInt()))
      refused = true;
    // With four keys the bar goes through 0, 25, 50 and 75. The 64-bit product keeps large lists
    // from overflowing, and an empty list never reaches the division.
    SetProgressBarPosition(int(qint64(i) * 100 / aKeys.size()));
  }
  CloseProgressBarScreen();
  return refused;
}

// Keeps a control disabled for the length of a command, also when it
// ends early.
struct TDisabledWhile
{
  // The widget is not owned and must outlive this object. It is enabled at the end whatever its
  // state was before.
  explicit TDisabledWhile(QWidget *aWidget) : fWidget(aWidget) { fWidget->setEnabled(false); }
  ~TDisabledWhile() { fWidget->setEnabled(true); }
  QWidget *fWidget;
};

} // namespace

// Passing an empty function brings back the database lookup.
void TfrmMainGridEV::SetRightsSource(TRightsSource aSource)
{
  rightsSource() = std::move(aSource);
}

int TfrmMainGridEV::ContactRights(int aNAKey)
{
  return contactRights(aNAKey);
}

// ---------------------------------------------------------------------------
// Keys

int TfrmMainGridEV::keyOfRow(int aRow) const
{
  // NA_KEY wins when the result has both columns. A result with neither column, or a value that is
  // not a number, gives -1, which callers treat as no contact.
  const char *column = fModel->FieldIndex(QStringLiteral("NA_KEY")) >= 0   ? "NA_KEY"
                       : fModel->FieldIndex(QStringLiteral("CO_KEY")) >= 0 ? "CO_KEY"
                                                                           : nullptr;
  if (!column)
    return -1;
  bool ok = false;
  const int key = fModel->Value(aRow, QLatin1String(column)).toInt(&ok);
  return ok ? key : -1;
}

QStringList TfrmMainGridEV::SelectedKeys() const
{
  QStringList keys;
  // Rows without a usable key are left out, so the list can be shorter than the number of selected
  // rows.
  for (const QModelIndex &row : gridMain->selectionModel()->selectedRows()) {
    const int key = keyOfRow(row.row());
    if (key >= 0)
      keys << QString::number(key);
  }
  return keys;
}

bool TfrmMainGridEV::AllKeys(QStringList &aKeys)
{
  aKeys.clear();
  // Without a connection this counts as an empty result, not as a read failure, so callers show no
  // error.
  if (!fDatamod.DBConnection())
    return true;
  return fModel->AllKeys({QStringLiteral("CO_KEY"), QStringLiteral("NA_KEY")}, aKeys);
}

// ---------------------------------------------------------------------------
// The action box

void TfrmMainGridEV::RunAction(int aIndex)
{
  // An empty statement means the grid does not show a quick filter's result, and every action is
  // refused before its index is looked at.
  if (fFilterSQLText.isEmpty()) {
    CustomMessageDlg(tr("Actions must be performed on the results of a Quick Filter."), mtInformation, mbOK);
    return;
  }
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  // The cases follow the order of the entries in pedAction; cases 0 and 2 also take their own
  // entry's text for the message that a feature is not available. An index outside the list does
  // nothing.
  switch (aIndex) {
  case 0: {
    if (dataFiller)
      dataFiller->Filters()->Refresh();
    // Cancelling matches neither branch below, so the action then ends silently.
    int group = -1;
    const TQVPickResult picked = QVListsHostOrNone().ShowQuickFilterSaveAsGroup(group);
    if (picked == qprNotAvailable)
      tellNotAvailable(pedAction->itemText(0));
    else if (picked == qprOK)
      copyKeysToGroup(group);
    break;
  }
  case 1:
    CopyGroupToCallList();
    break;
  case 2: {
    if (!dataFiller)
      return;
    TQVFilterList *filters = dataFiller->Filters();
    // The names are reloaded first because the dialog refuses a name that is in this list, and
    // another user may have added one.
    filters->Refresh();
    QString description;
    bool visibleToAll = false;
    const TQVPickResult picked =
        QVListsHostOrNone().ShowQuickFilterSaveAsFilter(filters->FilterDescList(), description, visibleToAll);
    if (picked == qprNotAvailable) {
      tellNotAvailable(pedAction->itemText(2));
      return;
    }
    if (picked != qprOK)
      return;
    TQVFilter *filter = filters->New();
    filter->SetDescription(description);
    filter->SetPrivateFlag(visibleToAll ? QVFilterPublic : QVFilterPrivate);
    filter->SetFilterType(qvftSavedQuickFilter);
    filter->SetCreator(dataFiller->UserName());
    filter->SetSqlText(fFilterSQLText);
    // A filter saved this way lives by its SQL text; the data field only gets this fixed word,
    // since there are no criteria to restore.
    filter->SetSqlData(QStringLiteral("empty"));
    if (!dataFiller->SaveItem(filter))
      CustomMessageDlg(tr("The filter \"%1\" could not be saved.").arg(description) + QLatin1Char('\n') +
                           filter->ExecError(),
                       mtError, mbOK);
    break;
  }
  case 3:
    MassEmailContacts();
    break;
  case 4:
    CreateOpportunity();
    break;
  case 5:
    MergeContacts();
    break;
  case 6:
    ExportContacts();
    break;
  default:
    break;
  }
}

void TfrmMainGridEV::CopyGroupToGroup(int aGRKey)
{
  // A negative key means that no group was chosen yet, so the user is asked; cancelling the picker
  // ends the command.
  if (aGRKey < 0 && !SelectGroup(aGRKey, QString()))
    return;
  copyKeysToGroup(aGRKey);
}

void TfrmMainGridEV::copyKeysToGroup(int aGRKey)
{
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  if (!dataFiller || fModel->rowCount() == 0)
    return;
  // Without the general right to modify contacts the copy can still work for some of them, so this
  // is a question and not a refusal. Any answer but Yes stops before a key is read.
  if (!TQVSecurity::GetModify(dataFiller->AreaRights(TQVRightsArea::Contacts))) {
    const int answer = CustomMessageDlg(
        tr("The current user, \"%1\" has not been given  access to modify All Contacts.  Because of this some of "
           "the contacts in this filter may not be copied into the group.  Do you want to continue with the copy "
           "process?")
            .arg(directoryName(fDatamod)),
        mtWarning, mbYes | mbNo | mbCancel);
    if (answer != mrYes)
      return;
  }
  QStringList keys;
  if (!AllKeys(keys)) {
    CustomMessageDlg(tr("The contacts of the list could not be read."), mtError, mbOK);
    return;
  }
  // Rights are settled contact by contact in the host; one false answer is enough for the single
  // message after the walk.
  const bool refused = addWithProgress(tr("Copy to Group"), true, keys, [aGRKey](int aKey) {
    return QVListsHostOrNone().AddContactToGroup(aKey, aGRKey);
  });
  if (refused)
    CustomMessageDlg(tr("One or more contacts were not added to the group because ") +
                         tr("you did not have the rights to do so for those contacts."),
                     mtWarning, mbOK);
}

void TfrmMainGridEV::CopyGroupToCallList()
{
  int callList = -1;
  QString name;
  // The picker comes first in this condition, so the list is asked for even when the grid is
  // empty, and the row count is tested afterwards.
  if (!ShowCallListPicker(fDatamod.DataFiller(), callList, name,
                          tr("Please select a destination call list to copy all of the contacts ") +
                              tr("from the current call list.")) ||
      fModel->rowCount() == 0)
    return;
  QStringList keys;
  if (!AllKeys(keys)) {
    CustomMessageDlg(tr("The contacts of the list could not be read."), mtError, mbOK);
    return;
  }
  // The result is dropped on purpose of the call used: it adds without a rights check, so there is
  // no refusal for lack of rights to report.
  addWithProgress(tr("Copy Filter to Group"), true, keys, [callList](int aKey) {
    return QVListsHostOrNone().AddContactToCallListNoSecurity(aKey, callList);
  });
}

// ---------------------------------------------------------------------------
// Selected rows

void TfrmMainGridEV::AddSelectedContactsToGroup()
{
  int group = -1;
  if (!SelectGroup(group, tr("Please select a group")))
    return;
  // The same function serves one contact and many, so both paths report a refusal in the same way.
  auto add = [group](int aKey) { return QVListsHostOrNone().AddContactToGroup(aKey, group); };
  const QStringList keys = SelectedKeys();
  bool refused = false;
  // With one selected key or none, the frame's current contact is taken and no progress window
  // appears.
  if (keys.size() <= 1)
    refused = !add(NAKey());
  else
    refused = addWithProgress(tr("Adding selected contacts to group"), false, keys, add);
  // The helper refuses contacts the user may not modify; the user hears of it.
  if (refused)
    CustomMessageDlg(tr("One or more contacts were not added to the group because ") +
                         tr("you did not have the rights to do so for those contacts."),
                     mtWarning, mbOK);
}

void TfrmMainGridEV::AddSelectedContactsToCL()
{
  int callList = -1;
  QString name;
  if (!ShowCallListPicker(fDatamod.DataFiller(), callList, name, tr("Please select a Call List")))
    return;
  auto add = [callList](int aKey) {
    return QVListsHostOrNone().AddContactToCallListNoSecurity(aKey, callList);
  };
  // As with groups, a single contact is added directly, and several go through the progress
  // window, here without a Stop button.
  const QStringList keys = SelectedKeys();
  if (keys.size() <= 1)
    add(NAKey());
  else
    addWithProgress(tr("Adding selected contacts to Call List"), false, keys, add);
}

void TfrmMainGridEV::PrintSelectedContacts()
{
  QStringList keys = SelectedKeys();
  // The report call takes only a key list, so the current contact is wrapped in a list of one.
  // Several keys are joined as "12,15,18".
  if (keys.size() <= 1)
    keys = {QString::number(NAKey())};
  tellOutputNotAvailable(QVOutputHostOrNone().ShowReportsForKeyList(fDatamod.DataFiller(), keys.join(QLatin1Char(',')),
                                                                             klContacts));
}

void TfrmMainGridEV::DMUSelectedContacts()
{
  const QStringList keys = SelectedKeys();
  // Exactly one key uses the call for a single contact; otherwise the key list goes along with a
  // text saying where it came from.
  if (keys.size() == 1)
    tellOutputNotAvailable(QVOutputHostOrNone().ShowDocumentMergeForContact(NAKey()));
  else
    tellOutputNotAvailable(QVOutputHostOrNone().ShowDocumentMergeForKeyList(
        keys, tr("Contacts selected from main grid")));
}

void TfrmMainGridEV::MassEmailSelectedContacts()
{
  // The last argument is the only difference between the e-mail and the fax command.
  tellOutputNotAvailable(QVOutputHostOrNone().ShowMassMailerForKeyList(SelectedKeys(), fDatamod.DataFiller(), false));
}

void TfrmMainGridEV::MassFaxSelectedContacts()
{
  tellOutputNotAvailable(QVOutputHostOrNone().ShowMassMailerForKeyList(SelectedKeys(), fDatamod.DataFiller(), true));
}

void TfrmMainGridEV::EmailSelectedContacts()
{
  const QStringList keys = SelectedKeys();
  // A single contact is mailed without looking at the collaboration mode here; that mode matters
  // only for a list.
  if (keys.size() <= 1) {
    tellMailNotAvailable(TQVEmail::DoQVMailContact(NAKey(), 0, -1));
    return;
  }
  TQVCollaboration *c = QVMainState().Collaboration.get();
  if (!c || c->Mode() == cmNone)
    return;
  // In this mode the mail call gets contact keys; in the other modes it gets the primary e-mail
  // addresses looked up below.
  if (c->Mode() == cmGW) {
    tellMailNotAvailable(TQVEmail::DoQVMailList(keys, -1));
    return;
  }
  if (fModel->rowCount() == 0)
    return;
  QStringList addresses;
  fDatamod.GetContactPrimaryEmailFromKeys(keys, addresses);
  tellMailNotAvailable(TQVEmail::DoQVMailList(addresses, -1));
}

void TfrmMainGridEV::MergeSelectedContats()
{
  const QStringList keys = SelectedKeys();
  // Decided by selected rows, not by keys, while the text below counts keys; the two differ when a
  // row has no usable key.
  if (gridMain->selectionModel()->selectedRows().size() <= 1)
    return;
  const QString source = tr("These are the %1 contacts selected in the list (Merge Selected Contacts).").arg(keys.size());
  if (!QVListsHostOrNone().ShowContactMerge(keys, fDatamod.DataFiller(), source))
    tellNotAvailable(tr("&Merge Selected Contacts"));
}

void TfrmMainGridEV::ViewCurrentContactComments()
{
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  const int key = NAKey();
  // A key with no contact type behind it, such as -1 for no current contact, ends the command
  // before any data is loaded.
  if (!dataFiller || fDatamod.GetConTypeFromKey(key) <= 0)
    return;
  std::unique_ptr<TQVContactData> contact = dataFiller->FillContactDataByKey(key, 0, 0, 0);
  if (!contact)
    return;
  QString caption = tr("Comments for") + QLatin1Char(' ') + contact->DisplayName();
  // Without the Modify right the comment can still be read: the dialog opens read-only, the
  // caption says so, and nothing is written back.
  const bool readOnly = !TQVSecurity::GetModify(contactRights(key));
  if (readOnly)
    caption += QStringLiteral(" {READ ONLY}");
  QString comment = contact->Comment();
  // The dialog edits comment in place, so the text is used only after it was confirmed and only
  // when editing was allowed.
  if (!ShowRichTextDialog(caption, readOnly, comment) || readOnly)
    return;
  contact->SetComment(comment);
  // An unchanged comment leaves the contact unmodified and costs no write.
  if (contact->Modified() && !dataFiller->SaveItem(contact.get()))
    CustomMessageDlg(tr("The comments could not be saved.") + QLatin1Char('\n') + contact->ExecError(), mtError,
                     mbOK);
}

// ---------------------------------------------------------------------------
// The whole result

void TfrmMainGridEV::MassEmailContacts()
{
  // Works on the whole result, unlike MassEmailSelectedContacts, which passes the selection.
  QStringList keys;
  AllKeys(keys);
  tellOutputNotAvailable(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, fDatamod.DataFiller(), false));
}

void TfrmMainGridEV::CreateOpportunity()
{
  QStringList keys;
  AllKeys(keys);
  QList<int> templates;
  const TQVPickResult picked = QVListsHostOrNone().PickOppTemplates(templates);
  // This only tells the user; the test below then ends the command, as it does for a cancelled
  // choice.
  if (picked == qprNotAvailable)
    tellNotAvailable(tr("Create Opportunity"));
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  if (picked != qprOK || !dataFiller)
    return;
  // An opportunity changes its contact: only those the user may modify.
  const TQVOppCreationResult result =
      TQVOppCreation::Create(*dataFiller, numbers(keys), templates, QVCreatorName(), QVMainState().CurrentUserEmail,
                             [](int aKey) { return TQVSecurity::GetModify(contactRights(aKey)); });
  // An empty text means there is nothing to tell. A failure or any refused contact turns the
  // message into a warning.
  const QString text = TQVOppCreation::ResultText(result);
  if (!text.isEmpty())
    CustomMessageDlg(text, result.Failed || !result.Refused.isEmpty() ? mtWarning : mtInformation, mbOK);
}

void TfrmMainGridEV::MergeContacts()
{
  QStringList keys;
  AllKeys(keys);
  // The action box works on the whole result, whatever is selected: the
  // first page says so, with the count, before anything is merged.
  const QString source =
      tr("These are all %1 contacts of the list's current result (Merge Contacts takes the whole result of the "
         "quick filter, not the selection). To merge only some of them, remove the others with Remove Contact, or "
         "select them in the list and use Merge Selected Contacts.")
          .arg(keys.size());
  if (!QVListsHostOrNone().ShowContactMerge(keys, fDatamod.DataFiller(), source))
    tellNotAvailable(tr("Merge Contacts"));
}

namespace {

// Several selected rows are the contacts the user means to export; one row
// (the grid always has one) or none leaves the whole result.
QStringList exportKeys(TfrmMainGridEV &aFrame)
{
  QStringList keys = aFrame.SelectedKeys();
  // AllKeys clears the list first, so a single selected key does not appear twice.
  if (keys.size() < 2)
    aFrame.AllKeys(keys);
  return keys;
}

} // namespace

void TfrmMainGridEV::ExportContacts()
{
  tellOutputNotAvailable(QVOutputHostOrNone().ShowExportWizardForContacts(exportKeys(*this)));
}

void TfrmMainGridEV::ExportHistory()
{
  tellOutputNotAvailable(QVOutputHostOrNone().ShowExportWizardForHistories(exportKeys(*this)));
}

// ---------------------------------------------------------------------------
// Delete

void TfrmMainGridEV::DeleteSelectedContacts()
{
  TQVDBDataFiller *dataFiller = fDatamod.DataFiller();
  if (!dataFiller)
    return;
  // Blocks the grid while messages and deletes run, and gives it back on every return below.
  const TDisabledWhile disabled(gridMain);
  const QModelIndexList rows = gridMain->selectionModel()->selectedRows();
  // Each contact needs the Delete right on its own row; a refusal names it
  // and the others go on.
  QStringList failed;
  // A missing right is reported at once and is not put in failed, which collects only the deletes
  // the data filler could not carry out.
  auto deleteOne = [&](int aKey, const QString &aName) {
    if (!TQVSecurity::GetDelete(contactRights(aKey))) {
      CustomMessageDlg(tr("The current user, \"%1\" has not been given access to delete \"%2\".  Please contact "
                          "your Quorvane Administrator to obtain access to delete this contact.")
                           .arg(directoryName(fDatamod), aName),
                       mtWarning, mbOK);
      return;
    }
    if (!dataFiller->DeleteContact(aKey, aName))
      failed << aName;
  };
  if (rows.size() <= 1) {
    const int key = NAKey();
    if (key < 0)
      return;
    const QString name = fDatamod.GetContactDisplayNameFromKey(key);
    // Tested before the question, so the user is not asked to confirm a delete that will be
    // refused; deleteOne then only shows the refusal.
    if (!TQVSecurity::GetDelete(contactRights(key))) {
      deleteOne(key, name);
      return;
    }
    if (CustomMessageDlg(tr("Delete current contact : ") + name, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
      return;
    // Shown after the last early return of this branch, so the hide at the end is always reached.
    ShowBusyAnimation(aviDeleteFile);
    deleteOne(key, name);
  } else {
    if (CustomMessageDlg(tr("Delete selected contacts : (") + QString::number(rows.size()) + QLatin1Char(')'),
                         mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
      return;
    ShowBusyAnimation(aviDeleteFile);
    // Keys and names are read for all rows before the first delete, so the loop below no longer
    // depends on the grid's rows.
    QList<QPair<int, QString>> chosen;
    for (const QModelIndex &row : rows)
      chosen << qMakePair(keyOfRow(row.row()), fModel->Value(row.row(), QStringLiteral("NA_DISPLAYNAME")).toString());
    // Rows without a contact key are passed over, although the count in the question includes
    // them.
    for (const auto &[key, name] : chosen)
      if (key >= 0)
        deleteOne(key, name);
  }
  // Runs after refused and failed deletes too, so the grid shows what the database really holds
  // before the failures are listed.
  RefreshGrid();
  HideBusyAnimation();
  // A delete that did not happen is never shown as done.
  if (!failed.isEmpty())
    CustomMessageDlg(tr("These contacts could not be deleted:") + QLatin1Char('\n') + failed.join(QLatin1Char('\n')),
                     mtError, mbOK);
}
