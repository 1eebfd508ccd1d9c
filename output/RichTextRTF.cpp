/*
 * Converts RTF to a QTextDocument and back, and builds plain text, spell-check and link-detection
 * helpers on Qt text. Reading is a single pass: braces push and pop a copied state, control words
 * change that state or its destination, and text goes where the current destination sends it.
 * Paragraphs, lists and tables are made late, when their first content arrives, and a passed limit
 * empties the document again. Writing walks the document's frames first, because that walk
 * collects the fonts and colours the header has to list before the body.
 */
#include "RichTextRTF.h"

#include "QVReaderLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVector>

#include <cmath>

namespace
{

// Twips per pixel at the 96 pixels per inch the editor lays out with.
constexpr double cTwipsPerPixel = 15.0;
// On the picture that shows an embedded object: the object's own RTF
// group, written again as it came so that the object survives a save.
constexpr int cObjectRTFProperty = QTextFormat::UserProperty + 0x51;
// Sizes the default font on reading; on writing it serves when neither the run nor the document's
// default font gives a point size.
constexpr double cDefaultPointSize = 10.0;
const char *const cDefaultFont = "Arial";

// The code page a font's \fcharset stands for.
int CodePageOfCharset(int aCharset)
{
  // 0 and -1 differ: CurrentCodec takes 0 as a known code page, which CodecOfCodePage turns into
  // windows-1252, while -1 falls back to the code page the document names. \fcharset204, for
  // example, gives 1251 and so the codec windows-1251.
  switch (aCharset) {
  case 0: return 1252;
  case 2: return 0; // symbol fonts: bytes are glyph numbers
  case 77: return 10000;
  case 128: return 932;
  case 129: return 949;
  case 134: return 936;
  case 136: return 950;
  case 161: return 1253;
  case 162: return 1254;
  case 163: return 1258;
  case 177: return 1255;
  case 178: return 1256;
  case 186: return 1257;
  case 204: return 1251;
  case 222: return 874;
  case 238: return 1250;
  default: return -1; // unknown: the document's code page
  }
}

// Callers use the result without a null test, so a code page Qt has no codec for falls back to
// windows-1252. Pages not listed by name are tried as "windows-" plus the number.
QTextCodec *CodecOfCodePage(int aCodePage)
{
  if (aCodePage <= 0)
    return QTextCodec::codecForName("windows-1252");
  QTextCodec *codec = nullptr;
  if (aCodePage == 10000)
    codec = QTextCodec::codecForName("macintosh");
  else if (aCodePage == 932)
    codec = QTextCodec::codecForName("Shift_JIS");
  else if (aCodePage == 936)
    codec = QTextCodec::codecForName("GBK");
  else if (aCodePage == 949)
    codec = QTextCodec::codecForName("EUC-KR");
  else if (aCodePage == 950)
    codec = QTextCodec::codecForName("Big5");
  else if (aCodePage == 874)
    codec = QTextCodec::codecForName("windows-874");
  else
    codec = QTextCodec::codecForName("windows-" + QByteArray::number(aCodePage));
  return codec ? codec : QTextCodec::codecForName("windows-1252");
}

// Where the text of the current group goes; HandleText switches on it. It is part of TState, so
// closing a group brings back the destination of the group around it.
enum class TDest
{
  Text,
  Skip,
  FontTable,
  ColorTable,
  ListPrefix,   // \pntext, \listtext: the shown bullet or number
  ListDef,      // \*\pn: the paragraph's list kind
  FieldInst,    // \*\fldinst
  Picture,      // \pict
};

// A font table entry. CodePage stays below 0 when the charset is unknown, which leaves decoding to
// the document's code page.
struct TFontEntry
{
  QString Name;
  int CodePage = -1;
};

// What a group inherits and gives back: PushGroup stores a copy and PopGroup restores it, so a \b
// inside braces ends with them. Whatever must outlive a group belongs in the reader's own fields
// or has to be written to the top of fStack.
struct TState
{
  TDest Dest = TDest::Text;
  QTextCharFormat CharFmt;
  // Below 0 until a \f is met; CurrentCodec then looks up fDefaultFont instead.
  int Font = -1;
  int UnicodeSkip = 1;
  int ColorIndex = 0;
  int BackIndex = 0;
  // Paragraph properties (reset by \pard).
  Qt::Alignment Align = Qt::AlignLeft;
  // Indents and spacing are kept in twips and divided by cTwipsPerPixel when the block is
  // formatted: 720 twips become 48 pixels.
  double LeftIndent = 0;
  double RightIndent = 0;
  double FirstIndent = 0;
  double SpaceBefore = 0;
  double SpaceAfter = 0;
  // Qt's list styles are negative numbers, so test this against 0 and not for being greater.
  int ListKind = 0; // 0 none, else a QTextListFormat::Style
  // Set when a list is known to exist but perhaps not its kind; BeginParagraph then picks the kind
  // from the shown prefix.
  bool InListParagraph = false;
  bool InTable = false;
  // A bottom border: the paragraph is a horizontal rule.
  bool RuleBelow = false;
  bool InFieldResult = false;
  // Picture properties.
  int PicWGoal = 0;
  // The goals are twips; 0 means none was given, and the picture's own pixel size is used.
  int PicHGoal = 0;
  int PicW = 0;
  int PicH = 0;
  int PicScaleX = 100;
  int PicScaleY = 100;
  // Set by \pngblip and \jpegblip alone. The data of other formats is collected but dropped when
  // the group closes.
  bool PicSupported = false;
};

// Reads one text once: Run does not set the position, the stack or the tables back. The document
// is held by reference and has to outlive the reader.
class TRTFReader
{
public:
  TRTFReader(QTextDocument &aDoc, const QString &aRTF) : fDoc(aDoc), fSrc(aRTF), fCursor(&aDoc) {}

  // False when the text passes one of the reader limits; the document is
  // then left empty and Refusal says which limit.
  bool Run();
  const QString &Refusal() const { return fRefusal; }

private:
  void ParseControl();
  void HandleControl(const QString &aWord, bool aHasParam, int aParam);
  void HandleText(const QString &aText);
  void AddByte(char aByte);
  void FlushBytes();
  void InsertText(const QString &aText);
  void BeginParagraph();
  void EndParagraph();
  void PushGroup();
  void PopGroup();
  void Refuse(const QString &aWhat, const TQVReaderLimit &aLimit);
  // Counts the cells a table is about to hold; false (refused) past the limit.
  bool MayHoldCells(int aRows, int aColumns);
  void ApplyFont(TState &aState, int aFont);
  // Puts the cursor into the table cell the reader is at, making the table
  // or its next row first.
  void EnterCell();
  void EndRow();
  // The table is complete: its merged cells are merged.
  void CloseTable();
  QTextCodec *CurrentCodec() const;
  QColor ColorAt(int aIndex) const;

