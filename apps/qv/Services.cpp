#include "Services.h"

// The interfaces the layers below ask the program through
#include "IQVCollaborationHost.h"
#include "IQVContactsHost.h"
#include "IQVDatabaseHost.h"
#include "IQVListsHost.h"
#include "IQVMailHost.h"
#include "IQVOutputHost.h"
#include "IQVShellHost.h"
#include "IQVSyncHost.h"

#include "CU.h"
#include "ContactHistoryRules.h"
#include "DBCreationWiz.h"
#include "DMUMain.h"
#include "ContactDisplay.h"
#include "ContactHistoryDisplay.h"
#include "ContactSharedLists.h"
#include "ContactWindowServices.h"
#include "DisplaySelectList.h"
#include "FilterView.h"
#include "FullAdd.h"
#include "GroupPickers.h"
#include "GroupSelection.h"
#include "GroupView.h"
#include "HistoryNote.h"
#include "HistoryNoteEntries.h"
#include "MassMailer.h"
#include "EmailCore.h"
#include "QVMassMailRun.h"
#include "MainGridEVFrame.h"
#include "OppGridEV.h"
#include "OppMassUpdate.h"
#include "OutputWindowServices.h"
#include "PlaceReceiveCall.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridModel.h"
#include "QVDateTime.h"
#include "QVHistory.h"
#include "QVDatamodWindows.h"
#include "QVMain.h"
#include "QVMainCommands.h"
#include "QVOptions.h"
#include "QVPrompterDlg.h"
#include "QVRegRdr.h"
#include "QVTapiDataMod.h"
#include "Records.h"
#include "QVDialler.h"
#include "VZUtils.h"
#include "QVQueuedCommands.h"
#include "EditDbList.h"
#include "GoRemoteWizard.h"
#include "GwAddrBookSync.h"
#include "OLContactSync.h"
#include "RemoteSyncWizard.h"
#include "ScanDetachedDB.h"
#include "QuickAdd.h"
#include "QuickView.h"
// The team's post office
#include "OpenWindowLists.h"
#include "UserPostOffice.h"
#include "PostOfficeWindows.h"
#include "QVCollaboration.h"
#include "AskGwMailDialog.h"
// The automation service
#include "QVCOMObj.h"
#include "ImportEmailWindow.h"
#include "ImportGWEmail.h"
#include "ScheduleWindows.h"
#include "ReceiveEmail.h"
#include "SendEmail.h"
#include "WhileOutWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QPointer>

namespace
{
// The program's own connection to the session bus, for its automation
// service.
QString automationBusName()
{
  return QStringLiteral("qv-automation");
}

// The filter result window's opportunities output is the opportunity grid
// frame, run on the filter's own FROM and WHERE texts.
class TOppFilterFrame : public IQVOppFilterFrame
{
public:
  explicit TOppFilterFrame(QWidget *aParent) : fFrame(new TfrmOppGridEV(*QVDatamod(), QVRecords(), aParent)) {}
  QWidget *Widget() override { return fFrame; }
  void SetFilterSQL(const QString &aFrom, const QString &aWhere) override { fFrame->RunQuickFilter(aFrom, aWhere); }
  void ActivateDBComps() override { fFrame->ActivateDBComps(); }
  int RecordCount() override { return fFrame->RecordCount(); }
  int OOKey() override { return fFrame->OOKey(); }
  QStringList AllKeys() override
  {
    QStringList keys;
    if (fFrame->Model())
      fFrame->Model()->AllKeys({QStringLiteral("OO_KEY")}, keys);
    return keys;
  }
  QString LastSQLText() override { return fFrame->Model() ? fFrame->Model()->SQL() : QString(); }
  void ExportOpps() override { fFrame->ExportOpps(); }
  void PrintSelectedOpportunities() override { fFrame->PrintSelectedOpportunities(); }

private:
  TfrmOppGridEV *fFrame; // owned by its parent widget
};

// What the libraries below ask of qv, one interface each, all answered
// here by the window or service that does it: the compiler names any member
// left out. Members that two interfaces share (opening a contact, the
// group picker, the Outlook contact sync) are answered once.
class TQVProgramHost final : public IQVDatabaseHost,
                             public IQVCollaborationHost,
                             public IQVSyncHost,
                             public IQVListsHost,
                             public IQVContactsHost,
                             public IQVOutputHost,
                             public IQVShellHost,
                             public IQVMailHost
{
public:
  // The telephony module, once the main window stands (nullptr before).
  TQVTapi *Tapi = nullptr;
  // The post office's windows: its commands and the items it shows.
  TQVPostOfficeWindows *PostOfficeWindows = nullptr;
  // The main window, once it stands: the sync wizards switch its database.
  QPointer<TfrmQVMain> MainWindow;

  // Contacts, as the main window, the contact tabs, the opportunity grid,
  // the contact utilities and collaboration's windows open them.
  void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) override
  {
    ::OpenContact(aNAKey, aTabName, aOOKey);
  }
  // The main grids' connections go before their database closes.
  void CloseDataSets() override { TfrmMainGridEV::ReleaseAllConnections(); }

