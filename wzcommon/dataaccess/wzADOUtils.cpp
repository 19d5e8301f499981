/*
 * Builds, reads and edits ADO connection strings, and finds the SQL dialect and the tables behind
 * them. What is installed comes from a process-wide snapshot that SetAdoProviderRegistry replaces;
 * version, format and string building functions read it afresh on each call, so it has to be set
 * before them. To find a dialect, a connection string is resolved from its data link, reduced to a
 * driver name and matched by GetDbDriverFromProvider. For a file, the extension selects the driver
 * and the string, and an optional list collects the other strings worth trying.
 */
#include "wzcommon/dataaccess/wzADOUtils.h"

#include "platform/data/AdoConnection.h"
#include "platform/data/AdoConnectionString.h"
#include "platform/graphics/WaitCursor.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/wzDialectCaps.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>

namespace tabulix {

namespace {

// Built at first use, so code that runs during static initialisation can already call it. Later
// reads and writes take no lock here; the snapshot should be in place before other threads ask for
// it.
TAdoProviderRegistry &registry()
{
    static TAdoProviderRegistry r;
    return r;
}

// Version key names read as numbers whatever the locale.
bool versionNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// Keys with a "." after the first character that read as numbers, highest
// first.
QStringList numericVersionsDescending(const QStringList &keys)
{
    // The number serves for sorting and the original text is what comes back, so "12.0" does not
    // turn into "12". The keys "9.0", "Common", "16.0" and "12.0" give 16.0, 12.0, 9.0; sorted as
    // text, 9.0 would come out highest.
    QList<QPair<double, QString>> found;
    for (const QString &k : keys) {
        double v = 0;
        if (k.indexOf(u'.') >= 1 && versionNumber(k, v))
            found.append({v, k});
    }
    // Keys with the same number, such as "12.0" and "12.00", keep the order of the registry.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList result;
    for (const auto &f : found)
        result.append(f.second);
    return result;
}

// Takes the list by value, so the caller's own order is not disturbed. Letter case is ignored.
QStringList sortedCopy(QStringList list)
{
    std::sort(list.begin(), list.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

// Formats of the highest ACE version only, even when several versions are installed. Without ACE
// the list is empty, and the lookups built on it find nothing.
QStringList aceFormats()
{
    const QString ace = GetAceVersion();
    return ace.isEmpty() ? QStringList() : registry().AceIsamFormats.value(ace);
}

QStringList jetFormats()
{
    const QString jet = GetJetVersion();
    return jet.isEmpty() ? QStringList() : registry().JetIsamFormats.value(jet);
}

// The base name alone or followed by a blank.
bool beginsWithBase(const QString &entry, const QString &base)
{
    // "Excel 12.0 Xml" belongs to the base "Excel" but "ExcelX" does not. The sizes are compared
    // first, so the character after the base is read only when there is one.
    if (!entry.startsWith(base, Qt::CaseInsensitive))
        return false;
    return entry.size() == base.size() || entry[base.size()] == u' ';
}

// Returns the entry as the list spells it, not as it was asked for, because that spelling goes
// into the connection string.
QString exactEntry(const QStringList &list, const QString &base)
{
    for (const QString &e : list)
        if (e.compare(base, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

QStringList entriesWithBase(const QStringList &list, const QString &base)
{
    QStringList result;
    for (const QString &e : list)
        if (beginsWithBase(e, base))
            result.append(e);
    return sortedCopy(result);
}

// An exact entry wins, otherwise the last one in text order. Text order is not number order: of
// "Excel 12.0" and "Excel 8.0" this picks "Excel 8.0". GetLatestISAMFormatName is the one that
// compares numbers.
QString isamNameIn(const QStringList &list, const QString &base)
{
    const QString exact = exactEntry(list, base);
    if (!exact.isEmpty())
        return exact;
    const QStringList candidates = entriesWithBase(list, base);
    return candidates.isEmpty() ? QString() : candidates.last();
}

bool isDataLinkReference(const QString &text)
{
    return IsDataLinkReference(text);
}

// A bare file name gives ".", the current folder, not an empty text.
QString fileFolder(const QString &fileName)
{
    return StripTrailingPathDelimiter(QFileInfo(fileName).path());
}

// Accepts a null list and skips empty texts, so callers pass optional lists and strings without
// testing them. The first copy keeps its place, which matters because the order of the list is the
// order of preference.
void addOnce(TStrings *list, const QString &text)
{
    if (list && !text.isEmpty() && list->IndexOf(text) < 0)
        list->Add(text);
}

// The name is the ISAM format, and the target is a file for Excel and HTML but a folder for dBase
// and Paradox. All markers are filled by one arg call, so a path that happens to contain "%2" is
// not replaced a second time, as it would be with chained calls.
QString aceTemplate(const QString &version, const QString &name, const QString &target)
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.%1;%2;DATABASE=%3;").arg(version, name, OleDbValue(target));
}

QString jetIsamTemplate(const QString &name, const QString &target)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.%1;%2;DATABASE=%3;").arg(GetJetVersion(), name, OleDbValue(target));
}

// The ACE strings of a base ISAM name for every ACE version.
void addAceStrings(TStrings *list, const QString &base, const QString &target)
{
    if (!list)
        return;
    TStringList versions;
    // Every version is combined with every format name, version by version with 12.0 in front. Two
    // versions and three names give six strings.
    GetAceVersionList(versions);
    TStringList names;
    GetISAMFormatNames(false, base, names);
    for (qsizetype v = 0; v < versions.Count(); ++v)
        for (qsizetype n = 0; n < names.Count(); ++n) {
            // The base "HTML" also matches the export format. The strings are meant for opening an
            // existing file, so that format is passed over.
            if (base.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0
                && names[n].compare(QLatin1String("HTML Export"), Qt::CaseInsensitive) == 0)
                continue;
            addOnce(list, aceTemplate(versions[v], names[n], target));
        }
}

// An Access file is opened natively with Data Source and needs no ISAM name, unlike the strings of
// aceTemplate. Without any ACE version nothing is added.
void addAceAccessStrings(TStrings *list, const QString &fileName)
{
    if (!list)
        return;
    TStringList versions;
    GetAceVersionList(versions);
    for (qsizetype v = 0; v < versions.Count(); ++v)
        addOnce(list, QStringLiteral("Provider=Microsoft.ACE.OLEDB.%1;Data Source=%2;").arg(versions[v], OleDbValue(fileName)));
}

// The braces keep a driver name whole when it contains a semicolon, as "Microsoft Text Driver
// (*.txt; *.csv)" does. DBQ names a single database file; defaultDirTemplate names a folder whose
// files are the tables.
QString odbcDbqTemplate(const QString &driver, const QString &fileName)
{
    return QStringLiteral("Provider=MSDASQL;Driver={%1};DBQ=%2;").arg(driver, OdbcValue(fileName));
}

QString defaultDirTemplate(const QString &driver, const QString &folder)
{
    return QStringLiteral("Provider=MSDASQL;Driver={%1};DefaultDir=%2;").arg(driver, OdbcValue(folder));
}

// The fallback is used even when no such driver is installed, so the caller gets a complete string
// and the failure shows up at opening.
QString findDriverOr(const QStringList &words, const QString &fallback)
{
    const QString found = FindODBCDriver(words);
    return found.isEmpty() ? fallback : found;
}

// The Excel and Access names are offered as alternatives without checking that the driver is
// installed.
const QString kExcelAllDriver = QStringLiteral("Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)");
const QString kAccessAllDriver = QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)");
const QString kTextExtensions = QStringLiteral("Extensions=asc,csv,tab,txt;");

// A .fdb file looks for a Firebird driver first, the other extensions for an Interbase one; the
// second family is used when the first has no driver. The alternatives follow the same order.
void fileForInterBase(const QString &fileName, const QString &ext, TStrings *list, QString &driver, QString &cs)
{
    const bool fbFirst = ext == QLatin1String(".fdb");
    const QString first = fbFirst ? QStringLiteral("Firebird") : QStringLiteral("Interbase");
    const QString second = fbFirst ? QStringLiteral("Interbase") : QStringLiteral("Firebird");
    driver = FindODBCDriverByName(first);
    if (driver.isEmpty())
        driver = FindODBCDriverByName(second);
    QString server = QStringLiteral("localhost");
    QString path = fileName;
    // A network path is turned into a server and a path local to it, with the share name read as a
    // drive letter: "\\srv\c\data\a.fdb" gives server "srv" and database "srv:c:\data\a.fdb".
    // Other paths belong to localhost.
    if (fileName.startsWith(QLatin1String("\\\\")) || fileName.startsWith(QLatin1String("//"))) {
        // The first character is the separator for the whole path, so paths with forward slashes
        // keep them.
        const QChar sep = fileName[0];
        const QStringList parts = fileName.mid(2).split(sep);
        if (parts.size() >= 2) {
            server = parts[0];
            path = parts[1] + u':' + sep + parts.mid(2).join(sep);
        }
    }
    const QString tmpl = QStringLiteral("Provider=MSDASQL;Driver={%1};Server=%2;Database=%3;");
    const QString serverValue = OdbcValue(server);
    const QString database = OdbcValue(server + u':' + path);
    cs = tmpl.arg(driver, serverValue, database);
    if (!list)
        return;
    for (const QString &name : {first, second}) {
        TStringList drivers;
        FindODBCDriversByName(name, drivers);
        for (qsizetype i = 0; i < drivers.Count(); ++i)
            addOnce(list, tmpl.arg(drivers[i], serverValue, database));
    }
}

// The folder acts as the database and its files are the tables. driver is read as well as written:
// "ISAM" on entry asks for the Jet format string, anything else for an ODBC string. Extensions
// other than .dbf and .db are treated as text.
void fileForDesktopDriver(const QString &fileName, const QString &ext, TStrings *list, QString &driver, QString &cs)
{
    const QString folder = fileFolder(fileName);
    const bool dbf = ext == QLatin1String(".dbf");
    const bool db = ext == QLatin1String(".db");
    const bool text = !dbf && !db;
    const QString isamBase = dbf ? QStringLiteral("dBase") : db ? QStringLiteral("Paradox") : QStringLiteral("Text");
    const QString isamName = GetISAMFormatName(false, isamBase);
    const QString isamString =
        isamName.isEmpty() ? QString() : jetIsamTemplate(isamName, folder) + (text ? kTextExtensions : QString());
    if (driver == QLatin1String("ISAM")) {
        driver = isamName;
        cs = isamString;
    } else {
        QString id;
        if (dbf) {
            driver = findDriverOr({QStringLiteral("dBase"), QStringLiteral(".dbf")},
                                  QStringLiteral("Microsoft dBase Driver (*.dbf)"));
            id = QStringLiteral("277");
        } else if (db) {
            driver = findDriverOr({QStringLiteral("Paradox"), QStringLiteral(".db")},
                                  QStringLiteral("Microsoft Paradox Driver (*.db )"));
            id = QStringLiteral("26");
        } else {
            // A driver that names both text and txt is preferred. The second attempt has a leading
            // blank, so "text" must start a word and does not match in the middle of another one.
            driver = FindODBCDriver({QStringLiteral("text"), QStringLiteral("txt")});
            if (driver.isEmpty())
                driver = findDriverOr({QStringLiteral(" text")}, QStringLiteral("Microsoft Text Driver (*.txt; *.csv)"));
        }
        cs = defaultDirTemplate(driver, folder);
        // 277 and 26 are among the ids that GetConnectionStringDriverName turns back into the
        // dBase and Paradox driver names. Text strings carry no id.
        if (!id.isEmpty())
            cs += QStringLiteral("DriverId=") + id + u';';
    }
    if (!list)
        return;
    TStringList drivers;
    if (dbf) {
        addAceStrings(list, QStringLiteral("dBase"), folder);
        FindODBCDrivers({QStringLiteral("dBase"), QStringLiteral(".dbf")}, drivers);
        for (qsizetype i = 0; i < drivers.Count(); ++i)
            addOnce(list, defaultDirTemplate(drivers[i], folder) + QStringLiteral("DriverId=277;"));
        // The FoxPro provider is offered twice, once with the folder and once with the file itself
        // as its data source.
        if (registry().OleDbProviders.contains(QStringLiteral("VFPOLEDB"), Qt::CaseInsensitive)) {
            addOnce(list, QStringLiteral("Provider=VFPOLEDB.1;Data Source=%1;").arg(OleDbValue(folder)));
            addOnce(list, QStringLiteral("Provider=VFPOLEDB.1;Data Source=%1;").arg(OleDbValue(fileName)));
        }
    } else if (db) {
        addAceStrings(list, QStringLiteral("Paradox"), folder);
        FindODBCDrivers({QStringLiteral("Paradox"), QStringLiteral(".db")}, drivers);
        for (qsizetype i = 0; i < drivers.Count(); ++i)
            addOnce(list, defaultDirTemplate(drivers[i], folder) + QStringLiteral("DriverId=26;"));
    } else {
        FindODBCDrivers({QStringLiteral("text"), QStringLiteral("txt"), QStringLiteral(" text")}, drivers);
        for (qsizetype i = 0; i < drivers.Count(); ++i)
            addOnce(list, defaultDirTemplate(drivers[i], folder));
    }
    // The Jet string comes last in the list. It is empty when no format was found, and addOnce
    // then ignores it.
    addOnce(list, isamString);
}

} // namespace

// The reference leads to the live snapshot, so a later SetAdoProviderRegistry changes what its
// holder sees. Copy it to keep a fixed state.
const TAdoProviderRegistry &AdoProviderRegistry()
{
    return registry();
}

// The previous snapshot is copied before it is overwritten, so a caller can put it back later.
TAdoProviderRegistry SetAdoProviderRegistry(const TAdoProviderRegistry &value)
{
    TAdoProviderRegistry previous = registry();
    registry() = value;
    return previous;
}

// --- data links, versions and formats ---------------------------------------

void WriteUdlFile(const QString &fileName, const QString &connectionString)
{
    // A line break would end the init string early; a password is never
    // written to a file beside the database.
    if (connectionString.contains(u'\n') || connectionString.contains(u'\r'))
        throw EConvertError(QStringLiteral("A connection string cannot contain a line break."));
    // A data link file starts with these two fixed lines, and the string follows as the third, in
    // UTF-16. Since passwords are taken out, whoever opens the link has to supply them again.
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                         + RemoveConnectionStringPasswords(connectionString.trimmed()) + QStringLiteral("\r\n");
    SaveTextFile(fileName, TEncoding::Unicode(), text);
}

// Ordinary strings come back unchanged, so callers pass either kind without asking.
// GetConnectionDriverName relies on this when it passes a resolved string on to a function that
// resolves again.
QString GetConnectionStringFromUdl(const QString &connectionString)
{
    if (!isDataLinkReference(connectionString))
        return connectionString;
    try {
        return ReadDataLinkInitString(DataLinkPath(connectionString));
    } catch (const Exception &) {
        // Ignored: an unreadable data link gives no connection string; opening with it then fails with its own message.
        return {};
    }
}

QString GetMdacVersion()
{
    // No automation object exists here; the registry value is the answer.
    return registry().DataAccessVersion;
}

double GetMdacVersionNumber()
{
    const QString version = GetMdacVersion();
    if (version.isEmpty())
        return 0;
    double value = 0;
    // Only the first three characters count: "2.81.1132.0" is read as 2.8. A missing version gives
    // 0 above, while text that is no number raises EConvertError.
    if (!versionNumber(version.left(3), value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(version.left(3)));
    return value;
}

QString FormatVersionNumber(double version)
{
    // Zero is what GetMdacVersionNumber returns when there is no version, and it is shown as "?".
    if (version <= 0)
        return QStringLiteral("?");
    // Fifteen significant digits hide the binary rounding, so 2.8 reads "2.8". A whole number
    // loses its decimals: 12.0 becomes "12".
    QString text = QString::number(version, 'g', 15);
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0)
        text[comma] = u'.';
    return text;
}

// Takes the last key in text order, so "4.0" wins over "3.5". GetAceVersion compares numbers
// instead, because its versions have one or two digits before the point.
QString GetJetVersion()
{
    const QStringList keys = sortedCopy(registry().JetVersions);
    return keys.isEmpty() ? QString() : keys.last();
}

QString GetAceVersion()
{
    const QStringList versions = numericVersionsDescending(registry().AceVersions);
    return versions.isEmpty() ? QString() : versions.first();
}

bool GetAceVersionList(TStrings &list)
{
    const QStringList versions = numericVersionsDescending(registry().AceVersions);
    if (versions.isEmpty())
        return false;
    const qsizetype start = list.Count();
    for (const QString &v : versions)
        list.Add(v);
    // 12.0 is the form every ACE installation answers to; it is tried first.
    qsizetype at = -1;
    for (qsizetype i = start; i < list.Count(); ++i)
        if (list[i] == QLatin1String("12.0"))
            at = i;
    if (at >= 0)
        list.Move(at, start);
    else
        list.Insert(start, QStringLiteral("12.0"));
    return true;
}

// Reduces each key to major and minor before sorting, so "v3.5" and "v4.0" are added as 4.0, 3.5.
// Keys that share major and minor are listed more than once; GetConnectionStringForFile drops the
// repeats through addOnce.
bool GetSqlCeVersionList(TStrings &list)
{
    QStringList keys;
    for (QString k : registry().SqlCeVersions) {
        if (k.indexOf(u'.') < 1)
            continue;
        if (k.startsWith(u'v', Qt::CaseInsensitive))
            k.remove(0, 1);
        int major = 0, minor = 0, release = 0, build = 0;
        ParseVersionNumber(k, major, minor, release, build);
        keys.append(QStringLiteral("%1.%2").arg(major).arg(minor));
    }
    const QStringList versions = numericVersionsDescending(keys);
    for (const QString &v : versions)
        list.Add(v);
    return !versions.isEmpty();
}

// Appends to the list without clearing it. The formats are those of the one Jet or ACE version
// that jetFormats or aceFormats selects.
void GetISAMFormatList(bool filter, bool jet, TStrings &list)
{
    Q_UNUSED(filter) // no format is ever left out
    list.AddStrings(jet ? jetFormats() : aceFormats());
}

// Jet formats are consulted only when ACE has no entry for the base name, not even one with a
// version behind it.
QString GetISAMFormatName(bool filter, const QString &baseName)
{
    Q_UNUSED(filter)
    const QString ace = isamNameIn(aceFormats(), baseName);
    return ace.isEmpty() ? isamNameIn(jetFormats(), baseName) : ace;
}

// Looks at ACE formats only and compares the number after the base name. From "Excel 8.0", "Excel
// 12.0" and "Excel 12.0 Xml" it picks "Excel 12.0", where GetISAMFormatName would take "Excel
// 8.0".
QString GetLatestISAMFormatName(bool filter, const QString &baseName)
{
    Q_UNUSED(filter)
    const QStringList list = aceFormats();
    const QString exact = exactEntry(list, baseName);
    if (!exact.isEmpty())
        return exact;
    const QStringList candidates = entriesWithBase(list, baseName);
    if (candidates.isEmpty())
        return {};
    if (candidates.size() == 1)
        return candidates.first();
    QString best;
    double bestNumber = 0;
    for (const QString &c : candidates) {
        // The first word behind the base name: "Excel 12.0 Xml" gives "12.0".
        const QString next = c.mid(baseName.size()).trimmed().section(u' ', 0, 0);
        double v = 0;
        // Only a larger number replaces the best one, so among equal numbers the first in text
        // order stays: "Excel 12.0" is kept over "Excel 12.0 Xml".
        if (versionNumber(next, v) && (best.isEmpty() || v > bestNumber)) {
            best = c;
            bestNumber = v;
        }
    }
    // When no candidate has a number behind its base, the last one in text order is used.
    return best.isEmpty() ? candidates.last() : best;
}

// An exact entry is added alone. Otherwise the matching entries are added in falling text order,
// so "Excel 8.0" stands before "Excel 12.0 Xml" and that before "Excel 12.0".
bool GetISAMFormatNames(bool filter, const QString &baseName, TStrings &list)
{
    Q_UNUSED(filter)
    const QStringList formats = aceFormats();
    const QString exact = exactEntry(formats, baseName);
    if (!exact.isEmpty()) {
        list.Add(exact);
        return true;
    }
    const QStringList candidates = entriesWithBase(formats, baseName);
    for (qsizetype i = candidates.size() - 1; i >= 0; --i)
        list.Add(candidates[i]);
    return !candidates.isEmpty();
}

QString FindODBCDriver(const QStringList &words)
{
    TStringList found;
    return FindODBCDrivers(words, found) ? found[0] : QString();
}

// A driver matches when its name contains all the words, in whatever order and letter case. Words
// are plain substrings: ".db" is also found in "(*.dbf)", which is why callers add "Paradox" to
// it. An empty word list matches every driver.
bool FindODBCDrivers(const QStringList &words, TStrings &list)
{
    TStringList drivers;
    GetODBCDriverList(drivers);
    bool any = false;
    for (qsizetype i = 0; i < drivers.Count(); ++i) {
        const QString upper = drivers[i].toUpper();
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&upper](const QString &w) { return upper.contains(w.toUpper()); });
        if (all) {
            list.Add(drivers[i]);
            any = true;
        }
    }
    return any;
}

// --- keys and values ---------------------------------------------------------

QString GetConnectionStringValue(const QString &connectionString, const QString &key)
{
    // Positions from the parser cut the value out of the original text, and its quotes are removed
    // afterwards. Callers test the result with isEmpty, so a missing key and an empty value count
    // the same.
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(connectionString);
    const TConnectionStringItem *item = FindConnectionStringItem(items, key);
    if (!item)
        return {};
    return UnquoteConnectionStringValue(
        connectionString.mid(item->ValueStart, item->ValueEnd - item->ValueStart));
}

// Unlike GetConnectionStringValue this returns the value as written, quotes included, and no more
// than its first 255 characters.
QString ExtractConnectionStringItem(const QString &connectionString, const QString &key)
{
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(connectionString);
    const TConnectionStringItem *item = FindConnectionStringItem(items, key);
    if (!item)
        return {};
    return connectionString.mid(item->ValueStart, qMin<qsizetype>(item->ValueEnd - item->ValueStart, 255));
}

// The presence of the key decides, not its value: "User ID=;UID=bob" gives an empty name because
// USER ID is there. ExtractPassword treats its two keys the same way.
QString ExtractUserId(const QString &connectionString)
{
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(connectionString);
    return FindConnectionStringItem(items, QStringLiteral("USER ID"))
               ? GetConnectionStringValue(connectionString, QStringLiteral("USER ID="))
               : GetConnectionStringValue(connectionString, QStringLiteral("UID="));
}

// Resolves a data link first; ExtractUserId alone reads only what the given text itself contains.
QString GetConnectionStringUserId(const QString &connectionString)
{
    return ExtractUserId(GetConnectionStringFromUdl(connectionString));
}

QString ExtractPassword(const QString &connectionString)
{
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(connectionString);
    return FindConnectionStringItem(items, QStringLiteral("PASSWORD"))
               ? GetConnectionStringValue(connectionString, QStringLiteral("PASSWORD="))
               : GetConnectionStringValue(connectionString, QStringLiteral("PWD="));
}

QString GetConnectionStringPassword(const QString &connectionString)
{
    return ExtractPassword(GetConnectionStringFromUdl(connectionString));
}

// Each candidate is checked on disk, and one that does not exist is passed over for the next. DBQ
// may be a file or a folder, DB must be a file because it can also hold the name of a server
// database, and DefaultDir must be a folder.
QString GetConnectionStringDatabasePath(const QString &connectionString)
{
    const QString cs = GetConnectionStringFromUdl(connectionString);
    const QString dbq = GetConnectionStringValue(cs, QStringLiteral(";DBQ="));
    if (!dbq.isEmpty() && QFileInfo::exists(dbq))
        return dbq;
    const QString db = GetConnectionStringValue(cs, QStringLiteral(";DB="));
    if (!db.isEmpty() && QFileInfo(db).isFile())
        return db;
    const QString dir = GetConnectionStringValue(cs, QStringLiteral(";DefaultDir="));
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return dir;
    return {};
}

// Changes the string in place. A data link reference is replaced by the string it leads to, even
// when the key is not found and the result is false.
bool RemoveConnectionStringKey(const QString &key, QString &connectionString)
{
    connectionString = GetConnectionStringFromUdl(connectionString);
    bool removed = false;
    // Every occurrence: a second copy of a password key must not survive.
    for (;;) {
        // Removing an item shifts the positions of those behind it, so the string is parsed anew
        // each time. Each round removes one item, which ends the loop.
        const QList<TConnectionStringItem> items = ParseConnectionStringItems(connectionString);
        const TConnectionStringItem *item = FindConnectionStringItem(items, key);
        if (!item)
            return removed;
        connectionString.remove(item->KeyStart, item->ItemEnd - item->KeyStart);
        removed = true;
    }
}

// Takes out the three password keys and leaves the rest in order: "Provider=X;User
// ID=a;Password=b;PWD=c;" becomes "Provider=X;User ID=a;". A data link reference comes back as it
// is, since RemoveConnectionStringKey would put the contents of the link in its place.
QString RemoveConnectionStringPasswords(const QString &connectionString)
{
    QString result = connectionString;
    for (const char *key : {"Jet OLEDB:Database Password", "PASSWORD", "PWD"}) {
        QString next = result;
        // Only the keys: the string is already resolved.
        if (isDataLinkReference(next))
            return result;
        RemoveConnectionStringKey(QLatin1String(key), next);
        result = next;
    }
    return result;
}

// Sets the user and password under the key names the string's kind expects. An empty string stays
// empty, as there is nothing to log on to.
void SetConnectionStringCredentials(const QString &connectionString, const QString &userName,
                                    const QString &password, QString &result, bool setPassword, bool setUser)
{
    result = connectionString;
    if (result.isEmpty())
        return;
    const QString upper = result.toUpper();
    const QString lower = result.toLower();
    // ODBC keys are used only when DRIVER= or DSN= occurs without USER ID= or PASSWORD=. So
    // "DSN=Sales;" gets UID and PWD, and "Provider=SQLOLEDB;Data Source=x;" gets USER ID and
    // PASSWORD.
    bool oleDb = upper.contains(QLatin1String("USER ID=")) || upper.contains(QLatin1String("PASSWORD="))
                 || (!upper.contains(QLatin1String("DRIVER=")) && !upper.contains(QLatin1String("DSN=")));
    QString userKey = oleDb ? QStringLiteral("USER ID=") : QStringLiteral("UID=");
    QString passwordKey = oleDb ? QStringLiteral("PASSWORD=") : QStringLiteral("PWD=");
    // Appended items need a separator in front of them. A string that ends in a quote is left
    // alone, because write puts the new item inside that quote.
    if (!result.endsWith(u';') && !result.endsWith(u'"'))
        result += u';';
    // Counts as Access for a Jet string with an .mdb file, for every string that names ACE,
    // whatever file it opens, and for an .accdb file.
    const bool access = (lower.contains(QLatin1String(".jet.")) && lower.contains(QLatin1String(".mdb")))
                        || lower.contains(QLatin1String(".ace.")) || lower.contains(QLatin1String(".accdb"));
    bool writeUser = setUser;
    if (access) {
        oleDb = true;
        // A workgroup file (.mdw) holds users, so name and password both apply. Without one the
        // database has only a password of its own, which goes under the Jet key, and no user is
        // written.
        if (lower.contains(QLatin1String(".mdw"))) {
            userKey = QStringLiteral("USER ID=");
            passwordKey = QStringLiteral("PASSWORD=");
        } else {
            writeUser = false;
            passwordKey = QStringLiteral("Jet OLEDB:Database Password=");
        }
    }
    // Parses the string on each call, because writing the user moves the position of the password.
    auto write = [&](const QString &key, const QString &value) {
        const QString quoted = oleDb ? QuoteOleDbValue(value) : QuoteOdbcValue(value);
        const QList<TConnectionStringItem> items = ParseConnectionStringItems(result);
        const TConnectionStringItem *item = FindConnectionStringItem(items, key);
        // A key that is already there is overwritten even by an empty value, which clears an old
        // password. A missing key is not added for an empty value.
        if (item) {
            result.replace(item->ValueStart, item->ValueEnd - item->ValueStart, quoted);
            return;
        }
        if (value.isEmpty())
            return;
        // The last item is a quoted value, and the credentials belong inside it. Setting user bob
        // on Extended Properties="DSN=Sales" gives Extended Properties="DSN=Sales;UID=bob;", where
        // bob needs no quotes of its own.
        if (result.endsWith(u'"')) {
            result.chop(1);
            if (!result.endsWith(u';'))
                result += u';';
            result += key + quoted + QStringLiteral(";\"");
        } else {
            result += key + quoted + u';';
        }
    };
    if (writeUser)
        write(userKey, userName);
    if (setPassword)
        write(passwordKey, password);
}

// Finds the dialect by looking for known words in a driver name, a provider name or a whole
// connection string. Text that matches nothing gives ddBdeStd.
TDBDrv GetDbDriverFromProvider(const QString &text)
{
    const QString t = text.toLower();
    auto has = [&t](const char *s) { return t.contains(QLatin1String(s)); };
    auto is = [&t](const char *s) { return t == QLatin1String(s); };
    TDBDrv drv = ddBdeStd;
    if (has("interbase") || has("sibprovider"))
        return ddIB;
    // The first match wins, so narrower names must stay ahead of wider ones: "sqlserver.ce" before
    // "sqlserver", "visual foxpro" before "foxpro". The word "xml" comes last so that "Excel 12.0
    // Xml" is still read as Excel. Put a new name in front of every test that its text would also
    // satisfy.
    if (has("firebird"))
        drv = ddFB;
    else if (has("informix") || has("ifxoledbc"))
        drv = ddINFORMIX;
    else if (has("postgresql"))
        drv = ddPGSQL;
    else if (has("redshift"))
        drv = ddRedshift;
    else if (has("sybase"))
        drv = ddSYBASE;
    else if (has("anywhere") || has("asaprov"))
        drv = ddSQLAnywhere;
    else if (has("ingres"))
        drv = ddIngres;
    else if (has("oracle") || has("oraoledb") || has("msdaora"))
        drv = ddORA;
    else if (has("html"))
        drv = ddHTML;
    else if (has("lotus"))
        drv = ddLotus;
    else if (has("db2"))
        drv = ddDB2;
    else if (has("sqlite"))
        drv = ddSQLite;
    else if (has("teradata"))
        drv = ddTeradata;
    // The misspelt name older descriptions carry still reads as Access.
    else if (is("access") || has("microsoft access") || has("micorosoft access"))
        drv = ddACCESS;
    else if (is("xlsx"))
        drv = ddExcelXlsx;
    else if (is("xls") || has("excel"))
        drv = ddExcel;
    else if (has("pervasive"))
        drv = ddPervasive;
    else if (has("sqlbase"))
        drv = ddSQLBase;
    else if (has("sqlserver.ce") || has("sql server compact") || has("sql server ce"))
        drv = ddMSSQLCE;
    else if (has("sqlserver") || has("sql server") || has("sqloledb") || has("sqlncli"))
        drv = ddMSSQL;
    else if (has("mysql") || has("mariadb"))
        drv = ddMYSQL;
    else if (has(" (*.db )") || has("paradox"))
        drv = ddPDOX;
    else if (has("(*.txt; *.csv)") || has(" text") || is("text"))
        drv = ddTXT;
    else if (has("visual foxpro") || has("vfpoledb"))
        drv = ddVFoxPro;
    else if (has("foxpro"))
        drv = ddFoxPro;
    else if (is("dbase") || has(" (*.dbf)") || has(" dbase") || has("dbase "))
        drv = ddDBASE;
    else if (has("xml"))
        drv = ddXML;
    // The extension is consulted only when no word matched and the text names an existing file. An
    // existing "shop.gdb" thus gives ddIB.
    if (drv != ddBdeStd || text.isEmpty() || !QFileInfo(text).isFile())
        return drv;
    const QString ext = u'.' + QFileInfo(text).suffix().toLower();
    static const QHash<QString, TDBDrv> byExt = {
        {QStringLiteral(".gdb"), ddIB},        {QStringLiteral(".ib"), ddIB},
        {QStringLiteral(".fdb"), ddFB},        {QStringLiteral(".mdb"), ddACCESS},
        {QStringLiteral(".accdb"), ddACCESS},  {QStringLiteral(".xls"), ddExcel},
        {QStringLiteral(".xlsx"), ddExcelXlsx}, {QStringLiteral(".xlsb"), ddExcelXlsx},
        {QStringLiteral(".xlsm"), ddExcelXlsx}, {QStringLiteral(".htm"), ddHTML},
        {QStringLiteral(".html"), ddHTML},     {QStringLiteral(".dbc"), ddVFoxPro},
        {QStringLiteral(".sdf"), ddMSSQLCE},
    };
    return byExt.value(ext, ddBdeStd);
}

// Works from the most explicit sign to the weakest: the Driver key, DriverId, the provider text, a
// Jet format name, the .mdb extension, and last the Jet engine type. The names it returns for
// driver ids are ones that GetDbDriverFromProvider recognises.
QString GetConnectionStringDriverName(const QString &connectionString)
{
    const QString cs = GetConnectionStringFromUdl(connectionString);
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(cs);
    if (const TConnectionStringItem *driver = FindConnectionStringItem(items, QStringLiteral("Driver"))) {
        // A Driver value counts only in braces. A bare one is not returned here, and the later
        // steps go on to examine the whole string.
        const QString raw = cs.mid(driver->ValueStart, driver->ValueEnd - driver->ValueStart).trimmed();
        if (raw.startsWith(u'{'))
            return UnquoteConnectionStringValue(raw);
    }
    const QString id = GetConnectionStringValue(cs, QStringLiteral("DriverId=")).trimmed();
    if (id == QLatin1String("533") || id == QLatin1String("277"))
        return QStringLiteral("Microsoft dBase Driver (*.dbf)");
    if (id == QLatin1String("26") || id == QLatin1String("538"))
        return QStringLiteral("Microsoft Paradox Driver (*.db )");
    if (id == QLatin1String("790"))
        return QStringLiteral("Microsoft Excel Driver (*.xls)");
    if (id == QLatin1String("281"))
        return QStringLiteral("Microsoft Access Driver (*.mdb)");
    if (id == QLatin1String("27"))
        return QStringLiteral("text");
    const QString lower = cs.toLower();
    if (!lower.contains(QLatin1String(".jet."))) {
        // ACE strings for Access files carry Data Source, while those of aceTemplate carry
        // DATABASE and a format name. The latter go on to the provider lookup, where "Excel 12.0
        // Xml" is recognised as Excel.
        if (lower.contains(QLatin1String(".ace.oledb"))
            && (lower.contains(QLatin1String(".accdb")) || lower.contains(QLatin1String("data source"))))
            return QStringLiteral("Microsoft Access");
        return DBDrvToDisplayName(GetDbDriverFromProvider(cs));
    }
    QString ext = GetConnectionStringValue(cs, QStringLiteral("Extended Properties=")).trimmed();
    // GetConnectionStringValue has already removed the outer quotes; this takes off a second pair
    // nested inside them.
    ext = UnquoteConnectionStringValue(ext).trimmed();
    TStringList formats;
    GetISAMFormatList(false, true, formats);
    for (qsizetype i = 0; i < formats.Count(); ++i) {
        const QString name = formats[i];
        const QString n = name.toLower();
        const QString e = ext.toLower();
        // The format name may stand as an item of its own, as jetIsamTemplate writes it, or inside
        // Extended Properties. It has to touch a semicolon or fill the whole value, so a mere
        // mention inside a path is not enough. The first match in the order of the registry is
        // returned.
        if (lower.contains(u';' + n) || lower.contains(n + u';') || e == n || e.startsWith(n + u';')
            || e.contains(u';' + n + u';') || e.endsWith(u';' + n))
            return name;
    }
    if (lower.contains(QLatin1String(".mdb")))
        return QStringLiteral("Microsoft Access");
    const QString engine =
        UnquoteConnectionStringValue(GetConnectionStringValue(cs, QStringLiteral("Jet OLEDB:Engine Type=")).trimmed())
            .trimmed();
    // An empty result tells GetDbDriverFromADOConnection to go on to its other sources.
    return engine == QLatin1String("96") ? QStringLiteral("text") : QString();
}

QString GetConnectionDriverName(const QString &connectionString)
{
    const QString cs = GetConnectionStringFromUdl(connectionString);
    // A DSN string need not name its driver, so the driver configured for that data source is
    // looked up. If none is found, the string itself is examined.
    if (cs.toLower().contains(QLatin1String("dsn="))) {
        const QString driver = GetODBCDataSourceDriver(GetConnectionStringValue(cs, QStringLiteral("DSN=")));
        if (!driver.isEmpty())
            return driver;
    }
    return GetConnectionStringDriverName(cs);
}

// --- files, tables and schema -----------------------------------------------

void GetConnectionStringForFile(const QString &fileName, TStrings *alternatives, QString &driver,
                                QString &connectionString, QString &password, QString &userName)
{
    // driver is read as well as written: for .dbf, .db, text, .xls and .mdb files "ISAM" on entry
    // selects the Jet string over ODBC. alternatives may be null; otherwise it should be empty on
    // entry, because some branches take its first item as the result. An unlisted extension leaves
    // the connection string empty and driver as it was.
    const QString ext = u'.' + QFileInfo(fileName).suffix().toLower();
    const QString folder = fileFolder(fileName);
    TStrings *list = alternatives;
    connectionString.clear();
    if (ext == QLatin1String(".udl")) {
        connectionString = GetConnectionStringFromUdl(QStringLiteral("FILE NAME=") + fileName);
        driver = GetConnectionStringDriverName(connectionString);
        // A user name or password that the caller already supplied is kept; the data link only
        // fills in what is empty.
        if (userName.isEmpty())
            userName = GetConnectionStringUserId(connectionString);
        if (password.isEmpty())
            password = GetConnectionStringPassword(connectionString);
    } else if (ext == QLatin1String(".gdb") || ext == QLatin1String(".ib") || ext == QLatin1String(".fdb")) {
        fileForInterBase(fileName, ext, list, driver, connectionString);
    } else if (ext == QLatin1String(".dbf") || ext == QLatin1String(".db") || ext == QLatin1String(".txt")
               || ext == QLatin1String(".csv") || ext == QLatin1String(".asc") || ext == QLatin1String(".tab")) {
        fileForDesktopDriver(fileName, ext, list, driver, connectionString);
    } else if (ext == QLatin1String(".xml")) {
        // No standard driver name is assumed for XML, so without an installed driver the
        // connection string stays empty.
        driver = FindODBCDriver({QStringLiteral("XML")});
        if (!driver.isEmpty())
            connectionString = defaultDirTemplate(driver, folder);
        if (list) {
            TStringList drivers;
            FindODBCDrivers({QStringLiteral("XML")}, drivers);
            for (qsizetype i = 0; i < drivers.Count(); ++i)
                addOnce(list, defaultDirTemplate(drivers[i], folder));
        }
    } else if (ext == QLatin1String(".xls")) {
        // The ODBC and Jet strings are both built whichever one is chosen, since both also go into
        // the alternatives.
        const QString odbcDriver =
            findDriverOr({QStringLiteral("excel"), QStringLiteral("xls")}, QStringLiteral("Microsoft Excel Driver (*.xls)"));
        const QString odbcString = QStringLiteral("Provider=MSDASQL;Driver={%1};DriverId=790;DBQ=%2;DefaultDir=%3;")
                                       .arg(odbcDriver, OdbcValue(fileName), OdbcValue(folder));
        const QString isamName = GetISAMFormatName(false, QStringLiteral("Excel"));
        const QString isamString = isamName.isEmpty() ? QString() : jetIsamTemplate(isamName, fileName);
        if (driver == QLatin1String("ISAM")) {
            driver = isamName;
            connectionString = isamString;
        } else {
            driver = odbcDriver;
            connectionString = odbcString;
        }
        addAceStrings(list, QStringLiteral("Excel"), fileName);
        addOnce(list, odbcDbqTemplate(kExcelAllDriver, fileName));
        addOnce(list, odbcString);
        addOnce(list, isamString);
    } else if (ext == QLatin1String(".dbc")) {
        // A driver that names Visual FoxPro is preferred, then one that mentions dbc. The .dbc
        // file itself is the source, not its folder, and no alternatives are added.
        driver = FindODBCDriver({QStringLiteral("foxpro"), QStringLiteral("visual")});
        if (driver.isEmpty())
            driver = findDriverOr({QStringLiteral("foxpro"), QStringLiteral("dbc")},
                                  QStringLiteral("Microsoft Visual FoxPro Driver"));
        connectionString =
            QStringLiteral("Provider=MSDASQL;Driver={%1};SourceType=DBC;SourceDB=%2;").arg(driver, OdbcValue(fileName));
    } else if (ext == QLatin1String(".mdb")) {
        // Kept apart from the fallback name used below, so that only a driver which was really
        // found is added to the alternatives.
        const QString found = FindODBCDriver({QStringLiteral("access"), QStringLiteral("mdb")});
        const QString jetString =
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.%1;Data Source=%2;").arg(GetJetVersion(), OleDbValue(fileName));
        if (driver == QLatin1String("ISAM")) {
            driver = QStringLiteral("Microsoft Access");
            connectionString = jetString;
        } else {
            driver = found.isEmpty() ? QStringLiteral("Microsoft Access Driver (*.mdb)") : found;
            connectionString = odbcDbqTemplate(driver, fileName);
        }
        addAceAccessStrings(list, fileName);
        addOnce(list, odbcDbqTemplate(kAccessAllDriver, fileName));
        addOnce(list, jetString);
        if (!found.isEmpty())
            addOnce(list, odbcDbqTemplate(found, fileName));
    } else if (ext == QLatin1String(".xlsx") || ext == QLatin1String(".xlsb") || ext == QLatin1String(".xlsm")) {
        // Picks the format with the highest number, not the last in text order, which could be
        // "Excel 8.0" and would not suit these newer files.
        driver = GetLatestISAMFormatName(false, QStringLiteral("Excel"));
        if (!driver.isEmpty())
            connectionString = aceTemplate(GetAceVersion(), driver, fileName);
        addAceStrings(list, QStringLiteral("Excel"), fileName);
        addOnce(list, odbcDbqTemplate(kExcelAllDriver, fileName));
        // Without an ACE format the first alternative is used, which is then the ODBC string. With
        // no list to take it from, the connection string stays empty.
        if (connectionString.isEmpty() && list && list->Count() > 0)
            connectionString = (*list)[0];
    } else if (ext == QLatin1String(".accdb")) {
        driver = QStringLiteral("Microsoft Access");
        if (list) {
            addAceAccessStrings(list, fileName);
            addOnce(list, odbcDbqTemplate(kAccessAllDriver, fileName));
            // The first item exists even without ACE, because the ODBC string above is added
            // unconditionally.
            connectionString = (*list)[0];
        } else {
            connectionString =
                QStringLiteral("Provider=Microsoft.ACE.OLEDB.%1;Data Source=%2;").arg(GetAceVersion(), OleDbValue(fileName));
        }
    } else if (ext == QLatin1String(".htm") || ext == QLatin1String(".html")) {
        driver = QStringLiteral("HTML Import");
        addAceStrings(list, QStringLiteral("HTML"), fileName);
        // The Jet string is the result; the ACE strings come before it in the list but serve as
        // alternatives only.
        connectionString = jetIsamTemplate(driver, fileName);
        addOnce(list, connectionString);
    } else if (ext == QLatin1String(".sdf")) {
        driver = QStringLiteral("SQL Server CE");
        const QString tmpl = QStringLiteral("Provider=Microsoft.SQLSERVER.CE.OLEDB.%1;Data Source=%2;");
        if (list) {
            TStringList versions;
            // With no registered version two usual ones are offered. This also guarantees the list
            // item that is read below; without a list, 4.0 is assumed.
            if (!GetSqlCeVersionList(versions)) {
                versions.Add(QStringLiteral("4.0"));
                versions.Add(QStringLiteral("3.5"));
            }
            for (qsizetype i = 0; i < versions.Count(); ++i)
                addOnce(list, tmpl.arg(versions[i], OleDbValue(fileName)));
            connectionString = (*list)[0];
        } else {
            connectionString = tmpl.arg(QStringLiteral("4.0"), OleDbValue(fileName));
        }
    }
}

void GetADOTableList(TADOConnection *connection, const QString &fileMask, const QString &folder,
                     const QString &sortKey, bool systemTables, TStrings &list)
{
    // With a mask and an existing folder the files themselves are the tables, and no connection is
    // needed. In all other cases the catalogue of the connection is read.
    if (!fileMask.isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir()) {
        list.Clear();
        TStringList files;
        ListFolderItems(folder, folder, fileMask, true, true, false, false, false, false, fikFiles, &files, nullptr);
        // dBase and Paradox tables are listed without their extension, so "orders.dbf" appears as
        // "orders". Files of other masks keep their full name.
        const bool dropExt = fileMask.compare(QLatin1String("*.dbf"), Qt::CaseInsensitive) == 0
                             || fileMask.compare(QLatin1String("*.db"), Qt::CaseInsensitive) == 0;
        for (qsizetype i = 0; i < files.Count(); ++i)
            list.Add(dropExt ? QFileInfo(files[i]).completeBaseName() : files[i]);
        return;
    }
    if (!connection)
        throw EInvalidOperation(QStringLiteral("No connection to list the tables of."));
    // The catalogue is read before the list is cleared, so an error here leaves the caller's list
    // as it was.
    QList<TAdoTableInfo> rows = connection->TableSchema();
    list.Clear();
    const bool byType = sortKey.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0;
    // Sorts by schema and then name, with the type in front when the key is "TYPE". Any other key,
    // an empty one included, gives the plain order.
    std::stable_sort(rows.begin(), rows.end(), [byType](const TAdoTableInfo &a, const TAdoTableInfo &b) {
        if (byType && a.Type != b.Type)
            return a.Type < b.Type;
        if (a.Schema != b.Schema)
            return a.Schema < b.Schema;
        return a.Name < b.Name;
    });
    for (const TAdoTableInfo &row : rows) {
        const QString type = row.Type.trimmed().toUpper();
        // A tag stored in the object slot of the list item: 0 for a table, 1 for a system table, 2
        // for a view. It is a number dressed as a pointer and must never be dereferenced or freed.
        // Rows of other types are skipped, and system tables too unless they are asked for.
        qintptr object;
        if (type == QLatin1String("TABLE"))
            object = 0;
        else if (type == QLatin1String("VIEW"))
            object = 2;
        else if (type == QLatin1String("SYSTEM TABLE") && systemTables)
            object = 1;
        else
            continue;
        const QString schema = row.Schema.trimmed();
        const QString name = row.Name.trimmed();
        list.AddObject(schema.isEmpty() ? name : schema + u'.' + name, reinterpret_cast<void *>(object));
    }
    // When the catalogue yields no usable row, the plain names of the connection are taken. These
    // carry no tag, so the kind of table is not known for them.
    if (list.Count() == 0)
        list.AddStrings(connection->GetTableNames(systemTables));
}

// Compares the name with the table list in several qualified forms, then looks for a file of that
// name. Each question to the connection is allowed to fail on its own, so a failure only removes
// the comparisons that needed its answer.
bool ADOTableExists(TADOConnection *connection, const QString &tableName, const QString &secondName)
{
    if (!connection)
        return false;
    TWaitCursor hourglass;
    TDBDrv drv = ddUnknown;
    ignoreErrors("an unknown dialect leaves the catalogue as the connection names it",
                 [&] { drv = GetDbDriverFromADOConnection(connection, QString()); });
    QString user, catalog;
    ignoreErrors("a connection that does not tell its user is searched without one",
                 [&] { user = connection->Properties(QStringLiteral("USER NAME")); });
    ignoreErrors("a connection that does not tell its catalogue is searched without one",
                 [&] { catalog = connection->Properties(QStringLiteral("Current Catalog")); });
    const QString dataFolder = connection->Target().Folder;
    // For file dialects the folder plays the part of the catalogue.
    if (drv == ddDBASE || drv == ddPDOX || drv == ddTXT || drv == ddXML || drv == ddCSV)
        catalog = dataFolder;
    TStringList names;
    ignoreErrors("a table list that cannot be read holds no table of that name",
                 [&] { GetADOTableList(connection, QString(), QString(), QString(), true, names); });
    const QString qualifiedSecond = secondName.isEmpty() ? QString() : secondName + u'.' + tableName;
    for (qsizetype i = 0; i < names.Count(); ++i) {
        const QString n = names[i];
        if (n.compare(tableName, Qt::CaseInsensitive) == 0)
            return true;
        if (!qualifiedSecond.isEmpty() && n.compare(qualifiedSecond, Qt::CaseInsensitive) == 0)
            return true;
        // An unqualified name also matches an entry qualified by the current catalogue or user:
        // with user "scott", "EMP" is found as "SCOTT.EMP". A name that already has a dot is not
        // extended.
        if (DrvHasSchemas(drv) && !tableName.contains(u'.') && n.contains(u'.')
            && ((!catalog.isEmpty() && n.compare(catalog + u'.' + tableName, Qt::CaseInsensitive) == 0)
                || (!user.isEmpty() && n.compare(user + u'.' + tableName, Qt::CaseInsensitive) == 0)))
            return true;
    }
    // The name is tried as given, with no extension added, and only when it contains no path
    // separator.
    if (!dataFolder.isEmpty() && !tableName.contains(u'/') && !tableName.contains(u'\\'))
        return QFileInfo::exists(dataFolder + u'/' + tableName);
    return false;
}

bool HasSchemaIniEntry(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir dir = info.dir();
    // The name is matched without regard to letter case, because "SCHEMA.INI" and "Schema.ini" are
    // different files on some systems. The anchors keep out names such as "schema.ini.bak".
    const QStringList matches =
        dir.entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^schema\\.ini$"),
                                                             QRegularExpression::CaseInsensitiveOption));
    if (matches.isEmpty())
        return false;
    const TIniFile ini(dir.filePath(matches.first()));
    const QStringList sections = ini.ReadSections();
    // Sections carry the full file name with its extension, the way WriteTextSchemaFile names
    // them.
    return std::any_of(sections.begin(), sections.end(), [&info](const QString &s) {
        return s.compare(info.fileName(), Qt::CaseInsensitive) == 0;
    });
}

