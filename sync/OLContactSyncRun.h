#pragma once

#include "ContactSyncProgress.h"
#include "VZUtils.h"
#include "OLApi.h"
#include "QVDateTime.h"
#include "ContactSyncRegRdr.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TDupAction;
class TQVCompanyData;
class TQVContactWithAddresses;
class TQVPersonData;
class TQVDatamod;
class TQVDBDataFiller;

// Settings of the contact-folder window, one set per open database.
class TOLContactSyncRegRdr : public TContactSyncRegRdr
{
public:
  explicit TOLContactSyncRegRdr(const QString &aDatabaseName, int aDefaultHeight = 0, int aDefaultWidth = 0);

  int GRKey();
  void SetGRKey(int aValue);
  QString GroupName();
  void SetGroupName(const QString &aValue);
  TDateTime LastSyncDate();
  void SetLastSyncDate(TDateTime aValue);
  // "Never", or the date and time of the last run.
  QString LastSyncDateAsString();

protected:
  // The add-in's window gives the time of the last run in the short form.
  void SetLastSyncShortTime(bool aShort) { fLastSyncShortTime = aShort; }

private:
  bool fLastSyncShortTime = false;
};

// One person of the group as the run compares it with the folder.
struct TOLGroupRow
{
  int Key = -1;
  QString Control;
  QString FirstName, LastName, DisplayName, CompanyName, Generation, MiddleName;
  TDateTime TimeStamp = 0;
  int Revision = 0;
  int ConType = 0;
  QString Street, City, State, Zip, Country, Email;
  QString PhoneCountry, PhoneArea, Phone, PhoneExt;
  QString FaxCountry, FaxArea, Fax, FaxExt;
};

// Keeps one group in step with the user's contact folder: group contacts
// the folder lacks are made there, folder contacts without a link are
// brought in through the duplicate handling, and for linked pairs the side
// changed last overwrites the other. Runs without windows, reporting to a
// progress; a stop is honoured between steps.
class TOLContactSyncRun : public TQVContactSyncSteps
{
  Q_DECLARE_TR_FUNCTIONS(TOLContactSyncRun)

public:
  TOLContactSyncRun(TQVDatamod *aDatamod, TOLApiApplication *aOLApp, TDupAction *aDupAction);
  virtual ~TOLContactSyncRun();


  // The six steps for the group (seven for a run that compares both
  // ways); true when they all ran. Each run starts
  // unstopped.
  bool Run(int aGRKey);
  // Asks the run to stop after the step under way.
  void Abort() { fAbort = true; }
  bool Aborted() const { return fAbort; }
  // Empties the link of every linked item of the folder, so that the next
  // run brings them in again; false when the folder cannot be reached.
  bool ClearGUIDs();

  // Which side changed last: 1 the folder's, -1 the database's, 0 the same
  // second. Whole days first, then seconds of the day; milliseconds do not
  // count.
  static int CompareTimes(TDateTime aFolder, TDateTime aDatabase);
  // Country code, area code, number and extension as the folder shows a
  // number.
  static QString JoinPhone(const QString &aCountry, const QString &aArea, const QString &aNumber,
                           const QString &aExt);

  // The pairs (link value, item id) of the folder's linked items after a
  // run.
  const TDblStrList &CFGUIDList() const { return fCFGUIDList; }
  const QStringList &AddToOLList() const { return fAddToOLList; }

  // The text shown when the folder refuses items because it is full.
  static QString FolderFullText();

  // The link values of linked folder items whose contact is not (or no
  // longer) in the group; only a run that compares both ways lists them.
  const QStringList &FolderOnlyList() const { return fFolderOnlyList; }

protected:
  // A folder item without a link: made a contact of the group and linked.
  // false when the run must stop (a full folder), after its message.
  virtual bool importItem(const TOLApiItemPtr &aItem);
  // A variant that compares the folder with the group as well as the group
  // with the folder runs seven steps; the group is then read once.
  virtual bool ComparesBothWays() const { return false; }

  // The person and company a new folder item stands for.
  static void BuildIncoming(const TOLApiItem &aItem, TQVPersonData &aPerson, TQVCompanyData &aCompany);
  // Links a person to the company of exactly that name (letter case
  // aside), saving a new company when there is none; the company's key,
  // -1 when none could be linked (told).
  int LinkCompany(TQVContactWithAddresses *aContact, const QString &aCompanyName);
  // Saves an item; false after a failure (told), with aFull set when the
  // folder is full.
  bool saveItem(TOLApiItem &aItem, bool &aFull);
  void AddLink(const QString &aControl, const QString &aEntryID) { fCFGUIDList.Add(aControl, aEntryID); }
  TQVDatamod *Datamod() const { return fDatamod; }
  int GroupKey() const { return fGRKey; }

private:
  bool connect();
  bool loadGroup(int aGRKey);
  bool readFolder();
  void findFolderOnly();
  void findDifferences(bool aReload);
  bool addToOutlook();
  bool synchronise();
  void fillItem(TOLApiItem &aItem, const TOLGroupRow &aRow);
  void fillContact(TQVContactWithAddresses *aContact, const TOLApiItem &aItem);
  bool stampContact(int aKey, TDateTime aFolderTime);
  TDateTime folderTime(const TOLApiItem &aItem) const;
  void done(const QString &aText);
  bool stopRequested();

  TQVDatamod *fDatamod;
  TOLApiApplication *fOLApp;
  TDupAction *fDupAction;
  std::shared_ptr<TOLApiNamespace> fNamespace;
  TOLApiFolderPtr fContactFolder;
  bool fOLConnected = false;
  bool fAbort = false;
  int fGRKey = -1;
  QList<TOLGroupRow> fRows;
  QHash<QString, int> fRowByControl;
  TDblStrList fCFGUIDList;
  QStringList fAddToOLList;
  QStringList fFolderOnlyList;
  // The engine's clock less this machine's, so that folder times and
  // stored stamps are compared in one time zone.
  double fClockOffset = 0;
};
