/*
 * Provides the window in which a history note is written or read, and the functions the rest of
 * the program calls to open it. Those functions go through withEntries, which collects the
 * options, picks the dialog and lends a THistoryNoteEntries to the call.
 * TQVHistoryNoteDialog::Execute then runs a TfrmHistoryNote, which saves through a handler while
 * it is still open, so a failed save leaves the typed text in place. Save, Cancel and closing the
 * window share TrySave, ConfirmClose and the fClosing flag, which keeps the question about saving
 * from being asked twice.
 */
#include "HistoryNote.h"
#include "QVDateEntry.h"

#include "QVDateTime.h"
#include "CustomMsg.h"
#include "QVHunspell.h"
#include "QVDatamodSpeller.h"
#include "ControlLayouts.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVRegRdr.h"
#include "RichEditor.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Restoring and storing both use this path; they must agree or the user's toolbar layout is lost.
QString toolBarPath()
{
  return QVControlLayoutPath(QVRegKey::frmHistoryNote, QStringLiteral("bmHistoryNote"));
}

} // namespace

// The toolbar layout is restored only after createActions, as it needs the actions to be on the
// toolbar already.
TfrmHistoryNote::TfrmHistoryNote(const THistoryNoteSetup &aSetup, const QStringList &aSubjects, bool aShowDate,
                                 QWidget *aParent)
    : QDialog(aParent), fSetup(aSetup), fShowDate(aShowDate)
{
  setObjectName(QStringLiteral("frmHistoryNote"));
  setWindowTitle(tr("History Note"));
  createWidgets(aSubjects);
  createActions();
  connectSignals();
  THistoryNoteRegRdr regRdr;
  QVRestoreFormGeometry(this, regRdr);
  QVRestoreToolBarLayout(bmHistoryNote, toolBarPath());
  // The dictionary the user chose in the options, where one is loaded.
  fSpeller = QVDatamodSpeller();
  // The editor gets a bare pointer, so fSpeller has to hold the speller for as long as the editor
  // may use it.
  if (fSpeller)
    frmNoteEditor->SetSpeller(fSpeller.get());
}

TfrmHistoryNote::~TfrmHistoryNote() = default;

void TfrmHistoryNote::createWidgets(const QStringList &aSubjects)
{
  auto *lay = new QVBoxLayout(this);
  auto *top = new QFormLayout;
  pedHistSubject = new QComboBox(this);
  pedHistSubject->setObjectName(QStringLiteral("pedHistSubject"));
  pedHistSubject->setEditable(true);
  // A typed subject is used for this note only and does not join the list of choices.
  pedHistSubject->setInsertPolicy(QComboBox::NoInsert);
  pedHistSubject->addItems(aSubjects);
  // Has to follow addItems: filling an empty combo box selects its first item, so without this
  // line a note with no preset subject would open with the first choice as its subject.
  pedHistSubject->setEditText(fSetup.Subject);
  auto *lblSubject = new QLabel(tr("History Note Subject"), this);
  lblSubject->setBuddy(pedHistSubject);
  top->addRow(lblSubject, pedHistSubject);
  dedHistDate = new QDateTimeEdit(this);
  dedHistDate->setDisplayFormat(QVDateTime::ShortDateFormat() + QLatin1Char(' ') + QLocale().timeFormat(QLocale::ShortFormat));
  dedHistDate->setObjectName(QStringLiteral("dedHistDate"));
  dedHistDate->setCalendarPopup(true);
  QVTypedDateEntry(dedHistDate, tr("History Date"));
  // An existing entry shows its stored date, a new one the current time. The field is set even
  // when it is hidden, because Values reads it in either case.
  dedHistDate->setDateTime(fSetup.ViewMode ? QVDateTime::ToQDateTime(fSetup.Date) : QDateTime::currentDateTime());
  lblHistDate = new QLabel(tr("History Date"), this);
  lblHistDate->setBuddy(dedHistDate);
  top->addRow(lblHistDate, dedHistDate);
  lblHistDate->setVisible(fShowDate);
  dedHistDate->setVisible(fShowDate);
  lay->addLayout(top);
  frmNoteEditor = new TfrmRichEditor(this);
  frmNoteEditor->setObjectName(QStringLiteral("frmNoteEditor"));
  frmNoteEditor->AddTextOrRTF(fSetup.Note);
  lay->addWidget(frmNoteEditor, 1);
  bmHistoryNote = new QToolBar(this);
  bmHistoryNote->setObjectName(QStringLiteral("bmHistoryNote"));
  bmHistoryNote->setToolButtonStyle(Qt::ToolButtonTextOnly);
  lay->addWidget(bmHistoryNote);
  sbHistoryNote = new QStatusBar(this);
  sbHistoryNote->setSizeGripEnabled(true);
  lay->addWidget(sbHistoryNote);
  // A preset subject may not be changed; a note of another user is only read.
  if (fSetup.SubjectLocked)
    pedHistSubject->setEnabled(false);
  if (fSetup.ReadOnly) {
    // Read-only is set on the line edit and not by disabling the box, so the subject can still be
    // selected and copied.
    pedHistSubject->lineEdit()->setReadOnly(true);
    frmNoteEditor->SetReadOnly(true);
    dedHistDate->setReadOnly(true);
  }
}

