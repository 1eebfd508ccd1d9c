// The contact picker over a real database, and the quick-filter save
// dialog: which contacts are offered, refused choices that keep the dialog
// open, Enter as OK, the remembered search column, and the names and groups
// the save dialog accepts.

#include "MainGridEVFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "QuickFilterSave.h"
#include "QuickView.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

void RecordGridMessages(QStringList *aMessages, int aAnswer = -1);

namespace {

// Two persons and a company, so that a picker limited to companies has something to leave out.
class Picker : public QVDatamodEngineTest
{
protected:
  // The database's words the picker shows; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                          QVGridFixture::Name(903, "", "", "Acme", "", 2, 1)});
    RecordGridMessages(&Messages);
  }
  void TearDown() override
  {
    TfrmMainGridEV::SetRightsSource({});
    RecordGridMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Lists the keys in grid order. CountRows comes before rowCount so that the loop covers the
  // counted result.
  QList<int> keys(TfrmQuickView &aForm)
  {
    QList<int> out;
    TQVGridModel *model = aForm.frmMainGridEV->Model();
    model->CountRows();
    for (int r = 0; r < model->rowCount(); ++r)
      out << model->KeyAt(r);
    return out;
  }
  // Makes the contact the current and only selected row. If the key is not listed, the selection
  // stays as it was.
  void focus(TfrmQuickView &aForm, int aKey)
  {
    TQVGridModel *model = aForm.frmMainGridEV->Model();
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->KeyAt(r) == aKey)
        aForm.frmMainGridEV->gridMain->selectionModel()->setCurrentIndex(
            model->index(r, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  QStringList Messages;
};

TEST_P(Picker, CompaniesOnlyWithTheCompanyWord)
{
  TfrmQuickView form(*Module, Words);
  form.Setup(mgcfCompany, false, true);
  form.show();
  QCoreApplication::processEvents();
  const QList<int> listed = keys(form);
  EXPECT_TRUE(listed.contains(903));
  EXPECT_FALSE(listed.contains(901) || listed.contains(902)) << "no persons";
  // The title is built from the same Words object the form was given, so the expected text follows
  // the database's own word for a company.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Select an ") + Words.DBWordOr(2002, "Organization"));
  EXPECT_FALSE(form.bbNewPerson->isEnabled());
  EXPECT_TRUE(form.bbNewCompany->isEnabled());
  EXPECT_FALSE(form.frmMainGridEV->pedAction->isVisible());
  EXPECT_EQ(form.frmMainGridEV->gridMain->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_P(Picker, ARefusedContactKeepsTheDialogOpen)
{
  // Contact 902 may be read but not modified, which is the right the picker asks for here.
  TfrmMainGridEV::SetRightsSource([](int aKey) { return aKey == 902 ? QVRightRead : QVFullItemRights; });
  TfrmQuickView form(*Module, Words);
  form.Setup(mgcfAll, true, true);
  form.show();
  QCoreApplication::processEvents();
  focus(form, 902);
  // Called directly, as the OK button would end up doing. A refusal shows as a form that is still
  // visible, one message and nothing chosen.
  form.accept();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages.first().contains(QStringLiteral("has not been given access to modify this contact")));
  EXPECT_TRUE(form.Chosen().isEmpty());

  // Enter on a row the user may change confirms; it opens no contact.
  focus(form, 901);
  // The key goes to the grid and not to the dialog, so this covers the grid passing Enter on as a
  // confirmation.
  QTest::keyClick(form.frmMainGridEV->gridMain, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  ASSERT_EQ(form.Chosen().size(), 1);
  EXPECT_EQ(form.Chosen().first().first, 901);
  EXPECT_EQ(form.Chosen().first().second, QStringLiteral("Able, Alice"));
}

TEST_P(Picker, SeveralChosenWhileSelectingSkipsRefusedRows)
{
  TfrmMainGridEV::SetRightsSource([](int aKey) { return aKey == 902 ? QVRightRead : QVFullItemRights; });
  TfrmQuickView form(*Module, Words);
  form.Setup(mgcfAll, true, false);
  form.show();
  QCoreApplication::processEvents();
  // selectAll() does nothing in single selection mode, so a mode for several rows has to be set
  // first.
  form.frmMainGridEV->gridMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
  form.frmMainGridEV->gridMain->selectAll();
  QCoreApplication::processEvents();
  // The message comes while the rows are being selected, before accept() is called; accepting then
  // only collects the rows that are left.
  EXPECT_EQ(Messages.size(), 1) << "the refused row is told once and left out";
  form.accept();
  QList<int> chosen;
  for (const auto &pair : form.Chosen())
    chosen << pair.first;
  EXPECT_TRUE(chosen.contains(901) && chosen.contains(903));
  EXPECT_FALSE(chosen.contains(902));
}

TEST_P(Picker, TheSearchColumnIsKeptForTheNextPicker)
{
  {
    // The inner block destroys the first picker before the second is built, so the column can only
    // come from the stored setting. It is kept although the dialog was cancelled.
    TfrmQuickView form(*Module, Words);
    form.Setup(mgcfAll, false, false);
    form.show();
    QCoreApplication::processEvents();
    form.frmMainGridEV->pedSort->setCurrentIndex(2);
    form.reject();
  }
  TfrmQuickView next(*Module, Words);
  // Setup alone brings the column back; the second form is not shown.
  next.Setup(mgcfAll, false, false);
  EXPECT_EQ(next.frmMainGridEV->SearchOn(), mgsoLastName);
  EXPECT_EQ(next.frmMainGridEV->pedSort->currentIndex(), 2);
}

QV_INSTANTIATE_ENGINE_TEST(Picker);

// Tests the save dialog by itself, without a database, so only the message list has to be
// installed and withdrawn.
class QuickFilterSave : public ::testing::Test
{
protected:
  void SetUp() override { RecordGridMessages(&Messages); }
  void TearDown() override { RecordGridMessages(nullptr); }
  QStringList Messages;
};

TEST_F(QuickFilterSave, GroupModeWaitsForAGroup)
{
  TfrmQuickFilterSave form;
  form.SetupGroupMode(nullptr);
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Save Quick Filter as Group"));
  EXPECT_TRUE(form.edDesc->isReadOnly());
  // No group has been chosen yet, so accepting gives a message and leaves the dialog open; the
  // same call succeeds once SetSelectedGroup has supplied key 60.
  form.accept();
  EXPECT_TRUE(form.isVisible()) << "key 0 names no group";
  EXPECT_EQ(Messages.size(), 1);
  form.SetSelectedGroup(60, QStringLiteral("Press"));
  form.accept();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_EQ(form.SelectedGroupKey(), 60);
}

TEST_F(QuickFilterSave, FilterModeRefusesTakenAndBlankNames)
{
  // The form is given the address of this list, so it is declared outside the loop and outlives
  // each form.
  const QStringList taken = {QStringLiteral("Sales"), QStringLiteral("Press")};
  struct TCase
  {
    const char *Name;
    bool Accepted;
  };
  // "sales" clashes with "Sales", so case makes no difference; blanks alone count as no name;
  // "Sales leads" only begins with a taken name and is accepted, since whole names are compared.
  const TCase cases[] = {{"sales", false}, {"  ", false}, {"", false}, {"Sales leads", true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    // Each case gets a new form, because an accepted one has closed and its state would carry
    // over.
    TfrmQuickFilterSave form;
    form.SetupFilterMode(&taken);
    form.show();
    form.edDesc->setText(QString::fromUtf8(c.Name));
    form.btnOk->click();
    // OK closes the dialog only when the name is accepted, so visibility tells the outcome.
    EXPECT_EQ(!form.isVisible(), c.Accepted);
  }
}

} // namespace
