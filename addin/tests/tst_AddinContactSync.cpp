/*
 * Tests the add-in's contact sync at two levels, against the database engines the instantiation
 * macro supplies. AddinContactSync calls the run directly on the test's data module and folder: a
 * case adds contacts, runs the sync for Group, then checks the tables, the items' links and the
 * log. AddinSyncCommand starts from the menu button instead, with a recording main program that
 * supplies the login and the group, and a UI callback that makes the run. Each fixture's SetUp
 * builds on its base and stops if that was skipped or failed, and TearDown releases its own
 * objects before the base's.
 */
#include "AddIn.h"
#include "AddinContactSync.h"
#include "AddinTestBus.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVFakeFillerRights.h"
#include "QVOLContactFolderTest.h"
#include "QVRegistryHive.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The add-in's run on a database of each engine and alice's folder.
class AddinContactSync : public QVOLContactFolderTest
{
protected:
  void SetUp() override
  {
    QVOLContactFolderTest::SetUp();
    // A return inside the base SetUp ends only that call, so a skip or a fatal failure has to be
    // looked up here before Module and App are used.
    if (IsSkipped() || HasFatalFailure())
      return;
    Run = std::make_unique<TAddinContactSyncRun>(Module.get(), App.get());
    Run->SetProgress(&Log);
  }
  void TearDown() override
  {
    // The run was given plain pointers to the module and the application, so it goes before the
    // base class takes those down.
    Run.reset();
    QVOLContactFolderTest::TearDown();
  }
  // Returns the new contact's key. EXPECT does not stop the test, so after a failed save the
  // caller goes on with whatever key the object holds.
  int saveCompany(const QString &aName)
  {
    TQVCompanyData c;
    c.SetDisplayName(aName);
    c.SetActive(true);
    EXPECT_TRUE(filler()->SaveItem(&c)) << c.ExecError().toStdString();
    return c.DBKey();
  }
  int count(const QString &aWhere)
  {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE ") + aWhere);
  }

  std::unique_ptr<TAddinContactSyncRun> Run;
};

// Runs with the process in a zone far from UTC, so that a time written in
// UTC cannot pass for local time.
class TFarZone
{
public:
  TFarZone() : fOld(qgetenv("TZ"))
  {
    // The sign in a POSIX TZ value is reversed: -9 means nine hours ahead of UTC. tzset then makes
    // the C library read the changed variable.
    qputenv("TZ", "QVT-9");
    tzset();
  }
  ~TFarZone()
  {
    // A null array means TZ was not set before. Putting back an empty value instead would not be
    // the same, since an empty TZ selects UTC.
    if (fOld.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", fOld);
    tzset();
  }

private:
  QByteArray fOld;
};

// The sync windows' settings: the add-in's window opens 500 by 689 until
// it was sized, and both windows name the last run in the user's date and
// time (the add-in's in the short time).
TEST(AddinSyncSettings, TheDefaultSizeAndTheLastRunTextAreTheUsers)
{
  // The settings go to a registry held in memory. It is taken away again at the end so that later
  // tests do not find these values.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  // A QLocale built without arguments is a copy of the current default, kept here to be put back.
  // The default holds for the whole process and would otherwise leak into later tests.
  const QLocale old;
  TAddinContactSyncRegRdr addin;
  EXPECT_EQ(addin.FormHeight(), 689);
  EXPECT_EQ(addin.FormWidth(), 500);
  TOLContactSyncRegRdr main(QStringLiteral("Sales"));
  EXPECT_EQ(main.LastSyncDateAsString(), QStringLiteral("Never"));
  addin.SetLastSyncDate(QVDateTime::Encode(2024, 3, 5, 14, 7, 9));
  main.SetLastSyncDate(QVDateTime::Encode(2024, 3, 5, 14, 7, 9));
  const struct
  {
    QLocale Locale;
    const char *Main, *Addin;
  } cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "05.03.2024 14:07:09", "05.03.2024 14:07"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/03/2024 14:07:09", "05/03/2024 14:07"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Locale.name().toStdString());
    // Both readers were made before the locale changes, so the text has to be formed at each call
    // and not once when the reader is built.
    QLocale::setDefault(c.Locale);
    EXPECT_EQ(main.LastSyncDateAsString(), QString::fromLatin1(c.Main));
    EXPECT_EQ(addin.LastSyncDateAsString(), QString::fromLatin1(c.Addin));
  }
  QLocale::setDefault(old);
  QVRegistryHives::SetCurrentUser(nullptr);
}

