/*
 * Lays out radio buttons in a grid and uses each item's index as its id in the button group, so
 * reading, choosing and signalling all go through that id.
 */
#include "VZRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TVZRadioGroup::TVZRadioGroup(const QString &aTitle, const QStringList &aItems, int aColumns, QWidget *aParent)
    : QGroupBox(aTitle, aParent), fButtons(new QButtonGroup(this))
{
  auto *grid = new QGridLayout(this);
  const int columns = std::max(1, aColumns);
  const int rows = int((aItems.size() + columns - 1) / columns);
  for (int i = 0; i < aItems.size(); ++i) {
    auto *b = new QRadioButton(aItems.at(i), this);
    b->setObjectName(QStringLiteral("rb%1").arg(i));
    fButtons->addButton(b, i);
    // Items run down the columns: 5 items in 2 columns give 3 rows, so item 3 lands in row 0,
    // column 1. Without items rows is 0, but the loop never divides by it.
    grid->addWidget(b, i % rows, i / rows);
  }
  // A change toggles two buttons; only the newly checked one is reported, and clearing the choice
  // reports nothing.
  connect(fButtons, &QButtonGroup::idToggled, this, [this](int aId, bool aChecked) {
    if (aChecked)
      Q_EMIT ItemIndexChanged(aId);
  });
}

int TVZRadioGroup::ItemIndex() const
{
  return fButtons->checkedId();
}

void TVZRadioGroup::SetItemIndex(int aIndex)
{
  if (QAbstractButton *b = fButtons->button(aIndex)) {
    b->setChecked(true);
    return;
  }
  // No item: every button off.
  fButtons->setExclusive(false);
  // An exclusive group would keep its checked button on, so exclusiveness is lifted for this loop
  // and restored after it.
  for (QAbstractButton *b : fButtons->buttons())
    b->setChecked(false);
  fButtons->setExclusive(true);
}

int TVZRadioGroup::Count() const
{
  return int(fButtons->buttons().size());
}

QString TVZRadioGroup::ItemText(int aIndex) const
{
  const QAbstractButton *b = fButtons->button(aIndex);
  return b ? b->text() : QString();
}
