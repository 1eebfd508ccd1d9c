/*
 * Answers questions about contacts, groups and saved filters for one database connection, runs the
 * rename and delete dialogs of groups and filters, and fills the main grid. Fixed or builder-made
 * SQL goes out through small shared runners: runLookup reads one row, while emailList, runKeyList,
 * addPairs and QVForEachRow walk whole results. Statements that must respect row security take
 * their user and group keys from fDataFiller and their switch from rowSecurity(). Failed
 * single-value and e-mail queries are logged and leave a default or an empty result, whereas key
 * lists, renames and grid views report through tellError. Methods taking a name resolve it to a
 * key first and leave the work to their ByKey partner.
 */
#include "CU.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"

#include <QCoreApplication>
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGridModel.h"
#include "QVGroupManager.h"
#include "QVContactManager.h"
#include "QVLogs.h"
#include "QVSQL.h"
#include "QVSavedFilterSQL.h"
#include "QVSecurity.h"
#include "internal/QVDatamodRows_p.h"
#include "Records.h"

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString num(int aValue)
{
  return QString::number(aValue);
}

// Keys of a caller's list that read as numbers, as SQL text.
QString keyText(const QStringList &aKeys)
{
  // CheckedKeys keeps the text numeric, so it can stand inside "in (...)" without quoting: "12"
  // and "15" become "12,15". When no key passes, the result is empty; callers must test for that,
  // because "in ()" is not a valid condition.
  return TQVSQL::CheckedKeys(aKeys).join(QLatin1Char(','));
}

// The group of a list by its name: the very name first, since a public
// "OPS" and a user's private "ops" may stand side by side; otherwise the
// one group whose name differs in letter case only, none when several do.
TQVGroup *visibleGroupByName(const TQVGroupList &aList, const QString &aName)
{
  if (auto *exact = static_cast<TQVGroup *>(aList.ItemByDescription(aName)))
    return exact;
  TQVGroup *found = nullptr;
  for (int i = 0; i < aList.Count(); ++i) {
    TQVGroup *group = aList.GetGroup(i);
    // Entries that are null are passed over. With "Ops" and "OPS" in the list, asking for "ops"
    // matches both here and ends in nullptr, so a rename or deletion cannot land on a guessed
    // group.
    if (group && group->Description().compare(aName, Qt::CaseInsensitive) == 0) {
      if (found)
        return nullptr;
      found = group;
    }
  }
  return found;
}

} // namespace

bool TQVDatamod::rowSecurity()
{
  // A true result also proves that the connection exists, which is why the callers dereference
  // DBConnection() inside their rowSecurity() branch without another test. In fQvwardenMode rows
  // are not restricted, even on a secured database.
  TQVADOConnection *con = DBConnection();
  return !fQvwardenMode && con && con->Security();
}

void TQVDatamod::tellUser(const QString &aText)
{
  // The text is stored before the interface is asked, so it can still be read from fLastMessage
  // when there is no fUI to show it.
  fLastMessage = aText;
  if (fUI)
    fUI->ShowMessage(aText);
}

void TQVDatamod::tellError(const QString &aText)
{
  fLastMessage = aText;
  if (fUI)
    fUI->ShowError(aText);
}

namespace {

// Runs a query with the values of its placeholders; false (logged) when
// it fails.
std::unique_ptr<TQVQuery> openBound(TQVADOConnection *aCon, const QString &aSQL, const QVariantList &aValues)
{
  // The values are added in list order, so aValues must follow the order of the placeholders in
  // the statement. The caller owns the returned query and must hold it for as long as it reads
  // rows.
  std::unique_ptr<TQVQuery> query = aCon->MakeQuery();
  query->SetSQL(aSQL);
  for (const QVariant &v : aValues)
    query->AddBindValue(v);
  if (query->Open())
    return query;
  TQVSQLLog::Log(aSQL, query->LastError());
  return nullptr;
}

} // namespace

// Calls aRead at most once, for the first row. True means only that the query ran: with no row
// aRead is not called, and the default the caller put in its variable stands. False means no
// connection or a failed query.
bool TQVDatamod::runLookup(TQVADOConnection *aADOCon, const QString &aSQL,
                           const std::function<void(TQVQuery *)> &aRead, const QVariantList &aValues)
{
  if (!aADOCon)
    return false;
  // An empty value list selects the plain ExecuteSQL route below, so a statement with placeholders
  // must come with its values.
  if (!aValues.isEmpty()) {
    const std::unique_ptr<TQVQuery> ds = openBound(aADOCon, aSQL, aValues);
    if (!ds)
      return false;
    if (ds->First() && !ds->Eof())
      aRead(ds.get());
    return true;
  }
  auto action = aADOCon->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return false;
  }
  // The action stays in scope until aRead has returned, since the data set is reached through it.
  TQVQuery *ds = action->DataSet();
  if (ds && ds->First() && !ds->Eof())
    aRead(ds);
  return true;
}

// ---------------------------------------------------------------------------
// Single values

