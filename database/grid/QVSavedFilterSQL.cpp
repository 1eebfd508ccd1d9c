/*
 * Turns a saved filter into the FROM and WHERE text that a contact query is built around. SQLText
 * picks the path by filter type: phone/address data and advanced criteria are parsed and rebuilt
 * as SQL, while a saved quick filter already holds SQL and is only checked word by word before it
 * is passed on. The rebuilding paths start from QV_CONTACT and hand one FROM and one WHERE string
 * through every row, so that each row can add its joins and its condition. An advanced filter is
 * read line by line, and each line's option decides whether a further line is read at all. When
 * stored data cannot be read the functions return false, and SQLText then leaves an empty text and
 * an error message.
 */
#include "QVSavedFilterSQL.h"

#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVAdvFilterItems.h"
#include "QVSQL.h"
#include "internal/QVCommaText_p.h"

#include <QRegularExpression>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// ---------------------------------------------------------------------------
// Phone/address filter

struct PhoneAddrField
{
  const char *Table;
  const char *Column;
};

// The position is the storage format: entry i belongs to item i + 1 of the stored list, so a
// reordered or inserted entry would make existing filters search other columns.
constexpr PhoneAddrField kPhoneAddrFields[] = {
    {"QV_PHONE", "PH_DESCRIPTION"}, {"QV_PHONE", "PH_COUNTRYCODE"}, {"QV_PHONE", "PH_AREACODE"},
    {"QV_PHONE", "PH_PHONE"},       {"QV_PHONE", "PH_EXTENSION"},   {"QV_ADDRESS", "AD_DESCRIPTION"},
    {"QV_ADDRESS", "AD_ADDR"},      {"QV_ADDRESS", "AD_CITY"},      {"QV_ADDRESS", "AD_STATE"},
    {"QV_ADDRESS", "AD_ZIP"},       {"QV_ADDRESS", "AD_COUNTRY"},   {"QV_ADDRESS", "AD_EMAIL"},
    {"QV_ADDRESS", "AD_URL"},
};

// Saved filters store the index into this list, not the operator itself, so the order must stay.
// PhoneAddrSQLText checks the index against the fixed count of 9.
const char *const kPhoneAddrOperators[] = {"=", "<>", "<", "<=", ">", ">=", "[]", "[x]", "|--"};

// ---------------------------------------------------------------------------
// Advanced filter

using Kind = TQVAdvItemKind;

// The match is exact, including letter case; a text not in the list gives -1, which callers must
// expect.
int indexIn(const QStringList &aList, const QString &aText)
{
  return int(aList.indexOf(aText));
}

// The two values the builder gets for a date row, by operator index.
bool dateValues(const QStringList &aItems, int aOpIndex, QString &aV1, QString &aV2)
{
  if (aOpIndex < 0)
    return false;
  // Operators 0 to 5 take item 6 as the first value and the position of the period name in
  // Periods() as the second, so the third period is passed as "2". Operators 6 to 11 take items 7
  // and 8 as they are.
  if (aOpIndex <= 5) {
    aV1 = aItems.at(6);
    aV2 = QString::number(indexIn(QVAdvFilterItems::Periods(), aItems.at(4)));
  } else if (aOpIndex <= 11) {
    aV1 = aItems.at(7);
    aV2 = aItems.at(8);
  }
  // Operators past 11 need no value: both strings stay as the caller passed them, which is empty
  // in criterion.
  return true;
}

