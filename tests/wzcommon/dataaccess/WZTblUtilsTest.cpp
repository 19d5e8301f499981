/*
 * Checks the data access helpers with a small SQLite file, in-memory datasets and files in a
 * temporary directory, so no database server is needed. The tests range from pure functions, such
 * as date literals and status levels, to helpers that read or change a TSQLQuery or TSQLTable.
 * Where the result depends on the engine, a test calls SetDbEngine on the connection while the
 * driver stays SQLite, and the datasets on it then follow the new engine. Steps within a test
 * often build on the state that the earlier ones left in the same query, so their order matters.
 */
#include "wzcommon/dataaccess/WZTblUtils.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tabulix {
namespace {

// A SQLite file with one small table t(id, name) and ids 1..5.
class SQLiteFile {
public:
    // SQLite creates the file on opening. Each name is "n" plus the id, so a result of "n4" shows
    // that row 4 was read.
    SQLiteFile()
    {
        conn.SetDriverName(QStringLiteral("QSQLITE"));
        conn.DatabaseName = dir.filePath(QStringLiteral("t.sqlite"));
        conn.Open();
        conn.ExecSQL(QStringLiteral("create table t (id integer primary key, name varchar(20))"));
        for (int i = 1; i <= 5; ++i)
            conn.ExecSQL(QStringLiteral("insert into t values (?, ?)"), QVariantList{i, QStringLiteral("n%1").arg(i)});
    }
    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes first and the directory with its file after it.
    QTemporaryDir dir;
    TSQLConnection conn;
};

// Puts an environment variable back when the test ends.
class EnvGuard {
public:
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so m_had
    // records the difference separately.
    explicit EnvGuard(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ~EnvGuard()
    {
        // A variable that was not set has to be removed again; writing back the empty m_old would
        // leave it set.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name has to outlive the guard, as a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(WZTblUtils, DateTimeToSQLLiteralForms)
{
    // Day 5 and month 1 differ, so a swapped order shows in the literal, and hour 13 shows whether
    // the 24-hour clock is used.
    const TDateTime stamp = EncodeDateTime(2024, 1, 5, 13, 45, 7, 0);
    const TDateTime midnight = EncodeDate(2024, 1, 5);
    struct Case {
        TFieldType type;
        TDBDrv drv;
        TDateTime value;
        const char *literal;
    };
    // The rows pin down how type, driver and time part combine. A date-time at midnight shrinks to
    // the bare date for ddPGSQL, ddFB and ddSQLite, while ddSQL keeps 00:00:00. With type ftDate,
    // ddFB drops the time of the stamp but ddMYSQL still writes 13:45:07. ddACCESS separates the
    // time with dots, and a type that is no date or time gives just a pair of quotes, as the
    // ftString row shows.
    const Case cases[] = {
        {ftDateTime, ddMSSQL, stamp, "'20240105 13:45:07'"},
        {ftDate, ddMSSQL, midnight, "'20240105 00:00:00'"},
        {ftDateTime, ddACCESS, stamp, "#2024-01-05 13.45.07#"},
        {ftDate, ddDBASE, midnight, "#2024-01-05#"},
        {ftDateTime, ddORA, stamp, "to_date('05/01/2024 13:45:07', 'DD/MM/RRRR HH24:MI:SS')"},
        {ftDate, ddORA, midnight, "to_date('05/01/2024', 'DD/MM/RRRR')"},
        {ftDateTime, ddPGSQL, midnight, "to_date('05/01/2024', 'dd/mm/yyyy')"},
        {ftDateTime, ddRedshift, stamp, "to_timestamp('05/01/2024 13:45:07', 'dd/mm/yyyy hh24:mi:ss')"},
        // Midnight is a time too: '' would be refused by a TIME column.
        {ftTime, ddIB, midnight, "'00:00:00'"},
        {ftTime, ddFB, EncodeTime(0, 0, 0, 0), "'00:00:00'"},
        {ftTime, ddFB, stamp, "'13:45:07'"},
        {ftDate, ddFB, stamp, "'2024-01-05'"},
        {ftTimeStamp, ddFB, stamp, "'2024-01-05 13:45:07'"},
        {ftDateTime, ddFB, midnight, "'2024-01-05'"},
        {ftString, ddIB, stamp, "''"},
        {ftDate, ddBdeStd, stamp, "'01/05/2024'"},
        {ftTime, ddSQL, stamp, "'13:45:07'"},
        {ftDateTime, ddSQL, midnight, "'01/05/2024 00:00:00'"},
        {ftDate, ddMYSQL, stamp, "'2024-01-05 13:45:07'"},
        {ftDateTime, ddSQLite, midnight, "'2024-01-05'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(DateTimeToSQLLiteral(c.type, c.drv, c.value), QString::fromUtf8(c.literal));
    }
}

TEST(WZTblUtils, ObjectStatusLevels)
{
    // The comparison is exact: "locked" in small letters and "LOCKED " with a trailing blank both
    // fall to level 0, as does an empty or unknown status. The combined texts with LOCKED in them
    // count as level 2 like the plain word.
    const std::pair<const char *, int> cases[] = {
        {"INVALID", 1}, {"BROKEN", 1}, {"INACTIVE", 2}, {"DISABLED", 2}, {"LOCKED", 2},
        {"EXPIRED & LOCKED", 2}, {"EXPIRED(GRACE) LOCKED(TIMED)", 2}, {"locked", 0}, {"LOCKED ", 0},
        {"VALID", 0}, {"", 0}, {"Invalid", 0},
    };
    for (const auto &[status, level] : cases)
        EXPECT_EQ(ObjectStatusLevel(QString::fromLatin1(status)), level) << status;
}

TEST(WZTblUtils, StatementsThatReturnRows)
{
    EXPECT_TRUE(SQLReturnsRows(QStringLiteral("select 1"), ddSQLite));
    // The same kind of statement counts as returning rows with a returning clause and not without
    // it, so the first word alone does not decide.
    EXPECT_TRUE(SQLReturnsRows(QStringLiteral("insert into t values (1) returning id"), ddPGSQL));
    EXPECT_FALSE(SQLReturnsRows(QStringLiteral("insert into t values (1)"), ddPGSQL));
    EXPECT_FALSE(SQLReturnsRows(QStringLiteral("create table x (a int)"), ddFB));
}

TEST(WZTblUtils, DatasetIdentity)
{
    SQLiteFile db;
    // This changes just the engine that the connection reports; the SQLite driver below it stays,
    // which lets one file serve the checks for both engines.
    db.conn.SetDbEngine(grwADO);
    TSQLQuery q;
    q.SetConnection(&db.conn);
    q.SetSQL(QStringLiteral("select * from t where id = :Id or id = :id2"));
    TSQLTable t;
    t.SetConnection(&db.conn);
    t.SetTableName(QStringLiteral("t"));
    TMemDataSet mem;

    EXPECT_EQ(GetDatasetEngine(&q), grwADO);
    // An in-memory dataset has no connection to take an engine from. It reports grwUnknown, the
    // same answer as for a null pointer.
    EXPECT_EQ(GetDatasetEngine(&mem), grwUnknown);
    EXPECT_EQ(GetDatasetEngine(nullptr), grwUnknown);
    EXPECT_EQ(GetDatasetSQLText(&q), q.SQL());
    // For a table the text is its table name, and for a dataset that has neither a statement nor a
    // table name it is empty.
    EXPECT_EQ(GetDatasetSQLText(&t), QStringLiteral("t"));
    EXPECT_EQ(GetDatasetSQLText(&mem), QString());
    EXPECT_TRUE(IsTableDataset(&t));
    EXPECT_FALSE(IsTableDataset(&q));
    EXPECT_NE(FindADOParameter(&q, QStringLiteral("Id")), nullptr);
    EXPECT_EQ(FindADOParameter(&q, QStringLiteral("id")), nullptr) << "letter case counts";
    // The query and the name are the same as in the look-up that succeeded above; the engine alone
    // now makes the result null.
    db.conn.SetDbEngine(grwFireDAC);
    EXPECT_EQ(FindADOParameter(&q, QStringLiteral("Id")), nullptr);
}

TEST(WZTblUtils, ObjectFieldValuesAsCommaText)
{
    TMemDataSet mem;
    mem.AddFieldDef(QStringLiteral("street"), ftWideString, 30);
    mem.AddFieldDef(QStringLiteral("no"), ftInteger);
    mem.AddFieldDef(QStringLiteral("note"), ftWideString, 30);
    mem.CreateDataSet();
    // The fields read and write the current record, so a record has to be appended first and
    // posted before its values are read.
    mem.Append();
    mem.Fields(0)->SetAsString(QStringLiteral("Main Street"));
    mem.Fields(1)->SetAsInteger(12);
    mem.Fields(2)->SetAsString(QStringLiteral("say \"hi\""));
    mem.Post();
    // Text is quoted and a number stays bare. A quote inside the text is doubled, so say "hi"
    // becomes "say ""hi""" with the outer quotes added.
    EXPECT_EQ(ObjectFieldValuesText({mem.Fields(0), mem.Fields(1), mem.Fields(2)}),
              QStringLiteral("(\"Main Street\",12,\"say \"\"hi\"\"\")"));
    EXPECT_EQ(ObjectFieldValuesText({}), QStringLiteral("()"));
}

TEST(WZTblUtils, ApplySQLParamsTakesGivenValuesAndPromptsForTheRest)
{
    SQLiteFile db;
    db.conn.ParamScanner = SQLTokenizerParamScanner(ddSQLite);
    TSQLQuery q;
    q.SetConnection(&db.conn);
    // The parameter p occurs twice, in different letter case, and carries its type comment at the
    // first use only. The uses count from 0, so p has index 0, name index 1 and P index 2.
    q.SetSQL(QStringLiteral("select id from t where id = :p /* ParamType = INTEGER */ or name = :name or id = :P"));

    TwzSQLParams given;
    TwzSQLParam name;
    // Written in capitals while the statement has :name, so the given value is found only if
    // letter case is ignored.
    name.Name = QStringLiteral("NAME");
    name.Datatype = ftWideString;
    name.Value = QStringLiteral("n5");
    given.append(name);

    QList<TwzSQLParam> prompted;
    QObject info;
    // The answer is always the text "3"; the type in p then decides what gets bound.
    const TCheckSQLParamEvent prompt = [&](QObject *sender, QObject *add, TDbEngine dbe, TwzSQLParam &p, bool &cancelled) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(add, &info);
        EXPECT_EQ(dbe, grwFireDAC);
        prompted << p;
        p.Value = QStringLiteral("3");
        p.IsNull = false;
        cancelled = false;
    };
    ASSERT_TRUE(ApplySQLParams(&info, grwFireDAC, ddSQLite, prompt, given, &q));
    ASSERT_EQ(prompted.size(), 2) << "both uses of p are asked for, name is not";
    EXPECT_EQ(prompted[0].Name, QStringLiteral("p"));
    EXPECT_EQ(prompted[0].Index, 0);
    EXPECT_EQ(prompted[0].Datatype, ftInteger) << "type from the ParamType comment";
    EXPECT_EQ(prompted[1].Index, 2);
    EXPECT_EQ(q.ParamByName(QStringLiteral("p"))->DataType(), ftInteger);
    // The text "3" arrives as a 64-bit integer because the ParamType comment made the parameter an
    // integer.
    EXPECT_EQ(q.ParamByName(QStringLiteral("p"))->BoundValue(), QVariant(qlonglong(3)));
    q.Open();
    QList<int> ids;
    for (; !q.Eof(); q.Next())
        ids << q.Fields(0)->AsInteger();
    // Row 3 comes from the prompted p and row 5 from the given name "n5", so both sources reached
    // the statement.
    EXPECT_EQ(ids, (QList<int>{3, 5}));

    // A cancelled prompt stops and says so.
    const TCheckSQLParamEvent cancel = [](QObject *, QObject *, TDbEngine, TwzSQLParam &, bool &c) { c = true; };
    // The handler sets the flag on the first prompt, and the false result is how the caller learns
    // that the values are not complete.
    EXPECT_FALSE(ApplySQLParams(nullptr, grwFireDAC, ddSQLite, cancel, {}, &q));

    // ValuePrompt asks even for a given value; without a handler nothing changes.
    given[0].ValuePrompt = true;
    q.ParamByName(QStringLiteral("name"))->SetAsString(QStringLiteral("kept"));
    EXPECT_TRUE(ApplySQLParams(nullptr, grwFireDAC, ddSQLite, nullptr, given, &q));
    EXPECT_EQ(q.ParamByName(QStringLiteral("name"))->AsString(), QStringLiteral("kept"));
}

TEST(WZTblUtils, ApplySQLParamsDropsParametersTheStatementNoLongerUses)
{
    SQLiteFile db;
    TSQLQuery q;
    q.SetConnection(&db.conn);
    q.SetSQL(QStringLiteral("select * from t where id = :old"));
    // Setting a second statement adds its parameter but leaves the one of the first, so the query
    // now holds both old and new. The assertion below secures this starting point.
    q.SetSQL(QStringLiteral("select * from t where id = :new"));
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName(QStringLiteral("new"))->SetValue(2);
    EXPECT_TRUE(ApplySQLParams(nullptr, grwFireDAC, ddSQLite, nullptr, {}, &q));
    ASSERT_EQ(q.Params().Count(), 1);
    EXPECT_EQ(q.Params().Items(0)->Name(), QStringLiteral("new"));

    // The ADO engine keeps them, and so does every engine that binds its way.
    q.SetSQL(QStringLiteral("select * from t where id = :other"));
    for (const TDbEngine dbe : {grwADO, grwUnknown}) {
        EXPECT_TRUE(ApplySQLParams(nullptr, dbe, ddSQLite, nullptr, {}, &q));
        EXPECT_EQ(q.Params().Count(), 2) << dbe;
    }

    // Writing the ADO way passes over a name the dataset lacks; the others raise.
    const TCheckSQLParamEvent rename = [](QObject *, QObject *, TDbEngine, TwzSQLParam &p, bool &) {
        p.Name = QStringLiteral("gone");
        p.Value = QStringLiteral("1");
    };
    EXPECT_TRUE(ApplySQLParams(nullptr, grwADO, ddSQLite, rename, {}, &q));
    EXPECT_THROW(ApplySQLParams(nullptr, grwFireDAC, ddSQLite, rename, {}, &q), EDatabaseError);

    // An unknown name raises, as the dataset's own look-up does.
    TSQLQuery r;
    r.SetConnection(&db.conn);
    r.SetSQL(QStringLiteral("select * from t where id = :'odd name'"));
    EXPECT_THROW(ApplySQLParams(nullptr, grwFireDAC, ddSQLite, nullptr, {}, &r), EDatabaseError);
}

TEST(WZTblUtils, QueriesOnTheDatasetsConnection)
{
    SQLiteFile db;
    TSQLTable t;
    t.SetConnection(&db.conn);
    t.SetTableName(QStringLiteral("t"));
    // The caller owns the new query. It uses the connection of the table, so db has to outlive it,
    // as the order of the declarations here ensures.
    std::unique_ptr<TSQLQuery> q = CreateQueryForDataset(&t);
    EXPECT_EQ(q->Connection(), &db.conn);
    SetDatasetSQLText(QStringLiteral("select name from t where id = :id"), q.get());
    // "ID" finds the parameter :id whatever its letter case, and the text "4" of unknown type
    // still matches the integer key in SQLite.
    SetQueryParamValue(q.get(), QStringLiteral("ID"), QStringLiteral("4"), ftUnknown);
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("n4"));
    SetDatasetSQLText(QStringLiteral("select count(*) from t"), q.get());
    // A new statement closes the open result, so the query has to be opened again before its
    // fields are read.
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 5);

    EXPECT_THROW(SetQueryParamValue(q.get(), QStringLiteral("nope"), QStringLiteral("1"), ftInteger), EDatabaseError);
    // The same call with the same unknown name raised just above; after the switch to grwADO it is
    // passed over silently.
    db.conn.SetDbEngine(grwADO);
    q->SetSQL(QStringLiteral("select :a"));
    EXPECT_NO_THROW(SetQueryParamValue(q.get(), QStringLiteral("nope"), QStringLiteral("1"), ftInteger));
    SetQueryParamValue(q.get(), QStringLiteral("a"), QStringLiteral("7"), ftInteger);
    // The type passed with the value is stored on the parameter too.
    EXPECT_EQ(q->ParamByName(QStringLiteral("a"))->DataType(), ftInteger);

    TMemDataSet mem;
    // The new query would take its connection from the dataset, and an in-memory dataset has none
    // to offer.
    EXPECT_THROW(CreateQueryForDataset(&mem), EDatabaseError);
    EXPECT_THROW(SetDatasetSQLText(QStringLiteral("select 1"), &t), EDatabaseError) << "a table holds no statement";
}

TEST(WZTblUtils, ClientLocations)
{
    QTemporaryDir dir;
    const QString oratab = dir.filePath(QStringLiteral("oratab"));
    QFile f(oratab);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds the awkward forms of an oratab line: a comment that itself looks like an entry, an
    // empty line, an entry with a trailing comment, and a * entry that repeats a home. The result
    // must list /opt/oracle/19c once.
    f.write("# comment :/not/this:N\nORCL:/opt/oracle/19c:Y\n\nXE:/opt/oracle/xe:N # trailing\n*:/opt/oracle/19c:N\n");
    f.close();
    TStringList homes;
    // The home passed as an argument comes first, before those from the file, which keep the order
    // of their lines.
    GetOracleHomes(homes, QStringLiteral("/u01/home"), oratab);
    EXPECT_EQ(homes.CommaText(), QStringLiteral("/u01/home,/opt/oracle/19c,/opt/oracle/xe"));
    // The list still holds three homes from the call above, so a count of 0 shows both that it is
    // emptied first and that an absent file is not an error.
    GetOracleHomes(homes, QString(), dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(homes.Count(), 0);

    {
        // The guard has to be set up before the variable is changed, and the block ends its life,
        // and thus the change, before the checks below.
        EnvGuard guard("TNS_ADMIN");
        qunsetenv("TNS_ADMIN");
        EXPECT_EQ(GetTnsNamesFileName(QStringLiteral("/opt/oracle/xe")), QStringLiteral("/opt/oracle/xe/network/admin/tnsnames.ora"));
        // TNS_ADMIN names the folder of the file itself, so it overrides the home and nothing like
        // network/admin is added to it.
        qputenv("TNS_ADMIN", "/etc/oracle");
        EXPECT_EQ(GetTnsNamesFileName(QStringLiteral("/opt/oracle/xe")), QStringLiteral("/etc/oracle/tnsnames.ora"));
    }

    EXPECT_EQ(GetDefaultVendorLibName(ddFB), QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(GetDefaultVendorLibName(ddRedshift), GetDefaultVendorLibName(ddPGSQL));
    EXPECT_EQ(GetDefaultVendorLibName(ddCSV), QString());
    const QString upper = dir.filePath(QStringLiteral("LIBFBCLIENT.SO.2"));
    const QString longer = dir.filePath(QStringLiteral("libfbclient.so.2.5.9"));
    // Empty files are enough, as the check goes by name and existence. Opening for writing creates
    // each one, and the QFile closes it at the end of the pass.
    for (const QString &p : {upper, longer}) {
        QFile lib(p);
        ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    }
    // The file name is compared without regard to letter case but as a whole: "LIBFBCLIENT.SO.2"
    // is accepted, while the longer "libfbclient.so.2.5.9" is not.
    EXPECT_TRUE(IsDefaultVendorLib(ddFB, upper));
    EXPECT_FALSE(IsDefaultVendorLib(ddFB, longer));
    EXPECT_FALSE(IsDefaultVendorLib(ddFB, dir.filePath(QStringLiteral("libfbclient.so.2")))) << "no such file";
    EXPECT_FALSE(IsDefaultVendorLib(ddFB, QString()));
    EXPECT_FALSE(IsDefaultVendorLib(ddPGSQL, upper));
    // The Qt SQLite driver runs on the system's library.
    const QString sqlite = GetDefaultVendorLibPath(ddSQLite);
    // Just the end of the path is compared, since the folder of the library differs between
    // systems.
    EXPECT_TRUE(sqlite.endsWith(QStringLiteral("/libsqlite3.so.0"))) << sqlite.toStdString();
    EXPECT_TRUE(IsDefaultVendorLib(ddSQLite, sqlite));
    EXPECT_EQ(GetDefaultVendorLibPath(ddCSV), QString());
}

TEST(WZTblUtils, SortFieldsFromIndexSortAndOrderBy)
{
    SQLiteFile db;
    TSQLQuery q;
    q.SetConnection(&db.conn);
    struct Case {
        const char *sql;
        const char *fields;
    };
    // A semicolon separates the sort columns, and a descending one leaves its place empty. So "2,
    // name desc" gives "name" for the second select column, then a semicolon with nothing behind
    // it, and "1 desc, id" gives ";ID". A column given by number appears as the select list spells
    // it, one given by name in capitals. Expressions and an order by inside a subquery give
    // nothing.
    const Case cases[] = {
        {"select id, name from t order by 2, name desc", "name;"},
        {"select id, name from t order by name, id", "NAME;ID"},
        {"select id, name from t order by upper(name)", ""},
        {"select id, name from t order by 1 desc, id", ";ID"},
        {"select id, name from (select * from t order by id) x", ""},
        {"select id, name from t", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        q.SetSQL(QString::fromLatin1(c.sql));
        q.Open();
        // Starting from other text shows that an empty result is really written and not just left
        // over.
        QString text = QStringLiteral("junk");
        GetDatasetSortFields(&q, text);
        EXPECT_EQ(text, QString::fromLatin1(c.fields));
    }

    db.conn.SetDbEngine(grwADO);
    // For this engine the sort text of the dataset is returned as it stands, with its DESC, and
    // not rebuilt from the statement.
    q.SetSort(QStringLiteral("name DESC"));
    QString text;
    GetDatasetSortFields(&q, text);
    EXPECT_EQ(text, QStringLiteral("name DESC"));

    TSQLTable t;
    t.SetConnection(&db.conn);
    t.SetTableName(QStringLiteral("t"));
    t.Open();
    // The variable still holds "name DESC" from the query, so a table without index fields has to
    // clear it.
    GetDatasetSortFields(&t, text);
    EXPECT_EQ(text, QString());
    t.SetIndexFieldNames(QStringLiteral("name;id"));
    GetDatasetSortFields(&t, text);
    EXPECT_EQ(text, QStringLiteral("name;id"));
}

TEST(WZTblUtils, FieldDefsByQuotedNamesAndBlobContents)
{
    TMemDataSet mem;
    mem.AddFieldDef(QStringLiteral("Name"), ftWideString, 10);
    mem.AddFieldDef(QStringLiteral("data"), ftBlob);
    mem.CreateDataSet();
    // A pair of brackets, double quotes or backticks is taken off and letter case ignored. Single
    // quotes are not name quotes here, part of a name does not match, and a lone quote mark is not
    // treated as a pair, so these give -1.
    const std::pair<const char *, int> names[] = {
        {"Name", 0}, {"[name]", 0}, {"\"NAME\"", 0}, {"`name`", 0}, {"'name'", -1}, {"[nam]", -1}, {"data", 1}, {"\"", -1},
    };
    for (const auto &[name, index] : names)
        EXPECT_EQ(IndexOfFieldDefUnquoted(&mem, QString::fromLatin1(name)), index) << name;

    mem.Append();
    // The length is given because the bytes are data and not text: c, a, f, 0xE9, a blank and 0x80
    // make 6.
    mem.Fields(1)->SetAsBytes(QByteArray("caf\xe9 \x80", 6));
    mem.Post();
    QByteArray bytes;
    GetBlobFieldBytes(&mem, mem.Fields(1), bytes);
    EXPECT_EQ(bytes, QByteArray("caf\xe9 \x80", 6));
    QString text;
    GetBlobFieldText(&mem, mem.Fields(1), text);
    // The bytes are read as Windows-1252, where 0x80 is the euro sign; in Latin-1 it would be a
    // control character.
    EXPECT_EQ(text, QString::fromUtf8("café €"));
    // The new record has no blob value, and the text must become empty instead of keeping that of
    // the record before.
    mem.Append();
    mem.Post();
    GetBlobFieldText(&mem, mem.Fields(1), text);
    EXPECT_EQ(text, QString());
}

} // namespace
} // namespace tabulix
