// The prompter checks of tst_Services.cpp: its message-box names clash with
// those of the window library's message dialogs.

#include "QVPrompterDlg.h"

bool QVTestPrompterInstalled()
{
  return QVPrompter() != nullptr;
}

bool QVTestPrompterIsTheDialog()
{
  return dynamic_cast<TQVPrompterDlg *>(QVPrompter()) != nullptr;
}
