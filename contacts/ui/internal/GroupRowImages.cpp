/*
 * Supplies the 16 by 16 row pictures for groups and contacts. Group pictures are painted once and
 * then served from a cache, while contact pictures come from the shared icons.
 */
#include "GroupRowImages.h"

#include "QVIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

QPixmap canvas()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void person(QPainter &aPainter, const QColor &aColor, qreal aX, qreal aScale)
{
  aPainter.setBrush(aColor);
  aPainter.drawEllipse(QRectF(aX + 4 * aScale, 1, 6 * aScale, 6 * aScale));
  // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half. The box reaches
  // down to 22, but the shoulders end at 15, inside the canvas.
  aPainter.drawChord(QRectF(aX + 1 * aScale, 8, 12 * aScale, 14), 0, 180 * 16);
}

QIcon draw(int aKind)
{
  QPixmap pixmap = canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(60, 60, 60), 0.8));
  switch (aKind) {
  case 100: // public group
    person(painter, QColor(120, 170, 230), 4, 0.85);
    person(painter, QColor(70, 120, 200), -1, 0.85);
    break;
  case 101: // private group
    person(painter, QColor(120, 170, 230), -1, 0.85);
    painter.setBrush(QColor(230, 170, 40));
    painter.drawRect(QRectF(9, 9, 6, 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(10, 5, 4, 7), 0, 180 * 16);
    break;
  }
  return QIcon(pixmap);
}

QIcon cached(int aKind)
{
  static QHash<int, QIcon> images;
  auto it = images.find(aKind);
  if (it == images.end())
    it = images.insert(aKind, draw(aKind));
  return *it;
}

} // namespace

QIcon QVGroupRowImage(int aIndex)
{
  // Any index other than 1 shows as public.
  return cached(aIndex == 1 ? 101 : 100);
}

QIcon QVContactRowImage(int aIndex)
{
  // Unlisted numbers fall back to the neutral person: 3 becomes 6.
  return QVContactKindIcon(aIndex == 0 || aIndex == 1 || aIndex == 2 ? aIndex : 6);
}
