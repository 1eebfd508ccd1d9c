/*
 * Fixed rules of the main grid: which name columns a search shows and in what order, how wide
 * flexible columns get, and which contact filter an index selects.
 */
#include "MainGridColumns.h"

QStringList QVMainGridNameColumns(TMainGridSearchOn aSearchOn)
{
  switch (aSearchOn) {
  case mgsoDisplayName:
    return {QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("NA_ORGANIZATIONNAME")};
  case mgsoFirstName:
    return {QStringLiteral("NA_FNAME"), QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("NA_ORGANIZATIONNAME")};
  case mgsoLastName:
    return {QStringLiteral("NA_LNAME"), QStringLiteral("NA_DISPLAYNAME"), QStringLiteral("NA_ORGANIZATIONNAME")};
  case mgsoCompany:
    return {QStringLiteral("NA_ORGANIZATIONNAME"), QStringLiteral("NA_DISPLAYNAME")};
  default:
    return {};
  }
}

// A grid of 818 with 200 fixed and 3 flexible columns gives (818 - 18 - 200) / 3 = 200; too narrow
// a grid gives 0.
int QVMainGridFlexibleWidth(int aGridWidth, int aFixedWidths, int aFlexibleCount)
{
  if (aFlexibleCount <= 0)
    return 0;
  return qMax(0, (aGridWidth - 18 - aFixedWidths) / aFlexibleCount);
}

// An unknown index, such as -1, keeps the current filter.
TMainGridContactFilter QVContactFilterOfIndex(int aIndex, TMainGridContactFilter aCurrent)
{
  switch (aIndex) {
  case 0:
    return mgcfAll;
  case 1:
    return mgcfPerson;
  case 2:
    return mgcfCompany;
  default:
    return aCurrent;
  }
}
