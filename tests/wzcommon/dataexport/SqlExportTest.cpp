// SQL scripts of records: statement kinds, dialects, commits, DDL and the
// literals that keep the script's statements as they are.

#include "ExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/SqlLiteralEvaluator.h"
#include "wzcommon/dataexport/wzExportSQL.h"
#include "wzcommon/dialects/wzSQLLiterals.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// ITEM_ID and ITEM_NAME of three items; the third has no name.
std::unique_ptr<TMemDataSet> items()
{
    return memTable({{QStringLiteral("ITEM_ID"), ftInteger}, {QStringLiteral("ITEM_NAME"), ftString, 20}},
                    {{1, QStringLiteral("Bolt")}, {2, QStringLiteral("O'Neil")}, {3, QVariant()}});
}

QString script(TWZExport2SQL &e, TDataSet &ds)
{
    return QString::fromUtf8(exportToBytes(e, ds));
}

} // namespace

// The statement kinds over the same three items, as the script text.
TEST(SqlExport, StatementKinds)
{
    struct Case {
        const char *name;
        std::function<void(TWZExport2SQL &)> setup;
        QString expected;
    };
    const Case cases[] = {
        {"default INSERT, no commit for the standard dialect", [](TWZExport2SQL &) {},
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (1, 'Bolt');\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (2, 'O''Neil');\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (3, null);\r\n"},
        {"Oracle commits every interval and after the last row",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddORA);
             e.SetCommitInterval(2);
         },
         "SET DEFINE OFF\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (1, 'Bolt');\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (2, 'O''Neil');\r\n"
         "COMMIT;\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (3, null);\r\n"
         "COMMIT;\r\n"},
        {"UPDATE by a key that is null in the third row",
         [](TWZExport2SQL &e) {
             e.SetSQLStatementType(sttUpdate);
             e.SetKeyFieldsCommaSeparated(QStringLiteral(" ITEM_NAME , "));
         },
         "UPDATE MYTABLE t\r\nSET\r\n  ITEM_ID = 1\r\nWHERE t.ITEM_NAME = 'Bolt';\r\n"
         "UPDATE MYTABLE t\r\nSET\r\n  ITEM_ID = 2\r\nWHERE t.ITEM_NAME = 'O''Neil';\r\n"
         "UPDATE MYTABLE t\r\nSET\r\n  ITEM_ID = 3\r\nWHERE t.ITEM_NAME IS null;\r\n"},
        {"DELETE without keys", [](TWZExport2SQL &e) { e.SetSQLStatementType(sttDelete); },
         "DELETE FROM MYTABLE t WHERE t.<no key field> = ?;\r\n"
         "DELETE FROM MYTABLE t WHERE t.<no key field> = ?;\r\n"
         "DELETE FROM MYTABLE t WHERE t.<no key field> = ?;\r\n"},
        {"batch INSERT of two rows a statement",
         [](TWZExport2SQL &e) {
             e.SetSQLStatementType(sttBatchInsert);
             e.SetCommitInterval(2);
         },
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES\r\n(1, 'Bolt'),\r\n(2, 'O''Neil');\r\n"
         "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES\r\n(3, null);\r\n"},
        {"Oracle's INSERT ALL",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddORA);
             e.SetSQLStatementType(sttBatchInsert);
             e.SetCommitInterval(2);
         },
         "SET DEFINE OFF\r\nINSERT ALL\r\nINTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (1, 'Bolt')\r\n"
         "INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (2, 'O''Neil')\r\nSELECT * FROM dual;\r\nCOMMIT;\r\n"
         "INSERT ALL\r\nINTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (3, null)\r\nSELECT * FROM dual;\r\nCOMMIT;\r\n"},
        {"MERGE emulated for SQLite keeps the INSERT in a comment",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddSQLite);
             e.SetSQLStatementType(sttMerge);
             e.SetKeyFields({QStringLiteral("ITEM_ID")});
             e.SetMaxRows(1);
         },
         // SQLite takes the alias of an UPDATE only after AS.
         "BEGIN TRANSACTION;\r\nUPDATE MYTABLE AS t\r\nSET\r\n  ITEM_NAME = 'Bolt'\r\nWHERE t.ITEM_ID = 1;\r\n"
         "/*INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (1, 'Bolt');*/\r\nCOMMIT;\r\n"},
        {"MERGE emulated for MySQL with INSERT IGNORE",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddMYSQL);
             e.SetSQLStatementType(sttMerge);
             e.SetKeyFields({QStringLiteral("ITEM_ID")});
             e.SetMaxRows(1);
         },
         "UPDATE `MYTABLE` t\r\nSET\r\n  item_name = 'Bolt'\r\nWHERE t.item_id = 1;\r\n"
         "INSERT IGNORE INTO `MYTABLE`(item_id, item_name) VALUES (1, 'Bolt');\r\nCOMMIT;\r\n"},
        {"PostgreSQL MERGE with every column a key does nothing on conflict",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddPGSQL);
             e.SetSQLStatementType(sttMerge);
             e.SetKeyFields({QStringLiteral("ITEM_ID"), QStringLiteral("ITEM_NAME")});
             e.SetMaxRows(1);
         },
         "BEGIN;\r\nINSERT INTO \"MYTABLE\" AS t (item_id, item_name)\r\nSELECT\r\n  1 AS \"item_id\",\r\n"
         "  'Bolt' AS \"item_name\"\r\nON CONFLICT (item_id, item_name) DO\r\n NOTHING;\r\nCOMMIT;\r\n"},
        {"SQL Server transactions with --GO",
         [](TWZExport2SQL &e) {
             e.SetTargetDBType(ddMSSQL);
             e.SetCommitInterval(2);
         },
         "BEGIN TRANSACTION;\r\n"
         "INSERT INTO [MYTABLE](item_id, item_name) VALUES (1, 'Bolt');\r\n"
         "INSERT INTO [MYTABLE](item_id, item_name) VALUES (2, 'O''Neil');\r\n"
         "COMMIT;\r\n--GO\r\n"
         "BEGIN TRANSACTION;\r\n"
         "INSERT INTO [MYTABLE](item_id, item_name) VALUES (3, null);\r\n"
         "COMMIT;\r\n--GO\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = items();
        TWZExport2SQL e;
        c.setup(e);
        EXPECT_EQ(script(e, *ds).toStdString(), c.expected.toStdString());
    }
}

