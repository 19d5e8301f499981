/*
 * Reads the indexes and constraints of a MySQL or MariaDB table from information_schema and writes
 * them back as SQL, for the same table or for a copy. Both builders split the names they get into
 * bare object and schema parts, which go into the queries as escaped literals and into the
 * statements as quoted names. The index builder asks for the list of indexes and then for the
 * columns of each; the constraint builder runs one query per kind and groups its sorted rows.
 * Records filled by the constraint builder can be handed to the index builder, which then leaves
 * out the indexes those constraints bring along.
 */
#include "wzcommon/dialects/wzMySQLConstraints.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <algorithm>

namespace tabulix {

namespace {

// MySQL's limit for names of indexes and constraints.
constexpr int kMySQLMaxName = 64;

QString mysqlQuotedName(const QString &name)
{
    return MySQLQuoteDBObjectName(name, QString(), true);
}

// A value for inside a string literal of a catalogue query.
QString mysqlPrepared(const QString &value)
{
    return SQLLiteralBody(MySQLBareName(value), ddMYSQL);
}

// A generated name that is new to this call and within the length limit;
// it joins the list.
QString mysqlUniqueName(const QString &base, TStringList &taken)
{
    const QString name = MakeUniqueName(base, kMySQLMaxName, taken);
    taken.Add(name);
    return name;
}

// Source and target of a statement builder as object and schema parts
// without their backticks.
struct TMySQLNames {
    QString obj, schema, newObj, newSchema;

    TMySQLNames(TDataSet *dataset, const QString &tableName, const QString &schemaName, const QString &newTableName,
                const QString &newSchemaName)
    {
        MySQLSplitUnquoted(tableName, schemaName, dataset, obj, schema);
        MySQLSplitUnquoted(newTableName, newSchemaName, dataset, newObj, newSchema);
    }

