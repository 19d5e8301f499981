/*
 * Reads the SQL Server catalogue views and writes the constraint and index statements of a table,
 * either under its own name or for a copy under a new one. For constraints, each wanted kind has
 * its own query, and the rows go one by one to a writer that gathers the columns of one constraint
 * until the next begins, then adds the finished statement to a text the kinds share. That works
 * because the queries sort the rows of one constraint together, and it needs a closing Complete()
 * after the last row. Indexes take two queries instead, one for the list and one per index for its
 * columns. Both builders can also fill attribute records next to the text.
 */
#include "wzcommon/dialects/wzMSSQLConstraints.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QSet>

#include <memory>

namespace tabulix {

namespace {

// SQL Server's limit for an identifier, in characters. It is handed to MakeUniqueName when an
// index of a copied table gets its name.
constexpr int kMSSQLMaxNameLength = 128;

// The order matters: Complete() uses the value as an index into "pfcu" to get the type letter, so
// msckCheck (2) gives "c". Reorder or extend the two together.
enum TMSSQLConstraintKind { msckPrimary, msckForeign, msckCheck, msckUnique };

// The writer reads the key column by position, counting from zero: ColumnName is 4 here and has to
// stay there. The sort by schema, table, name and key_ordinal keeps the columns of a key adjacent
// and in key order.
const QString kMSSQLPrimaryKeyQuery = QStringLiteral(
    "select i.name as ConsName, s.name as SchemaName, t.name as TableName, ic.key_ordinal, tc.name as ColumnName, "
    "con.is_system_named from sys.schemas s join sys.tables t on s.schema_id=t.schema_id join sys.indexes i on "
    "t.object_id=i.object_id join sys.key_constraints con on con.name = i.name and con.parent_object_id = "
    "i.object_id and con.type = 'PK' join sys.index_columns ic on i.object_id=ic.object_id and "
    "i.index_id=ic.index_id join sys.columns tc on ic.object_id=tc.object_id and ic.column_id=tc.column_id where "
    "i.is_primary_key=1 and s.name = '%SchemaName%' and t.name = '%TableName%' order by 2, 3, 1, 4");

// One row per column pair. Sorting by constraint_column_id within a key keeps the referencing and
// the referenced columns in step, as the writer collects them in two parallel lists. The
// referencing column stands at position 4, as in the primary key query.
const QString kMSSQLForeignKeyQuery = QStringLiteral(
    "SELECT fk.name AS ConsName, fkc.constraint_column_id, sch1.name as SchemaName, o1.name AS TableName, c1.name AS "
    "ColumnName, sch2.name AS ReferencedSchemaName, o2.name AS ReferencedTableName, c2.name AS ReferencedColumnName, "
    "fk.delete_referential_action_desc AS DeleteRule, fk.update_referential_action_desc AS UpdateRule, "
    "fk.is_system_named FROM sys.objects o1 JOIN sys.schemas sch1 ON sch1.schema_id = o1.schema_id JOIN "
    "sys.foreign_keys fk ON o1.object_id = fk.parent_object_id JOIN sys.foreign_key_columns fkc ON fk.object_id = "
    "fkc.constraint_object_id JOIN sys.columns c1 ON fkc.parent_object_id = c1.object_id AND fkc.parent_column_id = "
    "c1.column_id JOIN sys.columns c2 ON fkc.referenced_object_id = c2.object_id AND fkc.referenced_column_id = "
    "c2.column_id JOIN sys.objects o2 ON fk.referenced_object_id = o2.object_id JOIN sys.schemas sch2 ON "
    "sch2.schema_id = o2.schema_id WHERE 1=1 AND sch1.name = '%SchemaName%' AND o1.name = '%TableName%' ORDER BY 3, "
    "4, 1, 2");

// The left join keeps checks declared on the table as a whole, which have no parent column.
// Position 4 holds the definition here, not a column, so code that reads a column by position must
// leave this kind out.
const QString kMSSQLCheckQuery = QStringLiteral(
    "SELECT con.name AS ConsName, sch.name AS SchemaName, t.name AS TableName, col.name AS ColumnName, "
    "con.definition, con.is_disabled, con.is_not_trusted, con.is_system_named FROM sys.check_constraints con join "
    "sys.objects t on "
    "con.parent_object_id = t.object_id join sys.schemas sch ON sch.schema_id = t.schema_id left join "
    "sys.all_columns col on con.parent_column_id = col.column_id and con.parent_object_id = col.object_id WHERE "
    "sch.name = '%SchemaName%' AND t.name = '%TableName%' ORDER BY 2, 3, 1, 4");

// The column's alias is column_name here but ColumnName in the two key queries, which is why the
// writer asks for position 4 and not for a name.
const QString kMSSQLUniqueQuery = QStringLiteral(
    "SELECT i.name AS ConsName, sh.name AS SchemaName, t.name AS TableName, ic.key_ordinal, c.name AS column_name, "
    "ic.is_descending_key AS is_desc, kc.is_system_named FROM sys.indexes i JOIN sys.index_columns ic ON i.index_id "
    "= ic.index_id AND i.object_id = ic.object_id JOIN sys.tables AS t ON t.object_id = i.object_id JOIN sys.schemas "
    "AS sh ON sh.schema_id = t.schema_id JOIN sys.key_constraints kc on kc.unique_index_id = i.index_id and "
    "kc.schema_id = sh.schema_id JOIN sys.columns c ON t.object_id = c.object_id AND ic.column_id = c.column_id JOIN "
    "sys.objects AS syso ON syso.object_id = t.object_id AND syso.is_ms_shipped = 0 WHERE i.is_unique_constraint = 1 "
    "AND sh.name = '%SchemaName%' AND t.name = '%TableName%' ORDER BY 2, 3, 1, 4");

// Indexes behind unique constraints are left out, since MSSQLGetConstraintDDL writes those, but
// primary keys are kept. The text ends at "t.name = ", so the caller has to append a quoted
// literal first and further conditions after it.
const QString kMSSQLIndexQuery = QStringLiteral(
    "SELECT i.name as index_name, i.is_primary_key, i.is_unique FROM sys.indexes i JOIN sys.tables t ON i.object_id "
    "= t.object_id JOIN sys.schemas s ON s.schema_id = t.schema_id WHERE i.is_unique_constraint = 0 AND "
    "t.is_ms_shipped = 0 AND t.name = ");

// Index names are unique per table only: the table is part of the lookup.
const QString kMSSQLIndexColumnQuery = QStringLiteral(
    "SELECT col.name as col_name, ic.is_descending_key, ic.is_included_column FROM sys.indexes i JOIN "
    "sys.index_columns ic ON i.object_id = "
    "ic.object_id and i.index_id = ic.index_id JOIN sys.columns col ON ic.object_id = col.object_id and ic.column_id "
    "= col.column_id JOIN sys.tables t ON t.object_id = i.object_id JOIN sys.schemas s ON s.schema_id = t.schema_id "
    "WHERE i.name = ");

// Bracketed where it needs it, a "]" inside doubled.
QString mssqlBracketed(const QString &name)
{
    return MSSQLQuoteDBObjectName(name, QString(), true);
}

// Always bracketed, a "]" inside doubled.
QString enclosed(const QString &name)
{
    // The copy is needed because replace() changes the string in place. A name a]b comes out as
    // [a]]b].
    return u'[' + QString(name).replace(u']', QStringLiteral("]]")) + u']';
}

// Bit columns read as "1" or "true" depending on the driver.
bool isTrue(const QString &text)
{
    // Empty text, which is what a missing value would read as, counts as false.
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("1");
}

QString mssqlConstraintQuery(TMSSQLConstraintKind kind, const QString &schema, const QString &table)
{
    QString sql;
    switch (kind) {
    case msckPrimary: sql = kMSSQLPrimaryKeyQuery; break;
    case msckForeign: sql = kMSSQLForeignKeyQuery; break;
    case msckCheck: sql = kMSSQLCheckQuery; break;
    case msckUnique: sql = kMSSQLUniqueQuery; break;
    }
    // The table's placeholder stands after the schema's.
    ReplaceFirst(sql, QStringLiteral("%TableName%"), SQLLiteralBody(table, ddMSSQL));
    // Done in the other order, a schema name containing "%TableName%" would take the table's
    // replacement. This way a table name containing "%SchemaName%" does no harm, because the real
    // placeholder comes before it. The templates already hold the quotes, so only the body of each
    // literal is put in.
    ReplaceFirst(sql, QStringLiteral("%SchemaName%"), SQLLiteralBody(schema, ddMSSQL));
    return sql;
}

// The source table, used for the lookup, and the target table, used in the statements. The writer
// keeps a reference to this, so it has to outlive the writer. With sameTable set, constraints keep
// their names; otherwise new ones are generated.
struct TNames {
    QString table, schema, newTable, newSchema;
    bool sameTable = false;
};

// Builds the statements of one constraint kind from its catalogue rows.
class TMSSQLConstraintWriter {
public:
    TMSSQLConstraintWriter(TMSSQLConstraintKind kind, const TNames &names, const QString &prefix,
                           const QString &terminator, bool inlineForm, QString &text, TDBConstraintAttrs *attrs)
        : m_kind(kind), m_names(names), m_prefix(prefix), m_terminator(terminator), m_inline(inlineForm), m_text(text),
          m_attrs(attrs)
    {
    }

