/*
 * Turns saved filters, filter templates, their fields and the detail rows that join them into SQL,
 * and reads the lists back through the data filler. Each record's MakeSQL returns an empty text
 * when nothing changed, an UPDATE when it has a positive key, and otherwise an INSERT with a key
 * drawn just before and left in fInsertKey. Contact and opportunity details and fields share this
 * code, and only the virtual Cols() tells them which table and columns to use. A field saves its
 * own row before its detail, because the detail stores the field's key. Templates load their lists
 * on first access and delete their rows in one transaction, details first.
 */
#include "QVFilter.h"

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVTextColumns.h"
#include "internal/QVSaveTransaction_p.h"

#include <utility>
#include <vector>

namespace {

using ColumnValues = std::vector<std::pair<QString, QString>>;

// Also takes the unscoped enums such as TQVFilterType, which convert to int, so they are stored as
// their numeric values.
QString num(int aValue)
{
  return QString::number(aValue);
}

// "<head><first value>,<column> = <value>... WHERE <key> = <key value>"
QString updateText(const QString &aHead, const QString &aFirstValue, const ColumnValues &aFurther,
                   const QString &aKeyColumn, int aKey)
{
  // Values go in exactly as given, so callers must pass text through SQLQuotedStr first. With the
  // first value 'Clients', no further columns and key 7, a template gets UPDATE QV_FILTER_TEMPLATE
  // SET FT_NAME = 'Clients' WHERE FT_KEY = 7.
  QString sql = aHead + aFirstValue;
  // The first value already stands behind the head, so every further column can start with its
  // comma and an empty list leaves no stray one.
  for (const auto &[column, value] : aFurther)
    sql += QLatin1Char(',') + column + QStringLiteral(" = ") + value;
  return sql + QStringLiteral(" WHERE ") + aKeyColumn + QStringLiteral(" = ") + num(aKey);
}

// Meant for the table and column names kept as char literals in Columns and DeleteStep; user text
// does not pass through here.
QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// Gives a list made on first use its owner's identity without marking it
// changed.
void adoptOwner(TQVList &aList, TQVItem &aOwner)
{
  // The keys and the filler are set between the two mode switches, so that they count as part of
  // creation; wmLocal comes last so that later edits are tracked as usual. Callers run this before
  // they ask the filler to load the list, which then already carries the owner's key.
  aList.SetWriteMode(wmCreation);
  aList.SetDBKey(aOwner.DBKey());
  aList.SetGuidKey(aOwner.GuidKey());
  aList.SetFiller(aOwner.Filler());
  aList.SetWriteMode(wmLocal);
}

// Deletes rows of several tables by the record's key, all or none.
struct DeleteStep
{
  // Both pointers refer to string literals, so a step can be copied or kept without owning
  // anything.
  const char *Table;
  const char *Column;
};

} // namespace

// ---------------------------------------------------------------------------
// TQVFilter

void TQVFilter::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  // An item of another class hands over only what the base Assign takes; the filter's own values
  // stay as they were. The setters go through Change, unlike the direct copy in
  // TQVFilterField::Assign.
  if (auto other = dynamic_cast<const TQVFilter *>(&aItem)) {
    SetFilterType(other->fFilterType);
    SetPrivateFlag(other->fPrivateFlag);
    SetFilterOutput(other->fOutput);
    SetCreator(other->fCreator);
    SetEnglish(other->fEnglish);
    SetSqlData(other->fSQLData);
    SetSqlText(other->fSQLText);
  }
}

