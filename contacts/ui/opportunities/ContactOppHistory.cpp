/*
 * Fills the focused opportunity's history and event lists, shows the text of the selected entry,
 * and runs the buttons for notes, calls, mail and the calendar. Both lists keep the entry's
 * database key in hidden column 0; showNote, OpenHistoryEntry and RemoveHistory turn it back into
 * the object through the opportunity's own Histories or Events list. Those lists are loaded by
 * fillHistory and fillEvents, so a fill has to come before a lookup. Which tab of pcHistEvent is
 * in front decides whether showNote and RemoveHistory work on events or on history. Calls go
 * through the lists host, most mail and calendar actions through the collaboration object, and
 * failures end in a message.
 */
#include "ContactOpp.h"
#include "QVDateEntry.h"
#include "QVDateTime.h"
#include "PlaceReceiveCall.h"
#include "QVBusyCursor.h"
#include "QVIcons.h"
#include "internal/ContactTabLists.h"
#include "internal/RuleRowDelegate.h"
#include "internal/TreeLayout.h"

#include "CU.h"
#include "ContactHistoryRules.h"
#include "ContactOppRules.h"
#include "HistoryNote.h"
#include "IQVOutputHost.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOptionManager.h"
#include "QVOption.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "PropertyRows.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichEditor.h"
#include "SelectOppTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The focused opportunity's history and events, its note, and what the
// buttons above them start: calls, mail and the calendar.

void TfrmContactOpp::createDetailButtons(QWidget *aDetail, QHBoxLayout *aHeader)
{
  sbtnAddHistNote = QVTabButton(aDetail, "sbtnAddHistNote", QStyle::SP_FileDialogDetailedView, tr("Add History Note"));
  sbtnRefreshHistory =
      QVTabButton(aDetail, "sbtnRefreshHistory", QStyle::SP_BrowserReload, tr("Refresh Opportunity History"));
  sbtnDeleteHistory =
      QVTabButton(aDetail, "sbtnDeleteHistory", QStyle::SP_TrashIcon, tr("Remove Selected Opportunity History"));
  for (QToolButton *b : {sbtnAddHistNote, sbtnRefreshHistory, sbtnDeleteHistory})
    aHeader->addWidget(b);
  // Mail and the calendar through the collaboration object.
  struct TLater
  {
    const char *Name;
    QString Hint;
    const char *Icon; // of the desktop's theme
  };
  const QList<TLater> later{{"sbtnSendEmail", tr("Send Email"), "mail-send"},
                            {"sbtnOpenOrigEmail", tr("Open Original Email"), "mail-read"},
                            {"sbtnScheduleAppt", tr("Schedule an Appointment"), "appointment-new"},
                            {"sbtnScheduleTask", tr("Schedule a Task"), "task-due"},
                            {"sbtnAssignAppt", tr("Assign an Appointment"), "appointment-soon"},
                            {"sbtnAssignTask", tr("Assign a Task"), "mail-forward"}};
  // Calls about the focused opportunity.
  sbtnPlaceCall = QVTabButton(aDetail, "sbtnPlaceCall", QStyle::SP_MessageBoxInformation, tr("Placed a Phone Call"));
  sBtnReceiveCall =
      QVTabButton(aDetail, "sBtnReceiveCall", QStyle::SP_MessageBoxInformation, tr("Receive a Phone Call"));
  // The desktop theme's icon replaces the style's standard one only where the theme has it, so a
  // button is never left without a picture.
  for (auto [b, icon] : {std::pair{sbtnPlaceCall, "call-start"}, std::pair{sBtnReceiveCall, "call-stop"}}) {
    const QIcon themed = QVThemeIcon(QLatin1String(icon));
    if (!themed.isNull())
      b->setIcon(themed);
    aHeader->addWidget(b);
    fNotAvailableButtons << b;
  }
  connect(sbtnPlaceCall, &QToolButton::clicked, this, &TfrmContactOpp::PlaceCallClick);
  connect(sBtnReceiveCall, &QToolButton::clicked, this, &TfrmContactOpp::ReceiveCallClick);
  for (const auto &[name, hint, icon] : later) {
    QToolButton *b = QVTabButton(aDetail, name, QStyle::SP_MessageBoxInformation, hint);
    const QIcon themed = QVThemeIcon(QLatin1String(icon));
    if (!themed.isNull())
      b->setIcon(themed);
    aHeader->addWidget(b);
    fNotAvailableButtons << b;
    // The handler runs long after the local list is gone, so it captures its own copies. The
    // object name selects the action in collaborate and must match the strings compared there; the
    // hint becomes the text of the "not available" message.
    const QString what = hint, button = QLatin1String(name);
    connect(b, &QToolButton::clicked, this, [this, what, button] { collaborate(button, what); });
  }
}

