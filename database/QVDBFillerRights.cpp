/*
 * Answers the data filler's rights questions from one root access object and one effective-rights
 * object, both made on first use and kept. AreaRights and ItemRights go through RootER, which in
 * turn takes its base from RootAccess. Refresh renews only what has already been made.
 */
#include "QVDBFillerRights.h"

#include "QVLDAPCon.h"
#include "QVPrompts.h"

void TQVDBFillerRights::GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                                             QStringList &acuGroupLDKeys)
{
  TQVSecurity::GetCurrentUserLDKeys(aADOCon, aLDAPCon, acuLDKey, acuGroupLDKeys);
}

QString TQVDBFillerRights::LDAPDN(TQVLDAPCon *aLDAPCon)
{
  return aLDAPCon ? aLDAPCon->LDAPDN() : QString();
}

TQVRootAccess *TQVDBFillerRights::RootAccess(TQVADOConnection *aADOCon)
{
  // The connection counts only on the first call; later calls return the same object. This class
  // owns it, so callers must not delete it.
  if (!fRootAccess)
    fRootAccess = std::make_unique<TQVRootAccess>(aADOCon);
  return fRootAccess.get();
}

TQVRootER *TQVDBFillerRights::RootER(TQVADOConnection *aADOCon, const QString &aCULDKeys)
{
  // The user's keys are read after the filler was made; effective rights
  // made for other keys are made again.
  if (!fRootER || fRootERKeys != aCULDKeys) {
    // Replacing the object destroys the former one, so a pointer from an earlier call must not be
    // kept once the keys change.
    fRootER = std::make_unique<TQVRootER>(aADOCon, RootAccess(aADOCon), aCULDKeys);
    fRootERKeys = aCULDKeys;
  }
  return fRootER.get();
}

int TQVDBFillerRights::AreaRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, TQVRightsArea aArea)
{
  TQVRootER *er = RootER(aADOCon, aCULDKeys);
  switch (aArea) {
  case TQVRightsArea::Contacts:
    return er->ContactAccessER()->Rights();
  case TQVRightsArea::Groups:
    return er->GroupAccessER()->Rights();
  case TQVRightsArea::Properties:
    return er->PropertyAccessER()->Rights();
  case TQVRightsArea::History:
    return er->HistoryAccessER()->Rights();
  case TQVRightsArea::Events:
    return er->EventsAccessER()->Rights();
  case TQVRightsArea::GenFeatures:
    return er->GenFeatureER()->Rights();
  }
  // Reached only by a value outside the cases above, which gets no rights.
  return 0;
}

int TQVDBFillerRights::ItemRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, const QString &aItemTable,
                                  int aItemKey, const QString &acuLDKey, const QStringList &acuGroupLDKeys)
{
  return TQVSecurity::GetEffectiveRights(aADOCon, RootER(aADOCon, aCULDKeys), aItemKey, aItemTable, acuLDKey,
                                         &acuGroupLDKeys);
}

void TQVDBFillerRights::Refresh()
{
  // fRootER was built on fRootAccess, so the access is refreshed first. A null one is skipped and
  // made when next asked for.
  if (fRootAccess)
    fRootAccess->Refresh();
  if (fRootER)
    fRootER->Refresh();
}

void TQVDBFillerRights::ShowMessage(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtWarning, {mrOk});
}

void QVInstallFillerRights()
{
  // Each call of the factory makes a new object, so fillers do not share cached rights.
  QVSetFillerRightsFactory([] { return std::make_unique<TQVDBFillerRights>(); });
  QVUseFillerItemRights();
}