QString TQVFilter::MakeSQL(TQVQuery *aDS)
{
  // An empty text means there is nothing to write. The same empty text comes back below when no
  // key could be drawn, so the text alone does not tell the two cases apart.
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  // This is SQL text in the provider's dialect and therefore goes into both statements without
  // quotes.
  const QString now = SQLCurrentTimestamp(provider);
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE QV_FILTER Set FI_DESCRIPTION = "), SQLQuotedStr(fDescription),
                      {{L("FI_TYPE"), num(fFilterType)},
                       {L("FI_OUTPUT"), num(fOutput)},
                       {L("FI_SQLTEXT"), SQLQuotedStr(fSQLText)},
                       {L("FI_SQLDATA"), SQLQuotedStr(fSQLData)},
                       {L("FI_ENGLISH"), SQLQuotedStr(fEnglish)},
                       {L("FI_CREATOR"), SQLQuotedStr(fCreator)},
                       {L("FI_PRIVATE_FLAG"), num(fPrivateFlag)},
                       {L("FI_CONTROL"), SQLQuotedStr(fGuidKey)},
                       {L("FI_TIMESTAMP"), now}},
                      QStringLiteral("FI_KEY"), fDBKey);
  // The new key is kept in fInsertKey, not in fDBKey: fDBKey decides between UPDATE and INSERT,
  // and the row does not exist yet while the statement is only being built.
  fInsertKey = MakePrimKey(QStringLiteral("QV_FILTER"), QStringLiteral("FI_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // The order must match the column list of the INSERT below, eleven values for eleven columns. A
  // new column needs its place in both lists and in the UPDATE above.
  const QStringList values{num(fInsertKey),         SQLQuotedStr(fDescription), num(fFilterType),
                           num(fOutput),            SQLQuotedStr(fSQLText),     SQLQuotedStr(fSQLData),
                           SQLQuotedStr(fEnglish),  SQLQuotedStr(fCreator),     num(fPrivateFlag),
                           SQLQuotedStr(fGuidKey),  now};
  return QStringLiteral("INSERT into QV_FILTER (FI_KEY,FI_DESCRIPTION,FI_TYPE,FI_OUTPUT,FI_SQLTEXT,FI_SQLDATA,"
                        "FI_ENGLISH,FI_CREATOR,FI_PRIVATE_FLAG,FI_CONTROL,FI_TIMESTAMP) ") +
         QStringLiteral("Values (") + values.join(QLatin1Char(',')) + QStringLiteral(") ");
}

bool TQVFilter::RefreshAfterSave(TQVQuery *aDS)
{
  // MakeSQL writes the time stamp without storing it in the object, so the value is read back from
  // the row after a save.
  return RefreshColumns(aDS, QStringLiteral("QV_FILTER"), QStringLiteral("FI_KEY"), {QStringLiteral("FI_TIMESTAMP")},
                        [this](const TQVQuery &aQ) {
                          SetTimeStamp(aQ.FieldByName(QStringLiteral("FI_TIMESTAMP")).AsDateTime());
                        });
}

bool TQVFilter::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_FILTER"), QStringLiteral("FI_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVFilterList

TQVFilterList::TQVFilterList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVFilter>()) {}

const QStringList &TQVFilterList::FilterDescList()
{
  // The list is a member so that a reference can be returned; the next call, also one made through
  // FilterLst, rewrites what an earlier caller still refers to. Null items are skipped, so a
  // name's position equals the item's index only when there are none.
  fDescList.clear();
  for (int i = 0; i < Count(); ++i)
    if (TQVItem *item = GetiItem(i))
      fDescList << item->Description();
  return fDescList;
}

QString TQVFilterList::FilterLst()
{
  QString text;
  for (const QString &name : FilterDescList())
    text += name + QStringLiteral("\r\n");
  return text;
}

void TQVFilterList::Refresh()
{
  TQVDBDataFiller *filler = Filler();
  if (!filler)
    return;
  // Saving comes before filling: the other way round, the list would be read from rows that do not
  // yet hold its pending changes.
  filler->SaveItem(this);
  filler->FillFilterList(this);
}

TQVFilter *TQVFilterList::FilterByName(const QString &aName) const
{
  // The cast relies on the constructor having set the list up for TQVFilter items; a null result
  // stays null.
  return static_cast<TQVFilter *>(ItemByDescriptionIgnoreCase(aName));
}

// ---------------------------------------------------------------------------
// Operators

