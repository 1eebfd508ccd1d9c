#include "PostOfficeFixture.h"
#include "QVTestMailHost.h"

#include "QVDBAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include <gmime/gmime.h>
#include <libical/ical.h>

namespace {

const char kOldCarolHash[] = "b1db4304b90cf211ae8aecbb3e065acdbc49768fcbe029fb6416393d0573b8bf";

QList<TQVMailItemRow> inbox(TQVPostOffice &aPO, const QString &aLogin)
{
  return aPO.FolderItems(aPO.RootFolderId(aLogin));
}

QByteArray rawText(TQVPostOffice &aPO, const QString &aId)
{
  QSqlQuery q(aPO.Connection()->Database());
  q.prepare(QStringLiteral("SELECT IT_TEXT FROM PO_ITEM WHERE IT_ID = ?"));
  q.addBindValue(aId);
  if (!q.exec() || !q.next())
    return {};
  return q.value(0).toString().toUtf8();
}

void insertRaw(TQVPostOffice &aPO, const QString &aMailbox, const QString &aClass, int aKind, const QByteArray &aText)
{
  QSqlQuery q(aPO.Connection()->Database());
  q.prepare(QStringLiteral("INSERT INTO PO_ITEM (IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, IT_OPENED, "
                           "IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, IT_CREATED, IT_TEXT) VALUES "
                           "(?,?,?,1,?,?,0,0,0,0,0,'2024-01-01 10:00:00',?)"));
  q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
  q.addBindValue(aMailbox.toUpper());
  q.addBindValue(aPO.RootFolderId(aMailbox));
  q.addBindValue(aClass);
  q.addBindValue(aKind);
  q.addBindValue(QString::fromUtf8(aText));
  ASSERT_TRUE(q.exec());
}

TGWApiMessagePtr draftTo(TGWApiSession &aSession, const QString &aClass, const QList<TQVMailRecipient> &aTo)
{
  TGWApiMessagePtr m = aSession.RootAccount()->WorkFolder()->AddMessage(aClass);
  m->Change([&](TQVMailItem &i) {
    i.Subject = QStringLiteral("Quarterly figures");
    i.PlainText = QStringLiteral("Line one\nLine two, with ümlauts");
    i.FromText = QStringLiteral("Alice Example");
    i.Recipients = aTo;
  });
  return m;
}

} // namespace

using PostOffice = PostOfficeTest;

TEST_P(PostOffice, SendKeepsTheSendersCopyAndDeliversOneCopyPerResolvedRecipient)
{
  auto alice = Session(QStringLiteral("alice"));
  TGWApiMessagePtr draft =
      draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL"),
              {{QStringLiteral("Bob Example"), QString(), mttTo, false},
               {QStringLiteral("team"), QString(), mttCC, false}, // bob again, and carol
               {QStringLiteral("carol@example.test"), QString(), mttBCC, false}});
  // The creator may write any "from" text; receivers see who really sent it.
  draft->Change([](TQVMailItem &i) { i.FromText = QStringLiteral("Bob Example"); });
  const QString draftId = draft->MessageId();
  TGWApiMessagePtr sent = draft->Send();

  EXPECT_EQ(sent->BoxType(), mboxOutgoing);
  EXPECT_NE(sent->MessageId(), draftId);
  // The draft's id still finds what became of it.
  EXPECT_EQ(alice->RootAccount()->GetMessage(draftId)->MessageId(), sent->MessageId());
  EXPECT_EQ(sent->Item().Recipients.size(), 3);

  for (const char *login : {"bob", "carol"}) {
    const auto rows = inbox(*PO, QString::fromLatin1(login));
    ASSERT_EQ(rows.size(), 1) << login; // once, though named twice
    const TQVMailItem &got = rows.first().Item;
    EXPECT_EQ(got.BoxType, mboxIncoming);
    EXPECT_EQ(got.Subject, QStringLiteral("Quarterly figures"));
    // The draft's LF break arrives as the program stores every break.
    EXPECT_EQ(got.PlainText, QStringLiteral("Line one\r\nLine two, with ümlauts"));
    EXPECT_EQ(got.FromText, QStringLiteral("Bob Example"));
    EXPECT_EQ(got.Sender.toLower(), QStringLiteral("alice"));
    auto receiver = Session(QString::fromLatin1(login));
    TGWApiMessagePtr m = receiver->RootAccount()->GetMessage(got.MessageId);
    EXPECT_EQ(m->Sender().DisplayName, QStringLiteral("Alice Example"));
    EXPECT_FALSE(m->Item().Opened);
    // No blind copies travel in what was delivered, not even in the text.
    for (const TQVMailRecipient &r : got.Recipients)
      EXPECT_NE(r.TargetType, mttBCC);
    EXPECT_FALSE(rawText(*PO, got.MessageId).contains("carol@example.test") && QByteArray(login) == "bob");
  }
  // Opening, reading and accepting are the receiving copy's own.
  const auto bobRows = inbox(*PO, QStringLiteral("bob"));
  auto bob = Session(QStringLiteral("bob"));
  bob->RootAccount()->GetMessage(bobRows.first().Item.MessageId)->Accept();
  EXPECT_TRUE(inbox(*PO, QStringLiteral("bob")).first().Item.Accepted);
  EXPECT_FALSE(inbox(*PO, QStringLiteral("carol")).first().Item.Accepted);
}

// A send finds each recipient however it is named (login, address or
// display name, in any case, with blanks around it, or a list), whether it
// names a few or more than it looks up one by one; nobody it does not name
// receives a copy.
TEST_P(PostOffice, ASendDeliversToEveryoneItNamesAndNobodyElse)
{
  QString error;
  QStringList crew;
  for (int i = 0; i < 70; ++i) {
    const QString login = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(PO->AddMailbox(login, QStringLiteral("Member %1").arg(i), login + QStringLiteral("@crew.test"),
                               QStringLiteral("pw"), error))
        << error.toStdString();
    if (i >= 60)
      crew << login;
  }
  ASSERT_TRUE(PO->AddList(QStringLiteral("crew"), QStringLiteral("The Crew"), crew, error)) << error.toStdString();

  struct Case
  {
    const char *Name;
    QStringList Texts;
    QStringList Receivers;
  };
  QStringList all, allLogins;
  for (int i = 0; i < 66; ++i) {
    const QString login = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    all << (i % 3 == 0 ? login.toUpper() : i % 3 == 1 ? QStringLiteral(" Member %1 ").arg(i) : login + QStringLiteral("@CREW.test"));
    allLogins << login;
  }
  const Case cases[] = {
      {"one by its login", {QStringLiteral("m01")}, {QStringLiteral("m01")}},
      {"by address and display name",
       {QStringLiteral("m02@crew.test"), QStringLiteral("member 3"), QStringLiteral(" M04 ")},
       {QStringLiteral("m02"), QStringLiteral("m03"), QStringLiteral("m04")}},
      {"a list and one of its members again", {QStringLiteral("The Crew"), QStringLiteral("m61")}, crew},
      {"more than are looked up one by one", all, allLogins},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    QHash<QString, int> before;
    for (int i = 0; i < 70; ++i) {
      const QString login = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
      before.insert(login, inbox(*PO, login).size());
    }
    auto alice = Session(QStringLiteral("alice"));
    QList<TQVMailRecipient> to;
    for (const QString &t : c.Texts)
      to << TQVMailRecipient{t, QString(), mttTo, false};
    draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL"), to)->Send();
    QStringList received;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      const int got = inbox(*PO, it.key()).size() - it.value();
      EXPECT_LE(got, 1) << it.key().toStdString();
      if (got > 0)
        received << it.key();
    }
    received.sort();
    QStringList expected = c.Receivers;
    expected.sort();
    EXPECT_EQ(received, expected);
  }
}

