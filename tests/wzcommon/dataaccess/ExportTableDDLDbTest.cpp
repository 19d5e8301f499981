/*
 * Runs generated CREATE TABLE, index and comment statements on real databases and reads the result
 * back from their catalogues. A Target row holds a dialect and the texts its catalogue should
 * give, and TargetDb sends scripts and queries to that dialect's server client or to sqlite3. The
 * tests build a script, run it, then compare the output of columnsQuery, keyQuery and sizesQuery
 * with the expected "|"-separated text. Table names carry a clock stamp and scope guards drop the
 * server tables, so runs do not meet each other's leftovers. The last test works on MariaDB alone
 * and checks that adding comments leaves existing columns as they were.
 */
#include "wzcommon/dataaccess/WZTblUtilsDDL.h"

#include "tests/support/ServerClients.h"
#include "tests/wzcommon/dataaccess/ExportTableFixture.h"

#include "platform/data/SqlDataSet.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tabulix {
namespace {

using test::ClientRun;
using test::Service;

// One dialect under test with its expected catalogue text. The texts must have exactly the shape
// the query helpers below produce, since they are compared as whole strings.
struct Target {
    const char *name;
    TDBDrv drv;
    std::optional<Service> service; // none: a SQLite file
    // The target columns as the catalogue names them, with their
    // nullability, and the key.
    const char *columns;
    // Key columns in key order, joined by "|" as keyQuery joins them.
    const char *key;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter by
// name in its messages.
void PrintTo(const Target &t, std::ostream *os)
{
    *os << t.name;
}

// Asks one text of the target: the server's client, or sqlite3 on the file.
class TargetDb {
public:
    TargetDb(const Target &target, test::ServiceSettings settings, QString sqliteFile)
        : m_target(target), m_settings(std::move(settings)), m_file(std::move(sqliteFile))
    {
    }

    // Both routes end in a ClientRun, so the tests need not know which one ran. For SQLite a call
    // starts a sqlite3 process of its own, and what one call leaves for the next lives in the
    // file.
    ClientRun run(const QString &script) const
    {
        if (m_target.service)
            return test::runClient(*m_target.service, m_settings, script);
        // The script goes in on standard input. With -bail sqlite3 stops at the first failing
        // statement instead of carrying on with the rest.
        const test::ProgramRun r = test::runWithTimeLimit(
            QStringLiteral("sqlite3"), {QStringLiteral("-bail"), m_file}, 60000, script.toUtf8());
        ClientRun c;
        // A run cut off by the time limit gets -1, so it cannot be read as a successful exit code
        // of 0.
        c.exitCode = r.finished ? r.exitCode : -1;
        c.out = QString::fromUtf8(r.out);
        c.err = QString::fromUtf8(r.err);
        return c;
    }

