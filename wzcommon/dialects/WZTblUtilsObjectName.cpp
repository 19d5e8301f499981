/*
 * Turns an object's name into the spelling that a statement for a given dialect and engine needs,
 * adding brackets or quotes only where the rules here call for them. QuoteDBObjectName is the
 * single entry: it settles blank names, users and roles first, then file tables, and only then
 * switches on the server dialect. File tables, MySQL and the dialects without a case of their own
 * are handled by the local helpers, the rest by the dialect utilities. Nothing is kept between
 * calls except a constant word list.
 */
#include "wzcommon/dialects/WZTblUtilsObjectName.h"

#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QFileInfo>

namespace tabulix {

namespace {

bool isFileDrv(TDBDrv drv)
{
    // The range test relies on the order of the TDBDrv enumerators: a value inserted between
    // ddDBASE and ddACCESS becomes a file driver here.
    return drv == ddBdeStd || (drv >= ddDBASE && drv <= ddACCESS) || drv == ddExcelXlsx || drv == ddExcel
           || drv == ddCSV;
}

bool isAsciiLetterOrDigit(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// A table of a file database: the local SQL of the alias table writes a
// file name in double quotes; ADO brackets what its SQL would misread.
QString quoteFileObjectName(const QString &name, TDBDrv drv, TDbEngine engine)
{
    if (engine != grwADO) {
        const bool localSQL = drv == ddBdeStd || drv == ddDBASE || drv == ddPDOX || drv == ddASCII || drv == ddSQL;
        if (engine == grwBDE && localSQL && name.contains(u'.'))
            return EnsureDoubleQuoted(name);
        return name;
    }
    QString result = name;
    if (drv == ddDBASE || drv == ddPDOX) {
        // The extension goes together with its dot: "orders.dbf" has the suffix "dbf", so four
        // characters are cut and "orders" remains.
        const QString suffix = QFileInfo(result).suffix();
        if (!suffix.isEmpty())
            result.chop(suffix.size() + 1);
    }
    bool bracket = false;
    for (QChar c : result) {
        const char16_t u = c.unicode();
        // Characters from 128 up never ask for brackets, so a name in accented letters alone stays
        // bare.
        if (u < 128 && !isAsciiLetterOrDigit(u) && u != u'$' && u != u'_')
            bracket = true;
        if (drv == ddTXT && u == u'-')
            bracket = true;
    }
    static const QStringList words = {QStringLiteral("TABLE"),  QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                      QStringLiteral("DELETE"), QStringLiteral("CREATE"), QStringLiteral("UPDATE")};
    // The reserved words count only as the whole name, in any case. A "$" passes the loop above
    // but brackets here: "Sheet1$" becomes "[Sheet1$]".
    if (words.contains(result.toUpper()) || result.contains(u' ') || result.contains(u'$'))
        bracket = true;
    return bracket ? u'[' + result + u']' : result;
}

QString quoteMySQLObjectName(const QString &objectType, const QString &name, const QString &schema,
                             TDbEngine engine)
{
    if (objectType == QLatin1String("SCHEMA"))
        return MySQLQuoteDBObjectName(name, QString(), true);
    // Reading the first character needs a non-empty name, which the blank test in
    // QuoteDBObjectName ensures.
    const QChar first = name.at(0);
    if (first == u'"' || first == u'\'' || first == u'`')
        return name;
    if (engine == grwBDE)
        return schema.isEmpty() ? name : schema + u'.' + name;
    QString object, database, before;
    MySQLSplitObjectName(name, schema, nullptr, true, object, database, before);
    // A dotted name that yields a database gets each part quoted separately, and schema is not put
    // in front again.
    if (name.contains(u'.') && !database.isEmpty())
        return MySQLQuoteDBObjectName(database, QString(), true) + u'.' + MySQLQuoteDBObjectName(object, QString(), true);
    const QString quoted = MySQLQuoteDBObjectName(name, QString(), true);
    return schema.isEmpty() ? quoted : MySQLQuoteDBObjectName(schema, QString(), true) + u'.' + quoted;
}

// Characters that force double quotes on the remaining dialects: the control
// characters, the blank and the punctuation SQL gives a meaning; "$", "-",
// ".", letters, digits, "_" and everything above 127 do not.
bool forcesQuotes(char16_t u)
{
    return u <= 35 || (u >= 37 && u <= 44) || u == 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96
           || (u >= 123 && u <= 127);
}

QString quoteOtherObjectName(const QString &name, TDBDrv drv)
{
    const bool ibFamily = drv == ddIB || drv == ddFB;
    // InterBase and Firebird fold unquoted names to capitals, so "Orders" without quotes would be
    // looked up as ORDERS.
    bool quote = ibFamily && name != name.toUpper();
    if (!quote && !(ibFamily && name.startsWith(QLatin1String("RDB$")))) {
        for (QChar c : name) {
            if (forcesQuotes(c.unicode())) {
                quote = true;
                break;
            }
        }
    }
    // A quoted name reaches this test with quote set, because its own quote character (34) forces
    // quotes; returning it here avoids a second pair.
    if (!quote || IsQuotedIdentifier(name, 1))
        return name;
    QString result = EncloseIdentifier(name, u'"');
    if (drv == ddSYBASE || drv == ddSQLAnywhere) {
        // Owner and table each in quotes of their own.
        const qsizetype dot = result.indexOf(u'.');
        // Only the first dot splits: "dbo.my table" becomes "dbo"."my table". A dot alone forces
        // no quotes, so "dbo.orders" has already been returned unchanged.
        if (dot > 0)
            result = result.left(dot) + QStringLiteral("\".\"") + result.mid(dot + 1);
    }
    return result;
}

} // namespace

QString QuoteDBObjectName(const QString &ObjectType, const QString &Name, const QString &Schema, TDBDrv Drv,
                          TDbEngine Engine)
{
    if (Name.trimmed().isEmpty())
        return Name;
    const QString type = ObjectType.toUpper();
    if (type == QLatin1String("USER") || type == QLatin1String("ROLE"))
        return Drv == ddPGSQL || Drv == ddRedshift ? PGQuoteIdentifier(Name) : Name;
    if (isFileDrv(Drv))
        return quoteFileObjectName(Name, Drv, Engine);
    switch (Drv) {
    case ddPGSQL:
    case ddRedshift: {
        const bool single = type == QLatin1String("SCHEMA") || type == QLatin1String("PUBLICATION")
                            || type == QLatin1String("SUBSCRIPTION") || type == QLatin1String("EXTENSION")
                            || type == QLatin1String("CONSTRAINT");
        return PGQuoteDBObjectName(Name, Schema, single);
    }
    case ddORA: {
        const bool single = type == QLatin1String("SCHEMA") || type == QLatin1String("DATABASE LINK")
                            || type == QLatin1String("CONSTRAINT");
        return OraQuoteDBObjectName(Name, single);
    }
    case ddMSSQL:
    case ddMSSQLCE: return MSSQLQuoteDBObjectName(Name, Schema, false);
    case ddMYSQL: return quoteMySQLObjectName(type, Name, Schema, Engine);
    // Schema is not passed on here, nor for Oracle or file tables: a caller who needs an owner
    // there must include it in Name.
    default: return quoteOtherObjectName(Name, Drv);
    }
}

} // namespace tabulix
