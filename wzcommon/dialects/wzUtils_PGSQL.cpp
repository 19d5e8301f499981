/*
 * Splits and quotes PostgreSQL names, reads columns and comments from the catalogue, and writes
 * the matching clauses and statements. PGGetColumnDefs is the main path: the server's major
 * version shapes the query, the rows are copied into PGColumnRow and the query is released. Then
 * each row has its size settled and its type name mapped before PGColumnTypeText writes it and
 * fills the optional TwzColDefs. Name splitting touches the server only when a name has no schema,
 * no default is given and a dataset is passed. Reads that fail give an empty text.
 */
#include "wzcommon/dialects/wzUtils_PGSQL.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QSet>

namespace tabulix {

namespace {

const QChar kQuote = u'"';

// QChar::isDigit also accepts digits of other scripts; names are judged by 0 to 9 alone.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool pgIsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Looks at A to Z only. Capitals outside ASCII are caught by the character loops of the two
// quoting tests, which accept no letters beyond a to z and A to Z.
bool hasAsciiUpper(const QString &s)
{
    for (QChar c : s) {
        if (c >= u'A' && c <= u'Z')
            return true;
    }
    return false;
}

bool pgIsQuoted(const QString &s)
{
    return IsQuotedIdentifier(s, 1);
}

QString pgQuoted(const QString &s)
{
    return EncloseIdentifier(s, kQuote);
}

// Parts a split keeps as written: schema and database parts fold to lower
// case unless quoted.
QString pgFoldPart(const QString &part, bool unquote)
{
    // With unquote false the quotes stay, so a caller can still tell that the part was written
    // with them. Sales becomes sales, while "Sales" keeps its capital either way.
    if (IsDoubleQuoted(part))
        return unquote ? UnquoteDouble(part) : part;
    return part.toLower();
}

} // namespace

// --- names -------------------------------------------------------------------

void PGSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                       QString &ObjectName, QString &SchemaName, QString &DatabaseName)
{
    // The outputs are emptied before the inputs are read, so none of them may be the same variable
    // as Name or DefaultSchema.
    ObjectName.clear();
    SchemaName.clear();
    DatabaseName.clear();
    // Tested before any split, so a default schema with a dot in it stays whole: with the default
    // my.app, the name my.app.orders gives my.app and orders. The comparison is exact in case, and
    // the parts are neither folded nor unquoted on this path.
    if (!DefaultSchema.isEmpty() && Name.startsWith(DefaultSchema + u'.')) {
        SchemaName = DefaultSchema;
        ObjectName = Name.mid(DefaultSchema.size() + 1);
        return;
    }
    const qsizetype dot = Name.indexOf(u'.');
    if (dot < 0) {
        // A name without a dot takes the default schema, else the server's current one if there is
        // a dataset, else none.
        ObjectName = Name;
        if (!DefaultSchema.isEmpty()) {
            SchemaName = DefaultSchema;
        } else if (Dataset) {
            try {
                SchemaName = CatalogScalar(Dataset, QStringLiteral("select current_schema()")).trimmed();
            } catch (const Exception &) {
                // Ignored: without a current schema the name stays unqualified.
                SchemaName.clear();
            }
        }
        return;
    }
    // Nothing stands before the dot, so there is no schema to take and the whole text stays the
    // object name.
    if (dot == 0) {
        ObjectName = Name;
        return;
    }
    // Only schema and database are folded afterwards. The object name keeps its case and quotes,
    // and PGGetColumnDefs deals with them itself.
    SplitDottedName(Name, ddPGSQL, ObjectName, SchemaName, DatabaseName);
    SchemaName = pgFoldPart(SchemaName, Unquote);
    DatabaseName = pgFoldPart(DatabaseName, Unquote);
}

// PostgreSQL folds unquoted names to lower case, so a capital means quotes: Orders needs them,
// orders_1 does not. The text is taken as one part; a dot inside it is not plain and brings
// quotes, unlike in the Oracle rule.
bool PGNameNeedsQuoting(const QString &NamePart)
{
    if (NamePart.isEmpty() || NamePart == QLatin1String("public") || pgIsQuoted(NamePart))
        return false;
    // A dollar sign is allowed inside a bare name but not as its first character: a$b stays bare,
    // $a is quoted.
    const QChar first = NamePart.front();
    if (isAsciiDigit(first) || first == u'#' || first == u'$' || first == u'.')
        return true;
    if (hasAsciiUpper(NamePart) || IsSQLKeyword(NamePart, ddPGSQL))
        return true;
    // "#" is an operator to the server, so a name holding one is quoted too.
    for (QChar c : NamePart) {
        if (!(pgIsAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'$'))
            return true;
    }
    return false;
}

