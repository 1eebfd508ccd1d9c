#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QFileDialog;
class QLabel;
class QWidget;

enum TBrowseInfoFlag
{
  bfFileSysDirsOnly = 0x1,
  bfDontGoBelowDomain = 0x2,
  bfStatusText = 0x4,
  bfFileSysAncestors = 0x8,
  bfBrowseForComputer = 0x1000,
  bfBrowseForPrinter = 0x2000,
};
using TBrowseInfoFlagSet = int;

enum TCustomButtonType
{
  btPushButton,
  btCheckBox,
};

// The root of the dialog; here only the desktop (the user's home folder)
// and the file system's root are told apart.
enum TSHFolders
{
  foDesktop,
  foDesktopExpanded,
  foMyComputer,
};

// Choosing a folder: a folder dialog (our own, not the desktop's, so that
// it can carry the status line and the extra button) that preselects a
// folder, shows the selected path shortened, and keeps OK and the extra
// button in step with the selection.
class TBrowseFolder : public QObject
{
public:
  explicit TBrowseFolder(QObject *aOwner = nullptr);
  ~TBrowseFolder() override;

  const QString &directory() const { return fDirectory; }
  void Setdirectory(const QString &aValue) { fDirectory = aValue; }
  const QString &Title() const { return fTitle; }
  void SetTitle(const QString &aValue) { fTitle = aValue; }
  TBrowseInfoFlagSet Flags() const { return fFlags; }
  void SetFlags(TBrowseInfoFlagSet aValue) { fFlags = aValue; }
  bool ShowPathInStatusArea() const { return fShowPath; }
  void SetShowPathInStatusArea(bool aValue) { fShowPath = aValue; }
  TSHFolders RootFolder() const { return fRoot; }
  void SetRootFolder(TSHFolders aValue) { fRoot = aValue; }
  bool CustomButtonVisible() const { return fButtonVisible; }
  void SetCustomButtonVisible(bool aValue) { fButtonVisible = aValue; }
  bool CustomButtonEnabled() const { return fButtonEnabled; }
  void SetCustomButtonEnabled(bool aValue) { fButtonEnabled = aValue; }
  const QString &CustomButtonCaption() const { return fButtonCaption; }
  void SetCustomButtonCaption(const QString &aValue) { fButtonCaption = aValue; }
  int CustomButtonWidth() const { return fButtonWidth; }
  // 0 or less gives 75.
  void SetCustomButtonWidth(int aValue) { fButtonWidth = aValue > 0 ? aValue : 75; }
  TCustomButtonType CustomButtonType() const { return fButtonType; }
  void SetCustomButtonType(TCustomButtonType aValue) { fButtonType = aValue; }
  bool CustomButtonChecked() const { return fButtonChecked; }
  void SetCustomButtonChecked(bool aValue) { fButtonChecked = aValue; }
  bool SyncCustomButton() const { return fSync; }
  void SetSyncCustomButton(bool aValue) { fSync = aValue; }
  QWidget *ParentHandle() const { return fParent; }
  void SetParentHandle(QWidget *aValue) { fParent = aValue; }

  std::function<void(TBrowseFolder *, QFileDialog *)> OnInitialized;
  std::function<void(TBrowseFolder *, QFileDialog *, const QString &)> OnSelectionChanged;
  std::function<void(TBrowseFolder *, QFileDialog *)> OnCustomButtonClick;

  // The folder selected in the open dialog; setting it selects it there.
  const QString &SelectedDirectory() const { return fSelected; }
  void SetSelectedDirectory(const QString &aValue);
  QFileDialog *DialogHandle() const { return fDialog; }
  QAbstractButton *CustomButtonHandle() const { return fButton; }
  QString DisplayName() const;

  // True when a folder was chosen: directory() is then that folder.
  bool Execute();

  void SetStatusText(QFileDialog *aDialog, const QString &aText);
  void EnableOK(QFileDialog *aDialog, bool aValue);

  // A path cut to at most 35 characters for the status line: the second
  // part becomes "...", then the third is dropped while it is too long.
  // Parts are split at either separator and joined with the first found.
  static QString ShortenPath(const QString &aPath);

private:
  void selectionChanged(const QString &aPath);

  QString fDirectory;
  QString fTitle;
  TBrowseInfoFlagSet fFlags = bfFileSysDirsOnly | bfStatusText;
  bool fShowPath = false;
  TSHFolders fRoot = foDesktopExpanded;
  bool fButtonVisible = false;
  bool fButtonEnabled = true;
  QString fButtonCaption;
  int fButtonWidth = 75;
  TCustomButtonType fButtonType = btPushButton;
  bool fButtonChecked = false;
  bool fSync = false;
  QWidget *fParent = nullptr;
  QString fSelected;
  QFileDialog *fDialog = nullptr;
  QAbstractButton *fButton = nullptr;
  QLabel *fStatus = nullptr;
};
