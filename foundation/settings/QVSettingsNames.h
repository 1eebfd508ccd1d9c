/*
 * Holds the texts by which settings are found, split into keys (QVRegKey) and the value names
 * inside them (QVRegValue). A setting is reached in two steps: a key path is joined together and
 * opened, then a value is asked for by name, as TVZFormRegRdr does with Root, OptionsForms and a
 * form's key. A value name does not say which key it belongs to, so the group comments carry that
 * link. Changing a text does not move what is already stored: the old value stays under its old
 * name and lookups miss it. The constants are inline, so the source files that include them share
 * one object for each.
 */
#pragma once

#include <QString>

// Every key and value name of the settings store, once. Keys are given
// relative to the product key (QVRegKey::Root) unless they begin with "\".
// Stored settings rely on these exact texts, misspellings included.

namespace QVRegKey {
// Begins with a backslash, so it is a full path and not one relative to itself. It has no
// backslash at the end: code that builds a longer path puts one in between, as the TVZFormRegRdr
// constructor does. Each doubled backslash in the source is a single one in the text.
inline const QString Root = QStringLiteral("\\Software\\Vezmund\\Quorvane2007");

inline const QString Paths = QStringLiteral("Paths");
// Spelled out in full and not built from Paths, as are DBData and the Options keys. A change to
// the text of a parent key therefore has to be repeated by hand in each key below it.
inline const QString DBList = QStringLiteral("Paths\\DB List");
inline const QString DBData = QStringLiteral("Paths\\DB Data");
inline const QString Bookmarks = QStringLiteral("Bookmarks");
// A key directly under the product key, separate from OptionsDMU, which lies under Options. A
// value written under one is not found under the other.
inline const QString DMU = QStringLiteral("DMU");
inline const QString LDAP = QStringLiteral("LDAP");

inline const QString OptionsGeneral = QStringLiteral("Options\\General");
// Lies inside the OptionsGeneral key but has its own constant with the whole path, so it is opened
// directly and must not be joined to OptionsGeneral again.
inline const QString CurrentOpenContacts = QStringLiteral("Options\\General\\Current Open Contacts");
inline const QString OptionsSecurity = QStringLiteral("Options\\Security");
inline const QString OptionsExtendedView = QStringLiteral("Options\\Extended View");
inline const QString OptionsQuickAdd = QStringLiteral("Options\\Quick Add");
inline const QString OptionsSync = QStringLiteral("Options\\Sync");
// Parent of the frm keys below. TVZFormRegRdr puts a backslash on both sides of this text, so it
// must neither begin nor end with one.
inline const QString OptionsForms = QStringLiteral("Options\\Forms");
inline const QString OptionsContactDisplay = QStringLiteral("Options\\Contact Display");
// The text is longer than the constant's name suggests and ends in the same two words as
// OptionsContactDisplay. They are two different keys, and the AutoFill values belong to this one.
inline const QString OptionsContactAdd = QStringLiteral("Options\\Contact Add Contact Display");
inline const QString OptionsAddress = QStringLiteral("Options\\Address");
inline const QString OptionsPhone = QStringLiteral("Options\\Phone");
inline const QString OptionsEmail = QStringLiteral("Options\\Email");
inline const QString OptionsHistory = QStringLiteral("Options\\History");
// Ends in a backslash, unlike the other Options keys. Joining a subkey X with a separator, the way
// the form path is built, would put two in a row: Options\DMU\\X. The ending is part of the text,
// so a comparison with a path that lacks it fails.
inline const QString OptionsDMU = QStringLiteral("Options\\DMU\\");
inline const QString OptionsMassMailer = QStringLiteral("Options\\Mass Mailer");
inline const QString OptionsTAPI = QStringLiteral("Options\\TAPI");
inline const QString OptionsInternational = QStringLiteral("Options\\International");
inline const QString OptionsPerformance = QStringLiteral("Options\\Performance");

// Subkeys of the per-database keys.
inline const QString Person = QStringLiteral("Person");
// A single path part, like its two neighbours. Used alone it would name a key directly under the
// product key, so it has to be joined to its parent key first.
inline const QString Opportunity = QStringLiteral("Opportunity");
inline const QString Organization = QStringLiteral("Organization");

// Per-form keys under OptionsForms, named after their forms.
inline const QString frmGwAddrBookSync = QStringLiteral("frmGwAddrBookSync");
// The frm texts are what a TVZFormRegRdr takes as its form key. frmCallListView, for example,
// leads to Root followed by \Options\Forms\frmCallListView. Renaming a form in the code must leave
// its text here alone, or the form loses its stored size and position. Two forms given the same
// text would overwrite each other's values.
inline const QString frmCallListView = QStringLiteral("frmCallListView");
inline const QString frmFormTemplate = QStringLiteral("frmFormTemplate");
inline const QString frmContactCommentsDisplay = QStringLiteral("frmContactCommentsDisplay");
inline const QString frmContactEventsDisplay = QStringLiteral("frmContactEventsDisplay");
inline const QString frmContactHistoryDisplay = QStringLiteral("frmContactHistoryDisplay");
inline const QString frmSendEmail = QStringLiteral("frmSendEmail");
inline const QString frmQVAddressBook = QStringLiteral("frmQVAddressBook");
inline const QString frmGroupView = QStringLiteral("frmGroupView");
inline const QString frmPlaceReceiveCall = QStringLiteral("frmPlaceReceiveCall");
inline const QString frmGroupSingleSelect = QStringLiteral("frmGroupSingleSelect");
inline const QString frmDMUFieldList = QStringLiteral("frmDMUFieldList");
inline const QString frmDMUMain = QStringLiteral("frmDMUMain");
inline const QString frmContactResults = QStringLiteral("frmContactResults");
inline const QString frmHistoryNote = QStringLiteral("frmHistoryNote");
inline const QString frmQVOptions = QStringLiteral("frmQVOptions");
inline const QString frmFilterView = QStringLiteral("frmFilterView");
inline const QString frmWizard = QStringLiteral("frmWizard");
} // namespace QVRegKey

