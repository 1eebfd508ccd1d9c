#pragma once

#include "AddinOptions.h"
#include "AddinUI.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TQVLaunchWait;

// The wait while the main program starts: stays on top, Cancel ends it.
class TfrmLaunch : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmLaunch(TQVLaunchWait &aWait, QWidget *aParent = nullptr);
  // Shows the window while the wait runs; true when the program appeared.
  bool Run();

protected:
  void reject() override;

private:
  TQVLaunchWait &fWait;
};

// The e-mail options.
class TfrmOptions : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmOptions(const TQVAddinEmailOptions &aOptions, QWidget *aParent = nullptr);
  // What the controls show now.
  TQVOptionsChoice Choice() const;
  QButtonGroup *Outgoing() const { return fOutgoing; }
  QButtonGroup *AddEmailContacts() const { return fAddEmailContacts; }
  QButtonGroup *PromptContactCreation() const { return fPrompt; }
  QGroupBox *PromptBox() const { return fPromptBox; }
  QPushButton *ResetButton() const { return fReset; }

private:
  void showChoice(const TQVOptionsChoice &aChoice);
  void read();

  TQVOptionsChoice fChoice;
  QButtonGroup *fOutgoing;
  QButtonGroup *fAddEmailContacts;
  QButtonGroup *fPrompt;
  QGroupBox *fPromptBox;
  QPushButton *fReset;
};

// A question with OK and Cancel.
class TfrmMessageDialog : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmMessageDialog(const QString &aText, QWidget *aParent = nullptr);
};

class TfrmAbout : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget *aParent = nullptr);
  static QString HelpTopic() { return QStringLiteral("Outlook_Email_Import.htm"); }
};

// The add-in's questions and messages as windows.
class TQVAddinWindowsUI : public IQVAddinUI
{
public:
  void ShowMessage(const QString &aText) override;
  void ShowError(const QString &aText) override;
  bool AskMessageDialog(const QString &aText) override;
  bool WaitForLaunch(TQVLaunchWait &aWait) override;
  bool ShowOptionsDialog(TQVAddinEmailOptions &aOptions) override;
  void ShowAbout() override;
  bool ShowContactSync(TQVDatamod &aDatamod, TOLApiApplication *aOLApp, const TSelectGroup &aSelectGroup) override;
};
