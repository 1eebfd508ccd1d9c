#include "QVMassMailFields.h"

#include "CLU.h"
#include "QVDBDataFiller.h"
#include "QVPropertyManager.h"

// The command-line codes serve until the document-merge catalogue is here.
QStringList QVMassMailFieldCodes(TQVDBDataFiller *aFiller)
{
  QStringList codes;
  TCLU::GenerateBasicMergeValuesList(codes, true);
  if (TQVPropertyManager *pm = aFiller ? aFiller->PropertyManager() : nullptr)
    TCLU::GeneratePropMergeValuesList(pm->Tabs(), codes, false);
  return codes;
}

QString QVMassMailFieldValue(TQVDBDataFiller *, TQVContactData *aContact, const QString &aCode)
{
  QString value;
  TCLU::GetFieldValue(aContact, 0, value, aCode);
  return value;
}
