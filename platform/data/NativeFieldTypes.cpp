/*
 * Translates the type information of a result column into a field definition. FieldDefFromQtField
 * chooses a mapping by driver name, and each mapping reads the type number, length and precision
 * in the way its own database reports them. A mapping that does not know a type answers ftUnknown,
 * and the Qt value type then decides. Name and flags are filled in last. The two Firebird
 * functions stand apart from this path and query the system tables for facts that the type number
 * does not carry.
 */
#include "platform/data/NativeFieldTypes.h"

#include "platform/data/FieldTypeInfo.h"
#include "platform/data/MoneyText.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>

namespace tabulix {

namespace {

// Leaves name and flags untouched; FieldDefFromQtField sets them once the type is settled.
TFieldDef makeDef(TFieldType type, int size = 0, int precision = 0)
{
    TFieldDef d;
    d.DataType = type;
    d.Size = size;
    d.Precision = precision;
    return d;
}

// Decimals: Size is the scale, Precision the number of digits.
TFieldDef decimalDef(int precision, int scale)
{
    // Negative inputs, with which Qt marks an unknown length or precision, become 0.
    return makeDef(ftFMTBcd, std::max(0, scale), std::max(0, precision));
}

// Built-in PostgreSQL types have fixed oids, so they can be matched as constants. Any other oid,
// such as that of a user-defined type, ends as ftUnknown and is resolved from the Qt value type.
TFieldDef fromPostgres(const QSqlField &f)
{
    const int len = f.length();
    switch (f.typeID()) {
    case 16: return makeDef(ftBoolean);
    case 17: return makeDef(ftBlob);
    case 18: return makeDef(ftFixedWideChar, 1);
    case 19: return makeDef(ftWideString, 63);
    case 20: return makeDef(ftLargeint);
    case 21: return makeDef(ftSmallint);
    case 23: return makeDef(ftInteger);
    case 26: return makeDef(ftLongWord);
    case 700: return makeDef(ftSingle);
    case 701: return makeDef(ftFloat);
    case kPostgresMoneyOid: return makeDef(ftCurrency);
    case 1042: return makeDef(ftFixedWideChar, std::max(len, 0));
    // Without a declared length there is no limit to put into Size, so the column is treated as a
    // memo.
    case 1043: return len > 0 ? makeDef(ftWideString, len) : makeDef(ftWideMemo);
    case 25: case 114: case 3802: case 142: return makeDef(ftWideMemo);
    case 1082: return makeDef(ftDate);
    case 1083: case 1266: return makeDef(ftTime);
    case 1114: return makeDef(ftDateTime);
    case 1184: return makeDef(ftTimeStamp);
    // A length of 12 with precision 2 gives Precision 12 and Size 2. Without a length both stay 0,
    // which leaves digits and scale open.
    case 1700: return len > 0 ? decimalDef(len, f.precision()) : makeDef(ftFMTBcd);
    case 2950: return makeDef(ftGuid, 38);
    default: return makeDef(ftUnknown);
    }
}

TFieldDef fromMySql(const QSqlField &f)
{
    // Text and binary columns share the same type numbers here, and only the value type the driver
    // chose tells them apart.
    const bool binary = f.metaType().id() == QMetaType::QByteArray;
    const int len = f.length();
    switch (f.typeID()) {
    case 0: case 246: { // decimal: the length counts the sign and the point
        const int scale = f.precision();
        // DECIMAL(10,2) is reported with length 12, and 12 - 1 - 1 gives back 10 digits. With
        // scale 0 there is no point to subtract, so length 6 gives 5. The lower bound of 1 covers
        // an unknown or tiny length.
        return decimalDef(std::max(1, len - 1 - (scale > 0 ? 1 : 0)), scale);
    }
    // Display width 1 is the usual MySQL way to declare a boolean; other widths remain small
    // numbers.
    case 1: return len == 1 ? makeDef(ftBoolean) : makeDef(ftShortint);
    case 2: return makeDef(ftSmallint);
    case 3: case 9: return makeDef(ftInteger);
    case 4: return makeDef(ftSingle);
    case 5: return makeDef(ftFloat);
    case 8: return makeDef(ftLargeint);
    case 7: return makeDef(ftTimeStamp);
    case 10: case 14: return makeDef(ftDate);
    case 11: return makeDef(ftTime);
    case 12: return makeDef(ftDateTime);
    case 13: return makeDef(ftSmallint);
    case 16: return makeDef(ftLargeint);
    case 15: case 253:
        // For text the length is taken as bytes at four per character, so 80 becomes 20. A length
        // below 4 would divide to 0 and is kept as it is.
        return binary ? makeDef(ftVarBytes, len) : makeDef(ftWideString, len / 4 > 0 ? len / 4 : len);
    case 254:
        return binary ? makeDef(ftBytes, len) : makeDef(ftFixedWideChar, len / 4 > 0 ? len / 4 : len);
    case 249: case 250: case 251: case 252:
        return binary ? makeDef(ftBlob) : makeDef(ftWideMemo);
    case 245: return makeDef(ftWideMemo);
    case 247: case 248: return makeDef(ftWideString, len / 4 > 0 ? len / 4 : len);
    default: return makeDef(ftUnknown);
    }
}

// Scaled integers need care here: Firebird keeps NUMERIC columns as integers, and only a positive
// scale separates them from plain ones.
TFieldDef fromFirebird(const QSqlField &f)
{
    // The lowest bit of a Firebird type number only says whether the column may be null. Clearing
    // it lets 449 meet the case for 448.
    const int type = f.typeID() & ~1;
    const int len = f.length();
    const int scale = f.precision(); // digits after the point of a scaled integer
    switch (type) {
    // Connections talk UTF-8, so lengths come in bytes, four per character.
    case 452: return makeDef(ftFixedWideChar, len / 4 > 0 ? len / 4 : len);
    case 448: return makeDef(ftWideString, len / 4 > 0 ? len / 4 : len);
    // The declared precision is not reported, so the digits that the storage type can hold stand
    // in for it. A NUMERIC(7,2) kept in a 32-bit integer comes out with Precision 9 and Size 2.
    case 500: return scale > 0 ? decimalDef(4, scale) : makeDef(ftSmallint);
    case 496: return scale > 0 ? decimalDef(9, scale) : makeDef(ftInteger);
    case 580: return scale > 0 ? decimalDef(18, scale) : makeDef(ftLargeint);
    case 482: return makeDef(ftSingle);
    case 480: case 530: return makeDef(ftFloat);
    case 510: return makeDef(ftTimeStamp);
    case 560: return makeDef(ftTime);
    case 570: return makeDef(ftDate);
    case 520: return makeDef(ftBlob); // text blobs are told apart by FirebirdTextBlob
    case 32764: return makeDef(ftBoolean);
    default: return makeDef(ftUnknown);
    }
}

// Last resort when the database's own type number gave no answer. It never returns ftUnknown: text
// and whatever else is not listed become a memo, which sets no length limit.
TFieldDef fromMetaType(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool: return makeDef(ftBoolean);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        return makeDef(ftInteger);
    case QMetaType::LongLong: case QMetaType::ULongLong: return makeDef(ftLargeint);
    case QMetaType::Double: case QMetaType::Float: return makeDef(ftFloat);
    case QMetaType::QDate: return makeDef(ftDate);
    case QMetaType::QTime: return makeDef(ftTime);
    case QMetaType::QDateTime: return makeDef(ftDateTime);
    case QMetaType::QByteArray: return makeDef(ftBlob);
    default: return makeDef(ftWideMemo);
    }
}

} // namespace

