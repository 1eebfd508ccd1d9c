/*
 * Checks the saving of property fields and their placing on tabs. The fixture opens the datamodule
 * and offers helpers that create a field or a person tab through the same calls the tests examine.
 * Fields are saved one by one with their name, view and type checked; tabs are changed in memory
 * by linking, moving and deleting, and reach the tables when the tabs are saved. The results are
 * read back by SQL and compared with the manager's objects.
 */
#include "PropertyTabs.h"

#include "AdminTestSupport.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"

#include <gtest/gtest.h>

namespace {

class PropertyTabs : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    Filler = Module->DataFiller();
    Manager = Filler->PropertyManager();
  }
  // An empty GUID in the call to Save asks for a new field, while an existing field's GUID changes
  // that one. The result stays null if the save fails, so callers that use the pointer assert it
  // first.
  TQVPropDef *field(const char *aName, TQVFieldInfo::TView aView = TQVFieldInfo::fvEdit)
  {
    TQVFieldInfo::TValues v;
    v.Name = QString::fromLatin1(aName);
    v.View = aView;
    v.TypeText = QStringLiteral("Alphanumeric");
    QString error;
    TQVPropDef *def = nullptr;
    EXPECT_TRUE(TQVFieldInfo::Save(Filler, QString(), v, error, &def)) << error.toStdString();
    return def;
  }
  // Looks at the first person tab alone and takes it if the name fits; otherwise a new tab is
  // made. It is not written to the database until a test saves the tabs.
  TQVTab *personTab(const char *aName)
  {
    TQVTab *tab = Manager->PersonTabs()->GetTab(0);
    if (!tab || tab->Name() != QLatin1String(aName)) {
      tab = static_cast<TQVTab *>(Manager->PersonTabs()->NewItem());
      tab->SetName(QString::fromLatin1(aName));
      tab->SetTabType(ctPerson);
      tab->SetOrder(Manager->PersonTabs()->Count());
    }
    return tab;
  }
  QStringList column(const QString &aSQL)
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString();
    return values;
  }
  TQVDBDataFiller *Filler = nullptr;
  TQVPropertyManager *Manager = nullptr;
};

TEST_P(PropertyTabs, FieldNamesAndTypesAreChecked)
{
  TQVPropDef *birthday = field("Birthday", TQVFieldInfo::fvDate);
  ASSERT_TRUE(birthday);
  // The date view decides the type: field() passes "Alphanumeric" along with it, and the field
  // still becomes ptDate.
  EXPECT_EQ(birthday->PropType(), ptDate);
  // The base values carry the name in lower case, which serves the first case as it is. The other
  // cases copy them in a lambda and change the copy, so no case affects the next.
  TQVFieldInfo::TValues v;
  v.Name = QStringLiteral("birthday");
  v.View = TQVFieldInfo::fvEdit;
  v.TypeText = QStringLiteral("Alphanumeric");
  // "birthday" without a GUID is refused because "Birthday" exists, letter case aside. "Birthday"
  // with that field's own GUID is accepted, so the name check has to leave out the field being
  // edited.
  struct Case
  {
    const char *What;
    QString Guid;
    TQVFieldInfo::TValues Values;
    const char *ErrorStart; // empty: saved
  } cases[] = {
      {"another case of a name", QString(), v, "There is already a property field named \"birthday\""},
      {"its own name", birthday->GuidKey(), [&] { auto w = v; w.Name = "Birthday"; w.View = TQVFieldInfo::fvDate; return w; }(), ""},
      {"no type", QString(), [&] { auto w = v; w.Name = "Shoe"; w.TypeText.clear(); return w; }(),
       "The Property Field View and Property Field Type are required"},
      {"no view", birthday->GuidKey(), [&] { auto w = v; w.Name = "Birthday"; w.View = TQVFieldInfo::fvNone; return w; }(),
       "The Property Field View and Property Field Type are required"},
      {"linked", QString(), [&] { auto w = v; w.Name = "Partner"; w.View = TQVFieldInfo::fvLinked; w.SubChoice = 2; w.TypeText.clear(); return w; }(), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    QString error;
    TQVPropDef *saved = nullptr;
    // An empty ErrorStart means that the save must succeed; otherwise it must fail. The error is
    // compared by its beginning, so the rest of the message may vary.
    EXPECT_EQ(TQVFieldInfo::Save(Filler, c.Guid, c.Values, error, &saved), *c.ErrorStart == '\0');
    if (*c.ErrorStart == '\0')
      EXPECT_EQ(error, QString());
    else
      EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.ErrorStart))) << error.toStdString();
  }
  TQVPropDef *partner = Manager->PropDefByName(QStringLiteral("Partner"));
  ASSERT_TRUE(partner);
  EXPECT_EQ(partner->PropType(), ptInteger);
  // The linked view with SubChoice 2 gives view 32 and an integer type, although no type text was
  // passed. The same missing type is refused for an edit view.
  EXPECT_EQ(partner->View(), 32);
  EXPECT_EQ(column(QStringLiteral("select PI_TYPE from QV_PID where PI_NAME = 'Partner'")), QStringList{"2"});
}

