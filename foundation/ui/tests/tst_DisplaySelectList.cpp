/*
 * Checks the selection dialog in two ways. The first test runs it modally and answers from a zero
 * timer queued before the blocking call. The second replaces it with a hook that records what
 * would be offered and returns a row.
 */
#include "DisplaySelectList.h"

#include "VZDispMemo.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TEST(SelectList, OKReturnsTheChosenRowAndEscapeMinusOne)
{
  QTimer::singleShot(0, []() {
    auto *dlg = qobject_cast<TfrmDisplaySelectList *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Pick");
    EXPECT_EQ(dlg->memoMsg->toPlainText().toStdString(), "Choose one");
    EXPECT_FALSE(dlg->btnCancel->isVisible());
    EXPECT_EQ(dlg->lbItems->currentRow(), 0);
    // Row 0 is preselected, so moving to row 1 proves that the user's choice is returned and not
    // the default.
    dlg->lbItems->setCurrentRow(1);
    dlg->btnOK->click();
  });
  EXPECT_EQ(SelectFromList(QStringLiteral("Pick"), QStringLiteral("Choose one"), true,
                           {QStringLiteral("a"), QStringLiteral("b")}, false),
            1);

  QTimer::singleShot(0, []() {
    QWidget *dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  // -1 cannot be mistaken for a row, as rows count from 0.
  EXPECT_EQ(SelectFromList(QString(), QString(), true, {QStringLiteral("a")}, true), -1);
}

TEST(SelectList, PairsAreOfferedAsNameColonValue)
{
  TDblStrList pairs;
  pairs.Add(QStringLiteral("a"), QStringLiteral("1"));
  pairs.Add(QStringLiteral("b"), QStringLiteral("2"));
  QStringList offered;
  bool cancelShown = false;
  SetSelectFromListHook([&](const QString &, const QString &, bool, const QStringList &aItems, bool aShowCancel) {
    offered = aItems;
    cancelShown = aShowCancel;
    return 1;
  });
  EXPECT_EQ(SelectFromDblStrList(QStringLiteral("c"), QStringLiteral("m"), true, pairs), 1);
  // The hook captures locals of this test by reference and must be gone before they are.
  SetSelectFromListHook({});
  EXPECT_EQ(offered, (QStringList{QStringLiteral("a : 1"), QStringLiteral("b : 2")}));
  EXPECT_TRUE(cancelShown);
}
