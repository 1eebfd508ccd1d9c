/*
 * Checks the mass mailer at three depths: single helper functions, the bytes of one built message,
 * and whole runs against a database. The whole runs send real mail, either over SMTP to a sink
 * process that writes what it receives into files or into the mailboxes of a post office. Each
 * such test saves contacts, sets up a run through the fixture's Run() or RunGW(), calls Run() and
 * then compares what arrived with what the run reports: its results, sent keys, progress lines and
 * the history rows in the database. The fixture collects the progress lines of all runs of a test
 * in one list, so a test that runs twice sees both sets. The second fixture builds on the first
 * and swaps the transport, which is why the message texts expected of both are the same.
 */
#include "../../database/tests/QVFakeFillerRights.h"
#include "ExportEngineFixture.h"
#include "ExportTestHelpers.h"
#include "QVMailMessage.h"
#include "QVMassMailFields.h"
#include "QVMassMailRun.h"
#include "SmtpSink.h"
#include "TestPostOffice.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace {

TEST(MailAddress, OnlyOneMailboxAndNothingElseIsAnAddress)
{
  const struct
  {
    const char *Text;
    const char *Address;
  } cases[] = {
      {"ann@example.org", "ann@example.org"},
      {" Ann Lee <ann@example.org> ", "ann@example.org"},
      {"a@b.c, d@e.f", ""},
      {"a@b.c; d@e.f", ""},
      {"ann@example.org\r\nBcc: x@example.org", ""},
      {"lf@example.org\n", ""},
      {"\nlf@example.org", ""},
      {"lf@example.org\r", ""},
      {"Team: a@b.c, d@e.f;", ""},
      {"ann", ""},
      {"ann@localhost", ""},
      {"", ""},
  };
  // The trace names the failing case by its text, since all cases share the one expectation below.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(QVMail::SingleAddress(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Address));
  }
}

// A line passes when it has a name, a colon and a name that the mailer does not write itself.
// "Keywords:spring" shows that the space after the colon is optional, and "bcc:" that the case of
// the name does not matter. A space inside or before the name is refused; in a mail header a line
// that begins with a space continues the header above it.
TEST(MailHeaderLines, OnlyNameValueLinesOfHeadersTheMailerLeavesAlonePass)
{
  const struct
  {
    const char *Line;
    bool Passes;
  } cases[] = {
      {"X-Campaign: {*Contact Key*}", true}, {"Keywords:spring", true},       {"Bcc: x@example.org", false},
      {"bcc: x@example.org", false},         {"Reply-To: x@example.org", false}, {"Subject: other", false},
      {"Content-Type: text/html", false},    {"MIME-Version: 1.0", false},   {"Message-ID: <a@b>", false},
      {"Date: today", false},                {"no colon here", false},       {": value", false},
      {"X Campaign: 1", false},              {" X-Campaign: 1", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Line);
    QString name, value, reason;
    EXPECT_EQ(QVMail::CheckHeaderLine(QString::fromUtf8(c.Line), name, value, reason), c.Passes);
    // The reason is empty exactly when the line passes, so a caller can show it for each refused
    // line without a check of its own.
    EXPECT_EQ(reason.isEmpty(), c.Passes);
  }
  // CR LF, a lone LF and a lone CR each become one space, so the text after the break stays part
  // of the same header's value.
  for (const char *broken : {"Ann\r\nBcc: x@example.org", "Ann\nBcc: x@example.org", "Ann\rBcc: x@example.org"})
    EXPECT_EQ(QVMail::HeaderSafe(QString::fromLatin1(broken)), QStringLiteral("Ann Bcc: x@example.org"));
  // Two CR LF pairs give two spaces, one for each pair and not one for each character, and the tab
  // gives one more: "A", two spaces, "B", one space, "C".
  EXPECT_EQ(QVMail::HeaderSafe(QStringLiteral("A\r\n\r\nB\tC")), QStringLiteral("A  B C"));
}

// Builds one message with every common part and lets python's email package take it apart, so that
// the structure is judged by a reader that shares no code with the builder. The umlauts in the
// sender, subject and bodies show that headers and text are encoded in a way such a reader
// decodes.
TEST(MailMessage, HtmlMailIsMixedOverAlternativeWithDateIdAndUtf8)
{
  QTemporaryDir dir;
  QFile att(dir.filePath(QStringLiteral("Preisliste.pdf")));
  ASSERT_TRUE(att.open(QIODevice::WriteOnly));
  att.write("%PDF-1.4 fake");
  att.close();

  TQVMailMessage m;
  m.FromName = QStringLiteral("Jürgen Groß");
  m.FromAddress = QStringLiteral("jg@example.org");
  m.ReplyTo = m.FromAddress;
  m.To = QStringLiteral("zoe@example.org");
  // Build() does no merging: the code in the subject is expected back unchanged further down.
  m.Subject = QStringLiteral("Grüße {*First Name*}");
  m.Headers = {QStringLiteral("X-Campaign: 7")};
  m.PlainBody = QStringLiteral("Dear Zoë,");
  m.HTMLBody = QStringLiteral("<p>Dear Zoë,</p>");
  m.Attachments = {att.fileName()};
  m.ReturnReceipt = true;
  QFile eml(dir.filePath(QStringLiteral("m.eml")));
  ASSERT_TRUE(eml.open(QIODevice::WriteOnly));
  eml.write(QVMail::Build(m));
  eml.close();

  const QJsonObject mail = TSmtpSink::Read(eml.fileName());
  // The walk goes depth first, a container before its contents. The two text forms sit together
  // inside the alternative part, and the attachment follows as its sibling in the mixed part.
  EXPECT_EQ(mail.value(QStringLiteral("parts")).toVariant().toStringList(),
            QStringList({QStringLiteral("multipart/mixed"), QStringLiteral("multipart/alternative"),
                         QStringLiteral("text/plain"), QStringLiteral("text/html"),
                         QStringLiteral("application/octet-stream")}));
  EXPECT_EQ(mail.value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Dear Zoë,"));
  EXPECT_EQ(mail.value(QStringLiteral("html")).toString().trimmed(), QStringLiteral("<p>Dear Zoë,</p>"));
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Subject")), QStringList{m.Subject});
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("From")), QStringList{QStringLiteral("Jürgen Groß <jg@example.org>")});
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("X-Campaign")), QStringList{QStringLiteral("7")});
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Disposition-Notification-To")), QStringList{m.FromAddress});
  // The values of these two differ from message to message, so the test counts them: each header
  // is there once.
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Date")).size(), 1);
  EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Message-ID")).size(), 1);
  EXPECT_EQ(mail.value(QStringLiteral("attachments")).toVariant().toStringList(),
            QStringList{QStringLiteral("Preisliste.pdf")});

  // Without HTML and attachments the containers fall away and the message is a single text part.
  // Opening the same file for writing again empties it, so nothing of the first message is left
  // over.
  m.HTMLBody.clear();
  m.Attachments.clear();
  ASSERT_TRUE(eml.open(QIODevice::WriteOnly));
  eml.write(QVMail::Build(m));
  eml.close();
  EXPECT_EQ(TSmtpSink::Read(eml.fileName()).value(QStringLiteral("parts")).toVariant().toStringList(),
            QStringList{QStringLiteral("text/plain")});
}