TEST_P(PostOffice, EachRecipientsAnswerIsKeptOnTheSendersCopy)
{
  auto alice = Session(QStringLiteral("alice"));
  // Bob by name, carol only as a member of the list.
  TGWApiMessagePtr draft = draftTo(*alice, QStringLiteral("GW.MESSAGE.TASK"),
                                   {{QStringLiteral("Bob Example"), QString(), mttTo, false},
                                    {QStringLiteral("team"), QString(), mttCC, false}});
  const QString sentId = draft->Send()->MessageId();
  auto delivered = [&](const char *aLogin) { return inbox(*PO, QString::fromLatin1(aLogin)).first().Item.MessageId; };
  const QString bobs = delivered("bob"), carols = delivered("carol");
  auto sentCopy = [&] {
    TQVMailItem item;
    QString error;
    EXPECT_TRUE(PO->LoadItem(QStringLiteral("alice"), sentId, item, error)) << error.toStdString();
    QStringList answers;
    for (const TQVMailRecipient &r : item.Recipients)
      answers << QStringLiteral("%1=%2").arg(r.DisplayName.isEmpty() ? r.Address : r.DisplayName).arg(r.Answer);
    return std::make_pair(item.Accepted, answers.join(QLatin1Char(' ')));
  };
  QString error;
  // Nobody answers for another mailbox's copy, nor for a copy it has not got.
  EXPECT_TRUE(PO->RecordAnswer(QStringLiteral("carol"), bobs, true, error)) << error.toStdString();
  EXPECT_TRUE(PO->RecordAnswer(QStringLiteral("alice"), sentId, true, error)) << error.toStdString();
  EXPECT_FALSE(PO->RecordAnswer(QStringLiteral("team"), bobs, true, error));
  EXPECT_EQ(sentCopy(), std::make_pair(false, QStringLiteral("Bob Example=0 Team=0")));

  auto carol = Session(QStringLiteral("carol"));
  TGWApiMessagePtr carolsCopy = carol->RootAccount()->GetMessage(carols);
  carolsCopy->Decline();
  carolsCopy->SendResponse(false);
  EXPECT_EQ(sentCopy(), std::make_pair(false, QStringLiteral("Bob Example=0 Team=0 Carol Example=2")));
  auto bob = Session(QStringLiteral("bob"));
  TGWApiMessagePtr bobsCopy = bob->RootAccount()->GetMessage(bobs);
  bobsCopy->Accept();
  bobsCopy->SendResponse(true);
  EXPECT_EQ(sentCopy(), std::make_pair(true, QStringLiteral("Bob Example=1 Team=0 Carol Example=2")));
  // The recipients' copies know nothing of one another's answers, and a
  // copy made again from the sender's starts unanswered.
  for (const QString &id : {bobs})
    for (const TQVMailRecipient &r : bob->RootAccount()->GetMessage(id)->Item().Recipients)
      EXPECT_EQ(r.Answer, manNone);
  for (const TQVMailRecipient &r : alice->RootAccount()->GetMessage(sentId)->Clone()->Item().Recipients)
    EXPECT_EQ(r.Answer, manNone);
}

TEST_P(PostOffice, AnAnswerWithNoSendersCopyToKeepItIsNoFailure)
{
  // Delivered by a program that kept no link, and a sent copy deleted since.
  insertRaw(*PO, QStringLiteral("bob"), QStringLiteral("GW.MESSAGE.TASK"), int(mtkICalendar),
            TQVMailItemText::ToText(TQVMailItem{.ClassName = QStringLiteral("GW.MESSAGE.TASK"),
                                                .Subject = QStringLiteral("Old task")}));
  auto alice = Session(QStringLiteral("alice"));
  TGWApiMessagePtr sent = draftTo(*alice, QStringLiteral("GW.MESSAGE.TASK"),
                                  {{QStringLiteral("bob"), QString(), mttTo, false}})
                              ->Send();
  sent->Delete();
  QString error;
  for (const TQVMailItemRow &r : inbox(*PO, QStringLiteral("bob")))
    EXPECT_TRUE(PO->RecordAnswer(QStringLiteral("bob"), r.Item.MessageId, true, error)) << error.toStdString();
}

TEST_P(PostOffice, AnUnresolvedRecipientDeliversNothing)
{
  struct Case
  {
    const char *Address;
    const char *Prefix;
    bool Sends;
  };
  const Case cases[] = {
      {"nobody", "", false},
      {"someone@outside.test", "", false},     // outside, but no prefix set
      {"someone@outside.test", "INET:", true}, // resolved with the prefix
      {"INET:someone@outside.test", "INET:", true},
      {"not-an-address", "INET:", false},
  };
  for (const Case &c : cases) {
    auto alice = Session(QStringLiteral("alice"));
    alice->SetINetPrefix(QString::fromLatin1(c.Prefix));
    const int before = inbox(*PO, QStringLiteral("bob")).size();
    TGWApiMessagePtr draft =
        draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL"),
                {{QStringLiteral("bob"), QString(), mttTo, false}, {QString::fromLatin1(c.Address), QString(), mttTo, false}});
    if (!c.Sends) {
      EXPECT_THROW(draft->Send(), TQVMailError) << c.Address;
      EXPECT_EQ(inbox(*PO, QStringLiteral("bob")).size(), before) << c.Address;
      EXPECT_EQ(alice->RootAccount()->GetMessage(draft->MessageId())->BoxType(), mboxDraft);
      continue;
    }
    TGWApiMessagePtr sent = draft->Send();
    EXPECT_EQ(inbox(*PO, QStringLiteral("bob")).size(), before + 1) << c.Address;
    EXPECT_TRUE(sent->Item().Undelivered);
    EXPECT_EQ(PO->UndeliveredAddresses(sent->MessageId()), QStringList{QStringLiteral("INET:someone@outside.test")});
  }
}

TEST_P(PostOffice, LoginProxyAndPasswordsAreChecked)
{
  TGWApiSession s(Location, nullptr);
  EXPECT_THROW(s.Login(QStringLiteral("alice"), QStringLiteral("wrong")), TQVMailError);
  EXPECT_THROW(s.Login(QStringLiteral("nobody"), QStringLiteral("pw-nobody")), TQVMailError);
  EXPECT_THROW(s.Login(QStringLiteral("team"), QString()), TQVMailError); // a list is no mailbox
  EXPECT_FALSE(s.LoggedIn());
  s.Login(QStringLiteral("ALICE"), QStringLiteral("pw-alice"));
  EXPECT_EQ(s.RootAccount()->Owner().DisplayName, QStringLiteral("Alice Example"));

  EXPECT_THROW(s.Proxy(QStringLiteral("bob@example.test")), TQVMailError);
  QString error;
  ASSERT_TRUE(PO->Grant(QStringLiteral("bob"), QStringLiteral("alice"), error));
  EXPECT_EQ(s.Proxy(QStringLiteral("bob@example.test"))->Owner().DisplayName, QStringLiteral("Bob Example"));
  // A grant runs one way.
  auto bob = Session(QStringLiteral("bob"));
  EXPECT_THROW(bob->Proxy(QStringLiteral("alice")), TQVMailError);
  ASSERT_TRUE(PO->Revoke(QStringLiteral("bob"), QStringLiteral("alice"), error));
  EXPECT_THROW(s.Proxy(QStringLiteral("bob")), TQVMailError);

  // Only a salted hash is kept: the password appears nowhere in the
  // mailbox rows, and two equal passwords hash apart.
  ASSERT_TRUE(PO->AddMailbox(QStringLiteral("dora"), QString(), QString(), QStringLiteral("pw-alice"), error));
  QSqlQuery q(PO->Connection()->Database());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT MB_KEY, MB_SALT, MB_HASH FROM PO_MAILBOX WHERE MB_KIND = 0")));
  QStringList hashes;
  while (q.next()) {
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(q.value(i).toString().contains(QStringLiteral("pw-")));
    hashes << q.value(2).toString();
  }
  EXPECT_EQ(hashes.size(), 4);
  hashes.removeDuplicates();
  EXPECT_EQ(hashes.size(), 4);

  // A login the post office cannot hold is refused for what it holds.
  for (const auto &[login, says] : {std::pair{"ed;ward", "a semicolon (;)"}, std::pair{"ed\"ward", "a quotation mark"}}) {
    EXPECT_FALSE(PO->AddMailbox(QString::fromLatin1(login), QString(), QString(), QStringLiteral("pw-ed"), error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(says))) << error.toStdString();
  }
}

