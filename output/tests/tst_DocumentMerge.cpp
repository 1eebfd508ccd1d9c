/*
 * Merges small templates with contacts and opportunities into Word and OpenDocument files, and
 * checks the text, the keys and the errors that come back. A typical test saves persons, writes a
 * template, calls TQVDocumentMerge::Run() with pairs of contact and opportunity key, and reads the
 * result back in a short text form, where <page> marks a page break and <br> a line break. Runs
 * that cannot give a document are expected to return an error text and leave no output file. The
 * last two suites need no database.
 */
#include "DocumentMerge.h"
#include "DocumentMergeTestHelpers.h"
#include "ExportEngineFixture.h"
#include "QVExportRun.h"
#include "QVTestMemoryCap.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The name code is split over three runs, as Word may do to any text, so it is found only when the
// runs are read together. The phone code stands once alone in its paragraph and once among words,
// which shows the two ways a blank value is treated. The bookmark and the drawing carry ids that
// have to differ from copy to copy.
const char kLetterDocx[] =
    "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear {*Disp</w:t></w:r><w:r><w:t>lay Na</w:t></w:r>"
    "<w:r><w:t>me*},</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"greet\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
    "<w:p><w:r><w:t>{*Primary Phone*}</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Call {*Primary Phone*} today</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>{*Address*}</w:t></w:r></w:p>"
    "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Logo\"/></wp:inline></w:drawing></w:r></w:p>";

// The same letter with the name code divided between spans and the bare text around them, but
// without bookmark and drawing.
const char kLetterOdt[] = "<text:p text:style-name=\"P1\">Dear <text:span>{*Disp</text:span>lay Na<text:span>me*},"
                          "</text:span></text:p><text:p>{*Primary Phone*}</text:p>"
                          "<text:p>Call {*Primary Phone*} today</text:p><text:p>{*Address*}</text:p>";

// Stops when asked for the given time.
struct TStopAt : IQVExportProgress
{
  explicit TStopAt(int aAsk) : StopAt(aAsk) {}
  int StopAt;
  int Asked = 0;
  QList<int> Positions;
  void Start(const QString &) override {}
  // Counts the questions and says yes to one of them only: with StopAt 2 the answers are false,
  // true, and false again from the third on.
  bool StopRequested() override { return ++Asked == StopAt; }
  void SetPosition(int aPercent) override { Positions << aPercent; }
  void Finish() override {}
};

class DocumentMerge : public ExportOnEngine
{
protected:
  // Saves a person and gives back the key. An empty phone or address makes no entry at all, so the
  // codes for it come out blank.
  int Person(const QString &aName, const QString &aPhone, const QString &aAddress)
  {
    TQVPersonData p;
    p.SetDisplayName(aName);
    p.SetActive(true);
    if (!aPhone.isEmpty()) {
      TQVPhone *phone = p.Phones()->New();
      phone->SetDescription(QStringLiteral("Office"));
      phone->SetPhoneNum(aPhone);
      p.Phones()->SetPrimPhone(phone);
    }
    if (!aAddress.isEmpty()) {
      TQVAddress *a = p.Addresses()->New();
      // The codes pass over a primary address that has no description, so this one needs a name
      // for its text to be merged.
      a->SetDescription(QStringLiteral("Home"));
      a->SetAddr(aAddress);
      p.Addresses()->SetPrimAddress(a);
    }
    return Save(p);
  }
  // Three persons, the second without phone and address.
  QList<TQVMergeRecord> Group()
  {
    // The elements of a braced list are evaluated from left to right, so the persons are saved in
    // this order. The second number is the place of the opportunity key, and -1 means none.
    return {{Person(QStringLiteral("Lee, Ann"), QStringLiteral("555 12"), QStringLiteral("A\r\nB")), -1},
            {Person(QStringLiteral("Bob"), QString(), QString()), -1},
            {Person(QStringLiteral("Cy"), QStringLiteral("040 1"), QStringLiteral("Main St")), -1}};
  }
};