// The HTML holds its pictures as data URLs, while in the mail each one becomes a part of its own
// that the HTML names by a cid. The related container wraps the HTML and its pictures inside the
// alternative part, so the plain text stays a sibling of the whole group.
TEST(MailMessage, PicturesInTheHtmlTravelAsRelatedPartsReferredToByCid)
{
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const QString src = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  TQVMailMessage m;
  m.FromAddress = QStringLiteral("jg@example.org");
  m.To = QStringLiteral("zoe@example.org");
  // U+FFFC is the character that stands where an object was in the text. The plain part drops it
  // and keeps the spaces around it, which is where the two spaces in the expected "Logo  and" come
  // from; strip() removes the one at the end.
  m.PlainBody = QStringLiteral("Logo \uFFFC and \uFFFC");
  // The one arg() call fills both places marked %1, so the same picture occurs twice in the text.
  m.HTMLBody = QStringLiteral("<p><img src=\"%1\" width=\"6\"> and <img src=\"%1\"></p>").arg(src);
  QTemporaryDir dir;
  QFile eml(dir.filePath(QStringLiteral("m.eml")));
  ASSERT_TRUE(eml.open(QIODevice::WriteOnly));
  eml.write(QVMail::Build(m));
  eml.close();
  // Each picture's part is found under the id the text names.
  const QString out = QVRunPython(
      QStringLiteral("import email,sys\nfrom email import policy\n"
                     "m=email.message_from_bytes(open(sys.argv[1],'rb').read(),policy=policy.default)\n"
                     "print(' '.join(x.get_content_type() for x in m.walk()))\n"
                     "print(m.get_body(('plain',)).get_content().strip())\n"
                     "h=m.get_body(('html',)).get_content()\n"
                     "parts={x['Content-ID'].strip('<>'):x.get_content() for x in m.walk() if x['Content-ID']}\n"
                     "import re\nids=re.findall(r'src=\"cid:([^\"]+)\"',h)\n"
                     "print(len(ids),all(parts.get(i)==open(sys.argv[2],'rb').read() for i in ids),'data:' in h)\n"),
      {eml.fileName(), [&] {
         // The original picture goes into a file for the script to compare with. The file is
         // closed when the lambda returns, before the script starts, so the script reads it
         // complete.
         QFile f(dir.filePath(QStringLiteral("logo.png")));
         f.open(QIODevice::WriteOnly);
         f.write(png);
         return f.fileName();
       }()});
  // The same picture used twice gives two image parts. The 2 in the last line matters for the True
  // after it: all() is also true for an empty list, so without the count a message with no cid at
  // all would pass. The final False says that no data URL is left in the HTML.
  EXPECT_EQ(out, QStringLiteral("multipart/mixed multipart/alternative text/plain multipart/related text/html "
                                "image/png image/png\nLogo  and\n2 True False\n"));
}

// The title has to be both in the list of codes offered and known to the function that looks up
// the value. A code missing from the second would stand in the mail unreplaced.
TEST(MassMailFields, TheHeaderPickersTitleIsResolvedToo)
{
  TQVPersonData p;
  p.SetTitle(QStringLiteral("Head of Sales"));
  p.SetFirstName(QStringLiteral("Zoë"));
  EXPECT_TRUE(QVMassMailFieldCodes(nullptr).contains(QStringLiteral("{*Title*}")));
  EXPECT_EQ(QVMassMailFieldValue(nullptr, &p, QStringLiteral("{*Title*}")), QStringLiteral("Head of Sales"));
  EXPECT_EQ(QVMassMailFieldValue(nullptr, &p, QStringLiteral("{*First Name*}")), QStringLiteral("Zoë"));
}

// Adds to the export fixture what a mailing needs: contacts with an email address, a ready run and
// a way to count rows. It is instantiated for the test engines further down, so each TEST_P here
// runs against each engine.
class MassMail : public ExportOnEngine
{
protected:
  int Person(const QString &aFirst, const QString &aEmail) { return PersonWithEmail(aFirst, aEmail); }
  // Gives the number of rows, or -1 when the query fails or has no row. A broken statement can
  // thus not pass for the 0 that several tests expect. The condition goes into the statement as it
  // stands, so the callers quote their own values.
  int Count(const QString &aTable, const QString &aWhere)
  {
    auto action = Con().ExecuteSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + aTable + QStringLiteral(" WHERE ") + aWhere);
    TQVQuery *ds = action->DataSet();
    return action->ExecSuccess && ds && ds->First() ? ds->Field(0).AsInteger() : -1;
  }
  // Settings without a login, with the default time-outs: 30 seconds to connect, 300 for an answer
  // and 300 for data. A test that waits for a silent server has to shorten them itself.
  static TQVSmtpSettings Smtp(int aPort)
  {
    TQVSmtpSettings s;
    s.Host = QStringLiteral("127.0.0.1");
    s.Port = aPort;
    return s;
  }
  // A run with the sender set and every progress line kept in fLines.
  std::unique_ptr<TQVMassMailRun> Run(const TQVSmtpSettings &aSmtp, const QStringList &aKeys)
  {
    auto run = std::make_unique<TQVMassMailRun>(fFiller.get(), aSmtp);
    run->Keys = aKeys;
    run->FromName = QStringLiteral("Sales");
    run->ReplyAddress = QStringLiteral("sales@example.org");
    run->Subject = QStringLiteral("Spring offer for {*First Name*}");
    run->PlainBody = QStringLiteral("Dear {*First Name*},");
    run->HTMLBody = QStringLiteral("<p>Dear {*First Name*},</p>");
    run->OnLine = [this](const QString &l) { fLines << l; };
    run->OnAppend = [this](const QString &t) { fLines.last() += t; };
    return run;
  }

  // Is not emptied between runs; a test that calls Run() twice finds the lines of both in here.
  QStringList fLines;
};