    // Gives the output of a one-value query. Trimming removes the line end a client prints, and
    // with it any blanks at the ends of the value itself.
    QString scalar(const QString &query) const
    {
        // isql runs a statement at its terminator.
        if (m_target.service)
            return test::clientScalar(*m_target.service, m_settings,
                                      m_target.drv == ddFB ? query + u';' : query)
                .trimmed();
        return run(query + u';').out.trimmed();
    }

private:
    // A reference, not a copy: the target must outlive this object. The fixture passes GetParam(),
    // which stays valid for the whole test.
    const Target &m_target;
    test::ServiceSettings m_settings;
    QString m_file;
};

// Catalogue queries that give one text, "|"-separated, per dialect.
QString columnsQuery(TDBDrv drv, const QString &table)
{
    // Each branch yields "name:NO|name:YES" in column order, NO meaning NOT NULL, which is the
    // form of Target::columns. The table name goes into a string literal, so it must be spelled as
    // the catalogue stores it.
    switch (drv) {
    case ddPGSQL:
        return QStringLiteral("select string_agg(column_name || ':' || is_nullable, '|' order by ordinal_position) "
                              "from information_schema.columns where table_name = '%1'")
            .arg(table);
    case ddMYSQL:
        // The information_schema of this server covers all its databases, so the query is narrowed
        // to the current one.
        return QStringLiteral("select group_concat(concat(column_name, ':', is_nullable) order by ordinal_position "
                              "separator '|') from information_schema.columns where table_schema = database() and "
                              "table_name = '%1'")
            .arg(table);
    case ddFB:
        // Firebird pads system names with blanks, hence trim. The null flag is 1 for NOT NULL and
        // otherwise usually null, which falls through to YES. list returns a blob, and the cast
        // makes isql print it as plain text. list has no ordering clause of its own, so the inner
        // query sorts the rows.
        return QStringLiteral("select cast(list(n, '|') as varchar(4000)) from (select trim(rdb$field_name) || ':' || "
                              "trim(iif(rdb$null_flag = 1, 'NO', 'YES')) as n from rdb$relation_fields where "
                              "rdb$relation_name = '%1' order by rdb$field_position)")
            .arg(table);
    default:
        // "notnull" is quoted because NOTNULL is also an operator in SQLite. The order comes from
        // the inner query, by column number.
        return QStringLiteral("select group_concat(n, '|') from (select name || ':' || case when \"notnull\" then "
                              "'NO' else 'YES' end as n from pragma_table_info('%1') order by cid)")
            .arg(table);
    }
}

QString keyQuery(TDBDrv drv, const QString &table)
{
    switch (drv) {
    case ddPGSQL:
        // PostgreSQL lets two tables have constraints of the same name, so the join compares the
        // table name as well. The ordinal position here counts within the key, not within the
        // table.
        return QStringLiteral("select string_agg(k.column_name, '|' order by k.ordinal_position) from "
                              "information_schema.table_constraints c join information_schema.key_column_usage k on "
                              "k.constraint_name = c.constraint_name and k.table_name = c.table_name where "
                              "c.table_name = '%1' and c.constraint_type = 'PRIMARY KEY'")
            .arg(table);
    case ddMYSQL:
        // MySQL and MariaDB name a primary key PRIMARY whatever the script calls it, so the
        // constraint name is enough to find it.
        return QStringLiteral("select group_concat(column_name order by ordinal_position separator '|') from "
                              "information_schema.key_column_usage where table_schema = database() and table_name = "
                              "'%1' and constraint_name = 'PRIMARY'")
            .arg(table);
    case ddFB:
        // Firebird keeps the key's columns as segments of the index behind the constraint, so the
        // way leads from constraint to index to segments.
        return QStringLiteral("select cast(list(n, '|') as varchar(4000)) from (select trim(s.rdb$field_name) as n from "
                              "rdb$relation_constraints c join rdb$index_segments s on s.rdb$index_name = "
                              "c.rdb$index_name where c.rdb$relation_name = '%1' and c.rdb$constraint_type = "
                              "'PRIMARY KEY' order by s.rdb$field_position)")
            .arg(table);
    default:
        // pk is 0 for a column outside the key and otherwise its position in the key counted from
        // 1, so it serves as both filter and order.
        return QStringLiteral("select group_concat(name, '|') from (select name from pragma_table_info('%1') where "
                              "pk > 0 order by pk)")
            .arg(table);
    }
}

// Sizes of the text and decimal columns: length of "Customer Name", scale of
// "order".
QString sizesQuery(TDBDrv drv, const QString &table)
{
    switch (drv) {
    case ddPGSQL:
    case ddMYSQL: {
        // The condition is filled in first and then put into both subqueries, because arg replaces
        // each occurrence of %1. For the table xt_5 on PostgreSQL both read table_name = 'xt_5'.
        const QString where = drv == ddPGSQL ? QStringLiteral("table_name = '%1'")
                                             : QStringLiteral("table_schema = database() and table_name = '%1'");
        return QStringLiteral("select concat((select character_maximum_length from information_schema.columns where "
                              "%1 and column_name = 'Customer Name'), '|', (select numeric_scale from "
                              "information_schema.columns where %1 and column_name = 'order'))")
            .arg(where.arg(table));
    }
    case ddFB:
        // Firebird stores a scale as a negative number, so numeric with 2 decimals has -2 and the
        // minus sign turns it into 2. The table rdb$database has a single row and serves here to
        // select a single value.
        return QStringLiteral("select (select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on "
                              "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = '%1' and "
                              "r.rdb$field_name = 'Customer Name') || '|' || (select -f.rdb$field_scale from "
                              "rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source where "
                              "r.rdb$relation_name = '%1' and r.rdb$field_name = 'ORDER') from rdb$database")
            .arg(table);
    default:
        // SQLite keeps the declared type as text, so this gives the type texts instead of numbers,
        // such as "VARCHAR(40)|FLOAT".
        return QStringLiteral("select (select type from pragma_table_info('%1') where name = 'Customer Name') || '|' "
                              "|| (select type from pragma_table_info('%1') where name = 'order')")
            .arg(table);
    }
}

// The spelling differs by dialect on purpose: Price stays as it is in SQLite, becomes price in
// PostgreSQL and MariaDB and PRICE in Firebird, while Customer Name keeps its form in all four.
// The first member also ends the test's name, so it must be unique and made of letters, digits or
// underscores.
const Target kTargets[] = {
    {"SQLite", ddSQLite, std::nullopt,
     "ID:NO|Line No:NO|Customer Name:YES|order:YES|Price:YES|CreatedOn:YES|due_date:YES|Active:YES|notes:YES|"
     "photo:YES|big_count:YES|Label:YES|remark:YES",
     "ID|Line No"},
    {"PostgreSQL", ddPGSQL, Service::PostgreSQL,
     "id:NO|Line No:NO|Customer Name:YES|order:YES|price:YES|createdon:YES|due_date:YES|active:YES|notes:YES|"
     "photo:YES|big_count:YES|label:YES|remark:YES",
     "id|Line No"},
    {"MariaDB", ddMYSQL, Service::MariaDB,
     "id:NO|Line No:NO|Customer Name:YES|order:YES|price:YES|createdon:YES|due_date:YES|active:YES|notes:YES|"
     "photo:YES|big_count:YES|label:YES|remark:YES",
     "id|Line No"},
    {"Firebird", ddFB, Service::Firebird,
     "ID:NO|Line No:NO|Customer Name:YES|ORDER:YES|PRICE:YES|CREATEDON:YES|DUE_DATE:YES|ACTIVE:YES|NOTES:YES|"
     "PHOTO:YES|BIG_COUNT:YES|LABEL:YES|REMARK:YES",
     "ID|Line No"},
};

class ExportTableDb : public testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        if (GetParam().service) {
            // The settings the macro provides as s are gone at the end of this block, so they are
            // copied to the member the tests use.
            TABULIX_REQUIRE_SERVICE(s, *GetParam().service);
            settings = s;
        }
        targetDb = std::make_unique<TargetDb>(GetParam(), settings, dir.filePath(QStringLiteral("t.sqlite")));
    }

