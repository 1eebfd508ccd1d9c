/*
 * Turns the values of a phone-message window into a mail and back, without touching widgets. On
 * the way out, Send asks MaySend for leave, builds subject, body and payload from the values,
 * sends the draft and then files a history entry for the caller. On the way in, Load fills the
 * same values from the message's fields and, through ReadPayload, from the payload. Payload and
 * ReadPayload share the key strings below, so they must change together. SaveNoteBack uses
 * HistoryMessage to find the contact of a history entry before rewriting that entry's note.
 */
#include "WhileOut.h"

#include "Events.h"
#include "KDIni.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVHistory.h"
#include "QVSecurity.h"
#include "QVTask.h"
#include "ScheduleEvent.h"
#include "Records.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// These names and the box keys travel in the message and are looked up again on arrival, so they
// stay untranslated, unlike the captions. Changing one makes ReadPayload miss that value in
// messages already sent.
const QString kBoxSection = QStringLiteral("CB Data");
const QString kRtfBlock = QStringLiteral("ZEBRTFBODYTEXT");

// The payload keys of the boxes, by box.
const char *const kBoxKeys[wobCount] = {"Telephoned",    "Will Call Back", "Wants to See you", "Urgent",
                                        "Please Call",   "Returned Call",  "Came by"};

// Line breaks after a note's last line: the payload block does not keep
// them, so they never count as a change of the note.
QString withoutTrailingBreaks(QString aText)
{
  while (aText.endsWith(QLatin1Char('\n')) || aText.endsWith(QLatin1Char('\r')))
    aText.chop(1);
  return aText;
}

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a box
// added without a caption. wobCount and values outside the enum give a null string.
QString TQVWhileOut::BoxCaption(TQVWhileOutBox aBox)
{
  switch (aBox) {
  case wobTelephoned:
    return tr("Telephoned");
  case wobWillCallAgain:
    return tr("Will call again");
  case wobWantsToSeeYou:
    return tr("Wants to see you");
  case wobUrgent:
    return tr("Urgent");
  case wobPleaseCall:
    return tr("Please Call");
  case wobReturnedYourCall:
    return tr("Returned your call");
  case wobCameToSeeYou:
    return tr("Came To See You");
  case wobCount:
    break;
  }
  return QString();
}

QStringList TQVWhileOut::Priorities()
{
  QStringList list;
  TEvents::FillPriorityListWhileOut(list);
  return list;
}

QString TQVWhileOut::CallerText(const QString &aDisplayName, const QString &aCompanyName)
{
  if (aDisplayName.isEmpty())
    return aCompanyName;
  return aCompanyName.isEmpty() ? aDisplayName : aDisplayName + tr(" from ") + aCompanyName;
}

QString TQVWhileOut::CalledNote(const QDateTime &aCreated, const QString &aPhone)
{
  const QLocale locale;
  const QString when = locale.toString(aCreated.date(), QLocale::LongFormat) + tr(" at ") +
                       locale.toString(aCreated.time(), QStringLiteral("hh:mm AP"));
  return tr("Called on %1").arg(when) + QStringLiteral("\r\n") + tr("Called from %1").arg(aPhone);
}

QString TQVWhileOut::Subject(const TQVWhileOutValues &aValues)
{
  return aValues.Caller + tr(" called from ") + aValues.Phone;
}

QString TQVWhileOut::Body(const QString &aNote)
{
  const QString crlf = QStringLiteral("\r\n");
  const QString rule = QStringLiteral("######################");
  return aNote + crlf + rule + crlf + tr("This is a Custom Quorvane Message.") + crlf +
         tr("This message could contain custom information not visible without Quorvane Installed.") +
         tr("Contact your System Admin to install Quorvane.") + crlf + rule + crlf;
}

// Writes only the boxes that are set: an unticked one gets no key, and ReadPayload takes the
// absence as false. NAKey goes in as it is, so -1 for no contact travels as "-1" and reads back as
// -1.
QString TQVWhileOut::Payload(const TQVWhileOutValues &aValues, const QString &aSender)
{
  TKDIni ini;
  ini.WriteString(QLatin1String(kQVDataSection), QStringLiteral("ZEBDBID"), QString::number(aValues.NAKey));
  ini.WriteString(QLatin1String(kQVDataSection), QStringLiteral("Sender"), aSender);
  // Came To See You first, Telephoned last: only the ticked ones.
  for (int box = wobCount - 1; box >= 0; --box)
    if (aValues.Boxes[box])
      ini.WriteString(kBoxSection, QLatin1String(kBoxKeys[box]), QStringLiteral("TRUE"));
  // The guarding here is undone by QVUnguardPayloadBlock in ReadPayload, so the two calls belong
  // together.
  ini.WriteList(kRtfBlock, QVGuardPayloadBlock(withoutTrailingBreaks(aValues.RtfNote)));
  return ini.GetString();
}