// One criterion line's condition appended to aWhere; false when the line
// cannot be read.
bool criterion(const QStringList &aItems, TADOProviderType aProvider, TQVPropertyManager *aPropMan, QString &aFrom,
               QString &aWhere, int &aLineOption, QString &aError, const TQVSavedFilterSQL::TGroupKeyOf &aGroupKey)
{
  // The at() calls need all ten items, which AdvancedLineSQL checks first. Index 0 of the contact
  // kinds sets no restriction; a higher index is itself the CO_CONTYPE value compared below.
  const int kindIndex = indexIn(QVAdvFilterItems::ContactKindKeys(), aItems.at(0));
  const QString op = aItems.at(3);
  // And, Or, NewGroup, End as 0 to 3.
  aLineOption = QStringList{QStringLiteral("clot_And"), QStringLiteral("clot_Or"), QStringLiteral("clot_NewGroup"),
                            QStringLiteral("clot_End")}
                    .indexOf(aItems.at(9));
  if (kindIndex < 0 || op.isEmpty() || aLineOption < 0)
    return false;
  // Each row gets its own parentheses, so an OR to the next row cannot split the contact type from
  // the row's condition.
  aWhere += QStringLiteral(" (");
  if (kindIndex >= 1)
    aWhere += QStringLiteral(" CO_CONTYPE = ") + QString::number(kindIndex) + QStringLiteral(" AND ") + kCRLF;
  // Taken after the contact type part, so that an unchanged length later shows that the row added
  // no condition of its own.
  const int before = aWhere.size();
  QString table, column, v1, v2;
  TAdvFilterFieldType type = afftString;
  bool call = true;
  // Item 1 is either the key of a built-in field or, when ByKey does not know it, the number of a
  // property tab, with the property's own number in item 2.
  if (const TQVAdvFilterItem *item = QVAdvFilterItems::ByKey(aItems.at(1))) {
    table = QLatin1String(item->Table);
    column = QLatin1String(item->Column);
    switch (item->Kind) {
    case Kind::Text:
    case Kind::TextBlank:
      v1 = aItems.at(5);
      break;
    case Kind::Number:
      v1 = aItems.at(5);
      type = afftNumber;
      break;
    case Kind::Group:
    case Kind::OppTemplate:
    case Kind::OppType:
    case Kind::OppStatus:
      v1 = aItems.at(4);
      // With a key lookup at hand the group is compared by GR_KEY instead of its description: a
      // group name for which the lookup gives 12 becomes the value "12".
      if (aGroupKey && column == QLatin1String("GR_DESCRIPTION")) {
        column = QStringLiteral("GR_KEY");
        v1 = QString::number(aGroupKey(v1));
      }
      break;
    case Kind::HistoryKind: {
      v1 = QString::number(QVAdvFilterItems::HistoryType(indexIn(QVAdvFilterItems::HistoryKinds(), aItems.at(4))));
      type = afftNumber;
      break;
    }
    case Kind::EventKind: {
      v1 = QString::number(QVAdvFilterItems::EventType(indexIn(QVAdvFilterItems::EventKinds(), aItems.at(4))));
      type = afftNumber;
      break;
    }
    case Kind::Date:
    case Kind::DateBlank:
      type = afftDate;
      call = dateValues(aItems, indexIn(QVAdvFilterItems::DateOperatorsWithBlank(), op), v1, v2);
      break;
    }
  } else {
    bool okTab = false, okDef = false;
    const int tabKey = aItems.at(1).toInt(&okTab);
    const int defKey = aItems.at(2).toInt(&okDef);
    // A missing property manager counts as a missing property, so such a row fails too.
    TQVTab *tab = okTab && aPropMan ? aPropMan->TabByKey(tabKey) : nullptr;
    TQVPropDef *def = okDef && aPropMan ? aPropMan->PropDefByKey(defKey) : nullptr;
    // A row whose property is gone would add no condition and so match
    // every contact; a mass mail would then go to everyone.
    if (!tab || !def) {
      aError = TQVSavedFilterSQL::tr("It searches a property that no longer exists.");
      return false;
    } else {
      // Opportunity properties have tables and data columns of their own. The property key is part
      // of the table name: key 15 gives QV_PROPERTY_15 or QV_OPP_PROPERTY_15.
      const bool opp = tab->TabType() == 4;
      table = (opp ? QStringLiteral("QV_OPP_PROPERTY_") : QStringLiteral("QV_PROPERTY_")) + QString::number(defKey);
      column = opp ? QStringLiteral("OPV_DATA") : QStringLiteral("PV_DATA");
      const int view = def->View();
      const bool dropDown = view == 21 || view == 22;
      // The property's type and view decide which item holds the value, the chosen entry (4) or
      // the typed text (5), and how it is compared. Combinations not handled here clear call, and
      // the row ends up as 1=1.
      switch (def->PropType()) {
      case ptString:
        v1 = dropDown ? aItems.at(4) : aItems.at(5);
        call = view == 1 || dropDown;
        break;
      case ptInteger:
      case ptFloat:
        if (view == 1) {
          v1 = aItems.at(5);
          type = afftNumber;
        } else if (view == 3 || view == 31 || view == 32) {
          v1 = aItems.at(5);
        } else if (dropDown) {
          v1 = aItems.at(4);
          type = afftNumber;
        } else {
          call = false;
        }
        break;
      case ptDate:
        type = afftDate;
        call = dateValues(aItems, indexIn(QVAdvFilterItems::DateOperatorsWithBlank(), op), v1, v2);
        break;
      default:
        call = false;
        break;
      }
    }
  }
  // The result is not needed: the check below goes by the text in aWhere. Joins may have been
  // added to aFrom even when no condition was.
  if (call)
    TAdvFilterSQL::SQLGenerate(aProvider, table, column, op, v1, v2, type, aFrom, aWhere, true);
  // A row that adds no condition of its own matches everything, as the
  // editor's empty rows do; the text stays a valid condition.
  if (aWhere.size() == before || aWhere.endsWith(QLatin1String(" (")) ||
      aWhere.endsWith(QLatin1String(" AND ") + kCRLF))
    aWhere += QStringLiteral("1=1");
  aWhere += QStringLiteral(")");
  // Indexed by the line option. AdvancedSQLText opens two parentheses at the start: a new group
  // closes the inner one, and the end closes both.
  static const char *const endings[] = {" AND ", " OR ", " )", " ))"};
  aWhere += QLatin1String(endings[aLineOption]) + kCRLF;
  return true;
}

} // namespace

