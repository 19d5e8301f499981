/*
 * Translates between the enumerations used for database connections, encodings and cell notes and
 * the words that stand for them in text, and handles sequence options. Drivers, connection
 * parameters and location tags are looked up in constant tables, the first two indexed by the
 * enumeration value, so table and enumeration must change together. Readers fall back to an
 * unknown or default value on an unrecognised word and do not raise an error. Sequence options are
 * parsed from "keyword=value" items into one record of eight strings, from which the single
 * values, the list text and the SQL clauses are made.
 */
#include "wzcommon/foundation/wzTypes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <QIODevice>

#include <array>

namespace tabulix {

namespace {

// One driver's texts. An empty code or display name means the driver has none; codes and further
// codes are in upper case without spaces or hyphens, and extensions in lower case with the dot,
// because the lookups compare them exactly with input brought into that form.
struct DrvText {
    const char *code;        // written word
    const char *displayName;
    std::initializer_list<const char *> furtherCodes; // also read
    std::initializer_list<const char *> extensions;
};

// Indexed by TDBDrv.
const std::array<DrvText, DBDrvCount> &drvTexts()
{
    // The position of a row is its driver's number: a row inserted or moved here without the same
    // change in TDBDrv shifts all the rows after it to the wrong driver.
    static const std::array<DrvText, DBDrvCount> table = {{
        {"DBSTD", "STANDARD", {"STANDARD", "BDESTANDARD"}, {}},
        {"", "", {}, {}},
        {"DBASE", "dBase", {"DBF"}, {".dbf"}},
        {"PARADOX", "Paradox", {"DB"}, {".db"}},
        {"TEXT", "ASCII", {}, {}},
        {"TEXT", "Text", {"TXT"}, {".txt", ".csv", ".tab", ".asc"}},
        {"HTML", "HTML", {"HTM"}, {".htm", ".html"}},
        {"SQL", "", {"INSERT", "BDE", "LOCALSQL", "BDELOCALSQL"}, {}},
        {"ACCESS", "Microsoft Access",
         {"JET", "MDB", "ACCDB", "MSACCESS", "MICROSOFTACCESS", "MICROSOFTACCESSJET", "MSACC"},
         {".mdb", ".accdb"}},
        {"INTERBASE", "Interbase", {"INTRBASE", "IB"}, {".ib", ".gdb"}},
        {"FIREBIRD", "Firebird", {"FB"}, {".fdb"}},
        {"POSTGRESQL", "PostgreSQL", {"POSTGRES", "PG"}, {}},
        {"REDSHIFT", "Amazon Redshift", {}, {}},
        {"INGRES", "Ingres", {}, {}},
        {"SQLBASE", "SQLBase", {}, {}},
        {"PERVASIVE", "Pervasive PSQL", {}, {}},
        {"ORACLE", "Oracle", {"ORA"}, {}},
        {"SQLSERVER", "SQL Server", {"MSSQL"}, {}},
        {"SQLSERVERCOMPACT", "", {}, {".sdf"}},
        {"MYSQL", "MySQL", {}, {}},
        {"", "", {}, {}},
        {"SYBASE", "Sybase", {}, {}},
        {"INFORMIX", "Informix", {"INFX"}, {}},
        {"DB2", "DB2", {}, {}},
        {"SQLITE", "SQLite", {}, {}},
        {"DBISAM", "", {}, {}},
        {"ABSOLUTEDATABASE", "", {"ABSOLUTEDB"}, {}},
        {"TERADATA", "", {}, {}},
        {"SQLANYWHERE", "SQL Anywhere", {"ADAPTIVESERVERANYWHERE", "ASA"}, {}},
        {"ADVANTAGE", "Advantage Database Server", {"ADVANTAGEDATABASESERVER", "ADS"}, {}},
        {"LOTUS", "Lotus", {}, {}},
        {"XLSX", "Microsoft Excel", {}, {".xlsx"}},
        {"EXCELXML", "", {}, {}},
        {"EXCEL", "Microsoft Excel", {"XLS"}, {".xls", ".xlsb", ".xlsm"}},
        {"EXCELINSTANCE", "", {}, {}},
        {"SYLK", "", {}, {}},
        {"ODS", "ODS", {}, {".ods"}},
        {"WORDINSTANCE", "", {}, {}},
        {"XML", "XML", {}, {".xml"}},
        {"CSV", "CSV", {}, {}},
        {"DBASE", "dBase", {}, {}},
        {"FOXPRO", "FoxPro", {}, {}},
        {"VISUALFOXPRO", "Visual FoxPro", {}, {".dbc"}},
        {"RTF", "RTF", {}, {}},
        {"PDF", "PDF", {}, {}},
        {"JSON", "JSON", {}, {".json"}},
        {"CUSTOM", "CUSTOM", {}, {}},
    }};
    return table;
}

// Drivers whose written word reads back as another value: the first entry
// with a word wins, so ddASCII and ddDBASESimple are skipped when reading.
bool readsBackAsOther(int drv)
{
    return drv == ddASCII || drv == ddDBASESimple;
}

// Indexed by TConnectionParameter. An empty entry keeps the place of a value that has no name, so
// it must not be removed.
const char *const connectionParameterNames[ConnectionParameterCount] = {
    "",               "Database",       "Server",        "Port",
    "ApplicationName", "CharacterSet",  "User_Name",     "Password",
    "OSAuthent",      "Compress",       "PassKey",       "VendorLib",
    "VendorHomePath", "Protocol",       "AuthMode",      "SystemDB",
    "ReadOnly",       "OpenMode",       "StringFormat",  "SharedCache",
    "LockingMode",    "Synchronous",    "ForeignKeys",   "GUIDFormat",
    "DateTimeFormat", "Extensions",     "SQLiteAdvanced", "MetaDefCatalog",
    "BusyTimeout",    "Encrypt",        "",              "DriverID",
    "Name",           "",               "DatabaseType",  "DatabaseEngine",
    "DatabaseKind",   "ConnectionString", "TableNames",  "",
    "SQLFiles",       "ReportFiles",    "SpecificFormat", "ScriptSeparator",
    "Temporary",      "UnknownFormat",  "DataSource",
};

struct LocationTag {
    const char *tag;
    TDbKind kind;
};

// The closing bracket is part of each tag, so "<CONSTR>" cannot match the beginning of
// "<CONSTRING>" and the order of the rows does not matter.
const LocationTag locationTags[] = {
    {"<FILE>", dntFile},
    {"<FOLDER>", dntFolder},
    {"<ALIAS>", dntAlias},
    {"<DSN>", dntAlias},
    {"<ODBCDSN>", dntAlias},
    {"<CONSTR>", dntConString},
    {"<CONSTRING>", dntConString},
    {"<CONNECTIONSTRING>", dntConString},
};

} // namespace

// Brings the word into the form of the table before comparing: " sql-server" and "SQL Server" both
// become "SQLSERVER". Only spaces and hyphens are dropped, so an underscore prevents a match.
TDBDrv DBDrvFromCode(const QString &code)
{
    QString word = UpperAscii(code.trimmed());
    word.remove(u' ');
    word.remove(u'-');
    // Needed because some rows have an empty code, which an empty word would otherwise match.
    if (word.isEmpty())
        return ddUnknown;
    const auto &table = drvTexts();
    for (int d = 0; d < DBDrvCount; ++d) {
        if (readsBackAsOther(d))
            continue;
        if (word == QLatin1String(table[d].code))
            return TDBDrv(d);
        for (const char *further : table[d].furtherCodes) {
            if (word == QLatin1String(further))
                return TDBDrv(d);
        }
    }
    return ddUnknown;
}

QString DBDrvToCode(TDBDrv drv)
{
    // Guards the array index, as a TDBDrv may have been cast from any number. A driver within the
    // range can still give an empty string.
    if (drv < 0 || drv >= DBDrvCount)
        return QString();
    return QString::fromLatin1(drvTexts()[drv].code);
}

QString DBDrvToDisplayName(TDBDrv drv)
{
    if (drv < 0 || drv >= DBDrvCount)
        return QString();
    return QString::fromLatin1(drvTexts()[drv].displayName);
}

// The extension must include its dot: ".DBF" is found, "dbf" is not. No extension stands in two
// rows, so the order of the search does not decide the result; ".csv" belongs to the text driver
// and not to the row with the code "CSV".
TDBDrv DBDrvFromFileExt(const QString &ext)
{
    const QString lower = ext.toLower();
    if (lower.isEmpty())
        return ddUnknown;
    const auto &table = drvTexts();
    for (int d = 0; d < DBDrvCount; ++d) {
        for (const char *e : table[d].extensions) {
            if (lower == QLatin1String(e))
                return TDBDrv(d);
        }
    }
    return ddUnknown;
}

QString DbEngineToName(TDbEngine engine)
{
    switch (engine) {
    case grwADO: return QStringLiteral("ADO");
    case grwFireDAC: return QStringLiteral("FD");
    case grwIB: return QStringLiteral("Interbase");
    case grwBDE: return QStringLiteral("BDE");
    case grwFileSystem: return QStringLiteral("FileSystem");
    case grwUnknown: break;
    }
    return QString();
}

// Reads each word that DbEngineToName() writes, in any letter case, and also accepts "FireDAC" and
// "IB".
TDbEngine DbEngineFromName(const QString &name)
{
    const QString upper = name.toUpper();
    if (upper == u"FILESYSTEM")
        return grwFileSystem;
    if (upper == u"FIREDAC" || upper == u"FD")
        return grwFireDAC;
    if (upper == u"BDE")
        return grwBDE;
    if (upper == u"IB" || upper == u"INTERBASE")
        return grwIB;
    if (upper == u"ADO")
        return grwADO;
    return grwUnknown;
}

QString DbKindToName(TDbKind kind)
{
    switch (kind) {
    case dntFile: return QStringLiteral("File");
    case dntFolder: return QStringLiteral("Folder");
    case dntAlias: return QStringLiteral("Alias");
    case dntConString: return QStringLiteral("ConnectionString");
    case dntUnknown: break;
    }
    return QString();
}

TDbKind DbKindFromName(const QString &name)
{
    // Comparing with the names from DbKindToName() keeps reading and writing in step, but a new
    // kind must also be added to this list to be read. An empty name equals none of the four and
    // gives dntUnknown.
    for (TDbKind kind : {dntFolder, dntFile, dntAlias, dntConString}) {
        if (name.compare(DbKindToName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return dntUnknown;
}

void ExtractDbKindPrefix(QString &dbText, TDbKind &kind)
{
    for (const LocationTag &t : locationTags) {
        const QLatin1String tag(t.tag);
        if (dbText.startsWith(tag, Qt::CaseInsensitive)) {
            dbText.remove(0, tag.size());
            kind = t.kind;
            return;
        }
    }
}

QString ConnectionParameterToName(TConnectionParameter param)
{
    if (param < 0 || param >= ConnectionParameterCount)
        return QString();
    return QString::fromLatin1(connectionParameterNames[param]);
}

TConnectionParameter ConnectionParameterFromName(const QString &name)
{
    if (name.isEmpty())
        return cprUnknown;
    for (int p = 0; p < ConnectionParameterCount; ++p) {
        const QLatin1String key(connectionParameterNames[p]);
        // The unnamed entries are passed over; the function has already returned for an empty
        // name.
        if (!key.isEmpty() && name.compare(key, Qt::CaseInsensitive) == 0)
            return TConnectionParameter(p);
    }
    return cprUnknown;
}

// Replaces a tag by a line break and the word that ends a batch, so "<MSSQLGO>" gives CR LF and
// "GO". Any other separator is returned as it was, with its letter case kept.
QString ScriptSeparatorFromTag(const QString &separator)
{
    const QString lower = separator.toLower();
    if (lower == u"<mssqlgo>")
        return QStringLiteral("\r\nGO");
    if (lower == u"<sqlplus>")
        return QStringLiteral("\r\n/");
    return separator;
}

TFieldMappingsTargetBuilding TargetBuildingFromText(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"lower")
        return fmbLower;
    if (lower == u"upper")
        return fmbUpper;
    if (lower == u"matchsource")
        return fmbMatchSource;
    // Empty and unrecognised texts both end here, so a misspelt setting acts like automatic
    // naming.
    return fmbAuto;
}

TCellNoteStyle CellNoteStyleFromText(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"neutral")
        return cnsNeutral;
    if (lower == u"warning")
        return cnsWarning;
    if (lower == u"error")
        return cnsError;
    return cnsNone;
}

QString CellNoteStyleToText(TCellNoteStyle style)
{
    switch (style) {
    case cnsNeutral: return QStringLiteral("Neutral");
    case cnsWarning: return QStringLiteral("Warning");
    case cnsError: return QStringLiteral("Error");
    case cnsNone: break;
    }
    return QString();
}

// The name is also an output: the spellings of UTF-8 and little-endian UTF-16 are replaced by one
// standard form, for example "utf8" by "UTF-8". In the other cases it stays as the caller wrote
// it, even where an unrecognised name falls back to ANSI.
const TEncoding *EncodingFromName(QString &name)
{
    const QString upper = name.toUpper();
    if (upper == u"UTF-8" || upper == u"UTF8") {
        name = QStringLiteral("UTF-8");
        return TEncoding::UTF8();
    }
    if (upper == u"UTF-16" || upper == u"UTF16" || upper == u"UTF-16LE"
        || upper == u"UNICODELITTLE") {
        name = QStringLiteral("UTF-16");
        return TEncoding::Unicode();
    }
    if (upper == u"UTF-16BE" || upper == u"UNICODEBIG")
        return TEncoding::BigEndianUnicode();
    if (upper == u"ASCII")
        return TEncoding::ASCII();
    return TEncoding::ANSI();
}

// Compares addresses and not contents, so it relies on the TEncoding functions returning the same
// shared object on each call. Any other pointer is named "ANSI".
QString EncodingToName(const TEncoding *encoding)
{
    if (encoding == TEncoding::UTF8())
        return QStringLiteral("UTF-8");
    if (encoding == TEncoding::Unicode())
        return QStringLiteral("UTF-16");
    if (encoding == TEncoding::BigEndianUnicode())
        return QStringLiteral("UTF-16BE");
    if (encoding == TEncoding::ASCII())
        return QStringLiteral("ASCII");
    return QStringLiteral("ANSI");
}

// Only the three Unicode encodings get a byte order mark; for the others nothing is written. It
// has to be called before any text goes to the stream, since the mark counts only at the
// beginning.
void WriteEncodingPreamble(QIODevice &stream, const TEncoding *encoding)
{
    if (encoding != TEncoding::UTF8() && encoding != TEncoding::Unicode()
        && encoding != TEncoding::BigEndianUnicode())
        return;
    const QByteArray preamble = encoding->GetPreamble();
    // A partial write counts as a failure too, not just the -1 of a device error.
    if (stream.write(preamble) != preamble.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

// --- records ----------------------------------------------------------------

void TDBObjectAttrs::Assign(const TDBObjectAttrs &Source)
{
    *this = Source;
}

// --- sequence options -------------------------------------------------------

namespace {

// This order is shared by SequenceOptions::values, its accessors and the array in
// SequenceOptionsToText(); a change here must be made in all of them.
const char *const sequenceKeywords[8] = {"MINVALUE", "MAXVALUE", "INCREMENT", "START",
                                         "RESTART",  "CACHE",    "ORDER",     "CYCLE"};

// The eight options as text, where an empty string means "not given". The accessors return
// references, so SequenceOptionsToSQL() can fill in defaults through them.
struct SequenceOptions {
    QString values[8]; // in the order of sequenceKeywords
    QString &minValue() { return values[0]; }
    QString &maxValue() { return values[1]; }
    QString &increment() { return values[2]; }
    QString &start() { return values[3]; }
    QString &restart() { return values[4]; }
    QString &cache() { return values[5]; }
    QString &order() { return values[6]; }
    QString &cycle() { return values[7]; }

    bool allEmpty() const
    {
        for (const QString &v : values) {
            if (!v.isEmpty())
                return false;
        }
        return true;
    }
};

// Items are "keyword=value"; the first item with a keyword wins.
SequenceOptions parseSequenceItems(const QStringList &items)
{
    SequenceOptions options;
    bool seen[8] = {};
    for (const QString &item : items) {
        // Splits at the first equals sign only, so further ones stay in the value. Items without
        // one are ignored. The name is not trimmed here: a space before the sign prevents a match
        // unless parseSequenceText() has removed it.
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = item.left(eq).toUpper();
        for (int k = 0; k < 8; ++k) {
            if (name == QLatin1String(sequenceKeywords[k])) {
                // A separate flag is needed because the first value may be empty: in
                // "CACHE=,CACHE=20" the first item wins and the cache stays empty.
                if (!seen[k]) {
                    seen[k] = true;
                    options.values[k] = item.mid(eq + 1);
                }
                break;
            }
        }
    }
    return options;
}

SequenceOptions parseSequenceText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return SequenceOptions();
    // Spaces go before the split, so "Increment = 5, cache=20" yields "5" for INCREMENT and "20"
    // for CACHE. This takes them out of the values as well, and only commas separate items.
    QString compact = text;
    compact.remove(u' ');
    return parseSequenceItems(compact.split(u','));
}

// Writes all eight results, so an option that was not given clears what the caller's variable
// held.
void exportOptions(SequenceOptions &o, QString &MinValue, QString &MaxValue, QString &Increment,
                   QString &Start, QString &Restart, QString &Cache, QString &Order,
                   QString &Cycle)
{
    MinValue = o.minValue();
    MaxValue = o.maxValue();
    Increment = o.increment();
    Start = o.start();
    Restart = o.restart();
    Cache = o.cache();
    Order = o.order();
    Cycle = o.cycle();
}

// Only an empty flag and exactly "N" mean no; other text, such as "Y", means yes.
bool isYes(const QString &flag)
{
    return !flag.isEmpty() && flag != u"N";
}

} // namespace

// Lists the options that are not empty, in keyword order. With "=" as separator, the one-line form
// can be read back by SequenceOptionsFromText(): "MINVALUE=1, CACHE=20". The multi-line form has
// no commas, so several options in it would be read as a single item.
QString SequenceOptionsToText(const QString &MinValue, const QString &MaxValue,
                              const QString &Increment, const QString &Start,
                              const QString &Restart, const QString &Cache,
                              const QString &Order, const QString &Cycle,
                              const QString &separator, bool multiLine)
{
    const QString *values[8] = {&MinValue, &MaxValue, &Increment, &Start,
                                &Restart,  &Cache,    &Order,     &Cycle};
    QStringList items;
    for (int k = 0; k < 8; ++k) {
        if (!values[k]->isEmpty())
            items << QLatin1String(sequenceKeywords[k]) + separator + *values[k];
    }
    return items.join(multiLine ? QStringLiteral("\r\n") : QStringLiteral(", "));
}

void ParseSequenceOptions(const TStrings &items, QString &MinValue, QString &MaxValue,
                          QString &Increment, QString &Start, QString &Restart,
                          QString &Cache, QString &Order, QString &Cycle)
{
    SequenceOptions o = parseSequenceItems(items.ToStringList());
    exportOptions(o, MinValue, MaxValue, Increment, Start, Restart, Cache, Order, Cycle);
}

void SequenceOptionsFromText(const QString &text, QString &MinValue, QString &MaxValue,
                             QString &Increment, QString &Start, QString &Restart,
                             QString &Cache, QString &Order, QString &Cycle)
{
    SequenceOptions o = parseSequenceText(text);
    exportOptions(o, MinValue, MaxValue, Increment, Start, Restart, Cache, Order, Cycle);
}

// Matches by the beginning of the keyword, so "INC", "Increment" and "INCREMENT BY" all find the
// increment. No prefix in the list begins another, and "RESTART" does not begin with "START", so
// at most one entry fits. The result is empty for an unknown keyword and for an option that is not
// set.
QString GetSequenceOption(const QString &text, const QString &keyword)
{
    SequenceOptions o = parseSequenceText(text);
    const QString key = keyword.toUpper();
    const std::pair<const char *, QString *> prefixes[] = {
        {"START", &o.start()}, {"RESTART", &o.restart()}, {"INC", &o.increment()},
        {"MIN", &o.minValue()}, {"MAX", &o.maxValue()},   {"CACHE", &o.cache()},
        {"ORDER", &o.order()}, {"CYCLE", &o.cycle()},
    };
    for (const auto &[prefix, value] : prefixes) {
        if (key.startsWith(QLatin1String(prefix)) && !value->isEmpty())
            return *value;
    }
    return QString();
}

// Builds the part of the SQL statement that describes the sequence, in the dialect of the driver.
// Options that a dialect's branch does not handle are dropped without notice.
QString SequenceOptionsToSQL(const QString &text, TDBDrv drv)
{
    SequenceOptions o = parseSequenceText(text);
    // Must come before the test for empty options: blank text gives SQL Server "1, 1", whereas
    // other drivers get an empty string.
    if (drv == ddMSSQL && text.trimmed().isEmpty()) {
        o.increment() = QStringLiteral("1");
        o.start() = QStringLiteral("1");
    }
    if (o.allEmpty())
        return QString();

    QStringList parts;
    switch (drv) {
    case ddFB:
        // Firebird gets only these two clauses, so a text holding nothing but other options gives
        // an empty result.
        if (!o.start().isEmpty())
            parts << u"START WITH " + o.start();
        if (!o.restart().isEmpty())
            parts << u"RESTART WITH " + o.restart();
        return parts.join(u' ');
    case ddMSSQL: {
        // SQL Server takes a pair of start and increment, each 1 if missing: "INCREMENT=5" becomes
        // "1, 5".
        const QString start = o.start().isEmpty() ? QStringLiteral("1") : o.start();
        const QString increment = o.increment().isEmpty() ? QStringLiteral("1") : o.increment();
        return start + u", " + increment;
    }
    case ddMYSQL:
        return QString();
    default:
        break;
    }

    // The general form for the remaining drivers. "INCREMENT=5" gives "INCREMENT BY 5 NOCYCLE
    // NOORDER" for Oracle and "INCREMENT BY 5 NO CYCLE" for PostgreSQL.
    if (!o.minValue().isEmpty())
        parts << u"MINVALUE " + o.minValue();
    if (!o.maxValue().isEmpty())
        parts << u"MAXVALUE " + o.maxValue();
    if (!o.increment().isEmpty())
        parts << u"INCREMENT BY " + o.increment();
    if (!o.start().isEmpty())
        parts << u"START WITH " + o.start();
    if (drv == ddPGSQL && !o.restart().isEmpty())
        parts << u"RESTART WITH " + o.restart();
    // Written even when the text does not mention cycling, so a non-empty set of options always
    // states it one way or the other.
    if (isYes(o.cycle()))
        parts << QStringLiteral("CYCLE");
    else
        parts << (drv == ddORA ? QStringLiteral("NOCYCLE") : QStringLiteral("NO CYCLE"));
    if (drv == ddORA || drv == ddDB2)
        parts << (isYes(o.order()) ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"));
    if (!o.cache().isEmpty())
        parts << u"CACHE " + o.cache();
    return parts.join(u' ');
}

// The bytes 0A FF become "0x0AFF"; the prefix is added after the change to upper case so that its
// x stays small. No bytes give an empty string and not a bare "0x", so the caller has to handle
// that case.
QString BytesToHexLiteral(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    return u"0x" + QString::fromLatin1(bytes.toHex().toUpper());
}

void InsertIntoIntArray(TIntArray &array, qsizetype index, qint32 value)
{
    // An index equal to the size is allowed and appends. Anything beyond is refused here because
    // QList::insert() requires a valid position and does not report a wrong one by an exception.
    if (index < 0 || index > array.size()) {
        throw EAssertionFailed(QStringLiteral("Index %1 out of range 0..%2 in InsertIntoIntArray")
                                   .arg(index)
                                   .arg(array.size()));
    }
    array.insert(index, value);
}

// Changes only a to z, by the fixed distance of 32 between the cases: "b" (98) becomes "B" (66).
// Other letters stay as they are and the length never changes, unlike with QString::toUpper(),
// which can turn one character into two.
QString UpperAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

} // namespace tabulix
