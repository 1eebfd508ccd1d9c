/*
 * Creates row widgets through a factory, stacks them in the parent's box layout and deletes them
 * with the list.
 */
#include "FrameList.h"

#include <QBoxLayout>

TFrameList::TFrameList(QWidget *aParent, TFrameClass aClassRef) : fParent(aParent), fClassRef(std::move(aClassRef))
{
}

TFrameList::~TFrameList()
{
  FreeRows();
}

QWidget *TFrameList::NewFrame()
{
  QWidget *frame = fClassRef(fParent);
  // The counter is not reset by FreeRows, so names are not used twice.
  frame->setObjectName(QStringLiteral("frmFrameRow") + QString::number(fCompName++));
  return frame;
}

int TFrameList::AppendFrame()
{
  if (!fParent)
    return -1;
  QWidget *frame = NewFrame();
  if (auto *box = qobject_cast<QBoxLayout *>(fParent->layout())) {
    // Above the stretch that keeps the rows at the top.
    int at = box->count();
    if (at > 0 && box->itemAt(at - 1)->spacerItem())
      --at;
    box->insertWidget(at, frame);
  }
  frame->show();
  fFrames << frame;
  return int(fFrames.size()) - 1;
}

void TFrameList::FreeRows()
{
  // A row already destroyed with its parent reads as null here, and deleting null does nothing.
  for (const QPointer<QWidget> &frame : std::as_const(fFrames))
    delete frame.data();
  fFrames.clear();
}
