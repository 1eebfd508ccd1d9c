/*
 * Reads and writes access rights, kept as bit masks in QV_SECURITY rows that tie a directory key
 * to an item key and an area name. A directory key of -1 stands for everybody and an item key of
 * -1 for the whole area, so a lookup that ends in -1 must not slip into a statement unchecked.
 * Distinguished names become numeric keys through QV_LDAP, and both the saving and the asking
 * methods work on those keys. To answer a question, TQVRootAccess loads everybody's area rights,
 * TQVRootER widens them with the user's own and group rows, and GetEffectiveRights adds the rows
 * of one item. Rights are joined by OR throughout, so no row can take away what another one
 * grants.
 */
#include "QVSecurity.h"

#include "CU.h"
#include "QVContactManager.h"
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "QVLogs.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// A rights insert that keeps meeting a duplicate key takes a fresh key a
// bounded number of times: two programs racing for the same key settle
// within a few rounds, and a key query that keeps failing cannot spin.
constexpr int kMaxKeyRetries = 10;

// The area names below are data as well as identifiers: they are stored in SE_QV_TABLE and
// compared with it, so changing one orphans the rows already saved under the old text.
const QString kTableLDAP = QStringLiteral("QV_LDAP");
const QString kTableSecurity = QStringLiteral("QV_SECURITY");
const QString kAreaContacts = QStringLiteral("QV_NAME");
const QString kAreaNameMember = QStringLiteral("NAME_MEMBER");
const QString kAreaGroups = QStringLiteral("QV_GROUPS");
const QString kAreaFilters = QStringLiteral("QV_FILTER");
const QString kAreaHistory = QStringLiteral("QV_HISTORY");
const QString kAreaEvents = QStringLiteral("QV_EVENT");
const QString kAreaProperties = QStringLiteral("QV_PID");
const QString kAreaGenFeatures = QStringLiteral("GENFEATURES");

QString tr(const char *aText)
{
  return QCoreApplication::translate("TQVSecurity", aText);
}

// How an engine tests that SE_RIGHTS holds the bits of a value.
enum class BitTest {
  BitAndFunction, // BITAND(SE_RIGHTS,r) = r
  Ampersand,      // SE_RIGHTS & r = r
  InList,         // SE_RIGHTS in (every value 1..255 holding the bits)
};

struct RightsSQLRow
{
  TADOProviderType Provider;
  BitTest Test;
};

// One row per provider. SQLite runs MySQL's "&" form. An unknown ODBC
// engine gets the value list, which is plain SQL every engine runs.
constexpr RightsSQLRow kRightsSQL[] = {
    {ptOracle, BitTest::BitAndFunction},   {ptMSSQL, BitTest::Ampersand},     {ptDb2, BitTest::BitAndFunction},
    {ptSybase, BitTest::Ampersand},        {ptPervasive, BitTest::InList},    {ptJET, BitTest::InList},
    {ptPostgreSQL, BitTest::Ampersand},    {ptUnknownProvider, BitTest::InList}, {ptMySQL, BitTest::Ampersand},
    {ptACE, BitTest::InList},              {ptSQLite, BitTest::Ampersand},
};

// The table is searched by its Provider column, so the order of its rows does not matter to a
// listed provider. The fallback, however, uses the enum value as an index, so the
// ptUnknownProvider row has to stay at exactly that position.
const RightsSQLRow &rightsRow(TADOProviderType aProvider)
{
  for (const RightsSQLRow &r : kRightsSQL)
    if (r.Provider == aProvider)
      return r;
  return kRightsSQL[ptUnknownProvider];
}

QString num(int aValue)
{
  return QString::number(aValue);
}

// The error is recognised by its text, in any letter case, since the engines word it differently.
// SaveAssignedRights retries only when this returns true.
bool isDuplicateKeyError(const QString &aError)
{
  const QString upper = aError.toUpper();
  return upper.contains(QStringLiteral("UNIQUE")) || upper.contains(QStringLiteral("DUPLICATE"));
}

// A key list as it may enter SQL: only the integers of a comma list, so
// that nothing but numbers reaches the statement.
QString checkedKeyList(const QString &aList)
{
  // For example "-1,5, x,7" becomes "-1, 5, 7": a part that is not an integer is dropped without a
  // message. The result is empty when nothing parses, and "in ()" is not portable SQL, so a caller
  // needs a list that cannot be empty or a test for it.
  QStringList keys;
  for (const QString &part : aList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int key = part.trimmed().toInt(&ok);
    if (ok)
      keys << num(key);
  }
  return keys.join(QStringLiteral(", "));
}

} // namespace

// ---------------------------------------------------------------------------
// Bits

void TQVSecurity::SetRightFromBoolean(bool aRight, int &aRights, int aBitValue)
{
  // Only the bits of aBitValue change; the rest of the mask is kept, so one mask can be built up
  // by a call per right.
  if (aRight)
    aRights |= aBitValue;
  else
    aRights &= ~aBitValue;
}

