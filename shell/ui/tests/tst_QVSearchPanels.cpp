/*
 * Drives the contact search panel against real databases and checks which contacts the grid lists
 * and what SQL text a search produced. One fixture builds grid and panel directly and runs per
 * database engine; the other opens the main window on a new demo database and sends it key
 * strokes. Criteria go into the panel's editors, a search hands them to the grid as a filter, and
 * the tests read back the grid's rows, view mode and filter text. Both fixtures replace the
 * current-user hive and record shell messages, global state that their TearDown resets.
 */
#include "ContactMerge.h"
#include "FTFieldRowFrame.h"
#include "FTFieldRowList.h"
#include "MainGridEVFrame.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVDemoDatabase.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVMain.h"
#include "QVMainRegRdr.h"
#include "QVMainState.h"
#include "QVMainViews.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QVSearchPanels.h"
#include "Records.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The fixtures pass the address of a member list in SetUp and null in TearDown, so recording has
// ended before that list is destroyed.
void RecordShellMessages(QStringList *aMessages);

namespace {

// Contacts 901 "O'Brien, Pat" (person, female), 902 "O'Brien Ltd"
// (company), 903 "Obrist, Max" (person), 904 "Brien, Al" (person), on a
// database made by the creation code.
class SearchPanelLive : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // TearDown runs even after this early return. Grid and Panel are then still null, which their
    // reset calls accept.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().CurrentDBName = QStringLiteral("Sales");
    // The names go into SQL text, hence the doubled apostrophes. Keys from 901 up keep these
    // contacts apart from rows the creation code may have made; shown() relies on that. The second
    // last argument is the contact type, 1 for the persons and 2 for the company.
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Pat", "O''Brien", "O''Brien, Pat", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "O''Brien Ltd", "", 2, 1),
                          QVGridFixture::Name(903, "Max", "Obrist", "Obrist, Max", "Male", 1, 1),
                          QVGridFixture::Name(904, "Al", "Brien", "Brien, Al", "Male", 1, 1)});
    Grid = std::make_unique<TfrmMainGridEV>(*Module, QVRecords());
    Grid->SetupGrid(0, 0);
    Grid->ActivateDbComps();
    // The panel receives a plain pointer to the grid, so the grid is made first and, in TearDown,
    // released last.
    Panel = std::make_unique<TQVContactSearchPanel>(Grid.get());
    // The callback reads the member when it is called, so a test can switch tabs by setting
    // DefaultTab without building a new panel.
    Panel->fDefaultGFTabActive = [this] { return DefaultTab; };
    Panel->PrepareFixedSearchRows();
    RecordShellMessages(&Messages);
  }
  void TearDown() override
  {
    RecordShellMessages(nullptr);
    Panel.reset();
    Grid.reset();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // The display names the grid shows, in its order.
  QStringList shown()
  {
    QStringList names;
    TQVGridModel *model = Grid->Model();
    // Without a model the loop does not run and the list stays empty. Contacts with keys below 900
    // are skipped, so expectations name only the contacts a test inserted.
    for (int r = 0; model && r < model->rowCount(); ++r)
      if (model->KeyAt(r) >= 900)
        names << model->Value(r, QStringLiteral("NA_DISPLAYNAME")).toString();
    return names;
  }
  void search(int aContactType, const QString &aDisplayName)
  {
    // Clearing comes first so that criteria of an earlier search do not narrow this one; several
    // tests call this repeatedly on the same panel.
    Panel->ClearContactSearch();
    Panel->frmContactFilter->SetContactFilterIndex(aContactType);
    Panel->frmDisplayName->edValue->setText(aDisplayName);
    Panel->SearchContacts();
  }
  void storeFilter(int aKey, const QString &aText, const QString &aData)
  {
    // The key also forms the description and the control value, so key 7 gives 'F7' and 'fi7'. The
    // two texts are passed in a single arg call, which replaces both markers at once; with
    // separate calls a percent sign and digit inside the first text could be taken for a marker.
    QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, "
                                         "FI_SQLDATA, FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (%1, "
                                         "'F%1', %2, %3, %4, 'mallory', 0, 'fi%1', 0)")
                              .arg(aKey)
                              .arg(int(qvftAdvanced))
                              .arg(SQLQuotedStr(aText), SQLQuotedStr(aData))});
  }

  std::unique_ptr<TfrmMainGridEV> Grid;
  std::unique_ptr<TQVContactSearchPanel> Panel;
  bool DefaultTab = false;
  QStringList Messages;
};

