/*
 * Builds the pages of the options widget and wires the controls that react to each other.
 * createPages runs one function per topic, and each makes its pages through addPage, which appends
 * a page to the stacked widget and to fPages and lists it in the tree under the same index. Text
 * fields, check boxes and lists are registered by option code in Edits, Checks and Lists; special
 * controls go into members of their own. tlDesc and pcOptions must exist before the first page is
 * added. The summary page works on fOptions directly as the user clicks.
 */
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

// Appends the page to pcOptions and to fPages together, so position n in one is page n in the
// other; adding to only one of them would shift every later lookup. The returned page already has
// a layout holding the bold title, and callers add their controls below it.
QWidget *TfrmQvwardenOptions::addPage(const QString &aPage, const QString &aSubPage)
{
  auto *page = new QWidget(pcOptions);
  const int index = pcOptions->addWidget(page);
  fPages << qMakePair(aPage, aSubPage);
  QTreeWidgetItem *parent = nullptr;
  for (int i = 0; i < tlDesc->topLevelItemCount(); ++i)
    if (tlDesc->topLevelItem(i)->text(0) == aPage)
      parent = tlDesc->topLevelItem(i);
  // The first page under a caption creates the top-level item, which keeps that page's index. On
  // an empty stack, Collaboration / General gives 0 to both the Collaboration item and its General
  // child; GroupWise then adds a child with 1 and leaves the parent at 0.
  if (!parent) {
    parent = new QTreeWidgetItem(tlDesc, {aPage});
    parent->setData(0, Qt::UserRole, index);
  }
  if (!aSubPage.isEmpty()) {
    auto *child = new QTreeWidgetItem(parent, {aSubPage});
    child->setData(0, Qt::UserRole, index);
  }
  // This has to be a QVBoxLayout, because pageLayout and textRows cast the page's layout to it
  // without a check.
  auto *layout = new QVBoxLayout(page);
  auto *title = new QLabel(aSubPage.isEmpty() ? aPage : aPage + QStringLiteral(" - ") + aSubPage, page);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title);
  return page;
}

// Makes a whole page of text fields, one row per pair of option code and caption. A code may be
// used only once across the pages, because Edits.insert replaces the entry of a code it already
// holds and the earlier field could no longer be found by it.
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

QVBoxLayout *TfrmQvwardenOptions::pageLayout(QWidget *aPage)
{
  return static_cast<QVBoxLayout *>(aPage->layout());
}

// Creates and registers the box but puts it into no layout, because callers place it differently:
// in the page's column, or in a grid cell as on the Primary Tab.
QCheckBox *TfrmQvwardenOptions::addCheck(QWidget *aParent, int aCode, const QString &aCaption)
{
  auto *box = new QCheckBox(aCaption, aParent);
  box->setObjectName(QStringLiteral("cb") + QString::number(aCode));
  Checks.insert(aCode, box);
  return box;
}

void TfrmQvwardenOptions::addList(QWidget *aPage, int aCode, const TQVOptionListEditor::TTexts &aTexts)
{
  auto *editor = new TQVOptionListEditor(aTexts, aPage);
  editor->setObjectName(QStringLiteral("list") + QString::number(aCode));
  Lists.insert(aCode, editor);
  pageLayout(aPage)->addWidget(editor, 1);
}

// The order of these calls fixes the order of the tree and the page indexes, so moving one
// renumbers the pages behind it. Code that needs a certain page should look up its captions in
// fPages, not a number.
void TfrmQvwardenOptions::createPages()
{
  createCollaborationPages();
  createContactPages();
  createSummaryPage();
  createFieldPages();
  createHistoryPages();
  createSecurityPages();
}

