#pragma once

// File names that come from data, templates or mappings name files inside a
// folder the user chose; they never reach a file outside it.

#include <QString>

namespace tabulix {

// Resolves `name` inside `folder` and returns the absolute path to write, or
// an empty string when the name is empty, absolute, holds a ".." part, or
// leads through a symbolic link (a folder on the way, or the file itself)
// to a place outside the folder. The path returned keeps a symbolic link in
// the file's own place (one that stays inside), so that a writer replaces
// the link instead of writing through it. A relative `folder` is taken from
// the current folder.
QString resolveInsideFolder(const QString &folder, const QString &name);

} // namespace tabulix
