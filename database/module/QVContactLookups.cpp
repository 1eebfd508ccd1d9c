// The contact look-ups of the data module: single values by key, control
// or name, lists of names and addresses, and the searches by e-mail
// address and display name that filing a message runs.

#include "QVContactLookups.h"

#include "CU.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVExecuteSubSQL.h"
#include "QVLogs.h"
#include "QVSQL.h"
#include "internal/QVDatamodRows_p.h"

using namespace QVDatamodText;

namespace {

// Appends one key and display name pair per row without clearing aList first; the searches below
// clear it themselves when their aClearList asks for it. The statement must select both NA_KEY and
// NA_DISPLAYNAME.
void addPairs(TQVADOConnection *aCon, const QString &aSQL, TDblStrList *aList, const QVariantList &aValues = {})
{
  QVForEachRow(
      aCon, aSQL,
      [aList](TQVQuery *ds) {
        aList->Add(ds->FieldByName(QStringLiteral("NA_KEY")).AsString(),
                   ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString());
      },
      aValues);
}

} // namespace

// True means that the statement ran, not that a row was found: on an empty result aRead is not
// called. Callers therefore preset their variable to the answer for "none", such as 0 or -1, and
// let aRead overwrite it. A null connection gives false with nothing logged.
bool QVReadFirstRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRead,
                    const QVariantList &aValues)
{
  if (!aCon)
    return false;
  auto action = aCon->ExecuteBoundSQL(aSQL, aValues);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return false;
  }
  TQVQuery *ds = action->DataSet();
  if (ds && ds->First() && !ds->Eof())
    aRead(ds);
  return true;
}

// Nothing is returned, so a caller cannot tell a failed statement from an empty result; a caller
// that must know the difference has to run the statement itself, as
// GetContactDisplayNamesFromKeyList does.
void QVForEachRow(TQVADOConnection *aCon, const QString &aSQL, const std::function<void(TQVQuery *)> &aRow,
                  const QVariantList &aValues)
{
  if (!aCon)
    return;
  auto action = aCon->ExecuteBoundSQL(aSQL, aValues);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next())
    aRow(ds);
}

// The result of QVReadFirstRow is ignored, so 0 stands for an unknown key as well as for a failed
// statement or no connection.
int TQVContactLookups::GetConTypeFromKey(int aNAKey)
{
  int type = 0;
  QVReadFirstRow(DBConnection(),
                 QStringLiteral("select NA_KEY, NA_CONTYPE") + kCRLF + QStringLiteral("from QV_NAME") + kCRLF +
                     QStringLiteral("where NA_KEY = ") + num(aNAKey),
                 [&](TQVQuery *ds) { type = ds->FieldByName(QStringLiteral("NA_CONTYPE")).AsInteger(); });
  return type;
}

// As with the contact type, 0 may be the stored revision, a missing contact or a failed read; the
// caller cannot tell them apart.
int TQVContactLookups::GetRevisionFromKey(int aNAKey)
{
  int rev = 0;
  QVReadFirstRow(DBConnection(),
                 QStringLiteral("select NA_KEY, NA_REVISION_NUMBER") + kCRLF + QStringLiteral("from QV_NAME") + kCRLF +
                     QStringLiteral("where NA_KEY = ") + num(aNAKey),
                 [&](TQVQuery *ds) { rev = ds->FieldByName(QStringLiteral("NA_REVISION_NUMBER")).AsInteger(); });
  return rev;
}

// Three outcomes: the control value, an empty string when the statement ran but no contact has the
// key, and "-1" when it failed or aADOCon is null. Testing for empty alone would take a failure
// for a control value.
QString TQVContactLookups::GetControlFromKey(TQVADOConnection *aADOCon, int aNAKey)
{
  QString control;
  if (!QVReadFirstRow(aADOCon, QStringLiteral("select NA_CONTROL ") + kCRLF + QStringLiteral("from QV_NAME") + kCRLF +
                              QStringLiteral("where NA_KEY = ") + num(aNAKey),
                 [&](TQVQuery *ds) { control = ds->FieldByName(QStringLiteral("NA_CONTROL")).AsString(); }))
    return QStringLiteral("-1");
  return control;
}