TEST_P(AddinContactSync, SameNamedItemsBecomeTwoPersonsOfTheGroupStampedInLocalTime)
{
  // Declared first and so destroyed last, which keeps both runs and all time comparisons in the
  // shifted zone.
  TFarZone zone;
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Acme"));
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Acme"));
  ASSERT_TRUE(Run->Run(Group)) << log().toStdString();

  // Two equal items give two persons but share one company, which makes three members.
  EXPECT_EQ(groupMembers(Group), (QStringList{QStringLiteral("Acme"), QStringLiteral("Ann Lee"),
                                              QStringLiteral("Ann Lee")}));
  EXPECT_EQ(count(QStringLiteral("NA_DISPLAYNAME = 'Acme'")), 1);
  // Each item names its own person.
  QStringList links;
  for (const TOLApiItemPtr &i : items())
    links << i->UserProperty(QStringLiteral("NACONTROL"));
  links.sort();
  QStringList controls = column(QStringLiteral("SELECT NA_CONTROL FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ann Lee'"));
  controls.sort();
  // With both lists sorted, equality means that each person is named by one item. Had both items
  // been linked to the same person, one control would appear twice in links.
  EXPECT_EQ(links, controls);
  EXPECT_EQ(controls.size(), 2);

  // The membership rows carry this machine's local time (in the engine's
  // clock), not UTC.
  const TDateTime now = QVDateTime::Now() + clockOffset();
  auto stamps =
      db().ExecuteSQL(QStringLiteral("SELECT VZ_TIMESTAMP FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1").arg(Group));
  ASSERT_TRUE(stamps->ExecSuccess);
  int rows = 0;
  // A TDateTime counts days, so the difference times 24 * 60 is in minutes. A stamp written in UTC
  // would be 540 minutes off in this zone, far beyond the limit of 10.
  for (stamps->DataSet()->First(); !stamps->DataSet()->Eof(); stamps->DataSet()->Next(), ++rows)
    EXPECT_LT(std::abs(stamps->DataSet()->Field(0).AsDateTime() - now) * 24 * 60, 10.0)
        << QVDateTime::ToQDateTime(stamps->DataSet()->Field(0).AsDateTime()).toString(Qt::ISODate).toStdString();
  // Also guards the loop above, which would pass without checking anything if there were no rows.
  EXPECT_EQ(rows, 3);

  // Seven steps: the folder is compared with the group too.
  EXPECT_TRUE(Log.Tasks.contains(QStringLiteral("Finding Differences between OL and QV")));
  EXPECT_TRUE(log().contains(QStringLiteral("Finding Differences between Outlook and Quorvane ... Completed")));
  EXPECT_TRUE(log().contains(QStringLiteral("Finding Differences between Quorvane and Outlook ... Completed")));

  // Linked now: a second run makes nobody new.
  const int contacts = scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
  ASSERT_TRUE(Run->Run(Group)) << log().toStdString();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), contacts);
  EXPECT_TRUE(Run->FolderOnlyList().isEmpty());
}

TEST_P(AddinContactSync, TheCompanyIsTheOneOfExactlyThatName)
{
  // These names are bait for a lookup by pattern. In a LIKE comparison A_B would match AXB, and A%
  // would match both AXB and Acme Ltd; here each has to become a company of its own. Upper and
  // lower case make no difference, so acme ltd finds Acme Ltd.
  const int axb = saveCompany(QStringLiteral("AXB"));
  const int acme = saveCompany(QStringLiteral("Acme Ltd"));
  const struct
  {
    const char *First, *Company;
    int LinkedTo; // 0: a new company of that name
  } cases[] = {
      {"Una", "A_B", 0},
      {"Ben", "A%", 0},
      {"Cy", "acme ltd", acme},
      {"Dee", "AXB", axb},
  };
  for (const auto &c : cases)
    newItem(QString::fromLatin1(c.First), QStringLiteral("Test"), QString::fromLatin1(c.Company));
  ASSERT_TRUE(Run->Run(Group)) << log().toStdString();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.First);
    const int person = keyOf(QString::fromLatin1(c.First) + QStringLiteral(" Test"));
    ASSERT_GT(person, 0) << log().toStdString();
    // In the link row the company is NL_NA_KEY and the person is NL_NA_SUB_KEY.
    const int linked =
        scalar(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1").arg(person));
    if (c.LinkedTo) {
      EXPECT_EQ(linked, c.LinkedTo);
    } else {
      EXPECT_NE(linked, axb);
      EXPECT_EQ(text(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = %1").arg(linked)),
                QString::fromLatin1(c.Company));
    }
    // Holds for found and for new companies alike: the person's company joins the group exactly
    // once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1 AND VZ_NA_KEY = %2")
                         .arg(Group)
                         .arg(linked)),
              1);
  }
  EXPECT_EQ(count(QStringLiteral("NA_DISPLAYNAME = 'AXB'")), 1);
  EXPECT_EQ(count(QStringLiteral("NA_DISPLAYNAME = 'Acme Ltd'")), 1);
}