QString QVFilterOperatorCaption(const QString &aOperator)
{
  // LIKE has no entry on purpose of the lookup's fallback: it ends at "contains []" like any
  // unknown text. The comparison counts letter case, so "eq" would read as "contains []" too.
  static const std::pair<QString, QString> kCaptions[] = {
      {QVFilterOperator::Equal, QStringLiteral("is equal to =")},
      {QVFilterOperator::GreaterOrEqual, QStringLiteral("is greater than or equal to >=")},
      {QVFilterOperator::LessOrEqual, QStringLiteral("is less than or equal to <=")},
      {QVFilterOperator::Between, QStringLiteral("is between date (...)")},
      {QVFilterOperator::After, QStringLiteral("is on or after date >=")},
      {QVFilterOperator::Before, QStringLiteral("is before or on date <=")},
  };
  for (const auto &[op, caption] : kCaptions)
    if (op == aOperator)
      return caption;
  return QStringLiteral("contains []");
}

// ---------------------------------------------------------------------------
// TQVFilterDetail

const TQVFilterDetail::Columns &TQVFilterDetail::Cols() const
{
  // The entries are positional and all of one type, so two swapped names would still compile. The
  // order here is table, key, template, field, operator; the property details below put the
  // property before the template.
  static const Columns c{"QV_FILTER_DETAIL", "FD_KEY", "FD_FT_KEY", "FD_FF_KEY", "FD_OPERATOR"};
  return c;
}

void TQVFilterDetail::Assign(const TQVItem &aItem)
{
  // The template key is not among the values copied below, since it is the owner key held by the
  // base item.
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVFilterDetail *>(&aItem)) {
    SetFieldKey(other->fFieldKey);
    SetQVOperator(other->fOperator);
  }
}

QString TQVFilterDetail::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const Columns &c = Cols();
  // With row key 12, template 3, field 42 and operator EQ this gives UPDATE QV_FILTER_DETAIL SET
  // FD_FT_KEY = 3,FD_FF_KEY = 42,FD_OPERATOR = 'EQ' WHERE FD_KEY = 12.
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE ") + L(c.Table) + QStringLiteral(" SET ") + L(c.Template) +
                          QStringLiteral(" = "),
                      num(TemplateKey()), {{L(c.Field), num(fFieldKey)}, {L(c.Operator), SQLQuotedStr(fOperator)}},
                      L(c.Key), fDBKey);
  fInsertKey = MakePrimKey(L(c.Table), L(c.Key), aDS);
  if (fInsertKey < 0)
    return {};
  // Template and field keys are written as they stand at this moment, so both records need their
  // keys before the detail is saved. An unset field key would go in as -1.
  return QStringLiteral("INSERT INTO ") + L(c.Table) + QStringLiteral(" (") + L(c.Key) + QLatin1Char(',') +
         L(c.Template) + QLatin1Char(',') + L(c.Field) + QLatin1Char(',') + L(c.Operator) + QStringLiteral(") ") +
         QStringLiteral("VALUES (") + num(fInsertKey) + QLatin1Char(',') + num(TemplateKey()) + QLatin1Char(',') +
         num(fFieldKey) + QLatin1Char(',') + SQLQuotedStr(fOperator) + QStringLiteral(") ");
}

bool TQVFilterDetail::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L(Cols().Table), L(Cols().Key), aDS);
}

const TQVFilterDetail::Columns &TQVOppFilterDetail::Cols() const
{
  // Replaces only the names; MakeSQL, DeleteFromDB and TextColumns of the base class then work on
  // the opportunity table unchanged.
  static const Columns c{"QV_OPPORTUNITY_FILTER_DETAIL", "OI_KEY", "OI_OF_KEY", "OI_OU_KEY", "OI_OPERATOR"};
  return c;
}

// ---------------------------------------------------------------------------
// TQVFilterPropertyDetail

const TQVFilterPropertyDetail::Columns &TQVFilterPropertyDetail::Cols() const
{
  // FP_FT_KEY is the template's column and FP_PI_KEY the property's. Deleting a contact template
  // finds these rows by FP_FT_KEY, so the name is repeated there and must stay the same.
  static const Columns c{"QV_FILTER_PROPERTY_DETAIL", "FP_KEY", "FP_PI_KEY", "FP_FT_KEY", "FP_OPERATOR"};
  return c;
}