// The contact without an address stands in the middle, so the test also shows that a skipped
// contact does not end the run or shift the others' data.
TEST_P(MassMail, EachContactGetsItsOwnMessageAndOnlyThoseSentGetHistory)
{
  TSmtpSink sink;
  // The sink's constructor waits for the script to write its port. A port of 0 means that the
  // script ended early or wrote none within 15 seconds, and its error output then tells why.
  ASSERT_GT(sink.Port(), 0) << sink.ServerErrors().toStdString();
  const int zoe = Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"));
  const int bob = Person(QStringLiteral("Bob"), QString());
  // Has the same first name as the first contact on purpose: the loop below can expect the same
  // text in both mails, and the key in X-Campaign tells them apart.
  const int ann = Person(QStringLiteral("Zoë"), QStringLiteral("ann@example.org"));
  auto run = Run(Smtp(sink.Port()), {QString::number(zoe), QString::number(bob), QString::number(ann)});
  run->HeaderLines = {QStringLiteral("X-Campaign: {*Contact Key*}")};
  run->CreateHistory = true;
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();

  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2);
  const int keys[] = {zoe, ann};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject mail = TSmtpSink::Read(mails.at(i));
    EXPECT_EQ(mail.value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Dear Zoë,"));
    EXPECT_EQ(mail.value(QStringLiteral("html")).toString().trimmed(), QStringLiteral("<p>Dear Zoë,</p>"));
    EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("X-Campaign")), QStringList{QString::number(keys[i])});
    // The subject is sent as typed. Codes are replaced in the bodies and the extra headers, not
    // here.
    EXPECT_EQ(TSmtpSink::Header(mail, QStringLiteral("Subject")),
              QStringList{QStringLiteral("Spring offer for {*First Name*}")});
  }
  ASSERT_EQ(run->Results().size(), 3u);
  // Results follow the order of the keys and include contacts that got no mail, so index 1 is Bob.
  EXPECT_EQ(run->Results()[1].Outcome, moNoAddress);
  EXPECT_TRUE(fLines.contains(QStringLiteral("Sending zoe@example.org - Send OK!"))) << fLines.join('\n').toStdString();
  EXPECT_TRUE(fLines.filter(QStringLiteral("Bob Lee")).size() == 1) << fLines.join('\n').toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 2);
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(bob)), 0);
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(zoe)), 1);
  // Each entry has a note of its own, so removing one keeps the other's.
  EXPECT_EQ(Count(QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY IN (SELECT HI_NO_KEY FROM QV_HISTORY WHERE HI_TYPE = 1)")), 2);
}

// The first names carry what would do harm in each place: a line break followed by a header, HTML
// markup, and an address field that holds two addresses. The first two are still mailed with the
// value made harmless, while the third is refused as a whole, which leaves two mails for three
// contacts.
TEST_P(MassMail, MergedValuesCannotAddHeadersRecipientsOrMarkup)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  const int ann = Person(QStringLiteral("Ann\r\nBcc: x@example.org"), QStringLiteral("ann@example.org"));
  const int tag = Person(QStringLiteral("<b>&"), QStringLiteral("tag@example.org"));
  const int two = Person(QStringLiteral("Two"), QStringLiteral("a@b.c, d@e.f"));
  auto run = Run(Smtp(sink.Port()), {QString::number(ann), QString::number(tag), QString::number(two)});
  run->HeaderLines = {QStringLiteral("X-Name: {*First Name*}"), QStringLiteral("Bcc: boss@example.org"),
                      QStringLiteral("just text")};
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();

  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2);
  const QJsonObject first = TSmtpSink::Read(mails.at(0));
  // The break in the name has become one space, so the Bcc text is part of this header's value.
  // The two checks after it confirm that neither a Bcc header nor a second recipient came of it.
  EXPECT_EQ(TSmtpSink::Header(first, QStringLiteral("X-Name")), QStringList{QStringLiteral("Ann Bcc: x@example.org")});
  EXPECT_TRUE(TSmtpSink::Header(first, QStringLiteral("Bcc")).isEmpty());
  EXPECT_EQ(TSmtpSink::Envelope(mails.at(0)).value(QStringLiteral("rcpt")).toVariant().toStringList(),
            QStringList{QStringLiteral("ann@example.org")});
  const QJsonObject second = TSmtpSink::Read(mails.at(1));
  // The same value is escaped for the HTML part and left as it is in the plain part, where escapes
  // would show up as text.
  EXPECT_EQ(second.value(QStringLiteral("html")).toString().trimmed(), QStringLiteral("<p>Dear &lt;b&gt;&amp;,</p>"));
  EXPECT_EQ(second.value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Dear <b>&,"));
  EXPECT_EQ(run->Results()[2].Outcome, moBadAddress);
  // The two refused header lines, the Bcc and the one without a colon, are reported once each for
  // the run, not once for each contact.
  EXPECT_EQ(fLines.filter(QStringLiteral("was left out")).size(), 2) << fLines.join('\n').toStdString();
}

