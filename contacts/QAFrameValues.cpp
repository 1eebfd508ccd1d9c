/*
 * Carries the texts of quick-add rows into phone, address and property records. Phone and address
 * rows work alike: the settings decide which parts are shown, IsBlank() tells whether anything was
 * entered, and the fill method writes just the shown parts. A property row goes through two
 * choices: its view picks the editor, and for masked and drop-down editors the property type then
 * picks how the text is read. Text that cannot be read is reported before the record is touched.
 * The query listing the contacts for a lookup row is built here too.
 */
#include "QAFrameValues.h"
#include "QVNameOrder.h"

#include "QVNumbers.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"
#include "QVRegRdr.h"
#include "QVSQL.h"

#include <QDate>
#include <QLocale>

namespace {

// The size is a parameter so that phone rows with four parts and address rows with seven share the
// check. Spaces count as content.
template <size_t N>
bool allEmpty(const std::array<QString, N> &aParts)
{
  for (const QString &part : aParts)
    if (!part.isEmpty())
      return false;
  return true;
}

} // namespace

// -- Phone rows ----------------------------------------------------------------

void TQAPhoneValues::ShowBySettings(TQVRegRdr &aRegRdr)
{
  // The order must follow TPart, because Shown and Parts are both indexed by it.
  Shown = {aRegRdr.QACountryCode(), aRegRdr.QAAreaCode(), aRegRdr.QAPhone(), aRegRdr.QAExtn()};
}

bool TQAPhoneValues::IsBlank() const
{
  // Hidden parts count as well, the description does not: a row with nothing but a description is
  // blank.
  return allEmpty(Parts);
}

void TQAPhoneValues::FillPhone(TQVPhone *aPhone) const
{
  if (!aPhone)
    return;
  // The description has no switch in Shown and is written for any non-null record.
  aPhone->SetDescription(Desc);
  if (Shown[qpCountryCode])
    aPhone->SetCountryCode(Parts[qpCountryCode]);
  if (Shown[qpAreaCode])
    aPhone->SetAreaCode(Parts[qpAreaCode]);
  if (Shown[qpPhone])
    aPhone->SetPhoneNum(Parts[qpPhone]);
  if (Shown[qpExtn])
    aPhone->SetExt(Parts[qpExtn]);
}

// -- Address rows --------------------------------------------------------------

void TQAAddrValues::ShowBySettings(TQVRegRdr &aRegRdr)
{
  // Same order as TPart; a swapped entry would show or hide the wrong part.
  Shown = {aRegRdr.QAAddr(),    aRegRdr.QACity(),  aRegRdr.QAState(), aRegRdr.QAZip(),
           aRegRdr.QACountry(), aRegRdr.QAEmail(), aRegRdr.QAURL()};
}

bool TQAAddrValues::IsBlank() const
{
  return allEmpty(Parts);
}

bool TQAAddrValues::FirstLineShown() const
{
  // The address part belongs to neither line, so a row showing it alone gives false here and in
  // SecondLineShown().
  return Shown[qaCity] || Shown[qaState] || Shown[qaZip] || Shown[qaCountry];
}

bool TQAAddrValues::SecondLineShown() const
{
  return Shown[qaEmail] || Shown[qaURL];
}

void TQAAddrValues::FillAddress(TQVAddress *aAddress) const
{
  if (!aAddress)
    return;
  aAddress->SetDescription(Desc);
  if (Shown[qaAddr])
    aAddress->SetAddr(Parts[qaAddr]);
  if (Shown[qaCity])
    aAddress->SetCity(Parts[qaCity]);
  if (Shown[qaState])
    aAddress->SetState(Parts[qaState]);
  if (Shown[qaZip])
    aAddress->SetZip(Parts[qaZip]);
  if (Shown[qaCountry])
    aAddress->SetCountry(Parts[qaCountry]);
  if (Shown[qaEmail])
    aAddress->SetEmail(Parts[qaEmail]);
  if (Shown[qaURL])
    aAddress->SetUrl(Parts[qaURL]);
}

// -- Property rows -------------------------------------------------------------

