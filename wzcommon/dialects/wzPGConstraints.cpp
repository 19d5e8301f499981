/*
 * Builds PostgreSQL script text for indexes, constraints, sequences and privileges from the system
 * catalogs, and collects index, constraint and partition descriptions. The table builders split
 * source and target names first, then complete a fixed catalog query with a condition on the
 * object id or, without one, on the names. They run it through TCatalogQuery on the caller's
 * Dataset and read the rows by column position, so the select lists and the Text(n) calls must
 * change together. The index builder can take the constraint list to leave out indexes that
 * constraints create. The sequence builder instead opens the query the caller already set in
 * Dataset.
 */
#include "wzcommon/dialects/wzPGConstraints.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <algorithm>
#include <functional>

namespace tabulix {

namespace {

// The server cuts longer names to 63 characters, which could make two
// generated names one.
constexpr int kMaxIndexName = 63;
constexpr int kMaxConstraintName = 63;

// Read by position in PGGetIndexDDL: 1 is the index name, 2 and 3 the primary and unique flags, 4
// the key column numbers, 5 the column texts, 6 the expression flag, 8 the full definition. The
// subscripts of indkey start at 0 while pg_get_indexdef counts columns from 1, hence k + 1. The
// text ends inside the WHERE clause, so whatever is appended must start with AND. The schema
// tested is that of the index, which in PostgreSQL is also the schema of its table.
const QString kPGIndexQuery = QStringLiteral(
    "SELECT i.indexrelid, ic.relname, i.indisprimary, i.indisunique, i.indkey::varchar as indkey, ARRAY( SELECT "
    "pg_catalog.pg_get_indexdef(i.indexrelid, k + 1, true) FROM generate_subscripts(i.indkey, 1) as k ORDER BY k "
    ")::varchar as colnames, i.indexprs IS NOT NULL as indexprs, i.indpred IS NOT NULL as indpred, "
    "pg_catalog.pg_get_indexdef(i.indexrelid) as index_def FROM pg_catalog.pg_index as i, pg_catalog.pg_class as "
    "ic, pg_catalog.pg_class as c, pg_catalog.pg_namespace as ns WHERE ic.oid = i.indexrelid AND c.oid = "
    "i.indrelid AND ns.oid = ic.relnamespace ");

// A partition's index that belongs to an index of its partitioned table is
// made by that index; so is a constraint the partition or child table got
// from its parent.
const QString kNotInheritedIndex =
    QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_inherits ih WHERE ih.inhrelid = i.indexrelid)");
const QString kLocalConstraint = QStringLiteral("and a.conislocal ");

// The left join keeps constraints that name no column, such as CHECK (1 > 0), whose conkey matches
// no attribute. An inner join would drop them from the script. string_agg makes one row per
// constraint out of the joined columns, which is why the builder has to add a GROUP BY after its
// conditions.
const QString kConstraintQuery = QStringLiteral(
    "select a.conname,a.contype,pg_catalog.pg_get_constraintdef(a.oid) as expr,string_agg(c.attname, ',') as "
    "cols,a.confdeltype,a.confupdtype,a.condeferrable,a.condeferred from pg_catalog.pg_constraint a left join "
    "pg_catalog.pg_attribute c on (c.attrelid = a.conrelid and c.attnum in (select unnest(a.conkey))) ");

// pg_inherits holds plain inheritance children as well as partitions. For such a child
// relpartbound is null, so the row comes back without a bound expression.
const QString kPartitionQuery = QStringLiteral(
    "SELECT t.inhrelid, nmsp_child.nspname, child.relname, pg_get_expr(child.relpartbound, child.oid), "
    "nmsp_parent.nspname as parent_schema_name, parent.relname as parent_table_name FROM pg_catalog.pg_inherits t "
    "JOIN pg_catalog.pg_class parent ON t.inhparent = parent.oid JOIN pg_catalog.pg_class child ON t.inhrelid = "
    "child.oid JOIN pg_catalog.pg_namespace nmsp_parent ON nmsp_parent.oid = parent.relnamespace JOIN "
    "pg_catalog.pg_namespace nmsp_child ON nmsp_child.oid = child.relnamespace ");

// A null relacl means the built-in defaults apply, so acldefault stands in for it before
// aclexplode makes one row per privilege. Grantee 0 is the server's way to write PUBLIC, and the
// UNION supplies that name because pg_roles has no such row. The last test drops what a role
// granted to itself, which includes the owner's own default rights. %table_condition% sits inside
// the inner WHERE clause, where the aliases cl and nc are visible.
const QString kTablePrivilegesQuery = QStringLiteral(
    "SELECT u_grantor.rolname AS grantor, grantee.rolname AS grantee, c.table_schema, c.oid AS table_oid, c.relname "
    "AS table_name, c.prtype::varchar(64) AS privilege_type, CASE   WHEN (pg_catalog.pg_has_role(grantee.oid, "
    "c.relowner, 'USAGE'::text) OR c.grantable) THEN 'YES'::text   ELSE 'NO'::text END::varchar(3) AS is_grantable, "
    "CASE   WHEN (c.prtype = 'SELECT'::text) THEN 'YES'::text   ELSE 'NO'::text END::varchar(3) AS with_hierarchy "
    "FROM ( SELECT   cl.oid,   cl.relname,   nc.nspname AS table_schema,   cl.relowner,   "
    "(aclexplode(COALESCE(cl.relacl, acldefault('r'::\"char\", cl.relowner)))).grantor AS grantor,   "
    "(aclexplode(COALESCE(cl.relacl, acldefault('r'::\"char\", cl.relowner)))).grantee AS grantee,   "
    "(aclexplode(COALESCE(cl.relacl, acldefault('r'::\"char\", cl.relowner)))).privilege_type AS privilege_type,   "
    "(aclexplode(COALESCE(cl.relacl, acldefault('r'::\"char\", cl.relowner)))).is_grantable AS is_grantable FROM "
    "pg_catalog.pg_class cl   JOIN pg_catalog.pg_namespace nc ON cl.relnamespace = nc.oid WHERE cl.relkind = ANY "
    "(ARRAY['r'::\"char\", 'v'::\"char\", 'f'::\"char\", 'p'::\"char\", 'S'::\"char\"])   %table_condition% ) c(oid, "
    "relname, table_schema, relowner, grantor, grantee, prtype, grantable), pg_catalog.pg_roles u_grantor, (   "
    "SELECT oid, rolname FROM pg_catalog.pg_roles   UNION ALL   SELECT (0)::oid AS oid, 'PUBLIC'::name ) "
    "grantee(oid, rolname) WHERE (c.grantee = grantee.oid) AND (c.grantor = u_grantor.oid) AND (c.prtype = ANY "
    "(ARRAY['USAGE'::text, 'INSERT'::text, 'SELECT'::text, 'UPDATE'::text, 'DELETE'::text, 'TRUNCATE'::text, "
    "'REFERENCES'::text, 'TRIGGER'::text])) AND (pg_catalog.pg_has_role(u_grantor.oid, 'USAGE'::text) OR "
    "pg_catalog.pg_has_role(grantee.oid, 'USAGE'::text) OR (grantee.rolname = 'PUBLIC'::name)) AND grantee.rolname "
    "<> u_grantor.rolname");

// The union has two halves: table-wide privileges repeated for each live column, and privileges
// set on a column itself. Table-wide grants therefore show up here too, and PGTableGrantsScript
// has to subtract them. The condition marker occurs once in each half, and both halves must be
// restricted alike.
const QString kColumnPrivilegesQuery = QStringLiteral(
    "SELECT u_grantor.rolname AS grantor, grantee.rolname AS grantee, x.attnum, x.table_schema, x.reloid AS "
    "table_oid, x.relname AS table_name, x.attname AS column_name, x.prtype AS privilege_type, CASE   WHEN "
    "(pg_catalog.pg_has_role(x.grantee, x.relowner, 'USAGE'::text) OR x.grantable) THEN 'YES'::text   ELSE "
    "'NO'::text END AS is_grantable FROM (   SELECT     pr_c.grantor,     pr_c.grantee,     a.attname,     "
    "a.attnum,     pr_c.oid as reloid,     pr_c.relname,     pr_c.table_schema,     pr_c.prtype,     "
    "pr_c.grantable,     pr_c.relowner   FROM     (       SELECT         cl.oid,         cl.relname,         "
    "nc.nspname AS table_schema,         cl.relowner,         (aclexplode(COALESCE(cl.relacl, "
    "acldefault('r'::\"char\", cl.relowner)))).grantor AS grantor,         (aclexplode(COALESCE(cl.relacl, "
    "acldefault('r'::\"char\", cl.relowner)))).grantee AS grantee,         (aclexplode(COALESCE(cl.relacl, "
    "acldefault('r'::\"char\", cl.relowner)))).privilege_type AS privilege_type,         "
    "(aclexplode(COALESCE(cl.relacl, acldefault('r'::\"char\", cl.relowner)))).is_grantable AS is_grantable       "
    "FROM pg_catalog.pg_class cl         JOIN pg_catalog.pg_namespace nc ON (cl.relnamespace = nc.oid)       WHERE "
    "(cl.relkind = ANY (ARRAY['r'::\"char\", 'v'::\"char\", 'f'::\"char\", 'p'::\"char\"]))         "
    "%table_condition%     ) pr_c(oid, relname, table_schema, relowner, grantor, grantee, prtype, grantable),     "
    "pg_catalog.pg_attribute a   WHERE (a.attrelid = pr_c.oid) AND (a.attnum > 0) AND (NOT a.attisdropped)   UNION "
    "  SELECT     pr_a.grantor,     pr_a.grantee,     pr_a.attname,     pr_a.attnum,     pr_a.oid as reloid,     "
    "pr_a.relname,     pr_a.table_schema,     pr_a.prtype,     pr_a.grantable,     pr_a.relowner   FROM     (       "
    "SELECT         cl.oid,         cl.relname,         nc.nspname AS table_schema,         cl.relowner,         "
    "a.attname,         a.attnum,         (aclexplode(COALESCE(a.attacl, acldefault('c'::\"char\", "
    "cl.relowner)))).grantor AS grantor,         (aclexplode(COALESCE(a.attacl, acldefault('c'::\"char\", "
    "cl.relowner)))).grantee AS grantee,         (aclexplode(COALESCE(a.attacl, acldefault('c'::\"char\", "
    "cl.relowner)))).privilege_type AS privilege_type,         (aclexplode(COALESCE(a.attacl, "
    "acldefault('c'::\"char\", cl.relowner)))).is_grantable AS is_grantable       FROM         "
    "pg_catalog.pg_attribute a         JOIN pg_catalog.pg_class cl ON (a.attrelid = cl.oid)         JOIN "
    "pg_catalog.pg_namespace nc ON (cl.relnamespace = nc.oid)       WHERE (a.attnum > 0) AND (NOT a.attisdropped)  "
    "       AND (cl.relkind = ANY (ARRAY['r'::\"char\", 'v'::\"char\", 'f'::\"char\", 'p'::\"char\"]))         "
    "%table_condition%     ) pr_a(oid, relname, table_schema, relowner, attname, attnum, grantor, grantee, prtype, "
    "grantable) ) x, pg_catalog.pg_roles u_grantor, (   SELECT oid, rolname FROM pg_catalog.pg_roles   UNION ALL   "
    "SELECT (0)::oid AS oid, 'PUBLIC'::name ) grantee(oid, rolname) WHERE (x.grantee = grantee.oid) AND (x.grantor = "
    "u_grantor.oid) AND (x.prtype = ANY (ARRAY['INSERT'::text, 'SELECT'::text, 'UPDATE'::text, "
    "'REFERENCES'::text])) AND (pg_has_role(u_grantor.oid, 'USAGE'::text) OR pg_has_role(grantee.oid, "
    "'USAGE'::text) OR (grantee.rolname = 'PUBLIC'::name)) AND grantee.rolname <> u_grantor.rolname ");

// A value for inside a string literal: enclosing double quotes dropped,
// single quotes doubled.
QString pgPrepared(const QString &value)
{
    return SQLLiteralBody(UnquoteDouble(value), ddPGSQL);
}

// Source and target of a statement builder, split into object and schema
// parts with the quotes taken off.
struct TPGNames {
    QString obj, schema, newObj, newSchema;
    // Decides whether the builders keep the catalog's names for constraints and indexes or
    // generate new ones. Index and constraint names must not clash within a schema, so a copy
    // beside its source can't reuse them.
    bool targetDiffers = false;
};

TPGNames splitNames(TDataSet *dataset, const QString &tableName, const QString &schemaName,
                    const QString &newTableName, const QString &newSchemaName)
{
    TPGNames n;
    // This step uses Dataset, so the names are split before a builder opens its own catalog query
    // on the same Dataset.
    PGSplitUnquoted(tableName, schemaName, dataset, n.obj, n.schema);
    PGSplitUnquoted(newTableName, newSchemaName, dataset, n.newObj, n.newSchema);
    n.targetDiffers = !ScriptTargetIsSource(n.obj, n.schema, n.newObj, n.newSchema);
    return n;
}

QString targetTableName(const TPGNames &n)
{
    return PGQuoteDBObjectName(n.newSchema + u'.' + n.newObj, n.newSchema, false);
}

// The per-column definitions of an index as an array text, with the
// array's own quoting of quoted elements taken off.
QString unquoteArrayText(QString cols)
{
    // The order of the four replacements follows the text: separators with an opening quote, the
    // start of the array, separators with a closing quote, the end of the array. For example
    // {"\"My Col\"",id} becomes {My Col,id}, losing both the array's quotes and the identifier's
    // own. An element without escaped quotes is left as it is.
    cols.replace(QStringLiteral(",\"\\\""), QStringLiteral(","));
    ReplaceFirst(cols, QStringLiteral("{\"\\\""), QStringLiteral("{"));
    cols.replace(QStringLiteral("\\\"\","), QStringLiteral(","));
    ReplaceFirst(cols, QStringLiteral("\\\"\"}"), QStringLiteral("}"));
    return cols;
}

// Names and values of a foreign key's clause.
struct TForeignKey {
    QString columns, refColumns, refTable;
};

QString pgConstraintNamePart(const QString &name)
{
    return PGQuoteDBObjectName(name, QString(), true);
}

// Puts the target table in the ON clause of an index definition; the
// server writes the table with its schema only when the schema is not on
// the search path.
void renameIndexedTable(QString &def, const QString &qualified, const QString &bare, const QString &target)
{
    // The qualified name is tried first, and the search stops at the first hit, so at most one ON
    // clause is changed. The blanks around the name make it match as a whole: "orders" does not
    // match in " ON orders_old ". When neither spelling is found, the definition stays unchanged.
    for (const QString &name : {qualified, bare}) {
        const QString piece = QStringLiteral(" ON ") + name + u' ';
        const qsizetype at = def.indexOf(piece);
        if (at >= 0) {
            def.replace(at, piece.size(), QStringLiteral(" ON ") + target + u' ');
            return;
        }
    }
}

QString cutLeft(const QString &text, int length)
{
    // QString::left returns the whole string for a negative length. Without the lower bound of 0,
    // a very long table name would add all the columns to a constraint name instead of none.
    return text.left(qMax(0, length));
}

} // namespace

