#pragma once

class QString;
class TQVADOConnection;
class TQVDBDataFiller;
class TQVLDAPCon;

// What a store of the data module asks of the program's module: the
// current data filler (made again on every connect, so a store asks each
// time and keeps none), its connection, the directory connection, and the
// windows' wait cursor and messages.
class IQVDatamodContext
{
public:
  virtual ~IQVDatamodContext();

  virtual TQVDBDataFiller *DataFiller() const = 0;
  // The filler's connection; nullptr while there is no filler.
  virtual TQVADOConnection *DBConnection() const = 0;
  virtual TQVLDAPCon *LDAPCon() const = 0;
  // Row security applies: outside the administrator program, on a secured
  // database.
  virtual bool RowSecurity() = 0;
  virtual void SetBusy(bool aBusy) = 0;
  // A notice, and a failure the user sees as an error; both are kept as
  // the last message for callers without windows.
  virtual void TellUser(const QString &aText) = 0;
  virtual void TellError(const QString &aText) = 0;
};

// The base of the module's stores: what each holds of the module and reads
// through it. A store is not copied: it answers for the one module.
class TQVDatamodStore
{
protected:
  explicit TQVDatamodStore(IQVDatamodContext &aContext) : fContext(aContext) {}
  TQVDatamodStore(const TQVDatamodStore &) = delete;
  TQVDatamodStore &operator=(const TQVDatamodStore &) = delete;

  TQVADOConnection *DBConnection() const { return fContext.DBConnection(); }
  TQVDBDataFiller *filler() const { return fContext.DataFiller(); }

  IQVDatamodContext &fContext;
};
