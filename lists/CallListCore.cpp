/*
 * Loads the members of a call list from the database and writes call results back. LoadMembers
 * runs the statement MembersSQL builds and fills rows carrying the keys that recording needs.
 * RecordDirect saves a history first, then StoreHistoryKey puts that history's key on the member
 * row; the next load finds it through the join to QV_HISTORY and shows its subject as the result.
 * Nothing is kept between calls, so rows already loaded do not change when a result is stored.
 * Database failures come back as false or a result code, and the failed statements run here
 * directly are also logged.
 */
#include "CallListCore.h"
#include "QVNameOrder.h"

#include "QVDateTime.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHistory.h"
#include "QVLDAPCon.h"
#include "QVFillerRights.h"
#include "QVSQL.h"
#include "QVLogs.h"
#include "QVSecurity.h"
#include "QVUtils.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// Null and all-blank values both come back empty, so callers need only test isEmpty(); a left join
// that found no row reads the same way.
QString text(const TQVQuery &aDS, const char *aField)
{
  const TQVField f = aDS.FieldByName(QLatin1String(aField));
  return f.IsNull() ? QString() : f.AsString().trimmed();
}

// Null, and text that is not a whole number fitting an int, give -1, the "no key" value of
// TCallListRow. "12 " gives 12, "12.0" gives -1.
int key(const TQVQuery &aDS, const char *aField)
{
  const TQVField f = aDS.FieldByName(QLatin1String(aField));
  if (f.IsNull())
    return -1;
  bool ok = false;
  const int value = f.AsString().trimmed().toInt(&ok);
  return ok ? value : -1;
}

// Empty without a rights model; the refusal texts then show an empty pair of quotes.
QString directoryName(TQVDBDataFiller &aFiller)
{
  IQVFillerRights *rights = aFiller.RightsModel();
  return rights ? rights->LDAPDN(aFiller.QVLDAPCon()) : QString();
}

} // namespace

// RecordDirect picks from this list by position, so the order must stay in step with the aItem
// values callers pass.
QStringList TCallListCore::ResultItems()
{
  return {tr("Success"), tr("Busy Signal"), tr("No Answer"), tr("Left a Message")};
}

// The case expression folds gender into the picture value: type 1 becomes 1 for 'Female', 0 for
// 'Male' and 6 for anything else, while type 3 stays 3. A null type also takes the gender branch,
// because null <> 1 is not true. The left joins to QV_PRIMARY, QV_PHONE and QV_HISTORY keep
// members that have no primary phone or no recorded call.
QString TCallListCore::MembersSQL(TQVDBDataFiller &aFiller, int aCLKey)
{
  QString sql = QStringLiteral(
                    "select case when CO_CONTYPE<> 1 then CO_CONTYPE else case when CO_GENDER = 'Female' then 1  "
                    "when CO_GENDER = 'Male' then 0  else 6 end end as CO_CONTYPE, CO_KEY, CO_DISPLAYNAME, "
                    "CO_OR_KEY, CO_OR_DISPLAYNAME, PR_AD_PH_KEY, CL_KEY, CL_CONTROL, HI_SUBJECT, PH_COUNTRYCODE, "
                    "PH_AREACODE, PH_PHONE, PH_EXTENSION from QV_CONTACT "
                    "left join QV_PRIMARY on PR_NA_KEY = CO_KEY and PR_TYPE = 200 "
                    "left join QV_PHONE on PH_KEY = PR_AD_PH_KEY "
                    "left join QV_CALLLIST_NAME on CL_NA_KEY = CO_KEY "
                    "left join QV_HISTORY on HI_KEY = CL_HI_KEY "
                    "where CL_GR_KEY = ") +
                num(aCLKey);
  // The restriction extends the where clause, so it has to go in before the order by is appended.
  // Without a connection the statement is still built, with neither the restriction nor a known
  // provider.
  TQVADOConnection *con = aFiller.DBConnection();
  if (aFiller.Security() && con && con->Security())
    TQVSQL::AddSecurityToWhere(con->ProviderType(), sql, QStringLiteral("CO_KEY"),
                               TQVSQLSecurity{true, aFiller.cuLDKey(), aFiller.cuGroupLDKeys()}.LDKeyList());
  // CO_KEY decides between equal display names, so their order is the same on each load.
  return sql + QStringLiteral(" order by ") +
         QVNameOrder::Term(con ? con->ProviderType() : ptUnknownProvider, QStringLiteral("CO_DISPLAYNAME")) +
         QStringLiteral(", CO_KEY");
}

