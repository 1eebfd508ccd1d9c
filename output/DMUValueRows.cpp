/*
 * Collects the values a merge needs for many contacts with a few set-based queries instead of
 * loading every record. The reader's constructor translates the merge codes into the columns,
 * primary kinds and property definitions to fetch. Read then fills rows keyed by contact: names
 * first, then primary phones and addresses, then property values, where the later steps only
 * complete rows the first one made. OfContact builds the same kind of row from a record already
 * loaded, and both follow the same rules for choosing an address or a value. Rows only point to
 * their property values, which belong to the reader or to the loaded contact.
 */
#include "DMUValueRows.h"

#include "CU.h"
#include "DMUU.h"
#include "QVContact.h"
#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Joins keys for an IN list: 5 and 9 give "5,9". An empty list would leave "IN ()", which is no
// valid SQL, so callers test for that first.
QString keyList(const QList<int> &aKeys)
{
  QStringList texts;
  texts.reserve(aKeys.size());
  for (int k : aKeys)
    texts << QString::number(k);
  return texts.join(QLatin1Char(','));
}

QString column(const TQVQuery &aDS, const char *aName)
{
  return aDS.FieldByName(QLatin1String(aName)).AsString();
}

int intColumn(const TQVQuery &aDS, const char *aName)
{
  return aDS.FieldByName(QLatin1String(aName)).AsInteger();
}

// The fields of an address row, as a record reads them.
struct TAddressFields
{
  int Owner = -1;
  QString Description, Addr, City, State, Zip, Country, Url, Email;

  // The primary query may have selected only some of these columns, while readFirstAddresses
  // selects them all. The owner column is part of both.
  void Read(const TQVQuery &aDS)
  {
    Owner = intColumn(aDS, "AD_NA_KEY");
    Description = column(aDS, "AD_DESCRIPTION");
    Addr = column(aDS, "AD_ADDR");
    City = column(aDS, "AD_CITY");
    State = column(aDS, "AD_STATE");
    Zip = column(aDS, "AD_ZIP");
    Country = column(aDS, "AD_COUNTRY");
    Url = column(aDS, "AD_URL");
    Email = column(aDS, "AD_EMAIL");
  }
  // An entry holding only an e-mail address is no postal address.
  bool IsEmail() const
  {
    // The web address is not considered: an entry with only an e-mail and a URL still counts as an
    // e-mail entry, and one with no content at all does not.
    return Addr.isEmpty() && City.isEmpty() && State.isEmpty() && Zip.isEmpty() && Country.isEmpty() &&
           !Email.isEmpty();
  }
};

void setAddress(TQVMergeValueRow &aRow, const QString &aAddr, const QString &aCity, const QString &aState,
                const QString &aZip, const QString &aCountry, const QString &aUrl)
{
  // Also serves as the stop mark in readFirstAddresses, which leaves a row alone once this is set.
  aRow.HasAddress = true;
  // Lines stay apart by a carriage return, which a merge turns into a line
  // break.
  aRow.Addr = QString(aAddr).remove(QLatin1Char('\n'));
  aRow.City = aCity;
  aRow.State = aState;
  aRow.Zip = aZip;
  aRow.Country = aCountry;
  aRow.Url = aUrl;
}

void setAddress(TQVMergeValueRow &aRow, const TAddressFields &aAddress)
{
  setAddress(aRow, aAddress.Addr, aAddress.City, aAddress.State, aAddress.Zip, aAddress.Country, aAddress.Url);
}

