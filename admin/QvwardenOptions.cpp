/*
 * Loads the administration options and the contact summary sections into memory and writes them
 * back in one transaction. One table drives both directions: the kind of an entry decides where
 * its value is held and whether a save updates one row or replaces a set of rows. LoadOptions has
 * to come before SaveOptions, since a save writes whatever the members hold, empty values
 * included. The directory account takes a separate path and is written only while
 * SetDirectoryAccount has it marked as pending.
 */
#include "QvwardenOptions.h"

#include "QVCSA.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVEncrypt.h"
#include "QVOption.h"
#include "QVOptionManager.h"

#include <algorithm>

namespace {

using K = TQVAdminOptionKind;

// The code ties everything together: it is the OP_CODE of the rows and the key into fValues and
// fLists. A further text, boolean or list entry is loaded and saved with no other change. The
// password kind has a single pair of members behind it, so a second entry of that kind would
// overwrite the first when loading.
const QList<TQVAdminOption> kOptions = {
    {2001, "PersonDescription", K::okText},
    {2002, "OrganizationDescription", K::okText},
    {2003, "SubOrganizationDescription", K::okText},
    {2401, "ContactsDescription", K::okText},
    {2402, "DefaultGroupDescription", K::okText},
    {2403, "GroupsDescription", K::okText},
    {2404, "OpportunitiesDescription", K::okText},
    {2405, "CallListsDescription", K::okText},
    {2406, "ShowContactsTab", K::okBoolean},
    {2407, "ShowDefaultGroupTab", K::okBoolean},
    {2408, "ShowGroupsTab", K::okBoolean},
    {2409, "ShowOpportunitiesTab", K::okBoolean},
    {2410, "ShowCallListsTab", K::okBoolean},
    {2101, "SalutationDescription", K::okText},
    {2102, "FirstNameDescription", K::okText},
    {2103, "MiddleNameDescription", K::okText},
    {2104, "LastNameDescription", K::okText},
    {2105, "GenerationalQualifierDescription", K::okText},
    {2106, "DisplayNameDescription", K::okText},
    {2107, "GenderDescription", K::okText},
    {2108, "TitleDescription", K::okText},
    {2201, "CountryCodeDescription", K::okText},
    {2202, "AreaCodeDescription", K::okText},
    {2203, "PhoneDescription", K::okText},
    {2204, "ExtDescription", K::okText},
    {2301, "AddressDescription", K::okText},
    {2302, "CityDescription", K::okText},
    {2303, "StateDescription", K::okText},
    {2304, "PostalCodeDescription", K::okText},
    {2305, "CountryDescription", K::okText},
    {2306, "EmailDescription", K::okText},
    {2307, "URLDescription", K::okText},
    {3004, "Collaboration", K::okText},
    {3001, "UseGWMailDialog", K::okBoolean},
    {3002, "UseQVMailDialog", K::okBoolean},
    {3005, "Callbacks", K::okText},
    {3200, "EmailImportGroupSelector", K::okBoolean},
    {6100, "PhoneNumberDescription", K::okList},
    {6200, "AddressInstanceDescription", K::okList},
    {6300, "UseOppMetaFields", K::okBoolean},
    {6301, "MassUpdateOppPassword", K::okText},
    {13001, "EnableContactLabels", K::okBoolean},
    {8001, "NonCreatorModifyHistory", K::okBoolean},
    {8003, "HistoryNoteModCreationDate", K::okBoolean},
    {8002, "HistorySubjects", K::okList},
    {8004, "History PRC Subjects", K::okList},
    {12001, "Event Subjects", K::okList},
    {9001, "State", K::okList},
    {11003, "LDAPServerType", K::okText},
    {11001, "LDAPServer", K::okText},
    {11002, "LDAPPort", K::okText},
    {11004, "LDAPUsername", K::okText},
    {11005, "LDAPPassword", K::okPassword},
    {11006, "LDAPBaseSearchContext", K::okText},
    {3007, "FaxGatewaySupportEnabled", K::okBoolean},
    {3006, "FaxEmailAddressTemplate", K::okText},
};

// The rows of a code in the order they were written.
void loadRows(TQVDBDataFiller *aFiller, int aCode, TQVOptionList &aList)
{
  aFiller->FillOptionListFromOPCode(aCode, &aList);
}

// The result points at options held by aList, so aList must outlive it. Keys 12, 5 and 9 come out
// as 5, 9, 12.
QList<TQVOption *> inKeyOrder(TQVOptionList &aList)
{
  QList<TQVOption *> rows;
  for (int i = 0; i < aList.Count(); ++i)
    rows << aList.GetOption(i);
  std::stable_sort(rows.begin(), rows.end(), [](TQVOption *a, TQVOption *b) { return a->DBKey() < b->DBKey(); });
  return rows;
}

// Turns a name in any letter case into the fixed spelling, so "PHONE" gives "Phone". An unknown
// name gives an empty string, which the callers treat as "no such section".
QString sectionDisplayName(const QString &aName)
{
  for (const QString &section : TQvwardenOptions::AllSections())
    if (section.compare(aName, Qt::CaseInsensitive) == 0)
      return section;
  return {};
}

} // namespace

