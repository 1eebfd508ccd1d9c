#pragma once

#include <QStringList>

#include "ScheduleEvent.h"
#include "VZFormRegRdr.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class TfrmRichEditor;
class QPushButton;
class QTimeEdit;
class TQVContactData;
class TQVDBDataFiller;
class TQVTask;

// The settings of an event window under "Options\Forms\" and its key.
class TQVEventFormRegRdr : public TVZFormRegRdr
{
public:
  TQVEventFormRegRdr(const QString &aKey, int aHeight, int aWidth) : TVZFormRegRdr(aKey, aHeight, aWidth) {}
};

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
  // Links an opportunity of the contact: false when it has no description.
  bool LinkOpportunity(int aNAKey, int aOOKey);
  void LoadTask(const std::shared_ptr<TQVTask> &aTask);
  // Validates and stores; false (the window open) with the reason shown.
  bool Post();

  TQVEventFormValues Values() const;
  const std::shared_ptr<TQVTask> &Task() const { return fTask; }

protected:
  TfrmScheduleEvent(TQVDBDataFiller *aDataFiller, int aTaskType, const QString &aTitle, const QString &aFormKey,
                    int aHeight, int aWidth);
  void closeEvent(QCloseEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;
  virtual void contactLinked() {}
  // The contact's phones, then its company's, in the phone box.
  void fillPhones();

  TQVDBDataFiller *fDataFiller;
  int fTaskType;
  int fNAKey = -1;
  int fOOKey = -1;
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
  TfrmRichEditor *frmNote;
  QPushButton *btnSelectNewContact;
  QLabel *lblStatus;
  QPushButton *btnPost;
  QHBoxLayout *fButtons;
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

// A note or reminder about a contact: a note item with its event row.
class TfrmNoteReminder : public TfrmScheduleEvent
{
  Q_OBJECT
public:
  explicit TfrmNoteReminder(TQVDBDataFiller *aDataFiller);
};

// Enters a shown item window under its id (once per window; nothing for an
// empty id) and takes it out when it goes.
void QVRegisterOpenItem(const QString &aMsgId, QWidget *aWindow);

// The top of an event window: its bold title line above a form of rows.
QFormLayout *QVEventWindowForm(QWidget *aWindow, const QString &aTitle, QVBoxLayout *&aLayout);
// The recipient field: names separated by semicolons, completing the post
// office's mailbox names; and its entries.
QLineEdit *QVRecipientField(QWidget *aWindow);
TQVNameCompletion QVRecipientEntries(const QLineEdit *aField);

// The data filler of the current collaboration object, if any.
TQVDBDataFiller *QVCollaborationFiller();
// True when the user has the right on the contact; else the "modify" or
// "view" message is shown.
bool QVHasContactRight(TQVDBDataFiller *aFiller, int aNAKey, bool aModify);
// True when the item's window is open already (brought forward).
bool QVBringOpenItemForward(const std::shared_ptr<TQVTask> &aTask);

// The schedule, assign, receive and note windows, for the program's
// collaboration host (the while-you-were-out ones are in WhileOutWindow.h).
// Each answers true once its window is shown or the user was told why not;
// with an opportunity key (not -1) the item is for that opportunity.
bool ShowScheduleTaskWindow(int aNAKey, int aOOKey = -1);
bool ShowScheduleApptWindow(int aNAKey, int aOOKey = -1);
bool ShowScheduleCallbackWindow(int aNAKey);
bool OpenScheduledTaskWindow(const std::shared_ptr<TQVTask> &aTask);
bool OpenScheduledApptWindow(const std::shared_ptr<TQVTask> &aTask);
bool OpenScheduledCallbackWindow(const std::shared_ptr<TQVTask> &aTask);
bool ShowAssignTaskWindow(int aNAKey, int aOOKey = -1);
bool ShowAssignApptWindow(int aNAKey, int aOOKey = -1);
bool ShowAssignCallbackWindow(int aNAKey);
bool ShowNoteReminderWindow(int aNAKey);
bool ShowNoteForTaskWindow(const std::shared_ptr<TQVTask> &aTask);
bool ShowReceivedTaskWindow(const std::shared_ptr<TQVTask> &aTask);
bool ShowReceivedApptWindow(const std::shared_ptr<TQVTask> &aTask);
bool ShowReceivedCallbackWindow(const std::shared_ptr<TQVTask> &aTask);
