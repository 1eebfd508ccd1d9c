#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDblStrList;
class TQVADOConnection;
class TQVCallList;
class TQVDBAction;
class TQVDBDataFiller;
class TQVGroup;
class TQVItem;
class TQVOpp;
class TQVProperty;
class TQVTab;
class TQVTabList;

// Class methods of the contact helpers that the extended grid views, the
// set-up editors, the properties tab and the database layer share.
class TQVUtils
{
public:
  TQVUtils() = delete;

  // The extended-view phone text: country code and a blank, area code and
  // "-", the number, " Ext " and the extension; empty parts left out.
  static QString CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                 const QString &Extn);

  // A number still held as text moves into its typed field: when the
  // typed field holds no value (-1) and the text is not empty, the text is
  // converted (a failure gives -1) and cleared. The value is marked
  // modified, so a later save writes the typed form.
  static void CheckFloatValue(TQVProperty *aProp);
  static void CheckIntegerValue(TQVProperty *aProp);
  // -- Property tabs and definitions ---------------------------------------
  // These change the in-memory lists of the data filler's managers; the
  // caller saves the list or manager afterwards, except where a method
  // says it saves.

  // The tab list of a contact type (1 person, 2 company, 4 opportunity);
  // nullptr for any other type.
  static TQVTabList *TabListOf(TQVDBDataFiller *aDataFiller, int aContactType);
  // Asks a new tab name and appends the tab; false on Cancel or for a type
  // without tabs.
  static bool AddTab(TQVDBDataFiller *aDataFiller, int aContactType);
  // Confirms and removes a tab; its definitions and values stay.
  static bool DeleteTab(TQVDBDataFiller *aDataFiller, int aContactType, const QString &aPropTabGUID);
  // Asks a new name; a name another tab of the same type has is refused
  // with a message, without asking again.
  static bool EditTabName(TQVDBDataFiller *aDataFiller, TQVTab *aPropTab);
  // Saves a new definition, alone or on a tab (linked to it); returns its
  // key, or -1 when it could not be saved.
  static int SavePropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                         int aPropDefPropType);
  static int SavePropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                         int aPropDefView, int aPropDefPropType);
  static int SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                                 int aPropDefPropType, const QString &aPropDefListItems);
  static int SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                                 int aPropDefView, int aPropDefPropType, const QString &aPropDefListItems);
  // Saves a new link row of a definition on a tab.
  static bool SaveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // The same, unless the tab already holds that definition.
  static bool SaveTabPIDLinkCheckDuplicate(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // Takes the definition off the tab's list of definitions.
  static void RemoveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // The entries of a tab's field lists: the linked definitions in link
  // order (each with its link), and the definitions not on the tab in the
  // manager's order (each with its definition).
  struct TFieldEntry
  {
    QString Name;
    TQVItem *Item = nullptr;
  };
  static void FillAvFieldsHelper(TQVDBDataFiller *aDataFiller, TQVTab *aTab, QList<TFieldEntry> &aAvFields,
                                 QList<TFieldEntry> &aSelFields);
  // The tabs of a list, in list order, each with its tab.
  static void FillTabListHelper(TQVTabList *aTabList, QList<TFieldEntry> &aEntries);

  // -- Opportunity set-up ----------------------------------------------------
  static bool AddOppStatus(TQVDBDataFiller *aDataFiller);
  static bool AddOppType(TQVDBDataFiller *aDataFiller);
  static bool DeleteOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool DeleteOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool EditOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool EditOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  // One opportunity per template and contact, template by template; the
  // key of the last one saved, or -1. Unknown template keys are skipped.
  static int CreateOpp(TQVDBDataFiller *aDataFiller, const QList<int> &aNAKeyList, const QList<int> &aOTKeyList,
                       const QString &aSubmittedBy, const QString &aSubmittedByEmail);
  static int CreateOpp(TQVDBDataFiller *aDataFiller, int aNAKey, const QList<int> &aOTKeyList,
                       const QString &aSubmittedBy, const QString &aSubmittedByEmail);
  // One line about an opportunity for call and history subjects: from the
  // record with its template's name, or from the stored opportunity with
  // its template's code.
  static QString GenerateOppDesc(TQVDBDataFiller *aDataFiller, TQVOpp *aOpp);
  static QString GenerateOppDesc(TQVDBDataFiller *aDataFiller, int aOOKey);
  // -- Group and call-list membership (QVUtilsMembership.cpp) ---------------
  // The one place where a contact joins or leaves a group or call list.
  // Statement failures go to the SQL log and refusals to the security log;
  // callers that must tell the user say so below.

  // aError, where given, receives the database's error text when a
  // statement failed, and is empty after success and after a refusal.

  // Adds the membership row unless it is there already; no rights test.
  // False when the lookup or the save failed.
  static bool AddContactToGroupNoSecurity(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                          int aGroupKey, QString *aError = nullptr);
  // Adds the contact when the user may modify it; a private group needs no
  // right. False for a group not in the group manager's list and when
  // refused.
  static bool AddContactToGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey, int aGroupKey,
                                QString *aError = nullptr);
  // That rule alone, for callers that write the membership row
  // themselves; a refusal is logged.
  static bool MayAddContactToGroup(TQVDBDataFiller *aDataFiller, int aNAKey, int aGroupKey);
  static void AddContactToGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                TQVGroup *aGroup);
  // The same rights rule; false when refused or when the delete failed.
  static bool RemoveContactFromGroup(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                     int aGRKey, QString *aError = nullptr);

  // A new contact joins groups only where the user holds the group's Write
  // right. Every listed key of a group in the manager's list is joined or
  // refused; refusals are logged and told to the user in one message.
  // True when every such group was joined.
  static bool MayAddContactsToGroup(const TQVGroup *aGroup);
  static bool AddNewContactToGroups(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, int aNAKey,
                                    const QStringList &aGroupKeys);

  // Call lists. The add operations give the new call list (kept in the
  // manager's list, which owns it) or nullptr on Cancel.
  static TQVCallList *AddPublicCallList(TQVDBDataFiller *aDataFiller);
  static TQVCallList *AddPrivateCallList(TQVDBDataFiller *aDataFiller);
  static bool DeleteCallList(TQVDBDataFiller *aDataFiller, int aCLKey);
  static bool EditCallList(TQVDBDataFiller *aDataFiller, int aCLKey, QString &aCLName);
  static bool AddContactToCallListNoSecurity(TQVDBDataFiller *aDataFiller, int aNAKey, int aGRKey);
  static bool RemoveContactFromCallList(TQVDBDataFiller *aDataFiller, int aNAKey, int aGRKey);

  // Confirms and switches a group or contact call list between public and
  // private; false when declined or not possible.
  static bool TogglePublicPrivateGroup(TQVDBDataFiller *aDataFiller, TQVGroup *aGroup);
  static bool CheckAndTogglePublicPrivateGroup(TQVDBDataFiller *aDataFiller, TQVGroup *aGroup, const QString &aMsg,
                                               int aNewPublicPrivateStatus);

  // The subject and first note of a call placed from a call list.
  static QString GenerateCallListPlaceCallSubject(const QString &aSubject, const QString &aCLName);
  static QString GenerateCallListPlaceCallInitialBody(const QString &aContactName, const QString &aPhoneNumber,
                                                      const QString &aCLName);

  // Key and address lists; each holds only contacts the user may read.
  static void GenerateNAKeyListForCallListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                    int aGRKey);
  static void GeneratePrimaryEmailListFromCallListKey(TQVDBDataFiller *aDataFiller, QStringList &aEmailList,
                                                      int aGRKey);
  // The contacts linked below the companies of a group (its members'
  // members), and those of them that fill a role: a linked property field
  // whose value names the company. False when the statement failed.
  static bool GenerateCompanyMembersNAKeyListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                       int aGRKey);
  static bool GenerateRoleNAKeyListFromGRKey(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList, int aGRKey,
                                             int aPIKey);
  // The same for the companies a filter text lists (contacts output),
  // read with the user's row security.
  static bool GenerateCompanyMembersNAKeyListFromFilter(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                                        const QString &aFilterSQLText);
  static bool GenerateRoleNAKeyListFromFilter(TQVDBDataFiller *aDataFiller, QStringList &aNAKeyList,
                                              const QString &aFilterSQLText, int aPIKey);
  // The keys of a result: CO_KEY when it has that field, else NA_KEY.
  static void GenerateNAKeyListFromAction(QStringList &aNAKeyList, TQVDBAction *aAction);
  static void GenerateOOKeyListFromAction(QStringList &aOOKeyList, TQVDBAction *aAction);
  // Contact key and opportunity key per row.
  static void GenerateOOKeyListFromAction(TDblStrList &aOOKeyList, TQVDBAction *aAction);
};