    // The schema part is written without a test for empty, so newSchema has to be filled before
    // this is called. The index builder falls back to the current database for that.
    QString target() const { return mysqlQuotedName(newSchema) + u'.' + mysqlQuotedName(newObj); }
};

// One index column as the server must be given it again: its prefix
// length and its order kept.
QString indexColumnText(const QString &column, const QString &subPart, const QString &collation)
{
    // SUB_PART is empty when the whole column is indexed, and COLLATION is D for a descending
    // column. A column body with 20 and D gives the quoted name followed by (20) DESC.
    QString text = mysqlQuotedName(column);
    if (!subPart.isEmpty())
        text += u'(' + subPart + u')';
    if (collation.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral(" DESC");
    return text;
}

// The catalogue's check constraints of a table. MariaDB keeps the table in
// CHECK_CONSTRAINTS (its constraint names are unique per table only);
// MySQL 8 has the table only in TABLE_CONSTRAINTS, where the names are
// unique per database.
QString checkConstraintQuery(TDataSet *dataset, const QString &schema, const QString &table)
{
    const bool mariaDB = MySQLGetVersionText(dataset).contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
    QString sql;
    if (mariaDB)
        sql = QStringLiteral(
            "SELECT tc.CONSTRAINT_NAME, tc.CONSTRAINT_SCHEMA AS TABLE_SCHEMA, tc.TABLE_NAME, tc.CHECK_CLAUSE FROM "
            "information_schema.check_constraints tc WHERE tc.constraint_schema = '%SchemaName%' AND tc.table_name = "
            "'%TableName%' ORDER BY 2, 3, 1");
    else
        sql = QStringLiteral(
            "SELECT cc.CONSTRAINT_NAME, tc.TABLE_SCHEMA, tc.TABLE_NAME, cc.CHECK_CLAUSE FROM "
            "information_schema.check_constraints cc JOIN information_schema.table_constraints tc ON ( "
            "tc.CONSTRAINT_SCHEMA = cc.CONSTRAINT_SCHEMA AND tc.CONSTRAINT_NAME = cc.CONSTRAINT_NAME ) WHERE "
            "tc.constraint_type = 'CHECK' AND tc.table_schema = '%SchemaName%' AND tc.table_name = '%TableName%' "
            "ORDER BY 2, 3, 1");
    sql.replace(QLatin1String("%SchemaName%"), mysqlPrepared(schema));
    return sql.replace(QLatin1String("%TableName%"), mysqlPrepared(table));
}

// The sort order is part of the contract: it puts the columns of one constraint next to each other
// in key order, and readKind groups neighbouring rows. The join needs the table name as well,
// because MySQL calls the primary key of any table PRIMARY.
QString keyQuery(const QString &constraintType, const QString &schema, const QString &table)
{
    QString sql = QStringLiteral(
        "SELECT tc.CONSTRAINT_NAME, tc.TABLE_SCHEMA, tc.TABLE_NAME, kcu.ordinal_position, kcu.column_name FROM "
        "information_schema.table_constraints tc JOIN information_schema.key_column_usage kcu ON ( tc.TABLE_SCHEMA = "
        "kcu.TABLE_SCHEMA AND tc.TABLE_NAME = kcu.TABLE_NAME AND tc.CONSTRAINT_NAME = kcu.CONSTRAINT_NAME ) WHERE "
        "tc.constraint_type = '%Type%' AND tc.table_schema = '%SchemaName%' AND tc.table_name = '%TableName%' ORDER "
        "BY 2, 3, 1, 4");
    sql.replace(QLatin1String("%Type%"), constraintType);
    sql.replace(QLatin1String("%SchemaName%"), mysqlPrepared(schema));
    return sql.replace(QLatin1String("%TableName%"), mysqlPrepared(table));
}

// readKind takes these columns by position, from the referenced schema at 4 to the referenced
// column at 9, so a change to the select list has to be repeated there. The sort order serves the
// grouping as in keyQuery.
QString foreignKeyQuery(const QString &schema, const QString &table)
{
    QString sql = QStringLiteral(
        "SELECT rc.constraint_name, rc.constraint_schema, rc.table_name, kcu.ORDINAL_POSITION, "
        "rc.UNIQUE_CONSTRAINT_SCHEMA as referenced_schema, rc.referenced_table_name, rc.UPDATE_RULE, rc.DELETE_RULE, "
        "kcu.column_name, kcu.REFERENCED_COLUMN_NAME FROM information_schema.referential_constraints rc JOIN "
        "information_schema.key_column_usage kcu ON ( rc.constraint_schema = kcu.table_schema AND rc.table_name = "
        "kcu.table_name AND rc.constraint_name = kcu.constraint_name ) WHERE 1=1 AND rc.constraint_schema = "
        "'%SchemaName%' AND rc.table_name = '%TableName%' ORDER BY 2, 3, 1, 4");
    sql.replace(QLatin1String("%SchemaName%"), mysqlPrepared(schema));
    return sql.replace(QLatin1String("%TableName%"), mysqlPrepared(table));
}

// Whether the index is the one a constraint of the list makes for itself: it
// bears the constraint's name or, for a foreign key without a name of its
// own, the name of the key's first column on exactly the key's columns.
bool backsConstraint(const QString &indexName, const QStringList &columns, const QString &quotedColumns,
                     const TDBConstraintAttrs &constraints)
{
    return std::any_of(constraints.begin(), constraints.end(), [&](const TDBConstraintAttr &c) {
        if (c.ConstraintName.compare(indexName, Qt::CaseInsensitive) == 0)
            return true;
        // The column lists are compared as text, so both must be quoted names joined by a comma
        // and a blank, in key order and without prefix lengths. For a foreign key on customer_id,
        // an index customer_id on that column alone matches; one of the same name on customer_id
        // and day does not and stays in the script.
        return c.ConstraintType == QLatin1String("f") && !columns.isEmpty()
               && columns.front().compare(indexName, Qt::CaseInsensitive) == 0 && c.Columns == quotedColumns;
    });
}

// One constraint as the rows of its kind describe it.
struct TMySQLPendingConstraint {
    // The kind is p, f, u or c. The lists columns and refColumns and the name refTable are quoted
    // and ready for the statement, while firstColumn, refTableName and firstRefColumn stay bare
    // because generated names are put together from them.
    QString kind, name, columns, refColumns, refTable, deleteRule, updateRule, checkClause, firstColumn;
    QString refTableName, firstRefColumn;
    // False for a name the server made up itself; the CONSTRAINT clause is then left out and the
    // server names the constraint anew.
    bool named = true;
};

} // namespace

QString MySQLNameToIdentifier(const QString &Text)
{
    return FoldNameToIdentifier(Text, TIdentifierCase::Lower);
}

QString MySQLMakeIdentifier(const QString &Text)
{
    return MakePlainIdentifier(Text, ddMYSQL, TIdentifierCase::Lower);
}

QString MySQLGetIndexDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                         const QString &NewTableName, const QString &NewSchemaName, const QString &ColumnSeparator,
                         const QString &Terminator, TMySQLIndexKind IndexKind, bool FillAttrs,
                         TDBIndexAttrs &IndexAttrs, bool SkipConstraintIndexes, const TDBConstraintAttrs &Constraints)
{
    TMySQLNames n(Dataset, TableName, SchemaName, NewTableName, NewSchemaName);
    // Without a schema the query would also find tables of the same name in other databases, and
    // target() would write an empty qualifier. The current database is asked for once and fills
    // whichever side is missing.
    if (n.schema.isEmpty() || n.newSchema.isEmpty()) {
        const QString current = MySQLGetCurrentDatabase(Dataset);
        if (n.schema.isEmpty())
            n.schema = current;
        if (n.newSchema.isEmpty())
            n.newSchema = current;
    }
    // Compares the names as they were passed, not the split parts. A difference in the schema
    // arguments alone does not count, so the index names are kept then; MySQL wants them unique
    // only within a table.
    const bool targetDiffers = TableName != NewTableName;

    QString tableCondition = QStringLiteral("TABLE_NAME = '") + mysqlPrepared(n.obj) + QStringLiteral("' ");
    if (!n.schema.isEmpty())
        tableCondition += QStringLiteral("AND TABLE_SCHEMA = '") + mysqlPrepared(n.schema) + QStringLiteral("' ");
    // The index's kind (FULLTEXT, SPATIAL) is read beside it: written as a
    // plain index it would not serve the searches it was made for. One row
    // per index, in the table's own order of its keys, which the script
    // keeps.
    QString sql = QStringLiteral(
                      "SELECT INDEX_NAME AS index_name, INDEX_NAME = 'PRIMARY' AS is_primary_key, NON_UNIQUE = 0 AS "
                      "is_unique, COLUMN_NAME AS first_col, INDEX_TYPE AS index_type FROM information_schema.STATISTICS "
                      "WHERE ")
                  + tableCondition + QStringLiteral("AND SEQ_IN_INDEX = 1 ");
    switch (IndexKind) {
    case myikPrimaryKeyOnly: sql += QStringLiteral(" AND INDEX_NAME = 'PRIMARY' "); break;
    // This leaves out the primary key too, since its NON_UNIQUE is 0.
    case myikNonUniqueOnly: sql += QStringLiteral(" AND NON_UNIQUE = 1 "); break;
    case myikAllButPrimaryKey: sql += QStringLiteral(" AND INDEX_NAME <> 'PRIMARY' "); break;
    case myikAllIndexes: break;
    }
    // Prefix lengths and the order of each column: an index on a TEXT
    // column cannot be made without its prefix.
    const QString columnQuery = QStringLiteral("SELECT COLUMN_NAME AS col_name, SUB_PART, COLLATION FROM "
                                               "information_schema.STATISTICS WHERE INDEX_NAME = '%%' AND ")
                                + tableCondition + QStringLiteral("ORDER BY SEQ_IN_INDEX");
    IndexAttrs.clear();

    struct TIndexRow {
        QString name, type;
        bool primary = false, unique = false;
    };
    // The list is read to its end and its query closed before the column queries start.
    QList<TIndexRow> rows;
    {
        TCatalogQuery indexes(Dataset, sql);
        for (; !indexes.Eof(); indexes.Next()) {
            TIndexRow row;
            row.name = indexes.Text(0).trimmed();
            if (row.name.isEmpty())
                continue;
            row.primary = indexes.Text(1).trimmed().toUpper() == QLatin1String("1");
            row.unique = indexes.Text(2).trimmed().toUpper() == QLatin1String("1");
            row.type = indexes.Text(4).trimmed().toUpper();
            rows.append(row);
        }
    }

    QString result;
    TStringList written;
    std::unique_ptr<TSQLQuery> columnsDataset;
    for (const TIndexRow &row : rows) {
        // Made when the first index needs it and then used again for the others; a table without
        // indexes costs no second query object.
        if (!columnsDataset)
            columnsDataset = CreateQueryForDataset(Dataset);
        // Three forms of one column list: bare for the record and for generated names, quoted with
        // prefix and order for the statement, and plainly quoted for the comparison with the
        // constraint records.
        QStringList cols, qcols, plain;
        {
            TCatalogQuery columns(columnsDataset.get(),
                                  QString(columnQuery).replace(QLatin1String("%%"), SQLLiteralBody(row.name, ddMYSQL)));
            for (; !columns.Eof(); columns.Next()) {
                const QString column = columns.Text(0).trimmed();
                cols << column;
                plain << mysqlQuotedName(column);
                qcols << indexColumnText(column, columns.Text(1).trimmed(), columns.Text(2).trimmed());
            }
        }
        if (SkipConstraintIndexes && backsConstraint(row.name, cols, plain.join(QStringLiteral(", ")), Constraints))
            continue;
        TDBIndexAttr attr;
        attr.PrimaryKey = row.primary;
        attr.Unique = row.unique;
        attr.ColNames = cols.join(ColumnSeparator);

        QString name = row.name;
        // ADD PRIMARY KEY takes no name here, so the PK_ name of a copy reaches only the attribute
        // record.
        if (row.primary) {
            if (targetDiffers)
                name = QStringLiteral("PK_") + n.newObj;
            result += QStringLiteral("ALTER TABLE ") + n.target() + QStringView(ScriptLineBreak)
                      + QStringLiteral("  ADD PRIMARY KEY (") + qcols.join(QStringLiteral(", ")) + u')';
        } else {
            // An index on customer_id and day of a copy orders_copy becomes
            // idx_orders_copy_customer_id_day. A plain and a full-text index on the same columns
            // would give the same text, which is why the names pass through the list of those
            // already written.
            if (targetDiffers)
                name = mysqlUniqueName(QStringLiteral("idx_") + MySQLMakeIdentifier(n.newObj) + u'_' + cols.join(u'_'),
                                       written);
            else
                written.Add(name);
            // MySQL has no unique full-text or spatial index, so one keyword is enough. Other
            // index types are not spelled out, which leaves the choice to the server.
            QString kind;
            if (row.type == QLatin1String("FULLTEXT") || row.type == QLatin1String("SPATIAL"))
                kind = row.type + u' ';
            else if (row.unique)
                kind = QStringLiteral("UNIQUE ");
            result += QStringLiteral("CREATE ") + kind + QStringLiteral("INDEX ") + mysqlQuotedName(name)
                      + QStringLiteral(" ON ") + n.target() + QStringLiteral(" (") + qcols.join(QStringLiteral(", "))
                      + u')';
        }
        attr.IndexName = name;
        if (FillAttrs)
            IndexAttrs.append(attr);
        result += Terminator + QStringView(ScriptLineBreak);
    }
    return result;
}

// Two lambdas share the work: readKind gathers the rows of one kind into pending constraints, and
// complete turns each into text and, if asked, a record. The output runs primary key, foreign
// keys, checks, unique keys, which is the order of the calls at the end.
QString MySQLGetConstraintDDL(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                              const QString &NewTableName, const QString &NewSchemaName, const QString &LinePrefix,
                              const QString &Terminator, bool IncludePrimary, bool IncludeForeign, bool IncludeUnique,
                              bool IncludeCheck, bool InlineForm, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs)
{
    const TMySQLNames n(Dataset, TableName, SchemaName, NewTableName, NewSchemaName);
    // Unlike in the index builder the schema counts here, so a table of the same name in another
    // database is a copy and gets new constraint names.
    const bool sameTable = TableName == NewTableName && SchemaName == NewSchemaName;
    if (FillAttrs)
        ConstraintAttrs.clear();

    const QString head = InlineForm ? LinePrefix
                                    : QStringLiteral("ALTER TABLE ") + n.target() + QStringView(ScriptLineBreak)
                                          + QStringLiteral("  ADD ");
    const QString identifier = MySQLNameToIdentifier(n.newObj).toLower();
    // The list and the number last for one call. The prefixes ck_, uq_ and fk_ keep the kinds
    // apart when a caller asks for them in separate calls.
    TStringList generated;
    int checkNumber = 0;
    QString result;

    auto complete = [&](const TMySQLPendingConstraint &c) {
        QString body;
        QString named;
        // MySQL ignores a name given to a primary key, so none is written for it.
        if (c.named && c.kind != QLatin1String("p")) {
            QString name = c.name;
            if (!sameTable) {
                // A check has no column in its catalogue row to name it by, so checks are
                // numbered: ck_orders_copy1, ck_orders_copy2. A foreign key of order_items from
                // order_id to id of orders becomes fk_order_items_order_id_orders_id.
                if (c.kind == QLatin1String("c"))
                    name = mysqlUniqueName(QStringLiteral("ck_") + identifier + QString::number(++checkNumber),
                                           generated);
                else if (c.kind == QLatin1String("u"))
                    name = mysqlUniqueName((QStringLiteral("uq_") + identifier + u'_' + c.firstColumn).toLower(),
                                           generated);
                else
                    name = mysqlUniqueName((QStringLiteral("fk_") + identifier + u'_' + c.firstColumn + u'_'
                                            + c.refTableName + u'_' + c.firstRefColumn)
                                               .toLower(),
                                           generated);
            }
            named = QStringLiteral("CONSTRAINT ") + mysqlQuotedName(name) + QStringView(ScriptLineBreak) + LinePrefix
                    + QStringLiteral("  ");
        }
        QString refTable;
        if (c.kind == QLatin1String("p")) {
            body = QStringLiteral("PRIMARY KEY (") + c.columns + u')';
        } else if (c.kind == QLatin1String("c")) {
            // The parentheses are added whether or not the catalogue's text has its own; a doubled
            // pair leaves the expression as it is.
            body = QStringLiteral("CHECK (") + c.checkClause + u')';
        } else if (c.kind == QLatin1String("u")) {
            body = QStringLiteral("UNIQUE (") + c.columns + u')';
        } else {
            body = QStringLiteral("FOREIGN KEY (") + c.columns + QStringLiteral(") REFERENCES ") + c.refTable
                   + QStringLiteral(" (") + c.refColumns + u')';
            // RESTRICT is what InnoDB does without a clause, so it is left out here and for
            // updates below. Other rules are written as the catalogue gives them.
            if (c.deleteRule.compare(QLatin1String("RESTRICT"), Qt::CaseInsensitive) != 0)
                body += QStringLiteral(" ON DELETE ") + c.deleteRule;
            if (c.updateRule.compare(QLatin1String("RESTRICT"), Qt::CaseInsensitive) != 0)
                body += QStringLiteral(" ON UPDATE ") + c.updateRule;
        }
        QString text = head + named + body;
        // In the inline form the comma is put after the previous clause once another one follows,
        // so the last clause has no comma behind it.
        if (!InlineForm)
            text += Terminator + QStringView(ScriptLineBreak);
        else if (!result.isEmpty())
            result += u',' + QStringView(ScriptLineBreak);
        result += text;
        // The record keeps the source's name even when the text above has a generated one. The
        // index builder reads the source's indexes and compares their names with it, so a
        // generated name would let the constraint's own index through.
        if (FillAttrs)
            ConstraintAttrs.append(ConstraintRecord(c.kind == QLatin1String("p") ? QStringLiteral("PRIMARY") : c.name,
                                                    c.kind, body, c.columns, c.refTable, c.refColumns, c.updateRule,
                                                    c.deleteRule));
    };

    // Rows of one kind, grouped into constraints by the key each row gives.
    auto readKind = [&](const QString &kind, const QString &sql) {
        TMySQLPendingConstraint pending;
        QString pendingKey;
        bool havePending = false;
        TCatalogQuery rows(Dataset, sql);
        for (; !rows.Eof(); rows.Next()) {
            if (kind == QLatin1String("c")) {
                TMySQLPendingConstraint c;
                c.kind = kind;
                c.name = rows.Text(0).trimmed();
                // MySQL names an unnamed check after its table, as in orders_chk_1. Leaving such a
                // name out lets the server number the check for the target table. One row is one
                // check, so nothing is grouped here.
                c.named = !c.name.contains(QLatin1String("_chk_"));
                c.checkClause = rows.Text(3).trimmed();
                complete(c);
                continue;
            }
            QString key, column, refColumn;
            if (kind == QLatin1String("f")) {
                key = rows.Text(1).trimmed() + u'.' + rows.Text(0).trimmed();
                column = rows.Text(8).trimmed();
                refColumn = rows.Text(9).trimmed();
            } else {
                // A table has one primary key: its rows share schema and table.
                key = kind == QLatin1String("p") ? rows.Text(1).trimmed() + u'.' + rows.Text(2).trimmed()
                                                 : rows.Text(1).trimmed() + u'.' + rows.Text(0).trimmed();
                column = rows.Text(4).trimmed();
            }
            // Rows of the same key extend the pending constraint, and a new key completes it. Rows
            // for a with x, a with y and b with z give a on x, y and then b on z.
            if (havePending && key == pendingKey) {
                pending.columns += QStringLiteral(", ") + mysqlQuotedName(column);
                if (kind == QLatin1String("f"))
                    pending.refColumns += QStringLiteral(", ") + mysqlQuotedName(refColumn);
                continue;
            }
            if (havePending)
                complete(pending);
            pending = TMySQLPendingConstraint();
            pending.kind = kind;
            pendingKey = key;
            havePending = true;
            pending.name = rows.Text(0).trimmed();
            pending.columns = mysqlQuotedName(column);
            pending.firstColumn = column;
            if (kind == QLatin1String("f")) {
                // InnoDB names an unnamed foreign key like orders_ibfk_1. These names are unique
                // per database, so repeating one for a copy beside its source would be refused.
                pending.named = !pending.name.contains(QLatin1String("_ibfk_"));
                const QString refSchema = rows.Text(4).trimmed();
                const QString refTable = rows.Text(5).trimmed();
                // The reference is taken over unchanged for a copy as well: a key that refers to
                // its own table still points at the source table from there.
                pending.refTable = refSchema.isEmpty() ? mysqlQuotedName(refTable)
                                                       : mysqlQuotedName(refSchema) + u'.' + mysqlQuotedName(refTable);
                pending.refTableName = refTable;
                pending.firstRefColumn = refColumn;
                pending.refColumns = mysqlQuotedName(refColumn);
                pending.updateRule = rows.Text(6).trimmed();
                pending.deleteRule = rows.Text(7).trimmed();
            }
        }
        // No further row follows to complete the last constraint, so it is done here.
        if (havePending)
            complete(pending);
    };

    if (IncludePrimary)
        readKind(QStringLiteral("p"), keyQuery(QStringLiteral("PRIMARY KEY"), n.schema, n.obj));
    if (IncludeForeign)
        readKind(QStringLiteral("f"), foreignKeyQuery(n.schema, n.obj));
    // MySQL 5 has no CHECK_CONSTRAINTS view, and the query would fail there. MariaDB 10 passes the
    // same test.
    if (IncludeCheck && MySQLGetServerMajorVersion(Dataset) >= 8)
        readKind(QStringLiteral("c"), checkConstraintQuery(Dataset, n.schema, n.obj));
    if (IncludeUnique)
        readKind(QStringLiteral("u"), keyQuery(QStringLiteral("UNIQUE"), n.schema, n.obj));
    // Inline clauses carry no line break at their end, so one is added for the closing parenthesis
    // of CREATE TABLE. An empty result stays empty, which tells the caller that no comma is
    // needed.
    if (InlineForm && !result.isEmpty())
        result += QStringView(ScriptLineBreak);
    return result;
}

} // namespace tabulix
