/*
 * Hands queues of task ids, message commands and e-mail ids to QVReplayQueuedCommands and checks
 * what reaches the target. The function takes the queues by reference and empties them, passes the
 * acceptable entries on, and reports the outcome in a TQVQueueReplay: whether there was anything,
 * how many entries were rejected and which ones failed. A recording target writes each call down
 * as a line of text, so one list comparison covers order, arguments and omissions.
 */
#include "QVQueuedCommands.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TRecordingTarget : public TQVQueuedCommandTarget
{
public:
  void OpenTask(const QString &aMsgId) override
  {
    // Throws before anything is recorded, so a failed id never shows up in Calls.
    if (aMsgId == FailOn)
      throw std::runtime_error("form could not open");
    Calls << QStringLiteral("open ") + aMsgId;
  }
  void ProcessGWOpenCommand(const QString &aMsgClass, const QString &aMsgId) override
  {
    Calls << QStringLiteral("command ") + aMsgClass + QLatin1Char(' ') + aMsgId;
  }
  void ImportGWEmailAutoContacts(const QString &aMsgIds, const QString &aOwnerEmail) override
  {
    Calls << QStringLiteral("file ") + aMsgIds + QStringLiteral(" for ") + aOwnerEmail;
  }
  QStringList Calls;
  QString FailOn;
};

} // namespace

TEST(QVQueuedCommands, WellFormedCommandsAreHandedOverInOrderAndTheQueuesEmptied)
{
  QStringList events{QStringLiteral("id-1"), QStringLiteral("id-2")};
  TDblStrList messages;
  // The message class goes into L1 and the id into L2 at the same position.
  messages.Add(QStringLiteral("GW.MESSAGE.TASK.ZEB"), QStringLiteral("m-1"));
  QStringList emails{QStringLiteral("e-1"), QStringLiteral("e-2")};
  QString owner = QStringLiteral("ann@example.org");
  TRecordingTarget target;

  const TQVQueueReplay replay = QVReplayQueuedCommands(events, messages, emails, owner, &target);
  EXPECT_TRUE(replay.HadItems);
  EXPECT_EQ(replay.Rejected, 0);
  // Tasks come first, then message commands, then the e-mails. The e-mail ids travel in a single
  // call, joined by line breaks.
  EXPECT_EQ(target.Calls, (QStringList{QStringLiteral("open id-1"), QStringLiteral("open id-2"),
                                       QStringLiteral("command GW.MESSAGE.TASK.ZEB m-1"),
                                       QStringLiteral("file e-1\ne-2 for ann@example.org")}));
  EXPECT_TRUE(events.isEmpty());
  EXPECT_TRUE(messages.L1.isEmpty());
  EXPECT_TRUE(emails.isEmpty());
  EXPECT_TRUE(owner.isEmpty());
}

TEST(QVQueuedCommands, MalformedAndRepeatedEntriesAreDropped)
{
  // Four of the five are rejected: the empty id, the one with a line break, the second "ok" and
  // the one of 600 characters.
  QStringList events{QString(), QStringLiteral("a\nb"), QStringLiteral("ok"), QStringLiteral("ok"),
                     QString(600, QLatin1Char('x'))};
  TDblStrList messages;
  messages.Add(QStringLiteral("GW.MESSAGE.NOTE.ZEB"), QStringLiteral("m"));
  // A class with spaces and a semicolon, an empty class, and an id holding the Unicode line
  // separator are the three rejected commands.
  messages.Add(QStringLiteral("GW MESSAGE; rm"), QStringLiteral("m"));
  messages.Add(QString(), QStringLiteral("m"));
  messages.Add(QStringLiteral("GW.MESSAGE.NOTE.ZEB"), QStringLiteral("m\u2028n"));
  // An id with a line break would file a second, foreign message.
  QStringList emails{QStringLiteral("e-1\nforeign-id"), QStringLiteral("e-2")};
  QString owner = QStringLiteral("ann@example.org");
  TRecordingTarget target;

  const TQVQueueReplay replay = QVReplayQueuedCommands(events, messages, emails, owner, &target);
  EXPECT_EQ(target.Calls, (QStringList{QStringLiteral("open ok"), QStringLiteral("command GW.MESSAGE.NOTE.ZEB m"),
                                       QStringLiteral("file e-2 for ann@example.org")}));
  // Four events, three messages and one e-mail id.
  EXPECT_EQ(replay.Rejected, 4 + 3 + 1);
}

TEST(QVQueuedCommands, EmailWithoutAPlainOwnerIsNotFiled)
{
  // In turn: no owner, no @ sign, two addresses on two lines, nothing before the @, and a space
  // inside the name.
  for (const QString &badOwner : {QString(), QStringLiteral("ann"), QStringLiteral("ann@x.org\nbob@y.org"),
                                  QStringLiteral("@x.org"), QStringLiteral("a b@x.org")}) {
    SCOPED_TRACE(badOwner.toStdString());
    QStringList events;
    TDblStrList messages;
    QStringList emails{QStringLiteral("e-1")};
    QString owner = badOwner;
    TRecordingTarget target;
    const TQVQueueReplay replay = QVReplayQueuedCommands(events, messages, emails, owner, &target);
    EXPECT_TRUE(target.Calls.isEmpty());
    EXPECT_EQ(replay.Rejected, 1);
    // The id is dropped along with the unusable owner, so it does not come up again at the next
    // replay.
    EXPECT_TRUE(emails.isEmpty());
  }
}

TEST(QVQueuedCommands, AFailingEntryDoesNotStopTheOthers)
{
  QStringList events{QStringLiteral("bad"), QStringLiteral("good")};
  TDblStrList messages;
  QStringList emails;
  QString owner;
  TRecordingTarget target;
  target.FailOn = QStringLiteral("bad");
  const TQVQueueReplay replay = QVReplayQueuedCommands(events, messages, emails, owner, &target);
  EXPECT_EQ(target.Calls, QStringList{QStringLiteral("open good")});
  // The exception is caught for each entry and kept as the id followed by the exception's text.
  ASSERT_EQ(replay.Failures.size(), 1);
  EXPECT_EQ(replay.Failures[0], QStringLiteral("bad: form could not open"));
}

TEST(QVQueuedCommands, WithoutATargetTheQueuesAreOnlyEmptied)
{
  QStringList events{QStringLiteral("id")};
  TDblStrList messages;
  QStringList emails;
  QString owner;
  const TQVQueueReplay replay = QVReplayQueuedCommands(events, messages, emails, owner, nullptr);
  // HadItems tells what the queues held on entry, even though nobody received it.
  EXPECT_TRUE(replay.HadItems);
  EXPECT_TRUE(events.isEmpty());

  // The other queues were empty from the start, so this call has nothing to replay.
  QStringList none;
  const TQVQueueReplay empty = QVReplayQueuedCommands(none, messages, emails, owner, nullptr);
  EXPECT_FALSE(empty.HadItems);
}
