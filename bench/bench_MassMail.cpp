// The mass mailer against bare statements and the same transport, on
// SQLite, to the test SMTP server on loopback. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_MassMail -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Workload: 1,000 persons with a primary e-mail address saved by the data
// filler; a message with six codes in both bodies and one in a header.
//   product  TQVMassMailRun over every key: rights, load, merge, GMime,
//            libcurl over one connection (renewed every hundred keys)
//   bare     per key the contact's rows read by key with prepared SELECTs
//            (name, company link, phones, addresses, primaries,
//            properties), the same codes replaced, the message built by
//            GMime and sent with libcurl, a new connection every hundred
//            keys; no history (the product writes none here either), and
//            no rights statement on either side (the database is
//            unsecured: the rights check reads nothing)
// Prints: massmail engine=SQLite product_s= bare_s= ratio=

#include "../output/export/tests/ExportEngineFixture.h"
#include "../output/mail/tests/SmtpSink.h"
#include "QVMailMessage.h"
#include "QVMassMailRun.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = qgetenv(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

const int kPersons = envInt("QV_BENCH_PERSONS", 1000);
const QString kPlain = QStringLiteral("Dear {*Salutation*} {*First Name*} {*Last Name*},\nyour key {*Contact Key*}, "
                                      "name {*Display Name*}, address {*Primary Email*}.\nRegards");
const QString kHTML = QStringLiteral("<p>Dear {*Salutation*} {*First Name*} {*Last Name*},</p><p>your key "
                                     "{*Contact Key*}, name {*Display Name*}, address {*Primary Email*}.</p>");
const QString kHeader = QStringLiteral("X-Campaign: {*Contact Key*}");

struct TUpload
{
  QByteArray Data;
  qsizetype Pos = 0;
};

size_t readUpload(char *aBuffer, size_t aSize, size_t aCount, void *aUser)
{
  auto *u = static_cast<TUpload *>(aUser);
  const qsizetype n = qMin<qsizetype>(u->Data.size() - u->Pos, qsizetype(aSize * aCount));
  std::memcpy(aBuffer, u->Data.constData() + u->Pos, size_t(n));
  u->Pos += n;
  return size_t(n);
}

class BenchMassMail : public ExportOnEngine
{
};

