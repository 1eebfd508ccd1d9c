/*
 * Reduces a three-button question to true or false: No and Cancel both give false.
 */
#include "CU.h"

#include "QVPrompts.h"

bool TCU::DisplayConfirmationDlg(const QString &Msg, int HelpContext)
{
  return QVMessageDlg(Msg, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}, HelpContext) == mrYes;
}
