#pragma once

#include "QVPrompts.h"

class QWidget;

// The program's prompter: modal message boxes and text prompts over the
// active window.
class TQVPrompterDlg : public TQVPrompter
{
public:
  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons, int aHelpContext) override;
  bool InputQuery(const QString &aCaption, const QString &aPrompt, QString &aValue) override;
  bool LoginPrompt(QString &aUserName, QString &aPassword) override;
};
