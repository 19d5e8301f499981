/*
 * Checks what export expressions evaluate to by running them through a probe exporter and
 * comparing value, error text and cancel flag with fixed answers or with a direct SQL query. Most
 * tests follow one path: attach a dataset, create the calculator, place the dataset on a record,
 * then evaluate. Aggregate calls need two steps more, since they must first be listed and prepared
 * and then filled by a walk over the records. The query tests also look at the table afterwards,
 * to show that a refused statement changed nothing. The server test repeats this on PostgreSQL and
 * MariaDB.
 */
#include "ExportTestSupport.h"

#include "tests/support/TestSupport.h"
#include "wzcommon/expressions/wzDBStats.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// An exporter over the ten-row table, its calculator ready.
struct FunctionsFixture {
    // Declared before the exporter, so it is destroyed after it: the exporter is given the address
    // of this table.
    SQLiteItems db;
    TProbeExport e;
    // No mappings are set, so CheckMappings works from the dataset alone and the mappings follow
    // its fields. That order is what lets a case name a field by number, as 2 for name.
    FunctionsFixture()
    {
        e.SetSrcDataset(&db.table);
        e.CheckMappings(); // id, name, amount, flag, stamp, data
        e.CreateCalculator();
    }
    // Returns void because ASSERT_TRUE needs it. A failed ASSERT leaves only this helper, so the
    // calling test goes on with the record it has.
    void gotoId(int id) { ASSERT_TRUE(db.table.Locate(QStringLiteral("id"), id)); }
};

// Asks the database directly, past the export code, so that the two answers are independent. It
// gives the first column of the first row as text; an SQL error and an empty result both give the
// marker, while a null value gives an empty string.
QString scalar(TSQLConnection &conn, const QString &sql)
{
    QSqlQuery q(conn.Database());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<failed>");
    return q.value(0).toString();
}

} // namespace

