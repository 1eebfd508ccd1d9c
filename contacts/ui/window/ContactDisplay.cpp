/*
 * Shows a contact in a top-level window of its own and keeps a table of the open windows by
 * contact key. OpenContact looks in that table first, then checks the read right, builds a window,
 * loads it and shows it. Loading enters the window in the table; the first show adds it to the
 * shared contact list and places it on the screen. The tab container holds the record, from which
 * header, menu commands and saving work. Closing checks and saves the input, and only an accepted
 * close takes the window out of table and list.
 */
#include "ContactDisplay.h"

#include "CU.h"
#include "ContactDisplayRegRdr.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "CustomMsg.h"
#include "FormGeometry.h"
#include "OpenWindowLists.h"
#include "HelpRouter.h"
#include "MainGridEVFrame.h"
#include "QVCollaboration.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVDateTime.h"
#include "IQVOutputHost.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The table does not own the windows, which delete themselves on close. A QPointer turns null when
// its window is destroyed, so readers must expect null entries.
QHash<int, QPointer<TfrmContactDisplay>> &openWindows()
{
  static QHash<int, QPointer<TfrmContactDisplay>> windows;
  return windows;
}

// Where the contact window deactivated last stood; further windows
// cascade from it.
QPoint &lastDeactivated()
{
  static QPoint position(0, 0);
  return position;
}

TContactRightsSource &rightsSource()
{
  static TContactRightsSource source;
  return source;
}

// An installed source replaces the data module's answer completely. With neither a source nor a
// data module the result is 0, which means no right bit is set.
int rightsOf(int aNAKey)
{
  if (rightsSource())
    return rightsSource()(aNAKey);
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return 0;
  return datamod->GetEffectiveRights(datamod->DBConnection(), aNAKey, QStringLiteral("QV_NAME"));
}

} // namespace

// Passing an empty source brings back the data module's rights, because rightsOf tests the source
// at each call.
void SetContactRightsSource(TContactRightsSource aSource)
{
  rightsSource() = std::move(aSource);
}

int ContactRights(int aNAKey)
{
  return rightsOf(aNAKey);
}

// Does nothing for a negative key, an unknown type or a contact the user may not read. If the
// contact already has a window, that window comes to the front and aTabName and aOppKey have no
// effect.
void OpenContact(int aNAKey, const QString &aTabName, int aOppKey)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || aNAKey < 0)
    return;
  const int type = datamod->GetConTypeFromKey(aNAKey);
  // The range check is what makes the cast to TQVContactType below valid.
  if (type < ctPerson || type > ctProject)
    return;
  if (TfrmContactDisplay *open = TfrmContactDisplay::FindWindow(aNAKey)) {
    TQVWindowList::BringToFront(open);
    return;
  }
  if (!TQVSecurity::GetRead(rightsOf(aNAKey)))
    return;
  // Nobody keeps this pointer as owner: WA_DeleteOnClose frees the window. LoadContact must run
  // before show, since showEvent uses the key, the caption and the title that it sets.
  auto *window = new TfrmContactDisplay(*datamod, QVRecords());
  window->LoadContact(aNAKey, TQVContactType(type), aOppKey, aTabName);
  window->show();
}

TfrmContactDisplay::TfrmContactDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent, Qt::Window), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmContactDisplay"));
  setAttribute(Qt::WA_DeleteOnClose);
  createWidgets();
  createActions();
}

// closeEvent normally has removed the entry already; this covers a window destroyed without being
// closed. Comparing with this keeps the entry of another window that has since been registered
// under the same key.
TfrmContactDisplay::~TfrmContactDisplay()
{
  if (fNaKey >= 0 && openWindows().value(fNaKey) == this)
    openWindows().remove(fNaKey);
}

// An unknown key yields a default QPointer, so the result is null both for a contact never opened
// and for a window already destroyed.
TfrmContactDisplay *TfrmContactDisplay::FindWindow(int aNAKey)
{
  return openWindows().value(aNAKey).data();
}

// Null entries are skipped, so destroyed windows do not count towards the cascade in showEvent.
int TfrmContactDisplay::OpenCount()
{
  int n = 0;
  for (const auto &w : openWindows())
    if (w)
      ++n;
  return n;
}

