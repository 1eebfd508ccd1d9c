#pragma once

#include "QVDBAccess.h"
#include "QVItem.h"
#include "VZDB.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQVLDAPCon;

// Bit values of the rights mask (TQVRightsMask; the low eight bits are
// used, full item rights are QVFullItemRights). On one item the four low bits are its item
// rights; on a whole area Write means that new items may be created.
enum : int {
  QVRightRead = 1,
  QVRightWrite = 2,
  QVRightDelete = 4,
  QVRightModify = 8,
  QVRightSupervisor = 16,
  QVRightDMU = 32,
  QVRightPrinting = 64,
  QVRightRemoteSync = 128,
};

class TQVRootER;

// Class methods that read and write the rights rows of QV_LDAP and
// QV_SECURITY and answer rights questions. None of them raises; failing
// statements are written to the SQL log.
class TQVSecurity
{
public:
  TQVSecurity() = delete;

  static bool GetRead(int aRights) { return (aRights & QVRightRead) != 0; }
  static bool GetWrite(int aRights) { return (aRights & QVRightWrite) != 0; }
  static bool GetDelete(int aRights) { return (aRights & QVRightDelete) != 0; }
  static bool GetModify(int aRights) { return (aRights & QVRightModify) != 0; }
  static bool GetSupervisor(int aRights) { return (aRights & QVRightSupervisor) != 0; }
  static bool GetDMU(int aRights) { return (aRights & QVRightDMU) != 0; }
  static bool GetPrinting(int aRights) { return (aRights & QVRightPrinting) != 0; }
  static bool GetRemoteSync(int aRights) { return (aRights & QVRightRemoteSync) != 0; }

  static void SetRightFromBoolean(bool aRight, int &aRights, int aBitValue);
  // Three-state check box: 1 ticked sets the bits; unticked (0) and grayed
  // (2) clear them.
  static void SetRightForCheckState(int aCheckState, int &aRights, int aBitValue);

  // "Select MAX (field) as ID from table" plus one; 1 on an empty table,
  // -1 when the query fails.
  static int MakePrimKey(const QString &aTableName, const QString &aFieldName, TQVQuery *aQuery);
  static int MakePrimKeyLDAP(TQVQuery *aQuery);
  static int MakePrimKeySecurity(TQVQuery *aQuery);

  // The LD_KEY of the DN's QV_LDAP row; -1 when none, on failure or
  // without a connection.
  static int FindLDAPEntry(TQVADOConnection *aADOCon, const QString &aDN);
  // The LD_DN of a directory key; empty when none or on failure.
  static QString FindLDAPEntry(TQVADOConnection *aADOCon, int aLDKey);
  // Adds a QV_LDAP row for the DN; its new key, or -1.
  static int CreateLDAPEntry(TQVADOConnection *aADOCon, const QString &aDN);

  // Writes one rights row for a DN (its QV_LDAP row made when missing).
  static void SaveAssignedRights(TQVADOConnection *aADOCon, const QString &aDN, int aSEKey, int aItemKey,
                                 const QString &aItemTable, int aRights);
  // Writes one rights row; with aSEKey -1 an existing row of the same
  // directory key, item and area is updated, else a row is added. True
  // when the row was written.
  static bool SaveAssignedRights(TQVADOConnection *aADOCon, int aSEKey, int aLDKey, int aItemKey,
                                 const QString &aItemTable, int aRights);
  // The same for a comma list of item keys (by DN) ...
  static void SaveAssignedRightsMult(TQVADOConnection *aADOCon, const QString &aDN, int aSEKey,
                                     const QString &aItemKeys, const QString &aItemTable, int aRights);
  // ... or for a comma list of directory keys on one item.
  static void SaveAssignedRightsMult(TQVADOConnection *aADOCon, int aSEKey, const QString &aLDKeys, int aItemKey,
                                     const QString &aItemTable, int aRights);
  static void DeleteAllAssignedRights(TQVADOConnection *aADOCon, const QString &aDN);
  static void DeleteAssignedRight(TQVADOConnection *aADOCon, const QString &aSEKey);

