#pragma once

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGridIndex.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

// A small secured contact database for the grid and filter builders. The
// user has directory key 7 and belongs to group 8.
//
//   1 Alice Able   person, Female, read through the user's own row
//   2 Bob Baker    person, Male, no right; member of Acme; group 60
//   3 Acme         company, read through group 50 (NAME_MEMBER, group 8)
//   4 Zed Project  project, read through a row of everybody on key 4 only
//   5 Carol Cole   person, inactive, read through the user's own row
//   6 Dave Dune    person, a row of the user without the Read bit
//
// Alice and Bob share the city "Springfield"; Alice is also in group 60.
namespace QVGridFixture {

inline QStringList Tables()
{
  return {QStringLiteral("QV_NAME"),        QStringLiteral("QV_NAME_LINK"),
          QStringLiteral("QV_PHONE"),       QStringLiteral("QV_ADDRESS"),
          QStringLiteral("QV_PRIMARY"),     QStringLiteral("QV_GROUPS"),
          QStringLiteral("QV_GROUP_NAME"),  QStringLiteral("QV_CALLLIST_NAME"),
          QStringLiteral("QV_SECURITY"),    QStringLiteral("QV_LDAP"),
          QStringLiteral("QV_NOTE"),        QStringLiteral("QV_HISTORY"),
          QStringLiteral("QV_EVENT"),       QStringLiteral("QV_NAME_EVENT"),
          QStringLiteral("QV_PID"),         QStringLiteral("QV_PDATA"),
          QStringLiteral("QV_FILTER"),      QStringLiteral("QV_OPPORTUNITY_TYPE"),
          QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_STATUS"),
          QStringLiteral("QV_OPPORTUNITY_RULES"),    QStringLiteral("QV_OPPORTUNITIES"),
          QStringLiteral("QV_OPPORTUNITY_HISTORY"),  QStringLiteral("QV_OPPORTUNITY_EVENT"),
          QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("QV_PTAB"), QStringLiteral("QV_PTAB_PID")};
}

// The contact view as databases get it, plus the grid's sort column where
// the engine keeps it in a generated column.
inline QString ContactViewSQL(TADOProviderType aProvider)
{
  QString extra;
  if (QVGridIndex::UsesGeneratedColumn(aProvider))
    extra = QStringLiteral(", QV_NAME.") + QVGridIndex::GeneratedColumn() + QStringLiteral(" AS ") +
            QVGridIndex::ViewColumn();
  return QStringLiteral(
             "CREATE VIEW QV_CONTACT AS SELECT QV_NAME.NA_KEY AS CO_KEY, QV_NAME.NA_SALUTATION AS CO_SALUTATION, "
             "QV_NAME.NA_FNAME AS CO_FNAME, QV_NAME.NA_LNAME AS CO_LNAME, QV_NAME.NA_MNAME AS CO_MNAME, "
             "QV_NAME.NA_GENERATION AS CO_GENERATION, QV_NAME.NA_GENDER AS CO_GENDER, QV_NAME.NA_DISPLAYNAME AS "
             "CO_DISPLAYNAME, QV_NAME.NA_CREATION_DATE AS CO_CREATION_DATE, QV_NAME.NA_CREATOR AS CO_CREATOR, "
             "QV_NAME.NA_CONTYPE AS CO_CONTYPE, QV_NAME.NA_CONTROL AS CO_CONTROL, QV_NAME.NA_REVISION_NUMBER AS "
             "CO_REVISION_NUMBER, QV_NAME.NA_COMMENTS AS CO_COMMENTS, COMPANY.NA_KEY AS CO_OR_KEY, "
             "COMPANY.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME, QV_NAME.NA_TIMESTAMP AS CO_TIMESTAMP, QV_NAME.NA_ACTIVE AS "
             "CO_ACTIVE") +
         extra +
         QStringLiteral(" FROM QV_NAME LEFT JOIN QV_NAME_LINK ON QV_NAME.NA_KEY = NL_NA_SUB_KEY LEFT JOIN QV_NAME "
                        "COMPANY ON COMPANY.NA_KEY = NL_NA_KEY");
}

// Creates the tables, the contact view and the grid's index (no rows).
inline bool CreateSchema(TADOProviderType aProvider, TQVADOConnection &aCon)
{
  aCon.ExecuteSQL(QStringLiteral("DROP VIEW IF EXISTS QV_CONTACT"));
  if (!QVTestCreateTables(aCon, Tables()))
    return false;
  QStringList ddl = QVGridIndex::CreateStatements(aProvider) + QVGridIndex::LinkIndexStatements(aProvider);
  ddl << ContactViewSQL(aProvider);
  QVTestExec(aCon, ddl);
  return !::testing::Test::HasFailure();
}

// Gives the data module a new filler on the fixture's connection, read as
// the fixture's user (directory key 7 in group 8).
inline void OpenAsUser(TQVDatamod &aDatamod, TQVADOConnection &aCon, bool aSecured = true)
{
  aDatamod.CreateDataFiller();
  TQVDBDataFiller *filler = aDatamod.DataFiller();
  filler->SetDBConnection(&aCon);
  aCon.SetSecurity(aSecured);
  filler->SetcuLDKey(QStringLiteral("7"));
  filler->SetcuGroupLDKeys({QStringLiteral("8")});
}

inline void DropSchema(TQVADOConnection &aCon)
{
  aCon.ExecuteSQL(QStringLiteral("DROP VIEW IF EXISTS QV_CONTACT"));
}

inline QString Name(int aKey, const char *aF, const char *aL, const char *aDisplay, const char *aGender, int aType,
                    int aActive)
{
  return QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_GENDER, NA_DISPLAYNAME, "
                        "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE, NA_COMMENTS) "
                        "VALUES (%1, '%2', '%3', '%4', '%5', '2026-01-15 10:00:00', %6, 'ctl-%1', 0, %7, 'note %5')")
      .arg(aKey)
      .arg(QLatin1String(aF), QLatin1String(aL), QLatin1String(aGender), QLatin1String(aDisplay))
      .arg(aType)
      .arg(aActive);
}

