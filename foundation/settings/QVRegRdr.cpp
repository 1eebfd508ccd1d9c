/*
 * Reads and writes the user's settings by composing a key path below the product key, opening it
 * on the inherited registry object and then working on values in the open key. That open key is
 * the one piece of state the methods share, so an accessor opens its own key before it touches a
 * value, and a call to another accessor moves it. The database list, connection data and scalar
 * options are read through openRead; the other settings use openAbs even for reading. Passwords
 * pass through protection and Base64 on the way. List properties refill a member and return a
 * reference to it, and the scalar accessors are generated from the header's catalogue.
 */
#include "QVRegRdr.h"

#include "File_IO.h"
#include "QVAnsi.h"
#include "QVDataProtection.h"
#include "QVSettingsNames.h"
#include "Records.h"
#include "internal/QVBase64_p.h"
#include "internal/QVCommaText_p.h"

#include <QCoreApplication>

namespace {

// One folder shared by all readers of the process, created on first use. Empty means that no
// override is set, which is how MergeUtilExamplesFolder decides.
QString &examplesFolderOverride()
{
  static QString folder;
  return folder;
}

// The file-name part of a path written with either separator; a trailing
// separator (a folder) is not part of the name.
QString fileNamePart(QString aPath)
{
  // Trailing separators go first, since otherwise the cut would fall behind the last one and give
  // an empty name. A path made of separators alone ends up empty, which AddMergUtilDoc and
  // RemoveMergeUtilDoc both check for.
  while (aPath.endsWith(u'/') || aPath.endsWith(u'\\'))
    aPath.chop(1);
  // The later of the two separators wins, so mixed paths work: in "a\b/c.doc" they stand at 1 and
  // 3, and the name starts at 4. Without a separator both searches give -1 and the whole text from
  // 0 is the name.
  const qsizetype cut = std::max(aPath.lastIndexOf(u'/'), aPath.lastIndexOf(u'\\'));
  return aPath.mid(cut + 1);
}

// A name given by a user (a database entry, a contact key) used as one
// level below a key: it never climbs to the root however it begins.
QString below(const QString &aKey, const QString &aName)
{
  // The separator is added even when the name begins with one itself, so the result still starts
  // with aKey.
  return aKey + QLatin1Char('\\') + aName;
}

// True when the name splits into no path parts. Appending such a name with below() would address
// the parent key itself, which matters to RemoveDBFromReg before it deletes.
bool namesNoKey(const QString &aName)
{
  return QVRegSplitPath(aName).isEmpty();
}

// Replaces the list with built-in pairs: the name goes to the first list and its code to the
// second, at the same index. The texts are converted as Latin-1, so the literals passed in must
// stay within that range.
void fill(TDblStrList &aList, std::initializer_list<std::pair<const char *, const char *>> aItems)
{
  aList.Clear();
  for (const auto &[name, code] : aItems)
    aList.Add(QString::fromLatin1(name), QString::fromLatin1(code));
}

} // namespace

TQVRegRdr::TQVRegRdr() = default;

TQVRegRdr::~TQVRegRdr() = default;

// Opens a key below the product key and makes it when missing. Writers need this, and the readers
// that use it may therefore create an empty key. Values read or written afterwards belong to this
// key until another one is opened.
void TQVRegRdr::openAbs(const QString &aKey)
{
  OpenKey(QVRegKey::Root + QLatin1Char('\\') + aKey, true);
}

void TQVRegRdr::openRead(const QString &aKey)
{
  OpenKey(QVRegKey::Root + QLatin1Char('\\') + aKey, false);
}

// The database name is looked up on each call, so after a change of CurrentDBName the same
// property reads and writes the settings of the new database.
QString TQVRegRdr::perDBKey(const QString &aKey) const
{
  return below(aKey, QVRecords().CurrentDBName);
}

// The connection data of an entry has a key of its own below DBData, while the entry's name is
// listed as a value name in DBList. Registering or removing a database has to touch both places.
QString TQVRegRdr::dbDataKey(const QString &aEntry) const
{
  return below(QVRegKey::DBData, aEntry);
}

// ---------------------------------------------------------------------------
// Database list

const QStringList &TQVRegRdr::DBList()
{
  openRead(QVRegKey::DBList);
  GetValueNames(fDBList);
  // The names of the entries are the value names of the key. An empty value name is no usable
  // entry and is dropped; removeAll with a null QString matches empty strings too.
  fDBList.removeAll(QString());
  return fDBList;
}

