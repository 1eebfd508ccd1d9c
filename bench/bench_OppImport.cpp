// The opportunity import of 4,000 rows (10,000 with QV_BENCH_LARGE;
// template, status, two amounts, a date and three property values) from a
// CSV file and from an .xlsx workbook, through the import run, against the
// same file through the same reader plus bare prepared INSERTs of the same
// rows in one transaction, on every live engine; each side runs twice, in turns, and its faster run
// counts. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_OppImport -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "OppImport.h"
#include "QVDBDataFiller.h"
#include "QVDBManager.h"
#include "QVSheetFile.h"
#include "QVTestEngines.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

// 4,000 rows by default, so that the whole benchmark run keeps its time;
// 10,000 with QV_BENCH_LARGE.
const int kRows = qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 10000 : 4000;

// The order here is the contract for rowOf, for the column indexes in the workbook script and for
// the row.at() calls on the bare side. The last three names must equal the PI_NAME values that
// measure inserts, because the product side finds its destinations from these headings.
const QStringList kHeader{"Opportunity Template", "Opportunity Status", "Amount Discussed", "Amount Closed",
                          "Estimated Completion Date", "Remark", "Seats", "Region"};

// The values depend on the row number alone, so every run writes the same data. Row 13, for
// example, is LIC, Open, 1013.5, 13, 2027-02-14, Remark 13, 13, Region 6.
QStringList rowOf(int i)
{
  // The month runs from 1 to 12 and the day stops at 28, so each pair is a real date, in February
  // too.
  return {QStringLiteral("LIC"), i % 2 ? QStringLiteral("Open") : QStringLiteral("Won"),
          QString::number(1000 + i) + QStringLiteral(".5"), QString::number(i % 100),
          QStringLiteral("2027-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10,
                                                                                      QLatin1Char('0')),
          QStringLiteral("Remark %1").arg(i), QString::number(i % 50), QStringLiteral("Region %1").arg(i % 7)};
}

// Writes the CSV first and derives the workbook from it, so both sources hold the same rows.
// Returns false when the CSV cannot be opened or the Python step does not succeed.
bool writeFiles(const QString &aCSV, const QString &aXLSX)
{
  QFile csv(aCSV);
  if (!csv.open(QIODevice::WriteOnly))
    return false;
  csv.write(TQVSheetFile::CSVLine(kHeader).toUtf8() + "\r\n");
  for (int i = 0; i < kRows; ++i)
    csv.write(TQVSheetFile::CSVLine(rowOf(i)).toUtf8() + "\r\n");
  // Closing flushes the buffered rows; the script opens the same path next and could otherwise
  // read a truncated file.
  csv.close();
  // The workbook from the same text, with numbers and dates as cells of
  // their kind.
  QProcess python;
  // After -c the two paths arrive as sys.argv[1] and sys.argv[2]. The script indexes r from 0 but
  // worksheet columns from 1, so r[4] and column=5 are both the date.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import csv,sys,datetime,openpyxl\n"
                               "wb=openpyxl.Workbook(); ws=wb.active\n"
                               "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8')))\n"
                               "ws.append(rows[0])\n"
                               "for r in rows[1:]:\n"
                               "  ws.append([r[0],r[1],float(r[2]),float(r[3]),"
                               "datetime.datetime.strptime(r[4],'%Y-%m-%d'),r[5],int(r[6]),r[7]])\n"
                               "  ws.cell(row=ws.max_row,column=5).number_format='yyyy-mm-dd'\n"
                               "wb.save(sys.argv[2])\n"),
                aCSV, aXLSX});
  // The wait ends after five minutes at the latest. A script that raises, for instance because
  // openpyxl is not installed, ends with a nonzero exit code and so fails here as well.
  return python.waitForFinished(300000) && python.exitCode() == 0;
}

// Seconds for each side. Both stay 0 when measure gives up before timing anything.
struct Figures
{
  double Product = 0, Bare = 0;
};