void TfrmContactOpp::createHistoryPanes()
{
  splNote = new QSplitter(Qt::Vertical, splDetail);
  pcHistEvent = new QTabWidget(splNote);
  pcHistEvent->setObjectName(QStringLiteral("pcHistEvent"));
  pcHistEvent->setTabPosition(QTabWidget::South);
  tlHistory = new QTreeWidget;
  tlHistory->setObjectName(QStringLiteral("tlHistory"));
  tlHistory->setColumnCount(5);
  tlHistory->setHeaderLabels({QString(), tr("History"), tr("Subject"), tr("Event"), tr("Creator")});
  // Column 0 carries the entry's key for later lookups and is of no use to the user. The event
  // tree below is built the same way.
  tlHistory->setColumnHidden(0, true);
  tlHistory->setRootIsDecorated(false);
  tlHistory->setSortingEnabled(true);
  tlHistory->setColumnWidth(1, 150);
  tlEvents = new QTreeWidget;
  tlEvents->setObjectName(QStringLiteral("tlEvents"));
  tlEvents->setColumnCount(5);
  tlEvents->setHeaderLabels({QString(), tr("Subject"), tr("Begin Date"), tr("Due Date"), tr("Creator")});
  tlEvents->setColumnHidden(0, true);
  // Unlike the history tree, this one has no sorting by header; its order is the one fillEvents
  // gives it.
  tlEvents->setRootIsDecorated(false);
  pcHistEvent->addTab(tlHistory, tr("History"));
  pcHistEvent->addTab(tlEvents, tr("Event"));
  reNote = new TfrmRichEditor(splNote);
  reNote->setObjectName(QStringLiteral("reNote"));
  // The pane only displays text; notes are changed in the dialogs opened from the history.
  reNote->SetReadOnly(true);
}

// Empties the list and the note before looking for an opportunity, so nothing of the previous one
// stays visible when no opportunity is focused.
void TfrmContactOpp::fillHistory()
{
  tlHistory->clear();
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fFiller)
    return;
  TQVOppHistoryList *list = opp->Histories();
  fFiller->FillOppHistoryList(opp->DBKey(), list);
  // With sorting on, each inserted row would be sorted into place at once; it is switched back on
  // when all rows are in.
  tlHistory->setSortingEnabled(false);
  // Column 1 shows a localised date, which plain text order would get wrong, placing "10/1" before
  // "9/1". The set names it as a date column to the list item.
  static const QSet<int> dateColumns{1};
  const QLocale locale;
  for (int i = 0; i < list->Count(); ++i) {
    TQVOppHistory *h = list->GetOppHist(i);
    int image = -1;
    QString event;
    TCU::GetImageIndexAndDesc(h, fDisplayName, image, event);
    const QDateTime when = QVDateTime::ToQDateTime(h->Date());
    auto *item = new TQVTabListItem(tlHistory,
                                    {QString::number(h->DBKey()),
                                     QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
                                         locale.toString(when.time(), QLocale::ShortFormat),
                                     h->Subject(), event, h->Creator()},
                                    dateColumns);
    // An image number of -1, or one beyond the icon list, leaves the row without an icon instead
    // of reading past the end.
    if (image >= 0 && image < QVHistoryTypeImages().size())
      item->setIcon(1, QVHistoryTypeImages().at(image));
  }
  tlHistory->setSortingEnabled(true);
  // Newest first, so the row made current below is the latest entry.
  tlHistory->sortItems(1, Qt::DescendingOrder);
  if (tlHistory->topLevelItemCount() > 0)
    tlHistory->setCurrentItem(tlHistory->topLevelItem(0));
}

