/*
 * Stacks rows in a scroll area above a stretch that takes the spare height. The content widget and
 * viewport are given the box's own window colour, at construction and after each style or palette
 * change.
 */
#include "uScrollBox.h"

#include <QEvent>
#include <QVBoxLayout>

TScrollBox::TScrollBox(QWidget *aParent) : QScrollArea(aParent)
{
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  fContent = new QWidget(this);
  fContent->setObjectName(QStringLiteral("ScrollBoxContent"));
  fLayout = new QVBoxLayout(fContent);
  fLayout->setContentsMargins(0, 0, 0, 0);
  fLayout->setSpacing(0);
  // The rows keep their own heights; what is left of the box stays below
  // them.
  fLayout->addStretch(1);
  setWidget(fContent);
  applyColour();
}

void TScrollBox::AddRow(QWidget *aRow)
{
  // The stretch is always the last layout item, so a new row goes just before it: with three rows
  // the count is 4 and the row lands at index 3.
  fLayout->insertWidget(fLayout->count() - 1, aRow);
}

void TScrollBox::changeEvent(QEvent *aEvent)
{
  QScrollArea::changeEvent(aEvent);
  if (aEvent->type() == QEvent::StyleChange || aEvent->type() == QEvent::PaletteChange)
    applyColour();
}

void TScrollBox::applyColour()
{
  const QColor colour = palette().color(QPalette::Window);
  for (QWidget *w : {static_cast<QWidget *>(viewport()), fContent}) {
    QPalette p = w->palette();
    // A palette that already has the colour is not set again.
    if (p.color(QPalette::Window) != colour) {
      p.setColor(QPalette::Window, colour);
      w->setPalette(p);
    }
    w->setAutoFillBackground(true);
  }
}
