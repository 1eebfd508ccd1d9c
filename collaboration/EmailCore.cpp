/*
 * Holds the logic behind the mail send and receive windows, without widgets. On the sending side,
 * recipients gather in RecipList, and links and attachments in MsgObj. Send then fills MsgObj,
 * hands it to the post office, passes undelivered outside addresses to an SMTP server when one is
 * named, and files the histories. A refused send stops before these later steps, while trouble
 * after the mail went is recorded and Send still returns true. The receiving side is static
 * functions: they check the Read right for links and test an attachment before it is written to a
 * private folder and opened.
 */
#include "EmailCore.h"

#include "CU.h"
#include "File_IO.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "IQVCollaborationHost.h"
#include "QVMailItem.h"
#include "QVPostOffice.h"
#include "QVLogs.h"
#include "QVOpportunity.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString kNAMETable = QStringLiteral("QV_NAME");

QString directoryName(TQVDBDataFiller *aFiller)
{
  IQVFillerRights *rights = aFiller ? aFiller->RightsModel() : nullptr;
  return rights ? rights->LDAPDN(aFiller->QVLDAPCon()) : QString();
}

int rightsOn(TQVDBDataFiller *aFiller, int aNAKey)
{
  return aFiller ? aFiller->ItemRights(kNAMETable, aNAKey) : 0;
}

} // namespace

// The phrases are translated in the TfrmSendEmail context for both windows. aMany is appended
// straight to the number and needs its own leading space: 3 with " Recipients" gives "3
// Recipients".
QString QVCountText(int aCount, const char *aNone, const char *aOne, const char *aMany)
{
  if (aCount == 0)
    return QCoreApplication::translate("TfrmSendEmail", aNone);
  if (aCount == 1)
    return QCoreApplication::translate("TfrmSendEmail", aOne);
  return QString::number(aCount) + QCoreApplication::translate("TfrmSendEmail", aMany);
}

// ------------------------------------------------------------------ send

TSendEmailCore::TSendEmailCore(TQVDBDataFiller *aFiller) : fFiller(aFiller)
{
  MsgObj.ClassName = QLatin1String(kQVMailClass);
  // fFiller keeps the same pointer without owning it, so the filler must outlive this object.
  MsgObj.SetDataFiller(aFiller);
}

bool TSendEmailCore::MayAddRecipient(TQVDBDataFiller *aFiller, int aNAKey, const QString &aDisplayName)
{
  const int rights = rightsOn(aFiller, aNAKey);
  if (TQVSecurity::GetModify(rights))
    return true;
  TQVSecurityLog().WriteLogEntry(
      QVRecords().CurrentDBName, directoryName(aFiller), kNAMETable,
      tr("User \"%1\" does not have access to create histories for \"%2\", "
         "and therefore can not be added as a recipient to an email message.")
          .arg(directoryName(aFiller), aDisplayName),
      aNAKey, rights);
  return false;
}

QString TSendEmailCore::NoModifyRightText(TQVDBDataFiller *aFiller)
{
  return tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
            "Quorvane Administrator to obtain access to modify this contact.")
      .arg(directoryName(aFiller));
}

// The display name is read before the rights test because a refusal is logged with it. False with
// aInvalid false means no right or no data module; false with aInvalid true leaves the name and
// address in aRecip for the error text.
bool TSendEmailCore::RecipFromKey(TQVDBDataFiller *aFiller, int aNAKey, TQVRecipCont &aRecip, bool &aInvalid)
{
  aInvalid = false;
  TQVDatamod *datamod = QVDatamod();
  aRecip = TQVRecipCont();
  aRecip.NAKey = aNAKey;
  aRecip.DisplayName = datamod ? datamod->GetContactDisplayNameFromKey(aNAKey) : QString();
  if (!datamod || !MayAddRecipient(aFiller, aNAKey, aRecip.DisplayName))
    return false;
  datamod->GetContactPrimaryEmailFromKey(aNAKey, aRecip.EmailDesc, aRecip.Email);
  aRecip.ConType = datamod->GetConTypeFromKey(aNAKey);
  aRecip.IsPrim = true;
  aRecip.RecipType = qvrtTo;
  // An empty display name counts as invalid too, even with a usable address.
  aInvalid = aRecip.Email.isEmpty() || aRecip.DisplayName.isEmpty() || !aRecip.Email.contains(QLatin1Char('@'));
  return !aInvalid;
}

