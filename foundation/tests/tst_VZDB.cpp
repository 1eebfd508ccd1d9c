/*
 * Checks the schema model that turns fields, tables, views, constraints and indexes into DDL for a
 * database provider. Most tests only compare generated text and need no database; the
 * SchemaOnEngine fixture runs the generated statements on a live connection and then looks at what
 * the engine stores and refuses. A TDB is created for one provider and hands out the lists through
 * which its parts are added. Parts must be in the model before text is generated, above all on
 * SQLite, where the table text takes in the constraints.
 */
#include "QVDBAccess.h"
#include "QVTestEngines.h"
#include "VZDB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Column texts per provider

struct FieldCase
{
  const char *Name;
  TFieldType Type;
  // Not used when AutoIncrement is set, and neither is Size: NewAutoIncrement takes only the name
  // and the type.
  bool AllowNull;
  // Declared length of a string column, with 0 for none given. The values 255, 4000 and 4001 lie
  // around the lengths at which providers change from a sized type to an unbounded one.
  int Size;
  bool AutoIncrement;
};

// The columns every provider row below is written for, in this order.
constexpr FieldCase kFields[] = {
    {"N", ftInteger, true, 0, false},    {"S", ftString, true, 50, false},    {"Z", ftString, false, 0, false},
    {"L", ftString, true, 255, false},   {"O", ftString, true, 4000, false},  {"P", ftString, true, 4001, false},
    {"R", ftFloat, true, 0, false},      {"D", ftDateTime, false, 0, false},  {"B", ftBlob, true, 0, false},
    {"K", ftInteger, false, 0, true},    {"X", TFieldType(2), true, 0, false}, {"Y", TFieldType(36), true, 0, false},
};
// Also sets the length of Expected, so a provider row with too many texts does not compile. One
// with too few does compile and leaves null pointers at its end, so a new column needs a text in
// every row.
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

struct ProviderColumns
{
  const char *Name;
  TADOProviderType Type;
  // Matched to kFields by position alone; inserting or moving a column there means doing the same
  // in each provider row.
  const char *Expected[kFieldCount];
};

class FieldTexts : public ::testing::TestWithParam<ProviderColumns>
{};

// Builds every column of kFields for one provider and compares the exact text, doubled blanks
// included. SCOPED_TRACE names the column, since one test covers all twelve.
TEST_P(FieldTexts, WriteTheProvidersTypeWords)
{
  const ProviderColumns &p = GetParam();
  TDBFieldList list;
  for (int i = 0; i < kFieldCount; ++i) {
    const FieldCase &f = kFields[i];
    SCOPED_TRACE(f.Name);
    // Automatic numbering has its own factory method, because it changes the type words and not
    // just a flag on the field.
    TDBField *field = f.AutoIncrement ? list.NewAutoIncrement(QString::fromLatin1(f.Name), f.Type)
                                      : list.New(QString::fromLatin1(f.Name), f.Type, f.AllowNull, f.Size);
    EXPECT_EQ(field->GenerateSQL(p.Type).toStdString(), p.Expected[i]);
    // Asked after GenerateSQL, the field reports the provider that its text was written for.
    EXPECT_EQ(field->ProviderType(), p.Type);
  }
}

