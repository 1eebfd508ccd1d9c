/*
 * Checks property definitions, the tabs that show them, and their links to filters and opportunity
 * templates. The first half compares generated view texts and in-memory behaviour without a
 * database. The second half saves through PropDefOnEngine: a definition's save writes its row,
 * then a contact view and an opportunity view named after its key, and the report dictionary rows
 * describing both. The tests insert values with plain SQL and read them through those views, so
 * the keys in the SQL depend on empty tables and on save order. Refused or failed saves are
 * checked as closely as good ones.
 */
#include "QVContactManager.h"
#include "QVFilter.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// Builds a definition that counts as having a key without being saved, which is enough for the
// view texts, since they depend on key, type and view.
std::unique_ptr<TQVPropDef> def(int aKey, TQVPropType aType, int aView)
{
  auto d = std::make_unique<TQVPropDef>();
  d->SetDBKey(aKey);
  d->SetPropType(aType);
  d->SetView(aView);
  return d;
}

// ---------------------------------------------------------------------------
// View texts

TEST(QVPropDef, ViewTextsOfTheFiveShapes)
{
  // A plain definition reads its value column directly. The test on the property key sits in the
  // join condition and not in a where clause, so a contact without a value keeps its row, with a
  // null PV_DATA.
  auto text = def(7, ptString, 1);
  EXPECT_EQ(text->ViewSelect(ptMSSQL).toStdString(),
            "select NA_KEY as PV_NA_KEY, PD_VARCHAR as PV_DATA from QV_NAME left join QV_PDATA on ((QV_NAME.NA_KEY "
            "= QV_PDATA.PD_NA_KEY) and (QV_PDATA.PD_PI_KEY = 7))");
  EXPECT_EQ(text->OPViewSelect(ptMSSQL).toStdString(),
            "SELECT OO_KEY AS OPV_OO_KEY, RD_VARCHAR AS OPV_DATA FROM QV_OPPORTUNITIES left join "
            "QV_OPPORTUNITY_PDATA ON ((QV_OPPORTUNITIES.OO_KEY = QV_OPPORTUNITY_PDATA.RD_OO_KEY) AND "
            "(QV_OPPORTUNITY_PDATA.RD_PI_KEY = 7))");

  // With view 31 the stored integer is the key of another contact. QV_NAME is therefore joined
  // twice: N1 is the contact that has the property, N2 the one it points to, and N2's display name
  // becomes PV_DATA.
  auto linked = def(7, ptInteger, 31);
  EXPECT_EQ(linked->ViewSelect(ptPostgreSQL).toStdString(),
            "select N1.NA_KEY as PV_NA_KEY, N2.NA_DISPLAYNAME as PV_DATA from QV_NAME N1 left join (QV_PDATA left "
            "join QV_NAME N2 on QV_PDATA.PD_INT =  N2.NA_KEY) on ((N1.NA_KEY = QV_PDATA.PD_NA_KEY) and "
            "(QV_PDATA.PD_PI_KEY = 7))");
  // For Jet the test on the property key moves into the inner join, and the outer condition
  // compares just the contact keys. The other providers keep it in the outer condition.
  EXPECT_EQ(linked->ViewSelect(ptJET).toStdString(),
            "select N1.NA_KEY as PV_NA_KEY, N2.NA_DISPLAYNAME as PV_DATA from QV_NAME N1 left outer join (QV_PDATA "
            "left outer join QV_NAME N2 on ((QV_PDATA.PD_INT = N2.NA_KEY) and (QV_PDATA.PD_PI_KEY = 7))) on "
            "N1.NA_KEY = QV_PDATA.PD_NA_KEY");
  // The opportunity view differs in its outer table and prefixes, but N2 is still QV_NAME: the
  // linked thing is a contact here as well. The comparison is exact, down to the two spaces before
  // N2.NA_KEY.
  EXPECT_EQ(linked->OPViewSelect(ptMySQL).toStdString(),
            "select N1.OO_KEY as OPV_OO_KEY, N2.NA_DISPLAYNAME as OPV_DATA from QV_OPPORTUNITIES N1 left join "
            "(QV_OPPORTUNITY_PDATA left join QV_NAME N2 on QV_OPPORTUNITY_PDATA.RD_INT =  N2.NA_KEY) on "
            "((N1.OO_KEY = QV_OPPORTUNITY_PDATA.RD_OO_KEY) and (QV_OPPORTUNITY_PDATA.RD_PI_KEY = 7))");
  EXPECT_EQ(linked->OPViewSelect(ptJET).toStdString(),
            "select N1.OO_KEY as OPV_OO_KEY, N2.NA_DISPLAYNAME as OPV_DATA from QV_OPPORTUNITIES N1 left outer join "
            "(QV_OPPORTUNITY_PDATA left outer join QV_NAME N2 on ((QV_OPPORTUNITY_PDATA.RD_INT = N2.NA_KEY) and "
            "(QV_OPPORTUNITY_PDATA.RD_PI_KEY = 7))) on N1.OO_KEY = QV_OPPORTUNITY_PDATA.RD_OO_KEY");

  // The create statement is the schema model's, for the provider.
  EXPECT_EQ(text->ViewSQLTextFor(ptMySQL), QStringLiteral("create view QV_PROPERTY_7 as ") + text->ViewSelect(ptMySQL));
  // PostgreSQL gets the select in parentheses, MySQL above does not.
  EXPECT_EQ(text->OPViewSQLTextFor(ptPostgreSQL),
            QStringLiteral("create view QV_OPP_PROPERTY_7 as (") + text->OPViewSelect(ptPostgreSQL) + ")");
  // Without a filler there is no provider to write them for.
  EXPECT_EQ(text->ViewSQLText(), QString());
  // The connection is never opened; the filler only has to lead to a provider type.
  TQVADOConnection con;
  con.SetProviderType(ptSQLite);
  TQVDBDataFiller filler(&con);
  text->SetFiller(&filler);
  EXPECT_EQ(text->ViewSQLText(), text->ViewSQLTextFor(ptSQLite));
}

