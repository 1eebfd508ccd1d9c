#pragma once

class QApplication;

// Gives every window of a program the one look (the Fusion style) and
// installs the windows the lower layers ask the user through (the
// directory client's messages and certificate prompt). Every program with
// windows calls it once after creating its QApplication.
void QVInitWindows(QApplication &aApp);

// Shows the error reports of the lower layers (TWinUtils::ShowMessage) and
// Qt's critical and fatal messages in a message box; every message still
// goes to the error output. Every program with windows calls it in main.
void QVInstallMessageBoxHandler();
