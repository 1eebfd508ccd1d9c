/*
 * Keeps property definitions, the tabs that show them and the link rows between the two in the
 * database, mostly through SQL text built by hand. Saving a definition writes its own row first,
 * then rebuilds two views, one giving its value per contact and one per opportunity, and then
 * registers both views in the report data dictionary. Each later step relies on the key from the
 * first, because the view names are made from it. Deleting goes the other way: the rows go in one
 * transaction, and the views are dropped after it. Failures come back as false, mostly with a text
 * in fExecError.
 */
#include "QVPropertyDef.h"

#include "QVContactManager.h"
#include "QVDataDictionaryRows.h"
#include "QVFilter.h"
#include "QVPropertyValue.h"
#include "QVTextColumns.h"
#include "VZDB.h"

namespace {

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

QString num(int aValue)
{
  return QString::number(aValue);
}

// The report dictionary holds aliases of at most this many characters.
constexpr int kAliasWidth = 50;

// Engines whose views are dropped and made inside a transaction, so that a
// view that cannot be made leaves the old one in place. MySQL commits at
// every view statement; Oracle does at every DDL statement.
bool transactionalDDL(TADOProviderType aProvider)
{
  // An engine not listed, an unknown one included, counts as not transactional, so SaveViewToDB
  // runs its view statements one by one without opening a transaction.
  switch (aProvider) {
  case ptPostgreSQL:
  case ptSQLite:
  case ptMSSQL:
    return true;
  default:
    return false;
  }
}

// The tables and columns of one of the two views of a definition.
struct ViewShape
{
  const char *ValueTable;  // QV_PDATA
  const char *Prefix;      // PD_
  const char *OwnerColumn; // PD_NA_KEY
  const char *ViewPrefix;  // QV_PROPERTY_
  const char *KeyField;    // PV_NA_KEY
  const char *DataField;   // PV_DATA
  const char *KeyAlias;    // dictionary alias of the key field
  const char *TableAlias;  // dictionary alias of the view, before the name
  const char *JoinTable;   // the table reports join the view to
  const char *JoinField;
};

// The initialisers are positional and must follow the field order of ViewShape. For a definition
// with key 12 this row gives the view QV_PROPERTY_12 with the columns PV_NA_KEY and PV_DATA,
// joined in reports to QV_CONTACT.CO_KEY.
constexpr ViewShape kContactView{"QV_PDATA", "PD_", "PD_NA_KEY", "QV_PROPERTY_", "PV_NA_KEY", "PV_DATA",
                                 "ContactID", "Property: ", "QV_CONTACT", "CO_KEY"};
// The opportunity counterpart: key 12 gives QV_OPP_PROPERTY_12, with OPV_OO_KEY and OPV_DATA, read
// from the RD_ columns of QV_OPPORTUNITY_PDATA.
constexpr ViewShape kOppView{"QV_OPPORTUNITY_PDATA", "RD_", "RD_OO_KEY", "QV_OPP_PROPERTY_", "OPV_OO_KEY",
                             "OPV_DATA", "Opportunity ID", "Opportunity Property: ", "QV_OPPORTUNITIES", "OO_KEY"};

const ViewShape &shapeOf(bool aOpportunity)
{
  return aOpportunity ? kOppView : kContactView;
}

// Runs a statement that may fail as part of the flow; the engine's text
// lands in aError.
bool run(TQVADOConnection *aCon, const QString &aSQL, QString *aError = nullptr)
{
  if (!aCon)
    return false;
  const auto action = aCon->ExecuteSQLRetryable(aSQL);
  // The error text is written on failure only, so a caller that passes one string to several
  // statements still holds the text of the last one that failed. A missing connection returns
  // false without any text.
  if (!action->ExecSuccess && aError)
    *aError = action->ExecErrors;
  return action->ExecSuccess;
}

// Whether a select finds a row; false with aError set when it fails.
bool hasRow(TQVQuery *aDS, const QString &aSQL, bool &aFound, QString &aError)
{
  aDS->Close();
  // Bind values left by an earlier statement must not be applied to the new text.
  aDS->ClearBindValues();
  aDS->SetSQL(aSQL);
  if (!aDS->Open()) {
    aError = aDS->LastError();
    aDS->Close();
    return false;
  }
  // The answer has to be read while the query is still open. On failure aFound keeps whatever the
  // caller put there, which is why callers start it at false.
  aFound = !aDS->IsEmpty();
  aDS->Close();
  aDS->SetSQL(QString());
  return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVPropDef

TQVPropDef::TQVPropDef() = default;
TQVPropDef::~TQVPropDef() = default;

// Reading the detail creates it, and from then on SaveToDB saves it together with the definition.
// The definition keeps ownership of the returned pointer.
TQVFilterPropertyDetail *TQVPropDef::QVFilterDetail()
{
  if (!fQVFilterDetail)
    fQVFilterDetail = std::make_unique<TQVFilterPropertyDetail>();
  return fQVFilterDetail.get();
}

// Created on first use and then saved with the definition, like QVFilterDetail.
TQVOppFilterPropertyDetail *TQVPropDef::OPFilterDetail()
{
  if (!fOPFilterDetail)
    fOPFilterDetail = std::make_unique<TQVOppFilterPropertyDetail>();
  return fOPFilterDetail.get();
}

// The name depends on the key alone, so renaming the property keeps its views, but the name is
// useful only once the definition has been stored and has a key.
QString TQVPropDef::ViewName() const
{
  return L(kContactView.ViewPrefix) + num(DBKey());
}

QString TQVPropDef::OPViewName() const
{
  return L(kOppView.ViewPrefix) + num(DBKey());
}

// Builds the select behind one of the two views. It starts from the owners (names or
// opportunities) and outer-joins the values, so an owner without a value still has a row, with
// null data. For an integer property with key 12 the contact select takes PD_INT as PV_DATA from
// QV_NAME left join QV_PDATA, on matching NA_KEY and PD_PI_KEY = 12.
QString TQVPropDef::viewSelect(bool aOpportunity, TADOProviderType aProvider) const
{
  const ViewShape &s = shapeOf(aOpportunity);
  const bool jet = aProvider == ptJET;
  const QString J = jet ? QStringLiteral(" left outer join ") : QStringLiteral(" left join ");
  const QString table = L(s.ValueTable);
  const QString p = L(s.Prefix);
  const QString key = num(DBKey());
  QString column;
  switch (fPropType) {
  case ptString:
    column = p + QStringLiteral("VARCHAR");
    break;
  case ptInteger:
    column = p + QStringLiteral("INT");
    break;
  case ptFloat:
    column = p + QStringLiteral("FLOAT");
    break;
  // Any type other than string, integer or float is read from the DATE column.
  default:
    column = p + QStringLiteral("DATE");
    break;
  }
  // This condition belongs in the join and not in a where clause: a where clause would drop the
  // owners that have no value for this definition.
  const QString defFilter = table + QLatin1Char('.') + p + QStringLiteral("PI_KEY = ") + key;
  const QString ownerMatch = aOpportunity ? QStringLiteral("N1.OO_KEY = ") + table + QStringLiteral(".RD_OO_KEY")
                                          : QStringLiteral("N1.NA_KEY = ") + table + QStringLiteral(".PD_NA_KEY");
  // A linked property stores the key of another QV_NAME row in its INT column. The view shows that
  // row's display name instead of the number, so the column chosen above plays no part here.
  if (QVPropView::IsLinked(fView)) {
    const QString head = aOpportunity ? QStringLiteral("select N1.OO_KEY as OPV_OO_KEY, N2.NA_DISPLAYNAME as "
                                                       "OPV_DATA from QV_OPPORTUNITIES N1")
                                      : QStringLiteral("select N1.NA_KEY as PV_NA_KEY, N2.NA_DISPLAYNAME as PV_DATA "
                                                       "from QV_NAME N1");
    const QString linkMatch = table + QLatin1Char('.') + p + QStringLiteral("INT");
    if (jet)
      return head + J + QLatin1Char('(') + table + J + QStringLiteral("QV_NAME N2 on ((") + linkMatch +
             QStringLiteral(" = N2.NA_KEY) and (") + defFilter + QStringLiteral("))) on ") + ownerMatch;
    // The brackets join the values to the linked names first and attach the result to the owners
    // afterwards. A value whose linked name no longer exists gives null data rather than losing
    // the owner's row.
    return head + J + QLatin1Char('(') + table + J + QStringLiteral("QV_NAME N2 on ") + linkMatch +
           QStringLiteral(" =  N2.NA_KEY) on ((") + ownerMatch + QStringLiteral(") and (") + defFilter +
           QStringLiteral("))");
  }
  if (aOpportunity)
    return QStringLiteral("SELECT OO_KEY AS OPV_OO_KEY, ") + column + QStringLiteral(" AS OPV_DATA FROM "
                                                                                     "QV_OPPORTUNITIES") +
           J + table + QStringLiteral(" ON ((QV_OPPORTUNITIES.OO_KEY = ") + table +
           QStringLiteral(".RD_OO_KEY) AND (") + defFilter + QStringLiteral("))");
  return QStringLiteral("select NA_KEY as PV_NA_KEY, ") + column + QStringLiteral(" as PV_DATA from QV_NAME") + J +
         table + QStringLiteral(" on ((QV_NAME.NA_KEY = ") + table + QStringLiteral(".PD_NA_KEY) and (") + defFilter +
         QStringLiteral("))");
}

QString TQVPropDef::ViewSelect(TADOProviderType aProvider) const
{
  return viewSelect(false, aProvider);
}

QString TQVPropDef::OPViewSelect(TADOProviderType aProvider) const
{
  return viewSelect(true, aProvider);
}

// Only builds the text and runs nothing. The same provider goes to the select and to the statement
// around it, so both are written for one engine.
QString TQVPropDef::ViewSQLTextFor(TADOProviderType aProvider) const
{
  TDBView view;
  view.SetViewName(ViewName());
  view.SetViewSQL(ViewSelect(aProvider));
  return view.GenerateSQL(aProvider);
}

QString TQVPropDef::OPViewSQLTextFor(TADOProviderType aProvider) const
{
  TDBView view;
  view.SetViewName(OPViewName());
  view.SetViewSQL(OPViewSelect(aProvider));
  return view.GenerateSQL(aProvider);
}

// Without a filler or a connection the engine is reported as unknown instead of failing.
TADOProviderType TQVPropDef::fillerProvider()
{
  TQVDBDataFiller *filler = Filler();
  if (!filler || !filler->DBConnection())
    return ptUnknownProvider;
  return filler->DBConnection()->ProviderType();
}

// Empty without a data filler. A filler that has no connection still gives a text, the one for an
// unknown provider.
QString TQVPropDef::ViewSQLText()
{
  if (!Filler())
    return {};
  return ViewSQLTextFor(fillerProvider());
}

QString TQVPropDef::OPViewSQLText()
{
  if (!Filler())
    return {};
  return OPViewSQLTextFor(fillerProvider());
}

void TQVPropDef::Assign(const TQVItem &aItem)
{
  TQVItemSecurity::Assign(aItem);
  // An item of another class hands over only what the base class copies.
  const auto *other = dynamic_cast<const TQVPropDef *>(&aItem);
  if (!other)
    return;
  SetPropType(other->fPropType);
  SetView(other->fView);
  SetName(other->Name());
  SetList(other->fList);
  // The attached property is copied only when both sides have one; none is created here. The
  // filter details are not copied by this method.
  if (fProperty && other->fProperty)
    fProperty->Assign(*other->fProperty);
}

QString TQVPropDef::MakeSQL(TQVQuery *aDS)
{
  // An empty text means there is nothing to write. Otherwise a positive key selects an update of
  // the existing row, and any other key an insert.
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  if (DBKey() > 0)
    return QStringLiteral("UPDATE QV_PID Set PI_NAME = ") + SQLQuotedStr(Name()) + QStringLiteral(",PI_TYPE = ") +
           num(fPropType) + QStringLiteral(",PI_VIEW = ") + num(fView) + QStringLiteral(",PI_LIST = ") +
           SQLQuotedStr(fList) + QStringLiteral(",PI_CONTROL = ") + SQLQuotedStr(GuidKey()) +
           QStringLiteral(",PI_TIMESTAMP = ") + SQLCurrentTimestamp(p) + QStringLiteral(" WHERE PI_KEY = ") +
           num(DBKey());
  // The new row's key is kept in fInsertKey, apart from DBKey(), while the insert is only a text.
  // A negative key counts as failure, and no insert is built.
  fInsertKey = MakePrimKey(QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_PID (PI_KEY,PI_NAME,PI_TYPE,PI_VIEW,PI_LIST,PI_CONTROL,PI_TIMESTAMP) "
                        "Values (") +
         num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(Name()) + QLatin1Char(',') + num(fPropType) +
         QLatin1Char(',') + num(fView) + QLatin1Char(',') + SQLQuotedStr(fList) + QLatin1Char(',') +
         SQLQuotedStr(GuidKey()) + QLatin1Char(',') + SQLCurrentTimestamp(p) + QStringLiteral(") ");
}

bool TQVPropDef::RefreshAfterSave(TQVQuery *aDS)
{
  // MakeSQL lets an SQL expression supply the timestamp, so the stored value is known only after
  // reading the row back.
  return RefreshColumns(aDS, QStringLiteral("QV_PID"), QStringLiteral("PI_KEY"), {QStringLiteral("PI_TIMESTAMP")},
                        [this](const TQVQuery &q) {
                          SetTimeStamp(q.FieldByName(QStringLiteral("PI_TIMESTAMP")).AsDateTime());
                        });
}

bool TQVPropDef::SaveToDB(TQVQuery *aDS)
{
  // Noted before the base class saves, so that the test further down does not depend on what that
  // save does to the flag.
  const bool deleting = fDeletionFlag;
  bool result = TQVItemSecurity::SaveToDB(aDS);
  const bool rowSaved = result;
  // Both filter details are tried even when an earlier save has failed, and one failure is enough
  // to make the result false.
  if (fQVFilterDetail && !fQVFilterDetail->SaveToDB(aDS))
    result = false;
  if (fOPFilterDetail && !fOPFilterDetail->SaveToDB(aDS))
    result = false;
  // The views and dictionary rows are named after the stored key, so they wait until the row and
  // the details are saved, and a deleted definition gets none. They come after the row, so a false
  // result does not prove that the row was left unwritten.
  if (!deleting && rowSaved && result)
    result = SaveViewToDB(aDS) && SaveDataDictionaryData(aDS);
  return result;
}

void TQVPropDef::DetermineRights()
{
  TQVDBDataFiller *filler = Filler();
  // Rights are worked out for QV_PID only when the filler has security; otherwise everyone gets
  // the same fixed value.
  if (filler && filler->Security())
    fRights = EffectiveRights(QStringLiteral("QV_PID"));
  else
    fRights = 9; // Read and Modify
}

bool TQVPropDef::SaveViewToDB(TQVQuery *aDS)
{
  TQVADOConnection *con = aDS ? aDS->Connection() : nullptr;
  if (!con) {
    fExecError = QStringLiteral("The property views cannot be saved: there is no database connection.");
    return false;
  }
  // Without a stored key the view names would not belong to any one definition.
  if (DBKey() <= 0) {
    fExecError = QStringLiteral("The property views cannot be saved before the property itself.");
    return false;
  }
  const TADOProviderType provider = con->ProviderType();
  // The query is closed and emptied first, so it holds no open result while the views are being
  // replaced.
  aDS->Close();
  aDS->SetSQL(QString());

  // Both selects must run before anything is dropped: the old views stay
  // when a new one could not be made.
  QString err;
  for (const QString &select : {ViewSelect(provider), OPViewSelect(provider)}) {
    // The condition 1 = 0 returns no rows, yet the engine must still resolve each table and column
    // in the select. The first select that fails ends the save with both old views untouched.
    if (!run(con, QStringLiteral("select * from (") + select + QStringLiteral(") QVV where 1 = 0"), &err)) {
      fExecError = QStringLiteral("Unable to create the views of property ") + Name() + QStringLiteral(": ") + err;
      return false;
    }
  }

  const bool inTransaction = transactionalDDL(provider) && con->BeginTrans();
  run(con, QStringLiteral("drop view ") + ViewName());
  bool result = run(con, ViewSQLTextFor(provider), &err);
  run(con, QStringLiteral("drop view ") + OPViewName());
  if (result)
    result = run(con, OPViewSQLTextFor(provider), &err);
  // A failed commit makes the whole save fail as well. Where no transaction was opened there is
  // nothing to undo, and each statement stands by itself.
  if (inTransaction) {
    if (result)
      result = con->CommitTrans();
    else
      con->RollbackTrans();
  }
  if (!result)
    fExecError = QStringLiteral("Unable to create the views of property ") + Name() + QStringLiteral(": ") + err;
  return result;
}

// Gives the type under which reports see the data column. A linked property is a string whatever
// its own type, because its view delivers a display name and not the stored key.
QString TQVPropDef::DataDictionaryType() const
{
  if (QVPropView::IsLinked(fView))
    return QStringLiteral("dtString");
  switch (fView) {
  case QVPropView::EditField:
  case QVPropView::DateField:
  case QVPropView::DropDownEditable:
  case QVPropView::DropDownReadOnly:
    break;
  // Other kinds of view have no dictionary type. dictionaryFields does not test for this and
  // writes its rows with the empty type.
  default:
    return {};
  }
  switch (fPropType) {
  case ptString:
    return QStringLiteral("dtString");
  case ptInteger:
    return QStringLiteral("dtInteger");
  case ptDate:
    return QStringLiteral("dtDateTime");
  case ptFloat:
    return QStringLiteral("dtDouble");
  default:
    return {};
  }
}

// Inserts or updates the dictionary row of one view. The row is found by view name, which a rename
// does not alter, so after a rename only the alias differs.
bool TQVPropDef::dictionaryTable(TQVQuery *aDS, bool aOpportunity)
{
  const ViewShape &s = shapeOf(aOpportunity);
  const QString table = ReportTableNames().Table;
  const QString view = SQLQuotedStr(aOpportunity ? OPViewName() : ViewName());
  // The prefix counts towards the limit of 50. "Property: " takes 10 characters and leaves 40 for
  // the name, while "Opportunity Property: " takes 22 and leaves 28.
  const QString alias = (L(s.TableAlias) + Name()).left(kAliasWidth);
  bool found = false;
  QString err;
  bool ok = hasRow(aDS, QStringLiteral("select TA_TABLENAME from ") + table + QStringLiteral(" where TA_TABLENAME = ") +
                            view,
                   found, err);
  if (ok) {
    const QString sql = found ? QStringLiteral("update ") + table + QStringLiteral(" set TA_TABLENAME = ") + view +
                                    QStringLiteral(",TA_TABLEALIAS = ") + SQLQuotedStr(alias) +
                                    QStringLiteral(" where TA_TABLENAME = ") + view
                              : QVDataDictionaryRows::TableInsert(aOpportunity ? OPViewName() : ViewName(), alias);
    ok = run(aDS->Connection(), sql, &err);
  }
  if (!ok)
    fExecError = QStringLiteral("Unable to generate Data Dictionary Table SQL") + QStringLiteral(": ") + err;
  return ok;
}

// Registers the two columns of a view, the data and the owner key. Only the data column is looked
// up, and its row stands for both, so the two rows must be inserted together.
bool TQVPropDef::dictionaryFields(TQVQuery *aDS, bool aOpportunity)
{
  const ViewShape &s = shapeOf(aOpportunity);
  const QString fieldTable = ReportTableNames().Field;
  const QString viewName = aOpportunity ? OPViewName() : ViewName();
  const QString view = SQLQuotedStr(viewName);
  const QString dataField = L(s.DataField);
  const QString type = DataDictionaryType();
  bool found = false;
  QString err;
  bool ok = hasRow(aDS,
                   QStringLiteral("select FE_TABLENAME, FE_FIELDNAME from ") + fieldTable +
                       QStringLiteral(" where FE_TABLENAME = ") + view + QStringLiteral(" and FE_FIELDNAME = ") +
                       SQLQuotedStr(dataField),
                   found, err);
  if (ok) {
    TQVADOConnection *con = aDS->Connection();
    const QString T = QStringLiteral("T"), F = QStringLiteral("F");
    if (!found) {
      // The key column is added only after the data column has gone in. The data alias is the bare
      // name, without the prefix the table alias has, so all 50 characters are available to it.
      ok = run(con, QVDataDictionaryRows::FieldInsert(viewName, dataField, Name().left(kAliasWidth), type, T, T, T, F, F),
               &err) &&
           run(con,
               QVDataDictionaryRows::FieldInsert(viewName, L(s.KeyField), L(s.KeyAlias), QStringLiteral("dtInteger"), T,
                                                 T, T, F, F),
               &err);
    } else {
      // A changed name or type touches the data column only; the alias and type of the key column
      // are fixed.
      ok = run(con,
               QStringLiteral("update ") + fieldTable + QStringLiteral(" set FE_FIELDALIAS = ") +
                   SQLQuotedStr(Name().left(kAliasWidth)) + QStringLiteral(",FE_DATATYPE = ") + SQLQuotedStr(type) +
                   QStringLiteral(" where FE_TABLENAME = ") + view + QStringLiteral(" and FE_FIELDNAME = ") +
                   SQLQuotedStr(dataField),
               &err);
    }
  }
  if (!ok)
    fExecError = QStringLiteral("Unable to generate Data Dictionary Field SQL: ") + err;
  return ok;
}

// Tells reports how to join the view to its owner table. For a contact property with key 12 that
// is QV_CONTACT.CO_KEY = QV_PROPERTY_12.PV_NA_KEY.
bool TQVPropDef::dictionaryJoin(TQVQuery *aDS, bool aOpportunity)
{
  const ViewShape &s = shapeOf(aOpportunity);
  const QString viewName = aOpportunity ? OPViewName() : ViewName();
  bool found = false;
  QString err;
  bool ok = hasRow(aDS,
                   QStringLiteral("select JO_TABLENAME1, JO_TABLENAME2 from ") + ReportTableNames().Join +
                       QStringLiteral(" where JO_TABLENAME1 = ") + SQLQuotedStr(L(s.JoinTable)) +
                       QStringLiteral(" and JO_TABLENAME2 = ") + SQLQuotedStr(viewName),
                   found, err);
  // An existing row needs no update, because it holds only the view name and fixed names, none of
  // which change with the property's name or type.
  if (ok && !found)
    ok = run(aDS->Connection(),
             QVDataDictionaryRows::JoinInsert(L(s.JoinTable), viewName, QStringLiteral("dajtInner"), L(s.JoinField),
                                              QStringLiteral("="), L(s.KeyField)),
             &err);
  if (!ok)
    fExecError = QStringLiteral("Unable to generate Data Dictionary Join SQL") + QStringLiteral(": ") + err;
  return ok;
}

bool TQVPropDef::SaveDataDictionaryData(TQVQuery *aDS)
{
  // A definition that was never stored has no views to register, and this counts as success,
  // unlike in SaveViewToDB.
  if (DBKey() <= 0)
    return true;
  if (!aDS || !aDS->Connection())
    return false;
  // Contact view first in each pair; the opportunity row only after it.
  const bool tables = dictionaryTable(aDS, false) && dictionaryTable(aDS, true);
  // Tables, fields and joins are each tried even if the group before failed, so as much as
  // possible is registered. When several fail, fExecError holds the message of the last.
  const bool fields = dictionaryFields(aDS, false) && dictionaryFields(aDS, true);
  const bool joins = dictionaryJoin(aDS, false) && dictionaryJoin(aDS, true);
  return tables && fields && joins;
}

// Removes the definition with its values, tab links, security rows and dictionary rows, or changes
// none of them. Only the view drops at the end stand outside that promise.
bool TQVPropDef::DeleteFromDB(TQVQuery *aDS)
{
  if (!aDS || !aDS->Connection())
    return false;
  if (DBKey() <= 0)
    return true; // never stored: nothing to delete
  TQVADOConnection *con = aDS->Connection();
  aDS->Close();
  aDS->SetSQL(QString());
  const QString k = num(DBKey());
  const QString crlf = QStringLiteral("\r\n");
  const TQVReportTableNames &rb = ReportTableNames();

  // Rows that refer to the definition go first, then its own row, all in
  // one transaction: when the engine refuses any of them (a filter
  // template still uses the definition, say) nothing is lost. The views
  // are dropped only once the rows are gone, since MySQL would commit the
  // transaction at a view statement.
  if (!con->BeginTrans()) {
    fExecError = QStringLiteral("The property could not be deleted: no transaction could be started.");
    return false;
  }
  QString err;
  bool ok = true;
  // Once a step has failed the following ones do nothing, so err still describes the first
  // failure. aLogFailure decides only about logging: a dictionary row that cannot be deleted
  // cancels the whole deletion too, just without a log entry.
  auto step = [&](const QString &aSQL, bool aLogFailure) {
    if (!ok)
      return;
    if (!run(con, aSQL, &err)) {
      ok = false;
      if (aLogFailure)
        LogFailedStatement(aSQL, QStringLiteral("Error -- TQVPropDef:DeleteFromDB ") + err);
    }
  };
  step(QStringLiteral("delete from QV_PTAB_PID") + crlf + QStringLiteral("where PP_PI_KEY = ") + k, true);
  step(QStringLiteral("delete from QV_PDATA") + crlf + QStringLiteral("where PD_PI_KEY = ") + k, true);
  // Databases from before opportunities have no such table; a value left
  // behind would make the next step fail on its foreign key anyway.
  if (ok)
    run(con, QStringLiteral("delete from QV_OPPORTUNITY_PDATA") + crlf + QStringLiteral("where RD_PI_KEY = ") + k);
  step(QStringLiteral("delete from QV_PID") + crlf + QStringLiteral("where PI_KEY = ") + k, true);
  // DeleteSecurityRows leaves its message in fExecError. It is moved to err because the final
  // message is built from err and overwrites fExecError.
  if (ok && !DeleteSecurityRows(QStringLiteral("QV_PID"), aDS)) {
    ok = false;
    err = fExecError;
  }
  // Undoes what SaveDataDictionaryData wrote for each of the two views. The join is found by its
  // second table, since dictionaryJoin puts the view on that side.
  for (const QString &view : {ViewName(), OPViewName()}) {
    const QString v = SQLQuotedStr(view);
    step(QStringLiteral("delete from ") + rb.Table + QStringLiteral(" where TA_TABLENAME = ") + v, false);
    step(QStringLiteral("delete from ") + rb.Field + QStringLiteral(" where FE_TABLENAME = ") + v, false);
    step(QStringLiteral("delete from ") + rb.Join + QStringLiteral(" where JO_TABLENAME2 = ") + v, false);
  }
  if (ok)
    ok = con->CommitTrans();
  else
    con->RollbackTrans();
  if (!ok) {
    fExecError = QStringLiteral("The property ") + Name() +
                 QStringLiteral(" could not be deleted and was left unchanged: ") + err;
    return false;
  }
  // A view left behind (it was missing, say) is replaced when a definition
  // with this key saves its views again.
  run(con, QStringLiteral("drop view ") + ViewName());
  run(con, QStringLiteral("drop view ") + OPViewName());
  // The outcome of the two drops does not count: the commit has already removed the definition for
  // good.
  return true;
}

// ---------------------------------------------------------------------------
// TQVPropDefsList

TQVPropDef *TQVPropDefsList::Add(const TQVPropDef &aPropDef)
{
  // The list makes its own item and copies the contents into it, so the caller keeps aPropDef, and
  // later changes must be made on the returned definition. The result is null when the list makes
  // no item.
  TQVPropDef *def = New();
  if (def)
    def->Assign(aPropDef);
  return def;
}

// ---------------------------------------------------------------------------
// TQVTab

TQVTab::~TQVTab() = default;

// fPropDefs points to the list in use, whoever owns it, while fCreatedPropDefs owns only a list
// made here. A list handed over by SetPropertyDefs is returned as it is, and an empty own one is
// made when there is none.
TQVPropDefsList *TQVTab::PropertyDefs()
{
  if (!fPropDefs) {
    fCreatedPropDefs = std::make_unique<TQVPropDefsList>(this);
    fPropDefs = fCreatedPropDefs.get();
  }
  return fPropDefs;
}

void TQVTab::SetPropertyDefs(TQVPropDefsList *aValue)
{
  if (fCreatedPropDefs.get() == aValue)
    return;
  // Destroys the list the tab had made for itself, so pointers obtained earlier from
  // PropertyDefs() must not be used after this.
  fCreatedPropDefs.reset();
  fPropDefs = aValue;
  // If the given list is managed by a shared_ptr, the tab takes a share and keeps it alive. If
  // not, lock() gives null, the tab holds a plain pointer, and the caller must keep the list alive
  // as long as the tab uses it.
  fSharedPropDefs = aValue ? aValue->weak_from_this().lock() : nullptr;
}

// Made on first use. GetModified tests the member directly, so merely asking whether the tab
// changed does not create the list.
TQVPTabPIDList *TQVTab::PTabPIDLinkList()
{
  if (!fPTabPIDLinkList)
    fPTabPIDLinkList = std::make_unique<TQVPTabPIDList>(this);
  return fPTabPIDLinkList.get();
}

QStringList TQVTab::ListOfPropNames()
{
  QStringList names;
  TQVPropDefsList *defs = PropertyDefs();
  // Empty entries are skipped, so a position in the result can differ from the position in the
  // definition list.
  for (int i = 0; i < defs->Count(); ++i)
    if (TQVPropDef *d = defs->GetPropDef(i))
      names << d->Name();
  return names;
}

bool TQVTab::GetModified() const
{
  // A changed link marks the tab as modified although its own row may be unchanged. That is why
  // MakeSQL asks WritesOwnRow() instead of relying on this.
  return fModified || (fPTabPIDLinkList && fPTabPIDLinkList->ModifiedItem());
}

QString TQVTab::MakeSQL(TQVQuery *aDS)
{
  // Its links write their own rows.
  if (!WritesOwnRow())
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  if (DBKey() > 0)
    return QStringLiteral("UPDATE QV_PTAB Set PT_NAME = ") + SQLQuotedStr(Name()) + QStringLiteral(",PT_TYPE = ") +
           num(int(fTabType)) + QStringLiteral(",PT_ORDER = ") + num(Order()) + QStringLiteral(",PT_CONTROL = ") +
           SQLQuotedStr(GuidKey()) + QStringLiteral(",PT_TIMESTAMP = ") + SQLCurrentTimestamp(p) +
           QStringLiteral(" WHERE PT_KEY = ") + num(DBKey());
  // As in TQVPropDef::MakeSQL, the key is reserved into fInsertKey, and a negative one gives no
  // statement.
  fInsertKey = MakePrimKey(QStringLiteral("QV_PTAB"), QStringLiteral("PT_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_PTAB (PT_KEY,PT_NAME,PT_TYPE,PT_ORDER,PT_CONTROL,PT_TIMESTAMP) Values (") +
         num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(Name()) + QLatin1Char(',') + num(int(fTabType)) +
         QLatin1Char(',') + num(Order()) + QLatin1Char(',') + SQLQuotedStr(GuidKey()) + QLatin1Char(',') +
         SQLCurrentTimestamp(p) + QStringLiteral(") ");
}

bool TQVTab::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_PTAB"), QStringLiteral("PT_KEY"), {QStringLiteral("PT_TIMESTAMP")},
                        [this](const TQVQuery &q) {
                          SetTimeStamp(q.FieldByName(QStringLiteral("PT_TIMESTAMP")).AsDateTime());
                        });
}

bool TQVTab::DeleteFromDB(TQVQuery *aDS)
{
  // Deletes the tab's row alone. Link rows that refer to it have to be gone already, which
  // SaveToDB sees to.
  return DeleteRow(QStringLiteral("QV_PTAB"), QStringLiteral("PT_KEY"), aDS);
}

bool TQVTab::SaveToDB(TQVQuery *aDS)
{
  if (!aDS)
    return false;
  TQVPTabPIDList *links = PTabPIDLinkList();
  // The tab is saved first because its link rows carry its key, which a new tab receives only by
  // being stored. If the tab fails, the links are not tried.
  if (!fDeletionFlag)
    return TQVItemOrdered::SaveToDB(aDS) && links->SaveToDB(aDS);

  // The links go before the tab, in one transaction: a tab the engine
  // will not delete (an opportunity template still shows it) keeps them.
  TQVADOConnection *con = aDS->Connection();
  if (!con || !con->BeginTrans())
    return false;
  // Each Delete shortens the list, so the next link is always at position 0. The save of the link
  // list that follows carries the removals to the database.
  while (links->Count() > 0)
    links->Delete(0);
  bool ok = links->SaveToDB(aDS);
  // Links of the tab that were never loaded would stop the delete.
  if (ok && DBKey() > 0)
    ok = run(con, QStringLiteral("delete from QV_PTAB_PID where PP_PT_KEY = ") + num(DBKey()), &fExecError);
  // The tab's own row goes last, when no link refers to it any longer.
  if (ok)
    ok = TQVItemOrdered::SaveToDB(aDS);
  if (ok)
    ok = con->CommitTrans();
  else
    con->RollbackTrans();
  // The links' message is passed on only when the tab has none of its own, so a more direct error
  // is not overwritten.
  if (!ok && links->ExecError().size() && fExecError.isEmpty())
    fExecError = links->ExecError();
  return ok;
}

// ---------------------------------------------------------------------------
// TQVTabList

TQVTabList::TQVTabList(TQVItem *aParent, TQVContactType aContactType) : TQVList(aParent, QVItemClass<TQVTab>())
{
  // Only persons, companies and opportunities keep their type; any other contact type is stored as
  // 0.
  switch (aContactType) {
  case ctPerson:
  case ctCompany:
  case ctOpportunity:
    fTabType = aContactType;
    break;
  default:
    fTabType = 0;
    break;
  }
}

// ---------------------------------------------------------------------------
// TQVPTabPIDLink

void TQVPTabPIDLink::Assign(const TQVItem &aItem)
{
  TQVItemOrdered::Assign(aItem);
  if (const auto *other = dynamic_cast<const TQVPTabPIDLink *>(&aItem)) {
    SetPropDefKey(other->fPropDefKey);
    // The GUIDs must travel with the key: TabPIDByPropDef compares PropDefGuid, and a copy without
    // it would not be found. The key of the tab is not set here.
    PropDefGuid = other->PropDefGuid;
    TabGuid = other->TabGuid;
  }
}

QString TQVPTabPIDLink::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  // TabKey() and the definition key are read while the text is built, so both the tab and the
  // definition must be stored before the link is saved.
  if (DBKey() > 0)
    return QStringLiteral("UPDATE QV_PTAB_PID Set PP_PT_KEY = ") + num(TabKey()) + QStringLiteral(",PP_PI_KEY = ") +
           num(fPropDefKey) + QStringLiteral(",PP_ORDER = ") + num(Order()) + QStringLiteral(",PP_CONTROL = ") +
           SQLQuotedStr(GuidKey()) + QStringLiteral(",PP_TIMESTAMP = ") + SQLCurrentTimestamp(p) +
           QStringLiteral(" WHERE PP_KEY = ") + num(DBKey());
  fInsertKey = MakePrimKey(QStringLiteral("QV_PTAB_PID"), QStringLiteral("PP_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_PTAB_PID (PP_KEY,PP_PT_KEY,PP_PI_KEY,PP_ORDER,PP_CONTROL,PP_TIMESTAMP) "
                        "Values (") +
         num(fInsertKey) + QLatin1Char(',') + num(TabKey()) + QLatin1Char(',') + num(fPropDefKey) + QLatin1Char(',') +
         num(Order()) + QLatin1Char(',') + SQLQuotedStr(GuidKey()) + QLatin1Char(',') + SQLCurrentTimestamp(p) +
         QStringLiteral(") ");
}

bool TQVPTabPIDLink::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_PTAB_PID"), QStringLiteral("PP_KEY"), {QStringLiteral("PP_TIMESTAMP")},
                        [this](const TQVQuery &q) {
                          SetTimeStamp(q.FieldByName(QStringLiteral("PP_TIMESTAMP")).AsDateTime());
                        });
}

