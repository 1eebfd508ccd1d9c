/*
 * Files e-mail from a GroupWise mailbox or from Outlook as history rows of contacts and
 * opportunities. A mail's id is checked, an earlier import is looked for, its people are matched
 * to contacts, a history is built and the rows are written in one transaction. GroupWise imports
 * start from a list of ids and read the messages themselves; Outlook mails are pushed in through
 * AddOLEmail between PrepareOLEmailImport and FinalizeOLEmailImport. Automatic modes file at once,
 * manual ones wait for the choice made in the view, and the lists gathered on the way are shown at
 * the end.
 */
#include "ImportGWEmail.h"

#include "IQVCollaborationHost.h"

#include "CU.h"
#include "GW.h"
#include "LogFile.h"
#include "QVDBAccess.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVEmail.h"
#include "QVDataModule.h"
#include "QVHistory.h"
#include "QVLogs.h"
#include "QVOpportunity.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVRegistry.h"
#include "QVSecurity.h"
#include "QVSettingsNames.h"
#include "QVUtils.h"
#include "Records.h"
#include "WinUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// The widest message id the history columns hold.
constexpr int kMsgInfoWidth = 254;

TQVEmailImport::TFileOpener &fileOpener()
{
  static TQVEmailImport::TFileOpener opener = [](const QString &aPath) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
  };
  return opener;
}

TQVEmailImport::TLauncher &launcher()
{
  static TQVEmailImport::TLauncher launch = [](const QString &aProgram, const QStringList &aArguments) {
    return QProcess::startDetached(aProgram, aArguments);
  };
  return launch;
}

// The one Outlook batch still taking e-mails: empty before PrepareOLEmailImport and again once
// FinalizeOLEmailImport has moved it to the finished ones.
std::unique_ptr<TQVEmailImport> &openBatch()
{
  static std::unique_ptr<TQVEmailImport> batch;
  return batch;
}

// Finalized batches whose window still works through them.
std::vector<std::unique_ptr<TQVEmailImport>> &finishedBatches()
{
  static std::vector<std::unique_ptr<TQVEmailImport>> batches;
  return batches;
}

QString directoryName(TQVDBDataFiller *aFiller)
{
  IQVFillerRights *rights = aFiller ? aFiller->RightsModel() : nullptr;
  return rights ? rights->LDAPDN(aFiller->QVLDAPCon()) : QString();
}

// Splits text into lines with or without carriage returns. Empty lines at the end are dropped but
// those in between stay, since names and addresses are paired by position: A, a blank line, B and
// a final line break give three entries, the second one empty.
QStringList lines(const QString &aText)
{
  QStringList out = aText.split(QLatin1Char('\n'));
  for (QString &l : out)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  while (!out.isEmpty() && out.last().isEmpty())
    out.removeLast();
  return out;
}

int readOption(TQVRegistry &aReg, const QString &aName, int aDefault)
{
  try {
    return aReg.ValueExists(aName) ? aReg.ReadInteger(aName) : aDefault;
  } catch (...) {
    // A value of another type is as good as missing.
    return aDefault;
  }
}

// Wanted only when option 3200 exists and is set; a missing filler, option manager or option
// counts as no.
bool batchGroupWanted(TQVDBDataFiller *aFiller)
{
  TQVOptionManager *options = aFiller ? aFiller->OptionManager() : nullptr;
  TQVOption *option = options ? options->OptionByCode(3200) : nullptr;
  return option && option->BooleanValue();
}

} // namespace

TQVEmailImportOptions &EmailImportOptions()
{
  static TQVEmailImportOptions options;
  return options;
}

// Fills only the options of the given mode; the others keep what they had. A value that is missing
// or unreadable gets the default of a freshly made options object, as do all of them when the key
// cannot be opened. Any mode but cmOL, cmNone included, reads the GroupWise set.
void ReadEmailImportOptions(TQVCollaborationMode aMode)
{
  TQVEmailImportOptions &o = EmailImportOptions();
  const TQVEmailImportOptions defaults;
  TQVRegistry reg;
  const bool open = reg.OpenKeyReadOnly(QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsEmail);
  auto read = [&](const char *aName, int aDefault) {
    return open ? readOption(reg, QLatin1String(aName), aDefault) : aDefault;
  };
  if (aMode == cmOL) {
    o.OLAddContacts = read("OL Add Contacts", defaults.OLAddContacts);
    o.OLAddOpportunities = read("OL Add Opportunities", defaults.OLAddOpportunities);
    o.OLPromptCreation = read("OL Prompt Creation", defaults.OLPromptCreation);
    o.OLHandleImport = read("OL Handle Import", defaults.OLHandleImport);
  } else {
    o.GWPromptCreation = read("GW Prompt Creation", defaults.GWPromptCreation);
    o.GWHandleImport = read("GW Handle Import", defaults.GWHandleImport);
    o.GWAddContacts = read("GW Add Contacts", defaults.GWAddContacts);
    o.GWAddOpportunities = read("GW Add Opportunities", defaults.GWAddOpportunities);
  }
}

// --- The post-office message ---------------------------------------------------------

TQVPostOfficeGWMessage::TQVPostOfficeGWMessage(TGWApiMessagePtr aMessage, const TQVMailboxSnapshot *aMailboxes)
{
  if (!aMessage)
    return;
  TQVPostOffice *po = aMessage->Account() ? aMessage->Account()->Store()->PostOffice.get() : nullptr;
  // A snapshot of another post office could name the wrong mailbox, so it is ignored and the
  // lookups go to the message's own post office.
  if (aMailboxes && aMailboxes->PostOffice() != po)
    aMailboxes = nullptr;
  const auto findMailbox = [&](const QString &aText, TQVMailboxInfo &aBox) {
    return aMailboxes ? aMailboxes->Find(aText, aBox) : po && po->FindMailbox(aText, aBox);
  };
  if (aMessage->BoxType() == mboxIncoming) {
    TQVMailboxInfo box;
    // With no snapshot the message resolves its sender itself; with one, the sender is looked up
    // there, and when not found fSender stays empty for the fallbacks below.
    if (!aMailboxes)
      fSender = aMessage->Sender();
    else if (!aMessage->Item().Sender.isEmpty() && findMailbox(aMessage->Item().Sender, box))
      fSender = {box.Address, box.DisplayName};
  } else if (aMessage->Account()) {
    fSender = aMessage->Account()->Owner();
  }
  // Name and address are filled separately, so a mailbox that gave only one of them still takes
  // the other from the message's own From fields.
  if (fSender.DisplayName.isEmpty())
    fSender.DisplayName = aMessage->Item().FromText;
  if (fSender.EmailAddress.isEmpty())
    fSender.EmailAddress = aMessage->Item().FromAddress;
  for (const TQVMailRecipient &r : aMessage->Item().Recipients) {
    TGWApiOwner entry{r.Address, r.DisplayName};
    // Mail inside the post office is addressed by login; the contacts know
    // the mailbox's address.
    TQVMailboxInfo box;
    // An address holding @ is kept as it is; only a bare login is looked up, and a login no
    // mailbox answers to stays unchanged. The recipient's own display name wins over the
    // mailbox's.
    if (!r.Address.contains(QLatin1Char('@')) && findMailbox(r.Address, box)) {
      entry.EmailAddress = box.Address;
      if (entry.DisplayName.isEmpty())
        entry.DisplayName = box.DisplayName;
    }
    fRecipients << entry;
  }
}

// --- Hooks -------------------------------------------------------------------------

