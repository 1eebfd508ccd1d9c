/*
 * Writes a tree of registry keys as the text of a registry file and reads such text back as a list
 * of sections. Format walks the tree and writes each value as quoted text, a dword or hex bytes;
 * Parse joins continued lines, wants a header first and gives each value to the section begun
 * last. The step between text and bytes is apart, in Encode and Decode, and ReadOutside joins
 * Decode and Parse under the limits for outside files. The file form must be carried along
 * throughout, as REGEDIT4 keeps the strings in hex data in another encoding than version 5.00.
 */
#include "QVRegFile.h"

#include "QVReaderLimits.h"
#include "internal/QVCp1252_p.h"

#include <QFile>

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kEol = QStringLiteral("\r\n");

// For value data only: C:\a becomes "C:\\a". Control characters have no escape here, so valueLine
// calls this only after isPlainText has ruled them out.
QString quoted(const QString &aText)
{
  QString out = QStringLiteral("\"");
  for (QChar c : aText) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
      out += QLatin1Char('\\');
    out += c;
  }
  out += QLatin1Char('"');
  return out;
}

// A half of a surrogate pair without its other half: UTF-8 and UTF-16
// files cannot carry it.
bool isLoneSurrogate(const QString &aText, qsizetype aPos)
{
  const QChar c = aText[aPos];
  if (c.isHighSurrogate())
    return aPos + 1 >= aText.size() || !aText[aPos + 1].isLowSurrogate();
  if (c.isLowSurrogate())
    return aPos == 0 || !aText[aPos - 1].isHighSurrogate();
  return false;
}

// Tabs and line breaks count as unwritable too: a text value holding one goes out as hex, while a
// name has escapes for them.
bool isUnwritable(const QString &aText, qsizetype aPos)
{
  const char16_t u = aText[aPos].unicode();
  return u < 0x20 || u == 0x7F || isLoneSurrogate(aText, aPos);
}

