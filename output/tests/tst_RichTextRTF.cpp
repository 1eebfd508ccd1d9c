/*
 * Tests that check how TQVRTF turns a QTextDocument into rich text and back, plus a short check of
 * the TQVHunspell speller. Documents come from three places: built by cursor calls, written by
 * hand as RTF strings, or read from sample files in the test data folder. Most checks read a text
 * into a fresh document and compare either its plain text or the summary that Describe makes of
 * it, and many write the result out again to see that nothing drifts. Inputs made to exhaust the
 * reader run under a memory cap, and their outcome comes back as one string. Each test builds its
 * own documents, so the tests share only constant data and helpers and can run in any order.
 */
#include "QVHunspell.h"
#include "QVTestMemoryCap.h"
#include "RichTextRTF.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>

namespace
{

// One line per paragraph and one bracket per run: what a reader of the note
// sees of its text and formatting.
QString Describe(const QTextDocument &aDoc)
{
  // Two documents count as equal when these strings match, so whatever is left out here goes
  // unnoticed by the round trip test. Table structure and the pixels of pictures are left out, and
  // have tests of their own.
  QString out;
  for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    // The mask drops the vertical flags, leaving the plain Qt number: 1 for left, 2 for right, 4
    // for centred. Tests look for that number, as in "P align=4".
    out += QStringLiteral("P align=%1").arg(int(bf.alignment() & Qt::AlignHorizontal_Mask));
    // A list paragraph is described by its style and its place in the list, counted from 0, in
    // place of its margins. The indents of list items are therefore not compared.
    if (QTextList *l = b.textList())
      out += QStringLiteral(" list=%1#%2").arg(int(l->format().style())).arg(l->itemNumber(b));
    else
      out += QStringLiteral(" li=%1 fi=%2").arg(bf.leftMargin()).arg(bf.textIndent());
    out += u':';
    // A fragment is a stretch of text in one character format, so the strings also differ when the
    // same text is split into runs at other places.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      // A picture shows only its display size. Its resource name is left out, so two documents may
      // name the same picture differently and still match.
      if (c.isImageFormat()) {
        out += QStringLiteral("[img %1x%2]").arg(c.toImageFormat().width()).arg(c.toImageFormat().height());
        continue;
      }
      // A run that names no family takes the document's default, so it compares equal to one that
      // states the same family outright. The size below is treated alike, as fontPointSize() gives
      // 0 when none is set.
      QString family = c.fontFamilies().toStringList().value(0);
      if (family.isEmpty())
        family = aDoc.defaultFont().family();
      const double size = c.fontPointSize() > 0 ? c.fontPointSize() : aDoc.defaultFont().pointSizeF();
      // The flags follow in the fixed order b, i, u, s: bold text in Arial 10 gives "[bold|Arial
      // 10 b]", and colours and link come after them.
      out += QStringLiteral("[%1|%2 %3%4%5%6%7").arg(f.text(), family).arg(size)
                 .arg(c.fontWeight() >= QFont::DemiBold ? " b" : "")
                 .arg(c.fontItalic() ? " i" : "")
                 .arg(c.fontUnderline() ? " u" : "")
                 .arg(c.fontStrikeOut() ? " s" : "");
      // Only a brush that was set is printed, so text with no colour of its own differs from text
      // explicitly coloured black, which would show fg=#000000.
      if (c.foreground().style() != Qt::NoBrush)
        out += QStringLiteral(" fg=") + c.foreground().color().name();
      if (c.background().style() != Qt::NoBrush)
        out += QStringLiteral(" bg=") + c.background().color().name();
      if (c.isAnchor())
        out += QStringLiteral(" href=") + c.anchorHref();
      out += u']';
    }
    out += u'\n';
  }
  return out;
}

// Returns the bytes of a sample file as text, one character per byte. Latin-1 maps every byte
// value to the character of the same number, so nothing is lost before the RTF reader interprets
// it.
QString ReadFile(const QString &aName)
{
  QFile f(QStringLiteral(QV_OUTPUT_TEST_DATA "/") + aName);
  // EXPECT is used because gtest's ASSERT macros need a function returning void. If the file can't
  // be opened the failure is recorded, and the caller carries on with an empty string.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aName.toStdString();
  return QString::fromLatin1(f.readAll());
}

// One case of the round trip test: a name for the failure trace, and a function that fills a
// document through a cursor placed in an empty one.
struct TRoundTrip
{
  const char *Name;
  std::function<void(QTextCursor &)> Build;
};

// Starts from an empty format, so a run carries just the properties aSet gives it and takes
// nothing from the text before it.
QTextCharFormat Fmt(std::function<void(QTextCharFormat &)> aSet)
{
  QTextCharFormat f;
  aSet(f);
  return f;
}

