/*
 * Connects the mail client's windows and events to the Quorvane main program: it builds a menu for
 * each explorer window, runs the chosen command and files mail items. Click picks a command by
 * button name, while ItemSend and NewInspector react to the mail client itself. Filing runs in a
 * fixed order: connect, prepare a batch, hand over the items, finalize, then release the
 * automation object held by fMainProgram. ProgramTitle and AddressBookAddUpdate share one data
 * module, and fDBConnected tells whether it is connected. OnDisconnection undoes all of this, and
 * the destructor calls it when the add-in is still connected.
 */
#include "AddIn.h"

#include "AddinEmail.h"
#include "AddinOptions.h"
#include "AddinUI.h"
#include "QVAddinNames.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVDBDataFiller.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVRegistry.h"

#include <QDBusConnectionInterface>
#include <QRandomGenerator>

namespace {
const QString NoEmailSelected = QStringLiteral("No Email is selected");
const QString ImportFailed = QStringLiteral("An error has occurred importing the selected email into Quorvane");
const QString AskSentMail = QStringLiteral("An Email message has just been sent. Would you like to save it in Quorvane?");
const QString NoEventKey = QStringLiteral("Event has been saved, but Outlook message has no event key");
const QString SyncNeedsQuorvane = QStringLiteral("Quorvane needs to be open in order to run the Contact Sync Utility.");
const QString SelectSyncGroupPrompt =
    QStringLiteral("Please select a Quorvane group for use in the Outlook Contact Sync Utility.");
const QString SavingEventFailed = QStringLiteral("Saving Event was unsuccessful");
const QString FolderFull = QStringLiteral(
    "Quorvane could not handle this item because the Outlook folder is full.  This issue must be corrected with "
    "Outlook before Quorvane will work properly in further collaborations. For more information, please contact "
    "Vezmund Support, or visit this issue at the following web site: \n\n"
    "the post office administrator's guide, \"Mailbox size limits\"");

struct TMenuRow
{
  const char *Caption;
  int Type;
  bool BeginGroup;
  const char *Name;
};
// Other methods depend on these texts: Click compares the names, and SelectionChange compares the
// captions of the two "Add Selected Email" rows. A wording changed here has to be changed there
// too, or the button stops reacting.
const TMenuRow MenuRows[] = {
    {"Quorvane", 10, true, ""},
    {"Open Quorvane", 1, false, "Open_QV"},
    {"Add Selected Email to Quorvane", 1, true, "Import_Email"},
    {"Add Selected Email to Opportunity", 1, false, "Opp_Import_Email"},
    {"Address Book Add Update", 1, true, "Add_Update"},
    {"Quorvane Collaboration Options", 1, true, "Options"},
    {"About/Help", 1, true, "About"},
};

// NewInspector compares these by exact match, unlike isMailItem: a class such as "IPM.Note.Custom"
// counts as mail when sent, but its window is not examined when opened.
const QStringList WatchedClasses = {
    QStringLiteral("IPM.Note"), QStringLiteral("IPM.Appointment"), QStringLiteral("IPM.Task"),
    QStringLiteral("IPM.Schedule.Meeting.Request"), QStringLiteral("IPM.Schedule.Meeting.Resp.Pos")};

// A null user means logged out: both values are deleted, so no name of a former session remains.
// Registry errors end here and never reach the connection or disconnection that called.
void writeOLUser(const TOLApiUser *aUser)
{
  try {
    TQVRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(QVAddinKey::OL, aUser != nullptr))
      return;
    if (aUser) {
      reg.WriteString(QVAddinValue::OLName, aUser->Name);
      reg.WriteString(QVAddinValue::OLEmail, aUser->Address);
    } else {
      reg.DeleteValue(QVAddinValue::OLName);
      reg.DeleteValue(QVAddinValue::OLEmail);
    }
  } catch (const ERegistryException &) {
    // The main program then only lacks the mail user's name.
  }
}

// The dot in the prefix matters: "IPM.Note.Custom" is a mail item, "IPM.Notebook" is not.
bool isMailItem(const TOLApiItem &aItem)
{
  return aItem.MessageClass() == QLatin1String("IPM.Note") ||
         aItem.MessageClass().startsWith(QLatin1String("IPM.Note."));
}

} // namespace

