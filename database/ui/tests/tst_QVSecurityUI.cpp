/*
 * Checks how check boxes map to bits of a rights mask and how visible boxes are stacked.
 */
#include "QVSecurity.h"
#include "QVSecurityUI.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QWidget>

namespace {

TEST(QVSecurityUI, CheckBoxStatesSetAndClearTheirBit)
{
  QCheckBox box;
  box.setTristate(true);
  int mask = QVRightRead;
  box.setCheckState(Qt::Checked);
  // Checked adds the bit and partially checked takes it away again, so the mask goes from Read to
  // Read and Modify and back. A widget that is not a check box leaves it alone.
  TQVSecurityUI::CheckEditChange(&box, mask, QVRightModify);
  EXPECT_EQ(mask, QVRightRead | QVRightModify);
  box.setCheckState(Qt::PartiallyChecked); // inherited: not this row's own right
  TQVSecurityUI::CheckEditChange(&box, mask, QVRightModify);
  EXPECT_EQ(mask, QVRightRead);
  QWidget notABox;
  TQVSecurityUI::CheckEditChange(&notABox, mask, QVRightRead);
  EXPECT_EQ(mask, QVRightRead);

  box.setCheckState(Qt::Unchecked);
  TQVSecurityUI::AdjustUIForInherited(&box);
  EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
  QCheckBox twoState;
  TQVSecurityUI::AdjustUIForInherited(&twoState);
  EXPECT_EQ(twoState.checkState(), Qt::Unchecked);
}

TEST(QVSecurityUI, VisibleBoxesAreStacked)
{
  QWidget parent;
  QCheckBox a(&parent), b(&parent), c(&parent);
  b.hide();
  int last = -1, newTop = -1;
  TQVSecurityUI::AdjustCheckEditPosition(&a, 10, 25, last, newTop);
  EXPECT_EQ(a.y(), 10);
  EXPECT_EQ(newTop, -1);
  TQVSecurityUI::AdjustCheckEditPosition(&b, 10, 25, last, newTop);
  // b is hidden and takes no room: a sits at 10, so c lands at 10 + 25 = 35. The last position
  // passes from call to call, so the order of calls decides the layout.
  TQVSecurityUI::AdjustCheckEditPosition(&c, 10, 25, last, newTop);
  EXPECT_EQ(c.y(), 35);
  EXPECT_EQ(newTop, 35);
  EXPECT_EQ(last, 35);
}

} // namespace
