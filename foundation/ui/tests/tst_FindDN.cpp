/*
 * Runs the directory dialog against the test directory of the QVLDAPTest fixture, whose fStore
 * supplies the connection settings. InitDialog connects and fills the tree; a click on a node
 * copies its full name to the edit field, and OK accepts a person but refuses a group. Messages go
 * to a QVMessageRecorder, so a refusal does not block the test.
 */
#include "FindDN.h"

#include "BrowseDir.h"
#include "QVUITestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Walks the tree and returns the first node whose full name matches exactly, upper and lower case
// included, or null.
QTreeWidgetItem *findNode(QTreeWidget *aTree, const QString &aFullName)
{
  for (QTreeWidgetItemIterator it(aTree); *it; ++it)
    if ((*it)->text(TfrmBrowseDir::tlcFullName) == aFullName)
      return *it;
  return nullptr;
}

} // namespace

using FindDNDialog = QVLDAPTest;

TEST_F(FindDNDialog, GroupIsRefusedAndPersonIsTaken)
{
  QVMessageRecorder messages;
  TfrmFindDN dlg(&fStore);
  ASSERT_TRUE(dlg.InitDialog());
  QTreeWidget *tree = dlg.frmBrowseDir->tlDir;
  const QString base = QVTestLDAPBase();
  QTreeWidgetItem *root = findNode(tree, base);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent(), nullptr);
  // \2C is an escaped comma inside the unit's name; splitting there would hang the person below
  // the wrong parent.
  QTreeWidgetItem *erin = findNode(tree, QStringLiteral("cn=Erin East,ou=Sales\\2C East,") + base);
  ASSERT_NE(erin, nullptr);
  ASSERT_NE(erin->parent(), nullptr) << "the unit with an escaped comma holds its person";
  EXPECT_EQ(erin->parent()->text(TfrmBrowseDir::tlcShortName).toStdString(), "ou=Sales\\2C East");

  QTreeWidgetItem *group = findNode(tree, QStringLiteral("cn=Staff,ou=Groups,") + base);
  ASSERT_NE(group, nullptr);
  tree->setCurrentItem(group);
  // setCurrentItem does not emit itemClicked, so the click is sent by hand.
  Q_EMIT tree->itemClicked(group, 0);
  EXPECT_EQ(dlg.edDN->text(), group->text(TfrmBrowseDir::tlcFullName));
  dlg.btnOK->click();
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_EQ(messages.Messages[0].toStdString(), "You must select a Person object.");
  EXPECT_NE(dlg.result(), int(QDialog::Accepted));

  tree->setCurrentItem(erin);
  Q_EMIT tree->itemClicked(erin, 0);
  dlg.btnOK->click();
  EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
  EXPECT_EQ(dlg.DN(), erin->text(TfrmBrowseDir::tlcFullName));
}

TEST_F(FindDNDialog, UnreachableDirectorySaysSoAndCloses)
{
  QVMessageRecorder messages;
  fStore.Settings.LDAPPort = 1;
  TfrmFindDN dlg(&fStore);
  EXPECT_FALSE(dlg.InitDialog());
  ASSERT_EQ(messages.Messages.size(), 1);
  EXPECT_TRUE(messages.Messages[0].startsWith(QStringLiteral("Unable to connect to directory service through LDAP.")));
  EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
}
