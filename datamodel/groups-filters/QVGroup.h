#pragma once

#include "QVItem.h"

#include <QString>
#include <QStringList>

class TQVGroupManager;
class TQVCallListManager;

// The kind of a QV_GROUPS row, kept in GR_PRIVATE_FLAG. Groups and contact
// call lists share the table; the opportunity call lists are only named.
enum TQVGroupType {
  qvgtGroupPublic = 0,
  qvgtGroupPrivate = 1,
  qvgtContactCLPublic = 2,
  qvgtContactCLPrivate = 3,
  qvgtOppCLPublic = 4,
  qvgtOppCLPrivate = 5
};

// Rights on a group of a database that does not keep rights: read, delete
// and modify, but not write.
constexpr TQVRightsMask QVUnsecuredGroupRights = 13;

// A named group of contacts (one QV_GROUPS row). The parent group key
// (GR_GR_KEY) is read as the owner key but never written from here.
class TQVGroup : public TQVItemSecurity
{
public:
  // The group manager; when none was given and the group is in a list
  // with a data filler, the filler's.
  TQVGroupManager *GroupManager();
  void SetGroupManager(TQVGroupManager *aValue) { fGroupManager = aValue; }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  TQVGroupType GroupType() const { return fGroupType; }
  void SetGroupType(TQVGroupType aValue) { Change(fGroupType, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  void DetermineRights() override;

protected:
  // Deletes the rights rows, the members kept in aMemberTable and the
  // QV_GROUPS row, all or none.
  bool DeleteGroupRows(TQVQuery *aDS, const QString &aMemberTable, const QString &aMemberGroupColumn);

  TQVGroupManager *fGroupManager = nullptr;
  QString fCreator;
  TQVGroupType fGroupType = qvgtGroupPublic;
};

// A contact call list: a QV_GROUPS row of type 2 or 3 whose members are in
// QV_CALLLIST_NAME.
class TQVCallList : public TQVGroup
{
public:
  bool DeleteFromDB(TQVQuery *aDS) override;
};

// Membership of a contact in a group (one QV_GROUP_NAME row).
class TQVGroupNameLink : public TQVItem
{
public:
  int GroupKey() const { return fGroupKey; }
  void SetGroupKey(int aValue) { Change(fGroupKey, aValue); }
  // The member's NA_KEY.
  int NameKey() const { return fNameKey; }
  void SetNameKey(int aValue) { Change(fNameKey, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;

protected:
  // After a save whose row cannot be read back: true (and no error) when
  // the row is gone, removed by another user after it was written.
  bool WrittenThenRemoved(TQVQuery *aDS, const QString &aTable, const QString &aKeyField);

  int fGroupKey = 0;
  int fNameKey = 0;
};

// Membership of a contact in a call list (one QV_CALLLIST_NAME row), with
// the history entry of the call once it was made.
class TQVCallListName : public TQVGroupNameLink
{
public:
  TQVCallListName();

  // -1 while no call was recorded.
  int HistoryKey() const { return fHIKey; }
  void SetHistoryKey(int aValue) { Change(fHIKey, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  int fHIKey = -1;
};

class TQVGroupList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVGroup, GetGroup)

public:
  explicit TQVGroupList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TQVGroup>());

  TQVGroupManager *GroupManager();
  void SetGroupManager(TQVGroupManager *aValue) { fGroupManager = aValue; }
  // The names of all groups in list order, taken afresh on every read.
  const QStringList &GroupDescriptions();

  // Name compared without regard to letter case.
  TQVGroup *GroupByName(const QString &aName) const
  {
    return static_cast<TQVGroup *>(ItemByDescriptionIgnoreCase(aName));
  }
  TQVGroup *GroupByKey(int aKey) const { return static_cast<TQVGroup *>(ItemByKey(aKey)); }

protected:
  TQVGroupManager *fGroupManager = nullptr;
  QStringList fDescList;
};

class TQVCallListList : public TQVGroupList
{
  QV_TYPED_LIST_ACCESSORS(TQVCallList, GetCallList)

public:
  explicit TQVCallListList(TQVItem *aParent = nullptr);

  TQVCallListManager *CallListManager();
  void SetCallListManager(TQVCallListManager *aValue) { fCallListManager = aValue; }
  const QStringList &CallListDescriptions() { return GroupDescriptions(); }

  TQVCallList *CallListByName(const QString &aName) const
  {
    return static_cast<TQVCallList *>(ItemByDescriptionIgnoreCase(aName));
  }
  TQVCallList *CallListByKey(int aKey) const { return static_cast<TQVCallList *>(ItemByKey(aKey)); }

private:
  TQVCallListManager *fCallListManager = nullptr;
};
