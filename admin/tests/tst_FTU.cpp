/*
 * Checks the rules for filter operators and the saving of a filter template with its detail rows.
 * The plain test covers which operators a field is offered and how their symbols map to stored
 * keywords. The fixture puts its own filter fields into the database, loads them through the
 * template manager and copies them into a new template. Its tests then run the operator check,
 * save the template and compare the detail rows, also when the database refuses one of them.
 */
#include "FTU.h"

#include "AdminTestSupport.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVFilter.h"
#include "QVFilterTemplateManager.h"
#include "QVPropertyDef.h"

#include <gtest/gtest.h>

namespace {

// Operators can be asked for by a filter field's type name or by a property definition, and both
// ways must offer the same sets for text, numbers and dates.
TEST(FTU, OperatorsAreOfferedByTypeAndStoredAsKeywords)
{
  EXPECT_EQ(TFTU::OperatorsForField(QStringLiteral("STRING")), QStringList{"LIKE"});
  EXPECT_EQ(TFTU::OperatorsForField(QStringLiteral("FLOAT")), (QStringList{"=", "<=", ">="}));
  EXPECT_EQ(TFTU::OperatorsForField(QStringLiteral("DATE")), (QStringList{"BEFORE", "AFTER", "BETWEEN"}));
  const struct
  {
    // The type alone does not decide: ptInteger gives the comparison signs with view 21 but LIKE
    // with view 31, so the view has to be looked at as well.
    int View;
    TQVPropType Type;
    QStringList Offered;
  } defs[] = {
      {1, ptString, {"LIKE"}},
      {21, ptInteger, {"=", "<=", ">="}},
      {22, ptFloat, {"=", "<=", ">="}},
      {31, ptInteger, {"LIKE"}}, // a linked field holds a contact's name
      {4, ptDate, {"BEFORE", "AFTER", "BETWEEN"}},
  };
  for (const auto &d : defs) {
    TQVPropDef def;
    def.SetView(d.View);
    def.SetPropType(d.Type);
    EXPECT_EQ(TFTU::OperatorsForPropDef(&def), d.Offered) << d.View;
  }
  // Both directions are checked with the same pairs, so the mapping must stay one to one. LIKE and
  // BETWEEN stand for themselves, and empty text stays empty.
  const QList<QPair<QString, QString>> pairs = {
      {"EQ", "="}, {"LTE", "<="}, {"GTE", ">="}, {"LIKE", "LIKE"}, {"BETWEEN", "BETWEEN"}, {"", ""}};
  for (const auto &p : pairs) {
    EXPECT_EQ(TFTU::GetNumberOperatorSymbolFromValue(p.first), p.second);
    EXPECT_EQ(TFTU::GetNumberOperatorValueFromSymbol(p.second), p.first);
  }
}

class FilterTemplates : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // The rows must be in the table before Reload() below, which is what brings them into the
    // manager's field list.
    QVTestExec(NewCon(),
               {QStringLiteral("insert into QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                               "values (9001, 'NA_DISPLAYNAME', 'STRING', 'Display Name Test')"),
                QStringLiteral("insert into QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                               "values (9002, 'NA_KEY', 'INT', 'Key Test')"),
                QStringLiteral("insert into QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                               "values (9003, 'NA_COMPANY', 'STRING', 'Company Test')")});
    Manager = Module->DataFiller()->FilterTemplatesManager();
    ASSERT_TRUE(Manager->Reload());
    // The template is new and has no row until a test calls save().
    Template = static_cast<TQVFilterTemplate *>(Manager->FilterTemplates()->NewItem());
    Template->SetName(QStringLiteral("Saved Search"));
  }
  // Looks up the loaded field by its key and puts a copy of it both into the template and at the
  // end of Fields. Callers use the returned copy to set its operator.
  TQVFilterField *add(int aKey)
  {
    TQVFilterField *all = nullptr;
    for (int i = 0; i < Manager->FilterFields()->Count(); ++i)
      if (Manager->FilterFields()->GetFilterField(i)->DBKey() == aKey)
        all = Manager->FilterFields()->GetFilterField(i);
    EXPECT_NE(all, nullptr) << aKey;
    auto *copy = static_cast<TQVFilterField *>(Template->Fields()->NewItem());
    copy->Assign(*all);
    Fields << copy;
    return copy;
  }
  // Gives the template's detail rows as "field key, space, operator". Sorting by FD_KEY makes the
  // order in which the rows were saved visible to the tests.
  QStringList details()
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(QStringLiteral("select FD_FF_KEY, FD_OPERATOR from QV_FILTER_DETAIL where "
                                                "FD_FT_KEY = ") +
                                 QString::number(Template->DBKey()) + QStringLiteral(" order by FD_KEY"));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString() + QLatin1Char(' ') + a->DataSet()->Field(1).AsString();
    return values;
  }
  bool save(QString &aError) { return TFTU::SaveTemplate(Module->DataFiller(), Template, Fields, {}, aError); }

  TQVFilterTemplateManager *Manager = nullptr;
  TQVFilterTemplate *Template = nullptr;
  // The order of this list is the order the detail rows are expected in, so a test reorders fields
  // by moving entries here.
  QList<TQVFilterField *> Fields;
};

TEST_P(FilterTemplates, TextFieldsNeedNoOperatorANumberFieldDoes)
{
  add(9001);
  add(9003);
  QString missing;
  // No operator was set on the two text fields, yet the check passes and their rows come out with
  // LIKE.
  EXPECT_TRUE(TFTU::CheckGFOperators(Fields, missing));
  QString error;
  ASSERT_TRUE(save(error)) << error.toStdString();
  EXPECT_EQ(details(), (QStringList{"9001 LIKE", "9003 LIKE"}));

  TQVFilterField *number = add(9002);
  EXPECT_FALSE(TFTU::CheckGFOperators(Fields, missing));
  // The message names the field by its FF_FIELD_NAME, "NA_KEY", and not by its alias "Key Test".
  EXPECT_EQ(TFTU::MissingOperatorMessage(missing), QStringLiteral("You must select an operator for the "
                                                                  "\"NA_KEY\" field"));
  // The symbol is turned into its keyword first, since the detail holds "LTE" and not "<=".
  number->FilterDetail()->SetQVOperator(TFTU::GetNumberOperatorValueFromSymbol(QStringLiteral("<=")));
  ASSERT_TRUE(TFTU::CheckGFOperators(Fields, missing));
  // Saved twice, in a new order: one row per field, in the list's order.
  ASSERT_TRUE(save(error)) << error.toStdString();
  // Fields goes from 9001, 9003, 9002 to 9002, 9001, 9003. After three saves there must still be
  // three rows, so a save replaces the former details instead of adding to them.
  Fields.move(2, 0);
  ASSERT_TRUE(save(error)) << error.toStdString();
  EXPECT_EQ(details(), (QStringList{"9002 LTE", "9001 LIKE", "9003 LIKE"}));
}

TEST_P(FilterTemplates, ARefusedDetailKeepsTheStoredOnesAndSaysWhy)
{
  add(9001);
  add(9003);
  QString missing, error;
  ASSERT_TRUE(TFTU::CheckGFOperators(Fields, missing));
  ASSERT_TRUE(save(error)) << error.toStdString();
  const int key = Template->DBKey();
  // From here on the database refuses a detail row for field 9002, while rows for other fields
  // still go through.
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_FILTER_DETAIL"), QStringLiteral("FD_FF_KEY"),
                QStringLiteral("9002"));
  // The operator is set so that a missing one cannot be the reason for the failure.
  add(9002)->FilterDetail()->SetQVOperator(QStringLiteral("EQ"));
  // The refused field moves to the middle, giving 9001, 9002, 9003. With rows written in list
  // order, one has already been accepted when the refusal comes, so the save must undo that one
  // and bring back the old rows it replaced.
  Fields.move(2, 1);
  EXPECT_FALSE(save(error));
  EXPECT_TRUE(error.contains(QStringLiteral("refused by the test"))) << error.toStdString();
  // The template was saved before, so the failed save may not take its key away; details() below
  // also depends on it.
  EXPECT_EQ(Template->DBKey(), key);
  EXPECT_EQ(details(), (QStringList{"9001 LIKE", "9003 LIKE"}));
}

QV_INSTANTIATE_ENGINE_TEST(FilterTemplates);

} // namespace