  QTextDocument &fDoc;
  QString fSrc;
  int fPos = 0;
  QTextCursor fCursor;
  // States of the enclosing groups, the nearest one last. It grows and shrinks together with
  // fGroupDepth and fGroupStarts.
  QVector<TState> fStack;
  TState fState;
  QMap<int, TFontEntry> fFonts;
  int fDefaultFont = 0;
  int fDocCodePage = 1252;
  QList<QColor> fColors;
  // Tells an empty colour entry from black: a ";" with no \red, \green or \blue before it gives an
  // invalid colour.
  bool fColorHasValue = false;
  int fRed = 0, fGreen = 0, fBlue = 0;
  int fTableFont = 0;
  QString fTableFontName;
  int fTableCharset = -1;
  // Bytes from \'hh escapes, held back so that multi-byte characters decode whole: 82 and A0 in a
  // Shift_JIS font are one kana, but only when converted together.
  QByteArray fPendingBytes;
  int fSkipChars = 0;
  // Whether the current block has already received its paragraph format and list. While false, the
  // next content calls for them in BeginParagraph.
  bool fParaBegun = false;
  bool fAnyText = false;
  QString fListPrefix;
  // Owned by the document; kept so that following items of the same kind can join the list.
  QTextList *fLastList = nullptr;
  int fLastListKind = 0;
  bool fPrevParaInList = false;
  QString fFieldInst;
  struct TField
  {
    // fGroupDepth at the moment \field was read, by which PopGroup knows the brace that ends the
    // field.
    int Depth;
    QString Href;
  };
  // Open fields, by the depth of their group, with their link targets.
  QList<TField> fFields;
  // A cell as its row definition describes it (\cellx ends each).
  struct TCellDef
  {
    bool MergeFirst = false;  // \clmgf
    bool Merged = false;      // \clmrg
    bool VMergeFirst = false; // \clvmgf
    bool VMerged = false;     // \clvmrg
    int Back = 0;             // \clcbpat
  };
  // Kept until the next \trowd, so a row that brings no definitions of its own uses those of the
  // row before.
  QList<TCellDef> fRowDefs;
  TCellDef fCellDef;
  // Owned by the document. Not null while further rows may still join the table.
  QTextTable *fTable = nullptr;
  // The row and column being read may lie beyond the table's present size; EnterCell enlarges the
  // table when the cell is reached.
  int fTableRow = 0;
  int fTableCol = 0;
  // Keeps later text of a cell from sending the cursor back to the cell's start.
  bool fCellEntered = false;
  struct TMerge
  {
    int Row, Column, Rows, Columns;
  };
  // Merges are collected while reading and carried out in CloseTable: a vertical merge needs rows
  // that do not exist yet, and joined cells would upset the lookup by row and column.
  QList<TMerge> fMerges;
  // Column -> index in fMerges of the vertical merge still open there.
  QMap<int, int> fOpenVMerges;
  QByteArray fPicHex;
  int fImageNo = 0;
  // The \shppict group being read, and whether the last one showed a
  // picture (its \nonshppict twin is then left out).
  int fShapePictureDepth = -1;
  bool fShapePictureShown = false;
  int fGroupDepth = 0;
  // Where each open group began in the text, and the embedded object
  // being read: its group's depth and start, and where its picture went.
  QList<int> fGroupStarts;
  // -1 in these three means no object is open, or no picture of it has been placed yet.
  int fObjectDepth = -1;
  int fObjectStart = -1;
  int fObjectPicture = -1;
  // The limits in force, read once per text.
  qint64 fMaxDepth = 0;
  qint64 fMaxCells = 0;
  qint64 fMaxPictureBytes = 0;
  // The open table is not included here; MayHoldCells adds it at its full intended size.
  qint64 fCellsOfClosedTables = 0;
  qint64 fPictureBytes = 0;
  QString fRefusal;
};

// Keeps the first reason only. It stops nothing by itself: Run checks fRefusal between tokens, so
// the caller has to return without doing the refused work.
void TRTFReader::Refuse(const QString &aWhat, const TQVReaderLimit &aLimit)
{
  if (fRefusal.isEmpty())
    fRefusal = QCoreApplication::translate("TQVRTF", "The rich text was not read: %1; %2.").arg(aWhat, aLimit.RaiseText());
}

// Expects the whole size the open table would have, not its growth. With a limit of 1000 and 900
// cells in closed tables, 20 rows of 6 columns make 1020 and are refused. One factor is widened
// first so the product cannot overflow an int.
bool TRTFReader::MayHoldCells(int aRows, int aColumns)
{
  if (fCellsOfClosedTables + qint64(aRows) * aColumns <= fMaxCells)
    return true;
  Refuse(QCoreApplication::translate("TQVRTF", "its tables hold more than %1 cells").arg(fMaxCells),
         QVReaderLimits::RichTextCells);
  return false;
}

bool TRTFReader::Run()
{
  // Cleared before the first limit is tested, so that a text refused for its size leaves an empty
  // document as well.
  fDoc.clear();
  QFont base(cDefaultFont);
  base.setPointSizeF(cDefaultPointSize);
  fDoc.setDefaultFont(base);
  fMaxDepth = QVReaderLimits::RichTextDepth.Value();
  fMaxCells = QVReaderLimits::RichTextCells.Value();
  fMaxPictureBytes = QVReaderLimits::RichTextPictures.Value();
  // Characters of the text, counted as the bytes of the file they came from.
  const qint64 maxSize = QVReaderLimits::RichText.Value();
  if (fSrc.size() > maxSize) {
    Refuse(QCoreApplication::translate("TQVRTF", "it is larger than %1 MB").arg(maxSize / (1024 * 1024)),
           QVReaderLimits::RichText);
    return false;
  }
  // The cursor from the constructor predates the clear, so a new one is taken.
  fCursor = QTextCursor(&fDoc);
  // One edit block makes the whole reading a single change for the document and holds back layout
  // work until it ends.
  fCursor.beginEditBlock();
  // Each turn consumes one brace, control, line break or run of text. A refusal raised within a
  // turn ends the loop at the next test.
  while (fPos < fSrc.size() && fRefusal.isEmpty()) {
    const QChar c = fSrc.at(fPos);
    if (c == u'{') {
      // Waiting bytes belong to the font and destination in force up to here, so they are decoded
      // before the state changes.
      FlushBytes();
      ++fPos;
      PushGroup();
    } else if (c == u'}') {
      FlushBytes();
      ++fPos;
      PopGroup();
    } else if (c == u'\\') {
      ParseControl();
    } else if (c == u'\r' || c == u'\n') {
      // Line breaks in the source mean nothing. The waiting bytes are deliberately not flushed
      // here, so a double-byte character may be split across two source lines.
      ++fPos;
    } else {
      // A run of plain characters.
      const int start = fPos;
      while (fPos < fSrc.size()) {
        const QChar d = fSrc.at(fPos);
        if (d == u'{' || d == u'}' || d == u'\\' || d == u'\r' || d == u'\n')
          break;
        ++fPos;
      }
      // Earlier bytes go in ahead of this run, which keeps the text in order.
      FlushBytes();
      QString run = fSrc.mid(start, fPos - start);
      if (fSkipChars > 0) {
        const int n = std::min<int>(fSkipChars, run.size());
        run.remove(0, n);
        fSkipChars -= n;
      }
      if (!run.isEmpty())
        HandleText(run);
    }
  }
  if (!fRefusal.isEmpty()) {
    // Half a text would pass for the whole one: nothing of it is kept.
    fTable = nullptr;
    // The table pointer was let go first because clearing destroys the tables, and the edit block
    // must be closed before the document is emptied.
    fCursor.endEditBlock();
    fDoc.clear();
    fDoc.setDefaultFont(base);
    return false;
  }
  FlushBytes();
  // A text that ends right after a row has had no later paragraph to close its table, so the
  // merges are carried out here.
  CloseTable();
  // A final paragraph mark ends the last paragraph; it opens no empty one.
  // The paragraph that follows a table is the document's own and stays.
  if (!fParaBegun && fDoc.blockCount() > 1) {
    // "a\par b\par" has made the blocks "a", "b" and an empty one at this point; the empty one is
    // removed.
    QTextCursor last(&fDoc);
    last.movePosition(QTextCursor::End);
    // One step back from the block below a table lands in the table's last cell, which is how that
    // case is recognised.
    QTextCursor before(last);
    before.movePosition(QTextCursor::PreviousCharacter);
    if (last.block().text().isEmpty() && !before.currentTable())
      last.deletePreviousChar();
  }
  fCursor.endEditBlock();
  return true;
}

// Called with fPos already past the brace.
void TRTFReader::PushGroup()
{
  // Tested before the push: a limit of 3 admits three nested groups and refuses the fourth.
  if (fGroupDepth >= fMaxDepth) {
    Refuse(QCoreApplication::translate("TQVRTF", "its groups nest deeper than %1").arg(fMaxDepth),
           QVReaderLimits::RichTextDepth);
    return;
  }
  fStack.push_back(fState);
  ++fGroupDepth;
  // The position of the brace itself, so that an object's text can later be cut out with its
  // braces.
  fGroupStarts.push_back(fPos - 1);
  fSkipChars = 0;
}

// Finishes whatever the closing group collected, then restores the outer state. The order matters:
// the steps below read the destination and picture properties from fState and compare depths with
// fGroupDepth, so both may change only at the end.
void TRTFReader::PopGroup()
{
  if (!fGroupStarts.isEmpty())
    fGroupStarts.pop_back();
  if (fGroupDepth == fShapePictureDepth)
    fShapePictureDepth = -1;
  if (fObjectDepth >= 0 && fGroupDepth == fObjectDepth) {
    // The object's group ends here: its picture keeps the group's text.
    if (fObjectPicture >= 0) {
      // An inserted picture is a single character, hence the selection from its position to the
      // next. fPos is already past the closing brace, so the stored text runs from brace to brace.
      QTextCursor at(&fDoc);
      at.setPosition(fObjectPicture);
      at.setPosition(fObjectPicture + 1, QTextCursor::KeepAnchor);
      QTextCharFormat f;
      f.setProperty(cObjectRTFProperty, fSrc.mid(fObjectStart, fPos - fObjectStart));
      at.mergeCharFormat(f);
    }
    fObjectDepth = fObjectStart = fObjectPicture = -1;
  }
  // In {\*\fldinst {HYPERLINK "x"}} the inner group has inherited the destination, so its brace
  // does not end the instruction; the outer one does.
  const TDest closing = fState.Dest;
  // Nested groups of a destination belong to it; it ends with its own group.
  const bool endsDest = fStack.isEmpty() || fStack.back().Dest != closing;
  if (closing == TDest::FontTable && !fTableFontName.isEmpty()) {
    // A font entry without its closing ";".
    fFonts[fTableFont] = TFontEntry{fTableFontName.trimmed(), CodePageOfCharset(fTableCharset)};
    fTableFontName.clear();
  }
  if (closing == TDest::Picture && endsDest && fState.PicSupported && !fPicHex.isEmpty()) {
    QByteArray data = QByteArray::fromHex(fPicHex);
    fPicHex.clear();
    // A few bytes of a packed picture can declare a huge one: its size is
    // counted against the limit before it is unpacked.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the size without unpacking. It is invalid when the format cannot tell, and the
    // declared bytes then count as 0.
    const QSize declared = reader.size();
    // Four bytes a pixel: 1000 by 500 pixels count as 2,000,000 bytes. The width is widened before
    // multiplying to avoid overflow.
    const qint64 bytes = declared.isValid() ? qint64(declared.width()) * declared.height() * 4 : 0;
    QImage image;
    if (bytes <= 0 || fPictureBytes + bytes <= fMaxPictureBytes)
      image = reader.read();
    // Takes the larger of declared and actual size. A picture left unread because of its declared
    // size still counts here, and that is what leads to the refusal below; one of unknown size
    // counts by what it took.
    fPictureBytes += std::max<qint64>(bytes, image.sizeInBytes());
    if (fPictureBytes > fMaxPictureBytes) {
      Refuse(QCoreApplication::translate("TQVRTF", "its pictures take more than %1 MB unpacked")
                 .arg(fMaxPictureBytes / (1024 * 1024)),
             QVReaderLimits::RichTextPictures);
    } else if (!image.isNull()) {
      const TState pic = fState;
      // The number makes the name unique within this text. The resource and the format share it,
      // and TRTFWriter::Picture finds the image through it.
      const QString name = QStringLiteral("rtf-image-%1").arg(++fImageNo);
      fDoc.addResource(QTextDocument::ImageResource, QUrl(name), image);
      QTextImageFormat fmt;
      fmt.setName(name);
      // A goal of 1500 twips is 100 pixels, and with \picscalex50 the picture is shown 50 wide.
      // Without a goal the scale applies to the image's own pixels.
      double w = (pic.PicWGoal > 0 ? pic.PicWGoal / cTwipsPerPixel : image.width()) * pic.PicScaleX / 100.0;
      double h = (pic.PicHGoal > 0 ? pic.PicHGoal / cTwipsPerPixel : image.height()) * pic.PicScaleY / 100.0;
      fmt.setWidth(std::round(w));
      fmt.setHeight(std::round(h));
      // The picture belongs to the text of the enclosing group.
      if (!fStack.isEmpty() && fStack.back().Dest == TDest::Text) {
        // A picture may be the first content of its paragraph or cell, so these have to be opened
        // before it goes in.
        BeginParagraph();
        // Taken just before the insertion, so it is the picture's own position. Only the object's
        // first picture is noted, or a save would write the object more than once.
        if (fObjectDepth >= 0 && fObjectPicture < 0)
          fObjectPicture = fCursor.position();
        fCursor.insertImage(fmt);
        fAnyText = true;
        if (fShapePictureDepth >= 0)
          fShapePictureShown = true;
      }
    }
  }
  // Also drops the data of a picture whose format is not read.
  if (closing == TDest::Picture && endsDest)
    fPicHex.clear();
  if (closing == TDest::FieldInst && endsDest) {
    // HYPERLINK "target" with optional switches.
    const QString inst = fFieldInst.trimmed();
    QString href;
    if (inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
      // 9 is the length of HYPERLINK. From HYPERLINK "a b" \o "tip" the target is a b; a missing
      // closing quote takes the rest, and a target without quotes ends at the first blank.
      QString rest = inst.mid(9).trimmed();
      if (rest.startsWith(u'"')) {
        const int end = rest.indexOf(u'"', 1);
        href = rest.mid(1, end < 0 ? -1 : end - 1);
      } else {
        href = rest.section(u' ', 0, 0);
      }
    }
    // The innermost open field gets the target, which InsertText reads when the result group
    // follows. Other kinds of field get an empty one and show as plain text.
    if (!fFields.isEmpty())
      fFields.back().Href = href;
    fFieldInst.clear();
  }
  // Compared before the depth goes down, so the field lasts until the brace of its own group.
  if (!fFields.isEmpty() && fFields.back().Depth == fGroupDepth)
    fFields.pop_back();
  if (fStack.isEmpty()) {
    // More closing braces than opening ones: ignore the extra.
    return;
  }
  fState = fStack.back();
  fStack.pop_back();
  --fGroupDepth;
  fSkipChars = 0;
}

// The font's charset decides; a font that is not listed, or whose charset is unknown, leaves the
// document's code page in force.
QTextCodec *TRTFReader::CurrentCodec() const
{
  int cp = fDocCodePage;
  auto it = fFonts.find(fState.Font >= 0 ? fState.Font : fDefaultFont);
  if (it != fFonts.end() && it->CodePage >= 0)
    cp = it->CodePage;
  return CodecOfCodePage(cp);
}

void TRTFReader::AddByte(char aByte)
{
  fPendingBytes.append(aByte);
}

// Decodes everything collected so far with the current font's codec. It has to run before anything
// that changes the font or the destination, or that inserts other text.
void TRTFReader::FlushBytes()
{
  if (fPendingBytes.isEmpty())
    return;
  const QByteArray bytes = fPendingBytes;
  fPendingBytes.clear();
  if (fState.Dest == TDest::Picture)
    return;
  HandleText(CurrentCodec()->toUnicode(bytes));
}

// Index 0 is the automatic colour. It and indexes outside the table give an invalid colour, which
// callers take as "clear the colour".
QColor TRTFReader::ColorAt(int aIndex) const
{
  if (aIndex <= 0 || aIndex >= fColors.size())
    return QColor();
  return fColors.at(aIndex);
}

// The number is remembered even when the table has no such font, since CurrentCodec looks it up
// again. The family then stays as it was.
void TRTFReader::ApplyFont(TState &aState, int aFont)
{
  aState.Font = aFont;
  auto it = fFonts.find(aFont);
  if (it != fFonts.end() && !it->Name.isEmpty())
    aState.CharFmt.setFontFamilies(QStringList{it->Name});
}

void TRTFReader::HandleText(const QString &aText)
{
  switch (fState.Dest) {
  case TDest::Text:
    InsertText(aText);
    break;
  case TDest::FontTable:
    // A name may arrive in several pieces and is complete at ";": \f1\fcharset204 Arial; stores
    // Arial with code page 1251 under 1.
    for (const QChar c : aText) {
      if (c == u';') {
        fFonts[fTableFont] = TFontEntry{fTableFontName.trimmed(), CodePageOfCharset(fTableCharset)};
        fTableFontName.clear();
        fTableCharset = -1;
      } else {
        fTableFontName += c;
      }
    }
    break;
  case TDest::ColorTable:
    // Only the ";" counts here, as HandleControl has gathered the values. ";\red255\green0\blue0;"
    // gives an invalid entry 0 and red as entry 1.
    for (const QChar c : aText) {
      if (c == u';') {
        fColors.push_back(fColorHasValue ? QColor(fRed, fGreen, fBlue) : QColor());
        fColorHasValue = false;
        fRed = fGreen = fBlue = 0;
      }
    }
    break;
  case TDest::ListPrefix:
    fListPrefix += aText;
    break;
  case TDest::FieldInst:
    fFieldInst += aText;
    break;
  case TDest::Picture:
    // Blanks and other stray characters are passed over. A character outside Latin-1 converts to 0
    // and is passed over too.
    for (const QChar c : aText)
      if (std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
        fPicHex.append(c.toLatin1());
    break;
  case TDest::ListDef:
  case TDest::Skip:
    break;
  }
}

// Does nothing when the cursor is already in the cell. After a refusal it returns with the cell
// not entered, and Run stops before the next token.
void TRTFReader::EnterCell()
{
  if (fCellEntered)
    return;
  if (!fTable) {
    // A table goes below the paragraph before it: the mark that ended that
    // paragraph opened the empty one the cursor is in, which Qt would keep
    // in front of the table.
    if (fCursor.positionInBlock() > 0)
      fCursor.insertBlock(QTextBlockFormat(), fState.CharFmt);
    else if (!fParaBegun && fCursor.block().previous().isValid() && fCursor.block().text().isEmpty())
      fCursor.deletePreviousChar();
    // The editor's own look for tables.
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Checked before Qt creates any cell. A row without \cellx still gets one column.
    if (!MayHoldCells(1, std::max<int>(1, fRowDefs.size())))
      return;
    fTable = fCursor.insertTable(1, std::max<int>(1, fRowDefs.size()), format);
    fTableRow = 0;
    fTableCol = 0;
    fMerges.clear();
    fOpenVMerges.clear();
  }
  // A row may hold more \cell marks than definitions: with two definitions, the third cell has
  // index 2 and needs max(3, 2) = 3 columns.
  const int columns = std::max<int>(fTableCol + 1, fRowDefs.size());
  if (!MayHoldCells(std::max(fTableRow + 1, fTable->rows()), std::max(columns, fTable->columns())))
    return;
  // Rows are added only once a cell in them is entered, so the \row that ends a table leaves no
  // empty row behind.
  if (fTableRow >= fTable->rows())
    fTable->appendRows(fTableRow - fTable->rows() + 1);
  if (columns > fTable->columns())
    fTable->appendColumns(columns - fTable->columns());
  // A new cell already holds an empty block. It is used as the cell's first paragraph, which is
  // why no paragraph counts as begun.
  fCursor = fTable->cellAt(fTableRow, fTableCol).firstCursorPosition();
  fCellEntered = true;
  fParaBegun = false;
}

void TRTFReader::EndRow()
{
  // A row in which no cell was entered does not exist in the table and is passed over.
  if (!fTable || fTableRow >= fTable->rows())
    return;
  for (int c = 0; c < fRowDefs.size() && c < fTable->columns(); ++c) {
    const TCellDef &def = fRowDefs.at(c);
    if (def.Back > 0 && ColorAt(def.Back).isValid()) {
      QTextTableCell cell = fTable->cellAt(fTableRow, c);
      QTextCharFormat format = cell.format();
      format.setBackground(ColorAt(def.Back));
      cell.setFormat(format);
    }
    if (def.Merged)
      continue; // covered by the cell that starts the merge
    // Counts the start of the merge and the covered cells right after it: one \clmgf and two
    // \clmrg make 3 columns.
    int columns = 1;
    if (def.MergeFirst)
      while (c + columns < fRowDefs.size() && fRowDefs.at(c + columns).Merged)
        ++columns;
    // Continuing a vertical merge only makes the recorded one a row taller. A start in row 0,
    // column 1 with two continuing rows ends as row 0, column 1, 3 rows, 1 column.
    if (def.VMerged && fOpenVMerges.contains(c)) {
      ++fMerges[fOpenVMerges.value(c)].Rows;
      continue;
    }
    // A cell that does not continue the merge above it ends that merge for its column.
    fOpenVMerges.remove(c);
    // Recorded even while one row tall, because later rows may extend it; CloseTable passes over
    // those that stayed a single cell.
    if (def.VMergeFirst) {
      fOpenVMerges.insert(c, fMerges.size());
      fMerges.push_back({fTableRow, c, 1, columns});
    } else if (columns > 1) {
      fMerges.push_back({fTableRow, c, 1, columns});
    }
  }
  ++fTableRow;
  fTableCol = 0;
  fCellEntered = false;
  // Whatever follows goes below the table, unless it is the next row.
  fCursor = fTable->lastCursorPosition();
  // The table's last position is inside its last cell, so the next block is the one below the
  // table.
  fCursor.movePosition(QTextCursor::NextBlock);
  fParaBegun = false;
}

void TRTFReader::CloseTable()
{
  if (!fTable)
    return;
  // A merge is made only if it covers more than one cell and fits the table's real size.
  for (const TMerge &m : std::as_const(fMerges))
    if ((m.Rows > 1 || m.Columns > 1) && m.Row + m.Rows <= fTable->rows() &&
        m.Column + m.Columns <= fTable->columns())
      fTable->mergeCells(m.Row, m.Column, m.Rows, m.Columns);
  fMerges.clear();
  fOpenVMerges.clear();
  // Moves the table's full grid, merged cells included, into the running total before the pointer
  // is let go. The next cell then starts a new table.
  fCellsOfClosedTables += qint64(fTable->rows()) * fTable->columns();
  fTable = nullptr;
  fCellEntered = false;
}

// Every way of adding content comes through here first. Properties are taken from fState when the
// first content arrives, so a paragraph control read later in the same paragraph takes effect from
// the next one.
void TRTFReader::BeginParagraph()
{
  // Text with \intbl goes into the current cell; the first paragraph without it ends the table.
  if (fState.InTable)
    EnterCell();
  else if (fTable && !fParaBegun)
    CloseTable();
  if (fParaBegun)
    return;
  fParaBegun = true;
  QTextBlockFormat bf;
  bf.setAlignment(fState.Align);
  bf.setRightMargin(fState.RightIndent / cTwipsPerPixel);
  bf.setTopMargin(fState.SpaceBefore / cTwipsPerPixel);
  bf.setBottomMargin(fState.SpaceAfter / cTwipsPerPixel);
  if (fState.RuleBelow)
    bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
  int listKind = fState.ListKind;
  if (listKind == 0 && fState.InListParagraph) {
    // A numbered paragraph whose list table was not read: the shown
    // prefix tells a number from a bullet.
    const QString p = fListPrefix.trimmed();
    // A prefix of "1." makes a decimal list; a bullet, a letter or no prefix at all makes a disc
    // list.
    listKind = (!p.isEmpty() && p.at(0).isDigit()) ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
  }
  if (listKind == 0) {
    // List items take their indent from the list, so the margins in the text are used for other
    // paragraphs only.
    bf.setLeftMargin(fState.LeftIndent / cTwipsPerPixel);
    bf.setTextIndent(fState.FirstIndent / cTwipsPerPixel);
  }
  // Must come before the list is joined: it replaces the whole block format, and list membership
  // is part of that format.
  fCursor.setBlockFormat(bf);
  if (listKind != 0) {
    // Neighbouring items of one kind share a list, which keeps the numbers running. Any other
    // paragraph between them starts a new list.
    if (fPrevParaInList && fLastList && fLastListKind == listKind) {
      fLastList->add(fCursor.block());
    } else {
      QTextListFormat lf;
      lf.setStyle(static_cast<QTextListFormat::Style>(listKind));
      fLastList = fCursor.createList(lf);
      fLastListKind = listKind;
    }
    fPrevParaInList = true;
  } else {
    if (!fListPrefix.isEmpty()) {
      // The prefix of a paragraph that is no list item is its own text.
      const QString prefix = fListPrefix;
      fListPrefix.clear();
      fCursor.insertText(prefix, fState.CharFmt);
    }
    fPrevParaInList = false;
  }
  fListPrefix.clear();
}

void TRTFReader::EndParagraph()
{
  // Opens the paragraph even when it has no text, so that empty ones also get their alignment,
  // spacing and list.
  BeginParagraph();
  fCursor.insertBlock(QTextBlockFormat(), fState.CharFmt);
  fParaBegun = false;
  fListPrefix.clear();
}

void TRTFReader::InsertText(const QString &aText)
{
  BeginParagraph();
  // The link is set on a copy, so it does not stay in the character format for text after the
  // field.
  QTextCharFormat fmt = fState.CharFmt;
  if (fState.InFieldResult && !fFields.isEmpty() && !fFields.back().Href.isEmpty()) {
    fmt.setAnchor(true);
    fmt.setAnchorHref(fFields.back().Href);
  }
  fCursor.insertText(aText, fmt);
  fAnyText = true;
}

// Handles two forms: a symbol, which is one character after the backslash, and a word of ASCII
// letters with an optional number and one optional blank.
void TRTFReader::ParseControl()
{
  // fPos is at the backslash.
  ++fPos;
  // A backslash at the very end of the text is ignored.
  if (fPos >= fSrc.size())
    return;
  const QChar c = fSrc.at(fPos);
  if (!c.isLetter() || c.unicode() > 127) {
    ++fPos;
    if (c == u'\'') {
      const QString hex = fSrc.mid(fPos, 2);
      fPos += 2;
      bool ok = false;
      const int value = hex.toInt(&ok, 16);
      // An escape counts as one fallback character. Both digits have been passed already, so it is
      // dropped whole.
      if (fSkipChars > 0) {
        --fSkipChars;
        return;
      }
      if (ok) {
        // Inside a picture the digits join the hex data. In other places the byte waits without a
        // flush, so that neighbouring escapes decode together.
        if (fState.Dest == TDest::Picture)
          fPicHex.append(hex.toLatin1());
        else
          AddByte(static_cast<char>(value));
      }
      return;
    }
    // Any other symbol ends the run of escaped bytes, and it too counts as one fallback character
    // below.
    FlushBytes();
    if (fSkipChars > 0) {
      --fSkipChars;
      return;
    }
    switch (c.unicode()) {
    case '\\': case '{': case '}':
      HandleText(QString(c));
      break;
    case '~':
      HandleText(QString(QChar(0x00A0)));
      break;
    case '_':
      HandleText(QString(QChar(0x2011)));
      break;
    case '-':
      break; // an optional hyphen shows nothing
    // In {\*\pn ...} this sets Skip and \pn then sets its own destination; in a group whose word
    // is unknown, Skip stays until the brace.
    case '*':
      // Unknown destinations marked as ignorable are skipped; known ones
      // change the destination when their word follows.
      // Inside a picture they are its properties and ids (\*\picprop,
      // \*\blipuid), whose letters and digits are no part of its bytes.
      if (fState.Dest == TDest::Text || fState.Dest == TDest::ListPrefix || fState.Dest == TDest::Picture)
        fState.Dest = TDest::Skip;
      break;
    // A backslash before a line break works like \par.
    case '\r': case '\n':
      if (fState.Dest == TDest::Text)
        EndParagraph();
      break;
    case '\t':
      HandleText(QStringLiteral("\t"));
      break;
    default:
      break;
    }
    return;
  }
  const int start = fPos;
  while (fPos < fSrc.size() && fSrc.at(fPos).isLetter() && fSrc.at(fPos).unicode() < 128)
    ++fPos;
  const QString word = fSrc.mid(start, fPos - start);
  bool hasParam = false;
  int param = 0;
  const int numStart = fPos;
  if (fPos < fSrc.size() && (fSrc.at(fPos) == u'-' || fSrc.at(fPos).isDigit())) {
    ++fPos;
    while (fPos < fSrc.size() && fSrc.at(fPos).isDigit() && fSrc.at(fPos).unicode() < 128)
      ++fPos;
    bool ok = false;
    const long long v = fSrc.mid(numStart, fPos - numStart).toLongLong(&ok);
    hasParam = ok;
    // Values beyond int are clamped. Digits that do not fit a long long, or a lone minus sign,
    // count as no parameter.
    param = ok ? static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)) : 0;
  }
  if (fPos < fSrc.size() && fSrc.at(fPos) == u' ')
    ++fPos; // the delimiting blank belongs to the control word
  if (word != QLatin1String("u") && word != QLatin1String("uc"))
    FlushBytes();
  HandleControl(word, hasParam, param);
}