// Type and view are varied together because neither decides alone. ptInteger reads PD_INT with
// view 21, but shows a contact's name with view 3, and the dictionary type then changes from
// dtInteger to dtString.
TEST(QVPropDef, DataColumnAndDictionaryTypeFollowTypeAndView)
{
  struct Case
  {
    TQVPropType Type;
    int View;
    // A null pointer marks a linked view, whose value comes from N2.NA_DISPLAYNAME and not from a
    // column of the value table.
    const char *Column;
    // An empty text means that the dictionary has no type for this pair, as for view 99, even
    // though the view text still picks a column.
    const char *DictType;
  } cases[] = {
      {ptString, 1, "PD_VARCHAR", "dtString"}, {ptInteger, 21, "PD_INT", "dtInteger"},
      {ptDate, 1, "PD_DATE", "dtDateTime"},    {ptFloat, 22, "PD_FLOAT", "dtDouble"},
      {ptDate, 4, "PD_DATE", "dtDateTime"},    {ptNone, 1, "PD_DATE", ""},
      {ptInteger, 3, nullptr, "dtString"},     {ptString, 99, "PD_VARCHAR", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.View));
    auto d = def(3, c.Type, c.View);
    // The column is looked for together with "as PV_DATA", since a linked view also mentions
    // PD_INT, in its join.
    if (c.Column)
      EXPECT_TRUE(d->ViewSelect(ptSQLite).contains(QLatin1String(c.Column) + QStringLiteral(" as PV_DATA")));
    else
      EXPECT_TRUE(d->ViewSelect(ptSQLite).contains(QStringLiteral("N2.NA_DISPLAYNAME as PV_DATA")));
    EXPECT_EQ(d->DataDictionaryType().toStdString(), c.DictType);
  }
}

