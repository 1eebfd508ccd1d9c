/*
 * Serves one user's view of a contact and opportunity database: it fills lists and managers from
 * tables, works out row rights, and deletes records with the rows that hang on them. Work starts
 * at DBConnection(), which makes a connection on demand, and runs through a reused query object or
 * ExecuteSQL. Managers and lists are made on first access and kept, so a change of user or data
 * reaches them through SetUserName or Refresh. Rights come from an optional model made by the
 * installed factory. InitSecurity fetches the user's keys from that model, so it has to run before
 * SQL conditions or rights lookups that depend on those keys.
 */
#include "QVDBDataFiller.h"
#include "QVNameOrder.h"

#include "QVContactManager.h"
#include "IVInvoice.h"
#include "QVApp.h"
#include "QVCSA.h"
#include "QVDDModule.h"
#include "QVDDModuleManager.h"
#include "QVEmailTemplate.h"
#include "QVEmailTemplateManager.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVOppManager.h"
#include "QVFilterTemplateManager.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVLogs.h"
#include "QVRowSecurity.h"
#include "Records.h"
#include "VZUtils.h"
#include "internal/QVFillerRows_p.h"

#include <QHash>
#include <QSet>
#include <algorithm>

// ---------------------------------------------------------------------------
// Rights factory

namespace {

// The factory sits in a function-local static, so it is built on first use, even when another unit
// registers a factory during its own static initialisation. Returning a reference lets the setter
// and the maker work on the same object.
TQVFillerRightsFactory &rightsFactory()
{
  static TQVFillerRightsFactory factory;
  return factory;
}

} // namespace

// A filler asks for its model once, in its constructor, so a new factory reaches only fillers made
// afterwards. SetRightsModel replaces the model of a filler that already exists.
void QVSetFillerRightsFactory(TQVFillerRightsFactory aFactory)
{
  rightsFactory() = std::move(aFactory);
}

void QVUseFillerItemRights()
{
  // The lambda captures nothing and receives the filler as an argument, so one registration serves
  // different fillers. It writes aRights only when it returns true.
  QVSetRightsSource([](TQVDBDataFiller *aFiller, const QString &aTable, int aKey, TQVRightsMask &aRights) {
    // An unsecured database leaves each record class its own unsecured
    // rights (a contact's are not the 15 of other records).
    if (!aFiller || !aFiller->DBConnection()->Security())
      return false;
    aRights = aFiller->ItemRights(aTable, aKey);
    return true;
  });
}

// Gives null when no factory is installed. The filler accepts that state, and its users of fRights
// test the pointer before calling it.
std::unique_ptr<IQVFillerRights> QVMakeFillerRights()
{
  return rightsFactory() ? rightsFactory()() : nullptr;
}

// ---------------------------------------------------------------------------
// SQL forms per provider

namespace {

// How texts are joined.
enum class ConcatForm { Plus, Pipes, ConcatFunction };

// One provider's SQL dialect. Type repeats the provider the row stands for, so that sqlRow can
// match on it.
struct FillerSQLRow
{
  TADOProviderType Type;
  ConcatForm Concat;
  // Inner joins in place of LEFT JOIN for the opportunity status rules.
  bool AccessJoins;
};

// Indexed by TADOProviderType. SQLite and engines of unknown dialect take
// the standard || for texts. The row-security forms stand in QVRowSecurity.
constexpr FillerSQLRow kFillerSQL[] = {
    {ptOracle, ConcatForm::Pipes, false},      {ptMSSQL, ConcatForm::Plus, false},
    {ptDb2, ConcatForm::Pipes, false},         {ptSybase, ConcatForm::Plus, false},
    {ptPervasive, ConcatForm::Plus, false},    {ptJET, ConcatForm::Plus, true},
    {ptPostgreSQL, ConcatForm::Pipes, false},  {ptUnknownProvider, ConcatForm::Pipes, false},
    {ptMySQL, ConcatForm::ConcatFunction, false}, {ptACE, ConcatForm::Plus, true},
    {ptSQLite, ConcatForm::Pipes, false},
};
// Ties the row count to ptSQLite as the highest enum value. It checks the number of rows, not
// their order.
static_assert(std::size(kFillerSQL) == ptSQLite + 1, "one row per provider");

// The search goes by Type, but the fallback goes by position, so the ptUnknownProvider row must
// stay at the index equal to its enum value.
const FillerSQLRow &sqlRow(TADOProviderType aType)
{
  for (const FillerSQLRow &row : kFillerSQL)
    if (row.Type == aType)
      return row;
  return kFillerSQL[ptUnknownProvider];
}

QString keyText(int aKey)
{
  return QString::number(aKey);
}

// Keys joined for an IN list, at most aChunk per text.
QStringList keyChunks(const QList<int> &aKeys, int aChunk = 500)
{
  // 1200 keys with the default chunk give three texts of 500, 500 and 200 keys. An empty list
  // gives no text at all, so a loop over the chunks sends no statement and never forms an empty IN
  // list. aChunk must be above zero for the loop to advance.
  QStringList chunks;
  for (int i = 0; i < aKeys.size(); i += aChunk) {
    QStringList part;
    for (int j = i; j < std::min<int>(i + aChunk, aKeys.size()); ++j)
      part << keyText(aKeys[j]);
    chunks << part.join(QStringLiteral(", "));
  }
  return chunks;
}

// A directory key list as it enters SQL: only whole numbers pass.
QString checkedKeys(const QString &aList)
{
  // "-1, 7, abc,9" becomes "-1,7,9": blanks are trimmed, and parts that are not whole numbers
  // within int range are dropped.
  QStringList keys;
  for (const QString &part : aList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int key = part.trimmed().toInt(&ok);
    if (ok)
      keys << keyText(key);
  }
  // An IN list with nothing in it is a syntax error in most databases, so -1 stands in when no key
  // is left.
  return keys.isEmpty() ? QStringLiteral("-1") : keys.join(QLatin1Char(','));
}

// All four rights bits, 15 together. ApplyListRights masks SE_RIGHTS with it, so other bits stored
// in a row have no effect.
constexpr int kRWDM = 1 | 2 | 4 | 8;
// The same bits without 2, so 13. ApplyListRights masks the area rights with it, which leaves bit
// 2 to be granted by a QV_SECURITY row.
constexpr int kRDM = 1 | 4 | 8;

} // namespace

