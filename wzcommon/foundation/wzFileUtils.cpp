/*
 * Answers file-system questions for the rest of the program: what a folder holds, when a file was
 * made and how big it is, which name is still free, and which encoding and delimiter a text uses.
 * A listing starts in ListFolderItems, which checks its arguments, fills a FolderLister with masks
 * and flags and lets it walk the tree into a string list or a matrix. Text loading and delimiter
 * guessing share the byte-order-mark check, with the ANSI code page as fallback. The free
 * functions keep no state between calls, while FolderLister remembers visited folders for one run.
 */
#include "wzcommon/foundation/wzFileUtils.h"

#include "platform/os/Environment.h"
#include "platform/os/FileInfo.h"
#include "platform/os/Shell.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tabulix {

namespace {

const QLatin1Char slash('/');

// A file mask: "*" any run, "?" one character, everything else literal;
// letter case is ignored, and "*.*" takes every name, dotted or not.
QRegularExpression maskExpression(const QString &mask)
{
    // Handled before the general translation, where "*.*" would demand a literal dot and so miss a
    // name such as "README".
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return QRegularExpression(QStringLiteral(".*"), QRegularExpression::DotMatchesEverythingOption);
    QString pattern;
    for (const QChar c : mask) {
        // Characters are escaped one at a time, so a dot or bracket in the mask cannot act as
        // pattern syntax: "a?.txt" becomes "a.\.txt".
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the mask cover the whole name; without it "*.txt" would also accept
    // "notes.txt.bak".
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

// Works on the text of the path and does not resolve links: "/a/b/../c/" becomes "/a/c".
// ListFolderItems relies on this single spelling when it compares the start folder with the root
// as strings.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// Seventeen digits from year down to millisecond, so comparing two keys as text orders them by
// time.
QString timeKey(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString timeText(const QDateTime &time)
{
    return FormatDateTime(QString(), QDateTimeToDateTime(time));
}

// Holds the settings and the progress of one listing run. One of list and matrix is set before
// listFolder starts, and add() prefers the list. Use a new object for each run, because folders
// already visited are skipped.
class FolderLister {
public:
    QString root;
    QList<QRegularExpression> masks;
    bool includeReadOnly = false;
    bool includeHidden = false;
    bool includeSystem = false;
    bool recursive = false;
    bool fullPath = false;
    bool withSortKeys = false;
    int itemKind = fikFiles;
    TStrings *list = nullptr;
    TStringMatrix *matrix = nullptr;

    // Adds the matching items of this folder first and then descends, so a parent's items come
    // before those of its subfolders. An unreadable or vanished subfolder is passed over without
    // an error.
    void listFolder(const QString &folder)
    {
        const QFileInfo folderInfo(folder);
        if (!folderInfo.isDir() || !folderInfo.isReadable())
            return;
        // A folder reached again through a link is listed once only.
        if (!m_visited.contains(folderInfo.canonicalFilePath()))
            m_visited.insert(folderInfo.canonicalFilePath());
        else
            return;

        // Everything is fetched here and filtered later, because the descent below also needs
        // folders whose names fit no mask.
        QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        // Order by character code, independent of the locale: "B" comes before "a".
        std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return QString::compare(a.fileName(), b.fileName(), Qt::CaseSensitive) < 0;
        });

        // With root "/data" and folder "/data/x/y" the prefix is "x/y/". The root itself yields
        // ".", which becomes an empty prefix.
        QString relative = QDir(root).relativeFilePath(folder);
        relative = relative == QLatin1String(".") ? QString() : relative + slash;

        // The masks form the outer loop, so results are grouped by mask: "*.txt;*.csv" gives the
        // text files first. An item fitting two masks is added once for each.
        for (const QRegularExpression &mask : std::as_const(masks)) {
            for (const QFileInfo &entry : std::as_const(entries)) {
                if (mask.match(entry.fileName()).hasMatch() && wanted(entry))
                    add(entry, folder, relative);
            }
        }
        if (!recursive)
            return;
        // Neither masks nor the read-only flag stop the descent, but a hidden folder is entered
        // only when hidden items are wanted.
        for (const QFileInfo &entry : std::as_const(entries)) {
            if (entry.isDir() && passesAttributes(entry, false))
                listFolder(entry.absoluteFilePath());
        }
    }

private:
    static bool isHidden(const QFileInfo &entry) { return entry.fileName().startsWith(QLatin1Char('.')); }
    static bool isReadOnly(const QFileInfo &entry)
    {
        return !(entry.permissions() & QFileDevice::WriteOwner);
    }
    // QFileInfo looks through links, so a link to a file counts as a file, while a link whose
    // target is gone lands here.
    static bool isSystem(const QFileInfo &entry) { return !entry.isFile() && !entry.isDir(); }

    bool passesAttributes(const QFileInfo &entry, bool checkReadOnly) const
    {
        if (!includeHidden && isHidden(entry))
            return false;
        if (!includeSystem && isSystem(entry))
            return false;
        return !checkReadOnly || includeReadOnly || !isReadOnly(entry);
    }

    bool wanted(const QFileInfo &entry) const
    {
        const bool folder = entry.isDir();
        if ((itemKind == fikFiles && folder) || (itemKind == fikFolders && !folder))
            return false;
        return passesAttributes(entry, true);
    }

    void add(const QFileInfo &entry, const QString &folder, const QString &relative)
    {
        const bool isFolder = entry.isDir();
        // The relative form starts at root, not at the folder being listed, which keeps names from
        // different levels distinct.
        const QString name = fullPath ? AppendPathPart(folder, entry.fileName()) : relative + entry.fileName();
        const qint64 size = isFolder ? 0 : entry.size();
        const QDateTime written = entry.lastModified().toLocalTime();
        const QDateTime created = fileCreationTime(entry);
        const QDateTime read = entry.lastRead().toLocalTime();
        const QString kind = isFolder ? QStringLiteral("0") : QStringLiteral("1");
        if (list) {
            if (!withSortKeys) {
                list->Add(name);
                return;
            }
            // Sort key in front of the name: kind, creation, write and access time, then the size
            // padded to 15 digits. With three valid times that is 1 + 51 + 15 = 67 characters, so
            // the name starts at index 67. Padding makes size 1234 sort before 20000 as text.
            list->Add(kind + timeKey(created) + timeKey(written) + timeKey(read)
                      + QStringLiteral("%1").arg(size, 15, 10, QLatin1Char('0')) + name);
            return;
        }
        matrix->append(TStringArray{kind, name, QString::number(size), timeText(written),
                                    timeText(created), timeText(read)});
    }

    // Canonical paths, with links resolved, so two routes to one folder give the same entry and a
    // link loop ends.
    QSet<QString> m_visited;
};

const TEncoding *encodingOrAnsi(const TEncoding *encoding)
{
    return encoding ? encoding : TEncoding::ANSI();
}

// A negative maxBytes reads the whole file; otherwise at most that many bytes are returned, fewer
// when the file is shorter. Failure to open raises EFOpenError.
QByteArray readFileBytes(const QString &fileName, qint64 maxBytes = -1)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return maxBytes < 0 ? file.readAll() : file.read(maxBytes);
}

// Splits text at CR LF, CR or LF; a last line without a break counts.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise produce an extra empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text ending in a break adds no empty last line: "a\r\nb\n" gives "a" and "b", while "\n\n"
    // gives two empty lines.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

// A blank folder name empties the target, but a missing or unreadable folder leaves it as it was.
// An empty mask text means all names; a text of separators alone, such as ";", yields no mask and
// therefore no items.
void ListFolderItems(const QString &rootFolder, const QString &folder, const QString &masks,
                     bool includeReadOnly, bool includeHidden, bool includeSystem, bool recursive,
                     bool fullPath, bool withSortKeys, int itemKind, TStrings *list,
                     TStringMatrix *matrix)
{
    if (!list && !matrix)
        return;
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        if (list)
            list->Clear();
        else
            matrix->clear();
        return;
    }
    const QFileInfo info(trimmed);
    if (!info.isDir() || !info.isReadable())
        return;

