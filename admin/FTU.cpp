/*
 * Decides which operators and fields a filter template may use, and saves contact and opportunity
 * templates through one shared routine. The check methods fill in the operator that text fields
 * imply and report the first field left without one. The save does not repeat those checks, so
 * they have to run before it. Operators, for fields and properties alike, live in detail objects
 * hanging on the field or definition, and the save writes these objects out as the template's
 * rows.
 */
#include "FTU.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVFilter.h"

namespace {

bool isLinkedView(int aView)
{
  return aView == 3 || aView == 31 || aView == 32;
}

// Holds what differs between the two kinds of template: the detail tables, their columns pointing
// to the template, and the mode that picks a definition's detail object.
struct TDetailTables
{
  const char *FieldTable, *FieldOwner, *PropTable, *PropOwner;
  TQVFFMode Mode;
};

template <class TTemplate>
bool saveTemplate(TQVDBDataFiller *aFiller, TTemplate *aTemplate, const QList<TQVFilterField *> &aFields,
                  const QList<TQVPropDef *> &aPropDefs, const TDetailTables &aTables, QString &aError)
{
  aError.clear();
  TQVADOConnection *con = aFiller ? aFiller->DBConnection() : nullptr;
  if (!con || !con->Connected() || !aTemplate) {
    aError = TFTU::tr("No database is open.");
    return false;
  }
  // Saving a new template gives it a key. The old one is remembered because a rollback undoes the
  // row but not the object in memory.
  const int oldKey = aTemplate->DBKey();
  if (!con->BeginTrans()) {
    aError = TFTU::tr("The template was not saved: no transaction could be started.");
    return false;
  }
  // Every failure after the transaction has started must leave through here. It rolls back,
  // restores the key and marks the template modified, so that a later attempt counts it as
  // unsaved. It returns false so that callers can return its result directly.
  auto fail = [&](const QString &aWhy) {
    con->RollbackTrans();
    aTemplate->SetDBKey(oldKey);
    aTemplate->SetModified(true);
    aError = TFTU::tr("The template \"%1\" was not saved; its stored fields are unchanged.").arg(aTemplate->Name()) +
             QLatin1Char('\n') + aWhy;
    aTemplate->SetExecError(aError);
    return false;
  };
  // A negative key counts as a failure even if the save reported success, since the deletes and
  // detail rows below depend on a real key.
  if (!aFiller->SaveItem(aTemplate) || aTemplate->DBKey() < 0)
    return fail(aTemplate->ExecError());
  const QString key = QString::number(aTemplate->DBKey());
  QString err;
  // The old rows are deleted rather than compared, so a field taken out of the template leaves no
  // row behind. The SQL is built only from constant names and a number.
  if (!con->ExecuteSQL(QStringLiteral("delete from %1 where %2 = ").arg(QLatin1String(aTables.FieldTable),
                                                                          QLatin1String(aTables.FieldOwner)) +
                           key,
                       err))
    return fail(err);
  for (TQVFilterField *field : aFields) {
    TQVFilterDetail *detail = field->FilterDetail();
    // The key is reset to -1 because the row it belonged to has just been deleted, so the detail
    // must be saved as a new row. Saving in list order keeps the order of the fields.
    detail->SetDBKey(-1);
    detail->SetTemplateKey(aTemplate->DBKey());
    detail->SetFieldKey(field->DBKey());
    detail->SetModified(true);
    if (!aFiller->SaveItem(detail))
      return fail(detail->ExecError());
  }
  if (!con->ExecuteSQL(QStringLiteral("delete from %1 where %2 = ").arg(QLatin1String(aTables.PropTable),
                                                                          QLatin1String(aTables.PropOwner)) +
                           key,
                       err))
    return fail(err);
  for (TQVPropDef *def : aPropDefs) {
    // The mode matters here, because a definition carries separate details for contact and
    // opportunity templates.
    TQVFilterPropertyDetail *detail = TFTU::PropDetail(def, aTables.Mode);
    detail->SetDBKey(-1);
    detail->SetTemplateKey(aTemplate->DBKey());
    detail->SetPropertyKey(def->DBKey());
    detail->SetModified(true);
    if (!aFiller->SaveItem(detail))
      return fail(detail->ExecError());
  }
  // A refused commit takes the same way out as a failed row, so the template gets its old key
  // back.
  if (!con->CommitTrans())
    return fail(TFTU::tr("The database refused to commit the template."));
  aTemplate->SetExecError(QString());
  return true;
}

} // namespace

QStringList TFTU::OperatorListString()
{
  return {QVFilterOperator::Like};
}

QStringList TFTU::OperatorListIntFloat()
{
  return {QStringLiteral("="), QStringLiteral("<="), QStringLiteral(">=")};
}

QStringList TFTU::OperatorListDate()
{
  return {QVFilterOperator::Before, QVFilterOperator::After, QVFilterOperator::Between};
}

QStringList TFTU::OperatorsForField(const QString &aFieldType)
{
  if (aFieldType == QStringLiteral("STRING"))
    return OperatorListString();
  if (aFieldType == QStringLiteral("INT") || aFieldType == QStringLiteral("FLOAT"))
    return OperatorListIntFloat();
  if (aFieldType == QStringLiteral("DATE"))
    return OperatorListDate();
  return {};
}

