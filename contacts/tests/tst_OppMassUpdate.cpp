// The mass update's writing on every engine: values reach every chosen
// opportunity, a status change writes one note each, contacts the user may
// not modify are left out and named, and a failure writes nothing.

#include "OppMassUpdateCore.h"
#include "QVOppFixture.h"
#include "QVOpportunity.h"

namespace
{

class OppMassUpdateTest : public QVOppEngineTest
{
protected:
  QString seats(int aOOKey)
  {
    return Scalar(QStringLiteral("SELECT RD_INT FROM QV_OPPORTUNITY_PDATA WHERE RD_PI_KEY = 82 AND RD_OO_KEY = %1")
                      .arg(aOOKey));
  }
  QString amount(int aOOKey)
  {
    return Scalar(QStringLiteral("SELECT OO_DOLLAR_DISCUSSED FROM QV_OPPORTUNITIES WHERE OO_KEY = %1").arg(aOOKey));
  }
  // The default template 71 is the one 951 and 952 are loaded with, so such a record passes by
  // 953, loaded with 72.
  static PropertyRec seatsRec(int aValue, int aTemplate = 71)
  {
    PropertyRec rec;
    rec.TemplateKey = aTemplate;
    rec.PropDefKey = 82;
    rec.PropType = pfIntegerValue;
    rec.IntValue = aValue;
    return rec;
  }
};

} // namespace

TEST_P(OppMassUpdateTest, AValueReachesEveryOpportunityOfItsTemplate)
{
  TOppMassUpdateData data(*Filler);
  ASSERT_TRUE(data.Load({{951, 71}, {952, 71}, {953, 72}}));
  data.RecordProperty(seatsRec(4));
  data.RecordProperty(seatsRec(5)); // replaces the first
  data.SetBasic(bpAmountDiscussed, 12.5);
  const TOppMassUpdateData::TResult r = data.Apply();
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Updated, 3);
  EXPECT_EQ(seats(951), QStringLiteral("5"));
  EXPECT_EQ(seats(952), QStringLiteral("5"));
  // Another template's opportunity gets no value of this page.
  EXPECT_EQ(seats(953), QStringLiteral("<none>"));
  // A basic value is not tied to a template: 953 gets 12.5 without a property row, which is why
  // Updated is 3.
  EXPECT_DOUBLE_EQ(amount(953).toDouble(), 12.5);
  // A second update applies the same values again, and changes nothing.
  EXPECT_TRUE(data.Apply().Ok);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_PDATA WHERE RD_PI_KEY = 82")),
            QStringLiteral("2"));
}

TEST_P(OppMassUpdateTest, AStatusChangeWritesOneNoteEach)
{
  TOppMassUpdateData data(*Filler);
  ASSERT_TRUE(data.Load({{951, 71}, {952, 71}}));
  data.SetBasic(bpStatus, QStringLiteral("Won"));
  THistoryNoteValues note;
  note.Subject = TOppMassUpdateData::StatusNoteSubject(QStringLiteral("Won"));
  note.Note = QStringLiteral("{\\rtf1 agreed}");
  ASSERT_TRUE(data.Apply(&note).Ok);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_OS_KEY = 72 AND OO_KEY IN (951, "
                                  "952)")),
            QStringLiteral("2"));
  // Counted for each key, since a total of two would also fit two notes on one opportunity.
  for (int key : {951, 952})
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = %1 AND "
                                    "OH_SUBJECT = 'Mass Update. Status Change to Won'")
                         .arg(key)),
              QStringLiteral("1"));
}

TEST_P(OppMassUpdateTest, ARefusedContactIsNamedAndLeftAlone)
{
  Secured(true);
  Rights->ReadOnlyRows = {QStringLiteral("QV_NAME903")};
  TOppMassUpdateData data(*Filler);
  ASSERT_TRUE(data.Load({{951, 71}, {952, 71}}));
  data.RecordProperty(seatsRec(5));
  const TOppMassUpdateData::TResult r = data.Apply();
  // A refusal is no failure: Ok stays true and Updated counts just the opportunity written.
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Updated, 1);
  EXPECT_EQ(r.Refused, QStringList{"Smith, Jas"});
  EXPECT_EQ(seats(951), QStringLiteral("5"));
  EXPECT_EQ(seats(952), QStringLiteral("<none>"));
}

TEST_P(OppMassUpdateTest, AFailureOnTheSecondLeavesBothUnchanged)
{
  TOppMassUpdateData data(*Filler);
  ASSERT_TRUE(data.Load({{951, 71}, {952, 71}}));
  data.SetBasic(bpAmountDiscussed, 7.0);
  data.RecordProperty(seatsRec(5));
  int updates = 0;
  // Returning true makes the statement fail. The && chain stops early, so the counter moves only
  // for an UPDATE that names the table: the first makes it 1 and passes, the second makes it 2 and
  // is killed.
  NewCon().SetKillHook([&updates](const QString &aSQL) {
    return aSQL.contains(QStringLiteral("QV_OPPORTUNITIES"), Qt::CaseInsensitive) &&
           aSQL.startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive) && ++updates == 2;
  });
  const TOppMassUpdateData::TResult r = data.Apply();
  NewCon().SetKillHook({});
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(updates, 2);
  for (int key : {951, 952}) {
    // The first UPDATE had already gone through, so 0 here means it was undone. An empty amount
    // also reads as 0.
    EXPECT_DOUBLE_EQ(amount(key).toDouble(), 0);
    EXPECT_EQ(seats(key), QStringLiteral("<none>"));
  }
}

QV_INSTANTIATE_ENGINE_TEST(OppMassUpdateTest);
