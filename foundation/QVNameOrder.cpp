#include "QVNameOrder.h"

#include "QVDBAccess.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <sqlite3.h>

namespace QVNameOrder {

namespace {

QCollator *newCollator()
{
  // English keeps the common order unchanged. The order is fixed here, not
  // taken from the desktop: an index built in one order and read in another
  // returns rows out of order and misses rows a search looks for.
  auto *collator = new QCollator(QLocale(QLocale::English, QLocale::UnitedStates));
  collator->setCaseSensitivity(Qt::CaseSensitive);
  collator->setNumericMode(false);
  collator->setIgnorePunctuation(false);
  return collator;
}

int compareUtf16(void *aCollator, int aLeftBytes, const void *aLeft, int aRightBytes, const void *aRight)
{
  const auto *collator = static_cast<const QCollator *>(aCollator);
  const QStringView left(static_cast<const char16_t *>(aLeft), qsizetype(aLeftBytes / 2));
  const QStringView right(static_cast<const char16_t *>(aRight), qsizetype(aRightBytes / 2));
  const int c = collator->compare(left, right);
  if (c != 0)
    return c;
  // Texts the collation takes for equal (a different composition of the
  // same letters) still get a fixed order, as an index needs.
  return left.compare(right, Qt::CaseSensitive);
}

void destroyCollator(void *aCollator)
{
  delete static_cast<QCollator *>(aCollator);
}

} // namespace

QString Collate(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptSQLite:
    return QStringLiteral(" COLLATE ") + QLatin1String(SQLiteCollation);
  case ptPostgreSQL:
    // ICU's root collation, which PostgreSQL ships with its ICU support;
    // unlike the database's own (often "C") it does not depend on how the
    // cluster was made.
    return QStringLiteral(" COLLATE \"und-x-icu\"");
  case ptMySQL:
    // The Unicode 14 collation, accent-sensitive: "Muller" and "Müller"
    // keep an order of their own instead of falling to the key.
    return QStringLiteral(" COLLATE utf8mb4_uca1400_as_ci");
  default:
    break;
  }
  return {};
}

QString Term(TADOProviderType aProvider, const QString &aTerm)
{
  return aTerm + Collate(aProvider);
}

bool Install(const QSqlDatabase &aDB)
{
  sqlite3 *db = QVSQLiteHandle(aDB);
  if (!db)
    return false;
  // One collator per connection: a collator is not to be shared between
  // threads, a connection is used by one thread at a time. SQLite hands
  // the texts over in UTF-16, which the collator reads in place.
  QCollator *collator = newCollator();
  const int rc = sqlite3_create_collation_v2(db, SQLiteCollation, SQLITE_UTF16_ALIGNED, collator, &compareUtf16,
                                             &destroyCollator);
  if (rc != SQLITE_OK) {
    delete collator;
    return false;
  }
  return true;
}

int Compare(const QString &aLeft, const QString &aRight)
{
  static thread_local std::unique_ptr<QCollator> collator(newCollator());
  const int c = collator->compare(aLeft, aRight);
  return c != 0 ? c : aLeft.compare(aRight, Qt::CaseSensitive);
}

} // namespace QVNameOrder