  // The post office's commands and the items and folders it shows.
  TGWCommandTarget *MailCommandTarget() override { return PostOfficeWindows; }
  TOLDisplay *MailDisplay() override { return PostOfficeWindows; }

  // The lists' windows.
  void OpenGroupView(int aGRKey) override { ::OpenGroupView(aGRKey); }
  bool FrontGroupView(int aGRKey) override { return ::FrontGroupView(aGRKey); }
  void ShowFilterViewByKey(int aFIKey) override { ::ShowFilterViewByKey(aFIKey); }
  bool FrontFilterView(int aFIKey) override { return ::FrontFilterView(aFIKey); }
  void OpenCallListView(int aCLKey) override { ::OpenCallListView(aCLKey); }
  bool FrontCallListView(int aCLKey) override { return ::FrontCallListView(aCLKey); }
  void ShowFilterViewForNewFilter(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                                  TQVFilterOutput aOutput, TQVFilterType aType) override
  {
    ::ShowFilterViewForNewFilter(aSQLText, aSQLData, aSQLEnglish, aOutput, aType);
  }
  void ShowFilterViewForFilter(int aFIKey, const QString &aSQLText, const QString &aSQLData, TQVFilterOutput aOutput,
                               TQVFilterType aType, const QString &aSQLEnglish) override
  {
    ::ShowFilterViewForFilter(aFIKey, aSQLText, aSQLData, aOutput, aType, aSQLEnglish);
  }
  TQVOppGridView *CreateOppGridView(QWidget *aParent) override
  {
    return new TfrmOppGridEV(*QVDatamod(), QVRecords(), aParent);
  }

