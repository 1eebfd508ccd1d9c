/*
 * Carries out the group window's commands for reports, export, mail, copying and help. Work on the
 * selected rows, the export and the copy commands are passed straight to the grid frame. Work on
 * the whole group starts from fGRKey, which is either handed on as it is or first turned into a
 * list of contact keys. Reports, document merge and mass mailing then go through the output host,
 * whose result is given to TellIfNotRun.
 */
#include "GroupView.h"

#include "FormGeometry.h"
#include "Animate.h"
#include "CU.h"
#include "ContactDrop.h"
#include "CustomMsg.h"
#include "GroupPickers.h"
#include "CallListView.h"
#include "HelpRouter.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "QVGroup.h"
#include "QVGroupDrop.h"
#include "QVGroupManager.h"
#include "QVMain.h"
#include "QVMainState.h"
#include "IQVOutputHost.h"
#include "QVFilter.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "SelLP.h"
#include "ShellSettingsNames.h"
#include "VZFormRegRdr.h"
#include "VZRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

// -- Output ------------------------------------------------------------------------

void TfrmGroupView::ExportClick()
{
  frmMainGridEV->ExportContacts();
}

void TfrmGroupView::ReportSelectedClick()
{
  if (hasRows())
    frmMainGridEV->PrintSelectedContacts();
}

void TfrmGroupView::ReportGroupClick()
{
  QStringList keys;
  // The tests run left to right, so fDatamod is checked before it is used, and a key list that
  // cannot be built ends the command without a message. The host takes one comma-separated text
  // here: keys 12 and 15 go out as "12,15".
  if (hasRows() && fDatamod && fDatamod->GenerateNAKeyListFromGRKey(keys, fGRKey))
    QVListWindows::TellIfNotRun(
        QVOutputHostOrNone().ShowReportsForKeyList(QVListWindows::DataFiller(), keys.join(QLatin1Char(',')), klContacts));
}

void TfrmGroupView::DocumentMergeClick()
{
  QStringList keys;
  if (hasRows() && fDatamod && fDatamod->GenerateNAKeyListFromGRKey(keys, fGRKey))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowDocumentMergeForKeyList(keys, pedGroups->currentText()));
}

void TfrmGroupView::EmailSelectedClick()
{
  if (hasRows())
    frmMainGridEV->EmailSelectedContacts();
}

void TfrmGroupView::EmailGroupClick()
{
  // The mail call runs only when the group has rows, so an empty group gives neither a mail nor
  // the message; the message means that DoQVMailGroup returned false.
  if (hasRows() && !TQVEmail::DoQVMailGroup(fGRKey))
    CustomMessageDlg(QVListWindows::EmailNotAvailableText(), mtInformation, mbOK);
}

void TfrmGroupView::MassEmailGroupClick()
{
  if (hasRows())
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForGroup(fGRKey, QVListWindows::DataFiller(), false));
}

void TfrmGroupView::MassFaxGroupClick()
{
  // Fax and e-mail share this host call; the last argument is true for fax and false for e-mail.
  if (hasRows())
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForGroup(fGRKey, QVListWindows::DataFiller(), true));
}

void TfrmGroupView::MassEmailMembersClick()
{
  QStringList keys;
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  // The group's rows are not checked here; whether the mailer opens depends on the filler and on
  // the key list being built.
  if (filler && TQVUtils::GenerateCompanyMembersNAKeyListFromGRKey(filler, keys, fGRKey))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, filler, false));
}

void TfrmGroupView::MassEmailRoleClick()
{
  TQVDBDataFiller *filler = QVListWindows::DataFiller();
  // The picker returns true with -1 when it is closed with OK and no row is focused, so the key
  // has to be tested as well as the result.
  int propKey = -1;
  if (!filler ||
      !TfrmSelLP::SelectLinkedPropertyField(filler,
                                            tr("Please select the linked property field which represents the role you ") +
                                                tr("wish to email"),
                                            propKey, this) ||
      propKey < 0)
    return;
  QStringList keys;
  if (TQVUtils::GenerateRoleNAKeyListFromGRKey(filler, keys, fGRKey, propKey))
    QVListWindows::TellIfNotRun(QVOutputHostOrNone().ShowMassMailerForKeyList(keys, filler, false));
}

void TfrmGroupView::CopyGroupToGroupClick()
{
  frmMainGridEV->CopyGroupToGroup();
}

void TfrmGroupView::CopyGroupToCallListClick()
{
  frmMainGridEV->CopyGroupToCallList();
}

void TfrmGroupView::ContentsClick()
{
  if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
    router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Groups and Filters.htm"));
}
