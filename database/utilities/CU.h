#pragma once

#include "QVDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>

class QModelIndex;
class TQVADOConnection;
class TQVDBDataFiller;
class TQVHistory;
class TQVAddress;
class TQVCompanyData;
class TQVEvent;
class TQVHistory;
class TQVList;
class TQVPersonData;
class TQVPhone;
class TQVPhoneList;
class TQVRegRdr;
class TQVTabList;

// Which kind of name a prompt asks for; it picks the refusal message.
enum TDescMode
{
  dmPhone = 0,
  dmAddress = 1,
  dmGroup = 2,
  dmFilter = 3,
  dmPropTab = 4,
  dmFilterTemplate = 5,
  dmOppType = 6,
  dmInvoice = 7,
  dmCallList = 8,
  dmOppStatus = 9,
};

// Where a column of a member list stands and whether it shows; the window
// applies the layout to its own view.
struct TTLColumnLayout
{
  bool Visible = true;
  int Position = -1;
};

// The contact helpers many windows share: one way to write a phone number
// and a postal address, the captions of history entries, the automatic
// display name, the event filters, and every prompt for a new name with
// its duplicate rule and every deletion question. Boxes and prompts go
// through the installed prompter (QVPrompts.h), so the class carries no
// widgets and the database layer can ask through it too.
class TCU
{
public:
  TCU() = delete;