  // The contact windows and dialogs the lists and the main window open.
  bool QuickAddContact(TQVContactType aType) override { return QVContactWindows::QuickAddContact(aType); }
  bool ShowGroupSelection(int aNAKey) override { return QVContactWindows::ShowGroupSelection(aNAKey); }
  bool ShowAddNewPhone(int aNAKey) override { return QVContactWindows::ShowAddNewPhone(aNAKey); }
  bool DisplayAddNewEmail(int aNAKey) override { return QVContactWindows::DisplayAddNewEmail(aNAKey); }
  TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText) override
  {
    return QVContactWindows::SelectContactPhoneWithDesc(aNAKey, aPhoneText);
  }
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override
  {
    return QVContactWindows::ShowPlaceReceiveCall(aNAKey, aType, aPhoneText);
  }
  bool DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone) override
  {
    return QVContactWindows::DialContact(Tapi, aNAKey, aCountryCode, aAreaCode, aPhone);
  }
  bool DialContactChoosingPhone(int aNAKey) override
  {
    return QVContactWindows::DialContactChoosingPhone(Tapi, aNAKey);
  }
  bool DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc) override
  {
    return QVContactWindows::DialOpp(Tapi, aNAKey, aOOKey, aOppDesc);
  }
  TQVPickResult SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc) override
  {
    return QVContactWindows::SelectContactPhone(aNAKey, aPhoneText, aWithDesc);
  }
  TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aPhoneText) override
  {
    return QVContactWindows::SelectMemberPhone(aNAKey, aMemberName, aMemberKey, aPhoneText);
  }
  bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                  const QString &aOppDesc, const QString &aCalleeName,
                                  const QString &aPhoneText) override
  {
    return QVContactWindows::ShowPlaceReceiveCallForOpp(aType, aNAKey, aOOKey, aCalleeNAKey, aOppDesc, aCalleeName,
                                                        aPhoneText);
  }
  TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName, const QString &aDisplayName,
                                                int &aHIKey, QString &aSubject, const QString &aPhoneText) override
  {
    return QVContactWindows::ShowPlaceReceiveCallForCallList(aNAKey, aCallListName, aDisplayName, aHIKey, aSubject,
                                                             aPhoneText);
  }
  bool ShowContactSummary(int aNAKey) override { return QVContactWindows::ShowContactSummary(aNAKey); }
  bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aSource) override
  {
    return QVContactWindows::ShowContactMerge(aNAKeys, aFiller, aSource);
  }
  // Membership by the data layer's rules.
  bool AddContactToGroup(int aNAKey, int aGRKey) override { return QVListsAddContactToGroup(aNAKey, aGRKey); }
  bool AddContactToCallListNoSecurity(int aNAKey, int aCLKey) override
  {
    return QVListsAddContactToCallListNoSecurity(aNAKey, aCLKey);
  }
  TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey) override
  {
    return QVContactWindows::ShowQuickFilterSaveAsGroup(aGRKey);
  }
  TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                            bool &aVisibleToAll) override
  {
    return QVContactWindows::ShowQuickFilterSaveAsFilter(aTaken, aDescription, aVisibleToAll);
  }
  TQVPickResult PickOppTemplates(QList<int> &aOTKeys) override { return QVContactWindows::PickOppTemplates(aOTKeys); }
  bool ImportOpportunityData(int aNAKey) override { return QVContactWindows::ImportOpportunityData(aNAKey); }
  bool CreateOppImportTemplate() override { return QVContactWindows::CreateOppImportTemplate(); }

  // The contact tabs' and the opportunity grid's windows.
  void ShowOppMassUpdate(const QList<QPair<int, int>> &aPairs) override { ::ShowOppMassUpdate(aPairs); }
  // A stored call of the history tab opens in the call form.
  bool ShowCallFormForHistory(TQVHistory &aEntry) override { return ShowPlaceReceiveCallForHistory(aEntry); }
  // Dialling's phone choices and call forms.
  bool SelectContactPhoneParts(int aNAKey, QString &aCountryCode, QString &aAreaCode, QString &aPhone) override
  {
    return QVContactWindows::SelectContactPhoneParts(aNAKey, aCountryCode, aAreaCode, aPhone);
  }
  bool SelectMemberPhoneParts(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aCountryCode,
                              QString &aAreaCode, QString &aPhone) override
  {
    return QVContactWindows::SelectMemberPhoneParts(aNAKey, aMemberName, aMemberKey, aCountryCode, aAreaCode,
                                                    aPhone);
  }
  void ShowPlaceCall(int aNAKey, const QString &aPhoneText) override
  {
    QVContactWindows::ShowPlaceCall(aNAKey, aPhoneText);
  }
  void ShowPlaceOppCall(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aContactName,
                        const QString &aPhoneText) override
  {
    QVContactWindows::ShowPlaceOppCall(aNAKey, aOOKey, aOppDesc, aContactName, aPhoneText);
  }

  // Output's windows.
  bool ShowDocumentMergeForContact(int aNAKey) override { return QVOutputWindows::ShowDocumentMergeForContact(aNAKey); }
  bool ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption) override
  {
    return QVOutputWindows::ShowDocumentMergeForKeyList(aNAKeys, aSourceCaption);
  }
  bool ShowDocumentMergeForGroup(int aGRKey) override { return QVOutputWindows::ShowDocumentMergeForGroup(aGRKey); }
  bool ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey) override
  {
    return QVOutputWindows::ShowDocumentMergeForOpportunity(aOOKey, aNAKey);
  }
  bool ShowDocumentMergeForOpportunities(const TDblStrList &aPairs) override
  {
    return QVOutputWindows::ShowDocumentMergeForOpportunities(aPairs);
  }
  bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode) override
  {
    return QVOutputWindows::ShowMassMailerForKeyList(aNAKeys, aFiller, aFaxMode);
  }
  bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode) override
  {
    return QVOutputWindows::ShowMassMailerForGroup(aGRKey, aFiller, aFaxMode);
  }
  bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller) override
  {
    return QVOutputWindows::ShowMassMailerForCallList(aCLKey, aFiller);
  }
  bool ShowExportWizardForContacts(const QStringList &aNAKeys) override
  {
    return QVOutputWindows::ShowExportWizardForContacts(aNAKeys);
  }
  bool ShowExportWizardForOpportunities(const QStringList &aOOKeys) override
  {
    return QVOutputWindows::ShowExportWizardForOpportunities(aOOKeys);
  }
  bool ShowExportWizardForHistories(const QStringList &aNAKeys) override
  {
    return QVOutputWindows::ShowExportWizardForHistories(aNAKeys);
  }
  bool ShowReportExplorer(TQVDBDataFiller *aFiller) override { return QVOutputWindows::ShowReportExplorer(aFiller); }
  bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode) override
  {
    return QVOutputWindows::ShowReportsForKeyList(aFiller, aKeysCommaText, aMode);
  }
  bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                  const QString &aMessage) override
  {
    return QVOutputWindows::ShowContactResultsForLists(aKeys, aNames, aCaption, aMessage);
  }
  bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF) override
  {
    return QVOutputWindows::ShowRichTextDialog(aCaption, aReadOnly, aRTF);
  }
  // The document merge's history note is the contact windows' note form;
  // the merge saves one copy per merged record.
  bool AskDMUHistoryNote(TQVHistory &aHistory, bool) override
  {
    THistoryNoteValues values;
    if (!AskHistoryNoteValues(QString(), values))
      return false;
    aHistory.SetSubject(values.Subject);
    aHistory.HistNote()->SetNote(values.Note);
    aHistory.SetHistType(htNote);
    TQVDatamod *datamod = QVDatamod();
    aHistory.SetCreator(datamod && datamod->DataFiller()
                            ? TContactHistoryRules::CreatorIdentity(*datamod->DataFiller())
                            : QVCreatorName());
    aHistory.SetDate(values.DateVisible ? values.Date : QVDateTime::Now());
    aHistory.SetUseHistDate(values.DateVisible);
    return true;
  }
  // The mass mailer's "Configure Settings": the options at their e-mail page.
  bool ShowMassMailerOptions() override { return ShowOptionsAtTab(QStringLiteral("Email"), QString()); }

  // The main window's commands.
  bool QuickAdd(int aConType) override { return ::QuickAddContact(aConType); }
  bool FullAdd(int aConType) override { return ShowFullAdd(aConType); }
  bool AddHistoryNote(int aNAKey) override { return ShowHistoryNote(aNAKey); }
  // The filter result window's opportunities output is the opportunity grid
  // frame, run on the filter's own FROM and WHERE texts.
  std::unique_ptr<IQVOppFilterFrame> CreateOppFilterFrame(QWidget *aParent) override
  {
    return std::make_unique<TOppFilterFrame>(aParent);
  }

  // The options dialog: the group and filter pickers, the telephony's
  // devices, and what the open database's mail system allows, also while
  // that mail system cannot be reached.
  bool PickDefaultGF(TDefaultGFMode &aMode, int &aKey) override
  {
    TQVDatamod *datamod = QVDatamod();
    return datamod && SelectDefaultGroupFilter(*datamod, aMode, aKey);
  }
  QString DefaultGFName(TDefaultGFMode aMode, int aKey) override { return DefaultGroupFilterName(aMode, aKey); }
  bool PickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain) override
  {
    return SelectGroupShowAgain(aGroupKey, aPrompt, aShowAgain);
  }
  QString GroupName(int aGroupKey) override { return GroupNameOfKey(aGroupKey); }
  bool CanSelectTapiDevice() override { return Tapi != nullptr; }
  bool SelectTapiDevice(QString &aDevice) override
  {
    if (!Tapi)
      return false;
    const QStringList devices = Tapi->DeviceNames();
    const int chosen = SelectFromList(QCoreApplication::translate("qv", "Select Device"),
                                      QCoreApplication::translate("qv", "Please select the device to dial with."),
                                      true, devices, true);
    if (chosen < 0)
      return false;
    aDevice = devices.value(chosen);
    return true;
  }
  bool GroupWiseMode() override
  {
    const TQVCollaboration *c = TQVCollaboration::Current();
    return c && c->WantedMode() == cmGW;
  }
  bool OutlookMode() override
  {
    const TQVCollaboration *c = TQVCollaboration::Current();
    return c && c->WantedMode() == cmOL;
  }

  // The database layer's list picker.
  int PickFromList(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                   bool aShowCancel) override
  {
    return SelectFromList(aCaption, aMessage, true, aItems, aShowCancel);
  }

  // Collaboration: the forms of GroupWise mode, the user's own tasks,
  // appointments and call-backs.
  bool ShowScheduleTask(int aNAKey) override { return ShowScheduleTaskWindow(aNAKey); }
  bool ShowScheduleAppt(int aNAKey) override { return ShowScheduleApptWindow(aNAKey); }
  bool ShowScheduleCallback(int aNAKey) override { return ShowScheduleCallbackWindow(aNAKey); }
  bool ShowScheduleTaskForOpp(int aNAKey, int aOOKey) override { return ShowScheduleTaskWindow(aNAKey, aOOKey); }
  bool ShowScheduleApptForOpp(int aNAKey, int aOOKey) override { return ShowScheduleApptWindow(aNAKey, aOOKey); }
  bool OpenScheduledTask(const std::shared_ptr<TQVTask> &aTask) override { return OpenScheduledTaskWindow(aTask); }
  bool OpenScheduledAppt(const std::shared_ptr<TQVTask> &aTask) override { return OpenScheduledApptWindow(aTask); }
  bool OpenScheduledCallback(const std::shared_ptr<TQVTask> &aTask) override
  {
    return OpenScheduledCallbackWindow(aTask);
  }
  bool ShowReceivedTask(const std::shared_ptr<TQVTask> &aTask) override { return ShowReceivedTaskWindow(aTask); }
  bool ShowReceivedAppt(const std::shared_ptr<TQVTask> &aTask) override { return ShowReceivedApptWindow(aTask); }
  bool ShowReceivedCallback(const std::shared_ptr<TQVTask> &aTask) override
  {
    return ShowReceivedCallbackWindow(aTask);
  }
  bool ShowAssignTask(int aNAKey) override { return ShowAssignTaskWindow(aNAKey); }
  bool ShowAssignAppt(int aNAKey) override { return ShowAssignApptWindow(aNAKey); }
  bool ShowAssignCallback(int aNAKey) override { return ShowAssignCallbackWindow(aNAKey); }
  bool ShowAssignTaskForOpp(int aNAKey, int aOOKey) override { return ShowAssignTaskWindow(aNAKey, aOOKey); }
  bool ShowAssignApptForOpp(int aNAKey, int aOOKey) override { return ShowAssignApptWindow(aNAKey, aOOKey); }
  bool ShowNoteReminder(int aNAKey) override { return ShowNoteReminderWindow(aNAKey); }
  bool ShowWhileOut(int aNAKey) override { return ShowWhileOutWindow(aNAKey); }
  bool ShowNoteForTask(const std::shared_ptr<TQVTask> &aTask) override { return ShowNoteForTaskWindow(aTask); }
  bool ShowWhileOutMessage(const QString &aMsgId) override { return ShowWhileOutMessageWindow(aMsgId); }
  bool ShowWhileOutForHistory(int aHIKey) override { return ShowWhileOutForHistoryWindow(aHIKey); }

  // The program's own e-mail windows.
  bool ShowSendEmail() override { return ::ShowSendEmail(); }
  bool ShowSendEmailToContact(int aNAKey, int aOOKey) override { return ::ShowSendEmailToContact(aNAKey, aOOKey); }
  bool ShowSendEmailToKeys(const QStringList &aNAKeys) override { return ::ShowSendEmailToKeys(aNAKeys); }
  bool ShowSendEmailToAddresses(const TDblStrList &aPairs, int aOOKey) override
  {
    return ::ShowSendEmailToAddresses(aPairs, aOOKey);
  }
  bool ShowSendEmailToGroup(int aGRKey) override { return ::ShowSendEmailToGroup(aGRKey); }
  bool ShowSendEmailToCallList(int aCLKey) override { return ::ShowSendEmailToCallList(aCLKey); }
  // A received mail's window is one of the open items while it stands.
  bool ShowReceivedEmail(const QString &aMsgId) override
  {
    if (FindOpenItem(aMsgId))
      return true;
    TfrmReceiveEmail *window = ShowReceivedEmailWindow(aMsgId);
    if (!aMsgId.isEmpty()) {
      AddOpenItem(aMsgId, window);
      // Not through this host: the window may outlive the program's services.
      QObject::connect(window, &QObject::destroyed, [aMsgId] {
        if (TTaskList *open = QVOpenWindowLists().TaskList)
          open->RemoveTaskByKey(aMsgId);
      });
    }
    return true;
  }

  bool AskMailDialog(bool &aUseMailSystem, bool &aDoNotAsk) override
  {
    const TQVCollaboration *c = TQVCollaboration::Current();
    return ::AskMailDialog(aUseMailSystem, aDoNotAsk, c && c->Mode() == cmOL);
  }
  bool ChooseCallPhone(int aNAKey, QString &aPhoneText) override
  {
    return QVContactWindows::SelectContactPhoneWithDesc(aNAKey, aPhoneText) == qprOK;
  }
  bool PlaceCall(int aNAKey, const QString &aPhoneText) override
  {
    return QVContactWindows::ShowPlaceReceiveCall(aNAKey, prctPlace, aPhoneText);
  }

  // Items opened from the mail system are kept in the main window's list
  // of open items, so that opening one again brings its window forward.
  bool FindOpenItem(const QString &aMsgId) override
  {
    TTaskList *tasks = QVOpenWindowLists().TaskList;
    return tasks && tasks->FindTask(aMsgId);
  }
  void AddOpenItem(const QString &aMsgId, QObject *aWindow) override
  {
    TTaskList *tasks = QVOpenWindowLists().TaskList;
    if (auto *window = qobject_cast<QWidget *>(aWindow); tasks && window)
      tasks->AddTask(aMsgId, window);
  }
  void RemoveOpenItem(const QString &aMsgId) override
  {
    if (TTaskList *tasks = QVOpenWindowLists().TaskList)
      tasks->RemoveTaskByKey(aMsgId);
  }

  // Filing e-mail: the "Email Import" window hosts the imports and, while
  // an Outlook batch is open, the main window cannot change the database
  // under it; the batch group of an import is chosen here.
  void ShowGWImport(std::unique_ptr<TQVEmailImport> aImport) override { ShowGWImportWindow(std::move(aImport)); }
  bool OpenOLBatch(TQVEmailImport *aBatch) override { return OpenOLBatchWindow(aBatch); }
  bool ShowOLManualPage(TQVEmailImport *aBatch) override { return ShowOLManualPageWindow(aBatch); }
  void SetDatabaseCommandsEnabled(bool aEnabled) override
  {
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *main = qobject_cast<TfrmQVMain *>(top))
        for (QAction *a : {main->bbNewDatabase, main->bbOpenDatabase, main->bsiReopenDatabase->menuAction()})
          if (a)
            a->setEnabled(aEnabled);
  }
  bool PickOpportunity(int &aOOKey, const QString &aAddresses) override
  {
    return PickOpportunityWindow(aOOKey, aAddresses);
  }
  bool PickImportGroup(int &aGroupKey, const QString &aPrompt) override { return SelectGroup(aGroupKey, aPrompt); }
  bool QuickAddContactGetKey(int aConType, int &aKey) override { return ::QuickAddContactGetKey(aConType, aKey); }

  // The contact-folder sync of the Outlook add-in chooses its group here.
  bool PickGroupWithName(const QString &aPrompt, int &aGroupKey, QString &aGroupName) override
  {
    return SelectGroupWithName(aPrompt, aGroupKey, aGroupName);
  }

  // Mail to outside addresses leaves through the SMTP server the options
  // name for mail, the mass mailer's.
  QString OutsideMailServer() override { return TQVMassMailSettings::Read().Smtp.Host; }
  bool SendOutsideMail(const QString &aFrom, const QStringList &aTo, const QByteArray &aMessage,
                       QString &aError) override
  {
    TQVSmtpClient client(TQVMassMailSettings::Read().Smtp);
    for (const QString &to : aTo)
      if (!client.Send(aFrom, to, aMessage)) {
        aError = client.LastError();
        return false;
      }
    return true;
  }

  // Sync: remote copies, the list of databases and the address-book and
  // contact-folder windows of "Address Book Add / Update".
  bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                            QString &aPassword) override
  {
    return ShowDBCreationWizardWindow(aProvider, aServer, aUserName, aDBName, aPassword);
  }
  void ShowEditDbList() override { ShowEditDbListWindow(); }
  void ShowScanDetachedDB() override { ShowScanDetachedDBWindow(); }
  void ShowGoRemoteWizard() override { ShowGoRemoteWizardWindow(); }
  void ShowRemoteSyncWizard() override { ShowRemoteSyncWizardWindow(); }
  bool OpenRegisteredDatabase(const QString &aRegName) override
  {
    return MainWindow && MainWindow->SwitchToRegisteredDatabase(aRegName);
  }
  void ShowGwAddrBookSync() override { ShowGwAddrBookSyncWindow(); }
  // Also the automation service's "Address Book Add / Update".
  bool ShowOutlookContactSync() override { return ShowOutlookContactSyncWindow(); }
};
} // namespace

