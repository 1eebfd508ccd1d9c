#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class TQVADOConnection;
class TQVReportTemplates;

// The Manage Reports window: copies report template files into a report
// folder of the database and writes the database's templates back to
// files, so that reports move between databases.
class TfrmImportReports : public QDialog
{
  Q_OBJECT

public:
  TfrmImportReports(TQVADOConnection *aADOCon, QWidget *aParent = nullptr);
  ~TfrmImportReports() override;

  void ImportClick();
  void ExportClick();
  // The two commands after their file dialogs: the chosen files, and the
  // folder of the chosen file name.
  void ImportFiles(const QStringList &aFiles);
  void ExportToFolder(const QString &aFolder);
  // Folder key of the focused folder; -1 when none.
  int FocusedFolder() const;
  void LoadFolders();
  void LoadReports();

  QTreeWidget *tlFolders = nullptr;
  QTreeWidget *grdReports = nullptr;
  QPushButton *btnImport = nullptr;
  QPushButton *btnExport = nullptr;
  QPushButton *btnDone = nullptr;

private:
  void createWidgets();
  void showError(const QString &aText);

  TQVADOConnection *fADOCon;
  std::unique_ptr<TQVReportTemplates> fTemplates;
  QString fCurrnetFolderID;
};

void ShowManageReports(TQVADOConnection *aADOCon, QWidget *aParent = nullptr);
