// The contact helpers that work on stored contacts: primary links, the
// contact made from an e-mail, the security group of new contacts, the
// duplicate offer, company membership and history filed for many
// contacts.

#include "CU.h"
#include "IQVDatabaseHost.h"
#include "QVUtils.h"

#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHistory.h"
#include "QVLogs.h"
#include "QVPhoneAddress.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"
#include "VZUtils.h"

#include <QCoreApplication>

namespace {

// The context is the literal "TCU", since a free function has no class to take one from; with
// another context these texts would no longer find their translations.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TCU", aText);
}

QString num(int aValue)
{
  return QString::number(aValue);
}

// The program's group picker; without one the pick answers Cancel.
bool pickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain)
{
  IQVDatabaseHost *host = QVDatabaseHost();
  return host && host->PickGroup(aPrompt, aGroupKey, aShowAgain);
}

// Runs a statement that reads; false (logged) when it fails.
std::unique_ptr<TQVDBAction> runQuery(TQVADOConnection *aADOCon, const QString &aSQL)
{
  std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(aSQL);
  // The action is handed back even after a failure, so a caller has to test ExecSuccess before it
  // reads DataSet().
  if (!action->ExecSuccess)
    TQVSQLLog::Log(aSQL, action->ExecErrors);
  return action;
}

// Finds the address or phone key that the contact's QV_PRIMARY row of one type points to. aKey is
// written only on success: a missing connection, a failed select and an empty result give false
// and leave the caller's value alone.
bool primaryLink(TQVADOConnection *aADOCon, int aNAKey, int aType, int &aKey)
{
  if (!aADOCon)
    return false;
  auto action = runQuery(aADOCon, QStringLiteral("select * from QV_PRIMARY where PR_NA_KEY = ") + num(aNAKey) +
                                      QStringLiteral(" and PR_TYPE = ") + num(aType));
  if (!action->ExecSuccess || !action->DataSet()->First())
    return false;
  aKey = action->DataSet()->FieldByName(QStringLiteral("PR_AD_PH_KEY")).AsInteger();
  return true;
}

// Returns the first column of the first row. An empty text stands alike for no connection, a
// failed select, no row and an empty column, so a caller cannot tell these apart.
QString firstText(TQVADOConnection *aADOCon, const QString &aSQL)
{
  if (!aADOCon)
    return {};
  auto action = runQuery(aADOCon, aSQL);
  if (!action->ExecSuccess || !action->DataSet()->First())
    return {};
  return action->DataSet()->Field(0).AsString();
}

// Counts by walking the whole result and keeps the key of its first row: rows 12, 15 and 20 give 3
// with aFirstKey 12. An empty result sets aFirstKey to 0, but without a connection or after a
// failed select it keeps the value it came with.
int countRows(TQVADOConnection *aADOCon, const QString &aSQL, const QString &aKeyColumn, int &aFirstKey)
{
  if (!aADOCon)
    return 0;
  auto action = runQuery(aADOCon, aSQL);
  if (!action->ExecSuccess)
    return 0;
  TQVQuery *ds = action->DataSet();
  int count = 0;
  aFirstKey = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    // Only the first row sets the key, so which key is handed back depends on the order the
    // statement asks for.
    if (count == 0)
      aFirstKey = ds->FieldByName(aKeyColumn).AsInteger();
    ++count;
  }
  return count;
}

