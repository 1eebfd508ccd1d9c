#pragma once

#include "GWApi.h"
#include "ContactSyncRegRdr.h"
#include "ContactSyncProgress.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class TDupAction;
class TQVCompanyData;
class TQVContactData;
class TQVContactWithAddresses;
class TQVDatamod;
class TQVPersonData;

// Settings of the address-book window: the association and the collision
// options per open database, the company option for all of them.
class TGwAddrBookSyncRegRdr : public TContactSyncRegRdr
{
public:
  explicit TGwAddrBookSyncRegRdr(const QString &aDatabaseName);

  int GroupKey();
  void SetGroupKey(int aValue);
  QString GroupWiseABName();
  void SetGroupWiseABName(const QString &aValue);
  bool PushCompanyRecsToGW();
  void SetPushCompanyRecsToGW(bool aValue);
  // Forgets the association and the options of the database.
  void BreakAssociation();
};

// Keeps one group in step with one personal address book: group contacts
// the book lacks are added to it, book entries the database lacks come in
// (persons through the duplicate handling), and contacts changed since the
// last run are pushed to their entries. Nothing flows back from an entry
// that is linked already. Runs without windows, reporting to a progress;
// a stop is honoured between steps.
class TGwAddrBookSyncRun : public TQVContactSyncSteps
{
  Q_DECLARE_TR_FUNCTIONS(TGwAddrBookSyncRun)

public:
  TGwAddrBookSyncRun(TQVDatamod *aDatamod, TGWApiAccountPtr aAccount, TDupAction *aDupAction);
  ~TGwAddrBookSyncRun();

  void SetPushCompanies(bool aValue) { fPushCompanies = aValue; }

  // The books a group can be associated with: every personal book but the
  // system's own.
  static QStringList BookNames(const TGWApiAccountPtr &aAccount, QString *aError = nullptr);
  // Makes the book ready: the "DBID" field definition; false with the
  // reason.
  static bool PrepareBook(const TGWApiAccountPtr &aAccount, const QString &aBookName, QString &aError);

  // Finds the definitions the entry fields "Title" and "Department" carry
  // and whether the user may change them on persons and on companies.
  void FindTitleAndDepartment();
  int PropDefKeyTitle() const { return fPropDefKeyTitle; }
  int PropDefKeyDept() const { return fPropDefKeyDept; }

  // The eight steps; true when they all ran. Each run starts unstopped.
  bool Run(int aGroupKey, const QString &aBookName);
  void Stop() { fStop = true; }
  bool Stopped() const { return fStop; }

  const QStringList &AbNAKeyList() const { return fAbNAKeyList; }
  const QStringList &AddToCwList() const { return fAddToCwList; }
  const QStringList &AddToGwList() const { return fAddToGwList; }

private:
  bool connect(const QString &aBookName);
  void importEntry(const TGWApiAddressBookEntryPtr &aEntry);
  void importPerson(const TGWApiAddressBookEntryPtr &aEntry);
  void importCompany(const TGWApiAddressBookEntryPtr &aEntry);
  void readEntryInto(TQVContactWithAddresses *aContact, const TGWApiAddressBookEntryPtr &aEntry, bool aPerson);
  void addContactToBook(const QString &aControl);
  bool addEntry(TQVContactData *aContact);
  // Writes the contact's fields into the entry; false (told) when one
  // could not be written.
  bool writeFields(TQVContactData *aContact, const TGWApiAddressBookEntryPtr &aEntry);
  void pushModified();
  QString field(const TGWApiAddressBookEntryPtr &aEntry, const QString &aName) const;
  bool stopRequested();

  TQVDatamod *fDatamod;
  TGWApiAccountPtr fAccount;
  TDupAction *fDupAction;
  bool fPushCompanies = false;
  bool fStop = false;
  int fGroupKey = -1;
  TGWApiAddressBookPtr fAddrBook;
  TDblStrList fGroupKeyList;
  QSet<QString> fGroupControls;
  QStringList fAbNAKeyList;
  QStringList fAddToCwList;
  QStringList fAddToGwList;
  int fPropDefKeyTitle = -1;
  int fPropDefKeyDept = -1;
  bool fTitleAssocWithPerson = false;
  bool fTitleAssocWithCompany = false;
  bool fDeptAssocWithPerson = false;
  bool fDeptAssocWithCompany = false;
};