// A missing value and an empty one both read as an empty string, so callers cannot tell them
// apart. Only GetDBPassword goes further and decodes the text, by way of readSecret.
QString TQVRegRdr::readDBValue(const QString &aEntry, const QString &aName)
{
  openRead(dbDataKey(aEntry));
  return ReadStringDef(aName, QString());
}

// Makes the entry's key when needed but does not add the entry to DBList; AddConnectedDb does
// that.
void TQVRegRdr::writeDBValue(const QString &aEntry, const QString &aName, const QString &aValue)
{
  openAbs(dbDataKey(aEntry));
  WriteString(aName, aValue);
}

QString TQVRegRdr::GetDBProvider(const QString &aEntry)
{
  return readDBValue(aEntry, QVRegValue::Provider);
}

QString TQVRegRdr::GetDBServer(const QString &aEntry)
{
  return readDBValue(aEntry, QVRegValue::Server);
}

QString TQVRegRdr::GetDBUserName(const QString &aEntry)
{
  return readDBValue(aEntry, QVRegValue::UserName);
}

QString TQVRegRdr::GetDBName(const QString &aEntry)
{
  return readDBValue(aEntry, QVRegValue::DBName);
}

void TQVRegRdr::SetDBProvider(const QString &aEntry, const QString &aValue)
{
  writeDBValue(aEntry, QVRegValue::Provider, aValue);
}

void TQVRegRdr::SetDBServer(const QString &aEntry, const QString &aValue)
{
  writeDBValue(aEntry, QVRegValue::Server, aValue);
}

void TQVRegRdr::SetDBUserName(const QString &aEntry, const QString &aValue)
{
  writeDBValue(aEntry, QVRegValue::UserName, aValue);
}

void TQVRegRdr::SetDBName(const QString &aEntry, const QString &aValue)
{
  writeDBValue(aEntry, QVRegValue::DBName, aValue);
}

QString TQVRegRdr::GetDBPassword(const QString &aEntry)
{
  return readSecret(aEntry, QVRegValue::Password);
}

// Works out from the stored bytes which form a password is in. An empty value gives an empty
// password, protected bytes are unprotected and read as UTF-8, and anything else is taken as the
// older form, read as ANSI text. In that older form "c2VjcmV0" decodes to "secret", which is
// returned and also written back protected, so this read can change the store.
QString TQVRegRdr::readSecret(const QString &aEntry, const QString &aName)
{
  const QString stored = readDBValue(aEntry, aName);
  if (stored.isEmpty())
    return {};
  // The protection works on bytes and the store keeps text, so Base64 is undone first; only the
  // decoded bytes show whether they carry the protected form.
  const QByteArray bytes = QVBase64::Decode(stored);
  const auto protection = QVDataProtection::Current();
  if (protection->IsProtectedForm(bytes)) {
    QByteArray plain;
    // Protected for another user or with a lost key: the user gives the
    // password again; the stored value is left for the rightful user.
    if (!protection->Unprotect(bytes, plain))
      return {};
    return QString::fromUtf8(plain);
  }
  // The older form keeps the password as plain Base64 text: store it
  // protected now, so it stays in the clear no longer than this read.
  const QString plain = QVAnsi::FromAnsi(bytes);
  try {
    writeSecret(aEntry, aName, plain);
  } catch (const ERegistryException &) {
    // The password is still usable; the next read tries again.
  }
  return plain;
}

void TQVRegRdr::SetDBPassword(const QString &aEntry, const QString &aValue)
{
  writeSecret(aEntry, QVRegValue::Password, aValue);
}

// Turns the text into UTF-8 bytes, protects them and stores the result as Base64, the reverse of
// readSecret's protected branch. The value is written only after protection succeeded, so a
// failure leaves the previously stored password untouched.
void TQVRegRdr::writeSecret(const QString &aEntry, const QString &aName, const QString &aValue)
{
  // An empty password is stored as empty text and not protected. readSecret returns early for it,
  // and clearing a password works even where protection is unavailable.
  if (aValue.isEmpty()) {
    writeDBValue(aEntry, aName, QString());
    return;
  }
  QByteArray sealed;
  QString error;
  if (!QVDataProtection::Current()->Protect(aValue.toUtf8(), sealed, error))
    throw ERegistryException(QStringLiteral("The password of \"%1\" cannot be stored: %2").arg(aEntry, error));
  writeDBValue(aEntry, aName, QVBase64::Encode(sealed));
}

