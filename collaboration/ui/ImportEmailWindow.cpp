/*
 * Runs the e-mail import window and the opportunity picker dialog. The import window is a view on
 * a TQVEmailImport: build() makes an automatic page and two manual pages, Start() shows the one
 * for the import's mode, and the import then calls back to fill in e-mails, targets and progress.
 * Button clicks travel the other way, as save, skip or next calls on the import. The window either
 * owns its import or borrows an Outlook batch, and on closing it detaches itself before a batch is
 * handed on to be closed. The functions at the end create the windows and find an open one again
 * by its batch.
 */
#include "ImportEmailWindow.h"
#include "MailWindowParts.h"
#include "IQVCollaborationHost.h"

#include "VZUtils.h"
#include "FormUtilities.h"
#include "HelpRouter.h"
#include "OppGridView.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The window's size and place under its form key.
class TImportGWEmailRegRdr : public TVZFormRegRdr
{
public:
  TImportGWEmailRegRdr() : TVZFormRegRdr(QStringLiteral("frmImportGWEmail"), 433, 502) {}
};

// Uses its own form key, so the picker's size is stored apart from the import window's.
class TOPQuickViewRegRdr : public TVZFormRegRdr
{
public:
  TOPQuickViewRegRdr() : TVZFormRegRdr(QStringLiteral("frmOPQuickView"), 800, 600) {}
};

const QString kHelpTopic = QStringLiteral("Outlook_Manual_Email_Import.htm");

} // namespace

// --- The window ----------------------------------------------------------------------

TfrmImportGWEmail::TfrmImportGWEmail(std::unique_ptr<TQVEmailImport> aImport)
    : QWidget(nullptr, Qt::Window), fOwned(std::move(aImport)), fImport(fOwned.get())
{
  // This window owns its import through fOwned; fImport is the plain pointer the rest of the code
  // uses, whichever constructor ran.
  build();
}

// The batch is only borrowed: fOwned stays empty, and closeEvent() passes the batch to
// QVCloseOLBatch().
TfrmImportGWEmail::TfrmImportGWEmail(TQVEmailImport *aBatch) : QWidget(nullptr, Qt::Window), fImport(aBatch)
{
  build();
}

TfrmImportGWEmail::~TfrmImportGWEmail()
{
  // Stops the import calling into a window that is going away. An owned import is still alive
  // here, since members are destroyed after this body; for a closed batch fImport is already null.
  if (fImport)
    fImport->SetView(nullptr);
}

