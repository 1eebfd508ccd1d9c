#include "QVReaderLimits.h"

#include "QVRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
const QString limitsKey = QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\Limits");
}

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
    const qint64 left = aFile.size() - aFile.pos();
    if (left > max)
      return tooLarge();
    // Room for the whole file and the last, empty read: it grows once.
    aBytes.reserve(qsizetype(left + kPiece));
  }
  for (;;) {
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
    if (got == 0 || (got < want && !aFile.isSequential() && aFile.atEnd()))
      break;
  }
  if (aFile.isSequential())
    aBytes.squeeze();
  return true;
}
