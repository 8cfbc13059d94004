#pragma once

#include <QString>

namespace tolvane {

// Moving files into place so that a crash at any moment leaves, under every
// name, either the old content or the new one, and never neither. Each throws
// a PlatformError.

// Gives the existing file a second name and leaves it where it is: a hard
// link, or where the file system has none, a copy that reaches the new name
// only when finished and flushed. Never replaces a file: returns false,
// changing nothing, when the new name is taken.
bool keepUnderNewName(const QString& existing, const QString& newName);

// Flushes the source's content to disk, then renames it over the target in
// one step (the target, when there is one, is replaced), and flushes the
// folder so the new name outlasts a power cut.
void replaceFile(const QString& source, const QString& target);

// Flushes a folder's names to disk. Best effort: some file systems refuse to
// flush a folder, and the names are in place either way.
void syncFolder(const QString& folder);

} // namespace tolvane