void TfrmImportGWEmail::build()
{
  // The windows are made with plain new and no parent, so closing is what frees them, together
  // with an owned import.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("frmImportGWEmail"));
  setWindowTitle(tr("Email Import"));
  fRegRdr = std::make_unique<TImportGWEmailRegRdr>();
  auto *outer = new QVBoxLayout(this);
  pcEmailImport = new QStackedWidget(this);
  outer->addWidget(pcEmailImport);

  // Automatic page.
  tsAutoImportForContacts = new QWidget(pcEmailImport);
  tsAutoImportForContacts->setObjectName(QStringLiteral("tsAutoImportForContacts"));
  auto *autoLayout = new QVBoxLayout(tsAutoImportForContacts);
  frmEPAuto = new TfrmEmailProgress(tsAutoImportForContacts);
  autoLayout->addWidget(frmEPAuto);
  auto *autoButtons = new QHBoxLayout;
  btnCancel = QVNamedButton(tr("&Cancel"), tsAutoImportForContacts, "btnCancel");
  autoButtons->addStretch();
  autoButtons->addWidget(btnCancel);
  autoLayout->addLayout(autoButtons);
  // Cancel simply closes the window; detaching from the import is left to closeEvent().
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  pcEmailImport->addWidget(tsAutoImportForContacts);

  // Manual page for contacts.
  tsManualImportForContacts = new QWidget(pcEmailImport);
  tsManualImportForContacts->setObjectName(QStringLiteral("tsManualImportForContacts"));
  auto *contacts = new QVBoxLayout(tsManualImportForContacts);
  auto *intro = new QLabel(
      tr("The left box displays the total Email Import progress and the current Email's information.  The right box "
         "displays the target contact information.  By default, the target contact is the contact who has a "
         "matching email address to either the sender or recipient email address.  If you would like to select a "
         "different contact, click on the \"Select Contact\" button.  Multiple contacts can be selected with the "
         "\"Select Contact\" button.  The \"Default Contact\" button will again display the default contact.  Once "
         "you have decided on the target contact click on the \"Save Email\" button."),
      tsManualImportForContacts);
  intro->setWordWrap(true);
  contacts->addWidget(intro);
  auto *contactsBody = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  frmEIManualContacts = new TfrmEmailInfo(tsManualImportForContacts);
  auto *progressBox = new QGroupBox(tr("Progress"), tsManualImportForContacts);
  auto *pv = new QVBoxLayout(progressBox);
  frmEPManualContacts = new TfrmEmailProgress(progressBox);
  pv->addWidget(frmEPManualContacts);
  left->addWidget(progressBox);
  left->addWidget(frmEIManualContacts, 1);
  contactsBody->addLayout(left, 1);
  frmETCManual = new TfrmEmailTC(tsManualImportForContacts);
  contactsBody->addWidget(frmETCManual, 1);
  contacts->addLayout(contactsBody, 1);
  auto *contactButtons = new QHBoxLayout;
  btnHelpContacts = QVNamedButton(tr("Help"), tsManualImportForContacts, "btnHelpContacts");
  btnSaveContacts = QVNamedButton(tr("&Save Email"), tsManualImportForContacts, "btnSaveContacts");
  btnSkipContacts = QVNamedButton(tr("Skip &Email"), tsManualImportForContacts, "btnSkipContacts");
  btnSaveAllContacts = QVNamedButton(tr("Save &All"), tsManualImportForContacts, "btnSaveAllContacts");
  // Save All stays hidden on both manual pages until the import calls ShowSaveAll().
  btnSaveAllContacts->hide();
  contactButtons->addWidget(btnHelpContacts);
  contactButtons->addStretch();
  for (QPushButton *b : {btnSaveContacts, btnSkipContacts, btnSaveAllContacts})
    contactButtons->addWidget(b);
  contacts->addLayout(contactButtons);
  pcEmailImport->addWidget(tsManualImportForContacts);

  // Manual page for opportunities.
  tsManualImportForOpps = new QWidget(pcEmailImport);
  tsManualImportForOpps->setObjectName(QStringLiteral("tsManualImportForOpps"));
  auto *opps = new QVBoxLayout(tsManualImportForOpps);
  auto *oppIntro = new QLabel(tr("The left box displays the total Email Import progress and the current Email's "
                                 "information. The right box displays a list of opportunities. Simply select the "
                                 "target opportunity and click on the \"Save Email\" button."),
                              tsManualImportForOpps);
  oppIntro->setWordWrap(true);
  opps->addWidget(oppIntro);
  auto *oppsBody = new QHBoxLayout;
  auto *oppsLeft = new QVBoxLayout;
  auto *oppProgressBox = new QGroupBox(tr("Progress"), tsManualImportForOpps);
  auto *opv = new QVBoxLayout(oppProgressBox);
  frmEPManualOpps = new TfrmEmailProgress(oppProgressBox);
  opv->addWidget(frmEPManualOpps);
  frmEIManualOpps = new TfrmEmailInfo(tsManualImportForOpps);
  oppsLeft->addWidget(oppProgressBox);
  oppsLeft->addWidget(frmEIManualOpps, 1);
  oppsBody->addLayout(oppsLeft, 1);
  frmOppGridEV = TQVOppGridView::Create(tsManualImportForOpps);
  // Create() may give no grid. The page then goes without one, and each later use of the pointer
  // tests it first.
  if (frmOppGridEV) {
    frmOppGridEV->SetExtendedViewVisible(false);
    oppsBody->addWidget(frmOppGridEV, 2);
  }
  opps->addLayout(oppsBody, 1);
  auto *oppButtons = new QHBoxLayout;
  btnHelpOpps = QVNamedButton(tr("Help"), tsManualImportForOpps, "btnHelpOpps");
  btnSaveAllOpps = QVNamedButton(tr("Save &All"), tsManualImportForOpps, "btnSaveAllOpps");
  btnSaveOpps = QVNamedButton(tr("&Save Email"), tsManualImportForOpps, "btnSaveOpps");
  btnSkipOpps = QVNamedButton(tr("Skip &Email"), tsManualImportForOpps, "btnSkipOpps");
  btnSaveAllOpps->hide();
  oppButtons->addWidget(btnHelpOpps);
  oppButtons->addStretch();
  for (QPushButton *b : {btnSaveAllOpps, btnSaveOpps, btnSkipOpps})
    oppButtons->addWidget(b);
  opps->addLayout(oppButtons);
  pcEmailImport->addWidget(tsManualImportForOpps);

  // The two manual pages share their slots. Passing this as context lets saveClick() learn from
  // sender() which button was pressed.
  for (QPushButton *b : {btnSaveContacts, btnSaveOpps})
    connect(b, &QPushButton::clicked, this, [this] { saveClick(false); });
  for (QPushButton *b : {btnSaveAllContacts, btnSaveAllOpps})
    connect(b, &QPushButton::clicked, this, [this] { saveClick(true); });
  for (QPushButton *b : {btnSkipContacts, btnSkipOpps})
    connect(b, &QPushButton::clicked, this, &TfrmImportGWEmail::skipClick);
  for (QPushButton *b : {btnHelpContacts, btnHelpOpps})
    connect(b, &QPushButton::clicked, this, &TfrmImportGWEmail::help);

  // The database's own words for persons and companies.
  TQVDatamod *datamod = QVDatamod();
  TQVOptionManager *options =
      datamod && datamod->DataFiller() ? datamod->DataFiller()->OptionManager() : nullptr;
  // A missing option is passed on as an empty string, which keeps the panel's built-in caption.
  if (options) {
    TQVOption *person = options->OptionByCode(2001), *company = options->OptionByCode(2002);
    frmETCManual->SetContactTypeNames(person ? person->OptionValue() : QString(),
                                      company ? company->OptionValue() : QString());
  }
  // The stored position holds, while the stored size lasts only until showPage() gives the window
  // the size for its page.
  move(fRegRdr->FormLeftPosition(), fRegRdr->FormTopPosition());
  resize(fRegRdr->FormWidth(), fRegRdr->FormHeight());
  // Attached last, because calls from the import reach straight into the widgets made above.
  if (fImport)
    fImport->SetView(this);
}