  // -- Text and display ----------------------------------------------------
  // Country code, area code, number and extension separated by single
  // blanks; empty parts but the number are left out.
  static QString FormatPhoneNumber(const TQVPhone *aPhone);
  static QString FormatPhoneNumber(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone,
                                   const QString &aExtn);
  static QString FormatPhoneNumber(const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone);
  static QString FormatPhoneNumberWithDesc(const TQVPhone *aPhone);
  static void FillPhoneList(QStringList &aTargetList, const TQVPhoneList *aSourceList, bool aClearTargetList);
  // Lines joined by CR LF: the address text; city, ", " state, " " postal
  // code; the country. Empty for no record.
  static QString FormatAddress(const TQVAddress *aAddress);
  static QString FormatAddress(const QString &aAddr, const QString &aCity, const QString &aState,
                               const QString &aZip, const QString &aCountry);
  // The captions of the primary phone and primary e-mail labels for a
  // person (1) or company (2); "none" where there is none.
  static void FillPrimLabels(int aConType, TQVPersonData *aPerson, TQVCompanyData *aCompany,
                             QString &aPrimPhoneLabel, QString &aPrimEmailLabel);
  static void GetImageIndexAndDesc(const TQVHistory *aHistory, const QString &aCurrentDisplayName,
                                   int &aImageIndex, QString &aDesc);
  static void GetImageIndexAndDesc(int aHistoryType, const QString &aCurrentDisplayName,
                                   const QString &aCreator, int &aImageIndex, QString &aDesc);
  // Builds the display name of a new person from the parts the settings
  // name; leaves it alone when automatic display names are switched off.
  static void AutoFillDisplayName(TQVRegRdr &aRegRdr, const QString &aSal, const QString &aFName,
                                  const QString &aMName, const QString &aLName, const QString &aGenQual,
                                  QString &aDisplayName);
  // Visibility and position of the member list's name columns from the
  // stored name-field order; the contact-key column is not touched.
  static void MemberSetupTLCColumns(TQVRegRdr &aRegRdr, TTLColumnLayout *aContactKey, TTLColumnLayout *aFirstName,
                                    TTLColumnLayout *aMiddleName, TTLColumnLayout *aLastName,
                                    TTLColumnLayout *aSalutation, TTLColumnLayout *aGenQual,
                                    TTLColumnLayout *aGender, TTLColumnLayout *aDisplayName,
                                    TTLColumnLayout *aCreationDate);
  // Event kind numbers 1-7 and stored event types, both ways; 0 for any
  // other value.
  static int GetOldEventNumEventType(int aEventNum);
  static int GetNewEventNumEventType(int aEventType);
  static bool DisplayEventType(const TQVEvent *aEvent, int aEventFilter);
  static bool DisplayCompletedTasks(const TQVEvent *aEvent, bool aShowCompleted);
  static bool InDateRange(TDateTime aFromDate, TDateTime aToDate, TDateTime aDate);
  // The key in column 0 of the focused node's row; false for no node or a
  // text that is no number, the key then unchanged.
  static bool GetGroupKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey);
  static bool GetFilterKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey);
  static bool GetCallListKeyFromSelectedNode(const QModelIndex &aFocusedNode, int &aKey);

  // -- Boxes ---------------------------------------------------------------
  // A modal confirmation box (question icon; Yes, No and Cancel) with the
  // help context; true only when the user chose Yes.
  static bool DisplayConfirmationDlg(const QString &Msg, int HelpContext);
  // The same with Yes and No only.
  static bool DisplayCancelConfirmation(const QString &Msg, int HelpContext);

  // -- Name prompts --------------------------------------------------------
  // Cancel gives false with Desc unchanged; an empty text asks again.
  static bool GetNewDesc(const QString &Caption, const QString &Msg, QString &Desc);
  // Asks until the name is neither empty nor, ignoring case, in DescList
  // (a duplicate is refused with the mode's message first), nor longer
  // than the column the mode's names are stored in on the open database.
  static bool GetNewDescCheckDuplicate(const QStringList *DescList, TDescMode DescMode, const QString &Caption,
                                       const QString &Msg, QString &Desc);
  // The refusal of a name too long for its column (aLength characters
  // where aLimit fit), for the prompt of aCaption.
  static void ShowNameTooLongMessage(const QString &aCaption, int aLimit, int aLength);
  static bool GetNewPhoneDescCheckDuplicate(const QStringList *PhoneList, QString &PhoneDesc);
  static bool GetNewAddressDescCheckDuplicate(const QStringList *AddressList, QString &AddressDesc);
  static bool GetNewAddressDesc(QString &AddressDesc);
  static bool GetNewGroupNameCheckDuplicate(const QStringList *GroupsList, QString &GroupName);
  static bool GetNewGroupName(QString &GroupName);
  static bool GetNewCallListNameCheckDuplicate(const QStringList *aCLList, QString &aCLName);
  static bool GetNewCallListName(QString &aCLName);
  static bool GetNewFilterNameCheckDuplicate(const QStringList *aFiltersList, QString &aFilterName);
  static bool GetNewFilterName(QString &aFilterName);
  // Compared with the names of the tabs of aContactType only.
  static bool GetNewPropTabNameCheckDuplicate(const TQVTabList *aTabList, int aContactType,
                                              QString &aPropTabName);
  static bool GetNewPropTabName(QString &aPropTabName);
  static bool GetNewFilterTemplateNameCheckDuplicate(const QStringList *aFTList, QString &aFTName);
  // The status, type and invoice prompts leave out of the comparison the
  // entries exactly equal to the incoming name, so a rename may keep it.
  static bool GetNewOppStatusNameCheckDuplicate(const TQVList *aOppStatusList, QString &aOppStatusName);
  static bool GetNewOppTypeNameCheckDuplicate(const TQVList *aOppTypeList, QString &aOppTypeName);
  static bool GetNewInvoiceDescCheckDuplicate(const TQVList *aInvoiceList, QString &aInvoiceDesc);
  static bool GetNewETFolder(QString &aETFolderName);
  static bool GetNewEmailTemplateName(QString &aEmailTemplateName);

  // -- Duplicate tests -----------------------------------------------------
  // True when aNewDesc equals, ignoring case, an entry other than the one
  // at CurrentDescIndex.
  static bool FoundDesc(const QStringList &DescList, int CurrentDescIndex, const QString &aNewDesc);
  // True when the column-0 text of the node equals, ignoring case, that
  // of any other node of its tree (every level).
  static bool FoundDesc(const QModelIndex &CurrentNode);

  // -- Refusals and notices ------------------------------------------------
  static void ShowDuplicatePhoneDescMessage(const QString &Desc);
  static void ShowDuplicateAddressDescMessage(const QString &Desc);
  static void ShowDuplicateEmailDescMessage(const QString &Desc);
  static void ShowDuplicateGroupNameMessage(const QString &Name);
  static void ShowDuplicateFilterNameMessage(const QString &aName);
  static void ShowDuplicatePropTabNameMessage(const QString &aPropTabName);
  static void ShowDuplicateFilterTemplateMessage(const QString &aFTName);
  static void ShowDuplicateOppTypeMessage(const QString &aRTName);
  static void ShowDuplicateCallListMessage(const QString &aName);
  static void ShowDuplicateOppStatusMessage(const QString &aOppStatus);
  static void ShowEmptyEmailDescMessage();

  // -- Deletion and removal questions: true only for Yes --------------------
  static bool ConfirmGroupDeletion(const QString &GroupName);
  static bool ConfirmCallListDeletion(const QString &aCLName);
  static bool ConfirmFilterDeletion(const QString &FilterName);
  static bool ConfirmRemoveContactFromGroup(const QString &GroupName, const QString &DisplayName);
  static bool ConfirmRemoveContactFromCallList(const QString &aCLName, const QString &aDisplayName);
  static bool ConfirmPropertyTabDeletion(const QString &aPropTabName);
  static bool ConfirmPropertyFieldDeletion(const QString &aPropFieldName);
  static bool ConfirmAppLauncherAppDeletion(const QString &aAppDesc);
  static bool ConfirmCmdLineDeletion(const QString &aCmdLine);
  static bool ConfirmSMTPHeaderDeletion(const QString &aHeader);
  static bool ConfirmFilterTemplateDeletion(const QString &aFTName);
  static bool ConfirmOppTemplateDeletion(const QString &aOppTemplate);
  static bool ConfirmOppStatusDeletion(const QString &aOppStatusName);
  static bool ConfirmOppTypeDeletion(const QString &aRTName);
  static bool ConfirmETFolderDeletion(const QString &aETFolderName);
  static bool ConfirmEmailTemplateDeletion(const QString &aETName);

  // -- Stored contacts (CURecords.cpp) ------------------------------------
  // Primary links of a stored contact. Without a connection the queries
  // answer false, 0 or empty and the inserts do nothing; failures go to
  // the SQL log only.
  static bool DoesContactHavePMA(TQVADOConnection *aADOCon, int aNAKey, int &aADKey);
  static bool DoesContactHavePEA(TQVADOConnection *aADOCon, int aNAKey, int &aADKey);
  static bool DoesContactHavePPN(TQVADOConnection *aADOCon, int aNAKey, int &aPHKey);
  static QString GetContactPEA(TQVADOConnection *aADOCon, int aNAKey);
  static QString GetControlFromADKey(TQVADOConnection *aADOCon, int aADKey);
  static QString GetControlFromPHKey(TQVADOConnection *aADOCon, int aPHKey);
  // Rows of the contact; the out key is the first row's (0 when none) and
  // stays untouched when the query fails.
  static int NumOfContactAddresses(TQVADOConnection *aADOCon, int aNAKey, int &aADKey);
  static int NumOfContactPhones(TQVADOConnection *aADOCon, int aNAKey, int &aPHKey);
  // Insert a link without looking for one of the same type first: ask
  // DoesContactHave... before.
  static void SetContactPMA(TQVADOConnection *aADOCon, int aNAKey, int aADKey);
  static void SetContactPEA(TQVADOConnection *aADOCon, int aNAKey, int aADKey);
  static void SetContactPPN(TQVADOConnection *aADOCon, int aNAKey, int aPHKey);

  // A person made from an e-mail's sender. Without the right to create
  // contacts an import log entry is written, aNAKey = -1 and aLogCreated
  // is set.
  static void CreateContact(TQVDBDataFiller *aDataFiller, const QString &aDisplayName, const QString &aEmailAddress,
                            const QString &aEmailSubject, int aSecurityGRKey, int &aNAKey, bool &aLogCreated);
  // Both names empty: a display name is not split.
  static void GetFirstLastNameFromDisplayName(const QString &aDisplayName, QString &aFName, QString &aLName);
  // The group contacts made by the e-mail import join; -1 for none.
  static int GetSecurityImportEmailGroup(TQVDBDataFiller *aDataFiller);
  // The group contacts made by quick add and full add join (-1 none);
  // false when the user cancels the group choice.
  static bool CheckQAGroup(TQVDBDataFiller *aDataFiller, int &aQASecrGroupKey);
  // Offers an existing contact instead of a duplicate: the answer (mrYes,
  // mrNo, mrCancel); mrNo when nothing was found. On Yes the picked
  // contact's key is in aNAKey (unchanged when the pick was cancelled).
  static int FindAndSelectDuplicate(TQVDBDataFiller *aDataFiller, const QString &Value, int SearchQuery,
                                    int &aNAKey);

  // Company membership, with the user's Modify right on the contact.
  static bool MakeContactMemberofCompany(TQVDBDataFiller *aDataFiller, int aCompanyNAKey, int aContactNAKey);
  // False when refused (the user was told) or when the link could not be
  // removed (the engine's message in aError).
  static bool RemoveCompanyContactAssociation(TQVDBDataFiller *aDataFiller, int aCompanyNAKey, int aContactNAKey,
                                              QString *aError = nullptr);
  // Links the contacts of rows dropped on a company's member list (their
  // keys in selection order); the company itself is skipped and every
  // refused key is added to aNoRightsList.
  static void AddCompanyMembersSubOrgsFromGridDropped(TQVDBDataFiller *aDataFiller, const QStringList &aDroppedKeys,
                                                      int aCompanyNAKey, QStringList &aNoRightsList);

  // One history entry filed for every contact of the list the user may
  // modify; each refusal goes to the security log.
  // Saves a copy of the history for every key the user may modify; gives
  // how many were saved, and in aRefused how many were refused or failed.
  static int CreateHistoryEvent(TQVDBDataFiller *aDataFiller, const QStringList &aNAKeyList, TQVHistory *aHistory,
                                int *aRefused = nullptr);

  // The windows these helpers open are the program's (IQVDatabaseHost);
  // without a host a pick answers Cancel and opening a contact does nothing.
  // True when a list can be picked from at all.
  static bool HasListPicker();
  // A list to pick one entry of (first entry preselected); the index, -1
  // when the user cancelled.
  static int PickFromList(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                          bool aShowCancel);
  // Opens a stored contact in its window.
  static void OpenContact(int aNAKey, const QString &aTabName, int aOppKey);
};