// Drivers may deliver a catalog boolean as 1, true or t, so these three count as true in any
// letter case. All other text, an empty value included, is false.
bool PGCatalogFlag(const QString &Text)
{
    const QString t = Text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t");
}

// The database part of a three-part name is split off and dropped, since the catalog queries look
// only at the connected database. The results carry no enclosing quotes, so they can be compared
// with relname and nspname, but they must be quoted again before they go into a statement.
void PGSplitUnquoted(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, QString &ObjectName,
                     QString &SchemaName)
{
    QString database;
    PGSplitObjectName(Name, DefaultSchema, Dataset, true, ObjectName, SchemaName, database);
    ObjectName = UnquoteDouble(ObjectName);
    SchemaName = UnquoteDouble(SchemaName);
}

// Returns one statement per index. Primary keys become ALTER TABLE statements built from the
// column list; other indexes reuse the server's own definition, which keeps details such as the
// access method and a WHERE clause. IndexAttrs describes the source indexes with their catalog
// names, even when the script itself gets new names for another target.
QString PGGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                      const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                      const QString &ColumnSeparator, const QString &Terminator, TPGIndexKind IndexKind,
                      bool FillAttrs, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                      const TDBConstraintAttrs &Constraints, bool IfNotExists, const QString &ObjectId)
{
    const TPGNames n = splitNames(Dataset, TableName, SchemaName, NewTableName, NewSchemaName);
    QString sql = kPGIndexQuery;
    // The id is that of the table, not of an index, and takes precedence over the names. It goes
    // into the SQL unquoted, so it has to pass WholeNumberText first.
    if (!ObjectId.isEmpty())
        sql += QStringLiteral("AND c.oid = ") + WholeNumberText(ObjectId);
    else
        sql += QStringLiteral("AND ns.nspname = '") + pgPrepared(n.schema) + QStringLiteral("' AND c.relname = '")
               + pgPrepared(n.obj) + u'\'';
    // Primary key indexes are unique as well, so ikNonUniqueOnly leaves them out without a test of
    // its own.
    switch (IndexKind) {
    case ikPrimaryKeyOnly: sql += QStringLiteral(" AND i.indisprimary"); break;
    case ikNonUniqueOnly: sql += QStringLiteral(" AND NOT i.indisunique"); break;
    case ikAllButPrimaryKey: sql += QStringLiteral(" AND NOT i.indisprimary"); break;
    case ikAllIndexes: break;
    }
    sql += kNotInheritedIndex;
    // Cleared before the query runs, so a table without indexes gives an empty list rather than
    // the entries of an earlier call. Without FillAttrs the caller's list is left untouched.
    if (FillAttrs)
        IndexAttrs.clear();

    QString result;
    // Names used so far in this call. Primary key names are entered too, since a constraint's
    // index shares the name space with the other indexes.
    TStringList written;
    TCatalogQuery q(Dataset, sql);
    for (; !q.Eof(); q.Next()) {
        QString cols = unquoteArrayText(q.Text(5).trimmed());
        const QString name = q.Text(1).trimmed();
        QString def = q.Text(8).trimmed();
        const bool primary = PGCatalogFlag(q.Text(2));
        const bool unique = PGCatalogFlag(q.Text(3));
        // A single key number of 0 means the one key is an expression. An index that mixes columns
        // and expressions has an indkey such as "2 0" and goes the column way, with the expression
        // text as one of its column entries.
        const bool expression = q.Text(4).trimmed() == QLatin1String("0") && PGCatalogFlag(q.Text(6));
        // The server creates the index behind a primary key, unique or exclusion constraint under
        // the constraint's name, so scripting both would create it twice. The match is by exact
        // name against Constraints, which therefore has to be filled before this call. A skipped
        // index does not appear in IndexAttrs either.
        if (SkipConstraintIndexes) {
            const bool backsConstraint = std::any_of(Constraints.begin(), Constraints.end(),
                                                     [&](const TDBConstraintAttr &c) { return c.ConstraintName == name; });
            if (backsConstraint)
                continue;
        }
        TDBIndexAttr attr;
        attr.IndexName = name;
        attr.PrimaryKey = primary;
        attr.Unique = unique;
        cols = StripEnclosingChars(cols, u'{', u'}');
        if (expression) {
            cols = UnquoteDouble(cols);
            attr.Expression = cols;
        } else {
            // Works on a copy, because cols must keep its plain commas for the PRIMARY KEY list
            // and the generated name below.
            attr.ColNames = QString(cols).replace(u',', ColumnSeparator);
        }
        if (FillAttrs)
            IndexAttrs.append(attr);

        // The server's definition of a primary key index is only CREATE UNIQUE INDEX, which would
        // lose the key itself. The key is therefore written as a constraint from the column list.
        if (primary) {
            // A copy to orders2 gets orders2_pkey, while scripting the table itself keeps the name
            // found in the catalog.
            const QString constraintName = n.targetDiffers ? n.newObj + QStringLiteral("_pkey") : name;
            result += LinePrefix + QStringLiteral("ALTER TABLE ") + targetTableName(n) + QStringView(ScriptLineBreak)
                      + LinePrefix + QStringLiteral("  ADD CONSTRAINT ")
                      + PGQuoteDBObjectName(constraintName, QString(), true) + QStringView(ScriptLineBreak) + LinePrefix
                      + QStringLiteral("  PRIMARY KEY (") + QuoteIdentifierList(cols, ddPGSQL, grwFireDAC) + u')';
            written.Add(constraintName);
        } else {
            // The server writes an index of a partitioned table "ON ONLY"
            // the table; run that way it stays invalid and reaches no
            // partition.
            ReplaceFirst(def, QStringLiteral(" ON ONLY "), QStringLiteral(" ON "));
            QString indexName = name;
            if (n.targetDiffers) {
                // Has to follow the ON ONLY replacement: the search looks for " ON " directly
                // followed by the table name, and the word ONLY between them would prevent a
                // match.
                renameIndexedTable(def, PGQuoteDBObjectName(TableName, n.schema, false), pgConstraintNamePart(n.obj),
                                   PGQuoteDBObjectName(NewTableName, n.newSchema, false));
                const QString base =
                    PGMakeIdentifier(n.newObj + u'_' + QString(cols).replace(QStringLiteral(", "), QStringLiteral("_")))
                    + QStringLiteral("_idx");
                // Two indexes on the same columns, for example one plain and one partial, lead to
                // the same base name. The list of names already written keeps the second apart
                // from the first.
                indexName = MakeUniqueName(base, kMaxIndexName, written);
                ReplaceFirst(def, name, indexName);
            }
            // The definition starts with CREATE INDEX or CREATE UNIQUE INDEX, so the first
            // upper-case INDEX is the keyword and not part of a name.
            if (IfNotExists)
                ReplaceFirst(def, QStringLiteral("INDEX"), QStringLiteral("INDEX IF NOT EXISTS"));
            written.Add(indexName);
            result += LinePrefix + def;
        }
        result += Terminator + QStringView(ScriptLineBreak);
    }
    return result;
}