// The order of the tests carries meaning. Words that open a destination come first and work even
// within skipped groups; then the font, colour, list and picture destinations consume their own
// words; only after the test for Skip come words that alter text or formatting.
void TRTFReader::HandleControl(const QString &aWord, bool aHasParam, int aParam)
{
  const TDest dest = fState.Dest;
  const std::string w = aWord.toStdString();

  // Destinations.
  if (w == "fonttbl") { fState.Dest = TDest::FontTable; return; }
  if (w == "colortbl") { fState.Dest = TDest::ColorTable; return; }
  if (w == "pntext" || w == "listtext") {
    fState.Dest = (dest == TDest::Skip) ? TDest::Skip : TDest::ListPrefix;
    fState.InListParagraph = true;
    // The prefix group's own state is lost at its brace, so the mark is also set in the enclosing
    // state.
    if (fStack.size() > 0)
      fStack.back().InListParagraph = true; // the paragraph around it is a list item
    return;
  }
  if (w == "pn") {
    fState.Dest = TDest::ListDef;
    return;
  }
  if (w == "fldinst") { fState.Dest = TDest::FieldInst; fFieldInst.clear(); return; }
  if (w == "fldrslt") {
    fState.Dest = TDest::Text;
    fState.InFieldResult = true;
    return;
  }
  if (w == "field") {
    // The instruction and the result are inner groups of this one, so they find the field as the
    // last entry.
    fFields.push_back(TField{fGroupDepth, QString()});
    return;
  }
  if (w == "pict") {
    fState.Dest = TDest::Picture;
    fState.PicSupported = false;
    // Set back to defaults because the state was inherited and might carry values of an enclosing
    // picture.
    fState.PicScaleX = fState.PicScaleY = 100;
    fState.PicWGoal = fState.PicHGoal = 0;
    fPicHex.clear();
    return;
  }
  // Word and Writer give a picture twice: the PNG or JPEG in \*\shppict,
  // then an older form (a metafile, mostly) in \nonshppict for readers
  // without the first. The older form shows only when the first showed
  // nothing.
  if (w == "shppict" || w == "nonshppict") {
    // The group's own destination is no guide, since the \* before \shppict has already turned it
    // to Skip; the enclosing group tells whether pictures can show here.
    const bool inText = !fStack.isEmpty() && fStack.back().Dest == TDest::Text;
    if (w == "shppict") {
      fState.Dest = inText ? TDest::Text : TDest::Skip;
      fShapePictureDepth = fGroupDepth;
      fShapePictureShown = false;
    } else {
      fState.Dest = inText && !fShapePictureShown ? TDest::Text : TDest::Skip;
      // Cleared once used, so that a later \nonshppict without a partner is still shown.
      fShapePictureShown = false;
    }
    return;
  }
  if (w == "result") { // an object's shown form
    fState.Dest = TDest::Text;
    return;
  }
  static const char *const skipped[] = {"stylesheet", "info", "header", "footer", "headerl", "headerr",
                                        "headerf", "footerl", "footerr", "footerf", "footnote", "annotation",
                                        "object", "objdata", "listtable", "listoverridetable", "revtbl",
                                        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
                                        "latentstyles", "datastore", "fldtype", "bkmkstart", "bkmkend",
                                        "pgdsctbl", "shpinst", "mmathPr", "template",
                                        "filetbl", "operator", "author", "title", "subject", "comment",
                                        "keywords", "doccomm", "company", "userprops", "wgrffmtfilter",
                                        "pnseclvl", "panose", "falt"};
  for (const char *s : skipped) {
    if (w == s) {
      if (w == "object") {
        // The object itself is skipped; its result shows, and keeps the
        // object's text for the writer.
        if (fObjectDepth < 0 && !fGroupStarts.isEmpty()) {
          // Only the outermost object is recorded; one nested in it is already part of its text.
          fObjectDepth = fGroupDepth;
          fObjectStart = fGroupStarts.back();
        }
        fState.Dest = TDest::Skip;
          fState.Dest = TDest::Text;
        fState.PicSupported = false;
        return;
      }
      fState.Dest = TDest::Skip;
      return;
    }
  }

  if (dest == TDest::FontTable) {
    if (w == "f") { fTableFont = aParam; fTableFontName.clear(); fTableCharset = -1; }
    else if (w == "fcharset") fTableCharset = aParam;
    else if (w == "u" && aHasParam) { fTableFontName += QChar(static_cast<char16_t>(aParam & 0xFFFF)); fSkipChars = fState.UnicodeSkip; }
    return;
  }
  if (dest == TDest::ColorTable) {
    if (w == "red") { fRed = aParam; fColorHasValue = true; }
    else if (w == "green") { fGreen = aParam; fColorHasValue = true; }
    else if (w == "blue") { fBlue = aParam; fColorHasValue = true; }
    return;
  }
  if (dest == TDest::ListDef) {
    // The list kind has to survive the \pn group, so it is written to the enclosing state. In
    // \pnlvlbody\pnucrm the first word sets decimal and the second replaces it with upper roman,
    // while \pnlvlbody itself does not override a kind already set.
    TState &outer = fStack.isEmpty() ? fState : fStack.back();
    if (w == "pnlvlblt") outer.ListKind = QTextListFormat::ListDisc;
    else if (w == "pnlvlbody" || w == "pndec") { if (outer.ListKind == 0 || w == "pndec") outer.ListKind = QTextListFormat::ListDecimal; }
    else if (w == "pnlcltr") outer.ListKind = QTextListFormat::ListLowerAlpha;
    else if (w == "pnucltr") outer.ListKind = QTextListFormat::ListUpperAlpha;
    else if (w == "pnlcrm") outer.ListKind = QTextListFormat::ListLowerRoman;
    else if (w == "pnucrm") outer.ListKind = QTextListFormat::ListUpperRoman;
    if (outer.ListKind != 0)
      outer.InListParagraph = true;
    // Inner text of the definition (\pntxtb) is not shown.
    if (w == "pntxtb" || w == "pntxta")
      fState.Dest = TDest::Skip;
    return;
  }
  if (dest == TDest::Picture) {
    if (w == "pngblip" || w == "jpegblip") fState.PicSupported = true;
    else if (w == "picwgoal") fState.PicWGoal = aParam;
    else if (w == "pichgoal") fState.PicHGoal = aParam;
    else if (w == "picscalex" && aParam > 0) fState.PicScaleX = aParam;
    else if (w == "picscaley" && aParam > 0) fState.PicScaleY = aParam;
    else if (w == "picw") fState.PicW = aParam;
    else if (w == "pich") fState.PicH = aParam;
    else if (w == "bin" && aHasParam) {
      // Raw bytes: read them as they stand.
      const int n = std::max(0, std::min<int>(aParam, fSrc.size() - fPos));
      // The bytes are turned into hex so that both forms of picture data share fPicHex: the byte
      // 89 is appended as "89". The low eight bits of each character are its byte.
      for (int i = 0; i < n; ++i)
        fPicHex.append(QByteArray(1, static_cast<char>(fSrc.at(fPos + i).unicode() & 0xFF)).toHex());
      // Passing over the raw bytes keeps braces and backslashes among them from being read as RTF.
      fPos += n;
    }
    return;
  }

  // Document properties.
  if (w == "ansicpg") { fDocCodePage = aParam; return; }
  if (w == "mac") { fDocCodePage = 10000; return; }
  if (w == "deff") { fDefaultFont = aParam; return; }
  if (w == "uc") { fState.UnicodeSkip = std::max(0, aParam); return; }
  if (w == "u" && aHasParam) {
    int code = aParam;
    // Numbers are signed 16-bit, so code units from 32768 up come as negatives: -3913 + 65536 =
    // 61623, which is F0B7.
    if (code < 0)
      code += 65536;
    FlushBytes();
    HandleText(QString(QChar(static_cast<char16_t>(code))));
    fSkipChars = fState.UnicodeSkip;
    return;
  }
  if (w == "bin" && aHasParam) {
    // The length is the file's word: it may reach past the text's end.
    fPos += std::clamp<qsizetype>(aParam, 0, fSrc.size() - fPos);
    return;
  }

  if (dest == TDest::Skip)
    return;

  // Special characters.
  if (w == "par" || w == "sect") {
    if (dest != TDest::Text)
      return;
    EndParagraph();
    return;
  }
  if (w == "intbl") { fState.InTable = true; return; }
  // Table rows: \trowd starts a row's cell definitions, \cellx ends one.
  if (w == "trowd") { fRowDefs.clear(); fCellDef = TCellDef(); return; }
  if (w == "clmgf") { fCellDef.MergeFirst = true; return; }
  if (w == "clmrg") { fCellDef.Merged = true; return; }
  if (w == "clvmgf") { fCellDef.VMergeFirst = true; return; }
  if (w == "clvmrg") { fCellDef.VMerged = true; return; }
  if (w == "clcbpat") { fCellDef.Back = aParam; return; }
  // The cell's number and marks are kept; the edge position in the parameter is not, as the table
  // is laid out at full width.
  if (w == "cellx") { fRowDefs.push_back(fCellDef); fCellDef = TCellDef(); return; }
  if (w == "cell") {
    if (dest != TDest::Text)
      return;
    // An empty cell must also be entered, so that it exists in the table. Unlike \par, \cell ends
    // the paragraph without opening another block.
    EnterCell();
    ++fTableCol;
    fCellEntered = false;
    fParaBegun = false;
    return;
  }
  if (w == "row") {
    if (dest == TDest::Text)
      EndRow();
    return;
  }
  if (w == "line") { HandleText(QString(QChar::LineSeparator)); return; }
  if (w == "tab") { HandleText(QStringLiteral("\t")); return; }
  // A table within a cell shows as a line of tab-separated cells there.
  if (w == "nestcell") { HandleText(QStringLiteral("\t")); return; }
  if (w == "nestrow") {
    if (dest == TDest::Text) {
      // Each \nestcell has left a tab, so the last one is surplus: "a", tab, "b", tab becomes "a",
      // tab, "b" and a line separator.
      QTextCursor back = fCursor;
      if (back.positionInBlock() > 0) {
        back.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        if (back.selectedText() == QLatin1String("\t"))
          back.removeSelectedText();
      }
      HandleText(QString(QChar::LineSeparator));
    }
    return;
  }
  if (w == "emdash") { HandleText(QString(QChar(0x2014))); return; }
  if (w == "endash") { HandleText(QString(QChar(0x2013))); return; }
  if (w == "bullet") { HandleText(QString(QChar(0x2022))); return; }
  if (w == "lquote") { HandleText(QString(QChar(0x2018))); return; }
  if (w == "rquote") { HandleText(QString(QChar(0x2019))); return; }
  if (w == "ldblquote") { HandleText(QString(QChar(0x201C))); return; }
  if (w == "rdblquote") { HandleText(QString(QChar(0x201D))); return; }
  if (w == "emspace" || w == "enspace" || w == "qmspace") { HandleText(QStringLiteral(" ")); return; }

  // Character formatting.
  QTextCharFormat &cf = fState.CharFmt;
  // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
  const bool on = !aHasParam || aParam != 0;
  if (w == "plain") {
    cf = QTextCharFormat();
    fState.ColorIndex = fState.BackIndex = 0;
    // The default font is applied again because it also decides how following bytes are decoded.
    ApplyFont(fState, fDefaultFont);
    return;
  }
  if (w == "b") { cf.setFontWeight(on ? QFont::Bold : QFont::Normal); return; }
  if (w == "i") { cf.setFontItalic(on); return; }
  if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") { cf.setFontUnderline(on); return; }
  if (w == "ulnone") { cf.setFontUnderline(false); return; }
  if (w == "strike" || w == "striked") { cf.setFontStrikeOut(on); return; }
  if (w == "super") { cf.setVerticalAlignment(QTextCharFormat::AlignSuperScript); return; }
  if (w == "sub") { cf.setVerticalAlignment(QTextCharFormat::AlignSubScript); return; }
  if (w == "nosupersub") { cf.setVerticalAlignment(QTextCharFormat::AlignNormal); return; }
  // The size is in half points: \fs21 is 10.5 points. 0 and negative sizes are ignored.
  if (w == "fs") { if (aParam > 0) cf.setFontPointSize(aParam / 2.0); return; }
  if (w == "f") { ApplyFont(fState, aParam); return; }
  if (w == "cf") {
    fState.ColorIndex = aParam;
    // Looked up at once, so the colour table has to come before the text that uses it. \cf0 clears
    // the colour.
    const QColor col = ColorAt(aParam);
    if (col.isValid()) cf.setForeground(col); else cf.clearForeground();
    return;
  }
  if (w == "cb" || w == "highlight" || w == "chcbpat") {
    fState.BackIndex = aParam;
    const QColor col = ColorAt(aParam);
    if (col.isValid()) cf.setBackground(col); else cf.clearBackground();
    return;
  }

  // Paragraph formatting.
  if (w == "pard") {
    // Resets paragraph properties only; character formatting stays. Since this clears InTable too,
    // a table paragraph has to repeat \intbl after \pard.
    fState.Align = Qt::AlignLeft;
    fState.LeftIndent = fState.RightIndent = fState.FirstIndent = 0;
    fState.SpaceBefore = fState.SpaceAfter = 0;
    fState.ListKind = 0;
    fState.InListParagraph = false;
    fState.InTable = false;
    fState.RuleBelow = false;
    return;
  }
  if (w == "brdrb") { fState.RuleBelow = true; return; }
  if (w == "ql") { fState.Align = Qt::AlignLeft; return; }
  if (w == "qc") { fState.Align = Qt::AlignHCenter; return; }
  if (w == "qr") { fState.Align = Qt::AlignRight; return; }
  if (w == "qj") { fState.Align = Qt::AlignJustify; return; }
  if (w == "li") { fState.LeftIndent = aParam; return; }
  if (w == "ri") { fState.RightIndent = aParam; return; }
  if (w == "fi") { fState.FirstIndent = aParam; return; }
  if (w == "sb") { fState.SpaceBefore = aParam; return; }
  if (w == "sa") { fState.SpaceAfter = aParam; return; }
  if (w == "ls" || w == "ilvl") { fState.InListParagraph = true; return; }
}