// Overwrites the boxes, the key and the RTF note whatever the payload holds; the other fields keep
// their values. A box counts as ticked only for the text TRUE, in any letter case.
void TQVWhileOut::ReadPayload(const QString &aPayload, TQVWhileOutValues &aValues)
{
  std::unique_ptr<TKDIni> ini = TKDIni::CreateWithString(aPayload);
  for (int box = 0; box < wobCount; ++box)
    aValues.Boxes[box] =
        ini->ReadString(kBoxSection, QLatin1String(kBoxKeys[box]), QString()).compare(QLatin1String("TRUE"),
                                                                                       Qt::CaseInsensitive) == 0;
  bool ok = false;
  const int key = ini->ReadString(QLatin1String(kQVDataSection), QStringLiteral("ZEBDBID"), QString()).trimmed().toInt(&ok);
  // Text that is no number, a number too big for an int and a negative one all become -1: " 42 "
  // gives 42, while "-5" and "4x" give -1.
  aValues.NAKey = ok && key >= 0 ? key : -1;
  aValues.RtfNote = QVUnguardPayloadBlock(ini->ReadList(kRtfBlock));
}

QStringList TQVWhileOut::PrintLines(const TQVWhileOutValues &aValues)
{
  QStringList lines;
  if (!aValues.Caller.isEmpty())
    lines << tr("Caller") + QStringLiteral(" :") + aValues.Caller;
  if (!aValues.Phone.isEmpty())
    lines << tr("Phone") + QStringLiteral(" :") + aValues.Phone;
  lines << Priorities().value(aValues.PriorityIndex) << QString();
  for (int box = 0; box < wobCount; ++box)
    if (aValues.Boxes[box])
      lines << BoxCaption(TQVWhileOutBox(box));
  lines << QString();
  // \r\n comes first in the pattern so that it counts as one break: "a\r\nb" gives two lines,
  // without an empty one between them.
  lines << aValues.Note.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  return lines;
}

bool TQVWhileOut::Send(TQVDBDataFiller *aDataFiller, const TQVWhileOutValues &aValues,
                       const TQVNameCompletion &aRecipients, const QDateTime &aCreated, QString &aMessageId,
                       QString &aError)
{
  aError.clear();
  aMessageId.clear();
  // The history goes to the caller's contact: only with leave to change it.
  if (!TQVScheduleEvent::MaySend(aDataFiller, aRecipients, aValues.NAKey, aError))
    return false;
  TGWApiAccountPtr account = TGW::Account();
  if (!account) {
    aError = tr("The phone message could not be created in the mail system.");
    return false;
  }
  const QString subject = Subject(aValues);
  TGWApiMessagePtr sent;
  bool created = true;
  try {
    const QString sender = account->Owner().DisplayName;
    // The draft, its filling and its sending are one transaction of the
    // post office: a message that cannot leave leaves no draft behind.
    account->InOneTransaction([&] {
      TGWApiMessagePtr draft = TGW::CreateDraftMail(QLatin1String(kQVPhoneClass));
      created = draft != nullptr;
      // Throwing leaves the transaction for the catch below; the empty text is not shown there,
      // since created picks the message instead.
      if (!created)
        throw TQVMailError(QString());
      TGW::CreateFillCustField(QLatin1String(kQVDataField), Payload(aValues, sender), draft);
      draft->Change([&](TQVMailItem &aItem) {
        aItem.Subject = subject;
        aItem.CallerName = aValues.Caller;
        aItem.CallerCompany = aValues.CallerCompany;
        aItem.PhoneNumber = aValues.Phone;
        // Stored one higher than the index, so 0 to 2 become 1 to 3; Load takes the one off again.
        aItem.Priority = aValues.PriorityIndex + 1;
        aItem.PlainText = Body(aValues.Note);
        aItem.Rtf = aValues.RtfNote;
        aItem.FromText = sender;
      });
      TGW::SetRecipientsNCC(aRecipients, draft);
      sent = draft->Send();
    });
  } catch (const TQVMailError &e) {
    // The transaction can still fail after Send has returned a message, so sent is cleared to make
    // the check below report failure.
    sent.reset();
    aError = created ? tr("The phone message could not be sent: ") + e.Text()
                     : tr("The phone message could not be created in the mail system.");
  }
  if (!sent) {
    if (aError.isEmpty())
      aError = tr("The phone message could not be sent.");
    return false;
  }
  aMessageId = sent->MessageId();
  // Filed only once the message is on its way, so that no history claims
  // a message nobody received.
  TQVHistory history;
  history.SetHistType(htWYWO);
  history.SetDate(QVDateTime::FromQDateTime(aCreated));
  history.SetMsgInfo(aMessageId);
  history.SetCreator(QVCreatorName());
  history.SetSubject(subject);
  history.HistNote()->SetNote(withoutTrailingBreaks(aValues.RtfNote.isEmpty() ? aValues.Note : aValues.RtfNote));
  history.SetOwnerDBKey(aValues.NAKey);
  history.SetModified(true);
  history.HistNote()->SetModified(true);
  // The message is on its way whatever happens now: sending it again would
  // deliver it twice, so the send stands and the missing history is said.
  if (!aDataFiller->SaveItem(&history))
    aError = tr("The phone message was sent, but its history could not be saved: ") + history.ExecError();
  return true;
}