// The copy takes over key and GUID along with the other fields, so it stands for the same
// definition and is not a new one. The lookup by GUID is case-sensitive.
TEST(QVPropDef, AssignCopiesTheDefinitionAndItsValue)
{
  // Both values live on the stack, so the definitions may point at them but must not free them.
  TQVProperty sourceValue, targetValue;
  sourceValue.SetDBKey(12);
  auto source = def(5, ptFloat, 22);
  source->SetName(QStringLiteral("Budget"));
  source->SetList(QStringLiteral("1\n2"));
  source->SetProperty_(&sourceValue);
  TQVPropDefsList list;
  TQVPropDef *copy = list.Add(*source);
  EXPECT_EQ(copy->DBKey(), 5);
  EXPECT_EQ(copy->Name(), QStringLiteral("Budget"));
  EXPECT_EQ(copy->PropType(), ptFloat);
  EXPECT_EQ(copy->View(), 22);
  EXPECT_EQ(copy->List(), QStringLiteral("1\n2"));
  EXPECT_EQ(copy->GuidKey(), source->GuidKey());
  EXPECT_EQ(list.PropDefByGuid(source->GuidKey()), copy);
  EXPECT_EQ(list.PropDefByGuid(source->GuidKey().toLower()), nullptr);

  // Assign copies the source's value into the value object the target already has. The pointer is
  // not exchanged, which is why key 12 arrives in targetValue.
  copy->SetProperty_(&targetValue);
  copy->Assign(*source);
  EXPECT_EQ(targetValue.DBKey(), 12);
}

TEST(QVTab, OwnsOnlyTheDefinitionListItMade)
{
  TQVTab tab;
  TQVPropDefsList *own = tab.PropertyDefs();
  // The list is made once; a second call returns the same one, so pointers into it stay good.
  EXPECT_EQ(own, tab.PropertyDefs());
  own->New()->SetName(QStringLiteral("A"));
  own->New();
  own->New()->SetName(QStringLiteral("C"));
  // A definition without a name keeps its place as an empty string, so positions in the names
  // match positions in the list.
  EXPECT_EQ(tab.ListOfPropNames(), (QStringList{QStringLiteral("A"), QString(), QStringLiteral("C")}));

  // A list handed in replaces (and frees) the tab's own and stays the
  // giver's.
  auto given = std::make_unique<TQVPropDefsList>();
  given->New()->SetName(QStringLiteral("B"));
  // The pointer taken in "own" is dead after this call. "given" is declared after "tab" and so
  // destroyed before it, which means the tab must neither free the list nor touch it in its
  // destructor.
  tab.SetPropertyDefs(given.get());
  EXPECT_EQ(tab.PropertyDefs(), given.get());
  EXPECT_EQ(tab.ListOfPropNames(), QStringList{QStringLiteral("B")});

  // A contact type is usually its own tab type, but 3 gives 0. The lists are made without a
  // filler, as the mapping needs no database.
  struct Case
  {
    int ContactType, TabType;
  } types[] = {{1, 1}, {2, 2}, {3, 0}, {4, 4}, {0, 0}};
  for (const Case &c : types)
    EXPECT_EQ(TQVTabList(nullptr, TQVContactType(c.ContactType)).TabType(), c.TabType);
}

