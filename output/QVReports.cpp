/*
 * Runs stored reports and manages their folders, items and dictionary. Setup opens a second,
 * read-only connection and collects the property keys the user may read; folders, templates,
 * dictionary and report data are read through that connection, while changes to the report tables
 * and script commands use the data filler's. RunReport lets the template's script run first, then
 * prepares and opens the statement and builds the layout from the fetched rows. Setup has to
 * succeed before a report runs, and a key list set through SetKeyList applies to the statements
 * prepared after it.
 */
#include "QVReports.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVLDAPCon.h"
#include "QVLogs.h"
#include "Records.h"
#include "QVPropertyDef.h"
#include "QVReportSQL.h"
#include "QVSecurity.h"

#include <QRegularExpression>

namespace {

// Makes the host's connection refuse every change, whatever a statement
// that passed the checks might try.
QString readOnlyStatement(TADOProviderType aProvider)
{
  // Each statement is a session setting and so binds just the connection it runs on. A provider
  // not listed gets an empty string, which Setup treats as a refusal.
  switch (aProvider) {
  case ptSQLite:
    return QStringLiteral("PRAGMA query_only = 1");
  case ptPostgreSQL:
    return QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  case ptMySQL:
    return QStringLiteral("SET SESSION TRANSACTION READ ONLY");
  default:
    return {};
  }
}

const QRegularExpression &propertyViewName()
{
  // The second group is the property's key: "QV_PROPERTY_7" gives "7" and "QV_OPP_PROPERTY_12"
  // gives "12". The anchors keep out names that merely contain such a part.
  static const QRegularExpression re(QStringLiteral("^QV_(OPP_)?PROPERTY_([0-9]+)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

QString templateText(const QVariant &aValue)
{
  // A blob column gives bytes, a text column text.
  return aValue.typeId() == QMetaType::QByteArray ? QString::fromUtf8(aValue.toByteArray()) : aValue.toString();
}

} // namespace

TfrmQVReports::TfrmQVReports(TQVDBDataFiller *aDataFiller)
    : fDataFiller(aDataFiller), fProviderType(ptUnknownProvider)
{
}

TfrmQVReports::~TfrmQVReports() = default;

QString TfrmQVReports::ConnectFailedText(const QString &aError)
{
  return tr("Report Engine was unable to connect to the database: ") + aError;
}

QString TfrmQVReports::NoPrintRightText(const QString &aDN)
{
  return tr("The current user, \"%1\" has not been given access to print.  Please contact your Quorvane "
            "Administrator to obtain access to print.")
      .arg(aDN);
}

bool TfrmQVReports::Setup(QString &aError)
{
  TQVADOConnection *source = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!source || !source->Connected()) {
    aError = ConnectFailedText(tr("no database is open."));
    return false;
  }
  fProviderType = source->ProviderType();
  // The host gets a connection of its own from the same connection string, as the read-only mode
  // set below would otherwise block the data filler's writes.
  fDBCon = std::make_unique<TQVADOConnection>();
  *fDBCon->DBConStr() = *source->DBConStr();
  fDBCon->SetConnected(true);
  if (!fDBCon->Connected() || !fDBCon->ConnectErrors.isEmpty()) {
    aError = ConnectFailedText(fDBCon->ConnectErrors.isEmpty() ? tr("the connection failed.") : fDBCon->ConnectErrors);
    // Dropping the connection makes OpenReportSQL report an unconnected host rather than use one
    // that failed.
    fDBCon.reset();
    return false;
  }
  const QString readOnly = readOnlyStatement(fProviderType);
  QString error;
  // An empty statement is not executed; a database that cannot be made read-only gets no reports
  // at all.
  if (readOnly.isEmpty() || !fDBCon->ExecuteSQL(readOnly, error)) {
    aError = ConnectFailedText(readOnly.isEmpty() ? tr("reports cannot run read-only on this kind of database.")
                                                  : error);
    fDBCon.reset();
    return false;
  }
  fSecured = fDataFiller->Security();
  fReadablePropKeys.clear();
  auto defs = std::make_shared<TQVPropDefsList>();
  // The keys gathered here filter the lists of DictionaryTables and DictionaryFields, and
  // PrepareStatement has statements checked against them.
  fDataFiller->FillPropDefList(defs.get());
  for (int i = 0; i < defs->Count(); ++i) {
    TQVPropDef *def = defs->GetPropDef(i);
    if (def && TQVSecurity::GetRead(def->Rights()))
      fReadablePropKeys.insert(def->DBKey());
  }
  return true;
}

bool TfrmQVReports::SetKeyList(const QString &aKeys, TKLMode aMode, QString &aError)
{
  // The mode is stored and the old keys are dropped before parsing, so a failed parse cannot leave
  // an earlier run's keys in force. With klNone the key text is not looked at.
  fKeyListMode = aMode;
  fKeyList.clear();
  if (aMode == klNone)
    return true;
  return TQVReportSQL::ParseKeyList(aKeys, fKeyList, aError);
}

bool TfrmQVReports::CheckPrintRight(QString &aMessage)
{
  TQVRootER *rights = fDataFiller ? fDataFiller->RootER() : nullptr;
  // The user's printing right decides when there is a rights object; without one, security being
  // on means no and security being off means yes.
  const bool allowed = rights ? rights->GenFeatureER()->Printing() : !(fDataFiller && fDataFiller->Security());
  if (allowed)
    return true;
  TQVLDAPCon *ldap = fDataFiller ? fDataFiller->QVLDAPCon() : nullptr;
  const QString dn = ldap ? ldap->LDAPDN() : QString();
  aMessage = NoPrintRightText(dn);
  TQVSecurityLog log;
  log.WriteLogEntry(QVRecords().CurrentDBName, dn, QStringLiteral("GENFEATURES"), tr("User tried to print a report"),
                    -1, rights ? rights->GenFeatureER()->Rights() : 0);
  return false;
}

// Runs one changing statement with its values bound to the question marks in list order, so names
// holding quotes need no escaping. The data filler must be set.
bool TfrmQVReports::exec(const QString &aSQL, const QVariantList &aValues, QString &aError)
{
  // Changes to the report tables go through the data filler's connection:
  // the host's own reads only.
  TQVQuery query(fDataFiller->DBConnection());
  query.SetSQL(aSQL);
  for (const QVariant &v : aValues)
    query.AddBindValue(v);
  if (!query.ExecSQL()) {
    aError = query.LastError();
    return false;
  }
  return true;
}

bool TfrmQVReports::Folders(QList<TFolder> &aFolders, QString &aError)
{
  aFolders.clear();
  TQVQuery query(fDBCon.get());
  // Folders come as a flat list with their parents' keys; the key in the sort order keeps folders
  // of the same name in a stable order.
  query.SetSQL(QStringLiteral("SELECT FO_FOLDERID, FO_FOLDERNAME, FO_PARENTID FROM ") + ReportTableNames().Folder +
               QStringLiteral(" ORDER BY FO_FOLDERNAME, FO_FOLDERID"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aFolders << TFolder{query.Field(0).AsInteger(), query.Field(1).AsString(), query.Field(2).AsInteger()};
  return true;
}

bool TfrmQVReports::Items(int aFolderKey, QList<TItem> &aItems, QString &aError)
{
  aItems.clear();
  TQVQuery query(fDBCon.get());
  // Only report items without a deletion mark are listed. The folder key is an int, so it can
  // stand in the text without quoting.
  query.SetSQL(QStringLiteral("SELECT IT_ITEMID, IT_FOLDERID, IT_ITEMNAME, IT_MODIFIED FROM ") +
               ReportTableNames().Item + QStringLiteral(" WHERE IT_FOLDERID = ") + QString::number(aFolderKey) +
               QStringLiteral(" AND IT_ITEMTYPE = ") + QString::number(ItemTypeReport) +
               QStringLiteral(" AND IT_DELETED IS NULL ORDER BY IT_ITEMNAME, IT_ITEMID"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aItems << TItem{query.Field(0).AsInteger(), query.Field(1).AsInteger(), query.Field(2).AsString(),
                    query.Field(3).AsFloat()};
  return true;
}

bool TfrmQVReports::AddFolder(const QString &aName, int aParentKey, QString &aError)
{
  // Names are cut to 50 characters here and in the other methods that store one, so folders and
  // items follow the same limit.
  return exec(QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                  QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES (?, ?)"),
              {aName.left(50), aParentKey}, aError);
}

bool TfrmQVReports::RenameFolder(int aKey, const QString &aName, QString &aError)
{
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Folder +
                  QStringLiteral(" SET FO_FOLDERNAME = ? WHERE FO_FOLDERID = ?"),
              {aName.left(50), aKey}, aError);
}

bool TfrmQVReports::DeleteFolder(int aKey, QString &aError)
{
  TQVQuery query(fDBCon.get());
  // Adds the folder's items and subfolders into one number: 2 items and 1 subfolder give 3 and
  // refuse the deletion. The rows are counted without the filters that Items uses, so one with
  // IT_DELETED set also holds the folder.
  query.SetSQL(QStringLiteral("SELECT (SELECT COUNT(*) FROM ") + ReportTableNames().Item +
               QStringLiteral(" WHERE IT_FOLDERID = ") + QString::number(aKey) +
               QStringLiteral(") + (SELECT COUNT(*) FROM ") + ReportTableNames().Folder +
               QStringLiteral(" WHERE FO_PARENTID = ") + QString::number(aKey) + QLatin1Char(')'));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  query.First();
  if (query.Field(0).AsInteger() > 0) {
    aError = tr("The folder is not empty: delete or move its reports and folders first.");
    return false;
  }
  return exec(QStringLiteral("DELETE FROM ") + ReportTableNames().Folder + QStringLiteral(" WHERE FO_FOLDERID = ?"),
              {aKey}, aError);
}

int TfrmQVReports::AddItem(int aFolderKey, const QString &aName, const TQVReportTemplate &aTemplate, QString &aError)
{
  const QString xml = aTemplate.ToXml();
  const double modified = QVDateTime::Now();
  // IT_DELETED is bound as a null of type double, since Items lists only rows where it is null.
  // IT_ITEMSIZE is the length of the XML in QString units, not in bytes.
  if (!exec(QStringLiteral("INSERT INTO ") + ReportTableNames().Item +
                QStringLiteral(" (IT_FOLDERID, IT_ITEMNAME, IT_ITEMSIZE, IT_ITEMTYPE, IT_MODIFIED, IT_DELETED, "
                               "IT_TEMPLATE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {aFolderKey, aName.left(50), int(xml.size()), ItemTypeReport, modified,
             QVariant(QMetaType::fromType<double>()), xml},
            aError))
    return -1;
  // The new key is read back over the connection that made the insert. Items of the same name in
  // the folder are told apart by taking the highest key.
  TQVQuery query(fDataFiller->DBConnection());
  query.SetSQL(QStringLiteral("SELECT MAX(IT_ITEMID) FROM ") + ReportTableNames().Item +
               QStringLiteral(" WHERE IT_FOLDERID = ? AND IT_ITEMNAME = ?"));
  query.AddBindValue(aFolderKey);
  // Cut the same way as in the insert; the full text of a longer name would not match the stored
  // one.
  query.AddBindValue(aName.left(50));
  if (!query.Open() || !query.First()) {
    aError = query.LastError();
    return -1;
  }
  return query.Field(0).AsInteger();
}

bool TfrmQVReports::RenameItem(int aKey, const QString &aName, QString &aError)
{
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Item +
                  QStringLiteral(" SET IT_ITEMNAME = ? WHERE IT_ITEMID = ?"),
              {aName.left(50), aKey}, aError);
}

bool TfrmQVReports::DeleteItem(int aKey, QString &aError)
{
  return exec(QStringLiteral("DELETE FROM ") + ReportTableNames().Item + QStringLiteral(" WHERE IT_ITEMID = ?"),
              {aKey}, aError);
}

bool TfrmQVReports::LoadTemplate(int aItemKey, TQVReportTemplate &aTemplate, QString &aError)
{
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT IT_TEMPLATE, IT_ITEMNAME FROM ") + ReportTableNames().Item +
               QStringLiteral(" WHERE IT_ITEMID = ") + QString::number(aItemKey));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  if (!query.First()) {
    aError = tr("The report no longer exists.");
    return false;
  }
  const QString text = templateText(query.Field(0).AsVariant());
  // An item without a stored template opens as a default one titled with the item's name, instead
  // of going to the XML reader as empty text.
  if (text.trimmed().isEmpty()) {
    aTemplate = TQVReportTemplate();
    aTemplate.Title = query.Field(1).AsString();
    return true;
  }
  return TQVReportTemplate::FromXml(text, aTemplate, aError);
}

bool TfrmQVReports::SaveTemplate(int aItemKey, const TQVReportTemplate &aTemplate, QString &aError)
{
  const QString xml = aTemplate.ToXml();
  // Size and modification time change along with the template, so that Items gives the time of the
  // last save.
  return exec(QStringLiteral("UPDATE ") + ReportTableNames().Item +
                  QStringLiteral(" SET IT_TEMPLATE = ?, IT_ITEMSIZE = ?, IT_MODIFIED = ? WHERE IT_ITEMID = ?"),
              {xml, int(xml.size()), double(QVDateTime::Now()), aItemKey}, aError);
}

bool TfrmQVReports::DictionaryTables(QList<TDictTable> &aTables, QString &aError)
{
  aTables.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT TA_TABLENAME, TA_TABLEALIAS FROM ") + ReportTableNames().Table +
               QStringLiteral(" ORDER BY TA_TABLEALIAS"));
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next()) {
    const QString name = query.Field(0).AsString();
    // A property's views are offered only to users who may read it.
    const QRegularExpressionMatch m = propertyViewName().match(name);
    if (m.hasMatch() && !fReadablePropKeys.contains(m.captured(2).toInt()))
      continue;
    aTables << TDictTable{name, query.Field(1).AsString()};
  }
  return true;
}

bool TfrmQVReports::DictionaryFields(const QString &aTable, QList<TDictField> &aFields, QString &aError)
{
  aFields.clear();
  const QRegularExpressionMatch m = propertyViewName().match(aTable);
  // A property the user may not read gives an empty list and success, in line with
  // DictionaryTables, which leaves its views out.
  if (m.hasMatch() && !fReadablePropKeys.contains(m.captured(2).toInt()))
    return true;
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE, FE_SELECTABLE, "
                              "FE_SORTABLE FROM ") +
               ReportTableNames().Field + QStringLiteral(" WHERE FE_TABLENAME = ? ORDER BY FE_FIELDALIAS"));
  query.AddBindValue(aTable);
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  // Only an exact "F" switches a flag off; other text, such as "T" or "f", counts as true.
  for (query.First(); !query.Eof(); query.Next())
    aFields << TDictField{query.Field(0).AsString(), query.Field(1).AsString(), query.Field(2).AsString(),
                          query.Field(3).AsString(), query.Field(4).AsString() != QLatin1String("F"),
                          query.Field(5).AsString() != QLatin1String("F")};
  return true;
}

