// SQLite's name collation compares the stored UTF-8 texts through ICU's
// collator: its order must be exactly the order of QVNameOrder::Compare
// (Qt's collator, then UTF-16), which indexes were built in before, for
// every pair of names, the awkward ones most of all.

#include "QVNameOrder.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

int sign(int aValue)
{
  return aValue < 0 ? -1 : aValue > 0 ? 1 : 0;
}

// Accents composed and decomposed, case, sharp s, digits, punctuation and
// blanks, dotted and dotless i, combining marks in either order, a
// control character, CJK, a character beyond the BMP and one of the
// private use area (whose UTF-8 and UTF-16 orders differ), ligatures,
// the Ångström sign.
const char16_t *const kTricky[] = {
    u"",          u" ",          u"a",         u"A",          u"b",          u"Ab",        u"aB",
    u"é",         u"e\u0301",    u"E\u0301",   u"É",          u"e",          u"ß",         u"ss",
    u"SS",        u"\u1E9E",     u"Strasse",   u"Straße",     u"i",          u"I",         u"\u0131",
    u"\u0130",    u"istanbul",   u"\u0130stanbul", u"Istanbul", u"\u0131stanbul", u"1",    u"10",
    u"2",         u"a1",         u"a10",       u"a2",         u"-",          u"a-b",       u"ab",
    u"a b",       u"'",          u"O'Brien",   u"OBrien",     u"a\u0323\u0302", u"a\u0302\u0323",
    u"\u1EAD",    u"\u0001",     u"a\u0001",   u"\u4E2D",     u"\u65E5\u672C", u"\U0001D538",
    u"\uE000",    u"\uFFFD",     u"\uFB01",    u"fi",         u"\u212B",     u"\u00C5",    u"A\u030A",
    u"Zoë",       u"Zoe",        u"Þóra",      u"Łukasz",     u"Lars",       u"Müller",    u"Muller",
    u"Mueller",   u"ÆBLE",       u"aeble",     u"Øre",        u"Ore",        u"\u00A0",    u"\t",
};

class QVNameOrderCollation : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fDB = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nameorder"));
    fDB.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(fDB.open());
    ASSERT_TRUE(QVNameOrder::Install(fDB));
    QSqlQuery q(fDB);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE n (k INTEGER PRIMARY KEY, v TEXT)")));
  }
  void TearDown() override
  {
    fDB.close();
    fDB = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nameorder"));
  }

  void Add(const QStringList &aNames)
  {
    QSqlQuery q(fDB);
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO n (k, v) VALUES (?, ?)")));
    for (const QString &name : aNames) {
      q.addBindValue(int(fNames.size()));
      q.addBindValue(name);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      fNames << name;
    }
  }

  // Every pair as SQLite orders it through the collation, against Compare.
  void ExpectSameOrder()
  {
    QSqlQuery q(fDB);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT a.k, b.k, CASE WHEN a.v < b.v COLLATE QV_NAMES THEN -1 WHEN a.v > b.v "
                                      "COLLATE QV_NAMES THEN 1 ELSE 0 END FROM n a, n b")))
        << q.lastError().text().toStdString();
    int pairs = 0, differ = 0;
    while (q.next()) {
      const QString &left = fNames[q.value(0).toInt()];
      const QString &right = fNames[q.value(1).toInt()];
      const int expected = sign(QVNameOrder::Compare(left, right));
      ++pairs;
      if (q.value(2).toInt() != expected && ++differ <= 10)
        ADD_FAILURE() << "\"" << left.toStdString() << "\" against \"" << right.toStdString() << "\": SQLite "
                      << q.value(2).toInt() << ", Compare " << expected;
    }
    EXPECT_EQ(pairs, int(fNames.size() * fNames.size()));
    EXPECT_EQ(differ, 0);
    // And an index in the collation reads the names in Compare's order.
    QStringList sorted = fNames;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return QVNameOrder::Compare(a, b) < 0; });
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX ix_n ON n (v COLLATE QV_NAMES)")));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT v FROM n INDEXED BY ix_n ORDER BY v COLLATE QV_NAMES")));
    QStringList read;
    while (q.next())
      read << q.value(0).toString();
    EXPECT_EQ(read, sorted);
  }

  QSqlDatabase fDB;
  QStringList fNames;
};

TEST_F(QVNameOrderCollation, AwkwardNamesSortInSQLiteAsCompareSortsThem)
{
  QStringList names;
  for (const char16_t *t : kTricky)
    names << QString::fromUtf16(t);
  Add(names);
  ExpectSameOrder();
}

TEST_F(QVNameOrderCollation, NamesMadeOfAwkwardPiecesSortInSQLiteAsCompareSortsThem)
{
  // Short texts put together from the pieces above, so that the pieces
  // meet at every place of a name.
  QStringList pieces;
  for (const char16_t *t : kTricky)
    if (*t)
      pieces << QString::fromUtf16(t);
  QRandomGenerator random(20260115);
  QStringList names;
  for (int i = 0; i < 400; ++i) {
    // Empty, not NULL, when it has no piece.
    QString name = QStringLiteral("");
    const int parts = int(random.bounded(4));
    for (int p = 0; p < parts; ++p)
      name += pieces[int(random.bounded(pieces.size()))];
    names << name;
  }
  Add(names);
  ExpectSameOrder();
}

} // namespace
