/*
 * Builds and updates the database from a model of tables, views, constraints and indexes kept in
 * fDB. Their SQL goes through RunStatement, which executes it, appends it to a script file or does
 * both, as fRunType says. A failing statement does not stop a model run: Fail raises the error
 * flag, keeps the first error and logs it, so the outcome has to be checked afterwards. The probes
 * and RunStatementDirect bypass that path and report failure only through their result. Progress
 * goes to an optional bar, label and screen.
 */
#include "QVDB.h"

#include "QVContactManager.h"
#include "DataDictionary.h"
#include "QVLogs.h"
#include "QVOption.h"
#include "Records.h"
#include "WinUtils.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A plain pointer shared by every TQVDB and not freed here; it has to be set back to nullptr
// before the screen is destroyed.
TQVDBProgressScreen *gProgressScreen = nullptr;

const QString kNotConnected = QStringLiteral("The database connection is not open.");
} // namespace

TQVDBProgressBar::~TQVDBProgressBar() = default;
TQVDBTaskLabel::~TQVDBTaskLabel() = default;
TQVDBProgressScreen::~TQVDBProgressScreen() = default;

TQVDBProgressScreen *QVDBProgressScreen()
{
  return gProgressScreen;
}

void QVSetDBProgressScreen(TQVDBProgressScreen *aScreen)
{
  gProgressScreen = aScreen;
}

TQVDB::TQVDB(TQVADOConnection *aADOCon, const QString &aLogFileName) : fADOCon(aADOCon)
{
  fLogFileName = QVLogFolder() + aLogFileName;
  fDBLog = std::make_unique<TQVDBLog>(fLogFileName);
  // Without a connection the model starts with an unknown provider, until SetProviderType names
  // one.
  fDB = std::make_unique<TDB>(fADOCon ? fADOCon->ProviderType() : ptUnknownProvider);
  fDataFiller = std::make_unique<TQVDBDataFiller>(QVCreatorName(), false);
  fDataFiller->SetDBConnection(fADOCon);
}

TQVDB::~TQVDB() = default;

TADOProviderType TQVDB::ProviderType() const
{
  // A type given to SetProviderType wins over the one the connection reports; with neither, the
  // result is ptUnknownProvider.
  if (fProviderType != ptUnknownProvider || !fADOCon)
    return fProviderType;
  return fADOCon->ProviderType();
}

void TQVDB::SetProviderType(TADOProviderType aValue)
{
  fProviderType = aValue;
  // The model has its own provider setting, taken from the connection in the constructor, so it
  // must change together with the field.
  fDB->SetProviderType(aValue);
}

QString TQVDB::SQLOutputPath() const
{
  // An empty name stays empty, which WriteScriptLine reports as no file chosen; a relative name is
  // placed in the application data folder.
  if (fSQLOutputFile.isEmpty() || QFileInfo(fSQLOutputFile).isAbsolute())
    return fSQLOutputFile;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + fSQLOutputFile;
}

// ---------------------------------------------------------------------------
// Progress

void TQVDB::SetProgressMax(int aMax)
{
  if (fProgressBar)
    fProgressBar->SetMax(aMax);
}

namespace {

// Lets the windows repaint during long work. While a transaction is open
// they take no input: a click could start other work on the same
// connection inside the job's transaction, or leave it open while a dialog
// waits for the user.
void repaint(TQVADOConnection *aADOCon)
{
  if (!QCoreApplication::instance())
    return;
  QCoreApplication::processEvents(aADOCon && aADOCon->InTransaction() ? QEventLoop::ExcludeUserInputEvents
                                                                      : QEventLoop::AllEvents);
}

} // namespace

void TQVDB::SetTask(const QString &aText)
{
  // Without a label nothing happens at all, so the bar does not step either.
  if (!fTaskLabel)
    return;
  fTaskLabel->SetText(aText);
  StepProgress();
  repaint(fADOCon);
}

