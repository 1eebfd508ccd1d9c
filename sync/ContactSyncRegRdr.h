#pragma once

#include "VZFormRegRdr.h"

#include <QString>

// Settings a sync window keeps for each open database: its form's key
// followed by the database's name, with the collision options both windows
// store there.
class TContactSyncRegRdr : public TVZFormRegRdr
{
public:
  int ActionIndex();
  void SetActionIndex(int aValue);
  bool DisplayName();
  void SetDisplayName(bool aValue);
  bool GenerationQualifier();
  void SetGenerationQualifier(bool aValue);
  bool Address();
  void SetAddress(bool aValue);
  bool Phone();
  void SetPhone(bool aValue);
  bool Email();
  void SetEmail(bool aValue);

protected:
  TContactSyncRegRdr(const QString &aFormKey, const QString &aDatabaseName, int aDefaultHeight = 0,
                     int aDefaultWidth = 0);

  int dbInt(const char *aName, int aDefault);
  void setDbInt(const char *aName, int aValue);
  bool dbBool(const char *aName, bool aDefault);
  void setDbBool(const char *aName, bool aValue);
  QString dbString(const char *aName);
  void setDbString(const char *aName, const QString &aValue);
  // The database's own key, made when missing.
  void openDatabaseKey();
  const QString &DatabaseKey() const { return fKey; }
  // A reader whose values live under a key of its own rather than one per
  // database.
  void SetDatabaseKey(const QString &aKeyPath) { fKey = aKeyPath; }

private:
  QString fKey;
};