void TfrmContactDisplay::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  mnuMain = new QMenuBar(this);
  mnuMain->setObjectName(QStringLiteral("mnuMain"));
  layout->setMenuBar(mnuMain);
  auto *header = new QGridLayout;
  auto bold = [this](const char *aName) {
    auto *l = new QLabel(tr("none"), this);
    l->setObjectName(QLatin1String(aName));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // Names show as typed, "&" and "<" included.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblContactCaption = new QLabel(tr("Contact"), this);
  lblContactName = bold("lblContactName");
  // The database can supply its own word for a company; "Organization" stands in when it has none.
  // The replace puts that word into the translated caption.
  const QString companyWord = fRecords.DBWordOr(2002, "Organization");
  lblCompanyCaption = new QLabel(tr("Company").replace(QStringLiteral("Company"), companyWord), this);
  lblCompanyName = bold("lblCompanyName");
  lblCompanyName->setCursor(Qt::PointingHandCursor);
  auto *phoneCaption = new QLabel(tr("Primary Phone"), this);
  lblPrimPhone = bold("lblPrimPhone");
  auto *emailCaption = new QLabel(tr("Primary Email"), this);
  lblPrimEmail = bold("lblPrimEmail");
  for (QLabel *l : {lblContactCaption, lblCompanyCaption, phoneCaption})
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(lblContactCaption, 0, 0);
  header->addWidget(lblContactName, 0, 1, 1, 3);
  header->addWidget(lblCompanyCaption, 1, 0);
  header->addWidget(lblCompanyName, 1, 1, 1, 3);
  header->addWidget(phoneCaption, 2, 0);
  header->addWidget(lblPrimPhone, 2, 1);
  header->addWidget(emailCaption, 2, 2);
  header->addWidget(lblPrimEmail, 2, 3);
  header->setColumnStretch(1, 1);
  header->setColumnStretch(3, 1);
  layout->addLayout(header);
  frmContDispTabs = new TfrmContactDisplayTabs(fDatamod, fRecords, this);
  layout->addWidget(frmContDispTabs, 1);
  sbContact = new QStatusBar(this);
  sbContact->setObjectName(QStringLiteral("sbContact"));
  sbContact->setSizeGripEnabled(false);
  layout->addWidget(sbContact);
  frmContDispTabs->SetCDMode();
  // A QLabel has no click signal, so the click on the company name is picked up in eventFilter.
  lblCompanyName->installEventFilter(this);
}