// Reads the constraints of one table and writes each either as an inline clause for CREATE TABLE
// or as an ALTER TABLE statement of its own. The constraint body is the server's text in both
// forms; only the name and the surrounding words are made here. The conditions must be added
// between the query's joins and its GROUP BY.
QString PGGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                           const QString &Terminator, const TConstraintDDLOptions &Options,
                           TDBConstraintAttrs &ConstraintAttrs, const QString &ObjectId)
{
    const TPGNames n = splitNames(Dataset, TableName, SchemaName, NewTableName, NewSchemaName);
    QString sql = kConstraintQuery;
    // Without an id the quoted name is cast to regclass, so the server looks up the table. A name
    // it can't find makes the query fail, whereas an unknown id only yields no rows.
    if (!ObjectId.isEmpty())
        sql += QStringLiteral("where a.conrelid=") + WholeNumberText(ObjectId) + u' ';
    else
        sql += QStringLiteral("where a.conrelid=")
               + SQLLiteral(PGQuoteDBObjectName(TableName, n.schema, false), ddPGSQL)
               + QStringLiteral("::regclass ");
    // Each kind that is switched off adds one exclusion to the query, so with all five switched on
    // no type filter is added.
    const struct {
        bool included;
        const char *type;
    } kinds[] = {{Options.PrimaryKey, "p"}, {Options.ForeignKeys, "f"}, {Options.Unique, "u"}, {Options.Check, "c"},
                 {Options.Exclusion, "x"}};
    // Asked before the constraint query is opened on the same Dataset. The conislocal test goes
    // into the query only while this value is below 1.
    int redshift = 0;
    PGGetServerMajorVersion(Dataset, redshift);
    if (redshift < 1)
        sql += kLocalConstraint;
    for (const auto &k : kinds) {
        if (!k.included)
            sql += QStringLiteral(" AND contype <> '%1' ").arg(QLatin1String(k.type));
    }
    // The primary key sorts first, then the foreign keys by name, then the rest. The order also
    // matters for a copy, because of two equal generated names the one read first keeps the plain
    // form.
    sql += QStringLiteral("group by a.oid, a.conname, a.contype, a.confdeltype, a.confupdtype, a.condeferrable, "
                          "a.condeferred order by case contype when 'p' then '1' when 'f' then '2'||conname else "
                          "'3' end");
    // Happens before the query, so no constraints means an empty list. With FillAttrs off, the
    // list passed in keeps its content.
    if (Options.FillAttrs)
        ConstraintAttrs.clear();

    QString result;
    TStringList written;
    TCatalogQuery q(Dataset, sql);
    for (; !q.Eof(); q.Next()) {
        // The comma is added before each clause but the first, because whether another row follows
        // is not known when a clause is written. The last clause thus ends without a comma, and
        // the caller must supply the one that separates the list from the columns before it.
        if (Options.Inline && !result.isEmpty())
            result += QStringLiteral(",") + QStringView(ScriptLineBreak);
        const QString type = q.Text(1).trimmed().toLower();
        const QString expr = q.Text(2).trimmed();
        QString cols = q.Text(3).trimmed();
        QString name = q.Text(0).trimmed();
        if (n.targetDiffers) {
            const QString prefix = n.newObj + u'_';
            // Columns are cut so that prefix, columns and suffix fit the limit together. For the
            // table orders the prefix "orders_" takes 7 characters and leaves 56; a foreign key
            // may use 51 of them for columns, and 7 + 51 + 5 for "_fkey" makes 63. The number
            // subtracted in each branch is the length of its suffix and has to change with it.
            const int room = kMaxConstraintName - int(prefix.size());
            const QString joined = QString(cols).replace(u',', u'_');
            if (type == QLatin1String("p"))
                name = prefix + QStringLiteral("pkey");
            else if (type == QLatin1String("f"))
                name = prefix + cutLeft(joined, room - 5) + QStringLiteral("_fkey");
            else if (type == QLatin1String("u"))
                name = prefix + cutLeft(joined, room - 7) + QStringLiteral("_unique");
            else if (type == QLatin1String("c"))
                name = prefix + cutLeft(joined, room - 6) + QStringLiteral("_check");
            else if (type == QLatin1String("x"))
                name = prefix + cutLeft(joined, room - 8) + QStringLiteral("_exclude");
            // Two constraints on the same columns would get one name.
            name = MakeUniqueName(name, kMaxConstraintName, written);
            written.Add(name);
        }
        TDBConstraintAttr attr;
        if (type == QLatin1String("f")) {
            TForeignKey fk;
            ParseForeignKeyClause(expr, ddPGSQL, fk.columns, fk.refColumns, fk.refTable);
            // string_agg promises no order, but the columns of a foreign key pair up by position
            // with the referenced ones. The lists parsed from the clause keep that pairing. The
            // generated name above has already used the catalog's list.
            cols = fk.columns;
            attr.FKRefTable = fk.refTable;
            attr.FKRefColumns = fk.refColumns;
            // NO ACTION is the server's default and is recorded as an empty action, the same as an
            // unknown code.
            auto action = [](const QString &code) {
                const QString text = PGForeignKeyActionText(code.trimmed().toLower());
                return text == QLatin1String("NO ACTION") ? QString() : text;
            };
            attr.FKDeleteAction = action(q.Text(4));
            attr.FKModifyAction = action(q.Text(5));
        }
        const bool deferrable = PGCatalogFlag(q.Text(6));
        attr.Deferrable = deferrable ? QStringLiteral("DEFERRABLE") : QStringLiteral("NOT DEFERRABLE");
        // Deferred stays empty for a constraint that can't be deferred, since INITIALLY IMMEDIATE
        // or DEFERRED says something only about a deferrable one.
        if (deferrable)
            attr.Deferred = PGCatalogFlag(q.Text(7)) ? QStringLiteral("INITIALLY DEFERRED") : QStringLiteral("INITIALLY IMMEDIATE");
        // With another target this is the generated name, so the attributes agree with the script
        // text and not with the catalog.
        attr.ConstraintName = name;
        attr.ConstraintType = type;
        attr.Expression = expr;
        attr.Columns = cols;
        attr.Enabled = true;
        if (Options.FillAttrs)
            ConstraintAttrs.append(attr);

        // The server's own definition already carries the actions and the
        // deferrable clauses.
        const QString head = QStringLiteral("CONSTRAINT ") + PGQuoteDBObjectName(name, QString(), true);
        if (Options.Inline)
            result += LinePrefix + head + QStringView(ScriptLineBreak) + LinePrefix + QStringLiteral("  ") + expr;
        else
            result += LinePrefix + QStringLiteral("ALTER TABLE ") + targetTableName(n) + QStringView(ScriptLineBreak)
                      + QStringLiteral("  ADD ") + head + QStringView(ScriptLineBreak) + LinePrefix
                      + QStringLiteral("  ") + expr + Terminator + QStringView(ScriptLineBreak);
    }
    // The clauses are joined without a trailing break, so the list is closed here once. An empty
    // result stays empty, which lets the caller test for it.
    if (Options.Inline && !result.isEmpty())
        result += QStringView(ScriptLineBreak);
    return result;
}

