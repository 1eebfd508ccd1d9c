/*
 * Keeps the contact sync options in the registry, separately for each database. The constructor
 * builds the key path once, and the typed helpers open that key and then read or write one named
 * value. The public getters and setters are thin pairs over these helpers, and each getter
 * supplies the default for a value not yet stored.
 */
#include "ContactSyncRegRdr.h"

TContactSyncRegRdr::TContactSyncRegRdr(const QString &aFormKey, const QString &aDatabaseName, int aDefaultHeight,
                                       int aDefaultWidth)
    : TVZFormRegRdr(aFormKey, aDefaultHeight, aDefaultWidth)
{
  // The database name becomes a subkey of the form's path: for a database named Sales the key ends
  // in "\Sales", so its options do not mix with those of another database.
  fKey = FormRegPath() + QLatin1Char('\\') + aDatabaseName;
}

void TContactSyncRegRdr::openDatabaseKey()
{
  // Called before each read and write, because the reader holds one open key at a time and may
  // have been moved to another since.
  OpenKey(fKey, true);
}

int TContactSyncRegRdr::dbInt(const char *aName, int aDefault)
{
  openDatabaseKey();
  return ReadIntegerDef(QLatin1String(aName), aDefault);
}

void TContactSyncRegRdr::setDbInt(const char *aName, int aValue)
{
  openDatabaseKey();
  WriteInteger(QLatin1String(aName), aValue);
}

bool TContactSyncRegRdr::dbBool(const char *aName, bool aDefault)
{
  openDatabaseKey();
  return ReadBoolDef(QLatin1String(aName), aDefault);
}

void TContactSyncRegRdr::setDbBool(const char *aName, bool aValue)
{
  openDatabaseKey();
  WriteBool(QLatin1String(aName), aValue);
}

QString TContactSyncRegRdr::dbString(const char *aName)
{
  openDatabaseKey();
  // A value that is not stored reads as an empty string.
  return ReadStringDef(QLatin1String(aName), QString());
}

void TContactSyncRegRdr::setDbString(const char *aName, const QString &aValue)
{
  openDatabaseKey();
  WriteString(QLatin1String(aName), aValue);
}

// Getter and setter must use the same value name. Changing a name leaves settings already stored
// under the old one unread, and the default applies again.
int TContactSyncRegRdr::ActionIndex() { return dbInt("Action Index", 0); }
void TContactSyncRegRdr::SetActionIndex(int aValue) { setDbInt("Action Index", aValue); }
// Until the user chooses otherwise, display name and e-mail are on, while generation qualifier,
// address and phone are off.
bool TContactSyncRegRdr::DisplayName() { return dbBool("Display Name", true); }
void TContactSyncRegRdr::SetDisplayName(bool aValue) { setDbBool("Display Name", aValue); }
bool TContactSyncRegRdr::GenerationQualifier() { return dbBool("Generation Qualifier", false); }
void TContactSyncRegRdr::SetGenerationQualifier(bool aValue) { setDbBool("Generation Qualifier", aValue); }
bool TContactSyncRegRdr::Address() { return dbBool("Address", false); }
void TContactSyncRegRdr::SetAddress(bool aValue) { setDbBool("Address", aValue); }
bool TContactSyncRegRdr::Phone() { return dbBool("Phone", false); }
void TContactSyncRegRdr::SetPhone(bool aValue) { setDbBool("Phone", aValue); }
bool TContactSyncRegRdr::Email() { return dbBool("Email", true); }
void TContactSyncRegRdr::SetEmail(bool aValue) { setDbBool("Email", aValue); }