void TfrmContactOpp::fillEvents()
{
  tlEvents->clear();
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fFiller)
    return;
  TQVBusyCursor busy;
  TQVOppEventList *list = opp->Events();
  fFiller->FillOppEventList(opp->DBKey(), list);
  QList<QTreeWidgetItem *> items;
  for (int i = 0; i < list->Count(); ++i) {
    TQVOppEvent *e = list->GetOppEvent(i);
    // Events without a subject get no row, so the tree can hold fewer rows than the list has
    // events.
    if (e->Subject().isEmpty())
      continue;
    // The items are created without a parent so they can be sorted first; the tree takes ownership
    // in addTopLevelItems. An end date of 0 shows as an empty cell.
    auto *item = new QTreeWidgetItem(
        {QString::number(e->DBKey()), e->Subject(), dateText(e->BeginDate()),
         e->EndDate() == 0 ? QString() : dateText(e->EndDate()), e->Creator()});
    // The begin date is kept as a number beside its text for the sort below.
    item->setData(2, Qt::UserRole, e->BeginDate());
    items << item;
  }
  // Earliest begin first, compared as numbers: 45010.5 comes before 45012. The stable sort leaves
  // events with equal begin dates in list order.
  std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    return a->data(2, Qt::UserRole).toDouble() < b->data(2, Qt::UserRole).toDouble();
  });
  tlEvents->addTopLevelItems(items);
  if (!items.isEmpty())
    tlEvents->setCurrentItem(items.first());
}

// Starts from an empty editor, so a missing row or a key no longer in the list leaves the pane
// blank. Clearing first matters for history notes too, since they are added to the editor's
// content rather than set.
void TfrmContactOpp::showNote()
{
  reNote->SetText(QString());
  TQVOpp *opp = FocusedOpp();
  if (!opp)
    return;
  if (pcHistEvent->currentWidget() == tlEvents) {
    if (QTreeWidgetItem *item = tlEvents->currentItem())
      if (TQVOppEvent *e = opp->Events()->OppEventByKey(item->text(0).toInt()))
        reNote->SetText(e->BodyText());
    return;
  }
  if (QTreeWidgetItem *item = tlHistory->currentItem())
    if (TQVOppHistory *h = opp->Histories()->OppHistoryByKey(item->text(0).toInt())) {
      reNote->AddTextOrRTF(h->HistNote()->Note());
    }
}

// Looks the entry up by the key of the current row and then acts by kind; without an opportunity,
// a row or a matching entry it does nothing. Kinds not listed in the switch open no form.
void TfrmContactOpp::OpenHistoryEntry()
{
  TQVOpp *opp = FocusedOpp();
  QTreeWidgetItem *item = tlHistory->currentItem();
  TQVOppHistory *h = opp && item ? opp->Histories()->OppHistoryByKey(item->text(0).toInt()) : nullptr;
  if (!h)
    return;
  // A scheduled task or appointment is shown as a note, but opens its item.
  const int stored = h->StoredHistType();
  switch (stored == htAppointmentScheduled || stored == htTaskScheduled ? stored : int(h->HistType())) {
  case htNote:
    // The dialog applies the creator rule and saves the entry itself.
    OpenOppHistoryNote(*h);
    break;
  case htAppointmentScheduled:
  case htTaskScheduled: {
    // The entry names the mail system's item it was recorded for.
    TQVCollaboration *c = QVMainState().Collaboration.get();
    if (h->MsgInfo().isEmpty())
      QVMessageDlg(tr("This entry was recorded without its item in the mail system; open the event from the "
                      "opportunity's events."),
                   TQVMsgDlgType::mtInformation, {mrOk});
    else if (!c || !c->OpenEvent(h->MsgInfo()))
      tellNotAvailable(tr("Open Event"));
    break;
  }
  case htIncomingCall:
  case htOutgoingCall: {
    // The form changes subject and note of a call the user may change;
    // writing it back is done here, when there is something to write.
    const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
    // The tests run from left to right: the entry is saved only if the form returned true, a
    // filler exists and the entry was modified. The message follows only when that save fails.
    if (ShowPlaceReceiveCallForOppHistory(*h, owner) && fFiller && h->GetModified() && !fFiller->SaveItem(h))
      QVMessageDlg(tr("The history item could not be saved.") + QLatin1Char('\n') + h->ExecError(),
                   TQVMsgDlgType::mtError, {mrOk});
    break;
  }
  default:
    break;
  }
  // The note is shown again because the dialog or form may have changed it.
  showNote();
}

