/*
 * Turns advanced filter conditions into comma text and back, and saves the finished filters
 * through the data filler. Each ToLine or ToText has a reader that relies on the same item order
 * and count, so both sides must change together. The store methods check lengths and privacy
 * before they touch a filter, and report failure through aError.
 */
#include "AdvFilterData.h"

#include "QVDBDataFiller.h"
#include "internal/QVCommaText_p.h"

#include <cmath>

QString TAdvFilterLine::ToLine() const
{
  // A separator is written as two items and a condition as ten; FromLine tells them apart by that
  // count and the marker.
  if (GroupSeparator)
    return QVCommaText::Join({QStringLiteral("NewGroup"), Operator});
  return QVCommaText::Join(
      {ContactKind, ItemKey, PropKey, Operator, ListValue, TextValue, Days, Date1, Date2, LineOption});
}

bool TAdvFilterLine::FromLine(const QString &aText)
{
  const QStringList items = QVCommaText::Split(aText);
  if (items.size() == 2 && items.at(0) == QLatin1String("NewGroup")) {
    *this = TAdvFilterLine();
    GroupSeparator = true;
    Operator = items.at(1);
    return true;
  }
  // Any other count is refused before a field is assigned, so the line keeps its old contents.
  if (items.size() != 10)
    return false;
  // The line may have held a separator before.
  GroupSeparator = false;
  ContactKind = items.at(0);
  ItemKey = items.at(1);
  PropKey = items.at(2);
  Operator = items.at(3);
  ListValue = items.at(4);
  TextValue = items.at(5);
  Days = items.at(6);
  Date1 = items.at(7);
  Date2 = items.at(8);
  LineOption = items.at(9);
  return true;
}

QString QVFilterSerialText(double aSerial)
{
  // Converting NaN or infinity to an integer is undefined in C++, so these become "0". Other
  // values lose their fraction downwards: 45000.75 gives "45000", -0.5 gives "-1".
  if (!std::isfinite(aSerial))
    return QStringLiteral("0");
  return QString::number(qint64(std::floor(aSerial)));
}