// ---------------------------------------------------------------- writer

class TRTFWriter
{
public:
  explicit TRTFWriter(const QTextDocument &aDoc) : fDoc(aDoc) {}
  QString Run();

private:
  int FontIndex(const QString &aFamily);
  int ColorIndex(const QColor &aColor);
  QString Escape(const QString &aText) const;
  QString CharProps(const QTextCharFormat &aFmt);
  QString Picture(const QTextImageFormat &aFmt) const;
  // A paragraph's properties and text, without its closing mark.
  QString Paragraph(const QTextBlock &aBlock, bool aInTable);
  QString Frame(const QTextFrame *aFrame);
  QString Table(const QTextTable *aTable);

  const QTextDocument &fDoc;
  // The position in this list is the number written after \f, so entries may only be added at the
  // end.
  QStringList fFonts;
  QList<QColor> fColors;
};

// Adds a family at its first use. Run writes the table afterwards in the same order, so the
// numbers in the body match.
int TRTFWriter::FontIndex(const QString &aFamily)
{
  int i = fFonts.indexOf(aFamily);
  if (i < 0) {
    fFonts.push_back(aFamily);
    i = fFonts.size() - 1;
  }
  return i;
}

int TRTFWriter::ColorIndex(const QColor &aColor)
{
  // Rebuilt from red, green and blue alone, so colours that differ only in transparency share one
  // entry.
  const QColor c = QColor(aColor.red(), aColor.green(), aColor.blue());
  int i = fColors.indexOf(c);
  if (i < 0) {
    fColors.push_back(c);
    i = fColors.size() - 1;
  }
  return i + 1; // entry 0 is the automatic colour
}

