#pragma once

#include "QVContact.h"

#include <QIcon>

class QTabWidget;

// The small row icons of the contact windows: a person by gender and a
// company are the grid's pictures (the desktop's icon theme); a group is
// drawn here.
QIcon QVGenderIcon(TQVGenderType aGender);
QIcon QVCompanyIcon();
QIcon QVGroupIcon(bool aPrivate);
// Gives the contact tabs (pages carrying their tab name in "qvTabName")
// the icons of the desktop's theme.
void QVSetContactTabIcons(QTabWidget *aTabs);
