// The document merge of persons into a one-page Word letter against bare
// reads of the same values and a plain text replacement, on every engine.
// Run by hand (see the README):
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_DocumentMerge -V
// Without QV_RUN_BENCH it skips itself, so test runs pass over it.
//
// Workload: persons, each linked to a company, with a phone, an address
// with its e-mail and two property values; a .docx of one page whose
// paragraphs hold twelve codes.
//   product  TQVDocumentMerge over every key
//   bare     per thousand keys one SELECT per part (names with company,
//            primary phone, primary address, properties); per person the
//            template's body copied with each code replaced as plain text;
//            page breaks between; the parts zipped with QuaZip
// Each side runs twice in turns; the faster run of each counts.
// Prints one line per engine: docmerge engine=E product_s= bare_s= ratio=

#include "DocumentMerge.h"
#include "QVDBContactIndexes.h"
#include "QVDBDataFiller.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads a positive whole number from the environment. An unset variable, text that is no number,
// zero and negative values all give the default, so the workload can't end up empty.
int envInt(const char *aName, int aDefault)
{
  bool ok = false;
  const int n = qgetenv(aName).toInt(&ok);
  return ok && n > 0 ? n : aDefault;
}

// Both constants are set before main runs, in this order, because kCompanies is computed from
// kPersons.
const int kPersons = envInt("QV_BENCH_PERSONS", 1000);
// One company per hundred persons, so 1000 persons give 10 companies. The floor of 1 matters below
// a hundred persons, because fill() takes a remainder by this number.
const int kCompanies = std::max(1, kPersons / 100);

// The tables measure() creates. fill() also uses the list to decide which indexes to build, so a
// table added to the workload has to be added here.
const QStringList kTables{QStringLiteral("QV_NAME"),  QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"),
                          QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"),   QStringLiteral("QV_PRIMARY"),
                          QStringLiteral("QV_NOTE"),  QStringLiteral("QV_HISTORY"),   QStringLiteral("QV_SECURITY"),
                          QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_PID"),  QStringLiteral("QV_PTAB"),
                          QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_PDATA")};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
// The section properties close the body, so the page size sits in the tail, behind however many
// copies of the letter were put in.
const char kTail[] = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";

// A one-page letter: twelve codes in their own and in shared paragraphs.
QString letterBody()
{
  // Puts the text into one run of one paragraph, so no code is split between runs and bareMerge()
  // can find each by plain text search. The text goes in unescaped and must hold no XML special
  // characters. The space attribute keeps blanks at the ends of the text.
  auto p = [](const QString &aText) {
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">") + aText + QStringLiteral("</w:t></w:r></w:p>");
  };
  QString body = p(QStringLiteral("{*Organization Name*}")) + p(QStringLiteral("{*Display Name*}")) +
                 p(QStringLiteral("{*Address*}")) + p(QStringLiteral("{*Postal Code*} {*City*}")) +
                 p(QStringLiteral("Phone {*Primary Phone*}, mail {*Primary Email*}")) +
                 p(QStringLiteral("Dear {*Salutation*} {*First Name*} {*Last Name*},"));
  for (int i = 0; i < 8; ++i)
    body += p(QStringLiteral("We write to you about the things we agreed on when we last met; this line only fills "
                             "the page as a real letter would."));
  // Extra, Size and Shoe are the names fill() stores, and the second number in each code equals
  // the PI_KEY of its row there. bareMerge() looks for both codes letter for letter, so a change
  // here has to be made in all three places.
  body += p(QStringLiteral("Your size: {*1|1|||Person:Extra:Size*}, your shoe: {*1|2|||Person:Extra:Shoe*}."));
  body += p(QStringLiteral("Kind regards"));
  return body;
}

// One part of the zip package: its path inside the archive and its uncompressed bytes.
struct TEntry
{
  QString Name;
  QByteArray Data;
};