TEST_P(DocumentMerge, AGroupOfThreeGivesThreeCopiesWithTwoPageBreaksInWord)
{
  const QString tmpl = Path(QStringLiteral("Letter.dotx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QString::fromLatin1(kLetterDocx)), QString());
  const QList<TQVMergeRecord> group = Group();
  TQVDocumentMerge merge(*fFiller);
  // The name depends on what is already in the folder: asked again at the end, when the merged
  // letter exists, ResultPath() puts a 1 behind it. A .dotx template leads to a .docx result.
  const QString out = TQVDocumentMerge::ResultPath(tmpl, fDir.path());
  EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("Letter (merged).docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.Copies, 3);
  EXPECT_EQ(r.MergedKeys.size(), 3);
  ASSERT_EQ(r.Blanks.size(), 1); // once, however many fields were blank
  EXPECT_EQ(r.Blanks[0].NAKey, group[1].NAKey);
  // The number is the record's place in the group, counted from one, so the second record gives 2.
  EXPECT_EQ(r.Blanks[0].MergeNum, 2);
  EXPECT_EQ(r.Blanks[0].DisplayText, QStringLiteral("Bob"));
  // In the second copy the paragraphs that held nothing but a blank code are gone, while the one
  // with words around the code stays with two blanks in it. Bookmark ids 0, 1, 2 and drawing ids
  // 1, 3, 5 show that no id is used twice. The result is a document although the template was a
  // .dotx, and it has one section for all the copies.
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
  // The last line checks the package itself: OpenDocument wants its mimetype entry first and
  // uncompressed, so that the kind of file can be told from the first bytes.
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
  EXPECT_EQ(QVReadOdt(Path(QStringLiteral("s.odt"))).section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("[Two  blanks\tand   three]"));
  // Looks into the raw XML, because the reader above gives the blanks back as plain text: a run of
  // blanks has to be written as a text:s element with a count.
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
  struct TCase
  {
    const char *File;
    const char *Body;
    const char *Expected;
  };
  // Both formats have the same three paragraphs, and only the middle one holds a code. The empty
  // w:t at the end of the Word body must not add anything to the closing line.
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
  const QList<TQVMergeRecord> group = Group();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    const QString tmpl = Path(QString::fromLatin1(c.File));
    const bool odt = tmpl.endsWith(QLatin1String(".odt"));
    ASSERT_EQ(odt ? QVWriteOdt(tmpl, QString::fromLatin1(c.Body)) : QVWriteDocx(tmpl, QString::fromLatin1(c.Body)),
              QString());
    TQVDocumentMerge merge(*fFiller);
    const QString out = Path(QStringLiteral("out-") + QString::fromLatin1(c.File));
    const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
    ASSERT_TRUE(r.Written) << r.Error.toStdString();
    EXPECT_EQ(r.Copies, 3);
    const QString text = odt ? QVReadOdt(out) : QVReadDocx(out);
    // The readers add a summary behind the text, which differs between the formats and is cut off
    // here. If its first word were not found, left(-1) would give the whole text and the
    // comparison would fail.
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
  TQVPersonData p;
  p.SetDisplayName(name);
  p.SetActive(true);
  TQVAddress *a = p.Addresses()->New();
  a->SetDescription(QStringLiteral("Home"));
  // The 7 characters of ^l&amp; repeated 36 times plus one digit make 253, just within the 254
  // that a field holds. Six such fields and twice the name, which has 249 characters without its
  // control character, make 6 * 253 + 2 * 249 = 2016, above the 2,000 asked for below.
  const QString filler = QStringLiteral("^l&amp;").repeated(36);
  const QString fields[] = {filler + QStringLiteral("1"), filler + QStringLiteral("2"), filler + QStringLiteral("3"),
                            filler + QStringLiteral("4"), filler + QStringLiteral("5"), filler + QStringLiteral("6"),
                            filler + QStringLiteral("7")};
  // Each field ends in a digit of its own, so two values put in each other's place would show in
  // the comparison.
  a->SetAddr(fields[0]);
  a->SetCity(fields[1]);
  a->SetState(fields[2]);
  a->SetZip(fields[3]);
  a->SetCountry(fields[4]);
  a->SetUrl(fields[5]);
  p.SetFirstName(QStringLiteral("Ann"));
  const int key = Save(p);
  const QString tmpl = Path(QStringLiteral("Plain.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p><w:p><w:r><w:t>"
                                             "{*Address*}{*City*}{*State*}{*Postal Code*}{*Country*}{*Web Site*}"
                                             "{*Display Name*}{*Display Name*}</w:t></w:r></w:p>")),
            QString());
  TQVDocumentMerge merge(*fFiller);
  const TQVMergeResult r = merge.Run(tmpl, {{key, -1}}, mtContact, Path(QStringLiteral("p.docx")), nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // The {*City*} inside the name is expected to stay as it is, although this contact has a city:
  // values are put in once and not searched for codes again.
  QString expected = name;
  expected.remove(QChar(0x07));
  const QStringList lines = QVReadDocx(Path(QStringLiteral("p.docx"))).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], expected);
  EXPECT_EQ(lines[1], fields[0] + fields[1] + fields[2] + fields[3] + fields[4] + fields[5] + expected + expected);
  EXPECT_GE(lines[1].size(), 2000);
  EXPECT_TRUE(r.Blanks.isEmpty());
}

// A stop is no error: the file is written with the copies finished by then, and MergedKeys names
// only those, so a caller that goes by the keys leaves out the contacts without a letter.
TEST_P(DocumentMerge, AStopKeepsTheCopiesSoFarAndOnlyTheirKeys)
{
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QString::fromLatin1(kLetterDocx)), QString());
  const QList<TQVMergeRecord> group = Group();
  TQVDocumentMerge merge(*fFiller);
  // The stop comes at the second question. One copy is complete by then, and the only position
  // reported is 0.
  TStopAt stop(2);
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, Path(QStringLiteral("s.docx")), &stop);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Copies, 1);
  EXPECT_EQ(r.MergedKeys, QStringList{QString::number(group[0].NAKey)});
  EXPECT_EQ(stop.Positions, QList<int>{0});
  EXPECT_FALSE(QVReadDocx(Path(QStringLiteral("s.docx"))).contains(QLatin1String("<page>")));
}

