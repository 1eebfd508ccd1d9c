#pragma once

#include "QVContactType.h"

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class TContactEventsDisplayRegRdr;
class TfrmRichEditor;
class TQVCompanyData;
class TQVContactData;
class TQVEvent;
class TQVEventList;
class TQVPersonData;
class TQVProjectData;

struct TQVRecords;

// The "Events" tab of the contact window: the contact's tasks,
// appointments, call-backs and notes, filtered by kind and by a date
// range, with the focused event's text below. Its calendar menu schedules
// and assigns new items through the mail system.
class TfrmContactEventsDisplay : public QWidget
{
  Q_OBJECT

public:
  // Columns of tlEvents.
  enum TColumn
  {
    colSubject = 0,
    colBeginDate,
    colDueDate,
    colStartTime,
    colEndTime,
    colPlacePhone,
    colPriority,
    colCreateDate,
    colCreator,
    colIndex, // hidden: the event's position in the list
  };

  TfrmContactEventsDisplay(const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactEventsDisplay() override;

  void Init(TQVContactType aConType, TQVPersonData *aPerson, TQVProjectData *aProject, TQVCompanyData *aCompany);
  void FillFormWithEventInfo();
  void ClearEventInfo();
  void SetCDMode() {}
  void SetQAMode() {}
  void SetReadOnlyMode();

  void RemoveEventClick();
  void OpenEventClick();

  // The focused row's event; nullptr when none.
  TQVEvent *FocusedEvent() const;

  QToolButton *tbtnCalendar = nullptr;
  QToolButton *btnRemoveEvent = nullptr;
  QToolButton *btnRefresh = nullptr;
  QToolButton *btnOpenEvent = nullptr;
  QMenu *pmCalendar = nullptr;
  QAction *actScheduleTask = nullptr;
  QAction *actScheduleCallback = nullptr;
  QAction *actScheduleAppt = nullptr;
  QAction *actAssignTask = nullptr;
  QAction *actAssignCallback = nullptr;
  QAction *actAssignAppt = nullptr;
  QAction *actNoteReminder = nullptr;
  QAction *actOpenCalendar = nullptr;
  QAction *actUpdateEvents = nullptr;
  QDateEdit *dedFrom = nullptr;
  QDateEdit *dedTo = nullptr;
  QComboBox *pedDateFilter = nullptr;
  QComboBox *pedEventFilter = nullptr;
  QTreeWidget *tlEvents = nullptr;
  QSplitter *splEvents = nullptr;
  TfrmRichEditor *frmEvents = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  const TQVRecords &fRecords;
  void createWidgets();
  void createActions();
  void connectSignals();
  void ShowFocusedBody();
  void DateChanged(bool aFrom);
  TQVContactData *Contact() const;
  int OwnerKey() const;
  void StoreSettings();

  TQVContactType fConType = ctUnknownConType;
  TQVPersonData *fPerson = nullptr;
  TQVCompanyData *fCompany = nullptr;
  TQVProjectData *fProject = nullptr;
  TQVEventList *fEventList = nullptr;
  bool fLoading = false;
  bool fShownOnce = false;
  bool fReadOnly = false;
  std::unique_ptr<TContactEventsDisplayRegRdr> ContactEventsDisplayRegRdr;
  QString crptl_ContEventsDisp;
};
