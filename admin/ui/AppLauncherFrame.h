/*
 * Declares a form that edits a command line as a list of parameters and a page that edits launcher
 * entries, both working on objects handed in by the caller. The page's tree picks an entry and the
 * edit fields beside it hold that entry's values, while adding, deleting, saving and testing are
 * separate calls. The std::function members stand between the code and its dialogs, so that a test
 * can take the same paths without a window on screen.
 */
#pragma once

#include "VZFormRegRdr.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQVApp;
class TQVAppLauncherList;
class TQVDBDataFiller;

class TCmdLineEditorRegRdr : public TVZFormRegRdr
{
public:
  TCmdLineEditorRegRdr() : TVZFormRegRdr(QStringLiteral("frmCmdLineEditor"), 440, 600) {}
};

// "Command Line Parameters Editor": the parameters as an ordered list.
class TfrmCmdLineEditor : public QDialog
{
  Q_OBJECT

public:
  TfrmCmdLineEditor(TQVDBDataFiller *aDataFiller, const QString &aCmdLine, QWidget *aParent = nullptr);
  ~TfrmCmdLineEditor() override;

  QString CmdLine() const;
  void AddClick();
  void ReplaceClick();
  void DeleteClick();
  void InsertFieldClick();
  void MoveSelected(int aDelta);
  // The merge-code picker; tests answer in its place.
  std::function<QString()> PickFieldFn;

  QListWidget *lbCmdLine = nullptr;
  QLineEdit *edCmdLine = nullptr;
  QPushButton *btnInsertField = nullptr;
  QPushButton *btnReplace = nullptr;
  QPushButton *btnAdd = nullptr;
  QPushButton *btnDelete = nullptr;

private:
  void updateButtons();
  TQVDBDataFiller *fDataFiller;
  TCmdLineEditorRegRdr fReg;
};

// aCmdLine is a non-const reference: it brings in the text to edit and is also the place for the
// result.
bool ShowCmdLineEditor(TQVDBDataFiller *aDataFiller, QString &aCmdLine, QWidget *aParent = nullptr);

// The Application Launcher page: the programs users start for a contact.
class TfrmAppLauncher : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmAppLauncher(QWidget *aParent = nullptr);

  // The page's two pointers are null until this call supplies them, so it has to come before work
  // on the entries.
  void InitFrame(TQVDBDataFiller *aDataFiller, TQVAppLauncherList *aList);
  void CheckForUnsavedData();
  void EnableComponents();
  void DisableComponents();

  void AddClick();
  void DeleteClick();
  // Saves the focused entry's fields; false when refused (message shown).
  bool SaveClick();

Q_SIGNALS:
  // After a save went through; the text says what was saved.
  void Saved(const QString &aWhat);

public:
  void TestClick();
  void BrowseApplication();
  void BrowseStartIn();
  void CmdLineClick();
  TQVApp *FocusedApp() const;

  // Dialogs; tests answer in their place.
  std::function<QString()> ChooseFileFn;
  // An empty std::function here is not the same as a cancelled dialog: calling one throws
  // std::bad_function_call.
  std::function<QString()> ChooseFolderFn;
  std::function<bool(QString &)> EditCmdLineFn;

  QTreeWidget *tlApps = nullptr;
  QLineEdit *edDescription = nullptr;
  QLineEdit *edPath = nullptr;
  QLineEdit *edCmdLine = nullptr;
  QLineEdit *edStartIn = nullptr;
  QGroupBox *gbShowOptions = nullptr;
  QPushButton *btnAdd = nullptr;
  QPushButton *btnDelete = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnTest = nullptr;
  QPushButton *btnBrowsePath = nullptr;
  QPushButton *btnCmdLine = nullptr;
  QPushButton *btnBrowseStartIn = nullptr;

protected:
  // Qt calls this only for objects on which the page was installed as an event filter; returning
  // true stops the event from reaching its target.
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;

private:
  void createWidgets();
  void fillTree(int aFocusKey = -1);
  void showEntry(QTreeWidgetItem *aItem);
  void askUnsaved(QTreeWidgetItem *aItem);
  void setDetailsEnabled(bool aEnabled);
  TQVApp *appOf(QTreeWidgetItem *aItem) const;

  TQVDBDataFiller *fQVDBDataFiller = nullptr;
  TQVAppLauncherList *fAppLauncherList = nullptr;
  int fNewAppCount = 1;
  bool fShowing = false;
};
