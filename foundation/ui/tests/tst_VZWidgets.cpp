/*
 * Exercises the TVZUI helpers on real Qt widgets: filling trees and check lists, reordering and
 * editing lists, and writing to status bar panels. The helpers keep their extra data, such as
 * state and order numbers, in item roles, and the tests read it back from there. Input boxes are
 * answered by a hook and message boxes by a recorder, so the edit and delete paths run without a
 * user.
 */
#include "VZWidgets.h"

#include "QVUITestSupport.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTreeWidget>

TEST(TVZUI, TreeNodesTakeTheirColumnsAndImages)
{
  QTreeWidget tree;
  tree.setColumnCount(4);
  QPixmap pm(4, 4);
  pm.fill(Qt::red);
  // Index 0 is an empty icon and index 1 the red one, so the non-null icon checked below shows
  // that an image was really looked up.
  TVZUI::SetImageList(&tree, {QIcon(), QIcon(pm)});
  QTreeWidgetItem *top = TVZUI::AddNodeToTreeList(&tree, {QStringLiteral("a"), QStringLiteral("b")}, 1, 2, 3);
  // The last argument is the column where the texts start: "c" lands in column 2 and column 0
  // stays empty.
  QTreeWidgetItem *child = TVZUI::AddChildNodeToTreeList(top, {QStringLiteral("c")}, 0, 0, 0, 2);
  EXPECT_EQ(TVZUI::AddChildNodeToTreeList(nullptr, {QStringLiteral("x")}, 0, 0, 0), nullptr);
  EXPECT_EQ(top->text(1).toStdString(), "b");
  EXPECT_FALSE(top->icon(0).isNull());
  EXPECT_EQ(top->data(0, TVZUI::StateIndexRole).toInt(), 3);
  EXPECT_EQ(child->parent(), top);
  EXPECT_EQ(child->text(2).toStdString(), "c");
  EXPECT_TRUE(child->text(0).isEmpty());
}

TEST(TVZUI, CheckListStatesRoundTrip)
{
  QListWidget clb;
  TDblStrList source;
  source.Add(QStringLiteral("Read"), QStringLiteral("1"));
  source.Add(QStringLiteral("Write"), QStringLiteral("0"));
  // The state "2" gives an item that is disabled, besides the checked "1" and the unchecked "0".
  source.Add(QStringLiteral("Admin"), QStringLiteral("2"));
  TVZUI::FillCheckListBox(&clb, source);
  ASSERT_EQ(clb.count(), 3);
  EXPECT_EQ(clb.item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(clb.item(1)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(clb.item(2)->flags() & Qt::ItemIsEnabled);
  clb.item(1)->setCheckState(Qt::Checked);
  clb.item(0)->setCheckState(Qt::Unchecked);
  TDblStrList dest;
  // The list names the texts to write for checked, unchecked and disabled items, in that order.
  // With the first two states swapped, 1, 0, 2 comes back as 0, 1, 2.
  TVZUI::GetInfoFromCheckListBox(&clb, dest, {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")});
  EXPECT_EQ(dest.L1, (QStringList{QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("Admin")}));
  EXPECT_EQ(dest.L2, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(TVZUI, MovesRenumberOrderedItemsAndStopAtTheEdges)
{
  QListWidget lb;
  for (int i = 0; i < 3; ++i) {
    auto *item = new QListWidgetItem(QString::number(i), &lb);
    // Order numbers start at 1, so row i carries i + 1.
    item->setData(TVZUI::OrderRole, i + 1);
  }
  EXPECT_FALSE(TVZUI::ListBoxMoveItemUp(&lb, 0));
  EXPECT_FALSE(TVZUI::ListBoxMoveItemDown(&lb, 2));
  EXPECT_FALSE(TVZUI::ListBoxMoveItemUp(&lb, -1));
  lb.setCurrentRow(2);
  EXPECT_TRUE(TVZUI::ListBoxMoveSelectedItemUp(&lb));
  EXPECT_EQ(lb.item(1)->text().toStdString(), "2");
  EXPECT_EQ(lb.currentRow(), 1);
  // Item "2" came with order 3 and now sits in row 1 with order 2: the numbers follow the rows,
  // not the items.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lb.item(i)->data(TVZUI::OrderRole).toInt(), i + 1);
}

TEST(TVZUI, ListEditingRefusesDuplicatesWithoutCase)
{
  QVMessageRecorder messages;
  QListWidget lb;
  lb.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
  QString typed = QStringLiteral("alpha");
  // The hook reads typed by reference, so each assignment below sets the answer to the next input
  // box.
  TVZUI::SetInputBoxHook([&](const QString &, const QString &, const QString &) { return typed; });
  TVZUI::ListAddItemCheckDup(QStringLiteral("Add"), QStringLiteral("Name"), QString(),
                             QStringLiteral("%s is already in the list."), &lb);
  EXPECT_EQ(lb.count(), 2);
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "alpha is already in the list.");
  typed = QStringLiteral("Gamma");
  TVZUI::ListAddItemCheckDup(QStringLiteral("Add"), QStringLiteral("Name"), QString(), QStringLiteral("%s"), &lb);
  EXPECT_EQ(lb.count(), 3);
  // "BETA" differs from row 1 only in case, so the edit is refused and row 2 keeps "Gamma".
  typed = QStringLiteral("BETA");
  TVZUI::ListEditItem(QStringLiteral("Edit"), QStringLiteral("Name"), QStringLiteral("%s dup"), &lb, 2);
  EXPECT_EQ(lb.item(2)->text().toStdString(), "Gamma");
  typed = QStringLiteral("Delta");
  TVZUI::ListEditItem(QStringLiteral("Edit"), QStringLiteral("Name"), QStringLiteral("%s dup"), &lb, 2);
  EXPECT_EQ(lb.item(2)->text().toStdString(), "Delta");
  // The hook refers to a local, so it is removed before the test ends.
  TVZUI::SetInputBoxHook({});

  messages.Answer = mrNo;
  // The %s is filled with the item's text, and a No leaves the list as it was.
  TVZUI::ListDeleteItem(QStringLiteral("Delete %s?"), &lb, 0);
  EXPECT_EQ(lb.count(), 3);
  EXPECT_EQ(messages.Messages.last().toStdString(), "Delete Alpha?");
  messages.Answer = mrYes;
  TVZUI::ListDeleteItem(QStringLiteral("Delete %s?"), &lb, 0);
  EXPECT_EQ(lb.count(), 2);
}

TEST(TVZUI, StatusBarPanelsAreItsLabels)
{
  QStatusBar sb;
  auto *p0 = new QLabel(&sb);
  auto *p1 = new QLabel(&sb);
  sb.addPermanentWidget(p0);
  sb.addPermanentWidget(p1);
  TVZUI::UpdateStatusBar(&sb, 1, QStringLiteral("ready"));
  // There are only two labels, so index 5 has no panel and the text is dropped.
  TVZUI::UpdateStatusBar(&sb, 5, QStringLiteral("ignored"));
  EXPECT_EQ(p1->text().toStdString(), "ready");
  EXPECT_TRUE(p0->text().isEmpty());
}
