/*
 * Merges one message with the data of each contact in a key list and sends the results over SMTP
 * or through a mail-system login, keeping one result per contact it reached. Run checks the
 * addresses and settings, copies the attachments, sends the optional copy and then loops over the
 * keys; its results feed SentKeys, which in turn feeds the history entries. The caller sets the
 * public fields and callbacks before Run and reads the results, error and counters afterwards.
 * FindBadRecipients needs no run object and applies the same one-mailbox test to a key list
 * beforehand.
 */
#include "QVMassMailRun.h"

#include "CU.h"
#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVEncrypt.h"
#include "QVHistory.h"
#include "QVLineBreaks.h"
#include "QVMailMessage.h"
#include "QVMassMailFields.h"
#include "QVPhoneAddress.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

TQVMassMailSettings TQVMassMailSettings::Read()
{
  TQVRegRdr rdr;
  TQVMassMailSettings s;
  s.SendThroughGW = rdr.MMSendThroughGW();
  s.Smtp.Host = rdr.MMSMTPServer();
  s.Smtp.Port = rdr.MMSMTPPort();
  s.Smtp.RequireAuth = rdr.MMSMTPReqAuth();
  s.Smtp.UserName = rdr.MMSMTPUserName();
  s.Smtp.Password = TQVEncryption::DecodeString(rdr.MMSMTPPassword());
  s.Smtp.ConnectTimeout = rdr.MMSMTPConnectTimeout();
  s.Smtp.CommandTimeout = rdr.MMSMTPCommandTimeout();
  s.Smtp.DataTimeout = rdr.MMSMTPDataTimeout();
  return s;
}

TQVMassMailRun::TQVMassMailRun(TQVDBDataFiller *aFiller, const TQVSmtpSettings &aSmtp)
    : fFiller(aFiller), fSmtp(aSmtp)
{
}

QString TQVMassMailRun::SendOKText()
{
  return tr("Send OK!");
}

QString TQVMassMailRun::HistoryNote() const
{
  return HeaderLines.join(QStringLiteral("\r\n")) + PlainBody;
}

// Keys come back in the order the loop visited them, formatted anew from the number: an entry
// "007" in Keys is returned as "7". SMTP and mail-system sends both count, and a key listed twice
// and sent twice appears twice.
QStringList TQVMassMailRun::SentKeys() const
{
  QStringList keys;
  for (const TQVMailResult &r : fResults)
    if (r.Outcome == moSent)
      keys << QString::number(r.Key);
  return keys;
}

// All callbacks are optional. Calling an empty std::function throws, so the run goes through these
// wrappers instead of calling the members directly.
void TQVMassMailRun::line(const QString &aText)
{
  if (OnLine)
    OnLine(aText);
}

void TQVMassMailRun::append(const QString &aText)
{
  if (OnAppend)
    OnAppend(aText);
}

void TQVMassMailRun::idle()
{
  if (OnIdle)
    OnIdle();
}

bool TQVMassMailRun::stopRequested()
{
  // Without a callback the answer is false, so a run nobody can stop goes through to its end.
  return StopRequested && StopRequested();
}

namespace {

// A value as the HTML part shows it: its markup characters as text, a
// break as an element, and runs of blanks, tabs and blanks at its ends kept
// visible (HTML would fold them into one blank or none).
QString htmlValue(const QString &aValue)
{
  // Escaping comes first: done later, it would also turn the break elements and the span added
  // below into visible text.
  QString text = aValue.toHtmlEscaped();
  // A vertical tab counts as a line break too; as a newline it is picked up by the replacement
  // that follows.
  text.replace(QChar(0x0B), QLatin1Char('\n'));
  text = QVWithLineBreaks(text, u"<br>");
  // The test looks at the raw value, not the escaped text. "Main  Street" with two blanks gets the
  // span, "Main Street" with one does not, which keeps ordinary values free of extra markup.
  if (aValue.contains(QLatin1String("  ")) || aValue.contains(QLatin1Char('\t')) ||
      aValue.startsWith(QLatin1Char(' ')) || aValue.endsWith(QLatin1Char(' ')))
    text = QStringLiteral("<span style=\"white-space:pre-wrap\">") + text + QStringLiteral("</span>");
  return text;
}

// Every occurrence of each code, in any letter case, by its value.
QString merged(QString aText, const QList<QPair<QString, QString>> &aValues)
{
  for (const auto &[code, value] : aValues)
    aText.replace(code, value, Qt::CaseInsensitive);
  return aText;
}

} // namespace

