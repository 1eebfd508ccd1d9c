/*
 * Lets the user browse the database's report folders, manage folders and reports, and run a report
 * to the preview, the printer or a PDF file. Choosing a folder makes loadItems fill the report
 * list, and each reload ends in updateButtons; the click methods work on whatever is current in
 * the two trees, whose items carry the database keys in Qt::UserRole. Open, print and PDF share
 * runCurrent, which loads the template, runs it and hands over a run that a preview then owns. All
 * reading and writing goes through fHost, a borrowed pointer that must outlive the dialog. The
 * free functions at the end build that host, check it step by step and only then show the dialog.
 */
#include "ReportExplorer.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "ReportPrompts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// The host needs its key list and mode set before this runs, because the limit label is worked out
// here once and not again. Refresh comes last: it needs both trees, every button and the connected
// signals.
TfrmReportExplorer::TfrmReportExplorer(TfrmQVReports *aHost, QWidget *aParent) : QDialog(aParent), fHost(aHost)
{
  setObjectName(QStringLiteral("frmReportExplorer"));
  setWindowTitle(tr("Report Explorer"));
  auto *layout = new QVBoxLayout(this);
  lblLimit = new QLabel(this);
  lblLimit->setObjectName(QStringLiteral("lblLimit"));
  // The count fills %n in the label, which also lets a translation pick the singular or plural
  // form.
  const int keys = int(fHost->KeyList().size());
  if (fHost->KeyListMode() == klContacts)
    lblLimit->setText(tr("Reports on the contact view print only the %n chosen contact(s).", nullptr, keys));
  else if (fHost->KeyListMode() == klOpps)
    lblLimit->setText(tr("Reports on the opportunity view print only the %n chosen opportunity(s).", nullptr, keys));
  lblLimit->setVisible(fHost->KeyListMode() != klNone);
  layout->addWidget(lblLimit);

  auto *split = new QSplitter(this);
  tvFolders = new QTreeWidget(split);
  tvFolders->setObjectName(QStringLiteral("tvFolders"));
  tvFolders->setHeaderLabel(tr("Folders"));
  lvItems = new QTreeWidget(split);
  lvItems->setObjectName(QStringLiteral("lvItems"));
  lvItems->setHeaderLabels({tr("Name"), tr("Modified")});
  lvItems->setRootIsDecorated(false);
  lvItems->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Index 1 is the report list, so that pane takes the extra width when the window grows.
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);

  auto *buttons = new QHBoxLayout;
  // Makes a button, stores it in the member passed by reference and appends it to the row, so the
  // order of the calls below is the order on screen.
  auto button = [this, buttons](QPushButton *&aButton, const char *aName, const QString &aText) {
    aButton = new QPushButton(aText, this);
    aButton->setObjectName(QString::fromLatin1(aName));
    // Push buttons in a QDialog are auto-default, so Enter would press one of them; here Enter in
    // the report list is meant to open the report.
    aButton->setAutoDefault(false);
    buttons->addWidget(aButton);
  };
  button(btnNewFolder, "btnNewFolder", tr("New &Folder"));
  button(btnNewReport, "btnNewReport", tr("&New Report"));
  button(btnRename, "btnRename", tr("Re&name"));
  button(btnDelete, "btnDelete", tr("&Delete"));
  buttons->addSpacing(12);
  button(btnOpen, "btnOpen", tr("&Open"));
  button(btnDesign, "btnDesign", tr("D&esign"));
  button(btnPrint, "btnPrint", tr("&Print..."));
  button(btnPdf, "btnPdf", tr("Save as P&DF..."));
  buttons->addStretch();
  button(btnClose, "btnClose", tr("&Close"));
  layout->addLayout(buttons);

  connect(tvFolders, &QTreeWidget::currentItemChanged, this, [this] { loadItems(); });
  connect(lvItems, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
  // Qt sends itemActivated for Enter or a double click, depending on the platform's style, so both
  // lead to the same place as the Open button.
  connect(lvItems, &QTreeWidget::itemActivated, this, [this] { OpenClick(); });
  connect(btnNewFolder, &QPushButton::clicked, this, &TfrmReportExplorer::NewFolderClick);
  connect(btnNewReport, &QPushButton::clicked, this, &TfrmReportExplorer::NewReportClick);
  connect(btnRename, &QPushButton::clicked, this, &TfrmReportExplorer::RenameClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmReportExplorer::DeleteClick);
  connect(btnOpen, &QPushButton::clicked, this, &TfrmReportExplorer::OpenClick);
  connect(btnDesign, &QPushButton::clicked, this, &TfrmReportExplorer::DesignClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmReportExplorer::PrintClick);
  connect(btnPdf, &QPushButton::clicked, this, &TfrmReportExplorer::PdfClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // Ties a key to a click method for the whole window, whichever child has the focus. DeleteClick
  // and RenameClick then look at the focus themselves to tell a report from a folder.
  auto shortcut = [this](QKeySequence aKey, void (TfrmReportExplorer::*aSlot)()) {
    auto *action = new QAction(this);
    action->setShortcut(aKey);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, aSlot);
    addAction(action);
  };
  shortcut(QKeySequence::Delete, &TfrmReportExplorer::DeleteClick);
  shortcut(Qt::Key_F2, &TfrmReportExplorer::RenameClick);
  resize(760, 480);
  Refresh();
}