// Relies on the order of the mode enumeration: a mode from eiOLAutoContacts upwards counts as
// Outlook, so a GroupWise mode must be declared below it. False when there is no import.
bool TfrmImportGWEmail::outlook() const
{
  return fImport && fImport->EIMode() >= eiOLAutoContacts;
}

// Picks the panel of the page on show, so counts set before a page change stay behind on the old
// page's panel.
TfrmEmailProgress *TfrmImportGWEmail::progress() const
{
  QWidget *page = pcEmailImport->currentWidget();
  if (page == tsManualImportForContacts)
    return frmEPManualContacts;
  if (page == tsManualImportForOpps)
    return frmEPManualOpps;
  return frmEPAuto;
}

// The automatic page has no e-mail panel, so while it is showing the contacts page's panel is
// filled instead.
TfrmEmailInfo *TfrmImportGWEmail::info() const
{
  return pcEmailImport->currentWidget() == tsManualImportForOpps ? frmEIManualOpps : frmEIManualContacts;
}

void TfrmImportGWEmail::showPage(QWidget *aPage, int aWidth, int aHeight)
{
  // Only the page shown counts for the window's size; the manual pages
  // would hold the small progress page large.
  for (int i = 0; i < pcEmailImport->count(); ++i)
    pcEmailImport->widget(i)->setSizePolicy(pcEmailImport->widget(i) == aPage ? QSizePolicy::Preferred
                                                                                : QSizePolicy::Ignored,
                                            pcEmailImport->widget(i) == aPage ? QSizePolicy::Preferred
                                                                                : QSizePolicy::Ignored);
  pcEmailImport->setCurrentWidget(aPage);
  pcEmailImport->updateGeometry();
  // Applies the new page's size limits now; otherwise the resize below could still be held to the
  // previous page's minimum.
  layout()->activate();
  resize(aWidth, aHeight);
}

