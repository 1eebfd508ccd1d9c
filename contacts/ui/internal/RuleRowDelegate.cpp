#include "RuleRowDelegate.h"

#include <QBrush>
#include <QColor>

namespace {

// The colour a model gives for a role, as a colour or a solid brush; an
// invalid colour when it gives none.
QColor colourOf(const QVariant &aValue)
{
  if (aValue.metaType().id() == QMetaType::QColor)
    return aValue.value<QColor>();
  if (aValue.metaType().id() == QMetaType::QBrush) {
    const QBrush brush = aValue.value<QBrush>();
    if (brush.style() == Qt::SolidPattern)
      return brush.color();
  }
  return {};
}

} // namespace

void TQVRuleRowDelegate::initStyleOption(QStyleOptionViewItem *aOption, const QModelIndex &aIndex) const
{
  QStyledItemDelegate::initStyleOption(aOption, aIndex);
  if (!(aOption->state & QStyle::State_Selected))
    return;
  const QColor back = colourOf(aIndex.data(Qt::BackgroundRole));
  const QColor text = colourOf(aIndex.data(Qt::ForegroundRole));
  if (!back.isValid() || !text.isValid())
    return;
  aOption->state &= ~QStyle::State_Selected;
  aOption->backgroundBrush = text;
  aOption->palette.setColor(QPalette::Text, back);
}