// Lists the entry and then stores its connection data. An empty name or a single space is ignored
// without an error. Storing the password can raise ERegistryException, so callers have to expect
// it here as well.
void TQVRegRdr::AddConnectedDb(const QString &aRegDbName, const QString &aProvider, const QString &aServer,
                               const QString &aUserName, const QString &aPassword, const QString &aDbName)
{
  openAbs(QVRegKey::DBList);
  if (aRegDbName.isEmpty() || aRegDbName == QLatin1String(" "))
    return;
  // The name is the information and the data stays empty. This has to come before the setters
  // below, because each of them opens the entry's own key and DBList is then no longer the open
  // one.
  WriteString(aRegDbName, QString());
  SetDBProvider(aRegDbName, aProvider);
  SetDBServer(aRegDbName, aServer);
  SetDBUserName(aRegDbName, aUserName);
  SetDBPassword(aRegDbName, aPassword);
  SetDBName(aRegDbName, aDbName);
}

// Removes the entry from the list together with its connection data, bookmarks, reopen list and
// the view, form and sync keys named below. An empty name is ignored, since it would address the
// parent keys.
void TQVRegRdr::RemoveDBFromReg(const QString &aDBName)
{
  if (aDBName.isEmpty())
    return;
  const QString root = QVRegKey::Root + QLatin1Char('\\');
  // A name that names no key of its own must not take its parent along.
  const bool hasKey = !namesNoKey(aDBName);
  // DeleteKey gets the full path from the product key, while the parent is opened beforehand and
  // closed again, so no key stays open between the steps. A name without a key of its own skips
  // only the deletion.
  const auto removeSubKey = [&](const QString &aKey) {
    openAbs(aKey);
    if (hasKey)
      DeleteKey(root + below(aKey, aDBName));
    CloseKey();
  };
  // For data kept as one value per database in a shared key: only that value goes, and those of
  // the other databases stay.
  const auto removeValue = [&](const QString &aKey, const QString &aName) {
    openAbs(aKey);
    DeleteValue(aName);
    CloseKey();
  };
  removeSubKey(QVRegKey::Bookmarks);
  removeSubKey(QVRegKey::OptionsExtendedView);
  removeSubKey(below(QVRegKey::OptionsForms, QVRegKey::frmGwAddrBookSync));
  // The reopen list is a value whose name ends in the database name, not a subkey, so it must be
  // built with the same prefix that SetReOpenContacts uses.
  removeValue(QVRegKey::CurrentOpenContacts, QVRegValue::CurrentlyOpenedContactsPrefix + aDBName);
  removeSubKey(QVRegKey::OptionsSync);
  removeValue(QVRegKey::DBList, aDBName);
  removeSubKey(QVRegKey::DBData);
}

// Kept once for the whole program under Paths, not per database; empty when nothing was stored.
QString TQVRegRdr::LastConnectedDb()
{
  openAbs(QVRegKey::Paths);
  return ReadStringDef(QVRegValue::LastConnectedDatabase, QString());
}

void TQVRegRdr::SetLastConnectedDb(const QString &aValue)
{
  openAbs(QVRegKey::Paths);
  WriteString(QVRegValue::LastConnectedDatabase, aValue);
}

QString TQVRegRdr::LocalConnection()
{
  openAbs(QVRegKey::Paths);
  return ReadStringDef(QVRegValue::LocalConnection, QString());
}

// ---------------------------------------------------------------------------
// Per database

int TQVRegRdr::MSGDefaultGF()
{
  openAbs(perDBKey(QVRegKey::OptionsGeneral));
  return ReadIntegerDef(QVRegValue::MSGDefaultGF, -1);
}

void TQVRegRdr::SetMSGDefaultGF(int aValue)
{
  openAbs(perDBKey(QVRegKey::OptionsGeneral));
  WriteInteger(QVRegValue::MSGDefaultGF, aValue);
}

TDefaultGFMode TQVRegRdr::MSGDefaultGFMode()
{
  openAbs(perDBKey(QVRegKey::OptionsGeneral));
  const int mode = ReadIntegerDef(QVRegValue::MSGDefaultGFMode, dgfmNone);
  // The stored number is checked before the cast, so callers only ever see a declared mode: 2
  // gives dgfmFilter, while 7 gives dgfmNone. A new enumerator has to be added to this test or it
  // will read back as none.
  return mode == dgfmGroup || mode == dgfmFilter ? TDefaultGFMode(mode) : dgfmNone;
}

void TQVRegRdr::SetMSGDefaultGFMode(TDefaultGFMode aValue)
{
  openAbs(perDBKey(QVRegKey::OptionsGeneral));
  WriteInteger(QVRegValue::MSGDefaultGFMode, int(aValue));
}