TEST(ExportFunctions, FieldFunctions)
{
    FunctionsFixture f;
    // The error is matched as a part of the message, and an empty one means that no error is
    // allowed.
    struct Case {
        int id;
        const char *expression;
        const char *value;
        const char *error;
    };
    // The first argument of each call is a step number, and this exporter answers to 1. Record 4
    // holds nulls in name, amount, flag and data, which is why the null and replacement cases use
    // it. In the last case only the vez_expr part is calculated: 1 * 10 gives 10, and the text
    // after it stays, so the result is "10 items".
    const Case cases[] = {
        {1, "dataset_field_val(1, 'name')", "item 1", ""},
        {1, "dataset_field_val(1, 2)", "item 1", ""}, // the second mapping's field
        {2, "dataset_field_val(1, 'amount')", "7", ""},
        {1, "dataset_field_val(1, 2.5)", "", "CalcErr-00001: Type mismatch in 'dataset_field_val' function."},
        {1, "dataset_field_val('1', 'name')", "", "CalcErr-00001: Type mismatch in 'dataset_field_val' function."},
        {1, "dataset_field_val(1, '')", "", "CalcErr-00009: Field or parameter name cannot be blank."},
        {1, "dataset_field_val(1, 'nope')", "", "CalcErr-00012: Unknown field 'nope'."},
        {1, "dataset_field_exists(1, 'id')", "True", ""},
        {1, "dataset_field_exists(1, 'data')", "True", ""},
        {1, "dataset_field_exists(1, 'nope')", "False", ""},
        {4, "dataset_field_is_null(1, 'name')", "True", ""},
        {1, "dataset_field_is_null(1, 'name')", "False", ""},
        {1, "dataset_field_hex_val(1, 'data')", "0x0FA0", ""},
        {4, "dataset_field_hex_val(1, 'data')", "", ""},
        {4, "dataset_nvl(1, 'amount', 0)", "0", ""},
        {4, "dataset_nvl(1, 'amount', '2.5')", "2.5", ""},
        {1, "dataset_nvl(1, 'amount', 0)", "3.5", ""},
        {4, "dataset_nvl(1, 'flag', 'TRUE')", "TRUE", ""}, // passed as given
        {4, "dataset_nvl(1, 'flag', 'yes')", "", "CalcErr-00001: Type mismatch in 'dataset_nvl' function."},
        {4, "dataset_nvl(1, 'name', 'none')", "none", ""},
        {1, "dataset_field_val(1, 'flag')", "False", ""},
        {2, "dataset_field_val(1, 'flag')", "True", ""},
        {1, "dataset_sum(1, -1, 'amount')", "", "CalcErr-00008: Invalid group level in 'dataset_sum' function."},
        {1, "dataset_sum(1, 0.5, 'amount')", "", "CalcErr-00001: Type mismatch in 'dataset_sum' function."},
        {1, "dataset_sum(1, 0, 'amount')", "", "CalcErr-00010: Unknown error."}, // no aggregates prepared
        {1, "dataset_param_val(1, 'x')", "", "CalcErr-00011: Dataset is not parameterized."},
        {1, "vez_expr(dataset_field_val(1, 'id') * 10) items", "10 items", ""},
    };
    // One exporter serves all the cases, so the cases that follow a failing one also show that its
    // error is not carried over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        // The field functions read the current record, so the table is placed before the
        // expression is evaluated.
        f.gotoId(c.id);
        const TExportEvalResult r = f.e.Evaluate(QString::fromLatin1(c.expression));
        EXPECT_FALSE(r.Cancelled);
        EXPECT_EQ(r.Value, QString::fromLatin1(c.value));
        EXPECT_TRUE(r.Error.contains(QString::fromLatin1(c.error))) << r.Error.toStdString();
        // Every message contains the empty string, so the check above passes for any error when
        // none is expected. This one demands that there is none.
        if (!*c.error) {
            EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        }
    }

    // A call for another step is left to that step's exporter.
    f.e.SetStepNo(QStringLiteral("2"));
    // The record is one with a name, so the cancelled result comes from the step number and not
    // from a null field.
    f.gotoId(1);
    EXPECT_TRUE(f.e.Evaluate(QStringLiteral("dataset_field_val(1, 'name')")).Cancelled);
    const TExportEvalResult own = f.e.Evaluate(QStringLiteral("dataset_field_val(2, 'name')"));
    EXPECT_FALSE(own.Cancelled);
    EXPECT_EQ(own.Value, QStringLiteral("item 1"));

    // Without an open source the field functions answer false or nothing.
    f.db.table.Close();
    // Back to step 1, so that the calls below are this exporter's own and their answers come from
    // the closed table, not from a cancelled call.
    f.e.SetStepNo(QStringLiteral("1"));
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("dataset_field_exists(1, 'id')")).Value, QStringLiteral("False"));
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("dataset_field_val(1, 'id')")).Value, QString());
}

// The field functions sort kinds as the report engine does: counters and
// single bytes are no numbers, so a null one takes a replacement as text,
// while a small integer reads it as a number.
TEST(ExportFunctions, CountersAndBytesAreNoNumbers)
{
    // Built by hand to have one field of each kind under test.
    TMemDataSet ds;
    ds.AddFieldDef(QStringLiteral("qty"), ftSmallint);
    ds.AddFieldDef(QStringLiteral("counter"), ftAutoInc);
    ds.AddFieldDef(QStringLiteral("small"), ftByte);
    ds.CreateDataSet();
    // Posted without setting a value, so the single record is null in all three fields and
    // dataset_nvl has to use its replacement.
    ds.Append();
    ds.Post();
    ds.First();
    TProbeExport e;
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    e.CreateCalculator();
    // The trailing zero tells the two readings apart: '2.50' taken as a number prints as 2.5,
    // taken as text it stays 2.50.
    EXPECT_EQ(e.Evaluate(QStringLiteral("dataset_nvl(1, 'qty', '2.50')")).Value, QStringLiteral("2.5"));
    EXPECT_EQ(e.Evaluate(QStringLiteral("dataset_nvl(1, 'counter', '2.50')")).Value, QStringLiteral("2.50"));
    EXPECT_EQ(e.Evaluate(QStringLiteral("dataset_nvl(1, 'small', '2.50')")).Value, QStringLiteral("2.50"));
    // A number replacement for a number field must be one.
    EXPECT_TRUE(e.Evaluate(QStringLiteral("dataset_nvl(1, 'qty', 'x')")).Error.contains(QLatin1String("CalcErr-00001")));
    // The same replacement that fails for qty passes here, because for a counter it is plain text.
    EXPECT_TRUE(e.Evaluate(QStringLiteral("dataset_nvl(1, 'counter', 'x')")).Error.isEmpty());
}

