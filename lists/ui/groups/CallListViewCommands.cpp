// The call list window's commands on the list and its focused contact.
#include "CallListView.h"
#include "internal/CallListColumns_p.h"
#include "internal/NotAvailable_p.h"

#include "Animate.h"
#include "CU.h"
#include "ContactDrop.h"
#include "CustomMsg.h"
#include "FormGeometry.h"
#include "GroupPickers.h"
#include "HelpRouter.h"
#include "ListWindowHooks.h"
#include "ProgressBarScreen.h"
#include "QVCollaboration.h"
#include "QVContactPicker.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVIcons.h"
#include "QVMainState.h"
#include "QVOppCreation.h"
#include "IQVOutputHost.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichTextRTF.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

// ---------------------------------------------------------------------------
// Commands

bool TfrmCallList::mayChange()
{
  // Existence is tested before rights, so a list deleted in the meantime is reported as gone and
  // not as one the user may not modify. By the time this returns false the user has been told why,
  // so callers simply return.
  if (!listExists()) {
    CustomMessageDlg(tr("This call list is no longer available, it may have been deleted"), mtError, mbOK);
    return false;
  }
  if (TCallListCore::MayChange(*fDataFiller, fGRKey))
    return true;
  CustomMessageDlg(TCallListCore::NoModifyText(*fDataFiller, callListName()), mtWarning, mbOK);
  return false;
}

void TfrmCallList::NewCallList(bool aPublic)
{
  TQVCallList *list =
      aPublic ? TQVUtils::AddPublicCallList(fDataFiller) : TQVUtils::AddPrivateCallList(fDataFiller);
  // A null list leaves the window on the call list it already shows; StartPosition then just moves
  // the focus within that one.
  if (list)
    SetGRKey(list->DBKey());
  StartPosition();
}

void TfrmCallList::AddToCallList()
{
  if (!listExists()) {
    CustomMessageDlg(tr("This call list is no longer available, it may have been deleted"), mtError, mbOK);
    return;
  }
  QStringList keys;
  if (!QVContactPicker()) {
    CustomMessageDlg(QVListWindows::NotAvailableText(), mtInformation, mbOK);
    return;
  }
  // A false return and an empty choice end the same way: nothing is added and the list is not read
  // again.
  if (!PickContacts(keys, pckAllContacts, true) || keys.isEmpty())
    return;
  QList<int> numbers;
  for (const QString &k : keys)
    numbers << k.toInt();
  AddContacts(numbers);
}

void TfrmCallList::AddContacts(const QList<int> &aNAKeys)
{
  if (aNAKeys.isEmpty() || !fDataFiller)
    return;
  ShowBusyAnimation(aviNone);
  for (const int key : aNAKeys)
    TQVUtils::AddContactToCallListNoSecurity(fDataFiller, key, fGRKey);
  // The focus is remembered by contact key, not by row number, because the reload may put the
  // member elsewhere: a contact at row 4 may come back at row 6. The loop has no break, so for a
  // contact listed twice the last matching row is the one focused.
  const int key = FocusedKey();
  LoadCallList();
  for (int i = 0; i < fRows.size(); ++i)
    if (fRows.at(i).NAKey == key)
      FocusRow(i);
  HideBusyAnimation();
}

void TfrmCallList::RemoveFromCallList()
{
  const int row = FocusedRow();
  if (!mayChange() || row < 0)
    return;
  // Taken by value, so the key and name used in the dialogs stay valid even if fRows is filled
  // again meanwhile.
  const TCallListRow r = fRows.at(row);
  if (!TCU::ConfirmRemoveContactFromCallList(callListName(), r.DisplayName))
    return;
  if (!TQVUtils::RemoveContactFromCallList(fDataFiller, r.NAKey, fGRKey))
    CustomMessageDlg(tr("\"%1\" could not be removed from the call list.").arg(r.DisplayName), mtError, mbOK);
  // The members are read again after a failed removal too, so the tree shows what is stored.
  LoadCallList();
  // The member that moved up takes the focus. Removing row 2 of five gives min(2, 3) = 2; removing
  // the last, row 4, gives min(4, 3) = 3; removing the sole member passes -1.
  FocusRow(qMin(row, int(fRows.size()) - 1));
}

void TfrmCallList::ResetCallList()
{
  // The conditions run from left to right: the question comes first, and the key and rights are
  // tested after a Yes. Any other answer returns without a further message from mayChange.
  if (CustomMessageDlg(tr("Resetting a call list will clear all the Call Results and allow you ") +
                           tr("to start this call list over.  Are you sure you want to reset this call list?"),
                       mtConfirmation, mbYes | mbNo | mbCancel) != mrYes ||
      fGRKey < 0 || !mayChange())
    return;
  QString error;
  if (!TCallListCore::Reset(*fDataFiller, fGRKey, error)) {
    CustomMessageDlg(tr("Unable to reset call list: ") + error, mtError, mbOK);
    return;
  }
  // StartPosition looks for the first member without a result, so the rows must be read again
  // before it runs; the old ones still hold the cleared results.
  LoadCallList();
  StartPosition();
}