// Follows the link table upwards: the contact is the sub key and the company it hangs under is
// NL_NA_KEY. The statement sets no order, so for a contact with several links the engine decides
// which one is returned.
int TQVContactLookups::GetContactsAssocCompanyKeyFromKey(int aNAKey)
{
  int key = -1;
  QVReadFirstRow(DBConnection(),
                 QStringLiteral("select NL_NA_KEY from QV_NAME_LINK where NL_NA_SUB_KEY = ") + num(aNAKey),
                 [&](TQVQuery *ds) {
                   const TQVField f = ds->FieldByName(QStringLiteral("NL_NA_KEY"));
                   // A NULL company key is turned into -1, the same answer as no link row at all.
                   key = f.IsNull() ? -1 : f.AsInteger();
                 });
  return key;
}

// The control is the caller's text, so it is bound to the "?" instead of being written into the
// statement; a quote in it needs no escaping. Gives 0 when nothing matches.
int TQVContactLookups::GetConTypeFromControl(const QString &aNAControl)
{
  int type = 0;
  QVReadFirstRow(
      DBConnection(), QStringLiteral("select NA_CONTYPE from QV_NAME where NA_CONTROL = ?"),
      [&](TQVQuery *ds) { type = ds->FieldByName(QStringLiteral("NA_CONTYPE")).AsInteger(); }, {aNAControl});
  return type;
}

// No match gives 0 here, while the company look-ups by name and by link give -1; a caller's test
// must suit the method it calls.
int TQVContactLookups::GetNAKeyFromControl(TQVADOConnection *aADOCon, const QString &aNAControl)
{
  int key = 0;
  QVReadFirstRow(
      aADOCon, QStringLiteral("select NA_KEY from QV_NAME where NA_CONTROL = ?"),
      [&](TQVQuery *ds) { key = ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger(); }, {aNAControl});
  return key;
}

int TQVContactLookups::GetCompanyNAKeyFromDisplayName(const QString &aDisplayName)
{
  // An equality test: with LIKE a name holding "%" or "_" would find other
  // companies.
  int key = -1;
  // The arguments are evaluated before QVReadFirstRow can turn down a null connection, so the
  // provider is read behind a test of its own. Type 2 keeps persons of the same name out; when two
  // companies share a name, the first row the engine returns wins.
  QVReadFirstRow(DBConnection(),
            QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTYPE = 2 AND ") +
                TQVSQL::CaseFreeCompare(DBConnection() ? DBConnection()->ProviderType() : ptUnknownProvider,
                                        QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("="), aDisplayName),
            [&](TQVQuery *ds) { key = ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger(); });
  return key;
}

int TQVContactLookups::GetNumContacts()
{
  int count = 0;
  // The alias gives the computed column a name FieldByName can ask for. The count takes in the
  // whole table, whatever the contact type and without the user's row security.
  QVReadFirstRow(DBConnection(), QStringLiteral("select count(NA_KEY) as QV_NUM_CONTACTS from QV_NAME"),
            [&](TQVQuery *ds) { count = ds->FieldByName(QStringLiteral("QV_NUM_CONTACTS")).AsInteger(); });
  return count;
}

// aNAKeyList is both input and output. It is rewritten in the order the rows arrive, so that the
// same index in both lists means the same contact; the caller's order is not kept. With "7",
// "abc", "3" going in, the statement asks for 7 and 3, and if contact 7 no longer exists both
// lists come back with the single entry for 3.
void TQVContactLookups::GetContactDisplayNamesFromKeyList(QStringList &aNAKeyList, QStringList &aDisplayNameList)
{
  const QString keys = keyText(aNAKeyList);
  // With no usable key the statement would end in "in ()", which engines commonly reject; both
  // lists are left as they came.
  if (keys.isEmpty() || !DBConnection())
    return;
  const QString sql = QStringLiteral("select NA_KEY, NA_DISPLAYNAME from QV_NAME where NA_KEY in (") + keys +
                      QStringLiteral(")");
  auto action = DBConnection()->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return;
  }
  // Clearing waits until the statement has succeeded, so a failure leaves the caller's keys and
  // names untouched.
  aNAKeyList.clear();
  aDisplayNameList.clear();
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    aNAKeyList << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
    aDisplayNameList << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
  }
}