void TfrmQvwardenOptions::createCollaborationPages()
{
  // Collaboration
  QWidget *p = addPage(tr("Collaboration"), tr("General"));
  auto *form = new QFormLayout;
  cbCollaboration = new QComboBox(p);
  cbCollaboration->setObjectName(QStringLiteral("cbCollaboration"));
  cbCollaboration->addItems({QStringLiteral("GroupWise"), QStringLiteral("Outlook")});
  form->addRow(tr("Collaboration Client Integration"), cbCollaboration);
  pageLayout(p)->addLayout(form);
  gbEmailDialog = new QGroupBox(tr("Email Dialog"), p);
  auto *eg = new QVBoxLayout(gbEmailDialog);
  rbGWMailDialog = new QRadioButton(tr("Use the Collaboration Client EMail Dialog"), gbEmailDialog);
  rbQVMailDialog = new QRadioButton(tr("Use the Quorvane Mail Dialog"), gbEmailDialog);
  eg->addWidget(rbGWMailDialog);
  eg->addWidget(rbQVMailDialog);
  pageLayout(p)->addWidget(gbEmailDialog);
  QCheckBox *selector = addCheck(p, 3200, tr("Enable group membership selector for Email Import"));
  pageLayout(p)->addWidget(selector);
  pageLayout(p)->addStretch(1);
  // toggled also fires when code sets the box, so that is refused in a secured database just as a
  // click is. fSecured is read at that moment, not when the page is built. setChecked(false)
  // enters this handler again with aOn false, which does nothing, and the box is already clear
  // when the message appears.
  connect(selector, &QCheckBox::toggled, this, [this, selector](bool aOn) {
    if (aOn && fSecured) {
      selector->setChecked(false);
      QVMessageDlg(tr("The group membership selector for GroupWise Email Imports is not ") +
                       tr("available in Quorvane databases where Security has been enabled."),
                   TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    }
  });
  p = addPage(tr("Collaboration"), tr("GroupWise"));
  pageLayout(p)->addStretch(1);
  p = addPage(tr("Collaboration"), tr("Outlook"));
  form = new QFormLayout;
  cbCallbacks = new QComboBox(p);
  cbCallbacks->setObjectName(QStringLiteral("cbCallbacks"));
  cbCallbacks->addItems({QStringLiteral("Tasks"), QStringLiteral("Appointments")});
  form->addRow(tr("Callbacks should be created as"), cbCallbacks);
  pageLayout(p)->addLayout(form);
  pageLayout(p)->addStretch(1);
  // Connected once the pages are complete: adding items to an empty combo box selects the first
  // one and emits currentTextChanged, which would otherwise run collaborationChanged before
  // cbCallbacks and gbEmailDialog exist.
  connect(cbCollaboration, &QComboBox::currentTextChanged, this, &TfrmQvwardenOptions::collaborationChanged);
}

void TfrmQvwardenOptions::createContactPages()
{
  // Contact Add / Edit
  QStringList phoneDefaults, addrDefaults;
  TQVRegRdr::GetCAEDefaultPhoneDescsDefault(phoneDefaults);
  TQVRegRdr::GetCAEDefaultAddrDescsDefault(addrDefaults);
  QWidget *p = addPage(tr("Contact Add / Edit"), tr("Phone"));
  // The texts match the members of TTexts by position: add title and prompt, edit title and
  // prompt, duplicate message, delete question, default question, defaults. The first seven are
  // plain strings, so a swapped pair would still compile and show the wrong text. %1 marks the
  // place for the description's name.
  addList(p, 6100,
       {tr("Phone Description"), tr("Enter a new Phone description"), tr("Phone Description"),
        tr("Edit the Phone description"),
        tr("A phone description called \"%1\" already exists please enter a different description."),
        tr("Do you want to remove the \"%1\" Phone description?"),
        tr("Do you want to restore the default phone descriptions?"), phoneDefaults});
  p = addPage(tr("Contact Add / Edit"), tr("Address"));
  addList(p, 6200,
       {tr("Address Description"), tr("Enter a new Address description"), tr("Address Description"),
        tr("Edit the Address description"),
        tr("A Address description called \"%1\" already exists please enter a different description."),
        tr("Do you want to remove the \"%1\" Address description?"),
        tr("Do you want to restore the default address descriptions?"), addrDefaults});
  p = addPage(tr("Contact Add / Edit"), tr("Opportunities"));
  pageLayout(p)->addWidget(addCheck(p, 6300, tr("Use Opportunity default fields")));
  auto *form = new QFormLayout;
  // Built by hand instead of through textRows, because it needs the password echo mode and shares
  // its page with a check box. It is still registered under its code.
  auto *oppPassword = new QLineEdit(p);
  oppPassword->setObjectName(QStringLiteral("ed6301"));
  oppPassword->setEchoMode(QLineEdit::Password);
  Edits.insert(6301, oppPassword);
  form->addRow(tr("Mass Update Opportunities password"), oppPassword);
  pageLayout(p)->addLayout(form);
  pageLayout(p)->addStretch(1);
}

void TfrmQvwardenOptions::createSummaryPage()
{
  // Contact Summary
  QWidget *p = addPage(tr("Contact Summary"), QString());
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
  // A spin box stops at 99 by default, so the range has to be widened before a height is set.
  seHeight->setRange(0, 2000);
  heightRow->addWidget(seHeight);
  right->addLayout(heightRow);
  row->addLayout(left);
  row->addLayout(mid);
  row->addLayout(right);
  pageLayout(p)->addLayout(row, 1);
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
  // The target row is not checked here: Up on the first row asks for a move from 0 to -1, and Down
  // without a selection asks for -1 to 0. MoveSection has to return false for such pairs.
  auto moveSection = [this](int aDelta) {
    const int r = lbSelectedSections->currentRow();
    if (fOptions.MoveSection(r, r + aDelta)) {
      fillSections();
      // Selects the section at its new place after the refill: row 2 moved up is selected at row
      // 1, so the next click moves the same section again.
      lbSelectedSections->setCurrentRow(r + aDelta);
    }
  };
  connect(upSection, &QPushButton::clicked, this, [moveSection] { moveSection(-1); });
  connect(downSection, &QPushButton::clicked, this, [moveSection] { moveSection(1); });
  // Gets an empty text when nothing is selected, which locks the height field. setValue can
  // trigger the valueChanged handler below; the new item is already current by then, so the height
  // goes back to the section it came from and not to the one just left.
  connect(lbSelectedSections, &QListWidget::currentTextChanged, this, [this](const QString &aText) {
    seHeight->setEnabled(!aText.isEmpty());
    seHeight->setValue(fOptions.SectionHeight(aText));
  });
  connect(seHeight, &QSpinBox::valueChanged, this, [this](int aValue) {
    if (QListWidgetItem *item = lbSelectedSections->currentItem())
      fOptions.SetSectionHeight(item->text(), aValue);
  });
}

void TfrmQvwardenOptions::createFieldPages()
{
  // Field Descriptions
  QWidget *p = addPage(tr("Field Descriptions"), tr("Primary Tab"));
  auto *grid = new QGridLayout;
  // Each entry holds the text field's code, the code of its Show box and the caption. The box's
  // code is the field's plus five, as 2403 and 2408 for Groups, and entry i fills grid row i.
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
    grid->addWidget(addCheck(p, show, tr("Show")), i, 2);
  }
  pageLayout(p)->addLayout(grid);
  pageLayout(p)->addStretch(1);
  p = addPage(tr("Field Descriptions"), tr("Contact"));
  auto *form = new QFormLayout;
  for (const auto &[code, caption] : QList<QPair<int, QString>>{
           {2001, tr("Person")}, {2002, tr("Organization")}, {2003, tr("Sub Organization")}}) {
    auto *edit = new QLineEdit(p);
    edit->setObjectName(QStringLiteral("ed") + QString::number(code));
    Edits.insert(code, edit);
    form->addRow(caption, edit);
  }
  // Not entered in Edits: code 2404 already belongs to the Primary Tab's field, and inserting this
  // one would take its place. The Primary Tab loop has to run first, because the connections below
  // look that field up.
  edOpportunity = new QLineEdit(p);
  edOpportunity->setObjectName(QStringLiteral("edOpportunity"));
  form->addRow(tr("Opportunity"), edOpportunity);
  pageLayout(p)->addLayout(form);
  pageLayout(p)->addStretch(1);
  // The two fields of code 2404 stay in step; the Primary Tab's is saved.
  connect(edOpportunity, &QLineEdit::textEdited, Edits.value(2404), &QLineEdit::setText);
  // textEdited fires for typing but not for setText, so the two fields can update each other
  // without an endless exchange. For the same reason a value set by code reaches only the field it
  // is set in, and code has to set both.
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
}