bool PGRoleNeedsQuoting(const QString &Name)
{
    // PUBLIC stands for every role in GRANT and REVOKE. Its capitals would otherwise bring quotes
    // and turn it into the name of an ordinary role.
    if (Name.isEmpty() || Name == QLatin1String("PUBLIC") || pgIsQuoted(Name))
        return false;
    if (isAsciiDigit(Name.front()) || hasAsciiUpper(Name) || IsSQLKeyword(Name, ddPGSQL))
        return true;
    for (QChar c : Name) {
        if (!(pgIsAsciiLetter(c) || isAsciiDigit(c) || c == u'_'))
            return true;
    }
    return false;
}

// Quotes either the whole text as one name or its parts one by one. Sales.Orders without a default
// schema becomes sales."Orders", as the split folds the schema but leaves the object as written.
QString PGQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool SinglePart)
{
    if (Name.isEmpty())
        return QString();
    auto quotePart = [](const QString &part) { return PGNameNeedsQuoting(part) ? pgQuoted(part) : part; };
    if (SinglePart)
        return quotePart(Name);
    QString object, schema, database;
    // The null dataset keeps the split from asking the server for a schema. Quotes are kept, so a
    // part that already has them is not quoted a second time.
    PGSplitObjectName(Name, DefaultSchema, nullptr, false, object, schema, database);
    QStringList parts;
    for (const QString &part : {database, schema, object}) {
        // Missing parts are skipped, so no stray dots are left in the result.
        if (!part.isEmpty())
            parts << quotePart(part);
    }
    return parts.join(u'.');
}

// Follows the role rule: PUBLIC stays bare and a$b is quoted, where PGQuoteDBObjectName with
// SinglePart does the opposite for both.
QString PGQuoteIdentifier(const QString &Name)
{
    return PGRoleNeedsQuoting(Name) ? pgQuoted(Name) : Name;
}

// --- version -----------------------------------------------------------------

void PGGetVersionText(TDataSet *Dataset, QString &RedshiftVersion, QString &VersionText)
{
    RedshiftVersion.clear();
    VersionText = TrimRightText(CatalogScalar(Dataset, QStringLiteral("select version()")));
    // Redshift presents itself as an old PostgreSQL and names itself further on in the same text.
    // An empty RedshiftVersion therefore means a server that is not Redshift.
    const qsizetype at = VersionText.indexOf(QLatin1String("Redshift"));
    if (at < 0)
        return;
    const QString t = VersionText.mid(at);
    if (t.size() <= 9)
        return;
    // The version starts at index 9, after the eight letters of the word and one separator.
    // "Redshift 1.0.123, x" stops at the comma and gives 1.0.123; if no digit or dot follows, the
    // whole rest is taken.
    qsizetype i = 9;
    while (i < t.size() && (t.at(i).isDigit() || t.at(i) == u'.'))
        ++i;
    RedshiftVersion = (i == t.size() || i == 9) ? t.mid(9) : t.mid(9, i - 9);
}

// "PostgreSQL 16.2 on ..." gives 16. RedshiftMajor is 0 when the server is not Redshift.
int PGGetServerMajorVersion(TDataSet *Dataset, int &RedshiftMajor)
{
    QString redshift, text;
    PGGetVersionText(Dataset, redshift, text);
    // A text that opens differently counts as version 8, which selects the plainest form of the
    // column query.
    const QString rest = text.startsWith(QLatin1String("PostgreSQL ")) ? text.mid(11) : QStringLiteral("8");
    const QString major = rest.section(u'.', 0, 0);
    // The part before the first dot may hold more than the number: "17beta1 on ..." must still
    // give 17, and toInt on the whole of it would give 0.
    qsizetype digits = 0;
    while (digits < major.size() && isAsciiDigit(major.at(digits)))
        ++digits;
    RedshiftMajor = redshift.isEmpty() ? 0 : redshift.section(u'.', 0, 0).toInt();
    return major.left(digits).toInt();
}

int PGGetServerMajorVersion(TDataSet *Dataset)
{
    int redshiftMajor = 0;
    return PGGetServerMajorVersion(Dataset, redshiftMajor);
}

// --- column type text --------------------------------------------------------

