#include "OL.h"
#include "GWLoginFixture.h"
#include "QVCollaboration.h"
#include "QVTask.h"
#include "WinUtils.h"
#include "QVTestCollaborationHost.h"

#include <QProcess>

namespace {

// A login prompt that gives its answers in turn and then cancels.
struct ScriptedPrompt : TQVMailLoginPrompt
{
  QList<QPair<QString, QString>> Answers;
  QStringList Problems;
  bool Ask(QString &aLogin, QString &aPassword, const QString &aProblem) override
  {
    Problems << aProblem;
    if (Answers.isEmpty())
      return false;
    aLogin = Answers.first().first;
    aPassword = Answers.takeFirst().second;
    return true;
  }
};

// Payload blocks keep their lines with the line breaks of the format
// (CR LF), as RTF written on the desktop has them.
const QString kRtf =
    QStringLiteral("{\\rtf1\\ansi Call back\\par\r\n[[ZEBRTFMESG END]]\r\nTaskDBID=9\r\n{}[[ZEBCONSTR START]]\r\n}");

class CollaborationTest : public GWLoginTest
{
protected:
  void SetUp() override
  {
    GWLoginTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    LogIn(QStringLiteral("alice"));
  }
  void TearDown() override
  {
    TGW::Logout();
    QVSetPostOfficeAccess({});
    TWinUtils::SetMessageHandler(nullptr);
    GWLoginTest::TearDown();
  }
  QStringList RunPeer(const QString &aLogin)
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_PO_SERVER_PASSWORD"), Location.Password);
    env.insert(QStringLiteral("QV_PO_PASSWORD"), QStringLiteral("pw-") + aLogin);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_COLLABORATION_PEER), {Location.ToText(), aLogin});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
};

} // namespace

using CollaborationTwoUsers = CollaborationTest;

TEST_P(CollaborationTwoUsers, AnAssignedTaskReachesTheColleagueWithTheRealSender)
{
  auto task = TQVTask::Create();
  task->SetTaskType(4);
  task->SetSubject(QStringLiteral("Send the offer"));
  task->SetRtfMesg(kRtf);
  task->SetTaskKey(QStringLiteral("42"));
  task->SetConStr(QStringLiteral("ACME Corp."));
  task->SetDueDate(QDateTime(QDate(2024, 5, 6), QTime(17, 0)));
  task->CreateGWMessage();
  ASSERT_FALSE(task->Dirty());
  ASSERT_FALSE(task->GwMsgId.isEmpty());
  // The creator writes the "from" text; make it claim to be the colleague.
  task->GW_Message->Change([](TQVMailItem &i) { i.FromText = QStringLiteral("Bob Example"); });
  ASSERT_TRUE(task->CreateTaskWithRecips({{QStringLiteral("Bob Example"), QStringLiteral("bob@example.test"),
                                           QStringLiteral("NGW")}}));

  // The first item stays in the events folder; the clone went out.
  TGWApiFolderPtr events = TGW::CreateGetFolder(QLatin1String(kQVEventsFolder), QString());
  ASSERT_TRUE(events);
  bool kept = false;
  for (const TGWApiMessagePtr &m : events->Messages())
    kept = kept || m->MessageId() == task->GwMsgId;
  EXPECT_TRUE(kept);

  const QStringList lines = RunPeer(QStringLiteral("bob"));
  ASSERT_EQ(lines.size(), 1);
  const QStringList f = lines.first().split(QLatin1Char('\t'));
  ASSERT_EQ(f.size(), 6);
  EXPECT_EQ(f.at(0), QStringLiteral("4"));
  EXPECT_EQ(f.at(1), QStringLiteral("Send the offer"));
  EXPECT_EQ(f.at(2), QStringLiteral("Alice Example")); // recorded by the post office
  EXPECT_EQ(f.at(3), QStringLiteral("Bob Example"));   // what the creator wrote
  EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(f.at(4).toLatin1())), kRtf);
  EXPECT_EQ(f.at(5), QStringLiteral("42"));
  // The colleague accepted their copy only; the sender's own copy (type 4
  // adds the sender) is still open.
  bool aliceCopy = false;
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("bob"))))
    EXPECT_TRUE(r.Item.Accepted);
  QStringList answers;
  for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QStringLiteral("alice")))) {
    aliceCopy = aliceCopy || (r.Item.BoxType == mboxIncoming && r.Item.Subject == QLatin1String("Send the offer"));
    if (r.Item.BoxType == mboxIncoming && r.Item.Subject.startsWith(QLatin1String("Accepted: ")))
      answers << r.Item.Subject + QStringLiteral(" / ") + r.Item.FromText;
    EXPECT_FALSE(r.Item.Accepted);
  }
  EXPECT_TRUE(aliceCopy);
  // The copy Alice sent keeps Bob's accept, given in the other program.
  QStringList sentAnswers;
  for (const TQVMailItemRow &r : PO->MailboxItems(QStringLiteral("alice")))
    if (r.Item.BoxType == mboxOutgoing) {
      EXPECT_TRUE(r.Item.Accepted);
      for (const TQVMailRecipient &to : r.Item.Recipients)
        sentAnswers << QStringLiteral("%1=%2").arg(to.Address).arg(to.Answer);
    }
  sentAnswers.sort();
  EXPECT_EQ(sentAnswers, (QStringList{QStringLiteral("alice@example.test=0"), QStringLiteral("bob@example.test=1")}));
  // So does the item the event was made for, which stayed in the events folder.
  TQVMailItem own;
  QString error;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), task->GwMsgId, own, error)) << error.toStdString();
  EXPECT_NE(own.BoxType, int(mboxOutgoing));
  EXPECT_TRUE(own.Accepted);
  QStringList ownAnswers;
  for (const TQVMailRecipient &to : own.Recipients)
    ownAnswers << QStringLiteral("%1=%2").arg(to.Address).arg(to.Answer);
  ownAnswers.sort();
  EXPECT_EQ(ownAnswers, sentAnswers);
  // The colleague's accept came back to the sender from the other program.
  EXPECT_EQ(answers, QStringList{QStringLiteral("Accepted: Send the offer / Bob Example")});
}