TEST_P(BenchMassMail, ProductAgainstBareStatementsAndTheSameTransport)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  if (GetParam() != QVTestEngine::SQLite)
    GTEST_SKIP() << "measured on SQLite";
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  QStringList keys;
  for (int i = 0; i < kPersons; ++i) {
    TQVPersonData p;
    p.SetFirstName(QStringLiteral("First%1").arg(i));
    p.SetLastName(QStringLiteral("Last%1").arg(i));
    p.SetDisplayName(QStringLiteral("First%1 Last%1").arg(i));
    p.SetSalutation(QStringLiteral("Dr."));
    p.SetActive(true);
    TQVAddress *mail = p.Addresses()->New();
    mail->SetDescription(QStringLiteral("Work"));
    mail->SetEmail(QStringLiteral("p%1@example.org").arg(i));
    p.Addresses()->SetPrimEmail(mail);
    keys << QString::number(Save(p));
  }
  TQVSmtpSettings smtp;
  smtp.Host = QStringLiteral("127.0.0.1");
  smtp.Port = sink.Port();

  QElapsedTimer timer;
  timer.start();
  TQVMassMailRun run(fFiller.get(), smtp);
  run.Keys = keys;
  run.FromName = QStringLiteral("Sales");
  run.ReplyAddress = QStringLiteral("sales@example.org");
  run.Subject = QStringLiteral("Spring offer");
  run.HeaderLines = {kHeader};
  run.PlainBody = kPlain;
  run.HTMLBody = kHTML;
  int progress = 0;
  run.OnProgress = [&progress](int aPercent) { progress = aPercent; };
  ASSERT_TRUE(run.Run()) << run.Error().toStdString();
  const double product = timer.nsecsElapsed() / 1e9;
  ASSERT_EQ(run.SentKeys().size(), kPersons);
  EXPECT_EQ(progress, 100);

  timer.restart();
  // Per key, as the mailer: the contact's rows read by its key (name,
  // company link, phones, addresses, primaries, properties), the values
  // taken from them, and a fresh SMTP connection before every hundredth.
  QSqlDatabase db = Con().Database();
  QSqlQuery name(db), link(db), phones(db), addresses(db), primaries(db), properties(db);
  ASSERT_TRUE(name.prepare(QStringLiteral("SELECT NA_KEY, NA_SALUTATION, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CONTYPE "
                                          "FROM QV_NAME WHERE NA_KEY = ?")));
  ASSERT_TRUE(link.prepare(QStringLiteral("SELECT NL_NA_KEY, NA_DISPLAYNAME FROM QV_NAME_LINK JOIN QV_NAME ON NA_KEY = "
                                          "NL_NA_KEY WHERE NL_NA_SUB_KEY = ?")));
  ASSERT_TRUE(phones.prepare(QStringLiteral("SELECT * FROM QV_PHONE WHERE PH_NA_KEY = ?")));
  ASSERT_TRUE(addresses.prepare(QStringLiteral("SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = ?")));
  ASSERT_TRUE(primaries.prepare(QStringLiteral("SELECT PR_TYPE, PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = ?")));
  ASSERT_TRUE(properties.prepare(QStringLiteral("SELECT * FROM QV_PDATA WHERE PD_NA_KEY = ?")));
  CURL *curl = curl_easy_init();
  const QByteArray url = QStringLiteral("smtp://127.0.0.1:%1").arg(sink.Port()).toUtf8();
  int sent = 0;
  for (int i = 0; i < keys.size(); ++i) {
    const int key = keys.at(i).toInt();
    for (QSqlQuery *q : {&name, &link, &phones, &addresses, &primaries, &properties}) {
      q->addBindValue(key);
      ASSERT_TRUE(q->exec()) << q->lastError().text().toStdString();
    }
    ASSERT_TRUE(name.next());
    QStringList values;
    for (int c = 0; c < 5; ++c)
      values << name.value(c).toString();
    int mailKey = -1;
    while (primaries.next())
      if (primaries.value(0).toInt() == 101)
        mailKey = primaries.value(1).toInt();
    QString to;
    while (addresses.next())
      if (addresses.value(QStringLiteral("AD_KEY")).toInt() == mailKey)
        to = addresses.value(QStringLiteral("AD_EMAIL")).toString();
    for (QSqlQuery *q : {&link, &phones, &properties})
      while (q->next()) {
      }
    values << to;
    const QString codes[] = {QStringLiteral("{*Contact Key*}"), QStringLiteral("{*Salutation*}"),
                             QStringLiteral("{*First Name*}"), QStringLiteral("{*Last Name*}"),
                             QStringLiteral("{*Display Name*}"), QStringLiteral("{*Primary Email*}")};
    TQVMailMessage m;
    m.FromName = QStringLiteral("Sales");
    m.FromAddress = QStringLiteral("sales@example.org");
    m.ReplyTo = m.FromAddress;
    m.To = to;
    m.Subject = QStringLiteral("Spring offer");
    m.PlainBody = kPlain;
    m.HTMLBody = kHTML;
    QString header = kHeader;
    for (int c = 0; c < 6; ++c) {
      const QString &v = values.at(c);
      m.PlainBody.replace(codes[c], v, Qt::CaseInsensitive);
      m.HTMLBody.replace(codes[c], v.toHtmlEscaped(), Qt::CaseInsensitive);
      header.replace(codes[c], v, Qt::CaseInsensitive);
    }
    m.Headers = {header};
    if (i > 0 && i % 100 == 0) {
      curl_easy_cleanup(curl);
      curl = curl_easy_init();
    }
    TUpload upload{QVMail::Build(m)};
    const QByteArray rcpt = ("<" + m.To + ">").toUtf8();
    curl_slist *list = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<sales@example.org>");
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, list);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    if (curl_easy_perform(curl) == CURLE_OK)
      ++sent;
    curl_slist_free_all(list);
  }
  curl_easy_cleanup(curl);
  const double bare = timer.nsecsElapsed() / 1e9;
  ASSERT_EQ(sent, kPersons);
  EXPECT_EQ(sink.Messages().size(), 2 * kPersons);

  auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
  std::printf("massmail engine=SQLite product_s=%s bare_s=%s ratio=%s\n", num(product).c_str(), num(bare).c_str(),
              num(bare > 0 ? product / bare : 0.0).c_str());
  std::fflush(stdout);
}

QV_INSTANTIATE_ENGINE_TEST(BenchMassMail);

} // namespace
