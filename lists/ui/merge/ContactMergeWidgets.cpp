// The merge wizard's widget tree: its pages, buttons and connections.
#include "ContactMerge.h"
#include "internal/ContactMergeRows_p.h"

#include "internal/QVCommaText_p.h"

#include "CU.h"
#include "CustomMsg.h"
#include "QVColumnEdit.h"
#include "QVBusyCursor.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVSecurity.h"
#include "Records.h"
#include "uScrollBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char *const kFinishInstructions =
    "This is the last chance to cancel the merge.  When you click Finish, the histories, events, opportunities and "
    "tickets of the merge contacts will be added to the base contact, together with everything copied on the "
    "previous pages, and the merge contacts will be removed.  This can not be undone.";

// Builds the trees of all the wizard's pages, with one column for each header text. With two or
// more columns, the first takes the width of its contents and the last stretches over the rest; a
// lone column is itself the last one and fills the tree. Root decoration is on because the merge
// trees show nested rows; callers with a flat list turn it off afterwards.
QTreeWidget *makeTree(QWidget *aParent, const QString &aName, const QStringList &aHeaders)
{
  auto *tree = new QTreeWidget(aParent);
  tree->setObjectName(aName);
  tree->setColumnCount(int(aHeaders.size()));
  tree->setHeaderLabels(aHeaders);
  tree->setRootIsDecorated(true);
  // Qt measures one row and takes its height for the others, so an item with a second line of text
  // would be cut off.
  tree->setUniformRowHeights(true);
  tree->header()->setStretchLastSection(true);
  if (aHeaders.size() > 1)
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  return tree;
}

// An edit of a stored text takes what its column takes on the open
// database (aTable null: a shown value, never typed into).
QLineEdit *makeEdit(QWidget *aParent, const QString &aName, const char *aTable, const char *aColumn,
                    const QString &aCaption, bool aReadOnly = false)
{
  // With aTable null, aColumn and aCaption are not looked at, so callers pass null and an empty
  // string for shown values. A read-only edit gets no limit even if a table is named, as nothing
  // is typed into it.
  auto *edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setReadOnly(aReadOnly);
  if (aTable && !aReadOnly)
    QVLimitToColumn(edit, QLatin1String(aTable), QLatin1String(aColumn), aCaption);
  return edit;
}

// The name fields: option codes of their captions, built-in captions and
// the record's accessors.
struct TNameField
{
  // Code and Caption go together to DBWordOr in nameCaption, which makes the caption used both as
  // the form label and as the name given to the column limit.
  int Code;
  const char *Caption;
  const char *Object;
  const char *Column;
  const QString &(TQVContactData::*Get)() const;
  // Called through base() when an edit is finished. The setter must take a const QString reference
  // and return nothing, or its address does not fit the table.
  void (TQVContactData::*Set)(const QString &);
};
// The position in this table is the position in edNames: createNamePage appends the edits in this
// order and connectSignals picks the setter by the same index. Index 3, for example, is Last Name:
// edLastName, the limit of NA_LNAME and SetLastName. It is also the order of the form rows, which
// is why code 2107 may stand before 2106.
const TNameField kNameFields[] = {
    {2101, "Salutation", "edSalutation", "NA_SALUTATION", &TQVContactData::Salutation, &TQVContactData::SetSalutation},
    {2102, "First Name", "edFirstName", "NA_FNAME", &TQVContactData::FirstName, &TQVContactData::SetFirstName},
    {2103, "Middle Name", "edMiddleName", "NA_MNAME", &TQVContactData::MiddleName, &TQVContactData::SetMiddleName},
    {2104, "Last Name", "edLastName", "NA_LNAME", &TQVContactData::LastName, &TQVContactData::SetLastName},
    {2105, "Generational Qualifier", "edGeneration", "NA_GENERATION", &TQVContactData::Generation, &TQVContactData::SetGeneration},
    {2107, "Gender", "edGender", "NA_GENDER", &TQVContactData::Gender, &TQVContactData::SetGender},
    {2106, "Display Name", "edDisplayName", "NA_DISPLAYNAME", &TQVContactData::DisplayName, &TQVContactData::SetDisplayName},
};
constexpr int kDisplayNameField = 6;

