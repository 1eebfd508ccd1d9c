// The opportunity template choice, offscreen on every engine: what each
// form returns and refuses.

#include "QVDatamodTestSupport.h"
#include "SelectOppTemplate.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace
{

// Runs aStep on the template dialog once it shows.
void whenShown(std::function<void(TfrmSelectOppTemplate *)> aStep)
{
  // A modal dialog blocks its caller, so the step must be arranged beforehand. The timer then
  // fires in the dialog's own event loop and looks every 10 ms until the active modal window is a
  // template dialog.
  auto *timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, aStep] {
    if (auto *dialog = qobject_cast<TfrmSelectOppTemplate *>(QApplication::activeModalWidget())) {
      // Stopped before the step runs, since a step that handles events, such as one that opens a
      // prompt, could otherwise let the timer fire again and start the step twice.
      timer->stop();
      // Deleting the timer at once would destroy the function that is still running, as the
      // timer's connection owns it; deleteLater waits until control is back in an event loop.
      timer->deleteLater();
      aStep(dialog);
    }
  });
  timer->start();
}

// Reads the name from column 1, top to bottom, so a comparison checks the order of the rows too.
QStringList names(const QTreeWidget *aList)
{
  QStringList texts;
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    texts << aList->topLevelItem(i)->text(1);
  return texts;
}

// Takes the first row with that name, so of two equal names the upper one gets the focus. A
// missing name is recorded as a failure without ending the step, which lets it go on to the button
// that closes the dialog.
void focusRow(QTreeWidget *aList, const QString &aName)
{
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    if (aList->topLevelItem(i)->text(1) == aName)
      return aList->setCurrentItem(aList->topLevelItem(i));
  ADD_FAILURE() << "no row " << aName.toStdString();
}

