#pragma once

#include "DocumentMerge.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class TQVDBDataFiller;
class TQVHistory;
class TVarList;

// The field list beside an open merge document: the catalogue of merge
// codes; "&Add Field" puts the focused code on the clipboard for pasting
// into the document, which the word processor shows.
class TfrmDMUFieldList : public QWidget
{
  Q_OBJECT

public:
  TfrmDMUFieldList(TQVDBDataFiller *aFiller, const QString &aDocumentPath, QWidget *aParent = nullptr);
  // The focused code copied to the clipboard; false for a group row.
  bool AddField();
  QTreeView *Tree() const { return tlFields; }

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  TQVDBDataFiller *fFiller;
  QString fDocumentPath;
  bool fOpened = false;
  QStandardItemModel *fModel;
  QTreeView *tlFields;
  QLabel *lblHint;
};

// The document merge window: the user's merge documents, and the run that
// fills one of them for the given records.
class TfrmDMUMain : public QDialog
{
  Q_OBJECT

public:
  TfrmDMUMain(TQVDBDataFiller *aFiller, QWidget *aParent = nullptr);
  ~TfrmDMUMain() override;

  void SetRecords(const QList<TQVMergeRecord> &aRecords, TMergeType aMergeType, const QString &aLabel);
  void SetGroupKey(int aGRKey) { fGRKey = aGRKey; }
  // Registers a document (asking before replacing one of the same file
  // name) and lists it; false when it was not registered.
  bool AddDocument(const QString &aPath);
  void RemoveSelectedDocuments();
  // Merges the focused document for the records.
  void Launch();
  void NewDocument();
  void EditDocument();
  bool HistoryNoteChecked() const;
  void SetHistoryNoteChecked(bool aValue);
  QTreeWidget *DocumentList() const { return lvDocs; }

  // The right to use the window; false with the message to show.
  static bool MayUse(TQVDBDataFiller *aFiller, QString &aRefusal);

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  // Seams of the run, replaced by tests.
  virtual QString ResultFolder();
  virtual bool OpenDocument(const QString &aPath);
  virtual void Tell(const QString &aText, bool aWarning);
  virtual int Ask(const QString &aText); // QMessageBox::Yes, No or Cancel
  virtual bool AskHistoryNote(TQVHistory &aHistory);
  virtual void ShowResults(const TVarList &aRows, const QString &aCaption, const QString &aMessage);
  virtual IQVExportProgress *Progress();

private:
  void createWidgets();
  void createActions();
  void fillDocuments();
  void updateActions();
  void writeHistoryNote(const QString &aDocumentPath);
  void openFieldList(const QString &aPath);

  TQVDBDataFiller *fFiller;
  QList<TQVMergeRecord> fKeyOwnerList;
  TMergeType fMergeType = mtContact;
  int fGRKey = -1;
  // The keys merged by the last launch; each launch starts it afresh, so a
  // second launch notes only its own records.
  QStringList g_MergeList;
  std::unique_ptr<IQVExportProgress> fProgress;

  QLabel *lblCGFName;
  QTreeWidget *lvDocs;
  QPushButton *btnLaunch;
  QPushButton *btnClose;
  QAction *actNew = nullptr;
  QAction *actAdd = nullptr;
  QAction *actEdit = nullptr;
  QAction *actRemove = nullptr;
  QAction *actLaunch = nullptr;
  QAction *actClose = nullptr;
  QAction *actHistoryNote = nullptr;
};

// The entry points; each checks the right first and shows the window
// modally. False when no database is open.
bool ShowDocumentMergeForContact(TQVDBDataFiller *aFiller, int aNAKey);
bool ShowDocumentMergeForKeyList(TQVDBDataFiller *aFiller, const QStringList &aNAKeys, const QString &aCaption);
bool ShowDocumentMergeForGroup(TQVDBDataFiller *aFiller, int aGRKey, const QStringList &aMemberKeys);
bool ShowDocumentMergeForOpportunity(TQVDBDataFiller *aFiller, int aOOKey, int aNAKey);
// Pairs: name = contact key, value = opportunity key.
bool ShowDocumentMergeForOpportunities(TQVDBDataFiller *aFiller, const QList<TQVMergeRecord> &aPairs);