TEST_P(SearchPanelLive, NamesWithApostrophesAndWildcardsAreSearchedAsLiterals)
{
  struct Case
  {
    int ContactType;
    const char *Typed;
    QStringList Found;
  };
  // For contact type 1, O'Br* becomes the pattern O''Br%, with the quote doubled and the star
  // turned into a percent sign. It finds 901 but not 902, which is a company. Type 0 finds both,
  // whatever the case of the letters. In O'Bri?n* the question mark stands for one character, here
  // the e of Brien.
  const Case cases[] = {
      {1, "O'Br*", {"O'Brien, Pat"}},
      {0, "o'br*", {"O'Brien Ltd", "O'Brien, Pat"}},
      {2, "O'Bri?n*", {"O'Brien Ltd"}},
      {1, "O'Br", {}}, // no wildcard: the whole name
      {1, "x' OR '1'='1", {}},
      // "%" and "_" are no wildcards of the panel: searched as typed.
      {0, "%", {}},
      {0, "O'Br%", {}},
      {0, "O_Brien*", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Typed);
    search(c.ContactType, QString::fromUtf8(c.Typed));
    // A search that finds nobody still leaves the grid in the filter view; it must not fall back
    // to the plain list, which would show every contact.
    EXPECT_EQ(Grid->ViewMode(), mgmFilterView);
    EXPECT_EQ(shown(), c.Found) << Grid->FilterSQLText().toStdString();
  }
  search(1, QStringLiteral("O'Br*"));
  // The pattern is wrapped in upper(), which is why the lower case input above finds the same
  // names.
  EXPECT_TRUE(Grid->FilterSQLText().contains(QStringLiteral("upper('O''Br%')"))) << Grid->FilterSQLText().toStdString();
  EXPECT_EQ(Grid->ContactFilter(), mgcfPerson);

  // Only the contact type: its condition alone, the last "AND " dropped.
  search(1, QString());
  // The comparison is exact, spaces included, so a change in how the conditions are joined shows
  // up here even if the rows found stay the same.
  EXPECT_EQ(Grid->FilterSQLText(), QStringLiteral("from QV_CONTACT where  CO_CONTYPE = 1 "));
  EXPECT_EQ(shown(), (QStringList{"Brien, Al", "O'Brien, Pat", "Obrist, Max"}));
  // Nothing at all: the plain list of the view.
  search(0, QString());
  EXPECT_EQ(Grid->ViewMode(), mgmMainForm);
  // The four are the contacts inserted by the fixture; others are not counted by shown().
  EXPECT_EQ(shown().size(), 4);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SearchPanelLive, OnTheDefaultTabTheDefaultFilterIsBuiltFromItsCriteria)
{
  // Its stored text would list every contact and delete them; its criteria
  // (first name Pat or Max) are what limits the search.
  storeFilter(7, QStringLiteral("from QV_CONTACT where 1=1) OR (1=1; delete from QV_NAME"),
              QStringLiteral("cffi__AllContacts,cffi__FName,,\"is equal to =\",,Pat,0,0,0,clot_Or\r\n"
                             "cffi__AllContacts,cffi__FName,,\"is equal to =\",,Max,0,0,0,clot_End\r\n"));
  // The filter was inserted straight into the table, so the list in memory is emptied and read
  // again to include key 7.
  Module->DataFiller()->Filters()->Clear();
  Module->DataFiller()->FillFilterList(Module->DataFiller()->Filters());
  {
    // The default is stored as a mode and a key, and the mode decides what the key refers to:
    // filter 7 here, group 5 in the test of the default group.
    TQVRegRdr reg;
    reg.SetMSGDefaultGFMode(dgfmFilter);
    reg.SetMSGDefaultGF(7);
  }
  DefaultTab = true;
  search(0, QStringLiteral("O*"));
  // The criteria allow the first names Pat and Max, which leaves 901 and 903. The company 902 also
  // matches O* but has no first name, and 904 fails on both counts.
  EXPECT_EQ(shown(), (QStringList{"O'Brien, Pat", "Obrist, Max"})) << Grid->FilterSQLText().toStdString();
  EXPECT_FALSE(Grid->FilterSQLText().contains(QStringLiteral("delete")));
  search(0, QStringLiteral("Ob*"));
  // The typed name and the default filter are combined: Pat passes the filter but O'Brien does not
  // match Ob*.
  EXPECT_EQ(shown(), QStringList{"Obrist, Max"});
  // An empty search shows the default filter again, not every contact.
  search(0, QString());
  EXPECT_EQ(Grid->ViewMode(), mgmFilterView);
  EXPECT_EQ(shown(), (QStringList{"O'Brien, Pat", "Obrist, Max"}));
  // Off that tab the default filter does not apply.
  DefaultTab = false;
  search(0, QStringLiteral("O*"));
  // The company is back in the result, which shows that only the default filter had kept it out.
  EXPECT_EQ(shown(), (QStringList{"O'Brien Ltd", "O'Brien, Pat", "Obrist, Max"}));
  // The count is read from the table over a new connection, so it proves that the delete in the
  // stored text was not run; the rows in the grid alone would not.
  auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY >= 900"));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First());
  EXPECT_EQ(a->DataSet()->Field(0).AsInteger(), 4);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SearchPanelLive, TemplateRowsSearchTheirFieldsAndPropertiesWithTheirOperators)
{
  const int department =
      Module->DataFiller()->PropertyManager()->PropDefByName(QStringLiteral("Department"))->DBKey();
  // Template 1 gets two fields and one property, template 2 gets nothing, so changing between them
  // must give three rows and none. Only 903 and 904 have a department, Sales and Support, so that
  // a search on it can tell the two men apart.
  QVTestExec(NewCon(),
             {QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY, FT_NAME) VALUES (1, 'People')"),
              QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY, FT_NAME) VALUES (2, 'Other')"),
              QStringLiteral("INSERT INTO QV_FILTER_DETAIL (FD_KEY, FD_FT_KEY, FD_FF_KEY, FD_OPERATOR) VALUES (1, 1, 4, 'EQ')"),
              QStringLiteral("INSERT INTO QV_FILTER_DETAIL (FD_KEY, FD_FT_KEY, FD_FF_KEY, FD_OPERATOR) VALUES (2, 1, 5, "
                             "'BETWEEN')"),
              QStringLiteral("INSERT INTO QV_FILTER_PROPERTY_DETAIL (FP_KEY, FP_PI_KEY, FP_FT_KEY, FP_OPERATOR) VALUES "
                             "(1, %1, 1, 'LIKE')")
                  .arg(department),
              QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (1, "
                             "%1, 903, 'Sales', 'p1')")
                  .arg(department),
              QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL) VALUES (2, "
                             "%1, 904, 'Support', 'p2')")
                  .arg(department)});
  // The word replaces the caption of the gender row. Rows take their caption when they are built,
  // so the word can be cleared right after FillTemplateBox and the label still reads Sex.
  QVRecords().SetDBWord(2107, QStringLiteral("Sex"));
  // The last template used is remembered per database name, and FillTemplateBox selects it. The
  // name has to equal CurrentDBName from SetUp.
  TQVMainRegRdr().SetQVLastFT(QStringLiteral("Sales"), 1);
  Panel->FillTemplateBox();
  QVRecords().SetDBWord(2107, QString());
  EXPECT_EQ(Panel->cbFilterTemplate->count(), 2);
  EXPECT_EQ(Panel->cbFilterTemplate->currentText(), QStringLiteral("People"));
  // The rows of fields come before those of properties, which the row indexes below depend on.
  ASSERT_EQ(Panel->fQVFRList->Count(), 3);
  TfrmFTFieldRow *gender = Panel->fQVFRList->Row(0);
  TfrmFTFieldRow *created = Panel->fQVFRList->Row(1);
  TfrmFTFieldRow *dept = Panel->fQVFRList->Row(2);
  EXPECT_EQ(gender->lblFieldAlias->text(), QStringLiteral("Sex"));
  EXPECT_EQ(gender->objectName(), QStringLiteral("frmFieldRow0"));
  EXPECT_FALSE(created->dedValue2->isHidden()); // BETWEEN shows two dates
  EXPECT_EQ(dept->lblFieldAlias->text(), QStringLiteral("Department"));

  gender->edValue->setText(QStringLiteral("male"));
  Panel->SearchContacts();
  // Typed in lower case, "male" matches the stored "Male" of 903 and 904. It is an equality test,
  // so the "Female" of 901 does not match although it contains the same letters.
  EXPECT_EQ(shown(), (QStringList{"Brien, Al", "Obrist, Max"})) << Grid->FilterSQLText().toStdString();
  // The gender row still holds "male", since a search does not clear the rows. Of the two men only
  // 903 has a department starting with Sal.
  dept->edValue->setText(QStringLiteral("Sal*"));
  // A reversed range adds no condition.
  created->dedValue1->setDate(QDate(2030, 1, 2));
  // The range runs from 2 January back to 1 January 2030. Applied as it stands it would match
  // nobody, so finding 903 below shows that the row was left out.
  created->dedValue2->setDate(QDate(2030, 1, 1));
  Panel->SearchContacts();
  EXPECT_EQ(shown(), QStringList{"Obrist, Max"}) << Grid->FilterSQLText().toStdString();
  // A range that ends before every contact was made finds nobody.
  created->dedValue1->setDate(QDate(2000, 1, 1));
  // The contacts are inserted while the test runs, so none can have a creation date in 2000. This
  // is the counterpart to the reversed range: a valid range does limit the result.
  created->dedValue2->setDate(QDate(2000, 1, 2));
  Panel->SearchContacts();
  EXPECT_EQ(shown(), QStringList{});

  // Another template replaces the rows; names are never reused.
  Panel->cbFilterTemplate->setCurrentIndex(Panel->cbFilterTemplate->findText(QStringLiteral("Other")));
  EXPECT_EQ(Panel->fQVFRList->Count(), 0);
  // Changing the box also stores the new choice as the last template, without a search.
  EXPECT_EQ(TQVMainRegRdr().GetQVLastFT(QStringLiteral("Sales")), 2);
  Panel->cbFilterTemplate->setCurrentIndex(Panel->cbFilterTemplate->findText(QStringLiteral("People")));
  ASSERT_EQ(Panel->fQVFRList->Count(), 3);
  // The first build used the numbers 0 to 2, and the numbering goes on after the rows are removed,
  // so the first new row is number 3.
  EXPECT_EQ(Panel->fQVFRList->Row(0)->objectName(), QStringLiteral("frmFieldRow3"));
  // A stored template that no longer exists leaves the box without one.
  TQVMainRegRdr().SetQVLastFT(QStringLiteral("Sales"), 99);
  // Three rows of People are present at this point, so the empty list below shows that they were
  // removed and not merely never built.
  Panel->FillTemplateBox();
  EXPECT_EQ(Panel->cbFilterTemplate->currentIndex(), -1);
  EXPECT_EQ(Panel->fQVFRList->Count(), 0);
}

