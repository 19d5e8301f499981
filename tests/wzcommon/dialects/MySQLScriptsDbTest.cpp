// MariaDB object scripts against the server: scripts of a fixture database,
// run with the mariadb client after the objects are dropped, give the dump
// taken before; copies run beside their sources; a user comes back with
// the placeholder password.

#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/wzMySQLScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/support/ServerClients.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Keys of every kind, named and server-named foreign keys and checks, a
// column check, a prefix index on TEXT, a full-text and a multi-column
// index, comments holding quotes, a view and two routines.
const char kMySQLSetup[] = R"(DROP VIEW IF EXISTS rt_my_view;
DROP PROCEDURE IF EXISTS rt_my_proc;
DROP FUNCTION IF EXISTS rt_my_func;
DROP TABLE IF EXISTS rt_my_orders, rt_my_customers;
CREATE TABLE rt_my_customers (
  id int NOT NULL AUTO_INCREMENT,
  code varchar(10) NOT NULL,
  name varchar(40) DEFAULT NULL,
  PRIMARY KEY (id),
  CONSTRAINT uq_customer_code UNIQUE (code)
) AUTO_INCREMENT = 1001;
CREATE TABLE rt_my_orders (
  id int NOT NULL AUTO_INCREMENT,
  line smallint NOT NULL,
  customer_id int,
  customer_code varchar(10),
  qty int CHECK (qty > 0),
  price decimal(10,2) DEFAULT 0.00,
  ratio double, flag bit(1) DEFAULT b'1',
  title varchar(200) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin,
  note text, data blob, kind enum('a','b') DEFAULT 'a', tags set('x','y'),
  created datetime(3) DEFAULT current_timestamp(3),
  changed timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  total decimal(12,2) AS (qty * price) STORED,
  `Order` int COMMENT 'the ''order'' col',
  PRIMARY KEY (id, line),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES rt_my_customers (id) ON DELETE CASCADE,
  FOREIGN KEY (customer_code) REFERENCES rt_my_customers (code),
  CONSTRAINT uq_orders_title UNIQUE (title, line),
  CONSTRAINT ck_price CHECK (price >= 0),
  CHECK (line < 1000),
  KEY idx_note (note(20)),
  FULLTEXT KEY ft_title (title),
  KEY idx_customer_created (customer_id, created)
) AUTO_INCREMENT = 1001 COMMENT 'the customer''s "orders"';
INSERT INTO rt_my_customers (code, name) VALUES ('C1', 'Ann');
INSERT INTO rt_my_orders (line, customer_id, customer_code, qty, price, title) VALUES (1, 1001, 'C1', 2, 3.50, 'first');
CREATE DEFINER='tabulix'@'127.0.0.1' VIEW rt_my_view AS
  SELECT o.id, o.qty, c.name FROM rt_my_orders o JOIN rt_my_customers c ON c.id = o.customer_id;
DELIMITER $$
CREATE DEFINER='tabulix'@'127.0.0.1' PROCEDURE rt_my_proc(IN p_id int, OUT p_count int)
  SQL SECURITY INVOKER COMMENT 'counts an order''s lines'
BEGIN
  SELECT count(*) INTO p_count FROM rt_my_orders WHERE id = p_id;
END$$
CREATE DEFINER='tabulix'@'127.0.0.1' FUNCTION rt_my_func(a int, b decimal(10,2)) RETURNS decimal(12,2)
  DETERMINISTIC COMMENT 'a times b'
RETURN a * b$$
DELIMITER ;
)";

// The order matters for the tables: rt_my_orders holds the foreign keys into rt_my_customers, so
// it is named first. Unlike the setup text there is no IF EXISTS, so the statements need all the
// fixture objects to be present.
const char kMySQLDrop[] = "DROP VIEW rt_my_view;\nDROP PROCEDURE rt_my_proc;\nDROP FUNCTION rt_my_func;\n"
                     "DROP TABLE rt_my_orders, rt_my_customers;\n";

// Only the tables and the view are listed. The two routines are not, yet the round trip test
// expects rt_my_proc in the dump, so a routine added to the fixture needs a check of its own there
// rather than an entry here.
const QStringList kScope = {QStringLiteral("rt_my_customers"), QStringLiteral("rt_my_orders"),
                            QStringLiteral("rt_my_view")};

