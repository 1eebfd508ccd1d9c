#pragma once

#include "QVDateTime.h"
#include "QVRegistry.h"

#include <QString>
#include <QStringList>

class TDblStrList;

// The registry accessor every settings reader derives from: typed reads
// that yield the caller's default instead of failing, a pair list kept as
// the values of one key, and strings kept as Base64 text. All act on the
// key that is open; the caller opens it first.
class TVZRegistry : public TQVRegistry
{
public:
  TVZRegistry();
  ~TVZRegistry() override;

  // The stored double word as a Boolean (any non-zero value is true); the
  // default when the value is missing, is no double word, or cannot be read.
  bool ReadBoolDef(const QString &aName, bool aDefault);
  int ReadIntegerDef(const QString &aName, int aDefault);
  // The stored string; the default when the value is missing or empty.
  // A value of another type raises ERegistryException.
  QString ReadStringDef(const QString &aName, const QString &aDefault);
  TDateTime ReadDateTimeDef(const QString &aName, TDateTime aDefault);
  // ReadStringDef, then Base64-decoded to text through the ANSI code page;
  // the default is given in its stored (Base64) form.
  QString ReadMimeStringDef(const QString &aName, const QString &aDefault);
  // L1 := the names of all values of the open key (the default value
  // included when set), and each one's string data appended to L2.
  void ReadDblStrList(TDblStrList *aList);
  // One string value per pair: named by the L1 entry, holding the L2 entry.
  void WriteDblStrList(const TDblStrList *aList);
  void WriteMimeString(const QString &aName, const QString &aText);
  // One empty string value per item, named by the item.
  void WriteValueNames(const QStringList *aList);
};