    // Holds the SQLite file. GoogleTest makes a new fixture object for each test, so a SQLite test
    // starts from an empty database.
    QTemporaryDir dir;
    test::ServiceSettings settings;
    std::unique_ptr<TargetDb> targetDb;
};

// The statements for the fixture's mappings run with the server's own
// client, and the catalogue shows the table the mappings describe.
TEST_P(ExportTableDb, StatementsBuildTheMappedTable)
{
    const Target &t = GetParam();
    const TargetDb &db = *targetDb;

    // Folded to the dialect's case where the name is not quoted.
    QString table = QStringLiteral("xt_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // Firebird stores an unquoted name in upper case and the catalogue queries compare it as text:
    // xt_5 would not be found, XT_5 is.
    if (t.drv == ddFB)
        table = table.toUpper();
    auto m = test::exportTableMappings(t.drv);
    // Changes the target names inside the mappings, so it has to come before the scripts are built
    // and before the INSERT below takes its names from the same objects.
    NormalizeFieldMappingTargetNames(m.get(), t.drv, grwFireDAC, fmbAuto);
    auto comments = test::exportTableComments();
    QString script = BuildCreateTableSQL(nullptr, nullptr, comments.get(), m.get(), table, QString(),
                                         QStringLiteral(";"), test::kTableComment, false, true, grwFireDAC, t.drv,
                                         false);
    TStringList more;
    // Adds the statements that need the table to exist, so they follow the CREATE TABLE text in
    // the script.
    BuildCreateIndexSQL(nullptr, comments.get(), m.get(), table, QString(), test::kTableComment,
                        QStringLiteral(";"), true, true, true, grwFireDAC, t.drv, more, nullptr);
    for (qsizetype i = 0; i < more.Count(); ++i)
        script += more[i] + QStringLiteral("\r\n");
    // The checks come in later client calls, so the transaction is committed before this script
    // ends.
    if (t.drv == ddFB)
        script += QStringLiteral("COMMIT;\r\n");
    const ClientRun created = db.run(script);
    ASSERT_TRUE(created.ok()) << script.toStdString() << "\n" << created.err.toStdString();
    // Also runs when a later ASSERT leaves the test early.
    const auto drop = qScopeGuard([&] { db.run(QStringLiteral("DROP TABLE %1;").arg(table)); });

    EXPECT_EQ(db.scalar(columnsQuery(t.drv, table)), QString::fromUtf8(t.columns));
    EXPECT_EQ(db.scalar(keyQuery(t.drv, table)), QString::fromUtf8(t.key));
    // "40|2" is the length of Customer Name and the scale of order.
    EXPECT_EQ(db.scalar(sizesQuery(t.drv, table)),
              t.drv == ddSQLite ? QStringLiteral("VARCHAR(40)|FLOAT") : QStringLiteral("40|2"));

    // A row given only its key's second column: the identity starts at 100,
    // the defaults are the given value and the source column's comment.
    const QString lineNo = m->GetItem(1)->TrgFieldName();
    // In SQLite a column of a two-column key is not numbered automatically, so the id is given
    // there as 100, the value the check below expects.
    const QString insert =
        t.drv == ddSQLite
            ? QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (100, 1);").arg(table, lineNo)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (1);").arg(table, lineNo);
    ASSERT_TRUE(db.run(insert + (t.drv == ddFB ? QStringLiteral("COMMIT;") : QString())).ok());
    const QString id = m->GetItem(0)->TrgFieldName();
    const QString amount = m->GetItem(3)->TrgFieldName();
    const QString from = QStringLiteral(" FROM %1").arg(table);
    // Firebird 3 hands out the value after its START WITH first.
    const bool startsAfter =
        t.drv == ddFB
        && db.scalar(QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"))
               .startsWith(QLatin1String("3."));
    // An engine version such as 3.0.7 expects 101, and 4.0.1 expects 100.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1").arg(id) + from),
              startsAfter ? QStringLiteral("101") : QStringLiteral("100"));
    // The apostrophe shows that the default was escaped in the script and stored as a single
    // character.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT remark") + from), QStringLiteral("It's ok"));
    // Compared as a number, because the column's scale decides how zero is printed: "0" and "0.00"
    // both read as 0.0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 * 100").arg(amount) + from).toDouble(), 0.0);

    // Table and column comments are read back for PostgreSQL and MariaDB; the other two dialects
    // are done at this point.
    switch (t.drv) {
    case ddPGSQL:
        EXPECT_EQ(db.scalar(QStringLiteral("select obj_description('%1'::regclass, 'pg_class')").arg(table)),
                  test::kTableComment);
        // string_agg skips nulls, so without coalesce a column that has no comment would vanish
        // and shift the rest. The 13 columns give 12 bars: two before the third column, Customer
        // Name, six more before the ninth, notes, and four after it.
        EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(coalesce(col_description('%1'::regclass, ordinal_position), "
                                           "''), '|' order by ordinal_position) from information_schema.columns "
                                           "where table_name = '%1'")
                                .arg(table)),
                  QStringLiteral("||It's the buyer||||||Free text, 'quoted'||||"));
        break;
    case ddMYSQL:
        EXPECT_EQ(db.scalar(QStringLiteral("select table_comment from information_schema.tables where table_schema = "
                                           "database() and table_name = '%1'")
                                .arg(table)),
                  test::kTableComment);
        // No coalesce is needed here, as this catalogue gives an empty text for a column without a
        // comment.
        EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(column_comment order by ordinal_position separator "
                                           "'|') from information_schema.columns where table_schema = database() "
                                           "and table_name = '%1'")
                                .arg(table)),
                  QStringLiteral("||It's the buyer||||||Free text, 'quoted'||||"));
        break;
    default:
        break;
    }
}

