/*
 * Shows the history entries of a contact in a tree, with the focused entry's note in an editor
 * below it. Init hands over a history list that the widget only points to; RefreshHistoryInfo has
 * the data filler load it for the two dates, and FillTreeList builds rows from what is in memory,
 * filtered by date, source and type. Each row carries its entry's GUID in a hidden column, and the
 * commands go through FocusedHistory to get from the current row back to the entry. Init does not
 * fill the tree, so a fill or refresh has to follow it. The layout is restored at the first show
 * and stored by the destructor.
 */
#include "ContactHistoryDisplay.h"

#include "IQVContactsHost.h"

#include "QVDateTime.h"
#include "CU.h"
#include "ContactDisplay.h"
#include "ContactHistoryRules.h"
#include "HistoryNote.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVHistory.h"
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
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

void tell(const QString &aText, TQVMsgDlgType aType = TQVMsgDlgType::mtInformation)
{
  QVMessageDlg(aText, aType, {mrOk});
}

} // namespace

// Order matters here: the actions attach to tlHistory, so the widgets come first, and the signals
// are connected last so that filling and presetting the type filter does not start FillTreeList.
// aRecords is kept as a reference and must outlive the widget.
TfrmContactHistoryDisplay::TfrmContactHistoryDisplay(const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fRecords(aRecords), fContactHistoryDisplayRegRdr(std::make_unique<TContactHistoryDisplayRegRdr>()),
      fOpenContact(&OpenContact)
{
  setObjectName(QStringLiteral("frmContactHistoryDisplay"));
  // StoreSettings writes the header layout under this same path, so the restore at the first show
  // finds it.
  crptl_ContHistDisp = QVControlLayoutPath(QVRegKey::frmContactHistoryDisplay, QStringLiteral("tlHistory"));
  createWidgets();
  createActions();
  pedHistFilter->addItems(TContactHistoryRules::HistoryTypeItems());
  int typeIndex = 0;
  // Both defaults stand if the settings cannot be read. If only the second read throws, the type
  // already read is kept and the height stays 133.
  int editorHeight = 133;
  try {
    typeIndex = fContactHistoryDisplayRegRdr->DisplayedHistoryType();
    editorHeight = fContactHistoryDisplayRegRdr->RichEditHeight();
  } catch (const ERegistryException &e) {
    qWarning("The settings of the history tab could not be read: %s", qUtf8Printable(e.Message()));
  }
  pedHistFilter->setCurrentIndex(TContactHistoryRules::ValidHistoryTypeIndex(typeIndex));
  // A stored height below 20, such as 0 from a pane dragged shut, becomes 20, so the note pane
  // does not start out collapsed.
  splHistory->setSizes({300, qMax(editorHeight, 20)});
  connectSignals();
}

// The child widgets still exist in this body, as QWidget deletes them only afterwards, so
// StoreSettings can still read the filter, the editor and the header.
TfrmContactHistoryDisplay::~TfrmContactHistoryDisplay()
{
  StoreSettings();
}

void TfrmContactHistoryDisplay::createWidgets()
{
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  auto *bar = new QHBoxLayout;
  btnAddHistNote = QVTabButton(this, "btnAddHistNote", QStyle::SP_FileIcon, tr("Add History Note"));
  btnRemoveHistory = QVTabButton(this, "btnRemoveHistory", QStyle::SP_TrashIcon, tr("Remove Selected History"));
  btnRefresh = QVTabButton(this, "btnRefresh", QStyle::SP_BrowserReload, tr("Refresh"));
  btnOpenOriginalEmail =
      QVTabButton(this, "btnOpenOriginalEmail", QStyle::SP_DialogOpenButton, tr("Open Original Email"));
  for (QToolButton *b : {btnAddHistNote, btnRemoveHistory, btnRefresh, btnOpenOriginalEmail})
    bar->addWidget(b);
  bar->addSpacing(8);
  dedFrom = QVTabDateEdit(this, "dedFrom", tr("Display histories after this date"));
  dedTo = QVTabDateEdit(this, "dedTo", tr("Display histories before this date"));
  pedHistFilter = new QComboBox(this);
  pedHistFilter->setObjectName(QStringLiteral("pedHistFilter"));
  pedContactOpp = new QComboBox(this);
  pedContactOpp->setObjectName(QStringLiteral("pedContactOpp"));
  pedContactOpp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  pedContactOpp->setMinimumContentsLength(16);
  QVAddLabelled(bar, tr("&From"), dedFrom);
  QVAddLabelled(bar, tr("&To"), dedTo);
  bar->addStretch(1);
  lay->addLayout(bar);
  // The filters on a row of their own: on one row with the buttons they
  // made the contact window wider than its usual size.
  auto *filters = new QHBoxLayout;
  QVAddLabelled(filters, tr("History T&ype"), pedHistFilter);
  QVAddLabelled(filters, tr("History &Source"), pedContactOpp);
  filters->addStretch(1);
  lay->addLayout(filters);

  splHistory = new QSplitter(Qt::Vertical, this);
  splHistory->setObjectName(QStringLiteral("splHistory"));
  tlHistory = new QTreeWidget(splHistory);
  tlHistory->setObjectName(QStringLiteral("tlHistory"));
  tlHistory->setHeaderLabels({tr("History"), tr("Contact / Opportunity"), tr("Subject"), tr("Event"), tr("Creator"),
                              tr("Call Length"), QStringLiteral("GUID")});
  // The column is hidden but must stay filled: FocusedHistory reads the GUID from it.
  tlHistory->setColumnHidden(colGuid, true);
  tlHistory->setRootIsDecorated(false);
  tlHistory->setUniformRowHeights(true);
  tlHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlHistory->setSelectionMode(QAbstractItemView::SingleSelection);
  // The context menu consists of the actions that createActions adds to the tree.
  tlHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
  tlHistory->header()->setSectionsMovable(true);
  tlHistory->setColumnWidth(colHistory, 175);
  tlHistory->setColumnWidth(colContactOpp, 150);
  tlHistory->setColumnWidth(colSubject, 200);
  tlHistory->setColumnWidth(colEvent, 150);
  TVZUI::SetImageList(tlHistory, QVHistoryTypeImages());
  frmHistory = new TfrmRichEditor(splHistory);
  frmHistory->setObjectName(QStringLiteral("frmHistory"));
  frmHistory->SetReadOnly(true);
  // Extra height goes to the list; the note pane keeps its height when the window grows.
  splHistory->setStretchFactor(0, 1);
  splHistory->setStretchFactor(1, 0);
  lay->addWidget(splHistory, 1);
}

void TfrmContactHistoryDisplay::createActions()
{
  actOpenContactOpp = new QAction(tr("&Open Contact / Opportunity"), this);
  actOpenContactOpp->setObjectName(QStringLiteral("actOpenContactOpp"));
  actOpenHistory = new QAction(tr("Open &History"), this);
  actOpenHistory->setObjectName(QStringLiteral("actOpenHistory"));
  tlHistory->addAction(actOpenContactOpp);
  tlHistory->addAction(actOpenHistory);
}

void TfrmContactHistoryDisplay::connectSignals()
{
  connect(btnAddHistNote, &QToolButton::clicked, this, &TfrmContactHistoryDisplay::AddHistoryNoteClick);
  connect(btnRemoveHistory, &QToolButton::clicked, this, &TfrmContactHistoryDisplay::RemoveHistoryClick);
  connect(btnRefresh, &QToolButton::clicked, this, &TfrmContactHistoryDisplay::RefreshHistoryInfo);
  connect(btnOpenOriginalEmail, &QToolButton::clicked, this, &TfrmContactHistoryDisplay::OpenOriginalEmailClick);
  connect(actOpenContactOpp, &QAction::triggered, this, &TfrmContactHistoryDisplay::OpenContactOppClick);
  connect(actOpenHistory, &QAction::triggered, this, &TfrmContactHistoryDisplay::OpenHistoryClick);
  // The flag is tested at the double-click and not while connecting, because SetReadOnlyMode may
  // be called later. Disabling actOpenHistory alone would not stop this route.
  connect(tlHistory, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!fReadOnly)
      OpenHistoryClick();
  });
  connect(tlHistory, &QTreeWidget::currentItemChanged, this, [this] { ShowFocusedNote(); });
  // Type and source only choose among entries already in memory, so these two refill the tree
  // without loading anything. A changed date goes through DateChanged, which may reload.
  connect(pedHistFilter, &QComboBox::currentIndexChanged, this, [this] { FillTreeList(); });
  connect(pedContactOpp, &QComboBox::currentIndexChanged, this, [this] { FillTreeList(); });
  // Typing a date reloads once the field is left (or Enter is pressed); a
  // date picked from the calendar reloads at once.
  for (QDateEdit *edit : {dedFrom, dedTo}) {
    const bool from = edit == dedFrom;
    connect(edit, &QDateEdit::editingFinished, this, [this, from] { DateChanged(from); });
    // setDate emits this signal too, so code that sets the fields itself has to block their
    // signals or it would start a reload.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, from] {
      if (!edit->hasFocus())
        DateChanged(from);
    });
  }
}