QString nameCaption(const TQVRecords &aRecords, const TNameField &aField)
{
  return aRecords.DBWordOr(aField.Code, aField.Caption);
}

// Describes one row of the address or phone form. Object is only the tail of the widget names:
// "Zip" gives edBaseZip, edMergeZip and btnCopyZip on the address page. Column limits the base
// contact's edit alone, since the merge contact's edit beside it is read-only.
struct TEditField
{
  const char *Label;
  const char *Object;
  const char *Column;
};
// The position here becomes the field number handed to writeBaseAddressField and
// CopyMergeAddressField. Postal Code is 3, so moving a row changes what those methods receive as
// 3.
const TEditField kAddressFields[] = {{"Address", "Addr", "AD_ADDR"},       {"City", "City", "AD_CITY"},
                                     {"State", "State", "AD_STATE"},       {"Postal Code", "Zip", "AD_ZIP"},
                                     {"Country", "Country", "AD_COUNTRY"}, {"E-mail", "Email", "AD_EMAIL"},
                                     {"Web Site", "Url", "AD_URL"}};
// Numbered like the address fields, for writeBasePhoneField and CopyMergePhoneField: Country Code
// is 0 and Extension is 3.
const TEditField kPhoneFields[] = {{"Country Code", "CountryCode", "PH_COUNTRYCODE"},
                                   {"Area Code", "AreaCode", "PH_AREACODE"},
                                   {"Phone", "Phone", "PH_PHONE"},
                                   {"Extension", "Ext", "PH_EXTENSION"}};

} // namespace

// ---------------------------------------------------------------------------
// Building