namespace QVRegValue {
// Paths
inline const QString LastConnectedDatabase = QStringLiteral("Last Connected Database");
inline const QString LocalConnection = QStringLiteral("Local Connection");
// Paths\DB Data\<entry>
inline const QString Provider = QStringLiteral("Provider");
inline const QString Server = QStringLiteral("Server");
// Written as two words here, while MSDEUsername and LDAPUsername end in one word, Username. Take
// the constant and do not retype the text, since a name with a different space is a different
// value.
inline const QString UserName = QStringLiteral("User Name");
inline const QString Password = QStringLiteral("Password");
// An older release kept a report login's password here too, as "Report
// Password"; reports now take each user's login from the database, and
// that value is no longer read.
inline const QString DBName = QStringLiteral("DBName");
// Options\General and its per-database keys
inline const QString QVCaption = QStringLiteral("Quorvane Caption");
inline const QString MSGDefaultGF = QStringLiteral("MSG Default GF");
inline const QString MSGDefaultGFMode = QStringLiteral("MSG Default GF Mode");
// Ends in a space that belongs to the stored name. A suffix is joined on directly: with 1 the name
// becomes "Currently Opened Contacts 1". Trimming the text would give "Currently Opened
// Contacts1", a different value.
inline const QString CurrentlyOpenedContactsPrefix = QStringLiteral("Currently Opened Contacts ");
inline const QString SecrQAGroup = QStringLiteral("SecrQAGroup");
inline const QString SecrQAShowAgain = QStringLiteral("SecrQAShowAgain");
inline const QString SecrEIGroup = QStringLiteral("SecrEIGroup");
inline const QString SecrEIShowAgain = QStringLiteral("SecrEIShowAgain");
// Listed with the general group and written with spaces, apart from the values of the LDAP key at
// the end, whose names have none.
inline const QString LDAPDistinguishedName = QStringLiteral("LDAP Distinguished Name");

inline const QString ExtendedViewVisible = QStringLiteral("Extended View Visible");
inline const QString MultiSelectMode = QStringLiteral("Multi-Select Mode");
inline const QString DisplayGridSearchHelp = QStringLiteral("Display Grid Search Help");
// Capitals are not uniform across these names: "with" is small here and large in
// OpenContactWithEvent. Keep them as they are, because a store that tells case apart would treat a
// changed letter as a new value.
inline const QString OpenCompanyWithPerson = QStringLiteral("Open Company with Person");
inline const QString OpenContactWithEvent = QStringLiteral("Open Contact With Event");
inline const QString ReopenOpenContacts = QStringLiteral("Reopen Open Contacts");
inline const QString AutoLoadLastUsedDatabase = QStringLiteral("Auto Load Last used Database");
inline const QString OpenContactOnCreate = QStringLiteral("Open Contact On Create");
inline const QString OpportunityGridShowCompleted = QStringLiteral("Opportunity Grid Show Completed");
inline const QString ContactsGridShowInactive = QStringLiteral("Contacts Grid Show Inactive");
inline const QString DefaultDBProvider = QStringLiteral("Default DB Provider");
inline const QString MSDEUsername = QStringLiteral("MSDE Username");
inline const QString MSDEPassword = QStringLiteral("MSDE Password");

// Options\Contact Display
inline const QString CDPersonDefaultInfoTab = QStringLiteral("CD Person Default Info Tab");
inline const QString CDCompanyDefaultInfoTab = QStringLiteral("CD Company Default Info Tab");
inline const QString CDHistoryAmount = QStringLiteral("CD History Amount");
inline const QString CDEventAmount = QStringLiteral("CD Event Amount");
inline const QString CDEventType = QStringLiteral("CD Event Type");
inline const QString CDOppDateRange = QStringLiteral("CD Opp Date Range");
inline const QString CDOppEventType = QStringLiteral("CD Opp Event Type");
inline const QString CDShowCompanyPAWithPerson = QStringLiteral("CD Show Company PA with Person");
// Order and visibility are two separate values for the same set of tabs, and the company tabs and
// name fields follow the same pattern. One of a pair can be present without the other, so each
// needs its own default, and a change to the set of tabs concerns both.
inline const QString CDPersonInfoTabOrder = QStringLiteral("CD Person Info Tab Order");
inline const QString CDPersonInfoTabVisible = QStringLiteral("CD Person Info Tab Visible");
inline const QString CDCompanyInfoTabOrder = QStringLiteral("CD Company Info Tab Order");
inline const QString CDCompanyInfoTabVisible = QStringLiteral("CD Company Info Tab Visible");
inline const QString CDNameFieldsOrder = QStringLiteral("CD Name Fields Order");
inline const QString CDNameFieldsVisible = QStringLiteral("CD Name Fields Visible");

// Options\Extended View
inline const QString EVContactInfoOrder = QStringLiteral("EV Contact Info Order");
inline const QString EVContactInfoVisible = QStringLiteral("EV Contact Info Visible");
inline const QString EVOppInfoOrder = QStringLiteral("EV Opp Info Order");
inline const QString EVOppInfoVisible = QStringLiteral("EV Opp Info Visible");
inline const QString EVOppNumberOfHistories = QStringLiteral("EV Opp Number of Histories");

// Options\Contact Add Contact Display
inline const QString AutoFillDisplayName = QStringLiteral("AutoFill Display Name");
inline const QString AutoFillSalutation = QStringLiteral("AutoFill Salutation");
inline const QString AutoFillFirstName = QStringLiteral("AutoFill First Name");
inline const QString AutoFillMiddleName = QStringLiteral("AutoFill Middle Name");
inline const QString AutoFillLastName = QStringLiteral("AutoFill Last Name");
inline const QString AutoFillGenerationalQualifier = QStringLiteral("AutoFill Generational Qualifier");

// Options\Address, Options\Phone
inline const QString ShowPMAConfirm = QStringLiteral("Show PMA Confirm");
inline const QString ShowPEAConfirm = QStringLiteral("Show PEA Confirm");
inline const QString ShowPPNConfirm = QStringLiteral("Show PPN Confirm");
inline const QString ShowPFNConfirm = QStringLiteral("Show PFN Confirm");
inline const QString AreaCodeAutoTab = QStringLiteral("Area Code Auto Tab");
inline const QString NumberOfDigitsInAreaCode = QStringLiteral("Number of Digits in Area Code");

// Options\Email, Options\History, Options\DMU
inline const QString DontShowMailDialogConfirmation = QStringLiteral("Dont Show Mail Dialog Confirmation");
inline const QString OLEmailImport = QStringLiteral("OL Email Import");
inline const QString INetMailSetting = QStringLiteral("INet Mail Setting");
inline const QString DontShowReadOnlyHistoryDialog = QStringLiteral("Dont Show Read Only History Dialog");
inline const QString DMUMakeHistoryNote = QStringLiteral("DMU Make History Note");

// Options\Mass Mailer
inline const QString MassMailerSendThroughGW = QStringLiteral("Mass Mailer Send through GW");
inline const QString MassMailerSMTPServer = QStringLiteral("Mass Mailer SMTP Server");
inline const QString MassMailerSMTPPort = QStringLiteral("Mass Mailer SMTP Port");
inline const QString MassMailerSMTPUserName = QStringLiteral("Mass Mailer SMTP User Name");
inline const QString MassMailerSMTPPassword = QStringLiteral("Mass Mailer SMTP Password");
inline const QString MassMailerSMTPRequireAuthentication = QStringLiteral("Mass Mailer SMTP Require Authentication");
// Seconds the mass mailer waits for its SMTP server.
inline const QString MassMailerSMTPConnectTimeout = QStringLiteral("Mass Mailer SMTP Connect Timeout");
inline const QString MassMailerSMTPCommandTimeout = QStringLiteral("Mass Mailer SMTP Command Timeout");
inline const QString MassMailerSMTPDataTimeout = QStringLiteral("Mass Mailer SMTP Data Timeout");

// Options\TAPI
inline const QString TAPIEnable = QStringLiteral("TAPI Enable");
inline const QString TAPIDevice = QStringLiteral("TAPI Device");
inline const QString TAPIAreaCode = QStringLiteral("TAPI Area Code");
inline const QString TAPILocalOutsideAccess = QStringLiteral("TAPI Local Outside Access");
inline const QString TAPILongOutsideAccess = QStringLiteral("TAPI Long Outside Access");

// Options\International, Options\Performance
inline const QString SpellDictionary = QStringLiteral("Spell Dictionary");
// Gramar is misspelled in the stored text as well as in the constant. Correcting the constant
// alone is harmless to stored settings; correcting the text would cut them off.
inline const QString GramarDictionary = QStringLiteral("Gramar Dictionary");
inline const QString SQLQueryTimeout = QStringLiteral("SQL Query Timeout");
inline const QString ReportStatementTimeout = QStringLiteral("Report Statement Timeout");

// Options\Quick Add
inline const QString QASalutaion = QStringLiteral("Salutaion");
inline const QString QAFirstName = QStringLiteral("First Name");
inline const QString QAMiddleName = QStringLiteral("Middle Name");
inline const QString QALastName = QStringLiteral("Last Name");
inline const QString QAGenerationalQualifier = QStringLiteral("Generational Qualifier");
inline const QString QAGender = QStringLiteral("Gender");
inline const QString QACountryCode = QStringLiteral("Country Code");
inline const QString QAAreaCode = QStringLiteral("Area Code");
inline const QString QAPhone = QStringLiteral("Phone");
inline const QString QAExtn = QStringLiteral("Extn");
inline const QString QAAddress = QStringLiteral("Address");
inline const QString QACity = QStringLiteral("City");
inline const QString QAState = QStringLiteral("State");
inline const QString QAZip = QStringLiteral("Zip");
inline const QString QACountry = QStringLiteral("Country");
inline const QString QAEmail = QStringLiteral("Email");
inline const QString QAURL = QStringLiteral("URL");
inline const QString QAEnterOpportunity = QStringLiteral("Enter Opportunity");
inline const QString QADuplicationName = QStringLiteral("Duplication Name");
// Says General where QAGenerationalQualifier says Generational. The two texts really differ, so
// one cannot be derived from the other by adding "Duplication".
inline const QString QADuplicationGeneralQualifier = QStringLiteral("Duplication General Qualifier");
inline const QString QADuplicationAddress = QStringLiteral("Duplication Address");
inline const QString QADuplicationPhone = QStringLiteral("Duplication Phone");
inline const QString QADuplicationEmail = QStringLiteral("Duplication Email");

// Per-form readers
inline const QString FormHeight = QStringLiteral("Form Height");
// Besides giving the width, the mere presence of this value makes TVZFormRegRdr::HasStoredSize
// answer true. Writing a default width would thus make a form look as if its size had been saved.
inline const QString FormWidth = QStringLiteral("Form Width");
inline const QString FormTopPosition = QStringLiteral("Form Top Position");
inline const QString FormLeftPosition = QStringLiteral("Form Left Position");
// Binary data, unlike the four integers above it. It is stored beside them and does not replace
// them: when it is missing or of another type, FormGeometry returns an empty array.
inline const QString FormGeometry = QStringLiteral("Form Geometry");
inline const QString AutoPrompt = QStringLiteral("Auto Prompt");
inline const QString HistoryPanelHeight = QStringLiteral("History Panel Height");
// Read by TContactEventsDisplayRegRdr, which takes a missing value as 0.
inline const QString DisplayedEventType = QStringLiteral("Displayed Event Type");
inline const QString DisplayedHistoryType = QStringLiteral("Displayed History Type");
inline const QString RichEditHeight = QStringLiteral("Rich Edit Height");
inline const QString ContactFilter = QStringLiteral("Contact Filter");
inline const QString SearchOn = QStringLiteral("Search on");
inline const QString SideBarWidth = QStringLiteral("SideBar Width");
inline const QString EVAddressHeight = QStringLiteral("EV Address Height");
inline const QString EVCompanyPhoneHeight = QStringLiteral("EV Company Phone Height");
inline const QString EVContactPhoneHeight = QStringLiteral("EV Contact Phone Height");
inline const QString EVPropertyHeight = QStringLiteral("EV Property Height");
inline const QString LastTab = QStringLiteral("Last Tab");
inline const QString LastSubTab = QStringLiteral("Last Sub Tab");
inline const QString ContactAddressHeight = QStringLiteral("Contact Address Height");
inline const QString ContactOrgEVPhoneHeight = QStringLiteral("Contact Org EV Phone Height");
// Differs from EVContactPhoneHeight only in the order of its words. They are separate values, so
// swapping the constants would silently read or write the wrong height.
inline const QString ContactEVPhoneHeight = QStringLiteral("Contact EV Phone Height");
inline const QString ContactPropertyHeight = QStringLiteral("Contact Property Height");
inline const QString OppEVAddressHeight = QStringLiteral("Opp EV Address Height");
inline const QString OppEVHistoryHeight = QStringLiteral("Opp EV History Height");
inline const QString OppEVMetaHeight = QStringLiteral("Opp EV Meta Height");
inline const QString OppEVPhoneHeight = QStringLiteral("Opp EV Phone Height");
inline const QString OppEVPropertyHeight = QStringLiteral("Opp EV Property Height");
// Where the import wizard's last run stopped, so that it can go on there.
inline const QString ImportResumeSource = QStringLiteral("Resume Source");
inline const QString ImportResumeRow = QStringLiteral("Resume Row");
inline const QString ImportResumePendingRow = QStringLiteral("Resume Pending Row");
inline const QString ImportResumePendingKey = QStringLiteral("Resume Pending Key");
inline const QString ImportResumePendingControl = QStringLiteral("Resume Pending Control");
} // namespace QVRegValue