void TQVFilterPropertyDetail::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVFilterPropertyDetail *>(&aItem)) {
    SetPropertyKey(other->fPropertyKey);
    SetQVOperator(other->fOperator);
  }
}

QString TQVFilterPropertyDetail::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const Columns &c = Cols();
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE ") + L(c.Table) + QStringLiteral(" SET ") + L(c.Property) +
                          QStringLiteral(" = "),
                      num(fPropertyKey),
                      {{L(c.Template), num(TemplateKey())}, {L(c.Operator), SQLQuotedStr(fOperator)}}, L(c.Key),
                      fDBKey);
  fInsertKey = MakePrimKey(L(c.Table), L(c.Key), aDS);
  if (fInsertKey < 0)
    return {};
  // For new key 5, property 9, template 3 and operator LIKE the column list is
  // FP_KEY,FP_PI_KEY,FP_FT_KEY,FP_OPERATOR and the values are 5,9,3,'LIKE'.
  return QStringLiteral("INSERT INTO ") + L(c.Table) + QStringLiteral(" (") + L(c.Key) + QLatin1Char(',') +
         L(c.Property) + QLatin1Char(',') + L(c.Template) + QLatin1Char(',') + L(c.Operator) + QStringLiteral(") ") +
         QStringLiteral("VALUES (") + num(fInsertKey) + QLatin1Char(',') + num(fPropertyKey) + QLatin1Char(',') +
         num(TemplateKey()) + QLatin1Char(',') + SQLQuotedStr(fOperator) + QStringLiteral(") ");
}

bool TQVFilterPropertyDetail::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L(Cols().Table), L(Cols().Key), aDS);
}

const TQVFilterPropertyDetail::Columns &TQVOppFilterPropertyDetail::Cols() const
{
  // The table name is shortened, unlike its contact twin. TQVOppFilterTemplate::DeleteFromDB
  // spells the table and OL_OF_KEY again and has to follow any change here.
  static const Columns c{"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_KEY", "OL_PI_KEY", "OL_OF_KEY", "OL_OPERATOR"};
  return c;
}

// ---------------------------------------------------------------------------
// TQVFilterField

TQVFilterField::TQVFilterField() = default;
TQVFilterField::~TQVFilterField() = default;

const TQVFilterField::Columns &TQVFilterField::Cols() const
{
  static const Columns c{"QV_FILTER_FIELD", "FF_KEY", "FF_FIELD_NAME", "FF_FIELD_TYPE", "FF_FIELD_ALIAS"};
  return c;
}

TQVFilterDetail *TQVFilterField::FilterDetail()
{
  // The detail belongs to this field and lives as long as it does; callers get a plain pointer
  // they must not delete. TQVOppFilterField overrides this method so that the same member holds
  // the opportunity class.
  if (!fFilterDetail)
    fFilterDetail = std::make_unique<TQVFilterDetail>();
  return fFilterDetail.get();
}

void TQVFilterField::Assign(const TQVItem &aItem)
{
  // The detail is not copied: this field keeps its own, or makes an empty one on first use.
  TQVItemOrdered::Assign(aItem);
  if (auto other = dynamic_cast<const TQVFilterField *>(&aItem)) {
    // Copied as they are: taking over another field's values is no edit.
    fFieldType = other->fFieldType;
    fFieldAlias = other->fFieldAlias;
  }
}