QString TRTFWriter::Escape(const QString &aText) const
{
  static QTextCodec *const ansi = QTextCodec::codecForName("windows-1252");
  QString out;
  out.reserve(aText.size() + 16);
  for (int i = 0; i < aText.size(); ++i) {
    const QChar c = aText.at(i);
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += u'\\';
      out += c;
    } else if (u == '\t') {
      // The blank ends the control word: without it, a tab before "le" would read as \table. The
      // reader swallows that blank.
      out += QLatin1String("\\tab ");
    } else if (u == QChar::LineSeparator || u == '\n' || u == 0x0B) {
      // A vertical tab is a word processor's manual line break.
      out += QLatin1String("\\line ");
    } else if (u == 0x0C) {
      out += QLatin1String("\\page ");
    } else if (u == 0x00A0) {
      out += QLatin1String("\\~");
    } else if (u >= 0x20 && u < 0x80) {
      out += c;
    } else if (u < 0x20) {
      // Other control characters have no place in a note.
    } else {
      const QByteArray b = (u < 0xD800 || u > 0xDFFF) ? ansi->fromUnicode(QString(c)) : QByteArray();
      // Only what the code page holds exactly goes as a code-page escape.
      if (b.size() == 1 && static_cast<unsigned char>(b.at(0)) >= 0x80 && ansi->toUnicode(b) == QString(c)) {
        out += QStringLiteral("\\'%1").arg(static_cast<unsigned char>(b.at(0)), 2, 16, QLatin1Char('0'));
      } else {
        out += QStringLiteral("\\u%1?").arg(static_cast<int16_t>(u));
      }
    }
  }
  return out;
}