int TQVRegRdr::SecurityQAGroup()
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  return ReadIntegerDef(QVRegValue::SecrQAGroup, -1);
}

void TQVRegRdr::SetSecurityQAGroup(int aValue)
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  WriteInteger(QVRegValue::SecrQAGroup, aValue);
}

int TQVRegRdr::SecurityEIGroup()
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  return ReadIntegerDef(QVRegValue::SecrEIGroup, -1);
}

void TQVRegRdr::SetSecurityEIGroup(int aValue)
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  WriteInteger(QVRegValue::SecrEIGroup, aValue);
}

bool TQVRegRdr::SecurityQAShowAgain()
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  return ReadBoolDef(QVRegValue::SecrQAShowAgain, true);
}

bool TQVRegRdr::SecurityEIShowAgain()
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  return ReadBoolDef(QVRegValue::SecrEIShowAgain, true);
}

// Shared by both security prompts. The key is opened first because the check of the group and the
// write both work on it. True is always stored; with no group stored the read gives -1 and a
// request for false is dropped without a message.
void TQVRegRdr::setShowAgain(const QString &aShowName, const QString &aGroupName, bool aValue)
{
  openAbs(perDBKey(QVRegKey::OptionsSecurity));
  // The prompt cannot be switched off while no group is remembered.
  if (aValue || ReadIntegerDef(aGroupName, -1) != -1)
    WriteBool(aShowName, aValue);
}

void TQVRegRdr::SetSecurityQAShowAgain(bool aValue)
{
  setShowAgain(QVRegValue::SecrQAShowAgain, QVRegValue::SecrQAGroup, aValue);
}

void TQVRegRdr::SetSecurityEIShowAgain(bool aValue)
{
  setShowAgain(QVRegValue::SecrEIShowAgain, QVRegValue::SecrEIGroup, aValue);
}

const QStringList &TQVRegRdr::ReOpenContacts()
{
  openAbs(QVRegKey::CurrentOpenContacts);
  // All databases share this key, so the database name is part of the value name. The list itself
  // is packed into one comma-separated text, which SetReOpenContacts writes with the matching
  // Join.
  const QString name = QVRegValue::CurrentlyOpenedContactsPrefix + QVRecords().CurrentDBName;
  if (ValueExists(name))
    fReOpenContacts = QVCommaText::Split(ReadString(name));
  return fReOpenContacts;
}

void TQVRegRdr::SetReOpenContacts(const QStringList &aValue)
{
  openAbs(QVRegKey::CurrentOpenContacts);
  WriteString(QVRegValue::CurrentlyOpenedContactsPrefix + QVRecords().CurrentDBName, QVCommaText::Join(aValue));
}

// For lists whose items are the value names of a key; the data of the values is not looked at. The
// caller passes the member to fill, and the returned reference is to that same member.
const QStringList &TQVRegRdr::readValueNames(QStringList &aList, const QString &aKey)
{
  openAbs(aKey);
  GetValueNames(aList);
  return aList;
}

// Replaces the whole list by deleting the subkey and making it again. Writing into the existing
// key could leave names that are no longer in aValue, and readValueNames would return them as
// items.
void TQVRegRdr::writeValueNamesKey(const QString &aParent, const QString &aSubKey, const QStringList &aValue)
{
  openAbs(aParent);
  const QString sub = QVRegKey::Root + QLatin1Char('\\') + below(aParent, aSubKey);
  if (KeyExists(sub))
    DeleteKey(sub);
  CloseKey();
  // Opening makes the subkey anew after the deletion. With an empty aValue it remains as a key
  // without names, which reads back as an empty list.
  openAbs(below(aParent, aSubKey));
  WriteValueNames(&aValue);
}

const QStringList &TQVRegRdr::EVContactProperties()
{
  return readValueNames(fEVContactProperties, below(perDBKey(QVRegKey::OptionsExtendedView), QVRegKey::Person));
}

void TQVRegRdr::SetEVContactProperties(const QStringList &aValue)
{
  writeValueNamesKey(perDBKey(QVRegKey::OptionsExtendedView), QVRegKey::Person, aValue);
}

const QStringList &TQVRegRdr::EVOppProperties()
{
  return readValueNames(fEVOppProperties, below(perDBKey(QVRegKey::OptionsExtendedView), QVRegKey::Opportunity));
}

void TQVRegRdr::SetEVOppProperties(const QStringList &aValue)
{
  writeValueNamesKey(perDBKey(QVRegKey::OptionsExtendedView), QVRegKey::Opportunity, aValue);
}

