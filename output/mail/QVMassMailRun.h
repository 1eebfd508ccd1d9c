#pragma once

#include "GWApi.h"
#include "QVSmtpClient.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TQVDBDataFiller;
struct TQVMailMessage;

// The mass mailer's stored settings (Options\Mass Mailer), the password
// decoded into memory.
struct TQVMassMailSettings
{
  bool SendThroughGW = true;
  TQVSmtpSettings Smtp;

  static TQVMassMailSettings Read();
};

// What became of one contact of a run.
enum TQVMailOutcome {
  moSent,       // the server took the message
  moFailed,     // the server or the connection refused it
  moNoAddress,  // no primary e-mail address
  moBadAddress, // the address is not one mailbox
  moNoRights,   // the user may not read the contact
  moNoContact,  // no person or organization under the key
};

struct TQVMailResult
{
  int Key = -1;
  QString DisplayName;
  QString Recipient;
  TQVMailOutcome Outcome = moFailed;
  QString Text;
};

// One mass-mail run: one personalised message per contact of the key list
// over one SMTP connection (renewed before every hundredth key) or through
// the user's mail-system login, the outcome of each contact, and afterwards
// a history entry for each contact whose message was accepted. Runs on the calling thread; the
// window's callbacks let events run and ask for a stop between contacts.
class TQVMassMailRun
{
  Q_DECLARE_TR_FUNCTIONS(TQVMassMailRun)

public:
  TQVMassMailRun(TQVDBDataFiller *aFiller, const TQVSmtpSettings &aSmtp);

  // The message; codes are replaced per contact in the bodies, the header
  // lines and (fax mode) the recipient pattern, not in the subject.
  QStringList Keys;
  QString FromName;
  QString ReplyAddress;
  QString CC;
  QString Subject;
  QStringList HeaderLines;
  QString PlainBody;
  QString HTMLBody;
  QStringList Attachments;
  bool ReturnReceipt = false;
  bool CreateHistory = false;
  bool FaxMode = false;
  QString FaxPattern;
  // Set for a test run: the first three keys go to this address.
  QString TestAddress;
  // When set, every message goes through this mail-system login (the
  // post office) instead of SMTP; header lines and the return receipt are
  // then not sent, and no SMTP server is needed.
  TGWApiAccountPtr GWAccount;

  // A new progress line; text appended to the last line; the percentage.
  std::function<void(const QString &)> OnLine;
  std::function<void(const QString &)> OnAppend;
  std::function<void(int)> OnProgress;
  // Lets pending events run; asked between contacts and while sending.
  std::function<void()> OnIdle;
  // True when the user asked to stop; asked before each contact.
  std::function<bool()> StopRequested;

  // Runs. False when the run could not start or its connection failed
  // (the reason in Error()); contacts sent before stay sent either way.
  bool Run();

  const QString &Error() const { return fError; }
  const std::vector<TQVMailResult> &Results() const { return fResults; }
  // The keys whose message the server accepted, in order.
  QStringList SentKeys() const;
  // The folder that held the attachments' copies (gone after the run).
  const QString &TempFolder() const { return fTempFolder; }
  int ConnectionCount() const { return fConnections; }
  // The id of the last message the mail-system login sent; empty over SMTP.
  const QString &LastMessageId() const { return fLastMessageId; }

  // The contacts of aKeys whose primary e-mail address is not one mailbox
  // (moBadAddress, with display name and address), in the keys' order: the
  // window asks before a run that would skip them. Contacts without an
  // address, or that the user may not read, are left to the run, which
  // names each with its own reason. One statement per few hundred keys;
  // aIdle runs between them. False with aError when a statement failed.
  static bool FindBadRecipients(TQVDBDataFiller *aFiller, const QStringList &aKeys,
                                std::vector<TQVMailResult> &aBad, QString &aError,
                                const std::function<void()> &aIdle = {});

  // Why a reply (sender's) or copy address would stop a run, or empty: the
  // compose page asks the same before it is left. Through the mail system
  // the sending mailbox is recorded itself, so a reply address may be blank.
  static QString ReplyAddressProblem(const QString &aReply, bool aThroughGW);
  static QString CopyAddressProblem(const QString &aCC);

  // The history entry's note: the header lines followed by the plain body,
  // codes unreplaced.
  QString HistoryNote() const;
  // "Send OK!"
  static QString SendOKText();

private:
  // A recipient's address that is not one mailbox, as the run names it.
  static QString badAddressText(const QString &aRecipient);
  void line(const QString &aText);
  void append(const QString &aText);
  void idle();
  bool stopRequested();
  void writeHistory(const QStringList &aKeys);
  // Sends one message through GWAccount: true when it went out, with the
  // outcome in aOutcome ("Send OK!", or what went wrong).
  bool sendThroughGW(const TQVMailMessage &aMessage, QString &aOutcome);

  TQVDBDataFiller *fFiller;
  TQVSmtpSettings fSmtp;
  QString fError;
  std::vector<TQVMailResult> fResults;
  QString fTempFolder;
  int fConnections = 0;
  QString fLastMessageId;
};
