/*
 * Settles two details of column SQL: whether a default value has to be written as a quoted
 * literal, and whether a type name may be followed by a size. Both functions work without state
 * and independently of each other. Both test the SQL type's name ignoring letter case, with
 * special rules for some drivers.
 */
#include "wzcommon/foundation/wzColumnTypeSQL.h"

#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QSet>

namespace tabulix {

namespace {

bool isTextualFieldType(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
    }
}

} // namespace

QString QuoteDefaultValue(const QString &Value, TFieldType FieldType, const QString &SQLType, TDBDrv Drv)
{
    // Only a well-formed literal counts as quoted: 'a'b' would close early.
    if (Value.isEmpty() || IsQuotedIdentifier(Value, 2))
        return Value;
    const QString upperType = SQLType.toUpper();
    // The type name alone can make a column textual: ftUnknown with VARCHAR turns 12 into '12'.
    const bool textual = isTextualFieldType(FieldType) || upperType.contains(QLatin1String("CHAR"))
                         || (Drv == ddMYSQL && upperType.contains(QLatin1String("ENUM")));
    // A known non-textual type keeps its value bare; with ftUnknown only a number stays bare.
    if (!textual && (FieldType != ftUnknown || IsNumberText(Value, true)))
        return Value;
    QString inner = Value;
    // Doubling keeps the literal from ending early: it's becomes 'it''s'.
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// Expects the bare type name: int is refused, but int(11) matches no rule and gives true, as
// unknown names do.
bool SQLTypeTakesSize(TDBDrv Drv, const QString &TypeName)
{
    static const QSet<QString> noSize = {
        QStringLiteral("box"),     QStringLiteral("bfile"),   QStringLiteral("bytea"),
        QStringLiteral("json"),    QStringLiteral("xml"),     QStringLiteral("xmltype"),
        QStringLiteral("counter"), QStringLiteral("int"),     QStringLiteral("integer"),
        QStringLiteral("smallint"), QStringLiteral("bigint"), QStringLiteral("tinyint"),
        QStringLiteral("cidr"),    QStringLiteral("circle"),  QStringLiteral("date"),
        QStringLiteral("inet"),    QStringLiteral("line"),    QStringLiteral("lseg"),
        QStringLiteral("macaddr"), QStringLiteral("money"),   QStringLiteral("path"),
        QStringLiteral("point"),   QStringLiteral("polygon"), QStringLiteral("real"),
        QStringLiteral("uuid"),    QStringLiteral("tsquery"), QStringLiteral("tsvector")};
    const QString name = TypeName.trimmed().toLower();
    // Must precede the set lookup, which holds tinyint and would refuse it.
    if (Drv == ddMYSQL && name == QLatin1String("tinyint"))
        return true;
    if (name.contains(QLatin1String("bool")) || name.contains(QLatin1String("serial")))
        return false;
    if (noSize.contains(name))
        return false;
    if (Drv == ddPGSQL && name == QLatin1String("text"))
        return false;
    if (Drv == ddMYSQL) {
        // Refuses tinyblob and longblob; plain blob has index 0 and still takes a size.
        if (name.indexOf(QLatin1String("blob")) > 0)
            return false;
        if (name == QLatin1String("tinytext") || name == QLatin1String("mediumtext")
            || name == QLatin1String("longtext"))
            return false;
    }
    return true;
}

} // namespace tabulix
