/*
 * Provides two dialogs for importing opportunities: one offers a header line to save as a CSV
 * template, the other is a three-page wizard that imports a file into one contact. In the wizard,
 * SetSourcePath opens the source, Next reads the chosen sheet and builds the field tree, Link and
 * Unlink change the matches, and the last Next runs the import. The pages share the open source,
 * the destination tree and the field maps. The tree widget mirrors the destination tree by
 * position, so both must be rebuilt together. Parsing, matching and the import itself are left to
 * TOppImport and the source object.
 */
#include "OppImportWindows.h"

#include "ContactHistoryRules.h"
#include "CustomMsg.h"
#include "DisplaySelectList.h"
#include "QVBusyCursor.h"
#include "QVDBDataFiller.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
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

// Builds the dialog around an editable text that starts as the header line for this database.
// Saving writes the text as it stands, including the user's changes. OK and Cancel only close the
// window.
TfrmOppImportTemplate::TfrmOppImportTemplate(TQVDBDataFiller &aFiller, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmOppImportTemplate"));
  setWindowTitle(tr("Opportunity Import Template Generator"));
  auto *layout = new QVBoxLayout(this);
  auto *title = new QLabel(tr("Opportunity Import Template"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto *about = new QPlainTextEdit(this);
  about->setReadOnly(true);
  about->setPlainText(tr("The line below names every field the Opportunity Import Wizard understands: the "
                         "opportunity's template, status, amounts and estimated completion date, then every "
                         "opportunity property. Save it as a CSV file, fill in one opportunity per row (in a "
                         "spreadsheet program, if you like) and import it from a contact's window."));
  about->setMaximumHeight(90);
  layout->addWidget(about);
  memTemplate = new QPlainTextEdit(this);
  memTemplate->setObjectName(QStringLiteral("memTemplate"));
  memTemplate->setPlainText(TOppImport::TemplateHeader(aFiller));
  layout->addWidget(memTemplate, 1);
  auto *buttons = new QHBoxLayout;
  btnSave = new QPushButton(tr("&Save Template"), this);
  btnOK = new QPushButton(tr("&OK"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  buttons->addWidget(btnSave);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSave, &QPushButton::clicked, this, [this] {
    const QString name = QFileDialog::getSaveFileName(this, tr("Save Template"), QString(),
                                                      tr("CSV (*.csv);;All Files (*)"));
    // An empty name means the file dialog was cancelled.
    if (name.isEmpty())
      return;
    QString error;
    if (!SaveTemplate(name, error))
      CustomMessageDlg(error, mtError, mbOK);
  });
  resize(560, 320);
}

// Writes the template as UTF-8 and returns false with a message in aError if the file can't be
// opened or written. aError is left alone on success.
bool TfrmOppImportTemplate::SaveTemplate(const QString &aFileName, QString &aError)
{
  QString name = aFileName;
  // Any other ending gets ".csv" added, not replaced: "list.txt" becomes "list.txt.csv", while
  // "list.CSV" stays as it is.
  if (QFileInfo(name).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
    name += QStringLiteral(".csv");
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    aError = tr("The template could not be written to \"%1\": %2").arg(name, file.errorString());
    return false;
  }
  QString text = memTemplate->toPlainText();
  // The editor returns plain "\n" line ends and the file isn't opened in text mode, so the CSV
  // line ends are put in here. The text also gets a final line end if it has none.
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  if (!text.endsWith(QStringLiteral("\r\n")))
    text += QStringLiteral("\r\n");
  file.write(text.toUtf8());
  // Writes are buffered, so a full disk may not show until the data is flushed. Without this test
  // such a failure would pass as a success.
  if (!file.flush()) {
    aError = tr("The template could not be written to \"%1\": %2").arg(name, file.errorString());
    return false;
  }
  return true;
}

// Returns whether the window was closed with OK. This says nothing about whether a template was
// saved.
bool ShowOppImportTemplate(TQVDBDataFiller &aFiller)
{
  TfrmOppImportTemplate window(aFiller, QApplication::activeWindow());
  return window.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// The wizard

namespace
{

// These values are the page positions in pcWizard, so they must match the order in which
// createWidgets adds the pages.
enum TPage { pgSource = 0, pgMappings = 1, pgProgress = 2 };
enum TDestColumn { dcField = 0, dcMatched = 1, dcKey = 2 };

} // namespace

// The contact key is fixed for the life of the wizard; every imported opportunity goes to this
// contact.
TfrmOppImportWizard::TfrmOppImportWizard(TQVDBDataFiller &aFiller, int aNAKey, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fNAKey(aNAKey)
{
  setObjectName(QStringLiteral("frmOppImportWizard"));
  setWindowTitle(tr("Opportunity Import Wizard"));
  createWidgets();
  resize(620, 440);
}

TfrmOppImportWizard::~TfrmOppImportWizard() = default;

// Builds the three pages and the button row and connects the signals. Moving between pages is left
// to Next and Back.
void TfrmOppImportWizard::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  pcWizard = new QStackedWidget(this);
  pcWizard->setObjectName(QStringLiteral("pcWizard"));
  layout->addWidget(pcWizard, 1);

  // Source
  auto *source = new QWidget(pcWizard);
  source->setObjectName(QStringLiteral("tsSource"));
  auto *grid = new QGridLayout(source);
  auto *about = new QLabel(tr("The Opportunity Import Wizard will assist you in importing data into new "
                              "Opportunities ") +
                               QStringLiteral("\n") +
                               tr("for the current contact.  This import wizard can not be used to import data to "
                                  "existing ") +
                               QStringLiteral("\n") + tr("opportunities."),
                           source);
  about->setWordWrap(true);
  grid->addWidget(about, 0, 0, 1, 3);
  cbSourceType = new QComboBox(source);
  cbSourceType->setObjectName(QStringLiteral("cbSourceType"));
  // The order matters: SetSourcePath treats index 0 as Excel and index 1 as CSV.
  cbSourceType->addItems({tr("Excel"), tr("CSV")});
  auto *typeLabel = new QLabel(tr("Source &Type"), source);
  typeLabel->setBuddy(cbSourceType);
  grid->addWidget(typeLabel, 1, 0);
  grid->addWidget(cbSourceType, 1, 1);
  edtSourcePath = new QLineEdit(source);
  edtSourcePath->setObjectName(QStringLiteral("edtSourcePath"));
  btnBrowse = new QToolButton(source);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnBrowse->setText(QStringLiteral("..."));
  auto *pathLabel = new QLabel(tr("Source &Path"), source);
  pathLabel->setBuddy(edtSourcePath);
  grid->addWidget(pathLabel, 2, 0);
  grid->addWidget(edtSourcePath, 2, 1);
  grid->addWidget(btnBrowse, 2, 2);
  lblTabSheet = new QLabel(tr("Tab Sheet"), source);
  cbTabSheet = new QComboBox(source);
  cbTabSheet->setObjectName(QStringLiteral("cbTabSheet"));
  lblTabSheet->setBuddy(cbTabSheet);
  grid->addWidget(lblTabSheet, 3, 0);
  grid->addWidget(cbTabSheet, 3, 1);
  // The sheet choice stays hidden until a workbook turns out to need one. The box is filled even
  // while hidden, because Next reads its index.
  lblTabSheet->hide();
  cbTabSheet->hide();
  memFirstLine = new QPlainTextEdit(source);
  memFirstLine->setObjectName(QStringLiteral("memFirstLine"));
  memFirstLine->setReadOnly(true);
  memFirstLine->setMaximumHeight(60);
  grid->addWidget(new QLabel(tr("First Line"), source), 4, 0, Qt::AlignTop);
  grid->addWidget(memFirstLine, 4, 1, 1, 2);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);
  pcWizard->addWidget(source);

  // Field mappings
  auto *mappings = new QWidget(pcWizard);
  mappings->setObjectName(QStringLiteral("tsMappings"));
  auto *mapLayout = new QGridLayout(mappings);
  lbSourceFields = new QListWidget(mappings);
  lbSourceFields->setObjectName(QStringLiteral("lbSourceFields"));
  tvDestFields = new QTreeWidget(mappings);
  tvDestFields->setObjectName(QStringLiteral("tvDestFields"));
  tvDestFields->setHeaderLabels({tr("Quorvane Fields"), tr("Matched Fields"), QStringLiteral("Key")});
  // The key column is kept in the items but not shown. Top-level items leave it empty and children
  // hold their PIKey there.
  tvDestFields->setColumnHidden(dcKey, true);
  tvDestFields->header()->setSectionResizeMode(QHeaderView::Stretch);
  btnLink = new QToolButton(mappings);
  btnLink->setObjectName(QStringLiteral("btnLink"));
  btnLink->setText(QStringLiteral(">"));
  btnLink->setToolTip(tr("Link (Ctrl+L)"));
  btnLink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  btnUnlink = new QToolButton(mappings);
  btnUnlink->setObjectName(QStringLiteral("btnUnlink"));
  btnUnlink->setText(QStringLiteral("<"));
  btnUnlink->setToolTip(tr("Unlink (Ctrl+U)"));
  btnUnlink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  auto *sourceLabel = new QLabel(tr("Source Fields"), mappings);
  sourceLabel->setBuddy(lbSourceFields);
  auto *destLabel = new QLabel(tr("Destination Fields"), mappings);
  destLabel->setBuddy(tvDestFields);
  mapLayout->addWidget(sourceLabel, 0, 0);
  mapLayout->addWidget(destLabel, 0, 2);
  mapLayout->addWidget(lbSourceFields, 1, 0, 2, 1);
  auto *linkButtons = new QVBoxLayout;
  linkButtons->addStretch(1);
  linkButtons->addWidget(btnLink);
  linkButtons->addWidget(btnUnlink);
  linkButtons->addStretch(1);
  mapLayout->addLayout(linkButtons, 1, 1, 2, 1);
  mapLayout->addWidget(tvDestFields, 1, 2, 2, 1);
  mapLayout->setRowStretch(1, 1);
  mapLayout->setRowStretch(2, 1);
  mapLayout->setColumnStretch(0, 1);
  mapLayout->setColumnStretch(2, 2);
  pcWizard->addWidget(mappings);

  // Progress
  auto *progress = new QWidget(pcWizard);
  progress->setObjectName(QStringLiteral("tsProgress"));
  auto *progressLayout = new QVBoxLayout(progress);
  progressLayout->addWidget(new QLabel(tr("Import Status"), progress));
  lblStatus = new QLabel(tr("The Import Wizard is ready to begin.  Please click on Finish to begin the import."),
                         progress);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setWordWrap(true);
  progressLayout->addWidget(lblStatus);
  pbImport = new QProgressBar(progress);
  pbImport->setObjectName(QStringLiteral("pbImport"));
  // The bar counts percent, not rows, so import converts its progress to 0 to 100.
  pbImport->setRange(0, 100);
  pbImport->setValue(0);
  progressLayout->addWidget(pbImport);
  progressLayout->addStretch(1);
  pcWizard->addWidget(progress);

  auto *buttons = new QHBoxLayout;
  btnMapList = new QPushButton(tr("Show Map List"), this);
  btnBack = new QPushButton(tr("< &Back"), this);
  btnNext = new QPushButton(tr("&Next >"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnClose = new QPushButton(tr("&Close"), this);
  // The first page has nothing to go back to, and Close takes the place of Next only after an
  // import.
  btnBack->setEnabled(false);
  btnClose->hide();
  btnNext->setDefault(true);
  buttons->addWidget(btnMapList);
  buttons->addStretch(1);
  for (QPushButton *b : {btnBack, btnNext, btnCancel, btnClose})
    buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(btnBrowse, &QToolButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Source"), QString(), tr("Text & Excel (*.txt *.csv *.xls *.xlsx);;All Files (*)"));
    if (!path.isEmpty())
      SetSourcePath(path);
  });
  // editingFinished also comes when the field merely loses the focus. A path that hasn't been
  // edited since is skipped, since opening it again would clear the chosen sheet. An empty path
  // goes through, so that clearing the field closes the old source.
  connect(edtSourcePath, &QLineEdit::editingFinished, this, [this] {
    if (!edtSourcePath->text().isEmpty() && !edtSourcePath->isModified())
      return;
    edtSourcePath->setModified(false);
    SetSourcePath(edtSourcePath->text());
  });
  connect(btnNext, &QPushButton::clicked, this, &TfrmOppImportWizard::Next);
  connect(btnBack, &QPushButton::clicked, this, &TfrmOppImportWizard::Back);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmOppImportWizard::reject);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Available on every page; before the mappings page has been reached it prints whatever maps
  // there are.
  connect(btnMapList, &QPushButton::clicked, this, &TfrmOppImportWizard::ShowMapList);
  connect(btnLink, &QToolButton::clicked, this, &TfrmOppImportWizard::Link);
  connect(btnUnlink, &QToolButton::clicked, this, &TfrmOppImportWizard::Unlink);
  connect(lbSourceFields, &QListWidget::itemDoubleClicked, this, &TfrmOppImportWizard::Link);
}

// Takes a new path from the browse dialog or the edit field, sets the type from it and tries to
// open it. It shows no error itself: a failed open leaves fSourceOpen false, and Next then reports
// it.
void TfrmOppImportWizard::SetSourcePath(const QString &aPath)
{
  edtSourcePath->setText(aPath);
  // The extension decides, letter case aside ("DATA.XLSX" is a workbook).
  cbSourceType->setCurrentIndex(TOppImport::SourceKindForPath(aPath) == skExcel ? 0 : 1);
  // All that belongs to the previous file is dropped before the new one is opened, so a failure
  // can't leave its sheets or first line behind.
  fSource.Close();
  fSourceOpen = false;
  cbTabSheet->clear();
  lblTabSheet->hide();
  cbTabSheet->hide();
  memFirstLine->clear();
  const TQVSheetKind kind = cbSourceType->currentIndex() == 0 ? skExcel : skCSV;
  if (!fSource.Open(aPath, kind))
    return;
  fSourceOpen = true;
  if (kind == skCSV) {
    // A blank first line is shown as a single space.
    memFirstLine->setPlainText(fSource.FirstLine().isEmpty() ? QStringLiteral(" ") : fSource.FirstLine());
    // A CSV source fills the hidden sheet box too, so Next can pass its index the same way for
    // both types.
    cbTabSheet->addItems(fSource.SheetNames());
    cbTabSheet->setCurrentIndex(0);
    return;
  }
  cbTabSheet->addItems(fSource.SheetNames());
  // A workbook with one sheet leaves nothing to choose, so the box stays hidden and the picker
  // isn't shown.
  if (fSource.SheetNames().size() == 1) {
    cbTabSheet->setCurrentIndex(0);
    return;
  }
  // The box is shown along with the picker, so the user can still change the sheet before pressing
  // Next.
  lblTabSheet->show();
  cbTabSheet->show();
  const int chosen = SelectFromList(tr("Excel Tab Sheet Selection"),
                                    tr("More than one tab sheet was found in the specified Excel file.  ") +
                                        tr("Please select the tab sheet you wish to import."),
                                    true, fSource.SheetNames(), true);
  cbTabSheet->setCurrentIndex(chosen);
}

// Rebuilds the destination fields and matches them with the source fields. lbSourceFields has to
// be filled before the call. Links made by hand are lost, as the maps are cleared and matched
// afresh.
void TfrmOppImportWizard::fillDestTree()
{
  fTree = TOppImport::DestinationTree(fFiller);
  fMaps.Clear();
  QStringList sources;
  for (int i = 0; i < lbSourceFields->count(); ++i)
    sources << lbSourceFields->item(i)->text();
  // Matching comes before the items are built because they copy each node's Matched text.
  TOppImport::AutoMatch(sources, fTree, fMaps);
  tvDestFields->clear();
  // Items are added in the order of fTree and its children, with none left out or sorted. nodeOf
  // depends on this to find a node by its position.
  for (const TImportDestNode &node : std::as_const(fTree)) {
    auto *item = new QTreeWidgetItem(tvDestFields, {node.Caption, node.Matched, QString()});
    for (const TImportDestNode &child : node.Children)
      new QTreeWidgetItem(item, {child.Caption, child.Matched, QString::number(child.PIKey)});
    item->setExpanded(true);
  }
  if (tvDestFields->topLevelItemCount() > 0)
    tvDestFields->setCurrentItem(tvDestFields->topLevelItem(0));
}

// Finds the node behind a tree item by position: the second child of the third top-level item is
// fTree[2].Children[1]. Returns null for no item or a position outside the tree. The pointer leads
// into fTree, so it must not be kept past the next fillDestTree.
TImportDestNode *TfrmOppImportWizard::nodeOf(QTreeWidgetItem *aItem)
{
  if (!aItem)
    return nullptr;
  if (QTreeWidgetItem *parent = aItem->parent()) {
    const int top = tvDestFields->indexOfTopLevelItem(parent);
    const int child = parent->indexOfChild(aItem);
    return top >= 0 && child >= 0 && child < fTree[top].Children.size() ? &fTree[top].Children[child] : nullptr;
  }
  const int top = tvDestFields->indexOfTopLevelItem(aItem);
  return top >= 0 && top < fTree.size() ? &fTree[top] : nullptr;
}

// Moves one page forward if the current page allows it; otherwise it shows the reason and stays.
// On the last page the same button starts the import.
void TfrmOppImportWizard::Next()
{
  switch (pcWizard->currentIndex()) {
  case pgSource: {
    btnBack->setEnabled(true);
    if (!fSourceOpen) {
      CustomMessageDlg(tr("Unable to connect to import source, please check information"), mtError, mbOK);
      return;
    }
    // The box was filled from SheetNames in order, so its index is also the sheet's index.
    if (!fSource.ReadSheet(cbTabSheet->currentIndex())) {
      CustomMessageDlg(tr("Unable to access source data: ") + fSource.LastError(), mtError, mbOK);
      return;
    }
    lbSourceFields->clear();
    lbSourceFields->addItems(fSource.Fields());
    // Selecting the first field gives Link a source to work with right away. fillDestTree does the
    // same on the other side.
    if (lbSourceFields->count() > 0)
      lbSourceFields->setCurrentRow(0);
    fillDestTree();
    pcWizard->setCurrentIndex(pgMappings);
    break;
  }
  case pgMappings:
    // The mappings page can't be left until a source field is matched to the opportunity template.
    if (!TOppImport::TemplateMatched(fTree)) {
      CustomMessageDlg(TOppImport::TemplateNotMatchedText(), mtWarning, mbOK);
      return;
    }
    pcWizard->setCurrentIndex(pgProgress);
    btnNext->setText(tr("&Finish"));
    break;
  case pgProgress:
    import();
    break;
  }
}

// Going back to the source page means the next step forward reads the sheet again and rebuilds the
// matches. Going back from the progress page keeps them.
void TfrmOppImportWizard::Back()
{
  if (pcWizard->currentIndex() == pgMappings) {
    pcWizard->setCurrentIndex(pgSource);
    btnBack->setEnabled(false);
  } else if (pcWizard->currentIndex() == pgProgress) {
    pcWizard->setCurrentIndex(pgMappings);
  }
  // Needed after the last page, where the button was renamed to Finish.
  btnNext->setText(tr("&Next >"));
}

// Links the current source field to the current destination field, from the button, its shortcut
// or a double click on a source field. Without a selection on both sides nothing happens.
void TfrmOppImportWizard::Link()
{
  QListWidgetItem *source = lbSourceFields->currentItem();
  QTreeWidgetItem *dest = tvDestFields->currentItem();
  TImportDestNode *node = nodeOf(dest);
  if (!source || !node)
    return;
  QString error;
  // The field's row goes along with its name, so the rows of lbSourceFields must keep the order of
  // the source's fields.
  if (!TOppImport::Link(source->text(), lbSourceFields->row(source), *node, fMaps, error)) {
    CustomMessageDlg(error, mtWarning, mbOK);
    return;
  }
  // Shows what TOppImport::Link left in the node, so the column follows the data and not the text
  // that was clicked.
  dest->setText(dcMatched, node->Matched);
}

// Removes the link from both the node and the maps, then blanks the column to match.
void TfrmOppImportWizard::Unlink()
{
  QTreeWidgetItem *dest = tvDestFields->currentItem();
  TImportDestNode *node = nodeOf(dest);
  if (!node)
    return;
  TOppImport::Unlink(*node, fMaps);
  dest->setText(dcMatched, QString());
}

void TfrmOppImportWizard::ShowMapList()
{
  CustomMessageDlg(fMaps.GeneratePrint(), mtInformation, mbOK);
}

// Runs the import in the user interface thread and shows the result on the same page. The flag and
// the disabled buttons keep the user from starting it again, going back or closing the wizard
// meanwhile.
void TfrmOppImportWizard::import()
{
  fRunning = true;
  btnNext->setEnabled(false);
  btnCancel->setEnabled(false);
  btnBack->setEnabled(false);
  pbImport->setValue(0);
  {
    // The inner block ends the busy cursor before any message box appears.
    const TQVBusyCursor busy;
    fResult = TOppImport::Run(fFiller, fNAKey, fSource, fMaps, TContactHistoryRules::CreatorIdentity(fFiller),
                              [this](int aDone, int aCount) {
                                // qMax keeps an empty source from dividing by zero, and 64 bits
                                // keep the product from overflowing. Row 3 of 8 gives 37.
                                pbImport->setValue(int(qint64(aDone) * 100 / qMax(1, aCount)));
                                // Lets the bar and window repaint during the run. User input is
                                // held back, so no click or key is handled in the middle of the
                                // import.
                                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                return true;
                              });
  }
  // Must be cleared before the user is meant to close the window, because reject does nothing
  // while it is set.
  fRunning = false;
  pbImport->setValue(100);
  if (!fResult.Ok) {
    lblStatus->setText(fResult.Error);
    CustomMessageDlg(fResult.Error, mtError, mbOK);
  } else {
    // Records that the run succeeded, even if it created no opportunities; the caller's result
    // depends on it.
    fImported = true;
    QString text = tr("%n opportunities were imported.", nullptr, fResult.Created);
    if (fResult.SkippedUnknownTemplate > 0)
      text += QLatin1Char(' ') + tr("%n rows named no known opportunity template and were skipped.", nullptr,
                                    fResult.SkippedUnknownTemplate);
    lblStatus->setText(text);
  }
  // Finish gives way to Close and Back stays disabled, so one wizard can run only one import.
  // Cancel works again, but reject now treats it as Close.
  btnNext->hide();
  btnClose->show();
  btnClose->setDefault(true);
  btnCancel->setEnabled(true);
}

// Handles the Cancel button as well as Escape and the window's close button, which QDialog also
// sends here. What it does depends on the stage: ignored during the import, closing at once after
// it, and asking first before it.
void TfrmOppImportWizard::reject()
{
  if (fRunning)
    return;
  // After the import the wizard closes as "Close" does.
  if (btnClose->isVisible()) {
    // Accepting makes exec return Accepted, which ShowOppImportWizard requires before it reports
    // an import.
    accept();
    return;
  }
  if (CustomMessageDlg(tr("Are you sure you wish to cancel the Opportunity Import Wizard?"), mtConfirmation,
                       mbYes | mbNo | mbCancel) == mrYes)
    QDialog::reject();
}

// Checks the Modify right on the contact before the wizard opens, so the user doesn't set up
// mappings for nothing. Returns true only if an import succeeded; a failed run closed with Close
// still gives false.
bool ShowOppImportWizard(TQVDBDataFiller &aFiller, int aNAKey)
{
  if (!TContactHistoryRules::HasModify(aFiller, aNAKey)) {
    CustomMessageDlg(TContactHistoryRules::NoModifyContactText(aFiller), mtWarning, mbOK);
    return false;
  }
  TfrmOppImportWizard window(aFiller, aNAKey, QApplication::activeWindow());
  return window.exec() == QDialog::Accepted && window.Imported();
}
