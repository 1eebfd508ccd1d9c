#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TDblStrList;
class TQVDBDataFiller;

// Which keys a report run is limited to.
enum TKLMode { klNone = 0, klContacts = 1, klOpps = 2 };

// The entry points of documents, mass mail, export and reports that the
// windows call. Each returns true when it ran; the built-in service has no
// such tools yet and answers every call with false and NotAvailableText(),
// which the caller shows. A program with the tools installs its own service.
class TQVOutputServices
{
  Q_DECLARE_TR_FUNCTIONS(TQVOutputServices)

public:
  virtual ~TQVOutputServices();

  // The service in force; never null.
  static TQVOutputServices &Instance();
  // Installs a service (not owned); null goes back to the built-in one.
  static void SetInstance(TQVOutputServices *aServices);

  static QString NotAvailableText();

  virtual bool ShowDocumentMergeForContact(int aNAKey);
  virtual bool ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption);
  virtual bool ShowDocumentMergeForGroup(int aGRKey);
  virtual bool ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey);
  // Pairs: name = contact key, value = opportunity key.
  virtual bool ShowDocumentMergeForOpportunities(const TDblStrList &aPairs);
  virtual bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode);
  virtual bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode);
  virtual bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller);
  virtual bool ShowExportWizardForContacts(const QStringList &aNAKeys);
  virtual bool ShowExportWizardForOpportunities(const QStringList &aOOKeys);
  virtual bool ShowExportWizardForHistories(const QStringList &aNAKeys);
  virtual bool ShowReportExplorer(TQVDBDataFiller *aFiller);
  virtual bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode);
  virtual bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames,
                                          const QString &aCaption, const QString &aMessage);
  // Edits rich text; false leaves the text as it was.
  virtual bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF);
};