// ---------------------------------------------------------------------------
// Construction and members

TQVDBDataFiller::TQVDBDataFiller(const QString &aUserName, bool aCheckSecurity)
    : fCheckSecurity(aCheckSecurity), fUserName(aUserName.isEmpty() ? QVCreatorName() : aUserName),
      fRights(QVMakeFillerRights())
{
}

// The connection is borrowed and is not deleted here. With the check flag off, InitSecurity
// returns at once and fetches no keys; the empty name makes the user QVCreatorName().
TQVDBDataFiller::TQVDBDataFiller(TQVADOConnection *aDBConnection) : TQVDBDataFiller(QString(), false)
{
  fDBConn = aDBConnection;
}

TQVDBDataFiller::~TQVDBDataFiller()
{
  // The order matters: the managers and lists go first, then the queries, then the rights model,
  // and the filler's own connection last, since the queries were made from it. A borrowed
  // connection is left alone.
  fPropertyManager.reset();
  fGroupManager.reset();
  fCallListManager.reset();
  fDDModuleManager.reset();
  fFilterTemplateManager.reset();
  fEmailTemplatemanager.reset();
  fFilters.reset();
  fAppLauncher.reset();
  fOptionManager.reset();
  fTypes.reset();
  fCSAList.reset();
  fOpportunityManager.reset();
  fProductList.reset();
  fProductFamilyList.reset();
  fInternalDS.reset();
  fListDS.reset();
  fSaveDS.reset();
  fRights.reset();
  fOwnConn.reset();
}

TQVADOConnection *TQVDBDataFiller::DBConnection()
{
  // Makes a connection of the filler's own only when none was given. fOwnConn owns it, while
  // fDBConn is the pointer in use, whoever owns the object.
  if (!fDBConn) {
    fOwnConn = std::make_unique<TQVADOConnection>();
    fDBConn = fOwnConn.get();
    Internal_DBConn = true;
  }
  return fDBConn;
}

void TQVDBDataFiller::SetDBConnection(TQVADOConnection *aValue)
{
  // Setting the same connection again must change nothing, or the filler would drop queries that
  // are still valid and forget that the connection is its own.
  if (aValue == fDBConn)
    return;
  // The queries belong to the old connection.
  fInternalDS.reset();
  fListDS.reset();
  fSaveDS.reset();
  // The filler's own connection is destroyed only after the queries made from it. A null aValue is
  // allowed: the next DBConnection() call then makes a new one.
  if (Internal_DBConn && fOwnConn.get() != aValue)
    fOwnConn.reset();
  fDBConn = aValue;
  Internal_DBConn = false;
}

TQVLDAPCon *TQVDBDataFiller::QVLDAPCon()
{
  // The pointer is fetched from the model once and kept. The flag records that it came from the
  // model, so SetRightsModel knows to drop it; one set through SetQVLDAPCon stays. While the model
  // returns null, each call asks again.
  if (!fQVLDAPCon && fRights) {
    fQVLDAPCon = fRights->MakeLDAPCon();
    Internal_LDAPCon = fQVLDAPCon != nullptr;
  }
  return fQVLDAPCon;
}

void TQVDBDataFiller::SetQVLDAPCon(TQVLDAPCon *aValue)
{
  fQVLDAPCon = aValue;
  Internal_LDAPCon = false;
}

void TQVDBDataFiller::SetRightsModel(std::unique_ptr<IQVFillerRights> aRights)
{
  // A connection made by the old model is forgotten before that model is destroyed, so no pointer
  // from it is used later. The next QVLDAPCon() call asks the new model.
  if (Internal_LDAPCon)
    fQVLDAPCon = nullptr;
  Internal_LDAPCon = false;
  fRights = std::move(aRights);
}

TQVQuery *TQVDBDataFiller::InternalDS()
{
  // One query object is shared by all loads that use it. Running a second statement on it closes
  // the rows of the first, so a nested read needs another query, such as ListDS.
  if (!fInternalDS)
    fInternalDS = DBConnection()->MakeQuery();
  return fInternalDS.get();
}

TQVQuery *TQVDBDataFiller::ListDS()
{
  if (!fListDS)
    fListDS = DBConnection()->MakeQuery();
  return fListDS.get();
}

TQVQuery *TQVDBDataFiller::SaveDS()
{
  // Saving has its own query, so an item can be saved while InternalDS or ListDS still holds rows
  // being read.
  if (!fSaveDS)
    fSaveDS = DBConnection()->MakeQuery();
  return fSaveDS.get();
}

bool TQVDBDataFiller::Connected()
{
  return DBConnection()->Connected();
}

bool TQVDBDataFiller::BeginListLoad(TQVList *aList)
{
  if (!aList)
    return false;
  // Clearing comes before the connection test, so a load that cannot run leaves the list empty
  // rather than showing old rows.
  aList->Clear();
  return Connected();
}

TADOProviderType TQVDBDataFiller::Provider()
{
  return DBConnection()->ProviderType();
}

bool TQVDBDataFiller::RunQuery(TQVQuery *aDS, const QString &aSQL)
{
  // The query is reused, so the previous result is closed before the text changes. On success it
  // stands on the first row, or at the end when there are no rows; a failed open returns false
  // without moving.
  aDS->Close();
  aDS->SetSQL(aSQL);
  if (!aDS->Open())
    return false;
  aDS->First();
  return true;
}

namespace {
// A cached list of the filler: made and filled on first use.
template <class L, class R>
L *cachedList(TQVDBDataFiller *aFiller, std::unique_ptr<L> &aList, R (TQVDBDataFiller::*aFill)(L *))
{
  // The list is stored before it is filled, so a fill that asks for the same list gets the one
  // being built instead of starting a second load. A list that comes out empty is kept too and is
  // not loaded again here.
  if (!aList) {
    aList = std::make_unique<L>();
    (aFiller->*aFill)(aList.get());
  }
  return aList.get();
}
} // namespace

TQVFilterList *TQVDBDataFiller::Filters()
{
  return cachedList(this, fFilters, &TQVDBDataFiller::FillFilterList);
}

