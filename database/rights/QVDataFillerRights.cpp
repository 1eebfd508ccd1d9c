/*
 * Answers a data filler's questions about the current user's keys and rights, and gives access to
 * the options kept in its database. The rights objects are built on first use and cached one at a
 * time: area and item rights both go through RootER, which in turn asks RootAccess, so a changed
 * connection or changed user keys rebuild what the answers rest on. The fillers get these objects
 * through the factory installed at start.
 */
#include "QVDataFillerRights.h"

#include "QVDBDataFiller.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVSecurity.h"

TQVDataFillerRights::TQVDataFillerRights() = default;
TQVDataFillerRights::~TQVDataFillerRights() = default;

void TQVDataFillerRights::GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                                               QStringList &acuGroupLDKeys)
{
  TQVSecurity::GetCurrentUserLDKeys(aADOCon, aLDAPCon, acuLDKey, acuGroupLDKeys);
}

// A filler that was given no directory connection gets one that has not
// bound: it yields no user keys until a login succeeds on it.
TQVLDAPCon *TQVDataFillerRights::MakeLDAPCon()
{
  if (!fLDAPCon)
    fLDAPCon = std::make_unique<TQVLDAPCon>(nullptr, nullptr, nullptr);
  // This object keeps ownership, and later calls return the same connection, so the caller must
  // not delete it.
  return fLDAPCon.get();
}

QString TQVDataFillerRights::LDAPDN(TQVLDAPCon *aLDAPCon)
{
  return aLDAPCon ? aLDAPCon->LDAPDN() : QString();
}

TQVRootAccess *TQVDataFillerRights::RootAccess(TQVADOConnection *aADOCon)
{
  if (!fRootAccess || fRootCon != aADOCon) {
    // The effective rights object was built with a pointer to the old root object, so it is
    // dropped before the next line destroys that one.
    fRootER.reset();
    fRootAccess = std::make_unique<TQVRootAccess>(aADOCon);
    fRootCon = aADOCon;
  }
  return fRootAccess.get();
}

TQVRootER *TQVDataFillerRights::RootER(TQVADOConnection *aADOCon, const QString &aCULDKeys)
{
  // This call comes before the test because it may clear fRootER. When the connection changes from
  // A to B, it drops the object made for A, and the test below then builds one for B. Pointers
  // returned earlier are no longer valid after such a rebuild, so callers should ask again instead
  // of keeping them.
  TQVRootAccess *root = RootAccess(aADOCon);
  if (!fRootER || fERCon != aADOCon || fERKeys != aCULDKeys) {
    fRootER = std::make_unique<TQVRootER>(aADOCon, root, aCULDKeys);
    fERCon = aADOCon;
    fERKeys = aCULDKeys;
  }
  return fRootER.get();
}

int TQVDataFillerRights::AreaRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, TQVRightsArea aArea)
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
  // An area that no case above handles gets 0.
  return 0;
}

int TQVDataFillerRights::ItemRights(TQVADOConnection *aADOCon, const QString &aCULDKeys, const QString &aItemTable,
                                    int aItemKey, const QString &acuLDKey, const QStringList &acuGroupLDKeys)
{
  return TQVSecurity::GetEffectiveRights(aADOCon, RootER(aADOCon, aCULDKeys), aItemKey, aItemTable, acuLDKey,
                                         &acuGroupLDKeys);
}

// Root rights first: the effective root rights are built on them.
void TQVDataFillerRights::Refresh()
{
  if (fRootAccess)
    fRootAccess->Refresh();
  if (fRootER)
    fRootER->Refresh();
}

void TQVDataFillerRights::ShowMessage(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtWarning, {mrOk});
}

void QVInstallDataFillerRights()
{
  // Each call of the factory makes a separate object, so fillers do not share cached rights or a
  // directory connection.
  QVSetFillerRightsFactory([] { return std::make_unique<TQVDataFillerRights>(); });
  // Records ask their filler for their rights on an item.
  QVUseFillerItemRights();
}

QString TQVFillerDirectoryOptions::OptionValue(int aCode)
{
  TQVOptionManager *options = fFiller ? fFiller->OptionManager() : nullptr;
  TQVOption *option = options ? options->OptionByCode(aCode) : nullptr;
  // A missing filler, manager or option gives the same empty text as an option whose value is
  // empty, so callers cannot tell these apart.
  return option ? option->OptionValue() : QString();
}

bool TQVFillerDirectoryOptions::SaveOptionValue(int aCode, const QString &aValue)
{
  TQVOptionManager *options = fFiller ? fFiller->OptionManager() : nullptr;
  TQVOption *option = options ? options->OptionByCode(aCode) : nullptr;
  // An option the manager does not know is not created; the caller gets false and nothing is
  // saved.
  if (!option)
    return false;
  option->SetOptionValue(aValue);
  return fFiller->SaveItem(option);
}
