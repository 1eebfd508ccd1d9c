/*
 * Shows one contact's event list in a tree, with the focused event's text in a read-only editor
 * below it. Init picks the contact and borrows its list. The first show restores the saved
 * settings, and FillFormWithEventInfo then rebuilds the rows, as it does after a filter change, a
 * date change or a removal. Each row carries its event's position in that list in a hidden column,
 * and FocusedEvent turns it back into an event for the preview, open and remove steps. Menu
 * actions go through collaborate, which reports a missing or refusing mail system.
 */
#include "ContactEventsDisplay.h"

#include "ContactHistoryRules.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVEvent.h"
#include "QVMainState.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "Records.h"
#include "RichEditor.h"
#include "VZFormRegRdr.h"
#include "VZWidgets.h"
#include "internal/ContactTabLists.h"
#include "ControlLayouts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace
{

// Runs one collaboration action; without a mail system the user is told
// so rather than nothing happening.
void collaborate(const std::function<bool(TQVCollaboration &)> &aAction)
{
  // The pointer is borrowed and may be null. The test below stops before calling the action in
  // that case, so actions can take a reference without checking. An action that returns false
  // gives the same message as a missing mail system.
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  if (!collaboration || !aAction(*collaboration))
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

} // namespace

TfrmContactEventsDisplay::TfrmContactEventsDisplay(const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fRecords(aRecords), ContactEventsDisplayRegRdr(std::make_unique<TContactEventsDisplayRegRdr>())
{
  setObjectName(QStringLiteral("frmContactEventsDisplay"));
  // Restoring in showEvent and storing in StoreSettings both use this path. If the two differed,
  // the saved column layout would not come back.
  crptl_ContEventsDisp = QVControlLayoutPath(QVRegKey::frmContactEventsDisplay, QStringLiteral("tlEvents"));
  // The order matters: createActions hangs its menu on tbtnCalendar, and connectSignals needs both
  // widgets and actions. Connecting last also means that filling the combo boxes, which selects
  // their first item, does not start a refill during construction.
  createWidgets();
  createActions();
  connectSignals();
}

TfrmContactEventsDisplay::~TfrmContactEventsDisplay()
{
  // This runs while the child widgets still exist, since the QWidget base deletes them only after
  // this body. The settings are read from those widgets.
  StoreSettings();
}

void TfrmContactEventsDisplay::createWidgets()
{
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  auto *bar = new QHBoxLayout;
  tbtnCalendar = QVTabButton(this, "tbtnCalendar", QStyle::SP_FileDialogDetailedView, tr("Calendar"));
  tbtnCalendar->setText(tr("&Calendar"));
  tbtnCalendar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbtnCalendar->setPopupMode(QToolButton::InstantPopup);
  btnRemoveEvent = QVTabButton(this, "btnRemoveEvent", QStyle::SP_TrashIcon, tr("Remove Selected Event"));
  btnRefresh = QVTabButton(this, "btnRefresh", QStyle::SP_BrowserReload, tr("Refresh"));
  btnOpenEvent = QVTabButton(this, "btnOpenEvent", QStyle::SP_DialogOpenButton, tr("Open Event"));
  for (QToolButton *b : {tbtnCalendar, btnRemoveEvent, btnRefresh, btnOpenEvent})
    bar->addWidget(b);
  bar->addSpacing(8);
  dedFrom = QVTabDateEdit(this, "dedFrom", tr("Display histories after this date"));
  dedTo = QVTabDateEdit(this, "dedTo", tr("Display histories before this date"));
  pedDateFilter = new QComboBox(this);
  pedDateFilter->setObjectName(QStringLiteral("pedDateFilter"));
  pedDateFilter->addItems(TContactHistoryRules::DateFilterItems());
  pedEventFilter = new QComboBox(this);
  pedEventFilter->setObjectName(QStringLiteral("pedEventFilter"));
  pedEventFilter->addItems(TContactHistoryRules::EventFilterItems());
  QVAddLabelled(bar, tr("&From"), dedFrom);
  QVAddLabelled(bar, tr("&To"), dedTo);
  bar->addStretch(1);
  lay->addLayout(bar);
  // The filters on a row of their own: on one row with the buttons they
  // made the contact window wider than its usual size.
  auto *filters = new QHBoxLayout;
  QVAddLabelled(filters, tr("&Date Filter"), pedDateFilter);
  QVAddLabelled(filters, tr("&Event Filter"), pedEventFilter);
  filters->addStretch(1);
  lay->addLayout(filters);

  splEvents = new QSplitter(Qt::Vertical, this);
  splEvents->setObjectName(QStringLiteral("splEvents"));
  tlEvents = new QTreeWidget(splEvents);
  tlEvents->setObjectName(QStringLiteral("tlEvents"));
  // The labels follow the order of TColumn, as do the values given to each row in
  // FillFormWithEventInfo. A new column has to be added at the same place in all three.
  tlEvents->setHeaderLabels({tr("Subject"), tr("Begin Date"), tr("Due Date"), tr("Start Time"), tr("End Time"),
                             tr("Place/Phone"), tr("Priority"), tr("Create Date"), tr("Creator"),
                             QStringLiteral("Index")});
  tlEvents->setColumnHidden(colIndex, true);
  tlEvents->setRootIsDecorated(false);
  tlEvents->setUniformRowHeights(true);
  tlEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlEvents->setSelectionMode(QAbstractItemView::SingleSelection);
  tlEvents->setContextMenuPolicy(Qt::CustomContextMenu);
  // Moving a section changes its visual place and not its logical number, so text(colIndex) still
  // finds the hidden position after the user has rearranged the columns.
  tlEvents->header()->setSectionsMovable(true);
  tlEvents->setColumnWidth(colSubject, 200);
  tlEvents->setColumnWidth(colBeginDate, 110);
  tlEvents->setColumnWidth(colDueDate, 110);
  TVZUI::SetImageList(tlEvents, QVEventTypeImages());
  frmEvents = new TfrmRichEditor(splEvents);
  frmEvents->setObjectName(QStringLiteral("frmEvents"));
  frmEvents->SetReadOnly(true);
  // With factors 1 and 0 the list takes up extra height when the window grows, and the text pane
  // keeps the height the user gave it.
  splEvents->setStretchFactor(0, 1);
  splEvents->setStretchFactor(1, 0);
  lay->addWidget(splEvents, 1);
}

void TfrmContactEventsDisplay::createActions()
{
  pmCalendar = new QMenu(this);
  pmCalendar->setObjectName(QStringLiteral("pmCalendar"));
  // The object name is plain ASCII and stays untranslated, while the caption comes in already
  // translated.
  const auto item = [this](const char *aName, const QString &aCaption) {
    QAction *a = pmCalendar->addAction(aCaption);
    a->setObjectName(QLatin1String(aName));
    return a;
  };
  actScheduleTask = item("actScheduleTask", tr("Schedule Task"));
  actScheduleCallback = item("actScheduleCallback", tr("Schedule a Callback"));
  actScheduleAppt = item("actScheduleAppt", tr("Schedule an Appointment"));
  pmCalendar->addSeparator();
  actAssignTask = item("actAssignTask", tr("Assign Task"));
  actAssignCallback = item("actAssignCallback", tr("Assign a Callback"));
  actAssignAppt = item("actAssignAppt", tr("Assign an Appointment"));
  pmCalendar->addSeparator();
  actNoteReminder = item("actNoteReminder", tr("Note / Reminder"));
  pmCalendar->addSeparator();
  actOpenCalendar = item("actOpenCalendar", tr("Open Calendar"));
  actUpdateEvents = item("actUpdateEvents", tr("Update Events"));
  tbtnCalendar->setMenu(pmCalendar);
}

void TfrmContactEventsDisplay::connectSignals()
{
  // Wraps a mail system call as a menu handler. aCall is copied into the handler because onMenu's
  // own argument is gone once it returns. OwnerKey is read when the item is chosen, so a later
  // Init is respected.
  const auto onMenu = [this](QAction *aAction, std::function<bool(TQVCollaboration &, int)> aCall) {
    connect(aAction, &QAction::triggered, this,
            [this, aCall] { collaborate([&](TQVCollaboration &c) { return aCall(c, OwnerKey()); }); });
  };
  onMenu(actScheduleTask, [](TQVCollaboration &c, int k) { return c.ScheduleTask(k, -1); });
  onMenu(actScheduleCallback, [](TQVCollaboration &c, int k) { return c.ScheduleCallback(k); });
  onMenu(actScheduleAppt, [](TQVCollaboration &c, int k) { return c.ScheduleAppt(k, -1); });
  onMenu(actAssignTask, [](TQVCollaboration &c, int k) { return c.AssignTask(k, -1); });
  onMenu(actAssignCallback, [](TQVCollaboration &c, int k) { return c.AssignCallback(k); });
  onMenu(actAssignAppt, [](TQVCollaboration &c, int k) { return c.AssignAppt(k, -1); });
  onMenu(actNoteReminder, [](TQVCollaboration &c, int k) { return c.Note(k); });
  onMenu(actOpenCalendar, [](TQVCollaboration &c, int) { return c.OpenCalendar(); });
  connect(actUpdateEvents, &QAction::triggered, this, [this] {
    // fEventList is handed over as it is at the moment of the click. The refill after it runs
    // whether or not the update succeeded.
    collaborate([this](TQVCollaboration &c) { return TEvents::UpdateContactEvents(&c, fEventList); });
    FillFormWithEventInfo();
  });
  connect(btnRemoveEvent, &QToolButton::clicked, this, &TfrmContactEventsDisplay::RemoveEventClick);
  connect(btnRefresh, &QToolButton::clicked, this, &TfrmContactEventsDisplay::FillFormWithEventInfo);
  connect(btnOpenEvent, &QToolButton::clicked, this, &TfrmContactEventsDisplay::OpenEventClick);
  connect(tlEvents, &QTreeWidget::itemDoubleClicked, this, [this] {
    // SetReadOnlyMode disables the buttons, but a double click does not pass through them, so it
    // needs its own test.
    if (!fReadOnly)
      OpenEventClick();
  });
  // The position arrives in viewport coordinates, which start below the header. Mapping from
  // tlEvents itself would open the menu too high.
  connect(tlEvents, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aPos) { pmCalendar->exec(tlEvents->viewport()->mapToGlobal(aPos)); });
  connect(tlEvents, &QTreeWidget::currentItemChanged, this, [this] { ShowFocusedBody(); });
  connect(pedDateFilter, &QComboBox::currentIndexChanged, this, [this] { FillFormWithEventInfo(); });
  connect(pedEventFilter, &QComboBox::currentIndexChanged, this, [this] { FillFormWithEventInfo(); });
  for (QDateEdit *edit : {dedFrom, dedTo}) {
    const bool from = edit == dedFrom;
    connect(edit, &QDateEdit::editingFinished, this, [this] { DateChanged(true); });
    // An edit that has focus can report a change for each typed or stepped section, and refilling
    // each time would reload the list repeatedly. Such changes wait for editingFinished, while
    // changes made without focus, such as setDate in showEvent, are handled at once.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, from] {
      if (!edit->hasFocus())
        DateChanged(from);
    });
  }
}

