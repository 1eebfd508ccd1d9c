#include "RichEditor.h"
#include "RichTextRTF.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

namespace
{

QString Bold(const QString &aText)
{
  return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\b %1\\b0\\par}").arg(aText);
}

// Answers the next modal dialog with its default button.
void AcceptNextDialog()
{
  QTimer::singleShot(0, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      QMetaObject::invokeMethod(w, "accept");
  });
}

} // namespace

TEST(TfrmRichEditor, AddTextOrRTFTakesRTFOnlyFromTheHeader)
{
  TfrmRichEditor frame;
  frame.AddTextOrRTF(QStringLiteral("{\\RTF1\\ansi Hello}"));
  EXPECT_EQ(frame.Text(), QStringLiteral("Hello"));
  frame.AddTextOrRTF(QStringLiteral("  {\\rtf1\\ansi Hello}"));
  EXPECT_EQ(frame.Text(), QStringLiteral("  {\\rtf1\\ansi Hello}"));
}

TEST(TfrmRichEditor, SettingReplacesAndAddingAppends)
{
  TfrmRichEditor frame;
  frame.SetRTF(Bold(QStringLiteral("first")));
  frame.SetText(QStringLiteral("second"));
  EXPECT_EQ(frame.Text(), QStringLiteral("second"));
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

TEST(TfrmRichEditor, ReadOnlyHidesTheToolBarAndLocksTheText)
{
  TfrmRichEditor frame;
  frame.show();
  frame.SetReadOnly(true);
  EXPECT_FALSE(frame.dxBarManager1Bar1->isVisible());
  EXPECT_TRUE(frame.rveMessage->isReadOnly());
  frame.SetReadOnly(false);
  EXPECT_TRUE(frame.dxBarManager1Bar1->isVisible());
  EXPECT_FALSE(frame.rveMessage->isReadOnly());
}

TEST(TfrmRichEditor, TypedAddressesBecomeLinksAtTheirEnd)
{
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
    for (auto it = b.begin(); !it.atEnd(); ++it)
      linked = linked || it.fragment().charFormat().isAnchor();
    EXPECT_EQ(linked, c.Linked);
    // Typing after the link is plain text again.
    QTest::keyClicks(frame.rveMessage, QStringLiteral("x"));
    EXPECT_FALSE(frame.rveMessage->currentCharFormat().isAnchor());
  }
}

TEST(TfrmRichEditor, ScalableFontsOfferTheFixedSizes)
{
  const QList<int> sizes = TfrmRichEditor::FontSizesFor(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(sizes, (QList<int>{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}));
  EXPECT_TRUE(TfrmRichEditor::FontSizesFor(QString()).isEmpty());
}

TEST(TfrmRichEditor, NonNumericFontSizeChangesNothing)
{
  TfrmRichEditor frame;
  frame.SetText(QStringLiteral("word"));
  frame.rveMessage->selectAll();
  frame.cmbFontSize->setEditText(QStringLiteral("big"));
  Q_EMIT frame.cmbFontSize->textActivated(QStringLiteral("big"));
  EXPECT_EQ(frame.rveMessage->document()->begin().begin().fragment().charFormat().fontPointSize(), 0);
  Q_EMIT frame.cmbFontSize->textActivated(QStringLiteral("14"));
  EXPECT_EQ(frame.rveMessage->document()->begin().begin().fragment().charFormat().fontPointSize(), 14);
}

TEST(TfrmRichEditor, SpellCheckReplacesAndStops)
{
  TfrmRichEditor frame;
  frame.SetText(QStringLiteral("The apointment is on Tuesdy at noon."));
  QStringList asked;
  TfrmRichEditor::SetSpellPrompt([&](const QString &aWord, const QStringList &aSuggestions, bool &) {
    asked << aWord;
    return aSuggestions.value(0);
  });
  EXPECT_TRUE(frame.SpellCheck());
  EXPECT_EQ(asked, (QStringList{QStringLiteral("apointment"), QStringLiteral("Tuesdy")}));
  EXPECT_EQ(frame.Text(), QStringLiteral("The appointment is on Tuesday at noon."));

  frame.SetText(QStringLiteral("Misspelled wrods here and wrods there."));
  int count = 0;
  TfrmRichEditor::SetSpellPrompt([&](const QString &, const QStringList &, bool &aIgnoreAll) {
    ++count;
    aIgnoreAll = true;
    return QStringLiteral("wrods");
  });
  EXPECT_TRUE(frame.SpellCheck());
  EXPECT_EQ(count, 1);
  TfrmRichEditor::SetSpellPrompt([](const QString &, const QStringList &, bool &) { return QString(); });
  frame.SetText(QStringLiteral("Stop at xqzv please"));
  EXPECT_FALSE(frame.SpellCheck());
  TfrmRichEditor::SetSpellPrompt(nullptr);
}

TEST(TfrmRichEditor, Screenshot)
{
  TfrmRichEditor frame;
  frame.resize(640, 300);
  frame.SetRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 "
                              "Called {\\b J\\'f6rg} about the {\\i renewal}, {\\cf1 urgent}.\\par "
                              "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}Price list\\par "
                              "{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\bullet}}Samples\\par}"));
  frame.show();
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
  EXPECT_EQ(rtf, original);

  AcceptNextDialog();
  EXPECT_TRUE(ShowRichTextDialog(QStringLiteral("Note"), false, rtf));
  EXPECT_TRUE(TQVRTF::IsRTFText(rtf));
  EXPECT_EQ(RTFToPlainText(rtf), QStringLiteral("kept as it was"));

  QTimer::singleShot(0, [] {
    if (QWidget *w = QApplication::activeModalWidget())
      QMetaObject::invokeMethod(w, "reject");
  });
  QString untouched = QStringLiteral("plain");
  EXPECT_FALSE(ShowRichTextDialog(QStringLiteral("Note"), false, untouched));
  EXPECT_EQ(untouched, QStringLiteral("plain"));
}
