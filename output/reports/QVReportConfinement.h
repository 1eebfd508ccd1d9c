#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>

class TQVADOConnection;

// What a report's statement or a script's command may do on an SQLite
// connection, decided by the library itself as it compiles each statement
// (its authorizer) and as it runs it (its progress handler): so no way of
// writing a statement gets around it.
class TQVSQLiteConfinement
{
  Q_DECLARE_TR_FUNCTIONS(TQVSQLiteConfinement)

public:
  struct TWrite
  {
    bool Insert = false;
    bool Update = false;
  };

  TQVSQLiteConfinement();
  ~TQVSQLiteConfinement();
  TQVSQLiteConfinement(const TQVSQLiteConfinement &) = delete;
  TQVSQLiteConfinement &operator=(const TQVSQLiteConfinement &) = delete;

  // Tables and views of the main schema that may be read, upper-cased.
  QSet<QString> Readable;
  // Tables of the main schema read only through the connection's own
  // secured views (their rows limited to what the user may read); the
  // value is the name of the view that may read the table.
  QHash<QString, QString> SecuredBy;
  // Views of the temp schema the connection made for itself.
  QSet<QString> OwnViews;
  // Names refused with a reason of their own.
  QHash<QString, QString> Refused;
  // What a command may change, per table; empty for a report connection.
  QHash<QString, TWrite> Writable;
  // Tables of SecuredBy a command writes through their views, whose
  // triggers check each row; any other write to a table of SecuredBy is
  // refused.
  QSet<QString> ConfinedWrites;
  // While set, the statements are the host's own (its transaction, the
  // writing of what the triggers queued), not a report's.
  bool Trusted = false;
  // The time a statement may run, in milliseconds; 0 for no limit.
  int TimeLimitMs = 0;

  // Names SecuredBy's views may have; call after filling it.
  void Seal();
  // One more view of the connection's own that may read what it names.
  void AddSecretView(const QString &aName) { fSecretViews.insert(aName.toUpper()); }
  // Puts the rules on the connection; false when it is no SQLite one.
  bool Install(TQVADOConnection *aCon);
  // Lifts the rules (before the connection closes).
  void Uninstall();

  // Starts a statement: its clock and its refusal.
  void Begin();
  // Why the last statement was stopped, or empty.
  const QString &Refusal() const { return fRefusal; }
  // Stops the running statement from another thread.
  void Cancel() { fCancel = true; }

  // The name of a function a report may use (lower-case).
  static bool AllowedFunction(const QString &aName);

  // Called by the library; internal.
  int Authorize(int aAction, const char *aArg1, const char *aArg2, const char *aDB, const char *aContext);
  int Progress();

private:
  int refuse(const QString &aWhy);

  void *fHandle = nullptr;
  QSet<QString> fSecretViews;
  QString fRefusal;
  QElapsedTimer fClock;
  std::atomic<bool> fCancel{false};
};