bool TQVPTabPIDLink::DeleteFromDB(TQVQuery *aDS)
{
  // Takes away the link only; the tab and the definition both stay.
  return DeleteRow(QStringLiteral("QV_PTAB_PID"), QStringLiteral("PP_KEY"), aDS);
}

TQVPTabPIDLink *TQVPTabPIDList::TabPIDByPropDef(const TQVPropDef *aPropDef) const
{
  if (!aPropDef)
    return nullptr;
  for (int i = 0; i < Count(); ++i) {
    TQVPTabPIDLink *link = GetTabPID(i);
    // Compared by GUID and not by key, so a definition that has no database key yet can be found
    // as well. The first match wins, and null means the tab does not show the definition.
    if (link && link->PropDefGuid == aPropDef->GuidKey())
      return link;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TQVOppTemplatePTabLink

QString TQVOppTemplatePTabLink::MakeSQL(TQVQuery *aDS)
{
  // Works like the other MakeSQL methods, but this table is written without a GUID or timestamp
  // column. The row places a tab in an opportunity template at the given order.
  if (!fModified)
    return {};
  if (DBKey() > 0)
    return QStringLiteral("UPDATE QV_OPPORTUNITY_TEMPLATE_PTAB SET PL_OT_KEY = ") + num(OppTemplateKey()) +
           QStringLiteral(",PL_PT_KEY = ") + num(fPropTabKey) + QStringLiteral(",PL_ORDER = ") + num(Order()) +
           QStringLiteral(" WHERE PL_KEY = ") + num(DBKey());
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), QStringLiteral("PL_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY,PL_OT_KEY,PL_PT_KEY,PL_ORDER) VALUES (") +
         num(fInsertKey) + QLatin1Char(',') + num(OppTemplateKey()) + QLatin1Char(',') + num(fPropTabKey) +
         QLatin1Char(',') + num(Order()) + QStringLiteral(") ");
}

bool TQVOppTemplatePTabLink::DeleteFromDB(TQVQuery *aDS)
{
  // Only the link goes; the template and the tab remain.
  return DeleteRow(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), QStringLiteral("PL_KEY"), aDS);
}

void TQVPropDef::TextColumns(TQVTextColumns &aColumns)
{
  // Pairs the free-text columns that MakeSQL writes to QV_PID with the members they come from. The
  // GUID in PI_CONTROL is not among them.
  aColumns.Table(QStringLiteral("QV_PID"))
      .Add(QStringLiteral("PI_NAME"), fDescription)
      .Add(QStringLiteral("PI_LIST"), fList);
}

void TQVTab::TextColumns(TQVTextColumns &aColumns)
{
  // The name is the one free text in a tab's row; the other values are numbers, the GUID and the
  // timestamp.
  aColumns.Table(QStringLiteral("QV_PTAB"))
      .Add(QStringLiteral("PT_NAME"), fDescription);
}
