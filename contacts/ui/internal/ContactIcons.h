#pragma once

#include "QVContact.h"

#include <QIcon>

// The small row icons of the contact windows: a person by gender, a
// company, a group. Drawn here so that they look the same on every
// desktop theme.
QIcon QVGenderIcon(TQVGenderType aGender);
QIcon QVCompanyIcon();
QIcon QVGroupIcon(bool aPrivate);