// Maps the row of seven flags onto the named options, so no logic is kept twice. The flags are
// plain bools in sequence, and a swapped pair in a call would still compile.
QString PGGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                           const QString &Terminator, bool IncludePrimary, bool IncludeForeign, bool IncludeUnique,
                           bool IncludeCheck, bool IncludeExclusion, bool InlineForm, bool FillAttrs,
                           TDBConstraintAttrs &ConstraintAttrs, const QString &ObjectId)
{
    return PGGetConstraintDDL(Dataset, TableName, SchemaName, NewTableName, NewSchemaName, LinePrefix, Terminator,
                              {.PrimaryKey = IncludePrimary, .ForeignKeys = IncludeForeign, .Unique = IncludeUnique,
                               .Check = IncludeCheck, .Exclusion = IncludeExclusion, .Inline = InlineForm,
                               .FillAttrs = FillAttrs},
                              ConstraintAttrs, ObjectId);
}

// Delivers the partitions through PartitionAttrs, one entry for each direct child in order of its
// oid; children of a child are not followed.
QString PGGetTablePartitions(TDataSet *Dataset, const QString &ObjectId, const QString &TableName,
                             const QString &SchemaName, const QString &NewTableName, const QString &NewSchemaName,
                             bool FillAttrs, TDBTablePartitionAttrs &PartitionAttrs)
{
    const TPGNames n = splitNames(Dataset, TableName, SchemaName, NewTableName, NewSchemaName);
    QString sql = kPartitionQuery;
    if (!ObjectId.isEmpty())
        sql += QStringLiteral("WHERE t.inhparent = ") + WholeNumberText(ObjectId);
    else
        sql += QStringLiteral("WHERE nmsp_parent.nspname = '") + pgPrepared(n.schema)
               + QStringLiteral("' AND parent.relname = '") + pgPrepared(n.obj) + u'\'';
    sql += QStringLiteral(" ORDER BY 1");
    if (FillAttrs)
        PartitionAttrs.clear();
    // Compared without regard to letter case, unlike the catalog conditions above.
    const bool sameTarget = n.obj.toUpper() == n.newObj.toUpper() && n.schema.toUpper() == n.newSchema.toUpper();
    TCatalogQuery q(Dataset, sql);
    for (; FillAttrs && !q.Eof(); q.Next()) {
        TDBTablePartitionAttr attr;
        attr.ObjID = q.Text(0).trimmed();
        attr.ObjName = q.Text(2).trimmed();
        attr.ObjSchemaName = q.Text(1).trimmed();
        attr.PartitionDef = q.Text(3).trimmed();
        // For the table itself, found by id, the parent's names are taken from the catalog, which
        // gives their stored spelling. For a copy the partitions must name the new table as their
        // parent, or the script would attach them to the source.
        if (!ObjectId.isEmpty() && sameTarget) {
            attr.ParentName = q.Text(5).trimmed();
            attr.ParentSchemaName = q.Text(4).trimmed();
        } else {
            attr.ParentName = n.newObj;
            attr.ParentSchemaName = n.newSchema;
        }
        PartitionAttrs.append(attr);
    }
    return QString();
}

