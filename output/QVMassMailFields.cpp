/*
 * Hands requests for field codes and for one contact's field value straight on to TDMUU.
 */
#include "QVMassMailFields.h"

#include "DMUU.h"

QStringList QVMassMailFieldCodes(TQVDBDataFiller *aFiller)
{
  return TDMUU::FullFieldList(aFiller);
}

QString QVMassMailFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode)
{
  return TDMUU::GetFieldValue(aFiller, aContact, aCode, true);
}
