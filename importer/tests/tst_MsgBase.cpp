// Messages of fields and files: hex text, the known fields, a multipart
// body read back, posting to a loopback HTTP server of the test's own (200
// and 500), mailing to a loopback SMTP server, and the pair of tables on
// every engine.

#include "CrashReportSend.h"
#include "HttpSink.h"
#include "QVTestEngines.h"
#include "SmtpSink.h"
#include "UniMsgClasses.h"
#include "UniMultiPart.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(MsgBase, HexTextIsTwoUpperCaseDigitsPerByteAndLineBreaksAreSkippedOnReading)
{
  EXPECT_EQ(HexEncode("abc"), QByteArray("616263"));
  // The length is given because the data starts with a zero byte; built from the bare literal, the
  // array would end before its first byte.
  EXPECT_EQ(HexEncode(QByteArray("\x00\xff\x0a", 3)), QByteArray("00FF0A"));
  EXPECT_EQ(HexDecode("6162\r\n63"), QByteArray("abc"));
  EXPECT_EQ(HexDecode(HexEncode(QByteArray("\x00\xff\x0a", 3))), QByteArray("\x00\xff\x0a", 3));
}

TEST(MsgBase, OnlyTheKnownFieldsAreAcceptedWhenTheMessageRaises)
{
  TMsgBase msg;
  msg.AddFieldValuePair(QStringLiteral("MailFrom"), QStringLiteral("a@x.test"));
  msg.AddFieldValuePair(QStringLiteral("Other"), QStringLiteral("kept"));
  EXPECT_EQ(msg.Field(QStringLiteral("Other")), QStringLiteral("kept"));
  // Until this call an unknown field such as "Other" is simply stored. The mode affects later
  // additions and leaves the fields already held alone.
  msg.SetExceptionMode(emException);
  msg.AddFieldValuePair(QStringLiteral("MailFrom"), QStringLiteral("b@x.test"));
  try {
    msg.AddFieldValuePair(QStringLiteral("Other2"), QStringLiteral("x"));
    ADD_FAILURE() << "no error";
  } catch (const EMsgBaseError &e) {
    // The text is compared exactly, so any change to the message wording has to be made here too.
    EXPECT_STREQ(e.what(), "Field \"Other2\" is not foresaw to add into a message");
  }
  // A repeated name is added and does not replace the earlier one: two MailFrom entries and
  // "Other" make three. The refused field left nothing behind.
  EXPECT_EQ(msg.Fields().size(), 3);
}

TEST(MsgBase, AMultipartBodyGivesItsFieldsAndFilesAndStopsAtTheFirstEmptyPart)
{
  const QByteArray body = "--HXR_multipart_boundary\r\n"
                          "Content-Disposition: form-data; name=\"MailSubject\"\r\n\r\n"
                          "Hello\r\n"
                          "--HXR_multipart_boundary\r\n"
                          "Content-Disposition: form-data; name=\"File\"; filename=\"../../bug.txt\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n"
                          "616263\r\n"
                          "--HXR_multipart_boundary--\r\n";
  // The delimiter passed to the parser includes the two leading dashes, as the "--B" below shows
  // too.
  TMsgBase msg(body, TMsgBase::DefaultDelimiter);
  EXPECT_EQ(msg.Field(QStringLiteral("MailSubject")), QStringLiteral("Hello"));
  ASSERT_EQ(msg.AttachmentCount(), 1);
  // The folder parts of a received file name are dropped, so a name cannot point outside the
  // folder where the file is later stored.
  EXPECT_EQ(msg.Attachment(0).FileName, QStringLiteral("bug.txt"));
  // The content stays as the hex text that arrived, and Hexed records that. Code that wants the
  // bytes has to decode them first.
  EXPECT_EQ(msg.Attachment(0).FileContent, QByteArray("616263"));
  EXPECT_TRUE(msg.Attachment(0).Hexed);
  // The body is handed back as it was received, still with the long file name, and is not rebuilt
  // from the parsed parts.
  EXPECT_EQ(msg.HTTPContent(), body);

  // The middle part has headers but no content. Parsing ends there, so the MailFrom part after it
  // is not read although it is well formed.
  const QByteArray withEmpty = "--B\r\nContent-Disposition: form-data; name=\"MailTo\"\r\n\r\nme@x.test\r\n"
                               "--B\r\nContent-Disposition: form-data; name=\"MailBody\"\r\n\r\n\r\n"
                               "--B\r\nContent-Disposition: form-data; name=\"MailFrom\"\r\n\r\nyou@x.test\r\n--B--\r\n";
  TMsgBase second(withEmpty, QStringLiteral("--B"));
  EXPECT_EQ(second.Fields(), QStringList{QStringLiteral("MailTo=me@x.test")});
  EXPECT_EQ(second.AttachmentCount(), 0);
}

