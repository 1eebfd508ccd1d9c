#pragma once

#include "QVDateTime.h"
#include "QVProperty.h"
#include "VZDB.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TQVADOConnection;
class TQVSQLiteStatements;
struct sqlite3;

// The SQLite library's handle of an open SQLite connection; nullptr for
// any other.
sqlite3 *QVSQLiteHandle(const QSqlDatabase &aDB);

class TQVODBCStatements;
class TQVKeySource;
class TQVSQLiteWriteAid;

// Connection data of one database and the connection-string text each
// provider is given.
class TQVDBConnectString
{
  QV_PROPERTY(TADOProviderType, ProviderType, ptUnknownProvider)
  QV_PROPERTY(int, TimeOut, 0)
  QV_PROPERTY(QString, Password, {})
  QV_PROPERTY(QString, PersistSecurityInfo, QStringLiteral("True"))
  QV_PROPERTY(QString, UserName, {})
  QV_PROPERTY(QString, DBName, {})
  QV_PROPERTY(QString, Server, {})
  QV_PROPERTY(QString, MDBFile, {})
  QV_PROPERTY(QString, Mode, QStringLiteral("Share Deny None"))
  QV_PROPERTY(QString, ExtendedProperties, QStringLiteral("\"\""))
  QV_PROPERTY(QString, LocalIdentifier, QStringLiteral("1033"))
  QV_PROPERTY(QString, SystemDatabase, QStringLiteral("\"\""))
  QV_PROPERTY(QString, RegistryPath, QStringLiteral("\"\""))
  QV_PROPERTY(QString, DatabasePassword, QStringLiteral("\"\""))
  QV_PROPERTY(QString, EngineType, QStringLiteral("5"))
  QV_PROPERTY(QString, DatabaseLockingMode, QStringLiteral("1"))
  QV_PROPERTY(QString, GlobalPartialBuldOps, QStringLiteral("2"))
  QV_PROPERTY(QString, GlobalBulkTransactions, QStringLiteral("1"))
  QV_PROPERTY(QString, NewDatabasePassword, QStringLiteral("\"\""))
  QV_PROPERTY(QString, CreateSystemDatabase, QStringLiteral("False"))
  QV_PROPERTY(QString, EncryptDatabase, QStringLiteral("False"))
  QV_PROPERTY(QString, DontCopyLocalonCompact, QStringLiteral("False"))
  QV_PROPERTY(QString, CompactWithoutReplicaRepair, QStringLiteral("False"))
  QV_PROPERTY(QString, SFP, QStringLiteral("False"))

public:
  TQVDBConnectString() = default;

  static TADOProviderType GetProviderTypeFromString(const QString &aProvider);
  // The provider text kept per registered database; empty for kinds that
  // have none (Db2, Sybase, unknown).
  static QString ProviderText(TADOProviderType aType);

  QString Provider() const;
  QString ConnectString() const;
  // The same text without the password item, fit to be shown or logged.
  QString ConnectStringWithoutPassword() const;

private:
  QString build(bool aWithPassword) const;
};

// One field's value of the current row of a data set.
class TQVField
{
public:
  TQVField() = default;
  explicit TQVField(QVariant aValue, bool aExists = true) : fValue(std::move(aValue)), fExists(aExists) {}

  bool Exists() const { return fExists; }
  bool IsNull() const { return !fValue.isValid() || fValue.isNull(); }
  QString AsString() const;
  qint64 AsLargeInt() const;
  int AsInteger() const { return static_cast<int>(AsLargeInt()); }
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  const QVariant &AsVariant() const { return fValue; }

private:
  QVariant fValue;
  bool fExists = false;
};

// The data set of a statement: the rows of a query, read in full when it
// opens so that callers can move freely and count them, or the number of
// rows a statement changed.
class TQVQuery
{
public:
  explicit TQVQuery(TQVADOConnection *aConnection);

  TQVADOConnection *Connection() const { return fConnection; }

