/*
 * Builds the SQL script of a PostgreSQL object from the system catalogue, either for the object
 * itself or for a copy under another name. PGObjectScript fills one TPGScriptContext, splits the
 * names, asks for the server version and passes the context to the writer of the object's type.
 * PGGetDBObjectDDL is the shorter way in, with the same name as source and target. The writers
 * return the script as text and note facts in an optional attribute list; an oid they find is
 * stored in the context for the sections that follow. The queries share the context's one dataset,
 * so what is needed of a row is taken out before the next query runs.
 */
#include "wzcommon/dialects/wzPGScripts.h"

#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dialects/wzPGConstraints.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QHash>

#include <memory>

namespace tabulix {

namespace {

// The length PostgreSQL cuts identifiers to in a default build. writePartitions shortens a table's
// name by it, so that the number put behind the name is not cut off again.
constexpr int kPGMaxName = 63;

// A catalogue value inside a string literal of a query.
QString v(const QString &value)
{
    // The quotes of an identifier go first, because catalogue columns hold names without them.
    // Then the text is escaped for a literal; the enclosing single quotes are the caller's to
    // write.
    return SQLLiteralBody(UnquoteDouble(value), ddPGSQL);
}

// Quotes one part of a name and is given no default schema. Callers join schema and object with a
// dot themselves, so a dot inside a part must not reach them unquoted.
QString pgScriptNamePart(const QString &name)
{
    return PGQuoteDBObjectName(name, QString(), true);
}

// A null list is allowed and drops the line, so the writers can note a fact without asking first.
// writePartitions relies on this when it scripts partitions without a list.
void pgAddAttribute(TStrings *attributes, const QString &line)
{
    if (attributes)
        attributes->Add(line);
}

// What one call of the generator knows about its object.
struct TPGScriptContext {
    // May be empty on entry. The writers then store the oid they read, and later sections search
    // by it instead of by name.
    QString objectId;
    // The type the script is written as, which differs from the one asked for when a view is
    // scripted as a table.
    QString objectType;
    QString targetName, targetSchema;     // as handed in
    QString sourceName, sourceSchema;     // as handed in
    // For the types of namesStandAlone the whole name stands here as handed in and the schema
    // parts stay empty.
    QString target, targetSchemaPart;     // split and unquoted
    QString source, sourceSchemaPart;
    // True when source and target are the same object. Partitions and jobs then keep their own
    // names and no data copy is written.
    bool keepsName = false;
    QString terminator;
    // Shared by the queries of the whole script, including those of nested partitions; opening the
    // next query ends the reading of the one before.
    TDataSet *dataset = nullptr;
    // May be null: wants() then answers false to everything, while TPGTableScript::Write still
    // creates the table.
    const TDBObjectScriptOptions *options = nullptr;
    TStrings *attributes = nullptr;
    // A ready column list from the caller. When it is not empty the table writer does not read the
    // columns, and m_colDefs stays null.
    QString columnDDL;
    // Filled when writePartitions scripts a partition of a larger table; a non-empty ObjName is
    // the sign of that.
    TDBTablePartitionAttr partition;
    // Depth in the partition tree: 0 for the object asked for, one more for each layer
    // writePartitions goes down.
    int level = 0;
    // Asked by the role and subscription writers before they put the password placeholder in.
    bool maskSecrets = false;
    int majorVersion = 0;
    // Redshift lacks several catalogue functions and columns, so readTable and routineQuery return
    // nulls in their place.
    bool redshift = false;

    // Tells a partition written as part of its parent's script from one scripted by itself, which
    // has an empty record here and takes its parent from the catalogue.
    bool scriptingPartition() const { return !partition.ObjName.isEmpty(); }
    // Takes a pointer to the option's member, so that the null test on options stands in one
    // place: c.wants(&TDBObjectScriptOptions::Grants) is false both without options and with the
    // option off.
    bool wants(bool TDBObjectScriptOptions::*flag) const { return options && options->*flag; }
    // "Create table" or "Create partition ..." and the like.
    QString title(const QString &tableTitle, const QString &partitionTitle) const
    {
        return scriptingPartition() ? partitionTitle : tableTitle;
    }
};

// The target as "schema.name", each part quoted where needed.
QString targetNameText(const TPGScriptContext &c)
{
    // Quotes both parts separately, so it suits types that live in a schema. Publications, servers
    // and subscriptions use alwaysQuoted, and roles PGQuoteIdentifier, instead.
    return pgScriptNamePart(c.targetSchemaPart) + u'.' + pgScriptNamePart(c.target);
}

// The condition that finds the source relation: its oid when known (the
// namespace join then goes), else its schema and name.
QString relationCondition(const TPGScriptContext &c, QString &sql)
{
    // Does two things at once: it returns the condition and may edit the caller's query. With oid
    // 16400 the namespace join is cut out and "AND c.oid = 16400 " comes back. The query must call
    // the relation c and the namespace n, and must not use n elsewhere. The blank at the end lets
    // the caller add ORDER BY directly.
    if (!c.objectId.isEmpty()) {
        // Found by its exact text, so a caller that spells the join differently, even by a blank,
        // keeps it.
        ReplaceFirst(sql, QStringLiteral("JOIN pg_catalog.pg_namespace n ON (n.oid = c.relnamespace)"), QString());
        return QStringLiteral("AND c.oid = ") + WholeNumberText(c.objectId) + u' ';
    }
    // The namespace join has to stay in this case, since the schema is compared through n.
    return QStringLiteral("AND n.nspname = '") + v(c.sourceSchemaPart) + QStringLiteral("' AND c.relname = '")
           + v(c.source) + QStringLiteral("' ");
}

// A definition read whole from the catalogue, ended with the terminator
// unless it already ends with it.
QString withTerminator(const QString &definition, const QString &terminator)
{
    // Compares the last character of the definition with the first of the terminator.
    // pg_get_viewdef ends its text with a semicolon, so with ";" nothing is added, while
    // pg_get_triggerdef has none and gets one. The tests for empty text must come first, since
    // back() and front() need at least one character.
    if (definition.isEmpty() || terminator.isEmpty() || definition.back() == terminator.front())
        return definition;
    return definition + terminator;
}

// "-- Set object owner" and its ALTER statement.
QString ownerStatement(const QString &alterWhat, const QString &target, const QString &owner, const QString &terminator)
{
    // Expects the target ready for SQL, since the owner is the one name quoted here. The callers
    // leave the statement out when no owner is known.
    return QStringLiteral("-- Set object owner") + QStringView(ScriptLineBreak) + QStringLiteral("ALTER ") + alterWhat
           + u' ' + target + QStringLiteral(" OWNER TO ") + PGQuoteIdentifier(owner) + terminator
           + QStringView(ScriptLineBreak);
}

// The attributes every script ends with: its owner when known, its id.
void addClosingAttributes(const TPGScriptContext &c, const QString &owner)
{
    // Called last by the writers, because the oid may have been found on the way. Writers that
    // have already noted the owner, or whose object has none, pass an empty text so that OWNER is
    // not listed twice.
    if (!owner.isEmpty())
        pgAddAttribute(c.attributes, QStringLiteral("OWNER=") + owner);
    if (!c.objectId.isEmpty())
        pgAddAttribute(c.attributes, QStringLiteral("ObjectId=") + c.objectId);
}

// The table script of one object (plain, partitioned, foreign, inheriting or
// a partition).
class TPGTableScript {
public:
    // Keeps a reference to the context, which must therefore outlive the object. PGObjectScript
    // uses both within a single expression.
    explicit TPGTableScript(TPGScriptContext &c) : m_c(c) {}

    QString Write();

private:
    // Has to run before the other steps: they depend on the flags, the names and the oid it finds.
    void readTable();
    QString targetNameText() const;
    QString targetQualified() const;
    QString sourceQualified() const;
    // Needs options that are not null; its callers have asked for InlineConstraints first, which a
    // null pointer answers with false.
    QString inlineConstraints();
    void writeHead();
    void writePartitionBody();
    void writeInheritanceBody();
    void writePlainBody();
    void writeForeignServer();
    void writePartitions();
    void writeDataCopy();
    void writeObjectComment();
    void writeColumnComments();
    void writeSection(const QString &title, const std::function<QString()> &body);

