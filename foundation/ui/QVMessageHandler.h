#pragma once

// Shows the program's error reports in a message box: the reports of
// TWinUtils and Qt's critical and fatal messages. Every message still goes
// on to the previous handler (the program's error output). A program with
// windows calls it once after QVInitWindows.
void QVInstallMessageHandler();