void TfrmContactDisplay::createActions()
{
  // Each command says so when the part of the program it needs is not
  // there; a command for persons and companies does nothing for a project.
  auto run = [this](const char *aWhat, bool aAnyType, auto aCommand, const QString &aNotAvailable = QString()) {
    return [this, aWhat, aAnyType, aCommand, aNotAvailable] {
      if (!aAnyType && fConType == ctProject)
        return;
      if (!aCommand())
        CustomMessageDlg(aNotAvailable.isEmpty() ? ContactNotAvailableText(tr(aWhat)) : aNotAvailable,
                         mtInformation, mbOK);
    };
  };
  auto filler = [this] { return fDatamod.DataFiller(); };
  const QString output = QVOutputNotAvailableText();
  const QString mail = TQVCollaboration::NotAvailableText();
  // Looked up at each click and not when the menu is built, so the commands follow the current
  // state; they test the pointer for null themselves.
  auto collaboration = [] { return QVMainState().Collaboration.get(); };

  QMenu *print = mnuMain->addMenu(tr("&Print"));
  print->setObjectName(QStringLiteral("bsiPrint"));
  print->addAction(tr("&Contact"), this, run(QT_TR_NOOP("&Contact"), false, [this, filler] {
    return QVOutputHostOrNone().ShowReportsForKeyList(filler(), QString::number(contactKey()), klContacts);
  }, output));
  QAction *merge = print->addAction(tr("&Document Merge Utility"), this,
                                    run(QT_TR_NOOP("&Document Merge Utility"), false, [this] {
                                      return QVOutputHostOrNone().ShowDocumentMergeForContact(contactKey());
                                    }, output));
  merge->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));

  QMenu *phone = mnuMain->addMenu(tr("Pho&ne"));
  phone->setObjectName(QStringLiteral("bsiPhone"));
  phone->addAction(tr("&Receive a Call from"), this, run(QT_TR_NOOP("&Receive a Call from"), false, [this] {
    return QVListsHostOrNone().ShowPlaceReceiveCall(contactKey(), prctReceive, QString());
  }));
  phone->addAction(tr("&Place a Call to"), this, run(QT_TR_NOOP("&Place a Call to"), true, [this] {
    return frmContDispTabs->PlaceCallClick();
  }));
  phone->addAction(tr("&Schedule a Call Back"), this, run(QT_TR_NOOP("&Schedule a Call Back"), true,
                                                          [this, collaboration] {
                                                            TQVCollaboration *c = collaboration();
                                                            return c && c->ScheduleCallback(contactKey());
                                                          }, mail));
  phone->addAction(tr("&Assign a Call Back"), this, run(QT_TR_NOOP("&Assign a Call Back"), true,
                                                        [this, collaboration] {
                                                          TQVCollaboration *c = collaboration();
                                                          return c && c->AssignCallback(contactKey());
                                                        }, mail));
  phone->addAction(tr("&While You Were Out"), this, run(QT_TR_NOOP("&While You Were Out"), false, [this] {
    return ShowWhileOut(contactKey());
  }, mail));

  QMenu *mailMenu = mnuMain->addMenu(tr("&Mail"));
  mailMenu->setObjectName(QStringLiteral("bsiMail"));
  mailMenu->addAction(tr("&Send Mail"), this, run(QT_TR_NOOP("&Send Mail"), false, [this] {
    return TQVEmail::DoQVMailContact(contactKey(), 0, -1);
  }, mail));

  QMenu *tools = mnuMain->addMenu(tr("&Tools"));
  tools->setObjectName(QStringLiteral("bsiTools"));
  tools->addAction(tr("&Import Opportunity Data"), this, run(QT_TR_NOOP("&Import Opportunity Data"), false, [this] {
    return QVListsHostOrNone().ImportOpportunityData(contactKey());
  }));
  tools->addAction(tr("Create &Opportunity Import Template"), this,
                   run(QT_TR_NOOP("Create &Opportunity Import Template"), true,
                       [] { return QVListsHostOrNone().CreateOppImportTemplate(); }));

  QMenu *help = mnuMain->addMenu(tr("&Help"));
  help->setObjectName(QStringLiteral("bsiHelp"));
  // Without a router the command silently does nothing.
  QAction *contents = help->addAction(tr("&Help Contents"), this, [] {
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Contact_Display.htm"));
  });
  contents->setShortcut(QKeySequence(Qt::Key_F1));
  // Several contact windows can be open at once, each with its own F1 action; the window context
  // lets only the active one respond.
  contents->setShortcutContext(Qt::WindowShortcut);
}

int TfrmContactDisplay::contactKey()
{
  // The key of the record the container holds; the window's own before a
  // record is there.
  if (TQVContactData *c = frmContDispTabs->Record().Contact())
    if (c->DBKey() >= 0)
      return c->DBKey();
  return fNaKey;
}

// The label text decides the prefix: "Organization" gives "ORG: ", while "Contact" gives "CNT: ".
// With the prefix switched off the result is empty, so the caller can prepend it without a test.
QString TfrmContactDisplay::CaptionPrefix(bool aPrefixOn, const QString &aContactLabel)
{
  if (!aPrefixOn)
    return QString();
  return aContactLabel == QLatin1String("Organization") ? QStringLiteral("ORG: ") : QStringLiteral("CNT: ");
}

// Without a parent the top line carries word 2002 and the second line is hidden. With a parent
// that word moves down to the second line, which shows the parent, and the top line takes word
// 2003. LoadContact sets the first state, and the container switches it later through its two
// callbacks. Other contact types are left alone.
void TfrmContactDisplay::setCompanyMode(bool aHasParent)
{
  if (fConType != ctCompany)
    return;
  lblContactCaption->setText(aHasParent ? fRecords.DBWordOr(2003, "Organization")
                                        : fRecords.DBWordOr(2002, "Organization"));
  lblCompanyCaption->setText(fRecords.DBWordOr(2002, "Organization"));
  lblCompanyCaption->setVisible(aHasParent);
  lblCompanyName->setVisible(aHasParent);
}

