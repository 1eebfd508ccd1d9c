/*
 * Brings one database group and the Outlook contact folder into step, and keeps the settings of
 * that sync. Run loads the group into fRows, indexed by control through fRowByControl, then walks
 * the folder, imports items without a link and notes links in fCFGUIDList. Comparing the two
 * collections gives the contacts the folder lacks, which are added; after that the newer side of a
 * linked pair overwrites the older. Later steps work on lists filled by earlier ones, so their
 * order matters. Times are compared on this machine's clock, so fClockOffset must be set before
 * the group is loaded.
 */
#include "OLContactSyncRun.h"

#include "ContactSyncProgress.h"
#include "DuplicateActions.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVSecurity.h"
#include "QVSettingsNames.h"

#include <cmath>
#include <functional>

namespace {

// The user property that ties a folder item to a contact by holding the contact's control. An item
// without it, or with an empty one, counts as not linked.
const QString kNAControl = QStringLiteral("NACONTROL");
// Compared exactly, so an item of a derived class such as "IPM.Contact.Custom" is passed over as
// well.
const QString kContactClass = QStringLiteral("IPM.Contact");
// The parts loaded before a contact is overwritten from the folder: fillContact looks up the
// phones and addresses already there and changes them instead of adding more.
constexpr TQVFillOptionsSet kContactFill = foPhone | foAddress | foCompany | foProperties;

// The mailing address of a folder contact.
struct TMailing
{
  QString Street, City, Zip, State, Country;
  // One filled part is enough to make the address count. ApplyTo then writes all five, so an item
  // with just a country blanks the street, city, zip and state of the address it is applied to.
  bool Empty() const { return (Street + City + Zip + State + Country).isEmpty(); }
  void ApplyTo(TQVAddress *aAddress) const
  {
    aAddress->SetAddr(Street);
    aAddress->SetCity(City);
    aAddress->SetZip(Zip);
    aAddress->SetState(State);
    aAddress->SetCountry(Country);
  }
};

TMailing mailingOf(const TOLApiItem &aItem)
{
  // The values are matched to the members by position: street, city, zip, state, country. All are
  // strings, so a swapped pair would still compile.
  return {aItem.Property(QStringLiteral("MailingAddressStreet")), aItem.Property(QStringLiteral("MailingAddressCity")),
          aItem.Property(QStringLiteral("MailingAddressPostalCode")),
          aItem.Property(QStringLiteral("MailingAddressState")),
          aItem.Property(QStringLiteral("MailingAddressCountry"))};
}

// The user's short date, a blank and the user's long (or short) time. The
// formats are the locale's own patterns, which only the locale reads.
QString dateAndTimeText(TDateTime aValue, bool aShortTime = false)
{
  const QDateTime at = QVDateTime::ToQDateTime(aValue);
  const QLocale locale;
  return QVDateTime::ShortDateText(at.date(), locale) + QLatin1Char(' ') +
         (aShortTime ? locale.toString(at.time(), QLocale::ShortFormat)
                     : locale.toString(at.time(), QVDateTime::LongTimeFormat(locale)));
}

QString nowText()
{
  return dateAndTimeText(QVDateTime::Now());
}

} // namespace

// ---------------------------------------------------------------------------
// Settings

TOLContactSyncRegRdr::TOLContactSyncRegRdr(const QString &aDatabaseName, int aDefaultHeight, int aDefaultWidth)
    : TContactSyncRegRdr(QStringLiteral("frmOLContactSync"), aDatabaseName, aDefaultHeight, aDefaultWidth)
{
}

// -1 means that no group has been stored for the database.
int TOLContactSyncRegRdr::GRKey() { return dbInt("GRKey", -1); }
void TOLContactSyncRegRdr::SetGRKey(int aValue) { setDbInt("GRKey", aValue); }
QString TOLContactSyncRegRdr::GroupName() { return dbString("Group Name"); }
void TOLContactSyncRegRdr::SetGroupName(const QString &aValue) { setDbString("Group Name", aValue); }

TDateTime TOLContactSyncRegRdr::LastSyncDate()
{
  // The read below names just the value, so the database's own key has to be opened first; the
  // setter does the same.
  openDatabaseKey();
  return ReadDateTimeDef(QStringLiteral("Last Sync Date"), 0);
}

void TOLContactSyncRegRdr::SetLastSyncDate(TDateTime aValue)
{
  openDatabaseKey();
  WriteDateTime(QStringLiteral("Last Sync Date"), aValue);
}

QString TOLContactSyncRegRdr::LastSyncDateAsString()
{
  const TDateTime last = LastSyncDate();
  // A date that was never stored is read as 0 and lands here.
  if (!(last > 0))
    return QCoreApplication::translate("TOLContactSyncRegRdr", "Never");
  return dateAndTimeText(last, fLastSyncShortTime);
}