QString PGColumnTypeText(const QString &ColumnName, const QString &SQLType, const QString &DefaultValue,
                         const QString &Computed, bool ComputedStored, const QString &Length, const QString &Scale,
                         const QString &Precision, bool NotNull, const QString &Comment, const QString &Collation,
                         const QString &IdentityType, const QString &IdentityParams, TwzColDefs *ColDefs,
                         bool OmitAttributes, bool OmitType)
{
    // Types that never get a size in brackets, even if numbers are passed along. The match is
    // exact, so SQLType has to come in lower case.
    static const QSet<QString> noSize = {
        QStringLiteral("bytea"),   QStringLiteral("text"),       QStringLiteral("bool"),
        QStringLiteral("boolean"), QStringLiteral("regproc"),    QStringLiteral("double precision"),
        QStringLiteral("real"),    QStringLiteral("int"),        QStringLiteral("smallint"),
        QStringLiteral("integer"), QStringLiteral("bigint"),     QStringLiteral("serial"),
        QStringLiteral("bigserial"), QStringLiteral("smallserial"), QStringLiteral("oid"),
        QStringLiteral("name"),    QStringLiteral("uuid"),       QStringLiteral("abstime"),
        QStringLiteral("date")};
    // The item stays null without a ColDefs, so the setters below are guarded. OmitType also keeps
    // size and scale out of the item, and OmitAttributes keeps out collation, default and the
    // rest.
    TwzColDef *item = nullptr;
    if (ColDefs)
        item = ColDefs->AddItem(ColumnName, ftUnknown, false, 0, 0, QString(), QString(), QString(), QString(),
                                QString(), QString(), QString(), false, false, QString(), QString());
    QString text;
    if (!OmitType) {
        text = SQLType;
        QString size;
        if (!noSize.contains(SQLType)) {
            // Precision and scale together win over the length: numeric with 10 and 2 becomes
            // numeric(10,2) whatever Length says.
            if (!Precision.isEmpty() && !Scale.isEmpty()) {
                size = Precision + u',' + Scale;
                if (item) {
                    item->SetSize(Precision.toInt());
                    item->SetScale(Scale.toInt());
                }
            } else if (!Length.isEmpty() && !Length.startsWith(u'-')) {
                // A length with a minus sign is the catalogue's mark for variable storage, not a
                // size; it is passed over and varchar is written bare.
                size = Length;
                if (item)
                    item->SetSize(Length.toInt());
            } else if (item && SQLType == QLatin1String("numeric")) {
                // Declared without precision: the column keeps any scale.
                item->SetScale(-1);
            }
        }
        if (!size.isEmpty())
            text += u'(' + size + u')';
    }
    if (!OmitAttributes) {
        // The text gets the collation quoted where needed, such as "en_US", while the item keeps
        // the plain name.
        if (!Collation.isEmpty()) {
            text += QStringLiteral(" COLLATE ") + PGQuoteDBObjectName(Collation, QString(), true);
            if (item)
                item->SetCollation(Collation);
        }
        // PostgreSQL takes column constraints in any order, so NOT NULL may stand ahead of the
        // default here, unlike in the Oracle text.
        if (NotNull) {
            text += QStringLiteral(" NOT NULL");
            if (item)
                item->SetRequired(true);
        }
        // A column cannot be generated and have a default too, so a computed expression shuts out
        // DefaultValue.
        if (!Computed.isEmpty()) {
            text += QStringLiteral(" GENERATED ALWAYS AS ") + EncloseInBrackets(Computed, u'(');
            if (ComputedStored)
                text += QStringLiteral(" STORED");
            if (item) {
                item->SetComputed(Computed);
                item->SetComputedStored(ComputedStored);
            }
        } else if (!DefaultValue.isEmpty()) {
            text += QStringLiteral(" DEFAULT ") + DefaultValue;
            if (item)
                item->SetDefaultValue(DefaultValue);
        }
        if (!IdentityType.isEmpty()) {
            text += QStringLiteral(" GENERATED ") + IdentityType + QStringLiteral(" AS IDENTITY");
            if (item)
                item->SetIdentityType(IdentityType);
            // An empty clause writes no brackets, but the item still receives the parameters as
            // passed.
            if (!IdentityParams.isEmpty()) {
                const QString clause = SequenceOptionsToSQL(IdentityParams, ddPGSQL);
                if (!clause.isEmpty())
                    text += QStringLiteral(" (") + clause + u')';
                if (item)
                    item->SetIdentityParams(IdentityParams);
            }
        }
    }
    // Set whatever was omitted above. The comment is stored here only, since PostgreSQL takes
    // column comments by a separate COMMENT ON statement.
    if (item) {
        item->SetSQLType(SQLType);
        item->SetDataType(FieldTypeFromSQLType(SQLType, ddPGSQL));
        item->SetComment(Comment);
    }
    // Without the type the text would begin with the blank of its first clause.
    return text.trimmed();
}