// The link takes the control value of the row it names, so that the link
// and its row are matched across databases.
void insertPrimary(TQVADOConnection *aADOCon, int aNAKey, int aKey, int aType, const QString &aControl)
{
  if (!aADOCon)
    return;
  std::unique_ptr<TQVQuery> query = aADOCon->MakeQuery();
  const int prKey = TQVSecurity::MakePrimKey(QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_KEY"), query.get());
  // The five marks are filled by position, so the list of values below has to keep the order of
  // these columns: the address or phone key and the type come before the contact key. The
  // timestamp is part of the SQL text because its spelling depends on the provider.
  const QString sql =
      QStringLiteral("insert into QV_PRIMARY (PR_KEY, PR_AD_PH_KEY, PR_TYPE, PR_NA_KEY, PR_CONTROL, PR_TIMESTAMP) "
                     "Values (?, ?, ?, ?, ?, ") +
      SQLCurrentTimestamp(aADOCon->ProviderType()) + QStringLiteral(")");
  QString error;
  // A negative key means that none could be reserved. The insert is skipped then, and the log gets
  // this message in place of a database error.
  if (prKey < 0)
    error = tr("No new key could be read for QV_PRIMARY.");
  else
    aADOCon->ExecuteBoundSQL(sql, {prKey, aKey, aType, aNAKey, aControl}, error);
  if (!error.isEmpty())
    TQVSQLLog::Log(sql, error);
}

// Asks for the rights on this one contact, where the two helpers below ask for the rights on the
// contacts area as a whole.
bool mayModify(TQVDBDataFiller *aDataFiller, int aNAKey)
{
  return TQVSecurity::GetModify(aDataFiller->ItemRights(QStringLiteral("QV_NAME"), aNAKey));
}

bool mayCreateContacts(TQVDBDataFiller *aDataFiller)
{
  return TQVSecurity::GetWrite(aDataFiller->AreaRights(TQVRightsArea::Contacts));
}

// Both group prompts choose their wording by this: a user who may not read contacts is warned that
// new ones can be out of sight.
bool mayReadContacts(TQVDBDataFiller *aDataFiller)
{
  return TQVSecurity::GetRead(aDataFiller->AreaRights(TQVRightsArea::Contacts));
}

QString directoryName(TQVDBDataFiller *aDataFiller)
{
  IQVFillerRights *rights = aDataFiller->RightsModel();
  return rights ? rights->LDAPDN(aDataFiller->QVLDAPCon()) : QString();
}

} // namespace

// The three tests differ only in the link type they pass on. The key parameter keeps its value
// when the answer is false.
bool TCU::DoesContactHavePMA(TQVADOConnection *aADOCon, int aNAKey, int &aADKey)
{
  return primaryLink(aADOCon, aNAKey, ptPrimaryMailingAddress, aADKey);
}

bool TCU::DoesContactHavePEA(TQVADOConnection *aADOCon, int aNAKey, int &aADKey)
{
  return primaryLink(aADOCon, aNAKey, ptPrimaryEmail, aADKey);
}

// The key comes from the same PR_AD_PH_KEY column as for addresses, but for this type it names a
// row of QV_PHONE.
bool TCU::DoesContactHavePPN(TQVADOConnection *aADOCon, int aNAKey, int &aPHKey)
{
  return primaryLink(aADOCon, aNAKey, ptPrimaryPhone, aPHKey);
}

// Takes two reads: the primary link gives the address key, then the address row gives the e-mail.
// Without a link the second read is not made.
QString TCU::GetContactPEA(TQVADOConnection *aADOCon, int aNAKey)
{
  int adKey = -1;
  if (!DoesContactHavePEA(aADOCon, aNAKey, adKey))
    return {};
  return firstText(aADOCon, QStringLiteral("select AD_EMAIL from QV_ADDRESS where AD_KEY = ") + num(adKey));
}

// The primary mailing and primary e-mail links both take their PR_CONTROL from here, as both point
// to rows of QV_ADDRESS.
QString TCU::GetControlFromADKey(TQVADOConnection *aADOCon, int aADKey)
{
  return firstText(aADOCon, QStringLiteral("select AD_CONTROL from QV_ADDRESS where AD_KEY = ") + num(aADKey));
}

QString TCU::GetControlFromPHKey(TQVADOConnection *aADOCon, int aPHKey)
{
  return firstText(aADOCon, QStringLiteral("select PH_CONTROL from QV_PHONE where PH_KEY = ") + num(aPHKey));
}

