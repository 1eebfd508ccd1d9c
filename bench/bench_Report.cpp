// A contact list report to PDF against the same statement and the same
// texts drawn by hand, on every engine. Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_Report -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Workload: a database made by the product's own creation steps, with
// 10,000 persons (QV_BENCH_CONTACTS), each linked to one of 100 companies
// and with a primary phone; the list shows name, company and phone, a
// group header per initial and "Page N of M" on every page.
//   product  TfrmQVReports::RunReport (statement through the checks, rows,
//            layout) and TQVReportLayout::WritePdf
//   bare     the same statement through QSqlQuery, the same texts at the
//            same places on QPdfWriter, into a file replaced only when
//            whole (QSaveFile), as the product's
// Each side runs QV_BENCH_ROUNDS times (3), taking turns, and keeps its
// fastest round. Prints one line per engine: report engine=E product_s=
// bare_s= ratio= rounds=, and each round and its progress on standard error; answering a stop (QV_BENCH_STOP set
// to a file that exists) ends the run.

#include "QVDBDataFiller.h"
#include "QVDBManager.h"
#include "QVReports.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = qgetenv(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

const int kContacts = envInt("QV_BENCH_CONTACTS", 10000);
const int kCompanies = 100;
const int kRounds = envInt("QV_BENCH_ROUNDS", 3);

const char *const kSQL = "SELECT CO_DISPLAYNAME, CO_OR_DISPLAYNAME, PH_PHONE, SUBSTR(CO_DISPLAYNAME, 1, 1) AS "
                         "NAME_INITIAL FROM QV_CONTACT LEFT JOIN QV_PRIMARY_PHONE ON QV_PRIMARY_PHONE.NA_KEY = "
                         "QV_CONTACT.CO_KEY WHERE CO_CONTYPE = 1 ORDER BY CO_DISPLAYNAME";

bool stopAsked()
{
  const QByteArray stop = qgetenv("QV_BENCH_STOP");
  return !stop.isEmpty() && QFile::exists(QString::fromLocal8Bit(stop));
}

TQVReportLayout::TProgress progress(const char *aWhat, QVTestEngine aEngine)
{
  return [aWhat, aEngine](int aDone, int aTotal) {
    if (aTotal > 0 && aDone % std::max(1, aTotal / 4) == 0)
      std::fprintf(stderr, "report engine=%s %s %d/%d\n", QVTestEngineName(aEngine).c_str(), aWhat, aDone, aTotal);
    return !stopAsked();
  };
}

bool exec(QSqlQuery &aQuery)
{
  if (aQuery.exec())
    return true;
  ADD_FAILURE() << aQuery.lastQuery().toStdString() << ": " << aQuery.lastError().text().toStdString();
  return false;
}

bool fill(TQVADOConnection &aCon)
{
  QSqlDatabase db = aCon.Database();
  db.transaction();
  QSqlQuery name(db), link(db), phone(db), prim(db);
  name.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                              "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1)"));
  link.prepare(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (?, ?, ?, ?)"));
  phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                               "PH_CONTROL) VALUES (?, ?, 'Work', ?, '030', 0, ?)"));
  prim.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                              "(?, ?, ?, 200, ?)"));
  const QDateTime now = QDateTime::currentDateTime();
  static const char *const lasts[] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Fox", "Green", "Hill",
                                      "Irwin", "Jones", "King", "Lee", "Moore", "Nash", "Owen", "Price",
                                      "Quinn", "Reed", "Smith", "Turner", "Underwood", "Vance", "White", "Young"};
  for (int k = 1; k <= kCompanies + kContacts; ++k) {
    const bool company = k <= kCompanies;
    const QString last = QString::fromLatin1(lasts[k % std::size(lasts)]) + QString::number(k);
    name.addBindValue(k);
    name.addBindValue(company ? QVariant() : QVariant(QStringLiteral("Ann%1").arg(k)));
    name.addBindValue(company ? QVariant() : QVariant(last));
    name.addBindValue(company ? QStringLiteral("Company %1").arg(k) : last + QStringLiteral(", Ann%1").arg(k));
    name.addBindValue(now);
    name.addBindValue(company ? 2 : 1);
    name.addBindValue(QStringLiteral("N%1").arg(k));
    if (!exec(name))
      return false;
    if (company)
      continue;
    const QString control = QStringLiteral("C%1").arg(k);
    for (const QVariant &v : {QVariant(k), QVariant(1 + k % kCompanies), QVariant(k), QVariant(control)})
      link.addBindValue(v);
    for (const QVariant &v : {QVariant(k), QVariant(k), QVariant(QStringLiteral("555-%1").arg(k)), QVariant(control)})
      phone.addBindValue(v);
    for (const QVariant &v : {QVariant(k), QVariant(k), QVariant(k), QVariant(control)})
      prim.addBindValue(v);
    if (!exec(link) || !exec(phone) || !exec(prim))
      return false;
  }
  return db.commit();
}