// Only the value 1 counts as granted; any other state, 0 and 2 alike, clears the bits.
void TQVSecurity::SetRightForCheckState(int aCheckState, int &aRights, int aBitValue)
{
  SetRightFromBoolean(aCheckState == 1, aRights, aBitValue);
}

// Adds the Read, Delete and Modify bits of aRights to what aEffective already holds. Write is left
// out on purpose of the mask, so an area's Write has to reach the result through
// ProcessRWDMRights.
void TQVSecurity::ProcessRDMRights(int &aEffective, int aRights)
{
  aEffective |= aRights & (QVRightRead | QVRightDelete | QVRightModify);
}

void TQVSecurity::ProcessRWDMRights(int &aEffective, int aRights)
{
  aEffective |= aRights & (QVRightRead | QVRightWrite | QVRightDelete | QVRightModify);
}

// Delete and the general-feature bits have no line in this text, so it is not a full account of
// the mask.
QString TQVSecurity::MakeTextFromRights(int aRights)
{
  const QString crlf = QStringLiteral("\r\n");
  return tr("Current user's access QV Item is:") + crlf +
         (GetRead(aRights) ? tr("Read: True") : tr("Read: False")) + crlf +
         (GetWrite(aRights) ? tr("Write: True") : tr("Write: False")) + crlf +
         (GetModify(aRights) ? tr("Modify: True") : tr("Modify: False"));
}

// ---------------------------------------------------------------------------
// Keys and directory rows

int TQVSecurity::MakePrimKey(const QString &aTableName, const QString &aFieldName, TQVQuery *aQuery)
{
  // NewKey has three outcomes here: a positive key is used as it is, a negative one is logged and
  // handed back as failure, and 0 falls through to the MAX query below. Callers have to test for a
  // negative result before they insert.
  if (!aQuery)
    return -1;
  if (TQVADOConnection *con = aQuery->Connection()) {
    QString error;
    const int key = con->NewKey(aTableName, error);
    if (key < 0)
      TQVSQLLog::Log(aTableName, error);
    if (key != 0)
      return key;
  }
  // The query is closed before its SQL is replaced because callers may hand in one they have
  // already used.
  aQuery->Close();
  aQuery->SetSQL(QStringLiteral("Select MAX(") + aFieldName + QStringLiteral(") as ID from ") + aTableName);
  if (!aQuery->Open()) {
    TQVSQLLog::Log(aQuery->SQL(), aQuery->LastError());
    return -1;
  }
  aQuery->First();
  // A highest key of 41 gives 42. Nothing reserves that number, so another program can insert the
  // same key first; SaveAssignedRights handles that case by retrying.
  const int key = aQuery->FieldByName(QStringLiteral("ID")).AsInteger() + 1;
  aQuery->Close();
  return key;
}

int TQVSecurity::MakePrimKeyLDAP(TQVQuery *aQuery)
{
  return MakePrimKey(kTableLDAP, QStringLiteral("LD_KEY"), aQuery);
}

int TQVSecurity::MakePrimKeySecurity(TQVQuery *aQuery)
{
  return MakePrimKey(kTableSecurity, QStringLiteral("SE_KEY"), aQuery);
}

namespace {

// Every directory key with its DN. The engines compare text by their own
// collations (MariaDB's folds case and accents), so the DNs are matched
// here, exactly, in their rights-key form; the table holds a row per user
// and group with rights, few enough to read whole.
bool readLDAPKeys(TQVADOConnection *aADOCon, QList<QPair<int, QString>> &aRows)
{
  // The return value separates a failed read (false) from an empty table (true with no rows).
  // GetCurrentUserLDKeys relies on this to create entries only when it knows what is already
  // there.
  aRows.clear();
  const QString sql = QStringLiteral("select LD_KEY, LD_DN from QV_LDAP order by LD_KEY");
  auto action = aADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return false;
  }
  TQVQuery *ds = action->DataSet();
  // First() is false on an empty set, so the body is never entered without a current row.
  for (bool ok = ds && ds->First(); ok; ok = ds->Next())
    aRows.append({ds->Field(0).AsInteger(), ds->Field(1).AsString()});
  return true;
}

// The key of the DN among the rows: a row spelt exactly so first, else the
// oldest row of the same rights-key form; -1 when none.
int ldapKeyIn(const QList<QPair<int, QString>> &aRows, const QString &aDN)
{
  // The exact pass runs over all the rows before the looser one starts, so an exact spelling under
  // key 9 wins over an equivalent spelling under key 3. Without an exact match the lower key wins,
  // because the rows come ordered by LD_KEY.
  for (const auto &[key, dn] : aRows)
    if (dn == aDN)
      return key;
  const QString wanted = QVRightsKeyDN(aDN);
  for (const auto &[key, dn] : aRows)
    if (QVRightsKeyDN(dn) == wanted)
      return key;
  return -1;
}

} // namespace

// A null connection, a failed read and an unknown DN all give -1, the same number that means
// everybody in SE_LD_KEY. Callers must therefore check the result before using it as a directory
// key.
int TQVSecurity::FindLDAPEntry(TQVADOConnection *aADOCon, const QString &aDN)
{
  QList<QPair<int, QString>> rows;
  if (!aADOCon || !readLDAPKeys(aADOCon, rows))
    return -1;
  return ldapKeyIn(rows, aDN);
}