// Only the pointer that matches aConType is used; the others may be null. Nothing here is owned,
// so the contact must outlive its use by this tab. The rows are not refilled: the first show does
// that, and after it the caller must call FillFormWithEventInfo.
void TfrmContactEventsDisplay::Init(TQVContactType aConType, TQVPersonData *aPerson, TQVProjectData *aProject,
                                    TQVCompanyData *aCompany)
{
  fConType = aConType;
  fPerson = aPerson;
  fProject = aProject;
  fCompany = aCompany;
  TQVContactData *contact = Contact();
  fEventList = contact ? contact->Events() : nullptr;
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // Without a mail system this is false, so both controls stay visible. They are hidden only when
  // one is present and its mode is cmOL.
  const bool outlook = collaboration && collaboration->Mode() == cmOL;
  btnOpenEvent->setVisible(!outlook);
  actUpdateEvents->setVisible(!outlook);
}

// A type outside the three cases gives nullptr, as does a null pointer for the chosen type. Init
// then leaves fEventList null and OwnerKey returns -1.
TQVContactData *TfrmContactEventsDisplay::Contact() const
{
  switch (fConType) {
  case ctPerson:
    return fPerson;
  case ctCompany:
    return fCompany;
  case ctProject:
    return fProject;
  default:
    return nullptr;
  }
}

