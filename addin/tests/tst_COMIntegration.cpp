/*
 * Tests how the add-in finds, starts and talks to the main program over the bus. The AddinTest
 * fixture plays both ends: StartZEB and StopZEB put the main program's object on the bus and take
 * it off, ZEB.Replies holds the answers it gives, and UI records messages, errors and launch
 * windows instead of showing them. Each fixture test therefore sets the stage first, runs one or
 * more commands and then checks the result together with what the user would have seen.
 */
#include "AddinTestBus.h"
#include "COMIntegration.h"

#include <QElapsedTimer>

TEST(COMIntegration, ProviderNamesOfTheMainProgram)
{
  // "sqlite" checks that case is ignored there, and "Access 2" that a name is not matched by its
  // beginning: it lies between "Access" and "Access 2007" and must give neither type.
  const struct
  {
    const char *Name;
    TADOProviderType Type;
  } cases[] = {
      {"Oracle", ptOracle},      {"MSSQL", ptMSSQL},       {"Db2", ptDb2},
      {"Sybase", ptSybase},      {"Pervasive", ptPervasive}, {"Access", ptJET},
      {"PostgreSQL", ptPostgreSQL}, {"MySQL", ptMySQL},    {"Access 2007", ptACE},
      {"SQLite", ptSQLite},      {"sqlite", ptSQLite},     {"Unknown", ptUnknownProvider},
      {"", ptUnknownProvider},   {"Access 2", ptUnknownProvider},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GetProviderTypeFromString(QString::fromLatin1(c.Name)), c.Type) << c.Name;
}

TEST_F(AddinTest, AnAbsentMainProgramIsStartedAndFoundWhenItsBusNameAppears)
{
  TQVMainProgram program(Client, UI);
  Configure(program);
  UI.CancelLaunchAfterMs = -1;
  // The program comes up a moment after it was started, as a real start
  // takes its time.
  QTimer poll;
  // The timer fires only while events are processed on this thread, so the test also needs
  // ConnectMainProgram to keep an event loop running while it waits.
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The first condition keeps the object off the bus until a start was really asked for, the
    // second keeps later ticks from putting it there twice.
    if (Starts() > 0 && !Peer.isConnected())
      StartZEB();
  });
  poll.start();
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(program.ConnectMainProgram(true), mpsRunning);
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_EQ(Starts(), 1);
  EXPECT_EQ(UI.Launches, 1);
  ASSERT_NE(program.ZEB(), nullptr);
  EXPECT_TRUE(UI.Messages.isEmpty());
}

TEST_F(AddinTest, CancellingTheLaunchEndsTheCommandWithTheMessage)
{
  TQVMainProgram program(Client, UI);
  Configure(program);
  UI.CancelLaunchAfterMs = 100;
  // StartZEB is not called in this test, so the bus name never appears and the cancel after 100 ms
  // is what ends the wait.
  EXPECT_EQ(program.ConnectMainProgram(true), mpsLaunchCancelled);
  EXPECT_EQ(UI.Messages, QStringList{QStringLiteral(
                             "The launch of Quorvane was canceled.  Please allow Quorvane to fully load and then "
                             "import the selected GroupWise email messages.")});
  EXPECT_EQ(program.ZEB(), nullptr);
  // Without messages nothing shows.
  UI.Messages.clear();
  // The argument silences the message only; the result stays the same.
  EXPECT_EQ(program.ConnectMainProgram(false), mpsLaunchCancelled);
  EXPECT_TRUE(UI.Messages.isEmpty());
}

TEST_F(AddinTest, AMissingProgramFileIsReportedWithItsPath)
{
  TQVMainProgram program(Client, UI);
  program.SetProgramPath(Dir.filePath(QStringLiteral("nowhere/qv")));
  EXPECT_FALSE(program.InitMainProgramPath());
  EXPECT_EQ(program.ConnectMainProgram(true), mpsNotInstalled);
  // An assertion, not an expectation, because the lines below index the list. The count covers
  // both calls above.
  ASSERT_EQ(UI.Messages.size(), 3);
  EXPECT_TRUE(UI.Messages[0].startsWith(QStringLiteral("Quorvane is no longer installed.")));
  EXPECT_EQ(UI.Messages[1], QStringLiteral("Quorvane is not installed correctly. Please Reinstall Quorvane.") +
                                Dir.filePath(QStringLiteral("nowhere/qv")));
  EXPECT_TRUE(UI.Messages[2].startsWith(QStringLiteral("Quorvane is not yet running")));
  EXPECT_EQ(UI.Launches, 0);
}