void TfrmContactMerge::createWidgets()
{
  // Builds the pages first and the button row below them. It has to run before connectSignals,
  // which uses the widgets made here, and after fRecords and fPropertyFrameMaker are set, because
  // the pages read captions from the one and the property page calls the other.
  auto *layout = new QVBoxLayout(this);
  pcMerge = new QStackedWidget(this);
  pcMerge->setObjectName(QStringLiteral("pcMerge"));
  // The order of these calls fixes the page numbers in the stack, from 0 for the base contact to 7
  // for the finish page. The pages are created without a parent; addWidget makes the stack their
  // parent, so they are destroyed with it.
  pcMerge->addWidget(createBasePage());
  pcMerge->addWidget(createNamePage());
  pcMerge->addWidget(createAddressPage());
  pcMerge->addWidget(createPhonePage());
  pcMerge->addWidget(createPropertyPage());
  pcMerge->addWidget(createGroupPage());
  pcMerge->addWidget(createMemberPage());
  pcMerge->addWidget(createFinishPage());
  layout->addWidget(pcMerge, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnBack = new QPushButton(tr("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(tr("&Next >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addSpacing(12);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // The stack opens on the first page added, and there is nothing to go back to from there.
  btnBack->setEnabled(false);
}

QWidget *TfrmContactMerge::createBasePage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsBaseContact"));
  auto *layout = new QVBoxLayout(page);
  mmInstructions = new QPlainTextEdit(page);
  mmInstructions->setObjectName(QStringLiteral("mmInstructions"));
  mmInstructions->setReadOnly(true);
  mmInstructions->setMaximumHeight(110);
  mmInstructions->setTabChangesFocus(true);
  layout->addWidget(mmInstructions);
  lblSource = new QLabel(page);
  lblSource->setObjectName(QStringLiteral("lblSource"));
  lblSource->setWordWrap(true);
  // A hidden label takes no room in the layout, so the list moves up until the label is shown.
  lblSource->hide();
  layout->addWidget(lblSource);

  tlContacts = makeTree(page, QStringLiteral("tlContacts"),
                        {tr("Contact ID"), tr("Display Name"), orgCaption(fRecords), tr("Addr"), tr("Phn"), tr("Hist"),
                         tr("Event"), tr("Opps"), tr("Groups"), tr("Members"), tr("Properties"), tr("Total")});
  // The settings from here on replace those of makeTree: this list is flat, and the spare width
  // goes to the display name instead of the last column. Left on, the stretch of the last section
  // would widen Total as well.
  tlContacts->setRootIsDecorated(false);
  tlContacts->header()->setStretchLastSection(false);
  // The call without a column number sets all twelve columns, so it must come before the one for
  // column 1, which it would otherwise overwrite.
  tlContacts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tlContacts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  // With this policy Qt builds the context menu from the actions added to the tree, so a command
  // gets into the menu by being added below, with no menu code of its own.
  tlContacts->setContextMenuPolicy(Qt::ActionsContextMenu);
  actOpenContact = new QAction(tr("&Open Contact"), tlContacts);
  actAddContact = new QAction(tr("&Add Contact"), tlContacts);
  actRemoveContact = new QAction(tr("&Remove Contact"), tlContacts);
  tlContacts->addActions({actOpenContact, actAddContact, actRemoveContact});
  layout->addWidget(tlContacts, 1);
  // The list's commands stand as buttons too: a contact that does not
  // belong in the merge is taken out here, not noticed after Finish.
  auto *commands = new QHBoxLayout;
  // The buttons copy the action's text, with its shortcut letter, but are not tied to the action.
  // Disabling an action leaves its button enabled, so code that changes the state of a command has
  // to set both.
  btnOpenContact = new QPushButton(actOpenContact->text(), page);
  btnOpenContact->setObjectName(QStringLiteral("btnOpenContact"));
  btnAddContact = new QPushButton(actAddContact->text(), page);
  btnAddContact->setObjectName(QStringLiteral("btnAddContact"));
  btnRemoveContact = new QPushButton(actRemoveContact->text(), page);
  btnRemoveContact->setObjectName(QStringLiteral("btnRemoveContact"));
  commands->addWidget(btnOpenContact);
  commands->addWidget(btnAddContact);
  commands->addWidget(btnRemoveContact);
  commands->addStretch(1);
  layout->addLayout(commands);

  auto *row = new QHBoxLayout;
  auto *label = new QLabel(tr("Base Contact:"), page);
  // Shows the chosen base and can't be typed into. The choice itself is made in the list, where
  // activating a row calls ChooseBase with the key stored in column 0.
  edBaseContact = makeEdit(page, QStringLiteral("edBaseContact"), nullptr, nullptr, QString(), true);
  label->setBuddy(edBaseContact);
  row->addWidget(label);
  row->addWidget(edBaseContact, 1);
  layout->addLayout(row);
  return page;
}

QWidget *TfrmContactMerge::createNamePage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsName"));
  auto *layout = new QHBoxLayout(page);
  fNameBox = new TScrollBox(page);
  fNameBox->setObjectName(QStringLiteral("sbBaseName"));
  // The form lives in a widget of its own and enters the scroll box as a single row, so labels and
  // edits scroll together.
  auto *fields = new QWidget;
  auto *form = new QFormLayout(fields);
  for (const TNameField &field : kNameFields) {
    QLineEdit *edit =
        makeEdit(fields, QLatin1String(field.Object), "QV_NAME", field.Column, nameCaption(fRecords, field));
    form->addRow(nameCaption(fRecords, field), edit);
    edNames << edit;
  }
  // Kept out of edNames on purpose of the index rule: connectSignals goes through that list with
  // the index of kNameFields, and an eighth edit would read past the table's seven entries.
  edCompany = makeEdit(fields, QStringLiteral("edCompany"), nullptr, nullptr, QString(), true);
  form->addRow(orgCaption(fRecords), edCompany);
  fNameBox->AddRow(fields);
  layout->addWidget(fNameBox, 1);
  tlMergeName = makeTree(page, QStringLiteral("tlMergeName"), {tr("Field Name"), tr("Contact Name Value")});
  layout->addWidget(tlMergeName, 1);
  return page;
}

QWidget *TfrmContactMerge::createAddressPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsAddress"));
  auto *layout = new QGridLayout(page);
  // The left half of the page belongs to the base contact and can be edited; the right half shows
  // the merge contacts. The grid has the trees in row 0, the fields in row 1 and the hint with its
  // button across row 2.
  tlBaseAddrDesc = makeTree(page, QStringLiteral("tlBaseAddrDesc"), {tr("Base Contact Addresses")});
  tlBaseAddrDesc->setRootIsDecorated(false);
  tlMergeAddrDesc = makeTree(page, QStringLiteral("tlMergeAddrDesc"), {tr("Data Detail"), tr("Data ID")});
  layout->addWidget(tlBaseAddrDesc, 0, 0);
  layout->addWidget(tlMergeAddrDesc, 0, 1);
  auto *baseFields = new QFormLayout;
  auto *mergeFields = new QFormLayout;
  // One pass makes a base edit, a merge edit and a copy button for the same field and appends them
  // to three lists. These must stay equally long and in the same order, because connectSignals
  // uses one index for the base edit and the button.
  for (int i = 0; i < int(std::size(kAddressFields)); ++i) {
    const TEditField &field = kAddressFields[i];
    QLineEdit *baseEdit = makeEdit(page, QStringLiteral("edBase") + QLatin1String(field.Object), "QV_ADDRESS",
                                   field.Column, tr(field.Label));
    baseFields->addRow(tr(field.Label), baseEdit);
    edBaseAddr << baseEdit;
    QLineEdit *mergeEdit =
        makeEdit(page, QStringLiteral("edMerge") + QLatin1String(field.Object), nullptr, nullptr, QString(), true);
    // The window's eventFilter gets the events of this edit before the edit does.
    mergeEdit->installEventFilter(this);
    auto *copy = new QToolButton(page);
    copy->setObjectName(QStringLiteral("btnCopy") + QLatin1String(field.Object));
    copy->setArrowType(Qt::LeftArrow);
    copy->setToolTip(tr("Copy this field to the base contact's address"));
    auto *row = new QHBoxLayout;
    row->addWidget(copy);
    row->addWidget(mergeEdit, 1);
    // The arrow stands to the left of the value it copies, pointing at the base fields. A form row
    // holds one item beside its label, so the button and the edit are joined in a layout first.
    mergeFields->addRow(tr(field.Label), row);
    edMergeAddr << mergeEdit;
    fAddrCopyButtons << copy;
  }
  btnCopyAddress = new QPushButton(tr("Copy to Base as New &Address"), page);
  btnCopyAddress->setObjectName(QStringLiteral("btnCopyAddress"));
  auto *hint = new QLabel(tr("Double-click an address or e-mail address of a merge contact, or select it and click "
                             "Copy to Base as New Address: one whose description the base contact lacks is added "
                             "to it. The arrow buttons copy one field into the base contact's address of the same "
                             "description."),
                          page);
  hint->setWordWrap(true);
  auto *copyRow = new QHBoxLayout;
  copyRow->addWidget(hint, 1);
  copyRow->addWidget(btnCopyAddress, 0, Qt::AlignTop);
  // The numbers are row 2, column 0, one row high and two columns wide. Position comes from these
  // and not from the order of the calls, so this row may be added before the fields above it.
  layout->addLayout(copyRow, 2, 0, 1, 2);
  layout->addLayout(baseFields, 1, 0);
  layout->addLayout(mergeFields, 1, 1);
  return page;
}

