/*
 * Exercises the options page, the property tabs with their field dialog, and the repair window
 * against an open database. The tests build each widget directly on the module's data filler or
 * connection, set its fields or simulate input, and then compare the recorded prompts and the
 * stored rows with what was entered. The fixture opens the database in SetUp, so a test can start
 * with InitFrame at once.
 */
#include "PTSFrame.h"
#include "QvwardenOptionsFrame.h"
#include "VerifyPrimInfoDlg.h"

#include "../../tests/AdminTestSupport.h"
#include "DMUU.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVPropertyManager.h"
#include "QVRegistryHive.h"
#include "VerifyPrimInfo.h"

#include "QVEncrypt.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class QvwardenPages : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Put in place before open(), so that whatever opening reads from or writes to the user's
    // registry stays in memory.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ASSERT_EQ(open(), QString());
  }
  void TearDown() override
  {
    QVDatamodEngineTest::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  // Returns one value for each stored row in key order, so a list option can be compared entry by
  // entry, its sequence included.
  QStringList rowsOf(int aCode)
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(
        QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = %1 order by OP_KEY").arg(aCode));
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString();
    return values;
  }
};

TEST_P(QvwardenPages, OptionsSaveTellsSuccessOnlyWhenAllWasSaved)
{
  TfrmQvwardenOptions frame;
  frame.InitFrame(Module->DataFiller());
  // The widget maps are keyed by option code, the same number that rowsOf() looks up in OP_CODE.
  frame.Lists.value(6100)->SetEntries({QStringLiteral("Office"), QStringLiteral("Mobile")});
  frame.Edits.value(6301)->setText(QStringLiteral("mass-pw"));
  EXPECT_EQ(frame.Edits.value(6301)->echoMode(), QLineEdit::Password);
  ASSERT_TRUE(frame.SaveOptions());
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Options have been saved successfully.")});
  EXPECT_EQ(rowsOf(6100), (QStringList{"Office", "Mobile"}));
  EXPECT_EQ(rowsOf(6301), QStringList{"mass-pw"});

  // Makes the save fail part-way: 'First' and 'Second' are acceptable, 'Third' is not. Finding the
  // old pair "Office", "Mobile" afterwards shows that a save is all or nothing, with neither the
  // removal of old rows nor a new row left behind.
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_OPTIONS"), QStringLiteral("OP_VALUE"),
                QStringLiteral("'Third'"));
  Prompts.Texts.clear();
  frame.Lists.value(6100)->SetEntries({"First", "Second", "Third"});
  EXPECT_FALSE(frame.SaveOptions());
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_TRUE(Prompts.Texts.value(0).startsWith(QStringLiteral("The options were not saved")));
  EXPECT_EQ(rowsOf(6100), (QStringList{"Office", "Mobile"}));
}