// The links are added in reverse order and neither definition has been saved, so only the GUID can
// tell them apart: a's link is the second one, at position 1. A null definition finds no link.
TEST(QVTab, LinkOfADefinitionIsFoundByGuid)
{
  TQVPTabPIDList links;
  TQVPropDef a, b;
  links.New()->PropDefGuid = b.GuidKey();
  links.New()->PropDefGuid = a.GuidKey();
  EXPECT_EQ(links.TabPIDByPropDef(&a), links.GetTabPID(1));
  EXPECT_EQ(links.TabPIDByPropDef(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// On the engines

class PropDefOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Besides the tables under test this includes the ones a definition's save or delete reaches:
    // the dictionary tables, filter details, security rows and the opportunity side.
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"),
                QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_PDATA"), QStringLiteral("QV_OPPORTUNITIES"),
                QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"),
                QStringLiteral("QV_FILTER_PROPERTY_DETAIL"), QStringLiteral("QV_SECURITY"),
                QStringLiteral("QV_RB_TABLE"), QStringLiteral("QV_RB_FIELD"), QStringLiteral("QV_RB_JOIN")}));
    fDS = Con().MakeQuery();
    // Two contacts and one opportunity are the least the views need: contact 1 carries the values,
    // contact 2 is the target of linked ones. The creation date uses the provider's own expression
    // for the current time.
    Exec(QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                        "NA_REVISION_NUMBER) values (1, 'Ada Lovelace', ") +
         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 1, 'C1', 0)"));
    Exec(QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                        "NA_REVISION_NUMBER) values (2, 'Analytical Engines Ltd', ") +
         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 2, 'C2', 0)"));
    Exec(QStringLiteral("insert into QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS) values (1, 1, "
                        "'me', 'open')"));
  }

  // The assertion ends this helper, not the calling test, which goes on with a failure recorded.
  void Exec(const QString &aSQL)
  {
    QString err;
    ASSERT_TRUE(Con().ExecuteSQL(aSQL, err)) << aSQL.toStdString() << "\n" << err.toStdString();
  }
  // Reports failure as a result and not as a test failure, so a test can ask whether a view still
  // exists.
  bool Runs(const QString &aSQL)
  {
    QString err;
    return Con().ExecuteSQL(aSQL, err);
  }
  int Count(const QString &aSQL) { return Con().ExecuteScalarSQL(QStringLiteral("select count(*) from ") + aSQL); }
  // Returns the first column of the first row. "<no row>" keeps a missing row apart from a null or
  // empty value, which matters where a test expects an empty text. EXPECT is used because a fatal
  // assertion cannot return from a function with a result.
  QString Text(const QString &aSQL)
  {
    auto a = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << "\n" << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet()->First())
      return QStringLiteral("<no row>");
    return a->DataSet()->Field(0).AsString();
  }
  // Adds up the table, field and join rows of one view. The tests expect 4 after a save and 0
  // after a delete, so both leftovers and duplicates show. Joins are counted where the view is the
  // second table.
  int DictionaryRows(const QString &aView)
  {
    const TQVReportTableNames &rb = ReportTableNames();
    const QString v = SQLQuotedStr(aView);
    return Count(rb.Table + QStringLiteral(" where TA_TABLENAME = ") + v) +
           Count(rb.Field + QStringLiteral(" where FE_TABLENAME = ") + v) +
           Count(rb.Join + QStringLiteral(" where JO_TABLENAME2 = ") + v);
  }

  // The list owns the definition; the returned pointer is borrowed.
  TQVPropDef *NewDef(TQVPropDefsList &aList, const QString &aName, TQVPropType aType, int aView)
  {
    TQVPropDef *d = aList.New();
    d->SetName(aName);
    d->SetPropType(aType);
    d->SetView(aView);
    return d;
  }

  std::unique_ptr<TQVQuery> fDS;
};