// Turns on every section a rebuilt table needs and leaves the drop, existence and data options at
// their defaults. The flag picks where constraints go: true puts them inside CREATE TABLE, false
// writes them as ALTER TABLE statements after it. The copy test starts from this set and adds
// CopyData.
TDBObjectScriptOptions mysqlEverythingButDrop(bool inlineConstraints)
{
    TDBObjectScriptOptions o;
    o.CreateTable = o.ObjectComments = o.ColumnComments = o.Indexes = o.PrimaryKey = o.ForeignKeys =
        o.CheckConstraints = true;
    o.InlineConstraints = inlineConstraints;
    return o;
}

// The differences a script leaves by design: a column's check comes back as
// a check of the table, and routine parameters stand one a line.
const QList<AllowedDifference> kMySQLAllowed = {
    {QRegularExpression(QStringLiteral(",\\n  CONSTRAINT `qty` CHECK \\(`qty` > 0\\)")), QString(),
     QStringLiteral("the column check is written as a table check")},
    {QRegularExpression(QStringLiteral(" CHECK \\(`qty` > 0\\),")), QStringLiteral(","),
     QStringLiteral("the column check is written as a table check")},
    {QRegularExpression(QStringLiteral("`rt_my_proc`\\(\\s*IN p_id int,\\s*OUT p_count int\\s*\\)")),
     QStringLiteral("`rt_my_proc`(IN p_id int, OUT p_count int)"), QStringLiteral("routine parameters one a line")},
    {QRegularExpression(QStringLiteral("`rt_my_func`\\(\\s*a int,\\s*b decimal\\(10,2\\)\\s*\\)")),
     QStringLiteral("`rt_my_func`(a int, b decimal(10,2))"), QStringLiteral("routine parameters one a line")},
};

// Builds one script for the whole fixture, in an order that can run from top to bottom: tables,
// then the view that selects from them, then the routines. When a list is passed in, it gains one
// entry for each table, labelled with its name, and one for each routine, labelled with its type.
// The view adds none.
QString scriptMySQLDatabase(const ServiceSettings &settings, const TDBObjectScriptOptions &options,
                       QStringList *attributes = nullptr)
{
    // One server query serves all the reads below, each generator getting the same pointer in
    // turn.
    ServerQuery server(Service::MariaDB, settings);
    QString script;
    // Customers come first because the foreign keys of rt_my_orders refer to that table, and the
    // script creates tables in this order.
    for (const char *table : {"rt_my_customers", "rt_my_orders"}) {
        // The column definitions, the quoted name and the attributes are declared inside the loop,
        // so nothing read for customers can show up in the entry for orders.
        TwzColDefs defs;
        QString quoted;
        TStringList attrs;
        script += GetDBObjectDDL(QString::fromUtf8(table), settings.database, QStringLiteral(";"), ddMYSQL,
                                 &server.query, defs, quoted, &attrs, &options);
        if (attributes)
            *attributes << QString::fromUtf8(table) + QStringLiteral(": ") + attrs.Text();
    }
    // The view's text joins both tables, so it has to follow them in the script. It passes a null
    // attribute list, which is why no VIEW entry reaches the caller.
    script += MySQLGetDBObjectDDL(QStringLiteral("VIEW"), QStringLiteral("rt_my_view"), settings.database,
                                  QStringLiteral(";"), &server.query, &options, nullptr, QString());
    // Routines carry statements of their own: they run under another
    // delimiter, as with any client.
    script += QStringLiteral("DELIMITER $$\n");
    const struct {
        const char *type, *name;
    } routines[] = {{"PROCEDURE", "rt_my_proc"}, {"FUNCTION", "rt_my_func"}};
    for (const auto &routine : routines) {
        TStringList attrs;
        // The terminator passed here must match the DELIMITER line above. The body of rt_my_proc
        // has a semicolon after its SELECT, and a client still splitting at semicolons would send
        // the CREATE PROCEDURE cut off at that point.
        script += MySQLGetDBObjectDDL(QString::fromUtf8(routine.type), QString::fromUtf8(routine.name),
                                      settings.database, QStringLiteral("$$"), &server.query, &options, &attrs,
                                      QString());
        if (attributes)
            *attributes << QString::fromUtf8(routine.type) + QStringLiteral(": ") + attrs.Text();
    }
    // Puts the semicolon back as delimiter, so that statements run after this text in the same
    // client session are split as usual.
    return script + QStringLiteral("DELIMITER ;\n");
}

