/*
 * Keeps one pointer for the whole program to the service in force and supplies a built-in object
 * when none is installed. Instance looks the pointer up on each call, so a change through
 * SetInstance counts from the next call on, while a reference fetched earlier still means the
 * former service. The base methods do nothing and return false, which lets a derived service
 * override just the tools it has.
 */
#include "QVOutputServices.h"

namespace {
// Returns the pointer itself by reference, so that SetInstance can assign through it and Instance
// reads the same variable.
TQVOutputServices *&installed()
{
  static TQVOutputServices *services = nullptr;
  return services;
}
} // namespace

TQVOutputServices::~TQVOutputServices() = default;

TQVOutputServices &TQVOutputServices::Instance()
{
  static TQVOutputServices builtIn;
  return installed() ? *installed() : builtIn;
}

void TQVOutputServices::SetInstance(TQVOutputServices *aServices)
{
  installed() = aServices;
}

QString TQVOutputServices::NotAvailableText()
{
  return tr("Documents, mass mail, export and reports are not available in this version of Quorvane.");
}

bool TQVOutputServices::ShowDocumentMergeForContact(int) { return false; }
bool TQVOutputServices::ShowDocumentMergeForKeyList(const QStringList &, const QString &) { return false; }
bool TQVOutputServices::ShowDocumentMergeForGroup(int) { return false; }
bool TQVOutputServices::ShowDocumentMergeForOpportunity(int, int) { return false; }
bool TQVOutputServices::ShowDocumentMergeForOpportunities(const TDblStrList &) { return false; }
bool TQVOutputServices::ShowMassMailerForKeyList(const QStringList &, TQVDBDataFiller *, bool) { return false; }
bool TQVOutputServices::ShowMassMailerForGroup(int, TQVDBDataFiller *, bool) { return false; }
bool TQVOutputServices::ShowMassMailerForCallList(int, TQVDBDataFiller *) { return false; }
bool TQVOutputServices::ShowExportWizardForContacts(const QStringList &) { return false; }
bool TQVOutputServices::ShowExportWizardForOpportunities(const QStringList &) { return false; }
bool TQVOutputServices::ShowExportWizardForHistories(const QStringList &) { return false; }
bool TQVOutputServices::ShowReportExplorer(TQVDBDataFiller *) { return false; }
bool TQVOutputServices::ShowReportsForKeyList(TQVDBDataFiller *, const QString &, TKLMode) { return false; }
bool TQVOutputServices::ShowContactResultsForLists(const QStringList &, const QStringList &, const QString &,
                                                   const QString &)
{
  return false;
}
// The text argument is left untouched, as the false answer promises.
bool TQVOutputServices::ShowRichTextDialog(const QString &, bool, QString &) { return false; }
