#include "OutputWindowServices.h"

#include "ContactResults.h"
#include "DMUMain.h"
#include "ExportWizard.h"
#include "MassMailer.h"
#include "QVDataModule.h"
#include "ReportExplorer.h"
#include "RichEditor.h"
#include "VZUtils.h"

bool TQVOutputWindowServices::ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF)
{
  return ::ShowRichTextDialog(aCaption, aReadOnly, aRTF);
}

namespace {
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

namespace {
TQVDBDataFiller *openFiller()
{
  TQVDatamod *dm = QVDatamod();
  return dm && dm->DataFiller() && dm->DBConnection() ? dm->DataFiller() : nullptr;
}
} // namespace

bool TQVOutputWindowServices::ShowDocumentMergeForContact(int aNAKey)
{
  return ::ShowDocumentMergeForContact(openFiller(), aNAKey);
}

bool TQVOutputWindowServices::ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption)
{
  return ::ShowDocumentMergeForKeyList(openFiller(), aNAKeys, aSourceCaption);
}

bool TQVOutputWindowServices::ShowDocumentMergeForGroup(int aGRKey)
{
  TQVDBDataFiller *filler = openFiller();
  if (!filler)
    return false;
  // The members the user may see, as the group's other commands list them.
  QStringList keys;
  QVDatamod()->GenerateNAKeyListFromGRKey(keys, aGRKey);
  return ::ShowDocumentMergeForGroup(filler, aGRKey, keys);
}

bool TQVOutputWindowServices::ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey)
{
  return ::ShowDocumentMergeForOpportunity(openFiller(), aOOKey, aNAKey);
}

bool TQVOutputWindowServices::ShowDocumentMergeForOpportunities(const TDblStrList &aPairs)
{
  QList<TQVMergeRecord> records;
  for (int i = 0; i < aPairs.Count(); ++i) {
    bool okContact = false, okOpp = false;
    const int contact = aPairs.GetItem(1, i).toInt(&okContact);
    const int opp = aPairs.GetItem(2, i).toInt(&okOpp);
    if (okContact && okOpp)
      records << TQVMergeRecord{contact, opp};
  }
  return ::ShowDocumentMergeForOpportunities(openFiller(), records);
}

bool TQVOutputWindowServices::ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames,
                                                         const QString &aCaption, const QString &aMessage)
{
  ::ShowContactResultsForLists(aKeys, aNames, aCaption, aMessage);
  return true;
}

bool TQVOutputWindowServices::ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller,
                                                       bool aFaxMode)
{
  return ::ShowMassMailerForKeyList(aNAKeys, aFiller, aFaxMode);
}

bool TQVOutputWindowServices::ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode)
{
  return ::ShowMassMailerForGroup(aGRKey, aFiller, aFaxMode);
}

bool TQVOutputWindowServices::ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller)
{
  return ::ShowMassMailerForCallList(aCLKey, aFiller);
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
