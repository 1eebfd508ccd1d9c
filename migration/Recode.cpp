/*
 * Serves runs without dialogue: one function recognises the switch for them, the other converts
 * the registered databases and turns the outcome into an exit code.
 */
#include "Recode.h"

#include "Converter.h"

#include <QCoreApplication>

#include <cstdio>

bool QVRecode::IsSilent(const QStringList &aArguments)
{
  for (const QString &a : aArguments) {
    // -Q and /silent match; --silent does not, as only one prefix character is removed.
    if (a.size() < 2 || (a[0] != u'-' && a[0] != u'/'))
      continue;
    const QString name = a.mid(1);
    if (name.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("silent"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Returns 0 on success or an empty list, and 1 with the error on stderr at the first failure.
int QVRecode::RunSilent(TConverter &aConverter)
{
  // An installer's log shows that nothing needed converting, and why the
  // registered databases it left out were left out.
  if (aConverter.GetDBsCount() == 0) {
    std::printf("%s\n", qPrintable(QCoreApplication::translate(
                            "qvrecode", "Nothing was converted: no SQL Server, PostgreSQL or MariaDB database is "
                                        "registered for this user.")));
    for (const QString &line : aConverter.NotListed())
      std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return 0;
  }
  if (aConverter.ConvertAllDBs())
    return 0;
  std::fprintf(stderr, "%s\n", qPrintable(aConverter.LastError()));
  return 1;
}
