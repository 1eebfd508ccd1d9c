/*
 * Brings folder contacts without a link into a Quorvane group during the add-in's sync. For each
 * one, importItem checks the right to create contacts, saves a person, joins the person and its
 * company to the group, and then marks the folder item with the person's key. Membership rows go
 * through TAddinGroupInsert, which picks a key and tries again when another writer took it. The
 * steps build on each other: a row needs the key that exists only after the person is saved.
 */
#include "AddinContactSync.h"

#include "QVAddinNames.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVItem.h"
#include "QVSecurity.h"
#include "QVUtils.h"

namespace {
const QString kNAControl = QStringLiteral("NACONTROL");
const QString kMembershipTable = QStringLiteral("QV_GROUP_NAME");
} // namespace

TAddinContactSyncRegRdr::TAddinContactSyncRegRdr() : TOLContactSyncRegRdr(QString(), DefaultHeight, DefaultWidth)
{
  SetDatabaseKey(QVAddinKey::ContactSyncForm);
  SetLastSyncShortTime(true);
}

// ---------------------------------------------------------------------------

int TAddinGroupInsert::NextKey(QString &aError)
{
  TQVADOConnection *con = fFiller ? fFiller->DBConnection() : nullptr;
  if (!con) {
    aError = tr("The database is not open.");
    return -1;
  }
  // Any result but 0 is final, a negative one included, which Insert treats as a failure. Only 0
  // leads to the query below: a largest key of 41 gives 42, an empty table gives 1.
  const int sourced = con->NewKey(kMembershipTable, aError);
  if (sourced != 0)
    return sourced;
  TQVQuery q(con);
  q.SetSQL(QStringLiteral("SELECT MAX(VZ_KEY) AS ID FROM QV_GROUP_NAME"));
  if (!q.Open()) {
    aError = q.LastError();
    return -1;
  }
  q.First();
  // An empty table gives NULL, read as 0.
  return q.FieldByName(QStringLiteral("ID")).AsInteger() + 1;
}

bool TAddinGroupInsert::Insert(int aGroupKey, int aNAKey)
{
  fError.clear();
  fAttempts = 0;
  TQVADOConnection *con = fFiller ? fFiller->DBConnection() : nullptr;
  if (!con) {
    fError = tr("Unable to save contact information: ") + tr("The database is not open.");
    return false;
  }
  // Checked before the look-up, so without the right the call fails even for a contact that is
  // already a member.
  if (!TQVUtils::MayAddContactToGroup(fFiller, aNAKey, aGroupKey)) {
    fError = tr("The current user may not add contact %1 to the group.").arg(aNAKey);
    return false;
  }
  // A company several new persons share joins once; a second row would
  // only meet the membership's own unique key.
  TQVQuery q(con);
  q.SetSQL(QStringLiteral("SELECT VZ_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = ? AND VZ_NA_KEY = ?"));
  q.AddBindValue(aGroupKey);
  q.AddBindValue(aNAKey);
  // A failed look-up is not reported; the code goes on to the insert, which gives its own error.
  if (q.Open()) {
    q.First();
    if (!q.Eof())
      return true;
  }
  q.Close();
  // A taken key, say 42, is reported through KeyTaken and NextKey is asked again, up to
  // MaxAttempts inserts. Any other error ends the loop at once.
  for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
    QString error;
    const int key = NextKey(error);
    if (key < 0) {
      // No row is written under a key that is no key.
      fError = tr("Unable to save contact information: ") + error;
      return false;
    }
    // Counts only statements about to run; an existing membership or an unreadable key adds
    // nothing.
    ++fAttempts;
    const QString sql =
        QStringLiteral("INSERT into QV_GROUP_NAME (VZ_KEY,VZ_GR_KEY,VZ_NA_KEY,VZ_CONTROL,VZ_TIMESTAMP) ") +
        QStringLiteral("Values (") + QString::number(key) + QLatin1Char(',') + QString::number(aGroupKey) +
        QLatin1Char(',') + QString::number(aNAKey) + QLatin1Char(',') + SQLQuotedStr(TQVGUID::GenerateControl()) +
        QLatin1Char(',') + SQLCurrentTimestamp(con->ProviderType()) + QStringLiteral(") ");
    if (con->ExecuteSQL(sql, error) && error.isEmpty()) {
      con->SetKeyHint(kMembershipTable, key);
      return true;
    }
    // The only sign of a taken key is the wording of the database error, upper-cased so that its
    // letter case does not matter.
    const QString upper = error.toUpper();
    const bool taken = upper.contains(QLatin1String("UNIQUE")) || upper.contains(QLatin1String("DUPLICATE"));
    if (!taken || attempt == MaxAttempts) {
      fError = tr("Unable to save contact information: ") + QLatin1Char('"') + sql + QLatin1Char('"') +
               QStringLiteral("  error: ") + error;
      return false;
    }
    con->KeyTaken(kMembershipTable, QStringLiteral("VZ_KEY"), key);
  }
  // Not reached while MaxAttempts is at least 1, since the last attempt returns inside the loop.
  return false;
}

// ---------------------------------------------------------------------------

TAddinContactSyncRun::TAddinContactSyncRun(TQVDatamod *aDatamod, TOLApiApplication *aOLApp)
    : TOLContactSyncRun(aDatamod, aOLApp, nullptr)
{
}

TAddinContactSyncRun::~TAddinContactSyncRun() = default;

void TAddinContactSyncRun::joinGroup(int aNAKey)
{
  // Made on first use, so a writer given to SetGroupInsert before the run takes its place. A
  // failed join only leaves a message; the saved contact stays.
  if (!fGroupInsert)
    fGroupInsert = std::make_unique<TAddinGroupInsert>(Datamod()->DataFiller());
  if (!fGroupInsert->Insert(GroupKey(), aNAKey))
    message(fGroupInsert->Error());
}

// True lets the run go on, also when this contact was left out or could not be saved; false ends
// it.
bool TAddinContactSyncRun::importItem(const TOLApiItemPtr &aItem)
{
  TQVDBDataFiller *filler = Datamod()->DataFiller();
  const QString name = aItem->Property(QStringLiteral("FullName"));
  if (!filler || !TQVSecurity::GetWrite(filler->AreaRights(TQVRightsArea::Contacts))) {
    message(tr("\"%1\" is new in the contact folder, but the current user may not create contacts; it was left out.")
                .arg(name));
    return true;
  }
  TQVPersonData person;
  TQVCompanyData company;
  BuildIncoming(*aItem, person, company);
  // -1 stands for no company name, and then only the person joins the group.
  const int companyKey = company.DisplayName().isEmpty() ? -1 : LinkCompany(&person, company.DisplayName());
  if (!filler->SaveItem(&person)) {
    message(tr("The contact \"%1\" could not be saved: %2").arg(name, person.ExecError()));
    return true;
  }
  joinGroup(person.DBKey());
  if (companyKey > 0)
    joinGroup(companyKey);
  // The item carries the person's key and the link records the same key with the item's entry id,
  // so both sides name the same pair.
  aItem->AddUserProperty(kNAControl, person.GuidKey());
  AddLink(person.GuidKey(), aItem->EntryID());
  // A full folder ends the run: every later item would fail alike.
  bool full = false;
  // False only when the save failed and the folder is full; any other save failure lets the next
  // contact have its turn.
  return saveItem(*aItem, full) || !full;
}
