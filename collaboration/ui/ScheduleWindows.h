#pragma once

#include "ScheduleEvent.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TQVContactData;
class TQVDBDataFiller;
class TQVTask;
class TVZFormRegRdr;

// The windows a user schedules his own task, appointment or call-back in:
// one family on this base, each member adding its own boxes. A new item is
// posted, an existing one saved; the window frees itself on close.
class TfrmScheduleEvent : public QWidget
{
  Q_OBJECT

public:
  ~TfrmScheduleEvent() override;

  // Links the contact (false with nothing changed when it cannot be read).
  bool LinkContact(int aNAKey);
  void LoadTask(const std::shared_ptr<TQVTask> &aTask);
  // Validates and stores; false (the window open) with the reason shown.
  bool Post();

  TQVEventFormValues Values() const;
  const std::shared_ptr<TQVTask> &Task() const { return fTask; }

protected:
  TfrmScheduleEvent(TQVDBDataFiller *aDataFiller, int aTaskType, const QString &aTitle, const QString &aFormKey,
                    int aHeight, int aWidth);
  void closeEvent(QCloseEvent *aEvent) override;
  virtual void contactLinked() {}
  // The contact's phones, then its company's, in the phone box.
  void fillPhones();

  TQVDBDataFiller *fDataFiller;
  int fTaskType;
  int fNAKey = -1;
  QString fContactName;
  std::unique_ptr<TQVContactData> fContact;
  std::shared_ptr<TQVTask> fTask;
  std::unique_ptr<TVZFormRegRdr> fRegRdr;

  QComboBox *pedSubject;
  QDateEdit *dtStart;
  QDateEdit *dtDue = nullptr;
  QTimeEdit *tmStart = nullptr;
  QTimeEdit *tmEnd = nullptr;
  QComboBox *cbDuration = nullptr;
  QComboBox *cbPriority;
  QCheckBox *chkCompleted = nullptr;
  QLineEdit *edPlace = nullptr;
  QComboBox *cbPhone = nullptr;
  QLineEdit *edRecipient = nullptr; // assigned items
  QPlainTextEdit *frmNote;
  QLabel *lblStatus;
  QPushButton *btnPost;
  bool fTimeInProgress = false;

private:
  void build(const QString &aTitle);
};

class TfrmScheduleTask : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmScheduleTask(TQVDBDataFiller *aDataFiller);
};

class TfrmScheduleAppt : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmScheduleAppt(TQVDBDataFiller *aDataFiller);
};

class TfrmScheduleCallback : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmScheduleCallback(TQVDBDataFiller *aDataFiller);

protected:
  void contactLinked() override;
};

// The same windows assigning a new item to colleagues: a recipient field
// and "Send" in place of posting.
class TfrmAssignTask : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmAssignTask(TQVDBDataFiller *aDataFiller);
};

class TfrmAssignAppt : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmAssignAppt(TQVDBDataFiller *aDataFiller);
};

class TfrmAssignCallback : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmAssignCallback(TQVDBDataFiller *aDataFiller);

protected:
  void contactLinked() override { fillPhones(); }
};

// Fills the schedule and assign entries of the collaboration windows table.
void QVInstallScheduleWindows();
