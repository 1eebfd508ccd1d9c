/*
 * Keeps the one pointer through which output windows are opened, and a fallback object that
 * answers false to every request and does nothing else. QVSetOutputHost() writes the pointer and
 * both getters read it afresh at each call. Before a host is set, or after nullptr is set,
 * QVOutputHost() gives nullptr while QVOutputHostOrNone() gives the fallback.
 */
#include "IQVOutputHost.h"

#include <QCoreApplication>

IQVOutputHost::~IQVOutputHost() = default;

namespace {

// Returns a reference to the pointer itself, so the same function serves for reading and for
// assigning.
IQVOutputHost *&installed()
{
  static IQVOutputHost *host = nullptr;
  return host;
}

} // namespace

bool TQVOutputHostNotAvailable::ShowDocumentMergeForContact(int)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowDocumentMergeForKeyList(const QStringList &, const QString &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowDocumentMergeForGroup(int)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowDocumentMergeForOpportunity(int, int)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowDocumentMergeForOpportunities(const TDblStrList &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowMassMailerForKeyList(const QStringList &, TQVDBDataFiller *, bool)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowMassMailerForGroup(int, TQVDBDataFiller *, bool)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowMassMailerForCallList(int, TQVDBDataFiller *)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowExportWizardForContacts(const QStringList &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowExportWizardForOpportunities(const QStringList &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowExportWizardForHistories(const QStringList &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowReportExplorer(TQVDBDataFiller *)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowReportsForKeyList(TQVDBDataFiller *, const QString &, TKLMode)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowContactResultsForLists(const QStringList &, const QStringList &, const QString &,
                                                           const QString &)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowRichTextDialog(const QString &, bool, QString &)
{
  return false;
}

bool TQVOutputHostNotAvailable::AskDMUHistoryNote(TQVHistory &, bool)
{
  return false;
}

bool TQVOutputHostNotAvailable::ShowMassMailerOptions()
{
  return false;
}

IQVOutputHost *QVOutputHost()
{
  return installed();
}

// Stores the pointer only, so the host must outlive its use here or be replaced by nullptr before
// it is destroyed.
void QVSetOutputHost(IQVOutputHost *aHost)
{
  installed() = aHost;
}

IQVOutputHost &QVOutputHostOrNone()
{
  // One shared object is enough because it holds no state.
  static TQVOutputHostNotAvailable none;
  return installed() ? *installed() : none;
}

QString QVOutputNotAvailableText()
{
  // Context and English text together form the translation key; changing either loses the existing
  // translations.
  return QCoreApplication::translate(
      "TQVOutputServices", "Documents, mass mail, export and reports are not available in this version of Quorvane.");
}