void TQVDBDataFiller::SetUserName(const QString &aValue)
{
  // The default name is resolved before the comparison, so passing an empty name while the default
  // user is set reloads nothing.
  const QString name = aValue.isEmpty() ? QVCreatorName() : aValue;
  if (name == fUserName)
    return;
  // The new name must be in place before the reloads, because FillFilterList reads fUserName to
  // choose the private filters. Only managers and lists already made are reloaded; the others pick
  // up the name when they are first made.
  fUserName = name;
  if (fGroupManager) {
    fGroupManager->CreatorName = name;
    fGroupManager->LoadFromFiller(this);
  }
  if (fCallListManager) {
    fCallListManager->CreatorName = name;
    fCallListManager->LoadFromFiller(this);
  }
  if (fFilters)
    FillFilterList(fFilters.get());
}

TQVGroupManager *TQVDBDataFiller::GroupManager()
{
  // The manager is stored before it loads, so a call back to GroupManager() during the load
  // returns this object and does not recurse.
  if (!fGroupManager) {
    fGroupManager = std::make_unique<TQVGroupManager>(fUserName);
    fGroupManager->LoadFromFiller(this);
  }
  return fGroupManager.get();
}

TQVCallListManager *TQVDBDataFiller::CallListManager()
{
  if (!fCallListManager) {
    fCallListManager = std::make_unique<TQVCallListManager>(fUserName);
    fCallListManager->LoadFromFiller(this);
  }
  return fCallListManager.get();
}

TQVFilterTemplateManager *TQVDBDataFiller::FilterTemplatesManager()
{
  if (!fFilterTemplateManager) {
    fFilterTemplateManager = std::make_unique<TQVFilterTemplateManager>();
    fFilterTemplateManager->LoadFromFiller(this);
  }
  return fFilterTemplateManager.get();
}

TVZDDModuleManager *TQVDBDataFiller::DDModuleManager()
{
  if (!fDDModuleManager) {
    fDDModuleManager = std::make_unique<TVZDDModuleManager>();
    fDDModuleManager->LoadFromFiller(this);
  }
  return fDDModuleManager.get();
}

TQVOptionManager *TQVDBDataFiller::OptionManager()
{
  // This manager gets the filler itself and is not loaded here, unlike the ones above that call
  // LoadFromFiller.
  if (!fOptionManager)
    fOptionManager = std::make_unique<TQVOptionManager>(this);
  return fOptionManager.get();
}

TQVOppManager *TQVDBDataFiller::OpportunityManager()
{
  if (!fOpportunityManager)
    fOpportunityManager = std::make_unique<TQVOppManager>(this);
  return fOpportunityManager.get();
}

TQVEmailTemplateManager *TQVDBDataFiller::EmailTemplateManager()
{
  if (!fEmailTemplatemanager)
    fEmailTemplatemanager = std::make_unique<TQVEmailTemplateManager>(this);
  return fEmailTemplatemanager.get();
}

TQVAppLauncherList *TQVDBDataFiller::AppLauncher()
{
  return cachedList(this, fAppLauncher, &TQVDBDataFiller::FillAppLauncherList);
}

TQVTypeList *TQVDBDataFiller::Types()
{
  return cachedList(this, fTypes, &TQVDBDataFiller::FillTypeList);
}

TQVCSAList *TQVDBDataFiller::CSAList()
{
  return cachedList(this, fCSAList, &TQVDBDataFiller::FillCSAList);
}

TIVProductList *TQVDBDataFiller::ProductList()
{
  return cachedList(this, fProductList, &TQVDBDataFiller::FillProductList);
}

TIVProductFamilyList *TQVDBDataFiller::ProductFamilyList()
{
  return cachedList(this, fProductFamilyList, &TQVDBDataFiller::FillProductFamilyList);
}

TQVRootAccess *TQVDBDataFiller::RootAccess()
{
  // Null without a rights model, so callers have to test the result.
  return fRights ? fRights->RootAccess(DBConnection()) : nullptr;
}

TQVRootER *TQVDBDataFiller::RootER()
{
  return fRights ? fRights->RootER(DBConnection(), CULDKeys()) : nullptr;
}

// ---------------------------------------------------------------------------
// Security

QString TQVDBDataFiller::CULDKeys() const
{
  // With own key 12 and group keys 30 and 31 the text is "12, 30,31". Either part may be missing,
  // and the result is empty when both are.
  if (fcuLDKey.isEmpty())
    return fcuGroupLDKeys.join(QLatin1Char(','));
  if (fcuGroupLDKeys.isEmpty())
    return fcuLDKey;
  return fcuLDKey + QStringLiteral(", ") + fcuGroupLDKeys.join(QLatin1Char(','));
}

bool TQVDBDataFiller::UsesAccessJoins()
{
  return sqlRow(Provider()).AccessJoins;
}

QString TQVDBDataFiller::LDKeysForSQL() const
{
  // Before InitSecurity has set fLDKeyList, the list is built from the keys at hand. Both ways
  // start with -1, so security rows stored under login key -1 count for any user. With no keys,
  // "-1," comes out of checkedKeys as "-1".
  return checkedKeys(fLDKeyList.isEmpty() ? QStringLiteral("-1,") + CULDKeys() : fLDKeyList);
}

void TQVDBDataFiller::InitSecurity()
{
  if (!fCheckSecurity)
    return;
  // The old keys are cleared first, so without a model, or when it supplies nothing, the previous
  // user's keys do not remain in force.
  fcuGroupLDKeys.clear();
  fcuLDKey.clear();
  if (fRights)
    fRights->GetCurrentUserLDKeys(DBConnection(), QVLDAPCon(), fcuLDKey, fcuGroupLDKeys);
  const QString keys = CULDKeys();
  // Continuing the example of keys 12, 30 and 31, this holds "-1,12, 30,31", which LDKeysForSQL
  // turns into "-1,12,30,31".
  fLDKeyList = keys.isEmpty() ? QStringLiteral("-1") : QStringLiteral("-1,") + keys;
}

namespace {

// A secured database read without a rights model: nobody can say what the
// user may do, so nothing is granted, and the log says why.
TQVRightsMask noRightsModel(const QString &aWhat)
{
  TQVSQLLog::Log(aWhat, QStringLiteral("The database is secured but no rights model is installed; "
                                       "no rights are granted."));
  return 0;
}

} // namespace

