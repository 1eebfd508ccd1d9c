#pragma once

#include "QVDBAccess.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TQVRegRdr;

// One database entry: the registered name is the entry's key in the
// settings; an entry added by hand carries its database name there.
struct TDBInfo
{
  QString FDBUserName; // registered name
  QString FDBName;
  TADOProviderType FProviderType = ptUnknownProvider;
  QString FServer;
  QString FUserName;
  QString FPassword;
};

// Brings older databases to Unicode text: SQL Server columns become their
// Unicode types, MariaDB tables utf8mb4, a PostgreSQL database in a
// single-byte encoding is copied into a UTF8 one. The stored passwords are
// re-encoded from the older form and the minimum client version raised to
// 9.2 in one transaction, only while the database's stamp is below that,
// so that no run encodes them twice.
class TConverter
{
  Q_DECLARE_TR_FUNCTIONS(TConverter)

public:
  // Progress of one database: a step's text and how far the steps are.
  using TProgress = std::function<void(const QString &aStep, int aDone, int aTotal)>;

  // Loads the registered SQL Server, PostgreSQL and MariaDB entries of the
  // current user (aReader may be given by a test; nullptr reads the
  // current user's settings).
  explicit TConverter(TQVRegRdr *aReader = nullptr);
  ~TConverter();
  TConverter(const TConverter &) = delete;
  TConverter &operator=(const TConverter &) = delete;

  TDBInfo *AddDB();
  TDBInfo *GetDBs(int aIndex) const;
  int GetDBsCount() const { return int(FDBs.size()); }
  // The registered databases left out of the list, each with why (a SQLite
  // database keeps its text as Unicode already), one line each.
  const QStringList &NotListed() const { return fNotListed; }

  // The first entry of that registered name.
  bool ConvertDB(const QString &aDBUserName, QString &aError);
  // The given entry itself: a hand-added entry never stands for a
  // registered one of the same name.
  bool ConvertDB(TDBInfo *aDB, QString &aError);
  // In list order, stopping at the first failure.
  bool ConvertAllDBs();
  // The last failure's text of ConvertAllDBs.
  const QString &LastError() const { return fLastError; }

  void SetProgress(TProgress aProgress) { fProgress = std::move(aProgress); }
  // The connection every database is opened on in turn (tests stop it
  // midway through its kill hook).
  TQVADOConnection *Connection() const { return FConnection.get(); }

  // The minimum client version the converted databases get: this
  // program's design (9 and 2), so that every older client refuses them
  // and this release opens them.
  static constexpr double kStampMajor = kQVDesignMajor;
  static constexpr double kStampMinor = kQVDesignMinor;
  // Whether a stamp read from QV_UTIL is below that (a null part reads 0).
  static bool BelowStamp(double aMajor, double aMinor);
  // Whether a database entry of that provider can be converted here.
  static bool Convertible(TADOProviderType aType);

private:
  void LoadRegisteredDBs(TQVRegRdr &aReader);
  bool convertSqlServer(QString &aError);
  bool convertMariaDB(QString &aError);
  bool convertPostgreSQL(const TDBInfo &aDB, QString &aError);
  void progress(const QString &aStep, int aDone, int aTotal);

  std::vector<std::unique_ptr<TDBInfo>> FDBs;
  std::unique_ptr<TQVADOConnection> FConnection;
  TProgress fProgress;
  QString fLastError;
  QStringList fNotListed;
};

// The re-encoding of the stored passwords with the stamp, on an open
// database handle of MariaDB, PostgreSQL or SQLite: one transaction, done
// only while the stamp in QV_UTIL is below 9.2. aDone tells whether it wrote.
bool QVReencodePasswords(QSqlDatabase aDB, bool &aDone, QString &aError);
