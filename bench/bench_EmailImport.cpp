// Filing 2,000 received post-office mails automatically into the history of
// 1,000 contacts (a tenth of the mails filed before), without windows, on a
// database the product creates, against the same work done bare: the item
// texts parsed with GMime, the same lookups by prepared SELECTs and the same
// inserts per mail in one transaction, on each live engine (each side
// twice, in turns, the faster run counting):
//   emailimport engine=E product_s= bare_s= ratio=
// Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_EmailImport -V
// Without QV_RUN_BENCH it skips itself. QV_BENCH_MAILS sets the number of
// mails (2000).

#include "BenchPostOffice.h"
#include "BenchDatabase.h"
#include "GW.h"
#include "ImportGWEmail.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPrompts.h"
#include "Records.h"

#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kContacts = 1000;

int mails()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_MAILS");
  return n > 0 ? n : 2000;
}

// No one to ask: every question is answered No.
class TSilentPrompter : public TQVPrompter
{
public:
  TSilentPrompter() { QVSetPrompter(this); }
  ~TSilentPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    return aButtons.contains(mrNo) ? mrNo : mrOk;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
};

bool exec(QSqlQuery &aQuery)
{
  if (aQuery.exec())
    return true;
  ADD_FAILURE() << aQuery.lastQuery().toStdString() << ": " << aQuery.lastError().text().toStdString();
  return false;
}

// The contacts with their addresses and primaries, and the history of the
// mails filed before, by prepared inserts in one transaction.
bool fill(TQVADOConnection &aCon, const QStringList &aFiledIds)
{
  QSqlDatabase db = aCon.Database();
  db.transaction();
  QSqlQuery name(db), addr(db), prim(db), note(db), hist(db);
  name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                              "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, ?, ?, ?, 1, ?, 0, "
                              "1)"));
  addr.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_EMAIL, AD_RO, "
                              "AD_CONTROL) VALUES (?, ?, 'Email', '', ?, 0, ?)"));
  prim.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                              "(?, ?, ?, ?, ?)"));
  const QDateTime now = QDateTime::currentDateTime();
  int primKey = 0;
  for (int k = 1; k <= kContacts; ++k) {
    name.addBindValue(k);
    name.addBindValue(QStringLiteral("First%1").arg(k));
    name.addBindValue(QStringLiteral("Last%1").arg(k));
    name.addBindValue(QStringLiteral("Last%1, First%1").arg(k));
    name.addBindValue(now);
    name.addBindValue(QStringLiteral("N%1").arg(k));
    addr.addBindValue(k);
    addr.addBindValue(k);
    addr.addBindValue(QStringLiteral("s%1@x.test").arg(k));
    addr.addBindValue(QStringLiteral("A%1").arg(k));
    if (!exec(name) || !exec(addr))
      return false;
    for (int type : {100, 101}) {
      prim.addBindValue(++primKey);
      prim.addBindValue(k);
      prim.addBindValue(k);
      prim.addBindValue(type);
      prim.addBindValue(QStringLiteral("R%1").arg(primKey));
      if (!exec(prim))
        return false;
    }
  }
  note.prepare(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (?, 'filed', 0, ?)"));
  hist.prepare(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                              "HI_CREATOR, HI_MSGINFO, HI_CONTROL) VALUES (?, ?, ?, 2, ?, 'filed', 'me', ?, ?)"));
  for (int i = 0; i < aFiledIds.size(); ++i) {
    note.addBindValue(i + 1);
    note.addBindValue(QStringLiteral("FN%1").arg(i));
    hist.addBindValue(i + 1);
    hist.addBindValue(1 + i % kContacts);
    hist.addBindValue(i + 1);
    hist.addBindValue(now);
    hist.addBindValue(aFiledIds.at(i));
    hist.addBindValue(QStringLiteral("FH%1").arg(i));
    if (!exec(note) || !exec(hist))
      return false;
  }
  return db.commit();
}

