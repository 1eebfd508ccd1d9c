/*
 * Checks the SQL texts that fill the report dictionary tables, and who frees the pairs held by a
 * pair list. The text tests first connect with a chosen provider, because the generators take
 * their table names from state shared by the whole process, and then compare complete strings. The
 * list test counts live objects through a global counter. The engine test builds the three
 * dictionary tables from a schema model, runs the generated inserts on a real connection and reads
 * the values back, so quoting is proved by the database as well as by text comparison.
 */
#include "DataDictionary.h"
#include "QVDBAccess.h"
#include "QVTestEngines.h"
#include "VZDB.h"

#include <gtest/gtest.h>

namespace {

// The report-table names follow the provider of the last connect; these
// providers have no driver here, so connecting only sets the names.
void namesFor(TADOProviderType aType)
{
  TQVADOConnection con;
  con.SetProviderType(aType);
  con.SetServer(QStringLiteral("none"));
  con.SetConnected(true);
}

TEST(DataDictionary, InsertTextsNameTheTablesForTheProvider)
{
  namesFor(ptJET);
  // The apostrophe in the alias has to come out doubled, Owner's as Owner''s, or the literal would
  // end early. For this provider the table name stays bare.
  EXPECT_EQ(TDD::GenTableInsertSQL(QStringLiteral("QV_PROPERTY_7"), QStringLiteral("Property: Owner's car")),
            QStringLiteral("insert into QV_RB_TABLE (TA_TABLENAME,TA_TABLEALIAS) values "
                           "('QV_PROPERTY_7','Property: Owner''s car')"));
  // Connecting again replaces the names set for ptJET, so the same generators now put the table
  // name in double quotes. The order matters: every expectation below relies on this call.
  namesFor(ptOracle);
  EXPECT_EQ(TDD::GenTableInsertSQL(QStringLiteral("T"), QStringLiteral("A")),
            QStringLiteral("insert into \"QV_RB_TABLE\" (TA_TABLENAME,TA_TABLEALIAS) values ('T','A')"));
  EXPECT_EQ(TDD::GenFieldInsertSQL(QStringLiteral("QV_PROPERTY_7"), QStringLiteral("PV_DATA"), QStringLiteral("Car"),
                                   QStringLiteral("dtString"), QStringLiteral("T"), QStringLiteral("T"),
                                   QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("F")),
            QStringLiteral("insert into \"QV_RB_FIELD\" (FE_TABLENAME,FE_FIELDNAME,FE_FIELDALIAS,FE_DATATYPE,"
                           "FE_SELECTABLE,FE_SEARCHABLE,FE_SORTABLE,FE_AUTOSEARCH,FE_MANDATORY) values "
                           "('QV_PROPERTY_7','PV_DATA','Car','dtString','T','T','T','F','F')"));
  EXPECT_EQ(TDD::GenJoinInsertSQL(QStringLiteral("QV_CONTACT"), QStringLiteral("QV_PROPERTY_7"),
                                  QStringLiteral("dajtInner"), QStringLiteral("CO_KEY"), QStringLiteral("="),
                                  QStringLiteral("PV_NA_KEY")),
            QStringLiteral("insert into \"QV_RB_JOIN\" (JO_TABLENAME1,JO_TABLENAME2,JO_JOINTYPE,JO_FIELDNAMES1,"
                           "JO_OPERATORS,JO_FIELDNAMES2) values "
                           "('QV_CONTACT','QV_PROPERTY_7','dajtInner','CO_KEY','=','PV_NA_KEY')"));
}

// Counts live pairs, so the tests can see which list operation frees one.
int gLivePairs = 0;
struct CountedPair : TIntPair
{
  // The list only sees TIntPair pointers, so a pair it frees is counted here only when TIntPair's
  // destructor is virtual.
  CountedPair(int a, int b) : TIntPair(a, b) { ++gLivePairs; }
  ~CountedPair() { --gLivePairs; }
};

TEST(IntPairList, OwnsItsPairsExceptThoseExtracted)
{
  gLivePairs = 0;
  // Declared outside the block so that the extracted pair can be looked at after the list is gone.
  TIntPair *kept = nullptr;
  {
    TIntPairList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    auto *a = new CountedPair(1, 10);
    auto *b = new CountedPair(2, 20);
    auto *c = new CountedPair(3, 30);
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(c), 1);
    // Inserting at 1 pushes c from index 1 to 2, giving the order 1, 2, 3; GetIntPairs(1) must
    // then be b with its 20.
    list.Insert(1, b);
    EXPECT_EQ(list.GetIntPairs(1)->Int2(), 20);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Last(), c);

    // Remove returns the index the pair had and frees it, so the live count falls from 3 to 2.
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(gLivePairs, 2);
    // The pair is already freed here, so the pointer serves only as an address to look for; not
    // found gives -1.
    EXPECT_EQ(list.Remove(a), -1);

