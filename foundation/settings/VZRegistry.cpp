/*
 * Layers forgiving reads and list transfers over the base accessor's typed calls. Numeric, Boolean
 * and date reads turn ERegistryException into the caller's default, while the string read tests
 * for emptiness instead, and the Base64 and pair-list reads are built on it.
 */
#include "VZRegistry.h"

#include "QVAnsi.h"
#include "VZUtils.h"
#include "internal/QVBase64_p.h"

TVZRegistry::TVZRegistry() = default;

TVZRegistry::~TVZRegistry()
{
  CloseKey();
}

bool TVZRegistry::ReadBoolDef(const QString &aName, bool aDefault)
{
  try {
    return ReadBool(aName);
  } catch (const ERegistryException &) {
    return aDefault;
  }
}

int TVZRegistry::ReadIntegerDef(const QString &aName, int aDefault)
{
  try {
    return ReadInteger(aName);
  } catch (const ERegistryException &) {
    return aDefault;
  }
}

QString TVZRegistry::ReadStringDef(const QString &aName, const QString &aDefault)
{
  // Not caught here, so an exception for a wrongly typed value also leaves ReadMimeStringDef and
  // ReadDblStrList.
  const QString value = ReadString(aName);
  return value.isEmpty() ? aDefault : value;
}

TDateTime TVZRegistry::ReadDateTimeDef(const QString &aName, TDateTime aDefault)
{
  try {
    return ReadDateTime(aName);
  } catch (const ERegistryException &) {
    return aDefault;
  }
}

void TVZRegistry::WriteValueNames(const QStringList *aList)
{
  if (!aList)
    return;
  for (const QString &name : *aList)
    WriteString(name, QString());
}

QString TVZRegistry::ReadMimeStringDef(const QString &aName, const QString &aDefault)
{
  return QVAnsi::FromAnsi(QVBase64::Decode(ReadStringDef(aName, aDefault)));
}

void TVZRegistry::WriteMimeString(const QString &aName, const QString &aText)
{
  WriteString(aName, QVBase64::Encode(QVAnsi::ToAnsi(aText)));
}

void TVZRegistry::ReadDblStrList(TDblStrList *aList)
{
  if (!aList)
    return;
  QStringList names;
  GetValueNames(names);
  // L1 is replaced but L2 only grows, so the pairs line up only if L2 arrives empty.
  aList->L1 = names;
  for (const QString &name : names)
    aList->L2.append(ReadStringDef(name, QString()));
}

void TVZRegistry::WriteDblStrList(const TDblStrList *aList)
{
  if (!aList)
    return;
  // Nothing is deleted first: values missing from the list stay in the key, and of two pairs with
  // one name the later wins.
  for (int i = 0; i < aList->Count(); ++i)
    WriteString(aList->GetItem(1, i), aList->GetItem(2, i));
}