// Sends a report through DoSendReport to a local server, checks the form as the server saw it, and
// then parses the same body with TMsgBase, so writer and reader are held to one format.
TEST(MsgBase, APostedMessageIsAFormOfItsFieldsAndHexFilesAndSentOnlyOn200)
{
  THttpSink sink;
  ASSERT_GT(sink.Port(), 0);
  // The contents are chosen to break a text-only path: a line break, a non-ASCII letter, a byte
  // above 127 and a closing zero byte. The length of 5 keeps that last byte.
  std::vector<TAttachedFile> files{{QStringLiteral("bugreport.txt"), QByteArray("line 1\r\nÄ"), false},
                                   {QStringLiteral("screenshot.png"), QByteArray("\x89PNG\x00", 5), false}};
  QString error;
  ASSERT_TRUE(DoSendReport(QStringLiteral("The report"), QVCrashReportSubject(QStringLiteral("qvloader")), files,
                           QStringLiteral("bugs@x.test"), sink.Url(), &error))
      << error.toStdString();
  ASSERT_EQ(sink.Posts().size(), 1);
  const QString post = sink.Posts().first();
  EXPECT_EQ(THttpSink::Request(post).value(QStringLiteral("path")).toString(),
            QStringLiteral("/BugReports/MessageReceiver.cgi"));
  const QJsonObject form = THttpSink::ReadForm(post);
  // The order of the fields in the posted form is part of the check, not just their presence.
  EXPECT_EQ(form.value(QStringLiteral("order")).toArray(),
            QJsonArray({QStringLiteral("MailBody"), QStringLiteral("MailSubject"), QStringLiteral("MailTo")}));
  const QJsonObject fields = form.value(QStringLiteral("fields")).toObject();
  EXPECT_EQ(fields.value(QStringLiteral("MailBody")).toString(), QStringLiteral("The report"));
  EXPECT_EQ(fields.value(QStringLiteral("MailSubject")).toString(), QStringLiteral("Bug report from qvloader"));
  EXPECT_EQ(fields.value(QStringLiteral("MailTo")).toString(), QStringLiteral("bugs@x.test"));
  const QJsonArray got = form.value(QStringLiteral("files")).toArray();
  ASSERT_EQ(got.size(), 2);
  for (int i = 0; i < 2; ++i) {
    // Each file entry holds the form field name, the file name, the content type, the text as
    // posted and the decoded bytes. Entry 3 must therefore be hex and entry 4 the original
    // content.
    const QJsonArray f = got.at(i).toArray();
    EXPECT_EQ(f.at(0).toString(), QStringLiteral("File"));
    EXPECT_EQ(f.at(1).toString(), files[size_t(i)].FileName);
    EXPECT_EQ(f.at(2).toString(), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(f.at(3).toString().toLatin1(), HexEncode(files[size_t(i)].FileContent));
    EXPECT_EQ(f.at(4).toString().toLatin1(), files[size_t(i)].FileContent);
  }

  // The body read back under the boundary the post used.
  const QString type =
      THttpSink::Request(post).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString();
  const QString boundary = QRegularExpression(QStringLiteral("boundary=(\\S+)")).match(type).captured(1);
  // The header names the boundary without the two dashes that precede it in the body, so they are
  // added to form the delimiter.
  TMsgBase back(THttpSink::Bytes(post), QStringLiteral("--") + boundary);
  EXPECT_EQ(back.Field(QStringLiteral("MailTo")), QStringLiteral("bugs@x.test"));
  ASSERT_EQ(back.AttachmentCount(), 2);
  // Attachments read from a post are still in hex, so they are decoded before the comparison.
  EXPECT_EQ(HexDecode(back.Attachment(0).FileContent), files[0].FileContent);

  THttpSink failing(500);
  EXPECT_FALSE(DoSendReport(QStringLiteral("r"), QStringLiteral("s"), {}, QStringLiteral("t"), failing.Url(), &error));
  // The request did arrive, so it is the status alone that makes the report count as not sent. The
  // error must carry that status.
  EXPECT_EQ(failing.Posts().size(), 1);
  EXPECT_TRUE(error.contains(QStringLiteral("500"))) << error.toStdString();
  // Nothing listens: not sent either.
  EXPECT_FALSE(DoSendReport(QStringLiteral("r"), QStringLiteral("s"), {}, QStringLiteral("t"),
                            QStringLiteral("http://127.0.0.1:1/x"), &error));
  EXPECT_FALSE(DoSendReport(QStringLiteral("r"), QStringLiteral("s"), {}, QStringLiteral("t"), QString(), &error));
}

TEST(MsgBase, TheReportAddressIsHttpsUnlessTheSettingSaysHttp)
{
  // A bare host gets both the https scheme and the receiver path, and a host followed by a single
  // slash is treated as having no path. A full http address keeps its scheme, port and path
  // unchanged.
  const struct
  {
    const char *Setting;
    const char *Address;
  } cases[] = {
      {"", ""},
      {"reports.x.test", "https://reports.x.test/BugReports/MessageReceiver.cgi"},
      {"https://reports.x.test/", "https://reports.x.test/BugReports/MessageReceiver.cgi"},
      {"http://reports.x.test:8080/in.cgi", "http://reports.x.test:8080/in.cgi"},
      {"ftp://reports.x.test", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TQVCrashReportTarget::NormalizeAddress(QString::fromLatin1(c.Setting)), QString::fromLatin1(c.Address))
        << c.Setting;
}

TEST(MsgBase, MailedAttachmentsComeFromMemoryUnderTheirLastNamePart)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.ServerErrors().toStdString();
  TMsgBase msg;
  msg.AddFieldValuePair(QStringLiteral("MailFrom"), QStringLiteral("qvloader@x.test"));
  msg.AddFieldValuePair(QStringLiteral("MailTo"), QStringLiteral("bugs@x.test"));
  // A line break inside a subject would begin a new header line in the mail. It must become a
  // space, so that the Bcc text stays part of the subject and adds no recipient.
  msg.AddFieldValuePair(QStringLiteral("MailSubject"), QStringLiteral("Bug report from qvloader\r\nBcc: evil@x.test"));
  msg.AddFieldValuePair(QStringLiteral("MailBody"), QStringLiteral("See the files."));
  msg.AttachContent(QStringLiteral("ignored"), "6869", true); // cut to its name part anyway
  // Parsing a body into a message that already has content adds to it: the fields set above remain
  // and the file becomes the second attachment. Its name must be cut to "x".
  msg.GetFromHTTPContent("--HXR_multipart_boundary\r\nContent-Disposition: form-data; name=\"File\"; "
                         "filename=\"../../x\"\r\n\r\n6869\r\n--HXR_multipart_boundary--\r\n",
                         TMsgBase::DefaultDelimiter);
  QString error;
  ASSERT_TRUE(msg.SendViaSMTP(QStringLiteral("127.0.0.1:%1").arg(sink.Port()), QString(), QString(), &error))
      << error.toStdString();
  ASSERT_EQ(sink.Messages().size(), 1);
  const QJsonObject mail = TSmtpSink::Read(sink.Messages().first());
  // Header returns a list of values, so comparing with a one-item list also proves that the mail
  // has a single Subject line.
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Subject")),
            QStringList{QStringLiteral("Bug report from qvloader Bcc: evil@x.test")});
  EXPECT_TRUE(TSmtpSink::Header(mail, QStringLiteral("Bcc")).isEmpty());
  // The mail carries a fixed display name in front of the address taken from MailFrom.
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("From")), QStringList{QStringLiteral("Auto mail <qvloader@x.test>")});
  EXPECT_EQ(mail.value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("See the files."));
  EXPECT_EQ(mail.value(QStringLiteral("attachments")).toArray(),
            QJsonArray({QStringLiteral("ignored"), QStringLiteral("x")}));
  // Delivery follows the envelope and not the To header, so the recipient is checked there as
  // well.
  EXPECT_TRUE(TSmtpSink::Envelope(sink.Messages().first()).value(QStringLiteral("rcpt")).toArray().contains(
      QStringLiteral("bugs@x.test")));
  // The hex content went out as its bytes.
  QFile eml(sink.Messages().first());
  ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
  // The hex text 6869 stands for the two bytes of "hi", which Base64 writes as aGk=. Had the hex
  // digits been mailed as they stand, the text would be Njg2OQ== instead.
  EXPECT_TRUE(eml.readAll().contains("aGk=")); // "hi" in Base64

  // With no server on the port, the call reports failure through its result and does not throw.
  EXPECT_FALSE(msg.SendViaSMTP(QStringLiteral("127.0.0.1:1"), QString(), QString(), &error));
}

