#include "QVDBAccess.h"
#include "QVStatementObserver.h"
#include "QVKeySource.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "QVNameOrder.h"
#include "QVRegRdr.h"
#include "VZUtils.h"
#include "internal/QVDriverTable_p.h"
#include "internal/QVSQLiteUpper_p.h"
#include "internal/QVSQLiteStatements_p.h"
#include "internal/QVSQLiteWriteAid_p.h"
#include "internal/QVODBCStatements_p.h"
#include "internal/QVStatementShape_p.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <optional>

// ---------------------------------------------------------------------------
// Provider texts

namespace {

// Equal for two names that compare equal without regard to letter case:
// each character folded as the case-insensitive comparison folds it (the
// halves of a pair left to the comparison).
char16_t foldedUnit(char16_t aUnit)
{
  if (aUnit >= u'A' && aUnit <= u'Z')
    return char16_t(aUnit + 32);
  if (aUnit < 0x80)
    return aUnit;
  if (QChar::isSurrogate(aUnit))
    return 0;
  return QChar::toCaseFolded(aUnit);
}

size_t foldedHash(QStringView aName)
{
  size_t h = 0;
  for (const QChar c : aName)
    h = h * 131 + foldedUnit(c.unicode());
  return h;
}

size_t foldedHash(QLatin1String aName)
{
  size_t h = 0;
  for (const char c : aName)
    h = h * 131 + foldedUnit(char16_t(uchar(c)));
  return h;
}

} // namespace