struct TQVProgramServices::TParts
{
  TQVProgramHost Host;
  TQVPrompterDlg Prompter;
  TQVCollaborationQueueTarget QueuedCommands;
  TQVQuickViewPicker ContactPicker;
  std::unique_ptr<TQVDatamodWindows> DatamodWindows;
  // The dialling codes and the states live as long as the main window;
  // each database brings its own states.
  TContactSharedLists ContactLists;
  TQVDatamod *Datamod = nullptr;
  // Dialling: the desktop's phone program, through the telephony module
  // made once the main window stands.
  TQVDesktopDialler Dialler;
  std::unique_ptr<TQVTapi> Tapi;
  // The post office: its login window and the windows its commands open.
  std::unique_ptr<TQVPostOfficeLoginPrompt> PostOfficeLogin;
  std::unique_ptr<TQVPostOfficeWindows> PostOfficeWindows;
  // The automation service on the session bus.
  std::unique_ptr<TZEB> Automation;
};

TQVProgramServices::TQVProgramServices() : f(std::make_unique<TParts>())
{
  QVSetPrompter(&f->Prompter);
  QVSetDatabaseHost(&f->Host);
  QVSetSyncHost(&f->Host);
  // The team's post office, from the user's settings; a login the user
  // accepts is remembered (with the password only when asked to).
  {
    f->PostOfficeLogin = QVInstallUserPostOffice();
    f->PostOfficeWindows = std::make_unique<TQVPostOfficeWindows>(
        [] { return TGW::Account(); },
        [](const QString &aClass, const QString &aMsgId) {
          TQVEmail::ProcessGWOpenCommand(aClass.toUpper(), aMsgId);
          return true;
        });
    f->Host.PostOfficeWindows = f->PostOfficeWindows.get();
  }
  QVSetMailHost(&f->Host);
  QVSetCollaborationHost(&f->Host);
  QVSetListsHost(&f->Host);
  QVSetContactsHost(&f->Host);
  QVSetOutputHost(&f->Host);
  QVSetShellHost(&f->Host);
  QVSetContactPicker(&f->ContactPicker);
}

