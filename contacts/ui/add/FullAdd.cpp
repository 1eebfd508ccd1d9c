/*
 * Runs the Full Add window, a modal dialog around the contact tabs in quick-add mode. Prepare must
 * be called before exec, as it creates the contact record and arranges the tabs. Save, Cancel,
 * Escape and the window's close button all lead to closeEvent. There closeQuery asks whatever has
 * to be asked, and the contact is written only if fSaveContact is still set afterwards. If a check
 * or the save fails, the window stays open with everything typed.
 */
#include "FullAdd.h"

#include "CU.h"
#include "ContactDisplayTabs.h"
#include "HelpRouter.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPrompts.h"
#include "QVSQL.h"
#include "QuickAddContact.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

bool ShowFullAdd(int aConType)
{
  TQVDatamod *datamod = QVDatamod();
  // The right is checked first even without a data module, with a null filler, so that check
  // always runs before the function gives up.
  if (!TQuickAddContact::CheckCreateRight(datamod ? datamod->DataFiller() : nullptr) || !datamod)
    return false;
  TfrmFullAdd window(*datamod, QVRecords());
  // Any type other than company or project is taken as a person.
  window.Prepare(aConType == ctCompany ? ctCompany : aConType == ctProject ? ctProject : ctPerson);
  // OK also when the user took an existing contact for a duplicate e-mail:
  // nothing was written, but the add ended as the user chose.
  return window.exec() == QDialog::Accepted;
}

TfrmFullAdd::TfrmFullAdd(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod), fRecords(aRecords), fFullAddRegRdr(std::make_unique<TFullAddRegRdr>())
{
  setObjectName(QStringLiteral("frmFullAdd"));
  setWindowTitle(tr("Full Add"));
  setModal(true);
  createWidgets();
}

TfrmFullAdd::~TfrmFullAdd() = default;

void TfrmFullAdd::createWidgets()
{
  auto *outer = new QVBoxLayout(this);
  auto *header = new QGridLayout;
  auto bold = [this](const char *aName) {
    auto *l = new QLabel(this);
    l->setObjectName(QLatin1String(aName));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblContactLabel = new QLabel(this);
  lblContactLabel->setObjectName(QStringLiteral("lblContactLabel"));
  lblContactName = bold("lblContactName");
  lblCompanyLabel = new QLabel(this);
  lblCompanyLabel->setObjectName(QStringLiteral("lblCompanyLabel"));
  lblCompanyName = bold("lblCompanyName");
  for (QLabel *l : {lblContactLabel, lblCompanyLabel})
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(lblContactLabel, 0, 0);
  header->addWidget(lblContactName, 0, 1);
  header->addWidget(lblCompanyLabel, 1, 0);
  header->addWidget(lblCompanyName, 1, 1);
  header->setHorizontalSpacing(10);
  header->setColumnStretch(1, 1);
  outer->addLayout(header);
  fpnlCDTabs = new QWidget(this);
  fpnlCDTabs->setObjectName(QStringLiteral("fpnlCDTabs"));
  auto *dock = new QVBoxLayout(fpnlCDTabs);
  dock->setContentsMargins(0, 0, 0, 0);
  frmContDispTabs = new TfrmContactDisplayTabs(fDatamod, fRecords, fpnlCDTabs);
  dock->addWidget(frmContDispTabs);
  outer->addWidget(fpnlCDTabs, 1);
  frmContDispTabs->SetQAMode();

  auto *buttons = new QHBoxLayout;
  btnHelp = new QPushButton(tr("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  btnSave = new QPushButton(tr("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnHelp);
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  // Otherwise Enter in a field of the dialog could press one of these buttons.
  for (QPushButton *b : {btnHelp, btnSave, btnCancel})
    b->setAutoDefault(false);
  outer->addLayout(buttons);
  connect(btnSave, &QPushButton::clicked, this, &TfrmFullAdd::saveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmFullAdd::close);
  connect(btnHelp, &QPushButton::clicked, this, [] {
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), QStringLiteral("Quick_Add.htm"));
  });
}

