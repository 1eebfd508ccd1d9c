/*
 * Checks how rights are shown, chosen and stored. Plain tests cover which boxes a category shows,
 * the three states of a box and the result of the wizard's choices. The grant tests then save such
 * results for a directory entry and read its rows back, and delete rights picked from a filled
 * tree. A key of -1 runs through these tests as the mark for a whole table, while another key
 * means a single item.
 */
#include "RightsUtil.h"

#include "QVDatamodTestSupport.h"
#include "QVSecurity.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// The lists are compared with their order, so the boxes must come out in the given sequence and
// not just be the right ones.
TEST(RightsUtil, EachCategoryShowsOnlyTheRightsThatMeanSomething)
{
  const struct
  {
    const char *Category;
    QList<TQVRightBox> Visible;
    const char *ReadCaption;
  } cases[] = {
      {"General Features", {rbDMU, rbPrinting, rbRemoteSync}, "&Read"},
      {"All Contacts", {rbRead, rbWrite, rbDelete, rbModify}, "Read (controls visibility of All Contacts)"},
      {"Contact Access", {rbRead, rbDelete, rbModify}, "Read (controls visibility of a Contact)"},
      {"All Groups", {rbRead, rbWrite, rbDelete, rbModify}, "Read (controls visibility of Groups)"},
      {"Groups", {rbRead, rbDelete, rbModify}, "Read (controls visibility of Group)"},
      {"All Properties", {rbRead, rbModify}, "Read (controls visibility of All Properties)"},
      {"Properties", {rbRead, rbModify}, "Read (controls visibility of Property)"},
      {"History", {rbRead, rbWrite}, "Read (controls visibility of History)"},
      {"All Events", {rbRead, rbWrite}, "Read (controls visibility of Events)"},
      // Case counts; an unknown text shows every right.
      {"groups", {rbRead, rbWrite, rbDelete, rbModify, rbDMU, rbPrinting, rbRemoteSync}, "&Read"},
  };
  for (const auto &c : cases) {
    // A fresh object per case keeps the boxes of one category from carrying over into the next.
    TRightsUtil util;
    util.SetVariantForCategory(QString::fromLatin1(c.Category));
    EXPECT_EQ(util.VisibleBoxes(), c.Visible) << c.Category;
    EXPECT_EQ(util.Box(rbRead).Caption, QString::fromLatin1(c.ReadCaption)) << c.Category;
  }
  TRightsUtil defaults;
  defaults.SetVariantForDefaults(-1);
  EXPECT_EQ(defaults.VisibleBoxes(), (QList<TQVRightBox>{rbDMU, rbPrinting, rbRemoteSync}));
  EXPECT_EQ(defaults.Box(rbDMU).Caption, QStringLiteral("Document Merge &Utility"));
  // The same object is used again on purpose: the three feature boxes shown for -1 must be hidden
  // before Read and Modify appear.
  defaults.SetVariantForDefaults(5);
  EXPECT_EQ(defaults.VisibleBoxes(), (QList<TQVRightBox>{rbRead, rbModify}));
}

// The entry's own bit comes first and gives a tick. Without it, a bit in the default gives gray,
// unless the form edits the default itself; otherwise the box is unticked. With mask 0 and a
// default of read and modify, Read is thus grayed and Delete unticked.
TEST(RightsUtil, ABoxIsTickedGrayWhenOnlyTheDefaultGrantsOrUnticked)
{
  using S = TQVRightState;
  const int readModify = QVRightRead | QVRightModify;
  const struct
  {
    bool Root;
    // 0xE0 holds the bit of QVRightDMU but not that of QVRightRead, so the last two cases give one
    // ticked and one unticked box.
    int Mask, Default, Bit;
    S State;
  } cases[] = {
      {false, 0, readModify, QVRightRead, S::Grayed},
      {false, 0, readModify, QVRightModify, S::Grayed},
      {false, 0, readModify, QVRightDelete, S::Unticked},
      {false, QVRightRead, readModify, QVRightRead, S::Ticked},
      // The default form edits the default itself: nothing is inherited.
      {true, 0, readModify, QVRightRead, S::Unticked},
      {true, 0xE0, 0, QVRightDMU, S::Ticked},
      {true, 0xE0, 0, QVRightRead, S::Unticked},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TQVRightBoxRule::StateFor(c.Mask, c.Bit, c.Root, c.Default), c.State)
        << c.Root << " " << c.Mask << " " << c.Bit;

  // An inherited right moves between grayed and ticked, never unticked;
  // any other between unticked and ticked.
  EXPECT_EQ(TQVRightBoxRule::Next(S::Grayed, true), S::Ticked);
  EXPECT_EQ(TQVRightBoxRule::Next(S::Ticked, true), S::Grayed);
  EXPECT_EQ(TQVRightBoxRule::Next(S::Unticked, false), S::Ticked);
  EXPECT_EQ(TQVRightBoxRule::Next(S::Ticked, false), S::Unticked);
  // A tick puts the bit into the entry's mask.
  EXPECT_EQ(TQVRightBoxRule::Apply(0, QVRightRead, S::Ticked), QVRightRead);
  // Gray takes the bit out of the mask, because the right then comes from the default: read and
  // write become write alone.
  EXPECT_EQ(TQVRightBoxRule::Apply(QVRightRead | QVRightWrite, QVRightRead, S::Grayed), QVRightWrite);
}