    // Takes the next catalogue row. A change of name or schema closes the constraint in hand and
    // starts another, so rows of one constraint must arrive without others between them. A key
    // over (a, b) comes as two rows: the first starts it and adds a, the second only adds b.
    void AddRow(const TCatalogQuery &q)
    {
        const QString name = q.Text(QStringLiteral("ConsName")).trimmed();
        const QString schema = q.Text(QStringLiteral("SchemaName")).trimmed();
        // Check constraints are one row each.
        if (m_kind == msckCheck || !m_pending || name != m_name || schema != m_schema) {
            Complete();
            Start(q, name, schema);
        }
        if (m_kind == msckCheck)
            return;
        m_columns << mssqlBracketed(q.Text(4).trimmed());
        if (m_kind == msckForeign)
            m_refColumns << mssqlBracketed(q.Text(QStringLiteral("ReferencedColumnName")).trimmed());
    }

    // Writes out the constraint in hand, if there is one. AddRow calls it when the next constraint
    // begins, but nothing follows the last one, so the caller must call it once more after the
    // loop. With no rows at all it does nothing.
    void Complete()
    {
        if (!m_pending)
            return;
        m_pending = false;
        const QString columns = m_columns.join(QStringLiteral(", "));
        const QString refColumns = m_refColumns.join(QStringLiteral(", "));
        QString body;
        switch (m_kind) {
        case msckPrimary: body = QStringLiteral("PRIMARY KEY (") + columns + u')'; break;
        case msckUnique: body = QStringLiteral("UNIQUE (") + columns + u')'; break;
        case msckCheck: body = QStringLiteral("CHECK (") + m_definition + u')'; break;
        case msckForeign:
            body = QStringLiteral("FOREIGN KEY (") + columns + QStringLiteral(") REFERENCES ") + enclosed(m_refSchema)
                   + u'.' + enclosed(m_refTable) + QStringLiteral(" (") + refColumns + u')'
                   + ruleClause(QStringLiteral(" ON DELETE "), m_deleteRule)
                   + ruleClause(QStringLiteral(" ON UPDATE "), m_updateRule);
            break;
        }
        // m_head was fixed by Start() from the first row; the body had to wait until all columns
        // were known.
        QString statement = m_head + body;
        if (!m_inline) {
            statement += m_terminator + QStringView(ScriptLineBreak);
            // A disabled check is added unchecked and switched off, as the
            // server has it.
            if (m_disabled)
                statement += QStringLiteral("ALTER TABLE ") + targetTable() + QStringLiteral(" NOCHECK CONSTRAINT ")
                             + mssqlBracketed(m_ownName) + m_terminator + QStringView(ScriptLineBreak);
        }
        // The text is shared by the writers of all kinds, so the comma also separates, say, the
        // primary key from the first foreign key. It goes before an entry and not after it, which
        // leaves none behind the last.
        if (m_inline && !m_text.isEmpty())
            m_text += QStringLiteral(",\r\n");
        m_text += statement;
        if (!m_attrs)
            return;
        TDBConstraintAttr attr;
        // The record carries the name read from the catalogue, even where the statement uses a
        // generated one. Expression is the clause alone, without ALTER TABLE or CONSTRAINT.
        attr.ConstraintName = m_name;
        attr.ConstraintType = QString(QLatin1Char("pfcu"[m_kind]));
        attr.Expression = body;
        attr.Columns = columns;
        // Taken from the server's state and not from m_disabled, which stays false for the inline
        // form: a disabled check is reported as disabled even where the text cannot say so.
        attr.Enabled = !m_serverDisabled;
        if (m_kind == msckForeign) {
            attr.FKRefTable = mssqlBracketed(m_refSchema) + u'.' + mssqlBracketed(m_refTable);
            attr.FKRefColumns = refColumns;
            attr.FKDeleteAction = m_deleteRule;
            attr.FKModifyAction = m_updateRule;
        }
        m_attrs->append(attr);
    }

private:
    // The catalogue writes rules with underscores: SET_NULL becomes " ON DELETE SET NULL".
    // NO_ACTION is what the server assumes without a clause, so nothing is written for it.
    static QString ruleClause(const QString &keyword, const QString &rule)
    {
        if (rule.isEmpty() || rule == QLatin1String("NO_ACTION"))
            return QString();
        return keyword + QString(rule).replace(u'_', u' ');
    }

