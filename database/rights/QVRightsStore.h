#pragma once

#include "QVContactLookups.h"
#include "QVDatamodContext.h"

#include <QCoreApplication>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class TQVRootAccess;
class TQVRootGenFeaturesAccess;

// The current user's rights on items and areas, and the administrator's
// views of the rights assigned to a directory entry. The data module is
// one of these; a window that only asks rights questions can be handed
// this store instead of the whole module.
class TQVRightsStore : protected TQVDatamodStore
{
  // The texts are the data module's.
  Q_DECLARE_TR_FUNCTIONS(TQVDatamod)

public:
  // The rights views name contacts through aLookups.
  TQVRightsStore(IQVDatamodContext &aContext, TQVContactLookups &aLookups)
      : TQVDatamodStore(aContext), fLookups(aLookups)
  {
  }

  // The current user's rights on an item (four low bits).
  int GetEffectiveRights(TQVADOConnection *aADOCon, int aItemKey, const QString &aItemTable);
  // The SE_KEY of the DN's whole-area row of a table, its rights in
  // aCurrentRights; -1 (aCurrentRights unchanged) when there is none.
  int FindLDAPEntryTableRoot(TQVADOConnection *aADOCon, const QString &aDN, const QString &aTableName,
                             int &aCurrentRights);
  int FindLDAPEntryNameAll(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllGroups(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllProperties(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllContactsHist(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryAllContactsEvent(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);
  int FindLDAPEntryGenFeatures(TQVADOConnection *aADOCon, const QString &aDN, int &aCurrentRights);

  // The rights assigned to a DN as a tree of eleven columns (see
  // QVAssignedRightsColumns) under the three nodes "Contact Access",
  // "Groups" and "Properties". Nodes are the first item of their row.
  void GetAndFillAssignedRights(TQVADOConnection *aADOCon, QStandardItemModel *aTreeList, const QString &aDN,
                                TQVRootAccess *aRootAccess, QStandardItem *&aCANode, QStandardItem *&aGroupNode,
                                QStandardItem *&aPropNode, QStandardItem *&aHistNode, QStandardItem *&aEventsNode);
  // The DN's general-feature rights: five columns (SE_KEY, mask, DN, right,
  // state), one node per right.
  void GetAndFillGenFeatureRights(TQVADOConnection *aADOCon, TQVRootGenFeaturesAccess *aGenFeatures,
                                  QStandardItemModel *aTreeList, const QString &aDN, QStandardItem *&aDMUNode,
                                  QStandardItem *&aPrintingNode, QStandardItem *&aRemoteSyncNode);
  void AddRightsToTreeList(TQVRootAccess *aRootAccess, QStandardItem *aCANode, QStandardItem *aGroupNode,
                           QStandardItem *aPropNode, QStandardItem *aHistNode, QStandardItem *aEventsNode,
                           const QString &aDN, const QString &aItemTable, int aSEKey, int aItemKey, int aRights);
  // The current user's effective root rights and directory identity as text.
  QString CUEffectiveRightsText();
  void ShowCUEffectiveRights();

private:
  TQVContactLookups &fLookups;
};