// The rows are cleared first, so a failure leaves an empty list and a reason in aError. A call
// list without members is a success with no rows.
bool TCallListCore::LoadMembers(TQVDBDataFiller &aFiller, int aCLKey, QList<TCallListRow> &aRows, QString &aError)
{
  aRows.clear();
  aError.clear();
  TQVADOConnection *con = aFiller.DBConnection();
  if (!con) {
    aError = tr("The database connection is not open.");
    return false;
  }
  const QString sql = MembersSQL(aFiller, aCLKey);
  auto action = con->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    aError = action->ExecErrors;
    TQVSQLLog::Log(sql, aError);
    return false;
  }
  TQVQuery *ds = action->DataSet();
  for (bool row = ds->First(); row && !ds->Eof(); ds->Next()) {
    TCallListRow r;
    // A missing type would be -1; 0 keeps it usable as a picture value.
    r.ConType = qMax(0, key(*ds, "CO_CONTYPE"));
    r.NAKey = key(*ds, "CO_KEY");
    r.DisplayName = text(*ds, "CO_DISPLAYNAME");
    r.OrgKey = key(*ds, "CO_OR_KEY");
    r.OrgName = text(*ds, "CO_OR_DISPLAYNAME");
    r.CountryCode = text(*ds, "PH_COUNTRYCODE");
    r.AreaCode = text(*ds, "PH_AREACODE");
    r.Phone = text(*ds, "PH_PHONE");
    r.Extension = text(*ds, "PH_EXTENSION");
    r.CLKey = key(*ds, "CL_KEY");
    r.CLControl = text(*ds, "CL_CONTROL");
    // StartRow takes an empty result as "not called yet".
    r.Result = text(*ds, "HI_SUBJECT");
    aRows << r;
  }
  return true;
}

// Zero counts as singular: "Contains 0 Contact". The number is appended after arg() has run, so a
// percent sign in the list's name cannot disturb it.
QString TCallListCore::Caption(const QString &aCLName, int aCount)
{
  return tr("Call List \"%1\" Contains ").arg(aCLName) + num(aCount) +
         (aCount < 2 ? tr(" Contact") : tr(" Contacts"));
}

int TCallListCore::StartRow(const QList<TCallListRow> &aRows)
{
  if (aRows.isEmpty())
    return -1;
  for (int i = 0; i < aRows.size(); ++i)
    if (aRows.at(i).Result.isEmpty())
      return i;
  return 0;
}

// Without the number itself nothing is shown, even if an area code is there. "1", "555", "0100"
// and no extension give "1 555 0100".
QString TCallListCore::PhoneText(const TCallListRow &aRow)
{
  if (aRow.Phone.isEmpty())
    return {};
  QStringList parts;
  for (const QString &p : {aRow.CountryCode, aRow.AreaCode, aRow.Phone, aRow.Extension})
    if (!p.isEmpty())
      parts << p;
  return parts.join(QLatin1Char(' '));
}