inline QString Rights(int aKey, int aLDKey, int aItem, const char *aTable, int aRights)
{
  return QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                        "VALUES (%1, %2, %3, '%4', %5)")
      .arg(aKey)
      .arg(aLDKey)
      .arg(aItem)
      .arg(QLatin1String(aTable))
      .arg(aRights);
}

inline void FillRows(TQVADOConnection &aCon)
{
  QVTestExec(aCon, {
      Name(1, "Alice", "Able", "Able, Alice", "Female", 1, 1),
      Name(2, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
      Name(3, "", "", "Acme", "", 2, 1),
      Name(4, "", "", "Zed Project", "", 3, 1),
      Name(5, "Carol", "Cole", "Cole, Carol", "Female", 1, 0),
      Name(6, "Dave", "Dune", "Dune, Dave", "Male", 1, 1),
      QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (1, 3, 2, 'l1')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, AD_RO, "
                     "AD_CONTROL) VALUES (1, 1, 'Home', 'Elm 1', 'Springfield', 'alice@example.com', 0, 'a1')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, AD_RO, "
                     "AD_CONTROL) VALUES (2, 2, 'Home', 'Oak 2', 'Springfield', 'bob@example.com', 0, 'a2')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, AD_RO, "
                     "AD_CONTROL) VALUES (3, 3, 'Office', 'Main 3', 'Shelbyville', 'info@acme.example', 0, 'a3')"),
      QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                     "(1, 1, 1, 101, 'p1')"),
      QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES "
                     "(2, 2, 2, 101, 'p2')"),
      QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                     "PH_CONTROL) VALUES (1, 1, 'Work', '555-0101', '212', 0, 'f1')"),
      QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_AREACODE, PH_RO, "
                     "PH_CONTROL) VALUES (2, 3, 'Main', '555-0300', '212', 0, 'f2')"),
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(50, 'Customers', 'admin', 0, 'g50')"),
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(60, 'Prospects', 'admin', 0, 'g60')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 50, 3, 'v1')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (2, 60, 1, 'v2')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (3, 60, 2, 'v3')"),
      QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (1, 'Met at the fair', 0, 'n1')"),
      QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (2, 'Called back', 0, 'n2')"),
      QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, HI_MSGINFO, "
                     "HI_CONTROL) VALUES (1, 1, 1, 3, '2026-02-01 09:00:00', 'Fair', 'msg-1', 'h1')"),
      QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, HI_MSGINFO, "
                     "HI_CONTROL) VALUES (2, 2, 2, 16, '2026-02-02 09:00:00', 'Call', 'msg-2', 'h2')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (1, 1, 'LIC')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) VALUES "
                     "(1, 'Open', 1, 1, 1)"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) VALUES "
                     "(2, 'Won', 2, 1, 2)"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                     "OO_OS_KEY, OO_CONTROL) VALUES (1, 1, 1, 'alice', 'Open', 1, 'o1')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                     "OO_OS_KEY, OO_CONTROL) VALUES (2, 2, 1, 'bob', 'Open', 1, 'o2')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                     "OO_OS_KEY, OO_CONTROL) VALUES (3, 3, 1, 'acme', 'Won', 2, 'o3')"),
      QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, OH_SUBJECT, "
                     "OH_CONTROL) VALUES (1, 1, 2, 3, '2026-02-03 09:00:00', 'Offer', 'oh1')"),
      Rights(1, 7, 1, "QV_NAME", 15),
      Rights(2, 8, 50, "NAME_MEMBER", 1),
      Rights(3, -1, 4, "QV_NAME", 1),
      Rights(4, 7, 5, "QV_NAME", 1),
      Rights(5, 7, 6, "QV_NAME", 2),
      Rights(6, 9, -1, "QV_NAME", 15),
  });
}

