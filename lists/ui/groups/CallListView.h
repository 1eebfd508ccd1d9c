#pragma once

#include "CallListCore.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QSplitter;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class TCLViewRegRdr;
class TQVDBDataFiller;

// One call list worked through by telephone: its members with company,
// primary phone and the result of the last call, the last calls' notes of
// the focused member underneath, and a result per call that moves on to
// the next member.
class TfrmCallList : public QMainWindow
{
  Q_OBJECT

public:
  explicit TfrmCallList(TQVDBDataFiller *aDataFiller, QWidget *aParent = nullptr);
  ~TfrmCallList() override;

  // Shows a call list (a new one replaces the shown one).
  void SetGRKey(int aGRKey);
  int GRKey() const { return fGRKey; }
  // Reads the members again; false when the statement failed.
  bool LoadCallList();
  // Focuses the first member without a result.
  void StartPosition();
  void RefreshClick();

  const QList<TCallListRow> &Rows() const { return fRows; }
  // How often the members were read (a drop of many reads once).
  int LoadCount() const { return fLoadCount; }
  int FocusedRow() const;
  // The focused member's contact key; -1 without one.
  int FocusedKey() const;
  void FocusRow(int aRow);

  // Records a call result (0-3 of the result list) for the focused member.
  void RecordResult(int aItem);

  // Commands.
  void NewCallList(bool aPublic);
  void AddToCallList();
  void RemoveFromCallList();
  void ResetCallList();
  void CopyCallList();
  void TogglePrivate();
  // The CSV export; without a file name the save dialog asks.
  void ExportCallListToCSV(const QString &aFileName = QString());
  void CreateOpportunity(bool aForOrganization);
  void AddContactToGroup();
  void AddContactToCallList();
  // Contacts dropped on the list (or added otherwise): added, then read
  // once.
  void AddContacts(const QList<int> &aNAKeys);

  QTreeWidget *tlCL = nullptr;
  QTextEdit *frmHistory = nullptr;
  QSplitter *splitter = nullptr;
  QToolBar *bmBottom = nullptr;
  QToolBar *tbCallList = nullptr;
  QAction *bbPrivate = nullptr;
  QAction *bbAutoPrompt = nullptr;

Q_SIGNALS:
  // The window now shows another call list (registration moves along).
  void CallListChanged(int aOldKey, int aNewKey);
  // The window is being freed (its registration goes with it).
  void WindowClosing();

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void fillTree();
  void focusChanged();
  void showHistory(int aNAKey);
  void promptForPhone(int aRow);
  void updatePrivate();
  QString callListName();
  QStringList allKeys() const;
  bool listExists();
  bool mayChange();

  TQVDBDataFiller *fDataFiller = nullptr;
  int fGRKey = -1;
  QList<TCallListRow> fRows;
  std::unique_ptr<TCLViewRegRdr> fCLViewRegRdr;
  int fLoadCount = 0;
  bool fShown = false;
  bool fFilling = false;
  bool fDragging = false;
  int fHistoryKey = -2;
};

// Opens a call list's window without waiting (modeless).
TfrmCallList *ShowCallList(TQVDBDataFiller *aDataFiller, int aCLKey);
