#pragma once

#include "ImportDuplicateActions.h"
#include "ImportRun.h"
#include "ImportWizardFlow.h"
#include "MatchedFields.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TOL;
class TQVCollaboration;
class TQVDatamod;
class TQVTableSource;
class TfrmGetDBConnInfoFrame;

// The import wizard: source, text settings or table, destination database
// and group, links, primaries, collision rules, and the run with progress
// and Cancel.
class TfrmImportMain : public QDialog, public TQVImportProgress
{
  Q_OBJECT

public:
  explicit TfrmImportMain(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmImportMain() override;

  // The window's title, which is also the program's name on screen.
  static QString WindowCaption() { return tr("Quorvane Import Wizard"); }

  // TQVImportProgress: the progress page's bar and the Cancel button.
  void Start(int aMaximum) override;
  void Step(int aPosition, const QString &aLabel) override;
  bool Cancelled() override;
  void Finish() override;

  TQVImportFlow &Flow() { return fFlow; }
  TQVLinkTree &LinkTree() { return fTree; }

  QStackedWidget *pcMain = nullptr;
  QLabel *lblTitle = nullptr;
  QPushButton *btnHelp = nullptr, *btnAbout = nullptr, *btnBack = nullptr, *btnNext = nullptr,
              *btnCancel = nullptr;
  // Source page.
  QComboBox *cbSourceType = nullptr;
  QLineEdit *edPath = nullptr;
  QPushButton *btnBrowse = nullptr;
  QLineEdit *edUserName = nullptr, *edPassword = nullptr;
  QLabel *lblUserName = nullptr, *lblPassword = nullptr;
  QCheckBox *cbIncludeHistory = nullptr;
  // Text settings.
  // Ids are TQVTextSettings::TDelimiter and TQualifier.
  QButtonGroup *rgDelimiter = nullptr, *rgQualifier = nullptr;
  QLineEdit *edOtherDelimiter = nullptr, *edOtherQualifier = nullptr;
  QCheckBox *cbFirstLine = nullptr;
  QLabel *lblFirstLine = nullptr;
  // Tables.
  QListWidget *lbTables = nullptr;
  // Destination.
  QRadioButton *rbFromList = nullptr, *rbDirect = nullptr;
  QListWidget *lbDatabases = nullptr;
  TfrmGetDBConnInfoFrame *frmConnInfo = nullptr;
  // Group.
  QLineEdit *edGroup = nullptr;
  QPushButton *btnSelectGroup = nullptr;
  // Links.
  QListWidget *lbSourceFields = nullptr;
  QTreeWidget *tlQVFieldList = nullptr;
  QPushButton *btnLink = nullptr, *btnUnlink = nullptr;
  QPushButton *btnPersonAddress = nullptr, *btnPersonPhone = nullptr, *btnOrgAddress = nullptr,
              *btnOrgPhone = nullptr;
  QLabel *lblPersonBar = nullptr, *lblOrgBar = nullptr;
  // The bars that hide the template buttons and the column-name export:
  // a right click with Shift, Alt and Ctrl held.
  QWidget *pnlAddBar = nullptr, *pnlSourceBar = nullptr;
  QPushButton *btnSaveLinks = nullptr, *btnLoadLinks = nullptr, *btnViewLinks = nullptr;
  // Primaries: mailing address, e-mail, phone, fax; person then organisation.
  QComboBox *cbPrimary[2][4] = {};
  // Collisions.
  QButtonGroup *rgCollision = nullptr;
  QCheckBox *cbEmail = nullptr, *cbAddress = nullptr, *cbPhone = nullptr, *cbGenQual = nullptr,
            *cbDisplayName = nullptr;
  // Progress.
  QProgressBar *pbImport = nullptr;
  // What the last run did, shown below the bar once it ends.
  QLabel *lblSummary = nullptr;

  // The display name the mail-system login gave for the connected
  // destination: the creator of what the run imports.
  const QString &CreatorName() const { return fCreatorName; }

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;

private:
  QWidget *makeSourcePage();
  QWidget *makeTextPage();
  QWidget *makeTablePage();
  QWidget *makeDestinationPage();
  QWidget *makeGroupPage();
  QWidget *makeLinkPage();
  QWidget *makePrimaryPage(int aSide);
  QWidget *makeCollisionPage();
  QWidget *makeProgressPage();

  void sourceTypeChanged();
  void browse();
  void next();
  void back();
  void cancel();
  void showPage(TQVImportPage aPage);
  bool openSource(int &aTableCount);
  bool openOutlook();
  bool applyTextSettings();
  bool openTable();
  bool connectDestination();
  bool takeLinks();
  void fillPrimaries();
  void validationChanged();
  void runImport();
  void showSummary(const TQVImportRunResult &aResult);
  void fillTree();
  void refreshTreeItem(QTreeWidgetItem *aItem);
  TQVLinkNode *nodeOf(QTreeWidgetItem *aItem);
  void link();
  void unlink();
  void addKind(bool aOrganisation, bool aPhone);
  QString askFile(bool aSave, const QString &aCaption, const QString &aFilter, const QString &aSuffix);
  void saveLinks();
  void loadLinks();
  void viewLinks();
  void exportColumnNames();
  void loginToMailSystem();
  TQVImportRunOptions options() const;
  TQVTextSettings textSettings() const;

  TQVDatamod *fDatamod;
  TQVImportFlow fFlow;
  TQVLinkTree fTree;
  TQVImportDupState fDupState;
  std::unique_ptr<QVImporter::TDupAction> fDupAction;
  // The mail login the mailbox reader reads through; it outlives the reader.
  std::unique_ptr<TOL> fOL;
  std::unique_ptr<TQVRowSource> fSource;
  TQVTableSource *fTable = nullptr;
  QStringList fColumns;
  TDblStrList fMatchedList;
  QString fDatabaseName;
  QString fCreatorName;
  QString fTemplateFile;
  std::unique_ptr<TQVCollaboration> fCollaboration;
  bool fPositionRestored = false;
  bool fRunning = false;
  bool fStop = false;
};