  const QString &SQL() const { return fSQL; }
  void SetSQL(const QString &aSQL) { fSQL = aSQL; }
  void AddBindValue(const QVariant &aValue) { fBindValues.push_back(aValue); }
  void SetBindValues(std::vector<QVariant> aValues) { fBindValues = std::move(aValues); }
  void ClearBindValues() { fBindValues.clear(); }
  // The text of a row INSERT holds a "?" for each value bound, and no
  // other value: it runs as it stands, without being taken apart for the
  // values written into it.
  void SetShaped(bool aValue) { fShaped = aValue; }
  // A bound statement that gives rows but is no SELECT (an UPDATE ...
  // RETURNING run over and over) stays prepared on the connection, as a
  // bound SELECT does.
  void SetKeepPrepared(bool aValue) { fKeepPrepared = aValue; }
  int CommandTimeout() const { return fCommandTimeout; }
  void SetCommandTimeout(int aSeconds) { fCommandTimeout = aSeconds; }
  // Open fails when the text gave more than one result (several
  // statements the server ran one after the other).
  void SetSingleResult(bool aValue) { fSingleResult = aValue; }

  // Both return false and keep the engine's message in LastError().
  bool Open();
  bool ExecSQL();
  void Close();
  bool Active() const { return fActive; }
  const QString &LastError() const { return fLastError; }
  // The engine's own code of the last failure (SQLSTATE on PostgreSQL, the
  // error number on MariaDB, the extended result code on SQLite); empty
  // when the engine gave none.
  const QString &LastErrorCode() const { return fLastErrorCode; }

  bool First();
  bool Next();
  bool Prior();
  bool Last();
  bool Eof() const;
  bool Bof() const { return fBof; }
  int RecNo() const { return fPos; }
  bool SetRecNo(int aRow);
  int RecordCount() const { return static_cast<int>(fRows.size()); }
  bool IsEmpty() const { return fRows.empty(); }
  int RowsAffected() const { return fRowsAffected; }

  int FieldCount() const { return fFieldNames.size(); }
  QString FieldName(int aIndex) const { return fFieldNames.value(aIndex); }
  const QStringList &FieldNames() const { return fFieldNames; }
  int FieldIndex(const QString &aName) const;
  int FieldIndex(QLatin1String aName) const;
  bool HasField(const QString &aName) const { return FieldIndex(aName) >= 0; }
  bool HasField(QLatin1String aName) const { return FieldIndex(aName) >= 0; }
  TQVField FieldByName(const QString &aName) const;
  TQVField FieldByName(QLatin1String aName) const;
  TQVField Field(int aIndex) const;
  // Every row read, FieldCount() values each, in the result's order. A row
  // is shared, not copied, when a caller keeps it, so a model that holds a
  // result's rows costs no copy of its values.
  const std::vector<QVariantList> &Rows() const { return fRows; }

private:
  bool run(bool aWithRows);
  template <class TName>
  int fieldIndexOf(TName aName) const;

  TQVADOConnection *fConnection;
  QString fSQL;
  std::vector<QVariant> fBindValues;
  bool fShaped = false;
  bool fKeepPrepared = false;
  int fCommandTimeout = 0;
  bool fSingleResult = false;
  bool fActive = false;
  bool fBof = true;
  QString fLastError;
  QString fLastErrorCode;
  QStringList fFieldNames;
  // A hash of each field name without regard to letter case: row readers
  // look every column of every row up by name.
  std::vector<size_t> fFieldHashes;
  std::vector<QVariantList> fRows;
  int fPos = 0;
  int fRowsAffected = -1;
};

// The result of one statement. Never raises: the caller reads ExecSuccess
// and ExecErrors, and a query's rows stay in DataSet() until it is freed.
class TQVDBAction
{
public:
  TQVDBAction() = default;
  virtual ~TQVDBAction();
  TQVDBAction(const TQVDBAction &) = delete;
  TQVDBAction &operator=(const TQVDBAction &) = delete;

  TQVQuery *DataSet() const { return fDataSet.get(); }
  void SetDataSet(std::unique_ptr<TQVQuery> aDataSet);
  void ReleaseDataSet();
  // Rows changed by a statement, or -1 when the engine does not say.
  int RowsAffected() const { return fDataSet ? fDataSet->RowsAffected() : -1; }

  // Runs just before the statement text is set and run.
  virtual void BeforeExecute() {}
  bool Execute(TQVADOConnection *aADOCon);