    FolderLister lister;
    lister.root = absoluteClean(rootFolder.trimmed().isEmpty() ? trimmed : rootFolder.trimmed());
    const QString start = absoluteClean(trimmed);
    QString maskText = masks.trimmed();
    if (maskText.isEmpty())
        maskText = QStringLiteral("*.*");
    for (const QString &mask : maskText.split(QLatin1Char(';'))) {
        const QString m = mask.trimmed();
        if (!m.isEmpty())
            lister.masks.append(maskExpression(m));
    }
    lister.includeReadOnly = includeReadOnly;
    lister.includeHidden = includeHidden;
    lister.includeSystem = includeSystem;
    lister.recursive = recursive;
    lister.fullPath = fullPath;
    lister.withSortKeys = withSortKeys;
    lister.itemKind = itemKind;
    lister.list = list;
    lister.matrix = list ? nullptr : matrix;

    if (list) {
        list->BeginUpdate();
        // Only a listing that starts at the root clears the target. A call for a folder below the
        // root appends, with names still relative to that root, so a caller can gather a tree in
        // several calls.
        if (start == lister.root)
            list->Clear();
        // BeginUpdate must be paired with EndUpdate even when the listing throws; the exception
        // then travels on to the caller.
        try {
            lister.listFolder(start);
        } catch (...) {
            list->EndUpdate();
            throw;
        }
        list->EndUpdate();
    } else {
        if (start == lister.root)
            matrix->clear();
        lister.listFolder(start);
    }
}