// Sends one contact for each case and compares both parts with the exact text. LF, CR LF, CR and
// the vertical tab all count as one line break: CR LF in the plain part, a br tag in the HTML.
TEST_P(MassMail, EveryCharacterAndLineBreakOfAValueArrivesInBothParts)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  const struct
  {
    const char *Street;
    const char *Plain; // as the reader's plain part holds it: the wire's CR LF
    const char *Html;
  } cases[] = {
      {"12. sal tv.\n2. emelet", "12. sal tv.\r\n2. emelet", "12. sal tv.<br>2. emelet"},
      {"12. sal tv.\r\n2. emelet", "12. sal tv.\r\n2. emelet", "12. sal tv.<br>2. emelet"},
      {"12. sal tv.\r2. emelet", "12. sal tv.\r\n2. emelet", "12. sal tv.<br>2. emelet"},
      {"Tab\there  ", "Tab\there  ", "<span style=\"white-space:pre-wrap\">Tab\there  </span>"},
      {"a   b\tc", "a   b\tc", "<span style=\"white-space:pre-wrap\">a   b\tc</span>"},
      {"François \"Frank\" O'Brien", "François \"Frank\" O'Brien", "François &quot;Frank&quot; O'Brien"},
      {"<R&D> Straße", "<R&D> Straße", "&lt;R&amp;D&gt; Straße"},
      {"Line\vbreak", "Line\r\nbreak", "Line<br>break"},
      {"😀 東京都\n港区", "😀 東京都\r\n港区", "😀 東京都<br>港区"},
  };
  QStringList keys;
  for (const auto &c : cases) {
    TQVPersonData p;
    p.SetDisplayName(QStringLiteral("Lee"));
    p.SetFirstName(QStringLiteral("Lee"));
    p.SetActive(true);
    TQVAddress *a = p.Addresses()->New();
    a->SetDescription(QStringLiteral("Home"));
    a->SetAddr(QString::fromUtf8(c.Street));
    // The number of keys so far is the index of the case, so case 0 writes to p0 and case 8 to p8.
    a->SetEmail(QStringLiteral("p%1@example.org").arg(keys.size()));
    // The primary address and the primary email are set separately: {*Address*} needs the street,
    // and the mailing needs somewhere to send to.
    p.Addresses()->SetPrimAddress(a);
    p.Addresses()->SetPrimEmail(a);
    keys << QString::number(Save(p));
  }
  auto run = Run(Smtp(sink.Port()), keys);
  // The value stands between two fixed lines, so its trailing spaces are not at the end of the
  // text. The comparison below does not trim and would notice if they were lost.
  run->PlainBody = QStringLiteral("To:\r\n{*Address*}\r\nEnd");
  run->HTMLBody = QStringLiteral("<p>{*Address*}</p>");
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), qsizetype(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Street);
    const QJsonObject mail = TSmtpSink::Read(mails.at(qsizetype(i)));
    EXPECT_EQ(mail.value(QStringLiteral("plain")).toString(),
              QStringLiteral("To:\r\n") + QString::fromUtf8(cases[i].Plain) + QStringLiteral("\r\nEnd"));
    EXPECT_EQ(mail.value(QStringLiteral("html")).toString().trimmed(),
              QStringLiteral("<p>") + QString::fromUtf8(cases[i].Html) + QStringLiteral("</p>"));
    // The python reader undoes the transfer encoding, so these two checks look at the file itself.
    // =0D is how quoted-printable writes a CR that is not part of a line break on the wire.
    QFile raw(mails.at(qsizetype(i)));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Every text part says UTF-8, even one that Latin-1 could hold, and no
    // lone CR travels encoded.
    EXPECT_EQ(bytes.count("charset=utf-8"), 2) << bytes.constData();
    EXPECT_FALSE(bytes.contains("=0D")) << bytes.constData();
  }
}

// Contacts 0 to 5 are handled and number 2 is refused: six results, five messages and five history
// rows. A stop counts as a normal end, so Run() gives true and the record covers what was done up
// to then.
TEST_P(MassMail, AStopLeavesATrueRecordAndARefusedRecipientOnlyItsOwnLine)
{
  TSmtpSink sink({QStringLiteral("--refuse"), QStringLiteral("p2@example.org")});
  ASSERT_GT(sink.Port(), 0);
  QStringList keys;
  for (int i = 0; i < 20; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("p%1@example.org").arg(i)));
  auto run = Run(Smtp(sink.Port()), keys);
  run->CreateHistory = true;
  // The user presses Stop once six contacts are done (one of them refused).
  run->StopRequested = [&run] { return run->Results().size() >= 6; };
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();

  EXPECT_EQ(sink.Messages().size(), 5);
  EXPECT_EQ(run->SentKeys().size(), 5);
  EXPECT_EQ(run->Results().size(), 6u);
  EXPECT_EQ(fLines.filter(QStringLiteral("Send OK!")).size(), 5);
  const QStringList refused = fLines.filter(QStringLiteral("p2@example.org"));
  ASSERT_EQ(refused.size(), 1);
  // The server's own code and words reach the progress line, so the user can see why this
  // recipient failed.
  EXPECT_TRUE(refused[0].contains(QStringLiteral("550 5.1.1"))) << refused[0].toStdString();
  EXPECT_TRUE(refused[0].contains(QStringLiteral("User unknown"))) << refused[0].toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 5);
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(keys[2])), 0);
}

