/*
 * Converts a property value between its typed fields, display text and its database row. The type,
 * taken from the value or else from its linked definition, decides which field BaseValue and
 * SetBaseValue use. Saving takes two steps: MakeSQL picks insert, update, delete or nothing, and
 * RefreshAfterSave then brings the object in line with the row. Table and column names come from
 * Columns(), so the SQL is built without fixed names. The list lookups at the end match values to
 * definitions by key.
 */
#include "QVPropertyValue.h"

#include "QVNumbers.h"
#include "QVContactManager.h"
#include "QVTextColumns.h"

#include <QLocale>

namespace {

constexpr TQVPropertyColumns kContactValueColumns{"QV_PDATA", "PD_", "PD_NA_KEY"};

// Shared by DateTimeText and DateTimeFromText, so that text written by one can be read by the
// other.
QString shortTimeFormat()
{
  return QLocale().timeFormat(QLocale::ShortFormat);
}

} // namespace

const TQVPropertyColumns &TQVProperty::Columns() const
{
  return kContactValueColumns;
}

QString TQVProperty::column(const char *aName) const
{
  // For contact values "KEY" becomes PD_KEY and "PI_KEY" becomes PD_PI_KEY.
  return QString::fromLatin1(Columns().Prefix) + QString::fromLatin1(aName);
}

void TQVProperty::SetPropDef(TQVPropDef *aValue)
{
  fPropDef = aValue;
  auto *list = aValue ? dynamic_cast<TQVPropDefsList *>(aValue->OwnerList()) : nullptr;
  // Holding the list keeps the definition alive after the manager replaces it. When the owner list
  // is not held by a shared_ptr, lock() gives null and the definition must outlive this value by
  // other means.
  fPropDefList = list ? list->weak_from_this().lock() : nullptr;
}

TQVPropType TQVProperty::PropType() const
{
  if (fPropType == ptNone && fPropDef)
    return fPropDef->PropType();
  return fPropType;
}

int TQVProperty::PropDefKey() const
{
  // -1 means that no key was set; any other key wins over the linked definition's.
  if (fPropDefKey == -1 && fPropDef)
    return fPropDef->DBKey();
  return fPropDefKey;
}

QString TQVProperty::DateTimeText(TDateTime aValue)
{
  const QDateTime dt = QVDateTime::ToQDateTime(aValue);
  const QLocale locale;
  return QVDateTime::ShortDateText(dt.date()) + QLatin1Char(' ') +
         locale.toString(dt.time(), shortTimeFormat());
}

bool TQVProperty::DateTimeFromText(const QString &aText, TDateTime &aValue)
{
  const QLocale locale;
  const QString text = aText.trimmed();
  QDateTime dt = locale.toDateTime(text, QVDateTime::ShortDateFormat() + QLatin1Char(' ') + shortTimeFormat());
  if (!dt.isValid()) {
    // Text without a time is accepted as midnight of that day. If this fails too, aValue is left
    // untouched.
    const QDate d = QVDateTime::ReadShortDate(text);
    if (!d.isValid())
      return false;
    dt = QDateTime(d, QTime(0, 0));
  }
  aValue = QVDateTime::FromQDateTime(dt);
  return true;
}

