#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"
#include "QVFillerRights.h"
#include "QVItem.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>

class TQVFilterList;
class TQVFilterTemplateList;
class TQVOppFilterTemplateList;
class TQVFilterFieldList;
class TQVOppFilterFieldList;
class TQVFilterTemplateManager;
class TDblStrList;
class TQVGroupManager;
class TQVCallListManager;
class TIVEntryList;
class TIVLicenseDetailList;
class TVZDDModuleEntryList;
class TQVAppLauncherList;
class TQVCSAList;
class TIVInvoiceList;
class TIVLicenseHeaderList;
class TIVProductList;
class TIVProductFamilyList;
class TVZDDModuleList;
class TQVTypeList;
class TQVOption;
class TQVOptionList;
class TQVETFolderList;
class TQVEmailTemplateList;
class TQVGroupList;
class TQVCallListList;
class TVZDDModuleManager;
class TQVPropertyManager;
class TQVPropDef;
class TQVPropDefsList;
class TQVPTabPIDList;
class TQVTabList;
class TQVProperty;
class TQVPropertyList;
class TQVContactData;
class TQVContactAscCompData;
class TQVPersonData;
class TQVCompanyData;
class TQVProjectData;
class TQVPhone;
class TQVAddress;
class TQVEmailItem;
class TQVPrimary;
class TQVEvent;
class TQVHistory;
class TQVHistoryList;
class TQVOpp;
class TQVOppList;
class TQVOppStatus;
class TQVOppHistoryList;
class TQVOppEventList;
class TQVOppTemplate;
class TQVOppTemplateList;
class TQVTab;
class TQVOppTypeList;
class TQVOppStatusList;
class TQVOppManager;
class TQVOptionManager;
class TQVEmailTemplateManager;

// The parts of a contact that a load adds, one bit each.
enum TQVFillOptions : std::uint16_t {
  foPhone = 0x001,
  foAddress = 0x002,
  foCompany = 0x004,
  foEvent = 0x008,
  foHistory = 0x010,
  foFilter = 0x020,
  foProperties = 0x040,
  foGroups = 0x080,
  foNotUsed = 0x100,
  foOpportunities = 0x200,
  foPropertyManager = 0x400,
  foNoTabs = 0x800,
};
using TQVFillOptionsSet = std::uint16_t;
constexpr TQVFillOptionsSet foAllParts = foPhone | foAddress | foCompany | foEvent | foHistory | foProperties |
                                         foGroups | foOpportunities | foPropertyManager;

// The one gateway between the record classes and the database: it loads
// records and lists with the current user's rights applied, saves any
// record and deletes contacts. It is not re-entrant: each of its reusable
// queries holds one result at a time.
class TQVDBDataFiller
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBDataFiller)