// The order by makes the key handed back in aADKey the lowest one of the contact. With a count of
// 1 it is the contact's only address.
int TCU::NumOfContactAddresses(TQVADOConnection *aADOCon, int aNAKey, int &aADKey)
{
  return countRows(aADOCon,
                   QStringLiteral("select AD_KEY from QV_ADDRESS where AD_NA_KEY = ") + num(aNAKey) +
                       QStringLiteral(" order by AD_KEY"),
                   QStringLiteral("AD_KEY"), aADKey);
}

int TCU::NumOfContactPhones(TQVADOConnection *aADOCon, int aNAKey, int &aPHKey)
{
  return countRows(aADOCon,
                   QStringLiteral("select PH_KEY from QV_PHONE where PH_NA_KEY = ") + num(aNAKey) +
                       QStringLiteral(" order by PH_KEY"),
                   QStringLiteral("PH_KEY"), aPHKey);
}

// Only inserts: it neither looks for nor replaces a link of this type that the contact already
// has.
void TCU::SetContactPMA(TQVADOConnection *aADOCon, int aNAKey, int aADKey)
{
  insertPrimary(aADOCon, aNAKey, aADKey, ptPrimaryMailingAddress, GetControlFromADKey(aADOCon, aADKey));
}

// An e-mail is a column of an address row, so one address can be named by this link and by the
// mailing link at once; PR_TYPE tells the two rows apart.
void TCU::SetContactPEA(TQVADOConnection *aADOCon, int aNAKey, int aADKey)
{
  insertPrimary(aADOCon, aNAKey, aADKey, ptPrimaryEmail, GetControlFromADKey(aADOCon, aADKey));
}

void TCU::SetContactPPN(TQVADOConnection *aADOCon, int aNAKey, int aPHKey)
{
  insertPrimary(aADOCon, aNAKey, aPHKey, ptPrimaryPhone, GetControlFromPHKey(aADOCon, aPHKey));
}

void TCU::GetFirstLastNameFromDisplayName(const QString &, QString &aFName, QString &aLName)
{
  aFName.clear();
  aLName.clear();
}

// Saves a new person for the sender of an e-mail. aNAKey becomes the new key, or -1 when the user
// may not create contacts or the save fails. aLogCreated is only ever set to true, for a refusal
// that was logged, so the caller has to start it at false.
void TCU::CreateContact(TQVDBDataFiller *aDataFiller, const QString &aDisplayName, const QString &aEmailAddress,
                        const QString &aEmailSubject, int aSecurityGRKey, int &aNAKey, bool &aLogCreated)
{
  if (!aDataFiller)
    return;
  if (!mayCreateContacts(aDataFiller)) {
    TQVEmailImportLog log;
    log.WriteLogEntry(aDisplayName, aEmailAddress, aEmailSubject,
                      tr("The email could not be imported because the current user, \"%1\" has not been given "
                         "access to create contacts.")
                          .arg(directoryName(aDataFiller)));
    aNAKey = -1;
    aLogCreated = true;
    return;
  }
  TQVPersonData person;
  person.SetDisplayName(aDisplayName);
  QString first, last;
  GetFirstLastNameFromDisplayName(aDisplayName, first, last);
  person.SetFirstName(first);
  person.SetLastName(last);
  person.SetActive(true);
  if (!aEmailAddress.isEmpty()) {
    TQVAddress *address = person.Addresses()->New();
    address->SetDescription(QStringLiteral("Email"));
    address->SetEmail(aEmailAddress);
    // The one address takes both primary roles, mailing and e-mail, although only its e-mail is
    // filled in.
    person.Addresses()->SetPrimAddress(address);
    person.Addresses()->SetPrimEmail(address);
  }
  // A contact that was not written has no key to hand back or to put in a
  // group.
  if (!aDataFiller->SaveItem(&person)) {
    aNAKey = -1;
    return;
  }
  // The key is read after the save, because a new person has none before it is written.
  aNAKey = person.DBKey();
  // A negative group key means no group, which is also what GetSecurityImportEmailGroup answers
  // for a database without security.
  if (aSecurityGRKey >= 0)
    TQVUtils::AddContactToGroupNoSecurity(aDataFiller->DBConnection(), aDataFiller, aNAKey, aSecurityGRKey);
}

