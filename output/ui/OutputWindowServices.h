#pragma once

#include "QVOutputServices.h"

// The output entry points this program has windows for; the rest answer as
// not available.
class TQVOutputWindowServices : public TQVOutputServices
{
public:
  bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF) override;
  // The export wizard on the open database; false while none is open.
  bool ShowExportWizardForContacts(const QStringList &aNAKeys) override;
  bool ShowExportWizardForOpportunities(const QStringList &aOOKeys) override;
  bool ShowExportWizardForHistories(const QStringList &aNAKeys) override;
  // The report explorer on the data filler's database.
  bool ShowReportExplorer(TQVDBDataFiller *aFiller) override;
  bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode) override;
};
