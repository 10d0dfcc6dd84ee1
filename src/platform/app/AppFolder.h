#pragma once

#include <QString>

namespace tess::app {

// The application folder of an executable path: everything up to and including
// the last path delimiter, with exactly one trailing delimiter.
QString applicationFolderOf(const QString &executablePath);

// The application folder of the running program, computed afresh on every call.
QString applicationFolder();
// Tests point the program at a folder of their own; an empty path restores the real one.
void setApplicationFolderForTesting(const QString &folder);

// The running executable's base name (no folder, no extension).
QString executableBaseName();

// True when a file (not a folder) of that name exists; a link counts when its
// target is a file.
bool fileIsPresent(const QString &path);

} // namespace tess::app
