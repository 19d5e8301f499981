#include "wzcommon/dialects/wzColumnTypeSQL.h"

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
    QString inner = Value;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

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

bool oneOf(TDBDrv d, std::initializer_list<TDBDrv> list)
{
    return std::find(list.begin(), list.end(), d) != list.end();
}

bool oneOf(TFieldType t, std::initializer_list<TFieldType> list)
{
    return std::find(list.begin(), list.end(), t) != list.end();
}

bool isFileGroup(TDBDrv d)
{
    return oneOf(d, {ddDBASE, ddPDOX, ddTXT, ddHTML, ddACCESS, ddLotus, ddExcel, ddOds, ddXML, ddCSV});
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

TypeText characterRule(TDbEngine engine, TDBDrv target, int p)
{
    if (engine == grwBDE && (target == ddBdeStd || target == ddPDOX) && p > 255)
        return sizedScale(QStringLiteral("BLOB"), 240, 1);
    if (engine == grwBDE && target == ddDBASE && p >= 255)
        return sizedScale(QStringLiteral("BLOB"), 254, 1);
    if (target == ddACCESS && p > 255)
        return plain(QStringLiteral("MEMO"));
    if (oneOf(target, {ddDBASE, ddDBASESimple, ddFoxPro}) && p > 254) {
        if (p == 255)
            return sized(QStringLiteral("CHAR"), 254);
        return plain(QStringLiteral("MEMO"));
    }
    return sized(target == ddACCESS ? QStringLiteral("TEXT") : QStringLiteral("CHAR"), p);
}

TypeText decimalText(const QString &name, int p, int s)
{
    return s >= 0 ? sizedScale(name, p, s) : sized(name, p);
}

} // namespace