TQVRightsMask TQVDBDataFiller::ItemRights(const QString &aTable, int aKey)
{
  // Key -1 gets full rights without asking the model, the same rule ApplyListRights uses for its
  // records.
  if (!DBConnection()->Security() || aKey == -1)
    return QVFullItemRights;
  if (!fRights)
    return noRightsModel(QStringLiteral("Rights of %1 row %2").arg(aTable).arg(aKey));
  return fRights->ItemRights(DBConnection(), CULDKeys(), aTable, aKey, fcuLDKey, fcuGroupLDKeys);
}

TQVRightsMask TQVDBDataFiller::AreaRights(TQVRightsArea aArea)
{
  // The connection is asked first, so a missing model matters only on a secured database; there it
  // means no rights and a log entry.
  if (!DBConnection()->Security())
    return QVFullItemRights;
  if (!fRights)
    return noRightsModel(QStringLiteral("Rights of area %1").arg(static_cast<int>(aArea)));
  return fRights->AreaRights(DBConnection(), CULDKeys(), aArea);
}

// Only what has already been made is reloaded, so a refresh does not trigger the first load of a
// list nobody has asked for. The reloads work on the existing objects, and pointers handed out
// earlier stay valid.
void TQVDBDataFiller::Refresh()
{
  if (fPropertyManager)
    fPropertyManager->Reload();
  if (fGroupManager)
    fGroupManager->LoadFromFiller(this);
  if (fCallListManager)
    fCallListManager->LoadFromFiller(this);
  if (fDDModuleManager)
    fDDModuleManager->LoadFromFiller(this);
  if (fFilterTemplateManager)
    fFilterTemplateManager->LoadFromFiller(this);
  if (fFilters)
    FillFilterList(fFilters.get());
  if (fAppLauncher)
    FillAppLauncherList(fAppLauncher.get());
  if (fTypes)
    FillTypeList(fTypes.get());
  if (fCSAList)
    FillCSAList(fCSAList.get());
  if (fOpportunityManager)
    fOpportunityManager->RefreshLists();
  if (fRights)
    fRights->Refresh();
}

QString TQVDBDataFiller::ReadBitTest(TADOProviderType aProvider)
{
  return QVReadBitTest(aProvider);
}

QString TQVDBDataFiller::ContactSecurityCondition(const QString &aKeyColumn)
{
  // The condition is built anew on each call from the current provider and keys. SQL text kept
  // from before a new InitSecurity still carries the old keys.
  return QVContactSecurityCondition(Provider(), aKeyColumn, LDKeysForSQL());
}

QString TQVDBDataFiller::ContactRightCondition(const QString &aKeyColumn, int aBit)
{
  return QVContactRightCondition(Provider(), aKeyColumn, LDKeysForSQL(), aBit);
}

QString TQVDBDataFiller::SQLConcat(TADOProviderType aProvider, const QStringList &aTerms)
{
  // The terms are SQL expressions, so literals must arrive already quoted. Terms a and b give "a +
  // b", "a || b" or "CONCAT(a, b)".
  switch (sqlRow(aProvider).Concat) {
  case ConcatForm::Plus:
    return aTerms.join(QStringLiteral(" + "));
  case ConcatForm::Pipes:
    return aTerms.join(QStringLiteral(" || "));
  case ConcatForm::ConcatFunction:
    break;
  }
  // MySQL reads || as a logical OR by default, so it needs the function form.
  return QStringLiteral("CONCAT(") + aTerms.join(QStringLiteral(", ")) + QStringLiteral(")");
}

QString TQVDBDataFiller::HistoryListSQL(int aKey, TDateTime aFrom, TDateTime aTo, bool aMemberSubOrg)
{
  const TADOProviderType provider = Provider();
  const QString n = keyText(aKey);
  // Both select lists have 19 columns in the same order, because UNION matches columns by position
  // and takes its names from the first select. Opportunity rows are therefore read under the HI_
  // names: HI_NA_KEY, the fifth column, holds OH_OO_KEY for them. A column added to one list needs
  // a partner at the same place in the other.
  const QString contactSelect = QStringLiteral(
      "SELECT NA_KEY, NA_DISPLAYNAME, NA_CONTYPE, HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
      "HI_CREATOR, HI_MSGINFO, HI_CONTROL, HI_TIMESTAMP, NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL, "
      "NO_TIMESTAMP");
  // This text fills the NA_DISPLAYNAME column for opportunity rows, which have no contact name in
  // their select.
  const QString oppName = SQLConcat(provider, {QStringLiteral("'Template: '"), QStringLiteral("OT_OPP_CODE"),
                                               QStringLiteral("' Type: '"), QStringLiteral("OY_NAME")});
  const QString oppSelect =
      QStringLiteral("SELECT OO_NA_KEY, ") + oppName +
      QStringLiteral(", 3 AS NA_CONTYPE, OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, OH_SUBJECT, OH_CREATOR, "
                     "OH_MSGINFO, OH_CONTROL, OH_TIMESTAMP, NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL, "
                     "NO_TIMESTAMP");
  const QString oppFrom = QStringLiteral(" FROM QV_OPPORTUNITIES, QV_OPPORTUNITY_HISTORY, QV_NOTE, "
                                         "QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE");
  const QString oppJoin =
      QStringLiteral(" AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY AND OH_OO_KEY = OO_KEY AND OH_NO_KEY = NO_KEY");
  // Markers hold the places of the security conditions, since each occurs in several parts of the
  // union. They are replaced as whole texts at the end, blanks included, so the insertion and the
  // replacement must use the same variable.
  const QString contactSec = QStringLiteral(" {*CONTACT_SECURITY*} ");
  const QString oppSec = QStringLiteral(" {*OPP_SECURITY*} ");
  const QString unionAll = QStringLiteral(" UNION ALL ");

  QString sql;
  if (!aMemberSubOrg) {
    // Both bounds are strict: an entry dated exactly aFrom or aTo is left out. The literals are
    // written in the provider's own date syntax.
    const QString f = SQLDateTimeLiteral(provider, aFrom);
    const QString t = SQLDateTimeLiteral(provider, aTo);
    sql = contactSelect +
          QStringLiteral(" FROM QV_HISTORY, QV_NOTE, QV_NAME WHERE HI_NA_KEY = ") + n +
          QStringLiteral(" AND HI_NA_KEY = NA_KEY AND HI_DATE > ") + f + QStringLiteral(" AND HI_DATE < ") + t +
          QStringLiteral(" AND HI_NO_KEY = NO_KEY") + contactSec + unionAll + oppSelect + oppFrom +
          QStringLiteral(" WHERE OO_NA_KEY = ") + n + oppJoin + QStringLiteral(" AND OH_DATE > ") + f +
          QStringLiteral(" AND OH_DATE < ") + t + oppSec;
  } else {
    // Four selects make up this form: history of the contacts linked under aKey, history of aKey
    // itself, then opportunity history in the same two steps. The key's own rows need separate
    // selects because QV_NAME_LINK yields only its linked contacts.
    sql = contactSelect +
          QStringLiteral(" FROM QV_NAME, QV_HISTORY, QV_NOTE, QV_NAME_LINK WHERE NL_NA_KEY = ") + n +
          QStringLiteral(" AND NL_NA_SUB_KEY = NA_KEY AND HI_NA_KEY = NA_KEY AND HI_NO_KEY = NO_KEY") + contactSec +
          unionAll + contactSelect + QStringLiteral(" FROM QV_NAME, QV_HISTORY, QV_NOTE WHERE NA_KEY = ") + n +
          QStringLiteral(" AND HI_NA_KEY = NA_KEY AND HI_NO_KEY = NO_KEY") + contactSec + unionAll + oppSelect +
          oppFrom + QStringLiteral(", QV_NAME_LINK WHERE NL_NA_KEY = ") + n +
          QStringLiteral(" AND NL_NA_SUB_KEY = OO_NA_KEY") + oppJoin + oppSec + unionAll + oppSelect + oppFrom +
          QStringLiteral(" WHERE OO_NA_KEY = ") + n + oppJoin + oppSec;
  }
  if (DBConnection()->Security()) {
    // Opportunity history is filtered by the rights on the contact that owns the opportunity,
    // hence OO_NA_KEY.
    sql.replace(contactSec, ContactSecurityCondition(QStringLiteral("HI_NA_KEY")));
    sql.replace(oppSec, ContactSecurityCondition(QStringLiteral("OO_NA_KEY")));
  } else {
    // Removing a marker with its blanks leaves valid SQL, because the UNION ALL text brings its
    // own leading blank.
    sql.replace(contactSec, QString());
    sql.replace(oppSec, QString());
  }
  return sql;
}

