#pragma once

#include "IQVSyncHost.h"
#include "QVSyncServices.h"

#include <functional>

// A sync host for tests: installed while it lives; the wizard and the
// database switch answer through the script a test sets, and everything not
// scripted answers as a program without that window.
class TQVTestSyncHost final : public IQVSyncHost
{
public:
  TQVTestSyncHost() { QVSetSyncHost(this); }
  ~TQVTestSyncHost() override
  {
    if (QVSyncHost() == this)
      QVSetSyncHost(nullptr);
  }
  TQVTestSyncHost(const TQVTestSyncHost &) = delete;
  TQVTestSyncHost &operator=(const TQVTestSyncHost &) = delete;

  std::function<bool(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName, QString &aPassword)>
      CreationWizard;
  std::function<bool(const QString &aRegName)> OpenDatabase;

  bool ShowDBCreationWizard(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                            QString &aPassword) override
  {
    if (CreationWizard)
      return CreationWizard(aProvider, aServer, aUserName, aDBName, aPassword);
    QVTellSyncWindowNotAvailable(TQVSyncWindow::DBCreationWizard);
    return false;
  }
  void ShowEditDbList() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::EditDbList); }
  void ShowScanDetachedDB() override {}
  void ShowGoRemoteWizard() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::GoRemote); }
  void ShowRemoteSyncWizard() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::RemoteSync); }
  bool OpenRegisteredDatabase(const QString &aRegName) override { return OpenDatabase && OpenDatabase(aRegName); }
  void ShowGwAddrBookSync() override { QVTellSyncWindowNotAvailable(TQVSyncWindow::GwAddrBookSync); }
  bool ShowOutlookContactSync() override
  {
    QVTellSyncWindowNotAvailable(TQVSyncWindow::OutlookContactSync);
    return false;
  }
};
