#pragma once

// Tables kept as files: text and dBase tables opened by file name, and the
// tables of a STANDARD alias, whose "PATH" names a folder of such files.

#include "platform/data/TextDriver.h"

#include <QString>

#include <memory>

class QObject;

namespace tabulix {

class TDataSet;
class TStrings;

// The table's schema file when it has one; otherwise the delimiter found in
// its first lines, the encoding its byte-order mark names, a header line and
// text columns.
TTextTableLayout GetTextTableLayout(const QString &fileName);

// A closed dataset over the file, chosen by extension: ".dbf" a dBase table,
// ".txt", ".csv", ".tab" or ".asc" a text table. Raises ENotSupported for a
// Paradox table and for any other kind of file.
std::unique_ptr<TDataSet> CreateFileTable(const QString &fileName, QObject *owner = nullptr);

// The table files in the alias's folder, sorted, with their extensions.
// Raises EInvalidOperation for an unknown alias or one that is not STANDARD.
void GetBdeTableNames(const QString &aliasName, TStrings &list);
// A closed dataset over a table of the alias; a name without extension
// finds "<name>.dbf" first, then the text tables. Raises EInvalidOperation
// for a name that would leave the alias's folder, EFOpenError for a missing
// table.
// A closed dataset over a table file in `folder`, found as CreateBdeTable
// finds it, with the same errors.
std::unique_ptr<TDataSet> CreateFolderTable(const QString &folder, const QString &tableName,
                                            QObject *owner = nullptr);
std::unique_ptr<TDataSet> CreateBdeTable(const QString &aliasName, const QString &tableName,
                                         QObject *owner = nullptr);

} // namespace tabulix
