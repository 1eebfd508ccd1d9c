/*
 * Turns a four-part version text into two numbers, and keeps texts in parallel lists with an
 * object pointer beside each. In both list classes the position ties a row together, so rows are
 * added and removed in texts and pointers alike. Pointers are stored and copied as they are; the
 * objects are not deleted here. The two-list class can also be written to a text file and read
 * back, without its pointers.
 */
#include "VZUtils.h"

#include "QVAnsi.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

#ifndef QV_FILE_VERSION
#define QV_FILE_VERSION "0.0.0.0"
#endif

namespace {
// "A" and "B" read as the decimal number A.B, so that 2 and 15 give the
// same double as the text 2.15 a database returns.
double joined(int aWhole, const QString &aDigits)
{
  bool ok = false;
  const qulonglong n = aDigits.toULongLong(&ok);
  if (!ok || n == 0)
    return aWhole;
  return QStringLiteral("%1.%2").arg(aWhole).arg(n).toDouble();
}
} // namespace

QString TVZApp::FileVersion()
{
  return QStringLiteral(QV_FILE_VERSION);
}

bool TVZApp::VersionFromText(const QString &aVersion, double &aMajorVersion, double &aMinorVersion)
{
  const QStringList parts = aVersion.split(QLatin1Char('.'));
  if (parts.size() != 4)
    return false;
  bool okA = false, okC = false;
  const int a = parts[0].toInt(&okA);
  const int c = parts[2].toInt(&okC);
  if (!okA || !okC)
    return false;
  aMajorVersion = joined(a, parts[1]);
  aMinorVersion = joined(c, parts[3]);
  return true;
}

// The file name plays no part: the answer is this build's own version. A failed parse is not
// reported and leaves the outputs unchanged.
void TVZApp::RetrieveVersionInfo(const QString &aFileName, double &aMajorVersion, double &aMinorVersion)
{
  Q_UNUSED(aFileName);
  VersionFromText(FileVersion(), aMajorVersion, aMinorVersion);
}

// ---------------------------------------------------------------------------
// TDblStrList

