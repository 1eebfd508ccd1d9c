/*
 * Composes, sends and reads back mail and task items of the post office, carrying contact links
 * and a rich-text body along in custom fields. Outgoing data gathers in the object's members,
 * FillItem copies them into the item, and SendCIMMessage resolves recipients, loads attachments
 * and sends within one transaction. Incoming data takes the opposite path: GetMessage opens the
 * item and ReadProperties unpacks it into the same members. Both directions share MailObject, the
 * live item, and KDIniData, the scratch store for the packed payload, so the two sides must agree
 * on section names and line separators.
 */
#include "MessageClass.h"

#include "GW.h"
#include "QVDataModule.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVExecuteSubSQL.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPrompts.h"
#include "QVReaderLimits.h"
#include "QVRegRdr.h"
#include "QVTask.h"
#include "VZUtils.h"
#include "WinUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char *const kLinkSeparator = "|#|";

} // namespace

// Splits a link line into key and name; Text keeps the whole line even when the result is not
// valid. "12|#|Ann" gives key 12 and name "Ann". A line with no separator, or with nothing before
// it, is refused by the position test. "007|#|Ann" converts to 7, but "7" differs from "007", so
// it is refused too, as is "+7".
TQVMailLink TQVMailLink::Parse(const QString &aLine)
{
  TQVMailLink link;
  link.Text = aLine;
  const int at = aLine.indexOf(QLatin1String(kLinkSeparator));
  if (at <= 0)
    return link;
  bool ok = false;
  const int key = aLine.left(at).trimmed().toInt(&ok);
  // Only a plain decimal key before the separator names a contact.
  if (!ok || key < 0 || aLine.left(at).trimmed() != QString::number(key))
    return link;
  link.Valid = true;
  link.NAKey = key;
  link.DisplayName = aLine.mid(at + int(strlen(kLinkSeparator)));
  return link;
}

// Writes the form Parse reads. A negative key, such as -1 for no contact, can be written but comes
// back from Parse as not valid.
QString TQVMailLink::Make(int aNAKey, const QString &aDisplayName)
{
  return QString::number(aNAKey) + QLatin1String(kLinkSeparator) + aDisplayName;
}

TMessageClass::TMessageClass() : KDIniData(TKDIni::Create())
{
  ResetVariables();
}

TMessageClass::~TMessageClass() = default;

// Brings the object back to an empty message, with no live item, so that nothing of an earlier
// message reaches the next one.
void TMessageClass::ResetVariables()
{
  CreationDate = QDateTime();
  MailObject.reset();
  MessageId.clear();
  BodyText.clear();
  RTFBodyText.clear();
  BoxType = -1;
  ClassName.clear();
  FromText.clear();
  Priority = 2;
  Sender.clear();
  Subject.clear();
  ZEBSenderId.clear();
  ZEBDbName.clear();
  RecipsList.clear();
  AttachList.clear();
  LinksList.clear();
  RecipError.clear();
  // FillItem only tests whether this text is empty: while it holds something, the custom data goes
  // out as one packed field. The text itself is not written to the item.
  ZEBData = QStringLiteral("Quorvane Data\n\r");
  KDIniData->SetString(QString());
}

// Beyond reporting, an entry here has an effect: SendCIMMessage sends nothing while RecipError
// holds one. A key of -1 marks an error that belongs to no contact.
void TMessageClass::addError(const QString &aText, int aNAKey)
{
  RecipError << TQVRecipError{aText, aNAKey};
}