// Every row of the post office's items, their links to what they were made
// from and their outside addresses, in one text each.
QStringList postOfficeRows(TQVADOConnection &aCon)
{
  QStringList rows;
  for (const char *sql : {"SELECT IT_ID, IT_MAILBOX, IT_BOX, IT_DELETED, IT_MODIFIED, IT_TEXT FROM PO_ITEM ORDER BY IT_ID",
                          "SELECT OR_ITEM, OR_FROM FROM PO_ORIGIN ORDER BY OR_ITEM",
                          "SELECT OB_ITEM, OB_ADDRESS FROM PO_OUTBOUND ORDER BY OB_ITEM, OB_ADDRESS"}) {
    auto action = aCon.ExecuteSQL(QString::fromLatin1(sql));
    EXPECT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds)
      continue;
    for (bool more = ds->First(); more && !ds->Eof(); more = ds->Next()) {
      QStringList values;
      for (int i = 0; i < ds->FieldCount(); ++i)
        values << ds->Field(i).AsString();
      rows << values.join(QLatin1Char('|'));
    }
  }
  return rows;
}

// Makes the engine refuse every removal of an item: the removal of the
// sent draft is the last statement of a send.
QStringList refuseItemRemovals(QVTestEngine aEngine, bool aRefuse)
{
  switch (aEngine) {
  case QVTestEngine::PostgreSQL:
    if (!aRefuse)
      return {QStringLiteral("DROP TRIGGER PO_TEST_REFUSE ON PO_ITEM"), QStringLiteral("DROP FUNCTION PO_TEST_REFUSE()")};
    return {QStringLiteral("CREATE FUNCTION PO_TEST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS "
                           "'BEGIN RAISE EXCEPTION ''refused by the test''; END'"),
            QStringLiteral("CREATE TRIGGER PO_TEST_REFUSE BEFORE DELETE ON PO_ITEM FOR EACH ROW EXECUTE FUNCTION "
                           "PO_TEST_REFUSE()")};
  case QVTestEngine::MariaDB:
    if (!aRefuse)
      return {QStringLiteral("DROP TRIGGER PO_TEST_REFUSE")};
    return {QStringLiteral("CREATE TRIGGER PO_TEST_REFUSE BEFORE DELETE ON PO_ITEM FOR EACH ROW SIGNAL SQLSTATE "
                           "'45000' SET MESSAGE_TEXT = 'refused by the test'")};
  default:
    if (!aRefuse)
      return {QStringLiteral("DROP TRIGGER PO_TEST_REFUSE")};
    return {QStringLiteral("CREATE TRIGGER PO_TEST_REFUSE BEFORE DELETE ON PO_ITEM BEGIN SELECT RAISE(ABORT, "
                           "'refused by the test'); END")};
  }
}

