/*
 * Keeps one contact group and one GroupWise address book in step. An entry is tied to its contact
 * by the contact's control value, kept in the entry's DBID field. Run reads the group, then the
 * book, imports unlinked entries, compares both sets of control values, adds missing group
 * contacts to the book, imports entries whose link resolves to no contact, and lastly pushes
 * edited contacts. Person entries go through TDupAction and its collision options; company entries
 * are matched by display name here. Run relies on PrepareBook and FindTitleAndDepartment but calls
 * neither. A failed save or field write becomes a message and the run goes on.
 */
#include "GwAddrBookSyncRun.h"

#include "ContactSyncProgress.h"
#include "CU.h"
#include "DuplicateActions.h"
#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVLogs.h"
#include "QVPropertyManager.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "RichTextRTF.h"
#include "WinUtils.h"

#include <utility>

namespace {

// Holds the contact's GuidKey, not its numeric key. It is written when an entry is imported or
// added, and read back to find the contact again on later runs.
const QString kDBID = QStringLiteral("DBID");
constexpr int kTextField = 1;
// Phones, addresses, company, properties, groups and the property
// manager's data.
constexpr TQVFillOptionsSet kEntryFill = 1223;

// The match is case-sensitive and finds parts of words, so the caller upper-cases the text first:
// "WORKSHOP" counts as holding "WORK".
bool holdsAny(const QString &aText, std::initializer_list<const char *> aWords)
{
  for (const char *w : aWords)
    if (aText.contains(QLatin1String(w)))
      return true;
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Settings

TGwAddrBookSyncRegRdr::TGwAddrBookSyncRegRdr(const QString &aDatabaseName)
    : TContactSyncRegRdr(QStringLiteral("frmGwAddrBookSync"), aDatabaseName)
{
}

// -1 stands for no group chosen yet, the same value ImportContact takes as "join no group".
int TGwAddrBookSyncRegRdr::GroupKey() { return dbInt("Group Key", -1); }
void TGwAddrBookSyncRegRdr::SetGroupKey(int aValue) { setDbInt("Group Key", aValue); }
QString TGwAddrBookSyncRegRdr::GroupWiseABName() { return dbString("GroupWise AB Name"); }
void TGwAddrBookSyncRegRdr::SetGroupWiseABName(const QString &aValue) { setDbString("GroupWise AB Name", aValue); }

// Goes through readBool rather than the dbInt and dbString helpers the settings above use; false
// when nothing has been stored.
bool TGwAddrBookSyncRegRdr::PushCompanyRecsToGW()
{
  return readBool(QStringLiteral("PushCompanyRecsToGW"), false);
}

void TGwAddrBookSyncRegRdr::SetPushCompanyRecsToGW(bool aValue)
{
  writeBool(QStringLiteral("PushCompanyRecsToGW"), aValue);
}

// Deletes the database's whole key, so the group, the book name and the collision options kept
// there go together. The DBID values already written into the book stay, and a later run still
// recognises those entries.
void TGwAddrBookSyncRegRdr::BreakAssociation()
{
  CloseKey();
  DeleteKey(DatabaseKey());
}

// ---------------------------------------------------------------------------
// Books

QStringList TGwAddrBookSyncRun::BookNames(const TGWApiAccountPtr &aAccount, QString *aError)
{
  // A null account gives an empty list without an error text. If reading fails part way, the names
  // gathered so far are still returned, so a caller has to look at aError to tell a short list
  // from a complete one.
  QStringList names;
  if (!aAccount)
    return names;
  try {
    for (const TGWApiAddressBookPtr &b : aAccount->AddressBooks())
      if (!b->Name().contains(QLatin1String("Novell GroupWise Address Book")) &&
          !b->Name().contains(QLatin1String("Novell LDAP Address Book")))
        names << b->Name();
  } catch (const TQVMailError &e) {
    if (aError)
      *aError = TWinUtils::GetExceptionInfo(QStringLiteral("GwAddrBookSync"), QStringLiteral("SetupAddressBooks"),
                                            QStringLiteral("Accessing Address Books"), e);
  }
  return names;
}

// Makes sure the chosen book defines the DBID field before a run links entries with it. The name
// must match exactly, while the field is looked for without regard to case, so a book that already
// spells it "dbid" does not get a second definition.
bool TGwAddrBookSyncRun::PrepareBook(const TGWApiAccountPtr &aAccount, const QString &aBookName, QString &aError)
{
  try {
    for (const TGWApiAddressBookPtr &b : aAccount->AddressBooks()) {
      if (b->Name() != aBookName)
        continue;
      if (!b->FieldNames().contains(kDBID, Qt::CaseInsensitive))
        b->AddFieldDefinition(kDBID, kTextField);
      return true;
    }
    aError = tr("There is no address book \"%1\".").arg(aBookName);
  } catch (const TQVMailError &e) {
    aError = e.Text();
  }
  return false;
}

// ---------------------------------------------------------------------------
// The run

TGwAddrBookSyncRun::TGwAddrBookSyncRun(TQVDatamod *aDatamod, TGWApiAccountPtr aAccount, TDupAction *aDupAction)
    : fDatamod(aDatamod ? aDatamod : QVDatamod()), fAccount(std::move(aAccount)), fDupAction(aDupAction)
{
}

TGwAddrBookSyncRun::~TGwAddrBookSyncRun() = default;

// Remembers a stop request: once stopAsked() has answered true, fStop stays set until the next Run
// clears it. Run asks between its steps and not inside their loops, so a step that has begun is
// carried through.
bool TGwAddrBookSyncRun::stopRequested()
{
  if (stopAsked())
    fStop = true;
  return fStop;
}

QString TGwAddrBookSyncRun::field(const TGWApiAddressBookEntryPtr &aEntry, const QString &aName) const
{
  // A field an entry lacks reads as empty.
  return aEntry->HasField(aName) ? aEntry->FieldValue(aName, kTextField) : QString();
}

// Finds the property definitions described as "Title" and "Department" (whole text, any case) and
// notes whether persons and companies may carry them. With no property manager the keys stay -1
// and the flags false, which makes readEntryInto and writeFields leave both fields out. Run uses
// whatever the last call found, so call it again when the definitions or the user's rights change.
void TGwAddrBookSyncRun::FindTitleAndDepartment()
{
  fPropDefKeyTitle = fPropDefKeyDept = -1;
  fTitleAssocWithPerson = fTitleAssocWithCompany = fDeptAssocWithPerson = fDeptAssocWithCompany = false;
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  TQVPropertyManager *man = filler ? filler->PropertyManager() : nullptr;
  if (!man)
    return;
  for (TQVTabList *tabs : {man->PersonTabs(), man->CompanyTabs()}) {
    if (!tabs)
      continue;
    for (int i = 0; i < tabs->Count(); ++i) {
      auto *tab = static_cast<TQVTab *>(tabs->GetiItem(i));
      TQVPropDefsList *defs = tab->PropertyDefs();
      for (int j = 0; defs && j < defs->Count(); ++j) {
        auto *def = static_cast<TQVPropDef *>(defs->GetiItem(j));
        const QString desc = def->Description().toUpper();
        const bool title = desc == QLatin1String("TITLE");
        if (!title && desc != QLatin1String("DEPARTMENT"))
          continue;
        (title ? fPropDefKeyTitle : fPropDefKeyDept) = def->DBKey();
        // The flag needs both a definition on that kind of tab and the right to modify it. Without
        // the right the import leaves the value in the book and adds no property.
        const bool may = TQVSecurity::GetModify(
            fDatamod->GetEffectiveRights(fDatamod->DBConnection(), def->DBKey(), QStringLiteral("QV_PID")));
        const bool person = tab->TabType() == ctPerson;
        if (title)
          (person ? fTitleAssocWithPerson : fTitleAssocWithCompany) = may;
        else
          (person ? fDeptAssocWithPerson : fDeptAssocWithCompany) = may;
      }
    }
  }
}

bool TGwAddrBookSyncRun::connect(const QString &aBookName)
{
  // Dropped first, so that a failed connect cannot leave the book of an earlier run in use.
  fAddrBook.reset();
  if (!fAccount) {
    message(tr("Unable to connect to GroupWise."));
    return false;
  }
  try {
    for (const TGWApiAddressBookPtr &b : fAccount->AddressBooks())
      if (b->Name() == aBookName)
        fAddrBook = b;
  } catch (const TQVMailError &e) {
    message(tr("The address books cannot be read: %1").arg(e.Text()));
    return false;
  }
  if (!fAddrBook)
    message(tr("There is no address book \"%1\".").arg(aBookName));
  return fAddrBook != nullptr;
}

// Adds the entry's values to the contact as new phones, addresses and properties; nothing already
// in those lists is replaced. That matters for importCompany, which may pass a company filled from
// the database. The caller sets the names, and saves the contact afterwards.
void TGwAddrBookSyncRun::readEntryInto(TQVContactWithAddresses *aContact, const TGWApiAddressBookEntryPtr &aEntry,
                                       bool aPerson)
{
  // writeFields puts a person's office number in "Office Phone Number" but a company's primary
  // phone in "Phone Number". Reading the second when the first is empty covers both kinds of
  // entry.
  QString office = field(aEntry, QStringLiteral("Office Phone Number"));
  if (office.isEmpty())
    office = field(aEntry, QStringLiteral("Phone Number"));
  const std::pair<QString, QString> phones[] = {
      {QStringLiteral("Office"), office},
      {QStringLiteral("Home"), field(aEntry, QStringLiteral("Home Phone Number"))},
      {QStringLiteral("Fax"), field(aEntry, QStringLiteral("Fax Number"))},
      {QStringLiteral("Cell"), field(aEntry, QStringLiteral("Cellular Phone Number"))},
  };
  for (const auto &[desc, number] : phones) {
    if (number.isEmpty())
      continue;
    TQVPhone *p = aContact->Phones()->New();
    p->SetDescription(desc);
    p->SetPhoneNum(number);
  }
  const QString street = field(aEntry, QStringLiteral("Address")), city = field(aEntry, QStringLiteral("City")),
                state = field(aEntry, QStringLiteral("State")), zip = field(aEntry, QStringLiteral("ZIP Code")),
                country = field(aEntry, QStringLiteral("Country")),
                email = field(aEntry, QStringLiteral("E-Mail Address"));
  // The e-mail address is stored on the postal address, so an entry with nothing but an e-mail
  // still needs an "Office" address to carry it. Joining the texts tests the six fields at once.
  if (!(street + city + state + zip + country + email).isEmpty()) {
    TQVAddress *a = aContact->Addresses()->New();
    a->SetDescription(QStringLiteral("Office"));
    a->SetAddr(street);
    a->SetCity(city);
    a->SetState(state);
    a->SetZip(zip);
    a->SetCountry(country);
    a->SetEmail(email);
  }
  // A property is added when its definition was found, this kind of contact may carry it and the
  // entry has a value; otherwise it is passed over without a message.
  auto addProp = [&](int aDefKey, bool aCarried, const QString &aField) {
    const QString value = field(aEntry, aField);
    if (aDefKey < 0 || !aCarried || value.isEmpty())
      return;
    auto *p = static_cast<TQVProperty *>(aContact->Properties()->NewItem());
    p->SetPropDefKey(aDefKey);
    p->SetStringValue(value);
  };
  addProp(fPropDefKeyTitle, aPerson ? fTitleAssocWithPerson : fTitleAssocWithCompany, QStringLiteral("Title"));
  addProp(fPropDefKeyDept, aPerson ? fDeptAssocWithPerson : fDeptAssocWithCompany, QStringLiteral("Department"));
  // An empty field leaves the contact's own comment as it is.
  const QString comments = field(aEntry, QStringLiteral("Comments"));
  if (!comments.isEmpty())
    aContact->SetComment(comments);
}

// Imports one entry as a person, lets TDupAction apply the chosen collision action, and links the
// entry to whichever contact was saved. When a duplicate was appended to or overwritten, that is
// the existing contact, so the entry ends up tied to it.
void TGwAddrBookSyncRun::importPerson(const TGWApiAddressBookEntryPtr &aEntry)
{
  TQVPersonData person;
  TQVCompanyData company;
  person.SetFirstName(field(aEntry, QStringLiteral("First Name")));
  person.SetLastName(field(aEntry, QStringLiteral("Last Name")));
  person.SetDisplayName(field(aEntry, QStringLiteral("Name")));
  person.SetActive(true);
  const QString organization = field(aEntry, QStringLiteral("Organization"));
  bool passCompany = false;
  if (!organization.isEmpty()) {
    const int existing = fDatamod->GetCompanyNAKeyFromDisplayName(organization);
    // An employer that already exists is linked directly by key and not handed to ImportContact,
    // so the collision action is not applied to it. An unknown one is passed along as a new
    // company, which ImportContact saves first and then links to the person.
    if (existing > 0) {
      TQVCompanyData link;
      link.SetDBKey(existing);
      link.SetDisplayName(organization);
      link.SetGuidKey(fDatamod->GetControlFromKey(fDatamod->DBConnection(), existing));
      link.SetModified(false);
      person.SetCompany(&link);
    } else {
      company.SetDisplayName(organization);
      company.SetActive(true);
      passCompany = true;
    }
  }
  readEntryInto(&person, aEntry, true);
  // The action's message list grows over the whole run, so only the lines this call added are
  // forwarded. With 3 messages before and 5 after, those at index 3 and 4 are shown.
  const int before = fDupAction->Messages().size();
  const TDupImportResult r = fDupAction->ImportContact(&person, passCompany ? &company : nullptr, fGroupKey);
  for (int i = before; i < fDupAction->Messages().size(); ++i)
    message(fDupAction->Messages().at(i));
  // A person that was ignored or could not be saved leaves the entry without a DBID, so the next
  // run meets it as unlinked and tries again.
  if (!r.PersonSaved || r.PersonControl.isEmpty())
    return;
  try {
    aEntry->AddField(kDBID, kTextField, r.PersonControl);
  } catch (const TQVMailError &e) {
    message(tr("The entry \"%1\" could not be linked: %2").arg(aEntry->DisplayName(), e.Text()));
  }
  // Listed by key, unlike linked entries, which Run lists by control value. Suppose the entry was
  // merged into group member 42: the member's control was not among the book's links, so Run plans
  // to add it to the book, but addContactToBook finds "42" here and makes no second entry.
  fAbNAKeyList << QString::number(r.PersonKey);
}

// Imports a company entry without TDupAction, so the collision options have no say: a company of
// the same display name is extended if the user may modify it, and otherwise a new one is made.
// The entry is linked and the company joins the group after the first save, which has to succeed.
void TGwAddrBookSyncRun::importCompany(const TGWApiAddressBookEntryPtr &aEntry)
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  const QString name = field(aEntry, QStringLiteral("Name"));
  std::unique_ptr<TQVCompanyData> company;
  const int existing = fDatamod->GetCompanyNAKeyFromDisplayName(name);
  if (existing > 0) {
    if (!TQVSecurity::GetModify(filler->ItemRights(QStringLiteral("QV_NAME"), existing))) {
      message(tr("The entry \"%1\" names a company the current user may not change; it was left as it is.")
                  .arg(name));
      return;
    }
    company = filler->FillCompanyDataByKey(existing, foPhone | foAddress | foProperties, 0, 0);
  }
  if (!company) {
    company = std::make_unique<TQVCompanyData>();
    company->SetDisplayName(name);
    company->SetActive(true);
    company->SetRevision(1);
  }
  if (field(aEntry, QStringLiteral("E-Mail Type")) == QLatin1String("NGW"))
    company->SetConType(ctCompany);
  readEntryInto(company.get(), aEntry, false);
  if (!filler->SaveItem(company.get())) {
    message(tr("The company \"%1\" could not be saved: %2").arg(name, company->ExecError()));
    return;
  }
  // The entry's own data fills the primaries the company still lacks.
  TQVPhoneList *phones = company->Phones();
  TQVAddressList *addresses = company->Addresses();
  // Primaries are filled in after the first save, and a second save follows only if one was set. A
  // primary the company already has is kept.
  bool changed = false;
  if (!phones->PrimPhone() && phones->PhoneByDescription(QStringLiteral("Office"))) {
    phones->SetPrimPhone(phones->PhoneByDescription(QStringLiteral("Office")));
    changed = true;
  }
  if (!phones->PrimFax() && phones->PhoneByDescription(QStringLiteral("Fax"))) {
    phones->SetPrimFax(phones->PhoneByDescription(QStringLiteral("Fax")));
    changed = true;
  }
  if (!addresses->PrimAddress() && addresses->ItemByDescription(QStringLiteral("Office"), false)) {
    addresses->SetPrimAddress(addresses->ItemByDescription(QStringLiteral("Office"), false));
    changed = true;
  }
  // Unlike the other primaries, this needs a search: an "Office" address may have no e-mail, so
  // the first one that does is taken.
  if (!addresses->PrimEmail())
    for (int i = 0; i < addresses->Count(); ++i)
      if (addresses->GetAddress(i)->Description() == QLatin1String("Office") &&
          !addresses->GetAddress(i)->Email().isEmpty()) {
        addresses->SetPrimEmail(addresses->GetAddress(i));
        changed = true;
        break;
      }
  if (changed && !filler->SaveItem(company.get()))
    message(tr("The primary entries of \"%1\" could not be saved: %2").arg(name, company->ExecError()));
  try {
    aEntry->AddField(kDBID, kTextField, company->GuidKey());
  } catch (const TQVMailError &e) {
    message(tr("The entry \"%1\" could not be linked: %2").arg(name, e.Text()));
  }
  QString error;
  // Companies join the group under the same rights as persons.
  if (!TQVUtils::AddContactToGroup(fDatamod->DBConnection(), filler, company->DBKey(), fGroupKey, &error))
    message(error.isEmpty() ? tr("\"%1\" was not added to the group: the contact may not be changed.").arg(name)
                            : tr("\"%1\" could not be added to the group: %2").arg(name, error));
}

// Imports an entry unless its DBID leads to a stored contact; such a contact is left alone even if
// it is outside the group. A DBID unknown to this database is treated like a missing one, and the
// import then links the entry afresh. An empty DBID is looked up as "-1".
void TGwAddrBookSyncRun::importEntry(const TGWApiAddressBookEntryPtr &aEntry)
{
  const QString dbid = field(aEntry, kDBID);
  const int key = fDatamod->DataFiller()->GetNAKeyFromControl(dbid.isEmpty() ? QStringLiteral("-1") : dbid);
  if (key > 0)
    return;
  if (aEntry->ObjType() == 2)
    importCompany(aEntry);
  else
    importPerson(aEntry);
}

// Copies the contact's values into the entry, the DBID link included, and returns true when
// nothing was refused. Fields are first collected as name and text pairs, then written one by one.
// pushModified relies on the result: after false the contact keeps its revision number and is
// pushed again on the next run.
bool TGwAddrBookSyncRun::writeFields(TQVContactData *aContact, const TGWApiAddressBookEntryPtr &aEntry)
{
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(aContact);
  const bool person = aContact->ConType() == ctPerson;
  QList<std::pair<QString, QString>> fields = {
      {kDBID, aContact->GuidKey()},
      {QStringLiteral("First Name"), aContact->FirstName()},
      {QStringLiteral("Last Name"), aContact->LastName()},
      {QStringLiteral("Name"), aContact->DisplayName()},
  };
  if (person)
    if (auto *asc = dynamic_cast<TQVContactAscCompData *>(aContact); asc && asc->IsCompanyCreated())
      fields << std::pair{QStringLiteral("Organization"), asc->Company()->DisplayName()};
  // A comment the rich-text reader refuses is left as the book has it:
  // its refusal is a message to the user, never the contact's data. The
  // contact stays due, so a raised limit pushes it on the next run.
  bool ok = true;
  QString comment = aContact->Comment();
  if (TQVRTF::IsRTFText(comment)) {
    QString refusal;
    const QString rtf = std::exchange(comment, QString());
    if (!TQVRTF::RTFToPlainText(rtf, comment, refusal)) {
      message(tr("The comment of \"%1\" was not written to the address book: %2")
                  .arg(aContact->DisplayName(), refusal));
      ok = false;
    } else {
      fields << std::pair{QStringLiteral("Comments"), comment};
    }
  } else {
    fields << std::pair{QStringLiteral("Comments"), comment};
  }
  if (withAddresses) {
    if (TQVAddress *a = withAddresses->Addresses()->PrimAddress()) {
      fields << std::pair{QStringLiteral("Address"), a->Addr()} << std::pair{QStringLiteral("City"), a->City()}
             << std::pair{QStringLiteral("State"), a->State()} << std::pair{QStringLiteral("ZIP Code"), a->Zip()}
             << std::pair{QStringLiteral("Country"), a->Country()};
    }
    if (TQVAddress *e = withAddresses->Addresses()->PrimEmail())
      fields << std::pair{QStringLiteral("E-Mail Address"), e->Email()};
    TQVPhoneList *phones = withAddresses->Phones();
    if (person) {
      // The first matching group decides, so the order counts: "Work Cell" holds both WORK and
      // CELL and goes to the office number. Descriptions that fit no group are not written. The
      // fax number comes from the primary fax below, for persons and companies alike.
      for (int i = 0; i < phones->Count(); ++i) {
        const TQVPhone *p = phones->GetPhone(i);
        const QString desc = p->Description().toUpper();
        if (holdsAny(desc, {"OFFICE", "WORK", "BUSINESS"}))
          fields << std::pair{QStringLiteral("Office Phone Number"), TCU::FormatPhoneNumber(p)};
        else if (holdsAny(desc, {"CELL", "CELLULAR", "MOBILE"}))
          fields << std::pair{QStringLiteral("Cellular Phone Number"), TCU::FormatPhoneNumber(p)};
        else if (holdsAny(desc, {"HOME"}))
          fields << std::pair{QStringLiteral("Home Phone Number"), TCU::FormatPhoneNumber(p)};
      }
    } else if (TQVPhone *p = phones->PrimPhone()) {
      fields << std::pair{QStringLiteral("Phone Number"), TCU::FormatPhoneNumber(p)};
    }
    if (TQVPhone *f = phones->PrimFax())
      fields << std::pair{QStringLiteral("Fax Number"), TCU::FormatPhoneNumber(f)};
  }
  // Gives an empty text when the definition is unknown or the contact lacks the property, and
  // empty texts are not written. That is why one flag for either kind of contact is enough for the
  // two tests below.
  auto propText = [&](int aDefKey) {
    TQVProperty *p = aDefKey >= 0 ? aContact->Properties()->PropertyByPropDefKey(aDefKey) : nullptr;
    return p ? p->StringValue() : QString();
  };
  if (fTitleAssocWithPerson || fTitleAssocWithCompany)
    fields << std::pair{QStringLiteral("Title"), propText(fPropDefKeyTitle)};
  if (fDeptAssocWithPerson || fDeptAssocWithCompany)
    fields << std::pair{QStringLiteral("Department"), propText(fPropDefKeyDept)};
  for (const auto &[name, value] : fields) {
    // An empty value is not sent, so the entry keeps what it had in that field.
    if (value.isEmpty())
      continue;
    // Caught per field, so that one refused field does not keep the remaining ones from being
    // written.
    try {
      aEntry->AddField(name, kTextField, value);
    } catch (const TQVMailError &e) {
      message(tr("The field \"%1\" of \"%2\" could not be written: %3").arg(name, aContact->DisplayName(), e.Text()));
      ok = false;
    }
  }
  return ok;
}

// Creates the entry and fills it in. True means that the entry exists, even if writeFields had to
// report a field: the callers then list the contact as present and do not add it twice.
bool TGwAddrBookSyncRun::addEntry(TQVContactData *aContact)
{
  QString email;
  if (auto *w = dynamic_cast<TQVContactWithAddresses *>(aContact))
    if (TQVAddress *e = w->Addresses()->PrimEmail())
      email = e->Email();
  TQVSQLLog::Log(QStringLiteral("Trying to add ") + aContact->DisplayName() + QStringLiteral(", email is ") + email +
                     QStringLiteral(", type is ") + QString::number(aContact->ConType()),
                 QString());
  TGWApiAddressBookEntryPtr entry;
  try {
    entry = fAddrBook->AddEntry(aContact->DisplayName(), email, QStringLiteral("Quorvane"), aContact->ConType());
  } catch (const TQVMailError &e) {
    TQVSQLLog::Log(QStringLiteral("Failed"), e.Text());
    message(tr("\"%1\" could not be added to the address book: %2").arg(aContact->DisplayName(), e.Text()));
    return false;
  }
  TQVSQLLog::Log(QStringLiteral("success"), QString());
  writeFields(aContact, entry);
  TQVSQLLog::Log(QStringLiteral("success adding related fields"), QString());
  return true;
}

// Adds the contact with this control value to the book, preceded by its company when companies are
// pushed too. A control that leads to no contact is passed over silently. The company need not
// belong to the group.
void TGwAddrBookSyncRun::addContactToBook(const QString &aControl)
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  const int key = fDatamod->GetNAKeyFromControl(fDatamod->DBConnection(), aControl);
  if (key <= 0)
    return;
  std::unique_ptr<TQVContactData> contact = filler->FillContactDataByKey(key, kEntryFill, 0, 0);
  if (!contact) {
    message(tr("The contact %1 could not be read.").arg(key));
    return;
  }
  if (contact->ConType() == ctPerson) {
    auto *person = static_cast<TQVContactAscCompData *>(contact.get());
    // The company must be stored (key above 0) and not yet listed. When two colleagues are added
    // in one run, the first brings the company in and the second finds its key in the list.
    if (fPushCompanies && person->IsCompanyCreated() && person->Company()->DBKey() > 0 &&
        !fAbNAKeyList.contains(QString::number(person->Company()->DBKey()))) {
      const int companyKey = person->Company()->DBKey();
      if (auto company = filler->FillContactDataByKey(companyKey, kEntryFill, 0, 0); company && addEntry(company.get()))
        fAbNAKeyList << QString::number(companyKey);
    }
  }
  if (!fAbNAKeyList.contains(QString::number(key)) && addEntry(contact.get()))
    fAbNAKeyList << QString::number(key);
}

