/*
 * Folds several contacts into one surviving base contact and holds the rules for choosing that
 * base, copying values into it and listing what would be lost. LoadCandidate fills the child-row
 * counts that ChooseBase ranks, and the Copy functions then change the base's in-memory lists
 * without touching the database. RunMerge saves the base record, moves histories, events,
 * opportunities and invoice rows by SQL and deletes the merge contacts, all in one transaction. It
 * moves no phones, addresses, e-mails or property values, so these must be copied, and
 * UncopiedItems asked, before the run.
 */
#include "QVContactMerge.h"

#include "CU.h"
#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"
#include "QVSchemaInfo.h"
#include "QVUtils.h"

#include <QSet>
#include <QStringList>

namespace {

QString keyText(int aKey)
{
  return QString::number(aKey);
}

// The keys are plain integers, so the text goes into SQL without quoting: 4 and 9 give "4,9". An
// empty list gives empty text, and "IN ()" is not valid SQL, so callers must not get that far with
// no keys.
QString keyList(const QList<int> &aKeys)
{
  QStringList keys;
  for (int key : aKeys)
    keys << keyText(key);
  return keys.join(QLatin1Char(','));
}

// " AND COLUMN NOT IN (...)" for the keys, in pieces the engines accept.
QString notInKeys(const QString &aColumn, const QList<int> &aKeys)
{
  QString result;
  // Each block holds at most 500 keys, so 1200 keys give three clauses of 500, 500 and 200. They
  // are joined by AND because a row has to be missing from all of them. With no keys the loop does
  // not run and no condition is added.
  for (qsizetype i = 0; i < aKeys.size(); i += 500)
    result += QStringLiteral(" AND ") + aColumn + QStringLiteral(" NOT IN (") + keyList(aKeys.mid(i, 500)) +
              QLatin1Char(')');
  return result;
}

// Of the rows (row key, contact key, shared key, 1 when the row never
// moves) of the base and the merge contacts that share a note or an event,
// those of merge contacts that stay behind: taking the merge contacts in
// order, a row stays when the base holds its shared key by then.
bool sharedRowsStaying(TQVADOConnection *aCon, const QString &aSQL, int aBaseKey, const QList<int> &aMerges,
                       QList<int> &aStaying, QString &aError)
{
  auto action = aCon->ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds) {
    aError = action->ExecErrors;
    return false;
  }
  struct TRow
  {
    // Key is the history or event row itself, Owner the contact it belongs to, and Shared the note
    // or event that several contacts can have in common.
    int Key, Owner, Shared;
    bool Fixed;
  };
  QList<TRow> rows;
  // Fields are read by position, so the SELECTs passed in must keep their column order. The rows
  // are copied out because they are walked once for the base and once more for each merge contact.
  for (ds->First(); !ds->Eof(); ds->Next())
    rows << TRow{ds->Field(0).AsInteger(), ds->Field(1).AsInteger(), ds->Field(2).AsInteger(),
                 ds->Field(3).AsInteger() != 0};
  // Shared keys the base owns so far; the set grows as merge contacts hand over rows. Say the base
  // holds note 50, and contacts 2 and 3 each hold 50 and 60: for contact 2 the row of 50 stays and
  // 60 is brought, after which both rows of contact 3 stay.
  QSet<int> held;
  // The base's own rows count even when they are marked as fixed, since they are already where
  // they belong.
  for (const TRow &row : rows)
    if (row.Owner == aBaseKey)
      held.insert(row.Shared);
  for (int merge : aMerges) {
    // Kept apart from held until this contact is finished. Two rows of one merge contact with the
    // same shared key therefore both move, instead of the first one holding back the second.
    QList<int> brought;
    for (const TRow &row : rows) {
      // A fixed row is neither reported as staying nor counted as brought. The caller's UPDATE
      // must exclude such rows by its own condition, and their notes do not reach the base through
      // them.
      if (row.Owner != merge || row.Fixed)
        continue;
      if (held.contains(row.Shared))
        aStaying << row.Key;
      else
        brought << row.Shared;
    }
    for (int shared : brought)
      held.insert(shared);
  }
  return true;
}

bool exec(TQVADOConnection *aCon, const QString &aSQL, QString &aError)
{
  return aCon->ExecuteSQL(aSQL, aError);
}

} // namespace