QString TQVFilterField::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const Columns &c = Cols();
  // The field's name is the item's description, so fDescription fills the name column while the
  // caption goes to the alias column.
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE ") + L(c.Table) + QStringLiteral(" SET ") + L(c.Name) +
                          QStringLiteral(" = "),
                      SQLQuotedStr(fDescription),
                      {{L(c.Type), SQLQuotedStr(fFieldType)}, {L(c.Alias), SQLQuotedStr(fFieldAlias)}}, L(c.Key),
                      fDBKey);
  fInsertKey = MakePrimKey(L(c.Table), L(c.Key), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT INTO ") + L(c.Table) + QStringLiteral(" (") + L(c.Key) + QLatin1Char(',') +
         L(c.Name) + QLatin1Char(',') + L(c.Type) + QLatin1Char(',') + L(c.Alias) + QStringLiteral(")") +
         QStringLiteral("VALUES (") + num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fDescription) +
         QLatin1Char(',') + SQLQuotedStr(fFieldType) + QLatin1Char(',') + SQLQuotedStr(fFieldAlias) +
         QStringLiteral(")");
}

bool TQVFilterField::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(L(Cols().Table), L(Cols().Key), aDS);
}

bool TQVFilterField::SaveToDB(TQVQuery *aDS)
{
  // The field's row goes first because a new field gets its key only by being saved, and the
  // detail below needs that key.
  if (!TQVItemOrdered::SaveToDB(aDS))
    return false;
  // A field marked for deletion writes no detail; without this stop, FilterDetail would make one
  // and save it for a field that is going away.
  if (fDeletionFlag)
    return true;
  // The call is virtual, so an opportunity field supplies its own kind of detail here. A detail of
  // a new field starts with field key -1; once the field is saved as, say, 42, the detail takes
  // 42. A detail that already names a field keeps its key.
  TQVFilterDetail *detail = FilterDetail();
  // A detail made for a new field learns the field's key once it has one.
  if (detail->FieldKey() <= 0 && fDBKey > 0)
    detail->SetFieldKey(fDBKey);
  const bool result = detail->SaveToDB(aDS);
  // Callers look at the field they saved, so the detail's error text is carried over to it.
  if (!result)
    fExecError = detail->ExecError();
  return result;
}

TQVFilterDetail *TQVOppFilterField::FilterDetail()
{
  // This must create a TQVOppFilterDetail, because OppFilterDetail() casts the result to that
  // class without checking. A plain detail would also write to the contact table.
  if (!fFilterDetail)
    fFilterDetail = std::make_unique<TQVOppFilterDetail>();
  return fFilterDetail.get();
}

const TQVFilterField::Columns &TQVOppFilterField::Cols() const
{
  static const Columns c{"QV_OPPORTUNITY_FILTER_FIELD", "OU_KEY", "OU_FIELD_NAME", "OU_FIELD_TYPE",
                         "OU_FIELD_ALIAS"};
  return c;
}

bool TQVOppFilterField::SaveToDB(TQVQuery *aDS)
{
  // The base method already saves the detail through the virtual FilterDetail, and a failure there
  // ends the save here as well.
  if (!TQVFilterField::SaveToDB(aDS))
    return false;
  if (fDeletionFlag)
    return true;
  // Nothing is left to write unless the detail changed meanwhile.
  return OppFilterDetail()->SaveToDB(aDS);
}

// ---------------------------------------------------------------------------
// Field lists

TQVFilterFieldList::TQVFilterFieldList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVFilterField>()) {}

// Lets the opportunity list hand its own item class to the base list while it shares the rest of
// this class.
TQVFilterFieldList::TQVFilterFieldList(TQVItem *aParent, TQVItemClass aItemClass) : TQVList(aParent, aItemClass) {}

TQVOppFilterFieldList::TQVOppFilterFieldList(TQVItem *aParent)
    : TQVFilterFieldList(aParent, QVItemClass<TQVOppFilterField>())
{
}

// ---------------------------------------------------------------------------
// Templates