// A name in double quotes. Besides the editor's escapes of backslash and
// double quote, characters a line of the file cannot carry are escaped;
// files written before held none of these, so they read as they did.
QString quotedName(const QString &aName)
{
  QString out = QStringLiteral("\"");
  for (qsizetype i = 0; i < aName.size(); ++i) {
    const QChar c = aName[i];
    if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
      out += QLatin1Char('\\') + c;
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\t'))
      out += QStringLiteral("\\t");
    else if (isUnwritable(aName, i))
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out + QLatin1Char('"');
}

// A key name stands bare in a section header unless the header line could
// not carry it as it is: blanks at either end are trimmed away on reading,
// line breaks split the line, a backslash separates names, and a leading
// double quote marks the quoted form.
bool keyNeedsQuotes(const QString &aName)
{
  // The test for an empty name comes first because front() and back() need a character. An empty
  // name needs its quotes, as splitKeyPath drops empty bare names.
  if (aName.isEmpty() || aName.front().isSpace() || aName.back().isSpace() || aName.front() == QLatin1Char('"') ||
      aName.contains(QLatin1Char('\\')))
    return true;
  for (qsizetype i = 0; i < aName.size(); ++i)
    if (isUnwritable(aName, i))
      return true;
  return false;
}

// The names A and B\C give A\"B\\C", which splitKeyPath takes apart into the same two names. An
// empty first name is written as two quotes, so an empty out still means that no name was written
// yet.
QString keyPathText(const QStringList &aKeys)
{
  QString out;
  for (const QString &name : aKeys) {
    if (!out.isEmpty())
      out += QLatin1Char('\\');
    out += keyNeedsQuotes(name) ? quotedName(name) : name;
  }
  return out;
}

// Whether quoted text can carry the value without loss. The data must be exactly the text and its
// closing NUL in two-byte units: "ab" takes (2 + 1) * 2 = 6 bytes. Anything else has to go another
// way.
bool isPlainText(const TQVRegValue &aValue)
{
  if (aValue.Type != quint32(TQVRegType::String) || aValue.Data.size() < 2 || aValue.Data.size() % 2)
    return false;
  const QString text = aValue.AsText();
  if ((text.size() + 1) * 2 != aValue.Data.size())
    return false; // bytes after the closing NUL would be lost
  for (qsizetype i = 0; i < text.size(); ++i)
    if (isUnwritable(text, i))
      return false;
  return true;
}

// Data bytes as the file form keeps them: string types in REGEDIT4 are ANSI.
QByteArray fileBytes(const TQVRegValue &aValue, TQVRegFileFormat aFormat)
{
  if (aFormat == TQVRegFileFormat::Version5)
    return aValue.Data;
  switch (aValue.Kind()) {
  case TQVRegType::String:
  case TQVRegType::ExpandString:
    return QVCp1252::FromUnicode(aValue.AsText()) + QByteArray(1, '\0');
  case TQVRegType::MultiString: {
    QByteArray out;
    for (const QString &s : aValue.AsMultiString())
      out += QVCp1252::FromUnicode(s) + QByteArray(1, '\0');
    // Each string has its own NUL and one more closes the list: "a" and "b" give 61 00 62 00 00.
    return out + QByteArray(1, '\0');
  }
  default:
    return aValue.Data;
  }
}

// The way back from fileBytes: strings from a REGEDIT4 file are turned from ANSI into the form the
// registry value stores. Version 5.00 data is in that form already, and other types pass through
// unchanged in both.
QByteArray storeBytes(quint32 aType, const QByteArray &aFileBytes, TQVRegFileFormat aFormat)
{
  if (aFormat == TQVRegFileFormat::Version5)
    return aFileBytes;
  switch (TQVRegType(aType)) {
  case TQVRegType::String:
  case TQVRegType::ExpandString: {
    QByteArray b = aFileBytes;
    // The text ends at the first NUL; data without one is taken whole.
    const qsizetype nul = b.indexOf('\0');
    if (nul >= 0)
      b.truncate(nul);
    return TQVRegValue::FromString({}, QVCp1252::ToUnicode(b)).Data;
  }
  case TQVRegType::MultiString: {
    QStringList lines;
    // The closing NULs come out of split as empty parts: 61 00 62 00 00 gives "a", "b" and two
    // empty ones, which are dropped. An empty string within the list is dropped with them.
    for (const QByteArray &part : aFileBytes.split('\0'))
      if (!part.isEmpty())
        lines << QVCp1252::ToUnicode(part);
    return TQVRegValue::FromMultiString({}, lines).Data;
  }
  default:
    return aFileBytes;
  }
}

QString hexData(const QString &aPrefix, const QByteArray &aBytes)
{
  // Lines stay under 80 columns, continued with a backslash, as the
  // platform's editor writes them.
  QString out = aPrefix;
  qsizetype lineLen = aPrefix.size();
  for (qsizetype i = 0; i < aBytes.size(); ++i) {
    const QString byte = QStringLiteral("%1").arg(uchar(aBytes[i]), 2, 16, QLatin1Char('0'));
    // The last byte gets neither comma nor line break, as a backslash at the end would draw the
    // following value into this one.
    const bool last = i + 1 == aBytes.size();
    out += byte;
    lineLen += 2;
    if (!last) {
      out += QLatin1Char(',');
      ++lineLen;
      // Tested after the comma, with the backslash still to come. A continued line starts at 2 and
      // grows by 3 a byte, so it breaks after 25 bytes at 2 + 75 = 77, or 78 columns with the
      // backslash. A long value name can make the first line longer.
      if (lineLen > 75) {
        out += QStringLiteral("\\") + kEol + QStringLiteral("  ");
        lineLen = 2;
      }
    }
  }
  return out;
}

// The forms are tried from the most readable to the most general: quoted text, dword, then hex,
// which can carry any type. The name "@" stands for the empty name.
QString valueLine(const TQVRegValue &aValue, TQVRegFileFormat aFormat)
{
  const QString name = aValue.Name.isEmpty() ? QStringLiteral("@") : quotedName(aValue.Name);
  quint32 dw = 0;
  if (isPlainText(aValue))
    return name + QLatin1Char('=') + quoted(aValue.AsText());
  if (aValue.AsDWord(dw))
    return name + QStringLiteral("=dword:%1").arg(dw, 8, 16, QLatin1Char('0'));
  // Plain "hex:" means binary; other types put their number in hex digits in the brackets, so type
  // 7 gives "hex(7):" and type 16 "hex(10):".
  const QString prefix = aValue.Type == quint32(TQVRegType::Binary)
                             ? name + QStringLiteral("=hex:")
                             : name + QStringLiteral("=hex(%1):").arg(aValue.Type, 0, 16);
  return hexData(prefix, fileBytes(aValue, aFormat));
}

// Depth-first, parents before their subkeys, without recursion: the depth
// of a tree is not ours to trust.
void formatTree(const TQVRegKey &aTop, const QStringList &aTopPath, TQVRegFileFormat aFormat, QString &aOut)
{
  struct TPending
  {
    const TQVRegKey *Key;
    QStringList Path;
  };
  // The stack holds pointers into aTop's tree, which must not change while it is walked.
  std::vector<TPending> stack{{&aTop, aTopPath}};
  while (!stack.empty()) {
    TPending item = std::move(stack.back());
    stack.pop_back();
    aOut += QLatin1Char('[') + keyPathText(item.Path) + QLatin1Char(']') + kEol;
    for (const TQVRegValue &v : item.Key->Values())
      aOut += valueLine(v, aFormat) + kEol;
    aOut += kEol;
    const std::vector<TQVRegKey> &subs = item.Key->SubKeys();
    // Pushed in reverse, so the first subkey is popped first and the file keeps the order of the
    // tree. Each subkey's whole branch is written before its next sibling.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
      stack.push_back({&*it, item.Path + QStringList{it->Name()}});
  }
}

bool hexDigitValue(QChar c, int &aValue)
{
  // The position in the list is the digit's value: "C" gives 12. A character not in it gives -1
  // and so false.
  const int v = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
  aValue = v;
  return v >= 0;
}

// Blanks around a byte and empty parts are passed over, so "0a, ,0B," gives the bytes 0A and 0B.
// Bytes are appended to aOut, and those before a bad part stay there when it returns false.
bool parseHexBytes(QStringView aText, QByteArray &aOut)
{
  for (QStringView part : aText.split(QLatin1Char(','))) {
    part = part.trimmed();
    if (part.isEmpty())
      continue;
    // Two digits a byte: a single digit is a byte cut short.
    int hi = 0, lo = 0;
    if (part.size() != 2 || !hexDigitValue(part[0], hi) || !hexDigitValue(part[1], lo))
      return false;
    aOut.append(char(hi * 16 + lo));
  }
  return true;
}

// Reads a quoted text starting at aPos (on the opening quote); aPos ends
// after the closing quote. Names (aName) also know the escapes of line
// breaks, tabs and other characters by code.
bool parseQuoted(const QString &aLine, qsizetype &aPos, QString &aText, bool aName = false)
{
  aText.clear();
  ++aPos;
  while (aPos < aLine.size()) {
    const QChar c = aLine[aPos++];
    if (c == QLatin1Char('"'))
      return true;
    if (c == QLatin1Char('\\') && aPos < aLine.size()) {
      const QChar e = aLine[aPos++];
      // In value data a backslash makes the next character stand for itself, whatever it is, so \n
      // gives "n" there and a line break only in a name.
      if (!aName)
        aText += e;
      else if (e == QLatin1Char('r'))
        aText += QLatin1Char('\r');
      else if (e == QLatin1Char('n'))
        aText += QLatin1Char('\n');
      else if (e == QLatin1Char('t'))
        aText += QLatin1Char('\t');
      else if (e == QLatin1Char('u')) {
        // All four digits must be on the line before they are read, as the loop below does not
        // test the end.
        if (aPos + 4 > aLine.size())
          return false;
        int code = 0;
        for (int k = 0; k < 4; ++k) {
          int digit = 0;
          if (!hexDigitValue(aLine[aPos++], digit))
            return false;
          code = code * 16 + digit;
        }
        aText += QChar(char16_t(code));
      } else
        aText += e;
      continue;
    }
    aText += c;
  }
  // The line ended before a closing quote.
  return false;
}

// The names of a section header's key path. A name in double quotes
// followed by a backslash or the end is read with its escapes; anything
// else is bare text up to the next backslash, and empty bare names are
// dropped, as they always were.
QStringList splitKeyPath(const QString &aPath)
{
  QStringList keys;
  qsizetype pos = 0;
  while (pos < aPath.size()) {
    if (aPath[pos] == QLatin1Char('"')) {
      // A copy of pos, so that a quoted reading that fails leaves pos on the quote and the name is
      // read again below as bare text.
      qsizetype end = pos;
      QString name;
      if (parseQuoted(aPath, end, name, true) && (end == aPath.size() || aPath[end] == QLatin1Char('\\'))) {
        keys << name;
        // Steps over the backslash, or past the end, which stops the loop.
        pos = end + 1;
        continue;
      }
    }
    qsizetype sep = aPath.indexOf(QLatin1Char('\\'), pos);
    if (sep < 0)
      sep = aPath.size();
    if (sep > pos)
      keys << aPath.mid(pos, sep - pos);
    pos = sep + 1;
  }
  return keys;
}

// Takes a line already joined from its continuations. aEntry is reset only once the name and "="
// are found. The error text carries no line number; Parse puts it in front.
bool parseValueLine(const QString &aLine, TQVRegFileFormat aFormat, TQVRegFileEntry &aEntry, QString &aError)
{
  qsizetype pos = 0;
  QString name;
  if (aLine.startsWith(QLatin1Char('@'))) {
    pos = 1;
  } else if (!aLine.startsWith(QLatin1Char('"')) || !parseQuoted(aLine, pos, name, true)) {
    aError = QStringLiteral("a value name in double quotes or @ was expected");
    return false;
  }
  while (pos < aLine.size() && aLine[pos].isSpace())
    ++pos;
  if (pos >= aLine.size() || aLine[pos] != QLatin1Char('=')) {
    aError = QStringLiteral("\"=\" was expected after the value name");
    return false;
  }
  ++pos;
  while (pos < aLine.size() && aLine[pos].isSpace())
    ++pos;
  const QString data = aLine.mid(pos).trimmed();
  aEntry = TQVRegFileEntry{};
  aEntry.Value.Name = name;
  // A bare dash asks for the value to be deleted; the entry then has only its name and the mark. A
  // quoted "-" is ordinary text.
  if (data == QLatin1String("-")) {
    aEntry.Delete = true;
    return true;
  }
  if (data.startsWith(QLatin1Char('"'))) {
    qsizetype p = 0;
    QString text;
    // Only blanks may follow the closing quote, so "a" x is refused.
    if (!parseQuoted(data, p, text) || !data.mid(p).trimmed().isEmpty()) {
      aError = QStringLiteral("the string value is not closed by a double quote");
      return false;
    }
    aEntry.Value = TQVRegValue::FromString(name, text);
    return true;
  }
  if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
    bool ok = false;
    const QString digits = data.mid(6).trimmed();
    const quint32 v = digits.toUInt(&ok, 16);
    // Fewer than 8 digits are accepted, so dword:a gives 10. The length is tested as well because
    // toUInt would take a longer number with leading zeros.
    if (!ok || digits.size() > 8) {
      aError = QStringLiteral("the dword value is not 8 hex digits");
      return false;
    }
    aEntry.Value = TQVRegValue::FromDWord(name, v);
    return true;
  }
  if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
    quint32 type = quint32(TQVRegType::Binary);
    qsizetype colon = data.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      aError = QStringLiteral("\":\" was expected after hex");
      return false;
    }
    const QString tag = data.left(colon);
    // A tag of three characters is bare "hex" and keeps the binary type. "hex(7)" has six, and
    // mid(4, 6 - 5) takes the "7"; empty brackets fail in toUInt.
    if (tag.size() > 3) {
      bool ok = false;
      if (!tag.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) || !tag.endsWith(QLatin1Char(')')))
        ok = false;
      else
        type = tag.mid(4, tag.size() - 5).toUInt(&ok, 16);
      if (!ok) {
        aError = QStringLiteral("the value type in hex(...) is not a hex number");
        return false;
      }
    }
    QByteArray bytes;
    if (!parseHexBytes(QStringView(data).mid(colon + 1), bytes)) {
      aError = QStringLiteral("the hex data holds something other than bytes");
      return false;
    }
    // The type number is kept as read, known or not; only the string types have their bytes
    // converted for REGEDIT4.
    aEntry.Value = TQVRegValue{name, type, storeBytes(type, bytes, aFormat)};
    return true;
  }
  aError = QStringLiteral("the value data is neither a string, dword nor hex");
  return false;
}

} // namespace

