#pragma once

#include "QVDateTime.h"
#include "VZDB.h"

#include <QString>
#include <cstdint>
#include <memory>

// A colour value: red in the lowest byte, green in the second, blue in the
// third.
using TColor = std::int32_t;

// Literal SQL text for the provider of the open connection. Every value
// that enters a statement as text goes through one of these.
QString SQLQuotedStr(const QString &aText);
QString SQLDateTimeLiteral(TADOProviderType aProvider, TDateTime aValue);
QString SQLCurrentTimestamp(TADOProviderType aProvider);
TColor HTMLColorToColor(const QString &aHTMLColor);
QString ColorToHTMLColor(TColor aColor);

// The number form of the SQL Server and Access literals: 15 significant
// digits, "." as separator, an exponent of at least four digits.
QString SQLExponentNumber(double aValue);

class TQVADOConnection;
class TQVQuery;
class TQVItem;
class TQVGroupManager;
class TQVCallListManager;
class TIVEntryList;
class TIVLicenseDetailList;
class TVZDDModuleEntryList;
class TQVAppLauncherList;
class TQVCSAList;

// The gateway between the record classes and the database. Only what the
// records need of it so far: the connection they read through, whether
// the database is secured, the managers they hand on, the loads of the
// lists they make on first read, and the save of any record.
class TQVDBDataFiller
{
public:
  explicit TQVDBDataFiller(TQVADOConnection *aDBConnection = nullptr);
  virtual ~TQVDBDataFiller();
  TQVDBDataFiller(const TQVDBDataFiller &) = delete;
  TQVDBDataFiller &operator=(const TQVDBDataFiller &) = delete;

  TQVADOConnection *DBConnection() const { return fDBConn; }
  void SetDBConnection(TQVADOConnection *aValue);
  bool Security() const { return fSecurity; }
  void SetSecurity(bool aValue) { fSecurity = aValue; }

  // The managers of the current user's groups and call lists; none until
  // the managers are built.
  virtual TQVGroupManager *GroupManager() { return nullptr; }
  virtual TQVCallListManager *CallListManager() { return nullptr; }

  // List loads by the owner the list was given; each false (and nothing
  // loaded) until the loads are built.
  virtual bool FillEntryList(TIVEntryList *aList);
  virtual bool FillLicenseDetailList(TIVLicenseDetailList *aList);
  virtual bool FillDDModuleEntryList(TVZDDModuleEntryList *aList);
  virtual bool FillAppLauncherList(TQVAppLauncherList *aList);
  virtual bool FillCSAList(TQVCSAList *aList);

  // Saves any record or list (its deletions included) on the filler's own
  // save query; false for none or without a connection.
  virtual bool SaveItem(TQVItem *aItem);

private:
  TQVADOConnection *fDBConn = nullptr;
  bool fSecurity = false;
  std::unique_ptr<TQVQuery> fSaveDS;
};