int TfrmContactEventsDisplay::OwnerKey() const
{
  const TQVContactData *contact = Contact();
  return contact ? contact->DBKey() : -1;
}

// Settings are applied once, on the first show. Later shows return early without refilling, so the
// rows, filters and focus stay as they were.
void TfrmContactEventsDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (fShownOnce)
    return;
  fShownOnce = true;
  // Setting the combo boxes and dates below fires their change signals. While this flag is set,
  // FillFormWithEventInfo returns at once, so the list is loaded a single time at the end.
  fLoading = true;
  if (!fRecords.NoCollaborationMode) {
    TQVRegRdr reg;
    const QString dateFilter = reg.CDEventType();
    // findText gives -1 for a text that is not among the items, and the combo box then has no
    // current choice.
    pedDateFilter->setCurrentIndex(pedDateFilter->findText(dateFilter));
    // The current dates go in as starting values. They are written back to the edits only when
    // DefaultEventRange returns true, so otherwise the range stays as it was.
    TDateTime from = QVDateTime::FromDate(dedFrom->date());
    TDateTime to = QVDateTime::FromDate(dedTo->date());
    if (TContactHistoryRules::DefaultEventRange(dateFilter, QVDateTime::Now(), reg.CDEventAmount(), from, to)) {
      dedFrom->setDate(QVDateTime::ToQDateTime(from).date());
      dedTo->setDate(QVDateTime::ToQDateTime(to).date());
    }
  }
  // These defaults stand if the registry cannot be read. The two reads are separate assignments,
  // so when only the second fails, the event filter already read is kept.
  int eventFilter = 0;
  int editorHeight = 113;
  try {
    eventFilter = ContactEventsDisplayRegRdr->DisplayedEventType();
    editorHeight = ContactEventsDisplayRegRdr->RichEditHeight();
  } catch (const ERegistryException &e) {
    qWarning("The settings of the events tab could not be read: %s", qUtf8Printable(e.Message()));
  }
  pedEventFilter->setCurrentIndex(TContactHistoryRules::ValidEventFilterIndex(eventFilter));
  // The list gets the height left over by the editor, with minimums of 100 and 20. With a height
  // of 400 and an editor of 113 the sizes are 287 and 113. With 150 the remainder of 37 is raised
  // to 100, and QSplitter scales the pair to fit.
  splEvents->setSizes({qMax(splEvents->height() - editorHeight, 100), qMax(editorHeight, 20)});
  QVRestoreHeaderLayout(tlEvents->header(), crptl_ContEventsDisp);
  fLoading = false;
  FillFormWithEventInfo();
}

