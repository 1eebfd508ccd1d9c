#include "QVDataModule.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVGridModel.h"
#include "QVSQL.h"
#include "QVStatementObserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kContacts = 1000000;

// Keeps how the data module's messages are shown.
class TMessageKindsUI : public FakeDatamodUI
{
public:
  void ShowMessage(const QString &aText) override { Notices << aText; }
  void ShowError(const QString &aText) override { Errors << aText; }
  QStringList Notices; // shown as notices
  QStringList Errors;  // shown as errors
};

// A grid over many contacts on every engine.
class QVGridModelLive : public QVGridEngineTest
{
protected:
  QVGridModelLive() : QVGridEngineTest(false) {}

  // The main grid's statement in the given order and contact filter, with
  // or without its key statement.
  static bool SetGridQuery(TQVGridModel &aModel, TADOProviderType aProvider, TMainGridSearchOn aSearchOn,
                           TMainGridContactFilter aFilter, bool aByKeys)
  {
    TMainGridSQL builder(aProvider, false, QString(), {});
    builder.SetContactFilter(aFilter);
    builder.SetSearchOn(aSearchOn);
    return aByKeys ? aModel.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue(),
                                     QStringLiteral("NA_KEY"), builder.GetKeySQLValue(), builder.GetKeyOrderByValue())
                   : aModel.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue());
  }

  // One read of the model's whole statement in the grid's order, ties
  // broken by the key as the pages break them: each contact's key once.
  QStringList WholeKeys(const TQVGridModel &aModel)
  {
    QStringList whole;
    auto all = Con().ExecuteSQL(aModel.SQL() + QLatin1Char(' ') + aModel.OrderBy() + QStringLiteral(", NA_KEY"));
    EXPECT_TRUE(all->ExecSuccess) << all->ExecErrors.toStdString();
    for (TQVQuery *ds = all->DataSet(); all->ExecSuccess && !ds->Eof(); ds->Next())
      if (whole.isEmpty() || whole.last() != ds->FieldByName(QStringLiteral("NA_KEY")).AsString())
        whole << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
    return whole;
  }

  // Keys of the bare indexed statement at an offset.
  std::vector<int> BareKeys(int aOffset)
  {
    const QString order = QVGridIndex::IndexedSortTerm(Provider());
    auto a = Con().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME ORDER BY ") + order +
                              QStringLiteral(", NA_KEY") + TQVSQL::PageClause(Provider(), 100, aOffset));
    std::vector<int> keys;
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    if (a->ExecSuccess)
      for (TQVQuery *ds = a->DataSet(); !ds->Eof(); ds->Next())
        keys.push_back(ds->Field(0).AsInteger());
    return keys;
  }
};

TEST_P(QVGridModelLive, FirstScreenReadsOnePageAndAJumpReadsOneMore)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), kContacts);
  TQVGridModel model(&Con());
  TMainGridSQL builder(Provider(), true, QStringLiteral("7"), {QStringLiteral("8")});
  builder.SetContactFilter(mgcfAll);
  builder.SetSearchOn(mgsoDisplayName);
  ASSERT_TRUE(model.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                             builder.GetKeySQLValue(), builder.GetKeyOrderByValue()))
      << model.LastError().toStdString();
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_EQ(model.rowCount(), TQVGridModel::PageSize);
  EXPECT_TRUE(model.canFetchMore({}));
  const std::vector<int> first = BareKeys(0);
  ASSERT_EQ(first.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(model.KeyAt(i), first[size_t(i)]) << i;
  EXPECT_EQ(model.PagesRead(), 1);

  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 2 * TQVGridModel::PageSize);
  ASSERT_TRUE(model.CountRows());
  EXPECT_EQ(model.rowCount(), kContacts);
  const int middle = kContacts / 2;
  const std::vector<int> mid = BareKeys(middle);
  ASSERT_EQ(mid.size(), 100u);
  EXPECT_EQ(model.KeyAt(middle), mid[0]);
  EXPECT_EQ(model.KeyAt(middle + 99), mid[99]);
  EXPECT_EQ(model.PagesRead(), 3);
  EXPECT_EQ(model.data(model.index(middle, model.FieldIndex(QStringLiteral("NA_KEY")))).toInt(), mid[0]);
}

