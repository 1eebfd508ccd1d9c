#pragma once

#include <QString>
#include <QStringList>

class TDblStrList;

// What is done with mail-system commands that arrived while no database was
// open; the collaboration subsystem supplies it.
class TQVQueuedCommandTarget
{
public:
  virtual ~TQVQueuedCommandTarget();
  // Opens the form of a received item, given its message id.
  virtual void OpenTask(const QString &aMsgId) = 0;
  virtual void ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId) = 0;
  // Files e-mail, given as message ids one a line, into contact history.
  virtual void ImportGWEmailAutoContacts(const QString &aMsgIds, const QString &aOwnerEmail) = 0;
};

// The target of this program: no mail-system item can be opened or filed
// here, so each queued command fails with the collaboration subsystem's
// reason, and the user learns that the commands were not carried out.
class TQVMailQueueTarget : public TQVQueuedCommandTarget
{
public:
  void OpenTask(const QString &aMsgId) override;
  void ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId) override;
  void ImportGWEmailAutoContacts(const QString &aMsgIds, const QString &aOwnerEmail) override;
};

// The target of a program with the collaboration subsystem: queued items
// open through its dispatch and queued e-mail is filed automatically.
class TQVCollaborationQueueTarget : public TQVMailQueueTarget
{
public:
  void OpenTask(const QString &aMsgId) override;
  void ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId) override;
  void ImportGWEmailAutoContacts(const QString &aMsgIds, const QString &aOwnerEmail) override;
};

struct TQVQueueReplay
{
  // Some queue held entries when the replay began.
  bool HadItems = false;
  // Entries dropped because they were malformed or repeated.
  int Rejected = 0;
  // Entries whose handling failed, with the reason.
  QStringList Failures;
};

// Hands every queued command to the target and empties the queues: the
// received items, the pairs of message class and message id, and the
// e-mail to file with its owner address. The queues are filled from
// outside the program, so each entry is checked first: ids and classes must
// be non-empty single-line texts of printable characters (an id holding a
// line break would become two ids of the e-mail list), the owner a plain
// address; repeats are dropped. A failing entry does not stop the others.
// Without a target the queues are only emptied.
TQVQueueReplay QVReplayQueuedCommands(QStringList &aEventQueue, TDblStrList &aMsgQueue, QStringList &aEmailQueue,
                                      QString &aOwnerEmail, TQVQueuedCommandTarget *aTarget);

// The checks, for the callers that fill the queues.
bool QVQueuedIdIsValid(const QString &aId);
bool QVQueuedClassIsValid(const QString &aMsgClass);
bool QVQueuedOwnerIsValid(const QString &aAddress);
