#pragma once

#include "QVSQL.h"

#include <QString>
#include <QStringList>

// Which name columns the main contact grid shows, in which order, for a
// sort field; the picture column always comes first and is not listed.
// An empty list (sort field 0) leaves the columns as they are.
QStringList QVMainGridNameColumns(TMainGridSearchOn aSearchOn);

// The width each flexible (name) column gets: the grid's width less 18
// pixels for the indicator and scroll bar, less the fixed columns, shared
// out evenly (integer division). 0 when there is no flexible column.
int QVMainGridFlexibleWidth(int aGridWidth, int aFixedWidths, int aFlexibleCount);

// The contact filter of a contact-type index of the main window's search
// row: 0 all, 1 persons, 2 companies; any other index changes nothing
// (aCurrent is returned).
TMainGridContactFilter QVContactFilterOfIndex(int aIndex, TMainGridContactFilter aCurrent);
