#include "ImportEmailWindow.h"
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

class TOPQuickViewRegRdr : public TVZFormRegRdr
{
public:
  TOPQuickViewRegRdr() : TVZFormRegRdr(QStringLiteral("frmOPQuickView"), 800, 600) {}
};

const QString kHelpTopic = QStringLiteral("Outlook_Manual_Email_Import.htm");

QStringList textLines(const QString &aText)
{
  QStringList out;
  for (QString l : aText.split(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
    if (!l.isEmpty())
      out << l;
  }
  return out;
}

QPushButton *button(const QString &aCaption, QWidget *aParent, const char *aName)
{
  auto *b = new QPushButton(aCaption, aParent);
  b->setObjectName(QLatin1String(aName));
  return b;
}

} // namespace

// --- Progress ----------------------------------------------------------------------

TfrmEmailProgress::TfrmEmailProgress(QWidget *aParent) : QWidget(aParent)
{
  auto *form = new QFormLayout(this);
  lblCurrentEmail = new QLabel(QStringLiteral("0"), this);
  lblTotalEmail = new QLabel(QStringLiteral("0"), this);
  lblCurrentTask = new QLabel(tr("none"), this);
  lblCurrentTask->setWordWrap(true);
  lblMessageType = new QLabel(this);
  pbAutoEmail = new QProgressBar(this);
  pbAutoEmail->setObjectName(QStringLiteral("pbAutoEmail"));
  pbAutoEmail->setRange(0, 100);
  form->addRow(tr("Current Email:"), lblCurrentEmail);
  form->addRow(tr("Total Numer of Emails:"), lblTotalEmail);
  form->addRow(tr("Current Task:"), lblCurrentTask);
  form->addRow(tr("Overall Progress:"), pbAutoEmail);
  form->addRow(tr("Message Type:"), lblMessageType);
}