bool TSendEmailCore::AddRecipByKey(int aNAKey)
{
  TQVRecipCont r;
  bool invalid = false;
  if (RecipFromKey(fFiller, aNAKey, r, invalid)) {
    RecipList << r;
    return true;
  }
  // A refused right adds no line here, since MayAddRecipient has already logged it.
  if (invalid)
    RecipError << TQVRecipError{tr("The email address \"%1\" belonging to \"%2\" could not be added "
                                   "to the Email, because the email address is invalid.")
                                    .arg(r.Email, r.DisplayName),
                                aNAKey};
  return false;
}

// Tests the right directly instead of through MayAddRecipient, so a refusal writes no entry to the
// security log and reaches the user through aMessage.
bool TSendEmailCore::MayMailContact(int aNAKey, QString &aMessage) const
{
  if (!TQVSecurity::GetModify(rightsOn(fFiller, aNAKey))) {
    aMessage = NoModifyRightText(fFiller);
    return false;
  }
  QString desc, address;
  if (TQVDatamod *datamod = QVDatamod())
    datamod->GetContactPrimaryEmailFromKey(aNAKey, desc, address);
  if (address.isEmpty()) {
    aMessage = tr("This contact does not have a Primary Email Address.  ") + QStringLiteral("\n") +
               tr("Please select a Primary Email Address for this contact.");
    return false;
  }
  return true;
}

void TSendEmailCore::AddRecipsByKeys(const QStringList &aNAKeys)
{
  for (const QString &text : aNAKeys) {
    bool ok = false;
    // Spaces around a key are dropped, so " 12 " adds contact 12; text that is no number is
    // skipped silently.
    const int key = text.trimmed().toInt(&ok);
    if (ok)
      AddRecipByKey(key);
  }
}

QStringList TSendEmailCore::RecipientLines() const
{
  QStringList lines;
  for (const TQVRecipCont &r : RecipList) {
    const char *prefix = r.RecipType == qvrtCC ? "CC: " : r.RecipType == qvrtBCC ? "BCC: " : "To: ";
    lines << QLatin1String(prefix) + r.DisplayName + QStringLiteral(" {") + r.Email + QStringLiteral("}");
  }
  return lines;
}

QStringList TSendEmailCore::StatusTexts(const QDate &aToday) const
{
  return {QVDateTime::ShortDateText(aToday),
          QVCountText(int(RecipList.size()), "No Recipients", "1 Recipient", " Recipients"),
          QVCountText(int(MsgObj.AttachList.size()), "No Attachments", "1 Attachment", " Attachments"),
          QVCountText(int(MsgObj.LinksList.size()), "No Quorvane Links", "1 Quorvane Link", " Quorvane Links")};
}

bool TSendEmailCore::AddLink(int aNAKey, const QString &aDisplayName)
{
  // Compared by key, not by text: "12" must not count as linked because
  // "112" is.
  for (const QString &line : MsgObj.LinksList) {
    const TQVMailLink link = TQVMailLink::Parse(line);
    if (link.Valid && link.NAKey == aNAKey)
      return false;
  }
  MsgObj.LinksList << TQVMailLink::Make(aNAKey, aDisplayName);
  return true;
}

void TSendEmailCore::RemoveLink(int aIndex)
{
  if (aIndex >= 0 && aIndex < MsgObj.LinksList.size())
    MsgObj.LinksList.removeAt(aIndex);
}

void TSendEmailCore::RemoveAttachment(int aIndex)
{
  if (aIndex >= 0 && aIndex < MsgObj.AttachList.size())
    MsgObj.AttachList.removeAt(aIndex);
}

// fSentCalled turns true after a successful send and not before, so closing after a refused one
// still needs the question when text is there.
bool TSendEmailCore::MayCloseWithoutAsking(const QString &aSubject, const QString &aBody) const
{
  return fSentCalled || (aSubject.isEmpty() && aBody.trimmed().isEmpty());
}