TEST_P(DocumentMerge, AProjectOrAMissingKeyGetsNoCopyAndIsListed)
{
  // Type 3 in NA_CONTYPE makes this row a project. It is written by SQL, as Person() can make only
  // persons.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                    "NA_CONTROL, NA_REVISION_NUMBER) VALUES (900, 'Project X', ") +
                         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 3, 'P900', 0)")});
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>Hello {*Display Name*}</w:t></w:r></w:p>")), QString());
  TQVDocumentMerge merge(*fFiller);
  // The project comes first and a key without a row last, so the run has to go on past a record it
  // cannot use. Both are listed in Skipped, in the order in which they were given.
  TQVMergeResult r = merge.Run(tmpl, {{900, -1}, {ann, -1}, {4711, -1}}, mtContact, Path(QStringLiteral("m.docx")),
                               nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  EXPECT_EQ(r.Copies, 1);
  EXPECT_EQ(r.MergedKeys, QStringList{QString::number(ann)});
  ASSERT_EQ(r.Skipped.size(), 2);
  EXPECT_EQ(r.Skipped[0].NAKey, 900);
  EXPECT_EQ(r.Skipped[1].NAKey, 4711);
  EXPECT_TRUE(r.Blanks.isEmpty());
  EXPECT_EQ(QVReadDocx(Path(QStringLiteral("m.docx"))).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Hello Ann"));

  // Nothing mergeable at all: no file.
  r = merge.Run(tmpl, {{900, -1}}, mtContact, Path(QStringLiteral("none.docx")), nullptr);
  // A run that ends without a single copy is an error, unlike the one above, where one copy out of
  // three records was enough to write the file.
  EXPECT_FALSE(r.Written);
  EXPECT_FALSE(r.Error.isEmpty());
  EXPECT_TRUE(r.MergedKeys.isEmpty());
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.docx"))));
}

TEST_P(DocumentMerge, BadInputGivesAClearMessageAndNoFile)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  QFile junk(Path(QStringLiteral("junk.docx")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no zip archive");
  junk.close();
  // This is a sound archive, so it opens, and the lack of word/document.xml is what stops the
  // merge. The script prints nothing, so an empty result means that it ran.
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                       "z.writestr('word/other.xml','<x/>')\nz.close()\n"),
                        {Path(QStringLiteral("nomain.docx"))}),
            QString());
  // Here the main part is present, but its elements are not closed, so it fails when the XML is
  // read.
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                       "z.writestr('word/document.xml','<w:document><w:body><w:p>')\nz.close()\n"),
                        {Path(QStringLiteral("broken.docx"))}),
            QString());
  // The text holds a valid code, so it is refused for its kind and not for having nothing to
  // merge.
  QFile txt(Path(QStringLiteral("notes.txt")));
  ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
  txt.write("{*Display Name*}");
  txt.close();
  // The file is empty, so the message about WordPerfect can only come from the ending of its name.
  QFile wpd(Path(QStringLiteral("old.wpd")));
  ASSERT_TRUE(wpd.open(QIODevice::WriteOnly));
  wpd.close();
  const QString good = Path(QStringLiteral("good.docx"));
  ASSERT_EQ(QVWriteDocx(good, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>")), QString());

  // Each row is one template, the file to write and a piece of the message that the user has to
  // see. The output names differ, so a file left by one case cannot be taken for that of another.
  const struct
  {
    const char *Template;
    const char *Output;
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
    const QString out = Path(QString::fromLatin1(c.Output));
    const TQVMergeResult r = merge.Run(Path(QString::fromLatin1(c.Template)), {{ann, -1}}, mtContact, out, nullptr);
    EXPECT_FALSE(r.Written);
    EXPECT_TRUE(r.Error.contains(QString::fromLatin1(c.Says))) << r.Error.toStdString();
    EXPECT_TRUE(r.MergedKeys.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    // A .part file beside the output would be the remains of a write that did not finish.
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
  // The first template nests 200,000 runs in each other. The second puts 12,000,000 empty runs of
  // 6 characters side by side, 72 million characters in one part. The third adds an image of 300
  // blocks of 1 MiB, all zeros. The first two are built anew beside the letter and moved over it,
  // because zipfile cannot replace an entry in place.
  const struct
  {
    const char *Name;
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
    ASSERT_EQ(QVWriteDocx(path, good), QString());
    ASSERT_EQ(QVRunPython(QStringLiteral("import sys,os,zipfile\np=sys.argv[1]\nz=zipfile.ZipFile(p)\n") +
                              QString::fromLatin1(c.Python) + QStringLiteral("\n"),
                          {path}),
              QString());
    // 4 << 20 is 4 MiB. The template has to be small on disk, or the case would not show that the
    // limits go by the unpacked size.
    ASSERT_LT(QFileInfo(path).size(), 4 << 20);
    const QString out = Path(QStringLiteral("hostile-out.docx"));
    // 600 << 20 is 600 MiB. What the child process builds in memory ends with it, so the outcome
    // comes back as text: the word written, or the error.
    const TQVCappedRun run = QVRunWithMemoryCap(600LL << 20, [&] {
      TQVDocumentMerge merge(*fFiller);
      const TQVMergeResult r = merge.Run(path, {{ann, -1}}, mtContact, out, nullptr);
      return r.Written ? std::string("written") : r.Error.toStdString();
    });
    // A crash is told apart from a refusal first; the refusal then has to name both the limit and
    // the template, so the user knows which file it was and which setting stopped it.
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(c.Name), std::string::npos) << run.Output;
    EXPECT_FALSE(QFile::exists(out));
  }
}

// Parts named to land outside the folder a merged document is unpacked
// into never reach the merged document; the result names them.
TEST_P(DocumentMerge, PartsWhoseNamesLeaveThePackageAreLeftOut)
{
  const int ann = Person(QStringLiteral("Ann"), QString(), QString());
  const QString path = Path(QStringLiteral("names.docx"));
  ASSERT_EQ(QVWriteDocx(path, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>")), QString());
  // The name is set after the ZipInfo is made, so it goes into the archive as it stands, without
  // any change by the constructor. Four backslashes here are two in the Python text and one in the
  // name.
  ASSERT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'a')\n"
                                       "for n in ['../x','/tmp/x','word\\\\..\\\\x','C:/x','word/../../x','word/media/ok..png']:\n"
                                       "  i=zipfile.ZipInfo('tmp');i.filename=n;z.writestr(i,'x')\nz.close()\n"),
                        {path}),
            QString());
  const QString out = Path(QStringLiteral("names-out.docx"));
  TQVDocumentMerge merge(*fFiller);
  const TQVMergeResult r = merge.Run(path, {{ann, -1}}, mtContact, out, nullptr);
  ASSERT_TRUE(r.Written) << r.Error.toStdString();
  // The names are reported in the order of the archive. The sixth one, ok..png, is not among them:
  // its two dots are part of a file name and not a step to the folder above.
  EXPECT_EQ(r.DroppedParts,
            (QStringList{"../x", "/tmp/x", "word\\..\\x", "C:/x", "word/../../x"}));
  // The XML and relationship parts of the letter are filtered out of the listing, so only the one
  // added part that was kept remains.
  EXPECT_EQ(QVRunPython(QStringLiteral("import sys,zipfile\n"
                                       "print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith(('.xml','.rels'))))\n"),
                        {out}),
            QStringLiteral("['word/media/ok..png']\n"));
}

