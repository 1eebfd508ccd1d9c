// A mail of the program's class sent to a group record (type 4) of 500
// contacts through SendCIMMessage, against their first addresses read by
// one prepared SELECT each and the same MIME text delivered by bare
// prepared statements in one transaction, on each live engine (contact
// database and post office alike):
//   groupmail engine=E product_s= bare_s= ratio=
// Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_GroupMail -V
// Without QV_RUN_BENCH it skips itself. QV_BENCH_MEMBERS sets the size (500).

#include "BenchPostOffice.h"
#include "GW.h"
#include "MessageClass.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <cstdio>

namespace {

int members()
{
  // qEnvironmentVariableIntValue gives 0 when the variable is unset or is not a number, so those
  // cases, like zero and negative sizes, all end as 500.
  const int n = qEnvironmentVariableIntValue("QV_BENCH_MEMBERS");
  return n > 0 ? n : 500;
}

class GroupMailBench : public ::testing::TestWithParam<QVTestEngine>
{};

TEST_P(GroupMailBench, SendToAGroupAgainstBareStatements)
{
  // Only emptiness is tested, so a value of 0 also runs the benchmark.
  if (qEnvironmentVariable("QV_RUN_BENCH").isEmpty())
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run";
  const QVTestEngine engine = GetParam();
  const QString missing = QVTestEngineMissing(engine);
  // An engine that cannot run here still prints a line with the reason, so the output accounts for
  // it.
  if (!missing.isEmpty()) {
    std::printf("groupmail engine=%s skipped (%s)\n", QVTestEngineName(engine).c_str(), missing.toUtf8().constData());
    GTEST_SKIP();
  }
  const int n = members();
  QTemporaryDir dir;

  // The contact database, as the product lays it down.
  const QVTestDatabase crmDb = QVTestNewDatabase(engine);
  std::unique_ptr<TQVADOConnection> crm = QVTestConnect(crmDb);
  ASSERT_TRUE(crm);
  ASSERT_TRUE(QVTestCreateTables(*crm, QVTestKnownTables()));
  ASSERT_TRUE(QVTestCreateContactView(*crm));
  // Key 60 ties three places together: this group, the member rows inserted below and the NAKey of
  // the recipient that is sent to.
  QVTestExec(*crm, {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                   "GR_CONTROL) VALUES (60, 'Everyone', 'sender', 0, 'gr-60')")});
  ASSERT_TRUE(crm->BeginTrans());
  {
    QSqlQuery name(crm->Database()), address(crm->Database()), member(crm->Database());
    ASSERT_TRUE(name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                            "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, "
                                            "'2026-01-15 10:00:00', 1, ?, 0, 1)")));
    ASSERT_TRUE(address.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, "
                                               "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (?, ?, 'Email', '', ?, 0, ?)")));
    ASSERT_TRUE(member.prepare(QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                              "VALUES (?, 60, ?, ?)")));
    for (int i = 1; i <= n; ++i) {
      name.addBindValue(i);
      name.addBindValue(QStringLiteral("Member %1").arg(i));
      name.addBindValue(QStringLiteral("na-%1").arg(i));
      ASSERT_TRUE(name.exec()) << name.lastError().text().toStdString();
      address.addBindValue(i);
      address.addBindValue(i);
      address.addBindValue(QStringLiteral("user%1@x.test").arg(i));
      address.addBindValue(QStringLiteral("ad-%1").arg(i));
      ASSERT_TRUE(address.exec()) << address.lastError().text().toStdString();
      member.addBindValue(i);
      member.addBindValue(i);
      member.addBindValue(QStringLiteral("vz-%1").arg(i));
      ASSERT_TRUE(member.exec()) << member.lastError().text().toStdString();
    }
  }
  ASSERT_TRUE(crm->CommitTrans());
  crm->SetSecurity(false);
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  // The filler is handed a plain pointer while crm keeps ownership. Because crm is declared before
  // datamod, it is destroyed after it.
  datamod.DataFiller()->SetDBConnection(crm.get());

  // The post office, one mailbox per member.
  const TQVPostOfficeLocation location = QVBench::NewPostOfficeLocation(engine, dir);
  QString error;
  auto po = TQVPostOffice::Open(location, error);
  ASSERT_TRUE(po) << error.toStdString();
  QList<QVBench::BenchMailbox> boxes{{QStringLiteral("sender"), QStringLiteral("Sender"), QStringLiteral("sender@x.test")}};
  boxes += QVBench::NumberedMailboxes(QStringLiteral("user"), 1, n);
  ASSERT_TRUE(QVBench::AddMailboxes(*po, boxes, QStringLiteral("pw"), error)) << error.toStdString();
  TQVPostOfficeAccess access;
  access.Location = location;
  access.Login = QStringLiteral("sender");
  access.Password = QStringLiteral("pw");
  // The login below takes no location or password, only the two strings it fills in, so the access
  // has to be set first.
  QVSetPostOfficeAccess(access);
  QString email, display;
  ASSERT_TRUE(TGW::LoginToGWNoPrompt(email, display));

  // The recipient names only the group record and carries no member addresses, so looking up the
  // members is part of the product's measured time.
  TQVRecipCont group;
  group.NAKey = 60;
  group.ConType = 4;
  group.EmailDesc = QStringLiteral("Everyone");
  QList<TQVRecipCont> recips{group};
  // Both the warm-up and the timed message are filled here, which keeps their content the same.
  const auto prepare = [](TMessageClass &aMail) {
    aMail.ClassName = QLatin1String(kQVMailClass);
    aMail.Subject = QStringLiteral("Price list");
    aMail.BodyText = QStringLiteral("The new price list.");
    aMail.RTFBodyText = QStringLiteral("{\\rtf1\\ansi The new price list.\\par}");
    aMail.ZEBSenderId = QStringLiteral("1");
    aMail.ZEBDbName = QStringLiteral("Sales");
    aMail.LinksList = {QStringLiteral("1|#|Member 1")};
  };
  // One send untimed first, so that neither side is measured on tables
  // and caches the other one warmed.
  {
    TMessageClass warm;
    prepare(warm);
    // The warm-up gets its own copy of the list, so the timed send starts from the single group
    // entry whatever the first send does to its list.
    QList<TQVRecipCont> again = recips;
    ASSERT_TRUE(warm.SendCIMMessage(again));
  }
  TMessageClass mail;
  prepare(mail);

  QElapsedTimer timer;
  // The message is already filled in, so the clock covers the send alone.
  timer.start();
  const bool sent = mail.SendCIMMessage(recips);
  const double product = timer.nsecsElapsed() / 1e9;
  ASSERT_TRUE(sent) << (mail.RecipError.isEmpty() ? "" : mail.RecipError.first().Text.toStdString());

  // The bare side: one prepared SELECT per member, the text built once,
  // then the sender's copy and one copy per member.
  TQVMailItem copy = mail.MailObject->Item();
  // The item taken from the sent mail is the template for the bare rows, so this side can only run
  // after the product's send. Copying it is done before the clock restarts and is not charged to
  // the bare side.
  timer.restart();
  QStringList addresses;
  {
    QSqlQuery q(crm->Database());
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT AD_EMAIL FROM QV_ADDRESS WHERE AD_NA_KEY = ? ORDER BY AD_DESCRIPTION")));
    for (int i = 1; i <= n; ++i) {
      q.addBindValue(i);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      // Only the first row in description order is used. A member without an address would add
      // nothing to the list, which the count check after the timing would show.
      if (q.next())
        addresses << q.value(0).toString();
      q.finish();
    }
  }
  copy.Recipients.clear();
  for (const QString &a : addresses)
    copy.Recipients << TQVMailRecipient{a, QString(), mttTo, true};
  copy.BoxType = mboxIncoming;
  const QString text = QString::fromUtf8(TQVMailItemText::ToText(copy, false));
  TQVADOConnection *con = po->Connection();
  ASSERT_TRUE(con->BeginTrans());
  QSqlQuery q(con->Database());
  // Eight of the fifteen columns are bound and the rest are constants, so the bindings below must
  // keep the order of the question marks.
  ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO PO_ITEM (IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, "
                                       "IT_SENDER, IT_OPENED, IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, "
                                       "IT_CREATED, IT_MODIFIED, IT_TEXT) VALUES (?,?,?,1,?,0,?,0,0,0,0,0,?,?,?)")));
  // The bound is inclusive to make room for the sender's copy: 500 addresses give 501 rows, BARE0
  // to BARE500.
  for (int i = 0; i <= addresses.size(); ++i) {
    q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.addBindValue(QStringLiteral("BARE%1").arg(i));
    q.addBindValue(QStringLiteral("bare-folder"));
    q.addBindValue(copy.ClassName);
    q.addBindValue(QStringLiteral("SENDER"));
    q.addBindValue(QStringLiteral("2024-01-01 10:00:00"));
    q.addBindValue(QStringLiteral("2024-01-01 10:00:00"));
    q.addBindValue(text);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  ASSERT_TRUE(con->CommitTrans());
  // The clock is read after the commit, so the bare time includes writing the transaction out.
  const double bare = timer.nsecsElapsed() / 1e9;
  EXPECT_EQ(addresses.size(), n);
  // Two items are expected in user1's folder, one from the warm-up and one from the timed send.
  // The bare rows carry BARE mailbox names and do not count here.
  EXPECT_EQ(po->FolderItems(po->RootFolderId(QStringLiteral("user1"))).size(), 2);

  TGW::Logout();
  QVSetPostOfficeAccess({});
  // The ratio is product time over bare time, so 1.5 s against 0.5 s prints 3.00, and a bare time
  // of zero prints 0.00 instead of dividing. QString::number keeps a decimal point in any locale.
  std::printf("groupmail engine=%s members=%d product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(engine).c_str(), n,
              QString::number(product, 'f', 3).toUtf8().constData(), QString::number(bare, 'f', 3).toUtf8().constData(),
              QString::number(bare > 0 ? product / bare : 0.0, 'f', 2).toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupMailBench, ::testing::ValuesIn(QVAllTestEngines()), QVTestEngineParamName());

} // namespace