// --- column definitions ------------------------------------------------------

namespace {

// Builds the query for server version v by swapping placeholders in a base text and adding joins.
// The name or id is left as a :mark in the WHERE clause for PGGetColumnDefs to fill in.
QString pgColumnQuery(int v, bool withTableId, bool ownColumnsOnly)
{
    // PGGetColumnDefs reads the name and the type by position, as columns 1 and 2 counted from 0,
    // so the first three columns must keep their order.
    QString q = QStringLiteral(
        "SELECT a.attnum as FIELD_POSITION, a.attname AS FIELD_NAME, CASE t.typname WHEN 'int2' THEN 'smallint' "
        "WHEN 'int4' THEN 'integer' WHEN 'int8' THEN 'bigint' WHEN 'bpchar' THEN 'char' WHEN 'varchar' THEN "
        "'varchar' WHEN 'float4' THEN 'real' WHEN 'float8' THEN 'double precision' WHEN 'bool' THEN 'boolean' "
        "ELSE t.typname END AS FIELD_TYPE, ");
    q += v <= 8 ? QStringLiteral("NULL AS FIELD_TYPE_ALT, ")
                : QStringLiteral("pg_catalog.format_type(atttypid, atttypmod) AS FIELD_TYPE_ALT, ");
    // The column attidentity exists from version 10 and attgenerated from 12; naming either on an
    // older server would make the whole query fail.
    if (v >= 10)
        q += QStringLiteral("attidentity, ");
    if (v >= 12)
        q += QStringLiteral("attgenerated, ");
    // The declared size is packed in atttypmod with 4 added. A varchar(30) has 34, which gives 30.
    // A numeric(10,2) has 655366: less 4 that is 655362, whose upper bits give 10 and lower 16
    // bits give 2. A value of -1 means no size was declared, and the length then falls back to
    // attlen.
    q += QStringLiteral(
        "NULL as DATA_TYPE, "
        "CASE WHEN a.atttypmod >= 0 THEN a.atttypmod - 4 ELSE a.attlen END as CHARACT_LENGTH, "
        "CASE atttypid "
        "WHEN 21 /*int2*/ THEN 16 "
        "WHEN 23 /*int4*/ THEN 32 "
        "WHEN 20 /*int8*/ THEN 64 "
        "WHEN 1700 /*numeric*/ THEN "
        "CASE "
        "WHEN atttypmod = -1 THEN null "
        "ELSE ((atttypmod - 4) >> 16) & 65535 "
        "END "
        "WHEN 700 /*float4*/ THEN 24 /*FLT_MANT_DIG*/ "
        "WHEN 701 /*float8*/ THEN 53 /*DBL_MANT_DIG*/ "
        "ELSE null "
        "END AS FIELD_PRECISION, "
        "CASE "
        "WHEN atttypid IN (21, 23, 20) THEN 0 "
        "WHEN atttypid IN (1700) THEN "
        "CASE "
        "WHEN atttypmod = -1 THEN null "
        "ELSE (atttypmod - 4) & 65535 "
        "END "
        "ELSE null "
        "END AS FIELD_SCALE, "
        "CASE WHEN a.attnotnull THEN 'NO' ELSE 'YES' END AS is_nullable, "
        "pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) AS DEFAULT_SOURCE, "
        "cd.description AS comment, "
        "null AS collation, "
        "0 AS identity_start "
        "FROM "
        "pg_catalog.pg_class c "
        "JOIN pg_catalog.pg_namespace nsp on nsp.oid = c.relnamespace "
        "JOIN pg_catalog.pg_attribute a ON (a.attnum > 0 AND a.attrelid = c.oid) "
        "JOIN pg_catalog.pg_type t ON (t.oid = a.atttypid) "
        "LEFT JOIN pg_catalog.pg_attrdef ad ON (ad.adrelid = c.oid AND ad.adnum = a.attnum AND a.atthasdef) "
        "LEFT JOIN pg_catalog.pg_description cd ON (cd.objoid = c.oid AND cd.objsubid = a.attnum) ");
    // The join leaves out a collation equal to the type's own, so the name is null for a column
    // that needs no COLLATE clause. The number 17 is the length of the replaced placeholder and
    // must change along with it.
    if (v >= 9) {
        q.replace(q.indexOf(QLatin1String("null AS collation")), 17, QStringLiteral("coll.collname AS collation"));
        q += QStringLiteral("LEFT JOIN pg_catalog.pg_collation coll ON (coll.oid = a.attcollation AND a.attcollation <> t.typcollation) ");
    }
    if (v >= 10) {
        // The number 19 is the length of the placeholder "0 AS identity_start", which gives way to
        // the settings of the sequence.
        q.replace(q.indexOf(QLatin1String("0 AS identity_start")), 19,
                  QStringLiteral("s.seqstart AS identity_start, s.seqincrement AS identity_inc, s.seqmin AS "
                                 "identity_min, s.seqmax AS identity_max, s.seqcache AS identity_cache, case when "
                                 "s.seqcycle then 'Y' else 'N' end AS identity_cycle "));
        // A dependency of type 'i' ties an identity column to its sequence, while the sequence of
        // a serial column hangs on 'a'. As left joins, these keep columns without a sequence in
        // the result.
        q += QStringLiteral(
            "LEFT JOIN pg_catalog.pg_depend d ON c.oid = d.refobjid AND d.refobjsubid = a.attnum AND d.deptype = "
            "'i' AND a.attidentity IN ('a', 'd') "
            "LEFT JOIN pg_catalog.pg_class cs ON d.objid = cs.oid AND cs.relkind = 'S' "
            "LEFT JOIN pg_catalog.pg_sequence s ON s.seqrelid = cs.oid ");
    }
    if (withTableId)
        q += QStringLiteral("WHERE c.oid = :TableId ");
    else
        q += QStringLiteral("WHERE c.relname = :TableName AND nsp.nspname = :SchemaName ");
    // A column with attinhcount 0 is not inherited from any parent table.
    if (ownColumnsOnly)
        q += QStringLiteral("AND attinhcount = 0 ");
    // The order is that of declaration. A dropped column still has its row in pg_attribute, but
    // its atttypid is 0, so the inner join with pg_type removes it.
    q += QStringLiteral("ORDER BY a.attnum");
    if (v <= 8) {
        const qsizetype at = q.indexOf(QLatin1String("cd.description AS comment"));
        q.replace(at, 25, QStringLiteral("cd.description::varchar(4000) AS comment"));
    }
    return q;
}

// The catalogue's values for one column, held as text. Identity fields stay empty below version 10
// and generated below 12, so the later tests on them simply fail.
struct PGColumnRow {
    QString name, type, alt, length, precision, scale, nullable, defaultValue, comment, collation;
    QString generated, identity;
    QString identityStart, identityInc, identityMin, identityMax, identityCache, identityCycle;
};

// Only char, varchar and numeric take their size from the catalogue's
// numbers; every other type with a modifier is written the way the
// catalogue formats it, and one without gets no size. The storage length
// the numbers fall back to would write time(8) or interval(16).
void pgSettleSize(PGColumnRow &r, int v)
{
    static const QSet<QString> sized = {QStringLiteral("char"), QStringLiteral("varchar"), QStringLiteral("numeric")};
    // No declared size: the catalogue's own spelling is taken whole. An integer array, whose
    // typname is _int4, has length -1 and no scale and becomes integer[].
    if (v >= 9 && r.length.startsWith(u'-') && r.scale.isEmpty()) {
        r.type = r.alt;
        r.length.clear();
        r.precision.clear();
        return;
    }
    // These keep their numbers. A numeric(10,2) also carries the length 655362 from the query, but
    // PGColumnTypeText looks at precision and scale first.
    if (sized.contains(r.type))
        return;
    // A time(3) is written "time(3) without time zone" from the catalogue. An integer has no
    // bracket there and keeps its name, and its precision 32 and scale 0 are cleared so that no
    // size is written.
    if (v >= 9 && r.alt.contains(u'('))
        r.type = r.alt;
    r.length.clear();
    r.precision.clear();
    r.scale.clear();
}

void mapTypeName(PGColumnRow &r)
{
    static const QSet<QString> ints = {QStringLiteral("int"), QStringLiteral("integer"), QStringLiteral("bigint"),
                                       QStringLiteral("tinyint"), QStringLiteral("smallint")};
    // An integer column fed by nextval is written as a serial type: integer with
    // nextval('orders_id_seq'::regclass) becomes serial. PGGetColumnDefs then drops the default.
    if (ints.contains(r.type) && r.defaultValue.startsWith(QLatin1String("nextval("))) {
        if (r.type == QLatin1String("tinyint") || r.type == QLatin1String("smallint"))
            r.type = QStringLiteral("smallserial");
        else if (r.type == QLatin1String("bigint"))
            r.type = QStringLiteral("bigserial");
        else
            r.type = QStringLiteral("serial");
        return;
    }
    // Names of other products; PostgreSQL's own bit and money stay.
    static const QList<QPair<QString, QString>> replacements = {
        {QStringLiteral("tinyint"), QStringLiteral("smallint")},
        {QStringLiteral("datetime"), QStringLiteral("timestamp")},
        {QStringLiteral("uniqueidentifier"), QStringLiteral("uuid")},
        {QStringLiteral("nvarchar"), QStringLiteral("varchar")},
        {QStringLiteral("nchar"), QStringLiteral("char")},
        {QStringLiteral("ntext"), QStringLiteral("text")},
        {QStringLiteral("decimal"), QStringLiteral("numeric")},
        {QStringLiteral("float"), QStringLiteral("double precision")},
        {QStringLiteral("image"), QStringLiteral("bytea")},
    };
    // Only a whole, bare name matches, so a type that already carries a size from the catalogue's
    // spelling is left alone.
    for (const auto &rep : replacements) {
        if (r.type == rep.first) {
            r.type = rep.second;
            return;
        }
    }
}

QString pgFieldText(const TCatalogQuery &q, const QString &name)
{
    return q.Text(name).trimmed();
}

} // namespace