TEST_P(PropDefOnEngine, SaveWritesRowViewsAndDictionaryAndResaveReplacesThem)
{
  TQVPropDefsList defs;
  TQVPropDef *d = NewDef(defs, QStringLiteral("Favourite colour"), ptString, 1);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  // Fatal if wrong, because the view names and the SQL below have this key written into them.
  ASSERT_EQ(d->DBKey(), 1);
  EXPECT_EQ(d->Rights(), 9);
  EXPECT_EQ(Text(QStringLiteral("select PI_NAME from QV_PID where PI_KEY = 1")), QStringLiteral("Favourite colour"));
  EXPECT_NE(d->TimeStamp(), 0);

  // The contact and the opportunity get different texts, so a view that read the wrong value table
  // would be noticed.
  Exec(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) values (1, 1, 1, "
                      "'teal', 'X')"));
  Exec(QStringLiteral("insert into QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_VARCHAR, RD_CONTROL) "
                      "values (1, 1, 1, 'warm', 'Y')"));
  EXPECT_EQ(Text(QStringLiteral("select PV_DATA from QV_PROPERTY_1 where PV_NA_KEY = 1")), QStringLiteral("teal"));
  EXPECT_EQ(Count(QStringLiteral("QV_PROPERTY_1")), 2); // every contact, with or without a value
  EXPECT_EQ(Text(QStringLiteral("select OPV_DATA from QV_OPP_PROPERTY_1 where OPV_OO_KEY = 1")),
            QStringLiteral("warm"));

  const TQVReportTableNames &rb = ReportTableNames();
  EXPECT_EQ(Text(QStringLiteral("select TA_TABLEALIAS from ") + rb.Table +
                 QStringLiteral(" where TA_TABLENAME = 'QV_PROPERTY_1'")),
            QStringLiteral("Property: Favourite colour"));
  EXPECT_EQ(Text(QStringLiteral("select FE_DATATYPE from ") + rb.Field +
                 QStringLiteral(" where FE_TABLENAME = 'QV_PROPERTY_1' and FE_FIELDNAME = 'PV_DATA'")),
            QStringLiteral("dtString"));
  EXPECT_EQ(Text(QStringLiteral("select FE_FIELDALIAS from ") + rb.Field +
                 QStringLiteral(" where FE_TABLENAME = 'QV_OPP_PROPERTY_1' and FE_FIELDNAME = 'OPV_OO_KEY'")),
            QStringLiteral("Opportunity ID"));
  EXPECT_EQ(Text(QStringLiteral("select JO_FIELDNAMES1 from ") + rb.Join +
                 QStringLiteral(" where JO_TABLENAME1 = 'QV_OPPORTUNITIES' and JO_TABLENAME2 = 'QV_OPP_PROPERTY_1'")),
            QStringLiteral("OO_KEY"));
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_PROPERTY_1")), 4);

  // A long name still fits the dictionary's alias column.
  d->SetName(QStringLiteral("A very long property name of fifty characters max"));
  // The type changes while the stored text stays where it is. The rebuilt view reads PD_INT, which
  // is null in that row, hence the empty value at the end.
  d->SetPropType(ptInteger);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  EXPECT_EQ(Text(QStringLiteral("select FE_DATATYPE from ") + rb.Field +
                 QStringLiteral(" where FE_TABLENAME = 'QV_PROPERTY_1' and FE_FIELDNAME = 'PV_DATA'")),
            QStringLiteral("dtInteger"));
  // Still 4 for each view: saving again replaces the dictionary rows and does not add to them.
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_PROPERTY_1")), 4);
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_OPP_PROPERTY_1")), 4);
  // The view now reads the integer column.
  EXPECT_TRUE(Text(QStringLiteral("select PV_DATA from QV_PROPERTY_1 where PV_NA_KEY = 1")).isEmpty());
}

// The value 2 is the key of the second contact, and both views must show that contact's name in
// its place. The dictionary therefore has to say dtString although the definition's type is
// ptInteger.
TEST_P(PropDefOnEngine, LinkedDefinitionViewShowsTheContactsName)
{
  TQVPropDefsList defs;
  TQVPropDef *d = NewDef(defs, QStringLiteral("Employer"), ptInteger, 32);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  Exec(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_INT, PD_CONTROL) values (1, 1, 1, 2, "
                      "'X')"));
  Exec(QStringLiteral("insert into QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_INT, RD_CONTROL) values "
                      "(1, 1, 1, 2, 'Y')"));
  EXPECT_EQ(Text(QStringLiteral("select PV_DATA from QV_PROPERTY_1 where PV_NA_KEY = 1")),
            QStringLiteral("Analytical Engines Ltd"));
  EXPECT_EQ(Text(QStringLiteral("select OPV_DATA from QV_OPP_PROPERTY_1 where OPV_OO_KEY = 1")),
            QStringLiteral("Analytical Engines Ltd"));
  EXPECT_EQ(Text(QStringLiteral("select FE_DATATYPE from ") + ReportTableNames().Field +
                 QStringLiteral(" where FE_TABLENAME = 'QV_PROPERTY_1' and FE_FIELDNAME = 'PV_DATA'")),
            QStringLiteral("dtString"));
}

