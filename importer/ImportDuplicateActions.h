#pragma once

#include "DuplicateActions.h"
#include "ImportSource.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class TQVGroup;

// What the import wizard keeps across runs for the duplicate handling:
// whether this run flags duplicates, the group chosen last for them (kept
// by its name, as the group manager may reload its list), and the rows of
// the duplicate report, which are not emptied between runs.
class TQVImportDupState
{
public:
  bool UseDupGroup() const { return fUseDupGroup; }
  void SetUseDupGroup(bool aValue) { fUseDupGroup = aValue; }
  void SetDupGroup(TQVGroup *aGroup);
  bool HasDupGroup() const { return fHasDupGroup; }
  const QString &DupGroupName() const { return fDupGroupName; }
  QList<ADupList> &DupList() { return fDupList; }
  const QList<ADupList> &DupList() const { return fDupList; }

private:
  bool fUseDupGroup = false;
  bool fHasDupGroup = false;
  QString fDupGroupName;
  QList<ADupList> fDupList;
};

namespace QVImporter
{

// The importer's duplicate handler: the duplicate handling of contacts
// coming in from outside, with the group, the flag and the duplicate rows
// kept by the wizard, the destination group named by its name, and every
// problem of a row written to the import log with the row's number.
// Contacts a source makes besides the row's own (GoldMine's additional
// contacts) come through the same handler.
class TDupAction : public ::TDupAction, public TQVImportContactSink
{
  Q_DECLARE_TR_FUNCTIONS(QVImporter::TDupAction)

public:
  TDupAction(TQVImportDupState &aState, TQVDatamod *aDatamod = nullptr);

  // The database name every log entry carries.
  void SetDatabaseName(const QString &aValue) { fDatabaseName = aValue; }
  // The source row being built (from 1); it names the log entries.
  void SetRow(int aRow) { fRow = aRow; }
  int Row() const { return fRow; }

  // Checked before a run: an empty name imports without a group; a name
  // that matches no group (letter case aside) is refused with the reason.
  bool CheckDestinationGroup(const QString &aGroupName, QString &aError);

  // One row's person and organisation, the destination group given by its
  // name (empty: none), found in the group manager's list ignoring case.
  void ImportContact(TQVPersonData *aPersonData, TQVCompanyData *aCompanyData, const QString &GroupName) override;
  using ::TDupAction::ImportContact;

  // What the last ImportContact saved.
  const TDupImportResult &LastResult() const { return fLast; }

  // Problems of the run so far (each one written to the import log).
  int FailureCount() const { return fFailures; }
  void ResetFailureCount() { fFailures = 0; }

  // An entry of the import log. While entries are held (a batch of rows
  // is open) they wait for WriteHeldLog, so that rows taken back and
  // written again are logged once; not holding writes at once.
  void Log(const QString &aDatabaseName, const QString &aItem, const QString &aText);
  void SetHoldLog(bool aValue);
  void WriteHeldLog();

  // The point a batch began at: the lists, the counters and the held log
  // entries, and back to it when the batch is taken back.
  struct TBatchMark
  {
    ::TDupAction::TMark Base;
    int Failures = 0;
    qsizetype StateDupList = 0;
    qsizetype HeldLog = 0;
  };
  TBatchMark BatchMark() const;
  void BackToBatchMark(const TBatchMark &aMark);

  void AddToDupList(TQVContactData *aContactData) override;

  // The report of the duplicates: the line "DisplayName,GroupName" and one
  // line per row, RFC 4180 quoting, and an apostrophe before a value that
  // a spreadsheet would take for a formula. An existing file is replaced.
  static bool WriteDuplicateReport(const QList<ADupList> &aDupList, const QString &aFileName, QString &aError);
  static QString DuplicateReportQuestion(int aCount);
  static QString DuplicateReportFilter() { return QStringLiteral("Comma Delimited files (*.csv)|*.CSV"); }

protected:
  TQVGroup *ActiveDupGroup() override;
  void ReportProblem(const QString &aText) override;

private:
  TQVImportDupState &fState;
  QString fDatabaseName;
  int fRow = 0;
  int fFailures = 0;
  TDupImportResult fLast;
  struct TLogEntry
  {
    QString DatabaseName, Item, Text;
  };
  bool fHoldLog = false;
  QList<TLogEntry> fHeldLog;
};

} // namespace QVImporter
