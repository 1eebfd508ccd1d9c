#include "QVMassMailFields.h"

#include "DMUU.h"
#include "QVContact.h"

namespace {

// The header dialog's field picker offers the title, which the document
// codes do not hold; a mail resolves it rather than sending the code.
const QString kTitle = QStringLiteral("{*Title*}");

} // namespace

QStringList QVMassMailFieldCodes(TQVDBDataFiller *aFiller)
{
  return TDMUU::FullFieldList(aFiller) << kTitle;
}

QString QVMassMailFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode)
{
  if (aCode == kTitle)
    return aContact ? aContact->Title() : QString();
  return TDMUU::GetFieldValue(aFiller, aContact, aCode, true);
}
