#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a short python3 script with the given arguments and gives its
// standard output; a failing script gives "<failed: ...>" so the
// comparison that follows shows why.
inline QString QVRunPython(const QString &aScript, const QStringList &aArgs)
{
  QProcess p;
  p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), aScript} + aArgs);
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QLatin1Char('>');
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows of a CSV file as python's csv module reads them (the encoding
// taken from the byte-order mark, else Windows-1252), one row per line,
// fields joined by "|".
inline QString QVReadCsvWithPython(const QString &aPath)
{
  return QVRunPython(QStringLiteral("import csv,sys\n"
                                    "raw=open(sys.argv[1],'rb').read()\n"
                                    "enc='utf-8-sig' if raw.startswith(b'\\xef\\xbb\\xbf') else 'cp1252'\n"
                                    "import io\n"
                                    "for row in csv.reader(io.StringIO(raw.decode(enc), newline='')):\n"
                                    "  sys.stdout.write('|'.join(row).replace('\\r\\n','<CRLF>')+'\\n')\n"),
                     {aPath});
}
