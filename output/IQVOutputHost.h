#pragma once

#include <QString>
#include <QStringList>

class TDblStrList;
class TQVDBDataFiller;
class TQVHistory;

// Which keys a report run is limited to.
enum TKLMode { klNone = 0, klContacts = 1, klOpps = 2 };

// What documents, mass mail, export and reports ask of the program they run
// in: the windows of output that the lists, the contact window and the main
// window open, and the forms of other subsystems that output's own windows
// open (the contact windows' history note, the options dialog).
class IQVOutputHost
{
public:
  virtual ~IQVOutputHost();

  // The output windows. Each answers true when it ran; false when the
  // window is not part of the program, which the caller shows with
  // QVOutputNotAvailableText().
  virtual bool ShowDocumentMergeForContact(int aNAKey) = 0;
  virtual bool ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption) = 0;
  virtual bool ShowDocumentMergeForGroup(int aGRKey) = 0;
  virtual bool ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey) = 0;
  // Pairs: name = contact key, value = opportunity key.
  virtual bool ShowDocumentMergeForOpportunities(const TDblStrList &aPairs) = 0;
  virtual bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode) = 0;
  virtual bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode) = 0;
  virtual bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller) = 0;
  virtual bool ShowExportWizardForContacts(const QStringList &aNAKeys) = 0;
  virtual bool ShowExportWizardForOpportunities(const QStringList &aOOKeys) = 0;
  virtual bool ShowExportWizardForHistories(const QStringList &aNAKeys) = 0;
  virtual bool ShowReportExplorer(TQVDBDataFiller *aFiller) = 0;
  virtual bool ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText, TKLMode aMode) = 0;
  virtual bool ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames,
                                          const QString &aCaption, const QString &aMessage) = 0;
  // Edits rich text; false leaves the text as it was.
  virtual bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF) = 0;

  // The document merge's history note form: fills the subject, text, date
  // and creator of aHistory (an opportunity history in an opportunity
  // merge); false when the user cancelled.
  virtual bool AskDMUHistoryNote(TQVHistory &aHistory, bool aOpportunity) = 0;
  // The mass mailer's "Configure Settings": the options at their e-mail
  // page; true when the user saved them.
  virtual bool ShowMassMailerOptions() = 0;
};

// The answers of a program that has none of the output windows: each
// answers false. What QVOutputHostOrNone() gives without a host; tests
// derive their hosts from it.
class TQVOutputHostNotAvailable : public IQVOutputHost
{
public:
  bool ShowDocumentMergeForContact(int) override;
  bool ShowDocumentMergeForKeyList(const QStringList &, const QString &) override;
  bool ShowDocumentMergeForGroup(int) override;
  bool ShowDocumentMergeForOpportunity(int, int) override;
  bool ShowDocumentMergeForOpportunities(const TDblStrList &) override;
  bool ShowMassMailerForKeyList(const QStringList &, TQVDBDataFiller *, bool) override;
  bool ShowMassMailerForGroup(int, TQVDBDataFiller *, bool) override;
  bool ShowMassMailerForCallList(int, TQVDBDataFiller *) override;
  bool ShowExportWizardForContacts(const QStringList &) override;
  bool ShowExportWizardForOpportunities(const QStringList &) override;
  bool ShowExportWizardForHistories(const QStringList &) override;
  bool ShowReportExplorer(TQVDBDataFiller *) override;
  bool ShowReportsForKeyList(TQVDBDataFiller *, const QString &, TKLMode) override;
  bool ShowContactResultsForLists(const QStringList &, const QStringList &, const QString &,
                                  const QString &) override;
  bool ShowRichTextDialog(const QString &, bool, QString &) override;
  bool AskDMUHistoryNote(TQVHistory &, bool) override;
  bool ShowMassMailerOptions() override;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller tells the user the
// window is not available (the same message as before) and changes nothing.
IQVOutputHost *QVOutputHost();
void QVSetOutputHost(IQVOutputHost *aHost);

// The program's host, or one that answers every output window as not part
// of the program (false), for callers that show QVOutputNotAvailableText()
// themselves.
IQVOutputHost &QVOutputHostOrNone();

QString QVOutputNotAvailableText();
