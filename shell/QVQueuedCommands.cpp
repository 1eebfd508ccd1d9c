/*
 * Replays mail-system commands that piled up in three queues and reports how many were rejected
 * and which failed. QVReplayQueuedCommands empties a queue, checks its entries with the validity
 * functions and passes the good ones to a TQVQueuedCommandTarget through guarded, which turns
 * exceptions into Failures lines. One target refuses each command by throwing; its subclass
 * forwards to TQVEmail and the e-mail import. Items run first, then class and id pairs, then the
 * e-mail as one batch.
 */
#include "QVQueuedCommands.h"

#include "ImportGWEmail.h"
#include "QVCollaboration.h"
#include "VZUtils.h"

#include <QSet>

#include <exception>
#include <stdexcept>

TQVQueuedCommandTarget::~TQVQueuedCommandTarget() = default;

namespace {

[[noreturn]] void mailSystemMissing()
{
  // toStdString gives UTF-8, which guarded reads back with fromUtf8, so a translated reason
  // survives the trip through what().
  throw std::runtime_error(TQVCollaboration::NotAvailableText().toStdString());
}

} // namespace

void TQVMailQueueTarget::OpenTask(const QString &)
{
  mailSystemMissing();
}

void TQVMailQueueTarget::ProcessGWOpenCommand(const QString &, const QString &)
{
  mailSystemMissing();
}

void TQVMailQueueTarget::ImportGWEmailAutoContacts(const QString &, const QString &)
{
  mailSystemMissing();
}

void TQVCollaborationQueueTarget::OpenTask(const QString &aMsgId)
{
  TQVEmail::OpenQueuedTask(aMsgId);
}

void TQVCollaborationQueueTarget::ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId)
{
  TQVEmail::ProcessGWOpenCommand(aMsgClass, aMsgId);
}

void TQVCollaborationQueueTarget::ImportGWEmailAutoContacts(const QString &aMsgIds, const QString &aOwnerEmail)
{
  ::ImportGWEmailAutoContacts(aMsgIds, aOwnerEmail);
}

namespace {

constexpr int kMaxIdLength = 512;

bool printableLine(const QString &aText, int aMaxLength)
{
  if (aText.isEmpty() || aText.size() > aMaxLength)
    return false;
  // A line break is a control character, so this loop is also what keeps an id from splitting in
  // two when ids are joined by line breaks.
  for (const QChar c : aText)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return false;
  return true;
}

// Runs one handler; a failure is kept and the replay goes on.
template <typename F>
void guarded(TQVQueueReplay &aReplay, const QString &aWhat, F aHandler)
{
  try {
    aHandler();
  } catch (const std::exception &e) {
    aReplay.Failures << aWhat + QStringLiteral(": ") + QString::fromUtf8(e.what());
  } catch (...) {
    aReplay.Failures << aWhat;
  }
}

} // namespace

bool QVQueuedIdIsValid(const QString &aId)
{
  return printableLine(aId, kMaxIdLength);
}

bool QVQueuedClassIsValid(const QString &aMsgClass)
{
  if (aMsgClass.isEmpty() || aMsgClass.size() > 128)
    return false;
  // isLetterOrNumber accepts letters of any script, so the limit of 128 narrows it to ASCII:
  // "GW.Mail_1" passes, "é" does not.
  for (const QChar c : aMsgClass)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('_') &&
        c != QLatin1Char('-'))
      return false;
  return true;
}

bool QVQueuedOwnerIsValid(const QString &aAddress)
{
  return printableLine(aAddress, 254) && !aAddress.contains(QLatin1Char(' ')) &&
         aAddress.count(QLatin1Char('@')) == 1 && !aAddress.startsWith(QLatin1Char('@')) &&
         !aAddress.endsWith(QLatin1Char('@'));
}

TQVQueueReplay QVReplayQueuedCommands(QStringList &aEventQueue, TDblStrList &aMsgQueue, QStringList &aEmailQueue,
                                      QString &aOwnerEmail, TQVQueuedCommandTarget *aTarget)
{
  TQVQueueReplay replay;
  replay.HadItems = !aEventQueue.isEmpty() || !aMsgQueue.L1.isEmpty() || !aEmailQueue.isEmpty();

  // Each queue is taken over before its handlers run, so that an entry a
  // handler queues again is kept for the next replay rather than lost.
  const QStringList events = std::exchange(aEventQueue, {});
  QSet<QString> seen;
  for (const QString &id : events) {
    if (!QVQueuedIdIsValid(id) || seen.contains(id)) {
      ++replay.Rejected;
      continue;
    }
    seen.insert(id);
    // Without a target the entry has still been checked, so Rejected is the same either way.
    if (aTarget)
      guarded(replay, id, [&] { aTarget->OpenTask(id); });
  }

  TDblStrList messages;
  messages.Assign(aMsgQueue);
  aMsgQueue.Clear();
  seen.clear();
  for (int i = 0; i < messages.L1.size(); ++i) {
    const QString msgClass = messages.L1.at(i);
    // value gives an empty id when L2 is shorter than L1; the id check then rejects the pair.
    const QString id = messages.L2.value(i);
    // Neither part may hold a line break once valid, so "ab" with "c" and "a" with "bc" stay
    // different keys.
    const QString pair = msgClass + QLatin1Char('\n') + id;
    if (!QVQueuedClassIsValid(msgClass) || !QVQueuedIdIsValid(id) || seen.contains(pair)) {
      ++replay.Rejected;
      continue;
    }
    seen.insert(pair);
    if (aTarget)
      guarded(replay, id, [&] { aTarget->ProcessGWOpenCommand(msgClass, id); });
  }

  const QStringList emails = std::exchange(aEmailQueue, {});
  const QString owner = std::exchange(aOwnerEmail, {});
  QStringList ids;
  for (const QString &id : emails) {
    if (!QVQueuedIdIsValid(id) || ids.contains(id)) {
      ++replay.Rejected;
      continue;
    }
    ids << id;
  }
  // A bad owner spoils the whole batch: three good ids with owner "a@b@c" add 3 to Rejected.
  if (!ids.isEmpty() && !QVQueuedOwnerIsValid(owner)) {
    replay.Rejected += int(ids.size());
    ids.clear();
  }
  // The batch is one call, so a failure adds a single line, named by the owner and not by the ids.
  if (!ids.isEmpty() && aTarget)
    guarded(replay, owner, [&] { aTarget->ImportGWEmailAutoContacts(ids.join(QLatin1Char('\n')), owner); });
  return replay;
}
