/*
 * Checks the rules for setting up opportunities: the choice of statuses, the preview colours, the
 * removal of a status and the saving of templates with their tabs. Two plain tests call static
 * rules with tables of cases. The live fixture works on the status list the datamodule loads,
 * saves through the data filler and compares the tables by SQL. Where a save is refused, the tests
 * look for the former rows to show that it was undone as a whole.
 */
#include "OppSetup.h"

#include "AdminTestSupport.h"

#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"

#include <gtest/gtest.h>

namespace {

// An empty result means the choice may be saved. Two empty values give two messages, the initial
// status first, and are not reported as being the same. "Open" and "open" count as one status, so
// the comparison ignores letter case.
TEST(OppSetupRules, AStatusSaveNeedsTwoDifferentStatuses)
{
  const struct
  {
    const char *Initial, *Completed;
    QStringList Messages;
  } cases[] = {
      {"Open", "Won", {}},
      {"", "", {"Please select an Initial Status value.", "Please select a Completed Status value."}},
      {"Open", "", {"Please select a Completed Status value."}},
      // The same status twice would leave none initial.
      {"Open", "open",
       {"The Initial Status and the Completed Status must be different statuses.  Please select another value "
        "for one of them."}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TQVOppSetup::CheckStatusChoice(QString::fromLatin1(c.Initial), QString::fromLatin1(c.Completed)),
              c.Messages)
        << c.Initial << "/" << c.Completed;
}

// A white background is decided before equal colours: white on white gives black text, while the
// equal-colour rule alone would give white. Red or any other text on white turns black as well,
// whereas differing colours on another background stay as they are.
TEST(OppSetupRules, ThePreviewKeepsTextReadable)
{
  const struct
  {
    TColor Text, Background, ShownText;
  } cases[] = {
      {0x0000FF, 0x00FF00, 0x0000FF},
      {0x00FF00, 0x00FF00, 0xFFFFFF}, // equal colours: white text
      {0x0000FF, 0xFFFFFF, 0x000000}, // white background: black text
      {0xFFFFFF, 0xFFFFFF, 0x000000},
  };
  for (const auto &c : cases) {
    const TQVOppPreviewColours shown = TQVOppSetup::PreviewColours(c.Text, c.Background);
    EXPECT_EQ(shown.Text, c.ShownText) << c.Text << " on " << c.Background;
    // Just the text colour may be replaced; the background is shown as chosen.
    EXPECT_EQ(shown.Background, c.Background);
  }
}

class OppSetupLive : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    Filler = Module->DataFiller();
    Statuses = Filler->OpportunityManager()->OppStatusList();
    // The tests need one status as initial and a different one as completed, so a list with fewer
    // than two would make them meaningless.
    ASSERT_GE(Statuses->Count(), 2);
  }
  // Builds the line list that SaveStatuses takes, in the list's present order. The lines point to
  // the list's own statuses, so an age stored through a line changes the loaded status itself.
  QList<TQVOppStatusLine> lines()
  {
    QList<TQVOppStatusLine> all;
    for (int i = 0; i < Statuses->Count(); ++i)
      all << TQVOppStatusLine{Statuses->GetTQVOppStatus(i), true};
    return all;
  }
  // Gives each row as its first two columns joined by a space. A query passed in must therefore
  // select at least two columns, even where one value would do.
  QStringList stored(const QString &aSQL)
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString() + QLatin1Char(' ') + a->DataSet()->Field(1).AsString();
    return values;
  }
  TQVDBDataFiller *Filler = nullptr;
  TQVOppStatusList *Statuses = nullptr;
};

TEST_P(OppSetupLive, StatusTypesOrderAndRulesAreSaved)
{
  QList<TQVOppStatusLine> all = lines();
  // Moving the last status to the front makes the new order differ from the loaded one, so an
  // order that was not saved would show.
  all.move(all.size() - 1, 0); // dragged to the top
  const QString first = all.at(0).Status->Name();
  const QString second = all.at(1).Status->Name();
  // One age is set to 5 and one to 0, so that both a rule with an age and one without are checked
  // after the save.
  TQVOppSetup::StoreAge(all.at(0).Status, 5);
  TQVOppSetup::StoreAge(all.at(1).Status, 0);
  QStringList messages;
  // The second status is passed as the initial one and the first as the completed one. The query
  // below therefore expects type 2 for the first and type 1 for the second, which also shows that
  // the type does not follow from the position.
  ASSERT_TRUE(TQVOppSetup::SaveStatuses(Filler, all, second, first, messages)) << messages.join('\n').toStdString();
  // The orders start at 0, so "OS_ORDER < 2" picks the two top lines.
  EXPECT_EQ(stored(QStringLiteral("select OS_DESCRIPTION, OS_TYPE from QV_OPPORTUNITY_STATUS where OS_ORDER < 2 "
                                  "order by OS_ORDER")),
            (QStringList{first + QStringLiteral(" 2"), second + QStringLiteral(" 1")}));
  // The list in memory must follow the saved order too, without being loaded again by the test.
  ASSERT_EQ(Statuses->GetTQVOppStatus(0)->Name(), first);
  EXPECT_EQ(Statuses->GetTQVOppStatus(0)->Rule()->Age(), 5);
  EXPECT_EQ(Statuses->GetTQVOppStatus(1)->Rule()->Age(), 0);

  // Refused: nothing is written.
  all = lines();
  // Giving the same status for both roles breaks the rule checked above, which yields a single
  // message.
  EXPECT_FALSE(TQVOppSetup::SaveStatuses(Filler, all, first, first, messages));
  EXPECT_EQ(messages.size(), 1);
  // Exactly two rows may have a type above 0, the initial and the completed status; they must be
  // the ones from the successful save.
  EXPECT_EQ(stored(QStringLiteral("select OS_DESCRIPTION, OS_TYPE from QV_OPPORTUNITY_STATUS where OS_TYPE > 0 "
                                  "order by OS_TYPE")),
            (QStringList{second + QStringLiteral(" 1"), first + QStringLiteral(" 2")}));
}