// Column names of a table as the catalogue gives them, without nullability.
QString namesOnly(const QString &columns)
{
    QStringList names = columns.split(u'|');
    // "id:NO|Full Name:YES" becomes "id|Full Name": the part before the first colon is kept.
    for (QString &name : names)
        name = name.section(u':', 0, 0);
    return names.join(u'|');
}

// The table read from a PostgreSQL source and made again, without mappings,
// from the source dataset's fields and from the columns read off the server:
// within PostgreSQL the identity and collation come along, elsewhere only
// what the target can take.
TEST_P(ExportTableDb, SourceTableWithoutMappings)
{
    const Target &t = GetParam();
    const TargetDb &db = *targetDb;
    // The source table lives on PostgreSQL, so that server is needed whichever target is tested.
    TABULIX_REQUIRE_SERVICE(pg, Service::PostgreSQL);

    // The last eight digits of the millisecond clock, which come round again after about 28 hours.
    // Source and copy share the stamp and differ in prefix, so both can stand in the same
    // PostgreSQL database.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString source = QStringLiteral("xs_") + stamp;
    // The columns carry what a copy could lose: an identity starting at 7, a collation, a NOT NULL
    // column with a default, and a mixed-case name with a blank.
    ASSERT_TRUE(test::runClient(Service::PostgreSQL, pg,
                                QStringLiteral("CREATE TABLE %1 (id integer GENERATED BY DEFAULT AS IDENTITY (START "
                                               "WITH 7) PRIMARY KEY, \"Full Name\" varchar(30) COLLATE \"C\", amount "
                                               "numeric(10,2) NOT NULL DEFAULT 0, born date, note text);")
                                    .arg(source))
                    .ok());
    // Declared before the connection and the query, so it runs after both are destroyed. Otherwise
    // a lock still held by the open SELECT could keep DROP TABLE waiting.
    const auto dropSource = qScopeGuard(
        [&] { test::runClient(Service::PostgreSQL, pg, QStringLiteral("DROP TABLE %1;").arg(source)); });
    TSQLConnection conn;
    test::openServerConnection(Service::PostgreSQL, pg, conn);
    TSQLQuery query;
    query.SetConnection(&conn);
    query.SetSQL(QStringLiteral("SELECT * FROM ") + source);
    query.Open();
    TwzColDefs columns;
    GetDatasetTableColumnDefs(&query, columns);
    // An assertion rather than an expectation, because the next step takes the first item.
    ASSERT_EQ(columns.Count(), 5);
    // The key as the caller marks it on the columns.
    columns.Items(0)->SetPrimaryFlag(true);

    QString target = QStringLiteral("xc_") + stamp;
    if (t.drv == ddFB)
        target = target.toUpper();
    // Both rounds use the same table name, so the first copy must be gone before the second is
    // made; the guard inside the loop body sees to that, also on continue. The builder gets either
    // the columns or the dataset, with null for the other.
    for (const bool fromColumns : {true, false}) {
        SCOPED_TRACE(fromColumns ? "from the columns" : "from the fields");
        // The field definitions give a decimal no precision, and the type
        // text then asks for 20 digits, more than Firebird 3 takes.
        if (!fromColumns && t.drv == ddFB)
            continue;
        QString script = BuildCreateTableSQL(fromColumns ? nullptr : &query, fromColumns ? &columns : nullptr,
                                             nullptr, nullptr, target, QString(), QStringLiteral(";"), QString(),
                                             false, true, grwFireDAC, t.drv, false);
        if (t.drv == ddFB)
            script += QStringLiteral("COMMIT;");
        const ClientRun created = db.run(script);
        ASSERT_TRUE(created.ok()) << script.toStdString() << "\n" << created.err.toStdString();
        const auto drop = qScopeGuard([&] {
            db.run(QStringLiteral("DROP TABLE %1;").arg(target) + (t.drv == ddFB ? QStringLiteral("COMMIT;") : QString()));
        });

        const QString names = db.scalar(columnsQuery(t.drv, target));
        // Firebird too gives id in lower case here, unlike the ID in kTargets: without mappings
        // the source's names reach the table unchanged.
        EXPECT_EQ(namesOnly(names), QStringLiteral("id|Full Name|amount|born|note"));
        // The key was marked on the column definitions alone, so the checks of nullability, key,
        // identity and collation below belong to that round.
        if (!fromColumns)
            continue;
        EXPECT_EQ(names, QStringLiteral("id:NO|Full Name:YES|amount:NO|born:YES|note:YES"));
        EXPECT_EQ(db.scalar(keyQuery(t.drv, target)), QStringLiteral("id"));
        // Tests both directions: the word must be in the script for PostgreSQL and must be missing
        // for the other targets.
        EXPECT_EQ(script.contains(QLatin1String("GENERATED")), t.drv == ddPGSQL) << script.toStdString();
        EXPECT_EQ(script.contains(QLatin1String("COLLATE")), t.drv == ddPGSQL) << script.toStdString();
        if (t.drv == ddPGSQL) {
            ASSERT_TRUE(db.run(QStringLiteral("INSERT INTO %1 (amount) VALUES (1);").arg(target)).ok());
            // The first row of the new table gets the source identity's start value, 7.
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT id FROM ") + target), QStringLiteral("7"));
        }
    }
}

