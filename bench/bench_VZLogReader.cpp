// Reading and sorting a large log the way the log viewer does, against
// reading the same file's bytes and sorting its field texts bare. Run by
// hand: ./build/bench/bench_VZLogReader

#include "VZLogReader.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTime>
#include <algorithm>

namespace {

constexpr int kEntries = 20000;

// A log of one group whose entries all carry a time stamp of their own.
const QString &sampleLog()
{
  // Both statics are set up once, on the first call, so every benchmark reads the same file. The
  // directory is declared first because the initializer below asks it for a path, and being static
  // it keeps the file on disk until the program ends.
  static QTemporaryDir dir;
  static const QString file = [] {
    const QLocale l = QLocale::system();
    QStringList lines{"", "[LOG GROUPS]", "SQL", "", "[FIELD DESCRIPTIONS SQL]", "Date/Time", "SQL Statement",
                      "SQL Error Message", "", "[FIELD DATA SQL]"};
    for (int i = 0; i < kEntries; ++i) {
      // Entries lie one minute apart and roll over to the next day after 1440 of them: entry 1441
      // is 2 January 2020 at 00:01, and the last, 19999, is 14 January at 21:19.
      const QString stamp = l.toString(QDate(2020, 1, 1).addDays(i / 1440), QLocale::ShortFormat) + ' ' +
                            l.toString(QTime(0, 0).addSecs(60 * (i % 1440)), QLocale::ShortFormat);
      // The three texts must stand in the order of the field descriptions above, parted by the
      // character with code 15.
      lines << QStringList{stamp, QStringLiteral("SELECT * FROM QV_NAME WHERE NA_KEY = %1").arg(i), "locked"}.join(
          QChar(15));
    }
    lines << "" << "[<<<< LIST SECTION >>>>]";
    const QString name = dir.filePath("SQL.vzl");
    QFile f(name);
    if (f.open(QIODevice::WriteOnly))
      f.write((lines.join("\r\n") + "\r\n").toUtf8());
    return name;
  }();
  return file;
}

void BM_ReadLog(benchmark::State &aState)
{
  for (auto _ : aState) {
    TVZLogReader reader;
    QString error;
    benchmark::DoNotOptimize(reader.Load(sampleLog(), error));
  }
}
BENCHMARK(BM_ReadLog)->Unit(benchmark::kMillisecond);

void BM_ReadBytesBare(benchmark::State &aState)
{
  for (auto _ : aState) {
    QFile f(sampleLog());
    f.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(QString::fromUtf8(f.readAll()).split("\r\n"));
  }
}
BENCHMARK(BM_ReadBytesBare)->Unit(benchmark::kMillisecond);

void BM_SortByTimeStamp(benchmark::State &aState)
{
  TVZLogReader reader;
  QString error;
  reader.Load(sampleLog(), error);
  for (auto _ : aState) {
    // Model and proxy are built anew in each pass, since a proxy that is already sorted would have
    // less to do. Their setup therefore counts in the time, while the load above does not.
    TVZLogTableModel model;
    model.SetGroup(reader.Groups().front());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(TVZLogTableModel::SortRole);
    proxy.sort(0, Qt::DescendingOrder);
    benchmark::DoNotOptimize(proxy.index(0, 0).data());
  }
}
BENCHMARK(BM_SortByTimeStamp)->Unit(benchmark::kMillisecond);

void BM_SortTextsBare(benchmark::State &aState)
{
  TVZLogReader reader;
  QString error;
  reader.Load(sampleLog(), error);
  for (auto _ : aState) {
    QStringList texts;
    // Collecting the texts again gives each sort the file's ascending order to start from. The
    // comparison goes by character codes, so the result need not be chronological.
    for (const QStringList &e : reader.Groups().front().Entries)
      texts << e.at(0);
    std::sort(texts.begin(), texts.end(), std::greater<QString>());
    benchmark::DoNotOptimize(texts.first());
  }
}
BENCHMARK(BM_SortTextsBare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