class SelectOppTemplate : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() reports its result as text, and an empty text means success.
    ASSERT_EQ(open(), QString());
    // Templates go before types, because a template names its type in OT_OY_KEY. Each test then
    // starts with both tables empty.
    QVTestExec(NewCon(),
               {QStringLiteral("DELETE FROM QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("DELETE FROM QV_OPPORTUNITY_TYPE")});
  }
  // Gives type 71 three templates and type 72 one. Two of the three share the name Basic under the
  // keys 72 and 74. Types and templates are numbered separately, so 71 is both the type Licence
  // and the template Support.
  void addSetup()
  {
    QStringList rows{QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (71, 'Licence')"),
                     QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (72, 'Service')")};
    const auto tmpl = [&rows](int aKey, int aType, const char *aName) {
      rows << QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (%1, %2, "
                             "'%3')")
                  .arg(aKey)
                  .arg(aType)
                  .arg(QLatin1String(aName));
    };
    tmpl(71, 71, "Support");
    tmpl(72, 71, "Basic");
    tmpl(73, 72, "Audit");
    tmpl(74, 71, "Basic");
    QVTestExec(NewCon(), rows);
  }
  TQVDBDataFiller *filler() { return Module->DataFiller(); }
};

} // namespace

TEST_P(SelectOppTemplate, WithoutTypesTheSeveralFormGivesAnEmptyListAndTheOneFormRefuses)
{
  // Filled beforehand so that an empty list afterwards proves the form replaced the content and
  // did not merely leave it alone.
  QStringList keys{QStringLiteral("stale")};
  whenShown([](TfrmSelectOppTemplate *d) {
    EXPECT_EQ(d->tlOppType->topLevelItemCount(), 0);
    EXPECT_EQ(d->tlAvailable->topLevelItemCount(), 0);
    d->btnOK->click();
  });
  EXPECT_TRUE(PickOppTemplates(filler(), keys));
  EXPECT_TRUE(keys.isEmpty());

  // An unlikely value for a key, so the check below can tell that the refused form did not write
  // to it.
  int key = -7;
  whenShown([](TfrmSelectOppTemplate *d) { d->btnOK->click(); });
  EXPECT_FALSE(PickOppTemplate(filler(), key));
  EXPECT_EQ(key, -7);
  // The prompts of both forms land in this list, so a single text also shows that the first form
  // accepted its empty choice without a word.
  EXPECT_EQ(Prompts.Texts, QStringList{"There are no templates selected."});
}

TEST_P(SelectOppTemplate, TemplatesAreOfferedByTypeAndSelectedOnce)
{
  addSetup();
  QStringList keys;
  whenShown([](TfrmSelectOppTemplate *d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Opportunity Template Selection"));
    // No template has the focus yet, so there is nothing to select. The type Licence is already in
    // force on opening, as the three names below are its templates.
    EXPECT_FALSE(d->btnSelect->isEnabled());
    // Sorted without case; equal names are all kept.
    EXPECT_EQ(names(d->tlAvailable), (QStringList{"Basic", "Basic", "Support"}));
    focusRow(d->tlAvailable, QStringLiteral("Support"));
    EXPECT_TRUE(d->btnSelect->isEnabled());
    d->btnSelect->click();
    // The list of available templates follows the focused type, so the type must change before
    // Audit can be found there.
    focusRow(d->tlOppType, QStringLiteral("Service"));
    focusRow(d->tlAvailable, QStringLiteral("Audit"));
    d->btnSelect->click();
    // The selection survives a change of type and keeps the order of choosing: Support stands
    // before Audit, unlike the sorted list of available ones.
    EXPECT_EQ(names(d->tlSelected), (QStringList{"Support", "Audit"}));
    // Back to the first type: the selected one is not offered again.
    focusRow(d->tlOppType, QStringLiteral("Licence"));
    EXPECT_EQ(names(d->tlAvailable), (QStringList{"Basic", "Basic"}));
    // Unselected while another type is focused: listed there until the
    // type focus changes.
    focusRow(d->tlSelected, QStringLiteral("Audit"));
    d->btnUnselect->click();
    EXPECT_EQ(names(d->tlAvailable), (QStringList{"Basic", "Basic", "Audit"}));
    d->btnOK->click();
  });
  ASSERT_TRUE(PickOppTemplates(filler(), keys));
  // The caller receives the template keys as text. Support is 71, and Audit is gone because it was
  // unselected before OK.
  EXPECT_EQ(keys, QStringList{"71"});

  // Cancel keeps the caller's list.
  whenShown([](TfrmSelectOppTemplate *d) { d->btnCancel->click(); });
  // keys still holds the earlier result, so the unchanged "71" shows that Cancel writes nothing
  // back.
  EXPECT_FALSE(PickOppTemplates(filler(), keys));
  EXPECT_EQ(keys, QStringList{"71"});
}

// Without a mouse: Enter on an entry moves it.
TEST_P(SelectOppTemplate, TheKeyboardSelectsAndUnselects)
{
  addSetup();
  QStringList keys;
  whenShown([](TfrmSelectOppTemplate *d) {
    focusRow(d->tlAvailable, QStringLiteral("Support"));
    d->tlAvailable->setFocus();
    QTest::keyClick(d->tlAvailable, Qt::Key_Return);
    EXPECT_EQ(names(d->tlSelected), QStringList{"Support"});
    focusRow(d->tlSelected, QStringLiteral("Support"));
    d->tlSelected->setFocus();
    // The same key works in both directions: in the list of selected templates it moves the entry
    // back.
    QTest::keyClick(d->tlSelected, Qt::Key_Return);
    EXPECT_TRUE(names(d->tlSelected).isEmpty());
    // The entry has left this list and returned since it was first focused, so it is looked up
    // again. Selecting it a second time shows that the round trip leaves it usable.
    focusRow(d->tlAvailable, QStringLiteral("Support"));
    QTest::keyClick(d->tlAvailable, Qt::Key_Return);
    d->btnOK->click();
  });
  ASSERT_TRUE(PickOppTemplates(filler(), keys));
  EXPECT_EQ(keys, QStringList{"71"});
}

TEST_P(SelectOppTemplate, TheOneTemplateFormTakesOnlyOne)
{
  addSetup();
  int key = -1;
  whenShown([](TfrmSelectOppTemplate *d) {
    focusRow(d->tlAvailable, QStringLiteral("Support"));
    d->btnSelect->click();
    focusRow(d->tlAvailable, QStringLiteral("Basic"));
    // The second choice is answered with a prompt and changes nothing: Support stays selected, and
    // OK then returns its key, 71.
    d->btnSelect->click();
    EXPECT_EQ(names(d->tlSelected), QStringList{"Support"});
    d->btnOK->click();
  });
  ASSERT_TRUE(PickOppTemplate(filler(), key));
  EXPECT_EQ(key, 71);
  EXPECT_EQ(Prompts.Texts, QStringList{"You can only select one Opportunity Template."});
}

// Parameterised tests run only when values are supplied for them, so without this line none of the
// tests above would be carried out.
QV_INSTANTIATE_ENGINE_TEST(SelectOppTemplate);