// Wraps a body in the three parts that make a small .docx: the content types, the relationship
// that points to the document, and the document itself. The template and the bare result are both
// built here, so they differ only in the body. The body is encoded as UTF-8 because kHead declares
// that.
std::vector<TEntry> letterEntries(const QString &aBody)
{
  return {{QStringLiteral("[Content_Types].xml"),
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
           "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "</Types>"},
          {QStringLiteral("_rels/.rels"),
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"word/document.xml\"/></Relationships>"},
          {QStringLiteral("word/document.xml"), QByteArray(kHead) + aBody.toUtf8() + kTail}};
}

// Writes the entries in the given order into a new archive and returns false at the first one that
// can't be opened or written in full.
bool zip(const QString &aPath, const std::vector<TEntry> &aEntries)
{
  QuaZip z(aPath);
  if (!z.open(QuaZip::mdCreate))
    return false;
  for (const TEntry &e : aEntries) {
    QuaZipFile f(&z);
    // No password and a checksum of 0, then method 8, which is deflate, at level 6. A short write
    // counts as a failure.
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.Name), nullptr, 0, 8, 6) || f.write(e.Data) != e.Data.size())
      return false;
    f.close();
  }
  z.close();
  // Asked only after close(), because closing writes the archive's central directory and can
  // itself fail.
  return z.getZipError() == 0;
}

// Runs a prepared statement with the values bound so far. A failure is recorded with its SQL text,
// and the false result lets the caller stop. After a run, addBindValue() starts again at the first
// placeholder, so the loops below can bind row after row.
bool exec(QSqlQuery &aQuery)
{
  if (aQuery.exec())
    return true;
  ADD_FAILURE() << aQuery.lastQuery().toStdString() << ": " << aQuery.lastError().text().toStdString();
  return false;
}