// The names are compared as the catalogue stores them, so case matters: Firebird keeps unquoted
// identifiers in upper case. A failed query or a missing row also gives false, and the column then
// counts as binary.
bool FirebirdTextBlob(const QSqlDatabase &db, const QString &table, const QString &column)
{
    // A column that comes from an expression has no table, hence no catalogue row to look up.
    if (table.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select f.rdb$field_sub_type from rdb$relation_fields rf "
                                  "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                  "where rf.rdb$relation_name = ? and rf.rdb$field_name = ?")))
        return false;
    q.addBindValue(table);
    q.addBindValue(column);
    // A null sub-type converts to 0 and therefore does not count as text.
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}

// The answer is deliberately broad: the trigger half of the query does not look at the column, so
// one active trigger before insert makes it true for each column of the table. False is also the
// answer when the query fails.
bool FirebirdServerFills(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (table.isEmpty())
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // An identity column, or any column of a table with an active trigger
    // before insert (1; 17, 25 and 113 for triggers of several actions).
    if (!q.prepare(QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = ? and rdb$field_name = ? "
                                  "and rdb$identity_type is not null union all "
                                  "select 1 from rdb$triggers where rdb$relation_name = ? "
                                  "and rdb$trigger_type in (1, 17, 25, 113) and coalesce(rdb$trigger_inactive, 0) = 0")))
        return false;
    // The markers are filled by position, so the table is bound twice, once for each half of the
    // union.
    q.addBindValue(table);
    q.addBindValue(column);
    q.addBindValue(table);
    return q.exec() && q.next();
}

