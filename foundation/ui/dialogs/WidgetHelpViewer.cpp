/*
 * Shows help text as a tool tip, reading the point as window coordinates, or screen ones without
 * an active window.
 */
#include "WidgetHelpViewer.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

bool TWidgetHelpViewer::ShowPopup(int aX, int aY, const QString &aText)
{
  QWidget *form = QApplication::activeWindow();
  const QPoint at = form ? form->mapToGlobal(QPoint(aX, aY)) : QPoint(aX, aY);
  QToolTip::showText(at, aText, form);
  return true;
}