// Gives the first button of exactly this name, or null. An empty name finds the pop-up, whose row
// has none. The button stays owned by the explorer.
TAddinOutlookButton *TAddinExplorer::Button(const QString &aName) const
{
  for (const auto &b : fButtons)
    if (b->Name == aName)
      return b.get();
  return nullptr;
}

TqvAddIn::TqvAddIn(QDBusConnection aBus, IQVAddinUI &aUI) : fBus(aBus), fUI(aUI), fMainProgram(aBus, aUI) {}

TqvAddIn::~TqvAddIn()
{
  if (fConnected)
    OnDisconnection();
}

bool TqvAddIn::ClaimInstance(QDBusConnection &aBus)
{
  return aBus.isConnected() && aBus.registerService(QVAddinBus::ProgID);
}

void TqvAddIn::OnConnection(const TOLApiUser &aUser)
{
  fUser = aUser;
  writeOLUser(&fUser);
  fConnected = true;
}

// Destroys every explorer and inspector, so pointers handed out by NewExplorer and NewInspector
// are dead afterwards. fUser keeps its last value; only the registry copy is removed.
void TqvAddIn::OnDisconnection()
{
  fInspectors.clear();
  fExplorers.clear();
  fMainProgram.ReleaseZEB();
  fDatamod.reset();
  // Has to fall together with the data module: while it is true, ProgramTitle and
  // AddressBookAddUpdate dereference fDatamod without a null test.
  fDBConnected = false;
  writeOLUser(nullptr);
  fConnected = false;
}

// The vector holds pointers, so the returned address stays the same when further explorers are
// added. It ends with CloseExplorer or OnDisconnection.
TAddinExplorer *TqvAddIn::NewExplorer()
{
  fExplorers.push_back(std::make_unique<TAddinExplorer>());
  TAddinExplorer *explorer = fExplorers.back().get();
  buildMenu(*explorer);
  // Buttons start enabled; the empty selection turns off the two import commands until something
  // is selected.
  SelectionChange(explorer, {});
  return explorer;
}

void TqvAddIn::buildMenu(TAddinExplorer &aExplorer)
{
  // A menu is built once per explorer; a second pass would append every row again.
  if (!aExplorer.fButtons.empty())
    return;
  for (const TMenuRow &row : MenuRows) {
    auto button = std::make_unique<TAddinOutlookButton>();
    button->Caption = QString::fromLatin1(row.Caption);
    button->Name = QString::fromLatin1(row.Name);
    button->Type = row.Type;
    button->BeginGroup = row.BeginGroup;
    // Captions repeat in each explorer, so a random number from 0 to 2147483646 is added to tell
    // the tags apart.
    button->Tag = button->Caption + QLatin1Char('_') +
                  QString::number(QRandomGenerator::global()->bounded(2147483647));
    button->Explorer = &aExplorer;
    aExplorer.fButtons.push_back(std::move(button));
  }
}

// Compares addresses only, so null or an unknown pointer removes nothing. The explorer's buttons
// go with it.
void TqvAddIn::CloseExplorer(TAddinExplorer *aExplorer)
{
  std::erase_if(fExplorers, [aExplorer](const auto &e) { return e.get() == aExplorer; });
}

void TqvAddIn::SelectionChange(TAddinExplorer *aExplorer, const QList<TOLApiItemPtr> &aSelection)
{
  if (!aExplorer)
    return;
  // Kept for ImportSelection, which reads it when the button is clicked later.
  aExplorer->fSelection = aSelection;
  for (const auto &b : aExplorer->fButtons)
    if (b->Caption.compare(QLatin1String("Add Selected Email to Quorvane"), Qt::CaseInsensitive) == 0 ||
        b->Caption.compare(QLatin1String("Add Selected Email to Opportunity"), Qt::CaseInsensitive) == 0)
      b->Enabled = !aSelection.isEmpty();
}