namespace
{

// Builds the message and attachment tables in the dialect of the engine under test, plus an audit
// table filled by an insert trigger. The trigger gives every message insert a second generated
// key, which a careless lookup of the last key could return in place of the message's own.
class MsgBaseTables : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // Without a connection there is nothing to prepare, and the calls below would have none to
    // use.
    if (!fCon)
      return;
    // Clears tables left by a run that ended before its TearDown, since the CREATE statements
    // below fail on existing names.
    QVTestDropTables(Con(), {QStringLiteral("FrwdAttach"), QStringLiteral("FrwdMessage"), QStringLiteral("FrwdAudit")});
    // In PostgreSQL a trigger function outlives the table it served, and TearDown drops just the
    // tables. It has to go here, or the plain CREATE FUNCTION would fail on the next test; CASCADE
    // also takes any trigger still using it.
    if (Provider() == ptPostgreSQL)
      Con().ExecuteSQL(QStringLiteral("DROP FUNCTION IF EXISTS frwd_audit() CASCADE"));
    QStringList sql;
    switch (Provider()) {
    case ptSQLite:
      sql = {QStringLiteral("CREATE TABLE FrwdAudit (AU_KEY INTEGER PRIMARY KEY AUTOINCREMENT, AU_TEXT VARCHAR(50))"),
             QStringLiteral("CREATE TABLE FrwdMessage (ID INTEGER PRIMARY KEY AUTOINCREMENT, MailFrom VARCHAR(200), "
                            "MailSubject VARCHAR(200), MailBody TEXT, MailTo VARCHAR(200), Content TEXT)"),
             QStringLiteral("CREATE TRIGGER frwd_audit AFTER INSERT ON FrwdMessage BEGIN "
                            "INSERT INTO FrwdAudit(AU_TEXT) VALUES ('message'); END")};
      break;
    case ptPostgreSQL:
      // A PostgreSQL trigger can only call a function, so the insert into the audit table needs
      // one of its own, created before the trigger. The dollar quotes let its body hold quoted
      // text and semicolons.
      sql = {QStringLiteral("CREATE TABLE FrwdAudit (AU_KEY SERIAL PRIMARY KEY, AU_TEXT VARCHAR(50))"),
             QStringLiteral("CREATE TABLE FrwdMessage (ID SERIAL PRIMARY KEY, MailFrom VARCHAR(200), "
                            "MailSubject VARCHAR(200), MailBody TEXT, MailTo VARCHAR(200), Content TEXT)"),
             QStringLiteral("CREATE FUNCTION frwd_audit() RETURNS trigger AS $$ BEGIN "
                            "INSERT INTO FrwdAudit(AU_TEXT) VALUES ('message'); RETURN NEW; END $$ LANGUAGE plpgsql"),
             QStringLiteral("CREATE TRIGGER frwd_audit AFTER INSERT ON FrwdMessage FOR EACH ROW EXECUTE FUNCTION frwd_audit()")};
      break;
    default:
      // The remaining engine uses MySQL syntax. Its trigger body is a single statement, so it
      // needs no BEGIN and END block.
      sql = {QStringLiteral("CREATE TABLE FrwdAudit (AU_KEY INT AUTO_INCREMENT PRIMARY KEY, AU_TEXT VARCHAR(50))"),
             QStringLiteral("CREATE TABLE FrwdMessage (ID INT AUTO_INCREMENT PRIMARY KEY, MailFrom VARCHAR(200), "
                            "MailSubject VARCHAR(200), MailBody TEXT, MailTo VARCHAR(200), Content LONGTEXT)"),
             QStringLiteral("CREATE TRIGGER frwd_audit AFTER INSERT ON FrwdMessage FOR EACH ROW "
                            "INSERT INTO FrwdAudit(AU_TEXT) VALUES ('message')")};
      break;
    }
    // This definition suits all the engines, so it stands outside the switch. ID is not generated
    // here: it takes the key of the message, and no foreign key enforces the link.
    sql << QStringLiteral("CREATE TABLE FrwdAttach (ID INT, FileName VARCHAR(200), Content TEXT)");
    QVTestExec(Con(), sql);
    // The trigger's table runs far ahead, so its key cannot pass for the
    // message's.
    for (int i = 0; i < 5; ++i)
      QVTestExec(Con(), {QStringLiteral("INSERT INTO FrwdAudit(AU_TEXT) VALUES ('seed')")});
  }
  void TearDown() override
  {
    if (fCon) {
      // A test may leave the connection closed, for example after a failed save, so it is opened
      // again before the tables are dropped.
      if (!fCon->Connected())
        fCon->Open();
      QVTestDropTables(Con(), {QStringLiteral("FrwdAttach"), QStringLiteral("FrwdMessage"), QStringLiteral("FrwdAudit")});
    }
    QVEngineTest::TearDown();
  }
  int scalar(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
};

} // namespace

