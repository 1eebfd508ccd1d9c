/*
 * Finds icons in the desktop's theme with a second theme behind it, and builds the small pictures
 * of contact kinds. Both public theme functions go through one setup step that takes effect once
 * per process. Contact pictures start from a theme icon, with a drawn shape for persons and
 * companies when the theme gives none. They are kept in a static cache without a lock, so they
 * belong to the GUI thread, as pixmaps do.
 */
#include "QVIcons.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

const QString kFallbackTheme = QStringLiteral("Adwaita");

void useFallbackTheme()
{
  // The lambda initialises a static, so the setup runs on the first call alone; a theme name set
  // later is not overwritten.
  static const bool done = [] {
    // A desktop without a theme of its own (a bare X server, a window
    // manager only) still gets the shipped one.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
      QIcon::setThemeName(kFallbackTheme);
    QIcon::setFallbackThemeName(kFallbackTheme);
    // Existing search paths stay in front; the two system folders are appended only when absent.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &p : {QStringLiteral("/usr/share/icons"), QStringLiteral("/usr/local/share/icons")})
      if (!paths.contains(p))
        paths << p;
    QIcon::setThemeSearchPaths(paths);
    return true;
  }();
  Q_UNUSED(done);
}

// Drawn when no theme has a person or a building.
QPixmap drawnPerson(const QColor &aColour)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(aColour.darker(150));
  p.setBrush(aColour);
  p.drawEllipse(QRectF(5, 1, 6, 6));
  p.drawRoundedRect(QRectF(2.5, 8, 11, 7), 3, 3);
  return pm;
}

QPixmap drawnBuilding()
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(60, 110, 60));
  p.setBrush(QColor(110, 170, 100));
  p.drawRect(QRect(2, 3, 8, 12));
  p.drawRect(QRect(10, 7, 4, 8));
  return pm;
}

// A person of known gender: the theme's neutral person with a small
// coloured mark, so that the grid still tells men from women.
QIcon marked(const QIcon &aPerson, const QColor &aMark)
{
  QIcon icon;
  for (const int size : {16, 22, 24, 32}) {
    QPixmap pm = aPerson.pixmap(size, size);
    if (pm.isNull())
      continue;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(aMark);
    // At size 16 the mark is 6.72 wide and spans 8.78 to 15.5, which leaves half a pixel at the
    // edge for the outline.
    const qreal d = size * 0.42;
    p.drawEllipse(QRectF(size - d - 0.5, size - d - 0.5, d, d));
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

} // namespace

void QVInitIconTheme()
{
  useFallbackTheme();
}

QString QVFallbackIconTheme()
{
  return kFallbackTheme;
}

QIcon QVThemeIcon(const QString &aName)
{
  useFallbackTheme();
  return QIcon::fromTheme(aName);
}

QIcon QVContactKindIcon(int aPicture)
{
  static QHash<int, QIcon> cache;
  // Values outside 0 to 3, such as -1 or 9, become 6, so they share one cache entry and the
  // default picture.
  const int kind = aPicture >= 0 && aPicture <= 3 ? aPicture : 6;
  if (auto it = cache.constFind(kind); it != cache.constEnd())
    return *it;
  QIcon person = QVThemeIcon(QStringLiteral("avatar-default"));
  if (person.isNull())
    person = QIcon(drawnPerson(QColor(150, 150, 150)));
  QIcon icon;
  switch (kind) {
  case 0:
    icon = marked(person, QColor(0x3b, 0x6e, 0xb5));
    break;
  case 1:
    icon = marked(person, QColor(0xc0, 0x4f, 0x8a));
    break;
  case 2:
    icon = QVThemeIcon(QStringLiteral("system-users"));
    if (icon.isNull())
      icon = QIcon(drawnBuilding());
    break;
  case 3:
    icon = QVThemeIcon(QStringLiteral("folder-documents"));
    if (icon.isNull())
      icon = QIcon::fromTheme(QStringLiteral("folder"));
    break;
  default:
    icon = person;
  }
  cache.insert(kind, icon);
  return icon;
}