// Reloads the contact's events where allowed, then adds a row for each one that passes the
// filters. The inner block ends the busy cursor's lifetime before the focus is set.
void TfrmContactEventsDisplay::FillFormWithEventInfo()
{
  if (fLoading)
    return;
  {
    TQVBusyCursor busy;
    // With sorting on, QTreeWidget would place each row in order as it is filled. Sorting is
    // switched back on once the rows are complete.
    tlEvents->setSortingEnabled(false);
    tlEvents->clear();
    TQVContactData *contact = Contact();
    // In NoCollaborationMode the list in memory is kept and only filtered again. Otherwise it is
    // emptied before loading, so that events already held do not appear twice.
    if (fEventList && !fRecords.NoCollaborationMode) {
      fEventList->Clear();
      if (TQVDBDataFiller *filler = QVTabDataFiller())
        filler->FillEventData(contact);
    }
    if (fEventList) {
      const QString dateFilter = pedDateFilter->currentText();
      const TDateTime from = QVDateTime::FromDate(dedFrom->date());
      const TDateTime to = QVDateTime::FromDate(dedTo->date());
      const int kind = pedEventFilter->currentIndex();
      // Begin and end each fill two columns, a date and a time, and the creation date comes from
      // the time stamp. These five are passed to each row as its date columns.
      static const QSet<int> dateColumns{colBeginDate, colStartTime, colDueDate, colEndTime, colCreateDate};
      for (int i = 0; i < fEventList->Count(); ++i) {
        const TQVEvent *e = fEventList->GetEvent(i);
        if (!TContactHistoryRules::DisplayEvent(*e, dateFilter, from, to, kind))
          continue;
        // The last value is i, the position in fEventList, and not the row number. If event 1 of
        // 0, 1 and 2 is filtered out, the two rows carry 0 and 2, and sorting does not disturb
        // that link.
        auto *row = new TQVTabListItem(tlEvents,
                                       {e->Subject(), TContactHistoryRules::EventDateText(e->BeginDate()),
                                        TContactHistoryRules::EventDateText(e->EndDate()),
                                        TContactHistoryRules::EventTimeText(e->BeginDate()),
                                        TContactHistoryRules::EventTimeText(e->EndDate()), e->Phone(),
                                        QString::number(e->Priority()),
                                        TContactHistoryRules::EventDateText(e->TimeStamp()), e->Creator(),
                                        QString::number(i)},
                                       dateColumns);
        const int image = TContactHistoryRules::EventImage(e->EventType());
        for (int role : {int(TVZUI::ImageIndexRole), int(TVZUI::SelectedIndexRole), int(TVZUI::StateIndexRole)})
          row->setData(0, role, image);
        row->setIcon(0, QVEventTypeImages().value(image));
      }
    }
    tlEvents->setSortingEnabled(true);
    // Each fill returns to ascending begin date, replacing a column order the user chose by
    // clicking a header.
    tlEvents->sortItems(colBeginDate, Qt::AscendingOrder);
  }
  // Taken after sorting, so the focus goes to the top row as displayed and not to the first event
  // read.
  if (QTreeWidgetItem *first = tlEvents->topLevelItem(0))
    tlEvents->setCurrentItem(first);
  ShowFocusedBody();
}