TQVReportTemplate contactList()
{
  TQVReportTemplate t;
  t.Title = QStringLiteral("Contact List");
  t.Query.UseSQL = true;
  t.Query.SQL = QString::fromLatin1(kSQL);
  t.TitleBand = {12, {TQVReportElement{TQVReportElement::ekText, QStringLiteral("[Title]"), 0, 0, 180, 10, 16, true}}};
  TQVReportGroup g;
  g.Field = QStringLiteral("NAME_INITIAL");
  g.Header = {7, {TQVReportElement{TQVReportElement::ekField, QStringLiteral("NAME_INITIAL"), 0, 1, 20, 6, 12, true}}};
  t.Groups << g;
  t.DetailBand = {5,
                  {TQVReportElement{TQVReportElement::ekField, QStringLiteral("CO_DISPLAYNAME"), 0, 0, 70, 5},
                   TQVReportElement{TQVReportElement::ekField, QStringLiteral("CO_OR_DISPLAYNAME"), 72, 0, 60, 5},
                   TQVReportElement{TQVReportElement::ekField, QStringLiteral("PH_PHONE"), 134, 0, 46, 5}}};
  t.FooterBand = {8, {TQVReportElement{TQVReportElement::ekPageNumber, QStringLiteral("Page [Page] of [Pages]"), 0, 2,
                                       180, 5, 9, false, QStringLiteral("center")}}};
  return t;
}

// The same texts at the same places, worked out here for this one list.
bool bare(TQVADOConnection &aCon, const QString &aPath, int &aPages)
{
  QSqlQuery q(aCon.Database());
  q.setForwardOnly(true);
  if (!q.exec(QString::fromLatin1(kSQL)))
    return false;
  struct Row
  {
    QString Name, Company, Phone, Initial;
  };
  std::vector<Row> rows;
  while (q.next())
    rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  struct Text
  {
    QRectF Rect;
    QString Text;
    double Size;
    bool Bold;
    int Align;
  };
  std::vector<std::vector<Text>> pages;
  const double bottom = 297 - 15 - 8;
  double y = 0;
  const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  auto newPage = [&] {
    pages.emplace_back();
    y = 15;
    if (pages.size() == 1) {
      pages.back().push_back({QRectF(15, y, 180, 10), QStringLiteral("Contact List"), 16, true, left});
      y += 12;
    }
  };
  newPage();
  QString initial;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row &r = rows[i];
    if (i == 0 || r.Initial != initial) {
      if (y + 12 > bottom)
        newPage();
      pages.back().push_back({QRectF(15, y + 1, 20, 6), r.Initial, 12, true, left});
      y += 7;
      initial = r.Initial;
    }
    if (y + 5 > bottom)
      newPage();
    pages.back().push_back({QRectF(15, y, 70, 5), r.Name, 10, false, left});
    pages.back().push_back({QRectF(87, y, 60, 5), r.Company, 10, false, left});
    pages.back().push_back({QRectF(149, y, 46, 5), r.Phone, 10, false, left});
    y += 5;
  }
  aPages = int(pages.size());
  // The file is replaced only once it is whole, as the product writes it.
  QSaveFile file(aPath);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  QPdfWriter writer(&file);
  writer.setResolution(300);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  QPainter painter(&writer);
  const double px = writer.logicalDpiX() / 25.4;
  QFont font = painter.font();
  double size = -1;
  bool bold = false;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0)
      writer.newPage();
    pages[p].push_back({QRectF(15, 297 - 15 - 8 + 2, 180, 5),
                        QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()), 9, false,
                        Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine});
    for (const Text &t : pages[p]) {
      if (t.Size != size || t.Bold != bold) {
        font.setPointSizeF(t.Size);
        font.setBold(t.Bold);
        painter.setFont(font);
        size = t.Size;
        bold = t.Bold;
      }
      painter.drawText(QRectF(t.Rect.x() * px, t.Rect.y() * px, t.Rect.width() * px, t.Rect.height() * px), t.Align,
                       t.Text);
    }
  }
  painter.end();
  return file.commit();
}