TEST_P(AddinContactSync, NothingIsMadeChangedOrGroupedWithoutTheRight)
{
  const int acme = saveCompany(QStringLiteral("Acme"));
  auto rights = std::make_unique<TFakeFillerRights>();
  // The filler takes ownership of the model in the next line. This plain pointer lets the test
  // change the rights later and is good only as long as the filler keeps that model.
  TFakeFillerRights *r = rights.get();
  filler()->SetRightsModel(std::move(rights));
  // Switched on after the company was saved, so that making the test data does not depend on the
  // rights under test.
  db().SetSecurity(true);

  // Write on contacts: without it nothing comes in and the item stays
  // unlinked.
  r->CanCreate = false;
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Acme"));
  const int contacts = scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME"));
  // The result is not checked here; what counts is that no contact was added, that the item has no
  // NACONTROL and that the log says why.
  Run->Run(Group);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), contacts);
  EXPECT_FALSE(itemNamed(QStringLiteral("Ann Lee"))->HasUserProperty(QStringLiteral("NACONTROL")));
  EXPECT_TRUE(log().contains(QStringLiteral("may not create contacts"))) << log().toStdString();

  // Adding to the group: the person joins, the company the user may only
  // read does not.
  r->CanCreate = true;
  r->ReadOnly << acme;
  // Emptied before the next run so that the text looked for below cannot come from the previous
  // one.
  Log.Messages.clear();
  Run->Run(Group);
  EXPECT_EQ(groupMembers(Group), QStringList{QStringLiteral("Ann Lee")}) << log().toStdString();
  EXPECT_TRUE(log().contains(QStringLiteral("may not add contact %1 to the group").arg(acme))) << log().toStdString();

  // Modify: a change in the folder does not reach a contact the user may
  // only read.
  const int ann = keyOf(QStringLiteral("Ann Lee"));
  TOLApiItemPtr item = itemNamed(QStringLiteral("Ann Lee"));
  item->SetProperty(QStringLiteral("FirstName"), QStringLiteral("Changed"));
  item->Save();
  stampRelative(ann, item, -60);
  // The item now says Changed, but the contact is read only, so NA_FNAME must still be Ann after
  // the run.
  r->ReadOnly << ann;
  Log.Messages.clear();
  Run->Run(Group);
  db().SetSecurity(false);
  EXPECT_EQ(text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = %1").arg(ann)), QStringLiteral("Ann"));
  EXPECT_TRUE(log().contains(QStringLiteral("may not change"))) << log().toStdString();
}

// Keys as a test hands them out: the listed ones first, then the real
// next key.
class TScriptedKeys : public TAddinGroupInsert
{
public:
  using TAddinGroupInsert::TAddinGroupInsert;
  // Used up from the front, one per request. Once the list is empty the real key source takes
  // over, which is how a case can end with a free key.
  QList<int> Keys;
  int Asked = 0;

protected:
  int NextKey(QString &aError) override
  {
    ++Asked;
    if (!Keys.isEmpty())
      return Keys.takeFirst();
    return TAddinGroupInsert::NextKey(aError);
  }
};

