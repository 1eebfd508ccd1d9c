#pragma once

#include <QList>
#include <QPoint>

#include <functional>

class QEvent;
class QObject;

// Runs the drag events a view's viewport receives for contacts dragged onto
// it (their keys travel in the drag data). aAccepts says whether a drop at
// a point, from a source, is taken (the flag: the drag is only entering,
// and must be let in for its moves to be asked about); aDrop gets the
// point and the keys.
// True when the event was a drag event and so has been dealt with.
bool QVHandleContactDragEvent(QEvent *aEvent, const std::function<bool(const QPoint &, const QObject *, bool)> &aAccepts,
                              const std::function<void(const QPoint &, const QList<int> &)> &aDrop);