// To cover another feature, add an entry here. Describe must print that feature as well, or its
// loss can only show in the plain text or in the second writing.
const TRoundTrip cRoundTrips[] = {
    {"empty", [](QTextCursor &) {}},
    {"plain", [](QTextCursor &c) { c.insertText(QStringLiteral("Call back on Monday about the offer.")); }},
    {"special characters",
     [](QTextCursor &c) { c.insertText(QStringLiteral("Braces {x} and \\path\\ and\ttab")); }},
    {"bold italic underline strike",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("plain "));
       c.insertText(QStringLiteral("bold"), Fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
       c.insertText(QStringLiteral(" italic"), Fmt([](auto &f) { f.setFontItalic(true); }));
       c.insertText(QStringLiteral(" under"), Fmt([](auto &f) { f.setFontUnderline(true); }));
       c.insertText(QStringLiteral(" all"), Fmt([](auto &f) {
                      f.setFontWeight(QFont::Bold);
                      f.setFontItalic(true);
                      f.setFontUnderline(true);
                      f.setFontStrikeOut(true);
                    }));
     }},
    {"fonts and sizes",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("Serif 14"), Fmt([](auto &f) {
                      f.setFontFamilies(QStringList{QStringLiteral("DejaVu Serif")});
                      f.setFontPointSize(14);
                    }));
       c.insertText(QStringLiteral(" mono 8.5"), Fmt([](auto &f) {
                      f.setFontFamilies(QStringList{QStringLiteral("DejaVu Sans Mono")});
                      f.setFontPointSize(8.5);
                    }));
     }},
    {"colours",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("red"), Fmt([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
       c.insertText(QStringLiteral(" on yellow"), Fmt([](auto &f) {
                      f.setForeground(QColor(0, 0, 128));
                      f.setBackground(QColor(255, 255, 0));
                    }));
       c.insertText(QStringLiteral(" red again"), Fmt([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
     }},
    {"letters in and outside Windows-1252",
     [](QTextCursor &c) {
       // Mixes letters that Windows-1252 has, letters it lacks, and an emoji beyond U+FFFF that
       // QString holds as two surrogate code units. Together they exercise the different ways a
       // character may have to be escaped in 7-bit text.
       c.insertText(QString::fromUtf8("Jörg Ærøskøbing € — “q” ŁÓDŹ Привет Ωμέγα 日本 😀 end"));
     }},
    {"paragraphs, alignment and indents",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("left"));
       QTextBlockFormat centre;
       centre.setAlignment(Qt::AlignHCenter);
       c.insertBlock(centre);
       c.insertText(QStringLiteral("centred"));
       QTextBlockFormat right;
       right.setAlignment(Qt::AlignRight);
       c.insertBlock(right);
       c.insertText(QStringLiteral("right"));
       QTextBlockFormat indented;
       indented.setLeftMargin(40);
       indented.setTextIndent(-20);
       c.insertBlock(indented);
       c.insertText(QStringLiteral("indented"));
       // A fresh block format drops the margins, which insertBlock() without one would carry on.
       // The two empty paragraphs at the end check that trailing blank lines are kept.
       c.insertBlock(QTextBlockFormat());
       c.insertBlock(QTextBlockFormat());
     }},
    {"lines within a paragraph",
     [](QTextCursor &c) { c.insertText(QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two")); }},
    {"bullets and numbering",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("Before"));
       c.insertBlock();
       c.createList(QTextListFormat::ListDisc);
       c.insertText(QStringLiteral("first"));
       c.insertBlock();
       c.insertText(QStringLiteral("second"));
       // The empty block format takes the new paragraph out of the bullet list; a plain
       // insertBlock(), as used between the items, would stay in it. The numbered list then starts
       // afresh.
       c.insertBlock(QTextBlockFormat());
       c.createList(QTextListFormat::ListDecimal);
       c.insertText(QStringLiteral("step one"));
       c.insertBlock();
       c.insertText(QStringLiteral("step two"));
       c.insertBlock(QTextBlockFormat());
       c.insertText(QStringLiteral("After"));
     }},
    {"link",
     [](QTextCursor &c) {
       c.insertText(QStringLiteral("see "));
       c.insertText(QStringLiteral("our site"), Fmt([](auto &f) {
                      f.setAnchor(true);
                      f.setAnchorHref(QStringLiteral("https://example.org/a?b=1&c=2#x"));
                      f.setFontUnderline(true);
                    }));
       // The explicit empty format ends the link. Inserted without a format, this text would take
       // on that of the character before it and become part of the link.
       c.insertText(QStringLiteral(" now"), QTextCharFormat());
     }},
    {"picture",
     [](QTextCursor &c) {
       QImage img(8, 6, QImage::Format_RGB32);
       img.fill(Qt::blue);
       // The image is stored under the name "pic", and the format below refers to it by that name.
       // Its 8 by 6 pixels are shown at 16 by 12, so the display size is told apart from the pixel
       // size.
       c.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), img);
       QTextImageFormat f;
       f.setName(QStringLiteral("pic"));
       f.setWidth(16);
       f.setHeight(12);
       c.insertText(QStringLiteral("logo "));
       c.insertImage(f);
     }},
    {"long note",
     [](QTextCursor &c) {
       for (int i = 0; i < 400; ++i) {
         // A new document already has one empty paragraph, which the first line uses. The result
         // is 400 paragraphs with no blank one in front.
         if (i > 0)
           c.insertBlock();
         c.insertText(QStringLiteral("Line %1 of a long note with ").arg(i));
         c.insertText(QStringLiteral("bold"), Fmt([](auto &f) { f.setFontWeight(QFont::Bold); }));
         c.insertText(QString::fromUtf8(" and ünïcödé ✓"));
       }
     }},
};

} // namespace