// Each dialect limits the rows in its own way. An unknown provider gives an empty statement, which
// LoadHistories treats as a failure.
QString TCallListCore::HistorySQL(TADOProviderType aProvider, int aNAKey)
{
  // This is an inner join: a history without a note row is not listed.
  const QString where = QStringLiteral(" from QV_HISTORY, QV_NOTE where HI_NA_KEY = ") + num(aNAKey) +
                        QStringLiteral(" and HI_NO_KEY = NO_KEY");
  // The key orders histories that carry the same date, the higher key first.
  const QString order = QStringLiteral(" order by HI_DATE desc, HI_KEY desc");
  switch (aProvider) {
  case ptMSSQL:
  case ptJET:
  case ptACE:
  case ptSybase:
  case ptPervasive:
    return QStringLiteral("select top 3 *") + where + order;
  case ptOracle:
    // Oracle numbers rows before it sorts them, so the sorting has to happen in the inner select;
    // with ROWNUM beside the order by, three arbitrary rows would be picked and then sorted.
    return QStringLiteral("select * from (select *") + where + order + QStringLiteral(") where ROWNUM <= 3");
  case ptDb2:
    return QStringLiteral("select *") + where + order + QStringLiteral(" fetch first 3 rows only");
  case ptPostgreSQL:
  case ptMySQL:
  case ptSQLite:
    return QStringLiteral("select *") + where + order + QStringLiteral(" limit 3");
  case ptUnknownProvider:
    break;
  }
  return {};
}

// Has no error text for the caller: false with an empty list covers a missing connection, a
// negative key, an unknown provider and a failed statement, and just the last is logged. A contact
// without histories gives true.
bool TCallListCore::LoadHistories(TQVDBDataFiller &aFiller, int aNAKey, QList<TCallListHistory> &aHistories)
{
  aHistories.clear();
  TQVADOConnection *con = aFiller.DBConnection();
  if (!con || aNAKey < 0)
    return false;
  const QString sql = HistorySQL(con->ProviderType(), aNAKey);
  if (sql.isEmpty())
    return false;
  auto action = con->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return false;
  }
  TQVQuery *ds = action->DataSet();
  for (bool row = ds->First(); row && !ds->Eof(); ds->Next()) {
    TCallListHistory h;
    h.Date = ds->FieldByName(QStringLiteral("HI_DATE")).AsDateTime();
    h.Subject = ds->FieldByName(QStringLiteral("HI_SUBJECT")).AsString();
    h.Note = ds->FieldByName(QStringLiteral("NO_NOTE")).AsString();
    aHistories << h;
  }
  return true;
}

QString TCallListCore::HistoryHeading(const TCallListHistory &aHistory)
{
  const QLocale locale;
  const QDateTime when = QVDateTime::ToQDateTime(aHistory.Date);
  return QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
         locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(" : ") + aHistory.Subject;
}

TQVCallList *TCallListCore::CallList(TQVDBDataFiller &aFiller, int aCLKey)
{
  TQVCallListManager *manager = aFiller.CallListManager();
  TQVCallListList *list = manager ? manager->CallList() : nullptr;
  return list ? list->CallListByKey(aCLKey) : nullptr;
}

// The right checked is Modify on the contact, not on the call list, and it is checked before
// anything is saved, so a refusal leaves no trace in the database.
TCallListRecordResult TCallListCore::RecordDirect(TQVDBDataFiller &aFiller, const TCallListRow &aRow, int aCLKey,
                                                  const QString &aCLName, int aItem, QString &aError)
{
  aError.clear();
  if (!TQVSecurity::GetModify(aFiller.ItemRights(QStringLiteral("QV_NAME"), aRow.NAKey))) {
    aError = tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
                "Quorvane Administrator to obtain access to modify this contact.")
                 .arg(directoryName(aFiller));
    return clrRefused;
  }
  // value() gives an empty text for an index outside the list instead of failing.
  const QString item = ResultItems().value(aItem);
  TQVHistory history;
  history.SetDate(QVDateTime::Now());
  history.SetNameDBKey(aRow.NAKey);
  history.SetHistType(htOutgoingCall);
  history.SetCreator(aFiller.UserName());
  history.HistNote()->SetNote(
      TQVUtils::GenerateCallListPlaceCallInitialBody(aRow.DisplayName, PhoneText(aRow), aCLName));
  history.SetSubject(TQVUtils::GenerateCallListPlaceCallSubject(item, aCLName));
  if (!aFiller.SaveItem(&history)) {
    aError = history.ExecError();
    return clrFailed;
  }
  // The key is read after the history was saved, since the member row has to point at a stored
  // history.
  return StoreHistoryKey(aFiller, aRow, aCLKey, history.DBKey(), aError) ? clrStored : clrFailed;
}