void TfrmQvwardenOptions::createHistoryPages()
{
  // Contact Labels
  QWidget *p = addPage(tr("Contact Labels"), QString());
  pageLayout(p)->addWidget(addCheck(p, 13001, tr("Enable Contact Field Labels")));
  pageLayout(p)->addStretch(1);

  // History
  p = addPage(tr("History"), tr("General"));
  pageLayout(p)->addWidget(addCheck(p, 8001, tr("Allow anyone to modify the contents of a History Note")));
  pageLayout(p)->addWidget(addCheck(p, 8003, tr("Allow modification of History Note creation date")));
  pageLayout(p)->addStretch(1);
  p = addPage(tr("History"), tr("Notes"));
  // The subject lists have no defaults to restore, so the last two members stay empty. Their
  // messages contain no %1 and therefore do not name the entry.
  addList(p, 8002,
       {tr("History Note Subject"), tr("Enter a History Note Subject"), tr("History Note Subject"),
        tr("Edit the History Note Subject"), tr("That History Note Subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this History Note Subject"), QString(), {}});
  p = addPage(tr("History"), tr("Place / Receive Calls"));
  addList(p, 8004,
       {tr("Place / Receive Call Subject"), tr("Enter a Place / Receive Call Subject"),
        tr("Place / Receive Call Subject"), tr("Edit the Place / Receive Call Subject"),
        tr("That subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this subject"), QString(), {}});

  // Events
  p = addPage(tr("Events"), QString());
  addList(p, 12001,
       {tr("Event Subject"), tr("Enter an Event Subject"), tr("Event Subject"), tr("Edit an Event Subject"),
        tr("That subject already exists, please enter a different subject"),
        tr("Are you sure you want to remove this subject"), QString(), {}});

  // International
  p = addPage(tr("International"), QString());
  pageLayout(p)->addWidget(new QLabel(tr("Modify State Values"), p));
  pageLayout(p)->addWidget(new QLabel(tr("Enter in the description followed by its abbreviation in Parenthesis."), p));
  memState = new QPlainTextEdit(p);
  memState->setObjectName(QStringLiteral("memState"));
  pageLayout(p)->addWidget(memState, 1);
}