// The pop-up's empty name matches no branch, so clicking it does nothing. Enabled is not consulted
// here; an import without a selection is caught in ImportSelection. The two import commands differ
// only in the flag they pass, 1 or 0.
void TqvAddIn::Click(const TAddinOutlookButton &aButton)
{
  if (aButton.Name == QLatin1String("Open_QV"))
    OpenQuorvane();
  else if (aButton.Name == QLatin1String("Import_Email") && aButton.Explorer)
    ImportSelection(*aButton.Explorer, 1);
  else if (aButton.Name == QLatin1String("Opp_Import_Email") && aButton.Explorer)
    ImportSelection(*aButton.Explorer, 0);
  else if (aButton.Name == QLatin1String("Add_Update"))
    AddressBookAddUpdate();
  else if (aButton.Name == QLatin1String("Options"))
    ShowOptions();
  else if (aButton.Name == QLatin1String("About"))
    ShowAbout();
}

void TqvAddIn::OpenQuorvane()
{
  fMainProgram.ShowOrStartMainProgram();
}

bool TqvAddIn::connectDatamod(const TQVAddinDBLogin &aLogin, QString &aError)
{
  // The module outlives a failed connection and is used again by the next attempt. The setup
  // function runs only when the module is made, and before it connects, so it must be set before
  // the first command that needs the database.
  if (!fDatamod) {
    fDatamod = std::make_unique<TQVDatamod>();
    if (fDatamodSetup)
      fDatamodSetup(*fDatamod);
  }
  aError = fDatamod->ConnectToDatabase(TQVDatamod::ProviderTypeToString(aLogin.Provider), aLogin.Server,
                                       aLogin.UserName, aLogin.Password, aLogin.DBName, false);
  return aError.isEmpty();
}

// Each failure gives the plain name and leaves fDBConnected false, so the next call tries again.
// After one success the connection is kept until OnDisconnection, and AddressBookAddUpdate uses
// the same one.
QString TqvAddIn::ProgramTitle()
{
  const QString plain = QStringLiteral("Quorvane");
  if (!fDBConnected) {
    if (!fMainProgram.FindMainProgramWindow())
      return plain;
    TQVAddinDBLogin login;
    try {
      TQVZEBObject::Create(fBus)->c_GetCurrentDBConStrEx(login.ProviderName, login.Server, login.UserName,
                                                         login.Password, login.DBName);
    } catch (const EQVAutomationError &) {
      return plain;
    }
    // The main program reports the provider as text; an empty or unknown one is turned down before
    // a connection is tried.
    login.Provider = GetProviderTypeFromString(login.ProviderName);
    QString error;
    if (login.ProviderName.isEmpty() || login.Provider == ptUnknownProvider || !connectDatamod(login, error))
      return plain;
    fDBConnected = true;
  }
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  // Without a filler the mode is cmNone, which ends in the default branch like any mode not
  // listed.
  switch (filler ? QVCollaborationModeFromOption(filler->OptionManager()->OptionByCode(3004)->OptionValue()) : cmNone) {
  case cmGW:
    return QStringLiteral("Quorvane for GroupWise");
  case cmOL:
    return QStringLiteral("Quorvane for Outlook");
  default:
    return plain;
  }
}

void TqvAddIn::AddressBookAddUpdate()
{
  // The sync runs in the add-in's own window, on its own connection to the
  // database the main program has open, with that user's rights.
  try {
    // ProgramTitle may have connected already; then the login step is skipped.
    if (!fDBConnected)
      fDBConnected = fMainProgram.ConnectAddinDatabase(
          [this](const TQVAddinDBLogin &aLogin, QString &aError) { return connectDatamod(aLogin, aError); });
    if (fDBConnected) {
      // Asked even when the database is connected, because that connection is the add-in's own and
      // says nothing about whether the main program still runs. SelectSyncGroup needs it running
      // to offer its groups.
      if (fMainProgram.CheckMainProgramState() == mpsRunning)
        fUI.ShowContactSync(*fDatamod, fOLApp,
                            [this](int &aKey, QString &aName) { return SelectSyncGroup(aKey, aName); });
      else
        fUI.ShowError(SyncNeedsQuorvane);
    }
  } catch (const EQVAutomationError &e) {
    fUI.ShowError(e.Message());
  }
  fMainProgram.ReleaseZEB();
}