bool TSendEmailCore::Send(const QString &aSubject, const QString &aBodyText, const QString &aRtfBody)
{
  QString rtf = aRtfBody;
  // One closing null character is dropped from the rich text, because the same string is later
  // stored as the history note.
  if (rtf.endsWith(QChar(0)))
    rtf.chop(1);
  MsgObj.BodyText = aBodyText;
  MsgObj.RTFBodyText = rtf;
  MsgObj.Subject = aSubject;
  MsgObj.Priority = 2;
  MsgObj.BoxType = 2;
  MsgObj.ZEBSenderId = QStringLiteral("-1");
  MsgObj.ZEBDbName = QVRecords().CurrentDBName;
  MsgObj.FromText = QVCreatorName();
  // The send works on a copy: a refused send leaves the user's list as it
  // was, to be mended and sent again.
  QList<TQVRecipCont> recips = RecipList;
  // This is the message's own error list, apart from RecipError, which collects what AddRecipByKey
  // turned away.
  MsgObj.RecipError.clear();
  if (!MsgObj.SendCIMMessage(recips))
    return false;
  // From here on the mail is out. The results of the previous mail are cleared at this point, so a
  // refused send leaves them standing.
  fSentCalled = true;
  WaitingInOutbox.clear();
  SentThroughSmtp.clear();
  SmtpServer.clear();
  SmtpProblem.clear();
  try {
    if (MsgObj.MailObject && MsgObj.MailObject->Item().Undelivered) {
      const TGWApiStorePtr store = MsgObj.MailObject->Account()->Store();
      const QStringList prefixed = store->PostOffice->UndeliveredAddresses(MsgObj.MessageId);
      // Named as the user wrote them, without the gateway's prefix.
      for (const QString &address : prefixed)
        WaitingInOutbox << (address.startsWith(store->INetPrefix, Qt::CaseInsensitive)
                                ? address.mid(store->INetPrefix.size())
                                : address);
      sendOutsideThroughSmtp(prefixed, store->INetPrefix);
    }
  } catch (const TQVMailError &) {
    // The mail went; only the list of what waits could not be read.
  }
  // Stands after the try block, so the histories are filed even when the outbox could not be read.
  CreateHistories(aSubject, aBodyText, rtf);
  return true;
}

// Needs a non-null MailObject and a filled WaitingInOutbox, both seen to by Send. The addresses
// move to SentThroughSmtp as a whole or not at all.
void TSendEmailCore::sendOutsideThroughSmtp(const QStringList &aPrefixed, const QString &aPrefix)
{
  // The program names the SMTP server; without one such mail waits in the
  // outbox.
  IQVCollaborationHost *host = QVCollaborationHost();
  SmtpServer = host ? host->OutsideMailServer().trimmed() : QString();
  if (SmtpServer.isEmpty() || WaitingInOutbox.isEmpty())
    return;
  // The message as the recipients in the post office got it, with the
  // outside addresses as the user wrote them.
  TQVMailItem item = MsgObj.MailObject->Item();
  for (TQVMailRecipient &r : item.Recipients)
    if (!aPrefix.isEmpty() && r.Address.startsWith(aPrefix, Qt::CaseInsensitive))
      r.Address = r.Address.mid(aPrefix.size());
  const QString from = MsgObj.MailObject->Account()->Owner().EmailAddress;
  if (!host->SendOutsideMail(from, WaitingInOutbox, TQVMailItemText::ToText(item, false), SmtpProblem))
    return;
  QString error;
  const TGWApiStorePtr store = MsgObj.MailObject->Account()->Store();
  // It went; a failure here only leaves it listed in the outbox.
  if (!store->PostOffice->MarkDelivered(MsgObj.MailObject->Item().Mailbox, MsgObj.MessageId, aPrefixed, error))
    SmtpProblem = error;
  // Reached even when MarkDelivered failed, so SmtpProblem can hold text although the mail went; a
  // filled SentThroughSmtp is what tells success.
  SentThroughSmtp = WaitingInOutbox;
  WaitingInOutbox.clear();
}

