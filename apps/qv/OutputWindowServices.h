#pragma once

#include "IQVOutputHost.h"

// The output windows, as a program's host opens them for the lists, the
// contact window and the main window. Each answers true when it ran.
namespace QVOutputWindows {
bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF);
// The export wizard on the open database; false while none is open.
bool ShowExportWizardForContacts(const QStringList &aNAKeys);
bool ShowExportWizardForOpportunities(const QStringList &aOOKeys);
bool ShowExportWizardForHistories(const QStringList &aNAKeys);
// The document merge window on the open database.
bool ShowDocumentMergeForContact(int aNAKey);
bool ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption);
bool ShowDocumentMergeForGroup(int aGRKey);
bool ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey);
bool ShowDocumentMergeForOpportunities(const TDblStrList &aPairs);
bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                const QString &aMessage);
// The mass mailer over SMTP for a key list, a group or a call list.
bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode);
bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode);
bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller);
// The report explorer on the data filler's database.
bool ShowReportExplorer(TQVDBDataFiller *aFiller);
bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode);
} // namespace QVOutputWindows