const QStringList &TQVRegRdr::QAPersonProperties()
{
  return readValueNames(fQAPersonProperties, below(perDBKey(QVRegKey::OptionsQuickAdd), QVRegKey::Person));
}

void TQVRegRdr::SetQAPersonProperties(const QStringList &aValue)
{
  writeValueNamesKey(perDBKey(QVRegKey::OptionsQuickAdd), QVRegKey::Person, aValue);
}

const QStringList &TQVRegRdr::QACompanyProperties()
{
  return readValueNames(fQACompanyProperties, below(perDBKey(QVRegKey::OptionsQuickAdd), QVRegKey::Organization));
}

void TQVRegRdr::SetQACompanyProperties(const QStringList &aValue)
{
  writeValueNamesKey(perDBKey(QVRegKey::OptionsQuickAdd), QVRegKey::Organization, aValue);
}

// A bookmark is one value whose name is the contact key in decimal and whose data is the display
// name. The member is cleared first because the writing side uses it too.
const TDblStrList &TQVRegRdr::BookMarks()
{
  fBookMarks.Clear();
  openAbs(perDBKey(QVRegKey::Bookmarks));
  ReadDblStrList(&fBookMarks);
  return fBookMarks;
}

bool TQVRegRdr::AddBookMarks(const QString &aDisplayName, int aNA_Key)
{
  fBookMarks.Clear();
  // fBookMarks serves as a one-item buffer here: key 42 is written as the pair "42" and the
  // display name. A reference obtained from BookMarks() therefore shows just this pair until
  // BookMarks() is called again.
  fBookMarks.Add(QString::number(aNA_Key), aDisplayName);
  openAbs(perDBKey(QVRegKey::Bookmarks));
  WriteDblStrList(&fBookMarks);
  return true;
}

void TQVRegRdr::RemoveBookMarks(int aNA_Key)
{
  openAbs(perDBKey(QVRegKey::Bookmarks));
  // The name must be formed exactly as in AddBookMarks, as plain decimal text, to hit the same
  // value.
  DeleteValue(QString::number(aNA_Key));
}

// The subkey comes from fRegDBName and not from CurrentDBName, so SetRegDBName must have been
// called for the wanted entry before this or SetLDAPDN.
QString TQVRegRdr::LDAPDN()
{
  openAbs(below(QVRegKey::LDAP, fRegDBName));
  return ReadStringDef(QVRegValue::LDAPDistinguishedName, QString());
}

void TQVRegRdr::SetLDAPDN(const QString &aValue)
{
  openAbs(below(QVRegKey::LDAP, fRegDBName));
  WriteString(QVRegValue::LDAPDistinguishedName, aValue);
}

// ---------------------------------------------------------------------------
// Merge documents

QString TQVRegRdr::MergeUtilExamplesFolder()
{
  if (!examplesFolderOverride().isEmpty())
    return examplesFolderOverride();
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QVSettingsFolders::MergeUtilExamples;
}

// Applies to every reader of the process, as the folder is not part of an instance. Passing an
// empty string returns to the folder beside the program.
void TQVRegRdr::SetMergeUtilExamplesFolder(const QString &aFolder)
{
  examplesFolderOverride() = aFolder;
}

// Reads the registered documents and, when there are none, registers the example files and returns
// those. If the examples folder has no entries either, the list stays empty and the next read
// tries again.
const TDblStrList &TQVRegRdr::DMUDocs()
{
  fDMUDocs.Clear();
  openAbs(QVRegKey::DMU);
  ReadDblStrList(&fDMUDocs);
  if (fDMUDocs.Count() == 0)
    GetMergeUtilDocsManually();
  return fDMUDocs;
}

// Registers a document under its bare file name, with the full path as data. The name identifies
// it, so with "C:\A\letter.doc" registered, "C:\B\letter.doc" is refused with false. On success
// fDMUDocs holds only the new pair until the documents are read again.
bool TQVRegRdr::AddMergUtilDoc(const QString &aFullNamePath)
{
  const QString name = fileNamePart(aFullNamePath);
  openAbs(QVRegKey::DMU);
  if (name.isEmpty() || ValueExists(name))
    return false;
  fDMUDocs.Clear();
  fDMUDocs.Add(name, aFullNamePath);
  WriteDblStrList(&fDMUDocs);
  return true;
}