// An empty result stands for a missing connection, a failed query or an unknown key alike; only
// the failed query leaves a log entry.
QString TQVSecurity::FindLDAPEntry(TQVADOConnection *aADOCon, int aLDKey)
{
  if (!aADOCon)
    return {};
  const QString sql = QStringLiteral("select LD_DN from QV_LDAP where LD_KEY = ") + num(aLDKey);
  auto action = aADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return {};
  }
  TQVQuery *ds = action->DataSet();
  if (!ds || !ds->First())
    return {};
  return ds->FieldByName(QStringLiteral("LD_DN")).AsString();
}

// Inserts without looking for an existing row, so the caller has to search first, as
// SaveAssignedRights and GetCurrentUserLDKeys do. The DN is bound rather than pasted into the
// statement, so quotes in it do no harm.
int TQVSecurity::CreateLDAPEntry(TQVADOConnection *aADOCon, const QString &aDN)
{
  if (!aADOCon)
    return -1;
  auto query = aADOCon->MakeQuery();
  const int key = MakePrimKeyLDAP(query.get());
  // Without a key there is nothing sound to insert.
  if (key < 0)
    return -1;
  QString err;
  const QString sql = QStringLiteral("insert into QV_LDAP (LD_KEY, LD_DN) values (?, ?)");
  if (!aADOCon->ExecuteBoundSQL(sql, {key, aDN}, err)) {
    TQVSQLLog::Log(sql, err);
    return -1;
  }
  return key;
}

// ---------------------------------------------------------------------------
// Rights rows

void TQVSecurity::SaveAssignedRights(TQVADOConnection *aADOCon, const QString &aDN, int aSEKey, int aItemKey,
                                     const QString &aItemTable, int aRights)
{
  // Resolves the DN to a directory key, making the entry on first use, and leaves the rest to the
  // overload that takes keys. Nothing is returned, so a caller learns of a failure only from the
  // log.
  if (!aADOCon)
    return;
  int ldKey = FindLDAPEntry(aADOCon, aDN);
  if (ldKey == -1)
    ldKey = CreateLDAPEntry(aADOCon, aDN);
  // -1 names everybody: a DN whose row could not be made must not turn into
  // a grant to every user.
  if (ldKey == -1)
    return;
  SaveAssignedRights(aADOCon, aSEKey, ldKey, aItemKey, aItemTable, aRights);
}

// Here a directory key of -1 is a legal argument and writes a row for everybody, so the test for
// an unresolved DN belongs to the caller. An aSEKey of -1 means that the row's key is not known,
// not that the row is new.
bool TQVSecurity::SaveAssignedRights(TQVADOConnection *aADOCon, int aSEKey, int aLDKey, int aItemKey,
                                     const QString &aItemTable, int aRights)
{
  if (!aADOCon)
    return false;
  int seKey = aSEKey;
  // An existing row for the same user, item and area is looked up first, so that saving again
  // updates it instead of adding a second one. If none is found, or the lookup fails, seKey stays
  // -1 and the loop below inserts.
  if (seKey == -1) {
    const QString sql =
        QStringLiteral("select SE_KEY from QV_SECURITY where SE_LD_KEY = ? and SE_QV_KEY = ? and SE_QV_TABLE = ?");
    auto action = aADOCon->ExecuteBoundSQL(sql, {aLDKey, aItemKey, aItemTable});
    if (!action->ExecSuccess)
      TQVSQLLog::Log(sql, action->ExecErrors);
    else if (action->DataSet() && action->DataSet()->First())
      seKey = action->DataSet()->FieldByName(QStringLiteral("SE_KEY")).AsInteger();
  }

  auto query = aADOCon->MakeQuery();
  // The first try plus kMaxKeyRetries further ones, at most eleven rounds. The query object is
  // shared by all of them, so its SQL and its values are set afresh in each round.
  for (int attempt = 0; attempt <= kMaxKeyRetries; ++attempt) {
    int tried = -1;
    if (seKey == -1) {
      const int newKey = MakePrimKeySecurity(query.get());
      if (newKey < 0)
        return false; // logged by MakePrimKey
      tried = newKey;
      query->SetSQL(QStringLiteral("insert into QV_SECURITY (SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS, SE_KEY) "
                                   "values (?, ?, ?, ?, ?)"));
    } else {
      query->SetSQL(QStringLiteral("update QV_SECURITY set SE_LD_KEY = ?, SE_QV_KEY = ?, SE_QV_TABLE = ?, "
                                   "SE_RIGHTS = ? where SE_KEY = ?"));
    }
    // Both statements take their placeholders in the same order with SE_KEY last, as the new key
    // in the insert and as the row to find in the update. That lets one value list serve both; a
    // change to the column order has to be made in all three places.
    query->SetBindValues({aLDKey, aItemKey, aItemTable, aRights, seKey == -1 ? tried : seKey});
    const bool saved = aADOCon->ExecQueryRetryable(*query);
    query->ClearBindValues();
    if (saved)
      return true;
    // Any error other than a duplicate key ends the attempt at once, since a fresh key would not
    // cure it. The last permitted round gives up in the same way.
    if (!isDuplicateKeyError(query->LastError()) || attempt == kMaxKeyRetries) {
      TQVSQLLog::Log(query->SQL(), query->LastError());
      return false;
    }
    // The connection is told which key was found taken before the next round asks it for another;
    // otherwise it would have no word of the collision from here.
    if (seKey == -1 && tried > 0)
      aADOCon->KeyTaken(kTableSecurity, QStringLiteral("SE_KEY"), tried);
    // With seKey at -1 the next round goes through the insert branch and fetches a new key.
    seKey = -1;
  }
  return false;
}

