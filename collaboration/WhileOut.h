#pragma once

#include "GW.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

class TQVDBDataFiller;

inline constexpr const char *kQVPhoneClass = "GW.MESSAGE.PHONE.ZEB";

// The boxes of a phone message, in the order they are printed.
enum TQVWhileOutBox
{
  wobTelephoned = 0,
  wobWillCallAgain,
  wobWantsToSeeYou,
  wobUrgent,
  wobPleaseCall,
  wobReturnedYourCall,
  wobCameToSeeYou,
  wobCount
};

// What a while-you-were-out window shows, apart from its widgets.
struct TQVWhileOutValues
{
  int NAKey = -1; // the caller
  QString Caller; // "Name from Company", or the company's name
  QString CallerCompany; // a person's company
  QString Phone;
  int PriorityIndex = 1; // Low, Normal, High
  std::array<bool, wobCount> Boxes{};
  QString Note; // plain text
  QString RtfNote;
  QString From; // a received message: the mailbox it came from
};

// The windowless part of the while-you-were-out window: the phone message
// of the program's class, its payload and body, the history of type 17
// for the caller, and reading a message that arrived.
class TQVWhileOut
{
  Q_DECLARE_TR_FUNCTIONS(TQVWhileOut)

public:
  TQVWhileOut() = delete;

  static QString BoxCaption(TQVWhileOutBox aBox);
  static QStringList Priorities();
  static QString CallerText(const QString &aDisplayName, const QString &aCompanyName);
  // "Called on ..." and "Called from ..." for the window's creation time.
  static QString CalledNote(const QDateTime &aCreated, const QString &aPhone);
  static QString Subject(const TQVWhileOutValues &aValues);
  // The note followed by the notice a mail client without the program shows.
  static QString Body(const QString &aNote);
  // The "ZEBDATA" text: the caller's key, the sender, the ticked boxes and
  // the note as RTF.
  static QString Payload(const TQVWhileOutValues &aValues, const QString &aSender);
  static void ReadPayload(const QString &aPayload, TQVWhileOutValues &aValues);
  // The lines printed under "Quorvane Phone Message".
  static QStringList PrintLines(const TQVWhileOutValues &aValues);

  // Sends the message to the entries and then files the caller's history
  // of type 17 (dated aCreated, naming the sent message). A message that
  // cannot leave files nothing and leaves no draft behind; false with the
  // reason, the window keeps its input. A sent message whose history could
  // not be saved is sent (true), with that said in aError.
  static bool Send(TQVDBDataFiller *aDataFiller, const TQVWhileOutValues &aValues,
                   const TQVNameCompletion &aRecipients, const QDateTime &aCreated, QString &aMessageId,
                   QString &aError);
  // Reads a received message; it is marked opened and read. False when it
  // cannot be read.
  static bool Load(const TGWApiMessagePtr &aMessage, TQVWhileOutValues &aValues);

  // The history entry of type 17 behind a message: its contact and the id
  // of the message it names. False when there is no such entry.
  static bool HistoryMessage(TQVDBDataFiller *aDataFiller, int aHIKey, int &aNAKey, QString &aMsgInfo);
  // Saves the message's note back into the history entry, only when the
  // note differs and the user may modify the contact: true when written.
  static bool SaveNoteBack(TQVDBDataFiller *aDataFiller, int aHIKey, const QString &aRtfNote);
};