// With a parent company the contact gets the word 2003 and the parent, shown on the second line,
// the word 2002. Without one the contact itself takes 2002 and the second line is hidden.
void TfrmFullAdd::setCompanyMode(bool aHasParent)
{
  const TQVRecords &words = fRecords;
  lblCompanyLabel->setVisible(aHasParent);
  lblCompanyName->setVisible(aHasParent);
  lblContactLabel->setText(aHasParent ? words.DBWordOr(2003, "Organization") : words.DBWordOr(2002, "Organization"));
  lblCompanyLabel->setText(words.DBWordOr(2002, "Organization"));
}

// Hides the tabs that make no sense yet and moves the others to the front in the order given.
void TfrmFullAdd::arrangeTabs()
{
  // A contact that does not exist yet has no events, history,
  // opportunities or members.
  const QStringList hidden{QStringLiteral("Events"), QStringLiteral("History"), QStringLiteral("Opportunity"),
                           QStringLiteral("Members")};
  const QStringList order{QStringLiteral("Name"), QStringLiteral("Phone & Address"), QStringLiteral("Properties"),
                          QStringLiteral("Groups"), QStringLiteral("Comments")};
  QTabWidget *pc = frmContDispTabs->pcContact;
  for (int i = 0; i < pc->count(); ++i)
    if (hidden.contains(frmContDispTabs->TabName(pc->widget(i))))
      pc->setTabVisible(i, false);
  pc->setTabVisible(pc->indexOf(frmContDispTabs->tsNone), false);
  int position = 0;
  for (const QString &name : order) {
    for (int i = 0; i < pc->count(); ++i)
      if (frmContDispTabs->TabName(pc->widget(i)) == name) {
        // The page moves with its tab, so the indexes are out of date after this and the inner
        // loop must end. The position grows only when a tab is found, so a missing name leaves no
        // gap.
        pc->tabBar()->moveTab(i, position++);
        break;
      }
  }
}

// Prepares the window for one contact type. The two callbacks let the tabs switch the heading
// later, when a company gains or loses its parent. A project keeps just the contact name and hides
// the rest of the heading.
void TfrmFullAdd::Prepare(TQVContactType aConType)
{
  fConType = aConType;
  frmContDispTabs->fPersonDispName = lblContactName;
  frmContDispTabs->fCompanyDispName = lblCompanyName;
  frmContDispTabs->fCDChangeDescsMainComp = [this] { setCompanyMode(false); };
  frmContDispTabs->fCDChangeDescsSubComp = [this] { setCompanyMode(true); };
  frmContDispTabs->CreatecontactData(aConType);
  const TQVRecords &words = fRecords;
  if (aConType == ctPerson) {
    lblContactLabel->setText(words.DBWordOr(2001, "Person"));
    lblCompanyLabel->setText(words.DBWordOr(2002, "Organization"));
  } else if (aConType == ctCompany) {
    setCompanyMode(false);
  } else {
    lblContactLabel->hide();
    lblCompanyLabel->hide();
    lblCompanyName->hide();
  }
  arrangeTabs();
  // Cleared after the record is created, so the heading starts empty whatever was put there.
  lblContactName->clear();
  lblCompanyName->clear();
  frmContDispTabs->SetActivePage(frmContDispTabs->tsName);
}

void TfrmFullAdd::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  // A window can be shown more than once; the stored size and position are applied just the first
  // time, so they do not override what the user has set since.
  if (fShown)
    return;
  fShown = true;
  resize(fFullAddRegRdr->FormWidth(), fFullAddRegRdr->FormHeight());
  move(fFullAddRegRdr->FormLeftPosition(), fFullAddRegRdr->FormTopPosition());
  frmContDispTabs->pcContact->setFocus();
  frmContDispTabs->fSaveContact = false;
  frmContDispTabs->SetNameTabFocused();
}

