#pragma once

#include "QVDateTime.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVariant>

class TQVADOConnection;
class TQVOpp;

// Writes many new opportunities with their property values inside the
// caller's transaction: the rows a record save writes (the same columns and
// values, the same server time stamps), through INSERTs prepared once per
// connection with their values bound, and without reading each row back.
//
// Keys follow the system's scheme (the highest key plus one, which other
// users and older programs take too): the first key of a table comes from
// the connection's last key or one read of the table's highest, the next
// ones are counted on in memory. A key another user took meanwhile is
// seen when its INSERT is refused (or, on PostgreSQL, skipped without
// spoiling the transaction); the table's highest key is read again and
// the row written under the next free one.
class TOppBulkWriter
{
  Q_DECLARE_TR_FUNCTIONS(TOppBulkWriter)

public:
  explicit TOppBulkWriter(TQVADOConnection *aCon);

  // Whether the engine lets a refused key be tried again inside one
  // transaction; where it does not, records are saved one by one.
  static bool Supports(TQVADOConnection *aCon);

  // Writes aOpp (new, its owner set) and its property values; on success
  // aOpp has its key. False with the reason in aError; the caller rolls
  // the transaction back.
  bool Write(TQVOpp &aOpp, QString &aError);

  // After the commit: the connection's last keys, so that later saves go
  // on from them.
  void KeepKeyHints();

private:
  struct TColumn
  {
    const char *Name;
    // "?" for a bound value, or an expression of its own (a time stamp).
    QString Expression;
    QVariant Value;
  };
  // aShape names the statement's text (its columns and expressions), which
  // is built once.
  bool insert(int aShape, const QString &aTable, const QString &aKeyColumn, const QList<TColumn> &aColumns, int &aKey,
              QString &aError);
  // A moment's column, or NULL when aSet is false.
  TColumn moment(const char *aName, TDateTime aValue, bool aSet) const;
  int nextKey(const QString &aTable, const QString &aKeyColumn, int aAbove, QString &aError);
  bool keyTaken(const QString &aTable, const QString &aKeyColumn, int aKey);

  TQVADOConnection *fCon;
  TADOProviderType fProvider;
  QString fNow;
  QString fNull;
  QHash<int, QString> fStatements;
  // The next key of each table.
  QHash<QString, int> fNext;
};