// Rows by prepared inserts in one transaction, as the export benchmark
// makes them, on the contact-key indexes a database made by the program
// has.
bool fill(QVTestEngine, TQVADOConnection &aCon)
{
  // Indexes on tables outside kTables are passed over, because measure() has not created those
  // tables and CREATE INDEX would fail on them.
  for (const TQVContactIndexDef &x : TQVDBContactIndexes::Definitions()) {
    if (!kTables.contains(QLatin1String(x.Table)))
      continue;
    QString err;
    if (!aCon.ExecuteSQL(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                             .arg(QLatin1String(x.Name), QLatin1String(x.Table), QLatin1String(x.Columns)),
                         err)) {
      ADD_FAILURE() << err.toStdString();
      return false;
    }
  }
  QSqlDatabase db = aCon.Database();
  // The rows up to the commit at the end share this transaction, which spares the engine a commit
  // for each insert.
  db.transaction();
  QSqlQuery q(db);
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (1, 'Extra', 1, "
                                   "'t1')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, "
                                   "'Size', 1, 1, 'p1')"),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (2, "
                                   "'Shoe', 1, 1, 'p2')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (1, 1, "
                                   "1, 'q1')"),
                    QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) VALUES (2, 1, "
                                   "2, 'q2')")});
  q.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_SALUTATION, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                           "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, 0, 1)"));
  const QDateTime now = QDateTime::currentDateTime();
  const int total = kCompanies + kPersons;
  // Companies take the keys 1 to kCompanies and persons the keys after them. With the defaults
  // that is 1 to 10 and 11 to 1010. measure() builds its key list on the same split.
  for (int k = 1; k <= total; ++k) {
    const bool company = k <= kCompanies;
    q.addBindValue(k);
    // An empty QVariant is stored as NULL, so companies have no salutation, first name or last
    // name.
    q.addBindValue(company ? QVariant() : QVariant(QStringLiteral("Ms")));
    q.addBindValue(company ? QVariant() : QVariant(QStringLiteral("First%1").arg(k)));
    q.addBindValue(company ? QVariant() : QVariant(QStringLiteral("Last%1").arg(k)));
    // The ampersand in the company name makes every merged letter need XML escaping.
    q.addBindValue(company ? QStringLiteral("Company & Co %1").arg(k) : QStringLiteral("Last%1, First%1").arg(k));
    q.addBindValue(now);
    q.addBindValue(company ? 2 : 1);
    q.addBindValue(QStringLiteral("N%1").arg(k));
    if (!exec(q))
      return false;
  }
  QSqlQuery link(db), phone(db), addr(db), prim(db), pdata(db);
  link.prepare(QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (?, ?, ?)"));
  phone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                               "PH_CONTROL) VALUES (?, ?, 'Office', ?, '030', 0, ?)"));
  addr.prepare(QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_ZIP, "
                              "AD_EMAIL, AD_RO, AD_CONTROL) VALUES (?, ?, 'Home', ?, 'Berlin', '10115', ?, 0, ?)"));
  prim.prepare(QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                              "(?, ?, ?, ?, ?)"));
  pdata.prepare(QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES "
                               "(?, ?, ?, ?, ?)"));
  int primKey = 0;
  // p counts the persons from 1 and serves as the key of the link, the phone and the address
  // alike, while k is the contact key they refer to.
  for (int k = kCompanies + 1; k <= total; ++k) {
    const int p = k - kCompanies;
    link.addBindValue(p);
    // Deals the persons out to the companies in turn. With 10 companies person 13 goes to company
    // 4, and person 10 goes to company 1.
    link.addBindValue(1 + p % kCompanies);
    link.addBindValue(k);
    phone.addBindValue(p);
    phone.addBindValue(k);
    phone.addBindValue(QStringLiteral("555-%1").arg(p));
    phone.addBindValue(QStringLiteral("P%1").arg(p));
    for (int j = 0; j < 2; ++j) {
      // Two keys per person without overlap: person 1 takes 2 and 3, person 2 takes 4 and 5. The
      // property key is j + 1, so the first row is Size and the second is Shoe.
      pdata.addBindValue(2 * p + j);
      pdata.addBindValue(j + 1);
      pdata.addBindValue(k);
      // The angle brackets would break the document's XML if a merge put them in unescaped.
      pdata.addBindValue(j ? QStringLiteral("42") : QStringLiteral("Large <wide>"));
      pdata.addBindValue(QStringLiteral("D%1").arg(2 * p + j));
      if (!exec(pdata))
        return false;
    }
    addr.addBindValue(p);
    addr.addBindValue(k);
    // The line break inside the address has to come out as a break within the paragraph;
    // bareMerge() turns it into one by hand.
    addr.addBindValue(QStringLiteral("Street %1\r\nBack house").arg(p));
    addr.addBindValue(QStringLiteral("p%1@example.org").arg(p));
    addr.addBindValue(QStringLiteral("A%1").arg(p));
    if (!exec(link) || !exec(phone) || !exec(addr))
      return false;
    // Type 200 points to the phone, 100 and 101 to the address. All three targets are p because
    // phone and address share that key. bareMerge() takes the street, city and postal code through
    // type 100 and the e-mail through type 101.
    for (const auto &[target, type] : {std::pair{p, 200}, std::pair{p, 100}, std::pair{p, 101}}) {
      prim.addBindValue(++primKey);
      prim.addBindValue(k);
      prim.addBindValue(target);
      prim.addBindValue(type);
      prim.addBindValue(QStringLiteral("R%1").arg(primKey));
      if (!exec(prim))
        return false;
    }
  }
  return db.commit();
}

// Escapes the characters that XML reserves, so a company name with an ampersand or a size in angle
// brackets stays text.
QString xmlText(const QString &aValue)
{
  return aValue.toHtmlEscaped();
}

