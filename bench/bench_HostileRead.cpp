// Hostile and large files read or refused by the program's readers: how
// long each takes and the most memory it held. There is no bare baseline:
// what is measured is that memory and time follow a file's content (or
// that the file is refused by name at once), not how they compare with
// another reader. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_HostileRead -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Kinds, each read in a child process of its own so that its peak is its
// own:
//   sparse_xlsx      a workbook whose sheet holds A1, XFD1 and XFD1048576
//   wide_csv         a text file of one record of 400 MB (the importer's reader)
//   flat_docx        a letter whose main text is 31 MB of empty paragraphs,
//                    merged for one person
//   attribute_flood  a letter with one element of 200,000 attributes
// Prints one line a kind: hostile_read kind=K bytes=B peak_mb= ms= result=

#include "DocumentMerge.h"
#include "ImportTableSource.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVSheetFile.h"
#include "QVTestEngines.h"
#include "QVTestMemoryCap.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// A package of parts; a part is a head, a unit repeated and a tail, so a
// part of many megabytes is never held whole.
struct TPart
{
  QString Name;
  QByteArray Head, Unit;
  qint64 Repeat = 0;
  QByteArray Tail;
};

bool zip(const QString &aPath, const QList<TPart> &aParts)
{
  QuaZip z(aPath);
  if (!z.open(QuaZip::mdCreate))
    return false;
  for (const TPart &p : aParts) {
    QuaZipFile f(&z);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(p.Name), nullptr, 0, Z_DEFLATED, 9))
      return false;
    f.write(p.Head);
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, p.Unit.size()));
    const QByteArray block = p.Unit.repeated(qsizetype(std::min(perBlock, std::max<qint64>(1, p.Repeat))));
    for (qint64 done = 0; done < p.Repeat; done += perBlock)
      f.write(done + perBlock <= p.Repeat ? block : block.left(p.Unit.size() * (p.Repeat - done)));
    f.write(p.Tail);
    f.close();
  }
  z.close();
  return z.getZipError() == 0;
}

QList<TPart> letter(const QByteArray &aUnit, qint64 aRepeat)
{
  const QByteArray w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  return {{QStringLiteral("[Content_Types].xml"),
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
           "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
          {QStringLiteral("word/document.xml"),
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + w +
               "\"><w:body><w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>",
           aUnit, aRepeat, "<w:sectPr/></w:body></w:document>"}};
}

// The largest memory the process held, from the kernel's count.
long long peakBytes()
{
  QFile status(QStringLiteral("/proc/self/status"));
  long long kb = 0;
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:"))
        kb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return kb << 10;
}

void measure(const char *aKind, const QString &aPath, const std::function<std::string()> &aRead)
{
  const TQVCappedRun run = QVRunWithMemoryCap(8LL << 30, [&] {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
      clear.write("5");
    clear.close();
    QElapsedTimer timer;
    timer.start();
    const std::string result = aRead();
    const qint64 ms = timer.elapsed();
    return std::to_string(peakBytes() >> 20) + " " + std::to_string(ms) + " " + result;
  });
  const std::string out = run.Output;
  const size_t a = out.find(' '), b = out.find(' ', a + 1);
  std::string result = b == std::string::npos ? out : out.substr(b + 1);
  for (char &c : result)
    if (c == ' ' || c == '\n')
      c = '_';
  std::printf("hostile_read kind=%s bytes=%lld peak_mb=%s ms=%s result=%s\n", aKind,
              static_cast<long long>(QFileInfo(aPath).size()), run.Crashed ? "-" : out.substr(0, a).c_str(),
              run.Crashed ? "-" : out.substr(a + 1, b - a - 1).c_str(),
              run.Crashed ? ("crashed:" + std::to_string(run.Status)).c_str() : result.substr(0, 120).c_str());
  std::fflush(stdout);
}

} // namespace

TEST(BenchHostileRead, HostileFilesAreReadOrRefusedByTheirContent)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  QTemporaryDir dir;

  const QString sparse = dir.filePath(QStringLiteral("sparse.xlsx"));
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  ASSERT_TRUE(zip(sparse,
                  {{QStringLiteral("xl/workbook.xml"),
                    "<workbook " + ns +
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                        "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                   {QStringLiteral("xl/_rels/workbook.xml.rels"),
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                   {QStringLiteral("xl/worksheets/sheet1.xml"),
                    "<worksheet " + ns +
                        "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
                        "<c r=\"XFD1\" t=\"inlineStr\"><is><t>Far</t></is></c></row><row r=\"1048576\">"
                        "<c r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>"}}));
  measure("sparse_xlsx", sparse, [&] {
    TQVSheetFile file;
    if (!file.Open(sparse, skExcel) || !file.ReadSheet(0))
      return file.LastError().toStdString();
    return "read " + std::to_string(file.RowCount()) + " rows";
  });

  const QString wide = dir.filePath(QStringLiteral("wide.csv"));
  {
    QFile f(wide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block = QByteArray("abcdefg,").repeated(1 << 17);
    for (qint64 done = 0; done < (400LL << 20); done += block.size())
      f.write(block);
    f.write("\n");
  }
  measure("wide_csv", wide, [&] {
    TQVTableSource source;
    if (!source.Open(jtText, wide) || !source.ApplyTextSettings(TQVDelimitedFormat()))
      return source.LastError().toStdString();
    return "read " + std::to_string(source.GetContactNumber()) + " rows";
  });
  QFile::remove(wide);

  auto con = QVTestConnect(QVTestEngine::SQLite);
  ASSERT_TRUE(con && con->Connected());
  ASSERT_TRUE(QVTestCreateTables(
      *con, {QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"),
             QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"), QStringLiteral("QV_PRIMARY"),
             QStringLiteral("QV_NOTE"), QStringLiteral("QV_HISTORY"), QStringLiteral("QV_SECURITY"),
             QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"),
             QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_PDATA")}));
  TQVDBDataFiller filler(QStringLiteral("bench"), false);
  filler.SetDBConnection(con.get());
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Ann Lee"));
  person.SetActive(true);
  ASSERT_TRUE(filler.SaveItem(&person)) << person.ExecError().toStdString();
  const int key = person.DBKey();
  const auto mergeOf = [&](const QString &aPath) {
    return [&, aPath] {
      TQVDocumentMerge merge(filler);
      const TQVMergeResult r = merge.Run(aPath, {{key, -1}}, mtContact, dir.filePath(QStringLiteral("out.docx")), nullptr);
      return r.Written ? std::string("written") : r.Error.toStdString();
    };
  };
  const QString flat = dir.filePath(QStringLiteral("flat.docx"));
  ASSERT_TRUE(zip(flat, letter("<w:p/>", (31LL << 20) / 6)));
  measure("flat_docx", flat, mergeOf(flat));

  const QString flood = dir.filePath(QStringLiteral("attributes.docx"));
  QByteArray attributes = "<w:p";
  for (int i = 0; i < 200'000; ++i)
    attributes += " a" + QByteArray::number(i) + "=\"\"";
  ASSERT_TRUE(zip(flood, letter(attributes + "/>", 1)));
  measure("attribute_flood", flood, mergeOf(flood));
}