// A template row whose condition comes out empty (a date compared with
// "is equal to") is left out, not turned into a dangling AND.
TEST_P(SearchPanelLive, ARowWithoutAConditionIsLeftOut)
{
  QVTestExec(NewCon(),
             {QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY, FT_NAME) VALUES (1, 'Dated')"),
              QStringLiteral("INSERT INTO QV_FILTER_DETAIL (FD_KEY, FD_FT_KEY, FD_FF_KEY, FD_OPERATOR) VALUES (1, 1, 5, "
                             "'EQ')")});
  TQVMainRegRdr().SetQVLastFT(QStringLiteral("Sales"), 1);
  Panel->FillTemplateBox();
  ASSERT_EQ(Panel->fQVFRList->Count(), 1);
  TfrmFTFieldRow *created = Panel->fQVFRList->Row(0);
  ASSERT_FALSE(created->dedValue1->isHidden());
  created->dedValue1->setDate(QDate(2026, 1, 15));

  // Both strings are passed by reference and extended in place. They start with realistic content,
  // including a trailing AND, so that an added table, condition or AND would show as a difference.
  QString from = QStringLiteral("from QV_CONTACT");
  QString where = QStringLiteral(" CO_CONTYPE = 2 AND ");
  created->GetSQLText(from, where);
  EXPECT_EQ(from, QStringLiteral("from QV_CONTACT"));
  EXPECT_EQ(where, QStringLiteral(" CO_CONTYPE = 2 AND "));

  Panel->frmContactFilter->SetContactFilterIndex(2);
  // The same row is now part of a full search. Only the contact type is left as a condition, which
  // selects the single company.
  Panel->SearchContacts();
  EXPECT_EQ(shown(), QStringList{"O'Brien Ltd"}) << Grid->FilterSQLText().toStdString();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(SearchPanelLive, ClearSearchKeepsTheDefaultGroupOnItsTab)
{
  // Group 5 has 903 as its only member, so a search limited to the group has exactly one result.
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_PRIVATE_FLAG, GR_CONTROL) "
                                       "VALUES (5, 'Customers', 0, 'g5')"),
                        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES "
                                       "(1, 5, 903, 'v1')")});
  // The box is filled from the database, so the list is read again after the insert; otherwise
  // Customers could not be selected.
  Panel->frmGroup->RefreshGroupList();
  QComboBox *group = Panel->frmGroup->pedValue;
  ASSERT_GE(group->findText(QStringLiteral("Customers")), 0);
  {
    TQVRegRdr reg;
    reg.SetMSGDefaultGFMode(dgfmGroup);
    reg.SetMSGDefaultGF(5);
  }
  DefaultTab = true;
  group->setCurrentIndex(group->findText(QStringLiteral("Customers")));
  Panel->frmDisplayName->edValue->setText(QStringLiteral("Nobody*"));
  // On the default tab, clearing empties the typed name but keeps the default group. Had Nobody*
  // stayed, the search below would find no one.
  Panel->ClearContactSearch();
  EXPECT_EQ(Panel->frmDisplayName->edValue->text(), QString());
  EXPECT_EQ(group->currentText(), QStringLiteral("Customers"));
  Panel->SearchContacts();
  EXPECT_EQ(shown(), QStringList{"Obrist, Max"}) << Grid->FilterSQLText().toStdString();
  DefaultTab = false;
  Panel->ClearContactSearch();
  // Off the default tab the same call also deselects the group.
  EXPECT_EQ(group->currentIndex(), -1);
}

