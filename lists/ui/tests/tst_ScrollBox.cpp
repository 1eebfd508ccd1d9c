/*
 * Shows a real TScrollBox and checks it from outside: when its bars appear, where they sit, how
 * removed rows change the scroll range, and that a new palette reaches the viewport and content.
 * Each test adds rows through one helper and lets the event loop run before it measures, because
 * visibility and geometry are read from the live widgets.
 */
#include "uScrollBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QWidget *row(TScrollBox &aBox, int aHeight, int aMinWidth = 0)
{
  auto *w = new QWidget(aBox.Content());
  w->setFixedHeight(aHeight);
  w->setMinimumWidth(aMinWidth);
  aBox.AddRow(w);
  return w;
}

QRect inBox(TScrollBox &aBox, QWidget *aBar)
{
  return QRect(aBar->mapTo(&aBox, QPoint(0, 0)), aBar->size());
}

void settle()
{
  // One pass may only post further layout events, so several passes run before a test reads any
  // geometry.
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

TEST(ScrollBox, BarsShowOnlyWhileTheRowsNeedThem)
{
  TScrollBox box;
  box.resize(300, 200);
  box.show();
  row(box, 50);
  settle();
  EXPECT_FALSE(box.verticalScrollBar()->isVisible());
  EXPECT_FALSE(box.horizontalScrollBar()->isVisible());

  // Six rows of 50 make 300 pixels against a height of 200, so only the vertical bar is needed.
  for (int i = 0; i < 5; ++i)
    row(box, 50);
  settle();
  EXPECT_TRUE(box.verticalScrollBar()->isVisible());
  EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
  // A bar on the right edge, running down to the bottom.
  EXPECT_GE(inBox(box, box.verticalScrollBar()).left(), box.viewport()->width() - 1);
  EXPECT_EQ(inBox(box, box.verticalScrollBar()).bottom(), box.height() - 1);

  // A row wider than the box brings the horizontal bar; the vertical one
  // then ends above it.
  row(box, 50, 600);
  settle();
  ASSERT_TRUE(box.horizontalScrollBar()->isVisible());
  EXPECT_LE(inBox(box, box.verticalScrollBar()).bottom(), inBox(box, box.horizontalScrollBar()).top());
}

TEST(ScrollBox, RemovingRowsAtTheBottomLeavesNoEmptySpaceBelowThem)
{
  TScrollBox box;
  box.resize(300, 200);
  box.show();
  std::vector<QWidget *> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(row(box, 50));
  settle();
  QScrollBar *bar = box.verticalScrollBar();
  bar->setValue(bar->maximum());
  settle();
  const int before = bar->value();
  ASSERT_GT(before, 0);
  // Rows 9 down to 6 go, leaving rows 0 to 5. Their 300 pixels still exceed the box, so the bar
  // keeps a range to clamp to.
  for (int i = 0; i < 4; ++i)
    delete rows[size_t(9 - i)];
  settle();
  EXPECT_LT(bar->value(), before);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The last row ends at the box's lower edge.
  QWidget *last = rows[5];
  const QPoint bottom = last->mapTo(box.viewport(), QPoint(0, last->height()));
  EXPECT_EQ(bottom.y(), box.viewport()->height());
}

TEST(ScrollBox, AChangedPaletteRecoloursTheBox)
{
  TScrollBox box;
  box.show();
  settle();
  QPalette p = box.palette();
  p.setColor(QPalette::Window, QColor(10, 120, 30));
  box.setPalette(p);
  settle();
  EXPECT_EQ(box.viewport()->palette().color(QPalette::Window), QColor(10, 120, 30));
  EXPECT_EQ(box.Content()->palette().color(QPalette::Window), QColor(10, 120, 30));
}

} // namespace