// The views are made after the row is saved, and a failure there does not undo the row. What must
// survive is the working contact view. Dropping the value table needs "cascade" on PostgreSQL,
// because views depend on it.
TEST_P(PropDefOnEngine, FailedViewSaveKeepsTheOldViews)
{
  TQVPropDefsList defs;
  TQVPropDef *d = NewDef(defs, QStringLiteral("Colour"), ptString, 1);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  Exec(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) values (1, 1, 1, "
                      "'teal', 'X')"));
  // The opportunity view cannot be made any more.
  Exec(Provider() == ptPostgreSQL ? QStringLiteral("drop table QV_OPPORTUNITY_PDATA cascade")
                                  : QStringLiteral("drop table QV_OPPORTUNITY_PDATA"));

  // The new type would move the contact view from PD_VARCHAR to PD_INT. If that view had been
  // replaced, the last line would read an empty value and not "teal".
  d->SetPropType(ptInteger);
  EXPECT_FALSE(d->SaveToDB(fDS.get()));
  EXPECT_TRUE(d->ExecError().contains(QStringLiteral("Colour"))) << d->ExecError().toStdString();
  // The row is saved; the contact view is still the one over the text.
  EXPECT_EQ(Text(QStringLiteral("select PI_TYPE from QV_PID where PI_KEY = 1")).toInt(), int(ptInteger));
  EXPECT_EQ(Text(QStringLiteral("select PV_DATA from QV_PROPERTY_1 where PV_NA_KEY = 1")), QStringLiteral("teal"));
}

TEST_P(PropDefOnEngine, DeleteRemovesLinksValuesViewsAndDictionaryRows)
{
  TQVPropDefsList defs;
  TQVPropDef *keep = NewDef(defs, QStringLiteral("Keep"), ptString, 1);
  TQVPropDef *gone = NewDef(defs, QStringLiteral("Gone"), ptFloat, 1);
  ASSERT_TRUE(defs.SaveToDB(fDS.get())) << gone->ExecError().toStdString();
  // Fatal if wrong, as key 2 is written into the rows below. Definition 1 gets a tab link as well,
  // so a delete that took too much would show.
  ASSERT_EQ(gone->DBKey(), 2);
  Exec(QStringLiteral("insert into QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) values (1, 'Main', 1, 'T')"));
  Exec(QStringLiteral("insert into QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) values (1, 1, 1, 'L1')"));
  Exec(QStringLiteral("insert into QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) values (2, 1, 2, 'L2')"));
  Exec(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_FLOAT, PD_CONTROL) values (1, 2, 1, 2.5, "
                      "'X')"));
  Exec(QStringLiteral("insert into QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_FLOAT, RD_CONTROL) values "
                      "(1, 1, 2, 3.5, 'Y')"));
  // Security rows name their object by table and key, so this one belongs to definition 2 only
  // through the pair QV_PID and 2.
  Exec(QStringLiteral("insert into QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) values (1, -1, "
                      "2, 'QV_PID', 1)"));

  // A position, not a key: this marks "Gone", and the save carries out the delete.
  defs.Delete(1);
  ASSERT_TRUE(defs.SaveToDB(fDS.get())) << defs.ExecError().toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_PID")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB_PID")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_PDATA")), 0);
  EXPECT_EQ(Count(QStringLiteral("QV_OPPORTUNITY_PDATA")), 0);
  EXPECT_EQ(Count(QStringLiteral("QV_SECURITY")), 0);
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_PROPERTY_2")) + DictionaryRows(QStringLiteral("QV_OPP_PROPERTY_2")), 0);
  // Selecting from the view must fail, which shows that the view itself was dropped and not just
  // its dictionary rows.
  EXPECT_FALSE(Runs(QStringLiteral("select * from QV_PROPERTY_2")));
  EXPECT_FALSE(Runs(QStringLiteral("select * from QV_OPP_PROPERTY_2")));
  // The other definition is untouched.
  EXPECT_TRUE(Runs(QStringLiteral("select * from QV_PROPERTY_1")));
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_PROPERTY_1")), 4);
  EXPECT_EQ(keep->DBKey(), 1);
}

