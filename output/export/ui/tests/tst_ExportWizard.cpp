/*
 * Runs the export wizard from its first page to the written file, against a SQLite test database,
 * a settings hive in memory and a temporary home folder made anew for each test. The wizard's
 * questions go to overrides that answer from values the test sets and collect the messages, so no
 * test waits for a user. The tests call the click handlers directly, then check the page, the
 * dialog result, the messages and the files on disk. Answers must be set before the click that
 * uses them.
 */
#include "ExportFieldFrames.h"
#include "ExportWizard.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVRegistryHive.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The wizard with its questions answered by the test.
class TTestWizard : public TfrmWizard
{
public:
  using TfrmWizard::TfrmWizard;

  // Used up from the front, one for each question. An empty list answers No, so a test that
  // expects no question has to check SaveQuestions too.
  QList<QMessageBox::StandardButton> SaveAnswers;
  // One name for each prompt. When none is left the prompt returns false and aName stays as it
  // was.
  QStringList Names;
  bool DeleteAnswer = false;
  QStringList Messages;
  int SaveQuestions = 0;

protected:
  QMessageBox::StandardButton AskSaveChanges() override
  {
    ++SaveQuestions;
    return SaveAnswers.isEmpty() ? QMessageBox::No : SaveAnswers.takeFirst();
  }
  bool AskTemplateName(QString &aName) override
  {
    if (Names.isEmpty())
      return false;
    aName = Names.takeFirst();
    return true;
  }
  bool ConfirmDelete(const QString &) override { return DeleteAnswer; }
  // The flag is dropped, so Messages holds texts of both kinds in the order shown.
  void ShowMessage(const QString &aText, bool) override { Messages << aText; }
  IQVExportProgress *Progress() override { return nullptr; }
};