TEST_P(PostOffice, GuessedLoginsAreSlowedThenRefusedAndTellNoNames)
{
  // The test's clock runs ahead of the one another program reads, which
  // then finds every failure recent.
  QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
  PO->SetClock([&now] { return now; });
  using A = TQVPostOffice::TLoginAnswer;
  auto tryAs = [&](const char *aName, const char *aPassword, QString *aMessage = nullptr) {
    TQVMailboxInfo box;
    QString message;
    const A a = PO->Login(QString::fromLatin1(aName), QString::fromLatin1(aPassword), box, message);
    if (aMessage)
      *aMessage = message;
    return a;
  };
  // A mailbox, by its login and its address, and a name no mailbox has are
  // answered alike at every step.
  for (const char *name : {"alice@example.test", "nobody"}) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(tryAs(name, "guess"), A::Wrong);
    QString message;
    EXPECT_EQ(tryAs(name, "guess", &message), A::Delayed);
    EXPECT_TRUE(message.contains(QStringLiteral("wait 1 seconds"))) << message.toStdString();
    // Each further failure doubles the wait; the tenth locks the name.
    for (int i = 5; i < 10; ++i) {
      now = now.addSecs(qint64(1) << (i - 5));
      EXPECT_EQ(tryAs(name, "guess"), A::Wrong) << i;
    }
    EXPECT_EQ(tryAs(name, "guess", &message), A::Locked);
    EXPECT_TRUE(message.contains(QStringLiteral("locked after 10 failed logins"))) << message.toStdString();
    now = now.addSecs(14 * 60);
    EXPECT_EQ(tryAs(name, "pw-alice"), A::Locked);
    now = now.addSecs(2 * 60);
  }
  // Another program meets the same count, and the administrator sees it.
  {
    QString message;
    now = now.addSecs(-60);
    EXPECT_EQ(tryAs("ALICE", "guess"), A::Wrong); // the eleventh locks again at once
    EXPECT_EQ(tryAs("alice", "pw-alice", &message), A::Locked);
    TGWApiSession other(Location, nullptr);
    try {
      other.Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
      ADD_FAILURE() << "a locked mailbox let another program in";
    } catch (const TQVMailError &e) {
      EXPECT_TRUE(e.Text().contains(QStringLiteral("locked"))) << e.Text().toStdString();
    }
    const auto failures = PO->LoginFailures();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0].Name, QStringLiteral("ALICE"));
    EXPECT_EQ(failures[0].Count, 11);
    EXPECT_TRUE(failures[0].LockedUntil.isValid());
    QString error;
    ASSERT_TRUE(PO->ClearLoginFailures(QStringLiteral("alice@example.test"), error)) << error.toStdString();
  }
  // Unlocked, the right password works and leaves no count behind.
  EXPECT_EQ(tryAs("alice", "pw-alice"), A::Accepted);
  const auto failures = PO->LoginFailures();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures[0].Name, QStringLiteral("NOBODY"));
}

TEST_P(PostOffice, ANewStoreFileIsItsOwnersAlone)
{
  if (Location.Provider != ptSQLite)
    GTEST_SKIP() << "a server keeps its own files";
  const QFileInfo file(Location.Server);
  EXPECT_EQ(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
            QFile::ReadOwner | QFile::WriteOwner);
  // In a folder the store makes, the folder is the owner's too.
  TQVPostOfficeLocation nested = Location;
  nested.Server = fDir.filePath(QStringLiteral("team/mail/postoffice.db"));
  QString error;
  ASSERT_TRUE(TQVPostOffice::Open(nested, error)) << error.toStdString();
  for (const QString &folder : {fDir.filePath(QStringLiteral("team")), fDir.filePath(QStringLiteral("team/mail"))})
    EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << folder.toStdString();
}

TEST_P(PostOffice, AWrongNameCostsWhatAWrongPasswordCosts)
{
  TQVPostOffice::TLoginLimits unlimited;
  unlimited.FailuresBeforeDelay = 0;
  unlimited.FailuresBeforeLock = 0;
  PO->SetLoginLimits(unlimited);
  auto fastest = [&](const char *aName) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
      TQVMailboxInfo box;
      QString message;
      QElapsedTimer t;
      t.start();
      EXPECT_EQ(PO->Login(QString::fromLatin1(aName), QStringLiteral("guess"), box, message),
                TQVPostOffice::TLoginAnswer::Wrong);
      best = std::min(best, t.nsecsElapsed());
    }
    return best;
  };
  const qint64 known = fastest("bob"), unknown = fastest("nobody-at-all");
  // Both derive the key at full strength, which costs far more than the
  // look-ups; a loaded machine stretches either.
  EXPECT_GT(unknown * 3, known) << unknown << " ns against " << known << " ns";
  EXPECT_GT(known * 3, unknown) << known << " ns against " << unknown << " ns";
}

TEST_P(PostOffice, AnOlderPasswordHashIsMadeStrongAtTheNextGoodLogin)
{
  QSqlQuery q(PO->Connection()->Database());
  auto iterationsOf = [&] {
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT MB_ITER, MB_HASH FROM PO_MAILBOX WHERE MB_KEY = 'CAROL'")));
    return q.next() ? std::pair{q.value(0).toInt(), q.value(1).toString()} : std::pair{0, QString()};
  };
  // A hash of an older program: PBKDF2-HMAC-SHA256 at 20,000 iterations
  // of "pw-carol" under a salt of sixteen 0x01 bytes.
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PO_MAILBOX SET MB_SALT = '01010101010101010101010101010101', MB_HASH = "
                                    "'%1', MB_ITER = 20000 WHERE MB_KEY = 'CAROL'")
                         .arg(QString::fromLatin1(kOldCarolHash))));
  TQVMailboxInfo box;
  QString message;
  EXPECT_EQ(PO->Login(QStringLiteral("carol"), QStringLiteral("pw-carol"), box, message),
            TQVPostOffice::TLoginAnswer::Accepted)
      << message.toStdString();
  const auto [iterations, hash] = iterationsOf();
  EXPECT_EQ(iterations, 600000);
  EXPECT_NE(hash, QString::fromLatin1(kOldCarolHash));
  EXPECT_EQ(PO->Login(QStringLiteral("carol"), QStringLiteral("pw-carol"), box, message),
            TQVPostOffice::TLoginAnswer::Accepted);
}

TEST_P(PostOffice, StoredItemsReadBackThroughTheirOwnLibraries)
{
  auto alice = Session(QStringLiteral("alice"));
  QByteArray attachment(200 * 1024, '\0');
  for (int i = 0; i < attachment.size(); ++i)
    attachment[i] = char((i * 131) % 256);
  TGWApiMessagePtr mail = draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL.ZEB"),
                                  {{QStringLiteral("bob"), QString(), mttTo, false}});
  alice->RootAccount()->AddFieldDefinition(QStringLiteral("ZEBDATA"), 1);
  mail->AddField(QStringLiteral("zebdata"), 1, QStringLiteral("[QV Message Data]\nTaskDBID=9\n"));
  mail->Change([&](TQVMailItem &i) {
    i.Attachments << TQVMailAttachment{QStringLiteral("figures.bin"), QStringLiteral("Figures"), attachment};
  });
  const QByteArray mime = rawText(*PO, mail->MessageId());

  g_mime_init();
  GMimeStream *stream = g_mime_stream_mem_new_with_buffer(mime.constData(), size_t(mime.size()));
  GMimeParser *parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
  ASSERT_TRUE(message);
  EXPECT_STREQ(g_mime_message_get_subject(message), "Quarterly figures");
  EXPECT_EQ(QByteArray::fromBase64(g_mime_object_get_header(GMIME_OBJECT(message), "X-QV-Field-ZEBDATA")),
            QByteArray("[QV Message Data]\nTaskDBID=9\n"));
  GMimeMultipart *mp = GMIME_MULTIPART(g_mime_message_get_mime_part(message));
  ASSERT_EQ(g_mime_multipart_get_count(mp), 2);
  char *body = g_mime_text_part_get_text(GMIME_TEXT_PART(g_mime_multipart_get_part(mp, 0)));
  // MIME text breaks its lines with CR LF.
  EXPECT_EQ(QString::fromUtf8(body), QStringLiteral("Line one\r\nLine two, with ümlauts"));
  g_free(body);
  GMimePart *part = GMIME_PART(g_mime_multipart_get_part(mp, 1));
  EXPECT_STREQ(g_mime_part_get_filename(part), "figures.bin");
  GMimeStream *out = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), out);
  GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len)), attachment);
  g_object_unref(out);
  g_object_unref(message);
  g_object_unref(parser);
  g_object_unref(stream);

  TGWApiMessagePtr task =
      alice->RootAccount()->RootFolder()->AddMessage(QStringLiteral("GW.MESSAGE.APPOINTMENT.ZEB"), mboxPersonal);
  task->Change([](TQVMailItem &i) {
    i.Subject = QStringLiteral("Visit; bring samples, please");
    i.StartDate = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    i.EndDate = QDateTime(QDate(2024, 3, 5), QTime(11, 0));
    i.Place = QStringLiteral("Room 4, Building \"B\"");
  });
  TGWApiMessagePtr todo =
      alice->RootAccount()->RootFolder()->AddMessage(QStringLiteral("GW.MESSAGE.TASK.ZEB"), mboxPersonal);
  todo->Change([](TQVMailItem &i) {
    i.StartDate = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    i.DueDate = QDateTime(QDate(2024, 3, 8), QTime(17, 0));
  });
  icalcomponent *cal = icalparser_parse_string(rawText(*PO, task->MessageId()).constData());
  ASSERT_TRUE(cal);
  icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
  ASSERT_TRUE(ev);
  EXPECT_STREQ(icalcomponent_get_summary(ev), "Visit; bring samples, please");
  EXPECT_STREQ(icalcomponent_get_location(ev), "Room 4, Building \"B\"");
  EXPECT_STREQ(icaltime_as_ical_string(icalcomponent_get_dtstart(ev)), "20240305T093000");
  EXPECT_STREQ(icaltime_as_ical_string(icalcomponent_get_dtend(ev)), "20240305T110000");
  icalcomponent_free(cal);
  cal = icalparser_parse_string(rawText(*PO, todo->MessageId()).constData());
  icalcomponent *vt = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT);
  ASSERT_TRUE(vt);
  EXPECT_STREQ(icaltime_as_ical_string(icalcomponent_get_due(vt)), "20240308T170000");
  icalcomponent_free(cal);
}

