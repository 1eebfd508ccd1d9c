/*
 * Checks property values first in memory, then against real tables on the engines the
 * parameterised tests run on. In memory, a value takes its type and key from its definition until
 * it has its own, and turns text into the typed value and back. On an engine, SaveToDB inserts,
 * updates or deletes the QV_PDATA row depending on whether the value has a key and holds anything,
 * and Reload reads the row back into a fresh object. The fixture creates the tables, two contacts
 * and two definitions before each test.
 */
#include "QVContactManager.h"
#include "QVPropertyValue.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(QVProperty, TypeAndDefinitionKeyComeFromTheDefinitionWhileUnset)
{
  TQVPropDef d;
  d.SetDBKey(8);
  d.SetPropType(ptFloat);
  TQVProperty p;
  EXPECT_EQ(p.PropType(), ptNone);
  EXPECT_EQ(p.PropDefKey(), -1);
  p.SetPropDef(&d);
  EXPECT_EQ(p.PropType(), ptFloat);
  EXPECT_EQ(p.PropDefKey(), 8);
  p.SetPropType(ptString);
  p.SetPropDefKey(3);
  EXPECT_EQ(p.PropType(), ptString);
  EXPECT_EQ(p.PropDefKey(), 3);
  // Type and definition key can be set without marking the value as changed, even outside
  // wmCreation.
  EXPECT_FALSE(p.Modified());
}

TEST(QVProperty, BaseValueReadsAndWritesEachType)
{
  // BaseValue formats and parses with the default locale, so the test fixes one where the point is
  // the decimal sign. The default is process-wide, so the last line sets the system locale again
  // for the tests that follow.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  TQVProperty p;
  p.SetPropType(ptInteger);
  p.SetBaseValue(QStringLiteral("42"));
  EXPECT_EQ(p.IntegerValue(), 42);
  EXPECT_EQ(p.BaseValue(), QStringLiteral("42"));
  // Text that is no number keeps the value.
  p.SetBaseValue(QStringLiteral("abc"));
  EXPECT_EQ(p.IntegerValue(), 42);

  p.SetPropType(ptFloat);
  p.SetBaseValue(QStringLiteral("1234.5"));
  EXPECT_DOUBLE_EQ(p.FloatValue(), 1234.5);
  p.SetBaseValue(QStringLiteral("x"));
  EXPECT_DOUBLE_EQ(p.FloatValue(), 1234.5);
  // The text is parsed back instead of compared, because the locale may write the number with
  // group separators, as in 1,234.5.
  EXPECT_EQ(QLocale().toDouble(p.BaseValue()), 1234.5);

  p.SetPropType(ptDate);
  const TDateTime when = QVDateTime::Encode(2031, 3, 4, 15, 30);
  p.SetDateValue(when);
  const QString text = p.BaseValue();
  // A four-digit year, so the text reads back in the same century.
  EXPECT_TRUE(text.contains(QStringLiteral("2031"))) << text.toStdString();
  // Zero wipes the date first, so the check below passes only if the text was really parsed back.
  p.SetDateValue(0);
  p.SetBaseValue(text);
  EXPECT_DOUBLE_EQ(p.DateValue(), when);
  p.SetBaseValue(QStringLiteral("not a date"));
  EXPECT_DOUBLE_EQ(p.DateValue(), when);

  p.SetPropType(ptString);
  p.SetBaseValue(QStringLiteral("teal"));
  EXPECT_EQ(p.StringValue(), QStringLiteral("teal"));
  // With ptNone the text is empty although the string value was set to teal just before: the type
  // decides which value is shown.
  p.SetPropType(ptNone);
  EXPECT_EQ(p.BaseValue(), QString());
  QLocale::setDefault(QLocale::system());
}

