#pragma once

#include "QVPrompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// A prompter that records every message and answers from a script (the
// default answer when the script has run out).
class TScriptedPrompter : public TQVPrompter
{
public:
  TScriptedPrompter() { QVSetPrompter(this); }
  ~TScriptedPrompter() override { QVSetPrompter(nullptr); }

  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons, int aHelpContext) override
  {
    Q_UNUSED(aHelpContext);
    Texts << aText;
    Types << aType;
    Buttons << aButtons;
    return Answers.isEmpty() ? DefaultAnswer : Answers.takeFirst();
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }

  QStringList Texts;
  QList<TQVMsgDlgType> Types;
  QList<QList<int>> Buttons;
  QList<int> Answers;
  int DefaultAnswer = mrOk;
};