int TQVMergeCandidate::Total() const
{
  int total = 0;
  for (int count : Counts)
    total += count;
  return total;
}

QString TQVContactMerge::TooManyContactsText(int aCount)
{
  return QStringLiteral("You haved selected ") + QString::number(aCount) +
         QStringLiteral(" contacts to merge.  ") +
         QStringLiteral("The Contact Merge Wizard only allows merging up to 10 contacts at a time.  ") +
         QStringLiteral("Please select 10 or fewer contacts to merge.");
}

// When this returns false, aCandidate still holds what it held before, because nothing is written
// to it until the contact row has been found.
bool TQVContactMerge::LoadCandidate(TQVADOConnection *aCon, int aKey, TQVMergeCandidate &aCandidate)
{
  if (!aCon || aKey <= 0)
    return false;
  const QString key = keyText(aKey);
  {
    // The picture number is worked out in the query. A contact type other than 1 is used as the
    // number itself; type 1 gives 1 for 'Female', 0 for 'Male' and 6 for any other gender, NULL
    // included.
    auto action = aCon->ExecuteSQL(
        QStringLiteral("SELECT CO_KEY, CO_DISPLAYNAME, CO_OR_DISPLAYNAME, CO_CONTYPE, (case when CO_CONTYPE<> 1 then "
                       "CO_CONTYPE else case when CO_GENDER = 'Female' then 1  when CO_GENDER = 'Male' then 0  else 6 "
                       "end end) as NA_PICTURE FROM QV_CONTACT WHERE CO_KEY = ") +
        key);
    TQVQuery *ds = action->DataSet();
    if (!action->ExecSuccess || !ds || !ds->First() || ds->Eof())
      return false;
    aCandidate.Key = aKey;
    aCandidate.DisplayName = ds->FieldByName(QStringLiteral("CO_DISPLAYNAME")).AsString();
    aCandidate.OrgName = ds->FieldByName(QStringLiteral("CO_OR_DISPLAYNAME")).AsString();
    aCandidate.ConType = ds->FieldByName(QStringLiteral("CO_CONTYPE")).AsInteger();
    aCandidate.Picture = ds->FieldByName(QStringLiteral("NA_PICTURE")).AsInteger();
  }
  static const struct
  {
    // The order of this table decides the place of each number in Counts, which is the column
    // order of the list, so a row cannot be moved here without moving its column.
    const char *Table, *Field;
  } children[] = {{"QV_ADDRESS", "AD_NA_KEY"},       {"QV_PHONE", "PH_NA_KEY"},   {"QV_HISTORY", "HI_NA_KEY"},
                  {"QV_NAME_EVENT", "NE_NA_KEY"},    {"QV_OPPORTUNITIES", "OO_NA_KEY"},
                  {"QV_GROUP_NAME", "VZ_NA_KEY"},    {"QV_NAME_LINK", "NL_NA_KEY"}, {"QV_PDATA", "PD_NA_KEY"}};
  // Loading the same candidate twice would otherwise leave sixteen counts and a total that is too
  // high.
  aCandidate.Counts.clear();
  for (const auto &child : children) {
    const QString field = QLatin1String(child.Field);
    auto action = aCon->ExecuteSQL(QStringLiteral("SELECT COUNT(") + field + QStringLiteral(") AS NUM ") +
                                   QStringLiteral("FROM ") + QLatin1String(child.Table) + QStringLiteral(" WHERE ") +
                                   field + QStringLiteral(" = ") + key);
    TQVQuery *ds = action->DataSet();
    // A failed query still appends a 0, so that the counts after it keep their positions.
    aCandidate.Counts << ((action->ExecSuccess && ds && ds->First() && !ds->Eof()) ? ds->Field(0).AsInteger() : 0);
  }
  return true;
}

int TQVContactMerge::ChooseBase(const QList<TQVMergeCandidate> &aCandidates)
{
  int best = -1;
  // The comparison is strict, so a later equal total does not win: totals 4, 9, 9 give 1. The
  // result is a position in the list, not a contact key.
  for (qsizetype i = 0; i < aCandidates.size(); ++i)
    if (best < 0 || aCandidates.at(i).Total() > aCandidates.at(best).Total())
      best = int(i);
  return best;
}

