/*
 * Tracks group memberships as two sets of key texts, the state at the start and the state of the
 * boxes now, and saves the difference. A Start method has to fill both sets first; Toggle then
 * changes only the checked set. Save either hands the checked keys to the caller's list or writes
 * joins and leaves to the database and moves the starting set forward. The display texts of a
 * group's row are built here too.
 */
#include "GroupMembershipEdit.h"

#include "QVDBAccess.h"
#include "QVDateTime.h"
#include "QVGroup.h"
#include "QVUtils.h"

#include <QLocale>

// A null group gives empty texts and image 0. Key is the decimal text of the database key, which
// Save turns back into a number in contact mode.
TQVGroupRowText QVGroupRowText(const TQVGroup *aGroup)
{
  TQVGroupRowText row;
  if (!aGroup)
    return row;
  const bool isPrivate = aGroup->GroupType() == qvgtGroupPrivate;
  row.Key = QString::number(aGroup->DBKey());
  row.Description = aGroup->Description();
  row.TypeText = isPrivate ? TQVGroupMembershipEdit::tr("Private Group") : TQVGroupMembershipEdit::tr("Public Group");
  row.Creator = aGroup->Creator();
  if (aGroup->TimeStamp() != 0) {
    const QDateTime stamp = QVDateTime::ToQDateTime(aGroup->TimeStamp());
    const QLocale locale;
    row.Modified = QVDateTime::ShortDateText(stamp.date(), locale) + QLatin1Char(' ') +
                   locale.toString(stamp.time(), QLocale::ShortFormat);
  }
  row.Image = isPrivate ? 1 : 0;
  return row;
}

void TQVGroupMembershipEdit::StartContactMode(int aNAKey, const QStringList &aCDGroups)
{
  fMode = gsmContact;
  fNAKey = aNAKey;
  fSelectedGRKeyList = nullptr;
  fInitial = QSet<QString>(aCDGroups.begin(), aCDGroups.end());
  fChecked = fInitial;
}

// Keeps a pointer to the caller's list, so that list must outlive the last Save. Keys are trimmed,
// so " 7" matches the row key "7".
void TQVGroupMembershipEdit::StartListMode(QStringList *aSelectedGRKeyList)
{
  fMode = gsmList;
  fNAKey = -1;
  fSelectedGRKeyList = aSelectedGRKeyList;
  fInitial.clear();
  if (aSelectedGRKeyList)
    for (const QString &key : *aSelectedGRKeyList)
      fInitial.insert(key.trimmed());
  fChecked = fInitial;
}

bool TQVGroupMembershipEdit::Toggle(const QString &aKey, bool aKnownGroup)
{
  if (fReadOnly || !aKnownGroup)
    return false;
  if (fChecked.contains(aKey))
    fChecked.remove(aKey);
  else
    fChecked.insert(aKey);
  return true;
}

// The key leaves both sets: dropped from the checked set alone, it would count as a membership to
// remove.
void TQVGroupMembershipEdit::Forget(const QString &aKey)
{
  fInitial.remove(aKey);
  fChecked.remove(aKey);
}

// With 3 and 5 at the start, 5 and 8 checked now and the order 8, 5, 3, this gives 8 and
// KeysToRemove gives 3. A key absent from aGroupOrder is left out of both.
QStringList TQVGroupMembershipEdit::KeysToAdd(const QStringList &aGroupOrder) const
{
  QStringList keys;
  for (const QString &key : aGroupOrder)
    if (fChecked.contains(key) && !fInitial.contains(key))
      keys << key;
  return keys;
}

QStringList TQVGroupMembershipEdit::KeysToRemove(const QStringList &aGroupOrder) const
{
  QStringList keys;
  for (const QString &key : aGroupOrder)
    if (!fChecked.contains(key) && fInitial.contains(key))
      keys << key;
  return keys;
}

bool TQVGroupMembershipEdit::Save(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller,
                                  const QStringList &aGroupOrder, QStringList &aFailedKeys)
{
  aFailedKeys.clear();
  if (fReadOnly)
    return true;
  if (fMode == gsmList) {
    if (!fSelectedGRKeyList)
      return true;
    QStringList keys;
    for (const QString &key : aGroupOrder)
      if (fChecked.contains(key))
        keys << key;
    *fSelectedGRKeyList = keys;
    return true;
  }
  fNothingSaved = false;
  if (KeysToAdd(aGroupOrder).isEmpty() && KeysToRemove(aGroupOrder).isEmpty())
    return true;
  // One transaction: a change that fails half-way leaves none of them.
  const bool own = aADOCon && aADOCon->BeginTrans();
  // A connection that cannot start a transaction counts as broken at once, so no change is tried.
  // With no connection the helpers still run, without a transaction from here.
  bool broken = aADOCon && !own;
  const auto apply = [&](const QString &aKey, bool aAdd) {
    QString error;
    const bool done = aAdd ? TQVUtils::AddContactToGroup(aADOCon, aDataFiller, fNAKey, aKey.toInt(), &error)
                           : TQVUtils::RemoveContactFromGroup(aADOCon, aDataFiller, fNAKey, aKey.toInt(), &error);
    if (done)
      return;
    aFailedKeys << aKey;
    // A refusal for rights comes without an error; it is in the security
    // log, and the other changes stand.
    if (!error.isEmpty())
      broken = true;
  };
  for (const QString &key : KeysToAdd(aGroupOrder))
    if (!broken)
      apply(key, true);
  for (const QString &key : KeysToRemove(aGroupOrder))
    if (!broken)
      apply(key, false);
  if (own) {
    if (broken)
      aADOCon->RollbackTrans();
    else if (!aADOCon->CommitTrans())
      broken = true;
  }
  if (broken) {
    fNothingSaved = true;
    // A transaction that fails to start or commit names no key of its own, so the pending changes
    // are reported instead.
    if (aFailedKeys.isEmpty())
      aFailedKeys = KeysToAdd(aGroupOrder) + KeysToRemove(aGroupOrder);
    return false;
  }
  // What was written is now the starting point, so a second save writes
  // nothing again.
  QSet<QString> failed(aFailedKeys.begin(), aFailedKeys.end());
  // Refused keys keep their old starting state, so they remain net changes and the next Save tries
  // them again.
  for (const QString &key : aGroupOrder)
    if (!failed.contains(key)) {
      if (fChecked.contains(key))
        fInitial.insert(key);
      else
        fInitial.remove(key);
    }
  return aFailedKeys.isEmpty();
}
