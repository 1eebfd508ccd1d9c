/*
 * Declares the reader of the program's settings and a catalogue of its simple options. The
 * catalogue is a macro listing one row per option, expanded three times: into the accessor
 * declarations in the class, into their definitions, and into the table returned by Options(). A
 * caller can therefore use a typed accessor or walk the table and go through Get and Set with
 * QVariant values, ending in the same accessor either way. The class derives from the registry
 * class, whose open key the methods share, and keeps members only as buffers for the lists it
 * returns by reference.
 */
#pragma once

#include "VZRegistry.h"
#include "VZUtils.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Stored as its integer value, so the numbers must not change once settings exist.
// MSGDefaultGFMode turns a stored number other than 1 or 2 into dgfmNone.
enum TDefaultGFMode
{
  dgfmNone = 0,
  dgfmGroup = 1,
  dgfmFilter = 2,
};

// Declared ahead because the function members of TQVRegOption take the reader by reference, which
// needs no complete type.
class TQVRegRdr;

// One scalar option of the settings store: where it lives, its type and its
// built-in default, with access by name for the options dialog and tests.
struct TQVRegOption
{
  // Tells which QVariant conversion Set applies: toBool, toInt or toString. Both string kinds of
  // the catalogue give okString, so look at ReadOnly to learn whether an option can be written.
  enum TKind
  {
    okBool,
    okInteger,
    okString,
  };
  // The accessor's own name, made from the catalogue row by the preprocessor. Renaming an accessor
  // therefore also changes the name by which the table is searched.
  const char *Property;
  const QString &Key; // relative to the product key
  // Can differ from Property: EVContactVisible is stored as ExtendedViewVisible. This member and
  // Key are references, so the strings must outlive the table, and entries can be copied but not
  // assigned.
  const QString &ValueName;
  TKind Kind;
  // Comes from the same catalogue field as the getter's fallback, so it equals what Get returns
  // while nothing is stored.
  QVariant Default;
  bool ReadOnly;
  // Reads the store at each call through the typed accessor, which also leaves the option's key
  // open on the reader passed in.
  std::function<QVariant(TQVRegRdr &)> Get;
  // Check ReadOnly before calling, as an empty std::function throws std::bad_function_call. The
  // value is converted without a check: a text that is no number becomes 0 for an integer option.
  std::function<void(TQVRegRdr &, const QVariant &)> Set; // empty when read only
};