QStringList TFTU::OperatorsForPropDef(const TQVPropDef *aPropDef)
{
  if (!aPropDef)
    return {};
  // The view is tested before the value type and wins over it: a definition with view 31 and type
  // ptInteger gets the text operators, not the numeric ones.
  if (isLinkedView(aPropDef->View()))
    return OperatorListString();
  if (aPropDef->View() == 4)
    return OperatorListDate();
  switch (aPropDef->PropType()) {
  case ptString:
    return OperatorListString();
  case ptInteger:
  case ptFloat:
    return OperatorListIntFloat();
  // Date operators depend on view 4 above, so the type ptDate alone yields an empty list.
  case ptDate:
  case ptNone:
    break;
  }
  return {};
}

QString TFTU::GetNumberOperatorSymbolFromValue(const QString &aValue)
{
  if (aValue == QVFilterOperator::Equal)
    return QStringLiteral("=");
  if (aValue == QVFilterOperator::LessOrEqual)
    return QStringLiteral("<=");
  if (aValue == QVFilterOperator::GreaterOrEqual)
    return QStringLiteral(">=");
  return aValue;
}

QString TFTU::GetNumberOperatorValueFromSymbol(const QString &aSymbol)
{
  if (aSymbol == QStringLiteral("="))
    return QVFilterOperator::Equal;
  if (aSymbol == QStringLiteral("<="))
    return QVFilterOperator::LessOrEqual;
  if (aSymbol == QStringLiteral(">="))
    return QVFilterOperator::GreaterOrEqual;
  return aSymbol;
}

TQVFilterPropertyDetail *TFTU::PropDetail(TQVPropDef *aPropDef, TQVFFMode aMode)
{
  if (!aPropDef)
    return nullptr;
  if (aMode == ffOP)
    return aPropDef->OPFilterDetail();
  return aPropDef->QVFilterDetail();
}

QList<TQVFilterField *> TFTU::AvailableFields(TQVFilterFieldList *aAll, const QStringList &aTaken)
{
  QList<TQVFilterField *> fields;
  // A null list ends the loop at once and gives an empty result.
  for (int i = 0; aAll && i < aAll->Count(); ++i)
    if (!aTaken.contains(aAll->GetFilterField(i)->FieldAlias()))
      fields << aAll->GetFilterField(i);
  return fields;
}

QList<TQVPropDef *> TFTU::AvailablePropDefs(TQVPropDefsList *aAll, const QStringList &aTaken)
{
  QList<TQVPropDef *> defs;
  for (int i = 0; aAll && i < aAll->Count(); ++i)
    if (!aTaken.contains(aAll->GetPropDef(i)->Name()))
      defs << aAll->GetPropDef(i);
  return defs;
}

bool TFTU::CheckGFOperators(const QList<TQVFilterField *> &aFields, QString &aMissing)
{
  for (TQVFilterField *field : aFields) {
    TQVFilterDetail *detail = field->FilterDetail();
    // Text fields get their operator before the test for an empty one, so they cannot fail it, and
    // whatever they held before is replaced. The loop stops at the first gap: with a text field, a
    // number field without operator and another text field, the number field is reported and the
    // last one is not touched.
    if (field->FieldType() == QStringLiteral("STRING"))
      detail->SetQVOperator(QVFilterOperator::Like);
    if (detail->QVOperator().isEmpty()) {
      aMissing = field->FieldName();
      return false;
    }
  }
  return true;
}

bool TFTU::CheckPFOperators(const QList<TQVPropDef *> &aPropDefs, TQVFFMode aMode, QString &aMissing)
{
  for (TQVPropDef *def : aPropDefs) {
    TQVFilterPropertyDetail *detail = PropDetail(def, aMode);
    // A linked view gets the text operator whatever its value type, matching what
    // OperatorsForPropDef offers for it.
    if (def->PropType() == ptString || isLinkedView(def->View()))
      detail->SetQVOperator(QVFilterOperator::Like);
    if (detail->QVOperator().isEmpty()) {
      aMissing = def->Name();
      return false;
    }
  }
  return true;
}

QString TFTU::MissingOperatorMessage(const QString &aFieldName)
{
  return tr("You must select an operator for the \"%1\" field").arg(aFieldName);
}

bool TFTU::SaveTemplate(TQVDBDataFiller *aFiller, TQVFilterTemplate *aTemplate,
                        const QList<TQVFilterField *> &aFields, const QList<TQVPropDef *> &aPropDefs, QString &aError)
{
  return saveTemplate(aFiller, aTemplate, aFields, aPropDefs,
                      {"QV_FILTER_DETAIL", "FD_FT_KEY", "QV_FILTER_PROPERTY_DETAIL", "FP_FT_KEY", ffQV}, aError);
}

// Differs from the contact overload only in its tables and in ffOP, which makes the shared routine
// save each definition's opportunity detail.
bool TFTU::SaveTemplate(TQVDBDataFiller *aFiller, TQVOppFilterTemplate *aTemplate,
                        const QList<TQVFilterField *> &aFields, const QList<TQVPropDef *> &aPropDefs, QString &aError)
{
  return saveTemplate(aFiller, aTemplate, aFields, aPropDefs,
                      {"QV_OPPORTUNITY_FILTER_DETAIL", "OI_OF_KEY", "QV_OPPORTUNITY_FLTR_PROP_DTL", "OL_OF_KEY", ffOP},
                      aError);
}
