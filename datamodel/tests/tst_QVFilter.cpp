/*
 * Checks saved filters, filter templates with their fields and details, the operator captions and
 * the hook for the contact picker. The in-memory tests cover lookups, texts and copying; the
 * engine tests save objects and compare the columns. A template is saved first, since its key goes
 * into the detail rows, and saving a field also writes the detail that ties it to the template.
 * Reading goes the other way: an object with just a key and a filler fetches its fields or
 * property definitions when asked. The opportunity classes follow the same pattern on tables of
 * their own.
 */
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// ---------------------------------------------------------------------------
// In memory

TEST(QVFilterList, NamesAsListAndAsTextFollowTheListAsItIsNow)
{
  TQVFilterList list;
  EXPECT_EQ(list.FilterLst(), QString());
  list.New()->SetDescription(QStringLiteral("Open deals"));
  list.New()->SetDescription(QStringLiteral("Berlin"));
  EXPECT_EQ(list.FilterDescList(), QStringList({QStringLiteral("Open deals"), QStringLiteral("Berlin")}));
  // Each name ends with a line break, the last one too, while an empty list gives an empty text.
  EXPECT_EQ(list.FilterLst(), QStringLiteral("Open deals\r\nBerlin\r\n"));
  list.Delete(0);
  // The deleted filter is gone from the text at once, without a save, and "Berlin" moves up to
  // index 0, where the lookup below expects it.
  EXPECT_EQ(list.FilterLst(), QStringLiteral("Berlin\r\n"));
  EXPECT_EQ(list.FilterByName(QStringLiteral("BERLIN")), list.GetFilter(0));
  EXPECT_EQ(list.FilterByName(QStringLiteral("Bonn")), nullptr);
}

TEST(QVFilterTemplateList, FindsByExactName)
{
  TQVFilterTemplateList list;
  TQVFilterTemplate *t = list.New();
  t->SetName(QStringLiteral("Sales"));
  EXPECT_EQ(list.FilterTemplateByName(QStringLiteral("Sales")), t);
  // Unlike the lookup of filters by name, this one respects case.
  EXPECT_EQ(list.FilterTemplateByName(QStringLiteral("sales")), nullptr);
}

TEST(QVFilterOperator, CaptionsOfStoredOperators)
{
  // Pairs of stored operator and expected caption. The last two rows pin the fallback: a
  // lower-case or empty operator is not recognised and gets the same caption as LIKE.
  const std::pair<const char *, const char *> cases[] = {
      {"EQ", "is equal to ="},
      {"LIKE", "contains []"},
      {"GTE", "is greater than or equal to >="},
      {"LTE", "is less than or equal to <="},
      {"BETWEEN", "is between date (...)"},
      {"AFTER", "is on or after date >="},
      {"BEFORE", "is before or on date <="},
      {"eq", "contains []"},
      {"", "contains []"},
  };
  for (const auto &[op, caption] : cases) {
    // All cases share one check, so the trace tells which operator failed.
    SCOPED_TRACE(op);
    EXPECT_EQ(QVFilterOperatorCaption(QString::fromLatin1(op)), QString::fromLatin1(caption));
  }
}

TEST(QVFilterField, AssignTakesTypeAndAliasWithoutMarkingAChange)
{
  TQVFilterField source;
  source.SetFieldName(QStringLiteral("CO_LNAME"));
  source.SetFieldType(QStringLiteral("STRING"));
  source.SetFieldAlias(QStringLiteral("Last Name"));
  // Cleared so that the last check shows that Assign itself leaves no change mark.
  source.SetModified(false);
  TQVFilterField copy;
  copy.Assign(source);
  EXPECT_EQ(copy.FieldName(), QStringLiteral("CO_LNAME"));
  EXPECT_EQ(copy.FieldType(), QStringLiteral("STRING"));
  EXPECT_EQ(copy.FieldAlias(), QStringLiteral("Last Name"));
  EXPECT_FALSE(copy.Modified());
}

// The contact picker belongs to the windows; the data layer only asks.
class TFakePicker : public IQVContactPicker
{
public:
  bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight) override
  {
    Kind = aContactKind;
    CheckModify = aCheckModifyRight;
    // Leaves before the key is written, as a cancelled choice must not alter the key of the
    // caller.
    if (!Accept)
      return false;
    // Differs from the 7 the test starts with, so it is clear that the picker wrote it.
    aContactKey = 42;
    return true;
  }
  bool Accept = true;
  int Kind = 0;
  bool CheckModify = false;
};

TEST(QVContactPicker, AsksTheInstalledPickerAndKeepsTheKeyOnCancel)
{
  int key = 7;
  // With no picker installed the answer is false and the key stays as it was.
  EXPECT_FALSE(PickContact(key, pckPersons, false));
  EXPECT_EQ(key, 7);

  TFakePicker picker;
  // The installed picker is a local object, so it has to be taken out again before the test ends.
  QVSetContactPicker(&picker);
  EXPECT_TRUE(PickContact(key, pckCompanies, true));
  EXPECT_EQ(key, 42);
  EXPECT_EQ(picker.Kind, pckCompanies);
  EXPECT_TRUE(picker.CheckModify);

  picker.Accept = false;
  key = 7;
  EXPECT_FALSE(PickContact(key, pckAllContacts, false));
  EXPECT_EQ(key, 7);
  // The checks above are EXPECT and not ASSERT, so this line is reached even after a failure and
  // no pointer to the dead picker stays behind.
  QVSetContactPicker(nullptr);
}