bool TqvAddIn::SelectSyncGroup(int &aKey, QString &aName)
{
  // The outputs are preset to "nothing chosen", so they stay defined when the main program is not
  // running. Key 0 with a name counts as a choice; key 5 with an empty name does not.
  aKey = -1;
  aName.clear();
  bool chosen = false;
  try {
    if (fMainProgram.CheckMainProgramState() == mpsRunning) {
      fMainProgram.RequireZEB().c_SelectGroup(SelectSyncGroupPrompt, aKey, aName);
      chosen = aKey >= 0 && !aName.isEmpty();
    }
  } catch (const EQVAutomationError &e) {
    // The window then says a group must be chosen.
    fUI.ShowError(e.Message());
  }
  fMainProgram.ReleaseZEB();
  return chosen;
}

// The dialog works on a local copy, so a cancelled dialog changes nothing. ItemSend loads the
// options anew for each item, so saved changes apply from the next one sent.
void TqvAddIn::ShowOptions()
{
  TQVAddinEmailOptions options = TQVAddinEmailOptions::LoadOrDefaults();
  if (fUI.ShowOptionsDialog(options))
    options.Save();
}

void TqvAddIn::ShowAbout()
{
  fUI.ShowAbout();
}

// A full folder stops the batch, while any other save error is shown and the item is still handed
// over. Automation errors are not caught here; they reach the caller, which then closes the batch.
bool TqvAddIn::handOver(TOLApiItem &aItem)
{
  try {
    aItem.Save();
  } catch (const TQVMailError &e) {
    // The full folder is known only by this phrase in the error text, in any letter case.
    if (e.Text().contains(QLatin1String("folder is full"), Qt::CaseInsensitive)) {
      fUI.ShowError(FolderFull);
      return false;
    }
    fUI.ShowError(QStringLiteral("Error saving email item: ") + e.Text());
  }
  const TQVAddinEmail email = TQVAddinEmail::FromFacts(TQVAddinMailFacts::FromItem(aItem), QDateTime::currentDateTime());
  fMainProgram.RequireZEB().c_AddSingleEmail(email.Incoming, email.NameList, email.EmailList, email.Subject,
                                             email.Body, email.EntryID, email.SendDate, email.AttachmentNameList);
  return true;
}

void TqvAddIn::ImportSelection(TAddinExplorer &aExplorer, int aForContacts)
{
  // Works on a copy, so the count announced to the main program and the items in the loop come
  // from the same list.
  const QList<TOLApiItemPtr> selection = aExplorer.Selection();
  if (selection.isEmpty()) {
    fUI.ShowError(NoEmailSelected);
    return;
  }
  // True only while a batch is open that the normal path has not yet begun to close; closeBatch is
  // called on that basis after an exception.
  bool prepared = false;
  try {
    if (fMainProgram.ConnectMainProgram(true) == mpsRunning) {
      TQVZEBObject &zeb = fMainProgram.RequireZEB();
      // Announces the whole selection in advance. With 3 items and a full folder at the second, 3
      // are announced and 1 is handed over before the batch is finalized.
      zeb.c_PrepareForSingleEmail(aForContacts, int(selection.size()));
      prepared = true;
      for (const TOLApiItemPtr &item : selection)
        if (!handOver(*item))
          break;
      // A batch left open would keep the main program from taking the next
      // one, so it is closed also after a stop.
      prepared = false;
      // The flag is cleared before this call, so a failure in the call itself is reported but not
      // followed by a second finalize.
      zeb.c_FinalizeSingleEmail();
    }
  } catch (const EQVAutomationError &) {
    fUI.ShowError(ImportFailed);
  } catch (const TQVMailError &) {
    fUI.ShowError(ImportFailed);
  }
  if (prepared)
    closeBatch();
  fMainProgram.ReleaseZEB();
}

void TqvAddIn::closeBatch()
{
  // After a failed call the batch is still open in the main program; what
  // was handed over is filed, and the next batch can begin.
  try {
    fMainProgram.RequireZEB().c_FinalizeSingleEmail();
  } catch (const EQVAutomationError &) {
    // The main program is gone; its batch went with it.
  }
}