// Option 0 means the whole table, so the key that was passed is dropped for -1; 7 for a contact
// becomes -1. With option 1 the key is kept.
TEST(RightsUtil, TheWizardHandsBackTableKeyAndPropertyKeys)
{
  const struct
  {
    TQVNewRightsCategory Category;
    int Option, Key;
    const char *PropKeys;
    const char *Table;
    int ResultKey;
    // Properties can be several at once, so they are handed back in this list while the key stays
    // -1. Option 0 replaces the chosen "3,4" by "-1", the mark for the whole table.
    const char *ResultProps;
    // Full access names no table and ignores both the key and the property list; saving such a
    // result expands it into several rights.
    bool Full;
  } cases[] = {
      {nrcGenFeatures, 0, 7, "", "GENFEATURES", -1, "", false},
      {nrcContact, 0, 7, "", "QV_NAME", -1, "", false},
      {nrcContact, 1, 7, "", "QV_NAME", 7, "", false},
      {nrcContact, 2, 9, "", "NAME_MEMBER", 9, "", false},
      {nrcGroups, 0, 9, "", "QV_GROUPS", -1, "", false},
      {nrcGroups, 1, 9, "", "QV_GROUPS", 9, "", false},
      {nrcProperties, 0, -1, "3,4", "QV_PID", -1, "-1", false},
      {nrcProperties, 1, -1, "3,4", "QV_PID", -1, "3,4", false},
      {nrcFullAccess, 0, 7, "3", "", -1, "", true},
  };
  for (const auto &c : cases) {
    TQVNewRightsChoice choice;
    choice.Category = c.Category;
    choice.Option = c.Option;
    choice.Key = c.Key;
    choice.PropKeyList = QString::fromLatin1(c.PropKeys);
    const TQVNewRightsResult r = TQVNewRights::Result(choice, QVRightRead);
    EXPECT_EQ(r.Table, QString::fromLatin1(c.Table)) << c.Category << "/" << c.Option;
    EXPECT_EQ(r.Key, c.ResultKey) << c.Category << "/" << c.Option;
    EXPECT_EQ(r.PropKeys, QString::fromLatin1(c.ResultProps)) << c.Category << "/" << c.Option;
    EXPECT_EQ(r.FullAccess, c.Full) << c.Category << "/" << c.Option;
  }
}

// This fixture has no SetUp of its own. A test that works on the connection alone does not open
// the datamodule, and one that uses Module must call open() itself.
class RightsGrants : public QVDatamodEngineTest
{
protected:
  // Table, item and rights of the DN's rows, sorted.
  QStringList rows(const QString &aDN)
  {
    QStringList values;
    // The rights rows hold the entry by key and not by DN, hence the join with QV_LDAP. An entry
    // without rights gives an empty list.
    auto a = NewCon().ExecuteSQL(QStringLiteral("select s.SE_QV_TABLE, s.SE_QV_KEY, s.SE_RIGHTS from QV_SECURITY s, "
                                                "QV_LDAP l where s.SE_LD_KEY = l.LD_KEY and l.LD_DN = '") +
                                 aDN + QStringLiteral("' order by s.SE_QV_TABLE, s.SE_QV_KEY"));
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << QStringLiteral("%1 %2 %3")
                    .arg(a->DataSet()->Field(0).AsString(), a->DataSet()->Field(1).AsString(),
                         a->DataSet()->Field(2).AsString());
    return values;
  }
};