// Each call with a positive key runs a query. A missing filler, connection or row gives an empty
// string, the same as no contact.
QString TQVProperty::displayNameOfContactKey(int aKey)
{
  if (aKey <= 0)
    return {};
  TQVDBDataFiller *filler = Filler();
  TQVADOConnection *con = filler ? filler->DBConnection() : nullptr;
  if (!con)
    return {};
  const auto action =
      con->ExecuteSQL(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = ") + QString::number(aKey));
  if (!action->ExecSuccess || !action->DataSet() || !action->DataSet()->First())
    return {};
  return action->DataSet()->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
}

QString TQVProperty::BaseValue()
{
  switch (PropType()) {
  case ptString:
    return fStringValue;
  case ptInteger:
    // A linked view stores a contact key in the integer field, so the contact's name is shown
    // instead of the number.
    if (fPropDef && QVPropView::IsLinked(fPropDef->View()))
      return displayNameOfContactKey(fIntegerValue);
    return QString::number(fIntegerValue);
  case ptDate:
    return DateTimeText(fDateValue);
  case ptFloat:
    // 15 significant digits hide binary rounding: 0.1 is shown as 0.1, where 17 digits would give
    // 0.10000000000000001.
    return QLocale().toString(fFloatValue, 'g', 15);
  default:
    return {};
  }
}

// Text that cannot be read leaves the old value in place, and the caller is not told. An integer
// is read as a number even for a linked view, so the name that BaseValue returns there is not
// accepted back as a contact.
void TQVProperty::SetBaseValue(const QString &aValue)
{
  switch (PropType()) {
  case ptString:
    SetStringValue(aValue);
    break;
  case ptInteger: {
    int v = 0;
    if (QVNumbers::ReadWholeNumber(aValue, v))
      SetIntegerValue(v);
    break;
  }
  case ptDate: {
    TDateTime v = 0;
    if (DateTimeFromText(aValue, v))
      SetDateValue(v);
    break;
  }
  case ptFloat: {
    double v = 0;
    if (QVNumbers::ReadNumber(aValue, v))
      SetFloatValue(v);
    break;
  }
  default:
    break;
  }
}

QString TQVProperty::MakeSQL(TQVQuery *aDS)
{
  // Cleared first, so that a delete from an earlier save cannot mislead the next RefreshAfterSave.
  fRowCleared = false;
  if (!fModified)
    return {};
  const TADOProviderType p = ProviderOf(aDS);
  const QString null = QStringLiteral("null");
  // Each field has its own unset mark: empty text, -1 for the integer and float, 0 for the date.
  // These are written as null.
  const QString text = fStringValue.isEmpty() ? null : SQLQuotedStr(fStringValue);
  const QString integer = fIntegerValue == -1 ? null : QString::number(fIntegerValue);
  const QString date = fDateValue == 0 ? null : SQLDateTimeLiteral(p, fDateValue);
  const QString number = fFloatValue == -1 ? null : SQLExponentNumber(fFloatValue);
  const QString table = QString::fromLatin1(Columns().Table);
  const QString keyColumn = column("KEY");

  // With all four unset there is nothing worth a row: a value never saved yields no statement, and
  // a saved one has its row deleted. fRowCleared passes this on to RefreshAfterSave.
  if (text == null && integer == null && date == null && number == null) {
    if (DBKey() < 0)
      return {};
    fRowCleared = true;
    return QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyColumn + QStringLiteral(" = ") +
           QString::number(DBKey());
  }
  if (DBKey() > 0)
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" Set ") + column("DATE") + QStringLiteral(" = ") + date +
           QLatin1Char(',') + column("FLOAT") + QStringLiteral(" = ") + number + QLatin1Char(',') + column("INT") +
           QStringLiteral(" = ") + integer + QLatin1Char(',') + column("VARCHAR") + QStringLiteral(" = ") + text +
           QLatin1Char(',') + column("CONTROL") + QStringLiteral(" = ") + SQLQuotedStr(GuidKey()) + QLatin1Char(',') +
           column("TIMESTAMP") + QStringLiteral(" = ") + SQLCurrentTimestamp(p) + QStringLiteral(" WHERE ") + keyColumn +
           QStringLiteral(" = ") + QString::number(DBKey());
  // A negative key means none could be made, and no statement is returned. The new key goes into
  // fInsertKey; DBKey() is not changed here.
  fInsertKey = MakePrimKey(table, keyColumn, aDS);
  if (fInsertKey < 0)
    return {};
  // Columns and values are paired by position, so both lists must be changed together and in the
  // same order.
  const QStringList columns{keyColumn,      column("PI_KEY"),  QString::fromLatin1(Columns().OwnerColumn),
                            column("DATE"), column("FLOAT"),   column("INT"),
                            column("VARCHAR"), column("CONTROL"), column("TIMESTAMP")};
  const QStringList values{QString::number(fInsertKey), QString::number(PropDefKey()), QString::number(NameKey()),
                           date, number, integer, text, SQLQuotedStr(GuidKey()), SQLCurrentTimestamp(p)};
  return QStringLiteral("INSERT into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
         QStringLiteral(") Values (") + values.join(QLatin1Char(',')) + QStringLiteral(") ");
}

bool TQVProperty::RefreshAfterSave(TQVQuery *aDS)
{
  if (fRowCleared) {
    // The row is gone; a value set later makes a new one.
    fRowCleared = false;
    // Without the reset, the next save would try to update the deleted row instead of inserting
    // one.
    fDBKey = -1;
    return true;
  }
  if (fDBKey <= 0)
    return true; // nothing was written
  const QString dateColumn = column("DATE");
  const QString stampColumn = column("TIMESTAMP");
  // What is read back is what the row holds: it leaves the value as saved
  // as it was, or the next confirmation of an unchanged value writes the
  // row again.
  const bool modified = Modified();
  const bool result =
      RefreshColumns(aDS, QString::fromLatin1(Columns().Table), column("KEY"), {dateColumn, stampColumn},
                     [this, dateColumn, stampColumn](const TQVQuery &q) {
                       const TQVField date = q.FieldByName(dateColumn);
                       // A null date comes back as 0, the same unset mark that MakeSQL turns into
                       // null.
                       SetDateValue(date.IsNull() ? 0 : date.AsDateTime());
                       SetTimeStamp(q.FieldByName(stampColumn).AsDateTime());
                     });
  // Put back after the setters above have run, since they can mark the value as changed.
  SetModified(modified);
  return result;
}

bool TQVProperty::DeleteFromDB(TQVQuery *aDS)
{
  // A value removed from its list goes with its row, or it would come
  // back with the next load.
  return DeleteRow(QString::fromLatin1(Columns().Table), column("KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVPropertyList

TQVProperty *TQVPropertyList::FindPropByPropDef(const TQVPropDef *aPropDef) const
{
  if (!aPropDef)
    return nullptr;
  return PropertyByPropDefKey(aPropDef->DBKey());
}

TQVProperty *TQVPropertyList::PropertyByPropDef(const TQVPropDef *aPropDef) const
{
  if (!aPropDef)
    return nullptr;
  return PropertyByPropDefKey(aPropDef->DBKey());
}

// Compares keys, not pointers, so a value linked to a definition from before a reload still
// matches the new one. The first match in list order is returned.
TQVProperty *TQVPropertyList::PropertyByPropDefKey(int aPropDefKey) const
{
  for (int i = 0; i < Count(); ++i) {
    TQVProperty *p = GetProperty(i);
    if (p && p->PropDefKey() == aPropDefKey)
      return p;
  }
  return nullptr;
}

void TQVProperty::TextColumns(TQVTextColumns &aColumns)
{
  // Of the four value columns only the string one holds text, so it is the only one listed,
  // whatever the value's type.
  aColumns.Table(QLatin1String(Columns().Table)).Add(column("VARCHAR"), fStringValue);
}
