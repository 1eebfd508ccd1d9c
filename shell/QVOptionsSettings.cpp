/*
 * Moves the program's options between the registry and the values an options dialog works on. A
 * fixed table ties each control to a property name; Load finds the registry option of that name
 * and puts its value into fValues, and Save walks the same table to write the values back.
 * Settings without a row in the table are copied between members and the reader one by one. Load
 * belongs before Save, because Save writes the members as they stand and a default for each table
 * value it does not find.
 */
#include "QVOptionsSettings.h"

#include "QVEncrypt.h"

#include <algorithm>

namespace {
using S = TQVOptionControl;
}

// Built once, at the first call. The property name, fourth in a row, is what links a control to
// its registry option and its entry in fValues. Captions cannot serve for that, as some occur
// twice: "Password" stands for both MSDEPassword and MMSMTPPassword. A property name that matches
// no registry option raises no error; Load and Save just pass over its row.
const std::vector<TQVOptionControl> &TQVOptionsSettings::Controls()
{
  static const std::vector<TQVOptionControl> controls{
      {"General", "", "Reopen Open Contacts", "ReopenOpenContacts", S::osPlain},
      {"General", "", "Open Company with each Person", "OpenCompanyWithPerson", S::osPlain},
      {"General", "", "Open associated Contact with calendar Event", "OpenContactWithEvent", S::osPlain},
      {"General", "", "Auto Load Last Used Database", "AutoLoadDb", S::osPlain},
      {"General", "", "Username", "MSDEUsername", S::osPlain},
      {"General", "", "Password", "MSDEPassword", S::osPassword},
      {"Email", "", "Do not display the confirmation dialog when sending Email", "DontShowMailDialogConfirm",
       S::osPlain},
      {"Email", "", "Internet Mail Setting", "INetMailSetting", S::osPlain},
      {"Email", "", "Do not display the confirmation dialog when sending Email", "ShowOLEmailImportDlgConfirm",
       S::osInverted},
      {"Email", "", "Mass Mailer - Send Email Using", "MMSendThroughGW", S::osChannel},
      {"Email", "", "Server", "MMSMTPServer", S::osPlain},
      {"Email", "", "Port", "MMSMTPPort", S::osPlain},
      {"Email", "", "User Name", "MMSMTPUserName", S::osPlain},
      {"Email", "", "Password", "MMSMTPPassword", S::osPassword},
      {"Email", "", "Require Authentication", "MMSMTPReqAuth", S::osPlain},
      {"Quick Add", "Name", "Salutation", "QASalutation", S::osPlain},
      {"Quick Add", "Name", "First Name", "QAFName", S::osPlain},
      {"Quick Add", "Name", "Middle Name", "QAMName", S::osPlain},
      {"Quick Add", "Name", "Last Name", "QALName", S::osPlain},
      {"Quick Add", "Name", "Generational Qualifier", "QAGenQual", S::osPlain},
      {"Quick Add", "Name", "Gender", "QAGender", S::osPlain},
      {"Quick Add", "Phone", "Country Code", "QACountryCode", S::osPlain},
      {"Quick Add", "Phone", "Area Code", "QAAreaCode", S::osPlain},
      {"Quick Add", "Phone", "Phone", "QAPhone", S::osPlain},
      {"Quick Add", "Phone", "Extension", "QAExtn", S::osPlain},
      {"Quick Add", "Address", "Address", "QAAddr", S::osPlain},
      {"Quick Add", "Address", "City", "QACity", S::osPlain},
      {"Quick Add", "Address", "State", "QAState", S::osPlain},
      {"Quick Add", "Address", "Postal Code", "QAZip", S::osPlain},
      {"Quick Add", "Address", "Country", "QACountry", S::osPlain},
      {"Quick Add", "Address", "Email", "QAEmail", S::osPlain},
      {"Quick Add", "Address", "URL", "QAURL", S::osPlain},
      {"Quick Add", "Opportunities", "Enter an opportunity with each new contact", "QAOppYes", S::osPlain},
      {"Quick Add", "Duplicate Contacts", "Display Name", "QADupName", S::osPlain},
      {"Quick Add", "Duplicate Contacts", "Phone", "QADupPhone", S::osPlain},
      {"Quick Add", "Duplicate Contacts", "Email", "QADupEmail", S::osPlain},
      {"Contact Display", "General", "Default Contact History filter amount (in months)", "CDHistoryAmount",
       S::osMonths},
      {"Contact Display", "General",
       "When a contact is displayed it should default to this type of Future Event:", "CDEventType", S::osChoice},
      {"Contact Display", "General", "Default Event filter amount (in months)", "CDEventAmount", S::osMonths},
      {"Contact Display", "General", "Display Company Phone and Address Information in Person records.",
       "CDShowCompPAWithPerson", S::osPlain},
      {"Contact Display", "General", "Default Opportunity date range (in months)", "CDOppDateRange", S::osMonths},
      {"Contact Display", "Person", "When a person is displayed it should default to this information tab:",
       "CDPersDefaultInfoTab", S::osChoice},
      {"Contact Display", "Company", "When a company is displayed it should default to this information tab:",
       "CDCompDefaultInfoTab", S::osChoice},
      {"Contact Add / Edit", "Display Name Auto Complete",
       "Auto-complete the Display Name using the fields checked below", "CAEAutoFillDisplayName", S::osPlain},
      {"Contact Add / Edit", "Display Name Auto Complete", "Salutation", "CAEAutoFillSalutation", S::osPlain},
      {"Contact Add / Edit", "Display Name Auto Complete", "First Name", "CAEAutoFillFName", S::osPlain},
      {"Contact Add / Edit", "Display Name Auto Complete", "Middle Name", "CAEAutoFillMName", S::osPlain},
      {"Contact Add / Edit", "Display Name Auto Complete", "Last Name", "CAEAutoFillLName", S::osPlain},
      {"Contact Add / Edit", "Display Name Auto Complete", "Generational Qualifier", "CAEAutoFillGenQual",
       S::osPlain},
      {"Extended View", "Opportunities", "Number of histories shown", "EVOppNumOfHistories", S::osMonths},
      {"International", "", "Spell Check Dictionary Filename", "SpellDictionaryName", S::osChoice},
      {"Performance", "", "SQL Query Timeout (seconds)", "SQLQueryTimeout", S::osMonths},
      {"TAPI", "", "Enable TAPI Integration", "TAPIEnable", S::osPlain},
      {"TAPI", "", "Selected Device", "TAPIDevice", S::osPlain},
      {"TAPI", "", "Current Area Code", "TAPIAreaCode", S::osPlain},
      {"TAPI", "", "To access an outside line for local calls, dial:", "TAPILocalOutsideAccess", S::osPlain},
      {"TAPI", "", "To access an outside line for long-distance calls, dial:", "TAPILongOutsideAccess",
       S::osPlain},
  };
  return controls;
}