// Starts with \plain so that each run states its full format and takes nothing over from the run
// before.
QString TRTFWriter::CharProps(const QTextCharFormat &aFmt)
{
  QString family = aFmt.fontFamilies().toStringList().value(0);
  if (family.isEmpty())
    family = fDoc.defaultFont().family();
  double size = aFmt.fontPointSize();
  if (size <= 0)
    size = fDoc.defaultFont().pointSizeF() > 0 ? fDoc.defaultFont().pointSizeF() : cDefaultPointSize;
  // Half points again: 10.5 points are written as \fs21.
  QString s = QStringLiteral("\\plain\\f%1\\fs%2").arg(FontIndex(family)).arg(qRound(size * 2));
  if (aFmt.fontWeight() >= QFont::DemiBold)
    s += QLatin1String("\\b");
  if (aFmt.fontItalic())
    s += QLatin1String("\\i");
  if (aFmt.fontUnderline())
    s += QLatin1String("\\ul");
  if (aFmt.fontStrikeOut())
    s += QLatin1String("\\strike");
  if (aFmt.verticalAlignment() == QTextCharFormat::AlignSuperScript)
    s += QLatin1String("\\super");
  else if (aFmt.verticalAlignment() == QTextCharFormat::AlignSubScript)
    s += QLatin1String("\\sub");
  if (aFmt.hasProperty(QTextFormat::ForegroundBrush) && aFmt.foreground().style() != Qt::NoBrush)
    s += QStringLiteral("\\cf%1").arg(ColorIndex(aFmt.foreground().color()));
  if (aFmt.hasProperty(QTextFormat::BackgroundBrush) && aFmt.background().style() != Qt::NoBrush)
    s += QStringLiteral("\\chcbpat%1").arg(ColorIndex(aFmt.background().color()));
  // Ends the last control word, so that the text after it is not read as part of that word.
  s += u' ';
  return s;
}

