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

// The open dialog's filter from the "Caption|pattern|..." form.
QString dialogFilter(const QString &aFilter)
{
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") +
               QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
  return out.join(QStringLiteral(";;"));
}

const char *const kPrimaryCaptions[] = {"Primary Mailing Address", "Primary Email", "Primary Phone", "Primary Fax"};

} // namespace

TfrmImportMain::TfrmImportMain(TQVDatamod *aDatamod, QWidget *aParent) : QDialog(aParent), fDatamod(aDatamod)
{
  setWindowTitle(WindowCaption());
  setObjectName(QStringLiteral("frmImportMain"));
  resize(640, 420);
  auto *layout = new QVBoxLayout(this);
  lblTitle = new QLabel(this);
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  layout->addWidget(lblTitle);
  pcMain = new QStackedWidget(this);
  pcMain->addWidget(makeSourcePage());
  pcMain->addWidget(makeTextPage());
  pcMain->addWidget(makeTablePage());
  pcMain->addWidget(makeDestinationPage());
  pcMain->addWidget(makeGroupPage());
  pcMain->addWidget(makeLinkPage());
  pcMain->addWidget(makePrimaryPage(0));
  pcMain->addWidget(makePrimaryPage(1));
  pcMain->addWidget(makeCollisionPage());
  pcMain->addWidget(makeProgressPage());
  layout->addWidget(pcMain, 1);
  auto *bar = new QHBoxLayout;
  btnHelp = new QPushButton(tr("&Help"), this);
  btnAbout = new QPushButton(tr("&About"), this);
  btnBack = new QPushButton(tr("&Back"), this);
  btnNext = new QPushButton(tr("&Next"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  bar->addWidget(btnHelp);
  bar->addWidget(btnAbout);
  bar->addStretch();
  for (QPushButton *b : {btnBack, btnNext, btnCancel})
    bar->addWidget(b);
  layout->addLayout(bar);
  btnNext->setDefault(true);
  connect(btnNext, &QPushButton::clicked, this, &TfrmImportMain::next);
  connect(btnBack, &QPushButton::clicked, this, &TfrmImportMain::back);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmImportMain::cancel);
  connect(btnAbout, &QPushButton::clicked, this, [this] { ShowHelpAbout(this); });
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(QCoreApplication::applicationDirPath() + QStringLiteral("/qv.chm"),
                       TQVImportFlow::HelpTopic(fFlow.Page()));
  });

  fDupAction = std::make_unique<QVImporter::TDupAction>(fDupState, fDatamod);
  // A file is what a newcomer imports first; the mailbox is one choice away.
  cbSourceType->setCurrentText(QStringLiteral("Text File"));
  if (cbSourceType->currentIndex() < 0)
    cbSourceType->setCurrentIndex(0);
  sourceTypeChanged();
  showPage(ipSource);
}

TfrmImportMain::~TfrmImportMain() = default;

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
    aGroup = new QButtonGroup(box);
    for (int i = 0; i < aCaptions.size(); ++i) {
      auto *b = new QRadioButton(aCaptions.at(i), box);
      aGroup->addButton(b, i);
      grid->addWidget(b, i, 0);
    }
    aOther = new QLineEdit(box);
    aOther->setMaximumWidth(80);
    grid->addWidget(aOther, int(aCaptions.size()) - 1, 1);
    grid->setColumnStretch(2, 1);
    QAbstractButton *other = aGroup->button(int(aCaptions.size()) - 1);
    QObject::connect(aOther, &QLineEdit::textEdited, other, [other] { other->setChecked(true); });
    boxes->addWidget(box);
  };
  // In the order of TQVTextSettings::TDelimiter and TQualifier.
  choices(tr("Select Delimiter"), {tr("&Space"), tr("&Comma"), tr("S&emicolon"), tr("&Tab"), tr("&Other Delimiter")},
          rgDelimiter, edOtherDelimiter);
  choices(tr("Text Qualifier"), {tr("Si&ngle Quote ( ' )"), tr("&Double Quote ( \" )"), tr("Other &Qualifier")},
          rgQualifier, edOtherQualifier);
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
  lblFirstLine->setTextFormat(Qt::PlainText);
  lineLayout->addWidget(lblFirstLine);
  layout->addWidget(lineBox);
  layout->addStretch();
  return page;
}

