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
// The main window's remembered view and panel sizes (QVMainRegRdr).
inline const QString MainViewIndex = QStringLiteral("Main View Index");
inline const QString ContactFilter = QStringLiteral("Contact Filter");
inline const QString SearchOn = QStringLiteral("Search on");
inline const QString MainGridWidth = QStringLiteral("Main Grid Width");
inline const QString MainGridLayout = QStringLiteral("Main Grid Layout");
inline const QString QVEVPhoneHeight = QStringLiteral("QV EV Phone Height");
inline const QString QVEVAddressHeight = QStringLiteral("QV EV Address Height");
inline const QString QVEVPropertyHeight = QStringLiteral("QV EV Property Height");
inline const QString OppGridWidth = QStringLiteral("Opp Grid Width");
inline const QString OPEVMetaHeight = QStringLiteral("OP EV Meta Height");
inline const QString OPEVAddressHeight = QStringLiteral("OP EV Address Height");
inline const QString OPEVPhoneHeight = QStringLiteral("OP EV Phone Height");
inline const QString OPEVPropertyHeight = QStringLiteral("OP EV Property Height");
inline const QString OPEVHistoryHeight = QStringLiteral("OP EV History Height");
inline const QString QVLastFilterTemplate = QStringLiteral("QV Last Filter Template");
inline const QString EVLastFilterTemplate = QStringLiteral("EV Last Filter Template");
// Below the language key: the locale of the chosen translation; empty or
// missing for the built-in English. Earlier versions kept it below the
// product key itself, where it is still read when the language key has none.
inline const QString LanguageKey = QStringLiteral("Options\\International\\Language");
inline const QString Language = QStringLiteral("Language");
} // namespace QVShellReg