// The marks :TableId, or :TableName and :SchemaName, are still in the returned text, and the
// caller has to replace them.
QString PGColumnDefsSQL(int MajorVersion, bool WithTableId, bool OwnColumnsOnly)
{
    return pgColumnQuery(MajorVersion, WithTableId, OwnColumnsOnly);
}

// A TableId, when given, decides alone and the names are not looked at. Otherwise the names may
// come quoted, and TableName may contain its schema. Returns one line per column and adds to
// ColDefs if that is not null.
QString PGGetColumnDefs(TDataSet *Dataset, const QString &TableId, const QString &TableName,
                        const QString &SchemaName, TwzColDefs *ColDefs, bool OwnColumnsOnly)
{
    // Read ahead of the try block, so an exception from here reaches the caller.
    const int v = PGGetServerMajorVersion(Dataset);
    try {
        const bool withId = !TableId.isEmpty();
        const QString query = pgColumnQuery(v, withId, OwnColumnsOnly);
        QString writtenObject, writtenSchema, objectPart, schemaPart, database;
        if (!withId) {
            // The split runs twice: the first keeps the quotes, which later tell whether a part
            // may be folded, and the second gives the form to look up.
            PGSplitObjectName(TableName, SchemaName, Dataset, false, writtenObject, writtenSchema, database);
            PGSplitObjectName(TableName, SchemaName, Dataset, true, objectPart, schemaPart, database);
            // The split leaves the object name quoted, and the schema too when it came from the
            // default, so both are unquoted here to match the catalogue.
            objectPart = UnquoteDouble(objectPart);
            schemaPart = UnquoteDouble(schemaPart);
        }
        // Works on a copy, so the query with its marks is still there for the second attempt.
        auto fill = [&](const QString &object, const QString &schema) {
            QString sql = query;
            if (withId)
                return sql.replace(QLatin1String(":TableId"), WholeNumberText(TableId));
            sql.replace(QLatin1String(":TableName"), SQLLiteral(object, ddPGSQL));
            sql.replace(QLatin1String(":SchemaName"), SQLLiteral(schema, ddPGSQL));
            return sql;
        };

        std::unique_ptr<TCatalogQuery> q = std::make_unique<TCatalogQuery>(Dataset, fill(objectPart, schemaPart));
        // The first attempt used the name as written. Orders without quotes really means orders,
        // so if nothing was found, the unquoted parts are tried in lower case. Quoted parts are
        // never folded, and nothing is repeated if folding changes nothing.
        if (q->Eof() && !withId) {
            const bool objectFolds = !IsDoubleQuoted(writtenObject) && writtenObject != writtenObject.toLower();
            const bool schemaFolds = !IsDoubleQuoted(writtenSchema) && writtenSchema != writtenSchema.toLower();
            if (objectFolds || schemaFolds) {
                const QString object = IsDoubleQuoted(writtenObject) ? objectPart : objectPart.toLower();
                const QString schema = IsDoubleQuoted(writtenSchema) ? schemaPart : schemaPart.toLower();
                q.reset();
                q = std::make_unique<TCatalogQuery>(Dataset, fill(object, schema));
            }
        }

        QList<PGColumnRow> rows;
        for (; !q->Eof(); q->Next()) {
            PGColumnRow r;
            r.name = q->Text(1).trimmed();
            // Lower case is needed because the type sets and the name mapping compare exactly.
            r.type = q->Text(2).trimmed().toLower();
            r.alt = pgFieldText(*q, QStringLiteral("FIELD_TYPE_ALT")).toLower();
            r.length = pgFieldText(*q, QStringLiteral("CHARACT_LENGTH"));
            r.precision = pgFieldText(*q, QStringLiteral("FIELD_PRECISION"));
            r.scale = pgFieldText(*q, QStringLiteral("FIELD_SCALE"));
            r.nullable = pgFieldText(*q, QStringLiteral("is_nullable")).toUpper();
            r.defaultValue = pgFieldText(*q, QStringLiteral("DEFAULT_SOURCE"));
            r.comment = pgFieldText(*q, QStringLiteral("comment"));
            r.collation = pgFieldText(*q, QStringLiteral("collation"));
            // Below version 10 the query has none of these columns, apart from a constant
            // identity_start.
            if (v >= 10) {
                r.identity = pgFieldText(*q, QStringLiteral("attidentity"));
                r.identityStart = pgFieldText(*q, QStringLiteral("identity_start"));
                r.identityInc = pgFieldText(*q, QStringLiteral("identity_inc"));
                r.identityMin = pgFieldText(*q, QStringLiteral("identity_min"));
                r.identityMax = pgFieldText(*q, QStringLiteral("identity_max"));
                r.identityCache = pgFieldText(*q, QStringLiteral("identity_cache"));
                r.identityCycle = pgFieldText(*q, QStringLiteral("identity_cycle"));
            }
            if (v >= 12)
                r.generated = pgFieldText(*q, QStringLiteral("attgenerated"));
            rows.append(r);
        }
        q.reset();

        QString result;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            PGColumnRow &r = rows[i];
            const QString name = PGQuoteDBObjectName(r.name, QString(), true);
            pgSettleSize(r, v);
            mapTypeName(r);
            // A timestamp with a precision already took the catalogue's spelling in pgSettleSize.
            // This catches the plain one, which becomes "timestamp without time zone".
            if (v >= 9 && r.type == QLatin1String("timestamp")) {
                r.type = r.alt;
                r.length.clear();
                r.precision.clear();
                r.scale.clear();
            }
            // A serial type creates its own sequence and default, so a second DEFAULT must not be
            // written.
            if (r.type.contains(QLatin1String("serial")))
                r.defaultValue.clear();
            QString computed;
            bool stored = false;
            // The value 's' marks a stored generated column. Its expression comes from the same
            // place as a default, so it is moved over and the default is cleared.
            if (!r.defaultValue.isEmpty() && r.generated == QLatin1String("s")) {
                computed = r.defaultValue;
                stored = true;
                r.defaultValue.clear();
            }
            QString identityType, identityParams;
            // The catalogue has 'a' for ALWAYS and 'd' for BY DEFAULT; other columns have an empty
            // value and get no identity clause.
            if (r.identity == QLatin1String("a") || r.identity == QLatin1String("d")) {
                identityType = r.identity == QLatin1String("a") ? QStringLiteral("ALWAYS") : QStringLiteral("BY DEFAULT");
                // PostgreSQL sequences have no ORDER option, so an empty text goes in its place.
                // PGColumnTypeText turns the result into SQL.
                identityParams = SequenceOptionsToText(r.identityMin, r.identityMax, r.identityInc, r.identityStart,
                                                       QString(), r.identityCache, QString(), r.identityCycle,
                                                       QStringLiteral(" = "), false);
            }
            result += QStringLiteral("  ") + name + u' '
                      + PGColumnTypeText(name, r.type, r.defaultValue, computed, stored, r.length, r.scale,
                                         r.precision, r.nullable != QLatin1String("YES"), r.comment, r.collation,
                                         identityType, identityParams, ColDefs, false, false);
            // The comma follows each line but the last, so the caller can close the column list
            // straight after the text.
            if (i + 1 < rows.size())
                result += u',';
            result += QStringView(ScriptLineBreak);
        }
        return result;
    } catch (const Exception &) {
        // Ignored: columns that cannot be read give none; the caller marks the script.
        ignoreErrors<AnyError>("closing a catalogue cursor whose read already failed", [&] { Dataset->Close(); });
        return QString();
    }
}