  // The current user's directory key and the keys of the user's groups,
  // their QV_LDAP rows made when missing. The first form asks the directory
  // connection for the user's DN and groups; the second takes the DN and
  // the groups text (one line per group, the DN before the first tab).
  static void GetCurrentUserLDKeys(TQVADOConnection *aADOCon, TQVLDAPCon *aLDAPCon, QString &acuLDKey,
                                   QStringList &acuGroupLDKeys);
  static void GetCurrentUserLDKeys(TQVADOConnection *aADOCon, const QString &aUserDN, const QString &aGroupsText,
                                   QString &acuLDKey, QStringList &acuGroupLDKeys);
  // "7, 12,15" for user 7 in groups 12 and 15 (see the .cpp for the cases).
  static QString GenerateLDKeyList(const QString &acuLDKey, const QStringList *acuGroupLDKeys);
  static QString GenerateLDKeyListWithRoot(const QString &acuLDKey, const QStringList *acuGroupLDKeys);

  static void ProcessRDMRights(int &aEffective, int aRights);
  static void ProcessRWDMRights(int &aEffective, int aRights);
  static QString MakeTextFromRights(int aRights);

  static bool ConfirmARDeletion(const QString &aCategory, const QString &aItem, const QString &aDN);
  static bool ConfirmSelectedARDeletion(const QString &aDN);
  static bool ConfirmAllARDeletion(const QString &aDN);
  static bool ConfirmGenFeatureDeletion(const QString &aDN);

  // The condition that SE_RIGHTS holds every bit of aBitValue, in the form
  // the connection's engine runs.
  static QString GenerateSQLBitwiseAnd(TQVADOConnection *aADOCon, int aBitValue);
  static QString GenerateSQLBitwiseAnd(TADOProviderType aProvider, int aBitValue);
  static QString GeneratePervasiveBitList();
  static QString GenerateBitList(int aBitValue, int aRange);

  // The current user's rights (four low bits) on one item of an area.
  static int GetEffectiveRights(TQVADOConnection *aADOCon, TQVRootER *aRootER, int aItemKey,
                                const QString &aItemTable, const QString &acuLDKey,
                                const QStringList *acuGroupLDKeys);
  static QString MakeSQLForEffectiveRights(TADOProviderType aProvider, int aItemKey, const QString &aItemTable,
                                           const QString &acuLDKey, const QStringList *acuGroupLDKeys);
};

// A rights mask with one Boolean property per bit.
class TQVRights
{
public:
  TQVRights() = default;
  virtual ~TQVRights() = default;

  bool Read_() const { return TQVSecurity::GetRead(fRights); }
  void SetRead_(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightRead); }
  bool Write_() const { return TQVSecurity::GetWrite(fRights); }
  void SetWrite_(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightWrite); }
  bool Delete() const { return TQVSecurity::GetDelete(fRights); }
  void SetDelete(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightDelete); }
  bool Modify() const { return TQVSecurity::GetModify(fRights); }
  void SetModify(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightModify); }
  bool Supervisor() const { return TQVSecurity::GetSupervisor(fRights); }
  void SetSupervisor(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightSupervisor); }
  bool DMU() const { return TQVSecurity::GetDMU(fRights); }
  void SetDMU(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightDMU); }
  bool Printing() const { return TQVSecurity::GetPrinting(fRights); }
  void SetPrinting(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightPrinting); }
  bool RemoteSync() const { return TQVSecurity::GetRemoteSync(fRights); }
  void SetRemoteSync(bool aValue) { TQVSecurity::SetRightFromBoolean(aValue, fRights, QVRightRemoteSync); }

  int Rights() const { return fRights; }
  virtual void SetFromMask(int aMask);

protected:
  int fRights = 0;
};

// The rights of the root row (everybody, whole area) of one area.
class TQVRootRights : public TQVRights
{
public:
  explicit TQVRootRights(TQVADOConnection *aADOCon);

  int SEKey() const { return fSEKey; }
  void SetSEKey(int aValue) { fSEKey = aValue; }
  const QStringList &UsedRights() const { return fUsedRights; }
  void SetRights(int aValue) { SetFromMask(aValue); }

  // The area's name in SE_QV_TABLE and the mask it has on an unsecured
  // database.
  virtual QString AreaName() const = 0;
  virtual int UnsecuredDefault() const = 0;
  // Writes the area's root row; false (with a message) when it failed.
  virtual bool SaveRights() = 0;

protected:
  bool SaveRootRow();

  TQVADOConnection *fADOCon;
  int fSEKey = -1;
  QStringList fUsedRights;
};

