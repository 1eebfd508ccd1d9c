/*
 * Runs a modal window that copies report templates between files and the database's report
 * folders. The folder tree drives the report list: a change of the current folder calls
 * LoadReports, which reads that folder's reports through fTemplates and remembers the folder in
 * fCurrnetFolderID to avoid reading it twice. Each tree item carries its database key in
 * Qt::UserRole, and import and export take their keys from there. The button handlers only ask for
 * files, while ImportFiles and ExportToFolder do the work and go on with the next entry after a
 * failure.
 */
#include "ImportReports.h"

#include "QVPrompts.h"
#include "QVReportTemplates.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kFilter = QStringLiteral("Reports (*.rtm);;All Files (*)");
} // namespace

TfrmImportReports::TfrmImportReports(TQVADOConnection *aADOCon, QWidget *aParent)
    : QDialog(aParent), fADOCon(aADOCon), fTemplates(std::make_unique<TQVReportTemplates>(aADOCon))
{
  setObjectName(QStringLiteral("frmImportReports"));
  setWindowTitle(tr("Manage Reports"));
  // The widgets and their connections must exist before the folders are loaded, because
  // LoadFolders selects the first folder and that signal already fills the report list. The
  // LoadReports call after it then finds the folder remembered and returns.
  createWidgets();
  LoadFolders();
  LoadReports();
}

// Defined here because the header only declares TQVReportTemplates, and the unique_ptr needs the
// complete type to destroy it.
TfrmImportReports::~TfrmImportReports() = default;

void TfrmImportReports::createWidgets()
{
  resize(560, 380);
  auto *layout = new QVBoxLayout(this);
  auto *split = new QSplitter(this);
  tlFolders = new QTreeWidget(split);
  tlFolders->setObjectName(QStringLiteral("tlFolders"));
  tlFolders->setHeaderLabels({tr("Description")});
  tlFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdReports = new QTreeWidget(split);
  grdReports->setObjectName(QStringLiteral("grdReports"));
  grdReports->setHeaderLabels({tr("Description")});
  grdReports->setRootIsDecorated(false);
  // Several reports can be selected, and ExportToFolder writes one file for each.
  grdReports->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grdReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  layout->addWidget(split, 1);
  auto *buttons = new QHBoxLayout;
  btnImport = new QPushButton(tr("&Import"), this);
  btnImport->setObjectName(QStringLiteral("btnImport"));
  btnExport = new QPushButton(tr("&Export"), this);
  btnExport->setObjectName(QStringLiteral("btnExport"));
  btnDone = new QPushButton(tr("&Done"), this);
  btnDone->setObjectName(QStringLiteral("btnDone"));
  buttons->addWidget(btnImport);
  buttons->addWidget(btnExport);
  buttons->addStretch(1);
  buttons->addWidget(btnDone);
  layout->addLayout(buttons);
  connect(btnImport, &QPushButton::clicked, this, &TfrmImportReports::ImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TfrmImportReports::ExportClick);
  connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
  connect(tlFolders, &QTreeWidget::currentItemChanged, this, [this] { LoadReports(); });
}

void TfrmImportReports::showError(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtError, {mrOk});
}

void TfrmImportReports::LoadFolders()
{
  tlFolders->clear();
  QList<TQVReportTemplates::TFolder> folders;
  if (!fTemplates->Folders(folders)) {
    showError(tr("Error executing: %1 error: %2").arg(fTemplates->LastSQL(), fTemplates->LastError()));
    return;
  }
  // A tree by key and parent key; a folder whose parent is not there (the
  // root's parent) stands at the top.
  QHash<int, QTreeWidgetItem *> items;
  // All items are created before any is placed, so the order of the rows does not matter: folder 5
  // with parent 2 finds its parent even when it is listed before folder 2.
  for (const auto &f : folders) {
    auto *item = new QTreeWidgetItem({f.Name});
    item->setData(0, Qt::UserRole, f.Key);
    items.insert(f.Key, item);
  }
  for (const auto &f : folders) {
    // A folder that names itself as parent is put at the top, since an item cannot be its own
    // child. For an unknown parent key, value() gives a null pointer, with the same outcome.
    QTreeWidgetItem *parent = f.ParentKey != f.Key ? items.value(f.ParentKey) : nullptr;
    if (parent)
      parent->addChild(items.value(f.Key));
    else
      tlFolders->addTopLevelItem(items.value(f.Key));
  }
  tlFolders->expandAll();
  // Setting the current item raises currentItemChanged, which loads the reports of this folder.
  if (tlFolders->topLevelItemCount() > 0)
    tlFolders->setCurrentItem(tlFolders->topLevelItem(0));
}