void TfrmContactOpp::AddHistoryNote()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  // The subject starts empty here, whereas StatusPicked passes one that names the status change.
  // The list is read again only when a note was added.
  if (AddOppHistoryNote(opp->DBKey(), QString()))
    fillHistory();
}

// Deletes the selected entry of the tab in front, history or event, after a permission check and a
// confirmation. The two kinds differ in list, rule and wording but share one path through entry,
// creator and subject.
void TfrmContactOpp::RemoveHistory()
{
  TQVOpp *opp = FocusedOpp();
  if (!mayWrite() || !opp)
    return;
  // The tree also holds opportunities of sub-companies and members, so the contact to check comes
  // from the list of the focused row and not from fOppList.
  TQVOppList *list = listOf(tlOpp->currentItem());
  // The history tab's rule: Modify on the contact that owns the
  // opportunity and a known identity equal to the creator.
  const int contactKey = list ? list->OwnerDBKey() : -1;
  const bool events = pcHistEvent->currentWidget() == tlEvents;
  QTreeWidgetItem *item = events ? tlEvents->currentItem() : tlHistory->currentItem();
  if (!item)
    return;
  const int key = item->text(0).toInt();
  TQVItem *entry = nullptr;
  QString creator, subject;
  if (events) {
    TQVOppEvent *e = opp->Events()->OppEventByKey(key);
    entry = e;
    if (e)
      creator = e->Creator(), subject = e->Subject();
  } else {
    TQVOppHistory *h = opp->Histories()->OppHistoryByKey(key);
    entry = h;
    if (h)
      creator = h->Creator(), subject = h->Subject();
  }
  if (!entry)
    return;
  // Permission is checked before the question, so nobody confirms a deletion that is then refused.
  const TQVCreatorCheck check = events ? TContactHistoryRules::CheckDeleteEvent(*fFiller, contactKey, creator)
                                       : TContactHistoryRules::CheckDeleteHistory(*fFiller, contactKey, creator);
  if (check != ccAllowed) {
    // Either message ends the deletion whatever button is pressed; a missing Modify right is a
    // warning, the other refusals are errors.
    QVMessageDlg(TContactHistoryRules::RefusalText(*fFiller, check, events),
                 check == ccNoModify ? TQVMsgDlgType::mtWarning : TQVMsgDlgType::mtError,
                 check == ccNoModify ? QList<int>{mrOk} : QList<int>{mrOk, mrCancel});
    return;
  }
  // Only Yes goes on; No, Cancel and any other result leave the entry alone.
  if (QVMessageDlg(tr("Do you want to delete the ") + QLatin1Char('"') + subject + QLatin1Char('"') +
                       (events ? tr(" event?") : tr(" history?")),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  // The casts give both branches the common base type that the conditional expression needs. The
  // entry is removed from the list in memory first, and saving the list then carries the deletion
  // to the database.
  TQVList *owner = events ? static_cast<TQVList *>(opp->Events()) : static_cast<TQVList *>(opp->Histories());
  owner->DeleteByKey(key);
  if (!fFiller->SaveItem(owner))
    QVMessageDlg(tr("The entry could not be deleted.") + QStringLiteral("\n") + owner->ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
  // The list is read again after a failed save too, because DeleteByKey has already changed it in
  // memory.
  if (events)
    fillEvents();
  else
    fillHistory();
}

// Maps a button's object name to its action. Nothing happens for an opportunity without a positive
// key or when no owner is known, since both keys are passed on to the actions.
void TfrmContactOpp::collaborate(const QString &aButton, const QString &aWhat)
{
  // Mail and events for the focused opportunity of the contact.
  TQVOpp *opp = FocusedOpp();
  const int na = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || opp->DBKey() <= 0 || na < 0)
    return;
  const int oo = opp->DBKey();
  TQVCollaboration *c = QVMainState().Collaboration.get();
  bool ran = false;
  // This action reports its own failures, so it returns before the shared message below.
  if (aButton == QLatin1String("sbtnOpenOrigEmail")) {
    openOriginalEmail(c);
    return;
  }
  // Sending mail does not need the collaboration object. The other actions test it first, so
  // without it ran stays false and the user is told that the action is not available.
  if (aButton == QLatin1String("sbtnSendEmail"))
    ran = TQVEmail::DoQVMailContact(na, false, oo);
  else if (c && aButton == QLatin1String("sbtnScheduleTask"))
    ran = c->ScheduleTask(na, oo);
  else if (c && aButton == QLatin1String("sbtnScheduleAppt"))
    ran = c->ScheduleAppt(na, oo);
  else if (c && aButton == QLatin1String("sbtnAssignTask"))
    ran = c->AssignTask(na, oo);
  else if (c && aButton == QLatin1String("sbtnAssignAppt"))
    ran = c->AssignAppt(na, oo);
  if (!ran)
    tellNotAvailable(aWhat);
}

// Acts only on a history entry of a sent or received mail and silently ignores other kinds. The
// creator is checked before the mail system is asked, so another user's entry gets the explanation
// rather than a failed open.
void TfrmContactOpp::openOriginalEmail(TQVCollaboration *aCollaboration)
{
  TQVOpp *opp = FocusedOpp();
  QTreeWidgetItem *item = tlHistory->currentItem();
  TQVOppHistory *h = opp && item ? opp->Histories()->OppHistoryByKey(item->text(0).toInt()) : nullptr;
  if (!h || !fFiller || (h->HistType() != htEmailSent && h->HistType() != htEmailReceived))
    return;
  // As on the contact's history tab: the mail lies in its creator's mailbox.
  if (TContactHistoryRules::CreatorIdentity(*fFiller) != h->Creator()) {
    QVMessageDlg(tr("Email History can only be opened in GroupWise by its creator."), TQVMsgDlgType::mtInformation,
                 {mrOk});
    return;
  }
  // No collaboration object and a failed open give the same message.
  if (!aCollaboration || !aCollaboration->OpenEmail(h->MsgInfo()))
    QVMessageDlg(TQVCollaboration::NotAvailableText(), TQVMsgDlgType::mtInformation, {mrOk});
}

void TfrmContactOpp::tellNotAvailable(const QString &aWhat)
{
  QVMessageDlg(ContactNotAvailableText(aWhat), TQVMsgDlgType::mtInformation, {mrOk});
}

// Lets the user choose a member's phone, then opens the call form for the focused opportunity with
// the chosen name and number. The owner's key must be known for both steps.
void TfrmContactOpp::PlaceCallClick()
{
  TQVOpp *opp = FocusedOpp();
  const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || owner < 0)
    return;
  IQVListsHost &services = QVListsHostOrNone();
  QString name, phone;
  // Stays -1 unless the selection sets it; ReceiveCallClick passes the same -1 because it offers
  // no choice of member.
  int member = -1;
  const TQVPickResult picked = services.SelectMemberPhone(owner, name, member, phone);
  // Three outcomes: the selection is not available, which gives the message; it returns qprOK, and
  // the message appears only if the form cannot be shown; any other result ends quietly.
  if (picked == qprNotAvailable ||
      (picked == qprOK &&
       !services.ShowPlaceReceiveCallForOpp(prctPlace, owner, opp->DBKey(), member,
                                            TQVUtils::GenerateOppDesc(fFiller, opp), name, phone)))
    tellNotAvailable(tr("Placed a Phone Call"));
}

void TfrmContactOpp::ReceiveCallClick()
{
  TQVOpp *opp = FocusedOpp();
  const int owner = fOppList ? fOppList->OwnerDBKey() : -1;
  if (!opp || owner < 0)
    return;
  // An incoming call skips the phone selection, so name and phone are passed empty.
  if (!QVListsHostOrNone().ShowPlaceReceiveCallForOpp(
          prctReceive, owner, opp->DBKey(), -1, TQVUtils::GenerateOppDesc(fFiller, opp), QString(), QString()))
    tellNotAvailable(tr("Receive a Phone Call"));
}
