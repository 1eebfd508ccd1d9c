#include "OutputWindowServices.h"

#include "ExportWizard.h"
#include "MassMailer.h"
#include "QVDataModule.h"
#include "RichEditor.h"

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