// Fills one history as a pattern and hands it to TCU with the list of contact keys. The result
// counts contact histories alone; a failed opportunity history shows in HistoryProblems and does
// not stop the contacts' ones. Without a filler it gives 0 and no problem line.
int TSendEmailCore::CreateHistories(const QString &aSubject, const QString &aBodyText, const QString &aRtfBody)
{
  HistoryProblems.clear();
  if (!fFiller)
    return 0;
  // Only contacts own histories: outside addresses (-10), groups and
  // filters are recipients but no owners; each contact once.
  QStringList keys;
  // Contacts 7, 7 and 9 plus an outside address give the keys 7 and 9, in the order they were
  // added.
  QSet<int> seen;
  for (const TQVRecipCont &r : RecipList)
    if (TQVRecipListModel::IsContact(r.ConType) && r.NAKey >= 0 && !seen.contains(r.NAKey)) {
      seen.insert(r.NAKey);
      keys << QString::number(r.NAKey);
    }
  const auto fill = [&](TQVHistory &aHistory, const QString &aNote) {
    aHistory.SetHistType(htEmailSent);
    aHistory.SetDate(QVDateTime::Now());
    aHistory.SetCreator(QVCreatorName());
    aHistory.SetMsgInfo(MsgObj.MessageId);
    aHistory.SetSubject(aSubject);
    aHistory.HistNote()->SetNote(aNote);
  };
  // Refusals went to the security log and failed statements to the SQL
  // log; the user hears of both here.
  const auto forContacts = [&](TQVHistory &aHistory) {
    int refused = 0;
    const int saved = keys.isEmpty() ? 0 : TCU::CreateHistoryEvent(fFiller, keys, &aHistory, &refused);
    if (refused > 0)
      HistoryProblems << tr("The history of %1 of %2 contacts could not be written (no right to modify the contact, "
                            "or the database refused it).")
                             .arg(refused)
                             .arg(keys.size());
    return saved;
  };
  // A mail without an opportunity stores the rich text as its note, while one about an opportunity
  // stores the plain text, in the contacts' copies too.
  if (fRRFKey < 0) {
    TQVHistory history;
    fill(history, aRtfBody);
    return forContacts(history);
  }
  TQVOppHistory opp;
  fill(opp, aBodyText);
  opp.SetOwnerDBKey(fRRFKey);
  opp.SetModified(true);
  opp.HistNote()->SetModified(true);
  if (!fFiller->SaveItem(&opp))
    HistoryProblems << tr("The opportunity's history could not be written: %1").arg(opp.ExecError());
  // The contacts' copies go through the same rights test as any history.
  return forContacts(opp);
}

// --------------------------------------------------------------- receive

QString TReceiveEmailCore::LinkCaption(TQVDBDataFiller *aFiller, const TQVMailLink &aLink, bool *aMayOpen)
{
  // An invalid link is refused before the rights lookup, so its key is not used, and it shows the
  // same denial text.
  const bool may = aLink.Valid && TQVSecurity::GetRead(rightsOn(aFiller, aLink.NAKey));
  if (aMayOpen)
    *aMayOpen = may;
  return may ? aLink.DisplayName : tr("Error: Access to this contact is denied.");
}

bool TReceiveEmailCore::LinksOpenHere(const QString &aOpenDbName, const QString &aMailDbName, QString &aMessage)
{
  if (aOpenDbName == aMailDbName)
    return true;
  aMessage = tr("The Quorvane link you have selected is for the \"%1\" database and can not be opened.")
                 .arg(aMailDbName);
  return false;
}

QStringList TReceiveEmailCore::StatusTexts(const TMessageClass &aMessage)
{
  const int attachments = aMessage.MailObject ? int(aMessage.MailObject->Item().Attachments.size())
                                              : int(aMessage.AttachList.size());
  return {tr("Created: ") + QVDateTime::ShortDateText(aMessage.CreationDate.date()),
          QVCountText(int(aMessage.RecipsList.size()), "No Recipients", "1 Recipient", " Recipients"),
          QVCountText(attachments, "No Attachments", "1 Attachment", " Attachments"),
          QVCountText(int(aMessage.Links().size()), "No Quorvane Links", "1 Quorvane Link", " Quorvane Links")};
}

QString TReceiveEmailCore::CleanFileName(const QString &aName)
{
  return TMessageClass::SafeAttachmentName(aName);
}