// The bare run: per mail the duplicate SELECT, the item's row, its text
// parsed with GMime, the sender's mailbox, the contact by address and its
// primaries, then the note and the history in one transaction.
bool bareRun(TQVADOConnection &aCon, TQVPostOffice &aPO, const QStringList &aIds, int aFirstKey, int &aFiled)
{
  QSqlDatabase db = aCon.Database();
  QSqlDatabase po = aPO.Connection()->Database();
  QSqlQuery dup(db), item(po), box(po), contact(db), primaries(db), note(db), hist(db);
  dup.prepare(QStringLiteral("SELECT COUNT(HI_MSGINFO) FROM QV_HISTORY WHERE HI_MSGINFO = ?"));
  item.prepare(QStringLiteral("SELECT IT_TEXT, IT_SENDER, IT_BOX, IT_CREATED FROM PO_ITEM WHERE IT_ID = ? AND "
                              "IT_DELETED = 0"));
  box.prepare(QStringLiteral("SELECT MB_NAME, MB_ADDRESS FROM PO_MAILBOX WHERE MB_KEY = ?"));
  contact.prepare(QStringLiteral("SELECT NA_KEY, NA_DISPLAYNAME FROM QV_NAME, QV_ADDRESS WHERE AD_NA_KEY = NA_KEY AND "
                                 "UPPER(AD_EMAIL) = UPPER(?)"));
  primaries.prepare(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_NA_KEY = ?"));
  note.prepare(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (?, ?, 0, ?)"));
  hist.prepare(QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                              "HI_CREATOR, HI_MSGINFO, HI_CONTROL) VALUES (?, ?, ?, 2, ?, ?, ?, ?, ?)"));
  int key = aFirstKey;
  for (const QString &id : aIds) {
    dup.addBindValue(id);
    if (!exec(dup) || !dup.next())
      return false;
    const bool filed = dup.value(0).toInt() > 0;
    dup.finish();
    if (filed)
      continue;
    item.addBindValue(id);
    if (!exec(item) || !item.next())
      return false;
    const QByteArray text = item.value(0).toByteArray();
    const QString sender = item.value(1).toString();
    const QString created = item.value(3).toString();
    item.finish();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    const QString subject = message ? QString::fromUtf8(g_mime_message_get_subject(message)) : QString();
    QString body;
    if (message)
      if (GMimeObject *part = g_mime_message_get_body(message); part && GMIME_IS_TEXT_PART(part)) {
        char *t = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        body = QString::fromUtf8(t);
        g_free(t);
      }
    if (message)
      g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    box.addBindValue(sender);
    if (!exec(box) || !box.next())
      return false;
    const QString fromName = box.value(0).toString(), fromEmail = box.value(1).toString();
    box.finish();
    contact.addBindValue(fromEmail);
    if (!exec(contact) || !contact.next())
      return false;
    const int naKey = contact.value(0).toInt();
    contact.finish();
    primaries.addBindValue(naKey);
    if (!exec(primaries) || !primaries.next())
      return false;
    primaries.finish();
    const QString noteText = TQVEmailImport::NoteText(true, fromName, fromEmail, {QStringLiteral("Me")},
                                                      {QStringLiteral("me@x.test")}, body, {});
    db.transaction();
    dup.addBindValue(id);
    if (!exec(dup) || !dup.next())
      return false;
    dup.finish();
    ++key;
    note.addBindValue(key);
    note.addBindValue(noteText);
    note.addBindValue(QStringLiteral("BN%1").arg(key));
    hist.addBindValue(key);
    hist.addBindValue(naKey);
    hist.addBindValue(key);
    hist.addBindValue(created);
    hist.addBindValue(subject);
    hist.addBindValue(QStringLiteral("Me"));
    hist.addBindValue(id);
    hist.addBindValue(QStringLiteral("BH%1").arg(key));
    if (!exec(note) || !exec(hist))
      return false;
    if (!db.commit())
      return false;
    ++aFiled;
  }
  return true;
}

int count(TQVADOConnection &aCon, const QString &aSQL)
{
  QSqlQuery q(aCon.Database());
  return q.exec(aSQL) && q.next() ? q.value(0).toInt() : -1;
}

class EmailImportBench : public ::testing::TestWithParam<QVTestEngine>
{};

TEST_P(EmailImportBench, AutomaticFilingAgainstBareStatements)
{
  if (qEnvironmentVariable("QV_RUN_BENCH").isEmpty())
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run";
  const QVTestEngine engine = GetParam();
  const QString missing = QVTestEngineMissing(engine);
  if (!missing.isEmpty()) {
    std::printf("emailimport engine=%s skipped (%s)\n", QVTestEngineName(engine).c_str(),
                missing.toUtf8().constData());
    GTEST_SKIP();
  }
  g_mime_init();
  TSilentPrompter prompter;
  const int n = mails();

  // The post office: the user's mailbox, a mailbox per contact, and the
  // received mails, one from each contact in turn.
  QTemporaryDir dir;
  const TQVPostOfficeLocation location = QVBench::NewPostOfficeLocation(engine, dir);
  QString error;
  auto po = TQVPostOffice::Open(location, error);
  ASSERT_TRUE(po) << error.toStdString();
  QList<QVBench::BenchMailbox> boxes{{QStringLiteral("me"), QStringLiteral("Me"), QStringLiteral("me@x.test")}};
  for (int k = 1; k <= kContacts; ++k)
    boxes.push_back({QStringLiteral("s%1").arg(k), QStringLiteral("Sender %1").arg(k), QStringLiteral("s%1@x.test").arg(k)});
  ASSERT_TRUE(QVBench::AddMailboxes(*po, boxes, QStringLiteral("pw"), error)) << error.toStdString();
  const QString inbox = po->RootFolderId(QStringLiteral("me"));
  QStringList ids;
  po->Connection()->BeginTrans();
  for (int i = 0; i < n; ++i) {
    TQVMailItem m;
    m.Mailbox = QStringLiteral("me");
    m.FolderId = inbox;
    m.BoxType = mboxIncoming;
    m.Sender = QStringLiteral("s%1").arg(1 + i % kContacts);
    m.ClassName = QStringLiteral("GW.MESSAGE.MAIL");
    m.Subject = QStringLiteral("Order %1").arg(i);
    m.PlainText = QStringLiteral("Please send item %1 by Friday.").arg(i);
    m.CreationDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(i * 60);
    m.Recipients << TQVMailRecipient{QStringLiteral("me"), QStringLiteral("Me"), mttTo, true};
    ASSERT_TRUE(po->AddItem(m, error)) << error.toStdString();
    ids << m.MessageId;
  }
  ASSERT_TRUE(po->Connection()->CommitTrans());
  const QStringList filedBefore = ids.mid(0, n / 10);

  // Each side runs twice, in turns, on databases the product makes, all
  // filled alike, and its faster run counts: the first run on this machine
  // pays for warming caches the later ones reuse, and the machine is shared.
  constexpr int kRounds = 2;
  std::unique_ptr<TQVADOConnection> productCons[kRounds], bareCons[kRounds];
  for (int r = 0; r < kRounds; ++r) {
    productCons[r] = QVBench::ProductDatabase(engine);
    bareCons[r] = QVBench::ProductDatabase(engine);
    ASSERT_TRUE(productCons[r] && bareCons[r]);
    ASSERT_TRUE(fill(*productCons[r], filedBefore));
    ASSERT_TRUE(fill(*bareCons[r], filedBefore));
  }

  TQVPostOfficeAccess access;
  access.Location = location;
  access.Login = QStringLiteral("me");
  access.Password = QStringLiteral("pw");
  QVSetPostOfficeAccess(access);
  QString email, displayName;
  ASSERT_TRUE(TGW::LoginToGW(email, displayName));
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(productCons[0].get());
  TQVCollaboration collaboration(cmGW, nullptr, datamod.DataFiller());
  QVRecords().MailUserName = QStringLiteral("Me");

  double productS = 0, bareS = 0;
  for (int r = 0; r < kRounds; ++r) {
    TQVADOConnection &productCon = *productCons[r];
    datamod.DataFiller()->SetDBConnection(&productCon);
    productCon.SetSecurity(false);
    QElapsedTimer productTimer;
    productTimer.start();
    {
      TQVEmailImport import(eiGWAutoContacts, &datamod);
      import.SetGWList(ids, QString());
      import.RunGWAuto();
    }
    double roundS = productTimer.nsecsElapsed() / 1e9;
    productS = r == 0 ? roundS : std::min(productS, roundS);
    EXPECT_EQ(count(productCon, QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), n);

    int bareFiled = 0;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(bareRun(*bareCons[r], *po, ids, n, bareFiled));
    roundS = timer.nsecsElapsed() / 1e9;
    bareS = r == 0 ? roundS : std::min(bareS, roundS);
    EXPECT_EQ(bareFiled, n - int(filedBefore.size()));
  }

  TGW::Logout();
  QVSetPostOfficeAccess({});
  QVRecords().MailUserName.clear();
  // Written locale-free: the suite runs under a comma-decimal locale.
  std::printf("emailimport engine=%s product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(engine).c_str(),
              qPrintable(QString::number(productS, 'f', 3)), qPrintable(QString::number(bareS, 'f', 3)),
              qPrintable(QString::number(bareS > 0 ? productS / bareS : 0.0, 'f', 2)));
}

INSTANTIATE_TEST_SUITE_P(Engines, EmailImportBench, ::testing::ValuesIn(QVAllTestEngines()),
                         QVTestEngineParamName());

} // namespace