bool TfrmQVReports::DictionaryJoins(QList<TQVReportQueryJoin> &aJoins, QString &aError)
{
  aJoins.clear();
  TQVQuery query(fDBCon.get());
  query.SetSQL(QStringLiteral("SELECT JO_TABLENAME1, JO_TABLENAME2, JO_JOINTYPE, JO_FIELDNAMES1, JO_OPERATORS, "
                              "JO_FIELDNAMES2 FROM ") +
               ReportTableNames().Join);
  if (!query.Open()) {
    aError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aJoins << TQVReportQueryJoin{query.Field(0).AsString(), query.Field(1).AsString(), query.Field(2).AsString(),
                                 query.Field(3).AsString(), query.Field(4).AsString(), query.Field(5).AsString()};
  return true;
}

QString TfrmQVReports::PrepareStatement(const QString &aSQL, bool aMainStatement, QString &aError)
{
  QString sql = aSQL;
  // The script's replacement stands in for the main statement once; clearing the flag leaves a
  // later statement its own text.
  if (aMainStatement && fReplacementPending) {
    fReplacementPending = false;
    sql = fReplacementSQL;
  }
  // The check comes after the swap, so a statement from the script passes the same test as the
  // template's. The key limit and row conditions are added afterwards, to a statement already
  // accepted.
  aError = TQVReportSQL::RefusalOfReportSQL(sql, fReadablePropKeys);
  if (!aError.isEmpty())
    return {};
  sql = TQVReportSQL::ApplyKeyLimit(sql, fKeyList, fKeyListMode);
  if (fSecured) {
    TQVDBDataFiller *filler = fDataFiller;
    sql = TQVReportSQL::ApplyRowSecurity(sql, [filler](const QString &aKeyColumn) {
      QString condition = filler->ContactSecurityCondition(aKeyColumn).trimmed();
      // The condition may come with a leading "AND ", which has no place here: "AND X = 5" loses
      // its first four characters and becomes "X = 5".
      if (condition.startsWith(QLatin1String("AND "), Qt::CaseInsensitive))
        condition = condition.mid(4);
      // A condition that cannot be made lets nothing through.
      return condition.isEmpty() ? QStringLiteral("1 = 0") : condition;
    });
  }
  return sql;
}

bool TfrmQVReports::OpenReportSQL(const QString &aSQL, bool aMainStatement, TQVReportData &aData, QString &aError)
{
  // Emptied first, so a failure does not leave the rows of an earlier statement.
  aData = TQVReportData();
  if (!fDBCon) {
    aError = ConnectFailedText(tr("the report host is not connected."));
    return false;
  }
  const QString sql = PrepareStatement(aSQL, aMainStatement, aError);
  if (sql.isEmpty())
    return false;
  TQVQuery query(fDBCon.get());
  query.SetSQL(sql);
  query.SetCommandTimeout(300);
  if (!query.Open()) {
    aError = tr("The report's data could not be read: %1").arg(query.LastError());
    return false;
  }
  aData.Fields = query.FieldNames();
  const int fields = query.FieldCount();
  aData.Rows.reserve(query.RecordCount());
  // The rows are copied into aData, so the layout can work after the query is gone.
  for (query.First(); !query.Eof(); query.Next()) {
    QVariantList row;
    row.reserve(fields);
    for (int i = 0; i < fields; ++i)
      row << query.Field(i).AsVariant();
    aData.Rows.push_back(std::move(row));
  }
  return true;
}

std::unique_ptr<TfrmQVReports::TRun> TfrmQVReports::RunReport(const TQVReportTemplate &aTemplate,
                                                              IQVReportPrompts *aPrompts, QString &aError,
                                                              const TQVReportLayout::TProgress &aProgress)
{
  // Whatever the script asked to run instead ends with this run.
  struct TDrop
  {
    TfrmQVReports *Host;
    // The destructor runs on each way out, early returns included, so a replacement does not reach
    // the next report.
    ~TDrop()
    {
      Host->fReplacementPending = false;
      Host->fReplacementSQL.clear();
    }
  } drop{this};
  fReplacementPending = false;
  fReplacementSQL.clear();

  auto run = std::make_unique<TRun>();
  run->Template = aTemplate;
  TQVReportScriptHost host;
  host.Prompts = aPrompts;
  host.DoCmd = [this](const QString &aSQL) { return DoCmd(aSQL); };
  // Only notes the statement; it is opened after the script has ended, and the last call wins.
  host.ModReportSQL = [this](const QString &aSQL) {
    fReplacementSQL = aSQL;
    fReplacementPending = true;
  };
  TQVReportScript script(host, aTemplate.Title);
  script.SetTimeLimitMs(fScriptTimeLimitMs);
  // The script goes first because it can change the title, the statement and the variables handed
  // to the layout.
  if (!script.Run(aTemplate.Script, aError))
    return nullptr;
  run->Template.Title = script.Title();

  TQVReportData data;
  const QString statement = aTemplate.Query.Statement();
  // A template without a statement is accepted when the script has supplied one.
  if (statement.trimmed().isEmpty() && !fReplacementPending) {
    aError = tr("The report has no query: choose its tables and fields or write its statement in the designer.");
    return nullptr;
  }
  if (!OpenReportSQL(statement, true, data, aError))
    return nullptr;
  // Uses the run's copy of the template, whose title the script may have changed; the caller's
  // template stays as it was.
  run->Layout = std::make_unique<TQVReportLayout>(run->Template, script.Variables());
  if (!run->Layout->Build(data, aProgress)) {
    aError = tr("The report was stopped.");
    return nullptr;
  }
  return run;
}

// Serves the script's commands: a refused one is shown to the user and gives false. The others run
// on the data filler's connection, because the host's own refuses changes. A database error also
// comes back as plain false.
bool TfrmQVReports::DoCmd(const QString &aSQL)
{
  const QString refusal = TQVReportSQL::RefusalOfCommand(aSQL);
  if (!refusal.isEmpty()) {
    QVMessageDlg(refusal, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  TQVADOConnection *con = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  QString error;
  return con && con->ExecuteSQL(aSQL, error);
}