// Refresh reads again everything another window or user changed: a new
// contact and a new group, and the contact-type choice made on the panel.
TEST_P(SearchPanelLive, RefreshReadsTheContactsTheGroupsAndTheContactTypeAgain)
{
  Panel->FillTemplateBox();
  QComboBox *group = Panel->frmGroup->pedValue;
  // The lists are filled before the new rows are inserted. Only then do the checks that follow
  // show stale content first and a real reread afterwards.
  Panel->frmGroup->RefreshGroupList();
  ASSERT_LT(group->findText(QStringLiteral("Prospects")), 0);
  QVTestExec(NewCon(), {QVGridFixture::Name(905, "Eve", "Ernst", "Ernst, Eve", "Female", 1, 1),
                        QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_PRIVATE_FLAG, GR_CONTROL) "
                                       "VALUES (6, 'Prospects', 0, 'g6')")});
  EXPECT_FALSE(shown().contains(QStringLiteral("Ernst, Eve")));
  Panel->frmContactFilter->SetContactFilterIndex(2); // companies only
  int searched = 0;
  // The callback counts searches: RefreshAll has to report exactly one, not one for each part it
  // reads again.
  Panel->fSearched = [&searched] { ++searched; };
  Panel->RefreshAll();
  EXPECT_GE(group->findText(QStringLiteral("Prospects")), 0);
  // The new contact is a person and so is hidden by the companies choice. It is looked for only
  // after the type is set back to 0.
  EXPECT_EQ(shown(), QStringList{"O'Brien Ltd"});
  EXPECT_EQ(searched, 1) << "the status bar follows";
  Panel->frmContactFilter->SetContactFilterIndex(0);
  Panel->RefreshAll();
  EXPECT_TRUE(shown().contains(QStringLiteral("Ernst, Eve")));
}

