/*
 * Supplies the small icons for contacts, groups and contact tabs. Persons and companies are looked
 * up by number in the shared contact pictures, tabs by name in the icon theme, and the group icon
 * is painted anew on each call.
 */
#include "ContactIcons.h"

#include "QVIcons.h"

#include <QHash>
#include <QPainter>
#include <QTabWidget>
#include <QPixmap>

QIcon QVGenderIcon(TQVGenderType aGender)
{
  // The grid's pictures: a neutral person when the gender is not known.
  switch (aGender) {
  case gtMale:
    return QVContactKindIcon(0);
  case gtFemale:
    return QVContactKindIcon(1);
  default:
    return QVContactKindIcon(6);
  }
}

QIcon QVCompanyIcon()
{
  return QVContactKindIcon(2);
}

void QVSetContactTabIcons(QTabWidget *aTabs)
{
  // The keys must match the page's "qvTabName" exactly, not its visible caption. A page without
  // that property, or with a name not listed, keeps the icon it has.
  static const QHash<QString, QString> kThemeIcons = {
      {QStringLiteral("Name"), QStringLiteral("avatar-default")},
      {QStringLiteral("Phone & Address"), QStringLiteral("x-office-address-book")},
      {QStringLiteral("Groups"), QStringLiteral("system-users")},
      {QStringLiteral("History"), QStringLiteral("document-open-recent")},
      {QStringLiteral("Events"), QStringLiteral("x-office-calendar")},
      {QStringLiteral("Comments"), QStringLiteral("accessories-text-editor")},
      {QStringLiteral("Opportunity"), QStringLiteral("x-office-spreadsheet")},
      {QStringLiteral("Members"), QStringLiteral("system-users")},
      {QStringLiteral("Properties"), QStringLiteral("document-properties")},
  };
  for (int i = 0; i < aTabs->count(); ++i) {
    const QString name = aTabs->widget(i)->property("qvTabName").toString();
    if (kThemeIcons.contains(name))
      aTabs->setTabIcon(i, QVThemeIcon(kThemeIcons.value(name)));
  }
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
  // The private mark is a white box drawn last, so it covers the lower edges where the two circles
  // meet, from x 6 to 10.
  if (aPrivate) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 10, 4, 5));
  }
  return QIcon(pixmap);
}