// Call this before filling the tree. The list stays the caller's and must outlive its use here;
// with a null list the tree stays empty and the source filter is built from no owners.
void TfrmContactHistoryDisplay::Init(TQVContactType aConType, TQVHistoryList *aHistoryList,
                                     const QString &aDisplayName)
{
  fConType = aConType;
  fHistoryList = aHistoryList;
  fCurrentDisplayName = aDisplayName;
  const TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  // Without a collaboration object the button stays visible, and OpenOriginalEmailClick then
  // reports that the function is not available. Only the mode cmOL hides it.
  btnOpenOriginalEmail->setVisible(!collaboration || collaboration->Mode() != cmOL);
  QStringList items;
  static const TQVContactOppKeyList noOwners;
  TContactHistoryRules::HistorySourceItems(fConType, fRecords.DBWordOr(2404, "Opportunities"),
                                           fHistoryList ? fHistoryList->ContactOppKeyList() : noOwners, items,
                                           fSourceKeys);
  // Clearing and refilling the combo box changes its index several times; unblocked, those changes
  // would run FillTreeList in the middle of the setup.
  const QSignalBlocker block(pedContactOpp);
  pedContactOpp->clear();
  pedContactOpp->addItems(items);
  pedContactOpp->setMaxVisibleItems(int(items.size()));
  pedContactOpp->setCurrentIndex(0);
}