QString GetColumnTypeSQL(const TFieldDef *FieldDef, TwzColDef *ColDef, TDbEngine Engine, TDBDrv Target, bool Update,
                         TDBDrv Source)
{
    const bool fromFieldDef = FieldDef && (!ColDef || Update);
    TFieldType dt = ftUnknown;
    int p = 0, s = -1;
    bool notNull = false;
    QString defaultValue, charset, collation, identityType, identityParams, computed, comment, sqlType;
    bool stored = false;
    if (fromFieldDef) {
        dt = FieldDef->DataType;
        if (dt == ftBCD || dt == ftFMTBcd) {
            p = 0;
            s = FieldDef->Size;
        } else {
            p = FieldDef->Size;
            s = -1;
        }
        notNull = FieldDef->Required;
    } else {
        p = ColDef->Size();
        s = ColDef->Scale();
        notNull = ColDef->Required();
        dt = ColDef->DataType();
        comment = ColDef->Comment();
        sqlType = ColDef->SQLType();
        const QString def = ColDef->DefaultValue();
        if (Target == Source || Source == ddUnknown) {
            defaultValue = def;
            charset = ColDef->Charset();
            collation = ColDef->Collation();
            identityType = ColDef->IdentityType();
            identityParams = ColDef->IdentityParams();
            computed = ColDef->Computed().trimmed();
            stored = ColDef->ComputedStored();
        } else if (IsNumberText(def, true) || IsQuotedIdentifier(def, 2)) {
            defaultValue = def;
        }
        if (dt == ftUnknown && !sqlType.isEmpty())
            dt = FieldTypeFromSQLType(sqlType, Target);
        if (p < 1 && Source != Target && IsCharFieldDataType(ColDef->DataType()))
            p = 8190;
    }
    if (ColDef && sqlType.isEmpty())
        sqlType = ColDef->SQLType();

    if ((dt == ftBCD || dt == ftFMTBcd) && p < 1)
        p = Target == ddORA ? 38 : IsDatabaseDrv(Target) ? 20 : 12;
    if (p < s)
        s = p;

    TypeText t;
    bool done = false;
    // Local SQL of the file tables.
    if (Engine == grwBDE && oneOf(Target, {ddBdeStd, ddDBASE, ddPDOX})) {
        done = true;
        if (oneOf(dt, {ftString, ftFixedChar, ftWideString, ftFixedWideChar}))
            t = characterRule(Engine, Target, p);
        else if (dt == ftBoolean)
            t = plain(QStringLiteral("BOOLEAN"));
        else if (dt == ftBCD || dt == ftFMTBcd)
            t = sizedScale(QStringLiteral("DECIMAL"), p, s);
        else if (dt == ftAutoInc)
            t = plain(QStringLiteral("AUTOINC"));
        else if (dt == ftBlob || dt == ftTypedBinary)
            t = sizedScale(QStringLiteral("BLOB"), p, 2);
        else if (dt == ftMemo || dt == ftWideMemo)
            t = sizedScale(QStringLiteral("BLOB"), p, 1);
        else if (dt == ftGraphic)
            t = sizedScale(QStringLiteral("BLOB"), p, 5);
        else if (dt == ftFmtMemo)
            t = sizedScale(QStringLiteral("BLOB"), p, 3);
        else if (dt == ftParadoxOle || dt == ftDBaseOle)
            t = sizedScale(QStringLiteral("BLOB"), p, 4);
        else
            done = false;
    }
    if (!done && Engine == grwADO && Target == ddDBASE
        && oneOf(dt, {ftBlob, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary})) {
        t = sized(QStringLiteral("TEXT"), 254);
        done = true;
    }
    if (!done && ColDef && !fromFieldDef && !ColDef->SQLTypeFull().isEmpty() && (Target == Source || Source == ddUnknown))
        return ColDef->SQLTypeFull();
    if (!done) {
        switch (dt) {
        case ftString:
        case ftWideString:
            if (p == 0)
                p = 10;
            if (isFileGroup(Target))
                t = characterRule(Engine, Target, p);
            else if (Target == ddIB || Target == ddFB)
                t = p > 16382 ? plain(QStringLiteral("BLOB SUB_TYPE 1")) : sized(QStringLiteral("VARCHAR"), p);
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = p > 0 ? sized(QStringLiteral("VARCHAR"), p) : plain(QStringLiteral("TEXT"));
            else if (Target == ddORA)
                t = p < 4001 ? sized(QStringLiteral("VARCHAR2"), p) : TypeText{QStringLiteral("CLOB"), 0, -1};
            else if (Target == ddMSSQL) {
                const QString name = dt == ftWideString ? QStringLiteral("NVARCHAR") : QStringLiteral("VARCHAR");
                if (p == -1 || (dt == ftWideString && p > 4000) || p > 8000)
                    t = plain(name + QStringLiteral("(max)"));
                else
                    t = sized(name, p);
            } else if (Target == ddSYBASE)
                t = sized(QStringLiteral("NVARCHAR"), p);
            else if (Target == ddSQLite)
                t = sized(dt == ftWideString ? QStringLiteral("NVARCHAR") : QStringLiteral("VARCHAR"), p);
            else if (Target == ddVFoxPro)
                t = sized(QStringLiteral("CHAR"), p);
            else
                t = sized(QStringLiteral("VARCHAR"), p);
            break;
        case ftSmallint:
        case ftShortint: t = plain(Target == ddVFoxPro ? QStringLiteral("INTEGER") : QStringLiteral("SMALLINT")); break;
        case ftInteger:
        case ftLongWord: t = plain(QStringLiteral("INTEGER")); break;
        case ftWord:
        case ftByte:
            t = plain(oneOf(Target, {ddMSSQL, ddSYBASE}) ? QStringLiteral("TINYINT")
                      : Target == ddVFoxPro                ? QStringLiteral("INTEGER")
                                                           : QStringLiteral("SMALLINT"));
            break;
        case ftBoolean:
            if (Target == ddTXT || Target == ddCSV)
                t = sized(QStringLiteral("TEXT"), 1);
            else if (Target == ddIB || Target == ddFB)
                t = sized(QStringLiteral("VARCHAR"), 1);
            else if (Target == ddORA)
                t = sized(QStringLiteral("VARCHAR2"), 1);
            else if (oneOf(Target, {ddPGSQL, ddRedshift, ddSQLite}))
                t = plain(QStringLiteral("BOOLEAN"));
            else if (oneOf(Target, {ddMSSQL, ddSYBASE}))
                t = plain(QStringLiteral("BIT"));
            else if (Target == ddMYSQL)
                t = {QStringLiteral("TINYINT(1)"), -1, -1};
            else if (Target == ddINFORMIX)
                t = plain(QStringLiteral("INTEGER"));
            else if (Target == ddDB2)
                t = plain(QStringLiteral("SMALLINT"));
            else
                t = plain(QStringLiteral("LOGICAL"));
            break;
        case ftFloat:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle:
            if ((Target == ddIB || Target == ddFB) && sqlType.toUpper() == QLatin1String("DOUBLE PRECISION"))
                t = plain(QStringLiteral("DOUBLE PRECISION"));
            else if (Target == ddORA)
                t = p < 1 ? plain(QStringLiteral("NUMBER")) : decimalText(QStringLiteral("NUMBER"), p, s);
            else if (Target == ddRedshift || Target == ddPGSQL) {
                p = std::min(p, Target == ddRedshift ? 38 : 53);
                t = p < 1 ? plain(QStringLiteral("DOUBLE PRECISION")) : decimalText(QStringLiteral("NUMERIC"), p, s);
            } else if (oneOf(Target, {ddIB, ddFB, ddMSSQL, ddMYSQL, ddINFORMIX, ddDB2}) && p > 0)
                t = s < 0 ? sized(QStringLiteral("FLOAT"), p) : sizedScale(QStringLiteral("DECIMAL"), p, s);
            else if (Target == ddACCESS)
                t = plain(dt == ftExtended ? QStringLiteral("NUMBER") : QStringLiteral("FLOAT"));
            else
                t = plain(QStringLiteral("FLOAT"));
            break;
        case ftCurrency:
            if (Target == ddIB || Target == ddFB)
                t = sizedScale(QStringLiteral("NUMERIC"), 18, 0);
            else if (oneOf(Target, {ddRedshift, ddMYSQL, ddDB2}))
                t = sizedScale(QStringLiteral("DECIMAL"), 19, 4);
            else if (Target == ddORA || Target == ddVFoxPro)
                t = plain(QStringLiteral("FLOAT"));
            else if (Target == ddINFORMIX)
                t = p < 1 ? sizedScale(QStringLiteral("MONEY"), 19, 4) : decimalText(QStringLiteral("MONEY"), p, s);
            else
                t = plain(QStringLiteral("MONEY"));
            break;
        case ftDate: t = plain(oneOf(Target, {ddMSSQL, ddSYBASE}) ? QStringLiteral("DATETIME") : QStringLiteral("DATE")); break;
        case ftTime:
            if (Target == ddDBASE)
                t = sized(QStringLiteral("TEXT"), 12);
            else
                t = plain(Target == ddORA        ? QStringLiteral("DATE")
                          : Target == ddVFoxPro ? QStringLiteral("DATETIME")
                                                : QStringLiteral("TIME"));
            break;
        case ftDateTime:
            if (Target == ddDBASE || Target == ddORA)
                t = plain(QStringLiteral("DATE"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("TIMESTAMP"));
            else if (oneOf(Target, {ddMSSQL, ddMYSQL, ddSYBASE, ddDB2, ddSQLite, ddVFoxPro}))
                t = plain(QStringLiteral("DATETIME"));
            else
                t = plain(QStringLiteral("TIMESTAMP"));
            break;
        case ftTimeStamp:
            if (Target == ddDBASE)
                t = plain(QStringLiteral("DATE"));
            else if (oneOf(Target, {ddMSSQL, ddSYBASE, ddSQLite, ddVFoxPro}))
                t = plain(QStringLiteral("DATETIME"));
            else
                t = plain(QStringLiteral("TIMESTAMP"));
            break;
        case ftBytes:
            if (oneOf(Target, {ddDBASE, ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV}))
                t = sized(QStringLiteral("VARCHAR"), p);
            else if (Target == ddACCESS)
                t = sized(QStringLiteral("BINARY"), p > 254 ? 255 : p);
            else if (oneOf(Target, {ddIB, ddFB, ddVFoxPro, ddORA}))
                t = plain(QStringLiteral("BLOB"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("BYTEA"));
            else if (oneOf(Target, {ddMSSQL, ddMYSQL, ddSYBASE}))
                t = sized(QStringLiteral("BINARY"), p);
            else
                t = sized(QStringLiteral("BYTES"), p);
            break;
        case ftVarBytes:
            if (oneOf(Target, {ddDBASE, ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV}))
                t = sized(QStringLiteral("VARCHAR"), p);
            else if (oneOf(Target, {ddIB, ddFB, ddVFoxPro}))
                t = plain(QStringLiteral("BLOB"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("BYTEA"));
            else if (Target == ddORA)
                t = sized(QStringLiteral("RAW"), p);
            else if (Target == ddMYSQL)
                t = plain(QStringLiteral("TINYBLOB"));
            else
                t = sized(QStringLiteral("VARBINARY"), p);
            break;
        case ftAutoInc:
            if (Target == ddACCESS)
                t = plain(QStringLiteral("COUNTER"));
            else if (oneOf(Target, {ddIB, ddFB, ddORA, ddSYBASE}))
                t = plain(QStringLiteral("FLOAT"));
            else if (Target == ddPGSQL && sqlType.toLower().contains(QLatin1String("serial")))
                t = plain(sqlType.toUpper());
            else
                t = plain(QStringLiteral("INTEGER"));
            break;
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftDataSet:
            if (oneOf(Target, {ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV, ddVFoxPro}))
                t = sized(QStringLiteral("TEXT"), 255);
            else if (oneOf(Target, {ddACCESS, ddMSSQL, ddSYBASE}))
                t = plain(QStringLiteral("IMAGE"));
            else if (Target == ddIB || Target == ddFB)
                t = plain(QStringLiteral("BLOB SUB_TYPE 0"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("BYTEA"));
            else
                t = plain(QStringLiteral("BLOB"));
            break;
        case ftMemo:
        case ftOraClob:
        case ftWideMemo:
            if (oneOf(Target, {ddDBASE, ddTXT, ddACCESS, ddLotus, ddCSV, ddVFoxPro}))
                t = plain(QStringLiteral("MEMO"));
            else if (oneOf(Target, {ddPDOX, ddHTML, ddExcel, ddOds, ddXML}))
                t = sized(QStringLiteral("TEXT"), 255);
            else if (Target == ddIB || Target == ddFB)
                t = plain(QStringLiteral("BLOB SUB_TYPE 1"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("TEXT"));
            else if (Target == ddORA) {
                if (dt == ftWideMemo)
                    t = plain(QStringLiteral("NCLOB"));
                else if (dt == ftOraClob || p < 256)
                    t = plain(QStringLiteral("CLOB"));
                else
                    t = sized(QStringLiteral("VARCHAR2"), p);
            } else if (Target == ddMSSQL) {
                if (p == -1 || p > 8000)
                    t = plain(QStringLiteral("VARCHAR(max)"));
                else if (p < 1)
                    t = plain(QStringLiteral("TEXT"));
                else
                    t = sized(QStringLiteral("VARCHAR"), p);
            } else if (Target == ddMYSQL) {
                const QString u = sqlType.toUpper();
                t = plain(u == QLatin1String("TINYTEXT") || u == QLatin1String("TEXT") || u == QLatin1String("LONGTEXT")
                              ? u
                              : QStringLiteral("MEDIUMTEXT"));
            } else if (Target == ddSYBASE)
                t = sized(QStringLiteral("VARCHAR"), 255);
            else if (Target == ddDB2)
                t = plain(QStringLiteral("CLOB"));
            else if (Target == ddSQLite)
                t = plain(dt == ftWideMemo ? QStringLiteral("NCLOB") : QStringLiteral("CLOB"));
            else
                t = plain(QStringLiteral("BLOB"));
            t.s = -1;
            break;
        case ftFmtMemo:
            if (oneOf(Target, {ddTXT, ddHTML, ddLotus, ddExcel, ddOds, ddXML, ddCSV, ddVFoxPro}))
                t = sized(QStringLiteral("TEXT"), 255);
            else if (Target == ddACCESS)
                t = plain(QStringLiteral("LONGBINARY"));
            else if (Target == ddIB || Target == ddFB)
                t = plain(QStringLiteral("BLOB SUB_TYPE 0"));
            else if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("BYTEA"));
            else if (Target == ddMSSQL || Target == ddSYBASE)
                t = plain(QStringLiteral("BINARY"));
            else
                t = plain(QStringLiteral("BLOB"));
            break;
        case ftFixedChar:
        case ftFixedWideChar:
            if (isFileGroup(Target)) {
                t = characterRule(Engine, Target, p);
            } else if (Target == ddSQLite) {
                const QString name = dt == ftFixedWideChar ? QStringLiteral("NCHAR") : QStringLiteral("CHAR");
                t = p > 0 ? sized(name, p) : plain(name);
            } else {
                if (p == 0)
                    p = 10;
                t = p > 0 ? sized(QStringLiteral("CHAR"), p) : plain(QStringLiteral("CHAR"));
            }
            t.s = -1;
            break;
        case ftLargeint:
            if (oneOf(Target, {ddFB, ddPGSQL, ddRedshift, ddMSSQL, ddMYSQL, ddSYBASE, ddSQLite}))
                t = plain(QStringLiteral("BIGINT"));
            else if (Target == ddDB2)
                t = sizedScale(QStringLiteral("DECIMAL"), 19, 0);
            else
                t = plain(QStringLiteral("INTEGER"));
            break;
        case ftOraBlob:
            if (Target == ddPGSQL || Target == ddRedshift)
                t = plain(QStringLiteral("BYTEA"));
            else if (Target == ddORA)
                t = plain(QStringLiteral("BLOB"));
            else
                t = sized(QStringLiteral("VARCHAR"), 254);
            break;
        case ftGuid:
            t = plain(oneOf(Target, {ddPGSQL, ddRedshift})   ? QStringLiteral("UUID")
                      : oneOf(Target, {ddMSSQL, ddSYBASE}) ? QStringLiteral("UNIQUEIDENTIFIER")
                                                           : QStringLiteral("INTEGER"));
            break;
        default:
            if (ColDef && !sqlType.isEmpty()) {
                t = {sqlType, p, s};
                if (p != 0 && p != -1)
                    t.text += u'(' + QString::number(p) + u')';
                if ((Target == ddIB || Target == ddFB) && dt == ftUnknown) {
                    const QString lower = sqlType.toLower();
                    if (lower == QLatin1String("blob sub_type 0"))
                        dt = ftBlob;
                    else if (lower == QLatin1String("blob sub_type 1"))
                        dt = ftMemo;
                }
            } else {
                t = sized(QStringLiteral("VARCHAR"), p < 1 ? 254 : p);
            }
            break;
        }
    }

    // The clauses after the type.
    QString typeText = t.text;
    QString suffix;
    switch (Target) {
    case ddIB:
    case ddFB:
        if (!computed.isEmpty())
            typeText.clear();
        suffix = Target == ddIB
                     ? IBColumnTypeText(nullptr, 0, notNull, QString(), defaultValue, computed, QString(), QString(),
                                        QString(), QString(), QString(), charset, collation, true)
                     : FBColumnTypeText(nullptr, 0, notNull, QString(), defaultValue, computed, QString(), QString(),
                                        QString(), QString(), QString(), charset, collation, identityType,
                                        identityParams, true);
        break;
    case ddPGSQL:
    case ddRedshift:
        suffix = PGColumnTypeText(QString(), FieldTypeToName(dt), defaultValue, computed, stored, QString(), QString(),
                                  QString(), notNull, comment, collation, identityType, identityParams, nullptr, false,
                                  true);
        break;
    case ddORA:
        suffix = OraColumnTypeText(QString(), QString(), defaultValue, computed, QString(), QString(), QString(),
                                   QString(), notNull, QString(), collation, identityType, identityParams, nullptr, true);
        break;
    case ddMSSQL:
        if (!computed.isEmpty())
            typeText.clear();
        suffix = MSSQLColumnTypeText(QString(), QString(), defaultValue, computed, stored, QString(), QString(),
                                     QString(), collation, notNull, identityType, identityParams, QString(), nullptr,
                                     true);
        break;
    case ddMYSQL:
        suffix = MySQLColumnTypeText(QString(), t.text.section(u'(', 0, 0), QString(), defaultValue, QString(), computed,
                                     stored, QString(), QString(), QString(), notNull, comment, true, charset,
                                     collation, identityType, identityParams, nullptr, false, true);
        break;
    default: {
        if (notNull)
            suffix += QStringLiteral(" NOT NULL");
        if (!charset.isEmpty())
            suffix += QStringLiteral(" CHARACTER SET ") + charset;
        if (!collation.isEmpty())
            suffix += QStringLiteral(" COLLATE ") + collation;
        if (Target == ddDB2 && !computed.isEmpty()) {
            suffix += QStringLiteral(" GENERATED ALWAYS AS ") + EncloseInBrackets(computed, u'(');
            if (stored)
                suffix += QStringLiteral(" STORED");
        } else {
            if (Source != ddUnknown && Source != Target && !IsNumberText(defaultValue, true))
                defaultValue.clear();
            if (!defaultValue.isEmpty())
                suffix += QStringLiteral(" DEFAULT ")
                          + QuoteDefaultValue(defaultValue, dt, t.text.section(u'(', 0, 0), Target);
        }
        if (!identityType.isEmpty())
            suffix += QStringLiteral(" GENERATED ") + identityType + QStringLiteral(" AS IDENTITY");
        suffix = suffix.trimmed();
        break;
    }
    }
    QString result = typeText;
    if (!result.isEmpty() && !suffix.isEmpty())
        result += u' ';
    result += suffix;

    if (!result.isEmpty() && ColDef && Update) {
        ColDef->SetDataType(dt);
        ColDef->SetSQLType(t.text.section(u'(', 0, 0));
        ColDef->SetSize(t.p);
        ColDef->SetScale(t.s);
        ColDef->SetRequired(notNull);
        ColDef->SetDefaultValue(defaultValue);
        ColDef->SetSQLTypeFull(result);
    }
    return result;
}

} // namespace tabulix
