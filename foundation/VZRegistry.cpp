/*
 * Adds reads with a fallback value to the registry class: a read that throws ERegistryException
 * yields the default, except for strings, which are judged by being empty.
 */
#include "VZRegistry.h"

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
  // No exception is caught here, and an empty stored text also gives the default.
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
  // Each name is written with an empty text as its value; a null list writes nothing.
  for (const QString &name : *aList)
    WriteString(name, QString());
}