// The setup runs at the first show only. Later shows keep the dates and the column layout the user
// has set meanwhile.
void TfrmContactHistoryDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (fShownOnce)
    return;
  fShownOnce = true;
  SetDefaultDateRange();
  QVRestoreHeaderLayout(tlHistory->header(), crptl_ContHistDisp);
  ShowFocusedNote();
}

// Sets both date fields without starting a reload, and records them as the loaded range so that
// leaving a field unchanged afterwards loads nothing either.
void TfrmContactHistoryDisplay::SetDefaultDateRange()
{
  int months = 36;
  {
    TQVRegRdr reg;
    months = reg.CDHistoryAmount();
  }
  TDateTime from = 0;
  TDateTime to = 0;
  TContactHistoryRules::DefaultHistoryRange(QVDateTime::Now(), months, from, to);
  const QSignalBlocker blockFrom(dedFrom);
  const QSignalBlocker blockTo(dedTo);
  dedFrom->setDate(QVDateTime::ToQDateTime(from).date());
  dedTo->setDate(QVDateTime::ToQDateTime(to).date());
  // The container loaded this period already.
  fLoadedFrom = dedFrom->date();
  fLoadedTo = dedTo->date();
}

// Rebuilds the rows from the entries in memory and never reads the database. It ends with the
// newest entry focused, so the row that was focused before the call is not kept.
void TfrmContactHistoryDisplay::FillTreeList()
{
  tlHistory->clear();
  // Two equal dates count as no range chosen and are replaced by the default range before the
  // filter reads them.
  if (dedFrom->date() == dedTo->date())
    SetDefaultDateRange();
  // With sorting on, each new row would be sorted into place as it is added. It is switched off
  // for the loop, and one sort at the end does the work.
  tlHistory->setSortingEnabled(false);
  {
    TQVBusyCursor busy;
    if (fHistoryList) {
      const TDateTime from = QVDateTime::FromDate(dedFrom->date());
      const TDateTime to = QVDateTime::FromDate(dedTo->date());
      const int source = pedContactOpp->currentIndex();
      const int type = pedHistFilter->currentIndex();
      const QLocale locale;
      static const QSet<int> dateColumns{colHistory};
      for (int i = 0; i < fHistoryList->Count(); ++i) {
        const TQVHistory *h = fHistoryList->GetHistory(i);
        if (!TContactHistoryRules::InDateRange(from, to, h->Date()) ||
            !TContactHistoryRules::DisplayHistory(*h, source, type, fSourceKeys))
          continue;
        // -1 stands for no image. The index is stored in the row's roles as it is, but the icon is
        // set only after a range check, since at() must not be called with an index outside the
        // list.
        int image = -1;
        QString event;
        TCU::GetImageIndexAndDesc(h, fCurrentDisplayName, image, event);
        const QDateTime when = QVDateTime::ToQDateTime(h->Date());
        auto *row = new TQVTabListItem(
            tlHistory,
            {QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
                 locale.toString(when.time(), QLocale::ShortFormat),
             h->AltOwnerDisplayName(), h->Subject(), event, h->Creator(),
             TContactHistoryRules::CallLengthText(h->HistNote()->PhoneCallLength()), h->GuidKey()},
            dateColumns);
        for (int role : {int(TVZUI::ImageIndexRole), int(TVZUI::SelectedIndexRole), int(TVZUI::StateIndexRole)})
          row->setData(0, role, image);
        if (image >= 0 && image < QVHistoryTypeImages().size())
          row->setIcon(0, QVHistoryTypeImages().at(image));
      }
    }
    tlHistory->setSortingEnabled(true);
    // Each fill goes back to newest first, whatever column the user had sorted by.
    tlHistory->sortItems(colHistory, Qt::DescendingOrder);
  }
  // The first row is taken after sorting, so it is the newest entry. An empty tree has none, and
  // the call below then clears the note pane.
  if (QTreeWidgetItem *first = tlHistory->topLevelItem(0)) {
    tlHistory->setCurrentItem(first);
    tlHistory->scrollToItem(first, QAbstractItemView::PositionAtTop);
  }
  ShowFocusedNote();
}