// Rebuilds the folder tree from the database and puts the user back in the folder that was
// current. When the folders cannot be read, the tree stays empty after the message.
void TfrmReportExplorer::Refresh()
{
  // Read before the tree is cleared, because clearing drops the current item and the key would
  // come back as -1.
  const int current = CurrentFolderKey();
  tvFolders->clear();
  QList<TfrmQVReports::TFolder> folders;
  QString error;
  if (!fHost->Folders(folders, error)) {
    ShowError(tr("The report folders could not be read: %1").arg(error));
    return;
  }
  // Two passes: all items are made first and linked afterwards, since a folder may come before its
  // parent in the list. With folder 2 under folder 1 listed first, a single pass would not find 1
  // yet.
  QHash<int, QTreeWidgetItem *> byKey;
  for (const TfrmQVReports::TFolder &f : folders) {
    auto *item = new QTreeWidgetItem({f.Name});
    item->setData(0, Qt::UserRole, f.Key);
    byKey.insert(f.Key, item);
  }
  for (const TfrmQVReports::TFolder &f : folders) {
    // A folder that names itself as parent, or a parent key that is not in the list, gets nullptr
    // here and is shown at the top level. Without the first test the item would be added to
    // itself.
    QTreeWidgetItem *parent = f.ParentKey != f.Key ? byKey.value(f.ParentKey) : nullptr;
    if (parent)
      parent->addChild(byKey.value(f.Key));
    else
      tvFolders->addTopLevelItem(byKey.value(f.Key));
  }
  tvFolders->expandAll();
  // If the former folder is gone, for example just deleted, the first top-level folder is taken;
  // with no folders at all this is nullptr.
  QTreeWidgetItem *select = byKey.value(current, tvFolders->topLevelItem(0));
  tvFolders->setCurrentItem(select);
  // In an empty tree setCurrentItem changes nothing and sends no signal, so the direct call makes
  // sure that the list and the buttons still match.
  loadItems();
}

// Refills the report list for the current folder and leaves some report current whenever there is
// one.
void TfrmReportExplorer::loadItems()
{
  // Kept from before the clear, so that a reload of the same folder, as after the designer closes,
  // returns to the same report. After a change of folder the key is normally not found and the
  // first report is taken below.
  const int currentItem = CurrentItemKey();
  lvItems->clear();
  const int folder = CurrentFolderKey();
  // The key alone cannot tell "no folder" (-1) from a folder whose own key is negative, so a
  // current item is enough to read the reports.
  if (folder >= 0 || tvFolders->currentItem()) {
    QList<TfrmQVReports::TItem> items;
    QString error;
    if (!fHost->Items(folder, items, error))
      ShowError(tr("The reports could not be read: %1").arg(error));
    for (const TfrmQVReports::TItem &i : items) {
      auto *item = new QTreeWidgetItem(
          {i.Name, QVDateTime::ShortDateTimeText(QVDateTime::ToQDateTime(i.Modified))});
      item->setData(0, Qt::UserRole, i.Key);
      lvItems->addTopLevelItem(item);
      if (i.Key == currentItem)
        lvItems->setCurrentItem(item);
    }
  }
  if (!lvItems->currentItem() && lvItems->topLevelItemCount() > 0)
    lvItems->setCurrentItem(lvItems->topLevelItem(0));
  updateButtons();
}

// Rename and Delete need only a folder, because they fall back to it when no report is current.
// The four actions on a report need a report.
void TfrmReportExplorer::updateButtons()
{
  const bool folder = tvFolders->currentItem() != nullptr;
  const bool item = lvItems->currentItem() != nullptr;
  btnNewReport->setEnabled(folder);
  btnRename->setEnabled(folder);
  btnDelete->setEnabled(folder);
  for (QPushButton *b : {btnOpen, btnDesign, btnPrint, btnPdf})
    b->setEnabled(item);
}

