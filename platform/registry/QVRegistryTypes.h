#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// Value types as the registry files and ".reg" texts number them.
enum class TQVRegType : quint32
{
  None = 0,
  String = 1,       // REG_SZ
  ExpandString = 2, // REG_EXPAND_SZ
  Binary = 3,       // REG_BINARY
  DWord = 4,        // REG_DWORD (little endian)
  MultiString = 7,  // REG_MULTI_SZ
};

// One named value. Data holds the bytes exactly as the platform keeps them:
// strings as UTF-16LE with a closing NUL, a double word as four bytes little
// endian, multi-strings as NUL-closed strings followed by one more NUL.
// Types the store does not interpret keep their number and bytes.
struct TQVRegValue
{
  QString Name; // empty: the key's default value
  quint32 Type = quint32(TQVRegType::None);
  QByteArray Data;

  static TQVRegValue FromString(const QString &aName, const QString &aText,
                                TQVRegType aType = TQVRegType::String);
  static TQVRegValue FromDWord(const QString &aName, quint32 aValue);
  static TQVRegValue FromBinary(const QString &aName, const QByteArray &aBytes);
  static TQVRegValue FromMultiString(const QString &aName, const QStringList &aLines);

  TQVRegType Kind() const { return TQVRegType(Type); }
  bool IsText() const { return Type == quint32(TQVRegType::String) || Type == quint32(TQVRegType::ExpandString); }
  // The text of a string value (up to its first NUL).
  QString AsText() const;
  // The double word; false when the value is not a 4-byte double word.
  bool AsDWord(quint32 &aValue) const;
  QStringList AsMultiString() const;

  bool operator==(const TQVRegValue &aOther) const = default;
};

// One key: its values in the order they were first written (the order the
// platform enumerates them) and its subkeys kept sorted without case.
class TQVRegKey
{
public:
  TQVRegKey() = default;
  explicit TQVRegKey(QString aName) : fName(std::move(aName)) {}

  const QString &Name() const { return fName; }

  // Names compare without case, as the platform compares them.
  static QString Fold(const QString &aName);

  const TQVRegKey *Find(const QStringList &aPath) const;
  TQVRegKey *Find(const QStringList &aPath);
  // Creates what is missing along the path; sets aCreated when anything was.
  TQVRegKey *FindOrCreate(const QStringList &aPath, bool *aCreated = nullptr);
  // Removes the key at the path with everything below it; the root stays.
  bool Remove(const QStringList &aPath);

  const std::vector<TQVRegKey> &SubKeys() const { return fSubKeys; }
  QStringList SubKeyNames() const;
  TQVRegKey *SubKey(const QString &aName);
  const TQVRegKey *SubKey(const QString &aName) const;
  TQVRegKey &AddSubKey(const QString &aName);
  bool RemoveSubKey(const QString &aName);

  const std::vector<TQVRegValue> &Values() const { return fValues; }
  QStringList ValueNames() const;
  const TQVRegValue *Value(const QString &aName) const;
  // Replaces the data of an existing value (keeping its place and the case of
  // its name) or appends a new one; false when nothing changed.
  bool SetValue(const TQVRegValue &aValue);
  bool RemoveValue(const QString &aName);

  bool operator==(const TQVRegKey &aOther) const = default;

private:
  QString fName;
  std::vector<TQVRegValue> fValues;
  std::vector<TQVRegKey> fSubKeys;
};

// The deepest key the registry keeps: levels below the root.
inline constexpr int kQVRegMaxKeyDepth = 512;

// Splits a key path at backslashes; empty parts are dropped.
QStringList QVRegSplitPath(const QString &aPath);
