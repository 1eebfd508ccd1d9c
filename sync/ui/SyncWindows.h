#pragma once

#include "QVSyncServices.h"

// The remote-sync right of the general features; without it the user is
// told so (with the directory name) and false comes back.
bool QVSyncUserMayRemoteSync();