// X(kind, property, key, value name, default): every scalar option. Reading
// opens the key with creation allowed and gives the stored value or the
// default; writing stores the value. "StrRead" options have no setter.
// MSDEPassword and MMSMTPPassword hold the stored-password form: callers
// encode before writing and decode after reading (TQVEncryption).
#define QV_REG_OPTIONS(X)                                                                                    \
  X(Bool, EVContactVisible, OptionsGeneral, ExtendedViewVisible, true)                                       \
  X(Bool, MultiSelectOn, OptionsGeneral, MultiSelectMode, true)                                              \
  X(Bool, DisplayGridSearchHelp, OptionsGeneral, DisplayGridSearchHelp, true)                                \
  X(Bool, OpenCompanyWithPerson, OptionsGeneral, OpenCompanyWithPerson, false)                               \
  X(Bool, OpenContactWithEvent, OptionsGeneral, OpenContactWithEvent, true)                                  \
  X(Bool, ReopenOpenContacts, OptionsGeneral, ReopenOpenContacts, true)                                      \
  X(Bool, AutoLoadDb, OptionsGeneral, AutoLoadLastUsedDatabase, true)                                        \
  X(Bool, OpenContactOnCreate, OptionsGeneral, OpenContactOnCreate, true)                                    \
  X(Bool, OppGridShowCompleted, OptionsGeneral, OpportunityGridShowCompleted, false)                         \
  X(Bool, ShowInactive, OptionsGeneral, ContactsGridShowInactive, false)                                     \
  X(StrRead, DefaultDBProvider, OptionsGeneral, DefaultDBProvider, QStringLiteral("Access"))                  \
  X(Str, MSDEUsername, OptionsGeneral, MSDEUsername, QStringLiteral("sa"))                                   \
  X(Str, MSDEPassword, OptionsGeneral, MSDEPassword, QString())                                              \
  X(Str, QVCaption, OptionsGeneral, QVCaption, QString())                                                    \
  X(Str, CDPersDefaultInfoTab, OptionsContactDisplay, CDPersonDefaultInfoTab, QStringLiteral("Name"))        \
  X(Str, CDCompDefaultInfoTab, OptionsContactDisplay, CDCompanyDefaultInfoTab, QStringLiteral("Name"))       \
  X(Int, CDHistoryAmount, OptionsContactDisplay, CDHistoryAmount, 36)                                        \
  X(Int, CDEventAmount, OptionsContactDisplay, CDEventAmount, 48)                                            \
  X(Str, CDEventType, OptionsContactDisplay, CDEventType, QStringLiteral("Due Date"))                        \
  X(Int, CDOppDateRange, OptionsContactDisplay, CDOppDateRange, 12)                                          \
  X(Str, CDOppEventType, OptionsContactDisplay, CDOppEventType, QStringLiteral("Due Date"))                  \
  X(Bool, CDShowCompPAWithPerson, OptionsContactDisplay, CDShowCompanyPAWithPerson, true)                    \
  X(Bool, CAEAutoFillDisplayName, OptionsContactAdd, AutoFillDisplayName, true)                              \
  X(Bool, CAEAutoFillSalutation, OptionsContactAdd, AutoFillSalutation, false)                               \
  X(Bool, CAEAutoFillFName, OptionsContactAdd, AutoFillFirstName, true)                                      \
  X(Bool, CAEAutoFillMName, OptionsContactAdd, AutoFillMiddleName, true)                                     \
  X(Bool, CAEAutoFillLName, OptionsContactAdd, AutoFillLastName, true)                                       \
  X(Bool, CAEAutoFillGenQual, OptionsContactAdd, AutoFillGenerationalQualifier, true)                        \
  X(Bool, ShowPMAConfirm, OptionsAddress, ShowPMAConfirm, true)                                              \
  X(Bool, ShowPEAConfirm, OptionsAddress, ShowPEAConfirm, true)                                              \
  X(Bool, ShowPPNConfirm, OptionsAddress, ShowPPNConfirm, true)                                              \
  X(Bool, ShowPFNConfirm, OptionsAddress, ShowPFNConfirm, true)                                              \
  X(Bool, AreaCodeAutoTab, OptionsPhone, AreaCodeAutoTab, true)                                              \
  X(Int, AreaCodeNumDigits, OptionsPhone, NumberOfDigitsInAreaCode, 3)                                       \
  X(Int, EVOppNumOfHistories, OptionsExtendedView, EVOppNumberOfHistories, 3)                                \
  X(Bool, DontShowMailDialogConfirm, OptionsEmail, DontShowMailDialogConfirmation, false)                    \
  X(Bool, ShowOLEmailImportDlgConfirm, OptionsEmail, OLEmailImport, true)                                    \
  X(Str, INetMailSetting, OptionsEmail, INetMailSetting, QString())                                          \
  X(Bool, DontShowReadOnlyHistDialog, OptionsHistory, DontShowReadOnlyHistoryDialog, false)                  \
  X(Bool, DMUMakeHistNote, OptionsDMU, DMUMakeHistoryNote, true)                                             \
  X(Bool, MMSendThroughGW, OptionsMassMailer, MassMailerSendThroughGW, true)                                 \
  X(Str, MMSMTPServer, OptionsMassMailer, MassMailerSMTPServer, QString())                                   \
  X(Int, MMSMTPPort, OptionsMassMailer, MassMailerSMTPPort, 25)                                              \
  X(Str, MMSMTPUserName, OptionsMassMailer, MassMailerSMTPUserName, QString())                               \
  X(Str, MMSMTPPassword, OptionsMassMailer, MassMailerSMTPPassword, QString())                                \
  X(Bool, MMSMTPReqAuth, OptionsMassMailer, MassMailerSMTPRequireAuthentication, false)                      \
  X(Int, MMSMTPConnectTimeout, OptionsMassMailer, MassMailerSMTPConnectTimeout, 30)                          \
  X(Int, MMSMTPCommandTimeout, OptionsMassMailer, MassMailerSMTPCommandTimeout, 300)                         \
  X(Int, MMSMTPDataTimeout, OptionsMassMailer, MassMailerSMTPDataTimeout, 300)                               \
  X(Bool, TAPIEnable, OptionsTAPI, TAPIEnable, false)                                                        \
  X(Str, TAPIDevice, OptionsTAPI, TAPIDevice, QString())                                                     \
  X(Str, TAPIAreaCode, OptionsTAPI, TAPIAreaCode, QString())                                                 \
  X(Str, TAPILocalOutsideAccess, OptionsTAPI, TAPILocalOutsideAccess, QString())                             \
  X(Str, TAPILongOutsideAccess, OptionsTAPI, TAPILongOutsideAccess, QString())                               \
  X(Str, SpellDictionaryName, OptionsInternational, SpellDictionary, QStringLiteral("en_us.dic"))            \
  X(StrRead, GramarDictionaryName, OptionsInternational, GramarDictionary, QStringLiteral("en_us.aff"))      \
  X(Int, SQLQueryTimeout, OptionsPerformance, SQLQueryTimeout, 30)                                           \
  X(Int, ReportStatementTimeout, OptionsPerformance, ReportStatementTimeout, 60)                              \
  X(Bool, QASalutation, OptionsQuickAdd, QASalutaion, true)                                                  \
  X(Bool, QAFName, OptionsQuickAdd, QAFirstName, true)                                                       \
  X(Bool, QAMName, OptionsQuickAdd, QAMiddleName, false)                                                     \
  X(Bool, QALName, OptionsQuickAdd, QALastName, true)                                                        \
  X(Bool, QAGenQual, OptionsQuickAdd, QAGenerationalQualifier, false)                                        \
  X(Bool, QAGender, OptionsQuickAdd, QAGender, false)                                                        \
  X(Bool, QACountryCode, OptionsQuickAdd, QACountryCode, false)                                              \
  X(Bool, QAAreaCode, OptionsQuickAdd, QAAreaCode, true)                                                     \
  X(Bool, QAPhone, OptionsQuickAdd, QAPhone, true)                                                           \
  X(Bool, QAExtn, OptionsQuickAdd, QAExtn, true)                                                             \
  X(Bool, QAAddr, OptionsQuickAdd, QAAddress, true)                                                          \
  X(Bool, QACity, OptionsQuickAdd, QACity, true)                                                             \
  X(Bool, QAState, OptionsQuickAdd, QAState, true)                                                           \
  X(Bool, QAZip, OptionsQuickAdd, QAZip, true)                                                               \
  X(Bool, QACountry, OptionsQuickAdd, QACountry, false)                                                      \
  X(Bool, QAEmail, OptionsQuickAdd, QAEmail, true)                                                           \
  X(Bool, QAURL, OptionsQuickAdd, QAURL, true)                                                               \
  X(Bool, QAOppYes, OptionsQuickAdd, QAEnterOpportunity, true)                                               \
  X(Bool, QADupName, OptionsQuickAdd, QADuplicationName, true)                                               \
  X(Bool, QADupGeneral, OptionsQuickAdd, QADuplicationGeneralQualifier, true)                                \
  X(Bool, QADupAddress, OptionsQuickAdd, QADuplicationAddress, true)                                         \
  X(Bool, QADupPhone, OptionsQuickAdd, QADuplicationPhone, true)                                             \
  X(Bool, QADupEmail, OptionsQuickAdd, QADuplicationEmail, true)