// A contact without a linked company shows "none" as the company name. Phone and email are filled
// for persons and companies only, so a project keeps the "none" set when the labels were created.
void TfrmContactDisplay::fillHeader()
{
  TQVContactDisplayRecord &record = frmContDispTabs->Record();
  TQVContactData *c = record.Contact();
  if (!c)
    return;
  lblContactName->setText(c->DisplayName());
  QString company;
  if (TQVContactAscCompData *asc = record.AscComp())
    if (asc->IsCompanyCreated())
      company = asc->Company()->DisplayName();
  lblCompanyName->setText(company.isEmpty() ? tr("none") : company);
  if (fConType == ctPerson)
    lblCompanyName->setToolTip(tr("Click to open"));
  if (fConType == ctPerson || fConType == ctCompany) {
    QString phone, email;
    TCU::FillPrimLabels(fConType, record.Person(), record.Company(), phone, email);
    lblPrimPhone->setText(phone);
    lblPrimEmail->setText(email);
  }
}

void TfrmContactDisplay::arrangeTabs(const QString &aTabName)
{
  QTabWidget *pc = frmContDispTabs->pcContact;
  if (fConType != ctPerson && fConType != ctCompany) {
    // A project has no tab settings: every page shows in the order of the
    // design, and the window opens at the empty page until the user picks.
    for (int i = 0; i < pc->count(); ++i)
      pc->setTabVisible(i, true);
    frmContDispTabs->SetActivePage(frmContDispTabs->tsNone);
    return;
  }
  TQVRegRdr reg;
  const bool company = fConType == ctCompany;
  // A tab asked for by the caller goes before the user's default from the registry.
  const QString openAt = !aTabName.isEmpty() ? aTabName
                                             : (company ? reg.CDCompDefaultInfoTab() : reg.CDPersDefaultInfoTab());
  const TDblStrList &tabs = company ? reg.CDCompSavedInfoTab() : reg.CDPersSavedInfoTab();
  // The "Name" tab stays chosen unless the stored list contains the wanted tab.
  QWidget *chosen = frmContDispTabs->tsName;
  int position = 0;
  for (int i = 0; i < tabs.Count(); ++i) {
    const QString name = tabs.GetItem(1, i);
    QWidget *tab = frmContDispTabs->GeTcxTabSheetFromTabDesc(name);
    // A tab this program does not offer finds the "Name" tab; it is not
    // placed again for that entry.
    if (frmContDispTabs->TabName(tab) != name)
      continue;
    // Asked for anew in each round, because every moveTab can shift the indexes of the other
    // pages.
    const int index = pc->indexOf(tab);
    const bool visible = tabs.GetItem(2, i) != QLatin1String("0");
    pc->setTabVisible(index, visible);
    if (visible) {
      // Only visible tabs advance the position. A stored list of A shown, B hidden, C shown puts A
      // at 0, hides B and puts C at 1. The limit keeps the target inside the bar when the list has
      // more entries than there are pages.
      pc->tabBar()->moveTab(index, qMin(position, pc->count() - 1));
      ++position;
    }
    if (name == openAt)
      chosen = tab;
  }
  // Whatever the stored lists say: a person has no members, and neither
  // type shows the placeholder page.
  QList<QWidget *> hidden{frmContDispTabs->tsNone};
  if (!company)
    hidden << frmContDispTabs->GeTcxTabSheetFromTabDesc(QStringLiteral("Members"));
  if (fRecords.NoCollaborationMode)
    hidden << frmContDispTabs->tsProperties << frmContDispTabs->GeTcxTabSheetFromTabDesc(QStringLiteral("Events"));
  for (QWidget *tab : hidden)
    if (tab != frmContDispTabs->tsName)
      pc->setTabVisible(pc->indexOf(tab), false);
  // Keeping "Name" visible guarantees a page to fall back on when the chosen tab is hidden by the
  // stored list or by the rules above.
  pc->setTabVisible(pc->indexOf(frmContDispTabs->tsName), true);
  if (!pc->isTabVisible(pc->indexOf(chosen)))
    chosen = frmContDispTabs->tsName;
  frmContDispTabs->SetActivePage(chosen);
}