  static QString DateTimeToString(TDateTime aDateTime);

  QString SQLString;
  bool ExecSuccess = false;
  QString ExecErrors;
  // The engine's code of the failure (see TQVQuery::LastErrorCode).
  QString ExecErrorCode;

private:
  std::unique_ptr<TQVQuery> fDataSet;
};

// The newest database design this program knows, in the form the upgrade
// steps stamp into QV_UTIL (UT_MINVER_MAJOR, UT_MINVER_MINOR). The program's
// own file version counts differently (9.2 against a stamp of 9 and 2):
// the connection's check compares stamps with the file version.
constexpr double kQVDesignMajor = 9;
constexpr double kQVDesignMinor = 2;

// The stamp is greater than the program's own version (its file version
// as RetrieveVersionInfo reads it, 9.2 / 0): the check of every connection.
bool QVNewerThanProgram(double aMajor, double aMinor);
// The stamp names a design newer than this program's: greater than its
// version, or of its design major with a greater design minor (9 / 3). The
// upgrade steps leave such a database alone.
bool QVNewerDesign(double aMajor, double aMinor);
// The refusal for such a database, naming the program's version.
QString QVNewerDesignText(double aMajor, double aMinor);

// A text as every engine can take it: each half of a UTF-16 surrogate pair
// that stands without its other half (a name cut in the middle of an emoji,
// a broken paste) becomes U+FFFD, which no engine refuses and no driver
// reads together with what follows it. Whole pairs stay. Quoted literals
// and bound values pass through it, so a search for such a text finds
// nothing instead of failing, and a save stores the replacement.
QString QVWithoutLoneSurrogates(const QString &aText);

// Why an existing SQLite file cannot be opened as a database of this system
// (missing, empty, not a database, damaged, locked by another program,
// read-only, another program's database); empty when it can. Looks at the
// file read-only and changes nothing, so a refused file stays as it was.
QString QVSQLiteFileProblem(const QString &aFileName);

// The five report tables, named for the provider of the last connect.
struct TQVReportTableNames
{
  QString Field, Folder, Item, Join, Table;
};
const TQVReportTableNames &ReportTableNames();

// The one wrapper every statement of the system runs through.
class TQVADOConnection
{
public:
  TQVADOConnection();
  virtual ~TQVADOConnection();
  TQVADOConnection(const TQVADOConnection &) = delete;
  TQVADOConnection &operator=(const TQVADOConnection &) = delete;

  TQVDBConnectString *DBConStr();

  QString UserName() { return DBConStr()->UserName(); }
  void SetUserName(const QString &aValue) { DBConStr()->SetUserName(aValue); }
  QString Server() { return DBConStr()->Server(); }
  void SetServer(const QString &aValue) { DBConStr()->SetServer(aValue); }
  TADOProviderType ProviderType() { return DBConStr()->ProviderType(); }
  void SetProviderType(TADOProviderType aValue) { DBConStr()->SetProviderType(aValue); }
  QString DatabaseName() { return DBConStr()->DBName(); }
  void SetDatabaseName(const QString &aValue) { DBConStr()->SetDBName(aValue); }
  int TimeOut() { return DBConStr()->TimeOut(); }
  void SetTimeOut(int aValue) { DBConStr()->SetTimeOut(aValue); }
  QString Password() { return DBConStr()->Password(); }
  void SetPassword(const QString &aValue) { DBConStr()->SetPassword(aValue); }

  bool Security() const { return fSecurity; }
  void SetSecurity(bool aValue) { fSecurity = aValue; }
  double QVSchemaMajorVersion() const { return fQVSchemaMajorVersion; }
  double QVSchemaMinorVersion() const { return fQVSchemaMinorVersion; }
  const QString &QVSchemaVersion() const { return fQVSchemaVersion; }

  // Whether the connect step reads the design stamp (QV_UTIL): off for
  // stores that are no database of this system, such as a post office.
  void SetReadsDesignStamp(bool aValue) { fReadsDesignStamp = aValue; }

