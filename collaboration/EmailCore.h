#pragma once

#include "MessageClass.h"
#include "QVRecip.h"
#include "VZFormRegRdr.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class TQVDBDataFiller;

// Size and position of the receive window (the send window's reader is
// TSendEmailRegRdr beside the other forms').
class TReceiveEmailRegRdr : public TVZFormRegRdr
{
public:
  TReceiveEmailRegRdr() : TVZFormRegRdr(QStringLiteral("frmReceiveEmail"), 293, 417) {}
};

// The counts shown in the status bar of both mail windows: "No
// Recipients", "1 Recipient", "3 Recipients" and the like.
QString QVCountText(int aCount, const char *aNone, const char *aOne, const char *aMany);

// What the send window does apart from its widgets: the recipients it
// collects by contact key, the error lines of those it could not add, the
// attachments and links, the send and the histories filed after it.
class TSendEmailCore
{
  Q_DECLARE_TR_FUNCTIONS(TfrmSendEmail)

public:
  explicit TSendEmailCore(TQVDBDataFiller *aFiller);

  TMessageClass MsgObj;
  QList<TQVRecipCont> RecipList;
  QList<TQVRecipError> RecipError;
  int fRRFKey = -1; // the opportunity the mail is about, -1 for none

  // Adds the contact's primary address as a To recipient when the user may
  // modify the contact and the address holds an "@"; an invalid address
  // becomes an error line, a missing right a security-log entry. True
  // when added.
  bool AddRecipByKey(int aNAKey);
  void AddRecipsByKeys(const QStringList &aNAKeys);
  // The Modify right a recipient needs, since its mail is filed in its
  // history; a refusal goes to the security log.
  static bool MayAddRecipient(TQVDBDataFiller *aFiller, int aNAKey, const QString &aDisplayName);
  // The refusal the user reads when mailing one contact without the right.
  static QString NoModifyRightText(TQVDBDataFiller *aFiller);
  // The contact as a To recipient by the rules of adding by key: the right,
  // a display name and a primary address holding "@". False with the
  // reason: aInvalid for an unusable address (the record then holds what
  // was read), else a missing right.
  static bool RecipFromKey(TQVDBDataFiller *aFiller, int aNAKey, TQVRecipCont &aRecip, bool &aInvalid);
  // Whether a mail to one contact may start: the Modify right and a
  // primary address; else false with the message for the user.
  bool MayMailContact(int aNAKey, QString &aMessage) const;

  // "To: Ann Able {ann@x.test}", one per record.
  QStringList RecipientLines() const;
  // The date and the three counts of the status bar.
  QStringList StatusTexts(const QDate &aToday) const;

  // A link per contact: false when the key is linked already.
  bool AddLink(int aNAKey, const QString &aDisplayName);
  void RemoveLink(int aIndex);
  void AddAttachment(const QString &aPath) { MsgObj.AttachList << aPath; }
  void RemoveAttachment(int aIndex);

  // Nothing to lose on closing: sent (or tried), or subject and body empty.
  bool MayCloseWithoutAsking(const QString &aSubject, const QString &aBody) const;

  // Fills and sends the mail and, once it went out, files the histories.
  // A failed send keeps recipients, attachments and links as they are and
  // files nothing.
  bool Send(const QString &aSubject, const QString &aBodyText, const QString &aRtfBody);
  bool SentCalled() const { return fSentCalled; }
  // The outside addresses of the mail last sent: the post office has no
  // gateway, so they wait in the outbox, unless the options name an SMTP
  // server that took them (SentThroughSmtp, by SmtpServer). SmtpProblem
  // holds why the server did not take them.
  QStringList WaitingInOutbox;
  QStringList SentThroughSmtp;
  QString SmtpServer;
  QString SmtpProblem;

  // The e-mail-sent histories of a sent mail: for the opportunity, or for
  // each recipient contact; gives how many contact histories were saved.
  // What could not be written is in HistoryProblems, one line each.
  int CreateHistories(const QString &aSubject, const QString &aBodyText, const QString &aRtfBody);
  QStringList HistoryProblems;

private:
  // Hands the outside addresses of the sent copy to the options' SMTP
  // server, when the program has one; what it took leaves the outbox.
  void sendOutsideThroughSmtp(const QStringList &aPrefixed, const QString &aPrefix);

  TQVDBDataFiller *fFiller;
  bool fSentCalled = false;
};

// What the receive window does apart from its widgets: captions of links
// by the Read right, whether links may be opened, and attachments made
// safe to hand to the desktop.
class TReceiveEmailCore
{
  Q_DECLARE_TR_FUNCTIONS(TfrmReceiveEmail)

public:
  // The caption of a link's button: the display name when the user may
  // read the contact, else the denial text (and the link opens nothing).
  static QString LinkCaption(TQVDBDataFiller *aFiller, const TQVMailLink &aLink, bool *aMayOpen = nullptr);
  // Links open only in the database the mail was written from; else the
  // message naming that database.
  static bool LinksOpenHere(const QString &aOpenDbName, const QString &aMailDbName, QString &aMessage);
  static QStringList StatusTexts(const TMessageClass &aMessage);

  // The sender's file name reduced to a plain name of this folder: no
  // folders, separators, control characters or leading dots; empty when
  // nothing is left.
  static QString CleanFileName(const QString &aName);
  // A program, script or desktop launcher, by its name or its first bytes:
  // such an attachment is only offered for saving.
  static bool IsRunnable(const QString &aName, const QByteArray &aData);

  // The private folder (0700, this user's) attachments are opened from.
  static QString PrivateTempFolder();
  // Writes the attachment under a fresh name in the private folder,
  // keeping its extension; empty on failure.
  static QString WriteTempCopy(const QString &aName, const QByteArray &aData);
  // Writes the data to a path the user chose (under a clean name in its
  // folder); false on failure.
  static bool SaveTo(const QString &aPath, const QByteArray &aData);

  // Hands a file to the desktop's viewer: the window passes the desktop's
  // opener, tests record the calls.
  using TOpener = std::function<bool(const QUrl &aUrl)>;
  // Opens a data file through aOpener; a runnable one is refused, and so is
  // every file without an opener.
  static bool OpenAttachment(const QString &aName, const QByteArray &aData, const TOpener &aOpener);
};