TEST_P(MsgBaseTables, AMessageIsSavedWithTheEnginesKeyAndBoundValuesAndLoadsBack)
{
  TMsgBase msg;
  // The quote, the bracket and the DELETE would break or extend a statement assembled from text.
  // As a bound value they are stored as plain characters, which the audit count and the loaded
  // subject both confirm.
  msg.AddFieldValuePair(QStringLiteral("MailSubject"), QStringLiteral("O'Hara's report'); DELETE FROM FrwdAudit; --"));
  msg.AddFieldValuePair(QStringLiteral("MailTo"), QStringLiteral("bugs@x.test"));
  msg.AttachContent(QStringLiteral("bugreport.txt"), "abc");
  msg.AttachContent(QStringLiteral("screenshot.png"), "414243", true);
  // The insert query gets no SQL from the test, so SaveToDB has to supply it. The attachment
  // statement comes from the caller, with its parameters in the order key, file name, content.
  TQVQuery insert(&Con()), attach(&Con());
  attach.SetSQL(QStringLiteral("INSERT INTO FrwdAttach(ID, FileName, Content) VALUES (?, ?, ?)"));
  // The result is the generated key of the new message. With five seed rows the trigger's rows get
  // keys 6 and 7 while the messages get 1 and 2, so a key taken from the wrong table shows up in
  // the checks below.
  const int first = msg.SaveToDB(insert, attach);
  const int second = msg.SaveToDB(insert, attach);
  EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(ID) FROM FrwdMessage")), first);
  EXPECT_EQ(second, scalar(QStringLiteral("SELECT MAX(ID) FROM FrwdMessage")));
  EXPECT_NE(first, second);
  // Five seed rows and one trigger row for each of the two saves make seven. Fewer would mean that
  // the DELETE in the subject was run.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FrwdAudit")), 7);

  TQVQuery select(&Con()), files(&Con());
  select.SetSQL(QStringLiteral("SELECT * FROM FrwdMessage WHERE ID = ?"));
  // The order is fixed by name because SQL promises none by itself, and the checks below rely on
  // positions 0 and 1.
  files.SetSQL(QStringLiteral("SELECT FileName, Content FROM FrwdAttach WHERE ID = ? ORDER BY FileName"));
  TMsgBase back;
  // One key serves both queries: it selects the message row and the attachments that carry the
  // same ID.
  back.LoadFromDB(select, files, second);
  // Fields that were never set, MailFrom and MailBody, do not come back as empty entries, and the
  // ID and Content columns are not taken for fields.
  EXPECT_EQ(back.Fields(), (QStringList{QStringLiteral("MailSubject=O'Hara's report'); DELETE FROM FrwdAudit; --"),
                                        QStringLiteral("MailTo=bugs@x.test")}));
  ASSERT_EQ(back.AttachmentCount(), 2);
  EXPECT_EQ(back.Attachment(0).FileName, QStringLiteral("bugreport.txt"));
  // This file was attached as the raw text "abc", so saving turned it into hex, and loading leaves
  // it in that form.
  EXPECT_EQ(back.Attachment(0).FileContent, QByteArray("616263"));
  EXPECT_TRUE(back.Attachment(0).Hexed);
  // This one was attached as hex already. It is stored unchanged; a second encoding would have
  // given 343134323433.
  EXPECT_EQ(back.Attachment(1).FileContent, QByteArray("414243"));
}