// Both texts are cleared first, so a contact without a primary address, or a failed read, gives
// two empty strings. The join goes through PR_AD_PH_KEY: a QV_PRIMARY row with PR_NA_KEY 12,
// PR_TYPE 101 and PR_AD_PH_KEY 40 leads to the QV_ADDRESS row whose AD_KEY is 40.
void TQVContactLookups::GetContactPrimaryEmailFromKey(int aNAKey, QString &aEmailDesc, QString &aEmailAddress)
{
  aEmailDesc.clear();
  aEmailAddress.clear();
  // 101 is the primary e-mail link; 2 is no primary type at all.
  QVReadFirstRow(DBConnection(),
            QStringLiteral("select PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, AD_KEY, AD_DESCRIPTION, AD_EMAIL") + kCRLF +
                QStringLiteral("from QV_PRIMARY, QV_ADDRESS") + kCRLF + QStringLiteral("where PR_NA_KEY = ") +
                num(aNAKey) + QStringLiteral(" AND PR_TYPE = 101 AND AD_KEY = PR_AD_PH_KEY"),
            [&](TQVQuery *ds) {
              aEmailDesc = ds->FieldByName(QStringLiteral("AD_DESCRIPTION")).AsString();
              aEmailAddress = ds->FieldByName(QStringLiteral("AD_EMAIL")).AsString();
            });
}

// False also covers a missing connection or filler and a failed statement, so it does not prove
// that the message is absent. The filler is needed for the user's own and group keys, which go
// into the builder with the row security setting.
bool TQVContactLookups::FoundGWMsgID(const QString &aHistoryTable, const QString &aMsgInfoField,
                                     const QString &aGWMsgID)
{
  if (!DBConnection() || !filler())
    return false;
  TGWMsgIDSQL builder(aGWMsgID, DBConnection()->ProviderType(), aHistoryTable, aMsgInfoField, fContext.RowSecurity(),
                      filler()->cuLDKey(), filler()->cuGroupLDKeys());
  // An import asks this for every e-mail, twice: where the engine keeps
  // prepared statements, all the questions share one.
  const bool bind = DBConnection()->ReusesPreparedStatements();
  // Must come before GetSQLValue, and the value list below must follow the same flag, because the
  // number of bound values has to match the placeholders in the text.
  builder.SetBindValue(bind);
  int count = 0;
  QVReadFirstRow(
      DBConnection(), builder.GetSQLValue(),
      [&](TQVQuery *ds) { count = ds->FieldByName(builder.CountColumnName()).AsInteger(); },
      bind ? QVariantList{aGWMsgID} : QVariantList());
  return count > 0;
}

// The checks come before the clearing: without a connection or filler the list keeps its entries
// even when aClearList is set.
void TQVContactLookups::FindContactFromEmail(const QString &aEmail, TDblStrList *aContactList, bool aClearList)
{
  if (!DBConnection() || !aContactList || !filler())
    return;
  if (aClearList)
    aContactList->Clear();
  TFindEmailSQL b(aEmail, DBConnection()->ProviderType(), fContext.RowSecurity(), filler()->cuLDKey(),
                  filler()->cuGroupLDKeys());
  // An import looks up the sender of every e-mail: where the engine keeps
  // prepared statements, all the look-ups share one.
  const bool bind = DBConnection()->ReusesPreparedStatements();
  b.SetBindValue(bind);
  // The flag given to the builder also decides the value list: one address when it is bound, none
  // otherwise.
  addPairs(DBConnection(), b.GetSQLValue(), aContactList, bind ? QVariantList{aEmail} : QVariantList());
}

void TQVContactLookups::FindContactFromDisplayName(const QString &aDisplayName, TDblStrList *aContactList,
                                                   bool aClearList)
{
  if (!DBConnection() || !aContactList || !filler())
    return;
  if (aClearList)
    aContactList->Clear();
  // Unlike the e-mail search, this one binds no value; the builder receives the name and its text
  // is run without a value list.
  TFindDisplayNameSQL b(aDisplayName, DBConnection()->ProviderType(), fContext.RowSecurity(), filler()->cuLDKey(),
                        filler()->cuGroupLDKeys());
  addPairs(DBConnection(), b.GetSQLValue(), aContactList);
}

// The address takes precedence: the name is searched when no address is given, but not as a second
// try after an address that found nothing.
TQVCSResult TQVContactLookups::FindTargetContacts(const QString &aEmailAddress, const QString &aDisplayName,
                                                  TDblStrList *aContactList, bool aClearList)
{
  if (!aContactList)
    return qvcsNone;
  if (aEmailAddress.isEmpty())
    FindContactFromDisplayName(aDisplayName, aContactList, aClearList);
  else
    FindContactFromEmail(aEmailAddress, aContactList, aClearList);
  // Counts the whole list, not just this search's finds. With aClearList false, a list that came
  // in with one entry and gained another has a count of 2 and gives qvcsMultiple.
  const int n = aContactList->Count();
  return n == 0 ? qvcsNone : n == 1 ? qvcsSingle : qvcsMultiple;
}