// Commenting a column that stands already restates the server's own
// definition of it, so that nothing else of the column changes.
TEST(ExportCommentsDb, MySQLKeepsTheDefinitionOfExistingColumns)
{
    TABULIX_REQUIRE_SERVICE(s, Service::MariaDB);
    const QString table = QStringLiteral("xm_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // Restating a column in MySQL drops whatever the new definition leaves out, so these columns
    // have something to lose: auto_increment, NOT NULL, a default and a length of 40.
    ASSERT_TRUE(test::runClient(Service::MariaDB, s,
                                QStringLiteral("CREATE TABLE %1 (id int NOT NULL auto_increment PRIMARY KEY, "
                                               "`Customer Name` varchar(40) NOT NULL DEFAULT 'x', note text);")
                                    .arg(table))
                    .ok());
    const auto drop =
        qScopeGuard([&] { test::runClient(Service::MariaDB, s, QStringLiteral("DROP TABLE %1;").arg(table)); });

    TFieldMappings m;
    // The type and size are deliberately unlike the table's int, varchar(40) and text. If the
    // statements took them from the mapping instead of the server, the type check at the end would
    // fail.
    auto add = [&](const char *name, const char *description) {
        TFieldMapping *f = m.Add();
        f->SetSrcFieldName(QString::fromUtf8(name));
        f->SetTrgFieldName(QString::fromUtf8(name));
        f->SetTrgFieldType(ftString);
        f->SetTrgFieldSize(10);
        f->SetTrgFieldDescription(QString::fromUtf8(description));
    };
    // The three cases of a description: none, a text of its own with an apostrophe, and the marker
    // that takes the comment from the source column.
    add("id", "");
    add("Customer Name", "It's new");
    add("note", "<copy_from_source>");
    m.SetTargetTypesInitialized(true);
    NormalizeFieldMappingTargetNames(&m, ddMYSQL, grwFireDAC, fmbAuto);
    TwzColDefs source;
    // Supplies the comment for note, with quotes in it that the script must escape.
    source.AddItem(QStringLiteral("note"), ftMemo, false, 0, 0, QStringLiteral("text"), {}, {}, {}, {}, {}, {}, false,
                   false, {}, QStringLiteral("From 'source'"));

    TSQLConnection conn;
    test::openServerConnection(Service::MariaDB, s, conn);
    // Gets a connection but no SQL of its own; it is handed to the builder, which needs the server
    // to learn the present definitions.
    TSQLQuery target;
    target.SetConnection(&conn);
    TStringList list;
    // Two statements, for Customer Name and note; id has no description and gets none.
    ASSERT_EQ(BuildCreateIndexSQL(nullptr, &source, &m, table, QString(), QString(), QStringLiteral(";"), true, true,
                                  true, grwFireDAC, ddMYSQL, list, &target),
              2);
    QString script;
    for (qsizetype i = 0; i < list.Count(); ++i)
        script += list[i] + u'\n';
    const ClientRun run = test::runClient(Service::MariaDB, s, script);
    ASSERT_TRUE(run.ok()) << script.toStdString() << run.err.toStdString();

    // Reads as name, type, nullability, default and comment. MariaDB gives a default as an SQL
    // expression, so 'x' keeps its quotes and a nullable column without one shows the word NULL,
    // while id has no default and no comment and ends in two bare colons.
    EXPECT_EQ(test::clientScalar(Service::MariaDB, s,
                                 QStringLiteral("select group_concat(concat(column_name, ':', column_type, ':', "
                                                "is_nullable, ':', coalesce(column_default, ''), ':', column_comment) "
                                                "order by ordinal_position separator '|') from "
                                                "information_schema.columns where table_schema = database() and "
                                                "table_name = '%1'")
                                     .arg(table)),
              QStringLiteral("id:int(11):NO::|Customer Name:varchar(40):NO:'x':It's new|note:text:YES:NULL:From "
                             "'source'"));
}

// Runs both TEST_P bodies for each of the four rows, eight tests in all, and ends their names with
// the target, such as Firebird, instead of an index.
INSTANTIATE_TEST_SUITE_P(Targets, ExportTableDb, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tabulix