// --- comments and statements -------------------------------------------------

QString PGGetTableComment(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                          const QString &ObjectId, TDataSet *Dataset)
{
    try {
        // A FullName, if given, replaces the separate names, with SchemaName serving as the
        // default schema for the split.
        QString object = ObjectName, schema = SchemaName, database;
        if (!FullName.isEmpty())
            PGSplitObjectName(FullName, SchemaName, Dataset, false, object, schema, database);
        // An objsubid of 0 is the comment on the table itself; its columns have their own numbers
        // there. The test on classoid is needed because oids are unique only within one catalogue
        // table.
        QString sql = QStringLiteral(
            "SELECT description FROM pg_catalog.pg_description d JOIN pg_catalog.pg_class c ON d.objoid = c.oid "
            "JOIN pg_catalog.pg_class AS cc ON d.classoid = cc.oid and cc.relname = 'pg_class' JOIN "
            "pg_catalog.pg_namespace n ON (n.oid = c.relnamespace) WHERE d.objsubid = 0 AND c.relkind in ('r', "
            "'v', 'f', 'p') ");
        // An id needs no schema, so the join with pg_namespace is removed. The text to remove must
        // match the query above to the letter, or the join stays in.
        if (!ObjectId.isEmpty()) {
            sql.remove(QStringLiteral("JOIN pg_catalog.pg_namespace n ON (n.oid = c.relnamespace) "));
            sql += QStringLiteral("AND c.oid = ") + WholeNumberText(ObjectId) + u' ';
        } else {
            // The split kept the quotes, so they are stripped here. The object name is matched in
            // the case it was given.
            sql += QStringLiteral("AND n.nspname = ") + SQLLiteral(UnquoteDouble(schema), ddPGSQL)
                   + QStringLiteral(" AND c.relname = ") + SQLLiteral(UnquoteDouble(object), ddPGSQL);
        }
        return CatalogScalar(Dataset, sql).trimmed();
    } catch (const Exception &) {
        // Ignored: a comment that cannot be read is left out of the script.
        return QString();
    }
}