  // Setting Connected to true runs the connect step; errors land in
  // ConnectErrors and never raise.
  bool Connected() const;
  void SetConnected(bool aValue);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  // The last connect was refused because the server, or this login on it,
  // had no free connection left; ConnectErrors then says so in words, the
  // server's own message after them.
  bool NoFreeConnection() const { return fNoFreeConnection; }
  // The server, or this login on it, has more than half of the connections
  // it allows in use. A program then holds no connection beyond its one to
  // the database for longer than an action, so that each working user of a
  // team still finds a slot for that one. False where the engine cannot
  // tell (a file database, a server that does not say).
  bool ShortOfConnections();

  std::unique_ptr<TQVDBAction> ExecuteSQL(const QString &SQL);
  bool ExecuteSQL(const QString &SQL, QString &Err);
  // Brings the engine's statistics of the tables up to date after much was
  // written (an import): a SQLite file the product makes has none of its
  // own, and without them a search at a million contacts reads the whole
  // contact table. A sample of each index is read, so that it takes about
  // a second at a million contacts. The servers keep theirs themselves.
  bool UpdateStatistics();
  // The same for aTables alone, on every engine: for a writer that made
  // them outgrow what the engine last counted, on a server before its own
  // sampling catches up. Outside a transaction only (MariaDB's ANALYZE
  // commits).
  bool UpdateStatistics(const QStringList &aTables);
  // The number of rows of aTable the engine's statistics last counted;
  // -1 where it keeps none (a SQLite table never analysed plans as if it
  // were large, which suits a growing one); 0 for a PostgreSQL table never
  // analysed.
  qint64 StatisticsRows(const QString &aTable);
  int ExecuteScalarSQL(const QString &aSQL);
  // The same with a value bound to each "?" of the text, in order: what a
  // user typed or a row holds goes in as a value, never as statement text.
  // A text is stored as its quoted literal would be (no NUL; empty, not
  // NULL).
  std::unique_ptr<TQVDBAction> ExecuteBoundSQL(const QString &aSQL, const QVariantList &aValues);
  bool ExecuteBoundSQL(const QString &aSQL, const QVariantList &aValues, QString &aErr);
  int ExecuteScalarBoundSQL(const QString &aSQL, const QVariantList &aValues);
  std::unique_ptr<TQVQuery> MakeQuery();
  bool ExecQVDBAction(TQVDBAction *QVDBAction);
  std::unique_ptr<TQVDBAction> MakeSQLAction();
  QString FindFieldByField(const QString &TableName, const QString &SearchField, const QString &SearchValue,
                           const QString &RequestedField);

  // Transactions, counted when nested: only the outermost commit commits,
  // and a roll-back at any depth makes the outermost end roll back.
  bool BeginTrans();
  bool CommitTrans();
  bool RollbackTrans();
  int TransactionLevel() const { return fTransLevel; }
  bool InTransaction() const { return fTransLevel > 0; }
  // Runs a statement that the caller may retry. Inside a transaction on an
  // engine where a failed statement spoils the transaction it runs under a
  // savepoint, so a failure (a duplicate key, say) leaves the transaction
  // usable on every engine.
  std::unique_ptr<TQVDBAction> ExecuteSQLRetryable(const QString &SQL);
  // The same with a value bound to each "?" (see ExecuteBoundSQL).
  std::unique_ptr<TQVDBAction> ExecuteBoundSQLRetryable(const QString &aSQL, const QVariantList &aValues);
  // Whether a failed statement may spoil the rest of its transaction on
  // this engine (SQLite and MariaDB undo only the statement).
  bool FailedStatementAbortsTransaction() const { return fFailedStatementAborts; }
  // Counts the outermost transactions begun on this connection, so that a
  // caller can tell one transaction from the next.
  quint64 TransactionSerial() const { return fTransSerial; }
  // Set by a caller whose statement lost the whole transaction to another
  // writer (a deadlock); the transaction's owner may then run its work
  // again. Cleared when the next outermost transaction begins.
  bool TransactionConflict() const { return fTransConflict; }
  // A moment a caller fixed for the current outermost transaction (the
  // time its rows are stamped with); false when none was fixed yet.
  bool TransactionMoment(double &aValue) const;
  void SetTransactionMoment(double aValue);
  void SetTransactionConflict(bool aValue) { fTransConflict = aValue; }

