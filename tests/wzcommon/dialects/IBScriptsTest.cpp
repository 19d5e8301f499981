// InterBase and Firebird index and constraint statements and object
// scripts on recorded catalogue rows: both units give the same texts.

#include "wzcommon/dialects/wzIBFamilyScripts.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_IB.h"

#include "platform/rtl/StringList.h"
#include "tests/wzcommon/dialects/RecordedQuery.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

using ConstraintDDL = QString (*)(TDataSet *, const QString &, const QString &, const QString &, const QString &, bool,
                                  bool, bool, bool, bool, bool, TDBConstraintAttrs &);
using IndexDDL = QString (*)(TDataSet *, const QString &, const QString &, const QString &, const QString &,
                             const QString &, int, bool, bool, TDBIndexAttrs &, bool, const TDBConstraintAttrs &);
using ObjectDDL = QString (*)(const QString &, const QString &, const QString &, TDataSet *,
                              const TDBObjectScriptOptions *, TStrings *, const QString &);

// The entry points of one dialect unit behind common signatures. A test body calls through these
// pointers and compares with a single expected text, so a change to the wording in one unit alone
// fails for that unit.
struct Unit {
    const char *name;
    TDBDrv drv;
    ConstraintDDL constraints;
    IndexDDL indexes;
    ObjectDDL script;
};

// The driver has to match the functions beside it, since it sets up the recorded query they run
// on. The name ends up in the test name, so it must be unique and consist of letters, digits or
// underscores.
const Unit kUnits[] = {{"InterBase", ddIB, IBGetConstraintDDL, IBGetIndexDDL, IBGetDBObjectDDL},
                       {"Firebird", ddFB, FBGetConstraintDDL, FBGetIndexDDL, FBGetDBObjectDDL}};

class IBScripts : public testing::TestWithParam<Unit> {};

// T with primary key PK_T on ID, the server-named unique INTEG_5 on CODE and
// FK_T_U on U_ID referencing U (ID), CASCADE on delete.
struct KeyServer : RecordedQuery {
    // Each answer is chosen by the quoted constraint type in the statement, so one server can
    // serve the primary, unique, foreign and check queries in whatever order they are sent.
    explicit KeyServer(TDBDrv drv) : RecordedQuery(drv)
    {
        const QStringList keyColumns = {QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("TABLE_NAME"),
                                        QStringLiteral("RDB$FIELD_POSITION"), QStringLiteral("COLUMN_NAME")};
        cat.answer(QStringLiteral("'PRIMARY KEY'"), keyColumns, QStringLiteral("PK_T\tT\t0\tID\n"));
        cat.answer(QStringLiteral("'UNIQUE'"), keyColumns, QStringLiteral("INTEG_5\tT\t0\tCODE\n"));
        // Unlike the other keys, a foreign key row carries the referenced table, both rules and
        // the column pair. Position is the sixth column, which the ordering checked below relies
        // on.
        cat.answer(QStringLiteral("'FOREIGN KEY'"),
                   {QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("REFERENCED_TABLE_NAME"), QStringLiteral("DELETE_RULE"),
                    QStringLiteral("UPDATE_RULE"), QStringLiteral("RDB$FIELD_POSITION"), QStringLiteral("COLUMN_NAME"),
                    QStringLiteral("REFERENCED_COLUMN_NAME")},
                   QStringLiteral("FK_T_U\tT\tU\tCASCADE\tRESTRICT\t0\tU_ID\tID\n"));
        // Columns without rows: the check constraint query succeeds and finds nothing. Without
        // this answer the server would have no reply prepared for that query.
        cat.answer(QStringLiteral("RDB$CHECK_CONSTRAINTS"),
                   {QStringLiteral("RDB$CONSTRAINT_NAME"), QStringLiteral("TABLE_NAME"),
                    QStringLiteral("RDB$TRIGGER_SOURCE")});
    }
};