    TPGScriptContext &m_c;
    // The script so far. writeHead starts it and writePlainBody may empty it again, while the
    // later sections append.
    QString m_script;
    // Set by readTable from the catalogue row. Without a row they stay false and the object is
    // written as a plain table.
    bool m_foreign = false, m_partitioned = false, m_partition = false, m_hasParent = false, m_hasIndexes = false;
    // Pieces of SQL as the server prints them, put into the script unchanged: the key behind
    // PARTITION BY, the parents already quoted and joined with commas, and the whole bound clause.
    QString m_partitionKey, m_parentNames, m_bound, m_owner;
    // The columns as read by the plain or inheritance body. Null for a partition and for a column
    // list from the caller; writeColumnComments then reads the comments with a query of its own.
    std::unique_ptr<TwzColDefs> m_colDefs;
    // Filled by the inline list or by the check constraint section. The index section takes a
    // non-empty list as the sign that constraints with indexes of their own may have been written.
    TDBConstraintAttrs m_constraints;
    // An argument PGGetIndexDDL asks for; both calls here pass false for FillAttrs, so no records
    // are collected in it.
    TDBIndexAttrs m_indexes;
};

QString TPGTableScript::targetNameText() const
{
    // The member hides the function of the same name in the namespace, so the call has to be
    // qualified to reach the one that takes the context.
    return tabulix::targetNameText(m_c);
}

// The target name as handed in, quoted with the target schema as default.
QString TPGTableScript::targetQualified() const
{
    // Works on the full name rather than on the split parts. Used for statements that follow the
    // CREATE, such as the data copy, the column comments and the owner.
    return PGQuoteDBObjectName(m_c.targetName, m_c.targetSchemaPart, false);
}

QString TPGTableScript::sourceQualified() const
{
    return PGQuoteDBObjectName(m_c.sourceName, m_c.sourceSchemaPart, false);
}

// Reads kind, oid, owner, parents and partitioning in one query and notes them in the members and
// the attribute list. The columns are read by position, so the order of the SELECT list is fixed:
// 0 kind, 1 hasindexes, 2 oid, 3 owner, 4 parents, 5 partition flag, 6 bound, 7 partition key.
void TPGTableScript::readTable()
{
    QString select, grouping;
    // A table with two parents gives two joined rows, which string_agg folds into one with the
    // parents separated by commas. quote_ident has already quoted them, so they can go straight
    // into INHERITS.
    if (!m_c.redshift) {
        select = QStringLiteral("SELECT\r\nc.relkind as TABLE_TYPE,\r\nt.hasindexes,\r\nc.oid,\r\nt.tableowner,\r\n"
                                "string_agg(pg_catalog.quote_ident(i_nsp.nspname) || '.' || "
                                "pg_catalog.quote_ident(i_c.relname), ',') as PARENT_NAME");
        // Numbers of the SELECT list counted from 1. Column 5 is the aggregate and must not
        // appear, which is why the version 10 columns go on with 6, 7 and 8.
        grouping = QStringLiteral("GROUP BY 1,2,3,4");
    } else {
        // The null keeps position 4 occupied, so the positions after it are the same for both
        // kinds of server. Without an aggregate no GROUP BY is needed and grouping stays empty.
        select = QStringLiteral("SELECT\r\nc.relkind as TABLE_TYPE,\r\nt.hasindexes,\r\nc.oid,\r\nt.tableowner,\r\n"
                                "null as PARENT_NAME");
    }
    // Declarative partitioning came with version 10; the catalogue columns and pg_get_partkeydef
    // do not exist before it.
    const bool partitions = m_c.majorVersion >= 10;
    if (partitions) {
        select += QStringLiteral(",\r\nc.relispartition,\r\ncase when c.relispartition then pg_get_expr(c.relpartbound, "
                                 "c.oid) else null end as partition_range,\r\ncase when c.relkind = 'p' then "
                                 "pg_get_partkeydef(c.oid) else null end as partition_by");
        if (!grouping.isEmpty())
            grouping += QStringLiteral(",6,7,8");
    }
    QString sql = select + QStringLiteral("\r\nFROM pg_catalog.pg_class c\r\njoin pg_catalog.pg_namespace nsp on "
                                          "nsp.oid = c.relnamespace\r\n");
    // Left joins, so that a table without a parent keeps its row. The namespace is joined a second
    // time because a parent may live in another schema.
    if (!m_c.redshift)
        sql += QStringLiteral("left join pg_catalog.pg_inherits i on i.inhrelid = c.oid\r\nleft join "
                              "pg_catalog.pg_class i_c on i_c.oid = i.inhparent\r\nleft join pg_catalog.pg_namespace "
                              "i_nsp on i_nsp.oid = i_c.relnamespace\r\n");
    // A left join as well: pg_tables does not list foreign tables, which would lose their row in
    // an inner join. Their owner and hasindexes columns come back null.
    sql += QStringLiteral("left join pg_catalog.pg_tables t on (c.relname = t.tablename and nsp.nspname = "
                          "t.schemaname)\r\nWHERE c.relkind in ('r', 'p', 'f')\r\n");
    if (!m_c.objectId.isEmpty())
        sql += QStringLiteral("and c.oid = ") + WholeNumberText(m_c.objectId) + QStringView(ScriptLineBreak);
    else
        sql += QStringLiteral("and nsp.nspname = '") + v(m_c.sourceSchemaPart) + QStringLiteral("'\r\nand c.relname = '")
               + v(m_c.source) + u'\'';
    // The blank is needed because the search by name ends with a quote and no line break.
    sql += u' ' + grouping;

    TCatalogQuery q(m_c.dataset, sql);
    // Nothing found: flags and texts keep their empty defaults, and an oid handed in stays as it
    // is.
    if (q.Eof())
        return;
    const QString kind = q.Text(0).trimmed().toLower();
    m_foreign = kind == QLatin1String("f");
    // Kind p is tested together with the version because column 7, read below, is in the query
    // from version 10 on.
    if (kind == QLatin1String("p") && partitions) {
        m_partitioned = true;
        m_partitionKey = q.Text(7).trimmed();
        pgAddAttribute(m_c.attributes, QStringLiteral("PARTITIONED=1"));
        pgAddAttribute(m_c.attributes, QStringLiteral("PARTITION BY=") + m_partitionKey);
    }
    // pg_inherits holds partitions as well as inheriting tables, so this is filled for both.
    // m_partition then decides which form Write chooses.
    m_parentNames = q.Text(4).trimmed();
    m_hasParent = !m_parentNames.isEmpty();
    if (m_hasParent)
        pgAddAttribute(m_c.attributes, QStringLiteral("PARENT=") + m_parentNames);
    if (partitions) {
        m_partition = PGCatalogFlag(q.Text(5));
        if (m_partition) {
            // The whole clause as pg_get_expr prints it, for example FOR VALUES FROM (1) TO (100),
            // or DEFAULT.
            m_bound = q.Text(6).trimmed();
            pgAddAttribute(m_c.attributes, QStringLiteral("PARTITION EXPRESSION=") + m_bound);
        }
    }
    // Lets Write skip the primary key query for a table without indexes.
    m_hasIndexes = PGCatalogFlag(q.Text(1));
    // An oid handed in is kept. Otherwise the one found is stored in the shared context, and the
    // queries after this no longer depend on the name.
    if (m_c.objectId.isEmpty())
        m_c.objectId = q.Text(2).trimmed();
    m_owner = q.Text(3).trimmed();
}

QString TPGTableScript::inlineConstraints()
{
    const TDBObjectScriptOptions *o = m_c.options;
    // Unique, check and exclusion constraints follow the one CheckConstraints option. The records
    // collected in m_constraints matter later: the index section uses them to see whether
    // constraints were written at all. The clauses are indented by two blanks to match their place
    // inside CREATE TABLE.
    return PGGetConstraintDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName, m_c.targetSchemaPart,
                              QStringLiteral("  "), m_c.terminator,
                              {.PrimaryKey = o->PrimaryKey, .ForeignKeys = o->ForeignKeys,
                               .Unique = o->CheckConstraints, .Check = o->CheckConstraints,
                               .Exclusion = o->CheckConstraints, .Inline = true, .FillAttrs = o->InlineConstraints},
                              m_constraints, m_c.objectId);
}

void TPGTableScript::writeHead()
{
    // Assigns instead of appending, so whatever PGDropStatement gives stands at the top of the
    // script.
    m_script = PGDropStatement(QString(), targetNameText(), QStringLiteral("TABLE"), m_c.options, m_c.terminator,
                               m_foreign);
    // Ends right behind the name, without blank or line break, because the body that follows
    // continues the same statement.
    m_script += QStringLiteral("-- ") + m_c.title(QStringLiteral("Create table"), QStringLiteral("Create partition"))
                + QStringView(ScriptLineBreak) + QStringLiteral("CREATE ")
                + (m_foreign ? QStringLiteral("FOREIGN ") : QString()) + QStringLiteral("TABLE ")
                + PGIfNotExistsClause(m_c.options) + targetNameText();
}

// Finishes the statement as PARTITION OF. No column list is written: a partition takes its columns
// from the parent. The order is fixed by the syntax: parent, constraints, bound, then the
// partition's own key.
void TPGTableScript::writePartitionBody()
{
    // Below writePartitions the parent comes from the record handed down. A partition scripted by
    // itself uses the name read from the catalogue, which is already quoted.
    const QString parent = m_c.scriptingPartition()
                               ? PGQuoteDBObjectName(m_c.partition.ParentName, m_c.partition.ParentSchemaName, false)
                               : m_parentNames;
    m_script += QStringView(ScriptLineBreak) + QStringLiteral("PARTITION OF ") + parent;
    if (m_c.wants(&TDBObjectScriptOptions::InlineConstraints)) {
        const QString list = inlineConstraints();
        // The parentheses are written around a non-empty list only, since PARTITION OF does not
        // accept an empty pair.
        if (!list.isEmpty())
            m_script += QStringLiteral(" (") + QStringView(ScriptLineBreak) + list + u')';
    }
    m_script += QStringView(ScriptLineBreak) + m_bound;
    // A partition can itself be partitioned; its sub-partitions are then written by
    // writePartitions one level further down.
    if (m_partitioned)
        m_script += QStringView(ScriptLineBreak) + QStringLiteral("PARTITION BY ") + m_partitionKey;
    m_script += m_c.terminator + QStringView(ScriptLineBreak);
}

// Finishes the statement with the columns, the inline constraints and INHERITS. An empty column
// list is fine here, since a child may add nothing to its parents; writePlainBody treats the same
// case as a failure.
void TPGTableScript::writeInheritanceBody()
{
    m_script += QStringLiteral(" (") + QStringView(ScriptLineBreak);
    QString columns = m_c.columnDDL;
    // The caller's list goes before the catalogue. When the columns are read here, m_colDefs also
    // keeps their comments for writeColumnComments.
    if (columns.isEmpty()) {
        m_colDefs = std::make_unique<TwzColDefs>();
        columns = PGGetColumnDefs(m_c.dataset, m_c.objectId, m_c.sourceSchemaPart + u'.' + m_c.source,
                                  m_c.sourceSchemaPart, m_colDefs.get(), true);
    }
    QString list;
    if (m_c.wants(&TDBObjectScriptOptions::InlineConstraints) && !m_foreign)
        list = inlineConstraints();
    // The comma belongs between columns and constraints, so it is left out when there are no
    // columns. The line break after the last column is trimmed first, or the comma would start a
    // line of its own: "  a integer" and "  CHECK (a > 0)" become "  a integer," and the check on
    // the next line.
    if (!list.isEmpty()) {
        const QString trimmed = TrimRightText(columns);
        m_script += trimmed + (trimmed.isEmpty() ? QString() : QStringLiteral(",") + QStringView(ScriptLineBreak))
                    + list;
    } else {
        m_script += columns;
    }
    // The parents are already quoted and separated by commas, so they are not quoted again.
    m_script += QStringLiteral(")") + QStringView(ScriptLineBreak) + QStringLiteral("INHERITS (") + m_parentNames + u')'
                + m_c.terminator + QStringView(ScriptLineBreak);
}

// Finishes the statement for a table without parents: the columns, the constraints, then PARTITION
// BY or the foreign server. The terminator comes last because each of these clauses still belongs
// to CREATE TABLE.
void TPGTableScript::writePlainBody()
{
    QString columns = m_c.columnDDL;
    if (columns.isEmpty()) {
        m_colDefs = std::make_unique<TwzColDefs>();
        columns = PGGetColumnDefs(m_c.dataset, m_c.objectId, m_c.sourceSchemaPart + u'.' + m_c.source,
                                  m_c.sourceSchemaPart, m_colDefs.get(), false);
    }
    // Without columns the head is taken back, together with any DROP in it, so that no half
    // statement stays behind. Write goes on with the sections after it.
    if (columns.isEmpty()) {
        m_script.clear();
        return;
    }
    m_script += QStringLiteral(" (") + QStringView(ScriptLineBreak);
    QString list;
    // Foreign tables get no inline constraints here, nor do they in the inheritance form.
    if (m_c.wants(&TDBObjectScriptOptions::InlineConstraints) && !m_foreign) {
        try {
            list = inlineConstraints();
        } catch (const Exception &) {
            // Ignored: constraints that cannot be read inline are left to the separate statements.
            list.clear();
        }
    }
    if (!list.isEmpty())
        m_script += TrimRightText(columns) + QStringLiteral(",") + QStringView(ScriptLineBreak) + list;
    else
        m_script += columns;
    m_script += u')';
    // The key stands outside the parentheses of the column list; the partitions themselves come
    // later as statements of their own.
    if (m_partitioned)
        m_script += QStringView(ScriptLineBreak) + QStringLiteral("PARTITION BY ") + m_partitionKey;
    // Needs the oid because pg_foreign_table is searched by ftrelid. readTable has filled it by
    // now if the table was found.
    if (m_foreign && !m_c.objectId.isEmpty())
        writeForeignServer();
    m_script += m_c.terminator + QStringView(ScriptLineBreak);
}

// Adds SERVER and OPTIONS to the statement still open in m_script. The caller writes the
// terminator afterwards, so nothing here may end the statement.
void TPGTableScript::writeForeignServer()
{
    TCatalogQuery q(m_c.dataset, QStringLiteral("select s.srvname, t.ftoptions::text\r\nfrom "
                                                "pg_catalog.pg_foreign_table t, pg_catalog.pg_foreign_server s\r\n"
                                                "where t.ftserver = s.oid\r\nand t.ftrelid = ")
                                     + WholeNumberText(m_c.objectId));
    if (q.Eof())
        return;
    const QString server = q.Text(0).trimmed();
    pgAddAttribute(m_c.attributes, QStringLiteral("SERVER=") + server);
    m_script += QStringView(ScriptLineBreak) + QStringLiteral("SERVER ") + pgScriptNamePart(server);
    // The options arrive as the text of an array. {schema_name=app,table_name=t} loses its braces,
    // is split at the comma and gives the lines schema_name 'app' and table_name 't' inside
    // OPTIONS.
    const QString text = StripEnclosingChars(q.Text(1).trimmed(), u'{', u'}');
    // Without an equals sign there is no name and value to write, and the statement stays at
    // SERVER alone.
    if (text.isEmpty() || !text.contains(u'='))
        return;
    TStringList items;
    items.SetCommaText(text);
    if (items.Count() == 0)
        return;
    QStringList written;
    for (qsizetype i = 0; i < items.Count(); ++i) {
        pgAddAttribute(m_c.attributes, items[i]);
        // The value becomes an SQL literal, while the attribute line above keeps the name=value
        // form of the catalogue.
        written << QStringLiteral("\r\n  ") + items.Names(i) + u' ' + SQLLiteral(items.ValueFromIndex(i), ddPGSQL);
    }
    m_script += QStringView(ScriptLineBreak) + QStringLiteral("OPTIONS (") + written.join(u',')
                + QStringView(ScriptLineBreak) + u')';
}

// Scripts the partitions through PGObjectScript, which builds a new TPGTableScript for each
// record. A partition that is partitioned itself comes back here one level deeper, so the whole
// tree is written depth first.
void TPGTableScript::writePartitions()
{
    const int level = m_c.level + 1;
    m_script += QStringView(ScriptLineBreak) + QStringLiteral("-- Create table partitions %1 level").arg(level)
                + QStringView(ScriptLineBreak);
    // The records are read in full before the loop, because the calls inside it run their own
    // queries on the same dataset.
    TDBTablePartitionAttrs records;
    try {
        PGGetTablePartitions(m_c.dataset, m_c.objectId, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName,
                             m_c.targetSchemaPart, true, records);
    } catch (const Exception &) {
        // Ignored: the marker below stands for the partitions that cannot be read.
        m_script += CannotExtractDDLMarker + QStringView(ScriptLineBreak);
    }
    const int n = int(records.size());
    if (n > 0) {
        // The numbers get as many digits as the count has, so the names sort in order. With 12
        // partitions of sales the third is sales_03, and a long table name is cut to 63 - 1 - 2 =
        // 60 characters to leave room for the underscore and two digits.
        const int digits = int(QString::number(n).size());
        const QString base = m_c.target.left(kPGMaxName - 1 - digits);
        for (int k = 1; k <= n; ++k) {
            // A reference, since the new name and schema set below must be in the record that is
            // passed on.
            TDBTablePartitionAttr &r = records[k - 1];
            QString target = r.ObjName;
            // When the script is for the object itself the partitions keep their names; a copy
            // needs new ones, as the old ones are taken by the source's partitions.
            if (!m_c.keepsName) {
                target = base + u'_' + QStringLiteral("%1").arg(k, digits, 10, QChar(u'0'));
                r.ObjNameNew = target;
                r.ObjSchemaNameNew = m_c.targetSchemaPart;
            }
            // The attribute list is null so that the facts of partitions do not mix with those of
            // the table. The record r makes scriptingPartition() true in the nested call, which
            // changes the titles, takes the parent from the record and leaves out data copy and
            // owner.
            m_script += PGObjectScript(r.ObjID, m_c.objectType, target, m_c.targetSchemaPart, r.ObjName,
                                       r.ObjSchemaName, m_c.terminator, m_c.dataset, m_c.options, nullptr, QString(), r,
                                       level, true);
        }
    }
    // Written after a failed read or an empty list too, so the start and end lines come in pairs.
    m_script += QStringLiteral("-- End of table partitions %1 level").arg(level) + QStringView(ScriptLineBreak)
                + QStringView(ScriptLineBreak);
}

// The bodies handed in capture by reference and look at members such as m_foreign and m_colDefs,
// so the CREATE part of Write has to come before them.
void TPGTableScript::writeSection(const QString &title, const std::function<QString()> &body)
{
    m_script += ScriptSection(title, ddPGSQL, body);
}

void TPGTableScript::writeDataCopy()
{
    m_script += QStringLiteral("-- ")
                + m_c.title(QStringLiteral("Copy table data"), QStringLiteral("Copy table partition data"))
                + QStringView(ScriptLineBreak);
    // A comment line stands in for the INSERT, so the reader of the script sees why the data are
    // missing.
    if (m_foreign) {
        m_script += QStringLiteral("-- Cannot copy data into foreign table!") + QStringView(ScriptLineBreak);
        return;
    }
    // No column list is written, so the rows are matched by position: the target must have the
    // source's columns in the same order.
    m_script += QStringLiteral("INSERT INTO ") + targetQualified() + QStringView(ScriptLineBreak)
                + QStringLiteral("SELECT * FROM ") + sourceQualified() + m_c.terminator + QStringView(ScriptLineBreak);
}

// The comment is read from the source and written for the target. It is listed as an attribute
// too, but just when there is one.
void TPGTableScript::writeObjectComment()
{
    writeSection(m_c.title(QStringLiteral("Add object comments"), QStringLiteral("Add partition comments")), [&]() -> QString {
        const QString comment = PGGetTableComment(QString(), m_c.source, m_c.sourceSchemaPart, m_c.objectId, m_c.dataset);
        if (comment.isEmpty())
            return QString();
        pgAddAttribute(m_c.attributes, QStringLiteral("COMMENTS=") + comment);
        // The statement has to name the kind: PostgreSQL refuses COMMENT ON TABLE for a foreign
        // table.
        return PGCommentSQL(QString(), m_c.target, m_c.targetSchemaPart,
                            m_foreign ? QStringLiteral("FOREIGN TABLE") : QStringLiteral("TABLE"), comment,
                            m_c.terminator)
               + QStringView(ScriptLineBreak);
    });
}

// Takes the comments from m_colDefs when a body has read the columns. Otherwise, as for a
// partition or a column list from the caller, the catalogue is asked for them.
void TPGTableScript::writeColumnComments()
{
    writeSection(m_c.title(QStringLiteral("Add column comments"), QStringLiteral("Add partition column comments")), [&]() -> QString {
        QString text;
        const QString target = targetQualified();
        // Ends the section even if none of the columns has a comment; a second look in the
        // catalogue is not needed then.
        if (m_colDefs && m_colDefs->Count() > 0) {
            for (int i = 0; i < m_colDefs->Count(); ++i) {
                const TwzColDef *d = m_colDefs->Items(i);
                const QString comment = d->Comment().trimmed();
                if (comment.isEmpty())
                    continue;
                // The column name is unquoted before it is quoted again, so a name that already
                // carries quotes does not get them twice.
                text += QStringLiteral("COMMENT ON COLUMN ") + target + u'.'
                        + pgScriptNamePart(UnquoteDouble(d->Name())) + QStringLiteral(" IS ")
                        + SQLLiteral(comment, ddPGSQL) + m_c.terminator + QStringView(ScriptLineBreak);
            }
            return text;
        }
        // The server builds the finished statements here. The comment's single quotes are doubled
        // by replace(), so a comment like it's arrives as 'it''s'. :OBJ_NAME holds the place of
        // the target until the query text is complete.
        QString sql = QStringLiteral(
            "SELECT 'COMMENT ON COLUMN :OBJ_NAME.'||pg_catalog.quote_ident(a.attname)||' IS "
            "'''||replace(description,'''','''''')||'''' as TEXT FROM pg_catalog.pg_description d JOIN "
            "pg_catalog.pg_class c ON d.objoid = c.oid JOIN pg_catalog.pg_attribute a ON (a.attnum > 0 AND a.attrelid = "
            "c.oid and d.objsubid = a.attnum) JOIN pg_catalog.pg_namespace n ON (n.oid = c.relnamespace) WHERE "
            "d.objsubid > 0 AND c.relkind in ('r', 'f', 'p', 'v') ");
        // On these servers the comment is cut to 254 characters by the cast.
        if (m_c.majorVersion <= 8)
            ReplaceFirst(sql, QStringLiteral("replace(description"), QStringLiteral("replace(description::varchar(254)"));
        // Has to come before ORDER BY is added, as the condition continues the WHERE clause.
        const QString condition = relationCondition(m_c, sql);
        sql += condition;
        sql += QStringLiteral("ORDER BY a.attnum");
        // The name lands inside a string literal of the query, so its quotes are escaped for that.
        // The server undoes the escaping, and the statement it returns holds the plain quoted
        // name.
        sql.replace(QStringLiteral(":OBJ_NAME"), SQLLiteralBody(target, ddPGSQL));
        TCatalogQuery q(m_c.dataset, sql);
        for (; !q.Eof(); q.Next())
            text += q.Text(0).trimmed() + m_c.terminator + QStringView(ScriptLineBreak);
        return text;
    });
}

// Writes the parts in an order they depend on: the table before what refers to it, partitions
// before the rows that go into them, the primary key before foreign keys, and constraints before
// the indexes, which must know what the constraints have already made.
QString TPGTableScript::Write()
{
    readTable();
    // Without options the table is still created; the other parts need their option to be set.
    const bool createTable = !m_c.options || m_c.options->CreateTable;
    const bool inlineForm = m_c.wants(&TDBObjectScriptOptions::InlineConstraints);
    if (createTable) {
        writeHead();
        // A partition also has a parent, so this case must be tested before plain inheritance.
        if (m_hasParent && m_partition)
            writePartitionBody();
        else if (m_hasParent)
            writeInheritanceBody();
        else
            writePlainBody();
    }
    // Stands before the data copy: an INSERT into a partitioned table fails for a row that has no
    // partition to go to.
    if (m_partitioned && m_c.wants(&TDBObjectScriptOptions::CreatePartitions))
        writePartitions();
    // The rows of a partition come with its partitioned table's copy.
    if (m_c.wants(&TDBObjectScriptOptions::CopyData) && !m_c.keepsName && !m_c.scriptingPartition())
        writeDataCopy();
    if (m_c.wants(&TDBObjectScriptOptions::ObjectComments))
        writeObjectComment();
    if (m_c.wants(&TDBObjectScriptOptions::ColumnComments))
        writeColumnComments();
    // In the inline form these constraints are part of CREATE TABLE already, and writing them
    // again would add them twice.
    if (m_c.wants(&TDBObjectScriptOptions::CheckConstraints) && !inlineForm) {
        // The exclusion constraints written here make their own indexes,
        // which the index section must not make again.
        writeSection(m_c.title(QStringLiteral("Create check constraints"), QStringLiteral("Create partition check constraints")),
                     [&]() -> QString {
                         // Unique constraints are not asked for: in this form they are written as
                         // unique indexes by the index section. FillAttrs records what was written
                         // in m_constraints.
                         return PGGetConstraintDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName,
                                                   m_c.targetSchemaPart, QString(), m_c.terminator,
                                                   {.Check = true, .Exclusion = true, .FillAttrs = true},
                                                   m_constraints, m_c.objectId);
                     });
    }
    if (m_c.wants(&TDBObjectScriptOptions::PrimaryKey) && m_hasIndexes && !inlineForm) {
        writeSection(m_c.title(QStringLiteral("Create primary key"), QStringLiteral("Create partition primary key")), [&]() -> QString {
            // The primary key is written through the index code, which turns it into ALTER TABLE
            // ... ADD CONSTRAINT.
            return PGGetIndexDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName,
                                 m_c.targetSchemaPart, QString(), QStringLiteral(", "), m_c.terminator,
                                 ikPrimaryKeyOnly, false, m_indexes, false, m_constraints, false, m_c.objectId);
        });
    }
    // Comes after the primary key because a foreign key may point at its own table, whose key must
    // exist by then.
    if (m_c.wants(&TDBObjectScriptOptions::ForeignKeys) && !m_foreign && !inlineForm) {
        writeSection(m_c.title(QStringLiteral("Create foreign keys"), QStringLiteral("Create partition foreign keys")), [&]() -> QString {
            // The records go nowhere: foreign keys make no indexes, so they must not make
            // m_constraints look filled to the index section.
            TDBConstraintAttrs unused;
            return PGGetConstraintDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName,
                                      m_c.targetSchemaPart, QString(), m_c.terminator, {.ForeignKeys = true}, unused,
                                      m_c.objectId);
        });
    }
    // Runs in the inline form too, since ordinary indexes have no place inside CREATE TABLE.
    if (m_c.wants(&TDBObjectScriptOptions::Indexes) && !m_foreign) {
        writeSection(m_c.title(QStringLiteral("Create indices"), QStringLiteral("Create partition indices")), [&]() -> QString {
            // Unique and exclusion constraints written above make their own
            // indexes, named like the source's constraints.
            TDBConstraintAttrs backed;
            const bool checks = m_c.wants(&TDBObjectScriptOptions::CheckConstraints);
            // The source's name is passed as the target so that the records carry the source's
            // constraint names, which are also the names of the source's indexes. The text
            // returned is dropped; the call is made for the records. Unique constraints count in
            // the inline form alone: in the separate form they were not written, and leaving their
            // indexes out would lose them.
            if (!m_constraints.isEmpty() && checks)
                PGGetConstraintDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.sourceName,
                                   m_c.sourceSchemaPart, QString(), m_c.terminator,
                                   {.Unique = inlineForm, .Exclusion = true, .FillAttrs = true}, backed,
                                   m_c.objectId);
            // Leaves the primary key to its own section. When nothing is backed by a constraint,
            // the flag is false and no index is skipped.
            return PGGetIndexDDL(m_c.dataset, m_c.sourceName, m_c.sourceSchemaPart, m_c.targetName,
                                 m_c.targetSchemaPart, QString(), QStringLiteral(", "), m_c.terminator,
                                 ikAllButPrimaryKey, false, m_indexes, !backed.isEmpty(), backed,
                                 m_c.wants(&TDBObjectScriptOptions::ExistenceClauses), m_c.objectId);
        });
    }
    if (m_c.wants(&TDBObjectScriptOptions::Grants)) {
        m_script += PGTableGrantsScript(m_c.scriptingPartition(), m_c.objectId, m_c.source, m_c.sourceSchemaPart,
                                        m_c.targetSchemaPart, m_c.target, false, m_c.dataset, m_c.terminator);
        // The owner follows the grants. Partitions written within their parent's script get their
        // grants but no owner statement.
        if (!m_owner.isEmpty() && !m_c.scriptingPartition())
            m_script += ownerStatement(QStringLiteral("TABLE"), targetQualified(), m_owner, m_c.terminator);
    }
    addClosingAttributes(m_c, m_owner);
    return m_script;
}

