#pragma once

#include "ContactSyncProgress.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class TContactSyncRegRdr;
class TDupAction;
class TQVDatamod;

// The collision page both sync windows share: the action on a duplicate
// and the fields that decide what a duplicate is.
class TContactSyncCollisionPage : public QWidget
{
  Q_OBJECT

public:
  explicit TContactSyncCollisionPage(QWidget *aParent = nullptr);

  int Action() const;
  void SetAction(int aIndex);
  // "Generation Qualifier" needs "Display Name"; "Address" and "Phone"
  // need "Display Name" or "Email".
  void UpdateChecks();
  // The stored choices shown, and stored again.
  void Load(TContactSyncRegRdr &aReg);
  void Save(TContactSyncRegRdr &aReg);
  // Sets the duplicate handling up for a run as shown; with "Create
  // Duplicate Contact" the user is asked whether, and into which group,
  // duplicates are to be flagged.
  void SetUpRun(TDupAction *aDupAction, TQVDatamod *aDatamod);

  QButtonGroup *rgDuplicateActions = nullptr;
  QRadioButton *rbActions[4] = {};
  QCheckBox *cbDisplayName = nullptr;
  QCheckBox *cbGenQual = nullptr;
  QCheckBox *cbAddress = nullptr;
  QCheckBox *cbPhone = nullptr;
  QCheckBox *cbEmail = nullptr;
};

// A sync window's progress: the task label, the bar, the messages, and a
// stop flag the window's stop button sets.
class TContactSyncWindowProgress : public IQVContactSyncProgress
{
public:
  TContactSyncWindowProgress(QLabel *aTask, QProgressBar *aBar, QPlainTextEdit *aMemo)
      : fTask(aTask), fBar(aBar), fMemo(aMemo)
  {
  }
  void TaskStarted(const QString &aLabel) override;
  void Progress(int aPercent) override;
  void Message(const QString &aText) override;
  bool StopRequested() override;
  bool Stop = false;

private:
  QLabel *fTask;
  QProgressBar *fBar;
  QPlainTextEdit *fMemo;
};