// A server that stops answering after three messages: each contact ends
// within the time-out, the run ends at the first silence instead of
// waiting as long for every later contact, and it says exactly who got
// mail; only they get history.
TEST_P(MassMail, AServerThatFallsSilentEndsTheRunWithinTheTimeOut)
{
  TSmtpSink sink({QStringLiteral("--hang-after"), QStringLiteral("3")});
  ASSERT_GT(sink.Port(), 0) << sink.ServerErrors().toStdString();
  QStringList keys;
  for (int i = 0; i < 6; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("p%1@example.org").arg(i)));
  TQVSmtpSettings smtp = Smtp(sink.Port());
  // The defaults of 300 seconds would keep the test waiting for minutes. The 2 also turns up in
  // the text of the failed result below.
  smtp.CommandTimeout = 2;
  smtp.DataTimeout = 2;
  auto run = Run(smtp, keys);
  run->CreateHistory = true;
  QElapsedTimer took;
  took.start();
  EXPECT_FALSE(run->Run());
  // The bound is wide, to allow for slow machines. That the run ended at the first silence shows
  // in the number of results: three sent and one failed, with the last two contacts not tried.
  EXPECT_LT(took.elapsed(), 20000);
  EXPECT_TRUE(run->Error().contains(QStringLiteral("stopped answering"))) << run->Error().toStdString();
  EXPECT_TRUE(run->Error().contains(QStringLiteral("3 of 6"))) << run->Error().toStdString();
  // The sent keys are the first three in the order given, so the caller can tell where to go on.
  EXPECT_EQ(run->SentKeys(), keys.mid(0, 3));
  ASSERT_EQ(run->Results().size(), 4u);
  EXPECT_EQ(run->Results()[3].Outcome, moFailed);
  EXPECT_TRUE(run->Results()[3].Text.contains(QStringLiteral("did not answer within 2 seconds")))
      << run->Results()[3].Text.toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 3);
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(keys[3])), 0);
}

// Stop pressed while the server sits on a message ends that contact at
// once, with the long default time-outs still in force.
TEST_P(MassMail, AStopEndsTheContactUnderWay)
{
  TSmtpSink sink({QStringLiteral("--hang-after"), QStringLiteral("1")});
  ASSERT_GT(sink.Port(), 0) << sink.ServerErrors().toStdString();
  QStringList keys;
  for (int i = 0; i < 3; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("p%1@example.org").arg(i)));
  auto run = Run(Smtp(sink.Port()), keys);
  run->CreateHistory = true;
  QElapsedTimer took;
  took.start();
  // The user presses Stop once the server has hung on the second message.
  run->StopRequested = [&] { return sink.Lines(QStringLiteral("hung")) > 0; };
  // Unlike a silent server, a stop by the user is no error, so Run() gives true although the
  // contact under way failed. The answer time-out is 300 seconds here, so ending within 20 shows
  // that the stop is asked for during the wait and not just between contacts.
  EXPECT_TRUE(run->Run()) << run->Error().toStdString();
  EXPECT_LT(took.elapsed(), 20000);
  EXPECT_EQ(run->SentKeys(), keys.mid(0, 1));
  // One sent and one broken off; the third contact was not begun and has no result.
  ASSERT_EQ(run->Results().size(), 2u);
  EXPECT_EQ(run->Results()[1].Outcome, moFailed);
  // value(0) gives an empty string when no line matches, so a missing line fails the check instead
  // of ending the program.
  EXPECT_TRUE(fLines.filter(QStringLiteral("p1@example.org")).value(0).contains(QStringLiteral("stopped")))
      << fLines.join('\n').toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 1);
}

// 250 keys need three connections: the one at the start and two renewals, near keys 100 and 200.
// Both ends are asked, as the sink notes each connection it accepts and the run counts those it
// opened.
TEST_P(MassMail, TheConnectionIsRenewedBeforeEveryHundredthKey)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  QStringList keys;
  for (int i = 0; i < 250; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("p%1@example.org").arg(i)));
  auto run = Run(Smtp(sink.Port()), keys);
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  EXPECT_EQ(sink.Messages().size(), 250);
  EXPECT_EQ(sink.Lines(QStringLiteral("connections")), 3);
  EXPECT_EQ(run->ConnectionCount(), 3);
}

// Of the five keys the first has no address. It still counts as one of the three, so the keys
// handled are None, P0 and P1, and two mails go out.
TEST_P(MassMail, ATestRunHandlesTheFirstThreeKeysAndWritesNoHistory)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  QStringList keys = {QString::number(Person(QStringLiteral("None"), QString()))};
  for (int i = 0; i < 4; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("p%1@example.org").arg(i)));
  auto run = Run(Smtp(sink.Port()), keys);
  run->CreateHistory = true;
  run->TestAddress = QStringLiteral("a@b.c, d@e.f");
  // The test address is checked before anything is sent. The sink's total of two messages after
  // the second run shows that this one left nothing there.
  EXPECT_FALSE(run->Run());
  EXPECT_EQ(run->Error(), QStringLiteral("\"a@b.c, d@e.f\" is an invalid test email address."));

  run->TestAddress = QStringLiteral("me@example.org");
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2);
  for (const QString &m : mails)
    EXPECT_EQ(TSmtpSink::Envelope(m).value(QStringLiteral("rcpt")).toVariant().toStringList(),
              QStringList{QStringLiteral("me@example.org")});
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 0);
}

TEST_P(MassMail, WithoutAServerNothingIsCountedAndTheAttachmentFolderGoes)
{
  // Covers two ways of having no server: settings without a host, refused before any connection is
  // tried, and a host that does not answer.
  const int zoe = Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"));
  QFile att(Path(QStringLiteral("flyer.txt")));
  ASSERT_TRUE(att.open(QIODevice::WriteOnly));
  att.write("spring");
  att.close();

  TQVSmtpSettings empty;
  TQVMassMailRun noServer(fFiller.get(), empty);
  noServer.Keys = {QString::number(zoe)};
  noServer.ReplyAddress = QStringLiteral("sales@example.org");
  EXPECT_FALSE(noServer.Run());
  EXPECT_EQ(noServer.Error(),
            QStringLiteral("Mass Mailer SMTP settings are incomplete.  Please complete the SMTP server information."));

  // A port nobody listens on: the one the sink had before it ended.
  int closed = 0;
  {
    TSmtpSink gone;
    // The sink's process is killed when this block ends, which leaves a port number that was free
    // to use a moment ago and has no listener now.
    closed = gone.Port();
  }
  auto run = Run(Smtp(closed), {QString::number(zoe)});
  run->CreateHistory = true;
  run->Attachments = {att.fileName()};
  // While the run goes on, the copies sit in a folder only the user can enter.
  QFileDevice::Permissions during;
  // Takes the place of the callback that Run() set, so no lines are collected in this test. It
  // keeps the permissions seen at the first line, since the folder no longer exists once the run
  // is over.
  run->OnLine = [&](const QString &) {
    if (!during)
      during = QFile::permissions(run->TempFolder());
  };
  EXPECT_FALSE(run->Run());
  EXPECT_EQ(during & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ExeGroup),
            QFileDevice::Permissions());
  // Proves that the permissions were read at all: had the callback not run, the value would be
  // empty and the check before this one would pass as well.
  EXPECT_TRUE(during & QFileDevice::ReadOwner);
  EXPECT_TRUE(run->Error().startsWith(QStringLiteral("Unable to connect to the SMTP server 127.0.0.1"))) << run->Error().toStdString();
  // The connection comes before the first contact, so a failure there leaves no contact marked as
  // failed.
  EXPECT_TRUE(run->Results().empty());
  // The run still names its folder after the end. Without this check an empty name would also
  // satisfy the next one, since no such folder exists.
  EXPECT_FALSE(run->TempFolder().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(run->TempFolder()));
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 0);
}

