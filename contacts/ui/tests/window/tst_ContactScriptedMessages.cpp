// Its own file: the message dialog's result names clash with the data
// layer's prompt names in one translation unit.
#include "CustomMsg.h"

#include <QList>
#include <QStringList>

void ScriptContactMessages(QStringList *aTexts, QList<int> *aAnswers)
{
  if (!aTexts) {
    SetCustomMessageHook({});
    return;
  }
  SetCustomMessageHook([aTexts, aAnswers](const QString &, const QString &aMsg, int) {
    *aTexts << aMsg;
    return aAnswers && !aAnswers->isEmpty() ? aAnswers->takeFirst() : int(mrOk);
  });
}
