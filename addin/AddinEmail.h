#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TOLApiItem;

// The user properties the main program writes on an item it filed.
struct TOLCustomMsgInfoRec
{
  QString QVDB;
  QString QVGUID;
  bool Saved = false;
  int OpportunityKey = 0;
  int OpportunityEventKey = 0;

  // Missing properties leave the fields as they are; the saved flag is
  // false when its property is missing.
  void ReadFrom(const TOLApiItem &aItem);
};

// What one mail item says, as the filing reads it from the mail model.
struct TQVAddinMailFacts
{
  bool Received = false;
  QString SenderName;
  QString SenderAddress;
  QList<QPair<QString, QString>> Recipients; // name, address
  QString Subject;
  QString Body;
  QString EntryID;
  // Invalid when the item was never sent (or the date cannot be read).
  QDateTime SentOn;
  QStringList Attachments;

  static TQVAddinMailFacts FromItem(const TOLApiItem &aItem);
};

// One e-mail as handed to the main program, the arguments of
// c_AddSingleEmail in order.
struct TQVAddinEmail
{
  int Incoming = 0;
  QString NameList;
  QString EmailList;
  QString Subject;
  QString Body;
  QString EntryID;
  QString SendDate;
  QString AttachmentNameList;

  // aNow stands for the current time of an item not sent yet.
  static TQVAddinEmail FromFacts(const TQVAddinMailFacts &aFacts, const QDateTime &aNow);
};

// A display name as mail clients quote it: the text inside leading double
// quotes or angle brackets, then once more single quotes or angle
// brackets, trimmed.
QString QVCleanMailName(const QString &aName);
// An address as mail clients quote it: the text in angle brackets when it
// has them, else the text inside double quotes.
QString QVCleanMailAddress(const QString &aAddress);
// The date text the main program reads back: the user's short date, a
// blank and the short time.
QString QVAddinDateText(const QDateTime &aWhen);