// Dataset must already hold the query that returns the named fields read below. No row gives an
// empty script and leaves OptionLines untouched.
QString PGSequenceDDL(const QString &ObjectId, const QString &SchemaName, const QString &SequenceName,
                      const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                      TStrings *OptionLines)
{
    // Declared before Open, so the dataset is closed on each way out: the early return, the normal
    // end and an exception from Open or from reading a field.
    struct Closer {
        TDataSet *d;
        ~Closer() { d->Close(); }
    } closer{Dataset};
    Dataset->Open();
    if (Dataset->Eof())
        return QString();
    auto field = [&](const char *name) { return Dataset->FieldByName(QString::fromLatin1(name))->AsString(); };
    QString objectId = ObjectId;
    if (objectId.isEmpty())
        objectId = field("oid").trimmed();
    const QString next = field("next_val").trimmed();
    const QString start = DefaultIfEmpty(field("start_val").trimmed(), QStringLiteral("1"));
    const QString minValue = field("min_val").trimmed();
    const QString maxValue = field("max_val").trimmed();
    const QString increment = field("increment").trimmed();
    const QString cache = field("cache_size");
    const QString cycle = field("cycle_option");

    const QString name = PGQuoteDBObjectName(SchemaName + u'.' + SequenceName, SchemaName, false);
    QString text = PGDropStatement(QString(), name, QStringLiteral("SEQUENCE"), Options, Terminator, false);
    text += QStringLiteral("-- Create sequence") + QStringView(ScriptLineBreak);
    text += QStringLiteral("CREATE SEQUENCE ") + PGIfNotExistsClause(Options) + name + QStringView(ScriptLineBreak);
    text += QStringLiteral("  INCREMENT ") + increment + QStringView(ScriptLineBreak);
    text += (minValue.isEmpty() ? QStringLiteral("  NO MINVALUE") : QStringLiteral("  MINVALUE ") + minValue)
            + QStringView(ScriptLineBreak);
    text += (maxValue.isEmpty() ? QStringLiteral("  NO MAXVALUE") : QStringLiteral("  MAXVALUE ") + maxValue)
            + QStringView(ScriptLineBreak);
    // START WITH is the value a plain RESTART goes back to, not the current position. That is why
    // a second statement follows: a sequence that started at 1 and has reached 42 is created with
    // START WITH 1 and then set by RESTART WITH 42.
    text += QStringLiteral("  START WITH ") + start + QStringView(ScriptLineBreak) + QStringLiteral("  ");
    // The sequence keeps its own cache size.
    if (!cache.trimmed().isEmpty())
        text += QStringLiteral("CACHE ") + cache.trimmed() + u' ';
    // The word CYCLE is written in either case; only the listed spellings of a negative put NO in
    // front of it.
    const QString cycleFlag = cycle.trimmed();
    if (cycleFlag == QLatin1String("N") || cycleFlag == QLatin1String("0") || cycleFlag.toLower() == QLatin1String("false")
        || cycleFlag.toLower() == QLatin1String("f") || cycleFlag.toUpper() == QLatin1String("NO"))
        text += QStringLiteral("NO ");
    text += QStringLiteral("CYCLE") + Terminator + QStringView(ScriptLineBreak);
    text += QStringView(ScriptLineBreak) + QStringLiteral("ALTER SEQUENCE ") + name + QStringView(ScriptLineBreak)
            + QStringLiteral("  RESTART WITH ") + next + Terminator + QStringView(ScriptLineBreak);
    // Optional output for callers that show the properties. The values are those read from the
    // row, so an empty limit stays empty here although the script says NO MINVALUE or NO MAXVALUE;
    // only the start value has its default of 1 applied.
    if (OptionLines) {
        OptionLines->Add(QStringLiteral("next_value=") + next);
        OptionLines->Add(QStringLiteral("start_value=") + start);
        OptionLines->Add(QStringLiteral("minimum_value=") + minValue);
        OptionLines->Add(QStringLiteral("maximum_value=") + maxValue);
        OptionLines->Add(QStringLiteral("increment=") + increment);
        OptionLines->Add(QStringLiteral("cache_size=") + cache);
        OptionLines->Add(QStringLiteral("cycle=") + cycle);
        if (!objectId.isEmpty())
            OptionLines->Add(QStringLiteral("ObjectId=") + objectId);
    }
    return text;
}

