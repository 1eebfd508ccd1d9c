#pragma once

#include "QVSyncServices.h"

// The remote-sync right of the general features; without it the user is
// told so (with the directory name) and false comes back.
bool QVSyncUserMayRemoteSync();

// The four windows, for the program to install (SetSyncWindows).
TQVSyncWindows QVSyncWindows();

// The address-book and contact-folder windows (SetContactSyncWindows).
TQVContactSyncWindows QVContactSyncWindows();