void TfrmHistoryNote::createActions()
{
  actInsertObject = bmHistoryNote->addAction(tr("&Insert Object"));
  actPrint = bmHistoryNote->addAction(tr("&Print"));
  actSpellCheck = bmHistoryNote->addAction(tr("Sp&ell Check"));
  actSave = bmHistoryNote->addAction(tr("&Save"));
  actCancel = bmHistoryNote->addAction(tr("&Cancel"));
  actSave->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
  actCancel->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
  actPrint->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
  actSpellCheck->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
  actInsertObject->setShortcut(QKeySequence(Qt::ALT | Qt::Key_I));
  actInsertObject->setObjectName(QStringLiteral("actInsertObject"));
  actPrint->setObjectName(QStringLiteral("actPrint"));
  actSpellCheck->setObjectName(QStringLiteral("actSpellCheck"));
  actSave->setObjectName(QStringLiteral("actSave"));
  actCancel->setObjectName(QStringLiteral("actCancel"));
  // The actions are added to the dialog as well, so their shortcuts keep working when the user
  // takes a button off the toolbar.
  for (QAction *a : {actInsertObject, actPrint, actSpellCheck, actSave, actCancel})
    addAction(a);
  QVOfferToolBarCustomizing(bmHistoryNote);
  if (fSetup.ReadOnly) {
    actSpellCheck->setEnabled(false);
    // This state is also the window's read-only mark: TrySave refuses and ConfirmClose asks
    // nothing while actSave is disabled.
    actSave->setEnabled(false);
    actInsertObject->setEnabled(false);
  }
}

void TfrmHistoryNote::connectSignals()
{
  connect(actSave, &QAction::triggered, this, [this] {
    if (TrySave()) {
      // Set before accept, so that a close event that follows does not ask about saving again.
      fClosing = true;
      accept();
    }
  });
  // Cancel ends in reject, as the Esc key does in a QDialog, so both ask whether to save first.
  connect(actCancel, &QAction::triggered, this, &TfrmHistoryNote::reject);
  connect(actInsertObject, &QAction::triggered, this, [this] { frmNoteEditor->InsertOleObject(); });
  connect(actSpellCheck, &QAction::triggered, this, [this] { frmNoteEditor->SpellCheck(); });
  connect(actPrint, &QAction::triggered, this, [this] {
    // Only Yes prints; No and Cancel both do nothing. The text printed is what the editor holds
    // now, saved or not.
    if (CustomMessageDlg(tr("Quorvane is about to print the comments of the current contact.  Are you sure you want "
                            "to continue?"),
                         mtConfirmation, mbYes | mbNo | mbCancel) == mrYes)
      frmNoteEditor->Print(pedHistSubject->currentText());
  });
}

// The date is passed on even if the user never saw the field; DateVisible tells the receiver
// whether it was on screen. The note is RTF, whatever form it was loaded in.
THistoryNoteValues TfrmHistoryNote::Values() const
{
  THistoryNoteValues v;
  v.Subject = pedHistSubject->currentText();
  v.Note = frmNoteEditor->RTF();
  v.DateVisible = fShowDate;
  v.Date = QVDateTime::FromQDateTime(dedHistDate->dateTime());
  return v;
}