TEST(ExportFunctions, ParameterValues)
{
    // Declared before the query, so that the connection inside it outlives the query that uses it.
    SQLiteItems db;
    TSQLQuery query;
    query.SetConnection(&db.conn);
    // Set before the parameters are touched, since :minid and :skip in this text are the names
    // looked up below.
    query.SetSQL(QStringLiteral("select * from items where id > :minid and name <> :skip"));
    // Types and values are given before Open, which runs the statement with them.
    query.Params().ParamByName(QStringLiteral("minid"))->SetDataType(ftInteger);
    query.Params().ParamByName(QStringLiteral("minid"))->SetValue(3);
    query.Params().ParamByName(QStringLiteral("skip"))->SetDataType(ftString);
    query.Params().ParamByName(QStringLiteral("skip"))->SetValue(QStringLiteral("item 9"));
    query.Open();
    TProbeExport e;
    e.SetSrcDataset(&query);
    e.CreateCalculator();
    // The integer type carries through to the expression: 3 + 1 is added to 4, not joined to 31.
    EXPECT_EQ(e.Evaluate(QStringLiteral("dataset_param_val(1, 'minid') + 1")).Value, QStringLiteral("4"));
    EXPECT_EQ(e.Evaluate(QStringLiteral("dataset_param_val(1, 'skip')")).Value, QStringLiteral("item 9"));
    // A name the query does not have is an error, unlike a known parameter without a match in the
    // fields. Only the prefix of the message is checked.
    EXPECT_TRUE(e.Evaluate(QStringLiteral("dataset_param_val(1, 'other')")).Error.contains(QLatin1String("CalcErr-")));
}

TEST(ExportFunctions, AggregatesMatchTheDatabase)
{
    FunctionsFixture f;
    // This text is only searched for calls and never evaluated; the additions just hold the calls
    // together. The condition of dataset_sum_ex is a quoted string, so the quotes inside it are
    // doubled.
    const QString totals = QStringLiteral(
        "dataset_sum(1, 0, 'amount') + dataset_min(1, 0, 'amount') + dataset_max(1, 0, 'amount') + "
        "dataset_count(1, 0, 'amount') + dataset_avg(1, 0, 'amount') + dataset_row_count(1, 0) + "
        "dataset_sum_ex(1, 0, 'amount', 'dataset_field_val(1, ''flag'')') + dataset_sum(2, 0, 'id')");
    TFunctionDescrs calls;
    // Collects the calls whose names are in the comma-separated list, arguments included, into
    // calls.
    f.e.Calculator()->ListFunctionParams(totals, QStringLiteral("dataset_sum,dataset_min,dataset_max,dataset_count,"
                                                                "dataset_avg,dataset_row_count,dataset_sum_ex,"),
                                         QString(), QString(), false, false, calls);
    f.e.PrepareStats(calls);
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(f.e.Stats(), nullptr);
    // Step 2's call is not this exporter's.
    // The row count reads the amount aggregate of its level; the _ex form
    // has its own.
    EXPECT_EQ(f.e.Stats()->Count(), 2);
    // The aggregates are filled one record at a time, and the flag condition reads the current
    // record, so the table has to be moved along with the filling.
    for (f.db.table.First(); !f.db.table.Eof(); f.db.table.Next())
        f.e.Stats()->FillAll(f.e.Calculator(), 0, true, false);

    struct Case {
        const char *call;
        const char *sql;
    };
    // Each call is paired with the SQL that gives the same figure. 'AMOUNT' finds the aggregate
    // prepared for 'amount', so the field name is matched without regard to case.
    const Case cases[] = {
        {"dataset_sum(1, 0, 'amount')", "select sum(amount) from items"},
        {"dataset_min(1, 0, 'amount')", "select min(amount) from items"},
        {"dataset_max(1, 0, 'amount')", "select max(amount) from items"},
        {"dataset_count(1, 0, 'AMOUNT')", "select count(amount) from items"},
        {"dataset_avg(1, 0, 'amount')", "select avg(amount) from items"},
        {"dataset_row_count(1, 0)", "select count(*) from items"},
        {"dataset_sum_ex(1, 0, 'amount', 'dataset_field_val(1, ''flag'')')",
         "select sum(amount) from items where flag"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        const TExportEvalResult r = f.e.Evaluate(QString::fromLatin1(c.call));
        ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        // The value comes back as text and is turned into a number again, so it is compared within
        // a small tolerance and not for equality.
        EXPECT_NEAR(r.Value.toDouble(), scalar(f.db.conn, QString::fromLatin1(c.sql)).toDouble(), 1e-9);
    }
    // No aggregate of that level or condition: no value.
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("dataset_sum(1, 1, 'amount')")).Value, QString());
}