// Runs the same login against two servers. The first offers no encryption and must not see a login
// attempt; the second offers STARTTLS and gets the login once the connection is encrypted.
TEST_P(MassMail, ALoginIsOnlyEverSentEncrypted)
{
  const QString password = QStringLiteral("s3cret-Pw");
  const int zoe = Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"));
  TQVSmtpSettings smtp = Smtp(0);
  smtp.RequireAuth = true;
  smtp.UserName = QStringLiteral("sales");
  smtp.Password = password;

  {
    TSmtpSink plain({QStringLiteral("--auth"), QStringLiteral("sales:") + password});
    ASSERT_GT(plain.Port(), 0);
    smtp.Port = plain.Port();
    auto run = Run(smtp, {QString::number(zoe)});
    EXPECT_FALSE(run->Run());
    EXPECT_TRUE(run->Error().contains(QStringLiteral("STARTTLS"))) << run->Error().toStdString();
    EXPECT_TRUE(plain.Messages().isEmpty());
    // The sink writes a line for each login attempt, so 0 means that the client gave up before it
    // sent the user name or password.
    EXPECT_EQ(plain.Lines(QStringLiteral("auth")), 0);
  }

  ASSERT_TRUE(QVMakeTestCertificate(fDir.path()));
  TSmtpSink tls({QStringLiteral("--auth"), QStringLiteral("sales:") + password, QStringLiteral("--cert"),
                 Path(QStringLiteral("cert.pem")), QStringLiteral("--key"), Path(QStringLiteral("key.pem"))});
  ASSERT_GT(tls.Port(), 0) << tls.ServerErrors().toStdString();
  smtp.Port = tls.Port();
  smtp.CAFile = Path(QStringLiteral("cert.pem"));
  auto run = Run(smtp, {QString::number(zoe)});
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = tls.Messages();
  ASSERT_EQ(mails.size(), 1);
  EXPECT_TRUE(TSmtpSink::Envelope(mails[0]).value(QStringLiteral("tls")).toBool());
  EXPECT_TRUE(TSmtpSink::Envelope(mails[0]).value(QStringLiteral("auth")).toBool());
  // The whole file is this one line, so there was one login, and it came over the encrypted
  // connection.
  EXPECT_EQ(tls.Text(QStringLiteral("auth")), QStringLiteral("tls=True ok=True\n"));
  // The progress lines hold those of both runs, the refused and the successful one; the error and
  // the results are those of the second.
  QString everything = fLines.join('\n') + run->Error();
  for (const TQVMailResult &r : run->Results())
    everything += r.Text;
  EXPECT_FALSE(everything.contains(password));
}

// The first run has two addresses in CC, which is not one mailbox. It ends before anything goes
// out, to the contact as well as to the copy. The second run uses the same object with a correct
// CC.
TEST_P(MassMail, TheCopyGoesFirstWithItsCodesAndANonAddressStopsTheRun)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  const int zoe = Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"));
  auto run = Run(Smtp(sink.Port()), {QString::number(zoe)});
  run->CC = QStringLiteral("boss@example.org, spy@example.org");
  run->CreateHistory = true;
  EXPECT_FALSE(run->Run());
  EXPECT_TRUE(sink.Messages().isEmpty());

  run->CC = QStringLiteral("boss@example.org");
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 2);
  EXPECT_EQ(TSmtpSink::Envelope(mails[0]).value(QStringLiteral("rcpt")).toVariant().toStringList(),
            QStringList{QStringLiteral("boss@example.org")});
  // The copy is the letter as written, not merged with any contact's data.
  EXPECT_EQ(TSmtpSink::Read(mails[0]).value(QStringLiteral("plain")).toString().trimmed(),
            QStringLiteral("Dear {*First Name*},"));
  EXPECT_EQ(TSmtpSink::Read(mails[1]).value(QStringLiteral("plain")).toString().trimmed(), QStringLiteral("Dear Zoë,"));
  // The copy belongs to no contact and gets no history, so the one row is Zoë's.
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 1);
}

// The contact has a fax number and no email address at all. In fax mode the recipient comes from
// the pattern alone, so the contact is still reached.
TEST_P(MassMail, FaxModeSendsToThePatternWithEachContactsNumber)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  TQVPersonData p;
  p.SetDisplayName(QStringLiteral("Fax Only"));
  p.SetActive(true);
  TQVPhone *fax = p.Phones()->New();
  fax->SetDescription(QStringLiteral("Fax"));
  fax->SetAreaCode(QStringLiteral("030"));
  fax->SetPhoneNum(QStringLiteral("555-12 34"));
  // {*Primary Fax*} reads the phone marked here; the description "Fax" is not what selects it.
  p.Phones()->SetPrimFax(fax);
  const int key = Save(p);
  auto run = Run(Smtp(sink.Port()), {QString::number(key)});
  run->FaxMode = true;
  run->FaxPattern = QStringLiteral("{*Primary Fax*}@fax.example.org");
  run->CreateHistory = true;
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1) << fLines.join('\n').toStdString();
  const QString rcpt = TSmtpSink::Envelope(mails[0]).value(QStringLiteral("rcpt")).toArray().at(0).toString();
  // Area code "030" and number "555-12 34" are joined with the hyphen and space removed, giving
  // 0305551234. The check looks at the end only, which leaves open what the number begins with.
  EXPECT_TRUE(rcpt.endsWith(QStringLiteral("0305551234@fax.example.org"))) << rcpt.toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_SUBJECT = 'Fax Sent: Spring offer for {*First Name*}'")), 1);
}