// The data is a list of 14 items: the contact type to apply to (0 to 2, 0 for no restriction),
// then one "operator|#|value" item for each field. For example, "0|#|Paris" at the city's position
// asks for AD_CITY = Paris. A single unreadable item rejects the whole filter, and aSQLText is
// then left untouched.
bool TQVSavedFilterSQL::PhoneAddrSQLText(const QString &aSQLData, TADOProviderType aProvider, QString &aSQLText)
{
  const QStringList items = QVCommaText::Split(aSQLData);
  if (items.size() != 14)
    return false;
  bool ok = false;
  const int applyTo = items.at(0).toInt(&ok);
  if (!ok || applyTo < 0 || applyTo > 2)
    return false;
  QString from = QStringLiteral("from QV_CONTACT");
  // The condition 1=1 keeps the clause valid when no field is filled in, and gives the contact
  // type's AND something to follow.
  QString where = QStringLiteral("where 1=1 ");
  for (int i = 0; i < 13; ++i) {
    const QString item = items.at(i + 1);
    const int sep = item.indexOf(QLatin1String("|#|"));
    if (sep < 0)
      return false;
    const int opIndex = item.left(sep).toInt(&ok);
    if (!ok)
      return false;
    // An operator index outside the list is passed on as an empty operator, not treated as a
    // reading error. Only the first separator splits the item, so the value may contain "|#|"
    // itself.
    const QString op = opIndex >= 0 && opIndex < 9 ? QLatin1String(kPhoneAddrOperators[opIndex]) : QString();
    TPhoneAddrSQL::SQLGenerate(aProvider, QLatin1String(kPhoneAddrFields[i].Table),
                               QLatin1String(kPhoneAddrFields[i].Column), op, item.mid(sep + 3), from, where);
  }
  if (applyTo > 0)
    where += kCRLF + QStringLiteral(" AND CO_CONTYPE = ") + QString::number(applyTo);
  aSQLText = from + kCRLF + where;
  return true;
}

