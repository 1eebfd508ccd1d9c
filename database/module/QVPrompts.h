#pragma once

#include <QList>
#include <QString>

// The core libraries show no windows. Where the database layer must ask the
// user something or tell them of a failure, it goes through the prompter
// the program installs at start-up; the window library supplies the real
// one and tests supply a scripted one.

enum class TQVMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button and answer values of a modal message box.
enum TQVModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11,
  mrHelp = 12,
};

class TQVPrompter
{
public:
  virtual ~TQVPrompter();

  // A modal message box with the given buttons (mr values); returns the
  // button chosen, mrCancel when the box was closed otherwise.
  virtual int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons,
                         int aHelpContext) = 0;
  // A one-line text prompt filled with aValue; true on OK with the text in
  // aValue, false on Cancel with aValue unchanged.
  virtual bool InputQuery(const QString &aCaption, const QString &aPrompt, QString &aValue) = 0;
  // The database login box, filled with the user name of the failed
  // attempt; true on OK with the name and password entered, false on
  // Cancel. A prompter that cannot ask answers Cancel.
  virtual bool LoginPrompt(QString &aUserName, QString &aPassword);
};

// The program's prompter; nullptr until one is installed. Without one
// every question answers Cancel and messages go to the program's warning
// output, so a program without windows never blocks.
TQVPrompter *QVPrompter();
void QVSetPrompter(TQVPrompter *aPrompter);

// Shows a message through the installed prompter.
int QVMessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons, int aHelpContext = 0);