// The same values by one SELECT per part for each thousand keys, replaced
// into copies of the body as plain text.
bool bareMerge(TQVADOConnection &aCon, const QStringList &aKeys, const QString &aPath)
{
  const QString body = letterBody();
  const QString pageBreak = QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
  QString out;
  QSqlDatabase db = aCon.Database();
  for (qsizetype from = 0; from < aKeys.size(); from += 1000) {
    // The keys go into the SQL as text, which works because measure() makes them from integers.
    // Slices of a thousand bound the length of the IN list.
    const QString in = aKeys.mid(from, 1000).join(QLatin1Char(','));
    // Filled afresh for each slice and keyed by person. A person without rows in one of them later
    // yields empty strings, not an error.
    QHash<int, QStringList> names, phones, addrs, props;
    QSqlQuery q(db);
    // The rows are read once from front to back, so the driver need not keep them for scrolling.
    // It has to be set before the query runs.
    q.setForwardOnly(true);
    // The outer joins keep a person who has no company; the company name is then empty.
    if (!q.exec(QStringLiteral("SELECT N.NA_KEY, N.NA_SALUTATION, N.NA_FNAME, N.NA_LNAME, N.NA_DISPLAYNAME, "
                               "C.NA_DISPLAYNAME FROM QV_NAME N LEFT JOIN QV_NAME_LINK ON NL_NA_SUB_KEY = N.NA_KEY LEFT "
                               "JOIN QV_NAME C ON C.NA_KEY = NL_NA_KEY WHERE N.NA_KEY IN (") +
                in + QLatin1Char(')')))
      return false;
    // The positions count from here on: salutation 0, first name 1, last name 2, display name 3,
    // company 4. The value table below reads them by number.
    while (q.next())
      names[q.value(0).toInt()] = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                   q.value(4).toString(), q.value(5).toString()};
    if (!q.exec(QStringLiteral("SELECT PR_NA_KEY, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE FROM QV_PRIMARY, QV_PHONE "
                               "WHERE PR_TYPE = 200 AND PH_KEY = PR_AD_PH_KEY AND PR_NA_KEY IN (") +
                in + QLatin1Char(')')))
      return false;
    while (q.next())
      phones[q.value(0).toInt()] = {(q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() +
                                     QLatin1Char(' ') + q.value(3).toString())
                                        .trimmed()};
    // The order by type is needed by the loop below: type 100 sets the list to address, city and
    // postal code, and type 101 then appends the e-mail as item 3. In the other order the
    // assignment would wipe out the e-mail.
    if (!q.exec(QStringLiteral("SELECT PR_NA_KEY, PR_TYPE, AD_ADDR, AD_CITY, AD_ZIP, AD_EMAIL FROM QV_PRIMARY, "
                               "QV_ADDRESS WHERE PR_TYPE IN (100, 101) AND AD_KEY = PR_AD_PH_KEY AND PR_NA_KEY IN (") +
                in + QStringLiteral(") ORDER BY PR_NA_KEY, PR_TYPE")))
      return false;
    while (q.next()) {
      QStringList &a = addrs[q.value(0).toInt()];
      if (q.value(1).toInt() == 100)
        a = QStringList{q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
      else
        a << q.value(5).toString();
    }
    // The values are only appended, so the order by property key is what puts Size at 0 and Shoe
    // at 1.
    if (!q.exec(QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY, PD_VARCHAR FROM QV_PDATA WHERE PD_PI_KEY IN (1, 2) AND "
                               "PD_NA_KEY IN (") +
                in + QStringLiteral(") ORDER BY PD_NA_KEY, PD_PI_KEY")))
      return false;
    while (q.next())
      props[q.value(0).toInt()] << q.value(2).toString();
    // Walks the keys and not the hashes, so the letters come out in the order asked for, whatever
    // order the rows arrived in.
    for (const QString &key : aKeys.mid(from, 1000)) {
      const int k = key.toInt();
      const QStringList n = names.value(k), a = addrs.value(k), pr = props.value(k);
      QString copy = body;
      const std::pair<const char *, QString> values[] = {
          {"{*Organization Name*}", n.value(4)},
          {"{*Display Name*}", n.value(3)},
          {"{*Address*}", QString(a.value(0)).replace(QStringLiteral("\r\n"),
                                                      QStringLiteral("</w:t><w:br/><w:t xml:space=\"preserve\">"))},
          {"{*Postal Code*}", a.value(2)},
          {"{*City*}", a.value(1)},
          {"{*Primary Phone*}", phones.value(k).value(0)},
          {"{*Primary Email*}", a.value(3)},
          {"{*Salutation*}", n.value(0)},
          {"{*First Name*}", n.value(1)},
          {"{*Last Name*}", n.value(2)},
          {"{*1|1|||Person:Extra:Size*}", pr.value(0)},
          {"{*1|2|||Person:Extra:Shoe*}", pr.value(1)}};
      // The third character is the first letter of the code's name. Address is the only code here
      // that starts with A, and its value already holds break markup that escaping would destroy.
      // Another code starting with A would skip the escaping too.
      for (const auto &[code, value] : values)
        copy.replace(QLatin1String(code), code[2] == 'A' ? value : xmlText(value));
      // Put before each copy but the first, so 1000 letters get 999 breaks and no blank page at
      // either end.
      if (!out.isEmpty())
        out += pageBreak;
      out += copy;
    }
  }
  return zip(aPath, letterEntries(out));
}