TQVTextSettings TfrmImportMain::textSettings() const
{
  TQVTextSettings t;
  t.Delimiter = rgDelimiter->checkedId();
  t.OtherDelimiter = edOtherDelimiter->text();
  t.Qualifier = rgQualifier->checkedId();
  t.OtherQualifier = edOtherQualifier->text();
  return t;
}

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
  const auto arrange = [listBox, connBox, this] {
    listBox->setVisible(rbFromList->isChecked());
    connBox->setVisible(rbDirect->isChecked());
  };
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
  pnlSourceBar->setFixedHeight(12);
  pnlSourceBar->installEventFilter(this);
  left->addWidget(pnlSourceBar);
  layout->addLayout(left, 1);
  auto *middle = new QVBoxLayout;
  btnLink = new QPushButton(tr("&Link >"), page);
  btnLink->setToolTip(tr("Link (Ctrl+L)"));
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
  auto *adds = new QHBoxLayout(pnlAddBar);
  adds->setContentsMargins(0, 0, 0, 0);
  btnPersonAddress = new QPushButton(tr("&Address"), page);
  btnPersonPhone = new QPushButton(tr("&Phone"), page);
  btnOrgAddress = new QPushButton(tr("A&ddress"), page);
  btnOrgPhone = new QPushButton(tr("P&hone"), page);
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
  for (QPushButton *b : {btnSaveLinks, btnLoadLinks, btnViewLinks}) {
    adds->addWidget(b);
    b->hide();
  }
  btnViewLinks->setEnabled(false);
  right->addWidget(pnlAddBar);
  layout->addLayout(right, 2);
  connect(btnLink, &QPushButton::clicked, this, &TfrmImportMain::link);
  connect(btnUnlink, &QPushButton::clicked, this, &TfrmImportMain::unlink);
  connect(tlQVFieldList, &QTreeWidget::itemDoubleClicked, this, [this] { link(); });
  connect(tlQVFieldList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    // A branch hands the focus to its first field.
    if (aItem && aItem->childCount() > 0)
      tlQVFieldList->setCurrentItem(aItem->child(0));
  });
  connect(btnPersonAddress, &QPushButton::clicked, this, [this] { addKind(false, false); });
  connect(btnPersonPhone, &QPushButton::clicked, this, [this] { addKind(false, true); });
  connect(btnOrgAddress, &QPushButton::clicked, this, [this] { addKind(true, false); });
  connect(btnOrgPhone, &QPushButton::clicked, this, [this] { addKind(true, true); });
  connect(btnSaveLinks, &QPushButton::clicked, this, &TfrmImportMain::saveLinks);
  connect(btnLoadLinks, &QPushButton::clicked, this, &TfrmImportMain::loadLinks);
  connect(btnViewLinks, &QPushButton::clicked, this, &TfrmImportMain::viewLinks);
  return page;
}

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
  cbEmail->setChecked(true);
  cbDisplayName->setChecked(true);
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
  lblSummary->hide();
  layout->addWidget(lblSummary);
  layout->addStretch();
  return page;
}

void TfrmImportMain::showPage(TQVImportPage aPage)
{
  pcMain->setCurrentIndex(aPage);
  lblTitle->setText(TQVImportFlow::PageTitle(aPage));
  btnBack->setEnabled(fFlow.BackEnabled() && !fRunning);
  btnNext->setEnabled(fFlow.NextEnabled() && !fRunning);
  btnNext->setText(fFlow.NextCaption());
  if (aPage == ipLinks)
    setMinimumHeight(380);
  // Whichever page led here (source, text settings or table), the list of
  // known databases is there the first time.
  if (aPage == ipDestination && !rbFromList->isChecked() && !rbDirect->isChecked()) {
    rbFromList->setChecked(true);
    TQVRegRdr reg;
    lbDatabases->clear();
    lbDatabases->addItems(reg.DBList());
  }
}