// Every key of a model, in row order.
std::vector<int> AllKeys(TQVGridModel &aModel)
{
  std::vector<int> keys;
  EXPECT_TRUE(aModel.CountRows()) << aModel.LastError().toStdString();
  for (int i = 0; i < aModel.rowCount(); ++i)
    keys.push_back(aModel.KeyAt(i));
  return keys;
}

TEST_P(QVGridModelLive, PagesFoundByTheirKeysShowWhatTheWholeStatementShows)
{
  // 450 contacts over five pages: some inactive, read through the user's
  // own rows or a group of companies instead of a root row.
  QVGridFixture::FillManyContacts(Provider(), Con(), 450);
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_SECURITY"),
                     QStringLiteral("UPDATE QV_NAME SET NA_ACTIVE = 0 WHERE NA_KEY % 7 = 0"),
                     QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Ann' WHERE NA_KEY % 4 = 0"),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "SELECT NA_KEY, 7, NA_KEY, 'QV_NAME', 1 FROM QV_NAME WHERE NA_KEY % 3 <> 0"),
                     QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                    "GR_CONTROL) VALUES (50, 'Customers', 'admin', 0, 'g50')"),
                     QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) SELECT "
                                    "NA_KEY, 50, NA_KEY, 'v' FROM QV_NAME WHERE NA_CONTYPE = 2"),
                     QVGridFixture::Rights(1000, 8, 50, "NAME_MEMBER", 1)});
  const struct
  {
    TMainGridSearchOn SearchOn;
    TMainGridContactFilter Filter;
    bool ShowInactive;
  } cases[] = {{mgsoDisplayName, mgcfAll, false},   {mgsoDisplayName, mgcfPerson, true},
               {mgsoFirstName, mgcfAll, false},     {mgsoLastName, mgcfAll, true},
               {mgsoDisplayName, mgcfCompany, false},
               {mgsoNone, mgcfAll, false},          {mgsoDisplayName, mgcfNone, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SearchOn << " " << c.Filter << " " << c.ShowInactive);
    TMainGridSQL builder(Provider(), true, QStringLiteral("7"), {QStringLiteral("8")});
    builder.SetContactFilter(c.Filter);
    builder.SetSearchOn(c.SearchOn);
    builder.SetShowInactive(c.ShowInactive);
    ASSERT_FALSE(builder.GetKeySQLValue().isEmpty());
    TQVGridModel whole(&Con()), byKeys(&Con());
    ASSERT_TRUE(whole.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue()));
    ASSERT_TRUE(byKeys.SetQuery(builder.GetUnorderedSQLValue(), builder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                                builder.GetKeySQLValue(), builder.GetKeyOrderByValue()))
        << byKeys.LastError().toStdString();
    std::vector<int> expected = AllKeys(whole);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    if (c.Filter != mgcfCompany)
      ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(AllKeys(byKeys), expected);
    // The doubly linked person shows once, with one of its companies.
    const auto at = std::find(expected.begin(), expected.end(), 11);
    if (at != expected.end())
      EXPECT_FALSE(byKeys.Value(int(at - expected.begin()), QStringLiteral("NA_ORGANIZATIONNAME")).toString().isEmpty());
  }
  // Sorting on the company needs the join: no key statement.
  TMainGridSQL company(Provider(), true, QStringLiteral("7"), {QStringLiteral("8")});
  company.SetSearchOn(mgsoCompany);
  EXPECT_TRUE(company.GetKeySQLValue().isEmpty());
}

// Once counted, the pages of the second half are read in the turned order
// from the last row: the last contact is one page away, and every row is
// where one read of the whole statement puts it.
TEST_P(QVGridModelLive, TheSecondHalfIsReadFromTheEndOfTheOrder)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 450);
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_DISPLAYNAME = 'Same Name' WHERE NA_KEY % 5 = 0")});
  const struct
  {
    TMainGridSearchOn SearchOn;
    bool ByKeys;
  } cases[] = {{mgsoDisplayName, true}, {mgsoDisplayName, false}, {mgsoLastName, true}, {mgsoCompany, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SearchOn << " " << c.ByKeys);
    TQVGridModel model(&Con());
    ASSERT_TRUE(SetGridQuery(model, Provider(), c.SearchOn, mgcfAll, c.ByKeys)) << model.LastError().toStdString();
    const QStringList whole = WholeKeys(model);
    ASSERT_TRUE(model.CountRows());
    ASSERT_EQ(model.rowCount(), whole.size());
    const int last = model.rowCount() - 1;
    EXPECT_FALSE(model.ReadsFromTheEnd(1));
    EXPECT_TRUE(model.ReadsFromTheEnd(last / TQVGridModel::PageSize));
    const int before = model.PagesRead();
    EXPECT_EQ(QString::number(model.KeyAt(last)), whole.last());
    EXPECT_EQ(model.PagesRead(), before + 1);
    for (int row = last; row >= 0; --row)
      ASSERT_EQ(QString::number(model.KeyAt(row)), whole.at(row)) << row;
  }
}