// Sending an assigned task is one transaction of the post office: a send
// refused at its last statement leaves the post office as it was and the
// task to be sent again; a send that goes through commits once.
TEST_P(CollaborationTwoUsers, AnAssignedTaskGoesOutInOneTransactionOrLeavesNothing)
{
  auto task = TQVTask::Create();
  task->SetTaskType(4);
  task->SetSubject(QStringLiteral("Check the invoice"));
  task->SetTaskKey(QStringLiteral("7"));
  task->CreateGWMessage();
  ASSERT_FALSE(task->GwMsgId.isEmpty());
  ASSERT_FALSE(task->Dirty());
  const TQVNameCompletion bob{{QStringLiteral("Bob Example"), QStringLiteral("bob@example.test"), QStringLiteral("NGW")}};
  TQVADOConnection &po = *TGW::Session()->PostOffice()->Connection();
  const QStringList before = postOfficeRows(po);
  ASSERT_FALSE(before.isEmpty());

  QVTestExec(po, refuseItemRemovals(GetParam(), true));
  EXPECT_FALSE(task->CreateTaskWithRecips(bob));
  EXPECT_TRUE(task->Dirty()) << "the task is still to be sent";
  EXPECT_EQ(postOfficeRows(po), before) << "neither recipients on the item, nor a copy, nor a delivery stay";
  EXPECT_TRUE(task->GW_Message->Item().Recipients.isEmpty()) << "the item holds what the post office holds";
  EXPECT_FALSE(po.InTransaction());
  QVTestExec(po, refuseItemRemovals(GetParam(), false));

  const quint64 serial = po.TransactionSerial();
  const quint64 statements = po.StatementCount();
  ASSERT_TRUE(task->CreateTaskWithRecips(bob));
  EXPECT_EQ(po.TransactionSerial() - serial, 1u) << "one transaction";
  EXPECT_GT(po.StatementCount(), statements);
  // The item with its recipients, the sender's copy, one delivered copy for
  // bob and one for the sender (an assigned task goes to the sender too),
  // and their links.
  const QStringList after = postOfficeRows(po);
  EXPECT_EQ(after.size(), before.size() + 6);
  QString error;
  int delivered = 0;
  for (const char *login : {"bob", "alice"})
    for (const TQVMailItemRow &r : PO->FolderItems(PO->RootFolderId(QString::fromLatin1(login))))
      delivered += r.Item.BoxType == mboxIncoming && r.Item.Subject == QLatin1String("Check the invoice");
  EXPECT_EQ(delivered, 2);
  TQVMailItem own;
  ASSERT_TRUE(PO->LoadItem(QStringLiteral("alice"), task->GwMsgId, own, error)) << error.toStdString();
  EXPECT_EQ(own.Recipients.size(), 2);
}

QV_INSTANTIATE_ENGINE_TEST(CollaborationTwoUsers);

// The rest needs one engine only.
class QVTaskTest : public CollaborationTest
{};