QString QVRegFile::Format(const TQVRegKey &aKey, const QStringList &aPath, TQVRegFileFormat aFormat)
{
  QString out = (aFormat == TQVRegFileFormat::Regedit4 ? kHeader4 : kHeader5) + kEol + kEol;
  formatTree(aKey, aPath, aFormat, out);
  return out;
}

// aSections is emptied first and filled as lines are read, so after a failure it can still hold
// the sections before the bad line. A limit of 0 or less is not applied.
bool QVRegFile::Parse(const QString &aText, std::vector<TQVRegFileSection> &aSections, QString &aError,
                      const TQVRegFileLimits &aLimits)
{
  aSections.clear();
  // The text is walked line by line in place: a file of nothing but line
  // breaks would otherwise become as many strings at once.
  qsizetype pos = 0, lineNo = 0;
  const auto nextLine = [&](QString &aLine) {
    // A pos equal to the size still gives a line, the empty one after a last line break. It then
    // moves to size + 1, which ends the walk.
    if (pos > aText.size())
      return false;
    qsizetype end = aText.indexOf(QLatin1Char('\n'), pos);
    if (end < 0)
      end = aText.size();
    QStringView raw = QStringView(aText).mid(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (raw.endsWith(QLatin1Char('\r')))
      raw.chop(1);
    aLine = raw.trimmed().toString();
    return true;
  };
  const auto tooLong = [&](const QString &aLine) {
    if (aLimits.LineLength <= 0 || aLine.size() <= aLimits.LineLength)
      return false;
    aError = QStringLiteral("line %1 is longer than %2 characters; %3")
                 .arg(lineNo)
                 .arg(aLimits.LineLength)
                 .arg(QVReaderLimits::RegistryLine.RaiseText());
    return true;
  };
  std::optional<TQVRegFileFormat> format;
  for (QString line; nextLine(line);) {
    // lineNo moves on while continued lines are joined, so errors name the line where the value
    // began.
    const qsizetype firstLine = lineNo;
    if (tooLong(line))
      return false;
    // A line ending in a backslash goes on in the next one.
    while (line.endsWith(QLatin1Char('\\')) && pos <= aText.size() && !line.startsWith(QLatin1Char('['))) {
      // nextLine trims the indent, so "hex:01,\" and "  02" join to "hex:01,02". The length is
      // tested after each join, which stops an endless chain of short lines at the limit.
      line.chop(1);
      QString next;
      nextLine(next);
      line += next;
      if (tooLong(line))
        return false;
    }
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    // The first line that is neither empty nor a comment must be a header. It decides how the
    // string bytes of all later hex data are read.
    if (!format) {
      if (line == kHeader4)
        format = TQVRegFileFormat::Regedit4;
      else if (line == kHeader5)
        format = TQVRegFileFormat::Version5;
      else {
        aError = QStringLiteral("line %1: not a registry file (no REGEDIT4 or version 5.00 header)").arg(firstLine);
        return false;
      }
      continue;
    }
    if (line.startsWith(QLatin1Char('['))) {
      // The last bracket is taken, as a key name may hold one itself: [A\b]c] gives the path
      // A\b]c.
      const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
      if (close < 0) {
        aError = QStringLiteral("line %1: the key name is not closed by \"]\"").arg(firstLine);
        return false;
      }
      TQVRegFileSection s;
      QString path = line.mid(1, close - 1).trimmed();
      // [-A\B] asks for the key A\B to be deleted; the dash is not part of the path.
      if (path.startsWith(QLatin1Char('-'))) {
        s.DeleteKey = true;
        path = path.mid(1);
      }
      s.Path = path;
      s.Keys = splitKeyPath(path);
      // The first name of the path is not counted as a level.
      if (s.Keys.size() - 1 > kQVRegMaxKeyDepth) {
        aError = QStringLiteral("line %1: the key path is more than %2 levels deep").arg(firstLine).arg(kQVRegMaxKeyDepth);
        return false;
      }
      // Tested before the section is added, so exactly aLimits.Keys sections are allowed. Sections
      // are counted, not different keys: one named twice counts twice.
      if (aLimits.Keys > 0 && qint64(aSections.size()) >= aLimits.Keys) {
        aError = QStringLiteral("line %1: the file names more than %2 keys; %3")
                     .arg(firstLine)
                     .arg(aLimits.Keys)
                     .arg(QVReaderLimits::RegistryKeys.RaiseText());
        return false;
      }
      aSections.push_back(std::move(s));
      continue;
    }
    if (aSections.empty()) {
      aError = QStringLiteral("line %1: a value stands before any key").arg(firstLine);
      return false;
    }
    TQVRegFileEntry entry;
    QString why;
    if (!parseValueLine(line, *format, entry, why)) {
      aError = QStringLiteral("line %1: %2").arg(firstLine).arg(why);
      return false;
    }
    // Entries keep the order of the file, and a name given twice in a section is kept twice.
    aSections.back().Entries.push_back(std::move(entry));
  }
  // Reached without a header only when the text holds nothing but blank lines and comments.
  if (!format) {
    aError = QStringLiteral("not a registry file (it is empty)");
    return false;
  }
  return true;
}

QByteArray QVRegFile::Encode(const QString &aText, TQVRegFileFormat aFormat)
{
  if (aFormat == TQVRegFileFormat::Regedit4)
    return QVCp1252::FromUnicode(aText);
  // The byte order mark is what Decode knows the UTF-16 form by.
  QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  return enc.encode(aText);
}

// Byte order marks are looked at first, then the REGEDIT4 header, which means ANSI when no mark
// stands before it. Anything else is read as UTF-8.
QString QVRegFile::Decode(const QByteArray &aBytes)
{
  if (aBytes.startsWith("\xFF\xFE")) {
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec.decode(aBytes.mid(2));
  }
  if (aBytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("REGEDIT4"))
    return QVCp1252::ToUnicode(aBytes);
  return QString::fromUtf8(aBytes);
}

TQVRegFileLimits QVRegFile::OutsideLimits()
{
  return {QVReaderLimits::RegistryLine.Value(), QVReaderLimits::RegistryKeys.Value()};
}

// aFile must be open already. Its size is compared with the limit before a byte is read, and Parse
// then applies the limits on lines and keys.
bool QVRegFile::ReadOutside(QFile &aFile, std::vector<TQVRegFileSection> &aSections, QString &aError)
{
  const qint64 maxSize = QVReaderLimits::RegistryFile.Value();
  if (aFile.size() > maxSize) {
    aError = QStringLiteral("it is larger than %1 MB; %2")
                 .arg(maxSize / (1024 * 1024))
                 .arg(QVReaderLimits::RegistryFile.RaiseText());
    return false;
  }
  return Parse(Decode(aFile.read(maxSize + 1)), aSections, aError, OutsideLimits());
}
