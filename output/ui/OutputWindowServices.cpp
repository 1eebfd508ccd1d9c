#include "OutputWindowServices.h"

#include "RichEditor.h"

bool TQVOutputWindowServices::ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF)
{
  return ::ShowRichTextDialog(aCaption, aReadOnly, aRTF);
}
