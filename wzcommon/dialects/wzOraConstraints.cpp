/*
 * Writes Oracle DDL for a table's constraints and indexes from rows of the server's catalogue
 * views, for the table itself or for a copy under another name or schema. For constraints, each
 * wanted kind gets its own query and its own writer, and the writer gathers consecutive rows into
 * one constraint and appends the finished statement to a shared result. For indexes, an outer
 * query lists them while a second query object reads the keys of the current one. When source and
 * target are the same table, index statements and separately written check constraints are first
 * asked of the server's metadata and put together here if it returns nothing. The attribute
 * records filled for constraints can be handed to the index function, so that indexes belonging to
 * a constraint are not written twice.
 */
#include "wzcommon/dialects/wzOraConstraints.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzOraDDL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QSet>

#include <memory>

namespace tabulix {

namespace {

// Names that older servers take: 30 characters at most.
constexpr int kOraMaxNameLength = 30;

// The order matters: Complete() uses the value as an index into "pfcu", so ockPrimary gives p,
// ockForeign f, ockCheck c and ockUnique u. A new kind needs a letter at the same place.
enum TOraConstraintKind { ockPrimary, ockForeign, ockCheck, ockUnique };

// Serves unique constraints too, once oraConstraintQuery() has turned 'P' into 'U'. The sort by
// owner, table, constraint name and position keeps the rows of one constraint together and its
// columns in key order, which AddRow() depends on.
const QString kKeyQuery = QStringLiteral(
    "SELECT cc1.CONSTRAINT_NAME, cc1.OWNER, cc1.TABLE_NAME, c.STATUS, cc1.POSITION, cc1.COLUMN_NAME, c.DEFERRABLE, "
    "c.DEFERRED, c.INDEX_NAME FROM sys.all_constraints c JOIN sys.all_cons_columns cc1 ON cc1.CONSTRAINT_NAME = "
    "c.CONSTRAINT_NAME AND cc1.OWNER = c.OWNER WHERE c.CONSTRAINT_TYPE = 'P' AND c.OWNER = '%SchemaName%' AND "
    "c.TABLE_NAME = '%TableName%' ORDER BY 2, 3, 1, 5");

// The join on POSITION pairs each referencing column with its referenced one; without it a
// two-column key would give four rows instead of two. The owning side's sys.all_cons_columns must
// stay ahead of the referenced side's, because oraConstraintQuery() swaps just the first of them
// for the user view.
const QString kOraForeignKeyQuery = QStringLiteral(
    "SELECT cc1.CONSTRAINT_NAME, cc1.OWNER, cc1.TABLE_NAME, c.STATUS, cc1.POSITION, cc1.COLUMN_NAME, cc2.OWNER as "
    "REFERENCED_SCHEMA_NAME, cc2.TABLE_NAME as REFERENCED_TABLE_NAME, cc2.COLUMN_NAME as REFERENCED_COLUMN_NAME, "
    "c.DELETE_RULE, c.DEFERRABLE, c.DEFERRED FROM sys.all_constraints c JOIN sys.all_cons_columns cc1 ON "
    "cc1.CONSTRAINT_NAME = c.CONSTRAINT_NAME AND cc1.OWNER = c.OWNER JOIN sys.all_cons_columns cc2 ON "
    "cc2.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME AND cc2.OWNER = c.R_OWNER AND cc2.POSITION = cc1.POSITION WHERE "
    "c.CONSTRAINT_TYPE = 'R' AND c.OWNER = '%SchemaName%' AND c.TABLE_NAME = '%TableName%' ORDER BY 2, 3, 1, 5");

// The %% before ORDER BY is the slot for kNotNullFilter. It is replaced by the filter or by
// nothing, so it must not reach the server as it stands.
const QString kOraCheckQuery = QStringLiteral(
    "SELECT cc1.CONSTRAINT_NAME, cc1.OWNER, cc1.TABLE_NAME, c.STATUS, cc1.POSITION, cc1.COLUMN_NAME, c.DEFERRABLE, "
    "c.DEFERRED, c.SEARCH_CONDITION FROM sys.all_constraints c JOIN sys.all_cons_columns cc1 ON cc1.CONSTRAINT_NAME "
    "= c.CONSTRAINT_NAME AND cc1.OWNER = c.OWNER WHERE c.CONSTRAINT_TYPE = 'C' AND c.OWNER = '%SchemaName%' AND "
    "c.TABLE_NAME = '%TableName%' %%ORDER BY 2, 3, 1, 5");

// The column that tells NOT NULL checks apart on the server (12.2 on).
const QString kNotNullFilter = QStringLiteral("AND c.SEARCH_CONDITION_VC NOT LIKE '%NOT NULL%' ");
// Looked for in SEARCH_CONDITION on the client when the server could not run kNotNullFilter. The
// match is case-sensitive.
const QString kNotNull = QStringLiteral("NOT NULL");

// Ends just before the value, so the quoted table name has to be the first thing appended. The
// outer join leaves IS_PRIMARY_KEY null for an index behind no primary key, and both the kind
// filter and the PrimaryKey attribute rest on that. The owner condition sits in an SQL comment
// until a schema is known.
const QString kOraIndexQuery = QStringLiteral(
    "select i.index_name, i.uniqueness, c.index_name as IS_PRIMARY_KEY from sys.all_indexes i left outer join "
    "sys.all_constraints c on (c.index_name = i.index_name and c.constraint_type='P' /*and c.OWNER = "
    "i.TABLE_OWNER*/ ) where i.table_name = ");

// The expression view is joined on the outer side because a plain column has no row there; its
// column_expression then comes back null and the column name is used. The index name replaces %%
// inside the quotes.
const QString kOraIndexColumnQuery = QStringLiteral(
    "select c.column_name as COL_NAME, c.DESCEND, e.column_expression from sys.all_ind_columns c left outer join "
    "sys.all_ind_expressions e on c.index_name = e.index_name and c.table_name = e.table_name and c.column_position "
    "= e.column_position where c.index_name = '%%' ");

QString quotedName(const QString &name)
{
    return OraQuoteDBObjectName(name, true);
}

QString identifier(const QString &text)
{
    return OraNameToIdentifier(text.toUpper());
}

// Source and target of a statement, as the catalogue spells them.
struct TTableNames {
    // An empty schema means that none is known for that side; the queries then read the user_
    // views.
    QString table, schema, newTable, newSchema;
    bool sameTable = false;