// ---------------------------------------------------------------------------
// The run

TOLContactSyncRun::TOLContactSyncRun(TQVDatamod *aDatamod, TOLApiApplication *aOLApp, TDupAction *aDupAction)
    : fDatamod(aDatamod ? aDatamod : QVDatamod()), fOLApp(aOLApp), fDupAction(aDupAction)
{
}

TOLContactSyncRun::~TOLContactSyncRun() = default;

QString TOLContactSyncRun::FolderFullText()
{
  // The web address is appended outside tr(), so a translation cannot alter it.
  return tr("Quorvane could not handle this item because the Outlook folder is full.  This issue must be corrected "
            "with Outlook before Quorvane will work properly in further collaborations. For more information, "
            "please contact Vezmund Support, or visit this issue at the following web site: ") +
         QStringLiteral("\n\n") + QStringLiteral("https://support.microsoft.com/help/folder-is-full");
}

void TOLContactSyncRun::done(const QString &aText)
{
  message(aText + nowText());
}

bool TOLContactSyncRun::stopRequested()
{
  // fAbort is sticky: once a stop has been seen it holds until the next Run resets it, whatever
  // stopAsked answers later.
  if (stopAsked())
    fAbort = true;
  return fAbort;
}

// Returns 1 when the folder is newer, -1 when the database is, 0 when they agree to the second.
// The whole part of a time is its day, so 45000.5 against 45000.25 is the same day and is settled
// by 43200 against 21600 seconds, giving 1.
int TOLContactSyncRun::CompareTimes(TDateTime aFolder, TDateTime aDatabase)
{
  const double dayF = std::floor(aFolder), dayD = std::floor(aDatabase);
  if (dayF != dayD)
    return dayF > dayD ? 1 : -1;
  // Whole seconds are compared rather than the doubles, so that fractions of a second or rounding
  // in the stored value do not make one side look newer.
  auto seconds = [](TDateTime aValue) {
    const QTime t = QVDateTime::ToQDateTime(aValue).time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
  };
  const int sF = seconds(aFolder), sD = seconds(aDatabase);
  if (sF == sD)
    return 0;
  return sF > sD ? 1 : -1;
}

// Joins the filled parts with blanks: "1", "555", "1234567" and "12" give "1 555 1234567 12". The
// number is added unchecked, so callers test it for empty first; otherwise a lone country code
// would pass for a phone number.
QString TOLContactSyncRun::JoinPhone(const QString &aCountry, const QString &aArea, const QString &aNumber,
                                     const QString &aExt)
{
  QString text;
  if (!aCountry.isEmpty())
    text += aCountry + QLatin1Char(' ');
  if (!aArea.isEmpty())
    text += aArea + QLatin1Char(' ');
  text += aNumber;
  if (!aExt.isEmpty())
    text += QLatin1Char(' ') + aExt;
  return text;
}

TDateTime TOLContactSyncRun::folderTime(const TOLApiItem &aItem) const
{
  // This machine's local time, as the stored stamps are once the engine's
  // clock offset is taken off them.
  return QVDateTime::FromQDateTime(aItem.LastModificationTime().toLocalTime());
}

bool TOLContactSyncRun::connect()
{
  // The old state is dropped first, so that a failed attempt does not leave the folder of an
  // earlier connection in use.
  fOLConnected = false;
  fContactFolder.reset();
  if (!fOLApp) {
    message(tr("Unable to connect to Outlook namespace"));
    return false;
  }
  try {
    fNamespace = fOLApp->GetNamespace(QStringLiteral("MAPI"));
  } catch (const TQVMailError &e) {
    fNamespace.reset();
    message(tr("Unable to connect to Outlook namespace") + QStringLiteral(": ") + e.Text());
    return false;
  }
  try {
    fContactFolder = fNamespace->GetDefaultFolder(oldfContacts);
  } catch (const TQVMailError &e) {
    message(tr("Unable to connect to Outlook contact folder") + QStringLiteral(": ") + e.Text());
    return false;
  }
  // A null folder without an exception counts as a failure too, because the steps that follow use
  // the pointer unchecked.
  fOLConnected = fContactFolder != nullptr;
  if (!fOLConnected)
    message(tr("Unable to connect to Outlook contact folder"));
  return fOLConnected;
}