// The entry the last link of a kind resolved to, if it resolved.
template <class T>
const T *resolvedEntry(const QHash<int, std::map<int, std::optional<T>>> &aFound, int aKey, int aType)
{
  // Null covers three cases: the contact has no link at all, none of this kind, or its last link
  // of the kind did not resolve. Otherwise the pointer leads into aFound and lasts as long as that
  // entry does.
  const auto mine = aFound.constFind(aKey);
  if (mine == aFound.constEnd())
    return nullptr;
  const auto f = mine->find(aType);
  return f != mine->end() && f->second ? &*f->second : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

TQVMergeValueRow TQVMergeValueRow::OfContact(TQVContactData *aContact)
{
  // A null contact yields a row with its default values.
  TQVMergeValueRow row;
  if (!aContact)
    return row;
  row.NAKey = aContact->DBKey();
  row.ConType = aContact->ConType();
  row.DisplayName = aContact->DisplayName();
  row.FirstName = aContact->FirstName();
  row.LastName = aContact->LastName();
  row.MiddleName = aContact->MiddleName();
  row.Salutation = aContact->Salutation();
  row.Gender = aContact->Gender();
  row.Generation = aContact->Generation();
  row.Active = aContact->Active();
  if (auto *asc = dynamic_cast<TQVContactAscCompData *>(aContact))
    if (asc->IsCompanyCreated())
      row.Organization = asc->Company()->DisplayName();
  if (auto *withAddr = dynamic_cast<TQVContactWithAddresses *>(aContact)) {
    TQVPhoneList *phones = withAddr->Phones();
    row.PrimaryPhone = TCU::FormatPhoneNumber(phones->PrimPhone());
    row.PrimaryFax = TCU::FormatPhoneNumber(phones->PrimFax());
    TQVAddressList *addresses = withAddr->Addresses();
    if (const TQVAddress *mail = addresses->PrimEmail())
      row.PrimaryEmail = mail->Email();
    // The same choice TDMUU makes for a single contact: the primary address if it is described,
    // else the first postal entry.
    const TQVAddress *a = addresses->PrimAddress();
    if (!a || a->Description().isEmpty())
      a = addresses->FirstAddress();
    if (a)
      setAddress(row, a->Addr(), a->City(), a->State(), a->Zip(), a->Country(), a->Url());
  }
  // The first value of a definition wins, as in readProperties. Only the pointer is stored, so the
  // contact has to outlive the row.
  TQVPropertyList *values = aContact->Properties();
  for (int i = 0; values && i < values->Count(); ++i)
    if (TQVProperty *p = values->GetProperty(i))
      if (!row.Properties.contains(p->PropDefKey()))
        row.Properties.insert(p->PropDefKey(), p);
  return row;
}

// ---------------------------------------------------------------------------

TQVMergeValueReader::TQVMergeValueReader(TQVDBDataFiller &aFiller, const QStringList &aCodes, bool aWithProperties)
    : fFiller(aFiller)
{
  // The code texts have to match the ones TDMUU builds, character for character. Display name and
  // key are not listed, because readNames selects them whatever the codes are.
  static const std::pair<const char *, const char *> nameColumns[] = {
      {"{*First Name*}", "NA_FNAME"},       {"{*Last Name*}", "NA_LNAME"},
      {"{*Middle Name*}", "NA_MNAME"},      {"{*Salutation*}", "NA_SALUTATION"},
      {"{*Gender*}", "NA_GENDER"},          {"{*Generational Qualifier*}", "NA_GENERATION"},
      {"{*Active*}", "NA_ACTIVE"}};
  static const std::pair<const char *, const char *> addressColumns[] = {
      {"{*Address*}", "AD_ADDR"},     {"{*City*}", "AD_CITY"},       {"{*State*}", "AD_STATE"},
      {"{*Postal Code*}", "AD_ZIP"}, {"{*Country*}", "AD_COUNTRY"}, {"{*Web Site*}", "AD_URL"}};
  // Several codes may need the same column, and a code may occur twice; each column still enters
  // the SELECT once.
  auto addColumn = [](QStringList &aList, const QString &aColumn) {
    if (!aList.contains(aColumn))
      aList << aColumn;
  };
  auto addType = [this](int aType) {
    if (!fPrimaryTypes.contains(aType))
      fPrimaryTypes << aType;
  };
  for (const QString &c : aCodes) {
    for (const auto &[code, name] : nameColumns)
      if (c == QLatin1String(code))
        addColumn(fNameColumns, QLatin1String(name));
    for (const auto &[code, name] : addressColumns)
      if (c == QLatin1String(code)) {
        fAddress = true;
        addType(ptPrimaryMailingAddress);
        // The description is fetched although no code shows it, because readPrimaries accepts a
        // linked address only when this column is filled. The codes "{*City*}" and "{*Email*}"
        // together thus ask for AD_DESCRIPTION, AD_CITY and AD_EMAIL.
        addColumn(fAddressColumns, QStringLiteral("AD_DESCRIPTION"));
        addColumn(fAddressColumns, QLatin1String(name));
      }
    if (c == QLatin1String("{*Organization Name*}"))
      fOrganization = true;
    else if (c == QLatin1String("{*Primary Phone*}"))
      addType(ptPrimaryPhone);
    else if (c == QLatin1String("{*Primary Fax*}"))
      addType(ptPrimaryFax);
    else if (c == QLatin1String("{*Primary Email*}") || c == QLatin1String("{*Email*}")) {
      // Both e-mail codes show the primary e-mail, so they share one kind and one column.
      addType(ptPrimaryEmail);
      addColumn(fAddressColumns, QStringLiteral("AD_EMAIL"));
    }
    // A value shows through its definition (TDMUU), so only the columns
    // its kind shows are read; a code without a definition shows nothing.
    int tabType = 0, defKey = 0;
    TQVPropertyManager *manager = aFiller.DBConnection() ? aFiller.PropertyManager() : nullptr;
    // Only owner types 1 and 2 pass, since this reader fetches contacts; an opportunity's property
    // code asks for nothing here. The parse has to come before the lookup because it supplies the
    // key.
    TQVPropDef *def = manager && aWithProperties && TDMUU::ParsePropertyCode(c, tabType, defKey) &&
                              (tabType == 1 || tabType == 2)
                          ? manager->PropDefByKey(defKey)
                          : nullptr;
    if (!def)
      continue;
    // Kept as text so that readProperties can join the keys straight into its IN list.
    addColumn(fPropDefKeys, QString::number(defKey));
    if (QVPropView::IsLinked(def->View())) {
      // The integer holds the key of the linked contact, whose name TDMUU looks up. The continue
      // skips the switch, as the definition's own type does not matter for a linked property.
      addColumn(fPropColumns, QStringLiteral("PD_INT"));
      continue;
    }
    switch (def->PropType()) {
    case ptString:
      addColumn(fPropColumns, QStringLiteral("PD_VARCHAR"));
      break;
    case ptInteger:
      addColumn(fPropColumns, QStringLiteral("PD_INT"));
      addColumn(fPropColumns, QStringLiteral("PD_VARCHAR"));
      break;
    case ptDate:
      addColumn(fPropColumns, QStringLiteral("PD_DATE"));
      break;
    // The text column is needed as well: TDMUU falls back to it when the number is -1.0.
    case ptFloat:
      addColumn(fPropColumns, QStringLiteral("PD_FLOAT"));
      addColumn(fPropColumns, QStringLiteral("PD_VARCHAR"));
      break;
    default:
      break;
    }
  }
  std::sort(fPrimaryTypes.begin(), fPrimaryTypes.end());
}

TQVMergeValueReader::~TQVMergeValueReader() = default;

// Keeps the message and returns false, so a failing step can report and leave in one statement.
bool TQVMergeValueReader::fail(const QString &aError)
{
  fLastError = aError;
  return false;
}

// Returns false with the reason in fLastError when there is no open connection or a query fails;
// aRows may then be only partly filled. No keys is a success with no rows, and a key without a
// matching contact is simply absent from the result.
bool TQVMergeValueReader::Read(const QList<int> &aKeys, QHash<int, TQVMergeValueRow> &aRows)
{
  aRows.clear();
  // This frees the property values handed out by the previous call, so rows kept from that call
  // must no longer use their Properties.
  fValues.clear();
  fLastError.clear();
  TQVADOConnection *con = fFiller.DBConnection();
  if (!con || !con->Connected())
    return fail(tr("The database connection is not open."));
  if (aKeys.isEmpty())
    return true;
  // The same " IN (5,9)" fragment limits all three steps to the requested contacts.
  const QString in = QStringLiteral(" IN (") + keyList(aKeys) + QLatin1Char(')');
  QHash<int, int> companies;
  // The names have to come first: the other steps skip contacts without a row, and readPrimaries
  // needs the companies found here. A step nobody asked for, or one with no rows to fill, costs no
  // query.
  return readNames(in, aRows, companies) && (aRows.isEmpty() || fPrimaryTypes.isEmpty() ||
                                              readPrimaries(in, aRows, companies)) &&
         (aRows.isEmpty() || fPropDefKeys.isEmpty() || readProperties(in, aRows));
}

// The contacts' columns; the company is the one of the contact's first
// name link, as a loaded record has it.
bool TQVMergeValueReader::readNames(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows,
                                    QHash<int, int> &aCompanies)
{
  // The company is needed for its name and for primary entries a person
  // may take from it; only a link to an organization counts.
  const bool companyKey = !fPrimaryTypes.isEmpty();
  // Without an organization or primary code the link table is not joined, and each contact comes
  // back as a single row.
  const bool withCompany = fOrganization || companyKey;
  QString sql = QStringLiteral("SELECT N.NA_KEY AS NA_KEY, N.NA_CONTYPE AS NA_CONTYPE, N.NA_DISPLAYNAME AS "
                               "NA_DISPLAYNAME");
  for (const QString &c : fNameColumns)
    sql += QStringLiteral(", N.") + c + QStringLiteral(" AS ") + c;
  if (companyKey)
    sql += QStringLiteral(", C.NA_KEY AS CO_KEY");
  if (fOrganization)
    sql += QStringLiteral(", C.NA_DISPLAYNAME AS CO_NAME");
  sql += QStringLiteral(" FROM QV_NAME N");
  // The company condition sits in the join and not in the WHERE clause, so a contact whose link
  // leads elsewhere, or who has no link, is still returned, with empty company columns.
  if (withCompany)
    sql += QStringLiteral(" LEFT JOIN QV_NAME_LINK L ON L.NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = "
                          "L.NL_NA_KEY AND C.NA_CONTYPE = ") +
           QString::number(ctCompany);
  sql += QStringLiteral(" WHERE N.NA_KEY") + aIn;
  // The first link counts: a contact without links has one row, whose
  // empty link sorts wherever the engine puts it.
  if (withCompany)
    sql += QStringLiteral(" ORDER BY L.NL_KEY");
  std::unique_ptr<TQVQuery> ds = fFiller.DBConnection()->MakeQuery();
  ds->SetSQL(sql);
  if (!ds->Open())
    return fail(ds->LastError());
  for (; !ds->Eof(); ds->Next()) {
    const int type = intColumn(*ds, "NA_CONTYPE");
    if (type != ctPerson && type != ctCompany && type != ctProject)
      continue; // no contact a record could be made of
    const int key = intColumn(*ds, "NA_KEY");
    // The rows arrive ordered by link key, so with links 3 and 8 the row of link 3 is kept and
    // that of link 8 is dropped here.
    if (aRows.contains(key))
      continue; // a later link of the same contact
    TQVMergeValueRow row;
    row.NAKey = key;
    row.ConType = type;
    row.DisplayName = column(*ds, "NA_DISPLAYNAME");
    // Only the columns the codes asked for are in the result; the other name fields keep their
    // defaults.
    for (const QString &c : fNameColumns) {
      const TQVField f = ds->FieldByName(c);
      if (c == QLatin1String("NA_FNAME"))
        row.FirstName = f.AsString();
      else if (c == QLatin1String("NA_LNAME"))
        row.LastName = f.AsString();
      else if (c == QLatin1String("NA_MNAME"))
        row.MiddleName = f.AsString();
      else if (c == QLatin1String("NA_SALUTATION"))
        row.Salutation = f.AsString();
      else if (c == QLatin1String("NA_GENDER"))
        row.Gender = f.AsString();
      else if (c == QLatin1String("NA_GENERATION"))
        row.Generation = f.AsString();
      else if (c == QLatin1String("NA_ACTIVE"))
        row.Active = f.AsInteger() != 0;
    }
    // A project takes no organization and inherits no primary entries.
    if (type != ctProject) {
      if (fOrganization)
        row.Organization = column(*ds, "CO_NAME");
      // CO_KEY is selected only for primary kinds, so companyKey has to be tested before the field
      // is read. A null means the first link leads to no company.
      if (companyKey && !ds->FieldByName(QLatin1String("CO_KEY")).IsNull())
        aCompanies.insert(key, intColumn(*ds, "CO_KEY"));
    }
    aRows.insert(key, row);
  }
  return true;
}

// A primary link counts when the row it names is the contact's own or,
// for a person, its company's: the rows a loaded record resolves it in.
// The last link of a kind holds, as when a record reads them in order.
bool TQVMergeValueReader::readPrimaries(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows,
                                        const QHash<int, int> &aCompanies)
{
  // Both statements run one after the other on this query, and run closes it after reading so that
  // it can take the next one.
  std::unique_ptr<TQVQuery> ds = fFiller.DBConnection()->MakeQuery();
  // One statement for the phone kinds and one for the address kinds, each
  // with the columns the codes show.
  auto run = [&](std::initializer_list<int> aKinds, const char *aTable, const char *aKeyColumn,
                 const char *aOwnerColumn, const QStringList &aColumns, auto aRead) {
    QStringList types;
    for (int t : aKinds)
      if (fPrimaryTypes.contains(t))
        types << QString::number(t);
    // None of this statement's kinds was asked for, which is a success without a query.
    if (types.isEmpty())
      return true;
    const QString owner = QLatin1String(aOwnerColumn);
    // The owner is selected to check whose entry the link names. The LEFT JOIN below keeps a link
    // even if its entry is gone, because such a link still replaces an earlier one of the same
    // kind.
    QString sql = QStringLiteral("SELECT P.PR_NA_KEY AS PR_NA_KEY, P.PR_TYPE AS PR_TYPE, X.") + owner +
                  QStringLiteral(" AS ") + owner;
    for (const QString &c : aColumns)
      sql += QStringLiteral(", X.") + c + QStringLiteral(" AS ") + c;
    // A link naming no row (key 0 or -1) resolves to nothing.
    sql += QStringLiteral(" FROM QV_PRIMARY P LEFT JOIN ") + QLatin1String(aTable) + QStringLiteral(" X ON X.") +
           QLatin1String(aKeyColumn) + QStringLiteral(" = P.PR_AD_PH_KEY AND P.PR_AD_PH_KEY > 0 WHERE P.PR_NA_KEY") +
           aIn + QStringLiteral(" AND P.PR_TYPE IN (") + types.join(QLatin1Char(',')) +
           QStringLiteral(") ORDER BY P.PR_KEY");
    ds->SetSQL(sql);
    if (!ds->Open())
      return fail(ds->LastError());
    for (; !ds->Eof(); ds->Next()) {
      const int key = intColumn(*ds, "PR_NA_KEY");
      const auto row = aRows.constFind(key);
      if (row == aRows.constEnd())
        continue;
      bool resolved = false;
      const TQVField ownerField = ds->FieldByName(owner);
      if (!ownerField.IsNull()) {
        const int ownerKey = ownerField.AsInteger();
        const auto company = aCompanies.constFind(key);
        // For person 7 with company 20, an entry owned by 7 or 20 resolves and one owned by 31
        // does not. For a company only its own entries count.
        resolved = ownerKey == key ||
                   (row->ConType == ctPerson && company != aCompanies.constEnd() && ownerKey == company.value());
      }
      // Unresolved links are passed on too. Skipping them would let an earlier link of the same
      // kind stand although a later one replaced it.
      aRead(*ds, key, intColumn(*ds, "PR_TYPE"), resolved);
    }
    ds->Close();
    return true;
  };
  // Keyed by contact and then by primary kind. An entry holding no value records that the last
  // link of that kind did not resolve, which resolvedEntry treats like a missing link.
  QHash<int, std::map<int, std::optional<QString>>> phones;
  QHash<int, std::map<int, std::optional<TAddressFields>>> addresses;
  const bool ok =
      run({ptPrimaryPhone, ptPrimaryFax}, "QV_PHONE", "PH_KEY", "PH_NA_KEY",
          {QStringLiteral("PH_COUNTRYCODE"), QStringLiteral("PH_AREACODE"), QStringLiteral("PH_PHONE"),
           QStringLiteral("PH_EXTENSION")},
          [&](const TQVQuery &aDS, int aKey, int aType, bool aResolved) {
            // Assigning overwrites what an earlier link of the kind left, and with rows ordered by
            // PR_KEY the last link holds.
            phones[aKey][aType] = aResolved ? std::optional<QString>(TCU::FormatPhoneNumber(
                                                  column(aDS, "PH_COUNTRYCODE"), column(aDS, "PH_AREACODE"),
                                                  column(aDS, "PH_PHONE"), column(aDS, "PH_EXTENSION")))
                                            : std::nullopt;
          }) &&
      run({ptPrimaryMailingAddress, ptPrimaryEmail}, "QV_ADDRESS", "AD_KEY", "AD_NA_KEY", fAddressColumns,
          [&](const TQVQuery &aDS, int aKey, int aType, bool aResolved) {
            std::optional<TAddressFields> a;
            if (aResolved) {
              a.emplace();
              a->Read(aDS);
            }
            // An unresolved link stores an empty entry here, in the same way as for the phones.
            addresses[aKey][aType] = std::move(a);
          });
  if (!ok)
    return false;
  // Contacts whose primary mailing address is missing, unresolved or without a description; one
  // further query finds an address for all of them together.
  QList<int> needFirst;
  for (auto it = aRows.begin(); it != aRows.end(); ++it) {
    TQVMergeValueRow &row = it.value();
    if (row.ConType == ctProject)
      continue; // a project has no phones or addresses
    if (const QString *f = resolvedEntry(phones, row.NAKey, ptPrimaryPhone))
      row.PrimaryPhone = *f;
    if (const QString *f = resolvedEntry(phones, row.NAKey, ptPrimaryFax))
      row.PrimaryFax = *f;
    if (const TAddressFields *f = resolvedEntry(addresses, row.NAKey, ptPrimaryEmail))
      row.PrimaryEmail = f->Email;
    // With only an e-mail code the address kinds are read too, but no postal address is wanted and
    // the extra query is spared.
    if (fAddress) {
      const TAddressFields *f = resolvedEntry(addresses, row.NAKey, ptPrimaryMailingAddress);
      if (f && !f->Description.isEmpty())
        setAddress(row, *f);
      else
        needFirst << row.NAKey;
    }
  }
  return needFirst.isEmpty() || readFirstAddresses(aRows, needFirst);
}

// The first postal entry among the contact's own addresses.
bool TQVMergeValueReader::readFirstAddresses(QHash<int, TQVMergeValueRow> &aRows, const QList<int> &aKeys)
{
  std::unique_ptr<TQVQuery> ds = fFiller.DBConnection()->MakeQuery();
  // All postal columns are selected whatever the codes ask for, since IsEmail needs each of them
  // to tell a postal entry from an e-mail entry.
  ds->SetSQL(QStringLiteral("SELECT AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, AD_URL, "
                            "AD_EMAIL FROM QV_ADDRESS WHERE AD_NA_KEY IN (") +
             keyList(aKeys) + QStringLiteral(") ORDER BY AD_KEY"));
  if (!ds->Open())
    return fail(ds->LastError());
  for (; !ds->Eof(); ds->Next()) {
    TAddressFields a;
    a.Read(*ds);
    const auto row = aRows.find(a.Owner);
    // The rows are ordered by AD_KEY, so the first postal entry sets HasAddress and the later ones
    // are ignored. With entries 4 (e-mail only), 6 and 9, entry 6 is taken. A contact with none
    // keeps HasAddress unset.
    if (row != aRows.end() && !row->HasAddress && !a.IsEmail())
      setAddress(row.value(), a);
  }
  return true;
}

// The first value of each definition named, as a record's list gives it.
bool TQVMergeValueReader::readProperties(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows)
{
  std::unique_ptr<TQVQuery> ds = fFiller.DBConnection()->MakeQuery();
  QString columns;
  // Each column name brings its own leading comma, so the statement is also valid when no value
  // column is needed.
  for (const QString &c : fPropColumns)
    columns += QStringLiteral(", ") + c;
  ds->SetSQL(QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY") + columns + QStringLiteral(" FROM QV_PDATA WHERE PD_NA_KEY") +
             aIn + QStringLiteral(" AND PD_PI_KEY IN (") + fPropDefKeys.join(QLatin1Char(',')) +
             QStringLiteral(") ORDER BY PD_KEY"));
  if (!ds->Open())
    return fail(ds->LastError());
  for (; !ds->Eof(); ds->Next()) {
    const auto row = aRows.find(intColumn(*ds, "PD_NA_KEY"));
    const int defKey = intColumn(*ds, "PD_PI_KEY");
    // Ordered by PD_KEY, the first value of a definition is kept, and a second one for the same
    // contact is skipped before an object is made for it.
    if (row == aRows.end() || row->Properties.contains(defKey))
      continue;
    auto value = std::make_unique<TQVProperty>();
    // The fields are set in creation mode and the value is handed out in local mode, so any
    // further setter belongs between the two SetWriteMode calls.
    value->SetWriteMode(wmCreation);
    value->SetOwnerDBKey(row->NAKey);
    value->SetPropDefKey(defKey);
    // A column not read stays as a value without it.
    const TQVField date = ds->FieldByName(QLatin1String("PD_DATE"));
    // Exists is false for a column the constructor did not ask for, and IsNull is true for one the
    // database left empty; in both cases the property keeps its default.
    if (date.Exists() && !date.IsNull())
      value->SetDateValue(date.AsDateTime());
    const TQVField number = ds->FieldByName(QLatin1String("PD_FLOAT"));
    if (number.Exists() && !number.IsNull())
      value->SetFloatValue(number.AsFloat());
    const TQVField whole = ds->FieldByName(QLatin1String("PD_INT"));
    if (whole.Exists() && !whole.IsNull())
      value->SetIntegerValue(whole.AsInteger());
    const TQVField text = ds->FieldByName(QLatin1String("PD_VARCHAR"));
    if (text.Exists() && !text.IsNull())
      value->SetStringValue(text.AsString());
    value->SetWriteMode(wmLocal);
    // The row gets the bare pointer before ownership moves to fValues. The move does not relocate
    // the property, so the pointer holds until the next Read or the reader's end.
    row->Properties.insert(defKey, value.get());
    fValues.push_back(std::move(value));
  }
  return true;
}