void TfrmQvwardenOptions::createSecurityPages()
{
  // Security: what the database holds; the account is never shown.
  QWidget *p = addPage(tr("Security"), QString());
  auto *form = new QFormLayout;
  // These fields are read-only for the user, while code can still set their text. New values come
  // in through the LDAP Setup button below.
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
  // Kept in a member of its own and not in Edits, so a loop over Edits does not come across the
  // password.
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
  pageLayout(p)->addLayout(form);
  auto *setup = new QPushButton(tr("LDAP Setup"), p);
  setup->setObjectName(QStringLiteral("btnLDAPSetup"));
  pageLayout(p)->addWidget(setup, 0, Qt::AlignLeft);
  pageLayout(p)->addStretch(1);
  connect(setup, &QPushButton::clicked, this, [this] {
    if (ShowGetLDAPInfo())
      ReadOwnDirectorySettings();
  });

  // Fax
  p = addPage(tr("Fax"), QString());
  QCheckBox *fax = addCheck(p, 3007, tr("Enable Mass Mailer to send through fax gateway."));
  pageLayout(p)->addWidget(fax);
  form = new QFormLayout;
  auto *faxTemplate = new QLineEdit(p);
  faxTemplate->setObjectName(QStringLiteral("ed3006"));
  Edits.insert(3006, faxTemplate);
  form->addRow(tr("Fax gateway address template"), faxTemplate);
  pageLayout(p)->addLayout(form);
  tlFaxFields = new QTreeWidget(p);
  tlFaxFields->setObjectName(QStringLiteral("tlFaxFields"));
  tlFaxFields->setHeaderLabels({tr("Merge Fields"), tr("Merge Code")});
  pageLayout(p)->addWidget(tlFaxFields, 1);
  auto faxEnabled = [faxTemplate, this](bool aOn) {
    faxTemplate->setEnabled(aOn);
    tlFaxFields->setEnabled(aOn);
  };
  connect(fax, &QCheckBox::toggled, this, faxEnabled);
  // A new check box starts unticked and toggled fires only on a change, so the locked state of the
  // template and the tree has to be set once by hand.
  faxEnabled(false);
  // Puts the merge code of the double-clicked row into the template at the caret; a row without a
  // code is ignored.
  connect(tlFaxFields, &QTreeWidget::itemDoubleClicked, this, [faxTemplate](QTreeWidgetItem *aItem) {
    const QString code = aItem ? aItem->text(TDMUU::fcMergeCode) : QString();
    if (code.isEmpty())
      return;
    // The caret is read before setText, which moves it to the end. With AB in the field, the caret
    // at 1 and the code XY, the text becomes AXYB and the caret goes to 3, just behind the code.
    // Selected text is kept, whereas QLineEdit::insert would replace it.
    QString text = faxTemplate->text();
    const int caret = faxTemplate->cursorPosition();
    text.insert(caret, code);
    faxTemplate->setText(text);
    faxTemplate->deselect();
    faxTemplate->setCursorPosition(caret + code.size());
    faxTemplate->setFocus();
  });
}
