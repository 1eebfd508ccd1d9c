#pragma once

#include "GWApi.h"
#include "KDIni.h"
#include "QVRecip.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TQVDBDataFiller;

// The program's own mail class and the payload it carries beside subject
// and body.
inline constexpr const char *kQVMailClass = "GW.MESSAGE.MAIL.ZEB";
inline constexpr const char *kQVMessageSection = "QV Message Data";
inline constexpr const char *kQVLinksBlock = "ZEBLinksList";
inline constexpr const char *kQVRtfBodyBlock = "ZEB_RTF_BODY";

// One recipient error of a send: the text shown and the contact it
// concerns (-1 when none).
struct TQVRecipError
{
  QString Text;
  int NAKey = -1;
};

// One link of a mail to a contact, as the send window writes it:
// "<key>|#|<display name>". A line of another form is kept as text only.
struct TQVMailLink
{
  bool Valid = false;
  int NAKey = -1;
  QString DisplayName;
  QString Text; // the line as it came

  static TQVMailLink Parse(const QString &aLine);
  static QString Make(int aNAKey, const QString &aDisplayName);
};

// A mail of the program's class: subject, body, priority, recipients and
// attachments, and the program's payload (sender id, database name, links
// to contacts, the body as RTF). Mail-system failures are caught here and
// answered as false or shown, never raised to the caller.
class TMessageClass
{
  Q_DECLARE_TR_FUNCTIONS(TMessageClass)

public:
  TMessageClass();
  virtual ~TMessageClass();
  TMessageClass(const TMessageClass &) = delete;
  TMessageClass &operator=(const TMessageClass &) = delete;

  QDateTime CreationDate;
  bool LoggedIN = false;
  std::unique_ptr<TKDIni> KDIniData;
  TGWApiMessagePtr MailObject;
  QString MessageId;
  QString BodyText, RTFBodyText;
  int BoxType = -1;
  QString ClassName;
  QString FromText;
  int Priority = 2;
  QString Sender, Subject;
  QString ZEBSenderId, ZEBDbName;
  QStringList RecipsList;
  QStringList AttachList;
  QStringList LinksList;
  QList<TQVRecipError> RecipError;
  QString ZEBData;

  void ResetVariables();
  // A draft of ClassName in "Work In Progress".
  bool CreateMessage();
  // Reads the account's message of the id; false (with "Unable to open
  // message: " and the reason shown) when it cannot be read.
  virtual bool GetMessage(const QString &aMessageId);
  // Fills, addresses and sends the draft; false without sending when
  // anything fails before the send, or when the send fails. The reasons
  // are in RecipError, and a chosen attachment that is gone is named there
  // too (nothing is sent then).
  bool SendCIMMessage(QList<TQVRecipCont> &aRecipients);
  // Writes subject, body, priority and the payload into the draft; raises
  // TQVMailError.
  virtual void FillMessage();
  // The attachment's data at a position; false when there is none.
  bool RetrieveAttachment(int aPosition, TQVMailAttachment &aAttachment) const;
  // Saves every attachment into the folder under the last part of its
  // name (see SafeAttachmentName); an existing file is replaced only when
  // the user says so.
  void SaveAllAttachments(const QString &aFolder);
  void ReadProperties();
  bool AddForwardMsg(const TGWApiMessagePtr &aMessage);

  // The file name an attachment is saved under inside a folder: the last
  // part of the name the sender gave, without separators, control
  // characters or leading dots; empty (not saved) when nothing is left.
  static QString SafeAttachmentName(const QString &aName);
  // The links of LinksList that name a contact.
  QList<TQVMailLink> Links() const;

  // The data filler the group expansion reads (the program's by default).
  void SetDataFiller(TQVDBDataFiller *aFiller) { fDataFiller = aFiller; }

  // Adds one recipient to the draft; false (and an error line) when it
  // does not resolve even with the "INet Mail Setting" prefix.
  bool ADDRecipient(const QString &aAddress, const QString &aDisplayName, TQVRecipType aType, int aNAKey);

protected:
  // What FillMessage writes, into an item in memory.
  virtual void FillItem(TQVMailItem &aItem);
  void addError(const QString &aText, int aNAKey);
  TQVDBDataFiller *dataFiller() const;
  QString inetPrefix() const;
  QString inetPrefix(const TGWApiAccount *aAccount) const;

private:
  bool expandGroup(const TQVRecipCont &aGroup);

  TQVDBDataFiller *fDataFiller = nullptr;
  // While a send addresses the draft, recipients are kept here and written
  // in one change: every change of a live item is a write to the post
  // office.
  bool fBatching = false;
  QList<TQVMailRecipient> fPending;
  std::unique_ptr<TGWApiAddressResolver> fAddressBook; // read once per send
  QString fPrefix;
};

// A task item of the program's class: the task properties go with the
// mail's.
class TTaskClass : public TMessageClass
{
public:
  QDateTime DueDate;
  QDateTime StartDate;
  int NotifyWhenCompleted = 0;
  bool OnCalendar = false;
  bool Completed = false;

  bool GetMessage(const QString &aMessageId) override;

protected:
  void FillItem(TQVMailItem &aItem) override;
};
