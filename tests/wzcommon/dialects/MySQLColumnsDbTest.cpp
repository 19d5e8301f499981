// Columns read from a MariaDB table and written again as the column part of
// CREATE TABLE make the same columns, as the server's own client sees them.

#include "wzcommon/dialects/wzUtils_MySQL.h"

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/ServerClients.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// One column for each type family and each awkward default. "nd" and "sn" differ only in NULL
// against the string 'NULL', and "Order" and "select" are reserved words that must be quoted.
// Dropping both tables first clears what an interrupted run left behind.
const char kMySQLFixture[] = R"(DROP TABLE IF EXISTS `My Table`, `My Table 2`;
CREATE TABLE `My Table` (
  ti tinyint, tiu tinyint unsigned, si smallint, siu smallint unsigned, mi mediumint,
  i int NOT NULL AUTO_INCREMENT, iu int unsigned, bi bigint, biu bigint unsigned,
  de decimal(10,2) DEFAULT 1.50, fl float, db double, b1 bit(1) DEFAULT b'1',
  c5 char(5) CHARACTER SET latin1 COLLATE latin1_bin,
  v40 varchar(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT 'It''s',
  tt tinytext, tx text, mt mediumtext, lt longtext, bl blob, mb mediumblob,
  en enum('A','B') DEFAULT 'A', st set('x','y'), d date, tm time, dt3 datetime(3),
  ts timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), yr year,
  gv int AS (iu * 2) VIRTUAL, gs int AS (iu + 1) STORED,
  nd varchar(10) DEFAULT NULL, sn varchar(10) DEFAULT 'NULL',
  `Order` int COMMENT 'the ''order'' \\ col', `select` int,
  PRIMARY KEY (i)
) AUTO_INCREMENT = 42;
)";

QString columnsOf(const QString &table)
{
    return QStringLiteral(
               "SELECT CONCAT_WS('|', COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '<none>'), EXTRA, "
               "IFNULL(CHARACTER_SET_NAME, ''), IFNULL(COLLATION_NAME, ''), IFNULL(GENERATION_EXPRESSION, ''), "
               "COLUMN_COMMENT) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1' "
               "ORDER BY ORDINAL_POSITION;")
        .arg(table);
}

class MySQLColumnsDb : public testing::Test {};

TEST_F(MySQLColumnsDb, ColumnPartRebuildsEveryColumnFamily)
{
    // Also provides the settings used in the rest of the test.
    TABULIX_REQUIRE_SERVICE(settings, Service::MariaDB);
    const ClientRun made =
        runClient(Service::MariaDB, settings, QString::fromUtf8(kMySQLFixture), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();

    ServerQuery server(Service::MariaDB, settings);
    TSQLQuery &query = server.query;
    TDBObjectScriptOptions options;
    options.ColumnComments = true;
    TwzColDefs defs;
    // An empty schema argument would not do here for the later comparison; the database named in
    // the settings is the one the client created the table in.
    const QString text = MySQLGetColumnDefs(&query, QStringLiteral("My Table"), settings.database, QString(),
                                            QString(), &options, false, &defs);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(query.Active());

    // The text holds column definitions alone. The key is added here because the server refuses an
    // AUTO_INCREMENT column that is not part of a key.
    const QString script = QStringLiteral("CREATE TABLE `My Table 2` (\n") + text + QStringLiteral(", PRIMARY KEY (i));\n");
    const ClientRun rebuilt = runClient(Service::MariaDB, settings, script);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.err.toStdString() << "\n" << script.toStdString();

    const QStringList source = clientRows(Service::MariaDB, settings, columnsOf(QStringLiteral("My Table")));
    const QStringList target = clientRows(Service::MariaDB, settings, columnsOf(QStringLiteral("My Table 2")));
    // Without this count, two empty results would compare as equal.
    ASSERT_EQ(source.size(), 34);
    // Joined into one string so that a failure shows the differing lines.
    EXPECT_EQ(target.join(u'\n').toStdString(), source.join(u'\n').toStdString());

    ASSERT_EQ(defs.Count(), 34);
    // The leading number is the index from 0. Sizes follow the server's figures: 10 digits for
    // int, 1 for the enum because its longest member has one letter. MariaDB reports text defaults
    // with their quotes, DEFAULT NULL is kept as empty, and the final 1 marks "gs" as stored.
    expectColumns(defs, {
                            {5, "i", "int", 10, 0, true, "", "", "auto_increment", nullptr, 0},
                            {9, "de", "decimal", 10, 2, false, "1.50", "", "", nullptr, 0},
                            {14, "v40", "varchar", 40, 0, false, "'It''s'", "", "", nullptr, 0},
                            {21, "en", "enum", 1, 0, false, "'A'", "", "", nullptr, 0},
                            {28, "gv", "int", 10, 0, false, "", "`iu` * 2", "", nullptr, 0},
                            {29, "gs", "int", 10, 0, false, "", "`iu` + 1", "", nullptr, 1},
                            {30, "nd", "varchar", 10, 0, false, "", "", "", nullptr, 0},
                        });
    // Comes from the table's AUTO_INCREMENT = 42, not from the column itself.
    EXPECT_EQ(defs.Items(5)->IdentityParams().toStdString(), "START = 42");
    EXPECT_EQ(defs.Items(32)->Comment().toStdString(), "the 'order' \\ col");
    EXPECT_EQ(defs.Items(13)->Charset().toStdString(), "latin1");

    // A column comment statement changes that comment and nothing else.
    const QString statement = MySQLColumnCommentSQL(QString(), QStringLiteral("My Table"), settings.database,
                                                    QStringLiteral("Order"), QStringLiteral("new 'one' \\"),
                                                    QStringLiteral(";"), &query);
    // MySQL changes a column comment by restating the column's definition, so an attribute lost on
    // the way would show in the rows read next.
    const ClientRun commented = runClient(Service::MariaDB, settings, statement + u'\n');
    ASSERT_TRUE(commented.ok()) << commented.err.toStdString() << "\n" << statement.toStdString();
    QStringList after = clientRows(Service::MariaDB, settings, columnsOf(QStringLiteral("My Table")));
    ASSERT_EQ(after.size(), source.size());
    EXPECT_TRUE(after[32].endsWith(QStringLiteral("|new 'one' \\"))) << after[32].toStdString();
    // Puts the old row back after its new ending was checked, so the comparison below covers the
    // other 33 columns in full.
    after[32] = source[32];
    EXPECT_EQ(after, source);

    // An assertion that fails earlier skips this; the next run's fixture then drops the tables.
    runClient(Service::MariaDB, settings, QStringLiteral("DROP TABLE `My Table`, `My Table 2`;"), ClientAccount::Admin);
}

} // namespace
