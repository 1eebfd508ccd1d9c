#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

// A titled group of radio buttons addressed by item index.
class TVZRadioGroup : public QGroupBox
{
  Q_OBJECT

public:
  TVZRadioGroup(const QString &aTitle, const QStringList &aItems, int aColumns = 1, QWidget *aParent = nullptr);
  // -1 when no item is chosen.
  int ItemIndex() const;
  void SetItemIndex(int aIndex);
  int Count() const;
  QString ItemText(int aIndex) const;

Q_SIGNALS:
  void ItemIndexChanged(int aIndex);

private:
  QButtonGroup *fButtons;
};
