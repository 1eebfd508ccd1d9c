/*
 * Stores what opportunities are set up from: statuses with their colour rules, types and
 * templates, each in its own table. As with the opportunities, a positive key leads to an UPDATE
 * and any other to a newly drawn key and an INSERT. A status and its rule are saved and deleted
 * together in one transaction: the status goes first on saving, because the rule's row carries its
 * key, and the rule goes first on deletion. A template refuses to be deleted while opportunities
 * use it. Rules, tab lists and status lists are made on first access, as are the lists of names
 * that the list classes hand out.
 */
#include "QVOpportunitySetup.h"

#include "QVDBDataFiller.h"
#include "QVTextColumns.h"
#include "internal/QVSaveSnapshot_p.h"
#include "internal/QVSaveTransaction_p.h"

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// A key column that may stay empty: NULL rather than a key no row has.
QString keyOrNull(int aKey)
{
  // Only -1 stands for no key: 5 is written as 5, and 0 would be written as 0.
  return aKey == -1 ? QStringLiteral("null") : num(aKey);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVOppRule

void TQVOppRule::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  // The colours and the age come only from another rule; any other item gives just what
  // TQVItem::Assign takes over.
  if (auto other = dynamic_cast<const TQVOppRule *>(&aItem)) {
    SetBackgroundColor(other->fBColor);
    SetForegroundColor(other->fFColor);
    SetAge(other->fAge);
  }
}

QString TQVOppRule::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const QString now = SQLCurrentTimestamp(ProviderOf(aDS));
  // The colours are stored as quoted text in HTML notation, the same for both statements.
  const QString back = SQLQuotedStr(ColorToHTMLColor(fBColor));
  const QString fore = SQLQuotedStr(ColorToHTMLColor(fFColor));
  if (fDBKey > 0)
    return QStringLiteral("update QV_OPPORTUNITY_RULES set OR_OS_KEY = ") + num(OwnerDBKey()) +
           QStringLiteral(", OR_BCOLOR = ") + back + QStringLiteral(", OR_FCOLOR = ") + fore +
           QStringLiteral(", OR_AGE = ") + num(fAge) + QStringLiteral(", OR_CONTROL = ") + SQLQuotedStr(fGuidKey) +
           QStringLiteral(", OR_TIMESTAMP = ") + now + QStringLiteral(" WHERE OR_KEY = ") + num(fDBKey);
  // The key goes to fInsertKey and not to fDBKey, so building the statement does not yet make the
  // rule a stored one. A negative key ends the attempt with an empty statement.
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("OR_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // Seven values in the order of the seven columns below. OwnerDBKey is the status's key, which
  // TQVOppStatus::SaveToDB sets just before it saves the rule.
  const QStringList values{num(fInsertKey), num(OwnerDBKey()),    back, fore, num(fAge),
                           SQLQuotedStr(fGuidKey), now};
  return QStringLiteral("insert into QV_OPPORTUNITY_RULES (OR_KEY, OR_OS_KEY, OR_BCOLOR, OR_FCOLOR, OR_AGE, "
                        "OR_CONTROL, OR_TIMESTAMP) ") +
         QStringLiteral("values (") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
}

bool TQVOppRule::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("OR_KEY"),
                        {QStringLiteral("OR_TIMESTAMP")}, [this](const TQVQuery &aQ) {
                          SetTimeStamp(aQ.FieldByName(QStringLiteral("OR_TIMESTAMP")).AsDateTime());
                        });
}

