#pragma once

#include <QString>

// Every program of the system calls this first thing in main, so that all
// of them share one configuration folder and one data folder
// (QStandardPaths) and one settings store.
void QVSetAppIdentity();

// The program's title, which its own message boxes and progress window
// carry ("Quorvane 9", "Quorvane Database Administrator"); the application
// name until a program sets one. Kept apart from Qt's display name, which
// the desktop would append to the caption of every window.
void QVSetApplicationTitle(const QString &aTitle);
QString QVApplicationTitle();
