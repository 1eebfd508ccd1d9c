#pragma once

#include "QVPrompts.h"

#include <QList>
#include <QStringList>

// Answers every box with the next scripted button (the first button offered
// once the script runs out) and keeps the texts shown, so a test can both
// steer a dialogue and check what the user was told.
class TQVScriptedPrompter : public TQVPrompter
{
public:
  TQVScriptedPrompter() { QVSetPrompter(this); }
  ~TQVScriptedPrompter() override { QVSetPrompter(nullptr); }
  TQVScriptedPrompter(const TQVScriptedPrompter &) = delete;
  TQVScriptedPrompter &operator=(const TQVScriptedPrompter &) = delete;

  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &aButtons, int) override
  {
    Texts << aText;
    return Answers.isEmpty() ? aButtons.value(0, mrOk) : Answers.takeFirst();
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }

  QStringList Texts;
  QList<int> Answers;
};
