/*
 * Exercises the rich text editor through its public methods, its widgets and simulated keys, then
 * compares the resulting document. Covered are loading and saving, refused RTF, links, fonts,
 * spell checking, tables, pictures, focus and the modal dialog. Command dialogs are filled in and
 * applied directly without being run, while ShowRichTextDialog blocks and needs its answer queued
 * beforehand. The spell prompt is shared by the whole process, so the tests that set one put it
 * back to null at their end.
 */
#include "QVHunspell.h"
#include "RichEditor.h"
#include "RichEditorCommands.h"
#include "RichTextRTF.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// The text goes into the RTF unescaped, so it must not contain braces or backslashes. \fs20 counts
// half points and gives 10 points.
QString Bold(const QString &aText)
{
  return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b %1\\b0\\par}").arg(aText);
}

// Answers the next modal dialog with its default button.
void AcceptNextDialog()
{
  // A zero timer fires once the dialog's own event loop runs, so this has to be called before the
  // blocking call that opens the dialog.
  QTimer::singleShot(0, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      QMetaObject::invokeMethod(w, "accept");
  });
}

} // namespace

TEST(TfrmRichEditor, AddTextOrRTFTakesRTFOnlyFromTheHeader)
{
  TfrmRichEditor frame;
  // The header is recognised in capitals too.
  frame.AddTextOrRTF(QStringLiteral("{\\RTF1\\ansi Hello}"));
  EXPECT_EQ(frame.Text(), QStringLiteral("Hello"));
  // Two blanks before the header are enough to make it plain text, which is shown with its braces
  // and backslashes.
  frame.AddTextOrRTF(QStringLiteral("  {\\rtf1\\ansi Hello}"));
  EXPECT_EQ(frame.Text(), QStringLiteral("  {\\rtf1\\ansi Hello}"));
}

TEST(TfrmRichEditor, SettingReplacesAndAddingAppends)
{
  TfrmRichEditor frame;
  frame.SetRTF(Bold(QStringLiteral("first")));
  frame.SetText(QStringLiteral("second"));
  EXPECT_EQ(frame.Text(), QStringLiteral("second"));
  // Each line becomes a paragraph and the carriage return disappears; Add then puts its mark on
  // the last paragraph without a break.
  frame.AddTextToEnd(QStringLiteral("third\r\nfourth"));
  EXPECT_EQ(frame.Text(), QStringLiteral("second\nthird\nfourth"));
  frame.Add(QStringLiteral("!"));
  EXPECT_EQ(frame.Text(), QStringLiteral("second\nthird\nfourth!"));
  frame.SetRTF(Bold(QStringLiteral("only")));
  EXPECT_EQ(frame.Text(), QStringLiteral("only"));
  // What the frame writes, it reads back.
  const QString rtf = frame.RTF();
  TfrmRichEditor other;
  other.SetRTF(rtf);
  EXPECT_EQ(other.RTF(), rtf);
}