// True means the note may be treated as saved and the window may close; each false leaves it open.
// Without a save handler, a note with a subject counts as saved.
bool TfrmHistoryNote::TrySave()
{
  if (!actSave->isEnabled())
    return false;
  // A subject of blanks alone, such as three spaces, counts as empty. The trimming is for this
  // test only, and Values passes the subject on as typed.
  if (pedHistSubject->currentText().trimmed().isEmpty()) {
    CustomMessageDlg(tr("History notes are required to have a subject.  Please enter a subject for this history "
                        "note."),
                     mtWarning, mbOK | mbCancel);
    pedHistSubject->setFocus();
    return false;
  }
  if (fSave && !fSave(Values())) {
    sbHistoryNote->showMessage(tr("The note was not saved."));
    return false;
  }
  return true;
}

// True tells the caller to go on closing, false to stop. False has two meanings: the save failed
// and the window stays, or the note was saved and the window has already been accepted here. The
// question comes whether or not anything was changed.
bool TfrmHistoryNote::ConfirmClose()
{
  if (fClosing || !actSave->isEnabled())
    return true;
  if (CustomMessageDlg(tr("Do you want to save this History Note?"), mtConfirmation, mbYes | mbNo) != mrYes)
    return true;
  // Yes saves as "Save" does, subject check included.
  if (!TrySave())
    return false;
  fClosing = true;
  // Accepting here and returning false keeps reject from running afterwards, which would turn the
  // result into Rejected and make Execute report that nothing was saved.
  QDialog::accept();
  return false;
}

void TfrmHistoryNote::reject()
{
  if (!ConfirmClose())
    return;
  // Set first, so that a close event caused by rejecting does not bring up the question a second
  // time.
  fClosing = true;
  QDialog::reject();
}

// Replaces QDialog's own handling, which would call reject. The event is ignored also when Yes has
// saved the note, because ConfirmClose has then finished the dialog itself.
void TfrmHistoryNote::closeEvent(QCloseEvent *aEvent)
{
  if (!ConfirmClose()) {
    aEvent->ignore();
    return;
  }
  StoreLayout();
  aEvent->accept();
}

void TfrmHistoryNote::StoreLayout()
{
  THistoryNoteRegRdr regRdr;
  QVStoreFormGeometry(this, regRdr);
  QVStoreToolBarLayout(bmHistoryNote, toolBarPath());
}

// Returns true only if the window was accepted, that is, after TrySave succeeded. aSave can run
// several times, once for each attempt, until it returns true.
bool TQVHistoryNoteDialog::Execute(const THistoryNoteSetup &aSetup,
                                   const std::function<bool(const THistoryNoteValues &)> &aSave)
{
  if (aSetup.ReadOnly) {
    TQVRegRdr regRdr;
    if (!regRdr.DontShowReadOnlyHistDialog()) {
      bool showAgain = true;
      const int answer = CustomMessageDlgShowAgain(
          QCoreApplication::translate("TfrmHistoryNote",
                                      "Since you are not the creator of this history you do not have modification "
                                      "rights. ") +
              QCoreApplication::translate("TfrmHistoryNote", "(Any changes will not be saved to the Quorvane database.)"),
          mtInformation, mbOK | mbCancel, true, showAgain);
      // The choice is stored only with OK and the box set to not show again. Cancel leaves the
      // setting alone but does not stop the note from opening.
      if (answer == mrOk && !showAgain)
        regRdr.SetDontShowReadOnlyHistDialog(true);
    }
  }
  TfrmHistoryNote dlg(aSetup, fSubjects, fShowDate);
  dlg.SetSaveHandler(aSave);
  const bool ok = dlg.exec() == QDialog::Accepted;
  // Needed for the ways out that bring no close event; the window is hidden by now but still
  // exists, so its geometry can be read.
  dlg.StoreLayout();
  return ok;
}