bool TQVContactMerge::SameType(const QList<TQVMergeCandidate> &aCandidates)
{
  // With an empty list the body never runs, so first() is not called on it and the answer is true.
  for (const TQVMergeCandidate &candidate : aCandidates)
    if (candidate.ConType != aCandidates.first().ConType)
      return false;
  return true;
}

QString TQVContactMerge::AddressField(const TQVAddress &aAddress, TAddressField aField)
{
  switch (aField) {
  case afAddr:
    return aAddress.Addr();
  case afCity:
    return aAddress.City();
  case afState:
    return aAddress.State();
  case afZip:
    return aAddress.Zip();
  case afCountry:
    return aAddress.Country();
  case afEmail:
    return aAddress.Email();
  case afUrl:
    return aAddress.Url();
  }
  return {};
}

namespace {

// Writing counterpart of AddressField. A new field needs a case in both switches and a place in
// the loop of CopyAddress, otherwise its value is dropped without a message.
void setAddressField(TQVAddress &aAddress, TQVContactMerge::TAddressField aField, const QString &aValue)
{
  switch (aField) {
  case TQVContactMerge::afAddr:
    aAddress.SetAddr(aValue);
    break;
  case TQVContactMerge::afCity:
    aAddress.SetCity(aValue);
    break;
  case TQVContactMerge::afState:
    aAddress.SetState(aValue);
    break;
  case TQVContactMerge::afZip:
    aAddress.SetZip(aValue);
    break;
  case TQVContactMerge::afCountry:
    aAddress.SetCountry(aValue);
    break;
  case TQVContactMerge::afEmail:
    aAddress.SetEmail(aValue);
    break;
  case TQVContactMerge::afUrl:
    aAddress.SetUrl(aValue);
    break;
  }
}

void setPhoneField(TQVPhone &aPhone, TQVContactMerge::TPhoneField aField, const QString &aValue)
{
  switch (aField) {
  case TQVContactMerge::pfCountryCode:
    aPhone.SetCountryCode(aValue);
    break;
  case TQVContactMerge::pfAreaCode:
    aPhone.SetAreaCode(aValue);
    break;
  case TQVContactMerge::pfPhone:
    aPhone.SetPhoneNum(aValue);
    break;
  case TQVContactMerge::pfExt:
    aPhone.SetExt(aValue);
    break;
  }
}

} // namespace

TQVAddress *TQVContactMerge::CopyAddress(TQVAddressList *aBase, const TQVAddress &aMerge, bool &aAdded)
{
  aAdded = false;
  if (!aBase)
    return nullptr;
  // A match returns before any field is copied, so the base's values stay as they are; overwriting
  // them is left to CopyAddressField.
  if (TQVAddress *existing = aBase->AddressByDescription(aMerge.Description(), aMerge.IsEmail()))
    return existing;
  TQVAddress *address = aBase->New();
  address->SetDescription(aMerge.Description());
  // The copy consists of the description and these seven fields. Anything else the merge address
  // carries is not taken over.
  for (TAddressField field : {afAddr, afCity, afState, afZip, afCountry, afEmail, afUrl})
    setAddressField(*address, field, AddressField(aMerge, field));
  aAdded = true;
  return address;
}

TQVAddress *TQVContactMerge::CopyAddressField(TQVAddressList *aBase, const TQVAddress &aMerge, TAddressField aField)
{
  TQVAddress *target = aBase ? aBase->AddressByDescription(aMerge.Description(), aMerge.IsEmail()) : nullptr;
  // The value is written even when it is empty, so copying a blank zip clears the zip of the base
  // address.
  if (target)
    setAddressField(*target, aField, AddressField(aMerge, aField));
  return target;
}

QString TQVContactMerge::PhoneField(const TQVPhone &aPhone, TPhoneField aField)
{
  switch (aField) {
  case pfCountryCode:
    return aPhone.CountryCode();
  case pfAreaCode:
    return aPhone.AreaCode();
  case pfPhone:
    return aPhone.PhoneNum();
  case pfExt:
    return aPhone.Ext();
  }
  return {};
}

