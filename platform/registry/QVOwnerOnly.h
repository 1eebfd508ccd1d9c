#pragma once

#include <QString>

// Files and folders that hold a user's settings, keys or databases are
// made for their owner alone, whatever the process's umask lets others
// read; what exists already keeps the modes someone gave it.

// Makes aFolder and its missing parents, each new one readable and
// writable by its owner only. True when the folder exists afterwards.
bool QVMakeOwnerOnlyPath(const QString &aFolder);

// Creates aFile empty, readable and writable by its owner only, unless it
// exists. True when the file exists afterwards.
bool QVCreateOwnerOnlyFile(const QString &aFile);
