/*
 * Ties the rights editors' check boxes to a rights mask and to their place on the form. It keeps
 * no state; mask and positions live with the caller.
 */
#include "QVSecurityUI.h"

#include "QVSecurity.h"

#include <QCheckBox>

namespace {

// The check state as the rights helpers count it: 0 unticked, 1 ticked, 2
// grayed.
int checkState(const QCheckBox *aBox)
{
  switch (aBox->checkState()) {
  case Qt::Checked:
    return 1;
  case Qt::PartiallyChecked:
    return 2;
  case Qt::Unchecked:
    break;
  }
  return 0;
}

} // namespace

void TQVSecurityUI::CheckEditChange(QObject *aSender, int &aRights, int aBitValue)
{
  if (auto *box = qobject_cast<QCheckBox *>(aSender))
    TQVSecurity::SetRightForCheckState(checkState(box), aRights, aBitValue);
}

void TQVSecurityUI::AdjustUIForInherited(QObject *aSender)
{
  auto *box = qobject_cast<QCheckBox *>(aSender);
  if (box && box->isTristate() && box->checkState() == Qt::Unchecked)
    box->setCheckState(Qt::PartiallyChecked);
}

void TQVSecurityUI::AdjustCheckEditPosition(QCheckBox *aCheckBox, int aFirstTop, int aTopIncrement,
                                            int &aLastUsedTop, int &aNewTop)
{
  // A box in a window not yet shown does not count as hidden, so stacking works before display.
  if (!aCheckBox || aCheckBox->isHidden())
    return;
  int top = aFirstTop;
  // -1 means no box is placed yet. With first top 10 and increment 20 the boxes land at 10, 30 and
  // 50; aNewTop changes from the second on.
  if (aLastUsedTop != -1) {
    top = aLastUsedTop + aTopIncrement;
    aNewTop = top;
  }
  aCheckBox->move(aCheckBox->x(), top);
  aLastUsedTop = top;
}