// Takes each entry of cRoundTrips through write, read and write again. The formatting summary, the
// plain text and the second RTF must all match, so a loss that reader and writer share in one
// respect can still show in another.
TEST(TQVRTF, WrittenTextReadsBackTheSame)
{
  for (const TRoundTrip &rt : cRoundTrips) {
    SCOPED_TRACE(rt.Name);
    QTextDocument doc;
    // Runs without a font of their own are described with this one. The document read back gets no
    // default font from the test, so Arial 10 has to come through the RTF itself.
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(10);
    doc.setDefaultFont(base);
    QTextCursor cursor(&doc);
    rt.Build(cursor);

    const QString rtf = TQVRTF::WriteRTF(doc);
    EXPECT_TRUE(TQVRTF::IsRTFText(rtf));
    // Any character of 128 or above must have been written as an escape. The first one found ends
    // the whole test, which avoids a failure for every character.
    for (const QChar ch : rtf)
      ASSERT_LT(ch.unicode(), 128) << "RTF must be 7-bit text";

    QTextDocument back;
    TQVRTF::ReadRTF(back, rtf);
    EXPECT_EQ(Describe(back).toStdString(), Describe(doc).toStdString());
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // Writing what was read gives the same text again.
    EXPECT_EQ(TQVRTF::WriteRTF(back).toStdString(), rtf.toStdString());
  }
}

// The reader shows the picture inside the object's \result group, while the object itself must
// come out of the writer character for character, its line breaks and hex data included.
TEST(TQVRTF, AnEmbeddedObjectShowsItsPictureAndIsWrittenBackWhole)
{
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
  }
  // An object as a word processor writes one: class, data, and the
  // picture that shows it.
  const QString object = QStringLiteral("{\\object\\objemb\\objw1200\\objh900{\\*\\objclass Excel.Sheet.8}"
                                        "{\\*\\objdata 01050000\r\n02000000\r\n0D000000\r\n4578636C6500}"
                                        "{\\result{\\pict\\pngblip\\picw8\\pich6\\picwgoal120\\pichgoal90\r\n") +
                         QString::fromLatin1(png.toHex()) + QStringLiteral("}}}");
  const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Before ") + object +
                      QStringLiteral(" after\\par}");
  QTextDocument doc;
  TQVRTF::ReadRTF(doc, rtf);
  // The whole object takes up one character, U+FFFC, and none of its class name or data leaks into
  // the text.
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("Before \uFFFC after"));
  QTextCursor at(&doc);
  // charFormat() gives the format of the character before the cursor. "Before " fills positions 0
  // to 6 and the picture sits at 7, so the cursor has to stand at 8.
  at.setPosition(8);
  const QTextImageFormat f = at.charFormat().toImageFormat();
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().size(), QSize(8, 6));
  const QString written = TQVRTF::WriteRTF(doc);
  EXPECT_TRUE(written.contains(object)) << written.toStdString();
  // And again: a second save keeps it too.
  QTextDocument again;
  TQVRTF::ReadRTF(again, written);
  EXPECT_TRUE(TQVRTF::WriteRTF(again).contains(object));
}

// Word and Writer write each picture twice, the PNG in \*\shppict and an
// older form in \nonshppict: the first shows, the second only when there
// is no first one the reader can show.
TEST(TQVRTF, APictureGivenTwiceShowsOnceAndTheOlderFormOnlyWithoutTheFirst)
{
  // Gives a picture of a single colour as PNG in hex. The colour tells the pictures apart once
  // they are read.
  const auto pngHex = [](QColor aColor) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(aColor);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return QString::fromLatin1(png.toHex());
  };
  // The nested \picprop group holds text such as "abc" that could pass for hex digits. If the
  // reader took it as picture data the PNG would be spoilt and the red picture would not show.
  const QString red = QStringLiteral("{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv abc}}}\\pngblip ") +
                      pngHex(Qt::red) + u'}';
  const QString blue = QStringLiteral("{\\pict\\pngblip ") + pngHex(Qt::blue) + u'}';
  const QString metafile = QStringLiteral("{\\pict\\wmetafile8\\picw4\\pich2 0100090000}");
  // Shown lists the colours expected in document order, so a picture shown twice or in the wrong
  // place fails the comparison. The list is empty for the header case, because pictures in a
  // header stay out of the document.
  const struct
  {
    const char *Name;
    QString Body;
    QList<QRgb> Shown;
  } cases[] = {
      {"both forms", QStringLiteral("{\\*\\shppict%1}{\\nonshppict%2}").arg(red, blue), {QColor(Qt::red).rgb()}},
      {"the first in a form not shown", QStringLiteral("{\\*\\shppict%1}{\\nonshppict%2}").arg(metafile, blue),
       {QColor(Qt::blue).rgb()}},
      {"the older form alone", QStringLiteral("{\\nonshppict%1}").arg(blue), {QColor(Qt::blue).rgb()}},
      {"two pictures of both forms",
       QStringLiteral("{\\*\\shppict%1}{\\nonshppict%3} and {\\*\\shppict%2}{\\nonshppict%3}").arg(red, blue, metafile),
       {QColor(Qt::red).rgb(), QColor(Qt::blue).rgb()}},
      {"in a header", QStringLiteral("{\\header {\\*\\shppict%1}{\\nonshppict%2}}").arg(red, blue), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QTextDocument doc;
    TQVRTF::ReadRTF(doc, QStringLiteral("{\\rtf1\\ansi Text ") + c.Body + QStringLiteral("\\par}"));
    QList<QRgb> shown;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
          const QString name = it.fragment().charFormat().toImageFormat().name();
          // Each test picture is filled with one colour and PNG is lossless, so the first pixel
          // identifies it.
          shown << doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().pixel(0, 0);
        }
    EXPECT_EQ(shown, c.Shown);
  }
}

