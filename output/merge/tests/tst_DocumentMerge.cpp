/*
 * Merges small Word and OpenDocument letters for contacts saved in a database and compares what
 * lands in the merged file with the text, keys and lists expected of it. The contacts are saved
 * first and handed to Run as records of keys, the template is written by a helper or a Python
 * script, and the merged file is then read back by a reader helper, a script or LibreOffice. A
 * template must exist before Run, and Written is asserted before a result file is opened, so a
 * failed merge shows its own message. The tests that measure or limit memory do their merge in a
 * child process and get only a line of text back. The two plain tests at the end need no contacts:
 * they look at new documents, file kinds and the search for LibreOffice.
 */
#include "DocumentMerge.h"
#include "DocumentMergeTestHelpers.h"
#include "ExportEngineFixture.h"
#include "QVExportRun.h"
#include "QVTestMemoryCap.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <iostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The code {*Display Name*} is cut over three runs with different formatting, so a search run by
// run would not find it. The phone stands once alone in its paragraph and once amid other text,
// because a blank value is treated differently in the two places. The bookmark and the drawing
// carry ids that must not repeat once the letter is copied. The text also goes into a byte
// comparison with a stored file, so a change here changes that file too.
const char kLetterDocx[] =
    "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear {*Disp</w:t></w:r><w:r><w:t>lay Na</w:t></w:r>"
    "<w:r><w:t>me*},</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"greet\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
    "<w:p><w:r><w:t>{*Primary Phone*}</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Call {*Primary Phone*} today</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>{*Address*}</w:t></w:r></w:p>"
    "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Logo\"/></wp:inline></w:drawing></w:r></w:p>";

// The same letter cut in another way: one part of the code is in a span, the middle is bare text
// of the paragraph and the end is in a second span. It has neither bookmark nor drawing, so its
// expected text ends with the address, without the empty line that the Word letter shows for its
// picture.
const char kLetterOdt[] = "<text:p text:style-name=\"P1\">Dear <text:span>{*Disp</text:span>lay Na<text:span>me*},"
                          "</text:span></text:p><text:p>{*Primary Phone*}</text:p>"
                          "<text:p>Call {*Primary Phone*} today</text:p><text:p>{*Address*}</text:p>";

// Stops when asked for the given time.
struct TStopAt : IQVExportProgress
{
  // aAsk counts from one, since the counter is raised before it is compared. With 0 no question
  // would be answered with a stop.
  explicit TStopAt(int aAsk) : StopAt(aAsk) {}
  int StopAt;
  int Asked = 0;
  QList<int> Positions;
  void Start(const QString &) override {}
  // Exactly one question gets a yes: with StopAt 2 the answers are no, yes, no. A merge that went
  // on asking after the yes would be told to go on, so it has to act on the first yes it gets.
  bool StopRequested() override { return ++Asked == StopAt; }
  // Keeps the percentages in the order they come, so a test can tell how far the merge had
  // reported before it was stopped.
  void SetPosition(int aPercent) override { Positions << aPercent; }
  void Finish() override {}
};

// Each section of a merged Word document, in order, with the texts of its
// headers and footers; then the number of page breaks. Every part referred
// to must have its content type.
QString SectionHeadersAndFooters(const QString &aDocx)
{
  // The script maps each relationship id to its part and then walks the section properties in
  // document order, so those inside a paragraph come before the final ones of the body. Each
  // section gives one row, its texts joined by a bar, such as "Head Lee, Ann|Tel 555 12". A
  // paragraph with two section properties or a part without a content type trips an assert; the
  // script then ends before the line with the page breaks, so the comparison in the test cannot
  // succeed.
  return QVRunPython(
      QStringLiteral("import sys,zipfile\nimport xml.etree.ElementTree as ET\n"
                     "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                     "RID='{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'\n"
                     "z=zipfile.ZipFile(sys.argv[1])\n"
                     "rels={x.get('Id'):x.get('Target') for x in ET.fromstring(z.read('word/_rels/document.xml.rels'))}\n"
                     "ct=z.read('[Content_Types].xml').decode()\n"
                     "body=ET.fromstring(z.read('word/document.xml')).find(W+'body')\n"
                     "assert all(len(p.findall(W+'sectPr'))<2 for p in body.iter(W+'pPr'))\n"
                     "for s in body.iter(W+'sectPr'):\n"
                     "  row=[]\n"
                     "  for ref in s:\n"
                     "    if ref.tag in (W+'headerReference',W+'footerReference'):\n"
                     "      t=rels[ref.get(RID)]\n"
                     "      assert ('/word/'+t) in ct\n"
                     "      row.append(''.join(x.text or '' for x in ET.fromstring(z.read('word/'+t)).iter(W+'t')))\n"
                     "  print('|'.join(row))\n"
                     "print('page breaks:',sum(1 for b in body.iter(W+'br') if b.get(W+'type')=='page'))\n"),
      {aDocx});
}

// Adds to the engine fixture the making of contacts and the reading of printed pages. Contacts are
// saved before a merge and passed on as records: the first number is the contact's key, the second
// the key of an opportunity, with -1 where the merge is for the contact alone.
class DocumentMerge : public ExportOnEngine
{
protected:
  // The text of each page of aDocument as LibreOffice prints it.
  QStringList PdfPages(const QString &aDocument)
  {
    // Two programs run one after the other: LibreOffice writes a PDF into the test's folder, then
    // pdftotext prints its text. The profile inside that folder keeps this LibreOffice apart from
    // one the user may have open, whose profile would be locked. Callers make sure beforehand that
    // OfficeProgram gives a path.
    QProcess convert;
    convert.start(TQVDocumentMerge::OfficeProgram(),
                  {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("lo-profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                   QStringLiteral("--outdir"), Path(QString()), aDocument});
    // The wait gives false when the time of three minutes runs out and also when the program could
    // not start. The empty list then fails the caller's check of the page count, before a page is
    // indexed.
    if (!convert.waitForFinished(180000))
      return {};
    QProcess text;
    // LibreOffice names the PDF after the document with only the last suffix replaced, so
    // head-out.docx becomes head-out.pdf, which is what completeBaseName rebuilds. The lone dash
    // sends the text to standard output instead of a file.
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), Path(QFileInfo(aDocument).completeBaseName() + QStringLiteral(".pdf")),
                QStringLiteral("-")});
    if (!text.waitForFinished(60000))
      return {};
    // pdftotext ends each page with a form feed, so a plain split would leave an empty piece after
    // the last page, which is skipped here. Two form feeds in a row are skipped likewise: a page
    // without any text is not counted.
    return QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  }
  // Saves one active person and returns the key that goes into a merge record. An empty phone or
  // address adds no entry at all, which is how the tests get blank fields.
  int Person(const QString &aName, const QString &aPhone, const QString &aAddress)
  {
    TQVPersonData p;
    p.SetDisplayName(aName);
    p.SetActive(true);
    if (!aPhone.isEmpty()) {
      TQVPhone *phone = p.Phones()->New();
      phone->SetDescription(QStringLiteral("Office"));
      phone->SetPhoneNum(aPhone);
      // An entry in the list is not enough: the letter asks for {*Primary Phone*}, so the new
      // phone is also named as the primary one. The address below is treated in the same way.
      p.Phones()->SetPrimPhone(phone);
    }
    if (!aAddress.isEmpty()) {
      TQVAddress *a = p.Addresses()->New();
      a->SetDescription(QStringLiteral("Home"));
      // The text is passed on as it comes, with its line breaks, blanks and tabs. The tests of
      // line breaks and of white space depend on this helper changing nothing.
      a->SetAddr(aAddress);
      p.Addresses()->SetPrimAddress(a);
    }
    return Save(p);
  }
  // Three persons, the second without phone and address.
  QList<TQVMergeRecord> Group()
  {
    // The braces are evaluated from left to right, so the contacts are saved in the order Ann,
    // Bob, Cy. Each call saves three more contacts, so a test that compares keys calls this once
    // and keeps the list. Ann has a comma in her name and a CR LF in her address, and Bob has two
    // blank fields. The names and values also stand in the stored reference files.
    return {{Person(QStringLiteral("Lee, Ann"), QStringLiteral("555 12"), QStringLiteral("A\r\nB")), -1},
            {Person(QStringLiteral("Bob"), QString(), QString()), -1},
            {Person(QStringLiteral("Cy"), QStringLiteral("040 1"), QStringLiteral("Main St")), -1}};
  }
};