// One filter row that uses the definition is enough to refuse the delete. Link, value, views and
// dictionary rows must then all be as before, because a definition that stays without them would
// be unusable.
TEST_P(PropDefOnEngine, DeleteRefusedByAFilterTemplateLeavesTheDefinitionWhole)
{
  TQVPropDefsList defs;
  TQVPropDef *d = NewDef(defs, QStringLiteral("Used"), ptString, 1);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  Exec(QStringLiteral("insert into QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) values (1, 'Main', 1, 'T')"));
  Exec(QStringLiteral("insert into QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_CONTROL) values (1, 1, 1, 'L1')"));
  Exec(QStringLiteral("insert into QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) values (1, 1, 1, "
                      "'v', 'X')"));
  Exec(QStringLiteral("insert into QV_FILTER_PROPERTY_DETAIL (FP_KEY, FP_PI_KEY, FP_FT_KEY, FP_OPERATOR) values (1, 1, "
                      "1, '=')"));

  d->SetDeletionFlag(true);
  EXPECT_FALSE(d->SaveToDB(fDS.get()));
  EXPECT_TRUE(d->ExecError().contains(QStringLiteral("Used"))) << d->ExecError().toStdString();
  // The refused save must not leave a transaction open, or later statements on this connection
  // would run inside it.
  EXPECT_FALSE(Con().InTransaction());
  EXPECT_EQ(Count(QStringLiteral("QV_PID")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB_PID")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_PDATA")), 1);
  EXPECT_EQ(Text(QStringLiteral("select PV_DATA from QV_PROPERTY_1 where PV_NA_KEY = 1")), QStringLiteral("v"));
  EXPECT_TRUE(Runs(QStringLiteral("select * from QV_OPP_PROPERTY_1")));
  EXPECT_EQ(DictionaryRows(QStringLiteral("QV_PROPERTY_1")), 4);
}