QString MakeUniqueFileName(const QString &folder, const QString &base, const QString &extension,
                           int maxLength, bool withFolder, bool withExtension)
{
    // One opening quote or bracket and one closing one are dropped, so "[Orders]" is tried as
    // "Orders".
    QString name = base;
    if (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('[')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char(']')) || name.endsWith(QLatin1Char('"')))
        name.chop(1);
    const QString dir = folder.isEmpty() ? QStringLiteral("/") : AddTrailingBackslash(folder);

    // Names already taken: every entry of the folder with this extension,
    // folders included, as file names are case-sensitive here.
    TStringList taken;
    taken.SetCaseSensitive(true);
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // The extension is compared and later appended exactly as given, so it must carry its dot:
        // with ".txt" the entry "a.txt" reserves "a".
        if (entry.endsWith(extension, Qt::CaseSensitive))
            taken.Add(entry.left(entry.size() - extension.size()));
    }
    QString result = MakeUniqueName(name, maxLength, taken);
    if (withFolder)
        result.prepend(dir);
    if (withExtension)
        result += extension;
    return result;
}

// Like the two functions after it, turns an invalid time into 0, so 0 means that no time could be
// read.
TDateTime GetFileCreationTime(const QString &fileName)
{
    const QDateTime time = fileCreationTime(fileName);
    return time.isValid() ? QDateTimeToDateTime(time) : 0;
}

TDateTime GetFileLastWriteTime(const QString &fileName)
{
    const QDateTime time = fileLastWriteTime(fileName);
    return time.isValid() ? QDateTimeToDateTime(time) : 0;
}

TDateTime GetFileLastAccessTime(const QString &fileName)
{
    const QDateTime time = fileLastAccessTime(fileName);
    return time.isValid() ? QDateTimeToDateTime(time) : 0;
}

// An empty name and a failed query both give 0, which a caller cannot tell from an empty file.
qint64 GetFileSizeByName(const QString &fileName)
{
    if (fileName.isEmpty())
        return 0;
    const qint64 size = fileSize(QFileInfo(fileName).absoluteFilePath());
    return size < 0 ? 0 : size;
}

QString GetFileVersionString(const QString &fileName)
{
    return fileVersionText(fileName);
}

QIcon GetFileTypeIcon(const QString &extension)
{
    return fileTypeIcon(extension);
}

bool IsDriveReady(const QString &path)
{
    return isStorageReady(path);
}

bool IsExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool DeleteFileByShell(const QString &path, bool silent, bool confirm, bool toRecycleBin)
{
    Q_UNUSED(silent); // nothing shows progress here
    if (path.isEmpty())
        return false;
    // The question comes before anything is touched; a refusal returns false, the same result as
    // an empty path.
    if (confirm) {
        const QString question = toRecycleBin ? QStringLiteral("Move \"%1\" to the trash?").arg(path)
                                              : QStringLiteral("Delete \"%1\" permanently?").arg(path);
        if (!askConfirmation(question))
            return false;
    }
    return toRecycleBin ? moveToTrash(path) : deletePermanently(path);
}

// Tries TMP, then TEMP, then the system's temporary folder and last the program's own folder. A
// variable naming something other than an existing folder is ignored. The result is absolute and
// ends with a slash.
QString GetTempFolder()
{
    QString folder;
    for (const char *name : {"TMP", "TEMP"}) {
        const QString value = environmentVariable(QString::fromLatin1(name));
        if (!value.isEmpty() && QFileInfo(value).isDir()) {
            folder = value;
            break;
        }
    }
    if (folder.isEmpty()) {
        const QString system = specialFolder(SpecialFolder::Temp);
        folder = QFileInfo(system).isDir() ? system : programFolder();
    }
    return AddTrailingBackslash(absoluteClean(folder));
}

QString AddTrailingBackslash(const QString &path)
{
    // An empty path stays empty; adding a slash would turn it into the root folder.
    return path.isEmpty() || path.endsWith(slash) ? path : path + slash;
}

QString RemoveTrailingBackslash(const QString &path)
{
    // A lone "/" is kept, since without its slash the root would become an empty path. One slash
    // is removed at most: "a//" becomes "a/".
    return path.size() >= 2 && path.endsWith(slash) ? path.left(path.size() - 1) : path;
}

QString StripTrailingPathDelimiter(const QString &path)
{
    return path.size() > 1 && path.endsWith(slash) ? path.left(path.size() - 1) : path;
}