// The password typed into "LDAP Setup" reaches option 11005 in the stored
// form of exactly what was typed, and the page shows it again when opened.
TEST_P(QvwardenPages, TheSearchPasswordTypedInLDAPSetupIsStoredOnceEncodedAndReadBack)
{
  const QString typed = QStringLiteral("S3cret-pw!");
  auto frame = std::make_unique<TfrmQvwardenOptions>();
  frame->InitFrame(Module->DataFiller());
  frame->show();
  bool typedIn = false;
  // Queued before the click below, because that click does not return until the modal dialog
  // closes. The zero timer fires inside the dialog's own event loop, where the dialog is the
  // active modal widget.
  QTimer::singleShot(0, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    // A failed ASSERT leaves only this lambda, not the test, so typedIn carries the outcome to the
    // check after the click.
    ASSERT_NE(dialog, nullptr);
    auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("edLDAPUsername"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edLDAPPassword"));
    // Without the fields the dialog is closed at once; left open, it would block the test for
    // good.
    if (!user || !password) {
      dialog->close();
      return;
    }
    QTest::keyClicks(user, QStringLiteral("cn=reader,dc=example,dc=com"));
    QTest::keyClicks(password, typed);
    typedIn = password->text() == typed;
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
  });
  Prompts.Answers = {mrYes}; // "Store it as the search account of the database?"
  QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("btnLDAPSetup")), Qt::LeftButton);
  ASSERT_TRUE(typedIn);
  QTest::mouseClick(frame->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
  EXPECT_EQ(Prompts.Texts.value(Prompts.Texts.size() - 1), QStringLiteral("Options have been saved successfully."));
  const QStringList stored = rowsOf(11005);
  ASSERT_EQ(stored.size(), 1);
  // Compared with a single encoding: a password encoded twice would differ here, and decoding it
  // once would give the encoded text instead of the typed one.
  EXPECT_EQ(stored.first(), TQVEncryption::EncodeString(typed));
  EXPECT_EQ(TQVEncryption::DecodeString(stored.first()), typed);

  // A fresh frame has no typed text of its own, so what its field shows must come from the stored
  // option.
  frame = std::make_unique<TfrmQvwardenOptions>();
  frame->InitFrame(Module->DataFiller());
  auto *field = frame->findChild<QLineEdit *>(QStringLiteral("medLDAPPassword"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), typed);
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_P(QvwardenPages, TheFaxFieldsAreTheMailersCatalogueAndADoubleClickInsertsTheCode)
{
  TfrmQvwardenOptions frame;
  frame.InitFrame(Module->DataFiller());
  QTreeWidget *tree = frame.tlFaxFields;
  const QList<QTreeWidgetItem *> fax = tree->findItems(QStringLiteral("{*Primary Fax*}"),
                                                       Qt::MatchExactly | Qt::MatchRecursive, TDMUU::fcMergeCode);
  ASSERT_EQ(fax.size(), 1);
  EXPECT_EQ(fax.first()->text(0), QStringLiteral("Primary Fax"));
  EXPECT_EQ(fax.first()->parent()->text(0), QStringLiteral("Phone"));
  // The command lines' own codes are not merge codes of a mail.
  EXPECT_TRUE(tree->findItems(QStringLiteral("{*Referral_Key*}"), Qt::MatchExactly | Qt::MatchRecursive,
                              TDMUU::fcMergeCode)
                  .isEmpty());
  QLineEdit *pattern = frame.Edits.value(3006);
  pattern->setText(QStringLiteral("@fax.example.org"));
  // setText leaves the cursor at the end; moving it to 0 proves that the code goes in at the
  // cursor. The result is "{*Primary Fax*}" followed by "@fax.example.org", not the other way
  // round.
  pattern->setCursorPosition(0);
  Q_EMIT tree->itemDoubleClicked(fax.first(), 0);
  Q_EMIT tree->itemDoubleClicked(fax.first()->parent(), 0); // a group inserts nothing
  EXPECT_EQ(pattern->text(), QStringLiteral("{*Primary Fax*}@fax.example.org"));
  // The tree alone, as the page shows it once the fax gateway is on.
  std::unique_ptr<QTreeWidget> alone(tree);
  // Turns the tree into a window of its own, owned by the unique_ptr. That pointer is declared
  // after frame, so the tree is deleted first and frame.tlFaxFields must not be used afterwards.
  alone->setParent(nullptr);
  alone->setEnabled(true);
  alone->resize(460, 380);
  alone->show();
  QCoreApplication::processEvents();
  alone->grab().save(QStringLiteral("/tmp/shots/qv_fax_fields.png"));
}

TEST_P(QvwardenPages, AFieldNameInAnotherCaseKeepsTheDialogOpen)
{
  // The links between tabs and fields go before the fields they refer to. The deletes run over
  // another connection, so the property manager has to reload to learn of them.
  QVTestExec(NewCon(), {QStringLiteral("delete from QV_PTAB_PID"), QStringLiteral("delete from QV_PID")});
  Module->DataFiller()->PropertyManager()->Reload();
  TfrmFieldInfo first(Module->DataFiller(), QString());
  first.edName->setText(QStringLiteral("Birthday"));
  first.cbView->setCurrentIndex(TQVFieldInfo::fvDate);
  first.SaveClick();
  EXPECT_EQ(first.result(), QDialog::Accepted) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();

  TfrmFieldInfo second(Module->DataFiller(), QString());
  EXPECT_EQ(second.windowTitle(), QStringLiteral("New Field Information"));
  second.edName->setText(QStringLiteral("birthday"));
  // View and type differ from the first field's, which leaves the name as the sole thing that can
  // clash.
  second.cbView->setCurrentIndex(TQVFieldInfo::fvEdit);
  second.cbType->setCurrentText(QStringLiteral("Alphanumeric"));
  second.SaveClick();
  EXPECT_NE(second.result(), QDialog::Accepted);
  EXPECT_TRUE(Prompts.Texts.value(0).startsWith(QStringLiteral("There is already a property field named \"birthday\"")));

  // The frame shows the new field as available on a tab and links it at
  // the end.
  TfrmPTS frame;
  frame.InitFrame(Module->DataFiller());
  if (frame.fPerson.lbTabs->count() > 0) {
    frame.fPerson.lbTabs->setCurrentRow(0);
    // The old count is also the index of the new last entry: with 5 fields shown before, the list
    // must hold 6 and item(5) must be the linked one.
    const int shown = frame.fPerson.lbSelFields->count();
    auto found = frame.fPerson.lbAvFields->findItems(QStringLiteral("Birthday"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    frame.fPerson.lbAvFields->setCurrentItem(found.first());
    frame.LinkSelectedField(frame.fPerson);
    EXPECT_EQ(frame.fPerson.lbSelFields->count(), shown + 1);
    EXPECT_EQ(frame.fPerson.lbSelFields->item(shown)->text(), QStringLiteral("Birthday"));
    EXPECT_TRUE(frame.Modified());
    EXPECT_TRUE(frame.Save());
  }
}

TEST_P(QvwardenPages, StopInTheRepairWindowShowsAbortedWithEmptyBars)
{
  using QVGridFixture::Name;
  QStringList rows;
  for (int i = 0; i < 30; ++i)
    rows << Name(700 + i, "", "", "Co", "", 2, 1);
  QVTestExec(NewCon(), rows);
  TfrmVerifyPrimInfo dialog(Module->DBConnection());
  EXPECT_EQ(dialog.lblTask->text(), QStringLiteral("none"));
  // Stop is pressed while the window lets messages run at the tenth row.
  dialog.Repair().OnProcessMessages = [&dialog] { dialog.btnStop->click(); };
  dialog.BeginClick();
  EXPECT_EQ(dialog.lblTask->text(), QStringLiteral("ABORTED"));
  EXPECT_EQ(dialog.pbTask->value(), 0);
  EXPECT_EQ(dialog.pbOverall->value(), 0);
  EXPECT_FALSE(dialog.btnBegin->isEnabled());
  EXPECT_FALSE(dialog.btnStop->isEnabled());
  EXPECT_TRUE(dialog.lblResult->text().contains(QStringLiteral("could not be added")));
}

QV_INSTANTIATE_ENGINE_TEST(QvwardenPages);

} // namespace