QString TQAPropValues::DateMask(const QLocale &aLocale)
{
  // Each day, month and year letter becomes 9, an optional digit in a Qt input mask, so a date may
  // be left incomplete while typing. The pattern dd.MM.yyyy gives 99.99.9999;_ where the ending
  // makes the underscore the blank character, which ParseDate() removes again.
  QString mask;
  for (const QChar c : QVDateTime::NumericDatePattern(aLocale)) {
    if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
      mask += QLatin1Char('9');
    else if (QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\").contains(c) || c.isLetterOrNumber())
      mask += QStringLiteral("\\") + c; // a mask character meant as itself
    else
      mask += c;
  }
  return mask + QStringLiteral(";_");
}

QString TQAPropValues::DateHint(const QLocale &aLocale)
{
  return QVDateTime::NumericDatePattern(aLocale).toLower();
}

TQAPropEditor TQAPropValues::EditorOf(int aView)
{
  // Views not listed get no editor; FillProperty() then stores the definition key without a value.
  switch (aView) {
  case QVPropView::EditField:
  case QVPropView::DateField:
    return qpeMasked;
  case QVPropView::DropDownEditable:
  case QVPropView::DropDownReadOnly:
    return qpeDropDown;
  case QVPropView::LinkedAll:
  case QVPropView::LinkedPersons:
  case QVPropView::LinkedOrganizations:
    return qpeLookup;
  default:
    return qpeNone;
  }
}

void TQAPropValues::SetDefinition(const TQVPropDef &aDef)
{
  // Only what describes the row is replaced; Text and LinkKey keep what was entered.
  PropDefKey = aDef.DBKey();
  Name = aDef.Name();
  View = aDef.View();
  PropType = aDef.PropType();
}

bool TQAPropValues::MaskedTextEmpty(const QString &aText)
{
  // Whatever separators the locale's mask has.
  for (const QChar c : aText)
    if (c.isLetterOrNumber())
      return false;
  return true;
}

bool TQAPropValues::IsBlank() const
{
  switch (Editor()) {
  case qpeMasked:
    // A date row always holds the separators of its mask, so "__.__.____" must count as blank. In
    // a plain edit field a lone "-" is real input, hence the simple test there.
    return View == QVPropView::DateField ? MaskedTextEmpty(Text) : Text.isEmpty();
  case qpeDropDown:
    return Text.isEmpty();
  case qpeLookup:
    // A list with contacts always stands on a row, chosen or not.
    return !LookupHasRows;
  // A row without an editor is never blank.
  default:
    return false;
  }
}

bool TQAPropValues::ParseDate(const QString &aText, TDateTime &aDate)
{
  QString text = aText;
  // Unfilled places go first, so "1_.2_.2024" is read as "1.2.2024". On failure aDate keeps its
  // value.
  text.remove(QLatin1Char('_'));
  const QDate date = QVDateTime::ReadShortDate(text);
  if (!date.isValid())
    return false;
  aDate = QVDateTime::FromDate(date);
  return true;
}

bool TQAPropValues::FillProperty(TQVProperty *aProperty, QString &aError) const
{
  aError.clear();
  // The one failure without a text in aError.
  if (!aProperty)
    return false;
  // The editor is asked before the property type: a lookup row stores its contact key as an
  // integer whatever PropType says.
  if (Editor() == qpeLookup) {
    aProperty->SetPropDefKey(PropDefKey);
    aProperty->SetIntegerValue(LinkKey);
    return true;
  }
  if (Editor() == qpeNone) {
    aProperty->SetPropDefKey(PropDefKey);
    return true;
  }
  const QString text = Text;
  switch (PropType) {
  case ptInteger: {
    int value = -1;
    const bool ok = QVNumbers::ReadWholeNumber(text, value);
    // Just blank text may fail to parse; it is stored as -1 below. Anything else is refused before
    // the first setter runs, which keeps the property unchanged. The date and number cases keep
    // the same order.
    if (!ok && !text.trimmed().isEmpty()) {
      aError = tr("\"%1\" is not a whole number. Enter the value of \"%2\" as a whole number, for example 42.")
                   .arg(text, Name);
      return false;
    }
    aProperty->SetPropDefKey(PropDefKey);
    aProperty->SetIntegerValue(ok ? value : -1);
    return true;
  }
  case ptDate: {
    TDateTime date = 0;
    // Trimming would not do here, since an untouched mask still contains its separators. A blank
    // date is stored as 0.
    const bool empty = MaskedTextEmpty(text);
    if (!empty && !ParseDate(text, date)) {
      aError = tr("\"%1\" is not a date. Enter the date of \"%2\" as %3, for example %4.")
                   .arg(text, Name, DateHint(), QVDateTime::ShortDateText(QDate(2024, 12, 31)));
      return false;
    }
    aProperty->SetPropDefKey(PropDefKey);
    aProperty->SetDateValue(empty ? 0 : date);
    return true;
  }
  case ptFloat: {
    const QString trimmed = text.trimmed();
    double value = -1;
    const bool ok = QVNumbers::ReadNumber(trimmed, value);
    if (!ok && !trimmed.isEmpty()) {
      // The sample number is written in the user's locale, so it shows the decimal separator in
      // use there.
      aError = tr("\"%1\" is not a number. Enter the value of \"%2\" as a number, for example %3.")
                   .arg(text, Name, QLocale().toString(12.5));
      return false;
    }
    aProperty->SetPropDefKey(PropDefKey);
    aProperty->SetFloatValue(ok ? value : -1);
    return true;
  }
  default:
    aProperty->SetPropDefKey(PropDefKey);
    aProperty->SetStringValue(text);
    return true;
  }
}

QString TQAPropValues::LookupSQL(int aView, TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                                 const QStringList &acuGroupLDKeys)
{
  // Persons and organizations are told apart by NA_CONTYPE, all contacts need no condition, and
  // any other view ends with an empty string.
  QStringList conditions;
  if (aView == QVPropView::LinkedPersons)
    conditions << QStringLiteral("NA_CONTYPE = 1");
  else if (aView == QVPropView::LinkedOrganizations)
    conditions << QStringLiteral("NA_CONTYPE = 2");
  else if (aView != QVPropView::LinkedAll)
    return {};
  // Limits the rows by the keys of the user and the user's groups; without security the whole
  // table is listed.
  if (aSecurity) {
    TQVSQLSecurity security{true, acuLDKey, acuGroupLDKeys};
    conditions << TQVSQL::SecurityCondition(aProvider, QStringLiteral("NA_KEY"), security.LDKeyList());
  }
  // The table name ends with a space, so another one before ORDER BY is needed only after
  // conditions.
  return QStringLiteral("SELECT NA_KEY, NA_DISPLAYNAME FROM QV_NAME ") + TQVSQL::JoinWhere(conditions) +
         (conditions.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("ORDER BY ") +
         QVNameOrder::Term(aProvider, QStringLiteral("NA_DISPLAYNAME"));
}