bool TQVSavedFilterSQL::AdvancedSQLText(const QString &aSQLData, TADOProviderType aProvider,
                                        TQVPropertyManager *aPropMan, QString &aSQLText)
{
  // For callers that do not need to know why the filter could not be read.
  QString reason;
  return AdvancedSQLText(aSQLData, aProvider, aPropMan, aSQLText, reason);
}

bool TQVSavedFilterSQL::AdvancedSQLText(const QString &aSQLData, TADOProviderType aProvider,
                                        TQVPropertyManager *aPropMan, QString &aSQLText, QString &aReason,
                                        const TGroupKeyOf &aGroupKey)
{
  aReason.clear();
  // Blank lines are dropped here, so the row numbers below count only lines with content.
  const QStringList lines = aSQLData.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  if (lines.isEmpty())
    return false;
  QString from = QStringLiteral("from QV_CONTACT");
  QString where = QStringLiteral("((");
  // Rows come into being as the line options of earlier rows ask for them;
  // lines beyond the rows so made are not part of the filter.
  int rows = 1;
  for (int i = 0; i < lines.size() && i < rows; ++i) {
    int lineOption = -1;
    if (!AdvancedLineSQL(lines.at(i), aProvider, aPropMan, from, where, lineOption, aReason, aGroupKey))
      return false;
    if (lineOption == 0 || lineOption == 1)
      rows = qMax(rows, i + 2);
    else if (lineOption == 4)
      rows = qMax(rows, i + 3);
  }
  aSQLText = from + kCRLF + QStringLiteral("where ") + where;
  // A filter whose lines run out before an end option leaves parentheses open and is refused here.
  // For two groups of one row each the text reads "(( (a) ) AND ( (b) ))", which closes. aSQLText
  // is already set at this point, so it counts only when the result is true.
  return TQVSQL::IsClosedText(where);
}

bool TQVSavedFilterSQL::AdvancedLineSQL(const QString &aLine, TADOProviderType aProvider,
                                        TQVPropertyManager *aPropMan, QString &aFrom, QString &aWhere,
                                        int &aLineOption, QString &aReason, const TGroupKeyOf &aGroupKey)
{
  // Stays -1 for a NewGroup line, which asks for no rows because the criterion before it has
  // already counted the line that follows.
  aLineOption = -1;
  const QStringList items = QVCommaText::Split(aLine);
  if (items.size() == 2 && items.at(0) == QLatin1String("NewGroup")) {
    if (items.at(1) == QLatin1String("And (must be both)"))
      aWhere += QStringLiteral(" AND (");
    else if (items.at(1) == QLatin1String("Or (may be either)"))
      aWhere += QStringLiteral(" OR (");
    else
      return false;
    return true;
  }
  if (items.size() != 10)
    return false;
  int option = -1;
  if (!criterion(items, aProvider, aPropMan, aFrom, aWhere, option, aReason, aGroupKey))
    return false;
  // Maps criterion's And, Or, NewGroup and End (0 to 3) to the option numbers that the row count
  // in AdvancedSQLText tests for.
  static const int indexes[] = {0, 1, 4, 5};
  aLineOption = indexes[option];
  return true;
}

