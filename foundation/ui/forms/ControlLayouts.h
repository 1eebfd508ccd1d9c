#pragma once

#include <QString>

class QHeaderView;
class QToolBar;

// Layouts of a form's lists and tool bars, each kept under the form's key
// followed by a backslash and the control's name, so that a user's column
// widths, order and sort, and the tool-bar buttons shown, come back when
// the form is opened again.
QString QVControlLayoutPath(const QString &aFormKey, const QString &aControlName);
// Restoring from a missing or unreadable value leaves the control as built.
void QVRestoreHeaderLayout(QHeaderView *aHeader, const QString &aPath);
void QVStoreHeaderLayout(const QHeaderView *aHeader, const QString &aPath);
// The buttons of a tool bar the user has hidden (through its context
// menu) stay hidden.
void QVRestoreToolBarLayout(QToolBar *aBar, const QString &aPath);
void QVStoreToolBarLayout(const QToolBar *aBar, const QString &aPath);
// The context menu of a tool bar that shows and hides its buttons.
void QVOfferToolBarCustomizing(QToolBar *aBar);