// Three forms of the same keys: separate ALTER TABLE statements, clauses to be placed inside
// CREATE TABLE, and statements for a copy under another table name.
TEST_P(IBScripts, ConstraintsOfTheTableAndOfACopy)
{
    const Unit &u = GetParam();
    KeyServer db(u.drv);
    TDBConstraintAttrs records;
    // INTEG_5 is a name the server made up, so the unique key is written without it and a new
    // server can choose its own. The RESTRICT update rule is not written out, while CASCADE on
    // delete is.
    EXPECT_EQ(s(u.constraints(&db.q, QStringLiteral("T"), QStringLiteral("T"), QString(), QString(), true, true, true,
                              true, false, true, records)),
              "ALTER TABLE T\r\n  ADD CONSTRAINT PK_T\r\n  PRIMARY KEY (ID);\r\n"
              "ALTER TABLE T\r\n  ADD CONSTRAINT FK_T_U\r\n  FOREIGN KEY (U_ID) REFERENCES U (ID) ON DELETE CASCADE;\r\n"
              "ALTER TABLE T\r\n  ADD UNIQUE (CODE);\r\n");
    ASSERT_EQ(records.size(), 3);
    // The records follow the order of the script: primary, foreign, unique. They keep what the
    // text leaves out, such as the RESTRICT rule and the name INTEG_5, and the expression has no
    // terminator.
    EXPECT_EQ(s(records[1].Expression), "FOREIGN KEY (U_ID) REFERENCES U (ID) ON DELETE CASCADE");
    EXPECT_EQ(s(records[1].FKRefTable), "U");
    EXPECT_EQ(s(records[1].FKModifyAction), "RESTRICT");
    EXPECT_EQ(s(records[2].ConstraintName), "INTEG_5");
    EXPECT_FALSE(db.q.Active());
    // The key's column pairs come in the key's own order.
    const auto foreign = db.cat.statementsWith(QStringLiteral("'FOREIGN KEY'"));
    ASSERT_EQ(foreign.size(), 1);
    // By number these are table name, constraint name and field position. Without the position
    // last, the columns of a key over several fields could be paired in the wrong order.
    EXPECT_TRUE(foreign[0].sql.endsWith(QLatin1String("ORDER BY 2, 1, 6"))) << s(foreign[0].sql);

    // The inline form separates the clauses with commas and puts none after the last, so it can
    // close a column list directly.
    EXPECT_EQ(s(u.constraints(&db.q, QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("  "), QString(), true,
                              true, true, true, true, false, records)),
              "  CONSTRAINT PK_T\r\n    PRIMARY KEY (ID),\r\n"
              "  CONSTRAINT FK_T_U\r\n    FOREIGN KEY (U_ID) REFERENCES U (ID) ON DELETE CASCADE,\r\n"
              "  UNIQUE (CODE)\r\n");
    // The target T2 differs from the source T, so the constraint name is dropped: PK_T already
    // belongs to T and could not be used again in the same database. The server offers the other
    // keys too, but only the primary one is requested. The given delimiter follows the semicolon,
    // hence ;^.
    EXPECT_EQ(s(u.constraints(&db.q, QStringLiteral("T"), QStringLiteral("T2"), QString(), QStringLiteral("^"), true,
                              false, false, false, false, false, records)),
              "ALTER TABLE T2\r\n  ADD PRIMARY KEY (ID);^\r\n");
}

struct IndexServer : RecordedQuery {
    explicit IndexServer(TDBDrv drv) : RecordedQuery(drv)
    {
        // The rows cover a primary and a foreign key index, a unique inactive index, a descending
        // one (index type 1) and one built on an expression.
        cat.answer(QStringLiteral("FROM RDB$INDICES i"),
                   {QStringLiteral("INDEX_POS"), QStringLiteral("INDEX_NAME"), QStringLiteral("UNIQUENESS"),
                    QStringLiteral("RDB$INDEX_INACTIVE"), QStringLiteral("RDB$INDEX_TYPE"),
                    QStringLiteral("EXPRESSION_SOURCE"), QStringLiteral("RDB$CONSTRAINT_TYPE")},
                   QStringLiteral("1\tRDB$PRIMARY1\t1\t0\t\\N\t\\N\tPRIMARY KEY\n"
                                  "2\tRDB$FOREIGN2\t0\t0\t\\N\t\\N\tFOREIGN KEY\n"
                                  "3\tIX_NAME\t1\t1\t\\N\t\\N\t\\N\n"
                                  "4\tIX_NAME2\t0\t0\t1\t\\N\t\\N\n"
                                  "5\tIX_UP\t0\t0\t\\N\t(UPPER(NAME))\t\\N\n"));
        // The answer depends only on the SQL fragment, not on the bound index name, so any index
        // whose segments are asked for has the columns LAST and FIRST.
        cat.answer(QStringLiteral("FROM RDB$INDEX_SEGMENTS"), {QStringLiteral("RDB$FIELD_NAME")},
                   QStringLiteral("LAST\nFIRST\n"));
    }
};