// The folder of example merge documents beside the programs.
namespace QVSettingsFolders {
// A bare folder name, not a key or value of the store. It has no separator and no parent folder,
// so the caller has to supply the path in front of it.
inline const QString MergeUtilExamples = QStringLiteral("MergeUtilExamples");
}

// LDAP: the directory settings and the last directory login name.
namespace QVRegValue {
// These names match their constants letter for letter and contain no spaces, unlike most names
// above. They belong under QVRegKey::LDAP, a key directly below the product key.
inline const QString LDAPType = QStringLiteral("LDAPType");
inline const QString LDAPServer = QStringLiteral("LDAPServer");
inline const QString LDAPPort = QStringLiteral("LDAPPort");
inline const QString LDAPUsername = QStringLiteral("LDAPUsername");
inline const QString LDAPPassword = QStringLiteral("LDAPPassword");
inline const QString LDAPBase = QStringLiteral("LDAPBase");
inline const QString LDAPTimeout = QStringLiteral("LDAPTimeout");
inline const QString FWHost = QStringLiteral("FWHost");
inline const QString FWPort = QStringLiteral("FWPort");
inline const QString FWUsername = QStringLiteral("FWUsername");
inline const QString FWPassword = QStringLiteral("FWPassword");
inline const QString FWAutoDetect = QStringLiteral("FWAutoDetect");
inline const QString FWType = QStringLiteral("FWType");
inline const QString SSLCertStore = QStringLiteral("SSLCertStore");
inline const QString SSLCertPassword = QStringLiteral("SSLCertPassword");
inline const QString SSLCertSubject = QStringLiteral("SSLCertSubject");
inline const QString SSLCertType = QStringLiteral("SSLCertType");
// The last login name, kept apart from LDAPUsername so that storing one does not overwrite the
// other.
inline const QString LoginUserName = QStringLiteral("LoginUserName");
} // namespace QVRegValue