    QString targetTable() const
    {
        return enclosed(m_names.newSchema) + u'.' + enclosed(m_names.newTable);
    }

    // Resets the state for a new constraint and builds the part of the statement before its body.
    // Whatever is the same in all rows of a constraint is read here, from the first one.
    void Start(const TCatalogQuery &q, const QString &name, const QString &schema)
    {
        m_pending = true;
        m_disabled = m_serverDisabled = false;
        m_ownName = name;
        m_name = name;
        m_schema = schema;
        m_columns.clear();
        m_refColumns.clear();
        m_definition.clear();
        m_deleteRule.clear();
        m_updateRule.clear();
        if (m_kind == msckForeign) {
            m_refSchema = q.Text(QStringLiteral("ReferencedSchemaName")).trimmed();
            m_refTable = q.Text(QStringLiteral("ReferencedTableName")).trimmed();
            m_deleteRule = q.Text(QStringLiteral("DeleteRule")).trimmed();
            m_updateRule = q.Text(QStringLiteral("UpdateRule")).trimmed();
        }
        bool unchecked = false;
        if (m_kind == msckCheck) {
            m_definition = q.Text(QStringLiteral("definition")).trimmed();
            // Inside CREATE TABLE a check cannot be switched off.
            m_serverDisabled = isTrue(q.Text(QStringLiteral("is_disabled")));
            // m_disabled means that a NOCHECK CONSTRAINT statement will follow, which only the
            // ALTER TABLE form can have; m_serverDisabled keeps the plain fact for the attributes.
            m_disabled = !m_inline && m_serverDisabled;
            // A check that is enabled but not trusted may have rows that break it. WITH NOCHECK
            // lets it be added without testing the existing rows, where a plain ADD would fail on
            // them.
            unchecked = m_disabled || (!m_inline && isTrue(q.Text(QStringLiteral("is_not_trusted"))));
        }
        m_head = m_inline ? m_prefix
                          : QStringLiteral("ALTER TABLE ") + targetTable()
                                + (unchecked ? QStringLiteral(" WITH NOCHECK") : QString())
                                + QStringLiteral("\r\n  ADD ");
        // A disabled check keeps a name, so that it can be switched off.
        if (isTrue(q.Text(QStringLiteral("is_system_named"))) && !m_disabled)
            return;
        // Reached by constraints with a name of their own and by disabled checks. Other
        // system-named ones have returned above without a CONSTRAINT clause, so the server names
        // them again and they use up no generated name or number.
        const QString ownName = m_names.sameTable ? name : GeneratedName(q);
        m_ownName = ownName;
        m_head += QStringLiteral("CONSTRAINT ") + (m_kind == msckForeign ? enclosed(ownName) : mssqlBracketed(ownName))
                  + QStringView(ScriptLineBreak) + m_prefix + QStringLiteral("  ");
    }