TEST_P(PostOffice, TasksAppointmentsAndNotesKeepEveryCharacterOfTheirTexts)
{
  auto alice = Session(QStringLiteral("alice"));
  const QString texts[] = {
      QStringLiteral("Bring samples "),
      QStringLiteral("Line one\r\nLine two\r\n"),
      QStringLiteral("Line one\nLine two"),
      QStringLiteral("Old\rbreaks\r"),
      QStringLiteral("\tTabbed\t"),
      QStringLiteral("<R&D>; a, b \\ c"),
      QStringLiteral("Grüße 😀 東京都"),
      QStringLiteral("x").repeated(700) + QStringLiteral("   "),
      QStringLiteral("  "),
  };
  for (const char *cls : {"GW.MESSAGE.APPOINTMENT.ZEB", "GW.MESSAGE.TASK.ZEB", "GW.MESSAGE.NOTE.ZEB"}) {
    for (const QString &text : texts) {
      SCOPED_TRACE(std::string(cls) + " " + text.left(20).toStdString());
      TGWApiMessagePtr item =
          alice->RootAccount()->RootFolder()->AddMessage(QString::fromLatin1(cls), mboxPersonal);
      item->Change([&](TQVMailItem &i) {
        i.Subject = text;
        i.PlainText = text;
        i.Place = text;
        i.StartDate = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
      });
      TQVMailItem back;
      QString error;
      ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), item->MessageId(), back, error)) << error.toStdString();
      EXPECT_EQ(back.Subject, text);
      EXPECT_EQ(back.PlainText, text);
      EXPECT_EQ(back.Place, text);
      // A calendar program reads the same text, short of what its format
      // cannot tell apart.
      icalcomponent *cal = icalparser_parse_string(rawText(*PO, item->MessageId()).constData());
      ASSERT_TRUE(cal);
      icalcomponent *c = icalcomponent_get_first_real_component(cal);
      ASSERT_TRUE(c);
      const QString shown = QString::fromUtf8(icalcomponent_get_description(c));
      const QString stored = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
      EXPECT_EQ(shown.trimmed(), stored.trimmed());
      icalcomponent_free(cal);
    }
  }
}

// A calendar TEXT value carries no control character: a manual break (VT)
// is a line break there and a form feed is left out, while the item keeps
// both for the program.
TEST_P(PostOffice, ACalendarEntryCarriesNoControlCharacterAndTheItemKeepsThem)
{
  auto alice = Session(QStringLiteral("alice"));
  const QString text = QStringLiteral("line\u000Bbreak\u000Cpage\u0001");
  TGWApiMessagePtr item = alice->RootAccount()->RootFolder()->AddMessage(QStringLiteral("GW.MESSAGE.APPOINTMENT.ZEB"),
                                                                         mboxPersonal);
  item->Change([&](TQVMailItem &i) {
    i.Subject = text;
    i.PlainText = text;
    i.Place = text;
    i.StartDate = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
  });
  const QByteArray raw = rawText(*PO, item->MessageId());
  for (const char c : raw)
    EXPECT_TRUE(uchar(c) >= 0x20 || c == '\r' || c == '\n' || c == '\t') << int(c) << "\n" << raw.constData();
  icalcomponent *cal = icalparser_parse_string(raw.constData());
  ASSERT_TRUE(cal);
  icalcomponent *c = icalcomponent_get_first_real_component(cal);
  ASSERT_TRUE(c);
  EXPECT_STREQ(icalcomponent_get_summary(c), "line\nbreakpage");
  EXPECT_STREQ(icalcomponent_get_description(c), "line\nbreakpage");
  icalcomponent_free(cal);
  TQVMailItem back;
  QString error;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), item->MessageId(), back, error)) << error.toStdString();
  EXPECT_EQ(back.Subject, text);
  EXPECT_EQ(back.PlainText, text);
  EXPECT_EQ(back.Place, text);
}

// A mail's breaks of every kind are one break each, as the program stores
// them, for the colleague and for a mail reader; its subject stays as
// typed; every stored copy names itself with an id of its own.
TEST_P(PostOffice, AMailsBreaksAndSubjectComeBackAsTypedForTheColleagueAndAMailReader)
{
  auto alice = Session(QStringLiteral("alice"));
  const struct
  {
    QString Subject, Text, Stored;
  } cases[] = {
      {QStringLiteral("  Blank-edged subject  "), QStringLiteral("one\rtwo\nthree\r\nfour"),
       QStringLiteral("one\r\ntwo\r\nthree\r\nfour")},
      {QStringLiteral("\tTabbed Grüße "), QStringLiteral("\r\n\r\nblank lines first\r\n"),
       QStringLiteral("\r\n\r\nblank lines first\r\n")},
      {QStringLiteral("Manual break"), QStringLiteral("line\u000Bbreak\r"), QStringLiteral("line\r\nbreak\r\n")},
  };
  QStringList ids;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Subject.toStdString());
    TGWApiMessagePtr mail = draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL"), {{QStringLiteral("bob"), QString(), mttTo, false}});
    mail->Change([&](TQVMailItem &i) {
      i.Subject = c.Subject;
      i.PlainText = c.Text;
    });
    TGWApiMessagePtr sent = mail->Send();
    ASSERT_TRUE(sent);
    for (const TQVMailItemRow &row : inbox(*PO, QStringLiteral("bob"))) {
      const TQVMailItem &got = row.Item;
      if (got.Subject != c.Subject)
        continue;
      TQVMailItem back;
      QString error;
      ASSERT_TRUE(PO->LoadItem(QStringLiteral("bob"), got.MessageId, back, error)) << error.toStdString();
      EXPECT_EQ(back.PlainText, c.Stored);
      EXPECT_EQ(back.Subject, c.Subject);
      QProcess python;
      python.start(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys,email,json\nfrom email import policy\n"
                                   "m=email.message_from_bytes(sys.stdin.buffer.read(),policy=policy.default)\n"
                                   "print(json.dumps([str(m['subject']),m.get_body(('plain',)).get_content(),"
                                   "str(m['message-id'])]))")});
      python.write(rawText(*PO, got.MessageId));
      python.closeWriteChannel();
      ASSERT_TRUE(python.waitForFinished(30000));
      const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
      ASSERT_EQ(read.size(), 3) << python.readAllStandardError().toStdString();
      EXPECT_EQ(read.at(0).toString(), c.Subject);
      EXPECT_EQ(read.at(1).toString(), c.Stored);
      EXPECT_TRUE(read.at(2).toString().startsWith(u'<')) << read.at(2).toString().toStdString();
      EXPECT_FALSE(ids.contains(read.at(2).toString()));
      ids << read.at(2).toString();
    }
  }
  EXPECT_EQ(ids.size(), qsizetype(std::size(cases)));
}

TEST(PostOfficeItemText, AnItemNotStoredYetIsStillAWholeCalendarEntry)
{
  TQVMailItem item;
  item.ClassName = QStringLiteral("GW.MESSAGE.TASK.ZEB");
  item.Subject = QStringLiteral("Call back");
  item.FromText = QStringLiteral("Alice Example");
  const QByteArray first = TQVMailItemText::ToText(item, true);
  const QByteArray second = TQVMailItemText::ToText(item, true);
  EXPECT_FALSE(first.contains("mailto:unknown")) << first.constData();
  icalcomponent *cal = icalparser_parse_string(first.constData());
  ASSERT_TRUE(cal);
  icalcomponent *c = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT);
  ASSERT_TRUE(c);
  const QString uid = QString::fromUtf8(icalcomponent_get_uid(c));
  EXPECT_FALSE(uid.isEmpty());
  EXPECT_FALSE(second.contains(uid.toUtf8())) << "two unsaved items share a UID";
  EXPECT_TRUE(icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY));
  EXPECT_FALSE(icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY));
  icalcomponent_free(cal);

  TQVMailItem back;
  QString error;
  ASSERT_TRUE(TQVMailItemText::FromText(mtkICalendar, first, back, error)) << error.toStdString();
  EXPECT_EQ(back.FromText, QStringLiteral("Alice Example"));
  EXPECT_TRUE(back.FromAddress.isEmpty());
}