void TQVDB::StepProgress()
{
  if (!fProgressBar)
    return;
  // With a Max of 10, position 10 still steps to 11; from 11 the bar goes back to 0 and ends the
  // call at 1.
  if (fProgressBar->Position() > fProgressBar->Max())
    fProgressBar->SetPosition(0);
  fProgressBar->SetPosition(fProgressBar->Position() + 1);
}

void TQVDB::ShowProgressPercent(int aDone, int aTotal)
{
  if (!fUseProgressBarScreen || !gProgressScreen || aTotal <= 0)
    return;
  // Integer division rounds down: 1 of 3 shows 33, and 2 of 3 shows 66. A total of zero was turned
  // away above.
  gProgressScreen->SetPercent(aDone * 100 / aTotal);
  repaint(fADOCon);
}

// ---------------------------------------------------------------------------
// Statements

void TQVDB::WriteLogEntry(const QString &aStatement, const QString &aError)
{
  fDBLog->WriteLogEntry(aStatement, aError);
}

void TQVDB::Fail(const QString &aStatement, const QString &aError)
{
  fErrorFlag = true;
  // Later failures reach only the log, so the message shown for a run names the statement that
  // failed first.
  if (fFirstError.isEmpty())
    fFirstError = aError + QStringLiteral("\n") + aStatement;
  WriteLogEntry(aStatement, aError);
}

bool TQVDB::RunStatement(const QString &aStatement)
{
  QString error;
  if (fRunType == rtDB || fRunType == rtBoth) {
    // A closed connection runs nothing; that is a failure, not a success.
    if (!fADOCon || !fADOCon->Connected())
      error = kNotConnected;
    else
      fADOCon->ExecuteSQL(aStatement, error);
  }
  // The script keeps the statement even when the database refused it.
  if (fRunType == rtFile || fRunType == rtBoth) {
    // WriteScriptLine has already called Fail, so the failure is not reported a second time here.
    if (!WriteScriptLine(aStatement))
      return false;
  }
  // The error text decides, not the result of ExecuteSQL. In a file-only run it stays empty, so a
  // statement counts as done once it is in the script.
  if (error.isEmpty())
    return true;
  Fail(aStatement, error);
  return false;
}

QString TQVDB::UpperCaseOutsideQuotes(const QString &aStatement)
{
  // One pass over the text, with quote holding the character that ends the current quoted part, or
  // null outside quotes. "select 'ab' from t" becomes "SELECT 'ab' FROM T". A doubled quote, as in
  // 'it''s', closes and reopens at once, so the s keeps its case.
  QString s = aStatement;
  QChar quote;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
      // A bracketed name ends with a different character than it starts with; the other quotes end
      // with themselves.
      quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
      continue;
    }
    s[i] = c.toUpper();
  }
  return s;
}

bool TQVDB::RunStatementDirect(const QString &aStatement)
{
  if (!fADOCon || !fADOCon->Connected())
    return false;
  // The error text is dropped: a refused statement sets no error flag and adds no entry through
  // Fail. The run type is not consulted either, so nothing goes to the script.
  QString error;
  return fADOCon->ExecuteSQL(UpperCaseOutsideQuotes(aStatement), error);
}