    // The name a copy's constraint gets. One already given in this call (two
    // unique constraints that begin with the same column) takes a number.
    QString GeneratedName(const TCatalogQuery &q)
    {
        // Reads q while it still stands on the constraint's first row, so only the first column
        // enters the name: a foreign key from Orders(cust_id) to Customers(id) becomes
        // FK_Orders_cust_id_Customers_id.
        const QString table = m_names.newTable;
        const QString column = q.Text(4).trimmed();
        QString name;
        switch (m_kind) {
        case msckPrimary: name = QStringLiteral("PK_") + table; break;
        case msckUnique: name = QStringLiteral("UQ_") + MSSQLNameToIdentifier(table.toLower()) + u'_' + column; break;
        // Numbered from 1 because a check need not have a column to be named after: if the table's
        // name folds to orders, CHK_orders1, then CHK_orders2.
        case msckCheck:
            name = QStringLiteral("CHK_") + MSSQLNameToIdentifier(table.toLower()) + QString::number(++m_counter);
            break;
        case msckForeign:
            name = QStringLiteral("FK_") + table + u'_' + column + u'_' + m_refTable + u'_'
                   + q.Text(QStringLiteral("ReferencedColumnName")).trimmed();
            break;
        }
        // The number is always added to the base, not to the last attempt: UQ_orders_code,
        // UQ_orders_code1, UQ_orders_code2.
        const QString base = name;
        for (int n = 1; m_usedNames.contains(name); ++n)
            name = base + QString::number(n);
        m_usedNames.insert(name);
        return name;
    }