void TQVDBDataFiller::ApplyListRights(const QString &aTableName, TQVRightsMask aAreaRights, TQVList *aList)
{
  if (!aList)
    return;
  // Items that do not derive from TQVItemSecurity are passed over, so a mixed list is accepted.
  std::vector<TQVItemSecurity *> records;
  for (int i = 0; i < aList->Count(); ++i)
    if (auto record = dynamic_cast<TQVItemSecurity *>(aList->GetiItem(i)))
      records.push_back(record);
  if (!DBConnection()->Security()) {
    for (TQVItemSecurity *record : records)
      record->SetRights(QVFullItemRights);
    return;
  }
  QList<int> keys;
  for (TQVItemSecurity *record : records)
    if (record->DBKey() != -1)
      keys << record->DBKey();

  // Rows on one record and rows on every record of the table (item key -1)
  // both count; every row of the user's keys adds its bits.
  int allItems = 0;
  // Bits are gathered per key with OR, so several rows on one record add up, and a record that
  // occurs twice in the list gets the same rights both times.
  QHash<int, int> perItem;
  // One failed chunk decides for the whole list: stored records then get only the area base, and
  // bits collected from earlier chunks are not used.
  bool failed = false;
  const QString ldKeys = LDKeysForSQL();
  QStringList chunks = keyChunks(keys);
  // Without any stored key the loop still runs once, with just -1 in the IN list.
  if (chunks.isEmpty())
    chunks << QString();
  for (const QString &chunk : chunks) {
    // Keys 4 and 9 give "SE_QV_KEY in (4, 9, -1)". The -1 rows come back with every chunk, which
    // does no harm because OR-ing the same bits again changes nothing.
    const QString sql = QStringLiteral("select * from QV_SECURITY where \r\nSE_QV_KEY in (") +
                        (chunk.isEmpty() ? QString() : chunk + QStringLiteral(", ")) +
                        QStringLiteral("-1) AND \r\nSE_QV_TABLE = ") + SQLQuotedStr(aTableName) +
                        QStringLiteral(" AND \r\nSE_LD_KEY in (") + ldKeys + QStringLiteral(")");
    auto action = DBConnection()->ExecuteSQL(sql);
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds) {
      TQVSQLLog::Log(sql, action->ExecErrors);
      aList->SetExecError(action->ExecErrors);
      failed = true;
      break;
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
      const int key = ds->FieldByName(QStringLiteral("SE_QV_KEY")).AsInteger();
      const int bits = ds->FieldByName(QStringLiteral("SE_RIGHTS")).AsInteger() & kRWDM;
      if (key == -1)
        allItems |= bits;
      else
        perItem[key] |= bits;
    }
  }
  // Area rights of 15 give a base of 13. With a table-wide row of 1 and a row of 2 on the record
  // itself, the result is 13 | 1 | 2 = 15; had the query failed, it would stay 13.
  const int base = aAreaRights & kRDM;
  for (TQVItemSecurity *record : records) {
    if (record->DBKey() == -1)
      record->SetRights(QVFullItemRights);
    else if (failed)
      record->SetRights(base);
    else
      record->SetRights(base | allItems | perItem.value(record->DBKey()));
  }
}

// ---------------------------------------------------------------------------
// Filters and filter templates

