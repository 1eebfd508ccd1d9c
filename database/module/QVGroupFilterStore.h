#pragma once

#include "QVDatamodContext.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVSQL.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVGridModel;

// Groups and saved filters: their members' keys and primary e-mail
// addresses, the statement a saved filter runs, their management with
// the current user's rights, and the main grid's views of all contacts, a
// group and a filter. The data module is one of these; a window that
// manages groups and filters or shows the main grid can be handed this
// store instead of the whole module.
class TQVGroupFilterStore : protected TQVDatamodStore
{
  // The texts are the data module's.
  Q_DECLARE_TR_FUNCTIONS(TQVDatamod)

public:
  explicit TQVGroupFilterStore(IQVDatamodContext &aContext) : TQVDatamodStore(aContext) {}

  void GetContactPrimaryEmailFromKeys(const QStringList &aNAKeyList, QStringList &aEmailList);
  void GeneratePrimaryEmailListFromGRKey(QStringList &aEmailList, int aGRKey);
  void GeneratePrimaryEmailListFromFIKey(QStringList &aEmailList, int aFIKey);
  bool GenerateNAKeyListFromGRKey(QStringList &aNAKeyList, int GRKey);
  bool GenerateNAKeyListFromFIKey(QStringList &aNAKeyList, int FIKey);
  // The statement text a saved filter runs: built again from its stored
  // criteria, never the text another user stored (see TQVSavedFilterSQL).
  bool FilterSQLTextForRun(const TQVFilter *aFilter, QString &aSQLText, QString &aError);
  // The same for an editor's saved data not stored yet, so that a filter
  // runs alike before and after it is saved.
  bool FilterSQLTextFromData(TQVFilterType aType, const QString &aSQLData, QString &aSQLText, QString &aError);
  // The rights of the current user on a saved filter: full on a private
  // filter of the user's own, else the filter area's rights.
  bool CanModifyFilter(const TQVFilter *aFilter);
  // A new group named by the user (a name no other group has). Anyone may
  // add a private group; a public one needs the Write right on groups.
  // The group stays in the group list even when its save failed (the
  // reason was shown); nullptr when the user cancelled or was refused.
  TQVGroup *AddPrivateGroup();
  TQVGroup *AddPublicGroup();
  // Group and saved-filter management with the current user's rights. The
  // name forms act on the first entry of the name; the key forms on the
  // entry itself, which is what a chosen row means (names may repeat).
  bool DeleteGroup(const QString &aGroupName);
  bool DeleteGroupByKey(int aGroupKey);
  bool EditGroupName(QString &aGroupName);
  bool EditGroupNameByKey(int aGroupKey, QString &aGroupName);
  bool DeleteFilter(const QString &aFilterName);
  bool DeleteFilterByKey(int aFilterKey);
  bool EditFilterName(QString &aFilterName);
  bool EditFilterNameByKey(int aFilterKey, QString &aFilterName);
  // The main grid, a group view and a filter view: the grid's model gets
  // the statement with the user's row security and reads its first page.
  // The main grid is queried again only when the model has no statement,
  // the sort column changed or aRefresh asks for it. False (the error
  // shown) when the statement fails; the model then keeps its rows.
  bool ActivateMainGrid(TMainGridContactFilter aContactFilter, bool aShowInactive, bool aRefresh,
                        TMainGridSearchOn aSearchOn, TMainGridSearchOn aPrevSearchOn, TQVGridModel *aMainGrid);
  bool ActivateMainGridGroupView(int GRKey, bool aShowInactive, TMainGridSearchOn SearchOn, TQVGridModel *MainGrid);
  // aFilterSQLText is a filter text built in this session (a quick filter
  // or an editor's result); saved filters go through FilterSQLTextForRun.
  bool ActivateMainGridFilterView(const QString &aFilterSQLText, bool aShowInactive, TMainGridSearchOn aSearchOn,
                                  TQVFilterOutput aFilterOutputType, TQVGridModel *aMainGrid);

private:
  // The current user's directory name, for messages.
  QString currentDN() const;
  bool activateGrid(TContactGridSQL &aBuilder, TQVGridModel *aGrid, const QString &aErrorPrefix);
  bool runKeyList(const QString &aSQL, const QString &aErrorPrefix, QStringList &aNAKeyList);
  void emailList(const QString &aSQL, QStringList &aEmailList);
  TQVGroup *addGroup(TQVGroupType aType);
};
