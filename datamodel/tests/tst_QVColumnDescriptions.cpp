// The records whose columns are described once: what a save writes from the
// description is what the row reader reads back, column for column, on
// every engine; and the description's UPDATE positions, texts and captions
// agree with the columns themselves.

#include "QVColumnCaptions.h"
#include "QVColumns.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVTextColumns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reaches the protected column taking of a record, as a save conflict
// does.
struct TTaker : TQVItem
{
  static void Take(TQVItem &aItem, int aIndex, const TQVItem &aFrom)
  {
    (aItem.*(&TTaker::TakeColumnValue))(aIndex, aFrom);
  }
};

struct TDescribedCase
{
  const char *Table;
  std::function<std::unique_ptr<TQVItem>()> Make;
};

const TDescribedCase kCases[] = {
    {"QV_NAME_LINK", [] { return std::make_unique<TQVNameLink>(); }},
    {"QV_PHONE", [] { return std::make_unique<TQVPhone>(); }},
    {"QV_ADDRESS", [] { return std::make_unique<TQVAddress>(); }},
    {"QV_EMAIL", [] { return std::make_unique<TQVEmailItem>(); }},
    {"QV_PRIMARY", [] { return std::make_unique<TQVPrimary>(); }},
    {"QV_NAME_EVENT", [] { return std::make_unique<TQVEventNameLink>(); }},
};

// A value for every value column, told apart by the column and by aRound,
// with a quote and a character outside ASCII in each text (short enough
// for the narrowest column, a phone's extension).
void fillValues(TQVItem &aItem, int aRound)
{
  const TQVWriteMode mode = aItem.WriteMode();
  aItem.SetWriteMode(wmCreation);
  int n = 0;
  for (const TQVColumnDesc &c : aItem.ColumnDescription()->Columns()) {
    ++n;
    if (c.Kind == TQVColumnKind::Text)
      c.Text(aItem) = QStringLiteral("%1'\u00e9%2").arg(aRound).arg(n);
    else if (c.Kind == TQVColumnKind::Int)
      c.Int(aItem) = aRound * 100 + n;
  }
  aItem.SetWriteMode(mode);
}

// Every described column of two records, as text, with the column's name.
QStringList columnTexts(TQVItem &aItem)
{
  QStringList texts;
  for (const TQVColumnDesc &c : aItem.ColumnDescription()->Columns()) {
    QString value;
    switch (c.Kind) {
    case TQVColumnKind::Key: value = QString::number(aItem.DBKey()); break;
    case TQVColumnKind::Owner: value = QString::number(aItem.OwnerDBKey()); break;
    case TQVColumnKind::Text: value = c.Text(aItem); break;
    case TQVColumnKind::Int: value = QString::number(c.Int(aItem)); break;
    case TQVColumnKind::Guid: value = aItem.GuidKey(); break;
    case TQVColumnKind::Stamp: value = QString::number(aItem.TimeStamp(), 'f', 5); break;
    }
    texts << QLatin1String(c.Name) + QLatin1Char('=') + value;
  }
  return texts;
}

class QVColumnDescriptionTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"), QStringLiteral("QV_ADDRESS"),
                                           QStringLiteral("QV_EMAIL"), QStringLiteral("QV_PRIMARY"),
                                           QStringLiteral("QV_NAME_EVENT")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(&Con());
    fQuery = Con().MakeQuery();
  }
  void TearDown() override
  {
    fQuery.reset();
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
  std::unique_ptr<TQVQuery> fQuery;
};