// Lets the server compose the GRANT lines and fills in only the grantee here. The headings are
// written outside the sections, so they remain even when a section has no rows. The source names
// choose the privileges and the target names go into the statements, which lets a copy receive the
// rights of its source.
QString PGTableGrantsScript(bool IsPartition, const QString &ObjectId, const QString &SourceName,
                            const QString &SourceSchema, const QString &TargetSchema, const QString &TargetName,
                            bool ObjectPrivilegesOnly, TDataSet *Dataset, const QString &Terminator)
{
    QString result = IsPartition ? QStringLiteral("-- Grant partition privileges") : QStringLiteral("-- Grant object privileges");
    result += QStringView(ScriptLineBreak);
    // An object id that is no whole number fails the section, as a failed
    // query does.
    auto condition = [&]() -> QString {
        if (!ObjectId.isEmpty())
            return QStringLiteral("AND cl.oid = ") + WholeNumberText(ObjectId);
        return QStringLiteral("AND cl.relname = '") + pgPrepared(SourceName) + QStringLiteral("' AND nc.nspname = '")
               + pgPrepared(SourceSchema) + u'\'';
    };
    auto tablePrivileges = [&]() -> QString {
        return PGTablePrivilegesQuery(condition());
    };
    // Takes a function instead of finished SQL so that the text is built inside ScriptSectionBody.
    // A bad object id then fails there, like a query error, and not while the arguments are
    // prepared.
    auto section = [&](const std::function<QString()> &sql) {
        result += ScriptSectionBody([&] {
            QString lines;
            TCatalogQuery q(Dataset, sql());
            for (; !q.Eof(); q.Next()) {
                QString line = q.Text(0).trimmed();
                ReplaceFirst(line, QStringLiteral("%grantee%"), PGQuoteIdentifier(q.Text(1).trimmed()));
                lines += line + Terminator + QStringView(ScriptLineBreak);
            }
            return lines;
        });
    };
    // The quoted name is placed inside a string literal of the query, so a single quote in it must
    // be doubled. A schema o'neil would otherwise end the literal early.
    auto quotedPart = [](const QString &part) {
        return QString(PGQuoteDBObjectName(part, QString(), true)).replace(u'\'', QStringLiteral("''"));
    };
    const QString target = quotedPart(TargetSchema) + u'.' + quotedPart(TargetName);
    section([&]() -> QString {
        return QStringLiteral("SELECT 'GRANT '||privilege_type||' ON ' || '") + target
               + QStringLiteral("'||' TO %grantee%' || CASE WHEN is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE "
                                "'' END as TEXT, grantee FROM (")
               + tablePrivileges() + QStringLiteral(") t ORDER BY grantee, privilege_type");
    });
    if (ObjectPrivilegesOnly)
        return result;
    result += QStringLiteral("-- ")
              + (IsPartition ? QStringLiteral("Grant partition column privileges")
                             : QStringLiteral("Grant column privileges"))
              + QStringView(ScriptLineBreak);
    section([&]() -> QString {
        // The query's text ends with a blank, so ORDER BY can follow directly. Positions 2, 3 and
        // 8 are grantee, column number and privilege, and they shift if the select list changes.
        const QString columnPrivileges =
            PGColumnPrivilegesQuery(condition())
            + QStringLiteral("ORDER BY 2, 3, 8");
        // The left join with the null test keeps only column privileges that no table-wide grant
        // covers. If a role has SELECT on the whole table and UPDATE on price alone, the SELECT
        // rows of all columns find a partner and drop out, and one GRANT UPDATE(price) remains.
        // Grouping by grantee, privilege and grant option collects the columns of one grant into a
        // single statement.
        return QStringLiteral("SELECT 'GRANT '||cg.privilege_type||'(' || "
                              "string_agg(pg_catalog.quote_ident(cg.column_name), ', ') || ')'||' ON ' || '")
               + target
               + QStringLiteral("'||' TO %grantee%' || CASE WHEN cg.is_grantable = 'YES' THEN ' WITH GRANT OPTION' "
                                "ELSE '' END as TEXT, cg.grantee FROM (")
               + columnPrivileges + QStringLiteral(") cg LEFT JOIN (") + tablePrivileges()
               + QStringLiteral(") tg ON ( tg.table_oid = cg.table_oid AND tg.privilege_type = cg.privilege_type AND "
                                "tg.grantee = cg.grantee ) WHERE tg.table_oid IS NULL GROUP BY cg.grantee, "
                                "cg.privilege_type, cg.is_grantable ");
    });
    return result;
}