namespace {

// A template's rows in the tables that refer to it go first, so that the
// keys never see a detail without its template; all in one transaction, so
// that a failure leaves the template whole.
bool deleteTemplateRows(TQVQuery *aDS, QString &aError, int aKey, std::initializer_list<DeleteStep> aSteps,
                        const std::function<bool(const QString &, const QString &)> &aDeleteRow)
{
  // Without a stored key or a query no statement runs and the call reports success; a template
  // that was never saved can thus be dropped without touching the database.
  if (aKey < 0 || !aDS)
    return true;
  TQVSaveTransaction trans(aDS);
  if (!trans.Started()) {
    // The error text lands in the template's fExecError, which the callers pass by reference.
    aError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  bool ok = true;
  // The steps run in the order given and stop at the first failure, so the template's own row is
  // not reached when one of its detail tables could not be cleared.
  for (const DeleteStep &step : aSteps)
    if (!aDeleteRow(L(step.Table), L(step.Column))) {
      ok = false;
      break;
    }
  // Finish learns whether every step succeeded, and its own result is returned, so true needs both
  // the deletions and the end of the transaction to succeed.
  return trans.Finish(ok);
}

} // namespace

TQVFilterTemplate::TQVFilterTemplate() = default;
TQVFilterTemplate::~TQVFilterTemplate() = default;

TQVFilterFieldList *TQVFilterTemplate::Fields()
{
  if (!fFields) {
    // The list is stored before it is filled, so a call to Fields() made during the load gets this
    // same list instead of starting a second one.
    fFields = std::make_unique<TQVFilterFieldList>(this);
    adoptOwner(*fFields, *this);
    // A template with a negative key has no stored fields to read. The list then stays as made:
    // later calls return it without loading, even if the template has been saved meanwhile.
    if (fDBKey >= 0 && Filler())
      Filler()->FillFilterFieldList(fFields.get());
  }
  return fFields.get();
}

TQVPropDefsList *TQVFilterTemplate::PropDefs()
{
  if (!fPropDefs) {
    fPropDefs = std::make_unique<TQVPropDefsList>(this);
    adoptOwner(*fPropDefs, *this);
    // Unlike Fields(), this asks the filler for a new template too. The flag true stands for
    // contact templates; the opportunity twin passes false.
    if (Filler())
      Filler()->FillPropDefListForFilterTemplate(true, fPropDefs.get());
  }
  return fPropDefs.get();
}

QString TQVFilterTemplate::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  // The name is the only column besides the key, so the list of further columns is empty.
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE QV_FILTER_TEMPLATE SET FT_NAME = "), SQLQuotedStr(fDescription), {},
                      QStringLiteral("FT_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_FILTER_TEMPLATE"), QStringLiteral("FT_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY,FT_NAME) ") + QStringLiteral("VALUES (") +
         num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fDescription) + QStringLiteral(")");
}

bool TQVFilterTemplate::DeleteFromDB(TQVQuery *aDS)
{
  // DeleteRow is a member and the helper a free function, so the lambda carries this object and
  // the query to it. The template's row must remain the last step, behind the two tables that
  // refer to it.
  return deleteTemplateRows(aDS, fExecError, fDBKey,
                            {{"QV_FILTER_PROPERTY_DETAIL", "FP_FT_KEY"},
                             {"QV_FILTER_DETAIL", "FD_FT_KEY"},
                             {"QV_FILTER_TEMPLATE", "FT_KEY"}},
                            [&](const QString &aTable, const QString &aColumn) {
                              return DeleteRow(aTable, aColumn, aDS);
                            });
}

TQVOppFilterTemplate::TQVOppFilterTemplate() = default;
TQVOppFilterTemplate::~TQVOppFilterTemplate() = default;

TQVOppFilterFieldList *TQVOppFilterTemplate::Fields()
{
  if (!fFields) {
    fFields = std::make_unique<TQVOppFilterFieldList>(this);
    adoptOwner(*fFields, *this);
    // The same rule as for contact templates: only a stored template with a filler is read, and
    // only when the list is first made.
    if (fDBKey >= 0 && Filler())
      Filler()->FillFilterFieldList(fFields.get());
  }
  return fFields.get();
}

TQVPropDefsList *TQVOppFilterTemplate::PropDefs()
{
  if (!fPropDefs) {
    fPropDefs = std::make_unique<TQVPropDefsList>(this);
    adoptOwner(*fPropDefs, *this);
    if (Filler())
      Filler()->FillPropDefListForFilterTemplate(false, fPropDefs.get());
  }
  return fPropDefs.get();
}

