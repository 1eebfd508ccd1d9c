#pragma once

#include "ExportCommon.h"
#include "QVExportRun.h"
#include "QVExportTemplateRdr.h"
#include "VZUtils.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <memory>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQVDBDataFiller;
class TfrmEFGeneralFrame;
class TfrmEFPhoneFrame;
class TfrmEFAddressFrame;
class TfrmEFPropTabsFrame;
class TfrmEFOppFrame;
class TfrmEFHistoryFrame;
class TfrmExportTypeFrame;

// The export wizard: a template, the target file, the fields; then the
// export of contacts or opportunities to CSV or of histories to the
// history file.
class TfrmWizard : public QDialog
{
  Q_OBJECT

public:
  // aKeys: contact keys (contacts, histories) or opportunity keys. The
  // filler reads the property tabs and the records; aDatabaseName is the
  // open database's name, which templates keep beside property choices.
  TfrmWizard(TExportMode aMode, const QStringList &aKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName,
             QWidget *aParent = nullptr);
  ~TfrmWizard() override;

  TExportMode ExportMode() const { return fExportMode; }
  bool OpenFileSuccess() const { return fOpenFileSuccess; }

  // The steps the buttons run, for the keyboard and for tests.
  void NextClick();
  void BackClick();
  void FinishClick();
  void NewTemplateClick();
  void DeleteTemplateClick();

  // Writes the page choices into a template and flushes it.
  bool WriteSelection(TQVExportTemplateRdr &aTemplate);
  // Resets the pages to the built-in template.
  void SetDefaults();
  void LoadTemplate(const TQVExportTemplateRdr &aTemplate);

  QStackedWidget *pcWizard = nullptr;
  QWidget *tsTemplates = nullptr, *tsExportType = nullptr, *tsExportFields = nullptr;
  QTreeWidget *tlTemplates = nullptr;
  QTreeWidget *tvCategories = nullptr;
  QStackedWidget *pcFields = nullptr;
  QPushButton *btnNew = nullptr, *btnDelete = nullptr;
  QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnFinish = nullptr, *btnCancel = nullptr,
              *btnHelp = nullptr;
  TfrmExportTypeFrame *frmExportType = nullptr;
  TfrmEFGeneralFrame *frmGeneral = nullptr;
  TfrmEFPhoneFrame *frmPhone = nullptr;
  TfrmEFAddressFrame *frmAddress = nullptr;
  TfrmEFPropTabsFrame *frmPropTabs = nullptr;
  TfrmEFOppFrame *frmOpp = nullptr;
  TfrmEFHistoryFrame *frmHistory = nullptr;

protected:
  // What the wizard asks and tells; tests answer in their place.
  virtual QMessageBox::StandardButton AskSaveChanges();
  virtual bool AskTemplateName(QString &aName);
  virtual bool ConfirmDelete(const QString &aName);
  virtual void ShowMessage(const QString &aText, bool aError);
  virtual IQVExportProgress *Progress();

  void closeEvent(QCloseEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();
  void fillTemplateList();
  void collectKnownPairs();
  void FillTreeView();
  void ChangeTab(QTreeWidgetItem *aNode);
  void showPage(QWidget *aPage);
  void setHelpTopic(const QString &aTopic);
  // Asks a new template's name until it is usable; false when cancelled.
  bool askNewTemplate(QString &aPath);
  bool runExport(TQVExportTemplateRdr &aWorking);
  void exportedProps(const TQVExportTemplateRdr &aWorking);

  TExportMode fExportMode;
  TExportType fExportType;
  QStringList fKeys;
  TQVDBDataFiller *fFiller;
  QString fDatabaseName;
  bool fOpenFileSuccess = false;
  TDblStrList PersonIndents, CompanyIndents, OppIndents;
  TDblStrList fPersExportProps, fCompExportProps, fOppExportProps;
  std::unique_ptr<TQVExportTemplateRdr> g_TemplateRdr;
  bool g_UsingDefaultTemplate = true;
  TQVExportRegRdr fRegRdr;
  QString fHelpTopic;
  std::unique_ptr<IQVExportProgress> fProgress;
  bool fGeometryRestored = false;
};

// Entry points of the grids and lists; each shows the wizard modally.
void ShowExportWizardForContacts(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName);
void ShowExportWizardForHistories(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName);
void ShowExportWizardForOpportunities(const QStringList &aOOKeys, TQVDBDataFiller *aFiller,
                                      const QString &aDatabaseName);
