#include "ImportDuplicateActions.h"

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVLogs.h"
#include "QVSheetFile.h"

#include <QFile>
#include <QSaveFile>

void TQVImportDupState::SetDupGroup(TQVGroup *aGroup)
{
  fHasDupGroup = aGroup != nullptr;
  fDupGroupName = aGroup ? aGroup->Description() : QString();
}

namespace QVImporter
{

namespace
{

TQVGroupList *groupList(TQVDBDataFiller *aFiller)
{
  return aFiller && aFiller->GroupManager() ? aFiller->GroupManager()->GroupList() : nullptr;
}

// A value a spreadsheet would run as a formula keeps its text behind an
// apostrophe.
QString reportValue(const QString &aValue)
{
  static const QString kFormulaStarts = QStringLiteral("=+-@");
  return !aValue.isEmpty() && kFormulaStarts.contains(aValue.at(0)) ? QLatin1Char('\'') + aValue : aValue;
}

} // namespace

TDupAction::TDupAction(TQVImportDupState &aState, TQVDatamod *aDatamod) : ::TDupAction(aDatamod), fState(aState) {}

bool TDupAction::CheckDestinationGroup(const QString &aGroupName, QString &aError)
{
  if (aGroupName.isEmpty())
    return true;
  TQVGroupList *groups = groupList(Filler());
  if (groups && groups->GroupByName(aGroupName))
    return true;
  aError = tr("There is no group named \"%1\". Choose a group with \"Select Group\", or leave the field empty to "
              "import without a group.")
               .arg(aGroupName);
  return false;
}

void TDupAction::ImportContact(TQVPersonData *aPersonData, TQVCompanyData *aCompanyData, const QString &GroupName)
{
  fLast = TDupImportResult();
  int groupKey = -1;
  if (!GroupName.isEmpty()) {
    TQVGroupList *groups = groupList(Filler());
    TQVGroup *group = groups ? groups->GroupByName(GroupName) : nullptr;
    if (group)
      groupKey = group->DBKey();
    else
      ReportProblem(tr("There is no group named \"%1\"; the row was saved without it.").arg(GroupName));
  }
  fLast = ::TDupAction::ImportContact(aPersonData, aCompanyData, groupKey);
}

TQVGroup *TDupAction::ActiveDupGroup()
{
  TQVGroupList *groups = groupList(Filler());
  if (!fState.UseDupGroup() || !fState.HasDupGroup() || !groups)
    return nullptr;
  return static_cast<TQVGroup *>(groups->ItemByDescription(fState.DupGroupName()));
}

void TDupAction::AddToDupList(TQVContactData *aContactData)
{
  // Rows name the group the duplicates were put into, so a run that does
  // not flag duplicates lists none, whatever group an earlier run chose.
  if (!aContactData || !fState.UseDupGroup() || !fState.HasDupGroup())
    return;
  fState.DupList() << ADupList{aContactData->DisplayName(), QString(), fState.DupGroupName()};
}

void TDupAction::ReportProblem(const QString &aText)
{
  ::TDupAction::ReportProblem(aText);
  ++fFailures;
  Log(fDatabaseName, tr("Row %1").arg(fRow), aText);
}

void TDupAction::Log(const QString &aDatabaseName, const QString &aItem, const QString &aText)
{
  if (fHoldLog) {
    fHeldLog << TLogEntry{aDatabaseName, aItem, aText};
    return;
  }
  TQVImportLog log;
  log.WriteLogEntry(aDatabaseName, aItem, aText);
}

void TDupAction::SetHoldLog(bool aValue)
{
  if (!aValue)
    WriteHeldLog();
  fHoldLog = aValue;
}

void TDupAction::WriteHeldLog()
{
  TQVImportLog log;
  for (const TLogEntry &e : std::as_const(fHeldLog))
    log.WriteLogEntry(e.DatabaseName, e.Item, e.Text);
  fHeldLog.clear();
}

TDupAction::TBatchMark TDupAction::BatchMark() const
{
  return {Mark(), fFailures, fState.DupList().size(), fHeldLog.size()};
}

void TDupAction::BackToBatchMark(const TBatchMark &aMark)
{
  BackTo(aMark.Base);
  fFailures = aMark.Failures;
  if (fState.DupList().size() > aMark.StateDupList)
    fState.DupList().resize(aMark.StateDupList);
  if (fHeldLog.size() > aMark.HeldLog)
    fHeldLog.resize(aMark.HeldLog);
}

QString TDupAction::DuplicateReportQuestion(int aCount)
{
  return QString::number(aCount) + tr(" duplicate(s) imported. ") + tr("Create a file listing these duplicates?");
}

bool TDupAction::WriteDuplicateReport(const QList<ADupList> &aDupList, const QString &aFileName, QString &aError)
{
  if (QFile::exists(aFileName) && !QFile::remove(aFileName)) {
    aError = tr("The file \"%1\" cannot be replaced.").arg(aFileName);
    return false;
  }
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) {
    aError = tr("The file \"%1\" cannot be written: %2").arg(aFileName, file.errorString());
    return false;
  }
  // UTF-8 with its mark, so spreadsheets read the names as written.
  QByteArray text("\xEF\xBB\xBF");
  text += "DisplayName,GroupName\r\n";
  for (const ADupList &row : aDupList)
    text += TQVSheetFile::CSVLine({reportValue(row.DisplayName), reportValue(row.DuplicateGroup)}).toUtf8() + "\r\n";
  file.write(text);
  if (!file.commit()) {
    aError = tr("The file \"%1\" cannot be written: %2").arg(aFileName, file.errorString());
    return false;
  }
  return true;
}

} // namespace QVImporter