#define QV_ROOT_RIGHTS_CLASS(Class)                                                                            \
  class Class : public TQVRootRights                                                                           \
  {                                                                                                            \
  public:                                                                                                      \
    explicit Class(TQVADOConnection *aADOCon);                                                                 \
    QString AreaName() const override;                                                                         \
    int UnsecuredDefault() const override;                                                                     \
    bool SaveRights() override { return SaveRootRow(); }                                                       \
  };

QV_ROOT_RIGHTS_CLASS(TQVRootGenFeaturesAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootContactAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootGroupAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootFilterAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootHistoryAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootEventsAccess)
QV_ROOT_RIGHTS_CLASS(TQVRootPropertyAccess)

#undef QV_ROOT_RIGHTS_CLASS

// The root rights of every area, loaded from the database (or the fixed
// defaults of an unsecured one).
class TQVRootAccess
{
public:
  explicit TQVRootAccess(TQVADOConnection *aADOCon);
  TQVRootAccess(const TQVRootAccess &) = delete;
  TQVRootAccess &operator=(const TQVRootAccess &) = delete;

  void Refresh();

  TQVRootGenFeaturesAccess *GenFeaturesAccess() const { return fRGenFeaturesAccess.get(); }
  TQVRootContactAccess *ContactAccess() const { return fRContactAcc.get(); }
  TQVRootGroupAccess *GroupAccess() const { return fRGroupAcc.get(); }
  TQVRootFilterAccess *FilterAccess() const { return fRFilterAcc.get(); }
  TQVRootHistoryAccess *HistoryAccess() const { return fRHistoryAcc.get(); }
  TQVRootEventsAccess *EventsAccess() const { return fREventsAcc.get(); }
  TQVRootPropertyAccess *PropertyAccess() const { return fRPropertyAcc.get(); }

private:
  QList<TQVRootRights *> holders() const;

  TQVADOConnection *fADOCon;
  std::unique_ptr<TQVRootGenFeaturesAccess> fRGenFeaturesAccess;
  std::unique_ptr<TQVRootContactAccess> fRContactAcc;
  std::unique_ptr<TQVRootGroupAccess> fRGroupAcc;
  std::unique_ptr<TQVRootFilterAccess> fRFilterAcc;
  std::unique_ptr<TQVRootHistoryAccess> fRHistoryAcc;
  std::unique_ptr<TQVRootEventsAccess> fREventsAcc;
  std::unique_ptr<TQVRootPropertyAccess> fRPropertyAcc;
};

class TQVGenFeaturesER : public TQVRights
{};
class TQVContactAccessER : public TQVRights
{};
class TQVGroupAccessER : public TQVRights
{};
class TQVPropertyAccessER : public TQVRights
{};
class TQVHistAccessER : public TQVRights
{};
class TQVEventsAccessER : public TQVRights
{};

// The current user's effective rights per area: the root row ORed with the
// whole-area rows of the user and the user's groups.
class TQVRootER
{
public:
  // aCULDKeys is the user's key list without root (GenerateLDKeyList).
  TQVRootER(TQVADOConnection *aADOCon, TQVRootAccess *aRootAccess, const QString &aCULDKeys);
  TQVRootER(const TQVRootER &) = delete;
  TQVRootER &operator=(const TQVRootER &) = delete;

  void Refresh();

  TQVGenFeaturesER *GenFeatureER() const { return fGenFeaturesER.get(); }
  TQVContactAccessER *ContactAccessER() const { return fContactAccessER.get(); }
  TQVGroupAccessER *GroupAccessER() const { return fGroupAccessER.get(); }
  TQVPropertyAccessER *PropertyAccessER() const { return fPropAccessER.get(); }
  TQVHistAccessER *HistoryAccessER() const { return fHistAccessER.get(); }
  TQVEventsAccessER *EventsAccessER() const { return fEventsAccessER.get(); }

private:
  void computeArea(TQVRights *aRights, TQVRootRights *aRoot);

  TQVADOConnection *fADOCon;
  TQVRootAccess *fRootAccess;
  QString fCULDKeys;
  std::unique_ptr<TQVGenFeaturesER> fGenFeaturesER;
  std::unique_ptr<TQVContactAccessER> fContactAccessER;
  std::unique_ptr<TQVGroupAccessER> fGroupAccessER;
  std::unique_ptr<TQVPropertyAccessER> fPropAccessER;
  std::unique_ptr<TQVHistAccessER> fHistAccessER;
  std::unique_ptr<TQVEventsAccessER> fEventsAccessER;
};
