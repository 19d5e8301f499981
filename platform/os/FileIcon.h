#pragma once

// Icons of files and folders from the desktop's icon theme, and single
// images of icon files.

#include <QImage>
#include <QString>

namespace tabulix {

// The theme icon of the file's or folder's content type: 16 pixels with
// Small, else 32. Null when the theme has none.
QImage ShellFileIcon(const QString &path, bool Small);

// Image Index (from 0) of an icon (.ico) file; null for another kind of
// file, a damaged one or an index past its last image.
QImage IconFileImage(const QString &path, int Index);

} // namespace tabulix