// Reads the group's contacts into fRows and indexes them by control. Both collections are emptied
// before anything can fail, so after an error they are empty rather than left over from an earlier
// load.
bool TOLContactSyncRun::loadGroup(int aGRKey)
{
  fRows.clear();
  fRowByControl.clear();
  TQVADOConnection *con = fDatamod->DBConnection();
  if (!con) {
    message(tr("Unable to access Quorvane sync group information: ") + tr("The database is not open."));
    return false;
  }
  TQVQuery q(con);
  // The left joins keep a contact that has no company, address, email, phone or fax; those fields
  // then come back empty. The group and the contact type do restrict the result.
  q.SetSQL(QStringLiteral(
      "SELECT DISTINCT N.NA_KEY AS CO_KEY, N.NA_CONTROL AS CO_CONTROL, N.NA_FNAME AS CO_FNAME, N.NA_LNAME AS "
      "CO_LNAME, N.NA_DISPLAYNAME AS CO_DISPLAYNAME, C.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME, N.NA_TIMESTAMP AS "
      "CO_TIMESTAMP, N.NA_GENERATION AS CO_GENERATION, N.NA_REVISION_NUMBER AS CO_REVISION_NUMBER, N.NA_MNAME AS "
      "CO_MNAME, N.NA_CONTYPE AS CO_CONTYPE, PA.AD_ADDR, PA.AD_CITY, PA.AD_STATE, PA.AD_ZIP, PA.AD_COUNTRY, "
      "PE.AD_EMAIL, PP.PH_DESCRIPTION AS PRP_DESC, PP.PH_COUNTRYCODE AS PRP_COUNTRYCODE, PP.PH_AREACODE AS "
      "PRP_AREACODE, PP.PH_PHONE AS PRP_PHONE, PP.PH_EXTENSION AS PRP_EXTENSION, PF.PH_DESCRIPTION AS PRF_DESC, "
      "PF.PH_COUNTRYCODE AS PRF_COUNTRYCODE, PF.PH_AREACODE AS PRF_AREACODE, PF.PH_PHONE AS PRF_PHONE, "
      "PF.PH_EXTENSION AS PRF_EXTENSION "
      "FROM QV_NAME N INNER JOIN QV_GROUP_NAME G ON G.VZ_NA_KEY = N.NA_KEY "
      "LEFT JOIN QV_NAME_LINK L ON L.NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = L.NL_NA_KEY "
      "LEFT JOIN QV_PRIMARY_ADDRESS PA ON PA.NA_KEY = N.NA_KEY LEFT JOIN QV_PRIMARY_EMAIL PE ON PE.NA_KEY = "
      "N.NA_KEY LEFT JOIN QV_PRIMARY_PHONE PP ON PP.NA_KEY = N.NA_KEY LEFT JOIN QV_PRIMARY_FAX PF ON PF.NA_KEY = "
      "N.NA_KEY WHERE G.VZ_GR_KEY = ? AND N.NA_CONTYPE = 1"));
  q.AddBindValue(aGRKey);
  if (!q.Open()) {
    message(tr("Unable to access Quorvane sync group information: ") + q.LastError());
    return false;
  }
  for (q.First(); !q.Eof(); q.Next()) {
    TOLGroupRow r;
    auto s = [&](const char *aName) { return q.FieldByName(QLatin1String(aName)).AsString(); };
    r.Key = q.FieldByName(QStringLiteral("CO_KEY")).AsInteger();
    r.Control = s("CO_CONTROL");
    // DISTINCT does not merge a contact linked to two companies, as its rows differ in the company
    // name. The first row read is kept, so that a control stands for one row.
    if (fRowByControl.contains(r.Control))
      continue;
    r.FirstName = s("CO_FNAME");
    r.LastName = s("CO_LNAME");
    r.DisplayName = s("CO_DISPLAYNAME");
    r.CompanyName = s("CO_OR_DISPLAYNAME");
    // Stored stamps follow the engine's clock. With an engine two hours ahead, a stamp of 14:00
    // becomes 12:00 here and can be compared with the folder's time.
    r.TimeStamp = q.FieldByName(QStringLiteral("CO_TIMESTAMP")).AsDateTime() - fClockOffset;
    r.Generation = s("CO_GENERATION");
    r.Revision = q.FieldByName(QStringLiteral("CO_REVISION_NUMBER")).AsInteger();
    r.MiddleName = s("CO_MNAME");
    r.ConType = q.FieldByName(QStringLiteral("CO_CONTYPE")).AsInteger();
    r.Street = s("AD_ADDR");
    r.City = s("AD_CITY");
    r.State = s("AD_STATE");
    r.Zip = s("AD_ZIP");
    r.Country = s("AD_COUNTRY");
    r.Email = s("AD_EMAIL");
    r.PhoneCountry = s("PRP_COUNTRYCODE");
    r.PhoneArea = s("PRP_AREACODE");
    r.Phone = s("PRP_PHONE");
    r.PhoneExt = s("PRP_EXTENSION");
    r.FaxCountry = s("PRF_COUNTRYCODE");
    r.FaxArea = s("PRF_AREACODE");
    r.Fax = s("PRF_PHONE");
    r.FaxExt = s("PRF_EXTENSION");
    // The size before the append is the index the row is about to get: 0 for the first one. The
    // index holds positions, so fRows must not be reordered or shortened afterwards.
    fRowByControl.insert(r.Control, int(fRows.size()));
    fRows << r;
  }
  return true;
}

