/*
 * Checks TQVRegRdr, which gives typed access to settings kept in a registry-like tree of keys and
 * values. The tests work from both ends: they call the reader's methods and look at the raw tree
 * with key(), or plant raw values with store() and read them through the reader. Many settings
 * belong to one database, chosen by QVRecords().CurrentDBName, which has to be set before they are
 * read or written. Passwords also pass through the data protection, whose key file lies in the
 * fixture's folder.
 */
#include "QVAnsi.h"
#include "QVDBAccess.h"
#include "QVRegRdr.h"
#include "QVSettingsFixture.h"

#include <QDir>
#include <QFile>

namespace {

class QVRegRdrTest : public QVSettingsFixture
{};

// ---------------------------------------------------------------------------
// Options catalogue

struct OptionCase
{
  const char *Property;
  const char *Key;
  const char *ValueName;
  // Its variant type counts as much as its value: bool and int options are expected as DWord
  // values, the others as strings.
  QVariant Default;
  bool ReadOnly = false;
};

// Written out separately from TQVRegRdr::Options(), so a slip there cannot hide here. Keys and
// value names stand exactly as they are stored, spelling included ("Salutaion", "Gramar
// Dictionary"): under another name a value that is already stored would no longer be found. A new
// option needs a row here as well.
const OptionCase kOptions[] = {
    {"EVContactVisible", "Options\\General", "Extended View Visible", true},
    {"MultiSelectOn", "Options\\General", "Multi-Select Mode", true},
    {"DisplayGridSearchHelp", "Options\\General", "Display Grid Search Help", true},
    {"OpenCompanyWithPerson", "Options\\General", "Open Company with Person", false},
    {"OpenContactWithEvent", "Options\\General", "Open Contact With Event", true},
    {"ReopenOpenContacts", "Options\\General", "Reopen Open Contacts", true},
    {"AutoLoadDb", "Options\\General", "Auto Load Last used Database", true},
    {"OpenContactOnCreate", "Options\\General", "Open Contact On Create", true},
    {"OppGridShowCompleted", "Options\\General", "Opportunity Grid Show Completed", false},
    {"ShowInactive", "Options\\General", "Contacts Grid Show Inactive", false},
    {"DefaultDBProvider", "Options\\General", "Default DB Provider", "Access", true},
    {"MSDEUsername", "Options\\General", "MSDE Username", "sa"},
    {"MSDEPassword", "Options\\General", "MSDE Password", ""},
    {"QVCaption", "Options\\General", "Quorvane Caption", ""},
    {"CDPersDefaultInfoTab", "Options\\Contact Display", "CD Person Default Info Tab", "Name"},
    {"CDCompDefaultInfoTab", "Options\\Contact Display", "CD Company Default Info Tab", "Name"},
    {"CDHistoryAmount", "Options\\Contact Display", "CD History Amount", 36},
    {"CDEventAmount", "Options\\Contact Display", "CD Event Amount", 48},
    {"CDEventType", "Options\\Contact Display", "CD Event Type", "Due Date"},
    {"CDOppDateRange", "Options\\Contact Display", "CD Opp Date Range", 12},
    {"CDOppEventType", "Options\\Contact Display", "CD Opp Event Type", "Due Date"},
    {"CDShowCompPAWithPerson", "Options\\Contact Display", "CD Show Company PA with Person", true},
    {"CAEAutoFillDisplayName", "Options\\Contact Add Contact Display", "AutoFill Display Name", true},
    {"CAEAutoFillSalutation", "Options\\Contact Add Contact Display", "AutoFill Salutation", false},
    {"CAEAutoFillFName", "Options\\Contact Add Contact Display", "AutoFill First Name", true},
    {"CAEAutoFillMName", "Options\\Contact Add Contact Display", "AutoFill Middle Name", true},
    {"CAEAutoFillLName", "Options\\Contact Add Contact Display", "AutoFill Last Name", true},
    {"CAEAutoFillGenQual", "Options\\Contact Add Contact Display", "AutoFill Generational Qualifier", true},
    {"ShowPMAConfirm", "Options\\Address", "Show PMA Confirm", true},
    {"ShowPEAConfirm", "Options\\Address", "Show PEA Confirm", true},
    {"ShowPPNConfirm", "Options\\Address", "Show PPN Confirm", true},
    {"ShowPFNConfirm", "Options\\Address", "Show PFN Confirm", true},
    {"AreaCodeAutoTab", "Options\\Phone", "Area Code Auto Tab", true},
    {"AreaCodeNumDigits", "Options\\Phone", "Number of Digits in Area Code", 3},
    {"EVOppNumOfHistories", "Options\\Extended View", "EV Opp Number of Histories", 3},
    {"DontShowMailDialogConfirm", "Options\\Email", "Dont Show Mail Dialog Confirmation", false},
    {"ShowOLEmailImportDlgConfirm", "Options\\Email", "OL Email Import", true},
    {"INetMailSetting", "Options\\Email", "INet Mail Setting", ""},
    {"DontShowReadOnlyHistDialog", "Options\\History", "Dont Show Read Only History Dialog", false},
    {"DMUMakeHistNote", "Options\\DMU", "DMU Make History Note", true},
    {"MMSendThroughGW", "Options\\Mass Mailer", "Mass Mailer Send through GW", true},
    {"MMSMTPServer", "Options\\Mass Mailer", "Mass Mailer SMTP Server", ""},
    {"MMSMTPPort", "Options\\Mass Mailer", "Mass Mailer SMTP Port", 25},
    {"MMSMTPConnectTimeout", "Options\\Mass Mailer", "Mass Mailer SMTP Connect Timeout", 30},
    {"MMSMTPCommandTimeout", "Options\\Mass Mailer", "Mass Mailer SMTP Command Timeout", 300},
    {"MMSMTPDataTimeout", "Options\\Mass Mailer", "Mass Mailer SMTP Data Timeout", 300},
    {"MMSMTPUserName", "Options\\Mass Mailer", "Mass Mailer SMTP User Name", ""},
    {"MMSMTPPassword", "Options\\Mass Mailer", "Mass Mailer SMTP Password", ""},
    {"MMSMTPReqAuth", "Options\\Mass Mailer", "Mass Mailer SMTP Require Authentication", false},
    {"TAPIEnable", "Options\\TAPI", "TAPI Enable", false},
    {"TAPIDevice", "Options\\TAPI", "TAPI Device", ""},
    {"TAPIAreaCode", "Options\\TAPI", "TAPI Area Code", ""},
    {"TAPILocalOutsideAccess", "Options\\TAPI", "TAPI Local Outside Access", ""},
    {"TAPILongOutsideAccess", "Options\\TAPI", "TAPI Long Outside Access", ""},
    {"SpellDictionaryName", "Options\\International", "Spell Dictionary", "en_us.dic"},
    {"GramarDictionaryName", "Options\\International", "Gramar Dictionary", "en_us.aff", true},
    {"SQLQueryTimeout", "Options\\Performance", "SQL Query Timeout", 30},
    {"ReportStatementTimeout", "Options\\Performance", "Report Statement Timeout", 60},
    {"QASalutation", "Options\\Quick Add", "Salutaion", true},
    {"QAFName", "Options\\Quick Add", "First Name", true},
    {"QAMName", "Options\\Quick Add", "Middle Name", false},
    {"QALName", "Options\\Quick Add", "Last Name", true},
    {"QAGenQual", "Options\\Quick Add", "Generational Qualifier", false},
    {"QAGender", "Options\\Quick Add", "Gender", false},
    {"QACountryCode", "Options\\Quick Add", "Country Code", false},
    {"QAAreaCode", "Options\\Quick Add", "Area Code", true},
    {"QAPhone", "Options\\Quick Add", "Phone", true},
    {"QAExtn", "Options\\Quick Add", "Extn", true},
    {"QAAddr", "Options\\Quick Add", "Address", true},
    {"QACity", "Options\\Quick Add", "City", true},
    {"QAState", "Options\\Quick Add", "State", true},
    {"QAZip", "Options\\Quick Add", "Zip", true},
    {"QACountry", "Options\\Quick Add", "Country", false},
    {"QAEmail", "Options\\Quick Add", "Email", true},
    {"QAURL", "Options\\Quick Add", "URL", true},
    {"QAOppYes", "Options\\Quick Add", "Enter Opportunity", true},
    {"QADupName", "Options\\Quick Add", "Duplication Name", true},
    {"QADupGeneral", "Options\\Quick Add", "Duplication General Qualifier", true},
    {"QADupAddress", "Options\\Quick Add", "Duplication Address", true},
    {"QADupPhone", "Options\\Quick Add", "Duplication Phone", true},
    {"QADupEmail", "Options\\Quick Add", "Duplication Email", true},
};

const TQVRegOption *findOption(const char *aProperty)
{
  // The result points into the list, so Options() has to hand out one that outlives this call. A
  // property that is not listed gives null.
  for (const TQVRegOption &o : TQVRegRdr::Options())
    if (qstrcmp(o.Property, aProperty) == 0)
      return &o;
  return nullptr;
}

// A value other than the default, of the option's type.
QVariant changed(const QVariant &aDefault)
{
  if (aDefault.typeId() == QMetaType::Bool)
    return !aDefault.toBool();
  // 36 becomes 53, for example. An empty text default becomes "changed ", so that it differs from
  // its default too.
  if (aDefault.typeId() == QMetaType::Int)
    return aDefault.toInt() + 17;
  return QStringLiteral("changed %1").arg(aDefault.toString());
}

TEST_F(QVRegRdrTest, EveryOptionReadsItsDefaultFromAnEmptyProfileAndStoresUnderItsName)
{
  // Catches an option that was added on one side only; the loop below would not notice a surplus
  // one in Options().
  EXPECT_EQ(TQVRegRdr::Options().size(), std::size(kOptions));
  for (const OptionCase &c : kOptions) {
    SCOPED_TRACE(c.Property);
    const TQVRegOption *o = findOption(c.Property);
    ASSERT_NE(o, nullptr);
    // Compared as split paths, so it is the key names that count and not how the separators are
    // written.
    EXPECT_EQ(QVRegSplitPath(o->Key), QVRegSplitPath(c.Key));
    EXPECT_EQ(o->ValueName, c.ValueName);
    EXPECT_EQ(o->ReadOnly, c.ReadOnly);

    TQVRegRdr settings;
    const QVariant read = o->Get(settings);
    // Text and type are compared separately, because a bool true and the text "true" look the same
    // as text.
    EXPECT_EQ(read.toString(), c.Default.toString());
    EXPECT_EQ(read.typeId(), c.Default.typeId());
    // Reading writes nothing: no value, and no key where there was none.
    const TQVRegKey *k = key(c.Key);
    // The key may well exist by now: "Multi-Select Mode" is tried after "Extended View Visible"
    // has been written to the same Options\General. Only its own value has to be missing.
    EXPECT_TRUE(k == nullptr || k->Value(c.ValueName) == nullptr);

    // These options are not written through Set, so a raw value is planted to show that a stored
    // text wins over the default.
    if (c.ReadOnly) {
      store(c.Key, TQVRegValue::FromString(c.ValueName, "Stored"));
      EXPECT_EQ(o->Get(settings).toString(), "Stored");
      continue;
    }
    const QVariant other = changed(c.Default);
    o->Set(settings, other);
    EXPECT_EQ(o->Get(settings).toString(), other.toString());
    // Used without a null check, since Set must have created the key by now.
    const TQVRegValue *v = key(c.Key)->Value(c.ValueName);
    ASSERT_NE(v, nullptr);
    const bool isText = c.Default.typeId() != QMetaType::Bool && c.Default.typeId() != QMetaType::Int;
    EXPECT_EQ(v->Kind(), isText ? TQVRegType::String : TQVRegType::DWord);
  }
}

TEST_F(QVRegRdrTest, MistypedOptionValuesGiveTheDefault)
{
  TQVRegRdr settings;
  store("Options\\Quick Add", TQVRegValue::FromString("Salutaion", "FALSE"));
  store("Options\\Performance", TQVRegValue::FromString("SQL Query Timeout", "90"));
  store("Options\\Phone", TQVRegValue::FromDWord("Area Code Auto Tab", 5));
  // The text "FALSE" does not switch the option off, and the text "90" is not converted to a
  // number: a value of the wrong type counts as not stored.
  EXPECT_TRUE(settings.QASalutation());
  EXPECT_EQ(settings.SQLQueryTimeout(), 30);
  EXPECT_TRUE(settings.AreaCodeAutoTab());
  // A string option stored as a number is the platform's registry error.
  store("Options\\TAPI", TQVRegValue::FromDWord("TAPI Device", 1));
  EXPECT_THROW(settings.TAPIDevice(), ERegistryException);
}

TEST_F(QVRegRdrTest, TheConnectionWrapperTakesItsTimeOutFromTheSettings)
{
  EXPECT_EQ(QVQueryTimeoutSetting(), 30);
  // A temporary reader is enough, because the setting lives in the tree and not in the object that
  // wrote it.
  TQVRegRdr().SetSQLQueryTimeout(90);
  EXPECT_EQ(QVQueryTimeoutSetting(), 90);
  // Created after the change on purpose: the test shows what a new connection starts with and says
  // nothing about one that exists already.
  TQVADOConnection con;
  EXPECT_EQ(con.DBConStr()->TimeOut(), 90);
}

// ---------------------------------------------------------------------------
// Database list

TEST_F(QVRegRdrTest, ReadingAnUnknownEntryGivesEmptyTextAndWritesNothing)
{
  TQVRegRdr settings;
  EXPECT_EQ(settings.GetDBServer("Nowhere"), "");
  EXPECT_EQ(settings.GetDBPassword("Nowhere"), "");
  // A null key shows that asking for the server and the password did not create the entry.
  EXPECT_EQ(key("Paths\\DB Data\\Nowhere"), nullptr);
  EXPECT_TRUE(settings.DBList().isEmpty());
  EXPECT_EQ(key("Paths\\DB List"), nullptr);
}

TEST_F(QVRegRdrTest, RegisteringADatabaseWritesTheListEntryAndFiveValues)
{
  TQVRegRdr settings;
  // A name that is empty or only blanks is refused altogether: neither the list nor the data key
  // may come into being.
  settings.AddConnectedDb(" ", "SQLite", "/tmp/a.db", "", "", "A");
  settings.AddConnectedDb("", "SQLite", "/tmp/a.db", "", "", "A");
  EXPECT_TRUE(settings.DBList().isEmpty());
  EXPECT_EQ(key("Paths\\DB Data"), nullptr);

  settings.AddConnectedDb("Sales 2026", "PostgreSQL", "qvpg", "crm", "S3cret!", "sales");
  // Plants the unnamed default value of the list key. DBList() has to pass over it, or an empty
  // database name would turn up.
  store("Paths\\DB List", TQVRegValue::FromString("", "a default value"));
  EXPECT_EQ(settings.DBList(), QStringList{"Sales 2026"});
  // The entry is found although the case of its name differs.
  EXPECT_EQ(settings.GetDBProvider("sales 2026"), "PostgreSQL");
  EXPECT_EQ(settings.GetDBServer("Sales 2026"), "qvpg");
  EXPECT_EQ(settings.GetDBUserName("Sales 2026"), "crm");
  EXPECT_EQ(settings.GetDBName("Sales 2026"), "sales");
  EXPECT_EQ(settings.GetDBPassword("Sales 2026"), "S3cret!");
  EXPECT_EQ(key("Paths\\DB Data\\Sales 2026")->ValueNames(),
            (QStringList{"Provider", "Server", "User Name", "Password", "DBName"}));
  // Not in the clear, nor in the older readable form.
  const QString stored = key("Paths\\DB Data\\Sales 2026")->Value("Password")->AsText();
  EXPECT_FALSE(stored.contains("S3cret"));
  // The older form was plain Base64 of the password, so the decoded bytes must not show it either.
  EXPECT_FALSE(QByteArray::fromBase64(stored.toLatin1()).contains("S3cret"));

  // Registering again overwrites value by value.
  settings.AddConnectedDb("Sales 2026", "PostgreSQL", "qvpg2", "crm", "", "sales");
  EXPECT_EQ(settings.GetDBServer("Sales 2026"), "qvpg2");
  // An empty password replaces the earlier one; it does not mean "keep what is there".
  EXPECT_EQ(settings.GetDBPassword("Sales 2026"), "");
}

TEST_F(QVRegRdrTest, DatabaseNamesWithLineBreaksOrEdgeBlanksKeepTheSettingsFileWhole)
{
  // The settings file itself, as every program shares it.
  const QString file = fDir.filePath("HKEY_CURRENT_USER.reg");
  // From here on the settings go to a real file. A new hive on the same file stands for another
  // program starting up, as it has to parse what the one before wrote.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(file));
  // A line break inside a name and a blank at its end could break or shorten a line of a text
  // file. "Support" follows them to show that entries after the awkward ones survive.
  const QStringList names{"Sales\r\nDB", "Sales ", "Support"};
  {
    TQVRegRdr settings;
    for (const QString &name : names)
      settings.AddConnectedDb(name, "SQLite", "/tmp/" + name.trimmed() + ".db", "", "", "db");
  }
  // The next program reads the same list and can still write.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(file));
  TQVRegRdr settings;
  EXPECT_EQ(settings.DBList(), names);
  EXPECT_EQ(settings.GetDBServer("Sales\r\nDB"), "/tmp/Sales\r\nDB.db");
  // The name keeps its blank while the path was made from the trimmed name. "Sales" without the
  // blank is a different entry, and an unknown one.
  EXPECT_EQ(settings.GetDBServer("Sales "), "/tmp/Sales.db");
  EXPECT_EQ(settings.GetDBServer("Sales"), "");
  settings.AddConnectedDb("After", "SQLite", "/tmp/after.db", "", "", "db");
  // Opened a third time, so the list proves that the entry "After" reached the file and not just
  // the hive in memory.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(file));
  EXPECT_EQ(TQVRegRdr().DBList(), names + QStringList{"After"});
}

TEST_F(QVRegRdrTest, AnOlderPlainPasswordIsReadAndStoredProtectedAtOnce)
{
  const QString password = QString::fromUtf8("Caf\u00e9-42");
  // The older form: the ANSI bytes of the password in Base64, without protection. The accented
  // letter would come out wrong if the bytes were taken for UTF-8.
  store("Paths\\DB Data\\Old", TQVRegValue::FromString("Password", QString::fromLatin1(QVAnsi::ToAnsi(password).toBase64())));
  TQVRegRdr settings;
  // This read also writes: having recognised the older form, it puts the protected one in its
  // place, which the next lines look at.
  EXPECT_EQ(settings.GetDBPassword("Old"), password);
  const QString now = key("Paths\\DB Data\\Old")->Value("Password")->AsText();
  EXPECT_NE(now, QString::fromLatin1(QVAnsi::ToAnsi(password).toBase64()));
  EXPECT_TRUE(QVDataProtection::Current()->IsProtectedForm(QByteArray::fromBase64(now.toLatin1())));
  // The second read takes the protected value, so both paths have to give the same password.
  EXPECT_EQ(settings.GetDBPassword("Old"), password);
}

TEST_F(QVRegRdrTest, APasswordProtectedWithAnotherKeyReadsEmptyAndStaysAsItWas)
{
  // A second protection with its own key file makes a value that has the protected form but that
  // the current key cannot open.
  TQVUserKeyProtection other(fDir.filePath("someone-else.key"));
  QByteArray sealed;
  QString error;
  ASSERT_TRUE(other.Protect("theirs", sealed, error));
  const QString stored = QString::fromLatin1(sealed.toBase64());
  store("Paths\\DB Data\\Theirs", TQVRegValue::FromString("Password", stored));
  TQVRegRdr settings;
  EXPECT_EQ(settings.GetDBPassword("Theirs"), "");
  // Converting it like an older plain password would destroy it for the one who holds the right
  // key, so a failed read must not write.
  EXPECT_EQ(key("Paths\\DB Data\\Theirs")->Value("Password")->AsText(), stored);
}

TEST_F(QVRegRdrTest, APasswordThatCannotBeProtectedIsNeverStored)
{
  // Overwrites the key file with something that is no key, so that protecting a password fails.
  QFile damaged(fDir.filePath("protect.key"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a key");
  damaged.close();
  TQVRegRdr settings;
  EXPECT_THROW(settings.SetDBPassword("Sales", "S3cret!"), ERegistryException);
  const TQVRegKey *k = key("Paths\\DB Data\\Sales");
  // The key may have been created before the failure; what counts is that it holds no password,
  // neither plain nor half made.
  EXPECT_TRUE(!k || !k->Value("Password"));
}

TEST_F(QVRegRdrTest, ForgettingADatabaseRemovesItsDataAndKeepsItsOtherSettings)
{
  // Bookmarks, property lists and the other settings below are filed under this name, so it has to
  // be set before they are written.
  QVRecords().CurrentDBName = "Sales";
  TQVRegRdr settings;
  settings.AddConnectedDb("Sales", "SQLite", "/tmp/s.db", "", "", "s");
  settings.AddConnectedDb("Support", "SQLite", "/tmp/t.db", "", "", "t");
  settings.AddBookMarks("Smith, Anna", 17);
  settings.SetReOpenContacts({"17", "23"});
  settings.SetEVContactProperties({"Region"});
  settings.SetMSGDefaultGF(4);
  settings.SetSecurityQAGroup(2);
  // These keys are not written through a method of the reader here, so they are planted directly
  // to see that forgetting reaches them too.
  store("Options\\Forms\\frmGwAddrBookSync\\Sales", TQVRegValue::FromDWord("Book", 1));
  store("Options\\Sync\\Sales", TQVRegValue::FromDWord("Folder", 1));
  store("Options\\General\\Current Open Contacts", TQVRegValue::FromString("Currently Opened Contacts Support", "5"));

  settings.RemoveDBFromReg("Sales");
  EXPECT_EQ(settings.DBList(), QStringList{"Support"});
  EXPECT_EQ(key("Paths\\DB Data\\Sales"), nullptr);
  EXPECT_NE(key("Paths\\DB Data\\Support"), nullptr);
  EXPECT_EQ(key("Bookmarks\\Sales"), nullptr);
  EXPECT_EQ(key("Options\\Extended View\\Sales"), nullptr);
  EXPECT_EQ(key("Options\\Forms\\frmGwAddrBookSync\\Sales"), nullptr);
  EXPECT_EQ(key("Options\\Sync\\Sales"), nullptr);
  // This key is shared, with one value for each database. Only the value of "Sales" may go;
  // deleting the key would take the list of "Support" with it.
  EXPECT_EQ(key("Options\\General\\Current Open Contacts")->ValueNames(),
            QStringList{"Currently Opened Contacts Support"});
  // Not everything goes: the key of the database below Options\General and its security group
  // stay, so reading them under the same name still gives 4 and 2.
  ASSERT_NE(key("Options\\General\\Sales"), nullptr);
  EXPECT_EQ(settings.MSGDefaultGF(), 4);
  EXPECT_EQ(settings.SecurityQAGroup(), 2);
}

TEST_F(QVRegRdrTest, ForgettingANameThatIsNoKeyNeverRemovesTheKeysAboveIt)
{
  TQVRegRdr settings;
  settings.AddConnectedDb("Sales", "SQLite", "/tmp/s.db", "", "", "s");
  QVRecords().CurrentDBName = "Sales";
  settings.AddBookMarks("Smith, Anna", 17);
  // Put behind "Paths\DB Data", a name made of separators names no key below it, so the path could
  // mean the parent itself, and removing that would delete the data of all databases.
  for (const char *name : {"\\", "\\Software", "\\\\"}) {
    SCOPED_TRACE(name);
    settings.RemoveDBFromReg(name);
    EXPECT_EQ(settings.DBList(), QStringList{"Sales"});
    EXPECT_NE(key("Paths\\DB Data\\Sales"), nullptr);
    EXPECT_NE(key("Bookmarks\\Sales"), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Per-database settings

TEST_F(QVRegRdrTest, TheSecurityPromptCannotBeSwitchedOffWhileNoGroupIsRemembered)
{
  QVRecords().CurrentDBName = "Sales";
  TQVRegRdr settings;
  // Switching the prompt off needs a remembered group to use instead. None is stored yet, so the
  // call has no effect and the prompt stays on.
  settings.SetSecurityQAShowAgain(false);
  settings.SetSecurityEIShowAgain(false);
  EXPECT_TRUE(settings.SecurityQAShowAgain());
  EXPECT_TRUE(settings.SecurityEIShowAgain());
  // The key is there although the value is not; the line relies on that, as it uses the key
  // without a null check.
  EXPECT_EQ(key("Options\\Security\\Sales")->Value("SecrQAShowAgain"), nullptr);

  // -1 is also what an unset group reads as, so storing it counts as having none.
  settings.SetSecurityQAGroup(-1);
  settings.SetSecurityQAShowAgain(false);
  EXPECT_TRUE(settings.SecurityQAShowAgain());

  settings.SetSecurityQAGroup(7);
  settings.SetSecurityQAShowAgain(false);
  EXPECT_FALSE(settings.SecurityQAShowAgain());
  // The QA and EI prompts are separate: the group and the switch set for one leave the other on.
  EXPECT_TRUE(settings.SecurityEIShowAgain());
  settings.SetSecurityQAShowAgain(true);
  EXPECT_TRUE(settings.SecurityQAShowAgain());
  // Kept per database.
  QVRecords().CurrentDBName = "Support";
  EXPECT_EQ(settings.SecurityQAGroup(), -1);
}

TEST_F(QVRegRdrTest, ContactsToReopenAreKeptAsCommaTextPerDatabase)
{
  QVRecords().CurrentDBName = "Sales";
  TQVRegRdr settings;
  EXPECT_TRUE(settings.ReOpenContacts().isEmpty());
  // Chosen for the quoting: an item with a blank, one with a quotation mark and an empty one at
  // the end.
  const QStringList keys{"17", "23", "a b", "q\"t", ""};
  settings.SetReOpenContacts(keys);
  // Items with a blank or a quotation mark are put in quotes and inner quotes are doubled, so q"t
  // becomes "q""t". The final comma stands for the empty last item; without it five items would
  // come back as four.
  EXPECT_EQ(key("Options\\General\\Current Open Contacts")->Value("Currently Opened Contacts Sales")->AsText(),
            "17,23,\"a b\",\"q\"\"t\",");
  EXPECT_EQ(settings.ReOpenContacts(), keys);
  // Another database without a list leaves the reader's list as it was.
  QVRecords().CurrentDBName = "Support";
  EXPECT_EQ(settings.ReOpenContacts(), keys);
  settings.SetReOpenContacts({});
  // An explicitly empty list reads as empty, unlike a missing one, which left the earlier keys
  // standing above.
  EXPECT_TRUE(settings.ReOpenContacts().isEmpty());
}

TEST_F(QVRegRdrTest, PropertyNameListsReplaceTheirWholeSet)
{
  QVRecords().CurrentDBName = "Sales";
  TQVRegRdr settings;
  settings.SetQAPersonProperties({"Birthday", "Region"});
  // The second call has to remove "Birthday" and "Region"; if it only added its name, three would
  // come back.
  settings.SetQAPersonProperties({"Account No."});
  EXPECT_EQ(settings.QAPersonProperties(), QStringList{"Account No."});
  settings.SetEVOppProperties({"Stage", "Value"});
  EXPECT_EQ(settings.EVOppProperties(), (QStringList{"Stage", "Value"}));
  // Contact and opportunity lists are kept apart, as are person and company ones, so those that
  // were not set stay empty.
  EXPECT_TRUE(settings.EVContactProperties().isEmpty());
  EXPECT_TRUE(settings.QACompanyProperties().isEmpty());
  ASSERT_NE(key("Options\\Quick Add\\Sales\\Person"), nullptr);
  ASSERT_NE(key("Options\\Extended View\\Sales\\Opportunity"), nullptr);
}

TEST_F(QVRegRdrTest, BookmarksAndTheDirectoryDN)
{
  QVRecords().CurrentDBName = "Sales";
  TQVRegRdr settings;
  EXPECT_TRUE(settings.AddBookMarks("Smith, Anna", 17));
  EXPECT_TRUE(settings.AddBookMarks("Vezmund Ltd", 23));
  // The contact's number identifies the bookmark: adding 17 again changes its text and keeps its
  // place, so there are still two entries.
  EXPECT_TRUE(settings.AddBookMarks("Smith-Jones, Anna", 17));
  const TDblStrList &marks = settings.BookMarks();
  EXPECT_EQ(marks.L1, (QStringList{"17", "23"}));
  EXPECT_EQ(marks.L2, (QStringList{"Smith-Jones, Anna", "Vezmund Ltd"}));
  settings.RemoveBookMarks(17);
  // Asks the reader again after the removal and does not rely on the reference taken before it.
  EXPECT_EQ(settings.BookMarks().L1, QStringList{"23"});

  // The directory name is filed under the database given here, in LDAP\Sales. Before anything is
  // stored it reads as empty text.
  settings.SetRegDBName("Sales");
  EXPECT_EQ(settings.LDAPDN(), "");
  settings.SetLDAPDN("cn=anna,o=vezmund");
  EXPECT_EQ(key("LDAP\\Sales")->Value("LDAP Distinguished Name")->AsText(), "cn=anna,o=vezmund");
}

// ---------------------------------------------------------------------------
// Lists with built-in defaults

QString joined(const TDblStrList &aList)
{
  QStringList out;
  // The two linked lists are numbered from 1 and their items from 0; each pair becomes
  // "name=flag", such as "Comments=0".
  for (int i = 0; i < aList.Count(); ++i)
    out << aList.GetItem(1, i) + "=" + aList.GetItem(2, i);
  return out.join(", ");
}

TEST_F(QVRegRdrTest, ListsFallBackToTheirBuiltInDefaults)
{
  TQVRegRdr settings;
  EXPECT_EQ(joined(settings.CDPersSavedInfoTab()),
            "Name=1, Phone & Address=1, Properties=1, History=1, Events=1, Opportunity=1, Groups=1, Comments=0");
  EXPECT_EQ(joined(settings.CDCompSavedInfoTab()), "Name=1, Phone & Address=1, Properties=1, History=1, Events=1, "
                                                   "Opportunity=1, Members=1, Groups=1, Comments=0");
  EXPECT_EQ(joined(settings.CDMemberNameFields()), "Salutation=0, First Name=0, Middle Name=0, Last Name=0, "
                                                   "Generational Qualifier=0, Display Name=2, Gender=0");
  EXPECT_EQ(joined(settings.EVContactInfo()), "Phone=1, Address=1, Properties=1");
  EXPECT_EQ(joined(settings.EVOppInfo()), "Opportunity Details=1, Opportunity Properties=1, "
                                          "Opportunity Owner Phone=0, Opportunity Owner Address=0, "
                                          "Opportunity History=1");
  QStringList descs;
  TQVRegRdr::GetCAEDefaultAddrDescsDefault(descs);
  EXPECT_EQ(descs, (QStringList{"Office", "Mailing", "Previous", "Home"}));
  // Reuses the list that still holds the address names, so the expected four entries also show
  // that the call replaces its content.
  TQVRegRdr::GetCAEDefaultPhoneDescsDefault(descs);
  EXPECT_EQ(descs, (QStringList{"Office", "Cell", "Fax", "Home"}));
}

TEST_F(QVRegRdrTest, StoredListsAreReadAsOrderAndVisibleLines)
{
  TQVRegRdr settings;
  TDblStrList tabs;
  tabs.Add("History", "1");
  tabs.Add("Name", "1");
  // Stored like the other tabs but left out when read, so four pairs go in and three come back,
  // still in the stored order.
  tabs.Add("Sub Companies", "1");
  tabs.Add("Comments", "0");
  settings.SetCDCompSavedInfoTab(tabs);
  // Names and flags are stored as two separate texts with one item per line, so a pair is held
  // together only by its position.
  EXPECT_EQ(key("Options\\Contact Display")->Value("CD Company Info Tab Order")->AsText(),
            "History\r\nName\r\nSub Companies\r\nComments\r\n");
  EXPECT_EQ(joined(settings.CDCompSavedInfoTab()), "History=1, Name=1, Comments=0");

  // Either list empty: the company tabs fall back; the name fields only
  // when no pair is left.
  store("Options\\Contact Display", TQVRegValue::FromString("CD Company Info Tab Visible", ""));
  EXPECT_EQ(settings.CDCompSavedInfoTab().Count(), 9);
  // Two names are stored without any flags, so the pairs come back with an empty second part
  // instead of the seven defaults.
  store("Options\\Contact Display", TQVRegValue::FromString("CD Name Fields Order", "Display Name\r\nGender"));
  EXPECT_EQ(joined(settings.CDMemberNameFields()), "Display Name=, Gender=");
  // Only "Sub Companies" stored: nothing left, the default comes back.
  store("Options\\Contact Display", TQVRegValue::FromString("CD Company Info Tab Order", "Sub Companies"));
  store("Options\\Contact Display", TQVRegValue::FromString("CD Company Info Tab Visible", "1"));
  // The one stored pair is dropped on reading, which leaves none, so all nine default tabs return
  // and the display is not left without tabs.
  EXPECT_EQ(settings.CDCompSavedInfoTab().Count(), 9);
}

// ---------------------------------------------------------------------------
// Merge documents

TEST_F(QVRegRdrTest, MergeDocumentsStartWithTheExamplesBesideTheProgram)
{
  const QString examples = fDir.filePath("MergeUtilExamples");
  // The folder is a static setting, shared by every reader in the process, and is therefore
  // cleared again at the end of the test.
  TQVRegRdr::SetMergeUtilExamplesFolder(examples);
  TQVRegRdr settings;
  EXPECT_EQ(settings.DMUDocs().Count(), 0); // no folder
  QDir().mkpath(examples);
  // Finding nothing must not settle the matter: the same reader has to look again once files are
  // there, as the next steps require.
  EXPECT_EQ(settings.DMUDocs().Count(), 0); // an empty folder
  for (const char *name : {"Letter.odt", "Fax.docx"}) {
    QFile f(examples + "/" + name);
    // Opening for writing creates the file; its content does not matter, as only names and paths
    // are listed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QDir().mkpath(examples + "/Labels");
  const TDblStrList &docs = settings.DMUDocs();
  // Sorted by name, with the subfolder listed among the files. The second list holds the full
  // paths at the same positions, so index 2 belongs to "Letter.odt".
  EXPECT_EQ(docs.L1, (QStringList{"Fax.docx", "Labels", "Letter.odt"}));
  EXPECT_EQ(docs.L2.value(2), examples + "/Letter.odt");

  // Documents are known by file name alone. "Letter.odt" exists already, so the one from another
  // folder is refused and the first path stays.
  EXPECT_FALSE(settings.AddMergUtilDoc("/home/anna/Letter.odt"));
  EXPECT_EQ(settings.DMUDocs().LinkedItem("Letter.odt"), examples + "/Letter.odt");
  EXPECT_TRUE(settings.AddMergUtilDoc("/home/anna/Offer.odt"));
  // Removal also goes by file name: the folder given here does not exist in the list, yet
  // "Fax.docx" is taken out.
  settings.RemoveMergeUtilDoc("/anywhere/Fax.docx");
  EXPECT_EQ(settings.DMUDocs().L1, (QStringList{"Labels", "Letter.odt", "Offer.odt"}));
  TQVRegRdr::SetMergeUtilExamplesFolder(QString());
}

} // namespace
