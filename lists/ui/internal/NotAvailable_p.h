#pragma once

// The message a list window shows when the program lacks the part a
// command needs: a contact window, the output or the mail system.
#include "CustomMsg.h"
#include "IQVListsHost.h"
#include "IQVOutputHost.h"
#include "QVCollaboration.h"

namespace {

inline void tellNotAvailable(const QString &aCaption)
{
  CustomMessageDlg(ContactNotAvailableText(aCaption), mtInformation, mbOK);
}

inline void tellOutputNotAvailable(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(QVOutputNotAvailableText(), mtInformation, mbOK);
}

inline void tellMailNotAvailable(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(TQVCollaboration::NotAvailableText(), mtInformation, mbOK);
}

} // namespace
