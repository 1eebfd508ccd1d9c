/*
 * Turns limits into numbers from the user's settings or the defaults and applies them while data
 * is read. Value is the base: the message functions put it into words, QVReadFileWithin holds a
 * whole file to it, and TQVXmlGuardDevice takes its limits once, when it is made. That device
 * passes XML bytes through readData and follows the markup with a small state machine; once a
 * limit is passed it stays stopped.
 */
#include "QVReaderLimits.h"

#include "QVRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {
const QString limitsKey = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\Limits");
}

// A stored zero or negative number counts as no setting. The unit applies to the default and the
// setting alike: 32 with "MB" gives 32 * 1024 * 1024 = 33554432 bytes.
qint64 TQVReaderLimit::Value() const
{
  qint64 v = Default;
  try {
    TQVRegistry reg;
    const QString name = QString::fromLatin1(Name);
    if (reg.OpenKeyReadOnly(limitsKey) && reg.ValueExists(name)) {
      const int stored = reg.ReadInteger(name);
      if (stored > 0)
        v = stored;
    }
  } catch (const std::exception &) {
    // A setting of another type keeps the default.
  }
  return qstrcmp(Unit, "MB") == 0 ? v * 1024 * 1024 : v;
}

QString TQVReaderLimit::RaiseText() const
{
  const qint64 v = Value();
  const QString shown = qstrcmp(Unit, "MB") == 0 ? QStringLiteral("%1 MB").arg(v / (1024 * 1024)) : QString::number(v);
  return QCoreApplication::translate("TQVReaderLimit", "the limit is %1 (the setting \"Options\\Limits\\%2\" raises it)")
      .arg(shown, QString::fromLatin1(Name));
}

QString QVFileTooLargeText(const QString &aFileName, const TQVReaderLimit &aLimit)
{
  const qint64 max = aLimit.Value();
  const QString shown = qstrcmp(aLimit.Unit, "MB") == 0
                            ? QCoreApplication::translate("TQVReaderLimit", "%1 MB").arg(max / (1024 * 1024))
                            : QCoreApplication::translate("TQVReaderLimit", "%1 bytes").arg(max);
  return QCoreApplication::translate("TQVReaderLimit", "The file \"%1\" was not read: it is larger than %2; %3.")
      .arg(aFileName, shown, aLimit.RaiseText());
}

bool QVReadFileWithin(QFile &aFile, const TQVReaderLimit &aLimit, QByteArray &aBytes, QString &aError)
{
  aBytes.clear();
  const QString name = QFileInfo(aFile.fileName()).fileName();
  const qint64 max = aLimit.Value();
  const auto tooLarge = [&] {
    aBytes = QByteArray();
    aError = QVFileTooLargeText(name, aLimit);
    return false;
  };
  // The size a regular file gives costs nothing to ask; a device or a
  // file still being written is read in pieces up to the limit.
  constexpr qint64 kPiece = 1 << 20;
  if (!aFile.isSequential()) {
    // Reading starts at the current position, so only what lies after it counts.
    const qint64 left = aFile.size() - aFile.pos();
    if (left > max)
      return tooLarge();
    // Room for the whole file and the last, empty read: it grows once.
    aBytes.reserve(qsizetype(left + kPiece));
  }
  for (;;) {
    // At most one byte past the limit is asked for, enough to see that it was passed: with max 10
    // and 10 bytes held, want is 1, and a byte that comes makes 11. Since a size above max returns
    // at once, want does not fall to 0 here.
    const qint64 want = qMin(kPiece, max + 1 - aBytes.size());
    const qsizetype had = aBytes.size();
    aBytes.resize(had + qsizetype(want));
    const qint64 got = aFile.read(aBytes.data() + had, want);
    if (got < 0) {
      aBytes = QByteArray();
      aError = QCoreApplication::translate("TQVReaderLimit", "The file \"%1\" could not be read: %2")
                   .arg(name, aFile.errorString());
      return false;
    }
    aBytes.resize(had + qsizetype(got));
    if (aBytes.size() > max)
      return tooLarge();
    // A short read at the end of a regular file saves one more read. A sequential device may give
    // fewer bytes than asked for at any time, so only a read of 0 bytes ends it.
    if (got == 0 || (got < want && !aFile.isSequential() && aFile.atEnd()))
      break;
  }
  // Nothing was reserved for a sequential device, so growing piece by piece can leave spare room.
  if (aFile.isSequential())
    aBytes.squeeze();
  return true;
}

