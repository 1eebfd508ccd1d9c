/*
 * Gives typed reads and writes of named values on one open key of a registry root. A root number
 * picks a hive, OpenKey turns the key text into the names in fPath, and later calls look that path
 * up again inside the hive's Read or Change callback. No pointer into the tree is kept between
 * calls, so a key removed meanwhile shows up as missing. Typed reads go through readValue and
 * typed writes through writeValue, which raises when the store refuses. A failed OpenKey leaves
 * its reason in fOpenError for the next write to report.
 */
#include "QVRegistry.h"

#include <QtEndian>
#include <cstring>

namespace {

std::shared_ptr<IQVRegistryHive> hiveOf(TQVRegRootKey aRoot)
{
  if (aRoot == HKEY_CURRENT_USER)
    return QVRegistryHives::CurrentUser();
  if (aRoot == HKEY_LOCAL_MACHINE)
    return QVRegistryHives::LocalMachine();
  return nullptr;
}

// Never returns, so a reader can use the value straight after its check without an else branch.
[[noreturn]] void raiseInvalidType(const QString &aName)
{
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(aName));
}

[[noreturn]] void raiseGetFailed(const QString &aName)
{
  throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(aName));
}

} // namespace

// fRootKey is declared before fHive in the class, so its default is already set when hiveOf reads
// it; swapping the two members would pass an unset number.
TQVRegistry::TQVRegistry() : fHive(hiveOf(fRootKey)) {}

TQVRegistry::~TQVRegistry() = default;

void TQVRegistry::SetRootKey(TQVRegRootKey aRootKey)
{
  // The key is closed first because fPath has meaning only below the old root.
  CloseKey();
  fRootKey = aRootKey;
  fHive = hiveOf(aRootKey);
}

QString TQVRegistry::CurrentPath() const
{
  return fKeyOpen ? fPath.join(QLatin1Char('\\')) : QString();
}

// With Software\Tools open, "Fonts" gives Software, Tools, Fonts, while "\Fonts" gives Fonts
// alone.
QStringList TQVRegistry::resolve(const QString &aKey) const
{
  const QStringList parts = QVRegSplitPath(aKey);
  if (aKey.startsWith(QLatin1Char('\\')) || !fKeyOpen)
    return parts;
  return fPath + parts;
}

bool TQVRegistry::OpenKey(const QString &aKey, bool aCanCreate)
{
  // Resolved before CloseKey, which empties the fPath a relative key builds on. CloseKey also
  // clears fOpenError, so it has to run before the failure messages below are set.
  const QStringList path = resolve(aKey);
  CloseKey();
  const QString pathText = path.join(QLatin1Char('\\'));
  if (!fHive) {
    fOpenError = QStringLiteral("this registry root is not kept here");
    return false;
  }
  // QVRegFile::Parse refuses key paths that are too deep, so a deeper key saved to the settings
  // file would make the whole file unreadable.
  if (path.size() > kQVRegMaxKeyDepth) {
    fOpenError = QStringLiteral("the key %1 is more than %2 levels deep").arg(pathText).arg(kQVRegMaxKeyDepth);
    return false;
  }
  bool exists = false;
  if (!fHive->Read([&](const TQVRegKey &aRoot) { exists = aRoot.Find(path) != nullptr; })) {
    fOpenError = fHive->LastError();
    return false;
  }
  if (!exists) {
    if (!aCanCreate || fHive->IsReadOnly()) {
      fOpenError = QStringLiteral("the key %1 does not exist").arg(pathText);
      return false;
    }
    // If another program made the key since the check above, created stays false, a file hive
    // skips the save, and the open still succeeds.
    if (!fHive->Change([&](TQVRegKey &aRoot) {
          bool created = false;
          aRoot.FindOrCreate(path, &created);
          return created;
        })) {
      fOpenError = fHive->LastError();
      return false;
    }
  }
  fPath = path;
  fKeyOpen = true;
  fReadOnly = fHive->IsReadOnly();
  return true;
}