// Compares names exactly, including case, and returns the first match. The result points into the
// reader's own option list, so callers must not delete it, and must test it for null.
const TQVRegOption *TQVOptionsSettings::Option(const QString &aProperty)
{
  const auto &options = TQVRegRdr::Options();
  const auto it = std::find_if(options.begin(), options.end(),
                               [&](const TQVRegOption &o) { return aProperty == QLatin1String(o.Property); });
  return it == options.end() ? nullptr : &*it;
}

const QStringList &TQVOptionsSettings::EventTypes()
{
  static const QStringList types{QStringLiteral("Begin Date"), QStringLiteral("Due Date"),
                                 QStringLiteral("Creation Date")};
  return types;
}

// aGroupWiseDb matters only to the osChannel style: a stored true is loaded as false when the
// database is not a GroupWise one. Styles other than osPassword and osChannel are loaded as
// stored, osInverted included, so fValues holds the stored sense of such an option and not its
// opposite.
void TQVOptionsSettings::Load(TQVRegRdr &aRdr, bool aGroupWiseDb)
{
  // Without this, a second Load would keep the old value of a property whose option is not found.
  fValues.clear();
  for (const TQVOptionControl &c : Controls()) {
    const TQVRegOption *o = Option(QLatin1String(c.Property));
    if (!o)
      continue;
    QVariant v = o->Get(aRdr);
    // Passwords are stored encoded and held decoded in fValues. Save does the reverse, so the two
    // must change together, or stored passwords no longer read back.
    if (c.Style == S::osPassword)
      v = TQVEncryption::DecodeString(v.toString());
    else if (c.Style == S::osChannel)
      v = v.toBool() && aGroupWiseDb;
    fValues.insert(QLatin1String(c.Property), v);
  }
  // From here on, the settings have no row in Controls. The default group and its mode depend on
  // the current database: setDefaultGroup in QVDemoDatabase.cpp switches CurrentDBName around the
  // same calls. Load and Save should therefore run with the same database current.
  DefaultGFMode = aRdr.MSGDefaultGFMode();
  DefaultGF = aRdr.MSGDefaultGF();
  SecrQAGroup = aRdr.SecurityQAGroup();
  SecrQAShowAgain = aRdr.SecurityQAShowAgain();
  SecrEIGroup = aRdr.SecurityEIGroup();
  SecrEIShowAgain = aRdr.SecurityEIShowAgain();
  // A setting added to this block needs its counterpart in Save, or changes to it are lost when
  // the options are saved.
  CDPersInfoTabs.Assign(aRdr.CDPersSavedInfoTab());
  CDCompInfoTabs.Assign(aRdr.CDCompSavedInfoTab());
  CDMemberNameFields.Assign(aRdr.CDMemberNameFields());
  EVContactInfo.Assign(aRdr.EVContactInfo());
  EVOppInfo.Assign(aRdr.EVOppInfo());
  QAPersonProperties = aRdr.QAPersonProperties();
  QACompanyProperties = aRdr.QACompanyProperties();
  EVContactProperties = aRdr.EVContactProperties();
  EVOppProperties = aRdr.EVOppProperties();
}

