#pragma once

// Contacts as a sales team keeps them, filled into a product-made database
// by bulk statements: every tenth a company and the nine before it its
// people (QVGridFixture::FillManyContacts), two phones, an address with its
// e-mail, primary phone, address and e-mail, a history note and a filed
// e-mail each. The
// key of contact n is n; its rows' keys derive from n, so that a benchmark
// saving contacts of its own keeps its keys above these.

#include "QVDBDataFiller.h"
#include "QVGridFixture.h"
#include "QVTestEngines.h"

#include <QString>

namespace QVBench {

// The highest key the rows of aCount filled contacts use in any table.
inline int FilledKeysEnd(int aCount) { return 4 * aCount + 3; }

inline void FillSalesContacts(TADOProviderType aProvider, TQVADOConnection &aCon, int aCount)
{
  QVGridFixture::FillManyContacts(aProvider, aCon, aCount);
  const QString phoneNo = TQVDBDataFiller::SQLConcat(aProvider, {QStringLiteral("'555-'"), QStringLiteral("NA_KEY")});
  const QString mail = TQVDBDataFiller::SQLConcat(aProvider, {QStringLiteral("'c'"), QStringLiteral("NA_KEY"),
                                                              QStringLiteral("'@example.com'")});
  // In slices, so that no one statement runs longer than the driver waits.
  constexpr int kSlice = 50000;
  for (int from = 0; from < aCount; from += kSlice) {
    const QString range = QStringLiteral(" FROM QV_NAME WHERE NA_KEY > %1 AND NA_KEY <= %2").arg(from).arg(from + kSlice);
    QVTestExec(aCon,
               {QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, "
                               "PH_RO, PH_CONTROL) SELECT NA_KEY * 2, NA_KEY, 'Office', ") +
                    phoneNo + QStringLiteral(", '212', 0, 'p'") + range,
                QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, "
                               "PH_RO, PH_CONTROL) SELECT NA_KEY * 2 + 1, NA_KEY, 'Mobile', ") +
                    phoneNo + QStringLiteral(", '917', 0, 'q'") + range,
                QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, "
                               "AD_EMAIL, AD_RO, AD_CONTROL) SELECT NA_KEY, NA_KEY, 'Home', 'Elm 1', "
                               "'Springfield', ") +
                    mail + QStringLiteral(", 0, 'a'") + range,
                QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                               "SELECT NA_KEY * 4, NA_KEY, NA_KEY * 2, 200, 'r'") + range,
                QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                               "SELECT NA_KEY * 4 + 1, NA_KEY, NA_KEY, 100, 'r'") + range,
                QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) "
                               "SELECT NA_KEY * 4 + 2, NA_KEY, NA_KEY, 101, 'r'") + range,
                QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) SELECT NA_KEY, 'Called "
                               "about the offer', 0, 'o'") + range,
                QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                               "HI_SUBJECT, HI_CONTROL) SELECT NA_KEY, NA_KEY, NA_KEY, 1, '2026-02-01 09:00:00', "
                               "'Call', 'h'") + range,
                // A filed e-mail each, as the mail filing leaves them.
                QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY, EM_NA_KEY, EM_DESCRIPTION, EM_EMAIL, EM_RO, "
                               "AD_CONTROL) SELECT NA_KEY, NA_KEY, 'Office', ") +
                    mail + QStringLiteral(", 0, 'e'") + range,
                QStringLiteral("UPDATE QV_NAME SET NA_LNAME = NA_DISPLAYNAME WHERE NA_KEY > %1 AND NA_KEY <= %2")
                    .arg(from)
                    .arg(from + kSlice)});
  }
  // The servers keep their statistics themselves (autovacuum, InnoDB's
  // persistent statistics), here taken at once; on SQLite the statistics
  // are the ones the product itself takes after an import.
  if (aProvider == ptMySQL)
    QVTestExec(aCon, {QStringLiteral("ANALYZE TABLE QV_NAME, QV_NAME_LINK, QV_PHONE, QV_ADDRESS, QV_PRIMARY, QV_NOTE, "
                                     "QV_HISTORY, QV_EMAIL")});
  else if (aProvider == ptSQLite)
    aCon.UpdateStatistics();
  else
    QVTestExec(aCon, {QStringLiteral("ANALYZE")});
}

} // namespace QVBench