TEST_P(QVTaskTest, TheReaderTypesItemsByClassBoxAndPayloadType)
{
  struct Case
  {
    const char *Class;
    int Box;
    bool Personal;
    const char *Type; // "ZEBTTYPE", or nullptr for none
    int Expected;     // -1: no object
  };
  const Case cases[] = {
      {"GW.MESSAGE.MAIL", 1, false, "4", -1},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 2, false, "12", -1}, // the sender's copy of an appointment
      {"GW.MESSAGE.TASK.ZEB", 1, false, "8", 9},
      {"GW.MESSAGE.TASK.ZEB", 1, false, "4", 4},
      {"GW.MESSAGE.TASK.ZEB", 1, false, "12", 13},
      {"GW.MESSAGE.TASK.ZEB", 3, true, "11", 1},
      {"GW.MESSAGE.TASK.ZEB", 3, true, "5", 5},
      {"GW.MESSAGE.TASK.ZEB", 2, false, "7", 1},
      {"GW.MESSAGE.TASK.ZEB", 3, true, nullptr, 1},
      {"GW.MESSAGE.TASK.ZEB", 3, true, "x", 1},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 3, true, nullptr, 11},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 1, false, "11", 12},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 3, true, "15", 15},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 4, false, nullptr, 10},
      {"GW.MESSAGE.APPOINTMENT.ZEB", 4, false, "16", 16},
      {"GW.Message.Appointment", 1, false, nullptr, 10},
      {"GW.MESSAGE.NOTE.ZEB", 3, true, "1", 3},
      {"GW.MESSAGE.TASK", 2, false, nullptr, 6},
      {"GW.MESSAGE.TASK", 1, false, nullptr, 7},
  };
  TGWApiAccountPtr account = TGW::Account();
  account->AddFieldDefinition(QLatin1String(kQVDataField), 1);
  for (const Case &c : cases) {
    TQVMailItem item;
    item.Mailbox = QStringLiteral("alice");
    item.FolderId = PO->RootFolderId(QStringLiteral("alice"));
    item.ClassName = QString::fromLatin1(c.Class);
    item.BoxType = c.Box;
    item.Personal = c.Personal;
    if (c.Type)
      item.Fields.insert(QLatin1String(kQVDataField),
                         QStringLiteral("[QV Message Data]\nZEBTTYPE=%1\n").arg(QLatin1String(c.Type)));
    QString error;
    ASSERT_TRUE(PO->AddItem(item, error)) << error.toStdString();
    std::unique_ptr<TQVTask> task = TQVEmail::CreateTaskObjFromGWMessage(account->GetMessage(item.MessageId));
    const std::string name = std::string(c.Class) + " box " + std::to_string(c.Box) + " type " + (c.Type ? c.Type : "-");
    if (c.Expected < 0) {
      EXPECT_FALSE(task) << name;
      continue;
    }
    ASSERT_TRUE(task) << name;
    EXPECT_EQ(task->TaskType(), c.Expected) << name;
  }
  // An item whose window is open gives no object; the window comes first.
  QStringList asked;
  TQVTestCollaborationHost host;
  host.On.FindOpenItem = [&](const QString &aId) {
    asked << aId;
    return true;
  };
  auto own = TQVTask::Create();
  own->SetTaskType(1);
  own->CreateGWMessage();
  EXPECT_FALSE(TQVEmail::CreateTaskObjFromGWMessage(TGW::GetGWMessage(own->GwMsgId)));
  EXPECT_EQ(asked, QStringList{own->GwMsgId});
}