namespace {
bool sameText(const QString &a, const QString &b)
{
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int indexIn(const QStringList &aList, const QString &aValue)
{
  for (qsizetype i = 0; i < aList.size(); ++i)
    if (sameText(aList.at(i), aValue))
      return int(i);
  return -1;
}
} // namespace

// Stands alone on a line between the two lists in a saved file, so no item of the first list may
// be this text.
const QString TDblStrList::FileSeparator = QStringLiteral("|##|");

// Pads the pointers with nullptr, or cuts them, to the number of texts. Adding, inserting and
// deleting call this first, so that both sides change at the same index.
void TDblStrList::syncObjects(int aListId)
{
  objects(aListId).resize(list(aListId).size(), nullptr);
}

void TDblStrList::Assign(const TDblStrList &aValue)
{
  if (&aValue == this)
    return;
  L1 = aValue.L1;
  L2 = aValue.L2;
  fObjects1 = aValue.fObjects1;
  fObjects2 = aValue.fObjects2;
}

int TDblStrList::Add(const QString &aValue1, const QString &aValue2)
{
  return AddObject(aValue1, aValue2, nullptr, nullptr);
}

int TDblStrList::AddObject(const QString &aValue1, const QString &aValue2, void *aObj1, void *aObj2)
{
  syncObjects(1);
  syncObjects(2);
  L1.append(aValue1);
  fObjects1.append(aObj1);
  L2.append(aValue2);
  fObjects2.append(aObj2);
  return int(L1.size()) - 1;
}

void TDblStrList::Insert(int aPos, const QString &aValue1, const QString &aValue2)
{
  // Each list checks the position against its own length, so with unequal lists just one may
  // change. A position equal to the length appends.
  for (int id : {1, 2}) {
    QStringList &l = list(id);
    if (aPos < 0 || aPos > l.size())
      continue;
    syncObjects(id);
    l.insert(aPos, id == 2 ? aValue2 : aValue1);
    objects(id).insert(aPos, nullptr);
  }
}

void TDblStrList::Delete(int aId)
{
  for (int id : {1, 2}) {
    QStringList &l = list(id);
    if (aId < 0 || aId >= l.size())
      continue;
    // Done while the text is still there; syncing after its removal would cut off the last
    // pointer, not the one of this item.
    syncObjects(id);
    l.removeAt(aId);
    objects(id).removeAt(aId);
  }
}

void TDblStrList::Clear()
{
  L1.clear();
  L2.clear();
  fObjects1.clear();
  fObjects2.clear();
}

int TDblStrList::IndexOf(int aListId, const QString &aValue) const
{
  return indexIn(list(aListId), aValue);
}

int TDblStrList::IndexOfObject(int aListId, const void *aObj) const
{
  const qsizetype n = list(aListId).size();
  for (qsizetype i = 0; i < n; ++i)
    if (GetObject(aListId, int(i)) == aObj)
      return int(i);
  return -1;
}

// Both values must match at the same position: with a, b beside x, y, the pair a and y gives -1.
int TDblStrList::IndexOfSet(const QString &aValue1, const QString &aValue2) const
{
  const qsizetype n = std::min(L1.size(), L2.size());
  for (qsizetype i = 0; i < n; ++i)
    if (sameText(L1.at(i), aValue1) && sameText(L2.at(i), aValue2))
      return int(i);
  return -1;
}

// The first match wins, letter case ignored. An unknown value gives -1, which GetItem turns into
// an empty text, the same as for an empty partner.
QString TDblStrList::LinkedItem(const QString &aValue1) const
{
  return GetItem(2, IndexOf(1, aValue1));
}

QString TDblStrList::LinkedItemRev(const QString &aValue2) const
{
  return GetItem(1, IndexOf(2, aValue2));
}

void *TDblStrList::LinkedObject(const void *aObj1) const
{
  return GetObject(2, IndexOfObject(1, aObj1));
}

void *TDblStrList::LinkedObjectRev(const void *aObj2) const
{
  return GetObject(1, IndexOfObject(2, aObj2));
}

QString TDblStrList::Text(int aListId) const
{
  QString out;
  for (const QString &s : list(aListId)) {
    out += s;
    out += QLatin1String("\r\n");
  }
  return out;
}

int TDblStrList::Count() const
{
  return int(L1.size());
}

QString TDblStrList::GetItem(int aListId, int aPos) const
{
  const QStringList &l = list(aListId);
  return aPos >= 0 && aPos < l.size() ? l.at(aPos) : QString();
}

void TDblStrList::SetItem(int aListId, int aPos, const QString &aValue)
{
  QStringList &l = list(aListId);
  if (aPos >= 0 && aPos < l.size())
    l[aPos] = aValue;
}

void *TDblStrList::GetObject(int aListId, int aPos) const
{
  const QList<void *> &objs = objects(aListId);
  if (aPos < 0 || aPos >= list(aListId).size() || aPos >= objs.size())
    return nullptr;
  return objs.at(aPos);
}

void TDblStrList::SetObject(int aListId, int aPos, void *aObj)
{
  if (aPos < 0 || aPos >= list(aListId).size())
    return;
  syncObjects(aListId);
  objects(aListId)[aPos] = aObj;
}

bool TDblStrList::SaveToFile(const QString &aFileName) const
{
  QString text = Text(1);
  text += FileSeparator;
  text += QLatin1String("\r\n");
  text += Text(2);

  bool lossless = true;
  QByteArray bytes = QVAnsi::ToAnsi(text, &lossless);
  // Text that the ANSI form cannot hold is written as UTF-8 behind its byte-order mark instead, so
  // that no character is lost.
  if (!lossless)
    bytes = QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();

  // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
  // leaves an existing file untouched.
  QSaveFile f(aFileName);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// The lists are emptied first and filled last, so each failure leaves them empty.
bool TDblStrList::LoadFromFile(const QString &aFileName)
{
  Clear();
  QFile f(aFileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QStringList lines = QVAnsi::SplitLines(QVAnsi::DecodeTextFile(f.readAll()));
  // readAll returns what it got even on an error, so the error state is asked separately.
  if (f.error() != QFileDevice::NoError)
    return false;
  const qsizetype sep = lines.indexOf(FileSeparator);
  if (sep < 0)
    return false;
  L1 = lines.mid(0, sep);
  L2 = lines.mid(sep + 1);
  syncObjects(1);
  syncObjects(2);
  return true;
}

// ---------------------------------------------------------------------------
// TVarList

TVarList::TVarList(int aNumberOfLists)
{
  fLists.resize(std::max(aNumberOfLists, 0));
}

// The first column speaks for all, since rows are added and removed in every column together.
int TVarList::Count() const
{
  return fLists.isEmpty() ? 0 : int(fLists.first().Strings.size());
}

int TVarList::Add(const QStringList &aValues)
{
  return AddObject(aValues, {});
}

int TVarList::AddObject(const QStringList &aValues, const QList<void *> &aObjects)
{
  if (fLists.isEmpty())
    return -1;
  // Short input is padded and long input cut: with three columns, the values a, b give a, b and an
  // empty text.
  for (qsizetype i = 0; i < fLists.size(); ++i) {
    fLists[i].Strings.append(aValues.value(i));
    fLists[i].Objects.append(aObjects.value(i, nullptr));
  }
  return Count() - 1;
}

int TVarList::AddStrList(const QStringList &aList, const QList<void *> &aObjects)
{
  if (aList.isEmpty())
    return -1;
  return AddObject(aList, aObjects);
}

void TVarList::InsertItem(const QStringList &aValues, int aIndex)
{
  for (qsizetype i = 0; i < fLists.size(); ++i) {
    Column &c = fLists[i];
    // All columns are equally long, so the check on the first one decides and no row is left half
    // inserted.
    if (aIndex < 0 || aIndex > c.Strings.size())
      return;
    c.Strings.insert(aIndex, aValues.value(i));
    c.Objects.insert(aIndex, nullptr);
  }
}

void TVarList::Delete(int aItem)
{
  for (Column &c : fLists) {
    if (aItem < 0 || aItem >= c.Strings.size())
      return;
    c.Strings.removeAt(aItem);
    c.Objects.removeAt(aItem);
  }
}

void TVarList::ExchangeItem(int aOldIndex, int aNewIndex)
{
  for (Column &c : fLists) {
    const qsizetype n = c.Strings.size();
    if (aOldIndex < 0 || aOldIndex >= n || aNewIndex < 0 || aNewIndex >= n)
      return;
    c.Strings.swapItemsAt(aOldIndex, aNewIndex);
    c.Objects.swapItemsAt(aOldIndex, aNewIndex);
  }
}

// Empties the columns but keeps their number, so rows can be added again.
void TVarList::Clear()
{
  for (Column &c : fLists) {
    c.Strings.clear();
    c.Objects.clear();
  }
}

void TVarList::Assign(const TVarList &aVal)
{
  if (&aVal != this)
    fLists = aVal.fLists;
}

// The list number is tested before it is used as an index. Only the texts are measured, so the
// pointer methods rely on both having the same length.
bool TVarList::validCell(int aListNum, int aPos) const
{
  return aListNum >= 0 && aListNum < fLists.size() && aPos >= 0 && aPos < fLists.at(aListNum).Strings.size();
}

QString TVarList::GetItem(int aListNum, int aPos) const
{
  return validCell(aListNum, aPos) ? fLists.at(aListNum).Strings.at(aPos) : QString();
}

void TVarList::SetItem(int aListNum, int aPos, const QString &aValue)
{
  if (validCell(aListNum, aPos))
    fLists[aListNum].Strings[aPos] = aValue;
}

void *TVarList::GetObjects(int aListNum, int aPos) const
{
  return validCell(aListNum, aPos) ? fLists.at(aListNum).Objects.at(aPos) : nullptr;
}

void TVarList::SetObjects(int aListNum, int aPos, void *aValue)
{
  if (validCell(aListNum, aPos))
    fLists[aListNum].Objects[aPos] = aValue;
}

// The reference points into this object, so it must not be kept past an Assign or the object's
// end; the static empty list answers for numbers out of range.
const QStringList &TVarList::GetLItem(int aItemNum) const
{
  static const QStringList empty;
  return aItemNum >= 0 && aItemNum < fLists.size() ? fLists.at(aItemNum).Strings : empty;
}