TQVProgramServices::~TQVProgramServices()
{
  if (f->Datamod) {
    if (f->Datamod->UI() == f->DatamodWindows.get())
      f->Datamod->SetUI(nullptr);
  }
  f->Automation.reset();
  QDBusConnection::disconnectFromBus(automationBusName());
  TGW::Logout();
  QVSetPostOfficeAccess({});
  if (QVMailHost() == &f->Host)
    QVSetMailHost(nullptr);
  if (QVContactPicker() == &f->ContactPicker)
    QVSetContactPicker(nullptr);
  if (QVPrompter() == &f->Prompter)
    QVSetPrompter(nullptr);
  if (QVDatabaseHost() == &f->Host)
    QVSetDatabaseHost(nullptr);
  if (QVSyncHost() == &f->Host)
    QVSetSyncHost(nullptr);
  if (QVCollaborationHost() == &f->Host)
    QVSetCollaborationHost(nullptr);
  if (QVListsHost() == &f->Host)
    QVSetListsHost(nullptr);
  if (QVContactsHost() == &f->Host)
    QVSetContactsHost(nullptr);
  if (QVOutputHost() == &f->Host)
    QVSetOutputHost(nullptr);
  if (QVShellHost() == &f->Host)
    QVSetShellHost(nullptr);
  f->Host.Tapi = nullptr;
  f->Host.MainWindow = nullptr;
  f->Host.PostOfficeWindows = nullptr;
}