// The first block scripts the table's own indexes under their own names, the second a copy whose
// index names have to be built.
TEST_P(IBScripts, IndexesOfTheTableAndOfACopy)
{
    const Unit &u = GetParam();
    {
        IndexServer db(u.drv);
        TDBIndexAttrs records;
        // Both key indexes are passed over, since their constraints create them. CREATE INDEX
        // cannot express the inactive state, so IX_NAME needs a second statement to switch it off.
        EXPECT_EQ(s(u.indexes(&db.q, QStringLiteral("T"), QStringLiteral("T"), QString(), QStringLiteral(", "),
                              QString(), 2, true, false, records, true, TDBConstraintAttrs())),
                  "CREATE UNIQUE INDEX IX_NAME ON T (LAST, FIRST);\r\nALTER INDEX IX_NAME INACTIVE;\r\n"
                  "CREATE DESCENDING INDEX IX_NAME2 ON T (LAST, FIRST);\r\n"
                  "CREATE INDEX IX_UP ON T COMPUTED BY (UPPER(NAME));\r\n");
        ASSERT_EQ(records.size(), 3);
        EXPECT_EQ(s(records[0].ColNames), "LAST, FIRST");
        EXPECT_TRUE(records[1].Descending);
        EXPECT_EQ(s(records[2].Expression), "(UPPER(NAME))");
        // Segments are looked up by index name. IX_UP comes after IX_NAME2 but has an expression,
        // so no segment query is sent for it and IX_NAME2 remains the last value bound.
        EXPECT_EQ(db.cat.log().last().values, QVariantList({QStringLiteral("IX_NAME2")}));
    }
    {
        // Without skipping, the foreign key's index is an index like any;
        // a copy's names are made unique within 31 characters.
        IndexServer db(u.drv);
        TDBIndexAttrs records;
        // Names are built from IDX, the table and the columns. RDB$FOREIGN2 and IX_NAME2 share
        // their columns, so the second gets a 1 appended: IDX_T2_LAST_FIRST, then
        // IDX_T2_LAST_FIRST1. The expression index has no columns to add and stops at IDX_T2_.
        // Rows 1 and 3, the unique ones, give no statement with these arguments.
        EXPECT_EQ(s(u.indexes(&db.q, QStringLiteral("T"), QStringLiteral("T2"), QString(), QStringLiteral(", "),
                              QStringLiteral("^"), 3, false, false, records, false, TDBConstraintAttrs())),
                  "CREATE INDEX IDX_T2_LAST_FIRST ON T2 (LAST, FIRST);^\r\n"
                  "CREATE DESCENDING INDEX IDX_T2_LAST_FIRST1 ON T2 (LAST, FIRST);^\r\n"
                  "CREATE INDEX IDX_T2_ ON T2 COMPUTED BY (UPPER(NAME));^\r\n");
    }
}

// The table T of two columns, with its primary key; the view test answers
// no row.
struct TableServer : KeyServer {
    explicit TableServer(TDBDrv drv) : KeyServer(drv)
    {
        cat.answer(QStringLiteral("RDB$VIEW_RELATIONS"), {QStringLiteral("ONE")});
    }
};

// Passed to the script functions as ready column text, so the table scripts need no recorded
// column rows. It ends in a line break without a comma, as the column readers return it.
const QString kIBTableColumns = QStringLiteral("  ID INTEGER NOT NULL,\r\n  TITLE_TEXT VARCHAR(30)\r\n");