bool TQVWhileOut::Load(const TGWApiMessagePtr &aMessage, TQVWhileOutValues &aValues)
{
  if (!aMessage)
    return false;
  const TQVMailItem &item = aMessage->Item();
  aValues.Caller = item.CallerName;
  if (!item.CallerCompany.isEmpty())
    aValues.Caller += tr("From:") + item.CallerCompany;
  aValues.CallerCompany = item.CallerCompany;
  // Must come before the RTF fallback below: ReadPayload replaces RtfNote, and item.Rtf is used
  // only when the payload brought none.
  ReadPayload(TGW::GetCustFieldValue(QLatin1String(kQVDataField), aMessage), aValues);
  // The payload's "Sender" is whatever text the sender wrote; the post
  // office knows the mailbox it really came from.
  const TGWApiOwner sender = aMessage->Sender();
  aValues.From = sender.DisplayName.isEmpty() ? sender.EmailAddress : sender.DisplayName;
  if (aValues.From.isEmpty() && item.Sender.isEmpty()) {
    TGWApiAccountPtr own = aMessage->Account();
    aValues.From = own ? own->Owner().DisplayName : QString();
  }
  aValues.Phone = item.PhoneNumber;
  // Clamped to the three priority positions: a stored 0 gives index 0 and a stored 9 gives index
  // 2.
  aValues.PriorityIndex = qBound(0, item.Priority - 1, 2);
  aValues.Note = item.PlainText;
  if (aValues.RtfNote.isEmpty())
    aValues.RtfNote = item.Rtf;
  // Everything has been read by now, so failing to mark the message opened does not make the load
  // fail.
  try {
    aMessage->MarkOpened();
  } catch (const TQVMailError &) {
  }
  return true;
}

bool TQVWhileOut::HistoryMessage(TQVDBDataFiller *aDataFiller, int aHIKey, int &aNAKey, QString &aMsgInfo)
{
  aNAKey = -1;
  aMsgInfo.clear();
  TQVADOConnection *con = aDataFiller ? aDataFiller->DBConnection() : nullptr;
  QSqlQuery *q =
      con ? con->PreparedStatement(QStringLiteral("SELECT HI_NA_KEY, HI_MSGINFO FROM QV_HISTORY WHERE HI_KEY = ?"))
          : nullptr;
  if (!q)
    return false;
  q->addBindValue(aHIKey);
  const bool found = q->exec() && q->next();
  if (found) {
    // A history row without a contact still counts as found; its key is then -1, which
    // SaveNoteBack refuses.
    aNAKey = q->value(0).isNull() ? -1 : q->value(0).toInt();
    aMsgInfo = q->value(1).toString();
  }
  q->finish();
  return found;
}

bool TQVWhileOut::SaveNoteBack(TQVDBDataFiller *aDataFiller, int aHIKey, const QString &aRtfNote)
{
  int naKey = -1;
  QString msgInfo;
  // HistoryMessage also returns false for a null aDataFiller, which is what lets the lines below
  // use the pointer unchecked.
  if (!HistoryMessage(aDataFiller, aHIKey, naKey, msgInfo) || naKey < 0)
    return false;
  if (!TQVSecurity::GetModify(aDataFiller->ItemRights(QStringLiteral("QV_NAME"), naKey)))
    return false;
  std::unique_ptr<TQVContactData> contact =
      aDataFiller->FillContactDataByKey(naKey, foHistory, 0, QVDateTime::Now() + 36500);
  TQVHistoryList *list = contact ? contact->Histories() : nullptr;
  if (!list)
    return false;
  for (int i = 0; i < list->Count(); ++i) {
    TQVHistory *history = list->GetHistory(i);
    if (!history || history->DBKey() != aHIKey)
      continue;
    // Equal notes are not written: "abc" and "abc\r\n" count as equal, since a note loses its
    // trailing breaks on its way through the payload. False therefore also covers the case where
    // nothing had to be saved.
    if (withoutTrailingBreaks(history->HistNote()->Note()) == withoutTrailingBreaks(aRtfNote))
      return false;
    history->HistNote()->SetNote(aRtfNote);
    return aDataFiller->SaveItem(history);
  }
  return false;
}