void TfrmImportGWEmail::Start()
{
  if (!fImport)
    return;
  switch (fImport->EIMode()) {
  case eiGWManualContacts:
  case eiGWManualOpps: {
    const bool opp = fImport->EIMode() == eiGWManualOpps;
    // The page is switched first because progress() below, and the import's calls during
    // ShowGWEmail(), go to the page on show.
    showPage(opp ? tsManualImportForOpps : tsManualImportForContacts, 897, 615);
    show();
    raise();
    if (opp && frmOppGridEV) {
      frmOppGridEV->Init();
      frmOppGridEV->RefreshGrid();
    }
    progress()->UpdateTotalEmail(int(fImport->GWMesgIDList().size()));
    // Index 0 is the first message; after it the Save and Skip buttons move the import on.
    fImport->ShowGWEmail(0);
    break;
  }
  case eiGWAutoContacts:
    showPage(tsAutoImportForContacts, 428, 225);
    show();
    raise();
    frmEPAuto->UpdateTotalEmail(int(fImport->GWMesgIDList().size()));
    // Started from the event loop, so that Start() returns and the window can be painted before
    // the long run begins. With this as context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { fImport->RunGWAuto(); });
    break;
  default:
    // An Outlook batch shows its progress until it is finalized.
    showPage(tsAutoImportForContacts, 428, 225);
    show();
    raise();
    break;
  }
}

// Moves a batch window from its progress page to manual work. Start() has already shown the
// window, so it only needs raising and activating.
void TfrmImportGWEmail::ShowManualPage()
{
  if (!fImport)
    return;
  const bool opp = fImport->EIMode() == eiOLManualOppsContacts;
  showPage(opp ? tsManualImportForOpps : tsManualImportForContacts, 897, 615);
  // The contact panel takes input only when contacts are the target; for opportunities the grid
  // makes the choice.
  frmETCManual->EnableComponents(!opp);
  if (opp && frmOppGridEV) {
    frmOppGridEV->Init();
    frmOppGridEV->RefreshGrid();
  }
  raise();
  activateWindow();
}

void TfrmImportGWEmail::SetTask(const QString &aText)
{
  progress()->UpdateCurrentTask(aText);
}

// Takes a current number counted from 1, while UpdateCurrentEmail() wants an index. For 3 of 12 it
// passes 2, the label reads 3 and the bar stands at 25. The bar comes last because it is worked
// out from the other two.
void TfrmImportGWEmail::SetProgress(int aCurrent, int aTotal)
{
  TfrmEmailProgress *p = progress();
  p->UpdateTotalEmail(aTotal);
  p->UpdateCurrentEmail(aCurrent - 1);
  p->UpdateOverallProgressBar();
}

void TfrmImportGWEmail::ShowOLEmail(const TOLEMail &aEmail)
{
  info()->UpdateEmailInfoOL(aEmail);
  progress()->SetMessageType(aEmail.OLIncoming);
}

void TfrmImportGWEmail::ShowGWEmail(const TGWApiMessagePtr &aMessage)
{
  info()->UpdateEmailInfoGW(aMessage);
  progress()->SetMessageType(TGW::IsEmailIncoming(aMessage));
}

// The targets become the panel's defaults, so its Reset button returns to this list and not to an
// earlier e-mail's.
void TfrmImportGWEmail::SetTargets(const QList<TQVTargetContact> &aTargets)
{
  frmETCManual->SetDefaults(aTargets);
}

QList<TQVTargetContact> TfrmImportGWEmail::Targets()
{
  return frmETCManual->Targets();
}

// Without a grid the answer is -1, the same value TfrmOPQuickView::OOKey() gives in that case.
int TfrmImportGWEmail::SelectedOpportunity()
{
  return frmOppGridEV ? frmOppGridEV->OOKey() : -1;
}

void TfrmImportGWEmail::SetOpportunityFilter(const QString &aAddresses)
{
  if (!frmOppGridEV)
    return;
  // The addresses must be set before the refresh for the refreshed list to take them into account.
  frmOppGridEV->SetEIEmail(aAddresses);
  frmOppGridEV->RefreshGrid();
}

void TfrmImportGWEmail::SetTargetsEnabled(bool aEnabled)
{
  frmETCManual->EnableComponents(aEnabled);
  if (frmOppGridEV)
    frmOppGridEV->setEnabled(aEnabled);
}