// The string columns show where each provider stops writing a sized type. Oracle keeps varchar2 up
// to 4000 and turns to clob at 4001, and Db2 still writes varchar(4001), while the others have
// already gone over to their long text type at 255. A string without a size gets the long type on
// every provider that has type words. For ptUnknownProvider and ptACE the whole text is empty, the
// column name included.
INSTANTIATE_TEST_SUITE_P(
    Providers, FieldTexts,
    ::testing::Values(
        ProviderColumns{"Oracle",
                        ptOracle,
                        {"N number(9) null", "S varchar2(50) null", "Z clob not null", "L varchar2(255) null",
                         "O varchar2(4000) null", "P clob null", "R real null", "D date not null", "B blob null",
                         "K number(9) DEFAULT 0  not null", "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"MSSQL",
                        ptMSSQL,
                        {"N integer null", "S varchar(50) null", "Z text not null", "L text null", "O text null",
                         "P text null", "R float null", "D datetime not null", "B image null",
                         "K integer identity (1,1)  not null", "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"Db2",
                        ptDb2,
                        {"N integer null", "S varchar(50) null", "Z clob not null", "L varchar(255) null",
                         "O varchar(4000) null", "P varchar(4001) null", "R double null", "D timestamp not null",
                         "B blob (2 G) NOT LOGGED COMPACT null", "K integer   not null",
                         "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"Sybase",
                        ptSybase,
                        {"N int null", "S varchar(50) null", "Z text not null", "L text null", "O text null",
                         "P text null", "R float null", "D datetime not null", "B image null", "K int   not null",
                         "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"Pervasive",
                        ptPervasive,
                        {"N integer null", "S varchar(50) null", "Z longvarchar not null", "L longvarchar null",
                         "O longvarchar null", "P longvarchar null", "R double null", "D timestamp not null",
                         "B longvarbinary null", "K  IDENTITY DEFAULT '0'  not null", "X TYPE NOT SUPPORTED YET null",
                         "Y  null"}},
        ProviderColumns{"Jet",
                        ptJET,
                        {"N number null", "S varchar(50) null", "Z memo not null", "L memo null", "O memo null",
                         "P memo null", "R float null", "D datetime not null", "B memo null", "K  counter  not null",
                         "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"PostgreSQL",
                        ptPostgreSQL,
                        {"N int null", "S varchar(50) null", "Z text not null", "L text null", "O text null",
                         "P text null", "R float null", "D timestamp not null", "B bytea null", "K  serial  not null",
                         "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"MySQL",
                        ptMySQL,
                        {"N INTEGER null", "S VARCHAR(50) character set utf8mb4 null",
                         "Z LONGTEXT character set utf8mb4 not null", "L LONGTEXT character set utf8mb4 null",
                         "O LONGTEXT character set utf8mb4 null", "P LONGTEXT character set utf8mb4 null", "R DOUBLE null",
                         "D DATETIME not null", "B BLOB null", "K INTEGER AUTO_INCREMENT  not null",
                         "X TYPE NOT SUPPORTED YET null", "Y  null"}},
        ProviderColumns{"SQLite",
                        ptSQLite,
                        {"N INTEGER null", "S VARCHAR(50) null", "Z TEXT not null", "L TEXT null", "O TEXT null",
                         "P TEXT null", "R REAL null", "D DATETIME not null", "B BLOB null",
                         "K  INTEGER PRIMARY KEY AUTOINCREMENT  not null", "X TYPE NOT SUPPORTED YET null",
                         "Y  null"}},
        ProviderColumns{"Unknown", ptUnknownProvider, {"", "", "", "", "", "", "", "", "", "", "", ""}},
        ProviderColumns{"ACE", ptACE, {"", "", "", "", "", "", "", "", "", "", "", ""}}),
    [](const auto &aInfo) { return std::string(aInfo.param.Name); });

TEST(SchemaModel, SizeIsKeptOnlyForStringFields)
{
  TDBFieldList list;
  // An integer has no length, so the 40 is dropped; for a string, a negative size becomes 0, which
  // means no size given.
  EXPECT_EQ(list.New(QStringLiteral("I"), ftInteger, true, 40)->StringSize(), 0);
  EXPECT_EQ(list.New(QStringLiteral("S"), ftString, true, -3)->StringSize(), 0);
  EXPECT_EQ(list.New(QStringLiteral("T"), ftString, true, 40)->StringSize(), 40);
  TDBField *k = list.NewAutoIncrement(QStringLiteral("K"), ftInteger);
  // NewAutoIncrement has no argument for null, and the column it makes never allows it.
  EXPECT_FALSE(k->AllowNull());
  EXPECT_TRUE(k->IsAutoIncrement());
}

// TextLimit has to agree with the type that GenerateSQL writes: the size for a sized type, and 0
// where the column is unbounded, is not text or gets no type words at all. A caller that cut text
// to the declared size regardless would lose data that the column can hold.
TEST(SchemaModel, TextLimitIsTheSizeWhereTheProviderWritesASizedType)
{
  TDBFieldList list;
  TDBField *short50 = list.New(QStringLiteral("S"), ftString, true, 50);
  TDBField *long1000 = list.New(QStringLiteral("L"), ftString, true, 1000);
  TDBField *unsized = list.New(QStringLiteral("U"), ftString, true, 0);
  TDBField *number = list.New(QStringLiteral("N"), ftInteger, true);
  struct Case
  {
    TADOProviderType Type;
    int Short, Long;
  };
  // A size of 1000 is written as varchar2(1000) on Oracle and as varchar(1000) on Db2, so the
  // limit there is 1000. PostgreSQL, MySQL, SQLite and MSSQL use their long text type for it,
  // hence 0. A size of 50 is a sized type on all six.
  const Case cases[] = {{ptPostgreSQL, 50, 0}, {ptMySQL, 50, 0}, {ptSQLite, 50, 0}, {ptMSSQL, 50, 0},
                        {ptOracle, 50, 1000}, {ptDb2, 50, 1000}, {ptUnknownProvider, 0, 0}, {ptACE, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Type));
    EXPECT_EQ(short50->TextLimit(c.Type), c.Short);
    EXPECT_EQ(long1000->TextLimit(c.Type), c.Long);
    EXPECT_EQ(unsized->TextLimit(c.Type), 0);
    EXPECT_EQ(number->TextLimit(c.Type), 0);
  }
}

// ---------------------------------------------------------------------------
// Tables, views, constraints, indexes

TDB *twoFieldTable(TDB &aModel)
{
  // Adds one table with two columns that refuse null to the caller's model. The provider is left
  // to that model, so the same table can be written in several dialects.
  TDBTable *t = aModel.Tables()->New();
  t->SetTableName(QStringLiteral("QV_PTAB"));
  t->FieldList()->New(QStringLiteral("PT_KEY"), ftInteger, false);
  t->FieldList()->New(QStringLiteral("PT_NAME"), ftString, false, 50);
  return &aModel;
}

TEST(SchemaModel, TableJoinsItsFieldsForTheModelsProvider)
{
  struct Case
  {
    TADOProviderType Type;
    const char *Expected;
  } cases[] = {
      {ptMSSQL, "create table QV_PTAB (PT_KEY integer not null, PT_NAME varchar(50) not null)"},
      {ptOracle, "create table QV_PTAB (PT_KEY number(9) not null, PT_NAME varchar2(50) not null)"},
      {ptMySQL, "create table QV_PTAB (PT_KEY INTEGER not null, PT_NAME VARCHAR(50) character set utf8mb4 not null)"},
      {ptSQLite, "create table QV_PTAB (PT_KEY INTEGER not null, PT_NAME VARCHAR(50) not null)"},
      // No type words: the separators alone remain.
      {ptACE, "create table QV_PTAB (, )"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expected);
    // A table takes its provider from the model it belongs to, and the model gets it on
    // construction, so each row needs a model of its own.
    TDB model(c.Type);
    twoFieldTable(model);
    EXPECT_EQ(model.Tables()->First()->GenerateSQL().toStdString(), c.Expected);
  }
}

TEST(SchemaModel, ViewTextPerProvider)
{
  struct Case
  {
    TADOProviderType Type;
    const char *Expected;
  } cases[] = {
      {ptOracle, "create view V as (select 1 from T)"},   {ptMSSQL, "create view V as (select 1 from T)"},
      {ptDb2, "create view V as (select 1 from T)"},      {ptSybase, "create view V as (select 1 from T)"},
      {ptPostgreSQL, "create view V as (select 1 from T)"}, {ptPervasive, "create view V as select 1 from T"},
      {ptJET, "create view V as select 1 from T"},        {ptMySQL, "create view V as select 1 from T"},
      {ptSQLite, "create view V as select 1 from T"},     {ptUnknownProvider, "create view V "},
      {ptACE, "create view V "},
  };
  // Unlike a table, a view is told the provider in the call, so one MSSQL model serves all the
  // rows and its own provider must not show in the text.
  TDB model(ptMSSQL);
  TDBView *v = model.Views()->New(QStringLiteral("V"), QStringLiteral("select 1 from T"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(v->GenerateSQL(c.Type).toStdString(), c.Expected);
  }
}

TEST(SchemaModel, ConstraintAndIndexTexts)
{
  TDB model(ptMSSQL);
  TDBConstraintList *c = model.Constraints();
  // The method that adds a constraint decides which text comes out: one key field for NewPrimary,
  // and a field with its referenced table and field for NewForeign.
  EXPECT_EQ(c->NewPrimary(QStringLiteral("QV_PID"), QStringLiteral("PK_PID"), QStringLiteral("PI_KEY"))
                ->GenerateSQL(),
            QStringLiteral("alter table QV_PID add constraint PK_PID primary key (PI_KEY)"));
  EXPECT_EQ(c->NewForeign(QStringLiteral("QV_PDATA"), QStringLiteral("FK_PDATA_PID"), QStringLiteral("PD_PI_KEY"),
                          QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"))
                ->GenerateSQL(),
            QStringLiteral("alter table QV_PDATA add constraint FK_PDATA_PID foreign key (PD_PI_KEY) references "
                           "QV_PID (PI_KEY)"));
  // One statement both adds the primary key and turns on the numbering, in MySQL's syntax even
  // though this model is for MSSQL. MySQL accepts auto_increment only on a column that is a key,
  // so the two belong together.
  EXPECT_EQ(c->NewAutoIncrement(QStringLiteral("QV_RB_ITEM"), QStringLiteral("PK_QV_RB_ITEM"),
                                QStringLiteral("IT_ITEMID"))
                ->GenerateSQL(),
            QStringLiteral("alter table QV_RB_ITEM add constraint PK_QV_RB_ITEM primary key (IT_ITEMID), modify "
                           "IT_ITEMID integer not null auto_increment"));
  // Neither a key field nor a whole foreign key.
  EXPECT_EQ(c->NewForeign(QStringLiteral("T"), QStringLiteral("FK"), QStringLiteral("C"), QStringLiteral("P"),
                          QString())
                ->GenerateSQL(),
            QString());
  // The incomplete foreign key gives no text but still counts as an entry, so code that walks the
  // list must be ready for empty statements.
  EXPECT_EQ(c->Count(), 4);
  EXPECT_EQ(model.Indexes()
                ->New(QStringLiteral("IDX_PDATA_NA"), QStringLiteral("QV_PDATA"), QStringLiteral("PD_NA_KEY"))
                ->GenerateSQL(),
            QStringLiteral("create index IDX_PDATA_NA on QV_PDATA(PD_NA_KEY)"));
  EXPECT_EQ(model.GenerateDBScript(), QString());
}

// SQLite cannot add a primary or foreign key to an existing table with alter table, so the create
// statement has to carry them. The constraints must therefore be in the model before the table's
// text is asked for.
TEST(SchemaModel, SQLiteCarriesConstraintsInsideTheTable)
{
  TDB model(ptSQLite);
  TDBTable *t = model.Tables()->New();
  t->SetTableName(QStringLiteral("QV_PDATA"));
  t->FieldList()->New(QStringLiteral("PD_KEY"), ftInteger, false);
  t->FieldList()->New(QStringLiteral("PD_PI_KEY"), ftInteger, false);
  model.Constraints()->NewPrimary(QStringLiteral("QV_PDATA"), QStringLiteral("PK_PDATA"), QStringLiteral("PD_KEY"));
  // This key belongs to another table and must not appear in the text of QV_PDATA; constraints are
  // picked by table name.
  model.Constraints()->NewPrimary(QStringLiteral("QV_PID"), QStringLiteral("PK_PID"), QStringLiteral("PI_KEY"));
  TDBConstraint *fk = model.Constraints()->NewForeign(QStringLiteral("QV_PDATA"), QStringLiteral("FK_PDATA_PID"),
                                                       QStringLiteral("PD_PI_KEY"), QStringLiteral("QV_PID"),
                                                       QStringLiteral("PI_KEY"));
  // The columns come first, followed by the table's constraints in the order they were added.
  EXPECT_EQ(t->GenerateSQL(), QStringLiteral("create table QV_PDATA (PD_KEY INTEGER not null, PD_PI_KEY INTEGER not "
                                             "null, constraint PK_PDATA primary key (PD_KEY), constraint "
                                             "FK_PDATA_PID foreign key (PD_PI_KEY) references QV_PID (PI_KEY))"));
  // Nothing is left to add afterwards.
  EXPECT_EQ(fk->GenerateSQL(), QString());

  // An auto-increment column is the key already.
  TDBTable *item = model.Tables()->New();
  item->SetTableName(QStringLiteral("QV_RB_ITEM"));
  item->FieldList()->NewAutoIncrement(QStringLiteral("IT_ITEMID"), ftInteger);
  // The column's own words already say primary key, and SQLite refuses a table with two, so this
  // constraint has to be left out of the text below.
  model.Constraints()->NewPrimary(QStringLiteral("QV_RB_ITEM"), QStringLiteral("PK_ITEM"), QStringLiteral("IT_ITEMID"));
  EXPECT_EQ(item->GenerateSQL(),
            QStringLiteral("create table QV_RB_ITEM (IT_ITEMID  INTEGER PRIMARY KEY AUTOINCREMENT  not null)"));
}

TEST(SchemaModel, ListCursorAndOwnership)
{
  TDB model(ptMySQL);
  TDBIndexList *list = model.Indexes();
  // An empty list gives a null pointer for First and Last, so callers have to test the result or
  // the count first.
  EXPECT_EQ(list->First(), nullptr);
  EXPECT_EQ(list->Last(), nullptr);
  TDBIndex *a = list->New(QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("F"));
  TDBIndex *b = list->New(QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("F"));
  // Each item knows the list it is in, and OwningModel leads from the item up to the model. That
  // is how a part can find the provider it belongs to.
  EXPECT_EQ(a->OwnerList(), list);
  EXPECT_EQ(OwningModel(a), &model);

  // The cursor behind First, Next, Last and Eof is kept in the list itself, so two loops over one
  // list would disturb each other.
  EXPECT_EQ(list->First(), a);
  // After First, Next starts again at the first item.
  EXPECT_EQ(list->Next(), a);
  // Handing out the last item already sets Eof. A loop that tests Eof after Next, before using the
  // item, would miss the last one.
  EXPECT_EQ(list->Next(), b);
  EXPECT_TRUE(list->Eof());
  EXPECT_EQ(list->Next(), nullptr);
  EXPECT_EQ(list->Last(), b);
  EXPECT_TRUE(list->Eof());
  // With two items the valid indexes are 0 and 1; one past the end and a negative index both give
  // null.
  EXPECT_EQ(list->GetiItem(2), nullptr);
  EXPECT_EQ(list->GetiItem(-1), nullptr);

  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  // Clear takes out the items but leaves the list in place, so a pointer to the list stays good
  // while a and b are no longer part of it.
  EXPECT_EQ(model.Indexes(), list);
}

// ---------------------------------------------------------------------------
// Generated DDL of real tables on the live engines

class SchemaOnEngine : public QVEngineTest
{
protected:
  void TearDown() override
  {
    // The connection may be null here, and then there is nothing to drop.
    if (fCon) {
      QString err;
      // The view goes first because it reads from QV_PTAB, and an engine such as PostgreSQL
      // refuses to drop a table that a view depends on. The result is not checked, since a test
      // may never have created the view.
      for (const char *v : {"QVT_V_PTAB"})
        fCon->ExecuteSQL(QStringLiteral("DROP VIEW ") + QString::fromLatin1(v), err);
      // QV_PTAB_PID and QV_PDATA stand ahead of QV_PTAB and QV_PID, the tables their foreign keys
      // refer to.
      QVTestDropTables(*fCon, {QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_PDATA"), QStringLiteral("QV_PTAB"),
                               QStringLiteral("QV_PID"), QStringLiteral("QV_NOTE"), QStringLiteral("QVT_AUTO")});
    }
    // Comes last because the drops above still need the connection that the base fixture looks
    // after.
    QVEngineTest::TearDown();
  }

  void Run(const QString &aSQL)
  {
    // Empty text is normal, not an error: on SQLite a constraint yields none, as its table already
    // contains it. Skipping it here lets the tests use the same loops for every engine.
    if (aSQL.isEmpty())
      return;
    QString err;
    // A failure is recorded with the statement and the engine's message, but the test goes on, so
    // later errors may only follow from the first.
    EXPECT_TRUE(Con().ExecuteSQL(aSQL, err)) << aSQL.toStdString() << "\n" << err.toStdString();
  }

  // Gives the first field of the first row as text. A refused statement fails the test, while a
  // result without rows just gives an empty string, so callers have to compare with a value that
  // is not empty.
  QString Scalar(const QString &aSQL)
  {
    auto a = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << "\n" << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First())
      return {};
    return a->DataSet()->Field(0).AsString();
  }
};

// Takes a small schema from model to engine: it builds all the parts, runs their generated text,
// fills the tables, and then checks values, the view and the keys. The model is made for the
// provider under test, so each engine gets its own dialect.
TEST_P(SchemaOnEngine, GeneratedTablesKeysIndexesAndViewsRun)
{
  TDB model(Provider());
  // Adds a named table and returns its field list, so that f can be pointed at one table after
  // another.
  auto table = [&model](const char *aName) {
    TDBTable *t = model.Tables()->New();
    t->SetTableName(QString::fromLatin1(aName));
    return t->FieldList();
  };
  const QString N = QString();
  TDBFieldList *f = table("QV_PID");
  f->New(QStringLiteral("PI_KEY"), ftInteger, false);
  f->New(QStringLiteral("PI_NAME"), ftString, false, 50);
  f->New(QStringLiteral("PI_TYPE"), ftInteger, false);
  f->New(QStringLiteral("PI_VIEW"), ftInteger, false);
  f->New(QStringLiteral("PI_LIST"), ftString, true, 2000);
  f->New(QStringLiteral("PI_CONTROL"), ftString, false, 36);
  f->New(QStringLiteral("PI_TIMESTAMP"), ftDateTime, true);
  f = table("QV_PTAB");
  f->New(QStringLiteral("PT_KEY"), ftInteger, false);
  f->New(QStringLiteral("PT_NAME"), ftString, false, 50);
  f->New(QStringLiteral("PT_TYPE"), ftInteger, false);
  f = table("QV_PTAB_PID");
  f->New(QStringLiteral("PP_KEY"), ftInteger, false);
  f->New(QStringLiteral("PP_PT_KEY"), ftInteger, false);
  f->New(QStringLiteral("PP_PI_KEY"), ftInteger, false);
  f = table("QV_PDATA");
  f->New(QStringLiteral("PD_KEY"), ftInteger, false);
  f->New(QStringLiteral("PD_PI_KEY"), ftInteger, false);
  f->New(QStringLiteral("PD_DATE"), ftDateTime, true);
  f->New(QStringLiteral("PD_FLOAT"), ftFloat, true);
  f->New(QStringLiteral("PD_VARCHAR"), ftString, true, 250);
  f = table("QV_NOTE");
  f->New(QStringLiteral("NO_KEY"), ftInteger, false);
  // One character more than Oracle's varchar2 holds, so the column becomes a clob there; NO_FREE
  // has no size at all and takes the unbounded type.
  f->New(QStringLiteral("NO_NOTE"), ftString, true, 4001);
  f->New(QStringLiteral("NO_FREE"), ftString, true);
  f->New(QStringLiteral("NO_BLOB"), ftBlob, true);
  TDBConstraintList *c = model.Constraints();
  // The primary keys are added ahead of the foreign keys because the loop below runs them in list
  // order, and engines want the referenced column to be a key before a foreign key may point to
  // it.
  c->NewPrimary(QStringLiteral("QV_PID"), QStringLiteral("PK_PID"), QStringLiteral("PI_KEY"));
  c->NewPrimary(QStringLiteral("QV_PTAB"), QStringLiteral("PK_PTAB"), QStringLiteral("PT_KEY"));
  c->NewPrimary(QStringLiteral("QV_PTAB_PID"), QStringLiteral("PK_PTAB_PID"), QStringLiteral("PP_KEY"));
  c->NewPrimary(QStringLiteral("QV_PDATA"), QStringLiteral("PK_PDATA"), QStringLiteral("PD_KEY"));
  c->NewPrimary(QStringLiteral("QV_NOTE"), QStringLiteral("PK_NOTE"), QStringLiteral("NO_KEY"));
  c->NewForeign(QStringLiteral("QV_PTAB_PID"), QStringLiteral("FK_PTAB_PID_PID"), QStringLiteral("PP_PI_KEY"),
                QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"));
  c->NewForeign(QStringLiteral("QV_PTAB_PID"), QStringLiteral("FK_PTAB_PID_PTAB"), QStringLiteral("PP_PT_KEY"),
                QStringLiteral("QV_PTAB"), QStringLiteral("PT_KEY"));
  c->NewForeign(QStringLiteral("QV_PDATA"), QStringLiteral("FK_PDATA_PID"), QStringLiteral("PD_PI_KEY"),
                QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"));
  model.Indexes()->New(QStringLiteral("IDX_PDATA_PI"), QStringLiteral("QV_PDATA"), QStringLiteral("PD_PI_KEY"));
  model.Views()->New(QStringLiteral("QVT_V_PTAB"),
                     QStringLiteral("select PT_KEY, PT_NAME, PP_PI_KEY from QV_PTAB left join QV_PTAB_PID on "
                                    "QV_PTAB.PT_KEY = QV_PTAB_PID.PP_PT_KEY"));

  // The order the schema jobs use: tables, keys, indexes, views.
  for (int i = 0; i < model.Tables()->Count(); ++i)
    Run(model.Tables()->Items(i)->GenerateSQL());
  // On SQLite every text here is empty and Run skips it. Its keys went in with the create
  // statements above, which is why the constraints were added to the model before the first table
  // was generated.
  for (int i = 0; i < c->Count(); ++i)
    Run(c->Items(i)->GenerateSQL());
  Run(model.Indexes()->First()->GenerateSQL());
  // The view comes after the tables it selects from and, unlike the table and the index, has to be
  // told the provider.
  Run(model.Views()->First()->GenerateSQL(Provider()));

  // PI_LIST and PI_TIMESTAMP are left out, which works because both allow null. The rows of QV_PID
  // and QV_PTAB must exist before the row of QV_PTAB_PID that refers to them.
  Run(QStringLiteral("insert into QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) values (1, 'Size', 4, 1, "
                     "'X')"));
  Run(QStringLiteral("insert into QV_PTAB (PT_KEY, PT_NAME, PT_TYPE) values (1, 'Main', 1)"));
  Run(QStringLiteral("insert into QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY) values (1, 1, 1)"));
  // Fifteen digits and a character outside the basic plane survive.
  const QString smile = QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80");
  Run(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_FLOAT, PD_VARCHAR) values (1, 1, "
                     "1234567.89012345, '") +
      smile + QStringLiteral("')"));
  // The tolerance tells double precision from single: a four-byte float would hold this value as
  // 1234567.875, about 0.015 off, far more than 1e-6.
  EXPECT_NEAR(Scalar(QStringLiteral("select PD_FLOAT from QV_PDATA")).toDouble(), 1234567.89012345, 1e-6);
  // The emoji takes four bytes in UTF-8, more than MySQL's older three-byte character set can
  // store; that is where utf8mb4 in the column text matters.
  EXPECT_EQ(Scalar(QStringLiteral("select PD_VARCHAR from QV_PDATA")), smile);
  // The row is found through PP_PI_KEY, which comes from the joined table, so this also shows that
  // the join matched.
  EXPECT_EQ(Scalar(QStringLiteral("select PT_NAME from QVT_V_PTAB where PP_PI_KEY = 1")), QStringLiteral("Main"));

  // The foreign keys hold.
  QString err;
  // PP_KEY 2 is new and PP_PT_KEY 1 exists, so only the missing QV_PID row 99 can cause the
  // refusal. SQLite by default leaves foreign keys unchecked, so there this depends on the
  // connection having switched them on.
  EXPECT_FALSE(Con().ExecuteSQL(
      QStringLiteral("insert into QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY) values (2, 1, 99)"), err));
  // Every required column has a value, which leaves the repeated PI_KEY 1 as the reason for the
  // refusal: the primary key was really created.
  EXPECT_FALSE(Con().ExecuteSQL(QStringLiteral("insert into QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) "
                                               "values (1, 'Again', 1, 1, 'Y')"),
                                err));

  // Long and unbounded texts hold more than the sized column would.
  const QString longText(5000, QLatin1Char('x'));
  // NO_NOTE gets exactly the 4001 characters it was declared with, and NO_FREE the full 5000.
  Run(QStringLiteral("insert into QV_NOTE (NO_KEY, NO_NOTE, NO_FREE) values (1, '") + longText.left(4001) +
      QStringLiteral("', '") + longText + QStringLiteral("')"));
  // Some engines can cut long text without an error, so the length is read back instead of
  // trusting the insert.
  EXPECT_EQ(Scalar(QStringLiteral("select NO_FREE from QV_NOTE")).size(), 5000);
}

TEST_P(SchemaOnEngine, AutoIncrementKeyNumbersRows)
{
  // The schema jobs give MySQL its numbering as a key constraint and every
  // other engine an auto-increment field.
  TDB model(Provider());
  TDBTable *t = model.Tables()->New();
  t->SetTableName(QStringLiteral("QVT_AUTO"));
  // On MySQL the column starts as a plain integer, and the constraint then makes it both the key
  // and the numbered column in one alter statement. Elsewhere the field's own type words are
  // relied on for the numbering.
  if (Provider() == ptMySQL) {
    t->FieldList()->New(QStringLiteral("A_ID"), ftInteger, false);
    model.Constraints()->NewAutoIncrement(QStringLiteral("QVT_AUTO"), QStringLiteral("PK_QVT_AUTO"),
                                          QStringLiteral("A_ID"));
  } else {
    t->FieldList()->NewAutoIncrement(QStringLiteral("A_ID"), ftInteger);
  }
  t->FieldList()->New(QStringLiteral("A_NAME"), ftString, true, 20);
  Run(t->GenerateSQL());
  // Must run after the table exists. Without constraints the list has no first item to ask for its
  // text, so the count is tested first and Run is given an empty string to skip.
  Run(model.Constraints()->Count() ? model.Constraints()->First()->GenerateSQL() : QString());
  Run(QStringLiteral("insert into QVT_AUTO (A_NAME) values ('a')"));
  Run(QStringLiteral("insert into QVT_AUTO (A_NAME) values ('b')"));
  // Only the step between the two rows is checked, not the starting number. If neither row were
  // found, both sides would read as 0 and the comparison of 0 with 1 would still fail.
  EXPECT_EQ(Scalar(QStringLiteral("select A_ID from QVT_AUTO where A_NAME = 'b'")).toInt(),
            Scalar(QStringLiteral("select A_ID from QVT_AUTO where A_NAME = 'a'")).toInt() + 1);
}

// The TEST_P bodies above are only patterns; they run once the suite is instantiated with its
// parameters.
QV_INSTANTIATE_ENGINE_TEST(SchemaOnEngine);

} // namespace