// False means that a check, the copy, the first connection or a silent server ended the run. A
// single contact that fails or is skipped only shows in its result, and a stop by the user still
// leads to the history and to true.
bool TQVMassMailRun::Run()
{
  // Clearing what an earlier run left lets the same object run again without mixing old results
  // into SentKeys and the history.
  fError.clear();
  fResults.clear();
  fConnections = 0;
  fLastMessageId.clear();
  const bool gw = bool(GWAccount);
  const bool testRun = !TestAddress.isEmpty();
  if (testRun && QVMail::SingleAddress(TestAddress).isEmpty()) {
    fError = tr("\"%1\" is an invalid test email address.").arg(TestAddress);
    return false;
  }
  if (!gw && fSmtp.Host.trimmed().isEmpty()) {
    fError = tr("Mass Mailer SMTP settings are incomplete.  Please complete the SMTP server information.");
    return false;
  }
  // The mail system records the sending mailbox itself; a reply address is
  // then only shown, and may be left out.
  const QString from = QVMail::SingleAddress(ReplyAddress);
  if (const QString problem = ReplyAddressProblem(ReplyAddress, gw); !problem.isEmpty()) {
    fError = problem;
    return false;
  }

  // The attachments travel as copies in a folder of the user's own (0700),
  // removed when the run ends whatever happens.
  QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("MassEmail-XXXXXX")));
  if (!temp.isValid()) {
    fError = tr("Unable to create a folder for the attachments: %1").arg(temp.errorString());
    return false;
  }
  // sendThroughGW puts its HTML file below this folder, so the path must be set before the copy or
  // any contact is sent.
  fTempFolder = temp.path();
  QStringList copies;
  for (const QString &path : Attachments) {
    const QString copy = QDir(temp.path()).filePath(QFileInfo(path).fileName());
    // QFile::copy does not overwrite. Two attachments from different folders that share a file
    // name therefore end the run here, before anything is sent.
    if (!QFile::copy(path, copy)) {
      fError = tr("Unable to copy the attachment \"%1\".").arg(path);
      return false;
    }
    copies << copy;
  }

  line(tr("Generating list of recipients"));
  if (CreateHistory && !testRun)
    line(tr("Generating History Note"));
  line(tr("Collecting used fields"));
  // Only codes that occur in some text are looked up per contact. The fax pattern counts in fax
  // mode alone, since nothing else merges it.
  QStringList used;
  const QString allText = PlainBody + HTMLBody + HeaderLines.join(QString()) + (FaxMode ? FaxPattern : QString());
  for (const QString &code : QVMassMailFieldCodes(fFiller))
    if (allText.contains(code) && !used.contains(code))
      used << code;

  QStringList headers;
  // A line that fails the check is dropped with its reason in the progress text and the run goes
  // on. Through the mail system the list is empty, so its lines are neither checked nor reported.
  for (const QString &l : gw ? QStringList() : HeaderLines) {
    QString name, value, reason;
    if (QVMail::CheckHeaderLine(l, name, value, reason))
      headers << l;
    else
      line(reason);
  }

  // One message object serves all contacts: the loop overwrites its recipient, bodies and headers
  // each time, while sender, subject, attachments and receipt stay as set here.
  TQVMailMessage message;
  message.FromName = FromName;
  message.FromAddress = from;
  message.ReplyTo = from;
  message.Subject = Subject;
  message.Attachments = copies;
  message.ReturnReceipt = ReturnReceipt && !gw;

  // The copy leaves once, before the first contact, with its codes unreplaced because it belongs
  // to no contact. If it cannot be sent, the run ends while no contact has got anything.
  if (!CC.trimmed().isEmpty()) {
    const QString cc = QVMail::SingleAddress(CC);
    if (const QString problem = CopyAddressProblem(CC); !problem.isEmpty()) {
      fError = problem;
      return false;
    }
    TQVMailMessage copy = message;
    copy.To = cc;
    copy.Headers = headers;
    copy.PlainBody = PlainBody;
    copy.HTMLBody = HTMLBody;
    if (gw) {
      QString outcome;
      if (!sendThroughGW(copy, outcome)) {
        fError = outcome;
        return false;
      }
    } else {
      QString buildError;
      const QByteArray bytes = QVMail::Build(copy, &buildError);
      // The copy uses a client of its own, whose connections are added to the total at once
      // because the client is gone after this block.
      TQVSmtpClient ccClient(fSmtp);
      ccClient.SetIdle([this] { idle(); });
      ccClient.SetStop([this] { return stopRequested(); });
      const bool ok = !bytes.isEmpty() && ccClient.Send(from, cc, bytes);
      fConnections += ccClient.ConnectionCount();
      if (!ok) {
        fError = bytes.isEmpty() ? buildError : ccClient.LastError();
        return false;
      }
    }
  }

  TQVSmtpClient client(fSmtp);
  client.SetIdle([this] { idle(); });
  client.SetStop([this] { return stopRequested(); });
  // Connecting ahead of the loop reports an unreachable server or a refused login once, as the
  // error of the run, instead of once per contact.
  if (!gw && !client.Connect()) {
    fConnections += client.ConnectionCount();
    fError = client.LastError();
    return false;
  }

  const int count = int(Keys.size());
  bool silent = false;
  for (int i = 0; i < count && !silent && !stopRequested(); ++i) {
    idle();
    TQVMailResult result;
    result.Key = Keys.at(i).toInt();
    // Records why the contact gets no message. Before the contact is loaded there is no display
    // name, so the line falls back to its key, as in "contact 42".
    const auto skip = [&](TQVMailOutcome aOutcome, const QString &aText) {
      result.Outcome = aOutcome;
      result.Text = aText;
      line(tr("Not sent to %1: %2")
               .arg(result.DisplayName.isEmpty() ? tr("contact %1").arg(result.Key) : result.DisplayName, aText));
    };

    std::unique_ptr<TQVContactData> contact;
    if (!TQVSecurity::GetRead(fFiller->ItemRights(QStringLiteral("QV_NAME"), result.Key)))
      skip(moNoRights, tr("you may not read this contact"));
    else {
      contact = fFiller->FillContactDataByKey(result.Key, foPhone | foAddress | foCompany | foProperties, 0, 0);
      if (!contact || (contact->ConType() != ctPerson && contact->ConType() != ctCompany))
        skip(moNoContact, tr("not a person or organization"));
    }
    // A contact of the wrong kind is loaded but already skipped; the text that skip left in the
    // result keeps it from being sent to.
    if (contact && result.Text.isEmpty()) {
      result.DisplayName = contact->DisplayName();
      // The same value is kept in a separate form for each place it can land: unchanged for plain
      // text, as markup for HTML, without control characters for headers, and without punctuation
      // for a fax address.
      QList<QPair<QString, QString>> plain, html, header, inAddress;
      for (const QString &code : used) {
        const QString value = QVMassMailFieldValue(fFiller, contact.get(), code);
        plain.append({code, value});
        // A break in a value (a street of two lines) is a break in the
        // message too, which HTML only shows as an element.
        html.append({code, htmlValue(value)});
        header.append({code, QVMail::HeaderSafe(value)});
        // A fax number inside an address: the gateway reads the digits, and
        // blanks or brackets would end the address.
        if (FaxMode) {
          static const QRegularExpression punctuation(QStringLiteral("[\\s()./-]"));
          // The value "+49 (0)30/123-45" becomes "+4903012345": blanks, brackets, dots, slashes
          // and hyphens go, the plus sign stays.
          inAddress.append({code, QString(value).remove(punctuation)});
        }
      }
      // Stays empty when the contact type carries no addresses or has no primary e-mail; outside
      // fax mode either case ends in moNoAddress below.
      QString own;
      if (auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(contact.get()))
        if (const TQVAddress *mail = withAddresses->Addresses()->PrimEmail())
          own = mail->Email();
      // A test run still skips contacts without an address of their own,
      // so that it shows what the real run will do with them.
      const QString recipient = FaxMode ? merged(FaxPattern, inAddress) : testRun ? TestAddress : own;
      // Stored before the checks, so that a result with moBadAddress still shows the text that was
      // rejected.
      result.Recipient = recipient;
      const QString address = QVMail::SingleAddress(recipient);
      if (recipient.trimmed().isEmpty() || (!FaxMode && own.trimmed().isEmpty()))
        skip(moNoAddress, tr("no e-mail address"));
      else if (address.isEmpty())
        skip(moBadAddress, badAddressText(recipient));
      else {
        line(tr("Sending %1 - ").arg(address));
        message.To = address;
        message.PlainBody = merged(PlainBody, plain);
        message.HTMLBody = merged(HTMLBody, html);
        message.Headers.clear();
        for (const QString &h : headers)
          message.Headers << merged(h, header);
        // A fresh connection before every hundredth key keeps servers that
        // limit messages per session content.
        if (!gw && i > 0 && i % 100 == 0)
          client.Disconnect();
        if (gw) {
          // The text is filled on success as well, and may then describe a problem with the HTML
          // part although the outcome is moSent.
          result.Outcome = sendThroughGW(message, result.Text) ? moSent : moFailed;
        } else {
          QString buildError;
          const QByteArray bytes = QVMail::Build(message, &buildError);
          // Build returns nothing when an attachment cannot be read. That fails this contact only,
          // and the next one tries again.
          if (bytes.isEmpty()) {
            result.Outcome = moFailed;
            result.Text = buildError;
          } else if (client.Send(from, address, bytes)) {
            result.Outcome = moSent;
            result.Text = SendOKText();
          } else {
            result.Outcome = moFailed;
            result.Text = client.LastError();
            // A server that stopped answering would make every later
            // contact wait as long again: the run ends here.
            silent = client.TimedOut();
          }
        }
        // Completes the "Sending" line begun above; skipped contacts have written a whole line of
        // their own instead.
        append(result.Text);
      }
    }
    // Sent, failed and skipped contacts each leave an entry. Keys not reached after a stop or a
    // silent server leave none.
    fResults.push_back(result);
    // Skipped contacts count towards the three. The break comes before the progress call, so a
    // test run over 10 keys reports 10 and 20 percent and then ends.
    if (testRun && i >= 2)
      break;
    if (OnProgress)
      OnProgress(int(std::lround((i + 1) * 100.0 / count)));
    idle();
  }
  client.Disconnect();
  // Without dropped connections, 250 sendable keys over SMTP count three: the first, and new ones
  // at indexes 100 and 200. A copy sent earlier has already added its own.
  fConnections += client.ConnectionCount();

  // This comes before the check for a silent server, so contacts that got the message before the
  // server fell silent still get their history entry.
  if (CreateHistory && !testRun)
    writeHistory(SentKeys());
  if (silent) {
    const int sent = int(SentKeys().size());
    fError = tr("The SMTP server %1 stopped answering, so the run ended: %2 of %3 contacts got the message, "
                "the other contacts got none.")
                 .arg(fSmtp.Host)
                 .arg(sent)
                 .arg(count);
    return false;
  }
  line(tr("Mass Email Merge completed"));
  return true;
}

