// The data module's stores answer on their own, over any context: a class
// handed one store needs no program-wide module.

#include "QVContactLookups.h"
#include "QVDBDataFiller.h"
#include "QVGridFixture.h"
#include "QVRightsStore.h"
#include "QVSecurity.h"

#include <memory>

namespace {

std::string s(const QString &aText)
{
  return aText.toStdString();
}

// A context over one connection and no windows: it counts the wait
// cursor's turns and keeps the messages.
class TStubContext : public IQVDatamodContext
{
public:
  explicit TStubContext(TQVADOConnection &aCon) : fCon(aCon), fFiller(std::make_unique<TQVDBDataFiller>(&aCon)) {}
  TQVDBDataFiller *DataFiller() const override { return fFiller.get(); }
  TQVADOConnection *DBConnection() const override { return &fCon; }
  TQVLDAPCon *LDAPCon() const override { return nullptr; }
  bool RowSecurity() override { return fCon.Security(); }
  void SetBusy(bool aBusy) override
  {
    Busy += aBusy ? 1 : -1;
    ++Turns;
  }
  void TellUser(const QString &aText) override { Messages << aText; }
  void TellError(const QString &aText) override { Messages << aText; }

  int Busy = 0;
  int Turns = 0;
  QStringList Messages;

private:
  TQVADOConnection &fCon;
  std::unique_ptr<TQVDBDataFiller> fFiller;
};

class QVDatamodStores : public QVGridEngineTest
{
};

} // namespace

// Look-ups by key, control and name, with every value bound: a control or
// name that reads like SQL finds nothing rather than other contacts.
TEST_P(QVDatamodStores, ALookupStoreAnswersOverItsOwnContext)
{
  if (!Ready())
    GTEST_SKIP();
  TStubContext context(Con());
  TQVContactLookups lookups(context);

  EXPECT_EQ(s(lookups.GetContactDisplayNameFromKey(1)), "Able, Alice");
  EXPECT_EQ(context.Busy, 0);
  EXPECT_EQ(context.Turns, 2);
  EXPECT_EQ(lookups.GetConTypeFromKey(3), 2);
  EXPECT_EQ(lookups.GetContactsAssocCompanyKeyFromKey(2), 3);
  EXPECT_EQ(lookups.GetContactsAssocCompanyKeyFromKey(1), -1);
  EXPECT_EQ(lookups.GetCompanyNAKeyFromDisplayName(QStringLiteral("acme")), 3);

  const struct
  {
    const char *Control;
    int Key;
    int Type;
  } controls[] = {
      {"ctl-2", 2, 1},
      {"ctl-3", 3, 2},
      {"x' OR '1'='1", 0, 0},
      {"ctl-1' OR NA_KEY = '3", 0, 0},
      {"", 0, 0},
  };
  for (const auto &c : controls) {
    SCOPED_TRACE(c.Control);
    EXPECT_EQ(lookups.GetNAKeyFromControl(&Con(), QString::fromUtf8(c.Control)), c.Key);
    EXPECT_EQ(lookups.GetConTypeFromControl(QString::fromUtf8(c.Control)), c.Type);
  }

  QStringList names, keys;
  lookups.FindCompanyMembersFromCompanyKey(&Con(), 3, names, keys);
  EXPECT_EQ(keys, QStringList{QStringLiteral("2")});
  EXPECT_TRUE(context.Messages.isEmpty()) << s(context.Messages.join(QLatin1Char('\n')));
}

// The rights store reads the whole-area rows of a directory entry through
// the context it is handed; an entry without one is told apart.
TEST_P(QVDatamodStores, ARightsStoreReadsAnEntrysAreaRows)
{
  if (!Ready())
    GTEST_SKIP();
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_LDAP (LD_KEY, LD_DN) VALUES (77, 'cn=stores')"),
                     QVGridFixture::Rights(900, 77, -1, "QV_NAME", 3),
                     QVGridFixture::Rights(901, 77, -1, "QV_GROUPS", 1)});
  TStubContext context(Con());
  TQVContactLookups lookups(context);
  TQVRightsStore rights(context, lookups);

  int current = 99;
  EXPECT_EQ(rights.FindLDAPEntryNameAll(&Con(), QStringLiteral("cn=stores"), current), 900);
  EXPECT_EQ(current, 3);
  EXPECT_EQ(rights.FindLDAPEntryAllGroups(&Con(), QStringLiteral("cn=stores"), current), 901);
  EXPECT_EQ(current, 1);
  current = 99;
  EXPECT_EQ(rights.FindLDAPEntryAllProperties(&Con(), QStringLiteral("cn=stores"), current), -1);
  EXPECT_EQ(current, 99);
  EXPECT_EQ(rights.FindLDAPEntryNameAll(&Con(), QStringLiteral("cn=nobody"), current), -1);
  EXPECT_EQ(current, 99);
  // An unsecured database grants everything.
  Con().SetSecurity(false);
  EXPECT_EQ(rights.GetEffectiveRights(&Con(), 1, QStringLiteral("QV_NAME")), QVFullItemRights);
}

QV_INSTANTIATE_ENGINE_TEST(QVDatamodStores);
