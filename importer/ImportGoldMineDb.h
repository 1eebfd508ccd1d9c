#pragma once

#include "ImportSource.h"
#include "QVImportTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <memory>

// A GoldMine database folder: CONTACT1 gives one row per contact, ContSupp
// each account's primary e-mail address and web site, profile records and
// additional contacts, conthist its history, ContUDef readable column
// names. Its tables are dBASE files, found by name whatever their case and
// read whole when the folder is opened; the support tables are indexed
// once by account number, so each row finds its records without a query.
class TImportGoldMine : public TQVRowSource
{
  Q_DECLARE_TR_FUNCTIONS(TImportGoldMine)

public:
  // Opens the folder; LastError holds the reason when it is no GoldMine
  // database ("Can not import GoldMine, ...") or a table is damaged.
  explicit TImportGoldMine(const QString &DBPath);
  ~TImportGoldMine() override;

  bool IsOpen() const { return fOpen; }

  // No columns when CONTACT1 could not be read (IsOpen is false).
  void GetColumns(QStringList &ColNames) override;
  int GetContactNumber() override;
  void StartFirst() override;
  void MoveNext() override;
  bool GetByIndex(int aIndex, QString &aResult) override;
  void Histories(TQVPersonData *PersonTCD) override;

  // The account's profile records as history notes of the person.
  void ImportOtherContactInfo(TQVPersonData *PersonTCD);
  // The account's additional contacts, each a person of its own handed to
  // the duplicate handler with the row's group, as the row's own contact.
  void ImportContacts(const QString &aToGroup, TQVImportContactSink &aSink);

  const QString &AccountNo() const { return fAccountNo; }
  const QString &ContactName() const { return fContactName; }
  int EmailIndex() const { return fEmailIndex; }
  int WebSiteIndex() const { return fWebSiteIndex; }

private:
  bool readTable(const QString &aName, TQVImportTable &aTable, bool aRequired);
  void keepCurrent();
  QString primarySupport(const QString &aContact) const;
  QList<int> supportRows() const;

  QString fPath;
  bool fOpen = false;
  TQVImportTable fContact1;
  TQVImportTable fContSupp;
  TQVImportTable fContHist;
  TQVImportTable fContUDef;
  // Positions in CONTACT1 of the columns offered, in column order.
  QList<int> fColumnFields;
  QStringList fColumns;
  QMultiHash<QString, int> fSuppByAccount;
  QMultiHash<QString, int> fHistByAccount;
  int fAccountField = -1;
  int fCurrent = 0;
  QString fAccountNo;
  QString fContactName;
  int fEmailIndex = -1;
  int fWebSiteIndex = -1;
};