TEST_P(PostOffice, AnUnreadableItemIsReportedAndTheFolderStillLists)
{
  auto alice = Session(QStringLiteral("alice"));
  draftTo(*alice, QStringLiteral("GW.MESSAGE.MAIL"), {{QStringLiteral("alice"), QString(), mttTo, false}})->Send();
  insertRaw(*PO, QStringLiteral("alice"), QStringLiteral("GW.MESSAGE.MAIL"), mtkMime, "no headers at all");
  insertRaw(*PO, QStringLiteral("alice"), QStringLiteral("GW.MESSAGE.TASK.ZEB"), mtkICalendar,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VTODO\r\nUID:1\r\nSUMMARY:bad date\r\n"
            "DTSTART:20241345T100000\r\nX-QV-CLASS:GW.MESSAGE.TASK.ZEB\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  const auto rows = inbox(*PO, QStringLiteral("alice"));
  ASSERT_EQ(rows.size(), 3);
  int good = 0;
  QStringList errors;
  for (const TQVMailItemRow &r : rows) {
    if (r.Error.isEmpty())
      ++good;
    else
      errors << r.Error;
  }
  EXPECT_EQ(good, 1);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors.join(QLatin1Char('|')).contains(QLatin1String("MIME"))) << errors.join(QLatin1Char('|')).toStdString();
  QStringList problems;
  EXPECT_EQ(alice->RootAccount()->RootFolder()->Messages(&problems).size(), 1);
  EXPECT_EQ(problems.size(), 2);
}

TEST_P(PostOffice, TwoProgramsSendingAtOnceLoseNothing)
{
  const int count = 25;
  QList<QProcess *> peers;
  for (const char *login : {"alice", "bob"}) {
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_PO_SERVER_PASSWORD"), Location.Password);
    env.insert(QStringLiteral("QV_PO_PASSWORD"), QStringLiteral("pw-") + QString::fromLatin1(login));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QStringLiteral(QV_POSTOFFICE_PEER),
             {Location.ToText(), QString::fromLatin1(login), QStringLiteral("send"), QString::number(count),
              QStringLiteral("carol"), QStringLiteral("team")});
    peers << p;
  }
  for (QProcess *p : peers) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0);
    delete p;
  }
  // carol is named directly and through the list: one copy per message.
  EXPECT_EQ(inbox(*PO, QStringLiteral("carol")).size(), 2 * count);
  EXPECT_EQ(inbox(*PO, QStringLiteral("bob")).size(), 2 * count); // alice's, and bob's own through the list
  QStringList subjects;
  for (const TQVMailItemRow &r : inbox(*PO, QStringLiteral("carol")))
    subjects << r.Item.Subject;
  subjects.removeDuplicates();
  EXPECT_EQ(subjects.size(), 2 * count);
}

// A login to a post office that has its tables asks one question of it,
// not the whole table script (whose CREATE INDEX statements fail each time)
// nor the system's design stamp, which a post office has not; one whose
// script is older, or unfinished, gets it again.
TEST_P(PostOffice, ALoginChecksTheTablesOnceAndAnOlderPostOfficeGetsThemAgain)
{
  QString error;
  std::unique_ptr<TQVPostOffice> second = TQVPostOffice::Open(Location, error);
  ASSERT_TRUE(second) << error.toStdString();
  EXPECT_EQ(second->Connection()->StatementCount(), quint64(1));
  second.reset();

  auto exec = [&](const QString &aSQL) {
    QSqlQuery q(PO->Connection()->Database());
    EXPECT_TRUE(q.exec(aSQL)) << aSQL.toStdString();
  };
  // A post office from before the mailbox indexes and the script's level.
  exec(QStringLiteral("DROP TABLE PO_SCRIPT"));
  exec(PO->Connection()->ProviderType() == ptMySQL ? QStringLiteral("DROP INDEX PO_MAILBOX_NAME ON PO_MAILBOX")
                                                    : QStringLiteral("DROP INDEX PO_MAILBOX_NAME"));
  std::unique_ptr<TQVPostOffice> older = TQVPostOffice::Open(Location, error);
  ASSERT_TRUE(older) << error.toStdString();
  EXPECT_GT(older->Connection()->StatementCount(), quint64(1));
  // The index is there again: making it once more fails.
  QSqlQuery again(older->Connection()->Database());
  EXPECT_FALSE(again.exec(QStringLiteral("CREATE INDEX PO_MAILBOX_NAME ON PO_MAILBOX (MB_NAME_UP)")));
  older.reset();
  std::unique_ptr<TQVPostOffice> after = TQVPostOffice::Open(Location, error);
  ASSERT_TRUE(after) << error.toStdString();
  EXPECT_EQ(after->Connection()->StatementCount(), quint64(1));
  EXPECT_EQ(inbox(*after, QStringLiteral("bob")).size(), 0) << "the post office reads as before";
}

namespace {

// Lets the event loop run until aDone holds or aMs have passed.
bool waitFor(const std::function<bool()> &aDone, int aMs = 5000)
{
  QElapsedTimer t;
  t.start();
  while (!aDone() && t.elapsed() < aMs) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return aDone();
}

// The sessions the server holds on the databases, counted from a
// connection to another one: what an administrator sees in
// pg_stat_activity or the process list. -1 where there is no server.
int serverSessions(QVTestEngine aEngine, const QStringList &aDatabases)
{
  const TADOProviderType provider = QVTestEngineProvider(aEngine);
  if (provider != ptPostgreSQL && provider != ptMySQL)
    return -1;
  std::unique_ptr<TQVADOConnection> observer = QVTestConnect(aEngine);
  if (!observer || !observer->Connected())
    return -2;
  QStringList names;
  for (const QString &d : aDatabases)
    names << QLatin1Char('\'') + d + QLatin1Char('\'');
  return observer->ExecuteScalarSQL(
      (provider == ptPostgreSQL ? QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname IN (%1)")
                                : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB IN (%1)"))
          .arg(names.join(QLatin1Char(','))));
}

} // namespace

// Users each keep their database connection; their post offices connect
// for the work and let the server go once idle, so a team idles on one
// connection a user, and mail still goes through.
TEST_P(PostOffice, IdleUsersHoldOnlyTheirDatabaseConnectionAndMailStillArrives)
{
  constexpr int kUsers = 5;
  const QVTestDatabase product = QVTestNewDatabase(GetParam());
  QString error;
  std::vector<std::unique_ptr<TQVADOConnection>> databases;
  std::vector<std::unique_ptr<TGWApiSession>> sessions;
  for (int i = 0; i < kUsers; ++i) {
    const QString login = QStringLiteral("user%1").arg(i);
    ASSERT_TRUE(PO->AddMailbox(login, login, login + QStringLiteral("@example.test"), QStringLiteral("pw-") + login,
                               error))
        << error.toStdString();
    databases.push_back(QVTestConnect(product));
    ASSERT_TRUE(databases.back() && databases.back()->Connected());
    sessions.push_back(Session(login));
    sessions.back()->PostOffice()->SetIdleClose(50);
  }
  PO->SetIdleClose(50);
  const QStringList both{product.DBName, fDatabase.DBName};
  const int busy = serverSessions(GetParam(), both);
  if (busy >= 0)
    EXPECT_GE(busy, 2 * kUsers) << "each user had both connections while working";

  auto allIdle = [&] {
    for (const auto &s : sessions)
      if (s->PostOffice()->ConnectionOpen())
        return false;
    return !PO->ConnectionOpen();
  };
  ASSERT_TRUE(waitFor(allIdle));
  if (busy >= 0)
    EXPECT_LE(serverSessions(GetParam(), both), kUsers);

  // The next work connects again: a task from user0 reaches user1.
  TGWApiMessagePtr task = draftTo(*sessions[0], QStringLiteral("GW.MESSAGE.TASK"),
                                  {TQVMailRecipient{QStringLiteral("user1"), QString(), mttTo, false}});
  ASSERT_NO_THROW(task->Send());
  QList<TGWApiMessagePtr> received;
  ASSERT_NO_THROW(received = sessions[1]->RootAccount()->RootFolder()->Messages());
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received.at(0)->Item().Subject, QStringLiteral("Quarterly figures"));
  EXPECT_EQ(received.at(0)->BoxType(), mboxIncoming);
  ASSERT_TRUE(waitFor(allIdle));
  if (busy >= 0)
    EXPECT_LE(serverSessions(GetParam(), both), kUsers);

  // A transaction a caller holds on the connection is never cut off.
  TQVADOConnection *con = PO->Connection();
  ASSERT_TRUE(con->BeginTrans());
  EXPECT_FALSE(waitFor([&] { return !PO->ConnectionOpen(); }, 300));
  EXPECT_TRUE(con->RollbackTrans());
  EXPECT_TRUE(waitFor([&] { return !PO->ConnectionOpen(); }));
  // Below zero the connection stays for the store's life.
  PO->SetIdleClose(-1);
  EXPECT_EQ(inbox(*PO, QStringLiteral("user1")).size(), 1);
  EXPECT_FALSE(waitFor([&] { return !PO->ConnectionOpen(); }, 200));
}