// Accepts a text only if it can be read from start to end as known tokens and each word outside
// literals and date tokens is a listed keyword, table or column. CO_KEY passes by its prefix,
// while NA_KEY or a function name not in the list refuses the filter. A new construct in quick
// filters must be added to these lists as well.
bool TQVSavedFilterSQL::IsQuickFilterText(const QString &aSQLText)
{
  if (!TQVSQL::IsClosedText(aSQLText))
    return false;
  static const QStringList keywords = {
      QStringLiteral("FROM"), QStringLiteral("WHERE"),   QStringLiteral("AND"),     QStringLiteral("OR"),
      QStringLiteral("NOT"),  QStringLiteral("IN"),      QStringLiteral("LIKE"),    QStringLiteral("IS"),
      QStringLiteral("NULL"), QStringLiteral("SELECT"),  QStringLiteral("UPPER"),   QStringLiteral("BETWEEN"),
      QStringLiteral("LEFT"), QStringLiteral("JOIN"),    QStringLiteral("ON"),      QStringLiteral("DISTINCT"),
      QStringLiteral("CAST"), QStringLiteral("AS"),      QStringLiteral("DATETIME"), QStringLiteral("TIMESTAMP"),
      QStringLiteral("TO_DATE"), QStringLiteral("DATE"), QStringLiteral("ESCAPE"), QStringLiteral("COLLATE"),
      QStringLiteral("UTF8MB4_NOPAD_BIN")};
  static const QRegularExpression table(
      QStringLiteral("^QV_(CONTACT|ADDRESS|PHONE|GROUPS|GROUP_NAME|HISTORY|NOTE|EVENT|NAME_EVENT|NAME_LINK|"
                     "OPPORTUNITIES|OPPORTUNITY_(TEMPLATE|TYPE|STATUS|RULES|HISTORY|EVENT)|PROPERTY_\\d+|"
                     "OPP_PROPERTY_\\d+)$"),
      QRegularExpression::CaseInsensitiveOption);
  // Columns are accepted by table prefix alone; whether the column exists is left to the database.
  static const QRegularExpression column(
      QStringLiteral("^(CO|AD|PH|GR|VZ|HI|NO|EV|NE|NL|OO|OT|OY|OS|OR|OH|OE|PV|OPV)_[A-Z0-9_]+$"),
      QRegularExpression::CaseInsensitiveOption);
  // Tokens: literals, numbers, relative-date tokens, words, operators.
  static const QRegularExpression token(QStringLiteral(
      "\\s+|'(?:[^']|'')*'|\\|#\\|[^$]*?\\|\\$\\||[0-9]+(?:\\.[0-9]+)?(?:E[+-]?[0-9]+)?|[A-Za-z_][A-Za-z0-9_]*"
      "|<>|!=|<=|>=|[=<>(),.*+-]"),
                                             QRegularExpression::CaseInsensitiveOption);
  int pos = 0;
  const int n = aSQLText.size();
  while (pos < n) {
    // The match must begin exactly at pos. Without the anchor the search would skip over
    // characters that no token covers, such as a semicolon, instead of refusing them.
    const QRegularExpressionMatch m = token.match(aSQLText, pos, QRegularExpression::NormalMatch,
                                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedLength() == 0)
      return false;
    const QString t = m.captured();
    pos += t.size();
    // Literals, numbers, date tokens and operators do not start with a letter or underscore, so
    // only words go on to the lists. What a quoted literal contains is therefore not checked.
    const QChar c = t.at(0);
    if (!(c.isLetter() || c == QLatin1Char('_')))
      continue;
    if (keywords.contains(t.toUpper()) || table.match(t).hasMatch() || column.match(t).hasMatch())
      continue;
    return false;
  }
  return true;
}

bool TQVSavedFilterSQL::SQLText(const TQVFilter &aFilter, TADOProviderType aProvider, TQVPropertyManager *aPropMan,
                                QString &aSQLText, QString &aError, const TGroupKeyOf &aGroupKey)
{
  aError.clear();
  bool ok = false;
  QString reason;
  switch (aFilter.FilterType()) {
  case qvftPhoneAddr:
    ok = PhoneAddrSQLText(aFilter.SqlData(), aProvider, aSQLText);
    break;
  case qvftAdvanced:
    ok = AdvancedSQLText(aFilter.SqlData(), aProvider, aPropMan, aSQLText, reason, aGroupKey);
    break;
  case qvftSavedQuickFilter:
    // The stored SQL is used word for word, so it is copied only after the check has accepted it.
    ok = IsQuickFilterText(aFilter.SqlText());
    if (ok)
      aSQLText = aFilter.SqlText();
    break;
  }
  if (!ok) {
    // Clears what a builder may have written before it failed, so that a caller cannot run a
    // partial filter. Only advanced filters supply a reason to append.
    aSQLText.clear();
    aError = tr("The filter \"%1\" cannot be run: its stored conditions could not be read.")
                 .arg(aFilter.Description());
    if (!reason.isEmpty())
      aError += QLatin1Char(' ') + reason;
  }
  return ok;
}