TEST_P(IBScripts, TableScripts)
{
    const Unit &u = GetParam();
    TDBObjectScriptOptions options;
    // Only these two sections are requested, so the foreign and unique keys the server also knows
    // must not show up in the script.
    options.CreateTable = options.PrimaryKey = true;
    {
        TableServer db(u.drv);
        // The object type is given in lower case here and in upper case below; both must be
        // recognised. The key follows the COMMIT because its ALTER TABLE needs the table to exist.
        EXPECT_EQ(s(u.script(QStringLiteral("table"), QStringLiteral("T"), QStringLiteral(";"), &db.q, &options,
                             nullptr, kIBTableColumns)),
                  "/* Create table */\r\nCREATE TABLE T (\r\n  ID INTEGER NOT NULL,\r\n  TITLE_TEXT VARCHAR(30)\r\n);\r\n"
                  "COMMIT;\r\n/* Create primary key */\r\nALTER TABLE T\r\n  ADD CONSTRAINT PK_T\r\n  PRIMARY KEY "
                  "(ID);\r\n");
    }
    {
        TableServer db(u.drv);
        TDBObjectScriptOptions inlineOptions = options;
        // The key moves into CREATE TABLE, so a comma has to be added after the last column and
        // the separate key section disappears. The DROP statement is written inside a comment,
        // delimiter included, so running the script does not execute it.
        inlineOptions.InlineConstraints = inlineOptions.IncludeDrop = inlineOptions.CommentOutDrop = true;
        EXPECT_EQ(s(u.script(QStringLiteral("TABLE"), QStringLiteral("T"), QStringLiteral("^"), &db.q, &inlineOptions,
                             nullptr, kIBTableColumns)),
                  "/* DROP TABLE T;^ */\r\n/* Create table */\r\nCREATE TABLE T (\r\n  ID INTEGER NOT NULL,\r\n  "
                  "TITLE_TEXT VARCHAR(30),\r\n  CONSTRAINT PK_T\r\n    PRIMARY KEY (ID)\r\n);^\r\nCOMMIT;^\r\n");
    }
    {
        // A failing section leaves its marker; the script goes on.
        TableServer db(u.drv);
        db.cat.fail(QStringLiteral("RDB$USER_PRIVILEGES"), QStringLiteral("no permission"));
        // CreateTable is not set on these options, so the output holds nothing but the grants
        // heading and the marker left by the failure.
        TDBObjectScriptOptions grants;
        grants.Grants = true;
        EXPECT_EQ(s(u.script(QStringLiteral("TABLE"), QStringLiteral("T"), QStringLiteral(";"), &db.q, &grants,
                             nullptr, kIBTableColumns)),
                  "/* Grant object privileges */\r\n/* Cannot extract DDL */\r\n");
    }
}