// No rights at all on the contacts listed as hidden.
class THiddenRows : public TFakeFillerRights
{
public:
  // 0 means no rights. Contacts that are not listed get what the base class answers.
  int ItemRights(TQVADOConnection *aCon, const QString &aKeys, const QString &aTable, int aKey, const QString &aUser,
                 const QStringList &aGroups) override
  {
    return Hidden.contains(aKey) ? 0 : TFakeFillerRights::ItemRights(aCon, aKeys, aTable, aKey, aUser, aGroups);
  }
  QList<int> Hidden;
};

TEST_P(MassMail, AContactTheUserMayNotReadIsListedNotMailed)
{
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0);
  const int zoe = Person(QStringLiteral("Zoë"), QStringLiteral("zoe@example.org"));
  const int secret = Person(QStringLiteral("Secret"), QStringLiteral("secret@example.org"));
  auto rights = std::make_unique<THiddenRows>();
  // The list has to be filled before the model is handed to the filler below, because the pointer
  // is empty after the move.
  rights->Hidden = {secret};
  fFiller->SetRightsModel(std::move(rights));
  Con().SetSecurity(true);
  // The hidden contact comes first, so the mail to Zoë also shows that the run goes on after it.
  auto run = Run(Smtp(sink.Port()), {QString::number(secret), QString::number(zoe)});
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QStringList mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1);
  EXPECT_EQ(TSmtpSink::Envelope(mails[0]).value(QStringLiteral("rcpt")).toVariant().toStringList(),
            QStringList{QStringLiteral("zoe@example.org")});
  EXPECT_EQ(run->Results()[0].Outcome, moNoRights);
  // The result keeps the name out as well: a user who may not read the contact does not learn it
  // from the report.
  EXPECT_TRUE(run->Results()[0].DisplayName.isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(MassMail);

// The same runs through a mail-system login, alice's.
class MassMailThroughPostOffice : public MassMail
{
protected:
  void SetUp() override
  {
    MassMail::SetUp();
    // A failed ASSERT or a skip inside a called function leaves just that function, so this one
    // has to look for itself before it goes on. The same holds after Make() below.
    if (IsSkipped() || HasFatalFailure())
      return;
    fPost.Make(GetParam(), fDir.path());
    if (HasFatalFailure())
      return;
    fSession = std::make_unique<TGWApiSession>(fPost.Location, nullptr);
    fSession->Login(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  }
  // No SMTP server at all: the post office carries everything.
  std::unique_ptr<TQVMassMailRun> RunGW(const QStringList &aKeys)
  {
    auto run = Run(TQVSmtpSettings(), aKeys);
    // The account comes from the fixture's session, which lives longer than the runs the tests
    // create.
    run->GWAccount = fSession->RootAccount();
    return run;
  }
  QList<TQVMailItem> Items(const QString &aMailbox, int aBox) { return fPost.Items(aMailbox, aBox); }

  // Declared before the session, so that the session is destroyed first and the post office it was
  // opened on after it.
  TTestPostOffice fPost;
  std::unique_ptr<TGWApiSession> fSession;
};

TEST_P(MassMailThroughPostOffice, EachContactsMailboxGetsItsOwnMergedMessage)
{
  const int bob = Person(QStringLiteral("Zoë"), QStringLiteral("bob@example.test"));
  const int carol = Person(QStringLiteral("<b>&"), QStringLiteral("carol@example.test"));
  // The post office has mailboxes for alice, bob and carol, so this well-formed address leads
  // nowhere.
  const int nobody = Person(QStringLiteral("Nobody"), QStringLiteral("nobody@example.test"));
  const int none = Person(QStringLiteral("None"), QString());
  QFile att(Path(QStringLiteral("flyer.txt")));
  ASSERT_TRUE(att.open(QIODevice::WriteOnly));
  att.write("spring");
  att.close();
  auto run = RunGW({QString::number(bob), QString::number(nobody), QString::number(carol), QString::number(none)});
  run->Attachments = {att.fileName()};
  run->CreateHistory = true;
  TQVADOConnection &po = *fSession->PostOffice()->Connection();
  // Taken after the setup, so the difference counts the run's own transactions.
  const quint64 transactions = po.TransactionSerial();
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  // Each mail (made, filled, attached, sent or refused) is one transaction
  // of the post office: three contacts have an address.
  EXPECT_EQ(po.TransactionSerial() - transactions, 3u);

  const struct
  {
    const char *Mailbox;
    const char *Plain;
    const char *Html;
  } boxes[] = {
      {"bob", "Dear Zoë,", "<p>Dear Zoë,</p>"},
      {"carol", "Dear <b>&,", "<p>Dear &lt;b&gt;&amp;,</p>"},
  };
  for (const auto &b : boxes) {
    SCOPED_TRACE(b.Mailbox);
    const QList<TQVMailItem> got = Items(QString::fromLatin1(b.Mailbox), mboxIncoming);
    ASSERT_EQ(got.size(), 1);
    const TQVMailItem &m = got[0];
    EXPECT_EQ(m.PlainText, QString::fromUtf8(b.Plain));
    EXPECT_EQ(m.Subject, QStringLiteral("Spring offer for {*First Name*}"));
    // The text shown as sender comes from the run's name and reply address, while Sender holds the
    // login that sent it.
    EXPECT_EQ(m.FromText, QStringLiteral("Sales<sales@example.org>"));
    EXPECT_EQ(m.Sender.toLower(), QStringLiteral("alice"));
    ASSERT_EQ(m.Attachments.size(), 2);
    // The HTML body travels as an attachment named text.htm ahead of the user's own files; the
    // plain text is the body of the item.
    EXPECT_EQ(m.Attachments[0].FileName, QStringLiteral("text.htm"));
    EXPECT_EQ(QString::fromUtf8(m.Attachments[0].Data), QString::fromUtf8(b.Html));
    EXPECT_EQ(m.Attachments[1].FileName, QStringLiteral("flyer.txt"));
    EXPECT_EQ(m.Attachments[1].Data, QByteArray("spring"));
  }
  // The unresolved address is that contact's failure alone, and leaves no
  // draft behind; the sender keeps a copy of each message delivered.
  ASSERT_EQ(run->Results().size(), 4u);
  EXPECT_EQ(run->Results()[0].Outcome, moSent);
  EXPECT_EQ(run->Results()[1].Outcome, moFailed);
  EXPECT_TRUE(run->Results()[1].Text.contains(QStringLiteral("nobody@example.test"))) << run->Results()[1].Text.toStdString();
  EXPECT_EQ(run->Results()[2].Outcome, moSent);
  EXPECT_EQ(run->Results()[3].Outcome, moNoAddress);
  EXPECT_TRUE(fLines.contains(QStringLiteral("Sending bob@example.test - Send OK!"))) << fLines.join('\n').toStdString();
  const QList<TQVMailItem> sent = Items(QStringLiteral("alice"), mboxOutgoing);
  EXPECT_EQ(sent.size(), 2);
  EXPECT_TRUE(Items(QStringLiteral("alice"), mboxDraft).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(run->TempFolder()));

  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 2);
  for (int key : {nobody, none})
    EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(key)), 0) << key;
  ASSERT_FALSE(run->LastMessageId().isEmpty());
  // Both history rows hold the same id, the one LastMessageId() gives, so it does not tell which
  // contact's message a row belongs to. The check after it finds the id on one of alice's sent
  // copies.
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_MSGINFO = '%1'").arg(run->LastMessageId())), 2);
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const TQVMailItem &i) { return i.MessageId == run->LastMessageId(); }));
}

