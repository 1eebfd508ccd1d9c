// A message with a 200 KB attachment sent to 500 mailboxes through Send,
// against the same MIME text built once with GMime and written by bare
// prepared statements in one transaction (the sender's copy and one copy
// per recipient), on each live engine:
//   postoffice_send engine=E product_s= bare_s= ratio=
// Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_PostOffice -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
// QV_BENCH_MAILBOXES sets the number of recipients (500).

#include "BenchPostOffice.h"
#include "GWApi.h"
#include "QVDBAccess.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <cstdio>

namespace {

int mailboxes()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_MAILBOXES");
  return n > 0 ? n : 500;
}

class PostOfficeBench : public ::testing::TestWithParam<QVTestEngine>
{};

TEST_P(PostOfficeBench, SendAgainstBareStatements)
{
  if (qEnvironmentVariable("QV_RUN_BENCH").isEmpty())
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run";
  const QVTestEngine engine = GetParam();
  const QString missing = QVTestEngineMissing(engine);
  if (!missing.isEmpty()) {
    std::printf("postoffice_send engine=%s skipped (%s)\n", QVTestEngineName(engine).c_str(),
                missing.toUtf8().constData());
    GTEST_SKIP();
  }
  QTemporaryDir dir;
  const TQVPostOfficeLocation location = QVBench::NewPostOfficeLocation(engine, dir);
  QString error;
  auto po = TQVPostOffice::Open(location, error);
  ASSERT_TRUE(po) << error.toStdString();
  const int n = mailboxes();
  QList<QVBench::BenchMailbox> boxes{{QStringLiteral("sender"), QStringLiteral("Sender"), QStringLiteral("sender@x.test")}};
  boxes += QVBench::NumberedMailboxes(QStringLiteral("user"), 0, n - 1);
  ASSERT_TRUE(QVBench::AddMailboxes(*po, boxes, QStringLiteral("pw"), error)) << error.toStdString();
  QList<TQVMailRecipient> to;
  for (int i = 0; i < n; ++i)
    to << TQVMailRecipient{QStringLiteral("user%1").arg(i), QString(), mttTo, false};
  QByteArray attachment(200 * 1024, '\0');
  for (int i = 0; i < attachment.size(); ++i)
    attachment[i] = char((i * 7919) % 251);

  TGWApiSession session(location, nullptr);
  session.Login(QStringLiteral("sender"), QStringLiteral("pw"));
  TGWApiMessagePtr draft = session.RootAccount()->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
  draft->Change([&](TQVMailItem &m) {
    m.Subject = QStringLiteral("Price list");
    m.PlainText = QStringLiteral("The new price list is attached.");
    m.Recipients = to;
    m.Attachments << TQVMailAttachment{QStringLiteral("prices.bin"), QStringLiteral("Prices"), attachment};
  });
  QElapsedTimer timer;
  timer.start();
  TGWApiMessagePtr sent = draft->Send();
  const double product = timer.nsecsElapsed() / 1e9;

  // The bare side: the same text built once, then the rows.
  TQVMailItem copy = sent->Item();
  copy.BoxType = mboxIncoming;
  timer.restart();
  const QString text = QString::fromUtf8(TQVMailItemText::ToText(copy, false));
  TQVADOConnection *con = po->Connection();
  ASSERT_TRUE(con->BeginTrans());
  QSqlQuery q(con->Database());
  ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO PO_ITEM (IT_ID, IT_MAILBOX, IT_FOLDER, IT_BOX, IT_CLASS, IT_KIND, "
                                       "IT_SENDER, IT_OPENED, IT_READ, IT_ACCEPTED, IT_DELETED, IT_UNDELIVERED, "
                                       "IT_CREATED, IT_MODIFIED, IT_TEXT) VALUES (?,?,?,1,?,0,?,0,0,0,0,0,?,?,?)")));
  for (int i = 0; i <= n; ++i) {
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
  const double bare = timer.nsecsElapsed() / 1e9;

  EXPECT_EQ(po->FolderItems(po->RootFolderId(QStringLiteral("user0"))).size(), 1);
  // Figures without the desktop's decimal comma.
  std::printf("postoffice_send engine=%s mailboxes=%d product_s=%s bare_s=%s ratio=%s\n",
              QVTestEngineName(engine).c_str(), n, QString::number(product, 'f', 3).toUtf8().constData(),
              QString::number(bare, 'f', 3).toUtf8().constData(),
              QString::number(bare > 0 ? product / bare : 0.0, 'f', 2).toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Engines, PostOfficeBench, ::testing::ValuesIn(QVAllTestEngines()), QVTestEngineParamName());

} // namespace
