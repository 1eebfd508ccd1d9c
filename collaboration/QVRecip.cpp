/*
 * Keeps mail recipients as one flat list in which a primary record is followed by its further
 * addresses, so position alone tells whose address a record is. RecipientOf and Block derive that
 * grouping, and adding, moving and deleting build on them. Two key sets beside the list serve the
 * duplicate test. Further addresses depend on the focus: a recipient must have been added or
 * focused before one is accepted.
 */
#include "QVRecip.h"

#include "QVPrompts.h"

#include <algorithm>

void TQVRecipListModel::SetRecords(const QList<TQVRecipCont> &aRecords)
{
  // The list is emptied before the new records are read, so aRecords must not be this model's own
  // list.
  ClearRecipList();
  for (const TQVRecipCont &r : aRecords) {
    fRecords << r;
    if (!r.IsPrim)
      continue;
    if (IsGroupOrFilter(r.ConType))
      fGroupKeys.insert(r.NAKey);
    else
      fContactKeys.insert(r.NAKey);
  }
}

int TQVRecipListModel::RecipientOf(int aPosition) const
{
  if (aPosition < 0 || aPosition >= fRecords.size())
    return -1;
  // Walks back to the nearest primary record: with a recipient at 0 and its addresses at 1 and 2,
  // position 2 answers 0.
  for (int i = aPosition; i >= 0; --i)
    if (fRecords.at(i).IsPrim)
      return i;
  return -1;
}

QList<int> TQVRecipListModel::Block(int aPosition) const
{
  const int first = RecipientOf(aPosition);
  if (first < 0)
    return {};
  QList<int> block{first};
  for (int i = first + 1; i < fRecords.size() && !fRecords.at(i).IsPrim; ++i)
    block << i;
  return block;
}

int TQVRecipListModel::AddNewRecip(const TQVRecipCont &r, int aPosition, TRefusal *aRefusal)
{
  return AddNewRecip(r.NAKey, r.RecipType, aPosition, r.SuccessAdd, r.IsPrim, r.EmailDesc, r.Email, r.DisplayName,
                     r.ConType, aRefusal);
}

int TQVRecipListModel::AddNewRecip(int aNAKey, TQVRecipType aType, int aPosition, bool aSuccessAdd, bool aIsPrim,
                                   const QString &aEmailDesc, const QString &aEmail, const QString &aDisplayName,
                                   int aConType, TRefusal *aRefusal)
{
  const auto refuse = [&](TRefusal aWhy, const QString &aText) {
    if (aRefusal)
      *aRefusal = aWhy;
    if (!aText.isEmpty() && !IsSuppressed)
      QVMessageDlg(aText, TQVMsgDlgType::mtInformation, {mrOk});
    return -1;
  };
  if (aRefusal)
    *aRefusal = rrNone;
  // The owner comes from the focus, not from aPosition, even when an existing record is reused.
  const int parent = RecipientOf(fFocused);
  if (!aIsPrim) {
    if (parent < 0)
      return refuse(rrNoParent, QString());
  } else if (!aSuccessAdd && aNAKey != 0) {
    // Filters are never counted as listed: the same filter may go twice.
    bool listed = false;
    QString text;
    if (IsGroup(aConType)) {
      listed = fGroupKeys.contains(aNAKey);
      text = tr("This Group has already been added to recipient list");
    } else if (!IsFilter(aConType)) {
      listed = fContactKeys.contains(aNAKey);
      text = tr("This contact has already been added to recipient list");
    }
    if (listed)
      return refuse(rrListed, text);
  }
  // This check precedes every change to the records and key sets, so a refused addition leaves
  // them as they were.
  if (aEmail.trimmed().isEmpty()) {
    if (IsSuppressed) {
      HasNoEmailList << QStringList{QString::number(aNAKey), QStringLiteral("0"), aDisplayName};
      return refuse(rrNoAddress, QString());
    }
    return refuse(rrNoAddress, tr("Email address is not valid because it is blank."));
  }
  int pos = aPosition;
  if (pos < 0 || pos >= fRecords.size()) {
    if (aIsPrim) {
      pos = int(fRecords.size());
      fRecords.append(TQVRecipCont());
    } else {
      const QList<int> block = Block(parent);
      // With the focused recipient at 2 and its addresses at 3 and 4, the new address goes in at
      // 5, ahead of the next recipient.
      pos = block.last() + 1;
      fRecords.insert(pos, TQVRecipCont());
    }
  }
  TQVRecipCont &r = fRecords[pos];
  r.NAKey = aNAKey;
  // A further address takes its recipient's type and ignores aType, which keeps a block under one
  // root.
  r.RecipType = aIsPrim ? aType : fRecords.at(parent).RecipType;
  r.ConType = aConType;
  r.DisplayName = aDisplayName;
  r.Email = aEmail;
  r.EmailDesc = aEmailDesc;
  r.IsPrim = aIsPrim;
  r.SuccessAdd = true;
  if (aIsPrim) {
    if (IsGroupOrFilter(aConType))
      fGroupKeys.insert(aNAKey);
    else
      fContactKeys.insert(aNAKey);
  }
  // Focus stays on the recipient after a further address, so several can be added in a row.
  fFocused = aIsPrim ? pos : parent;
  return pos;
}

