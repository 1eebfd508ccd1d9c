// Property loads of the data filler: definitions, tabs, tab links and
// values.

#include "QVContactManager.h"
#include "QVNameOrder.h"
#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "internal/QVFillerRows_p.h"

namespace {

// Turns a key into plain decimal digits, with a minus sign for a negative one, so it can be joined
// into a statement without quotes: 42 becomes "42".
QString keyText(int aKey)
{
  return QString::number(aKey);
}

} // namespace

// Makes the manager on first use and keeps it; the filler stays the owner, callers get a bare
// pointer. The result is null when loading failed, so test it, as FillOppPropertyList does. The
// member is set after LoadFromFiller succeeds, so a call to this method from inside that load
// would still find it empty and start a second manager.
TQVPropertyManager *TQVDBDataFiller::PropertyManager()
{
  if (!fPropertyManager) {
    auto manager = std::make_unique<TQVPropertyManager>();
    // A manager that fails to load is dropped; the next access tries again.
    if (manager->LoadFromFiller(this))
      fPropertyManager = std::move(manager);
  }
  return fPropertyManager.get();
}

// Narrows a query on property definitions to those the user's directory keys may read, by joining
// QV_SECURITY into aFrom and adding the test to aWhere. aWhere must already begin with the where
// keyword. Without security it returns false and leaves both strings as they were, so a caller
// that passed a bare "where " must not use it then.
bool TQVDBDataFiller::PIDSecurityCondition(QString &aFrom, QString &aWhere, const QString &aKeyColumn)
{
  if (!fSecurity)
    return false;
  aFrom += QStringLiteral(", QV_SECURITY");
  // "where " is 6 characters long, so a bare one gets no "and" and the condition comes first;
  // anything longer already holds a condition to connect to.
  if (aWhere.size() > 6)
    aWhere += QStringLiteral(" and ");
  // A security row with key -1 counts for every definition. One definition can therefore match
  // several rows, its own, the -1 row or one per directory key, and callers have to keep the join
  // from returning it more than once.
  aWhere += QStringLiteral("(SE_QV_KEY = ") + aKeyColumn +
            QStringLiteral(" or SE_QV_KEY = -1 ) and SE_QV_TABLE = 'QV_PID' and SE_LD_KEY in (") + LDKeysForSQL() +
            QStringLiteral(") and ") + ReadBitTest(Provider());
  return true;
}

// Reads one definition row, from the plain table or from a join with a filter detail table. The
// columns present in the row decide whether a filter detail is filled as well.
bool TQVDBDataFiller::ReadPropDef(TQVPropDef *aDef, TQVQuery *aDS)
{
  return QVReadRecord(this, aDef, aDS, [&](const TQVRow &r) {
    aDef->SetDBKey(r.Int("PI_KEY"));
    aDef->SetDescription(r.Str("PI_NAME"));
    aDef->SetPropType(static_cast<TQVPropType>(r.Int("PI_TYPE")));
    aDef->SetView(r.Int("PI_VIEW"));
    aDef->SetList(r.Str("PI_LIST"));
    aDef->SetGuidKey(r.Str("PI_CONTROL"));
    aDef->SetTimeStamp(r.Date("PI_TIMESTAMP"));
    // Found in rows joined with QV_FILTER_PROPERTY_DETAIL. The definition's key must be set before
    // this point, because the detail copies it from aDef. The write mode is wmCreation while the
    // loaded values go in and ends as wmLocal.
    if (r.Has("FP_KEY")) {
      TQVFilterPropertyDetail *detail = aDef->QVFilterDetail();
      detail->SetWriteMode(wmCreation);
      detail->SetDBKey(r.Int("FP_KEY"));
      detail->SetOwnerDBKey(r.Int("FP_FT_KEY"));
      detail->SetPropertyKey(aDef->DBKey());
      detail->SetQVOperator(r.Str("FP_OPERATOR"));
      detail->SetWriteMode(wmLocal);
      aDef->SetFFMode(ffQV);
    }
    // The same for rows joined with QV_OPPORTUNITY_FLTR_PROP_DTL; here the definition is marked
    // ffOP instead of ffQV.
    if (r.Has("OL_KEY")) {
      TQVFilterPropertyDetail *detail = aDef->OPFilterDetail();
      detail->SetWriteMode(wmCreation);
      detail->SetDBKey(r.Int("OL_KEY"));
      detail->SetOwnerDBKey(r.Int("OL_OF_KEY"));
      detail->SetPropertyKey(aDef->DBKey());
      detail->SetQVOperator(r.Str("OL_OPERATOR"));
      detail->SetWriteMode(wmLocal);
      aDef->SetFFMode(ffOP);
    }
  });
}

