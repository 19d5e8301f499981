/*
 * Handles SQL Server object names, comment statements, version checks and column definitions.
 * Names are split into object, schema and database, then bracketed for scripts or stripped of
 * quotes for literals and catalogue lookups. Comment statements call the extended property
 * procedures, with the schema taken from the name, the connection or the running session.
 * MSSQLGetColumnDefs picks the sys views or the older system tables by server version; both
 * queries feed one reader, which formats its rows through MSSQLColumnTypeText. Version and column
 * reads swallow an Exception and answer with zeros or empty text.
 */
#include "wzcommon/dialects/wzUtils_MSSQL.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <cmath>

namespace tabulix {

namespace {

bool isBracketedName(const QString &s)
{
    return IsQuotedIdentifier(s, 4);
}

// A closing bracket inside the name is doubled, since it would otherwise end the identifier:
// Order]s becomes [Order]]s]. A name that is already quoted comes back unchanged, because
// MSSQLNeedsQuoting answers false for it.
QString mssqlBracketedIfNeeded(const QString &s)
{
    return MSSQLNeedsQuoting(s) ? QStringLiteral("[") + QString(s).replace(u']', QStringLiteral("]]")) + u']' : s;
}

// An N'...' literal.
QString unicodeLiteral(const QString &value)
{
    return u'N' + SQLLiteral(value, ddMSSQL);
}

} // namespace

// Strips quote style 1 and then style 4. This is needed before a name goes into a literal or a
// catalogue comparison, where brackets would count as part of the name.
QString MSSQLBareName(const QString &Name)
{
    return UnquoteByStyle(UnquoteByStyle(Name, 1), 4);
}

// Answers false for an empty name and for one already quoted in either style, so quoting twice
// does no harm.
bool MSSQLNeedsQuoting(const QString &Name)
{
    if (Name.isEmpty() || isBracketedName(Name) || IsQuotedIdentifier(Name, 1))
        return false;
    const QChar first = Name.front();
    if (first >= u'0' && first <= u'9')
        return true;
    // One upper-case letter is enough: Orders gets brackets, orders does not unless it is a
    // keyword.
    if (Name != Name.toLower() || IsSQLKeyword(Name, ddMSSQL))
        return true;
    // A dot counts as plain, so dbo.orders passes as a whole. A qualified name should be split
    // before its parts are tested, as MSSQLQuoteDBObjectName does.
    for (QChar c : Name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || c == u'_' || c == u'#' || c == u'$' || c == u'.';
        if (!plain)
            return true;
    }
    return false;
}

QString MSSQLQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool AsSingleName)
{
    if (Name.isEmpty())
        return QString();
    if (AsSingleName)
        return mssqlBracketedIfNeeded(Name);
    // Splitting with Unquote false keeps existing brackets, so quoted parts are not wrapped again,
    // and the null dataset means no server query. Sales.Orders splits into schema Sales and object
    // Orders and is put together as [Sales].[Orders]; missing parts are left out together with
    // their dots.
    QString object, schema, database;
    MSSQLSplitObjectName(Name, DefaultSchema, nullptr, false, object, schema, database);
    QString result = mssqlBracketedIfNeeded(object);
    if (!schema.isEmpty())
        result = mssqlBracketedIfNeeded(schema) + u'.' + result;
    if (!database.isEmpty())
        result = mssqlBracketedIfNeeded(database) + u'.' + result;
    return result;
}

void MSSQLSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                          QString &ObjectName, QString &SchemaName, QString &DatabaseName)
{
    // The outputs are cleared before the inputs are read, so Name and DefaultSchema must not be
    // the same strings as any output. commentStatement works on copies for this reason.
    ObjectName.clear();
    SchemaName.clear();
    DatabaseName.clear();
    auto finish = [&] {
        if (!Unquote)
            return;
        for (QString *part : {&ObjectName, &SchemaName, &DatabaseName})
            *part = MSSQLBareName(*part);
    };
    // A known schema is cut off as a prefix, case-sensitively, and the rest is the object name
    // even if it contains dots. With DefaultSchema dbo, dbo.a.b gives object a.b.
    if (!DefaultSchema.isEmpty() && Name.startsWith(DefaultSchema + u'.')) {
        SchemaName = DefaultSchema;
        ObjectName = Name.mid(DefaultSchema.size() + 1);
        finish();
        return;
    }
    QString name = Name;
    // The counts make sure that one pair encloses the whole name. [dbo].[t] also begins and ends
    // with brackets, but has two of each; stripping it would leave dbo].[t.
    if (name.startsWith(u'[') && name.endsWith(u']') && name.count(u'[') == 1 && name.count(u']') == 1)
        name = name.mid(1, name.size() - 2);
    else if (IsDoubleQuoted(name) && name.count(u'"') == 2)
        name = name.mid(1, name.size() - 2);
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
        ObjectName = name;
        // Passing a dataset costs a query for each name without a dot; with null the schema stays
        // empty.
        if (Dataset) {
            try {
                SchemaName = CatalogScalar(Dataset, QStringLiteral("select schema_name()")).trimmed();
            } catch (const Exception &) {
                // Ignored: without a current schema the name stays unqualified.
                SchemaName.clear();
            }
        }
        finish();
        return;
    }
    // With nothing before the dot there is no schema to split off, so the whole text, dot
    // included, becomes the object name.
    if (dot == 0) {
        ObjectName = name;
        return;
    }
    SplitDottedName(name, ddMSSQL, ObjectName, SchemaName, DatabaseName);
    finish();
}