bool TQVDB::WriteScriptLine(const QString &aStatement)
{
  const QString path = SQLOutputPath();
  if (path.isEmpty()) {
    Fail(aStatement, QStringLiteral("No script file was chosen."));
    return false;
  }
  // Opening the file can create it but not its folders.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // Append keeps what the file already holds, including the lines of an earlier run, since each
  // statement opens it anew.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    Fail(aStatement, QStringLiteral("The script file %1 cannot be written: %2").arg(path, f.errorString()));
    return false;
  }
  const QByteArray line = aStatement.toUtf8() + '\n';
  // The flush brings out errors of buffered writing, such as a full disk, while they can still be
  // reported.
  if (f.write(line) != line.size() || !f.flush()) {
    Fail(aStatement, QStringLiteral("The script file %1 cannot be written: %2").arg(path, f.errorString()));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Running the model

void TQVDB::CreateModelTables()
{
  TDBTableList *tables = fDB->Tables();
  for (int i = 0; i < tables->Count(); ++i)
    RunStatement(tables->Items(i)->GenerateSQL());
}

void TQVDB::CreateModelViews()
{
  TDBViewList *views = fDB->Views();
  for (int i = 0; i < views->Count(); ++i)
    RunStatement(views->Items(i)->GenerateSQL(ProviderType()));
}

void TQVDB::CreateModelIndexes()
{
  TDBIndexList *indexes = fDB->Indexes();
  for (int i = 0; i < indexes->Count(); ++i)
    RunStatement(indexes->Items(i)->GenerateSQL());
}

void TQVDB::CreateModelConstraints()
{
  TDBConstraintList *constraints = fDB->Constraints();
  for (int i = 0; i < constraints->Count(); ++i) {
    // SQLite carries its keys inside the create table text.
    const QString sql = constraints->Items(i)->GenerateSQL();
    if (!sql.isEmpty())
      RunStatement(sql);
  }
}

void TQVDB::ProcessModel()
{
  // Tables come first because views, constraints and indexes refer to them.
  CreateModelTables();
  CreateModelViews();
  CreateModelConstraints();
  CreateModelIndexes();
}

TDBTable *TQVDB::DefineTable(const QString &aName, const QString &aColumns)
{
  // A table already in the model gets the columns added to it. Entries are separated by
  // semicolons: "A_KEY int;A_NAME str 40 N" gives a required integer and a nullable string with
  // the number 40.
  TDBTable *table = fDB->Tables()->TableByName(aName);
  if (!table) {
    table = fDB->Tables()->New();
    table->SetTableName(aName);
  }
  const QStringList defs = aColumns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString &def : defs) {
    QStringList words = def.simplified().split(QLatin1Char(' '));
    const QString column = words.takeFirst();
    bool nullable = false;
    // The N counts as the nullable mark only after a kind. In "A_KEY N" it is the sole word left,
    // is read as the kind and yields ftUnknown.
    if (words.size() > 1 && words.last() == QLatin1String("N")) {
      nullable = true;
      words.removeLast();
    }
    const QString kind = words.value(0);
    TFieldType type = ftUnknown;
    if (kind == QLatin1String("int"))
      type = ftInteger;
    else if (kind == QLatin1String("str"))
      type = ftString;
    else if (kind == QLatin1String("dt"))
      type = ftDateTime;
    else if (kind == QLatin1String("float"))
      type = ftFloat;
    else if (kind == QLatin1String("blob"))
      type = ftBlob;
    // Without a number, words.value(1) is an empty string and toInt gives 0.
    table->FieldList()->New(column, type, nullable, words.value(1).toInt());
  }
  return table;
}

void TQVDB::ClearModel()
{
  // Until the model is cleared, another ProcessModel sends the earlier definitions again.
  fDB->Tables()->Clear();
  fDB->Views()->Clear();
  fDB->Constraints()->Clear();
  fDB->Indexes()->Clear();
}

void TQVDB::FillTypes()
{
  TQVQuery qry(fADOCon);
  TQVTypeList types;
  for (const TQVTypeSeed &seed : QVSeedTypes) {
    TQVType *t = types.New(QString::fromLatin1(seed.TableName), seed.Code, QString::fromLatin1(seed.Description));
    const QString sql = t->MakeSQL(&qry);
    if (sql.isEmpty()) {
      // There is no statement to log here, so a fixed text takes its place, and the loop goes on
      // with the next type.
      Fail(QStringLiteral("insert into QV_TYPES"), t->ExecError());
      continue;
    }
    // The next row's key is read from the table, so this one counts.
    if (RunStatement(sql))
      t->SetDBKey(t->InsertKey());
  }
}

// ---------------------------------------------------------------------------
// Probes. A probe that fails inside a step's transaction runs under a
// savepoint: on PostgreSQL a failed statement would end the transaction.

bool TQVDB::TableExists(const QString &aTableName)
{
  if (!fADOCon || !fADOCon->Connected())
    return false;
  // Whether the query runs is what counts, not the number it returns: an empty table exists, while
  // one the login may not read looks missing.
  return fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT COUNT(*) FROM ") + aTableName)->ExecSuccess;
}