// Turns a mail exception into a message and false. aFull separates the two kinds of failure: a
// full folder would refuse the next item as well, so the adding and synchronising steps end on it,
// while they skip a single item after another error.
bool TOLContactSyncRun::saveItem(TOLApiItem &aItem, bool &aFull)
{
  aFull = false;
  try {
    aItem.Save();
    return true;
  } catch (const TQVMailError &e) {
    // The full folder is recognised by the wording of the error, so an error text that lacks this
    // phrase is handled as an ordinary failure.
    if (e.Text().contains(QLatin1String("folder is full"), Qt::CaseInsensitive)) {
      aFull = true;
      message(FolderFullText());
    }
    message(tr("Error saving email item: ") + e.Text());
    return false;
  }
}

// Fills a person and a company from an item without saving either; importItem hands both to the
// duplicate handling. The company may end up with an empty name when the item carries none.
void TOLContactSyncRun::BuildIncoming(const TOLApiItem &aItem, TQVPersonData &aPerson, TQVCompanyData &aCompany)
{
  aCompany.SetDisplayName(aItem.Property(QStringLiteral("CompanyName")));
  aCompany.SetActive(true);
  aPerson.SetFirstName(aItem.Property(QStringLiteral("FirstName")));
  aPerson.SetLastName(aItem.Property(QStringLiteral("LastName")));
  aPerson.SetMiddleName(aItem.Property(QStringLiteral("MiddleName")));
  aPerson.SetGeneration(aItem.Property(QStringLiteral("Suffix")));
  aPerson.SetDisplayName(aItem.Property(QStringLiteral("FullName")));
  aPerson.SetCreator(QStringLiteral("Outlook Add / Update"));
  aPerson.SetActive(true);
  // The folder holds a number as one text, which goes into the number field whole; country, area
  // and extension are not split off.
  auto addPhone = [&](const QString &aProperty, const QString &aDesc, bool aFax) {
    const QString number = aItem.Property(aProperty);
    if (number.isEmpty())
      return;
    TQVPhone *p = aPerson.Phones()->New();
    p->SetDescription(aDesc);
    p->SetPhoneNum(number);
    if (aFax)
      aPerson.Phones()->SetPrimFax(p);
    else
      aPerson.Phones()->SetPrimPhone(p);
  };
  addPhone(QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("Business"), false);
  addPhone(QStringLiteral("BusinessFaxNumber"), QStringLiteral("Business Fax"), true);
  if (const TMailing mailing = mailingOf(aItem); !mailing.Empty()) {
    TQVAddress *a = aPerson.Addresses()->New();
    mailing.ApplyTo(a);
    aPerson.Addresses()->SetPrimAddress(a);
  }
  // Each filled email gets an address entry of its own, described "Email1" to "Email3", the same
  // descriptions fillContact uses. Just the first can become the primary one: with only Email2
  // filled, no primary email is set here.
  for (int n = 1; n <= 3; ++n) {
    const QString email = aItem.Property(QStringLiteral("Email%1Address").arg(n));
    if (email.isEmpty())
      continue;
    TQVAddress *a = aPerson.Addresses()->New();
    a->SetDescription(QStringLiteral("Email%1").arg(n));
    a->SetEmail(email);
    if (n == 1)
      aPerson.Addresses()->SetPrimEmail(a);
  }
}

// Imports an unlinked item into the group and links it to the saved person. It returns true in
// each case, so one item that cannot be imported or saved does not end the folder step.
bool TOLContactSyncRun::importItem(const TOLApiItemPtr &aItem)
{
  TQVPersonData person;
  TQVCompanyData company;
  BuildIncoming(*aItem, person, company);
  // The messages pile up from item to item. With 3 there before and 5 after the import, just
  // indexes 3 and 4 are passed on, so none is reported twice.
  const int before = fDupAction->Messages().size();
  const TDupImportResult result = fDupAction->ImportContact(&person, &company, fGRKey);
  for (int i = before; i < fDupAction->Messages().size(); ++i)
    message(fDupAction->Messages().at(i));
  // Nothing saved (an ignored duplicate, a refusal): the item stays
  // unlinked rather than naming a contact that is not there.
  if (!result.PersonSaved || result.PersonControl.isEmpty())
    return true;
  // The link is set before the save, which is what stores it in the folder. It also goes into
  // fCFGUIDList, so that findDifferences does not take the new person for one the folder lacks.
  aItem->AddUserProperty(kNAControl, result.PersonControl);
  fCFGUIDList.Add(result.PersonControl, aItem->EntryID());
  bool full = false;
  saveItem(*aItem, full);
  return true;
}