// Reloads the entries for the dates shown and then rebuilds the rows. Without a history list
// nothing is loaded and the tree is just emptied.
void TfrmContactHistoryDisplay::RefreshHistoryInfo()
{
  if (fHistoryList) {
    TQVBusyCursor busy;
    // The end of the range is passed as the start of the day after dedTo, so that the last day is
    // loaded in full: a To date of 5 March asks for entries up to 6 March, 0:00.
    if (TQVDBDataFiller *filler = QVTabDataFiller())
      filler->FillHistoryData(fHistoryList, QVDateTime::FromDate(dedFrom->date()),
                              QVDateTime::FromDate(dedTo->date()) + 1);
    fLoadedFrom = dedFrom->date();
    fLoadedTo = dedTo->date();
  }
  FillTreeList();
}

// This empties the caller's history list as well, not just the display. A later FillTreeList alone
// shows nothing; the entries come back with a reload.
void TfrmContactHistoryDisplay::ClearHistoryInfo()
{
  if (fHistoryList)
    fHistoryList->Clear();
  tlHistory->clear();
  frmHistory->SetText(QString());
}

// There is no way back from this mode. The filters, the dates and opening the owner stay usable,
// and ShowFocusedNote tests the flag itself because it would otherwise enable the e-mail button
// again at the next row.
void TfrmContactHistoryDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  for (QToolButton *b : {btnAddHistNote, btnRemoveHistory, btnRefresh, btnOpenOriginalEmail})
    b->setEnabled(false);
  actOpenHistory->setEnabled(false);
}