public:
  TQVDBDataFiller(const QString &aUserName, bool aCheckSecurity);
  // A filler on a given connection, for no particular user (schema jobs).
  explicit TQVDBDataFiller(TQVADOConnection *aDBConnection = nullptr);
  virtual ~TQVDBDataFiller();
  TQVDBDataFiller(const TQVDBDataFiller &) = delete;
  TQVDBDataFiller &operator=(const TQVDBDataFiller &) = delete;

  // The connection: one of the filler's own is made on first read when
  // none was given. A given connection is not freed by the filler.
  TQVADOConnection *DBConnection();
  void SetDBConnection(TQVADOConnection *aValue);
  // True when the filler made its connection itself (none was lent to it).
  bool OwnsDBConnection() const { return Internal_DBConn; }
  // The current user's directory connection, the same way (a filler's own
  // comes from its rights object and may be nullptr).
  TQVLDAPCon *QVLDAPCon();
  void SetQVLDAPCon(TQVLDAPCon *aValue);

  // The rights model this filler asks; without one the database is treated
  // as unsecured.
  IQVFillerRights *RightsModel() const { return fRights.get(); }
  void SetRightsModel(std::unique_ptr<IQVFillerRights> aRights);

  bool Security() const { return fSecurity; }
  void SetSecurity(bool aValue) { fSecurity = aValue; }
  const QString &cuLDKey() const { return fcuLDKey; }
  void SetcuLDKey(const QString &aValue) { fcuLDKey = aValue; }
  const QStringList &cuGroupLDKeys() const { return fcuGroupLDKeys; }
  void SetcuGroupLDKeys(const QStringList &aValue) { fcuGroupLDKeys = aValue; }
  const QString &LDKeyList() const { return fLDKeyList; }
  void SetLDKeyList(const QString &aValue) { fLDKeyList = aValue; }
  // False while a list load reads its rows: the list's rights come from one
  // query afterwards instead of one per record.
  bool ApplySecurity() const { return fApplySecurity; }
  void SetApplySecurity(bool aValue) { fApplySecurity = aValue; }

  // Managers and cached lists, made on first use.
  // nullptr while the property manager cannot be loaded.
  TQVPropertyManager *PropertyManager();
  TQVFilterTemplateManager *FilterTemplatesManager();
  TVZDDModuleManager *DDModuleManager();
  TQVOppManager *OpportunityManager();
  TQVOptionManager *OptionManager();
  TQVEmailTemplateManager *EmailTemplateManager();
  TQVFilterList *Filters();
  TQVAppLauncherList *AppLauncher();
  TQVTypeList *Types();
  TQVCSAList *CSAList();
  TIVProductList *ProductList();
  TIVProductFamilyList *ProductFamilyList();
  TQVRootAccess *RootAccess();
  TQVRootER *RootER();

  // Reads the current user's directory keys (only for a filler made to
  // check security).
  void InitSecurity();
  // Reloads every manager and cached list of the open database.
  void Refresh();

  // Rights of the current user on one row of an area table: full item
  // rights on an unsecured database or for an unsaved row (key -1), else
  // as the rights model says; none (and an SQL log entry) on a secured
  // database without a rights model.
  TQVRightsMask ItemRights(const QString &aTable, int aKey);
  // The user's effective root rights of an area, or full item rights on an
  // unsecured database; none without a rights model on a secured one.
  TQVRightsMask AreaRights(TQVRightsArea aArea);

  // -------------------------------------------------------------------
  // Contacts. Each load gives a new record that belongs to the caller, or
  // nullptr: no row, a row of no known contact type, or (for the typed
  // forms) a contact of another type. A part that fails leaves its message
  // in the contact's or the list's ExecError and the load goes on.
  std::unique_ptr<TQVContactData> FillContactDataByKey(int aKey, TQVFillOptionsSet aOptions, TDateTime aHistFrom,
                                                       TDateTime aHistTo);
  // The same for the QV_NAME row a query stands on.
  std::unique_ptr<TQVContactData> FillContactDataByDS(TQVQuery *aDS, TQVFillOptionsSet aOptions, TDateTime aHistFrom,
                                                      TDateTime aHistTo);
  std::unique_ptr<TQVContactAscCompData> FillContactAscCompData(int aKey, TQVFillOptionsSet aOptions,
                                                                TDateTime aHistFrom, TDateTime aHistTo);
  std::unique_ptr<TQVPersonData> FillPersonDataByKey(int aKey, TQVFillOptionsSet aOptions, TDateTime aHistFrom,
                                                     TDateTime aHistTo);
  std::unique_ptr<TQVCompanyData> FillCompanyDataByKey(int aKey, TQVFillOptionsSet aOptions, TDateTime aHistFrom,
                                                       TDateTime aHistTo);
  std::unique_ptr<TQVProjectData> FillProjectDataByKey(int aKey, TQVFillOptionsSet aOptions, TDateTime aHistFrom,
                                                       TDateTime aHistTo);

  // The contacts of a key list read together: one statement per part for
  // the whole list in place of several per contact, for long runs such as
  // an export. Loads the name link and, as aOptions asks, foCompany,
  // foPhone, foAddress (with the primaries and a person's company where a
  // primary is the company's) and foProperties, filled as the single
  // loads fill them; other options are not loaded. Keys without a contact
  // row are missing from the result. Callers keep the list short (a
  // thousand keys or so): the keys go into the statements.
  std::map<int, std::unique_ptr<TQVContactData>> FillContactsByKeys(const QList<int> &aKeys,
                                                                    TQVFillOptionsSet aOptions);

  // Parts of a loaded contact, each reloaded on its own.
  void FillNameLinkData(TQVContactAscCompData *aContact);
  void FillPhoneData(TQVContactData *aContact);
  // Addresses and the contact's e-mail address rows.
  void FillAddressData(TQVContactData *aContact);
  void FillPrimaryPhoneData(TQVContactData *aContact);
  void FillPrimaryAddressData(TQVContactData *aContact);
  // Appends the contact's events (the list is not cleared).
  void FillEventData(TQVContactData *aContact);
  // Histories dated strictly between the bounds (a company's list that
  // retrieves its members' histories has no window).
  void FillHistoryData(TQVContactData *aContact, TDateTime aHistFrom, TDateTime aHistTo);
  void FillHistoryData(TQVHistoryList *aList, TDateTime aHistFrom, TDateTime aHistTo);
  void FillPropertyData(TQVContactData *aContact);
  void FillPropertyManagerData(TQVContactData *aContact);
  void FillContactsGroups(TQVContactData *aContact);
  void FillReferralData(TQVContactData *aContact);
  void FillFilterData(TQVContactData *) {}

  // Opportunities of a contact or of a key list (an empty list loads
  // nothing), the histories and events of one opportunity.
  bool FillOppList(int aNAKey, TQVOppList *aList);
  bool FillOppList(const QStringList &aOOKeyList, TQVOppList *aList);
  bool FillOppHistoryList(int aOOKey, TQVOppHistoryList *aList);
  bool FillOppEventList(int aOOKey, TQVOppEventList *aList);
  // Templates of one type ordered by code, or of every type (below 0, or
  // no type given) in the database's order; each with its property tabs.
  bool FillOppTemplateList(TQVOppTemplateList *aList);
  bool FillOppTemplateList(int aOYKey, TQVOppTemplateList *aList);
  bool FillOppTypeList(TQVOppTypeList *aList);
  bool FillOppStatusList(TQVOppStatusList *aList);
  // One event of a contact, read when the user may modify the contact
  // (otherwise the user is told and nothing is read); one opportunity
  // event.
  bool FillEvent(int aNAKey, int aEVKey, TQVEvent *aEvent);
  bool FillOppEvent(int aNAKey, int aOEKey, TQVEvent *aOppEvent);

  // -------------------------------------------------------------------
  // List loads
  void FillFilterList(TQVFilterList *aList);
  void FillFilterTemplateList(TQVFilterTemplateList *aList);
  void FillFilterTemplateList(TQVOppFilterTemplateList *aList);
  void FillFilterFieldList(TQVFilterFieldList *aList);
  void FillFilterFieldList(TQVOppFilterFieldList *aList);
  void FillMemberList(int aOrgNAKey, TDblStrList *aList);
  bool FillInvoiceList(int aNAKey, TIVInvoiceList *aList);
  bool FillLicenseHeaderList(int aNAKey, TIVLicenseHeaderList *aList);
  bool FillProductList(TIVProductList *aList);
  bool FillProductFamilyList(TIVProductFamilyList *aList);
  bool FillDDModuleList(TVZDDModuleList *aList);
  bool FillTypeList(TQVTypeList *aList);
  bool FillOptionListFromOPCode(int aOPCode, TQVOptionList *aList);
  bool FillETFolderList(TQVETFolderList *aList);
  bool FillEmailTemplateList(TQVEmailTemplateList *aList);
  // The creator's private groups (by description), then the public ones the
  // user may read (by description).
  void FillGroupList(const QString &aCreator, TQVGroupList *aList);
  void FillCallListList(const QString &aCreator, TQVCallListList *aList);
  // Property definitions the user may read, by name; the definitions a
  // filter template names (contact templates when aQVFilterTemplate,
  // opportunity templates otherwise; the list's owner key is the template);
  // the definitions placed on opportunity tabs.
  bool FillPropDefList(TQVPropDefsList *aList);
  bool FillPropDefListForFilterTemplate(bool aQVFilterTemplate, TQVPropDefsList *aList);
  bool FillPropDefListForOpps(TQVPropDefsList *aList);
  // Tab links of one tab (all tabs for a key below 0).
  bool FillPTab_PIDList(int aTabKey, TQVPTabPIDList *aList);
  bool FillTabList(TQVTabList *aList, TQVPropertyManager *aPropMan, bool aUseTabType);
  // The property tabs placed on an opportunity template, in their order on
  // the template, appended to its PropertyTabList; each tab as FillTabList
  // reads it.
  bool FillTemplateTabList(TQVOppTemplate *aOppTemplate, TQVPropertyManager *aPropMan);
  bool FillPropertyList(int Name_DBKey, TQVPropertyList *aList);
  // An opportunity's values (a TQVOppPropertyList), linked to their
  // definitions.
  bool FillOppPropertyList(int aOOKey, TQVPropertyList *aList);
  // The option row reader, shared with the option manager.
  bool ReadOption(TQVOption *aOption, TQVQuery *aDS);

  // Loads of the sub-lists records make on first read, each by the owner
  // the list was given; false (the reason in the list's ExecError) when
  // the load failed. Virtual so that record tests can stand in for them.
  virtual bool FillEntryList(TIVEntryList *aList);
  virtual bool FillLicenseDetailList(TIVLicenseDetailList *aList);
  virtual bool FillDDModuleEntryList(TVZDDModuleEntryList *aList);
  virtual bool FillAppLauncherList(TQVAppLauncherList *aList);
  virtual bool FillCSAList(TQVCSAList *aList);

  // The managers of the current user's groups and call lists.
  virtual TQVGroupManager *GroupManager();
  virtual TQVCallListManager *CallListManager();

  // -------------------------------------------------------------------
  // Saving and deleting
  // Saves any record or list (its deletions included) on the filler's own
  // save query; false for none.
  virtual bool SaveItem(TQVItem *aItem);
  // The row of a contact, phone, address, e-mail address or primary link
  // as it is stored now, read on aDS into a new record of the record's
  // class; nullptr when it is gone or the record is of another class.
  std::unique_ptr<TQVItem> ReadStoredVersion(const TQVItem &aItem, TQVQuery *aDS);
  // Deletes a contact with every row that belongs to it, all or nothing.
  // The display name is not used.
  bool DeleteContact(int DBKey, const QString &aDisplayName = {});
  // The same for several contacts at once (fewer statements), all or
  // nothing.
  bool DeleteContacts(const QList<int> &aKeys);
  // Deletes an opportunity with its histories, their notes, its events and
  // its property values, all or nothing.
  bool DeleteReferral(int aRRFKey);
  // The contact key of a control value; -1 when the statement fails, 0 when
  // no contact has it.
  int GetNAKeyFromControl(const QString &aNAControl);

  // -------------------------------------------------------------------
  // SQL texts, public so that other builders and the tests share them.

  // " AND <column> in (...)": only contacts the user may read.
  QString ContactSecurityCondition(const QString &aKeyColumn);
  // The condition (no leading AND) that the contact in aKeyColumn gives
  // the user the right of aBit (8: Modify) on it.
  QString ContactRightCondition(const QString &aKeyColumn, int aBit);
  // The statement of a history list: a contact's histories and its
  // opportunities' histories dated strictly inside the window, or for a
  // company's list (aMemberSubOrg) without a window and with the histories
  // of the contacts linked below it and of their opportunities.
  QString HistoryListSQL(int aKey, TDateTime aFrom, TDateTime aTo, bool aMemberSubOrg);
  // The provider's text concatenation of the given SQL terms.
  static QString SQLConcat(TADOProviderType aProvider, const QStringList &aTerms);
  // The Read-bit test on SE_RIGHTS in the provider's form.
  static QString ReadBitTest(TADOProviderType aProvider);

  // Sets the rights of every rights-carrying record of the list: the Read,
  // Delete and Modify bits of the area's root rights (aAreaRights) ORed with
  // the Read, Write, Delete and Modify bits of every rights row of the
  // user's keys on the record or on all records of the table. Full item
  // rights on an unsecured database and for records without a key.
  void ApplyListRights(const QString &aTableName, TQVRightsMask aAreaRights, TQVList *aList);

  // The creator name of this filler's user: lists private groups, call
  // lists and filters. An empty name given stands for QVCreatorName(), so
  // it is never empty.
  const QString &UserName() const { return fUserName; }
  // Lists already read for another user are read again for this one.
  void SetUserName(const QString &aValue);

