#pragma once

#include <QString>

// Announcing the add-in for the current user: the values the mail side
// reads under the Addins key, and a desktop autostart entry that starts
// the add-in's program at login. Registering again rewrites both;
// unregistering what is not there succeeds.
bool QVAddinRegister(const QString &aProgramPath, const QString &aAutostartFolder, QString &aError);
bool QVAddinUnregister(const QString &aAutostartFolder, QString &aError);

// The user's autostart folder ($XDG_CONFIG_HOME/autostart).
QString QVAddinAutostartFolder();
QString QVAddinAutostartFile(const QString &aAutostartFolder);
