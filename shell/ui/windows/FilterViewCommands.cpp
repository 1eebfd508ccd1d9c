/*
 * Carries out the commands of the filter window on the state that the binding set up. Commands
 * that change the filter or its output prepare the page, run the query and update the commands, in
 * that order. Saving goes through the filter store and then brings key, box and list of open
 * windows into line. The output commands gather contact or opportunity keys from the page in use,
 * or from the filter's text, and pass them to the output host.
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

// -- Commands -----------------------------------------------------------------------

void TfrmFilterView::RefreshClick()
{
  // Runs the text the page already has; the filter is not read from the store again.
  // updateCommands then renews the count in the caption.
  if (contactsShown())
    frmMainGridEV->RefreshGrid();
  else if (fOppFrame)
    fOppFrame->ActivateDBComps();
  updateCommands();
}

void TfrmFilterView::ShowSQLTextClick()
{
  QString text;
  if (contactsShown()) {
    // Takes the text from the page and not from fSQLText, so it shows what was actually run.
    // Before any run there is none, and no message appears.
    if (TQVGridModel *model = frmMainGridEV->Model(); model && model->HasQuery())
      text = model->SQL();
  } else if (fOppFrame) {
    text = fOppFrame->LastSQLText();
  }
  if (!text.isEmpty())
    CustomMessageDlg(text, mtInformation, mbOK);
}

// Shows the same filter text with another kind of result. Contacts and members share the grid,
// which setupFrames tells the output; opportunities change the page. The choice reaches the store
// with the next save.
void TfrmFilterView::SwitchOutput(TQVFilterOutput aOutput)
{
  fFilterOutput = aOutput;
  setOutputButtons();
  setupFrames();
  runQuery();
  updateCommands();
}

void TfrmFilterView::SwitchToFilter(const QString &aName)
{
  TQVDBDataFiller *f = QVListWindows::DataFiller();
  TQVFilter *found = f ? f->Filters()->FilterByName(aName) : nullptr;
  // A name the list does not know leaves the window as it is.
  if (!found)
    return;
  // Ends the editable state that BindForNewFilter used to show "Untitled"; the box now shows a
  // real entry.
  bcFilters->setEditable(false);
  {
    const QSignalBlocker block(bcFilters);
    bcFilters->setCurrentIndex(bcFilters->findText(found->Description()));
  }
  takeFilter(*found);
  // The fields were just read from the store, so there is nothing to ask about on closing.
  fModified = false;
  // Must follow takeFilter, which sets the new key. Otherwise FrontFilterView would still find
  // this window under the old one.
  moveRegistry(fFIKey);
  setOutputButtons();
  setupFrames();
  runQuery();
  updateCommands();
}

// Opens the editor that belongs to the filter's type and then closes this window. A stored filter
// is passed by key, an unsaved one by its data; the advanced editor also gets the output.
void TfrmFilterView::EditFilterClick()
{
  switch (fFilterType) {
  case qvftAdvanced:
    if (fFIKey > 0)
      ShowAdvFilterByKey(fFIKey);
    else
      ShowAdvFilterWithData(fSQLData, fFilterOutput);
    break;
  case qvftPhoneAddr:
    if (fFIKey > 0)
      ShowPhoneAddrFilterByKey(fFIKey);
    else
      ShowPhoneAddrFilterWithData(fSQLData);
    break;
  case qvftSavedQuickFilter:
    CustomMessageDlg(tr("This filter was created by saving a Quick Filter.  These types of ") +
                         tr("filters can not be edited."),
                     mtInformation, mbOK);
    // Returns instead of breaking, so the window stays open when there is no editor to take over.
    return;
  }
  close();
}

// Without a data module the answer is no. The message names the user and the filter.
bool TfrmFilterView::mayModify(TQVFilter *aFilter)
{
  if (fDatamod && fDatamod->CanModifyFilter(aFilter))
    return true;
  CustomMessageDlg(tr("The current user, \"%1\" has not been given access to modify \"%2\".  Please contact your "
                      "Quorvane Administrator to obtain access to modify this Filter.")
                       .arg(QVListWindows::CurrentDN(), aFilter ? aFilter->Description() : QString()),
                   mtInformation, mbOK);
  return false;
}

bool TfrmFilterView::SaveClick()
{
  // An unsaved filter has nothing to overwrite and needs a name first.
  if (fFIKey <= 0)
    return SaveAsClick();
  TQVFilter *f = filter();
  if (!f)
    return false;
  // Saving over a filter needs the rights that renaming it needs.
  if (!mayModify(f))
    return false;
  // The filter object belongs to the shared list, so the new flag is at once visible to others who
  // use it. The old value is kept to undo that if saving fails.
  const int oldPrivate = f->PrivateFlag();
  f->SetPrivateFlag(fPrivateFlag);
  QString error;
  if (!TQVFilterStore::SaveExisting(QVListWindows::DataFiller(), f, fSQLText, fSQLData, fSQLEnglish, fFilterType, fFilterOutput,
                                    error)) {
    f->SetPrivateFlag(oldPrivate);
    CustomMessageDlg(tr("Unable to save filter, ") + QLatin1Char('"') + f->Description() + QStringLiteral("\": ") +
                         error,
                     mtError, mbOK | mbCancel);
    return false;
  }
  // Reached only after a successful save. On failure the mark stays, and closing asks again.
  fModified = false;
  updateCaption();
  return true;
}

// Saves under a name chosen in the dialog and rebinds the window to the result. For a new filter
// the key goes from -1 to, say, 57, and the window is filed under 57 from then on.
bool TfrmFilterView::SaveAsClick()
{
  QString error, name;
  int key = fFIKey;
  if (!ShowFilterSaveAs(QVListWindows::DataFiller(), fSQLText, fSQLData, error, key, name, fFilterOutput, fFilterType, fSQLEnglish)) {
    // A false result without an error text is not reported, as when the user gives up the dialog.
    if (!error.isEmpty())
      CustomMessageDlg(tr("Unable to save filter, ") + QLatin1Char('"') + name + QStringLiteral("\": ") + error,
                       mtError, mbOK | mbCancel);
    return false;
  }
  fFIKey = key;
  moveRegistry(fFIKey);
  fModified = false;
  if (TQVFilter *f = filter())
    fPrivateFlag = f->PrivateFlag();
  // The new name has to be in the box before findText can select it.
  fillFilterBox();
  bcFilters->setEditable(false);
  {
    const QSignalBlocker block(bcFilters);
    bcFilters->setCurrentIndex(bcFilters->findText(name));
  }
  updateCommands();
  return true;
}

// Switches between public and private in the window only. The stored filter keeps its flag until
// SaveClick writes it, which is why the change marks the window as modified.
void TfrmFilterView::PrivateClick()
{
  // A click on a checkable action has already turned its mark. It is set back to the real state
  // first, so that each early return below leaves it right.
  command("bbPrivate")->setChecked(fPrivateFlag == QVFilterPrivate);
  if (fFIKey < 1) {
    CustomMessageDlg(tr("The current filter has not been saved."), mtError, mbOK | mbCancel);
    return;
  }
  TQVFilter *f = filter();
  if (!f) {
    CustomMessageDlg(tr("Could not locate filter from unique filter ID: ") + QString::number(fFIKey), mtError,
                     mbOK | mbCancel);
    return;
  }
  // Changing who sees a filter needs the rights that renaming it needs.
  if (!mayModify(f))
    return;
  // Not null here: filter found f through the same filler.
  TQVDBDataFiller *fl = QVListWindows::DataFiller();
  const bool toPrivate = fPrivateFlag != QVFilterPrivate;
  // Tested before the question, so the user is not asked to confirm something that cannot be done.
  if (toPrivate && !TQVFilterStore::CanBePrivate(fl)) {
    CustomMessageDlg(tr("A private filter needs a known user name; this filter stays public."), mtInformation, mbOK);
    return;
  }
  const QString d = QLatin1Char('"') + f->Description() + QLatin1Char('"');
  QString text;
  if (!toPrivate)
    text = tr("Changing a private filter to be a public filter, will make it ") +
           tr("so that all users can see that filter.  Are you sure you want to ") + tr("change the private filter ") +
           d + tr(" to be a public filter?");
  else if (f->Creator() != fl->UserName())
    text = tr("You are not the creator of the ") + d + tr(" public filter.  ") +
           tr("If you change it to be a private filter, only the creator will ") +
           tr("be able to see it.  Are you sure you want to change the ") + d + tr(" public filter to be a private filter?");
  else
    text = tr("Do you want to change the public filter ") + d + tr(" to be a private filter?");
  if (CustomMessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  fPrivateFlag = toPrivate ? QVFilterPrivate : QVFilterPublic;
  fModified = true;
  command("bbPrivate")->setChecked(fPrivateFlag == QVFilterPrivate);
}

// Works on stored filters only. The name is read before the deletion, to remove the entry from the
// box afterwards.
void TfrmFilterView::DeleteFilterClick()
{
  if (fFIKey <= 0 || !fDatamod)
    return;
  const QString name = bcFilters->currentText();
  if (!fDatamod->DeleteFilterByKey(fFIKey))
    return;
  const int index = bcFilters->findText(name);
  if (index >= 0)
    bcFilters->removeItem(index);
  // The filter is gone, so there is nothing left to save.
  fModified = false;
  close();
}

void TfrmFilterView::CloseClick()
{
  if (fModified) {
    const int answer = CustomMessageDlg(
        tr("Filer \"%1\" has been modified.  Do you wish to save your changes?").arg(bcFilters->currentText()),
        mtConfirmation, mbYes | mbNo | mbCancel);
    // Cancel keeps the window and its changes.
    if (answer == mrCancel)
      return;
    // If saving fails or is cancelled, the window stays open so that the changes are not lost. The
    // answer No goes straight on to close.
    if (answer == mrYes && !SaveClick())
      return;
  }
  close();
}

void TfrmFilterView::ExportClick()
{
  if (contactsShown())
    frmMainGridEV->ExportContacts();
  else if (fOppFrame)
    fOppFrame->ExportOpps();
}

void TfrmFilterView::ReportSelectedClick()
{
  // Opportunities and contacts differ in the kind of key passed to the host, klOpps or klContacts,
  // so the two pages are handled apart.
  if (!contactsShown()) {
    if (fOppFrame && fOppFrame->RecordCount() > 0)
      fOppFrame->PrintSelectedOpportunities();
    else if (fOppFrame)
      QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowReportsForKeyList(
          QVListWindows::DataFiller(), QString::number(fOppFrame->OOKey()), klOpps));
    return;
  }
  if (hasRows())
    frmMainGridEV->PrintSelectedContacts();
  else
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowReportsForKeyList(
        QVListWindows::DataFiller(), QString::number(frmMainGridEV->NAKey()), klContacts));
}

// Reports on all the rows, not just the selected ones. The keys go to the host as one text joined
// by commas, for example "12,15,40"; an empty list opens nothing.
void TfrmFilterView::ReportFilterClick()
{
  QStringList keys;
  if (!contactsShown()) {
    if (fOppFrame)
      keys = fOppFrame->AllKeys();
    if (!keys.isEmpty())
      QVListWindows::TellIfNotRun(
          QVOutputHostOrNone().ShowReportsForKeyList(QVListWindows::DataFiller(), keys.join(QLatin1Char(',')), klOpps));
    return;
  }
  if (frmMainGridEV->AllKeys(keys) && !keys.isEmpty())
    QVListWindows::TellIfNotRun(
        QVOutputHostOrNone().ShowReportsForKeyList(QVListWindows::DataFiller(), keys.join(QLatin1Char(',')), klContacts));
}

void TfrmFilterView::DocumentMergeClick()
{
  QStringList keys;
  // The tests run from cheap to dear: AllKeys is asked only when contacts are shown and there are
  // rows. The filter's name is passed along with the keys.
  if (contactsShown() && hasRows() && frmMainGridEV->AllKeys(keys))
    QVListWindows::TellIfNotRun(
        QVOutputHostOrNone().ShowDocumentMergeForKeyList(keys, bcFilters->currentText()));
}

void TfrmFilterView::EmailSelectedClick()
{
  if (contactsShown() && hasRows())
    frmMainGridEV->EmailSelectedContacts();
}

void TfrmFilterView::EmailFilterClick()
{
  // Passes the key of the filter and not those of the rows. A false result brings up the note that
  // email is not available.
  if (contactsShown() && hasRows() && !TQVEmail::DoQVMailFilter(fFIKey))
    CustomMessageDlg(QVListWindows::EmailNotAvailableText(), mtInformation, mbOK);
}

// Shares its host call with MassFaxFilterClick; the last argument is false for email and true for
// fax.
void TfrmFilterView::MassEmailFilterClick()
{
  QStringList keys;
  if (contactsShown() && hasRows() && frmMainGridEV->AllKeys(keys))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, QVListWindows::DataFiller(), false));
}

void TfrmFilterView::MassFaxFilterClick()
{
  QStringList keys;
  if (contactsShown() && hasRows() && frmMainGridEV->AllKeys(keys))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, QVListWindows::DataFiller(), true));
}

// Builds its keys from the filter's text and not from the rows in the grid, so the grid need not
// have any.
void TfrmFilterView::MassEmailMembersClick()
{
  QStringList keys;
  TQVDBDataFiller *f = QVListWindows::DataFiller();
  if (f && !fSQLText.isEmpty() && TQVUtils::GenerateCompanyMembersNAKeyListFromFilter(f, keys, fSQLText))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, f, false));
}

void TfrmFilterView::MassEmailRoleClick()
{
  TQVDBDataFiller *f = QVListWindows::DataFiller();
  int propKey = -1;
  // The order of the tests matters: without a filler or a text the user is not asked for a field.
  // A cancelled choice or a key below 0 ends the command.
  if (!f || fSQLText.isEmpty() ||
      !TfrmSelLP::SelectLinkedPropertyField(
          f, tr("Please select the linked property field which represents the role you ") + tr("wish to email"),
          propKey, this) ||
      propKey < 0)
    return;
  QStringList keys;
  if (TQVUtils::GenerateRoleNAKeyListFromFilter(f, keys, fSQLText, propKey))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, f, false));
}

// The group commands work on contacts. For opportunities the user is told why nothing is copied.
void TfrmFilterView::CopyGroupToGroupClick()
{
  if (!contactsShown()) {
    CustomMessageDlg(tr("This filter is currently set to display ") + QVRecords().DBWordOr(2404, "Opportunities") +
                         QLatin1Char(' ') + tr("which cannot be copied to a group."),
                     mtInformation, mbOK);
    return;
  }
  frmMainGridEV->CopyGroupToGroup();
}

void TfrmFilterView::CopyToCallListClick()
{
  if (!contactsShown()) {
    CustomMessageDlg(tr("This filter is currently set to display ") + QVRecords().DBWordOr(2404, "Opportunities") +
                         QLatin1Char(' ') + tr("which cannot be copied to a Call List."),
                     mtInformation, mbOK);
    return;
  }
  frmMainGridEV->CopyGroupToCallList();
}

void TfrmFilterView::ContentsClick()
{
  // Without a help router the command does nothing.
  if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
    router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Groups and Filters.htm"));
}