void TqvAddIn::ItemSend(TOLApiItem &aItem)
{
  if (!isMailItem(aItem))
    return;
  // The user's choice comes first: with "never" the main program is not
  // even started, and it is started only to file.
  const TQVAddinEmailOptions options = TQVAddinEmailOptions::LoadOrDefaults();
  // Option 0 files without asking and 1 asks first; any other value leaves this false and the item
  // is not filed.
  bool file = false;
  if (options.OLHandleImport == 0)
    file = true;
  else if (options.OLHandleImport == 1)
    file = fUI.AskMessageDialog(AskSentMail);
  if (!file)
    return;
  bool prepared = false;
  try {
    if (fMainProgram.ConnectMainProgram(false) == mpsRunning) {
      TQVZEBObject &zeb = fMainProgram.RequireZEB();
      zeb.c_PrepareForSingleEmail(1, 1);
      prepared = true;
      // The result is not needed: with a single item there is no later one to hold back, and the
      // batch is finalized either way.
      handOver(aItem);
      prepared = false;
      zeb.c_FinalizeSingleEmail();
      markAfterSend();
    }
  } catch (const EQVAutomationError &e) {
    fUI.ShowError(ImportFailed + QStringLiteral(": ") + e.Message());
  } catch (const TQVMailError &e) {
    fUI.ShowError(ImportFailed + QStringLiteral(": ") + e.Text());
  }
  if (prepared)
    closeBatch();
  fMainProgram.ReleaseZEB();
}

// Works on the newest inspector, the last one NewInspector added, and drops it at the end whatever
// the outcome, even after a mail error. Pointers to that inspector are dead afterwards.
void TqvAddIn::markAfterSend()
{
  if (fInspectors.empty())
    return;
  try {
    const TOLApiItemPtr item = fInspectors.back()->Item();
    if (item) {
      TOLCustomMsgInfoRec info;
      info.ReadFrom(*item);
      if (!info.QVGUID.isEmpty() && !info.QVDB.isEmpty()) {
        // A missing event key property reads as 0, so it also counts as not saved.
        if (info.OpportunityEventKey < 1) {
          fUI.ShowMessage(SavingEventFailed);
        } else {
          // This is the flag ReadFrom turns into Saved; with it NewInspector goes on to contact
          // the main program when the item is opened again.
          item->AddUserProperty(QStringLiteral("VZQVHasBeenSaved"), QStringLiteral("1"));
          try {
            item->Save();
          } catch (const TQVMailError &e) {
            if (e.Text().contains(QLatin1String("folder is full"), Qt::CaseInsensitive))
              fUI.ShowError(FolderFull);
          }
        }
      }
    }
  } catch (const TQVMailError &) {
  }
  fInspectors.pop_back();
}

TAddinInspector *TqvAddIn::NewInspector(const TOLApiItemPtr &aItem)
{
  // Added before any check, so windows of unwatched classes are counted and closed like the
  // others, and every return below hands back a valid inspector.
  fInspectors.push_back(std::make_unique<TAddinInspector>(aItem));
  TAddinInspector *inspector = fInspectors.back().get();
  if (!aItem || !WatchedClasses.contains(aItem->MessageClass()))
    return inspector;
  try {
    TOLCustomMsgInfoRec info;
    info.ReadFrom(*aItem);
    // Only an item with both identifiers and the saved flag goes further. The early returns need
    // no ReleaseZEB, because nothing has been connected yet.
    if (info.QVGUID.isEmpty() || info.QVDB.isEmpty() || !info.Saved)
      return inspector;
    if (info.OpportunityEventKey == 0) {
      fUI.ShowMessage(NoEventKey);
      return inspector;
    }
    if (fMainProgram.ConnectMainProgram(true) == mpsRunning)
      fMainProgram.RequireZEB().c_ProcessOLCmd(13, 0, aItem->EntryID(), info.QVGUID, info.QVDB,
                                               info.OpportunityKey);
  } catch (const EQVAutomationError &) {
  } catch (const TQVMailError &) {
  }
  fMainProgram.ReleaseZEB();
  return inspector;
}

void TqvAddIn::CloseInspector(TAddinInspector *aInspector)
{
  std::erase_if(fInspectors, [aInspector](const auto &i) { return i.get() == aInspector; });
}