// Built in the same way as the address page, with the same grid and the same three parallel lists,
// here edBasePhone, edMergePhone and fPhoneCopyButtons.
QWidget *TfrmContactMerge::createPhonePage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsPhone"));
  auto *layout = new QGridLayout(page);
  tlBasePhoneDesc = makeTree(page, QStringLiteral("tlBasePhoneDesc"), {tr("Base Contact Phones")});
  tlBasePhoneDesc->setRootIsDecorated(false);
  tlMergePhoneDesc = makeTree(page, QStringLiteral("tlMergePhoneDesc"), {tr("Data Detail"), tr("Data ID")});
  layout->addWidget(tlBasePhoneDesc, 0, 0);
  layout->addWidget(tlMergePhoneDesc, 0, 1);
  auto *baseFields = new QFormLayout;
  auto *mergeFields = new QFormLayout;
  for (const TEditField &field : kPhoneFields) {
    QLineEdit *baseEdit =
        makeEdit(page, QStringLiteral("edBasePh") + QLatin1String(field.Object), "QV_PHONE", field.Column,
                 tr(field.Label));
    baseFields->addRow(tr(field.Label), baseEdit);
    edBasePhone << baseEdit;
    QLineEdit *mergeEdit =
        makeEdit(page, QStringLiteral("edMergePh") + QLatin1String(field.Object), nullptr, nullptr, QString(), true);
    mergeEdit->installEventFilter(this);
    auto *copy = new QToolButton(page);
    // The "Ph" keeps object names apart. With the address page's prefix, the button of the field
    // "Phone" would be called btnCopyPhone, the name of the button below that copies a whole
    // phone; so it is btnCopyPhPhone.
    copy->setObjectName(QStringLiteral("btnCopyPh") + QLatin1String(field.Object));
    copy->setArrowType(Qt::LeftArrow);
    copy->setToolTip(tr("Copy this field to the base contact's phone"));
    auto *row = new QHBoxLayout;
    row->addWidget(copy);
    row->addWidget(mergeEdit, 1);
    mergeFields->addRow(tr(field.Label), row);
    edMergePhone << mergeEdit;
    fPhoneCopyButtons << copy;
  }
  btnCopyPhone = new QPushButton(tr("Copy to Base as New &Phone"), page);
  btnCopyPhone->setObjectName(QStringLiteral("btnCopyPhone"));
  auto *hint = new QLabel(tr("Double-click a phone of a merge contact, or select it and click Copy to Base as New "
                             "Phone: one whose description the base contact lacks is added to it. The arrow buttons "
                             "copy one field into the base contact's phone of the same description."),
                          page);
  hint->setWordWrap(true);
  auto *copyRow = new QHBoxLayout;
  copyRow->addWidget(hint, 1);
  copyRow->addWidget(btnCopyPhone, 0, Qt::AlignTop);
  layout->addLayout(copyRow, 2, 0, 1, 2);
  layout->addLayout(baseFields, 1, 0);
  layout->addLayout(mergeFields, 1, 1);
  return page;
}