void TGwAddrBookSyncRun::pushModified()
{
  // The group's contacts the user may read, with the revision each had
  // when it was read: only a contact still at it afterwards is marked
  // pushed, so an edit made meanwhile is pushed by the next run.
  TQVADOConnection *con = fDatamod->DBConnection();
  // Contact key as text, with the revision number read for it. A number above 0 means that the
  // contact has changes still to be pushed; a successful push sets it to 0.
  QHash<QString, int> changed;
  {
    QString sql = QStringLiteral("SELECT N.NA_KEY, N.NA_REVISION_NUMBER FROM QV_NAME N INNER JOIN QV_GROUP_NAME G ON "
                                 "G.VZ_NA_KEY = N.NA_KEY WHERE G.VZ_GR_KEY = ? AND N.NA_REVISION_NUMBER > 0");
    // Added when the connection has security switched on, to limit the query to contacts the user
    // may read.
    if (con->Security())
      sql += fDatamod->DataFiller()->ContactSecurityCondition(QStringLiteral("N.NA_KEY"));
    TQVQuery q(con);
    q.SetSQL(sql);
    q.AddBindValue(fGroupKey);
    if (!q.Open()) {
      message(tr("The changed contacts of the group could not be read: %1").arg(q.LastError()));
      return;
    }
    for (q.First(); !q.Eof(); q.Next())
      changed.insert(q.Field(0).AsString(), q.Field(1).AsInteger());
  }
  // With nothing due, the book is not read again.
  if (changed.isEmpty())
    return;
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  QStringList problems;
  // A fresh reading, so entries added or linked earlier in this run are found by their DBID as
  // well.
  const QList<TGWApiAddressBookEntryPtr> entries = fAddrBook->Entries(&problems);
  for (const QString &p : problems)
    message(p);
  QHash<QString, int> keyOfControl;
  for (int i = 0; i < entries.size(); ++i) {
    progress(i + 1, int(entries.size()));
    const TGWApiAddressBookEntryPtr &entry = entries.at(i);
    const QString dbid = field(entry, kDBID);
    if (dbid.isEmpty())
      continue;
    const int key = filler->GetNAKeyFromControl(dbid);
    if (key <= 0 || !changed.contains(QString::number(key)))
      continue;
    std::unique_ptr<TQVContactData> contact = filler->FillContactDataByKey(key, kEntryFill, 0, 0);
    // A contact that cannot be read or was not fully written skips the update below and so stays
    // due.
    if (!contact || !writeFields(contact.get(), entry))
      continue;
    TQVQuery q(fDatamod->DBConnection());
    // If the revision read was 5 and an edit has since made it 7, the update matches no row and
    // the contact stays due. That is not an error, so no message appears.
    q.SetSQL(QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 0 WHERE NA_KEY = ? AND NA_REVISION_NUMBER = ?"));
    q.AddBindValue(key);
    q.AddBindValue(changed.value(QString::number(key)));
    if (!q.ExecSQL()) {
      TQVSQLLog::Log(q.SQL(), q.LastError());
      message(tr("\"%1\" was pushed, but could not be marked as pushed: %2").arg(contact->DisplayName(), q.LastError()));
    }
  }
}

// Runs the whole exchange step by step and returns false when it cannot start or was stopped
// between steps; work done by then stays. True means that the steps were gone through, not that
// they were free of problems, which are reported through message.
bool TGwAddrBookSyncRun::Run(int aGroupKey, const QString &aBookName)
{
  // Results of an earlier run are cleared, so the object can be used again. The messages and
  // duplicate rows held by fDupAction are left to its owner.
  fStop = false;
  fGroupKey = aGroupKey;
  fAbNAKeyList.clear();
  fAddToCwList.clear();
  fAddToGwList.clear();
  fGroupControls.clear();
  fGroupKeyList.Clear();
  if (!fDupAction || !fDatamod->DataFiller()) {
    message(tr("The database is not open."));
    return false;
  }

  step(tr("Connecting to GroupWise"));
  if (!connect(aBookName))
    return false;

  // Reads the book anew at each call, because the steps between change its entries. Problems with
  // single entries and a failure of the whole reading are both passed on as messages.
  auto entries = [&]() {
    QStringList problems;
    QList<TGWApiAddressBookEntryPtr> list;
    try {
      list = fAddrBook->Entries(&problems);
    } catch (const TQVMailError &e) {
      problems << e.Text();
    }
    for (const QString &p : problems)
      message(p);
    return list;
  };

  if (stopRequested())
    return false;
  step(tr("Getting Quorvane Contacts"));
  // Taken before the import below, which puts new contacts into the same group. Read later, those
  // contacts would look like members missing from the book.
  fDatamod->GenerateNAKeyControlListFromGRKey(fDatamod->DBConnection(), fGroupKeyList, fGroupKey);
  for (const QString &c : fGroupKeyList.L2)
    fGroupControls.insert(c);

  if (stopRequested())
    return false;
  step(tr("Getting GroupWise Contacts"));
  {
    const QList<TGWApiAddressBookEntryPtr> list = entries();
    for (int i = 0; i < list.size(); ++i) {
      progress(i + 1, int(list.size()));
      // An exception from one entry is reported and costs that entry alone; the loop goes on with
      // the next.
      try {
        const QString dbid = field(list.at(i), kDBID);
        if (!dbid.isEmpty())
          fAbNAKeyList << dbid;
        else
          importEntry(list.at(i));
      } catch (const std::exception &e) {
        message(tr("The entry \"%1\" was skipped: %2")
                    .arg(list.at(i)->DisplayName(), QString::fromLocal8Bit(e.what())));
      }
    }
  }

  if (stopRequested())
    return false;
  step(tr("Finding Differences between GW and QV"));
  // Collects links that point outside the group, and the step after it does the reverse. If the
  // group holds controls A and B and the book's entries carry B and C, C lands in fAddToCwList and
  // A in fAddToGwList.
  for (const QString &id : fAbNAKeyList)
    if (!fGroupControls.contains(id) && !fAddToCwList.contains(id))
      fAddToCwList << id;

  if (stopRequested())
    return false;
  step(tr("Finding Differences between QV and GW"));
  for (const QString &c : fGroupKeyList.L2)
    if (!fAbNAKeyList.contains(c) && !fAddToGwList.contains(c))
      fAddToGwList << c;

  if (stopRequested())
    return false;
  step(tr("Adding New Contacts to GroupWise"));
  for (int i = 0; i < fAddToGwList.size(); ++i) {
    progress(i + 1, int(fAddToGwList.size()));
    addContactToBook(fAddToGwList.at(i));
  }

  if (stopRequested())
    return false;
  step(tr("Adding New Contacts to Quorvane"));
  {
    // importEntry drops entries whose contact exists, so what gets imported here are entries whose
    // DBID leads to no contact in this database.
    const QList<TGWApiAddressBookEntryPtr> list = entries();
    for (int i = 0; i < list.size(); ++i) {
      progress(i + 1, int(list.size()));
      const QString dbid = field(list.at(i), kDBID);
      if (!dbid.isEmpty() && fAddToCwList.contains(dbid))
        importEntry(list.at(i));
    }
  }

  if (stopRequested())
    return false;
  step(tr("Pushing Modfied Contact Info to GroupWise"));
  // Comes last so that contacts which gained an entry in the steps above are marked as pushed in
  // the same run.
  pushModified();
  return true;
}