// A PostgreSQL COPY block: the date style, tab-separated values, \N for
// nulls, escapes, and a time stamp in day, month and year whatever the
// locale; any other target writes INSERTs instead.
TEST(SqlExport, CopyBlocks)
{
    ScopedFormatSettings german;
    german->DateSeparator = QLatin1Char('.');
    german->DecimalSeparator = QLatin1Char(',');
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("note"), ftString, 30},
                        {QStringLiteral("price"), ftFloat},
                        {QStringLiteral("at"), ftTimeStamp}},
                       {{1, QStringLiteral("tab\there\\ and\r\nbreak"), 2.5, EncodeDateTime(2024, 3, 5, 14, 7, 9, 45)},
                        {2, QVariant(), QVariant(), QVariant()}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddPGSQL);
    e.SetSQLStatementType(sttCopy);
    EXPECT_EQ(script(e, *ds).toStdString(), "SET datestyle = 'ISO,DMY';\r\n"
                                            "BEGIN;\r\n"
                                            "COPY \"MYTABLE\"(\r\nid, note, price, at\r\n) FROM STDIN;\r\n"
                                            "1\ttab\\there\\\\ and\\r\\nbreak\t2.5\t05/03/2024 14:07:09.045\r\n"
                                            "2\t\\N\t\\N\t\\N\r\n"
                                            "\\.\r\nCOMMIT;\r\n");
    EXPECT_EQ(e.GetDescription(), QStringLiteral("POSTGRESQL COPY"));

    TWZExport2SQL other;
    other.SetTargetDBType(ddSQLite);
    other.SetSQLStatementType(sttCopy);
    other.SetMaxRows(1);
    const QString inserts = script(other, *ds);
    EXPECT_EQ(inserts.toStdString(),
              "BEGIN TRANSACTION;\r\nINSERT INTO MYTABLE(id, note, price, \"at\") VALUES (1, CAST(X'"
                  + QByteArray("tab\there\\ and\r\nbreak").toHex().toUpper().toStdString()
                  + "' AS TEXT), "
                    "2.5, '2024-03-05 14:07:09.045');\r\nCOMMIT;\r\n");
    EXPECT_EQ(other.SQLStatementType(), sttInsert);
}

