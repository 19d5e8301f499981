/*
 * Describes text tables for the drivers that read them, and maps driver ids, driver names, file
 * extensions and dialects onto one another. WriteTextSchemaFile takes one of two paths, a section
 * in the folder's shared Schema.ini or a .sch file of the table's own, and each path walks the
 * column definitions through its own type table. The dialect lookups need no open connection; the
 * one for BDE names hands what it cannot settle to the ADO lookup in wzADOUtils. Nothing is kept
 * between calls apart from constant tables.
 */
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QDir>
#include <QFileInfo>

namespace tabulix {

namespace {

// A driver's type word with the width that goes with it. The word points at a string literal, so a
// value can be copied and returned freely and owns nothing.
struct TypeWidth {
    const char *type;
    int width; // 0: the column's Size, 255 when that is 0
};

// Picks the Schema.ini word for a field type. The width given here counts for delimited files; a
// fixed layout takes the column's Size instead. Types not listed, such as strings, become Char
// with width 0, so a string column of Size 30 is written as "Char Width 30".
TypeWidth schemaIniType(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftWord:
    case ftShortint:
        return {"Integer", 14};
    case ftInteger:
    case ftAutoInc:
        return {"Integer", 18};
    case ftBoolean:
        return {"Bit", 1};
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return {"Float", 20};
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return {"Date", 20};
    case ftLargeint:
    case ftLongWord:
        return {"Integer", 20};
    default:
        return {"Char", 0};
    }
}

// The .sch counterpart of schemaIniType, with its own vocabulary. These widths hold for fixed and
// delimited tables alike and also add up to the field offsets, so changing one moves the columns
// after it. The word FLOAT is compared by text in WriteTextSchemaFile to choose the decimals;
// renaming it here would lose them.
TypeWidth schType(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftWord:
    case ftShortint:
        return {"NUMBER", 14};
    case ftInteger:
    case ftAutoInc:
        return {"NUMBER", 18};
    case ftBoolean:
        return {"BOOL", 1};
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return {"FLOAT", 20};
    case ftDate:
    case ftTime:
        return {"CHAR", 12};
    case ftDateTime:
    case ftTimeStamp:
        return {"CHAR", 20};
    case ftLargeint:
    case ftLongWord:
        return {"LONGINT", 20};
    default:
        return {"CHAR", 0};
    }
}

// Only an exact 0 is replaced: 30 stays 30, and a column without a size gets 255.
int sizeOr255(int size) { return size == 0 ? 255 : size; }

// The first character after leading blanks, so " ,x" gives ",". An empty or blank text gives an
// empty string, for which the caller supplies a default where the key needs one.
QString firstOf(const QString &s) { return s.trimmed().left(1); }

// The tab is accepted both as its written code and as the character itself, since callers may pass
// either form.
bool isTab(const QString &separator) { return separator == QLatin1String("#9") || separator == QLatin1String("\t"); }

// A single blank means fixed length; a blank that separates fields is
// written by its code, as a tab is.
bool isSpace(const QString &separator) { return separator == QLatin1String("#32"); }

// Column names travel as 8-bit text of the ANSI page, as the drivers read them.
QString ansiName(const QString &name) { return TEncoding::ANSI()->GetString(TEncoding::ANSI()->GetBytes(name)); }

} // namespace

