#include "wzcommon/dialects/wzColumnTypeSQL.h"

#include "platform/data/DbError.h"
#include "platform/data/FieldTypeInfo.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_IB.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QSet>

#include <algorithm>

namespace tabulix {

QString QuoteDefaultValue(const QString &Value, TFieldType FieldType, const QString &SQLType, TDBDrv Drv)
{
    // Only a well-formed literal counts as quoted: 'a'b' would close early.
    if (Value.isEmpty() || IsQuotedIdentifier(Value, 2))
        return Value;
    const QString upperType = SQLType.toUpper();
    const bool textual = IsTextDataType(FieldType) || upperType.contains(QLatin1String("CHAR"))
                         || (Drv == ddMYSQL && upperType.contains(QLatin1String("ENUM")));
    if (!textual && (FieldType != ftUnknown || IsNumberText(Value, true)))
        return Value;
    // MySQL reads a backslash in a literal as an escape.
    QString inner = Value;
    if (Drv == ddMYSQL || Drv == ddMariaDB)
        inner.replace(u'\\', QStringLiteral("\\\\"));
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

bool SQLTypeTakesSize(TDBDrv Drv, const QString &TypeName)
{
    static const QSet<QString> noSize = {
        QStringLiteral("box"),     QStringLiteral("bfile"),    QStringLiteral("bytea"),   QStringLiteral("json"),
        QStringLiteral("xml"),     QStringLiteral("xmltype"),  QStringLiteral("counter"), QStringLiteral("int"),
        QStringLiteral("integer"), QStringLiteral("smallint"), QStringLiteral("bigint"),  QStringLiteral("tinyint"),
        QStringLiteral("cidr"),    QStringLiteral("circle"),   QStringLiteral("date"),    QStringLiteral("inet"),
        QStringLiteral("line"),    QStringLiteral("lseg"),     QStringLiteral("macaddr"), QStringLiteral("money"),
        QStringLiteral("path"),    QStringLiteral("point"),    QStringLiteral("polygon"), QStringLiteral("real"),
        QStringLiteral("uuid"),    QStringLiteral("tsquery"),  QStringLiteral("tsvector")};
    const QString name = TypeName.trimmed().toLower();
    if (Drv == ddMYSQL && name == QLatin1String("tinyint"))
        return true;
    if (name.contains(QLatin1String("bool")) || name.contains(QLatin1String("serial")))
        return false;
    if (noSize.contains(name))
        return false;
    if (Drv == ddPGSQL && name == QLatin1String("text"))
        return false;
    if (Drv == ddMYSQL) {
        if (name.indexOf(QLatin1String("blob")) > 0)
            return false;
        if (name == QLatin1String("tinytext") || name == QLatin1String("mediumtext")
            || name == QLatin1String("longtext"))
            return false;
    }
    return true;
}

} // namespace tabulix

// --- column type text ------------------------------------------------------------

namespace tabulix {

namespace {

// Sets of field types and of dialects as bit masks, so that the rules below
// stay plain constant data.
static_assert(FieldTypeCount <= 64 && DBDrvCount <= 64);

using TypeSet = quint64;
using DrvSet = quint64;

constexpr TypeSet types(std::initializer_list<TFieldType> list)
{
    TypeSet set = 0;
    for (TFieldType t : list)
        set |= TypeSet(1) << t;
    return set;
}

constexpr DrvSet drvs(std::initializer_list<TDBDrv> list)
{
    DrvSet set = 0;
    for (TDBDrv d : list)
        set |= DrvSet(1) << d;
    return set;
}

constexpr DrvSet anyTarget = 0;

bool contains(TypeSet set, TFieldType t)
{
    return t >= 0 && t < FieldTypeCount && (set & types({t}));
}

bool contains(DrvSet set, TDBDrv d)
{
    return d >= 0 && d < DBDrvCount && (set & drvs({d}));
}

// Targets that hold tables in files, read through a file driver.
constexpr DrvSet fileTargets = drvs({ddDBASE, ddPDOX, ddTXT, ddHTML, ddACCESS, ddLotus, ddExcel, ddOds, ddXML, ddCSV});
// The same without Access and Paradox: they keep bytes as text.
constexpr DrvSet textFileTargets = drvs({ddDBASE, ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV});
constexpr DrvSet ibFamily = drvs({ddIB, ddFB});
constexpr DrvSet pgFamily = drvs({ddPGSQL, ddRedshift});

constexpr TypeSet stringTypes = types({ftString, ftWideString});
constexpr TypeSet fixedCharTypes = types({ftFixedChar, ftFixedWideChar});
constexpr TypeSet characterTypes = stringTypes | fixedCharTypes;
constexpr TypeSet floatTypes = types({ftFloat, ftBCD, ftFMTBcd, ftExtended, ftSingle});
constexpr TypeSet bcdTypes = types({ftBCD, ftFMTBcd});
constexpr TypeSet binaryFloatTypes = types({ftFloat, ftExtended, ftSingle});
constexpr TypeSet blobTypes = types({ftBlob, ftGraphic, ftTypedBinary, ftDataSet});
constexpr TypeSet memoTypes = types({ftMemo, ftOraClob, ftWideMemo});

// When a rule applies, besides its field types and targets. p and s are the
// column's size and scale as they stand when the type is chosen.
enum class When {
    Always,
    Sized,         // p > 0
    Unsized,       // p < 1
    SizedUnscaled, // p > 0, s < 0
    SizedScaled,   // p > 0, s >= 0
    Scaled,        // s >= 0
    Max,           // p == -1: the largest the server keeps
    Over254,
    Over255,
    Under256,
    Over2000,
    Over4000,
    Over8000,
    Over16383,
    OverFBVarChar,   // more characters than a Firebird VARCHAR's 32765 bytes keep
    OverFBChar,      // more characters than a Firebird CHAR's 32767 bytes keep
    DoublePrecision, // the source type is DOUBLE PRECISION
    Serial,          // the source type is a PostgreSQL serial
    MySQLText,       // the source type is TINYTEXT, TEXT or LONGTEXT
    BinaryFloat,     // p > 0, s < 0: a binary float with its precision, not a decimal
    OracleFloat,     // an Oracle FLOAT(p) read from Oracle
    Unscaled,        // s < 0
    WholeOver18,     // p > 18, s == 0: more digits than a 64-bit DECIMAL keeps
    Whole,           // p > 0, s == 0
};

// How the type text takes its size.
enum class Shape {
    Plain,            // name
    Length,           // name(p)
    Fixed,            // name(a), or name(a, b) with b >= 0
    LengthAndScale,   // name(p, s)
    LengthAndSubtype, // name(p, a): the local SQL's blob kinds
    Decimal,          // name(p, s), or name(p) without a scale
    Literal,          // name as it stands, recorded with size a and scale b
    Character,        // the character rule of the file tables
    UpperSQLType,     // the source type in capitals
};

struct TypeRule {
    TypeSet fieldTypes;
    DrvSet targets; // anyTarget: every target no earlier rule took
    When when;
    Shape shape;
    const char *name = "";
    int a = -1;
    int b = -1;
};

using enum When;
using enum Shape;

// The type of a column per field type and target: the first rule that
// matches wins, so the rules of one field type run from the particular to
// the general and end with one for any target.
const TypeRule columnTypeRules[] = {
    // Strings; a zero length counts as ten.
    {stringTypes, fileTargets, Always, Character},
    // Firebird counts a column's length in bytes of its character set.
    {stringTypes, ibFamily, OverFBVarChar, Plain, "BLOB SUB_TYPE 1"},
    {stringTypes, ibFamily, Always, Length, "VARCHAR"},
    {stringTypes, pgFamily, Sized, Length, "VARCHAR"},
    {stringTypes, pgFamily, Always, Plain, "TEXT"},
    {stringTypes, drvs({ddORA}), Over4000, Literal, "CLOB", 0},
    {stringTypes, drvs({ddORA}), Always, Length, "VARCHAR2"},
    {types({ftWideString}), drvs({ddMSSQL}), Max, Plain, "NVARCHAR(max)"},
    {types({ftWideString}), drvs({ddMSSQL}), Over4000, Plain, "NVARCHAR(max)"},
    {types({ftWideString}), drvs({ddMSSQL}), Always, Length, "NVARCHAR"},
    {types({ftString}), drvs({ddMSSQL}), Max, Plain, "VARCHAR(max)"},
    {types({ftString}), drvs({ddMSSQL}), Over8000, Plain, "VARCHAR(max)"},
    {types({ftWideString}), drvs({ddSYBASE, ddSQLite}), Always, Length, "NVARCHAR"},
    {types({ftString}), drvs({ddSYBASE}), Always, Length, "NVARCHAR"},
    {stringTypes, drvs({ddVFoxPro}), Always, Length, "CHAR"},
    // A MySQL or MariaDB column of four-byte characters holds 16383 of them.
    {stringTypes, drvs({ddMYSQL, ddMariaDB}), Over16383, Plain, "MEDIUMTEXT"},
    {stringTypes, anyTarget, Always, Length, "VARCHAR"},

    // Fixed-length characters; a zero length counts as ten except for file
    // tables and SQLite.
    {fixedCharTypes, fileTargets, Always, Character},
    {types({ftFixedWideChar}), drvs({ddSQLite}), Sized, Length, "NCHAR"},
    {types({ftFixedWideChar}), drvs({ddSQLite}), Always, Plain, "NCHAR"},
    // Oracle's CHAR holds at most 2000 bytes, its VARCHAR2 4000.
    {fixedCharTypes, drvs({ddORA}), Over4000, Plain, "CLOB"},
    {fixedCharTypes, drvs({ddORA}), Over2000, Length, "VARCHAR2"},
    // CHAR holds at most 255 characters in MySQL and MariaDB, 8000 bytes in
    // SQL Server and 32767 bytes in Firebird: longer ones get a long text.
    {fixedCharTypes, drvs({ddMYSQL, ddMariaDB}), Over16383, Plain, "MEDIUMTEXT"},
    {fixedCharTypes, drvs({ddMYSQL, ddMariaDB}), Over255, Length, "VARCHAR"},
    {types({ftFixedWideChar}), drvs({ddMSSQL}), Over4000, Plain, "NVARCHAR(max)"},
    // SQL Server's CHAR holds the characters of one code page only.
    {types({ftFixedWideChar}), drvs({ddMSSQL}), Sized, Length, "NCHAR"},
    {types({ftFixedWideChar}), drvs({ddMSSQL}), Always, Plain, "NCHAR"},
    {fixedCharTypes, drvs({ddMSSQL}), Over8000, Plain, "VARCHAR(max)"},
    {fixedCharTypes, ibFamily, OverFBChar, Plain, "BLOB SUB_TYPE 1"},
    {fixedCharTypes, anyTarget, Sized, Length, "CHAR"},
    {fixedCharTypes, anyTarget, Always, Plain, "CHAR"},

    // Integers.
    {types({ftSmallint, ftShortint}), drvs({ddVFoxPro}), Always, Plain, "INTEGER"},
    {types({ftSmallint, ftShortint}), anyTarget, Always, Plain, "SMALLINT"},
    {types({ftInteger, ftLongWord}), anyTarget, Always, Plain, "INTEGER"},
    {types({ftWord, ftByte}), drvs({ddMSSQL, ddSYBASE}), Always, Plain, "TINYINT"},
    {types({ftWord, ftByte}), drvs({ddVFoxPro}), Always, Plain, "INTEGER"},
    {types({ftWord, ftByte}), anyTarget, Always, Plain, "SMALLINT"},
    {types({ftLargeint}), drvs({ddFB, ddPGSQL, ddRedshift, ddMSSQL, ddMYSQL, ddMariaDB, ddSYBASE, ddSQLite}), Always,
     Plain, "BIGINT"},
    {types({ftLargeint}), drvs({ddDB2}), Always, Fixed, "DECIMAL", 19, 0},
    {types({ftLargeint}), anyTarget, Always, Plain, "INTEGER"},
    {types({ftAutoInc}), drvs({ddACCESS}), Always, Plain, "COUNTER"},
    // Firebird's FLOAT is single precision: counters past 2^24 would lose
    // their last digits, so they get whole numbers there.
    {types({ftAutoInc}), drvs({ddIB, ddFB}), Always, Plain, "INTEGER"},
    {types({ftAutoInc}), drvs({ddORA, ddSYBASE}), Always, Plain, "FLOAT"},
    {types({ftAutoInc}), drvs({ddPGSQL}), Serial, UpperSQLType},
    {types({ftAutoInc}), anyTarget, Always, Plain, "INTEGER"},

    // Booleans.
    {types({ftBoolean}), drvs({ddTXT, ddCSV}), Always, Fixed, "TEXT", 1},
    // Firebird 3, whose identity columns the scripts write, has a BOOLEAN
    // that takes the TRUE and FALSE the data scripts write.
    {types({ftBoolean}), drvs({ddFB}), Always, Plain, "BOOLEAN"},
    {types({ftBoolean}), drvs({ddIB}), Always, Fixed, "VARCHAR", 1},
    {types({ftBoolean}), drvs({ddORA}), Always, Fixed, "VARCHAR2", 1},
    {types({ftBoolean}), pgFamily | drvs({ddSQLite}), Always, Plain, "BOOLEAN"},
    {types({ftBoolean}), drvs({ddMSSQL, ddSYBASE}), Always, Plain, "BIT"},
    // MariaDB has no LOGICAL type.
    {types({ftBoolean}), drvs({ddMYSQL, ddMariaDB}), Always, Literal, "TINYINT(1)"},
    {types({ftBoolean}), drvs({ddINFORMIX}), Always, Plain, "INTEGER"},
    {types({ftBoolean}), drvs({ddDB2}), Always, Plain, "SMALLINT"},
    {types({ftBoolean}), anyTarget, Always, Plain, "LOGICAL"},

    // Floating point and decimals.
    {floatTypes, ibFamily, DoublePrecision, Plain, "DOUBLE PRECISION"},
    // Oracle's NUMBER and FLOAT end near 1E126: a double keeps its range
    // only in a BINARY_DOUBLE.
    {binaryFloatTypes, drvs({ddORA}), OracleFloat, Length, "FLOAT"},
    {types({ftSingle}), drvs({ddORA}), Unscaled, Plain, "BINARY_FLOAT"},
    {binaryFloatTypes, drvs({ddORA}), Unscaled, Plain, "BINARY_DOUBLE"},
    // A float with a precision and no scale counts its precision in bits
    // (FLOAT(53), Oracle's FLOAT(126)): a double everywhere, never a decimal
    // of p digits, which would drop fractions.
    {binaryFloatTypes, pgFamily, BinaryFloat, Plain, "DOUBLE PRECISION"},
    {binaryFloatTypes, drvs({ddMariaDB}), BinaryFloat, Plain, "DOUBLE"},
    {binaryFloatTypes, drvs({ddIB, ddFB, ddMSSQL, ddMYSQL, ddINFORMIX, ddDB2}), BinaryFloat, Length, "FLOAT"},
    // Whole numbers of more digits than a Firebird DECIMAL keeps (Oracle's
    // NUMBER(19), INTEGER), of every numeric kind alike: a 64-bit integer,
    // which refuses what it cannot hold rather than rounding it. InterBase
    // has no BIGINT: there they are refused.
    {floatTypes, drvs({ddFB}), WholeOver18, Plain, "BIGINT"},
    {floatTypes, drvs({ddORA}), Unsized, Plain, "NUMBER"},
    {floatTypes, drvs({ddORA}), Always, Decimal, "NUMBER"},
    // An unbounded decimal: PostgreSQL's NUMERIC keeps it as it is; a bare
    // DECIMAL elsewhere keeps no fraction and Firebird's FLOAT has single
    // precision, so those get a double.
    {bcdTypes, drvs({ddPGSQL}), Unsized, Plain, "NUMERIC"},
    {bcdTypes, ibFamily, Unsized, Plain, "DOUBLE PRECISION"},
    {floatTypes, pgFamily, Unsized, Plain, "DOUBLE PRECISION"},
    {floatTypes, pgFamily, Always, Decimal, "NUMERIC"},
    // MySQL's FLOAT has single precision: a double needs DOUBLE.
    {floatTypes, drvs({ddMYSQL}), Unsized, Plain, "DOUBLE"},
    // So is Firebird's and InterBase's: a double of unknown size keeps its
    // digits only in a DOUBLE PRECISION.
    {types({ftFloat, ftExtended}), ibFamily, Unsized, Plain, "DOUBLE PRECISION"},
    {floatTypes, drvs({ddIB, ddFB, ddMSSQL, ddMYSQL, ddINFORMIX, ddDB2}), SizedUnscaled, Length, "FLOAT"},
    {floatTypes, drvs({ddIB, ddFB, ddMSSQL, ddMYSQL, ddINFORMIX, ddDB2}), SizedScaled, LengthAndScale, "DECIMAL"},
    // MariaDB's FLOAT(p) is single precision up to p = 24 and refused past
    // 53, so a real without a scale is a DOUBLE there.
    {floatTypes, drvs({ddMariaDB}), SizedScaled, LengthAndScale, "DECIMAL"},
    {floatTypes, drvs({ddMariaDB}), Always, Plain, "DOUBLE"},
    {types({ftExtended}), drvs({ddACCESS}), Always, Plain, "NUMBER"},
    // SQLite's FLOAT keeps every value as a double: whole numbers of more
    // than 15 digits would lose their last ones. A DECIMAL keeps integers.
    {binaryFloatTypes, drvs({ddSQLite}), Whole, LengthAndScale, "DECIMAL"},
    {floatTypes, anyTarget, Always, Plain, "FLOAT"},
    // Four decimals, as a currency value holds them; no scale would drop the cents.
    {types({ftCurrency}), ibFamily, Always, Fixed, "NUMERIC", 18, 4},
    {types({ftCurrency}), drvs({ddRedshift, ddMYSQL, ddMariaDB, ddDB2}), Always, Fixed, "DECIMAL", 19, 4},
    {types({ftCurrency}), drvs({ddORA, ddVFoxPro}), Always, Plain, "FLOAT"},
    {types({ftCurrency}), drvs({ddINFORMIX}), Unsized, Fixed, "MONEY", 19, 4},
    {types({ftCurrency}), drvs({ddINFORMIX}), Always, Decimal, "MONEY"},
    {types({ftCurrency}), anyTarget, Always, Plain, "MONEY"},

    // Dates and times.
    {types({ftDate}), drvs({ddMSSQL, ddSYBASE}), Always, Plain, "DATETIME"},
    {types({ftDate}), anyTarget, Always, Plain, "DATE"},
    {types({ftTime}), drvs({ddDBASE}), Always, Fixed, "TEXT", 12},
    {types({ftTime}), drvs({ddORA}), Always, Plain, "DATE"},
    {types({ftTime}), drvs({ddVFoxPro}), Always, Plain, "DATETIME"},
    // MariaDB and MySQL keep milliseconds only in a column that asks for them.
    {types({ftTime}), drvs({ddMYSQL, ddMariaDB}), Always, Literal, "TIME(3)"},
    {types({ftTime}), anyTarget, Always, Plain, "TIME"},
    {types({ftDateTime}), drvs({ddDBASE, ddORA}), Always, Plain, "DATE"},
    // DB2 has no DATETIME: its TIMESTAMP holds date and time.
    {types({ftDateTime}), drvs({ddMSSQL, ddSYBASE, ddSQLite, ddVFoxPro}), Always, Plain, "DATETIME"},
    // MariaDB's and MySQL's TIMESTAMP holds 1970 to 2038 only.
    {types({ftDateTime}), drvs({ddMYSQL, ddMariaDB}), Always, Literal, "DATETIME(3)"},
    {types({ftDateTime}), anyTarget, Always, Plain, "TIMESTAMP"},
    {types({ftTimeStamp}), drvs({ddDBASE}), Always, Plain, "DATE"},
    {types({ftTimeStamp}), drvs({ddMSSQL, ddSYBASE, ddSQLite, ddVFoxPro}), Always, Plain, "DATETIME"},
    // MySQL's TIMESTAMP holds 1970 to 2038 only, and no milliseconds.
    {types({ftTimeStamp}), drvs({ddMYSQL, ddMariaDB}), Always, Literal, "DATETIME(3)"},
    {types({ftTimeStamp}), anyTarget, Always, Plain, "TIMESTAMP"},

    // Bytes.
    {types({ftBytes}), textFileTargets, Always, Length, "VARCHAR"},
    {types({ftBytes}), drvs({ddACCESS}), Over254, Fixed, "BINARY", 255},
    {types({ftBytes}), drvs({ddACCESS}), Always, Length, "BINARY"},
    {types({ftBytes}), drvs({ddIB, ddFB, ddVFoxPro, ddORA}), Always, Plain, "BLOB"},
    {types({ftBytes}), pgFamily, Always, Plain, "BYTEA"},
    {types({ftBytes}), drvs({ddMSSQL, ddMYSQL, ddMariaDB, ddSYBASE}), Always, Length, "BINARY"},
    {types({ftBytes}), anyTarget, Always, Length, "BYTES"},
    {types({ftVarBytes}), textFileTargets, Always, Length, "VARCHAR"},
    {types({ftVarBytes}), drvs({ddIB, ddFB, ddVFoxPro}), Always, Plain, "BLOB"},
    {types({ftVarBytes}), pgFamily, Always, Plain, "BYTEA"},
    // RAW holds at most 2000 bytes.
    {types({ftVarBytes}), drvs({ddORA}), Over2000, Plain, "BLOB"},
    {types({ftVarBytes}), drvs({ddORA}), Always, Length, "RAW"},
    // A TINYBLOB keeps 255 bytes only.
    {types({ftVarBytes}), drvs({ddMYSQL}), Sized, Length, "VARBINARY"},
    {types({ftVarBytes}), drvs({ddMYSQL}), Always, Plain, "TINYBLOB"},
    {types({ftVarBytes}), drvs({ddMSSQL}), Over8000, Plain, "VARBINARY(max)"},
    {types({ftVarBytes}), anyTarget, Always, Length, "VARBINARY"},

    // Large objects.
    {blobTypes, drvs({ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV, ddVFoxPro}), Always, Fixed, "TEXT", 255},
    {blobTypes, drvs({ddACCESS, ddMSSQL, ddSYBASE}), Always, Plain, "IMAGE"},
    {blobTypes, ibFamily, Always, Plain, "BLOB SUB_TYPE 0"},
    {blobTypes, pgFamily, Always, Plain, "BYTEA"},
    // MySQL's and MariaDB's BLOB holds 64 KB.
    {blobTypes, drvs({ddMYSQL, ddMariaDB}), Always, Plain, "LONGBLOB"},
    {blobTypes, anyTarget, Always, Plain, "BLOB"},
    // Oracle's own blobs: each server's large binary type, never a text.
    {types({ftOraBlob}), pgFamily, Always, Plain, "BYTEA"},
    {types({ftOraBlob}), drvs({ddORA, ddSQLite, ddDB2}), Always, Plain, "BLOB"},
    {types({ftOraBlob}), ibFamily, Always, Plain, "BLOB SUB_TYPE 0"},
    {types({ftOraBlob}), drvs({ddMSSQL}), Always, Plain, "VARBINARY(max)"},
    {types({ftOraBlob}), drvs({ddMYSQL, ddMariaDB}), Always, Plain, "LONGBLOB"},
    {types({ftOraBlob}), anyTarget, Always, Fixed, "VARCHAR", 254},
    {memoTypes, drvs({ddDBASE, ddTXT, ddACCESS, ddLotus, ddCSV, ddVFoxPro}), Always, Plain, "MEMO"},
    {memoTypes, drvs({ddPDOX, ddHTML, ddExcel, ddOds, ddXML}), Always, Fixed, "TEXT", 255},
    {memoTypes, ibFamily, Always, Plain, "BLOB SUB_TYPE 1"},
    {memoTypes, pgFamily, Always, Plain, "TEXT"},
    {types({ftWideMemo}), drvs({ddORA}), Always, Plain, "NCLOB"},
    {types({ftOraClob}), drvs({ddORA}), Always, Plain, "CLOB"},
    {memoTypes, drvs({ddORA}), Under256, Plain, "CLOB"},
    // VARCHAR2 holds at most 4000 bytes.
    {memoTypes, drvs({ddORA}), Over4000, Plain, "CLOB"},
    {memoTypes, drvs({ddORA}), Always, Length, "VARCHAR2"},
    // SQL Server keeps characters beyond its code page in N types only.
    {types({ftWideMemo}), drvs({ddMSSQL}), Over4000, Plain, "NVARCHAR(max)"},
    {types({ftWideMemo}), drvs({ddMSSQL}), Sized, Length, "NVARCHAR"},
    {types({ftWideMemo}), drvs({ddMSSQL}), Always, Plain, "NVARCHAR(max)"},
    {memoTypes, drvs({ddMSSQL}), Max, Plain, "VARCHAR(max)"},
    {memoTypes, drvs({ddMSSQL}), Over8000, Plain, "VARCHAR(max)"},
    {memoTypes, drvs({ddMSSQL}), Unsized, Plain, "TEXT"},
    {memoTypes, drvs({ddMSSQL}), Always, Length, "VARCHAR"},
    // MariaDB's BLOB holds 64 KB of bytes, not a long text.
    {memoTypes, drvs({ddMYSQL, ddMariaDB}), MySQLText, UpperSQLType},
    {memoTypes, drvs({ddMYSQL, ddMariaDB}), Always, Plain, "MEDIUMTEXT"},
    {memoTypes, drvs({ddSYBASE}), Always, Fixed, "VARCHAR", 255},
    {memoTypes, drvs({ddDB2}), Always, Plain, "CLOB"},
    {types({ftWideMemo}), drvs({ddSQLite}), Always, Plain, "NCLOB"},
    {memoTypes, drvs({ddSQLite}), Always, Plain, "CLOB"},
    {memoTypes, anyTarget, Always, Plain, "BLOB"},
    {types({ftFmtMemo}), drvs({ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV, ddVFoxPro}), Always, Fixed, "TEXT",
     255},
    {types({ftFmtMemo}), drvs({ddACCESS}), Always, Plain, "LONGBINARY"},
    {types({ftFmtMemo}), ibFamily, Always, Plain, "BLOB SUB_TYPE 0"},
    {types({ftFmtMemo}), pgFamily, Always, Plain, "BYTEA"},
    {types({ftFmtMemo}), drvs({ddMSSQL, ddSYBASE}), Always, Plain, "BINARY"},
    {types({ftFmtMemo}), anyTarget, Always, Plain, "BLOB"},

    {types({ftGuid}), pgFamily, Always, Plain, "UUID"},
    {types({ftGuid}), drvs({ddMSSQL, ddSYBASE}), Always, Plain, "UNIQUEIDENTIFIER"},
    {types({ftGuid}), anyTarget, Always, Plain, "INTEGER"},
};

// The local SQL of the file tables ahead of the rules above.
constexpr DrvSet localSQLTargets = drvs({ddBdeStd, ddDBASE, ddPDOX});
const TypeRule localSQLRules[] = {
    {characterTypes, localSQLTargets, Always, Character},
    {types({ftBoolean}), localSQLTargets, Always, Plain, "BOOLEAN"},
    // A decimal of unknown scale goes on to the rules above: a DECIMAL
    // without one would keep no fraction.
    {bcdTypes, localSQLTargets, Scaled, LengthAndScale, "DECIMAL"},
    {types({ftAutoInc}), localSQLTargets, Always, Plain, "AUTOINC"},
    {types({ftBlob, ftTypedBinary}), localSQLTargets, Always, LengthAndSubtype, "BLOB", 2},
    {types({ftMemo, ftWideMemo}), localSQLTargets, Always, LengthAndSubtype, "BLOB", 1},
    {types({ftGraphic}), localSQLTargets, Always, LengthAndSubtype, "BLOB", 5},
    {types({ftFmtMemo}), localSQLTargets, Always, LengthAndSubtype, "BLOB", 3},
    {types({ftParadoxOle, ftDBaseOle}), localSQLTargets, Always, LengthAndSubtype, "BLOB", 4},
};

// dBase files through ADO keep binary data as text.
const TypeRule adoDBaseRules[] = {
    {types({ftBlob, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary}), drvs({ddDBASE}), Always, Fixed,
     "TEXT", 254},
};

// The column being typed.
struct Column {
    TFieldType dt = ftUnknown;
    int p = 0;
    int s = -1;
    QString sqlType;
    // Bytes a character takes in the Firebird column's character set.
    int fbBytesPerChar = 4;
    bool oracleSource = false;
};

bool holds(When when, const Column &c)
{
    switch (when) {
    case Always: return true;
    case Sized: return c.p > 0;
    case Unsized: return c.p < 1;
    case SizedUnscaled: return c.p > 0 && c.s < 0;
    case SizedScaled: return c.p > 0 && c.s >= 0;
    case Scaled: return c.s >= 0;
    case Max: return c.p == -1;
    case Over254: return c.p > 254;
    case Over255: return c.p > 255;
    case Under256: return c.p < 256;
    case Over2000: return c.p > 2000;
    case Over4000: return c.p > 4000;
    case Over8000: return c.p > 8000;
    case Over16383: return c.p > 16383;
    case OverFBVarChar: return c.p > 32765 / c.fbBytesPerChar;
    case OverFBChar: return c.p > 32767 / c.fbBytesPerChar;
    case DoublePrecision: return c.sqlType.toUpper() == QLatin1String("DOUBLE PRECISION");
    case BinaryFloat: return c.p > 0 && c.s < 0;
    case Unscaled: return c.s < 0;
    case OracleFloat:
        return c.oracleSource && c.p > 0 && c.s < 0 && c.sqlType.trimmed().toUpper() == QLatin1String("FLOAT");
    case WholeOver18: return c.p > 18 && c.s == 0;
    case Whole: return c.p > 0 && c.s == 0;
    case Serial: return c.sqlType.toLower().contains(QLatin1String("serial"));
    case MySQLText: {
        const QString u = c.sqlType.toUpper();
        return u == QLatin1String("TINYTEXT") || u == QLatin1String("TEXT") || u == QLatin1String("LONGTEXT");
    }
    }
    return false;
}

template <std::size_t N>
const TypeRule *findRule(const TypeRule (&rules)[N], const Column &c, TDBDrv target)
{
    for (const TypeRule &rule : rules) {
        if (!contains(rule.fieldTypes, c.dt))
            continue;
        if (rule.targets != anyTarget && !contains(rule.targets, target))
            continue;
        if (holds(rule.when, c))
            return &rule;
    }
    return nullptr;
}

struct TypeText {
    QString text;
    int p = -1;
    int s = -1;
};

// A type text without a size part.
TypeText plain(const QString &name)
{
    return {name, -1, -1};
}

TypeText sized(const QString &name, int p, int s = -1)
{
    return {name + u'(' + QString::number(p) + u')', p, s};
}

TypeText sizedScale(const QString &name, int p, int s)
{
    return {name + u'(' + QString::number(p) + QStringLiteral(", ") + QString::number(s) + u')', p, s};
}

// Character columns of the file tables: long ones become blobs or memos.
TypeText characterRule(TDbEngine engine, TDBDrv target, int p)
{
    if (engine == grwBDE && (target == ddBdeStd || target == ddPDOX) && p > 255)
        return sizedScale(QStringLiteral("BLOB"), 240, 1);
    if (engine == grwBDE && target == ddDBASE && p >= 255)
        return sizedScale(QStringLiteral("BLOB"), 254, 1);
    if (target == ddACCESS && p > 255)
        return plain(QStringLiteral("MEMO"));
    if ((target == ddDBASE || target == ddDBASESimple || target == ddFoxPro) && p > 254) {
        if (p == 255)
            return sized(QStringLiteral("CHAR"), 254);
        return plain(QStringLiteral("MEMO"));
    }
    return sized(target == ddACCESS ? QStringLiteral("TEXT") : QStringLiteral("CHAR"), p);
}

TypeText typeText(const TypeRule &rule, const Column &c, TDbEngine engine, TDBDrv target)
{
    const QString name = QString::fromLatin1(rule.name);
    switch (rule.shape) {
    case Plain: return plain(name);
    case Length: return sized(name, c.p);
    case Fixed: return rule.b >= 0 ? sizedScale(name, rule.a, rule.b) : sized(name, rule.a);
    case LengthAndScale: return sizedScale(name, c.p, c.s);
    case LengthAndSubtype: return sizedScale(name, c.p, rule.a);
    case Decimal: return c.s >= 0 ? sizedScale(name, c.p, c.s) : sized(name, c.p);
    case Literal: return {name, rule.a, rule.b};
    case Character: return characterRule(engine, target, c.p);
    case UpperSQLType: return plain(c.sqlType.toUpper());
    }
    return plain(name);
}

// The most digits a decimal of the server keeps; 0 where there is no limit
// to keep to.
int decimalDigitsLimit(TDBDrv target)
{
    switch (target) {
    case ddIB:
    case ddFB: return 18;
    case ddMSSQL:
    case ddSYBASE:
    case ddORA:
    case ddRedshift: return 38;
    case ddMYSQL:
    case ddMariaDB: return 65;
    case ddPGSQL: return 1000;
    case ddDB2: return 31;
    case ddINFORMIX: return 32;
    default: return 0;
    }
}

// The most places after the point a decimal of the server keeps, where
// that is fewer than its digits.
int decimalPlacesLimit(TDBDrv target)
{
    return target == ddMYSQL || target == ddMariaDB ? 30 : 0;
}

bool isDecimalTypeName(const QString &name)
{
    return name.compare(QLatin1String("DECIMAL"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("NUMERIC"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) == 0;
}

// Adjustments of the size before the rules look at it.
void settleSize(Column &c, TDBDrv target)
{
    if (c.p == 0 && contains(stringTypes, c.dt))
        c.p = 10;
    if (c.p == 0 && contains(fixedCharTypes, c.dt) && !contains(fileTargets, target) && target != ddSQLite)
        c.p = 10;
    // A float with a precision is a double, or a single for ftSingle: the
    // precision in bits of FLOAT where it takes one.
    if (contains(binaryFloatTypes, c.dt) && holds(BinaryFloat, c) && !(target == ddORA && holds(OracleFloat, c)))
        c.p = c.dt == ftSingle ? std::min(c.p, 24) : 53;
    // DECIMAL(p) is DECIMAL(p, 0) in every dialect.
    if (contains(bcdTypes, c.dt) && c.p > 0 && c.s < 0)
        c.s = 0;
}

// Bytes a character may take in a Firebird character set; the database's
// own set, which a column without one takes, is not known here: the widest.
int fbBytesPerChar(const QString &charset)
{
    const QString name = charset.trimmed().toUpper();
    static const QSet<QString> oneByte = {QStringLiteral("NONE"), QStringLiteral("OCTETS"), QStringLiteral("ASCII"),
                                          QStringLiteral("CYRL"), QStringLiteral("TIS620")};
    static const QSet<QString> twoBytes = {QStringLiteral("SJIS_0208"), QStringLiteral("EUCJ_0208"),
                                           QStringLiteral("BIG_5"),     QStringLiteral("GB_2312"),
                                           QStringLiteral("KSC_5601"),  QStringLiteral("GBK"),
                                           QStringLiteral("CP943C")};
    if (oneByte.contains(name))
        return 1;
    for (const char *prefix : {"WIN", "ISO8859", "DOS", "KOI8", "NEXT_"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return 1;
    }
    if (twoBytes.contains(name))
        return 2;
    if (name == QLatin1String("UNICODE_FSS"))
        return 3;
    return 4;
}

// Oracle's own type names, which no other dialect knows: the kind of value
// each holds, or the type text the target has for it.
void settleOracleType(Column &c, TDBDrv source, TDBDrv target)
{
    c.oracleSource = source == ddORA;
    if (source != ddORA && (target == ddORA || c.dt != ftUnknown))
        return;
    const QString name = c.sqlType.simplified().toUpper();
    if (target == ddORA) {
        // A bare NUMBER is a decimal, not a double.
        if (name == QLatin1String("NUMBER") && c.p < 1 && c.s < 0)
            c.dt = ftFMTBcd;
        return;
    }
    auto becomes = [&c](TFieldType dt, int p, int s = -1) {
        c.dt = dt;
        c.p = p;
        c.s = s;
    };
    if (name == QLatin1String("BINARY_DOUBLE")) {
        becomes(ftFloat, 0);
        c.sqlType = QStringLiteral("DOUBLE PRECISION");
    } else if (name == QLatin1String("BINARY_FLOAT")) {
        becomes(ftSingle, 0);
    } else if (name == QLatin1String("LONG") || name == QLatin1String("CLOB") || name == QLatin1String("NCLOB")
               || name == QLatin1String("XMLTYPE")) {
        // Up to 4 GB of text: MySQL and MariaDB keep that in a LONGTEXT only.
        becomes(name == QLatin1String("NCLOB") ? ftWideMemo : ftMemo, -1);
        c.sqlType = QStringLiteral("LONGTEXT");
    } else if (name == QLatin1String("RAW")) {
        c.dt = ftVarBytes;
    } else if (name == QLatin1String("LONG RAW") || name == QLatin1String("BFILE")) {
        becomes(ftBlob, -1);
    } else if (name == QLatin1String("ROWID")) {
        // The extended ROWID's text.
        becomes(ftString, 18);
    } else if (name == QLatin1String("UROWID")) {
        becomes(ftString, c.p > 0 ? c.p : 4000);
    } else if (name.startsWith(QLatin1String("INTERVAL "))) {
        const bool daySecond = name.contains(QLatin1String("SECOND"));
        if (target == ddPGSQL) {
            // PostgreSQL keeps six places of a second.
            QString type = daySecond ? QStringLiteral("INTERVAL DAY TO SECOND")
                                     : QStringLiteral("INTERVAL YEAR TO MONTH");
            const qsizetype open = name.indexOf(QLatin1String("SECOND("));
            if (daySecond && open >= 0)
                type += QStringLiteral("(%1)").arg(std::min(name.mid(open + 7).section(u')', 0, 0).toInt(), 6));
            becomes(ftUnknown, 0);
            c.sqlType = type;
        } else {
            // Elsewhere its text: +999999999 23:59:59.999999999 at most.
            becomes(ftString, daySecond ? 29 : 13);
        }
    } else if (source == ddORA && name == QLatin1String("DATE")) {
        // Oracle's DATE holds the time of day.
        c.dt = ftDateTime;
    } else if (source == ddORA && name == QLatin1String("NUMBER") && c.p < 1 && c.s < 0) {
        // Any decimal up to 38 digits: an unbounded decimal, else a double.
        becomes(ftFMTBcd, 0);
    }
}

// A field type no rule knows: the source type as it stands, else text.
TypeText unknownTypeText(Column &c, const TwzColDef *colDef, TDBDrv target)
{
    if (!colDef || c.sqlType.isEmpty())
        return sized(QStringLiteral("VARCHAR"), c.p < 1 ? 254 : c.p);
    TypeText t{c.sqlType, c.p, c.s};
    if (c.p != 0 && c.p != -1)
        t.text += u'(' + QString::number(c.p) + u')';
    if ((target == ddIB || target == ddFB) && c.dt == ftUnknown) {
        const QString lower = c.sqlType.toLower();
        if (lower == QLatin1String("blob sub_type 0"))
            c.dt = ftBlob;
        else if (lower == QLatin1String("blob sub_type 1"))
            c.dt = ftMemo;
    }
    return t;
}

// What follows the type: NOT NULL, character set, collation, default,
// computed and identity clauses, written by the target dialect's own column
// text where it has one.
struct Clauses {
    bool notNull = false;
    QString defaultValue, charset, collation, identityType, identityParams, computed, comment;
    bool stored = false;
};

QString clausesText(Clauses &c, TFieldType dt, const QString &typeName, TDBDrv target, TDBDrv source)
{
    switch (target) {
    case ddIB:
        return IBColumnTypeText(nullptr, 0, c.notNull, QString(), c.defaultValue, c.computed, QString(), QString(),
                                QString(), QString(), QString(), c.charset, c.collation, true);
    case ddFB:
        return FBColumnTypeText(nullptr, 0, c.notNull, QString(), c.defaultValue, c.computed, QString(), QString(),
                                QString(), QString(), QString(), c.charset, c.collation, c.identityType,
                                c.identityParams, true);
    case ddPGSQL:
    case ddRedshift:
        return PGColumnTypeText(QString(), FieldTypeToName(dt), c.defaultValue, c.computed, c.stored, QString(),
                                QString(), QString(), c.notNull, c.comment, c.collation, c.identityType,
                                c.identityParams, nullptr, false, true);
    case ddORA:
        return OraColumnTypeText(QString(), QString(), c.defaultValue, c.computed, QString(), QString(), QString(),
                                 QString(), c.notNull, QString(), c.collation, c.identityType, c.identityParams,
                                 nullptr, true);
    case ddMSSQL:
        return MSSQLColumnTypeText(QString(), QString(), c.defaultValue, c.computed, c.stored, QString(), QString(),
                                   QString(), c.collation, c.notNull, c.identityType, c.identityParams, QString(),
                                   nullptr, true);
    case ddMYSQL:
        return MySQLColumnTypeText(QString(), typeName, QString(), c.defaultValue, QString(), c.computed, c.stored,
                                   QString(), QString(), QString(), c.notNull, c.comment, true, c.charset, c.collation,
                                   c.identityType, c.identityParams, nullptr, false, true);
    default: break;
    }
    QString suffix;
    if (c.notNull)
        suffix += QStringLiteral(" NOT NULL");
    if (!c.charset.isEmpty())
        suffix += QStringLiteral(" CHARACTER SET ") + c.charset;
    if (!c.collation.isEmpty())
        suffix += QStringLiteral(" COLLATE ") + c.collation;
    if (target == ddDB2 && !c.computed.isEmpty()) {
        suffix += QStringLiteral(" GENERATED ALWAYS AS ") + EncloseInBrackets(c.computed, u'(');
        if (c.stored)
            suffix += QStringLiteral(" STORED");
    } else {
        // Between dialects only a number survives as a default.
        if (source != ddUnknown && source != target && !IsNumberText(c.defaultValue, true))
            c.defaultValue.clear();
        if (!c.defaultValue.isEmpty())
            suffix += QStringLiteral(" DEFAULT ") + QuoteDefaultValue(c.defaultValue, dt, typeName, target);
    }
    if (!c.identityType.isEmpty())
        suffix += QStringLiteral(" GENERATED ") + c.identityType + QStringLiteral(" AS IDENTITY");
    return suffix.trimmed();
}

} // namespace

QString GetColumnTypeSQL(const TFieldDef *FieldDef, TwzColDef *ColDef, TDbEngine Engine, TDBDrv Target, bool Update,
                         TDBDrv Source)
{
    const bool fromFieldDef = FieldDef && (!ColDef || Update);
    Column col;
    Clauses clauses;
    if (fromFieldDef) {
        col.dt = FieldDef->DataType;
        // A BCD field definition's size is its scale.
        if (col.dt == ftBCD || col.dt == ftFMTBcd) {
            col.s = FieldDef->Size;
            if (FieldDef->Precision > 0)
                col.p = FieldDef->Precision;
        } else
            col.p = FieldDef->Size;
        clauses.notNull = FieldDef->Required;
    } else {
        col.p = ColDef->Size();
        col.s = ColDef->Scale();
        clauses.notNull = ColDef->Required();
        col.dt = ColDef->DataType();
        clauses.comment = ColDef->Comment();
        col.sqlType = ColDef->SQLType();
        const QString def = ColDef->DefaultValue();
        if (Target == Source || Source == ddUnknown) {
            clauses.defaultValue = def;
            clauses.charset = ColDef->Charset();
            clauses.collation = ColDef->Collation();
            clauses.identityType = ColDef->IdentityType();
            clauses.identityParams = ColDef->IdentityParams();
            clauses.computed = ColDef->Computed().trimmed();
            clauses.stored = ColDef->ComputedStored();
        } else if (IsNumberText(def, true) || IsQuotedIdentifier(def, 2)) {
            clauses.defaultValue = def;
        }
        if (col.dt == ftUnknown && !col.sqlType.isEmpty())
            col.dt = FieldTypeFromSQLType(col.sqlType, Target);
        settleOracleType(col, Source, Target);
        if (col.p < 1 && Source != Target && IsCharFieldDataType(ColDef->DataType()))
            col.p = 8190;
    }
    if (ColDef && col.sqlType.isEmpty())
        col.sqlType = ColDef->SQLType();
    col.fbBytesPerChar = fbBytesPerChar(clauses.charset);

    const int digitsLimit = decimalDigitsLimit(Target);
    const bool decimal = col.dt == ftBCD || col.dt == ftFMTBcd;
    // A decimal whose precision and scale nobody knows (a field definition
    // gives its precision whenever the server declares one, and its size is
    // the scale) may hold any fraction: a made-up precision without a scale
    // would round every value to an integer. Servers get their unbounded
    // decimal or a double instead.
    const bool unknownDecimal = decimal && col.p < 1
                                && (fromFieldDef ? FieldDef->Precision < 1 && col.s < 1 : col.s < 0);
    if (unknownDecimal && IsDatabaseDrv(Target)) {
        col.p = -1;
        col.s = -1;
    } else if (decimal && col.p < 1) {
        col.p = Target == ddORA ? 38 : IsDatabaseDrv(Target) ? 20 : 12;
        if (unknownDecimal)
            col.s = -1;
        if (digitsLimit > 0 && col.s >= 0)
            col.p = std::min(col.p, digitsLimit);
    }
    if (col.p < col.s)
        col.s = col.p;

    const TypeRule *rule = nullptr;
    if (Engine == grwBDE)
        rule = findRule(localSQLRules, col, Target);
    else if (Engine == grwADO)
        rule = findRule(adoDBaseRules, col, Target);
    // A column kept in its own dialect keeps the text it was read with.
    if (!rule && ColDef && !fromFieldDef && !ColDef->SQLTypeFull().isEmpty()
        && (Target == Source || Source == ddUnknown))
        return ColDef->SQLTypeFull();
    TypeText t;
    if (rule) {
        t = typeText(*rule, col, Engine, Target);
    } else {
        settleSize(col, Target);
        rule = findRule(columnTypeRules, col, Target);
        t = rule ? typeText(*rule, col, Engine, Target) : unknownTypeText(col, ColDef, Target);
    }

    const QString typeName = t.text.section(u'(', 0, 0);
    // A decimal the server cannot hold would fail at the server or lose
    // digits, whatever kind of number the source calls it: say so here,
    // naming the column.
    if (contains(floatTypes, col.dt) && isDecimalTypeName(typeName)) {
        const QString column = FieldDef ? FieldDef->Name : ColDef ? ColDef->Name() : QString();
        if (digitsLimit > 0 && t.p > digitsLimit)
            throw EDatabaseError(QStringLiteral("Column %1 holds decimals of %2 digits; %3 keeps at most %4 digits")
                                     .arg(column)
                                     .arg(t.p)
                                     .arg(typeName)
                                     .arg(digitsLimit));
        const int placesLimit = decimalPlacesLimit(Target);
        if (placesLimit > 0 && t.s > placesLimit)
            throw EDatabaseError(QStringLiteral("Column %1 holds decimals of %2 places; %3 keeps at most %4 places")
                                     .arg(column)
                                     .arg(t.s)
                                     .arg(typeName)
                                     .arg(placesLimit));
    }
    // A computed column of these dialects has its expression in place of a type.
    const bool typeless = (Target == ddIB || Target == ddFB || Target == ddMSSQL) && !clauses.computed.isEmpty();
    const QString suffix = clausesText(clauses, col.dt, typeName, Target, Source);
    QString result = typeless ? QString() : t.text;
    if (!result.isEmpty() && !suffix.isEmpty())
        result += u' ';
    result += suffix;

    if (!result.isEmpty() && ColDef && Update) {
        ColDef->SetDataType(col.dt);
        ColDef->SetSQLType(typeName);
        ColDef->SetSize(t.p);
        ColDef->SetScale(t.s);
        ColDef->SetRequired(clauses.notNull);
        ColDef->SetDefaultValue(clauses.defaultValue);
        ColDef->SetSQLTypeFull(result);
    }
    return result;
}

} // namespace tabulix
