/*
 * Leads the user through an import as a wizard, from choosing a source to running it. fFlow holds
 * the current page and decides the next one; next() does the work of the page, tells fFlow how it
 * went and hands the page it returns to showPage(). The last step, runImport(), gathers the links,
 * options and duplicate handling from the earlier pages and passes the dialog itself to the
 * importer. While a table import runs, Start() and Step() move the bar, and Cancelled() lets
 * clicks through so that cancel() can raise fStop.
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

// The open dialog's filter from the "Caption|pattern|..." form.
QString dialogFilter(const QString &aFilter)
{
  // Turns "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" into "Text Files (*.txt);;All Files
  // (*.*)". The caption is cut at its first bracket and the bracket is rebuilt from the pattern,
  // with semicolons between patterns becoming spaces as Qt expects.
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList out;
  // Steps by pairs, so a last caption without a pattern is dropped and an empty filter gives an
  // empty result.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") +
               QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
  return out.join(QStringLiteral(";;"));
}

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
  // showPage() uses the TQVImportPage value as the stack index, so the pages must be added in the
  // order of that enum.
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
    // The topic is looked up at the click, so it follows the current page. Without a router the
    // button does nothing.
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(QCoreApplication::applicationDirPath() + QStringLiteral("/qv.chm"),
                       TQVImportFlow::HelpTopic(fFlow.Page()));
  });

  // Lives as long as the dialog: the group page checks names through it and each table run
  // receives it.
  fDupAction = std::make_unique<QVImporter::TDupAction>(fDupState, fDatamod);
  // A file is what a newcomer imports first; the mailbox is one choice away.
  cbSourceType->setCurrentText(QStringLiteral("Text File"));
  // On a non-editable box setCurrentText() changes nothing when no entry matches, so a missing
  // selection falls back to the first entry.
  if (cbSourceType->currentIndex() < 0)
    cbSourceType->setCurrentIndex(0);
  // Called directly so that fFlow and the controls fit the selected type before the first page
  // appears.
  sourceTypeChanged();
  showPage(ipSource);
}

TfrmImportMain::~TfrmImportMain() = default;

// Brings the stack, the title and the buttons into line with the flow. fFlow must already have
// moved to aPage, because the button states and the caption are read from fFlow and not from the
// argument.
void TfrmImportMain::showPage(TQVImportPage aPage)
{
  pcMain->setCurrentIndex(aPage);
  lblTitle->setText(TQVImportFlow::PageTitle(aPage));
  btnBack->setEnabled(fFlow.BackEnabled() && !fRunning);
  btnNext->setEnabled(fFlow.NextEnabled() && !fRunning);
  btnNext->setText(fFlow.NextCaption());
  // A window the user made lower than 380 grows to that height here, and the minimum stays in
  // force on the pages after it.
  if (aPage == ipLinks)
    setMinimumHeight(380);
  // Whichever page led here (source, text settings or table), the list of
  // known databases is there the first time.
  if (aPage == ipDestination && !rbFromList->isChecked() && !rbDirect->isChecked()) {
    // Also ends the first-time condition: with a choice made, coming back to this page does not
    // read the list again.
    rbFromList->setChecked(true);
    TQVRegRdr reg;
    lbDatabases->clear();
    lbDatabases->addItems(reg.DBList());
  }
}

void TfrmImportMain::sourceTypeChanged()
{
  // Must come first, since Controls() is read for the type set here.
  fFlow.SetSourceType(cbSourceType->currentText());
  const TQVSourceControls &c = fFlow.Controls();
  edPath->setText(c.Path);
  edPath->setEnabled(c.PathEnabled);
  btnBrowse->setEnabled(c.BrowseEnabled);
  for (QWidget *w : {static_cast<QWidget *>(lblUserName), static_cast<QWidget *>(edUserName),
                     static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edPassword)})
    w->setVisible(c.UserVisible);
  // Hidden fields are emptied too, so a name or password typed for one source type is not carried
  // over to another.
  if (!c.UserVisible) {
    edUserName->clear();
    edPassword->clear();
  }
  cbIncludeHistory->setVisible(c.HistoryVisible);
  // Unticked on each change of type, so options() reports history only if the user ticked it for
  // the present type.
  cbIncludeHistory->setChecked(false);
}

bool TfrmImportMain::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // A double click in the path field works like the browse button, and only while that button is
  // enabled. Returning true keeps the field from also selecting a word.
  if (aWatched == edPath && aEvent->type() == QEvent::MouseButtonDblClick && btnBrowse->isEnabled()) {
    browse();
    return true;
  }
  if ((aWatched == pnlAddBar || aWatched == pnlSourceBar) && aEvent->type() == QEvent::MouseButtonPress) {
    const auto *mouse = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    // All three keys must be held with the right button; further modifiers do not matter. On
    // pnlAddBar this reveals the link template buttons, on pnlSourceBar it exports the column
    // names.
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
  // A cancelled dialog leaves path empty, and the old text then stays.
  if (!path.isEmpty())
    edPath->setText(path);
}

// Returns an empty string when the user cancels, which the callers take as "do nothing".
QString TfrmImportMain::askFile(bool aSave, const QString &aCaption, const QString &aFilter, const QString &aSuffix)
{
  QFileDialog dlg(this, aCaption, QString(), dialogFilter(aFilter));
  dlg.setObjectName(QStringLiteral("dlgLinkFile"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(aSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; loading insists on an existing file.
  dlg.setFileMode(aSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Added when the user types no extension: "links" becomes "links.qit" for a template.
  dlg.setDefaultSuffix(aSuffix);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return {};
  return dlg.selectedFiles().first();
}

void TfrmImportMain::saveLinks()
{
  const QString file = askFile(true, tr("Save Links"), TQVLinkTree::TemplateFilter(), QStringLiteral("qit"));
  QString error;
  // A cancelled dialog skips both the saving and the message.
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
  // Reached only after a successful load, so a failed one keeps the previous template file and the
  // state of the buttons. From here on the links come from the template, and the controls for
  // linking by hand are switched off.
  fTemplateFile = file;
  for (QWidget *w : std::initializer_list<QWidget *>{tlQVFieldList, btnLink, btnUnlink})
    w->setEnabled(false);
  btnViewLinks->setEnabled(true);
}

void TfrmImportMain::viewLinks()
{
  // Tested at the click, since the file may have been moved or deleted after it was loaded.
  if (!fTemplateFile.isEmpty() && QFileInfo::exists(fTemplateFile))
    QDesktopServices::openUrl(QUrl::fromLocalFile(fTemplateFile));
}

void TfrmImportMain::exportColumnNames()
{
  const QString file =
      askFile(true, tr("Save"), QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"), QStringLiteral("txt"));
  if (file.isEmpty())
    return;
  // QSaveFile writes beside the target and replaces it only in commit(), so a failed export leaves
  // an existing file as it was.
  QSaveFile out(file);
  bool ok = out.open(QIODevice::WriteOnly);
  // One column name per line in UTF-8. Once a write fails, ok stays false and the remaining names
  // are skipped.
  for (const QString &column : fColumns)
    ok = ok && out.write((column + QLatin1Char('\n')).toUtf8()) >= 0;
  if (!ok || !out.commit())
    QVMessageDlg(tr("Cannot write the file \"%1\": %2").arg(file, out.errorString()), TQVMsgDlgType::mtError, {mrOk});
}

void TfrmImportMain::showEvent(QShowEvent *aEvent)
{
  if (!fPositionRestored) {
    // Restoring happens at the first show only. done() reads the flag as well, so a window that
    // was never shown stores no position.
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

TQVImportRunOptions TfrmImportMain::options() const
{
  TQVImportRunOptions o;
  // runImport() compares this id with TDupAction::caCreateDuplicate, so the button ids in the
  // group must be the TDupAction values.
  o.Action = rgCollision->checkedId();
  o.CheckEmail = cbEmail->isChecked();
  o.CheckAddress = cbAddress->isChecked();
  o.CheckPhone = cbPhone->isChecked();
  o.CheckGenQual = cbGenQual->isChecked();
  o.CheckDisplayName = cbDisplayName->isChecked();
  o.ImportFirstLine = cbFirstLine->isChecked();
  o.IncludeHistory = cbIncludeHistory->isChecked();
  o.GroupName = edGroup->text().trimmed();
  // The first index of cbPrimary is 0 for the person and 1 for the organisation; the second picks
  // mailing address, email, phone or fax, in that order.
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
    // Stored before CanOpenSource() is asked, so that the flow holds what the user typed.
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
    // The flow can go from here straight to the progress page. The reset done when leaving the
    // collision page is then passed over, so the bar and the caption are set here.
    if (fFlow.Page() == ipProgress) {
      pbImport->setValue(0);
      btnCancel->setText(tr("&Cancel"));
    }
    if (fFlow.Page() == ipGroup) {
      // The field names come from the connected database, so the check boxes can be labelled only
      // after connectDestination().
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
    // Trimmed just as in options(), so the name checked is the name the run gets. If the check
    // fails, the user stays on this page.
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
    // Filled only when the flow did arrive at the primaries, after takeLinks() has collected the
    // links.
    if (fFlow.Page() == ipPersonPrimaries)
      fillPrimaries();
    break;
  case ipPersonPrimaries:
  case ipOrgPrimaries:
    showPage(fFlow.Next(true));
    break;
  case ipCollisions:
    // Clears what an earlier run in the same window left behind. The caption matters beyond looks,
    // because cancel() decides by it.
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
  // The first click during a run raises fStop and changes the caption. A second click before the
  // run has ended finds "&Close" with fRunning still true and does nothing; once the run is over,
  // the same button closes the window. The caption set for a run must therefore stay exactly
  // "&Cancel".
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
  // A history file takes its own path: it uses no links, duplicate handling or checkpoints and
  // returns before any of them are set up.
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
  // Lists the links that the run will leave out, given the number of source columns. Answering No
  // returns before fRunning or a button is touched, so the wizard stays usable.
  const QStringList passedOver = run.CheckMatchedList(fMatchedList, int(fColumns.size()));
  if (!passedOver.isEmpty() &&
      QVMessageDlg(tr("These links will not be imported:\n%1\n\nImport the other links?").arg(passedOver.join('\n')),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  TQVImportRunOptions o = options();
  // fDupState outlives a run, so a group chosen for an earlier one is switched off first.
  fDupState.SetUseDupGroup(false);
  if (o.Action == QVImporter::TDupAction::caCreateDuplicate &&
      QVMessageDlg(tr("Importing this data may create duplicate contacts in your Quorvane database. \r\nYou may "
                      "manually merge these duplicate records at a later time. Would you like \r\nto create a group "
                      "to flag these duplicate entries?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes) {
    int key = -1;
    // If the user picks no group, the import still goes ahead, only without flagging the
    // duplicates.
    if (SelectGroupNoOpen(key, tr("Please select a group for Duplicate Imports"))) {
      TQVGroup *group = fDatamod->DataFiller()->GroupManager()->GroupList()->GroupByKey(key);
      // A key that finds no group counts as no group.
      fDupState.SetUseDupGroup(group != nullptr);
      fDupState.SetDupGroup(group);
    }
  }
  // Lets the end of the run tell whether the list has grown. From 3 to 5 entries the report is
  // offered, and both question and report take all 5; if it stays at 3, nothing is asked.
  const int dupsBefore = int(fDupState.DupList().size());
  // A run of the same file into the same database that stopped goes on
  // where it stopped, if the user wants: the rows before are in already.
  const QString table = lbTables->currentItem() ? lbTables->currentItem()->text() : QString();
  const QString file = edPath->text().trimmed();
  // The key joins source path, table and database, so a stop in one table does not offer to resume
  // another. The absolute path makes a relative spelling of the same file match, and without a
  // table the middle part is empty.
  TQVImportResumeStore resume(QFileInfo(file).absoluteFilePath() + QLatin1Char('|') + table + QLatin1Char('|') +
                              fDatabaseName);
  TQVImportCheckpoint stored;
  if (resume.Stored(stored)) {
    // The stored checkpoint is weighed against the connected database; a result of 0 or less
    // offers no resuming. With 120, Yes sets ResumeAfterRow to 120 and No leaves the option at its
    // default.
    const int after = TQVImportRun::ResumeAfter(fDatamod->DBConnection(), stored);
    if (after > 0 && QVMessageDlg(tr("The last import of \"%1\" into this database stopped after row %2.  Go on "
                                     "after row %2?\n\nNo imports the file from its first row.")
                                      .arg(QFileInfo(file).fileName())
                                      .arg(after),
                                  TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
      o.ResumeAfterRow = after;
  }
  // Handed over for a fresh run as well as for a resumed one.
  run.SetCheckpoints(&resume);
  // Set only after the last question, because the early return above must leave the dialog idle.
  fRunning = true;
  fStop = false;
  btnNext->setEnabled(false);
  btnBack->setEnabled(false);
  btnAbout->setEnabled(false);
  btnCancel->setText(tr("&Cancel"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The returned page is not shown, so the progress page stays in view during the run.
  fFlow.Next(true);
  const TQVImportRunResult result = run.RunImport(*fSource, fMatchedList, o, this);
  // Restored before the message boxes, so they do not appear under a wait cursor.
  QApplication::restoreOverrideCursor();
  fRunning = false;
  if (!result.Message.isEmpty())
    QVMessageDlg(result.Message, TQVMsgDlgType::mtInformation, {mrOk});
  // A run that did not start shows only its message, if it has one, and no summary.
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
  // Next stays disabled after a run until showPage(), for instance through Back, sets it again
  // from the flow.
  btnBack->setEnabled(true);
  // After a stop, cancel() has already changed the caption.
  if (!result.Stopped)
    btnCancel->setText(tr("Close"));
}

void TfrmImportMain::showSummary(const TQVImportRunResult &aResult)
{
  // The label keeps the figures on the page after the message box is closed.
  lblSummary->setText(aResult.Summary());
  lblSummary->show();
  // Without failed rows a plain notice is enough; otherwise the box becomes a warning that offers
  // to open the log.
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
  // With the bar's default minimum of 0, a maximum of 0 makes Qt show a busy indicator instead of
  // a percentage.
  pbImport->setMaximum(aMaximum);
  pbImport->setValue(0);
}

// The text passed with the position is ignored; only the bar moves.
void TfrmImportMain::Step(int aPosition, const QString &)
{
  pbImport->setValue(aPosition);
}

bool TfrmImportMain::Cancelled()
{
  // The run holds the GUI thread, so a click on Cancel is delivered here and cancel() can set
  // fStop just before it is returned. Other clicks get through as well, which is why runImport()
  // disables buttons beforehand.
  QCoreApplication::processEvents();
  return fStop;
}

// Nothing to do, as runImport() puts the buttons and the cursor back once the run has returned.
void TfrmImportMain::Finish() {}
