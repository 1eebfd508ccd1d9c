#pragma once

#include "QVRegistryHive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// The registry error: raised by the plain typed reads and by writes, as the
// platform's registry class raises it.
class ERegistryException : public std::runtime_error
{
public:
  explicit ERegistryException(const QString &aMessage)
      : std::runtime_error(aMessage.toStdString()), fMessage(aMessage)
  {}
  const QString &Message() const { return fMessage; }

private:
  QString fMessage;
};

using TQVRegRootKey = quint32;
inline constexpr TQVRegRootKey HKEY_CURRENT_USER = 0x80000001u;
inline constexpr TQVRegRootKey HKEY_LOCAL_MACHINE = 0x80000002u;

enum TQVRegDataType
{
  rdUnknown,
  rdString,
  rdExpandString,
  rdInteger,
  rdBinary,
};

// Key-by-key access to a registry root: one key open at a time, typed
// reads and writes on it. Paths beginning with a backslash start at the
// root; others start at the open key (or the root when none is open).
class TQVRegistry
{
public:
  TQVRegistry();
  virtual ~TQVRegistry();
  TQVRegistry(const TQVRegistry &) = delete;
  TQVRegistry &operator=(const TQVRegistry &) = delete;

  TQVRegRootKey RootKey() const { return fRootKey; }
  // Closes the open key; the hive of an unknown root opens nothing.
  void SetRootKey(TQVRegRootKey aRootKey);

  bool HasCurrentKey() const { return fKeyOpen; }
  // The open key's path below the root, without a leading backslash.
  QString CurrentPath() const;

  bool OpenKey(const QString &aKey, bool aCanCreate);
  bool OpenKeyReadOnly(const QString &aKey);
  void CloseKey();
  bool CreateKey(const QString &aKey);
  bool KeyExists(const QString &aKey);
  // Removes the key with all its subkeys and values.
  bool DeleteKey(const QString &aKey);

  bool ValueExists(const QString &aName);
  bool DeleteValue(const QString &aName);
  // The names of the open key's values / subkeys; the list is cleared first.
  void GetValueNames(QStringList &aList);
  void GetKeyNames(QStringList &aList);
  bool HasSubKeys();
  // rdUnknown for a missing value and for types without a reader.
  TQVRegDataType GetDataType(const QString &aName);

  // A missing value reads as the empty string; a value of another type
  // raises.
  QString ReadString(const QString &aName);
  // Missing or mistyped values raise.
  int ReadInteger(const QString &aName);
  bool ReadBool(const QString &aName);
  double ReadDateTime(const QString &aName);
  QByteArray ReadBinaryData(const QString &aName);

  // Writes raise when no key is open for writing or the store fails.
  void WriteString(const QString &aName, const QString &aValue);
  void WriteExpandString(const QString &aName, const QString &aValue);
  void WriteInteger(const QString &aName, int aValue);
  void WriteBool(const QString &aName, bool aValue);
  void WriteDateTime(const QString &aName, double aValue);
  void WriteBinaryData(const QString &aName, const QByteArray &aValue);

protected:
  // The value as stored; empty when the value or the key is missing.
  std::optional<TQVRegValue> readValue(const QString &aName);
  void writeValue(const TQVRegValue &aValue);

private:
  QStringList resolve(const QString &aKey) const;

  TQVRegRootKey fRootKey = HKEY_CURRENT_USER;
  std::shared_ptr<IQVRegistryHive> fHive;
  QStringList fPath;
  bool fKeyOpen = false;
  bool fReadOnly = false;
  // Why the last OpenKey failed; a write without an open key names it.
  QString fOpenError;
};