TEST_P(DocumentMerge, AGroupOfThreeGivesThreeCopiesWithTwoPageBreaksInWord)
{
  // The template has the suffix of a Word template while the result is to be an ordinary document,
  // so this run also covers the change from .dotx to .docx.
  const QString tmpl = Path(QStringLiteral("Letter.dotx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QString::fromLatin1(kLetterDocx)), QString());
  const QList<TQVMergeRecord> group = Group();
  TQVDocumentMerge merge(*fFiller);
  // The name depends on what lies in the folder at the time of the call. It is therefore asked for
  // once, before the merge, and kept: after the file is written the same question gives "Letter
  // (merged)1.docx".
  const QString out = TQVDocumentMerge::ResultPath(tmpl, fDir.path());
  EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("Letter (merged).docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.Copies, 3);
  EXPECT_EQ(r.MergedKeys.size(), 3);
  ASSERT_EQ(r.Blanks.size(), 1); // once, however many fields were blank
  EXPECT_EQ(r.Blanks[0].NAKey, group[1].NAKey);
  // Records are numbered from one for the user: Bob is group[1] and has the number 2.
  EXPECT_EQ(r.Blanks[0].MergeNum, 2);
  EXPECT_EQ(r.Blanks[0].DisplayText, QStringLiteral("Bob"));
  // The entry names every field that was blank, each once.
  QStringList blankFields = r.Blanks[0].Fields;
  // Sorted first, so the check does not depend on the order in which the merge met the two blank
  // fields.
  blankFields.sort();
  EXPECT_EQ(blankFields, QStringList({QStringLiteral("{*Address*}"), QStringLiteral("{*Primary Phone*}")}));
  // Three copies need two breaks, each at the start of a later copy. Bob's phone and address
  // paragraphs hold nothing but a blank code and vanish, while "Call  today" keeps its own text
  // with both blanks around the empty value. The empty line in each copy is the paragraph of the
  // drawing. The ids are different in every copy, and one section is enough for all three since no
  // header holds a code.
  EXPECT_EQ(QVReadDocx(out).toStdString(), "[b]Dear Lee, Ann,\n"
                                           "555 12\n"
                                           "Call 555 12 today\n"
                                           "A<br>B\n"
                                           "\n"
                                           "<page>[b]Dear Bob,\n"
                                           "Call  today\n"
                                           "\n"
                                           "<page>[b]Dear Cy,\n"
                                           "040 1\n"
                                           "Call 040 1 today\n"
                                           "Main St\n"
                                           "\n"
                                           "bookmarks:0,1,2\n"
                                           "drawings:1,3,5\n"
                                           "document\n"
                                           "sectPr:1\n");
  // A second run beside the first gets a name of its own.
  EXPECT_EQ(QFileInfo(TQVDocumentMerge::ResultPath(tmpl, fDir.path())).fileName(),
            QStringLiteral("Letter (merged)1.docx"));
}

// The expected lines match the Word letter apart from what only Word's letter holds. The second
// half merges another template with the same object, into a result of its own.
TEST_P(DocumentMerge, TheSameLetterInOpenDocument)
{
  const QString tmpl = Path(QStringLiteral("Letter.odt"));
  ASSERT_EQ(QVWriteOdt(tmpl, QString::fromLatin1(kLetterOdt)), QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = TQVDocumentMerge::ResultPath(tmpl, fDir.path());
  const TQVMergeResult r = merge.Run(tmpl, Group(), mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  ASSERT_EQ(r.Blanks.size(), 1);
  EXPECT_EQ(r.Blanks[0].MergeNum, 2);
  EXPECT_TRUE(out.endsWith(QLatin1String(".odt")));
  EXPECT_EQ(QVReadOdt(out).toStdString(), "Dear Lee, Ann,\n"
                                          "555 12\n"
                                          "Call 555 12 today\n"
                                          "A<br>B\n"
                                          "<page>Dear Bob,\n"
                                          "Call  today\n"
                                          "<page>Dear Cy,\n"
                                          "040 1\n"
                                          "Call 040 1 today\n"
                                          "Main St\n"
                                          "mimetype first stored\n");

  // OpenDocument collapses white space: a value keeps its blanks and tabs.
  const int spaced = Person(QStringLiteral("Two  blanks\tand   three"), QString(), QString());
  const QString plain = Path(QStringLiteral("Plain.odt"));
  ASSERT_EQ(QVWriteOdt(plain, QStringLiteral("<text:p>[{*Display Name*}]</text:p>")), QString());
  const TQVMergeResult s = merge.Run(plain, {{spaced, -1}}, mtContact, Path(QStringLiteral("s.odt")), nullptr);
  ASSERT_TRUE(s.Written) << s.Error.toStdString();
  // Only the first line is compared: the reader adds lines of its own after the paragraphs, such
  // as the one about the mimetype.
  EXPECT_EQ(QVReadOdt(Path(QStringLiteral("s.odt"))).section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("[Two  blanks\tand   three]"));
  // The reader has already turned the markup back into blanks, so the stored XML is looked at as
  // well. Of the three blanks before "three" the first stays an ordinary character and the other
  // two are written as one element with the count 2.
  EXPECT_TRUE(QVRunPython(QStringLiteral("import sys,zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read('content.xml')."
                                         "decode())"),
                          {Path(QStringLiteral("s.odt"))})
                  .contains(QLatin1String("<text:s text:c=\"2\"/>")));
}

// Parts of a letter without codes (a letterhead first, a closing line) are
// the same in every copy, and the page break before a copy still goes into
// its first paragraph, also when that paragraph holds no code.
TEST_P(DocumentMerge, ALetterheadWithoutCodesStartsEveryCopyAfterItsPageBreak)
{
  // One row for each format. The text is read as Latin-1, so a body or an expected text with other
  // letters would need another conversion in the loop.
  struct TCase
  {
    const char *File;
    const char *Body;
    const char *Expected;
  };
  // Only the middle paragraph holds a code. The first one is centred in Word and has a named style
  // in OpenDocument, so the break has to join formatting that is already there. The closing line
  // of the Word letter ends with an empty text element, which must neither get lost in the copying
  // nor add anything to the line.
  const TCase cases[] = {
      {"Head.docx",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>Quorvane Ltd</w:t></w:r></w:p>"
       "<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p><w:p><w:r><w:t>Kind regards</w:t></w:r><w:r><w:t/></w:r></w:p>",
       "Quorvane Ltd\nLee, Ann\nKind regards\n<page>Quorvane Ltd\nBob\nKind regards\n<page>Quorvane Ltd\nCy\n"
       "Kind regards\n"},
      {"Head.odt",
       "<text:p text:style-name=\"P1\">Quorvane Ltd</text:p><text:p>{*Display Name*}</text:p>"
       "<text:p>Kind regards</text:p>",
       "Quorvane Ltd\nLee, Ann\nKind regards\n<page>Quorvane Ltd\nBob\nKind regards\n<page>Quorvane Ltd\nCy\n"
       "Kind regards\n"},
  };
  // Saved once before the loop, so both formats are merged for the same three contacts.
  const QList<TQVMergeRecord> group = Group();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    const QString tmpl = Path(QString::fromLatin1(c.File));
    const bool odt = tmpl.endsWith(QLatin1String(".odt"));
    // The suffix chooses the writer here and the matching reader further down. Both helpers for
    // writing return an empty text when the template was made.
    ASSERT_EQ(odt ? QVWriteOdt(tmpl, QString::fromLatin1(c.Body)) : QVWriteDocx(tmpl, QString::fromLatin1(c.Body)),
              QString());
    TQVDocumentMerge merge(*fFiller);
    const QString out = Path(QStringLiteral("out-") + QString::fromLatin1(c.File));
    const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_EQ(r.Copies, 3);
    const QString text = odt ? QVReadOdt(out) : QVReadDocx(out);
    // Cuts off the lines the reader adds after the paragraphs, which start with a different word
    // for each format. Were that word missing, indexOf would give -1 and left would return the
    // whole text, so the comparison would fail and not pass by accident.
    EXPECT_EQ(text.left(text.indexOf(odt ? QLatin1String("mimetype") : QLatin1String("bookmarks:"))).toStdString(),
              c.Expected);
  }
}

TEST_P(DocumentMerge, ValuesGoInAsPlainTextWhateverTheyHold)
{
  // Word's replacement syntax and XML's markup mean nothing in a value;
  // characters XML cannot hold are dropped; a value holding another code
  // is not merged again; no length limit applies. A stored field holds at
  // most 254 characters, so eight of them make a 2,000-character line.
  const QString name = QStringLiteral("<R&D> ^p \"x\" ").repeated(18) + QStringLiteral("{*City*}\x07 Zoë 😀");
  // The name above has 18 times 13 characters, 234, and a tail of 16, with the smiley counted as
  // two, which makes 250. That keeps it below the limit of 254 for a stored field.
  TQVPersonData p;
  p.SetDisplayName(name);
  p.SetActive(true);
  TQVAddress *a = p.Addresses()->New();
  a->SetDescription(QStringLiteral("Home"));
  // Seven characters 36 times make 252, and the digit added to each field makes 253. The digit
  // tells the fields apart, so two values in each other's place would show. The piece "&amp;" has
  // to come back as these five characters and not as a single ampersand.
  const QString filler = QStringLiteral("^l&amp;").repeated(36);
  const QString fields[] = {filler + QStringLiteral("1"), filler + QStringLiteral("2"), filler + QStringLiteral("3"),
                            filler + QStringLiteral("4"), filler + QStringLiteral("5"), filler + QStringLiteral("6"),
                            filler + QStringLiteral("7")};
  a->SetAddr(fields[0]);
  a->SetCity(fields[1]);
  a->SetState(fields[2]);
  a->SetZip(fields[3]);
  a->SetCountry(fields[4]);
  a->SetUrl(fields[5]);
  p.SetFirstName(QStringLiteral("Ann"));
  const int key = Save(p);
  const QString tmpl = Path(QStringLiteral("Plain.docx"));
  // The first paragraph shows the name by itself. The second has eight codes side by side in one
  // run, so each value has to go in at the right place although those before it have made the text
  // much longer.
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p><w:p><w:r><w:t>"
                                             "{*Address*}{*City*}{*State*}{*Postal Code*}{*Country*}{*Web Site*}"
                                             "{*Display Name*}{*Display Name*}</w:t></w:r></w:p>")),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const TQVMergeResult r = merge.Run(tmpl, {{key, -1}}, mtContact, Path(QStringLiteral("p.docx")), nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  QString expected = name;
  // The control character 7 is not allowed in XML, so it is the one character that may be missing.
  // The {*City*} inside the name stays in the expected text as it is, although the contact has a
  // city that could have been put in.
  expected.remove(QChar(0x07));
  const QStringList lines = QVReadDocx(Path(QStringLiteral("p.docx"))).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], expected);
  // Six fields of 253 characters and the name twice at 249 make 2,016, so the check for 2,000
  // below holds only if nothing was cut off.
  EXPECT_EQ(lines[1], fields[0] + fields[1] + fields[2] + fields[3] + fields[4] + fields[5] + expected + expected);
  EXPECT_GE(lines[1].size(), 2000);
  EXPECT_TRUE(r.Blanks.isEmpty());
}

TEST_P(DocumentMerge, EveryKindOfStoredLineBreakIsOneBreakInBothFormats)
{
  // Addresses typed in the contact window hold CR LF; those imported from
  // a spreadsheet or a text file hold bare LF, and some old ones bare CR.
  const struct
  {
    // Both texts are UTF-8 and are converted as such, since one row holds Japanese letters and a
    // smiley. The rows with doubled breaks make sure that CR LF CR LF counts as two breaks, not
    // four and not one, and "B  " that blanks at the end of a value stay.
    const char *Stored;
    const char *Read;
  } cases[] = {
      {"Hauptstr. 12\nHof 2", "Hauptstr. 12<br>Hof 2"},
      {"Hauptstr. 12\r\nHof 2", "Hauptstr. 12<br>Hof 2"},
      {"Hauptstr. 12\rHof 2", "Hauptstr. 12<br>Hof 2"},
      {"A\n\nB", "A<br><br>B"},
      {"A\r\n\r\nB  ", "A<br><br>B  "},
      {"<R&D>\nGroß 😀\n東京都", "<R&D><br>Groß 😀<br>東京都"},
      // A word processor's manual line break and its page break.
      {"Hof 2\vHaus B", "Hof 2<br>Haus B"},
      {"Seite 1\fSeite 2", "Seite 1<br>Seite 2"},
  };
  // Each row gets a contact of its own and the records keep the order of the rows. With a template
  // of a single paragraph, line i of the merged text then belongs to row i.
  QList<TQVMergeRecord> records;
  for (const auto &c : cases)
    records << TQVMergeRecord{Person(QStringLiteral("P"), QString(), QString::fromUtf8(c.Stored)), -1};
  const QString docx = Path(QStringLiteral("Lines.docx"));
  const QString odt = Path(QStringLiteral("Lines.odt"));
  ASSERT_EQ(QVWriteDocx(docx, QStringLiteral("<w:p><w:r><w:t>{*Address*}</w:t></w:r></w:p>")), QString());
  ASSERT_EQ(QVWriteOdt(odt, QStringLiteral("<text:p>{*Address*}</text:p>")), QString());
  for (const QString &tmpl : {docx, odt}) {
    SCOPED_TRACE(tmpl.toStdString());
    // The result takes the suffix of its template, so the two formats write to different files.
    const QString out = Path(QStringLiteral("merged.") + QFileInfo(tmpl).suffix());
    TQVDocumentMerge merge(*fFiller);
    const TQVMergeResult r = merge.Run(tmpl, records, mtContact, out, nullptr);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    QStringList lines = (tmpl == docx ? QVReadDocx(out) : QVReadOdt(out)).split(QLatin1Char('\n'));
    // Each copy after the first starts with the mark of its page break. It is removed here so that
    // all rows can be compared in the same way.
    for (QString &l : lines)
      l.remove(QStringLiteral("<page>"));
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].Stored);
      // Guards the index below. The reader adds lines after the paragraphs, so the number of lines
      // alone does not prove that every contact got a copy; the comparison of each line does.
      ASSERT_GT(lines.size(), qsizetype(i));
      EXPECT_EQ(lines[qsizetype(i)], QString::fromUtf8(cases[i].Read));
    }
  }
}

