#pragma once

#include "QVReports.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The report explorer: the database's report folders and their reports;
// new, rename, delete, open in preview, design, print and save as PDF.
class TfrmReportExplorer : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmReportExplorer(TfrmQVReports *aHost, QWidget *aParent = nullptr);

  void Refresh();
  int CurrentFolderKey() const;
  int CurrentItemKey() const;
  bool SelectFolder(const QString &aName);
  bool SelectItem(const QString &aName);

  void NewFolderClick();
  void NewReportClick();
  void RenameClick();
  void DeleteClick();
  // Runs the current report into the preview.
  void OpenClick();
  void DesignClick();
  void PrintClick();
  void PdfClick();

  QTreeWidget *tvFolders = nullptr;
  QTreeWidget *lvItems = nullptr;
  QLabel *lblLimit = nullptr;
  QPushButton *btnNewFolder = nullptr, *btnNewReport = nullptr, *btnRename = nullptr, *btnDelete = nullptr;
  QPushButton *btnOpen = nullptr, *btnDesign = nullptr, *btnPrint = nullptr, *btnPdf = nullptr,
              *btnClose = nullptr;

protected:
  // What the explorer asks and shows; tests answer in their place.
  virtual bool AskText(const QString &aCaption, const QString &aPrompt, QString &aValue);
  virtual bool Confirm(const QString &aText);
  virtual void ShowError(const QString &aText);
  // The preview of a run; shown modally unless a test takes it.
  virtual void ShowPreview(std::unique_ptr<TfrmQVReports::TRun> aRun);
  virtual void ShowDesigner(int aItemKey, const TQVReportTemplate &aTemplate);
  // A run of the current report, or nullptr after its error was shown.
  std::unique_ptr<TfrmQVReports::TRun> runCurrent();

private:
  void loadItems();
  void updateButtons();

  TfrmQVReports *fHost;
};

// Both open the explorer on the data filler's database for a user with
// the Printing right; the second limits the reports to the keys. True when
// the request was answered (the explorer, or the reason it cannot open,
// was shown); false only without an open database.
bool ShowReportExplorer(TQVDBDataFiller *aDataFiller);
bool ShowReportsForKeyList(TQVDBDataFiller *aDataFiller, const QString &aKeys, TKLMode aMode);