// Tests run from exact names to substrings, and their order decides the result. Moving a substring
// test up would swallow the special cases above it. A declaration that does not fit the pattern,
// or a name no test knows, gives ftUnknown.
TFieldDef FieldDefFromSQLiteDeclaredType(const QString &declaredType)
{
    // Splits "decimal(10, 2)" into the name, 10 and 2. The name may hold several words, and the
    // lazy match leaves trailing blanks out of it.
    static const QRegularExpression rx(QStringLiteral(R"(^\s*([A-Za-z_ ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const QRegularExpressionMatch m = rx.match(declaredType);
    if (!m.hasMatch())
        return makeDef(ftUnknown);
    const QString name = m.captured(1).toUpper();
    // A missing number is captured as empty text and converts to 0, which the tests below read as
    // not given.
    const int a = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    if (name == QLatin1String("BOOLEAN") || name == QLatin1String("BOOL") || name == QLatin1String("BIT"))
        return makeDef(ftBoolean);
    if (name == QLatin1String("SMALLINT") || name == QLatin1String("INT2"))
        return makeDef(ftSmallint);
    if (name == QLatin1String("TINYINT"))
        return makeDef(ftShortint);
    if (name == QLatin1String("BIGINT") || name == QLatin1String("INT8") || name == QLatin1String("INTEGER")
        || name == QLatin1String("UNSIGNED BIG INT"))
        return makeDef(ftLargeint); // SQLite integers are 64-bit
    // Catches the remaining integer names such as INT and MEDIUMINT; BIGINT, SMALLINT and TINYINT
    // must have been handled before.
    if (name.contains(QLatin1String("INT")))
        return makeDef(ftInteger);
    if (name == QLatin1String("DATE"))
        return makeDef(ftDate);
    if (name == QLatin1String("TIME"))
        return makeDef(ftTime);
    if (name == QLatin1String("DATETIME"))
        return makeDef(ftDateTime);
    if (name == QLatin1String("TIMESTAMP"))
        return makeDef(ftTimeStamp);
    if (name == QLatin1String("CHAR") || name == QLatin1String("NCHAR") || name == QLatin1String("CHARACTER"))
        return makeDef(ftFixedWideChar, a > 0 ? a : 1);
    // Reached by VARCHAR and NVARCHAR, since the fixed-length names have returned already.
    // VARCHAR(40) gets Size 40, and VARCHAR alone becomes a memo.
    if (name.contains(QLatin1String("CHAR")))
        return a > 0 ? makeDef(ftWideString, a) : makeDef(ftWideMemo);
    if (name.contains(QLatin1String("CLOB")) || name.contains(QLatin1String("TEXT")))
        return makeDef(ftWideMemo);
    if (name.contains(QLatin1String("BLOB")) || name == QLatin1String("BINARY") || name == QLatin1String("VARBINARY"))
        return makeDef(ftBlob);
    if (name == QLatin1String("REAL") || name.contains(QLatin1String("FLOA")) || name.contains(QLatin1String("DOUB")))
        return makeDef(ftFloat);
    // NUMERIC(10,2) gives Precision 10 and Size 2, NUMERIC(10) gives scale 0, and NUMERIC alone
    // leaves both open.
    if (name == QLatin1String("NUMERIC") || name == QLatin1String("DECIMAL"))
        return a > 0 ? decimalDef(a, b) : makeDef(ftFMTBcd);
    if (name == QLatin1String("MONEY") || name == QLatin1String("CURRENCY"))
        return makeDef(ftCurrency);
    if (name == QLatin1String("GUID") || name == QLatin1String("UUID"))
        return makeDef(ftGuid, 38);
    return makeDef(ftUnknown);
}

// The declared type matters only for SQLite; without it an SQLite column is not mapped by name.
TFieldDef FieldDefFromQtField(const QString &driverName, const QSqlField &field, const QString &declaredType)
{
    TFieldDef def;
    if (driverName == QLatin1String("QPSQL"))
        def = fromPostgres(field);
    else if (driverName == QLatin1String("QMYSQL") || driverName == QLatin1String("QMARIADB"))
        def = fromMySql(field);
    else if (driverName == QLatin1String("QIBASE"))
        def = fromFirebird(field);
    else if (driverName == QLatin1String("QSQLITE") && !declaredType.isEmpty())
        def = FieldDefFromSQLiteDeclaredType(declaredType);
    // Replaces the whole definition, so name and flags must be assigned after this point.
    if (def.DataType == ftUnknown)
        def = fromMetaType(field);
    def.Name = field.name();
    // An auto-increment column is filled by the server when left empty.
    def.Required = field.requiredStatus() == QSqlField::Required && !field.isAutoValue();
    // The read-only flag is not taken over from the SQLite driver, so such columns stay writable
    // here.
    def.ReadOnly = field.isReadOnly() && driverName != QLatin1String("QSQLITE");
    return def;
}

} // namespace tabulix