TEST_P(DocumentMerge, TextBoxesAreMergedAndCodesLeftAsWrittenAreListed)
{
  // The list is kept because its keys and its size are compared with the result further down.
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Boxes.docx"));
  // A misspelt code in the body, a code in a text box, one in the header.
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral(
                                  "<w:p><w:r><w:t xml:space=\"preserve\">For {*Organization*} {*Renamed|x*}</w:t></w:r></w:p>"
                                  "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox>"
                                  "<w:txbxContent><w:p><w:r><w:t>Box {*Display Name*}</w:t></w:r></w:p></w:txbxContent>"
                                  "</v:textbox></v:shape></w:pict></w:r></w:p>")),
            QString());
  // Adds a header to the finished package, with its code cut over two runs. The script adds no
  // relationship for it and the body does not refer to it, so no copy uses this header. Its
  // {*City*} is a code the merge knows, yet it stays as written and has to be reported.
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\n"
                                       "z=zipfile.ZipFile(sys.argv[1],'a')\n"
                                       "z.writestr('word/header1.xml','<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/"
                                       "wordprocessingml/2006/main\"><w:p><w:r><w:t>{*Ci</w:t></w:r><w:r><w:t>ty*}"
                                       "</w:t></w:r></w:p></w:hdr>')\n"
                                       "z.close()\n"),
                        {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("boxes-out.docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // Two lists are kept apart: UnknownCodes has the codes in the letter for which there is no
  // field, UnmergedCodes those left standing in a part that was not merged. {*City*} therefore
  // appears only in the second one, put together from its two runs.
  EXPECT_EQ(r.UnknownCodes, (QStringList{QStringLiteral("{*Organization*}"), QStringLiteral("{*Renamed|x*}")}));
  // The unknown codes stand in every copy, so every record has an entry, with the number counted
  // from one and the name for display.
  ASSERT_EQ(r.Unknown.size(), group.size());
  EXPECT_EQ(r.Unknown[0].NAKey, group[0].NAKey);
  EXPECT_EQ(r.Unknown[0].DisplayText, QStringLiteral("Lee, Ann"));
  EXPECT_EQ(r.Unknown[2].MergeNum, 3);
  EXPECT_EQ(r.UnmergedCodes, QStringList{QStringLiteral("{*City*}")});
  // The stored XML is searched here, so that a name counts wherever it stands, including inside
  // the text box.
  const QString xml = QVRunPython(
      QStringLiteral("import sys,zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode())\n"),
      {out});
  for (const char *name : {"Box Lee, Ann", "Box Bob", "Box Cy"})
    EXPECT_TRUE(xml.contains(QString::fromLatin1(name))) << name;
  // In this template the code occurs only in the text box, so one left over would mean the box was
  // copied but not merged.
  EXPECT_FALSE(xml.contains(QStringLiteral("{*Display Name*}")));

  // A footnote and a frame of OpenDocument sit inside the paragraph too.
  const QString odt = Path(QStringLiteral("Notes.odt"));
  // The code is in a paragraph that itself lies inside a note inside a paragraph, so the merge has
  // to go further down than the paragraphs of the body.
  ASSERT_EQ(QVWriteOdt(odt, QStringLiteral("<text:p>See<text:note text:id=\"n1\" text:note-class=\"footnote\">"
                                           "<text:note-citation>1</text:note-citation><text:note-body><text:p>"
                                           "{*Display Name*}</text:p></text:note-body></text:note></text:p>")),
            QString());
  const QString odtOut = Path(QStringLiteral("notes-out.odt"));
  const TQVMergeResult o = merge.Run(odt, group, mtContact, odtOut, nullptr);
  ASSERT_TRUE(o.Written) << o.Error.toStdString();
  // The same object reported two unknown codes for the Word letter just before. An empty list here
  // shows that they do not carry over to the next run.
  EXPECT_TRUE(o.UnknownCodes.isEmpty());
  const QString content = QVRunPython(
      QStringLiteral("import sys,zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('content.xml').decode())\n"),
      {odtOut});
  EXPECT_TRUE(content.contains(QStringLiteral("Lee, Ann"))) << content.toStdString();
  EXPECT_FALSE(content.contains(QStringLiteral("{*Display Name*}")));
}

TEST_P(DocumentMerge, EachCopyGetsItsOwnMergedHeaderAndFooterInWord)
{
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Head.docx"));
  // The package is written by hand because a header works only if three things agree: the section
  // refers to rId7, the relationships lead from rId7 to header1.xml, and the content types list
  // that part. The footer does the same with rId8. Changing one of the names means changing all
  // three places.
  ASSERT_EQ(QVRunPython(
                QStringLiteral(
                    "import sys,zipfile\n"
                    "W='xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"'\n"
                    "R='http://schemas.openxmlformats.org/officeDocument/2006/relationships/'\n"
                    "T='application/vnd.openxmlformats-officedocument.wordprocessingml.'\n"
                    "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                    "z.writestr('[Content_Types].xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                    "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\"'+T+"
                    "'document.main+xml\"/><Override PartName=\"/word/header1.xml\" ContentType=\"'+T+'header+xml\"/>"
                    "<Override PartName=\"/word/footer1.xml\" ContentType=\"'+T+'footer+xml\"/></Types>')\n"
                    "z.writestr('_rels/.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                    "Type=\"'+R+'officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
                    "z.writestr('word/_rels/document.xml.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId7\" "
                    "Type=\"'+R+'header\" Target=\"header1.xml\"/><Relationship Id=\"rId8\" Type=\"'+R+'footer\" "
                    "Target=\"footer1.xml\"/></Relationships>')\n"
                    "z.writestr('word/header1.xml','<w:hdr '+W+'><w:p><w:r><w:t xml:space=\"preserve\">Head "
                    "{*Display Name*}</w:t></w:r></w:p></w:hdr>')\n"
                    "z.writestr('word/footer1.xml','<w:ftr '+W+'><w:p><w:r><w:t xml:space=\"preserve\">Tel "
                    "{*Primary Phone*}</w:t></w:r></w:p></w:ftr>')\n"
                    "z.writestr('word/document.xml','<w:document '+W+'><w:body><w:p><w:r><w:t>Dear {*Display "
                    "Name*},</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
                    "<w:footerReference w:type=\"default\" r:id=\"rId8\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                    "</w:sectPr></w:body></w:document>')\n"
                    "z.close()\n"),
                {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("head-out.docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_TRUE(r.UnmergedCodes.isEmpty());
  // Word ties headers to sections, so three different headers need three sections. A section
  // starts on a new page by itself, hence no page breaks: one more would give an empty page. Bob
  // has no phone, and his footer keeps its own text "Tel " with nothing after it.
  EXPECT_EQ(SectionHeadersAndFooters(out), QStringLiteral("Head Lee, Ann|Tel 555 12\nHead Bob|Tel \nHead Cy|Tel 040 1\npage breaks: 0\n"));

  // LibreOffice shows each letter on its own page under its own header.
  if (TQVDocumentMerge::OfficeProgram().isEmpty())
    GTEST_SKIP() << "LibreOffice is not installed";
  // The skip above leaves the test, so PdfPages is not called without a program. The checks on the
  // package have run by then and count on every machine.
  const QStringList pages = PdfPages(out);
  ASSERT_EQ(pages.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The names follow the order of Group, so page i has to belong to record i. Head and body are
    // looked for on the same page, which shows that no header slipped to a neighbour.
    const QString name = i == 0 ? QStringLiteral("Lee, Ann") : i == 1 ? QStringLiteral("Bob") : QStringLiteral("Cy");
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Head ") + name)) << pages[i].toStdString();
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Dear ") + name)) << pages[i].toStdString();
  }
}

TEST_P(DocumentMerge, EverySectionOfAWordCopyGetsItsOwnMergedHeaders)
{
  const QList<TQVMergeRecord> group = Group();
  // Ann and Cy are taken because both have a phone, which the header of the last section shows.
  // With Bob that header would be just "Last ".
  const QList<TQVMergeRecord> two{group[0], group[2]};
  // The first section has a header of its own with a code; both share a
  // footer without one; the final section's header holds another code.
  // The paragraph that ends the first section comes first or last.
  const QString make = QStringLiteral(
      "import sys,zipfile\n"
      "W='xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"'\n"
      "R='http://schemas.openxmlformats.org/officeDocument/2006/relationships/'\n"
      "T='application/vnd.openxmlformats-officedocument.wordprocessingml.'\n"
      "parts=[('rId7','header','header1.xml','hdr','First {*Display Name*}'),"
      "('rId8','header','header2.xml','hdr','Last {*Primary Phone*}'),"
      "('rId9','footer','footer1.xml','ftr','Page')]\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "z.writestr('[Content_Types].xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\"'+T+"
      "'document.main+xml\"/>'+''.join('<Override PartName=\"/word/%s\" ContentType=\"%s%s+xml\"/>'%"
      "(p[2],T,p[1]) for p in parts)+'</Types>')\n"
      "z.writestr('_rels/.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"'+R+'officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
      "z.writestr('word/_rels/document.xml.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'+''.join("
      "'<Relationship Id=\"%s\" Type=\"%s%s\" Target=\"%s\"/>'%(p[0],R,p[1],p[2]) for p in parts)+"
      "'</Relationships>')\n"
      "for p in parts:\n"
      "  z.writestr('word/'+p[2],'<w:%s '%p[3]+W+'><w:p><w:r><w:t xml:space=\"preserve\">%s</w:t></w:r>"
      "</w:p></w:%s>'%(p[4],p[3]))\n"
      "cover='<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rId9\"/></w:sectPr></w:pPr><w:r><w:t>Cover"
      "</w:t></w:r></w:p>'\n"
      "dear='<w:p><w:r><w:t>Dear {*Display Name*},</w:t></w:r></w:p>'\n"
      "z.writestr('word/document.xml','<w:document '+W+'><w:body>'+(cover+dear if sys.argv[2]=='first' "
      "else dear+cover)+'<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"rId9\"/></w:sectPr></w:body></w:document>')\n"
      "z.close()\n");
  const QString tmpl = Path(QStringLiteral("Sections.docx"));
  // The second argument tells the script where the cover paragraph goes. In Word the properties of
  // a section stand in its last paragraph, so with "first" the first section is the cover alone
  // and the greeting falls into the second one.
  ASSERT_EQ(QVRunPython(make, {tmpl, QStringLiteral("first")}), QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("sections-out.docx"));
  const TQVMergeResult r = merge.Run(tmpl, two, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.Copies, 2);
  EXPECT_TRUE(r.UnmergedCodes.isEmpty()) << r.UnmergedCodes.join(QLatin1Char(' ')).toStdString();
  // Two sections for each of two copies make four rows. The header changes from row to row, while
  // the footer without a code reads the same in all of them.
  const QString expected = QStringLiteral("First Lee, Ann|Page\nLast 555 12|Page\n"
                                          "First Cy|Page\nLast 040 1|Page\npage breaks: 0\n");
  EXPECT_EQ(SectionHeadersAndFooters(out), expected);
  // The script above reads only headers and footers. This count makes sure that the body was
  // copied once for each contact as well.
  EXPECT_EQ(QVReadDocx(out).count(QStringLiteral("Dear ")), 2);

  // A template whose last paragraph ends the first section: each copy's
  // final section gets a paragraph of its own to end in.
  const QString lastTmpl = Path(QStringLiteral("SectionLast.docx"));
  ASSERT_EQ(QVRunPython(make, {lastTmpl, QStringLiteral("last")}), QString());
  const QString lastOut = Path(QStringLiteral("section-last-out.docx"));
  const TQVMergeResult l = merge.Run(lastTmpl, two, mtContact, lastOut, nullptr);
  ASSERT_TRUE(l.Written) << l.Error.toStdString();
  EXPECT_TRUE(l.UnmergedCodes.isEmpty());
  // The same text is expected although cover and greeting changed places, since the script lists
  // sections in order and does not look at what the body says in them.
  EXPECT_EQ(SectionHeadersAndFooters(lastOut), expected);

  // LibreOffice prints each section on a page of its own under its header.
  if (TQVDocumentMerge::OfficeProgram().isEmpty())
    GTEST_SKIP() << "LibreOffice is not installed";
  const QStringList pages = PdfPages(out);
  // The pages run through both sections of Ann and then both of Cy. Even positions are covers and
  // odd ones greetings, which the remainder in the loop below relies on.
  const QStringList heads{QStringLiteral("First Lee, Ann"), QStringLiteral("Last 555 12"), QStringLiteral("First Cy"),
                          QStringLiteral("Last 040 1")};
  ASSERT_EQ(pages.size(), heads.size());
  for (int i = 0; i < heads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(pages[i].contains(heads[i])) << pages[i].toStdString();
    EXPECT_TRUE(pages[i].contains(i % 2 ? QStringLiteral("Dear ") : QStringLiteral("Cover"))) << pages[i].toStdString();
  }
}

TEST_P(DocumentMerge, EachCopyRefersToMergedFootnotesOfItsOwnInWord)
{
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Notes.docx"));
  // The paragraph itself holds no code at all; only the note it refers to does. The reference
  // still has to change in each copy, so the paragraph cannot simply be repeated as it is.
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>Offer</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/>"
                                             "</w:r><w:r><w:t>and more</w:t></w:r><w:r><w:footnoteReference "
                                             "w:id=\"2\"/></w:r></w:p>")),
            QString());
  // Of the three notes the separator is not referred to by the letter, the first has a code and
  // the second is the same for everyone. Each kind is expected to be handled differently in the
  // result.
  ASSERT_EQ(QVRunPython(QStringLiteral(
                            "import sys,zipfile\n"
                            "z=zipfile.ZipFile(sys.argv[1],'a')\n"
                            "z.writestr('word/footnotes.xml','<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/"
                            "wordprocessingml/2006/main\"><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r>"
                            "<w:separator/></w:r></w:p></w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:t>For "
                            "{*Display Name*}</w:t></w:r></w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:t>"
                            "Fixed</w:t></w:r></w:p></w:footnote></w:footnotes>')\n"
                            "z.close()\n"),
                        {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("notes-out.docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_TRUE(r.UnmergedCodes.isEmpty());
  // The notes each copy refers to, in order; then every note the part holds.
  const QString read = QVRunPython(
      QStringLiteral("import sys,zipfile\nimport xml.etree.ElementTree as ET\n"
                     "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                     "z=zipfile.ZipFile(sys.argv[1])\n"
                     "notes={n.get(W+'id'):''.join(t.text or '' for t in n.iter(W+'t')) for n in "
                     "ET.fromstring(z.read('word/footnotes.xml'))}\n"
                     "body=ET.fromstring(z.read('word/document.xml')).find(W+'body')\n"
                     "print('|'.join(notes[r.get(W+'id')] for r in body.iter(W+'footnoteReference')))\n"
                     "print(','.join(sorted(notes)))\n"),
      {out});
  // Six references lead to four different texts, and with the separator that makes the five notes
  // listed. So each copy has a merged note of its own, while the three copies share the single
  // "Fixed" one. No note with an open code is left, and the ids are sorted as text, which puts -1
  // first.
  EXPECT_EQ(read, QStringLiteral("For Lee, Ann|Fixed|For Bob|Fixed|For Cy|Fixed\n-1,2,3,4,5\n"));
}

TEST_P(DocumentMerge, EachCopyGetsAMasterPageWithItsOwnHeaderInOpenDocument)
{
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Head.odt"));
  // Both paragraphs of the letter matter: only the first of a copy may start a new page style,
  // while "Yours" has to follow on the same page.
  ASSERT_EQ(QVWriteOdt(tmpl, QStringLiteral("<text:p text:style-name=\"P1\">Dear {*Display Name*},</text:p>"
                                            "<text:p>Yours</text:p>")),
            QString());
  // In OpenDocument a header belongs to a master page, and a paragraph moves to another one
  // through its style. A header for each copy therefore takes a master page and a paragraph style
  // for each copy. The master page named Other is there to be left alone.
  ASSERT_EQ(QVRunPython(QStringLiteral(
                            "import sys,zipfile\n"
                            "z=zipfile.ZipFile(sys.argv[1],'a')\n"
                            "z.writestr('styles.xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
                            "<office:master-styles><style:master-page style:name=\"Standard\"><style:header><text:p>"
                            "Head {*Display Name*}</text:p></style:header><style:footer><text:p>Tel {*Primary Phone*}"
                            "</text:p></style:footer></style:master-page><style:master-page style:name=\"Other\">"
                            "<style:header><text:p>{*City*}</text:p></style:header></style:master-page>"
                            "</office:master-styles>"
                            "</office:document-styles>')\n"
                            "z.close()\n"),
                        {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("head-out.odt"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // A page style the letter does not use keeps its codes, and says so.
  EXPECT_EQ(r.UnmergedCodes, QStringList{QStringLiteral("{*City*}")});
  // Each paragraph that starts a master page: its text, then the page's
  // header and footer.
  const QString read = QVRunPython(
      QStringLiteral("import sys,zipfile\nimport xml.etree.ElementTree as ET\n"
                     "S='{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'\n"
                     "T='{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
                     "O='{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'\n"
                     "z=zipfile.ZipFile(sys.argv[1])\n"
                     "c=ET.fromstring(z.read('content.xml'))\n"
                     "st=ET.fromstring(z.read('styles.xml'))\n"
                     "pages={m.get(S+'name'):m for m in st.iter(S+'master-page')}\n"
                     "styles={x.get(S+'name'):x.get(S+'master-page-name') for x in c.iter(S+'style')}\n"
                     "txt=lambda e:''.join(e.itertext())\n"
                     "for p in c.find(O+'body').find(O+'text').iter(T+'p'):\n"
                     "  m=styles.get(p.get(T+'style-name'))\n"
                     "  if m: print(txt(p)+'|'+txt(pages[m].find(S+'header'))+'|'+txt(pages[m].find(S+'footer')))\n"),
      {out});
  // The script prints a row only for a paragraph whose style names a master page, so three rows
  // mean one change of page style for each copy and none at "Yours". The footer for Bob ends after
  // "Tel " since his phone is blank.
  EXPECT_EQ(read, QStringLiteral("Dear Lee, Ann,|Head Lee, Ann|Tel 555 12\nDear Bob,|Head Bob|Tel \n"
                                 "Dear Cy,|Head Cy|Tel 040 1\n"));
  // The copies keep the bold of their first paragraph.
  EXPECT_TRUE(QVReadOdt(out).startsWith(QStringLiteral("Dear Lee, Ann,\nYours\n"))) << QVReadOdt(out).toStdString();
}

// Blanks and tabs of a value stay in every text part of an OpenDocument
// letter as LibreOffice reads it: the body, a note, the page's header and
// footer alike, at a paragraph's ends too.
TEST_P(DocumentMerge, BlanksAndTabsOfAValueStayInTheHeaderFooterAndNotesOfOpenDocument)
{
  // Each place where OpenDocument would swallow white space is covered: two blanks at the start,
  // two inside, a tab, and two at the end.
  const QString value = QStringLiteral("  a  b\tc  ");
  const QList<TQVMergeRecord> one = {{Person(QStringLiteral("Ann"), QString(), value), -1}};
  const QString tmpl = Path(QStringLiteral("Blanks.odt"));
  // The code stands alone in one paragraph, where the blanks touch the paragraph's ends, and
  // between brackets in another, where they touch other text. The note repeats the first case
  // inside a nested paragraph.
  ASSERT_EQ(QVWriteOdt(tmpl, QStringLiteral("<text:p>{*Address*}</text:p><text:p>Body [{*Address*}]<text:note "
                                            "text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1"
                                            "</text:note-citation><text:note-body><text:p>{*Address*}</text:p>"
                                            "</text:note-body></text:note></text:p>")),
            QString());
  // The page's header and footer in styles.xml, which the manifest lists
  // (LibreOffice refuses a package with a part its manifest leaves out).
  ASSERT_EQ(QVRunPython(QStringLiteral(
                            "import sys,zipfile\n"
                            "src=zipfile.ZipFile(sys.argv[1])\n"
                            "parts={i.filename:src.read(i) for i in src.infolist()}\n"
                            "src.close()\n"
                            "parts['META-INF/manifest.xml']=parts['META-INF/manifest.xml'].replace(b'</manifest:manifest>',"
                            "b'<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                            "</manifest:manifest>')\n"
                            "parts['styles.xml']='<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles "
                            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
                            "<office:master-styles><style:master-page style:name=\"Standard\"><style:header><text:p>"
                            "{*Address*}</text:p></style:header><style:footer><text:p>Foot [{*Address*}]"
                            "</text:p></style:footer></style:master-page></office:master-styles>"
                            "</office:document-styles>'.encode()\n"
                            "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                            "for name,data in parts.items():\n"
                            "  z.writestr(zipfile.ZipInfo(name) if name=='mimetype' else name,data,"
                            "zipfile.ZIP_STORED if name=='mimetype' else zipfile.ZIP_DEFLATED)\n"
                            "z.close()\n"),
                        {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("blanks-out.odt"));
  const TQVMergeResult r = merge.Run(tmpl, one, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // LibreOffice reads the letter and writes it as .docx, whose texts keep
  // every blank as it stands.
  QProcess convert;
  convert.start(TQVDocumentMerge::OfficeProgram(),
                {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("lo-profile")),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                 QStringLiteral("--outdir"), Path(QStringLiteral("lo")), out});
  ASSERT_TRUE(convert.waitForFinished(180000));
  // A program that has ended has not necessarily written a document, so the file itself is
  // checked. What LibreOffice printed is shown when it is missing, since there is nothing else to
  // go by.
  ASSERT_TRUE(QFile::exists(Path(QStringLiteral("lo/blanks-out.docx"))))
      << convert.readAllStandardOutput().toStdString() << convert.readAllStandardError().toStdString();
  // Only a tab element without a value is a tab in the text; one with a value describes a tab stop
  // of the paragraph and is passed over. Printing with repr puts quotes around each text and
  // writes a tab as a backslash and a t, so blanks at the ends can be seen and compared.
  const QString read = QVRunPython(
      QStringLiteral("import sys,zipfile,re\nimport xml.etree.ElementTree as ET\n"
                     "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                     "z=zipfile.ZipFile(sys.argv[1])\n"
                     "def paras(name):\n"
                     "  out=[]\n"
                     "  for p in ET.fromstring(z.read(name)).iter(W+'p'):\n"
                     "    s=''\n"
                     "    for e in p.iter():\n"
                     "      if e.tag==W+'t': s+=e.text or ''\n"
                     "      elif e.tag==W+'tab' and e.get(W+'val') is None: s+='\\t'\n"
                     "    if s: out.append(s)\n"
                     "  return out\n"
                     "names=sorted(n for n in z.namelist() if re.match(r'word/(document|header\\d*|footer\\d*|footnotes)\\.xml$',n))\n"
                     "for n in names:\n"
                     "  for s in paras(n): print(n.split('/')[1]+':'+repr(s))\n"),
      {Path(QStringLiteral("lo/blanks-out.docx"))});
  // The backslashes are doubled because the script prints a tab as two characters. A newline is
  // added to each line before the search, so a text with further blanks or words behind it does
  // not match.
  for (const char *line : {"document.xml:'  a  b\\tc  '", "document.xml:'Body [  a  b\\tc  ]'",
                           // Writer sets a tab after the note's number.
                           "footnotes.xml:'\\t  a  b\\tc  '", "header1.xml:'  a  b\\tc  '",
                           "footer1.xml:'Foot [  a  b\\tc  ]'"})
    EXPECT_TRUE(read.contains(QString::fromLatin1(line) + u'\n')) << line << "\n" << read.toStdString();
}

TEST_P(DocumentMerge, AStopKeepsTheCopiesSoFarAndOnlyTheirKeys)
{
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QString::fromLatin1(kLetterDocx)), QString());
  const QList<TQVMergeRecord> group = Group();
  TQVDocumentMerge merge(*fFiller);
  // The first question is answered with no and gives Ann her copy; the second comes before Bob's
  // copy and stops the merge.
  TStopAt stop(2);
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, Path(QStringLiteral("s.docx")), &stop);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_TRUE(r.Stopped);
  // A stop is not a failure: the file is written with what was finished. The keys are limited to
  // the finished copies, so a caller that records who received the letter does not count the two
  // contacts who got none.
  EXPECT_EQ(r.Copies, 1);
  EXPECT_EQ(r.MergedKeys, QStringList{QString::number(group[0].NAKey)});
  // Position 0 was reported for the first copy. The stop comes before a second position could be
  // reported.
  EXPECT_EQ(stop.Positions, QList<int>{0});
  EXPECT_FALSE(QVReadDocx(Path(QStringLiteral("s.docx"))).contains(QLatin1String("<page>")));
}

TEST_P(DocumentMerge, AProjectOrAMissingKeyGetsNoCopyAndIsListed)
{
  // The row goes in through SQL because Person can make only persons. Its NA_CONTYPE of 3 is what
  // sets it apart from the contact saved below.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER) VALUES (900, 'Project X', ") +
                         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 3, 'P900', 0)")});
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>Hello {*Display Name*}</w:t></w:r></w:p>")), QString());
  TQVDocumentMerge merge(*fFiller);
  // The one contact that can be merged stands between a record of another kind and a key that
  // nothing here has saved. The merge thus has to go on after a skipped record at the start and
  // also cope with one at the end.
  TQVMergeResult r = merge.Run(tmpl, {{900, -1}, {ann, -1}, {4711, -1}}, mtContact, Path(QStringLiteral("m.docx")),
                               nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.Copies, 1);
  EXPECT_EQ(r.MergedKeys, QStringList{QString::number(ann)});
  ASSERT_EQ(r.Skipped.size(), 2);
  EXPECT_EQ(r.Skipped[0].NAKey, 900);
  EXPECT_EQ(r.Skipped[1].NAKey, 4711);
  // A skipped record is listed once, under Skipped. It does not count as a copy with blank fields
  // as well.
  EXPECT_TRUE(r.Blanks.isEmpty());
  // Ann is the second record but the first copy, so her line has no page mark in front. The breaks
  // follow the copies written and not the position in the list.
  EXPECT_EQ(QVReadDocx(Path(QStringLiteral("m.docx"))).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Hello Ann"));

  // Nothing mergeable at all: no file.
  r = merge.Run(tmpl, {{900, -1}}, mtContact, Path(QStringLiteral("none.docx")), nullptr);
  // With every record skipped there is no copy to write. That counts as an error with a message,
  // not as an empty document.
  EXPECT_FALSE(r.Written);
  EXPECT_FALSE(r.Error.isEmpty());
  EXPECT_TRUE(r.MergedKeys.isEmpty());
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.docx"))));
}

TEST_P(DocumentMerge, BadInputGivesAClearMessageAndNoFile)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  // The suffix promises a Word document but the content is not even an archive. The next two files
  // go one step further each: an archive without the main text, and a main text whose elements are
  // never closed.
  QFile junk(Path(QStringLiteral("junk.docx")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no zip archive");
  junk.close();
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                       "z.writestr('word/other.xml','<x/>')\nz.close()\n"),
                        {Path(QStringLiteral("nomain.docx"))}),
            QString());
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                       "z.writestr('word/document.xml','<w:document><w:body><w:p>')\nz.close()\n"),
                        {Path(QStringLiteral("broken.docx"))}),
            QString());
  // The file holds a proper code, so it is refused for its kind and not for lack of something to
  // merge.
  QFile txt(Path(QStringLiteral("notes.txt")));
  ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
  txt.write("{*Display Name*}");
  txt.close();
  // An empty file is enough here, since the message has to name WordPerfect and not complain about
  // the content.
  QFile wpd(Path(QStringLiteral("old.wpd")));
  ASSERT_TRUE(wpd.open(QIODevice::WriteOnly));
  wpd.close();
  const QString good = Path(QStringLiteral("good.docx"));
  ASSERT_EQ(QVWriteDocx(good, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>")), QString());

  const struct
  {
    const char *Template;
    const char *Output;
    // A piece of the message that tells this cause from the others, so a refusal for the wrong
    // reason fails too.
    const char *Says;
  } cases[] = {
      {"junk.docx", "r1.docx", "is not a Word or OpenDocument document"},
      {"nomain.docx", "r2.docx", "word/document.xml"},
      {"broken.docx", "r3.docx", "cannot be read"},
      {"notes.txt", "r4.docx", "no document that can be merged"},
      {"old.wpd", "r5.docx", "WordPerfect"},
      {"missing.docx", "r6.docx", "does not exist"},
      // A folder that cannot be made (its parent is a file), whoever runs.
      {"good.docx", "good.docx/r7.docx", "could not be written"},
  };
  TQVDocumentMerge merge(*fFiller);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Template);
    // Every row has an output name of its own. A file left behind by one row can therefore not be
    // blamed on another.
    const QString out = Path(QString::fromLatin1(c.Output));
    const TQVMergeResult r = merge.Run(Path(QString::fromLatin1(c.Template)), {{ann, -1}}, mtContact, out, nullptr);
    EXPECT_FALSE(r.Written);
    EXPECT_TRUE(r.Error.contains(QString::fromLatin1(c.Says))) << r.Error.toStdString();
    EXPECT_TRUE(r.MergedKeys.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    // The name with .part is checked next to the result, so no half-written file may be left
    // behind after a refusal either.
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
  }
}

// Templates made to hurt: nesting that would overflow the stack of a
// recursive copy, parts that unpack to far more than they pack to. Each is
// refused with the limit that stopped it, in a child process whose memory
// is capped, without a crash.
TEST_P(DocumentMerge, AHostileTemplateIsRefusedWithinAMemoryCap)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString good = QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>");
  const struct
  {
    const char *Name;
    // The piece runs after a shared opening that sets p to the path and z to the open archive. It
    // has to close what it opens, and those that change the main text write a second archive and
    // put it in place of the first.
    const char *Python; // adds to the archive z of a sound letter
    const char *Says;
  } cases[] = {
      {"deep.docx",
       "d=z.read('word/document.xml').decode().replace('<w:sectPr>','<w:p>'+'<w:r>'*200000+'</w:r>'*200000+"
       "'</w:p><w:sectPr>')\nz2=zipfile.ZipFile(p+'.2','w',zipfile.ZIP_DEFLATED)\n"
       "[z2.writestr(i,d if i.filename=='word/document.xml' else z.read(i)) for i in z.infolist()]\n"
       "z2.close();z.close();os.replace(p+'.2',p)",
       "Deepest XML Nesting"},
      {"wide.docx",
       "d=z.read('word/document.xml').decode().replace('<w:sectPr>','<w:p>'+'<w:r/>'*12000000+'</w:p><w:sectPr>')\n"
       "z2=zipfile.ZipFile(p+'.2','w',zipfile.ZIP_DEFLATED)\n"
       "[z2.writestr(i,d if i.filename=='word/document.xml' else z.read(i)) for i in z.infolist()]\n"
       "z2.close();z.close();os.replace(p+'.2',p)",
       "Largest Document Text Part (MB)"},
      {"bomb.docx",
       "z.close();z=zipfile.ZipFile(p,'a',zipfile.ZIP_DEFLATED)\n"
       "w=z.open('word/media/image1.png','w',force_zip64=True)\n"
       "[w.write(bytes(1<<20)) for _ in range(300)]\nw.close();z.close()",
       "Largest Document Part (MB)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(QString::fromLatin1(c.Name));
    // Each row starts as a letter that would merge, so the part changed by the script is the only
    // reason for a refusal.
    ASSERT_EQ(QVWriteDocx(path, good), QString());
    ASSERT_EQ(QVRunPython(QStringLiteral("import sys,os,zipfile\np=sys.argv[1]\nz=zipfile.ZipFile(p)\n") +
                              QString::fromLatin1(c.Python) + QStringLiteral("\n"),
                          {path}),
              QString());
    // The file stays below 4 MB (4 shifted by 20 bits is 4,194,304 bytes) although the wide body
    // unpacks to more than 72 million characters and the picture to 300 times 1 MB. A limit on the
    // size of the file itself would let all three through.
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    const QString out = Path(QStringLiteral("hostile-out.docx"));
    // The limit is 600 MB, counted by the shift in units of 1,048,576 bytes. The result object
    // exists only in the child, so the function boils it down to a text, which arrives here as
    // Output.
    const TQVCappedRun run = QVRunWithMemoryCap(600LL << 20, [&] {
      TQVDocumentMerge merge(*fFiller);
      const TQVMergeResult r = merge.Run(path, {{ann, -1}}, mtContact, out, nullptr);
      return r.Written ? std::string("written") : r.Error.toStdString();
    });
    // Checked before the texts, since a child that died has no message worth comparing.
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    // The message has to name the file as well as the limit, so a user with several templates
    // knows which one was refused.
    EXPECT_NE(run.Output.find(c.Name), std::string::npos) << run.Output;
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Templates flooded with elements or attributes, each part within its
// size limit: a body of millions of empty paragraphs is merged within a
// memory cap of a few times its part, since its paragraphs are held as
// their text, and so is a template of thirty large parts no merge reads,
// since they are copied packed; a part with more elements than the limit,
// or an element with more attributes, is refused at once by its name and
// the setting.
TEST_P(DocumentMerge, AnElementOrAttributeFloodIsMergedOrRefusedWithinAMemoryCap)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString good = QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>");
  const struct
  {
    const char *Name;
    // Plain paragraphs are let through at 5.2 million, while 4.5 million runs inside a single
    // paragraph are refused, so the element limit is not a plain count over the whole body. The
    // 200,000 attributes are numbered a0, a1 and so on because XML does not allow a name twice in
    // one element, and the refusal has to be about their number.
    const char *Body; // python: what goes before the section properties
    const char *Says; // "written", or a piece of the refusal
    int Parts = 0;    // parts of 30 MB beside the main text, which no merge reads
  } cases[] = {
      {"flat.docx", "'<w:p/>'*5200000", "written"},
      {"flatlines.docx", "'<w:p/>\\n  '*3000000", "written"},
      {"runs.docx", "'<w:p>'+'<w:r/>'*4500000+'</w:p>'", "Options\\Limits\\Most XML Elements"},
      {"attributes.docx", "'<w:p '+' '.join('a%d=\"\"'%i for i in range(200000))+'/>'",
       "Options\\Limits\\Most XML Attributes"},
      {"parts.docx", "''", "written", 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(QString::fromLatin1(c.Name));
    ASSERT_EQ(QVWriteDocx(path, good), QString());
    // The first half of the script ends inside a call, which the body of the row and the second
    // half complete, so a body has to be one Python expression. Each extra part is 5 million times
    // 6 characters, 30 MB; thirty of them unpack to 900 MB, more than twice what the child may
    // use.
    ASSERT_EQ(QVRunPython(QStringLiteral("import sys,os,zipfile\np=sys.argv[1]\nz=zipfile.ZipFile(p)\n"
                                         "d=z.read('word/document.xml').decode().replace('<w:sectPr>',") +
                              QString::fromLatin1(c.Body) +
                              QStringLiteral("+'<w:sectPr>')\nz2=zipfile.ZipFile(p+'.2','w',zipfile.ZIP_DEFLATED)\n"
                                             "[z2.writestr(i,d if i.filename=='word/document.xml' else z.read(i)) "
                                             "for i in z.infolist()]\n"
                                             "big='<r>'+'<w:p/>'*5000000+'</r>'\n"
                                             "[z2.writestr('customXml/item%d.xml'%k,big) for k in range(int(sys.argv[2]))]\n"
                                             "z2.close();z.close();os.replace(p+'.2',p)\n"),
                          {path, QString::number(c.Parts)}),
              QString());
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    const QString out = Path(QStringLiteral("flood-out.docx"));
    // Beside the program: the part and its text once more, and room to
    // write them.
    const TQVCappedRun run = QVRunWithMemoryCap(400LL << 20, [&] {
      TQVDocumentMerge merge(*fFiller);
      const TQVMergeResult r = merge.Run(path, {{ann, -1}}, mtContact, out, nullptr);
      // A merge that worked and a refusal come back through the same channel. The word "written"
      // is also what the table holds for the rows that must succeed, so one search serves both.
      return r.Written ? std::string("written") : r.Error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    // The three numbers are the empty paragraphs in the main text, the codes left over and the
    // extra parts. For flat.docx "5200000 0 0" means that no paragraph got lost and the code was
    // replaced; for parts.docx the 30 shows that the unread parts were copied too.
    if (std::string(c.Says) == "written") {
      // Every paragraph is there, the code merged.
      EXPECT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nd=zipfile.ZipFile(sys.argv[1]).read("
                                           "'word/document.xml').decode()\n"
                                           "print(d.count('<w:p/>'), d.count('{*'), len([n for n in "
                                           "zipfile.ZipFile(sys.argv[1]).namelist() if n.startswith('customXml/')]))\n"),
                            {out})
                    .trimmed(),
                QString::fromLatin1(std::string(c.Name) == "flat.docx"  ? "5200000 0 0"
                                    : std::string(c.Name) == "parts.docx" ? "0 0 30"
                                                                          : "3000000 0 0"));
    } else {
      EXPECT_NE(run.Output.find(c.Name), std::string::npos) << run.Output;
      EXPECT_FALSE(QFile::exists(out));
    }
    QFile::remove(path);
    // All rows write to the same output name. Without this the file from a successful row would
    // still be there when the next refused row checks that none exists.
    QFile::remove(out);
  }
}

// A long letter (a main text of 19.4 MB: paragraphs with formatting, one
// in ten with a code) merged for two contacts: the merge's memory grows by
// a small multiple of the main text it writes, never by many times the
// template's part.
TEST_P(DocumentMerge, ALongLetterIsMergedWithinASmallMultipleOfItsOutput)
{
  // Two contacts are enough to see whether memory grows with the output or with many times the
  // template.
  const QList<TQVMergeRecord> group = Group().mid(0, 2);
  const QString path = Path(QStringLiteral("long.docx"));
  ASSERT_EQ(QVWriteDocx(path, QString::fromLatin1(kLetterDocx)), QString());
  // A block is nine formatted paragraphs and one with a code, and whole blocks are repeated until
  // the main text comes close to 19,400,000 characters. The division rounds down, so the text
  // never gets longer than that by itself; the letter it is added to comes on top.
  ASSERT_EQ(QVRunPython(QStringLiteral(
                            "import sys,os,zipfile\np=sys.argv[1]\nz=zipfile.ZipFile(p)\n"
                            "f='<w:p><w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\"/></w:pPr>"
                            "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">Lorem ipsum "
                            "dolor sit amet, </w:t></w:r><w:r><w:t>consectetur adipiscing elit.</w:t></w:r></w:p>'\n"
                            "m='<w:p><w:r><w:t>Dear {*Display Name*}, sed do eiusmod tempor.</w:t></w:r></w:p>'\n"
                            "block=(f*9+m)\nn=(19400000//len(block))\n"
                            "d=z.read('word/document.xml').decode().replace('<w:sectPr>',block*n+'<w:sectPr>')\n"
                            "z2=zipfile.ZipFile(p+'.2','w',zipfile.ZIP_DEFLATED)\n"
                            "[z2.writestr(i,d if i.filename=='word/document.xml' else z.read(i)) for i in z.infolist()]\n"
                            "z2.close();z.close();os.replace(p+'.2',p)\n"),
                        {path}),
            QString());
  const QString out = Path(QStringLiteral("long-out.docx"));
  // This cap of 2 GB is only a backstop, far above the growth allowed at the end. The LL is needed
  // because 2 shifted by 30 bits does not fit into an int.
  const TQVCappedRun run = QVRunWithMemoryCap(2LL << 30, [&] {
    // Picks one line from the status the Linux kernel gives for the process, such as "VmRSS:
    // 12345 kB", and turns the kilobytes into bytes by shifting 10 bits. If the file cannot be
    // opened or has no such line the answer is 0.
    const auto rss = [](const char *aField) {
      QFile status(QStringLiteral("/proc/self/status"));
      long long kb = 0;
      if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
          if (line.startsWith(aField))
            kb = line.mid(int(qstrlen(aField))).trimmed().split(' ').value(0).toLongLong();
      return kb << 10;
    };
    // The peak is counted from here.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 here makes the kernel set the peak back to the present use. If that is not
    // possible the older peak stays, and the growth comes out too high, not too low.
    if (clear.open(QIODevice::WriteOnly))
      clear.write("5");
    clear.close();
    const long long before = rss("VmRSS:");
    // Built after the first reading, so the memory it takes for itself is part of the growth.
    TQVDocumentMerge merge(*fFiller);
    const TQVMergeResult r = merge.Run(path, group, mtContact, out, nullptr);
    if (!r.Written)
      return r.Error.toStdString();
    // VmHWM is the highest use since the reset, so memory that was freed before the merge ended is
    // counted too. The number travels back as text.
    return std::to_string(rss("VmHWM:") - before);
  });
  ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
  // An error message does not start with a number, so atoll makes 0 of it. The check below then
  // fails and shows the message.
  const long long grown = std::atoll(run.Output.c_str());
  ASSERT_GT(grown, 0) << run.Output;
  // Both sizes come from the directory of the archives and are those of the unpacked text, so
  // neither document has to be unpacked for them.
  const QString sizes = QVRunPython(QStringLiteral("import sys,zipfile\n"
                                                   "print(zipfile.ZipFile(sys.argv[1]).getinfo('word/document.xml').file_size,"
                                                   "zipfile.ZipFile(sys.argv[2]).getinfo('word/document.xml').file_size)\n"),
                                    {path, out});
  const long long part = sizes.section(QLatin1Char(' '), 0, 0).toLongLong();
  const long long written = sizes.section(QLatin1Char(' '), 1, 1).trimmed().toLongLong();
  ASSERT_GT(part, 19000000) << sizes.toStdString();
  // Two copies come out slightly shorter than twice the template, since {*Display Name*} has 16
  // characters, "Lee, Ann" 8 and "Bob" 3. The allowance of a million bytes covers that, while a
  // missing copy would be 19 million short.
  ASSERT_GT(written, 2 * part - 1000000) << sizes.toStdString();
  std::cout << "[ measured ] main text " << part / 1000000.0 << " MB, written " << written / 1000000.0
            << " MB, memory grew by " << grown / 1000000.0 << " MB (" << double(grown) / written
            << " times the written text)\n";
  // The bound is measured against the output and not the template: two copies of 19.4 MB are about
  // 38.8 MB, which allows a growth of roughly 116 MB.
  EXPECT_LT(grown, 3 * written) << "memory grew by " << grown << " bytes for " << written << " written";
  QFile::remove(path);
  QFile::remove(out);
}

// Parts named to land outside the folder a merged document is unpacked
// into never reach the merged document; the result names them.
TEST_P(DocumentMerge, PartsWhoseNamesLeaveThePackageAreLeftOut)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString path = Path(QStringLiteral("names.docx"));
  ASSERT_EQ(QVWriteDocx(path, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>")), QString());
  // The names are set after the ZipInfo is made, because its constructor would rewrite the
  // separators on systems that do not use a slash. They cover a step up, an absolute path,
  // backslashes, a drive letter and a step up from within a folder. The last name only looks
  // similar: its two dots are part of a file name.
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'a')\n"
                                       "for n in ['../x','/tmp/x','word\\\\..\\\\x','C:/x','word/../../x','word/media/ok..png']:\n"
                                       "  i=zipfile.ZipInfo('tmp');i.filename=n;z.writestr(i,'x')\nz.close()\n"),
                        {path}),
            QString());
  const QString out = Path(QStringLiteral("names-out.docx"));
  TQVDocumentMerge merge(*fFiller);
  const TQVMergeResult r = merge.Run(path, {{ann, -1}}, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.DroppedParts,
            (QStringList{"../x", "/tmp/x", "word\\..\\x", "C:/x", "word/../../x"}));
  // Leaves out the parts every Word document has and lists the rest. The picture has to be there,
  // so a filter that dropped every name with two dots in a row would fail.
  EXPECT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\n"
                                       "print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith(('.xml','.rels'))))\n"),
                        {out}),
            QStringLiteral("['word/media/ok..png']\n"));
}

// A part of the contacts that cannot be read must not come out as blank
// values in a document that looks complete.
TEST_P(DocumentMerge, AFailedReadOfTheContactsWritesNothing)
{
  // The contacts are saved while the tables are still complete. The table is dropped only
  // afterwards, so it is the reading during the merge that fails.
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>{*Display Name*} {*Primary Phone*}</w:t></w:r></w:p>")),
            QString());
  QVTestExec(Con(), {QStringLiteral("DROP TABLE QV_PRIMARY")});
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("m.docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  EXPECT_FALSE(r.Written);
  EXPECT_TRUE(r.Error.contains(QStringLiteral("could not be read"))) << r.Error.toStdString();
  // No key may be reported as merged, since a caller could otherwise record a letter that was
  // never made.
  EXPECT_TRUE(r.MergedKeys.isEmpty());
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
}

TEST_P(DocumentMerge, AnOpportunityMergeGivesACopyPerOpportunityAndTheirKeys)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_RULES")}));
  const int ann = Person(QStringLiteral("Lee, Ann"), QString(), QString());
  // The type, the template and the status come before the opportunities that refer to their keys.
  // Both opportunities belong to the same contact, so only their own keys can tell the two copies
  // apart.
  QVTestExec(Con(),
             {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                             "VALUES (3, 'Open', 1, 1, 1)"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, "
                             "OO_STATUS, OO_CONTROL) VALUES (12, %1, 1, 3, 'me', 'Open', 'o12')")
                  .arg(ann),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_OS_KEY, OO_SUBMITTED_BY, "
                             "OO_STATUS, OO_CONTROL) VALUES (13, %1, 1, 3, 'me', 'Open', 'o13')")
                  .arg(ann)});
  const QString tmpl = Path(QStringLiteral("Offer.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">{*Display Name*} "
                                             "{*Opportunity Account Number*}</w:t></w:r></w:p>")),
            QString());
  TQVDocumentMerge merge(*fFiller);
  // The second pair names an opportunity of another contact: no copy.
  const TQVMergeResult r =
      merge.Run(tmpl, {{ann, 13}, {ann + 1, 12}, {ann, 12}}, mtOpp, Path(QStringLiteral("o.docx")), nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // In this mode the keys are those of the opportunities and not of the contact, which would be
  // the same twice. They keep the order asked for, 13 before 12, and are not sorted.
  EXPECT_EQ(r.MergedKeys, (QStringList{QStringLiteral("13"), QStringLiteral("12")}));
  EXPECT_EQ(r.Skipped.size(), 1);
  const QStringList lines = QVReadDocx(Path(QStringLiteral("o.docx"))).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2);
  // The account number joins the two keys with a dash: a contact with the key 7 and the
  // opportunity 13 gives 7-13.
  EXPECT_EQ(lines[0], QStringLiteral("Lee, Ann %1-13").arg(ann));
  EXPECT_EQ(lines[1], QStringLiteral("<page>Lee, Ann %1-12").arg(ann));
}