namespace {

bool readFilter(TQVDBDataFiller *aFiller, TQVFilter *aFilter, TQVQuery *aDS)
{
  return QVReadRecord(aFiller, aFilter, aDS, [&](const TQVRow &r) {
    aFilter->SetDBKey(r.Int("FI_KEY"));
    aFilter->SetDescription(r.Str("FI_DESCRIPTION"));
    aFilter->SetFilterType(static_cast<TQVFilterType>(r.Int("FI_TYPE")));
    aFilter->SetFilterOutput(static_cast<TQVFilterOutput>(r.Int("FI_OUTPUT")));
    aFilter->SetCreator(r.Str("FI_CREATOR"));
    aFilter->SetSqlText(r.Str("FI_SQLTEXT"));
    aFilter->SetSqlData(r.Str("FI_SQLDATA"));
    aFilter->SetEnglish(r.Str("FI_ENGLISH"));
    aFilter->SetGuidKey(r.Str("FI_CONTROL"));
    aFilter->SetTimeStamp(r.Date("FI_TIMESTAMP"));
    aFilter->SetPrivateFlag(r.Int("FI_PRIVATE_FLAG"));
  });
}

bool readFilterTemplate(TQVDBDataFiller *aFiller, TQVItem *aTemplate, TQVQuery *aDS, const char *aKey,
                        const char *aName)
{
  return QVReadRecord(aFiller, aTemplate, aDS, [&](const TQVRow &r) {
    aTemplate->SetDBKey(r.Int(aKey));
    aTemplate->SetDescription(r.Str(aName));
  });
}

// Column names of a filter field and its detail. Contact and opportunity filters keep the same
// data under different names, so this lets readFilterField serve both.
struct FieldColumns
{
  const char *Key, *Name, *Type, *Alias, *DetailKey, *DetailOwner, *DetailOperator;
};
constexpr FieldColumns kContactFieldColumns{"FF_KEY",       "FF_FIELD_NAME", "FF_FIELD_TYPE", "FF_FIELD_ALIAS",
                                            "FD_KEY",       "FD_FT_KEY",     "FD_OPERATOR"};
constexpr FieldColumns kOppFieldColumns{"OU_KEY", "OU_FIELD_NAME", "OU_FIELD_TYPE", "OU_FIELD_ALIAS",
                                        "OI_KEY", "OI_OF_KEY",     "OI_OPERATOR"};

bool readFilterField(TQVDBDataFiller *aFiller, TQVFilterField *aField, TQVQuery *aDS, const FieldColumns &aCols)
{
  return QVReadRecord(aFiller, aField, aDS, [&](const TQVRow &r) {
    aField->SetDBKey(r.Int(aCols.Key));
    aField->SetDescription(r.Str(aCols.Name));
    aField->SetFieldType(r.Str(aCols.Type));
    aField->SetFieldAlias(r.Str(aCols.Alias));
    // The detail columns are present only when the list was read for one template, through the
    // join in FillFilterFieldList. A plain list of fields has none, and its details are left
    // alone.
    if (r.Has(aCols.DetailKey)) {
      TQVFilterDetail *detail = aField->FilterDetail();
      detail->SetWriteMode(wmCreation);
      detail->SetFiller(aFiller);
      detail->SetDBKey(r.Int(aCols.DetailKey));
      detail->SetOwnerDBKey(r.Int(aCols.DetailOwner));
      // Takes the key from the field, so the field's own SetDBKey above has to come first.
      detail->SetFieldKey(aField->DBKey());
      detail->SetQVOperator(r.Str(aCols.DetailOperator));
      detail->SetWriteMode(wmLocal);
    }
  });
}

} // namespace

void TQVDBDataFiller::FillFilterList(TQVFilterList *aList)
{
  if (!aList)
    return;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  // Public filters are read for everyone, private ones only for their creator. A row whose
  // FI_PRIVATE_FLAG is NULL matches neither half and is not listed.
  QVLoadRows(InternalDS(),
           QStringLiteral("select * from QV_FILTER where FI_PRIVATE_FLAG = 0 or (FI_CREATOR = ") +
               SQLQuotedStr(fUserName) + QStringLiteral(" and FI_PRIVATE_FLAG = 1)"),
           aList, 5, QString(),
           [this](TQVItem *aItem, TQVQuery *aDS) { return readFilter(this, static_cast<TQVFilter *>(aItem), aDS); });
}

void TQVDBDataFiller::FillFilterTemplateList(TQVFilterTemplateList *aList)
{
  if (!aList)
    return;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  // The sort term depends on the provider, so the ORDER BY is built here rather than written as a
  // fixed text.
  QVLoadRows(InternalDS(), QStringLiteral("SELECT * FROM QV_FILTER_TEMPLATE ORDER BY ") + QVNameOrder::Term(Provider(), QStringLiteral("FT_NAME")), aList, 5, QString(),
           [this](TQVItem *aItem, TQVQuery *aDS) { return readFilterTemplate(this, aItem, aDS, "FT_KEY", "FT_NAME"); });
}

void TQVDBDataFiller::FillFilterTemplateList(TQVOppFilterTemplateList *aList)
{
  if (!aList)
    return;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  QVLoadRows(InternalDS(), QStringLiteral("SELECT * FROM QV_OPPORTUNITY_FILTER_TEMPLATE ORDER BY ") +
               QVNameOrder::Term(Provider(), QStringLiteral("OF_NAME")), aList, 5,
           QString(),
           [this](TQVItem *aItem, TQVQuery *aDS) { return readFilterTemplate(this, aItem, aDS, "OF_KEY", "OF_NAME"); });
}

void TQVDBDataFiller::FillFilterFieldList(TQVFilterFieldList *aList)
{
  if (!aList)
    return;
  // The owner is read before Clear, so the query does not depend on what Clear leaves in the list.
  const int owner = aList->OwnerDBKey();
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  // A negative owner lists every available field in key order. Otherwise the fields of that
  // template are joined with their details and sorted by detail key: owner 7 gives "FD_FT_KEY =
  // 7".
  const QString sql = owner < 0 ? QStringLiteral("SELECT * FROM QV_FILTER_FIELD ORDER BY FF_KEY")
                                : QStringLiteral("SELECT * FROM QV_FILTER_FIELD, QV_FILTER_DETAIL WHERE FD_FF_KEY = "
                                                 "FF_KEY AND FD_FT_KEY = ") +
                                      keyText(owner) + QStringLiteral(" ORDER BY FD_KEY");
  QVLoadRows(InternalDS(), sql, aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
    return readFilterField(this, static_cast<TQVFilterField *>(aItem), aDS, kContactFieldColumns);
  });
}