TEST(QVPropertyList, LookupsByDefinition)
{
  TQVPropertyList list;
  TQVProperty *a = list.New();
  a->SetPropDefKey(4);
  a->SetDBKey(10);
  TQVProperty *b = list.New();
  b->SetPropDefKey(5);
  TQVPropDef d;
  d.SetDBKey(5);
  EXPECT_EQ(list.FindPropByPropDef(&d), b);
  EXPECT_EQ(list.PropertyByPropDef(&d), b);
  // A null definition finds nothing, and neither does an unknown key such as 6 below.
  EXPECT_EQ(list.PropertyByPropDef(nullptr), nullptr);
  EXPECT_EQ(list.PropertyByPropDefKey(4), a);
  EXPECT_EQ(list.PropertyByPropDefKey(6), nullptr);
  EXPECT_EQ(list.PropertyByKey(10), a);
}

class PropertyValueOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so it has to be
    // asked for here before the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_PID"),
                                           QStringLiteral("QV_PDATA")}));
    fDS = Con().MakeQuery();
    // Contact 1 will own the values and contact 2 is the target of a linked one. The timestamp is
    // joined between two separate arg calls, so its text is not searched for place markers.
    for (int key : {1, 2})
      Exec(QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                          "NA_REVISION_NUMBER) values (%1, 'Contact %1', ")
               .arg(key) +
           SQLCurrentTimestamp(Provider()) + QStringLiteral(", 1, 'C%1', 0)").arg(key));
    Exec(QStringLiteral("insert into QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) values (1, 'Size', 4, 1, "
                        "'P1')"));
    Exec(QStringLiteral("insert into QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) values (2, 'Friend', 2, "
                        "31, 'P2')"));
  }

  // A failed ASSERT leaves only this helper, not its caller, so a test goes on after a statement
  // that failed here. ASSERT also needs the function to return void.
  void Exec(const QString &aSQL)
  {
    QString err;
    ASSERT_TRUE(Con().ExecuteSQL(aSQL, err)) << aSQL.toStdString() << "\n" << err.toStdString();
  }
  int Rows() { return Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_PDATA")); }

  // The stored row read back as a value, the way a load fills one.
  std::unique_ptr<TQVProperty> Reload(int aKey)
  {
    auto a = Con().ExecuteSQL(QStringLiteral("select * from QV_PDATA where PD_KEY = ") + QString::number(aKey));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet()->First())
      return nullptr;
    // The reference points into the result held by a, so a has to live until the last field is
    // read.
    const TQVQuery &q = *a->DataSet();
    auto p = std::make_unique<TQVProperty>();
    p->SetWriteMode(wmCreation);
    p->SetDBKey(q.FieldByName(QStringLiteral("PD_KEY")).AsInteger());
    p->SetPropDefKey(q.FieldByName(QStringLiteral("PD_PI_KEY")).AsInteger());
    p->SetNameKey(q.FieldByName(QStringLiteral("PD_NA_KEY")).AsInteger());
    // A null number column becomes -1 and a null date below becomes 0, the same marks for no value
    // that the setters take. Without this, a null PD_INT could not be told from a stored 0.
    auto orMinus = [&q](const char *aColumn) {
      const TQVField f = q.FieldByName(QString::fromLatin1(aColumn));
      return f.IsNull() ? -1.0 : f.AsFloat();
    };
    p->SetFloatValue(orMinus("PD_FLOAT"));
    p->SetIntegerValue(static_cast<int>(orMinus("PD_INT")));
    const TQVField date = q.FieldByName(QStringLiteral("PD_DATE"));
    p->SetDateValue(date.IsNull() ? 0 : date.AsDateTime());
    p->SetStringValue(q.FieldByName(QStringLiteral("PD_VARCHAR")).AsString());
    p->SetGuidKey(q.FieldByName(QStringLiteral("PD_CONTROL")).AsString());
    p->SetWriteMode(wmLocal);
    return p;
  }

  std::unique_ptr<TQVQuery> fDS;
};