namespace
{

// Returns a reference to the pointer, so QVSetHistoryNoteDialog can assign through it. Null means
// the built-in window is used.
IQVHistoryNoteDialog *&dialogInPlace()
{
  static IQVHistoryNoteDialog *dialog = nullptr;
  return dialog;
}

// Runs aCall with everything a note needs and returns its result, or false without calling it when
// there is no data filler. The entries object refers to locals of this function, so aCall must not
// keep it.
template <typename TCall>
bool withEntries(TCall aCall)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler)
    return false;
  QStringList subjects;
  bool showDate = false;
  // Missing options are no error: without list 8002 there are no subjects to choose from, and
  // without option 8003 the date stays hidden.
  if (TQVOptionManager *options = filler->OptionManager()) {
    if (TQVOptionList *list = options->OptionsByCode(8002))
      for (int i = 0; i < list->Count(); ++i)
        subjects << list->GetOption(i)->OptionValue();
    if (TQVOption *option = options->OptionByCode(8003))
      showDate = option->BooleanValue();
  }
  TQVHistoryNoteDialog window(subjects, showDate);
  IQVHistoryNoteDialog &dialog = dialogInPlace() ? *dialogInPlace() : window;
  THistoryNoteEntries entries(*filler, dialog, QVMainState().NonCreatorModifyHistory);
  return aCall(entries);
}

} // namespace

// Asks for the values without writing a note: the handler just copies them to aValues and reports
// success. aValues stays as it was if the user does not save or no data filler is there.
bool AskHistoryNoteValues(const QString &aSubject, THistoryNoteValues &aValues)
{
  return withEntries([&](THistoryNoteEntries &) {
    TQVDatamod *datamod = QVDatamod();
    TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
    QStringList subjects;
    bool showDate = false;
    if (TQVOptionManager *options = filler ? filler->OptionManager() : nullptr) {
      if (TQVOptionList *list = options->OptionsByCode(8002))
        for (int i = 0; i < list->Count(); ++i)
          subjects << list->GetOption(i)->OptionValue();
      if (TQVOption *option = options->OptionByCode(8003))
        showDate = option->BooleanValue();
    }
    TQVHistoryNoteDialog window(subjects, showDate);
    IQVHistoryNoteDialog &dialog = dialogInPlace() ? *dialogInPlace() : window;
    THistoryNoteSetup setup;
    setup.Subject = aSubject;
    return dialog.Execute(setup, [&aValues](const THistoryNoteValues &aTyped) {
      aValues = aTyped;
      return true;
    });
  });
}

// The dialog is not owned here, so it must stay alive until it is replaced; nullptr brings back
// the built-in window.
void QVSetHistoryNoteDialog(IQVHistoryNoteDialog *aDialog)
{
  dialogInPlace() = aDialog;
}

// As in the functions below, false can also mean that no data filler was available and no window
// was shown.
bool ShowHistoryNote(int aContactKey)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.ShowHistoryNote(aContactKey); });
}

// The history tab adds its notes through this function and reloads its list when it returns true.
bool ShowHistoryNoteForList(TQVHistoryList &aList)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.ShowHistoryNoteForList(aList); });
}

bool ShowHistoryNoteForItem(TQVHistory &aHistory)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.ShowHistoryNoteForItem(aHistory); });
}

bool AddOppHistoryNote(int aOppKey, const QString &aSubject)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.AddOppHistoryNote(aOppKey, aSubject); });
}

bool AddOppHistoryNoteToKeys(const QStringList &aOppKeys, const QString &aSubject)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.AddOppHistoryNoteToKeys(aOppKeys, aSubject); });
}

bool ShowOppHistoryNote(TQVOppHistory &aHistory, const QString &aSubject)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.ShowOppHistoryNote(aHistory, aSubject); });
}

// The history tab opens an entry of type htNote with this function; it ignores the result and
// shows the entry's note again afterwards.
bool OpenHistoryNote(TQVHistory &aHistory)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.OpenHistoryNote(aHistory); });
}

bool OpenOppHistoryNote(TQVOppHistory &aHistory)
{
  return withEntries([&](THistoryNoteEntries &e) { return e.OpenOppHistoryNote(aHistory); });
}