// A note pasted from Writer with a picture keeps it when the user types
// into it and the note is saved and opened again.
TEST(TfrmRichEditor, APictureFromLibreOfficeStaysThroughTypingAndASave)
{
  QFile file(QStringLiteral(QV_OUTPUT_TEST_DATA "/libreoffice-picture.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Walks the paragraphs and their fragments to the first picture and fetches its pixels by
  // resource name. Returns a null image when there is no picture.
  const auto pictureOf = [](QTextDocument *aDoc) {
    for (QTextBlock b = aDoc->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
          return aDoc->resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
              .value<QImage>();
    return QImage();
  };
  TfrmRichEditor frame;
  frame.SetRTF(QString::fromLatin1(file.readAll()));
  const QImage shown = pictureOf(frame.rveMessage->document());
  ASSERT_FALSE(shown.isNull()) << frame.Text().toStdString();
  // SetRTF leaves the caret at the start, so without this move the typed text would come before
  // the picture.
  frame.rveMessage->moveCursor(QTextCursor::End);
  QTest::keyClicks(frame.rveMessage, QStringLiteral(" typed"));
  TfrmRichEditor other;
  other.SetRTF(frame.RTF());
  EXPECT_TRUE(other.Text().endsWith(QStringLiteral("After it typed"))) << other.Text().toStdString();
  const QImage back = pictureOf(other.rveMessage->document());
  ASSERT_FALSE(back.isNull());
  // Saving may change the pixel format, so both images are brought to the same one before their
  // pixels are compared.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

TEST(TfrmRichEditor, ReadOnlyHidesTheToolBarAndLocksTheText)
{
  TfrmRichEditor frame;
  // A child widget reports itself visible only when its window is shown, which the tool bar checks
  // below rely on.
  frame.show();
  frame.SetReadOnly(true);
  EXPECT_FALSE(frame.dxBarManager1Bar1->isVisible());
  EXPECT_TRUE(frame.rveMessage->isReadOnly());
  frame.SetReadOnly(false);
  EXPECT_TRUE(frame.dxBarManager1Bar1->isVisible());
  EXPECT_FALSE(frame.rveMessage->isReadOnly());
}

// A stored note the reader refuses shows why, cannot be typed over, and
// goes back unchanged; the next readable text is editable again.
TEST(TfrmRichEditor, ARefusedNoteShowsWhyAndIsKeptAsItCame)
{
  TfrmRichEditor frame;
  // The 5000 opening braces without a closing one are there to exceed the nesting the reader
  // accepts.
  const QString deep = QStringLiteral("{\\rtf1 ") + QString(5000, u'{') + QStringLiteral("x");
  frame.SetRTF(deep);
  EXPECT_TRUE(frame.Text().contains(QStringLiteral("Deepest Rich Text Nesting"))) << frame.Text().toStdString();
  EXPECT_TRUE(frame.rveMessage->isReadOnly());
  // Lifting read-only must not unlock the reason text, or it could be edited and saved in place of
  // the note.
  frame.SetReadOnly(false);
  EXPECT_TRUE(frame.rveMessage->isReadOnly());
  // Compared with the exact source, since a rewritten note would lose what the reader could not
  // take in.
  EXPECT_EQ(frame.RTF(), deep);
  frame.SetRTF(Bold(QStringLiteral("fine")));
  EXPECT_FALSE(frame.rveMessage->isReadOnly());
  EXPECT_EQ(frame.Text(), QStringLiteral("fine"));
  EXPECT_NE(frame.RTF(), deep);
}

TEST(TfrmRichEditor, TypedAddressesBecomeLinksAtTheirEnd)
{
  // The first three end in a blank, a comma and a semicolon, each of which starts the link search.
  // The last two contain no ending key after the final word, so that word stays plain.
  struct { const char *Typed; bool Linked; } cases[] = {
      {"see www.example.org ", true},
      {"see https://example.org/a,", true},
      {"see http://example.org;", true},
      {"see www.example.org.", false},
      {"see example", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Typed);
    TfrmRichEditor frame;
    frame.show();
    frame.rveMessage->setFocus();
    QTest::keyClicks(frame.rveMessage, QString::fromLatin1(c.Typed));
    bool linked = false;
    const QTextBlock b = frame.rveMessage->document()->begin();
    // One linked fragment is enough, as the word "see" before the address forms a plain fragment.
    for (auto it = b.begin(); !it.atEnd(); ++it)
      linked = linked || it.fragment().charFormat().isAnchor();
    EXPECT_EQ(linked, c.Linked);
    // Typing after the link is plain text again.
    QTest::keyClicks(frame.rveMessage, QStringLiteral("x"));
    // Checks the format the caret would type with, which would still be a link if the editor had
    // not reset it.
    EXPECT_FALSE(frame.rveMessage->currentCharFormat().isAnchor());
  }
}

TEST(TfrmRichEditor, ScalableFontsOfferTheFixedSizes)
{
  const QList<int> sizes = TfrmRichEditor::FontSizesFor(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(sizes, (QList<int>{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}));
  // Without a font name there are no sizes to offer.
  EXPECT_TRUE(TfrmRichEditor::FontSizesFor(QString()).isEmpty());
}

TEST(TfrmRichEditor, NonNumericFontSizeChangesNothing)
{
  TfrmRichEditor frame;
  frame.SetText(QStringLiteral("word"));
  frame.rveMessage->selectAll();
  frame.cmbFontSize->setEditText(QStringLiteral("big"));
  // Setting the edit text does not emit textActivated, so the signal is sent by hand to stand for
  // the user's Enter.
  Q_EMIT frame.cmbFontSize->textActivated(QStringLiteral("big"));
  // A point size of 0 means the format holds no size at all, so the rejected entry left no trace.
  EXPECT_EQ(frame.rveMessage->document()->begin().begin().fragment().charFormat().fontPointSize(), 0);
  Q_EMIT frame.cmbFontSize->textActivated(QStringLiteral("14"));
  EXPECT_EQ(frame.rveMessage->document()->begin().begin().fragment().charFormat().fontPointSize(), 14);
}

TEST(TfrmRichEditor, SpellCheckReplacesAndStops)
{
  TfrmRichEditor frame;
  frame.SetText(QStringLiteral("The apointment is on Tuesdy at noon."));
  QStringList asked;
  // Stands in for the dialog and answers with the first suggestion. Had there been none, the empty
  // answer would have stopped the check.
  TfrmRichEditor::SetSpellPrompt([&](const QString &aWord, const QStringList &aSuggestions, bool &) {
    asked << aWord;
    return aSuggestions.value(0);
  });
  EXPECT_TRUE(frame.SpellCheck());
  // Each word is asked about once and in text order, which shows that the search resumes behind
  // the longer replacement.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("apointment"), QStringLiteral("Tuesdy")}));
  EXPECT_EQ(frame.Text(), QStringLiteral("The appointment is on Tuesday at noon."));

  // SetText also moves the caret to the start, where the next check begins.
  frame.SetText(QStringLiteral("Misspelled wrods here and wrods there."));
  int count = 0;
  TfrmRichEditor::SetSpellPrompt([&](const QString &, const QStringList &, bool &aIgnoreAll) {
    ++count;
    aIgnoreAll = true;
    // Returning the word unchanged means no replacement, so only the ignore flag has an effect.
    return QStringLiteral("wrods");
  });
  EXPECT_TRUE(frame.SpellCheck());
  // The word stands in the text twice, but after Ignore All the second one is passed over.
  EXPECT_EQ(count, 1);
  // An empty answer is the equivalent of Cancel and makes SpellCheck return false.
  TfrmRichEditor::SetSpellPrompt([](const QString &, const QStringList &, bool &) { return QString(); });
  frame.SetText(QStringLiteral("Stop at xqzv please"));
  EXPECT_FALSE(frame.SpellCheck());
  // Later tests would otherwise be answered by this prompt instead of the dialog.
  TfrmRichEditor::SetSpellPrompt(nullptr);
}

// Draws formatted text, a bulleted list, a rule and a table together. The test requires only that
// a picture results; the saved file is for looking at.
TEST(TfrmRichEditor, Screenshot)
{
  TfrmRichEditor frame;
  frame.resize(640, 300);
  frame.SetRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 "
                              "Called {\\b J\\'f6rg} about the {\\i renewal}, {\\cf1 urgent}.\\par "
                              "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}Price list\\par "
                              "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}Samples\\par}"));
  // SetRTF left the caret at the beginning, and the rule and the table belong below the list.
  frame.MoveCaretToEnd();
  TQVRichEditing::InsertHorizontalLine(frame.rveMessage);
  TQVRichEditing::InsertTable(frame.rveMessage, 2, 3);
  frame.rveMessage->textCursor().insertText(QStringLiteral("Desk"));
  frame.show();
  // Lets the pending layout and paint events run before the window is grabbed.
  QApplication::processEvents();
  EXPECT_FALSE(frame.grab().isNull());
  frame.grab().save(QStringLiteral("/tmp/qv-richeditor.png"));
}

TEST(ShowRichTextDialog, ReadOnlyReturnsTheTextUnchanged)
{
  const QString original = QStringLiteral("{\\rtf1 {\\b kept} as it was}");
  QString rtf = original;
  AcceptNextDialog();
  EXPECT_TRUE(ShowRichTextDialog(QStringLiteral("Note"), true, rtf));
  // An accepted read-only dialog must not rewrite the RTF, so the strings are compared exactly.
  EXPECT_EQ(rtf, original);

  AcceptNextDialog();
  EXPECT_TRUE(ShowRichTextDialog(QStringLiteral("Note"), false, rtf));
  // After an editable run the RTF is the editor's own and may differ from the source, so the plain
  // text is compared instead.
  EXPECT_TRUE(TQVRTF::IsRTFText(rtf));
  EXPECT_EQ(RTFToPlainText(rtf), QStringLiteral("kept as it was"));

  QTimer::singleShot(0, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      QMetaObject::invokeMethod(w, "reject");
  });
  // Plain input would come back as RTF on acceptance; unchanged text therefore proves that
  // rejecting wrote nothing.
  QString untouched = QStringLiteral("plain");
  EXPECT_FALSE(ShowRichTextDialog(QStringLiteral("Note"), false, untouched));
  EXPECT_EQ(untouched, QStringLiteral("plain"));
}

TEST(TfrmRichEditor, TableCommandsWorkAtTheCaretAndOnlyInATable)
{
  TfrmRichEditor frame;
  QTextEdit *edit = frame.rveMessage;
  // Outside a table the commands report false instead of acting.
  EXPECT_FALSE(TQVRichEditing::InsertRows(edit, true)) << "no table at the caret";
  EXPECT_FALSE(TQVRichEditing::MergeCells(edit));

  TfrmRichEditorTable ask(edit, true);
  ask.spnRows->setValue(2);
  ask.spnColumns->setValue(3);
  ask.spnBorder->setValue(2);
  // Applied without running the dialog, so no modal loop is needed; the caret then stands in the
  // new table.
  ask.Apply();
  ask.grab().save(QStringLiteral("/tmp/qv-table.png"));
  QTextTable *table = edit->textCursor().currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 3);
  EXPECT_EQ(table->format().border(), 2);

  // The table grows from 2 by 3 to 3 by 4. With false the column goes in on the left, so the
  // caret's cell moves from column 0 to 1.
  EXPECT_TRUE(TQVRichEditing::InsertRows(edit, true));
  EXPECT_TRUE(TQVRichEditing::InsertColumns(edit, false));
  EXPECT_EQ(table->rows(), 3);
  EXPECT_EQ(table->columns(), 4);
  // The column came in before the caret's cell.
  EXPECT_EQ(table->cellAt(edit->textCursor()).column(), 1);

  // Two cells selected merge into one, and split back.
  QTextCursor sel = table->cellAt(0, 0).firstCursorPosition();
  // The anchor stays in the first cell while the position moves to the second, which makes Qt
  // select both cells whole.
  sel.setPosition(table->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
  edit->setTextCursor(sel);
  EXPECT_TRUE(TQVRichEditing::MergeCells(edit));
  EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
  // Puts the caret into the merged cell without a selection, as SplitCell works on the cell at the
  // caret.
  edit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  EXPECT_TRUE(TQVRichEditing::SplitCell(edit));
  EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);
  EXPECT_FALSE(TQVRichEditing::SplitCell(edit)) << "a single cell has nothing to split";

  edit->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
  TQVRichEditing::SetFillColor(edit, QColor(Qt::yellow));
  EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(Qt::yellow));

  // One column and one row go, which takes the table from 3 by 4 back to the original 2 by 3.
  EXPECT_TRUE(TQVRichEditing::DeleteColumns(edit));
  EXPECT_TRUE(TQVRichEditing::DeleteRows(edit));
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 3);
}

