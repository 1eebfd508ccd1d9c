/*
 * Checks the main grid's column helpers: which name columns a sort field brings and in what order,
 * how wide they get, and which filter a contact type index stands for.
 */
#include "MainGridColumns.h"

#include <gtest/gtest.h>

TEST(MainGridColumns, EachSortFieldLeadsWithItsColumn)
{
  const struct
  {
    TMainGridSearchOn SearchOn;
    QStringList Columns;
  } cases[] = {
      {mgsoNone, {}},
      {mgsoDisplayName, {"NA_DISPLAYNAME", "NA_ORGANIZATIONNAME"}},
      {mgsoFirstName, {"NA_FNAME", "NA_DISPLAYNAME", "NA_ORGANIZATIONNAME"}},
      {mgsoLastName, {"NA_LNAME", "NA_DISPLAYNAME", "NA_ORGANIZATIONNAME"}},
      {mgsoCompany, {"NA_ORGANIZATIONNAME", "NA_DISPLAYNAME"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.SearchOn));
    EXPECT_EQ(QVMainGridNameColumns(c.SearchOn), c.Columns);
  }
}

TEST(MainGridColumns, NameColumnsShareTheWidthLeft)
{
  // Two columns take 2 * 278 = 556 and three take 3 * 185 = 555, both within 600 - 25 = 575.
  EXPECT_EQ(QVMainGridFlexibleWidth(600, 25, 2), 278);
  EXPECT_EQ(QVMainGridFlexibleWidth(600, 25, 3), 185);
  // No columns, or too little room for them, gives 0 rather than a division by zero or a negative
  // width.
  EXPECT_EQ(QVMainGridFlexibleWidth(600, 25, 0), 0);
  EXPECT_EQ(QVMainGridFlexibleWidth(30, 25, 2), 0);
}

TEST(MainGridColumns, ContactTypeIndexGivesTheFilter)
{
  EXPECT_EQ(QVContactFilterOfIndex(0, mgcfPerson), mgcfAll);
  EXPECT_EQ(QVContactFilterOfIndex(1, mgcfAll), mgcfPerson);
  EXPECT_EQ(QVContactFilterOfIndex(2, mgcfAll), mgcfCompany);
  // An index outside 0 to 2 returns the filter passed in.
  EXPECT_EQ(QVContactFilterOfIndex(3, mgcfPerson), mgcfPerson);
  EXPECT_EQ(QVContactFilterOfIndex(-1, mgcfCompany), mgcfCompany);
}