// The parameter is the inline flag of the options: true writes constraints inside CREATE TABLE,
// false in statements of their own. Both forms must lead to the same dump.
class MySQLScriptsDb : public testing::TestWithParam<bool> {};

TEST_P(MySQLScriptsDb, ScriptsRebuildTheDatabase)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    const bool inlineForm = GetParam();
    QStringList attributes;
    // The script is passed as a callback because it can only be read from the server while the
    // fixture objects exist, between the setup and the drop. The callback also fills the attribute
    // list through its reference captures, so that list is meaningful only after this call
    // returns.
    const RoundTripResult r = roundTrip(
        Service::MariaDB, settings, QString::fromUtf8(kMySQLSetup),
        [&] { return scriptMySQLDatabase(settings, mysqlEverythingButDrop(inlineForm), &attributes); },
        QString::fromUtf8(kMySQLDrop), kScope, kMySQLAllowed);
    // A failed step leaves nothing worth comparing, so the test stops here with the script
    // printed. Tables and routines left behind do no harm to the next run, as the setup begins by
    // dropping them if they exist.
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString() << "\n" << r.script.toStdString();
    // Equal dumps prove nothing about an object that is missing from both. These two checks make
    // sure the first dump really covers the full-text index and the routines before the comparison
    // relies on it.
    EXPECT_TRUE(r.before.contains(QLatin1String("FULLTEXT KEY `ft_title`"))) << s(r.before);
    EXPECT_TRUE(r.before.contains(QLatin1String("PROCEDURE `rt_my_proc`"))) << s(r.before);
    EXPECT_EQ(s(r.after), s(r.before)) << s(r.script);

    const QString all = attributes.join(u'\n');
    // The counter starts at 1001 and the single insert takes that value, so the next one is 1002.
    // The comment is reported as plain text, without the doubled quote that the setup needed
    // inside its SQL literal.
    EXPECT_TRUE(all.contains(QStringLiteral("rt_my_orders: AUTO_INCREMENT=1002\r\nCOMMENTS=the customer's \"orders\"")))
        << s(all);
    // The procedure declares neither a language nor determinism, so SQL and NO are the server's
    // defaults. The definer appears without the quotes it had in the setup.
    EXPECT_TRUE(all.contains(QStringLiteral("PROCEDURE: DEFINER=tabulix@127.0.0.1\r\nLANGUAGE=SQL\r\nSQL SECURITY=INVOKER\r\n"
                                            "DETERMINISTIC=NO\r\nCOMMENT=counts an order's lines")))
        << s(all);
    // The round trip ends with the objects rebuilt by the script, so they have to be dropped once
    // more.
    runClient(Service::MariaDB, settings, QString::fromUtf8(kMySQLDrop), ClientAccount::Admin);
}

INSTANTIATE_TEST_SUITE_P(Forms, MySQLScriptsDb, testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("Inline") : std::string("Sections"); });