QString TQVMassMailRun::ReplyAddressProblem(const QString &aReply, bool aThroughGW)
{
  if (!QVMail::SingleAddress(aReply).isEmpty() || (aThroughGW && aReply.trimmed().isEmpty()))
    return {};
  return tr("\"%1\" is not one e-mail address; the reply address is also the sender's.").arg(aReply);
}

QString TQVMassMailRun::CopyAddressProblem(const QString &aCC)
{
  if (aCC.trimmed().isEmpty() || !QVMail::SingleAddress(aCC).isEmpty())
    return {};
  return tr("\"%1\" is not one e-mail address.").arg(aCC);
}

// Control characters become blanks, so an address with a line break in it still fits on one
// progress line.
QString TQVMassMailRun::badAddressText(const QString &aRecipient)
{
  return tr("\"%1\" is not one e-mail address").arg(QVMail::HeaderSafe(aRecipient));
}

bool TQVMassMailRun::FindBadRecipients(TQVDBDataFiller *aFiller, const QStringList &aKeys,
                                       std::vector<TQVMailResult> &aBad, QString &aError,
                                       const std::function<void()> &aIdle)
{
  aBad.clear();
  aError.clear();
  if (!aFiller)
    return true;
  // The run reads each contact whole; here only the primary address is
  // needed, so a long list costs a few statements instead of one contact
  // load per key.
  constexpr int Chunk = 500;
  // Maps each key to its place in the cleaned list. The input "7", "x", "7", "3", "0" gives the
  // keys 7 and 3 at places 0 and 1: text that is no number, repeats and values below 1 are left
  // out.
  QHash<int, int> order;
  QList<int> keys;
  for (const QString &text : aKeys) {
    bool ok = false;
    const int key = text.toInt(&ok);
    if (ok && key > 0 && !order.contains(key)) {
      order.insert(key, int(keys.size()));
      keys << key;
    }
  }
  std::vector<std::pair<int, TQVMailResult>> found;
  // 1200 keys take three statements, of 500, 500 and 200 keys.
  for (qsizetype from = 0; from < keys.size(); from += Chunk) {
    const qsizetype count = std::min<qsizetype>(Chunk, keys.size() - from);
    QStringList marks;
    TQVQuery q(aFiller->DBConnection());
    for (qsizetype i = 0; i < count; ++i) {
      // Each mark is added together with its bound value, so their numbers agree in the shorter
      // last chunk too, and no key text enters the SQL.
      marks << QStringLiteral("?");
      q.AddBindValue(keys.at(from + i));
    }
    // The inner joins leave out contacts without a primary address row, so these are never
    // reported as bad.
    q.SetSQL(QStringLiteral("SELECT N.NA_KEY, N.NA_DISPLAYNAME, A.AD_EMAIL FROM QV_NAME N "
                            "INNER JOIN QV_PRIMARY P ON P.PR_NA_KEY = N.NA_KEY AND P.PR_TYPE = 101 "
                            "INNER JOIN QV_ADDRESS A ON A.AD_KEY = P.PR_AD_PH_KEY WHERE N.NA_KEY IN (") +
             marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    // Findings of earlier chunks are still in the local list, so on failure the caller gets the
    // error and an empty aBad, not a partial answer.
    if (!q.Open()) {
      aError = q.LastError();
      return false;
    }
    for (bool row = q.First(); row; row = q.Next()) {
      const QString address = q.Field(2).AsString();
      if (address.trimmed().isEmpty() || !QVMail::SingleAddress(address).isEmpty())
        continue;
      TQVMailResult bad;
      bad.Key = q.Field(0).AsInteger();
      bad.DisplayName = q.Field(1).AsString();
      bad.Recipient = address;
      bad.Outcome = moBadAddress;
      bad.Text = badAddressText(address);
      found.emplace_back(order.value(bad.Key), bad);
    }
    if (aIdle)
      aIdle();
  }
  // The statement sets no row order; sorting by the stored place brings back the order of the
  // caller's keys.
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  // Rights are asked of the few found only: they cost a statement each.
  for (auto &[index, bad] : found)
    if (TQVSecurity::GetRead(aFiller->ItemRights(QStringLiteral("QV_NAME"), bad.Key)))
      aBad.push_back(bad);
  return true;
}

void TQVMassMailRun::writeHistory(const QStringList &aKeys)
{
  if (aKeys.isEmpty())
    return;
  // One entry is filled and handed over with all keys, so nothing in it is specific to a contact:
  // the note keeps its codes, and the message id is that of the last mail sent.
  TQVHistory history;
  history.SetHistType(htEmailSent);
  history.SetSubject(FaxMode ? tr("Fax Sent: ") + Subject : Subject);
  history.SetCreator(QVCreatorName());
  history.SetMsgInfo(fLastMessageId);
  history.HistNote()->SetNote(HistoryNote());
  TCU::CreateHistoryEvent(fFiller, aKeys, &history);
}

bool TQVMassMailRun::sendThroughGW(const TQVMailMessage &aMessage, QString &aOutcome)
{
  try {
    // The draft, its filling and its sending are one transaction of the
    // post office: a mail that cannot leave leaves no draft behind.
    GWAccount->InOneTransaction([&] {
      // Success is assumed first. A problem with the HTML file overwrites this text but not the
      // return value, so the contact still counts as sent.
      aOutcome = SendOKText();
      TGWApiMessagePtr draft = GWAccount->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
      draft->Change([&](TQVMailItem &aItem) {
        aItem.FromText = aMessage.FromAddress.isEmpty()
                             ? aMessage.FromName
                             : aMessage.FromName + QStringLiteral("<") + aMessage.FromAddress + QStringLiteral(">");
        aItem.PlainText = aMessage.PlainBody;
        aItem.Subject = aMessage.Subject;
        aItem.Recipients << TQVMailRecipient{aMessage.To, QString(), mttTo, false};
      });
      // The HTML travels as the file the mail system shows as the body, kept
      // apart from the attachments' copies so that one named alike stays
      // intact. A problem with it still sends the plain text, and says so.
      if (!aMessage.HTMLBody.isEmpty()) {
        const QString folder = QDir(fTempFolder).filePath(QStringLiteral("html"));
        // The path is the same for every contact, so opening with Truncate is what removes the
        // previous contact's text.
        const QString path = QDir(folder).filePath(QStringLiteral("text.htm"));
        QFile html(path);
        const bool written = QDir().mkpath(folder) && html.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             html.write(aMessage.HTMLBody.toUtf8()) >= 0 && html.flush();
        // Closing comes before the file is attached, so the file is complete and no longer held
        // open when it is read.
        html.close();
        if (!written) {
          aOutcome = tr("Unable to send message: ") + html.errorString();
        } else if (!QFileInfo::exists(path)) {
          aOutcome = tr("There was a problem accessing the temporary html file");
        } else {
          // Caught here, the error stays inside the transaction and the plain text still goes out;
          // passed on, it would reach the outer handler and fail the whole message.
          try {
            draft->AddAttachment(path);
          } catch (const TQVMailError &e) {
            aOutcome = tr("Unable to send message: ") + e.Text();
          }
        }
      }
      // A copy that has vanished from the folder is left out without a word, and the message goes
      // without it.
      for (const QString &path : aMessage.Attachments)
        if (QFileInfo::exists(path))
          draft->AddAttachment(path);
      draft->Refresh();
      fLastMessageId = draft->Send()->MessageId();
    });
    return true;
  } catch (const TQVMailError &e) {
    aOutcome = e.Text();
    return false;
  }
}
