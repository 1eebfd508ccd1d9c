/*
 * Sends message boxes through one process-wide prompter pointer. The pointer is borrowed, never
 * deleted here, so whoever installs a prompter keeps it alive until another one or nullptr
 * replaces it.
 */
#include "QVPrompts.h"

#include <QtGlobal>

namespace {
TQVPrompter *gPrompter = nullptr;
}

TQVPrompter::~TQVPrompter() = default;

bool TQVPrompter::LoginPrompt(QString &aUserName, QString &aPassword)
{
  Q_UNUSED(aUserName);
  Q_UNUSED(aPassword);
  return false;
}

TQVPrompter *QVPrompter()
{
  return gPrompter;
}

void QVSetPrompter(TQVPrompter *aPrompter)
{
  gPrompter = aPrompter;
}

int QVMessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons, int aHelpContext)
{
  if (gPrompter)
    return gPrompter->MessageDlg(aText, aType, aButtons, aHelpContext);
  qWarning("%s", qUtf8Printable(aText));
  return mrCancel;
}