// A picture in a text Writer itself wrote from a .docx stays through an
// edit and a save, with its size and pixels.
TEST(TQVRTF, APictureFromLibreOfficeIsKeptThroughAnEditAndASave)
{
  QTextDocument doc;
  QString refusal;
  ASSERT_TRUE(TQVRTF::ReadRTF(doc, ReadFile(QStringLiteral("libreoffice-picture.rtf")), refusal)) << refusal.toStdString();
  // Finds the first picture in a document, returns its image and puts its format in aFormat.
  // Without a picture it returns a null image and leaves aFormat as it was, so callers check for
  // null first.
  const auto picture = [](const QTextDocument &aDoc, QTextImageFormat &aFormat) {
    for (QTextBlock b = aDoc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
          aFormat = it.fragment().charFormat().toImageFormat();
          return aDoc.resource(QTextDocument::ImageResource, QUrl(aFormat.name())).value<QImage>();
        }
    return QImage();
  };
  QTextImageFormat format;
  const QImage read = picture(doc, format);
  ASSERT_FALSE(read.isNull()) << Describe(doc).toStdString();
  EXPECT_EQ(read.size(), QSize(8, 6));
  // Opposite corners have different colours, so a flipped or badly decoded picture is caught even
  // if its size is right.
  EXPECT_EQ(QColor(read.pixel(0, 0)), QColor(200, 30, 30));
  EXPECT_EQ(QColor(read.pixel(7, 5)), QColor(30, 30, 200));
  // The display size is four times the 8 by 6 pixels. It must come from the sizes stated in the
  // RTF, as the pixels alone would give 8 by 6.
  EXPECT_EQ(format.width(), 32);
  EXPECT_EQ(format.height(), 24);
  EXPECT_EQ(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 1) << doc.toPlainText().toStdString();
  QTextCursor edit(&doc);
  edit.movePosition(QTextCursor::End);
  edit.insertText(QStringLiteral(" Edited."));
  QTextDocument again;
  ASSERT_TRUE(TQVRTF::ReadRTF(again, TQVRTF::WriteRTF(doc), refusal)) << refusal.toStdString();
  QTextImageFormat againFormat;
  const QImage back = picture(again, againFormat);
  ASSERT_FALSE(back.isNull());
  // QImage's comparison also looks at the pixel format, which decoding may choose differently, so
  // both sides are brought to the same one first.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), read.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(againFormat.width(), 32);
  EXPECT_EQ(againFormat.height(), 24);
  EXPECT_TRUE(again.toPlainText().startsWith(QStringLiteral("Before the picture\n"))) << again.toPlainText().toStdString();
  EXPECT_TRUE(again.toPlainText().endsWith(QStringLiteral("After it Edited.")));
}

// A manual line break (vertical tab) and a form feed typed or pasted as
// plain text are written as the format's own line and page breaks.
TEST(TQVRTF, AManualBreakAndAFormFeedAreWrittenAsBreaks)
{
  QTextDocument doc;
  QTextCursor(&doc).insertText(QStringLiteral("one\u000Btwo\u000Cthree"));
  const QString written = TQVRTF::WriteRTF(doc);
  // The space after \line and \page only ends the control word and is not text. Without it
  // "\linetwo" would read as one unknown word.
  EXPECT_TRUE(written.contains(QStringLiteral("one\\line two\\page three"))) << written.toStdString();
}

// The signature must be the first thing in the text, in upper or lower case. Leading spaces are
// enough to make it plain text, and so is an empty string.
TEST(TQVRTF, IsRTFTextLooksAtTheVeryStart)
{
  EXPECT_TRUE(TQVRTF::IsRTFText(QStringLiteral("{\\rtf1\\ansi x}")));
  EXPECT_TRUE(TQVRTF::IsRTFText(QStringLiteral("{\\RTF1 x}")));
  EXPECT_FALSE(TQVRTF::IsRTFText(QStringLiteral("  {\\rtf1 x}")));
  EXPECT_FALSE(TQVRTF::IsRTFText(QStringLiteral("plain note")));
  EXPECT_FALSE(TQVRTF::IsRTFText(QString()));
}

