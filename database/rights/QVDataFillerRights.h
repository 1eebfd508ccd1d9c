#pragma once

#include "QVFillerRights.h"
#include "QVLDAPCon.h"

#include <memory>

class TQVDBDataFiller;

// The rights model and the directory as every data filler uses them: the
// rights object the database layer hands to the fillers it makes.
class TQVDataFillerRights : public IQVFillerRights
{
public:
  TQVDataFillerRights();
  ~TQVDataFillerRights() override;

  void GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                            QStringList &acuGroupLDKeys) override;
  TQVLDAPCon *MakeLDAPCon() override;
  QString LDAPDN(TQVLDAPCon *aLDAPCon) override;
  TQVRootAccess *RootAccess(TQVADOConnection *aADOCon) override;
  TQVRootER *RootER(TQVADOConnection *aADOCon, const QString &aCULDKeys) override;
  int AreaRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, TQVRightsArea aArea) override;
  int ItemRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, const QString &aItemTable, int aItemKey,
                 const QString &acuLDKey, const QStringList &acuGroupLDKeys) override;
  void Refresh() override;
  void ShowMessage(const QString &aText) override;

private:
  std::unique_ptr<TQVLDAPCon> fLDAPCon;
  TQVADOConnection *fRootCon = nullptr;
  std::unique_ptr<TQVRootAccess> fRootAccess;
  TQVADOConnection *fERCon = nullptr;
  QString fERKeys;
  std::unique_ptr<TQVRootER> fRootER;
};

// Every data filler made from now on gets a TQVDataFillerRights; each
// program calls it once at start.
void QVInstallDataFillerRights();

// The directory options of a data filler's database: read through its
// option manager, each change saved at once through the filler.
class TQVFillerDirectoryOptions : public TQVDirectoryOptions
{
public:
  explicit TQVFillerDirectoryOptions(TQVDBDataFiller *aFiller) : fFiller(aFiller) {}
  QString OptionValue(int aCode) override;
  bool SaveOptionValue(int aCode, const QString &aValue) override;

private:
  TQVDBDataFiller *fFiller;
};