const QList<TQVAdminOption> &QvwardenOptionTable()
{
  return kOptions;
}

// The pointer leads into the constant table and must not be deleted; an unknown code gives
// nullptr.
const TQVAdminOption *QvwardenOption(int aCode)
{
  for (const TQVAdminOption &option : kOptions)
    if (option.Code == aCode)
      return &option;
  return nullptr;
}

TQvwardenOptions::TQvwardenOptions(TQVDBDataFiller *aDataFiller) : fDataFiller(aDataFiller) {}

QStringList TQvwardenOptions::AllSections()
{
  return {QStringLiteral("Name"),   QStringLiteral("Phone"),  QStringLiteral("Address"),   QStringLiteral("History"),
          QStringLiteral("Events"), QStringLiteral("Groups"), QStringLiteral("Properties")};
}

void TQvwardenOptions::LoadOptions()
{
  // Everything is cleared before the test for a data filler, so without one the object ends up
  // empty instead of keeping values from an earlier load. An account still pending is dropped as
  // well.
  fValues.clear();
  fLists.clear();
  fStoredLDAPPassword.clear();
  fNewLDAPPassword.clear();
  fAccountPending = false;
  fSelectedSections.clear();
  fSectionHeights.clear();
  fLastError.clear();
  if (!fDataFiller)
    return;
  TQVOptionManager *manager = fDataFiller->OptionManager();
  for (const TQVAdminOption &option : kOptions) {
    switch (option.Kind) {
    case K::okText:
    case K::okBoolean:
      fValues.insert(option.Code, manager->OptionByCode(option.Code)->OptionValue());
      break;
    case K::okPassword:
      // Kept apart from fValues, so the general path of saveAll has no way to write it. It serves
      // SetDirectoryAccount for telling whether the account has changed.
      fStoredLDAPPassword = TQVEncryption::DecodeString(manager->OptionByCode(option.Code)->OptionValue());
      break;
    case K::okList: {
      // The manager gives the built-in descriptions of 6100 and 6200 where
      // no row exists.
      TQVOptionList *rows = manager->OptionsByCode(option.Code);
      QStringList entries;
      // The entries get no order value of their own, so the key order of their rows decides the
      // sequence.
      for (TQVOption *row : inKeyOrder(*rows))
        entries << row->OptionValue();
      fLists.insert(option.Code, entries);
      break;
    }
    }
  }
  TQVCSAList *csa = fDataFiller->CSAList();
  fDataFiller->FillCSAList(csa);
  for (int i = 0; csa && i < csa->Count(); ++i) {
    const QString name = sectionDisplayName(csa->GetCSA(i)->Description());
    // Unknown descriptions are passed over, and when a section has several rows the first one
    // gives its place and height.
    if (name.isEmpty() || fSelectedSections.contains(name))
      continue;
    fSelectedSections << name;
    // The heights are keyed in upper case here, in SetSectionHeight and in saveAll, so a name in
    // any letter case meets the same entry.
    fSectionHeights.insert(name.toUpper(), csa->GetCSA(i)->Height());
  }
}

void TQvwardenOptions::SetDirectoryAccount(const QString &aUsername, const QString &aPassword,
                                           bool aConfirmedForEveryone)
{
  if (!aConfirmedForEveryone)
    return;
  // An unchanged account isn't marked as pending, so the next save leaves its rows alone.
  if (aUsername == fValues.value(11004) && aPassword == fStoredLDAPPassword)
    return;
  fValues.insert(11004, aUsername);
  fNewLDAPPassword = aPassword;
  fAccountPending = true;
}

QStringList TQvwardenOptions::AvailableSections() const
{
  QStringList available;
  for (const QString &section : AllSections())
    if (!fSelectedSections.contains(section))
      available << section;
  return available;
}

bool TQvwardenOptions::AddSection(const QString &aSection)
{
  // Sections are held in their fixed spelling only, which is why a plain contains is enough to
  // find a duplicate, here and in AvailableSections.
  const QString name = sectionDisplayName(aSection);
  if (name.isEmpty() || fSelectedSections.contains(name))
    return false;
  fSelectedSections << name;
  return true;
}

bool TQvwardenOptions::RemoveSection(const QString &aSection)
{
  // An unknown name becomes an empty string, which is never in the selection, so the result is
  // false. The height stays behind, and a section added again gets it back.
  return fSelectedSections.removeAll(sectionDisplayName(aSection)) > 0;
}

bool TQvwardenOptions::MoveSection(int aFrom, int aTo)
{
  if (aFrom < 0 || aTo < 0 || aFrom >= fSelectedSections.size() || aTo >= fSelectedSections.size())
    return false;
  // aTo is the place the section has after the move: from 0 to 2 turns A, B, C into B, C, A.
  fSelectedSections.move(aFrom, aTo);
  return true;
}