// Writes each table option that has a setter, whether or not its value changed since Load.
void TQVOptionsSettings::Save(TQVRegRdr &aRdr) const
{
  for (const TQVOptionControl &c : Controls()) {
    const TQVRegOption *o = Option(QLatin1String(c.Property));
    // An option may come without a setter and is then only read. Load makes no such test for Get,
    // so an option named in the table needs a getter.
    if (!o || !o->Set)
      continue;
    // A property missing from fValues is written with the option's default: after a Load that
    // skipped nothing this does not happen, but on an object never loaded it would reset the
    // table's options.
    QVariant v = fValues.value(QLatin1String(c.Property), o->Default);
    // Only the local copy is encoded. fValues keeps the plain text, so a second Save does not
    // encode a password twice.
    if (c.Style == S::osPassword)
      v = TQVEncryption::EncodeString(v.toString());
    o->Set(aRdr, v);
  }
  // These members have no default to fall back on, unlike the table's values, and are written
  // exactly as they stand.
  aRdr.SetMSGDefaultGFMode(DefaultGFMode);
  aRdr.SetMSGDefaultGF(DefaultGF);
  aRdr.SetSecurityQAGroup(SecrQAGroup);
  aRdr.SetSecurityQAShowAgain(SecrQAShowAgain);
  aRdr.SetSecurityEIGroup(SecrEIGroup);
  aRdr.SetSecurityEIShowAgain(SecrEIShowAgain);
  aRdr.SetCDPersSavedInfoTab(CDPersInfoTabs);
  aRdr.SetCDCompSavedInfoTab(CDCompInfoTabs);
  aRdr.SetCDMemberNameFields(CDMemberNameFields);
  aRdr.SetEVContactInfo(EVContactInfo);
  aRdr.SetEVOppInfo(EVOppInfo);
  aRdr.SetQAPersonProperties(QAPersonProperties);
  aRdr.SetQACompanyProperties(QACompanyProperties);
  aRdr.SetEVContactProperties(EVContactProperties);
  aRdr.SetEVOppProperties(EVOppProperties);
}