TEST(MySQLScriptsCopyDb, CopiesRunBesideTheirSources)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    const QString other = QStringLiteral("rt_my_other");
    // All three %1 marks are filled by the one argument. The grant is needed because the copy
    // script, run later without asking for the admin account, creates and fills a table in this
    // new database.
    const QString makeOther = QStringLiteral("DROP DATABASE IF EXISTS %1;\nCREATE DATABASE %1;\n"
                                             "GRANT ALL PRIVILEGES ON %1.* TO 'tabulix'@'127.0.0.1';\n")
                                  .arg(other);
    ASSERT_TRUE(
        runClient(Service::MariaDB, settings, QString::fromUtf8(kMySQLSetup) + makeOther, ClientAccount::Admin).ok());

    TDBObjectScriptOptions options = mysqlEverythingButDrop(false);
    // Makes every copy take the rows of its source as well, which the row counts further down
    // confirm.
    options.CopyData = true;
    // 60 characters: every generated name must be cut to stay within 64.
    const QString longName = QStringLiteral("orders_copy_") + QString(48, u'x');
    QString script;
    {
        ServerQuery server(Service::MariaDB, settings);
        // Each row is a different kind of copy: a new name in the same database, the same name in
        // another database, and a name so long that little room is left for prefixes and column
        // names. The block also ends the server query before the client runs the script.
        const struct {
            QString target, schema;
        } copies[] = {{QStringLiteral("orders_copy"), settings.database},
                      {QStringLiteral("rt_my_orders"), other},
                      {longName, settings.database}};
        for (const auto &c : copies)
            script += MySQLObjectScript(QStringLiteral("TABLE"), c.target, c.schema, QStringLiteral("rt_my_orders"),
                                        settings.database, QStringLiteral(";"), &server.query, &options, nullptr,
                                        QString());
    }
    // Twice the same constraints would fail the script; so would a name
    // beyond the server's limit.
    const ClientRun ran = runClient(Service::MariaDB, settings, script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << s(script);

    // The database name is written out here and in the catalogue queries below, while the copies
    // go to settings.database. The checks therefore depend on the service being configured with a
    // database called tabulix.
    const QStringList copiedTables = {QStringLiteral("tabulix.orders_copy"), other + QStringLiteral(".rt_my_orders"),
                                      QStringLiteral("tabulix.") + longName};
    for (const QString &table : copiedTables) {
        // The setup inserts a single order, so a full copy holds exactly one row.
        EXPECT_EQ(clientScalar(Service::MariaDB, settings, QStringLiteral("SELECT count(*) FROM %1;").arg(table)),
                  QStringLiteral("1"))
            << s(table);
    }
    const QStringList constraints = clientRows(
        Service::MariaDB, settings,
        QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = "
                       "'tabulix' AND TABLE_NAME = 'orders_copy' ORDER BY 1;"));
    // All three source checks, the one on the qty column included, get numbered names. A named
    // foreign key is renamed after table, column, referenced table and referenced column, while
    // the server-named one is named by the server again. The unique constraint on title and line
    // uses its first column only. PRIMARY sorts after orders_copy_ibfk_1 because the ordering
    // ignores case.
    EXPECT_EQ(s(constraints.join(u' ')),
              "ck_orders_copy1 ck_orders_copy2 ck_orders_copy3 fk_orders_copy_customer_id_rt_my_customers_id "
              "orders_copy_ibfk_1 PRIMARY uq_orders_copy_title");
    // STATISTICS has one row for each column of an index, hence the DISTINCT.
    const QStringList indexes = clientRows(
        Service::MariaDB, settings,
        QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = 'tabulix' "
                       "AND TABLE_NAME = 'orders_copy' ORDER BY 1;"));
    EXPECT_TRUE(indexes.contains(QStringLiteral("idx_orders_copy_note"))) << s(indexes.join(u' '));
    // An index name lists all of its columns, unlike the unique constraint above, which stops at
    // the first.
    EXPECT_TRUE(indexes.contains(QStringLiteral("idx_orders_copy_customer_id_created"))) << s(indexes.join(u' '));
    // The full-text index ft_title gets the same idx_ prefix as the ordinary indexes.
    EXPECT_TRUE(indexes.contains(QStringLiteral("idx_orders_copy_title"))) << s(indexes.join(u' '));
    // The copy in the other database has names of its own for its
    // constraints and keeps the index names, which belong to the table.
    EXPECT_EQ(s(clientRows(Service::MariaDB, settings,
                           QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS WHERE "
                                          "TABLE_SCHEMA = '%1' AND CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY 1;")
                               .arg(other))
                    .join(u' ')),
              "fk_rt_my_orders_customer_id_rt_my_customers_id rt_my_orders_ibfk_1");
    // The filter keeps names starting with i and so leaves out PRIMARY, ft_title and the unique
    // key. Only %1 is replaced by arg; the doubled percent sign reaches the server as it stands,
    // where LIKE matches it like a single one.
    EXPECT_EQ(s(clientRows(Service::MariaDB, settings,
                           QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE "
                                          "TABLE_SCHEMA = '%1' AND INDEX_NAME LIKE 'i%%' ORDER BY 1;")
                               .arg(other))
                    .join(u' ')),
              "idx_customer_created idx_note");
    // A unique key is listed both as a constraint and as an index; UNION folds the two into one
    // row.
    const QStringList longNames = clientRows(
        Service::MariaDB, settings,
        QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = "
                       "'tabulix' AND TABLE_NAME = '%1' UNION SELECT INDEX_NAME FROM information_schema.STATISTICS "
                       "WHERE TABLE_SCHEMA = 'tabulix' AND TABLE_NAME = '%1';")
            .arg(longName));
    // Without a lower bound the loop below would pass on an empty list. Seven constraints, as on
    // the short copy, leave at least one name that comes from an index.
    EXPECT_GE(longNames.size(), 8) << s(longNames.join(u' '));
    // The table name has 12 + 48 = 60 characters. With fk_ in front and an underscore behind it is
    // already at 64, so a name that also carries columns fits only if it is shortened.
    for (const QString &name : longNames)
        EXPECT_LE(name.size(), 64) << s(name);

    // The two copies in the main database also refer to rt_my_customers, so they must go before
    // the fixture drop removes that table. Dropping the second database takes its copy along.
    runClient(Service::MariaDB, settings,
              QStringLiteral("DROP DATABASE %1;\nDROP TABLE orders_copy, %2;\n").arg(other, longName) +
                  QString::fromUtf8(kMySQLDrop),
              ClientAccount::Admin);
}