// The same aSEKey goes with each item, so a list of several items needs -1 here: with a real row
// key each pass would rewrite that one row and only the last item would remain. Parts that are not
// integers are skipped.
void TQVSecurity::SaveAssignedRightsMult(TQVADOConnection *aADOCon, const QString &aDN, int aSEKey,
                                         const QString &aItemKeys, const QString &aItemTable, int aRights)
{
  for (const QString &part : aItemKeys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int itemKey = part.trimmed().toInt(&ok);
    if (ok)
      SaveAssignedRights(aADOCon, aDN, aSEKey, itemKey, aItemTable, aRights);
  }
}

// The mirror of the overload above: one item, many directory keys. A -1 in the list parses like
// any other number and grants the rights to everybody, and several keys again call for an aSEKey
// of -1.
void TQVSecurity::SaveAssignedRightsMult(TQVADOConnection *aADOCon, int aSEKey, const QString &aLDKeys, int aItemKey,
                                         const QString &aItemTable, int aRights)
{
  for (const QString &part : aLDKeys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int ldKey = part.trimmed().toInt(&ok);
    if (ok)
      SaveAssignedRights(aADOCon, aSEKey, ldKey, aItemKey, aItemTable, aRights);
  }
}

void TQVSecurity::DeleteAllAssignedRights(TQVADOConnection *aADOCon, const QString &aDN)
{
  // The test below matters because an unknown DN gives -1, and deleting by that key would remove
  // everybody's rows, the area-wide root rows among them. The entry in QV_LDAP itself stays.
  const int ldKey = FindLDAPEntry(aADOCon, aDN);
  if (ldKey <= 0)
    return;
  QString err;
  const QString sql = QStringLiteral("delete from QV_SECURITY where SE_LD_KEY = ") + num(ldKey);
  if (!aADOCon->ExecuteSQL(sql, err))
    TQVSQLLog::Log(sql, err);
}

void TQVSecurity::DeleteAssignedRight(TQVADOConnection *aADOCon, const QString &aSEKey)
{
  if (!aADOCon)
    return;
  // The key comes from a window's cell: only a number may reach the SQL.
  bool ok = false;
  const int seKey = aSEKey.trimmed().toInt(&ok);
  // The quoted form of a key that is not a number is built only for the log entry; the return
  // below comes before the statement could run.
  const QString sql = QStringLiteral("delete from QV_SECURITY where SE_KEY = ") +
                      (ok ? num(seKey) : SQLQuotedStr(aSEKey));
  if (!ok) {
    TQVSQLLog::Log(sql, tr("The rights row key is not a number."));
    return;
  }
  QString err;
  if (!aADOCon->ExecuteSQL(sql, err))
    TQVSQLLog::Log(sql, err);
}

// ---------------------------------------------------------------------------
// The current user's keys

void TQVSecurity::GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                                       QStringList &acuGroupLDKeys)
{
  // Only a DN the directory vouched for has keys.
  if (!aLDAPCon || !aLDAPCon->Connected())
    return;
  GetCurrentUserLDKeys(aADOCon, aLDAPCon->LDAPDN(), aLDAPCon->PersonsGroupsList(), acuLDKey, acuGroupLDKeys);
}

// One read of QV_LDAP serves the user and all the groups. Group keys are appended without clearing
// the list, and an empty aUserDN leaves acuLDKey as it was, so a caller who wants a fresh answer
// passes empty outputs.
void TQVSecurity::GetCurrentUserLDKeys(TQVADOConnection *aADOCon, const QString &aUserDN,
                                       const QString &aGroupsText, QString &acuLDKey, QStringList &acuGroupLDKeys)
{
  QList<QPair<int, QString>> rows;
  const bool read = aADOCon && readLDAPKeys(aADOCon, rows);
  // After a failed read this gives -1 instead of creating an entry, since the DN may well have
  // one. A newly made entry is added to rows, so a DN that turns up twice in the groups text does
  // not get a second row.
  auto keyOf = [&](const QString &aDN) {
    if (!read)
      return -1;
    int key = ldapKeyIn(rows, aDN);
    if (key == -1) {
      key = CreateLDAPEntry(aADOCon, aDN);
      if (key != -1)
        rows.append({key, aDN});
    }
    return key;
  };
  if (!aUserDN.isEmpty()) {
    const int key = keyOf(aUserDN);
    // A DN without a row would otherwise read as -1, which names everybody.
    acuLDKey = key == -1 ? QString() : num(key);
  }
  // Splitting on runs of line breaks copes with both CRLF and LF text and yields no blank lines
  // between them.
  const QStringList lines = aGroupsText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
  for (const QString &line : lines) {
    // Only the text before the first tab is the DN; a line without a tab is taken whole.
    const QString dn = line.section(QLatin1Char('\t'), 0, 0);
    if (dn.trimmed().isEmpty())
      continue;
    const int key = keyOf(dn);
    if (key != -1)
      acuGroupLDKeys << num(key);
  }
}