// Collects the links of the folder's contacts in fCFGUIDList as pairs of control and entry ID;
// column 1, the control, is what the later steps search.
bool TOLContactSyncRun::readFolder()
{
  fCFGUIDList.Clear();
  const QList<TOLApiItemPtr> items = fContactFolder->Items();
  for (int i = 0; i < items.size(); ++i) {
    const TOLApiItemPtr &item = items.at(i);
    progress(i + 1, int(items.size()));
    if (item->MessageClass() != kContactClass)
      continue;
    const QString link = item->UserProperty(kNAControl);
    if (!item->HasUserProperty(kNAControl) || link.isEmpty()) {
      if (!importItem(item))
        return false;
    } else {
      fCFGUIDList.Add(link, item->EntryID());
    }
  }
  return true;
}

// Lists the links whose contact is not among the loaded rows. The list is just information: no
// item is deleted or unlinked because of it.
void TOLContactSyncRun::findFolderOnly()
{
  fFolderOnlyList.clear();
  for (int i = 0; i < fCFGUIDList.Count(); ++i) {
    progress(i + 1, fCFGUIDList.Count());
    const QString control = fCFGUIDList.GetItem(1, i);
    if (!fRowByControl.contains(control))
      fFolderOnlyList << control;
  }
}

// Finds the group's contacts that no folder item is linked to. With aReload the group is read
// again first, so that the rows also reflect what the import step saved since the first load.
void TOLContactSyncRun::findDifferences(bool aReload)
{
  fAddToOLList.clear();
  if (aReload)
    loadGroup(fGRKey);
  for (int i = 0; i < fRows.size(); ++i) {
    progress(i + 1, int(fRows.size()));
    if (fCFGUIDList.IndexOf(1, fRows.at(i).Control) < 0)
      fAddToOLList << fRows.at(i).Control;
  }
}

// Overwrites the item with the row, blank values included: a contact without an email clears
// Email1Address. The second and third email, middle name and suffix are not written. The link is
// set as well, and the caller has to save the item.
void TOLContactSyncRun::fillItem(TOLApiItem &aItem, const TOLGroupRow &aRow)
{
  aItem.SetProperty(QStringLiteral("FirstName"), aRow.FirstName);
  aItem.SetProperty(QStringLiteral("LastName"), aRow.LastName);
  aItem.SetProperty(QStringLiteral("FullName"), aRow.DisplayName);
  aItem.SetProperty(QStringLiteral("Email1Address"), aRow.Email);
  aItem.SetProperty(QStringLiteral("CompanyName"), aRow.CompanyName);
  aItem.SetProperty(QStringLiteral("MailingAddressStreet"), aRow.Street);
  aItem.SetProperty(QStringLiteral("MailingAddressCity"), aRow.City);
  aItem.SetProperty(QStringLiteral("MailingAddressCountry"), aRow.Country);
  aItem.SetProperty(QStringLiteral("MailingAddressPostalCode"), aRow.Zip);
  aItem.SetProperty(QStringLiteral("MailingAddressState"), aRow.State);
  aItem.SetProperty(QStringLiteral("BusinessFaxNumber"),
                    aRow.Fax.isEmpty() ? QString() : JoinPhone(aRow.FaxCountry, aRow.FaxArea, aRow.Fax, aRow.FaxExt));
  aItem.SetProperty(QStringLiteral("BusinessTelephoneNumber"),
                    aRow.Phone.isEmpty() ? QString()
                                         : JoinPhone(aRow.PhoneCountry, aRow.PhoneArea, aRow.Phone, aRow.PhoneExt));
  aItem.AddUserProperty(kNAControl, aRow.Control);
}

// Gives the contact the folder item's time, converted back to the engine's clock: with an engine
// two hours ahead, 12:00 in the folder is stored as 14:00. No other column is touched. The caller
// must have saved the item before taking its time, since saving changes it.
bool TOLContactSyncRun::stampContact(int aKey, TDateTime aFolderTime)
{
  TQVADOConnection *con = fDatamod->DBConnection();
  if (!con)
    return false;
  TQVQuery q(con);
  // The time is written into the statement as a literal in the form the provider expects; the key
  // is bound as a parameter.
  q.SetSQL(QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = ") +
           SQLDateTimeLiteral(con->ProviderType(), QVDateTime::WholeSeconds(aFolderTime + fClockOffset)) +
           QStringLiteral(" WHERE NA_KEY = ?"));
  q.AddBindValue(aKey);
  if (q.ExecSQL())
    return true;
  message(tr("The time stamp of contact %1 could not be updated: %2").arg(aKey).arg(q.LastError()));
  return false;
}