TEST(DocumentMergeFiles, NewDocumentsOfEachKindOpenAsThatKind)
{
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.docx")), error)) << error.toStdString();
  // The text starts with a line break because a new document has one empty paragraph, which a user
  // can type into. It already has the section properties as well.
  EXPECT_EQ(QVReadDocx(dir.filePath(QStringLiteral("n.docx"))), QStringLiteral("\nbookmarks:\ndrawings:\ndocument\nsectPr:1\n"));
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.dotx")), error));
  // The suffix decides what is written inside: a .dotx is marked as a template and a .docx as a
  // document, though both are empty.
  EXPECT_TRUE(QVReadDocx(dir.filePath(QStringLiteral("n.dotx"))).contains(QLatin1String("\ntemplate\n")));
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.odt")), error));
  EXPECT_EQ(QVReadOdt(dir.filePath(QStringLiteral("n.odt"))), QStringLiteral("\nmimetype first stored\n"));
  // There is no empty WordPerfect document to be had, although the suffix is a kind DMUModeOfFile
  // knows.
  EXPECT_FALSE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.wpd")), error));

  const struct
  {
    // The names mix upper and lower case, since the kind may not depend on it. The last one,
    // "docx" without a dot, is a file name and no suffix, so it has no kind.
    const char *Name;
    TDMUMode Mode;
  } modes[] = {{"a.DOCX", dmuWordNew}, {"a.dotx", dmuWordNew}, {"a.doc", dmuWordOld}, {"a.Dot", dmuWordOld},
               {"a.wpd", dmuWordPerfect}, {"a.WPT", dmuWordPerfect}, {"a.odt", dmuOpenDocument}, {"a.txt", dmuNone},
               {"docx", dmuNone}};
  for (const auto &m : modes) {
    SCOPED_TRACE(m.Name);
    EXPECT_EQ(DMUModeOfFile(QString::fromLatin1(m.Name)), m.Mode);
  }
}