TEST_P(QVColumnDescriptionTest, EveryColumnWrittenIsReadBackAsWritten)
{
  for (const TDescribedCase &c : kCases) {
    SCOPED_TRACE(c.Table);
    std::unique_ptr<TQVItem> record = c.Make();
    record->SetFiller(fFiller.get());
    fillValues(*record, 1);
    record->SetOwnerDBKey(3);
    record->SetGuidKey(TQVGUID::GenerateControl());
    record->SetModified(true);
    ASSERT_TRUE(record->SaveToDB(fQuery.get())) << record->ExecError().toStdString();
    ASSERT_GT(record->DBKey(), 0);

    std::unique_ptr<TQVItem> back = fFiller->ReadStoredVersion(*record, fQuery.get());
    ASSERT_TRUE(back) << "the new row reads back";
    EXPECT_EQ(columnTexts(*back), columnTexts(*record)) << "the INSERT";
    EXPECT_FALSE(back->Modified()) << "a record read from its row holds no change";

    // Every UPDATE column changed, as a user (or a conflict's choice)
    // changes them: the save writes each, and the row holds them.
    std::unique_ptr<TQVItem> other = c.Make();
    fillValues(*other, 2);
    other->SetOwnerDBKey(4);
    other->SetGuidKey(TQVGUID::GenerateControl());
    back->SetFiller(fFiller.get());
    for (int i = 0; i < int(back->ColumnDescription()->UpdateNames().size()); ++i)
      TTaker::Take(*back, i, *other);
    ASSERT_TRUE(back->Modified());
    ASSERT_TRUE(back->SaveToDB(fQuery.get())) << back->ExecError().toStdString();
    std::unique_ptr<TQVItem> again = fFiller->ReadStoredVersion(*back, fQuery.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(columnTexts(*again), columnTexts(*back)) << "the UPDATE";
    const QStringList stored = columnTexts(*again);
    const QStringList taken = columnTexts(*other);
    for (int at : again->ColumnDescription()->UpdateColumns())
      EXPECT_EQ(stored[at], taken[at]) << "the other record's value";

    // The columns set only when the row is made keep what the INSERT wrote.
    for (const TQVColumnDesc &col : again->ColumnDescription()->Columns()) {
      if (col.Write == TQVColumnWrite::Insert) {
        EXPECT_EQ(col.Int(*again), col.Int(*record)) << col.Name;
      }
    }
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVColumnDescriptionTest);

// Without a database: the positions a conflict names are the UPDATE's, the
// texts checked before a save are the text columns, and each caption is
// the description's.
TEST(QVColumnDescription, UpdatePositionsTextsAndCaptionsFollowTheDescription)
{
  for (const TDescribedCase &c : kCases) {
    SCOPED_TRACE(c.Table);
    std::unique_ptr<TQVItem> record = c.Make();
    std::unique_ptr<TQVItem> other = c.Make();
    fillValues(*other, 2);
    other->SetOwnerDBKey(4);
    other->SetGuidKey(QStringLiteral("G"));
    const TQVRecordColumns &columns = *record->ColumnDescription();
    ASSERT_EQ(columns.Table(), QLatin1String(c.Table));
    ASSERT_FALSE(columns.KeyColumn().isEmpty());
    ASSERT_FALSE(columns.StampColumn().isEmpty());
    EXPECT_FALSE(columns.UpdateNames().contains(columns.KeyColumn()));
    EXPECT_FALSE(columns.UpdateNames().contains(columns.StampColumn()));

    // Taking one position changes that column and no other.
    for (int i = 0; i < int(columns.UpdateNames().size()); ++i) {
      SCOPED_TRACE(columns.UpdateNames()[i].toStdString());
      std::unique_ptr<TQVItem> fresh = c.Make();
      const QStringList before = columnTexts(*fresh);
      TTaker::Take(*fresh, i, *other);
      const QStringList after = columnTexts(*fresh);
      const QStringList from = columnTexts(*other);
      const int at = columns.UpdateColumns()[size_t(i)];
      EXPECT_EQ(after[at], from[at]);
      for (int k = 0; k < after.size(); ++k) {
        if (k != at) {
          EXPECT_EQ(after[k], before[k]);
        }
      }
    }

    TQVTextColumns texts;
    record->TextColumns(texts);
    QStringList textNames;
    for (const TQVTextColumns::Entry &e : texts.Entries()) {
      EXPECT_EQ(e.Table, columns.Table());
      textNames << e.Column;
    }
    QStringList described;
    for (const TQVColumnDesc &col : columns.Columns())
      if (col.Kind == TQVColumnKind::Text)
        described << QLatin1String(col.Name);
    EXPECT_EQ(textNames, described);

    for (const TQVColumnDesc &col : columns.Columns()) {
      const TQVColumnCaption *caption = QVFindColumnCaption(columns.Table(), QLatin1String(col.Name));
      if (col.WordCode == 0 && !col.BuiltIn) {
        EXPECT_EQ(caption, nullptr) << col.Name;
        continue;
      }
      ASSERT_NE(caption, nullptr) << col.Name;
      EXPECT_EQ(caption->WordCode, col.WordCode);
    }
  }
}

} // namespace