namespace {

struct ProviderRow
{
  TADOProviderType Type;
  const char *Text;     // kept per registered database; null when none
  const char *OleName;  // the Provider property
};

constexpr ProviderRow kProviders[] = {
    {ptOracle, "Oracle", "OraOLEDB.Oracle.1"},
    {ptMSSQL, "MSSQL", "SQLOLEDB.1"},
    {ptDb2, nullptr, "MSDASQL"},
    {ptSybase, nullptr, "MSDASQL"},
    {ptPervasive, "Pervasive", "MSDASQL"},
    {ptJET, "Access", "Microsoft.Jet.OLEDB.4.0"},
    {ptPostgreSQL, "PostgreSQL", "MSDASQL"},
    {ptUnknownProvider, nullptr, "MSDASQL"},
    {ptMySQL, "MySQL", "MSDASQL.1"},
    {ptACE, "Access 2007", "Microsoft.ACE.OLEDB.12.0"},
    {ptSQLite, "SQLite", "SQLite"},
};

const ProviderRow &providerRow(TADOProviderType aType)
{
  for (const ProviderRow &r : kProviders)
    if (r.Type == aType)
      return r;
  return kProviders[ptUnknownProvider];
}

QString errorText(const QSqlError &aError)
{
  QString text = aError.databaseText().trimmed();
  const QString driver = aError.driverText().trimmed();
  if (text.isEmpty())
    text = driver;
  else if (!driver.isEmpty() && !text.contains(driver))
    text = driver + QStringLiteral(": ") + text;
  if (text.isEmpty())
    text = aError.text();
  return text;
}

bool isSelect(const QString &aSQL)
{
  return QStringView(aSQL).trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

bool isInsert(const QString &aSQL)
{
  return QStringView(aSQL).trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
}

bool isUpdate(const QString &aSQL)
{
  return QStringView(aSQL).trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive);
}

// A row INSERT whose values are all placeholders that may wait to be sent
// with others: one row of values, nothing read (an INSERT that reads a
// table would not see the rows held before it), and no ';', which would
// split the texts sent together.
bool holdable(const QString &aShapedInsert)
{
  return !aShapedInsert.contains(QLatin1Char(';')) &&
         !aShapedInsert.contains(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// A statement that removes rows or makes, drops or reshapes tables: the
// last keys a connection remembers no longer follow the tables' maxima, so
// they are read again, as other programs read them.
bool resetsKeys(const QString &aSQL)
{
  int i = 0;
  while (i < aSQL.size() && aSQL[i].isSpace())
    ++i;
  const QStringView head = QStringView(aSQL).mid(i, 8);
  for (const char *word : {"DELETE", "CREATE", "DROP", "ALTER", "TRUNCATE"})
    if (head.startsWith(QLatin1String(word), Qt::CaseInsensitive))
      return true;
  return false;
}

} // namespace

TADOProviderType TQVDBConnectString::GetProviderTypeFromString(const QString &aProvider)
{
  for (const ProviderRow &r : kProviders)
    if (r.Text && aProvider == QLatin1String(r.Text))
      return r.Type;
  return ptUnknownProvider;
}

QString TQVDBConnectString::ProviderText(TADOProviderType aType)
{
  const ProviderRow &r = providerRow(aType);
  return r.Text ? QString::fromLatin1(r.Text) : QString();
}

QString TQVDBConnectString::Provider() const
{
  return QString::fromLatin1(providerRow(fProviderType).OleName);
}

QString TQVDBConnectString::ConnectString() const
{
  return build(true);
}

QString TQVDBConnectString::ConnectStringWithoutPassword() const
{
  return build(false);
}

QString TQVDBConnectString::build(bool aWithPassword) const
{
  QString s;
  auto item = [&s](const QString &aText) { s += aText + QLatin1Char(';'); };
  auto password = [&]() {
    if (aWithPassword && !fPassword.isEmpty())
      item(QStringLiteral("Password=") + fPassword);
  };
  auto extended = [&]() {
    if (!fExtendedProperties.isEmpty())
      item(QStringLiteral("Extended Properties=") + fExtendedProperties);
  };
  switch (fProviderType) {
  case ptMSSQL:
    item(QStringLiteral("Provider=") + Provider());
    password();
    item(QStringLiteral("Persist Security Info=") + fPersistSecurityInfo);
    item(QStringLiteral("User ID=") + fUserName);
    item(QStringLiteral("Initial Catalog=") + fDBName);
    item(QStringLiteral("Data Source=") + fServer);
    item(QStringLiteral("OLE DB Services = -2"));
    extended();
    break;
  case ptOracle:
    item(QStringLiteral("Provider=") + Provider());
    password();
    item(QStringLiteral("Persist Security Info=") + fPersistSecurityInfo);
    item(QStringLiteral("User ID=") + fUserName);
    item(QStringLiteral("Data Source=") + fServer);
    item(QStringLiteral("OLE DB Services = -2"));
    extended();
    break;
  case ptJET:
    item(QStringLiteral("Provider=") + Provider());
    item(QStringLiteral("User ID=") + fUserName);
    item(QStringLiteral("Data Source=") + fServer);
    item(QStringLiteral("OLE DB Services = -2"));
    extended();
    break;
  case ptACE:
    item(QStringLiteral("Provider=") + Provider());
    item(QStringLiteral("User ID=") + fUserName);
    item(QStringLiteral("Data Source=") + fServer);
    extended();
    break;
  case ptMySQL:
    item(QStringLiteral("Driver={MySQL ODBC 5.1 Driver}"));
    item(QStringLiteral("Server=") + fServer);
    item(QStringLiteral("Database=") + fDBName);
    item(QStringLiteral("User=") + fUserName);
    password();
    item(QStringLiteral("Option=3"));
    break;
  case ptSQLite:
    item(QStringLiteral("Provider=SQLite"));
    item(QStringLiteral("Data Source=") + fServer);
    break;
  default:
    item(QStringLiteral("DSN=") + fServer);
    item(QStringLiteral("User ID=") + fUserName);
    password();
    break;
  }
  return s;
}

// ---------------------------------------------------------------------------
// Fields and data sets

QString TQVField::AsString() const
{
  if (IsNull())
    return {};
  switch (fValue.typeId()) {
  case QMetaType::QDateTime:
    return fValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  case QMetaType::QDate:
    return fValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::Double:
  case QMetaType::Float:
    return QString::number(fValue.toDouble(), 'g', 15);
  case QMetaType::QByteArray:
    return QString::fromUtf8(fValue.toByteArray());
  default:
    return fValue.toString();
  }
}

qint64 TQVField::AsLargeInt() const
{
  if (IsNull())
    return 0;
  bool ok = false;
  const qint64 v = fValue.toLongLong(&ok);
  if (ok)
    return v;
  const double d = fValue.toDouble(&ok);
  return ok ? static_cast<qint64>(std::llround(d)) : 0;
}

double TQVField::AsFloat() const
{
  if (IsNull())
    return 0.0;
  bool ok = false;
  const double d = fValue.toDouble(&ok);
  if (ok)
    return d;
  // Some drivers hand numbers back as text with a decimal point.
  return fValue.toString().trimmed().toDouble();
}

bool TQVField::AsBoolean() const
{
  if (IsNull())
    return false;
  const QString s = fValue.toString().trimmed().toUpper();
  if (s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y"))
    return true;
  if (s == QLatin1String("FALSE") || s == QLatin1String("F") || s == QLatin1String("N") || s.isEmpty())
    return false;
  return AsLargeInt() != 0;
}

TDateTime TQVField::AsDateTime() const
{
  if (IsNull())
    return 0.0;
  switch (fValue.typeId()) {
  case QMetaType::QDateTime:
    return QVDateTime::FromQDateTime(fValue.toDateTime());
  case QMetaType::QDate:
    return QVDateTime::FromDate(fValue.toDate());
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Int:
  case QMetaType::LongLong:
    return fValue.toDouble();
  default: {
    TDateTime v = 0;
    if (QVDateTime::ParseSQLText(fValue.toString(), v))
      return v;
    bool ok = false;
    const double d = fValue.toString().toDouble(&ok);
    return ok ? d : 0.0;
  }
  }
}

TQVQuery::TQVQuery(TQVADOConnection *aConnection) : fConnection(aConnection) {}

bool TQVQuery::Open()
{
  return run(true);
}

bool TQVQuery::ExecSQL()
{
  return run(false);
}

void TQVQuery::Close()
{
  fActive = false;
  fRows.clear();
  fFieldNames.clear();
  fFieldHashes.clear();
  fPos = 0;
  fBof = true;
}

namespace {

std::atomic<bool> gAnyObserver{false};
std::mutex gObserversLock;
std::unordered_map<const TQVADOConnection *, std::function<void(const QString &)>> gObservers;

// A statement with its bound values written in, as observers and kill
// hooks are shown it: they look for values in the text.
QString withValues(const QString &aSQL, const std::vector<QVariant> &aValues)
{
  if (aValues.empty())
    return aSQL;
  QString out;
  size_t next = 0;
  bool quoted = false;
  for (const QChar c : aSQL) {
    if (c == u'\'')
      quoted = !quoted;
    if (c != u'?' || quoted || next >= aValues.size()) {
      out += c;
      continue;
    }
    const QVariant &v = aValues[next++];
    if (!v.isValid() || v.isNull()) {
      out += QStringLiteral("NULL");
    } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
      QString text = v.toString();
      text.replace(u'\'', QStringLiteral("''"));
      out += u'\'' + text + u'\'';
    } else {
      out += v.toString();
    }
  }
  return out;
}

void observeStatement(const TQVADOConnection *aCon, const QString &aSQL, const std::vector<QVariant> &aValues)
{
  if (!gAnyObserver.load(std::memory_order_relaxed))
    return;
  std::function<void(const QString &)> observer;
  {
    const std::lock_guard<std::mutex> lock(gObserversLock);
    auto it = gObservers.find(aCon);
    if (it == gObservers.end())
      it = gObservers.find(nullptr);
    if (it == gObservers.end())
      return;
    observer = it->second;
  }
  observer(withValues(aSQL, aValues));
}

} // namespace

void QVSetStatementObserver(const TQVADOConnection *aCon, std::function<void(const QString &)> aObserver)
{
  const std::lock_guard<std::mutex> lock(gObserversLock);
  if (aObserver)
    gObservers[aCon] = std::move(aObserver);
  else
    gObservers.erase(aCon);
  gAnyObserver = !gObservers.empty();
}

namespace {
bool QVHasLoneSurrogate(const QString &aText)
{
  const qsizetype n = aText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aText.at(i);
    if (c.isHighSurrogate()) {
      if (i + 1 >= n || !aText.at(i + 1).isLowSurrogate())
        return true;
      ++i;
    } else if (c.isLowSurrogate()) {
      return true;
    }
  }
  return false;
}
} // namespace

QString QVWithoutLoneSurrogates(const QString &aText)
{
  if (!QVHasLoneSurrogate(aText))
    return aText;
  QString out = aText;
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = out.at(i);
    if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

bool TQVQuery::run(bool aWithRows)
{
  Close();
  fLastError.clear();
  fLastErrorCode.clear();
  fRowsAffected = -1;
  if (!fConnection || !fConnection->Connected()) {
    fLastError = QStringLiteral("The database connection is not open.");
    return false;
  }
  if (fConnection->Killed()) {
    fLastError = QStringLiteral("The program was stopped.");
    return false;
  }
  // Half of a UTF-16 pair is no character: drivers read the unit after it
  // (a closing quote among them) as its other half, so the statement would
  // not be the one written. A bound value cannot change the statement and
  // is mended; statement text that holds one did not come through the
  // quoting function and is refused, whatever text it came from.
  for (QVariant &value : fBindValues)
    if (value.typeId() == QMetaType::QString &&
        QVHasLoneSurrogate(*static_cast<const QString *>(value.constData())))
      value = QVWithoutLoneSurrogates(value.toString());
  if (QVHasLoneSurrogate(fSQL)) {
    fLastError = QStringLiteral("The text holds an incomplete character (half of a UTF-16 surrogate pair), which "
                                "can be neither stored nor searched for. Remove it and try again.");
    return false;
  }
  // A statement that is not held sees every row held before it.
  bool hold = fConnection->mayHold(aWithRows, fSQL);
  if (!hold && !fConnection->sendHeld(fLastError))
    return false;
  fConnection->CountStatement();
  observeStatement(fConnection, fSQL, fBindValues);
  if (resetsKeys(fSQL)) {
    fConnection->ClearKeyHints();
    if (!fSQL.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)) {
      fConnection->ClearPreparedStatements();
      if (fConnection->fKeySource)
        fConnection->fKeySource->ForgetSources();
    }
  }
  // Loads and row INSERTs run as statements prepared once per connection,
  // their values bound, where the driver gains from that; everything else
  // is prepared afresh.
  QSqlQuery *cached = nullptr;
  std::optional<QSqlQuery> own;
  const bool reuse = fConnection->ReusesPreparedStatements();
  // Row statements skip the Qt driver's parameter table: on SQLite through
  // the engine's own interface, on an ODBC connection through the driver
  // manager's.
  const bool sqlite = fConnection->ProviderType() == ptSQLite;
  if (reuse && !aWithRows && (isInsert(fSQL) || (!fBindValues.empty() && isUpdate(fSQL)))) {
    // A shaped statement is run as it stands, without copying its values.
    std::optional<TQVStatementShape> made;
    if (!fShaped)
      made = fBindValues.empty() ? QVInsertShape(fSQL) : QVInsertShape(fSQL, fBindValues);
    const QString &text = made ? made->Text : fSQL;
    const std::vector<QVariant> &values = made ? made->Values : fBindValues;
    if (sqlite ? TQVSQLiteStatements::Bindable(values) : TQVODBCStatements::Bindable(values)) {
      if (hold && holdable(text)) {
        fConnection->holdRowWrite(text, values,
                                  fConnection->HasKillHook() ? withValues(fSQL, fBindValues) : QString());
        fRowsAffected = 1;
        return true;
      }
      if (hold && !fConnection->sendHeld(fLastError))
        return false;
      const TQVSQLiteStatements::TOutcome out =
          sqlite ? fConnection->fSQLiteStatements->Run(fConnection->Database(), text, values)
                 : fConnection->fODBCStatements->Run(fConnection->Database(), text, values);
      if (out.Handled) {
        if (!out.Success) {
          fLastError = out.Error;
          fLastErrorCode = out.Code;
          return false;
        }
        fRowsAffected = out.RowsAffected;
        if (fConnection->killedAfter(fConnection->HasKillHook() ? withValues(fSQL, fBindValues) : fSQL)) {
          fLastError = QStringLiteral("The program was stopped.");
          return false;
        }
        return true;
      }
    }
  }
  // A row write that could not be held goes after the ones that were.
  if (hold && !fConnection->sendHeld(fLastError))
    return false;
  if (reuse && fBindValues.empty() && ((aWithRows && isSelect(fSQL)) || (!aWithRows && isInsert(fSQL)))) {
    TQVStatementShape shape = aWithRows ? QVStatementShape(fSQL) : QVInsertShape(fSQL);
    cached = fConnection->PreparedStatement(shape.Text);
    if (cached)
      for (const QVariant &v : shape.Values)
        cached->addBindValue(v);
  } else if (!fBindValues.empty() &&
             (reuse ? (aWithRows ? isSelect(fSQL) || fKeepPrepared : isInsert(fSQL) || isUpdate(fSQL))
                    // MariaDB's driver would prepare and close a bound row
                    // INSERT (a note's text) for every row: kept prepared, it
                    // costs two round trips fewer per row.
                    : !aWithRows && fConnection->ProviderType() == ptMySQL && isInsert(fSQL))) {
    // A caller that binds its values runs one text many times over; a
    // row statement that binds only some (a long text) and writes the rest
    // in has the others taken out too, so that its rows share one text.
    if (aWithRows) {
      cached = fConnection->PreparedStatement(fSQL);
      if (cached)
        for (const QVariant &v : fBindValues)
          cached->addBindValue(v);
    } else {
      const TQVStatementShape shape = QVInsertShape(fSQL, fBindValues);
      cached = fConnection->PreparedStatement(shape.Text);
      if (cached)
        for (const QVariant &v : shape.Values)
          cached->addBindValue(v);
    }
  }
  bool ok;
  if (cached) {
    ok = cached->exec();
  } else {
    own.emplace(fConnection->Database());
    own->setForwardOnly(true);
    if (fBindValues.empty()) {
      ok = own->exec(fSQL);
    } else {
      ok = own->prepare(fSQL);
      if (ok) {
        for (const QVariant &v : fBindValues)
          own->addBindValue(v);
        ok = own->exec();
      }
    }
  }
  QSqlQuery &q = cached ? *cached : *own;
  if (!ok) {
    fLastError = errorText(q.lastError());
    fLastErrorCode = q.lastError().nativeErrorCode();
    if (cached)
      cached->finish();
    return false;
  }
  fRowsAffected = q.numRowsAffected();
  if (cached && !aWithRows)
    cached->finish();
  if (!aWithRows &&
      fConnection->killedAfter(fConnection->HasKillHook() ? withValues(fSQL, fBindValues) : fSQL)) {
    fLastError = QStringLiteral("The program was stopped.");
    return false;
  }
  if (aWithRows) {
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
      fFieldNames << rec.fieldName(i);
      fFieldHashes.push_back(foldedHash(QStringView(fFieldNames.back())));
    }
    while (q.next()) {
      QVariantList row;
      row.reserve(rec.count());
      for (int i = 0; i < rec.count(); ++i)
        row << q.value(i);
      fRows.push_back(std::move(row));
    }
    if (q.lastError().isValid()) {
      fLastError = errorText(q.lastError());
      fRows.clear();
      fFieldNames.clear();
      fFieldHashes.clear();
      if (cached)
        cached->finish();
      return false;
    }
    // A text the server read as several statements answers with more than
    // one result; where asked, that is a failure (whatever the others did,
    // the caller saw only the first).
    if (fSingleResult && !cached && (q.nextResult() || q.lastError().isValid())) {
      fLastError = q.lastError().isValid() ? errorText(q.lastError())
                                           : QStringLiteral("The statement is several statements.");
      fRows.clear();
      fFieldNames.clear();
      fFieldHashes.clear();
      return false;
    }
    // The statement stays prepared but holds no result, nor any lock.
    if (cached)
      cached->finish();
    fActive = true;
    fBof = true;
    fPos = 0;
  }
  return true;
}