bool TQVRegistry::OpenKeyReadOnly(const QString &aKey)
{
  // OpenKey sets fReadOnly from the hive, so the stricter flag can only be put on afterwards.
  const bool ok = OpenKey(aKey, false);
  if (ok)
    fReadOnly = true;
  return ok;
}

void TQVRegistry::CloseKey()
{
  fOpenError.clear();
  fKeyOpen = false;
  fReadOnly = false;
  fPath.clear();
}

bool TQVRegistry::CreateKey(const QString &aKey)
{
  const QStringList path = resolve(aKey);
  if (!fHive || fHive->IsReadOnly() || path.size() > kQVRegMaxKeyDepth)
    return false;
  // The result tells whether the store took the change, not whether the key is new: an existing
  // key gives true as well.
  return fHive->Change([&](TQVRegKey &aRoot) {
    bool created = false;
    aRoot.FindOrCreate(path, &created);
    return created;
  });
}

bool TQVRegistry::KeyExists(const QString &aKey)
{
  const QStringList path = resolve(aKey);
  bool exists = false;
  if (fHive)
    fHive->Read([&](const TQVRegKey &aRoot) { exists = aRoot.Find(path) != nullptr; });
  return exists;
}

bool TQVRegistry::DeleteKey(const QString &aKey)
{
  const QStringList path = resolve(aKey);
  if (!fHive || fHive->IsReadOnly() || path.isEmpty())
    return false;
  // Set inside the callback, before the hive saves, so it can be true although the save failed;
  // the result needs ok as well.
  bool removed = false;
  const bool ok = fHive->Change([&](TQVRegKey &aRoot) {
    removed = aRoot.Remove(path);
    return removed;
  });
  return ok && removed;
}

std::optional<TQVRegValue> TQVRegistry::readValue(const QString &aName)
{
  std::optional<TQVRegValue> out;
  if (!fHive || !fKeyOpen)
    return out;
  // The value is copied out because the tree is lent only while the callback runs. A failing hive
  // gives the same empty result as a missing value.
  fHive->Read([&](const TQVRegKey &aRoot) {
    if (const TQVRegKey *k = aRoot.Find(fPath))
      if (const TQVRegValue *v = k->Value(aName))
        out = *v;
  });
  return out;
}

void TQVRegistry::writeValue(const TQVRegValue &aValue)
{
  // The message carries the cause (the settings file and what is wrong
  // with it): the user has to mend the file, not the program.
  const auto fail = [&](const QString &aCause) {
    throw ERegistryException(QStringLiteral("Failed to set data for '%1': %2").arg(aValue.Name, aCause));
  };
  // fKeyOpen becomes true only in OpenKey, past its test for a hive, so fHive needs no test of its
  // own before Change.
  if (!fKeyOpen)
    fail(fOpenError.isEmpty() ? QStringLiteral("no key is open") : fOpenError);
  if (fReadOnly)
    fail(QStringLiteral("the key %1 is open for reading only").arg(CurrentPath()));
  // Change reports success both when the value needed no storing and when the key is gone. This
  // flag tells the two apart; without it a write to a removed key would be lost silently.
  bool keyFound = false;
  if (!fHive->Change([&](TQVRegKey &aRoot) {
        TQVRegKey *k = aRoot.Find(fPath);
        keyFound = k != nullptr;
        return k && k->SetValue(aValue);
      }))
    fail(fHive->LastError());
  if (!keyFound)
    fail(QStringLiteral("the key %1 no longer exists").arg(CurrentPath()));
}

bool TQVRegistry::ValueExists(const QString &aName)
{
  return readValue(aName).has_value();
}

bool TQVRegistry::DeleteValue(const QString &aName)
{
  if (!fHive || !fKeyOpen || fReadOnly)
    return false;
  bool removed = false;
  const bool ok = fHive->Change([&](TQVRegKey &aRoot) {
    TQVRegKey *k = aRoot.Find(fPath);
    removed = k && k->RemoveValue(aName);
    return removed;
  });
  return ok && removed;
}