TEST_F(AddinTest, AnObjectHeldAcrossARestartIsReplacedByAFreshOne)
{
  StartZEB();
  TQVMainProgram program(Client, UI);
  Configure(program);
  ASSERT_EQ(program.ConnectMainProgram(true), mpsRunning);
  // Kept as a string because the next connect replaces the object. For the same reason ZEB() is
  // asked again after each connect rather than held in a variable.
  const QString before = program.ZEB()->Owner();
  StopZEB();
  StartZEB();
  ASSERT_EQ(program.ConnectMainProgram(true), mpsRunning);
  EXPECT_NE(program.ZEB()->Owner(), before);
  program.ZEB()->c_FinalizeSingleEmail();
  EXPECT_EQ(ZEB.Methods().last(), QStringLiteral("c_FinalizeSingleEmail"));
  // Both times the object was already on the bus, so no program had to be started.
  EXPECT_EQ(Starts(), 0);
}

TEST_F(AddinTest, TheDatabaseLoginIsBorrowedAndAFailureIsShownWithoutThePassword)
{
  // The answers are matched by position: the checks below read the first as the provider and the
  // fourth as the password.
  ZEB.Replies[QStringLiteral("c_GetCurrentDBConStrEx")] = {QStringLiteral("MySQL"), QStringLiteral("db.example.test"),
                                                           QStringLiteral("sales"), QStringLiteral("s3cret!"),
                                                           QStringLiteral("crm")};
  StartZEB();
  TQVMainProgram program(Client, UI);
  Configure(program);
  TQVAddinDBLogin seen;
  int attempts = 0;
  auto connect = [&](const TQVAddinDBLogin &aLogin, QString &aError) {
    seen = aLogin;
    aError = QStringLiteral("Access denied for user 'sales'");
    // Fails on the first call (1 > 1 is false) and succeeds from the second on, which lets one
    // callback serve both the failure and the retry.
    return ++attempts > 1;
  };
  EXPECT_FALSE(program.ConnectAddinDatabase(connect));
  EXPECT_EQ(seen.Provider, ptMySQL);
  EXPECT_EQ(seen.Password, QStringLiteral("s3cret!"));
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].startsWith(QStringLiteral("Error connection to current Quorvane database")));
  EXPECT_FALSE(UI.Errors[0].contains(QStringLiteral("s3cret!")));
  // The next command tries again.
  EXPECT_TRUE(program.ConnectAddinDatabase(connect));
  // The five values went out empty.
  EXPECT_EQ(ZEB.Calls()[0].Args, (QVariantList{QString(), QString(), QString(), QString(), QString()}));

  // No database open in the main program: the provider comes back empty.
  ZEB.Replies[QStringLiteral("c_GetCurrentDBConStrEx")] = {QString(), QString(), QString(), QString(), QString()};
  UI.Errors.clear();
  // The callback would succeed by now, so this failure can only come from the empty provider. The
  // message stands alone, with no database error added to it.
  EXPECT_FALSE(program.ConnectAddinDatabase(connect));
  EXPECT_EQ(UI.Errors, QStringList{QStringLiteral("Error connection to current Quorvane database")});
}

TEST_F(AddinTest, GroupChoiceComesBackByReferenceAndAMissingMethodIsAnError)
{
  ZEB.Replies[QStringLiteral("c_SelectGroup")] = {12, QStringLiteral("Key accounts")};
  StartZEB();
  std::unique_ptr<TQVZEBObject> zeb = TQVZEBObject::Create(Client);
  int key = -1;
  QString name;
  zeb->c_SelectGroup(QStringLiteral("Please select a Quorvane group for use in the Outlook Contact Sync Utility."),
                     key, name);
  EXPECT_EQ(key, 12);
  EXPECT_EQ(name, QStringLiteral("Key accounts"));
  // The key's starting value travels out as the second argument, and the same variable then
  // receives the 12 from the reply.
  EXPECT_EQ(ZEB.Calls()[0].Args[1].toInt(), -1);

  // A main program without the method answers with the bus's error, which
  // the caller shows.
  ZEB.Unknown << QStringLiteral("c_SelectGroup");
  // Caught by hand instead of with EXPECT_THROW because the message has to name the method that is
  // missing.
  try {
    zeb->c_SelectGroup(QStringLiteral("?"), key, name);
    ADD_FAILURE() << "no error";
  } catch (const EQVAutomationError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("c_SelectGroup"))) << e.Message().toStdString();
  }
  // Nobody owns the service: the object cannot be made.
  StopZEB();
  EXPECT_THROW(TQVZEBObject::Create(Client), EQVAutomationError);
}
