#pragma once

#include "GWApi.h"
#include "QVTestEngines.h"

#include <QTemporaryDir>

// A fresh post office on the engine under test with three mailboxes
// (alice, bob, carol; password "pw-" + login) and the list "team" of bob
// and carol.
class PostOfficeTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    fDatabase = QVTestNewDatabase(GetParam());
    Location.Provider = fDatabase.Provider;
    Location.Server = fDatabase.Server;
    Location.DBName = fDatabase.DBName;
    Location.UserName = fDatabase.UserName;
    Location.Password = fDatabase.Password;
    if (Location.Provider == ptSQLite)
      Location.Server = fDir.filePath(QStringLiteral("postoffice.db"));
    QString error;
    PO = TQVPostOffice::Open(Location, error);
    ASSERT_TRUE(PO) << error.toStdString();
    for (const char *login : {"alice", "bob", "carol"}) {
      const QString l = QString::fromLatin1(login);
      ASSERT_TRUE(PO->AddMailbox(l, l.left(1).toUpper() + l.mid(1) + QStringLiteral(" Example"),
                                 l + QStringLiteral("@example.test"), QStringLiteral("pw-") + l, error))
          << error.toStdString();
    }
    ASSERT_TRUE(PO->AddList(QStringLiteral("team"), QStringLiteral("Team"),
                            {QStringLiteral("bob"), QStringLiteral("carol")}, error))
        << error.toStdString();
  }

  // A session logged in as the user.
  std::unique_ptr<TGWApiSession> Session(const QString &aLogin)
  {
    auto s = std::make_unique<TGWApiSession>(Location, nullptr);
    s->Login(aLogin, QStringLiteral("pw-") + aLogin);
    return s;
  }

  QTemporaryDir fDir;
  QVTestDatabase fDatabase;
  TQVPostOfficeLocation Location;
  std::unique_ptr<TQVPostOffice> PO;
};