// The Schema.ini branch replaces only this table's section, because the file is shared by the
// tables of the folder, and then returns; the .sch branch replaces a whole file. widths may be
// null and is appended to, not cleared, so the caller passes an empty list to get one entry per
// column.
void WriteTextSchemaFile(const QString &textFileName, const QString &separator, const QString &quoteChar,
                         const QString &decimalSymbol, const QString &thousandSymbol, bool schemaIni,
                         bool headerLine, const TEncoding *encoding, const TwzColDefs &colDefs,
                         TStrings *widths)
{
    const QFileInfo info(textFileName);
    // The code "#32" does not count as fixed: it describes fields separated by blanks and goes
    // down the delimited branch.
    const bool fixed = separator.isEmpty() || separator == QLatin1String(" ");
    // Widths are handed back for .txt tables only. For a .csv file the list stays untouched, even
    // when one is passed.
    const bool collectWidths = widths && info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;

    if (schemaIni) {
        const QString section = info.fileName();
        // The section is named after the table: such a name would open or
        // end sections of its own.
        if (section.contains(QLatin1Char(']')) || section.contains(QLatin1Char('\n')) || section.contains(QLatin1Char('\r')))
            throw EInvalidOperation(QStringLiteral("The file name \"%1\" cannot be described in Schema.ini.").arg(section));
        TIniFile ini(info.dir().filePath(QStringLiteral("Schema.ini")));
        const bool utf8 = encoding && encoding->CodePage() == 65001;
        // Names outside the ANSI page need a file that can hold them: the
        // byte-order mark tells every reader it is UTF-8.
        if (utf8)
            ini.SetEncoding(TEncoding::UTF8());
        // The old section goes first. If the table had five columns before and has three now, Col4
        // and Col5 would otherwise stay behind and describe columns that no longer exist.
        ini.EraseSection(section);
        ini.WriteString(section, QStringLiteral("ColNameHeader"), headerLine ? QStringLiteral("True") : QStringLiteral("False"));
        if (fixed) {
            ini.WriteString(section, QStringLiteral("Format"), QStringLiteral("FixedLength"));
            ini.WriteString(section, QStringLiteral("FixedFormat"), QStringLiteral("RaggedEdge"));
        } else {
            QString format;
            if (separator == QLatin1String(","))
                format = QStringLiteral("CSVDelimited");
            else if (isTab(separator))
                format = QStringLiteral("TabDelimited");
            else
                format = QStringLiteral("Delimited(") + (isSpace(separator) ? QStringLiteral(" ") : separator) +
                         QLatin1Char(')');
            ini.WriteString(section, QStringLiteral("Format"), format);
            ini.WriteString(section, QStringLiteral("CurrencyThousandSymbol"), firstOf(thousandSymbol));
            // The decimal symbol must not be empty, so "." stands in for it; the thousand symbol
            // above may be written empty.
            const QString dec = firstOf(decimalSymbol).isEmpty() ? QStringLiteral(".") : firstOf(decimalSymbol);
            ini.WriteString(section, QStringLiteral("CurrencyDecimalSymbol"), dec);
            ini.WriteString(section, QStringLiteral("DecimalSymbol"), dec);
            // An empty or blank quote character means that values are not quoted, and the key is
            // then left out altogether.
            if (!quoteChar.isEmpty() && quoteChar != QLatin1String(" "))
                ini.WriteString(section, QStringLiteral("TextDelimiter"), quoteChar);
        }
        ini.WriteString(section, QStringLiteral("MaxScanRows"), QStringLiteral("25"));
        // Code pages 1200 and 1201 are UTF-16 in its two byte orders. They change the character
        // set entry only; column names are still passed through the ANSI page unless the encoding
        // is UTF-8.
        const bool utf16 = encoding && (encoding->CodePage() == 1200 || encoding->CodePage() == 1201);
        // A UTF-8 file is read as UTF-8 and keeps its column names whole.
        ini.WriteString(section, QStringLiteral("CharacterSet"),
                        utf16 ? QStringLiteral("Unicode") : utf8 ? QStringLiteral("65001") : QStringLiteral("ANSI"));
        for (int i = 0; i < colDefs.Count(); ++i) {
            const TwzColDef *c = colDefs.Items(i);
            const TypeWidth tw = schemaIniType(c->DataType());
            const QString name = utf8 ? c->Name() : ansiName(c->Name());
            int width;
            // A fixed layout must match the real column positions, so a typed column uses its own
            // Size: an ftInteger column of Size 10 is written with 10 here and with 18 in a
            // delimited file.
            if (fixed)
                width = tw.width == 0 ? sizeOr255(c->Size()) : c->Size();
            else
                width = tw.width == 0 ? sizeOr255(c->Size()) : tw.width;
            // The header line is data of the same column, so the column must be at least as wide
            // as its name: a Char column of Size 5 named "CustomerNumber" gets width 14.
            if (headerLine && width < name.size())
                width = int(name.size());
            // A blank ends the name in a Col entry, so a name with a blank is quoted: "Order Date"
            // stays one word in front of its type.
            const QString shown = name.contains(QLatin1Char(' ')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
            ini.WriteString(section, QStringLiteral("Col%1").arg(i + 1),
                            shown + QLatin1Char(' ') + QLatin1String(tw.type) + QStringLiteral(" Width ") + QString::number(width));
            // Taken after the widening for the header, so the caller gets the same number that the
            // Col entry holds.
            if (collectWidths)
                widths->Add(QString::number(width));
        }
        ini.UpdateFile();
        return;
    }

    // The section is the file name without its last extension, so "orders.v2.csv" gives
    // [orders.v2]. The headerLine flag, the encoding and the decimal and thousand symbols have no
    // effect in this branch.
    QString text = QLatin1Char('[') + info.completeBaseName() + QStringLiteral("]\r\n");
    text += QStringLiteral("CHARSET = ASCII\r\n");
    if (fixed) {
        text += QStringLiteral("FILETYPE = FIXED\r\n");
    } else {
        text += QStringLiteral("FILETYPE = VARYING\r\n");
        text += QStringLiteral("QuoteChar =") + quoteChar + QStringLiteral("\r\n");
        text += QStringLiteral("SEPARATOR =") + separator + QStringLiteral("\r\n");
    }
    // Start position of the next field, the sum of the widths before it. For a Size 10 string, an
    // ftSmallint and an ftDate the offsets are 0, 10 and 24.
    int offset = 0;
    for (int i = 0; i < colDefs.Count(); ++i) {
        const TwzColDef *c = colDefs.Items(i);
        const TypeWidth tw = schType(c->DataType());
        const int width = tw.width == 0 ? sizeOr255(c->Size()) : tw.width;
        // The type word is a char pointer, so its text has to be compared, not its address. A
        // float column "Price" after a 10 wide string gives "Field2 = Price,FLOAT,20,2,10".
        const int decimals = qstrcmp(tw.type, "FLOAT") == 0 ? 2 : 0;
        text += QStringLiteral("Field%1 = %2,%3,%4,%5,%6\r\n")
                    .arg(i + 1)
                    .arg(ansiName(c->Name()), QLatin1String(tw.type))
                    .arg(width)
                    .arg(decimals)
                    .arg(offset);
        offset += width;
        if (collectWidths)
            widths->Add(QString::number(width));
    }
    // The text is complete before anything is written, so an error while the columns are walked
    // leaves an existing .sch file as it was.
    writeFileAtomically(info.dir().filePath(info.completeBaseName() + QStringLiteral(".sch")),
                        TEncoding::ANSI()->GetBytes(text));
}

// The ids are matched exactly, letter case included: "PG" gives ddPGSQL, while "pg" or an empty id
// gives ddUnknown.
TDBDrv GetDbDriverFromFDDriverID(const QString &driverId)
{
    static const struct {
        const char *id;
        TDBDrv drv;
    } ids[] = {{"MSAcc", ddACCESS}, {"IB", ddIB},       {"FB", ddFB},         {"PG", ddPGSQL},
               {"Ora", ddORA},      {"MSSQL", ddMSSQL}, {"MySQL", ddMYSQL},   {"Infx", ddINFORMIX},
               {"DB2", ddDB2},      {"SQLite", ddSQLite}, {"ASA", ddSQLAnywhere}, {"ADS", ddAdvantageDB}};
    for (const auto &e : ids)
        if (driverId == QLatin1String(e.id))
            return e.drv;
    return ddUnknown;
}

// Tries the alias, then the extension, then the driver name, and last the ADO lookup. Without a
// bar the same text serves as name and extension, so "orders.dbf" is found by its ending and
// "oracle" by its name.
TDBDrv GetDbDriverFromBDEDriver(const QString &nameOrExt)
{
    const qsizetype bar = nameOrExt.indexOf(QLatin1Char('|'));
    QString name = (bar < 0 ? nameOrExt : nameOrExt.left(bar)).toLower();
    const QString ext = (bar < 0 ? nameOrExt : nameOrExt.mid(bar + 1)).toLower();
    bool aliasNotStandard = false;
    // An alias is replaced by the name of its driver. When that is a server driver it outranks the
    // extension: an Oracle alias with "|.dbf" gives ddORA. A "standard" alias stands for file
    // tables, so there the extension decides.
    if (!name.isEmpty() && IsBdeAlias(name)) {
        name = GetDbAliasDriverName(name).toLower();
        aliasNotStandard = name != QLatin1String("standard");
    }
    if (!aliasNotStandard && !ext.isEmpty()) {
        if (ext.endsWith(QLatin1String(".dbf")))
            return ddDBASE;
        if (ext.endsWith(QLatin1String(".db")))
            return ddPDOX;
        // Text files give ddASCII here, whereas GetDbDriverFromProvider gives ddTXT for text
        // drivers. Code that compares dialects has to expect both.
        if (ext.endsWith(QLatin1String(".txt")) || ext.endsWith(QLatin1String(".csv")))
            return ddASCII;
    }
    static const struct {
        const char *name;
        TDBDrv drv;
    } names[] = {{"db2", ddDB2},     {"informix", ddINFORMIX}, {"intrbase", ddIB},  {"firebird", ddFB},
                 {"msaccess", ddACCESS}, {"mssql", ddMSSQL},  {"oracle", ddORA},   {"sybase", ddSYBASE}};
    for (const auto &e : names)
        if (name == QLatin1String(e.name))
            return e.drv;
    // With no connection only the name is examined. A name nobody knows comes back as ddBdeStd,
    // not as the ddUnknown of GetDbDriverFromFDDriverID.
    return GetDbDriverFromADOConnection(nullptr, name);
}

// Replaces the contents of list with the type names of the dialect. The engine matters for dBASE
// and Paradox only, where ADO takes other names than the remaining engines.
void GetFieldTypeNames(TDbEngine engine, TDBDrv drv, TStrings &list)
{
    static const QStringList ib = {"BLOB SUB_TYPE 0", "BLOB SUB_TYPE 1", "CHAR(n)", "DATE", "DECIMAL(n1, n2)",
                                   "DOUBLE PRECISION", "FLOAT", "INTEGER", "NCHAR(n)", "NUMERIC(n1, n2)",
                                   "SMALLINT", "TIME", "TIMESTAMP", "VARCHAR(n)"};
    QStringList names;
    switch (drv) {
    case ddDBASE:
        names = engine != grwADO
            ? QStringList{"BOOLEAN", "BLOB(1, n)", "CHARACTER(n)", "DATE", "INTEGER", "NUMERIC(n1, n2)", "SMALLINT"}
            : QStringList{"CHAR(n)", "DATE", "FLOAT", "INTEGER", "LOGICAL", "MEMO", "SMALLINT"};
        break;
    case ddPDOX:
        names = engine != grwADO
            ? QStringList{"AUTOINC", "BOOLEAN", "BLOB(1, n)", "BYTES(n)", "CHARACTER(n)", "DATE", "DECIMAL(n1, n2)",
                          "INTEGER", "MONEY", "NUMERIC(n1, n2)", "SMALLINT", "TIME", "TIMESTAMP"}
            : QStringList{"DATE", "CHAR(n)", "FLOAT", "INTEGER", "SMALLINT"};
        break;
    case ddACCESS:
        names = {"BINARY", "COUNTER", "DATETIME", "DECIMAL", "FLOAT", "IMAGE", "INTEGER", "MEMO", "MONEY", "NUMBER",
                 "TEXT(n)", "YESNO"};
        break;
    case ddIB:
        names = ib;
        break;
    case ddFB:
        names = ib;
        // Works on a copy, so the shared InterBase list stays as it is. Index 2 puts BIGINT behind
        // the two BLOB entries and in front of CHAR.
        names.insert(2, QStringLiteral("BIGINT"));
        break;
    case ddPGSQL:
        names = {"BIGINT", "BIGSERIAL", "BOOLEAN", "BOX", "BYTEA", "CHAR(n)", "CIDR", "CIRCLE", "DATE",
                 "DOUBLE PRECISION", "INET", "INTEGER", "INTERVAL(n)", "JSON", "JSONB", "LINE", "LSEG", "MACADDR",
                 "MONEY", "NUMERIC(n1, n2)", "PATH", "POINT", "POLYGON", "REAL", "REFCURSOR", "SERIAL", "SMALLINT",
                 "SMALLSERIAL", "TIME(n)", "TIMETZ(n)", "TIMESTAMP(n)", "TIMESTAMPTZ(n)", "TSQUERY", "TSVECTOR",
                 "TEXT", "UUID", "VARCHAR(n)", "XML"};
        break;
    case ddRedshift:
        names = {"BIGINT", "BOOLEAN", "CHAR(n)", "DATE", "DOUBLE PRECISION", "GEOMETRY", "GEOGRAPHY", "HLLSKETCH",
                 "INTEGER", "INTERVAL(n)", "NUMERIC(n1, n2)", "REAL", "SMALLINT", "SUPER", "TIME(n)", "TIMETZ(n)",
                 "TIMESTAMP(n)", "TIMESTAMPTZ(n)", "TEXT", "VARBYTE(n)", "VARCHAR(n)"};
        break;
    case ddORA:
        names = {"BFILE", "BINARY_DOUBLE", "BINARY_FLOAT", "BLOB", "CHAR(n)", "CLOB", "DATE", "FLOAT(n)", "INTEGER",
                 "INTERVAL DAY TO SECOND", "INTERVAL YEAR TO MONTH", "LONG", "LONG RAW", "NCHAR(n)", "NCLOB",
                 "NUMBER(n1, n2)", "NVARCHAR2(n)", "RAW(n)", "SMALLINT", "TIMESTAMP(n)", "TIMESTAMP WITH TIME ZONE",
                 "TIMESTAMP WITH LOCAL TIME ZONE", "VARCHAR2(n)", "XMLTYPE"};
        break;
    case ddMSSQL:
        names = {"BIGINT", "BIT", "BINARY(n)", "CHAR(n)", "DATETIME", "DECIMAL(n1, n2)", "FLOAT", "IMAGE", "INTEGER",
                 "MONEY", "NCHAR(n)", "NVARCHAR(n)", "SMALLINT", "TINYINT", "VARCHAR(n)", "VARBINARY(n)"};
        break;
    case ddMYSQL:
        names = {"BIGINT(n)", "BINARY(n)", "BIT(n)", "BLOB(n)", "BOOL", "CHAR(n)", "DATE", "DATETIME(n)",
                 "DECIMAL(n1, n2)", "DOUBLE(n1, n2)", "FLOAT(n1, n2)", "INTEGER(n)", "LONGBLOB", "LONGTEXT",
                 "MEDIUMBLOB", "MEDIUMINT(n)", "MEDIUMTEXT", "NUMERIC(n1, n2)", "SMALLINT(n)", "TEXT", "TIME(n)",
                 "TIMESTAMP", "TINYBLOB", "TINYINT(n)", "TINYTEXT", "VARBINARY(n)", "VARCHAR(n)", "YEAR"};
        break;
    case ddSYBASE:
        names = {"BIGINT", "CHAR(n)", "DATETIME", "DECIMAL(n1, n2)", "FLOAT(n)", "INTEGER", "IMAGE",
                 "NUMERIC(n1, n2)", "REAL", "SMALLINT", "TEXT", "UNICHAR(n)", "UNIVARCHAR(n)", "VARCHAR(n)"};
        break;
    case ddINFORMIX:
        names = {"BIGINT", "BLOB", "BOOLEAN", "BYTE", "CHAR(n)", "DATE", "DATETIME", "DECIMAL(n1, n2)", "FLOAT(n)",
                 "INTEGER", "MONEY(n)", "NCHAR(n)", "NUMERIC(n1, n2)", "NVARCHAR(n)", "SERIAL", "SMALLFLOAT",
                 "SMALLINT", "TEXT", "VARCHAR(n)"};
        break;
    case ddDB2:
        names = {"BLOB", "BIGINT", "CHAR(n)", "CLOB", "DATE", "DECIMAL(n1, n2)", "DOUBLE PRECISION", "FLOAT",
                 "GRAPHIC(n)", "INTEGER", "NUMERIC(n1, n2)", "LONG VARCHAR", "LONG VARGRAPHIC", "SMALLINT", "TIME",
                 "TIMESTAMP", "VARCHAR(n)", "VARGRAPHIC(n)"};
        break;
    case ddSQLite:
        names = {"BIGINT", "BLOB", "CHAR(n)", "CLOB", "DATE", "DATETIME", "FLOAT", "INTEGER", "NCHAR(n)", "NCLOB",
                 "NMEMO", "NTEXT", "NVARCHAR(n)", "NVARCHAR2(n)", "SMALLINT", "TEXT", "VARCHAR(n)", "WTEXT"};
        break;
    default:
        // Dialects without a list of their own, ddUnknown among them, get this small common set.
        names = {"CHAR(n)", "DATE", "FLOAT", "INTEGER", "MEMO"};
        if (drv == ddLotus)
            names << QStringLiteral("YESNO");
        break;
    }
    list.Clear();
    for (const QString &n : names) {
        // The parameter part is cut off: "DECIMAL(n1, n2)" is listed as "DECIMAL", while "BLOB
        // SUB_TYPE 1" has no parenthesis and stays whole.
        const qsizetype paren = n.indexOf(QLatin1Char('('));
        list.Add(paren < 0 ? n : n.left(paren));
    }
}

} // namespace tabulix
