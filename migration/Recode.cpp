#include "Recode.h"

#include "Converter.h"

#include <cstdio>

bool QVRecode::IsSilent(const QStringList &aArguments)
{
  for (const QString &a : aArguments) {
    if (a.size() < 2 || (a[0] != u'-' && a[0] != u'/'))
      continue;
    const QString name = a.mid(1);
    if (name.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("silent"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

int QVRecode::RunSilent(TConverter &aConverter)
{
  if (aConverter.ConvertAllDBs())
    return 0;
  std::fprintf(stderr, "%s\n", qPrintable(aConverter.LastError()));
  return 1;
}
