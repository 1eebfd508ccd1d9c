#pragma once

#include <QString>

// The two folder macros of launcher entries. Each stands for its folder
// with the trailing separator, both where the administrator's editor writes
// it and where the program expands it, so "$(WINSYSDIR)x" runs the file x
// of that folder.
namespace QVFolderMacros {

inline const QString SysDirMacro = QStringLiteral("$(WINSYSDIR)");
inline const QString WinDirMacro = QStringLiteral("$(WINDIR)");

// The macros (written in any letter case) replaced by their folders.
QString Expand(const QString &aText);
// The folders replaced by their macros, the system folder first. Folder
// names are compared with letter case, as the file system does.
QString Insert(const QString &aText);

} // namespace QVFolderMacros
