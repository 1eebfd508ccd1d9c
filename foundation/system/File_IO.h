#pragma once

#include "QVDateTime.h"

#include <QString>
#include <QStringList>

// Free file helpers. Folder paths may be given with or without the
// trailing "/"; results that name a folder end with "/".

// Folder + Prefix + Ext, or Prefix followed by 1, 2, ... while that name
// is taken. An empty Prefix is "vzstuff", an empty Ext ".tmp"; Ext gets a
// leading "." when it lacks one. Only the name is chosen: a caller that
// writes into a shared folder must still create the file exclusively.
QString GetUniqueFileName(const QString &Folder, const QString &Prefix = QStringLiteral("vzstuff"),
                          const QString &Ext = QStringLiteral(".tmp"));

// Folder + Prefix (or Prefix followed by 1, 2, ...) + "/", the first name
// under which nothing exists yet; the folder is not created.
QString GetUniqueFolderName(const QString &Folder, const QString &Prefix = QStringLiteral("vzstuff"));

// The time stamp (local time) and size of the first entry matching path,
// whose last part may hold the wildcards "*" and "?"; false when nothing
// matches.
bool GetFileDateAndSize(const QString &path, TDateTime &date, qint64 &size);

// Folder + name of every entry of the folder (files and sub-folders,
// hidden ones too), in name order; empty for a missing folder.
QStringList GetFolderEntries(const QString &folder);

// Deletes every file directly in the folder (never its sub-folders or what
// a link points to), then removes the folder when it is empty. Nothing
// happens for a missing folder. True when the folder is gone afterwards.
bool DeleteFolder(const QString &folder);

// The first line of a text file (Windows-1252 unless it starts with a
// UTF-8 or UTF-16 byte-order mark); empty when the file cannot be read.
QString ReadFirstLineOfFile(const QString &file_name);
