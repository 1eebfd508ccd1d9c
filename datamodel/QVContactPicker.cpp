/*
 * Keeps one process-wide picker pointer and passes requests to it, working on a copy of the key so
 * that a cancelled choice changes nothing.
 */
#include "QVContactPicker.h"

namespace {
IQVContactPicker *gPicker = nullptr;
}

IQVContactPicker::~IQVContactPicker() = default;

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
  int chosen = aContactKey;
  if (!gPicker->PickContact(chosen, aContactKind, aCheckModifyRight))
    return false;
  aContactKey = chosen;
  return true;
}