namespace {

// Serves both tables and columns: a null ColumnName means the comment belongs to the table. Set at
// most one of Drop and Update, since Update picks the procedure while Drop leaves out the value;
// with neither, the property is added. QualifiedName, when given, takes the place of TableName.
QString commentStatement(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                         const QString *ColumnName, const QString &Comment, const QString &Terminator,
                         TDataSet *Dataset, bool Drop, bool Update)
{
    QString table = TableName, schema = SchemaName, database;
    if (!QualifiedName.isEmpty())
        MSSQLSplitObjectName(QualifiedName, SchemaName, nullptr, false, table, schema, database);
    // Without a schema or a connection to ask, the statement names the
    // caller's default schema when it runs. A procedure takes only constants
    // and variables, so the schema goes into a variable, declared in a batch
    // of its own: several such statements may share the caller's batch.
    const bool atRunTime = schema.isEmpty() && !Dataset;
    // A schema found in the name wins, then the one the connection reports, then the variable
    // filled at run time. Asking the connection can throw, as MSSQLGetCurrentSchema does not
    // catch.
    QString schemaValue;
    if (!schema.isEmpty())
        schemaValue = unicodeLiteral(MSSQLBareName(schema));
    else if (Dataset)
        // Written as a literal: a schema may hold blanks or quotes.
        schemaValue = unicodeLiteral(MSSQLGetCurrentSchema(Dataset));
    else
        schemaValue = QStringLiteral("@schema_name");
    const QString procedure = Update ? QStringLiteral("sp_updateextendedproperty")
                              : Drop ? QStringLiteral("sp_dropextendedproperty")
                                     : QStringLiteral("sp_addextendedproperty");
    QString sql = QStringLiteral("EXECUTE ") + procedure + QStringLiteral("\r\n  N'MS_Description'\r\n");
    // The arguments are positional, and sp_dropextendedproperty has no value parameter. A value
    // passed to it would be read as the next argument.
    if (!Drop)
        sql += QStringLiteral("  ,") + unicodeLiteral(Comment) + QStringLiteral("\r\n");
    sql += QStringLiteral("  ,N'SCHEMA'\r\n  ,") + schemaValue + QStringLiteral("\r\n  ,N'TABLE'\r\n  ,")
           + unicodeLiteral(MSSQLBareName(table)) + QStringLiteral("\r\n");
    // The column level is given as NULL for a table comment. The column name goes in as it is,
    // unlike the table and schema, so the caller passes it without brackets.
    if (ColumnName)
        sql += QStringLiteral("  ,N'COLUMN'\r\n  ,") + unicodeLiteral(*ColumnName);
    else
        sql += QStringLiteral("  ,NULL\r\n  ,NULL");
    // The finished statement becomes a literal itself, so its inner quotes are escaped a second
    // time. It must be complete before this step, and the terminator is added afterwards, outside
    // the literal.
    if (atRunTime)
        sql = QStringLiteral("EXECUTE sp_executesql ")
              + unicodeLiteral(QStringLiteral("DECLARE @schema_name sysname;\r\nSET @schema_name = SCHEMA_NAME();\r\n")
                               + sql);
    return sql + Terminator;
}

} // namespace

QString MSSQLTableCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                             const QString &Comment, const QString &Terminator, TDataSet *Dataset, bool Drop,
                             bool Update)
{
    return commentStatement(QualifiedName, TableName, SchemaName, nullptr, Comment, Terminator, Dataset, Drop, Update);
}

