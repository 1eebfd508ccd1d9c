#include "QVNameOrder.h"

#include "QVDBAccess.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <cstring>
#include <sqlite3.h>
#include <unicode/ucol.h>

namespace QVNameOrder {

namespace {

// The order is fixed here, not taken from the desktop: an index built in
// one order and read in another returns rows out of order and misses rows
// a search looks for. English keeps the common order unchanged.
QCollator *newCollator()
{
  auto *collator = new QCollator(QLocale(QLocale::English, QLocale::UnitedStates));
  collator->setCaseSensitivity(Qt::CaseSensitive);
  collator->setNumericMode(false);
  collator->setIgnorePunctuation(false);
  return collator;
}

// The same order as ICU's own collator, set as the one above is (case
// and accents count, punctuation too, digits one by one, texts
// normalised), so that SQLite hands over its UTF-8 texts as they are
// stored: a collation that takes UTF-16 makes SQLite convert both texts,
// in fresh memory, for every comparison an index makes.
UCollator *newUtf8Collator()
{
  UErrorCode status = U_ZERO_ERROR;
  UCollator *collator = ucol_open("en_US", &status);
  if (U_FAILURE(status))
    return nullptr;
  ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
  ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status)) {
    ucol_close(collator);
    return nullptr;
  }
  return collator;
}

int sign(int aValue)
{
  return aValue < 0 ? -1 : aValue > 0 ? 1 : 0;
}

int compareUtf8(void *aCollator, int aLeftBytes, const void *aLeft, int aRightBytes, const void *aRight)
{
  const auto *left = static_cast<const char *>(aLeft);
  const auto *right = static_cast<const char *>(aRight);
  if (aLeftBytes == aRightBytes && std::memcmp(left, right, size_t(aLeftBytes)) == 0)
    return 0;
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult c =
      ucol_strcollUTF8(static_cast<const UCollator *>(aCollator), left, aLeftBytes, right, aRightBytes, &status);
  if (U_SUCCESS(status) && c != UCOL_EQUAL)
    return c == UCOL_LESS ? -1 : 1;
  // Texts the collation takes for equal (a different composition of the
  // same letters) still get a fixed order, as an index needs: their
  // UTF-16 order, as the order has always been.
  return sign(QString::fromUtf8(left, aLeftBytes).compare(QString::fromUtf8(right, aRightBytes), Qt::CaseSensitive));
}

void destroyCollator(void *aCollator)
{
  ucol_close(static_cast<UCollator *>(aCollator));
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
  // One collator per connection: a connection is used by one thread at a
  // time.
  UCollator *collator = newUtf8Collator();
  if (!collator)
    return false;
  const int rc = sqlite3_create_collation_v2(db, SQLiteCollation, SQLITE_UTF8, collator, &compareUtf8, &destroyCollator);
  if (rc != SQLITE_OK) {
    ucol_close(collator);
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
