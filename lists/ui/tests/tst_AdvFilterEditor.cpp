/*
 * Works the filter windows as a user would, on a fresh database of each engine, and checks the
 * stored data, the SQL text, the messages and the saved rows. A filter's data travels from the
 * editor's rows into a comma-separated text, from there into a second editor, and has to come out
 * unchanged. Finished filters go to a recorder that the fixture installs as the lists host, so no
 * result window is needed. The fixture's database must be open before the recorder is set, and the
 * recorder is removed first at the end.
 */
#include "AdvFilter.h"
#include "AdvFilterRowFrame.h"
#include "AdvFilterRowList.h"
#include "FilterSaveAs.h"
#include "ListWindowHooks.h"
#include "PhoneAddrFilter.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

// Gives GoogleTest a text it can compare with a plain literal and print readably when a check
// fails.
std::string s(const QString &aText)
{
  return aText.toStdString();
}

// The editors on a database of every engine; the result window is a
// recorder of what it was given.
class AdvFilterEditor : public QVGroupWindowTest
{
protected:
  void SetUp() override
  {
    QVGroupWindowTest::SetUp();
    // A skip or a fatal failure leaves only the function it occurs in, so the base SetUp returns
    // here as if all were well and its state has to be asked for.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVSetListsHost(&fResults);
  }
  void TearDown() override
  {
    // The host goes first, so that windows destroyed by the next line no longer reach the
    // recorder. That line carries out pending deleteLater calls while the base fixture's state is
    // still up.
    QVSetListsHost(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVGroupWindowTest::TearDown();
  }

  static void choose(QComboBox *aBox, const QString &aText)
  {
    // findText wants the whole text in the same case. If it is not in the box, the assert ends
    // this helper but not the test that called it, which goes on with the failure recorded.
    const int i = aBox->findText(aText);
    ASSERT_GE(i, 0) << s(aText);
    aBox->setCurrentIndex(i);
  }
  // Picks a line option as the user does, running its handling.
  static void option(TfrmAdvFilterRow *aRow, int aIndex)
  {
    // Setting the index alone does not emit activated, which Qt keeps for choices made by the
    // user, so it is sent by hand. The tests use 0 for And, 3 for Delete Line, 4 for NewGroup and
    // 5 for End. Nothing touches the row after the signal, as its handling may remove it.
    aRow->pedEnd->setCurrentIndex(aIndex);
    Q_EMIT aRow->pedEnd->activated(aIndex);
  }

  // Gets one entry for each filter handed over, so comparing it with a list of one also shows that
  // the host was called just once.
  QStringList Shown;
  QString ShownText;
  TQVFilterOutput ShownOutput = qvfoContacts;
  int ShownKey = -1;

  // The result window: keeps what the editors hand it.
  class TResultRecorder : public TQVListsHostNotAvailable
  {
  public:
    explicit TResultRecorder(AdvFilterEditor &aTest) : fTest(aTest) {}
    void ShowFilterViewForNewFilter(const QString &aText, const QString &aData, const QString &,
                                    TQVFilterOutput aOutput, TQVFilterType) override
    {
      fTest.Shown << aData;
      fTest.ShownText = aText;
      fTest.ShownOutput = aOutput;
    }
    void ShowFilterViewForFilter(int aKey, const QString &aText, const QString &aData, TQVFilterOutput,
                                 TQVFilterType, const QString &) override
    {
      fTest.Shown << aData;
      fTest.ShownText = aText;
      fTest.ShownKey = aKey;
    }

  private:
    AdvFilterEditor &fTest;
  };
  // The recorder only stores the reference when it is made, so passing the unfinished fixture is
  // harmless. It stands after the members it writes to and is destroyed before them.
  TResultRecorder fResults{*this};
};

TEST_P(AdvFilterEditor, RowsMakeLinesThatRestoreAndRunAlike)
{
  TfrmAdvFilter editor;
  // Has to be set before Prepare, which builds the rows; the second editor below gets its fSQLData
  // before Prepare for the same reason.
  editor.fNewFilter = true;
  editor.Prepare();
  TAdvFilterRowList *rows = editor.AdvFilterRowList();
  ASSERT_EQ(rows->Count(), 1);
  TfrmAdvFilterRow *first = rows->Row(0);
  // A new row: all contacts, no item, the nine text operators, "End".
  EXPECT_EQ(s(first->pedContactFilter->currentText()), "All Contacts");
  EXPECT_EQ(first->pedLevel2->currentIndex(), -1);
  EXPECT_EQ(first->pedOperator->count(), 9);
  EXPECT_EQ(s(first->pedEnd->currentText()), "End");

  // A separator entry is refused and clears the choice.
  first->pedLevel2->setCurrentIndex(0);
  EXPECT_EQ(first->pedLevel2->currentIndex(), -1);

  choose(first->pedContactFilter, QStringLiteral("Person"));
  choose(first->pedLevel2, QStringLiteral("Last Name"));
  choose(first->pedOperator, QStringLiteral("begins with |--"));
  first->edValue->setText(QStringLiteral("Al"));
  option(first, 4); // NewGroup: a separator and a row below
  // The first row, the separator and the new row make three. The separator counts as a row, so the
  // next condition is at index 2.
  ASSERT_EQ(rows->Count(), 3);
  EXPECT_TRUE(rows->Row(1)->fRowIsGroupSeparator);
  choose(rows->Row(1)->pedOperator, QStringLiteral("Or (may be either)"));
  TfrmAdvFilterRow *third = rows->Row(2);
  choose(third->pedLevel2, QStringLiteral("Group Membership"));
  choose(third->pedOperator, QStringLiteral("Member of (member)"));
  choose(third->pedValue, QStringLiteral("Partners"));
  option(third, 0); // And: one more row
  ASSERT_EQ(rows->Count(), 4);
  TfrmAdvFilterRow *fourth = rows->Row(3);
  choose(fourth->pedLevel2, QStringLiteral("History Type"));
  choose(fourth->pedOperator, QStringLiteral("is equal to ="));
  choose(fourth->pedValue, QStringLiteral("Placed Call"));

  QString data;
  ASSERT_TRUE(rows->GenerateSQLData(data));
  // Each row is one line ending in a carriage return and line feed, with texts that hold spaces in
  // quotes. A typed value such as Al is the sixth field, while a picked one such as Partners is
  // the fifth. The line option comes last, and a separator has just its two fields.
  EXPECT_EQ(s(data), "cffi__Person,cffi__LName,,\"begins with |--\",,Al,0,0,0,clot_NewGroup\r\n"
                     "NewGroup,\"Or (may be either)\"\r\n"
                     "cffi__AllContacts,cffi_GroupMembership,,\"Member of (member)\",Partners,,0,0,0,clot_And\r\n"
                     "cffi__AllContacts,cffi__HistType,,\"is equal to =\",\"Placed Call\",,0,0,0,clot_End\r\n");
  // The rows' own text and the text a saved filter runs are the same
  // builder's.
  QString from, where;
  EXPECT_TRUE(rows->GenerateSQLText(from, where, Module->DBConnection()->ProviderType()));
  // The value picked in the fourth row as words has to arrive in the condition as a number.
  EXPECT_NE(where.indexOf(QLatin1String("HI_TYPE = 16")), -1) << s(where);

  // Restored in a second editor, the rows give the same data back.
  TfrmAdvFilter again;
  again.fSQLData = data;
  again.Prepare();
  // Four again, so the separator is restored as a row of its own and not merged into its
  // neighbours.
  ASSERT_EQ(again.AdvFilterRowList()->Count(), 4);
  QString back;
  ASSERT_TRUE(again.AdvFilterRowList()->GenerateSQLData(back));
  EXPECT_EQ(s(back), s(data));

  // OK hands the filter on; the first group matches Ann Alder.
  ASSERT_TRUE(editor.Finish());
  ASSERT_EQ(Shown, QStringList{data});
  EXPECT_EQ(ShownOutput, qvfoContacts);
  EXPECT_FALSE(ShownText.isEmpty());
}

TEST_P(AdvFilterEditor, LineOptionsAddEndAndDeleteRows)
{
  TfrmAdvFilter editor;
  editor.fNewFilter = true;
  editor.Prepare();
  TAdvFilterRowList *rows = editor.AdvFilterRowList();
  // Options 0 and 1 each add a row below when chosen on the last one: one row becomes two, then
  // three.
  option(rows->Row(0), 0);
  option(rows->Row(1), 1);
  ASSERT_EQ(rows->Count(), 3);
  // End on the first row removes every row below it.
  option(rows->Row(0), 5);
  EXPECT_EQ(rows->Count(), 1);
  // Delete Line on the only row leaves one empty row, not "where ((".
  choose(rows->Row(0)->pedLevel2, QStringLiteral("First Name"));
  option(rows->Row(0), 3);
  ASSERT_EQ(rows->Count(), 1);
  EXPECT_EQ(rows->Row(0)->pedLevel2->currentIndex(), -1);
  EXPECT_EQ(s(rows->Row(0)->pedEnd->currentText()), "End");

  // Deleting the last row makes the one above it the end.
  option(rows->Row(0), 0);
  // Rows are fetched by index each time rather than kept in a variable, since the options under
  // test add and remove them.
  ASSERT_EQ(rows->Count(), 2);
  option(rows->Row(1), 3);
  ASSERT_EQ(rows->Count(), 1);
  EXPECT_EQ(s(rows->Row(0)->pedEnd->currentText()), "End");

  // Refusals keep the editor open, each with its message.
  Messages.clear();
  QString data;
  EXPECT_FALSE(rows->GenerateSQLData(data));
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Please, select Operator")});
  // With an item and an operator chosen, the next thing missing is the value, so the message
  // changes and Finish hands nothing to the host.
  choose(rows->Row(0)->pedLevel2, QStringLiteral("First Name"));
  choose(rows->Row(0)->pedOperator, QStringLiteral("is equal to ="));
  Messages.clear();
  EXPECT_FALSE(editor.Finish());
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Please, enter a value")});
  EXPECT_TRUE(Shown.isEmpty());
}

TEST_P(AdvFilterEditor, TheSaveDialogRefusesDuplicatesAndEmptyNames)
{
  TfrmFilterSaveAs dialog(Module->DataFiller());
  // The fixture's saved filter is called "Leads", so the name differs in case only and must still
  // count as taken. Prompts are answered Yes here, yet the dialog is not accepted: that answer
  // does not let the name through.
  dialog.ledName->setText(QStringLiteral("LEADS"));
  dialog.btnSaveClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_NE(Prompts.Texts.first().indexOf(QLatin1String("LEADS")), -1) << s(Prompts.Texts.first());
  Prompts.Texts.clear();
  Messages.clear();
  dialog.ledName->clear();
  // An empty name is turned down silently, with neither a message nor a prompt.
  dialog.btnSaveClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_TRUE(Prompts.Texts.isEmpty());

  // Private stores 1 and the creator.
  QTimer::singleShot(0, [] {
    // ShowFilterSaveAs does not return until its dialog is closed. The timer is therefore set
    // before the call and fires inside the dialog's own event loop, where the dialog is the active
    // modal window.
    auto *d = qobject_cast<TfrmFilterSaveAs *>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    d->ledName->setText(QStringLiteral("Mine too"));
    d->rbPrivate->setChecked(true);
    d->btnSaveClick();
  });
  QString error, name;
  int key = -1;
  ASSERT_TRUE(ShowFilterSaveAs(Module->DataFiller(), QStringLiteral("from QV_CONTACT"), QStringLiteral("0"), error,
                               key, name, qvfoContacts, qvftAdvanced, {}))
      << s(error);
  // Reads the row back from the database by the key the save returned, so the check does not
  // depend on the filter list in memory.
  auto row = NewCon().ExecuteSQL(
      QStringLiteral("SELECT FI_PRIVATE_FLAG, FI_CREATOR FROM QV_FILTER WHERE FI_KEY = %1").arg(key));
  ASSERT_TRUE(row->ExecSuccess && row->DataSet()->First());
  EXPECT_EQ(row->DataSet()->Field(0).AsInteger(), 1);
  EXPECT_EQ(s(row->DataSet()->Field(1).AsString()), s(Module->DataFiller()->UserName()));

  // Too long: refused with its length, nothing left in the list.
  const int count = Module->DataFiller()->Filters()->Count();
  QTimer::singleShot(0, [] {
    auto *d = qobject_cast<TfrmFilterSaveAs *>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    d->ledName->setText(QStringLiteral("Too long"));
    d->btnSaveClick();
  });
  // The name and the SQL text are short, so the 2500 expected in the error can only be the length
  // of this data.
  const QString data(2500, QLatin1Char('x'));
  EXPECT_FALSE(ShowFilterSaveAs(Module->DataFiller(), QStringLiteral("from QV_CONTACT"), data, error, key, name,
                                qvfoContacts, qvftAdvanced, {}));
  EXPECT_NE(error.indexOf(QLatin1String("2500")), -1) << s(error);
  EXPECT_EQ(Module->DataFiller()->Filters()->Count(), count);
}

TEST_P(AdvFilterEditor, PhoneAddressFormKeepsItsDataAndSearches)
{
  auto *form = new TfrmPhoneAddrFilter;
  form->rbCompanies->setChecked(true);
  form->pedOperators[7]->setCurrentIndex(6);
  // An apostrophe, a comma and double quotes each have a meaning in SQL or in comma-separated
  // data. The value survives the round trip only if they are quoted properly; the line break in
  // the address tests the same.
  form->edValues[7]->setText(QStringLiteral("O'Ne, \"ville\""));
  form->memoAddress->setPlainText(QStringLiteral("Elm 1\nSecond"));
  const QString data = form->SQLData();
  EXPECT_TRUE(data.startsWith(QLatin1String("2,")));
  auto *again = new TfrmPhoneAddrFilter;
  again->RestoreFromSQLData(data);
  EXPECT_EQ(s(again->SQLData()), s(data));
  EXPECT_EQ(s(again->memoAddress->toPlainText()), "Elm 1\nSecond");
  again->close();

  form->btnSearchClick();
  // The search must hand over the very text that SQLData gave before. The choice of companies
  // shows twice: as the leading 2 of the data and as the last condition of the SQL.
  ASSERT_EQ(Shown, QStringList{data});
  EXPECT_EQ(ShownText.count(QLatin1String("QV_ADDRESS")), 1) << s(ShownText);
  EXPECT_TRUE(ShownText.endsWith(QLatin1String(" AND CO_CONTYPE = 2"))) << s(ShownText);
}

// The tests above take the engine as a parameter and run only for the engines instantiated here.
QV_INSTANTIATE_ENGINE_TEST(AdvFilterEditor);

} // namespace
