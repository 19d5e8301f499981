/*
 * Holds the canned SQL Server answers that the dialect tests share, so that several suites script
 * the same tables. Each answer pairs a fragment of a catalogue query with its column names and
 * rows; fields are split by tabs, rows by line breaks, and `\N` is a NULL. The record functions
 * load one subject each into a catalogue, and OrdersServer combines them with version, description
 * and column answers into a whole server. The fragments have to stay in step with the SQL the
 * generators send, or a query finds no answer.
 */
#pragma once

// Recorded SQL Server catalogue rows of a table dbo.orders (columns, keys,
// constraints, descriptions) and dbo.T (indexes), as the catalogue views
// return them.

#include "tests/wzcommon/dialects/RecordedQuery.h"
#include "wzcommon/dialects/wzDialectScript.h"

namespace tabulix::test {

// The base supplies the catalogue `cat` and the dataset `q` that tests use; this type just fixes
// them to the SQL Server dialect over ADO.
struct RecordedMSSQL : RecordedQuery {
    RecordedMSSQL() : RecordedQuery(ddMSSQL, grwADO) {}
};

// The columns of the column-definition queries.
inline const QStringList kMSSQLColumnDefColumns = {
    QStringLiteral("FIELD_POSITION"),  QStringLiteral("FIELD_NAME"),      QStringLiteral("TYPE_NAME"),
    QStringLiteral("FIELD_LENGTH"),    QStringLiteral("FIELD_PRECISION"), QStringLiteral("FIELD_SCALE"),
    QStringLiteral("FIELD_DESCR"),     QStringLiteral("DEFAULT_SOURCE"),  QStringLiteral("COMPUTED_SOURCE"),
    QStringLiteral("is_persisted"),    QStringLiteral("COLLATION_NAME"),  QStringLiteral("IS_NULLABLE"),
    QStringLiteral("IDENTITY_SOURCE"), QStringLiteral("IdentitySeed"),    QStringLiteral("IdentityInc")};

// A key over several columns takes one row for each, numbered by key_ordinal, with the
// constraint's name repeated.
inline const QStringList kPrimaryKeyColumns = {QStringLiteral("ConsName"),    QStringLiteral("SchemaName"),
                                               QStringLiteral("TableName"),   QStringLiteral("key_ordinal"),
                                               QStringLiteral("ColumnName"),  QStringLiteral("is_system_named")};
// Included columns arrive in the same result as the key columns, so is_included_column is what
// tells them apart.
inline const QStringList kIndexKeyColumns = {QStringLiteral("col_name"), QStringLiteral("is_descending_key"),
                                             QStringLiteral("is_included_column")};
inline const QStringList kIndexColumns = {QStringLiteral("index_name"), QStringLiteral("is_primary_key"),
                                          QStringLiteral("is_unique")};

// A named primary key, two foreign keys (one over two columns), two named
// checks and a system-named one, and two unique constraints that begin with
// the same column.
inline void recordOrdersConstraints(RecordedCatalogue &cat)
{
    cat.answer(QStringLiteral("con.type = 'PK'"), kPrimaryKeyColumns,
               QStringLiteral("PK_orders\tdbo\torders\t1\tid\t0\n"));
    // The two FK_orders_regions rows form one constraint. Their order gives the pairs: region
    // refers to code, country to country.
    cat.answer(QStringLiteral("sys.foreign_keys"),
               {QStringLiteral("ConsName"), QStringLiteral("constraint_column_id"), QStringLiteral("SchemaName"),
                QStringLiteral("TableName"), QStringLiteral("ColumnName"), QStringLiteral("ReferencedSchemaName"),
                QStringLiteral("ReferencedTableName"), QStringLiteral("ReferencedColumnName"),
                QStringLiteral("DeleteRule"), QStringLiteral("UpdateRule"), QStringLiteral("is_system_named")},
               QStringLiteral("FK_orders_customers\t1\tdbo\torders\tcustomer_id\tdbo\tcustomers\tid\tCASCADE\tNO_ACTION\t0\n"
                              "FK_orders_regions\t1\tdbo\torders\tregion\tdbo\tregions\tcode\tSET_NULL\tCASCADE\t0\n"
                              "FK_orders_regions\t2\tdbo\torders\tcountry\tdbo\tregions\tcountry\tSET_NULL\tCASCADE\t0\n"));
    // CK_orders_total has a NULL column because its condition spans two, total and paid. All three
    // have is_disabled and is_not_trusted at 0, so none calls for NOCHECK.
    cat.answer(QStringLiteral("sys.check_constraints"),
               {QStringLiteral("ConsName"), QStringLiteral("SchemaName"), QStringLiteral("TableName"),
                QStringLiteral("ColumnName"), QStringLiteral("definition"), QStringLiteral("is_disabled"),
                QStringLiteral("is_not_trusted"), QStringLiteral("is_system_named")},
               QStringLiteral("CK__orders__discount__5EBF139D\tdbo\torders\tdiscount\t([discount]<(50))\t0\t0\t1\n"
                              "CK_orders_qty\tdbo\torders\tqty\t([qty]>(0))\t0\t0\t0\n"
                              "CK_orders_total\tdbo\torders\t\\N\t([total]>=[paid])\t0\t0\t0\n"));
    // Three rows for two constraints: (code) and (code, region). Since both start with code, rows
    // can be told apart by the constraint name but not by the first column.
    cat.answer(QStringLiteral("is_unique_constraint = 1"),
               {QStringLiteral("ConsName"), QStringLiteral("SchemaName"), QStringLiteral("TableName"),
                QStringLiteral("key_ordinal"), QStringLiteral("column_name"), QStringLiteral("is_desc"),
                QStringLiteral("is_system_named")},
               QStringLiteral("UQ_orders_code\tdbo\torders\t1\tcode\t0\t0\n"
                              "UQ_orders_code_region\tdbo\torders\t1\tcode\t0\t0\n"
                              "UQ_orders_code_region\tdbo\torders\t2\tregion\t0\t0\n"));
}

// dbo.T: the primary key's index, a heap entry without a name, two indexes
// on (a, b) and a descending one on d.
inline void recordIndexes(RecordedCatalogue &cat)
{
    // Flags are recorded both as 0 and 1 and as false and true, so the reader has to accept either
    // spelling.
    const struct {
        const char *name, *rows;
    } keys[] = {
        {"PK_T", "id\t0\t0\n"},
        {"IX_T_ab", "a\t0\t0\nb\t0\t0\n"},
        {"UX_T_ab", "a\tfalse\tfalse\nb\tfalse\tfalse\n"},
        {"IX_T_d", "d\ttrue\tfalse\n"},
    };
    // The closing quote belongs to the fragment, so an index name cannot match a longer one that
    // merely begins with it.
    for (const auto &k : keys)
        cat.answer(QStringLiteral("WHERE i.name = '%1'").arg(QLatin1String(k.name)),
                   kIndexKeyColumns, QString::fromUtf8(k.rows));
    // The fragment leaves out indexes that back unique constraints; those are read by the query
    // with `is_unique_constraint = 1`. The heap row has a NULL name, has no key rows above, and
    // must not be scripted.
    cat.answer(QStringLiteral("is_unique_constraint = 0"), kIndexColumns,
               QStringLiteral("PK_T\t1\t1\n"
                              "\\N\t0\t0\n"
                              "IX_T_ab\t0\t0\n"
                              "UX_T_ab\tfalse\ttrue\n"
                              "IX_T_d\t0\t0\n"));
}

// The column text for the default rows of OrdersServer: id has IS_NULLABLE 0 and gets NOT NULL,
// qty has 1 and gets nothing.
inline const QString kOrdersColumns = QStringLiteral("  id INT NOT NULL,\r\n  qty INT\r\n");

// A 2019 server holding dbo.orders, whose columns are read from sys.all_columns.
struct OrdersServer : RecordedMSSQL {
    // A test can pass other column rows and keep the remaining answers. They still have to follow
    // the field order of kMSSQLColumnDefColumns.
    explicit OrdersServer(const QString &columnRows = QStringLiteral("1\tid\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t0\t\\N\t0\t0\n"
                                                                     "2\tqty\tint\t4\t10\t0\t\\N\t\\N\t\\N\t\\N\t\\N\t1\t\\N\t0\t0\n"))
    {
        cat.answer(QStringLiteral("schema_name()"), {QStringLiteral("s")}, QStringLiteral("dbo"));
        // One column and no rows: the lookup succeeds but finds no view.
        cat.answer(QStringLiteral("from sys.views v"), {QStringLiteral("one")});
        // In the extended properties a minor_id of 0 means the object itself, so this is the
        // table's own description; the column descriptions follow in the next answer.
        cat.answer(QStringLiteral("WHERE ep.minor_id = 0"), {QStringLiteral("value")},
                   QStringLiteral("Customer orders"));
        // The quote in `it's counted` is there on purpose: it has to be doubled when the
        // description is scripted.
        cat.answer(QStringLiteral("ORDER BY c.column_id"),
                   {QStringLiteral("column_id"), QStringLiteral("name"), QStringLiteral("value")},
                   QStringLiteral("1\tid\tOrder number\n2\tqty\tit's counted\n"));
        recordOrdersConstraints(cat);
        cat.answer(QStringLiteral("is_unique_constraint = 0"), kIndexColumns, QStringLiteral("IX_orders_qty\t0\t0\n"));
        // is_descending_key is 1, so the index is on qty in descending order.
        cat.answer(QStringLiteral("WHERE i.name = 'IX_orders_qty'"),
                   kIndexKeyColumns, QStringLiteral("qty\t1\t0\n"));
        // The year 2019 sends the column reader to the sys views, which need the object id and
        // column answers recorded below.
        cat.answer(QStringLiteral("SELECT @@Version"),
                   {QStringLiteral("version"), QStringLiteral("MajorVersion"), QStringLiteral("ProductLevel"),
                    QStringLiteral("Edition"), QStringLiteral("ProductVersion")},
                   QStringLiteral("Microsoft SQL Server 2019\t2019\tRTM\tDeveloper\t15.0.2000.5"));
        // Has to be a whole number, or the reader stops before it asks for the columns.
        cat.answer(QStringLiteral("SELECT o.object_id"), {QStringLiteral("object_id")}, QStringLiteral("901"));
        cat.answer(QStringLiteral("sys.all_columns"), kMSSQLColumnDefColumns, columnRows);
    }
};

// The switches of the table golden that has every section.
inline TDBObjectScriptOptions allOptions()
{
    TDBObjectScriptOptions o;
    // The chained assignment sets the nine switches named here. CommentOutDrop is not among them
    // and keeps its default.
    o.IncludeDrop = o.CreateTable = o.CopyData = o.ObjectComments = o.ColumnComments = o.Indexes = o.PrimaryKey =
        o.ForeignKeys = o.CheckConstraints = true;
    return o;
}

} // namespace tabulix::test
