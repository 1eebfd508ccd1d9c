/*
 * Builds the wizard's pages and wires their controls to the handlers. Each maker stores its inputs
 * in the dialog's members and returns a page without a parent, which the caller has to place in a
 * container. The makers must run before any method that touches those members. Button ids carry
 * meaning: they are the positions of the captions, and the settings and collision rules read them
 * back as enum values. Starting values are mostly set before signals are connected, so that
 * building a page does not set off its handlers.
 */
#include "ImportMain.h"

#include "BrowseFolder.h"
#include "FormGeometry.h"
#include "GetDBConnInfoFrame.h"
#include "GroupPickers.h"
#include "GW.h"
#include "HelpRouter.h"
#include "ImportActDb.h"
#include "ImportGoldMineDb.h"
#include "ImportHistoryXml.h"
#include "ImportMainRegRdr.h"
#include "ImportOutlookDb.h"
#include "ImportProgressbar.h"
#include "ImportTableSource.h"
#include "OL.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVLogs.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// The order is that of the second index of cbPrimary, which fillPrimaries() also follows when it
// sets the presets. The captions stay plain literals here and go through tr() when the page is
// built.
const char *const kPrimaryCaptions[] = {"Primary Mailing Address", "Primary Email", "Primary Phone", "Primary Fax"};

} // namespace

QWidget *TfrmImportMain::makeSourcePage()
{
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  cbSourceType = new QComboBox(page);
  cbSourceType->addItems(TQVImportFlow::SourceTypes());
  form->addRow(tr("Source &Type"), cbSourceType);
  auto *pathRow = new QHBoxLayout;
  edPath = new QLineEdit(page);
  btnBrowse = new QPushButton(tr("B&rowse..."), page);
  pathRow->addWidget(edPath, 1);
  pathRow->addWidget(btnBrowse);
  // A label of its own, so that its access key moves to the path field.
  auto *lblPath = new QLabel(tr("&Path"), page);
  // Set by hand because the row's field is a layout: addRow() makes a buddy for a widget field,
  // not for a layout.
  lblPath->setBuddy(edPath);
  form->addRow(lblPath, pathRow);
  lblUserName = new QLabel(tr("&User Name"), page);
  edUserName = new QLineEdit(page);
  lblUserName->setBuddy(edUserName);
  form->addRow(lblUserName, edUserName);
  lblPassword = new QLabel(tr("Pass&word"), page);
  edPassword = new QLineEdit(page);
  edPassword->setEchoMode(QLineEdit::Password);
  lblPassword->setBuddy(edPassword);
  form->addRow(lblPassword, edPassword);
  cbIncludeHistory = new QCheckBox(tr("Include History? (will cause import to run slower)"), page);
  form->addRow(cbIncludeHistory);
  // Connected after addItems(), which makes the first entry current and would otherwise call
  // sourceTypeChanged() while the page is still being built.
  connect(cbSourceType, &QComboBox::currentTextChanged, this, &TfrmImportMain::sourceTypeChanged);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmImportMain::browse);
  // A double click on the path field browses as the button does.
  edPath->installEventFilter(this);
  return page;
}

