/*
 * Saves and restores window placement through the form's settings reader, and computes a first
 * placement for a main window.
 */
#include "FormGeometry.h"

#include "VZFormRegRdr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

bool QVRestoreFormGeometry(TVZFormRegRdr &aReg, QWidget *aWindow)
{
  const QByteArray state = aReg.FormGeometry();
  if (!state.isEmpty() && aWindow->restoreGeometry(state))
    return true;
  // Reached when the state is missing or Qt rejects it; an empty size leaves the window untouched.
  const QRect stored(aReg.FormLeftPosition(), aReg.FormTopPosition(), aReg.FormWidth(), aReg.FormHeight());
  if (stored.width() > 0 && stored.height() > 0)
    aWindow->setGeometry(stored);
  return false;
}

void QVStoreFormGeometry(TVZFormRegRdr &aReg, QWidget *aWindow)
{
  aReg.SetFormGeometry(aWindow->saveGeometry());
  QRect normal = aWindow->normalGeometry();
  // Without a usable normal rectangle, the current one is stored.
  if (!normal.isValid())
    normal = aWindow->geometry();
  aReg.SetFormLeftPosition(normal.left());
  aReg.SetFormTopPosition(normal.top());
  aReg.SetFormHeight(normal.height());
  aReg.SetFormWidth(normal.width());
}

QRect QVFirstWindowGeometry(const QScreen *aScreen)
{
  if (!aScreen)
    aScreen = QGuiApplication::primaryScreen();
  if (!aScreen)
    return QRect(0, 0, 1024, 768);
  const QRect area = aScreen->availableGeometry();
  // A 1920 by 1080 area gives 1440 by 810.
  QRect r(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
  r.moveCenter(area.center());
  return r;
}
