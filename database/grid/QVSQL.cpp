/*
 * Builds the SQL text of the contact and opportunity grids, the saved filters, the detail
 * sub-queries, the searches and the filter conditions, in the dialect of the connected engine. A
 * statement is put together from select, from, where and order-by parts, and what differs by
 * engine is looked up in one table indexed by provider. Filter conditions take two steps:
 * TAdvFilterSQL writes them, with relative dates as tokens and group tests in a fixed wording, and
 * TFilterMembershipSQL later splits the stored text, refuses it unless it is closed, turns the
 * tokens into dates and rewrites the group tests. Errors gather in fErrors, and a refused text
 * becomes a statement that matches no row. One process-wide flag, set through
 * SetSearchColumnsInView, changes how like conditions name their column.
 */
#include "QVSQL.h"

#include "QVNameOrder.h"

#include "QVDBContactIndexes.h"

#include "QVContactManager.h"
#include "QVGridIndex.h"
#include "QVRowSecurity.h"
#include "QVSecurity.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>

#include <cmath>
#include <iterator>

namespace {

// Stands between conditions as plain white space; the engines read it like a blank.
const QString kCRLF = QStringLiteral("\r\n");
// The escape character of every LIKE pattern built here. Not the backslash:
// PostgreSQL and MariaDB take that as their default escape, so a name with a
// backslash could never be found.
const QChar kLikeEscape = QLatin1Char('!');

// QString::number ignores the user's locale, so a key such as 12345 never gets a group separator,
// which would break the statement.
QString num(qint64 aValue)
{
  return QString::number(aValue);
}

// ---------------------------------------------------------------------------
// The forms that differ by engine, one row per provider.

enum class PageForm { Limit, OffsetFetch, None };
// Where the row limit of the opportunity histories goes: Top into the select part, RowNum into the
// where part, Limit behind the order-by part. With None no limit is written and all histories come
// back.
enum class HistoryLimit { None, Top, RowNum, Limit };

// One engine's dialect. A new difference between engines belongs here as a field, so that the
// builders ask row() instead of comparing providers.
struct SQLRow
{
  // Documents the row only: row() finds it by position and never reads this field, so it has to
  // agree with the row's index.
  TADOProviderType Provider;
  // Grids sort on upper-cased copies of the name columns.
  bool UpperSortColumns;
  // Comparisons upper-case both sides (Access compares without case).
  bool UpperCompare;
  // The opportunity status joins its rules inside the FROM list.
  bool AccessJoins;
  // Limit writes LIMIT/OFFSET, OffsetFetch the OFFSET ... FETCH NEXT form; None makes PageClause
  // return an empty text.
  PageForm Page;
  // Read by histSelect, histWhere and histOrder, each of which reacts to one of the values.
  HistoryLimit Histories;
  // Put after the right side of a text comparison so that it compares code
  // points and nothing else: MariaDB's default collation takes every emoji
  // for every other, "é" for "e" and "Smith " for "Smith".
  const char *ExactCollate = "";
};

// The order has to follow the numeric values of TADOProviderType, because row() uses the provider
// as the index. A row that gives no last value keeps the empty ExactCollate.
constexpr SQLRow kSQLRows[] = {
    {ptOracle, true, true, false, PageForm::OffsetFetch, HistoryLimit::RowNum},
    {ptMSSQL, true, true, false, PageForm::OffsetFetch, HistoryLimit::Top},
    {ptDb2, true, true, false, PageForm::OffsetFetch, HistoryLimit::None},
    {ptSybase, true, true, false, PageForm::None, HistoryLimit::None},
    {ptPervasive, true, true, false, PageForm::None, HistoryLimit::None},
    {ptJET, false, false, true, PageForm::None, HistoryLimit::None},
    {ptPostgreSQL, true, true, false, PageForm::Limit, HistoryLimit::Limit},
    {ptUnknownProvider, true, true, false, PageForm::Limit, HistoryLimit::None},
    {ptMySQL, true, true, false, PageForm::Limit, HistoryLimit::None, " COLLATE utf8mb4_nopad_bin"},
    {ptACE, true, true, false, PageForm::None, HistoryLimit::None},
    {ptSQLite, true, true, false, PageForm::Limit, HistoryLimit::None},
};
// Catches a provider added without a row at compile time. It compares the count alone, so two
// swapped rows would still compile and give both engines the wrong dialect.
static_assert(std::size(kSQLRows) == QVProviderTypeCount, "one row per provider");

// Looks up the dialect of a provider. A value outside the table gets the row of ptUnknownProvider:
// upper-cased comparisons, LIMIT paging and no history limit.
const SQLRow &row(TADOProviderType aProvider)
{
  const int i = int(aProvider);
  if (i >= 0 && i < int(std::size(kSQLRows)))
    return kSQLRows[i];
  return kSQLRows[ptUnknownProvider];
}

// Positions of the string literals of a statement text: [begin, end) of
// each '...' span, a doubled quote staying inside.
struct Span
{
  // The position of the opening quote.
  int Begin;
  // One past the closing quote, or the length of the text when the literal is never closed.
  int End;
};

// Finds the literals in one pass from the start. In x='a''b' the quote at 2 opens, the pair at 4
// and 5 is skipped as a doubled quote, and the quote at 7 closes, which gives the span [2, 8). A
// literal that is never closed runs to the end of the text, so nothing after its quote counts as
// SQL.
QVector<Span> literalSpans(const QString &aText)
{
  QVector<Span> spans;
  int i = 0;
  const int n = aText.size();
  while (i < n) {
    if (aText.at(i) == QLatin1Char('\'')) {
      const int begin = i++;
      while (i < n) {
        if (aText.at(i) == QLatin1Char('\'')) {
          if (i + 1 < n && aText.at(i + 1) == QLatin1Char('\'')) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      spans.push_back({begin, qMin(i + 1, n)});
    }
    ++i;
  }
  return spans;
}

// The quotes themselves count as inside. Spans hold for the text they were made from only; after
// an insert or a replace they have to be made again.
bool insideLiteral(const QVector<Span> &aSpans, int aPos)
{
  for (const Span &s : aSpans)
    if (aPos >= s.Begin && aPos < s.End)
      return true;
  return false;
}

// The first occurrence of aNeedle at or after aFrom that lies outside every
// literal; -1 when none.
int indexOutsideLiterals(const QString &aText, const QString &aNeedle, int aFrom)
{
  // The spans are taken from the whole text, not from aFrom on: a quote before aFrom decides
  // whether what follows is a literal. Only the start of a match is tested, which is enough for
  // needles that hold no quote.
  const QVector<Span> spans = literalSpans(aText);
  int pos = aText.indexOf(aNeedle, aFrom);
  while (pos >= 0 && insideLiteral(spans, pos))
    pos = aText.indexOf(aNeedle, pos + 1);
  return pos;
}

} // namespace

// Accepts a column or table name, or the two joined by one dot: QV_PROPERTY_12.PV_DATA passes,
// while 1ABC, a.b.c, a name with a blank and an empty text do not. The builders write such names
// into the statement unquoted, so a name that comes in as a parameter has to pass here first.
bool QVIsSQLName(const QString &aText)
{
  static const QRegularExpression re(
      QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
  return re.match(aText).hasMatch();
}

// ---------------------------------------------------------------------------
// Base

QString TQVSQL::GetUnorderedSQLValue()
{
  // Blank parts are left out before joining, so a statement without a where part, such as a
  // sub-query whose conditions sit in its from part, gets no stray blanks.
  QStringList parts;
  for (const QString &p : {GetSelectValue(), GetFromValue(), GetWhereValue()})
    if (!p.trimmed().isEmpty())
      parts << p;
  return parts.join(QLatin1Char(' '));
}

// The order-by part is kept apart until here so that a caller can page or wrap the unordered
// statement. A sort choice without columns gives an empty part, and the statement then ends after
// its where part.
QString TQVSQL::GetSQLValue()
{
  const QString order = GetOrderByValue();
  QString sql = GetUnorderedSQLValue();
  if (!order.trimmed().isEmpty())
    sql += QLatin1Char(' ') + order;
  return sql;
}

// Messages stand one per line, with no newline before the first or after the last.
void TQVSQL::AddError(const QString &aText)
{
  if (!fErrors.isEmpty())
    fErrors += QLatin1Char('\n');
  fErrors += aText;
}

QString TQVSQL::SecurityCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList)
{
  return QVContactReadCondition(aProvider, aKeyColumn, aLDKeyList);
}

// Begins with " AND ", so aWhere must already hold the keyword and at least one condition.
void TQVSQL::AddSecurityToWhere(TADOProviderType aProvider, QString &aWhere, const QString &aKeyColumn,
                                const QString &aLDKeyList)
{
  aWhere += QStringLiteral(" AND ") + SecurityCondition(aProvider, aKeyColumn, aLDKeyList);
}

// Drops blank conditions and writes the keyword only when something is left: "CO_CONTYPE = 1", ""
// and "CO_ACTIVE = 1" with "where " give "where CO_CONTYPE = 1 AND CO_ACTIVE = 1", and a list of
// blanks gives an empty text. Callers can therefore pass the empty text of a switched-off
// condition. A condition with an OR at its top level needs its own parentheses.
QString TQVSQL::JoinWhere(const QStringList &aConditions, const QString &aKeyword)
{
  QStringList parts;
  for (const QString &c : aConditions)
    if (!c.trimmed().isEmpty())
      parts << c;
  if (parts.isEmpty())
    return {};
  return aKeyword + parts.join(QStringLiteral(" AND "));
}

bool TQVSQL::UsesUpperSortColumns(TADOProviderType aProvider)
{
  return row(aProvider).UpperSortColumns;
}

// aValue is an SQL expression, a column name or the "?" of a bound value, and is not quoted here;
// CaseFreeText is the counterpart for plain text.
QString TQVSQL::UpperText(TADOProviderType aProvider, const QString &aValue)
{
  return row(aProvider).UpperCompare ? QStringLiteral("upper(") + aValue + QStringLiteral(")") : aValue;
}

// Turns plain text into the text of a pattern: 50%_a! becomes 50!%!_a!!, and with aPanelWildcards
// Sm?th* becomes Sm_th%. The result is not quoted yet and means what it should only together with
// LikeEscapeClause.
QString TQVSQL::LikePattern(const QString &aText, bool aPanelWildcards)
{
  QString out;
  out.reserve(aText.size() + 4);
  for (const QChar c : aText) {
    // The escape character has to be escaped as well; otherwise a "!" in the searched text would
    // swallow the character after it.
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kLikeEscape) {
      out += kLikeEscape;
      out += c;
    } else if (aPanelWildcards && c == QLatin1Char('*')) {
      out += QLatin1Char('%');
    } else if (aPanelWildcards && c == QLatin1Char('?')) {
      out += QLatin1Char('_');
    } else {
      out += c;
    }
  }
  return out;
}

// Has to follow each LIKE whose pattern came from LikePattern, or the engine would take the "!" as
// a character to be found.
QString TQVSQL::LikeEscapeClause()
{
  return QStringLiteral(" ESCAPE '") + kLikeEscape + QLatin1Char('\'');
}

// Empty for all providers but ptMySQL. The text there begins with its own blank, so callers append
// it directly behind the right side of the comparison.
QString TQVSQL::ExactCollate(TADOProviderType aProvider)
{
  return QLatin1String(row(aProvider).ExactCollate);
}

QString TQVSQL::CaseFreeText(TADOProviderType aProvider, const QString &aValue)
{
  // The engine upper-cases both sides with the same function, so that a
  // letter the program and the engine map differently ("ß") still matches.
  return row(aProvider).UpperCompare ? QStringLiteral("upper(") + SQLQuotedStr(aValue) + QLatin1Char(')')
                                     : SQLQuotedStr(aValue);
}

// For a provider with UpperCompare the column and the quoted value are both wrapped in upper();
// for ptJET both stay bare. aOperator is written as given, so it has to be a fixed operator from
// the code and not typed text.
QString TQVSQL::CaseFreeCompare(TADOProviderType aProvider, const QString &aColumn, const QString &aOperator,
                                const QString &aValue)
{
  return UpperText(aProvider, aColumn) + QLatin1Char(' ') + aOperator + QLatin1Char(' ') +
         CaseFreeText(aProvider, aValue) + ExactCollate(aProvider);
}

namespace {
// Shared by the whole process and not guarded by a lock. While it is false, CaseFreeLike wraps the
// column in upper(); a change affects only the statements built afterwards.
bool gSearchColumnsInView = false;
} // namespace

void TQVSQL::SetSearchColumnsInView(bool aValue)
{
  gSearchColumnsInView = aValue;
}

bool TQVSQL::SearchColumnsInView()
{
  return gSearchColumnsInView;
}

// aPattern must have gone through LikePattern, since its "%" and "_" count as wildcards and "!" as
// the escape. The result is one condition that can be joined with others by AND as it stands.
QString TQVSQL::CaseFreeLike(TADOProviderType aProvider, const QString &aColumn, const QString &aPattern,
                             bool aNot)
{
  QString upper = UpperText(aProvider, aColumn);
  // The column holds the very text upper() gives, in the collation of the
  // comparison, so the engine can read its index for the pattern.
  if (gSearchColumnsInView)
    for (const TQVDBContactIndexes::TSearchColumn &c : TQVDBContactIndexes::SearchColumns(aProvider))
      if (aColumn.compare(QLatin1String(c.ViewSource), Qt::CaseInsensitive) == 0)
        upper = QLatin1String(c.ViewColumn);
  // Upper-casing the pattern inside the engine leaves "%", "_" and "!" as they are, so wildcards
  // and escapes survive it.
  const QString like = upper + (aNot ? QStringLiteral(" not like ") : QStringLiteral(" like ")) +
                       CaseFreeText(aProvider, aPattern) + ExactCollate(aProvider) + LikeEscapeClause();
  if (aProvider != ptSQLite || !row(aProvider).UpperCompare)
    return like;
  // SQLite reads an index on the upper-cased column for an equality or a
  // range, never for LIKE. Both sides are upper-cased, so LIKE's own
  // leniency about case changes nothing: a pattern without wildcards is
  // the equality, and one whose only wildcard ends it also holds the
  // range of texts that begin with the rest (x'FF' follows every
  // character in UTF-8).
  QString text;
  // The loop undoes the escapes into text and counts the real wildcards. trailing is overwritten
  // at each wildcard, so it tells something only when there is exactly one.
  int wildcards = 0;
  bool trailing = false;
  for (qsizetype i = 0; i < aPattern.size(); ++i) {
    const QChar c = aPattern.at(i);
    // An escaped character is plain text, not a wildcard. In 50!%% the "!%" adds "%" to text and
    // the last "%" is the one trailing wildcard, so the range below starts at "50%".
    if (c == kLikeEscape && i + 1 < aPattern.size()) {
      text += aPattern.at(++i);
      continue;
    }
    if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
      ++wildcards;
      trailing = c == QLatin1Char('%') && i == aPattern.size() - 1;
      continue;
    }
    text += c;
  }
  // The unescaped text is compared here, because "=" knows no escape character: the pattern 50!%
  // has to become a comparison with "50%".
  if (wildcards == 0)
    return upper + (aNot ? QStringLiteral(" <> ") : QStringLiteral(" = ")) + CaseFreeText(aProvider, text);
  // The added range narrows nothing, as each text that begins with the rest lies inside it. For
  // "not like" it would be wrong: the rows wanted there lie mostly outside the range. A lone "%"
  // leaves text empty and has no range to give. The parentheses keep the three tests together as
  // one condition.
  if (wildcards == 1 && trailing && !aNot && !text.isEmpty())
    return QLatin1Char('(') + like + QStringLiteral(" AND ") + upper + QStringLiteral(" >= ") +
           CaseFreeText(aProvider, text) + QStringLiteral(" AND ") + upper + QStringLiteral(" < ") +
           CaseFreeText(aProvider, text) + QStringLiteral(" || x'FF')");
  return like;
}