QString TRTFWriter::Picture(const QTextImageFormat &aFmt) const
{
  // An object's picture is written as the RTF group it was read from, braces included, and not as
  // an image.
  const QString object = aFmt.property(cObjectRTFProperty).toString();
  if (!object.isEmpty())
    return object;
  // The resource may be an image, a pixmap or encoded bytes, tried in that order; failing these,
  // the name is tried as a file. A picture found in none of these ways is left out.
  const QVariant res = fDoc.resource(QTextDocument::ImageResource, QUrl(aFmt.name()));
  QImage image;
  if (res.canConvert<QImage>())
    image = res.value<QImage>();
  if (image.isNull() && res.canConvert<QPixmap>())
    image = res.value<QPixmap>().toImage();
  if (image.isNull() && res.typeId() == QMetaType::QByteArray)
    image.loadFromData(res.toByteArray());
  if (image.isNull())
    image.load(aFmt.name());
  if (image.isNull())
    return QString();
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, "PNG");
  // Without a display size the pixel size is used. A width of 100 is written as \picwgoal1500.
  const double w = aFmt.width() > 0 ? aFmt.width() : image.width();
  const double h = aFmt.height() > 0 ? aFmt.height() : image.height();
  QString s = QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\r\n")
                  .arg(image.width())
                  .arg(image.height())
                  .arg(qRound(w * cTwipsPerPixel))
                  .arg(qRound(h * cTwipsPerPixel));
  const QByteArray hex = png.toHex();
  // Breaks the hex into lines of 128 digits; the reader passes over the breaks.
  for (int i = 0; i < hex.size(); i += 128) {
    s += QString::fromLatin1(hex.mid(i, 128));
    s += QLatin1String("\r\n");
  }
  s += u'}';
  return s;
}

QString TRTFWriter::Paragraph(const QTextBlock &aBlock, bool aInTable)
{
  QString body;
  const QTextBlockFormat bf = aBlock.blockFormat();
  // Clears the previous paragraph's properties, so that only settings differing from the defaults
  // need writing.
  body += QLatin1String("\\pard");
  if (aInTable)
    body += QLatin1String("\\intbl");
  if (bf.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
    body += QLatin1String("\\brdrb\\brdrs\\brdrw10\\brsp20");
  const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter)
    body += QLatin1String("\\qc");
  else if (a & Qt::AlignRight)
    body += QLatin1String("\\qr");
  else if (a & Qt::AlignJustify)
    body += QLatin1String("\\qj");
  if (QTextList *list = aBlock.textList()) {
    const QTextListFormat::Style st = list->format().style();
    const int level = 1;
    const int li = 360 * (level + 1);
    body += QStringLiteral("\\fi-360\\li%1").arg(li);
    if (st == QTextListFormat::ListDisc || st == QTextListFormat::ListCircle || st == QTextListFormat::ListSquare) {
      // The prefix serves readers that do not know \pn, and \pn gives the kind to those that do.
      // This reader takes the kind from \pn and drops the prefix, so the bullet does not show
      // twice.
      body += QLatin1String("{\\pntext\\bullet\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\bullet}}");
    } else {
      // Qt counts items from 0.
      const int number = list->itemNumber(aBlock) + 1;
      QString kind = QStringLiteral("\\pndec");
      QString shown = QString::number(number);
      // Roman numbers come from Qt's item text, whose final dot is cut because the pattern below
      // adds one.
      if (st == QTextListFormat::ListLowerAlpha) { kind = QStringLiteral("\\pnlcltr"); shown = QString(QChar(u'a' + (number - 1) % 26)); }
      else if (st == QTextListFormat::ListUpperAlpha) { kind = QStringLiteral("\\pnucltr"); shown = QString(QChar(u'A' + (number - 1) % 26)); }
      else if (st == QTextListFormat::ListLowerRoman) { kind = QStringLiteral("\\pnlcrm"); shown = list->itemText(aBlock).chopped(1); }
      else if (st == QTextListFormat::ListUpperRoman) { kind = QStringLiteral("\\pnucrm"); shown = list->itemText(aBlock).chopped(1); }
      body += QStringLiteral("{\\pntext %1.\\tab}{\\*\\pn\\pnlvlbody%2\\pnstart1\\pnindent360{\\pntxta .}}")
                  .arg(shown, kind);
    }
  } else {
    // Written for paragraphs outside lists only, as a list item has its fixed indent above.
    if (bf.leftMargin() != 0)
      body += QStringLiteral("\\li%1").arg(qRound(bf.leftMargin() * cTwipsPerPixel));
    if (bf.textIndent() != 0)
      body += QStringLiteral("\\fi%1").arg(qRound(bf.textIndent() * cTwipsPerPixel));
  }
  if (bf.rightMargin() != 0)
    body += QStringLiteral("\\ri%1").arg(qRound(bf.rightMargin() * cTwipsPerPixel));
  if (bf.topMargin() != 0)
    body += QStringLiteral("\\sb%1").arg(qRound(bf.topMargin() * cTwipsPerPixel));
  if (bf.bottomMargin() != 0)
    body += QStringLiteral("\\sa%1").arg(qRound(bf.bottomMargin() * cTwipsPerPixel));
  bool wroteRun = false;
  for (auto it = aBlock.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    if (!frag.isValid())
      continue;
    const QTextCharFormat cf = frag.charFormat();
    if (cf.isImageFormat()) {
      // An image fragment may hold several object characters.
      for (int n = 0; n < frag.length(); ++n)
        body += Picture(cf.toImageFormat());
      continue;
    }
    const QString props = CharProps(cf);
    const QString text = Escape(frag.text());
    if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
      QString href = cf.anchorHref();
      // A quote inside the target would end it early, so it is written percent-encoded.
      href.replace(u'"', QLatin1String("%22"));
      body += QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"%1\"}{\\fldrslt %2%3}}")
                  .arg(Escape(href), props, text);
    } else {
      body += props + text;
    }
    wroteRun = true;
  }
  // A paragraph without text still records its font and size, so an empty line keeps its height.
  if (!wroteRun)
    body += CharProps(aBlock.charFormat());
  return body;
}

QString TRTFWriter::Frame(const QTextFrame *aFrame)
{
  QString body;
  for (auto it = aFrame->begin(); !it.atEnd(); ++it) {
    // A position in a frame holds either a child frame or a block. Frames other than tables are
    // written as their plain contents, since nothing here describes a frame in RTF.
    if (const QTextFrame *child = it.currentFrame()) {
      if (const auto *table = qobject_cast<const QTextTable *>(child))
        body += Table(table);
      else
        body += Frame(child);
      continue;
    }
    const QTextBlock block = it.currentBlock();
    if (block.isValid())
      body += Paragraph(block, false) + QLatin1String("\\par\r\n");
  }
  return body;
}

