#pragma once

#include <QString>

// Shared prompts of the contact windows that the database layer asks
// through the installed prompter (QVPrompts.h).
class TCU
{
public:
  TCU() = delete;

  // A modal confirmation box (question icon; Yes, No and Cancel) with the
  // help context; true only when the user chose Yes.
  static bool DisplayConfirmationDlg(const QString &Msg, int HelpContext);
};