// Returns the remembered group and asks only while the show-again setting is on. With group 7
// remembered, picking 12 stores and returns 12, while Cancel returns 7 and stores nothing.
int TCU::GetSecurityImportEmailGroup(TQVDBDataFiller *aDataFiller)
{
  if (!aDataFiller || !aDataFiller->DBConnection()->Security())
    return -1;
  TQVRegRdr reg;
  int group = reg.SecurityEIGroup();
  if (!reg.SecurityEIShowAgain())
    return group;
  const QString prompt =
      mayReadContacts(aDataFiller)
          ? tr("Please select a group for newly created contacts to be made a member of.  Click on cancel if you do "
               "not want to select a group.")
          : tr("The email import process can create new contacts which means that if they are not made a member of "
               "a group that you have access to, you will not be able to see them after they are creted.  Please "
               "select a group for these newly created contacts.");
  // The picker works on copies, so a cancelled pick cannot change the group that is returned.
  int chosen = group;
  bool showAgain = true;
  if (pickGroup(prompt, chosen, showAgain)) {
    group = chosen;
    reg.SetSecurityEIGroup(group);
    reg.SetSecurityEIShowAgain(showAgain);
  }
  return group;
}

// The result tells whether the caller may go on, and it is false only when the pick was cancelled.
// Without a data filler or without database security it is true and aQASecrGroupKey keeps the
// value it came with.
bool TCU::CheckQAGroup(TQVDBDataFiller *aDataFiller, int &aQASecrGroupKey)
{
  if (!aDataFiller || !aDataFiller->DBConnection()->Security())
    return true;
  TQVRegRdr reg;
  aQASecrGroupKey = reg.SecurityQAGroup();
  TQVGroupManager *groups = aDataFiller->GroupManager();
  // A remembered group may no longer be in the list. Its key becomes -1 here, which brings the
  // question back below even when the user chose not to be asked again.
  if (!groups || !groups->GroupList()->GroupByKey(aQASecrGroupKey))
    aQASecrGroupKey = -1;
  const QString prompt =
      mayReadContacts(aDataFiller)
          ? tr("Please select a group for newly created contacts to be made a member of.  Click on cancel if you do "
               "not want to select a group.")
          : tr("If a new contact is created and they are not made a member of group that you have access to, you "
               "will not be able to see them after they are created.  Please select a group for these newly "
               "created contacts.");
  if (!reg.SecurityQAShowAgain() && aQASecrGroupKey != -1)
    return true;
  int chosen = aQASecrGroupKey;
  bool showAgain = true;
  if (!pickGroup(prompt, chosen, showAgain)) {
    // Cancel turns the question back on, so the next call asks again. This differs from
    // GetSecurityImportEmailGroup, where Cancel leaves the settings as they are.
    reg.SetSecurityQAShowAgain(true);
    return false;
  }
  aQASecrGroupKey = chosen;
  // Stored in this order, the "do not ask again" of a first choice is
  // refused while no group is remembered yet, so the question comes once
  // more; the settings reader keeps that rule.
  reg.SetSecurityQAShowAgain(showAgain);
  reg.SetSecurityQAGroup(chosen);
  return true;
}