// Creates a linked item for each contact findDifferences listed. An item that cannot be created or
// saved is reported and skipped; a full folder returns false, which ends the run.
bool TOLContactSyncRun::addToOutlook()
{
  for (int i = 0; i < fAddToOLList.size(); ++i) {
    progress(i + 1, int(fAddToOLList.size()));
    const QString &guid = fAddToOLList.at(i);
    const auto found = fRowByControl.constFind(guid);
    // Passes over a control without a loaded row and one that has been linked meanwhile, so that a
    // contact does not get a second item.
    if (found == fRowByControl.cend() || fCFGUIDList.IndexOf(1, guid) >= 0)
      continue;
    const TOLGroupRow &row = fRows.at(*found);
    TOLApiItemPtr item;
    try {
      item = fOLApp->CreateItem(olkContact);
    } catch (const TQVMailError &e) {
      message(tr("Unable to add Outlook contact (") + guid + QStringLiteral("): ") + e.Text());
      continue;
    }
    fillItem(*item, row);
    bool full = false;
    if (!saveItem(*item, full)) {
      if (full)
        return false;
      continue;
    }
    fCFGUIDList.Add(guid, item->EntryID());
    // Both sides now hold the same data: the same time, so that the next
    // step leaves the pair alone.
    stampContact(row.Key, folderTime(*item));
  }
  return true;
}

// Links the contact to the company of that name, creating the company if there is none, and
// returns its key. On a failed save it returns -1 without calling SetCompany, so the contact keeps
// the company it had.
int TOLContactSyncRun::LinkCompany(TQVContactWithAddresses *aContact, const QString &aCompanyName)
{
  // Exactly that company: a name holding "%" or "_" names no other.
  const int key = fDatamod->GetCompanyNAKeyFromDisplayName(aCompanyName);
  TQVCompanyData link;
  if (key > 0) {
    link.SetDBKey(key);
    // The stored name: the folder's letter case must not rename the
    // company when the person is saved with its link.
    link.SetDisplayName(fDatamod->GetContactDisplayNameFromKey(fDatamod->DBConnection(), key));
    link.SetGuidKey(fDatamod->GetControlFromKey(fDatamod->DBConnection(), key));
    link.SetModified(false);
    aContact->SetCompany(&link);
    return key;
  }
  // The new company is saved before it is linked, so that it has a key by the time the person is
  // saved.
  link.SetDisplayName(aCompanyName);
  link.SetActive(true);
  link.SetRevision(1);
  if (!fDatamod->DataFiller()->SaveItem(&link)) {
    message(tr("The company \"%1\" could not be saved: %2").arg(aCompanyName, link.ExecError()));
    return -1;
  }
  aContact->SetCompany(&link);
  return link.DBKey();
}