// CREATE OR REPLACE VIEW with its comment, privileges and owner.
QString writeViewScript(TPGScriptContext &c)
{
    // Reads the definition, then adds the sections asked for. Unlike a table, a view has its own
    // source for the owner, pg_views, because the main query does not return it.
    QString script;
    try {
        // The server joins head and definition into one text. The target is escaped because it
        // stands inside a literal of the query, and E'\r\n' is the line break between AS and the
        // SELECT.
        QString sql = QStringLiteral("SELECT 'CREATE OR REPLACE VIEW ' || '")
                      + SQLLiteralBody(targetNameText(c), ddPGSQL)
                      + QStringLiteral("' || ' AS ' || E'\\r\\n' || pg_catalog.pg_get_viewdef(c.oid) AS Object_Text, "
                                       "c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON (n.oid = "
                                       "c.relnamespace) WHERE c.relkind = 'v' ");
        const QString condition = relationCondition(c, sql);
        sql += condition;
        TCatalogQuery q(c.dataset, sql);
        if (!q.Eof()) {
            const QString definition = q.Text(0).trimmed();
            // Stored for the comment and grant sections below, which then search by oid.
            if (c.objectId.isEmpty())
                c.objectId = q.Text(1).trimmed();
            script = QStringLiteral("-- Create view") + QStringView(ScriptLineBreak)
                     + withTerminator(definition, c.terminator) + QStringView(ScriptLineBreak);
        }
    } catch (const Exception &) {
        // Ignored: a view that cannot be read gives no script; the caller marks it.
        script.clear();
    }
    const QString target = PGQuoteDBObjectName(c.targetName, c.targetSchemaPart, false);
    if (c.wants(&TDBObjectScriptOptions::ObjectComments)) {
        script += ScriptSection(QStringLiteral("Add object comments"), ddPGSQL, [&]() -> QString {
            // An oid is unique within one catalogue table only, so the join on classoid keeps
            // comments of other kinds of object with the same number out. objsubid = 0 is the
            // comment of the view, not of a column.
            QString sql = QStringLiteral(
                "SELECT 'COMMENT ON VIEW :OBJ_NAME IS '''||replace(description,'''','''''')||'''' as TEXT, "
                "description as comments FROM pg_catalog.pg_description d JOIN pg_catalog.pg_class c ON d.objoid = "
                "c.oid JOIN pg_catalog.pg_class AS cc ON d.classoid = cc.oid and cc.relname = 'pg_class' JOIN "
                "pg_catalog.pg_namespace n ON (n.oid = c.relnamespace) WHERE c.relkind = 'v' AND d.objsubid = 0 ");
            const QString condition = relationCondition(c, sql);
            sql += condition;
            // Replaced after relationCondition has edited the query, and escaped because it stands
            // within the literal that starts the statement.
            sql.replace(QStringLiteral(":OBJ_NAME"), SQLLiteralBody(target, ddPGSQL));
            TCatalogQuery q(c.dataset, sql);
            if (q.Eof())
                return QString();
            pgAddAttribute(c.attributes, QStringLiteral("COMMENTS=") + q.Text(QStringLiteral("comments")).trimmed());
            return q.Text(0).trimmed() + c.terminator + QStringView(ScriptLineBreak);
        });
    }
    QString owner;
    // The owner is wanted for its statement or for the attribute list, so either one is reason
    // enough for the query.
    if (c.wants(&TDBObjectScriptOptions::Grants) || c.attributes) {
        // The body returns no text of its own; it sets owner, which the grants section and the
        // closing attributes use.
        script += ScriptSectionBody([&]() -> QString {
            owner = CatalogScalar(c.dataset, QStringLiteral("SELECT viewowner FROM pg_catalog.pg_views WHERE viewname = '")
                                                 + v(c.source) + QStringLiteral("' AND schemaname = '")
                                                 + v(c.sourceSchemaPart) + u'\'')
                        .trimmed();
            return QString();
        });
    }
    if (c.wants(&TDBObjectScriptOptions::Grants)) {
        script += PGTableGrantsScript(false, c.objectId, c.source, c.sourceSchemaPart, c.targetSchemaPart, c.target,
                                      false, c.dataset, c.terminator);
        if (!owner.isEmpty())
            script += ownerStatement(QStringLiteral("VIEW"), target, owner, c.terminator);
    }
    addClosingAttributes(c, owner);
    return script;
}

// CREATE TRIGGER as the server defines it, one clause a line, renamed for
// the target, and the ALTER TABLE that gives it its enable state. From
// version 14 it is CREATE OR REPLACE, which a copy must not point at its
// source's trigger, so the name after TRIGGER is the target's in both forms.
QString writeTriggerScript(TPGScriptContext &c)
{
    // Takes the server's definition apart into tokens, changes the blanks and the name, and joins
    // it again. The table behind ON is left as the source has it, so a copy is a second trigger on
    // the same table.
    QString script;
    try {
        // The list em holds one row for each event bit, so a trigger for several events comes back
        // more than once: type 21 matches 4 for INSERT and 16 for UPDATE. The rows carry the same
        // definition, and the first is enough.
        TCatalogQuery q(
            c.dataset,
            QStringLiteral("SELECT t.oid, n.nspname AS trigger_schema, t.tgname AS trigger_name, n.nspname AS "
                           "event_object_schema, c.relname AS event_object_table, t.tgenabled, "
                           "pg_catalog.pg_get_triggerdef(t.oid) as trigger_text FROM pg_catalog.pg_namespace n, "
                           "pg_catalog.pg_class c, pg_catalog.pg_trigger t, (VALUES (4,'INSERT'::text), "
                           "(8,'DELETE'::text), (16,'UPDATE'::text)) em(num, text) WHERE (n.oid = c.relnamespace) AND "
                           "(c.oid = t.tgrelid) AND (((t.tgtype)::integer & em.num) <> 0) AND (NOT t.tgisinternal) "
                           "AND (NOT pg_is_other_temp_schema(n.oid)) AND t.tgname = '")
                + v(c.source) + QStringLiteral("' AND n.nspname = '") + v(c.sourceSchemaPart) + u'\'');
        if (!q.Eof()) {
            QString definition = q.Text(QStringLiteral("trigger_text")).trimmed();
            // CREATE OR REPLACE TRIGGER exists from version 14. The test keeps a definition that
            // already has the words from getting them twice.
            if (c.majorVersion >= 14 && !definition.toLower().contains(QLatin1String("or replace")))
                ReplaceFirst(definition, QStringLiteral("CREATE"), QStringLiteral("CREATE OR REPLACE"));
            const QString enabled = q.Text(QStringLiteral("tgenabled")).trimmed().toUpper();
            if (c.objectId.isEmpty())
                c.objectId = q.Text(QStringLiteral("oid")).trimmed();
            const QString tableSchema = q.Text(QStringLiteral("event_object_schema")).trimmed();
            const QString table = q.Text(QStringLiteral("event_object_table")).trimmed();
            const QString triggerName = PGQuoteIdentifier(c.target);

            TSQLTokens tokens;
            // The tokens keep the blanks before them, so joining blanks and text again gives back
            // the definition except where it was changed.
            SQLTokenize(definition, ddPGSQL, 0, false, true, true, 0, 0, 0, tokens);
            // Words that start a new line. CREATE TRIGGER t AFTER INSERT ON s.x FOR EACH ROW
            // EXECUTE FUNCTION f() comes out as five lines, beginning with CREATE, AFTER, ON, FOR
            // and EXECUTE.
            static const QStringList breaks = {QStringLiteral("AFTER"), QStringLiteral("BEFORE"),
                                               QStringLiteral("INSTEAD"), QStringLiteral("ON"), QStringLiteral("FOR"),
                                               QStringLiteral("WHEN"), QStringLiteral("EXECUTE")};
            // The name follows CREATE TRIGGER or CREATE OR REPLACE TRIGGER.
            qsizetype nameAt = -1;
            // In CREATE TRIGGER t the name is token 2, in CREATE OR REPLACE TRIGGER t it is token
            // 4, counted from 0. Stopping there keeps the word TRIGGER further on in the
            // definition from being taken for the keyword.
            for (qsizetype i = 1; i < qsizetype(tokens.size()) && i <= 4; ++i) {
                if (tokens[i - 1].TokenString.toUpper() == QLatin1String("TRIGGER")) {
                    nameAt = i;
                    break;
                }
            }
            QString laidOut;
            for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
                TSQLToken &t = tokens[size_t(i)];
                if (breaks.contains(t.TokenString.toUpper()))
                    t.BlanksBeforeToken = QStringView(ScriptLineBreak).toString();
                // The name is replaced as one token, so it must be complete with its quotes, which
                // triggerName is.
                if (i == nameAt)
                    t.TokenString = triggerName;
                laidOut += t.BlanksBeforeToken + t.TokenString;
            }
            if (!enabled.isEmpty())
                pgAddAttribute(c.attributes, QStringLiteral("Enabled=") + enabled);
            script = withTerminator(laidOut, c.terminator) + QStringView(ScriptLineBreak);
            if (!enabled.isEmpty()) {
                static const QHash<QString, QString> actions = {{QStringLiteral("D"), QStringLiteral("DISABLE")},
                                                                {QStringLiteral("A"), QStringLiteral("ENABLE ALWAYS")},
                                                                {QStringLiteral("R"), QStringLiteral("ENABLE REPLICA")},
                                                                {QStringLiteral("O"), QStringLiteral("ENABLE")}};
                // The definition from the server does not carry the enable state, so it needs a
                // statement of its own. D gives DISABLE, O gives ENABLE; an unknown letter comes
                // back as itself and is dropped by the length test below.
                const QString action = actions.value(enabled, enabled);
                if (action.size() > 1)
                    script += QStringView(ScriptLineBreak) + QStringLiteral("ALTER TABLE ")
                              + PGQuoteDBObjectName(tableSchema + u'.' + table, tableSchema, false)
                              + QStringView(ScriptLineBreak) + QStringLiteral("  ") + action
                              + QStringLiteral(" TRIGGER ") + triggerName + c.terminator + QStringView(ScriptLineBreak);
            }
        }
    } catch (const Exception &) {
        // Ignored: a trigger that cannot be read gives no script; the caller marks it.
        script.clear();
    }
    // A trigger has no owner of its own, so only the id can be listed.
    addClosingAttributes(c, QString());
    return script;
}

