#include "QVContactManager.h"

#include "QVDBAccess.h"
#include "QVItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

enum class DateForm { Oracle, MSSQL, Access, PostgreSQL, Quoted };

struct LiteralRow
{
  TADOProviderType Type;
  DateForm Form;
  const char *Now; // the current date and time
};

// One row per provider. SQLite takes MySQL's quoted text form, with its own
// local-time expression for "now".
constexpr LiteralRow kLiterals[] = {
    {ptOracle, DateForm::Oracle, "sysdate"},
    {ptMSSQL, DateForm::MSSQL, "GETDATE()"},
    {ptDb2, DateForm::Quoted, "CURRENT_TIMESTAMP"},
    {ptSybase, DateForm::Quoted, "GETDATE()"},
    {ptPervasive, DateForm::Quoted, "NOW()"},
    {ptJET, DateForm::Access, "NOW()"},
    {ptPostgreSQL, DateForm::PostgreSQL, "current_timestamp"},
    {ptUnknownProvider, DateForm::Quoted, ""},
    {ptMySQL, DateForm::Quoted, "NOW()"},
    {ptACE, DateForm::Quoted, "NOW()"},
    {ptSQLite, DateForm::Quoted, "datetime('now','localtime')"},
};

const LiteralRow &rowOf(TADOProviderType aType)
{
  for (const LiteralRow &r : kLiterals)
    if (r.Type == aType)
      return r;
  return kLiterals[ptUnknownProvider];
}

int hexValue(const QString &aText, bool &aOk)
{
  if (aText.isEmpty())
    return 0;
  return aText.toInt(&aOk, 16);
}

} // namespace

QString SQLQuotedStr(const QString &aText)
{
  QString s = aText;
  // A NUL ends the statement early on some engines and cannot be stored
  // on PostgreSQL: no text keeps one, on any engine.
  s.remove(QChar(0));
  // Nor half of a surrogate pair, which no engine takes.
  s = QVWithoutLoneSurrogates(s);
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString SQLExponentNumber(double aValue)
{
  // Qt's number formatting ignores the process locale; the C library's
  // follows it once the application has set it from the environment, and
  // would write a decimal comma into SQL under a German desktop.
  QString s = QString::number(aValue, 'E', 14);
  const int e = s.indexOf(QLatin1Char('E'));
  if (e < 0)
    return s;
  const QChar sign = s[e + 1];
  QString digits = s.mid(e + 2);
  while (digits.size() < 4)
    digits.prepend(QLatin1Char('0'));
  return s.left(e + 1) + sign + digits;
}

namespace {

// A date-time form: its expression, with "%1" where the value stands, and
// the value (a text, or a number of days).
struct DateTimeParts
{
  QString Expression;
  QVariant Value;
};

DateTimeParts dateTimeParts(TADOProviderType aProvider, TDateTime aValue)
{
  // The separators are fixed characters whatever the user's regional
  // settings, and the seconds are kept on every engine, so one moment is
  // stored alike everywhere.
  switch (rowOf(aProvider).Form) {
  case DateForm::Oracle:
    return {QStringLiteral("TO_DATE(%1,'MM-DD-YYYY, HH24:MI:SS','NLS_DATE_LANGUAGE = American')"),
            QVDateTime::Format(QStringLiteral("mm-dd-yyyy, hh:nn:ss"), aValue)};
  case DateForm::MSSQL:
    return {QStringLiteral(" cast(%1 as datetime)"), aValue - 2};
  case DateForm::Access:
    return {QStringLiteral(" %1 "), aValue};
  case DateForm::PostgreSQL:
    return {QStringLiteral("TO_TIMESTAMP(%1,'MM-DD-YYYY, HH24:MI:SS')"),
            QVDateTime::Format(QStringLiteral("mm-dd-yyyy, hh:nn:ss"), aValue)};
  case DateForm::Quoted:
    break;
  }
  return {QStringLiteral("%1"), QVDateTime::Format(QStringLiteral("yyyy-mm-dd hh:nn:ss"), aValue)};
}

} // namespace

QString SQLDateTimeLiteral(TADOProviderType aProvider, TDateTime aValue)
{
  const DateTimeParts parts = dateTimeParts(aProvider, aValue);
  return parts.Expression.arg(parts.Value.typeId() == QMetaType::Double ? SQLExponentNumber(parts.Value.toDouble())
                                                                       : SQLQuotedStr(parts.Value.toString()));
}

QString SQLDateTimeParameter(TADOProviderType aProvider, TDateTime aValue, QVariant &aBound)
{
  const DateTimeParts parts = dateTimeParts(aProvider, aValue);
  if (parts.Value.typeId() == QMetaType::Double) {
    aBound = SQLExponentValue(parts.Value.toDouble());
  } else {
    // As SQLQuotedStr writes it: no NUL survives.
    QString text = parts.Value.toString();
    text.remove(QChar(0));
    aBound = text;
  }
  return parts.Expression.arg(QLatin1Char('?'));
}

double SQLExponentValue(double aValue)
{
  if (!std::isfinite(aValue))
    return aValue;
  // The literal's rounding (15 significant digits) without the detour
  // through a QString for every value. Both round correctly; only a value
  // exactly halfway between two (a 16th digit 5 and nothing after it) may
  // be rounded otherwise, so such a value takes the literal's own way.
  char wide[64];
  const auto w = std::to_chars(wide, wide + sizeof wide, aValue, std::chars_format::scientific, 15);
  const char *e = std::find(wide, w.ptr, 'e');
  if (e == wide || e[-1] == '5')
    return SQLExponentNumber(aValue).toDouble();
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, aValue, std::chars_format::scientific, 14);
  double value = aValue;
  std::from_chars(text, written.ptr, value);
  return value;
}

QString SQLCurrentTimestamp(TADOProviderType aProvider)
{
  return QString::fromLatin1(rowOf(aProvider).Now);
}

TColor HTMLColorToColor(const QString &aHTMLColor)
{
  constexpr TColor white = 0xFFFFFF;
  if (aHTMLColor.isEmpty())
    return white;
  const QString red = aHTMLColor.mid(0, 2);
  const QString green = aHTMLColor.mid(2, 2);
  const QString blue = aHTMLColor.mid(4, 2);
  const QString hex = blue + green + red;
  bool ok = true;
  const int v = hexValue(hex, ok);
  if (!ok || hex.isEmpty())
    return white;
  return v;
}

QString ColorToHTMLColor(TColor aColor)
{
  QString hex = QString::number(static_cast<std::uint32_t>(aColor), 16).toUpper();
  while (hex.size() < 6)
    hex.prepend(QLatin1Char('0'));
  return hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}
