#pragma once

#include "ContactSyncCollision.h"
#include "GWApi.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDupAction;
class TGwAddrBookSyncRegRdr;
class TGwAddrBookSyncRun;
class TQVDatamod;

// "Add / Update Process Information": what a run moves where.
class TfrmGWABSyncHelp : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmGWABSyncHelp(QWidget *aParent = nullptr);
};

// "GroupWise Address Book Add/Update": keeps the chosen group in step with
// one personal address book.
class TfrmGwAddrBookSync : public QDialog
{
  Q_OBJECT

public:
  TfrmGwAddrBookSync(TGWApiAccountPtr aAccount, TQVDatamod *aDatamod = nullptr, QWidget *aParent = nullptr);
  ~TfrmGwAddrBookSync() override;

  void SetupAddressBooks();
  // The group, when the user may change its members; -1 otherwise.
  void SetGroup(int aKey);
  void btnGroupSelectClick();
  void btnMakeAssociationClick();
  void btnBreakAssociationClick();
  void btnSyncClick();
  void btnStopClick();
  void btnMoreInfoClick();

  int SelectedGroupKey() const { return fSelectedGroupKey; }
  const QString &SelectedGwAbName() const { return fSelectedGwAbName; }
  TGwAddrBookSyncRun *Run() const { return fRun.get(); }

  QComboBox *cbBooks = nullptr;
  QLineEdit *edGroupName = nullptr;
  QLabel *lblAssocBook = nullptr;
  QLabel *lblAssocGroup = nullptr;
  QLabel *lblCurrentTask = nullptr;
  QProgressBar *pbProgress = nullptr;
  QPlainTextEdit *memMessages = nullptr;
  QCheckBox *cbPushCompanies = nullptr;
  QPushButton *btnGroupSelect = nullptr;
  QPushButton *btnMakeAssociation = nullptr;
  QPushButton *btnBreakAssociation = nullptr;
  QPushButton *btnSync = nullptr;
  QPushButton *btnStop = nullptr;
  QPushButton *btnMoreInfo = nullptr;
  QPushButton *btnClose = nullptr;
  QTabWidget *pcMain = nullptr;
  TContactSyncCollisionPage *pgCollision = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;

private:
  bool makeAssociation(bool aWriteSettings);
  void showAssociation();

  TQVDatamod *fDatamod;
  TGWApiAccountPtr fAccount;
  std::unique_ptr<TGwAddrBookSyncRegRdr> fReg;
  std::unique_ptr<TDupAction> fDupAction;
  std::unique_ptr<TGwAddrBookSyncRun> fRun;
  std::unique_ptr<TContactSyncWindowProgress> fProgress;
  int fSelectedGroupKey = -1;
  QString fSelectedGwAbName;
  bool fAssociated = false;
  bool fShown = false;
  bool fRunning = false;
};

// Logs in to the post office's mail system and shows the window, when the
// user may create contacts.
void ShowGwAddrBookSyncWindow();