double QVFilterSerialValue(const QString &aText)
{
  QString t = aText.trimmed();
  // Accepts a decimal comma, so "12,5" gives 12.5. With a thousands separator, "1,234.5" becomes
  // "1.234.5", which does not parse and yields 0.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

QString TPhoneAddrFilterData::ToText() const
{
  QStringList items{QString::number(ApplyTo)};
  for (int i = 0; i < CriterionCount; ++i)
    items << QString::number(Operator[i]) + QStringLiteral("|#|") + Value[i];
  return QVCommaText::Join(items);
}

bool TPhoneAddrFilterData::FromText(const QString &aText)
{
  const QStringList items = QVCommaText::Split(aText);
  // Only a wrong item count fails; an unusable number further down falls back to a default
  // instead.
  if (items.size() != CriterionCount + 1)
    return false;
  TPhoneAddrFilterData d;
  bool ok = false;
  d.ApplyTo = items.at(0).toInt(&ok);
  if (!ok || d.ApplyTo < 0 || d.ApplyTo > 2)
    d.ApplyTo = 0;
  for (int i = 0; i < CriterionCount; ++i) {
    const QString item = items.at(i + 1);
    const int sep = item.indexOf(QLatin1String("|#|"));
    if (sep < 0) {
      d.Operator[i] = -1;
      d.Value[i] = item;
      continue;
    }
    const int op = item.left(sep).toInt(&ok);
    // "3|#|abc" gives operator 3 and value "abc", while "12|#|abc" is out of range and gives -1
    // with the value kept. The cut is at the first mark, so a later "|#|" stays in the value.
    d.Operator[i] = ok && op >= -1 && op < 9 ? op : -1;
    d.Value[i] = item.mid(sep + 3);
  }
  *this = d;
  return true;
}

bool TQVFilterStore::TextsFit(const QString &aSQLText, const QString &aSQLData, QString &aError)
{
  aError.clear();
  if (aSQLText.size() > MaxTextLength)
    aError = tr("The filter's statement is %1 characters long; at most %2 can be saved. Remove some conditions "
                "and try again.")
                 .arg(aSQLText.size())
                 .arg(MaxTextLength);
  else if (aSQLData.size() > MaxTextLength)
    aError = tr("The filter's conditions take %1 characters; at most %2 can be saved. Remove some conditions "
                "and try again.")
                 .arg(aSQLData.size())
                 .arg(MaxTextLength);
  return aError.isEmpty();
}

bool TQVFilterStore::CanBePrivate(TQVDBDataFiller *aFiller)
{
  return aFiller && !aFiller->UserName().trimmed().isEmpty();
}

bool TQVFilterStore::SaveNew(TQVDBDataFiller *aFiller, const QString &aName, bool aPrivate, const QString &aSQLText,
                             const QString &aSQLData, const QString &aSQLEnglish, TQVFilterType aType,
                             TQVFilterOutput aOutput, int &aFIKey, QString &aError)
{
  if (!aFiller) {
    aError = tr("No database is open.");
    return false;
  }
  // These checks come before New(), so a refusal leaves the filter list as it was.
  if (!TextsFit(aSQLText, aSQLData, aError))
    return false;
  if (aPrivate && !CanBePrivate(aFiller)) {
    aError = tr("A private filter needs a known user name; save it as a public filter.");
    return false;
  }
  TQVFilterList *list = aFiller->Filters();
  TQVFilter *filter = list->New();
  if (!filter) {
    aError = tr("The filter could not be made.");
    return false;
  }
  filter->SetDescription(aName);
  filter->SetCreator(aFiller->UserName());
  filter->SetSqlData(aSQLData);
  filter->SetSqlText(aSQLText);
  filter->SetEnglish(aSQLEnglish);
  filter->SetFilterType(aType);
  filter->SetFilterOutput(aOutput);
  filter->SetPrivateFlag(aPrivate ? QVFilterPrivate : QVFilterPublic);
  // A save that reports success but leaves no positive key counts as failed, because aFIKey must
  // name a stored filter.
  if (aFiller->SaveItem(filter) && filter->DBKey() > 0) {
    aFIKey = filter->DBKey();
    return true;
  }
  aError = filter->ExecError().isEmpty() ? tr("The database refused the filter.") : filter->ExecError();
  // Kept in the list, the unsaved filter would show as saved and be
  // written by the list's next save.
  const int index = list->IndexOf(filter);
  if (index >= 0) {
    list->Delete(index);
    // Drops the last DeletedItems entry, taken to be the one Delete() has just put there, so no
    // deletion stays pending for the filter.
    list->DeletedItems().Remove(list->DeletedItems().Count() - 1);
  }
  return false;
}

bool TQVFilterStore::SaveExisting(TQVDBDataFiller *aFiller, TQVFilter *aFilter, const QString &aSQLText,
                                  const QString &aSQLData, const QString &aSQLEnglish, TQVFilterType aType,
                                  TQVFilterOutput aOutput, QString &aError)
{
  if (!aFiller || !aFilter) {
    aError = tr("The filter was not found.");
    return false;
  }
  if (!TextsFit(aSQLText, aSQLData, aError))
    return false;
  // Privacy is judged by the flag the filter already has; name, creator and flag are not changed
  // here.
  if (aFilter->PrivateFlag() == QVFilterPrivate && !CanBePrivate(aFiller)) {
    aError = tr("A private filter needs a known user name; save it as a public filter.");
    return false;
  }
  aFilter->SetSqlText(aSQLText);
  aFilter->SetSqlData(aSQLData);
  aFilter->SetEnglish(aSQLEnglish);
  aFilter->SetFilterType(aType);
  aFilter->SetFilterOutput(aOutput);
  if (aFiller->SaveItem(aFilter))
    return true;
  aError = aFilter->ExecError().isEmpty() ? tr("The database refused the filter.") : aFilter->ExecError();
  return false;
}
