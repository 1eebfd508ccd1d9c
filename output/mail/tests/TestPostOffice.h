#pragma once

#include "GWApi.h"
#include "QVTestEngines.h"

#include <QDir>

// A fresh post office on the engine under test with the mailboxes alice,
// bob and carol ("<login>@example.test", password "pw-" + login), for the
// mass mailer's runs through a mail-system login.
struct TTestPostOffice
{
  TQVPostOfficeLocation Location;
  std::unique_ptr<TQVPostOffice> PO;

  // aDir holds the file on SQLite.
  void Make(QVTestEngine aEngine, const QString &aDir)
  {
    const QVTestDatabase db = QVTestNewDatabase(aEngine);
    Location = {db.Provider, db.Server, db.DBName, db.UserName, db.Password};
    if (Location.Provider == ptSQLite)
      Location.Server = QDir(aDir).filePath(QStringLiteral("postoffice.db"));
    QString error;
    PO = TQVPostOffice::Open(Location, error);
    ASSERT_TRUE(PO) << error.toStdString();
    for (const QString &login : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")})
      ASSERT_TRUE(PO->AddMailbox(login, login + QStringLiteral(" Example"), login + QStringLiteral("@example.test"),
                                 QStringLiteral("pw-") + login, error))
          << error.toStdString();
  }

  // The items of a mailbox in one box.
  QList<TQVMailItem> Items(const QString &aMailbox, int aBox)
  {
    QList<TQVMailItem> items;
    for (const TQVMailItemRow &row : PO->MailboxItems(aMailbox)) {
      EXPECT_TRUE(row.Error.isEmpty()) << row.Error.toStdString();
      if (row.Item.BoxType == aBox)
        items << row.Item;
    }
    return items;
  }
};