TQVPhone *TQVContactMerge::CopyPhone(TQVPhoneList *aBase, const TQVPhone &aMerge, bool &aAdded)
{
  aAdded = false;
  if (!aBase)
    return nullptr;
  // Only the description decides. If the base has "Home" 555 0101 and the merge contact "Home" 555
  // 0202, the base's phone comes back unchanged, and aAdded false tells the caller that the other
  // number was not copied.
  if (TQVPhone *existing = aBase->PhoneByDescription(aMerge.Description()))
    return existing;
  TQVPhone *phone = aBase->New();
  phone->SetDescription(aMerge.Description());
  for (TPhoneField field : {pfCountryCode, pfAreaCode, pfPhone, pfExt})
    setPhoneField(*phone, field, PhoneField(aMerge, field));
  aAdded = true;
  return phone;
}

TQVPhone *TQVContactMerge::CopyPhoneField(TQVPhoneList *aBase, const TQVPhone &aMerge, TPhoneField aField)
{
  // A missing list and a missing description both end in nullptr, the case that
  // NoCorrespondingText puts into words.
  TQVPhone *target = aBase ? aBase->PhoneByDescription(aMerge.Description()) : nullptr;
  if (target)
    setPhoneField(*target, aField, PhoneField(aMerge, aField));
  return target;
}

QString TQVContactMerge::NoCorrespondingText(const QString &aDescription, bool aPhone)
{
  return QStringLiteral("Base contact does not have a corresponding \"") + aDescription +
         (aPhone ? QStringLiteral("\" phone.") : QStringLiteral("\" address."));
}

// No view number is in both this set and that of CopiesLink; a view in neither is turned down by
// CopyPropertyValue.
bool TQVContactMerge::CopiesText(int aView)
{
  return aView == 1 || aView == 4 || aView == 21 || aView == 22;
}

bool TQVContactMerge::CopiesLink(int aView)
{
  return aView == 3 || aView == 31 || aView == 32;
}

TQVProperty *TQVContactMerge::CopyPropertyValue(TQVPropertyList *aBase, int aBaseKey, TQVPropDef *aDef,
                                                TQVProperty &aMerge)
{
  if (!aBase || !aDef || !(CopiesText(aDef->View()) || CopiesLink(aDef->View())))
    return nullptr;
  // An existing value is reused and overwritten, so copying the same definition from two merge
  // contacts in turn leaves the value of the later one.
  TQVProperty *prop = aBase->PropertyByPropDefKey(aDef->DBKey());
  if (!prop) {
    prop = aBase->New();
    prop->SetPropDefKey(aDef->DBKey());
    prop->SetPropDef(aDef);
    // Only a positive key can name an owner; for any other the new value keeps the name key it was
    // created with.
    if (aBaseKey > 0)
      prop->SetNameKey(aBaseKey);
  }
  // The check at the top lets only text and link views through, so the else branch handles text
  // views and nothing more.
  if (CopiesLink(aDef->View()))
    prop->SetIntegerValue(aMerge.IntegerValue());
  else
    prop->SetBaseValue(aMerge.BaseValue());
  return prop;
}