// CREATE SEQUENCE with the value it goes on from, and its privileges. A
// sequence that has handed out values restarts one increment past the last
// (either direction, any step); one never used restarts on its last value,
// which nextval would hand out first.
QString writeSequenceScript(TPGScriptContext &c)
{
    // The query gives one row that PGSequenceDDL turns into the statements. Its column names, such
    // as next_val and max_val, are the link between the two and have to stay as they are.
    QString script = ScriptSectionBody([&]() -> QString {
        // last_value and is_called are read from the sequence itself, so its name is an identifier
        // there and a literal in the WHERE clause. With last value 10 and step 5 a used sequence
        // goes on at 15, with step -1 at 9; an unused one keeps its 10. The largest bigint as
        // maximum is returned as null.
        const QString sql =
            QStringLiteral("select c.oid, (select case when s.is_called then s.last_value + "
                           "(pg_catalog.pg_sequence_parameters(c.oid)).increment else s.last_value end from ")
            + PGQuoteIdentifier(c.sourceSchemaPart) + u'.' + PGQuoteIdentifier(c.source)
            + QStringLiteral(" s) as next_val, (pg_catalog.pg_sequence_parameters(C.oid)).start_value as start_val, "
                             "(pg_catalog.pg_sequence_parameters(C.oid)).minimum_value as min_val, "
                             "nullif((pg_catalog.pg_sequence_parameters(C.oid)).maximum_value, 9223372036854775807) "
                             "as max_val, (pg_catalog.pg_sequence_parameters(C.oid)).increment, "
                             "(pg_catalog.pg_sequence_parameters(C.oid)).cache_size, "
                             "(pg_catalog.pg_sequence_parameters(C.oid)).cycle_option from pg_catalog.pg_class c "
                             "LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '")
            + v(c.sourceSchemaPart) + QStringLiteral("' AND c.relname = '") + v(c.source)
            + QStringLiteral("' AND relkind = 'S'");
        // Sets the text without reading a row; PGSequenceDDL works on the query prepared here.
        SetDatasetSQLText(sql, c.dataset);
        return PGSequenceDDL(c.objectId, c.targetSchemaPart, c.target, c.terminator, c.dataset, c.options,
                             c.attributes);
    });
    // The privileges of the object alone are asked for, since a sequence has no column privileges.
    if (c.wants(&TDBObjectScriptOptions::Grants))
        script += PGTableGrantsScript(false, c.objectId, c.source, c.sourceSchemaPart, c.targetSchemaPart, c.target,
                                      true, c.dataset, c.terminator);
    // The statement's reader lists the id itself when it found the row.
    if (!c.objectId.isEmpty() && c.attributes && c.attributes->IndexOfName(QStringLiteral("ObjectId")) < 0)
        pgAddAttribute(c.attributes, QStringLiteral("ObjectId=") + c.objectId);
    return script;
}

// Raised when an ADO dataset cannot hand over a routine's definition.
const QString kEngineAdvice = QStringLiteral("It is recommended to use FD engine.");

// An aggregate's sort operator is written OPERATOR(schema.op), the schema
// quoted where needed: the only form that takes any schema name.
QString routineQuery(const TPGScriptContext &c)
{
    // Returns the query writeRoutineScript reads by column name. The forms differ by server and
    // type, so a column the writer asks for must be present in the form used, if need be as NULL.
    QString sql;
    // format() puts the options of the aggregate into one text. An option that is not set makes
    // its piece null, since text joined with null is null, and format prints a null %s as nothing.
    // A state size of 1024 thus gives ", SSPACE = 1024" on a line of its own, a size of 0 gives no
    // line.
    if (c.objectType == QLatin1String("AGGREGATE")) {
        sql = QStringLiteral(
            "SELECT pr.oid, (pr.proowner::regrole)::varchar(64) AS OWNER_NAME,format('('||E'\\n'||'  SFUNC = "
            "%s,'||E'\\n'||'  STYPE = %s%s%s%s%s%s%s%s%s%s%s%s%s'||E'\\n'||')', aggtransfn , aggtranstype::regtype , "
            "', '||E'\\n'||'  SSPACE = ' || case when aggtransspace = 0 then null else aggtransspace end , "
            "', '||E'\\n'||'  INITCOND = ' || quote_literal(agginitval) , ', '||E'\\n'||'  FINALFUNC = ' || case when aggfinalfn = 0 "
            "then null else aggfinalfn end , CASE WHEN aggfinalextra THEN ', '||E'\\n'||'  FINALFUNC_EXTRA' END , "
            "', '||E'\\n'||'  MSTYPE = ' || case when aggmtranstype = 0 then null else aggmtranstype::regtype end , "
            "', '||E'\\n'||'  MSSPACE = ' || case when aggmtransspace = 0 then null else aggmtransspace end , "
            "', '||E'\\n'||'  MSFUNC = ' || case when aggmtransfn = 0 then null else aggmtransfn end , "
            "', '||E'\\n'||'  MINVFUNC = ' || case when aggminvtransfn = 0 then null else aggminvtransfn end , "
            "', '||E'\\n'||'  MFINALFUNC = ' || case when aggmfinalfn = 0 then null else aggmfinalfn end , "
            "', '||E'\\n'||'  MINITCOND = ' || quote_literal(aggminitval) , CASE WHEN aggmfinalextra THEN ', '||E'\\n'||'  "
            "MFINALFUNC_EXTRA' END , ', '||E'\\n'||'  SORTOP = ' || case when a.aggsortop = 0 then null else 'OPERATOR(' || "
            "quote_ident(opnp.nspname) || '.' || op.oprname || ')' end ) AS agg_src, d.description, "
            "pg_catalog.pg_get_function_identity_arguments(a.aggfnoid) as identity_args FROM pg_catalog.pg_aggregate a "
            "JOIN pg_catalog.pg_proc pr on pr.oid = a.aggfnoid LEFT JOIN pg_catalog.pg_operator op ON op.oid = "
            "a.aggsortop LEFT JOIN pg_catalog.pg_namespace opnp on opnp.oid = op.oprnamespace LEFT JOIN "
            "pg_catalog.pg_description d ON (d.objoid = a.aggfnoid AND d.classoid = "
            "'pg_catalog.pg_proc'::pg_catalog.regclass) LEFT JOIN pg_catalog.pg_namespace n ON n.oid = pr.pronamespace "
            "WHERE n.nspname = '")
              + v(c.sourceSchemaPart) + QStringLiteral("' AND pr.proname = '") + v(c.source) + u'\'';
        // Several routines can share a name with different arguments; the oid picks the one that
        // is meant.
        if (!c.objectId.isEmpty())
            sql += QStringLiteral(" AND pr.oid = ") + WholeNumberText(c.objectId);
        return sql;
    }
    // For a routine in the language internal pg_get_functiondef is not used: prosrc comes instead,
    // and the writer puts the statement together itself.
    if (!c.redshift)
        sql = QStringLiteral(
            "SELECT p.oid, (p.proowner::regrole)::varchar(64) AS OWNER_NAME,(case when l.lanname = 'internal' then "
            "p.prosrc else pg_catalog.pg_get_functiondef(p.oid) end)::text as prosrc_alt, "
            "pg_catalog.pg_get_function_result(p.oid) as \"ProcReturns\", pg_catalog.pg_get_function_arguments(p.oid) "
            "as \"ProcArguments\", pg_catalog.pg_get_function_identity_arguments(p.oid) as identity_args, p.prosrc, "
            "p.probin, p.procost, p.prorows, p.provolatile, p.prokind, p.prosecdef, p.proparallel, p.proisstrict, "
            "d.description, l.lanname FROM pg_catalog.pg_proc p LEFT JOIN pg_catalog.pg_description d ON (d.objoid = "
            "p.oid AND d.classoid = 'pg_catalog.pg_proc'::pg_catalog.regclass) LEFT JOIN pg_catalog.pg_namespace n ON "
            "n.oid = p.pronamespace LEFT JOIN pg_catalog.pg_language l on l.oid = p.prolang ");
    else
        sql = QStringLiteral(
            "SELECT p.oid, NULL AS OWNER_NAME, (case when l.lanname = 'internal' then p.prosrc else "
            "pg_catalog.pg_get_functiondef(p.oid) end) as prosrc_alt, NULL AS \"ProcReturns\", NULL AS "
            "\"ProcArguments\", NULL AS identity_args, p.prosrc, p.probin, NULL AS procost, NULL AS prorows, "
            "p.provolatile, pri.prokind, p.prosecdef, NULL AS proparallel, p.proisstrict, NULL AS description, "
            "l.lanname FROM pg_catalog.pg_proc p LEFT JOIN pg_catalog.pg_proc_info pri on pri.prooid = p.oid LEFT "
            "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace LEFT JOIN pg_catalog.pg_language l on l.oid = "
            "p.prolang ");
    sql += QStringLiteral("WHERE n.nspname = '") + v(c.sourceSchemaPart) + QStringLiteral("' AND p.proname = '")
           + v(c.source) + u'\'';
    // Version 11 brought prokind; before it two flags tell window functions and aggregates.
    // writeRoutineScript makes the same distinction by version when it reads them.
    if (!c.redshift && c.majorVersion < 11)
        ReplaceFirst(sql, QStringLiteral("p.prokind, "), QStringLiteral("p.proiswindow, p.proisagg, "));
    // Taken out together with its comma and blank so that the SELECT list stays valid. The writer
    // asks for this column from version 10 on.
    if (!c.redshift && c.majorVersion < 10)
        ReplaceFirst(sql, QStringLiteral("p.proparallel, "), QString());
    if (!c.objectId.isEmpty())
        sql += QStringLiteral(" AND p.oid = ") + WholeNumberText(c.objectId);
    return sql;
}

// The server's CREATE OR REPLACE text names the source routine; a copy
// names its target there, or it would replace its source.
QString renameRoutineDefinition(const QString &definition, const QString &target)
{
    // Cuts out everything from the token after FUNCTION or PROCEDURE to the first parenthesis and
    // puts the target there. In CREATE OR REPLACE FUNCTION app.f(a integer) the name begins at 27
    // and the parenthesis stands at 35, counted from 0, so app.f and its schema go and the
    // arguments stay. A text without such a word or parenthesis is returned unchanged.
    TSQLTokens tokens;
    SQLTokenize(definition, ddPGSQL, 0, false, true, false, 0, 0, 40, tokens);
    qsizetype nameAt = -1;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const QString word = tokens[i].TokenString.toUpper();
        if (nameAt < 0 && (word == QLatin1String("FUNCTION") || word == QLatin1String("PROCEDURE"))) {
            // Token offsets count from 1 and string positions from 0, hence the minus one. The
            // test for nameAt < 0 above takes the first keyword alone, so a later one does not
            // move the position.
            nameAt = tokens[i + 1].Offset - 1;
        } else if (nameAt >= 0 && tokens[i].TokenString == QLatin1String("(")) {
            return definition.left(nameAt) + target + definition.mid(tokens[i].Offset - 1);
        }
    }
    return definition;
}

bool catalogTrue(const QString &text)
{
    return PGCatalogFlag(text.trimmed());
}