QString TQVOppFilterTemplate::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  if (fDBKey > 0)
    return updateText(QStringLiteral("UPDATE QV_OPPORTUNITY_FILTER_TEMPLATE SET OF_NAME = "),
                      SQLQuotedStr(fDescription), {}, QStringLiteral("OF_KEY"), fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"), QStringLiteral("OF_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // The name is a text literal like every other user text.
  return QStringLiteral("INSERT INTO QV_OPPORTUNITY_FILTER_TEMPLATE (OF_KEY,OF_NAME) ") +
         QStringLiteral("VALUES (") + num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fDescription) +
         QStringLiteral(")");
}

bool TQVOppFilterTemplate::DeleteFromDB(TQVQuery *aDS)
{
  // The same order as for contact templates, on the opportunity tables: each detail table is
  // cleared by its template column, and the template itself goes last by its own key.
  return deleteTemplateRows(aDS, fExecError, fDBKey,
                            {{"QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_OF_KEY"},
                             {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_OF_KEY"},
                             {"QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY"}},
                            [&](const QString &aTable, const QString &aColumn) {
                              return DeleteRow(aTable, aColumn, aDS);
                            });
}

// ---------------------------------------------------------------------------
// Template lists

TQVFilterTemplateList::TQVFilterTemplateList(TQVItem *aParent) : TQVList(aParent, QVItemClass<TQVFilterTemplate>())
{
}

TQVFilterTemplate *TQVFilterTemplateList::FilterTemplateByName(const QString &aName) const
{
  // Letter case counts here, whereas TQVFilterList::FilterByName ignores it.
  return static_cast<TQVFilterTemplate *>(ItemByDescription(aName));
}

TQVOppFilterTemplateList::TQVOppFilterTemplateList(TQVItem *aParent)
    : TQVList(aParent, QVItemClass<TQVOppFilterTemplate>())
{
}

TQVOppFilterTemplate *TQVOppFilterTemplateList::FilterTemplateByName(const QString &aName) const
{
  return static_cast<TQVOppFilterTemplate *>(ItemByDescription(aName));
}

void TQVFilter::TextColumns(TQVTextColumns &aColumns)
{
  // Pairs each column with the member that MakeSQL writes to it, so the two must name the same
  // columns. FI_CONTROL, filled from the GUID key, is not listed.
  aColumns.Table(QStringLiteral("QV_FILTER"))
      .Add(QStringLiteral("FI_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("FI_SQLTEXT"), fSQLText)
      .Add(QStringLiteral("FI_SQLDATA"), fSQLData)
      .Add(QStringLiteral("FI_ENGLISH"), fEnglish)
      .Add(QStringLiteral("FI_CREATOR"), fCreator);
}

void TQVFilterDetail::TextColumns(TQVTextColumns &aColumns)
{
  // Taking the names from Cols() makes this serve the opportunity detail as well; the operator is
  // the record's only text, the other columns being keys.
  aColumns.Table(QLatin1String(Cols().Table)).Add(QLatin1String(Cols().Operator), fOperator);
}

void TQVFilterPropertyDetail::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QLatin1String(Cols().Table)).Add(QLatin1String(Cols().Operator), fOperator);
}

void TQVFilterField::TextColumns(TQVTextColumns &aColumns)
{
  // The name column is paired with fDescription, the same member MakeSQL stores there.
  aColumns.Table(QLatin1String(Cols().Table))
      .Add(QLatin1String(Cols().Name), fDescription)
      .Add(QLatin1String(Cols().Type), fFieldType)
      .Add(QLatin1String(Cols().Alias), fFieldAlias);
}

void TQVFilterTemplate::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_FILTER_TEMPLATE"))
      .Add(QStringLiteral("FT_NAME"), fDescription);
}

void TQVOppFilterTemplate::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"))
      .Add(QStringLiteral("OF_NAME"), fDescription);
}
