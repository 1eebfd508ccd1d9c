#pragma once

#include "ImportGWEmail.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;
class TQVOppGridView;
class TVZFormRegRdr;

// The progress of an import: the current e-mail of the total, the task,
// the overall bar and, for sent mail, the recipients.
class TfrmEmailProgress : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmEmailProgress(QWidget *aParent = nullptr);
  void UpdateCurrentEmail(int aIndex);
  void UpdateTotalEmail(int aCount);
  void UpdateOverallProgressBar();
  void ResetOverallProgressBarTo100();
  void UpdateCurrentTask(const QString &aText);
  void SetMessageType(bool aIncoming);

  QLabel *lblCurrentEmail, *lblTotalEmail, *lblCurrentTask, *lblMessageType;
  QProgressBar *pbAutoEmail;

private:
  int fCurrentEmail = 0;
  int fTotalEmail = 0;
};

// The e-mail on display.
class TfrmEmailInfo : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmEmailInfo(QWidget *aParent = nullptr);
  void UpdateEmailInfoGW(const TGWApiMessagePtr &aMessage);
  void UpdateEmailInfoOL(const TOLEMail &aEmail);

  QLineEdit *edSender, *edSubject;
  QComboBox *cbRecipients;
  QTextEdit *reMessage;
};

// The contacts the e-mail on display is filed for.
class TfrmEmailTC : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmEmailTC(QWidget *aParent = nullptr);
  void SetDefaults(const QList<TQVTargetContact> &aTargets);
  QList<TQVTargetContact> Targets() const;
  void Reset();
  void EnableComponents(bool aEnabled);
  void ClearTreeList();
  // The contact-type words of the database in the new-contact commands.
  void SetContactTypeNames(const QString &aPerson, const QString &aCompany);

  QCheckBox *cbSelectAll;
  QTreeWidget *tlTargetContacts;
  QPushButton *btnNewPerson, *btnNewCompany, *btnSelect, *btnRemove, *btnOpen, *btnReset;

private:
  void addRow(const TQVTargetContact &aTarget);
  void newContact(int aConType);
  void selectTargets();

  QList<TQVTargetContact> fDefaultTargetContacts;
};

// "Email Import": the host of every e-mail import, automatic or by hand.
class TfrmImportGWEmail : public QWidget, public TQVEmailImportView
{
  Q_OBJECT

public:
  // A GroupWise import, owned by the window.
  explicit TfrmImportGWEmail(std::unique_ptr<TQVEmailImport> aImport);
  // An Outlook batch, owned by the import routines until the window closes.
  explicit TfrmImportGWEmail(TQVEmailImport *aBatch);
  ~TfrmImportGWEmail() override;

  TQVEmailImport *Import() const { return fImport; }
  // Starts the page of the import's mode.
  void Start();
  // The Outlook batch was finalized: its manual page, or the end.
  void ShowManualPage();

  // TQVEmailImportView
  void SetTask(const QString &aText) override;
  void SetProgress(int aCurrent, int aTotal) override;
  void ShowOLEmail(const TOLEMail &aEmail) override;
  void ShowGWEmail(const TGWApiMessagePtr &aMessage) override;
  void SetTargets(const QList<TQVTargetContact> &aTargets) override;
  QList<TQVTargetContact> Targets() override;
  int SelectedOpportunity() override;
  void SetOpportunityFilter(const QString &aAddresses) override;
  void SetTargetsEnabled(bool aEnabled) override;
  void ShowSaveAll() override;
  void AutoRunFinished() override;
  void PageFinished() override;
  void ImportCompleted() override;

  QStackedWidget *pcEmailImport;
  QWidget *tsAutoImportForContacts, *tsManualImportForContacts, *tsManualImportForOpps;
  TfrmEmailProgress *frmEPAuto, *frmEPManualContacts, *frmEPManualOpps;
  TfrmEmailInfo *frmEIManualContacts, *frmEIManualOpps;
  TfrmEmailTC *frmETCManual;
  TQVOppGridView *frmOppGridEV = nullptr;
  QPushButton *btnCancel;
  QPushButton *btnSaveContacts, *btnSkipContacts, *btnSaveAllContacts, *btnHelpContacts;
  QPushButton *btnSaveOpps, *btnSkipOpps, *btnSaveAllOpps, *btnHelpOpps;

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void build();
  void showPage(QWidget *aPage, int aWidth, int aHeight);
  bool outlook() const;
  TfrmEmailProgress *progress() const;
  TfrmEmailInfo *info() const;
  void saveClick(bool aSaveAll);
  void skipClick();
  void help();

  std::unique_ptr<TQVEmailImport> fOwned;
  TQVEmailImport *fImport;
  std::unique_ptr<TVZFormRegRdr> fRegRdr;
};

// "Opportunity Quick View": one opportunity picked from the grid.
class TfrmOPQuickView : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmOPQuickView(QWidget *aParent = nullptr);
  ~TfrmOPQuickView() override;
  void InitGrid(const QString &aEmails);
  int OOKey() const;

  TQVOppGridView *frmOppGridEV = nullptr;
  QPushButton *btnOK, *btnCancel, *btnOpen;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void done(int aResult) override;

private:
  std::unique_ptr<TVZFormRegRdr> fRegRdr;
};

// The import window and the opportunity picker, for the program's
// collaboration host: a GroupWise import shown (the window takes it), an
// Outlook batch's window made at its prepare (true: it frees the batch when
// it closes), the manual page of a finalized batch brought up in that
// window, and an opportunity chosen (true and the key on OK).
void ShowGWImportWindow(std::unique_ptr<TQVEmailImport> aImport);
bool OpenOLBatchWindow(TQVEmailImport *aBatch);
bool ShowOLManualPageWindow(TQVEmailImport *aBatch);
bool PickOpportunityWindow(int &aOOKey, const QString &aAddresses);