// A team's server with no connection to spare, here a login allowed two:
// the user's database connection and one more. The post office holds that
// one only for the moment of an action, whatever its idle time, so two
// programs sending at once (a peer process and this one) both get through
// it, each waiting a moment when the other has it; a connect that finds no
// free connection, and a send that finds none, say so in words.
TEST_P(PostOffice, OnAServerWithNoConnectionToSpareThePostOfficeHoldsNoneBetweenActions)
{
  if (QVTestEngineProvider(GetParam()) == ptSQLite)
    GTEST_SKIP() << "a file has no connection limit";
  QVTestLimitedLogin limited(fDatabase, 2);
  ASSERT_FALSE(HasFailure());
  TQVPostOfficeLocation location = Location;
  location.UserName = limited.Database.UserName;
  location.Password = limited.Database.Password;
  std::unique_ptr<TQVADOConnection> database = QVTestConnect(limited.Database);
  ASSERT_TRUE(database->Connected()) << database->ConnectErrors.toStdString();
  {
    TGWApiSession bob(location, nullptr);
    ASSERT_NO_THROW(bob.Login(QStringLiteral("bob"), QStringLiteral("pw-bob")));
    EXPECT_EQ(bob.PostOffice()->IdleClose(), TQVPostOffice::kDefaultIdleCloseMs);
    EXPECT_TRUE(waitFor([&] { return !bob.PostOffice()->ConnectionOpen(); }, 2000));

    constexpr int kEach = 8;
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_PO_SERVER_PASSWORD"), location.Password);
    env.insert(QStringLiteral("QV_PO_PASSWORD"), QStringLiteral("pw-alice"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QStringLiteral(QV_POSTOFFICE_PEER), {location.ToText(), QStringLiteral("alice"), QStringLiteral("send"),
                                                    QString::number(kEach), QStringLiteral("carol")});
    ASSERT_TRUE(peer.waitForStarted());
    for (int i = 0; i < kEach; ++i) {
      ASSERT_NO_THROW(draftTo(bob, QStringLiteral("GW.MESSAGE.MAIL"),
                              {TQVMailRecipient{QStringLiteral("carol"), QString(), mttTo, false}})
                          ->Send());
      QCoreApplication::processEvents();
    }
    // The events above may have seen it end already.
    if (peer.state() != QProcess::NotRunning)
      ASSERT_TRUE(peer.waitForFinished(120000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(inbox(*PO, QStringLiteral("carol")).size(), 2 * kEach);

    // A second program of the user takes the last slot.
    ASSERT_TRUE(waitFor([&] { return !bob.PostOffice()->ConnectionOpen(); }, 2000));
    std::unique_ptr<TQVADOConnection> second = QVTestConnect(limited.Database);
    ASSERT_TRUE(second->Connected()) << second->ConnectErrors.toStdString();
    std::unique_ptr<TQVADOConnection> third = QVTestConnect(limited.Database);
    EXPECT_FALSE(third->Connected());
    EXPECT_TRUE(third->NoFreeConnection());
    EXPECT_TRUE(third->ConnectErrors.startsWith(QLatin1String("The database server has no free connection")))
        << third->ConnectErrors.toStdString();
    try {
      draftTo(bob, QStringLiteral("GW.MESSAGE.MAIL"), {TQVMailRecipient{QStringLiteral("carol"), QString(), mttTo, false}})
          ->Send();
      ADD_FAILURE() << "a send with no free connection went through";
    } catch (const TQVMailError &e) {
      EXPECT_TRUE(e.Text().contains(QLatin1String("no free connection"))) << e.Text().toStdString();
    }
    // A free slot again, and the next send goes through.
    second.reset();
    EXPECT_NO_THROW(draftTo(bob, QStringLiteral("GW.MESSAGE.MAIL"),
                            {TQVMailRecipient{QStringLiteral("carol"), QString(), mttTo, false}})
                        ->Send());

    // A connect refused while a colleague's action holds the last slot for
    // a moment waits that moment out, and the user is told nothing.
    ASSERT_TRUE(waitFor([&] { return !bob.PostOffice()->ConnectionOpen(); }, 2000));
    std::promise<bool> holding;
    std::thread colleague([&] {
      std::unique_ptr<TQVADOConnection> held = QVTestConnect(limited.Database);
      holding.set_value(held && held->Connected());
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    const bool held = holding.get_future().get();
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<TQVADOConnection> fourth = QVTestConnect(limited.Database);
    const qint64 waitedMs = waited.elapsed();
    colleague.join();
    ASSERT_TRUE(held) << "the colleague took the last slot";
    EXPECT_TRUE(fourth->Connected()) << fourth->ConnectErrors.toStdString();
    EXPECT_FALSE(fourth->NoFreeConnection());
    EXPECT_GE(waitedMs, 250) << "the slot was free at once";
  }
}

// A connection let go after every action asks at every connect whether
// the server is short of connections. The answer "short" holds a few
// seconds, so a burst of sends asks once; the answer "slots to spare" is
// never held, so a server that fills up is seen at the next ask.
TEST_P(PostOffice, AServerFoundShortOfConnectionsIsTakenAsShortForAMomentOnly)
{
  if (QVTestEngineProvider(GetParam()) == ptSQLite)
    GTEST_SKIP() << "a file has no connection limit";
  // Three allowed: one session is under half, two are past it.
  QVTestLimitedLogin limited(fDatabase, 3);
  ASSERT_FALSE(HasFailure());
  std::unique_ptr<TQVADOConnection> first = QVTestConnect(limited.Database);
  ASSERT_TRUE(first->Connected()) << first->ConnectErrors.toStdString();
  EXPECT_FALSE(first->ShortOfConnections());
  std::unique_ptr<TQVADOConnection> second = QVTestConnect(limited.Database);
  ASSERT_TRUE(second->Connected()) << second->ConnectErrors.toStdString();
  EXPECT_TRUE(first->ShortOfConnections()) << "a server that filled up is seen at once";
  EXPECT_TRUE(second->ShortOfConnections());
  QElapsedTimer held;
  held.start();
  second.reset();
  EXPECT_TRUE(first->ShortOfConnections()) << "the short answer holds a moment";
  EXPECT_TRUE(waitFor([&] { return !first->ShortOfConnections(); }, 10000)) << "the short answer holds for good";
  EXPECT_GE(held.elapsed(), 4000);
}

// A folder read a page at a time gives every item once, in the order the
// whole folder is read in, however many items share one time; an item
// filed while the pages are read comes at the end, and deleted items are
// left out.
TEST_P(PostOffice, AFolderReadInPagesGivesEveryItemOnceInTheFoldersOrder)
{
  const QString folder = PO->RootFolderId(QStringLiteral("bob"));
  QString error;
  QString gone;
  for (int i = 0; i < 23; ++i) {
    TQVMailItem item;
    item.Mailbox = QStringLiteral("bob");
    item.FolderId = folder;
    item.BoxType = mboxIncoming;
    item.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
    item.Subject = QStringLiteral("Mail %1").arg(i);
    // Three times only: pages end inside a run of equal times.
    item.CreationDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0).addSecs(60 * (i % 3)));
    ASSERT_TRUE(PO->AddItem(item, error)) << error.toStdString();
    if (i == 7)
      gone = item.MessageId;
  }
  ASSERT_TRUE(PO->DeleteItem(QStringLiteral("bob"), gone, error)) << error.toStdString();
  QStringList whole;
  for (const TQVMailItemRow &r : PO->FolderItems(folder))
    whole << r.Item.MessageId;
  ASSERT_EQ(whole.size(), 22);

  TQVMailPageMark mark;
  QList<TQVMailItemRow> rows;
  QList<int> pageSizes;
  for (int page = 0; page < 20; ++page) {
    const qsizetype before = rows.size();
    ASSERT_TRUE(PO->FolderItemsPage(folder, mark, 5, rows, error)) << error.toStdString();
    pageSizes << int(rows.size() - before);
    if (page == 1) {
      TQVMailItem late;
      late.Mailbox = QStringLiteral("bob");
      late.FolderId = folder;
      late.BoxType = mboxIncoming;
      late.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
      late.Subject = QStringLiteral("Late");
      ASSERT_TRUE(PO->AddItem(late, error)) << error.toStdString();
      whole << late.MessageId;
    }
    if (pageSizes.last() < 5)
      break;
  }
  EXPECT_EQ(pageSizes, (QList<int>{5, 5, 5, 5, 3}));
  QStringList paged;
  for (const TQVMailItemRow &r : rows)
    paged << r.Item.MessageId;
  EXPECT_EQ(paged, whole);
  EXPECT_EQ(rows.last().Item.Subject, QStringLiteral("Late"));
  // Past the end there is nothing more, and an empty folder has no page.
  ASSERT_TRUE(PO->FolderItemsPage(folder, mark, 5, rows, error));
  EXPECT_EQ(rows.size(), 23);
  TQVMailPageMark start;
  QList<TQVMailItemRow> none;
  ASSERT_TRUE(PO->FolderItemsPage(PO->RootFolderId(QStringLiteral("carol")), start, 5, none, error));
  EXPECT_TRUE(none.isEmpty());
}

// The automation interface lists a large folder, and the whole mailbox, as
// the store orders them read at once: every item once, oldest first, the
// unreadable one reported; no statement reads more than a page of items.
TEST_P(PostOffice, TheAutomationInterfaceListsALargeFolderAPageAtATime)
{
  const int kItems = 2 * TGWApiFolder::kPageRows + 37;
  const QString root = PO->RootFolderId(QStringLiteral("alice"));
  TQVMailFolderInfo other;
  QString error;
  ASSERT_TRUE(PO->AddFolder(root, QStringLiteral("Kept"), QString(), other, error)) << error.toStdString();
  for (int i = 0; i < kItems; ++i) {
    TQVMailItem item;
    item.Mailbox = QStringLiteral("alice");
    item.FolderId = i % 10 == 9 ? other.Id : root;
    item.BoxType = mboxIncoming;
    item.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
    item.Subject = QStringLiteral("Mail %1").arg(i);
    // Few times: pages end inside runs of equal times.
    item.CreationDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0).addSecs(60 * (i % 7)));
    ASSERT_TRUE(PO->AddItem(item, error)) << error.toStdString();
  }
  insertRaw(*PO, QStringLiteral("alice"), QStringLiteral("GW.MESSAGE.MAIL"), mtkMime, "no headers at all");
  const auto ids = [](const QList<TQVMailItemRow> &aRows) {
    QStringList r;
    for (const TQVMailItemRow &row : aRows)
      if (row.Error.isEmpty())
        r << row.Item.MessageId;
    return r;
  };
  const QStringList folderWhole = ids(PO->FolderItems(root));
  const QStringList mailboxWhole = ids(PO->MailboxItems(QStringLiteral("alice")));
  ASSERT_EQ(mailboxWhole.size(), kItems);
  ASSERT_EQ(folderWhole.size(), kItems - kItems / 10);

  auto alice = Session(QStringLiteral("alice"));
  alice->PostOffice()->SetIdleClose(-1);
  TGWApiAccountPtr account = alice->RootAccount();
  TGWApiFolderPtr folder = account->RootFolder();
  TQVADOConnection *con = alice->PostOffice()->Connection();
  const quint64 before = con->StatementCount();
  QStringList problems;
  const QList<TGWApiMessagePtr> listed = folder->Messages(&problems);
  const quint64 folderReads = con->StatementCount() - before;
  const QList<TGWApiMessagePtr> all = account->AllMessages();
  const quint64 mailboxReads = con->StatementCount() - before - folderReads;

  QStringList got;
  for (const TGWApiMessagePtr &m : listed)
    got << m->Item().MessageId;
  EXPECT_EQ(got, folderWhole);
  EXPECT_EQ(problems.size(), 1);
  got.clear();
  for (const TGWApiMessagePtr &m : all)
    got << m->Item().MessageId;
  EXPECT_EQ(got, mailboxWhole);
  // The folder has kItems - 23 items, the mailbox kItems + 1: three pages
  // each, a statement a page.
  EXPECT_EQ(folderReads, 3u);
  EXPECT_EQ(mailboxReads, 3u);
}

namespace {

TQVMailItem datedItem(const QString &aMailbox, const QString &aClass, const QString &aSubject, const QDateTime &aStart,
                      const QDateTime &aDue)
{
  TQVMailItem item;
  item.Mailbox = aMailbox;
  item.BoxType = mboxPersonal;
  item.Personal = true;
  item.ClassName = aClass;
  item.Subject = aSubject;
  item.StartDate = aStart;
  item.DueDate = aDue;
  return item;
}

// Writes or saves an item as a program from before the times had columns
// does: the text and its time only.
void writeAsOlderProgram(TQVPostOffice &aPO, const QString &aId, const TQVMailItem &aItem, const QString &aModified)
{
  QSqlQuery q(aPO.Connection()->Database());
  if (aId.isEmpty()) {
    q.prepare(QStringLiteral("INSERT INTO PO_ITEM (IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, "
                             "IT_OPENED, IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, IT_CREATED, IT_MODIFIED, "
                             "IT_TEXT) VALUES (?,?,?,3,?,1,0,0,0,0,0,'2024-01-01 10:00:00',?,?)"));
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.addBindValue(aItem.Mailbox.toUpper());
    q.addBindValue(aPO.RootFolderId(aItem.Mailbox));
    q.addBindValue(aItem.ClassName);
  } else {
    q.prepare(QStringLiteral("UPDATE PO_ITEM SET IT_MODIFIED = ?, IT_TEXT = ? WHERE IT_ID = ?"));
  }
  q.addBindValue(aModified);
  q.addBindValue(QString::fromUtf8(TQVMailItemText::ToText(aItem, true)));
  if (!aId.isEmpty())
    q.addBindValue(aId);
  ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QStringList idsOf(const QList<TQVMailItemRow> &aRows)
{
  QStringList ids;
  for (const TQVMailItemRow &r : aRows)
    ids << r.Item.MessageId;
  return ids;
}

} // namespace

// A mailbox of 300 items over 60 days: a week of the calendar reads that
// week's items only, and lists what filtering the whole mailbox by day
// listed: all-day items, items at the last second of the range, items
// started before it and due in it. Rows an older program wrote are still
// found by their texts, and an older post office gets the times once.
TEST_P(PostOffice, TheCalendarReadsOnlyTheWeekItShowsAndListsWhatItListedBefore)
{
  const QString appointment = QStringLiteral("GW.MESSAGE.APPOINTMENT");
  const QString task = QStringLiteral("GW.MESSAGE.TASK");
  const QDate first(2026, 3, 9), last = first.addDays(6);
  const auto at = [](const QDate &aDay, int aH, int aM, int aS = 0) { return QDateTime(aDay, QTime(aH, aM, aS)); };
  QString error;
  QString gone;
  ASSERT_TRUE(PO->Connection()->BeginTrans());
  const auto add = [&](TQVMailItem aItem) {
    aItem.FolderId = PO->RootFolderId(aItem.Mailbox);
    EXPECT_TRUE(PO->AddItem(aItem, error)) << error.toStdString();
    return aItem.MessageId;
  };
  for (int d = 0; d < 60; ++d) {
    const QDate day = QDate(2026, 2, 1).addDays(d);
    add(datedItem(QStringLiteral("bob"), appointment, QStringLiteral("All day"), at(day, 0, 0), {}));
    add(datedItem(QStringLiteral("bob"), appointment, QStringLiteral("Meeting"), at(day, 14, 30), {}));
    add(datedItem(QStringLiteral("bob"), appointment, QStringLiteral("Late"), at(day, 23, 59, 59), {}));
    add(datedItem(QStringLiteral("bob"), task, QStringLiteral("Due"), {}, at(day, 17, 0)));
    add(datedItem(QStringLiteral("bob"), QStringLiteral("GW.MESSAGE.MAIL"), QStringLiteral("Mail"), {}, {}));
  }
  add(datedItem(QStringLiteral("bob"), task, QStringLiteral("Started before, due in"), at(first.addDays(-1), 22, 0),
                at(first, 9, 0)));
  add(datedItem(QStringLiteral("bob"), task, QStringLiteral("Started in, due after"), at(last, 23, 0),
                at(last.addDays(1), 9, 0)));
  add(datedItem(QStringLiteral("bob"), task, QStringLiteral("Around the week"), at(first.addDays(-1), 8, 0),
                at(last.addDays(1), 8, 0)));
  gone = add(datedItem(QStringLiteral("bob"), appointment, QStringLiteral("Deleted"), at(first, 10, 0), {}));
  add(datedItem(QStringLiteral("carol"), appointment, QStringLiteral("Carol's"), at(first, 10, 0), {}));
  ASSERT_TRUE(PO->Connection()->CommitTrans());
  ASSERT_TRUE(PO->DeleteItem(QStringLiteral("bob"), gone, error)) << error.toStdString();
  // Written as an older program writes, without the times of their own.
  for (const QDate &day : {first.addDays(2), first.addDays(20)})
    writeAsOlderProgram(*PO, QString(),
                        datedItem(QStringLiteral("bob"), appointment, QStringLiteral("Old"), at(day, 10, 0), {}),
                        QStringLiteral("2024-01-01 10:00:00"));
  // And saved by one: an item moved out of the week, another into it.
  QString movedOut, movedIn;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
    if (r.Item.Subject == QLatin1String("Meeting") && r.Item.StartDate.date() == first.addDays(1))
      movedOut = r.Item.MessageId;
    else if (r.Item.Subject == QLatin1String("Meeting") && r.Item.StartDate.date() == first.addDays(-10))
      movedIn = r.Item.MessageId;
  ASSERT_FALSE(movedOut.isEmpty() || movedIn.isEmpty());
  for (const auto &[id, day] : {std::pair{movedOut, first.addDays(-10)}, std::pair{movedIn, first.addDays(3)}}) {
    TQVMailItem moved = datedItem(QStringLiteral("bob"), appointment, QStringLiteral("Moved"), at(day, 14, 30), {});
    writeAsOlderProgram(*PO, id, moved, QStringLiteral("2030-01-01 10:00:00"));
  }

  // What the calendar listed before: the whole mailbox, filtered by day.
  const auto before = [&](const QDate &aFirst, const QDate &aLast) {
    const auto within = [&](const QDateTime &t) { return t.isValid() && t.date() >= aFirst && t.date() <= aLast; };
    QStringList ids;
    for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("bob")))
      if (within(r.Item.StartDate) || within(r.Item.DueDate))
        ids << r.Item.MessageId;
    return ids;
  };
  const auto week = [&](TQVPostOffice &aPO) {
    QList<TQVMailItemRow> rows;
    EXPECT_TRUE(aPO.CalendarItems(QStringLiteral("bob"), first, last, rows, error)) << error.toStdString();
    return rows;
  };
  ASSERT_EQ(PO->MailboxItems(QStringLiteral("bob")).size(), 305);
  const QList<TQVMailItemRow> rows = week(*PO);
  // 4 dated items a day, the two across the edges and the older program's
  // (one moved out, one moved in).
  EXPECT_EQ(rows.size(), 7 * 4 + 2 + 1);
  EXPECT_FALSE(idsOf(rows).contains(movedOut));
  EXPECT_TRUE(idsOf(rows).contains(movedIn));
  EXPECT_EQ(idsOf(rows), before(first, last));
  QStringList subjects;
  for (const TQVMailItemRow &r : rows)
    subjects << r.Item.Subject;
  for (const char *edge : {"Started before, due in", "Started in, due after", "Old", "Moved"})
    EXPECT_TRUE(subjects.contains(QLatin1String(edge))) << edge;
  for (const char *outside : {"Around the week", "Deleted", "Carol's", "Mail"})
    EXPECT_FALSE(subjects.contains(QLatin1String(outside))) << outside;
  // Day by day, at the edges too, as before.
  for (QDate day = first.addDays(-1); day <= last.addDays(1); day = day.addDays(1))
    EXPECT_EQ(idsOf(PO->MailboxItems(QStringLiteral("bob"), day)), before(day, day)) << day.toString().toStdString();
  QList<TQVMailItemRow> none;
  EXPECT_TRUE(PO->CalendarItems(QStringLiteral("bob"), last, first, none, error));
  EXPECT_TRUE(none.isEmpty());

  // A post office from before the times had columns: they are copied out
  // of the texts once, at the next opening.
  QSqlQuery q(PO->Connection()->Database());
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PO_ITEM SET IT_START = NULL, IT_DUE = NULL, IT_DATES = NULL")));
  ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PO_ITEM SET IT_MODIFIED = '2024-01-01 10:00:00' WHERE IT_MODIFIED IS NULL")));
  ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM PO_SCRIPT")));
  std::unique_ptr<TQVPostOffice> older = TQVPostOffice::Open(Location, error);
  ASSERT_TRUE(older) << error.toStdString();
  EXPECT_EQ(older->Connection()->ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM PO_ITEM WHERE IT_DATES IS NULL OR IT_DATES <> IT_MODIFIED")),
            0);
  const QList<TQVMailItemRow> again = week(*older);
  EXPECT_EQ(idsOf(again), idsOf(rows));
  EXPECT_EQ(again.size(), rows.size()) << "only the week is read once the times are copied";

  // A row outside the week is not read at all: spoiled, it would be listed
  // with its reason, as the whole mailbox lists it.
  QString outside;
  for (const TQVMailItemRow &r : older->MailboxItems(QStringLiteral("bob")))
    if (r.Item.StartDate.isValid() && r.Item.StartDate.date() == first.addDays(-3))
      outside = r.Item.MessageId;
  ASSERT_FALSE(outside.isEmpty());
  QSqlQuery spoil(older->Connection()->Database());
  spoil.prepare(QStringLiteral("UPDATE PO_ITEM SET IT_TEXT = 'not a calendar entry' WHERE IT_ID = ?"));
  spoil.addBindValue(outside);
  ASSERT_TRUE(spoil.exec());
  int spoiled = 0;
  for (const TQVMailItemRow &r : older->MailboxItems(QStringLiteral("bob")))
    spoiled += r.Error.isEmpty() ? 0 : 1;
  EXPECT_EQ(spoiled, 1);
  EXPECT_EQ(idsOf(week(*older)), idsOf(rows));
}

