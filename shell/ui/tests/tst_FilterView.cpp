/*
 * Opens filter windows through the program's own free functions and list hooks and checks their
 * titles, saving, rights, closing and paging on each database engine. SetUp stores filter 302,
 * creates the global list of open filter windows and installs the lists host. The tests then look
 * windows up in that list by filter key, and read the stored row back over a new connection to see
 * what was really saved. TearDown closes the windows before the host and the base fixture's
 * objects go away.
 */
#include "FilterView.h"
#include "ListWindowHooks.h"
#include "MainGridEVFrame.h"
#include "OpenWindowLists.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVFakeFillerRights.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVGroupWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace {

std::string s(const QString &aText)
{
  return aText.toStdString();
}

// The filter windows as the program's lists host opens them.
class TFilterWindowsHost : public TQVListsHostNotAvailable
{
public:
  // The leading :: reaches the free function; without it the name would mean this method, which
  // would call itself without end.
  void ShowFilterViewByKey(int aFIKey) override { ::ShowFilterViewByKey(aFIKey); }
  bool FrontFilterView(int aFIKey) override { return ::FrontFilterView(aFIKey); }
};

// Filter windows opened as the program opens them. Besides the fixture's
// rows: 302 "Shared", an advanced filter of admin's (last name begins
// with "Al").
class FilterView : public QVGroupWindowTest
{
protected:
  void SetUp() override
  {
    QVGroupWindowTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, "
                                         "FI_SQLDATA, FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT, "
                                         "FI_TIMESTAMP) VALUES (302, 'Shared', 0, 'from QV_CONTACT', ") +
                              SQLQuotedStr(kShared) +
                              QStringLiteral(", 'admin', 0, 'f2', 0, '2026-01-20 12:00:00')")});
    // The row was added by plain SQL, so the data filler reads its filter list again to learn of
    // 302.
    Module->DataFiller()->Filters()->Refresh();
    QVOpenWindowLists().FilterList = new TGlbFilterList;
    QVSetListsHost(&fHost);
  }
  void TearDown() override
  {
    // The pointer is still null when SetUp returned early.
    if (TGlbFilterList *list = QVOpenWindowLists().FilterList) {
      list->CloseAll();
      delete list;
      QVOpenWindowLists().FilterList = nullptr;
    }
    // Deletions posted with deleteLater wait for the event loop; sending them now lets those
    // objects go while the module and database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVSetListsHost(nullptr);
    QVGroupWindowTest::TearDown();
  }

  TFilterWindowsHost fHost;

  TfrmFilterView *window(int aKey)
  {
    // Pending events run first, so that an open or close that finishes in the event loop is in the
    // list before the lookup. The result is null when the key has no entry.
    QCoreApplication::processEvents();
    TGlbFilterList *list = QVOpenWindowLists().FilterList;
    const int index = list->FindFilter(aKey);
    return index < 0 ? nullptr : qobject_cast<TfrmFilterView *>(list->Window(index));
  }

  QString storedData(int aKey)
  {
    // The "?" marks a failed query or a missing row, so a lost filter cannot pass for one with
    // empty data.
    auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT FI_SQLDATA FROM QV_FILTER WHERE FI_KEY = %1").arg(aKey));
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QStringLiteral("?");
  }

  // The stored data of filter 302. Tests that expect nothing to be saved compare the row with it.
  const QString kShared = QStringLiteral("cffi__AllContacts,cffi__LName,,\"begins with |--\",,Al,0,0,0,clot_End\r\n");
};

TEST_P(FilterView, ASavedFilterOpensOnceShowsItsContactsAndSavesItsChanges)
{
  QVListWindows::OpenOrFrontFilter(302);
  TfrmFilterView *view = window(302);
  ASSERT_TRUE(view);
  EXPECT_EQ(s(view->windowTitle()), "Filter \"Shared\" contains 1 contacts");
  // The second call finds key 302 in the list and brings that window to the front, so the count
  // stays 1.
  QVListWindows::OpenOrFrontFilter(302);
  EXPECT_EQ(QVOpenWindowLists().FilterList->Count(), 1);

  // An edited filter comes back to the same window key; Save writes it.
  const QString edited =
      QStringLiteral("cffi__AllContacts,cffi__LName,,\"begins with |--\",,B,0,0,0,clot_End\r\n");
  QString text, error;
  ASSERT_TRUE(Module->FilterSQLTextFromData(qvftAdvanced, edited, text, error));
  // With the first window closed, the lookup of 302 below can find only the new one.
  view->close();
  // The row still holds the "Al" condition while the window is given "B", so it starts as modified
  // under the stored key until SaveClick writes the new data.
  ShowFilterViewForFilter(302, text, edited, qvfoContacts, qvftAdvanced, {});
  view = window(302);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->Modified());
  EXPECT_EQ(s(view->windowTitle()), "Filter \"Shared\" contains 1 contacts");
  ASSERT_TRUE(view->SaveClick());
  EXPECT_EQ(s(storedData(302)), s(edited));
  EXPECT_FALSE(view->Modified());
}

