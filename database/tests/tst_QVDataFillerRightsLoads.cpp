#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDataFillerRights.h"
#include "QVRowSecurity.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

class SecuredRecord : public TQVItemSecurity
{
public:
  void DetermineRights() override { SetRights(EffectiveRights(QStringLiteral("QV_EVENT"))); }
};

// A secured database where user 7 (in directory group 8) may read some
// contacts and holds rights rows on some events.
class SecuredFiller : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_NOTE"),
                QStringLiteral("QV_HISTORY"), QStringLiteral("QV_SECURITY"), QStringLiteral("QV_LDAP"),
                QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
                QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_STATUS"),
                QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITY_HISTORY")}));
    ASSERT_TRUE(QVTestCreateNameSecurityView(Con()));
    Con().SetSecurity(true);
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), true);
    fFiller->SetDBConnection(&Con());
    fFiller->SetRightsModel(std::make_unique<TQVDataFillerRights>());
    fFiller->SetcuLDKey(QStringLiteral("7"));
    fFiller->SetcuGroupLDKeys({QStringLiteral("8")});
    fFiller->SetLDKeyList(QStringLiteral("-1,7, 8"));
  }

  void TearDown() override
  {
    fFiller.reset();
    if (fCon)
      QVTestExec(Con(), {QStringLiteral("DROP VIEW IF EXISTS QV_NAME_SECURITY")});
    QVEngineTest::TearDown();
  }

  void Rights(int aKey, int aLDKey, int aItem, const char *aTable, int aRights)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, "
                                      "SE_RIGHTS) VALUES (%1, %2, %3, '%4', %5)")
                           .arg(aKey)
                           .arg(aLDKey)
                           .arg(aItem)
                           .arg(QLatin1String(aTable))
                           .arg(aRights)});
  }

  void ContactWithHistory(int aKey)
  {
    const QString date = SQLDateTimeLiteral(Provider(), QVDateTime::Encode(2024, 5, 1));
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER) VALUES (%1, 'C%1', %2, 1, 'X', 1)")
                           .arg(aKey)
                           .arg(date),
                       QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_RO, NO_CONTROL) VALUES (%1, 0, 'N')").arg(aKey),
                       QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                      "HI_CONTROL) VALUES (%1, %1, %1, 3, %2, 'H')")
                           .arg(aKey)
                           .arg(date)});
  }

  QSet<int> ReadableHistoryOwners(const QList<int> &aContacts)
  {
    QSet<int> owners;
    for (int key : aContacts) {
      const QString sql = fFiller->HistoryListSQL(key, QVDateTime::Encode(2024, 1, 1),
                                                  QVDateTime::Encode(2025, 1, 1), false);
      auto action = Con().ExecuteSQL(sql);
      EXPECT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
      TQVQuery *ds = action->DataSet();
      if (!ds)
        continue;
      for (ds->First(); !ds->Eof(); ds->Next())
        owners << ds->FieldByName(QStringLiteral("HI_NA_KEY")).AsInteger();
    }
    return owners;
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(SecuredFiller, HistoriesOnlyOfContactsTheUserMayRead)
{
  for (int key : {1, 2, 3, 4})
    ContactWithHistory(key);
  Rights(1, 7, 1, "QV_NAME", 1);    // the user's own row on contact 1
  Rights(2, 9, 2, "QV_NAME", 15);   // somebody else's row on contact 2
  Rights(3, 7, 4, "QV_NAME", 14);   // a row on contact 4 without the Read bit
  Rights(4, 8, 5, "NAME_MEMBER", 1); // the user's group may read members of group 5
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                    "VALUES (1, 5, 3, 'G')")});
  EXPECT_EQ(ReadableHistoryOwners({1, 2, 3, 4}), QSet<int>({1, 3}));

  // A row for all contacts opens every one.
  Rights(5, 7, -1, "QV_NAME", 1);
  EXPECT_EQ(ReadableHistoryOwners({1, 2, 3, 4}), QSet<int>({1, 2, 3, 4}));
}