    // Both pairs are split the same way before they are compared, so a schema written inside the
    // name counts as much as one passed separately. The result decides whether existing names are
    // kept and whether the server's own text may be used.
    TTableNames(const QString &table_, const QString &schema_, const QString &newTable_, const QString &newSchema_)
    {
        OraSplitObjectName(table_, schema_, true, table, schema);
        OraSplitObjectName(newTable_, newSchema_, true, newTable, newSchema);
        sameTable = table == newTable && schema == newSchema;
    }
};

// Fills the query of one kind for the source table. The fixed parts of the text are settled first
// and the names go in last, escaped for use inside a quoted literal.
QString oraConstraintQuery(TOraConstraintKind kind, const TTableNames &names, bool notNullFilter)
{
    QString sql;
    switch (kind) {
    case ockPrimary: sql = kKeyQuery; break;
    case ockUnique: sql = QString(kKeyQuery).replace(QStringLiteral("'P'"), QStringLiteral("'U'")); break;
    case ockForeign: sql = kOraForeignKeyQuery; break;
    case ockCheck:
        sql = QString(kOraCheckQuery).replace(QStringLiteral("%%"), notNullFilter ? kNotNullFilter : QString());
    }
    // With no schema the constraint must belong to the connected user, so the user views are
    // enough for the table's own side. The leading space in each search text is part of the match
    // and is put back by the replacement.
    if (names.schema.isEmpty()) {
        sql.replace(QStringLiteral(" sys.all_constraints"), QStringLiteral(" sys.user_constraints"));
        // The referenced side of a foreign key may lie in another schema.
        ReplaceFirst(sql, QStringLiteral(" sys.all_cons_columns"), QStringLiteral(" sys.user_cons_columns"));
    }
    // The table's placeholder stands after the schema's, so filling it first
    // keeps a name that holds a placeholder's text from being filled again.
    ReplaceFirst(sql, QStringLiteral("%TableName%"), SQLLiteralBody(names.table, ddORA));
    // The quotes are replaced along with the placeholder, since USER has to reach Oracle as a
    // function and not as the string 'USER'.
    if (names.schema.isEmpty())
        ReplaceFirst(sql, QStringLiteral("'%SchemaName%'"), QStringLiteral("USER"));
    else
        ReplaceFirst(sql, QStringLiteral("%SchemaName%"), SQLLiteralBody(names.schema, ddORA));
    return sql;
}

// Builds the statements of one constraint kind, one constraint at a time
// from its catalogue rows.
class TOraConstraintWriter {
public:
    // Statements go to text; records, when asked for, to attrs.
    TOraConstraintWriter(TOraConstraintKind kind, const TTableNames &names, TDataSet *dataset, const QString &prefix,
                         const QString &terminator, bool inlineForm, QString &text, TDBConstraintAttrs *attrs)
        : m_kind(kind), m_names(names), m_dataset(dataset), m_prefix(prefix), m_terminator(terminator),
          m_inline(inlineForm), m_text(text), m_attrs(attrs)
    {
    }