void TQVEmailImport::SetFileOpener(TFileOpener aOpener)
{
  fileOpener() = std::move(aOpener);
}

void TQVEmailImport::SetLauncher(TLauncher aLauncher)
{
  launcher() = std::move(aLauncher);
}

bool TQVEmailImport::SelectOpportunity(int &aOOKey, const QString &aAddresses)
{
  IQVCollaborationHost *host = QVCollaborationHost();
  return host && host->PickOpportunity(aOOKey, aAddresses);
}

QString TQVEmailImport::ImportLogPath()
{
  return QVLogFolder() + QStringLiteral("EmailImport.vzl");
}

QString TQVEmailImport::ErrorLogFolder()
{
  return QVLogFolder() + QStringLiteral("EmailImport/");
}

// --- The import --------------------------------------------------------------------

TQVEmailImport::TQVEmailImport(TEIMode aMode, TQVDatamod *aDatamod) : fEIMode(aMode), fDatamod(aDatamod) {}

TQVEmailImport::~TQVEmailImport() = default;

TQVDBDataFiller *TQVEmailImport::filler() const
{
  return fDatamod ? fDatamod->DataFiller() : nullptr;
}

QString TQVEmailImport::creator() const
{
  return QVRecords().MailUserName;
}

void TQVEmailImport::CreateRightNotice()
{
  TQVDBDataFiller *f = filler();
  // Shown before the import and only to a user without write rights on contacts; it changes
  // nothing, and the import goes on.
  if (!f || TQVSecurity::GetWrite(f->AreaRights(TQVRightsArea::Contacts)))
    return;
  QVMessageDlg(tr("The current user, \"%1\" has not been given access to create new contacts.  Since the GroupWise "
                  "email import feature creates new contacts when an owner for the selected email could not be "
                  "found, your use of this feature will be restricted to adding email to existing contacts.")
                   .arg(directoryName(f)),
               TQVMsgDlgType::mtInformation, {mrOk});
}

// Sets the two groups a run works with. The security group is handed on when new contacts are
// created; the batch group is asked for only when the connection has no security, option 3200 is
// on and a host can show the picker.
void TQVEmailImport::AskBatchQuestions(bool aSecurityGroup, bool aBatchGroup)
{
  TQVDBDataFiller *f = filler();
  if (!f)
    return;
  if (aSecurityGroup)
    fSecurityGroupKey = TCU::GetSecurityImportEmailGroup(f);
  IQVCollaborationHost *host = QVCollaborationHost();
  if (aBatchGroup && !f->DBConnection()->Security() && batchGroupWanted(f) && host) {
    // The picker works on a copy, so a cancelled choice cannot alter the kept key.
    int key = fGroupMembershipSelectorKey;
    if (host->PickImportGroup(key, tr("A batch of emails is about to imported into Quorvane.  If you want all the "
                                   "contacts associated with this batch of emails to be made a member of a group, "
                                   "please select a group now, otherwise click Cancel.")))
      fGroupMembershipSelectorKey = key;
  }
}

void TQVEmailImport::JoinBatchGroup(int aNAKey)
{
  TQVDBDataFiller *f = filler();
  // Called with whatever key the contact search gave: a negative one, or a run without a chosen
  // group, does nothing.
  if (!f || aNAKey < 0 || fGroupMembershipSelectorKey < 0 || !batchGroupWanted(f))
    return;
  TQVUtils::AddContactToGroupNoSecurity(f->DBConnection(), f, aNAKey, fGroupMembershipSelectorKey);
}

