/*
 * Finds table files by name and opens the right kind of dataset for them. The folder and alias
 * functions turn a table name into a file through tableFile, which rejects names with path parts
 * and then searches without regard to case; CreateFileTable picks the dataset class from the
 * extension. Text tables also get a layout, read from a schema or detected from the file. The
 * datasets are returned configured but not opened.
 */
#include "wzcommon/dataaccess/wzFileTables.h"

#include "platform/data/DbfDataSet.h"
#include "platform/data/TextDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace tabulix {

namespace {

// Lower-case entries, since callers compare lowered extensions. The order counts: tableFile tries
// them in this sequence for a name without extension.
const QStringList &textExtensions()
{
    static const QStringList list{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab"),
                                  QStringLiteral("asc")};
    return list;
}

bool isTableExtension(const QString &ext)
{
    const QString e = ext.toLower();
    return e == QLatin1String("dbf") || textExtensions().contains(e);
}

QString standardAliasFolder(const QString &aliasName)
{
    const QString path = GetBdeAliasPath(aliasName); // raises for an unknown alias
    const QString driver = GetDbAliasDriverName(aliasName);
    // An alias that reports no driver name is accepted as a STANDARD one.
    if (!driver.isEmpty() && driver != QLatin1String("STANDARD"))
        throw EInvalidOperation(QStringLiteral("Alias %1 is not a STANDARD alias").arg(aliasName));
    if (path.isEmpty() || !QFileInfo(path).isDir())
        throw EInvalidOperation(QStringLiteral("The folder of alias %1 does not exist: %2").arg(aliasName, path));
    return path;
}

// The entry of `dir` named `name` without regard to case.
QString findEntry(const QDir &dir, const QString &name)
{
    // The exact spelling wins, which matters where the file system can hold both "Sales.dbf" and
    // "SALES.DBF"; the scan below settles for the first match.
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

TTextTableLayout GetTextTableLayout(const QString &fileName)
{
    TTextTableLayout layout;
    // A schema takes precedence: when one is read, the file's content is not examined.
    if (ReadTextTableSchema(fileName, layout))
        return layout;
    QString text;
    int lines = 0;
    const TEncoding *encoding = nullptr;
    const char delimiter = DetectTextFileDelimiter(fileName, '"', 20, text, lines, encoding);
    // A zero result means no delimiter was found, and the layout keeps its default.
    if (delimiter)
        layout.Delimiter = QLatin1Char(delimiter);
    layout.Encoding = encoding;
    return layout;
}

std::unique_ptr<TDataSet> CreateFileTable(const QString &fileName, QObject *owner)
{
    // Runs before the choice by extension, so a Paradox table gets its own error rather than the
    // general one at the end.
    CheckNotParadoxTable(fileName);
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("dbf")) {
        auto table = std::make_unique<TDbfDataSet>(owner);
        table->SetFileName(fileName);
        return table;
    }
    if (textExtensions().contains(ext)) {
        auto table = std::make_unique<TTextDataSet>(owner);
        table->SetFileName(fileName);
        table->SetLayout(GetTextTableLayout(fileName));
        return table;
    }
    throw ENotSupported(QStringLiteral("No table driver reads \"%1\"").arg(fileName));
}

void GetBdeTableNames(const QString &aliasName, TStrings &list)
{
    // Resolve the folder before clearing: an alias error then leaves the caller's list as it was.
    const QDir dir(standardAliasFolder(aliasName));
    list.Clear();
    QStringList names;
    for (const QString &entry : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (isTableExtension(QFileInfo(entry).suffix()))
            names.append(entry);
    list.AddStrings(names);
}

namespace {

// Table names come from report files: keep them inside the folder.
void checkTableName(const QString &tableName)
{
    // Both separators are refused on every platform, so "../x" and "..\x" fail alike, while dots
    // inside a name such as "a..b" are allowed.
    if (tableName.isEmpty() || tableName.contains(QLatin1Char('/')) || tableName.contains(QLatin1Char('\\'))
        || tableName == QLatin1String(".") || tableName == QLatin1String(".."))
        throw EInvalidOperation(QStringLiteral("Invalid table name: %1").arg(tableName));
}

// The table's file in `folder`, empty when there is none.
QString tableFile(const QString &folder, const QString &tableName)
{
    checkTableName(tableName);
    const QDir dir(folder);
    // Whatever follows the last dot counts as an extension: "sales.2020" is looked up as it
    // stands, and "sales.2020.dbf" is not tried.
    if (!QFileInfo(tableName).suffix().isEmpty())
        return findEntry(dir, tableName);
    // "sales" is tried as sales.dbf, .txt, .csv, .tab, .asc and last .db. CreateFileTable cannot
    // open a .db file, but finding it makes the error say so instead of reporting a missing table.
    for (const QString &ext : QStringList{QStringLiteral("dbf")} + textExtensions() + QStringList{QStringLiteral("db")}) {
        const QString file = findEntry(dir, tableName + QLatin1Char('.') + ext);
        if (!file.isEmpty())
            return file;
    }
    return {};
}

} // namespace

std::unique_ptr<TDataSet> CreateFolderTable(const QString &folder, const QString &tableName, QObject *owner)
{
    const QString file = tableFile(folder, tableName);
    if (file.isEmpty())
        throw EFOpenError(QStringLiteral("Table %1 does not exist in %2").arg(tableName, QDir::toNativeSeparators(folder)));
    return CreateFileTable(file, owner);
}

std::unique_ptr<TDataSet> CreateBdeTable(const QString &aliasName, const QString &tableName, QObject *owner)
{
    // Checked ahead of the alias lookup, so a bad name is reported even when the alias is wrong
    // too; tableFile repeats the check for its other caller.
    checkTableName(tableName);
    const QString file = tableFile(standardAliasFolder(aliasName), tableName);
    if (file.isEmpty())
        throw EFOpenError(QStringLiteral("Table %1 does not exist in alias %2").arg(tableName, aliasName));
    return CreateFileTable(file, owner);
}

} // namespace tabulix