void TQvwardenOptions::SetSectionHeight(const QString &aSection, int aHeight)
{
  fSectionHeights.insert(aSection.toUpper(), aHeight);
}

bool TQvwardenOptions::SaveOptions()
{
  fLastError.clear();
  TQVADOConnection *con = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!con || !con->Connected()) {
    fLastError = tr("No database is open.");
    return false;
  }
  if (!con->BeginTrans()) {
    fLastError = tr("The options could not be saved: no transaction could be started.");
    return false;
  }
  const bool saved = saveAll();
  // The commit is tried only when saveAll succeeded. The pending mark is cleared only after the
  // commit, so a failed save can be repeated with the account still included.
  if (saved && con->CommitTrans()) {
    fAccountPending = false;
    // The summary rows were written with their new keys.
    fDataFiller->FillCSAList(fDataFiller->CSAList());
    return true;
  }
  // If saved is true here, the commit was refused and needs its own message; otherwise saveAll has
  // already put the reason into fLastError.
  if (saved)
    fLastError = tr("The options could not be saved: the database refused to commit them.");
  else
    con->RollbackTrans();
  // The in-memory summary rows may hold keys of rows that were rolled back.
  fDataFiller->FillCSAList(fDataFiller->CSAList());
  return false;
}

// Relies on SaveOptions for a connected database and an open transaction. It stops at the first
// failure and leaves the rollback to its caller.
bool TQvwardenOptions::saveAll()
{
  TQVADOConnection *con = fDataFiller->DBConnection();
  auto failed = [this](const QString &aWhat, const QString &aError) {
    fLastError = tr("The option \"%1\" could not be saved: %2")
                     .arg(aWhat, aError.isEmpty() ? tr("the database refused the change.") : aError);
    return false;
  };
  for (const TQVAdminOption &option : kOptions) {
    const QString name = QString::fromLatin1(option.Name);
    if (option.Kind == K::okList) {
      // A list is replaced as a whole, so entries the user removed disappear from the table. An
      // empty list leaves no rows, and for 6100 and 6200 the next load then shows the built-in
      // descriptions.
      const QString sql = QStringLiteral("delete from QV_OPTIONS where OP_CODE = ") + QString::number(option.Code);
      QString error;
      // An error text counts as a failure even when the call itself reports success.
      if (!con->ExecuteSQL(sql, error) || !error.isEmpty())
        return failed(name, error);
      TQVOptionList rows;
      for (const QString &entry : fLists.value(option.Code)) {
        TQVOption *row = rows.New();
        row->SetOptionName(name);
        row->SetOptionCode(option.Code);
        row->SetOptionValue(entry);
        if (!fDataFiller->SaveItem(row))
          return failed(name, row->ExecError());
      }
      continue;
    }
    QString value;
    if (option.Kind == K::okPassword) {
      // Written only as a confirmed new account: the administrator's own
      // login never becomes every user's by a save.
      if (!fAccountPending)
        continue;
      value = TQVEncryption::EncodeString(fNewLDAPPassword);
    } else {
      // The user name waits for the same confirmation as the password, so the two are written
      // together or not at all.
      if (option.Code == 11004 && !fAccountPending)
        continue;
      value = fValues.value(option.Code);
    }
    TQVOptionList rows;
    loadRows(fDataFiller, option.Code, rows);
    // Where several rows share the code, the one with the highest key is updated: of keys 5, 9 and
    // 12 it is 12, and the others stay as they are. With no row, a new one is started.
    TQVOption *row = rows.Count() > 0 ? inKeyOrder(rows).last() : rows.New();
    row->SetOptionName(name);
    row->SetOptionCode(option.Code);
    row->SetOptionValue(value);
    // A row without a key has to be inserted whatever its value is, so it is marked as modified
    // explicitly and doesn't depend on the setters for that.
    if (row->DBKey() <= 0)
      row->SetModified(true);
    if (!fDataFiller->SaveItem(row))
      return failed(name, row->ExecError());
  }

  TQVCSAList *csa = fDataFiller->CSAList();
  // Runs backwards because Delete moves the later rows down. Rows with an unknown description go
  // too, as their name becomes an empty string that is never selected.
  for (int i = csa->Count() - 1; i >= 0; --i)
    if (!fSelectedSections.contains(sectionDisplayName(csa->GetCSA(i)->Description())))
      csa->Delete(i);
  for (int i = 0; i < fSelectedSections.size(); ++i) {
    const QString &section = fSelectedSections.at(i);
    // A section that already has a row keeps it and only gets its new place; New is for sections
    // just added. A section with no height set is stored with 0.
    TQVCSA *row = csa->CSAByName(section);
    if (!row)
      row = csa->New();
    row->SetDescription(section);
    row->SetOrder(i);
    row->SetHeight(fSectionHeights.value(section.toUpper()));
  }
  // One save of the list carries the deleted, changed and new rows to the database, inside the
  // same transaction as the options.
  if (!fDataFiller->SaveItem(csa))
    return failed(tr("Contact Summary"), csa->ExecError());
  return true;
}
