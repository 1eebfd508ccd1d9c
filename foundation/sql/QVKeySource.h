#pragma once

#include "VZDB.h"

#include <QHash>
#include <QSet>
#include <QString>

class TQVADOConnection;

// Where one connection's new row keys come from. The database keeps a key
// source per table (a sequence on PostgreSQL and MariaDB, a row of the key
// table in a SQLite file) that hands each caller a block of keys of its
// own, so that two writers never pick the same key and a new row costs a
// statement only once per block.
//
// A server's sequence is outside every transaction: a block taken while
// the caller's transaction is open is not held by it (nobody waits for its
// commit) and is never handed out again, even when that transaction rolls
// back. A SQLite file has one writer at a time anyway, so its key table is
// written inside the caller's transaction; the blocks are forgotten when a
// transaction rolls back, as the key table's rows go back with it.
//
// A database without key sources (one not upgraded yet, an engine without
// sequences) answers 0, and the caller takes the column's maximum plus one
// as before; so does a table without one.
class TQVKeySource
{
public:
  // Keys in one block: a block a program leaves unused is a gap of at most
  // this many keys.
  static constexpr int kBlockSize = 32;

  explicit TQVKeySource(TQVADOConnection &aCon) : fCon(aCon) {}

  // The next key of the table: > 0, or 0 when the database has no key
  // source for it, or -1 with aError when the source failed.
  int Next(const QString &aTable, QString &aError);
  // A new row under aKey was refused because a row holds that key:
  // something wrote beside the source (an older program, rows copied in).
  // The block is dropped and the source moved above the column's maximum,
  // so that the next key is free.
  void Taken(const QString &aTable, const QString &aKeyColumn, int aKey);

  // The catalogue changed: which tables have a source is asked again.
  void ForgetSources() { fSourcesRead = false; }
  // The outermost transaction rolled back.
  void RolledBack();
  // The connection was made again.
  void Reset();

  // Whether the engine keeps key sources at all.
  static bool Supported(TADOProviderType aProvider);
  // The sequence of a table on the servers.
  static QString SequenceName(const QString &aTable);
  // SQLite's key table: the table's name and the next free key.
  static QString KeyTable() { return QStringLiteral("QV_KEYS"); }

private:
  struct TBlock
  {
    int Next = 0;
    int Last = -1;
  };
  bool readSources();
  bool reserve(const QString &aTable, int &aFirst, QString &aError);

  TQVADOConnection &fCon;
  bool fSourcesRead = false;
  QSet<QString> fSources; // upper-cased table names
  QHash<QString, TBlock> fBlocks;
};