class ExportWizard : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Settings and the template folder (below the home folder while tests
    // run) of this test alone: the tests run side by side and each deletes
    // and writes templates.
    fOldHome = qgetenv("HOME");
    // Set before the first use of the template path and the settings below, so that both belong to
    // this test's folder.
    qputenv("HOME", fDir.path().toUtf8());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    fCon = QVTestConnect(QVTestEngine::SQLite);
    ASSERT_TRUE(fCon && fCon->Connected());
    ASSERT_TRUE(QVTestCreateTables(
        *fCon, {QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"),
                QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"), QStringLiteral("QV_PRIMARY"),
                QStringLiteral("QV_NOTE"), QStringLiteral("QV_HISTORY"), QStringLiteral("QV_SECURITY"),
                QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"), QStringLiteral("QV_PTAB_PID"),
                QStringLiteral("QV_PDATA"), QStringLiteral("QV_GROUP_NAME")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(fCon.get());
    // One saved person is enough: its key is the whole selection that the wizards export.
    TQVPersonData p;
    p.SetDisplayName(QStringLiteral("Ann"));
    p.SetActive(true);
    ASSERT_TRUE(fFiller->SaveItem(&p));
    fKey = QString::number(p.DBKey());
    // The names are copied before the loop because a deletion may change the list being walked.
    // The list holds them without the extension and the delete call gets the file name: "Mine"
    // goes in as "Mine.etf".
    TQVExportRegRdr reg;
    for (const QString &name : QStringList(reg.GetTemplatesFromReg()->L1))
      reg.DeleteTemplatesFromReg(name + QStringLiteral(".etf"));
    QFile::remove(QVExportTemplates::TemplatePath(QStringLiteral("Mine")));
  }

  // "Sales" is the database name the wizard compares with the DBName of a template. The filler
  // goes in as a plain pointer, so a wizard must be gone before TearDown frees it; a local of the
  // test body is.
  std::unique_ptr<TTestWizard> Wizard(TExportMode aMode)
  {
    return std::make_unique<TTestWizard>(aMode, QStringList{fKey}, fFiller.get(), QStringLiteral("Sales"));
  }
  // From the templates page to the fields page with the given target.
  void ToFields(TTestWizard &aWizard, const QString &aTarget)
  {
    aWizard.NextClick();
    aWizard.frmExportType->edLocation->setText(aTarget);
    aWizard.NextClick();
    // A failure here ends only this helper, and the calling test runs on. The collected messages
    // are printed because they tell why the page was refused.
    ASSERT_EQ(aWizard.pcWizard->currentWidget(), aWizard.tsExportFields) << aWizard.Messages.join("; ").toStdString();
  }

  void TearDown() override
  {
    // The filler works on the connection, so it goes first.
    fFiller.reset();
    fCon.reset();
    QVRegistryHives::SetCurrentUser(nullptr);
    // The environment belongs to the process and outlives the fixture.
    qputenv("HOME", fOldHome);
  }

  // Each test has its own fixture object, so the folder with its exports and templates is removed
  // when that object is destroyed, after TearDown.
  QTemporaryDir fDir;
  QByteArray fOldHome;
  std::unique_ptr<TQVADOConnection> fCon;
  std::unique_ptr<TQVDBDataFiller> fFiller;
  QString fKey;
};

TEST_F(ExportWizard, TheDefaultTemplateUnchangedExportsWithoutAQuestion)
{
  auto w = Wizard(emContacts);
  ToFields(*w, fDir.filePath(QStringLiteral("a.csv")));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Export Wizard"));
  EXPECT_TRUE(w->frmGeneral->chbFName->isChecked());
  EXPECT_TRUE(w->frmGeneral->chbLName->isChecked());
  // The pictures are for looking at only: the result of save is not checked, so a missing folder
  // fails no test.
  w->frmGeneral->grab().save(QStringLiteral("/tmp/shots/qv_export_general.png"));
  // Given the size of the general frame so that the two pictures can be compared.
  w->frmPhone->resize(w->frmGeneral->size());
  w->frmPhone->grab().save(QStringLiteral("/tmp/shots/qv_export_phone.png"));
  w->FinishClick();
  EXPECT_EQ(w->SaveQuestions, 0);
  EXPECT_TRUE(w->OpenFileSuccess());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(w->Messages, QStringList{QStringLiteral("Export Complete.")});
  EXPECT_TRUE(QFile::exists(fDir.filePath(QStringLiteral("a.csv"))));
}

// Ticking Country makes the fields differ from the loaded template, which is what brings up the
// save question.
TEST_F(ExportWizard, CountryTickedAsksAndYesMineSavesAListedTemplate)
{
  auto w = Wizard(emContacts);
  ToFields(*w, fDir.filePath(QStringLiteral("b.csv")));
  w->frmAddress->chbCountry->setChecked(true);
  w->SaveAnswers = {QMessageBox::Yes};
  // All three names serve one save question: "../x" and "Default Template" are refused and each
  // leads to a new prompt, then "Mine" is taken.
  w->Names = {QStringLiteral("../x"), QStringLiteral("Default Template"), QStringLiteral("Mine")};
  w->FinishClick();
  EXPECT_EQ(w->SaveQuestions, 1);
  EXPECT_EQ(w->Messages.size(), 3) << w->Messages.join("; ").toStdString(); // bad name, duplicate, done
  EXPECT_EQ(w->Messages.value(1), QStringLiteral("Duplicate Template name"));
  EXPECT_EQ(w->result(), QDialog::Accepted);
  const QString mine = QVExportTemplates::TemplatePath(QStringLiteral("Mine"));
  ASSERT_TRUE(QFile::exists(mine));
  TDblStrList none;
  // The reader wants three lists; one empty list serves for all, since only the Country mark is
  // checked.
  TQVExportTemplateRdr stored(mine, &none, &none, &none);
  EXPECT_TRUE(stored.Country());
  TQVExportRegRdr reg;
  EXPECT_EQ(reg.GetTemplatesFromReg()->LinkedItem(QStringLiteral("Mine")), mine);
  EXPECT_TRUE(QFile::exists(fDir.filePath(QStringLiteral("b.csv"))));

  // The next run lists it and loads it.
  auto again = Wizard(emContacts);
  QList<QTreeWidgetItem *> rows = again->tlTemplates->findItems(QStringLiteral("Mine"), Qt::MatchExactly);
  ASSERT_EQ(rows.size(), 1);
  again->tlTemplates->setCurrentItem(rows.first());
  // The selected template is loaded on leaving the templates page, so the row must be current
  // before this click.
  again->NextClick();
  EXPECT_TRUE(again->frmAddress->chbCountry->isChecked());
}

// Cancel holds back only the closing of the wizard: the file is written and reported as a success,
// but the dialog is not accepted.
TEST_F(ExportWizard, CancelInTheSaveQuestionExportsAndStaysOpen)
{
  auto w = Wizard(emContacts);
  ToFields(*w, fDir.filePath(QStringLiteral("c.csv")));
  w->frmGeneral->chbMName->setChecked(true);
  w->SaveAnswers = {QMessageBox::Cancel};
  w->FinishClick();
  EXPECT_TRUE(w->OpenFileSuccess());
  EXPECT_NE(w->result(), QDialog::Accepted);
  // A dialog's result starts as Rejected, so the check above would hold without any click; the
  // page shows where the wizard stayed.
  EXPECT_EQ(w->pcWizard->currentWidget(), w->tsExportFields);
  EXPECT_TRUE(QFile::exists(fDir.filePath(QStringLiteral("c.csv"))));
}

TEST_F(ExportWizard, BadTargetsGiveAMessageAndLeaveNoFile)
{
  const struct
  {
    QString Target;
    // False when the file page itself refuses the target. The /proc path gets past that page
    // because its folder exists, and fails only when the file is to be created.
    bool PassesFilePage;
  } cases[] = {
      {fDir.filePath(QStringLiteral("missing/x.csv")), false},
      {QStringLiteral("../x.csv"), false},
      {QString(), false},
      {QStringLiteral("/proc/qv-export-test.csv"), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Target.toStdString());
    // A new wizard for each case, so Messages starts empty and its size counts this target alone.
    auto w = Wizard(emContacts);
    w->NextClick();
    w->frmExportType->edLocation->setText(c.Target);
    w->NextClick();
    // Has to be fatal: first() below must not run on an empty list.
    ASSERT_EQ(w->Messages.size(), c.PassesFilePage ? 0 : 1);
    if (!c.PassesFilePage) {
      EXPECT_EQ(w->Messages.first(), QStringLiteral("The \"Location of CSV File:\" field must contain a valid path."));
      EXPECT_EQ(w->pcWizard->currentWidget(), w->tsExportType);
      continue;
    }
    w->FinishClick();
    ASSERT_EQ(w->Messages.size(), 1);
    EXPECT_TRUE(w->Messages.first().startsWith(QStringLiteral("The export was not written")));
    EXPECT_FALSE(w->OpenFileSuccess());
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(c.Target));
  }
}

// This mode has no templates page in front, so ToFields, which clicks Next once more, does not fit
// here.
TEST_F(ExportWizard, HistoryModeStartsOnTheFilePageWithOnlyHistory)
{
  auto w = Wizard(emHistory);
  EXPECT_EQ(w->pcWizard->currentWidget(), w->tsExportType);
  EXPECT_FALSE(w->btnBack->isEnabled());
  // isHidden asks for the widget's own state. The wizard is not shown in the test, so isVisible
  // would be false for every widget.
  EXPECT_TRUE(w->frmExportType->chbQualAll->isHidden());
  w->frmExportType->edLocation->setText(fDir.filePath(QStringLiteral("h.xml")));
  w->NextClick();
  ASSERT_EQ(w->tvCategories->topLevelItemCount(), 1);
  EXPECT_EQ(w->tvCategories->topLevelItem(0)->text(0), QStringLiteral("History"));
  w->frmHistory->histFrom->setDate(QDate(2026, 5, 1));
  // From 1 May to 1 April would be a range that ends before it starts; the wizard pulls From to 1
  // April, which leaves a single day.
  w->frmHistory->histTo->setDate(QDate(2026, 4, 1)); // moves From back
  EXPECT_EQ(w->frmHistory->histFrom->date(), QDate(2026, 4, 1));
  w->FinishClick();
  // No question comes up in this mode, even though the dates were changed.
  EXPECT_EQ(w->SaveQuestions, 0);
  EXPECT_TRUE(w->OpenFileSuccess());
  EXPECT_TRUE(QFile::exists(fDir.filePath(QStringLiteral("h.xml"))));
}

TEST_F(ExportWizard, PropertyMarksLoadOnlyFromATemplateOfThisDatabase)
{
  // One property tab (key 5), one property (key 7) and the row that puts the property on the tab.
  QVTestExec(*fCon, {QStringLiteral("INSERT INTO QV_PTAB (PT_KEY, PT_NAME, PT_TYPE, PT_CONTROL) VALUES (5, 'Extra', 1, "
                                    "'t5')"),
                     QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (7, "
                                    "'Size', 1, 1, 'p7')"),
                     QStringLiteral("INSERT INTO QV_PTAB_PID (PP_KEY, PP_PT_KEY, PP_PI_KEY, PP_ORDER, PP_CONTROL) VALUES "
                                    "(1, 5, 7, 1, 'pp1')")});
  // The rows above went in by plain SQL, past the filler, so it has to read again.
  fFiller->Refresh();
  for (const char *db : {"Other", "Sales"}) {
    SCOPED_TRACE(db);
    const QString path = fDir.filePath(QStringLiteral("%1.etf").arg(QLatin1String(db)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "5:7=1" marks property 7 on tab 5. The wizard runs on "Sales", so the mark counts in the
    // second round and is ignored in the first, where DBName is "Other".
    f.write(QByteArray("[Person Properties]\r\n5:7=1\r\n[DataBase]\r\nDBName=") + db + "\r\n");
    // Closing writes out the buffered text before the wizard reads the file.
    f.close();
    TQVExportRegRdr reg;
    reg.GetTemplatesFromReg();
    ASSERT_TRUE(reg.AddTemplatesToReg(path));
    auto w = Wizard(emContacts);
    // A template is listed by its file name without the extension: "Other.etf" shows as "Other".
    QList<QTreeWidgetItem *> rows = w->tlTemplates->findItems(QString::fromLatin1(db), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    w->tlTemplates->setCurrentItem(rows.first());
    w->NextClick();
    ASSERT_EQ(w->frmPropTabs->tlPersonProps->topLevelItemCount(), 1);
    QTreeWidgetItem *size = w->frmPropTabs->tlPersonProps->topLevelItem(0)->child(0);
    // child(0) is null when the tab has no property; stopping here keeps the next line from using
    // it.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->checkState(0), qstrcmp(db, "Sales") == 0 ? Qt::Checked : Qt::Unchecked);
  }
}

TEST_F(ExportWizard, DeletingAsksFirstAndNeverTouchesTheDefault)
{
  const QString mine = QVExportTemplates::TemplatePath(QStringLiteral("Mine"));
  TQVExportRegRdr reg;
  reg.GetTemplatesFromReg();
  ASSERT_TRUE(reg.AddTemplatesToReg(mine));
  // An empty file will do, since this test never loads the template.
  QFile f(mine);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  auto w = Wizard(emContacts);
  ASSERT_EQ(w->tlTemplates->topLevelItemCount(), 2);
  w->tlTemplates->setCurrentItem(w->tlTemplates->topLevelItem(0));
  // The answer is yes on purpose: the default template in the first row must survive because of
  // what it is, not because the user declined.
  w->DeleteAnswer = true;
  w->DeleteTemplateClick();
  EXPECT_EQ(w->tlTemplates->topLevelItemCount(), 2);

  w->tlTemplates->setCurrentItem(w->tlTemplates->topLevelItem(1));
  w->DeleteAnswer = false;
  w->DeleteTemplateClick();
  EXPECT_TRUE(QFile::exists(mine));
  w->DeleteAnswer = true;
  w->DeleteTemplateClick();
  EXPECT_FALSE(QFile::exists(mine));
  EXPECT_EQ(w->tlTemplates->topLevelItemCount(), 1);
  // A new reader takes the list afresh from the settings. It is empty while the tree still has one
  // row, so the default template is listed without an entry there.
  EXPECT_EQ(TQVExportRegRdr().GetTemplatesFromReg()->Count(), 0);
}

} // namespace