  // A piece of the open transaction that can fail alone (one row of a
  // batch): EndPart(false) undoes what was written since BeginPart, a
  // roll-back inside the piece included, and the transaction goes on.
  // BeginPart is false outside a transaction or when the engine refused
  // the savepoint. Lost: the engine ended the whole transaction meanwhile
  // (a deadlock on MariaDB, a killed connection); its work is gone.
  enum class TPartEnd { Kept, Undone, Lost };
  bool BeginPart();
  TPartEnd EndPart(bool aKeep);
  // Around a run of many such pieces (an import, a copy), outside any
  // transaction: the engine's session is set for it, and set back by the
  // end. Nothing stored changes; false when the engine refused a setting
  // (the run then goes on as it would without).
  bool BeginBulkWrite();
  void EndBulkWrite();

  // For tests of interrupted schema work: called after every statement
  // that changed something (savepoints aside) has run; answering true makes
  // the connection act as its process killed at that moment would. The
  // engine rolls back the open transaction, keeps what was already
  // committed (on MariaDB every table definition), and nothing more runs on
  // this connection: the statement and every later one fail, until it is
  // disconnected and connected again. A held row write (SetHoldRowWrites)
  // is such a statement when it is sent.
  void SetKillHook(std::function<bool(const QString &aStatement)> aHook) { fKillHook = std::move(aHook); }
  bool HasKillHook() const { return bool(fKillHook); }
  bool Killed() const { return fKilled; }

  // Statements sent to the engine on this connection so far (transaction
  // control and savepoints included).
  quint64 StatementCount() const { return fStatementCount; }
  void CountStatement() { ++fStatementCount; }
  // The exchanges with the engine those statements took: row writes held
  // back and sent together (below) count once for all of them.
  quint64 ExchangeCount() const { return fStatementCount - fHeldSent + fHeldSends; }

  // Row writes held back: on an engine whose driver sends several
  // statements in one exchange, a run that writes many rows in one
  // transaction (an import) may have each row INSERT held back, reported
  // written (one row changed), and sent with the others just before the
  // next statement of any other kind, at the commit, or when asked. Every
  // statement thus still sees every row written before it. A held row the
  // engine refuses, or that changes no row, fails the send, and from then
  // on every statement of the transaction and its commit fail with that
  // reason: the run takes the transaction back and writes it again
  // without holding, where each write answers for itself. Rows are held
  // only inside a transaction and outside its pieces (BeginPart).
  bool CanHoldRowWrites() const { return fCanHoldRowWrites; }
  // Turning it off sends what is held.
  void SetHoldRowWrites(bool aValue);
  bool HoldsRowWrites() const { return fHoldRowWrites && fCanHoldRowWrites; }
  // Sends the held rows now; false when that or an earlier send failed.
  bool SendHeldRowWrites();
  // Why a send of held rows failed in this transaction; empty when none did.
  const QString &HeldRowWriteError() const { return fHeldError; }

  // The last key this connection gave a new row of a table, or -1; keys
  // are then taken without asking the table each time. Forgotten when the
  // connection deletes rows or changes a table's definition.
  int KeyHint(const QString &aTable) const;
  void SetKeyHint(const QString &aTable, int aKey);
  void ClearKeyHints() { fKeyHints.clear(); }
  // The database's key sources as this connection takes blocks of keys
  // from them (QVKeySource.h): NewKey gives the next key of a table, 0 when
  // the table has no key source (the caller takes the maximum plus one),
  // -1 with aError when its source failed. KeyTaken tells the source that
  // a new row under aKey was refused because the key was taken.
  int NewKey(const QString &aTable, QString &aError);
  void KeyTaken(const QString &aTable, const QString &aKeyColumn, int aKey);
  // New rows of this connection refused for a taken key since it
  // connected (a key source's or a maximum plus one).
  quint64 KeyCollisions() const { return fKeyCollisions; }
  void CountKeyCollision() { ++fKeyCollisions; }

  // Whether loads and row INSERTs run as statements prepared once per
  // connection (the driver gains from it), and the prepared statement of a
  // text, made on first use; nullptr when the engine refuses to prepare it.
  bool ReusesPreparedStatements() const { return fReusesPrepared; }
  QSqlQuery *PreparedStatement(const QString &aSQL);
  void ClearPreparedStatements();