// Shared last step of the three definition loads: runs the finished statement, then sets rights
// for the whole list in one pass from the Properties area.
bool TQVDBDataFiller::LoadPropDefs(const QString &aSQL, TQVPropDefsList *aList)
{
  bool ok = false;
  {
    // The guard lives for this block, so it covers the row loop and is gone before ApplyListRights
    // runs.
    TNoRowRights noRights(this);
    ok = QVLoadRows(InternalDS(), aSQL, aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
      return ReadPropDef(static_cast<TQVPropDef *>(aItem), aDS);
    });
  }
  ApplyListRights(QStringLiteral("QV_PID"), AreaRights(TQVRightsArea::Properties), aList);
  return ok;
}

bool TQVDBDataFiller::FillPropDefList(TQVPropDefsList *aList)
{
  if (!aList)
    return false;
  aList->SetFiller(this);
  if (!Connected())
    return false;
  QString from = QStringLiteral("from QV_PID");
  QString where = QStringLiteral("where ");
  QString sql;
  // The security join sits in a subquery, so a definition matched by several security rows still
  // comes back once. When there is no security, from and where are dropped unused.
  if (PIDSecurityCondition(from, where, QStringLiteral("PI_KEY")))
    sql = QStringLiteral("select * from QV_PID where PI_KEY in (select distinct PI_KEY ") + from +
          QStringLiteral("\r\n") + where + QStringLiteral(")");
  else
    sql = QStringLiteral("select * from QV_PID");
  return LoadPropDefs(sql + QStringLiteral(" ORDER BY ") + QVNameOrder::Term(Provider(), QStringLiteral("PI_NAME")), aList);
}

// Loads the definitions attached to one filter template, in the order of their detail keys. The
// list's OwnerDBKey must hold the template's key before the call. The flag picks which pair of
// detail table and columns is joined.
bool TQVDBDataFiller::FillPropDefListForFilterTemplate(bool aQVFilterTemplate, TQVPropDefsList *aList)
{
  if (!aList)
    return false;
  aList->SetFiller(this);
  if (!Connected())
    return false;
  const QString t = aQVFilterTemplate ? QStringLiteral("QV_FILTER_PROPERTY_DETAIL")
                                      : QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL");
  const QString i = aQVFilterTemplate ? QStringLiteral("FP_PI_KEY") : QStringLiteral("OL_PI_KEY");
  const QString o = aQVFilterTemplate ? QStringLiteral("FP_FT_KEY") : QStringLiteral("OL_OF_KEY");
  const QString s = aQVFilterTemplate ? QStringLiteral("FP_KEY") : QStringLiteral("OL_KEY");
  // Selecting all columns of both tables brings FP_KEY or OL_KEY into the row, which is what makes
  // ReadPropDef fill the filter detail.
  QString sql = QStringLiteral("SELECT * FROM QV_PID, ") + t + QStringLiteral(" WHERE PI_KEY = ") + i +
                QStringLiteral(" AND ") + o + QStringLiteral(" = ") + keyText(aList->OwnerDBKey());
  QString from = QStringLiteral("FROM QV_PID");
  QString where = QStringLiteral("WHERE ");
  if (PIDSecurityCondition(from, where, QStringLiteral("PI_KEY")))
    sql += QStringLiteral(" AND PI_KEY in (SELECT PI_KEY ") + from + QStringLiteral(" ") + where + QStringLiteral(")");
  return LoadPropDefs(sql + QStringLiteral(" ORDER BY ") + s, aList);
}

// Loads the definitions used on tabs of type 4. The list is cleared before the connection test, so
// it is left empty when there is no connection.
bool TQVDBDataFiller::FillPropDefListForOpps(TQVPropDefsList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  aList->SetFiller(this);
  if (!Connected())
    return false;
  // The tab links stay inside the subquery: a definition placed on two such tabs appears once, and
  // no link columns reach ReadPropDef.
  QString sql = QStringLiteral("SELECT QV_PID.* FROM QV_PID WHERE PI_KEY in (select PP_PI_KEY from QV_PTAB, "
                               "QV_PTAB_PID where PP_PT_KEY = PT_KEY AND PT_TYPE = 4)");
  // Only the definitions the user may read.
  QString from = QStringLiteral("FROM QV_PID");
  QString where = QStringLiteral("WHERE ");
  if (PIDSecurityCondition(from, where, QStringLiteral("PI_KEY")))
    sql += QStringLiteral(" AND PI_KEY in (SELECT PI_KEY ") + from + QStringLiteral(" ") + where + QStringLiteral(")");
  return LoadPropDefs(sql + QStringLiteral(" ORDER BY ") + QVNameOrder::Term(Provider(), QStringLiteral("PI_NAME")), aList);
}