// The merged main text of a letter with fixed and merged paragraphs, a
// table, empty and escaped texts, letters beyond the basic plane and
// bookmarks and drawings renumbered per copy, byte for byte as this merge
// has always written it: how the merge holds the text may change, what it
// writes may not.
TEST_P(DocumentMerge, TheMergedTextIsWrittenByteForByteAsBefore)
{
  // The escapes, the blanks at both ends of a text, the empty elements and the quoted attribute
  // are where reading and writing XML can change bytes without changing the meaning. This block
  // stands before and after the merged letter, so the break between two copies goes into a
  // paragraph without a code.
  const QString fixed = QStringLiteral(
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\"> a &amp; b &lt; \"c\" &gt; "
      "\u00e4\u00df \U0001F600 </w:t></w:r><w:r><w:t/></w:r><w:r><w:tab/></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:p w:rsidR=\"00A1&quot;&lt;\"><w:r><w:t>plain</w:t></w:r></w:p>");
  const struct
  {
    const char *Reference;
    bool Odf;
    QString Body;
  } cases[] = {
      {"merge-reference-document.xml", false,
       fixed + QString::fromLatin1(kLetterDocx) +
           QStringLiteral("<w:p><w:r><w:t>{*Display Name*} &amp; \U0001F600</w:t></w:r><w:r><w:t/></w:r></w:p>") + fixed},
      {"merge-reference-content.xml", true,
       QStringLiteral("<text:p>fixed &amp; &lt;x&gt; \u00e4 \U0001F600<text:tab/></text:p><text:p/>") +
           QString::fromLatin1(kLetterOdt) + QStringLiteral("<text:p>tail &quot;q&quot;</text:p>")},
  };
  const QList<TQVMergeRecord> group = Group();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Reference);
    const QString tmpl = Path(QString::fromLatin1(c.Odf ? "Reference.odt" : "Reference.docx"));
    ASSERT_EQ(c.Odf ? QVWriteOdt(tmpl, c.Body) : QVWriteDocx(tmpl, c.Body), QString());
    const QString out = Path(QString::fromLatin1(c.Odf ? "Reference-out.odt" : "Reference-out.docx"));
    TQVDocumentMerge merge(*fFiller);
    const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    // The bytes are sent as hexadecimal digits, so no conversion of line ends or letters on the
    // way can hide or add a difference.
    const QString written = QVRunPython(QStringLiteral("import sys,zipfile\n"
                                                       "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("
                                                       "sys.argv[2]).hex().encode())\n"),
                                        {out, QString::fromLatin1(c.Odf ? "content.xml" : "word/document.xml")});
    const QByteArray bytes = QByteArray::fromHex(written.toLatin1());
    // The folder comes from a macro set by the build and is joined to the slash as a string
    // literal. The files also depend on the names in Group and on both letters at the top, so a
    // change to any of these has to go together with new reference files.
    QFile reference(QStringLiteral(QV_OUTPUT_TEST_DATA "/") + QString::fromLatin1(c.Reference));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.toStdString(), reference.readAll().toStdString());
  }
}