// Removes this one rule by its own key. When a whole status is deleted, its rules go by OR_OS_KEY
// instead, without passing through here.
bool TQVOppRule::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("OR_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVOppStatus

TQVOppStatus::TQVOppStatus()
{
  // A status that is never given a place is written with -1 in OS_ORDER.
  fOrder = -1;
}

TQVOppStatus::~TQVOppStatus() = default;

// Never returns null: a missing rule is made here, with this status as owner and the status's
// filler. Code that only wants to know whether a rule exists has to look at fRule.
TQVOppRule *TQVOppStatus::Rule()
{
  if (!fRule) {
    fRule = std::make_unique<TQVOppRule>();
    fRule->SetOwner(this);
    fRule->SetFiller(Filler());
  }
  return fRule.get();
}

// Copies into the status's own rule, so the caller keeps the one passed in. A null pointer leaves
// the present rule alone and does not remove it.
void TQVOppStatus::SetRule(const TQVOppRule *aRule)
{
  if (aRule)
    Rule()->Assign(*aRule);
}

bool TQVOppStatus::GetModified() const
{
  // A changed rule makes its status count as changed; otherwise SaveToDB would return early and
  // the rule would never be written. The test reads fRule directly, so that asking does not make a
  // rule.
  return TQVItemOrdered::GetModified() || (fRule && fRule->Modified());
}

void TQVOppStatus::Assign(const TQVItem &aItem)
{
  TQVItemOrdered::Assign(aItem);
  if (auto other = dynamic_cast<const TQVOppStatus *>(&aItem)) {
    SetStatusType(other->fType);
    SetActive(other->fActive);
    // The colour rule belongs to the status: a copy without it would
    // never colour an opportunity that stood too long.
    if (other->fRule)
      SetRule(other->fRule.get());
  }
}

QString TQVOppStatus::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const QString now = SQLCurrentTimestamp(ProviderOf(aDS));
  // The type is stored as its number and the active flag as 1 or 0. A column added here also needs
  // its place in the INSERT and its values below.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_OPPORTUNITY_STATUS SET OS_DESCRIPTION = ") + SQLQuotedStr(fDescription) +
           QStringLiteral(", OS_TYPE = ") + num(fType) + QStringLiteral(", OS_ACTIVE = ") + num(fActive ? 1 : 0) +
           QStringLiteral(", OS_ORDER = ") + num(fOrder) + QStringLiteral(", OS_CONTROL = ") +
           SQLQuotedStr(fGuidKey) + QStringLiteral(", OS_TIMESTAMP = ") + now + QStringLiteral(" WHERE OS_KEY = ") +
           num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // Seven values in the order of the INSERT columns. The GUID goes to OS_CONTROL.
  const QStringList values{num(fInsertKey), SQLQuotedStr(fDescription), num(fType), num(fActive ? 1 : 0),
                           num(fOrder),     SQLQuotedStr(fGuidKey),     now};
  return QStringLiteral("insert into QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, "
                        "OS_CONTROL, OS_TIMESTAMP) ") +
         QStringLiteral("values (") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The timestamp was written as the database's current time, so its value is known only after
// reading the row again.
bool TQVOppStatus::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"),
                        {QStringLiteral("OS_TIMESTAMP")}, [this](const TQVQuery &aQ) {
                          SetTimeStamp(aQ.FieldByName(QStringLiteral("OS_TIMESTAMP")).AsDateTime());
                        });
}

bool TQVOppStatus::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  // An unchanged status is a success without opening a transaction. A deletion goes on even when
  // nothing was edited.
  if (!fDeletionFlag && !Modified())
    return true;
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  TQVSaveSnapshot before;
  before.Add(this);
  // Rule() makes a rule if there is none, so the snapshot covers the same object that is saved
  // below.
  before.Add(Rule());
  bool ok = TQVItemOrdered::SaveToDB(aDS);
  // On a deletion the rule is not saved, as DeleteFromDB removes the rules of the status itself.
  if (ok && !fDeletionFlag) {
    TQVOppRule *rule = Rule();
    // Has to come after the status's own save: a new status has no key before that, and the rule's
    // INSERT writes this key to OR_OS_KEY.
    rule->SetOwnerDBKey(fDBKey);
    ok = rule->SaveToDB(aDS);
    // Callers ask the status for the error, so the rule's message is passed up.
    if (!ok)
      fExecError = rule->ExecError();
  }
  // Only a true result from Finish makes the save count; good writes alone are not enough.
  if (trans.Finish(ok))
    return true;
  // Nothing reached the database: the status stays as it was before the
  // save, so that saving again writes it again.
  if (!fDeletionFlag)
    before.Restore();
  // Fills in a general message only if neither the status nor the rule left one.
  if (fExecError.isEmpty())
    fExecError = QStringLiteral("The opportunity status could not be saved.");
  return false;
}

bool TQVOppStatus::DeleteFromDB(TQVQuery *aDS)
{
  // A negative key means that the status was never stored, so there is nothing to remove.
  if (fDBKey < 0 || !aDS)
    return true;
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  // The rules refer to the status and go first. They are found by the status's key, so this works
  // even if the rule was never loaded, and a failure there keeps the status row from being
  // touched.
  const bool ok = DeleteRow(QStringLiteral("QV_OPPORTUNITY_RULES"), QStringLiteral("OR_OS_KEY"), aDS) &&
                  DeleteRow(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("OS_KEY"), aDS);
  return trans.Finish(ok);
}

// ---------------------------------------------------------------------------
// TQVOppType

QString TQVOppType::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  // The name is the only content of a type; neither a GUID nor a time is written.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_OPPORTUNITY_TYPE SET OY_NAME = ") + SQLQuotedStr(fDescription) +
           QStringLiteral(" WHERE OY_KEY = ") + num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("OY_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) ") + QStringLiteral("VALUES (") +
         num(fInsertKey) + QStringLiteral(", ") + SQLQuotedStr(fDescription) + QStringLiteral(") ");
}