// A FullName goes in as it is and must already be quoted. Otherwise the parts are quoted one by
// one: schema sales and object Orders give sales."Orders".
QString PGCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                     const QString &ObjectType, const QString &Comment, const QString &Terminator)
{
    QString name = FullName;
    if (name.isEmpty()) {
        name = PGQuoteDBObjectName(ObjectName, QString(), true);
        if (!SchemaName.isEmpty())
            name = PGQuoteDBObjectName(SchemaName, QString(), true) + u'.' + name;
    }
    return QStringLiteral("COMMENT ON ") + ObjectType + u' ' + name + QStringLiteral(" IS ")
           + SQLLiteral(Comment, ddPGSQL) + Terminator;
}

// Jobs belong to the pg_cron extension and are removed by a function call on their id, as there is
// no DROP statement for them.
QString PGUnscheduleJobSQL(const QString &JobId, const QString &Terminator)
{
    return QStringLiteral("SELECT cron.unschedule(") + WholeNumberText(JobId) + u')' + Terminator;
}

// Gives an empty text when there are no options or IncludeDrop is off. A job is identified by
// JobId, anything else by ObjectName.
QString PGDropStatement(const QString &JobId, const QString &ObjectName, const QString &ObjectType,
                        const TDBObjectScriptOptions *Options, const QString &Terminator, bool IsForeign)
{
    if (!Options || !Options->IncludeDrop)
        return QString();
    if (ObjectType == QLatin1String("JOB")) {
        // The job path does not pass through ScriptDropStatement, so the line break and the
        // commenting out are handled here.
        const QString statement = PGUnscheduleJobSQL(JobId, Terminator) + QStringView(ScriptLineBreak);
        return Options->CommentOutDrop ? CommentOutStatement(statement) : statement;
    }
    // FOREIGN becomes part of the object type, as in FOREIGN TABLE.
    return ScriptDropStatement(IsForeign ? QStringLiteral("FOREIGN ") + ObjectType : ObjectType, ObjectName,
                               Terminator, Options, ddPGSQL);
}

// The blank at the end lets the clause stand directly before a name. Null options count as the
// clause not being wanted.
QString PGIfNotExistsClause(const TDBObjectScriptOptions *Options)
{
    return Options && Options->ExistenceClauses ? QStringLiteral("IF NOT EXISTS ") : QString();
}

} // namespace tabulix