    // One catalogue row: another column of the constraint being built, or
    // the first of a new one.
    void AddRow(const TCatalogQuery &q)
    {
        // A change of name or owner is the sole sign that a new constraint begins, so the rows
        // must arrive grouped. For a key over A and B, the first row starts the constraint and
        // adds A, the second adds B, and the next constraint's first row writes the pair out.
        const QString name = q.Text(0).trimmed();
        const QString owner = q.Text(1).trimmed();
        if (!m_pending || name != m_name || owner != m_owner) {
            Complete();
            Start(q, name, owner);
        }
        m_columns << quotedName(q.Text(QStringLiteral("COLUMN_NAME")).trimmed());
        // Appended in step with m_columns, so the same place in both lists is one referencing and
        // referenced pair.
        if (m_kind == ockForeign)
            m_refColumns << quotedName(q.Text(QStringLiteral("REFERENCED_COLUMN_NAME")).trimmed());
    }

    // Writes the pending constraint to the text and, when asked, its record.
    void Complete()
    {
        // Makes the call harmless when nothing was started, as with the first row of a kind or a
        // kind that returned no rows.
        if (!m_pending)
            return;
        m_pending = false;
        const QString columns = m_columns.join(QStringLiteral(", "));
        const QString refColumns = m_refColumns.join(QStringLiteral(", "));
        QString body = m_serverBody;
        QString statement = m_serverStatement;
        // An empty server statement means that the pieces left by Start() have to be joined here.
        // Otherwise the server's text is already complete, with its semicolon and terminator.
        if (statement.isEmpty()) {
            switch (m_kind) {
            case ockPrimary: body = QStringLiteral("PRIMARY KEY (") + columns + u')'; break;
            case ockUnique: body = QStringLiteral("UNIQUE (") + columns + u')'; break;
            case ockForeign:
                body = QStringLiteral("FOREIGN KEY (") + columns + QStringLiteral(") REFERENCES ") + m_refTable
                       + QStringLiteral(" (") + refColumns + u')' + m_deleteClause;
                break;
            case ockCheck: body = QStringLiteral("CHECK (") + m_condition + u')'; break;
            }
            // The state clauses become part of the body, so the record's Expression carries them
            // as well, for example PRIMARY KEY (ID) USING INDEX DISABLE.
            body += m_state;
            statement = m_head + body;
            if (!m_inline)
                statement += u';' + m_terminator + QStringView(ScriptLineBreak);
        }
        // The separator goes before an entry and depends on the shared text, not on this writer.
        // The first foreign key after a primary key therefore gets its comma although another
        // writer wrote the key, and the list never ends in one.
        if (m_inline && !m_text.isEmpty())
            m_text += QStringLiteral(",\r\n");
        m_text += statement;
        if (!m_attrs)
            return;
        TDBConstraintAttr attr;
        // The record keeps the source's catalogue name even when the statement gives a copy a
        // generated one. OraGetIndexDDL() compares these names with index names from the
        // catalogue, so storing the generated name would break that match.
        attr.ConstraintName = m_name;
        attr.ConstraintType = QString(QLatin1Char("pfcu"[m_kind]));
        attr.Expression = body;
        attr.Columns = columns;
        attr.Enabled = m_enabled;
        attr.Deferrable = m_deferrable;
        attr.Deferred = m_deferred;
        if (m_kind == ockForeign) {
            attr.FKRefTable = m_refTable;
            attr.FKRefColumns = refColumns;
            attr.FKDeleteAction = m_deleteRule;
        }
        m_attrs->append(attr);
    }

private:
    // Resets what the previous constraint left behind and reads the values that are the same on
    // every row of a constraint. Columns are left to AddRow(), which adds the first one right
    // after this returns.
    void Start(const TCatalogQuery &q, const QString &name, const QString &owner)
    {
        m_pending = true;
        m_name = name;
        m_owner = owner;
        m_columns.clear();
        m_refColumns.clear();
        m_serverStatement.clear();
        m_serverBody.clear();
        m_condition.clear();
        m_deleteClause.clear();
        m_state.clear();
        m_enabled = true;
        const QString column = q.Text(QStringLiteral("COLUMN_NAME")).trimmed();
        m_deferrable = q.Text(QStringLiteral("DEFERRABLE")).trimmed().toUpper();
        m_deferred.clear();
        if (m_kind == ockForeign) {
            m_refTable = OraQualifiedName(q.Text(QStringLiteral("REFERENCED_SCHEMA_NAME")).trimmed(),
                                          q.Text(QStringLiteral("REFERENCED_TABLE_NAME")).trimmed());
            m_deleteRule = q.Text(QStringLiteral("DELETE_RULE")).trimmed();
            // The replacement works on a copy, so m_deleteRule goes into the record as it was
            // read. CASCADE gives ON DELETE CASCADE, while NO ACTION is Oracle's default and gets
            // no clause.
            if (m_deleteRule != QLatin1String("NO ACTION"))
                m_deleteClause = QStringLiteral(" ON DELETE ") + QString(m_deleteRule).replace(u'_', u' ');
        }
        if (m_kind == ockCheck) {
            m_condition = q.Text(QStringLiteral("SEARCH_CONDITION")).trimmed();
            // Server text is a whole ALTER TABLE statement for the source table, so it fits
            // neither an inline list nor a copy. When it is taken, the head and state clauses
            // below are not needed for the statement.
            if (!m_inline && m_names.sameTable && TakeServerText())
                return;
        }
        // A constraint that is not deferrable gets no clause, as that is Oracle's default, and its
        // m_deferred stays empty. The clauses here and below are added in the order Oracle's
        // grammar lists them: deferral, index, then DISABLE.
        if (m_deferrable == QLatin1String("DEFERRABLE")) {
            m_deferred = q.Text(QStringLiteral("DEFERRED")).trimmed().toUpper();
            m_state += m_deferred == QLatin1String("DEFERRED") ? QStringLiteral(" DEFERRABLE INITIALLY DEFERRED")
                                                               : QStringLiteral(" DEFERRABLE INITIALLY IMMEDIATE");
        }
        // The source's index is not named in the clause, so a copy does not refer to an index of
        // another table.
        if (m_kind == ockPrimary && !q.Text(QStringLiteral("INDEX_NAME")).trimmed().isEmpty())
            m_state += QStringLiteral(" USING INDEX");
        if (q.Text(QStringLiteral("STATUS")).trimmed().toUpper() == QLatin1String("DISABLED")) {
            m_state += QStringLiteral(" DISABLE");
            m_enabled = false;
        }
        // Inline entries stand inside CREATE TABLE and need just the indent; otherwise each
        // constraint is a statement of its own. With a name added below, a primary key of T reads
        // ALTER TABLE T, ADD CONSTRAINT and the name, then PRIMARY KEY on a third line.
        m_head = m_inline ? m_prefix
                          : QStringLiteral("ALTER TABLE ") + OraQualifiedName(m_names.newSchema, m_names.newTable)
                                + QStringLiteral("\r\n  ADD ");
        // Names the server made up are left to the server.
        if (!name.startsWith(QLatin1String("SYS_"))) {
            // Constraint names are unique within a schema in Oracle, so a copy cannot in general
            // reuse the source's name.
            const QString ownName = m_names.sameTable ? name : GeneratedName(q, column);
            m_head += QStringLiteral("CONSTRAINT ") + quotedName(ownName) + QStringView(ScriptLineBreak) + m_prefix
                      + QStringLiteral("  ");
        }
    }

