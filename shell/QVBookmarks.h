#pragma once

#include "VZUtils.h"

#include <QString>

class TQVRegRdr;

// The bookmarks of the open database, in the order they were added. The
// settings store lists value names sorted, so the order is kept beside the
// bookmarks in a value whose name is no contact key.
class TQVBookmarks
{
public:
  // The value under the bookmarks key that holds the keys in their order.
  static const QString OrderValueName;

  // Key texts (L1) and display names (L2) of CurrentDbName's bookmarks:
  // those named in the stored order first, in that order, then any other
  // value (written by another program) in the store's order.
  static TDblStrList Read(TQVRegRdr &aReg);
  // Stores the display name under the key; a key bookmarked already keeps
  // its place.
  static void Add(TQVRegRdr &aReg, int aNAKey, const QString &aDisplayName);
  static void Remove(TQVRegRdr &aReg, const QString &aKeyText);
  // The key of a stored value name; false for a name that is no decimal
  // number.
  static bool KeyOf(const QString &aValueName, int &aKey);
};
