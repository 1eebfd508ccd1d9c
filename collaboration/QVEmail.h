#pragma once

#include "GWApi.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVTask;
class TDblStrList;
class TQVDBDataFiller;

// A command of the GroupWise add-in: 13 opens an item (class and id), 200
// e-mails the contact Cmd2 in the program's own window.
struct TCmdRec
{
  int Cmd = 0;
  QString MsgId;
  QString MsgClass;
  int ViewId = 0;
  int Cmd2 = 0;
  QString Str2;
};

// A command of the Outlook add-in: 13 opens the contact of an item the
// program made (its "QVDB" and "QVGUID"), at the opportunity when one is
// given (-1 for none).
struct TOLCmdRec
{
  int Cmd = 0;
  int Cmd2 = 0;
  QString EntryID;
  QString NAControl;
  QString QVDB;
  int OppKey = -1;
};

// Carry a command from the automation server to the main thread: the
// record is copied and its work queued behind the events already waiting,
// so the automation call returns before any window opens.
class TGWCommand
{
public:
  TGWCommand() = delete;
  static void Run(const TCmdRec &aRec);
  // What the queued call runs.
  static void Execute(TCmdRec aRec);
};

class TOLCommand
{
public:
  TOLCommand() = delete;
  static void Run(const TOLCmdRec &aRec);
  static void Execute(TOLCmdRec aRec);
};

// Starting e-mail by collaboration mode, and opening what commands from
// outside name. Entries answer false where the mode or the program has no
// such window, which the caller shows as "not available".
class TQVEmail
{
  Q_DECLARE_TR_FUNCTIONS(TQVEmail)

public:
  TQVEmail() = delete;

  // An e-mail to one contact, forcing the program's own window or not,
  // for an opportunity or -1. The key -1077 opens an empty own window.
  static bool DoQVMailContact(int aNAKey, bool aForceOwnWindow, int aOOKey);
  // Contact keys (GroupWise mode) or addresses (Outlook mode).
  static bool DoQVMailList(const QStringList &aList, int aOOKey = -1);
  // Pairs of contact key (L1) and address (L2).
  static bool DoQVMailList(const TDblStrList &aPairs, int aOOKey);
  static bool DoQVMailGroup(int aGRKey);
  static bool DoQVMailCallList(TQVDBDataFiller *aDataFiller, int aCLKey);
  static bool DoQVMailFilter(int aFIKey);
  static QString SemiColonDelimit(const QStringList &aList);
  static bool DoQVMailMessageId(const QString &aMsgId);
  // Reads the item as a task and opens it; "Unable to locate task." when
  // it cannot be read.
  static bool DoQVTaskRec(const QString &aMsgId);
  // Opens a task object's window by its type, the contact first when the
  // user wants it; queued (nothing shown) while no database is open.
  static bool OpenTask(const std::shared_ptr<TQVTask> &aTask);
  // Opens the task object queued under a message id.
  static bool OpenQueuedTask(const QString &aMsgId);
  static void ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId);
  static void ProcessOLOpenCommand(const QString &aQVDB, const QString &aNAControl, int aOppKey);
  // True while a database is open.
  static bool DatabaseOpen();

  // Rebuilds the program's object from an item of its classes; nullptr
  // for another class, an appointment in the sender's box, an item whose
  // window is open (that window comes to the front; the program's list of
  // open items tells) or any failure.
  static std::unique_ptr<TQVTask> CreateTaskObjFromGWMessage(const TGWApiMessagePtr &aMessage);

private:
  static bool askMailDialog(bool &aUseMailSystem);
};