TEST_P(MassMailThroughPostOffice, AStopBetweenContactsLeavesTheRestUnsentAndUnrecorded)
{
  const int bob = Person(QStringLiteral("Bob"), QStringLiteral("bob@example.test"));
  const int carol = Person(QStringLiteral("Carol"), QStringLiteral("carol@example.test"));
  auto run = RunGW({QString::number(bob), QString::number(carol)});
  run->CreateHistory = true;
  // True as soon as the first contact has a result, so Bob is done and Carol is not begun.
  run->StopRequested = [&run] { return run->Results().size() >= 1; };
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  EXPECT_EQ(Items(QStringLiteral("bob"), mboxIncoming).size(), 1);
  EXPECT_TRUE(Items(QStringLiteral("carol"), mboxIncoming).isEmpty());
  EXPECT_EQ(run->SentKeys(), QStringList{QString::number(bob)});
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1 AND HI_NA_KEY = %1").arg(carol)), 0);
}

// Two runs with one object: first to a test address, then for real with a copy. The user's
// attachment has the name that the HTML body gets too, and both must arrive with their own
// contents.
TEST_P(MassMailThroughPostOffice, ACopyATestRunAndAnAttachmentNamedLikeTheHtmlFileAllGoThrough)
{
  QStringList keys = {QString::number(Person(QStringLiteral("None"), QString()))};
  for (int i = 0; i < 3; ++i)
    keys << QString::number(Person(QStringLiteral("P%1").arg(i), QStringLiteral("bob@example.test")));
  QFile att(Path(QStringLiteral("text.htm")));
  ASSERT_TRUE(att.open(QIODevice::WriteOnly));
  att.write("the user's own page");
  att.close();
  auto run = RunGW(keys);
  run->Attachments = {att.fileName()};
  run->CreateHistory = true;
  run->TestAddress = QStringLiteral("carol@example.test");
  // The first three keys go to the test address, the one without an address
  // of its own skipped.
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  EXPECT_TRUE(Items(QStringLiteral("bob"), mboxIncoming).isEmpty());
  QStringList bodies;
  for (const TQVMailItem &m : Items(QStringLiteral("carol"), mboxIncoming)) {
    ASSERT_EQ(m.Attachments.size(), 2);
    // The names P0 and P1 need no escaping, so the HTML is the plain text inside a paragraph.
    // Position 0 is the merged body and position 1 the user's file, though both are called
    // text.htm.
    EXPECT_EQ(m.Attachments[0].Data, ("<p>" + m.PlainText + "</p>").toUtf8());
    EXPECT_EQ(m.Attachments[1].Data, QByteArray("the user's own page"));
    bodies << m.PlainText;
  }
  // Sorted so that the check does not depend on the order in which the mailbox lists its items.
  bodies.sort();
  EXPECT_EQ(bodies, QStringList({QStringLiteral("Dear P0,"), QStringLiteral("Dear P1,")}));
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 0);

  // The real run: the copy, codes unreplaced, goes to alice.
  run->TestAddress.clear();
  run->CC = QStringLiteral("alice@example.test");
  ASSERT_TRUE(run->Run()) << run->Error().toStdString();
  const QList<TQVMailItem> copies = Items(QStringLiteral("alice"), mboxIncoming);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(copies[0].PlainText, QStringLiteral("Dear {*First Name*},"));
  // P0, P1 and P2 share bob's address and each gets a message of its own, so equal addresses are
  // not merged into one. The key without an address is skipped again.
  EXPECT_EQ(Items(QStringLiteral("bob"), mboxIncoming).size(), 3);
  // Three rows for the three contacts; neither the copy to alice nor the test run before it added
  // one.
  EXPECT_EQ(Count(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_TYPE = 1")), 3);
}

QV_INSTANTIATE_ENGINE_TEST(MassMailThroughPostOffice);

} // namespace