// Booleans per dialect, the separator's rules, literals that cannot change
// the statement, and comments that cannot be ended early.
TEST(SqlExport, LiteralsAndSeparators)
{
    auto flags = memTable({{QStringLiteral("ok"), ftBoolean}}, {{true}});
    struct BoolCase {
        TDBDrv drv;
        const char *literal;
    };
    for (const BoolCase &c :
         {BoolCase{ddPGSQL, "true"}, BoolCase{ddMSSQL, "1"}, BoolCase{ddSQLite, "1"}, BoolCase{ddFB, "TRUE"},
          BoolCase{ddIB, "'T'"}, BoolCase{ddORA, "'T'"}, BoolCase{ddMYSQL, "1"}}) {
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetCommitInterval(0);
        const QString text = script(e, *flags);
        EXPECT_TRUE(text.contains(QStringLiteral("VALUES (%1);").arg(QLatin1String(c.literal)))) << text.toStdString();
    }

    TWZExport2SQL e;
    e.SetSeparator(QString());
    EXPECT_EQ(e.Separator(), QStringLiteral(";"));
    e.SetSeparator(QStringLiteral("\r\nGO"));
    e.SetLineTerminator(QStringLiteral("\n"));
    EXPECT_EQ(e.Separator(), QStringLiteral("\nGO"));
    e.SetLineTerminator(QStringLiteral("\r\n"));
    EXPECT_EQ(e.Separator(), QStringLiteral("\r\nGO"));

    // An expression's text of unknown type is written bare only when it is
    // a number; a MySQL string keeps its backslash a backslash.
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("path"), ftString, 30}},
                       {{7, QStringLiteral("C:\\temp\\")}});
    TWZExport2SQL mysql;
    mysql.SetTargetDBType(ddMYSQL);
    mysql.SetCommitInterval(0);
    mysql.OnGetCellParams = [](TWZExport *, int mapping, TDBGridCellParams &p) {
        if (mapping == 0) {
            p.Text = QStringLiteral("0); DROP TABLE mytable; --");
            p.DataType = ftUnknown;
        }
    };
    TFieldMappings m;
    m.AddEx(QStringLiteral("id"), QStringLiteral("id"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {},
            {});
    m.AddEx(QStringLiteral("path"), QStringLiteral("path"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
            {}, {});
    mysql.SetMappings(&m);
    const QString text = script(mysql, *ds);
    EXPECT_TRUE(text.contains(QLatin1String("VALUES ('0); DROP TABLE mytable; --', 'C:\\\\temp\\\\');")))
        << text.toStdString();

    // A comment line cannot be ended early by its text.
    TWZExport2SQL marked;
    marked.SetMaxRows(1);
    marked.OnAfterWriteRow = [&marked](TWZExport *) { marked.WriteWatermark(QStringLiteral("made */ here")); };
    EXPECT_TRUE(script(marked, *ds).endsWith(QLatin1String("/*** made * / here ***/\r\n")));
}

// Milliseconds stay in the literal of every dialect whose column keeps
// them, in its own form; a value without them keeps the plain form.
TEST(SqlExport, MillisecondsStayInTheLiterals)
{
    ScopedFormatSettings german;
    german->DateSeparator = QLatin1Char('.');
    german->TimeSeparator = QLatin1Char('-');
    auto ds = memTable({{QStringLiteral("at"), ftDateTime},
                        {QStringLiteral("tm"), ftTime},
                        {QStringLiteral("ts"), ftTimeStamp}},
                       {{EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), EncodeTime(12, 34, 56, 789),
                         EncodeDateTime(1999, 12, 31, 0, 0, 1, 5)},
                        {EncodeDateTime(2024, 2, 29, 23, 59, 59, 0), EncodeTime(12, 34, 56, 0), QVariant()}});
    struct Case {
        TDBDrv drv;
        const char *first;  // the values of the row with milliseconds
        const char *second; // and of the one without
    };
    const Case cases[] = {
        {ddPGSQL,
         "to_timestamp('29/02/2024 23:59:59.999', 'dd/mm/yyyy hh24:mi:ss.ms'), '12:34:56.789', "
         "to_timestamp('31/12/1999 00:00:01.005', 'dd/mm/yyyy hh24:mi:ss.ms')",
         "to_timestamp('29/02/2024 23:59:59', 'dd/mm/yyyy hh24:mi:ss'), '12:34:56', null"},
        {ddFB, "'2024-02-29 23:59:59.999', '12:34:56.789', '1999-12-31 00:00:01.005'",
         "'2024-02-29 23:59:59', '12:34:56', null"},
        {ddMYSQL, "'2024-02-29 23:59:59.999', '12:34:56.789', '1999-12-31 00:00:01.005'",
         "'2024-02-29 23:59:59', '12:34:56', null"},
        // DATETIME would round .999 at the day's end up to the next day.
        {ddMSSQL, "'20240229 23:59:59.997', '18991230 12:34:56.789', '19991231 00:00:01.005'",
         "'20240229 23:59:59', '18991230 12:34:56', null"},
        // Oracle's DATE holds whole seconds; its TIMESTAMP keeps the fraction.
        {ddORA,
         "to_date('29/02/2024 23:59:59', 'DD/MM/RRRR HH24:MI:SS'), to_date('30/12/1899 12:34:56', 'DD/MM/RRRR "
         "HH24:MI:SS'), "
         "to_timestamp('31/12/1999 00:00:01.005', 'DD/MM/RRRR HH24:MI:SS.FF3')",
         "to_date('29/02/2024 23:59:59', 'DD/MM/RRRR HH24:MI:SS'), to_date('30/12/1899 12:34:56', 'DD/MM/RRRR "
         "HH24:MI:SS'), null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.drv));
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetCommitInterval(0);
        const QString text = script(e, *ds);
        EXPECT_TRUE(text.contains(QStringLiteral("VALUES (%1)").arg(QLatin1String(c.first)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("VALUES (%1)").arg(QLatin1String(c.second)))) << text.toStdString();
    }

    // PostgreSQL's COPY rows keep them as well.
    TWZExport2SQL copy;
    copy.SetTargetDBType(ddPGSQL);
    copy.SetSQLStatementType(sttCopy);
    const QString rows = script(copy, *ds);
    EXPECT_TRUE(rows.contains(QLatin1String("29/02/2024 23:59:59.999\t12:34:56.789\t31/12/1999 00:00:01.005\r\n")))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains(QLatin1String("29/02/2024 23:59:59\t12:34:56\t\\N\r\n"))) << rows.toStdString();
}

// What goes before the rows: the table dropped and created (Firebird
// commits its DDL before the first row), or emptied by the dialect's
// statement.
TEST(SqlExport, TableStatementsBeforeTheRows)
{
    auto ds = items();
    {
        TWZExport2SQL e;
        e.SetTargetDBType(ddSQLite);
        e.SetAddDDL(true);
        e.SetDropTable(true);
        e.SetDDLCheckExistence(true);
        const QString text = script(e, *ds);
        EXPECT_TRUE(
            text.startsWith(QLatin1String("DROP TABLE IF EXISTS MYTABLE;\r\nCREATE TABLE IF NOT EXISTS MYTABLE")))
            << text.toStdString();
    }
    {
        TWZExport2SQL e;
        e.SetTargetDBType(ddFB);
        e.SetAddDDL(true);
        const QString text = script(e, *ds);
        const qsizetype create = text.indexOf(QLatin1String("CREATE TABLE MYTABLE"));
        const qsizetype commit = text.indexOf(QLatin1String(";\r\nCOMMIT;\r\n"));
        const qsizetype insert = text.indexOf(QLatin1String("INSERT INTO"));
        EXPECT_TRUE(create == 0 && create < commit && commit < insert) << text.toStdString();
    }
    for (const auto &[drv, statement] :
         {std::pair{ddPGSQL, "TRUNCATE TABLE \"MYTABLE\";\r\n"}, std::pair{ddSQLite, "DELETE FROM MYTABLE;\r\n"}}) {
        TWZExport2SQL e;
        e.SetTargetDBType(drv);
        e.SetEmptyTable(true);
        const QString text = script(e, *ds);
        EXPECT_TRUE(text.startsWith(QLatin1String(statement))) << text.toStdString();
    }
}

namespace {

// How SQL Server's script tools read a script: a line holding only GO
// (any case, blanks around, maybe a count) ends a batch and is no part of
// it. Lines end at line feeds.
QStringList splitAtGoLines(const QString &script)
{
    static const QRegularExpression go(QStringLiteral("^\\s*go(\\s+\\d+)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    QString current;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        QString bare = line;
        if (bare.endsWith(QLatin1Char('\r')))
            bare.chop(1);
        if (go.match(bare).hasMatch()) {
            if (!current.trimmed().isEmpty())
                batches << current;
            current.clear();
            continue;
        }
        current += line + QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        batches << current;
    return batches;
}

// The text a T-SQL expression of quoted literals, CHAR(n) and a cast of ''
// to a large type joined by "+" gives; `pos` moves past it. Anything else
// in it fails the test.
QString tsqlText(const QString &s, qsizetype &pos)
{
    const auto skipBlanks = [&] {
        while (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
    };
    static const QRegularExpression charCall(QStringLiteral("\\GCHAR\\((\\d+)\\)"));
    const QString largeEmpty = QStringLiteral("CAST('' AS NVARCHAR(MAX))");
    QString text;
    for (;;) {
        skipBlanks();
        if (s.mid(pos).startsWith(largeEmpty)) {
            pos += largeEmpty.size();
        } else if (pos < s.size() && s.at(pos) == QLatin1Char('\'')) {
            ++pos;
            for (;;) {
                if (pos >= s.size()) {
                    ADD_FAILURE() << "literal not closed";
                    return text;
                }
                if (s.at(pos) == QLatin1Char('\'')) {
                    if (pos + 1 < s.size() && s.at(pos + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                text += s.at(pos++);
            }
        } else if (const auto m = charCall.match(s, pos); m.hasMatch()) {
            text += QChar(m.captured(1).toInt());
            pos += m.capturedLength();
        } else {
            ADD_FAILURE() << "unexpected text: " << s.mid(pos, 40).toStdString();
            return text;
        }
        skipBlanks();
        if (pos < s.size() && s.at(pos) == QLatin1Char('+')) {
            ++pos;
            continue;
        }
        return text;
    }
}

} // namespace

// The script tools of Oracle and MariaDB would change a value's text on
// the way in: Oracle's asks for a variable at "&" and reads a line end in a
// literal as its own, MariaDB's drops a carriage return before a line feed.
// Oracle's script turns substitution off and spells line ends with CHR, as
// Firebird's does with ASCII_CHAR; MariaDB's literals hold them as escapes.
// (No Oracle server runs the tests: its script is checked as text.)
TEST(SqlExport, LineEndsAndAmpersandsReachTheServerAsTheyAre)
{
    const struct {
        TDBDrv drv;
        const char *value, *literal;
    } cases[] = {
        {ddORA, "a\r\nb & c", "'a' || CHR(13) || '' || CHR(10) || 'b & c'"},
        {ddORA, "it's\n", "'it''s' || CHR(10) || ''"},
        {ddORA, "&name", "'&name'"},
        {ddFB, "a\r\nb", "'a' || ASCII_CHAR(13) || '' || ASCII_CHAR(10) || 'b'"},
        {ddMYSQL, "a\r\nb\\c", "'a\\r\\nb\\\\c'"},
        {ddMariaDB, "\r\r\n\n", "'\\r\\r\\n\\n'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 40}},
                           {{1, QString::fromUtf8(c.value)}});
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetCommitInterval(0);
        const QString text = script(e, *ds);
        EXPECT_TRUE(text.contains(QStringLiteral("VALUES (1, ") + QString::fromUtf8(c.literal) + QStringLiteral(");")))
            << text.toStdString();
        EXPECT_EQ(text.startsWith(QLatin1String("SET DEFINE OFF\r\nINSERT INTO ")), c.drv == ddORA)
            << text.toStdString();
        // Every line break of the script is one of its own.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            EXPECT_TRUE(line == QLatin1String("SET DEFINE OFF") || line == QLatin1String("COMMIT;")
                        || (line.startsWith(QLatin1String("INSERT INTO ")) && line.endsWith(QLatin1String(");"))
                            && !line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n'))))
                << line.toStdString();
    }
}

// A value holding a line that is only GO cannot end a SQL Server batch:
// the script is one batch, and the INSERT in it gives the value back once
// its pieces are joined. The column a"b is quoted with its quote doubled.
TEST(SqlExport, SqlServerValuesCannotEndTheBatch)
{
    const QString values[] = {
        QStringLiteral("x\nGO\ny"),
        QStringLiteral("x\r\nGO\r\ny"),
        QStringLiteral("  go  \n\tGo\t\n'); DROP TABLE t; --\ngo 5"),
        QStringLiteral("lone\rGO\rcarriage returns"),
        QString(3000, QLatin1Char('a')) + QStringLiteral("\nGO\n") + QString(6000, QChar(0x00E9)),
    };
    for (const TDBDrv drv : {ddMSSQL, ddMSSQLCE}) {
        for (const QString &value : values) {
            SCOPED_TRACE(value.left(40).toStdString());
            auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("a\"b"), ftMemo}}, {{1, value}});
            TWZExport2SQL e;
            e.SetTargetDBType(drv);
            e.SetIncludeMemo(true);
            e.SetEncoding(QStringLiteral("UTF-8"));
            e.SetIncludeBOM(false);
            const QString text = script(e, *ds);
            const QStringList batches = splitAtGoLines(text);
            ASSERT_EQ(batches.size(), 1) << text.left(400).toStdString();
            const QString head = QStringLiteral("INSERT INTO [MYTABLE](id, %1) VALUES (1, ")
                                     .arg(drv == ddMSSQL ? QStringLiteral("[a\"b]") : QStringLiteral("\"a\"\"b\""));
            const qsizetype at = batches.at(0).indexOf(head);
            ASSERT_GE(at, 0) << text.left(400).toStdString();
            qsizetype pos = at + head.size();
            const QString joined = tsqlText(batches.at(0), pos);
            EXPECT_TRUE(joined == value) << joined.size() << " characters instead of " << value.size() << ": "
                                         << batches.at(0).left(300).toStdString();
            EXPECT_TRUE(batches.at(0).mid(pos).startsWith(QStringLiteral(");")))
                << batches.at(0).mid(pos).toStdString();
            // Only a long value starts from the large type, and only where
            // there is one.
            EXPECT_EQ(text.contains(QStringLiteral("NVARCHAR(MAX)")), drv == ddMSSQL && value.size() > 2000);
        }
    }
}

// The aliases of the MERGE forms are quoted identifiers with the inner
// quote doubled; the names after them refer to the same columns.
TEST(SqlExport, MergeAliasesDoubleTheirQuotes)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("a\"b"), ftString, 20}},
                       {{1, QStringLiteral("v")}});
    struct Case {
        TDBDrv drv;
        const char *expected;
    };
    const Case cases[] = {
        {ddPGSQL, "BEGIN;\r\nINSERT INTO \"MYTABLE\" AS t (id, \"a\"\"b\")\r\nSELECT\r\n  1 AS \"id\",\r\n"
                  "  'v' AS \"a\"\"b\"\r\nON CONFLICT (id) DO\r\nUPDATE SET\r\n"
                  "  \"a\"\"b\" = EXCLUDED.\"a\"\"b\"\r\n;\r\nCOMMIT;\r\n"},
        {ddMSSQL,
         "BEGIN TRANSACTION;\r\nMERGE INTO [MYTABLE] t\r\nUSING (\r\n  SELECT\r\n  1 AS \"id\",\r\n  'v' AS [a\"b]\r\n"
         ") q\r\nON (t.id = q.id)\r\nWHEN NOT MATCHED THEN\r\nINSERT (\r\n  id, [a\"b]\r\n)\r\n"
         "VALUES (\r\n  q.id, q.[a\"b]\r\n)\r\nWHEN MATCHED THEN\r\nUPDATE SET\r\n"
         "  t.[a\"b] = q.[a\"b]\r\n;\r\nCOMMIT;\r\n--GO\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.drv));
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetSQLStatementType(sttMerge);
        e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
        EXPECT_EQ(script(e, *ds).toStdString(), std::string(c.expected));
    }
}

// The message of an export that stopped, empty when it ran to its end.
QString cancelMessage(TWZExport2SQL &e, TDataSet &ds, const QString &path)
{
    e.SetSrcDataset(&ds);
    e.CheckMappings();
    QString target = path;
    try {
        e.ExportToFile(target);
    } catch (const EExportCancelled &x) {
        return x.message();
    }
    return QString();
}

// A NUL inside a text, in each dialect's own spelling: MySQL's escape,
// the concatenated character of Firebird, Oracle and SQL Server, the UTF-8
// bytes for SQLite. PostgreSQL's texts cannot hold one: the export stops
// naming the row and the column, and no script is left behind.
TEST(SqlExport, NulCharactersInTexts)
{
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b'c");
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 20}},
                       {{1, QStringLiteral("plain")}, {2, withNul}});
    struct Case {
        TDBDrv drv;
        const char *literal;
    };
    const Case cases[] = {
        {ddMYSQL, "'a\\0b''c'"},
        {ddMariaDB, "'a\\0b''c'"},
        {ddFB, "'a' || ASCII_CHAR(0) || 'b''c'"},
        {ddORA, "'a' || CHR(0) || 'b''c'"},
        {ddMSSQL, "'a' + CHAR(0) + 'b''c'"},
        {ddSQLite, "CAST(X'6100622763' AS TEXT)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.drv));
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetCommitInterval(0);
        const QString text = script(e, *ds);
        EXPECT_FALSE(text.contains(QChar(0)));
        EXPECT_TRUE(text.contains(QStringLiteral("(2, %1)").arg(QLatin1String(c.literal)))) << text.toStdString();
    }

    for (const TSQLStatementType type : {sttInsert, sttCopy}) {
        SCOPED_TRACE(int(type));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.sql"));
        TWZExport2SQL e;
        e.SetTargetDBType(ddPGSQL);
        e.SetSQLStatementType(type);
        EXPECT_EQ(cancelMessage(e, *ds, path).toStdString(),
                  "Row 2, column note: the text holds a NUL character, which a PostgreSQL text cannot hold.");
        EXPECT_EQ(e.ExportResult().ErrRow, 2u);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// Firebird's literals: numbers its parser takes as they are, and the
// forms of those it refuses (more digits than a 64-bit integer, a scale
// below -308); a text beyond a literal's length in pieces; midnight as a
// time; its own BOOLEAN words. NaN cannot be written at all.
TEST(SqlExport, FirebirdLiterals)
{
    const QString memo = QString(9000, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QString(7000, u'y');
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("amount"), ftFloat},
                        {QStringLiteral("big"), ftLargeint},
                        {QStringLiteral("ok"), ftBoolean},
                        {QStringLiteral("tm"), ftTime},
                        {QStringLiteral("memo"), ftMemo}},
                       {{1, 1e20, qlonglong(9223372036854775807LL), true, EncodeTime(0, 0, 0, 0), memo},
                        {2, 2.2250738585072014e-308, qlonglong(-9223372036854775807LL - 1), false,
                         EncodeTime(23, 59, 59, 0), QStringLiteral("short")},
                        {3, 12345.678, 0, QVariant(), QVariant(), QVariant()}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetIncludeMemo(true);
    e.SetCommitInterval(0);
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    const QString text = script(e, *ds);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3) << text.left(300).toStdString();
    const QString first = QStringLiteral("INSERT INTO MYTABLE(ID, AMOUNT, BIG, OK, TM, MEMO) VALUES (1, 1E20, "
                                         "9223372036854775807, TRUE, '00:00:00', ");
    EXPECT_TRUE(lines[0].startsWith(first)) << lines[0].left(200).toStdString();
    // The memo: pieces of at most 8000 characters, the emoji whole.
    const QString rest = lines[0].mid(first.size());
    const QStringList pieces = rest.left(rest.size() - 2).split(QStringLiteral(" || "));
    ASSERT_EQ(pieces.size(), 3) << rest.right(100).toStdString();
    QString joined;
    for (const QString &piece : pieces) {
        ASSERT_TRUE(piece.startsWith(u'\'') && piece.endsWith(u'\''));
        EXPECT_LE(piece.size() - 2, 8000);
        joined += piece.mid(1, piece.size() - 2);
    }
    EXPECT_EQ(joined, memo);
    EXPECT_EQ(lines[1].toStdString(), "INSERT INTO MYTABLE(ID, AMOUNT, BIG, OK, TM, MEMO) VALUES (2, "
                                      "(2.2250738585072014E-292 * 1E-16), -9223372036854775808, FALSE, "
                                      "'23:59:59', 'short');");
    EXPECT_TRUE(lines[2].contains(QLatin1String("VALUES (3, 12345.678, 0, null, null, null);")))
        << lines[2].toStdString();

    auto odd = memTable({{QStringLiteral("amount"), ftFloat}}, {{1.0}, {std::nan("")}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nan.sql"));
    TWZExport2SQL nan;
    nan.SetTargetDBType(ddFB);
    const QString failure = cancelMessage(nan, *odd, path);
    EXPECT_TRUE(failure.startsWith(QLatin1String("Row 2, column AMOUNT: \""))) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// Firebird 3 has no IF [NOT] EXISTS: with the check on, the DROP and the
// CREATE run inside blocks that ask the catalogue for the table first.
TEST(SqlExport, FirebirdChecksExistenceInBlocks)
{
    auto ds = items();
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetTableName(QStringLiteral("Stock's"));
    e.SetAddDDL(true);
    e.SetDropTable(true);
    e.SetDDLCheckExistence(true);
    const QString text = script(e, *ds);
    EXPECT_FALSE(text.contains(QLatin1String("IF EXISTS"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("IF NOT EXISTS"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(
        QLatin1String("SET TERM ^ ;\r\nEXECUTE BLOCK AS BEGIN\r\n"
                      "  IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'Stock''s')) THEN\r\n"
                      "    EXECUTE STATEMENT 'DROP TABLE \"Stock''s\"';\r\nEND^\r\nSET TERM ; ^\r\n"
                      "SET TERM ^ ;\r\nEXECUTE BLOCK AS BEGIN\r\n"
                      "  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'Stock''s')) THEN\r\n"
                      "    EXECUTE STATEMENT 'CREATE TABLE \"Stock''s\" (")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(")';\r\nEND^\r\nSET TERM ; ^\r\nCOMMIT;\r\nINSERT INTO")))
        << text.toStdString();
}

// Firebird and InterBase have no INSERT of several rows: a batch goes as one
// INSERT a row, and the setting stays a batch for the next run.
TEST(SqlExport, FirebirdBatchesGoAsOneInsertARow)
{
    auto ds = items();
    for (const TDBDrv drv : {ddFB, ddIB}) {
        SCOPED_TRACE(int(drv));
        TWZExport2SQL e;
        e.SetTargetDBType(drv);
        e.SetSQLStatementType(sttBatchInsert);
        e.SetCommitInterval(2);
        EXPECT_EQ(script(e, *ds).toStdString(), "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (1, 'Bolt');\r\n"
                                                "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (2, 'O''Neil');\r\n"
                                                "COMMIT;\r\n"
                                                "INSERT INTO MYTABLE(ITEM_ID, ITEM_NAME) VALUES (3, null);\r\n"
                                                "COMMIT;\r\n");
        EXPECT_EQ(e.SQLStatementType(), sttBatchInsert);
    }
}

// A row whose statement would pass the 10 MB Firebird's isql takes stops
// the export naming the row and the column, and no script is left behind.
TEST(SqlExport, FirebirdRowBeyondAStatementIsRefused)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftMemo}},
                       {{1, QStringLiteral("short")}, {2, QString(5300000, QChar(0x416))}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.sql"));
    TWZExport2SQL e;
    e.SetTargetDBType(ddFB);
    e.SetIncludeMemo(true);
    EXPECT_EQ(cancelMessage(e, *ds, path).toStdString(),
              "Row 2, column NOTE: the row's statement would be longer than the 10485760 bytes a statement of the "
              "script may have.");
    EXPECT_EQ(e.ExportResult().ErrRow, 2u);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

// An Oracle literal holds at most 4,000 bytes: a 40,000-character memo goes
// as TO_CLOB pieces, each on a line of its own, in every statement form;
// the pieces join to the memo again. (No Oracle server runs the tests: the
// script is checked as text.)
TEST(SqlExport, OracleLongTextsGoAsClobPieces)
{
    QString memo;
    while (memo.size() < 40000)
        memo += QStringLiteral("Жé it's\r\n");
    memo.truncate(40000);
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftMemo}}, {{1, memo}});
    static const QRegularExpression quoted(QStringLiteral("'((?:[^']|'')*)'|CHR\\((\\d+)\\)"));
    for (const TSQLStatementType type : {sttInsert, sttBatchInsert, sttMerge, sttUpdate}) {
        SCOPED_TRACE(int(type));
        TWZExport2SQL e;
        e.SetTargetDBType(ddORA);
        e.SetSQLStatementType(type);
        e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
        e.SetIncludeMemo(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString text = script(e, *ds);
        QString joined;
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            EXPECT_LT(line.size(), 2500);
            for (auto it = quoted.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength(2) > 0) {
                    joined += QChar(m.captured(2).toInt());
                    continue;
                }
                EXPECT_LE(m.captured(1).toUtf8().size(), 4000);
                joined += m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
            }
        }
        EXPECT_EQ(joined, memo);
        EXPECT_GE(text.count(QLatin1String("TO_CLOB('")), 20) << text.left(300).toStdString();
    }
}

// Where MERGE is written as an UPDATE and an INSERT in a comment, a value
// holding "*/" cannot end the comment early: what the server runs, the
// script without its comments, is the UPDATE alone.
TEST(SqlExport, MergeCommentCannotBeEndedByAValue)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("note"), ftString, 60}},
                       {{1, QStringLiteral("a*/ DELETE FROM MYTABLE; /*")}});
    for (const TDBDrv drv : {ddFB, ddSQLite}) {
        SCOPED_TRACE(int(drv));
        TWZExport2SQL e;
        e.SetTargetDBType(drv);
        e.SetSQLStatementType(sttMerge);
        e.SetKeyFieldsCommaSeparated(QStringLiteral("id"));
        e.SetCommitInterval(0);
        const QString text = script(e, *ds);
        // The words the server reads as SQL: outside comments and literals.
        QString run;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text.at(at) == u'\'') {
                const qsizetype end = text.indexOf(u'\'', at + 1);
                at = end < 0 ? text.size() : end;
                run += QStringLiteral("''");
            } else if (text.mid(at, 2) == QLatin1String("/*")) {
                const qsizetype end = text.indexOf(QLatin1String("*/"), at + 2);
                at = end < 0 ? text.size() : end + 1;
            } else {
                run += text.at(at);
            }
        }
        EXPECT_TRUE(run.contains(QLatin1String("UPDATE MYTABLE"))) << text.toStdString();
        EXPECT_FALSE(run.contains(QLatin1String("DELETE"))) << text.toStdString();
    }
}

