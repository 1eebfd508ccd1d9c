#include "QVStatementShape_p.h"

#include <QHash>
#include <mutex>

namespace {

bool isWordChar(QChar c)
{
  return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'@' || c == u'#';
}

} // namespace

namespace {

TQVStatementShape selectShape(const QString &aSQL)
{
  TQVStatementShape shape;
  shape.Text.reserve(aSQL.size());
  const qsizetype n = aSQL.size();
  qsizetype i = 0;
  // The last character outside quotes and blanks that was copied.
  QChar last;
  QChar beforeLast;
  while (i < n) {
    const QChar c = aSQL[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      // A quoted literal or name, its doubled quotes included.
      qsizetype j = i + 1;
      while (j < n) {
        if (aSQL[j] == c) {
          if (j + 1 < n && aSQL[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const qsizetype end = j < n ? j + 1 : n;
      shape.Text += QStringView(aSQL).mid(i, end - i);
      beforeLast = last;
      last = c;
      i = end;
      continue;
    }
    const bool comparedWith = last == u'=' && beforeLast != u'<' && beforeLast != u'>' && beforeLast != u'!';
    if (comparedWith && (c.isDigit() || (c == u'-' && i + 1 < n && aSQL[i + 1].isDigit()))) {
      qsizetype j = i + 1;
      while (j < n && aSQL[j].isDigit())
        ++j;
      const bool whole = j == n || !isWordChar(aSQL[j]);
      bool ok = false;
      const qlonglong value = whole && j - i <= 18 ? QStringView(aSQL).mid(i, j - i).toLongLong(&ok) : 0;
      if (ok) {
        shape.Text += u'?';
        shape.Values.emplace_back(value);
        beforeLast = last;
        last = u'?';
        i = j;
        continue;
      }
    }
    shape.Text += c;
    if (!c.isSpace()) {
      beforeLast = last;
      last = c;
    }
    // A word is copied whole, so that digits inside it are not taken for a
    // number.
    if (isWordChar(c)) {
      qsizetype j = i + 1;
      while (j < n && isWordChar(aSQL[j]))
        ++j;
      shape.Text += QStringView(aSQL).mid(i + 1, j - i - 1);
      if (j - 1 > i)
        last = aSQL[j - 1];
      i = j;
      continue;
    }
    ++i;
  }
  return shape;
}

// Long texts (a grid's or a list's statement with its row security) are run
// again and again, and taking one apart costs more than reading a short
// result; their shapes are kept. Short texts are quicker taken apart than
// looked up, and many are run once (a load by key).
constexpr qsizetype kKeptShapeLength = 512;
constexpr qsizetype kKeptShapes = 256;

std::mutex gShapesLock;
QHash<QString, TQVStatementShape> gShapes;

} // namespace

TQVStatementShape QVStatementShape(const QString &aSQL)
{
  if (aSQL.size() < kKeptShapeLength)
    return selectShape(aSQL);
  {
    const std::lock_guard<std::mutex> lock(gShapesLock);
    const auto it = gShapes.constFind(aSQL);
    if (it != gShapes.constEnd())
      return it.value();
  }
  TQVStatementShape shape = selectShape(aSQL);
  const std::lock_guard<std::mutex> lock(gShapesLock);
  // Texts built with values inside would grow the store without end; it
  // starts over instead.
  if (gShapes.size() >= kKeptShapes)
    gShapes.clear();
  gShapes.insert(aSQL, shape);
  return shape;
}

namespace {

// The shaping of an INSERT; aBound, when given, holds the values of the
// placeholders the text already has ("?" or ":name"), which keep their
// places among the values taken out of the text.
TQVStatementShape insertShape(const QString &aSQL, const std::vector<QVariant> *aBound)
{
  TQVStatementShape shape;
  shape.Text.reserve(aSQL.size());
  const qsizetype n = aSQL.size();
  const QStringView sql(aSQL);
  qsizetype i = 0;
  size_t nextBound = 0;
  // The text up to i that is copied as it stands is appended in one go
  // when a placeholder replaces what follows it.
  qsizetype copied = 0;
  auto placeholder = [&](qsizetype aFrom, qsizetype aTo) {
    shape.Text += sql.mid(copied, aFrom - copied);
    shape.Text += u'?';
    copied = aTo;
  };
  // Not a statement this code knows how to take apart: it runs as written,
  // with the values it was given.
  auto asWritten = [&]() { return TQVStatementShape{aSQL, aBound ? *aBound : std::vector<QVariant>{}}; };
  QChar last; // the last character outside blanks that was copied
  // Per open parenthesis, whether it opens a conversion whose later
  // arguments are formats (TO_TIMESTAMP(text, format)): a format is the
  // same for every row, so it stays in the text and is not bound anew for
  // every row; the value converted is taken out like any other.
  std::vector<bool> formats;
  qsizetype wordStart = -1, wordEnd = -1; // the last word outside quotes
  while (i < n) {
    const QChar c = aSQL[i];
    if (c == u'(') {
      const bool named = wordEnd >= 0 && sql.mid(wordEnd, i - wordEnd).trimmed().isEmpty();
      const QStringView word = named ? sql.mid(wordStart, wordEnd - wordStart) : QStringView();
      formats.push_back(word.compare(QLatin1String("TO_TIMESTAMP"), Qt::CaseInsensitive) == 0 ||
                        word.compare(QLatin1String("TO_DATE"), Qt::CaseInsensitive) == 0 ||
                        word.compare(QLatin1String("TO_CHAR"), Qt::CaseInsensitive) == 0);
    } else if (c == u')' && !formats.empty()) {
      formats.pop_back();
    }
    if (c == u'\'' && last == u',' && !formats.empty() && formats.back()) {
      // A format: copied as it stands, doubled quotes included.
      qsizetype j = i + 1;
      while (j < n && !(aSQL[j] == u'\'' && (j + 1 >= n || aSQL[j + 1] != u'\'')))
        j += aSQL[j] == u'\'' ? 2 : 1;
      if (j >= n)
        return asWritten();
      last = u'\'';
      i = j + 1;
      continue;
    }
    if (c == u'\'') {
      // An empty text stays a text, not NULL.
      QString value = QStringLiteral("");
      qsizetype j = i + 1;
      bool closed = false;
      while (j < n) {
        const qsizetype quote = sql.indexOf(u'\'', j);
        if (quote < 0)
          break;
        value += sql.mid(j, quote - j);
        if (quote + 1 < n && aSQL[quote + 1] == u'\'') {
          value += u'\'';
          j = quote + 2;
          continue;
        }
        j = quote;
        closed = true;
        break;
      }
      if (!closed) {
        // Not a text this code wrote: leave the statement as it is.
        return asWritten();
      }
      placeholder(i, j + 1);
      shape.Values.emplace_back(value);
      last = u'?';
      i = j + 1;
      continue;
    }
    if (c == u'"' || c == u'`')
      return asWritten();
    const bool standsAlone = last == u'(' || last == u',' || last == u'=';
    if (aBound && (c == u'?' || (c == u':' && i + 1 < n && aSQL[i + 1].isLetter()))) {
      if (!standsAlone || nextBound >= aBound->size())
        return asWritten();
      qsizetype j = i + 1;
      if (c == u':')
        while (j < n && (aSQL[j].isLetterOrNumber() || aSQL[j] == u'_'))
          ++j;
      placeholder(i, j);
      shape.Values.push_back((*aBound)[nextBound++]);
      last = u'?';
      i = j;
      continue;
    }
    if (standsAlone && (c.isDigit() || (c == u'-' && i + 1 < n && aSQL[i + 1].isDigit()))) {
      qsizetype j = i + 1;
      while (j < n && aSQL[j].isDigit())
        ++j;
      qsizetype k = j;
      while (k < n && aSQL[k].isSpace())
        ++k;
      const bool whole = k == n || aSQL[k] == u',' || aSQL[k] == u')';
      bool ok = false;
      const qlonglong value = whole && j - i <= 18 ? sql.mid(i, j - i).toLongLong(&ok) : 0;
      if (ok) {
        placeholder(i, j);
        shape.Values.emplace_back(value);
        last = u'?';
        i = j;
        continue;
      }
    }
    if (!c.isSpace())
      last = c;
    if (isWordChar(c)) {
      qsizetype j = i + 1;
      while (j < n && isWordChar(aSQL[j]))
        ++j;
      last = aSQL[j - 1];
      wordStart = i;
      wordEnd = j;
      i = j;
      continue;
    }
    ++i;
  }
  if (aBound && nextBound != aBound->size())
    return asWritten();
  shape.Text += sql.mid(copied);
  return shape;
}

} // namespace

TQVStatementShape QVInsertShape(const QString &aSQL)
{
  return insertShape(aSQL, nullptr);
}

TQVStatementShape QVInsertShape(const QString &aSQL, const std::vector<QVariant> &aBound)
{
  return insertShape(aSQL, &aBound);
}