TEST_P(PropDefOnEngine, TabSavesItsLinksAndDeletesThemBeforeItself)
{
  TQVPropDefsList defs;
  // Saved one at a time into empty tables, so A, B and C get keys 1, 2 and 3.
  for (const char *name : {"A", "B", "C"})
    ASSERT_TRUE(NewDef(defs, QString::fromLatin1(name), ptString, 1)->SaveToDB(fDS.get()));

  TQVTabList tabs(nullptr, ctPerson);
  TQVTab *tab = tabs.New();
  tab->SetName(QStringLiteral("Details"));
  tab->SetTabType(TQVContactType(tabs.TabType()));
  for (int i = 0; i < 3; ++i) {
    // The link is given a definition and an order but no tab key, since the tab has none yet. The
    // count by PP_PT_KEY below shows that the tab's save passes its new key on to its links.
    TQVPTabPIDLink *link = tab->PTabPIDLinkList()->New();
    link->SetPropDefKey(defs.GetPropDef(i)->DBKey());
    link->SetOrder(i);
  }
  ASSERT_TRUE(tabs.SaveToDB(fDS.get())) << tab->ExecError().toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB_PID where PP_PT_KEY = ") + QString::number(tab->DBKey())), 3);
  // Definition 3 was linked when i was 2, so its order is 2.
  EXPECT_EQ(Text(QStringLiteral("select PP_ORDER from QV_PTAB_PID where PP_PI_KEY = 3")), QStringLiteral("2"));

  // An opportunity template still shows the tab: nothing goes.
  Exec(QStringLiteral("insert into QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) values "
                      "(1, 1, 1, 0)"));
  tab->SetDeletionFlag(true);
  EXPECT_FALSE(tab->SaveToDB(fDS.get()));
  EXPECT_FALSE(Con().InTransaction());
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB")), 1);
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB_PID")), 3);

  // An object with nothing but a key and the deletion mark is enough to delete the row with that
  // key; it need not be loaded first.
  TQVOppTemplatePTabLink templateLink;
  templateLink.SetDBKey(1);
  templateLink.SetDeletionFlag(true);
  ASSERT_TRUE(templateLink.SaveToDB(fDS.get()));
  // The mark from the refused attempt is still set, so the same call now succeeds. The links go
  // with the tab, the three definitions stay.
  EXPECT_TRUE(tab->SaveToDB(fDS.get())) << tab->ExecError().toStdString();
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB")), 0);
  EXPECT_EQ(Count(QStringLiteral("QV_PTAB_PID")), 0);
  EXPECT_EQ(Count(QStringLiteral("QV_PID")), 3);
}

TEST_P(PropDefOnEngine, FilterDetailIsSavedWithItsDefinition)
{
  TQVPropDefsList defs;
  TQVPropDef *d = NewDef(defs, QStringLiteral("Region"), ptString, 1);
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  // A definition with no filter mode set writes no detail row.
  EXPECT_EQ(Count(QStringLiteral("QV_FILTER_PROPERTY_DETAIL")), 0);

  // The mode makes the definition's save include its filter detail. Property and template key are
  // set by hand here; the row is found again by the pair 1 and 3.
  d->SetFFMode(ffQV);
  d->QVFilterDetail()->SetPropertyKey(d->DBKey());
  d->QVFilterDetail()->SetTemplateKey(3);
  d->QVFilterDetail()->SetQVOperator(QStringLiteral("LIKE"));
  ASSERT_TRUE(d->SaveToDB(fDS.get())) << d->ExecError().toStdString();
  EXPECT_EQ(Text(QStringLiteral("select FP_OPERATOR from QV_FILTER_PROPERTY_DETAIL where FP_PI_KEY = 1 and "
                                "FP_FT_KEY = 3")),
            QStringLiteral("LIKE"));
}

// The first save inserts and sets the key, the second updates that same row. PL_OT_KEY is read as
// well, to show that changing the order leaves the other columns alone.
TEST_P(PropDefOnEngine, OpportunityTemplateTabLinkSavesAndUpdates)
{
  TQVOppTemplatePTabLink link;
  link.SetOppTemplateKey(4);
  link.SetPropTabKey(1);
  link.SetOrder(2);
  Exec(QStringLiteral("insert into QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) values (1, 'Main', 4, 'T')"));
  ASSERT_TRUE(link.SaveToDB(fDS.get())) << link.ExecError().toStdString();
  EXPECT_EQ(link.DBKey(), 1);
  link.SetOrder(5);
  ASSERT_TRUE(link.SaveToDB(fDS.get())) << link.ExecError().toStdString();
  EXPECT_EQ(Text(QStringLiteral("select PL_ORDER from QV_OPPORTUNITY_TEMPLATE_PTAB where PL_KEY = 1")),
            QStringLiteral("5"));
  EXPECT_EQ(Text(QStringLiteral("select PL_OT_KEY from QV_OPPORTUNITY_TEMPLATE_PTAB where PL_KEY = 1")),
            QStringLiteral("4"));
}

QV_INSTANTIATE_ENGINE_TEST(PropDefOnEngine);

} // namespace