// Looks for contacts that match Value and offers to open one of them. mrNo covers both "create a
// new one" and every case with nothing to offer, such as a failed search or no match; mrYes means
// the user wants an existing contact, and mrCancel neither.
int TCU::FindAndSelectDuplicate(TQVDBDataFiller *aDataFiller, const QString &Value, int SearchQuery, int &aNAKey)
{
  // The range is tested here because SearchQuery is cast to the enum below, and a cast does not
  // check it.
  if (!aDataFiller || SearchQuery < sqDisplayName || SearchQuery > sqEMail)
    return mrNo;
  TQVADOConnection *con = aDataFiller->DBConnection();
  // Both the data filler and the connection must have security on before the search gets the
  // user's key and group keys; otherwise they are passed empty.
  const bool secure = aDataFiller->Security() && con->Security();
  std::unique_ptr<TFindSQL> finder =
      TFindSQL::Make(TSearchQuery(SearchQuery), Value, con->ProviderType(), secure,
                     secure ? aDataFiller->cuLDKey() : QString(), secure ? aDataFiller->cuGroupLDKeys() : QStringList());
  if (!finder)
    return mrNo;
  auto action = runQuery(con, finder->GetSQLValue());
  if (!action->ExecSuccess || !action->DataSet()->First())
    return mrNo;
  const int answer = QVMessageDlg(tr("One or more contacts already exists with the same 'display name; phone or "
                                     "email'. Do you want to edit one of those contacts instead of creating a new "
                                     "contact?"),
                                  TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel});
  // An answer other than Yes or No, such as a closed dialog, counts as Cancel.
  if (answer != mrYes)
    return answer == mrNo ? mrNo : mrCancel;
  QStringList names;
  QList<int> keys;
  TQVQuery *ds = action->DataSet();
  // Both lists grow in step, so a place in names is the same place in keys: with keys 12, 15 and
  // 20, picking entry 1 gives contact 15.
  for (ds->First(); !ds->Eof(); ds->Next()) {
    names << ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString();
    keys << ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger();
  }
  const int picked = PickFromList(tr("Select Existing Contact"), tr("Please select an existing contact"), names, true);
  // A pick outside the list, such as the -1 that PickFromList gives without a host, leaves aNAKey
  // alone while the answer stays mrYes. The caller has to look at the key as well.
  if (picked >= 0 && picked < keys.size())
    aNAKey = keys.at(picked);
  return mrYes;
}

// False covers a contact or company that could not be loaded, missing modify rights on the contact
// and a failed save. Rights on the company are not asked for here.
bool TCU::MakeContactMemberofCompany(TQVDBDataFiller *aDataFiller, int aCompanyNAKey, int aContactNAKey)
{
  if (!aDataFiller)
    return false;
  std::unique_ptr<TQVContactAscCompData> contact =
      aDataFiller->FillContactAscCompData(aContactNAKey, foCompany, 0, 0);
  std::unique_ptr<TQVCompanyData> company = aDataFiller->FillCompanyDataByKey(aCompanyNAKey, 0, 0, 0);
  if (!contact || !company || !mayModify(aDataFiller, aContactNAKey))
    return false;
  // The company stays owned by this method and lives until the save below is done.
  contact->SetCompany(company.get());
  return aDataFiller->SaveItem(contact.get());
}

// True means that no link is left to break, whether it was removed now or was not there. Missing
// rights are told to the user in a dialog and leave aError untouched; aError may be null.
bool TCU::RemoveCompanyContactAssociation(TQVDBDataFiller *aDataFiller, int aCompanyNAKey, int aContactNAKey,
                                          QString *aError)
{
  if (!aDataFiller)
    return false;
  if (!mayModify(aDataFiller, aContactNAKey)) {
    QVMessageDlg(tr("You do not have rights to modify this contact."), TQVMsgDlgType::mtInformation, {mrOk});
    return false;
  }
  TQVNameLink link;
  link.SetContactKey(aContactNAKey);
  link.SetCompanyKey(aCompanyNAKey);
  std::unique_ptr<TQVQuery> query = aDataFiller->DBConnection()->MakeQuery();
  // The lookup goes by the contact and company keys set above, so both have to be in place first.
  const int key = link.FindNameLinkKey(query.get());
  if (key <= 0) {
    // No link is nothing to break; a lookup that failed is an error.
    if (!query->LastError().isEmpty() && aError)
      *aError = query->LastError();
    return query->LastError().isEmpty();
  }
  // The found key ties the object to its stored row and has to be set before the delete is saved.
  link.SetDBKey(key);
  link.Delete();
  if (aDataFiller->SaveItem(&link))
    return true;
  if (aError)
    *aError = link.ExecError();
  return false;
}