TEST_P(MsgBaseTables, AnEmptyMessageOrAFailedAttachmentSavesNothing)
{
  TQVQuery insert(&Con()), attach(&Con());
  attach.SetSQL(QStringLiteral("INSERT INTO FrwdAttach(ID, FileName, Content) VALUES (?, ?, ?)"));
  TMsgBase empty;
  // A field without a value does not count as content, so the message is still empty for SaveToDB.
  empty.AddFieldValuePair(QStringLiteral("MailBody"), QString());
  try {
    empty.SaveToDB(insert, attach);
    ADD_FAILURE() << "no error";
  } catch (const EMsgBaseError &e) {
    EXPECT_STREQ(e.what(), "Attempt to save empty message in database");
  }

  TMsgBase msg;
  msg.AddFieldValuePair(QStringLiteral("MailBody"), QStringLiteral("body"));
  msg.AttachContent(QStringLiteral("a.txt"), "a");
  TQVQuery badAttach(&Con());
  // The message itself can be saved, but the attachment goes to a table that does not exist. That
  // makes the failure come in the second half of the save.
  badAttach.SetSQL(QStringLiteral("INSERT INTO FrwdNoSuchTable(ID, FileName, Content) VALUES (?, ?, ?)"));
  // The database failure must reach the caller as EMsgBaseError, the same type as the refusal
  // above.
  EXPECT_THROW(msg.SaveToDB(insert, badAttach), EMsgBaseError);
  // The count needs an open connection, and the failed save is not relied on to leave one.
  Con().Open();
  // Zero rows show that the message does not stay behind without its attachment, and that the
  // empty message wrote nothing either.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FrwdMessage")), 0);
}

// The TEST_P cases above are just patterns until they are instantiated; this line creates them for
// the engines.
QV_INSTANTIATE_ENGINE_TEST(MsgBaseTables);