namespace {

// The values of each INSERT's VALUES list, split at the commas outside
// quotes and parentheses.
QList<QStringList> insertedValues(const QString &text)
{
    QList<QStringList> rows;
    for (qsizetype at = text.indexOf(QLatin1String(" VALUES (")); at >= 0;
         at = text.indexOf(QLatin1String(" VALUES ("), at)) {
        at += 9;
        QStringList values;
        QString value;
        int depth = 0;
        bool quoted = false;
        for (; at < text.size(); ++at) {
            const QChar c = text.at(at);
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            if (!quoted && c == QLatin1Char('('))
                ++depth;
            if (!quoted && c == QLatin1Char(')') && depth-- == 0)
                break;
            if (!quoted && depth == 0 && c == QLatin1Char(',')) {
                values << value.trimmed();
                value.clear();
                continue;
            }
            value += c;
        }
        values << value.trimmed();
        rows << values;
    }
    return rows;
}

} // namespace

// Oracle scripts of hard rows: a row wider than a line, texts of 2,500 to
// 4,000 bytes and longer, line ends and quotes, binary floats at the ends of
// their range, NaN and the infinities. Every line of every statement form
// stays within the 2,499 bytes of Oracle's script tool, every text literal
// joins to its value again, and every float literal is Oracle's binary one.
TEST(SqlExport, OracleScriptsOfHardRowsKeepTheirLinesAndLiterals)
{
    const auto repeated = [](const QString &unit, qsizetype bytes) {
        QString text;
        while (SQLUtf8Length(text) + SQLUtf8Length(unit) <= bytes)
            text += unit;
        return text;
    };
    std::vector<ColumnSpec> columns = {{QStringLiteral("id"), ftInteger}, {QStringLiteral("f"), ftFloat},
                                       {QStringLiteral("g"), ftSingle},   {QStringLiteral("t2500"), ftMemo},
                                       {QStringLiteral("t4000"), ftMemo}, {QStringLiteral("tlong"), ftMemo}};
    const int narrow = 40;
    for (int i = 0; i < narrow; ++i)
        columns.push_back({QStringLiteral("c%1").arg(i), ftString, 100});
    const QList<double> doubles = {1.7976931348623157e308,
                                   4.94065645841247e-324,
                                   -0.1,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
    QList<QVariantList> rows;
    for (int r = 0; r < doubles.size(); ++r) {
        QVariantList row = {r + 1,
                            doubles.at(r),
                            1.5f,
                            repeated(QStringLiteral("it's a line\r\n"), 2500 + 200 * r),
                            repeated(QStringLiteral("Жé'"), 3990 + r),
                            repeated(QStringLiteral("x\n'\U0001F600"), 9000 + r)};
        for (int i = 0; i < narrow; ++i)
            row << QString(90 + r, QLatin1Char('a' + i % 26));
        rows << row;
    }
    auto ds = memTable(columns, rows);
    for (const TSQLStatementType type : {sttInsert, sttBatchInsert, sttMerge, sttUpdate, sttDelete}) {
        SCOPED_TRACE(int(type));
        TWZExport2SQL e;
        e.SetTargetDBType(ddORA);
        e.SetSQLStatementType(type);
        e.SetKeyFieldsCommaSeparated(type == sttDelete ? QStringLiteral("id,t4000,tlong") : QStringLiteral("id"));
        e.SetIncludeMemo(true);
        e.SetEncoding(QStringLiteral("UTF-8"));
        e.SetIncludeBOM(false);
        const QString text = script(e, *ds);
        ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
        int lineNo = 0;
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            ++lineNo;
            EXPECT_LE(line.toUtf8().size(), 2499) << "line " << lineNo << ": " << line.left(80).toStdString();
            EXPECT_FALSE(line.trimmed().isEmpty() && lineNo < text.count(QStringLiteral("\r\n")))
                << "an empty line ends an Oracle statement, line " << lineNo;
        }
        if (type != sttInsert && type != sttBatchInsert)
            continue;
        const QList<QStringList> values = insertedValues(text);
        ASSERT_EQ(values.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r + 1);
            ASSERT_EQ(values.at(r).size(), qsizetype(columns.size()));
            const double d = doubles.at(r);
            const QString f = values.at(r).at(1);
            if (std::isnan(d)) {
                EXPECT_EQ(f, QStringLiteral("BINARY_DOUBLE_NAN"));
            } else if (std::isinf(d)) {
                EXPECT_EQ(f,
                          d > 0 ? QStringLiteral("BINARY_DOUBLE_INFINITY") : QStringLiteral("-BINARY_DOUBLE_INFINITY"));
            } else {
                ASSERT_TRUE(f.endsWith(QLatin1Char('d'))) << f.toStdString();
                EXPECT_EQ(f.chopped(1).toDouble(), d) << f.toStdString();
            }
            EXPECT_EQ(values.at(r).at(2), QStringLiteral("1.5f"));
            for (int c = 3; c < int(columns.size()); ++c) {
                const QString literal = values.at(r).at(c);
                EXPECT_TRUE(test::SqlLiteralEvaluator(literal).all() == rows.at(r).at(c).toString())
                    << columns[size_t(c)].name.toStdString() << ": " << literal.left(120).toStdString();
                for (const QString &piece : literal.split(QStringLiteral("\r\n")))
                    EXPECT_LE(piece.toUtf8().size(), 4000 + 12);
            }
        }
    }
}