// These macros declare what the definition macros in the source file implement; the signatures of
// each kind have to match in both places.
#define QV_REG_OPTION_DECL_Bool(Name)                                                                        \
  bool Name();                                                                                               \
  void Set##Name(bool aValue);
#define QV_REG_OPTION_DECL_Int(Name)                                                                         \
  int Name();                                                                                                \
  void Set##Name(int aValue);
#define QV_REG_OPTION_DECL_Str(Name)                                                                         \
  QString Name();                                                                                            \
  void Set##Name(const QString &aValue);
// Without a setter in the class, an attempt to write such an option directly already fails to
// compile.
#define QV_REG_OPTION_DECL_StrRead(Name) QString Name();
// Takes the full row so that it fits the catalogue, but uses only the kind and the name; key,
// value name and default matter to the definitions.
#define QV_REG_OPTION_DECL(Kind, Name, Key, Value, Default) QV_REG_OPTION_DECL_##Kind(Name)

// The program-wide settings of the current user under the product key:
// the list of registered databases with their connection data, settings
// kept per database, lists with built-in defaults, merge documents and the
// scalar options. No cache: every read goes to the store, every write is
// stored at once. Lists returned by properties belong to the reader and are
// refilled by the next read of the same property.
class TQVRegRdr : public TVZRegistry
{
public:
  TQVRegRdr();
  ~TQVRegRdr() override;

  // The entry name the directory DN accessor uses.
  const QString &RegDBName() const { return fRegDBName; }
  // Affects LDAPDN and SetLDAPDN only. The settings kept per database follow CurrentDBName
  // instead, so the two names can point to different databases.
  void SetRegDBName(const QString &aValue) { fRegDBName = aValue; }

