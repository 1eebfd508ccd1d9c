#pragma once

// Every program of the system calls this first thing in main, so that all
// of them share one configuration folder and one data folder
// (QStandardPaths) and one settings store.
void QVSetAppIdentity();