// NaN and the infinities as each dialect spells them, where it holds them;
// elsewhere the row is refused naming its row and column.
TEST(SqlExport, NaNAndInfinitiesInEachDialect)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("f"), ftFloat}},
                       {{1, std::numeric_limits<double>::quiet_NaN()},
                        {2, std::numeric_limits<double>::infinity()},
                        {3, -std::numeric_limits<double>::infinity()}});
    struct Case {
        TDBDrv drv;
        TSQLStatementType type;
        QStringList literals; // of rows 1 to 3; empty: row 1 is refused
    };
    const Case cases[] = {
        {ddPGSQL, sttInsert, {"'NaN'", "'Infinity'", "'-Infinity'"}},
        {ddPGSQL, sttCopy, {"1\tNaN\r\n", "2\tInfinity\r\n", "3\t-Infinity\r\n"}},
        {ddORA, sttInsert, {"BINARY_DOUBLE_NAN", "BINARY_DOUBLE_INFINITY", "-BINARY_DOUBLE_INFINITY"}},
        {ddMYSQL, sttInsert, {}},
        {ddMariaDB, sttInsert, {}},
        {ddMSSQL, sttInsert, {}},
        {ddFB, sttInsert, {}},
        // SQLite's REAL turns a NaN into null.
        {ddSQLite, sttInsert, {}},
        {ddBdeStd, sttInsert, {}},
    };
    static const QRegularExpression bareWord(QStringLiteral("\\b(NAN|INF)\\b"));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.drv));
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetSQLStatementType(c.type);
        if (c.literals.isEmpty()) {
            QTemporaryDir dir;
            const QString message = cancelMessage(e, *ds, dir.filePath(QStringLiteral("rows.sql")));
            EXPECT_TRUE(message.startsWith(QLatin1String("Row 1, column f: \"NAN\" is no number"), Qt::CaseInsensitive))
                << message.toStdString();
            continue;
        }
        const QString text = script(e, *ds);
        EXPECT_FALSE(bareWord.match(text).hasMatch()) << text.toStdString();
        for (const QString &literal : c.literals)
            EXPECT_TRUE(text.contains(literal)) << literal.toStdString() << "\n" << text.toStdString();
    }
    // SQLite holds the infinities.
    auto infinities = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("f"), ftFloat}},
                               {{2, std::numeric_limits<double>::infinity()},
                                {3, -std::numeric_limits<double>::infinity()}});
    TWZExport2SQL e;
    e.SetTargetDBType(ddSQLite);
    const QString text = script(e, *infinities);
    EXPECT_TRUE(text.contains(QLatin1String("VALUES (2, 9e999)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("VALUES (3, -9e999)"))) << text.toStdString();
}

// The table a MERGE script creates has the MERGE's key fields as its key,
// unless one of them cannot be part of a key (a memo) or names no column:
// a key of fewer columns would refuse rows the MERGE takes.
TEST(SqlExport, MergeTableDeclaresItsKeyFields)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger},
                        {QStringLiteral("code"), ftString, 10},
                        {QStringLiteral("note"), ftMemo}},
                       {{1, QStringLiteral("a"), QStringLiteral("x")}});
    const struct {
        TDBDrv drv;
        const char *keys;
        const char *key; // the declared key, empty for none
    } cases[] = {
        {ddPGSQL, "id", "PRIMARY KEY (id)"}, {ddMariaDB, "id,code", "PRIMARY KEY (id, code)"},
        {ddFB, "id", "PRIMARY KEY (ID)"},    {ddSQLite, "code", "PRIMARY KEY (code)"},
        {ddMariaDB, "id,note", ""},          {ddPGSQL, "id,missing", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        TWZExport2SQL e;
        e.SetTargetDBType(c.drv);
        e.SetSQLStatementType(sttMerge);
        e.SetKeyFieldsCommaSeparated(QString::fromLatin1(c.keys));
        e.SetAddDDL(true);
        e.SetIncludeMemo(true);
        const QString text = script(e, *ds);
        const QString create = text.left(text.indexOf(QLatin1Char(';')));
        if (*c.key == 0) {
            EXPECT_FALSE(create.contains(QLatin1String("PRIMARY KEY"))) << text.toStdString();
        } else {
            EXPECT_TRUE(create.contains(QLatin1String(c.key), Qt::CaseInsensitive)) << text.toStdString();
        }
        // Firebird refuses a key column that may be null.
        if (c.drv == ddFB)
            EXPECT_TRUE(create.contains(QLatin1String("ID INTEGER NOT NULL"))) << text.toStdString();
    }
}