    // A check constraint of the table itself as the server writes it.
    bool TakeServerText()
    {
        // The main query is still being read at this point, so the metadata needs a query object
        // of its own. It is made on first use and kept for the writer's later constraints.
        if (!m_second)
            m_second = CreateQueryLikeDataset(m_dataset);
        const QString ddl = OraGetMetadataDDL(QStringLiteral("CONSTRAINT"), m_name, m_owner, m_second.get());
        if (ddl.isEmpty())
            return false;
        m_serverStatement = ddl;
        if (!ddl.endsWith(u';'))
            m_serverStatement += u';';
        m_serverStatement += m_terminator + QStringView(ScriptLineBreak);
        // The body starts at the keyword, with at + 1 stepping over the space in front of it. From
        // ALTER TABLE T ADD CONSTRAINT C CHECK (A > 0) ENABLE it is CHECK (A > 0) ENABLE. A NOT
        // NULL rule can come back as MODIFY instead, and text with neither word is kept whole.
        qsizetype at = ddl.indexOf(QStringLiteral(" CHECK"));
        if (at < 0)
            at = ddl.indexOf(QStringLiteral(" MODIFY"));
        m_serverBody = at < 0 ? ddl : ddl.mid(at + 1);
        return true;
    }

    // The name a copy's constraint gets: the kind, the table and its first
    // column; past the length limit, or taken already, the table and a
    // counter.
    QString GeneratedName(const TCatalogQuery &q, const QString &column)
    {
        const QString table = identifier(m_names.newTable);
        // A table has at most one primary key, so this name is cut to length and not entered in
        // m_usedNames. A table name of 28 characters gives 31 with the prefix and loses its last
        // one.
        if (m_kind == ockPrimary)
            return QString(QStringLiteral("PK_") + table).left(kOraMaxNameLength);
        const QString kindPrefix = m_kind == ockUnique  ? QStringLiteral("UQ_")
                                   : m_kind == ockCheck ? QStringLiteral("CK_")
                                                        : QStringLiteral("FK_");
        // For a foreign key from ORDERS.CUST_ID to CUSTOMERS.ID this builds
        // FK_ORDERS_CUST_ID_CUSTOMERS_ID. Only the first column of a key over several columns goes
        // in.
        QString name = kindPrefix + table + u'_' + identifier(column);
        if (m_kind == ockForeign)
            name += u'_' + identifier(q.Text(QStringLiteral("REFERENCED_TABLE_NAME")).trimmed()) + u'_'
                    + identifier(q.Text(QStringLiteral("REFERENCED_COLUMN_NAME")).trimmed());
        while (name.size() > kOraMaxNameLength || m_usedNames.contains(name))
            name = kindPrefix + table + QString::number(++m_counter);
        m_usedNames.insert(name);
        return name;
    }

