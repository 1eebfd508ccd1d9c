/*
 * Checks that the command line field list lets the user confirm a field but not a group row. A
 * helper finds a row by its text and makes it current; the test then presses OK and reads back the
 * result and the code.
 */
#include "CmdLineFieldList.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTreeView>

namespace {

// Selects the row whose first column shows aText anywhere in the tree.
bool focusRow(QTreeView *aTree, const QString &aText)
{
  const QModelIndexList hits = aTree->model()->match(aTree->model()->index(0, 0), Qt::DisplayRole, aText, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
  if (hits.isEmpty())
    return false;
  aTree->setCurrentIndex(hits.first());
  return true;
}

TEST(CmdLineFieldList, OnlyARowWithACodeConfirmsAndGivesItsTextAndCode)
{
  TfrmCmdLineFieldList dlg(nullptr);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Command Line Parameter Field List"));
  auto *tree = dlg.findChild<QTreeView *>(QStringLiteral("tlQVFields"));
  ASSERT_TRUE(tree);
  // Organization shows that a row's text and its code may differ: the code is {*Organization
  // Name*}.
  const struct
  {
    const char *Row;
    const char *Code;
  } cases[] = {{"Basic Information", ""},
               {"Property Tabs", ""},
               {"Title", "{*Title*}"},
               {"Contact Key", "{*Contact Key*}"},
               {"Organization", "{*Organization Name*}"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Row);
    // One dialog serves all five rows, so an acceptance left from the row before would hide a
    // refusal.
    dlg.setResult(QDialog::Rejected);
    ASSERT_TRUE(focusRow(tree, QString::fromLatin1(c.Row)));
    dlg.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_EQ(dlg.MergeCode(), QString::fromLatin1(c.Code));
    EXPECT_EQ(dlg.result() == QDialog::Accepted, *c.Code != 0);
    if (*c.Code)
      EXPECT_EQ(dlg.FieldDescription(), QString::fromLatin1(c.Row));
  }
}

} // namespace