TEST(ExportFunctions, NestedConditionsRegisterWithTheirParents)
{
    FunctionsFixture f;
    // Each level of nesting doubles the quotes again: the innermost 'id' is written with two
    // quotes inside one condition and with four inside the condition of that condition.
    const QString totals = QStringLiteral(
        "dataset_sum_ex(1, 0, 'amount', 'dataset_row_count_ex(1, 0, ''dataset_count(1, 0, ''''id'''') > 0'') > 0')");
    TFunctionDescrs calls;
    // Only the outermost function is listed. The row count and the plain count are to be found by
    // PrepareStats inside the conditions.
    f.e.Calculator()->ListFunctionParams(totals, QStringLiteral("dataset_sum_ex,"), QString(), QString(), false, false,
                                         calls);
    f.e.PrepareStats(calls);
    const TWZDBStats &stats = *f.e.Stats();
    // An ASSERT, since the search below is written for exactly three aggregates.
    ASSERT_EQ(stats.Count(), 3);
    // The search goes by field name and assumes no positions; -1 means not found, and the asserts
    // below stop the test before such an index reaches GetStat.
    int sum = -1, rowCount = -1, count = -1;
    for (int i = 0; i < stats.Count(); ++i) {
        const TWZDBStat *st = stats.GetStat(i);
        if (st->FieldName() == QLatin1String("amount"))
            sum = i;
        else if (st->FieldName() == QLatin1String("id"))
            count = i;
        else
            rowCount = i;
    }
    ASSERT_GE(sum, 0);
    ASSERT_GE(count, 0);
    ASSERT_GE(rowCount, 0);
    // A condition is kept with one level of quoting removed, ready to be evaluated: what was
    // doubled in the call is single here.
    EXPECT_EQ(stats.GetStat(sum)->Condition(),
              QStringLiteral("dataset_row_count_ex(1, 0, 'dataset_count(1, 0, ''id'') > 0') > 0"));
    EXPECT_EQ(stats.GetStat(rowCount)->Condition(), QStringLiteral("dataset_count(1, 0, 'id') > 0"));
    EXPECT_TRUE(stats.GetStat(count)->Condition().isEmpty());
    // An aggregate with a condition used inside another's comes before it,
    // so it is up to date when that condition is evaluated.
    EXPECT_LT(rowCount, sum);
}