void TCU::AddCompanyMembersSubOrgsFromGridDropped(TQVDBDataFiller *aDataFiller, const QStringList &aDroppedKeys,
                                                  int aCompanyNAKey, QStringList &aNoRightsList)
{
  for (const QString &text : aDroppedKeys) {
    bool ok = false;
    const int key = text.toInt(&ok);
    // Text that is no number and the company itself are passed over without an entry in the list.
    // Dropping "12", "x" and "7" on company 7 tries only contact 12.
    if (!ok || key == aCompanyNAKey)
      continue;
    // Each false answer lands in the list, so it can also hold contacts that failed to load or
    // save.
    if (!MakeContactMemberofCompany(aDataFiller, aCompanyNAKey, key))
      aNoRightsList << text;
  }
}

// Files a copy of aHistory for each contact and returns how many were saved. For five keys with
// one refused for rights and one failed save, the result is 3 and aRefused is 2.
int TCU::CreateHistoryEvent(TQVDBDataFiller *aDataFiller, const QStringList &aNAKeyList, TQVHistory *aHistory,
                            int *aRefused)
{
  int saved = 0, refused = 0;
  // Cleared before the early return, so the caller finds 0 there even when nothing is tried.
  if (aRefused)
    *aRefused = 0;
  if (!aDataFiller || !aHistory)
    return 0;
  for (const QString &text : aNAKeyList) {
    const int key = text.toInt();
    const int rights = aDataFiller->ItemRights(QStringLiteral("QV_NAME"), key);
    if (!TQVSecurity::GetModify(rights)) {
      TQVSecurityLog log;
      log.WriteLogEntry(QVRecords().CurrentDBName, directoryName(aDataFiller), QStringLiteral("QV_NAME"),
                        tr("User tried to email contact"), key, rights);
      ++refused;
      continue;
    }
    // Each contact gets rows of its own: a copy with its own GUIDs and a new
    // note, since a saved entry is no longer written again.
    TQVHistory entry;
    // Assign copies the source entry over this one, so the fresh GUIDs of the entry and its note
    // are kept aside first and put back afterwards. Without this the copies would share the GUIDs
    // of aHistory.
    const QString guid = entry.GuidKey();
    const QString noteGuid = entry.HistNote()->GuidKey();
    entry.Assign(*aHistory);
    entry.SetGuidKey(guid);
    // The copied key would name the row of the source entry; -1 marks this entry as not stored
    // yet. The note gets the same below.
    entry.SetDBKey(-1);
    entry.SetOwnerDBKey(key);
    entry.SetModified(true);
    entry.HistNote()->SetGuidKey(noteGuid);
    entry.HistNote()->SetDBKey(-1);
    entry.HistNote()->SetModified(true);
    if (aDataFiller->SaveItem(&entry))
      ++saved;
    else
      ++refused;
  }
  if (aRefused)
    *aRefused = refused;
  return saved;
}

// Lets a caller find out beforehand whether a pick is possible, since PickFromList gives the same
// -1 without a host as for an entry that cannot be used.
bool TCU::HasListPicker()
{
  return QVDatabaseHost() != nullptr;
}

int TCU::PickFromList(const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aShowCancel)
{
  IQVDatabaseHost *host = QVDatabaseHost();
  return host ? host->PickFromList(aCaption, aMessage, aItems, aShowCancel) : -1;
}

// Without a host the call does nothing, and the caller is not told.
void TCU::OpenContact(int aNAKey, const QString &aTabName, int aOppKey)
{
  if (IQVDatabaseHost *host = QVDatabaseHost())
    host->OpenContact(aNAKey, aTabName, aOppKey);
}
