#pragma once

#include "ImportSource.h"
#include "QVImportTable.h"

#include <QCoreApplication>
#include <QVariant>
#include <memory>

// The operations of an ACT! database the reader relies on, with ACT!'s
// own numbering: field positions and record data by field number.
class TActView
{
public:
  virtual ~TActView() = default;
  // Selects all contacts (26, "", 1).
  virtual void Lookup(int aKind, const QString &aValue, int aMode) = 0;
  virtual bool IsEOF() = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveNext() = 0;
  virtual int RecordCount() = 0;
  virtual int FieldCount() = 0;
  virtual QVariant FieldIDAt(int aPosition) = 0;
  virtual QString Label(const QVariant &aFieldID) = 0;
  virtual QString Data(const QVariant &aFieldIDOrNumber) = 0;
  virtual void SetContactScope(const QString &aContactID) = 0;
};

class TActDatabase
{
public:
  virtual ~TActDatabase() = default;
  virtual bool Open(const QString &aPath) = 0;
  virtual bool IsMultiUser() = 0;
  virtual void validateuser(const QString &aUserName, const QString &aPassword) = 0;
  virtual bool Error() = 0;
  virtual bool IsOpen() = 0;
  virtual void Close() = 0;
  virtual TActView *Contact() = 0;
  // Views this database may lack (nullptr): then there is no history.
  virtual TActView *ACTIVITY() = 0;
  virtual TActView *NOTEHISTORY() = 0;
  // The first field position offered as a column: ACT!'s server keeps
  // bookkeeping fields in positions 1 to 5.
  virtual int FirstColumnPosition() const = 0;
  // Why Open failed.
  virtual QString LastError() const = 0;
};

// An ACT! contact table (.dbf) read as a dBASE table: every field is a
// column, nobody logs in, and it holds no activities or notes.
class TActDbfDatabase : public TActDatabase
{
public:
  TActDbfDatabase();
  ~TActDbfDatabase() override;
  bool Open(const QString &aPath) override;
  bool IsMultiUser() override { return false; }
  void validateuser(const QString &, const QString &) override {}
  bool Error() override { return false; }
  bool IsOpen() override { return fOpen; }
  void Close() override { fOpen = false; }
  TActView *Contact() override;
  TActView *ACTIVITY() override { return nullptr; }
  TActView *NOTEHISTORY() override { return nullptr; }
  int FirstColumnPosition() const override { return 1; }
  QString LastError() const override { return fError; }

private:
  class TDbfView;
  TQVImportTable fTable;
  std::unique_ptr<TDbfView> fContacts;
  bool fOpen = false;
  QString fError;
};

// The ACT! source: the contact view's fields as columns, its contacts as
// rows and, where the database has them, activities and notes as history.
class TImportAct : public TQVRowSource
{
  Q_DECLARE_TR_FUNCTIONS(TImportAct)

public:
  // Without a database given, the .dbf reader.
  explicit TImportAct(std::unique_ptr<TActDatabase> aDatabase = nullptr);
  ~TImportAct() override;

  // What the wizard says beside "Include History?" for this source.
  static QString HistoryNotice();

  bool ConnectToDb(const QString &dbName, const QString &UName, const QString &Password);
  bool Login() const { return fLogin; }

  void GetColumns(QStringList &ColNames) override;
  int GetContactNumber() override;
  void StartFirst() override;
  void MoveNext() override;
  bool GetByIndex(int aIndex, QString &aResult) override;
  void Histories(TQVPersonData *PersonTCD) override;

private:
  void keepRecord();

  std::unique_ptr<TActDatabase> fActDb;
  QStringList fLabels;
  QStringList fValues;
  QString fStrContactID;
  QString fDBName, fUName, fPassword;
  bool fLogin = false;
  bool fAlreadyLoggedIn = false;
};
