#pragma once

#include <QRect>

class QScreen;
class QWidget;
class TVZFormRegRdr;

// Window placement kept in a form's settings reader. The widget's own
// geometry state is what places the window: it is stored in client
// coordinates with the frame beside it, so a window comes back where it was
// closed whatever frame the window manager draws. Older settings hold only
// the four numbers; they are read as the client rectangle.

// Applies the stored placement to aWindow (best before it is shown). Nothing
// stored: the reader's default size, centred. Returns true when the geometry
// state was applied, false when the numbers or the defaults were.
bool QVRestoreFormGeometry(TVZFormRegRdr &aReg, QWidget *aWindow);

// Stores the geometry state and the four numbers of the window's normal
// (not maximized) client rectangle.
void QVStoreFormGeometry(TVZFormRegRdr &aReg, QWidget *aWindow);

// The first placement of a main window: three quarters of the screen's
// available area, centred on it.
QRect QVFirstWindowGeometry(const QScreen *aScreen);