QString AppendPathPart(const QString &folder, const QString &name)
{
    // An empty folder gives "/name", a path below the root.
    return folder.endsWith(slash) ? QString(folder + name) : QString(folder + slash + name);
}

QString LoadTextFile(const QString &fileName, const TEncoding *encoding)
{
    const QByteArray bytes = readFileBytes(fileName);
    int bomLength = 0;
    const TEncoding *bom = TEncoding::DetectBOM(bytes, &bomLength);
    // An encoding passed by the caller wins over the mark in the file, but the mark's bytes are
    // skipped either way and do not appear in the text.
    const TEncoding *used = encoding ? encoding : encodingOrAnsi(bom);
    return used->GetString(bytes.mid(bomLength));
}

void SaveTextFile(const QString &fileName, const TEncoding *encoding, const QString &text)
{
    const TEncoding *used = encodingOrAnsi(encoding);
    // The encoding's preamble is written first, which is how LoadTextFile can recognise the
    // encoding later.
    writeFileAtomically(fileName, used->GetPreamble() + used->GetBytes(text));
}

const TEncoding *GetFileEncoding(const QString &fileName)
{
    return encodingOrAnsi(TEncoding::DetectBOM(readFileBytes(fileName, 20)));
}

const TEncoding *ChooseTextEncoding(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return TEncoding::UTF8();
    }
    return nullptr;
}

// Reads up to maxLines lines, returns them in textRead with CR LF breaks, and tests each candidate
// against them. A delimiter fits when it occurs equally often in every line. With maxLines of 0 or
// less nothing is read and the result is 0.
char DetectTextFileDelimiter(const QString &fileName, char quoteChar, int maxLines,
                             QString &textRead, int &linesRead, const TEncoding *&encoding)
{
    textRead.clear();
    linesRead = 0;
    encoding = GetFileEncoding(fileName);

    // Read blocks until enough complete lines are in, not the whole file.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes;
    QStringList lines;
    while (maxLines > 0) {
        const QByteArray block = file.read(64 * 1024);
        bytes += block;
        int bomLength = 0;
        TEncoding::DetectBOM(bytes, &bomLength);
        // The whole buffer is decoded again after each block, so a character or CR LF pair cut at
        // a block's end comes out right in the next round.
        lines = splitLines(encoding->GetString(bytes.mid(bomLength)));
        // One line more than needed must have begun; only then is the last line that is kept known
        // to be complete.
        if (block.isEmpty() || lines.size() > maxLines)
            break;
    }
    if (lines.size() > maxLines)
        lines = lines.mid(0, maxLines);
    for (const QString &line : std::as_const(lines))
        textRead += line + QLatin1String("\r\n");
    linesRead = int(lines.size());

    QList<QByteArray> ansiLines;
    for (const QString &line : std::as_const(lines))
        ansiLines.append(TEncoding::ANSI()->GetBytes(line));

    static constexpr char candidates[] = {'\t', ',', ';', '|', ' '};
    char best = 0;
    int bestCount = 0;
    for (const char candidate : candidates) {
        const auto count = [&](const QByteArray &line) {
            return quoteChar ? CountDelimitersOutsideQuotes(line, candidate, quoteChar)
                             : CountSubstringsAnsi(line, QByteArray(1, candidate));
        };
        if (ansiLines.isEmpty())
            break;
        const int first = count(ansiLines.first());
        bool rejected = first == 0;
        for (const QByteArray &line : std::as_const(ansiLines)) {
            if (rejected)
                break;
            const bool onlyCandidate = !line.isEmpty()
                && std::all_of(line.begin(), line.end(), [&](char c) { return c == candidate; });
            // A line made up solely of the candidate rules it out, as does a differing count. For
            // the lines "a,b,c;d" and "e,f,g;h" the comma counts 2 and the semicolon 1, so the
            // comma wins.
            rejected = count(line) != first || onlyCandidate;
        }
        // The highest count wins; on a tie the earlier candidate keeps it.
        if (!rejected && first > bestCount) {
            best = candidate;
            bestCount = first;
        }
    }
    return best;
}

// The filter alternates descriptions and masks, separated by "|", and the result counts pairs from
// 1. For "Text|*.txt|Data|*.csv;*.tab" and ".csv" the second pair's masks become ".csv;.tab",
// which contain ".csv;", so the result is 2. An unknown extension gives 1, the first pair.
int FilterIndexOfExt(const QString &filter, const QString &extension)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.remove(QLatin1Char('*'));
        if (masks == extension || masks.contains(extension + QLatin1Char(';'))
            || (masks.endsWith(extension) && masks.lastIndexOf(extension) >= 1))
            return int(i / 2) + 1;
    }
    return 1;
}

} // namespace tabulix
