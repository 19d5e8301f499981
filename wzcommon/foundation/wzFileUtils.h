#pragma once

// Folder listings for the file-system data source, facts about single files,
// free file names, deleting through the desktop, the temporary folder, whole
// text files in an encoding, and guessing the encoding and the field
// delimiter of a text. Paths use "/".

#include "platform/rtl/DateTime.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QIcon>
#include <QString>

namespace tabulix {

class TEncoding;
class TStrings;

// What ListFolderItems collects.
enum TFolderItemKind { fikFiles = 0, fikFolders = 1, fikBoth = 2 };

// Lists the items of a folder matching ";"-separated masks, into the list
// or, when the list is null, into the matrix (six columns: "0" folder or "1"
// file, name, size, last write, creation and last access time). Hidden items
// are those whose name starts with "."; read-only ones lack the owner's write
// permission; system items are neither regular files nor folders. Never
// changes the process's current folder; never follows a folder link twice.
void ListFolderItems(const QString &rootFolder, const QString &folder, const QString &masks,
                     bool includeReadOnly, bool includeHidden, bool includeSystem, bool recursive,
                     bool fullPath, bool withSortKeys, int itemKind, TStrings *list,
                     TStringMatrix *matrix);

QString MakeUniqueFileName(const QString &folder, const QString &base, const QString &extension,
                           int maxLength, bool withFolder, bool withExtension);

TDateTime GetFileCreationTime(const QString &fileName);
TDateTime GetFileLastWriteTime(const QString &fileName);
TDateTime GetFileLastAccessTime(const QString &fileName);
qint64 GetFileSizeByName(const QString &fileName);
QString GetFileVersionString(const QString &fileName);
QIcon GetFileTypeIcon(const QString &extension);
// True when the volume holding the path answers.
bool IsDriveReady(const QString &path);
bool IsExistingFolder(const QString &path);
bool DeleteFileByShell(const QString &path, bool silent, bool confirm, bool toRecycleBin);
QString GetTempFolder();

QString AddTrailingBackslash(const QString &path);
QString RemoveTrailingBackslash(const QString &path);
QString StripTrailingPathDelimiter(const QString &path);
QString AppendPathPart(const QString &folder, const QString &name);

QString LoadTextFile(const QString &fileName, const TEncoding *encoding = nullptr);
void SaveTextFile(const QString &fileName, const TEncoding *encoding, const QString &text);
const TEncoding *GetFileEncoding(const QString &fileName);
// UTF-8 for a text with characters outside ASCII; null otherwise (the
// caller then uses the ANSI code page).
const TEncoding *ChooseTextEncoding(const QString &text);

// Guesses the field delimiter of a text file from its first lines: tab, ",",
// ";", "|" or blank, or 0 when none fits. quoteChar 0 counts every
// occurrence; otherwise delimiters inside quoted fields are skipped.
char DetectTextFileDelimiter(const QString &fileName, char quoteChar, int maxLines,
                             QString &textRead, int &linesRead, const TEncoding *&encoding);

int FilterIndexOfExt(const QString &filter, const QString &extension);

} // namespace tabulix
