#pragma once

#include "QVSettingsNames.h"
#include "VZFormRegRdr.h"

#include <QString>

// The contact window's remembered size and position.
class TContactDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactDisplayRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactDisplay"), 700, 710) {}
};

// The phone and address tab: pane sizes. The phone grid keeps its column
// layout under its own form key (PhoneGridKey), beside these.
class TContactPADisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactPADisplayRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactAddressDisplay"), 0, 0) {}
  int PanelPhoneHeight() { return readInt(QStringLiteral("PanelPhoneHeight"), 140); }
  void SetPanelPhoneHeight(int aValue) { writeInt(QStringLiteral("PanelPhoneHeight"), aValue); }
  int AddressDescWidth() { return readInt(QStringLiteral("pnlAddressDesc Width"), 97); }
  void SetAddressDescWidth(int aValue) { writeInt(QStringLiteral("pnlAddressDesc Width"), aValue); }
  static QString PhoneGridKey()
  {
    return QVRegKey::Root + QStringLiteral("\\Options\\Forms\\frmContactPhoneDisplay\\tlPhone");
  }
};

// The contact summary's size and position.
class TContactSummaryRegRdr : public TVZFormRegRdr
{
public:
  TContactSummaryRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactSummary"), 463, 538) {}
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
