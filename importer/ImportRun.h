#pragma once

#include "ImportSource.h"
#include "MatchedFields.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

class TQVADOConnection;
class TQVDBDataFiller;
class TQVPersonData;
class TQVCompanyData;
class TQVContactWithAddresses;
class TQVPropertyList;
class TQVAddress;
class TQVPhone;
class TQVTableSource;

namespace QVImporter
{
class TDupAction;
}

// The four primaries chosen on a primary page: address and phone kinds.
struct TQVImportPrimaries
{
  QString MailingAddress;
  QString Email;
  QString Phone;
  QString Fax;

  // What the primary page offers before the user chooses: the first linked
  // address kind as mailing address and e-mail, the first phone kind that
  // is no fax as phone, and the first fax kind as fax.
  static TQVImportPrimaries Defaults(const QStringList &aAddressKinds, const QStringList &aPhoneKinds);
};

// What the wizard's pages chose for a run.
struct TQVImportRunOptions
{
  int Action = 0; // TDupAction::TCollisionAction
  bool CheckEmail = true;
  bool CheckAddress = false;
  bool CheckPhone = false;
  bool CheckGenQual = false;
  bool CheckDisplayName = true;
  // A text file's first line is a row too.
  bool ImportFirstLine = false;
  bool IncludeHistory = false;
  QString GroupName;
  TQVImportPrimaries Person;
  TQVImportPrimaries Organisation;
  // Rows written in one transaction.
  int BatchRows = 1000;
  // The rows up to this one were imported by an earlier run that stopped:
  // this run goes on after it (-1: from the first row).
  int ResumeAfterRow = -1;
};

// Where a run stands, kept by the program outside the database so that a
// run that stopped (killed, say) can go on where it left off without
// importing a row twice. A batch is Pending from just before its commit:
// if the run dies then, the new person it saved last tells whether the
// commit went through (TQVImportRun::ResumeAfter).
struct TQVImportCheckpoint
{
  int CommittedRow = -1;
  int PendingRow = -1;
  int PendingKey = -1;
  QString PendingControl;
};

class IQVImportCheckpoints
{
public:
  virtual ~IQVImportCheckpoints() = default;
  virtual void Pending(const TQVImportCheckpoint &aCheckpoint) = 0;
  virtual void Committed(int aRow) = 0;
  // The run read every row: nothing is left to continue.
  virtual void Finished() = 0;
};

// The checkpoints of the import wizard's runs, kept in its settings for
// one source at a time: aSource names the file, its table and the
// database, so that a checkpoint is offered only for the same import.
class TQVImportResumeStore : public IQVImportCheckpoints
{
public:
  explicit TQVImportResumeStore(const QString &aSource) : fSource(aSource) {}
  // Writes a commit it held back.
  ~TQVImportResumeStore() override;
  // The stored checkpoint of this source; false when there is none.
  bool Stored(TQVImportCheckpoint &aCheckpoint) const;
  // Each writes the settings file at most once. A batch whose pending
  // checkpoint names a new person needs no second write for its commit:
  // that person tells whether the commit went through, and the next
  // batch's pending checkpoint (or the end of the run) carries the
  // committed row.
  void Pending(const TQVImportCheckpoint &aCheckpoint) override;
  void Committed(int aRow) override;
  void Finished() override;

private:
  void writeHeld();
  QString fSource;
  TQVImportCheckpoint fLastPending;
  // A commit told but not written yet; -1 when none.
  int fHeldRow = -1;
};

// How a run ended.
struct TQVImportRunResult
{
  Q_DECLARE_TR_FUNCTIONS(TQVImportRunResult)

public:
  bool Started = false;
  bool Stopped = false;
  int Rows = 0;        // rows read
  int Imported = 0;    // rows that saved a contact
  int Skipped = 0;     // rows with nothing to save, or an ignored duplicate
  int Failed = 0;      // rows not saved
  int Persons = 0;     // people added
  int Companies = 0;   // organisations added
  int Updated = 0;     // stored contacts a row appended to or overwrote
  int LastSavedRow = 0;
  // The last row whose batch is in the database.
  int LastCommittedRow = 0;
  // The row after which this run began (-1: from the first row).
  int ResumedAfterRow = -1;
  QString Message;     // refusal or "no records found"

