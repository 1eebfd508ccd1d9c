#pragma once

#include "QVDateTime.h"
#include "VZDB.h"

#include <QString>
#include <cstdint>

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

// The gateway between the record classes and the database. Only what the
// records need of it so far: the connection they read through and whether
// the database is secured.
class TQVDBDataFiller
{
public:
  explicit TQVDBDataFiller(TQVADOConnection *aDBConnection = nullptr) : fDBConn(aDBConnection) {}
  virtual ~TQVDBDataFiller() = default;
  TQVDBDataFiller(const TQVDBDataFiller &) = delete;
  TQVDBDataFiller &operator=(const TQVDBDataFiller &) = delete;

  TQVADOConnection *DBConnection() const { return fDBConn; }
  void SetDBConnection(TQVADOConnection *aValue) { fDBConn = aValue; }
  bool Security() const { return fSecurity; }
  void SetSecurity(bool aValue) { fSecurity = aValue; }

private:
  TQVADOConnection *fDBConn = nullptr;
  bool fSecurity = false;
};