TEST_P(AddinContactSync, AMembershipInsertTriesNewKeysABoundedNumberOfTimes)
{
  auto person = [&](const QString &aName) {
    TQVPersonData p;
    p.SetDisplayName(aName);
    EXPECT_TRUE(filler()->SaveItem(&p));
    return p.DBKey();
  };
  const int first = person(QStringLiteral("First"));
  ASSERT_TRUE(TQVUtils::AddContactToGroup(&db(), filler(), first, Group));
  // A key that is in use already, so an insert with it collides.
  const int taken = scalar(QStringLiteral("SELECT MAX(VZ_KEY) FROM QV_GROUP_NAME"));
  // In the first case attempts 1 and 2 collide, the list is then empty and the real key succeeds
  // as attempt 3. The second list must not be shorter than MaxAttempts, or a real key would follow
  // and the insert would succeed. With -1 there is no key to insert with, so no attempt is
  // counted.
  const struct
  {
    const char *Name;
    QList<int> Keys;
    bool Saved;
    int Attempts;
  } cases[] = {
      {"taken twice, then free", {taken, taken}, true, 3},
      {"always taken", {taken, taken, taken, taken, taken, taken, taken}, false, TAddinGroupInsert::MaxAttempts},
      {"no key", {-1}, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const int key = person(QString::fromLatin1(c.Name));
    TScriptedKeys insert(filler());
    insert.Keys = c.Keys;
    EXPECT_EQ(insert.Insert(Group, key), c.Saved) << insert.Error().toStdString();
    EXPECT_EQ(insert.Attempts(), c.Attempts);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_GROUP_NAME WHERE VZ_NA_KEY = %1").arg(key)),
              c.Saved ? 1 : 0);
    if (!c.Saved)
      EXPECT_TRUE(insert.Error().startsWith(QStringLiteral("Unable to save contact information: ")));
  }
  // A member already: nothing is written, and that is success.
  TScriptedKeys again(filler());
  // Zero attempts shows that membership is looked up before any insert is tried.
  EXPECT_TRUE(again.Insert(Group, first));
  EXPECT_EQ(again.Attempts(), 0);
}

TEST_P(AddinContactSync, AFullFolderStopsTheRunWithItsMessage)
{
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"));
  newItem(QStringLiteral("Bo"), QStringLiteral("Ray"));
  // The post office's store refuses to change any item.
  QString error;
  // The trigger sits in the post office's store, not in the contact database. A person can
  // therefore still be saved, and the failure comes when the folder item has to be changed.
  ASSERT_TRUE(PO->Connection()->ExecuteSQL(QStringLiteral("CREATE TRIGGER po_full BEFORE UPDATE ON PO_ITEM BEGIN "
                                                           "SELECT RAISE(ABORT, 'The folder is full'); END"),
                                           error))
      << error.toStdString();
  EXPECT_FALSE(Run->Run(Group));
  EXPECT_TRUE(log().contains(TOLContactSyncRun::FolderFullText())) << log().toStdString();
  EXPECT_TRUE(log().contains(QStringLiteral("Add / Update is unable to finish due to previous errors.")));
  // The step must not be logged as completed after it was broken off.
  EXPECT_FALSE(log().contains(QStringLiteral("Getting Outlook Contacts ... Completed")));
  // The first item's person was made; the run went no further.
  EXPECT_EQ(groupMembers(Group).size(), 1);
}

QV_INSTANTIATE_ENGINE_TEST(AddinContactSync);