// A part of the contacts that cannot be read must not come out as blank
// values in a document that looks complete.
TEST_P(DocumentMerge, AFailedReadOfTheContactsWritesNothing)
{
  const QList<TQVMergeRecord> group = Group();
  const QString tmpl = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(tmpl, QStringLiteral("<w:p><w:r><w:t>{*Display Name*} {*Primary Phone*}</w:t></w:r></w:p>")),
            QString());
  // The table goes after the persons have been saved, so the contacts exist and only a part of
  // what belongs to them cannot be read.
  QVTestExec(Con(), {QStringLiteral("DROP TABLE QV_PRIMARY")});
  TQVDocumentMerge merge(*fFiller);
  const QString out = Path(QStringLiteral("m.docx"));
  const TQVMergeResult r = merge.Run(tmpl, group, mtContact, out, nullptr);
  EXPECT_FALSE(r.Written);
  EXPECT_TRUE(r.Error.contains(QStringLiteral("could not be read"))) << r.Error.toStdString();
  EXPECT_TRUE(r.MergedKeys.isEmpty());
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
}

TEST_P(DocumentMerge, AnOpportunityMergeGivesACopyPerOpportunityAndTheirKeys)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPPORTUNITY_RULES")}));
  const int ann = Person(QStringLiteral("Lee, Ann"), QString(), QString());
  // Both opportunities belong to the same contact, so that contact is used for two copies, which
  // differ only in the opportunity key.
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
  // In a merge of opportunities the keys are those of the opportunities and not of the contacts.
  // They follow the order of the records, 13 before 12, and not the order of the table.
  EXPECT_EQ(r.MergedKeys, (QStringList{QStringLiteral("13"), QStringLiteral("12")}));
  EXPECT_EQ(r.Skipped.size(), 1);
  const QStringList lines = QVReadDocx(Path(QStringLiteral("o.docx"))).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2);
  // The account number is the contact key, a dash and the opportunity key, so each line shows
  // which opportunity its copy was made from.
  EXPECT_EQ(lines[0], QStringLiteral("Lee, Ann %1-13").arg(ann));
  EXPECT_EQ(lines[1], QStringLiteral("<page>Lee, Ann %1-12").arg(ann));
}