// Builds the member anew from the loaded row, so the row's own key, contact and list are set along
// with the history key.
bool TCallListCore::StoreHistoryKey(TQVDBDataFiller &aFiller, const TCallListRow &aRow, int aCLKey, int aHIKey,
                                    QString &aError)
{
  TQVCallListName member;
  member.SetDBKey(aRow.CLKey);
  member.SetNameKey(aRow.NAKey);
  member.SetGroupKey(aCLKey);
  member.SetHistoryKey(aHIKey);
  // Sets the control value just when the row has one, so an empty text never replaces what the new
  // member starts with.
  if (!aRow.CLControl.isEmpty())
    member.SetGuidKey(aRow.CLControl);
  if (aFiller.SaveItem(&member))
    return true;
  aError = member.ExecError();
  return false;
}

// A private list is decided by its type alone, without asking for rights. A list the manager does
// not know falls through to the rights check.
bool TCallListCore::MayChange(TQVDBDataFiller &aFiller, int aCLKey)
{
  TQVCallList *callList = CallList(aFiller, aCLKey);
  if (callList && callList->GroupType() == qvgtContactCLPrivate)
    return true;
  // Full rights on a database that keeps none.
  return TQVSecurity::GetModify(aFiller.ItemRights(QStringLiteral("QV_GROUPS"), aCLKey));
}

// Both names go into one arg() call, so a "%2" inside the first name is not taken for the second
// placeholder.
QString TCallListCore::NoModifyText(TQVDBDataFiller &aFiller, const QString &aCLName)
{
  return tr("The current user, \"%1\" has not been given access to modify the call list \"%2\".  Please contact your "
            "Quorvane Administrator to obtain access to modify this call list.")
      .arg(directoryName(aFiller), aCLName);
}

// With CL_HI_KEY null the join in MembersSQL finds no history, so each member loads with an empty
// result. Rights are not looked at here; MayChange answers that question.
bool TCallListCore::Reset(TQVDBDataFiller &aFiller, int aCLKey, QString &aError)
{
  aError.clear();
  TQVADOConnection *con = aFiller.DBConnection();
  if (!con) {
    aError = tr("The database connection is not open.");
    return false;
  }
  const QString sql = QStringLiteral("update QV_CALLLIST_NAME set CL_HI_KEY = null where CL_GR_KEY = ") + num(aCLKey);
  if (con->ExecuteSQL(sql, aError))
    return true;
  TQVSQLLog::Log(sql, aError);
  return false;
}

// Smith, "Al" becomes "Smith, ""Al""". An empty value is written without quotes, so a, nothing and
// b give a,,b.
QString TCallListCore::CSVLine(const QStringList &aValues)
{
  QStringList out;
  for (const QString &v : aValues) {
    bool quote = false;
    for (const QChar c : v)
      if (c.unicode() <= 0x20 || c == QLatin1Char(',') || c == QLatin1Char('"')) {
        quote = true;
        break;
      }
    if (quote) {
      QString inner = v;
      inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      out << QLatin1Char('"') + inner + QLatin1Char('"');
    } else {
      out << v;
    }
  }
  return out.join(QLatin1Char(','));
}

// QSaveFile writes to a temporary file and replaces the target in commit(); returning earlier
// drops the temporary file and leaves an existing target as it was.
bool TCallListCore::WriteCSV(const QString &aFileName, const QStringList &aHeader, const QList<TCallListRow> &aRows,
                             QString &aError)
{
  aError.clear();
  QSaveFile file(aFileName);
  // Text mode turns each '\n' written below into the platform's line end.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    aError = file.errorString();
    return false;
  }
  QTextStream out(&file);
  out.setEncoding(QStringConverter::Utf8);
  out << CSVLine(aHeader) << '\n';
  for (const TCallListRow &r : aRows)
    out << CSVLine({r.DisplayName, r.OrgName, r.Phone, r.Result}) << '\n';
  // The stream buffers, so its text must reach the file before commit(). A stream error ends the
  // condition early and commit() is not called.
  out.flush();
  if (out.status() != QTextStream::Ok || !file.commit()) {
    aError = file.errorString();
    return false;
  }
  return true;
}