    // Extract takes the pair out without freeing it and passes ownership to the caller. Only c
    // remains in the list, and a second Extract of b finds nothing and returns null.
    kept = list.Extract(b);
    EXPECT_EQ(kept, b);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Extract(b), nullptr);
  }
  // The list freed what it still held; the extracted pair lives on.
  EXPECT_EQ(gLivePairs, 1);
  EXPECT_EQ(kept->Int1(), 2);
  delete static_cast<CountedPair *>(kept);
  EXPECT_EQ(gLivePairs, 0);
}

// The texts run against dictionary tables made by the schema model.
class DataDictionaryOnEngine : public QVEngineTest
{
protected:
  void TearDown() override
  {
    // A run that got no connection has no tables to drop. The drop needs the connection, so it
    // comes before the base class's teardown.
    if (fCon) {
      const TQVReportTableNames &n = ReportTableNames();
      QVTestDropTables(*fCon, {n.Table, n.Field, n.Join});
    }
    QVEngineTest::TearDown();
  }
};

TEST_P(DataDictionaryOnEngine, RowsAreWrittenAndReadBack)
{
  const TQVReportTableNames &n = ReportTableNames();
  // The model gets the engine's provider so that the generated DDL suits the database that will
  // run it.
  TDB model(Provider());
  TDBTable *t = model.Tables()->New();
  t->SetTableName(n.Table);
  t->FieldList()->New(QStringLiteral("TA_TABLENAME"), ftString, false, 50);
  t->FieldList()->New(QStringLiteral("TA_TABLEALIAS"), ftString, false, 50);
  t = model.Tables()->New();
  t->SetTableName(n.Field);
  for (const char *c : {"FE_TABLENAME", "FE_FIELDNAME", "FE_FIELDALIAS", "FE_DATATYPE"})
    t->FieldList()->New(QString::fromLatin1(c), ftString, false, 50);
  for (const char *c : {"FE_SELECTABLE", "FE_SEARCHABLE", "FE_SORTABLE", "FE_AUTOSEARCH", "FE_MANDATORY"})
    t->FieldList()->New(QString::fromLatin1(c), ftString, true, 1);
  t = model.Tables()->New();
  t->SetTableName(n.Join);
  t->FieldList()->New(QStringLiteral("JO_TABLENAME1"), ftString, false, 50);
  t->FieldList()->New(QStringLiteral("JO_TABLENAME2"), ftString, false, 50);
  t->FieldList()->New(QStringLiteral("JO_JOINTYPE"), ftString, true, 50);
  t->FieldList()->New(QStringLiteral("JO_FIELDNAMES1"), ftString, true, 254);
  t->FieldList()->New(QStringLiteral("JO_OPERATORS"), ftString, true, 60);
  t->FieldList()->New(QStringLiteral("JO_FIELDNAMES2"), ftString, true, 254);
  QStringList ddl;
  // One create statement per table, collected first and then run together before any insert.
  for (int i = 0; i < model.Tables()->Count(); ++i)
    ddl << model.Tables()->Items(i)->GenerateSQL();
  QVTestExec(Con(), ddl);

  QVTestExec(Con(), {TDD::GenTableInsertSQL(QStringLiteral("QV_PROPERTY_7"), QStringLiteral("Property: O'Neil")),
                     TDD::GenFieldInsertSQL(QStringLiteral("QV_PROPERTY_7"), QStringLiteral("PV_DATA"),
                                            QStringLiteral("O'Neil"), QStringLiteral("dtString"), QStringLiteral("T"),
                                            QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("F"),
                                            QStringLiteral("F")),
                     TDD::GenJoinInsertSQL(QStringLiteral("QV_CONTACT"), QStringLiteral("QV_PROPERTY_7"),
                                           QStringLiteral("dajtInner"), QStringLiteral("CO_KEY"),
                                           QStringLiteral("="), QStringLiteral("PV_NA_KEY"))});

  // The name is joined in just as ReportTableNames() gives it, so it carries the same quoting as
  // the inserts.
  auto a = Con().ExecuteSQL(QStringLiteral("select TA_TABLEALIAS from ") + n.Table);
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  // Asserted, not expected: the field reads below need a current row.
  ASSERT_TRUE(a->DataSet()->First());
  // The doubled quote existed only in the SQL text; the stored value has a single one again.
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), QStringLiteral("Property: O'Neil"));
  a = Con().ExecuteSQL(QStringLiteral("select FE_FIELDALIAS, FE_AUTOSEARCH from ") + n.Field);
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  ASSERT_TRUE(a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), QStringLiteral("O'Neil"));
  EXPECT_EQ(a->DataSet()->Field(1).AsString(), QStringLiteral("F"));
  a = Con().ExecuteSQL(QStringLiteral("select JO_FIELDNAMES2 from ") + n.Join);
  ASSERT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
  ASSERT_TRUE(a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsString(), QStringLiteral("PV_NA_KEY"));
}

// Supplies the engines as test parameters; without it the TEST_P above would have none to run on.
QV_INSTANTIATE_ENGINE_TEST(DataDictionaryOnEngine);

} // namespace