QV_INSTANTIATE_ENGINE_TEST(PostOffice);

TEST(PostOfficeCommands, ParseStrictlyAndRefuseBadCommandsWhole)
{
  struct Recorder : TGWCommandTarget
  {
    QStringList Calls;
    void NewMail() override { Calls << QStringLiteral("NewMail"); }
    bool TextSetTo(const QString &a, bool b) override
    {
      Calls << QStringLiteral("To:%1:%2").arg(a).arg(b);
      return true;
    }
    bool FocusSet(int f) override { Calls << QStringLiteral("Focus:%1").arg(f); return true; }
    bool ItemOpen(const QString &id) override { Calls << QStringLiteral("Open:") + id; return true; }
    void OpenCalendar() override { Calls << QStringLiteral("Calendar"); }
    void DateRelativeGoto(int d) override { Calls << QStringLiteral("Goto:%1").arg(d); }
    void PrintCalendarDlg() override { Calls << QStringLiteral("Print"); }
    void Refresh() override { Calls << QStringLiteral("Refresh"); }
  } rec;
  TQVTestMailHost host(&rec);
  struct Case
  {
    QString Command;
    int Result;
    QString Call;
  };
  const Case cases[] = {
      {QStringLiteral("NewMail()"), 1, QStringLiteral("NewMail")},
      {QStringLiteral("TextSetTo(\"bob@example.test\";TRUE)"), 1, QStringLiteral("To:bob@example.test:1")},
      {QStringLiteral("TextSetTo(") + TGWApiCommander::Quote(QStringLiteral("a\"b\");NewMail(")) +
           QStringLiteral(";TRUE)"),
       1, QStringLiteral("To:a\"b\");NewMail(:1")},
      {QStringLiteral("FocusSet(9)"), 1, QStringLiteral("Focus:9")},
      {QStringLiteral("ItemOpen(\"id-1\")"), 1, QStringLiteral("Open:id-1")},
      {QStringLiteral("OpenCalendar()"), 1, QStringLiteral("Calendar")},
      {QStringLiteral("DateRelativeGoto(-3)"), 1, QStringLiteral("Goto:-3")},
      {QStringLiteral("PrintCalendarDlg()"), 1, QStringLiteral("Print")},
      {QStringLiteral("Refresh()"), 1, QStringLiteral("Refresh")},
      // refused whole
      {QStringLiteral("TextSetTo(\"a\"b\";TRUE)"), 0, QString()},
      {QStringLiteral("TextSetTo(\"unclosed;TRUE)"), 0, QString()},
      {QStringLiteral("ItemOpen(\"x\");NewMail()"), 0, QString()},
      {QStringLiteral("ItemOpen(id)"), 0, QString()},
      {QStringLiteral("FocusSet(\"9\")"), 0, QString()},
      {QStringLiteral("DateRelativeGoto(1.5)"), 0, QString()},
      {QStringLiteral("NewMail(1)"), 0, QString()},
      {QStringLiteral("Format(\"c:\")"), 0, QString()},
      {QStringLiteral("NewMail"), 0, QString()},
  };
  TGWApiCommander commander;
  for (const Case &c : cases) {
    rec.Calls.clear();
    QString result;
    EXPECT_EQ(commander.Execute(c.Command, result), c.Result) << c.Command.toStdString();
    if (c.Result) {
      EXPECT_EQ(rec.Calls, QStringList{c.Call}) << c.Command.toStdString();
    } else {
      EXPECT_TRUE(rec.Calls.isEmpty()) << c.Command.toStdString();
      EXPECT_FALSE(result.isEmpty()) << c.Command.toStdString();
    }
  }
}