void TfrmImportMain::sourceTypeChanged()
{
  fFlow.SetSourceType(cbSourceType->currentText());
  const TQVSourceControls &c = fFlow.Controls();
  edPath->setText(c.Path);
  edPath->setEnabled(c.PathEnabled);
  btnBrowse->setEnabled(c.BrowseEnabled);
  for (QWidget *w : {static_cast<QWidget *>(lblUserName), static_cast<QWidget *>(edUserName),
                     static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edPassword)})
    w->setVisible(c.UserVisible);
  if (!c.UserVisible) {
    edUserName->clear();
    edPassword->clear();
  }
  cbIncludeHistory->setVisible(c.HistoryVisible);
  cbIncludeHistory->setChecked(false);
}

bool TfrmImportMain::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == edPath && aEvent->type() == QEvent::MouseButtonDblClick && btnBrowse->isEnabled()) {
    browse();
    return true;
  }
  if ((aWatched == pnlAddBar || aWatched == pnlSourceBar) && aEvent->type() == QEvent::MouseButtonPress) {
    const auto *mouse = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    if (mouse->button() == Qt::RightButton && (mouse->modifiers() & all) == all) {
      if (aWatched == pnlAddBar)
        for (QPushButton *b : {btnSaveLinks, btnLoadLinks, btnViewLinks})
          b->show();
      else
        exportColumnNames();
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmImportMain::browse()
{
  const TQVSourceControls &c = fFlow.Controls();
  QString path;
  if (c.FolderMode) {
    TBrowseFolder folder(this);
    folder.SetFlags(bfFileSysDirsOnly | bfStatusText);
    folder.SetShowPathInStatusArea(true);
    folder.Setdirectory(edPath->text());
    if (folder.Execute())
      path = folder.directory();
  } else
    path = QFileDialog::getOpenFileName(this, tr("Open"), edPath->text(), dialogFilter(c.Filter));
  if (!path.isEmpty())
    edPath->setText(path);
}

bool TfrmImportMain::openSource(int &aTableCount)
{
  fTable = nullptr;
  fSource.reset();
  aTableCount = 1;
  const QString path = edPath->text().trimmed();
  const TADOType kind = fFlow.SourceKind();
  if (kind == jtXML) {
    // The history file is read whole, and checked, when the import starts.
    if (!QFileInfo(path).isFile()) {
      QVMessageDlg(tr("The file \"%1\" does not exist.").arg(path), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    return true;
  }
  if (kind == ACTDB) {
    auto act = std::make_unique<TImportAct>();
    if (!act->ConnectToDb(path, edUserName->text(), edPassword->text())) {
      QVMessageDlg(act->LastError(), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    act->GetColumns(fColumns);
    fSource = std::move(act);
    return true;
  }
  if (kind == OutLookDB)
    return openOutlook();
  if (kind == GoldMineDB) {
    auto gm = std::make_unique<TImportGoldMine>(path);
    if (!gm->IsOpen()) {
      QVMessageDlg(gm->LastError(), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    gm->GetColumns(fColumns);
    fSource = std::move(gm);
    return true;
  }
  auto table = std::make_unique<TQVTableSource>();
  if (!table->Open(kind, path)) {
    QVMessageDlg(table->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  aTableCount = int(table->TableNames().size());
  lbTables->clear();
  lbTables->addItems(table->TableNames());
  lblFirstLine->setText(table->FirstLine());
  fTable = table.get();
  fSource = std::move(table);
  if (kind != jtText && aTableCount == 1)
    return openTable();
  return true;
}

bool TfrmImportMain::openOutlook()
{
  // The contacts of the user's mailbox in the team's post office, logged in
  // as the program's mail login does (the remembered login, else asked).
  fOL = std::make_unique<TOL>();
  TOLApiApplication *app = fOL->OLApp();
  try {
    if (!app->Connected())
      app->ConnectOrAsk(QVPostOfficeAccess().Login, QVPostOfficeAccess().Password);
  } catch (const std::exception &e) {
    QVMessageDlg(tr("Unable to connect to Outlook: %1").arg(QString::fromUtf8(e.what())), TQVMsgDlgType::mtError,
                 {mrOk});
    return false;
  }
  if (!app->Connected())
    return false;
  TfrmProgress progress(this);
  auto outlook = std::make_unique<TImportOutLook>(*app, &progress);
  progress.Finish();
  if (!outlook->LastError().isEmpty()) {
    QVMessageDlg(outlook->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  if (progress.bCancel)
    return false;
  outlook->GetColumns(fColumns);
  fSource = std::move(outlook);
  return true;
}

bool TfrmImportMain::openTable()
{
  QString name = lbTables->currentItem() ? lbTables->currentItem()->text() : QString();
  if (name.isEmpty() && lbTables->count() == 1)
    name = lbTables->item(0)->text();
  if (name.isEmpty() || !fTable)
    return false;
  if (!fTable->OpenSourceTable(name)) {
    QVMessageDlg(fTable->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fTable->GetColumns(fColumns);
  return true;
}

bool TfrmImportMain::applyTextSettings()
{
  if (!fTable || !fTable->ApplyTextSettings(textSettings().Format())) {
    QVMessageDlg(fTable ? fTable->LastError() : QString(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fTable->GetColumns(fColumns);
  return true;
}

bool TfrmImportMain::connectDestination()
{
  QString provider, server, user, password, dbName;
  if (rbFromList->isChecked()) {
    if (!lbDatabases->currentItem()) {
      QVMessageDlg(tr("Please select a destination database from the list or enter the database connection "
                      "information directly."),
                   TQVMsgDlgType::mtWarning, {mrOk});
      return false;
    }
    TQVRegRdr reg;
    const QString entry = lbDatabases->currentItem()->text();
    provider = reg.GetDBProvider(entry);
    server = reg.GetDBServer(entry);
    user = reg.GetDBUserName(entry);
    password = reg.GetDBPassword(entry);
    dbName = reg.GetDBName(entry);
  } else {
    provider = frmConnInfo->GetProviderTextFromRadioButtons();
    server = frmConnInfo->GetServer();
    user = frmConnInfo->GetUsername();
    password = frmConnInfo->GetPassword();
    dbName = frmConnInfo->GetDBName();
  }
  fDatabaseName = dbName;
  fCollaboration.reset();
  fCreatorName.clear();
  const QString error = fDatamod->ConnectToDatabase(provider, server, user, password, dbName, false);
  if (!error.isEmpty()) {
    // The password is not part of the message.
    QVMessageDlg(tr("Connecting to database Provider: %1, Server: %2, User Name: %3, DB Name: %4 returned the "
                    "following error message: %5")
                     .arg(provider, server, user, dbName, error),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  loginToMailSystem();
  return true;
}

void TfrmImportMain::loginToMailSystem()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  if (!filler || !filler->OptionManager())
    return;
  const TQVCollaborationMode mode =
      QVCollaborationModeFromOption(filler->OptionManager()->OptionByCode(3004)->OptionValue());
  if (mode == cmOL)
    fDatamod->InitOLApp();
  fCollaboration = std::make_unique<TQVCollaboration>(mode, mode == cmOL ? fDatamod->OLApp() : nullptr, filler);
  QString email, name;
  // Without a mail system the data layer's own creator stays.
  if (mode != cmNone && fCollaboration->Login(email, name))
    fCreatorName = name;
}

QString TfrmImportMain::askFile(bool aSave, const QString &aCaption, const QString &aFilter, const QString &aSuffix)
{
  QFileDialog dlg(this, aCaption, QString(), dialogFilter(aFilter));
  dlg.setObjectName(QStringLiteral("dlgLinkFile"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(aSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(aSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setDefaultSuffix(aSuffix);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return {};
  return dlg.selectedFiles().first();
}

void TfrmImportMain::saveLinks()
{
  const QString file = askFile(true, tr("Save Links"), TQVLinkTree::TemplateFilter(), QStringLiteral("qit"));
  QString error;
  if (!file.isEmpty() && !fTree.SaveTemplate(file, error))
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
}

void TfrmImportMain::loadLinks()
{
  const QString file = askFile(false, tr("Load Links"), TQVLinkTree::TemplateFilter(), QStringLiteral("qit"));
  if (file.isEmpty())
    return;
  QString error;
  if (!fTree.LoadTemplate(file, error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  fTemplateFile = file;
  for (QWidget *w : std::initializer_list<QWidget *>{tlQVFieldList, btnLink, btnUnlink})
    w->setEnabled(false);
  btnViewLinks->setEnabled(true);
}

void TfrmImportMain::viewLinks()
{
  if (!fTemplateFile.isEmpty() && QFileInfo::exists(fTemplateFile))
    QDesktopServices::openUrl(QUrl::fromLocalFile(fTemplateFile));
}

void TfrmImportMain::exportColumnNames()
{
  const QString file =
      askFile(true, tr("Save"), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), QStringLiteral("txt"));
  if (file.isEmpty())
    return;
  QSaveFile out(file);
  bool ok = out.open(QIODevice::WriteOnly);
  for (const QString &column : fColumns)
    ok = ok && out.write((column + QLatin1Char('\n')).toUtf8()) >= 0;
  if (!ok || !out.commit())
    QVMessageDlg(tr("Cannot write the file \"%1\": %2").arg(file, out.errorString()), TQVMsgDlgType::mtError, {mrOk});
}

void TfrmImportMain::showEvent(QShowEvent *aEvent)
{
  if (!fPositionRestored) {
    fPositionRestored = true;
    TImportMainRegRdr reg;
    if (reg.HasStoredSize()) {
      // The place is kept with the window manager's frame beside it, so the
      // window comes back where it was and not a title bar higher; the
      // wizard keeps its own size.
      const QSize own = size();
      QVRestoreFormGeometry(reg, this);
      // (Restoring brings a place on a screen no longer there back onto one.)
      resize(own);
    }
  }
  QDialog::showEvent(aEvent);
}

void TfrmImportMain::done(int aResult)
{
  // Every way of closing (Cancel, Escape, the title bar) ends here, so the
  // next start opens where this window was.
  if (fPositionRestored && isVisible()) {
    TImportMainRegRdr reg;
    QVStoreFormGeometry(reg, this);
  }
  QDialog::done(aResult);
}

void TfrmImportMain::fillTree()
{
  fTree.BuildFromDatabase(fDatamod->DataFiller());
  fTree.Init(fColumns);
  lblPersonBar->setText(fTree.Labels().Person);
  lblOrgBar->setText(fTree.Labels().Organisation);
  lbSourceFields->clear();
  lbSourceFields->addItems(fColumns);
  if (lbSourceFields->count() > 0)
    lbSourceFields->setCurrentRow(0);
  tlQVFieldList->clear();
  const std::function<void(QTreeWidgetItem *, const TQVLinkNode &)> add = [&](QTreeWidgetItem *aItem,
                                                                              const TQVLinkNode &aNode) {
    aItem->setText(0, aNode.Label);
    aItem->setText(1, aNode.Linked);
    for (const TQVLinkNode &child : aNode.Children)
      add(new QTreeWidgetItem(aItem), child);
  };
  for (const TQVLinkNode &node : fTree.Nodes())
    add(new QTreeWidgetItem(tlQVFieldList), node);
  // A loaded template stands for the tree until the program ends.
  for (QWidget *w : std::initializer_list<QWidget *>{tlQVFieldList, btnLink, btnUnlink})
    w->setEnabled(fTree.Enabled());
}

TQVLinkNode *TfrmImportMain::nodeOf(QTreeWidgetItem *aItem)
{
  QStringList path;
  for (QTreeWidgetItem *i = aItem; i; i = i->parent())
    path.prepend(i->text(0));
  return aItem ? fTree.NodeByPath(path) : nullptr;
}

void TfrmImportMain::refreshTreeItem(QTreeWidgetItem *aItem)
{
  if (TQVLinkNode *node = nodeOf(aItem))
    aItem->setText(1, node->Linked);
}

void TfrmImportMain::link()
{
  QTreeWidgetItem *item = tlQVFieldList->currentItem();
  QListWidgetItem *column = lbSourceFields->currentItem();
  if (!item || !column)
    return;
  QString message;
  if (!fTree.Link(nodeOf(item), column->text(), message) && !message.isEmpty())
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk});
  refreshTreeItem(item);
}

void TfrmImportMain::unlink()
{
  QTreeWidgetItem *item = tlQVFieldList->currentItem();
  fTree.Unlink(nodeOf(item));
  if (item)
    refreshTreeItem(item);
}

void TfrmImportMain::addKind(bool aOrganisation, bool aPhone)
{
  const QString caption = aPhone ? (aOrganisation ? tr("New phone description") : tr("New Phone description"))
                                 : tr("New Address description");
  const QString prompt = aPhone ? tr("Enter in new Phone description to add.")
                                : tr("Enter in new Address description to add.");
  bool ok = false;
  const QString name = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
  if (!ok)
    return;
  TQVLinkNode *kind = aPhone ? fTree.AddPhoneKind(aOrganisation, name) : fTree.AddAddressKind(aOrganisation, name);
  if (!kind)
    return;
  const TQVImportLabels &l = fTree.Labels();
  const QString branch = aPhone ? (aOrganisation ? l.OrgPhones() : l.PersonPhones())
                                : (aOrganisation ? l.OrgAddresses() : l.PersonAddresses());
  const auto found = tlQVFieldList->findItems(branch, Qt::MatchExactly, 0);
  if (found.isEmpty())
    return;
  auto *item = new QTreeWidgetItem(found.first());
  item->setText(0, kind->Label);
  for (const TQVLinkNode &field : kind->Children)
    (new QTreeWidgetItem(item))->setText(0, field.Label);
}

bool TfrmImportMain::takeLinks()
{
  fMatchedList.Assign(fTree.GetMatchedFields());
  return fMatchedList.Count() > 0;
}

void TfrmImportMain::fillPrimaries()
{
  const TQVImportLabels &l = fTree.Labels();
  const QString branches[2][2] = {{l.PersonAddresses(), l.PersonPhones()}, {l.OrgAddresses(), l.OrgPhones()}};
  for (int side = 0; side < 2; ++side) {
    QStringList addresses, phones;
    for (int i = 0; i < fMatchedList.Count(); ++i) {
      const QStringList parts = fMatchedList.GetItem(1, i).split(QVLinkSep());
      if (parts.size() < 3)
        continue;
      if (parts.first() == branches[side][0] && !addresses.contains(parts.at(1)))
        addresses << parts.at(1);
      if (parts.first() == branches[side][1] && !phones.contains(parts.at(1)))
        phones << parts.at(1);
    }
    const TQVImportPrimaries defaults = TQVImportPrimaries::Defaults(addresses, phones);
    const QString preset[4] = {defaults.MailingAddress, defaults.Email, defaults.Phone, defaults.Fax};
    for (int f = 0; f < 4; ++f) {
      QComboBox *box = cbPrimary[side][f];
      // A choice made before stays while its kind is still linked.
      const bool firstFill = box->count() == 0;
      const QString kept = box->currentText();
      const QStringList kinds = f < 2 ? addresses : phones;
      box->clear();
      box->addItem(QString());
      box->addItems(kinds);
      box->setCurrentText(!firstFill && (kept.isEmpty() || kinds.contains(kept)) ? kept : preset[f]);
    }
  }
}

void TfrmImportMain::validationChanged()
{
  TQVValidationBoxes boxes{cbEmail->isChecked(), cbAddress->isChecked(), cbPhone->isChecked(),
                           cbGenQual->isChecked(), cbDisplayName->isChecked()};
  boxes.Apply();
  const QSignalBlocker b1(cbGenQual), b2(cbAddress), b3(cbPhone);
  cbGenQual->setEnabled(boxes.GenQualEnabled);
  cbGenQual->setChecked(boxes.GenQual);
  cbAddress->setEnabled(boxes.AddressEnabled);
  cbAddress->setChecked(boxes.Address);
  cbPhone->setEnabled(boxes.PhoneEnabled);
  cbPhone->setChecked(boxes.Phone);
}

TQVImportRunOptions TfrmImportMain::options() const
{
  TQVImportRunOptions o;
  o.Action = rgCollision->checkedId();
  o.CheckEmail = cbEmail->isChecked();
  o.CheckAddress = cbAddress->isChecked();
  o.CheckPhone = cbPhone->isChecked();
  o.CheckGenQual = cbGenQual->isChecked();
  o.CheckDisplayName = cbDisplayName->isChecked();
  o.ImportFirstLine = cbFirstLine->isChecked();
  o.IncludeHistory = cbIncludeHistory->isChecked();
  o.GroupName = edGroup->text().trimmed();
  TQVImportPrimaries *sides[2] = {&o.Person, &o.Organisation};
  for (int side = 0; side < 2; ++side) {
    sides[side]->MailingAddress = cbPrimary[side][0]->currentText();
    sides[side]->Email = cbPrimary[side][1]->currentText();
    sides[side]->Phone = cbPrimary[side][2]->currentText();
    sides[side]->Fax = cbPrimary[side][3]->currentText();
  }
  return o;
}

void TfrmImportMain::next()
{
  switch (fFlow.Page()) {
  case ipSource: {
    fFlow.Controls().Path = edPath->text();
    if (!fFlow.CanOpenSource())
      return;
    int tables = 1;
    showPage(fFlow.Next(openSource(tables), tables));
    break;
  }
  case ipTextSettings:
    showPage(fFlow.Next(applyTextSettings()));
    break;
  case ipTableChoice:
    showPage(fFlow.Next(openTable()));
    break;
  case ipDestination:
    if (!rbFromList->isChecked() && !rbDirect->isChecked())
      rbFromList->setChecked(true);
    showPage(fFlow.Next(connectDestination()));
    if (fFlow.Page() == ipProgress) {
      pbImport->setValue(0);
      btnCancel->setText(tr("&Cancel"));
    }
    if (fFlow.Page() == ipGroup) {
      const TQVImportLabels l = TQVImportLabels::FromDatabase(fDatamod->DataFiller());
      cbGenQual->setText(l.GenQual);
      cbDisplayName->setText(l.DisplayName);
      cbAddress->setText(l.Address);
      cbPhone->setText(l.Phone);
      cbEmail->setText(l.Email);
    }
    break;
  case ipGroup: {
    QString error;
    if (!fDupAction->CheckDestinationGroup(edGroup->text().trimmed(), error)) {
      QVMessageDlg(error, TQVMsgDlgType::mtWarning, {mrOk});
      return;
    }
    showPage(fFlow.Next(true));
    fillTree();
    break;
  }
  case ipLinks:
    showPage(fFlow.Next(takeLinks()));
    if (fFlow.Page() == ipPersonPrimaries)
      fillPrimaries();
    break;
  case ipPersonPrimaries:
  case ipOrgPrimaries:
    showPage(fFlow.Next(true));
    break;
  case ipCollisions:
    pbImport->setValue(0);
    lblSummary->hide();
    btnCancel->setText(tr("&Cancel"));
    showPage(fFlow.Next(true));
    break;
  case ipProgress:
    runImport();
    break;
  }
}

void TfrmImportMain::back()
{
  showPage(fFlow.Back());
}

void TfrmImportMain::cancel()
{
  if (fRunning && btnCancel->text() == tr("&Cancel")) {
    fStop = true;
    btnAbout->setEnabled(true);
    btnBack->setEnabled(true);
    btnCancel->setText(tr("&Close"));
    return;
  }
  if (!fRunning)
    close();
}

void TfrmImportMain::runImport()
{
  if (fFlow.IsHistoryXML()) {
    fRunning = true;
    fStop = false;
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    btnAbout->setEnabled(false);
    fFlow.Next(true);
    const TQVHistoryImportCounts counts =
        TQVHistoryXmlImport::ImportHistoryFromXML(fDatamod->DataFiller(), edPath->text().trimmed(), this);
    fRunning = false;
    QVMessageDlg(counts.Read ? counts.Summary() : counts.Error,
                 counts.Read ? TQVMsgDlgType::mtInformation : TQVMsgDlgType::mtError, {mrOk});
    btnBack->setEnabled(true);
    btnCancel->setText(tr("Close"));
    return;
  }
  TQVImportRun run(fDatamod->DataFiller(), *fDupAction, fTree.Labels());
  run.SetDatabaseName(fDatabaseName);
  run.SetCreatorName(fCreatorName);
  const QStringList passedOver = run.CheckMatchedList(fMatchedList, int(fColumns.size()));
  if (!passedOver.isEmpty() &&
      QVMessageDlg(tr("These links will not be imported:\n%1\n\nImport the other links?").arg(passedOver.join('\n')),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  TQVImportRunOptions o = options();
  fDupState.SetUseDupGroup(false);
  if (o.Action == QVImporter::TDupAction::caCreateDuplicate &&
      QVMessageDlg(tr("Importing this data may create duplicate contacts in your Quorvane database. \r\nYou may "
                      "manually merge these duplicate records at a later time. Would you like \r\nto create a group "
                      "to flag these duplicate entries?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes) {
    int key = -1;
    if (SelectGroupNoOpen(key, tr("Please select a group for Duplicate Imports"))) {
      TQVGroup *group = fDatamod->DataFiller()->GroupManager()->GroupList()->GroupByKey(key);
      fDupState.SetUseDupGroup(group != nullptr);
      fDupState.SetDupGroup(group);
    }
  }
  const int dupsBefore = int(fDupState.DupList().size());
  // A run of the same file into the same database that stopped goes on
  // where it stopped, if the user wants: the rows before are in already.
  const QString table = lbTables->currentItem() ? lbTables->currentItem()->text() : QString();
  const QString file = edPath->text().trimmed();
  TQVImportResumeStore resume(QFileInfo(file).absoluteFilePath() + QLatin1Char('|') + table + QLatin1Char('|') +
                              fDatabaseName);
  TQVImportCheckpoint stored;
  if (resume.Stored(stored)) {
    const int after = TQVImportRun::ResumeAfter(fDatamod->DBConnection(), stored);
    if (after > 0 && QVMessageDlg(tr("The last import of \"%1\" into this database stopped after row %2.  Go on "
                                     "after row %2?\n\nNo imports the file from its first row.")
                                      .arg(QFileInfo(file).fileName())
                                      .arg(after),
                                  TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
      o.ResumeAfterRow = after;
  }
  run.SetCheckpoints(&resume);
  fRunning = true;
  fStop = false;
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  btnAbout->setEnabled(false);
  btnCancel->setText(tr("&Cancel"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  fFlow.Next(true);
  const TQVImportRunResult result = run.RunImport(*fSource, fMatchedList, o, this);
  QApplication::restoreOverrideCursor();
  fRunning = false;
  if (!result.Message.isEmpty())
    QVMessageDlg(result.Message, TQVMsgDlgType::mtInformation, {mrOk});
  if (result.Started)
    showSummary(result);
  if (o.Action == QVImporter::TDupAction::caCreateDuplicate && fDupState.DupList().size() > dupsBefore &&
      QVMessageDlg(QVImporter::TDupAction::DuplicateReportQuestion(int(fDupState.DupList().size())),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes) {
    const QString file = QFileDialog::getSaveFileName(this, tr("Save"), QString(),
                                                      dialogFilter(QVImporter::TDupAction::DuplicateReportFilter()));
    QString error;
    if (!file.isEmpty() && !QVImporter::TDupAction::WriteDuplicateReport(fDupState.DupList(), file, error))
      QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
  }
  btnBack->setEnabled(true);
  if (!result.Stopped)
    btnCancel->setText(tr("Close"));
}

void TfrmImportMain::showSummary(const TQVImportRunResult &aResult)
{
  lblSummary->setText(aResult.Summary());
  lblSummary->show();
  if (aResult.Failed == 0) {
    QVMessageDlg(aResult.Summary(), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  TQVImportLog log;
  if (QVMessageDlg(aResult.Summary() + QStringLiteral("\n\n") +
                       tr("The import log is the file \"%1\". View it now?").arg(log.FileName()),
                   TQVMsgDlgType::mtWarning, {mrYes, mrNo}) == mrYes)
    log.ViewLogFile();
}

void TfrmImportMain::Start(int aMaximum)
{
  pbImport->setMaximum(aMaximum);
  pbImport->setValue(0);
}

void TfrmImportMain::Step(int aPosition, const QString &)
{
  pbImport->setValue(aPosition);
}

bool TfrmImportMain::Cancelled()
{
  QCoreApplication::processEvents();
  return fStop;
}

void TfrmImportMain::Finish() {}