int TQVDatamod::GetConTypeFromKey(int aNAKey)
{
  // Type 0 is the answer for an unknown key and for a failed query alike; callers cannot tell the
  // two apart.
  int type = 0;
  runLookup(DBConnection(), QStringLiteral("select NA_KEY, NA_CONTYPE") + kCRLF + QStringLiteral("from QV_NAME") + kCRLF +
                                QStringLiteral("where NA_KEY = ") + num(aNAKey),
            [&](TQVQuery *ds) { type = ds->FieldByName(QStringLiteral("NA_CONTYPE")).AsInteger(); });
  return type;
}

int TQVDatamod::GetRevisionFromKey(int aNAKey)
{
  int rev = 0;
  runLookup(DBConnection(), QStringLiteral("select NA_KEY, NA_REVISION_NUMBER") + kCRLF + QStringLiteral("from QV_NAME") +
                                kCRLF + QStringLiteral("where NA_KEY = ") + num(aNAKey),
            [&](TQVQuery *ds) { rev = ds->FieldByName(QStringLiteral("NA_REVISION_NUMBER")).AsInteger(); });
  return rev;
}

QString TQVDatamod::GetControlFromKey(TQVADOConnection *aADOCon, int aNAKey)
{
  QString control;
  // Unlike the numeric look-ups, this one separates its failures: "-1" means the query could not
  // run, an empty string means there was no such contact or it had no control text.
  if (!runLookup(aADOCon, QStringLiteral("select NA_CONTROL ") + kCRLF + QStringLiteral("from QV_NAME") + kCRLF +
                              QStringLiteral("where NA_KEY = ") + num(aNAKey),
                 [&](TQVQuery *ds) { control = ds->FieldByName(QStringLiteral("NA_CONTROL")).AsString(); }))
    return QStringLiteral("-1");
  return control;
}

int TQVDatamod::GetContactsAssocCompanyKeyFromKey(int aNAKey)
{
  int key = -1;
  runLookup(DBConnection(), QStringLiteral("select NL_NA_KEY from QV_NAME_LINK where NL_NA_SUB_KEY = ") + num(aNAKey),
            [&](TQVQuery *ds) {
              // A NULL link is turned into -1, the same value that stands when the contact has no
              // link row, so callers need one test for "no company".
              const TQVField f = ds->FieldByName(QStringLiteral("NL_NA_KEY"));
              key = f.IsNull() ? -1 : f.AsInteger();
            });
  return key;
}

int TQVDatamod::GetConTypeFromControl(const QString &aNAControl)
{
  int type = 0;
  // The control is text from outside the statement, so it is quoted by SQLQuotedStr; the integer
  // keys elsewhere are joined in directly by num().
  runLookup(DBConnection(),
            QStringLiteral("select NA_CONTYPE from QV_NAME where NA_CONTROL = ") + SQLQuotedStr(aNAControl),
            [&](TQVQuery *ds) { type = ds->FieldByName(QStringLiteral("NA_CONTYPE")).AsInteger(); });
  return type;
}

int TQVDatamod::GetNAKeyFromControl(TQVADOConnection *aADOCon, const QString &aNAControl)
{
  // No match gives 0 here, while GetCompanyNAKeyFromDisplayName and
  // GetContactsAssocCompanyKeyFromKey give -1. Test each with its own value.
  int key = 0;
  runLookup(aADOCon, QStringLiteral("select NA_KEY from QV_NAME where NA_CONTROL = ") + SQLQuotedStr(aNAControl),
            [&](TQVQuery *ds) { key = ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger(); });
  return key;
}

int TQVDatamod::GetCompanyNAKeyFromDisplayName(const QString &aDisplayName)
{
  // An equality test: with LIKE a name holding "%" or "_" would find other
  // companies.
  int key = -1;
  // The SQL text is built before runLookup can check the connection, so the provider type needs
  // its own fallback for a missing one. The look-up then returns false and the key stays -1.
  runLookup(DBConnection(),
            QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTYPE = 2 AND ") +
                TQVSQL::CaseFreeCompare(DBConnection() ? DBConnection()->ProviderType() : ptUnknownProvider,
                                        QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("="), aDisplayName),
            [&](TQVQuery *ds) { key = ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger(); });
  return key;
}

int TQVDatamod::GetNumContacts()
{
  int count = 0;
  // The alias gives the count a column name that FieldByName can ask for. A failed query also
  // yields 0, the same as an empty table.
  runLookup(DBConnection(), QStringLiteral("select count(NA_KEY) as QV_NUM_CONTACTS from QV_NAME"),
            [&](TQVQuery *ds) { count = ds->FieldByName(QStringLiteral("QV_NUM_CONTACTS")).AsInteger(); });
  return count;
}

// ---------------------------------------------------------------------------
// Lists