TEST_P(QVTaskTest, ValuesSetBeforeTheItemExistsAreWrittenWhenItIsMade)
{
  TGW::Logout();
  auto task = TQVTask::Create();
  task->SetTaskType(11);
  task->SetSubject(QStringLiteral("Visit"));
  task->SetPlace(QStringLiteral("Portland"));
  task->SetCompleted(true);
  task->SetStartDate(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
  task->SetEndDate(QDateTime(QDate(2024, 7, 1), QTime(10, 30)));
  task->CreateGWMessage(); // no session: only dirty
  EXPECT_TRUE(task->Dirty());
  EXPECT_TRUE(task->GwMsgId.isEmpty());

  LogIn(QStringLiteral("alice"));
  task->SetDirty(false); // brings the mail system up to date: a new item
  EXPECT_FALSE(task->Dirty());
  ASSERT_FALSE(task->GwMsgId.isEmpty());
  TGWApiMessagePtr m = TGW::GetGWMessage(task->GwMsgId);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ClassName(), QLatin1String(kQVApptClass));
  EXPECT_EQ(m->BoxType(), mboxPersonal);
  EXPECT_EQ(m->Item().Subject, QStringLiteral("Visit"));
  EXPECT_EQ(m->Item().Place, QStringLiteral("Portland"));
  EXPECT_TRUE(task->Personal());
  // An appointment's completed state travels only in the payload.
  std::unique_ptr<TQVTask> back = TQVEmail::CreateTaskObjFromGWMessage(m);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Completed());
  EXPECT_FALSE(m->Item().Completed);
  EXPECT_EQ(back->EndDate(), QDateTime(QDate(2024, 7, 1), QTime(10, 30)));
  EXPECT_EQ(back->RtfMesg(), QString());

  // Live: a setter writes through at once.
  task->SetSubject(QStringLiteral("Visit, moved"));
  EXPECT_EQ(TGW::GetGWMessage(task->GwMsgId)->Item().Subject, QStringLiteral("Visit, moved"));
  // The item gone behind the object's back: the next write marks it dirty,
  // and clearing the mark makes a new one.
  const QString oldId = task->GwMsgId;
  TGW::GetGWMessage(oldId)->Delete();
  task->SetSubject(QStringLiteral("Visit, again"));
  EXPECT_TRUE(task->Dirty());
  task->SetDirty(false);
  EXPECT_NE(task->GwMsgId, oldId);
  EXPECT_EQ(TGW::GetGWMessage(task->GwMsgId)->Item().Subject, QStringLiteral("Visit, again"));

  // Types 10 and 13 make no item at all.
  for (int type : {10, 13}) {
    auto none = TQVTask::Create();
    none->SetTaskType(type);
    none->CreateGWMessage();
    EXPECT_TRUE(none->GwMsgId.isEmpty()) << type;
    EXPECT_FALSE(none->UpdateLiveGWMessage()) << type;
  }
  // A task's completed state is the item's own.
  auto own = TQVTask::Create();
  own->SetTaskType(1);
  own->CreateGWMessage();
  own->SetCompleted(true);
  EXPECT_TRUE(TGW::GetGWMessage(own->GwMsgId)->Item().Completed);
}

TEST_P(QVTaskTest, AFailedLoginIsTriedAgainAndNeverAnswersTrueWithoutOne)
{
  TGW::Logout();
  ScriptedPrompt prompt;
  prompt.Answers = {{QStringLiteral("alice"), QStringLiteral("wrong")}}; // then cancel
  TQVPostOfficeAccess access;
  access.Location = Location;
  access.Prompt = &prompt;
  QVSetPostOfficeAccess(access);
  QString email = QStringLiteral("kept"), name = QStringLiteral("kept");
  EXPECT_FALSE(TGW::LoginToGW(email, name));
  EXPECT_EQ(prompt.Problems.size(), 2);
  EXPECT_FALSE(prompt.Problems.last().isEmpty()); // the user was told why
  EXPECT_FALSE(TGW::LoggedIn());
  EXPECT_FALSE(TGW::LoginToGW(email, name)); // asks again, still cancelled
  EXPECT_EQ(prompt.Problems.size(), 3);
  EXPECT_EQ(email, QStringLiteral("kept"));
  prompt.Answers = {{QStringLiteral("Alice Example"), QStringLiteral("pw-alice")}};
  EXPECT_TRUE(TGW::LoginToGW(email, name));
  EXPECT_EQ(email, QStringLiteral("alice@example.test"));
  EXPECT_EQ(name, QStringLiteral("Alice Example"));
}