// aFrom tells which field the user changed and so which rule adjusts the pair. Both dates may come
// back altered, so both are written back, with signals blocked to keep this method from calling
// itself. The comparison uses the adjusted dates, and a reload follows only if they differ from
// the loaded range.
void TfrmContactHistoryDisplay::DateChanged(bool aFrom)
{
  QDate from = dedFrom->date();
  QDate to = dedTo->date();
  if (aFrom)
    TEvents::StartDateChange(from, to);
  else
    TEvents::DueDateChange(from, to);
  {
    const QSignalBlocker blockFrom(dedFrom);
    const QSignalBlocker blockTo(dedTo);
    dedFrom->setDate(from);
    dedTo->setDate(to);
  }
  if (from == fLoadedFrom && to == fLoadedTo)
    return;
  RefreshHistoryInfo();
}

// Looks the entry up by GUID, because rows are filtered and sorted and a row's position says
// nothing about the entry's index in the list. The entry belongs to the list, so ask again after a
// reload instead of keeping the pointer.
TQVHistory *TfrmContactHistoryDisplay::FocusedHistory() const
{
  const QTreeWidgetItem *row = tlHistory->currentItem();
  if (!row || !fHistoryList)
    return nullptr;
  return fHistoryList->HistoryByGUID(row->text(colGuid));
}

// Brings the note pane and the e-mail button in line with the current row. Only sent and received
// e-mails enable the button, and never in read-only mode.
void TfrmContactHistoryDisplay::ShowFocusedNote()
{
  const TQVHistory *entry = FocusedHistory();
  if (!entry) {
    frmHistory->SetText(QString());
    btnOpenOriginalEmail->setEnabled(false);
    return;
  }
  frmHistory->AddTextOrRTF(entry->HistNote()->Note());
  btnOpenOriginalEmail->setEnabled(!fReadOnly &&
                                   (entry->HistType() == htEmailSent || entry->HistType() == htEmailReceived));
}

void TfrmContactHistoryDisplay::AddHistoryNoteClick()
{
  if (!fHistoryList)
    return;
  // A note needs a stored contact to belong to.
  if (fHistoryList->OwnerDBKey() <= 0) {
    tell(tr("The contact has not been saved yet. Save it first, then add the history note."));
    return;
  }
  // True means a note was written, which is not in the list in memory, so a reload is needed and
  // refilling the rows would not do.
  if (ShowHistoryNoteForList(*fHistoryList))
    RefreshHistoryInfo();
}

void TfrmContactHistoryDisplay::RemoveHistoryClick()
{
  // A result here also proves that fHistoryList and the current row exist, so both are used below
  // without another test. The entry may be gone after RemoveHistory and must not be touched then.
  const TQVHistory *entry = FocusedHistory();
  TQVDBDataFiller *filler = QVTabDataFiller();
  if (entry && filler)
    TContactHistoryRules::RemoveHistory(*filler, *fHistoryList, entry->GuidKey(),
                                        tlHistory->currentItem()->text(colSubject));
  FillTreeList();
}

void TfrmContactHistoryDisplay::OpenOriginalEmailClick()
{
  const TQVHistory *entry = FocusedHistory();
  TQVDBDataFiller *filler = QVTabDataFiller();
  if (!entry || !filler)
    return;
  // The identity has to equal the stored creator exactly; anyone else gets the message and the
  // e-mail is not requested.
  if (TContactHistoryRules::CreatorIdentity(*filler) != entry->Creator()) {
    tell(tr("Email History can only be opened in GroupWise by its creator."));
    return;
  }
  TQVCollaboration *collaboration = QVMainState().Collaboration.get();
  if (!collaboration || !collaboration->OpenEmail(entry->MsgInfo()))
    tell(TQVCollaboration::NotAvailableText());
}