QWidget *TfrmImportMain::makeTextPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *boxes = new QHBoxLayout;
  // A choice group with an "other" field: typing into the field chooses
  // its button.
  const auto choices = [page, boxes](const QString &aTitle, const QStringList &aCaptions, QButtonGroup *&aGroup,
                                     QLineEdit *&aOther) {
    auto *box = new QGroupBox(aTitle, page);
    auto *grid = new QGridLayout(box);
    // The group and the field are reference parameters, so these assignments fill the dialog's own
    // members.
    aGroup = new QButtonGroup(box);
    for (int i = 0; i < aCaptions.size(); ++i) {
      auto *b = new QRadioButton(aCaptions.at(i), box);
      // The id is the caption's position, so "&Comma", second in its list, gets 1. Inserting or
      // moving a caption shifts the ids against the enum that textSettings() fills from
      // checkedId().
      aGroup->addButton(b, i);
      grid->addWidget(b, i, 0);
    }
    aOther = new QLineEdit(box);
    aOther->setMaximumWidth(80);
    // The field sits beside the last button: row 4 for the five delimiters, row 2 for the three
    // qualifiers. The caption list must therefore end with the "other" choice.
    grid->addWidget(aOther, int(aCaptions.size()) - 1, 1);
    // The empty third column takes the spare width, which keeps the field next to its button.
    grid->setColumnStretch(2, 1);
    QAbstractButton *other = aGroup->button(int(aCaptions.size()) - 1);
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // leaves the chosen button alone.
    QObject::connect(aOther, &QLineEdit::textEdited, other, [other] { other->setChecked(true); });
    boxes->addWidget(box);
  };
  // In the order of TQVTextSettings::TDelimiter and TQualifier.
  choices(tr("Select Delimiter"), {tr("&Space"), tr("&Comma"), tr("S&emicolon"), tr("&Tab"), tr("&Other Delimiter")},
          rgDelimiter, edOtherDelimiter);
  choices(tr("Text Qualifier"), {tr("Si&ngle Quote ( ' )"), tr("&Double Quote ( \" )"), tr("Other &Qualifier")},
          rgQualifier, edOtherQualifier);
  // Exclusive groups keep one button checked once one has been, so with these defaults checkedId()
  // does not return -1.
  rgDelimiter->button(TQVTextSettings::tdComma)->setChecked(true);
  rgQualifier->button(TQVTextSettings::tqDoubleQuote)->setChecked(true);
  layout->addLayout(boxes);
  cbFirstLine = new QCheckBox(tr("&Import first line of file"), page);
  layout->addWidget(cbFirstLine);
  auto *lineBox = new QGroupBox(tr("First Line of File"), page);
  auto *lineLayout = new QVBoxLayout(lineBox);
  lblFirstLine = new QLabel(lineBox);
  lblFirstLine->setWordWrap(true);
  lblFirstLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Plain text shows the file's line as it is. With the automatic format, a line holding something
  // like <b>Name</b> would be rendered as markup.
  lblFirstLine->setTextFormat(Qt::PlainText);
  lineLayout->addWidget(lblFirstLine);
  layout->addWidget(lineBox);
  layout->addStretch();
  return page;
}

// Collects the page's choices without checking them. The two "other" texts are copied whichever
// button is chosen, so the ids have to be consulted to know whether they count. The first-line box
// is not part of the result.
TQVTextSettings TfrmImportMain::textSettings() const
{
  TQVTextSettings t;
  t.Delimiter = rgDelimiter->checkedId();
  t.OtherDelimiter = edOtherDelimiter->text();
  t.Qualifier = rgQualifier->checkedId();
  t.OtherQualifier = edOtherQualifier->text();
  return t;
}

// The list starts empty: openSource() fills it from the opened source and openTable() reads the
// selected row.
QWidget *TfrmImportMain::makeTablePage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("The source holds more than one table. Choose the table to import:"), page));
  lbTables = new QListWidget(page);
  layout->addWidget(lbTables);
  return page;
}

QWidget *TfrmImportMain::makeDestinationPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *option = new QGroupBox(tr("Database Selection Option"), page);
  auto *optionLayout = new QVBoxLayout(option);
  // The shared parent makes the two buttons exclusive. Neither is checked here, and until one is
  // toggled the list box shows and the connection box stays hidden.
  rbFromList = new QRadioButton(tr("Select database from list of previously connected databases"), option);
  rbDirect = new QRadioButton(tr("Enter the database connection information directly"), option);
  optionLayout->addWidget(rbFromList);
  optionLayout->addWidget(rbDirect);
  layout->addWidget(option);
  auto *listBox = new QGroupBox(tr("Database List"), page);
  auto *listLayout = new QVBoxLayout(listBox);
  lbDatabases = new QListWidget(listBox);
  listLayout->addWidget(lbDatabases);
  layout->addWidget(listBox, 1);
  auto *connBox = new QGroupBox(tr("Database Connection Information"), page);
  auto *connLayout = new QVBoxLayout(connBox);
  frmConnInfo = new TfrmGetDBConnInfoFrame(connBox);
  frmConnInfo->SetDisplayMode(cidm_Open);
  connLayout->addWidget(frmConnInfo);
  layout->addWidget(connBox, 1);
  connBox->hide();
  // Captures the two boxes as pointers by value, since the lambda outlives this method; the page
  // owns the boxes.
  const auto arrange = [listBox, connBox, this] {
    listBox->setVisible(rbFromList->isChecked());
    connBox->setVisible(rbDirect->isChecked());
  };
  // A switch toggles both buttons and so runs arrange twice. It reads both states afresh each
  // time, so the last call leaves exactly one box showing.
  connect(rbFromList, &QRadioButton::toggled, this, arrange);
  connect(rbDirect, &QRadioButton::toggled, this, arrange);
  return page;
}

