#include "DMUValueRows.h"

#include "QVLineBreaks.h"

#include "CU.h"
#include "DMUU.h"
#include "QVContact.h"
#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVRowStream.h"

#include <algorithm>

using QVRowStream::eachRow;
using QVRowStream::keyList;
using QVRowStream::TResultRow;

namespace {

// The fields of an address row a merge shows, as a record reads them.
struct TAddressFields
{
  QString Description, Addr, City, State, Zip, Country, Url, Email;

  // An entry holding only an e-mail address is no postal address.
  bool IsEmail() const
  {
    return Addr.isEmpty() && City.isEmpty() && State.isEmpty() && Zip.isEmpty() && Country.isEmpty() &&
           !Email.isEmpty();
  }
};

const std::pair<const char *, QString TAddressFields::*> kAddressColumns[] = {
    {"AD_DESCRIPTION", &TAddressFields::Description}, {"AD_ADDR", &TAddressFields::Addr},
    {"AD_CITY", &TAddressFields::City},               {"AD_STATE", &TAddressFields::State},
    {"AD_ZIP", &TAddressFields::Zip},                 {"AD_COUNTRY", &TAddressFields::Country},
    {"AD_URL", &TAddressFields::Url},                 {"AD_EMAIL", &TAddressFields::Email}};

// The named columns of a row, from aFirst on, into an address.
TAddressFields readAddress(const TResultRow &aRow, int aFirst, const QStringList &aColumns)
{
  TAddressFields a;
  for (int i = 0; i < aColumns.size(); ++i)
    for (const auto &[name, field] : kAddressColumns)
      if (aColumns[i] == QLatin1String(name))
        a.*field = aRow.Field(aFirst + i).AsString();
  return a;
}

void setAddress(TQVMergeValueRow &aRow, const QString &aAddr, const QString &aCity, const QString &aState,
                const QString &aZip, const QString &aCountry, const QString &aUrl)
{
  aRow.HasAddress = true;
  // Lines stay apart by one carriage return, which a merge turns into a
  // line break; an address imported from a spreadsheet or a text file holds
  // bare line feeds, which are breaks just the same.
  aRow.Addr = QVWithLineBreaks(aAddr, u"\r");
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

// The contact columns a code shows, and where a row keeps them.
const std::pair<const char *, std::pair<const char *, QString TQVMergeValueRow::*>> kNameColumns[] = {
    {"{*First Name*}", {"NA_FNAME", &TQVMergeValueRow::FirstName}},
    {"{*Last Name*}", {"NA_LNAME", &TQVMergeValueRow::LastName}},
    {"{*Middle Name*}", {"NA_MNAME", &TQVMergeValueRow::MiddleName}},
    {"{*Salutation*}", {"NA_SALUTATION", &TQVMergeValueRow::Salutation}},
    {"{*Gender*}", {"NA_GENDER", &TQVMergeValueRow::Gender}},
    {"{*Generational Qualifier*}", {"NA_GENERATION", &TQVMergeValueRow::Generation}}};

} // namespace

// ---------------------------------------------------------------------------

TQVMergeValueRow TQVMergeValueRow::OfContact(TQVContactData *aContact)
{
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
    const TQVAddress *a = addresses->PrimAddress();
    if (!a || a->Description().isEmpty())
      a = addresses->FirstAddress();
    if (a)
      setAddress(row, a->Addr(), a->City(), a->State(), a->Zip(), a->Country(), a->Url());
  }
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
  static const std::pair<const char *, const char *> addressCodes[] = {
      {"{*Address*}", "AD_ADDR"},     {"{*City*}", "AD_CITY"},       {"{*State*}", "AD_STATE"},
      {"{*Postal Code*}", "AD_ZIP"}, {"{*Country*}", "AD_COUNTRY"}, {"{*Web Site*}", "AD_URL"}};
  auto addColumn = [](QStringList &aList, const QString &aColumn) {
    if (!aList.contains(aColumn))
      aList << aColumn;
  };
  auto addType = [this](int aType) {
    if (!fPrimaryTypes.contains(aType))
      fPrimaryTypes << aType;
  };
  TQVPropertyManager *manager = aWithProperties && aFiller.DBConnection() ? aFiller.PropertyManager() : nullptr;
  for (const QString &c : aCodes) {
    for (const auto &[code, column] : kNameColumns)
      if (c == QLatin1String(code))
        addColumn(fNameColumns, QLatin1String(column.first));
    for (const auto &[code, column] : addressCodes)
      if (c == QLatin1String(code)) {
        fAddress = true;
        addType(ptPrimaryMailingAddress);
        addColumn(fMailingColumns, QStringLiteral("AD_DESCRIPTION"));
        addColumn(fMailingColumns, QLatin1String(column));
      }
    if (c == QLatin1String("{*Active*}"))
      fActive = true;
    else if (c == QLatin1String("{*Organization Name*}"))
      fOrganization = true;
    else if (c == QLatin1String("{*Primary Phone*}"))
      addType(ptPrimaryPhone);
    else if (c == QLatin1String("{*Primary Fax*}"))
      addType(ptPrimaryFax);
    else if (c == QLatin1String("{*Primary Email*}") || c == QLatin1String("{*Email*}")) {
      addType(ptPrimaryEmail);
    }
    // A value shows through its definition (TDMUU), so only the columns
    // its kind shows are read; a code without a definition shows nothing.
    int tabType = 0, defKey = 0;
    TQVPropDef *def = manager && TDMUU::ParsePropertyCode(c, tabType, defKey) && (tabType == 1 || tabType == 2)
                          ? manager->PropDefByKey(defKey)
                          : nullptr;
    if (!def)
      continue;
    if (!fPropDefKeys.contains(defKey))
      fPropDefKeys << defKey;
    if (QVPropView::IsLinked(def->View())) {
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

bool TQVMergeValueReader::fail(const QString &aError)
{
  fLastError = aError;
  return false;
}

bool TQVMergeValueReader::Read(const QList<int> &aKeys, QHash<int, TQVMergeValueRow> &aRows)
{
  aRows.clear();
  fValues.clear();
  fLastError.clear();
  TQVADOConnection *con = fFiller.DBConnection();
  if (!con || !con->Connected()) {
    fLastError = tr("The database connection is not open.");
    return false;
  }
  if (aKeys.isEmpty())
    return true;
  const QString in = keyList(aKeys);
  QHash<int, int> companies;
  return readNames(in, aRows, companies) &&
         (aRows.isEmpty() || fPrimaryTypes.isEmpty() || readPrimaries(in, aRows, companies)) &&
         (aRows.isEmpty() || fPropDefKeys.isEmpty() || readProperties(in, aRows));
}

// The contacts' columns; the company is the one of the contact's first
// name link, as a loaded record has it, and only when it is one.
bool TQVMergeValueReader::readNames(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows,
                                    QHash<int, int> &aCompanies)
{
  // The company's key is needed for the primary entries a person may take
  // from it.
  const bool companyKey = !fPrimaryTypes.isEmpty();
  const bool withCompany = fOrganization || companyKey;
  QString sql = QStringLiteral("SELECT N.NA_KEY, N.NA_CONTYPE, N.NA_DISPLAYNAME");
  for (const QString &c : fNameColumns)
    sql += QStringLiteral(", N.") + c;
  if (fActive)
    sql += QStringLiteral(", N.NA_ACTIVE");
  if (companyKey)
    sql += QStringLiteral(", C.NA_KEY");
  if (fOrganization)
    sql += QStringLiteral(", C.NA_DISPLAYNAME");
  sql += QStringLiteral(" FROM QV_NAME N");
  if (withCompany)
    sql += QStringLiteral(" LEFT JOIN QV_NAME_LINK L ON L.NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = "
                          "L.NL_NA_KEY AND C.NA_CONTYPE = ") +
           QString::number(ctCompany);
  sql += QStringLiteral(" WHERE N.NA_KEY") + aIn;
  // The first link counts. A contact without links has one row, whose
  // empty link may sort first or last.
  if (withCompany)
    sql += QStringLiteral(" ORDER BY L.NL_KEY");
  QString error;
  const bool ok = eachRow(fFiller.DBConnection(), sql, error, [&](const TResultRow &aDS) {
    const int type = aDS.Field(1).AsInteger();
    if (type != ctPerson && type != ctCompany && type != ctProject)
      return; // no contact a record could be made of
    const int key = aDS.Field(0).AsInteger();
    if (aRows.contains(key))
      return; // a later link of the same contact
    TQVMergeValueRow row;
    row.NAKey = key;
    row.ConType = type;
    row.DisplayName = aDS.Field(2).AsString();
    int col = 3;
    for (const QString &c : fNameColumns) {
      const TQVField f = aDS.Field(col++);
      for (const auto &[code, column] : kNameColumns)
        if (c == QLatin1String(column.first))
          row.*(column.second) = f.AsString();
    }
    if (fActive)
      row.Active = aDS.Field(col++).AsInteger() != 0;
    if (type != ctProject) {
      if (companyKey) {
        const TQVField company = aDS.Field(col++);
        if (!company.IsNull())
          aCompanies.insert(key, company.AsInteger());
      }
      if (fOrganization)
        row.Organization = aDS.Field(col++).AsString();
    }
    aRows.insert(key, std::move(row));
  });
  return ok || fail(error);
}

// A primary link counts when the row it names is the contact's own or,
// for a person, its company's: the rows a loaded record resolves it in.
// The last link of a kind holds, as when a record reads them in key order.
bool TQVMergeValueReader::readPrimaries(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows,
                                        const QHash<int, int> &aCompanies)
{
  // A statement per group of kinds that show the same columns, with those
  // columns after the link's contact, its kind and the linked row's owner;
  // aRead gets the first of the shown columns.
  auto run = [&](std::initializer_list<int> aKinds, const char *aTable, const char *aKeyColumn,
                 const char *aOwnerColumn, const QStringList &aColumns, auto aRead) {
    QStringList types;
    for (int t : aKinds)
      if (fPrimaryTypes.contains(t))
        types << QString::number(t);
    if (types.isEmpty())
      return true;
    // With one kind asked for, the kind goes without saying.
    const bool oneKind = types.size() == 1;
    const int ownerCol = oneKind ? 1 : 2;
    QString sql = QStringLiteral("SELECT P.PR_NA_KEY, ") + (oneKind ? QString() : QStringLiteral("P.PR_TYPE, ")) +
                  QStringLiteral("X.") + QLatin1String(aOwnerColumn);
    for (const QString &c : aColumns)
      sql += QStringLiteral(", X.") + c;
    // A link naming no row (key 0 or -1) resolves to nothing.
    sql += QStringLiteral(" FROM QV_PRIMARY P LEFT JOIN ") + QLatin1String(aTable) + QStringLiteral(" X ON X.") +
           QLatin1String(aKeyColumn) + QStringLiteral(" = P.PR_AD_PH_KEY AND P.PR_AD_PH_KEY > 0 WHERE P.PR_NA_KEY") +
           aIn + QStringLiteral(" AND P.PR_TYPE IN (") + types.join(QLatin1Char(',')) +
           QStringLiteral(") ORDER BY P.PR_KEY");
    QString error;
    const bool ok = eachRow(fFiller.DBConnection(), sql, error, [&](const TResultRow &aDS) {
      const int key = aDS.Field(0).AsInteger();
      const auto row = aRows.find(key);
      if (row == aRows.end() || row->ConType == ctProject)
        return; // a project has no phones or addresses
      bool resolved = false;
      const TQVField owner = aDS.Field(ownerCol);
      if (!owner.IsNull()) {
        const int ownerKey = owner.AsInteger();
        const auto company = aCompanies.constFind(key);
        resolved = ownerKey == key ||
                   (row->ConType == ctPerson && company != aCompanies.constEnd() && ownerKey == company.value());
      }
      aRead(aDS, ownerCol + 1, row.value(), oneKind ? types.front().toInt() : aDS.Field(1).AsInteger(), resolved);
    });
    return ok || fail(error);
  };
  // The primary mailing address of each contact whose link resolved.
  QHash<int, TAddressFields> mailing;
  const bool ok =
      run({ptPrimaryPhone, ptPrimaryFax}, "QV_PHONE", "PH_KEY", "PH_NA_KEY",
          {QStringLiteral("PH_COUNTRYCODE"), QStringLiteral("PH_AREACODE"), QStringLiteral("PH_PHONE"),
           QStringLiteral("PH_EXTENSION")},
          [&](const TResultRow &aDS, int aFirst, TQVMergeValueRow &aRow, int aType, bool aResolved) {
            (aType == ptPrimaryPhone ? aRow.PrimaryPhone : aRow.PrimaryFax) =
                aResolved ? TCU::FormatPhoneNumber(aDS.Field(aFirst).AsString(), aDS.Field(aFirst + 1).AsString(),
                                                   aDS.Field(aFirst + 2).AsString(), aDS.Field(aFirst + 3).AsString())
                          : QString();
          }) &&
      // The mailing address and the e-mail address show different columns,
      // so each kind has a statement of its own.
      run({ptPrimaryMailingAddress}, "QV_ADDRESS", "AD_KEY", "AD_NA_KEY", fMailingColumns,
          [&](const TResultRow &aDS, int aFirst, TQVMergeValueRow &aRow, int, bool aResolved) {
            if (aResolved)
              mailing.insert(aRow.NAKey, readAddress(aDS, aFirst, fMailingColumns));
            else
              mailing.remove(aRow.NAKey);
          }) &&
      run({ptPrimaryEmail}, "QV_ADDRESS", "AD_KEY", "AD_NA_KEY", {QStringLiteral("AD_EMAIL")},
          [&](const TResultRow &aDS, int aFirst, TQVMergeValueRow &aRow, int, bool aResolved) {
            aRow.PrimaryEmail = aResolved ? aDS.Field(aFirst).AsString() : QString();
          });
  if (!ok)
    return false;
  if (!fAddress)
    return true;
  QList<int> needFirst;
  for (auto it = aRows.begin(); it != aRows.end(); ++it) {
    if (it->ConType == ctProject)
      continue;
    const auto address = mailing.constFind(it.key());
    if (address != mailing.constEnd() && !address->Description.isEmpty())
      setAddress(it.value(), address.value());
    else
      needFirst << it.key();
  }
  return needFirst.isEmpty() || readFirstAddresses(aRows, needFirst);
}

// The first postal entry among the contact's own addresses.
bool TQVMergeValueReader::readFirstAddresses(QHash<int, TQVMergeValueRow> &aRows, const QList<int> &aKeys)
{
  QStringList columns;
  for (const auto &[name, field] : kAddressColumns)
    columns << QLatin1String(name);
  QString error;
  const bool ok = eachRow(fFiller.DBConnection(),
                          QStringLiteral("SELECT AD_NA_KEY, ") + columns.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM QV_ADDRESS WHERE AD_NA_KEY") + keyList(aKeys) +
                              QStringLiteral(" ORDER BY AD_KEY"),
                          error, [&](const TResultRow &aDS) {
                            const auto row = aRows.find(aDS.Field(0).AsInteger());
                            if (row == aRows.end() || row->HasAddress)
                              return;
                            const TAddressFields a = readAddress(aDS, 1, columns);
                            if (!a.IsEmail())
                              setAddress(row.value(), a);
                          });
  return ok || fail(error);
}

// The first value of each definition named, as a record's list gives it.
bool TQVMergeValueReader::readProperties(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows)
{
  QString sql = QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY");
  for (const QString &c : fPropColumns)
    sql += QStringLiteral(", ") + c;
  sql += QStringLiteral(" FROM QV_PDATA WHERE PD_NA_KEY") + aIn + QStringLiteral(" AND PD_PI_KEY") +
         keyList(fPropDefKeys) + QStringLiteral(" ORDER BY PD_KEY");
  QString error;
  const bool ok = eachRow(fFiller.DBConnection(), sql, error, [&](const TResultRow &aDS) {
    const auto row = aRows.find(aDS.Field(0).AsInteger());
    const int defKey = aDS.Field(1).AsInteger();
    if (row == aRows.end() || row->Properties.contains(defKey))
      return;
    auto value = std::make_unique<TQVProperty>();
    value->SetWriteMode(wmCreation);
    value->SetOwnerDBKey(row->NAKey);
    value->SetPropDefKey(defKey);
    // A column not read leaves the value as one without it.
    for (int i = 0; i < fPropColumns.size(); ++i) {
      const TQVField f = aDS.Field(2 + i);
      if (f.IsNull())
        continue;
      const QString &c = fPropColumns[i];
      if (c == QLatin1String("PD_DATE"))
        value->SetDateValue(f.AsDateTime());
      else if (c == QLatin1String("PD_FLOAT"))
        value->SetFloatValue(f.AsFloat());
      else if (c == QLatin1String("PD_INT"))
        value->SetIntegerValue(f.AsInteger());
      else
        value->SetStringValue(f.AsString());
    }
    value->SetWriteMode(wmLocal);
    row->Properties.insert(defKey, value.get());
    fValues.push_back(std::move(value));
  });
  return ok || fail(error);
}