  // How far the engine's clock is ahead of this machine's, in days, and
  // how many milliseconds ago that was measured (-1 when never).
  double ClockOffset() const { return fClockOffset; }
  qint64 ClockOffsetAge() const;
  void SetClockOffset(double aDays);
  // The same for a prepared query with bound values (a long text passed as
  // a parameter): runs its ExecSQL, under a savepoint inside a transaction.
  bool ExecQueryRetryable(TQVQuery &aQuery);

  // The engine's handle, for models that show rows in windows.
  QSqlDatabase Database() const { return fDB; }

  QString ConnectErrors;

protected:
  virtual void DoConnect();
  void CheckMinimumVersion();

private:
  // Runs a statement under a savepoint where a failed one spoils the
  // transaction, so a failure leaves the transaction usable.
  std::unique_ptr<TQVDBAction> underSavepoint(const QString &SQL,
                                              const std::function<std::unique_ptr<TQVDBAction>()> &aRun);
  friend class TQVQuery;
  bool endTransaction(bool aCommit);
  // The statement just run is a kill point of the hook.
  bool killedAfter(const QString &aStatement);
  // Whether a statement is held back rather than sent (see
  // SetHoldRowWrites); the statement's text and values then go to
  // holdRowWrite.
  bool mayHold(bool aWithRows, const QString &aSQL) const;
  void holdRowWrite(const QString &aText, const std::vector<QVariant> &aValues, const QString &aHookText);
  // Sends what is held; false with the reason when that or an earlier send
  // failed in this transaction.
  bool sendHeld(QString &aError);
  void dropHeld();

  std::unique_ptr<TQVDBConnectString> fDBConStr;
  bool fSecurity = false;
  bool fReadsDesignStamp = true;
  bool fNoFreeConnection = false;
  QString fConnectionUseSQL;
  double fQVSchemaMajorVersion = 0;
  double fQVSchemaMinorVersion = 0;
  QString fQVSchemaVersion;
  QString fConnectionName;
  QSqlDatabase fDB;
  int fTransLevel = 0;
  bool fRollbackOnly = false;
  int fSavepointSeq = 0;
  struct TPart
  {
    QString Savepoint;
    int Level;
    bool RollbackOnly;
    quint64 Serial;
  };
  std::vector<TPart> fParts;
  QString fBeginStatement;
  QStringList fBulkWriteBegin;
  QStringList fBulkWriteEnd;
  bool fInBulkWrite = false;
  bool fFailedStatementAborts = true;
  quint64 fTransSerial = 0;
  bool fTransConflict = false;
  quint64 fStatementCount = 0;
  QHash<QString, int> fKeyHints;
  std::unique_ptr<TQVKeySource> fKeySource;
  quint64 fKeyCollisions = 0;
  bool fReusesPrepared = false;
  static constexpr size_t kMaxPreparedStatements = 200;
  std::unordered_map<QString, std::unique_ptr<QSqlQuery>> fPrepared;
  std::unique_ptr<TQVSQLiteStatements> fSQLiteStatements;
  // Gone before fDB closes.
  std::unique_ptr<TQVSQLiteWriteAid> fSQLiteWriteAid;
  std::unique_ptr<TQVODBCStatements> fODBCStatements;
  double fClockOffset = 0;
  double fTransMoment = 0;
  quint64 fTransMomentSerial = 0;
  QElapsedTimer fClockOffsetTimer;
  std::function<bool(const QString &)> fKillHook;
  bool fKilled = false;
  struct THeldWrite
  {
    QString Text;
    std::vector<QVariant> Values;
    // The statement as the kill hook reads it; empty without a hook.
    QString HookText;
  };
  bool fCanHoldRowWrites = false;
  bool fHoldRowWrites = false;
  std::vector<THeldWrite> fHeld;
  QString fHeldError;
  quint64 fHeldSent = 0;
  quint64 fHeldSends = 0;
};

// The "SQL Query Timeout" setting in seconds.
int QVQueryTimeoutSetting();