// CREATE FUNCTION, PROCEDURE or AGGREGATE with the clauses the definition
// lacks, its comment, privileges and owner.
QString writeRoutineScript(TPGScriptContext &c)
{
    // Writes the definition first and then appends the clauses its tokens do not contain, so the
    // terminator cannot be added before the last of them. Comment, grants and owner follow as
    // separate statements, which need the arguments in parentheses to name the right overload.
    const QString &type = c.objectType;
    const bool aggregate = type == QLatin1String("AGGREGATE");
    const bool procedure = type == QLatin1String("PROCEDURE");
    const QString target = targetNameText(c);
    QString script, owner, description, identity;
    try {
        // Closes the dataset however the block is left, also by an exception, before the grant
        // queries use it. It is declared ahead of q and so destroyed after it.
        struct Closer {
            TDataSet *d;
            ~Closer() { d->Close(); }
        } closer{c.dataset};
        TCatalogQuery q(c.dataset, routineQuery(c));
        if (!q.Eof()) {
            owner = q.Text(QStringLiteral("owner_name")).trimmed();
            QString kind, language;
            // The aggregate query returns neither kind nor language columns, so they must not be
            // read for it. Before version 11 an ordinary function leaves kind empty.
            if (!aggregate) {
                if (c.majorVersion >= 11 || c.redshift)
                    kind = q.Text(QStringLiteral("prokind")).trimmed().toLower();
                else if (catalogTrue(q.Text(QStringLiteral("proisagg"))))
                    kind = QStringLiteral("a");
                else if (catalogTrue(q.Text(QStringLiteral("proiswindow"))))
                    kind = QStringLiteral("w");
                language = q.Text(QStringLiteral("lanname")).trimmed();
            }
            if (c.objectId.isEmpty())
                c.objectId = q.Text(QStringLiteral("oid")).trimmed();
            // Kept in variables of the function because the comment, grant and owner statements
            // use them after the dataset is closed.
            description = q.Text(QStringLiteral("description")).trimmed();
            identity = q.Text(QStringLiteral("identity_args")).trimmed();
            // An aggregate can be asked for as a function; its kind then still gives the right
            // heading.
            if (aggregate || kind == QLatin1String("a"))
                script += QStringLiteral("-- Create aggregate") + QStringView(ScriptLineBreak);
            else if (procedure)
                script += QStringLiteral("-- Create procedure") + QStringView(ScriptLineBreak);
            else
                script += QStringLiteral("-- Create function") + QStringView(ScriptLineBreak);

            QString definition;
            if (aggregate) {
                // The identity arguments name the argument types, and agg_src brings the list of
                // options with its own parentheses.
                definition = QStringLiteral("CREATE AGGREGATE ") + target + u'(' + identity + QStringLiteral(") ")
                             + q.Text(QStringLiteral("agg_src")).trimmed() + QStringView(ScriptLineBreak);
            } else if (language.toLower() == QLatin1String("internal")) {
                // The statement for an internal function is put together from its arguments,
                // result and prosrc. Arguments are spread over lines by breaking after each comma
                // and blank.
                definition = QStringLiteral("CREATE OR REPLACE ") + type + u' ' + target + QStringLiteral(" (")
                             + QStringView(ScriptLineBreak);
                const QString arguments = q.Text(QStringLiteral("ProcArguments")).trimmed();
                if (!arguments.isEmpty())
                    definition += QStringLiteral("  ")
                                  + QString(arguments).replace(QStringLiteral(", "), QStringLiteral(",\r\n  "))
                                  + QStringView(ScriptLineBreak);
                definition += QStringLiteral(")") + QStringView(ScriptLineBreak) + QStringLiteral("RETURNS ")
                              + q.Text(QStringLiteral("ProcReturns"))
                                    .trimmed()
                                    .replace(QStringLiteral(", "), QStringLiteral(",\r\n  "))
                              + QStringView(ScriptLineBreak) + QStringLiteral("AS") + QStringView(ScriptLineBreak)
                              + QStringLiteral("$body$") + q.Text(QStringLiteral("prosrc")).trimmed()
                              + QStringLiteral("$body$") + QStringView(ScriptLineBreak);
            } else {
                QString text;
                // With this engine the text is fetched as a blob. A failure is thrown again with
                // the advice as its message, which the catch block at the end recognises and turns
                // into a marker of its own.
                if (GetDatasetEngine(c.dataset) == grwADO) {
                    try {
                        GetBlobFieldText(c.dataset, c.dataset->FieldByName(QStringLiteral("prosrc_alt")), text);
                    } catch (const Exception &) {
                        throw Exception(kEngineAdvice);
                    }
                } else {
                    text = q.Text(QStringLiteral("prosrc_alt"));
                }
                // The trimmed text loses its last line break, and the clauses appended below have
                // to start on a new line.
                definition = renameRoutineDefinition(text.trimmed(), target) + QStringView(ScriptLineBreak);
            }
            // The layout is rebuilt from the definition's tokens, which
            // keep no blanks after the last: its line break is added again.
            if (definition.contains(QLatin1String("RETURNS")))
                definition = PGWrapReturnsTableColumns(definition) + QStringView(ScriptLineBreak);
            script += definition;

            if (!aggregate) {
                // Tokens of the finished definition, against which each clause below is checked.
                // The attributes are noted whether or not a clause is added.
                TSQLTokens tokens;
                SQLTokenize(definition, ddPGSQL, 0, false, false, false, 0, 0, 0, tokens);
                auto has = [&](const char *words) {
                    return ContainsSQLTokenSequence(QString::fromLatin1(words), tokens, ddPGSQL, false, false);
                };
                if (!has("LANGUAGE"))
                    script += QStringLiteral("LANGUAGE '") + language + u'\'' + QStringView(ScriptLineBreak);
                pgAddAttribute(c.attributes, QStringLiteral("LANGUAGE=") + language);
                // Volatility, strictness, window, parallel, cost and row estimate are not options
                // of a procedure, so these parts are skipped for one.
                if (!procedure) {
                    static const QHash<QString, QString> volatility = {{QStringLiteral("v"), QStringLiteral("VOLATILE")},
                                                                       {QStringLiteral("i"), QStringLiteral("IMMUTABLE")},
                                                                       {QStringLiteral("s"), QStringLiteral("STABLE")}};
                    const QString code = q.Text(QStringLiteral("provolatile")).trimmed();
                    // i becomes IMMUTABLE and s STABLE; an unknown letter stays as it is. VOLATILE
                    // is what the server assumes without a word, so it appears in the attributes
                    // but not in the script.
                    const QString word = volatility.value(code, code);
                    if (word != QLatin1String("VOLATILE") && !has(word.toLatin1().constData()))
                        script += word + QStringView(ScriptLineBreak);
                    pgAddAttribute(c.attributes, QStringLiteral("VOLATILITY=") + word);
                    // The server writes STRICT, which the long form must not
                    // repeat: the two together are conflicting options.
                    if (catalogTrue(q.Text(QStringLiteral("proisstrict")))) {
                        if (!has("RETURNS NULL ON NULL INPUT") && !has("STRICT"))
                            script += QStringLiteral("RETURNS NULL ON NULL INPUT") + QStringView(ScriptLineBreak);
                        pgAddAttribute(c.attributes, QStringLiteral("STRICT=True"));
                    } else {
                        pgAddAttribute(c.attributes, QStringLiteral("STRICT=False"));
                    }
                }
                // SECURITY INVOKER is the default and is listed as an attribute without being
                // written.
                if (catalogTrue(q.Text(QStringLiteral("prosecdef")))) {
                    if (!has("SECURITY DEFINER"))
                        script += QStringLiteral("SECURITY DEFINER") + QStringView(ScriptLineBreak);
                    pgAddAttribute(c.attributes, QStringLiteral("SECURITY=DEFINER"));
                } else {
                    pgAddAttribute(c.attributes, QStringLiteral("SECURITY=INVOKER"));
                }
                // Needs kind, which is read from prokind on these versions.
                if (!procedure && c.majorVersion >= 11) {
                    if (kind == QLatin1String("w")) {
                        if (!has("WINDOW"))
                            script += QStringLiteral("WINDOW") + QStringView(ScriptLineBreak);
                        pgAddAttribute(c.attributes, QStringLiteral("WINDOW=True"));
                    } else {
                        pgAddAttribute(c.attributes, QStringLiteral("WINDOW=False"));
                    }
                }
                if (!procedure && c.majorVersion >= 10) {
                    static const QHash<QString, QString> safety = {{QStringLiteral("r"), QStringLiteral("RESTRICTED")},
                                                                   {QStringLiteral("s"), QStringLiteral("SAFE")},
                                                                   {QStringLiteral("u"), QStringLiteral("UNSAFE")}};
                    // An unknown letter gives an empty word, and neither clause nor attribute is
                    // written for it. UNSAFE is the default, so it goes into the attributes alone.
                    const QString word = safety.value(q.Text(QStringLiteral("proparallel")).trimmed());
                    if (!word.isEmpty()) {
                        if (word != QLatin1String("UNSAFE") && !has("PARALLEL"))
                            script += QStringLiteral("PARALLEL ") + word + QStringView(ScriptLineBreak);
                        pgAddAttribute(c.attributes, QStringLiteral("PARALLEL=") + word);
                    }
                }
                if (!procedure && c.majorVersion >= 9) {
                    const QString cost = q.Text(QStringLiteral("procost")).trimmed();
                    const bool isC = language.toLower() == QLatin1String("c");
                    // The server assumes cost 1 for C functions and 100 for other languages such
                    // as plpgsql or sql. A value equal to that is left out: a plpgsql function of
                    // cost 100 gets no clause, one of cost 50 gets COST 50.
                    const bool standard = isC ? cost == QLatin1String("1") : cost == QLatin1String("100");
                    // No line break follows, unlike the clauses above. ROWS therefore begins with
                    // a blank, and the terminator closes the same line.
                    if (!standard && !has("COST"))
                        script += QStringLiteral("COST ") + cost;
                    pgAddAttribute(c.attributes, QStringLiteral("COST=") + cost);
                    const QString rows = q.Text(QStringLiteral("prorows")).trimmed();
                    // The estimate is 0 for a function that does not return a set, and ROWS is not
                    // allowed for one.
                    if (rows != QLatin1String("0")) {
                        if (!has("ROWS"))
                            script += QStringLiteral(" ROWS ") + rows;
                        pgAddAttribute(c.attributes, QStringLiteral("ROWS=") + rows);
                    }
                }
            }
            script += c.terminator + QStringView(ScriptLineBreak);
        }
    } catch (const Exception &e) {
        // What was appended before the failure stays in the script and the marker follows it. The
        // message tells the engine's own failure apart from others.
        script += e.message().contains(kEngineAdvice)
                      ? QStringLiteral("/* Cannot extract DDL. It is recommended to use FD engine. */")
                      : QString::fromUtf16(CannotExtractDDLMarker);
        script += QStringView(ScriptLineBreak);
    }
    // If the row could not be read, identity is empty and the parentheses stand without arguments.
    const QString signature = target + u'(' + identity + u')';
    // The heading is written even when the routine has no comment.
    if (c.wants(&TDBObjectScriptOptions::ObjectComments) && c.majorVersion >= 9) {
        script += QStringLiteral("-- Add object comments") + QStringView(ScriptLineBreak);
        if (!description.isEmpty()) {
            script += QStringLiteral("COMMENT ON ") + type + u' ' + signature + QStringLiteral(" IS ")
                      + SQLLiteral(description, ddPGSQL) + c.terminator + QStringView(ScriptLineBreak);
            pgAddAttribute(c.attributes, QStringLiteral("COMMENTS=") + description);
        }
    }
    if (c.wants(&TDBObjectScriptOptions::Grants)) {
        script += ScriptSection(QStringLiteral("Grant object privileges"), ddPGSQL, [&]() -> QString {
            // The server returns a pattern whose placeholders are filled in below. The condition
            // grantee <> grantor leaves out what the owner holds by itself.
            QString sql = QStringLiteral("SELECT 'GRANT '||lower(privilege_type)||' ON %objtype% %proc% TO %grantee%' "
                                         "|| CASE WHEN is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE '' END as "
                                         "TEXT, grantee FROM information_schema.role_routine_grants WHERE grantee <> "
                                         "grantor AND routine_schema = '")
                          + v(c.sourceSchemaPart) + QStringLiteral("' ");
            // specific_name is the routine's name with its oid, such as f_16400, so one overload
            // is matched. By name alone the grants of overloads with the same name come back
            // together.
            if (!c.objectId.isEmpty())
                sql += QStringLiteral("AND specific_name = '") + v(c.source) + u'_' + WholeNumberText(c.objectId)
                       + QStringLiteral("' ");
            else
                sql += QStringLiteral("AND routine_name = '") + v(c.source) + QStringLiteral("' ");
            sql += QStringLiteral("ORDER BY grantee, privilege_type");
            // A new routine may be run by everyone; one whose source was
            // kept from PUBLIC is kept from it too.
            QString lines;
            // An access list of NULL means the defaults, which include EXECUTE for PUBLIC. The
            // query therefore gives 0 just when a list exists and PUBLIC, grantee 0, has no
            // EXECUTE in it. The REVOKE is put ahead of the grants.
            if (!c.objectId.isEmpty()
                && CatalogScalar(c.dataset,
                                 QStringLiteral("SELECT CASE WHEN p.proacl IS NULL OR EXISTS (SELECT 1 FROM "
                                                "pg_catalog.aclexplode(p.proacl) a WHERE a.grantee = 0 AND "
                                                "a.privilege_type = 'EXECUTE') THEN 1 ELSE 0 END FROM "
                                                "pg_catalog.pg_proc p WHERE p.oid = ")
                                     + WholeNumberText(c.objectId))
                           .trimmed()
                       == QLatin1String("0"))
                lines += QStringLiteral("REVOKE ALL ON ") + (aggregate ? QStringLiteral("FUNCTION") : type) + u' '
                         + signature + QStringLiteral(" FROM PUBLIC") + c.terminator + QStringView(ScriptLineBreak);
            TCatalogQuery q(c.dataset, sql);
            for (; !q.Eof(); q.Next()) {
                QString line = q.Text(0).trimmed();
                // GRANT knows aggregates as functions.
                ReplaceFirst(line, QStringLiteral("%objtype%"), aggregate ? QStringLiteral("FUNCTION") : type);
                // Filled before %proc%, so that text from the routine's name or arguments is not
                // searched for this placeholder.
                ReplaceFirst(line, QStringLiteral("%grantee%"), PGQuoteIdentifier(q.Text(1).trimmed()));
                ReplaceFirst(line, QStringLiteral("%proc%"), signature);
                lines += line + c.terminator + QStringView(ScriptLineBreak);
            }
            return lines;
        });
        // Outside the grants section, so the owner statement is written also when no grant was
        // found.
        if (!owner.isEmpty())
            script += ownerStatement(type, signature, owner, c.terminator);
    }
    addClosingAttributes(c, owner);
    return script;
}

// DROP and CREATE EXTENSION; with an attribute list, what the catalogue
// says of the extension.
QString writeExtensionScript(TPGScriptContext &c)
{
    // The statements need nothing from the catalogue: an extension brings its objects with it, and
    // its name is enough to create it again.
    QString script = PGDropStatement(QString(), PGQuoteIdentifier(c.target), QStringLiteral("EXTENSION"), c.options,
                                     c.terminator, false)
                     + QStringLiteral("CREATE EXTENSION ") + PGIfNotExistsClause(c.options)
                     + PGQuoteIdentifier(c.target) + c.terminator + QStringView(ScriptLineBreak);
    // Without a list there is nowhere to put the facts, and the query is spared.
    if (c.attributes) {
        try {
            // Starts from the extensions available on the server, so one that is not installed
            // still gives its comment and default version. Its schema, oid and installed version
            // are null then.
            TCatalogQuery q(c.dataset,
                            QStringLiteral("SELECT\r\n  e.oid,   n.nspname as \"schema\",\r\n  ae.name,\r\n  "
                                           "ae.comment,\r\n  ae.default_version,\r\n  e.extversion as "
                                           "installed_version,\r\n  e.extrelocatable as relocatable\r\nFROM \r\n  "
                                           "pg_catalog.pg_available_extensions ae \r\n  LEFT JOIN "
                                           "pg_catalog.pg_extension e ON ae.name = e.extname \r\n  LEFT JOIN "
                                           "pg_catalog.pg_namespace n on n.oid = e.extnamespace \r\nWHERE ae.name = '")
                                + v(c.source) + u'\'');
            if (!q.Eof()) {
                // Empty for an extension that is not installed, in which case the line is left
                // out.
                const QString schema = q.Text(QStringLiteral("schema")).trimmed();
                if (!schema.isEmpty())
                    pgAddAttribute(c.attributes, QStringLiteral("schema=") + schema);
                pgAddAttribute(c.attributes, QStringLiteral("comments=") + q.Text(QStringLiteral("comment")).trimmed());
                pgAddAttribute(c.attributes, QStringLiteral("default_version=")
                                                 + q.Text(QStringLiteral("default_version")).trimmed());
                pgAddAttribute(c.attributes, QStringLiteral("installed_version=")
                                                 + q.Text(QStringLiteral("installed_version")).trimmed());
                const QString relocatable = q.Text(QStringLiteral("relocatable")).trimmed();
                if (!relocatable.isEmpty())
                    pgAddAttribute(c.attributes, QStringLiteral("relocatable=") + relocatable);
                if (c.objectId.isEmpty())
                    c.objectId = q.Text(QStringLiteral("oid")).trimmed();
            }
        } catch (const Exception &) {
            // Ignored: the extension's attributes are a courtesy; its statement stands without them.
        }
    }
    addClosingAttributes(c, QString());
    return script;
}

