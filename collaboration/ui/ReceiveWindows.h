#pragma once

#include "ScheduleWindows.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQVDBDataFiller;
class TQVTask;
class TVZFormRegRdr;

// The windows a task, appointment or call-back assigned by a colleague is
// read in: one family on this base. The receiver views the contact and
// accepts or declines the item; only the sender's Close stores a task's
// Completed state. The window frees itself on close.
class TfrmReceiveEvent : public QWidget
{
  Q_OBJECT

public:
  ~TfrmReceiveEvent() override;

  void LoadTask(const std::shared_ptr<TQVTask> &aTask);
  const std::shared_ptr<TQVTask> &Task() const { return fTask; }

  // The buttons' work, callable without a click.
  void ViewContact();
  void Accept();
  void Decline();
  // A task stores the Completed state when its sender closes it (else the
  // creator message); the others store nothing. The window closes.
  void CloseItem();

protected:
  TfrmReceiveEvent(TQVDBDataFiller *aDataFiller, int aTaskType, const QString &aTitle, const QString &aFormKey,
                   int aHeight, int aWidth);
  void closeEvent(QCloseEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;

  TQVDBDataFiller *fDataFiller;
  int fTaskType;
  std::shared_ptr<TQVTask> fTask;
  std::unique_ptr<TVZFormRegRdr> fRegRdr;

  QLineEdit *edFrom, *edTo, *edStartDate, *edPriority, *edSubject;
  QLineEdit *edDueDate = nullptr, *edStartTime = nullptr, *edEndTime = nullptr;
  QLineEdit *edPlace = nullptr, *edPhone = nullptr;
  QCheckBox *chkCompleted = nullptr;
  QPlainTextEdit *frmNote;
  QLabel *lblStatus;

private:
  void build(const QString &aTitle);
  // Accepts or declines; the window closes once the post office took it.
  void answer(bool aAccept);
};

class TfrmReceiveTask : public TfrmReceiveEvent
{
  Q_OBJECT
public:
  explicit TfrmReceiveTask(TQVDBDataFiller *aDataFiller);
};

class TfrmReceiveAppt : public TfrmReceiveEvent
{
  Q_OBJECT
public:
  explicit TfrmReceiveAppt(TQVDBDataFiller *aDataFiller);
};

class TfrmReceiveCallback : public TfrmReceiveEvent
{
  Q_OBJECT
public:
  explicit TfrmReceiveCallback(TQVDBDataFiller *aDataFiller);
};

// Opens the window for an item that arrived, when the user may read its
// contact (else the "view" message); true once handled.
bool ShowReceivedItemWindow(TfrmReceiveEvent *aForm, const std::shared_ptr<TQVTask> &aTask);
template <class TForm> bool ShowReceivedItem(const std::shared_ptr<TQVTask> &aTask);

template <class TForm> bool ShowReceivedItem(const std::shared_ptr<TQVTask> &aTask)
{
  return ShowReceivedItemWindow(new TForm(QVCollaborationFiller()), aTask);
}