// "Address Book Add Update" against a recording main program whose open
// database is the test's.
class AddinSyncCommand : public AddinContactSync
{
protected:
  void SetUp() override
  {
    AddinContactSync::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_FALSE(Bus.Address().isEmpty()) << "dbus-daemon did not start";
    Client = Bus.Connect();
    // The order is provider, server, user, password and database name. The add-in opens its own
    // connection from these five values, so they have to describe the test's database.
    ZEB.Replies[QStringLiteral("c_GetCurrentDBConStrEx")] = {TQVDatamod::ProviderTypeToString(DB.Provider),
                                                             DB.Server, DB.UserName, DB.Password, DB.DBName};
    StartRecordingZEB(Bus, PeerThread, ZEB, Peer);
    // An ASSERT inside the helper returns from the helper only, so its failure has to be asked for
    // here.
    if (HasFatalFailure())
      return;
    // A program file, so that the install check passes; it is running.
    QtPath = Dir.filePath(QStringLiteral("qv"));
    QFile script(QtPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  }
  void TearDown() override
  {
    // SetUp may have returned before Peer was connected. Otherwise the service and its object are
    // withdrawn while the peer's thread is still running.
    if (Peer.isConnected()) {
      Peer.unregisterService(QVAddinBus::ZEBService);
      Peer.unregisterObject(QVAddinBus::ZEBPath);
    }
    PeerThread.quit();
    // A QThread must not be destroyed while it runs, so its end is awaited here. If the thread was
    // never started, both calls return at once.
    PeerThread.wait();
    AddinContactSync::TearDown();
  }
  void configure(TqvAddIn &aAddin)
  {
    aAddin.MainProgram().SetProgramPath(QtPath);
    aAddin.MainProgram().SetInstanceFolder(Dir.filePath(QStringLiteral("instance")));
    aAddin.SetOLApp(App.get());
  }

  TTestBus Bus;
  QDBusConnection Client{QString()};
  QDBusConnection Peer{QString()};
  QThread PeerThread;
  TRecordingZEB ZEB;
  TRecordingUI UI;
  QTemporaryDir Dir;
  QString QtPath;
};

TEST_P(AddinSyncCommand, TheWindowRunsOnTheAddinsOwnConnectionAndTheGroupComesFromTheMainProgram)
{
  ZEB.Replies[QStringLiteral("c_SelectGroup")] = {Group, QStringLiteral("Sync")};
  newItem(QStringLiteral("Ann"), QStringLiteral("Lee"));
  TqvAddIn addin(Client, UI);
  configure(addin);
  TAddinExplorer *explorer = addin.NewExplorer();
  struct
  {
    bool Chosen = false;
    int Key = -1;
    QString Name;
    bool Ran = false;
  } seen;
  // Stands in for the sync window. Choosing the group goes back through aSelect to the main
  // program, and the key it fills in is the one the run uses.
  UI.OnContactSync = [&](TQVDatamod &aDatamod, TOLApiApplication *aOLApp, const IQVAddinUI::TSelectGroup &aSelect) {
    seen.Chosen = aSelect(seen.Key, seen.Name);
    // The window's run, on the data module and folder it was given.
    TAddinContactSyncRun run(&aDatamod, aOLApp);
    run.SetProgress(&Log);
    seen.Ran = run.Run(seen.Key);
    return true;
  };
  addin.Click(*explorer->Button(QStringLiteral("Add_Update")));
  ASSERT_EQ(UI.ContactSyncs, 1) << UI.Errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(seen.Chosen);
  EXPECT_EQ(seen.Key, Group);
  EXPECT_EQ(seen.Name, QStringLiteral("Sync"));
  EXPECT_TRUE(seen.Ran) << log().toStdString();
  ASSERT_NE(addin.Datamod(), nullptr);
  // A different data module from the test's, and yet the group read through the test's connection
  // below shows the new member: two connections to one database.
  EXPECT_NE(addin.Datamod(), Module.get());
  EXPECT_EQ(groupMembers(Group), QStringList{QStringLiteral("Ann Lee")});
  const QList<TRecordingZEB::TCall> calls = ZEB.Calls();
  // The connection data is fetched first and the group is asked for only once the window is open,
  // so c_SelectGroup is the second call.
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[1].Method, QStringLiteral("c_SelectGroup"));
  EXPECT_EQ(calls[1].Args.value(0).toString(),
            QStringLiteral("Please select a Quorvane group for use in the Outlook Contact Sync Utility."));
  EXPECT_EQ(calls[1].Args.value(1).toInt(), -1);

  // Connected once: the next command borrows no login. A main program that
  // cannot choose leaves the window without a group and says why.
  ZEB.Unknown << QStringLiteral("c_SelectGroup");
  addin.Click(*explorer->Button(QStringLiteral("Add_Update")));
  EXPECT_EQ(UI.ContactSyncs, 2);
  EXPECT_FALSE(seen.Chosen);
  // After the first click the key held Group, so a failed choice has to write -1 itself and not
  // just leave the old value.
  EXPECT_EQ(seen.Key, -1);
  // Still one request after two clicks: the data module from the first click is used again.
  EXPECT_EQ(ZEB.Methods().count(QStringLiteral("c_GetCurrentDBConStrEx")), 1);
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].contains(QStringLiteral("c_SelectGroup")));
  // No text shown to the user may contain the database password. An empty password is left out
  // because every string contains the empty string.
  if (!DB.Password.isEmpty())
    for (const QString &t : UI.Errors + UI.Messages)
      EXPECT_FALSE(t.contains(DB.Password));
  EXPECT_EQ(addin.MainProgram().ZEB(), nullptr);

  // Disconnecting lets the database go.
  addin.OnDisconnection();
  EXPECT_EQ(addin.Datamod(), nullptr);
}

QV_INSTANTIATE_ENGINE_TEST(AddinSyncCommand);

} // namespace