// A letter whose header holds a code, so every copy is a section of its
// own: the copies' first and last paragraphs are fixed ones (with an empty
// text among them), which a page break or a section's end changes; the
// merged main text byte for byte as this merge has always written it.
TEST_P(DocumentMerge, ASectionPerCopyWritesItsFixedEndsByteForByteAsBefore)
{
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("HeadFixed.docx"));
  // The white space between the paragraphs and before the section properties is deliberate: it
  // belongs to the bytes compared. The body ends with an empty paragraph, so the end of a section
  // has to go into one that has no properties yet.
  ASSERT_EQ(QVRunPython(
                QStringLiteral(
                    "import sys,zipfile\n"
                    "W='xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"'\n"
                    "R='http://schemas.openxmlformats.org/officeDocument/2006/relationships/'\n"
                    "T='application/vnd.openxmlformats-officedocument.wordprocessingml.'\n"
                    "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                    "z.writestr('[Content_Types].xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                    "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" ContentType=\"'+T+"
                    "'document.main+xml\"/><Override PartName=\"/word/header1.xml\" ContentType=\"'+T+'header+xml\"/>"
                    "</Types>')\n"
                    "z.writestr('_rels/.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                    "Type=\"'+R+'officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
                    "z.writestr('word/_rels/document.xml.rels','<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId7\" "
                    "Type=\"'+R+'header\" Target=\"header1.xml\"/></Relationships>')\n"
                    "z.writestr('word/header1.xml','<w:hdr '+W+'><w:p><w:r><w:t xml:space=\"preserve\">Head "
                    "{*Display Name*}</w:t></w:r></w:p></w:hdr>')\n"
                    "F='<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\"> a &amp; b </w:t></w:r><w:r><w:t/></w:r></w:p>'\n"
                    "z.writestr('word/document.xml','<w:document '+W+'><w:body>'+F+'\\n <w:p><w:r><w:t>Dear {*Display "
                    "Name*},</w:t></w:r></w:p>'+F+F+'<w:p/> \\n<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
                    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                    "</w:sectPr></w:body></w:document>')\n"
                    "z.close()\n"),
                {tmpl}),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("hf-out.docx"));
  ASSERT_TRUE(merge.Run(tmpl, group, mtContact, out, nullptr).Written);
  // Only the main text is compared here; the headers made for each copy are parts of their own and
  // are checked in other tests.
  const QString written = QVRunPython(QStringLiteral("import sys,zipfile\n"
                                                     "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("
                                                     "'word/document.xml').hex().encode())\n"),
                                      {out});
  QFile reference(QStringLiteral(QV_OUTPUT_TEST_DATA "/merge-reference-sections.xml"));
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray::fromHex(written.toLatin1()).toStdString(), reference.readAll().toStdString());
}

