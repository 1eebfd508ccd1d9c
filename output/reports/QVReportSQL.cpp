/*
 * Reads SQL text as tokens and uses them to judge and rewrite what a report wants to run. The
 * tokenizer keeps spaces and comments as tokens of their own, so the checks can look at words and
 * names without mistaking the inside of a text for code, and the row security step can join the
 * pieces into a statement again. The two refusal methods return the reason, or an empty text when
 * they find nothing to refuse. The key list parser stands apart and turns the chosen records into
 * plain numbers.
 */
#include "QVReportSQL.h"

#include <QRegularExpression>

// -- Tokens --------------------------------------------------------------------

bool TQVSQLToken::IsWord(const char *aUpper) const
{
  // A quoted name does not match, so a column written "delete" is not taken for the keyword.
  return Kind == tkWord && Text.compare(QLatin1String(aUpper), Qt::CaseInsensitive) == 0;
}

QString TQVSQLToken::Name() const
{
  if (Kind == tkWord)
    return Text.toUpper();
  if (Kind != tkQuotedName || Text.size() < 2)
    return {};
  const QChar q = Text.front();
  QString inner = Text.mid(1, Text.size() - 2);
  // A doubled quote inside the name stands for one: "a""b" gives A"B. Words and quoted names both
  // come out in upper case, so qv_contact and "QV_Contact" compare equal, while a text in single
  // quotes has no name at all.
  inner.replace(QString(2, q), QString(q));
  return inner.toUpper();
}

