#pragma once

#include <QCoreApplication>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// Recipient kinds, as the mail systems number them.
enum TQVMailTargetType
{
  mttTo = 0,
  mttCC = 1,
  mttBCC = 2,
};

// The mailbox kinds of a post office: a person's mailbox, or a list that
// expands to its members when mail is addressed to it.
enum TQVMailboxKind
{
  mbkUser = 0,
  mbkList = 1,
};

// Box types of an item in a mailbox.
enum TQVMailBox
{
  mboxIncoming = 1,
  mboxOutgoing = 2,
  mboxPersonal = 3,
  mboxDraft = 4,
};

// A recipient's answer to an item it was sent, as the sender's copy keeps
// it. Only calendar entries (tasks, appointments) carry answers.
enum TQVMailAnswer
{
  manNone = 0,
  manAccepted = 1,
  manDeclined = 2,
};

struct TQVMailRecipient
{
  QString Address; // a mailbox's login or address, a list, or an outside address
  QString DisplayName;
  TQVMailTargetType TargetType = mttTo;
  bool Resolved = false;
  TQVMailAnswer Answer = manNone; // on the sender's copy: what this recipient answered
};

struct TQVMailAttachment
{
  QString FileName;
  QString DisplayName;
  QByteArray Data;
};

// One item of a mailbox as the object models see it. What the item's
// text carries (subject, bodies, dates, custom fields, recipients,
// attachments) and what its mailbox row keeps (box, flags, the sending
// mailbox) are both here; TQVMailItemText turns the first part into MIME
// or iCalendar text and back.
struct TQVMailItem
{
  // Kept by the post office, never by the item's text.
  QString MessageId;
  QString Mailbox; // login of the owning mailbox
  QString FolderId;
  int BoxType = mboxDraft;
  QString Sender; // login of the mailbox that sent it; empty for own items
  QString DraftId; // the draft a sent copy was made from
  bool Opened = false;
  bool Read = false;
  bool Accepted = false;
  bool Deleted = false;
  bool Undelivered = false; // outside addresses wait: no gateway here
  QDateTime CreationDate;
  QDateTime ModifiedDate;

  // Carried in the item's text.
  QString ClassName;
  bool Personal = false;
  QString Subject;
  QString PlainText;
  QString Rtf;
  QString FromText;
  QString FromAddress;
  int Priority = 1;
  int TaskPriority = 0;
  QDateTime StartDate;
  QDateTime DueDate;
  QDateTime EndDate;
  int DurationMinutes = 0;
  QString Place;
  bool Completed = false;
  bool OnCalendar = false;
  QDateTime AlarmTime;
  // Phone messages: who called, from where.
  QString CallerName;
  QString CallerCompany;
  QString PhoneNumber;
  // Custom fields by upper-case name.
  QMap<QString, QString> Fields;
  QList<TQVMailRecipient> Recipients;
  QList<TQVMailAttachment> Attachments;
};

// Which text form an item of a class is kept in.
enum TQVMailTextKind
{
  mtkMime = 0,
  mtkICalendar = 1,
};

class TQVMailItemText
{
  Q_DECLARE_TR_FUNCTIONS(TQVMailItemText)

public:
  TQVMailItemText() = delete;

  // Tasks, appointments and notes are calendar entries; everything else
  // (mail, phone messages, unknown classes) is MIME mail.
  static TQVMailTextKind KindOfClass(const QString &aClassName);

  // The text form of the item's carried part. Blind copies are left out
  // when aWithBlindCopies is false (the copies delivered to recipients).
  static QByteArray ToText(const TQVMailItem &aItem, bool aWithBlindCopies = true);
  // Reads a text form into the carried part of aItem; false with a reason
  // when the text cannot be read as its kind.
  static bool FromText(TQVMailTextKind aKind, const QByteArray &aText, TQVMailItem &aItem, QString &aError);

  // A vCard 3.0 text of an address-book entry and back.
  static QString ToVCard(const QString &aDisplayName, const QString &aAddress, const QString &aEmailType);
  static bool FromVCard(const QString &aText, QString &aDisplayName, QString &aAddress, QString &aEmailType);
};
