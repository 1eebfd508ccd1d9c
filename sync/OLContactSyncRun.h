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
class TQVContactWithAddresses;
class TQVDatamod;
class TQVDBDataFiller;

// Settings of the contact-folder window, one set per open database.
class TOLContactSyncRegRdr : public TContactSyncRegRdr
{
public:
  explicit TOLContactSyncRegRdr(const QString &aDatabaseName);

  int GRKey();
  void SetGRKey(int aValue);
  QString GroupName();
  void SetGroupName(const QString &aValue);
  TDateTime LastSyncDate();
  void SetLastSyncDate(TDateTime aValue);
  // "Never", or the date and time of the last run.
  QString LastSyncDateAsString();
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
  ~TOLContactSyncRun();


  // The six steps for the group; true when they all ran. Each run starts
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

private:
  bool connect();
  bool loadGroup(int aGRKey);
  void readFolder();
  void findDifferences();
  bool addToOutlook();
  bool synchronise();
  void importItem(const TOLApiItemPtr &aItem);
  void fillItem(TOLApiItem &aItem, const TOLGroupRow &aRow);
  void fillContact(TQVContactWithAddresses *aContact, const TOLApiItem &aItem);
  // Saves an item; false after a failure (told), with aFull set when the
  // folder is full.
  bool saveItem(TOLApiItem &aItem, bool &aFull);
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
  // The engine's clock less this machine's, so that folder times and
  // stored stamps are compared in one time zone.
  double fClockOffset = 0;
};