// Gives -1 when nothing is current, as CurrentItemKey does; callers test for it before they use
// the key.
int TfrmReportExplorer::CurrentFolderKey() const
{
  return tvFolders->currentItem() ? tvFolders->currentItem()->data(0, Qt::UserRole).toInt() : -1;
}

int TfrmReportExplorer::CurrentItemKey() const
{
  return lvItems->currentItem() ? lvItems->currentItem()->data(0, Qt::UserRole).toInt() : -1;
}

// Searches subfolders too and takes the first exact match when several folders share the name.
// Making it current also loads its reports through the signal.
bool TfrmReportExplorer::SelectFolder(const QString &aName)
{
  const QList<QTreeWidgetItem *> found = tvFolders->findItems(aName, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty())
    return false;
  tvFolders->setCurrentItem(found.first());
  return true;
}

bool TfrmReportExplorer::SelectItem(const QString &aName)
{
  const QList<QTreeWidgetItem *> found = lvItems->findItems(aName, Qt::MatchExactly);
  if (found.isEmpty())
    return false;
  lvItems->setCurrentItem(found.first());
  return true;
}

// aValue is both the text offered and the answer; on Cancel it keeps what the caller put in.
bool TfrmReportExplorer::AskText(const QString &aCaption, const QString &aPrompt, QString &aValue)
{
  bool ok = false;
  const QString text = QInputDialog::getText(this, aCaption, aPrompt, QLineEdit::Normal, aValue, &ok);
  if (ok)
    aValue = text;
  return ok;
}

bool TfrmReportExplorer::Confirm(const QString &aText)
{
  return QVMessageDlg(aText, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes;
}

void TfrmReportExplorer::ShowError(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtError, {mrOk});
}

// A blank name counts as a cancel. The new folder goes under the current one, and -1 is passed as
// the parent when there is none.
void TfrmReportExplorer::NewFolderClick()
{
  QString name;
  if (!AskText(tr("New Folder"), tr("Name of the new folder:"), name) || name.trimmed().isEmpty())
    return;
  QString error;
  if (!fHost->AddFolder(name.trimmed(), tvFolders->currentItem() ? CurrentFolderKey() : -1, error))
    ShowError(tr("The folder could not be made: %1").arg(error));
  // Runs after a failure as well, so the tree shows what the database really holds.
  Refresh();
}

// Stores a template that holds just the title first, because the designer needs the key of an
// existing item to save to.
void TfrmReportExplorer::NewReportClick()
{
  if (!tvFolders->currentItem())
    return;
  QString name;
  if (!AskText(tr("New Report"), tr("Name of the new report:"), name) || name.trimmed().isEmpty())
    return;
  TQVReportTemplate t;
  t.Title = name.trimmed();
  QString error;
  const int key = fHost->AddItem(CurrentFolderKey(), t.Title, t, error);
  if (key < 0) {
    ShowError(tr("The report could not be made: %1").arg(error));
    return;
  }
  loadItems();
  // The row is found by name, while the designer gets the key from AddItem and so does not depend
  // on which row was selected.
  SelectItem(t.Title);
  ShowDesigner(key, t);
}

// Renames a report or a folder, and the title of the question tells the user which. The old name
// is offered for editing, and a blank answer changes nothing.
void TfrmReportExplorer::RenameClick()
{
  // The report when one is chosen and has the focus, else the folder.
  const bool item = lvItems->currentItem() && (lvItems->hasFocus() || !tvFolders->hasFocus());
  QTreeWidgetItem *current = item ? lvItems->currentItem() : tvFolders->currentItem();
  if (!current)
    return;
  QString name = current->text(0);
  if (!AskText(item ? tr("Rename Report") : tr("Rename Folder"), tr("New name:"), name) || name.trimmed().isEmpty())
    return;
  QString error;
  const bool ok = item ? fHost->RenameItem(CurrentItemKey(), name.trimmed(), error)
                       : fHost->RenameFolder(CurrentFolderKey(), name.trimmed(), error);
  if (!ok)
    ShowError(tr("The name could not be changed: %1").arg(error));
  Refresh();
}

void TfrmReportExplorer::DeleteClick()
{
  // The folder is meant only when no report is current or the folder tree has the focus. With the
  // focus elsewhere, such as on a button, a current report is taken; RenameClick chooses in the
  // same way.
  const bool item = lvItems->currentItem() && (lvItems->hasFocus() || !tvFolders->hasFocus());
  QTreeWidgetItem *current = item ? lvItems->currentItem() : tvFolders->currentItem();
  if (!current)
    return;
  if (!Confirm(item ? tr("Delete the report \"%1\"?").arg(current->text(0))
                    : tr("Delete the folder \"%1\"?").arg(current->text(0))))
    return;
  QString error;
  const bool ok = item ? fHost->DeleteItem(CurrentItemKey(), error) : fHost->DeleteFolder(CurrentFolderKey(), error);
  if (!ok)
    ShowError(tr("It could not be deleted: %1").arg(error));
  Refresh();
}