// The last rows are read off the other end of the order without a count:
// the same last contact, and once the rows between are counted in, every
// row where a count would have put it, in every order and contact filter.
TEST_P(QVGridModelLive, TheEndIsReadFromTheOtherEndWithoutCountingTheResult)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 650);
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_DISPLAYNAME = 'Same Name' WHERE NA_KEY % 5 = 0")});
  const struct
  {
    TMainGridSearchOn SearchOn;
    TMainGridContactFilter Filter;
    bool ByKeys;
    int PagesFetched; // read from the start before the jump
  } cases[] = {
      {mgsoDisplayName, mgcfAll, true, 0},    {mgsoDisplayName, mgcfAll, false, 2},
      {mgsoLastName, mgcfAll, true, 1},       {mgsoCompany, mgcfAll, false, 0},
      {mgsoDisplayName, mgcfPerson, true, 1}, {mgsoLastName, mgcfPerson, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SearchOn << " " << c.Filter << " " << c.ByKeys << " " << c.PagesFetched);
    TQVGridModel model(&Con());
    ASSERT_TRUE(SetGridQuery(model, Provider(), c.SearchOn, c.Filter, c.ByKeys)) << model.LastError().toStdString();
    const QStringList whole = WholeKeys(model);
    ASSERT_GT(whole.size(), 3 * TQVGridModel::PageSize);
    for (int i = 0; i < c.PagesFetched; ++i)
      model.fetchMore({});
    const int head = model.rowCount();

    int counts = 0;
    QVSetStatementObserver(&Con(), [&counts](const QString &aSQL) {
      if (aSQL.contains(QLatin1String("COUNT("), Qt::CaseInsensitive))
        ++counts;
    });
    const int before = model.PagesRead();
    ASSERT_TRUE(model.ReadTheEnd()) << model.LastError().toStdString();
    QVSetStatementObserver(&Con(), {});
    EXPECT_EQ(counts, 0);
    EXPECT_EQ(model.PagesRead(), before + 1);
    ASSERT_TRUE(model.EndReadAhead());
    ASSERT_EQ(model.rowCount(), head + TQVGridModel::PageSize);
    EXPECT_FALSE(model.canFetchMore({}));
    for (int i = 0; i < TQVGridModel::PageSize; ++i)
      ASSERT_EQ(QString::number(model.KeyAt(head + i)), whole.at(whole.size() - TQVGridModel::PageSize + i)) << i;
    for (int row = 0; row < head; ++row)
      ASSERT_EQ(QString::number(model.KeyAt(row)), whole.at(row)) << row;

    // Showing rows near the first of the last ones brings the rest in.
    model.data(model.index(head + 1, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.EndReadAhead());
    ASSERT_EQ(model.rowCount(), whole.size());
    for (int row = 0; row < model.rowCount(); ++row)
      ASSERT_EQ(QString::number(model.KeyAt(row)), whole.at(row)) << row;
  }
}

// A result that ends within the rows already read, or a page after them,
// is counted: its last row is the one a count reaches.
TEST_P(QVGridModelLive, AShortResultsEndIsWhereItsCountPutsIt)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 150);
  TQVGridModel model(&Con());
  ASSERT_TRUE(SetGridQuery(model, Provider(), mgsoDisplayName, mgcfAll, true)) << model.LastError().toStdString();
  const std::vector<int> last = BareKeys(149);
  ASSERT_EQ(last.size(), 1u);
  ASSERT_TRUE(model.ReadTheEnd()) << model.LastError().toStdString();
  EXPECT_FALSE(model.EndReadAhead());
  EXPECT_TRUE(model.RowsCounted());
  ASSERT_EQ(model.rowCount(), 150);
  EXPECT_EQ(model.KeyAt(149), last[0]);
}