TEST_P(PropertyTabs, AFailedFieldSaveIsReported)
{
  // The value goes into SQL as written, so a text needs its own quotes here.
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_PID"), QStringLiteral("PI_NAME"), QStringLiteral("'Refused'"));
  TQVFieldInfo::TValues v;
  v.Name = QStringLiteral("Refused");
  v.View = TQVFieldInfo::fvEdit;
  v.TypeText = QStringLiteral("Whole Number");
  QString error;
  EXPECT_FALSE(TQVFieldInfo::Save(Filler, QString(), v, error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("The property field \"Refused\" could not be saved"))) << error.toStdString();
  // After the refused insert the new definition may not stay in the manager, where it would look
  // like a saved field.
  EXPECT_EQ(Manager->PropDefByName(QStringLiteral("Refused")), nullptr);
}

TEST_P(PropertyTabs, LinksTakeTheirPlaceAndDeletedFieldsLeaveTheTab)
{
  TQVTab *tab = personTab("Private");
  TQVPropDef *defs[] = {field("A"), field("B"), field("C"), field("D")};
  // Three fields are linked and saved first, so that the fourth link joins a tab that already has
  // stored links.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(TQVPropertyTabs::LinkField(Filler, tab, defs[i]));
  QString error;
  ASSERT_TRUE(TQVPropertyTabs::Save(Filler, error)) << error.toStdString();
  TQVPTabPIDLink *fourth = TQVPropertyTabs::LinkField(Filler, tab, defs[3]);
  ASSERT_TRUE(fourth);
  // The first three links have orders 0, 1 and 2, so the next one gets 3.
  EXPECT_EQ(fourth->Order(), 3);
  EXPECT_EQ(TQVPropertyTabs::LinkField(Filler, tab, defs[3]), nullptr); // already shown

  // Moving position 3 by -3 turns A, B, C, D into D, A, B, C. The first link cannot move further
  // up, and the next call must say so by returning false.
  ASSERT_TRUE(TQVPropertyTabs::MoveLink(Filler, tab, 3, -3));
  EXPECT_FALSE(TQVPropertyTabs::MoveLink(Filler, tab, 0, -1));
  // The field is deleted from the definitions and not from the tab. Its link has to go with it,
  // which leaves D, A, C in the moved order.
  Manager->PropDefs()->DeleteByGUID(defs[1]->GuidKey()); // B
  ASSERT_TRUE(TQVPropertyTabs::Save(Filler, error)) << error.toStdString();
  // The rows are compared by their sequence; a gap in PP_ORDER where B was would not matter here.
  EXPECT_EQ(column(QStringLiteral("select PI_NAME from QV_PTAB_PID, QV_PID, QV_PTAB where PP_PI_KEY = PI_KEY and PP_PT_KEY = PT_KEY and "
                                   "PT_NAME = 'Private' order by PP_ORDER")),
            (QStringList{"D", "A", "C"}));
}

QV_INSTANTIATE_ENGINE_TEST(PropertyTabs);

} // namespace
