// The bulk writer of the opportunity import on every engine: the rows it
// writes hold what a record save writes, value for value, and a key that
// another writer took meanwhile is passed over.

#include "OppBulkWriter.h"
#include "QVOppFixture.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVTextColumns.h"

namespace
{

class OppBulkWriterTest : public QVOppEngineTest
{
protected:
  struct TCase
  {
    const char *Name;
    int Template;
    const char *Status; // nullptr: none set
    double Discussed, Closed;
    TDateTime Estimate;
    const char *Submitter;
    // Remark (text) and Seats (integer); "" and -1 keep no value.
    const char *Remark;
    int Seats;
  };

  // One new opportunity of contact 904 as the import builds it.
  std::unique_ptr<TQVOpp> make(const TCase &aCase)
  {
    auto opp = std::make_unique<TQVOpp>();
    opp->SetOwnerDBKey(904);
    opp->SetOppTemplateKey(aCase.Template);
    if (aCase.Status)
      opp->SetStatus(QString::fromUtf8(aCase.Status), Filler->OpportunityManager()->OppStatusList());
    opp->SetDollarsDiscussed(aCase.Discussed);
    opp->SetDollarsClosed(aCase.Closed);
    opp->SetEstimatedCompletionDate(aCase.Estimate);
    opp->SetSubmittedBy(QString::fromUtf8(aCase.Submitter));
    const auto value = [&opp](int aPIKey) {
      TQVProperty *v = opp->Properties()->New();
      v->SetPropDefKey(aPIKey);
      return v;
    };
    if (*aCase.Remark)
      value(81)->SetStringValue(QString::fromUtf8(aCase.Remark));
    if (aCase.Seats != -1)
      value(82)->SetIntegerValue(aCase.Seats);
    return opp;
  }

  // A stored opportunity with its values, the columns every save fills
  // from the record (not the server's clock, not the key or control).
  QString stored(int aOOKey, bool aStatusTimeToo)
  {
    const QString k = QString::number(aOOKey);
    QStringList cols{QStringLiteral("OO_NA_KEY"),          QStringLiteral("OO_OT_KEY"),
                     QStringLiteral("OO_OS_KEY"),          QStringLiteral("OO_SUBMITTED_BY"),
                     QStringLiteral("OO_STATUS"),          QStringLiteral("OO_DOLLAR_DISCUSSED"),
                     QStringLiteral("OO_DOLLAR_CLOSED"),   QStringLiteral("OO_SUBMITTED_BY_EMAIL"),
                     QStringLiteral("OO_EST_DATE")};
    if (aStatusTimeToo)
      cols << QStringLiteral("OO_STATUS_CHANGED");
    QStringList out;
    for (const QString &c : cols)
      out << c + QLatin1Char('=') + Scalar(QStringLiteral("SELECT ") + c + QStringLiteral(" FROM QV_OPPORTUNITIES "
                                                                                          "WHERE OO_KEY = ") + k);
    for (const char *c : {"RD_PI_KEY", "RD_DATE", "RD_FLOAT", "RD_INT", "RD_VARCHAR"})
      out << QLatin1String(c) + QLatin1Char('=') +
                 Column(QStringLiteral("SELECT %1 FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY = %2 ORDER BY RD_PI_KEY")
                            .arg(QLatin1String(c), k))
                     .join(QLatin1Char(';'));
    return out.join(QLatin1Char('\n'));
  }
  int count(const QString &aSQL) { return Scalar(aSQL).toInt(); }
};

} // namespace