QString PGTablePrivilegesQuery(const QString &Condition)
{
    // Condition is inserted as it stands. It has to begin with AND and may refer to cl for the
    // relation and nc for its schema; an empty one lists the relations of all tables.
    return QString(kTablePrivilegesQuery).replace(QStringLiteral("%table_condition%"), Condition);
}

QString PGColumnPrivilegesQuery(const QString &Condition)
{
    // Replaces both markers, so Condition has to be valid in each half of the union. The aliases
    // cl and nc exist in both.
    return QString(kColumnPrivilegesQuery).replace(QStringLiteral("%table_condition%"), Condition);
}

// Letter case matters: d is DELETE and D is DROP. Names come out in the order of the letters, and
// a character missing from the table adds nothing, so "a*r" gives "INSERT, SELECT".
QString PGPrivilegeListText(const QString &Letters)
{
    static const struct {
        char16_t letter;
        const char *name;
    } kNames[] = {{u'A', "ALTER"},  {u'C', "CREATE"}, {u'D', "DROP"},   {u'P', "TRUNCATE"},    {u'R', "RULE"},
                  {u'T', "CREATE TEMP"}, {u'U', "USAGE"}, {u'X', "EXECUTE"}, {u'a', "INSERT"}, {u'd', "DELETE"},
                  {u'r', "SELECT"}, {u't', "TRIGGER"}, {u'w', "UPDATE"},  {u'x', "REFERENCES"}};
    QStringList names;
    for (const QChar c : Letters) {
        for (const auto &n : kNames) {
            if (c.unicode() == n.letter)
                names << QString::fromLatin1(n.name);
        }
    }
    return names.join(QStringLiteral(", "));
}