bool TQVDB::FieldExists(const QString &aTableName, const QString &aFieldName)
{
  if (!fADOCon || !fADOCon->Connected())
    return false;
  // The condition 1 = 0 makes the engine resolve the column name without returning rows.
  return fADOCon
      ->ExecuteSQLRetryable(QStringLiteral("SELECT ") + aFieldName + QStringLiteral(" FROM ") + aTableName +
                            QStringLiteral(" WHERE 1 = 0"))
      ->ExecSuccess;
}

bool TQVDB::ColumnIsEmpty(const QString &aTableName, const QString &aColumnName)
{
  if (!fADOCon || !fADOCon->Connected())
    return false;
  // Counting a column skips nulls, so five rows that are all null there give 0 and the column is
  // reported as empty.
  auto action = fADOCon->ExecuteSQLRetryable(QStringLiteral("select count(") + aColumnName +
                                             QStringLiteral(") as ID from ") + aTableName);
  // A failed query gives the same false as a column with data, so false does not prove that values
  // exist.
  if (!action->ExecSuccess || !action->DataSet() || !action->DataSet()->First())
    return false;
  return action->DataSet()->FieldByName(QStringLiteral("ID")).AsInteger() == 0;
}

// ---------------------------------------------------------------------------
// Shared step work

void TQVDB::SetMinVersion(double aMajor, double aMinor)
{
  // There is no where clause, so every row of QV_UTIL gets the version.
  RunStatement(QStringLiteral("UPDATE QV_UTIL SET UT_MINVER_MAJOR = ") + SQLExponentNumber(aMajor) +
               QStringLiteral(", ") + QStringLiteral("UT_MINVER_MINOR") + QStringLiteral(" = ") +
               SQLExponentNumber(aMinor));
}

// Copies the type held in a link table into the templates it points to: a row linking template 5
// to type 3 sets OT_OY_KEY to 3 where OT_KEY is 5. With several rows for one template each runs
// its own update, and the last one read stays.
void TQVDB::MoveTemplateTypes(const QString &aTableName, const QString &aLinkField, const QString &aTypeField)
{
  // TableExists is also false without an open connection, which is why fADOCon can be used
  // unchecked below.
  if (fNewDB || !TableExists(aTableName))
    return;
  auto action = fADOCon->ExecuteSQL(QStringLiteral("select OT_KEY, OT_OY_KEY, ") + aTypeField + QStringLiteral(" ") +
                                    QStringLiteral("from ") + QStringLiteral("QV_OPPORTUNITY_TEMPLATE") +
                                    QStringLiteral(", ") + aTableName + QStringLiteral(" ") + QStringLiteral("where ") +
                                    aLinkField + QStringLiteral(" = ") + QStringLiteral("OT_KEY"));
  if (!action->ExecSuccess || !action->DataSet())
    return;
  // All pairs are read before the first update, so no row changes while the result is being
  // walked. The list frees them on return.
  TIntPairList pairs;
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next())
    pairs.Add(new TIntPair(ds->FieldByName(QStringLiteral("OT_KEY")).AsInteger(),
                           ds->FieldByName(aTypeField).AsInteger()));
  for (int i = 0; i < pairs.Count(); ++i) {
    const TIntPair *p = pairs.GetIntPairs(i);
    // A negative template or type key is skipped; 0 still goes through.
    if (p->Int1() < 0 || p->Int2() < 0)
      continue;
    // The query above needs a live database, but the updates follow the run type: a file-only run
    // puts them in the script and leaves the table as it is.
    RunStatement(QStringLiteral("update QV_OPPORTUNITY_TEMPLATE set OT_OY_KEY = ") + QString::number(p->Int2()) +
                 QStringLiteral(" ") + QStringLiteral("where ") + QStringLiteral("OT_KEY") + QStringLiteral(" = ") +
                 QString::number(p->Int1()));
  }
}