void TQVDatamod::GetContactDisplayNamesFromKeyList(QStringList &aNAKeyList, QStringList &aDisplayNameList)
{
  // The key list is both input and output, so its keys are turned into text before anything is
  // cleared. The early returns and a failed query leave both lists as the caller passed them.
  const QString keys = keyText(aNAKeyList);
  if (keys.isEmpty() || !DBConnection())
    return;
  const QString sql = QStringLiteral("select NA_KEY, NA_DISPLAYNAME from QV_NAME where NA_KEY in (") + keys +
                      QStringLiteral(")");
  auto action = DBConnection()->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return;
  }
  // Both lists are rebuilt together, so equal positions belong to the same contact. The rows come
  // without an "order by" and keys without a contact drop out: "7", "3", "99" with no contact 99
  // gives two entries in each list, in whatever order the database returns them.
  aNAKeyList.clear();
  aDisplayNameList.clear();
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    aNAKeyList << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
    aDisplayNameList << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
  }
}

void TQVDatamod::GetContactPrimaryEmailFromKey(int aNAKey, QString &aEmailDesc, QString &aEmailAddress)
{
  // Clearing first makes two empty strings the answer for a contact without a primary e-mail, as
  // well as for a failed query.
  aEmailDesc.clear();
  aEmailAddress.clear();
  // 101 is the primary e-mail link; 2 is no primary type at all.
  runLookup(DBConnection(),
            QStringLiteral("select PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, AD_KEY, AD_DESCRIPTION, AD_EMAIL") + kCRLF +
                QStringLiteral("from QV_PRIMARY, QV_ADDRESS") + kCRLF + QStringLiteral("where PR_NA_KEY = ") +
                num(aNAKey) + QStringLiteral(" AND PR_TYPE = 101 AND AD_KEY = PR_AD_PH_KEY"),
            [&](TQVQuery *ds) {
              aEmailDesc = ds->FieldByName(QStringLiteral("AD_DESCRIPTION")).AsString();
              aEmailAddress = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
            });
}

// Appends to the list and does not clear it; the callers do that at the point where they know
// their input is usable. Rows with an empty address are skipped, and repeated addresses are kept.
void TQVDatamod::emailList(const QString &aSQL, QStringList &aEmailList)
{
  if (!DBConnection())
    return;
  auto action = DBConnection()->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const QString email = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
    if (!email.isEmpty())
      aEmailList << email;
  }
}

void TQVDatamod::GetContactPrimaryEmailFromKeys(const QStringList &aNAKeyList, QStringList &aEmailList)
{
  // Cleared before the checks, so a key list with nothing usable in it gives an empty result and
  // not the previous one. The group and filter variants below return before clearing when their
  // key is negative.
  aEmailList.clear();
  const QString keys = keyText(aNAKeyList);
  if (keys.isEmpty() || !fDataFiller)
    return;
  QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_PRIMARY ") +
                QStringLiteral("WHERE PR_TYPE = 101 AND AD_KEY = PR_AD_PH_KEY AND AD_NA_KEY in (") + keys +
                QStringLiteral(")");
  // AddSecurityToWhere changes sql in place and needs the WHERE clause already there, so it runs
  // after the statement is complete and before emailList executes it. The user's own key and those
  // of the user's groups together decide which contacts remain.
  if (rowSecurity())
    TQVSQL::AddSecurityToWhere(DBConnection()->ProviderType(), sql, QStringLiteral("AD_NA_KEY"),
                               TQVSQLSecurity{true, fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys()}.LDKeyList());
  emailList(sql, aEmailList);
}

void TQVDatamod::GeneratePrimaryEmailListFromGRKey(QStringList &aEmailList, int aGRKey)
{
  // A negative key means no group was chosen, and the caller's list is left untouched.
  if (aGRKey < 0 || !fDataFiller)
    return;
  aEmailList.clear();
  QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_GROUP_NAME, QV_PRIMARY ") +
                QStringLiteral("WHERE VZ_GR_KEY = ") + num(aGRKey) +
                QStringLiteral(" AND VZ_NA_KEY = AD_NA_KEY AND VZ_NA_KEY = PR_NA_KEY AND PR_TYPE = 101");
  if (rowSecurity())
    TQVSQL::AddSecurityToWhere(DBConnection()->ProviderType(), sql, QStringLiteral("AD_NA_KEY"),
                               TQVSQLSecurity{true, fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys()}.LDKeyList());
  emailList(sql, aEmailList);
}

bool TQVDatamod::FilterSQLTextForRun(const TQVFilter *aFilter, QString &aSQLText, QString &aError)
{
  // Both objects are needed below: the filter for its conditions, and the connection for the
  // provider type that decides the SQL dialect.
  if (!aFilter || !DBConnection()) {
    aError = tr("The filter cannot be run.");
    return false;
  }
  // Group rows name their group; only the groups this user sees are
  // candidates, read afresh.
  auto groupKeyOf = [this](const QString &aName) {
    if (!fDataFiller)
      return -1;
    // The list lives only for this call and the group found points into it, so only the key leaves
    // the lambda. An unknown or ambiguous name gives -1, just as a missing data filler does.
    TQVGroupList groups;
    fDataFiller->FillGroupList(fDataFiller->UserName(), &groups);
    const TQVGroup *group = visibleGroupByName(groups, aName);
    return group ? group->DBKey() : -1;
  };
  // The property manager is optional here and null is passed on without one. The lambda is used
  // only during this call, so its capture of this cannot outlive the object.
  return TQVSavedFilterSQL::SQLText(*aFilter, DBConnection()->ProviderType(),
                                    fDataFiller ? fDataFiller->PropertyManager() : nullptr, aSQLText, aError,
                                    groupKeyOf);
}