// Writes an item into a loaded contact without saving it. The names are taken over even when
// blank, whereas a blank company, email, phone or mailing address leaves the contact's own value
// alone; clearing one of those in the folder therefore does not clear it in the database.
void TOLContactSyncRun::fillContact(TQVContactWithAddresses *aContact, const TOLApiItem &aItem)
{
  aContact->SetFirstName(aItem.Property(QStringLiteral("FirstName")));
  aContact->SetLastName(aItem.Property(QStringLiteral("LastName")));
  aContact->SetDisplayName(aItem.Property(QStringLiteral("FullName")));
  const QString companyName = aItem.Property(QStringLiteral("CompanyName"));
  if (aContact->ConType() == ctPerson && !companyName.isEmpty())
    LinkCompany(aContact, companyName);
  TQVAddressList *addresses = aContact->Addresses();
  const QString email1 = aItem.Property(QStringLiteral("Email1Address"));
  if (!email1.isEmpty()) {
    // An existing primary email is changed in place and keeps its description; a new entry is made
    // just when there is none. The mailing address and the phones below follow the same pattern.
    TQVAddress *prim = addresses->PrimEmail();
    if (!prim) {
      prim = addresses->New();
      prim->SetDescription(QStringLiteral("Email1"));
      addresses->SetPrimEmail(prim);
    }
    prim->SetEmail(email1);
  }
  for (int n = 2; n <= 3; ++n) {
    const QString email = aItem.Property(QStringLiteral("Email%1Address").arg(n));
    if (email.isEmpty())
      continue;
    const QString desc = QStringLiteral("Email%1").arg(n);
    // The second and third email are found again by the description they were given on import, so
    // a repeated sync updates the entry instead of adding another.
    TQVAddress *a = addresses->ItemByDescription(desc, true);
    if (!a) {
      a = addresses->New();
      a->SetDescription(desc);
    }
    a->SetEmail(email);
  }
  if (const TMailing mailing = mailingOf(aItem); !mailing.Empty()) {
    TQVAddress *prim = addresses->PrimAddress();
    if (!prim) {
      prim = addresses->New();
      prim->SetDescription(QStringLiteral("Business"));
      addresses->SetPrimAddress(prim);
    }
    mailing.ApplyTo(prim);
  }
  auto setPhone = [&](const QString &aProperty, const QString &aDesc, bool aFax) {
    const QString number = aItem.Property(aProperty);
    if (number.isEmpty())
      return;
    TQVPhoneList *phones = aContact->Phones();
    TQVPhone *prim = aFax ? phones->PrimFax() : phones->PrimPhone();
    if (!prim) {
      prim = phones->New();
      prim->SetDescription(aDesc);
      if (aFax)
        phones->SetPrimFax(prim);
      else
        phones->SetPrimPhone(prim);
    }
    // The folder's text already holds all parts. If country "1" and area "555" stayed beside the
    // number "1 555 1234567", JoinPhone would later build "1 555 1 555 1234567".
    prim->SetCountryCode(QString());
    prim->SetAreaCode(QString());
    prim->SetExt(QString());
    prim->SetPhoneNum(number);
  };
  setPhone(QStringLiteral("BusinessFaxNumber"), QStringLiteral("Business Fax"), true);
  setPhone(QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("Business"), false);
}

// Settles each linked pair by its two times alone: the later side overwrites the other, and equal
// times change nothing. If both sides were edited, the earlier edit is lost in the fields that are
// carried over. False is returned just for a full folder.
bool TOLContactSyncRun::synchronise()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  // The folder is listed afresh, as the import and adding steps may have changed it.
  const QList<TOLApiItemPtr> items = fContactFolder->Items();
  for (int i = 0; i < items.size(); ++i) {
    progress(i + 1, int(items.size()));
    const TOLApiItemPtr &item = items.at(i);
    if (item->MessageClass() != kContactClass)
      continue;
    const QString link = item->UserProperty(kNAControl);
    // An empty link is never looked up. Items linked to a contact outside the loaded rows are left
    // alone.
    const auto found = link.isEmpty() ? fRowByControl.cend() : fRowByControl.constFind(link);
    if (found == fRowByControl.cend())
      continue;
    const TOLGroupRow &row = fRows.at(*found);
    const int newer = CompareTimes(folderTime(*item), row.TimeStamp);
    if (newer < 0) {
      fillItem(*item, row);
      bool full = false;
      if (!saveItem(*item, full)) {
        if (full)
          return false;
        continue;
      }
      // The save has just changed the item's time. Copying the new time to the contact makes the
      // pair equal for the next run; otherwise the item would look newer and be written back.
      stampContact(row.Key, folderTime(*item));
    } else if (newer > 0) {
      // The right is checked before anything is loaded or changed; without it both sides stay as
      // they are, and the message comes again in later runs while the folder remains newer.
      if (!TQVSecurity::GetModify(filler->ItemRights(QStringLiteral("QV_NAME"), row.Key))) {
        message(tr("\"%1\" was changed in the contact folder, but the current user may not change the contact; it "
                   "was left as it is.")
                    .arg(row.DisplayName));
        continue;
      }
      // The stored contact is loaded and then altered, rather than built from the item as on
      // import, because the item carries just some of its data.
      std::unique_ptr<TQVContactData> loaded = filler->FillContactDataByKey(row.Key, kContactFill, 0, 0);
      auto *contact = dynamic_cast<TQVContactWithAddresses *>(loaded.get());
      if (!contact) {
        message(tr("The contact \"%1\" could not be read.").arg(row.DisplayName));
        continue;
      }
      fillContact(contact, *item);
      // The contact gets the item's time on the engine's clock instead of the moment of saving,
      // which would make the database look newer in the next run.
      contact->SetTimeStamp(QVDateTime::WholeSeconds(folderTime(*item) + fClockOffset));
      contact->SetUseTimestamp(true);
      if (!filler->SaveItem(contact))
        message(tr("The contact \"%1\" could not be saved: %2").arg(row.DisplayName, contact->ExecError()));
    }
  }
  return true;
}