TEST_P(PropertyValueOnEngine, SetSavedReloadedClearedAndGone)
{
  TQVProperty p;
  p.SetPropType(ptFloat);
  p.SetPropDefKey(1);
  p.SetNameKey(1);
  // Nothing to keep yet: no row, and that is a success.
  p.SetStringValue(QStringLiteral("x"));
  p.SetStringValue(QString());
  ASSERT_TRUE(p.SaveToDB(fDS.get()));
  EXPECT_EQ(Rows(), 0);

  p.SetFloatValue(1234.56789012345);
  ASSERT_TRUE(p.SaveToDB(fDS.get())) << p.ExecError().toStdString();
  // The table was empty, so the first insert takes key 1, which the Reload calls below rely on.
  ASSERT_EQ(p.DBKey(), 1);
  EXPECT_EQ(Rows(), 1);
  EXPECT_NE(p.TimeStamp(), 0);

  auto back = Reload(1);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->FloatValue(), 1234.56789012345);
  EXPECT_EQ(back->IntegerValue(), -1);
  EXPECT_EQ(back->DateValue(), 0);
  EXPECT_EQ(back->StringValue(), QString());
  EXPECT_EQ(back->PropDefKey(), 1);
  EXPECT_EQ(back->NameKey(), 1);
  EXPECT_EQ(back->GuidKey(), p.GuidKey());

  // A date joins it; the update keeps the row.
  const TDateTime when = QVDateTime::Encode(2030, 1, 2, 3, 4, 5);
  back->SetDateValue(when);
  ASSERT_TRUE(back->SaveToDB(fDS.get())) << back->ExecError().toStdString();
  EXPECT_DOUBLE_EQ(Reload(1)->DateValue(), when);

  // Cleared: the row goes, and the value can be set again as a new row.
  back->SetDateValue(0);
  back->SetFloatValue(-1);
  ASSERT_TRUE(back->SaveToDB(fDS.get())) << back->ExecError().toStdString();
  EXPECT_EQ(Rows(), 0);
  // The key goes back to -1 with the deleted row, so the next save inserts a new row instead of
  // updating one that is gone.
  EXPECT_EQ(back->DBKey(), -1);
  EXPECT_FALSE(back->Modified());
  back->SetFloatValue(7);
  ASSERT_TRUE(back->SaveToDB(fDS.get())) << back->ExecError().toStdString();
  EXPECT_EQ(Rows(), 1);
  EXPECT_DOUBLE_EQ(Reload(back->DBKey())->FloatValue(), 7);
}

TEST_P(PropertyValueOnEngine, ValueRemovedFromItsListLosesItsRow)
{
  TQVPropertyList list;
  // The list's key is the owner's: on saving, each value gets it as PD_NA_KEY, though neither
  // value was given a contact key.
  list.SetDBKey(1); // the contact
  for (const char *text : {"small", "large"}) {
    TQVProperty *p = list.New();
    p->SetPropType(ptString);
    p->SetPropDefKey(1);
    p->SetStringValue(QString::fromLatin1(text));
  }
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Con().ExecuteScalarSQL(QStringLiteral("select count(*) from QV_PDATA where PD_NA_KEY = 1")), 2);

  // Delete takes the value out of the list, and the next SaveToDB removes its row. Row 1 held
  // small, so row 2 with large must remain.
  list.Delete(0);
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << list.ExecError().toStdString();
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Reload(2)->StringValue(), QStringLiteral("large"));
}

TEST_P(PropertyValueOnEngine, LinkedValueReadsAsTheContactsName)
{
  TQVDBDataFiller filler(&Con());
  // The value keeps a pointer to the definition, not a copy, as the later SetView(1) changes what
  // it shows. Definition and filler are declared before the value and so outlive it.
  TQVPropDef friendDef;
  friendDef.SetDBKey(2);
  friendDef.SetPropType(ptInteger);
  friendDef.SetView(31);
  TQVProperty p;
  p.SetFiller(&filler);
  p.SetPropDef(&friendDef);
  p.SetIntegerValue(2);
  EXPECT_EQ(p.BaseValue(), QStringLiteral("Contact 2"));
  p.SetIntegerValue(0);
  EXPECT_EQ(p.BaseValue(), QString());
  // Key 99 names no contact, and the text is then empty instead of showing the bare number.
  p.SetIntegerValue(99);
  EXPECT_EQ(p.BaseValue(), QString());
  // Another view kind shows the number itself.
  friendDef.SetView(1);
  p.SetIntegerValue(2);
  EXPECT_EQ(p.BaseValue(), QStringLiteral("2"));
}

QV_INSTANTIATE_ENGINE_TEST(PropertyValueOnEngine);

} // namespace
