#pragma once

#include <QIcon>
#include <QString>

// Icons of the desktop's icon theme. Where the desktop names no theme, or
// its theme lacks an icon, the free theme the install step lays down
// (Adwaita) answers; where that is missing too, the result is null.
QIcon QVThemeIcon(const QString &aName);

// Puts the fallback theme behind the desktop's (done by QVInitWindows;
// QVThemeIcon does it on first use too).
void QVInitIconTheme();

// The name of the theme that answers when the desktop's has no icon.
QString QVFallbackIconTheme();

// The picture of a contact's kind in grids and lists, by the grid's
// picture value: 0 male person, 1 female person, 2 company, 3 project,
// anything else a person of unknown gender (a neutral person).
QIcon QVContactKindIcon(int aPicture);