bool TQVDatamod::FilterSQLTextFromData(TQVFilterType aType, const QString &aSQLData, QString &aSQLText,
                                       QString &aError)
{
  // Conditions that were never saved are wrapped in a local filter, so they pass through the same
  // translation and checks as a stored one. The description only fills the name of this temporary
  // filter.
  TQVFilter filter;
  filter.SetDescription(tr("Untitled"));
  filter.SetFilterType(aType);
  filter.SetSqlData(aSQLData);
  return FilterSQLTextForRun(&filter, aSQLText, aError);
}

void TQVDatamod::GeneratePrimaryEmailListFromFIKey(QStringList &aEmailList, int aFIKey)
{
  if (aFIKey < 0 || !fDataFiller)
    return;
  TQVFilter *filter = fDataFiller->Filters()->FilterByKey(aFIKey);
  if (!filter)
    return;
  // The old list is dropped once the filter is known to exist, so an unknown key keeps it while a
  // filter that cannot be translated leaves it empty.
  aEmailList.clear();
  QString text, error;
  if (!FilterSQLTextForRun(filter, text, error)) {
    tellError(error);
    return;
  }
  // The filter's own statement, with row security, selects the contacts.
  TFilterMembershipSQL builder(text, mgsoNone, DBConnection()->ProviderType(), qvfoContacts, rowSecurity(),
                               fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  // Contacts marked inactive count as members here. The builder has mgsoNone as its search mode
  // because its parts end up in a subselect, where sorting has no use.
  builder.SetShowInactive(true);
  // Only the from and where parts of the builder are reused; its own select list is replaced by
  // the single column CO_KEY, since an IN subselect must return exactly one column. The output
  // type is fixed to qvfoContacts above for the same reason, whatever the filter itself is set to.
  const QString sql = QStringLiteral("SELECT AD_NA_KEY, AD_EMAIL FROM QV_ADDRESS, QV_PRIMARY WHERE AD_NA_KEY = "
                                     "PR_NA_KEY AND PR_TYPE = 101 AND AD_NA_KEY IN (SELECT CO_KEY ") +
                      builder.GetFromValue() + QLatin1Char(' ') + builder.GetWhereValue() + QStringLiteral(")");
  emailList(sql, aEmailList);
}

bool TQVDatamod::runKeyList(const QString &aSQL, const QString &aErrorPrefix, QStringList &aNAKeyList)
{
  auto action = DBConnection()->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    // The user sees the database's message followed by a blank line and the full statement. The
    // list is cleared only after this point, so a failure here does not touch it.
    tellError(aErrorPrefix + action->ExecErrors + kCRLF + kCRLF + aSQL);
    return false;
  }
  aNAKeyList.clear();
  TQVQuery *ds = action->DataSet();
  // The builders do not all name the key column alike, so the result itself is asked once, before
  // the loop: CO_KEY if present, otherwise NA_KEY.
  const QString col = ds->HasField(QStringLiteral("CO_KEY")) ? QStringLiteral("CO_KEY") : QStringLiteral("NA_KEY");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const TQVField f = ds->FieldByName(col);
    // A row without a key stands for no contact and is left out, so the list can be shorter than
    // the result.
    if (!f.IsNull())
      aNAKeyList << f.AsString();
  }
  return true;
}