// Works in three stages: checks of input and rights that write nothing, a lambda with all the
// writes inside one transaction, and a single place that rolls back or commits.
bool TQVContactMerge::RunMerge(TQVDBDataFiller *aDataFiller, const TQVContactMergeInput &aInput, QString &aError)
{
  aError.clear();
  TQVADOConnection *con = aDataFiller ? aDataFiller->DBConnection() : nullptr;
  if (!con || aInput.BaseKey <= 0) {
    aError = QStringLiteral("Base contact has not been selected.");
    return false;
  }
  QList<int> merges;
  // Drops keys below 1, the base itself and repeats: with base 5, the list 7, 5, 7, 0, 9 becomes
  // 7, 9. If the base stayed in, it would be deleted along with the merge contacts at the end.
  for (int key : aInput.MergeKeys)
    if (key > 0 && key != aInput.BaseKey && !merges.contains(key))
      merges << key;

  // Rights first, so that a refusal writes nothing.
  if (!aInput.MayModify || !aInput.MayModify(aInput.BaseKey)) {
    aError = QStringLiteral("The current user has not been given access to modify the base contact.");
    return false;
  }
  // All refused contacts are collected before giving up, so the user sees the whole list at once.
  // When MayDelete is not set, each merge contact counts as refused.
  QStringList refused;
  for (int key : merges)
    if (!aInput.MayDelete || !aInput.MayDelete(key))
      refused << (aInput.DisplayName ? aInput.DisplayName(key) : keyText(key));
  if (!refused.isEmpty()) {
    aError = QStringLiteral("The current user lacks delete rights to these contacts: ") +
             refused.join(QStringLiteral(", ")) + QLatin1Char('.');
    return false;
  }

  auto progress = [&](const QString &aTask, int aTaskPct, int aOverall) {
    if (aInput.Progress)
      aInput.Progress(aTask, aTaskPct, aOverall);
  };

  if (!con->BeginTrans()) {
    aError = QStringLiteral("The database did not accept a new transaction.");
    return false;
  }
  // Set before each action, so after a failure it names the one that was under way. The text in
  // err can stay empty, because SaveItem and DeleteContacts are not given it.
  QString step;
  QString err;
  const QString base = keyText(aInput.BaseKey);
  // The writes sit in a lambda so that any of them can leave with a plain return false and still
  // pass through the rollback below.
  const bool ok = [&]() -> bool {
    step = QStringLiteral("saving the base contact");
    if (aInput.BaseRecord && !aDataFiller->SaveItem(aInput.BaseRecord))
      return false;
    step = QStringLiteral("adding the base contact to its groups");
    // Negative keys are skipped and not treated as errors. Unlike a merge key, a group or member
    // key of 0 is accepted.
    for (int group : aInput.GroupKeys)
      if (group >= 0 && !TQVUtils::AddContactToGroupNoSecurity(con, aDataFiller, aInput.BaseKey, group, &err))
        return false;
    // Members the user may not modify are skipped, as when linking by hand.
    step = QStringLiteral("linking the members to the base contact");
    for (int member : aInput.MemberKeys)
      if (member >= 0)
        TCU::MakeContactMemberofCompany(aDataFiller, aInput.BaseKey, member);
    // Without merge contacts the statements below would contain empty IN lists. Returning true
    // still commits the saved base and its memberships.
    if (merges.isEmpty())
      return true;

    // Histories and events change their owner. An entry whose note the base
    // already has (also through an earlier merge contact), and a merge
    // contact's own creation note, stay with the merge contact and go with
    // it. Which entries stay is worked out from the few rows that share a
    // note, so that each table is changed by one statement, whatever the
    // number of merge contacts.
    const QString all = keyList(QList<int>{aInput.BaseKey} + merges);
    // The two lists differ on purpose. With base 5 and merges 7 and 9, "5,7,9" finds notes shared
    // with the base, while "7,9" limits the updates to rows that have to change owner.
    const QString mergeList = keyList(merges);
    progress(QStringLiteral("Adding merge contact histories to base contact"), 0, 0);
    step = QStringLiteral("adding the merge contact histories to the base contact");
    QList<int> staying;
    // The inner SELECT finds notes with more than one row among these contacts; a note held once
    // cannot clash, so its row is not read. A history with a NULL note key never matches IN and is
    // not held back here. COALESCE is needed in the UPDATE: with a NULL subject the comparison
    // would be unknown, NOT would leave it unknown, and a history of type 3 without a subject
    // would be left behind.
    if (!sharedRowsStaying(con,
                           QStringLiteral("SELECT HI_KEY, HI_NA_KEY, HI_NO_KEY, CASE WHEN HI_TYPE = 3 AND "
                                          "COALESCE(HI_SUBJECT, '') = 'Contact Creation' THEN 1 ELSE 0 END FROM "
                                          "QV_HISTORY WHERE HI_NA_KEY IN (") +
                               all +
                               QStringLiteral(") AND HI_NO_KEY IN (SELECT HI_NO_KEY FROM QV_HISTORY WHERE HI_NA_KEY "
                                              "IN (") +
                               all + QStringLiteral(") GROUP BY HI_NO_KEY HAVING COUNT(*) > 1)"),
                           aInput.BaseKey, merges, staying, err) ||
        !exec(con,
              QStringLiteral("UPDATE QV_HISTORY SET HI_NA_KEY = ") + base + QStringLiteral(" WHERE HI_NA_KEY IN (") +
                  mergeList + QStringLiteral(") AND NOT (HI_TYPE = 3 AND COALESCE(HI_SUBJECT, '') = 'Contact "
                                             "Creation')") +
                  notInKeys(QStringLiteral("HI_KEY"), staying),
              err))
      return false;
    progress(QStringLiteral("Adding merge contact histories to base contact"), 100, 20);

    step = QStringLiteral("adding the merge contact events to the base contact");
    // The list still holds history keys, which would hold back unrelated event rows that happen to
    // have the same numbers.
    staying.clear();
    // The constant 0 says that no event row is fixed, so only a shared event keeps a row back. If
    // contacts 7 and 9 both have event 30 and the base does not, the row of 7 moves and that of 9
    // stays.
    if (!sharedRowsStaying(con,
                           QStringLiteral("SELECT NE_KEY, NE_NA_KEY, NE_EV_KEY, 0 FROM QV_NAME_EVENT WHERE NE_NA_KEY "
                                          "IN (") +
                               all +
                               QStringLiteral(") AND NE_EV_KEY IN (SELECT NE_EV_KEY FROM QV_NAME_EVENT WHERE "
                                              "NE_NA_KEY IN (") +
                               all + QStringLiteral(") GROUP BY NE_EV_KEY HAVING COUNT(*) > 1)"),
                           aInput.BaseKey, merges, staying, err) ||
        !exec(con,
              QStringLiteral("UPDATE QV_NAME_EVENT SET NE_NA_KEY = ") + base +
                  QStringLiteral(" WHERE NE_NA_KEY IN (") + mergeList + QLatin1Char(')') +
                  notInKeys(QStringLiteral("NE_KEY"), staying),
              err))
      return false;
    progress(QStringLiteral("Adding merge contact events to base contact"), 100, 40);

    // Opportunities, then the two invoice tables where the database has them.
    const TQVSchemaInfo schema(con);
    // Overall is the progress reached once the table is done, continuing from the 40 percent after
    // the events. An optional table that does not exist is passed over without a report.
    const struct
    {
      const char *Table, *Column;
      bool Optional;
      int Overall;
    } moves[] = {{"QV_OPPORTUNITIES", "OO_NA_KEY", false, 60},
                 {"QV_IV_LICENSE_HEADER", "ILH_NA_KEY", true, 80},
                 {"QV_IV_INVOICE", "IIN_NA_KEY", true, 100}};
    progress(QStringLiteral("Adding merge contact opportunities to base contact"), 0, 40);
    for (const auto &move : moves) {
      const QString table = QLatin1String(move.Table);
      step = QStringLiteral("moving the rows of ") + table + QStringLiteral(" to the base contact");
      if (move.Optional) {
        const std::optional<bool> exists = schema.TableExists(table);
        // Not knowing whether a table exists is a failure, unlike knowing that it does not. Going
        // on could delete the merge contacts while invoice rows still carry their keys.
        if (!exists.has_value()) {
          err = QStringLiteral("The database's tables could not be read.");
          return false;
        }
        if (!*exists)
          continue;
      }
      // No rows are held back here, unlike with histories and events: each row of a merge contact
      // gets the base's key.
      if (!exec(con,
                QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + QLatin1String(move.Column) +
                    QStringLiteral(" = ") + base + QStringLiteral(" WHERE ") + QLatin1String(move.Column) +
                    QStringLiteral(" IN (") + mergeList + QLatin1Char(')'),
                err))
        return false;
      progress(QStringLiteral("Adding merge contact opportunities to base contact"), 100, move.Overall);
    }

    step = QStringLiteral("removing the merge contacts");
    progress(QStringLiteral("Removing merge contacts"), 0, 100);
    // This has to stay the last write. By now the rows to be kept carry the base's key, so they no
    // longer belong to the contacts being deleted.
    if (!aDataFiller->DeleteContacts(merges))
      return false;
    progress(QStringLiteral("Removing merge contacts"), 100, 100);
    return true;
  }();

  // The rollback also takes back the saved base record and the new memberships, not just the moved
  // rows.
  if (!ok) {
    con->RollbackTrans();
    aError = QStringLiteral("The contacts were not merged: the step ") + step +
             QStringLiteral(" failed, and nothing was changed.") + (err.isEmpty() ? QString() : QLatin1Char(' ') + err);
    return false;
  }
  if (!con->CommitTrans()) {
    aError = QStringLiteral("The contacts were not merged: the database did not commit the merge, and nothing was "
                            "changed.");
    return false;
  }
  // Reported only after the commit, because the 100 percent sent from inside the lambda does not
  // yet mean that the merge is lasting.
  progress(QStringLiteral("Contact merge process is complete."), 100, 100);
  return true;
}

