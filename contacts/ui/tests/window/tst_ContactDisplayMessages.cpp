// The message hook lives in its own file: the message dialog's result
// names clash with the data layer's prompt names in one translation unit.
#include "CustomMsg.h"

#include <QStringList>

namespace {
int gAnswer = mrOk;
}

void AnswerContactMessages(int aAnswer)
{
  gAnswer = aAnswer;
}

void RecordContactMessages(QStringList *aMessages)
{
  if (!aMessages) {
    SetCustomMessageHook({});
    return;
  }
  SetCustomMessageHook([aMessages](const QString &, const QString &aMsg, int) {
    *aMessages << aMsg;
    return gAnswer;
  });
}