TEST_P(RightsGrants, FullAccessIsFourWholeTableRightsEvenWhenGrantedTwice)
{
  const QString dn = QStringLiteral("cn=Ann Lee,ou=People,dc=quorvane,dc=test");
  TQVADOConnection *con = &NewCon();
  // A narrower right of the entry stays as it is.
  TQVSecurity::SaveAssignedRights(con, dn, -1, 5, QStringLiteral("QV_GROUPS"), QVRightRead);
  TQVNewRightsChoice choice;
  choice.Category = nrcFullAccess;
  // Four rows have key -1, one per table. The fifth, "QV_GROUPS 5 1", is the narrower right saved
  // above, which the grant must neither change nor absorb. Sorting by table and key puts it right
  // after the row for all groups.
  const QStringList expected = {"GENFEATURES -1 224", "QV_GROUPS -1 15", "QV_GROUPS 5 1", "QV_NAME -1 15",
                                "QV_PID -1 9"};
  TQVNewRights::Save(con, dn, TQVNewRights::Result(choice, QVRightRead));
  EXPECT_EQ(rows(dn), expected);
  // The second grant passes 0 instead of read and must give the same rows. Full access therefore
  // does not depend on the rights passed, and a repeated grant replaces rows instead of adding
  // more.
  TQVNewRights::Save(con, dn, TQVNewRights::Result(choice, 0));
  EXPECT_EQ(rows(dn), expected);

  // Properties: one row per chosen key.
  const QString bob = QStringLiteral("cn=Bob Stone,ou=People,dc=quorvane,dc=test");
  TQVNewRightsChoice props;
  props.Category = nrcProperties;
  props.Option = 1;
  props.PropKeyList = QStringLiteral("3,4");
  TQVNewRights::Save(con, bob, TQVNewRights::Result(props, QVRightRead));
  EXPECT_EQ(rows(bob), (QStringList{"QV_PID 3 1", "QV_PID 4 1"}));
}

TEST_P(RightsGrants, DeletingASelectionSkipsTheCategoryNodes)
{
  ASSERT_EQ(open(), QString());
  const QString dn = QStringLiteral("cn=Staff,ou=Groups,dc=quorvane,dc=test");
  TQVADOConnection *con = &NewCon();
  // The right is given on a contact that exists, so that the tree has an item to show for it.
  auto company = con->ExecuteSQL(QStringLiteral("select NA_KEY from QV_NAME where NA_CONTYPE = 2"));
  ASSERT_TRUE(company->ExecSuccess && company->DataSet()->First());
  const int key = company->DataSet()->Field(0).AsInteger();
  TQVSecurity::SaveAssignedRights(con, dn, -1, -1, QStringLiteral("QV_NAME"), QVRightRead);
  TQVSecurity::SaveAssignedRights(con, dn, -1, key, QStringLiteral("QV_NAME"), QVRightModify);
  TQVSecurity::SaveAssignedRights(con, dn, -1, -1, QStringLiteral("QV_GROUPS"), QVRightRead);
  // The model owns the items put into it, so the node pointers below are good only as long as this
  // tree lives.
  QStandardItemModel tree;
  TQVRootAccess root(con);
  // These are filled in by the call below, which takes them by reference.
  QStandardItem *ca = nullptr, *groups = nullptr, *props = nullptr, *hist = nullptr, *events = nullptr;
  Module->GetAndFillAssignedRights(con, &tree, dn, &root, ca, groups, props, hist, events);
  ASSERT_TRUE(ca && groups);
  // The contact node holds two rights, the whole table and the single contact, and the groups node
  // holds one.
  ASSERT_EQ(ca->rowCount(), 2);
  ASSERT_EQ(groups->rowCount(), 1);
  int one = -1;
  // The order of the children is not relied on; the row is found by the contact's key in the item
  // key column.
  for (int row = 0; row < ca->rowCount(); ++row)
    if (ca->child(row, arcItemKey)->text() == QString::number(key))
      one = row;
  ASSERT_GE(one, 0);
  // Both category nodes and one contact row are selected (a row's cells
  // all count once).
  const QList<int> keys =
      TQVNewRights::SelectedRightKeys({ca, groups, ca->child(one, arcCategory), ca->child(one, arcItem)});
  // Four items were passed in: two category nodes, which stand for no right, and two cells of one
  // row, which must count once. That leaves one key.
  ASSERT_EQ(keys.size(), 1);
  for (int seKey : keys)
    TQVSecurity::DeleteAssignedRight(con, QString::number(seKey));
  // The two whole-table rights must remain although their category nodes were part of the
  // selection.
  EXPECT_EQ(rows(dn), (QStringList{"QV_GROUPS -1 1", "QV_NAME -1 1"}));
}

QV_INSTANTIATE_ENGINE_TEST(RightsGrants);

} // namespace