namespace {

QString digitsOf(const QString &aText)
{
  QString digits;
  for (QChar c : aText)
    if (c.isDigit())
      digits += c;
  return digits;
}

// A number the same wherever its blanks, dashes and brackets stand.
QString phoneValue(const TQVPhone &aPhone)
{
  // The x keeps number and extension apart: 555 010 with extension 1 gives "555010x1" and 555 0101
  // gives "5550101x", which would be equal without it. Area code and number are joined, so it does
  // not matter which field holds the area code. The country code is left out and makes no
  // difference to a match.
  return digitsOf(aPhone.AreaCode() + aPhone.PhoneNum()) + QLatin1Char('x') + digitsOf(aPhone.Ext());
}

// Text for display, with the country code that phoneValue ignores, such as "1 555 0101 x12". It is
// empty when all four fields are blank, which is how UncopiedItems passes over empty phones.
QString phoneText(const TQVPhone &aPhone)
{
  QStringList parts;
  for (const QString &part : {aPhone.CountryCode(), aPhone.AreaCode(), aPhone.PhoneNum()})
    if (!part.trimmed().isEmpty())
      parts << part.trimmed();
  QString text = parts.join(QLatin1Char(' '));
  if (!aPhone.Ext().trimmed().isEmpty())
    text += QStringLiteral(" x") + aPhone.Ext().trimmed();
  return text;
}

QString folded(const QString &aText)
{
  // Runs of white space, line breaks included, become one blank and case is folded, so " 12  Main
  // St" and "12 MAIN ST" compare equal.
  return aText.simplified().toCaseFolded();
}

QString postalValue(const TQVAddress &aAddress)
{
  // State and country take no part, so addresses that differ only there count as the same. The
  // bars stop text at the end of one field from passing for the start of the next.
  return folded(aAddress.Addr()) + QLatin1Char('|') + folded(aAddress.City()) + QLatin1Char('|') +
         folded(aAddress.Zip());
}

// Looks at the same three fields as postalValue. Without this test a row holding only an e-mail
// address would be listed as a postal address with no text.
bool hasPostal(const TQVAddress &aAddress)
{
  return !aAddress.Addr().trimmed().isEmpty() || !aAddress.City().trimmed().isEmpty() ||
         !aAddress.Zip().trimmed().isEmpty();
}

QString postalText(const TQVAddress &aAddress)
{
  QStringList parts;
  for (const QString &part : {aAddress.Addr(), aAddress.City(), aAddress.Zip()})
    if (!part.simplified().isEmpty())
      parts << part.simplified();
  return parts.join(QStringLiteral(", "));
}

QString quoted(const QString &aText)
{
  return QLatin1Char('"') + aText + QLatin1Char('"');
}

} // namespace