    const TOraConstraintKind m_kind;
    // Held by reference, as is m_text, so both must outlive the writer. OraGetConstraintDDL()
    // keeps them as locals declared ahead of it.
    const TTableNames &m_names;
    TDataSet *m_dataset;
    const QString m_prefix, m_terminator;
    const bool m_inline;
    QString &m_text;
    // Not owned; null when the caller wants no records.
    TDBConstraintAttrs *m_attrs;
    std::unique_ptr<TSQLQuery> m_second;
    int m_counter = 0;
    // Names this writer has generated so far. Two checks on table T that both begin with column
    // QTY get CK_T_QTY and then CK_T1. Another kind has its own writer and set, and its prefix
    // keeps the names apart.
    QSet<QString> m_usedNames;

    bool m_pending = false;
    QString m_name, m_owner, m_head, m_state, m_condition;
    QString m_refTable, m_deleteRule, m_deleteClause;
    // Filled by TakeServerText() and cleared by Start(); a non-empty statement makes Complete()
    // skip its own building.
    QString m_serverStatement, m_serverBody;
    QStringList m_columns, m_refColumns;
    bool m_enabled = true;
    QString m_deferrable, m_deferred;
};

// Opens the catalogue query of one kind. Servers before 12.2 lack the column
// that filters NOT NULL checks; there the conditions are read on the client.
std::unique_ptr<TCatalogQuery> openConstraintQuery(TDataSet *dataset, TOraConstraintKind kind, const TTableNames &names,
                                                   bool includeNotNullChecks, bool &filterOnClient)
{
    // Tells the caller whether it has to drop NOT NULL checks itself. It is set again only after
    // the filtered query has failed.
    filterOnClient = false;
    const bool serverFilter = kind == ockCheck && !includeNotNullChecks;
    try {
        return std::make_unique<TCatalogQuery>(dataset, oraConstraintQuery(kind, names, serverFilter));
    } catch (const Exception &) {
        // Without the server filter there is no simpler query to fall back on, so the error goes
        // to the caller. With it, whatever the error was, the query is tried once more unfiltered,
        // and a second failure is passed on.
        if (!serverFilter)
            throw;
    }
    filterOnClient = true;
    return std::make_unique<TCatalogQuery>(dataset, oraConstraintQuery(kind, names, false));
}

} // namespace

QString OraNameToIdentifier(const QString &Text)
{
    return FoldNameToIdentifier(Text, TIdentifierCase::Upper);
}

QString OraMakeIndexName(const QString &Text)
{
    return MakePlainIdentifier(Text, ddORA, TIdentifierCase::Upper);
}

// Walks the wanted kinds in a fixed order and collects their statements in one text. Records are
// cleared once at the start and then grow across the kinds, so they follow the same order as the
// text.
QString OraGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                            const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                            const QString &Terminator, const TConstraintDDLOptions &Options,
                            TDBConstraintAttrs &ConstraintAttrs)
{
    QString result;
    if (Options.FillAttrs)
        ConstraintAttrs.clear();
    const TTableNames names(TableName, SchemaName, NewTableName, NewSchemaName);
    const struct {
        TOraConstraintKind kind;
        bool wanted;
    } kinds[] = {{ockPrimary, Options.PrimaryKey},
                 {ockForeign, Options.ForeignKeys},
                 {ockCheck, Options.Check},
                 {ockUnique, Options.Unique}};
    for (const auto &k : kinds) {
        if (!k.wanted)
            continue;
        // A fresh writer for each kind starts with no pending constraint and no used names, while
        // the result and the records are shared.
        TOraConstraintWriter writer(k.kind, names, Dataset, Prefix, Terminator, Options.Inline, result,
                                    Options.FillAttrs ? &ConstraintAttrs : nullptr);
        bool filterOnClient = false;
        const auto q = openConstraintQuery(Dataset, k.kind, names, Options.IncludeNotNullChecks, filterOnClient);
        for (; !q->Eof(); q->Next()) {
            if (filterOnClient && q->Text(QStringLiteral("SEARCH_CONDITION")).contains(kNotNull))
                continue;
            writer.AddRow(*q);
        }
        // The last constraint of a kind has no following row to push it out, so without this call
        // it would be lost.
        writer.Complete();
    }
    // Inline entries carry no line break of their own at the end, so the finished list gets one.
    // An empty list stays empty, which lets the caller tell that there is nothing to insert.
    if (Options.Inline && !result.isEmpty())
        result += QStringView(ScriptLineBreak);
    return result;
}