// The row count must equal kRows although the file has one line more, so the heading line is not
// counted as a row. Both sides load through this function, which puts the same reading cost into
// both times.
bool read(const QString &aPath, TQVSheetKind aKind, TQVSheetFile &aFile)
{
  return aFile.Open(aPath, aKind) && aFile.ReadSheet(0) && aFile.RowCount() == kRows;
}

// Creates one new database per call and runs both sides in it. Rows of the first round stay there
// during the second, so later inserts meet fuller tables.
Figures measure(QVTestEngine aEngine, const QString &aPath, TQVSheetKind aKind)
{
  Figures f;
  const QVTestDatabase db = QVTestNewDatabase(aEngine);
  auto con = QVTestConnect(db);
  if (!con || !con->Connected())
    return f;
  TQVDBManager m(con.get(), nullptr, nullptr, QStringLiteral("bench_OppImport.vzl"), QStringLiteral("QVDBCreate.txt"));
  // An empty result means success; any text ends the measurement with zero figures.
  if (!m.CreateNewDB(true, QStringLiteral("Bench"), QString(), false).isEmpty())
    return f;
  // The rows the import refers to: contact 901 as owner, template 71 with the code LIC that column
  // 0 carries, and tab 81, which ties the three properties to that template.
  QVTestExec(*con,
             {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                             "NA_REVISION_NUMBER, NA_ACTIVE) VALUES (901, 'Bench Co', '2026-01-15 10:00:00', 2, "
                             "'ctl-901', 0, 1)"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (71, 'Licence')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (71, 71, "
                             "'LIC')"),
              QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (81, 'Deal', 4, "
                             "'T81')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (81, "
                             "'Remark', 1, 1, 'D81')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (82, 'Seats', "
                             "2, 1, 'D82')"),
              QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (83, "
                             "'Region', 1, 1, 'D83')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (81, 81, 81, "
                             "'L81')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (82, 81, 82, "
                             "'L82')"),
              QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (83, 81, 83, "
                             "'L83')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) VALUES "
                             "(81, 71, 81, 1)")});

  // Each side twice, in turns, the faster of its two runs counting: on a
  // shared machine one run of either can fall into a busy moment.
  for (int round = 0; round < 2; ++round) {
  // Bare: the same reader, then prepared INSERTs of the same values.
  {
    // The clock starts before the file is read, so parsing is part of the figure, as it is on the
    // product side.
    QElapsedTimer t;
    t.start();
    TQVSheetFile file;
    EXPECT_TRUE(read(aPath, aKind, file)) << file.LastError().toStdString();
    QSqlDatabase sql = con->Database();
    EXPECT_TRUE(sql.transaction());
    QSqlQuery opp(sql), value(sql);
    opp.prepare(QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                               "OO_STATUS, OO_OS_KEY, OO_CREATED_DATE, OO_STATUS_CHANGED, OO_DOLLAR_DISCUSSED, "
                               "OO_DOLLAR_CLOSED, OO_EST_DATE, OO_CONTROL) VALUES (?, 901, 71, 'bench', ?, NULL, ?, ?, "
                               "?, ?, ?, ?)"));
    value.prepare(QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_INT, "
                                 "RD_VARCHAR, RD_CONTROL) VALUES (?, ?, ?, ?, ?, ?)"));
    const QDateTime now = QDateTime::currentDateTime();
    // Raised before each use, so round 0 takes 500001 to 530000 at 10,000 rows and round 1 starts
    // at 1500001.
    int valueKey = 500000 + round * 1000000;
    for (int r = 0; r < file.RowCount(); ++r) {
      const QVariantList &row = file.Row(r);
      // The rounds lie 100,000 keys apart, more than the largest kRows, so the second cannot
      // collide with the rows the first left behind.
      const int key = 500000 + round * 100000 + r;
      double discussed = 0, closed = 0, date = 0;
      TOppImport::CellToNumber(row.at(2), discussed);
      TOppImport::CellToNumber(row.at(3), closed);
      TOppImport::CellToDate(row.at(4), date);
      opp.addBindValue(key);
      opp.addBindValue(TQVSheetFile::CellText(row.at(1)));
      opp.addBindValue(now);
      opp.addBindValue(now);
      opp.addBindValue(discussed);
      opp.addBindValue(closed);
      opp.addBindValue(QVDateTime::ToQDateTime(date));
      opp.addBindValue(QStringLiteral("b%1").arg(key));
      EXPECT_TRUE(opp.exec()) << opp.lastError().text().toStdString();
      // Columns 5, 6 and 7 are Remark, Seats and Region, stored under property keys 81, 82 and 83.
      for (int c : {5, 6, 7}) {
        value.addBindValue(++valueKey);
        value.addBindValue(key);
        value.addBindValue(c == 5 ? 81 : c == 6 ? 82 : 83);
        // A result of 0 can mean a real zero or a cell that did not convert, so the cell's text is
        // tried then; a true zero gives 0 either way.
        value.addBindValue(c == 6 ? QVariant(int(row.at(c).toDouble() ? row.at(c).toDouble()
                                                                         : TQVSheetFile::CellText(row.at(c)).toInt()))
                                  : QVariant());
        // Seats fills RD_INT and the other two fill RD_VARCHAR; the unused column gets NULL.
        value.addBindValue(c == 6 ? QVariant() : QVariant(TQVSheetFile::CellText(row.at(c))));
        value.addBindValue(QStringLiteral("v%1").arg(valueKey));
        EXPECT_TRUE(value.exec()) << value.lastError().text().toStdString();
      }
    }
    EXPECT_TRUE(sql.commit());
    const double bare = double(t.nsecsElapsed()) / 1e9;
    // The first round assigns outright, since a minimum against the initial 0 would stay 0.
    f.Bare = round == 0 ? bare : std::min(f.Bare, bare);
  }

  // The product: the same reader, the automatic mapping and the run.
  {
    // The filler is set up before its clock starts, while building the tree, matching and the run
    // itself are timed.
    TQVDBDataFiller filler(QStringLiteral("bench"), true);
    filler.SetDBConnection(con.get());
    QElapsedTimer t;
    t.start();
    TQVSheetFile file;
    EXPECT_TRUE(read(aPath, aKind, file)) << file.LastError().toStdString();
    QList<TImportDestNode> tree = TOppImport::DestinationTree(filler);
    TImportMapList maps;
    TOppImport::AutoMatch(file.Fields(), tree, maps);
    // One mapping for each of the eight headings; fewer would mean the run writes less than the
    // bare side does.
    EXPECT_EQ(maps.Count(), 8);
    const TOppImport::TResult r = TOppImport::Run(filler, 901, file, maps, QStringLiteral("bench"));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Created, kRows);
    const double product = double(t.nsecsElapsed()) / 1e9;
    f.Product = round == 0 ? product : std::min(f.Product, product);
  }
  }
  return f;
}

} // namespace

// The files are written once, outside the timings, and serve all engines. Each engine and source
// pair gives one output line.
TEST(BenchOppImport, TenThousandRowsAgainstBarePreparedInserts)
{
  // Only the variable's presence counts, so even the value 0 starts the benchmark.
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  // The directory is removed when this object goes out of scope, so it has to outlive all the
  // measurements.
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("opps.csv")), xlsx = dir.filePath(QStringLiteral("opps.xlsx"));
  ASSERT_TRUE(writeFiles(csv, xlsx));
  for (QVTestEngine engine : QVAllTestEngines())
    for (const auto &[path, kind, name] : {std::tuple{csv, skCSV, "csv"}, std::tuple{xlsx, skExcel, "xlsx"}}) {
      const Figures f = measure(engine, path, kind);
      // Written without the desktop's decimal comma, so that scripts read it.
      std::printf("%s\n", QString::asprintf("oppimport engine=%s source=%s product_s=%.3f bare_s=%.3f ratio=%.2f",
                                            QVTestEngineName(engine).c_str(), name, f.Product, f.Bare,
                                            f.Bare > 0 ? f.Product / f.Bare : 0.0)
                              .toUtf8()
                              .constData());
      benchmark::DoNotOptimize(f.Product);
    }
}