QWidget *TfrmContactMerge::createPropertyPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsProperty"));
  auto *layout = new QHBoxLayout(page);
  // The host panel is there whether or not a frame is made, so the page keeps its two halves and
  // its place in the stack.
  fPropertyHost = new QWidget(page);
  fPropertyHost->setObjectName(QStringLiteral("pnlBaseProperty"));
  auto *host = new QVBoxLayout(fPropertyHost);
  host->setContentsMargins(0, 0, 0, 0);
  // The maker may be unset and may also give back null. In both cases the left half stays empty,
  // and code that uses fPropertyFrame has to test it first.
  if (fPropertyFrameMaker)
    fPropertyFrame = fPropertyFrameMaker(fPropertyHost);
  if (fPropertyFrame)
    host->addWidget(fPropertyFrame->Widget());
  layout->addWidget(fPropertyHost, 1);
  tlMergePropertyDesc =
      makeTree(page, QStringLiteral("tlMergePropertyDesc"), {tr("Data Detail"), tr("Contact ID / Property Value")});
  layout->addWidget(tlMergePropertyDesc, 1);
  return page;
}

QWidget *TfrmContactMerge::createGroupPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsGroup"));
  auto *layout = new QHBoxLayout(page);
  tlBaseGroupDesc = makeTree(page, QStringLiteral("tlBaseGroupDesc"), {tr("Base Contact Groups")});
  tlBaseGroupDesc->setRootIsDecorated(false);
  layout->addWidget(tlBaseGroupDesc, 1);
  btnCopyAllGroups = new QToolButton(page);
  btnCopyAllGroups->setObjectName(QStringLiteral("btnCopyAllGroups"));
  btnCopyAllGroups->setArrowType(Qt::LeftArrow);
  btnCopyAllGroups->setToolTip(tr("Copy all merge contact group membership to base contact"));
  // Added without a stretch, between two lists that have the same one: the arrow keeps its own
  // width and the lists share the rest evenly.
  layout->addWidget(btnCopyAllGroups);
  tlMergeGroupDesc = makeTree(page, QStringLiteral("tlMergeGroupDesc"), {tr("Data Detail"), tr("Data ID")});
  layout->addWidget(tlMergeGroupDesc, 1);
  return page;
}

