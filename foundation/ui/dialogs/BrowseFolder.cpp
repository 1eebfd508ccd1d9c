/*
 * Runs a folder dialog extended with a status line and an optional extra button. Execute builds
 * the dialog on the stack, adds the extras to its grid, and connects its signals to
 * selectionChanged, which updates the status text, the buttons and the caller's callback. The
 * pointers to dialog, button and label are set only while Execute runs, so the methods that use
 * them check for null.
 */
#include "BrowseFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

TBrowseFolder::TBrowseFolder(QObject *aOwner) : QObject(aOwner) {}

TBrowseFolder::~TBrowseFolder() = default;

QString TBrowseFolder::ShortenPath(const QString &aPath)
{
  constexpr int kMax = 35;
  const qsizetype back = aPath.indexOf(QLatin1Char('\\')), slash = aPath.indexOf(QLatin1Char('/'));
  const QChar sep = back >= 0 && (slash < 0 || back < slash) ? QLatin1Char('\\') : QLatin1Char('/');
  QStringList parts = aPath.split(QRegularExpression(QStringLiteral("[\\\\/]")));
  // "/home/user/documents/projects/reports" has 37 characters: "home" becomes "...", which gives
  // 36, then "user" is dropped, which gives 31. A path of two parts has no middle and stays as it
  // is.
  if (aPath.size() > kMax && parts.size() > 2)
    parts[1] = QStringLiteral("...");
  // Stops at three parts, so the last one is kept whole however long it is.
  while (parts.join(sep).size() > kMax && parts.size() > 3)
    parts.removeAt(2);
  return parts.join(sep);
}

void TBrowseFolder::SetStatusText(QFileDialog *, const QString &aText)
{
  if (fStatus)
    fStatus->setText(aText);
}

void TBrowseFolder::EnableOK(QFileDialog *aDialog, bool aValue)
{
  // The confirming button may be the box's Open or its Ok button, so both are tried.
  if (auto *box = aDialog ? aDialog->findChild<QDialogButtonBox *>() : nullptr)
    if (QPushButton *ok = box->button(QDialogButtonBox::Open) ? box->button(QDialogButtonBox::Open)
                                                               : box->button(QDialogButtonBox::Ok))
      ok->setEnabled(aValue);
  if (fSync && fButton)
    fButton->setEnabled(aValue);
}

// Outside Execute the value is only stored, and Execute replaces it with its start folder; to
// preselect a folder, use Setdirectory.
void TBrowseFolder::SetSelectedDirectory(const QString &aValue)
{
  fSelected = aValue;
  if (fDialog)
    fDialog->setDirectory(aValue);
}

QString TBrowseFolder::DisplayName() const
{
  return QFileInfo(fDirectory).fileName().left(260);
}

void TBrowseFolder::selectionChanged(const QString &aPath)
{
  fSelected = aPath;
  if (fShowPath && (fFlags & bfStatusText))
    SetStatusText(fDialog, ShortenPath(QDir::toNativeSeparators(aPath)));
  EnableOK(fDialog, !aPath.isEmpty() && QFileInfo(aPath).isDir());
  if (OnSelectionChanged)
    OnSelectionChanged(this, fDialog, aPath);
}

bool TBrowseFolder::Execute()
{
  // The parent is the explicit one, else the owner if it is a widget, else the active window.
  QWidget *parent = fParent;
  if (!parent)
    parent = qobject_cast<QWidget *>(QObject::parent());
  if (!parent)
    parent = QApplication::activeWindow();
  QFileDialog dialog(parent, fTitle);
  // The grid layout and the button box can be reached only in Qt's own dialog, not in a native
  // one.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, (fFlags & bfFileSysDirsOnly) != 0);
  const QString root = fRoot == foMyComputer ? QDir::rootPath() : QDir::homePath();
  // A folder that does not exist opens without a preselection.
  dialog.setDirectory(!fDirectory.isEmpty() && QFileInfo(fDirectory).isDir() ? fDirectory : root);
  fDialog = &dialog;
  auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
  if (fFlags & bfStatusText) {
    fStatus = new QLabel(&dialog);
    fStatus->setObjectName(QStringLiteral("lblStatus"));
    if (grid)
      grid->addWidget(fStatus, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (fButtonVisible) {
    if (fButtonType == btCheckBox) {
      auto *box = new QCheckBox(fButtonCaption, &dialog);
      box->setChecked(fButtonChecked);
      fButton = box;
    } else {
      fButton = new QPushButton(fButtonCaption, &dialog);
      connect(fButton, &QAbstractButton::clicked, this, [this] {
        if (OnCustomButtonClick)
          OnCustomButtonClick(this, fDialog);
      });
    }
    fButton->setObjectName(QStringLiteral("btnCustom"));
    fButton->setMinimumWidth(fButtonWidth);
    fButton->setEnabled(fButtonEnabled);
    if (grid)
      grid->addWidget(fButton, grid->rowCount(), 0, 1, 1, Qt::AlignLeft);
  }
  // Connected after the start folder is set, so setting it does not call OnSelectionChanged.
  connect(&dialog, &QFileDialog::currentChanged, this, &TBrowseFolder::selectionChanged);
  connect(&dialog, &QFileDialog::directoryEntered, this, &TBrowseFolder::selectionChanged);
  fSelected = dialog.directory().absolutePath();
  // Without bfStatusText there is no label, and SetStatusText does nothing.
  if (fShowPath)
    SetStatusText(&dialog, ShortenPath(QDir::toNativeSeparators(fSelected)));
  // Comes last before exec(), so the callback finds the label, the button and the start folder in
  // place.
  if (OnInitialized)
    OnInitialized(this, &dialog);
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // Cancelling leaves fDirectory and the remembered check mark as they were.
  if (chosen) {
    fDirectory = fSelected = dialog.selectedFiles().first();
    if (fButtonType == btCheckBox && fButton)
      fButtonChecked = static_cast<QCheckBox *>(fButton)->isChecked();
  }
  // The dialog and its child widgets die when this function returns, so no pointer to them may
  // stay.
  fDialog = nullptr;
  fButton = nullptr;
  fStatus = nullptr;
  return chosen;
}
