#include "QvwardenOptionsFrame.h"

#include "DMUU.h"
#include "GetLDAPInfo.h"
#include "QVBusyCursor.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVEncrypt.h"
#include "QVPrompts.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "VZLDAPS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

TQvwardenOptionsRegRdr::TQvwardenOptionsRegRdr() : TVZFormRegRdr(QStringLiteral("frmQvwardenOptions"), 0, 0) {}

// ---------------------------------------------------------------------------
// TQVOptionListEditor

TQVOptionListEditor::TQVOptionListEditor(const TTexts &aTexts, QWidget *aParent) : QWidget(aParent), fTexts(aTexts)
{
  auto *layout = new QHBoxLayout(this);
  lbList = new QListWidget(this);
  lbList->setObjectName(QStringLiteral("lbList"));
  lbList->installEventFilter(this);
  layout->addWidget(lbList, 1);
  auto *buttons = new QVBoxLayout;
  auto *add = new QPushButton(tr("&Add"), this);
  fEdit = new QPushButton(tr("&Edit"), this);
  fDelete = new QPushButton(tr("&Delete"), this);
  fUp = new QPushButton(tr("&Up"), this);
  fDown = new QPushButton(tr("Do&wn"), this);
  for (QPushButton *b : {add, fEdit, fDelete, fUp, fDown})
    buttons->addWidget(b);
  if (!fTexts.DefaultQuestion.isEmpty()) {
    auto *def = new QPushButton(tr("De&fault"), this);
    buttons->addWidget(def);
    connect(def, &QPushButton::clicked, this, &TQVOptionListEditor::DefaultClick);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TQVOptionListEditor::AddClick);
  connect(fEdit, &QPushButton::clicked, this, &TQVOptionListEditor::EditClick);
  connect(fDelete, &QPushButton::clicked, this, &TQVOptionListEditor::DeleteClick);
  connect(fUp, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(fDown, &QPushButton::clicked, this, [this] { Move(1); });
  connect(lbList, &QListWidget::currentRowChanged, this, &TQVOptionListEditor::updateButtons);
  updateButtons();
}

QStringList TQVOptionListEditor::Entries() const
{
  QStringList entries;
  for (int i = 0; i < lbList->count(); ++i)
    entries << lbList->item(i)->text();
  return entries;
}

void TQVOptionListEditor::SetEntries(const QStringList &aEntries)
{
  lbList->clear();
  lbList->addItems(aEntries);
  updateButtons();
}

void TQVOptionListEditor::updateButtons()
{
  const bool chosen = lbList->currentRow() >= 0;
  for (QPushButton *b : {fEdit, fDelete, fUp, fDown})
    b->setEnabled(chosen);
}

bool TQVOptionListEditor::duplicate(const QString &aText, int aExceptRow) const
{
  for (int i = 0; i < lbList->count(); ++i)
    if (i != aExceptRow && lbList->item(i)->text().compare(aText, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void TQVOptionListEditor::AddClick()
{
  QString text;
  if (!QVPrompter() || !QVPrompter()->InputQuery(fTexts.AddTitle, fTexts.AddPrompt, text) || text.isEmpty())
    return;
  if (duplicate(text, -1)) {
    QVMessageDlg(fTexts.Duplicate.contains(QLatin1String("%1")) ? fTexts.Duplicate.arg(text) : fTexts.Duplicate,
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  lbList->addItem(text);
  lbList->setCurrentRow(lbList->count() - 1);
}

void TQVOptionListEditor::EditClick()
{
  const int row = lbList->currentRow();
  if (row < 0)
    return;
  QString text = lbList->item(row)->text();
  const QString old = text;
  if (!QVPrompter() || !QVPrompter()->InputQuery(fTexts.EditTitle, fTexts.EditPrompt, text) || text == old ||
      text.isEmpty())
    return;
  if (duplicate(text, row)) {
    QVMessageDlg(fTexts.Duplicate.contains(QLatin1String("%1")) ? fTexts.Duplicate.arg(text) : fTexts.Duplicate,
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  lbList->item(row)->setText(text);
}

void TQVOptionListEditor::DeleteClick()
{
  const int row = lbList->currentRow();
  if (row < 0)
    return;
  const QString q = fTexts.DeleteQuestion.contains(QLatin1String("%1"))
                        ? fTexts.DeleteQuestion.arg(lbList->item(row)->text())
                        : fTexts.DeleteQuestion;
  if (QVMessageDlg(q, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
    delete lbList->takeItem(row);
  updateButtons();
}

void TQVOptionListEditor::DefaultClick()
{
  if (QVMessageDlg(fTexts.DefaultQuestion, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
    SetEntries(fTexts.Defaults);
}

void TQVOptionListEditor::Move(int aDelta)
{
  const int row = lbList->currentRow();
  const int to = row + aDelta;
  if (row < 0 || to < 0 || to >= lbList->count())
    return;
  QListWidgetItem *item = lbList->takeItem(row);
  lbList->insertItem(to, item);
  lbList->setCurrentRow(to);
}

bool TQVOptionListEditor::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == lbList && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EditClick();
      return true;
    case Qt::Key_Insert:
      AddClick();
      return true;
    case Qt::Key_Delete:
      DeleteClick();
      return true;
    case Qt::Key_J:
      if (ctrl && !fTexts.DefaultQuestion.isEmpty()) {
        Move(-1);
        return true;
      }
      break;
    case Qt::Key_K:
      if (ctrl && !fTexts.DefaultQuestion.isEmpty()) {
        Move(1);
        return true;
      }
      break;
    default:
      break;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------
// TfrmQvwardenOptions

TfrmQvwardenOptions::TfrmQvwardenOptions(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmQvwardenOptions"));
  auto *layout = new QVBoxLayout(this);
  auto *splitter = new QSplitter(this);
  tlDesc = new QTreeWidget(splitter);
  tlDesc->setObjectName(QStringLiteral("tlDesc"));
  tlDesc->setHeaderHidden(true);
  pcOptions = new QStackedWidget(splitter);
  pcOptions->setObjectName(QStringLiteral("pcOptions"));
  splitter->addWidget(tlDesc);
  splitter->addWidget(pcOptions);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 600});
  layout->addWidget(splitter, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btnSave = new QPushButton(tr("&Save Options"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  bottom->addWidget(btnSave);
  layout->addLayout(bottom);
  createPages();
  connect(btnSave, &QPushButton::clicked, this, [this] { SaveOptions(); });
  connect(tlDesc, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    if (!aItem)
      return;
    if (aItem->childCount() > 0) {
      aItem->setExpanded(true);
      tlDesc->setCurrentItem(aItem->child(0));
      return;
    }
    const int index = aItem->data(0, Qt::UserRole).toInt();
    pcOptions->setCurrentIndex(index);
    if (fPages.value(index).first == tr("Security"))
      ReadOwnDirectorySettings();
  });
}

TfrmQvwardenOptions::~TfrmQvwardenOptions()
{
  const auto page = fPages.value(pcOptions->currentIndex());
  fReg.SetLastTab(page.first);
  fReg.SetLastSubTab(page.second);
}

QWidget *TfrmQvwardenOptions::addPage(const QString &aPage, const QString &aSubPage)
{
  auto *page = new QWidget(pcOptions);
  const int index = pcOptions->addWidget(page);
  fPages << qMakePair(aPage, aSubPage);
  QTreeWidgetItem *parent = nullptr;
  for (int i = 0; i < tlDesc->topLevelItemCount(); ++i)
    if (tlDesc->topLevelItem(i)->text(0) == aPage)
      parent = tlDesc->topLevelItem(i);
  if (!parent) {
    parent = new QTreeWidgetItem(tlDesc, {aPage});
    parent->setData(0, Qt::UserRole, index);
  }
  if (!aSubPage.isEmpty()) {
    auto *child = new QTreeWidgetItem(parent, {aSubPage});
    child->setData(0, Qt::UserRole, index);
  }
  auto *layout = new QVBoxLayout(page);
  auto *title = new QLabel(aSubPage.isEmpty() ? aPage : aPage + QStringLiteral(" - ") + aSubPage, page);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title);
  return page;
}

QWidget *TfrmQvwardenOptions::textRows(const QString &aPage, const QString &aSubPage,
                                       const QList<QPair<int, QString>> &aRows)
{
  QWidget *page = addPage(aPage, aSubPage);
  auto *form = new QFormLayout;
  for (const auto &[code, caption] : aRows) {
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("ed") + QString::number(code));
    Edits.insert(code, edit);
    form->addRow(caption, edit);
  }
  static_cast<QVBoxLayout *>(page->layout())->addLayout(form);
  static_cast<QVBoxLayout *>(page->layout())->addStretch(1);
  return page;
}

void TfrmQvwardenOptions::createPages()
{
  auto vbox = [](QWidget *aPage) { return static_cast<QVBoxLayout *>(aPage->layout()); };
  auto check = [this](QWidget *aParent, int aCode, const QString &aCaption) {
    auto *box = new QCheckBox(aCaption, aParent);
    box->setObjectName(QStringLiteral("cb") + QString::number(aCode));
    Checks.insert(aCode, box);
    return box;
  };
  auto list = [this](QWidget *aPage, int aCode, const TQVOptionListEditor::TTexts &aTexts) {
    auto *editor = new TQVOptionListEditor(aTexts, aPage);
    editor->setObjectName(QStringLiteral("list") + QString::number(aCode));
    Lists.insert(aCode, editor);
    static_cast<QVBoxLayout *>(aPage->layout())->addWidget(editor, 1);
  };

  // Collaboration
  QWidget *p = addPage(tr("Collaboration"), tr("General"));
  auto *form = new QFormLayout;
  cbCollaboration = new QComboBox(p);
  cbCollaboration->setObjectName(QStringLiteral("cbCollaboration"));
  cbCollaboration->addItems({QStringLiteral("GroupWise"), QStringLiteral("Outlook")});
  form->addRow(tr("Collaboration Client Integration"), cbCollaboration);
  vbox(p)->addLayout(form);
  gbEmailDialog = new QGroupBox(tr("Email Dialog"), p);
  auto *eg = new QVBoxLayout(gbEmailDialog);
  rbGWMailDialog = new QRadioButton(tr("Use the Collaboration Client EMail Dialog"), gbEmailDialog);
  rbQVMailDialog = new QRadioButton(tr("Use the Quorvane Mail Dialog"), gbEmailDialog);
  eg->addWidget(rbGWMailDialog);
  eg->addWidget(rbQVMailDialog);
  vbox(p)->addWidget(gbEmailDialog);
  QCheckBox *selector = check(p, 3200, tr("Enable group membership selector for Email Import"));
  vbox(p)->addWidget(selector);
  vbox(p)->addStretch(1);
  connect(selector, &QCheckBox::toggled, this, [this, selector](bool aOn) {
    if (aOn && fSecured) {
      selector->setChecked(false);
      QVMessageDlg(tr("The group membership selector for GroupWise Email Imports is not ") +
                       tr("available in Quorvane databases where Security has been enabled."),
                   TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    }
  });
  p = addPage(tr("Collaboration"), tr("GroupWise"));
  vbox(p)->addStretch(1);
  p = addPage(tr("Collaboration"), tr("Outlook"));
  form = new QFormLayout;
  cbCallbacks = new QComboBox(p);
  cbCallbacks->setObjectName(QStringLiteral("cbCallbacks"));
  cbCallbacks->addItems({QStringLiteral("Tasks"), QStringLiteral("Appointments")});
  form->addRow(tr("Callbacks should be created as"), cbCallbacks);
  vbox(p)->addLayout(form);
  vbox(p)->addStretch(1);
  connect(cbCollaboration, &QComboBox::currentTextChanged, this, &TfrmQvwardenOptions::collaborationChanged);

  // Contact Add / Edit
  QStringList phoneDefaults, addrDefaults;
  TQVRegRdr::GetCAEDefaultPhoneDescsDefault(phoneDefaults);
  TQVRegRdr::GetCAEDefaultAddrDescsDefault(addrDefaults);
  p = addPage(tr("Contact Add / Edit"), tr("Phone"));
  list(p, 6100,
       {tr("Phone Description"), tr("Enter a new Phone description"), tr("Phone Description"),
        tr("Edit the Phone description"),
        tr("A phone description called \"%1\" already exists please enter a different description."),
        tr("Do you want to remove the \"%1\" Phone description?"),
        tr("Do you want to restore the default phone descriptions?"), phoneDefaults});
  p = addPage(tr("Contact Add / Edit"), tr("Address"));
  list(p, 6200,
       {tr("Address Description"), tr("Enter a new Address description"), tr("Address Description"),
        tr("Edit the Address description"),
        tr("A Address description called \"%1\" already exists please enter a different description."),
        tr("Do you want to remove the \"%1\" Address description?"),
        tr("Do you want to restore the default address descriptions?"), addrDefaults});
  p = addPage(tr("Contact Add / Edit"), tr("Opportunities"));
  vbox(p)->addWidget(check(p, 6300, tr("Use Opportunity default fields")));
  form = new QFormLayout;
  auto *oppPassword = new QLineEdit(p);
  oppPassword->setObjectName(QStringLiteral("ed6301"));
  oppPassword->setEchoMode(QLineEdit::Password);
  Edits.insert(6301, oppPassword);
  form->addRow(tr("Mass Update Opportunities password"), oppPassword);
  vbox(p)->addLayout(form);
  vbox(p)->addStretch(1);

  // Contact Summary
  p = addPage(tr("Contact Summary"), QString());
  auto *row = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->addWidget(new QLabel(tr("Available Sections"), p));
  lbAvailableSections = new QListWidget(p);
  lbAvailableSections->setObjectName(QStringLiteral("lbAvailableSections"));
  left->addWidget(lbAvailableSections);
  auto *mid = new QVBoxLayout;
  auto *addSection = new QPushButton(tr("&Add >"), p);
  auto *removeSection = new QPushButton(tr("< &Remove"), p);
  auto *upSection = new QPushButton(tr("&Up"), p);
  auto *downSection = new QPushButton(tr("Do&wn"), p);
  for (QPushButton *b : {addSection, removeSection, upSection, downSection})
    mid->addWidget(b);
  mid->addStretch(1);
  auto *right = new QVBoxLayout;
  right->addWidget(new QLabel(tr("Selected Sections"), p));
  lbSelectedSections = new QListWidget(p);
  lbSelectedSections->setObjectName(QStringLiteral("lbSelectedSections"));
  right->addWidget(lbSelectedSections);
  auto *heightRow = new QHBoxLayout;
  heightRow->addWidget(new QLabel(tr("Height (pixels)"), p));
  seHeight = new QSpinBox(p);
  seHeight->setObjectName(QStringLiteral("seHeight"));
  seHeight->setRange(0, 2000);
  heightRow->addWidget(seHeight);
  right->addLayout(heightRow);
  row->addLayout(left);
  row->addLayout(mid);
  row->addLayout(right);
  vbox(p)->addLayout(row, 1);
  auto addChosen = [this] {
    if (QListWidgetItem *item = lbAvailableSections->currentItem(); item && fOptions.AddSection(item->text()))
      fillSections();
  };
  auto removeChosen = [this] {
    if (QListWidgetItem *item = lbSelectedSections->currentItem(); item && fOptions.RemoveSection(item->text()))
      fillSections();
  };
  connect(addSection, &QPushButton::clicked, this, addChosen);
  connect(lbAvailableSections, &QListWidget::itemDoubleClicked, this, addChosen);
  connect(removeSection, &QPushButton::clicked, this, removeChosen);
  connect(lbSelectedSections, &QListWidget::itemDoubleClicked, this, removeChosen);
  auto moveSection = [this](int aDelta) {
    const int r = lbSelectedSections->currentRow();
    if (fOptions.MoveSection(r, r + aDelta)) {
      fillSections();
      lbSelectedSections->setCurrentRow(r + aDelta);
    }
  };
  connect(upSection, &QPushButton::clicked, this, [moveSection] { moveSection(-1); });
  connect(downSection, &QPushButton::clicked, this, [moveSection] { moveSection(1); });
  connect(lbSelectedSections, &QListWidget::currentTextChanged, this, [this](const QString &aText) {
    seHeight->setEnabled(!aText.isEmpty());
    seHeight->setValue(fOptions.SectionHeight(aText));
  });
  connect(seHeight, &QSpinBox::valueChanged, this, [this](int aValue) {
    if (QListWidgetItem *item = lbSelectedSections->currentItem())
      fOptions.SetSectionHeight(item->text(), aValue);
  });

  // Field Descriptions
  p = addPage(tr("Field Descriptions"), tr("Primary Tab"));
  auto *grid = new QGridLayout;
  const QList<std::tuple<int, int, QString>> primary = {{2401, 2406, tr("Contacts")},
                                                        {2402, 2407, tr("Default Group / Filters")},
                                                        {2403, 2408, tr("Groups")},
                                                        {2404, 2409, tr("Opportunities")},
                                                        {2405, 2410, tr("Call Lists")}};
  for (int i = 0; i < primary.size(); ++i) {
    const auto &[code, show, caption] = primary.at(i);
    auto *edit = new QLineEdit(p);
    edit->setObjectName(QStringLiteral("ed") + QString::number(code));
    Edits.insert(code, edit);
    grid->addWidget(new QLabel(caption, p), i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(check(p, show, tr("Show")), i, 2);
  }
  vbox(p)->addLayout(grid);
  vbox(p)->addStretch(1);
  p = addPage(tr("Field Descriptions"), tr("Contact"));
  form = new QFormLayout;
  for (const auto &[code, caption] : QList<QPair<int, QString>>{
           {2001, tr("Person")}, {2002, tr("Organization")}, {2003, tr("Sub Organization")}}) {
    auto *edit = new QLineEdit(p);
    edit->setObjectName(QStringLiteral("ed") + QString::number(code));
    Edits.insert(code, edit);
    form->addRow(caption, edit);
  }
  edOpportunity = new QLineEdit(p);
  edOpportunity->setObjectName(QStringLiteral("edOpportunity"));
  form->addRow(tr("Opportunity"), edOpportunity);
  vbox(p)->addLayout(form);
  vbox(p)->addStretch(1);
  // The two fields of code 2404 stay in step; the Primary Tab's is saved.
  connect(edOpportunity, &QLineEdit::textEdited, Edits.value(2404), &QLineEdit::setText);
  connect(Edits.value(2404), &QLineEdit::textEdited, edOpportunity, &QLineEdit::setText);
  textRows(tr("Field Descriptions"), tr("Name"),
           {{2101, tr("Salutation")}, {2102, tr("First Name")}, {2103, tr("Middle Name")}, {2104, tr("Last Name")},
            {2105, tr("Generational Qualifier")}, {2106, tr("Display Name")}, {2107, tr("Gender")},
            {2108, tr("Title")}});
  textRows(tr("Field Descriptions"), tr("Phone"),
           {{2201, tr("Country Code")}, {2202, tr("Area Code")}, {2203, tr("Phone")}, {2204, tr("Extension")}});
  textRows(tr("Field Descriptions"), tr("Address"),
           {{2301, tr("Address")}, {2302, tr("City")}, {2303, tr("State")}, {2304, tr("Postal Code")},
            {2305, tr("Country")}, {2306, tr("Email")}, {2307, tr("Web Site")}});

  // Contact Labels
  p = addPage(tr("Contact Labels"), QString());
  vbox(p)->addWidget(check(p, 13001, tr("Enable Contact Field Labels")));
  vbox(p)->addStretch(1);

  // History
  p = addPage(tr("History"), tr("General"));
  vbox(p)->addWidget(check(p, 8001, tr("Allow anyone to modify the contents of a History Note")));
  vbox(p)->addWidget(check(p, 8003, tr("Allow modification of History Note creation date")));
  vbox(p)->addStretch(1);
  p = addPage(tr("History"), tr("Notes"));
  list(p, 8002,
       {tr("History Note Subject"), tr("Enter a History Note Subject"), tr("History Note Subject"),
        tr("Edit the History Note Subject"), tr("That History Note Subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this History Note Subject"), QString(), {}});
  p = addPage(tr("History"), tr("Place / Receive Calls"));
  list(p, 8004,
       {tr("Place / Receive Call Subject"), tr("Enter a Place / Receive Call Subject"),
        tr("Place / Receive Call Subject"), tr("Edit the Place / Receive Call Subject"),
        tr("That subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this subject"), QString(), {}});

  // Events
  p = addPage(tr("Events"), QString());
  list(p, 12001,
       {tr("Event Subject"), tr("Enter an Event Subject"), tr("Event Subject"), tr("Edit an Event Subject"),
        tr("That subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this subject"), QString(), {}});

  // International
  p = addPage(tr("International"), QString());
  vbox(p)->addWidget(new QLabel(tr("Modify State Values"), p));
  vbox(p)->addWidget(new QLabel(tr("Enter in the description followed by its abbreviation in Parenthesis."), p));
  memState = new QPlainTextEdit(p);
  memState->setObjectName(QStringLiteral("memState"));
  vbox(p)->addWidget(memState, 1);

  // Security: what the database holds; the account is never shown.
  p = addPage(tr("Security"), QString());
  form = new QFormLayout;
  for (const auto &[code, caption] : QList<QPair<int, QString>>{{11003, tr("LDAP Server Type:")},
                                                                 {11001, tr("Directory Server Name or IP Address:")},
                                                                 {11002, tr("LDAP Server Port Number:")},
                                                                 {11004, tr("LDAP Username")}}) {
    auto *edit = new QLineEdit(p);
    edit->setObjectName(QStringLiteral("ed") + QString::number(code));
    edit->setReadOnly(true);
    Edits.insert(code, edit);
    form->addRow(caption, edit);
  }
  medLDAPPassword = new QLineEdit(p);
  medLDAPPassword->setObjectName(QStringLiteral("medLDAPPassword"));
  medLDAPPassword->setReadOnly(true);
  medLDAPPassword->setEchoMode(QLineEdit::Password);
  form->addRow(tr("LDAP Password"), medLDAPPassword);
  auto *base = new QLineEdit(p);
  base->setObjectName(QStringLiteral("ed11006"));
  base->setReadOnly(true);
  Edits.insert(11006, base);
  form->addRow(tr("LDAP Base Search Context"), base);
  vbox(p)->addLayout(form);
  auto *setup = new QPushButton(tr("LDAP Setup"), p);
  setup->setObjectName(QStringLiteral("btnLDAPSetup"));
  vbox(p)->addWidget(setup, 0, Qt::AlignLeft);
  vbox(p)->addStretch(1);
  connect(setup, &QPushButton::clicked, this, [this] {
    if (ShowGetLDAPInfo())
      ReadOwnDirectorySettings();
  });

  // Fax
  p = addPage(tr("Fax"), QString());
  QCheckBox *fax = check(p, 3007, tr("Enable Mass Mailer to send through fax gateway."));
  vbox(p)->addWidget(fax);
  form = new QFormLayout;
  auto *faxTemplate = new QLineEdit(p);
  faxTemplate->setObjectName(QStringLiteral("ed3006"));
  Edits.insert(3006, faxTemplate);
  form->addRow(tr("Fax gateway address template"), faxTemplate);
  vbox(p)->addLayout(form);
  tlFaxFields = new QTreeWidget(p);
  tlFaxFields->setObjectName(QStringLiteral("tlFaxFields"));
  tlFaxFields->setHeaderLabels({tr("Merge Fields"), tr("Merge Code")});
  vbox(p)->addWidget(tlFaxFields, 1);
  auto faxEnabled = [faxTemplate, this](bool aOn) {
    faxTemplate->setEnabled(aOn);
    tlFaxFields->setEnabled(aOn);
  };
  connect(fax, &QCheckBox::toggled, this, faxEnabled);
  faxEnabled(false);
  connect(tlFaxFields, &QTreeWidget::itemDoubleClicked, this, [faxTemplate](QTreeWidgetItem *aItem) {
    const QString code = aItem ? aItem->text(TDMUU::fcMergeCode) : QString();
    if (code.isEmpty())
      return;
    QString text = faxTemplate->text();
    const int caret = faxTemplate->cursorPosition();
    text.insert(caret, code);
    faxTemplate->setText(text);
    faxTemplate->deselect();
    faxTemplate->setCursorPosition(caret + code.size());
    faxTemplate->setFocus();
  });
}

void TfrmQvwardenOptions::collaborationChanged()
{
  const bool outlook = cbCollaboration->currentText() == QLatin1String("Outlook");
  if (outlook) {
    cbCallbacks->setEnabled(true);
    gbEmailDialog->hide();
  } else {
    cbCallbacks->setCurrentText(QStringLiteral("Appointments"));
    cbCallbacks->setEnabled(false);
    gbEmailDialog->show();
  }
}

void TfrmQvwardenOptions::InitFrame(TQVDBDataFiller *aDataFiller, bool aGroupWiseMode)
{
  fDataFiller = aDataFiller;
  fOptions.SetDataFiller(aDataFiller);
  fSecured = aDataFiller && aDataFiller->DBConnection() && aDataFiller->DBConnection()->Security();
  LoadOptions();
  gbEmailDialog->setVisible(aGroupWiseMode && cbCollaboration->currentText() != QLatin1String("Outlook"));
  if (!ShowPage(fReg.LastTab(), fReg.LastSubTab()))
    tlDesc->setCurrentItem(tlDesc->topLevelItem(0));
}

bool TfrmQvwardenOptions::ShowPage(const QString &aPage, const QString &aSubPage)
{
  for (int i = 0; i < fPages.size(); ++i)
    if (fPages.at(i).first == aPage && (aSubPage.isEmpty() || fPages.at(i).second == aSubPage)) {
      for (QTreeWidgetItemIterator it(tlDesc); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toInt() == i) {
          tlDesc->setCurrentItem(*it);
          return true;
        }
    }
  return false;
}

void TfrmQvwardenOptions::LoadOptions()
{
  fOptions.LoadOptions();
  fLDAPUsername.clear();
  fLDAPPassword.clear();
  for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
    it.value()->setText(fOptions.Value(it.key()));
  edOpportunity->setText(fOptions.Value(2404));
  for (auto it = Checks.cbegin(); it != Checks.cend(); ++it)
    it.value()->setChecked(fOptions.BooleanValue(it.key()));
  cbCollaboration->setCurrentText(fOptions.Value(3004) == QLatin1String("Outlook") ? QStringLiteral("Outlook")
                                                                                   : QStringLiteral("GroupWise"));
  rbGWMailDialog->setAutoExclusive(false);
  rbQVMailDialog->setAutoExclusive(false);
  rbGWMailDialog->setChecked(fOptions.BooleanValue(3001));
  rbQVMailDialog->setChecked(fOptions.BooleanValue(3002));
  rbGWMailDialog->setAutoExclusive(true);
  rbQVMailDialog->setAutoExclusive(true);
  cbCallbacks->setCurrentText(fOptions.Value(3005));
  collaborationChanged();
  for (auto it = Lists.cbegin(); it != Lists.cend(); ++it)
    it.value()->SetEntries(fOptions.List(it.key()));
  memState->setPlainText(fOptions.List(9001).join(QLatin1Char('\n')));
  medLDAPPassword->setText(fOptions.DirectoryPassword());
  fillSections();
  fillFaxFields();
}

void TfrmQvwardenOptions::fillSections()
{
  lbAvailableSections->clear();
  lbAvailableSections->addItems(fOptions.AvailableSections());
  lbSelectedSections->clear();
  lbSelectedSections->addItems(fOptions.SelectedSections());
  seHeight->setEnabled(false);
}

namespace {

// The catalogue's nodes under aParent, display text and code.
void copyFields(const QStandardItemModel &aModel, const QModelIndex &aParent, QTreeWidget *aTree,
                QTreeWidgetItem *aItem)
{
  for (int r = 0; r < aModel.rowCount(aParent); ++r) {
    const QModelIndex text = aModel.index(r, TDMUU::fcDisplayText, aParent);
    const QStringList columns{text.data().toString(),
                              aModel.index(r, TDMUU::fcMergeCode, aParent).data().toString()};
    auto *item = aItem ? new QTreeWidgetItem(aItem, columns) : new QTreeWidgetItem(aTree, columns);
    copyFields(aModel, text, aTree, item);
  }
}

} // namespace

void TfrmQvwardenOptions::fillFaxFields()
{
  // The fax pattern is merged by the mass mailer, so it offers the
  // mailer's catalogue.
  tlFaxFields->clear();
  QStandardItemModel catalogue;
  TDMUU::FillFieldList(fDataFiller, &catalogue);
  copyFields(catalogue, QModelIndex(), tlFaxFields, nullptr);
  tlFaxFields->expandAll();
  tlFaxFields->resizeColumnToContents(0);
}

void TfrmQvwardenOptions::ReadOwnDirectorySettings()
{
  TLDAPSettings settings;
  TLDAPSettingsStore &store = LDAPSettingsStore();
  if (!store.LoadLDAPSettings(settings))
    return;
  Edits.value(11003)->setText(settings.LDAPType);
  Edits.value(11001)->setText(settings.LDAPServer);
  Edits.value(11002)->setText(QString::number(settings.LDAPPort));
  Edits.value(11006)->setText(settings.LDAPBase);
  // The store hands the settings over decoded.
  const QString password = settings.LDAPPassword;
  if (settings.LDAPUsername.isEmpty() ||
      (settings.LDAPUsername == fOptions.DirectoryUsername() && fLDAPUsername.isEmpty()))
    return;
  // The search account every program of this database logs in with: an
  // administrator's own login must not become it by accident.
  if (QVMessageDlg(tr("Your directory settings name the account \"%1\".  Every user of this database would search "
                      "the directory with this account and its password.  Store it as the search account of the "
                      "database?")
                       .arg(settings.LDAPUsername),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  fLDAPUsername = settings.LDAPUsername;
  fLDAPPassword = password;
  Edits.value(11004)->setText(fLDAPUsername);
  medLDAPPassword->setText(fLDAPPassword);
}

void TfrmQvwardenOptions::takeControls()
{
  for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
    if (it.key() != 11004)
      fOptions.SetValue(it.key(), it.value()->text());
  for (auto it = Checks.cbegin(); it != Checks.cend(); ++it)
    fOptions.SetBooleanValue(it.key(), it.value()->isChecked());
  fOptions.SetValue(3004, cbCollaboration->currentText());
  fOptions.SetBooleanValue(3001, rbGWMailDialog->isChecked());
  fOptions.SetBooleanValue(3002, rbQVMailDialog->isChecked());
  fOptions.SetValue(3005, cbCallbacks->currentText());
  for (auto it = Lists.cbegin(); it != Lists.cend(); ++it)
    fOptions.SetList(it.key(), it.value()->Entries());
  QStringList states = memState->toPlainText().split(QLatin1Char('\n'));
  while (!states.isEmpty() && states.last().trimmed().isEmpty())
    states.removeLast();
  fOptions.SetList(9001, states);
  if (!fLDAPUsername.isEmpty())
    fOptions.SetDirectoryAccount(fLDAPUsername, fLDAPPassword, true);
}

bool TfrmQvwardenOptions::SaveOptions()
{
  takeControls();
  bool saved;
  {
    TQVBusyCursor busy;
    saved = fOptions.SaveOptions();
  }
  if (!saved) {
    QVMessageDlg(tr("The options were not saved; the database was left as it was.") + QStringLiteral("\n\n") +
                     fOptions.LastError(),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fLDAPUsername.clear();
  fLDAPPassword.clear();
  QVMessageDlg(tr("Options have been saved successfully."), TQVMsgDlgType::mtInformation, {mrOk});
  return true;
}

void TfrmQvwardenOptions::EnableComponents()
{
  tlDesc->setEnabled(true);
  pcOptions->setEnabled(true);
  btnSave->setEnabled(true);
  tlDesc->show();
  pcOptions->show();
}

void TfrmQvwardenOptions::DisableComponents()
{
  tlDesc->setEnabled(false);
  pcOptions->setEnabled(false);
  btnSave->setEnabled(false);
  tlDesc->hide();
  pcOptions->hide();
}