// A name written in double quotes whatever it holds.
QString alwaysQuoted(const QString &name)
{
    // Quotes inside the name are doubled: my"pub becomes "my""pub". This keeps upper case and
    // special characters without asking whether quotes are needed.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// CREATE PUBLICATION with its table list, publish options and owner.
QString writePublicationScript(TPGScriptContext &c)
{
    // Shared by the two forms of the query below, which differ in their column lists only.
    const QString where = QStringLiteral("FROM pg_catalog.pg_publication WHERE pubname = '") + v(c.source) + u'\'';
    QString script, owner;
    // In the order of the query's columns from 2 on: all tables, insert, update, delete, truncate,
    // via partition root. The names of the attributes further down follow the same order.
    bool flags[6] = {};
    bool viaRootKnown = true;
    try {
        // A pointer, because the query object is made in the inner try or its catch block and read
        // after both.
        std::unique_ptr<TCatalogQuery> q;
        try {
            // The newer form is tried first; when the server refuses the column pubviaroot, the
            // form without it follows. If that fails as well, the outer catch writes the marker.
            q = std::make_unique<TCatalogQuery>(
                c.dataset, QStringLiteral("SELECT  oid, (pubowner::regrole)::varchar(64) AS OWNER_NAME,puballtables, "
                                          "pubinsert, pubupdate, pubdelete, pubtruncate, pubviaroot ")
                               + where);
        } catch (const Exception &) {
            // An older server, without publication through partition roots.
            viaRootKnown = false;
            q = std::make_unique<TCatalogQuery>(
                c.dataset, QStringLiteral("SELECT oid, (pubowner::regrole)::varchar(64) AS OWNER_NAME,puballtables, "
                                          "pubinsert, pubupdate, pubdelete, pubtruncate ")
                               + where);
        }
        // No such publication: the result is empty and no attributes are noted.
        if (q->Eof())
            return QString();
        script = PGDropStatement(QString(), alwaysQuoted(c.target), QStringLiteral("PUBLICATION"), c.options,
                                 c.terminator, false)
                 + QStringLiteral("-- Create publication") + QStringView(ScriptLineBreak)
                 + QStringLiteral("CREATE PUBLICATION ") + alwaysQuoted(c.target);
        owner = q->Text(1).trimmed();
        // Column 2 + i belongs to flag i. Without pubviaroot there are five columns to read, and
        // the sixth flag stays false.
        for (int i = 0; i < (viaRootKnown ? 6 : 5); ++i)
            flags[i] = catalogTrue(q->Text(2 + i));
        if (flags[0])
            script += QStringView(ScriptLineBreak) + QStringLiteral("  FOR ALL TABLES");
        if (c.objectId.isEmpty())
            c.objectId = q->Text(0).trimmed();
    } catch (const Exception &) {
        // Ignored: a publication that cannot be read is marked in the script.
        return script + QString::fromUtf16(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    // FOR ALL TABLES and a table list exclude each other, so the list is read only without that
    // flag.
    if (!flags[0]) {
        try {
            TCatalogQuery q(c.dataset, QStringLiteral("SELECT * FROM pg_catalog.pg_publication_tables WHERE pubname = '")
                                           + v(c.source) + QStringLiteral("' ORDER BY tablename"));
            QStringList tables;
            for (; !q.Eof(); q.Next()) {
                const QString schema = q.Text(QStringLiteral("schemaname")).trimmed();
                // Schema and table are quoted separately before they are joined, which keeps a dot
                // inside a name from being read as the separator.
                tables << QStringLiteral("    ")
                              + PGQuoteDBObjectName(pgScriptNamePart(schema) + u'.'
                                                        + pgScriptNamePart(
                                                            q.Text(QStringLiteral("tablename")).trimmed()),
                                                    c.targetSchemaPart, false);
            }
            // Without tables the clause is left out; PostgreSQL accepts a publication that has
            // none yet.
            if (!tables.isEmpty())
                script += QStringView(ScriptLineBreak) + QStringLiteral("  FOR TABLE") + QStringView(ScriptLineBreak)
                          + tables.join(QStringLiteral(",\r\n"));
        } catch (const Exception &) {
            // Ignored: a table list that cannot be read is marked in the script.
            return script + QString::fromUtf16(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
        }
    }
    // The publish list is written also when it is empty: left out, the
    // new publication would publish every kind of change.
    script += QStringView(ScriptLineBreak) + QStringLiteral("  WITH (") + QStringView(ScriptLineBreak)
              + QStringLiteral("    ") + PGPublishOptionText(flags[1], flags[2], flags[3], flags[4]);
    // Written when it is on; off is what the server assumes, and older servers do not know the
    // option.
    if (viaRootKnown && flags[5])
        script += QStringLiteral(",") + QStringView(ScriptLineBreak)
                  + QStringLiteral("    publish_via_partition_root = true");
    script += QStringView(ScriptLineBreak) + QStringLiteral("  )");
    script += c.terminator + QStringView(ScriptLineBreak);
    if (!owner.isEmpty())
        script += ownerStatement(QStringLiteral("PUBLICATION"), alwaysQuoted(c.target), owner, c.terminator);
    if (!owner.isEmpty())
        pgAddAttribute(c.attributes, QStringLiteral("OWNER=") + owner);
    // Must keep the order of flags, as both are read with the same index.
    const char *names[] = {"FOR_ALL_TABLES", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "PUBLISH_VIA_PARTITION_ROOT"};
    for (int i = 0; i < (viaRootKnown ? 6 : 5); ++i)
        pgAddAttribute(c.attributes, QString::fromLatin1(names[i]) + u'='
                                         + (flags[i] ? QStringLiteral("True") : QStringLiteral("False")));
    // The owner was noted above, so an empty one is passed and just the id is added.
    addClosingAttributes(c, QString());
    return script;
}

// "name 'value'" items of an OPTIONS list read from a catalogue array text;
// values named password are written as the placeholder.
QString optionsClause(const QString &arrayText)
{
    // Splits the list at its commas and each item at the equals sign: host=db,port=5432 gives host
    // 'db' and port '5432'. An empty list gives an empty text, since OPTIONS needs at least one
    // item.
    TStringList items;
    items.SetCommaText(arrayText);
    if (items.Count() == 0)
        return QString();
    QStringList written;
    for (qsizetype i = 0; i < items.Count(); ++i) {
        const QString name = items.Names(i);
        // The name is compared without regard to case. The placeholder is used here whatever
        // maskSecrets says.
        const QString value = name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
                                  ? ScriptPasswordPlaceholder()
                                  : items.ValueFromIndex(i);
        written << QStringLiteral("\r\n    ") + PGQuoteIdentifier(name) + u' ' + SQLLiteral(value, ddPGSQL);
    }
    return QStringLiteral("\r\n  OPTIONS (") + written.join(u',') + QStringLiteral("\r\n  )");
}

// CREATE SERVER with its options, owner, usage grants and user mappings.
QString writeForeignServerScript(TPGScriptContext &c)
{
    // Collects the server, its usage grants and its user mappings in that order, as the last two
    // need the server to exist. Owner, wrapper and options stand outside the sections because the
    // bodies fill them by reference.
    const QString server = alwaysQuoted(c.target);
    QString script, owner, wrapper, options;
    script += ScriptSectionBody([&]() -> QString {
        QString text;
        // The braces of the option array are removed by the server, so optionsClause gets the bare
        // list.
        TCatalogQuery q(c.dataset,
                        QStringLiteral("SELECT s.oid, (srvowner::regrole)::varchar(64) AS OWNER_NAME,srvname, fdwname, "
                                       "replace(replace(srvoptions::varchar, '{', ''), '}', '') as options FROM "
                                       "pg_catalog.pg_foreign_server s JOIN pg_catalog.pg_foreign_data_wrapper w on "
                                       "w.oid = s.srvfdw WHERE srvname = '")
                            + v(c.source) + u'\'');
        if (!q.Eof()) {
            wrapper = q.Text(3).trimmed();
            options = q.Text(QStringLiteral("options")).trimmed();
            owner = q.Text(1).trimmed();
            if (c.objectId.isEmpty())
                c.objectId = q.Text(0).trimmed();
            text = PGDropStatement(QString(), server, QStringLiteral("SERVER"), c.options, c.terminator, false)
                   + QStringLiteral("-- Create server") + QStringView(ScriptLineBreak)
                   + QStringLiteral("CREATE SERVER ") + PGIfNotExistsClause(c.options) + server
                   + QStringView(ScriptLineBreak) + QStringLiteral("  FOREIGN DATA WRAPPER ")
                   + PGQuoteIdentifier(wrapper);
            // The clause brings its own line break and belongs before the terminator.
            if (!options.isEmpty())
                text += optionsClause(options);
            text += c.terminator + QStringView(ScriptLineBreak);
            if (!owner.isEmpty())
                text += ownerStatement(QStringLiteral("SERVER"), server, owner, c.terminator);
        }
        if (!owner.isEmpty())
            pgAddAttribute(c.attributes, QStringLiteral("OWNER=") + owner);
        pgAddAttribute(c.attributes, QStringLiteral("WRAPPER=") + wrapper);
        pgAddAttribute(c.attributes, QStringLiteral("OPTIONS=") + options);
        return text;
    });
    if (c.wants(&TDBObjectScriptOptions::Grants)) {
        script += ScriptSection(QStringLiteral("Grant usage"), ddPGSQL, [&]() -> QString {
            QString lines;
            // The cross join asks has_server_privilege about each role in turn, and the roles it
            // answers true for get a line.
            TCatalogQuery q(c.dataset,
                            QStringLiteral("SELECT r.rolname AS grantee, n.srvname AS server_name FROM "
                                           "pg_catalog.pg_foreign_server AS n CROSS JOIN pg_catalog.pg_roles AS r "
                                           "CROSS JOIN (VALUES ('USAGE')) AS p(perm) WHERE has_server_privilege(r.oid, "
                                           "n.oid, p.perm)  AND n.srvname = '")
                                + v(c.source) + QStringLiteral("' ORDER BY r.rolname"));
            for (; !q.Eof(); q.Next())
                lines += QStringLiteral("GRANT USAGE ON FOREIGN SERVER ") + server + QStringLiteral(" TO ")
                         + PGQuoteIdentifier(q.Text(0).trimmed()) + c.terminator + QStringView(ScriptLineBreak);
            return lines;
        });
    }
    // Not tied to the Grants option: the mappings are written with the server in any case.
    script += ScriptSection(QStringLiteral("Add user mappings"), ddPGSQL, [&]() -> QString {
        QString lines;
        TCatalogQuery q(c.dataset, QStringLiteral("SELECT usename, umoptions::text as options FROM "
                                                  "pg_catalog.pg_user_mappings um WHERE srvname = '")
                                       + v(c.source) + QStringLiteral("' ORDER BY usename"));
        for (; !q.Eof(); q.Next()) {
            lines += QStringLiteral("CREATE USER MAPPING FOR ") + PGQuoteIdentifier(q.Text(0).trimmed())
                     + QStringView(ScriptLineBreak) + QStringLiteral("  SERVER ") + server;
            // The array text still has its braces here, unlike the server's options above. They
            // are removed one at a time before the list is split; without options the statement
            // ends at SERVER.
            QString text = q.Text(1).trimmed();
            if (text.startsWith(u'{'))
                text.remove(0, 1);
            if (text.endsWith(u'}'))
                text.chop(1);
            if (!text.isEmpty())
                lines += optionsClause(text);
            lines += c.terminator + QStringView(ScriptLineBreak);
        }
        return lines;
    });
    addClosingAttributes(c, QString());
    return script;
}

// CREATE ROLE with its attributes, expiry, connection limit and settings;
// with Grants, what it was granted and what it holds. A user's password is
// never read: the script carries the placeholder.
QString writeRoleScript(TPGScriptContext &c)
{
    // The role's name is needed in two forms: quoted as an identifier for the statements written,
    // and escaped for a literal in the conditions that search for the source.
    const QString role = PGQuoteIdentifier(c.target);
    const QString source = v(c.source);
    QString script = ScriptSectionBody([&]() -> QString {
        // The server puts the first two lines together, so each attribute is stated either way, as
        // in LOGIN or NOLOGIN. Each piece ends with a blank, and trim takes off the last one. The
        // quoted name is escaped once more because it stands inside a literal.
        TCatalogQuery q(
            c.dataset,
            QStringLiteral("SELECT 'CREATE ROLE ") + SQLLiteralBody(role, ddPGSQL)
                + QStringLiteral(
                    "' || CASE WHEN rolcanlogin THEN ' LOGIN' ELSE ' NOLOGIN' END || E'\\r\\n  ' || trim( from CASE "
                    "WHEN rolsuper THEN 'SUPERUSER ' ELSE 'NOSUPERUSER ' END || CASE WHEN rolinherit THEN 'INHERIT ' "
                    "ELSE 'NOINHERIT ' END || CASE WHEN rolcreatedb THEN 'CREATEDB ' ELSE 'NOCREATEDB ' END || CASE "
                    "WHEN rolcreaterole THEN 'CREATEROLE ' ELSE 'NOCREATEROLE ' END || CASE WHEN rolreplication THEN "
                    "'REPLICATION ' ELSE 'NOREPLICATION ' END ) AS Object_Text, rolcanlogin, rolsuper, rolinherit, "
                    "rolcreatedb, rolcreaterole, rolreplication, rolvaliduntil, to_char(rolvaliduntil, 'yyyy-mm-dd "
                    "hh24:mi:ssOF') AS rolvaliduntil_chr, rolconnlimit, rolconfig::text as rolconfig FROM "
                    "pg_catalog.pg_roles WHERE rolname = '")
                + source + u'\'');
        // An unknown role gives no CREATE text; the grant sections below are still tried and look
        // for the same name.
        if (q.Eof())
            return QString();
        QString text = PGDropStatement(QString(), role, c.objectType, c.options, c.terminator, false)
                       + q.Text(0).trimmed();
        // CREATE ROLE accepts the password as one of its options, so it must come before the
        // terminator.
        if (c.objectType == QLatin1String("USER") && c.maskSecrets)
            text += QStringLiteral("\r\n  PASSWORD ") + SQLLiteral(ScriptPasswordPlaceholder(), ddPGSQL);
        // The expiry is formatted by the server, so the text does not depend on how the driver or
        // session shows a time. It is empty for a role that does not expire.
        const QString until = q.Text(QStringLiteral("rolvaliduntil_chr")).trimmed();
        if (!until.isEmpty())
            text += QStringLiteral("\r\n  VALID UNTIL '") + until + u'\'';
        const QString limit = q.Text(QStringLiteral("rolconnlimit")).trimmed();
        // A limit of -1 means none, which is also the default, so no clause is needed for it.
        if (limit != QLatin1String("-1"))
            text += QStringLiteral("\r\n  CONNECTION LIMIT ") + WholeNumberText(limit);
        // Ends CREATE ROLE; the settings below are ALTER ROLE statements of their own.
        text += c.terminator + QStringView(ScriptLineBreak);
        // Pairs of attribute name and column. VALID UNTIL takes the raw column here, not the
        // formatted text used in the script.
        const char *fields[][2] = {{"LOGIN", "rolcanlogin"},         {"SUPERUSER", "rolsuper"},
                                   {"INHERIT", "rolinherit"},        {"CREATEDB", "rolcreatedb"},
                                   {"CREATEROLE", "rolcreaterole"},  {"REPLICATION", "rolreplication"},
                                   {"VALID UNTIL", "rolvaliduntil"}, {"CONNECTION LIMIT", "rolconnlimit"}};
        for (const auto &f : fields)
            pgAddAttribute(c.attributes,
                           QString::fromLatin1(f[0]) + u'=' + q.Text(QString::fromLatin1(f[1])).trimmed());
        // The settings arrive as array text. {work_mem=64MB} loses its braces and gives ALTER ROLE
        // r SET work_mem='64MB'.
        QString config = q.Text(QStringLiteral("rolconfig")).trimmed();
        if (!config.isEmpty())
            config = StripEnclosingChars(config, u'{', u'}');
        if (!config.isEmpty() && config.contains(u'=')) {
            TStringList items;
            items.SetCommaText(config);
            for (qsizetype i = 0; i < items.Count(); ++i) {
                pgAddAttribute(c.attributes, items[i]);
                const QString name = items.Names(i);
                const QString value = items.ValueFromIndex(i);
                const QString lower = value.toLower();
                // A quoted search_path would be taken as the name of one schema instead of a list,
                // so it is written bare. The words on, off and default are keywords here and go
                // without quotes too.
                const bool bare = name.toLower() == QLatin1String("search_path") || lower == QLatin1String("off")
                                  || lower == QLatin1String("on") || lower == QLatin1String("default");
                text += QStringLiteral("ALTER ROLE ") + role + QStringLiteral(" SET ") + name + u'='
                        + (bare ? value : SQLLiteral(value, ddPGSQL)) + c.terminator + QStringView(ScriptLineBreak);
            }
        }
        return text;
    });
    if (c.wants(&TDBObjectScriptOptions::Grants)) {
        // One section: each row of the query gives one statement.
        auto section = [&](const QString &title, const QString &sql,
                           const std::function<QString(const TCatalogQuery &)> &line) {
            // Opens its query when the section runs, not when it is defined, so the sections use
            // the dataset one after another.
            auto body = [&]() -> QString {
                QString lines;
                TCatalogQuery q(c.dataset, sql);
                for (; !q.Eof(); q.Next())
                    lines += line(q) + c.terminator + QStringView(ScriptLineBreak);
                return lines;
            };
            // An empty title gives a section without a heading, which then reads as a continuation
            // of the one before.
            script += title.isEmpty() ? ScriptSectionBody(body) : ScriptSection(title, ddPGSQL, body);
        };
        // Used in both directions. With r.rolname as the source it lists the roles the source is a
        // member of, with b.rolname the members of the source. Column 0 is the admin option, 1 the
        // role granted, 2 the role that received it.
        const QString members = QStringLiteral(
            "SELECT m.admin_option, b.rolname as granted_role, r.rolname as grantee FROM pg_catalog.pg_auth_members m "
            "JOIN pg_catalog.pg_roles b ON (m.roleid = b.oid) JOIN pg_catalog.pg_roles r on (m.member = r.oid) WHERE ");
        auto adminOption = [](const TCatalogQuery &q) -> QString {
            return catalogTrue(q.Text(0)) ? QStringLiteral(" WITH ADMIN OPTION") : QString();
        };
        section(QStringLiteral("Grant roles"),
                members + QStringLiteral("r.rolname = '") + source + QStringLiteral("' ORDER BY b.rolname"),
                [&](const TCatalogQuery &q) -> QString {
                    return QStringLiteral("GRANT ") + PGQuoteIdentifier(q.Text(1).trimmed()) + QStringLiteral(" TO ")
                           + role + adminOption(q);
                });
        section(QStringLiteral("Grant role privileges"),
                members + QStringLiteral("b.rolname = '") + source + QStringLiteral("' ORDER BY r.rolname"),
                [&](const TCatalogQuery &q) -> QString {
                    // The source is the role handed out in this section, so its members stand
                    // behind TO.
                    return QStringLiteral("GRANT ") + role + QStringLiteral(" TO ")
                           + PGQuoteIdentifier(q.Text(2).trimmed()) + adminOption(q);
                });
        section(QStringLiteral("Grant usage"),
                QStringLiteral("SELECT r.rolname AS grantee, n.srvname AS server_name FROM "
                               "pg_catalog.pg_foreign_server AS n CROSS JOIN pg_catalog.pg_roles AS r CROSS JOIN "
                               "(VALUES ('USAGE')) AS p(perm) WHERE has_server_privilege(r.oid, n.oid, p.perm)  AND "
                               "r.rolname = '")
                    + source + QStringLiteral("' ORDER BY n.srvname"),
                [&](const TCatalogQuery &q) -> QString {
                    return QStringLiteral("GRANT USAGE ON FOREIGN SERVER ") + alwaysQuoted(q.Text(1).trimmed())
                           + QStringLiteral(" TO ") + role;
                });
        // Only what the role was granted itself: what it may do as an owner,
        // a superuser or through PUBLIC is no grant of its own to copy.
        section(QStringLiteral("Grant schema usage and create"),
                QStringLiteral("SELECT r.rolname AS grantee, n.nspname AS schema_name, lower(p.perm) AS privilege FROM "
                               "pg_catalog.pg_namespace AS n CROSS JOIN pg_catalog.pg_roles AS r CROSS JOIN (VALUES "
                               "('USAGE'), ('CREATE')) AS p(perm) WHERE EXISTS (SELECT 1 FROM "
                               "pg_catalog.aclexplode(n.nspacl) a WHERE a.grantee = r.oid AND a.privilege_type = "
                               "p.perm) AND r.rolname = '")
                    + source + QStringLiteral("' ORDER BY 2, 3"),
                [&](const TCatalogQuery &q) -> QString {
                    // The privilege and the schema come as separate columns, since the query
                    // returns one row for each pair of them.
                    return QStringLiteral("GRANT ") + q.Text(2).trimmed() + QStringLiteral(" ON SCHEMA ")
                           + PGQuoteIdentifier(q.Text(1).trimmed()) + QStringLiteral(" TO ") + role;
                });
        // An entry of the access list reads grantee=letters/grantor. Split at = and /, app=ar/boss
        // gives app, ar and boss. An empty first part stands for PUBLIC. The condition keeps the
        // entries for tables, r, and functions, f.
        section(QStringLiteral("Grant default object privileges"),
                QStringLiteral("SELECT * FROM (select n.nspname, r.rolname, da.defaclobjtype as objtype, "
                               "coalesce(nullif(trim(both '\"' from s[1]), ''), 'public') as grantee, s[2] as "
                               "privileges, s[3] as grantor from pg_default_acl da join pg_namespace n on "
                               "da.defaclnamespace = n.oid join pg_roles r on r.oid = n.nspowner, "
                               "unnest(coalesce(da.defaclacl::text[], format('{%s=arwdDxt/%s}', r.rolname, "
                               "r.rolname)::text[])) acl, regexp_split_to_array(acl, '=|/') s) d WHERE grantee = '")
                    + v(c.target) + QStringLiteral("' AND objtype IN ('r', 'f')"),
                [&](const TCatalogQuery &q) -> QString {
                    // The positions follow the inner SELECT: 0 schema, 1 role, 2 object type, 3
                    // grantee, 4 letters. The letters are turned into privilege names.
                    return QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE ") + PGQuoteIdentifier(q.Text(1).trimmed())
                           + QStringLiteral(" IN SCHEMA ") + PGQuoteIdentifier(q.Text(0).trimmed())
                           + QStringLiteral(" GRANT ") + PGPrivilegeListText(q.Text(4).trimmed())
                           + QStringLiteral(" ON ")
                           + (q.Text(2).trimmed() == QLatin1String("f") ? QStringLiteral("FUNCTIONS")
                                                                         : QStringLiteral("TABLES"))
                           + QStringLiteral(" TO ") + role;
                });
        // The inner query rebuilds the argument list from the type oids, joined to their modes by
        // position. Output columns of RETURNS TABLE have the mode t and are left out, because they
        // are not part of what identifies a function. Matching specific_name with name and oid
        // keeps overloads apart.
        section(QStringLiteral("Grant object privileges"),
                QStringLiteral(
                    "SELECT 'GRANT '||lower(g.privilege_type)||' ON FUNCTION %proc% TO %grantee%' || CASE WHEN "
                    "g.is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE '' END as TEXT, g.grantee, ( select "
                    "string_agg(trim(coalesce(param_mode, '') || ' ' || typname), ', ')::text from ( select "
                    "param_mode, typname from ( select typname, ordinality rn from unnest(coalesce(p.proallargtypes, "
                    "('{' || replace(p.proargtypes::text, ' ', ',') || '}')::oid[])) with ordinality u join "
                    "pg_catalog.pg_type t on t.oid = u order by ordinality ) s left join ( select case u when 'o' then "
                    "'out' when 'b' then 'inout' when 'v' then 'variadic' when 't' then 'table' else '' end as "
                    "param_mode, ordinality rn from unnest(p.proargmodes) with ordinality u ) m on (s.rn = m.rn) where "
                    "coalesce(m.param_mode, '') <> 'table' order by s.rn ) t ) as args, n.nspname as schema_name, "
                    "p.proname as proc_name FROM pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = "
                    "p.pronamespace join information_schema.role_routine_grants g on g.routine_name = p.proname and "
                    "g.routine_schema = n.nspname and g.specific_name = p.proname || '_' || p.oid WHERE g.grantee <> "
                    "g.grantor AND g.grantee = '")
                    + source + QStringLiteral("' ORDER BY g.routine_name, g.privilege_type"),
                [&](const TCatalogQuery &q) -> QString {
                    QString line = q.Text(0).trimmed();
                    // Filled before %proc%, so that a function's name or arguments are not
                    // searched for the placeholder.
                    ReplaceFirst(line, QStringLiteral("%grantee%"), role);
                    ReplaceFirst(line, QStringLiteral("%proc%"),
                                 pgScriptNamePart(q.Text(3).trimmed()) + u'.' + pgScriptNamePart(q.Text(4).trimmed())
                                     + u'(' + q.Text(2).trimmed() + u')');
                    return line;
                });
        // Used twice: as the source of the table grants and, in the column section, to find the
        // privileges that already hold for the whole table.
        const QString tables = PGTablePrivilegesQuery(QString()) + QStringLiteral(" AND grantee.rolname = '") + source
                               + u'\'';
        // Has no title of its own, so the table grants stand under the heading of the function
        // grants before them.
        section(QString(),
                QStringLiteral("SELECT 'GRANT '||lower(privilege_type)||' ON %TBL_NAME% TO %grantee%' || CASE WHEN "
                               "is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE '' END as TEXT, table_schema, "
                               "table_name, grantee FROM (")
                    + tables + QStringLiteral(") t ORDER BY table_schema, table_name, privilege_type"),
                [&](const TCatalogQuery &q) -> QString {
                    QString line = q.Text(0).trimmed();
                    ReplaceFirst(line, QStringLiteral("%TBL_NAME%"),
                                 pgScriptNamePart(q.Text(1).trimmed()) + u'.' + pgScriptNamePart(q.Text(2).trimmed()));
                    ReplaceFirst(line, QStringLiteral("%grantee%"), role);
                    return line;
                });
        // Columns with the same privilege are joined into one statement, such as GRANT select("a",
        // "b") ON the table when both names need quotes. The left join with the null test drops a
        // privilege the role already has on the whole table.
        section(QStringLiteral("Grant column privileges"),
                QStringLiteral("SELECT 'GRANT '||lower(cg.privilege_type)||'(' || "
                               "string_agg(pg_catalog.quote_ident(cg.column_name), ', ') || ')'||' ON ' "
                               "||pg_catalog.quote_ident(cg.table_schema)||'.'||pg_catalog.quote_ident(cg.table_name) "
                               "||' TO %grantee%' || CASE WHEN cg.is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE "
                               "'' END as TEXT, cg.grantee FROM (")
                    + PGColumnPrivilegesQuery(QString()) + QStringLiteral(" AND grantee.rolname = '") + source
                    + QStringLiteral("') cg LEFT JOIN (") + tables
                    + QStringLiteral(") tg ON ( tg.table_oid = cg.table_oid AND tg.privilege_type = cg.privilege_type "
                                     "AND tg.grantee = cg.grantee ) WHERE tg.table_name IS NULL GROUP BY cg.grantee, "
                                     "cg.privilege_type, cg.is_grantable, cg.table_schema, cg.table_name ORDER BY "
                                     "cg.grantee, cg.table_schema, cg.table_name, cg.privilege_type"),
                [&](const TCatalogQuery &q) -> QString {
                    QString line = q.Text(0).trimmed();
                    ReplaceFirst(line, QStringLiteral("%grantee%"), role);
                    return line;
                });
    }
    addClosingAttributes(c, QString());
    return script;
}

// A connection text with the value of its password item replaced by the
// placeholder. Values are read by the connection-text rules: bare up to the
// next blank, or in single quotes with \' and \\ escapes, so a quoted
// password holding blanks is replaced whole.
QString maskConnectionPassword(const QString &text)
{
    // Walks through the text item by item, from key to equals sign to value, and copies all but
    // the password's value as it stands. host=db password='a b' port=5432 keeps host, port and the
    // blanks; between the quotes of the password the placeholder appears.
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Marks the item from before its leading blanks, so the spacing between items is copied
        // with it.
        qsizetype start = i;
        while (i < n && text[i].isSpace())
            ++i;
        qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        // Blanks are allowed on both sides of the equals sign, and key was taken before them so
        // that it compares without blanks.
        while (i < n && text[i].isSpace())
            ++i;
        // A word without an equals sign, or blanks at the end of the text, are copied unchanged.
        // At least one character has been passed by then, so the loop moves on.
        if (i >= n || text[i] != u'=') {
            out += text.mid(start, i - start);
            continue;
        }
        ++i;
        while (i < n && text[i].isSpace())
            ++i;
        const qsizetype valueStart = i;
        const bool quoted = i < n && text[i] == u'\'';
        if (quoted) {
            // Steps over the opening quote and looks for the closing one. A backslash takes the
            // next character with it, so in 'a\'b' the middle quote does not end the value.
            ++i;
            while (i < n && text[i] != u'\'') {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                ++i;
            }
            // Takes the closing quote into the value. If it is missing, the value reaches to the
            // end of the text and is replaced up to there.
            if (i < n)
                ++i;
        } else {
            while (i < n && !text[i].isSpace())
                ++i;
        }
        // Blanks, key and equals sign come first, exactly as written; the value follows below,
        // masked or not. A quoted password keeps its quotes.
        out += text.mid(start, valueStart - start);
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            out += quoted ? u'\'' + ScriptPasswordPlaceholder() + u'\'' : ScriptPasswordPlaceholder();
        else
            out += text.mid(valueStart, i - valueStart);
    }
    return out;
}

// CREATE SUBSCRIPTION with its connection (password masked), publications
// and options, its owner and a refresh left as a comment.
QString writeSubscriptionScript(TPGScriptContext &c)
{
    // Read into these variables first, because the attributes at the end need them after the query
    // is done.
    QString script, owner, connection, publications, slot, syncCommit;
    bool enabled = false;
    try {
        TCatalogQuery q(c.dataset, QStringLiteral("SELECT  oid, (subowner::regrole)::varchar(64) AS OWNER_NAME,"
                                                  "subenabled, subconninfo, subslotname, subsynccommit, "
                                                  "subpublications::TEXT as publications FROM "
                                                  "pg_catalog.pg_subscription WHERE subname = '")
                                       + v(c.source) + u'\'');
        if (!q.Eof()) {
            owner = q.Text(1).trimmed();
            enabled = catalogTrue(q.Text(2));
            QStringList names;
            // The publications come as array text. {news,"My Pub"} loses its braces, is split at
            // the comma, and each name is unquoted and quoted again by the rules of an identifier.
            for (const QString &name :
                 StripEnclosingChars(q.Text(QStringLiteral("publications")).trimmed(), u'{', u'}').split(u',', Qt::SkipEmptyParts))
                names << PGQuoteIdentifier(UnquoteDouble(name.trimmed()));
            publications = names.join(QStringLiteral(", "));
            connection = q.Text(3);
            // Done before the text is used, so the script and the CONNECTION attribute below carry
            // the same masked text.
            if (c.maskSecrets)
                connection = maskConnectionPassword(connection);
            slot = q.Text(4);
            syncCommit = q.Text(5);
            if (c.objectId.isEmpty())
                c.objectId = q.Text(0).trimmed();
            // The connection is written as a literal, which escapes the quotes of its items once
            // more for SQL. slot_name and synchronous_commit are literals as well, while enabled
            // is a bare boolean.
            script += PGDropStatement(QString(), alwaysQuoted(c.target), QStringLiteral("SUBSCRIPTION"), c.options,
                                      c.terminator, false)
                      + QStringLiteral("-- Create subscription") + QStringView(ScriptLineBreak)
                      + QStringLiteral("CREATE SUBSCRIPTION ") + alwaysQuoted(c.target) + QStringView(ScriptLineBreak)
                      + QStringLiteral("  CONNECTION ") + SQLLiteral(connection, ddPGSQL) + QStringView(ScriptLineBreak)
                      + QStringLiteral("  PUBLICATION ") + publications
                      + QStringLiteral("\r\n  WITH (\r\n    enabled = ")
                      + (enabled ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(",\r\n")
                      + QStringLiteral("    slot_name = ") + SQLLiteral(slot, ddPGSQL) + QStringLiteral(",\r\n")
                      + QStringLiteral("    synchronous_commit = ") + SQLLiteral(syncCommit, ddPGSQL)
                      + QStringLiteral("\r\n  )");
        }
    } catch (const Exception &) {
        // Ignored: a subscription that cannot be read is marked in the script.
        return script + QString::fromUtf16(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    script += c.terminator + QStringView(ScriptLineBreak);
    if (!owner.isEmpty())
        script += ownerStatement(QStringLiteral("SUBSCRIPTION"), alwaysQuoted(c.target), owner, c.terminator);
    if (!owner.isEmpty())
        pgAddAttribute(c.attributes, QStringLiteral("OWNER=") + owner);
    script += QStringLiteral("\r\n--ALTER SUBSCRIPTION ") + alwaysQuoted(c.target)
              + QStringLiteral(" REFRESH PUBLICATION") + c.terminator + QStringView(ScriptLineBreak);
    // Takes the variable that was masked above when maskSecrets is set, not the column itself.
    pgAddAttribute(c.attributes, QStringLiteral("CONNECTION=") + connection);
    pgAddAttribute(c.attributes, QStringLiteral("PUBLICATION=") + publications);
    pgAddAttribute(c.attributes, QStringLiteral("SLOT_NAME=") + slot);
    pgAddAttribute(c.attributes, QStringLiteral("SYNCHRONOUS_COMMIT=") + syncCommit);
    pgAddAttribute(c.attributes,
                   QStringLiteral("ENABLED=") + (enabled ? QStringLiteral("True") : QStringLiteral("False")));
    addClosingAttributes(c, QString());
    return script;
}

// The row of a scheduled job, inserted again into the scheduler's table;
// every value is a literal, the port and the id whole numbers.
QString writeJobScript(TPGScriptContext &c)
{
    // The job is a row of cron.job, so its script is an INSERT. The jobid is not among the columns
    // listed, so the number of the source is not carried over to the new row.
    QString script = ScriptSectionBody([&]() -> QString {
        QString sql = QStringLiteral("SELECT * FROM cron.job ");
        // Without an id the schema part is compared with the user name, as jobs belong to a user
        // and not to a schema.
        if (!c.objectId.isEmpty())
            sql += QStringLiteral("WHERE jobid = ") + WholeNumberText(c.objectId);
        else
            sql += QStringLiteral("WHERE username = '") + v(c.sourceSchemaPart) + QStringLiteral("' AND jobname = '")
                   + v(c.source) + u'\'';
        TCatalogQuery q(c.dataset, sql);
        if (q.Eof())
            return QString();
        // Trims the value. The command is read without it further down for the script, so its
        // blanks and line breaks stay as stored.
        auto field = [&](const char *name) { return q.Text(QString::fromLatin1(name)).trimmed(); };
        const QString jobName = field("jobname");
        QString nameValue;
        // A copy takes the target's name. The job itself keeps its own, and one without a name
        // gets null, not an empty text.
        if (!c.keepsName)
            nameValue = SQLLiteral(c.target, ddPGSQL);
        else
            nameValue = jobName.isEmpty() ? QStringLiteral("null") : SQLLiteral(jobName, ddPGSQL);
        const QString active = field("active");
        // Column 0 of SELECT * is the jobid. It has to be known before the drop statement is made,
        // which receives it.
        if (c.objectId.isEmpty())
            c.objectId = WholeNumberText(q.Text(0).trimmed());
        // Stands in VALUES without quotes, so it is reduced to a whole number first.
        const QString port = WholeNumberText(field("nodeport"));
        QString text = PGDropStatement(c.objectId, c.target, QStringLiteral("JOB"), c.options, c.terminator, false)
                       + QStringLiteral("-- Create job") + QStringView(ScriptLineBreak)
                       + QStringLiteral("INSERT INTO cron.job (\r\n  schedule,\r\n  command,\r\n  nodename,\r\n  "
                                        "nodeport,\r\n  database,\r\n  username,\r\n  active,\r\n  jobname\r\n)\r\n"
                                        "VALUES (\r\n  ")
                       + SQLLiteral(field("schedule"), ddPGSQL) + QStringLiteral(",\r\n  ")
                       + SQLLiteral(q.Text(QStringLiteral("command")), ddPGSQL) + QStringLiteral(",\r\n  ")
                       + SQLLiteral(field("nodename"), ddPGSQL) + QStringLiteral(",\r\n  ") + port
                       + QStringLiteral(",\r\n  ") + SQLLiteral(field("database"), ddPGSQL) + QStringLiteral(",\r\n  ")
                       + SQLLiteral(field("username"), ddPGSQL) + QStringLiteral(",\r\n  ")
                       + (catalogTrue(active) ? QStringLiteral("true") : QStringLiteral("false"))
                       + QStringLiteral(",\r\n  ") + nameValue + QStringLiteral("\r\n)");
        // Pairs of attribute name and column. The values here are the source's, also for a copy
        // under a new name.
        const char *attributes[][2] = {{"job_name", "jobname"}, {"user_name", "username"}, {"Schedule", "schedule"},
                                       {"Command", "command"},  {"Server", "nodename"},    {"Port", "nodeport"},
                                       {"Database", "database"}};
        pgAddAttribute(c.attributes, QStringLiteral("job_id=") + c.objectId);
        for (const auto &a : attributes)
            pgAddAttribute(c.attributes, QString::fromLatin1(a[0]) + u'=' + field(a[1]));
        if (!active.isEmpty())
            pgAddAttribute(c.attributes, QStringLiteral("Enabled=") + active);
        return text + c.terminator + QStringView(ScriptLineBreak);
    });
    addClosingAttributes(c, QString());
    return script;
}

// Names of these types have no schema and must not be split: a role called first.last would
// otherwise become object last in schema first.
bool namesStandAlone(const QString &type)
{
    return type == QLatin1String("USER") || type == QLatin1String("ROLE") || type == QLatin1String("PUBLICATION")
           || type == QLatin1String("SUBSCRIPTION");
}

} // namespace

// Prepares the context and chooses the writer; an unknown type gives an empty text. Options and
// Attributes may be null, while the dataset is needed from the start to split names and read the
// version. writePartitions calls this again for its partitions, so a call must not keep anything
// between runs.
QString PGObjectScript(const QString &ObjectId, const QString &ObjectType, const QString &TargetName,
                       const QString &TargetSchema, const QString &SourceName, const QString &SourceSchema,
                       const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                       TStrings *Attributes, const QString &ColumnDDL, const TDBTablePartitionAttr &PartitionAttr,
                       int Level, bool MaskSecrets)
{
    TPGScriptContext c;
    c.objectId = ObjectId;
    c.objectType = ObjectType;
    c.targetName = TargetName;
    c.targetSchema = TargetSchema;
    c.sourceName = SourceName;
    c.sourceSchema = SourceSchema;
    c.terminator = Terminator;
    c.dataset = Dataset;
    c.options = Options;
    c.attributes = Attributes;
    c.columnDDL = ColumnDDL;
    c.partition = PartitionAttr;
    c.level = Level;
    c.maskSecrets = MaskSecrets;
    // The name goes over as it is, and both schema parts stay empty.
    if (namesStandAlone(ObjectType)) {
        c.target = TargetName;
        c.source = SourceName;
    } else {
        // Source and target each get their own default schema for a name that comes without one.
        PGSplitUnquoted(SourceName, SourceSchema, Dataset, c.source, c.sourceSchemaPart);
        PGSplitUnquoted(TargetName, TargetSchema, Dataset, c.target, c.targetSchemaPart);
    }
    // A target in another schema is a copy even under the same name.
    c.keepsName = ScriptTargetIsSource(c.source, c.sourceSchemaPart, c.target, c.targetSchemaPart);
    // Filled by the version call as a second result; 1 or more means the server is Redshift.
    int redshift = 0;
    c.majorVersion = PGGetServerMajorVersion(Dataset, redshift);
    c.redshift = redshift >= 1;

    QString type = ObjectType;
    // The table writer looks for the kinds r, p and f, so readTable finds no row for a view. The
    // flags stay false and the plain body writes the view's columns as a table.
    if (type == QLatin1String("VIEW") && Options && Options->ViewAsTable)
        type = QStringLiteral("TABLE");
    // Set to the type chosen, so the writers and nested partitions see TABLE for such a view.
    c.objectType = type;
    if (type == QLatin1String("TABLE"))
        return TPGTableScript(c).Write();
    if (type == QLatin1String("VIEW"))
        return writeViewScript(c);
    if (type == QLatin1String("TRIGGER"))
        return writeTriggerScript(c);
    if (type == QLatin1String("SEQUENCE"))
        return writeSequenceScript(c);
    if (type == QLatin1String("FUNCTION") || type == QLatin1String("PROCEDURE") || type == QLatin1String("AGGREGATE"))
        return writeRoutineScript(c);
    if (type == QLatin1String("EXTENSION"))
        return writeExtensionScript(c);
    if (type == QLatin1String("PUBLICATION"))
        return writePublicationScript(c);
    // A database link is a foreign server in PostgreSQL.
    if (type == QLatin1String("DATABASE LINK"))
        return writeForeignServerScript(c);
    if (type == QLatin1String("USER") || type == QLatin1String("ROLE"))
        return writeRoleScript(c);
    if (type == QLatin1String("SUBSCRIPTION"))
        return writeSubscriptionScript(c);
    if (type == QLatin1String("JOB"))
        return writeJobScript(c);
    return QString();
}

// Scripts an object under its own name: source and target are the same, so no data copy or
// renaming takes place. The level is 0 and passwords are masked.
QString PGGetDBObjectDDL(const QString &ObjectId, const QString &ObjectType, const QString &ObjectName,
                         const QString &SchemaName, const QString &Terminator, TDataSet *Dataset,
                         const TDBObjectScriptOptions *Options, TStrings *Attributes, const QString &ColumnDDL)
{
    QString type = ObjectType;
    QString name = ObjectName;
    if (!namesStandAlone(type)) {
        QString object, schema, database;
        // The schema found here is needed for the view test and for the full name below, also when
        // ObjectName came without one.
        PGSplitObjectName(ObjectName, SchemaName, Dataset, true, object, schema, database);
        if (type == QLatin1String("TABLE")) {
            try {
                // A name asked for as a table may belong to a view. Then it is scripted as one,
                // and the TYPE attribute tells the caller about the change.
                const QString isView = CatalogScalar(
                    Dataset, QStringLiteral("select 1 from pg_catalog.pg_class c LEFT JOIN pg_catalog.pg_namespace n "
                                            "ON (n.oid = c.relnamespace) WHERE c.relkind = 'v' AND c.relname = '")
                                 + v(object) + QStringLiteral("' AND n.nspname = '") + v(schema) + u'\'');
                if (!isView.isEmpty()) {
                    type = QStringLiteral("VIEW");
                    if (Attributes)
                        Attributes->SetValue(QStringLiteral("TYPE"), QStringLiteral("VIEW"));
                }
            } catch (const Exception &) {
                // Ignored: a name that cannot be found among the views is scripted as a table.
            }
        }
        // Puts the name together again with both parts quoted, so that PGObjectScript splits it
        // into the same parts. Without a schema the name stays as it was handed in.
        if (!schema.isEmpty())
            name = pgScriptNamePart(schema) + u'.' + pgScriptNamePart(object);
    }
    // The empty partition record marks the object as one scripted by itself, even if it is a
    // partition.
    return PGObjectScript(ObjectId, type, name, SchemaName, name, SchemaName, Terminator, Dataset, Options,
                          Attributes, ColumnDDL, TDBTablePartitionAttr(), 0, true);
}

} // namespace tabulix
