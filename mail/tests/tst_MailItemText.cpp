// Mail and calendar texts that reach the post office from outside: each
// hostile one is refused with the limit that stopped it, within a memory
// cap and without a crash; real-sized ones still read.

#include "QVMailItem.h"
#include "QVTestMemoryCap.h"

#include <gtest/gtest.h>

namespace
{

// Reserves the whole result first, so 200,000 appends do not keep reallocating the buffer.
QByteArray repeated(const QByteArray &aUnit, int aTimes)
{
  QByteArray out;
  out.reserve(aUnit.size() * aTimes);
  for (int i = 0; i < aTimes; ++i)
    out += aUnit;
  return out;
}

// Ends inside the header block, with no blank line: whoever appends to it must add a Content-Type
// header and the empty line that closes the headers.
const QByteArray kHead = "X-QV-Class: GW.MESSAGE.MAIL\nSubject: hostile\nMIME-Version: 1.0\n";

// Multiparts nested aLevels deep, each with a boundary of its own.
QByteArray nested(int aLevels)
{
  QByteArray out = kHead;
  // Each round writes the headers of one level and opens its first part, so the next round's
  // Content-Type becomes that part's header. With two levels, b0 holds b1 and b1 holds the text
  // part; no boundary is ever closed.
  for (int i = 0; i < aLevels; ++i)
    out += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\n\n--b" + QByteArray::number(i) +
           "\n";
  out += "Content-Type: text/plain\n\ninside\n";
  return out;
}

// The body must end in CR LF, because END:VCALENDAR is joined straight onto it.
QByteArray calendar(const QByteArray &aBody)
{
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n" + aBody + "END:VCALENDAR\r\n";
}

} // namespace

TEST(MailItemText, AHostileMessageOrCalendarEntryIsRefusedWithinAMemoryCap)
{
  struct TCase
  {
    const char *Name;
    TQVMailTextKind Kind;
    QByteArray Text;
    // Part of the expected refusal text: the name of the limit that has to stop the input.
    const char *Error;
  };
  // Which limit is reported matters: 500 and 9,999 nested levels must name the nesting depth,
  // while 100,000 levels must name the part count.
  const TCase cases[] = {
      {"200,000 parts", mtkMime,
       kHead + "Content-Type: multipart/mixed; boundary=b\n\n" + repeated("--b\n\n", 200'000) + "--b--\n",
       "Most Mail Parts"},
      {"parts nested 100,000 deep", mtkMime, nested(100'000), "Most Mail Parts"},
      {"parts nested 500 deep", mtkMime, nested(500), "Deepest Mail Nesting"},
      {"parts nested 9,999 deep, each part a line", mtkMime, nested(9'999), "Deepest Mail Nesting"},
      {"200,000 events", mtkICalendar, calendar(repeated("BEGIN:VEVENT\r\nEND:VEVENT\r\n", 200'000)),
       "Most Calendar Components"},
      {"components nested 100,000 deep", mtkICalendar, calendar(repeated("BEGIN:VTODO\r\n", 100'000)),
       "Deepest Calendar Nesting"},
      {"an entry of 65 MB", mtkICalendar,
       calendar("BEGIN:VTODO\r\nDESCRIPTION:" + QByteArray(65 << 20, 'a') + "\r\nEND:VTODO\r\n"),
       "Largest Calendar Entry (MB)"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The cap is 200 MB (209,715,200 bytes). An accepted text yields "read", which holds no
    // limit's name and so fails the search below.
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      TQVMailItem item;
      QString error;
      return TQVMailItemText::FromText(c.Kind, c.Text, item, error) ? std::string("read") : error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
  }
}

TEST(MailItemText, RealSizedMessagesAndCalendarEntriesStillRead)
{
  // Five megabytes of text and 200 attachments, nested three deep.
  QByteArray mail = kHead + "Content-Type: multipart/mixed; boundary=outer\n\n--outer\n"
                            "Content-Type: text/plain; charset=utf-8\n\n" +
                    QByteArray(5 << 20, 't') + "\n";
  // Each attachment's 1,000 bytes become one unbroken base64 line of 1,336 characters.
  for (int i = 0; i < 200; ++i)
    mail += "--outer\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=a" +
            QByteArray::number(i) + ".bin\nContent-Transfer-Encoding: base64\n\n" +
            QByteArray(1000, 'x').toBase64() + "\n";
  mail += "--outer\nContent-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: "
          "text/html\n\n<p>x</p>\n--inner--\n--outer--\n";
  TQVMailItem item;
  QString error;
  ASSERT_TRUE(TQVMailItemText::FromText(mtkMime, mail, item, error)) << error.toStdString();
  // Exactly 5,242,880 characters: the newline before the next boundary belongs to the boundary,
  // not to the text.
  EXPECT_EQ(item.PlainText.size(), 5 << 20);
  // The HTML part inside the inner multipart must not be counted as an attachment.
  EXPECT_EQ(item.Attachments.size(), 200);

  TQVMailItem task;
  task.ClassName = QStringLiteral("GW.MESSAGE.TASK");
  task.Subject = QStringLiteral("Long notes");
  task.PlainText = QString(4 << 20, QLatin1Char('n'));
  // Read into a fresh item, so matching fields can only have come through the calendar text.
  TQVMailItem back;
  ASSERT_TRUE(TQVMailItemText::FromText(mtkICalendar, TQVMailItemText::ToText(task), back, error))
      << error.toStdString();
  EXPECT_EQ(back.Subject, task.Subject);
  EXPECT_EQ(back.PlainText, task.PlainText);
}
