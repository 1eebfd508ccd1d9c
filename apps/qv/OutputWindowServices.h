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
  // The document merge window on the open database.
  bool ShowDocumentMergeForContact(int aNAKey) override;
  bool ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption) override;
  bool ShowDocumentMergeForGroup(int aGRKey) override;
  bool ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey) override;
  bool ShowDocumentMergeForOpportunities(const TDblStrList &aPairs) override;
  bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                  const QString &aMessage) override;
  // The mass mailer over SMTP for a key list, a group or a call list.
  bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode) override;
  bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode) override;
  bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller) override;
  // The report explorer on the data filler's database.
  bool ShowReportExplorer(TQVDBDataFiller *aFiller) override;
  bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode) override;
};