// What opens depends on the entry's type: a note runs its own dialog, which deals with saving, a
// call goes to the host's form and is written back here, and a while-out message goes to the
// collaboration object. Other types, e-mails among them, open nothing.
void TfrmContactHistoryDisplay::OpenHistoryClick()
{
  TQVHistory *entry = FocusedHistory();
  TQVDBDataFiller *filler = QVTabDataFiller();
  if (!entry || !filler)
    return;
  switch (entry->HistType()) {
  case htNote:
    OpenHistoryNote(*entry);
    break;
  case htIncomingCall:
  case htOutgoingCall: {
    IQVContactsHost *host = QVContactsHost();
    if (!host) {
      tell(tr("The call form is not available in this version of Quorvane."));
      break;
    }
    // False from the form ends the case before the rights check, so nothing is written and no
    // refusal is shown.
    if (!host->ShowCallFormForHistory(*entry))
      break;
    // The call form shows any entry; writing it back is for those who may
    // change it.
    const TQVCreatorCheck check = TContactHistoryRules::CheckChangeHistory(
        *filler, fHistoryList->OwnerDBKey(), entry->Creator(), QVMainState().NonCreatorModifyHistory);
    if (check == ccNotCreator) {
      tell(tr("You are not the creator of this history item, therefore you are not authorized to change it."),
           TQVMsgDlgType::mtError);
      break;
    }
    if (check != ccAllowed) {
      tell(TContactHistoryRules::RefusalText(*filler, check, false), TQVMsgDlgType::mtWarning);
      break;
    }
    // The editor serves as a converter here: it takes the note as plain text or RTF and gives it
    // back as RTF. It has to be loaded again first, since it still holds the note from before the
    // call form, and that old text would otherwise be written back.
    ShowFocusedNote();
    entry->HistNote()->SetNote(frmHistory->RTF());
    // A call form closed with nothing changed leaves nothing to write.
    if (entry->GetModified() && !filler->SaveItem(entry))
      tell(tr("The history item could not be saved.") + QLatin1Char('\n') + entry->ExecError(),
           TQVMsgDlgType::mtError);
    break;
  }
  case htWYWO: {
    TQVCollaboration *collaboration = QVMainState().Collaboration.get();
    if (!collaboration || !collaboration->ShowWhileOutForHistory(entry->DBKey()))
      tell(TQVCollaboration::NotAvailableText());
    break;
  }
  default:
    break;
  }
  // The dialogs above may have changed the note, so the pane is loaded again.
  ShowFocusedNote();
}

void TfrmContactHistoryDisplay::OpenContactOppClick()
{
  const TQVHistory *entry = FocusedHistory();
  int key = -1;
  int oppKey = -1;
  QString tab;
  // The keys and the tab are used only if OwnerToOpen returns true. fOpenContact is tested because
  // SetOpenContact may have been given an empty function, and calling that would throw.
  if (entry && fOpenContact && TContactHistoryRules::OwnerToOpen(*entry, key, tab, oppKey))
    fOpenContact(key, tab, oppKey);
}

// A tab that was never shown has neither restored its header layout nor been laid out, so storing
// its state would overwrite good settings with meaningless ones. Registry errors are logged and go
// no further, as this runs from the destructor, where an escaping exception would end the program.
void TfrmContactHistoryDisplay::StoreSettings()
{
  if (!fShownOnce)
    return;
  try {
    fContactHistoryDisplayRegRdr->SetDisplayedHistoryType(pedHistFilter->currentIndex());
    fContactHistoryDisplayRegRdr->SetRichEditHeight(frmHistory->height());
  } catch (const ERegistryException &e) {
    qWarning("The settings of the history tab could not be saved: %s", qUtf8Printable(e.Message()));
  }
  QVStoreHeaderLayout(tlHistory->header(), crptl_ContHistDisp);
}