QString MSSQLColumnCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                              const QString &ColumnName, const QString &Comment, const QString &Terminator,
                              TDataSet *Dataset, bool Drop, bool Update)
{
    return commentStatement(QualifiedName, TableName, SchemaName, &ColumnName, Comment, Terminator, Dataset, Drop,
                            Update);
}

// --- server facts ------------------------------------------------------------

namespace {

// Maps the product version to a year as text, and to NULL for a version outside the list.
// readVersion takes the year by position, so MajorVersion must stay the second column.
const char kVersionQuery[] =
    "SELECT @@Version as version, CASE WHEN CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '8%' "
    "THEN '2000' WHEN CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '9%' THEN '2005' WHEN "
    "CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '10%' THEN '2008' WHEN CONVERT(VARCHAR(128), "
    "SERVERPROPERTY ('productversion')) like '11%' THEN '2012' WHEN CONVERT(VARCHAR(128), SERVERPROPERTY "
    "('productversion')) like '12%' THEN '2014' WHEN CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) "
    "like '13%' THEN '2016' WHEN CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '14%' THEN '2017' "
    "WHEN CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '15%' THEN '2019' WHEN "
    "CONVERT(VARCHAR(128), SERVERPROPERTY ('productversion')) like '16%' THEN '2022' ELSE NULL END AS "
    "MajorVersion, SERVERPROPERTY('ProductLevel') AS ProductLevel, SERVERPROPERTY('Edition') AS Edition, "
    "SERVERPROPERTY('productversion') AS ProductVersion";

// The product year and the product version's major number.
void readVersion(TDataSet *Dataset, int &year, int &productMajor)
{
    // Zeros mean unknown, and toInt also gives 0 for the NULL year of an unlisted version. Product
    // version 15.0.2000.5 gives year 2019 and major 15; a 17.x version gives year 0 and major 17.
    year = 0;
    productMajor = 0;
    try {
        TCatalogQuery q(Dataset, QString::fromLatin1(kVersionQuery));
        if (q.Eof())
            return;
        year = q.Text(1).trimmed().toInt();
        productMajor = q.Text(QStringLiteral("ProductVersion")).section(u'.', 0, 0).trimmed().toInt();
    } catch (const Exception &) {
        // Ignored: a server that does not tell its version is taken as the oldest.
        year = 0;
        productMajor = 0;
    }
}

} // namespace

// Returns the product year, such as 2019, not the major number of the product version; 0 means the
// year is unknown.
int MSSQLGetServerMajorVersion(TDataSet *Dataset)
{
    int year = 0, productMajor = 0;
    readVersion(Dataset, year, productMajor);
    return year;
}

// Both numbers are needed, since a version too new for the year table has year 0. An unknown
// version gives false, which sends MSSQLGetColumnDefs to the old catalogue first.
bool MSSQLIs2005OrLater(TDataSet *Dataset)
{
    int year = 0, productMajor = 0;
    readVersion(Dataset, year, productMajor);
    // Product versions newer than the year table (17 and on) are later too.
    return year > 2004 || productMajor >= 17;
}