// Fills a new window and must run before its first show. A failed load does not stop it: the
// window is still registered and arranged, and the error is reported once the header and title are
// set.
void TfrmContactDisplay::LoadContact(int aKey, TQVContactType aType, int aOppKey, const QString &aTabName)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Labels and callbacks are handed over before CreateContactData, so they are in place while the
  // record loads.
  frmContDispTabs->fPersonDispName = lblContactName;
  frmContDispTabs->fCompanyDispName = lblCompanyName;
  frmContDispTabs->fPrimPhoneLabel = lblPrimPhone;
  frmContDispTabs->fPrimEmailLabel = lblPrimEmail;
  frmContDispTabs->fCDChangeDescsMainComp = [this] { setCompanyMode(false); };
  frmContDispTabs->fCDChangeDescsSubComp = [this] { setCompanyMode(true); };
  frmContDispTabs->fReportSaveError = [this](const QString &aError) {
    CustomMessageDlg(tr("The change could not be saved; it is kept in the window.") + QLatin1Char('\n') + aError,
                     mtError, mbOK);
  };
  const bool loaded = frmContDispTabs->CreateContactData(aType, aKey, aOppKey);
  fNaKey = aKey;
  fConType = aType;
  // From here on OpenContact finds this window and does not build a second one for the key.
  openWindows().insert(fNaKey, this);
  TQVContactData *c = frmContDispTabs->Record().Contact();
  if (c)
    // The date in figures: a month or day name of the user's language would
    // stand beside the program's English words.
    sbContact->showMessage(tr("Created ") +
                           QVDateTime::ShortDateText(QVDateTime::ToQDateTime(c->CreationDate()).date()));
  if (aType == ctProject)
    lblCompanyName->hide(), lblCompanyCaption->hide();
  arrangeTabs(aTabName);
  if (aType == ctCompany) {
    TQVCompanyData *company = frmContDispTabs->Record().Company();
    // A parent counts only if it has a key of 0 or more; a company object without one leaves the
    // parent line hidden.
    setCompanyMode(company && company->IsCompanyCreated() && company->Company()->DBKey() >= 0);
  }
  fillHeader();
  setWindowTitle(c ? c->DisplayName() : QString());
  // Override cursors stack, so this matches the call at the top. It comes before the messages
  // below, which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!loaded) {
    setWindowTitle(windowTitle() + QStringLiteral(" {READ ONLY}"));
    CustomMessageDlg(frmContDispTabs->LoadError(), mtError, mbOK);
  } else if (!TQVSecurity::GetModify(rightsOf(aKey))) {
    setWindowTitle(windowTitle() + QStringLiteral(" {READ ONLY}"));
    frmContDispTabs->SetReadOnlyMode();
  }
  if (aType == ctPerson && loaded) {
    TQVRegRdr reg;
    TQVPersonData *person = frmContDispTabs->Record().Person();
    // This company window is shown first, as the person's own window is shown only after
    // LoadContact returns. The chain ends there, because this branch runs for persons only, and
    // OpenContact applies its own checks for the company.
    if (reg.OpenCompanyWithPerson() && person && person->IsCompanyCreated() && person->Company()->DBKey() >= 0)
      OpenContact(person->Company()->DBKey(), QString(), -1);
  }
}

void TfrmContactDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  // Show events come again whenever a hidden window is shown; registration, placement and the
  // title prefix must happen once, or the prefix would pile up.
  if (!fRegistered) {
    fRegistered = true;
    if (TContactList *list = QVOpenWindowLists().ContactList)
      if (list->FindContact(fNaKey) < 0)
        list->AddContact(fNaKey, this);
    // Client coordinates throughout: a frame position read back and applied
    // to the client let the window creep by the title bar at every opening.
    TContactDisplayRegRdr reg;
    const bool restored = QVRestoreFormGeometry(reg, this);
    // The count includes this window, since LoadContact has already put it in the table: 2 means
    // one other window is open. A single window with a restored geometry therefore stays where it
    // was, while a second one is moved even if its geometry was restored.
    const int openCount = OpenCount();
    if (openCount >= 2 || !restored) {
      // The toolkit keeps a restored window on the screen itself; the older
      // numbers and further windows follow the window-placement rule.
      const QSize screen = TVZFormRegRdr::ScreenSize();
      const QRect now = geometry();
      const TContactWindowPlace place =
          QVContactWindowPlace(openCount, now.left(), now.top(), now.width(), now.height(), lastDeactivated().x(),
                               lastDeactivated().y(), screen.width(), screen.height());
      // Only the position follows the rule; the size stays as restored or as the layout gave it.
      setGeometry(QRect(QPoint(place.Left, place.Top), now.size()));
    }
    // Done here because the caption label is settled only after loading. A person titled "Alder,
    // Anna" under the caption "Contact" becomes "CNT: Alder, Anna".
    setWindowTitle(CaptionPrefix(fRecords.ContactCaptionPrefix, lblContactCaption->text()) + windowTitle());
    frmContDispTabs->pcContact->setFocus();
  }
}

bool TfrmContactDisplay::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Opens the linked company on release of the mouse button, provided it has a key. The event is
  // passed on to the base class and not swallowed.
  if (aWatched == lblCompanyName && aEvent->type() == QEvent::MouseButtonRelease)
    if (TQVContactAscCompData *asc = frmContDispTabs->Record().AscComp())
      if (asc->IsCompanyCreated() && asc->Company()->DBKey() >= 0)
        OpenContact(asc->Company()->DBKey(), QString(), -1);
  return QWidget::eventFilter(aWatched, aEvent);
}

// The flag tells closeEvent to skip the name check and the save. If the close is refused all the
// same, the flag is taken back, so that a later ordinary close checks and saves again.
void TfrmContactDisplay::CloseWithoutSaving()
{
  fDropInput = true;
  frmContDispTabs->DropInput();
  if (!close())
    fDropInput = false;
}

// The name check comes before the save, so a contact without a display name is not written. Both
// refusals return early, before the window leaves the list and the table, so it can still be found
// and brought to the front. A read-only window skips the name check, as the user could not fill
// the field.
void TfrmContactDisplay::closeEvent(QCloseEvent *aEvent)
{
  if (fDropInput) {
    // Nothing is checked or saved.
  } else if (!frmContDispTabs->ReadOnly() && !frmContDispTabs->DisplayNameFilled()) {
    CustomMessageDlg(tr("The Display Name field must be filled out before closing the form.")
                         .replace(QStringLiteral("Display Name"), fRecords.DBWordOr(2106, "Display Name")),
                     mtError, mbOK);
    aEvent->ignore();
    return;
  } else if (!frmContDispTabs->SaveContactInfo()) {
    // The window stays open with the user's input, so that nothing is lost.
    CustomMessageDlg(tr("The contact could not be saved. Your changes are still in the window; correct the "
                        "problem and close the window again.") +
                         QLatin1Char('\n') + frmContDispTabs->LastSaveError(),
                     mtError, mbOK);
    aEvent->ignore();
    return;
  }
  // The grids and their side panes show what was just stored.
  if (!fDropInput && !frmContDispTabs->ReadOnly())
    TfrmMainGridEV::ContactSaved();
  // Reached only when the close goes through, so a refused close does not store the geometry.
  TContactDisplayRegRdr reg;
  QVStoreFormGeometry(reg, this);
  if (TContactList *list = QVOpenWindowLists().ContactList)
    list->RemoveContactByKey(fNaKey);
  // The window object lives on until its deferred deletion. Left in the table, it would be found
  // by OpenContact, which would bring a closed window to the front and not open a new one.
  openWindows().remove(fNaKey);
  aEvent->accept();
}

// Remembers the client position that showEvent uses for cascading further windows. It is taken on
// losing activation, and a window that is not visible is ignored.
void TfrmContactDisplay::changeEvent(QEvent *aEvent)
{
  QWidget::changeEvent(aEvent);
  if (aEvent->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
    lastDeactivated() = geometry().topLeft();
}
