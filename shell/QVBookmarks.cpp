/*
 * Keeps bookmarks in order by storing beside them one value with their keys joined by commas. Read
 * merges that list with the values found, while Add and Remove take the merged order first, change
 * the store and write the order back. The registry key follows the database that is current at the
 * call.
 */
#include "QVBookmarks.h"

#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "Records.h"

namespace {

QString bookmarksKey()
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::Bookmarks + QLatin1Char('\\') + QVRecords().CurrentDBName;
}

QStringList readOrder(TQVRegRdr &aReg)
{
  if (!aReg.OpenKey(bookmarksKey(), true))
    return {};
  return aReg.ReadStringDef(TQVBookmarks::OrderValueName, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void writeOrder(TQVRegRdr &aReg, const QStringList &aOrder)
{
  if (aReg.OpenKey(bookmarksKey(), true))
    aReg.WriteString(TQVBookmarks::OrderValueName, aOrder.join(QLatin1Char(',')));
}

} // namespace

const QString TQVBookmarks::OrderValueName = QStringLiteral("Bookmark Order");

bool TQVBookmarks::KeyOf(const QString &aValueName, int &aKey)
{
  bool ok = false;
  // Blanks around the number are accepted, so " 42 " gives 42; on failure aKey keeps its value.
  const int key = aValueName.trimmed().toInt(&ok, 10);
  if (ok)
    aKey = key;
  return ok;
}

TDblStrList TQVBookmarks::Read(TQVRegRdr &aReg)
{
  const TDblStrList stored = aReg.BookMarks();
  const QStringList order = readOrder(aReg);
  TDblStrList result;
  for (const QString &key : order) {
    // Stored 12, 30, 7 with the order "30,99,12" gives 30, 12, 7: the stale 99 is skipped, and 7
    // follows from the loop below.
    const int i = stored.L1.indexOf(key);
    if (i >= 0 && !result.L1.contains(key))
      result.Add(stored.L1.at(i), stored.L2.value(i));
  }
  for (int i = 0; i < stored.L1.size(); ++i) {
    const QString &name = stored.L1.at(i);
    if (name.compare(OrderValueName, Qt::CaseInsensitive) == 0 || result.L1.contains(name))
      continue;
    result.Add(name, stored.L2.value(i));
  }
  return result;
}

void TQVBookmarks::Add(TQVRegRdr &aReg, int aNAKey, const QString &aDisplayName)
{
  // Taken through Read, so that values the stored order lacks get a fixed place ahead of a new
  // key.
  QStringList order = Read(aReg).L1;
  aReg.AddBookMarks(aDisplayName, aNAKey);
  const QString key = QString::number(aNAKey);
  if (!order.contains(key))
    order << key;
  writeOrder(aReg, order);
}

void TQVBookmarks::Remove(TQVRegRdr &aReg, const QString &aKeyText)
{
  QStringList order = Read(aReg).L1;
  if (aReg.OpenKey(bookmarksKey(), true))
    aReg.DeleteValue(aKeyText);
  order.removeAll(aKeyText);
  writeOrder(aReg, order);
}