// Passing true for aSuccessAdd skips the duplicate test, which would otherwise refuse the second
// address under key -10. A blank address is still refused.
int TQVRecipListModel::AddNonListedEmail(const QString &aEmail, TQVRecipType aType)
{
  // Every typed address is a recipient of its own, though all share the
  // key of "not in the database".
  return AddNewRecip(-10, aType, -1, true, true, QString(), aEmail, tr("Non Quorvane contact"), 100);
}

void TQVRecipListModel::ChangeRecipType(const QList<int> &aPositions, TQVRecipType aType)
{
  // A moved recipient goes last under its new root, with its further
  // addresses, as a node moved in the tree does.
  QList<int> firsts;
  for (int p : aPositions) {
    const int first = RecipientOf(p);
    if (first >= 0 && !firsts.contains(first))
      firsts << first;
  }
  QList<TQVRecipCont> moved;
  // Working from the highest position down keeps the lower ones valid while blocks are removed.
  // Putting each block in front of those already taken restores the order: blocks at 0 and 4 are
  // taken as 4, then 0, and appended as 0, then 4.
  std::sort(firsts.begin(), firsts.end(), std::greater<int>());
  for (int first : firsts) {
    QList<TQVRecipCont> block;
    for (int i : Block(first))
      block << fRecords.at(i);
    for (TQVRecipCont &r : block)
      r.RecipType = aType;
    fRecords.remove(first, block.size());
    moved = block + moved;
  }
  fRecords << moved;
  fFocused = moved.isEmpty() ? fFocused : int(fRecords.size() - moved.size());
}

void TQVRecipListModel::Delete(const QList<int> &aPositions)
{
  // A set, so that an address named both by itself and through its recipient is removed once.
  QSet<int> gone;
  for (int p : aPositions) {
    if (p < 0 || p >= fRecords.size())
      continue;
    if (!fRecords.at(p).IsPrim) {
      gone.insert(p);
      continue;
    }
    for (int i : Block(p))
      gone.insert(i);
    const TQVRecipCont &r = fRecords.at(p);
    if (IsGroup(r.ConType))
      fGroupKeys.remove(r.NAKey);
    else if (!IsFilter(r.ConType))
      fContactKeys.remove(r.NAKey);
  }
  QList<int> order(gone.begin(), gone.end());
  std::sort(order.begin(), order.end(), std::greater<int>());
  for (int i : order)
    fRecords.removeAt(i);
  // The old focus may now point at another record, so a recipient must be focused or added before
  // the next further address.
  fFocused = -1;
}

void TQVRecipListModel::ClearRecipList()
{
  fRecords.clear();
  fGroupKeys.clear();
  fContactKeys.clear();
  fFocused = -1;
}

QString TQVRecipListModel::RecipText(const TQVRecipCont &r)
{
  return r.DisplayName + QStringLiteral(" {") + r.EmailDesc + QStringLiteral(": ") + r.Email + QStringLiteral("}");
}

QString TQVRecipListModel::AddressText(const TQVRecipCont &r)
{
  return r.EmailDesc + QStringLiteral(": ") + r.Email;
}

int TQVRecipListModel::ImageIndex(int aConType)
{
  switch (aConType) {
  case 2:
    return 1;
  case 10:
    return 6;
  case 11:
    return 5;
  case 20:
    return 8;
  case 21:
    return 7;
  case 100:
    return 9;
  default:
    return 0;
  }
}