void TfrmCallList::CopyCallList()
{
  int target = -1;
  QString name;
  // Both tests are needed: the picker must be confirmed and must have replaced the -1 in target.
  if (!ShowCallListPicker(fDataFiller,
                          target, name,
                          tr("Please select a destination call list to copy all of the contacts ") +
                              tr("from the current call list.")) ||
      target < 0)
    return;
  // What goes to the target is contact keys alone; the call results recorded in this list are not
  // handed over.
  const QStringList keys = allKeys();
  ShowProgressBarScreen(tr("Copy Call List to Call List"), 0, 0, 0, 0, true, true);
  for (int i = 0; i < keys.size(); ++i) {
    // Stop is polled before each contact. Those already copied stay in the target, as nothing here
    // takes them back.
    if (ProgressBarStopRequested())
      break;
    TQVUtils::AddContactToCallListNoSecurity(fDataFiller, keys.at(i).toInt(), target);
    // The product is formed in 64 bits so that it cannot overflow an int. With four contacts the
    // bar shows 0, 25, 50 and 75, then closes.
    SetProgressBarPosition(int(qint64(i) * 100 / keys.size()));
  }
  CloseProgressBarScreen();
}

void TfrmCallList::TogglePrivate()
{
  TQVCallList *list = fDataFiller && fGRKey > 0 ? TCallListCore::CallList(*fDataFiller, fGRKey) : nullptr;
  if (!list)
    CustomMessageDlg(tr("Could not locate call list from unique call list ID: ") + QString::number(fGRKey), mtError,
                     mbOK);
  else
    TQVUtils::TogglePublicPrivateGroup(fDataFiller, list);
  updatePrivate();
}

void TfrmCallList::ExportCallListToCSV(const QString &aFileName)
{
  QString file = aFileName;
  if (file.isEmpty())
    file = QFileDialog::getSaveFileName(this, tr("Export Call List to CSV"), QString(),
                                        tr("CSV File (*.csv)") + QStringLiteral(";;") + tr("All Files (*)"));
  // Qt returns an empty name when the save dialog is cancelled.
  if (file.isEmpty())
    return;
  QStringList header;
  // The headings come from the tree while the cells come from fRows, so a column added between
  // colName and colResult must be matched by what WriteCSV puts out.
  for (int c = colName; c <= colResult; ++c)
    header << tlCL->headerItem()->text(c);
  QString error;
  if (!TCallListCore::WriteCSV(file, header, fRows, error))
    CustomMessageDlg(tr("The call list could not be written to \"%1\".").arg(file) + QLatin1Char('\n') + error,
                     mtError, mbOK);
}

void TfrmCallList::CreateOpportunity(bool aForOrganization)
{
  const int row = FocusedRow();
  if (row < 0 || !fDataFiller)
    return;
  const TCallListRow r = fRows.at(row);
  int key = r.NAKey;
  if (aForOrganization) {
    // A negative OrgKey means that the contact has no organization; the user is told, and no
    // template is asked for.
    if (r.OrgKey < 0) {
      CustomMessageDlg(tr("Contact ") + QLatin1Char('"') + r.DisplayName + QLatin1Char('"') +
                           tr(" does not have an associated ") + tr("organization."),
                       mtError, mbOK);
      return;
    }
    key = r.OrgKey;
  }
  QList<int> templates;
  const TQVPickResult picked = QVListsHostOrNone().PickOppTemplates(templates);
  // No return is needed here: this result is not qprOK, so the next test leaves the method.
  if (picked == qprNotAvailable)
    tellNotAvailable(tr("Create Opportunity for Contact"));
  if (picked != qprOK || templates.isEmpty())
    return;
  const TQVOppCreationResult result = TQVOppCreation::Create(*fDataFiller, {key}, templates, QVCreatorName(),
                                                             QVMainState().CurrentUserEmail);
  const QString text = TQVOppCreation::ResultText(result);
  if (!text.isEmpty())
    CustomMessageDlg(text, result.Failed || !result.Refused.isEmpty() ? mtWarning : mtInformation, mbOK);
}

void TfrmCallList::AddContactToGroup()
{
  const int key = FocusedKey();
  int group = -1;
  // The key is tested first, so without a focused contact the group picker does not open.
  if (key < 0 || !SelectGroup(group, tr("Please select a group")))
    return;
  if (!QVListsHostOrNone().AddContactToGroup(key, group))
    CustomMessageDlg(tr("One or more contacts were not added to the group because ") +
                         tr("you did not have the rights to do so for those contacts."),
                     mtWarning, mbOK);
}

void TfrmCallList::AddContactToCallList()
{
  const int key = FocusedKey();
  int target = -1;
  QString name;
  if (key < 0 || !ShowCallListPicker(fDataFiller, target, name, tr("Please select a Call List")))
    return;
  TQVUtils::AddContactToCallListNoSecurity(fDataFiller, key, target);
  // The user may pick the very list shown here; then its rows are out of date and must be read
  // again.
  if (target == fGRKey)
    LoadCallList();
}