// Seconds for each side. Both stay 0 when the set-up fails, and the printed ratio is then 0 as
// well.
struct Figures
{
  double Product = 0, Bare = 0;
};

// Sets up one database for the engine and times both sides on it. The connection is declared
// before the filler and the merge that use it, so it is destroyed after them.
Figures measure(QVTestEngine aEngine)
{
  Figures f;
  auto con = QVTestConnect(aEngine);
  if (!con || !con->Connected() || !QVTestCreateTables(*con, kTables) || !fill(aEngine, *con))
    return f;
  QStringList keys;
  QList<TQVMergeRecord> records;
  // Both lists name the same persons in the same order, one in the form each side takes, and are
  // built before the clock starts.
  for (int k = kCompanies + 1; k <= kCompanies + kPersons; ++k) {
    keys << QString::number(k);
    records << TQVMergeRecord{k, -1};
  }
  QTemporaryDir dir;
  const QString letter = dir.filePath(QStringLiteral("Letter.docx"));
  EXPECT_TRUE(zip(letter, letterEntries(letterBody())));
  TQVDBDataFiller filler(QStringLiteral("bench"), false);
  filler.SetDBConnection(con.get());
  TQVDocumentMerge merge(filler);

  // Each side twice, in turns, the faster of its two runs counting: on a
  // shared machine one run of either can fall into a busy moment, and the
  // first statements on fresh tables pay for what the second side reuses.
  QElapsedTimer timer;
  for (int round = 0; round < 2; ++round) {
    timer.start();
    const TQVMergeResult result = merge.Run(letter, records, mtContact, dir.filePath(QStringLiteral("product.docx")),
                                            nullptr);
    const double product = timer.nsecsElapsed() / 1e9;
    // Checked after the time is taken. The number of copies has to match the number of persons, so
    // a run that left some out can't pass as a fast one.
    EXPECT_TRUE(result.Written) << result.Error.toStdString();
    EXPECT_EQ(result.Copies, kPersons);
    EXPECT_TRUE(result.Blanks.isEmpty());

    timer.restart();
    EXPECT_TRUE(bareMerge(*con, keys, dir.filePath(QStringLiteral("bare.docx"))));
    const double bare = timer.nsecsElapsed() / 1e9;
    // The first round has to assign: the fields start at 0, and a minimum against that would stay
    // 0.
    f.Product = round == 0 ? product : std::min(f.Product, product);
    f.Bare = round == 0 ? bare : std::min(f.Bare, bare);
  }
  return f;
}

TEST(BenchDocumentMerge, PersonsIntoALetterAgainstPlainReplacement)
{
  // Only the presence of the variable counts, so an empty value or 0 runs the benchmark too.
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  for (QVTestEngine engine : QVAllTestEngines()) {
    const Figures f = measure(engine);
    // Figures without the desktop's decimal comma, for the scripts that
    // read them.
    auto num = [](double aValue) { return QString::number(aValue, 'f', 2).toStdString(); };
    std::printf("docmerge engine=%s product_s=%s bare_s=%s ratio=%s\n", QVTestEngineName(engine).c_str(),
                num(f.Product).c_str(), num(f.Bare).c_str(), num(f.Bare > 0 ? f.Product / f.Bare : 0.0).c_str());
    // Shows each engine's line as soon as it is measured, even when the output goes to a pipe and
    // is buffered.
    std::fflush(stdout);
  }
}

} // namespace
