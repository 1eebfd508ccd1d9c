/*
 * Encodes and decodes the bytes of registry values and keeps the tree of keys that the hives hold
 * in memory. The From functions turn text and numbers into the stored layout, and the As functions
 * read that layout back. Names are matched on their folded form, and Find, FindOrCreate and Remove
 * walk a path one key at a time through SubKey and AddSubKey. Values and subkeys sit directly in
 * vectors, so a pointer into a key's list may dangle once that list is added to or erased from.
 */
#include "QVRegistryTypes.h"

#include <QtEndian>
#include <algorithm>

namespace {

// Takes each unit apart with a mask and a shift, so the low byte comes first on any host. "A"
// becomes 41 00 00 00.
QByteArray utf16Closed(const QString &aText)
{
  QByteArray out;
  out.reserve((aText.size() + 1) * 2);
  for (QChar c : aText) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  out.append('\0');
  out.append('\0');
  return out;
}

// aFrom counts bytes while aCount counts 16-bit units. The caller must make sure that aFrom + 2 *
// aCount bytes exist.
QString fromUtf16(const QByteArray &aBytes, qsizetype aFrom, qsizetype aCount)
{
  QString s;
  s.reserve(aCount);
  for (qsizetype i = 0; i < aCount; ++i) {
    const auto lo = uchar(aBytes[aFrom + 2 * i]);
    const auto hi = uchar(aBytes[aFrom + 2 * i + 1]);
    s.append(QChar(char16_t(lo | (hi << 8))));
  }
  return s;
}

// Only the element's name is folded here, so aFolded must come in already folded or nothing with
// capitals matches.
template <typename List, typename Name>
auto findByName(List &aList, const QString &aFolded, Name aName)
{
  return std::find_if(aList.begin(), aList.end(),
                      [&](const auto &e) { return TQVRegKey::Fold(aName(e)) == aFolded; });
}

} // namespace

TQVRegValue TQVRegValue::FromString(const QString &aName, const QString &aText, TQVRegType aType)
{
  return TQVRegValue{aName, quint32(aType), utf16Closed(aText)};
}

TQVRegValue TQVRegValue::FromDWord(const QString &aName, quint32 aValue)
{
  QByteArray d(4, '\0');
  qToLittleEndian(aValue, d.data());
  return TQVRegValue{aName, quint32(TQVRegType::DWord), d};
}

TQVRegValue TQVRegValue::FromBinary(const QString &aName, const QByteArray &aBytes)
{
  return TQVRegValue{aName, quint32(TQVRegType::Binary), aBytes};
}

// {"ab", "c"} becomes 61 00 62 00 00 00 63 00 00 00 00 00. An empty list leaves just the closing
// NUL.
TQVRegValue TQVRegValue::FromMultiString(const QString &aName, const QStringList &aLines)
{
  QByteArray d;
  for (const QString &l : aLines)
    d += utf16Closed(l);
  d.append('\0');
  d.append('\0');
  return TQVRegValue{aName, quint32(TQVRegType::MultiString), d};
}

QString TQVRegValue::AsText() const
{
  // Halving the size ignores an odd last byte, and the bound on n copes with data that has no
  // closing NUL.
  const qsizetype units = Data.size() / 2;
  qsizetype n = 0;
  while (n < units && (Data[2 * n] != '\0' || Data[2 * n + 1] != '\0'))
    ++n;
  return fromUtf16(Data, 0, n);
}

bool TQVRegValue::AsDWord(quint32 &aValue) const
{
  // The size is checked as well as the type because imported data can have any length. aValue
  // stays untouched on false.
  if (Type != quint32(TQVRegType::DWord) || Data.size() != 4)
    return false;
  aValue = qFromLittleEndian<quint32>(Data.constData());
  return true;
}

QStringList TQVRegValue::AsMultiString() const
{
  QStringList out;
  const qsizetype units = Data.size() / 2;
  qsizetype start = 0;
  // For the units a b 0 c 0 0, the NUL at 2 yields "ab", the one at 4 yields "c", and the one at 5
  // equals start and ends the list.
  for (qsizetype i = 0; i < units; ++i) {
    if (Data[2 * i] == '\0' && Data[2 * i + 1] == '\0') {
      if (i == start)
        break; // the closing empty string
      out << fromUtf16(Data, 2 * start, i - start);
      start = i + 1;
    }
  }
  return out;
}