QStringList TQVContactMerge::UncopiedItems(TQVContactWithAddresses &aBase,
                                           const QList<TQVContactWithAddresses *> &aMerges)
{
  // These hold normalised values, so lookups must use the same phoneValue, postalValue or folded
  // form. Base rows marked for deletion are left out, because what they hold will not survive on
  // the base.
  QSet<QString> phones, postals, emails;
  if (TQVPhoneList *list = aBase.Phones())
    for (int i = 0; i < list->Count(); ++i)
      if (!list->GetPhone(i)->DeletionFlag())
        phones << phoneValue(*list->GetPhone(i));
  if (TQVAddressList *list = aBase.Addresses())
    for (int i = 0; i < list->Count(); ++i) {
      const TQVAddress &address = *list->GetAddress(i);
      if (address.DeletionFlag())
        continue;
      if (hasPostal(address))
        postals << postalValue(address);
      if (!address.Email().trimmed().isEmpty())
        emails << folded(address.Email());
    }
  // E-mails from address rows and from the separate list go into one set, so an address counts as
  // kept whichever of the two places the base has it in.
  if (TQVEmailList *list = aBase.Emails())
    for (int i = 0; i < list->Count(); ++i)
      if (!list->GetAddress(i)->DeletionFlag())
        emails << folded(list->GetAddress(i)->Email());

  QStringList lines;
  // Merge contacts are compared with the base and not with each other: a number missing from the
  // base but present on two of them gives two lines.
  for (TQVContactWithAddresses *merge : aMerges) {
    if (!merge)
      continue;
    const QString who = merge->DisplayName() + QStringLiteral(": ");
    if (TQVPhoneList *list = merge->Phones())
      for (int i = 0; i < list->Count(); ++i) {
        const TQVPhone &phone = *list->GetPhone(i);
        if (!phone.DeletionFlag() && !phoneText(phone).isEmpty() && !phones.contains(phoneValue(phone)))
          lines << who + QStringLiteral("phone ") + quoted(phone.Description()) + QLatin1Char(' ') + phoneText(phone);
      }
    if (TQVAddressList *list = merge->Addresses())
      for (int i = 0; i < list->Count(); ++i) {
        const TQVAddress &address = *list->GetAddress(i);
        if (address.DeletionFlag())
          continue;
        // The postal part and the e-mail of one row are checked separately, so a single address
        // can give two lines.
        if (hasPostal(address) && !postals.contains(postalValue(address)))
          lines << who + QStringLiteral("address ") + quoted(address.Description()) + QLatin1Char(' ') +
                       postalText(address);
        if (!address.Email().trimmed().isEmpty() && !emails.contains(folded(address.Email())))
          lines << who + QStringLiteral("e-mail ") + quoted(address.Description()) + QLatin1Char(' ') +
                       address.Email().trimmed();
      }
    if (TQVEmailList *list = merge->Emails())
      for (int i = 0; i < list->Count(); ++i) {
        const TQVEmailItem &mail = *list->GetAddress(i);
        if (!mail.DeletionFlag() && !mail.Email().trimmed().isEmpty() && !emails.contains(folded(mail.Email())))
          lines << who + QStringLiteral("e-mail ") + quoted(mail.Description()) + QLatin1Char(' ') +
                       mail.Email().trimmed();
      }
    TQVPropertyList *values = merge->Properties();
    TQVPropertyList *baseValues = aBase.Properties();
    for (int i = 0; values && i < values->Count(); ++i) {
      TQVProperty *value = values->GetProperty(i);
      if (value->DeletionFlag())
        continue;
      const QString text = value->BaseValue();
      if (text.trimmed().isEmpty())
        continue;
      TQVProperty *kept = baseValues ? baseValues->PropertyByPropDefKey(value->PropDefKey()) : nullptr;
      // Property text must agree exactly, without the folding used for addresses: "Blue" against
      // "blue" gives a line. A base value marked for deletion counts as missing.
      if (kept && !kept->DeletionFlag() && kept->BaseValue() == text)
        continue;
      const QString name = value->PropDef() ? value->PropDef()->Name() : value->Name();
      lines << who + QStringLiteral("property ") + quoted(name) + QLatin1Char(' ') + text;
    }
  }
  return lines;
}

TQVEmailItem *TQVContactMerge::CopyEmail(TQVEmailList *aBase, const TQVEmailItem &aMerge, bool &aAdded)
{
  aAdded = false;
  // A blank address would match any blank row or add an empty one, so it is turned away with
  // nullptr and aAdded false.
  if (!aBase || aMerge.Email().trimmed().isEmpty())
    return nullptr;
  const QString wanted = folded(aMerge.Email());
  for (int i = 0; i < aBase->Count(); ++i) {
    TQVEmailItem *mail = aBase->GetAddress(i);
    // Uses the same folding as UncopiedItems, so a row found here is also counted as kept there. A
    // row marked for deletion is no match, and a new one is added beside it.
    if (!mail->DeletionFlag() && folded(mail->Email()) == wanted)
      return mail;
  }
  TQVEmailItem *mail = aBase->New();
  mail->SetDescription(aMerge.Description());
  mail->SetEmail(aMerge.Email().trimmed());
  aAdded = true;
  return mail;
}
