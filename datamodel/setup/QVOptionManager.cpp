/*
 * Answers requests for coded options from QV_OPTIONS and falls back to built-in values when the
 * table has none. OptionByCode keeps its objects in fFreeList, OptionsByCode keeps one list per
 * code in fAccessedOptions, and both ask the database again on each call. Their fallbacks differ:
 * single options use the kBuiltInOptions table, lists use entries made in code. The filler turns
 * rows into options, and without one both methods work from memory alone.
 */
#include "QVOptionManager.h"

#include "QVDBDataFiller.h"
#include "QVOption.h"
#include "QVRegRdr.h"

namespace {

struct BuiltInOptionRow
{
  int Code;
  const char *Name;
  const char *Default;
};

constexpr BuiltInOptionRow kBuiltInOptions[] = {
    {102, "Initial Status", "Not Updated"},
    {103, "Completed Status", "Completed"},
    {2001, "PersonDescription", "Person"},
    {2002, "OrganizationDescription", "Organization"},
    {2003, "SubOrganizationDescription", "Organization"},
    {2101, "SalutationDescription", "Salutation"},
    {2102, "FirstNameDescription", "First Name"},
    {2103, "MiddleNameDescription", "Middle Name"},
    {2104, "LastNameDescription", "Last Name"},
    {2105, "GenerationalQualifierDescription", "Generational Qualifier"},
    {2106, "DisplayNameDescription", "Display Name"},
    {2107, "GenderDescription", "Gender"},
    {2108, "TitleDescription", "Title"},
    {2201, "CountryCodeDescription", "Country Code"},
    {2202, "AreaCodeDescription", "Area Code"},
    {2203, "PhoneDescription", "Phone"},
    {2204, "ExtDescription", "Ext"},
    {2301, "AddressDescription", "Address"},
    {2302, "CityDescription", "City"},
    {2303, "StateDescription", "State"},
    {2304, "PostalCodeDescription", "Postal Code"},
    {2305, "CountryDescription", "Country"},
    {2306, "EmailDescription", "Email"},
    {2307, "URLDescription", "Web Site"},
    {2401, "ContactsDescription", "Contacts"},
    {2402, "DefaultGroupDescription", "Default Group/Filter"},
    {2403, "GroupsDescription", "Groups and Filters"},
    {2404, "OpportunitiesDescription", "Opportunities"},
    {2405, "CallListsDescription", "Call Lists"},
    {2406, "ShowContactsTab", "TRUE"},
    {2407, "ShowDefaultGroupTab", "TRUE"},
    {2408, "ShowGroupsTab", "TRUE"},
    {2409, "ShowOpportunitiesTab", "TRUE"},
    {2410, "ShowCallListsTab", "TRUE"},
    {3001, "UseGWMailDialog", "TRUE"},
    {3002, "UseQVMailDialog", "FALSE"},
    {3003, "DoNotDisplayConfirmDlg", "FALSE"},
    {3004, "Collaboration", "GroupWise"},
    {3005, "Callbacks", "Appointments"},
    {3200, "EmailImportGroupSelector", "FALSE"},
    {6300, "UseOppMetaFields", "TRUE"},
    {6301, "MassUpdateOppPassword", ""},
    {8001, "NonCreatorModifyHistory", "FALSE"},
    {8003, "HistoryNoteModCreationDate", "FALSE"},
    {11001, "LDAPServer", ""},
    {11002, "LDAPPort", "389"},
    {11003, "LDAPServerType", ""},
    {11004, "LDAPUsername", ""},
    {11005, "LDAPPassword", ""},
    {11006, "LDAPBaseSearchContext", ""},
};

} // namespace

// Leaves both outputs as they were when the code is unknown. For 11002 it sets the name LDAPPort
// and the default 389.
bool TQVOptionManager::BuiltInOption(int aCode, QString &aName, QString &aDefault)
{
  for (const BuiltInOptionRow &row : kBuiltInOptions)
    if (row.Code == aCode) {
      aName = QString::fromLatin1(row.Name);
      aDefault = QString::fromLatin1(row.Default);
      return true;
    }
  return false;
}

// The filler is not owned and may be null; both lookups check it before use.
TQVOptionManager::TQVOptionManager(TQVDBDataFiller *aFiller)
    : fFiller(aFiller), fFreeList(std::make_unique<TQVOptionList>())
{
}

// Defined here because destroying the unique_ptr needs the full TQVOptionList type, which the
// header only declares.
TQVOptionManager::~TQVOptionManager() = default;

TQVOption *TQVOptionManager::OptionByCode(int aCode)
{
  // Looked up before the query so that a stored row is read into the object callers already hold,
  // not into a second one for the same code.
  TQVOption *kept = fFreeList->OptionByCode(aCode);
  TQVADOConnection *con = fFiller ? fFiller->DBConnection() : nullptr;
  if (con && con->Connected()) {
    auto action = con->ExecuteSQL(QStringLiteral("select * from QV_OPTIONS where OP_CODE = ") + QString::number(aCode));
    TQVQuery *ds = action->DataSet();
    if (action->ExecSuccess && ds && ds->Last()) {
      // With several rows the one read last counts, as it always did.
      if (!kept)
        kept = fFreeList->New();
      fFiller->ReadOption(kept, ds);
      return kept;
    }
  }
  // Reached without a connection, after a failed query or when no row exists: the option from an
  // earlier call is returned with the values it holds now.
  if (kept)
    return kept;
  kept = fFreeList->New();
  // Setting the code lets the next call find this object in fFreeList, even when the code has no
  // built-in name and value.
  kept->SetOptionCode(aCode);
  QString name, value;
  if (BuiltInOption(aCode, name, value)) {
    kept->SetDescription(name);
    kept->SetOptionValue(value);
  }
  return kept;
}

TQVOptionList *TQVOptionManager::OptionsByCode(int aCode)
{
  // The hash makes an empty pointer for a code seen for the first time. The list itself lives on
  // the heap, so its address stays the same when the hash grows.
  std::shared_ptr<TQVOptionList> &list = fAccessedOptions[aCode];
  if (!list)
    list = std::make_shared<TQVOptionList>();
  list->Clear();
  if (fFiller)
    fFiller->FillOptionListFromOPCode(aCode, list.get());
  // One stored row is enough to leave out the built-in entries; the two are never mixed.
  if (list->Count() > 0)
    return list.get();

  auto add = [&](const QString &aName, const QString &aValue) {
    TQVOption *option = list->New();
    option->SetDescription(aName);
    option->SetOptionCode(aCode);
    option->SetOptionValue(aValue);
  };
  if (aCode == 100) {
    for (const QString &status : {tr("Not Updated"), tr("Pending"), tr("Qualified"), tr("Completed"),
                                  tr("Not Qualified")})
      add(QStringLiteral("Status List"), status);
  } else if (aCode == 6100) {
    QStringList descs;
    TQVRegRdr::GetCAEDefaultPhoneDescsDefault(descs);
    for (const QString &desc : descs)
      add(QStringLiteral("PhoneNumberDescription"), desc);
  } else if (aCode == 6200) {
    QStringList descs;
    TQVRegRdr::GetCAEDefaultAddrDescsDefault(descs);
    for (const QString &desc : descs)
      add(QStringLiteral("AddressInstanceDescription"), desc);
  }
  return list.get();
}