TEST_P(QVTaskTest, ALoginTheUserGivesOnceServesEverySessionOfTheRun)
{
  TGW::Logout();
  ScriptedPrompt prompt;
  prompt.Answers = {{QStringLiteral("bob"), QStringLiteral("pw-bob")}}; // then cancel
  TQVPostOfficeAccess access;
  access.Location = Location;
  access.Prompt = &prompt;
  QVSetPostOfficeAccess(access);
  QString email, name;
  ASSERT_TRUE(TGW::LoginToGW(email, name));
  // Another database opened: the session ends and starts again; the
  // mailbox reader opens a session of its own.
  TGW::Logout();
  ASSERT_TRUE(TGW::LoginToGW(email, name));
  TOL ol;
  EXPECT_TRUE(ol.LoginToOutlook(email, name));
  EXPECT_EQ(email, QStringLiteral("bob@example.test"));
  EXPECT_EQ(prompt.Problems.size(), 1);
  // New settings start from what they say.
  QVSetPostOfficeAccess(access);
  EXPECT_FALSE(TGW::LoginToGW(email, name));
  EXPECT_EQ(prompt.Problems.size(), 2);
}

TEST_P(QVTaskTest, SwitchingTheLoginKeepsTheCurrentOneUntilTheNewOneIsAccepted)
{
  // Logged in as alice with a prompt that first cancels, then gives a
  // wrong password and the right one for bob.
  ScriptedPrompt prompt;
  TQVPostOfficeAccess access;
  access.Location = Location;
  access.Login = QStringLiteral("alice");
  access.Password = QStringLiteral("pw-alice");
  access.Prompt = &prompt;
  QVSetPostOfficeAccess(access);
  QString email, name;
  ASSERT_TRUE(TGW::LoginToGW(email, name));

  email = name = QStringLiteral("kept");
  EXPECT_FALSE(TGW::SwitchLogin(email, name));
  EXPECT_EQ(email, QStringLiteral("kept"));
  EXPECT_TRUE(TGW::LoggedIn());
  EXPECT_EQ(TGW::Account()->Owner().EmailAddress, QStringLiteral("alice@example.test"));
  EXPECT_EQ(QVPostOfficeAccess().Login, QStringLiteral("alice"));

  prompt.Answers = {{QStringLiteral("bob"), QStringLiteral("wrong")}, {QStringLiteral("bob"), QStringLiteral("pw-bob")}};
  ASSERT_TRUE(TGW::SwitchLogin(email, name));
  EXPECT_EQ(email, QStringLiteral("bob@example.test"));
  EXPECT_FALSE(prompt.Problems.last().isEmpty()); // the wrong password was named
  EXPECT_EQ(TGW::Account()->Owner().EmailAddress, QStringLiteral("bob@example.test"));
  // Later logins (after the session was dropped) are bob's, without asking.
  EXPECT_EQ(QVPostOfficeAccess().Login, QStringLiteral("bob"));
  TGW::Logout();
  const int asked = prompt.Problems.size();
  ASSERT_TRUE(TGW::LoginToGWNoPrompt(email, name));
  EXPECT_EQ(email, QStringLiteral("bob@example.test"));
  EXPECT_EQ(prompt.Problems.size(), asked);
}

