#pragma once

#include "PostOfficeWindows.h"

#include <memory>

// Installs the user's post office as the programs reach it: the access
// stored in the user's settings, with the login window as its prompt. A
// login the user accepts there is remembered (the password only when the
// user ticked to remember it). The caller keeps the prompt for as long as
// the access stays installed, and clears the access
// (QVSetPostOfficeAccess({})) before letting the prompt go.
std::unique_ptr<TQVPostOfficeLoginPrompt> QVInstallUserPostOffice();