bool TReceiveEmailCore::IsRunnable(const QString &aName, const QByteArray &aData)
{
  static const QStringList kRunnable = {
      QStringLiteral("sh"),   QStringLiteral("bash"), QStringLiteral("zsh"),  QStringLiteral("csh"),
      QStringLiteral("ksh"),  QStringLiteral("run"),  QStringLiteral("bin"),  QStringLiteral("elf"),
      QStringLiteral("so"),   QStringLiteral("appimage"), QStringLiteral("desktop"), QStringLiteral("py"),
      QStringLiteral("pl"),   QStringLiteral("rb"),   QStringLiteral("php"),  QStringLiteral("js"),
      QStringLiteral("jar"),  QStringLiteral("exe"),  QStringLiteral("com"),  QStringLiteral("bat"),
      QStringLiteral("cmd"),  QStringLiteral("msi"),  QStringLiteral("scr"),  QStringLiteral("vbs"),
      QStringLiteral("vbe"),  QStringLiteral("wsf"),  QStringLiteral("ps1"),  QStringLiteral("lnk"),
      QStringLiteral("pif"),  QStringLiteral("hta"),  QStringLiteral("cpl"),  QStringLiteral("deb"),
      QStringLiteral("rpm"),  QStringLiteral("flatpakref")};
  // The last suffix counts, in lower case, so "report.pdf.EXE" is tested as "exe". The name is
  // cleaned first, because that is the name the file would be written under.
  const QString suffix = QFileInfo(CleanFileName(aName)).suffix().toLower();
  if (kRunnable.contains(suffix))
    return true;
  // The content is tested even when the suffix is not listed: a "photo.jpg" that begins with "#!"
  // is refused.
  const QByteArray head = aData.left(512);
  // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
  // of the escape.
  return head.startsWith("\x7f" "ELF") || head.startsWith("#!") || head.startsWith("MZ") ||
         head.trimmed().startsWith("[Desktop Entry]");
}

// The folder is made on the first call and shared by later ones; an empty result means it could
// not be created.
QString TReceiveEmailCore::PrivateTempFolder()
{
  // QTemporaryDir makes the folder 0700 and removes it when the program
  // ends; a viewer started from it reads its file before that.
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv-attach-XXXXXX"));
  return dir.isValid() ? dir.path() : QString();
}

QString TReceiveEmailCore::WriteTempCopy(const QString &aName, const QByteArray &aData)
{
  const QString folder = PrivateTempFolder();
  QString name = CleanFileName(aName);
  if (folder.isEmpty())
    return QString();
  if (name.isEmpty())
    name = QStringLiteral("attachment");
  const QFileInfo info(name);
  // "archive.tar.gz" splits into "archive.tar" and ".gz"; "notes" has no extension and gets ".dat"
  // below.
  const QString ext = info.completeSuffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  const QString stem = ext.isEmpty() ? name : name.left(name.size() - ext.size());
  // The limit ends the loop when opening fails for a reason a new name can't cure, such as a
  // folder that can't be written to.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const QString path = GetUniqueFileName(folder + QLatin1Char('/'), stem, ext.isEmpty() ? QStringLiteral(".dat") : ext);
    QFile file(path);
    // Created exclusively: a name taken meanwhile is tried again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      continue;
    // A short write would leave a damaged file for the viewer, so it is removed and the call
    // fails.
    if (file.write(aData) != aData.size()) {
      file.remove();
      return QString();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
  }
  return QString();
}

// The folder comes from the chosen path but the name is cleaned, so the file may get another name
// than the one asked for.
bool TReceiveEmailCore::SaveTo(const QString &aPath, const QByteArray &aData)
{
  const QFileInfo info(aPath);
  const QString name = CleanFileName(info.fileName());
  if (name.isEmpty())
    return false;
  // QSaveFile writes to a temporary file and replaces the target at commit, so a failure on the
  // way leaves an existing file as it was.
  QSaveFile file(info.dir().filePath(name));
  return file.open(QIODevice::WriteOnly) && file.write(aData) == aData.size() && file.commit();
}

// The runnable test comes before the copy, so a refused file does not reach the disk. False can
// also mean a failed copy or an opener that gave false.
bool TReceiveEmailCore::OpenAttachment(const QString &aName, const QByteArray &aData, const TOpener &aOpener)
{
  if (IsRunnable(aName, aData) || !aOpener)
    return false;
  const QString path = WriteTempCopy(aName, aData);
  return !path.isEmpty() && aOpener(QUrl::fromLocalFile(path));
}