// Adds contacts 1..aCount in two statements: every tenth a company, the
// nine before it persons linked to it (named "Contact <scrambled number>"),
// and a root row that lets everybody read all contacts.
inline void FillManyContacts(TADOProviderType aProvider, TQVADOConnection &aCon, int aCount)
{
  const QString name = TQVDBDataFiller::SQLConcat(aProvider, {QStringLiteral("'Contact '"),
                                                              QStringLiteral("((n * 997) % 1000003)")});
  const QString control = TQVDBDataFiller::SQLConcat(aProvider, {QStringLiteral("'c'"), QStringLiteral("n")});
  // Filling takes longer than a statement of the program may run.
  if (aProvider == ptMySQL)
    QVTestExec(aCon, {QStringLiteral("SET SESSION max_recursive_iterations = 100000")});
  else if (aProvider == ptPostgreSQL)
    QVTestExec(aCon, {QStringLiteral("SET statement_timeout = 0")});
  // In slices, so that no one statement runs longer than the driver waits.
  constexpr int kSlice = 50000;
  for (int from = 0; from < aCount; from += kSlice)
    QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                     "NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) SELECT n, ") +
                          name + QStringLiteral(", '2026-01-01 00:00:00', case when n % 10 = 0 then 2 else 1 end, ") +
                          control +
                          QStringLiteral(", 0, 1 FROM (WITH RECURSIVE s(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM "
                                         "s WHERE n < %2) SELECT n FROM s) q")
                              .arg(from + 1)
                              .arg(qMin(from + kSlice, aCount))});
  QVTestExec(aCon, {Rights(1, -1, -1, "QV_NAME", 1)});
  for (int from = 0; from < aCount; from += kSlice)
    QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) SELECT "
                                     "NA_KEY, NA_KEY - (NA_KEY % 10) + 10, NA_KEY, 'l' FROM QV_NAME WHERE NA_KEY > %1 "
                                     "AND NA_KEY <= %2 AND NA_KEY % 10 <> 0 AND NA_KEY - (NA_KEY % 10) + 10 <= %3")
                          .arg(from)
                          .arg(from + kSlice)
                          .arg(aCount)});
  if (aProvider == ptMySQL)
    QVTestExec(aCon, {QStringLiteral("ANALYZE TABLE QV_NAME, QV_NAME_LINK")});
  else
    QVTestExec(aCon, {QStringLiteral("ANALYZE")});
}

} // namespace QVGridFixture

// An engine test on the fixture: the schema, with its rows unless the test
// asks for the bare schema, dropped again afterwards. A derived set-up goes
// on only where Ready() (the engine is there and the fixture was made).
class QVGridEngineTest : public QVEngineTest
{
protected:
  explicit QVGridEngineTest(bool aRows = true) : fRows(aRows) {}
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVGridFixture::CreateSchema(Provider(), Con()));
    if (fRows)
      QVGridFixture::FillRows(Con());
  }
  void TearDown() override
  {
    if (fCon)
      QVGridFixture::DropSchema(Con());
    QVEngineTest::TearDown();
  }
  bool Ready() const { return fCon && !HasFatalFailure(); }

private:
  bool fRows;
};