// The list is cleared before the connection is checked, so without a connection it comes back
// empty, not with its old entries.
void TQVContactLookups::GetContactEmailsFromKey(int aNAKey, TDblStrList &aEmailList)
{
  aEmailList.Clear();
  if (!DBConnection())
    return;
  TExecuteSubEmailSQL(DBConnection(), aNAKey).GetEmailAddresses(aEmailList);
}

// Both lists grow in the same callback, one entry per row, so an index names the same member in
// each. ctPerson leaves out companies linked under this one, which FindSubCompaniesFromCompanyKey
// reads with the same builder.
void TQVContactLookups::FindCompanyMembersFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNaKey,
                                                         QStringList &aDisplayNameList, QStringList &aNAKeyList)
{
  aDisplayNameList.clear();
  aNAKeyList.clear();
  QVForEachRow(aADOCon, TFindCompanyMembersSQL(aCompanyNaKey, ctPerson).GetSQLValue(), [&](TQVQuery *ds) {
    aDisplayNameList << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
    aNAKeyList << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
  });
}

void TQVContactLookups::FindCompanyMembersFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNaKey,
                                                         QStringList *aSalList, QStringList *aFNameList,
                                                         QStringList *aMNameList, QStringList *aLNameList,
                                                         QStringList *aGenList, QStringList *aDisplayNameList,
                                                         QStringList *aGenderList, QStringList *aCreateDateList,
                                                         QStringList *aNAKeyList)
{
  // Ties each caller's list to the column that fills it, so the checking, clearing and filling
  // loops cannot drift apart. A further column needs an entry here and must also be in what
  // TFindCompanyMembersSQL selects, as the rows are read by these names.
  const std::initializer_list<std::pair<QStringList *, const char *>> lists = {
      {aSalList, "NA_SALUTATION"},       {aFNameList, "NA_FNAME"},
      {aMNameList, "NA_MNAME"},          {aLNameList, "NA_LNAME"},
      {aGenList, "NA_GENERATION"},       {aDisplayNameList, "NA_DISPLAYNAME"},
      {aGenderList, "NA_GENDER"},        {aCreateDateList, "NA_CREATION_DATE"},
      {aNAKeyList, "NA_KEY"}};
  // All the pointers are checked before the first list is cleared; a single missing one leaves the
  // others untouched.
  for (const auto &list : lists)
    if (!list.first)
      return;
  for (const auto &list : lists)
    list.first->clear();
  // Each row adds one text to every list, which keeps the nine of them the same length and lets
  // one index address one member.
  QVForEachRow(aADOCon, TFindCompanyMembersSQL(aCompanyNaKey, ctPerson).GetSQLValue(), [&](TQVQuery *ds) {
    for (const auto &list : lists)
      *list.first << ds->FieldByName(QLatin1String(list.second)).AsString();
  });
}

// The same statement builder as for the person members, asked for ctCompany instead. The three
// lists are filled row by row and stay parallel; all are empty when there are no such companies or
// the statement fails.
void TQVContactLookups::FindSubCompaniesFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNAKey,
                                                       QStringList &aNAKeyList, QStringList &aCNameList,
                                                       QStringList &aCreateDateList)
{
  aNAKeyList.clear();
  aCNameList.clear();
  aCreateDateList.clear();
  QVForEachRow(aADOCon, TFindCompanyMembersSQL(aCompanyNAKey, ctCompany).GetSQLValue(), [&](TQVQuery *ds) {
    aNAKeyList << ds->FieldByName(QStringLiteral("NA_KEY")).AsString();
    aCNameList << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
    aCreateDateList << ds->FieldByName(QStringLiteral("NA_CREATION_DATE")).AsString();
  });
}

QString TQVContactLookups::GetContactDisplayNameFromKey(TQVADOConnection *aADOCon, int aNAKey)
{
  QString name;
  fContext.SetBusy(true);
  QVReadFirstRow(aADOCon,
                 QStringLiteral("select NA_DISPLAYNAME from QV_NAME where NA_KEY = ") + QString::number(aNAKey),
                 [&name](TQVQuery *aDS) { name = aDS->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString(); });
  // Reached after a failed statement too, since QVReadFirstRow reports that by its return value;
  // each SetBusy(true) needs this counterpart, or the busy state would stay on. The name is then
  // still empty.
  fContext.SetBusy(false);
  return name;
}

// Uses the store's own connection. When that is null, the other overload's read is refused and the
// name comes back empty.
QString TQVContactLookups::GetContactDisplayNameFromKey(int aNAKey)
{
  return GetContactDisplayNameFromKey(DBConnection(), aNAKey);
}