// Asks in order the connection string, the provider text and the connection's own properties, and
// stops at the first name it gets. The connection may be null, as it is for
// GetDbDriverFromBDEDriver; then providerText alone decides.
TDBDrv GetDbDriverFromADOConnection(TADOConnection *connection, const QString &providerText)
{
    QString cs = connection ? connection->ConnectionString().trimmed() : QString();
    QString driverText = cs.isEmpty() ? QString() : GetConnectionDriverName(cs);
    if (driverText.isEmpty()) {
        // providerText is read as a connection string when it contains "=" or when the
        // connection's own string names a provider. Otherwise it is taken as a bare driver name.
        if (providerText.contains(u'=') || !GetConnectionStringValue(cs, QStringLiteral("Provider=")).isEmpty())
            driverText = GetConnectionDriverName(providerText);
        else
            driverText = providerText;
    }
    if (driverText.isEmpty() && connection) {
        ignoreErrors("a connection that does not tell its server's name is known by its provider",
                     [&] { driverText = connection->Properties(QStringLiteral("DBMS Name")); });
        if (driverText.isEmpty())
            driverText = connection->Provider();
    }
    TDBDrv drv = GetDbDriverFromProvider(driverText);
    // A name was found but not recognised, so the server's own name gets a second chance. An error
    // raised by this property reaches the caller, unlike the guarded read above; ADOTableExists
    // wraps the whole call for that reason.
    if ((drv == ddBdeStd || drv == ddUnknown) && connection) {
        const QString dbms = connection->Properties(QStringLiteral("DBMS NAME"));
        if (!dbms.isEmpty())
            drv = GetDbDriverFromProvider(dbms);
    }
    return drv;
}

} // namespace tabulix