// Both buttons are shown whichever page is up; the one on the other page appears when that page
// does.
void TfrmImportGWEmail::ShowSaveAll()
{
  btnSaveAllContacts->show();
  btnSaveAllOpps->show();
}

void TfrmImportGWEmail::AutoRunFinished()
{
  // Only the caption changes: the button was connected to close() from the start.
  btnCancel->setText(tr("&Close"));
  frmEPAuto->ResetOverallProgressBarTo100();
}

// Ends manual work on both pages: skipping is off, the targets are emptied and locked, and Save
// turns into Close. The new caption also changes what the button does, since saveClick() tests it.
void TfrmImportGWEmail::PageFinished()
{
  for (QPushButton *b : {btnSkipContacts, btnSkipOpps})
    b->setEnabled(false);
  for (QPushButton *b : {btnSaveContacts, btnSaveOpps})
    b->setText(tr("&Close"));
  frmETCManual->ClearTreeList();
  frmETCManual->EnableComponents(false);
  setWindowTitle(windowTitle() + tr(" - Finished"));
}

// Fills both manual progress panels, so it does not matter which page is showing. Unlike
// PageFinished() it leaves the target rows and the title alone, and it disables Save All too.
void TfrmImportGWEmail::ImportCompleted()
{
  for (TfrmEmailProgress *p : {frmEPManualContacts, frmEPManualOpps}) {
    p->UpdateCurrentTask(tr("Import Completed."));
    p->ResetOverallProgressBarTo100();
  }
  for (QPushButton *b : {btnSaveContacts, btnSaveOpps})
    b->setText(tr("&Close"));
  for (QPushButton *b : {btnSkipContacts, btnSkipOpps, btnSaveAllContacts, btnSaveAllOpps})
    b->setEnabled(false);
}

void TfrmImportGWEmail::saveClick(bool aSaveAll)
{
  auto *b = qobject_cast<QPushButton *>(sender());
  // The caption is the only sign that the import is over, so this text must match the one set in
  // PageFinished() and ImportCompleted(), translation included. The test comes before the one on
  // fImport, so Close works without an import as well.
  if (b && b->text() == tr("&Close")) {
    close();
    return;
  }
  if (!fImport)
    return;
  // Save All has meaning for Outlook only; a GroupWise save takes one e-mail whatever aSaveAll
  // says.
  if (outlook())
    fImport->SaveOLEmail(aSaveAll);
  else
    fImport->SaveGWEmail();
}

// Skipping saves nothing: an Outlook batch is told to skip, while a GroupWise import simply goes
// on to its next message.
void TfrmImportGWEmail::skipClick()
{
  if (!fImport)
    return;
  if (outlook())
    fImport->SkipOLEmail();
  else
    fImport->NextGWEmail();
}

void TfrmImportGWEmail::help()
{
  if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
    router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), kHelpTopic);
  // Drops this window to the bottom of the stack so that it does not cover the help.
  lower();
}

void TfrmImportGWEmail::keyPressEvent(QKeyEvent *aEvent)
{
  TFormUtilities::CloseFormOnEscape(aEvent->key(), this);
  QWidget::keyPressEvent(aEvent);
}

// Stores position and size first, then lets go of the import. Every way of closing comes through
// here: Cancel, Close, Escape or the title bar.
void TfrmImportGWEmail::closeEvent(QCloseEvent *aEvent)
{
  fRegRdr->SetFormLeftPosition(x());
  fRegRdr->SetFormTopPosition(y());
  fRegRdr->SetFormWidth(width());
  fRegRdr->SetFormHeight(height());
  if (fImport) {
    // The view is removed before the batch is closed, so that closing it cannot call back into
    // this window.
    fImport->SetView(nullptr);
    // outlook() reads fImport, so it has to be asked before the pointer is cleared.
    if (outlook()) {
      TQVEmailImport *batch = fImport;
      // Cleared before the hand-over, because the destructor runs later and would otherwise call
      // SetView() on a batch that is no longer this window's to use. An owned import keeps its
      // pointer until the destructor.
      fImport = nullptr;
      QVCloseOLBatch(batch);
    }
  }
  QWidget::closeEvent(aEvent);
}

// --- Opportunity picker ------------------------------------------------------------

