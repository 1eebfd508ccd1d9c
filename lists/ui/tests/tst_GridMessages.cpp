// The message hook lives in its own file: the message dialog's result
// names clash with the data layer's prompt names in one translation unit.
#include "CustomMsg.h"

#include <QStringList>

void RecordGridMessages(QStringList *aMessages, int aAnswer)
{
  if (!aMessages) {
    SetCustomMessageHook({});
    return;
  }
  SetCustomMessageHook([aMessages, aAnswer](const QString &, const QString &aMsg, int) {
    *aMessages << aMsg;
    return aAnswer < 0 ? int(mrOk) : aAnswer;
  });
}

int GridAnswerYes()
{
  return mrYes;
}

int GridAnswerNo()
{
  return mrNo;
}