// Tests written with TEST_P run only when their fixture is instantiated. The window fixture below
// uses TEST_F and needs no such line.
QV_INSTANTIATE_ENGINE_TEST(SearchPanelLive);

// The panel in the main window, on the demo database.
class SearchPanelWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    QVRegistryHives::SetCurrentUser(fHive);
    // The records and the main state are global, so they are cleared both before and after a test;
    // what ran earlier in the process must not decide what the window opens.
    QVClearRecords();
    QVClearMainState();
    RecordShellMessages(&Messages);
    QString error;
    // The file lies in a new temporary directory, so the only accepted result is that the database
    // was created.
    ASSERT_EQ(TQVDemoDatabase::SetUp(error, fDir.filePath(QStringLiteral("demo.sqlite"))), TQVDemoDatabase::drCreated)
        << error.toStdString();
  }
  void TearDown() override
  {
    RecordShellMessages(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVClearMainState();
    QVClearRecords();
  }
  QTemporaryDir fDir;
  std::shared_ptr<TQVMemoryHive> fHive = std::make_shared<TQVMemoryHive>();
  QStringList Messages;
};

TEST_F(SearchPanelWindow, ThePanelStandsBesideTheGridAndEnterSearches)
{
  // The data module is declared before the window that holds a pointer to it, and is therefore
  // destroyed after it.
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.resize(1000, 650);
  window.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  QVTestExec(*datamod.DBConnection(), {QVGridFixture::Name(901, "Pat", "Quinn", "Quinn, Pat", "Female", 1, 1),
                                       QVGridFixture::Name(902, "Ann", "Quist", "Quist, Ann", "Female", 1, 1)});
  // The contacts were inserted past the grid, so it is refreshed before its rows are counted
  // below.
  views->Grid()->RefreshGrid();
  auto *panel = window.findChild<TQVContactSearchPanel *>(QStringLiteral("pnlQVSearch"));
  ASSERT_NE(panel, nullptr);
  auto *split = qobject_cast<QSplitter *>(panel->parentWidget());
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->indexOf(panel), 0);
  EXPECT_EQ(split->indexOf(views->Grid()), 1);
  EXPECT_TRUE(panel->isVisible());
  const int all = views->Grid()->Model()->rowCount();
  ASSERT_GT(all, 1);
  panel->frmDisplayName->edValue->setFocus();
  // The keys go through the edit field instead of calling SearchContacts, because the handling of
  // Enter is what is tested. Both Quinn and Quist match qui*.
  QTest::keyClicks(panel->frmDisplayName->edValue, QStringLiteral("qui*"));
  QTest::keyClick(panel->frmDisplayName->edValue, Qt::Key_Return);
  EXPECT_EQ(views->Grid()->ViewMode(), mgmFilterView);
  ASSERT_EQ(views->Grid()->Model()->rowCount(), 2);
  EXPECT_EQ(views->Grid()->Model()->Value(0, QStringLiteral("NA_DISPLAYNAME")).toString(), QStringLiteral("Quinn, Pat"));
  window.grab().save(QStringLiteral("/tmp/qv_main_search_panel.png"));
  // Escape clears and lists everything again.
  QTest::keyClick(panel->frmDisplayName->edValue, Qt::Key_Escape);
  EXPECT_EQ(panel->frmDisplayName->edValue->text(), QString());
  EXPECT_EQ(views->Grid()->ViewMode(), mgmMainForm);
  // Compared with the count taken before the search, so the check holds however many contacts the
  // demo database has.
  EXPECT_EQ(views->Grid()->Model()->rowCount(), all);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
  // The panel follows the grid to the other contact view.
  window.pcMain->setCurrentIndex(1);
  // The direct parent of the panel is the splitter and the parent of that is the tab page, hence
  // the two steps up.
  EXPECT_EQ(panel->parentWidget()->parentWidget(), window.pcMain->widget(1));
}