// The count beside the grid takes a connection of its own only while it
// counts: a login allowed two (the window's and one more) counts on its
// second and has it free again afterwards; a login with none to spare
// counts on the window's own connection, and the total is still shown.
TEST_P(QVGridModelLive, TheBackgroundCountTakesNoConnectionTheServerHasNotToSpare)
{
  if (Provider() == ptSQLite)
    GTEST_SKIP() << "a file has no connection limit";
  QVGridFixture::FillManyContacts(Provider(), Con(), 650);
  for (const int limit : {2, 1}) {
    SCOPED_TRACE(limit);
    QVTestLimitedLogin limited(QVTestDatabaseFor(GetParam()), limit);
    ASSERT_FALSE(HasFailure());
    {
      std::unique_ptr<TQVADOConnection> window = QVTestConnect(limited.Database);
      ASSERT_TRUE(window->Connected()) << window->ConnectErrors.toStdString();
      TQVGridModel model(window.get());
      ASSERT_TRUE(SetGridQuery(model, Provider(), mgsoDisplayName, mgcfAll, true)) << model.LastError().toStdString();
      ASSERT_FALSE(model.CountInBackground());
      bool counted = false;
      QObject::connect(&model, &TQVGridModel::TotalCounted, [&counted] { counted = true; });
      for (int i = 0; i < 1000 && !counted; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
      }
      ASSERT_TRUE(counted);
      EXPECT_EQ(model.Total(), 650) << model.LastError().toStdString();
      if (limit > 1) {
        std::unique_ptr<TQVADOConnection> other;
        for (int i = 0; i < 100 && !(other && other->Connected()); ++i) {
          QThread::msleep(20);
          other = QVTestConnect(limited.Database);
        }
        EXPECT_TRUE(other->Connected()) << other->ConnectErrors.toStdString();
      }
    }
  }
}

TEST_P(QVGridModelLive, ActivationRunsAgainOnlyWhenAsked)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 1000);
  TQVDatamod datamod;
  TMessageKindsUI ui;
  datamod.SetUI(&ui);
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(&Con());
  TQVGridModel model(&Con());
  ASSERT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, false, mgsoDisplayName, mgsoNone, &model));
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, false, mgsoDisplayName, mgsoDisplayName, &model));
  EXPECT_EQ(model.PagesRead(), 1);
  EXPECT_TRUE(datamod.ActivateMainGrid(mgcfAll, false, true, mgsoDisplayName, mgsoDisplayName, &model));
  EXPECT_EQ(model.PagesRead(), 2);
  // A failing statement reports and leaves the rows in place.
  EXPECT_FALSE(datamod.ActivateMainGridFilterView(QStringLiteral("from QV_NO_SUCH_TABLE where 1 = 1"), true,
                                                  mgsoDisplayName, qvfoContacts, &model));
  EXPECT_TRUE(datamod.LastMessage().startsWith(QStringLiteral("Error executing filter view SQL: ")));
  EXPECT_EQ(model.rowCount(), TQVGridModel::PageSize);
  // The database's refusal is shown as an error, not as a notice.
  EXPECT_EQ(ui.Errors, QStringList{datamod.LastMessage()});
  EXPECT_TRUE(ui.Notices.isEmpty());
}

// A filter text the checks refuse is not run and the user is told why; the
// grid is not left empty without a word.
TEST_P(QVGridModelLive, ARefusedFilterSaysWhy)
{
  QVGridFixture::FillManyContacts(Provider(), Con(), 10);
  TQVDatamod datamod;
  datamod.CreateDataFiller();
  datamod.DataFiller()->SetDBConnection(&Con());
  TQVGridModel model(&Con());
  for (const char *text : {"from QV_CONTACT where CO_KEY > 0; delete from QV_NAME",
                           "from QV_CONTACT where (CO_KEY > 0", "from QV_CONTACT where CO_KEY > 0 -- x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(datamod.ActivateMainGridFilterView(QString::fromLatin1(text), true, mgsoDisplayName, qvfoContacts,
                                                    &model));
    EXPECT_EQ(datamod.LastMessage(), QStringLiteral("Error executing filter view SQL: The filter's condition is not "
                                                    "a closed condition and was not run."));
  }
  EXPECT_TRUE(datamod.ActivateMainGridFilterView(QStringLiteral("from QV_CONTACT where CO_KEY > 0"), true,
                                                 mgsoDisplayName, qvfoContacts, &model));
  EXPECT_GT(model.rowCount(), 0);
}

