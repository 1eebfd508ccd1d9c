#include "QVReaderLimits.h"

#include "QVRegistry.h"

#include <QCoreApplication>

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