// Puts the columns of a RETURNS TABLE list on lines of their own and leaves the other text between
// tokens as it was: "(a int, b text)" becomes "(a int," and, on the next line, "b text)" indented
// by two blanks.
QString PGWrapReturnsTableColumns(const QString &Text)
{
    TSQLTokens tokens;
    SQLTokenize(Text, ddPGSQL, 0, false, true, true, 0, 0, 0, tokens);
    QString result;
    bool inList = false;
    bool done = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TSQLToken &t = tokens[i];
        QString blanks = t.BlanksBeforeToken;
        // Even the short header CREATE FUNCTION f() RETURNS TABLE ( has seven tokens before this
        // parenthesis, so the bound on i excludes no real list and also keeps i - 2 in range. done
        // limits the change to the first list, so a similar text later in the function body is not
        // touched.
        if (!done && !inList && t.TokenString == QLatin1String("(") && i > 6
            && tokens[i - 2].TokenString.toUpper() == QLatin1String("RETURNS")
            && tokens[i - 1].TokenString.toUpper() == QLatin1String("TABLE")) {
            inList = true;
        } else if (inList && t.TokenString == QLatin1String(")")) {
            inList = false;
            // Only a single blank after a comma is replaced. A column that already starts on a new
            // line, or has other spacing, keeps it.
            done = true;
        } else if (inList && i > 0 && tokens[i - 1].TokenString == QLatin1String(",") && blanks == QLatin1String(" ")) {
            blanks = QStringLiteral("\r\n  ");
        }
        result += blanks + t.TokenString;
    }
    return result;
}

// Insert and Delete alone give publish = 'insert,delete'. With no flag set the list is empty, and
// the option is still written as publish = ''.
QString PGPublishOptionText(bool Insert, bool Update, bool Delete, bool Truncate)
{
    QStringList names;
    if (Insert)
        names << QStringLiteral("insert");
    if (Update)
        names << QStringLiteral("update");
    if (Delete)
        names << QStringLiteral("delete");
    if (Truncate)
        names << QStringLiteral("truncate");
    return QStringLiteral("publish = '") + names.join(u',') + u'\'';
}

// Expects the lower-case letter from confdeltype or confupdtype. Other text gives an empty string,
// which covers constraints that are no foreign keys and have a blank there.
QString PGForeignKeyActionText(const QString &Code)
{
    if (Code == QLatin1String("a"))
        return QStringLiteral("NO ACTION");
    if (Code == QLatin1String("r"))
        return QStringLiteral("RESTRICT");
    if (Code == QLatin1String("c"))
        return QStringLiteral("CASCADE");
    if (Code == QLatin1String("n"))
        return QStringLiteral("SET NULL");
    if (Code == QLatin1String("d"))
        return QStringLiteral("SET DEFAULT");
    return QString();
}

QString PGMakeIdentifier(const QString &Text)
{
    // Lower case matches the way the server folds unquoted names.
    return MakePlainIdentifier(Text, ddPGSQL, TIdentifierCase::Lower);
}

} // namespace tabulix