  // What the run did, for the message at its end.
  QString Summary() const;
};

// The run: every row of the opened source becomes a person and an
// organisation through the matched list and goes to the duplicate handler,
// which saves it. Failures go to the import log with their row; a stop
// asked through the progress ends the run after the current row.
class TQVImportRun
{
  Q_DECLARE_TR_FUNCTIONS(TQVImportRun)

public:
  TQVImportRun(TQVDBDataFiller *aFiller, QVImporter::TDupAction &aDupAction, const TQVImportLabels &aLabels);

  void SetDatabaseName(const QString &aValue) { fDatabaseName = aValue; }
  void SetCreatorName(const QString &aValue) { fCreatorName = aValue; }
  // Told of each batch's commit; none by default.
  void SetCheckpoints(IQVImportCheckpoints *aValue) { fCheckpoints = aValue; }

  // The row after which a run that stopped at aCheckpoint goes on: the
  // pending batch's row when its last new person is in the database, else
  // the row committed before it.
  static int ResumeAfter(TQVADOConnection *aCon, const TQVImportCheckpoint &aCheckpoint);

  // The entries of a matched list the run would pass over: names of fields
  // it does not know (other labels), entries out of tree order, columns past
  // the source's and unknown property definitions. One line per entry.
  QStringList CheckMatchedList(const TDblStrList &aMatched, int aColumnCount);

  // Refused (nothing read) when the user may not create contacts or no
  // source is open.
  TQVImportRunResult RunImport(TQVRowSource &aSource, const TDblStrList &aMatched, const TQVImportRunOptions &aOptions,
                               TQVImportProgress *aProgress);

  // One row into a person and an organisation; handed to the duplicate
  // handler unless aDryRun. With aFirstLine the values are the parts of a
  // text file's first line.
  void BuildContactFromRow(TQVRowSource &aSource, const TDblStrList &aMatched, const TQVImportRunOptions &aOptions,
                           bool aFirstLine, bool aDryRun = false);
  // The matched list's entries the last build used.
  const QSet<int> &UsedEntries() const { return fUsed; }

  static void PopulateAddr(TQVAddress *aAddress, const QString &aDescription, const QString &aStreet,
                           const QString &aCity, const QString &aState, const QString &aZip, const QString &aCountry,
                           const QString &aEmail, const QString &aWeb);
  static void PopulatePhone(TQVPhone *aPhone, const QString &aDescription, const QString &aCountryCode,
                            const QString &aAreaCode, const QString &aNumber, const QString &aExt);

  void LogImportError(const QString &aImportItem, const QString &aErrorMsg);

private:
  struct Pending
  {
    bool Mailing = false, Email = false, Phone = false, Fax = false;
  };

  bool at(const QString &aName) const;
  QString take();
  // The next kind of a branch at the cursor with the values of its fields,
  // in their order; false once the cursor has left the branch.
  bool nextKind(const QString &aBranch, const QStringList &aFields, QString &aKind, QStringList &aValues);
  void addresses(TQVContactWithAddresses *aContact, const QString &aBranch, const TQVImportPrimaries &aPrim);
  void phones(TQVContactWithAddresses *aContact, const QString &aBranch, const TQVImportPrimaries &aPrim);
  void properties(TQVPropertyList *aList, const QString &aBranch);
  void applyPendingAddress(TQVContactWithAddresses *aContact);
  void applyPendingPhone(TQVContactWithAddresses *aContact);
  QString cell(int aColumn);

  TQVDBDataFiller *fFiller;
  QVImporter::TDupAction &fDup;
  IQVImportCheckpoints *fCheckpoints = nullptr;
  // The last person the open batch made, for its checkpoint.
  int fBatchNewKey = -1;
  // The creation day of the open batch's contacts; 0 outside a run.
  double fToday = 0;
  QString fBatchNewControl;
  TQVImportLabels fLabels;
  QString fDatabaseName;
  QString fCreatorName;

  // The row being built.
  TQVRowSource *fSource = nullptr;
  TQVTableSource *fTable = nullptr;
  const TDblStrList *fMatched = nullptr;
  bool fFirstLine = false;
  bool fDry = false;
  int fCursor = 0;
  QSet<int> fUsed;
  Pending fPending;
};