void TfrmEmailProgress::UpdateCurrentEmail(int aIndex)
{
  fCurrentEmail = aIndex + 1;
  lblCurrentEmail->setText(QString::number(fCurrentEmail));
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::UpdateTotalEmail(int aCount)
{
  fTotalEmail = aCount;
  lblTotalEmail->setText(QString::number(aCount));
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::UpdateOverallProgressBar()
{
  pbAutoEmail->setValue(fTotalEmail == 0 || fCurrentEmail == 0
                            ? 0
                            : int(std::lround(double(fCurrentEmail) / fTotalEmail * 100)));
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::ResetOverallProgressBarTo100()
{
  pbAutoEmail->setValue(100);
}

void TfrmEmailProgress::UpdateCurrentTask(const QString &aText)
{
  lblCurrentTask->setText(aText);
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::SetMessageType(bool aIncoming)
{
  lblMessageType->setText(aIncoming ? tr("Received") : tr("Sent"));
}

// --- The e-mail on display ---------------------------------------------------------

TfrmEmailInfo::TfrmEmailInfo(QWidget *aParent) : QWidget(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *box = new QGroupBox(tr("Current Email Information:"), this);
  outer->addWidget(box);
  auto *form = new QFormLayout(box);
  edSender = new QLineEdit(box);
  edSender->setReadOnly(true);
  cbRecipients = new QComboBox(box);
  edSubject = new QLineEdit(box);
  edSubject->setReadOnly(true);
  reMessage = new QTextEdit(box);
  reMessage->setReadOnly(true);
  form->addRow(tr("Sender:"), edSender);
  form->addRow(tr("Recipient:"), cbRecipients);
  form->addRow(tr("Subject:"), edSubject);
  form->addRow(tr("Message:"), reMessage);
}

void TfrmEmailInfo::UpdateEmailInfoGW(const TGWApiMessagePtr &aMessage)
{
  if (!aMessage)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const TQVPostOfficeGWMessage names(aMessage);
  edSender->setText(names.SenderDisplayName());
  cbRecipients->clear();
  for (int i = 1; i <= names.RecipientCount(); ++i)
    cbRecipients->addItem(names.RecipientDisplayName(i));
  cbRecipients->setCurrentIndex(cbRecipients->count() > 0 ? 0 : -1);
  edSubject->setText(aMessage->Item().Subject);
  reMessage->setPlainText(aMessage->Item().PlainText);
  QGuiApplication::restoreOverrideCursor();
}

void TfrmEmailInfo::UpdateEmailInfoOL(const TOLEMail &aEmail)
{
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QStringList names = textLines(aEmail.OLNameList), emails = textLines(aEmail.OLEMailList);
  cbRecipients->clear();
  cbRecipients->addItems(emails);
  cbRecipients->setCurrentIndex(emails.isEmpty() ? -1 : 0);
  edSender->clear();
  if (!names.isEmpty() && !emails.isEmpty() && !emails.first().isEmpty())
    edSender->setText(names.first() + QStringLiteral(" <") + emails.first() + QStringLiteral(">"));
  edSubject->setText(aEmail.OLSubject);
  reMessage->setPlainText(aEmail.OLBody);
  QGuiApplication::restoreOverrideCursor();
}

// --- Target contacts ---------------------------------------------------------------

TfrmEmailTC::TfrmEmailTC(QWidget *aParent) : QWidget(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *box = new QGroupBox(tr("Target Contact Selection:"), this);
  outer->addWidget(box);
  auto *v = new QVBoxLayout(box);
  auto *top = new QHBoxLayout;
  auto *label = new QLabel(tr("Target Contact(s):"), box);
  cbSelectAll = new QCheckBox(tr("Select All"), box);
  top->addWidget(label);
  top->addStretch();
  top->addWidget(cbSelectAll);
  v->addLayout(top);
  tlTargetContacts = new QTreeWidget(box);
  tlTargetContacts->setObjectName(QStringLiteral("tlTargetContacts"));
  tlTargetContacts->setRootIsDecorated(false);
  tlTargetContacts->setColumnCount(3);
  tlTargetContacts->setHeaderLabels({QString(), tr("Contact"), tr("Add to Contact's Company")});
  tlTargetContacts->setColumnHidden(0, true);
  tlTargetContacts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  label->setBuddy(tlTargetContacts);
  v->addWidget(tlTargetContacts);
  auto *buttons = new QHBoxLayout;
  // The buttons carry the hints' texts; the access keys are the popup
  // menu's, so that they do not take the window's own.
  btnNewPerson = button(tr("Create New Person"), box, "btnNewPerson");
  btnNewCompany = button(tr("Create New Company"), box, "btnNewCompany");
  btnSelect = button(tr("Select Target Contacts"), box, "btnSelect");
  btnRemove = button(tr("Remove Current Target Contact"), box, "btnRemove");
  btnOpen = button(tr("Open Current Target Contact"), box, "btnOpen");
  btnReset = button(tr("Reset to Default Target Contacts"), box, "btnReset");
  for (QPushButton *b : {btnNewPerson, btnNewCompany, btnSelect, btnRemove, btnOpen, btnReset})
    b->setToolTip(b->text());
  tlTargetContacts->setContextMenuPolicy(Qt::ActionsContextMenu);
  const std::pair<QPushButton *, QString> items[] = {
      {btnNewPerson, tr("&Create New Person")},         {btnNewCompany, tr("C&reate New Organization")},
      {btnSelect, tr("&Select Target Contacts")},       {btnRemove, tr("R&emove Current Target Contact")},
      {btnOpen, tr("&Open Current Target Contact")},    {btnReset, tr("&Reset to Default Target Contacts")}};
  for (const auto &[b, caption] : items) {
    auto *a = new QAction(caption, tlTargetContacts);
    connect(a, &QAction::triggered, b, &QPushButton::click);
    tlTargetContacts->addAction(a);
  }
  auto *grid = new QVBoxLayout;
  for (QPushButton *b : {btnNewPerson, btnNewCompany, btnSelect, btnRemove, btnOpen, btnReset})
    grid->addWidget(b);
  buttons->addLayout(grid);
  buttons->addStretch();
  v->addLayout(buttons);
  connect(btnNewPerson, &QPushButton::clicked, this, [this] { newContact(1); });
  connect(btnNewCompany, &QPushButton::clicked, this, [this] { newContact(2); });
  connect(btnSelect, &QPushButton::clicked, this, &TfrmEmailTC::selectTargets);
  connect(btnRemove, &QPushButton::clicked, this, [this] { delete tlTargetContacts->currentItem(); });
  connect(btnOpen, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem *item = tlTargetContacts->currentItem();
    IQVCollaborationHost *host = QVCollaborationHost();
    if (item && host)
      host->OpenContact(item->text(0).toInt(), QString(), -1);
  });
  connect(btnReset, &QPushButton::clicked, this, &TfrmEmailTC::Reset);
  connect(cbSelectAll, &QCheckBox::toggled, this, [this](bool aOn) {
    for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i)
      tlTargetContacts->topLevelItem(i)->setCheckState(2, aOn ? Qt::Checked : Qt::Unchecked);
  });
  // New contacts are made by the program's quick-add window.
  btnNewPerson->setVisible(QVCollaborationHost() != nullptr);
  btnNewCompany->setVisible(QVCollaborationHost() != nullptr);
  EnableComponents(false);
}

void TfrmEmailTC::SetContactTypeNames(const QString &aPerson, const QString &aCompany)
{
  const QList<QAction *> menu = tlTargetContacts->actions();
  if (!aPerson.isEmpty()) {
    btnNewPerson->setText(tr("Create New %1").arg(aPerson));
    btnNewPerson->setToolTip(btnNewPerson->text());
    if (!menu.isEmpty())
      menu.at(0)->setText(tr("&Create New %1").arg(aPerson));
  }
  if (!aCompany.isEmpty()) {
    btnNewCompany->setText(tr("Create New %1").arg(aCompany));
    btnNewCompany->setToolTip(btnNewCompany->text());
  }
}

void TfrmEmailTC::addRow(const TQVTargetContact &aTarget)
{
  for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i)
    if (tlTargetContacts->topLevelItem(i)->text(0).toInt() == aTarget.NAKey)
      return;
  auto *item = new QTreeWidgetItem(tlTargetContacts, {QString::number(aTarget.NAKey), aTarget.DisplayName});
  item->setCheckState(2, aTarget.AddToCompany ? Qt::Checked : Qt::Unchecked);
  if (!tlTargetContacts->currentItem())
    tlTargetContacts->setCurrentItem(item);
}

void TfrmEmailTC::SetDefaults(const QList<TQVTargetContact> &aTargets)
{
  fDefaultTargetContacts = aTargets;
  ClearTreeList();
  for (const TQVTargetContact &t : aTargets)
    addRow(t);
}

QList<TQVTargetContact> TfrmEmailTC::Targets() const
{
  QList<TQVTargetContact> out;
  for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = tlTargetContacts->topLevelItem(i);
    out << TQVTargetContact{item->text(0).toInt(), item->text(1), item->checkState(2) == Qt::Checked};
  }
  return out;
}