// fEventList belongs to the contact, so this empties the contact's own list as well as the
// display.
void TfrmContactEventsDisplay::ClearEventInfo()
{
  if (fEventList)
    fEventList->Clear();
  tlEvents->clear();
  frmEvents->SetText(QString());
}

// There is no way back: nothing here resets fReadOnly or enables the controls again. The filters
// and dates stay usable, since they only change what is displayed.
void TfrmContactEventsDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  // The exception is the one action whose handler ignores the contact's key. Separators are in
  // this list too, and disabling them has no effect.
  for (QAction *a : pmCalendar->actions())
    if (a != actOpenCalendar)
      a->setEnabled(false);
  for (QToolButton *b : {btnRemoveEvent, btnRefresh, btnOpenEvent})
    b->setEnabled(false);
}

// The result points into fEventList and is good only until that list is next cleared, which a
// refill may do. Callers should finish with it first.
TQVEvent *TfrmContactEventsDisplay::FocusedEvent() const
{
  const QTreeWidgetItem *row = tlEvents->currentItem();
  if (!row || !fEventList)
    return nullptr;
  bool ok = false;
  const int index = row->text(colIndex).toInt(&ok);
  return ok ? fEventList->GetEvent(index) : nullptr;
}

void TfrmContactEventsDisplay::ShowFocusedBody()
{
  if (const TQVEvent *e = FocusedEvent())
    frmEvents->SetText(e->BodyText());
}