TEST(TQVRTF, BrokenRTFReadsAsFarAsItGoes)
{
  // Each pair is the broken input and the text that must come out of it. They cover a missing
  // closing brace, surplus ones, a lone backslash, a cut hex escape and a number too large for an
  // int.
  const char *const cases[][2] = {
      {"{\\rtf1 unclosed \\b bold", "unclosed bold"},
      {"{\\rtf1 extra}}} close", "extra close"},
      {"{\\rtf1 dangling \\", "dangling "},
      {"{\\rtf1 half escape \\'4", "half escape "},
      {"{\\rtf1 huge \\fs99999999999999 number}", "huge number"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c[0]);
    // Only the start is compared, cut to the length of the expected text, so whatever the reader
    // makes of the broken tail is left open.
    EXPECT_EQ(RTFToPlainText(QString::fromLatin1(c[0])).toStdString().substr(0, std::strlen(c[1])), c[1]);
  }
}

TEST(TQVRTF, NoteFromPandocShowsReadably)
{
  QTextDocument doc;
  TQVRTF::ReadRTF(doc, ReadFile(QStringLiteral("pandoc-note.rtf")));
  const QString text = doc.toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Call back Mrs. Lindqvist about the renewal offer.\n")))
      << text.toStdString();
  // In this file the bullet and the number are ordinary characters followed by a tab, so they
  // appear in the text itself.
  EXPECT_TRUE(text.contains(QString::fromUtf8("•\tPrice list for 2027\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("2.\tBook the visit\n")));
  // The table is a table; as plain text its rows are lines of cells.
  EXPECT_TRUE(RTFToPlainText(ReadFile(QStringLiteral("pandoc-note.rtf")))
                  .contains(QStringLiteral("Item\tQty\nChairs\t12\nDesks\t4\n")))
      << RTFToPlainText(ReadFile(QStringLiteral("pandoc-note.rtf"))).toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("Straße, Ærøskøbing, Łódź, Ωmega — “quoted” and our site.")));
  const QString described = Describe(doc);
  EXPECT_TRUE(described.contains(QString::fromUtf8("[Mrs.\u00a0Lindqvist|Helvetica 10 b]"))) << described.toStdString();
  EXPECT_TRUE(described.contains(QStringLiteral("[renewal|Helvetica 10 i]")));
  EXPECT_TRUE(described.contains(QStringLiteral("[our site|Helvetica 10 u href=https://example.org/offer]")));
}

TEST(TQVRTF, NoteFromWordPadShowsReadably)
{
  QTextDocument doc;
  TQVRTF::ReadRTF(doc, ReadFile(QStringLiteral("wordpad-note.rtf")));
  const QString described = Describe(doc);
  EXPECT_EQ(doc.toPlainText().toStdString(),
            QString::fromUtf8("Meeting with Jörg on Tuesday, underlined and red and green on yellow.\n"
                              "Привет Łódź\n"
                              "centred €😀\n")
                .toStdString());
  EXPECT_TRUE(described.contains(QString::fromUtf8("[Jörg|Calibri 11 b]"))) << described.toStdString();
  EXPECT_TRUE(described.contains(QStringLiteral("[Tuesday|Calibri 11 i]")));
  EXPECT_TRUE(described.contains(QStringLiteral("[underlined|Calibri 11 u]")));
  // The closing bracket is part of the check: it shows that no underline, background or other
  // attribute from a neighbouring run has spilled into this one.
  EXPECT_TRUE(described.contains(QStringLiteral("[red|Calibri 11 fg=#ff0000]")));
  EXPECT_TRUE(described.contains(QStringLiteral("[green on yellow|Calibri 11 fg=#00b050 bg=#ffff00]")));
  EXPECT_TRUE(described.contains(QStringLiteral("P align=4")));
}

TEST(TQVRTF, NoteFromLibreOfficeShowsReadably)
{
  QTextDocument doc;
  TQVRTF::ReadRTF(doc, ReadFile(QStringLiteral("libreoffice-note.rtf")));
  EXPECT_EQ(RTFToPlainText(ReadFile(QStringLiteral("libreoffice-note.rtf"))).toStdString(),
            QString::fromUtf8("Quarterly review: François agreed to the new terms.\n"
                              "First point\nSecond point\nStep one\nStep two\n"
                              "Product\tPrice\nDesk\t120 €\nEnd.")
                .toStdString());
  const QString described = Describe(doc);
  EXPECT_TRUE(described.contains(QString::fromUtf8("[François|Liberation Serif 12 b]"))) << described.toStdString();
  EXPECT_TRUE(described.contains(QStringLiteral("[new terms|Liberation Serif 12 i fg=#c9211e]")));
  // Item numbers count from 0, so the second point is #1. "Step two" is also #1, which shows that
  // the numbered list is separate and does not go on counting from the bullets.
  EXPECT_TRUE(described.contains(QStringLiteral("list=%1#0:[First point").arg(int(QTextListFormat::ListDisc))));
  EXPECT_TRUE(described.contains(QStringLiteral("list=%1#1:[Second point").arg(int(QTextListFormat::ListDisc))));
  EXPECT_TRUE(described.contains(QStringLiteral("list=%1#1:[Step two").arg(int(QTextListFormat::ListDecimal))));
}

TEST(TQVHunspell, FlagsMisspeltWordsWithTheInstalledDictionary)
{
  TQVHunspell speller(QStringLiteral("en_US"));
  // The later checks mean nothing without a loaded en_US dictionary, so the test stops here if the
  // machine has none.
  ASSERT_TRUE(speller.IsReady());
  EXPECT_TRUE(speller.IsCorrect(QStringLiteral("appointment")));
  EXPECT_FALSE(speller.IsCorrect(QStringLiteral("apointment")));
  EXPECT_TRUE(speller.Suggestions(QStringLiteral("apointment")).contains(QStringLiteral("appointment")));
  speller.IgnoreWord(QStringLiteral("Quorvane"));
  EXPECT_TRUE(speller.IsCorrect(QStringLiteral("Quorvane")));
}

TEST(TQVRTF, RulesAndTablesAreWrittenInTheWordProcessorsForm)
{
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("Before"));
  c.insertBlock();
  QTextBlockFormat rule;
  // A rule is an empty paragraph that carries this property, not a character in the text. The next
  // block therefore gets a fresh format, or it would become a rule too.
  rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
  c.setBlockFormat(rule);
  c.insertBlock(QTextBlockFormat());
  QTextTable *table = c.insertTable(2, 2);
  const char *cells[] = {"Product", "Price", "Desk", "120 \xe2\x82\xac"};
  for (int i = 0; i < 4; ++i)
    table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(QString::fromUtf8(cells[i]));
  // The cell's current format is changed and put back, so its other properties stay as they are.
  QTextCharFormat shaded = table->cellAt(0, 0).format();
  shaded.setBackground(QColor(255, 255, 0));
  table->cellAt(0, 0).setFormat(shaded);
  // insertTable leaves the cursor inside the table. Moving to the end puts "After" in the
  // paragraph that follows it.
  c.movePosition(QTextCursor::End);
  c.insertText(QStringLiteral("After"));

  const QString rtf = TQVRTF::WriteRTF(doc);
  // The \cellx words give the right edge of each column: two equal columns across 9000 end at 4500
  // and 9000. \clcbpat1 refers to the first entry of the colour table, the yellow of the shaded
  // cell.
  for (const char *word : {"\\brdrb", "\\trowd", "\\cellx4500", "\\cellx9000", "\\intbl", "\\cell", "\\row",
                           "\\clcbpat1"})
    EXPECT_TRUE(rtf.contains(QLatin1String(word))) << word << "\n" << rtf.toStdString();
  // Read back, the rule is a rule again and the table a table; as plain
  // text each row is a line of its cells (after the empty paragraph a
  // table always follows).
  QTextDocument back;
  TQVRTF::ReadRTF(back, rtf);
  // Three line ends come before the table: one after "Before", one for the empty rule paragraph
  // and one for the empty paragraph the table follows.
  EXPECT_EQ(TQVRTF::RTFToPlainText(rtf).toStdString(),
            QString::fromUtf8("Before\n\n\nProduct\tPrice\nDesk\t120 \xe2\x82\xac\nAfter").toStdString());
  EXPECT_TRUE(back.firstBlock().next().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  EXPECT_FALSE(back.firstBlock().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

// The cells of the tables a document holds, row by row: "|" between
// cells, "/" between a cell's paragraphs, "-" for a place another cell
// covers.
QStringList tableCells(const QTextDocument &aDoc)
{
  QStringList rows;
  // Walks the top level of the document, where currentFrame() is null for ordinary paragraphs and
  // the cast then gives null too. Tables nested in a cell get no rows of their own.
  for (auto it = aDoc.rootFrame()->begin(); !it.atEnd(); ++it) {
    const auto *table = qobject_cast<QTextTable *>(it.currentFrame());
    if (!table)
      continue;
    for (int r = 0; r < table->rows(); ++r) {
      QStringList cells;
      for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        // For a place inside a merged cell, cellAt() returns the merged cell with its own starting
        // row and column. A mismatch therefore means the place is covered.
        if (cell.row() != r || cell.column() != c) {
          cells << QStringLiteral("-");
          continue;
        }
        QStringList paragraphs;
        for (auto p = cell.begin(); !p.atEnd(); ++p)
          paragraphs << p.currentBlock().text();
        cells << paragraphs.join(u'/');
      }
      rows << cells.join(u'|');
    }
    rows << QStringLiteral("==");
  }
  return rows;
}

// Builds two tables with merges in both directions, a cell of two paragraphs and shading, then
// checks that all of it survives and that further saves change nothing.
TEST(TQVRTF, TablesWrittenReadBackAsTablesWithTheirCellsMergesAndShading)
{
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("Offer"));
  c.insertBlock();
  QTextTable *table = c.insertTable(3, 3);
  table->mergeCells(0, 0, 1, 2); // "Item" over two columns
  table->mergeCells(1, 2, 2, 1); // the note over two rows
  const char *cells[] = {"Item", "", "", "Desk", "2", "", "Chair", "4", ""};
  // Here i / 3 is the row and i % 3 the column. Empty entries are skipped: some are covered by a
  // merge, and the cell at (1, 2) is filled through inCell below.
  for (int i = 0; i < 9; ++i)
    if (*cells[i])
      table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(QString::fromLatin1(cells[i]));
  QTextCursor inCell = table->cellAt(1, 2).firstCursorPosition();
  inCell.insertText(QStringLiteral("oak"));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  inCell.insertBlock();
  inCell.insertText(QStringLiteral("by May"), bold);
  QTextCharFormat shaded = table->cellAt(2, 0).format();
  shaded.setBackground(QColor(0, 128, 255));
  table->cellAt(2, 0).setFormat(shaded);
  c.movePosition(QTextCursor::End);
  c.insertText(QStringLiteral("Thanks"));
  // A second table right after the first paragraph.
  QTextCursor end(&doc);
  end.movePosition(QTextCursor::End);
  end.insertBlock();
  QTextTable *second = end.insertTable(1, 2);
  second->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
  second->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("b"));

  const QStringList expected{QStringLiteral("Item|-|"), QStringLiteral("Desk|2|oak/by May"),
                             QStringLiteral("Chair|4|-"), QStringLiteral("=="), QStringLiteral("a|b"),
                             QStringLiteral("==")};
  // Checks the document as built before anything is written, so that a later mismatch points to
  // the writer or the reader and not to the setup.
  ASSERT_EQ(tableCells(doc), expected);
  const QString rtf = TQVRTF::WriteRTF(doc);
  QTextDocument back;
  TQVRTF::ReadRTF(back, rtf);
  EXPECT_EQ(tableCells(back), expected) << rtf.toStdString();
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
  // Formatting inside a cell and the cell's shading survive.
  QTextTable *read = nullptr;
  for (auto it = back.rootFrame()->begin(); !it.atEnd() && !read; ++it)
    read = qobject_cast<QTextTable *>(it.currentFrame());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->cellAt(2, 0).format().background().color(), QColor(0, 128, 255));
  const QTextBlock byMay = read->cellAt(1, 2).lastCursorPosition().block();
  EXPECT_EQ(byMay.text(), QStringLiteral("by May"));
  EXPECT_EQ(byMay.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  // Written and read again, nothing changes any more.
  const QString again = TQVRTF::WriteRTF(back);
  // Compares the second writing with the third, not with the first. The first read may still
  // settle details, but from then on the text has to stay the same.
  QTextDocument third;
  TQVRTF::ReadRTF(third, again);
  EXPECT_EQ(TQVRTF::WriteRTF(third).toStdString(), again.toStdString());
  EXPECT_EQ(TQVRTF::RTFToPlainText(rtf).toStdString(), QStringLiteral("Offer\n\nItem\t\t\nDesk\t2\toak by May\nChair\t4\t\nThanks\n"
                                                        "\na\tb\n").toStdString());
}