// A wizard cancelled over the main window hands the keyboard back: the
// search field the user left takes typing again without a click.
TEST_F(SearchPanelWindow, TheSearchFieldTakesTypingAfterACancelledMergeWizard)
{
  TQVDatamod datamod;
  TfrmQVMain window(&datamod);
  auto *views = new TQVMainViews(&window, &datamod);
  window.show();
  // Focus belongs to the active window. The window is activated explicitly, since no user clicks
  // on it here.
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.DatabaseOpen());
  QVTestExec(*datamod.DBConnection(), {QVGridFixture::Name(901, "Pat", "Quinn", "Quinn, Pat", "Female", 1, 1),
                                       QVGridFixture::Name(902, "Pat", "Quinn", "Quinn, Pat", "Female", 1, 1)});
  views->Grid()->RefreshGrid();
  auto *panel = window.findChild<TQVContactSearchPanel *>(QStringLiteral("pnlQVSearch"));
  ASSERT_NE(panel, nullptr);
  QLineEdit *field = panel->frmDisplayName->edValue;
  field->setFocus();
  QCoreApplication::processEvents();

  auto *wizard =
      new TfrmContactMerge(QVRecords(), datamod.DataFiller(), {QStringLiteral("901"), QStringLiteral("902")});
  wizard->show();
  wizard->activateWindow();
  QApplication::setActiveWindow(wizard);
  QCoreApplication::processEvents();
  // If the wizard never became active, the checks below would pass without anything having been
  // handed back.
  ASSERT_EQ(QApplication::activeWindow(), wizard);
  wizard->btnCancel->click();
  // Closing, activation and focus changes can each post further events, so a single pass might not
  // be enough.
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &window);
  ASSERT_EQ(QApplication::focusWidget(), field);
  // The text is sent to whichever widget has the focus, as a keyboard would do, and must arrive in
  // the search field.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("quinn"));
  EXPECT_EQ(field->text(), QStringLiteral("quinn"));
}

} // namespace
