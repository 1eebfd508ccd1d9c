/*
 * Links the output layer's entry points to the program's own windows by passing each call on to a
 * free function of the same name. The three export methods go through withOpenDatabase, which
 * supplies the data filler and database name; the other methods pass their arguments straight on.
 */
#include "OutputWindowServices.h"

#include "ExportWizard.h"
#include "QVDataModule.h"
#include "ReportExplorer.h"
#include "RichEditor.h"

bool TQVOutputWindowServices::ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF)
{
  // The leading :: selects the free function; without it the name would resolve to this method,
  // which would call itself without end.
  return ::ShowRichTextDialog(aCaption, aReadOnly, aRTF);
}

namespace {
// Tests the data module, its filler and its connection in that order, so nothing is called on a
// null pointer. False means aShow did not run; true means only that it ran, as its own outcome is
// not reported.
template <class F>
bool withOpenDatabase(F aShow)
{
  TQVDatamod *dm = QVDatamod();
  if (!dm || !dm->DataFiller() || !dm->DBConnection())
    return false;
  aShow(dm->DataFiller(), dm->GetDatabaseName(dm->DBConnection()));
  return true;
}
} // namespace

bool TQVOutputWindowServices::ShowExportWizardForContacts(const QStringList &aNAKeys)
{
  return withOpenDatabase([&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForContacts(aNAKeys, f, db); });
}

bool TQVOutputWindowServices::ShowExportWizardForOpportunities(const QStringList &aOOKeys)
{
  return withOpenDatabase(
      [&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForOpportunities(aOOKeys, f, db); });
}

bool TQVOutputWindowServices::ShowExportWizardForHistories(const QStringList &aNAKeys)
{
  return withOpenDatabase([&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForHistories(aNAKeys, f, db); });
}

bool TQVOutputWindowServices::ShowReportExplorer(TQVDBDataFiller *aFiller)
{
  return ::ShowReportExplorer(aFiller);
}

bool TQVOutputWindowServices::ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText,
                                                    TKLMode aMode)
{
  return ::ShowReportsForKeyList(aFiller, aKeysCommaText, aMode);
}
