/*
 * Opens the options dialog against an in-memory registry hive and checks that its property frames
 * show the keys stored there, and that a toggled row reaches the hive only through SaveOptions.
 * The dialogs and readers of the test live in separate scopes and pass their state on through that
 * hive. The property keys come from the opened database, so the fixture opens it before anything
 * else.
 */
#include "PropVSFrame.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVOptions.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <QTreeWidget>

namespace {

class QVOptionsPropertyPages : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is tested
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().CurrentDBName = QStringLiteral("Sales");
  }
  void TearDown() override
  {
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  QString keyOf(const char *aName)
  {
    // The name must be a defined property, because the lookup result is dereferenced directly.
    return QString::number(Module->DataFiller()->PropertyManager()->PropDefByName(QLatin1String(aName))->DBKey());
  }
  static QTreeWidgetItem *field(TfrmPropVSFrame *aFrame, const char *aName)
  {
    // The search descends into nested rows. A null result is how the test proves that a field is
    // absent.
    const auto hits = aFrame->tlPropFields->findItems(QLatin1String(aName), Qt::MatchExactly | Qt::MatchRecursive,
                                                      TfrmPropVSFrame::tlcPropFieldDesc);
    return hits.isEmpty() ? nullptr : hits.first();
  }
};

TEST_P(QVOptionsPropertyPages, TheFramesShowTheStoredKeysAndOnlySaveWritesTheirChoice)
{
  const QString title = keyOf("Title"), president = keyOf("President");
  {
    TQVRegRdr rdr;
    rdr.SetQAPersonProperties({title});
  }
  {
    TfrmQVOptions dlg;
    dlg.OpenAt(QStringLiteral("Quick Add"), QStringLiteral("Properties"));
    EXPECT_EQ(TfrmPropVSFrame::CheckText(field(dlg.fQAPersonProps, "Title")), QStringLiteral("True"));
    // Company fields are not on the person frame, and the reverse.
    EXPECT_EQ(field(dlg.fQAPersonProps, "President"), nullptr);
    ASSERT_NE(field(dlg.fQACompanyProps, "President"), nullptr);
    // The dialog is not shown yet, so isVisible would be false in any case; isVisibleTo ignores
    // that.
    EXPECT_FALSE(dlg.fQAPersonProps->pnlSearchMode->isVisibleTo(&dlg));
    // The extended view's contact frame lists every field by name.
    EXPECT_EQ(dlg.fEVContactProps->SearchMode(), 0);
    EXPECT_NE(field(dlg.fEVContactProps, "President"), nullptr);
    dlg.fQACompanyProps->ToggleRow(field(dlg.fQACompanyProps, "President"));
    dlg.resize(820, 560);
    dlg.show();
    dlg.grab().save(QStringLiteral("/tmp/qv_options_qa_properties.png"));
    dlg.OpenAt(QStringLiteral("Extended View"), QStringLiteral("Opportunities"));
    dlg.grab().save(QStringLiteral("/tmp/qv_options_ev_opportunities.png"));
    dlg.reject();
  }
  {
    TQVRegRdr rdr;
    EXPECT_TRUE(rdr.QACompanyProperties().isEmpty());
  }
  {
    TfrmQVOptions dlg;
    EXPECT_EQ(TfrmPropVSFrame::CheckText(field(dlg.fQACompanyProps, "President")), QString());
    // Saving has to write an addition and a removal: the company list goes from empty to
    // President, the person list from Title to empty.
    dlg.fQACompanyProps->ToggleRow(field(dlg.fQACompanyProps, "President"));
    dlg.fQAPersonProps->ToggleRow(field(dlg.fQAPersonProps, "Title"));
    ASSERT_TRUE(dlg.SaveOptions());
    dlg.accept();
  }
  TQVRegRdr rdr;
  EXPECT_EQ(rdr.QACompanyProperties(), QStringList{president});
  EXPECT_TRUE(rdr.QAPersonProperties().isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(QVOptionsPropertyPages);

} // namespace