namespace {

bool wordStart(QChar c)
{
  return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool wordPart(QChar c)
{
  return wordStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// The end of a text or name quoted by aQuote from aFrom (the opening
// quote); a doubled quote stands for itself, and with aBackslash a
// backslash escapes the next character. -1 when it is not closed.
int quotedEnd(const QString &aSQL, int aFrom, QChar aQuote, bool aBackslash)
{
  for (int i = aFrom + 1; i < aSQL.size(); ++i) {
    if (aBackslash && aSQL[i] == QLatin1Char('\\')) {
      ++i;
      continue;
    }
    if (aSQL[i] != aQuote)
      continue;
    // In 'it''s' the quotes at 3 and 4 are a pair and are stepped over together; the one at 6 ends
    // the text.
    if (i + 1 < aSQL.size() && aSQL[i + 1] == aQuote) {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

} // namespace

// Splits the text into tokens that, joined in order, give it back unchanged; ApplyRowSecurity
// builds on this. False means that a text, a name or a comment is not closed, and the rest of the
// text is then the last token.
bool QVTokenizeSQL(const QString &aSQL, QList<TQVSQLToken> &aTokens)
{
  aTokens.clear();
  const int n = aSQL.size();
  int i = 0;
  auto add = [&aTokens, &aSQL](TQVSQLToken::TKind aKind, int aFrom, int aTo) {
    aTokens.append({aKind, aSQL.mid(aFrom, aTo - aFrom)});
  };
  while (i < n) {
    const QChar c = aSQL[i];
    const QChar next = i + 1 < n ? aSQL[i + 1] : QChar();
    int j = i + 1;
    if (c.isSpace()) {
      while (j < n && aSQL[j].isSpace())
        ++j;
      add(TQVSQLToken::tkSpace, i, j);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-') && (i + 2 >= n || aSQL[i + 2].isSpace())) {
      // Only "-- " is a comment on every engine; "--x" is two minus signs
      // on one of them, so it is read as code.
      j = aSQL.indexOf(QLatin1Char('\n'), i);
      j = j < 0 ? n : j;
      add(TQVSQLToken::tkComment, i, j);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*') && !(i + 2 < n && aSQL[i + 2] == QLatin1Char('!'))) {
      // A "/*!" comment is code on one engine: it is read as code here.
      const int end = aSQL.indexOf(QLatin1String("*/"), i + 2);
      if (end < 0) {
        add(TQVSQLToken::tkComment, i, n);
        return false;
      }
      j = end + 2;
      add(TQVSQLToken::tkComment, i, j);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      // E'...' texts take backslash escapes.
      const bool escapes = c == QLatin1Char('\'') && !aTokens.isEmpty() &&
                           aTokens.last().Kind == TQVSQLToken::tkWord &&
                           aTokens.last().Text.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
      const int end = quotedEnd(aSQL, i, c, escapes);
      const auto kind = c == QLatin1Char('\'') ? TQVSQLToken::tkString : TQVSQLToken::tkQuotedName;
      if (end < 0) {
        add(kind, i, n);
        return false;
      }
      j = end + 1;
      add(kind, i, j);
    } else if (c == QLatin1Char('$') && (next == QLatin1Char('$') || wordStart(next))) {
      // A text between two equal tags is one token: in $a$x;y$a$ the semicolon is part of the text
      // and ends no statement. If no second dollar sign closes the tag, the first one is taken
      // alone and reading goes on right behind it.
      int tagEnd = i + 1;
      while (tagEnd < n && wordPart(aSQL[tagEnd]) && aSQL[tagEnd] != QLatin1Char('$'))
        ++tagEnd;
      if (tagEnd < n && aSQL[tagEnd] == QLatin1Char('$')) {
        const QString tag = aSQL.mid(i, tagEnd - i + 1);
        const int end = aSQL.indexOf(tag, tagEnd + 1);
        if (end < 0) {
          add(TQVSQLToken::tkString, i, n);
          return false;
        }
        j = end + tag.size();
        add(TQVSQLToken::tkString, i, j);
      } else {
        add(TQVSQLToken::tkPunct, i, j);
      }
    } else if (wordStart(c)) {
      // A dollar sign inside a word belongs to it, so a$b$ is one word and does not open a tagged
      // text.
      while (j < n && wordPart(aSQL[j]))
        ++j;
      add(TQVSQLToken::tkWord, i, j);
    } else if (c.isDigit()) {
      while (j < n && (aSQL[j].isDigit() || aSQL[j] == QLatin1Char('.')))
        ++j;
      add(TQVSQLToken::tkNumber, i, j);
    } else {
      add(TQVSQLToken::tkPunct, i, j);
    }
    i = j;
  }
  return true;
}

namespace {

using Tokens = QList<TQVSQLToken>;

int nextSignificant(const Tokens &aTokens, int aFrom)
{
  for (int i = aFrom; i < aTokens.size(); ++i)
    if (aTokens[i].Significant())
      return i;
  return -1;
}

int prevSignificant(const Tokens &aTokens, int aFrom)
{
  for (int i = aFrom; i >= 0; --i)
    if (aTokens[i].Significant())
      return i;
  return -1;
}

bool isPunct(const Tokens &aTokens, int aIndex, char aChar)
{
  return aIndex >= 0 && aIndex < aTokens.size() && aTokens[aIndex].Kind == TQVSQLToken::tkPunct &&
         aTokens[aIndex].Text == QLatin1Char(aChar);
}

// The tokens with statement ends (";") only at the very end stripped;
// false when a ";" stands before another statement.
bool singleStatement(Tokens &aTokens)
{
  int last = prevSignificant(aTokens, aTokens.size() - 1);
  // Each round cuts the last semicolon and what follows it, so "SELECT 1; ;" loses both. The
  // tokens are changed, not the caller's SQL text. A semicolon inside a text or a quoted name is
  // part of that token and does not count below.
  while (last >= 0 && isPunct(aTokens, last, ';')) {
    aTokens.erase(aTokens.begin() + last, aTokens.end());
    last = prevSignificant(aTokens, aTokens.size() - 1);
  }
  for (const TQVSQLToken &t : aTokens)
    if (t.Kind == TQVSQLToken::tkPunct && t.Text == QLatin1Char(';'))
      return false;
  return true;
}

const QStringList &protectedTables()
{
  static const QStringList names = {QStringLiteral("QV_UTIL"), QStringLiteral("QV_SECURITY"),
                                    QStringLiteral("QV_LDAP")};
  return names;
}

QString firstProtectedTable(const Tokens &aTokens)
{
  for (const TQVSQLToken &t : aTokens) {
    // Looks at names wherever they stand, so a column or an alias with such a name is refused as
    // well.
    const QString name = t.Name();
    if (protectedTables().contains(name))
      return name;
  }
  return {};
}

QString capitalised(const QString &aWord)
{
  return aWord.left(1).toUpper() + aWord.mid(1).toLower();
}

} // namespace

// -- Keys ----------------------------------------------------------------------

bool TQVReportSQL::ParseKeyList(const QString &aKeys, QStringList &aParsed, QString &aError)
{
  aParsed.clear();
  // At most 18 digits, because any such number fits in 64 bits, whose largest value has 19;
  // toLongLong below therefore cannot overflow.
  static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,18}$"));
  for (const QString &part : aKeys.split(QLatin1Char(','))) {
    const QString key = part.trimmed();
    // A wholly empty list gets the message that no records were chosen, while a gap between
    // commas, as in "1,,2", fails the pattern and is refused as no key.
    if (key.isEmpty() && aKeys.trimmed().isEmpty())
      break;
    if (!whole.match(key).hasMatch()) {
      aError = tr("The report cannot be limited to the chosen records: \"%1\" is not a record key.").arg(key);
      aParsed.clear();
      return false;
    }
    // Written anew from its value, so "007" becomes "7".
    aParsed << QString::number(key.toLongLong());
  }
  if (aParsed.isEmpty()) {
    aError = tr("No records were chosen for the report.");
    return false;
  }
  return true;
}

// -- Checks --------------------------------------------------------------------

QString TQVReportSQL::RefusalOfReportSQL(const QString &aSQL, const QSet<int> &aReadablePropKeys)
{
  Tokens tokens;
  if (!QVTokenizeSQL(aSQL, tokens))
    return tr("The report's statement has a text, a name or a comment that is not closed.");
  if (!singleStatement(tokens))
    return tr("A report's statement must be a single statement.");
  const int first = nextSignificant(tokens, 0);
  if (first < 0)
    return tr("The report has no statement.");
  if (!tokens[first].IsWord("SELECT"))
    return tr("A report may only read data: its statement must begin with SELECT.");
  static const char *const changing[] = {"INSERT", "UPDATE", "DELETE", "DROP", "ALTER", "CREATE", "TRUNCATE",
                                         "GRANT", "REVOKE", "MERGE", "CALL", "EXEC", "EXECUTE", "INTO", "PRAGMA",
                                         "ATTACH", "DETACH", "COPY", "LOCK", "VACUUM", "SET_CONFIG",
                                         "LOAD_EXTENSION", "LOAD_FILE", "DO"};
  // Whole words are compared, wherever they stand: an unquoted column named UPDATE is refused,
  // LAST_UPDATE is not. INTO is listed because SELECT ... INTO begins like a read but can write.
  for (const TQVSQLToken &t : tokens)
    for (const char *w : changing)
      if (t.IsWord(w))
        return tr("A report may only read data; its statement holds %1.").arg(t.Text.toUpper());
  const QString table = firstProtectedTable(tokens);
  if (!table.isEmpty())
    return tr("Reports may not read %1.").arg(table);
  static const QRegularExpression propView(QStringLiteral("^QV_(OPP_)?PROPERTY_([0-9]+)$"));
  for (const TQVSQLToken &t : tokens) {
    // The digits at the end of the view's name are the property's key: QV_PROPERTY_12 and
    // QV_OPP_PROPERTY_12 both need 12 in the set. A number too large for an int turns into 0 and
    // is looked up as that.
    const QRegularExpressionMatch m = propView.match(t.Name());
    if (m.hasMatch() && !aReadablePropKeys.contains(m.captured(2).toInt()))
      return tr("You may not read the property that %1 shows.").arg(t.Name());
  }
  return {};
}

QString TQVReportSQL::DeleteRefusedText()
{
  return tr("Invalid SQL Statement: Reports are not allowed to run Delete statements");
}

QString TQVReportSQL::RefusalOfCommand(const QString &aSQL)
{
  Tokens tokens;
  if (!QVTokenizeSQL(aSQL, tokens))
    return tr("Invalid SQL Statement: a text, a name or a comment is not closed");
  if (!singleStatement(tokens))
    return tr("Invalid SQL Statement: Reports may run only one statement at a time");
  for (const TQVSQLToken &t : tokens)
    if (t.IsWord("DELETE"))
      return DeleteRefusedText();
  static const char *const refused[] = {"DROP", "TRUNCATE", "ALTER", "GRANT", "REVOKE"};
  for (const TQVSQLToken &t : tokens)
    for (const char *w : refused)
      if (t.IsWord(w))
        return tr("Invalid SQL Statement: Reports are not allowed to run %1 statements")
            .arg(capitalised(QString::fromLatin1(w)));
  const QString table = firstProtectedTable(tokens);
  if (!table.isEmpty())
    return tr("Invalid SQL Statement: Reports may not change %1").arg(table);
  // Trailing semicolons are gone by now, so a command of ";" alone ends here too.
  if (nextSignificant(tokens, 0) < 0)
    return tr("Invalid SQL Statement: the statement is empty");
  return {};
}

// Puts a subselect holding the condition in place of the secured tables' names, in joins and
// nested selects as well, since it goes through all the tokens. The changes are made in out, whose
// entries match the tokens one to one, so looking at neighbours still shows the original
// statement. An empty condition leaves the table as it is.
QString TQVReportSQL::ApplyRowSecurity(const QString &aSQL,
                                       const std::function<QString(const QString &aKeyColumn)> &aCondition)
{
  struct Secured
  {
    const char *Name;
    const char *KeyColumn;
  };
  static const Secured secured[] = {{"QV_CONTACT", "CO_KEY"}, {"QV_NAME", "NA_KEY"}, {"QV_OPPORTUNITIES", "OO_NA_KEY"}};
  static const char *const notAliases[] = {"WHERE", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                                           "NATURAL", "OUTER", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION",
                                           "INTERSECT", "EXCEPT", "USING", "WINDOW", "OFFSET", "FETCH", "FOR",
                                           "STRAIGHT_JOIN"};
  Tokens tokens;
  QVTokenizeSQL(aSQL, tokens);
  QStringList out;
  for (const TQVSQLToken &t : tokens)
    out << t.Text;
  for (int i = 0; i < tokens.size(); ++i) {
    const QString name = tokens[i].Name();
    const Secured *s = nullptr;
    for (const Secured &c : secured)
      if (name == QLatin1String(c.Name))
        s = &c;
    if (!s)
      continue;
    // A qualifier ("QV_CONTACT.CO_KEY") is no read of the table.
    if (isPunct(tokens, prevSignificant(tokens, i - 1), '.') || isPunct(tokens, nextSignificant(tokens, i + 1), '.'))
      continue;
    const QString condition = aCondition(QString::fromLatin1(s->KeyColumn));
    if (condition.isEmpty())
      continue;
    const int next = nextSignificant(tokens, i + 1);
    bool aliased = false;
    if (next >= 0 && tokens[next].Kind == TQVSQLToken::tkQuotedName)
      aliased = true;
    else if (next >= 0 && tokens[next].Kind == TQVSQLToken::tkWord) {
      // A word behind the table is its alias unless it is a keyword that can follow a table. AS is
      // not on the list, so "QV_CONTACT AS c" counts as aliased too.
      aliased = true;
      for (const char *w : notAliases)
        aliased = aliased && !tokens[next].IsWord(w);
    }
    // Without an alias the table's own name is given to the subselect, so that a column written
    // QV_CONTACT.CO_KEY elsewhere still resolves: "FROM QV_CONTACT" becomes "FROM (SELECT * FROM
    // QV_CONTACT WHERE ...) QV_CONTACT".
    out[i] = QStringLiteral("(SELECT * FROM ") + tokens[i].Text + QStringLiteral(" WHERE ") + condition +
             QLatin1Char(')') + (aliased ? QString() : QLatin1Char(' ') + tokens[i].Text);
  }
  return out.join(QString());
}