  // -- Database list -------------------------------------------------------
  const QStringList &DBList();
  // Like the server, user and database name, this is empty both for an unknown entry and for one
  // whose value was never stored.
  QString GetDBProvider(const QString &aEntry);
  QString GetDBServer(const QString &aEntry);
  QString GetDBUserName(const QString &aEntry);
  // The plain password. A value still in the older plain Base64 form is
  // stored again in the protected form at once.
  QString GetDBPassword(const QString &aEntry);
  QString GetDBName(const QString &aEntry);
  // Setting a value for an unlisted entry stores it but does not make it appear in DBList();
  // AddConnectedDb is the call that registers an entry.
  void SetDBProvider(const QString &aEntry, const QString &aValue);
  void SetDBServer(const QString &aEntry, const QString &aValue);
  void SetDBUserName(const QString &aEntry, const QString &aValue);
  // Stores the password protected for the current user; raises
  // ERegistryException when it cannot be protected (it is never stored
  // in the clear).
  void SetDBPassword(const QString &aEntry, const QString &aValue);
  void SetDBName(const QString &aEntry, const QString &aValue);
  // Calling it again with a listed name overwrites that entry's connection data, as each value is
  // simply written anew.
  void AddConnectedDb(const QString &aRegDbName, const QString &aProvider, const QString &aServer,
                      const QString &aUserName, const QString &aPassword, const QString &aDbName);
  // Does not touch LastConnectedDb, so a caller that removes the database used last has to deal
  // with that setting separately.
  void RemoveDBFromReg(const QString &aDBName);
  QString LastConnectedDb();
  void SetLastConnectedDb(const QString &aValue);
  QString LocalConnection();

  // -- Per database (CurrentDBName) ----------------------------------------
  int MSGDefaultGF();
  // The number is stored unchecked and independently of the mode; a caller changing both has to
  // call SetMSGDefaultGFMode as well. Reading gives -1 when nothing is stored.
  void SetMSGDefaultGF(int aValue);
  TDefaultGFMode MSGDefaultGFMode();
  void SetMSGDefaultGFMode(TDefaultGFMode aValue);
  // -1 stands for no remembered group and is also the result when nothing is stored.
  // SetSecurityQAShowAgain relies on it.
  int SecurityQAGroup();
  void SetSecurityQAGroup(int aValue);
  int SecurityEIGroup();
  void SetSecurityEIGroup(int aValue);
  // True when nothing is stored, so the prompt appears until the user has switched it off.
  bool SecurityQAShowAgain();
  // False is stored only while a group is remembered (group not -1).
  void SetSecurityQAShowAgain(bool aValue);
  bool SecurityEIShowAgain();
  // Follows the same rule as the setter for QA, with the EI group: store the group first and then
  // switch the prompt off, or the false is dropped.
  void SetSecurityEIShowAgain(bool aValue);
  // Left as it was when the database has no stored list.
  const QStringList &ReOpenContacts();
  void SetReOpenContacts(const QStringList &aValue);
  const QStringList &EVContactProperties();
  // Replaces the stored list as a whole; names missing from aValue are gone afterwards. The same
  // holds for the three property setters below.
  void SetEVContactProperties(const QStringList &aValue);
  const QStringList &EVOppProperties();
  void SetEVOppProperties(const QStringList &aValue);
  const QStringList &QAPersonProperties();
  void SetQAPersonProperties(const QStringList &aValue);
  const QStringList &QACompanyProperties();
  void SetQACompanyProperties(const QStringList &aValue);
  // L1 the contact keys, L2 the display names.
  const TDblStrList &BookMarks();
  // The contact key identifies the bookmark, so adding the same key again replaces its display
  // name. The result is always true.
  bool AddBookMarks(const QString &aDisplayName, int aNA_Key);
  void RemoveBookMarks(int aNA_Key);
  QString LDAPDN();
  void SetLDAPDN(const QString &aValue);

  // -- Merge documents -----------------------------------------------------
  // L1 file names, L2 full paths; registers the examples when empty.
  const TDblStrList &DMUDocs();
  // False for a path without a file name and for a file name that is already registered, whatever
  // its folder.
  bool AddMergUtilDoc(const QString &aFullNamePath);
  void RemoveMergeUtilDoc(const QString &aFullNamePath);
  // Fills the list from the examples folder; DMUDocs calls it by itself when nothing is
  // registered. False means that the folder gave no entries.
  bool GetMergeUtilDocsManually();
  // The folder of example documents; beside the program unless set.
  static QString MergeUtilExamplesFolder();
  // Static, so it can be called before a reader exists, and it then applies to all of them.
  static void SetMergeUtilExamplesFolder(const QString &aFolder);