void TfrmEmailTC::Reset()
{
  SetDefaults(fDefaultTargetContacts);
  const QSignalBlocker block(cbSelectAll);
  cbSelectAll->setChecked(false);
}

void TfrmEmailTC::EnableComponents(bool aEnabled)
{
  for (QWidget *w : std::initializer_list<QWidget *>{cbSelectAll, tlTargetContacts, btnNewPerson, btnNewCompany,
                                                      btnSelect, btnRemove, btnOpen, btnReset})
    w->setEnabled(aEnabled);
}

void TfrmEmailTC::ClearTreeList()
{
  tlTargetContacts->clear();
}

void TfrmEmailTC::newContact(int aConType)
{
  int key = -1;
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host || !host->QuickAddContactGetKey(aConType, key) || key < 0)
    return;
  TQVDatamod *datamod = QVDatamod();
  const QString name = datamod ? datamod->GetContactDisplayNameFromKey(key) : QString();
  if (!name.isEmpty())
    addRow({key, name, false});
}

void TfrmEmailTC::selectTargets()
{
  IQVContactPicker *picker = QVContactPicker();
  TDblStrList pairs;
  if (!picker || !picker->PickContactPairs(pairs, pckAllContacts, false))
    return;
  for (int i = 0; i < pairs.Count(); ++i)
    addRow({pairs.GetItem(1, i).toInt(), pairs.GetItem(2, i), false});
}