// Loads the links between tabs and definitions, leaving out those whose definition the user may
// not read. A negative aTabKey loads the links of all tabs, grouped by tab; 0 is still taken as
// one tab's key.
bool TQVDBDataFiller::FillPTab_PIDList(int aTabKey, TQVPTabPIDList *aList)
{
  if (!aList)
    return false;
  aList->SetFiller(this);
  if (!Connected())
    return false;
  QString from = QStringLiteral("FROM QV_PTAB_PID, QV_PTAB, QV_PID ");
  QString where = QStringLiteral("WHERE PP_PT_KEY = PT_KEY AND PP_PI_KEY = PI_KEY");
  // The result can be ignored because where already holds the join conditions and is valid either
  // way. DISTINCT below removes the repeats that several matching security rows would cause.
  PIDSecurityCondition(from, where, QStringLiteral("PP_PI_KEY"));
  QString sql = QStringLiteral("SELECT DISTINCT QV_PTAB_PID.*, PI_CONTROL, PT_CONTROL ") + from + QStringLiteral(" ") +
                where;
  if (aTabKey >= 0)
    sql += QStringLiteral(" AND PP_PT_KEY = ") + keyText(aTabKey) + QStringLiteral(" ORDER BY PP_ORDER");
  else
    sql += QStringLiteral(" ORDER BY PP_PT_KEY, PP_ORDER");
  return QVLoadRows(InternalDS(), sql, aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
    auto *link = static_cast<TQVPTabPIDLink *>(aItem);
    return QVReadRecord(this, link, aDS, [&](const TQVRow &r) {
      link->SetDBKey(r.Int("PP_KEY"));
      link->SetOwnerDBKey(r.Int("PP_PT_KEY"));
      link->TabGuid = r.Str("PT_CONTROL");
      link->SetPropDefKey(r.Int("PP_PI_KEY"));
      link->PropDefGuid = r.Str("PI_CONTROL");
      link->SetOrder(r.Int("PP_ORDER"));
      link->SetGuidKey(r.Str("PP_CONTROL"));
      link->SetTimeStamp(r.Date("PP_TIMESTAMP"));
    });
  });
}

// Fills a tab from its row, then loads its links and, given a manager, its definitions. The row
// has to be read first, since both later steps use the tab's key. aDS must not be the internal
// query, which the link load uses. A failed link load does not change the result.
bool TQVDBDataFiller::ReadTab(TQVTab *aTab, TQVQuery *aDS, TQVPropertyManager *aPropMan)
{
  const bool ok = QVReadRecord(this, aTab, aDS, [&](const TQVRow &r) {
    aTab->SetDBKey(r.Int("PT_KEY"));
    aTab->SetDescription(r.Str("PT_NAME"));
    // A null type is stored as ctUnknownConType, not as whatever number a null would read as.
    const int type = r.Field("PT_TYPE").IsNull() ? ctUnknownConType : r.Int("PT_TYPE");
    aTab->SetTabType(static_cast<TQVContactType>(type));
    aTab->SetOrder(r.Int("PT_ORDER"));
    aTab->SetGuidKey(r.Str("PT_CONTROL"));
    aTab->SetTimeStamp(r.Date("PT_TIMESTAMP"));
  });
  if (!ok)
    return false;
  aTab->PropertyManager = aPropMan;
  FillPTab_PIDList(aTab->DBKey(), aTab->PTabPIDLinkList());
  if (aPropMan)
    aTab->SetPropertyDefs(aPropMan->PropDefListByTabID(aTab->DBKey()));
  return true;
}

// Loads all tabs, or with aUseTabType those of the list's own TabType, which must then be set
// beforehand. aPropMan may be null; the tabs then get their links but no definitions.
bool TQVDBDataFiller::FillTabList(TQVTabList *aList, TQVPropertyManager *aPropMan, bool aUseTabType)
{
  if (!aList)
    return false;
  aList->SetFiller(this);
  if (!Connected())
    return false;
  const QString sql = aUseTabType ? QStringLiteral("SELECT * FROM QV_PTAB WHERE PT_TYPE = ") +
                                        keyText(aList->TabType()) + QStringLiteral(" ORDER BY PT_ORDER")
                                  : QStringLiteral("SELECT * FROM QV_PTAB ORDER BY PT_TYPE, PT_ORDER");
  // The tabs' own link loads run on the internal query: read the tab rows
  // on a query of this load's own.
  std::unique_ptr<TQVQuery> ds = DBConnection()->MakeQuery();
  return QVLoadRows(ds.get(), sql, aList, 5, QString(), [this, aPropMan](TQVItem *aItem, TQVQuery *aDS) {
    return ReadTab(static_cast<TQVTab *>(aItem), aDS, aPropMan);
  });
}