TEST(DocumentMergeFiles, NewDocumentsOfEachKindOpenAsThatKind)
{
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.docx")), error)) << error.toStdString();
  // The text is a single empty line, and the rest is the reader's summary: no bookmarks, no
  // drawings, the kind of a document and one section.
  EXPECT_EQ(QVReadDocx(dir.filePath(QStringLiteral("n.docx"))), QStringLiteral("\nbookmarks:\ndrawings:\ndocument\nsectPr:1\n"));
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.dotx")), error));
  // The ending decides the kind stored inside the file too, so a new .dotx has to be marked as a
  // template and not only named like one.
  EXPECT_TRUE(QVReadDocx(dir.filePath(QStringLiteral("n.dotx"))).contains(QLatin1String("\ntemplate\n")));
  ASSERT_TRUE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.odt")), error));
  EXPECT_EQ(QVReadOdt(dir.filePath(QStringLiteral("n.odt"))), QStringLiteral("\nmimetype first stored\n"));
  // No empty WordPerfect file can be made, although the table below gives .wpd a mode of its own.
  EXPECT_FALSE(TQVDocumentMerge::WriteEmptyDocument(dir.filePath(QStringLiteral("n.wpd")), error));

  // No such files exist, so the mode has to come from the name alone. Upper and lower case count
  // the same, and docx without a dot is a name without an ending, which gives dmuNone.
  const struct
  {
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

QV_INSTANTIATE_ENGINE_TEST(DocumentMerge);

} // namespace

// LibreOffice without its Writer part (as a spreadsheet-only install leaves
// it) cannot convert a letter: the merge then counts it as missing, so the
// user is told to install Writer instead of seeing a failed conversion.
TEST(DocumentMergeOffice, LibreOfficeCountsOnlyWithItsWriterPart)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A small script takes the place of the office program; it only has to be found, as the test
  // does not convert anything.
  const QString program = dir.filePath(QStringLiteral("soffice"));
  QFile exe(program);
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  exe.write("#!/bin/sh\nexit 0\n");
  exe.close();
  // Qt creates the file without the right to execute it, and a search through PATH passes over
  // files that cannot be executed.
  exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  auto touch = [&](const char *aName) {
    QFile f(dir.filePath(QString::fromLatin1(aName)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  // This is the library of Calc, so the folder looks like an install with spreadsheets only. The
  // one added later, libswlo.so, is Writer's.
  touch("libsclo.so");
  const QByteArray oldPath = qgetenv("PATH");
  // PATH is replaced and not extended, so an office installed on the test machine cannot be found
  // through it.
  qputenv("PATH", QFile::encodeName(dir.path()));
  const QString withoutWriter = TQVDocumentMerge::OfficeProgram();
  // The library is added between two calls in the same process, so OfficeProgram() has to look
  // again and may not keep its first answer.
  touch("libswlo.so");
  const QString withWriter = TQVDocumentMerge::OfficeProgram();
  // PATH belongs to the whole process, so it is put back before the results are checked.
  qputenv("PATH", oldPath);
  EXPECT_TRUE(withoutWriter.isEmpty()) << withoutWriter.toStdString();
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QFileInfo(withWriter).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
}