// The same work with the options as separate flags; it packs them into the struct and adds nothing
// else.
QString OraGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                            const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                            const QString &Terminator, bool PrimaryKey, bool ForeignKeys, bool Unique, bool Check,
                            bool IncludeNotNullChecks, bool Inline, bool FillAttributes,
                            TDBConstraintAttrs &ConstraintAttrs)
{
    return OraGetConstraintDDL(Dataset, TableName, SchemaName, NewTableName, NewSchemaName, Prefix, Terminator,
                               {.PrimaryKey = PrimaryKey, .ForeignKeys = ForeignKeys, .Unique = Unique, .Check = Check,
                                .IncludeNotNullChecks = IncludeNotNullChecks, .Inline = Inline,
                                .FillAttrs = FillAttributes},
                               ConstraintAttrs);
}

// Writes one statement for each index that passes the filters, or just its record when
// AttributesOnly is set. The records need FillAttributes as well: AttributesOnly alone yields
// neither text nor records.
QString OraGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                       const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                       const QString &ColumnSeparator, const QString &Terminator, int KindFilter, bool FillAttributes,
                       bool AttributesOnly, TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes,
                       const TDBConstraintAttrs &ConstraintAttrs)
{
    QString result;
    if (FillAttributes)
        IndexAttrs.clear();
    const TTableNames names(TableName, SchemaName, NewTableName, NewSchemaName);

    // Views and conditions are chosen before the names go in, so a name can
    // never be taken for a piece of the query.
    QString sql = kOraIndexQuery;
    // Kept as a template: conditions are added to it once, and each index fills its name into a
    // copy.
    QString columnSql = kOraIndexColumnQuery;
    if (!names.schema.isEmpty()) {
        sql.replace(QStringLiteral("/*and c.OWNER = i.TABLE_OWNER*/"), QStringLiteral("and c.OWNER = i.TABLE_OWNER"));
    } else {
        sql.replace(QStringLiteral(" sys.all_constraints"), QStringLiteral(" sys.user_constraints"));
        sql.replace(QStringLiteral(" sys.all_indexes"), QStringLiteral(" sys.user_indexes"));
        columnSql.replace(QStringLiteral(" sys.all_ind_columns"), QStringLiteral(" sys.user_ind_columns"));
        columnSql.replace(QStringLiteral(" sys.all_ind_expressions"), QStringLiteral(" sys.user_ind_expressions"));
    }
    sql += SQLLiteral(names.table, ddORA) + u' ';
    if (!names.schema.isEmpty()) {
        sql += QStringLiteral("and i.TABLE_OWNER = ") + SQLLiteral(names.schema, ddORA) + u' ';
        columnSql += QStringLiteral("and c.index_owner = ") + SQLLiteral(names.schema, ddORA) + u' ';
    }
    // Has to be appended after the owner condition, as ORDER BY closes the query. The key order
    // comes from here alone.
    columnSql += QStringLiteral("order by c.column_position");
    // The first two cases test the outer-joined constraint row, which is present just for the
    // index of a primary key.
    switch (KindFilter) {
    case oikPrimaryKeyOnly: sql += QStringLiteral(" AND c.index_name IS NOT NULL"); break;
    case oikNoPrimaryKey: sql += QStringLiteral(" AND c.index_name IS NULL"); break;
    case oikNonUniqueOnly: sql += QStringLiteral(" AND UPPER(i.uniqueness) <> 'UNIQUE'"); break;
    default: break;
    }

    const QString target = OraQualifiedName(names.newSchema, names.newTable);
    QSet<QString> constraintNames;
    // Oracle by default names the index it creates for a key after the constraint, so equal names
    // are taken to mean the same key. The constraint statement brings its index along, and a
    // separate CREATE INDEX would clash with it.
    if (SkipConstraintIndexes) {
        for (const TDBConstraintAttr &c : ConstraintAttrs)
            constraintNames.insert(c.ConstraintName);
    }
    TStringList generatedNames;
    std::unique_ptr<TSQLQuery> second;
    TCatalogQuery indexes(Dataset, sql);
    for (; !indexes.Eof(); indexes.Next()) {
        const QString indexName = indexes.Text(0).trimmed();
        if (constraintNames.contains(indexName))
            continue;
        if (!second)
            second = CreateQueryForDataset(Dataset);
        TDBIndexAttr attr;
        attr.IndexName = indexName;
        attr.PrimaryKey = !indexes.Text(QStringLiteral("IS_PRIMARY_KEY")).trimmed().isEmpty();
        attr.Unique = indexes.Text(QStringLiteral("UNIQUENESS")).trimmed().toUpper() == QLatin1String("UNIQUE");

        // The keys in their order, each an expression or a column. A
        // descending column is kept by the server as an expression, so both
        // kinds can stand in one index.
        QStringList expressions, columns, keys;
        bool descending = false;
        {
            // columnRows lives in a block of its own, so it is gone before the same query object
            // is used again for the metadata below.
            QString columnQuery = columnSql;
            // The name's placeholder stands ahead of the appended owner condition, so the first %%
            // is the right one even if the schema name contains that text.
            ReplaceFirst(columnQuery, QStringLiteral("%%"), SQLLiteralBody(indexName, ddORA));
            TCatalogQuery columnRows(second.get(), columnQuery);
            for (; !columnRows.Eof(); columnRows.Next()) {
                const QString expression = columnRows.Text(QStringLiteral("COLUMN_EXPRESSION")).trimmed();
                QString key;
                if (!expression.isEmpty()) {
                    expressions << expression;
                    key = expression;
                } else {
                    const QString column = columnRows.Text(QStringLiteral("COL_NAME")).trimmed();
                    columns << column;
                    key = quotedName(column);
                }
                if (columnRows.Text(QStringLiteral("DESCEND")).trimmed().toUpper().startsWith(QLatin1String("DESC"))) {
                    key += QStringLiteral(" DESC");
                    descending = true;
                }
                keys << key;
            }
        }
        if (FillAttributes) {
            if (!expressions.isEmpty())
                attr.Expression = expressions.join(ColumnSeparator);
            else
                attr.ColNames = columns.join(ColumnSeparator);
            // One flag cannot describe several keys with different directions, so it is set just
            // for a single-key index. The statement itself keeps DESC on each key it belongs to.
            attr.Descending = keys.size() == 1 && descending;
            IndexAttrs.append(attr);
        }
        if (AttributesOnly)
            continue;

        // The server's text names the source table and its index, so it cannot serve a copy. An
        // empty answer falls through to the statement built from the keys.
        if (names.sameTable) {
            QString ddl = OraGetMetadataDDL(QStringLiteral("INDEX"), indexName, names.schema, second.get());
            if (!ddl.isEmpty()) {
                if (!ddl.endsWith(u';'))
                    ddl += u';';
                result += ddl + Terminator + QStringView(ScriptLineBreak);
                continue;
            }
        }
        const QString keyList = keys.join(QStringLiteral(", "));
        if (attr.PrimaryKey) {
            const QString name = names.sameTable ? indexName : names.newTable + QStringLiteral("_PKEY");
            result += Prefix + QStringLiteral("ALTER TABLE ") + target + QStringView(ScriptLineBreak) + Prefix
                      + QStringLiteral("  ADD CONSTRAINT ") + quotedName(name) + QStringView(ScriptLineBreak) + Prefix
                      + QStringLiteral("  PRIMARY KEY (")
                      + QuoteIdentifierList(keyList, ddORA, GetDatasetEngine(Dataset)) + QStringLiteral(");");
        } else {
            // On the table itself the index keeps its name. For a copy the name is made from the
            // new table and the keys: with T, A and B the text is T_A_B where quoting adds
            // nothing, and _IDX is appended after OraMakeIndexName().
            QString name = indexName;
            if (!names.sameTable) {
                name = MakeUniqueName(OraMakeIndexName(
                                          names.newTable + u'_'
                                          + QString(keyList).replace(QStringLiteral(", "), QStringLiteral("_")))
                                          + QStringLiteral("_IDX"),
                                      kOraMaxNameLength, generatedNames);
                // Remembered so that the next index of this call is checked against it.
                generatedNames.Add(name);
            }
            result += Prefix + QStringLiteral("CREATE ") + (attr.Unique ? QStringLiteral("UNIQUE ") : QString())
                      + QStringLiteral("INDEX ") + quotedName(name) + QStringLiteral(" ON ") + target
                      + QStringLiteral(" (") + keyList + QStringLiteral(");");
        }
        result += Terminator + QStringView(ScriptLineBreak);
    }
    return result;
}

} // namespace tabulix