// The clause starts with a blank and goes behind the order-by part. A limit of 100 at offset 200
// gives " LIMIT 100 OFFSET 200" or " OFFSET 200 ROWS FETCH NEXT 100 ROWS ONLY"; note that the two
// numbers change places. An empty result tells the caller that the engine's statement cannot be
// paged this way.
QString TQVSQL::PageClause(TADOProviderType aProvider, int aLimit, int aOffset)
{
  switch (row(aProvider).Page) {
  case PageForm::Limit:
    return QStringLiteral(" LIMIT ") + num(aLimit) + QStringLiteral(" OFFSET ") + num(aOffset);
  case PageForm::OffsetFetch:
    return QStringLiteral(" OFFSET ") + num(aOffset) + QStringLiteral(" ROWS FETCH NEXT ") + num(aLimit) +
           QStringLiteral(" ROWS ONLY");
  case PageForm::None:
    break;
  }
  return {};
}

// Each key is read as an int and written anew from the number, so only digits and a minus sign can
// reach the statement: " 007" becomes "7", while "12a", an empty item and 3000000000, which is too
// large for an int, are dropped. Order and duplicates stay.
QStringList TQVSQL::CheckedKeys(const QStringList &aKeys)
{
  QStringList out;
  for (const QString &k : aKeys) {
    bool ok = false;
    const int v = k.trimmed().toInt(&ok);
    if (ok)
      out << num(v);
  }
  return out;
}