TfrmOPQuickView::TfrmOPQuickView(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmOPQuickView"));
  setWindowTitle(tr("Opportunity Quick View"));
  fRegRdr = std::make_unique<TOPQuickViewRegRdr>();
  auto *v = new QVBoxLayout(this);
  frmOppGridEV = TQVOppGridView::Create(this);
  if (frmOppGridEV) {
    v->addWidget(frmOppGridEV, 1);
    frmOppGridEV->installEventFilter(this);
    // Keys and double clicks go to the inner widget that has the focus or the mouse, so the filter
    // is put on each descendant too. Widgets the grid creates after this point are not covered.
    for (QWidget *child : frmOppGridEV->findChildren<QWidget *>())
      child->installEventFilter(this);
  } else {
    v->addWidget(new QLabel(tr("The opportunity list is not available."), this), 1);
  }
  auto *buttons = new QHBoxLayout;
  btnOpen = QVNamedButton(tr("&Open"), this, "btnOpen");
  btnOK = QVNamedButton(tr("&OK"), this, "btnOK");
  btnCancel = QVNamedButton(tr("&Cancel"), this, "btnCancel");
  buttons->addWidget(btnOpen);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  v->addLayout(buttons);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only the size is restored, and done() stores only the size, so placement is left to Qt.
  resize(fRegRdr->FormWidth(), fRegRdr->FormHeight());
}

TfrmOPQuickView::~TfrmOPQuickView() = default;

// Prepares the grid before exec(): the filter goes in ahead of Init(), and the database components
// are activated last. An empty aEmails sets no filter.
void TfrmOPQuickView::InitGrid(const QString &aEmails)
{
  if (!frmOppGridEV)
    return;
  frmOppGridEV->SetExtendedViewVisible(false);
  if (!aEmails.isEmpty())
    frmOppGridEV->SetEIEmail(aEmails);
  frmOppGridEV->Init();
  frmOppGridEV->ActivateDBComps();
}

// Can still be read after exec() returns, for as long as the dialog object exists; -1 without a
// grid.
int TfrmOPQuickView::OOKey() const
{
  return frmOppGridEV ? frmOppGridEV->OOKey() : -1;
}

bool TfrmOPQuickView::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Enter alone, or a double click, in the grid chooses the row.
  if (aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    // Only Shift, Alt and Ctrl are ruled out. Enter on the numeric keypad carries Qt's keypad
    // modifier and must still count as plain Enter.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
      accept();
      // Returning true keeps the key from the grid, which would otherwise handle it after the
      // dialog has been accepted.
      return true;
    }
  } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
    accept();
    return true;
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

// OK, Cancel, Escape and the title bar all end in done(), so the size is stored whether or not a
// row was chosen.
void TfrmOPQuickView::done(int aResult)
{
  fRegRdr->SetFormWidth(width());
  fRegRdr->SetFormHeight(height());
  QDialog::done(aResult);
}

// --- Installation --------------------------------------------------------------------

void ShowGWImportWindow(std::unique_ptr<TQVEmailImport> aImport)
{
  // No pointer is kept: the window deletes itself on closing and takes the import with it.
  auto *window = new TfrmImportGWEmail(std::move(aImport));
  window->Start();
}

// Returns as soon as the window is up, without waiting for the batch. The batch must outlive its
// use by the window, which does not own it.
bool OpenOLBatchWindow(TQVEmailImport *aBatch)
{
  auto *window = new TfrmImportGWEmail(aBatch);
  window->Start();
  return true;
}

bool ShowOLManualPageWindow(TQVEmailImport *aBatch)
{
  // Looks through the open windows for the one whose import is this batch; comparing pointers
  // keeps several open batches apart.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<TfrmImportGWEmail *>(top); window && window->Import() == aBatch) {
      window->ShowManualPage();
      break;
    }
  // The batch's window was made at its prepare: the page is its to show.
  return true;
}

bool PickOpportunityWindow(int &aOOKey, const QString &aAddresses)
{
  Q_UNUSED(aAddresses);
  TfrmOPQuickView view;
  view.InitGrid(QString());
  // Accepting with no row chosen counts as a cancel, because OOKey() is then negative. aOOKey is
  // written only on success, so the caller's value survives a false return.
  if (view.exec() != QDialog::Accepted || view.OOKey() < 0)
    return false;
  aOOKey = view.OOKey();
  return true;
}
