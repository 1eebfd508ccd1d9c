/*
 * Opens the output windows by forwarding each call to the global function of the same name. The
 * export wizards and the document merges take the data filler from the program's current data
 * module, while the mass mailer and the reports use the one their caller hands in. No state is
 * kept here, so the data module is looked up afresh on each call that needs it.
 */
#include "OutputWindowServices.h"

#include "ContactResults.h"
#include "DMUMain.h"
#include "ExportWizard.h"
#include "MassMailer.h"
#include "QVDataModule.h"
#include "ReportExplorer.h"
#include "RichEditor.h"
#include "VZUtils.h"

bool QVOutputWindows::ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF)
{
  // The leading :: is needed: an unqualified name would also find this namespace's own function,
  // and the call could turn ambiguous or recurse.
  return ::ShowRichTextDialog(aCaption, aReadOnly, aRTF);
}

namespace {
// Runs aShow only when the data module, its filler and its connection all exist. True means that
// aShow was called, not that the user finished the wizard.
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

bool QVOutputWindows::ShowExportWizardForContacts(const QStringList &aNAKeys)
{
  return withOpenDatabase([&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForContacts(aNAKeys, f, db); });
}

bool QVOutputWindows::ShowExportWizardForOpportunities(const QStringList &aOOKeys)
{
  return withOpenDatabase(
      [&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForOpportunities(aOOKeys, f, db); });
}

bool QVOutputWindows::ShowExportWizardForHistories(const QStringList &aNAKeys)
{
  return withOpenDatabase([&](TQVDBDataFiller *f, const QString &db) { ::ShowExportWizardForHistories(aNAKeys, f, db); });
}

namespace {
// Gives nullptr unless a database is open. Most callers pass that on unchecked and return the
// merge function's own answer.
TQVDBDataFiller *openFiller()
{
  TQVDatamod *dm = QVDatamod();
  return dm && dm->DataFiller() && dm->DBConnection() ? dm->DataFiller() : nullptr;
}
} // namespace

bool QVOutputWindows::ShowDocumentMergeForContact(int aNAKey)
{
  return ::ShowDocumentMergeForContact(openFiller(), aNAKey);
}

bool QVOutputWindows::ShowDocumentMergeForKeyList(const QStringList &aNAKeys, const QString &aSourceCaption)
{
  return ::ShowDocumentMergeForKeyList(openFiller(), aNAKeys, aSourceCaption);
}

bool QVOutputWindows::ShowDocumentMergeForGroup(int aGRKey)
{
  // Checked before the key list is built, because the QVDatamod() call below is dereferenced
  // without a test of its own.
  TQVDBDataFiller *filler = openFiller();
  if (!filler)
    return false;
  // The members the user may see, as the group's other commands list them.
  QStringList keys;
  QVDatamod()->GenerateNAKeyListFromGRKey(keys, aGRKey);
  return ::ShowDocumentMergeForGroup(filler, aGRKey, keys);
}

bool QVOutputWindows::ShowDocumentMergeForOpportunity(int aOOKey, int aNAKey)
{
  return ::ShowDocumentMergeForOpportunity(openFiller(), aOOKey, aNAKey);
}

bool QVOutputWindows::ShowDocumentMergeForOpportunities(const TDblStrList &aPairs)
{
  QList<TQVMergeRecord> records;
  // Column 1 holds the contact and column 2 the opportunity, so "12" and "34" become {12, 34}. A
  // pair with an empty or non-numeric key is dropped, and the list is passed on even if nothing
  // remains.
  for (int i = 0; i < aPairs.Count(); ++i) {
    bool okContact = false, okOpp = false;
    const int contact = aPairs.GetItem(1, i).toInt(&okContact);
    const int opp = aPairs.GetItem(2, i).toInt(&okOpp);
    if (okContact && okOpp)
      records << TQVMergeRecord{contact, opp};
  }
  return ::ShowDocumentMergeForOpportunities(openFiller(), records);
}

bool QVOutputWindows::ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames,
                                                         const QString &aCaption, const QString &aMessage)
{
  ::ShowContactResultsForLists(aKeys, aNames, aCaption, aMessage);
  // The window's function reports nothing back here, so the answer is true whatever the lists
  // hold.
  return true;
}

bool QVOutputWindows::ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller,
                                                       bool aFaxMode)
{
  return ::ShowMassMailerForKeyList(aNAKeys, aFiller, aFaxMode);
}

bool QVOutputWindows::ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode)
{
  return ::ShowMassMailerForGroup(aGRKey, aFiller, aFaxMode);
}

bool QVOutputWindows::ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller)
{
  return ::ShowMassMailerForCallList(aCLKey, aFiller);
}

bool QVOutputWindows::ShowReportExplorer(TQVDBDataFiller *aFiller)
{
  return ::ShowReportExplorer(aFiller);
}

bool QVOutputWindows::ShowReportsForKeyList(TQVDBDataFiller *aFiller, const QString &aKeysCommaText,
                                                    TKLMode aMode)
{
  return ::ShowReportsForKeyList(aFiller, aKeysCommaText, aMode);
}
