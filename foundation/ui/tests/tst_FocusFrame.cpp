#include "QVApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The frame follows the keyboard: the list that holds the focus is framed
// in the highlight colour, the other is not, and Tab to the other moves it.
TEST(FocusFrame, TheListHoldingTheFocusIsFramed)
{
  QWidget window;
  window.setStyleSheet(QVFocusFrameStyleSheet());
  auto *layout = new QHBoxLayout(&window);
  QStandardItemModel model(3, 2);
  QTableView *views[2];
  for (QTableView *&view : views) {
    view = new QTableView(&window);
    view->setModel(&model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->selectRow(0);
    layout->addWidget(view);
  }
  window.resize(400, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  const QColor highlight = window.palette().color(QPalette::Highlight);
  auto framed = [&](QTableView *aView) {
    QCoreApplication::processEvents();
    const QImage shot = aView->grab().toImage();
    return shot.pixelColor(0, shot.height() / 2) == highlight && shot.pixelColor(1, shot.height() / 2) == highlight;
  };
  views[0]->setFocus();
  EXPECT_TRUE(framed(views[0]));
  EXPECT_FALSE(framed(views[1]));
  views[1]->setFocus();
  EXPECT_FALSE(framed(views[0]));
  EXPECT_TRUE(framed(views[1]));
}

} // namespace