TEST_P(OppBulkWriterTest, RowsHoldWhatARecordSaveWrites)
{
  const TDateTime est = QVDateTime::FromQDateTime(QDateTime(QDate(2027, 3, 15), QTime(0, 0)));
  const TDateTime lateEst = QVDateTime::FromQDateTime(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)));
  const TCase cases[] = {
      {"plain", 71, "Won", 1200.5, 0, est, "anna", "Kick-off, phase 1", 12},
      // Fifteen digits and more, negative, tiny: the literal's rounding.
      {"long numbers", 71, "Open", 1234567.891234567891, -0.1 - 0.2, lateEst, "anna", "x", 0},
      {"tiny", 71, "Open", 1e-300, 9.87654321e15, est, "anna", "", 7},
      // Exactly halfway at the fifteenth digit: rounded as the literal is.
      {"halfway", 71, "Open", 123456789012345.5, 100000000000000.5, est, "anna", "", -1},
      // No status: its time is the record's own, not the server's.
      {"no status, no date, no values", 72, nullptr, 0, 0, 0, "", "", -1},
      {"quotes and letters", 72, "Lost", 1, 2, est, "O'Hara \"Zoë\"", "Дмитрий's; \\ %1 ?", -1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TQVOpp> viaRecord = make(c), viaBulk = make(c);
    ASSERT_TRUE(Filler->SaveItem(viaRecord.get())) << viaRecord->ExecError().toStdString();
    TQVADOConnection &con = NewCon();
    ASSERT_TRUE(con.BeginTrans());
    TOppBulkWriter writer(&con);
    QString error;
    ASSERT_TRUE(writer.Write(*viaBulk, error)) << error.toStdString();
    ASSERT_TRUE(con.CommitTrans());
    writer.KeepKeyHints();
    ASSERT_GT(viaBulk->DBKey(), viaRecord->DBKey());
    EXPECT_FALSE(viaBulk->Modified());
    EXPECT_EQ(stored(viaBulk->DBKey(), !c.Status).toStdString(), stored(viaRecord->DBKey(), !c.Status).toStdString());
    // The next record save goes on from the writer's keys.
    std::unique_ptr<TQVOpp> after = make(c);
    ASSERT_TRUE(Filler->SaveItem(after.get())) << after->ExecError().toStdString();
    EXPECT_EQ(after->DBKey(), viaBulk->DBKey() + 1);
  }
}

TEST_P(OppBulkWriterTest, AKeyTakenMeanwhileIsPassedOverAndATooLongTextWritesNothing)
{
  TQVADOConnection &con = NewCon();
  ASSERT_TRUE(con.BeginTrans());
  TOppBulkWriter writer(&con);
  QString error;
  const TCase c{"taken", 71, "Open", 5, 0, 0, "anna", "r", 3};
  std::unique_ptr<TQVOpp> first = make(c), second = make(c);
  ASSERT_TRUE(writer.Write(*first, error)) << error.toStdString();
  // Another writer takes the next two keys of both tables.
  const int k = first->DBKey();
  auto max = con.ExecuteSQL(QStringLiteral("SELECT MAX(RD_KEY) FROM QV_OPPORTUNITY_PDATA"));
  ASSERT_TRUE(max->ExecSuccess && max->DataSet()->First());
  const int v = max->DataSet()->Field(0).AsInteger();
  QVTestExec(con, {QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                  "OO_STATUS, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, OO_CONTROL) VALUES (%1, 901, 71, "
                                  "'bob', 'Open', 0, 0, 'other%1'), (%2, 901, 71, 'bob', 'Open', 0, 0, 'other%2')")
                       .arg(k + 1)
                       .arg(k + 2),
                   QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_INT, RD_CONTROL) "
                                  "VALUES (%1, %2, 82, 1, 'otherv%1')")
                       .arg(v + 1)
                       .arg(k + 1)});
  ASSERT_TRUE(writer.Write(*second, error)) << error.toStdString();
  EXPECT_GT(second->DBKey(), k + 2) << "the taken keys are passed over";
  // A text longer than its column is refused before anything is written.
  const int limit = QVColumnLimit(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_SUBMITTED_BY"));
  if (limit > 0) {
    std::unique_ptr<TQVOpp> tooLong = make(c);
    tooLong->SetSubmittedBy(QString(limit + 1, QLatin1Char('n')));
    EXPECT_FALSE(writer.Write(*tooLong, error));
    EXPECT_TRUE(error.contains(QStringLiteral("OO_SUBMITTED_BY"))) << error.toStdString();
    EXPECT_EQ(tooLong->DBKey(), -1);
  }
  ASSERT_TRUE(con.CommitTrans());
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITIES WHERE OO_KEY IN (%1, %2, %3, %4)")
                      .arg(k)
                      .arg(k + 1)
                      .arg(k + 2)
                      .arg(second->DBKey())),
            4);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY IN (%1, %2)")
                      .arg(k)
                      .arg(second->DBKey())),
            4);
}

QV_INSTANTIATE_ENGINE_TEST(OppBulkWriterTest);