void TQVRegistry::GetValueNames(QStringList &aList)
{
  aList.clear();
  if (fHive && fKeyOpen)
    fHive->Read([&](const TQVRegKey &aRoot) {
      if (const TQVRegKey *k = aRoot.Find(fPath))
        aList = k->ValueNames();
    });
}

void TQVRegistry::GetKeyNames(QStringList &aList)
{
  aList.clear();
  if (fHive && fKeyOpen)
    fHive->Read([&](const TQVRegKey &aRoot) {
      if (const TQVRegKey *k = aRoot.Find(fPath))
        aList = k->SubKeyNames();
    });
}

bool TQVRegistry::HasSubKeys()
{
  QStringList names;
  GetKeyNames(names);
  return !names.isEmpty();
}

TQVRegDataType TQVRegistry::GetDataType(const QString &aName)
{
  const auto v = readValue(aName);
  if (!v)
    return rdUnknown;
  switch (v->Kind()) {
  case TQVRegType::String:
    return rdString;
  case TQVRegType::ExpandString:
    return rdExpandString;
  case TQVRegType::DWord:
    return rdInteger;
  case TQVRegType::Binary:
    return rdBinary;
  default:
    return rdUnknown;
  }
}

QString TQVRegistry::ReadString(const QString &aName)
{
  const auto v = readValue(aName);
  if (!v)
    return {};
  if (!v->IsText())
    raiseInvalidType(aName);
  return v->AsText();
}

int TQVRegistry::ReadInteger(const QString &aName)
{
  const auto v = readValue(aName);
  if (!v)
    raiseGetFailed(aName);
  quint32 dw = 0;
  if (!v->AsDWord(dw))
    raiseInvalidType(aName);
  // The stored number is unsigned: 0xFFFFFFFF comes back as -1, the reverse of the cast in
  // WriteInteger.
  return int(dw);
}

bool TQVRegistry::ReadBool(const QString &aName)
{
  return ReadInteger(aName) != 0;
}

// The value is the eight bytes of a double, lowest byte first: 1.0 has the bits 0x3FF0000000000000
// and is stored as 00 00 00 00 00 00 F0 3F. Binary data of another length raises.
double TQVRegistry::ReadDateTime(const QString &aName)
{
  const QByteArray d = ReadBinaryData(aName);
  if (d.size() != int(sizeof(double)))
    raiseGetFailed(aName);
  const quint64 bits = qFromLittleEndian<quint64>(d.constData());
  double out = 0;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

QByteArray TQVRegistry::ReadBinaryData(const QString &aName)
{
  const auto v = readValue(aName);
  if (!v)
    raiseGetFailed(aName);
  if (v->Kind() != TQVRegType::Binary)
    raiseInvalidType(aName);
  return v->Data;
}

void TQVRegistry::WriteString(const QString &aName, const QString &aValue)
{
  writeValue(TQVRegValue::FromString(aName, aValue));
}

void TQVRegistry::WriteExpandString(const QString &aName, const QString &aValue)
{
  writeValue(TQVRegValue::FromString(aName, aValue, TQVRegType::ExpandString));
}

void TQVRegistry::WriteInteger(const QString &aName, int aValue)
{
  writeValue(TQVRegValue::FromDWord(aName, quint32(aValue)));
}

void TQVRegistry::WriteBool(const QString &aName, bool aValue)
{
  WriteInteger(aName, aValue ? 1 : 0);
}

void TQVRegistry::WriteDateTime(const QString &aName, double aValue)
{
  quint64 bits = 0;
  // Copies the bit pattern; a plain cast would convert the number and drop its fraction.
  std::memcpy(&bits, &aValue, sizeof bits);
  QByteArray d(int(sizeof bits), '\0');
  qToLittleEndian(bits, d.data());
  WriteBinaryData(aName, d);
}

void TQVRegistry::WriteBinaryData(const QString &aName, const QByteArray &aValue)
{
  writeValue(TQVRegValue::FromBinary(aName, aValue));
}
