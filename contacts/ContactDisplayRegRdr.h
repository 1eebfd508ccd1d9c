#pragma once

#include "VZFormRegRdr.h"

#include <QString>

// The contact window's remembered size and position.
class TContactDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactDisplayRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactDisplay"), 700, 710) {}
};

// Where a contact window opens. The first window (aOpenWindows below 2)
// takes the stored position when the window lies wholly on the screen,
// else 0, 0; further windows cascade 23 pixels right of and below the
// window that was deactivated last, or open at 0, 0 when that does not fit.
struct TContactWindowPlace
{
  int Left = 0;
  int Top = 0;
};
TContactWindowPlace QVContactWindowPlace(int aOpenWindows, int aStoredLeft, int aStoredTop, int aWidth, int aHeight,
                                         int aLastLeft, int aLastTop, int aScreenWidth, int aScreenHeight);