void TQVDBDataFiller::FillFilterFieldList(TQVOppFilterFieldList *aList)
{
  if (!aList)
    return;
  // Works as the contact version above, with the opportunity tables and their column names.
  const int owner = aList->OwnerDBKey();
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return;
  const QString sql = owner < 0 ? QStringLiteral("SELECT * FROM QV_OPPORTUNITY_FILTER_FIELD ORDER BY OU_KEY")
                                : QStringLiteral("SELECT * FROM QV_OPPORTUNITY_FILTER_FIELD, "
                                                 "QV_OPPORTUNITY_FILTER_DETAIL WHERE OI_OU_KEY = OU_KEY AND "
                                                 "OI_OF_KEY = ") +
                                      keyText(owner) + QStringLiteral(" ORDER BY OI_KEY");
  QVLoadRows(InternalDS(), sql, aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
    return readFilterField(this, static_cast<TQVFilterField *>(aItem), aDS, kOppFieldColumns);
  });
}

void TQVDBDataFiller::FillMemberList(int aOrgNAKey, TDblStrList *aList)
{
  // Members are appended to what aList already holds. A key of zero or below, or a failed query,
  // leaves the list as it was.
  if (aOrgNAKey <= 0 || !aList)
    return;
  auto action = DBConnection()->ExecuteSQL(
      QStringLiteral("SELECT CO_KEY, CO_DISPLAYNAME FROM QV_CONTACT WHERE CO_OR_KEY = ") + keyText(aOrgNAKey));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds)
    return;
  for (ds->First(); !ds->Eof(); ds->Next())
    aList->Add(ds->FieldByName(QStringLiteral("CO_KEY")).AsString(),
               ds->FieldByName(QStringLiteral("CO_DISPLAYNAME")).AsString());
}

// ---------------------------------------------------------------------------
// Saving and deleting

bool TQVDBDataFiller::SaveItem(TQVItem *aItem)
{
  if (!aItem)
    return false;
  return aItem->SaveToDB(SaveDS());
}

bool TQVDBDataFiller::ExecNoRecords(const QString &aSQL)
{
  // Failures are logged here together with the statement, so callers only need to pass the false
  // on and stop.
  QString error;
  if (DBConnection()->ExecuteSQL(aSQL, error))
    return true;
  TQVSQLLog::Log(aSQL, error);
  return false;
}

bool TQVDBDataFiller::DeleteRowsWhere(const QString &aTable, const QString &aColumn, const QString &aKey)
{
  // aKey goes into the statement unquoted and must be the text of a number, as keyText gives it.
  return ExecNoRecords(QStringLiteral("Delete from ") + aTable.toUpper() + QStringLiteral(" where ") + aColumn +
                       QStringLiteral(" = ") + aKey);
}

bool TQVDBDataFiller::DeleteRightsRowsOfKey(const QString &aKey, const QString &aTableName)
{
  // Rows with key -1 grant rights on every record of a table, so deleting by that key would take
  // them from all records at once.
  if (aKey == QStringLiteral("-1") || aTableName.isEmpty())
    return false;
  return ExecNoRecords(QStringLiteral("delete from QV_SECURITY where SE_QV_KEY = ") + aKey +
                       QStringLiteral(" and SE_QV_TABLE = ") + SQLQuotedStr(aTableName));
}

namespace {

// The integer values of one column of a statement's rows; false when the
// statement fails.
bool columnKeys(TQVADOConnection *aCon, const QString &aSQL, const QString &aColumn, QList<int> &aKeys)
{
  auto action = aCon->ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds) {
    TQVSQLLog::Log(aSQL, action->ExecErrors);
    return false;
  }
  // NULLs are skipped because AsInteger could not tell them from a real number. Values are
  // appended to aKeys, duplicates included, so callers that need each key once must sort that out.
  for (ds->First(); !ds->Eof(); ds->Next())
    if (!ds->FieldByName(aColumn).IsNull())
      aKeys << ds->FieldByName(aColumn).AsInteger();
  return true;
}

} // namespace