// User key "5" with groups 7 and 9 gives "5, 7,9"; the uneven spacing is harmless because
// checkedKeyList rebuilds the list. A null group list gives an empty result even when there is a
// user key, whereas an empty group list gives the user key alone.
QString TQVSecurity::GenerateLDKeyList(const QString &acuLDKey, const QStringList *acuGroupLDKeys)
{
  if (!acuGroupLDKeys)
    return {};
  if (acuLDKey.isEmpty())
    return acuGroupLDKeys->join(QLatin1Char(','));
  if (acuGroupLDKeys->isEmpty())
    return acuLDKey;
  return acuLDKey + QStringLiteral(", ") + acuGroupLDKeys->join(QLatin1Char(','));
}

// Puts everybody's key in front, so the list is never empty and the rows meant for all users are
// found too: "5" with groups 7 and 9 gives "-1,5, 7,9".
QString TQVSecurity::GenerateLDKeyListWithRoot(const QString &acuLDKey, const QStringList *acuGroupLDKeys)
{
  const QString list = GenerateLDKeyList(acuLDKey, acuGroupLDKeys);
  if (list.isEmpty())
    return QStringLiteral("-1");
  return QStringLiteral("-1,") + list;
}

// ---------------------------------------------------------------------------
// Confirmations

bool TQVSecurity::ConfirmARDeletion(const QString &aCategory, const QString &aItem, const QString &aDN)
{
  // An empty item or the text "N/A" marks a right on a whole category, so the question then names
  // no item. Passing all the values in one arg() call keeps a "%1" inside a name from being
  // replaced in its turn.
  const QString start = tr("Do you want to delete the assigned right giving access to ");
  QString text;
  if (aItem.isEmpty() || aItem == QStringLiteral("N/A"))
    text = start + tr("Category: \"%1\" for user: \"%2\"?").arg(aCategory, aDN);
  else
    text = start + tr("Category: \"%1\", Item: \"%2\" for user: \"%3\"?").arg(aCategory, aItem, aDN);
  return TCU::DisplayConfirmationDlg(text, 0);
}

bool TQVSecurity::ConfirmSelectedARDeletion(const QString &aDN)
{
  return TCU::DisplayConfirmationDlg(tr("Do you want to delete all the selected assigned rights for ") +
                                         tr("user: \"%1\"").arg(aDN),
                                     0);
}

bool TQVSecurity::ConfirmAllARDeletion(const QString &aDN)
{
  return TCU::DisplayConfirmationDlg(
      tr("Do you want to delete ALL the assigned rights for ") + tr("user: \"%1\"").arg(aDN), 0);
}

bool TQVSecurity::ConfirmGenFeatureDeletion(const QString &aDN)
{
  return TCU::DisplayConfirmationDlg(tr("Do you want to delete the General Features assigned rights for ") +
                                         tr("user: \"%1\"").arg(aDN),
                                     0);
}

// ---------------------------------------------------------------------------
// Bit tests

QString TQVSecurity::GenerateBitList(int aBitValue, int aRange)
{
  // A value is listed only if it holds all the bits asked for: bits 3 with a range of 8 give
  // "3,7". Zero is never listed, as the count starts at 1.
  QStringList values;
  for (int i = 1; i <= aRange; ++i)
    if ((i & aBitValue) == aBitValue)
      values << num(i);
  return values.join(QLatin1Char(','));
}

QString TQVSecurity::GeneratePervasiveBitList()
{
  return GenerateBitList(QVRightRead, 255);
}

// For bit value 4 the three forms are "(BITAND(SE_RIGHTS,4) = 4)", "(SE_RIGHTS & 4 = 4)" and a
// list starting " SE_RIGHTS in (4,5,6,7,12". In the engines given the "&" form that operator binds
// tighter than "=", unlike in C++, so it needs no inner parentheses. SE_RIGHTS is unqualified, so
// the surrounding statement must not have two columns of that name.
QString TQVSecurity::GenerateSQLBitwiseAnd(TADOProviderType aProvider, int aBitValue)
{
  const QString r = num(aBitValue);
  switch (rightsRow(aProvider).Test) {
  case BitTest::BitAndFunction:
    return QStringLiteral("(BITAND(SE_RIGHTS,") + r + QStringLiteral(")") + QStringLiteral(" = ") + r +
           QStringLiteral(")");
  case BitTest::Ampersand:
    return QStringLiteral("(SE_RIGHTS & ") + r + QStringLiteral(" = ") + r + QStringLiteral(")");
  case BitTest::InList:
    break;
  }
  // The list ends at 255, so this form does not match a mask with bits above the low eight.
  return QStringLiteral(" SE_RIGHTS in (") + GenerateBitList(aBitValue, 255) + QStringLiteral(")");
}

