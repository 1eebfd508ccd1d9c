/*
 * Writes a string list as comma text and reads it back. Split moves a single index forward, taking
 * one quoted or plain item per round, then the blanks and at most one comma after it.
 */
#include "QVCommaText_p.h"

namespace {
bool isBlank(QChar c)
{
  return c.unicode() >= 1 && c.unicode() <= u' ';
}
} // namespace

QString QVCommaText::Join(const QStringList &aList)
{
  // A single empty item is written as "" so that it reads back.
  if (aList.size() == 1 && aList.first().isEmpty())
    return QStringLiteral("\"\"");
  QStringList parts;
  for (const QString &item : aList) {
    bool quote = false;
    for (QChar c : item)
      if (c.unicode() <= u' ' || c == u',' || c == u'"')
        quote = true;
    if (quote) {
      QString q = item;
      q.replace(u'"', QStringLiteral("\"\""));
      parts << QLatin1Char('"') + q + QLatin1Char('"');
    } else {
      parts << item;
    }
  }
  return parts.join(QLatin1Char(','));
}

QStringList QVCommaText::Split(const QString &aText)
{
  QStringList out;
  qsizetype p = 0;
  const qsizetype n = aText.size();
  while (p < n && isBlank(aText[p]))
    ++p;
  while (p < n) {
    QString item;
    if (aText[p] == u'"') {
      ++p;
      while (p < n) {
        if (aText[p] == u'"') {
          // A doubled quote stands for one, so "a""b" reads as a"b. A single one ends the item;
          // without it the item runs to the end of the text.
          if (p + 1 < n && aText[p + 1] == u'"') {
            item += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += aText[p++];
      }
    } else {
      const qsizetype start = p;
      while (p < n && aText[p].unicode() > u' ' && aText[p] != u',')
        ++p;
      item = aText.mid(start, p - start);
    }
    out << item;
    while (p < n && isBlank(aText[p]))
      ++p;
    if (p < n && aText[p] == u',') {
      // The loop stops at the end of the text, so the empty item after a final comma is added
      // here: "a," gives "a" and an empty string.
      if (p + 1 == n)
        out << QString();
      do
        ++p;
      while (p < n && isBlank(aText[p]));
    }
  }
  return out;
}