// The filter view reads a filter's tables ahead of the contact view and a
// "Member of" row's group test from the membership alone; the contacts it
// shows must be the ones the filter's own text names, in every shape a
// filter's tables and group rows take.
TEST_P(QVGridModelLive, AFilterShowsTheSameContactsHoweverItsStatementIsRead)
{
  QVGridFixture::FillRows(Con());
  // Alice works for Acme, so the view joins a company for her; Carol lives
  // in a third town.
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (2, 3, 1, 'l2')"),
      QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_RO, "
                     "AD_CONTROL) VALUES (4, 5, 'Home', 'Elm 5', 'Ogdenville', 0, 'a4')"),
      // A group name with parentheses and a quote, which a statement must
      // keep inside its literal.
      QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, GR_CONTROL) VALUES "
                     "(62, 'Old) O''Ne (x', 'admin', 0, 'g62')"),
      QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (4, 62, 5, 'v4')"),
  });
  auto member = [&](const char *aField, const char *aValue) {
    QString from = QStringLiteral("from QV_CONTACT"), where;
    EXPECT_TRUE(TAdvFilterSQL::SQLGenerate(Provider(), QStringLiteral("QV_GROUPS"), QLatin1String(aField),
                                           QStringLiteral("Member of (member)"), QLatin1String(aValue), {},
                                           afftString, from, where, true));
    return where;
  };
  const QString city = QStringLiteral("upper(AD_CITY) like '%L%'");
  const struct
  {
    const char *Name;
    QString Text;
    std::vector<int> Keys; // in the grid's order: Able, Acme, Baker, Cole
  } cases[] = {
      {"view first", QStringLiteral("from QV_CONTACT, QV_ADDRESS where CO_KEY = AD_NA_KEY AND ") + city, {1, 3, 2, 5}},
      {"view last", QStringLiteral("from QV_ADDRESS, QV_CONTACT where CO_KEY = AD_NA_KEY AND ") + city, {1, 3, 2, 5}},
      {"alias, view between",
       QStringLiteral("from QV_ADDRESS A, QV_CONTACT, QV_GROUP_NAME where CO_KEY = A.AD_NA_KEY AND VZ_NA_KEY = "
                      "CO_KEY AND VZ_GR_KEY = 60 AND upper(A.AD_CITY) like '%FIELD%'"),
       {1, 2}},
      {"a join stays as written",
       QStringLiteral("from QV_CONTACT INNER JOIN QV_ADDRESS ON CO_KEY = AD_NA_KEY where ") + city, {1, 3, 2, 5}},
      {"member by key", QStringLiteral("from QV_CONTACT where ") + member("GR_KEY", "60"), {1, 2}},
      {"member by name", QStringLiteral("from QV_CONTACT where ") + member("GR_DESCRIPTION", "customers"), {3}},
      {"member of a group without members", QStringLiteral("from QV_CONTACT where ") + member("GR_KEY", "61"), {}},
      {"member by a name with parentheses and a quote",
       QStringLiteral("from QV_CONTACT where ") + member("GR_DESCRIPTION", "old) o'ne (X"), {5}},
      {"member of one group or another",
       QStringLiteral("from QV_CONTACT where (") + member("GR_DESCRIPTION", "Old) O'Ne (x") + QStringLiteral(") or (") +
           member("GR_KEY", "50") + QStringLiteral(")"),
       {3, 5}},
      {"member or city",
       QStringLiteral("from QV_CONTACT, QV_ADDRESS where CO_KEY = AD_NA_KEY AND ((") + member("GR_KEY", "50") +
           QStringLiteral(") or upper(AD_CITY) like '%OGDEN%')"),
       {3, 5}},
  };
  TQVDatamod datamod;
  QVGridFixture::OpenAsUser(datamod, Con(), false);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TQVGridModel model(&Con());
    ASSERT_TRUE(datamod.ActivateMainGridFilterView(c.Text, true, mgsoDisplayName, qvfoContacts, &model))
        << datamod.LastMessage().toStdString();
    std::vector<int> keys;
    for (int r = 0; r < model.rowCount(); ++r)
      keys.push_back(model.data(model.index(r, model.FieldIndex(QStringLiteral("NA_KEY")))).toInt());
    EXPECT_EQ(keys, c.Keys);
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVGridModelLive);

} // namespace