QString TQVSecurity::GenerateSQLBitwiseAnd(TQVADOConnection *aADOCon, int aBitValue)
{
  return GenerateSQLBitwiseAnd(aADOCon ? aADOCon->ProviderType() : ptUnknownProvider, aBitValue);
}

// ---------------------------------------------------------------------------
// Effective rights on one item

QString TQVSecurity::MakeSQLForEffectiveRights(TADOProviderType aProvider, int aItemKey, const QString &aItemTable,
                                               const QString &acuLDKey, const QStringList *acuGroupLDKeys)
{
  Q_UNUSED(aProvider); // one form serves every engine
  const QString k = num(aItemKey);
  // The key list always starts with -1, so it cannot come out empty here and everybody's rows are
  // always included.
  const QString keys = checkedKeyList(GenerateLDKeyListWithRoot(acuLDKey, acuGroupLDKeys));
  // For item 12 this asks for item keys 12 and -1, which brings in the area-wide rows together
  // with the item's own. Only contacts need the longer statement, because they also inherit rights
  // from their groups.
  if (aItemTable != kAreaContacts)
    return QStringLiteral("select * from QV_SECURITY where SE_QV_KEY in (") + k + QStringLiteral(", -1) and ") +
           QStringLiteral("SE_QV_TABLE = ") + SQLQuotedStr(aItemTable) + QStringLiteral(" and SE_LD_KEY in (") +
           keys + QLatin1Char(')');
  // A contact's rows: those on the contact itself or on all contacts, and
  // those on a group the contact belongs to. A row of everybody on one
  // contact counts for that contact only; rows for all contacts carry
  // item key -1 whoever they name.
  return QStringLiteral("select SE_LD_KEY, SE_QV_KEY, SE_RIGHTS from QV_SECURITY where SE_LD_KEY in (") + keys +
         QStringLiteral(") and ((SE_QV_TABLE = 'QV_NAME' and SE_QV_KEY in (") + k +
         QStringLiteral(", -1)) or (SE_QV_TABLE = 'NAME_MEMBER' and SE_QV_KEY in "
                        "(select VZ_GR_KEY from QV_GROUP_NAME where VZ_NA_KEY in (") +
         k + QStringLiteral(", -1))))");
}

// Starts from the area rights held in aRootER and adds each matching row on top. A null aRootER is
// allowed and simply leaves the rows to decide.
int TQVSecurity::GetEffectiveRights(TQVADOConnection *aADOCon, TQVRootER *aRootER, int aItemKey,
                                    const QString &aItemTable, const QString &acuLDKey,
                                    const QStringList *acuGroupLDKeys)
{
  // Without a connection nothing can be read, so nothing is granted.
  if (!aADOCon)
    return 0;
  // With security switched off, or with no particular item (-1), all the item rights are granted
  // without a query.
  if (!aADOCon->Security() || aItemKey == -1)
    return QVFullItemRights;
  int rights = 0;
  if (aRootER) {
    // Write is not taken over from the area rights here. For a contact it still arrives through
    // the area-wide rows the query returns, but NAME_MEMBER items are queried by their own area
    // name, so Write on all contacts does not carry over to them.
    if (aItemTable == kAreaNameMember || aItemTable == kAreaContacts)
      ProcessRDMRights(rights, aRootER->ContactAccessER()->Rights());
    else if (aItemTable == kAreaGroups)
      ProcessRDMRights(rights, aRootER->GroupAccessER()->Rights());
    else if (aItemTable == kAreaProperties)
      ProcessRDMRights(rights, aRootER->PropertyAccessER()->Rights());
  }
  const QString sql =
      MakeSQLForEffectiveRights(aADOCon->ProviderType(), aItemKey, aItemTable, acuLDKey, acuGroupLDKeys);
  auto action = aADOCon->ExecuteSQL(sql);
  // When the rows cannot be read, the answer falls back to the area rights gathered so far and is
  // not widened.
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return rights;
  }
  TQVQuery *ds = action->DataSet();
  if (ds && ds->First()) {
    while (!ds->Eof()) {
      ProcessRWDMRights(rights, ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger());
      ds->Next();
    }
  }
  return rights;
}

// ---------------------------------------------------------------------------
// Rights objects

void TQVRights::SetFromMask(int aMask)
{
  // Each flag is set or cleared from the mask, so the call replaces the earlier state instead of
  // adding to it. To add rights, a caller has to combine the masks first, as computeArea does.
  SetRead_(TQVSecurity::GetRead(aMask));
  SetWrite_(TQVSecurity::GetWrite(aMask));
  SetDelete(TQVSecurity::GetDelete(aMask));
  SetModify(TQVSecurity::GetModify(aMask));
  SetSupervisor(TQVSecurity::GetSupervisor(aMask));
  SetDMU(TQVSecurity::GetDMU(aMask));
  SetPrinting(TQVSecurity::GetPrinting(aMask));
  SetRemoteSync(TQVSecurity::GetRemoteSync(aMask));
}