// Loads the current report's template afresh and runs it, asking for prompt values and showing
// progress on the way. With no report current it returns nullptr without a message; otherwise a
// nullptr follows an error that was shown.
std::unique_ptr<TfrmQVReports::TRun> TfrmReportExplorer::runCurrent()
{
  const int key = CurrentItemKey();
  if (key < 0)
    return nullptr;
  TQVReportTemplate t;
  QString error;
  if (!fHost->LoadTemplate(key, t, error)) {
    ShowError(error);
    return nullptr;
  }
  // A template without a title runs under the report's name in the list.
  if (t.Title.isEmpty())
    t.Title = lvItems->currentItem()->text(0);
  // Both helpers must live until RunReport returns: it gets a pointer to the prompts, and the
  // progress functions hold a bare pointer to the dialog inside progress.
  TQVReportPromptsDlg prompts(this);
  TQVReportProgressDlg progress(this, tr("Reading the report's data..."));
  auto run = fHost->RunReport(t, &prompts, error, progress.Progress(), progress.ReadProgress());
  if (!run)
    ShowError(error);
  return run;
}

// The preview takes over the run and frees it when the window is closed and this method returns.
void TfrmReportExplorer::ShowPreview(std::unique_ptr<TfrmQVReports::TRun> aRun)
{
  TfrmReportPreview preview(std::move(aRun), this);
  preview.exec();
}

void TfrmReportExplorer::ShowDesigner(int aItemKey, const TQVReportTemplate &aTemplate)
{
  TfrmReportDesigner designer(fHost, aItemKey, aTemplate, this);
  designer.exec();
  // Reads the list again, since a save in the designer can change what its rows show.
  loadItems();
}

void TfrmReportExplorer::OpenClick()
{
  if (auto run = runCurrent())
    ShowPreview(std::move(run));
}

// Passes the template on as stored. Unlike runCurrent it does not fill in a missing title, so
// opening the designer does not make the item's name look like a saved title.
void TfrmReportExplorer::DesignClick()
{
  const int key = CurrentItemKey();
  if (key < 0)
    return;
  TQVReportTemplate t;
  QString error;
  if (!fHost->LoadTemplate(key, t, error)) {
    ShowError(error);
    return;
  }
  ShowDesigner(key, t);
}

// The preview is built but not executed, so no preview window opens; it serves for its pages, its
// print dialog and its messages. PdfClick does the same.
void TfrmReportExplorer::PrintClick()
{
  if (auto run = runCurrent()) {
    TfrmReportPreview preview(std::move(run), this);
    preview.PrintClick();
  }
}

void TfrmReportExplorer::PdfClick()
{
  if (auto run = runCurrent()) {
    TfrmReportPreview preview(std::move(run), this);
    preview.SavePdfClick();
  }
}

namespace {

// Returns false without a message when there is no open connection, and false after a message when
// the keys are refused. Once past those checks the answer is true, also when the set-up fails or
// the print right is missing, because the user has been told why.
bool showExplorer(TQVDBDataFiller *aDataFiller, const QString &aKeys, TKLMode aMode)
{
  if (!aDataFiller || !aDataFiller->DBConnection() || !aDataFiller->DBConnection()->Connected())
    return false;
  // Lives on the stack for the whole modal dialog, which keeps just a pointer to it. The keys are
  // set before the explorer is made, since its constructor reads them for the limit label.
  TfrmQVReports host(aDataFiller);
  QString message;
  // A failed connection ends the set-up: nothing else is tried on it.
  if (!host.Setup(message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtError, {mrOk});
    return true;
  }
  // Keys that are refused open nothing: the caller learns it did not run.
  if (!host.SetKeyList(aKeys, aMode, message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  if (!host.CheckPrintRight(message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  TfrmReportExplorer explorer(&host, QApplication::activeWindow());
  explorer.exec();
  return true;
}

} // namespace

// klNone is the mode in which the explorer hides its limit label.
bool ShowReportExplorer(TQVDBDataFiller *aDataFiller)
{
  return showExplorer(aDataFiller, QString(), klNone);
}

bool ShowReportsForKeyList(TQVDBDataFiller *aDataFiller, const QString &aKeys, TKLMode aMode)
{
  return showExplorer(aDataFiller, aKeys, aMode);
}