bool TQVOppType::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("OY_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVOppTemplate

TQVOppTemplate::TQVOppTemplate()
{
  // A local time to start with; after a save, RefreshAfterSave replaces it with the one in
  // OT_TIMESTAMP.
  fTimeStamp = QVDateTime::Now();
}

TQVOppTemplate::~TQVOppTemplate() = default;

namespace {

// Gives a new list the key, GUID and filler of its owner. This happens in wmCreation so that it is
// not treated as an edit, and the list is then left in wmLocal, where later changes count.
template <class L>
void adoptOwner(L &aList, TQVItem &aOwner)
{
  aList.SetWriteMode(wmCreation);
  aList.SetDBKey(aOwner.DBKey());
  aList.SetGuidKey(aOwner.GuidKey());
  aList.SetFiller(aOwner.Filler());
  aList.SetWriteMode(wmLocal);
}

} // namespace

// Made on first access and then kept, so callers never get null. ctOpportunity ties the tabs to
// opportunities.
TQVTabList *TQVOppTemplate::PropertyTabList()
{
  if (!fTabList) {
    fTabList = std::make_unique<TQVTabList>(this, ctOpportunity);
    adoptOwner(*fTabList, *this);
  }
  return fTabList.get();
}

TQVOppStatusList *TQVOppTemplate::OppStatusList()
{
  if (!fStatusList) {
    fStatusList = std::make_unique<TQVOppStatusList>(this);
    adoptOwner(*fStatusList, *this);
  }
  return fStatusList.get();
}

bool TQVOppTemplate::DependentOpportunitiesExist()
{
  TQVDBDataFiller *filler = Filler();
  // Without a filler the connection is null, and the other overload answers that with true.
  return DependentOpportunitiesExist(filler ? filler->DBConnection() : nullptr);
}

// Doubt counts as yes: without a connection, after a failed query or without a result row it
// returns true, so that DeleteFromDB refuses rather than takes a template away from opportunities
// that may need it.
bool TQVOppTemplate::DependentOpportunitiesExist(TQVADOConnection *aCon)
{
  if (!aCon)
    return true;
  auto action =
      aCon->ExecuteSQL(QStringLiteral("SELECT COUNT(*) AS ID FROM QV_OPPORTUNITIES WHERE OO_OT_KEY = ") + num(fDBKey));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || !ds->First())
    return true;
  // A count of 0 gives false, and a count of 3 gives true.
  return ds->FieldByName(QStringLiteral("ID")).AsInteger() > 0;
}

QString TQVOppTemplate::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  const QString begin = SQLDateTimeLiteral(provider, fBeginDate);
  const QString end = SQLDateTimeLiteral(provider, fEndDate);
  // A template without a type keeps the column empty: the type's foreign
  // key accepts no -1.
  const QString type = keyOrNull(fOppTypeKey);
  // OT_TIMESTAMP is not part of the UPDATE; among these statements only the INSERT sets it, so it
  // keeps the time the row was made.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_OPPORTUNITY_TEMPLATE SET OT_OY_KEY = ") + type +
           QStringLiteral(", OT_BEGIN_DATE = ") + begin + QStringLiteral(", OT_END_DATE = ") + end +
           QStringLiteral(", OT_CREATOR = ") + SQLQuotedStr(fCreator) + QStringLiteral(", OT_OPP_CODE = ") +
           SQLQuotedStr(fDescription) + QStringLiteral(" WHERE OT_KEY = ") + num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // Seven values in the order of the columns below. The description of a template is stored in
  // OT_OPP_CODE.
  const QStringList values{num(fInsertKey),     type, SQLCurrentTimestamp(provider), begin, end,
                           SQLQuotedStr(fCreator), SQLQuotedStr(fDescription)};
  return QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_TIMESTAMP, OT_BEGIN_DATE, "
                        "OT_END_DATE, OT_CREATOR, OT_OPP_CODE) ") +
         QStringLiteral("VALUES (") + values.join(QLatin1Char(',')) + QStringLiteral(")");
}

bool TQVOppTemplate::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_KEY"),
                        {QStringLiteral("OT_TIMESTAMP"), QStringLiteral("OT_BEGIN_DATE"), QStringLiteral("OT_END_DATE")},
                        [this](const TQVQuery &aQ) {
                          SetTimeStamp(aQ.FieldByName(QStringLiteral("OT_TIMESTAMP")).AsDateTime());
                          SetBeginDate(aQ.FieldByName(QStringLiteral("OT_BEGIN_DATE")).AsDateTime());
                          SetEndDate(aQ.FieldByName(QStringLiteral("OT_END_DATE")).AsDateTime());
                        });
}