// Every place that decides which contacts a user may read agrees with the
// effective rights of each contact: the filler's own condition (the view on
// servers, its rows spelled out on SQLite), the view form and the spelled
// form on every engine, and the history load.
TEST_P(SecuredFiller, RowSecurityAgreesWithEffectiveRightsForEveryContactAndUser)
{
  for (int key = 1; key <= 7; ++key)
    ContactWithHistory(key);
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) "
                                    "VALUES (1, 5, 3, 'G')")});
  Rights(1, -1, 1, "QV_NAME", 1);    // everybody may read contact 1, and only contact 1
  Rights(2, 7, 2, "QV_NAME", 1);     // user 7 may read contact 2
  Rights(3, 8, 5, "NAME_MEMBER", 1); // group 8 may read the members of group 5
  Rights(4, 9, -1, "QV_NAME", 1);    // user 9 may read every contact
  Rights(5, 7, 4, "QV_NAME", 14);    // a row without the Read bit
  Rights(6, -1, 5, "QV_NAME", 2);    // everybody may write contact 5, not read it
  Rights(7, 11, 6, "QV_NAME", 9);    // group 11 may read and change contact 6

  struct User
  {
    const char *Key;
    QStringList Groups;
  };
  const User users[] = {{"7", {QStringLiteral("8")}}, {"9", {}}, {"10", {QStringLiteral("11")}}, {"12", {}}};
  const QList<int> contacts{1, 2, 3, 4, 5, 6, 7};
  auto readable = [&](const QString &aSQL) {
    QSet<int> keys;
    auto action = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString() << "\n" << aSQL.toStdString();
    if (TQVQuery *ds = action->DataSet())
      for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->Field(0).AsInteger();
    return keys;
  };
  for (const User &user : users) {
    SCOPED_TRACE(user.Key);
    fFiller->SetcuLDKey(QLatin1String(user.Key));
    fFiller->SetcuGroupLDKeys(user.Groups);
    const QString keys = QStringLiteral("-1,") + QLatin1String(user.Key) +
                         (user.Groups.isEmpty() ? QString() : QLatin1Char(',') + user.Groups.join(QLatin1Char(',')));
    fFiller->SetLDKeyList(keys);
    fFiller->Refresh();

    QSet<int> expected;
    for (int key : contacts)
      if (fFiller->ItemRights(QStringLiteral("QV_NAME"), key) & 1)
        expected << key;

    const QString grid = QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE 1 = 1");
    EXPECT_EQ(readable(grid + fFiller->ContactSecurityCondition(QStringLiteral("NA_KEY"))), expected) << "filler";
    EXPECT_EQ(readable(grid + QVContactSecurityCondition(ptMySQL, QStringLiteral("NA_KEY"), keys)), expected)
        << "with the & test";
    EXPECT_EQ(readable(grid + QVContactSecurityCondition(ptJET, QStringLiteral("NA_KEY"), keys)), expected)
        << "with the value list";
    // The view the database keeps for its other readers holds the same.
    EXPECT_EQ(readable(grid + QStringLiteral(" AND NA_KEY in (select SE_QV_KEY from QV_NAME_SECURITY where ") +
                       QVReadBitTest(Provider()) + QStringLiteral(" AND SE_LD_KEY in (") + keys +
                       QStringLiteral("))")),
              expected)
        << "the view";
    EXPECT_EQ(ReadableHistoryOwners(contacts), expected) << "history";
  }
}

TEST_P(SecuredFiller, ListRightsCombineEveryRowOfTheUsersKeysWithTheAreaRights)
{
  Rights(1, 7, 1, "QV_EVENT", 2);     // user: Write on 1
  Rights(2, 8, 1, "QV_EVENT", 8);     // group: Modify on 1
  Rights(3, 7, -1, "QV_EVENT", 1);    // user: Read on all events
  Rights(4, 99, 2, "QV_EVENT", 4);    // another user's row
  Rights(5, 7, 3, "QV_HISTORY", 8);   // another area
  Rights(6, -1, 3, "QV_EVENT", 0x12); // everybody: Write and Supervisor on 3

  TQVList list(nullptr, QVItemClass<SecuredRecord>());
  for (int key : {1, 2, 3, -1})
    list.NewItem()->SetDBKey(key);
  // Area rights give only their Read, Delete and Modify bits.
  fFiller->ApplyListRights(QStringLiteral("QV_EVENT"), 16 | 4 | 2, &list);
  auto rights = [&](int i) { return static_cast<TQVItemSecurity *>(list.GetiItem(i))->Rights(); };
  EXPECT_EQ(rights(0), 4 | 1 | 2 | 8);
  EXPECT_EQ(rights(1), 4 | 1);
  EXPECT_EQ(rights(2), 4 | 1 | 2);
  EXPECT_EQ(rights(3), 15); // not saved yet

  // Unsecured, every record has full item rights.
  Con().SetSecurity(false);
  fFiller->ApplyListRights(QStringLiteral("QV_EVENT"), 0, &list);
  EXPECT_EQ(rights(1), 15);
}



} // namespace

#include "QVHistory.h"

namespace {

TEST_P(SecuredFiller, LoadedHistoriesCarryTheCombinedRights)
{
  ContactWithHistory(1);
  ContactWithHistory(2);
  Rights(1, 7, 1, "QV_NAME", 1);     // user may read contact 1
  Rights(2, 7, -1, "QV_HISTORY", 8); // user: Modify on every history
  Rights(3, 8, 1, "QV_HISTORY", 2);  // group: Write on history 1
  for (int key : {1, 2}) {
    TQVHistoryList list(nullptr);
    list.SetOwnerDBKey(key);
    fFiller->FillHistoryData(&list, QVDateTime::Encode(2024, 1, 1), QVDateTime::Encode(2025, 1, 1));
    if (key == 2) {
      EXPECT_EQ(list.Count(), 0) << "contact 2 is not readable";
      continue;
    }
    ASSERT_EQ(list.Count(), 1) << list.ExecError().toStdString();
    // No root row: only the item rows count.
    EXPECT_EQ(static_cast<TQVHistory *>(list.GetiItem(0))->Rights(), 8 | 2);
    EXPECT_TRUE(static_cast<TQVHistory *>(list.GetiItem(0))->UseHistDate());
  }
}

} // namespace
namespace {
QV_INSTANTIATE_ENGINE_TEST(SecuredFiller);
}