void TfrmFullAdd::saveClick()
{
  if (!frmContDispTabs->DisplayNameFilled()) {
    QVMessageDlg(tr("The Display Name field must be filled out before closing the form.")
                     .replace(QStringLiteral("Display Name"), fRecords.DBWordOr(2106, "Display Name")),
                 TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  frmContDispTabs->fSaveContact = true;
  // Set only while close() runs, and closeEvent is finished when it returns. If the window stays
  // open, a later Cancel is then treated as a cancel and not as a save.
  fSaveRequested = true;
  close();
  fSaveRequested = false;
}

// Asks about each e-mail address that is filled in. True means the save may go on. False with
// aClose set means the user took an existing contact, which has been opened; false without it
// means the window stays. No on the first address goes on to the second.
bool TfrmFullAdd::emailDuplicatesAllowSave(bool &aClose)
{
  aClose = false;
  // A contact kind without addresses has nothing to compare.
  TQVContactWithAddresses *contact = dynamic_cast<TQVContactWithAddresses *>(frmContDispTabs->Record().Contact());
  if (!contact)
    return true;
  TQVAddressList *addresses = contact->Addresses();
  for (int i = 0; i < addresses->Count(); ++i) {
    const QString email = addresses->GetAddress(i)->Email();
    if (email.isEmpty())
      continue;
    int key = -1;
    const int answer = TCU::FindAndSelectDuplicate(fDatamod.DataFiller(), email, sqEMail, key);
    if (answer == mrCancel)
      return false;
    if (answer == mrYes) {
      // Any contact the user chose instead stops the save; without a
      // choice the window stays, so nothing typed is lost.
      if (key < 0)
        return false;
      TCU::OpenContact(key, QString(), -1);
      aClose = true;
      return false;
    }
  }
  return true;
}

// Decides whether the window may close. A refused save also clears fSaveContact, so closeEvent
// cannot write the contact later.
bool TfrmFullAdd::closeQuery()
{
  if (!fSaveRequested) {
    frmContDispTabs->fSaveContact = false;
    // An empty contact is dropped without a question.
    if (!frmContDispTabs->ContactIsFilledOut())
      return true;
    return TCU::DisplayConfirmationDlg(tr("Are you sure you want to cancel Full Add?"), 0);
  }
  if (!frmContDispTabs->OkayToSave()) {
    frmContDispTabs->fSaveContact = false;
    return false;
  }
  bool leave = false;
  if (!emailDuplicatesAllowSave(leave)) {
    frmContDispTabs->fSaveContact = false;
    // When an existing contact was opened, the window closes without saving, and closeEvent still
    // reports Accepted because of this flag.
    fDuplicatePath = leave;
    return leave;
  }
  if (frmContDispTabs->CompanyNameExists()) {
    // The word is replaced before the name goes in, so the name is not touched. With the word
    // "Firm" and a contact "Company One" the text reads: a(n) Firm named "Company One".
    const QString question =
        tr("There is already a(n) Company named \"%1\".  Do you want to create this Company anyway?")
            .replace(QStringLiteral("Company"), fRecords.DBWordOr(2002, "Organization"))
            .arg(frmContDispTabs->Record().Contact()->DisplayName());
    if (!TCU::DisplayConfirmationDlg(question, 0)) {
      frmContDispTabs->fSaveContact = false;
      return false;
    }
  }
  return true;
}

void TfrmFullAdd::closeEvent(QCloseEvent *aEvent)
{
  if (!closeQuery()) {
    aEvent->ignore();
    return;
  }
  if (frmContDispTabs->fSaveContact) {
    if (!frmContDispTabs->SaveContactInfo()) {
      // Nothing was written: the window stays with everything typed.
      frmContDispTabs->fSaveContact = false;
      QVMessageDlg(tr("The contact could not be saved.") + QStringLiteral("\n\n") + frmContDispTabs->LastSaveError(),
                   TQVMsgDlgType::mtError, {mrOk});
      aEvent->ignore();
      return;
    }
    // The key is read only after the save succeeded, and it makes the result Accepted below.
    fSavedKey = frmContDispTabs->Record().ContactDBKey();
  }
  // Size and position are kept on cancel as well, but not when the window stays open.
  fFullAddRegRdr->SetFormHeight(height());
  fFullAddRegRdr->SetFormWidth(width());
  fFullAddRegRdr->SetFormTopPosition(y());
  fFullAddRegRdr->SetFormLeftPosition(x());
  // Calls the base class's done directly, since reject() here leads back to close().
  QDialog::done(fSavedKey >= 0 || fDuplicatePath ? QDialog::Accepted : QDialog::Rejected);
  aEvent->accept();
}

// Escape reaches a dialog through reject(). Sending it to close() makes it ask the same questions
// as Cancel.
void TfrmFullAdd::reject()
{
  close();
}
