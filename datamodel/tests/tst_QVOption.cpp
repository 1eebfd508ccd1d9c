/*
 * Checks how options and types behave in memory and what their saves do to the tables. The engine
 * tests fill a list, save it through the fixture's query and count rows with SQL. The main point
 * is which rows a save reaches: an option's update goes by its code, while deleting an option and
 * updating a type each touch a single row.
 */
#include "QVOption.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// There is no trimming and no case folding: even "TRUE " with a trailing space reads as false.
// SetBooleanValue writes the exact words, so its values read back correctly.
TEST(QVOption, BooleanValueIsExactlyTheUpperCaseWord)
{
  TQVOption o;
  for (const char *text : {"True", "true", "1", "", "FALSE", "TRUE "}) {
    o.SetOptionValue(QString::fromLatin1(text));
    EXPECT_FALSE(o.BooleanValue()) << text;
  }
  o.SetBooleanValue(true);
  EXPECT_EQ(o.OptionValue(), QStringLiteral("TRUE"));
  EXPECT_TRUE(o.BooleanValue());
  o.SetBooleanValue(false);
  EXPECT_EQ(o.OptionValue(), QStringLiteral("FALSE"));
}

// When two options share code 7, the one added first wins. OptionList() is built at its first
// read, so the third option does not appear in it.
TEST(QVOptionList, FirstOptionOfACodeAndAValueListTakenOnce)
{
  TQVOptionList list;
  TQVOption *a = list.New();
  a->SetOptionCode(7);
  a->SetOptionValue(QStringLiteral("a"));
  a->SetDBKey(3);
  TQVOption *b = list.New();
  b->SetOptionCode(7);
  b->SetOptionValue(QStringLiteral("b"));
  EXPECT_EQ(list.OptionByCode(7), a);
  EXPECT_EQ(list.OptionByCode(8), nullptr);
  EXPECT_EQ(list.OptionByKey(3), a);

  EXPECT_EQ(list.OptionList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  list.New()->SetOptionValue(QStringLiteral("c"));
  EXPECT_EQ(list.OptionList().size(), 2);
}

class OptionOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS"), QStringLiteral("QV_TYPES")}));
    fDS = Con().MakeQuery();
  }
  // The argument starts with the table name and may carry a where clause, as it is appended
  // directly after "from".
  int Count(const QString &aWhere)
  {
    return Con().ExecuteScalarSQL(QStringLiteral("select count(*) from ") + aWhere);
  }
  std::unique_ptr<TQVQuery> fDS;
};

TEST_P(OptionOnEngine, UpdateRewritesEveryRowOfTheCodeAndDeleteTakesOne)
{
  TQVOptionList list;
  for (const char *value : {"one", "two"}) {
    TQVOption *o = list.New();
    o->SetOptionName(QStringLiteral("Colours"));
    o->SetOptionCode(500);
    o->SetOptionValue(QString::fromLatin1(value));
  }
  TQVOption *other = list.New();
  other->SetOptionName(QStringLiteral("Other's"));
  other->SetOptionCode(501);
  other->SetBooleanValue(true);
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(Count(QStringLiteral("QV_OPTIONS")), 3);
  // The apostrophe in Other's must reach the table as one character; it is doubled here only
  // because this is an SQL literal.
  EXPECT_EQ(Count(QStringLiteral("QV_OPTIONS where OP_VALUE = 'TRUE' and OP_NAME = 'Other''s'")), 1);

  // One object is saved, yet both rows of code 500 change to "three". Code 501 shows that the
  // update stops at the code.
  TQVOption *first = list.GetOption(0);
  first->SetOptionValue(QStringLiteral("three"));
  ASSERT_TRUE(first->SaveToDB(fDS.get()));
  EXPECT_EQ(Count(QStringLiteral("QV_OPTIONS where OP_CODE = 500 and OP_VALUE = 'three'")), 2);
  EXPECT_EQ(Count(QStringLiteral("QV_OPTIONS where OP_CODE = 501 and OP_VALUE = 'TRUE'")), 1);

  // The argument is a position, so this marks the second option of code 500. One row of that code
  // remains, unlike after the update.
  list.Delete(1);
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(Count(QStringLiteral("QV_OPTIONS where OP_CODE = 500")), 1);
}

TEST_P(OptionOnEngine, SeedTypesSaveAndAChangedTypeTouchesOnlyItsRow)
{
  TQVTypeList types;
  for (const TQVTypeSeed &s : QVSeedTypes)
    types.New(QString::fromLatin1(s.TableName), s.Code, QString::fromLatin1(s.Description));
  // Nothing makes table and code unique.
  types.New(QStringLiteral("QV_EVENT"), 16, QStringLiteral("Assigned Call Backs"));
  ASSERT_TRUE(types.SaveToDB(fDS.get()));
  // Thirteen seed types and the duplicate added above make 14.
  EXPECT_EQ(Count(QStringLiteral("QV_TYPES")), 14);
  EXPECT_EQ(Count(QStringLiteral("QV_TYPES where TY_TABLE_NAME = 'QV_EVENT' and TY_CODE = 3 and TY_DESC = "
                                 "'Notes & Reminders'")),
            1);
  EXPECT_EQ(Count(QStringLiteral("QV_TYPES where TY_TABLE_NAME = 'QV_EVENT' and TY_CODE = 16")), 2);

  // Position 13 is the duplicate. An update by table and code would change two rows, so the count
  // of 1 below shows that the row's own key is used.
  TQVType *last = types.GetType(13);
  last->SetDescription(QStringLiteral("Call backs given away"));
  ASSERT_TRUE(last->SaveToDB(fDS.get()));
  EXPECT_EQ(Count(QStringLiteral("QV_TYPES where TY_DESC = 'Call backs given away'")), 1);

  // A type marked deleted is deleted, not just reported saved.
  types.DeleteByKey(last->DBKey());
  ASSERT_TRUE(types.SaveToDB(fDS.get()));
  EXPECT_EQ(Count(QStringLiteral("QV_TYPES")), 13);
}

QV_INSTANTIATE_ENGINE_TEST(OptionOnEngine);

} // namespace