private:
  TQVQuery *InternalDS();
  TQVQuery *ListDS();
  TQVQuery *SaveDS();
  bool Connected();
  // Empties a list before it is loaded; false without a list or connection.
  bool BeginListLoad(TQVList *aList);
  TADOProviderType Provider();
  QString CULDKeys() const;
  // The user's directory keys with the root key, as they enter SQL.
  QString LDKeysForSQL() const;
  QString GroupSecurityCondition(QString &aFrom, QString &aWhere);
  bool PIDSecurityCondition(QString &aFrom, QString &aWhere, const QString &aKeyColumn);
  bool ReadPropDef(TQVPropDef *aDef, TQVQuery *aDS);
  bool ReadTab(TQVTab *aTab, TQVQuery *aDS, TQVPropertyManager *aPropMan);
  bool LoadPropDefs(const QString &aSQL, TQVPropDefsList *aList);
  bool ReadProperty(TQVProperty *aValue, TQVQuery *aDS, const char *const *aCols);
  bool ReadPhone(TQVPhone *aPhone, TQVQuery *aDS);
  bool ReadAddress(TQVAddress *aAddress, TQVQuery *aDS);
  bool ReadEmail(TQVEmailItem *aEmail, TQVQuery *aDS);
  bool ReadPrimary(TQVPrimary *aPrimary, TQVQuery *aDS);
  bool ReadEvent(TQVEvent *aEvent, TQVQuery *aDS, bool aOpportunity);
  bool ReadHistory(TQVHistory *aHistory, TQVQuery *aDS, bool aOpportunity);
  bool ReadOpp(TQVOpp *aOpp, TQVQuery *aDS);
  bool ReadOppStatus(TQVOppStatus *aStatus, TQVQuery *aDS);
  std::unique_ptr<TQVContactData> ReadContact(TQVQuery *aDS);
  void AttachCompany(TQVContactAscCompData *aContact);
  void FillPrimariesWithCompany(TQVContactData *aContact);
  bool LoadHistoryList(int aKey, TQVHistoryList *aList, TDateTime aHistFrom, TDateTime aHistTo);
  // Access joins the status rules inside, so statuses without a rule drop.
  bool UsesAccessJoins();
  void LoadGroupRows(const QString &aCreator, TQVGroupList *aList, int aPrivateType, int aPublicType, bool aRestrict);
  // Closes the query, sets its text, opens it and moves to the first row;
  // false (with the query's error) when it does not open.
  static bool RunQuery(TQVQuery *aDS, const QString &aSQL);

  // Delete steps: each runs on the connection and fails on any error.
  bool DeleteRowsWhere(const QString &aTable, const QString &aColumn, const QString &aKey);
  bool ExecNoRecords(const QString &aSQL);
  bool DeleteRightsRowsOfKey(const QString &aKey, const QString &aTableName);
  bool DeleteContactRows(const QList<int> &aKeys);
  bool DeleteReferralRows(int aKey);

  TQVADOConnection *fDBConn = nullptr;
  bool Internal_DBConn = false;
  TQVLDAPCon *fQVLDAPCon = nullptr;
  bool Internal_LDAPCon = false;
  std::unique_ptr<TQVQuery> fInternalDS;
  std::unique_ptr<TQVQuery> fListDS;
  std::unique_ptr<TQVQuery> fSaveDS;
  std::unique_ptr<TQVPropertyManager> fPropertyManager;
  std::unique_ptr<TQVFilterTemplateManager> fFilterTemplateManager;
  std::unique_ptr<TQVGroupManager> fGroupManager;
  std::unique_ptr<TQVCallListManager> fCallListManager;
  std::unique_ptr<TVZDDModuleManager> fDDModuleManager;
  std::unique_ptr<TQVOptionManager> fOptionManager;
  std::unique_ptr<TQVOppManager> fOpportunityManager;
  std::unique_ptr<TQVEmailTemplateManager> fEmailTemplatemanager;
  std::unique_ptr<TQVFilterList> fFilters;
  std::unique_ptr<TQVAppLauncherList> fAppLauncher;
  std::unique_ptr<TQVTypeList> fTypes;
  std::unique_ptr<TQVCSAList> fCSAList;
  std::unique_ptr<TIVProductList> fProductList;
  std::unique_ptr<TIVProductFamilyList> fProductFamilyList;
  bool fCheckSecurity;
  bool fSecurity = false;
  bool fApplySecurity = true;
  QString fcuLDKey;
  QStringList fcuGroupLDKeys;
  QString fLDKeyList;
  QString fUserName;
  std::unique_ptr<TQVADOConnection> fOwnConn;
  std::unique_ptr<IQVFillerRights> fRights;
};