// Only the file name counts; the folder part of the argument is not compared with the stored path.
// An empty name is skipped so that no unnamed value is deleted.
void TQVRegRdr::RemoveMergeUtilDoc(const QString &aFullNamePath)
{
  const QString name = fileNamePart(aFullNamePath);
  openAbs(QVRegKey::DMU);
  if (!name.isEmpty())
    DeleteValue(name);
}

// Registers each entry of the examples folder and then reloads the list. True means that the
// folder had entries, not that new ones were registered, since those already known are passed
// over.
bool TQVRegRdr::GetMergeUtilDocsManually()
{
  const QStringList entries = GetFolderEntries(MergeUtilExamplesFolder());
  if (entries.isEmpty())
    return false;
  for (const QString &entry : entries)
    AddMergUtilDoc(entry);
  // AddMergUtilDoc leaves only its last pair in fDMUDocs, so the list is cleared and read back in
  // full from the store.
  fDMUDocs.Clear();
  openAbs(QVRegKey::DMU);
  ReadDblStrList(&fDMUDocs);
  return true;
}

// ---------------------------------------------------------------------------
// Lists with built-in defaults

const TDblStrList &TQVRegRdr::readOrderVisible(TDblStrList &aList, const QString &aKey, const QString &aOrder,
                                               const QString &aVisible, void (*aDefault)(TDblStrList &),
                                               bool aEitherEmpty, const QString &aDrop)
{
  // Loads two parallel texts, one line per item: names in their order into L1, codes into L2. The
  // steps are read, drop, then check for the fallback; the built-in list replaces whatever was
  // read but is not written to the store.
  aList.Clear();
  openAbs(aKey);
  aList.L1 = QVAnsi::SplitLines(ReadStringDef(aOrder, QString()));
  aList.L2 = QVAnsi::SplitLines(ReadStringDef(aVisible, QString()));
  if (!aDrop.isEmpty()) {
    // Dropping comes before the fallback test. If the stored list held nothing but the dropped
    // name, it is empty by then and the default takes over.
    const int at = aList.IndexOf(1, aDrop);
    if (at >= 0)
      aList.Delete(at);
  }
  // With aEitherEmpty a missing half is enough for the default: stored names without any codes are
  // discarded. Otherwise the count of the list alone decides.
  const bool fallBack = aEitherEmpty ? aList.L1.isEmpty() || aList.L2.isEmpty() : aList.Count() == 0;
  if (fallBack)
    aDefault(aList);
  return aList;
}

// Stores the two lists as separate line texts in the form readOrderVisible splits again. Position
// links a name to its code, so both lists must be in step when they are passed in.
void TQVRegRdr::writeOrderVisible(const TDblStrList &aList, const QString &aKey, const QString &aOrder,
                                  const QString &aVisible)
{
  openAbs(aKey);
  WriteString(aOrder, aList.Text(1));
  WriteString(aVisible, aList.Text(2));
}

const TDblStrList &TQVRegRdr::CDPersSavedInfoTab()
{
  return readOrderVisible(fCDPersSavedInfoTab, QVRegKey::OptionsContactDisplay, QVRegValue::CDPersonInfoTabOrder,
                          QVRegValue::CDPersonInfoTabVisible, &GetCDPersInfoTabDefault, true);
}

void TQVRegRdr::SetCDPersSavedInfoTab(const TDblStrList &aValue)
{
  writeOrderVisible(aValue, QVRegKey::OptionsContactDisplay, QVRegValue::CDPersonInfoTabOrder,
                    QVRegValue::CDPersonInfoTabVisible);
}

// "Sub Companies" is taken out of a stored list on reading, together with its code, so a list
// saved with that tab never shows it to callers. The stored text itself is left alone.
const TDblStrList &TQVRegRdr::CDCompSavedInfoTab()
{
  return readOrderVisible(fCDCompSavedInfoTab, QVRegKey::OptionsContactDisplay, QVRegValue::CDCompanyInfoTabOrder,
                          QVRegValue::CDCompanyInfoTabVisible, &GetCDCompInfoTabDefault, true,
                          QStringLiteral("Sub Companies"));
}

void TQVRegRdr::SetCDCompSavedInfoTab(const TDblStrList &aValue)
{
  writeOrderVisible(aValue, QVRegKey::OptionsContactDisplay, QVRegValue::CDCompanyInfoTabOrder,
                    QVRegValue::CDCompanyInfoTabVisible);
}

const TDblStrList &TQVRegRdr::CDMemberNameFields()
{
  return readOrderVisible(fCDMemberNameFields, QVRegKey::OptionsContactDisplay, QVRegValue::CDNameFieldsOrder,
                          QVRegValue::CDNameFieldsVisible, &GetCDNFDefault, false);
}