bool TQVEmailImport::AlreadyImported(const QString &aMsgId, bool aOpportunity)
{
  // Contacts and opportunities keep their message ids in different tables, so a mail filed for a
  // contact can still be filed to an opportunity. Without a data module the answer is no.
  if (!fDatamod)
    return false;
  return aOpportunity ? fDatamod->FoundGWMsgID(QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_MSGINFO"),
                                               aMsgId)
                      : fDatamod->FoundGWMsgID(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_MSGINFO"), aMsgId);
}

// Gives a contact that lacks a primary mailing or e-mail address its first address in that role,
// saving only when something changed.
void TQVEmailImport::repairPrimaries(int aNAKey)
{
  TQVDBDataFiller *f = filler();
  // Most contacts have both primaries: one statement asks for both, and
  // the contact is loaded only when one is missing.
  const auto have = f->DBConnection()->ExecuteSQL(
      QStringLiteral("select count(distinct PR_TYPE) as N from QV_PRIMARY where PR_NA_KEY = %1 and PR_TYPE in (%2, %3)")
          .arg(aNAKey)
          .arg(int(ptPrimaryMailingAddress))
          .arg(int(ptPrimaryEmail)));
  // Distinct types are counted, so 2 means both are there; two rows of one type count as 1. A
  // failed query falls through to loading the contact, which then decides.
  if (have->ExecSuccess && have->DataSet()->First() && have->DataSet()->FieldByName(QStringLiteral("N")).AsInteger() == 2)
    return;
  std::unique_ptr<TQVContactData> contact = f->FillContactDataByKey(aNAKey, foAddress, 0, 0);
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(contact.get());
  if (!withAddresses)
    return;
  TQVAddressList *addresses = withAddresses->Addresses();
  if (addresses->Count() == 0)
    return;
  bool changed = false;
  if (!addresses->PrimAddress()) {
    addresses->SetPrimAddress(addresses->GetAddress(0));
    changed = true;
  }
  if (!addresses->PrimEmail()) {
    addresses->SetPrimEmail(addresses->GetAddress(0));
    changed = true;
  }
  if (changed)
    f->SaveItem(contact.get());
}

// Finds the one contact a mail belongs to, or -1. A single match counts only with modify rights;
// several matches go to aErrorLog for the user to settle; no match creates a contact, after a
// question when the mode's option asks for it. An exception ends as -1, so one bad mail does not
// stop a run.
int TQVEmailImport::FindTargetContact(const QString &aDisplayName, const QString &aEmail, const QString &aSubject,
                                      QStringList &aErrorLog)
{
  TQVDBDataFiller *f = filler();
  if (!f)
    return -1;
  int key = -1;
  try {
    TDblStrList found;
    switch (fDatamod->FindTargetContacts(aEmail, aDisplayName, &found, true)) {
    case qvcsSingle: {
      key = found.GetItem(1, 0).toInt();
      if (TQVSecurity::GetModify(f->ItemRights(QStringLiteral("QV_NAME"), key))) {
        repairPrimaries(key);
      } else {
        // A refusal leaves two traces: the entry with the reason, and fLogCreated, which makes
        // showClosingLists() offer the log.
        TQVEmailImportLog().WriteLogEntry(
            aDisplayName, aEmail, aSubject,
            tr("The email could not be imported because the current user, \"%1\" has not been given modify access "
               "to the owner of this email.")
                .arg(directoryName(f)));
        key = -1;
        fLogCreated = true;
      }
      break;
    }
    case qvcsMultiple:
      TQVDatamod::AddContactListToLog(aSubject, aEmail, aErrorLog, found);
      break;
    case qvcsNone: {
      const TQVEmailImportOptions &o = EmailImportOptions();
      const TQVCollaboration *c = TQVCollaboration::Current();
      const bool ask = (c && c->Mode() == cmOL) ? o.OLPromptCreation == 1 : o.GWPromptCreation == 1;
      if (ask && QVMessageDlg(tr("Create new entry for \"%1\"?").arg(aDisplayName), TQVMsgDlgType::mtConfirmation,
                              {mrYes, mrNo}) != mrYes)
        break;
      TCU::CreateContact(f, aDisplayName, aEmail, aSubject, fSecurityGroupKey, key, fLogCreated);
      break;
    }
    }
  } catch (...) {
    key = -1;
  }
  return key;
}

// Builds the note in a fixed order: the optional From and To block, the body, then the
// attachments. With two attachments the end reads "Attachments: 2" followed by one name per line;
// with none, a closing sentence says so.
QString TQVEmailImport::NoteText(bool aWithFromTo, const QString &aFromName, const QString &aFromEmail,
                                 const QStringList &aToNames, const QStringList &aToEmails, const QString &aBody,
                                 const QStringList &aAttachments)
{
  QString text;
  if (aWithFromTo) {
    text += QStringLiteral("From: \t") + aFromName + QStringLiteral(" (") + aFromEmail + QStringLiteral(")") + kCRLF;
    text += QStringLiteral("To: ");
    // The names lead the pairing; a name without an address gets empty brackets, because value()
    // returns an empty text past the end of the list.
    for (int i = 0; i < aToNames.size(); ++i)
      text += QStringLiteral("\t") + aToNames.at(i) + QStringLiteral(" (") + aToEmails.value(i) +
              QStringLiteral(")") + kCRLF;
    text += kCRLF;
  }
  text += QStringLiteral("Email Body: ") + kCRLF + kCRLF + aBody;
  if (aAttachments.isEmpty()) {
    text += kCRLF + QStringLiteral("End of message -- no attachments.");
  } else {
    text += kCRLF + QStringLiteral("Attachments: ") + QString::number(aAttachments.size());
    for (const QString &a : aAttachments)
      text += kCRLF + a;
  }
  return text;
}

// The id goes into a history column and is later compared to detect a repeated import, so it must
// be stored whole. An empty id, one with a control character or one that is too long is refused
// with the reason: 254 characters pass, 255 do not.
bool TQVEmailImport::ValidMsgId(const QString &aId, QString &aReason)
{
  if (aId.isEmpty()) {
    aReason = tr("The email has no message id.");
    return false;
  }
  if (aId.size() > kMsgInfoWidth) {
    aReason = tr("The message id is longer than %1 characters.").arg(kMsgInfoWidth);
    return false;
  }
  for (const QChar c : aId)
    if (c.category() == QChar::Other_Control) {
      aReason = tr("The message id \"%1\" holds a line break or another control character.")
                    .arg(QString(aId).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                             .replace(QLatin1Char('\r'), QStringLiteral("\\r")));
      return false;
    }
  return true;
}

// Reads a date with an optional time, split at the first blank. Text of blanks only gives the
// current moment and true; a date alone gets midnight; a date or time that cannot be read gives
// false and leaves aValue alone.
bool TQVEmailImport::ReadSendDate(const QString &aText, TDateTime &aValue)
{
  const QString text = aText.trimmed();
  if (text.isEmpty()) {
    aValue = QVDateTime::Now();
    return true;
  }
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  const QString datePart = blank < 0 ? text : text.left(blank);
  const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
  const QDate date = QVDateTime::ReadShortDate(datePart);
  if (!date.isValid())
    return false;
  QTime time(0, 0);
  if (!timePart.isEmpty()) {
    const QLocale locale;
    time = locale.toTime(timePart, QLocale::ShortFormat);
    if (!time.isValid())
      time = locale.toTime(timePart, QLocale::LongFormat);
    // Fixed patterns follow the user's locale formats and are tried until one fits: for "14:05",
    // if the locale cannot read it, HH:mm:ss fails and HH:mm gives 14:05:00.
    for (const char *pattern : {"HH:mm:ss", "HH:mm", "h:mm:ss AP", "h:mm AP"})
      if (!time.isValid())
        time = QTime::fromString(timePart, QLatin1String(pattern));
    if (!time.isValid())
      return false;
  }
  aValue = QVDateTime::FromQDateTime(QDateTime(date, time));
  return true;
}

// --- Filing ------------------------------------------------------------------------

TQVEmailImport::TFiled TQVEmailImport::inTransaction(const QString &aMsgId, bool aOpportunity,
                                                     const std::function<bool()> &aSave)
{
  // Wraps aSave in one transaction; aSave returns false to take everything back. After a failure a
  // second look for the id tells a duplicate from a real failure, so callers can distinguish
  // fdAlreadyImported from fdFailed.
  TQVDBDataFiller *f = filler();
  TQVADOConnection *con = f ? f->DBConnection() : nullptr;
  if (!con || !con->BeginTrans())
    return fdFailed;
  // Another window may have filed it since it was shown: the test is made
  // again where the rows are written, so that only one of them files it.
  if (AlreadyImported(aMsgId, aOpportunity)) {
    con->RollbackTrans();
    return fdAlreadyImported;
  }
  if (!aSave()) {
    con->RollbackTrans();
    return filedMeanwhile(aMsgId, aOpportunity) ? fdAlreadyImported : fdFailed;
  }
  if (con->CommitTrans())
    return fdFiled;
  return filedMeanwhile(aMsgId, aOpportunity) ? fdAlreadyImported : fdFailed;
}

bool TQVEmailImport::filedMeanwhile(const QString &aMsgId, bool aOpportunity)
{
  // Another program filing the same mailbox (the user's add-in, a second
  // workstation) wrote the mail between the test above and this program's
  // rows: the engine refused them on the key of contact and mail. What
  // the other program committed is read now, outside the transaction.
  TQVDBDataFiller *f = filler();
  TQVADOConnection *con = f ? f->DBConnection() : nullptr;
  return con && !con->InTransaction() && AlreadyImported(aMsgId, aOpportunity);
}

// Files one history for several contacts, all or nothing except for refused rights. With contacts
// 5, 7 and 9 where 7 may not be modified, 5 and 9 are filed; if saving 9 fails although it may be
// modified, 5 is taken back too.
TQVEmailImport::TFiled TQVEmailImport::FileForContacts(TQVHistory &aHistory, const QStringList &aNAKeys)
{
  if (aNAKeys.isEmpty())
    return fdRefused;
  bool anySaved = false;
  const TFiled result = inTransaction(aHistory.MsgInfo(), false, [&] {
    // Refusals for rights go to the security log and leave the others
    // filed; a save that fails takes the whole e-mail back.
    for (const QString &key : aNAKeys) {
      if (TCU::CreateHistoryEvent(filler(), {key}, &aHistory) > 0)
        anySaved = true;
      else if (TQVSecurity::GetModify(filler()->ItemRights(QStringLiteral("QV_NAME"), key.toInt())))
        return false;
    }
    return true;
  });
  // The transaction ended well but holds no rows, because each contact was refused.
  if (result == fdFiled && !anySaved)
    return fdRefused;
  return result;
}

// Files for one contact. Rights are tested before the transaction opens, so a refusal writes a log
// entry and touches no row.
TQVEmailImport::TFiled TQVEmailImport::SaveForContact(TQVHistory &aHistory, int aNAKey)
{
  TQVDBDataFiller *f = filler();
  if (!f || aNAKey < 0)
    return fdRefused;
  if (!TQVSecurity::GetModify(f->ItemRights(QStringLiteral("QV_NAME"), aNAKey))) {
    TQVEmailImportLog().WriteLogEntry(
        QString(), QString(), aHistory.Subject(),
        tr("The email could not be imported because the current user, \"%1\" has not been given modify access to "
           "the owner of this email.")
            .arg(directoryName(f)));
    fLogCreated = true;
    return fdRefused;
  }
  return inTransaction(aHistory.MsgInfo(), false, [&] {
    aHistory.SetOwnerDBKey(aNAKey);
    return f->SaveItem(&aHistory);
  });
}

// The opportunity's row is saved first, then the same history for its contacts, all in one
// transaction. Keys below 0, from people no contact was found for, and repeats are dropped: 4, -1,
// 4, 8 becomes 4 and 8.
TQVEmailImport::TFiled TQVEmailImport::FileToOpportunity(TQVHistory &aOppHistory, int aOOKey,
                                                         const QList<int> &aContactKeys)
{
  TQVDBDataFiller *f = filler();
  if (!f || aOOKey < 0)
    return fdRefused;
  return inTransaction(aOppHistory.MsgInfo(), true, [&] {
    aOppHistory.SetOwnerDBKey(aOOKey);
    if (!f->SaveItem(&aOppHistory))
      return false;
    QStringList keys;
    for (int k : aContactKeys)
      if (k >= 0 && !keys.contains(QString::number(k)))
        keys << QString::number(k);
    if (!keys.isEmpty()) {
      int refused = 0;
      TCU::CreateHistoryEvent(f, keys, &aOppHistory, &refused);
    }
    // The contacts' part is judged by the transaction: if it is no longer open after them, the
    // filing counts as failed.
    return f->DBConnection()->TransactionLevel() > 0;
  });
}

// --- GroupWise ---------------------------------------------------------------------

void TQVEmailImport::SetGWList(const QStringList &aIds, const QString &aOwnerEmail)
{
  fGWMesgIDList = aIds;
  fOwnerEmailAddress = aOwnerEmail;
}

// An owner address means the ids belong to another mailbox, which is read by proxy only. Otherwise
// the current collaboration is asked first and the plain session second; nullptr when neither has
// the message.
TGWApiMessagePtr TQVEmailImport::ReadGWMessage(const QString &aId)
{
  if (!fOwnerEmailAddress.isEmpty())
    return TGW::GetGWMessageFromProxy(aId, fOwnerEmailAddress);
  TGWApiMessagePtr message;
  TQVCollaboration *c = TQVCollaboration::Current();
  if (c && c->GetEmailFromID(aId, QString(), &message))
    return message;
  return TGW::GetGWMessage(aId);
}

void TQVEmailImport::buildHistory(TQVHistory &aHistory, const TGWApiMessagePtr &aMessage)
{
  buildHistory(aHistory, aMessage, messageNames(aMessage));
}

TQVPostOfficeGWMessage TQVEmailImport::messageNames(const TGWApiMessagePtr &aMessage)
{
  // A run names the same few hundred mailboxes over and over: they are
  // read once, on its first mail.
  TQVPostOffice *po = aMessage && aMessage->Account() ? aMessage->Account()->Store()->PostOffice.get() : nullptr;
  // The snapshot is taken again when a message comes from another post office, because names from
  // the first would not fit.
  if (po && (!fMailboxes || fMailboxes->PostOffice() != po))
    fMailboxes = std::make_unique<TQVMailboxSnapshot>(po);
  return TQVPostOfficeGWMessage(aMessage, fMailboxes.get());
}

void TQVEmailImport::buildHistory(TQVHistory &aHistory, const TGWApiMessagePtr &aMessage,
                                  const TQVPostOfficeGWMessage &names)
{
  QString fromName, fromEmail;
  fDatamod->GetNameEmailFromGWMsg(names, fromName, fromEmail);
  QStringList toNames, toEmails;
  fDatamod->GetRecipNamesEmailsFromGWMsg(names, toNames, toEmails);
  QStringList attachments;
  for (const TQVMailAttachment &a : aMessage->Item().Attachments)
    attachments << (a.DisplayName.isEmpty() ? a.FileName : a.DisplayName);
  aHistory.SetHistType(TGW::IsEmailIncoming(aMessage) ? htEmailReceived : htEmailSent);
  aHistory.SetCreator(creator());
  aHistory.SetDate(QVDateTime::FromQDateTime(aMessage->Item().CreationDate));
  aHistory.SetUseHistDate(true);
  aHistory.SetSubject(aMessage->Item().Subject);
  // This id is what AlreadyImported() later looks for.
  aHistory.SetMsgInfo(aMessage->MessageId());
  aHistory.HistNote()->SetNote(NoteText(true, fromName, fromEmail, toNames, toEmails, aMessage->Item().PlainText,
                                        attachments));
}

// The people a mail is filed for: its sender when it came in, else its
// recipients.
void TQVEmailImport::counterparts(const TGWApiMessagePtr &aMessage, const TQVPostOfficeGWMessage &aNames,
                                  QStringList &aPeople, QStringList &aEmails)
{
  if (TGW::IsEmailIncoming(aMessage)) {
    QString name, email;
    fDatamod->GetNameEmailFromGWMsg(aNames, name, email);
    aPeople << name;
    aEmails << email;
  } else {
    fDatamod->GetRecipNamesEmailsFromGWMsg(aNames, aPeople, aEmails);
  }
}

// Files one message without asking for a target. A received mail goes to its sender's contact
// alone; a sent one goes to each recipient's contact, once per contact even when two addresses
// lead to the same one.
void TQVEmailImport::fileGWAuto(const TGWApiMessagePtr &aMessage)
{
  // The sender's and recipients' mailboxes are resolved once per message.
  const TQVPostOfficeGWMessage names = messageNames(aMessage);
  TQVHistory history;
  buildHistory(history, aMessage, names);
  if (TGW::IsEmailIncoming(aMessage)) {
    QString name, email;
    fDatamod->GetNameEmailFromGWMsg(names, name, email);
    const int key = FindTargetContact(name, email, history.Subject(), fErrorLog);
    JoinBatchGroup(key);
    if (key >= 0)
      SaveForContact(history, key);
    return;
  }
  QStringList toNames, toEmails;
  fDatamod->GetRecipNamesEmailsFromGWMsg(names, toNames, toEmails);
  QStringList keys;
  for (int i = 0; i < toNames.size(); ++i) {
    const int key = FindTargetContact(toNames.at(i), toEmails.value(i), history.Subject(), fErrorLog);
    if (key >= 0 && !keys.contains(QString::number(key)))
      keys << QString::number(key);
    JoinBatchGroup(key);
  }
  FileForContacts(history, keys);
}

// Works through the ids from first to last, sorting each into one of four ends: refused for its
// id, already imported, not retrieved, or handed to fileGWAuto(). The questions come first because
// their answers apply to the whole run, and the lists are shown only after the last mail.
void TQVEmailImport::RunGWAuto()
{
  AskBatchQuestions(true, true);
  QStringList notRetrieved;
  const int total = int(fGWMesgIDList.size());
  for (int i = 0; i < total; ++i) {
    const QString &id = fGWMesgIDList.at(i);
    if (fView) {
      fView->SetProgress(i + 1, total);
      fView->SetTask(tr("Importing Email..."));
    }
    QString reason;
    if (!ValidMsgId(id, reason)) {
      fRefusedList << reason;
      continue;
    }
    if (AlreadyImported(id, false)) {
      const TGWApiMessagePtr message = ReadGWMessage(id);
      if (message)
        fImportedList << QStringLiteral("Created: ") + QVDateTime::ShortDateText(message->Item().CreationDate.date()) +
                             QStringLiteral("\t Subject: ") + message->Item().Subject;
      else
        fImportedList << QStringLiteral("Unknown Email");
      continue;
    }
    const TGWApiMessagePtr message = ReadGWMessage(id);
    if (!message) {
      notRetrieved << id;
      continue;
    }
    if (fView)
      fView->ShowGWEmail(message);
    fileGWAuto(message);
  }
  offerErrorLog();
  showClosingLists(notRetrieved);
  if (fView)
    fView->AutoRunFinished();
}

// Puts the message at aIndex on the page. When the user skips a missing or imported one,
// NextGWEmail() calls back here for the following message, so the returned state describes aIndex
// while the page and fManCurGWMsg may already be further on.
TQVEmailImport::TGWState TQVEmailImport::ShowGWEmail(int aIndex)
{
  if (aIndex < 0 || aIndex >= fGWMesgIDList.size())
    return gwNotRetrieved;
  if (fView)
    fView->SetProgress(aIndex + 1, int(fGWMesgIDList.size()));
  const QString id = fGWMesgIDList.at(aIndex);
  QString reason;
  fManCurGWMsg = ValidMsgId(id, reason) ? ReadGWMessage(id) : nullptr;
  const bool opp = fEIMode == eiGWManualOpps;
  if (!fManCurGWMsg) {
    if (fView)
      fView->SetTargetsEnabled(false);
    if (QVMessageDlg(tr("The current email appears to be invalid.  Would you like to skip to the next email?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
      NextGWEmail();
    return gwNotRetrieved;
  }
  if (fView)
    fView->ShowGWEmail(fManCurGWMsg);
  if (AlreadyImported(id, opp)) {
    if (fView)
      fView->SetTargetsEnabled(false);
    if (QVMessageDlg(tr("The current email has already been imported.  Would you like to skip to the next email?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
      NextGWEmail();
    return gwAlreadyImported;
  }
  const TQVPostOfficeGWMessage names = messageNames(fManCurGWMsg);
  if (fView)
    fView->SetTargetsEnabled(true);
  // An opportunity is narrowed down by addresses, so the view gets a filter; for contacts it gets
  // the matched targets. A mail sent to x and y gives the filter "x,y".
  if (opp) {
    QString filter;
    if (TGW::IsEmailIncoming(fManCurGWMsg)) {
      QString name;
      fDatamod->GetNameEmailFromGWMsg(names, name, filter);
    } else {
      QStringList toNames, toEmails;
      fDatamod->GetRecipNamesEmailsFromGWMsg(names, toNames, toEmails);
      filter = toEmails.join(QLatin1Char(','));
    }
    if (fView)
      fView->SetOpportunityFilter(filter);
  } else if (fView) {
    QStringList n, e;
    counterparts(fManCurGWMsg, names, n, e);
    fView->SetTargets(DefaultTargets(n, e));
  }
  return gwRetrieved;
}

// Past the last message the page is closed down: the message is released, and fGWFinished makes
// SaveGWEmail() answer false from then on.
void TQVEmailImport::NextGWEmail()
{
  ++fManCurEmail;
  if (fManCurEmail >= fGWMesgIDList.size()) {
    fGWFinished = true;
    fManCurGWMsg.reset();
    if (fView) {
      fView->SetProgress(int(fGWMesgIDList.size()), int(fGWMesgIDList.size()));
      fView->SetTargets({});
      fView->SetTargetsEnabled(false);
      fView->PageFinished();
    }
    return;
  }
  ShowGWEmail(fManCurEmail);
}

// Files the message on the page for the choice made in the view, then moves on. False means there
// was nothing to save, no target was chosen or an exception was shown; the page then stays where
// it is, unless the user chose to skip.
bool TQVEmailImport::SaveGWEmail()
{
  if (fGWFinished || !fManCurGWMsg)
    return false;
  const bool opp = fEIMode == eiGWManualOpps;
  try {
    if (opp) {
      const int oo = fView ? fView->SelectedOpportunity() : -1;
      if (oo < 0) {
        if (QVMessageDlg(tr("No target opportunity has been selected for this email.  Do you want to skip to the "
                            "next email?"),
                         TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
          NextGWEmail();
        return false;
      }
      TQVOppHistory history;
      buildHistory(history, fManCurGWMsg);
      const TQVPostOfficeGWMessage names = messageNames(fManCurGWMsg);
      QStringList n, e;
      counterparts(fManCurGWMsg, names, n, e);
      QList<int> contacts;
      // Several matches for one address are noted in this list and not in fErrorLog, so they do
      // not lead to the error log being offered.
      QStringList ignored;
      for (int i = 0; i < n.size(); ++i)
        contacts << FindTargetContact(n.at(i), e.value(i), history.Subject(), ignored);
      FileToOpportunity(history, oo, contacts);
    } else {
      const QList<TQVTargetContact> targets = fView ? fView->Targets() : QList<TQVTargetContact>();
      if (targets.isEmpty()) {
        if (QVMessageDlg(tr("No Target Contacts have been selected for this email.  Do you want to skip to the next "
                            "email?"),
                         TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
          NextGWEmail();
        return false;
      }
      TQVHistory history;
      buildHistory(history, fManCurGWMsg);
      FileForContacts(history, targetKeys(targets));
    }
  } catch (const std::exception &e) {
    QVMessageDlg(QString::fromLocal8Bit(e.what()), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  NextGWEmail();
  return true;
}

// Turns the chosen targets into distinct contact keys, each contact followed by its company when
// asked for. Contact 12 with company 30 and contact 13 with the same company give 12, 30, 13; a
// company key below 0 is dropped.
QStringList TQVEmailImport::targetKeys(const QList<TQVTargetContact> &aTargets)
{
  QStringList keys;
  auto add = [&keys](int aKey) {
    if (aKey >= 0 && !keys.contains(QString::number(aKey)))
      keys << QString::number(aKey);
  };
  for (const TQVTargetContact &t : aTargets) {
    add(t.NAKey);
    if (t.AddToCompany)
      add(fDatamod->GetContactsAssocCompanyKeyFromKey(t.NAKey));
  }
  return keys;
}

// Looks up each name with the address at its place, running to the longer of the two lists with
// empty text for the missing half. A contact found twice is offered once, at its first place.
QList<TQVTargetContact> TQVEmailImport::DefaultTargets(const QStringList &aNames, const QStringList &aEmails)
{
  QList<TQVTargetContact> out;
  if (!fDatamod)
    return out;
  TDblStrList found;
  for (int i = 0; i < aNames.size() || i < aEmails.size(); ++i)
    fDatamod->FindTargetContacts(aEmails.value(i), aNames.value(i), &found, false);
  QList<int> seen;
  for (int i = 0; i < found.Count(); ++i) {
    const int key = found.GetItem(1, i).toInt();
    if (seen.contains(key))
      continue;
    seen << key;
    out << TQVTargetContact{key, found.GetItem(2, i), false};
  }
  return out;
}

void TQVEmailImport::offerErrorLog()
{
  if (fErrorLog.isEmpty())
    return;
  QDir().mkpath(ErrorLogFolder());
  // The time in the name keeps the logs of different runs apart; it uses hyphens because Windows
  // file names cannot hold colons.
  const QString path = ErrorLogFolder() + QStringLiteral("ErrorLog") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
                       QStringLiteral(".log");
  // QSaveFile puts the file in place only at commit(), so a failed write leaves no half-written
  // log under this name.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(fErrorLog.join(kCRLF).toUtf8() + kCRLF.toUtf8());
    if (!file.commit()) {
      QVMessageDlg(tr("The error log %1 could not be written: %2").arg(path, file.errorString()),
                   TQVMsgDlgType::mtError, {mrOk});
      return;
    }
  }
  fLastErrorLogFile = path;
  if (QVMessageDlg(tr("One or more email messages was not imported, because there was more than one contact with "
                      "the same Email address.  An error log file has been saved at this location: \"%1\" Would you "
                      "like to view the file now?")
                       .arg(QDir::toNativeSeparators(path)),
                   TQVMsgDlgType::mtInformation, {mrYes, mrNo, mrCancel}) == mrYes &&
      fileOpener())
    fileOpener()(path);
}

// A list for a message box: a long one is cut, saying how much was left
// out, so that the box still fits the screen.
QString TQVEmailImport::ListText(const QStringList &aLines)
{
  // 40 lines are shown in full; 41 give the first 40 and "... and 1 more".
  constexpr int kShown = 40;
  if (aLines.size() <= kShown)
    return aLines.join(kCRLF);
  return aLines.mid(0, kShown).join(kCRLF) + kCRLF + tr("... and %1 more").arg(aLines.size() - kShown);
}

void TQVEmailImport::showClosingLists(const QStringList &aNotRetrieved)
{
  if (!aNotRetrieved.isEmpty())
    QVMessageDlg(tr("GroupWise was unable to retrieve the following emails: ") + kCRLF + ListText(aNotRetrieved),
                 TQVMsgDlgType::mtInformation, {mrOk});
  if (!fImportedList.isEmpty())
    QVMessageDlg(tr("The following emails have already been imported: ") + kCRLF + ListText(fImportedList),
                 TQVMsgDlgType::mtInformation, {mrOk});
  if (!fRefusedList.isEmpty())
    QVMessageDlg(tr("The following emails could not be imported: ") + kCRLF + ListText(fRefusedList),
                 TQVMsgDlgType::mtWarning, {mrOk});
  if (fLogCreated &&
      QVMessageDlg(tr("A security log file has been generated.  Would you like to view the log file?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes &&
      launcher())
    launcher()(TWinUtils::GetSelfDir() + QStringLiteral("vzlrdr"), {ImportLogPath()});
}

// --- Outlook -----------------------------------------------------------------------

TQVEmailImport *TQVEmailImport::OLBatch()
{
  return openBatch().get();
}

// Resets what a batch gathers. aEmailCount is only the announced number and serves the progress
// display; FinalizeOLBatch() takes the real number from the queue.
void TQVEmailImport::BeginOLBatch(int aEmailCount)
{
  fEmailCount = aEmailCount;
  TOLEmailQueue &q = fQueue;
  q.WritePos = 0;
  q.Remaining = 0;
  fImportedList.clear();
  fErrorLog.clear();
  fRefusedList.clear();
  fOverflow.clear();
  fSaveAll = false;
  fHandled = 0;
  fEmailIndex = 0;
}

void TQVEmailImport::refuse(const TOLEMail &aEmail, const QString &aReason)
{
  fRefusedList << tr("Message: \"%1\": %2").arg(aEmail.OLSubject, aReason);
  TQVEmailImportLog().WriteLogEntry(lines(aEmail.OLNameList).value(0), lines(aEmail.OLEMailList).value(0),
                                    aEmail.OLSubject, aReason);
}

// Lets a mail through only with a usable id and a readable date. The later steps count on it:
// fileOLAuto() and fileOLOpp() do not look at the result of buildHistory(), which is false only
// for an unreadable date.
bool TQVEmailImport::checkOLEmail(const TOLEMail &aEmail)
{
  QString reason;
  if (!ValidMsgId(aEmail.OLEntryID, reason)) {
    refuse(aEmail, reason);
    return false;
  }
  TDateTime when = 0;
  if (!ReadSendDate(aEmail.OLSendDate, when)) {
    refuse(aEmail, tr("The send date \"%1\" is not a date.").arg(aEmail.OLSendDate));
    return false;
  }
  return true;
}

bool TQVEmailImport::buildHistory(TQVHistory &aHistory, const TOLEMail &aEmail, bool aWithFromTo)
{
  TDateTime when = 0;
  if (!ReadSendDate(aEmail.OLSendDate, when))
    return false;
  aHistory.SetHistType(aEmail.OLIncoming ? htEmailReceived : htEmailSent);
  aHistory.SetCreator(creator());
  // An empty send date passes ReadSendDate() as the current moment, but that moment is not written
  // to the history; only a date the mail itself carried is set.
  if (!aEmail.OLSendDate.trimmed().isEmpty()) {
    aHistory.SetDate(when);
    aHistory.SetUseHistDate(true);
  }
  aHistory.SetSubject(aEmail.OLSubject);
  aHistory.SetMsgInfo(aEmail.OLEntryID);
  aHistory.HistNote()->SetNote(NoteText(aWithFromTo, QString(), QString(), lines(aEmail.OLNameList),
                                        lines(aEmail.OLEMailList), aEmail.OLBody,
                                        lines(aEmail.OLAttachmentNameList)));
  return true;
}

// The Outlook counterpart of fileGWAuto(). For a received mail only the first name and address are
// searched; for a sent one each name is searched with the address at its place, empty when the
// address list is shorter.
void TQVEmailImport::fileOLAuto(const TOLEMail &aEmail)
{
  if (AlreadyImported(aEmail.OLEntryID, false)) {
    fImportedList << QStringLiteral("Created : ") + aEmail.OLSendDate + QStringLiteral("\t Subject: ") +
                         aEmail.OLSubject;
    ++fEmailIndex;
    return;
  }
  TQVHistory history;
  buildHistory(history, aEmail, false);
  const QStringList names = lines(aEmail.OLNameList), emails = lines(aEmail.OLEMailList);
  if (!names.isEmpty() && !emails.isEmpty()) {
    if (aEmail.OLIncoming) {
      const int key = FindTargetContact(names.first(), emails.first(), aEmail.OLSubject, fErrorLog);
      JoinBatchGroup(key);
      if (key >= 0)
        SaveForContact(history, key);
    } else {
      QStringList keys;
      for (int i = 0; i < names.size(); ++i) {
        const int key = FindTargetContact(names.at(i), emails.value(i), aEmail.OLSubject, fErrorLog);
        if (key >= 0 && !keys.contains(QString::number(key)))
          keys << QString::number(key);
        JoinBatchGroup(key);
      }
      FileForContacts(history, keys);
    }
  }
  ++fEmailIndex;
}

// Files to the opportunity picked for this one mail. No contact keys are passed on, so only the
// opportunity gets a row; a cancelled pick files nothing.
void TQVEmailImport::fileOLOpp(const TOLEMail &aEmail)
{
  if (AlreadyImported(aEmail.OLEntryID, true)) {
    fImportedList << QStringLiteral("Created : ") + aEmail.OLSendDate + QStringLiteral("\t Subject: ") +
                         aEmail.OLSubject;
    return;
  }
  TQVOppHistory history;
  buildHistory(history, aEmail, false);
  if (lines(aEmail.OLNameList).isEmpty() || lines(aEmail.OLEMailList).isEmpty())
    return;
  int oo = -1;
  if (SelectOpportunity(oo, lines(aEmail.OLEMailList).join(QLatin1Char(','))) && oo >= 0)
    FileToOpportunity(history, oo, {});
}

// The manual modes file nothing here: mails already imported are listed, the rest are kept until
// the batch is finalized and the user saves them. The duplicate test uses the table of the mode,
// opportunity or contact.
void TQVEmailImport::queueOLEmail(const TOLEMail &aEmail)
{
  const bool opp = fEIMode == eiOLManualOppsContacts;
  if (fView)
    fView->SetTask(tr("Retrieving Email Info"));
  if (AlreadyImported(aEmail.OLEntryID, opp)) {
    fImportedList << QStringLiteral("Created : ") + aEmail.OLSendDate + QStringLiteral("\t Subject: ") +
                         aEmail.OLSubject;
    return;
  }
  TOLEmailQueue &q = fQueue;
  // The queue never grows: what does not fit waits for the next round.
  if (q.WritePos < QVOLEmailQueueSize)
    q.Items[q.WritePos++] = aEmail;
  else
    fOverflow << aEmail;
  if (fView) {
    if (!aEmail.OLNameList.isEmpty() && !aEmail.OLEMailList.isEmpty())
      fView->SetTask(aEmail.OLIncoming ? tr("Importing Incoming Email...") : tr("Importing Outgoing Email..."));
    if (opp)
      fView->SetTask(tr("Retrieved."));
    fView->ShowSaveAll();
  }
}

void TQVEmailImport::AddOLEmail(const TOLEMail &aEmail)
{
  // fHandled goes up before the mail is checked, so the questions are asked once, even when the
  // first mail is then refused.
  const bool first = fHandled == 0;
  ++fHandled;
  if (first) {
    // Only the automatic contact mode asks for both groups; the manual modes set the security
    // group alone, and automatic opportunity filing asks nothing, since it creates no contacts.
    if (fEIMode == eiOLAutoContacts)
      AskBatchQuestions(true, true);
    else if (fEIMode == eiOLManualContacts || fEIMode == eiOLManualOppsContacts)
      AskBatchQuestions(true, false);
  }
  if (fView) {
    fView->SetProgress(fHandled, fEmailCount);
    fView->ShowOLEmail(aEmail);
  }
  if (!checkOLEmail(aEmail))
    return;
  switch (fEIMode) {
  case eiOLAutoContacts:
    fileOLAuto(aEmail);
    break;
  case eiOLManualContacts:
  case eiOLManualOppsContacts:
    queueOLEmail(aEmail);
    break;
  case eiOLAutoOpps:
    fileOLOpp(aEmail);
    break;
  default:
    break;
  }
}

// Ends the feeding of a batch: the view is told, the lists are shown, and for a manual mode the
// first queued mail goes on the page. The lists are cleared at the end; the queue stays, because
// SaveOLEmail() and SkipOLEmail() work through it afterwards.
void TQVEmailImport::FinalizeOLBatch()
{
  if (fView)
    fView->AutoRunFinished();
  offerErrorLog();
  fEmailIndex = 0;
  TOLEmailQueue &q = fQueue;
  // What waits is what was queued, whatever the add-in announced.
  q.Remaining = q.WritePos;
  showClosingLists({});
  const bool manual = fEIMode == eiOLManualContacts || fEIMode == eiOLManualOppsContacts;
  if (manual) {
    if (q.Remaining > 0 && !q.Items[0].OLNameList.isEmpty()) {
      showOLEmail(0);
      if (fView)
        fView->SetTask(QString::number(q.Remaining + Waiting()) + tr(" remaining Emails to save."));
    } else {
      QVMessageDlg(tr("None of the selected email can be imported either because they are already imported, or "
                      "there is a single selected message that has no sender address."),
                   TQVMsgDlgType::mtInformation, {mrOk});
      markCompleted();
    }
  }
  fEmailIndex = 0;
  fErrorLog.clear();
  fImportedList.clear();
}

void TQVEmailImport::showOLEmail(int aIndex)
{
  const TOLEmailQueue &q = fQueue;
  if (aIndex < 0 || aIndex >= q.Remaining)
    return;
  const TOLEMail &e = q.Items[aIndex];
  if (fView) {
    fView->SetProgress(aIndex + 1, q.Remaining);
    fView->ShowOLEmail(e);
    // During Save All the targets are left alone, since the ones chosen at its start serve the
    // remaining mails; in the opportunity mode no contact targets are proposed.
    if (fEIMode == eiOLManualContacts && !fSaveAll)
      fView->SetTargets(DefaultTargets(lines(e.OLNameList), lines(e.OLEMailList)));
  }
}

void TQVEmailImport::markCompleted()
{
  fCompleted = true;
  if (fView) {
    fView->SetTask(tr("Import Completed."));
    fView->ImportCompleted();
  }
}

// Refills the queue from the overflow, oldest first, and starts again at index 0; false, with the
// queue untouched, when nothing waits. If the queue held 100 mails and 130 came, the first round
// would have 100 and the second 30.
bool TQVEmailImport::nextRound()
{
  if (fOverflow.isEmpty())
    return false;
  TOLEmailQueue &q = fQueue;
  q.WritePos = 0;
  while (q.WritePos < QVOLEmailQueueSize && !fOverflow.isEmpty())
    q.Items[q.WritePos++] = fOverflow.takeFirst();
  q.Remaining = q.WritePos;
  fEmailIndex = 0;
  return true;
}

// Files the current mail or, with aSaveAll, each one left, those of later rounds included. A
// single save stops after the mail it filed and puts the next one on the page.
void TQVEmailImport::SaveOLEmail(bool aSaveAll)
{
  TOLEmailQueue &q = fQueue;
  fSaveAll = aSaveAll;
  const bool opp = fEIMode == eiOLManualOppsContacts;
  if (fCompleted || q.Remaining == 0) {
    markCompleted();
    return;
  }
  // The targets chosen when Save All was pressed serve every e-mail left.
  const QList<TQVTargetContact> targets = fView ? fView->Targets() : QList<TQVTargetContact>();
  const int oo = fView ? fView->SelectedOpportunity() : -1;
  while (fEmailIndex < q.Remaining) {
    if (fView) {
      fView->SetTask(tr("Manual Saving In Progress..."));
      fView->SetProgress(fEmailIndex + 1, q.Remaining);
      fView->ShowOLEmail(q.Items[fEmailIndex]);
    }
    // A reference into the queue: nextRound() overwrites the slots, so it may run only after the
    // filing below is done with e.
    const TOLEMail &e = q.Items[fEmailIndex];
    const bool none = opp ? oo < 0 : targets.isEmpty();
    if (none) {
      const QString text =
          opp ? tr("No target opportunity has been selected for this email.  Do you want to skip to the next email?")
              : tr("No Target Contacts have been selected for this email.  Do you want to skip to the next email?");
      if (QVMessageDlg(text, TQVMsgDlgType::mtConfirmation, {mrYes, mrCancel}) != mrYes)
        return;
      ++fEmailIndex;
      // The index has run past this round. nextRound() sets it back to 0, so the loop goes on with
      // the refilled queue; with nothing waiting the loop ends.
      if (fEmailIndex >= q.Remaining && nextRound()) {
        showOLEmail(0);
        continue;
      }
      continue;
    }
    try {
      if (opp) {
        TQVOppHistory history;
        if (buildHistory(history, e, true)) {
          QList<int> contacts;
          QStringList ignored;
          const QStringList names = lines(e.OLNameList), emails = lines(e.OLEMailList);
          for (int i = 0; i < names.size(); ++i)
            contacts << FindTargetContact(names.at(i), emails.value(i), e.OLSubject, ignored);
          FileToOpportunity(history, oo, contacts);
        }
      } else {
        TQVHistory history;
        if (buildHistory(history, e, false))
          FileForContacts(history, targetKeys(targets));
      }
    } catch (const std::exception &ex) {
      QVMessageDlg(QString::fromLocal8Bit(ex.what()), TQVMsgDlgType::mtError, {mrOk});
    }
    ++fEmailIndex;
    if (fEmailIndex >= q.Remaining && nextRound()) {
      showOLEmail(0);
      if (!fSaveAll)
        return;
      continue;
    }
    if (fEmailIndex < q.Remaining) {
      if (fView)
        fView->SetTask(tr("Current Email #") + QString::number(fEmailIndex) + tr(" saved."));
      showOLEmail(fEmailIndex);
    }
    if (!fSaveAll)
      break;
  }
  if (fEmailIndex >= q.Remaining && fOverflow.isEmpty())
    markCompleted();
}

// The current mail stays unfiled and the next is shown. With 3 mails in the round, index 0 and 1
// step on; at index 2, 2 + 1 reaches 3 and the next round starts, or the import is complete.
void TQVEmailImport::SkipOLEmail()
{
  TOLEmailQueue &q = fQueue;
  if (fEmailIndex + 1 >= q.Remaining) {
    if (nextRound()) {
      showOLEmail(0);
      return;
    }
    fEmailIndex = q.Remaining;
    markCompleted();
    return;
  }
  if (fView)
    fView->SetTask(tr("Email #") + QString::number(fEmailIndex + 1) + tr(" skipped."));
  ++fEmailIndex;
  showOLEmail(fEmailIndex);
}

// --- Entry routines ------------------------------------------------------------------


namespace {

// Queues the import for the event loop, so the texts are copied into the lambda; aIds holds one id
// per line. Database, host and options are looked at when the lambda runs, not when the import was
// asked for.
void startGWImport(TEIMode aMode, const QString &aIds, const QString &aOwner)
{
  // The caller has its answer before the import runs.
  QTimer::singleShot(0, [aMode, aIds, aOwner] {
    TQVDatamod *datamod = QVDatamod();
    if (!datamod || !TQVEmail::DatabaseOpen()) {
      // Filed automatically once a database opens; a later request
      // replaces this one.
      if (datamod) {
        datamod->GWEmailMsgList = lines(aIds);
        datamod->GWOwnerEmailAddress = aOwner;
      }
      return;
    }
    IQVCollaborationHost *host = QVCollaborationHost();
    // Automatic contact filing needs no window and may run without a host; the other modes need
    // the user's choice there.
    if (aMode != eiGWAutoContacts && !host) {
      QVMessageDlg(QCoreApplication::translate("TQVEmailImport", "Filing e-mail by hand or to opportunities is not "
                                                                 "available in this version of Quorvane; nothing was "
                                                                 "filed."),
                   TQVMsgDlgType::mtInformation, {mrOk});
      return;
    }
    auto import = std::make_unique<TQVEmailImport>(aMode, datamod);
    import->SetGWList(lines(aIds), aOwner);
    const TQVCollaboration *c = TQVCollaboration::Current();
    ReadEmailImportOptions(c ? c->Mode() : cmNone);
    import->CreateRightNotice();
    if (host) {
      // Ownership passes to the host with this call. Without a host RunGWAuto() does the work
      // here, and the import is freed when the lambda ends.
      host->ShowGWImport(std::move(import));
      return;
    }
    import->RunGWAuto();
  });
}

} // namespace

void ImportGWEmailAutoContacts(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress)
{
  startGWImport(eiGWAutoContacts, aGWMesgIDList, aOwnerEmailAddress);
}

void ImportGWEmailManualContacts(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress)
{
  startGWImport(eiGWManualContacts, aGWMesgIDList, aOwnerEmailAddress);
}

void ImportGWEmailManualOpps(const QString &aGWMesgIDList, const QString &aOwnerEmailAddress)
{
  startGWImport(eiGWManualOpps, aGWMesgIDList, aOwnerEmailAddress);
}

namespace {

// A batch refused because its window or picker is missing: its end is not
// a second complaint.
bool gBatchRefused = false;
// The open batch was taken by a window, which frees it when it closes.
bool gBatchWindowed = false;

// The three modes that need a window or a picker require a host; automatic contact filing runs in
// a program without one.
bool batchServed(TEIMode aMode)
{
  switch (aMode) {
  case eiOLManualContacts:
  case eiOLManualOppsContacts:
  case eiOLAutoOpps:
    return QVCollaborationHost() != nullptr;
  default:
    return true;
  }
}

} // namespace

// Opens the batch that AddOLEmail() feeds. It returns without a word when no database is open or
// another batch is still being fed, so an open batch is never replaced.
void PrepareOLEmailImport(TEIMode aMode, int aEmailCount)
{
  TQVDatamod *datamod = QVDatamod();
  gBatchRefused = false;
  if (!datamod || !TQVEmail::DatabaseOpen() || openBatch())
    return;
  // Without the window that takes the e-mails, queuing them would lose
  // them when the batch ends.
  if (!batchServed(aMode)) {
    gBatchRefused = true;
    QVMessageDlg(QCoreApplication::translate("TQVEmailImport", "Filing e-mail by hand or to opportunities is not "
                                                               "available in this version of Quorvane; nothing was "
                                                               "filed."),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  openBatch() = std::make_unique<TQVEmailImport>(aMode, datamod);
  TQVEmailImport *batch = openBatch().get();
  batch->BeginOLBatch(aEmailCount);
  batch->CreateRightNotice();
  IQVCollaborationHost *host = QVCollaborationHost();
  // The database must not be changed under a running batch; QVCloseOLBatch() turns the commands on
  // again.
  if (host)
    host->SetDatabaseCommandsEnabled(false);
  // Remembered for FinalizeOLEmailImport(), which must not free a batch a window still uses.
  gBatchWindowed = host && host->OpenOLBatch(batch);
}

void AddOLEmail(const TOLEMail &aEmail)
{
  if (TQVEmailImport *batch = openBatch().get())
    batch->AddOLEmail(aEmail);
}

bool FinalizeOLEmailImport()
{
  // The slot is emptied at once, so a new batch can be prepared while this one is still being
  // worked through.
  std::unique_ptr<TQVEmailImport> batch = std::move(openBatch());
  if (!batch && gBatchRefused) {
    gBatchRefused = false;
    return false;
  }
  if (!batch) {
    QVMessageDlg(QCoreApplication::translate("TQVEmailImport", "DisplayImportEmail must be called before using this "
                                                               "method"),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  const bool manual = batch->EIMode() == eiOLManualContacts || batch->EIMode() == eiOLManualOppsContacts;
  // The raw pointer stays good after the move: the list holds unique_ptrs, so the batch itself
  // does not change place.
  TQVEmailImport *kept = batch.get();
  finishedBatches().push_back(std::move(batch));
  // The manual page comes first, so that the end of the batch shows there.
  IQVCollaborationHost *host = QVCollaborationHost();
  const bool page = manual && host && host->ShowOLManualPage(kept);
  const bool windowed = gBatchWindowed;
  gBatchWindowed = false;
  kept->FinalizeOLBatch();
  // With a page or window the batch lives on until QVCloseOLBatch() is called for it; with neither
  // it is freed here, after its lists were shown.
  if (!page && !windowed)
    QVCloseOLBatch(kept);
  return true;
}

// Frees the batch wherever it is held, among the finished ones or still open; the caller's pointer
// is dead afterwards. The database commands come back only when no batch of either kind is left.
void QVCloseOLBatch(TQVEmailImport *aBatch)
{
  auto &kept = finishedBatches();
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->get() == aBatch) {
      kept.erase(it);
      break;
    }
  if (openBatch().get() == aBatch)
    openBatch().reset();
  // Another batch's window still works on the open database.
  if (IQVCollaborationHost *host = QVCollaborationHost(); host && kept.empty() && !openBatch())
    host->SetDatabaseCommandsEnabled(true);
}