    const TMSSQLConstraintKind m_kind;
    const TNames &m_names;
    const QString m_prefix, m_terminator;
    const bool m_inline;
    QString &m_text;
    // Null when the caller wants no attributes; Complete() then stops after the text.
    TDBConstraintAttrs *m_attrs;
    int m_counter = 0;
    QSet<QString> m_usedNames;

    bool m_pending = false;
    bool m_disabled = false, m_serverDisabled = false;
    QString m_name, m_schema, m_head, m_definition, m_ownName;
    QString m_refSchema, m_refTable, m_deleteRule, m_updateRule;
    QStringList m_columns, m_refColumns;
};

} // namespace

// Folds the table's part of the generated UQ_ and CHK_ names.
QString MSSQLNameToIdentifier(const QString &Text)
{
    return FoldNameToIdentifier(Text, TIdentifierCase::Lower);
}

// Makes the part of a copied index's name after "IX_"; the caller adds the prefix and sees to
// uniqueness.
QString MSSQLMakeIndexName(const QString &Text)
{
    return MakePlainIdentifier(Text, ddMSSQL, TIdentifierCase::Lower);
}

// The name comes before the type here, but ScriptDropStatement takes the type first. Both are
// strings, so a mix-up would compile.
QString MSSQLDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                           const QString &Terminator)
{
    return ScriptDropStatement(ObjectType, ObjectName, Terminator, Options, ddMSSQL);
}

// A QualifiedName that is not empty takes precedence: its parts replace TableName and SchemaName.
// The result is empty both when there is no comment and when reading it fails, so callers cannot
// tell the two apart.
QString MSSQLGetTableComment(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                             TDataSet *Dataset)
{
    try {
        QString table = TableName, schema = SchemaName, database;
        if (!QualifiedName.isEmpty())
            MSSQLSplitObjectName(QualifiedName, QString(), Dataset, false, table, schema, database);
        // The names are compared with catalogue values, which are stored without brackets.
        table = MSSQLBareName(table);
        schema = MSSQLBareName(schema);
        QString sql = QStringLiteral("SELECT ep.value FROM sys.extended_properties ep JOIN sys.objects o ON "
                                     "o.object_id = ep.major_id AND o.name = ")
                      + SQLLiteral(table, ddMSSQL) + u' ';
        // Without a schema the lookup goes by table name alone and can match an object of that
        // name in another schema.
        if (!schema.isEmpty())
            sql += QStringLiteral("JOIN sys.schemas s ON s.schema_id = o.schema_id AND s.name = ")
                   + SQLLiteral(schema, ddMSSQL) + u' ';
        // Zero stands for the object itself; the properties of its columns carry the column's
        // number here.
        sql += QStringLiteral("WHERE ep.minor_id = 0");
        return CatalogScalar(Dataset, sql).trimmed();
    } catch (const Exception &) {
        // Ignored: a comment that cannot be read is left out of the script.
        return QString();
    }
}

