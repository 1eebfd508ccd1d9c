#pragma once

#include "OppImport.h"
#include "QVSheetFile.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQVDBDataFiller;

// Writes the import template: one header line with every field the import
// understands.
class TfrmOppImportTemplate : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmOppImportTemplate(TQVDBDataFiller &aFiller, QWidget *aParent = nullptr);
  // Writes the memo's text to the file (".csv" added unless the name ends
  // in it, letter case aside); false with the reason.
  bool SaveTemplate(const QString &aFileName, QString &aError);

  QPlainTextEdit *memTemplate = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnSave = nullptr;
};

// Creates new opportunities of one contact from a CSV file or a workbook.
class TfrmOppImportWizard : public QDialog
{
  Q_OBJECT

public:
  TfrmOppImportWizard(TQVDBDataFiller &aFiller, int aNAKey, QWidget *aParent = nullptr);
  ~TfrmOppImportWizard() override;

  // Takes a chosen path (as the browse button does): the type follows the
  // name, the file is opened and, for a workbook, the sheet chosen.
  void SetSourcePath(const QString &aPath);
  void Next();
  void Back();
  void Link();
  void Unlink();
  void ShowMapList();
  bool Imported() const { return fImported; }
  const TOppImport::TResult &Result() const { return fResult; }
  TImportMapList &Maps() { return fMaps; }

  QStackedWidget *pcWizard = nullptr;
  QComboBox *cbSourceType = nullptr;
  QLineEdit *edtSourcePath = nullptr;
  QToolButton *btnBrowse = nullptr;
  QLabel *lblTabSheet = nullptr;
  QComboBox *cbTabSheet = nullptr;
  QPlainTextEdit *memFirstLine = nullptr;
  QListWidget *lbSourceFields = nullptr;
  QTreeWidget *tvDestFields = nullptr;
  QToolButton *btnLink = nullptr;
  QToolButton *btnUnlink = nullptr;
  QLabel *lblStatus = nullptr;
  QProgressBar *pbImport = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnMapList = nullptr;
  QPushButton *btnClose = nullptr;

public Q_SLOTS:
  void reject() override;

private:
  void createWidgets();
  void fillDestTree();
  void import();
  QTreeWidgetItem *itemOf(const QString &aCaption, int aPIKey) const;
  TImportDestNode *nodeOf(QTreeWidgetItem *aItem);

  TQVDBDataFiller &fFiller;
  int fNAKey;
  TQVSheetFile fSource;
  bool fSourceOpen = false;
  QList<TImportDestNode> fTree;
  TImportMapList fMaps;
  TOppImport::TResult fResult;
  bool fImported = false;
  bool fRunning = false;
};

// The contact window's two commands.
bool ShowOppImportTemplate(TQVDBDataFiller &aFiller);
bool ShowOppImportWizard(TQVDBDataFiller &aFiller, int aNAKey);
