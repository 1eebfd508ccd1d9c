#pragma once

// Where a benchmark's post office lives: a new database of the engine, or
// on SQLite a file of its own in the benchmark's folder.

#include "QVDBAccess.h"
#include "QVPostOffice.h"
#include "QVTestEngines.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace QVBench {

inline TQVPostOfficeLocation NewPostOfficeLocation(QVTestEngine aEngine, const QTemporaryDir &aDir)
{
  const QVTestDatabase db = QVTestNewDatabase(aEngine);
  TQVPostOfficeLocation location{db.Provider, db.Server, db.DBName, db.UserName, db.Password};
  if (aEngine == QVTestEngine::SQLite)
    location.Server = aDir.filePath(QStringLiteral("po.db"));
  return location;
}

// A benchmark's recipients, all with one password. The first mailbox is
// added by the product; the others take its stored salt and hash by bare
// statements in one transaction. Each stored hash costs the store's full key
// stretching (a good part of a second), which for hundreds of mailboxes
// would make the set-up, not the work measured, the benchmark's time.
struct BenchMailbox {
  QString Login, Name, Address;
};

inline bool AddMailboxes(TQVPostOffice &aPostOffice, const QList<BenchMailbox> &aBoxes, const QString &aPassword,
                         QString &aError)
{
  if (aBoxes.isEmpty())
    return true;
  const BenchMailbox &first = aBoxes.first();
  if (!aPostOffice.AddMailbox(first.Login, first.Name, first.Address, aPassword, aError))
    return false;
  const QString firstKey = first.Login.trimmed().toUpper();
  const QString firstRoot = aPostOffice.RootFolderId(first.Login);
  TQVADOConnection *con = aPostOffice.Connection();
  if (!con->BeginTrans()) {
    aError = QStringLiteral("no transaction for the mailboxes");
    return false;
  }
  QSqlQuery box(con->Database()), root(con->Database());
  box.prepare(QStringLiteral("INSERT INTO PO_MAILBOX (MB_KEY, MB_LOGIN, MB_NAME, MB_NAME_UP, MB_ADDRESS, "
                             "MB_ADDRESS_UP, MB_KIND, MB_SALT, MB_HASH, MB_ITER, MB_ROOT) SELECT ?, ?, ?, ?, ?, ?, "
                             "MB_KIND, MB_SALT, MB_HASH, MB_ITER, ? FROM PO_MAILBOX WHERE MB_KEY = ?"));
  root.prepare(QStringLiteral("INSERT INTO PO_FOLDER (FO_ID, FO_MAILBOX, FO_PARENT, FO_NAME, FO_DESC) SELECT ?, ?, "
                              "NULL, ?, FO_DESC FROM PO_FOLDER WHERE FO_ID = ?"));
  for (qsizetype i = 1; i < aBoxes.size(); ++i) {
    const BenchMailbox &b = aBoxes[i];
    const QString key = b.Login.trimmed().toUpper();
    const QString rootId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const QString &v : {key, b.Login, b.Name, b.Name.toUpper(), b.Address, b.Address.toUpper(), rootId, firstKey})
      box.addBindValue(v);
    for (const QString &v : {rootId, key, b.Name, firstRoot})
      root.addBindValue(v);
    if (!box.exec() || !root.exec()) {
      aError = box.lastError().text() + root.lastError().text();
      con->RollbackTrans();
      return false;
    }
  }
  return con->CommitTrans() || (aError = QStringLiteral("the mailboxes were not committed"), false);
}

// "user1" ... "userN", each named as its login, at "<login>@x.test".
inline QList<BenchMailbox> NumberedMailboxes(const QString &aPrefix, int aFirst, int aLast)
{
  QList<BenchMailbox> boxes;
  for (int i = aFirst; i <= aLast; ++i) {
    const QString login = aPrefix + QString::number(i);
    boxes.push_back({login, login, login + QStringLiteral("@x.test")});
  }
  return boxes;
}

} // namespace QVBench