TQVRootRights::TQVRootRights(TQVADOConnection *aADOCon) : fADOCon(aADOCon) {}

// Writes the area's row for everybody, inserting when fSEKey is -1 and updating otherwise; Refresh
// in TQVRootAccess supplies the key of an existing row. Unlike SaveAssignedRights it does not
// retry a duplicate key but shows the error to the user.
bool TQVRootRights::SaveRootRow()
{
  if (!fADOCon)
    return false;
  QString sql;
  const bool inserting = fSEKey == -1;
  // SE_KEY is missing here because an insert does not know it yet; it is appended when the
  // statement runs, as the last placeholder in both forms.
  const QVariantList values{AreaName(), fRights};
  if (inserting) {
    auto query = fADOCon->MakeQuery();
    const int key = TQVSecurity::MakePrimKeySecurity(query.get());
    if (key < 0) {
      QVMessageDlg(tr("Error saving root rights: ") + query->LastError(), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    // The key is stored before the insert because the value list below reads it from fSEKey, which
    // is why a failure has to put -1 back.
    fSEKey = key;
    sql = QStringLiteral("insert into QV_SECURITY (SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS, SE_KEY) "
                         "values (-1, -1, ?, ?, ?)");
  } else {
    sql = QStringLiteral("update QV_SECURITY set SE_LD_KEY = -1, SE_QV_KEY = -1, SE_QV_TABLE = ?, SE_RIGHTS = ? "
                         "where SE_KEY = ?");
  }
  QString err;
  if (!fADOCon->ExecuteBoundSQL(sql, values + QVariantList{fSEKey}, err)) {
    // The row was not made: the next save must insert again rather than
    // update a row that does not exist.
    if (inserting)
      fSEKey = -1;
    QVMessageDlg(tr("Error saving root rights: ") + err, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}

// Defines the constructor, the area name and the unsecured default of one area class. Area must
// match the SE_QV_TABLE text exactly, since that is how rows find their object, and Default is the
// mask in force while security is off.
#define QV_ROOT_RIGHTS_IMPL(Class, Area, Default, ...)                                                         \
  Class::Class(TQVADOConnection *aADOCon) : TQVRootRights(aADOCon)                                            \
  {                                                                                                            \
    fUsedRights = QStringList{__VA_ARGS__};                                                                    \
  }                                                                                                            \
  QString Class::AreaName() const { return Area; }                                                             \
  int Class::UnsecuredDefault() const { return Default; }

// The default mask and the list of right names are separate arguments that nothing checks against
// each other, so a right added to an area has to be entered in both.
QV_ROOT_RIGHTS_IMPL(TQVRootGenFeaturesAccess, kAreaGenFeatures, QVRightDMU | QVRightPrinting | QVRightRemoteSync,
                    QStringLiteral("DMU"), QStringLiteral("Printing"), QStringLiteral("Remote Sync"))
QV_ROOT_RIGHTS_IMPL(TQVRootContactAccess, kAreaContacts, QVFullItemRights, QStringLiteral("Read"),
                    QStringLiteral("Write"), QStringLiteral("Delete"), QStringLiteral("Modify"))
QV_ROOT_RIGHTS_IMPL(TQVRootGroupAccess, kAreaGroups, QVFullItemRights, QStringLiteral("Read"),
                    QStringLiteral("Write"), QStringLiteral("Delete"), QStringLiteral("Modify"))
QV_ROOT_RIGHTS_IMPL(TQVRootFilterAccess, kAreaFilters, QVFullItemRights, QStringLiteral("Read"),
                    QStringLiteral("Write"), QStringLiteral("Delete"), QStringLiteral("Modify"))
QV_ROOT_RIGHTS_IMPL(TQVRootHistoryAccess, kAreaHistory, QVRightRead | QVRightWrite, QStringLiteral("Read"),
                    QStringLiteral("Write"))
QV_ROOT_RIGHTS_IMPL(TQVRootEventsAccess, kAreaEvents, QVRightRead | QVRightWrite, QStringLiteral("Read"),
                    QStringLiteral("Write"))
QV_ROOT_RIGHTS_IMPL(TQVRootPropertyAccess, kAreaProperties, QVRightRead | QVRightModify, QStringLiteral("Read"),
                    QStringLiteral("Modify"))

#undef QV_ROOT_RIGHTS_IMPL

TQVRootAccess::TQVRootAccess(TQVADOConnection *aADOCon)
    : fADOCon(aADOCon), fRGenFeaturesAccess(std::make_unique<TQVRootGenFeaturesAccess>(aADOCon)),
      fRContactAcc(std::make_unique<TQVRootContactAccess>(aADOCon)),
      fRGroupAcc(std::make_unique<TQVRootGroupAccess>(aADOCon)),
      fRFilterAcc(std::make_unique<TQVRootFilterAccess>(aADOCon)),
      fRHistoryAcc(std::make_unique<TQVRootHistoryAccess>(aADOCon)),
      fREventsAcc(std::make_unique<TQVRootEventsAccess>(aADOCon)),
      fRPropertyAcc(std::make_unique<TQVRootPropertyAccess>(aADOCon))
{
  // Runs in the body because it walks all the area objects, which the initialiser list has built
  // by then.
  Refresh();
}

// The pointers are borrowed from the unique_ptr members and are valid only as long as this object.
// Refresh reaches the areas solely through this list, so an area left out would get neither its
// default nor its stored rights.
QList<TQVRootRights *> TQVRootAccess::holders() const
{
  return {fRGenFeaturesAccess.get(), fRContactAcc.get(), fRGroupAcc.get(),   fRFilterAcc.get(),
          fRHistoryAcc.get(),        fREventsAcc.get(),  fRPropertyAcc.get()};
}

// Loads the rows for everybody on whole areas, or the fixed defaults when there is no connection
// or security is off. The objects are not reset first: after a failed query, or for an area
// without a row, they keep the rights and SE_KEY they had.
void TQVRootAccess::Refresh()
{
  if (!fADOCon || !fADOCon->Security()) {
    for (TQVRootRights *h : holders())
      h->SetRights(h->UnsecuredDefault());
    return;
  }
  const QString sql = QStringLiteral("select * from QV_SECURITY where SE_LD_KEY = -1 and SE_QV_KEY = -1");
  auto action = fADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  if (!ds || !ds->First())
    return;
  const QList<TQVRootRights *> all = holders();
  while (!ds->Eof()) {
    const QString area = ds->FieldByName(QStringLiteral("SE_QV_TABLE")).AsString();
    for (TQVRootRights *h : all) {
      // Rows whose area name matches no object are passed over. Should an area have two rows, the
      // one read last supplies both the rights and the key, so the two still belong together.
      if (h->AreaName() == area) {
        h->SetRights(ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger());
        h->SetSEKey(ds->FieldByName(QStringLiteral("SE_KEY")).AsInteger());
      }
    }
    ds->Next();
  }
}

TQVRootER::TQVRootER(TQVADOConnection *aADOCon, TQVRootAccess *aRootAccess, const QString &aCULDKeys)
    : fADOCon(aADOCon), fRootAccess(aRootAccess), fCULDKeys(aCULDKeys),
      fGenFeaturesER(std::make_unique<TQVGenFeaturesER>()),
      fContactAccessER(std::make_unique<TQVContactAccessER>()),
      fGroupAccessER(std::make_unique<TQVGroupAccessER>()),
      fPropAccessER(std::make_unique<TQVPropertyAccessER>()), fHistAccessER(std::make_unique<TQVHistAccessER>()),
      fEventsAccessER(std::make_unique<TQVEventsAccessER>())
{
  Refresh();
}

// Works from whatever fRootAccess holds at this moment and does not reload it, so after a change
// to the root rows TQVRootAccess::Refresh has to run first. The filter area has no counterpart
// here and is not computed.
void TQVRootER::Refresh()
{
  if (!fRootAccess)
    return;
  computeArea(fGenFeaturesER.get(), fRootAccess->GenFeaturesAccess());
  computeArea(fContactAccessER.get(), fRootAccess->ContactAccess());
  computeArea(fGroupAccessER.get(), fRootAccess->GroupAccess());
  computeArea(fPropAccessER.get(), fRootAccess->PropertyAccess());
  computeArea(fHistAccessER.get(), fRootAccess->HistoryAccess());
  computeArea(fEventsAccessER.get(), fRootAccess->EventsAccess());
}

// Everybody's rights are the starting point, and the area-wide rows of the user's keys are added
// to them. If everybody has 1, the user's row 4 and a group's row 2, the result is 7.
void TQVRootER::computeArea(TQVRights *aRights, TQVRootRights *aRoot)
{
  aRights->SetFromMask(aRoot->Rights());
  // Without a usable key the user has no rows of his own, so everybody's rights stand as the
  // result.
  const QString keys = checkedKeyList(fCULDKeys);
  if (keys.isEmpty() || !fADOCon)
    return;
  // A placeholder holds a single value, so the keys go into the text as checked integers while the
  // area name is bound.
  const QString sql = QStringLiteral("select SE_RIGHTS from QV_SECURITY where SE_QV_KEY = -1 and SE_QV_TABLE = ?") +
                      QStringLiteral(" and SE_LD_KEY in (") + keys + QLatin1Char(')');
  auto action = fADOCon->ExecuteBoundSQL(sql, {aRoot->AreaName()});
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  if (!ds || !ds->First())
    return;
  int mask = aRights->Rights();
  while (!ds->Eof()) {
    // Only the low eight bits count, the same range that the value list of GenerateSQLBitwiseAnd
    // covers.
    mask |= ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger() & 0xFF;
    ds->Next();
  }
  aRights->SetFromMask(mask);
}