// ---------------------------------------------------------------------------
// On every engine

class QVFilterEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Templates, fields and details exist twice, for contacts and for opportunities; QV_PID holds
    // the property definitions that details refer to by key.
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_FILTER"), QStringLiteral("QV_FILTER_TEMPLATE"), QStringLiteral("QV_FILTER_FIELD"),
                QStringLiteral("QV_FILTER_DETAIL"), QStringLiteral("QV_FILTER_PROPERTY_DETAIL"),
                QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_FILTER_FIELD"),
                QStringLiteral("QV_OPPORTUNITY_FILTER_DETAIL"), QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL"),
                QStringLiteral("QV_PID")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }
  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVFilterEngineTest, SavedFilterKeepsItsTextsExactlyAndUpdatesInPlace)
{
  TQVFilterList list;
  TQVFilter *f = list.New();
  // Both kinds of quotes and a backslash, which some SQL dialects treat as an escape inside a
  // text.
  f->SetDescription(QStringLiteral("O'Brien's \"best\" \\ clients"));
  f->SetFilterType(qvftPhoneAddr);
  f->SetFilterOutput(qvfoOpps);
  f->SetPrivateFlag(QVFilterPrivate);
  f->SetCreator(QStringLiteral("anna"));
  f->SetEnglish(QStringLiteral("Last name is 'O''Neil'"));
  // This text is itself SQL with doubled quotes. They must be stored doubled, as they stand, and
  // not be reduced to one.
  f->SetSqlText(QStringLiteral("FROM QV_CONTACT WHERE CO_LNAME = 'O''Neil' AND CO_FNAME LIKE 'a\\%'"));
  f->SetSqlData(QStringLiteral("row1|CO_LNAME|EQ|O'Neil\r\nrow2"));
  ASSERT_TRUE(list.SaveToDB(Q())) << f->ExecError().toStdString();
  EXPECT_EQ(f->DBKey(), 1);
  EXPECT_GT(f->TimeStamp(), 0) << "the server's time stamp is read back";

  const QStringList row = Row(Con(), QStringLiteral("SELECT FI_DESCRIPTION, FI_TYPE, FI_OUTPUT, FI_SQLTEXT, "
                                                     "FI_SQLDATA, FI_ENGLISH, FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL "
                                                     "FROM QV_FILTER WHERE FI_KEY = 1"));
  // Type, output and private flag are stored as numbers, here 1 for each of them.
  EXPECT_EQ(row, QStringList({f->Description(), QStringLiteral("1"), QStringLiteral("1"), f->SqlText(), f->SqlData(),
                              f->English(), QStringLiteral("anna"), QStringLiteral("1"), f->GuidKey()}));

  // The object already has its key, so the save must update: the count stays 1 and only the name
  // is new.
  f->SetDescription(QStringLiteral("Renamed"));
  ASSERT_TRUE(list.SaveToDB(Q())) << f->ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER")), 1);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT FI_DESCRIPTION FROM QV_FILTER WHERE FI_KEY = 1")),
            QStringLiteral("Renamed"));

  list.Delete(0);
  ASSERT_TRUE(list.SaveToDB(Q()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER")), 0);
}

TEST_P(QVFilterEngineTest, FieldWritesItselfAndItsDetailWithTheFieldKey)
{
  TQVFilterTemplate tmpl;
  tmpl.SetName(QStringLiteral("Sales"));
  // Saved first because the detail below needs the template key.
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();

  TQVFilterField *field = tmpl.Fields()->New();
  field->SetFieldName(QStringLiteral("CO_LNAME"));
  field->SetFieldType(QVFilterFieldType::String);
  field->SetFieldAlias(QStringLiteral("Last Name"));
  // Pins the exact text of the insert, with VALUES right behind the bracket. Building it twice
  // before the save uses up no further key: the row below still has key 1.
  EXPECT_FALSE(field->MakeSQL(Q()).contains(QStringLiteral(") VALUES"))) << "no blank before VALUES";
  EXPECT_TRUE(field->MakeSQL(Q()).contains(QStringLiteral("FF_FIELD_ALIAS)VALUES (")));
  // Only the template key is set by hand. The field has no row yet, so saving it must pass its new
  // key on to the detail, as FD_FF_KEY shows.
  field->FilterDetail()->SetTemplateKey(tmpl.DBKey());
  field->FilterDetail()->SetQVOperator(QVFilterOperator::Equal);
  ASSERT_TRUE(field->SaveToDB(Q())) << field->ExecError().toStdString();

  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS FROM QV_FILTER_FIELD")),
            QStringList({QStringLiteral("1"), QStringLiteral("CO_LNAME"), QStringLiteral("STRING"),
                         QStringLiteral("Last Name")}));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT FD_FT_KEY, FD_FF_KEY, FD_OPERATOR FROM QV_FILTER_DETAIL")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("EQ")}));

  // A stored template reads its fields through its filler on first use.
  TQVDBDataFiller filler(&Con());
  TQVFilterTemplate stored;
  // Stands for a template that is already stored: the key is set in wmCreation, then the mode goes
  // back to wmLocal. No name is loaded, the key and the filler are enough for reading the fields.
  stored.SetWriteMode(wmCreation);
  stored.SetDBKey(tmpl.DBKey());
  stored.SetWriteMode(wmLocal);
  stored.SetFiller(&filler);
  // Asserted, because the next line reads the item at index 0.
  ASSERT_EQ(stored.Fields()->Count(), 1);
  EXPECT_EQ(stored.Fields()->GetFilterField(0)->FieldAlias(), QStringLiteral("Last Name"));
}