// Passes the generated list through CheckedKeys, so the comma list holds whole numbers only; items
// that are none are left out. The list can come out empty.
QString TQVSQLSecurity::LDKeyList() const
{
  const QString list = TQVSecurity::GenerateLDKeyListWithRoot(cuLDKey, &cuGroupLDKeys);
  return TQVSQL::CheckedKeys(list.split(QLatin1Char(','), Qt::SkipEmptyParts)).join(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// Contact grids

TContactGridSQL::TContactGridSQL(TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                                 const QStringList &acuGroupLDKeys)
    : TQVSQL(aProvider)
{
  fSecurity.Security = aSecurity;
  fSecurity.cuLDKey = acuLDKey;
  fSecurity.cuGroupLDKeys = acuGroupLDKeys;
}

// Renames the CO_ columns of the contact view to the NA_ names the grid reads. NA_PICTURE is the
// contact type itself for anything but type 1; for type 1 it is 1 for Female, 0 for Male and 6
// otherwise, which includes a null gender because no comparison with null is true.
QString TContactGridSQL::ContactSelect(TADOProviderType aProvider, bool aDistinct)
{
  QString s = aDistinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
  s += QStringLiteral(
      "CO_KEY AS NA_KEY, CO_CONTYPE AS NA_CONTYPE, CO_DISPLAYNAME AS NA_DISPLAYNAME, CO_FNAME AS NA_FNAME, "
      "CO_LNAME AS NA_LNAME, CO_OR_DISPLAYNAME AS NA_ORGANIZATIONNAME, (case when CO_CONTYPE<> 1 then CO_CONTYPE "
      "else case when CO_GENDER = 'Female' then 1  when CO_GENDER = 'Male' then 0  else 6 end end) as NA_PICTURE");
  // ContactOrderBy asks the same question and then sorts on exactly these aliases, so a column
  // added or renamed here has to change there too.
  if (UsesUpperSortColumns(aProvider)) {
    s += QStringLiteral(", ") + QVGridIndex::DisplayNameSortExpression(aProvider) +
         QStringLiteral(" AS NA_DISPLAYNAME_UP");
    // Each sort column in the collation names sort in, so that an order
    // on it follows the language's alphabet, not the code points.
    s += QStringLiteral(", ") + QVNameOrder::Term(aProvider, QStringLiteral("UPPER(CO_FNAME)")) +
         QStringLiteral(" AS NA_FIRSTNAME_UP");
    s += QStringLiteral(", ") + QVNameOrder::Term(aProvider, QStringLiteral("UPPER(CO_LNAME)")) +
         QStringLiteral(" AS NA_LASTNAME_UP");
    s += QStringLiteral(", ") + QVNameOrder::Term(aProvider, QStringLiteral("UPPER(CO_OR_DISPLAYNAME)")) +
         QStringLiteral(" AS NA_ORGANIZATIONNAME_UP");
  }
  return s;
}

// The name sorts take the other name as the second column, so that equal last names follow the
// first name. The _UP names exist only as aliases of ContactSelect, hence the order fits only a
// statement with that select part.
QString TContactGridSQL::ContactOrderBy(TADOProviderType aProvider, TMainGridSearchOn aSearchOn)
{
  const bool up = UsesUpperSortColumns(aProvider);
  const QString dn = up ? QStringLiteral("NA_DISPLAYNAME_UP") : QStringLiteral("CO_DISPLAYNAME");
  const QString fn = up ? QStringLiteral("NA_FIRSTNAME_UP") : QStringLiteral("CO_FNAME");
  const QString ln = up ? QStringLiteral("NA_LASTNAME_UP") : QStringLiteral("CO_LNAME");
  const QString on = up ? QStringLiteral("NA_ORGANIZATIONNAME_UP") : QStringLiteral("CO_OR_DISPLAYNAME");
  QStringList cols;
  switch (aSearchOn) {
  case mgsoDisplayName:
    cols << dn;
    break;
  case mgsoFirstName:
    cols << fn << ln;
    break;
  case mgsoLastName:
    cols << ln << fn;
    break;
  case mgsoCompany:
    cols << on << dn;
    break;
  // No sort columns, so the result is empty and GetSQLValue leaves the clause out.
  case mgsoNone:
  case mgsoProject:
    break;
  }
  if (cols.isEmpty())
    return {};
  return QStringLiteral("ORDER BY ") + cols.join(QStringLiteral(", "));
}

QString TContactGridSQL::GetSelectValue()
{
  return ContactSelect(fProviderType, false);
}

QString TContactGridSQL::GetOrderByValue()
{
  return ContactOrderBy(fProviderType, fSearchOn);
}

// The conditions shared by the contact grids, appended after each grid's own. aKeyColumn serves
// the security condition alone; CO_ACTIVE is fixed, so the statement has to read QV_CONTACT.
QStringList TContactGridSQL::TrailingConditions(const QString &aKeyColumn) const
{
  QStringList c;
  if (fSecurity.Security)
    c << SecurityCondition(fProviderType, aKeyColumn, fSecurity.LDKeyList());
  if (!fShowInactive)
    c << QStringLiteral("CO_ACTIVE = 1");
  return c;
}

TMainGridSQL::TMainGridSQL(TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                           const QStringList &acuGroupLDKeys)
    : TContactGridSQL(aProvider, aSecurity, acuLDKey, acuGroupLDKeys)
{}

// mgcfAll gives a condition that is true for each row, while mgcfNone gives an empty text, which
// JoinWhere drops. Neither limits the contact type. The column is a parameter because the grid's
// statement reads CO_CONTYPE and the key statement NA_CONTYPE.
QString TMainGridSQL::contactTypeCondition(const QString &aColumn) const
{
  switch (fContactFilter) {
  case mgcfAll:
    return QStringLiteral("1 = 1");
  case mgcfPerson:
    return aColumn + QStringLiteral(" = 1");
  case mgcfCompany:
    return aColumn + QStringLiteral(" = 2");
  case mgcfProject:
    return aColumn + QStringLiteral(" = 3");
  case mgcfNone:
    break;
  }
  return {};
}

QString TMainGridSQL::GetWhereValue()
{
  QStringList c{contactTypeCondition(QStringLiteral("CO_CONTYPE"))};
  c << TrailingConditions(QStringLiteral("CO_KEY"));
  return JoinWhere(c);
}

// The keys of the rows GetSQLValue shows, read from QV_NAME alone. An empty text means there is no
// key statement for this order.
QString TMainGridSQL::GetKeySQLValue()
{
  // Every contact stands in the view at least once, with the view's
  // columns taken from its own QV_NAME row; only the company order needs
  // the join.
  if (fSearchOn == mgsoCompany)
    return {};
  // These conditions repeat those of GetWhereValue on the NA_ columns. The two have to stay in
  // step: with a condition missing on one side, the keys of a page and the count taken from them
  // would no longer fit the rows of the grid.
  QStringList c{contactTypeCondition(QStringLiteral("NA_CONTYPE"))};
  if (fSecurity.Security)
    c << SecurityCondition(fProviderType, QStringLiteral("NA_KEY"), fSecurity.LDKeyList());
  if (!fShowInactive)
    c << QStringLiteral("NA_ACTIVE = 1");
  return QStringLiteral("SELECT NA_KEY FROM QV_NAME") + JoinWhere(c, QStringLiteral(" WHERE "));
}

// Has to sort as ContactOrderBy does for the same fSearchOn, or a page found by its keys would
// hold other rows than the same page of the whole statement. The company order is empty, as its
// key statement is.
QString TMainGridSQL::GetKeyOrderByValue()
{
  const bool up = UsesUpperSortColumns(fProviderType);
  // The same values the view's sort columns hold, in the form the grid's
  // index on QV_NAME serves.
  const QString dn = up ? QVGridIndex::IndexedSortTerm(fProviderType) : QStringLiteral("NA_DISPLAYNAME");
  const QString fn = QVNameOrder::Term(fProviderType, up ? QStringLiteral("UPPER(NA_FNAME)") : QStringLiteral("NA_FNAME"));
  const QString ln = QVNameOrder::Term(fProviderType, up ? QStringLiteral("UPPER(NA_LNAME)") : QStringLiteral("NA_LNAME"));
  switch (fSearchOn) {
  case mgsoDisplayName:
    return QStringLiteral("ORDER BY ") + dn;
  case mgsoFirstName:
    return QStringLiteral("ORDER BY ") + fn + QStringLiteral(", ") + ln;
  case mgsoLastName:
    return QStringLiteral("ORDER BY ") + ln + QStringLiteral(", ") + fn;
  case mgsoCompany:
  case mgsoNone:
  case mgsoProject:
    break;
  }
  return {};
}

TGroupMembershipSQL::TGroupMembershipSQL(int aGRKey, TMainGridSearchOn aSearchOn, TADOProviderType aProvider,
                                         bool aSecurity, const QString &acuLDKey,
                                         const QStringList &acuGroupLDKeys)
    : TContactGridSQL(aProvider, aSecurity, acuLDKey, acuGroupLDKeys), fGRKey(aGRKey)
{
  // A member of the base class, so it cannot stand in this constructor's initializer list.
  fSearchOn = aSearchOn;
}

QString TGroupMembershipSQL::GetWhereValue()
{
  QStringList c;
  // Joins the membership rows to the contact view by the contact's key. It is one list item
  // holding two conditions, which works because both are tied by "and" and JoinWhere adds the same
  // between items.
  c << QStringLiteral("VZ_GR_KEY = ") + num(fGRKey) + QStringLiteral(" and ") + kCRLF + QStringLiteral("VZ_NA_KEY = CO_KEY");
  c << TrailingConditions(QStringLiteral("CO_KEY"));
  return JoinWhere(c, QStringLiteral("where "));
}

// ---------------------------------------------------------------------------
// Filter view

TFilterMembershipSQL::TFilterMembershipSQL(const QString &aFilterSQLText, TMainGridSearchOn aSearchOn,
                                           TADOProviderType aProvider, TQVFilterOutput aOutputType, bool aSecurity,
                                           const QString &acuLDKey, const QStringList &acuGroupLDKeys,
                                           TDateTime aToday)
    : TContactGridSQL(aProvider, aSecurity, acuLDKey, acuGroupLDKeys), fFilterSQLText(aFilterSQLText),
      fOutputType(aOutputType), fToday(aToday < 0 ? QVDateTime::Now() : aToday)
{
  // fToday was settled in the initializer list: a negative aToday means the present moment, taken
  // once at construction, so the relative dates of the statement all count from the same day.
  fSearchOn = aSearchOn;
}

// Cuts at the first "where" that stands as a word of its own outside parentheses and literals.
// "from QV_CONTACT where CO_KEY in (select A from B where C = 1)" is cut at the first one; the
// inner one is at depth 1. Neither result contains the keyword, so GetWhereValue writes it again.
void TFilterMembershipSQL::SplitFilterText(const QString &aText, QString &aFrom, QString &aCondition)
{
  const QVector<Span> spans = literalSpans(aText);
  int depth = 0;
  const int n = aText.size();
  for (int i = 0; i < n; ++i) {
    // A parenthesis inside a literal must not change the depth, nor the word "where" inside one
    // end the from part.
    if (insideLiteral(spans, i))
      continue;
    const QChar ch = aText.at(i);
    if (ch == QLatin1Char('('))
      ++depth;
    else if (ch == QLatin1Char(')'))
      --depth;
    else if (depth == 0 && i + 5 <= n && aText.mid(i, 5).compare(QLatin1String("where"), Qt::CaseInsensitive) == 0) {
      // Keeps names that merely contain the word whole: neither "somewhere" nor "where_used" is a
      // cut.
      const bool startOk = i == 0 || !(aText.at(i - 1).isLetterOrNumber() || aText.at(i - 1) == QLatin1Char('_'));
      const bool endOk = i + 5 == n || !(aText.at(i + 5).isLetterOrNumber() || aText.at(i + 5) == QLatin1Char('_'));
      if (startOk && endOk) {
        aFrom = aText.left(i).trimmed();
        aCondition = aText.mid(i + 5).trimmed();
        return;
      }
    }
  }
  // Without a top-level "where" the whole text is the from part. The empty condition makes
  // GetWhereValue add no filter condition, only the trailing ones.
  aFrom = aText.trimmed();
  aCondition.clear();
}

// True when the text can stand inside parentheses without affecting what surrounds it: literals
// are closed, parentheses balance, and there is no semicolon, comment mark, double quote or
// backtick outside a literal. Inside a literal any character is allowed. An empty text is closed.
bool TQVSQL::IsClosedText(const QString &aText)
{
  int depth = 0;
  bool inLiteral = false;
  const int n = aText.size();
  for (int i = 0; i < n; ++i) {
    const QChar ch = aText.at(i);
    if (inLiteral) {
      if (ch == QLatin1Char('\''))
        inLiteral = false; // a doubled quote reopens at once
      continue;
    }
    const QChar next = i + 1 < n ? aText.at(i + 1) : QChar();
    if (ch == QLatin1Char('\'')) {
      inLiteral = true;
    } else if (ch == QLatin1Char('(')) {
      ++depth;
    } else if (ch == QLatin1Char(')')) {
      // A matching count is not enough: "A = 1) or (B = 2" has one of each but closes a
      // parenthesis it did not open, so the depth falls to -1 and the text is refused.
      if (--depth < 0)
        return false;
    } else if (ch == QLatin1Char('#') && i > 0 && aText.at(i - 1) == QLatin1Char('|') && next == QLatin1Char('|')) {
      continue; // the marker of a relative-date token
    } else if (ch == QLatin1Char(';') || ch == QLatin1Char('#') || ch == QLatin1Char('"') || ch == QLatin1Char('`') ||
               (ch == QLatin1Char('-') && next == QLatin1Char('-')) ||
               (ch == QLatin1Char('/') && next == QLatin1Char('*')) ||
               (ch == QLatin1Char('*') && next == QLatin1Char('/'))) {
      return false;
    }
  }
  // An unclosed parenthesis or literal would take in the SQL that is written behind the text.
  return depth == 0 && !inLiteral;
}

// The select, from and where getters each call this anew and get the same answer, so a refused
// text is replaced alike in each part and the statement stays well formed while matching no row.
// The message is added only while fErrors is empty, since one statement asks several times.
bool TFilterMembershipSQL::FilterParts(QString &aFrom, QString &aCondition)
{
  SplitFilterText(fFilterSQLText, aFrom, aCondition);
  if (IsClosedText(aFrom) && IsClosedText(aCondition) && aFrom.startsWith(QLatin1String("from "), Qt::CaseInsensitive))
    return true;
  // A text that could reach past its own parentheses or end the
  // statement is not run at all.
  if (fErrors.isEmpty())
    AddError(tr("The filter's condition is not a closed condition and was not run."));
  aFrom = QStringLiteral("from QV_CONTACT");
  aCondition = QStringLiteral("1 = 0");
  return false;
}

QString TFilterMembershipSQL::GetSelectValue()
{
  // A filter on the contact view alone names each contact once, as the main
  // grid's statement does, which reads no distinct pass either; that pass
  // would make the engine read and sort every contact the condition lets
  // through before the first screen, which the name index gives in order.
  // Other tables, or the members' company links, may repeat a contact.
  static const QRegularExpression viewAlone(QStringLiteral("^from\\s+QV_CONTACT$"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString from, cond;
  FilterParts(from, cond);
  return ContactSelect(fProviderType, fOutputType == qvfoMembers || !viewAlone.match(from.trimmed()).hasMatch());
}

// Moves QV_CONTACT to the end and keeps the order of the other tables: "from QV_CONTACT, QV_PHONE"
// becomes "from QV_PHONE, QV_CONTACT". A text with joins, a view that carries an alias or one that
// is last already comes back unchanged.
QString TFilterMembershipSQL::ContactViewLast(const QString &aFrom)
{
  // Only a plain list of tables, each perhaps with an alias, all joined by
  // commas: those join the same whichever order they stand in.
  static const QRegularExpression plain(
      QStringLiteral("^from\\s+([A-Za-z_][A-Za-z0-9_]*(\\s+[A-Za-z_][A-Za-z0-9_]*)?\\s*,\\s*)*"
                     "[A-Za-z_][A-Za-z0-9_]*(\\s+[A-Za-z_][A-Za-z0-9_]*)?$"),
      QRegularExpression::CaseInsensitiveOption);
  // The pattern above would take "QV_PHONE join" for a table with an alias. Finding one of these
  // words as a name shows that the text is no plain list, and moving a table could then change
  // what it joins.
  static const QRegularExpression joinWord(QStringLiteral("\\b(join|on|where)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QString from = aFrom.trimmed();
  if (!plain.match(from).hasMatch() || joinWord.match(from.mid(5)).hasMatch())
    return aFrom;
  QStringList tables = from.mid(5).split(QLatin1Char(','));
  for (QString &t : tables)
    t = t.trimmed();
  const int view = tables.indexOf(QRegularExpression(QStringLiteral("^QV_CONTACT$"),
                                                     QRegularExpression::CaseInsensitiveOption));
  if (view < 0 || view == tables.size() - 1)
    return aFrom;
  tables.append(tables.takeAt(view));
  return QStringLiteral("from ") + tables.join(QStringLiteral(", "));
}

QString TFilterMembershipSQL::GetFromValue()
{
  QString from, cond;
  FilterParts(from, cond);
  // SQLite keeps every table named after a LEFT JOIN behind it, and the
  // contact view left-joins the company: a filter's own tables named after
  // the view are read only once the company of every contact the name
  // index passes over has been looked up. Named before it they are read
  // first, and the company only for the contacts they let through.
  if (fProviderType == ptSQLite)
    return ContactViewLast(from);
  return from;
}

// Rewrites text, not a parsed condition: viewJoin has to match letter for letter what
// TAdvFilterSQL::SQLGenerate writes for "Member of (member)". If the wording changes on one side
// only, the condition still works but is no longer rewritten. The "Not Member of" test is worded
// differently ("not in ( select") and stays as it is.
QString TFilterMembershipSQL::MembersByGroupRows(const QString &aCondition, TADOProviderType aProvider)
{
  // The group test of a "Member of" row joins the contact view only to
  // match its key to the membership's, and the row it stands in reads the
  // view already: the membership's key alone gives the same contacts, as
  // the "Not Member of" row's test has it, without a second read of every
  // member's name and company link.
  static const QString viewJoin =
      QStringLiteral(" CO_KEY in (select CO_KEY from QV_CONTACT, QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY AND "
                     "CO_KEY = VZ_NA_KEY AND ");
  static const QString keyOnly =
      QStringLiteral(" CO_KEY in (select VZ_NA_KEY from QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY AND ");
  QString text = aCondition;
  // The search starts again behind each replacement and makes the literal spans afresh, because
  // the shorter text has moved everything after it. A group description that happens to contain
  // the phrase is left alone.
  for (int at = indexOutsideLiterals(text, viewJoin, 0); at >= 0;
       at = indexOutsideLiterals(text, viewJoin, at + keyOnly.size()))
    text.replace(at, viewJoin.size(), keyOnly);
  // The first rewriting is enough for the other engines; what follows uses PostgreSQL's ANY
  // (ARRAY(...)).
  if (aProvider != ptPostgreSQL)
    return text;
  // PostgreSQL joins the groups into every probe of the membership, prices
  // the walk down the name index too high and reads it in parallel workers
  // that each build the row-security tests first: the first screen took
  // five times the bare read. The group keys read once, as an array, leave
  // each probe one look-up in the membership's index.
  static const QString keysOnce = QStringLiteral(
      " CO_KEY in (select VZ_NA_KEY from QV_GROUP_NAME where VZ_GR_KEY = ANY (ARRAY(select GR_KEY from QV_GROUPS "
      "where ");
  for (int at = indexOutsideLiterals(text, keyOnly, 0); at >= 0;
       at = indexOutsideLiterals(text, keyOnly, at + keysOnce.size())) {
    // The group test ends at the parenthesis that closes the subquery.
    const QVector<Span> spans = literalSpans(text);
    // The scan begins after the subquery's opening parenthesis, so the first ")" met at depth 0
    // closes it. Parentheses in between, such as those of upper(GR_DESCRIPTION), go up and down
    // again, and those inside a literal are skipped.
    int close = -1;
    for (int i = at + keyOnly.size(), depth = 0; i < text.size() && close < 0; ++i) {
      if (insideLiteral(spans, i))
        continue;
      if (text.at(i) == QLatin1Char('('))
        ++depth;
      else if (text.at(i) == QLatin1Char(')') && depth-- == 0)
        close = i;
    }
    if (close < 0)
      break;
    // The new text opens two more parentheses than the old, so "GR_KEY = 5)" has to become "GR_KEY
    // = 5)))". The insertion comes first because it lies behind the replaced phrase: replacing
    // first would shift the position held in close.
    text.insert(close, QStringLiteral("))"));
    text.replace(at, keyOnly.size(), keysOnce);
  }
  return text;
}

QString TFilterMembershipSQL::GetWhereValue()
{
  QString from, cond;
  FilterParts(from, cond);
  // The filter's condition is wrapped in parentheses so that an OR in it cannot bypass the
  // security and active conditions that follow: "(A or B) AND CO_ACTIVE = 1". Tokens are turned
  // into dates before the group tests are rewritten.
  QStringList c;
  if (!cond.isEmpty())
    c << QStringLiteral("(") +
             MembersByGroupRows(CheckAndChangeReplacedDates(cond, fProviderType, fToday), fProviderType) +
             QStringLiteral(")");
  c << TrailingConditions(QStringLiteral("CO_KEY"));
  return JoinWhere(c, QStringLiteral("where "));
}

QString TFilterMembershipSQL::GetUnorderedSQLValue()
{
  // For qvfoMembers the filter runs as an inner select of contact keys, and the outer statement
  // lists the contacts linked below them: NL_NA_KEY is the contact found and NL_NA_SUB_KEY its
  // member. Other output types use the plain statement.
  if (fOutputType != qvfoMembers)
    return TQVSQL::GetUnorderedSQLValue();
  const QString inner = QStringLiteral("select CO_KEY ") + GetFromValue() + QLatin1Char(' ') + GetWhereValue();
  return GetSelectValue() + QStringLiteral(", NL_NA_SUB_KEY") + QLatin1Char(' ') +
         QStringLiteral("from QV_CONTACT, QV_NAME_LINK") + QLatin1Char(' ') +
         QStringLiteral("where NL_NA_SUB_KEY = CO_KEY and NL_NA_KEY in (") + inner + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Relative dates

namespace {

QDate incMonth(const QDate &aDate, int aMonths)
{
  return aDate.addMonths(aMonths); // keeps the day, clamped to the month
}

QDate lastOfMonth(const QDate &aDate)
{
  return QDate(aDate.year(), aDate.month(), aDate.daysInMonth());
}

TDateTime day(const QDate &aDate)
{
  return QVDateTime::FromDate(aDate);
}

// The part of a day that leads to just before midnight: the missing 0.0000001 of 86400 seconds is
// about 9 milliseconds. Added to a date it gives the upper end of a "between" that must not take
// in the next day.
constexpr double kEndOfDay = 0.9999999;

// The dates one token can need, worked out together; tokenCondition picks those its comparison
// asks for.
struct RelativeDates
{
  // Stays false when the given day is no valid date; the other fields then hold nothing usable.
  bool Valid = false;
  // Midnight at the start of the period's first day.
  TDateTime D = 0;
  // Just before midnight on the period's last day; with D it bounds "equal".
  TDateTime PeriodEnd = 0;
  // The start of the span that reaches aAmount units back; with RangeEnd, the same number of units
  // ahead, it bounds "within".
  TDateTime RangeStart = 0;
  TDateTime RangeEnd = 0;
};

// aUnit chooses what is counted: 0 days from today, 1 days from yesterday, 2 days from tomorrow, 3
// weeks, 4 months, 5 years. A negative amount puts D in the past. On 10 March with amount 7 and
// unit 0, D is 17 March and the range runs from 3 March to the end of 17 March.
RelativeDates relativeDates(int aAmount, int aUnit, TDateTime aToday)
{
  RelativeDates r;
  const QDate t0 = QVDateTime::ToQDateTime(aToday).date();
  if (!t0.isValid())
    return r;
  r.Valid = true;
  const int n = aAmount;
  switch (aUnit) {
  case 0:
    r.D = day(t0.addDays(n));
    r.PeriodEnd = r.D + kEndOfDay;
    r.RangeStart = day(t0.addDays(-n));
    r.RangeEnd = day(t0.addDays(n)) + kEndOfDay;
    break;
  case 1:
  case 2: {
    // The shift moves D only: with amount 0, D is yesterday for unit 1 and tomorrow for unit 2.
    // The range is the same for both and reaches one day further than the amount on either side.
    const int shift = aUnit == 1 ? -1 : 1;
    r.D = day(t0.addDays(shift + n));
    r.PeriodEnd = r.D + kEndOfDay;
    r.RangeStart = day(t0.addDays(-1 - n));
    r.RangeEnd = day(t0.addDays(1 + n)) + kEndOfDay;
    break;
  }
  case 3: {
    // Qt counts Monday 1 to Sunday 7, while weeks start on Sunday here. A Wednesday gives 3 % 7 +
    // 1 = 4, so the next line goes back 3 days; a Sunday gives 1 and stays where it is.
    const int delphiDow = t0.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    const QDate w = t0.addDays(1 - delphiDow);
    r.D = day(w.addDays(7 * n));
    r.PeriodEnd = day(w.addDays(6 + 7 * n)) + kEndOfDay;
    r.RangeStart = day(w.addDays(-7 * n));
    r.RangeEnd = day(w.addDays(6 + 7 * n)) + kEndOfDay;
    break;
  }
  case 4: {
    // Counting from the first of the month keeps the month arithmetic free of clamping: on 31
    // January with amount 1 the target is 1 February, and the period ends on the 28th or 29th.
    const QDate m(t0.year(), t0.month(), 1);
    const QDate target = incMonth(m, n);
    r.D = day(target);
    // The period ends on the target month's own last day.
    r.PeriodEnd = day(lastOfMonth(target)) + kEndOfDay;
    r.RangeStart = day(incMonth(m, -n));
    r.RangeEnd = day(lastOfMonth(incMonth(m, n))) + kEndOfDay;
    break;
  }
  case 5: {
    const QDate y(t0.year(), 1, 1);
    r.D = day(incMonth(y, 12 * n));
    r.PeriodEnd = day(QDate(t0.year() + n, 12, 31)) + kEndOfDay;
    r.RangeStart = day(incMonth(y, -12 * n));
    r.RangeEnd = day(QDate(t0.year() + n, 12, 31)) + kEndOfDay;
    break;
  }
  // An unknown unit is not reported as invalid; the dates then cover day zero of the date count
  // alone.
  default:
    r.D = 0;
    r.PeriodEnd = kEndOfDay;
    r.RangeStart = 0;
    r.RangeEnd = kEndOfDay;
    break;
  }
  return r;
}

// Splits the inside of a token at "|", a field in double quotes keeping
// its "|".
QStringList tokenFields(const QString &aText)
{
  // The field name, comparison, amount and unit of a token come out as four entries. The double
  // quotes are removed, so "A|B"|C gives A|B and C. The last field is added after the loop even
  // when empty, so an empty text gives one empty field and not an empty list.
  QStringList fields;
  QString cur;
  bool quoted = false;
  for (const QChar ch : aText) {
    if (ch == QLatin1Char('"')) {
      quoted = !quoted;
      continue;
    }
    if (ch == QLatin1Char('|') && !quoted) {
      fields << cur;
      cur.clear();
      continue;
    }
    cur += ch;
  }
  fields << cur;
  return fields;
}

// Stands in for a token that cannot be read. The statement still runs and this condition lets no
// row through, instead of dropping out and letting each row pass.
const QString kNoMatch = QStringLiteral("1 = 0");

// Makes one condition from a token's four fields. "Equal" covers the whole period, so with unit 4
// it means any time in that month and not the one day in D. A wrong number of fields, a name that
// is no column name, a number that cannot be read or an unknown comparison gives kNoMatch.
QString tokenCondition(const QStringList &aFields, TADOProviderType aProvider, TDateTime aToday)
{
  if (aFields.size() != 4)
    return kNoMatch;
  const QString field = aFields.at(0).trimmed();
  const QString cmp = aFields.at(1).trimmed();
  bool okN = false, okU = false;
  const int n = aFields.at(2).trimmed().toInt(&okN);
  const int unit = aFields.at(3).trimmed().toInt(&okU);
  // An amount or unit that was no whole number arrives as the "x" wholeNumberText wrote and ends
  // here.
  if (!okN || !okU || !QVIsSQLName(field))
    return kNoMatch;
  const RelativeDates r = relativeDates(n, unit, aToday);
  if (!r.Valid)
    return kNoMatch;
  auto lit = [aProvider](TDateTime v) { return SQLDateTimeLiteral(aProvider, v); };
  if (cmp == QLatin1String("ctfi_DateEqual"))
    return field + QStringLiteral(" between ") + lit(r.D) + QStringLiteral(" and ") + lit(r.PeriodEnd);
  if (cmp == QLatin1String("ctfi_DateBefore"))
    return field + QStringLiteral(" < ") + lit(r.D);
  if (cmp == QLatin1String("ctfi_DateBeforeOn"))
    return field + QStringLiteral(" <= ") + lit(r.D + kEndOfDay);
  if (cmp == QLatin1String("ctfi_DateAfter"))
    return field + QStringLiteral(" > ") + lit(r.D);
  if (cmp == QLatin1String("ctfi_DateOnAfter"))
    return field + QStringLiteral(" >= ") + lit(r.D);
  if (cmp == QLatin1String("ctfi_DateBetween"))
    return field + QStringLiteral(" between ") + lit(r.RangeStart) + QStringLiteral(" and ") + lit(r.RangeEnd);
  return kNoMatch;
}

} // namespace

QString TFilterMembershipSQL::CheckAndChangeReplacedDates(const QString &aFilterSQLText, TADOProviderType aProvider,
                                                          TDateTime aToday)
{
  // The marks around a token, as the relative conditions of TAdvFilterSQL::SQLGenerate write them.
  // IsClosedText lets the "#" through only between two bars, so all three places have to agree.
  static const QString open = QStringLiteral("|#|");
  static const QString close = QStringLiteral("|$|");
  QString text = aFilterSQLText;
  int from = 0;
  for (;;) {
    const int start = indexOutsideLiterals(text, open, from);
    if (start < 0)
      return text;
    // An opening mark without a closing one ends the work: the rest of the text is returned as it
    // is.
    const int end = indexOutsideLiterals(text, close, start + open.size());
    if (end < 0)
      return text;
    const QStringList fields = tokenFields(text.mid(start + open.size(), end - start - open.size()));
    const QString cond = tokenCondition(fields, aProvider, aToday);
    // Replaces the marks together with the inside. The search goes on behind the new condition, so
    // what was just written, with its date literals, is not searched for tokens again.
    text.replace(start, end + close.size() - start, cond);
    from = start + cond.size();
  }
}

// ---------------------------------------------------------------------------
// Opportunity grid

TOppGridSQL::TOppGridSQL(TADOProviderType aProvider, TOppGridContactFilter aContactFilter,
                         TOppGridSearchOn aSearchOn, bool aShowCompleted, const QString &aQFSQLFrom,
                         const QString &aQFSQLWhere, bool aSecurity, const QString &acuLDKey,
                         const QStringList &acuGroupLDKeys)
    : TQVSQL(aProvider), fContactFilter(aContactFilter), fSearchOn(aSearchOn), fShowCompleted(aShowCompleted),
      fQFSQLFrom(aQFSQLFrom), fQFSQLWhere(aQFSQLWhere)
{
  fSecurity.Security = aSecurity;
  fSecurity.cuLDKey = acuLDKey;
  fSecurity.cuGroupLDKeys = acuGroupLDKeys;
}

QString TOppGridSQL::GetSelectValue()
{
  // The names the grid sorts on carry the collation names sort in, so
  // that the order names them bare: PostgreSQL sorts the rows of a
  // DISTINCT only by what they show.
  const auto name = [this](const char *aColumn) {
    // The column keeps its own name as the alias, so the grid's fields and the order-by part find
    // it under the same name with and without a collation.
    const QString collate = QVNameOrder::Collate(fProviderType);
    return collate.isEmpty() ? QLatin1String(aColumn)
                             : QLatin1String(aColumn) + collate + QStringLiteral(" AS ") + QLatin1String(aColumn);
  };
  return QStringLiteral("SELECT DISTINCT CO_KEY, OO_KEY, ") + name("OY_NAME") +
         QStringLiteral(", OO_SUBMITTED_BY, OO_CREATED_DATE, OO_MODIFIED_DATE, OO_STATUS_CHANGED, "
                        "OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, OO_EST_DATE, OO_OT_KEY, ") +
         name("CO_DISPLAYNAME") + QStringLiteral(", ") + name("CO_OR_DISPLAYNAME") +
         QStringLiteral(", OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER, OR_KEY, OR_BCOLOR, OR_FCOLOR, "
                        "OR_AGE, ") +
         name("OT_OPP_CODE") + QStringLiteral(", 3 AS OO_CONTYPE");
}

QString TOppGridSQL::GetFromValue()
{
  // Starts from the quick filter's from part, when there is one, and adds the tables the select
  // part needs that it lacks.
  QString from = fQFSQLFrom.trimmed().isEmpty() ? QStringLiteral("FROM QV_CONTACT") : fQFSQLFrom;
  // Looks for the table's name anywhere in the text, with case. That works because none of the
  // four names asked for is part of another.
  auto add = [&from](const QString &aTable, const QString &aText) {
    if (!from.contains(aTable))
      from += QStringLiteral(", ") + aText;
  };
  add(QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITIES"));
  add(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"));
  // With AccessJoins the rules are a plain table of the list and GetWhereValue adds OS_KEY =
  // OR_OS_KEY; without that condition each status would pair with each rule. The other engines
  // keep a status that has no rule through the left join.
  if (row(fProviderType).AccessJoins)
    add(QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("QV_OPPORTUNITY_STATUS, QV_OPPORTUNITY_RULES"));
  else
    add(QStringLiteral("QV_OPPORTUNITY_STATUS"),
        QStringLiteral("QV_OPPORTUNITY_STATUS left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY"));
  add(QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("QV_OPPORTUNITY_TYPE"));
  // Remembers the completed text of the last call; it is up to date only after GetFromValue has
  // run.
  fCompleteFrom = from;
  return from;
}

QString TOppGridSQL::GetWhereValue()
{
  QString where = fQFSQLWhere.trimmed().isEmpty()
                      ? QStringLiteral("WHERE CO_KEY = OO_NA_KEY AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY")
                      : fQFSQLWhere;
  // Adds a join unless the where part already names its key column. The default text above names
  // the first three keys, so only OO_OS_KEY = OS_KEY is added to it; a quick filter's own text may
  // need more of them.
  auto join = [&where](const QString &aTested, const QString &aCondition) {
    if (!where.contains(aTested))
      where += QStringLiteral(" AND ") + aCondition;
  };
  join(QStringLiteral("OO_NA_KEY"), QStringLiteral("CO_KEY = OO_NA_KEY"));
  join(QStringLiteral("OO_OT_KEY"), QStringLiteral("OO_OT_KEY = OT_KEY"));
  join(QStringLiteral("OT_OY_KEY"), QStringLiteral("OT_OY_KEY = OY_KEY"));
  join(QStringLiteral("OO_OS_KEY"), QStringLiteral("OO_OS_KEY = OS_KEY"));
  if (row(fProviderType).AccessJoins)
    join(QStringLiteral("OR_OS_KEY"), QStringLiteral("OS_KEY = OR_OS_KEY"));
  if (!fShowCompleted)
    where += QStringLiteral(" AND OS_TYPE <> 2");
  if (fContactFilter == ogcfPerson)
    where += QStringLiteral(" AND CO_CONTYPE = 1");
  else if (fContactFilter == ogcfCompany)
    where += QStringLiteral(" AND CO_CONTYPE = 2");
  // The where part holds conditions by now in any case, as AddSecurityToWhere needs.
  if (fSecurity.Security)
    AddSecurityToWhere(fProviderType, where, QStringLiteral("CO_KEY"), fSecurity.LDKeyList());
  return where;
}

QString TOppGridSQL::GetOrderByValue()
{
  // The select gives the name columns their collation.
  switch (fSearchOn) {
  case ogsoCompany:
    return QStringLiteral("ORDER BY CO_OR_DISPLAYNAME, OY_NAME");
  case ogsoOppType:
    return QStringLiteral("ORDER BY OY_NAME");
  case ogsoOppTemplate:
    return QStringLiteral("ORDER BY OT_OPP_CODE");
  case ogsoOppStatus:
    return QStringLiteral("ORDER BY OS_ORDER");
  // Both fall to the order by contact name below, so unlike the contact grids this statement is
  // always sorted.
  case ogsoNone:
  case ogsoDisplayName:
    break;
  }
  return QStringLiteral("ORDER BY CO_DISPLAYNAME, OY_NAME");
}

QString TOppGridSQL::GetSQLValue(bool aIncludeOrderBy)
{
  QString sql = GetSelectValue() + QLatin1Char(' ') + GetFromValue() + QLatin1Char(' ') + GetWhereValue();
  if (aIncludeOrderBy)
    sql += QLatin1Char(' ') + GetOrderByValue();
  return sql;
}

// ---------------------------------------------------------------------------
// Sub-queries

namespace {

// The rows of a contact's own and of its companies' as one union: an OR
// across the two sides of a join reads the whole table whatever its
// indexes, each half of the union reads by its own. The union drops the
// rows that repeat, as a distinct select of the join did.
QString ownAndCompanyRows(const QString &aColumns, const QString &aTable, const QString &aOwner, int aNAKey)
{
  // For contact 42 the phones are the rows with PH_NA_KEY = 42, united with those whose owner has
  // 42 linked below it (NL_NA_KEY the owner, NL_NA_SUB_KEY = 42). The union is a derived table,
  // and several engines insist on a name for one, hence OWN_AND_COMPANY. Each half has its own
  // where, so the outer statement needs none.
  const QString select = QStringLiteral("select ") + aColumns + QStringLiteral(" from ") + aTable;
  return QStringLiteral("from (") + select + QStringLiteral(" where ") + aOwner + QStringLiteral(" = ") +
         num(aNAKey) + QStringLiteral(" union ") + select + QStringLiteral(" inner join QV_NAME_LINK on NL_NA_KEY = ") +
         aOwner + QStringLiteral(" where NL_NA_SUB_KEY = ") + num(aNAKey) + QStringLiteral(") OWN_AND_COMPANY");
}

// The same list serves the outer select and both halves of the union, which keeps their number and
// order equal as a union demands. The names stand bare beside QV_NAME_LINK, so a column added here
// must not exist there too.
const char kSubPhoneColumns[] = "PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION";
const char kSubAddrColumns[] =
    "AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, AD_EMAIL, AD_URL";

} // namespace

TSubPhoneSQL::TSubPhoneSQL(TADOProviderType aProvider, int aNAKey)
    : TQVSubSQL(aProvider, QStringLiteral("select ") + QLatin1String(kSubPhoneColumns),
                ownAndCompanyRows(QLatin1String(kSubPhoneColumns), QStringLiteral("QV_PHONE"),
                                  QStringLiteral("PH_NA_KEY"), aNAKey),
                {}, QStringLiteral("order by PH_NA_KEY"))
{}

TSubAddrSQL::TSubAddrSQL(TADOProviderType aProvider, int aNAKey)
    : TQVSubSQL(aProvider, QStringLiteral("select ") + QLatin1String(kSubAddrColumns),
                ownAndCompanyRows(QLatin1String(kSubAddrColumns), QStringLiteral("QV_ADDRESS"),
                                  QStringLiteral("AD_NA_KEY"), aNAKey),
                {}, QStringLiteral("order by AD_NA_KEY"))
{}

TSubEmailSQL::TSubEmailSQL(const QString &aEmailDesc, TADOProviderType aProvider, int aADNAKey)
    : TQVSubSQL(aProvider, QStringLiteral("select AD_DESCRIPTION, AD_EMAIL"), QStringLiteral("from QV_NAME, QV_ADDRESS"),
                QStringLiteral("where (AD_NA_KEY = NA_KEY) and (NA_KEY = ") + num(aADNAKey) + QStringLiteral(")"),
                QStringLiteral("order by AD_DESCRIPTION"))
{
  Q_UNUSED(aEmailDesc);
}

// QV_PRIMARY names the contact's chosen address by its key; matching the owner as well keeps the
// result to this contact's own address.
TSubPrimEmailSQL::TSubPrimEmailSQL(TADOProviderType aProvider, int aNAKey)
    : TQVSubSQL(aProvider, QStringLiteral("select AD_DESCRIPTION, AD_EMAIL"),
                QStringLiteral("from QV_ADDRESS, QV_PRIMARY"),
                QStringLiteral("where PR_NA_KEY = AD_NA_KEY and AD_KEY = PR_AD_PH_KEY and PR_TYPE = 101 and "
                               "AD_NA_KEY = ") +
                    num(aNAKey),
                {})
{}

namespace {

void propertyParts(const QStringList &aKeys, const QString &aView, const QString &aData, const QString &aOwner,
                   int aOwnerKey, QString &aSelect, QString &aFrom, QString &aWhere)
{
  QStringList sel, from, where;
  for (const QString &k : TQVSQL::CheckedKeys(aKeys)) {
    const QString view = aView + k;
    sel << view + QLatin1Char('.') + aData + QStringLiteral(" AS PVDATA") + k;
    from << view;
    where << view + QLatin1Char('.') + aOwner + QStringLiteral(" = ") + num(aOwnerKey);
  }
  aSelect = QStringLiteral("select ") + sel.join(QStringLiteral(", "));
  aFrom = QStringLiteral("from ") + from.join(QStringLiteral(", "));
  aWhere = QStringLiteral("where ") + where.join(QStringLiteral(" and "));
}

// The base constructor wants the three parts as separate arguments, so each call builds them all
// and hands one back: 0 the select, 1 the from, anything else the where part.
QString propPart(int aPart, const QStringList &aKeys, const QString &aView, const QString &aData,
                 const QString &aOwner, int aOwnerKey)
{
  QString s, f, w;
  propertyParts(aKeys, aView, aData, aOwner, aOwnerKey, s, f, w);
  return aPart == 0 ? s : aPart == 1 ? f : w;
}

} // namespace

TPropertiesSQL::TPropertiesSQL(int aNAKey, const QStringList &aPIKeyList, TADOProviderType aProvider)
    : TQVSubSQL(aProvider,
                propPart(0, aPIKeyList, QStringLiteral("QV_PROPERTY_"), QStringLiteral("PV_DATA"),
                         QStringLiteral("PV_NA_KEY"), aNAKey),
                propPart(1, aPIKeyList, QStringLiteral("QV_PROPERTY_"), QStringLiteral("PV_DATA"),
                         QStringLiteral("PV_NA_KEY"), aNAKey),
                propPart(2, aPIKeyList, QStringLiteral("QV_PROPERTY_"), QStringLiteral("PV_DATA"),
                         QStringLiteral("PV_NA_KEY"), aNAKey),
                {})
{}

TOppPropertiesSQL::TOppPropertiesSQL(int aOOKey, const QStringList &aPIKeyList, TADOProviderType aProvider)
    : TQVSubSQL(aProvider,
                propPart(0, aPIKeyList, QStringLiteral("QV_OPP_PROPERTY_"), QStringLiteral("OPV_DATA"),
                         QStringLiteral("OPV_OO_KEY"), aOOKey),
                propPart(1, aPIKeyList, QStringLiteral("QV_OPP_PROPERTY_"), QStringLiteral("OPV_DATA"),
                         QStringLiteral("OPV_OO_KEY"), aOOKey),
                propPart(2, aPIKeyList, QStringLiteral("QV_OPP_PROPERTY_"), QStringLiteral("OPV_DATA"),
                         QStringLiteral("OPV_OO_KEY"), aOOKey),
                {})
{}

namespace {

// One of three places for the history limit; the provider's HistoryLimit decides which of them
// writes the number, so at most one does.
QString histSelect(TADOProviderType aProvider, int aN)
{
  return row(aProvider).Histories == HistoryLimit::Top ? QStringLiteral("SELECT TOP ") + num(aN) + QStringLiteral(" *")
                                                        : QStringLiteral("SELECT *");
}

QString histWhere(TADOProviderType aProvider, int aKey, int aN)
{
  QString w = QStringLiteral("WHERE OH_OO_KEY = ") + num(aKey) + QStringLiteral(" AND NO_KEY = OH_NO_KEY");
  if (row(aProvider).Histories == HistoryLimit::RowNum)
    w += QStringLiteral(" AND ROWNUM <= ") + num(aN);
  return w;
}

QString histOrder(TADOProviderType aProvider, int aN)
{
  QString o = QStringLiteral("ORDER BY OH_DATE DESC ");
  // LIMIT has to come last in a statement, so it travels at the end of the order-by part and is
  // missing from a text taken without it.
  if (row(aProvider).Histories == HistoryLimit::Limit)
    o += QStringLiteral(" LIMIT ") + num(aN);
  return o;
}

} // namespace

TOppHistoriesSQL::TOppHistoriesSQL(TADOProviderType aProvider, int aOOKey, int aNumOfHistories)
    : TQVSubSQL(aProvider, histSelect(aProvider, aNumOfHistories),
                QStringLiteral("FROM QV_OPPORTUNITY_HISTORY, QV_NOTE"), histWhere(aProvider, aOOKey, aNumOfHistories),
                histOrder(aProvider, aNumOfHistories))
{}

// ---------------------------------------------------------------------------
// Searches

TFindSQL::TFindSQL(const QString &aValue, TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                   const QStringList &acuGroupLDKeys)
    : TQVSQL(aProvider), fValue(aValue)
{
  fSecurity.Security = aSecurity;
  fSecurity.cuLDKey = acuLDKey;
  fSecurity.cuGroupLDKeys = acuGroupLDKeys;
}

// The condition comes from the subclass, which also puts in the join to the phone or address table
// where it needs one. It is never blank, so the security condition can follow with its AND.
QString TFindSQL::GetWhereValue()
{
  QString where = QStringLiteral("where ") + Condition();
  if (fSecurity.Security)
    AddSecurityToWhere(fProviderType, where, QStringLiteral("NA_KEY"), fSecurity.LDKeyList());
  return where;
}

// Chooses the search by kind; sqEMail and any value outside the list give the e-mail search, so
// the result is never null. The caller owns it.
std::unique_ptr<TFindSQL> TFindSQL::Make(TSearchQuery aKind, const QString &aValue, TADOProviderType aProvider,
                                         bool aSecurity, const QString &acuLDKey,
                                         const QStringList &acuGroupLDKeys)
{
  switch (aKind) {
  case sqDisplayName:
    return std::make_unique<TFindDisplayNameSQL>(aValue, aProvider, aSecurity, acuLDKey, acuGroupLDKeys);
  case sqGenerational:
    return std::make_unique<TFindGenerationalSQL>(aValue, aProvider, aSecurity, acuLDKey, acuGroupLDKeys);
  case sqAddress:
    return std::make_unique<TFindAddressSQL>(aValue, aProvider, aSecurity, acuLDKey, acuGroupLDKeys);
  case sqPhone:
    return std::make_unique<TFindPhoneSQL>(aValue, aProvider, aSecurity, acuLDKey, acuGroupLDKeys);
  case sqEMail:
    break;
  }
  return std::make_unique<TFindEmailSQL>(aValue, aProvider, aSecurity, acuLDKey, acuGroupLDKeys);
}

QString TFindDisplayNameSQL::Condition()
{
  return QStringLiteral("NA_DISPLAYNAME = ") + SQLQuotedStr(fValue) + ExactCollate(fProviderType);
}

QString TFindGenerationalSQL::Condition()
{
  return QStringLiteral("NA_GENERATION = ") + SQLQuotedStr(fValue) + ExactCollate(fProviderType);
}

QString TFindPhoneSQL::Condition()
{
  return QStringLiteral("PH_NA_KEY = NA_KEY and ") + kCRLF + QStringLiteral("PH_PHONE = ") + SQLQuotedStr(fValue) +
         ExactCollate(fProviderType);
}

QString TFindEmailSQL::Condition()
{
  // With fBindValue the text holds a "?" instead of the value, and whoever runs the statement has
  // to bind fValue. The engine upper-cases the bound value just as it does the column, so both
  // forms find the same rows.
  if (fBindValue)
    return QStringLiteral("AD_NA_KEY = NA_KEY and ") + kCRLF + QLatin1Char(' ') +
           UpperText(fProviderType, QStringLiteral("AD_EMAIL")) + QStringLiteral(" = ") +
           UpperText(fProviderType, QStringLiteral("?")) + ExactCollate(fProviderType);
  return QStringLiteral("AD_NA_KEY = NA_KEY and ") + kCRLF + QLatin1Char(' ') +
         CaseFreeCompare(fProviderType, QStringLiteral("AD_EMAIL"), QStringLiteral("="), fValue);
}

QString TFindAddressSQL::Condition()
{
  return QStringLiteral("AD_NA_KEY = NA_KEY and ") + kCRLF + QStringLiteral("1 = 0");
}

// Nothing in this statement differs by engine, so the base gets ptUnknownProvider.
TFindCompanyMembersSQL::TFindCompanyMembersSQL(int aCompanyNaKey, TQVContactType aConType)
    : TQVSQL(ptUnknownProvider), fCompanyNaKey(aCompanyNaKey), fConType(aConType)
{}

QString TFindCompanyMembersSQL::GetSelectValue()
{
  return QStringLiteral("select NA_KEY, NA_SALUTATION, NA_FNAME, NA_MNAME, NA_LNAME, NA_GENERATION, NA_GENDER, "
                        "NA_DISPLAYNAME, NA_CREATION_DATE");
}

// The link row holds the company in NL_NA_KEY and the member in NL_NA_SUB_KEY; swapping them would
// list the companies of a contact.
QString TFindCompanyMembersSQL::GetWhereValue()
{
  return QStringLiteral("where NL_NA_SUB_KEY = NA_KEY and NL_NA_KEY = ") + num(fCompanyNaKey) +
         QStringLiteral(" and NA_CONTYPE = ") + num(int(fConType));
}

TGWMsgIDSQL::TGWMsgIDSQL(const QString &aGWMsgID, TADOProviderType aProvider, const QString &aHistoryTable,
                         const QString &aMsgInfoField, bool aSecurity, const QString &acuLDKey,
                         const QStringList &acuGroupLDKeys)
    : TQVSQL(aProvider), fGWMsgID(aGWMsgID), fHistoryTable(aHistoryTable), fMsgInfoField(aMsgInfoField)
{
  fSecurity.Security = aSecurity;
  fSecurity.cuLDKey = acuLDKey;
  fSecurity.cuGroupLDKeys = acuGroupLDKeys;
  // Table and column names cannot be quoted like values, so both have to pass as plain names. When
  // one fails, the three parts switch together to "select count(*) ... from QV_HISTORY where 1 =
  // 0": the statement still runs and counts 0, and the reason is in fErrors.
  fNamesValid = QVIsSQLName(aHistoryTable) && QVIsSQLName(aMsgInfoField);
  if (!fNamesValid)
    AddError(tr("\"%1\" or \"%2\" is no table or column name.").arg(aHistoryTable, aMsgInfoField));
}

QString TGWMsgIDSQL::GetSelectValue()
{
  const QString col = fNamesValid ? fMsgInfoField : QStringLiteral("*");
  return QStringLiteral("select count(") + col + QStringLiteral(") as ") + fCountColName;
}

QString TGWMsgIDSQL::GetFromValue()
{
  return QStringLiteral("from ") + (fNamesValid ? fHistoryTable : QStringLiteral("QV_HISTORY"));
}

QString TGWMsgIDSQL::GetWhereValue()
{
  if (!fNamesValid)
    return QStringLiteral("where 1 = 0");
  // With fBindValue the message id is a "?" that the caller has to bind; otherwise it is written
  // as a quoted literal.
  QString where = QStringLiteral("where ") + fMsgInfoField + QStringLiteral(" = ") +
                  (fBindValue ? QStringLiteral("?") : SQLQuotedStr(fGWMsgID));
  if (fSecurity.Security && fHistoryTable.compare(QLatin1String("QV_HISTORY"), Qt::CaseInsensitive) == 0)
    AddSecurityToWhere(fProviderType, where, QStringLiteral("HI_NA_KEY"), fSecurity.LDKeyList());
  return where;
}

// ---------------------------------------------------------------------------
// Phone/address filter

void TPhoneAddrSQL::SQLGenerate(TADOProviderType aProvider, const QString &aTableName, const QString &aFieldName,
                                const QString &aOperator, const QString &aValue, QString &aFrom, QString &aWhere)
{
  // Appends one row of the phone and address filter to both texts. What is added begins with AND,
  // so aWhere must already hold a condition. An empty value or an unfit name leaves both texts
  // untouched.
  if (aValue.isEmpty() || !QVIsSQLName(aTableName) || !QVIsSQLName(aFieldName))
    return;
  // The join is written together with the table, once. A second row on the same table adds only
  // its condition, so both are tested on the same address or phone row.
  if (!aFrom.contains(aTableName)) {
    aFrom += QStringLiteral(", ") + aTableName;
    if (aTableName == QLatin1String("QV_ADDRESS"))
      aWhere += QStringLiteral(" AND CO_KEY = AD_NA_KEY") + kCRLF;
    else if (aTableName == QLatin1String("QV_PHONE"))
      aWhere += QStringLiteral(" AND CO_KEY = PH_NA_KEY") + kCRLF;
  }
  const QString f = aFieldName;
  const QString v = SQLQuotedStr(aValue);
  // The typed text is matched as it stands: "%" and "_" are no wildcards.
  const QString pattern = TQVSQL::LikePattern(aValue, false);
  auto add = [&](const QString &aCondition) { aWhere += QStringLiteral(" AND ") + aCondition + kCRLF; };
  if (aOperator == QLatin1String("=")) {
    add(TQVSQL::CaseFreeCompare(aProvider, f, QStringLiteral("="), aValue));
  } else if (aOperator == QLatin1String("<>")) {
    add(TQVSQL::CaseFreeCompare(aProvider, f, aProvider == ptOracle ? QStringLiteral("!=") : QStringLiteral("<>"),
                                aValue));
  } else if (aOperator == QLatin1String("<") || aOperator == QLatin1String(">") || aOperator == QLatin1String("<=") ||
             aOperator == QLatin1String(">=")) {
    // Less-than and greater-than compare the column as stored, without upper(), so letter case
    // counts here as the engine's own order has it.
    aWhere += QStringLiteral(" AND ") + f + QLatin1Char(' ') + aOperator + QLatin1Char(' ') + v + kCRLF;
  } else if (aOperator == QLatin1String("[]")) {
    // "[]" means contains and "|--" begins with. The "%" signs are added after the typed text was
    // escaped, so they alone act as wildcards: Sm gives %Sm% here and Sm% below.
    add(TQVSQL::CaseFreeLike(aProvider, f, QLatin1Char('%') + pattern + QLatin1Char('%')));
  } else if (aOperator == QLatin1String("|--")) {
    add(TQVSQL::CaseFreeLike(aProvider, f, pattern + QLatin1Char('%')));
  }
}

// ---------------------------------------------------------------------------
// Advanced filter

namespace {

// Asks for a whole name followed by a comma, a blank or the end. A plain search would find
// QV_PROPERTY_1 inside QV_PROPERTY_12 and leave out a view the condition needs.
bool tableInFrom(const QString &aFrom, const QString &aTable)
{
  const QRegularExpression re(QStringLiteral("\\b") + QRegularExpression::escape(aTable) +
                              QStringLiteral("(,| |$)"));
  return re.match(aFrom).hasMatch();
}

// Looks at the part behind the last dot, so a qualified column is recognized too. likeCond
// compares these columns as stored, without upper().
bool isMemoColumn(const QString &aField)
{
  const QString bare = aField.section(QLatin1Char('.'), -1);
  static const QStringList memos = {QStringLiteral("NO_NOTE"), QStringLiteral("OE_MEMO"), QStringLiteral("EV_MEMO"),
                                    QStringLiteral("NA_COMMENTS"), QStringLiteral("CO_COMMENTS")};
  return memos.contains(bare, Qt::CaseInsensitive);
}

// Reads the locale-free form first and takes a comma for the decimal point only when that fails:
// "12,5" gives 12.5, but "1,000" gives 1, which is why typed numbers go through readTypedNumber
// first. Infinity and not-a-number are refused; aValue is of use only when the result is true.
bool readNumber(const QString &aText, double &aValue)
{
  bool ok = false;
  aValue = aText.trimmed().toDouble(&ok);
  if (!ok) {
    // The locale's decimal comma of older saved data.
    QString t = aText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    aValue = t.toDouble(&ok);
  }
  return ok && std::isfinite(aValue);
}

// A number the user typed: in the user's locale first, group separators
// allowed ("1,000" is a thousand in en_US, "1.000" in de_DE), then in the
// locale-free form generated values use, then as readNumber does.
bool readTypedNumber(const QString &aText, double &aValue)
{
  bool ok = false;
  const QString text = aText.trimmed();
  aValue = QLocale().toDouble(text, &ok);
  if (!ok)
    aValue = QLocale::c().toDouble(text, &ok);
  if (ok && std::isfinite(aValue))
    return true;
  return readNumber(aText, aValue);
}

// The "x" is deliberately no number: tokenCondition cannot read it and the condition matches no
// row. "3.5" and an empty text give it as well.
QString wholeNumberText(const QString &aText)
{
  bool ok = false;
  const int v = aText.trimmed().toInt(&ok);
  return ok ? num(v) : QStringLiteral("x");
}

} // namespace

// Writes a value as a literal of the field's type. A number or date that cannot be read becomes 0
// instead of breaking the statement. Numbers are read as typed, in the user's locale; dates are
// numbers of days in the locale-free form. aUpper matters for text only.
QString TAdvFilterSQL::Literal(TADOProviderType aProvider, const QString &aValue, TAdvFilterFieldType aType,
                               bool aUpper)
{
  switch (aType) {
  case afftNumber: {
    double v = 0;
    if (!readTypedNumber(aValue, v))
      v = 0;
    return QString::number(v, 'g', 15);
  }
  case afftDate: {
    double v = 0;
    if (!readNumber(aValue, v))
      v = 0;
    return SQLDateTimeLiteral(aProvider, v);
  }
  case afftString:
    break;
  }
  return aUpper ? TQVSQL::CaseFreeText(aProvider, aValue) : SQLQuotedStr(aValue);
}

bool TAdvFilterSQL::SQLGenerate(TADOProviderType aProvider, const QString &aTableName, const QString &aFieldName,
                                const QString &aOperator, const QString &aValue1, const QString &aValue2,
                                TAdvFilterFieldType aFieldType, QString &aFrom, QString &aWhere, bool aIncludePercent,
                                bool aPanelWildcards)
{
  // The names go into the statement unquoted, so unfit ones end the call before either text is
  // changed. False means that no condition was added.
  if (!QVIsSQLName(aTableName) || !QVIsSQLName(aFieldName))
    return false;
  const QString &op = aOperator;
  // 1. Range guard.
  if (op == QLatin1String("is between date (...)") || op == QLatin1String("<-->")) {
    // A range with a missing end, an unreadable end or its ends reversed adds a condition that is
    // always true and no join. The row then filters nothing, but an AND or OR the caller writes
    // around it still has something to stand beside.
    double a = 0, b = 0;
    const bool ok = !aValue1.isEmpty() && !aValue2.isEmpty() && readNumber(aValue1, a) && readNumber(aValue2, b);
    if (!(ok && a <= b)) {
      aWhere += QStringLiteral(" 1=1 ");
      return true;
    }
  }
  // 2.
  if (aValue1.isEmpty() && op != QLatin1String("is blank ()"))
    return false;

  // 3. Joins.
  const QString t = aTableName;
  // Gathers the joins of a table that is new to the from part; a table already there was joined by
  // an earlier row and gets none again.
  QStringList joins;
  auto inFrom = [&aFrom](const QString &aT) { return tableInFrom(aFrom, aT); };
  // Opportunity details reach the contact only through QV_OPPORTUNITIES. The check lets several
  // filter rows share one copy of that table and its join.
  auto oppJoin = [&]() {
    if (!inFrom(QStringLiteral("QV_OPPORTUNITIES"))) {
      aFrom += QStringLiteral(", QV_OPPORTUNITIES");
      joins << QStringLiteral("CO_KEY = OO_NA_KEY");
    }
  };
  if (!inFrom(t)) {
    // These tables do not get the plain ", table" form. Address, phone and status are added by
    // their own branches below with a join that fits; the groups are read only inside the subquery
    // of a membership test.
    static const QStringList notAdded = {QStringLiteral("QV_GROUPS"), QStringLiteral("QV_ADDRESS"),
                                         QStringLiteral("QV_PHONE"), QStringLiteral("QV_OPPORTUNITY_STATUS")};
    if (!notAdded.contains(t))
      aFrom += QStringLiteral(", ") + t;
    if (t == QLatin1String("QV_ADDRESS") || t == QLatin1String("QV_PHONE")) {
      const QString owner = t == QLatin1String("QV_ADDRESS") ? QStringLiteral("AD_NA_KEY") : QStringLiteral("PH_NA_KEY");
      const int at = aFrom.indexOf(QLatin1String("QV_CONTACT"));
      // A contact without any address or phone row also counts as blank. The left join keeps it,
      // with nulls that pass "is null"; a join through the where part would drop it.
      if (op == QLatin1String("is blank ()") && at >= 0) {
        // The join goes directly behind QV_CONTACT, because its condition names CO_KEY and it must
        // not attach to a later table of the list.
        const int cut = at + int(QLatin1String("QV_CONTACT").size());
        aFrom.insert(cut, QStringLiteral(" left join ") + t + QStringLiteral(" on CO_KEY = ") + owner);
      } else {
        aFrom += QStringLiteral(", ") + t;
        joins << QStringLiteral("CO_KEY = ") + owner;
      }
    } else if (t == QLatin1String("QV_EVENT")) {
      aFrom += QStringLiteral(", QV_NAME_EVENT");
      joins << QStringLiteral("CO_KEY = NE_NA_KEY AND NE_EV_KEY = EV_KEY");
    } else if (t == QLatin1String("QV_HISTORY")) {
      joins << QStringLiteral("CO_KEY = HI_NA_KEY");
    } else if (t == QLatin1String("QV_NOTE")) {
      // A note belongs to a contact only by way of the history, so the history is brought in too,
      // unless an earlier row has it already.
      if (!inFrom(QStringLiteral("QV_HISTORY"))) {
        aFrom += QStringLiteral(", QV_HISTORY");
        joins << QStringLiteral("CO_KEY = HI_NA_KEY");
      }
      joins << QStringLiteral("HI_NO_KEY = NO_KEY");
    } else if (t.contains(QLatin1String("QV_OPP_PROPERTY_"))) {
      oppJoin();
      joins << t + QStringLiteral(".OPV_OO_KEY = OO_KEY");
    } else if (t.contains(QLatin1String("QV_PROPERTY_"))) {
      joins << t + QStringLiteral(".PV_NA_KEY = CO_KEY");
    } else if (t == QLatin1String("QV_CONTACT")) {
      joins << QStringLiteral("CO_KEY = CO_KEY");
    } else if (t == QLatin1String("QV_OPPORTUNITIES")) {
      joins << QStringLiteral("CO_KEY = OO_NA_KEY");
    } else if (t == QLatin1String("QV_OPPORTUNITY_STATUS")) {
      oppJoin();
      aFrom += QStringLiteral(", QV_OPPORTUNITY_STATUS left join QV_OPPORTUNITY_RULES on OS_KEY = OR_OS_KEY");
      joins << QStringLiteral("OO_OS_KEY = OS_KEY");
    } else if (t == QLatin1String("QV_OPPORTUNITY_TEMPLATE")) {
      oppJoin();
      joins << QStringLiteral("OO_OT_KEY = OT_KEY");
      // A template without its type, or a type without its template, would have no path or only
      // half of one to the select's tables, so this branch and the next each bring in the other
      // one.
      if (!inFrom(QStringLiteral("QV_OPPORTUNITY_TYPE"))) {
        aFrom += QStringLiteral(", QV_OPPORTUNITY_TYPE");
        joins << QStringLiteral("OY_KEY = OT_OY_KEY");
      }
    } else if (t == QLatin1String("QV_OPPORTUNITY_TYPE")) {
      oppJoin();
      if (!inFrom(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"))) {
        aFrom += QStringLiteral(", QV_OPPORTUNITY_TEMPLATE");
        joins << QStringLiteral("OO_OT_KEY = OT_KEY");
      }
      joins << QStringLiteral("OT_OY_KEY = OY_KEY");
    } else if (t == QLatin1String("QV_OPPORTUNITY_HISTORY")) {
      oppJoin();
      joins << QStringLiteral("OH_OO_KEY = OO_KEY");
      // The text of an opportunity's history entry lies in QV_NOTE; only a filter on that text
      // pays for the extra table.
      if (aFieldName == QLatin1String("NO_NOTE")) {
        aFrom += QStringLiteral(", QV_NOTE");
        joins << QStringLiteral("OH_NO_KEY = NO_KEY");
      }
    } else if (t == QLatin1String("QV_OPPORTUNITY_EVENT")) {
      oppJoin();
      joins << QStringLiteral("OE_OO_KEY = OO_KEY");
    }
  }
  // Each join goes in front with its own AND behind it: joins A and B before an empty aWhere give
  // "B AND A AND ", and the condition appended at the end completes it. The order of the joins is
  // turned round, which means nothing to the result.
  for (const QString &j : joins)
    aWhere.prepend(j + QStringLiteral(" AND ") + kCRLF);

  // 4.
  QString f = aFieldName;
  // The property views share their column names, so with two of them in one statement a bare
  // PV_DATA would be ambiguous; it becomes QV_PROPERTY_5.PV_DATA.
  if (t.contains(QLatin1String("QV_PROPERTY_")) || t.contains(QLatin1String("QV_OPP_PROPERTY_")))
    f = t + QLatin1Char('.') + aFieldName;

  // 5. The condition.
  const bool access = !row(aProvider).UpperCompare;
  auto L = [&](const QString &aValue, bool aUpper = true) { return Literal(aProvider, aValue, aFieldType, aUpper); };
  auto endOfDay = [&](const QString &aValue) {
    // Moves a date to the end of its day: 45000 becomes "45000.9999999". Seven decimals are just
    // enough to hold the added part, and the locale-free form is what readNumber expects when
    // Literal reads it back.
    double v = 0;
    if (!readNumber(aValue, v))
      v = 0;
    return QString::number(v + 0.9999999, 'f', 7);
  };
  // The typed text is matched as it stands; only the search panel's own
  // wildcards "*" and "?" stand for any text and any one character.
  auto likeCond = [&](bool aNot, const QString &aValue, bool aPercentAround, bool aPercentAfter) {
    // Escaping comes before the surrounding "%" are added: a search for 50% gives %50!%%, where
    // only the outer signs are wildcards. The other way round they would be escaped as well.
    QString pattern = TQVSQL::LikePattern(aValue, aPanelWildcards);
    if (aPercentAround)
      pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    else if (aPercentAfter)
      pattern += QLatin1Char('%');
    if (isMemoColumn(f))
      return QLatin1Char(' ') + f + (aNot ? QStringLiteral(" not like ") : QStringLiteral(" like ")) +
             SQLQuotedStr(pattern) + TQVSQL::LikeEscapeClause();
    return QLatin1Char(' ') + TQVSQL::CaseFreeLike(aProvider, f, pattern, aNot);
  };
  auto groupTest = [&]() {
    // The group is given by key or by name. A key that is no whole number becomes -1, so the
    // statement stays valid; a name is compared without regard to case.
    if (aFieldName == QLatin1String("GR_KEY")) {
      bool ok = false;
      const int key = aValue1.trimmed().toInt(&ok);
      return QStringLiteral(" GR_KEY = ") + num(ok ? key : -1);
    }
    return QLatin1Char(' ') + TQVSQL::CaseFreeCompare(aProvider, QStringLiteral("GR_DESCRIPTION"), QStringLiteral("="),
                                                      aValue1);
  };
  // Writes a token instead of dates, so that a stored filter means "the last 7 days" on the day it
  // runs. Amount 7 and unit 0 give |#|column|ctfi_DateBefore|7|0|$|, which
  // CheckAndChangeReplacedDates later turns into a condition. The field order is the one
  // tokenCondition reads.
  auto relative = [&](const QString &aCmp) {
    return QStringLiteral(" |#|") + f + QLatin1Char('|') + aCmp + QLatin1Char('|') + wholeNumberText(aValue1) +
           QLatin1Char('|') + wholeNumberText(aValue2) + QStringLiteral("|$|");
  };

  QString cond;
  if (op == QLatin1String("is blank ()")) {
    cond = QStringLiteral(" (") + f + QStringLiteral(" is null or ") + f + QStringLiteral(" like '')");
  } else if (op == QLatin1String("is equal to =") || op == QLatin1String("is not equal to <>")) {
    const QString o = op == QLatin1String("is equal to =") ? QStringLiteral(" = ") : QStringLiteral(" <> ");
    if (aFieldType == afftString)
      cond = QLatin1Char(' ') + TQVSQL::CaseFreeCompare(aProvider, f, o.trimmed(), aValue1);
    else if (access || aFieldType == afftNumber)
      cond = QLatin1Char(' ') + f + o + L(aValue1);
  } else if (op == QLatin1String("is on date =")) {
    // A stored time makes "=" miss the day, so the test runs from the start of the day to just
    // before the next: from 45000 to 45000.9999999. "Before or on" and "between" stretch their
    // upper end the same way.
    cond = QLatin1Char(' ') + f + QStringLiteral(" between ") + L(aValue1) + QStringLiteral(" and ") +
           L(endOfDay(aValue1));
  } else if (op == QLatin1String("is less than <") || op == QLatin1String("is before date <")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" < ") + L(aValue1);
  } else if (op == QLatin1String("is less than or equal to <=")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" <= ") + L(aValue1);
  } else if (op == QLatin1String("is before or on date <=")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" <= ") + L(endOfDay(aValue1));
  } else if (op == QLatin1String("is greater than >") || op == QLatin1String("is after date >")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" > ") + L(aValue1);
  } else if (op == QLatin1String("is greater than or equal to >=") || op == QLatin1String("is on or after date >=")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" >= ") + L(aValue1);
  } else if (op == QLatin1String("contains []")) {
    // With aIncludePercent false the pattern is matched without surrounding "%", so the value must
    // fit the whole column, apart from wildcards of its own.
    cond = likeCond(false, aValue1, aIncludePercent, false);
  } else if (op == QLatin1String("does not contain [x]")) {
    cond = likeCond(true, aValue1, aIncludePercent, false);
  } else if (op == QLatin1String("begins with |--")) {
    cond = likeCond(false, aValue1, false, true);
  } else if (op == QLatin1String("is between date (...)")) {
    cond = QLatin1Char(' ') + f + QStringLiteral(" between ") + L(aValue1) + QStringLiteral(" and ") +
           L(endOfDay(aValue2));
  } else if (op == QLatin1String("is equal to date =")) {
    // From here on the two values are no dates: aValue1 is the amount and aValue2 the number of
    // the unit, as relativeDates counts them.
    cond = relative(QStringLiteral("ctfi_DateEqual"));
  } else if (op == QLatin1String("is before <")) {
    cond = relative(QStringLiteral("ctfi_DateBefore"));
  } else if (op == QLatin1String("is before or on <=")) {
    cond = relative(QStringLiteral("ctfi_DateBeforeOn"));
  } else if (op == QLatin1String("is after >")) {
    cond = relative(QStringLiteral("ctfi_DateAfter"));
  } else if (op == QLatin1String("is on or after >=")) {
    cond = relative(QStringLiteral("ctfi_DateOnAfter"));
  } else if (op == QLatin1String("is within <-->")) {
    cond = relative(QStringLiteral("ctfi_DateBetween"));
  } else if (op == QLatin1String("Member of (member)")) {
    // MembersByGroupRows searches for this very wording. Change it there too, or the faster form
    // is silently lost.
    cond = QStringLiteral(" CO_KEY in (select CO_KEY from QV_CONTACT, QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = "
                          "GR_KEY AND CO_KEY = VZ_NA_KEY AND ") +
           groupTest() + QLatin1Char(')');
  } else if (op == QLatin1String("Not Member of (not member)")) {
    cond = QStringLiteral(" CO_KEY not in ( select VZ_NA_KEY from QV_GROUPS, QV_GROUP_NAME where VZ_GR_KEY = GR_KEY "
                          "and ") +
           groupTest() + QLatin1Char(')') + kCRLF;
  }
  // Only the condition is appended, without an AND in front, so linking it to what aWhere held
  // before is the caller's part. An operator without a branch above leaves cond empty and the
  // result false.
  aWhere += cond;
  return !cond.isEmpty();
}
