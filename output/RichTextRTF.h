#pragma once

#include <QString>

class QTextDocument;

// Notes, e-mail bodies and event texts are stored as RTF. Qt reads and
// writes none, so the editor's documents go through this reader and writer.
// What the writer produces reads back to the same text and formatting; RTF
// from word processors reads as far as a note can show it (fonts, sizes,
// colours, bold, italic, underline, strike-out, alignment, indents, lists,
// links, PNG and JPEG pictures, tables with merged and shaded cells; a
// table inside a table cell becomes tab-separated lines there).
class TQVRTF
{
public:
  TQVRTF() = delete;

  // True when the text begins with "{\rtf1", letters in any case.
  static bool IsRTFText(const QString &aText);
  // Replaces the document's content with the RTF text. Text that is not
  // well formed is read as far as it goes; nothing is thrown. A text past
  // one of the reader limits (size, nesting, table cells, pictures) is not
  // read: the document then shows why, as plain text.
  static void ReadRTF(QTextDocument &aDocument, const QString &aRTF);
  // The same, for callers that keep the text when it cannot be read: false
  // past a limit, the document left empty and the reason in aRefusal.
  static bool ReadRTF(QTextDocument &aDocument, const QString &aRTF, QString &aRefusal);
  // The whole document as RTF (7-bit text: letters beyond ASCII are written
  // as Windows-1252 escapes or as \u escapes).
  static QString WriteRTF(const QTextDocument &aDocument);
  // The RTF text's content as plain text, paragraphs joined by line feeds;
  // a table row is one line of its cells, set off by tabs.
  static QString RTFToPlainText(const QString &aRTF);
  // The same for callers that store the text elsewhere: false past a
  // reader limit, aText left empty and the reason in aRefusal (the
  // one-argument form would hand back the reason as the text).
  static bool RTFToPlainText(const QString &aRTF, QString &aText, QString &aRefusal);
};

// The free routine under the name the callers use.
QString RTFToPlainText(const QString &aRTF);

class IQVSpeller;
class QTextCursor;

// The next misspelt word at or after aFrom (selected in the cursor it
// returns); a null cursor when the rest of the document is spelt right.
QTextCursor QVNextMisspelling(QTextDocument &aDocument, int aFrom, const IQVSpeller &aChecker);
// The web or mail address that ends at the position, or an empty text.
QString QVAddressBefore(const QString &aBlockText, int aPositionInBlock, int &aStartInBlock);