TEST_P(QVTaskTest, OutlookLoginTakesTheUserFromTheMailbox)
{
  QStringList shown;
  TWinUtils::SetMessageHandler([&](const QString &aText) { shown << aText; });
  ScriptedPrompt prompt;
  TQVPostOfficeAccess access;
  access.Location = Location;
  access.Prompt = &prompt;
  QVSetPostOfficeAccess(access);
  {
    TOL ol;
    QString email = QStringLiteral("kept"), name = QStringLiteral("kept");
    EXPECT_FALSE(ol.LoginToOutlook(email, name)); // the user cancels
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Unable to connect to Outlook: ")));
    EXPECT_EQ(email, QStringLiteral("kept"));
  }
  prompt.Answers = {{QStringLiteral("bob"), QStringLiteral("pw-bob")}};
  TOL ol;
  QString email, name;
  EXPECT_TRUE(ol.LoginToOutlook(email, name));
  EXPECT_EQ(email, QStringLiteral("bob@example.test"));
  EXPECT_EQ(name, QStringLiteral("Bob Example"));
  // A sent item is not incoming; a received one is.
  TOLApiItemPtr item = ol.OLApp()->CreateItem(olkTask);
  item->SetSubject(QStringLiteral("own"));
  item->Save();
  EXPECT_FALSE(TOL::IsEmailIncoming(ol.GetOLMessage(item->EntryID(), QString())));
  auto alice = Session(QStringLiteral("alice"));
  TGWApiMessagePtr draft = alice->RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
  draft->AddRecipient(QStringLiteral("bob"));
  draft->Send();
  TOLApiItemPtr received = ol.OLApp()->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(oldfInbox)->Items().first();
  EXPECT_TRUE(TOL::IsEmailIncoming(received));
  EXPECT_EQ(received->SenderName(), QStringLiteral("Alice Example"));
}

TEST_P(QVTaskTest, ProxyReadsOnlyWithTheOwnersGrant)
{
  auto bob = Session(QStringLiteral("bob"));
  TGWApiMessagePtr own = bob->RootAccount()->RootFolder()->AddMessage(QLatin1String(kQVTaskClass), mboxPersonal);
  EXPECT_FALSE(TGW::GetGWMessageFromProxy(own->MessageId(), QStringLiteral("bob@example.test")));
  QString error;
  ASSERT_TRUE(PO->Grant(QStringLiteral("bob"), QStringLiteral("alice"), error));
  ASSERT_TRUE(TGW::GetGWMessageFromProxy(own->MessageId(), QStringLiteral("bob@example.test")));
  // Not an open door to anyone else's items.
  EXPECT_FALSE(TGW::GetGWMessageFromProxy(own->MessageId(), QStringLiteral("carol@example.test")));
}

TEST_P(QVTaskTest, CustomFieldsAndCommandsOfTheBridge)
{
  TGWApiMessagePtr m = TGW::CreateDraftMail(QStringLiteral("GW.MESSAGE.MAIL.ZEB"));
  ASSERT_TRUE(m);
  TGW::CreateFillCustField(QStringLiteral("zebdata"), QString(), m); // empty: nothing
  EXPECT_FALSE(TGW::Account()->HasFieldDefinition(QStringLiteral("ZEBDATA"), 1));
  EXPECT_EQ(TGW::GetCustFieldValue(QStringLiteral("ZEBDATA"), m), QString());
  TGW::CreateFillCustField(QStringLiteral("zebdata"), QStringLiteral("a=1"), m); // defined on first use
  EXPECT_TRUE(TGW::Account()->HasFieldDefinition(QStringLiteral("ZEBDATA"), 1));
  TGW::CreateFillCustField(QStringLiteral("ZebData"), QStringLiteral("a=2"), m);
  EXPECT_EQ(TGW::GetCustFieldValue(QStringLiteral("zebdata"), m), QStringLiteral("a=2"));

  EXPECT_EQ(TGW::EmailCommands(QStringLiteral("bob@example.test,x\")\";NewMail(")),
            (QStringList{QStringLiteral("NewMail()"), QStringLiteral("TextSetTo(\"bob@example.test\";TRUE)"),
                         QStringLiteral("TextSetTo(\"x\"\")\"\";NewMail(\";TRUE)"), QStringLiteral("FocusSet(9)")}));
  const QDate today(2024, 2, 10);
  struct Case
  {
    QDate Date;
    int Offset;
  };
  for (const Case &c : {Case{today, 0}, Case{today.addDays(3), 3}, Case{today.addDays(-1), -2}})
    EXPECT_EQ(TGW::CalendarOffset(c.Date, today), c.Offset);
}

INSTANTIATE_TEST_SUITE_P(SQLite, QVTaskTest, ::testing::Values(QVTestEngine::SQLite), QVTestEngineParamName());
