#pragma once

#include "QVFillerRights.h"
#include "QVSecurity.h"

#include <memory>

// The rights model and directory of this layer as the data filler asks for
// them. The data module gives one to every filler it makes;
// QVInstallFillerRights makes it the default of every new filler.
class TQVDBFillerRights : public IQVFillerRights
{
public:
  TQVDBFillerRights() = default;

  void GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                            QStringList &acuGroupLDKeys) override;
  TQVLDAPCon *MakeLDAPCon() override { return nullptr; }
  QString LDAPDN(TQVLDAPCon *aLDAPCon) override;
  TQVRootAccess *RootAccess(TQVADOConnection *aADOCon) override;
  TQVRootER *RootER(TQVADOConnection *aADOCon, const QString &aCULDKeys) override;
  int AreaRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, TQVRightsArea aArea) override;
  int ItemRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, const QString &aItemTable, int aItemKey,
                 const QString &acuLDKey, const QStringList &acuGroupLDKeys) override;
  void Refresh() override;
  void ShowMessage(const QString &aText) override;

private:
  std::unique_ptr<TQVRootAccess> fRootAccess;
  std::unique_ptr<TQVRootER> fRootER;
  QString fRootERKeys;
};

// Makes every new data filler use TQVDBFillerRights.
void QVInstallFillerRights();
