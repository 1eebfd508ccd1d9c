#pragma once

#include "ContactSyncCollision.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDupAction;
class TOLApiApplication;
class TOLContactSyncRegRdr;
class TOLContactSyncRun;
class TQVDatamod;

// "Quorvane / Outlook Sync": keeps the chosen group in step with the
// user's contact folder.
class TfrmOLContactSync : public QDialog
{
  Q_OBJECT

public:
  TfrmOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod = nullptr, QWidget *aParent = nullptr);
  ~TfrmOLContactSync() override;

  void btnSelectNewSyncGroupClick();
  void btnSyncClick();
  void btnAbortClick();
  void btnClearGUIDsClick();
  // Shows or hides "Clear GUIDs" (a right click with Shift, Alt and Ctrl
  // held on the sync box).
  void ToggleClearGUIDs();

  int GRKey() const { return fGRKey; }
  TOLContactSyncRun *Run() const { return fRun.get(); }

  QTabWidget *pcMain = nullptr;
  QGroupBox *gbRecentSync = nullptr;
  QLabel *lblLastSync = nullptr;
  QLabel *lblSyncGroup = nullptr;
  QLabel *lblCurrentTask = nullptr;
  QProgressBar *pbProgress = nullptr;
  QPlainTextEdit *memMessages = nullptr;
  QPushButton *btnSelectNewSyncGroup = nullptr;
  QPushButton *btnSync = nullptr;
  QPushButton *btnAbort = nullptr;
  QPushButton *btnClearGUIDs = nullptr;
  QPushButton *btnClose = nullptr;
  TContactSyncCollisionPage *pgCollision = nullptr;

protected:
  // A variant with a run and settings of its own; without a duplicate
  // handling it has no collision page.
  TfrmOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod, std::unique_ptr<TOLContactSyncRegRdr> aRegRdr,
                    std::unique_ptr<TDupAction> aDupAction, std::unique_ptr<TOLContactSyncRun> aRun,
                    QWidget *aParent);
  // Asks for the group to keep in step; true with a chosen key and name.
  virtual bool chooseGroup(int &aKey, QString &aName);

  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;

private:
  void build();
  void setGroup(int aKey, const QString &aName);

  TQVDatamod *fDatamod;
  TOLApiApplication *fOLApp;
  std::unique_ptr<TOLContactSyncRegRdr> fRegRdr;
  std::unique_ptr<TDupAction> fDupAction;
  std::unique_ptr<TOLContactSyncRun> fRun;
  std::unique_ptr<TContactSyncWindowProgress> fProgress;
  int fGRKey = -1;
  QString fGroupName;
  bool fShown = false;
  bool fRunning = false;
};

// Connects to the contact folder of the post office the program uses and
// shows the window; true when it closed with "&Close".
bool ShowOutlookContactSyncWindow();