// Objects whose source is stored in the catalogue, followed by those rebuilt from a few values.
// Options may be null for these types.
TEST_P(IBScripts, CodeAndServerObjects)
{
    const Unit &u = GetParam();
    // One row per parameter, with the procedure's name and source repeated in each. Parameter type
    // 0 is an input and 1 an output; a null parameter name means that the procedure has none.
    const QStringList procedureColumns = {
        QStringLiteral("RDB$SYSTEM_FLAG"),    QStringLiteral("RDB$PROCEDURE_NAME"), QStringLiteral("RDB$PROCEDURE_SOURCE"),
        QStringLiteral("RDB$PARAMETER_NAME"), QStringLiteral("RDB$PARAMETER_TYPE"), QStringLiteral("FIELD_TYPE"),
        QStringLiteral("TYPE_NAME"),          QStringLiteral("CHARACT_LENGTH"),     QStringLiteral("FIELD_LENGTH"),
        QStringLiteral("FIELD_PRECISION"),    QStringLiteral("FIELD_SCALE"),        QStringLiteral("CHARACTER_SET"),
        QStringLiteral("FIELD_SUB_TYPE"),     QStringLiteral("SEGMENT_LENGTH")};
    const struct {
        // Lines inside a procedure are separated by a bare carriage return, and only the end has
        // the full pair. With no rows at all, that closing line break is all that remains.
        const char *rows, *expected;
    } procedures[] = {
        {"0\tP\tBEGIN END\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n", "CREATE PROCEDURE P AS\rBEGIN END\r\n"},
        {"0\tP\tBEGIN END\tR\t1\t8\tLONG\t\\N\t4\t0\t0\t\\N\t0\t\\N\n",
         "CREATE PROCEDURE P \rRETURNS (\r  R INTEGER\r)\rAS\rBEGIN END\r\n"},
        // The UTF8 parameter by its length in characters, not its 40 bytes.
        {"0\tP\tBEGIN END\tA\t0\t8\tLONG\t\\N\t4\t0\t0\t\\N\t0\t\\N\n"
         "0\tP\tBEGIN END\tR\t1\t37\tVARYING\t10\t40\t\\N\t0\tUTF8\t0\t\\N\n",
         "CREATE PROCEDURE P (\r  A INTEGER\r)\rRETURNS (\r  R VARCHAR(10) CHARACTER SET UTF8\r)\rAS\rBEGIN END\r\n"},
        {"", "\r\n"},
    };
    for (const auto &p : procedures) {
        // A new server for each case, because the same fragment is answered with different rows
        // every time.
        RecordedQuery db(u.drv);
        db.cat.answer(QStringLiteral("RDB$PROCEDURES p"), procedureColumns, QString::fromUtf8(p.rows));
        EXPECT_EQ(s(u.script(QStringLiteral("PROCEDURE"), QStringLiteral("P"), QStringLiteral(";"), &db.q, nullptr,
                             nullptr, QString())),
                  p.expected);
    }

    // For table triggers, adding 1 to the code gives the time in the lowest bit and then one event
    // per pair of bits: 1 insert, 2 update, 3 delete. So 17 becomes 18, binary 10010: before,
    // insert, update. 114 becomes 115, binary 1110011: after, insert, update, delete. 8192 lies
    // outside this scheme and names a database event.
    const struct {
        const char *type, *inactive, *expectedType;
    } triggers[] = {{"4", "1", "AFTER UPDATE"}, {"17", "0", "BEFORE INSERT OR UPDATE"}, {"114", "0",
                    "AFTER INSERT OR UPDATE OR DELETE"}, {"8192", "0", "ON CONNECT"}};
    for (const auto &t : triggers) {
        RecordedQuery db(u.drv);
        // A database trigger belongs to no table: its relation name is null and the FOR line must
        // be left out.
        const bool database = QByteArray(t.type).startsWith("8192");
        db.cat.answer(QStringLiteral("FROM RDB$TRIGGERS"),
                      {QStringLiteral("RDB$TRIGGER_NAME"), QStringLiteral("RDB$TRIGGER_TYPE"),
                       QStringLiteral("RDB$TRIGGER_INACTIVE"), QStringLiteral("RDB$RELATION_NAME"),
                       QStringLiteral("RDB$TRIGGER_SEQUENCE"), QStringLiteral("RDB$TRIGGER_SOURCE"),
                       QStringLiteral("RDB$SYSTEM_FLAG")},
                      QStringLiteral("TR\t%1\t%2\t%3\t0\tAS BEGIN END\t0\n")
                          .arg(QString::fromUtf8(t.type), QString::fromUtf8(t.inactive),
                               database ? QStringLiteral("\\N") : QStringLiteral("T")));
        TStringList attrs;
        const QString status = t.inactive[0] == '1' ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE");
        // The source is appended as stored, and neither the delimiter nor a line break follows it.
        EXPECT_EQ(s(u.script(QStringLiteral("TRIGGER"), QStringLiteral("TR"), QStringLiteral(";"), &db.q, nullptr,
                             &attrs, QString())),
                  s(QStringLiteral("CREATE TRIGGER TR\r") + (database ? QString() : QStringLiteral("FOR T\r")) + status
                    + u'\r' + QString::fromUtf8(t.expectedType) + QStringLiteral("\rPOSITION 0\rAS BEGIN END")));
        // The attribute list repeats the decoded status and type as words, not as the catalogue's
        // numbers, and its order is part of the check.
        EXPECT_EQ(s(attrs.Text()), s(QStringLiteral("STATUS=%1\r\nTRIGGER_TYPE=%2\r\nTRIGGER_SEQUENCE=0\r\nSYSTEM_FLAG=0\r\n")
                                         .arg(status, QString::fromUtf8(t.expectedType))));
    }

    {
        RecordedQuery db(u.drv);
        db.cat.answer(QStringLiteral("RDB$EXCEPTIONS"), {QStringLiteral("A_TEXT"), QStringLiteral("RDB$SYSTEM_FLAG")},
                      QStringLiteral("It's  \t0\n"));
        db.cat.answer(QStringLiteral("GEN_ID("), {QStringLiteral("A_TEXT"), QStringLiteral("RDB$SYSTEM_FLAG")},
                      QStringLiteral("42\t0\n"));
        TStringList attrs;
        // Trailing blanks of the stored message are trimmed and the quote is doubled for the SQL
        // literal. The attribute checked next holds the trimmed message with its single quote,
        // since it is not SQL.
        EXPECT_EQ(s(u.script(QStringLiteral("EXCEPTION"), QStringLiteral("E"), QStringLiteral(";"), &db.q, nullptr,
                             &attrs, QString())),
                  "CREATE EXCEPTION E 'It''s';\r\n");
        EXPECT_EQ(s(attrs.Text()), "MESSAGE=It's\r\nSYSTEM_FLAG=0\r\n");
        // Asking for a SEQUENCE gives the GENERATOR wording. The current value, 42 here, is
        // restored by a second statement because CREATE GENERATOR does not carry it.
        EXPECT_EQ(s(u.script(QStringLiteral("SEQUENCE"), QStringLiteral("G"), QStringLiteral(";"), &db.q, nullptr,
                             nullptr, QString())),
                  "CREATE GENERATOR G;\r\nSET GENERATOR G TO 42;\r\n");
        // For this type the result is an empty text, without even a line break.
        EXPECT_EQ(s(u.script(QStringLiteral("FUNCTION"), QStringLiteral("F"), QStringLiteral(";"), &db.q, nullptr,
                             nullptr, QString())),
                  "");
    }
    {
        // A view the catalogue does not know: only the tail of the statement.
        RecordedQuery db(u.drv);
        db.cat.answer(QStringLiteral("rdb$view_source"),
                      {QStringLiteral("A_SOURCE"), QStringLiteral("FIELD_POSITION"), QStringLiteral("FIELD_NAME")});
        EXPECT_EQ(s(u.script(QStringLiteral("VIEW"), QStringLiteral("V"), QStringLiteral(";"), &db.q, nullptr,
                             nullptr, QString())),
                  ")\r\nAS\r\n");
    }
}