bool TQVDBDataFiller::DeleteContactRows(const QList<int> &aKeys)
{
  TQVADOConnection *con = DBConnection();
  // An empty list counts as done; going on would build "in ()". The method opens no transaction
  // and stops at the first failure with earlier deletes already carried out, so the caller must
  // hold a transaction and roll it back on false.
  if (aKeys.isEmpty())
    return true;
  // Every step takes all the contacts at once: a merge removes several.
  const QString k = keyChunks(aKeys, int(aKeys.size())).value(0);
  auto deleteIn = [this, &k](const QString &aTable, const QString &aColumn) {
    return ExecNoRecords(QStringLiteral("Delete from ") + aTable + QStringLiteral(" where ") + aColumn +
                         QStringLiteral(" in (") + k + QLatin1Char(')'));
  };
  // Rows that hang only on the contact.
  const struct
  {
    const char *Table, *Column;
  } direct[] = {
      {"QV_PRIMARY", "PR_NA_KEY"},   {"QV_PHONE", "PH_NA_KEY"},         {"QV_ADDRESS", "AD_NA_KEY"},
      {"QV_EMAIL", "EM_NA_KEY"},     {"QV_PDATA", "PD_NA_KEY"},         {"QV_GROUP_NAME", "VZ_NA_KEY"},
      {"QV_CALLLIST_NAME", "CL_NA_KEY"},
  };
  // These rows can be removed without first reading anything from them. Events and notes may be
  // shared with other contacts and need the longer steps below.
  for (const auto &step : direct)
    if (!deleteIn(QLatin1String(step.Table), QLatin1String(step.Column)))
      return false;

  // Events: the contact's links go; an event that no other contact links
  // goes with its rights rows, one that another contact still links stays.
  QList<int> events;
  // The event keys must be read before the links are deleted, since the links are the only way
  // from the contact to its events.
  if (!columnKeys(con, QStringLiteral("Select NE_EV_KEY from QV_NAME_EVENT where NE_NA_KEY in (") + k + QLatin1Char(')'),
                  QStringLiteral("NE_EV_KEY"), events))
    return false;
  if (!deleteIn(QStringLiteral("QV_NAME_EVENT"), QStringLiteral("NE_NA_KEY")))
    return false;
  // Deleting contacts 4 and 5, where event 10 links both and event 11 links 5 and 9, reads the
  // keys 10, 10, 11. With the links of 4 and 5 gone, only 11 is still linked, so event 10 goes and
  // event 11 stays.
  if (!events.isEmpty()) {
    QList<int> stillLinked;
    for (const QString &chunk : keyChunks(events))
      if (!columnKeys(con, QStringLiteral("select distinct NE_EV_KEY from QV_NAME_EVENT where NE_EV_KEY in (") +
                               chunk + QStringLiteral(")"),
                      QStringLiteral("NE_EV_KEY"), stillLinked))
        return false;
    // The links are checked after the deletion, so the contacts being removed do not keep each
    // other's events alive. The contains test on orphans drops the repeated keys.
    const QSet<int> linked(stillLinked.begin(), stillLinked.end());
    QList<int> orphans;
    for (int ev : events)
      if (!linked.contains(ev) && !orphans.contains(ev))
        orphans << ev;
    for (const QString &chunk : keyChunks(orphans)) {
      if (!ExecNoRecords(QStringLiteral("delete from QV_SECURITY where SE_QV_TABLE = 'QV_EVENT' and SE_QV_KEY in (") +
                         chunk + QStringLiteral(")")) ||
          !ExecNoRecords(QStringLiteral("Delete from QV_EVENT where EV_KEY in (") + chunk + QStringLiteral(")")))
        return false;
    }
  }

  // Histories with their rights rows and notes.
  QList<int> notes;
  // Note keys are read while the history rows still exist. In the later delete, the inner select
  // is limited to the same chunk, which also keeps NULL note keys out of it; one NULL there would
  // make NOT IN match no row.
  if (!columnKeys(con, QStringLiteral("Select HI_NO_KEY from QV_HISTORY where HI_NA_KEY in (") + k + QLatin1Char(')'),
                  QStringLiteral("HI_NO_KEY"), notes))
    return false;
  // The rights rows are found through a subselect on QV_HISTORY, so they have to go before the
  // history rows themselves.
  if (!ExecNoRecords(QStringLiteral("delete from QV_SECURITY where SE_QV_TABLE = 'QV_HISTORY' and SE_QV_KEY in "
                                    "(select HI_KEY from QV_HISTORY where HI_NA_KEY in (") +
                     k + QStringLiteral("))")) ||
      !deleteIn(QStringLiteral("QV_HISTORY"), QStringLiteral("HI_NA_KEY")))
    return false;
  // A note can be filed for several contacts: it goes only when no
  // history entry uses it any more.
  for (const QString &chunk : keyChunks(notes))
    if (!ExecNoRecords(QStringLiteral("Delete from QV_NOTE where NO_KEY in (") + chunk +
                       QStringLiteral(") and NO_KEY not in (select HI_NO_KEY from QV_HISTORY where HI_NO_KEY in (") +
                       chunk + QStringLiteral("))")))
      return false;

  // Links to and from companies, then the contact and its rights rows.
  return deleteIn(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_NA_KEY")) &&
         deleteIn(QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_NA_SUB_KEY")) &&
         deleteIn(QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY")) &&
         ExecNoRecords(QStringLiteral("delete from QV_SECURITY where SE_QV_KEY in (") + k + QLatin1Char(')') +
                       QStringLiteral(" and SE_QV_TABLE = 'QV_NAME'"));
}

bool TQVDBDataFiller::DeleteContact(int DBKey, const QString &aDisplayName)
{
  Q_UNUSED(aDisplayName);
  if (DBKey <= 0)
    return false;
  TQVADOConnection *con = DBConnection();
  if (!con->BeginTrans())
    return false;
  // On failure the rollback restores the rows that earlier steps had already removed, so a contact
  // is deleted completely or not at all.
  if (!DeleteContactRows({DBKey})) {
    con->RollbackTrans();
    return false;
  }
  return con->CommitTrans();
}

bool TQVDBDataFiller::DeleteContacts(const QList<int> &aKeys)
{
  // All keys are checked before the transaction starts, so a single key of zero or below rejects
  // the whole list and nothing is deleted.
  for (int key : aKeys)
    if (key <= 0)
      return false;
  TQVADOConnection *con = DBConnection();
  if (!con->BeginTrans())
    return false;
  if (!DeleteContactRows(aKeys)) {
    con->RollbackTrans();
    return false;
  }
  return con->CommitTrans();
}

bool TQVDBDataFiller::DeleteReferralRows(int aKey)
{
  const QString k = keyText(aKey);
  QList<int> notes;
  // As with contacts, the note keys are collected first, because they cannot be found once the
  // history rows are gone.
  if (!columnKeys(DBConnection(), QStringLiteral("SELECT OH_NO_KEY FROM QV_OPPORTUNITY_HISTORY WHERE OH_OO_KEY = ") + k,
                  QStringLiteral("OH_NO_KEY"), notes))
    return false;
  if (!DeleteRowsWhere(QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY"), k))
    return false;
  for (const QString &chunk : keyChunks(notes))
    if (!ExecNoRecords(QStringLiteral("Delete from QV_NOTE where NO_KEY in (") + chunk + QStringLiteral(")")))
      return false;
  // The opportunity row goes last, after the rows that refer to it, and && stops at the first
  // failure so that DeleteReferral can roll back.
  return DeleteRowsWhere(QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("OE_OO_KEY"), k) &&
         DeleteRowsWhere(QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("RD_OO_KEY"), k) &&
         DeleteRowsWhere(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY"), k);
}

bool TQVDBDataFiller::DeleteReferral(int aRRFKey)
{
  TQVADOConnection *con = DBConnection();
  if (!con->BeginTrans())
    return false;
  if (!DeleteReferralRows(aRRFKey)) {
    con->RollbackTrans();
    return false;
  }
  return con->CommitTrans();
}

int TQVDBDataFiller::GetNAKeyFromControl(const QString &aNAControl)
{
  auto action = DBConnection()->ExecuteSQL(QStringLiteral("select NA_KEY from QV_NAME where NA_CONTROL = ") +
                                           SQLQuotedStr(aNAControl));
  TQVQuery *ds = action->DataSet();
  // The result tells failure from absence: -1 when the query fails, 0 when no contact has this
  // control value, otherwise the key from the first row found.
  if (!action->ExecSuccess || !ds)
    return -1;
  if (!ds->First() || ds->Eof())
    return 0;
  return ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger();
}
