#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QRadioButton;

// Asks whether e-mail is written in the mail system's own window or in the
// program's send window.
class TfrmAskGwMailDialog : public QDialog
{
  Q_OBJECT

public:
  // aOutlook: the mail system is Outlook, else GroupWise.
  TfrmAskGwMailDialog(bool aUseMailSystem, bool aOutlook, QWidget *aParent = nullptr);

  QPlainTextEdit *memoText;
  QRadioButton *rbGWMailDialog;
  QRadioButton *rbQVMailDialog;
  QCheckBox *ceDisplay;
};

// The question, modal: in the flag to preselect, out the answer and the
// do-not-ask box; false on Cancel.
bool AskMailDialog(bool &aUseMailSystem, bool &aDoNotAsk, bool aOutlook);