QWidget *TfrmImportMain::makeGroupPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("Imported contacts may join a group. Leave the field empty to import without a "
                                  "group."),
                               page));
  auto *row = new QHBoxLayout;
  edGroup = new QLineEdit(page);
  btnSelectGroup = new QPushButton(tr("&Select Group"), page);
  row->addWidget(edGroup, 1);
  row->addWidget(btnSelectGroup);
  layout->addLayout(row);
  layout->addStretch();
  connect(btnSelectGroup, &QPushButton::clicked, this, [this] {
    // The picker needs a place for the key, but just the name is kept. A picked group thus ends up
    // the same as one typed into the field. If the picker returns false, the field keeps its text.
    int key = -1;
    QString name;
    if (SelectGroupWithName(tr("Please select a group"), key, name))
      edGroup->setText(name);
  });
  return page;
}

QWidget *TfrmImportMain::makeLinkPage()
{
  auto *page = new QWidget;
  auto *layout = new QHBoxLayout(page);
  auto *left = new QVBoxLayout;
  left->addWidget(new QLabel(tr("Source Fields"), page));
  lbSourceFields = new QListWidget(page);
  left->addWidget(lbSourceFields);
  pnlSourceBar = new QWidget(page);
  pnlSourceBar->setObjectName(QStringLiteral("pnlSourceBar"));
  // The bar has no content of its own, so without a fixed height the layout could leave it no area
  // to click.
  pnlSourceBar->setFixedHeight(12);
  pnlSourceBar->installEventFilter(this);
  left->addWidget(pnlSourceBar);
  layout->addLayout(left, 1);
  auto *middle = new QVBoxLayout;
  btnLink = new QPushButton(tr("&Link >"), page);
  btnLink->setToolTip(tr("Link (Ctrl+L)"));
  // Replaces the access key that the ampersand in the caption had set up. A later setText() with
  // an ampersand would in turn replace Ctrl+L, so the shortcut has to be set after the text.
  btnLink->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
  btnUnlink = new QPushButton(tr("< &Unlink"), page);
  btnUnlink->setToolTip(tr("Unlink (Ctrl+U)"));
  btnUnlink->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
  middle->addStretch();
  middle->addWidget(btnLink);
  middle->addWidget(btnUnlink);
  middle->addStretch();
  layout->addLayout(middle);
  auto *right = new QVBoxLayout;
  tlQVFieldList = new QTreeWidget(page);
  tlQVFieldList->setHeaderLabels({tr("Quorvane Fields"), tr("Matched Fields")});
  tlQVFieldList->setColumnWidth(0, 220);
  right->addWidget(tlQVFieldList, 1);
  pnlAddBar = new QWidget(page);
  pnlAddBar->setObjectName(QStringLiteral("pnlAddBar"));
  pnlAddBar->installEventFilter(this);
  // The buttons and labels below are created on the page, but adding them to this layout makes
  // them children of pnlAddBar, so they move, show and hide with the bar.
  auto *adds = new QHBoxLayout(pnlAddBar);
  adds->setContentsMargins(0, 0, 0, 0);
  btnPersonAddress = new QPushButton(tr("&Address"), page);
  btnPersonPhone = new QPushButton(tr("&Phone"), page);
  btnOrgAddress = new QPushButton(tr("A&ddress"), page);
  btnOrgPhone = new QPushButton(tr("P&hone"), page);
  // These two captions are placeholders: fillTree() overwrites them with the labels the link tree
  // takes from the destination.
  lblPersonBar = new QLabel(tr("Person"), page);
  lblOrgBar = new QLabel(tr("Organization"), page);
  adds->addWidget(lblPersonBar);
  adds->addWidget(btnPersonAddress);
  adds->addWidget(btnPersonPhone);
  adds->addSpacing(12);
  adds->addWidget(lblOrgBar);
  adds->addWidget(btnOrgAddress);
  adds->addWidget(btnOrgPhone);
  btnSaveLinks = new QPushButton(tr("Save Links"), pnlAddBar);
  btnLoadLinks = new QPushButton(tr("Load Links"), pnlAddBar);
  btnViewLinks = new QPushButton(tr("View Links"), pnlAddBar);
  adds->addStretch();
  // An explicit hide() lasts when the parent is shown, so these three stay out of sight until code
  // shows each of them.
  for (QPushButton *b : {btnSaveLinks, btnLoadLinks, btnViewLinks}) {
    adds->addWidget(b);
    b->hide();
  }
  btnViewLinks->setEnabled(false);
  right->addWidget(pnlAddBar);
  layout->addLayout(right, 2);
  connect(btnLink, &QPushButton::clicked, this, &TfrmImportMain::link);
  connect(btnUnlink, &QPushButton::clicked, this, &TfrmImportMain::unlink);
  // The lambda drops the signal's item and column, because link() works from the current item of
  // the tree and the current row of the source list.
  connect(tlQVFieldList, &QTreeWidget::itemDoubleClicked, this, [this] { link(); });
  // setCurrentItem() fires this signal again, so the focus goes down one level at a time: from a
  // branch to its first kind, then to that kind's first field, where having no children ends it.
  // The null check covers a tree that has no current item.
  connect(tlQVFieldList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    // A branch hands the focus to its first field.
    if (aItem && aItem->childCount() > 0)
      tlQVFieldList->setCurrentItem(aItem->child(0));
  });
  // The first flag picks the organisation over the person, the second the phone over the address.
  connect(btnPersonAddress, &QPushButton::clicked, this, [this] { addKind(false, false); });
  connect(btnPersonPhone, &QPushButton::clicked, this, [this] { addKind(false, true); });
  connect(btnOrgAddress, &QPushButton::clicked, this, [this] { addKind(true, false); });
  connect(btnOrgPhone, &QPushButton::clicked, this, [this] { addKind(true, true); });
  connect(btnSaveLinks, &QPushButton::clicked, this, &TfrmImportMain::saveLinks);
  connect(btnLoadLinks, &QPushButton::clicked, this, &TfrmImportMain::loadLinks);
  connect(btnViewLinks, &QPushButton::clicked, this, &TfrmImportMain::viewLinks);
  return page;
}