bool TQVQuery::First()
{
  fPos = 0;
  fBof = true;
  return !fRows.empty();
}

bool TQVQuery::Next()
{
  if (fPos < static_cast<int>(fRows.size()))
    ++fPos;
  fBof = false;
  return !Eof();
}

bool TQVQuery::Prior()
{
  if (fPos > 0) {
    --fPos;
    fBof = false;
    return true;
  }
  fBof = true;
  return false;
}

bool TQVQuery::Last()
{
  fPos = fRows.empty() ? 0 : static_cast<int>(fRows.size()) - 1;
  fBof = fRows.empty();
  return !fRows.empty();
}

bool TQVQuery::Eof() const
{
  return fPos >= static_cast<int>(fRows.size());
}

bool TQVQuery::SetRecNo(int aRow)
{
  if (aRow < 0 || aRow >= static_cast<int>(fRows.size()))
    return false;
  fPos = aRow;
  fBof = false;
  return true;
}

template <class TName>
int TQVQuery::fieldIndexOf(TName aName) const
{
  const size_t hash = foldedHash(aName);
  for (int i = 0; i < int(fFieldHashes.size()); ++i)
    if (fFieldHashes[size_t(i)] == hash && QStringView(fFieldNames[i]).compare(aName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int TQVQuery::FieldIndex(const QString &aName) const
{
  return fieldIndexOf(QStringView(aName));
}

int TQVQuery::FieldIndex(QLatin1String aName) const
{
  return fieldIndexOf(aName);
}

TQVField TQVQuery::FieldByName(const QString &aName) const
{
  return Field(FieldIndex(aName));
}

TQVField TQVQuery::FieldByName(QLatin1String aName) const
{
  return Field(FieldIndex(aName));
}

TQVField TQVQuery::Field(int aIndex) const
{
  if (aIndex < 0 || aIndex >= fFieldNames.size())
    return TQVField(QVariant(), false);
  if (Eof())
    return TQVField(QVariant(), true);
  return TQVField(fRows[fPos].value(aIndex), true);
}

// ---------------------------------------------------------------------------
// Actions

TQVDBAction::~TQVDBAction() = default;

void TQVDBAction::SetDataSet(std::unique_ptr<TQVQuery> aDataSet)
{
  ReleaseDataSet();
  fDataSet = std::move(aDataSet);
}

void TQVDBAction::ReleaseDataSet()
{
  if (fDataSet)
    fDataSet->Close();
  fDataSet.reset();
}

bool TQVDBAction::Execute(TQVADOConnection *aADOCon)
{
  if (!aADOCon)
    return false;
  BeforeExecute();
  return aADOCon->ExecQVDBAction(this);
}

QString TQVDBAction::DateTimeToString(TDateTime aDateTime)
{
  return QStringLiteral("{ts '") + QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), aDateTime) +
         QStringLiteral("'}");
}

// ---------------------------------------------------------------------------
// Report tables

namespace {
TQVReportTableNames &reportNames()
{
  static TQVReportTableNames names{QStringLiteral("QV_RB_FIELD"), QStringLiteral("QV_RB_FOLDER"),
                                   QStringLiteral("QV_RB_ITEM"), QStringLiteral("QV_RB_JOIN"),
                                   QStringLiteral("QV_RB_TABLE")};
  return names;
}

void setReportTableNames(TADOProviderType aType)
{
  const bool bare = aType == ptJET || aType == ptMySQL;
  auto name = [bare](const char *aTable) {
    const QString t = QString::fromLatin1(aTable);
    return bare ? t : QLatin1Char('"') + t + QLatin1Char('"');
  };
  // A second connection to the same kind of database (a count made in a
  // thread of its own) leaves the names alone while others read them.
  if (reportNames().Field == name("QV_RB_FIELD"))
    return;
  reportNames() = {name("QV_RB_FIELD"), name("QV_RB_FOLDER"), name("QV_RB_ITEM"), name("QV_RB_JOIN"),
                   name("QV_RB_TABLE")};
}
} // namespace

const TQVReportTableNames &ReportTableNames()
{
  return reportNames();
}

// ---------------------------------------------------------------------------
// Connection

int QVQueryTimeoutSetting()
{
  TQVRegRdr settings;
  return settings.SQLQueryTimeout();
}

TQVADOConnection::TQVADOConnection()
    : fSQLiteStatements(std::make_unique<TQVSQLiteStatements>()),
      fODBCStatements(std::make_unique<TQVODBCStatements>())
{
  static QAtomicInt seq;
  fConnectionName = QStringLiteral("qv_connection_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
  DBConStr()->SetTimeOut(QVQueryTimeoutSetting());
}

TQVADOConnection::~TQVADOConnection()
{
  ClearPreparedStatements();
  fSQLiteWriteAid.reset();
  if (fDB.isValid()) {
    fDB.close();
    fDB = QSqlDatabase();
    QSqlDatabase::removeDatabase(fConnectionName);
  }
}

TQVDBConnectString *TQVADOConnection::DBConStr()
{
  if (!fDBConStr)
    fDBConStr = std::make_unique<TQVDBConnectString>();
  return fDBConStr.get();
}

bool TQVADOConnection::Connected() const
{
  return fDB.isValid() && fDB.isOpen();
}

void TQVADOConnection::SetConnected(bool aValue)
{
  if (aValue) {
    if (!Connected())
      DoConnect();
    return;
  }
  ClearPreparedStatements();
  fSQLiteWriteAid.reset();
  if (fDB.isValid())
    fDB.close();
  fTransLevel = 0;
  fParts.clear();
  fRollbackOnly = false;
  dropHeld();
  // The next connect is a session of its own, as after a restart.
  fKilled = false;
}

QSqlQuery *TQVADOConnection::PreparedStatement(const QString &aSQL)
{
  // Its caller runs it at once: it sees the rows held before it, and a
  // failed send leaves it none to run.
  QString heldError;
  if (!sendHeld(heldError))
    return nullptr;
  auto it = fPrepared.find(aSQL);
  if (it != fPrepared.end())
    return it->second.get();
  // Loads are few in kind; a connection that keeps making new ones (texts
  // built with values inside) starts over rather than growing.
  if (fPrepared.size() >= kMaxPreparedStatements)
    ClearPreparedStatements();
  auto q = std::make_unique<QSqlQuery>(fDB);
  q->setForwardOnly(true);
  if (!q->prepare(aSQL))
    return nullptr;
  return fPrepared.emplace(aSQL, std::move(q)).first->second.get();
}

void TQVADOConnection::ClearPreparedStatements()
{
  fPrepared.clear();
  fSQLiteStatements->Clear();
  fODBCStatements->Clear();
}

void TQVADOConnection::DoConnect()
{
  TQVDBConnectString *cs = DBConStr();
  if (cs->Server().isEmpty()) {
    ConnectErrors = QStringLiteral("Invalid Server Name") + cs->ConnectStringWithoutPassword();
    return;
  }
  setReportTableNames(cs->ProviderType());
  // Starting a local SQL Server service has no counterpart here; the step
  // was allowed to fail silently anyway.
  const TQVDriverOpen open = QVDriverTable::For(*cs);
  if (!open.Error.isEmpty()) {
    ConnectErrors = open.Error;
    return;
  }
  if (!QSqlDatabase::isDriverAvailable(open.Driver)) {
    ConnectErrors = QStringLiteral("The database driver %1 for the %2 provider is not installed.")
                        .arg(open.Driver, cs->Provider());
    return;
  }
  // A wrapper opened on another provider before holds that provider's
  // driver; it is replaced, or the new data would go to the old driver.
  fSQLiteWriteAid.reset();
  if (fDB.isValid() && fDB.driverName() != open.Driver) {
    ClearPreparedStatements();
    fDB.close();
    fDB = QSqlDatabase();
    QSqlDatabase::removeDatabase(fConnectionName);
  }
  if (!fDB.isValid())
    fDB = QSqlDatabase::addDatabase(open.Driver, fConnectionName);
  fDB.setDatabaseName(open.DatabaseName);
  fDB.setHostName(open.HostName);
  fDB.setPort(open.Port);
  fDB.setUserName(open.UserName);
  fDB.setPassword(open.Password);
  fDB.setConnectOptions(open.ConnectOptions);
  fBeginStatement = open.BeginStatement;
  fBulkWriteBegin = open.BulkWriteBegin;
  fBulkWriteEnd = open.BulkWriteEnd;
  fInBulkWrite = false;
  fFailedStatementAborts = open.FailedStatementAbortsTransaction;
  fReusesPrepared = open.ReusesPreparedStatements;
  fCanHoldRowWrites = open.SendsStatementsTogether;
  dropHeld();
  ClearPreparedStatements();
  fKeyHints.clear();
  if (fKeySource)
    fKeySource->Reset();
  fKeyCollisions = 0;
  fClockOffsetTimer.invalidate();
  fConnectionUseSQL = open.ConnectionUseSQL;
  fNoFreeConnection = false;
  // Slots come free as colleagues' actions end, within moments on a busy
  // team's server: a connect refused for want of one is tried again for
  // about one and a half seconds before anyone is told.
  bool opened = fDB.open();
  for (int wait = 50; !opened && wait <= 800 && QVDriverTable::IsNoFreeConnection(cs->ProviderType(), fDB.lastError());
       wait *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    opened = fDB.open();
  }
  if (!opened) {
    ConnectErrors = errorText(fDB.lastError());
    if (QVDriverTable::IsNoFreeConnection(cs->ProviderType(), fDB.lastError())) {
      fNoFreeConnection = true;
      ConnectErrors = QStringLiteral("The database server has no free connection: all the connections it allows "
                                     "are in use by you and your colleagues. Try again in a moment, or ask your "
                                     "administrator to let the server take more connections.\r\nThe server said: ") +
                      ConnectErrors;
    }
    if (ConnectErrors.isEmpty())
      ConnectErrors = QStringLiteral("The database could not be opened.");
    return;
  }
  for (const QString &stmt : open.AfterConnect) {
    QSqlQuery q(fDB);
    if (!q.exec(stmt)) {
      ConnectErrors = errorText(q.lastError());
      fDB.close();
      return;
    }
  }
  if (open.UnicodeUpper && (!QVSQLiteUpper::Install(fDB) || !QVNameOrder::Install(fDB))) {
    ConnectErrors = QStringLiteral("The database's text functions could not be set up.");
    fDB.close();
    return;
  }
  for (const QString &stmt : open.AfterConnectOptional)
    QSqlQuery(fDB).exec(stmt);
  if (!open.AfterConnectOwnDatabase.isEmpty()) {
    QSqlQuery own(fDB);
    if (own.exec(open.OwnDatabaseSQL) && own.next() && own.value(0).toInt() == 1) {
      own.finish();
      for (const QString &stmt : open.AfterConnectOwnDatabase)
        QSqlQuery(fDB).exec(stmt);
    }
  }
  if (open.SQLiteWriteAid)
    if (sqlite3 *handle = QVSQLiteHandle(fDB))
      fSQLiteWriteAid = std::make_unique<TQVSQLiteWriteAid>(handle, open.DatabaseName, open.BusyTimeoutMs);
  if (ConnectErrors.isEmpty() && fReadsDesignStamp)
    CheckMinimumVersion();
}

namespace {
// When a server and login were last found short of connections, by
// "host, port, database, login": the state is the server's, shared by every
// connection the program has to it.
constexpr qint64 kShortHoldMs = 5000;
std::mutex gShortSeenLock;
std::unordered_map<QString, QElapsedTimer> gShortSeen;
} // namespace

bool TQVADOConnection::ShortOfConnections()
{
  if (fConnectionUseSQL.isEmpty() || !Connected())
    return false;
  // A connection let go after every action asks at every connect, many
  // times a second on a busy team's server, and each answer reads every
  // session's state there. A server short of slots stays so for a while:
  // that answer holds a few seconds for the same server and login. A
  // server with slots to spare is asked again every time, so that a server
  // filling up is seen at once.
  const QString asked = fDB.hostName() + u'\n' + QString::number(fDB.port()) + u'\n' + fDB.databaseName() + u'\n' +
                        fDB.userName();
  {
    std::lock_guard<std::mutex> lock(gShortSeenLock);
    auto it = gShortSeen.find(asked);
    if (it != gShortSeen.end()) {
      if (it->second.elapsed() < kShortHoldMs)
        return true;
      gShortSeen.erase(it);
    }
  }
  QSqlQuery q(fDB);
  q.setForwardOnly(true);
  if (!q.exec(fConnectionUseSQL) || !q.next())
    return false;
  const qint64 used = q.value(0).toLongLong(), allowed = q.value(1).toLongLong();
  const qint64 mine = q.value(2).toLongLong(), myLimit = q.value(3).toLongLong();
  const bool isShort = (allowed > 0 && 2 * used > allowed) || (myLimit > 0 && 2 * mine > myLimit);
  if (isShort) {
    QElapsedTimer seen;
    seen.start();
    std::lock_guard<std::mutex> lock(gShortSeenLock);
    gShortSeen[asked] = seen;
  }
  return isShort;
}

void TQVADOConnection::CheckMinimumVersion()
{
  auto action = ExecuteSQL(QStringLiteral("SELECT UT_MINVER_MAJOR, UT_MINVER_MINOR FROM QV_UTIL"));
  if (!action->ExecSuccess || !action->DataSet())
    return;
  TQVQuery *ds = action->DataSet();
  ds->First();
  fQVSchemaMajorVersion = ds->FieldByName(QStringLiteral("UT_MINVER_MAJOR")).AsFloat();
  fQVSchemaMinorVersion = ds->FieldByName(QStringLiteral("UT_MINVER_MINOR")).AsFloat();
  // A version number reads the same under every desktop language: the
  // C locale, never the user's decimal comma.
  const QLocale locale = QLocale::c();
  fQVSchemaVersion = locale.toString(fQVSchemaMajorVersion, 'g', 15) + QLatin1Char('.') +
                     locale.toString(fQVSchemaMinorVersion, 'g', 15);
  if (QVNewerThanProgram(fQVSchemaMajorVersion, fQVSchemaMinorVersion))
    ConnectErrors = QVNewerDesignText(fQVSchemaMajorVersion, fQVSchemaMinorVersion);
}

namespace {
// Stamps pass through single-precision columns on some engines.
constexpr double kStampEps = 1e-6;

bool pairGreater(double aMajor, double aMinor, double aThanMajor, double aThanMinor)
{
  if (aMajor > aThanMajor + kStampEps)
    return true;
  return std::fabs(aMajor - aThanMajor) <= kStampEps && aMinor > aThanMinor + kStampEps;
}

void programVersion(double &aMajor, double &aMinor)
{
  aMajor = 0;
  aMinor = 0;
  TVZApp::RetrieveVersionInfo(QString(), aMajor, aMinor);
}
} // namespace

bool QVNewerThanProgram(double aMajor, double aMinor)
{
  double major = 0, minor = 0;
  programVersion(major, minor);
  return pairGreater(aMajor, aMinor, major, minor);
}

bool QVNewerDesign(double aMajor, double aMinor)
{
  // The upgrade steps stamp the design pair (9 / 2), whose major is whole;
  // a newer step of the same major is newer than this program's design
  // though its pair stays below the program's file version (9.2 / 0).
  const bool designForm = std::fabs(aMajor - std::round(aMajor)) <= kStampEps;
  return QVNewerThanProgram(aMajor, aMinor) ||
         (designForm && std::fabs(aMajor - kQVDesignMajor) <= kStampEps && aMinor > kQVDesignMinor + kStampEps);
}

QString QVNewerDesignText(double aMajor, double aMinor)
{
  double major = 0, minor = 0;
  programVersion(major, minor);
  const QLocale locale = QLocale::c();
  return QStringLiteral("Version mismatch -- Quorvane version: ") + locale.toString(major, 'f', 1) +
         QLatin1Char('.') + locale.toString(minor, 'f', 3) +
         QStringLiteral(" is attempting to connect to a database created by Quorvane version ") +
         locale.toString(aMajor, 'f', 1) + QLatin1Char('.') + locale.toString(aMinor, 'f', 3);
}

QString QVSQLiteFileProblem(const QString &aFileName)
{
  const QFileInfo info(aFileName);
  if (!info.exists())
    return QStringLiteral("The database file \"%1\" does not exist.").arg(aFileName);
  if (info.isDir())
    return QStringLiteral("\"%1\" is a folder, not a database file: the Database Path names the database file "
                          "itself.")
        .arg(aFileName);
  if (!info.isFile())
    return QStringLiteral("\"%1\" is not a database file.").arg(aFileName);
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("The database file \"%1\" cannot be read: %2").arg(aFileName, file.errorString());
  const QByteArray header = file.read(16);
  file.close();
  if (info.size() == 0)
    return QStringLiteral("The database file \"%1\" is empty: it holds no database.").arg(aFileName);
  if (header != QByteArray("SQLite format 3", 16))
    return QStringLiteral("The file \"%1\" is not a database file, or it is damaged.").arg(aFileName);
  // The write bits too: the administrator's account passes every access
  // test, yet a file marked read-only is not to be written.
  constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (!info.isWritable() || !(info.permissions() & anyWrite) || !QFileInfo(info.absolutePath()).isWritable())
    return QStringLiteral("The database file \"%1\" is read-only: Quorvane must be able to write to the file and "
                          "its folder.")
        .arg(aFileName);

  // A read-only look at the catalogue: the engine's own word for a damaged
  // or locked file, and whether the tables are this system's.
  static QAtomicInt seq;
  const QString name = QStringLiteral("qv_sqlite_probe_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
  QString problem;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(aFileName);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
      problem = QStringLiteral("The database file \"%1\" cannot be opened: %2").arg(aFileName, errorText(db.lastError()));
    } else {
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = 'table'"))) {
        const QString error = errorText(q.lastError());
        const QString lower = error.toLower();
        if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
          problem = QStringLiteral("The database file \"%1\" is locked by another program.").arg(aFileName);
        else
          problem = QStringLiteral("The database file \"%1\" is damaged: %2").arg(aFileName, error);
      } else {
        bool any = false, ours = false;
        while (q.next()) {
          any = true;
          const QString table = q.value(0).toString();
          ours = ours || table == QLatin1String("QV_UTIL") || table == QLatin1String("UTIL");
        }
        if (!any)
          problem = QStringLiteral("The database file \"%1\" is empty: it holds no tables.").arg(aFileName);
        else if (!ours)
          problem = QStringLiteral("The database you are trying to open is not a Quorvane database.");
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return problem;
}

std::unique_ptr<TQVQuery> TQVADOConnection::MakeQuery()
{
  auto q = std::make_unique<TQVQuery>(this);
  q->SetCommandTimeout(TimeOut());
  return q;
}

std::unique_ptr<TQVDBAction> TQVADOConnection::MakeSQLAction()
{
  return std::make_unique<TQVDBAction>();
}

bool TQVADOConnection::ExecQVDBAction(TQVDBAction *QVDBAction)
{
  if (!QVDBAction)
    return false;
  QVDBAction->SetDataSet(MakeQuery());
  QVDBAction->BeforeExecute();
  TQVQuery *q = QVDBAction->DataSet();
  q->SetSQL(QVDBAction->SQLString);
  const bool ok = isSelect(QVDBAction->SQLString) ? q->Open() : q->ExecSQL();
  QVDBAction->ExecSuccess = ok;
  QVDBAction->ExecErrors = ok ? QString() : q->LastError();
  QVDBAction->ExecErrorCode = ok ? QString() : q->LastErrorCode();
  return ok;
}

std::unique_ptr<TQVDBAction> TQVADOConnection::ExecuteSQL(const QString &SQL)
{
  auto action = MakeSQLAction();
  action->SQLString = SQL;
  ExecQVDBAction(action.get());
  return action;
}

bool TQVADOConnection::ExecuteSQL(const QString &SQL, QString &Err)
{
  auto action = ExecuteSQL(SQL);
  if (!action->ExecSuccess)
    Err = action->ExecErrors;
  return action->ExecSuccess;
}

int TQVADOConnection::ExecuteScalarSQL(const QString &aSQL)
{
  auto action = ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->Active() || ds->FieldCount() != 1 || !ds->First())
    return 0;
  return ds->Field(0).AsInteger();
}

std::unique_ptr<TQVDBAction> TQVADOConnection::ExecuteBoundSQL(const QString &aSQL, const QVariantList &aValues)
{
  auto action = MakeSQLAction();
  action->SQLString = aSQL;
  action->SetDataSet(MakeQuery());
  TQVQuery *q = action->DataSet();
  q->SetSQL(aSQL);
  std::vector<QVariant> values(aValues.begin(), aValues.end());
  // A text goes in as the quoted literal would put it: without NULs, and
  // an empty one as an empty text, never as NULL.
  for (QVariant &value : values)
    if (value.typeId() == QMetaType::QString) {
      QString text = value.toString();
      text.remove(QChar(0));
      value = text.isNull() ? QStringLiteral("") : text;
    }
  q->SetBindValues(std::move(values));
  const bool ok = isSelect(aSQL) ? q->Open() : q->ExecSQL();
  action->ExecSuccess = ok;
  action->ExecErrors = ok ? QString() : q->LastError();
  action->ExecErrorCode = ok ? QString() : q->LastErrorCode();
  return action;
}

bool TQVADOConnection::ExecuteBoundSQL(const QString &aSQL, const QVariantList &aValues, QString &aErr)
{
  auto action = ExecuteBoundSQL(aSQL, aValues);
  if (!action->ExecSuccess)
    aErr = action->ExecErrors;
  return action->ExecSuccess;
}

int TQVADOConnection::ExecuteScalarBoundSQL(const QString &aSQL, const QVariantList &aValues)
{
  auto action = ExecuteBoundSQL(aSQL, aValues);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->Active() || ds->FieldCount() != 1 || !ds->First())
    return 0;
  return ds->Field(0).AsInteger();
}

QString TQVADOConnection::FindFieldByField(const QString &TableName, const QString &SearchField,
                                           const QString &SearchValue, const QString &RequestedField)
{
  if (!Connected())
    return {};
  QString quoted = SearchValue;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  auto action = ExecuteSQL(QStringLiteral("SELECT ") + RequestedField + QStringLiteral(" FROM ") + TableName +
                           QStringLiteral(" WHERE ") + SearchField + QStringLiteral(" = '") + quoted +
                           QLatin1Char('\''));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return {};
  return ds->Field(0).AsString();
}

bool TQVADOConnection::killedAfter(const QString &aStatement)
{
  if (!fKillHook || fKilled)
    return fKilled;
  const QString head = aStatement.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
  if (head == QLatin1String("SAVEPOINT") || head == QLatin1String("RELEASE") ||
      aStatement.trimmed().startsWith(QLatin1String("ROLLBACK TO"), Qt::CaseInsensitive))
    return false;
  if (!fKillHook(aStatement))
    return false;
  // A dead client's transaction is rolled back by the engine.
  if (fTransLevel > 0)
    endTransaction(false);
  fTransLevel = 0;
  fParts.clear();
  fRollbackOnly = false;
  fKilled = true;
  return true;
}

bool TQVADOConnection::mayHold(bool aWithRows, const QString &aSQL) const
{
  return fHoldRowWrites && fCanHoldRowWrites && !aWithRows && fTransLevel > 0 && fParts.empty() && !fKilled &&
         isInsert(aSQL);
}

void TQVADOConnection::holdRowWrite(const QString &aText, const std::vector<QVariant> &aValues,
                                    const QString &aHookText)
{
  fHeld.push_back({aText, aValues, aHookText});
}

void TQVADOConnection::dropHeld()
{
  fHeld.clear();
  fHeldError.clear();
}

bool TQVADOConnection::sendHeld(QString &aError)
{
  if (!fHeldError.isEmpty()) {
    aError = fHeldError;
    return false;
  }
  if (fHeld.empty())
    return true;
  std::vector<THeldWrite> held;
  held.swap(fHeld);
  QStringList texts;
  std::vector<QVariant> values;
  for (const THeldWrite &h : held) {
    texts << h.Text;
    values.insert(values.end(), h.Values.begin(), h.Values.end());
  }
  std::vector<int> rows;
  ++fHeldSends;
  fHeldSent += held.size();
  TQVODBCStatements::TOutcome out = fODBCStatements->RunTogether(fDB, texts, values, rows);
  if (!out.Handled) {
    // The driver took the joined text for no statement: each goes alone.
    rows.clear();
    out.Success = true;
    fHeldSends += held.size() - 1;
    for (const THeldWrite &h : held) {
      const TQVODBCStatements::TOutcome one = fODBCStatements->Run(fDB, h.Text, h.Values);
      if (!one.Success) {
        out = one;
        break;
      }
      rows.push_back(one.RowsAffected);
    }
  }
  QString error;
  if (!out.Success) {
    error = out.Error.isEmpty() ? QStringLiteral("The rows held back to be written together were not written.")
                                : out.Error;
  } else {
    for (size_t i = 0; i < held.size(); ++i)
      if (i >= rows.size() || rows[i] != 1) {
        error = QStringLiteral("A row written together with others was not written (%1 rows changed): %2")
                    .arg(i < rows.size() ? rows[i] : -1)
                    .arg(held[i].Text);
        break;
      }
  }
  if (!error.isEmpty()) {
    fHeldError = error;
    aError = error;
    return false;
  }
  for (const THeldWrite &h : held)
    if (killedAfter(h.HookText.isEmpty() ? h.Text : h.HookText)) {
      aError = QStringLiteral("The program was stopped.");
      return false;
    }
  return true;
}

void TQVADOConnection::SetHoldRowWrites(bool aValue)
{
  if (!aValue) {
    QString error;
    sendHeld(error);
  }
  fHoldRowWrites = aValue;
}

bool TQVADOConnection::SendHeldRowWrites()
{
  QString error;
  return sendHeld(error);
}

bool TQVADOConnection::BeginTrans()
{
  if (!Connected() || fKilled)
    return false;
  if (fTransLevel == 0) {
    ++fStatementCount;
    const bool begun = fBeginStatement.isEmpty() ? fDB.transaction() : QSqlQuery(fDB).exec(fBeginStatement);
    if (!begun)
      return false;
    fRollbackOnly = false;
    fTransConflict = false;
    ++fTransSerial;
  }
  ++fTransLevel;
  return true;
}

bool TQVADOConnection::endTransaction(bool aCommit)
{
  // A commit writes the held rows first; one the engine refused (now or
  // before) takes the whole transaction back, as it would have failed at
  // its own turn.
  QString heldError;
  if (aCommit && !sendHeld(heldError)) {
    if (!fKilled)
      endTransaction(false);
    return false;
  }
  dropHeld();
  fParts.clear();
  if (!aCommit && fKeySource)
    fKeySource->RolledBack();
  ++fStatementCount;
  if (fBeginStatement.isEmpty())
    return aCommit ? fDB.commit() : fDB.rollback();
  // The transaction was opened by statement, so the driver does not know
  // of it: it is ended the same way.
  QSqlQuery q(fDB);
  if (q.exec(aCommit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
    return true;
  // A commit that failed leaves the transaction open; it must not stay so.
  if (aCommit)
    QSqlQuery(fDB).exec(QStringLiteral("ROLLBACK"));
  return false;
}

bool TQVADOConnection::CommitTrans()
{
  if (fTransLevel <= 0)
    return false;
  if (--fTransLevel > 0)
    return !fRollbackOnly;
  if (fRollbackOnly) {
    endTransaction(false);
    fRollbackOnly = false;
    return false;
  }
  return endTransaction(true);
}

bool TQVADOConnection::RollbackTrans()
{
  if (fTransLevel <= 0)
    return false;
  if (--fTransLevel > 0) {
    fRollbackOnly = true;
    return true;
  }
  fRollbackOnly = false;
  return endTransaction(false);
}

int TQVADOConnection::KeyHint(const QString &aTable) const
{
  return fKeyHints.value(aTable.toUpper(), -1);
}

void TQVADOConnection::SetKeyHint(const QString &aTable, int aKey)
{
  fKeyHints.insert(aTable.toUpper(), aKey);
}

int TQVADOConnection::NewKey(const QString &aTable, QString &aError)
{
  if (!Connected())
    return 0;
  if (!fKeySource)
    fKeySource = std::make_unique<TQVKeySource>(*this);
  return fKeySource->Next(aTable, aError);
}

void TQVADOConnection::KeyTaken(const QString &aTable, const QString &aKeyColumn, int aKey)
{
  ++fKeyCollisions;
  if (fKeySource)
    fKeySource->Taken(aTable, aKeyColumn, aKey);
}

bool TQVADOConnection::TransactionMoment(double &aValue) const
{
  if (fTransLevel <= 0 || fTransMomentSerial != fTransSerial)
    return false;
  aValue = fTransMoment;
  return true;
}

void TQVADOConnection::SetTransactionMoment(double aValue)
{
  if (fTransLevel <= 0)
    return;
  fTransMoment = aValue;
  fTransMomentSerial = fTransSerial;
}

qint64 TQVADOConnection::ClockOffsetAge() const
{
  return fClockOffsetTimer.isValid() ? fClockOffsetTimer.elapsed() : -1;
}

void TQVADOConnection::SetClockOffset(double aDays)
{
  fClockOffset = aDays;
  fClockOffsetTimer.start();
}

bool TQVADOConnection::UpdateStatistics()
{
  if (ProviderType() != ptSQLite)
    return true;
  QString err;
  return ExecuteSQL(QStringLiteral("PRAGMA analysis_limit = 1000"), err) && ExecuteSQL(QStringLiteral("ANALYZE"), err);
}

bool TQVADOConnection::UpdateStatistics(const QStringList &aTables)
{
  if (aTables.isEmpty() || InTransaction())
    return false;
  QString err;
  switch (ProviderType()) {
  case ptSQLite: {
    bool all = ExecuteSQL(QStringLiteral("PRAGMA analysis_limit = 1000"), err);
    for (const QString &t : aTables)
      all = ExecuteSQL(QStringLiteral("ANALYZE ") + t, err) && all;
    return all;
  }
  case ptPostgreSQL:
    return ExecuteSQL(QStringLiteral("ANALYZE ") + aTables.join(QStringLiteral(", ")), err);
  case ptMySQL:
    return ExecuteSQL(QStringLiteral("ANALYZE TABLE ") + aTables.join(QStringLiteral(", ")), err);
  default:
    return true;
  }
}

qint64 TQVADOConnection::StatisticsRows(const QString &aTable)
{
  // Read straight from the engine's catalogue: a look at what the engine
  // knows, not a statement of the work under way.
  QString sql;
  switch (ProviderType()) {
  case ptSQLite:
    // The first figure of an index's entry is the table's rows.
    sql = QStringLiteral("SELECT MAX(CAST(stat AS INTEGER)) FROM sqlite_stat1 WHERE tbl = ? COLLATE NOCASE");
    break;
  case ptPostgreSQL:
    sql = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)");
    break;
  case ptMySQL:
    sql = QStringLiteral("SELECT TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                         "TABLE_NAME = ?");
    break;
  default:
    return -1;
  }
  if (!Connected())
    return -1;
  QSqlQuery q(fDB);
  ++fStatementCount;
  if (!q.prepare(sql))
    return -1;
  q.addBindValue(aTable);
  if (!q.exec() || !q.next() || q.value(0).isNull())
    return -1;
  // PostgreSQL says -1 for a table never analysed. It plans such a table
  // from its size on disk at the moment, and a session keeps some plans
  // made then (its foreign-key checks' among them) until statistics come:
  // made on a nearly empty table, they read all of it at every row once
  // it has grown. Counted as none, it has them taken as it grows.
  const qint64 rows = q.value(0).toLongLong();
  if (rows < 0)
    return ProviderType() == ptPostgreSQL ? 0 : -1;
  return rows;
}

bool TQVADOConnection::BeginPart()
{
  if (fTransLevel <= 0 || fKilled)
    return false;
  const QString sp = QStringLiteral("qv_part_%1").arg(++fSavepointSeq);
  QString err;
  if (!ExecuteSQL(QStringLiteral("SAVEPOINT ") + sp, err))
    return false;
  fParts.push_back({sp, fTransLevel, fRollbackOnly, fTransSerial});
  return true;
}

TQVADOConnection::TPartEnd TQVADOConnection::EndPart(bool aKeep)
{
  if (fParts.empty())
    return TPartEnd::Lost;
  const TPart part = fParts.back();
  fParts.pop_back();
  // The transaction the piece began in is gone: ended under it, killed, or
  // ended by the engine.
  if (fKilled || fTransLevel != part.Level || fTransSerial != part.Serial)
    return TPartEnd::Lost;
  QString err;
  if (aKeep && !fRollbackOnly && !fTransConflict)
    return ExecuteSQL(QStringLiteral("RELEASE SAVEPOINT ") + part.Savepoint, err) ? TPartEnd::Kept : TPartEnd::Lost;
  if (!ExecuteSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + part.Savepoint, err))
    return TPartEnd::Lost;
  ExecuteSQL(QStringLiteral("RELEASE SAVEPOINT ") + part.Savepoint, err);
  // What doomed the piece is undone with it.
  fRollbackOnly = part.RollbackOnly;
  fTransConflict = false;
  return TPartEnd::Undone;
}

bool TQVADOConnection::BeginBulkWrite()
{
  if (fInBulkWrite || InTransaction() || fKilled)
    return false;
  fInBulkWrite = true;
  bool all = true;
  // Session settings, not writes: no kill point of a test's hook.
  for (const QString &stmt : std::as_const(fBulkWriteBegin)) {
    ++fStatementCount;
    all = QSqlQuery(fDB).exec(stmt) && all;
  }
  return all;
}

void TQVADOConnection::EndBulkWrite()
{
  if (!fInBulkWrite)
    return;
  fInBulkWrite = false;
  if (InTransaction() || fKilled)
    return;
  for (const QString &stmt : std::as_const(fBulkWriteEnd)) {
    ++fStatementCount;
    QSqlQuery(fDB).exec(stmt);
  }
  // The settings put the engine's own checkpoints back.
  if (fSQLiteWriteAid)
    fSQLiteWriteAid->Install();
}

std::unique_ptr<TQVDBAction> TQVADOConnection::ExecuteSQLRetryable(const QString &SQL)
{
  return underSavepoint(SQL, [this, &SQL] { return ExecuteSQL(SQL); });
}

std::unique_ptr<TQVDBAction> TQVADOConnection::ExecuteBoundSQLRetryable(const QString &aSQL,
                                                                        const QVariantList &aValues)
{
  return underSavepoint(aSQL, [&] { return ExecuteBoundSQL(aSQL, aValues); });
}

std::unique_ptr<TQVDBAction> TQVADOConnection::underSavepoint(const QString &SQL,
                                                              const std::function<std::unique_ptr<TQVDBAction>()> &aRun)
{
  if (!InTransaction() || !fFailedStatementAborts)
    return aRun();
  const QString sp = QStringLiteral("qv_sp_%1").arg(++fSavepointSeq);
  QString err;
  if (!ExecuteSQL(QStringLiteral("SAVEPOINT ") + sp, err)) {
    auto failed = MakeSQLAction();
    failed->SQLString = SQL;
    failed->ExecErrors = err;
    return failed;
  }
  auto action = aRun();
  if (action->ExecSuccess)
    ExecuteSQL(QStringLiteral("RELEASE SAVEPOINT ") + sp, err);
  else
    ExecuteSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp, err);
  return action;
}

bool TQVADOConnection::ExecQueryRetryable(TQVQuery &aQuery)
{
  if (!InTransaction() || !fFailedStatementAborts)
    return aQuery.ExecSQL();
  const QString sp = QStringLiteral("qv_sp_%1").arg(++fSavepointSeq);
  QString err;
  if (!ExecuteSQL(QStringLiteral("SAVEPOINT ") + sp, err))
    return aQuery.ExecSQL();
  const bool ok = aQuery.ExecSQL();
  if (ok)
    ExecuteSQL(QStringLiteral("RELEASE SAVEPOINT ") + sp, err);
  else
    ExecuteSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp, err);
  return ok;
}