// Returns the statements of the wanted kinds one after another, or, with Inline, the
// comma-separated entries for the inside of a CREATE TABLE. ConstraintAttrs is cleared and filled
// only with FillAttributes set; otherwise it is left as it came.
QString MSSQLGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                              const QString &NewTableName, const QString &NewSchemaName, const QString &Prefix,
                              const QString &Terminator, bool PrimaryKey, bool ForeignKeys, bool Unique, bool Check,
                              bool Inline, bool FillAttributes, TDBConstraintAttrs &ConstraintAttrs)
{
    QString result;
    TNames names;
    // Compares the arguments as passed, before they are split, so the same table spelt in two ways
    // counts as a copy and its constraints get generated names.
    names.sameTable = TableName == NewTableName && SchemaName == NewSchemaName;
    QString database;
    MSSQLSplitObjectName(TableName, SchemaName, Dataset, true, names.table, names.schema, database);
    MSSQLSplitObjectName(NewTableName, NewSchemaName, Dataset, true, names.newTable, names.newSchema, database);
    if (FillAttributes)
        ConstraintAttrs.clear();
    // The order of this list is the order of the statements in the result.
    const struct {
        TMSSQLConstraintKind kind;
        bool wanted;
    } kinds[] = {{msckPrimary, PrimaryKey}, {msckForeign, ForeignKeys}, {msckCheck, Check}, {msckUnique, Unique}};
    for (const auto &k : kinds) {
        if (!k.wanted)
            continue;
        // A fresh writer per kind restarts the check counter and the set of used names. The
        // prefixes PK_, FK_, CHK_ and UQ_ keep the kinds apart from each other.
        TMSSQLConstraintWriter writer(k.kind, names, Prefix, Terminator, Inline, result,
                                      FillAttributes ? &ConstraintAttrs : nullptr);
        TCatalogQuery q(Dataset, mssqlConstraintQuery(k.kind, names.schema, names.table));
        for (; !q.Eof(); q.Next())
            writer.AddRow(q);
        writer.Complete();
    }
    // Inline entries carry no line break at their end, so the last one gets it here. An empty
    // result stays empty, and the caller can test for that.
    if (Inline && !result.isEmpty())
        result += QStringView(ScriptLineBreak);
    return result;
}