TEST(TfrmRichEditor, RulesParagraphsAndPicturesTakeTheirDialogsValues)
{
  TfrmRichEditor frame;
  QTextEdit *edit = frame.rveMessage;
  frame.SetText(QStringLiteral("Above below"));
  QTextCursor c = edit->textCursor();
  // Position 6 lies just after the blank, so the rule must split the paragraph into "Above " and
  // "below".
  c.setPosition(6);
  edit->setTextCursor(c);
  TQVRichEditing::InsertHorizontalLine(edit);
  QTextBlock rule = edit->document()->firstBlock().next();
  EXPECT_EQ(edit->document()->firstBlock().text(), QStringLiteral("Above "));
  EXPECT_TRUE(rule.text().isEmpty());
  EXPECT_TRUE(rule.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  EXPECT_EQ(rule.next().text(), QStringLiteral("below"));
  // The ruler property must not pass to the paragraph after the rule, or a second line would be
  // drawn there.
  EXPECT_FALSE(rule.next().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));

  TfrmRichEditorParagraph paragraph(edit);
  paragraph.cmbAlignment->setCurrentIndex(1);
  paragraph.spnLeft->setValue(12);
  paragraph.spnAfter->setValue(6);
  paragraph.Apply();
  paragraph.grab().save(QStringLiteral("/tmp/qv-paragraph.png"));
  const QTextBlockFormat bf = edit->textCursor().blockFormat();
  EXPECT_TRUE(bf.alignment() & Qt::AlignHCenter);
  // The entered 12 becomes 16 and 6 becomes 8, a factor of 4/3, as from points to pixels at 96
  // dpi.
  EXPECT_DOUBLE_EQ(bf.leftMargin(), 16.0);
  EXPECT_DOUBLE_EQ(bf.bottomMargin(), 8.0);

  EXPECT_FALSE(TfrmRichEditorObject(edit).HasObject());
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The process number in the name keeps test runs at the same time from sharing a file.
  const QString file = QDir::temp().filePath(QStringLiteral("qv-object-%1.png").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(image.save(file));
  frame.MoveCaretToBegin();
  ASSERT_TRUE(frame.InsertPicture(file));
  // With the file gone, the checks below can succeed only if the document holds the pixels itself.
  QFile::remove(file);
  {
    // The editor's own format keeps the picture, in a new editor too.
    const QString saved = frame.SaveToString();
    EXPECT_TRUE(saved.contains(QStringLiteral("src=\"data:image/png;base64,"))) << saved.toStdString();
    // The resource name is valid only inside one document, so it must not reach the saved text.
    EXPECT_FALSE(saved.contains(QStringLiteral("inserted-image")));
    TfrmRichEditor other;
    other.LoadFromString(saved);
    QTextDocument *doc = other.rveMessage->document();
    QTextCursor at(doc);
    // A cursor's character format is that of the character before it, so position 1 reads the
    // picture at 0.
    at.setPosition(1);
    const QTextImageFormat f = at.charFormat().toImageFormat();
    ASSERT_TRUE(f.isValid());
    const QImage back = doc->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    EXPECT_EQ(back.size(), QSize(40, 20));
    EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));
    // Saving what was loaded must embed the picture again, and just once.
    EXPECT_EQ(other.SaveToString().count(QStringLiteral("data:image/png")), 1);
  }
  // The object dialog looks for its picture at the caret.
  frame.MoveCaretToBegin();
  TfrmRichEditorObject object(edit);
  ASSERT_TRUE(object.HasObject());
  // The picture is 40 wide, below the limit of 600, and was therefore not scaled on insertion.
  EXPECT_EQ(object.spnWidth->value(), 40);
  object.spnWidth->setValue(80);
  object.spnHeight->setValue(30);
  object.Apply();
  QTextCursor probe(edit->document());
  probe.setPosition(1);
  EXPECT_EQ(probe.charFormat().toImageFormat().width(), 80);
  EXPECT_EQ(probe.charFormat().toImageFormat().height(), 30);
}