// aSource is kept by reference and must outlive this device. Without counting, the element limit
// is the largest qint64, which no count reaches.
TQVXmlGuardDevice::TQVXmlGuardDevice(QIODevice &aSource, qint64 aMaxRun, bool aCountElements)
    : fSource(aSource), fMaxRun(aMaxRun), fMaxAttributes(QVReaderLimits::XmlAttributes.Value()),
      fMaxElements(aCountElements ? QVReaderLimits::XmlElements.Value() : std::numeric_limits<qint64>::max())
{
  open(QIODevice::ReadOnly);
}

bool TQVXmlGuardDevice::atEnd() const
{
  // Bytes may still wait in QIODevice's own buffer after the source has ended, so both are asked.
  return Stopped() || (QIODevice::bytesAvailable() == 0 && fSource.atEnd());
}

qint64 TQVXmlGuardDevice::bytesAvailable() const
{
  return QIODevice::bytesAvailable() + fSource.bytesAvailable();
}

// Bytes are handed on unchanged. The state lives in fields because a tag may be split between two
// calls. On a stop, i cuts the piece just before the byte that passed the limit, and the next call
// returns -1.
qint64 TQVXmlGuardDevice::readData(char *aData, qint64 aMax)
{
  if (Stopped())
    return -1;
  const qint64 n = fSource.read(aData, aMax);
  for (qint64 i = 0; i < n; ++i) {
    const char c = aData[i];
    if (fMaxRun > 0) {
      // Either bracket starts a new run wherever it stands, also inside a comment or a quoted
      // value.
      if (c == '<' || c == '>')
        fRun = 0;
      else if (++fRun > fMaxRun) {
        fTooLong = true;
        return i;
      }
    }
    // Only what ends a start tag or begins an attribute's value matters;
    // comments, character data, instructions and the document type are
    // stepped over to their ends.
    switch (fState) {
    case sText:
      if (c == '<')
        fState = sOpen;
      break;
    case sOpen:
      if (c == '!') {
        fState = sBang;
      } else if (c == '?') {
        fState = sPI;
      } else if (c == '/') {
        fState = sSkipTag;
      } else {
        fState = c == '>' ? sText : sStartTag;
        fAttributes = 0;
        // Only start tags get here; end tags, comments and instructions were sorted out above and
        // are not counted.
        if (++fElements > fMaxElements) {
          fRefusal = QCoreApplication::translate("TQVReaderLimit", "it holds more than %1 elements; %2")
                         .arg(fMaxElements)
                         .arg(QVReaderLimits::XmlElements.RaiseText());
          return i;
        }
      }
      break;
    case sBang:
      fState = c == '-' ? sComment : c == '[' ? sCData : sDoctype;
      fDashes = 0;
      fDepth = 0;
      fQuote = 0;
      break;
    case sStartTag:
      if (c == '>') {
        fState = sText;
      } else if (c == '"' || c == '\'') {
        // Until the same quote comes again, "=" and ">" are part of the value and neither count as
        // an attribute nor end the tag.
        fQuote = c;
        fState = sQuoted;
      } else if (c == '=' && ++fAttributes > fMaxAttributes) {
        fRefusal = QCoreApplication::translate("TQVReaderLimit", "an element in it has more than %1 attributes; %2")
                       .arg(fMaxAttributes)
                       .arg(QVReaderLimits::XmlAttributes.RaiseText());
        return i;
      }
      break;
    case sQuoted:
      if (c == fQuote)
        fState = sStartTag;
      break;
    case sSkipTag:
      if (c == '>')
        fState = sText;
      break;
    case sComment:
      // fDashes counts the dashes directly before this byte, so it is tested before it is updated:
      // in "a-->" it is 2 when ">" comes, while in "a->" it is 1.
      if (c == '>' && fDashes >= 2)
        fState = sText;
      fDashes = c == '-' ? fDashes + 1 : 0;
      break;
    case sCData:
      // The same counter serves for "]" here, as a section ends with "]]>".
      if (c == '>' && fDashes >= 2)
        fState = sText;
      fDashes = c == ']' ? fDashes + 1 : 0;
      break;
    case sPI:
      if (c == '>' && fPrev == '?')
        fState = sText;
      break;
    case sDoctype:
      // A ">" inside quotes or brackets does not end the document type. In <!DOCTYPE a [<!ENTITY b
      // "c">]> the first ">" stands at depth 1 and the last at depth 0.
      if (fQuote) {
        if (c == fQuote)
          fQuote = 0;
      } else if (c == '"' || c == '\'') {
        fQuote = c;
      } else if (c == '[') {
        ++fDepth;
      } else if (c == ']') {
        --fDepth;
      } else if (c == '>' && fDepth <= 0) {
        fState = sText;
      }
      break;
    }
    fPrev = c;
  }
  return n;
}