// Returns a statement for each index that KindFilter lets through, primary keys included as ALTER
// TABLE. A caller that also takes the primary key from MSSQLGetConstraintDDL needs mikNoPrimaryKey
// here, or the key is scripted twice. IndexAttrs is cleared even when FillAttributes is false.
QString MSSQLGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                         const QString &NewTableName, const QString &NewSchemaName, const QString &ColumnSeparator,
                         const QString &Terminator, int KindFilter, bool FillAttributes, TDBIndexAttrs &IndexAttrs)
{
    QString result;
    QString table, schema, newTable, newSchema, database;
    MSSQLSplitObjectName(TableName, SchemaName, Dataset, false, table, schema, database);
    MSSQLSplitObjectName(NewTableName, NewSchemaName, Dataset, true, newTable, newSchema, database);
    if (schema.isEmpty())
        schema = QStringLiteral("dbo");
    if (newSchema.isEmpty())
        newSchema = QStringLiteral("dbo");
    const QString tableValue = SQLLiteral(MSSQLBareName(table), ddMSSQL);
    const QString schemaValue = SQLLiteral(MSSQLBareName(schema), ddMSSQL);
    QString sql = kMSSQLIndexQuery + tableValue + QStringLiteral(" AND s.name = ") + schemaValue + u' ';
    switch (KindFilter) {
    case mikPrimaryKeyOnly: sql += QStringLiteral(" AND i.is_primary_key = 1 "); break;
    case mikNonUniqueOnly: sql += QStringLiteral(" AND i.is_unique = 0 "); break;
    case mikNoPrimaryKey: sql += QStringLiteral(" AND i.is_primary_key = 0 "); break;
    default: break;
    }
    sql += QStringLiteral("ORDER BY i.index_id");
    // Only the table names are compared: under another schema but the same table name, the indexes
    // keep their names.
    const bool copy = TableName != NewTableName;
    const QString target = mssqlBracketed(newSchema) + u'.' + mssqlBracketed(newTable);

    IndexAttrs.clear();
    TStringList generatedNames;
    std::unique_ptr<TSQLQuery> second;
    TCatalogQuery indexes(Dataset, sql);
    for (; !indexes.Eof(); indexes.Next()) {
        // The columns are read while the index list is still open on Dataset, so they need a query
        // of their own. It is made at the first row and reused for the others.
        if (!second)
            second = CreateQueryForDataset(Dataset);
        QString name = indexes.Text(QStringLiteral("index_name")).trimmed();
        // A heap has an entry without a name.
        if (name.isEmpty())
            continue;
        TDBIndexAttr attr;
        attr.PrimaryKey = isTrue(indexes.Text(QStringLiteral("is_primary_key")));
        attr.Unique = isTrue(indexes.Text(QStringLiteral("is_unique")));

        QStringList columns, written, included;
        bool descending = false;
        {
            // Key columns come first, in key order. Included columns all have key_ordinal 0, so
            // index_column_id puts them in order.
            TCatalogQuery keys(second.get(), kMSSQLIndexColumnQuery + SQLLiteral(name, ddMSSQL)
                                                 + QStringLiteral(" AND t.name = ") + tableValue
                                                 + QStringLiteral(" AND s.name = ") + schemaValue
                                                 + QStringLiteral(" ORDER BY ic.is_included_column, ic.key_ordinal, "
                                                                  "ic.index_column_id"));
            for (; !keys.Eof(); keys.Next()) {
                const QString column = keys.Text(QStringLiteral("col_name")).trimmed();
                // Included columns are stored in the index but are no part
                // of its key.
                if (isTrue(keys.Text(QStringLiteral("is_included_column")))) {
                    included << mssqlBracketed(column);
                    continue;
                }
                columns << column;
                QString key = mssqlBracketed(column);
                if (isTrue(keys.Text(QStringLiteral("is_descending_key")))) {
                    key += QStringLiteral(" DESC");
                    descending = true;
                }
                written << key;
            }
        }
        // Two lists of the same columns: this one has bare names and the caller's separator, for
        // the attributes and the generated name; the other has brackets and DESC, for the
        // statement.
        const QString columnList = columns.join(ColumnSeparator);
        const QString writtenList = written.join(QStringLiteral(", "));
        if (attr.PrimaryKey) {
            if (copy)
                name = QStringLiteral("PK_") + newTable;
            result += QStringLiteral("ALTER TABLE ") + target + QStringLiteral("\r\n  ADD CONSTRAINT ")
                      + mssqlBracketed(name) + QStringLiteral("\r\n  PRIMARY KEY (") + writtenList + u')';
        } else {
            if (copy) {
                // With ", " as separator, an index on cust_id and day of a copy named Orders goes
                // into MSSQLMakeIndexName as Orders_cust_id_day. Two indexes over the same columns
                // would end up with one name, so those already given in this call are passed
                // along.
                name = MakeUniqueName(QStringLiteral("IX_")
                                          + MSSQLMakeIndexName(
                                              newTable + u'_'
                                              + QString(columnList).replace(QStringLiteral(", "), QStringLiteral("_"))),
                                      kMSSQLMaxNameLength, generatedNames);
                generatedNames.Add(name);
            }
            result += QStringLiteral("CREATE ") + (attr.Unique ? QStringLiteral("UNIQUE ") : QString())
                      + QStringLiteral("INDEX ") + mssqlBracketed(name) + QStringLiteral(" ON ") + target
                      + QStringLiteral(" (") + writtenList + u')';
            if (!included.isEmpty())
                result += QStringLiteral(" INCLUDE (") + included.join(QStringLiteral(", ")) + u')';
        }
        result += Terminator + QStringView(ScriptLineBreak);
        if (FillAttributes) {
            attr.IndexName = name;
            attr.ColNames = columnList;
            // One flag cannot describe mixed directions, so it is set only for a single descending
            // column. For (a DESC, b) it stays false, and the direction shows only in the
            // statement.
            attr.Descending = columns.size() == 1 && descending;
            IndexAttrs.append(attr);
        }
    }
    return result;
}

} // namespace tabulix