namespace
{

// A PNG that declares its size and holds next to nothing to unpack.
QByteArray PngHeaderOnly(quint32 aWidth, quint32 aHeight)
{
  // The CRC-32 that PNG asks for, worked out bit by bit. It covers a chunk's type and data but not
  // its length, so be() adds the length outside it. With a wrong sum the image reader could reject
  // the file before its size matters.
  const auto crc = [](const QByteArray &aBytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : aBytes) {
      c ^= quint8(ch);
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
  };
  const auto be = [](quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
  };
  // The length 5 is given because the literal contains zero bytes, at which a plain C string would
  // end. Type aside, the chunk holds 4 + 4 + 5 = 13 bytes, the length written in front of it
  // below.
  const QByteArray ihdr = QByteArray("IHDR") + be(aWidth) + be(aHeight) + QByteArray("\x08\x06\x00\x00\x00", 5);
  // qCompress puts a 4-byte length in front of the zlib data, which PNG doesn't have, so mid(4)
  // drops it. The chunk's length below subtracts another 4, as idat also contains its type name.
  const QByteArray idat = QByteArray("IDAT") + qCompress(QByteArray(64, 0)).mid(4);
  const QByteArray iend("IEND");
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr)) + be(idat.size() - 4) + idat +
         be(crc(idat)) + be(0) + iend + be(crc(iend));
}

} // namespace

