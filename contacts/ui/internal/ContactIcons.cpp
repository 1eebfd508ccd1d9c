#include "ContactIcons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon personIcon(const QColor &aColor)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(aColor.darker(150));
  p.setBrush(aColor);
  p.drawEllipse(QRectF(5, 1, 6, 6));
  p.drawRoundedRect(QRectF(2.5, 8, 11, 7), 3, 3);
  return QIcon(pixmap);
}

} // namespace

QIcon QVGenderIcon(TQVGenderType aGender)
{
  switch (aGender) {
  case gtMale:
    return personIcon(QColor(70, 120, 200));
  case gtFemale:
    return personIcon(QColor(210, 90, 140));
  default:
    return personIcon(QColor(150, 150, 150));
  }
}

QIcon QVCompanyIcon()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(60, 110, 60));
  p.setBrush(QColor(110, 170, 100));
  p.drawRect(QRect(2, 3, 8, 12));
  p.drawRect(QRect(10, 7, 4, 8));
  p.setPen(Qt::white);
  for (int y = 5; y < 14; y += 3)
    p.drawLine(4, y, 7, y);
  return QIcon(pixmap);
}

QIcon QVGroupIcon(bool aPrivate)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = aPrivate ? QColor(190, 130, 40) : QColor(60, 140, 190);
  p.setPen(color.darker(150));
  p.setBrush(color);
  p.drawEllipse(QRectF(1, 4, 7, 7));
  p.drawEllipse(QRectF(8, 4, 7, 7));
  if (aPrivate) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 10, 4, 5));
  }
  return QIcon(pixmap);
}