// The tests written with TEST_P have no parameters of their own and run only through this line.
QV_INSTANTIATE_ENGINE_TEST(DocumentMerge);

} // namespace

// LibreOffice without its Writer part (as a spreadsheet-only install leaves
// it) cannot convert a letter: the merge then counts it as missing, so the
// user is told to install Writer instead of seeing a failed conversion.
TEST(DocumentMergeOffice, LibreOfficeCountsOnlyWithItsWriterPart)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath(QStringLiteral("soffice"));
  // A script that does nothing stands in for the program. It needs the right to be executed, or a
  // search along the path would pass over it.
  QFile exe(program);
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  exe.write("#!/bin/sh\nexit 0\n");
  exe.close();
  exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Opening a file for writing is enough to create it, and it stays empty: only its presence
  // counts. The lambda returns nothing because ASSERT_TRUE needs that, and a failure in it leaves
  // the lambda but not the test.
  auto touch = [&](const char *aName) {
    QFile f(dir.filePath(QString::fromLatin1(aName)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch("libsclo.so");
  const QByteArray oldPath = qgetenv("PATH");
  // The path is replaced and not extended, so a LibreOffice found through the usual path of the
  // machine cannot answer in place of the script.
  qputenv("PATH", QFile::encodeName(dir.path()));
  const QString withoutWriter = TQVDocumentMerge::OfficeProgram();
  touch("libswlo.so");
  // The only change since the first question is the Writer library beside the program. The answer
  // has to change with it, so OfficeProgram may not remember an earlier result.
  const QString withWriter = TQVDocumentMerge::OfficeProgram();
  // The path is put back before the checks, so the rest of the test program does not run with the
  // short one. Both answers were kept for this purpose.
  qputenv("PATH", oldPath);
  EXPECT_TRUE(withoutWriter.isEmpty()) << withoutWriter.toStdString();
  // The canonical paths are compared because the temporary folder may be reached through a
  // symbolic link, which would make two names of one file look different.
  EXPECT_EQ(QFileInfo(withWriter).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
}
