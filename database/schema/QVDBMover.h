#pragma once

#include "QVDBAccess.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TQVDBManager;
class TQVDBProgressBar;

// Copies a set of contacts, with every row that depends on them, from one
// database into another of the same schema, keeping every key and control
// value. Each contact is copied in one transaction of the destination: a
// contact whose rows cannot all be written leaves nothing behind, is
// reported in Failures() and logged, and the copy goes on with the next.
class TQVDBMover
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBMover)

public:
  TQVDBMover(TQVADOConnection *aSourceDBCon, TQVADOConnection *aDestDBCon, TQVDBProgressBar *aTaskPB,
             TQVDBProgressBar *aOverallPB);
  ~TQVDBMover();
  TQVDBMover(const TQVDBMover &) = delete;
  TQVDBMover &operator=(const TQVDBMover &) = delete;

  TQVDBManager *SourceDBMan() const { return fSourceDBMan.get(); }
  TQVDBManager *DestDBMan() const { return fDestDBMan.get(); }

  // The contacts whose keys the text yields inside "IN (...)": a comma list
  // of keys or a statement that selects keys. True when every contact was
  // copied.
  bool CopyContacts(const QString &keyList);
  // The members of a group and the companies they are linked to.
  bool CopyContacts(int aGRKey);

  // One line per contact that was not copied: its key and the reason.
  const QStringList &Failures() const { return fFailures; }
  int CopiedCount() const { return fCopied; }

  // Asked between contacts; true stops the copy there (Stopped() then
  // says so and the contacts not reached are no failures).
  void SetStopCheck(std::function<bool()> aStopCheck) { fStopCheck = std::move(aStopCheck); }
  bool Stopped() const { return fStopped; }

  // A value as a literal of the provider for a column of the given type
  // (a QMetaType id; unknown copies the value's own kind).
  static QString SQLValueLiteral(TADOProviderType aProvider, const QVariant &aValue, int aDestType);
  // The same value as a parameter: the expression to write in its place
  // ("?" where it is bound into aBound) stores what the literal stores.
  // Numbers with a fraction and NULL stay literals, so that no driver's
  // conversion of a bound number can round them otherwise.
  // The columns of a table as the connection names and types them (in
  // the engine's case where it folds names), kept in aCache.
  static const QSqlRecord &TableRecord(TQVADOConnection *aCon, QHash<QString, QSqlRecord> &aCache,
                                       const QString &aTable);
  static QString SQLValueParameter(TADOProviderType aProvider, const QVariant &aValue, int aDestType,
                                   QVariant &aBound);

private:
  bool copyContact(int aKey, QString &aError);
  // The contacts of a comma list of keys in one transaction.
  bool copyChunk(const QString &aKeys, QString &aError);
  bool copyTable(const QString &aTable, const QString &aSourceSQL, bool aSkipPresent, const QString &aKeyColumn,
                 QString &aError);
  QString literal(const QVariant &aValue, int aDestType) const;

  TQVADOConnection *fSourceDBCon;
  TQVADOConnection *fDestDBCon;
  std::unique_ptr<TQVDBManager> fSourceDBMan;
  std::unique_ptr<TQVDBManager> fDestDBMan;
  TQVDBProgressBar *fTaskPB;
  TQVDBProgressBar *fOverallPB;
  QStringList fFailures;
  int fCopied = 0;
  std::function<bool()> fStopCheck;
  bool fStopped = false;
  // For one copy: the destination's columns by table, and the source
  // tables that held no row when it began (their steps read nothing).
  QHash<QString, QSqlRecord> fDestRecords;
  QSet<QString> fEmptySourceTables;
};