TEST_P(FilterView, WithoutRightsAnotherUsersPublicFilterIsNotMadePrivateOrSavedOver)
{
  Module->DataFiller()->SetRightsModel(std::make_unique<TFakeFillerRights>());
  Module->DBConnection()->SetSecurity(true);
  const QString edited =
      QStringLiteral("cffi__AllContacts,cffi__LName,,\"begins with |--\",,B,0,0,0,clot_End\r\n");
  ShowFilterViewForFilter(302, QStringLiteral("from QV_CONTACT\r\nwhere 1=1 "), edited, qvfoContacts, qvftAdvanced,
                          {});
  TfrmFilterView *view = window(302);
  ASSERT_TRUE(view);
  Messages.clear();
  // QAction::trigger flips a checkable action before it emits triggered, so a refused change also
  // has to set the button back.
  view->command("bbPrivate")->trigger();
  EXPECT_FALSE(view->command("bbPrivate")->isChecked());
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_NE(Messages.first().indexOf(QLatin1String("has not been given access to modify \"Shared\"")), -1)
      << s(Messages.first());
  EXPECT_FALSE(view->SaveClick());
  EXPECT_EQ(s(storedData(302)), s(kShared));
  auto flag = NewCon().ExecuteSQL(QStringLiteral("SELECT FI_PRIVATE_FLAG FROM QV_FILTER WHERE FI_KEY = 302"));
  ASSERT_TRUE(flag->ExecSuccess && flag->DataSet()->First());
  EXPECT_EQ(flag->DataSet()->Field(0).AsInteger(), 0);
}

TEST_P(FilterView, CancelOnCloseKeepsTheWindowAndNoClosesWithoutSaving)
{
  const QString edited =
      QStringLiteral("cffi__AllContacts,cffi__LName,,\"begins with |--\",,B,0,0,0,clot_End\r\n");
  ShowFilterViewForFilter(302, QStringLiteral("from QV_CONTACT\r\nwhere 1=1 "), edited, qvfoContacts, qvftAdvanced,
                          {});
  TfrmFilterView *view = window(302);
  ASSERT_TRUE(view);
  int answer = mrCancel;
  // The lambda holds answer by reference, so assigning mrNo further down changes the reply of the
  // hook already installed.
  SetCustomMessageHook([&](const QString &, const QString &aMsg, int) {
    Messages << aMsg;
    return answer;
  });
  view->CloseClick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window(302));
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(s(Messages.last()), "Filer \"Shared\" has been modified.  Do you wish to save your changes?");
  answer = mrNo;
  view->CloseClick();
  EXPECT_FALSE(window(302));
  EXPECT_EQ(s(storedData(302)), s(kShared));
}

TEST_P(FilterView, ANewFilterIsUntitledAndOpportunitiesSayTheyAreNotAvailable)
{
  QString text, error;
  ASSERT_TRUE(Module->FilterSQLTextFromData(qvftAdvanced, kShared, text, error));
  ShowFilterViewForNewFilter(text, kShared, {}, qvfoOpps, qvftAdvanced);
  // A filter that was never saved has no key yet, so its window is listed under -1.
  TfrmFilterView *view = window(-1);
  ASSERT_TRUE(view);
  EXPECT_EQ(s(view->bcFilters->currentText()), "Untitled");
  EXPECT_FALSE(view->command("bbMassEmailMembers")->isVisible());
  EXPECT_TRUE(view->lblOppNotAvailable->isVisible());
  Messages.clear();
  view->CopyGroupToGroupClick();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_NE(Messages.first().indexOf(QLatin1String("which cannot be copied to a group.")), -1);
  // The same condition now runs against contacts in the same window: the grid appears and the
  // title counts the one match.
  view->SwitchOutput(qvfoContacts);
  EXPECT_TRUE(view->frmMainGridEV->isVisible());
  EXPECT_EQ(s(view->windowTitle()), "Filter \"Untitled\" contains 1 contacts");
  Messages.clear();
  view->command("bbPrivate")->trigger();
  EXPECT_EQ(Messages, QStringList{QStringLiteral("The current filter has not been saved.")});
}

TEST_P(FilterView, AFilterOverAMillionContactsShowsItsFirstScreenFromOnePage)
{
  // The new database's own sample contacts make way for the numbered ones.
  for (const char *table : {"QV_PRIMARY", "QV_PHONE", "QV_ADDRESS", "QV_EMAIL", "QV_HISTORY", "QV_NAME_EVENT",
                            "QV_GROUP_NAME", "QV_PDATA", "QV_OPPORTUNITIES", "QV_NAME_LINK", "QV_NAME"})
    NewCon().ExecuteSQL(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  // SQLite gets the full million rows, the other engines 20000; the expected page count is the
  // same for both sizes.
  QVGridFixture::FillManyContacts(DB.Provider, NewCon(), GetParam() == QVTestEngine::SQLite ? 1000000 : 20000);
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_FILTER SET FI_SQLDATA = ") +
                        SQLQuotedStr(QStringLiteral("cffi__Person,cffi__DisplayName,,\"begins with |--\",,"
                                                    "\"Contact 1\",0,0,0,clot_End\r\n")) +
                        QStringLiteral(" WHERE FI_KEY = 302")});
  Module->DataFiller()->Filters()->Refresh();
  ShowFilterViewByKey(302);
  TfrmFilterView *view = window(302);
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->frmMainGridEV->Model());
  // One page read shows that the window does not walk the whole result to fill its first screen;
  // the row check after it rules out an empty grid.
  EXPECT_EQ(view->frmMainGridEV->Model()->PagesRead(), 1);
  EXPECT_GT(view->frmMainGridEV->Model()->rowCount(), 0);
}

// TEST_P only defines the tests; they run once they are instantiated, here for the engines that
// GetParam() tells apart.
QV_INSTANTIATE_ENGINE_TEST(FilterView);

} // namespace
