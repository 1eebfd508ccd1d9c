/*
 * Picks the opening corner of a contact window from the stored place or from the last window's
 * place; a last window at 100, 50 that lies wholly on the screen puts the next one at 123, 73.
 */
#include "ContactDisplayRegRdr.h"

TContactWindowPlace QVContactWindowPlace(int aOpenWindows, int aStoredLeft, int aStoredTop, int aWidth, int aHeight,
                                         int aLastLeft, int aLastTop, int aScreenWidth, int aScreenHeight)
{
  if (aOpenWindows < 2) {
    if (aStoredLeft >= 0 && aStoredTop >= 0 && aStoredLeft + aWidth <= aScreenWidth &&
        aStoredTop + aHeight <= aScreenHeight)
      return {aStoredLeft, aStoredTop};
    return {};
  }
  if (aLastLeft >= 0 && aLastTop >= 0 && aLastLeft + aWidth <= aScreenWidth && aLastTop + aHeight <= aScreenHeight)
    return {aLastLeft + 23, aLastTop + 23};
  return {};
}