// True needs at least one row, so a database with no table visible to the login also answers
// false.
bool MSSQLHasInformationSchema(TDataSet *Dataset)
{
    try {
        TCatalogQuery q(Dataset, QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.TABLES"));
        return !q.Eof();
    } catch (const Exception &) {
        // Ignored: a server that cannot be asked is taken as having no information schema.
        return false;
    }
}

// Errors reach the caller here, unlike in MSSQLSplitObjectName, which runs the same query but
// swallows them.
QString MSSQLGetCurrentSchema(TDataSet *Dataset)
{
    return TrimRightText(CatalogScalar(Dataset, QStringLiteral("select schema_name()")));
}

// --- columns -----------------------------------------------------------------

QString MSSQLColumnTypeText(const QString &Name, const QString &TypeName, const QString &DefaultValue,
                            const QString &Computed, bool Persisted, const QString &Length, const QString &Scale,
                            const QString &Precision, const QString &Collation, bool NotNull,
                            const QString &IdentityType, const QString &IdentityParams, const QString &Comment,
                            TwzColDefs *ColDefs, bool ClausesOnly)
{
    // The type is lowered once, so that the comparisons below work for any spelling; the script
    // shows it in upper case. With ColDefs given, an item is added for each call and filled
    // alongside the text.
    const QString type = TypeName.toLower();
    TwzColDef *item = nullptr;
    if (ColDefs)
        item = ColDefs->AddItem(Name, ftUnknown, false, -1, -1, QString(), QString(), Computed, QString(), QString(),
                                QString(), QString(), false, false, QString(), QString());
    QString text;
    // A computed column gets its type from the expression, so type, collation, default, identity
    // and NOT NULL are all skipped.
    if (!Computed.isEmpty()) {
        text = QStringLiteral("AS ") + Computed;
        if (Persisted)
            text += QStringLiteral(" PERSISTED");
        if (item)
            item->SetComputedStored(Persisted);
    } else {
        if (!ClausesOnly) {
            text = type.toUpper();
            int size = -1;
            QString sizeText;
            if (type == QLatin1String("varchar") || type == QLatin1String("char") || type == QLatin1String("varbinary")
                || type == QLatin1String("binary")) {
                // These types count one byte per unit, so the length is used directly. A length of
                // -1 marks the MAX form, and the item's size is then -1 too.
                sizeText = Length == QLatin1String("-1") ? QStringLiteral("MAX") : Length;
                size = Length.toInt();
            } else if (type == QLatin1String("nvarchar") || type == QLatin1String("nchar")) {
                if (Length == QLatin1String("-1")) {
                    sizeText = QStringLiteral("MAX");
                } else {
                    // The catalogue gives the length in bytes, and these types use two bytes per
                    // unit: 100 becomes NVARCHAR(50).
                    size = int(std::lround(Length.toDouble() / 2.0));
                    sizeText = QString::number(size);
                }
            } else if (type == QLatin1String("datetime2") || type == QLatin1String("time2")
                       || type == QLatin1String("datetimeoffset") || type == QLatin1String("time")) {
                // For the time types the scale is the number of fractional second digits, so scale
                // 7 gives DATETIME2(7).
                sizeText = Scale;
                bool ok = false;
                const int s = Scale.toInt(&ok);
                if (ok)
                    size = s;
            } else if (type == QLatin1String("decimal") || type == QLatin1String("numeric")) {
                // A bare NUMERIC is NUMERIC(18, 0): the fractions would go.
                sizeText = Precision + QStringLiteral(", ") + Scale;
                size = Precision.toInt();
                if (item)
                    item->SetScale(Scale.toInt());
            }
            if (!sizeText.isEmpty())
                text += u'(' + sizeText + u')';
            if (item)
                item->SetSize(size);
        }
        // From here on the clauses are written even with ClausesOnly. Each starts with a blank,
        // and the trim at the end removes the leading one when no type was written.
        if (!Collation.isEmpty()) {
            text += QStringLiteral(" COLLATE ") + Collation;
            if (item)
                item->SetCollation(Collation);
        }
        if (!DefaultValue.isEmpty()) {
            // The server keeps default definitions in parentheses, as in ((0)). They are stripped
            // here, and the item gets the same value as the script.
            const QString value = StripEnclosingChars(DefaultValue, u'(', u')');
            text += QStringLiteral(" DEFAULT ") + value;
            if (item)
                item->SetDefaultValue(value);
        }
        // IdentityType decides whether the clause appears. mssqlReadColumns passes parameters for
        // every row, so they say nothing about whether the column is an identity.
        if (!IdentityType.isEmpty()) {
            text += QStringLiteral(" IDENTITY(") + SequenceOptionsToSQL(IdentityParams, ddMSSQL) + u')';
            if (item) {
                item->SetIdentityType(QStringLiteral("IDENTITY"));
                item->SetIdentityParams(IdentityParams);
            }
        }
        if (NotNull) {
            text += QStringLiteral(" NOT NULL");
            if (item)
                item->SetRequired(true);
        }
    }
    // A computed column is recorded with an empty SQL type. The comment goes into the item alone;
    // in a script it needs a statement of its own, as MSSQLColumnCommentSQL builds.
    if (item) {
        item->SetSQLType(Computed.isEmpty() ? type : QString());
        item->SetDataType(FieldTypeFromSQLType(Computed.isEmpty() ? type : QString(), ddMSSQL));
        item->SetSQLTypeFull(text);
        item->SetComment(Comment);
    }
    return text.trimmed();
}

namespace {

// Reads the system tables of servers before 2005. It ends at "o.name = ", so the caller must
// append the table literal. The sysname filter matters because that type shares its xtype with
// nvarchar and would return such columns twice. IDENTITY_SOURCE is null here, so no identity
// clause comes from this query.
const char kLegacyColumnQuery[] =
    "SELECT c.colorder as FIELD_POSITION, cast(c.name as varchar(128)) AS FIELD_NAME, cast(t.name as "
    "varchar(128)) AS TYPE_NAME, c.length as FIELD_LENGTH, c.xprec as FIELD_PRECISION, c.xscale as FIELD_SCALE, "
    "cast(p.value as varchar(4000)) AS FIELD_DESCR, cast(co.text as varchar(4000)) as DEFAULT_SOURCE, (select "
    "cast(text as varchar(4000))  from syscomments  where id = c.id    and c.iscomputed = 1    and number = "
    "c.colid) as COMPUTED_SOURCE, 0 as is_persisted, cast(c.collation as varchar(128)) as COLLATION_NAME, "
    "c.isnullable as IS_NULLABLE, null as IDENTITY_SOURCE, 1 as IdentitySeed, 1 as IdentityInc FROM syscolumns c "
    "INNER JOIN systypes t ON c.xtype = t.xtype LEFT JOIN sysobjects o ON c.id = o.id LEFT JOIN sysproperties p ON "
    "(p.smallid = c.colid AND p.id = c.id) LEFT JOIN syscomments co ON c.cdefault = co.id, sysusers u WHERE t.name "
    "<> 'sysname'   AND u.uid = o.uid   AND o.name = ";

// Ends at "c.object_id = " and needs the numeric id appended. The aliases that mssqlReadColumns
// reads must match those of the legacy query. The joins for computed columns, defaults, identities
// and comments are left joins, since a plain column has none of these and must still be listed.
const char kMSSQLColumnQuery[] =
    "SELECT c.column_id as FIELD_POSITION, cast(c.name as varchar(128)) AS FIELD_NAME, cast(tp.name as "
    "varchar(128)) AS TYPE_NAME, c.precision as CHAR_LENGTH, c.max_length as FIELD_LENGTH, c.precision as "
    "FIELD_PRECISION, c.scale as FIELD_SCALE, cast(p.value as varchar(4000)) AS FIELD_DESCR, cast(dc.definition as "
    "varchar(4000)) as DEFAULT_SOURCE, cast(cc.definition as varchar(4000)) as COMPUTED_SOURCE, cc.is_persisted, "
    "cast(c.collation_name as varchar(128)) as COLLATION_NAME, cast(c.is_nullable as varchar(1)) as IS_NULLABLE, "
    "CASE WHEN ic.is_identity = 1 THEN 'IDENTITY' ELSE NULL END as IDENTITY_SOURCE, CAST(ISNULL(ic.seed_value,0) AS "
    "INT) AS IdentitySeed, CAST(ISNULL(ic.increment_value,0) AS INT) AS IdentityInc FROM sys.all_columns c WITH "
    "(NOWAIT) INNER JOIN sys.types tp WITH (NOWAIT) ON c.user_type_id = tp.user_type_id LEFT JOIN "
    "sys.computed_columns cc WITH (NOWAIT) ON c.[object_id] = cc.[object_id] AND c.column_id = cc.column_id LEFT "
    "JOIN sys.default_constraints dc WITH (NOWAIT) ON c.default_object_id != 0 AND c.[object_id] = "
    "dc.parent_object_id AND c.column_id = dc.parent_column_id LEFT JOIN sys.identity_columns ic WITH (NOWAIT) ON "
    "c.is_identity = 1 AND c.[object_id] = ic.[object_id] AND c.column_id = ic.column_id LEFT JOIN "
    "sys.extended_properties p ON (p.major_id = c.object_id AND p.minor_id = c.column_id) WHERE c.object_id = ";

// Accepts the spellings a driver may give a bit value. Anything else counts as false, empty text
// included.
bool truthy(const QString &s)
{
    const QString t = s.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t");
}

QString mssqlReadColumns(TDataSet *Dataset, const QString &sql, TwzColDefs *ColDefs)
{
    TCatalogQuery q(Dataset, sql);
    const TDbEngine engine = GetDatasetEngine(Dataset);
    QStringList lines;
    // Works for both catalogue queries because it reads fields by alias, apart from the ordering,
    // which the SQL has to provide.
    for (; !q.Eof(); q.Next()) {
        const QString name = q.Text(QStringLiteral("FIELD_NAME")).trimmed();
        const QString nullable = q.Text(QStringLiteral("IS_NULLABLE")).trimmed().toUpper();
        // Nullability comes as 1, or as a word such as True, depending on query and driver. Other
        // values, an empty one included, make the column NOT NULL.
        const bool notNull = !(nullable.startsWith(u'1') || nullable.startsWith(u'T'));
        // The increment is the third argument and the seed the fourth; swapping them would still
        // run but give a wrong IDENTITY clause.
        const QString identityParams =
            SequenceOptionsToText(QString(), QString(), q.Text(QStringLiteral("IdentityInc")).trimmed(),
                                  q.Text(QStringLiteral("IdentitySeed")).trimmed(), QString(), QString(), QString(),
                                  QString(), QStringLiteral(" = "), false);
        const QString text = MSSQLColumnTypeText(
            name, q.Text(QStringLiteral("TYPE_NAME")).trimmed(), q.Text(QStringLiteral("DEFAULT_SOURCE")).trimmed(),
            q.Text(QStringLiteral("COMPUTED_SOURCE")).trimmed(), truthy(q.Text(QStringLiteral("is_persisted"))),
            q.Text(QStringLiteral("FIELD_LENGTH")).trimmed(), q.Text(QStringLiteral("FIELD_SCALE")).trimmed(),
            q.Text(QStringLiteral("FIELD_PRECISION")).trimmed(), TrimRightText(q.Text(QStringLiteral("COLLATION_NAME"))),
            notNull, q.Text(QStringLiteral("IDENTITY_SOURCE")).trimmed(), identityParams,
            TrimRightText(q.Text(QStringLiteral("FIELD_DESCR"))), ColDefs, false);
        lines << QStringLiteral("  ") + QuoteIdentifierIfNeeded(name, QString(), QString(), ddMSSQL, engine) + u' '
                     + text;
    }
    // No rows give an empty string rather than a lone line break, so the caller can tell that
    // nothing was read. Joining puts commas between the columns and none after the last.
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\n");
}

} // namespace

QString MSSQLGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           TwzColDefs *ColDefs)
{
    // The catalogue stores names without quotes, so brackets have to go before the names are
    // compared as literals.
    const QString table = MSSQLBareName(TableName);
    const QString schema = MSSQLBareName(SchemaName);
    // The table's name as a literal, and the schema's when one is given.
    auto tableCondition = [&](const char *schemaColumn) {
        // Completes a query that ends in "name = ". For table orders and schema dbo with s.name it
        // gives 'orders' and s.name = 'dbo', with a trailing blank so that ORDER BY can follow.
        // Without a schema, the table name alone decides.
        QString c = SQLLiteral(table, ddMSSQL) + u' ';
        if (!schema.isEmpty())
            c += QStringLiteral("and ") + QLatin1String(schemaColumn) + QStringLiteral(" = ")
                 + SQLLiteral(schema, ddMSSQL) + u' ';
        return c;
    };
    auto modern = [&]() -> QString {
        // The object id is looked up first and then put into the column query as a number. An
        // empty id means the table was not found, and the column query, which would lack its
        // right-hand side, is not run.
        const QString id = CatalogScalar(
            Dataset, QStringLiteral("SELECT o.object_id FROM sys.objects o WITH (NOWAIT) JOIN sys.schemas s WITH "
                                    "(NOWAIT) ON o.schema_id = s.schema_id WHERE o.name = ")
                         + tableCondition("s.name"));
        if (id.trimmed().isEmpty())
            return QString();
        return mssqlReadColumns(Dataset,
                                QString::fromLatin1(kMSSQLColumnQuery) + WholeNumberText(id)
                                    + QStringLiteral(" ORDER BY 1"),
                                ColDefs);
    };
    // The schema is matched against the owner in sysusers, as this catalogue has no separate
    // schemas. ORDER BY 1 sorts by FIELD_POSITION, the first column of both queries.
    const QString legacy =
        QString::fromLatin1(kLegacyColumnQuery) + tableCondition("u.name") + QStringLiteral("ORDER BY 1");
    try {
        // The version chooses the catalogue; a server of unknown version
        // tries the old one first and moves on when it lacks sysproperties.
        if (MSSQLIs2005OrLater(Dataset))
            return modern();
        try {
            return mssqlReadColumns(Dataset, legacy, ColDefs);
        } catch (const EDatabaseError &e) {
            // A missing sysproperties table shows that the server has the newer catalogue, so the
            // sys views are tried. Another database error gives an empty result without a second
            // attempt.
            if (!e.message().contains(QLatin1String("Invalid object name 'sysproperties'")))
                return QString();
            return modern();
        }
    } catch (const Exception &) {
        // Ignored: columns that cannot be read give none; the caller marks the script.
        return QString();
    }
}

} // namespace tabulix