// Rows of cells in the word processors' form; a merged cell is written at
// its first place and marked as merged over the others.
QString TRTFWriter::Table(const QTextTable *aTable)
{
  QString body;
  const int columns = aTable->columns();
  // Total width in twips, shared evenly: three columns end at 3000, 6000 and 9000.
  const int width = 9000;
  for (int r = 0; r < aTable->rows(); ++r) {
    body += QLatin1String("\\trowd\\trgaph108");
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = aTable->cellAt(r, c);
      // For a covered place cellAt returns the merged cell, whose row is then not r. A cell over
      // rows 0 and 1 gives \clvmgf in row 0 and \clvmrg in row 1; columns work the same way.
      if (cell.rowSpan() > 1 || cell.row() != r)
        body += cell.row() == r ? QLatin1String("\\clvmgf") : QLatin1String("\\clvmrg");
      if (cell.columnSpan() > 1 || cell.column() != c)
        body += cell.column() == c ? QLatin1String("\\clmgf") : QLatin1String("\\clmrg");
      const QBrush back = cell.format().background();
      if (back.style() != Qt::NoBrush)
        body += QStringLiteral("\\clcbpat%1").arg(ColorIndex(back.color()));
      body += QStringLiteral("\\cellx%1").arg((c + 1) * width / columns);
    }
    body += QLatin1String("\r\n");
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = aTable->cellAt(r, c);
      QStringList paragraphs;
      // The text is written at the merged cell's first place only. Covered places still get an
      // empty paragraph and a \cell, so the marks match the number of \cellx.
      if (cell.row() == r && cell.column() == c)
        for (auto it = cell.begin(); !it.atEnd(); ++it)
          if (it.currentBlock().isValid())
            paragraphs << Paragraph(it.currentBlock(), true);
      if (paragraphs.isEmpty())
        paragraphs << QStringLiteral("\\pard\\intbl");
      // \cell ends the last paragraph itself, so \par stands only between paragraphs.
      body += paragraphs.join(QLatin1String("\\par\r\n")) + QLatin1String("\\cell\r\n");
    }
    body += QLatin1String("\\row\r\n");
  }
  return body;
}

QString TRTFWriter::Run()
{
  // Entered first so that it gets number 0, which \deff0 names.
  fFonts.push_back(fDoc.defaultFont().family().isEmpty() ? QString::fromLatin1(cDefaultFont)
                                                          : fDoc.defaultFont().family());
  // Every paragraph ends with its mark; the reader drops the empty one a
  // final mark would open.
  const QString body = Frame(fDoc.rootFrame());

  // Built after the body, which has filled fFonts and fColors by now.
  QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
  for (int i = 0; i < fFonts.size(); ++i)
    head += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(Escape(fFonts.at(i)));
  head += QLatin1String("}\r\n");
  if (!fColors.isEmpty()) {
    // The first ";" is the empty entry 0, which is why ColorIndex returns positions from 1.
    head += QLatin1String("{\\colortbl ;");
    for (const QColor &c : fColors)
      head += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    head += QLatin1String("}\r\n");
  }
  head += QLatin1String("\\viewkind4\\uc1\r\n");
  return head + body + QLatin1String("\r\n}\r\n");
}

} // namespace

// Only the very start is tested, so text with anything before the brace, even a blank, does not
// count as RTF.
bool TQVRTF::IsRTFText(const QString &aText)
{
  return aText.startsWith(QLatin1String("{\\rtf1"), Qt::CaseInsensitive);
}

// For callers with no place for a refusal: its message becomes the document's text.
void TQVRTF::ReadRTF(QTextDocument &aDocument, const QString &aRTF)
{
  QString refusal;
  if (!ReadRTF(aDocument, aRTF, refusal))
    aDocument.setPlainText(refusal);
}

// aRefusal is set in both cases and is empty after a successful read.
bool TQVRTF::ReadRTF(QTextDocument &aDocument, const QString &aRTF, QString &aRefusal)
{
  TRTFReader reader(aDocument, aRTF);
  const bool read = reader.Run();
  aRefusal = reader.Refusal();
  return read;
}

QString TQVRTF::WriteRTF(const QTextDocument &aDocument)
{
  TRTFWriter writer(aDocument);
  return writer.Run();
}

namespace {

// Paragraphs one a line; a table row one line of its cells, set off by
// tabs, a cell's paragraphs by blanks.
void appendPlainText(const QTextFrame *aFrame, QStringList &aLines)
{
  for (auto it = aFrame->begin(); !it.atEnd(); ++it) {
    if (const QTextFrame *child = it.currentFrame()) {
      if (const auto *table = qobject_cast<const QTextTable *>(child)) {
        for (int r = 0; r < table->rows(); ++r) {
          QStringList cells;
          for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QStringList paragraphs;
            // A merged cell's text appears at its first place only. Covered places add an empty
            // string, so the tabs keep the columns in line.
            if (cell.row() == r && cell.column() == c)
              for (auto p = cell.begin(); !p.atEnd(); ++p)
                if (p.currentBlock().isValid())
                  paragraphs << p.currentBlock().text();
            // Some writers end a cell's last paragraph with a mark too.
            while (!paragraphs.isEmpty() && paragraphs.last().isEmpty())
              paragraphs.removeLast();
            cells << paragraphs.join(u' ');
          }
          aLines << cells.join(u'\t');
        }
      } else {
        appendPlainText(child, aLines);
      }
      continue;
    }
    if (it.currentBlock().isValid())
      aLines << it.currentBlock().text();
  }
}

} // namespace

namespace {

QString documentPlainText(const QTextDocument &aDocument)
{
  QStringList lines;
  appendPlainText(aDocument.rootFrame(), lines);
  QString text = lines.join(u'\n');
  // A line break inside a paragraph becomes a line of its own, and non-breaking blanks become
  // ordinary ones.
  text.replace(QChar::Nbsp, u' ').replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

} // namespace

QString TQVRTF::RTFToPlainText(const QString &aRTF)
{
  QTextDocument doc;
  // When the text is refused, the result is the refusal message, since this form of ReadRTF puts
  // it into the document.
  ReadRTF(doc, aRTF);
  return documentPlainText(doc);
}

bool TQVRTF::RTFToPlainText(const QString &aRTF, QString &aText, QString &aRefusal)
{
  // Cleared first, so after a refusal the text is empty and the reason stands in aRefusal alone.
  aText.clear();
  QTextDocument doc;
  if (!ReadRTF(doc, aRTF, aRefusal))
    return false;
  aText = documentPlainText(doc);
  return true;
}

QString RTFToPlainText(const QString &aRTF)
{
  return TQVRTF::RTFToPlainText(aRTF);
}

#include "QVHunspell.h"

#include <QRegularExpression>

// Returns a cursor that selects the first misspelled word from aFrom on, or a null cursor when
// there is none. It does not wrap round to the start.
QTextCursor QVNextMisspelling(QTextDocument &aDocument, int aFrom, const IQVSpeller &aChecker)
{
  // A word starts with a letter and goes on with letters, combining marks and apostrophes, so
  // digits split words.
  static const QRegularExpression word(QStringLiteral("[\\p{L}][\\p{L}\\p{M}']*"));
  QTextBlock block = aDocument.findBlock(std::max(0, aFrom));
  for (; block.isValid(); block = block.next()) {
    const QString text = block.text();
    // Matters in the first block only: with aFrom 105 and the block at 100 it is 5, while for a
    // later block at 130 the difference is negative and becomes 0.
    int from = std::max(0, aFrom - block.position());
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      // Passes over words that end at or before the start. A word that aFrom stands inside is
      // still checked as a whole.
      if (m.capturedEnd() <= from)
        continue;
      QString w = m.captured();
      // A closing quote is no part of the word: dogs' is checked and selected as dogs. As a match
      // starts with a letter, something is left.
      while (w.endsWith(u'\''))
        w.chop(1);
      if (aChecker.IsCorrect(w))
        continue;
      QTextCursor c(&aDocument);
      c.setPosition(block.position() + m.capturedStart());
      c.setPosition(block.position() + m.capturedStart() + w.size(), QTextCursor::KeepAnchor);
      return c;
    }
  }
  return QTextCursor();
}

QString QVAddressBefore(const QString &aBlockText, int aPositionInBlock, int &aStartInBlock)
{
  // Goes back from the position to the nearest white space. The position must not exceed the
  // length of the text.
  int start = aPositionInBlock;
  while (start > 0 && !aBlockText.at(start - 1).isSpace())
    --start;
  const QString candidate = aBlockText.mid(start, aPositionInBlock - start);
  // The anchors make the whole stretch count: it must begin with one of the known schemes or with
  // www, so an address after an opening bracket does not match.
  static const QRegularExpression address(
      QStringLiteral("^(?:(?:https?|ftp)://[^\\s]+|www\\.[^\\s.]+\\.[^\\s]+|mailto:[^\\s@]+@[^\\s]+)$"),
      QRegularExpression::CaseInsensitiveOption);
  // Set even when no address is found; the empty result is what tells the caller so.
  aStartInBlock = start;
  return address.match(candidate).hasMatch() ? candidate : QString();
}