// Follows one status through three answers: removable while unused, refused once an opportunity
// refers to it, and refused when the count cannot be made.
TEST_P(OppSetupLive, AStatusInUseOrUncheckedStays)
{
  TQVOppStatus *status = Statuses->GetTQVOppStatus(0);
  QString message;
  EXPECT_TRUE(TQVOppSetup::MayRemoveStatus(&NewCon(), status, message)) << message.toStdString();
  // The opportunity row needs the key of a contact; the lowest one present is taken.
  auto contact = NewCon().ExecuteSQL(QStringLiteral("select min(NA_KEY) from QV_NAME"));
  ASSERT_TRUE(contact->ExecSuccess && contact->DataSet()->First());
  // OO_OS_KEY is the column that ties the opportunity to the status under test.
  QVTestExec(NewCon(), {QStringLiteral("insert into QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                                       "OO_OS_KEY, OO_CONTROL) values (900, ") +
                        contact->DataSet()->Field(0).AsString() + QStringLiteral(", 'admin', 'x', ") +
                        QString::number(status->DBKey()) + QStringLiteral(", 'o900')")});
  EXPECT_FALSE(TQVOppSetup::MayRemoveStatus(&NewCon(), status, message));
  EXPECT_EQ(message, TQVOppSetup::StatusInUseMessage(status->Name()));
  // A count that fails refuses as well.
  TQVADOConnection closed;
  // This connection was never opened, so the query fails. A failure must not be taken for a count
  // of zero, or a status in use could be removed.
  EXPECT_FALSE(TQVOppSetup::MayRemoveStatus(&closed, status, message));
  EXPECT_TRUE(message.contains(QStringLiteral("could not be checked"))) << message.toStdString();
  // A status never saved has no opportunities.
  TQVOppStatus fresh;
  EXPECT_TRUE(TQVOppSetup::MayRemoveStatus(&NewCon(), &fresh, message));
}

TEST_P(OppSetupLive, ATemplateAndItsTabsAreSavedTogetherOrNotAtAll)
{
  // Each entry is "key name". The key is cut off at the first space, which also works for a tab
  // name that contains spaces.
  const QStringList tabs = stored(QStringLiteral("select PT_KEY, PT_NAME from QV_PTAB order by PT_KEY"));
  ASSERT_GE(tabs.size(), 2);
  const int first = tabs.at(0).section(QLatin1Char(' '), 0, 0).toInt();
  const int second = tabs.at(1).section(QLatin1Char(' '), 0, 0).toInt();
  auto *t = static_cast<TQVOppTemplate *>(Filler->OpportunityManager()->OppTemplateList()->NewItem());
  t->SetName(QStringLiteral("Widgets"));
  QString error;
  // Dragged into this order: the orders follow it.
  ASSERT_TRUE(TQVOppSetup::SaveTemplate(Filler, t, {second, first}, error)) << error.toStdString();
  // The query is built after the first save because the template has no usable key before it.
  const QString links = QStringLiteral("select PL_PT_KEY, PL_ORDER from QV_OPPORTUNITY_TEMPLATE_PTAB where "
                                       "PL_OT_KEY = %1 order by PL_ORDER")
                            .arg(t->DBKey());
  // The list {second, first} must give order 0 to second and order 1 to first, the reverse of
  // their keys.
  const QStringList saved = {QStringLiteral("%1 0").arg(second), QStringLiteral("%1 1").arg(first)};
  EXPECT_EQ(stored(links), saved);
  // The template's own tab list has to be brought up to date along with the table.
  EXPECT_EQ(t->PropertyTabList()->Count(), 2);
  // Saved again with only its tabs changed: the template row has nothing
  // to write, the tabs are written all the same.
  ASSERT_TRUE(TQVOppSetup::SaveTemplate(Filler, t, {first}, error)) << error.toStdString();
  // Going from two tabs to one must delete the row that is no longer wanted and number the
  // remaining tab from 0.
  EXPECT_EQ(stored(links), QStringList{QStringLiteral("%1 0").arg(first)});
  ASSERT_TRUE(TQVOppSetup::SaveTemplate(Filler, t, {second, first}, error)) << error.toStdString();
  EXPECT_EQ(stored(links), saved);

  // Refusing just PL_ORDER 1 lets the row with order 0 through, so the failure comes in the middle
  // of writing the tabs.
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), QStringLiteral("PL_ORDER"),
                QStringLiteral("1"));
  // The new name makes the template row part of the same save, so both the name and the tabs have
  // something to undo.
  t->SetName(QStringLiteral("Gadgets"));
  EXPECT_FALSE(TQVOppSetup::SaveTemplate(Filler, t, {first, second}, error));
  EXPECT_TRUE(error.contains(QStringLiteral("refused by the test"))) << error.toStdString();
  EXPECT_EQ(stored(links), saved);
  // OT_KEY is selected only because stored() reads two columns; section() cuts it off again. With
  // no row at all, value(0) gives empty text and the comparison fails.
  EXPECT_EQ(stored(QStringLiteral("select OT_OPP_CODE, OT_KEY from QV_OPPORTUNITY_TEMPLATE where OT_KEY = ") +
                   QString::number(t->DBKey()))
                .value(0)
                .section(QLatin1Char(' '), 0, 0),
            QStringLiteral("Widgets"));
}

QV_INSTANTIATE_ENGINE_TEST(OppSetupLive);

} // namespace
