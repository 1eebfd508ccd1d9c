#pragma once

#include <QString>

// Names of the values the lists' windows keep in the settings.
namespace QVListsReg {
// A tree's column layout (widths, order, sorting), below the form's key.
inline const QString TreeLayout = QStringLiteral("Layout");
} // namespace QVListsReg