// Texts made to exhaust the reader (notes and pasted text come from other
// programs) are refused with the limit that stopped them, within a memory
// cap and without a crash; the document is left with nothing of them.
TEST(TQVRTF, HostileTextsAreRefusedWithTheLimitThatStoppedThem)
{
  // Each picture alone stays below what the image reader allows itself.
  const QString bomb = QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(PngHeaderOnly(5000, 5000).toHex()) +
                       u'}';
  // Says is the name of the limit the refusal must mention. The wide table asks for 100000 columns
  // in 1000 rows, 100 million cells from a fairly short text. At 4 bytes a pixel, each 5000 by
  // 5000 picture would unpack to 100 MB, so four of them together run into the limit. The last
  // three cases hold absurd numbers that must be coped with, not refused.
  const struct
  {
    const char *Name;
    QString Text;
    const char *Says; // empty: read, with no refusal
  } cases[] = {
      {"deep", QStringLiteral("{\\rtf1 ") + QString(3000000, u'{') + QStringLiteral("x"), "Deepest Rich Text Nesting"},
      {"wide table",
       QStringLiteral("{\\rtf1 \\trowd") + QStringLiteral("\\cellx1").repeated(100000) +
           QStringLiteral("\\intbl x\\cell\\row").repeated(1000) + u'}',
       "Most Rich Text Table Cells"},
      {"picture bombs", QStringLiteral("{\\rtf1 ") + bomb.repeated(4) + u'}',
       "Largest Rich Text Pictures (MB)"},
      {"huge binary length", QStringLiteral("{\\rtf1 a\\bin2147483647 bc}"), ""},
      {"huge binary length in a picture", QStringLiteral("{\\rtf1 {\\pict\\pngblip\\bin2147483647 ab}}"), ""},
      {"huge unicode values", QStringLiteral("{\\rtf1 \\uc2147483647\\u-2147483648 x\\u2147483647 y}"), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const TQVCappedRun run = QVRunWithMemoryCap(700LL << 20, [&] {
      QTextDocument doc;
      QString refusal;
      const bool read = TQVRTF::ReadRTF(doc, c.Text, refusal);
      // Everything to be checked is packed into one string, the outcome, the message and the size,
      // because only the run's output is examined afterwards. An empty QTextDocument counts one
      // character, its closing paragraph mark.
      return std::string(read ? "read:" : "refused:") + refusal.toStdString() + "|" +
             std::to_string(doc.characterCount());
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    if (*c.Says) {
      // rfind with position 0 tests whether the output starts with this text.
      EXPECT_EQ(run.Output.rfind("refused:The rich text was not read", 0), 0u) << run.Output;
      EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find("raises it"), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find("|1"), std::string::npos) << "the document keeps nothing: " << run.Output;
    } else {
      EXPECT_EQ(run.Output.rfind("read:|", 0), 0u) << run.Output;
    }
  }
  // Where no caller keeps the text, the document shows why it is empty.
  QTextDocument shown;
  // The call without a refusal argument has no other way to report, so the message goes into the
  // document. 2000 open braces are already deeper than the limit allows.
  TQVRTF::ReadRTF(shown, QStringLiteral("{\\rtf1 ") + QString(2000, u'{'));
  EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Deepest Rich Text Nesting"))) << shown.toPlainText().toStdString();
}

// A long note as word processors write it, with tables, a picture and
// nesting of ordinary depth, is read whole.
TEST(TQVRTF, ALargeOrdinaryNoteIsReadWhole)
{
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}");
  // Each paragraph opens five groups and closes them before \par, so the nesting never builds up
  // over the 20000 paragraphs.
  for (int i = 0; i < 20000; ++i)
    rtf += QStringLiteral("{{{\\b{\\i{\\cf1 Paragraph %1}}}}}\\par\n").arg(i);
  // The columns are defined once, and the 300 rows that follow all use them without repeating
  // \trowd.
  rtf += QStringLiteral("\\trowd\\cellx1000\\cellx2000\\cellx3000");
  for (int r = 0; r < 300; ++r)
    rtf += QStringLiteral("\\intbl a%1\\cell b\\cell c\\cell\\row").arg(r);
  // \pard ends the table, so the picture lands in an ordinary paragraph. The goal sizes are in
  // twips, 15 to a pixel at 96 dpi: 960 and 720 give the image's own 64 by 48.
  rtf += QStringLiteral("\\pard{\\pict\\pngblip\\picwgoal960\\pichgoal720 ") + QString::fromLatin1(png.toHex()) +
         QStringLiteral("}\\par end}");
  // Guards the test itself: if the generated text shrank, it would no longer show that the limits
  // leave large ordinary notes alone.
  ASSERT_GT(rtf.size(), 600000);
  QTextDocument doc;
  QString refusal;
  ASSERT_TRUE(TQVRTF::ReadRTF(doc, rtf, refusal)) << refusal.toStdString();
  const QString text = RTFToPlainText(rtf);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Paragraph 0\nParagraph 1\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Paragraph 19999\na0\tb\tc\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("a299\tb\tc")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("end"))) << text.right(40).toStdString();
  // Adds 1 for each fragment in a picture format, so a picture that is lost or shown twice fails
  // the check.
  int images = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      images += it.fragment().charFormat().isImageFormat();
  EXPECT_EQ(images, 1);
}