// A filler set on the object wins over the data module's. The result is null when there is
// neither, so callers have to test it.
TQVDBDataFiller *TMessageClass::dataFiller() const
{
  if (fDataFiller)
    return fDataFiller;
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

QString TMessageClass::inetPrefix() const
{
  return inetPrefix(MailObject ? MailObject->Account().get() : nullptr);
}

// The user's own setting comes first, and a blank one falls back to the account's store. With a
// null account the blank setting is returned as it is, and the prefixed retry in ADDRecipient then
// repeats the bare address.
QString TMessageClass::inetPrefix(const TGWApiAccount *aAccount) const
{
  TQVRegRdr regRdr;
  const QString setting = regRdr.INetMailSetting();
  // Without a setting of the user's, the one the session takes outside
  // addresses by.
  if (setting.trimmed().isEmpty() && aAccount)
    return aAccount->Store()->INetPrefix;
  return setting;
}

bool TMessageClass::CreateMessage()
{
  MailObject = TGW::CreateDraftMail(ClassName);
  if (MailObject)
    MessageId = MailObject->MessageId();
  return MailObject != nullptr;
}

// On failure the user is told and MailObject is dropped, but the other members keep what they
// held. They describe the opened message only after true.
bool TMessageClass::GetMessage(const QString &aMessageId)
{
  TGWApiAccountPtr account = TGW::Account();
  try {
    if (!account)
      throw TQVMailError(tr("The mail system is not logged in to."));
    MailObject = account->GetMessage(aMessageId);
  } catch (const TQVMailError &e) {
    MailObject.reset();
    QVMessageDlg(tr("Unable to open message: ") + e.Text(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  MessageId = aMessageId;
  ReadProperties();
  return true;
}

void TMessageClass::FillMessage()
{
  if (!MailObject)
    throw TQVMailError(tr("There is no message to fill."));
  MailObject->Change([this](TQVMailItem &i) { FillItem(i); });
}

// Copies the members into the item being changed. MailObject must exist, because its account
// supplies the field definitions. The rich text goes both into the item's Rtf and into the custom
// data, and ReadProperties takes it back from the custom data.
void TMessageClass::FillItem(TQVMailItem &aItem)
{
  aItem.FromText = FromText;
  aItem.Subject = Subject;
  aItem.PlainText = BodyText + QStringLiteral("\r\n");
  aItem.Priority = Priority;
  aItem.Rtf = RTFBodyText;
  TGWApiAccountPtr account = MailObject->Account();
  // A custom field is written only once the mailbox defines it; an empty
  // value is not written at all.
  const auto field = [&](const QString &aName, const QString &aValue) {
    if (aValue.isEmpty())
      return;
    // The definition and the value use the same upper-case name, so the lookup, the new definition
    // and the inserted value agree.
    const QString name = aName.toUpper();
    if (!account->HasFieldDefinition(name, 1))
      account->AddFieldDefinition(name, 1);
    aItem.Fields.insert(name, aValue);
  };
  if (!ZEBData.isEmpty()) {
    // KDIniData is shared with reading, so it is emptied first; otherwise sections of a payload
    // read earlier would go out with this message.
    KDIniData->SetString(QString());
    KDIniData->WriteString(QLatin1String(kQVMessageSection), QStringLiteral("ZEBSenderId"), ZEBSenderId);
    KDIniData->WriteString(QLatin1String(kQVMessageSection), QStringLiteral("ZEBDBName"), ZEBDbName);
    // The guarding is undone by QVUnguardPayloadBlock in ReadProperties; changing one side alone
    // would garble links and rich text.
    KDIniData->WriteList(QLatin1String(kQVLinksBlock), QVGuardPayloadBlock(LinksList.join(QStringLiteral("\r\n"))));
    KDIniData->WriteList(QLatin1String(kQVRtfBodyBlock), QVGuardPayloadBlock(RTFBodyText));
    field(QLatin1String(kQVDataField), KDIniData->GetString());
  } else {
    // Without a packed payload each value gets its own field. The links are joined with a lone
    // carriage return here, which is what ReadProperties splits on in its matching branch.
    field(QStringLiteral("ZEBSenderId"), ZEBSenderId);
    field(QStringLiteral("ZEBDBName"), ZEBDbName);
    field(QLatin1String(kQVLinksBlock), LinksList.join(QLatin1Char('\r')));
    field(QLatin1String(kQVRtfBodyBlock), RTFBodyText);
  }
}

// Resolves one address, then either queues it for the running send or adds it to the live item at
// once. True means accepted; an unresolved address or a mail error also leaves an entry in
// RecipError, while a blank address returns false without one.
bool TMessageClass::ADDRecipient(const QString &aAddress, const QString &aDisplayName, TQVRecipType aType, int aNAKey)
{
  const QString address = aAddress.trimmed();
  // A send's batch resolves through its address book before the draft
  // it fills exists.
  if (address.isEmpty() || (!MailObject && !fAddressBook))
    return false;
  // The setting is read once per send, not once per recipient.
  const QString prefix = fAddressBook ? fPrefix : inetPrefix();
  // The cast carries the number over unchanged, so both enums must keep the same values for To, CC
  // and BCC.
  const auto type = TQVMailTargetType(int(aType));
  try {
    TGWApiAccountPtr account = MailObject ? MailObject->Account() : nullptr;
    const auto resolve = [&](const QString &aText) {
      return fAddressBook ? fAddressBook->Resolve(aText) : account->ResolveAddress(aText);
    };
    // The address book answers whether the address is known; an outside
    // address is known only as the gateway writes it, so it is tried again
    // with the prefix.
    int state = resolve(address);
    QString text = address, name = aDisplayName;
    // Only the states 1 and 2 count as resolved. With a prefix "X:", an unresolved "a@b" is tried
    // again as "X:a@b"; if that resolves, the prefixed text is used and the display name is left
    // empty.
    if (state != 1 && state != 2) {
      const QString withPrefix = prefix + address;
      state = resolve(withPrefix);
      if (state != 1 && state != 2) {
        addError(aDisplayName + QStringLiteral(":") + prefix + address + tr(" :Failed to Add recip."), aNAKey);
        return false;
      }
      text = withPrefix;
      name.clear();
    }
    if (fBatching)
      fPending << TQVMailRecipient{text, name, type, false};
    else
      MailObject->AddRecipient(text, name, type);
  } catch (const TQVMailError &) {
    addError(tr("Unknown Recipient Add Error ") + aDisplayName + QStringLiteral(": ") + address, aNAKey);
    return false;
  }
  // While composing, this list holds contact keys as text, whereas ReadProperties fills it with
  // lines such as "TO: address". Code using it must know which of the two came last.
  RecipsList << QString::number(aNAKey);
  return true;
}

// Adds each member of a contact group as a recipient of its own, with the group's recipient type.
// Members that fail are noted in RecipError and the loop goes on, so one pass reports them
// together; the result is true only if none failed.
bool TMessageClass::expandGroup(const TQVRecipCont &aGroup)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = dataFiller();
  TQVGroupManager *groups = filler ? filler->GroupManager() : nullptr;
  TQVGroup *group = groups ? groups->GroupList()->GroupByName(aGroup.EmailDesc) : nullptr;
  QStringList keys;
  const bool gotKeys = group && datamod && datamod->GenerateNAKeyListFromGRKey(keys, group->DBKey());
  if (!gotKeys) {
    addError(aGroup.EmailDesc + tr(" :Group not found"), aGroup.NAKey);
    return false;
  }
  QStringList names;
  // Names are matched to keys by position. Reading them with value(i) gives an empty name instead
  // of an out-of-range access if the list is shorter.
  datamod->GetContactDisplayNamesFromKeyList(keys, names);
  // One statement for every member's addresses, in the order the
  // contact's e-mail list shows them; the first one not blank is used.
  TQVADOConnection *con = filler->DBConnection();
  QSqlQuery *q = con ? con->PreparedStatement(
                           QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS WHERE AD_NA_KEY = ? ORDER BY AD_DESCRIPTION"))
                     : nullptr;
  bool all = true;
  for (int i = 0; i < keys.size(); ++i) {
    const int key = keys.at(i).toInt();
    const QString name = names.value(i);
    QString first;
    if (q) {
      q->addBindValue(key);
      if (!q->exec()) {
        addError(name + QStringLiteral(": ") + q->lastError().text(), key);
        all = false;
        continue;
      }
      while (first.isEmpty() && q->next())
        first = q->value(0).toString().trimmed();
      // Releases the result set, which may still have unread rows, before the same prepared
      // statement runs for the next member.
      q->finish();
    } else {
      TExecuteSubEmailSQL emails(con, key);
      TDblStrList list;
      emails.GetEmailAddresses(list);
      first = list.L2.value(0).trimmed();
    }
    if (first.isEmpty()) {
      addError(name + tr(" :No Email Address"), key);
      all = false;
      continue;
    }
    // ADDRecipient stands on the left of the && on purpose: the other way round, one failed member
    // would keep the later ones from being tried.
    all = ADDRecipient(first, name, aGroup.RecipType, key) && all;
  }
  return all;
}

// Works in two stages: recipients and files are collected in memory, then the item is written and
// sent inside the transaction. SuccessAdd is set on the caller's entries, and the reasons for a
// failure are in RecipError.
bool TMessageClass::SendCIMMessage(QList<TQVRecipCont> &aRecipients)
{
  RecipError.clear();
  // A draft made for this sending is made, filled and sent in one
  // transaction of the post office: a message that cannot leave (the
  // program killed on the way, a post office that fails) leaves no draft.
  const bool ownDraft = !MailObject;
  const TGWApiAccountPtr account = ownDraft ? TGW::Account() : MailObject->Account();
  if (!account) {
    addError(tr("Unable to create the message."), -1);
    return false;
  }
  try {
    RecipsList.clear();
    fPending.clear();
    // From here ADDRecipient collects into fPending and resolves through fAddressBook. It then
    // reads fPrefix instead of the setting, so the prefix has to be set before the first recipient
    // is added.
    fBatching = true;
    fAddressBook = std::make_unique<TGWApiAddressResolver>(*account);
    fPrefix = inetPrefix(account.get());
    for (TQVRecipCont &r : aRecipients) {
      // A ConType of 4 is a group, looked up by its EmailDesc; other entries carry their own
      // address.
      if (r.ConType == 4) {
        r.SuccessAdd = expandGroup(r);
        continue;
      }
      r.SuccessAdd = ADDRecipient(r.Email, r.DisplayName, r.RecipType, r.NAKey);
    }
    // Batching ends before the files are read, and the exchange empties fPending so that no
    // recipient is left over for a later send.
    fBatching = false;
    fAddressBook.reset();
    const QList<TQVMailRecipient> pending = std::exchange(fPending, {});
    // A file chosen for the mail that is gone by now is named; the mail
    // goes nowhere without it.
    QList<TQVMailAttachment> attachments;
    // A file that fails is skipped but noted, so the remaining files are still checked and the
    // user learns of the problems in one go. The noted error is what stops the sending.
    for (const QString &path : AttachList) {
      QFile file(path);
      if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        addError(tr("The attachment \"%1\" cannot be found.").arg(path), -1);
        continue;
      }
      // An attachment larger than the largest message could not be read
      // back.
      QByteArray bytes;
      QString refusal;
      if (!QVReadFileWithin(file, QVReaderLimits::MailMessage, bytes, refusal)) {
        addError(refusal, -1);
        continue;
      }
      attachments << TQVMailAttachment{QFileInfo(path).fileName(), QFileInfo(path).fileName(), std::move(bytes)};
    }
    // A recipient that did not resolve sends nothing; a draft of its own
    // is then not made at all.
    if (ownDraft && !RecipError.isEmpty())
      return false;
    bool refused = false;
    account->InOneTransaction([&] {
      if (ownDraft && !CreateMessage())
        throw TQVMailError(tr("Unable to create the message."));
      // The draft is written once, filled, addressed and with its files:
      // every change of a live item is a write to the post office.
      MailObject->Change([&](TQVMailItem &i) {
        // Recipients replace those of the draft, while the files are added to attachments it
        // already has, such as a message from AddForwardMsg.
        FillItem(i);
        i.Recipients = pending;
        i.Attachments << attachments;
      });
      // Only a draft that existed beforehand gets here with errors. Returning instead of throwing
      // ends the transaction normally: the draft is filled but not sent.
      if (!RecipError.isEmpty()) {
        refused = true;
        return;
      }
      MessageId = MailObject->MessageId();
      TGWApiMessagePtr sent = MailObject->Send();
      // Send hands back the message to work with from now on, so both the object and its id are
      // replaced.
      MailObject = sent;
      MessageId = sent->MessageId();
    });
    return !refused;
  } catch (const TQVMailError &e) {
    // An exception can arrive in the middle of batching. Without this reset, a later ADDRecipient
    // would queue its recipient instead of adding it to the live item.
    fBatching = false;
    fAddressBook.reset();
    fPending.clear();
    // The draft made here was taken back with the transaction.
    if (ownDraft) {
      MailObject.reset();
      MessageId.clear();
    }
    addError(e.Text(), -1);
    return false;
  }
}

// Fills the members from the live item. A non-blank packed field is unpacked through KDIniData;
// otherwise the single fields are read, matching the two ways FillItem writes.
void TMessageClass::ReadProperties()
{
  if (!MailObject)
    return;
  const TQVMailItem &item = MailObject->Item();
  MessageId = item.MessageId;
  BodyText = item.PlainText;
  ClassName = item.ClassName;
  CreationDate = item.CreationDate;
  FromText = item.FromText;
  Priority = item.Priority;
  Subject = item.Subject;
  BoxType = item.BoxType;
  Sender = MailObject->Sender().DisplayName;
  // A field that cannot be read leaves the payload empty, which leads to the single-field branch
  // below instead of failing the whole read.
  QString payload;
  try {
    payload = MailObject->FieldValue(QLatin1String(kQVDataField), 1);
  } catch (const TQVMailError &) {
  }
  ZEBData = payload;
  LinksList.clear();
  if (!payload.trimmed().isEmpty()) {
    KDIniData->SetString(payload);
    ZEBSenderId = KDIniData->ReadString(QLatin1String(kQVMessageSection), QStringLiteral("ZEBSenderId"), QString());
    ZEBDbName = KDIniData->ReadString(QLatin1String(kQVMessageSection), QStringLiteral("ZEBDBName"), QString());
    const QString links = QVUnguardPayloadBlock(KDIniData->ReadList(QLatin1String(kQVLinksBlock)));
    // FillItem joins the links with "\r\n". Splitting at the line feed and removing carriage
    // returns restores the lines, and blank ones are dropped.
    for (QString line : links.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      line.remove(QLatin1Char('\r'));
      if (!line.isEmpty())
        LinksList << line;
    }
    RTFBodyText = QVUnguardPayloadBlock(KDIniData->ReadList(QLatin1String(kQVRtfBodyBlock)));
  } else {
    const auto field = [this](const char *aName) {
      try {
        return MailObject->FieldValue(QLatin1String(aName), 1);
      } catch (const TQVMailError &) {
        return QString();
      }
    };
    ZEBSenderId = field("ZEBSenderId");
    ZEBDbName = field("ZEBDBName");
    LinksList = field(kQVLinksBlock).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    RTFBodyText = field(kQVRtfBodyBlock);
  }
  // Failing to mark the message as opened is ignored, since its content can still be shown.
  try {
    MailObject->MarkOpened();
  } catch (const TQVMailError &) {
  }
  AttachList.clear();
  for (const TQVMailAttachment &a : item.Attachments)
    AttachList << (a.DisplayName.isEmpty() ? a.FileName : a.DisplayName);
  RecipsList.clear();
  // Blind copies are for the sender's eyes: the mailbox that sent the
  // item, as the post office recorded it, must be the one logged in.
  const QString sentBy = item.Sender.isEmpty() ? item.Mailbox : item.Sender;
  const TGWApiAccountPtr account = MailObject->Account();
  const bool ownItem = account && sentBy.compare(account->Login(), Qt::CaseInsensitive) == 0;
  for (const TQVMailRecipient &r : item.Recipients) {
    if (r.TargetType == mttBCC && !ownItem)
      continue;
    const QString prefix = r.TargetType == mttTo   ? QStringLiteral("TO: ")
                           : r.TargetType == mttCC ? QStringLiteral("CC: ")
                                                   : QStringLiteral("BC: ");
    RecipsList << prefix + (r.Address.isEmpty() ? r.DisplayName : r.Address);
  }
}

// Lines that Parse refuses are passed over here but stay in LinksList, so the result can be
// shorter than that list.
QList<TQVMailLink> TMessageClass::Links() const
{
  QList<TQVMailLink> links;
  for (const QString &line : LinksList) {
    const TQVMailLink link = TQVMailLink::Parse(line);
    if (link.Valid)
      links << link;
  }
  return links;
}

// Positions count from 0 in the item's own order, which is also the order of AttachList after
// reading. On false, aAttachment is left untouched.
bool TMessageClass::RetrieveAttachment(int aPosition, TQVMailAttachment &aAttachment) const
{
  if (!MailObject || aPosition < 0 || aPosition >= MailObject->Item().Attachments.size())
    return false;
  aAttachment = MailObject->Item().Attachments.at(aPosition);
  return true;
}

// Reduces a name from a message to a bare file name. "..\..\.profile:x" becomes
// "../../.profile:x", then ".profile:x" after the last slash, ".profilex" without the colon and
// finally "profilex". A name such as ".." ends up empty, which callers must handle.
QString TMessageClass::SafeAttachmentName(const QString &aName)
{
  QString name = aName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = name.section(QLatin1Char('/'), -1);
  QString clean;
  for (const QChar c : name)
    if (c.category() != QChar::Other_Control && c != QLatin1Char(':'))
      clean += c;
  clean = clean.trimmed();
  // A leading dot would hide the file, or make it a shell's start-up file.
  while (clean.startsWith(QLatin1Char('.')))
    clean.remove(0, 1);
  return clean.trimmed();
}

// Each attachment is handled separately: an error or a refused replacement skips that one and the
// rest are still saved. Attachments with neither a file name nor a display name are passed over
// silently.
void TMessageClass::SaveAllAttachments(const QString &aFolder)
{
  if (!MailObject) {
    QVMessageDlg(tr("Attachments not found."), TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  const QDir folder(aFolder);
  for (const TQVMailAttachment &a : MailObject->Item().Attachments) {
    const QString given = a.FileName.isEmpty() ? a.DisplayName : a.FileName;
    if (given.isEmpty())
      continue;
    const QString name = SafeAttachmentName(given);
    if (name.isEmpty()) {
      QVMessageDlg(tr("Error Saving File:") + given, TQVMsgDlgType::mtError, {mrOk});
      continue;
    }
    const QString target = folder.filePath(name);
    if (QFileInfo::exists(target) &&
        QVMessageDlg(QStringLiteral("\"") + name + QStringLiteral("\"") + tr(" already Exists. Replace?"),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
      continue;
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(a.Data) != a.Data.size() || !file.commit())
      QVMessageDlg(tr("Error Saving File:") + name, TQVMsgDlgType::mtError, {mrOk});
  }
}

// Attaches the other message as text, named after its subject: "Offer" becomes "Offer.eml". The
// text is built before Change starts, and a mail error is shown to the user and returned as false.
bool TMessageClass::AddForwardMsg(const TGWApiMessagePtr &aMessage)
{
  if (!MailObject || !aMessage) {
    QVMessageDlg(tr("Error Adding Forwarded Message."), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  try {
    const TQVMailItem &fwd = aMessage->Item();
    const QByteArray text = TQVMailItemText::ToText(fwd, false);
    MailObject->Change([&](TQVMailItem &i) {
      i.Attachments << TQVMailAttachment{fwd.Subject + QStringLiteral(".eml"), QStringLiteral("Message: ") + fwd.Subject,
                                         text};
    });
    return true;
  } catch (const TQVMailError &) {
    QVMessageDlg(tr("Error Adding Forwarded Message."), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
}

// The base call must succeed first, because it sets MailObject, from which the task's dates and
// flags are read.
bool TTaskClass::GetMessage(const QString &aMessageId)
{
  if (!TMessageClass::GetMessage(aMessageId))
    return false;
  const TQVMailItem &item = MailObject->Item();
  DueDate = item.DueDate;
  StartDate = item.StartDate;
  OnCalendar = item.OnCalendar;
  Completed = item.Completed;
  return true;
}

// The base part runs first and fills the ordinary message data; the task's own values are then
// added to the same item, so both go out in one write.
void TTaskClass::FillItem(TQVMailItem &aItem)
{
  TMessageClass::FillItem(aItem);
  aItem.Fields.insert(QStringLiteral("NOTIFYWHENCOMPLETED"), QString::number(NotifyWhenCompleted));
  aItem.OnCalendar = OnCalendar;
  aItem.Completed = Completed;
  aItem.DueDate = DueDate;
  aItem.StartDate = StartDate;
}