TEST(ExportFunctions, QueryResReadsOneValueAndRefusesWrites)
{
    FunctionsFixture f;
    // Only one value is read, the first column of the row: the highest of the ten ids.
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("query_res(1, 'select max(id) from items')")).Value, QStringLiteral("10"));
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("query_res(1, 'select name from items where id = 3')")).Value,
              QStringLiteral("item 3"));
    // A query that finds no row gives an empty value.
    EXPECT_EQ(f.e.Evaluate(QStringLiteral("query_res(1, 'select name from items where id = 99')")).Value, QString());
    // The statements hide a write in different ways: openly, behind a harmless select, and behind
    // a returning clause that yields rows as a select does. In the last one the quotes are doubled
    // because the text is put inside a quoted argument.
    const char *refused[] = {
        "delete from items",
        "select 1; delete from items",
        "insert into items (id) values (99) returning id",
        "update items set name = ''x'' returning id",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        const TExportEvalResult r = f.e.Evaluate(QStringLiteral("query_res(1, '%1')").arg(QString::fromLatin1(sql)));
        EXPECT_TRUE(r.Error.contains(QLatin1String("query_res runs one statement that reads rows")))
            << r.Error.toStdString();
    }
    // Asked past the exporter: the message alone would not prove that nothing was deleted,
    // inserted or renamed.
    EXPECT_EQ(scalar(f.db.conn, QStringLiteral("select count(*) from items")), QStringLiteral("10"));
    EXPECT_EQ(scalar(f.db.conn, QStringLiteral("select count(*) from items where name = 'x'")), QStringLiteral("0"));
    // A statement that reads but fails in the database gets another message than a refused one.
    EXPECT_TRUE(f.e.Evaluate(QStringLiteral("query_res(1, 'select * from missing_table')"))
                    .Error.contains(QLatin1String("Calculation error")));
    // The connection writes again afterwards.
    EXPECT_EQ(f.db.conn.ExecSQL(QStringLiteral("update items set name = 'y' where id = 1")), 1);
}