void TQVRegRdr::SetCDMemberNameFields(const TDblStrList &aValue)
{
  writeOrderVisible(aValue, QVRegKey::OptionsContactDisplay, QVRegValue::CDNameFieldsOrder,
                    QVRegValue::CDNameFieldsVisible);
}

const TDblStrList &TQVRegRdr::EVContactInfo()
{
  return readOrderVisible(fEVContactInfo, QVRegKey::OptionsExtendedView, QVRegValue::EVContactInfoOrder,
                          QVRegValue::EVContactInfoVisible, &GetEVContactInfoDefault, false);
}

void TQVRegRdr::SetEVContactInfo(const TDblStrList &aValue)
{
  writeOrderVisible(aValue, QVRegKey::OptionsExtendedView, QVRegValue::EVContactInfoOrder,
                    QVRegValue::EVContactInfoVisible);
}

const TDblStrList &TQVRegRdr::EVOppInfo()
{
  return readOrderVisible(fEVOppInfo, QVRegKey::OptionsExtendedView, QVRegValue::EVOppInfoOrder,
                          QVRegValue::EVOppInfoVisible, &GetEVOppInfoDefault, false);
}

void TQVRegRdr::SetEVOppInfo(const TDblStrList &aValue)
{
  writeOrderVisible(aValue, QVRegKey::OptionsExtendedView, QVRegValue::EVOppInfoOrder, QVRegValue::EVOppInfoVisible);
}

// Each default function replaces the contents of the list it gets, as fill clears it first. The
// codes are text because the stored form they stand in for is split from text as well.
void TQVRegRdr::GetCDPersInfoTabDefault(TDblStrList &aList)
{
  fill(aList, {{"Name", "1"},
               {"Phone & Address", "1"},
               {"Properties", "1"},
               {"History", "1"},
               {"Events", "1"},
               {"Opportunity", "1"},
               {"Groups", "1"},
               {"Comments", "0"}});
}

void TQVRegRdr::GetCDCompInfoTabDefault(TDblStrList &aList)
{
  fill(aList, {{"Name", "1"},
               {"Phone & Address", "1"},
               {"Properties", "1"},
               {"History", "1"},
               {"Events", "1"},
               {"Opportunity", "1"},
               {"Members", "1"},
               {"Groups", "1"},
               {"Comments", "0"}});
}

// Unlike the tab lists, this one also uses the code "2". Codes are thus more than a yes or no and
// must not be reduced to a boolean when copied.
void TQVRegRdr::GetCDNFDefault(TDblStrList &aList)
{
  fill(aList, {{"Salutation", "0"},
               {"First Name", "0"},
               {"Middle Name", "0"},
               {"Last Name", "0"},
               {"Generational Qualifier", "0"},
               {"Display Name", "2"},
               {"Gender", "0"}});
}

void TQVRegRdr::GetEVContactInfoDefault(TDblStrList &aList)
{
  fill(aList, {{"Phone", "1"}, {"Address", "1"}, {"Properties", "1"}});
}

void TQVRegRdr::GetEVOppInfoDefault(TDblStrList &aList)
{
  fill(aList, {{"Opportunity Details", "1"},
               {"Opportunity Properties", "1"},
               {"Opportunity Owner Phone", "0"},
               {"Opportunity Owner Address", "0"},
               {"Opportunity History", "1"}});
}

// Assigns the whole list, so earlier contents of aList are lost. Nothing is read from the store
// here.
void TQVRegRdr::GetCAEDefaultAddrDescsDefault(QStringList &aList)
{
  aList = {QStringLiteral("Office"), QStringLiteral("Mailing"), QStringLiteral("Previous"), QStringLiteral("Home")};
}

void TQVRegRdr::GetCAEDefaultPhoneDescsDefault(QStringList &aList)
{
  aList = {QStringLiteral("Office"), QStringLiteral("Cell"), QStringLiteral("Fax"), QStringLiteral("Home")};
}

// ---------------------------------------------------------------------------
// Scalar options

#define QV_REG_OPTION_DEF_Bool(Name, Key, Value, Default)                                                    \
  bool TQVRegRdr::Name()                                                                                     \
  {                                                                                                          \
    openRead(QVRegKey::Key);                                                                                 \
    return ReadBoolDef(QVRegValue::Value, Default);                                                          \
  }                                                                                                          \
  void TQVRegRdr::Set##Name(bool aValue)                                                                     \
  {                                                                                                          \
    openAbs(QVRegKey::Key);                                                                                  \
    WriteBool(QVRegValue::Value, aValue);                                                                    \
  }