void TfrmContactEventsDisplay::OpenEventClick()
{
  if (const TQVEvent *e = FocusedEvent()) {
    // A copy of the id is taken, so the call below does not depend on e remaining in the list.
    // Capturing it by reference works because collaborate runs the action before returning.
    const QString extId = e->ExtId();
    collaborate([&](TQVCollaboration &c) { return c.OpenEvent(extId); });
  }
}

// Deletes the focused event after a rights check and a confirmation. With no focused event or no
// database filler it ends silently.
void TfrmContactEventsDisplay::RemoveEventClick()
{
  const TQVEvent *e = FocusedEvent();
  TQVDBDataFiller *filler = QVTabDataFiller();
  if (!e || !filler)
    return;
  // The owner's key and the event's creator decide the outcome. ccNoModify gets its own warning
  // about the contact, every other refusal gets a text built from the result, and only ccAllowed
  // reaches the confirmation.
  const TQVCreatorCheck check = TContactHistoryRules::CheckDeleteEvent(*filler, OwnerKey(), e->Creator());
  if (check == ccNoModify) {
    QVMessageDlg(TContactHistoryRules::NoModifyContactText(*filler), TQVMsgDlgType::mtWarning, {mrOk});
    return;
  }
  if (check != ccAllowed) {
    QVMessageDlg(TContactHistoryRules::RefusalText(*filler, check, true), TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return;
  }
  if (QVMessageDlg(tr("Quorvane is about Delete the selected Event.  Are you sure you want to continue?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  // The list is changed first and then saved as a whole. The refill below follows in both cases,
  // so no row keeps a position from before the deletion.
  fEventList->Delete(fEventList->IndexOf(e));
  if (!filler->SaveItem(fEventList))
    QVMessageDlg(tr("The event could not be deleted.") + QLatin1Char('\n') + fEventList->ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
  FillFormWithEventInfo();
}

// aFrom tells which end of the range is treated as changed. The matching TEvents call works on
// local copies of both dates, and the results are then written back to the edits.
void TfrmContactEventsDisplay::DateChanged(bool aFrom)
{
  QDate from = dedFrom->date();
  QDate to = dedTo->date();
  if (aFrom)
    TEvents::StartDateChange(from, to);
  else
    TEvents::DueDateChange(from, to);
  {
    // Without the blockers each setDate could emit dateChanged and enter this method again. They
    // go out of scope before the refill, which therefore runs once for the pair.
    const QSignalBlocker blockFrom(dedFrom);
    const QSignalBlocker blockTo(dedTo);
    dedFrom->setDate(from);
    dedTo->setDate(to);
  }
  FillFormWithEventInfo();
}

// If the tab was never shown, its saved settings were never loaded, and storing now would
// overwrite them with the widgets' initial values.
void TfrmContactEventsDisplay::StoreSettings()
{
  if (!fShownOnce)
    return;
  try {
    ContactEventsDisplayRegRdr->SetDisplayedEventType(pedEventFilter->currentIndex());
    ContactEventsDisplayRegRdr->SetRichEditHeight(frmEvents->height());
  } catch (const ERegistryException &e) {
    qWarning("The settings of the events tab could not be saved: %s", qUtf8Printable(e.Message()));
  }
  // Outside the try block, so the column layout is still stored after a registry failure in the
  // two values above.
  QVStoreHeaderLayout(tlEvents->header(), crptl_ContEventsDisp);
}