TEST(TfrmRichEditor, TheToolBarWorksOnlyWhileTheEditorHasTheFocus)
{
  QWidget window;
  auto *lay = new QVBoxLayout(&window);
  auto *other = new QLineEdit(&window);
  auto *frame = new TfrmRichEditor(&window);
  lay->addWidget(other);
  lay->addWidget(frame);
  window.show();
  window.activateWindow();
  // Focus moves only within an active window, so the test cannot go on without one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus();
  // Lets pending focus events arrive before the tool bar's state is read.
  QApplication::processEvents();
  EXPECT_FALSE(frame->EditingEnabled());
  EXPECT_FALSE(frame->actBold->isEnabled());
  EXPECT_FALSE(frame->cmbFont->isEnabled());
  EXPECT_FALSE(frame->btnInsertTable->isEnabled());
  frame->rveMessage->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(frame->actBold->isEnabled());
  EXPECT_TRUE(frame->actInsertRowBelow->isEnabled());
  EXPECT_TRUE(frame->cmbFontSize->isEnabled());
  // Moving into a font box keeps them usable; leaving it for another field
  // does not.
  frame->cmbFontSize->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(frame->actItalic->isEnabled());
  other->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(frame->actItalic->isEnabled());
  // A locked document stays unformattable with the focus in it.
  frame->SetReadOnly(true);
  frame->rveMessage->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(frame->actBold->isEnabled());
  frame->SetText(QStringLiteral("kept"));
  // With the text selected, a working Ctrl+B would turn it bold at once and show in the format.
  frame->rveMessage->selectAll();
  QTest::keyClick(frame->rveMessage, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(frame->rveMessage->textCursor().charFormat().fontWeight(), QFont::Normal);
}

TEST(TfrmRichEditor, SpellCheckAsksTheCheckerItIsGiven)
{
  // A checker that knows one word only.
  class TOneWord : public IQVSpeller
  {
  public:
    // Asks the ignored words too; without that, IgnoreWord would have no effect on the next
    // search.
    bool IsCorrect(const QString &aWord) const override { return aWord == QLatin1String("fine") || Ignored.contains(aWord); }
    QStringList Suggestions(const QString &) const override { return {QStringLiteral("fine")}; }
    void IgnoreWord(const QString &aWord) override { Ignored << aWord; }
    QStringList Ignored;
  } checker;
  TfrmRichEditor frame;
  // The frame keeps a plain pointer. The checker is declared before the frame and so outlives it.
  frame.SetSpeller(&checker);
  frame.SetText(QStringLiteral("fine house fine house"));
  QStringList asked;
  TfrmRichEditor::SetSpellPrompt([&](const QString &aWord, const QStringList &, bool &aIgnoreAll) {
    asked << aWord;
    aIgnoreAll = true;
    return aWord;
  });
  EXPECT_TRUE(frame.SpellCheck());
  TfrmRichEditor::SetSpellPrompt(nullptr);
  // "fine" is known and "house" stands in the text twice, so exactly one question is expected.
  EXPECT_EQ(asked, QStringList{"house"}) << "Ignore All keeps the second from being asked";
  EXPECT_EQ(checker.Ignored, QStringList{"house"});
}