TEST(MySQLScriptsUserDb, UserComesBackWithThePlaceholderPassword)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    const QString make = QStringLiteral("DROP USER IF EXISTS 'rep-user'@'%';\n"
                                        "CREATE USER 'rep-user'@'%' IDENTIFIED BY 'not shown';\n");
    ASSERT_TRUE(runClient(Service::MariaDB, settings, make, ClientAccount::Admin).ok());
    // The same statement is run before and after the script, so the two results can be compared as
    // text.
    const QString show = QStringLiteral("SHOW CREATE USER 'rep-user'@'%';");
    const QString before = clientScalar(Service::MariaDB, settings, show, ClientAccount::Admin);

    TStringList attrs;
    TDBObjectScriptOptions options;
    // The user still exists when the script runs, so CREATE USER would fail without the DROP in
    // front of it.
    options.IncludeDrop = true;
    QString script;
    {
        ServerQuery server(Service::MariaDB, settings);
        // The account is passed as a single name with user and host joined by @. The schema is
        // empty because accounts belong to no database.
        script = MySQLGetDBObjectDDL(QStringLiteral("USER"), QStringLiteral("rep-user@%"), QString(),
                                     QStringLiteral(";"), &server.query, &options, &attrs, QString());
    }
    // The hyphen in the user name and the percent sign as host both need quotes; a plain name such
    // as ro@localhost is written without them in the recorded tests.
    EXPECT_EQ(s(script), "DROP USER 'rep-user'@'%';\r\nCREATE USER 'rep-user'@'%'\r\n  IDENTIFIED BY '********';\r\n");
    EXPECT_EQ(s(attrs.Text()), "Host=%\r\n");
    ASSERT_TRUE(runClient(Service::MariaDB, settings, script, ClientAccount::Admin).ok());
    const QString after = clientScalar(Service::MariaDB, settings, show, ClientAccount::Admin);
    // Only the password differs.
    const QRegularExpression hash(QStringLiteral("PASSWORD '[^']*'"));
    // The server takes the asterisks literally as the new password, so the stored hash must
    // change. Were the script to do nothing, the masked comparison below would still succeed; this
    // check rules that out.
    EXPECT_NE(s(after), s(before));
    // Replace edits a string in place and both results are const, so each is copied first. With
    // the hashes masked, everything else about the account must be equal.
    EXPECT_EQ(s(QString(after).replace(hash, QStringLiteral("PASSWORD ?"))),
              s(QString(before).replace(hash, QStringLiteral("PASSWORD ?"))));
    runClient(Service::MariaDB, settings, QStringLiteral("DROP USER 'rep-user'@'%';"), ClientAccount::Admin);
}

} // namespace