TEST(ExportFunctions, MappingExpressionsAreTyped)
{
    SQLiteItems db;
    TProbeExport e;
    // The dataset is set before the mappings, because typing the third expression needs the amount
    // field.
    e.SetSrcDataset(&db.table);
    TFieldMappings mappings;
    mappings.AddEx(QStringLiteral("vez_expr(42)"), QStringLiteral("Answer"), {}, ftUnknown, 0, 0, false, false,
                   false, {}, {}, {}, {}, {}, {});
    mappings.AddEx(QStringLiteral("vez_expr('a' + 'b')"), QStringLiteral("AB"), {}, ftUnknown, 0, 0, false, false,
                   false, {}, {}, {}, {}, {}, {});
    mappings.AddEx(QStringLiteral("vez_expr(dataset_field_val(1, 'amount') * 2)"), QStringLiteral("Double"), {},
                   ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {}, {});
    // A plain field mapping that carries an aggregate call in its last argument, so that the
    // preparation has one to meet before Stats() is checked below.
    mappings.AddEx(QStringLiteral("id"), QStringLiteral("id"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {},
                   {}, {}, QStringLiteral("dataset_sum(1, 0, 'id')"));
    e.SetMappings(&mappings);
    // The types come from the results of the expressions: 42 is an integer, joined texts are a
    // string of size 254, and a calculation with amount is a float. The plain field keeps
    // ftUnknown.
    EXPECT_EQ(e.Mappings()->GetItem(0)->SrcFieldType(), ftInteger);
    EXPECT_EQ(e.Mappings()->GetItem(1)->SrcFieldType(), ftString);
    EXPECT_EQ(e.Mappings()->GetItem(1)->SrcFieldSize(), 254);
    EXPECT_EQ(e.Mappings()->GetItem(2)->SrcFieldType(), ftFloat);
    EXPECT_EQ(e.Mappings()->GetItem(3)->SrcFieldType(), ftUnknown);
    // The preparation leaves no calculator and no aggregates behind.
    EXPECT_EQ(e.Calculator(), nullptr);
    EXPECT_EQ(e.Stats(), nullptr);

    TFieldMappings broken;
    broken.AddEx(QStringLiteral("vez_expr(1 + * 2)"), QStringLiteral("X"), {}, ftUnknown, 0, 0, false, false, false, {},
                 {}, {}, {}, {}, {});
    // Caught by hand instead of with EXPECT_THROW, because the message is compared too. It quotes
    // the whole mapping text after a line break.
    try {
        e.SetMappings(&broken);
        FAIL() << "no error";
    } catch (const EMappingError &err) {
        EXPECT_EQ(err.message(), QStringLiteral("MapErr-00003: Invalid expression:\r\nvez_expr(1 + * 2)."));
    }
    // The failing path has to drop the calculator as well.
    EXPECT_EQ(e.Calculator(), nullptr);
}

TEST(ExportFunctions, GuessExpressionType)
{
    struct Case {
        const char *text;
        TFieldType expected;
    };
    // The guess is made from the text alone, with no dataset or calculator. Case and outer spaces
    // do not matter, as DATASET_SUM and " Date " show. A lone "12" is guessed as a float, although
    // the evaluated vez_expr(42) above is typed as an integer. What fits no rule, the empty text
    // included, is a string.
    const Case cases[] = {
        {"dataset_sum(1, 0, 'amount')", ftFloat},
        {"DATASET_SUM(1, 0, 'amount') / 2", ftFloat},
        {"date_time()", ftDateTime},
        {"date_time", ftDateTime},
        {" Date ", ftDate},
        {"time", ftTime},
        {"page_number", ftInteger},
        {"length", ftInteger},
        {"'a' + 'b'", ftString},
        {"3.5 * dataset_field_val(1, 'x')", ftFloat},
        {"12", ftFloat},
        {"add_date_time(date_time(), 1, 'd')", ftString}, // two known functions
        {"upper('x')", ftString},
        {"", ftString},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuessExpressionType(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// query_res on the servers: one value read, writes refused, the table kept.
class ExportFunctionsDb : public testing::TestWithParam<Service> {};

TEST_P(ExportFunctionsDb, QueryResOnServers)
{
    TABULIX_REQUIRE_SERVICE(s, GetParam());
    TSQLConnection conn;
    // MariaDB is reached through Qt's MySQL driver.
    conn.SetDriverName(GetParam() == Service::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"));
    conn.HostName = s.host;
    conn.Port = s.port;
    conn.UserName = s.user;
    conn.Password = s.password;
    conn.DatabaseName = s.database;
    conn.Open();
    // Clears what an interrupted earlier run may have left on the server, where tables outlast the
    // test.
    conn.ExecSQL(QStringLiteral("drop table if exists export_qres"));
    conn.ExecSQL(QStringLiteral("create table export_qres (id integer primary key, name varchar(20))"));
    // One arg call fills both places of %1, so id 2 gets the name n2.
    for (int i = 1; i <= 3; ++i)
        conn.ExecSQL(QStringLiteral("insert into export_qres values (%1, 'n%1')").arg(i));
    TSQLTable table;
    table.SetConnection(&conn);
    table.SetTableName(QStringLiteral("export_qres"));
    table.Open();
    TProbeExport e;
    e.SetSrcDataset(&table);
    e.CreateCalculator();
    EXPECT_EQ(e.Evaluate(QStringLiteral("query_res(1, 'select count(*) from export_qres')")).Value,
              QStringLiteral("3"));
    EXPECT_EQ(e.Evaluate(QStringLiteral("query_res(1, 'select name from export_qres where id = 2')")).Value,
              QStringLiteral("n2"));
    // The third statement returns a row and ends in a select, but its with clause deletes. Only
    // the presence of an error is checked, so the servers may word it differently.
    for (const char *sql : {"select 1; delete from export_qres", "delete from export_qres",
                            "with d as (delete from export_qres returning id) select count(*) from d"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(e.Evaluate(QStringLiteral("query_res(1, '%1')").arg(QString::fromLatin1(sql))).Error.isEmpty());
    }
    EXPECT_EQ(scalar(conn, QStringLiteral("select count(*) from export_qres")), QStringLiteral("3"));
    if (GetParam() == Service::PostgreSQL) {
        // A function that writes is stopped by the read-only transaction.
        conn.ExecSQL(QStringLiteral("drop sequence if exists export_qres_seq"));
        // A fresh sequence, so that the next value is known to be 1.
        conn.ExecSQL(QStringLiteral("create sequence export_qres_seq"));
        EXPECT_FALSE(e.Evaluate(QStringLiteral("query_res(1, 'select nextval(''export_qres_seq'')')")).Error.isEmpty());
        // PostgreSQL does not take back a sequence step on rollback. Had the refused call advanced
        // it, this would read 2.
        EXPECT_EQ(scalar(conn, QStringLiteral("select nextval('export_qres_seq')")), QStringLiteral("1"));
        conn.ExecSQL(QStringLiteral("drop sequence export_qres_seq"));
    }
    // The connection is back to writing.
    EXPECT_EQ(conn.ExecSQL(QStringLiteral("update export_qres set name = 'x' where id = 1")), 1);
    table.Close();
    conn.ExecSQL(QStringLiteral("drop table export_qres"));
}

INSTANTIATE_TEST_SUITE_P(Servers, ExportFunctionsDb, testing::Values(Service::PostgreSQL, Service::MariaDB),
                         [](const testing::TestParamInfo<Service> &info) {
                             // The service name becomes part of the test name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return serviceName(info.param).toStdString();
                         });

// The picture and loop functions that HTML templates call.
TEST(ExportFunctions, TemplateFunctions)
{
    // These two build parameters as the parser would hand them over: a string still has its
    // quotes, and a quote inside it is still doubled.
    const auto n = [](const char *v) { return TFunctionParam{QString(), fptNumeric, QString::fromLatin1(v)}; };
    const auto s = [](const char *v) { return TFunctionParam{QString(), fptString, QString::fromLatin1(v)}; };
    struct Case {
        const char *name;
        TFunctionParams params;
        const char *value; // "<>" stands for the parameter break
        const char *error;
        bool cancelled;
    };
    // In the first case the format ' PNG ' becomes png and the outer spaces of the folder and file
    // names go, while 'Alt ''x''' loses one level of quotes. The loop name is put in lower case
    // but keeps its leading space. A number in a string's place, or the reverse, is a type
    // mismatch, and a call for step 2 is cancelled without an error.
    const std::vector<Case> cases = {
        {"vez_make_img_tag",
         {n("1"), s("'photo'"), s("' PNG '"), s("' img '"), s("' base '"), s("' f.png '"), s("'Alt ''x'''"), n("100"),
          n("50")},
         "1<>photo<>png<>img<>base<>f.png<>Alt 'x'<>100<>50", "", false},
        {"VEZ_MAKE_IMG_TAG",
         {n("1"), s("'photo'"), n("3"), s("'img'"), s("'base'"), s("'f.png'"), s("'Alt'"), n("100"), n("50")}, "",
         "CalcErr-00001: Type mismatch in 'vez_make_img_tag' function.", false},
        {"vez_make_img_tag",
         {n("2"), s("'photo'"), s("'png'"), s("'img'"), s("'base'"), s("'f.png'"), s("'Alt'"), n("100"), n("50")}, "",
         "", true},
        {"vez_loop_start", {n("1"), s("' Records'"), n("1"), n("10")}, "1<> records<>1<>10", "", false},
        {"vez_loop_start", {n("1"), s("'records'"), s("'1'"), n("10")}, "",
         "CalcErr-00001: Type mismatch in 'vez_loop_start' function.", false},
    };
    // No dataset and no calculator: the function is called directly with ready parameters.
    TProbeExport e;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so that nothing of an earlier result can pass for this one.
        TFunctionValue value;
        bool cancel = false;
        QString err;
        e.GetFunctionValue(QString::fromLatin1(c.name), c.params, value, cancel, err);
        EXPECT_EQ(cancel, c.cancelled);
        EXPECT_EQ(err, QString::fromLatin1(c.error));
        EXPECT_EQ(value.AValue, QString::fromLatin1(c.value).replace(QLatin1String("<>"),
                                                                      QLatin1String("<wzExportParamBreak>")));
    }
}
