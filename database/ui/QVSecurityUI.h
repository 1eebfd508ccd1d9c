#pragma once

class QCheckBox;
class QObject;

// Check-box helpers of the rights editors. A three-state box stands for one
// right: ticked grants it, unticked refuses it, grayed shows that a wider
// row grants it.
class TQVSecurityUI
{
public:
  TQVSecurityUI() = delete;

  // Applies the box's state to the mask when the sender is a check box.
  static void CheckEditChange(QObject *aSender, int &aRights, int aBitValue);
  // An unticked box that allows the grayed state turns grayed.
  static void AdjustUIForInherited(QObject *aSender);
  // Stacks visible boxes: the first at aFirstTop, each further one
  // aTopIncrement below the last used top (also given back in aNewTop).
  static void AdjustCheckEditPosition(QCheckBox *aCheckBox, int aFirstTop, int aTopIncrement, int &aLastUsedTop,
                                      int &aNewTop);
};
