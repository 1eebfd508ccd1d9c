/*
 * Passes requests for contacts on to one picker held in a file-wide pointer that is not owned
 * here. The two default methods answer a request for several contacts with the single-contact
 * dialog.
 */
#include "QVContactPicker.h"

#include "VZUtils.h"

namespace {
IQVContactPicker *gPicker = nullptr;
}

IQVContactPicker::~IQVContactPicker() = default;

bool IQVContactPicker::PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight)
{
  int key = -1;
  if (!PickContact(key, aContactKind, aCheckModifyRight))
    return false;
  // A key below zero adds nothing, yet the result is still true, so true does not promise a longer
  // list.
  if (key >= 0)
    aKeys << QString::number(key);
  return true;
}

bool IQVContactPicker::PickContactPairs(TDblStrList &aPairs, int aContactKind, bool aCheckModifyRight)
{
  int key = -1;
  if (!PickContact(key, aContactKind, aCheckModifyRight))
    return false;
  if (key >= 0)
    aPairs.Add(QString::number(key), QString());
  return true;
}

void QVSetContactPicker(IQVContactPicker *aPicker)
{
  gPicker = aPicker;
}

IQVContactPicker *QVContactPicker()
{
  return gPicker;
}

bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight)
{
  if (!gPicker)
    return false;
  // The picker works on a copy, so a failed pick cannot alter the caller's key.
  int chosen = aContactKey;
  if (!gPicker->PickContact(chosen, aContactKind, aCheckModifyRight))
    return false;
  aContactKey = chosen;
  return true;
}

bool PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight)
{
  return gPicker && gPicker->PickContacts(aKeys, aContactKind, aCheckModifyRight);
}
