#pragma once

#include <QString>

// The settings the main program's shell keeps beside those of the
// foundation (QVSettingsNames.h).
namespace QVShellReg {
// Below the product key, not created when missing: "Y" runs the first-run
// scan for detached databases once.
inline const QString FirstTime = QStringLiteral("FirstTime");
// The main window's form key and the name of its menu and tool bar layout.
inline const QString MainFormName = QStringLiteral("frmQVMain");
inline const QString MainBarManager = QStringLiteral("bmQVMain");
// The value under the bar key holding the layout of menus and tool bars.
inline const QString BarLayout = QStringLiteral("Layout");
// Below the product key: the locale of the chosen translation; empty or
// missing for the built-in English.
inline const QString Language = QStringLiteral("Language");
} // namespace QVShellReg