// aSide is the first index of cbPrimary, 0 for the person and 1 for the organisation; other values
// would fall outside the array. The boxes are left empty on purpose: fillPrimaries() takes an
// empty box as its first fill and only then applies the presets regardless of the current text, so
// adding even a blank entry here would suppress them.
QWidget *TfrmImportMain::makePrimaryPage(int aSide)
{
  auto *page = new QWidget;
  auto *form = new QFormLayout(page);
  for (int i = 0; i < 4; ++i) {
    cbPrimary[aSide][i] = new QComboBox(page);
    form->addRow(tr(kPrimaryCaptions[i]), cbPrimary[aSide][i]);
  }
  return page;
}

QWidget *TfrmImportMain::makeCollisionPage()
{
  auto *page = new QWidget;
  auto *layout = new QHBoxLayout(page);
  auto *actions = new QGroupBox(tr("Action on Collision"), page);
  auto *actionLayout = new QVBoxLayout(actions);
  rgCollision = new QButtonGroup(page);
  // The positions become the button ids, and the default below is looked up by a TDupAction value,
  // so this order must match that enum.
  const QStringList captions{tr("Create Duplicate Contact"), tr("Append data"), tr("Overwrite data"),
                             tr("Ignore Duplicate")};
  for (int i = 0; i < captions.size(); ++i) {
    auto *b = new QRadioButton(captions.at(i), actions);
    rgCollision->addButton(b, i);
    actionLayout->addWidget(b);
  }
  // Nothing stored is changed or doubled unless the user asks for it.
  rgCollision->button(QVImporter::TDupAction::caIgnore)->setChecked(true);
  layout->addWidget(actions);
  auto *fields = new QGroupBox(tr("Validation Fields"), page);
  auto *fieldLayout = new QVBoxLayout(fields);
  cbEmail = new QCheckBox(tr("Email"), fields);
  cbAddress = new QCheckBox(tr("Address"), fields);
  cbPhone = new QCheckBox(tr("Phone"), fields);
  cbGenQual = new QCheckBox(tr("Generation Qualifier"), fields);
  cbDisplayName = new QCheckBox(tr("Display Name"), fields);
  // Checked before the loop connects toggled, so these defaults do not call validationChanged().
  cbEmail->setChecked(true);
  cbDisplayName->setChecked(true);
  // All five boxes exist before the first one is connected, which matters because
  // validationChanged() reads every one of them.
  for (QCheckBox *c : {cbEmail, cbAddress, cbPhone, cbGenQual, cbDisplayName}) {
    fieldLayout->addWidget(c);
    connect(c, &QCheckBox::toggled, this, &TfrmImportMain::validationChanged);
  }
  layout->addWidget(fields);
  return page;
}

QWidget *TfrmImportMain::makeProgressPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  // The wizard keeps where a stopped run ended and offers to go on from
  // there on the next run of the same source into the same database.
  auto *note = new QLabel(tr("This process may take a long time.  If the Import is canceled, the next import of the "
                             "same source into this database offers to go on after the last row imported."),
                          page);
  note->setWordWrap(true);
  layout->addWidget(note);
  pbImport = new QProgressBar(page);
  layout->addWidget(pbImport);
  lblSummary = new QLabel(page);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setWordWrap(true);
  // A hidden label takes no room in the layout, so the bar sits directly under the note and the
  // stretch below keeps both at the top.
  lblSummary->hide();
  layout->addWidget(lblSummary);
  layout->addStretch();
  return page;
}