// --- The window ----------------------------------------------------------------------

TfrmImportGWEmail::TfrmImportGWEmail(std::unique_ptr<TQVEmailImport> aImport)
    : QWidget(nullptr, Qt::Window), fOwned(std::move(aImport)), fImport(fOwned.get())
{
  build();
}

TfrmImportGWEmail::TfrmImportGWEmail(TQVEmailImport *aBatch) : QWidget(nullptr, Qt::Window), fImport(aBatch)
{
  build();
}

TfrmImportGWEmail::~TfrmImportGWEmail()
{
  if (fImport)
    fImport->SetView(nullptr);
}

void TfrmImportGWEmail::build()
{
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
  btnCancel = button(tr("&Cancel"), tsAutoImportForContacts, "btnCancel");
  autoButtons->addStretch();
  autoButtons->addWidget(btnCancel);
  autoLayout->addLayout(autoButtons);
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
  btnHelpContacts = button(tr("Help"), tsManualImportForContacts, "btnHelpContacts");
  btnSaveContacts = button(tr("&Save Email"), tsManualImportForContacts, "btnSaveContacts");
  btnSkipContacts = button(tr("Skip &Email"), tsManualImportForContacts, "btnSkipContacts");
  btnSaveAllContacts = button(tr("Save &All"), tsManualImportForContacts, "btnSaveAllContacts");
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
  if (frmOppGridEV) {
    frmOppGridEV->SetExtendedViewVisible(false);
    oppsBody->addWidget(frmOppGridEV, 2);
  }
  opps->addLayout(oppsBody, 1);
  auto *oppButtons = new QHBoxLayout;
  btnHelpOpps = button(tr("Help"), tsManualImportForOpps, "btnHelpOpps");
  btnSaveAllOpps = button(tr("Save &All"), tsManualImportForOpps, "btnSaveAllOpps");
  btnSaveOpps = button(tr("&Save Email"), tsManualImportForOpps, "btnSaveOpps");
  btnSkipOpps = button(tr("Skip &Email"), tsManualImportForOpps, "btnSkipOpps");
  btnSaveAllOpps->hide();
  oppButtons->addWidget(btnHelpOpps);
  oppButtons->addStretch();
  for (QPushButton *b : {btnSaveAllOpps, btnSaveOpps, btnSkipOpps})
    oppButtons->addWidget(b);
  opps->addLayout(oppButtons);
  pcEmailImport->addWidget(tsManualImportForOpps);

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
  if (options) {
    TQVOption *person = options->OptionByCode(2001), *company = options->OptionByCode(2002);
    frmETCManual->SetContactTypeNames(person ? person->OptionValue() : QString(),
                                      company ? company->OptionValue() : QString());
  }
  move(fRegRdr->FormLeftPosition(), fRegRdr->FormTopPosition());
  resize(fRegRdr->FormWidth(), fRegRdr->FormHeight());
  if (fImport)
    fImport->SetView(this);
}

bool TfrmImportGWEmail::outlook() const
{
  return fImport && fImport->EIMode() >= eiOLAutoContacts;
}

TfrmEmailProgress *TfrmImportGWEmail::progress() const
{
  QWidget *page = pcEmailImport->currentWidget();
  if (page == tsManualImportForContacts)
    return frmEPManualContacts;
  if (page == tsManualImportForOpps)
    return frmEPManualOpps;
  return frmEPAuto;
}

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
    showPage(opp ? tsManualImportForOpps : tsManualImportForContacts, 897, 615);
    show();
    raise();
    if (opp && frmOppGridEV) {
      frmOppGridEV->Init();
      frmOppGridEV->RefreshGrid();
    }
    progress()->UpdateTotalEmail(int(fImport->GWMesgIDList().size()));
    fImport->ShowGWEmail(0);
    break;
  }
  case eiGWAutoContacts:
    showPage(tsAutoImportForContacts, 428, 225);
    show();
    raise();
    frmEPAuto->UpdateTotalEmail(int(fImport->GWMesgIDList().size()));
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

