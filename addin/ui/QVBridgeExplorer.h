#pragma once

#include "GWApi.h"
#include "OLApi.h"

#include <QDialog>
#include <QMainWindow>

#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;
class TAddinExplorer;
class TqvAddIn;

// A new e-mail of the mailbox; Send hands the sent copy to the add-in.
class TfrmQVBridgeNewMail : public QDialog
{
  Q_OBJECT
public:
  TfrmQVBridgeNewMail(TGWApiAccountPtr aAccount, TqvAddIn &aAddin, QWidget *aParent = nullptr);
  QLineEdit *ToEdit() const { return fTo; }
  QLineEdit *SubjectEdit() const { return fSubject; }
  QPlainTextEdit *BodyEdit() const { return fBody; }
  bool Send();

private:
  TGWApiAccountPtr fAccount;
  TqvAddIn &fAddin;
  QLineEdit *fTo;
  QLineEdit *fSubject;
  QPlainTextEdit *fBody;
};

// An explorer window: the mailbox's folders, the items of the chosen one
// and the "Quorvane" menu, whose import commands follow the selection.
class TfrmQVBridgeExplorer : public QMainWindow
{
  Q_OBJECT
public:
  // aNewWindow opens another explorer over the same mailbox.
  TfrmQVBridgeExplorer(TGWApiAccountPtr aAccount, TqvAddIn &aAddin, std::function<void()> aNewWindow,
                       QWidget *aParent = nullptr);
  ~TfrmQVBridgeExplorer() override;

  void Refresh();
  QTreeWidget *Folders() const { return fFolders; }
  QTableWidget *Items() const { return fItems; }
  QMenu *QuorvaneMenu() const { return fQuorvane; }
  TAddinExplorer *Explorer() const { return fExplorer; }
  QList<TOLApiItemPtr> SelectedItems() const;
  void OpenRow(int aRow);
  void NewMail();

private:
  void showFolder(const QString &aFolderId);
  void selectionChanged();
  void buildMenu();

  TGWApiAccountPtr fAccount;
  TqvAddIn &fAddin;
  std::function<void()> fNewWindow;
  TAddinExplorer *fExplorer;
  QTreeWidget *fFolders;
  QTableWidget *fItems;
  QMenu *fQuorvane;
  QList<TOLApiItemPtr> fRows;
};