bool TQVOppTemplate::DeleteFromDB(TQVQuery *aDS)
{
  if (fDBKey < 0 || !aDS)
    return true;
  // Checked on every delete, changed or not: the opportunities of a
  // template must never lose it.
  if (DependentOpportunitiesExist(aDS->Connection())) {
    // The caller finds the reason here; no transaction is open yet, so there is nothing to undo.
    fExecError = QStringLiteral("There are opportunities associated with this template (") + fDescription +
                 QStringLiteral(").  This template can not be deleted while ") +
                 QStringLiteral("opportunities exist which are dependent this template.");
    return false;
  }
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  // The tab rows refer to the template through PL_OT_KEY and therefore go before it. If they
  // cannot be removed, the template row is not tried.
  const bool ok = DeleteRow(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), QStringLiteral("PL_OT_KEY"), aDS) &&
                  DeleteRow(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("OT_KEY"), aDS);
  return trans.Finish(ok);
}

bool TQVOppTemplate::SaveToDB(TQVQuery *aDS)
{
  if (!Modified() && !fDeletionFlag)
    return false;
  return TQVItem::SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// Lists

TQVOppTemplateList::TQVOppTemplateList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVOppTemplate>()) {}
TQVOppTemplateList::~TQVOppTemplateList() = default;

// The names are collected on the first call and handed out again while fOppTemplateList is set.
// The reference points into this object, so it must not outlive the list.
const QStringList &TQVOppTemplateList::OppTemplateList()
{
  if (!fOppTemplateList) {
    fOppTemplateList = std::make_unique<QStringList>();
    for (int i = 0; i < Count(); ++i)
      if (TQVItem *item = GetiItem(i))
        fOppTemplateList->append(item->Description());
  }
  return *fOppTemplateList;
}

// Pairs each description with its key as text: a template "Lease" with key 7 becomes "Lease" and
// "7". This lets a choice by name lead back to the row.
const TDblStrList &TQVOppTemplateList::OppTemplateDblList()
{
  if (!fOppTemplateDblList) {
    fOppTemplateDblList = std::make_unique<TDblStrList>();
    for (int i = 0; i < Count(); ++i)
      if (TQVItem *item = GetiItem(i))
        fOppTemplateDblList->Add(item->Description(), num(item->DBKey()));
  }
  return *fOppTemplateDblList;
}

TQVOppTypeList::TQVOppTypeList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVOppType>()) {}
TQVOppTypeList::~TQVOppTypeList() = default;

const QStringList &TQVOppTypeList::OppTypeList()
{
  if (!fOppTypeList) {
    fOppTypeList = std::make_unique<QStringList>();
    // Empty places are skipped, so a position in the names need not match the index in the list.
    for (int i = 0; i < Count(); ++i)
      if (TQVItem *item = GetiItem(i))
        fOppTypeList->append(item->Description());
  }
  return *fOppTypeList;
}

TQVOppStatusList::TQVOppStatusList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVOppStatus>()) {}
TQVOppStatusList::~TQVOppStatusList() = default;

// Works like the other name lists: collected once in list order, then reused.
const QStringList &TQVOppStatusList::OppStatusList()
{
  if (!fOppStatusList) {
    fOppStatusList = std::make_unique<QStringList>();
    for (int i = 0; i < Count(); ++i)
      if (TQVItem *item = GetiItem(i))
        fOppStatusList->append(item->Description());
  }
  return *fOppStatusList;
}

// Searches in list order, so of several statuses with this type the first one wins.
TQVOppStatus *TQVOppStatusList::firstOfType(TQVOppStatusType aType) const
{
  for (int i = 0; i < Count(); ++i) {
    auto status = static_cast<TQVOppStatus *>(GetiItem(i));
    if (status && status->StatusType() == aType)
      return status;
  }
  // Without a match the last status stands in: with three statuses, the one at index 2. The result
  // can thus have another type than the one asked for, and a caller that needs the exact type has
  // to check it.
  return static_cast<TQVOppStatus *>(GetiItem(Count() - 1));
}

// The description is the only free text in the status row; the column must be the one MakeSQL
// writes it to.
void TQVOppStatus::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITY_STATUS"))
      .Add(QStringLiteral("OS_DESCRIPTION"), fDescription);
}

// A type keeps its description in OY_NAME.
void TQVOppType::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITY_TYPE"))
      .Add(QStringLiteral("OY_NAME"), fDescription);
}

// Here the description belongs to OT_OPP_CODE, as in MakeSQL, so the two have to be changed
// together.
void TQVOppTemplate::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"))
      .Add(QStringLiteral("OT_CREATOR"), fCreator)
      .Add(QStringLiteral("OT_OPP_CODE"), fDescription);
}
