#pragma once

class QMainWindow;

// Gives the main window's commands and tool-bar buttons the icons of the
// desktop's theme (by the commands' object names); the tool bars show
// each icon with its caption beside it.
void QVApplyMainIcons(QMainWindow *aWindow);
