/*
 * Sets up a text view that looks like a label; a press gets the normal text handling first, then
 * focus goes to the chosen widget, if it is set and still exists.
 */
#include "VZDispMemo.h"

TVZDispMemo::TVZDispMemo(QWidget *aParent) : QPlainTextEdit(aParent)
{
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void TVZDispMemo::mousePressEvent(QMouseEvent *aEvent)
{
  QPlainTextEdit::mousePressEvent(aEvent);
  if (fChangeFocusComponent)
    fChangeFocusComponent->setFocus(Qt::MouseFocusReason);
}