  // -- Lists with built-in defaults ----------------------------------------
  const TDblStrList &CDPersSavedInfoTab();
  void SetCDPersSavedInfoTab(const TDblStrList &aValue);
  // For both tab lists the default is used as soon as the names or the codes are missing, because
  // one half is of no use without the other.
  const TDblStrList &CDCompSavedInfoTab();
  void SetCDCompSavedInfoTab(const TDblStrList &aValue);
  // The name field list and the two lists for the extended view fall back only when the list as a
  // whole counts as empty.
  const TDblStrList &CDMemberNameFields();
  void SetCDMemberNameFields(const TDblStrList &aValue);
  const TDblStrList &EVContactInfo();
  void SetEVContactInfo(const TDblStrList &aValue);
  const TDblStrList &EVOppInfo();
  void SetEVOppInfo(const TDblStrList &aValue);
  // The default functions are static, so they give the built-in lists without a reader and without
  // regard to what is stored. Their addresses are also passed to readOrderVisible, which fixes the
  // signature of those taking a TDblStrList.
  static void GetCDPersInfoTabDefault(TDblStrList &aList);
  static void GetCDCompInfoTabDefault(TDblStrList &aList);
  static void GetCDNFDefault(TDblStrList &aList);
  static void GetEVContactInfoDefault(TDblStrList &aList);
  static void GetEVOppInfoDefault(TDblStrList &aList);
  static void GetCAEDefaultAddrDescsDefault(QStringList &aList);
  static void GetCAEDefaultPhoneDescsDefault(QStringList &aList);

  // -- Scalar options ------------------------------------------------------
  QV_REG_OPTIONS(QV_REG_OPTION_DECL)

  // Every scalar option, in catalogue order.
  static const std::vector<TQVRegOption> &Options();

private:
  // Must come before each group of value reads or writes, and again after a call to another
  // accessor, since that may have opened a different key.
  void openAbs(const QString &aKey);
  // Opens a key for reading only: a missing key is not made, so reading a
  // setting never writes the settings file.
  void openRead(const QString &aKey);
  // Builds a path only and opens nothing; the result is relative to the product key, as openAbs
  // and openRead expect.
  QString perDBKey(const QString &aKey) const;
  QString dbDataKey(const QString &aEntry) const;
  QString readDBValue(const QString &aEntry, const QString &aName);
  // Not a pure read: a password found in the older form is written back, which opens the entry's
  // key for writing.
  QString readSecret(const QString &aEntry, const QString &aName);
  void writeSecret(const QString &aEntry, const QString &aName, const QString &aValue);
  void writeDBValue(const QString &aEntry, const QString &aName, const QString &aValue);
  void setShowAgain(const QString &aShowName, const QString &aGroupName, bool aValue);
  // aList must be a member of the reader, since the reference returned to the caller is to that
  // list.
  const QStringList &readValueNames(QStringList &aList, const QString &aKey);
  // aParent and aSubKey are passed apart because the parent is opened while the subkey is deleted,
  // before the subkey is made again.
  void writeValueNamesKey(const QString &aParent, const QString &aSubKey, const QStringList &aValue);
  // aDefault fills the list when the stored one is not usable, and aEitherEmpty sets how strict
  // that test is. aDrop names one item to leave out of the stored list; when empty, nothing is
  // dropped.
  const TDblStrList &readOrderVisible(TDblStrList &aList, const QString &aKey, const QString &aOrder,
                                      const QString &aVisible, void (*aDefault)(TDblStrList &),
                                      bool aEitherEmpty, const QString &aDrop = QString());
  void writeOrderVisible(const TDblStrList &aList, const QString &aKey, const QString &aOrder,
                         const QString &aVisible);

  // Empty until SetRegDBName is called. It is held in memory only and is not written to the store.
  QString fRegDBName;
  // This and the lists below are buffers behind the returned references, not a cache. A caller
  // that needs the contents beyond the next read, or beyond the reader's life, has to copy them.
  QStringList fDBList;
  // Unlike the other lists it is not cleared before a read, so after a change of database it may
  // still hold the contacts of the previous one.
  QStringList fReOpenContacts;
  QStringList fEVContactProperties;
  QStringList fEVOppProperties;
  QStringList fQAPersonProperties;
  QStringList fQACompanyProperties;
  // Also used as the buffer for writing a single bookmark, so AddBookMarks changes what an earlier
  // reference shows.
  TDblStrList fBookMarks;
  // Shared between reading and registering documents in the same way; GetMergeUtilDocsManually
  // reloads it after its additions for that reason.
  TDblStrList fDMUDocs;
  TDblStrList fCDPersSavedInfoTab;
  TDblStrList fCDCompSavedInfoTab;
  TDblStrList fCDMemberNameFields;
  TDblStrList fEVContactInfo;
  TDblStrList fEVOppInfo;
};