// Runs the steps in order and returns true when none failed and no stop was seen. The lists and
// the abort flag are reset first, so the object can be run again.
bool TOLContactSyncRun::Run(int aGRKey)
{
  fAbort = false;
  fGRKey = aGRKey;
  fCFGUIDList.Clear();
  fAddToOLList.clear();
  fFolderOnlyList.clear();
  // The engine's clock against this machine's, read once per run.
  fClockOffset = 0;
  // SQLite runs inside this process and has no clock of its own, so the offset stays 0; it also
  // stays 0 when the query fails.
  if (TQVADOConnection *con = fDatamod->DBConnection(); con && con->ProviderType() != ptSQLite) {
    // The engine's time is set against the middle of the two readings, which evens out the time
    // the query takes. With 12:00:00 before, 12:00:02 after and 14:00:01 from the engine, the
    // offset is exactly two hours.
    const TDateTime before = QVDateTime::Now();
    auto a = con->ExecuteSQL(QStringLiteral("SELECT ") + SQLCurrentTimestamp(con->ProviderType()) +
                             QStringLiteral(" AS QV_NOW"));
    const TDateTime after = QVDateTime::Now();
    if (a->ExecSuccess && a->DataSet() && a->DataSet()->First()) {
      const TDateTime engine = a->DataSet()->Field(0).AsDateTime();
      // A zero time is taken as no answer; used as a real one it would shift the stamps by the
      // whole date.
      if (engine != 0)
        fClockOffset = engine - (before + after) / 2;
    }
  }
  // A whole number of seconds: only a zone or a real skew counts.
  fClockOffset = std::round(fClockOffset * 86400.0) / 86400.0;

  step(tr("Connecting to Outlook Contact Folder"));
  if (!connect()) {
    message(tr("Add / Update is unable to finish due to previous errors."));
    return false;
  }
  done(tr("Connecting to Outlook Contact Folder ... Completed Successfully "));

  bool fullStop = false;
  struct TStep
  {
    QString Label, Done;
    std::function<bool()> Work;
  };
  QList<TStep> steps = {
      {tr("Getting Quorvane Contacts"), tr("Getting Quorvane Contacts ... Completed Successfully "),
       [&] {
         loadGroup(fGRKey);
         return true;
       }},
      {tr("Getting Outlook Contacts"), tr("Getting Outlook Contacts ... Completed Successfully "),
       [&] { return readFolder(); }},
      {tr("Finding Differences between QV and OL"),
       tr("Finding Differences between Quorvane and Outlook ... Completed Successfully "),
       [&] {
         findDifferences(!ComparesBothWays());
         return true;
       }},
      {tr("Adding New Contacts to Oulook"), tr("Adding New Contacts to Outlook ... Completed Successfully "),
       [&] { return addToOutlook(); }},
      {tr("Synchronizing contact information"), tr("Synchronizing contact information ... Completed Successfully "),
       [&] { return synchronise(); }},
  };
  // Index 2 places the step after the folder has been read and before the opposite comparison. In
  // this mode findDifferences does not reload the group, so both comparisons use the same rows.
  if (ComparesBothWays())
    steps.insert(2, {tr("Finding Differences between OL and QV"),
                     tr("Finding Differences between Outlook and Quorvane ... Completed Successfully "), [&] {
                       findFolderOnly();
                       return true;
                     }});
  for (const TStep &s : steps) {
    // A stop is looked at before a step starts, and it leaves the loop without the message about
    // previous errors.
    if (stopRequested())
      break;
    step(s.Label);
    if (!s.Work()) {
      fullStop = true;
      break;
    }
    done(s.Done);
  }
  if (fullStop)
    message(tr("Add / Update is unable to finish due to previous errors."));
  if (fProgress) {
    fProgress->TaskStarted(tr("Finished"));
    fProgress->Progress(0);
  }
  return !fAbort && !fullStop;
}

// Unlinks the folder's items, so that the next run treats its contacts as new and imports them
// through the duplicate handling. It connects by itself and needs no earlier Run.
bool TOLContactSyncRun::ClearGUIDs()
{
  if (!connect())
    return false;
  const QList<TOLApiItemPtr> items = fContactFolder->Items();
  for (int i = 0; i < items.size(); ++i) {
    progress(i + 1, int(items.size()));
    const TOLApiItemPtr &item = items.at(i);
    if (!item->HasUserProperty(kNAControl) || item->UserProperty(kNAControl).isEmpty())
      continue;
    // The property is blanked, not removed; readFolder takes an empty link for none.
    item->AddUserProperty(kNAControl, QString());
    bool full = false;
    // Another save error is reported and the loop goes on, leaving that item linked in the folder;
    // true therefore does not mean that each link is gone.
    if (!saveItem(*item, full) && full)
      return false;
  }
  return true;
}