// There is no copy button here. A member is copied by activating its row in the merge tree, which
// connectSignals ties to copyMergeMember.
QWidget *TfrmContactMerge::createMemberPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsMember"));
  auto *layout = new QHBoxLayout(page);
  tlBaseMemberDesc = makeTree(page, QStringLiteral("tlBaseMemberDesc"), {tr("Base Contact Members"), tr("Data ID")});
  tlBaseMemberDesc->setRootIsDecorated(false);
  tlMergeMemberDesc = makeTree(page, QStringLiteral("tlMergeMemberDesc"), {tr("Data Detail"), tr("Data ID")});
  layout->addWidget(tlBaseMemberDesc, 1);
  layout->addWidget(tlMergeMemberDesc, 1);
  return page;
}

QWidget *TfrmContactMerge::createFinishPage()
{
  auto *page = new QWidget;
  page->setObjectName(QStringLiteral("tsNonVisual"));
  auto *layout = new QVBoxLayout(page);
  auto *memo = new QPlainTextEdit(page);
  memo->setObjectName(QStringLiteral("mmFinish"));
  memo->setReadOnly(true);
  memo->setTabChangesFocus(true);
  memo->setPlainText(tr(kFinishInstructions));
  memo->setMaximumHeight(80);
  layout->addWidget(memo);
  // The minimum height set below is three lines and four pixels: a font with a line spacing of 16
  // gives 16 * 3 + 4 = 52.
  lblUncopied = new QLabel(page);
  lblUncopied->setObjectName(QStringLiteral("lblUncopied"));
  lblUncopied->setWordWrap(true);
  // Room for the sentence wrapped on a narrow window: the stacked pages
  // do not ask a wrapped label for its height.
  lblUncopied->setMinimumHeight(lblUncopied->fontMetrics().lineSpacing() * 3 + 4);
  layout->addWidget(lblUncopied);
  lbUncopied = new QListWidget(page);
  lbUncopied->setObjectName(QStringLiteral("lbUncopied"));
  layout->addWidget(lbUncopied, 1);
  auto *grid = new QGridLayout;
  auto *taskCaption = new QLabel(tr("Current Task:"), page);
  lblTask = new QLabel(tr("none"), page);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  auto *taskBarCaption = new QLabel(tr("Task Progress:"), page);
  pbTask = new QProgressBar(page);
  pbTask->setObjectName(QStringLiteral("pbTask"));
  auto *overallCaption = new QLabel(tr("Overall Progress:"), page);
  pbOverall = new QProgressBar(page);
  pbOverall->setObjectName(QStringLiteral("pbOverall"));
  grid->addWidget(taskCaption, 0, 0);
  grid->addWidget(lblTask, 0, 1);
  grid->addWidget(taskBarCaption, 1, 0);
  grid->addWidget(pbTask, 1, 1);
  grid->addWidget(overallCaption, 2, 0);
  grid->addWidget(pbOverall, 2, 1);
  layout->addLayout(grid);
  // Captions and bars are collected so that they can be shown or hidden as one set. A widget added
  // to the grid but not to this list would be visible from the start. Being hidden explicitly,
  // they stay so when the page itself comes up.
  fProgressWidgets = {taskCaption, lblTask, taskBarCaption, pbTask, overallCaption, pbOverall};
  for (QWidget *widget : fProgressWidgets)
    widget->hide();
  return page;
}