// Loads the tabs assigned to one opportunity template, sorted by the PL_ORDER of the assignment.
// Each tab's own order value still comes from PT_ORDER.
bool TQVDBDataFiller::FillTemplateTabList(TQVOppTemplate *aOppTemplate, TQVPropertyManager *aPropMan)
{
  if (!aOppTemplate)
    return false;
  TQVTabList *list = aOppTemplate->PropertyTabList();
  list->SetFiller(this);
  if (!Connected())
    return false;
  const QString sql = QStringLiteral("SELECT * FROM QV_OPPORTUNITY_TEMPLATE_PTAB, QV_PTAB WHERE PL_PT_KEY = PT_KEY "
                                     "AND PL_OT_KEY = ") +
                      keyText(aOppTemplate->DBKey()) + QStringLiteral(" ORDER BY PL_ORDER");
  // Runs while the template list walks its own rows.
  std::unique_ptr<TQVQuery> ds = DBConnection()->MakeQuery();
  return QVLoadRows(ds.get(), sql, list, 5, QString(), [this, aPropMan](TQVItem *aItem, TQVQuery *aDS) {
    return ReadTab(static_cast<TQVTab *>(aItem), aDS, aPropMan);
  });
}

// One reader for both value tables, which differ in column names. aCols must hold nine names in
// exactly the order below, as they are picked by position.
bool TQVDBDataFiller::ReadProperty(TQVProperty *aValue, TQVQuery *aDS, const char *const *aCols)
{
  // Columns: key, owner, definition, date, float, integer, text, control,
  // time stamp.
  return QVReadRecord(this, aValue, aDS, [&](const TQVRow &r) {
    aValue->SetDBKey(r.Int(aCols[0]));
    aValue->SetOwnerDBKey(r.Int(aCols[1]));
    aValue->SetPropDefKey(r.Int(aCols[2]));
    // Null columns are skipped, so a value stored as text, say, does not also receive a date or a
    // zero number.
    if (!r.IsNull(aCols[3]))
      aValue->SetDateValue(r.Date(aCols[3]));
    if (!r.IsNull(aCols[4]))
      aValue->SetFloatValue(r.Float(aCols[4]));
    if (!r.IsNull(aCols[5]))
      aValue->SetIntegerValue(r.Int(aCols[5]));
    if (!r.IsNull(aCols[6]))
      aValue->SetStringValue(r.Str(aCols[6]));
    aValue->SetGuidKey(r.Str(aCols[7]));
    aValue->SetTimeStamp(r.Date(aCols[8]));
  });
}

bool TQVDBDataFiller::FillPropertyList(int Name_DBKey, TQVPropertyList *aList)
{
  if (!aList)
    return false;
  aList->SetFiller(this);
  // Being static, the array can be used in the row lambda without a capture.
  static const char *const cols[] = {"PD_KEY", "PD_NA_KEY", "PD_PI_KEY", "PD_DATE",     "PD_FLOAT",
                                     "PD_INT", "PD_VARCHAR", "PD_CONTROL", "PD_TIMESTAMP"};
  // Values take their rights from their definitions, not row by row.
  TNoRowRights noRights(this);
  return QVLoadRows(InternalDS(), QStringLiteral("select * from QV_PDATA\r\nwhere PD_NA_KEY = ") + keyText(Name_DBKey),
                    aList, 5, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadProperty(static_cast<TQVProperty *>(aItem), aDS, cols);
                    });
}

// Loads an opportunity's values, replacing what the list held, then ties each one to its
// definition.
bool TQVDBDataFiller::FillOppPropertyList(int aOOKey, TQVPropertyList *aList)
{
  if (!aList)
    return false;
  aList->Clear();
  aList->SetFiller(this);
  static const char *const cols[] = {"RD_KEY", "RD_OO_KEY", "RD_PI_KEY", "RD_DATE",     "RD_FLOAT",
                                     "RD_INT", "RD_VARCHAR", "RD_CONTROL", "RD_TIMESTAMP"};
  // The block ends before PropertyManager() is called. If that call has to load the manager,
  // neither the rights guard nor the row loop on the internal query is still active.
  bool ok = false;
  {
    TNoRowRights noRights(this);
    ok = QVLoadRows(InternalDS(), QStringLiteral("SELECT * FROM QV_OPPORTUNITY_PDATA WHERE RD_OO_KEY = ") +
                                      keyText(aOOKey),
                    aList, 10, QString(), [this](TQVItem *aItem, TQVQuery *aDS) {
                      return ReadProperty(static_cast<TQVProperty *>(aItem), aDS, cols);
                    });
  }
  if (TQVPropertyManager *manager = PropertyManager())
    for (int i = 0; i < aList->Count(); ++i) {
      auto *value = static_cast<TQVProperty *>(aList->GetiItem(i));
      // A value whose definition the manager does not find stays in the list with just its
      // definition key.
      if (TQVPropDef *def = manager->PropDefByProperty(value))
        value->SetPropDef(def);
    }
  return ok;
}