int TfrmImportReports::FocusedFolder() const
{
  QTreeWidgetItem *item = tlFolders->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmImportReports::LoadReports()
{
  const int folder = FocusedFolder();
  // A folder whose reports are already shown is not read again. Code that changes a folder's
  // contents must clear fCurrnetFolderID first, or the list stays as it was. Key 0 counts as a
  // folder; only negative keys mean none.
  if (folder < 0 || QString::number(folder) == fCurrnetFolderID)
    return;
  grdReports->clear();
  QList<TQVReportTemplates::TItem> items;
  if (!fTemplates->Items(folder, items))
    showError(tr("Error executing: %1 error: %2").arg(fTemplates->LastSQL(), fTemplates->LastError()));
  for (const auto &i : items) {
    auto *item = new QTreeWidgetItem(grdReports, {i.Name});
    // The database key travels with the row, and ExportToFolder uses it to fetch the template.
    item->setData(0, Qt::UserRole, i.Key);
  }
  fCurrnetFolderID = QString::number(folder);
}

void TfrmImportReports::ImportClick()
{
  // Checked before the file dialog opens, so that nobody chooses files that have nowhere to go.
  // ImportFiles checks again because it can be called directly.
  if (FocusedFolder() < 0) {
    QVMessageDlg(tr("Please select a folder to store the imported reports."), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  ImportFiles(QFileDialog::getOpenFileNames(this, tr("Import Reports"), QString(), kFilter));
}

void TfrmImportReports::ImportFiles(const QStringList &aFiles)
{
  const int folder = FocusedFolder();
  if (folder < 0) {
    QVMessageDlg(tr("Please select a folder to store the imported reports."), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  // Each file stands alone: one that cannot be read, or whose description prompt is cancelled, is
  // passed over and the rest are still imported.
  for (const QString &file : aFiles) {
    QString text, error;
    if (!TQVReportTemplates::ReadTemplateFile(file, text, error)) {
      showError(error);
      continue;
    }
    QString description = TQVReportTemplates::ProposedDescription(file);
    // Keeps the proposed description for the prompt's text, while the other variable is the one
    // handed over for editing and then stored.
    const QString name = description;
    // Without a prompter the file is skipped; it is not imported under the proposed description.
    if (!QVPrompter() || !QVPrompter()->InputQuery(tr("Select a Description"),
                                                   tr("Enter a description for \"%1\".").arg(name), description))
      continue;
    if (!fTemplates->Import(folder, description, text))
      showError(tr("Error adding report \"%1\" error: %2").arg(description, fTemplates->LastError()));
  }
  // The folder is still the focused one, so without this LoadReports would return early and the
  // new reports would not appear.
  fCurrnetFolderID.clear();
  LoadReports();
}

void TfrmImportReports::ExportClick()
{
  if (grdReports->selectedItems().isEmpty())
    return;
  // Only the folder of the chosen name is used; the files are named after the report descriptions.
  // The dialog's own overwrite question would therefore concern a file that may never be written,
  // and ExportToFolder asks for each real file instead.
  const QString file = QFileDialog::getSaveFileName(this, tr("Export Reports"), QString(), kFilter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (!file.isEmpty())
    ExportToFolder(QFileInfo(file).absolutePath());
}

void TfrmImportReports::ExportToFolder(const QString &aFolder)
{
  for (QTreeWidgetItem *item : grdReports->selectedItems()) {
    QString text;
    if (!fTemplates->Template(item->data(0, Qt::UserRole).toInt(), text)) {
      showError(tr("Error executing: %1 error: %2").arg(fTemplates->LastSQL(), fTemplates->LastError()));
      continue;
    }
    // The description comes from the database: it names a file inside the
    // chosen folder and nothing else, and an existing file is replaced
    // only when the user agrees.
    const QString path = TQVReportTemplates::ExportFileName(aFolder, item->text(0));
    // Any answer but Yes skips this report only, and the loop goes on with the next one.
    if (QFileInfo::exists(path) &&
        QVMessageDlg(tr("The file \"%1\" exists already. Do you wish to replace it?").arg(path),
                     TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
      continue;
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit(). If
    // opening, writing or committing fails, an existing file keeps its old contents.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(TQVReportTemplates::EncodeTemplate(text)) < 0 ||
        !out.commit())
      showError(tr("The report file \"%1\" could not be written: %2").arg(path, out.errorString()));
  }
}

void ShowManageReports(TQVADOConnection *aADOCon, QWidget *aParent)
{
  // The window lives on the stack until exec() returns, so the connection has to stay valid for
  // the whole modal loop.
  TfrmImportReports window(aADOCon, aParent);
  window.exec();
}