TEST_P(QVFilterEngineTest, TemplateDeleteTakesItsDetailsAndLeavesTheSharedFields)
{
  TQVFilterTemplate tmpl;
  tmpl.SetName(QStringLiteral("Sales"));
  ASSERT_TRUE(tmpl.SaveToDB(Q()));
  TQVFilterField *field = tmpl.Fields()->New();
  field->SetFieldName(QStringLiteral("CO_CITY"));
  field->FilterDetail()->SetTemplateKey(tmpl.DBKey());
  field->FilterDetail()->SetQVOperator(QVFilterOperator::Like);
  ASSERT_TRUE(field->SaveToDB(Q()));
  // The definition is put in with plain SQL; the detail below refers to it by key 9.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) "
                                    "VALUES (9, 'Revenue', 4, 1, 'PID-9')")});
  // This detail links a property to the template, where the detail of a field links a field; it is
  // saved on its own.
  TQVFilterPropertyDetail prop;
  prop.SetPropertyKey(9);
  prop.SetTemplateKey(tmpl.DBKey());
  prop.SetQVOperator(QVFilterOperator::GreaterOrEqual);
  ASSERT_TRUE(prop.SaveToDB(Q())) << prop.ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT FP_PI_KEY, FP_FT_KEY, FP_OPERATOR FROM QV_FILTER_PROPERTY_DETAIL")),
            QStringList({QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("GTE")}));

  // A stored template reads its definitions through its filler.
  TQVDBDataFiller filler(&Con());
  TQVFilterTemplate stored;
  stored.SetWriteMode(wmCreation);
  stored.SetDBKey(tmpl.DBKey());
  stored.SetWriteMode(wmLocal);
  stored.SetFiller(&filler);
  ASSERT_EQ(stored.PropDefs()->Count(), 1);
  // The name stands in QV_PID and not in the detail row, so reading it proves that the link by key
  // was followed.
  EXPECT_EQ(stored.PropDefs()->GetPropDef(0)->Name(), QStringLiteral("Revenue"));

  // A rename touches only the template's own row.
  tmpl.SetName(QStringLiteral("Sales 2"));
  ASSERT_TRUE(tmpl.SaveToDB(Q()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT FT_NAME FROM QV_FILTER_TEMPLATE")), QStringLiteral("Sales 2"));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_DETAIL")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_PROPERTY_DETAIL")), 1);

  // One save has to clear three tables: the template and both kinds of details. The field row
  // stays, because it is tied to the template only through the detail.
  tmpl.Delete();
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_TEMPLATE")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_DETAIL")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_PROPERTY_DETAIL")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_FILTER_FIELD")), 1);
}

TEST_P(QVFilterEngineTest, OpportunityTemplateNameIsAQuotedText)
{
  TQVOppFilterTemplate tmpl;
  // If the quote ended the text early, the rest could run as a statement of its own. The name must
  // come back whole, and the field table named in it is written to right afterwards.
  tmpl.SetName(QStringLiteral("Won't close); DROP TABLE QV_OPPORTUNITY_FILTER_FIELD; --"));
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT OF_NAME FROM QV_OPPORTUNITY_FILTER_TEMPLATE")), tmpl.Name());

  TQVOppFilterField *field = tmpl.Fields()->New();
  field->SetFieldName(QStringLiteral("OO_STATUS_CHANGED"));
  field->SetFieldType(QVFilterFieldType::Date);
  field->SetFieldAlias(QStringLiteral("Opportunity Status Changed Date"));
  // The detail again gets just the template key; OI_OU_KEY below shows that the key of the field
  // was filled in by the save.
  field->OppFilterDetail()->SetTemplateKey(tmpl.DBKey());
  field->OppFilterDetail()->SetQVOperator(QVFilterOperator::Between);
  ASSERT_TRUE(field->SaveToDB(Q())) << field->ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OI_OF_KEY, OI_OU_KEY, OI_OPERATOR FROM QV_OPPORTUNITY_FILTER_DETAIL")),
            QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("BETWEEN")}));

  // Same rule as for contact templates: the detail goes with the template, the field stays.
  tmpl.Delete();
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_FILTER_DETAIL")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_FILTER_FIELD")), 1);
}

QV_INSTANTIATE_ENGINE_TEST(QVFilterEngineTest);

} // namespace