void TfrmContactMerge::connectSignals()
{
  // Must run once only: a second run would connect everything again, and one click would then call
  // its slot twice.
  connect(btnNext, &QPushButton::clicked, this, &TfrmContactMerge::next);
  connect(btnBack, &QPushButton::clicked, this, &TfrmContactMerge::back);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmContactMerge::cancel);
  // Activation is a double click or Enter, so every copy works by keyboard.
  connect(tlContacts, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem *aItem) { ChooseBase(aItem->data(0, KeyRole).toInt()); });
  // The menu action and the button of a command call the same slot, so both ways do the same work.
  connect(actOpenContact, &QAction::triggered, this, &TfrmContactMerge::OpenContact);
  connect(actAddContact, &QAction::triggered, this, &TfrmContactMerge::AddContact);
  connect(actRemoveContact, &QAction::triggered, this, &TfrmContactMerge::RemoveContact);
  connect(btnOpenContact, &QPushButton::clicked, this, &TfrmContactMerge::OpenContact);
  connect(btnAddContact, &QPushButton::clicked, this, &TfrmContactMerge::AddContact);
  connect(btnRemoveContact, &QPushButton::clicked, this, &TfrmContactMerge::RemoveContact);
  connect(btnCopyAddress, &QPushButton::clicked, this, &TfrmContactMerge::CopyMergeAddress);
  connect(btnCopyPhone, &QPushButton::clicked, this, &TfrmContactMerge::CopyMergePhone);

  // editingFinished comes on Enter or when the edit loses the focus, so the record is written
  // field by field and not at each key. The index is captured by value, since the loop variable is
  // gone by the time the signal arrives.
  for (int i = 0; i < int(edNames.size()); ++i)
    connect(edNames.at(i), &QLineEdit::editingFinished, this, [this, i] {
      // The base is asked for at the moment of the edit, because ChooseBase can change it after
      // the connections are made. While there is none, the text is not stored anywhere.
      if (base())
        (base()->*kNameFields[i].Set)(edNames.at(i)->text());
    });
  connect(tlMergeName, &QTreeWidget::itemActivated, this, &TfrmContactMerge::copyMergeName);

  // Moving to a row, by mouse or arrow keys, is kept apart from activating it: the first runs the
  // show methods, the second copies. A user can thus look through the merge contacts without
  // changing the base.
  connect(tlBaseAddrDesc, &QTreeWidget::currentItemChanged, this, &TfrmContactMerge::showBaseAddress);
  connect(tlMergeAddrDesc, &QTreeWidget::currentItemChanged, this, &TfrmContactMerge::showMergeAddress);
  // The slot is shared with btnCopyAddress, whose click names no row, so it can't rely on being
  // told which item was activated.
  connect(tlMergeAddrDesc, &QTreeWidget::itemActivated, this, &TfrmContactMerge::CopyMergeAddress);
  // Field 3, for example, ties edBaseZip to writeBaseAddressField(3) and btnCopyZip to
  // CopyMergeAddressField(3).
  for (int i = 0; i < int(edBaseAddr.size()); ++i) {
    connect(edBaseAddr.at(i), &QLineEdit::editingFinished, this, [this, i] { writeBaseAddressField(i); });
    connect(fAddrCopyButtons.at(i), &QToolButton::clicked, this, [this, i] { CopyMergeAddressField(i); });
  }

  connect(tlBasePhoneDesc, &QTreeWidget::currentItemChanged, this, &TfrmContactMerge::showBasePhone);
  connect(tlMergePhoneDesc, &QTreeWidget::currentItemChanged, this, &TfrmContactMerge::showMergePhone);
  connect(tlMergePhoneDesc, &QTreeWidget::itemActivated, this, &TfrmContactMerge::CopyMergePhone);
  // The same pairing for phones: index 1 is the area code, written from edBasePhAreaCode and
  // copied by btnCopyPhAreaCode.
  for (int i = 0; i < int(edBasePhone.size()); ++i) {
    connect(edBasePhone.at(i), &QLineEdit::editingFinished, this, [this, i] { writeBasePhoneField(i); });
    connect(fPhoneCopyButtons.at(i), &QToolButton::clicked, this, [this, i] { CopyMergePhoneField(i); });
  }

  connect(tlMergePropertyDesc, &QTreeWidget::itemActivated, this, &TfrmContactMerge::copyMergeProperty);
  // Activating a row goes to copyMergeGroup, while the arrow between the lists goes to
  // CopyAllGroups and needs no current row.
  connect(tlMergeGroupDesc, &QTreeWidget::itemActivated, this, &TfrmContactMerge::copyMergeGroup);
  connect(btnCopyAllGroups, &QToolButton::clicked, this, &TfrmContactMerge::CopyAllGroups);
  connect(tlMergeMemberDesc, &QTreeWidget::itemActivated, this, &TfrmContactMerge::copyMergeMember);
}