// The kinds differ only in the C++ type and the matching read and write calls. The getter opens
// the key without making it and falls back to the default; the setter makes the key when needed.
#define QV_REG_OPTION_DEF_Int(Name, Key, Value, Default)                                                     \
  int TQVRegRdr::Name()                                                                                      \
  {                                                                                                          \
    openRead(QVRegKey::Key);                                                                                 \
    return ReadIntegerDef(QVRegValue::Value, Default);                                                       \
  }                                                                                                          \
  void TQVRegRdr::Set##Name(int aValue)                                                                      \
  {                                                                                                          \
    openAbs(QVRegKey::Key);                                                                                  \
    WriteInteger(QVRegValue::Value, aValue);                                                                 \
  }
// Getter only, for options the program reads but offers no way to write.
#define QV_REG_OPTION_DEF_StrRead(Name, Key, Value, Default)                                                 \
  QString TQVRegRdr::Name()                                                                                  \
  {                                                                                                          \
    openRead(QVRegKey::Key);                                                                                 \
    return ReadStringDef(QVRegValue::Value, Default);                                                        \
  }
// Reuses the read-only getter and adds the setter, so the two string kinds cannot differ in how
// they read.
#define QV_REG_OPTION_DEF_Str(Name, Key, Value, Default)                                                     \
  QV_REG_OPTION_DEF_StrRead(Name, Key, Value, Default) void TQVRegRdr::Set##Name(const QString &aValue)      \
  {                                                                                                          \
    openAbs(QVRegKey::Key);                                                                                  \
    WriteString(QVRegValue::Value, aValue);                                                                  \
  }
// Pastes the kind onto the macro name to pick the right generator: a row of kind Int goes to
// QV_REG_OPTION_DEF_Int. An unknown kind fails to compile.
#define QV_REG_OPTION_DEF(Kind, Name, Key, Value, Default) QV_REG_OPTION_DEF_##Kind(Name, Key, Value, Default)

// Generates the accessors of the whole catalogue. The row for CDHistoryAmount, for example,
// becomes CDHistoryAmount(), which returns 36 while nothing is stored, and
// SetCDHistoryAmount(int).
QV_REG_OPTIONS(QV_REG_OPTION_DEF)

#define QV_REG_OPTION_GET(Name) [](TQVRegRdr &r) { return QVariant(r.Name()); }
#define QV_REG_OPTION_ENTRY_Bool(Name, Key, Value, Default)                                                  \
  TQVRegOption{#Name, QVRegKey::Key, QVRegValue::Value, TQVRegOption::okBool, QVariant(Default), false,      \
               QV_REG_OPTION_GET(Name), [](TQVRegRdr &r, const QVariant &v) { r.Set##Name(v.toBool()); }}
#define QV_REG_OPTION_ENTRY_Int(Name, Key, Value, Default)                                                   \
  TQVRegOption{#Name, QVRegKey::Key, QVRegValue::Value, TQVRegOption::okInteger, QVariant(Default), false,   \
               QV_REG_OPTION_GET(Name), [](TQVRegRdr &r, const QVariant &v) { r.Set##Name(v.toInt()); }}
#define QV_REG_OPTION_ENTRY_Str(Name, Key, Value, Default)                                                   \
  TQVRegOption{#Name, QVRegKey::Key, QVRegValue::Value, TQVRegOption::okString, QVariant(Default), false,    \
               QV_REG_OPTION_GET(Name), [](TQVRegRdr &r, const QVariant &v) { r.Set##Name(v.toString()); }}
#define QV_REG_OPTION_ENTRY_StrRead(Name, Key, Value, Default)                                               \
  TQVRegOption{#Name, QVRegKey::Key, QVRegValue::Value, TQVRegOption::okString, QVariant(Default), true,     \
               QV_REG_OPTION_GET(Name), {}}
#define QV_REG_OPTION_ENTRY(Kind, Name, Key, Value, Default) QV_REG_OPTION_ENTRY_##Kind(Name, Key, Value, Default),

const std::vector<TQVRegOption> &TQVRegRdr::Options()
{
  // Built once, on the first call, from the same rows as the accessors, so table and methods stay
  // in step. Entries call the accessors on the reader passed to them and keep no reader or value
  // of their own.
  static const std::vector<TQVRegOption> options{QV_REG_OPTIONS(QV_REG_OPTION_ENTRY)};
  return options;
}