QString TQVRegKey::Fold(const QString &aName)
{
  return aName.toCaseFolded();
}

const TQVRegKey *TQVRegKey::Find(const QStringList &aPath) const
{
  const TQVRegKey *k = this;
  for (const QString &part : aPath) {
    k = k->SubKey(part);
    if (!k)
      return nullptr;
  }
  return k;
}

TQVRegKey *TQVRegKey::Find(const QStringList &aPath)
{
  // Dropping const is allowed because this overload is only reached through a non-const key.
  return const_cast<TQVRegKey *>(static_cast<const TQVRegKey *>(this)->Find(aPath));
}

TQVRegKey *TQVRegKey::FindOrCreate(const QStringList &aPath, bool *aCreated)
{
  TQVRegKey *k = this;
  for (const QString &part : aPath) {
    TQVRegKey *next = k->SubKey(part);
    if (!next) {
      next = &k->AddSubKey(part);
      // The flag is only ever set to true, so the caller has to start it at false.
      if (aCreated)
        *aCreated = true;
    }
    k = next;
  }
  return k;
}

bool TQVRegKey::Remove(const QStringList &aPath)
{
  // An empty path means this key itself, which has no parent here to remove it from. With one
  // part, the parent is this key.
  if (aPath.isEmpty())
    return false;
  TQVRegKey *parent = Find(aPath.mid(0, aPath.size() - 1));
  return parent && parent->RemoveSubKey(aPath.last());
}

QStringList TQVRegKey::SubKeyNames() const
{
  QStringList out;
  for (const TQVRegKey &k : fSubKeys)
    out << k.fName;
  return out;
}

TQVRegKey *TQVRegKey::SubKey(const QString &aName)
{
  auto it = findByName(fSubKeys, Fold(aName), [](const TQVRegKey &k) { return k.fName; });
  return it == fSubKeys.end() ? nullptr : &*it;
}

const TQVRegKey *TQVRegKey::SubKey(const QString &aName) const
{
  return const_cast<TQVRegKey *>(this)->SubKey(aName);
}

TQVRegKey &TQVRegKey::AddSubKey(const QString &aName)
{
  if (TQVRegKey *k = SubKey(aName))
    return *k;
  const QString folded = Fold(aName);
  // Inserting at the lower bound of the folded names keeps the list sorted. The insertion can move
  // sibling keys in memory.
  auto pos = std::lower_bound(fSubKeys.begin(), fSubKeys.end(), folded,
                              [](const TQVRegKey &k, const QString &f) { return Fold(k.fName) < f; });
  return *fSubKeys.insert(pos, TQVRegKey(aName));
}

bool TQVRegKey::RemoveSubKey(const QString &aName)
{
  auto it = findByName(fSubKeys, Fold(aName), [](const TQVRegKey &k) { return k.fName; });
  if (it == fSubKeys.end())
    return false;
  fSubKeys.erase(it);
  return true;
}

QStringList TQVRegKey::ValueNames() const
{
  QStringList out;
  for (const TQVRegValue &v : fValues)
    out << v.Name;
  return out;
}

const TQVRegValue *TQVRegKey::Value(const QString &aName) const
{
  auto it = findByName(fValues, Fold(aName), [](const TQVRegValue &v) { return v.Name; });
  return it == fValues.end() ? nullptr : &*it;
}

bool TQVRegKey::SetValue(const TQVRegValue &aValue)
{
  auto it = findByName(fValues, Fold(aValue.Name), [](const TQVRegValue &v) { return v.Name; });
  if (it == fValues.end()) {
    fValues.push_back(aValue);
    return true;
  }
  // A name that differs only in case, with equal type and data, counts as no change.
  if (it->Type == aValue.Type && it->Data == aValue.Data)
    return false;
  it->Type = aValue.Type;
  it->Data = aValue.Data;
  return true;
}

bool TQVRegKey::RemoveValue(const QString &aName)
{
  auto it = findByName(fValues, Fold(aName), [](const TQVRegValue &v) { return v.Name; });
  if (it == fValues.end())
    return false;
  fValues.erase(it);
  return true;
}

QStringList QVRegSplitPath(const QString &aPath)
{
  // "\Software\T" gives {"Software", "T"}, so a leading separator makes no difference to the
  // parts.
  return aPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}