bool TQVDatamod::GenerateNAKeyListFromGRKey(QStringList &aNAKeyList, int GRKey)
{
  // The group must be in the manager's loaded list; a key that exists only in the database is
  // refused here. These refusals return false without a message and without changing the caller's
  // list.
  if (GRKey < 0 || !fDataFiller || !DBConnection() || !fDataFiller->GroupManager() ||
      !fDataFiller->GroupManager()->GroupList()->GroupByKey(GRKey))
    return false;
  aNAKeyList.clear();
  TGroupMembershipSQL builder(GRKey, mgsoDisplayName, DBConnection()->ProviderType(), rowSecurity(),
                              fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  return runKeyList(builder.GetSQLValue(), tr("Error executing group view sql: "), aNAKeyList);
}

bool TQVDatamod::GenerateNAKeyListFromFIKey(QStringList &aNAKeyList, int FIKey)
{
  if (FIKey < 0 || !fDataFiller || !DBConnection())
    return false;
  TQVFilter *filter = fDataFiller->Filters()->FilterByKey(FIKey);
  if (!filter)
    return false;
  // From here on a false result comes with an empty list and a message from tellError, while the
  // earlier returns are silent.
  aNAKeyList.clear();
  QString text, error;
  if (!FilterSQLTextForRun(filter, text, error)) {
    tellError(error);
    return false;
  }
  // Here the filter's own output type is used, so the result may carry its keys under either
  // column name that runKeyList looks for.
  TFilterMembershipSQL builder(text, mgsoDisplayName, DBConnection()->ProviderType(), filter->FilterOutput(),
                               rowSecurity(), fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  return runKeyList(builder.GetSQLValue(), tr("Error executing filter view SQL: "), aNAKeyList);
}

bool TQVDatamod::FoundGWMsgID(const QString &aHistoryTable, const QString &aMsgInfoField, const QString &aGWMsgID)
{
  // False covers "not found", "not connected" and a failed query, so it does not prove that the
  // message is absent.
  if (!DBConnection() || !fDataFiller)
    return false;
  TGWMsgIDSQL builder(aGWMsgID, DBConnection()->ProviderType(), aHistoryTable, aMsgInfoField, rowSecurity(),
                      fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  // An import asks this for every e-mail, twice: where the engine keeps
  // prepared statements, all the questions share one.
  const bool bind = DBConnection()->ReusesPreparedStatements();
  // This must come before GetSQLValue, because it decides whether the text holds a placeholder or
  // the message id itself. The value list below has to agree with it: one value when binding, none
  // otherwise, which also picks the matching route in runLookup.
  builder.SetBindValue(bind);
  int count = 0;
  runLookup(
      DBConnection(), builder.GetSQLValue(),
      [&](TQVQuery *ds) { count = ds->FieldByName(builder.CountColumnName()).AsInteger(); },
      bind ? QVariantList{aGWMsgID} : QVariantList());
  return count > 0;
}

// ---------------------------------------------------------------------------
// Searches

namespace {

// Appends key and display name pairs without clearing. Both routes share one row reader, so a
// bound and an unbound query fill the list in the same way.
void addPairs(TQVADOConnection *aCon, const QString &aSQL, TDblStrList *aList, const QVariantList &aValues = {})
{
  const auto add = [aList](TQVQuery *ds) {
    aList->Add(ds->FieldByName(QStringLiteral("NA_KEY")).AsString(),
               ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString());
  };
  if (aValues.isEmpty()) {
    QVForEachRow(aCon, aSQL, add);
    return;
  }
  // The unique_ptr declared in the condition keeps the query alive for the whole loop. A failed
  // query has already been logged by openBound and adds nothing.
  if (const std::unique_ptr<TQVQuery> ds = openBound(aCon, aSQL, aValues))
    for (ds->First(); !ds->Eof(); ds->Next())
      add(ds.get());
}

} // namespace

// Calls aRow once for each row, in result order. Nothing is returned, so a caller that must tell a
// failure from an empty result needs another route.
void QVForEachRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRow)
{
  if (!aCon)
    return;
  auto action = aCon->ExecuteSQL(aSQL);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next())
    aRow(ds);
}

void TQVDatamod::FindContactFromEmail(const QString &aEmail, TDblStrList *aContactList, bool aClearList)
{
  // These checks come before the clearing, so a call that cannot search leaves the caller's list
  // as it was.
  if (!DBConnection() || !aContactList || !fDataFiller)
    return;
  if (aClearList)
    aContactList->Clear();
  TFindEmailSQL b(aEmail, DBConnection()->ProviderType(), rowSecurity(), fDataFiller->cuLDKey(),
                  fDataFiller->cuGroupLDKeys());
  // An import looks up the sender of every e-mail: where the engine keeps
  // prepared statements, all the look-ups share one.
  const bool bind = DBConnection()->ReusesPreparedStatements();
  // The switch is set before the SQL is asked for, and the value is passed separately only when it
  // is on, as in FoundGWMsgID.
  b.SetBindValue(bind);
  addPairs(DBConnection(), b.GetSQLValue(), aContactList, bind ? QVariantList{aEmail} : QVariantList());
}

void TQVDatamod::FindContactFromDisplayName(const QString &aDisplayName, TDblStrList *aContactList, bool aClearList)
{
  if (!DBConnection() || !aContactList || !fDataFiller)
    return;
  // With aClearList false the matches are added behind those of earlier searches, and the same
  // contact may then appear twice.
  if (aClearList)
    aContactList->Clear();
  TFindDisplayNameSQL b(aDisplayName, DBConnection()->ProviderType(), rowSecurity(), fDataFiller->cuLDKey(),
                        fDataFiller->cuGroupLDKeys());
  addPairs(DBConnection(), b.GetSQLValue(), aContactList);
}

TQVCSResult TQVDatamod::FindTargetContacts(const QString &aEmailAddress, const QString &aDisplayName,
                                           TDblStrList *aContactList, bool aClearList)
{
  if (!aContactList)
    return qvcsNone;
  // The address decides alone when there is one; the display name is not tried as a second choice
  // if the address finds nobody.
  if (aEmailAddress.isEmpty())
    FindContactFromDisplayName(aDisplayName, aContactList, aClearList);
  else
    FindContactFromEmail(aEmailAddress, aContactList, aClearList);
  // The count covers the whole list, including entries kept by aClearList false. One earlier entry
  // and one new match therefore give qvcsMultiple.
  const int n = aContactList->Count();
  return n == 0 ? qvcsNone : n == 1 ? qvcsSingle : qvcsMultiple;
}

// ---------------------------------------------------------------------------
// Groups and saved filters

namespace {

// The rights the current user has on a saved filter: full on an unsecured
// database or on the user's own filter, otherwise the filter area's root
// rights.
int filterRights(TQVDBDataFiller *aFiller, const TQVFilter *aFilter)
{
  TQVADOConnection *con = aFiller->DBConnection();
  // An unsecured database is settled before ownership is looked at, so no creator or root access
  // is needed there.
  if (!con || !con->Security())
    return QVFullItemRights;
  if (aFilter->PrivateFlag() == QVFilterPrivate && aFilter->Creator() == aFiller->UserName())
    return QVFullItemRights;
  // Without root access or its filter area the answer is 0, which grants nothing.
  TQVRootAccess *root = aFiller->RootAccess();
  return root && root->FilterAccess() ? root->FilterAccess()->Rights() : 0;
}

// The rename flow shared by groups and filters: prompt with the current
// name, refuse a name another entry has (case ignored), save the list.
// The entry itself is found by its place, never by its name, which
// another entry may share.
// False with the reason in aError when the save failed (a name too long
// for its column, say); the item then keeps its old name.
bool renameListItem(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVList *aList, const QStringList &aNames,
                    QString &aName, bool (*aPrompt)(QString &), void (*aDuplicate)(const QString &), QString &aError)
{
  // A false return with aError still empty means the reason was already shown or there was nothing
  // to rename; the callers call tellError only for a filled one.
  aError.clear();
  // The place in aList is also used as the place in aNames, so both must be in the same order. An
  // item outside the list, or a name list that is too short, ends the rename before the prompt.
  const int index = aList->IndexOf(aItem);
  if (index < 0 || index >= aNames.size())
    return false;
  QString name = aName;
  const QString old = aItem->Description();
  const QString oldName = aName;
  if (aPrompt(name)) {
    // The item's own place is passed along so that it does not count as its own duplicate. That
    // lets a user change "ops" to "OPS".
    if (TCU::FoundDesc(aNames, index, name)) {
      aDuplicate(name);
      return false;
    }
    aItem->SetDescription(name);
    aName = name;
  }
  if (aFiller->SaveItem(aList))
    return true;
  // The message is put together before the names are set back, so it quotes the name that could
  // not be saved. The item's own error is preferred, and the list's error fills in when the item
  // has none.
  aError = QCoreApplication::translate("TQVDatamod", "Unable to save \"%1\": %2")
               .arg(aName, aItem->ExecError().isEmpty() ? aList->ExecError() : aItem->ExecError());
  aItem->SetDescription(old);
  aName = oldName;
  return false;
}

bool deleteListItem(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVList *aList, const QString &aName,
                    bool (*aConfirm)(const QString &))
{
  if (!aConfirm(aName))
    return false;
  // Only the list in memory changes here; SaveItem on the list then carries the deletion to the
  // database. A declined confirmation returns earlier and leaves both alone.
  aList->DeleteByKey(aItem->DBKey());
  return aFiller->SaveItem(aList);
}

} // namespace

QString TQVDatamod::currentDN() const
{
  // Without an LDAP connection the name is empty, and the access messages show empty quotes in its
  // place.
  return fLDAPCon ? fLDAPCon->LDAPDN() : QString();
}

TQVGroup *TQVDatamod::addGroup(TQVGroupType aType)
{
  // The callers have already checked fDataFiller and its group manager; this method relies on
  // that.
  TQVGroupManager *manager = fDataFiller->GroupManager();
  // The groups are loaded again before the name is asked for, so the duplicate check also sees
  // groups added since the last load.
  manager->LoadFromFiller(fDataFiller.get());
  TQVGroupList *list = manager->GroupList();
  QString name;
  if (!TCU::GetNewGroupNameCheckDuplicate(&list->GroupDescriptions(), name))
    return nullptr;
  // The new group is in the list from this moment, before it is stored, which is why a failed save
  // has to take it out again.
  TQVGroup *group = list->New();
  group->SetDescription(name);
  group->SetGroupType(aType);
  group->SetCreator(fDataFiller->UserName());
  if (!fDataFiller->SaveItem(group)) {
    // The message reads the group's error, so it must come before the group is removed from the
    // list.
    tellError(tr("Unable to save group \"%1\": %2").arg(name, group->ExecError()));
    // Never stored: it leaves the list as if it had not been made, so no
    // window shows a group that is not there.
    list->Delete(list->IndexOf(group));
    // Deleting from the list may leave the group among the deleted items, where it would stand for
    // a stored group that is to be removed. As the newest entry it is last, so comparing that one
    // pointer is enough, and the deletions of other groups stay in place.
    TQVDeletedList &deleted = list->DeletedItems();
    if (deleted.Count() > 0 && deleted.GetQVItem(deleted.Count() - 1) == group)
      deleted.Remove(deleted.Count() - 1);
    return nullptr;
  }
  return group;
}

TQVGroup *TQVDatamod::AddPrivateGroup()
{
  // No write right is asked for here, in contrast to AddPublicGroup, where the group becomes
  // visible to others.
  if (!fDataFiller || !fDataFiller->GroupManager())
    return nullptr;
  return addGroup(qvgtGroupPrivate);
}

TQVGroup *TQVDatamod::AddPublicGroup()
{
  if (!fDataFiller || !fDataFiller->GroupManager())
    return nullptr;
  // A missing access object counts as a refusal. The check runs before addGroup, so a user without
  // the right is not asked for a name.
  TQVRootER *rootER = fDataFiller->RootER();
  if (!rootER || !rootER->GroupAccessER()->Write_()) {
    tellUser(tr("The current user, \"%1\" has not been given access to create Groups.  Please contact your "
                "Quorvane Administrator to obtain access to create Groups.")
                 .arg(currentDN()));
    return nullptr;
  }
  return addGroup(qvgtGroupPublic);
}

bool TQVDatamod::DeleteGroup(const QString &aGroupName)
{
  // A name that matches nothing, or several groups differing only in case, returns false without a
  // message. The rights are checked in DeleteGroupByKey, so both entry points obey them.
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroup *group = manager ? visibleGroupByName(*manager->GroupList(), aGroupName) : nullptr;
  return group && DeleteGroupByKey(group->DBKey());
}

bool TQVDatamod::DeleteGroupByKey(int aGroupKey)
{
  if (!fDataFiller || !fDataFiller->GroupManager())
    return false;
  TQVGroupList *list = fDataFiller->GroupManager()->GroupList();
  TQVGroup *group = list->GroupByKey(aGroupKey);
  if (!group)
    return false;
  const QString name = group->Description();
  // A public group answers with the rights the user holds on it, not with
  // rights fixed for everybody.
  if (!TQVSecurity::GetDelete(group->Rights())) {
    tellUser(tr("The current user, \"%1\" has not been given access to delete \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to delete this Group.")
                 .arg(currentDN(), name));
    return false;
  }
  return deleteListItem(fDataFiller.get(), group, list, name, &TCU::ConfirmGroupDeletion);
}

bool TQVDatamod::EditGroupName(QString &aGroupName)
{
  TQVGroupManager *manager = fDataFiller ? fDataFiller->GroupManager() : nullptr;
  TQVGroup *group = manager ? visibleGroupByName(*manager->GroupList(), aGroupName) : nullptr;
  return group && EditGroupNameByKey(group->DBKey(), aGroupName);
}

// aGroupName supplies the text first shown in the prompt and receives the new name. After a
// refusal or a failed save it holds its old value.
bool TQVDatamod::EditGroupNameByKey(int aGroupKey, QString &aGroupName)
{
  if (!fDataFiller || !fDataFiller->GroupManager())
    return false;
  TQVGroupList *list = fDataFiller->GroupManager()->GroupList();
  TQVGroup *group = list->GroupByKey(aGroupKey);
  if (!group)
    return false;
  if (!TQVSecurity::GetModify(group->Rights())) {
    tellUser(tr("The current user, \"%1\" has not been given access to modify \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to modify this Group.")
                 .arg(currentDN(), group->Description()));
    return false;
  }
  QString error;
  // The group descriptions are passed together with the list they come from, because
  // renameListItem needs both to share positions.
  if (renameListItem(fDataFiller.get(), group, list, list->GroupDescriptions(), aGroupName, &TCU::GetNewGroupName,
                     &TCU::ShowDuplicateGroupNameMessage, error))
    return true;
  if (!error.isEmpty())
    tellError(error);
  return false;
}

bool TQVDatamod::DeleteFilter(const QString &aFilterName)
{
  // Filters are looked up by the list's own FilterByName and not by the case rules of
  // visibleGroupByName.
  TQVFilter *filter = fDataFiller ? fDataFiller->Filters()->FilterByName(aFilterName) : nullptr;
  return filter && DeleteFilterByKey(filter->DBKey());
}

bool TQVDatamod::DeleteFilterByKey(int aFilterKey)
{
  if (!fDataFiller)
    return false;
  TQVFilterList *list = fDataFiller->Filters();
  TQVFilter *filter = list->FilterByKey(aFilterKey);
  if (!filter)
    return false;
  const QString name = filter->Description();
  // Groups carry their own rights, but for a filter they are worked out by filterRights from the
  // database, the owner and the filter area.
  if (!TQVSecurity::GetDelete(filterRights(fDataFiller.get(), filter))) {
    tellUser(tr("The current user, \"%1\" has not been given access to delete \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to delete this Filter.")
                 .arg(currentDN(), name));
    return false;
  }
  return deleteListItem(fDataFiller.get(), filter, list, name, &TCU::ConfirmFilterDeletion);
}

bool TQVDatamod::CanModifyFilter(const TQVFilter *aFilter)
{
  // Applies the same test as EditFilterNameByKey but shows no message, so it suits asking
  // beforehand whether a change is allowed.
  return aFilter && fDataFiller && TQVSecurity::GetModify(filterRights(fDataFiller.get(), aFilter));
}

bool TQVDatamod::EditFilterName(QString &aFilterName)
{
  TQVFilter *filter = fDataFiller ? fDataFiller->Filters()->FilterByName(aFilterName) : nullptr;
  return filter && EditFilterNameByKey(filter->DBKey(), aFilterName);
}

bool TQVDatamod::EditFilterNameByKey(int aFilterKey, QString &aFilterName)
{
  if (!fDataFiller)
    return false;
  TQVFilterList *list = fDataFiller->Filters();
  TQVFilter *filter = list->FilterByKey(aFilterKey);
  if (!filter)
    return false;
  if (!TQVSecurity::GetModify(filterRights(fDataFiller.get(), filter))) {
    tellUser(tr("The current user, \"%1\" has not been given access to modify \"%2\".  Please contact your "
                "Quorvane Administrator to obtain access to modify this Filter.")
                 .arg(currentDN(), filter->Description()));
    return false;
  }
  QString error;
  if (renameListItem(fDataFiller.get(), filter, list, list->FilterDescList(), aFilterName, &TCU::GetNewFilterName,
                     &TCU::ShowDuplicateFilterNameMessage, error))
    return true;
  if (!error.isEmpty())
    tellError(error);
  return false;
}

// ---------------------------------------------------------------------------
// Grid activation

bool TQVDatamod::activateGrid(TContactGridSQL &aBuilder, TQVGridModel *aGrid, const QString &aErrorPrefix)
{
  // The busy state ends before any error is shown, so the message does not appear while the
  // program still signals work. Taking the base type TContactGridSQL lets the main, group and
  // filter views share this step.
  setBusy(true);
  // The order clauses are handed over apart from their statements, and a second statement supplies
  // keys only. NA_KEY names the column that identifies a row.
  const bool ok = aGrid->SetQuery(aBuilder.GetUnorderedSQLValue(), aBuilder.GetOrderByValue(), QStringLiteral("NA_KEY"),
                                  aBuilder.GetKeySQLValue(), aBuilder.GetKeyOrderByValue());
  setBusy(false);
  if (!ok)
    tellError(aErrorPrefix + aGrid->LastError()); // the grid keeps what it showed
  return ok;
}

bool TQVDatamod::ActivateMainGrid(TMainGridContactFilter aContactFilter, bool aShowInactive, bool aRefresh,
                                  TMainGridSearchOn aSearchOn, TMainGridSearchOn aPrevSearchOn,
                                  TQVGridModel *aMainGrid)
{
  if (!aMainGrid || !DBConnection() || !fDataFiller)
    return false;
  // A grid that already has a query is left alone when the search mode is unchanged. The contact
  // filter and the inactive flag are not compared, so a caller that changes either must set
  // aRefresh for it to take effect.
  if (aMainGrid->HasQuery() && aSearchOn == aPrevSearchOn && !aRefresh)
    return true;
  TMainGridSQL builder(DBConnection()->ProviderType(), rowSecurity(), fDataFiller->cuLDKey(),
                       fDataFiller->cuGroupLDKeys());
  builder.SetShowInactive(aShowInactive);
  builder.SetSearchOn(aSearchOn);
  builder.SetContactFilter(aContactFilter);
  return activateGrid(builder, aMainGrid, tr("Error executing main grid SQL: "));
}

bool TQVDatamod::ActivateMainGridGroupView(int GRKey, bool aShowInactive, TMainGridSearchOn SearchOn,
                                           TQVGridModel *MainGrid)
{
  // There is no shortcut for an unchanged view here: each call that passes these checks runs the
  // query again.
  if (!MainGrid || !DBConnection() || !fDataFiller)
    return false;
  TGroupMembershipSQL builder(GRKey, SearchOn, DBConnection()->ProviderType(), rowSecurity(),
                              fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  builder.SetShowInactive(aShowInactive);
  return activateGrid(builder, MainGrid, tr("Error executing group view SQL: "));
}

bool TQVDatamod::ActivateMainGridFilterView(const QString &aFilterSQLText, bool aShowInactive,
                                            TMainGridSearchOn aSearchOn, TQVFilterOutput aFilterOutputType,
                                            TQVGridModel *aMainGrid)
{
  if (!aMainGrid || !DBConnection() || !fDataFiller)
    return false;
  TFilterMembershipSQL builder(aFilterSQLText, aSearchOn, DBConnection()->ProviderType(), aFilterOutputType,
                               rowSecurity(), fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  // Has to be set before the statement is first built below, since the flag is part of what the
  // builder puts into it.
  builder.SetShowInactive(aShowInactive);
  // The checks run while the statement is built: a refused filter is
  // told, not shown as an empty grid.
  builder.GetUnorderedSQLValue();
  // Returning here leaves the grid with its previous query and rows, because activateGrid has not
  // been reached.
  if (!builder.Errors().isEmpty()) {
    tellError(tr("Error executing filter view SQL: ") + builder.Errors());
    return false;
  }
  return activateGrid(builder, aMainGrid, tr("Error executing filter view SQL: "));
}