void TQVProgramServices::InstallDatamod(TQVDatamod &aDatamod)
{
  if (!f->DatamodWindows)
    f->DatamodWindows = std::make_unique<TQVDatamodWindows>();
  f->Datamod = &aDatamod;
  aDatamod.SetUI(f->DatamodWindows.get());
}

void TQVProgramServices::InstallMainWindow(TfrmQVMain &aWindow, TQVDatamod &aDatamod)
{
  aWindow.SetQueuedCommandTarget(&f->QueuedCommands);
  // The telephony module reads "Options\TAPI" each time it dials, so
  // that a change in the options dialog counts at once.
  if (!f->Tapi) {
    f->Tapi = std::make_unique<TQVTapi>(TQVTapiSettings(), &f->Dialler);
    f->Tapi->SetSettingsSource([] {
      TQVRegRdr regRdr;
      return TQVTapiSettings::FromRegRdr(regRdr);
    });
    // Dialling and the options dialog's choice among its devices.
    f->Host.Tapi = f->Tapi.get();
  }
  f->Host.MainWindow = &aWindow;
  // Other programs reach the running instance through the session bus;
  // without a bus the program runs on, only unreachable from outside.
  if (!f->Automation) {
    f->Automation = std::make_unique<TZEB>();
    // Offered once the main window has opened the last database: a program
    // that found the service while the database was still opening would
    // hand over mail that nothing takes.
    TZEB *automation = f->Automation.get();
    const auto offer = [automation] {
      QString error;
      // The address is read at each start of the service: the bus library
      // keeps the first one it read for the whole process.
      const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
      const QDBusConnection bus =
          address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, automationBusName())
                            : QDBusConnection::connectToBus(address, automationBusName());
      if (!automation->Register(bus, error))
        qWarning("%s", qUtf8Printable(error));
    };
    if (aWindow.isVisible())
      offer();
    else
      QObject::connect(&aWindow, &TfrmQVMain::FormShown, automation, offer, Qt::SingleShotConnection);
  }
  TContactSharedLists *lists = &f->ContactLists;
  QObject::connect(&aWindow, &TfrmQVMain::DatabaseOpened, &aWindow, [&aDatamod, lists] {
    lists->Reload(aDatamod.DataFiller() ? aDatamod.DataFiller()->OptionManager() : nullptr);
  });
}

TZEB *TQVProgramServices::Automation() const
{
  return f->Automation.get();
}

TQVTapi *TQVProgramServices::Tapi() const
{
  return f->Tapi.get();
}