void TfrmImportGWEmail::ShowManualPage()
{
  if (!fImport)
    return;
  const bool opp = fImport->EIMode() == eiOLManualOppsContacts;
  showPage(opp ? tsManualImportForOpps : tsManualImportForContacts, 897, 615);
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

void TfrmImportGWEmail::SetTargets(const QList<TQVTargetContact> &aTargets)
{
  frmETCManual->SetDefaults(aTargets);
}

QList<TQVTargetContact> TfrmImportGWEmail::Targets()
{
  return frmETCManual->Targets();
}

int TfrmImportGWEmail::SelectedOpportunity()
{
  return frmOppGridEV ? frmOppGridEV->OOKey() : -1;
}

void TfrmImportGWEmail::SetOpportunityFilter(const QString &aAddresses)
{
  if (!frmOppGridEV)
    return;
  frmOppGridEV->SetEIEmail(aAddresses);
  frmOppGridEV->RefreshGrid();
}

void TfrmImportGWEmail::SetTargetsEnabled(bool aEnabled)
{
  frmETCManual->EnableComponents(aEnabled);
  if (frmOppGridEV)
    frmOppGridEV->setEnabled(aEnabled);
}

void TfrmImportGWEmail::ShowSaveAll()
{
  btnSaveAllContacts->show();
  btnSaveAllOpps->show();
}

void TfrmImportGWEmail::AutoRunFinished()
{
  btnCancel->setText(tr("&Close"));
  frmEPAuto->ResetOverallProgressBarTo100();
}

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
  if (b && b->text() == tr("&Close")) {
    close();
    return;
  }
  if (!fImport)
    return;
  if (outlook())
    fImport->SaveOLEmail(aSaveAll);
  else
    fImport->SaveGWEmail();
}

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
  lower();
}

void TfrmImportGWEmail::keyPressEvent(QKeyEvent *aEvent)
{
  TFormUtilities::CloseFormOnEscape(aEvent->key(), this);
  QWidget::keyPressEvent(aEvent);
}

void TfrmImportGWEmail::closeEvent(QCloseEvent *aEvent)
{
  fRegRdr->SetFormLeftPosition(x());
  fRegRdr->SetFormTopPosition(y());
  fRegRdr->SetFormWidth(width());
  fRegRdr->SetFormHeight(height());
  if (fImport) {
    fImport->SetView(nullptr);
    if (outlook()) {
      TQVEmailImport *batch = fImport;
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
    for (QWidget *child : frmOppGridEV->findChildren<QWidget *>())
      child->installEventFilter(this);
  } else {
    v->addWidget(new QLabel(tr("The opportunity list is not available."), this), 1);
  }
  auto *buttons = new QHBoxLayout;
  btnOpen = button(tr("&Open"), this, "btnOpen");
  btnOK = button(tr("&OK"), this, "btnOK");
  btnCancel = button(tr("&Cancel"), this, "btnCancel");
  buttons->addWidget(btnOpen);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  v->addLayout(buttons);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(fRegRdr->FormWidth(), fRegRdr->FormHeight());
}

TfrmOPQuickView::~TfrmOPQuickView() = default;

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

int TfrmOPQuickView::OOKey() const
{
  return frmOppGridEV ? frmOppGridEV->OOKey() : -1;
}

bool TfrmOPQuickView::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Enter alone, or a double click, in the grid chooses the row.
  if (aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))) {
      accept();
      return true;
    }
  } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
    accept();
    return true;
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmOPQuickView::done(int aResult)
{
  fRegRdr->SetFormWidth(width());
  fRegRdr->SetFormHeight(height());
  QDialog::done(aResult);
}

// --- Installation --------------------------------------------------------------------

void ShowGWImportWindow(std::unique_ptr<TQVEmailImport> aImport)
{
  auto *window = new TfrmImportGWEmail(std::move(aImport));
  window->Start();
}

bool OpenOLBatchWindow(TQVEmailImport *aBatch)
{
  auto *window = new TfrmImportGWEmail(aBatch);
  window->Start();
  return true;
}

bool ShowOLManualPageWindow(TQVEmailImport *aBatch)
{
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
  if (view.exec() != QDialog::Accepted || view.OOKey() < 0)
    return false;
  aOOKey = view.OOKey();
  return true;
}