// Runs every IBScripts test once per unit and uses the unit's name as the suffix, so a failure
// shows at once which dialect differs.
INSTANTIATE_TEST_SUITE_P(Units, IBScripts, testing::ValuesIn(kUnits),
                         [](const auto &info) { return std::string(info.param.name); });

// These helpers work on text alone and need no recorded server.
TEST(IBScriptTexts, IdentifiersAndPrivileges)
{
    const struct {
        // A T goes in front when the text starts with a digit, contains lower-case letters or is a
        // reserved word, and the result is in upper case. Characters not allowed in a name become
        // underscores without adding the T, as in ORDERS_A-B, while a dollar sign is kept.
        const char *text, *identifier;
    } cases[] = {{"1ABC", "T1ABC"}, {"Orders", "TORDERS"}, {"ORDERS_A-B", "ORDERS_A_B"}, {"SELECT", "TSELECT"},
                 {"PAY$ROLL", "PAY$ROLL"}};
    for (const auto &c : cases) {
        EXPECT_EQ(s(IBMakeIdentifier(QString::fromUtf8(c.text))), c.identifier) << c.text;
        EXPECT_EQ(s(FBMakeIdentifier(QString::fromUtf8(c.text))), c.identifier) << c.text;
    }
    const struct {
        // Letters are matched regardless of case, as i shows. An unknown letter or an empty text
        // gives an empty word, so a caller has to expect that.
        const char *letter, *word;
    } privileges[] = {{"R", "REFERENCES"}, {"i", "INSERT"}, {"U", "UPDATE"}, {"D", "DELETE"},
                      {"S", "SELECT"},     {"X", "EXECUTE"}, {"M", ""},      {"", ""}};
    for (const auto &p : privileges)
        EXPECT_EQ(s(IBPrivilegeText(QString::fromUtf8(p.letter))), p.word) << p.letter;
    // A trigger code that cannot be decoded comes back unchanged, so the number stays visible in
    // the output.
    EXPECT_EQ(s(ibfamily::TriggerTypeText(QStringLiteral("99999"))), "99999");
}

} // namespace
