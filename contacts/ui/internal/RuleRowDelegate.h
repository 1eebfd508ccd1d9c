#pragma once

#include <QStyledItemDelegate>

// Draws a selected row that a status rule colours with the rule's two
// colours the other way round: the style's selection colour would hide the
// selection among rows of a rule whose background is close to it (a new
// database's rules paint white on blue). Rows without a rule's colours are
// drawn as every list draws them.
class TQVRuleRowDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem *aOption, const QModelIndex &aIndex) const override;
};
