#pragma once

#include "CustomMsg.h"
#include "DisplaySelectList.h"
#include "QVTestLDAP.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <functional>

// Records every message dialog and answers it with Answer.
struct QVMessageRecorder
{
  QVMessageRecorder()
  {
    SetCustomMessageHook([this](const QString &aCaption, const QString &aMsg, int aButtons) {
      Captions << aCaption;
      Messages << aMsg;
      Buttons << aButtons;
      return Answer;
    });
  }
  ~QVMessageRecorder() { SetCustomMessageHook({}); }
  QStringList Captions;
  QStringList Messages;
  QList<int> Buttons;
  int Answer = mrOk;
};

// Runs the event loop until aDone holds or aMs passed.
inline bool QVWaitFor(const std::function<bool()> &aDone, int aMs = 10000)
{
  QDeadlineTimer deadline(aMs);
  while (!aDone()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}