struct Figures
{
  double Product = 0, Bare = 0;
  int ProductPages = 0, BarePages = 0;
};

Figures measure(QVTestEngine aEngine)
{
  Figures f;
  auto con = QVTestConnect(QVTestNewDatabase(aEngine));
  if (!con || !con->Connected())
    return f;
  {
    TQVDBManager m(con.get(), nullptr, nullptr, QStringLiteral("bench_Report.vzl"), QStringLiteral("QVDBCreate.txt"));
    if (!m.CreateAll(true, QStringLiteral("Bench"), QString(), false, false).isEmpty() || !fill(*con))
      return f;
  }
  TQVDBDataFiller filler(QStringLiteral("bench"), false);
  filler.SetDBConnection(con.get());
  QTemporaryDir dir;
  // Neither side pays for the first read of the rows or the first use of
  // the fonts and the PDF writer: both are done once before the clock runs.
  {
    QSqlQuery warm(con->Database());
    warm.exec(QString::fromLatin1(kSQL));
    while (warm.next()) {
    }
    QFile file(dir.filePath(QStringLiteral("warm.pdf")));
    if (file.open(QIODevice::WriteOnly)) {
      QPdfWriter writer(&file);
      QPainter painter(&writer);
      painter.drawText(QPointF(100, 100), QStringLiteral("Contact List"));
    }
  }
  // The two sides take turns, several rounds, and each keeps its fastest:
  // on a machine that others share, one round's ratio moves by a third
  // with what the neighbours do, the fastest round much less.
  for (int round = 1; round <= kRounds && !stopAsked(); ++round) {
    QElapsedTimer timer;
    timer.start();
    {
      TfrmQVReports host(&filler);
      QString error;
      EXPECT_TRUE(host.Setup(error)) << error.toStdString();
      auto run = host.RunReport(contactList(), nullptr, error, progress("rows", aEngine));
      EXPECT_TRUE(run) << error.toStdString();
      if (!run)
        return f;
      EXPECT_TRUE(run->Layout->WritePdf(dir.filePath(QStringLiteral("product.pdf")), error, progress("pages", aEngine)))
          << error.toStdString();
      f.ProductPages = run->Layout->PageCount();
    }
    const double product = timer.nsecsElapsed() / 1e9;
    timer.restart();
    EXPECT_TRUE(bare(*con, dir.filePath(QStringLiteral("bare.pdf")), f.BarePages));
    const double bareS = timer.nsecsElapsed() / 1e9;
    EXPECT_EQ(f.ProductPages, f.BarePages);
    // QString::number, not printf's %f: the desktop's language must not
    // turn the figures into decimal commas.
    std::fprintf(stderr, "report engine=%s round %d product_s=%s bare_s=%s\n", QVTestEngineName(aEngine).c_str(),
                 round, qPrintable(QString::number(product, 'f', 2)), qPrintable(QString::number(bareS, 'f', 2)));
    f.Product = round == 1 ? product : std::min(f.Product, product);
    f.Bare = round == 1 ? bareS : std::min(f.Bare, bareS);
  }
  return f;
}

TEST(BenchReport, ContactListToPdfAgainstBareDrawing)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : QVAllTestEngines()) {
    if (stopAsked())
      break;
    const QString missing = QVTestEngineMissing(engine);
    if (!missing.isEmpty()) {
      std::printf("report engine=%s skipped: %s\n", QVTestEngineName(engine).c_str(), missing.toUtf8().constData());
      continue;
    }
    const Figures f = measure(engine);
    auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
    std::printf("report engine=%s product_s=%s bare_s=%s ratio=%s pages=%d rounds=%d\n",
                QVTestEngineName(engine).c_str(), num(f.Product).c_str(), num(f.Bare).c_str(),
                num(f.Bare > 0 ? f.Product / f.Bare : 0.0).c_str(), f.ProductPages, kRounds);
    std::fflush(stdout);
  }
}

} // namespace
