/*
 * Turns drag events into two callbacks, one that judges a position and one that takes the
 * contacts. While the drag moves, only the presence of the contact format is tested; the keys are
 * decoded at the drop, where the position is judged once more.
 */
#include "ContactDrop.h"

#include "QVContactDragData.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

bool QVHandleContactDragEvent(QEvent *aEvent, const std::function<bool(const QPoint &, const QObject *, bool)> &aAccepts,
                              const std::function<void(const QPoint &, const QList<int> &)> &aDrop)
{
  switch (aEvent->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
    auto *drag = static_cast<QDragMoveEvent *>(aEvent);
    const bool accept = drag->mimeData()->hasFormat(QVContactKeysMimeType()) &&
                        aAccepts(drag->position().toPoint(), drag->source(), aEvent->type() == QEvent::DragEnter);
    if (accept)
      drag->acceptProposedAction();
    else
      drag->ignore();
    return true;
  }
  case QEvent::Drop: {
    auto *drop = static_cast<QDropEvent *>(aEvent);
    const QPoint at = drop->position().toPoint();
    const QList<int> keys = QVContactKeysOfMimeData(drop->mimeData());
    if (keys.isEmpty() || !aAccepts(at, drop->source(), false)) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    aDrop(at, keys);
    return true;
  }
  default:
    return false;
  }
}
