// PostgreSQL scripts of views, triggers, sequences, routines and extensions
// against the server: scripts of a fixture
// schema, run with psql after the objects are dropped, give the schema
// pg_dump saw before; copies run beside their sources.

#include "wzcommon/dialects/wzPGScripts.h"

#include "platform/rtl/StringList.h"
#include "tests/support/ServerClients.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Views with comments holding quotes, a mixed-case name, table and column
// grants and a view on a view; row and statement triggers before and after,
// with WHEN, one disabled; sequences cached, descending and cycling (used),
// stepped (used) and never used, with a grant.
const char kPGCodeSetup[] = R"(DROP SCHEMA IF EXISTS rt_pgv CASCADE;
DROP ROLE IF EXISTS rt_pgv_reader;
CREATE ROLE rt_pgv_reader;
CREATE SCHEMA rt_pgv AUTHORIZATION tabulix;
SET ROLE tabulix;
CREATE TABLE rt_pgv.items (id integer PRIMARY KEY, name text, price numeric(10,2));
CREATE VIEW rt_pgv.cheap AS SELECT id, name FROM rt_pgv.items WHERE price < 10;
CREATE VIEW rt_pgv."Cheap Names" AS SELECT upper(name) AS "Name" FROM rt_pgv.cheap ORDER BY 1;
COMMENT ON VIEW rt_pgv.cheap IS 'the shop''s "cheap" items';
GRANT SELECT ON rt_pgv.cheap TO rt_pgv_reader;
GRANT SELECT ("Name") ON rt_pgv."Cheap Names" TO rt_pgv_reader;
GRANT UPDATE ON rt_pgv."Cheap Names" TO rt_pgv_reader WITH GRANT OPTION;
CREATE FUNCTION rt_pgv.touch() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;
CREATE FUNCTION rt_pgv.note() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$;
CREATE TRIGGER items_touch BEFORE INSERT OR UPDATE OF price ON rt_pgv.items FOR EACH ROW
  WHEN (NEW.price IS NOT NULL) EXECUTE FUNCTION rt_pgv.touch();
CREATE TRIGGER "Items Gone" AFTER DELETE ON rt_pgv.items FOR EACH STATEMENT EXECUTE FUNCTION rt_pgv.note();
CREATE TRIGGER items_off AFTER INSERT ON rt_pgv.items FOR EACH ROW EXECUTE FUNCTION rt_pgv.note();
ALTER TABLE rt_pgv.items DISABLE TRIGGER items_off;
CREATE SEQUENCE rt_pgv.cached CACHE 20;
CREATE SEQUENCE rt_pgv.countdown INCREMENT -1 MINVALUE 1 MAXVALUE 100 START 100 CYCLE;
CREATE SEQUENCE rt_pgv.stepped INCREMENT 5 START 3;
CREATE SEQUENCE rt_pgv.unused START 7;
GRANT USAGE ON SEQUENCE rt_pgv.cached TO rt_pgv_reader;
SELECT nextval('rt_pgv.countdown'), nextval('rt_pgv.countdown'), nextval('rt_pgv.stepped');
RESET ROLE;
)";

// Drops what the scripts are to make again and leaves what they lean on: the table, the trigger
// functions, the schema and the role. The two views go in one statement because "Cheap Names"
// selects from cheap, and the server refuses to drop cheap alone while that view stands. SET ROLE
// has the owner do it, as in the setup.
const char kPGCodeDrop[] = R"(SET ROLE tabulix;
DROP VIEW rt_pgv."Cheap Names", rt_pgv.cheap;
DROP TRIGGER items_touch ON rt_pgv.items;
DROP TRIGGER "Items Gone" ON rt_pgv.items;
DROP TRIGGER items_off ON rt_pgv.items;
DROP SEQUENCE rt_pgv.cached, rt_pgv.countdown, rt_pgv.stepped, rt_pgv.unused;
RESET ROLE;
)";
// The schema goes first: the role holds grants on its views and a sequence, and a role cannot be
// dropped while grants name it. IF EXISTS lets this run after a setup that got only part of the
// way.
const char kPGCodeCleanup[] = "DROP SCHEMA IF EXISTS rt_pgv CASCADE;\nDROP ROLE IF EXISTS rt_pgv_reader;\n";

TDBObjectScriptOptions commentsAndGrants()
{
    TDBObjectScriptOptions o;
    o.Grants = o.ObjectComments = true;
    return o;
}

// Scripts an object of rt_pgv under the name target, reading it under the name source; equal names
// rebuild it, different ones make a copy. Source and target schema are both rt_pgv. A null
// attributes list is allowed.
QString objectScript(ServerQuery &server, const char *type, const QString &target, const QString &source,
                     const TDBObjectScriptOptions &options, TStrings *attributes)
{
    // The first argument is an object id, as the job test shows; it is left empty here, so the
    // object is found by its name.
    return PGObjectScript(QString(), QString::fromLatin1(type), target, QStringLiteral("rt_pgv"), source,
                          QStringLiteral("rt_pgv"), QStringLiteral(";"), &server.query, &options, attributes, QString(),
                          TDBTablePartitionAttr(), 0, true);
}

// Compares two dumps of the schema, one before the objects are dropped and one after the scripts
// have made them again, then checks details a dump would not show, such as the attributes.
TEST(PGViewScriptsDb, ScriptsRebuildTheViews)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    const TDBObjectScriptOptions options = commentsAndGrants();
    // One list is handed to the view cheap, the triggers and the sequences in turn. The calls add
    // to it: after the last one it still holds the view's comment and the disabled trigger's
    // state.
    TStringList attributes;
    // The setup runs first, then the lambda reads the scripts, then the drop runs, then the
    // scripts; the last argument names the schema to dump.
    const RoundTripResult r = roundTrip(
        Service::PostgreSQL, settings, QString::fromUtf8(kPGCodeSetup),
        [&] {
            ServerQuery server(Service::PostgreSQL, settings);
            QString script;
            // Through the entry, which tells the view from a table.
            script += PGGetDBObjectDDL(QString(), QStringLiteral("TABLE"), QStringLiteral("cheap"),
                                       QStringLiteral("rt_pgv"), QStringLiteral(";"), &server.query, &options,
                                       &attributes, QString());
            // Comes after cheap in the script because this view selects from it; in the other
            // order the CREATE VIEW would fail.
            script += objectScript(server, "VIEW", QStringLiteral("\"Cheap Names\""), QStringLiteral("\"Cheap Names\""), options,
                                 nullptr);
            // The trigger functions and the table are not dropped, so these scripts can refer to
            // them. items_off checks that the disabled state comes back as well.
            for (const char *trigger : {"items_touch", "\"Items Gone\"", "items_off"})
                script += objectScript(server, "TRIGGER", QString::fromUtf8(trigger), QString::fromUtf8(trigger),
                                       options, &attributes);
            // The setup took 100 and 99 from countdown and 3 from stepped, so the next values must
            // be 98 and 8. unused and cached gave out nothing and must begin with their start
            // values, 7 and 1, not one step further.
            for (const char *sequence : {"cached", "countdown", "stepped", "unused"})
                script += objectScript(server, "SEQUENCE", QString::fromUtf8(sequence), QString::fromUtf8(sequence),
                                       options, &attributes);
            return script;
        },
        QString::fromUtf8(kPGCodeDrop), {QStringLiteral("rt_pgv")});
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString() << "\n" << r.script.toStdString();
    // Makes sure the first dump holds the column grant at all; two dumps that both lacked it would
    // be equal too.
    EXPECT_TRUE(r.before.contains(QLatin1String("GRANT SELECT(\"Name\") ON TABLE rt_pgv.\"Cheap Names\""))) << s(r.before);
    EXPECT_EQ(r.after.toStdString(), r.before.toStdString()) << r.script.toStdString();
    // The object was asked for as a TABLE, and ALTER VIEW shows that the entry found out what it
    // is.
    EXPECT_TRUE(r.script.contains(QLatin1String("ALTER VIEW rt_pgv.cheap OWNER TO tabulix;\r\n"))) << s(r.script);
    const QString attrs = attributes.Text();
    EXPECT_TRUE(attrs.contains(QStringLiteral("COMMENTS=the shop's \"cheap\" items\r\nOWNER=tabulix\r\nObjectId=")))
        << s(attrs);
    EXPECT_TRUE(attrs.contains(QStringLiteral("Enabled=D\r\n"))) << s(attrs);
    EXPECT_TRUE(r.script.contains(QStringLiteral("\r\n  DISABLE TRIGGER items_off;\r\n"))) << s(r.script);
    EXPECT_TRUE(r.script.contains(QStringLiteral("\r\nAFTER DELETE\r\nON rt_pgv.items\r\nFOR EACH STATEMENT\r\nEXECUTE")))
        << s(r.script);
    // Each sequence goes on from where the source stood.
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings,
                           QStringLiteral("SELECT nextval('rt_pgv.countdown') || ' ' || nextval('rt_pgv.stepped') || ' ' "
                                          "|| nextval('rt_pgv.unused') || ' ' || nextval('rt_pgv.cached');")),
              QStringLiteral("98 8 7 1"));
    // Goes in as the administrator because it drops a role. A test stopped by an ASSERT does not
    // get here, but the setup clears the same names before it creates them.
    runClient(Service::PostgreSQL, settings, QString::fromUtf8(kPGCodeCleanup), ClientAccount::Admin);
}

TEST(PGViewScriptsDb, CopyRunsBesideItsSourceAndMissingViewWritesNothing)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // Runs the setup directly rather than through roundTrip, as nothing is dropped here: source
    // and copy have to stand side by side.
    const ClientRun made =
        runClient(Service::PostgreSQL, settings, QString::fromUtf8(kPGCodeSetup), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    const TDBObjectScriptOptions options = commentsAndGrants();
    QString script, trigger, missing;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        // A quote in the new name stays inside the query's literal.
        script = objectScript(server, "VIEW", QStringLiteral("\"it's cheap\""), QStringLiteral("cheap"), options, nullptr);
        trigger = objectScript(server, "TRIGGER", QStringLiteral("Touch Copy"), QStringLiteral("items_touch"), options,
                               nullptr);
        TDBObjectScriptOptions none;
        // A view that does not exist gives an empty script, so a caller can tell the case with
        // isEmpty().
        missing = objectScript(server, "VIEW", QStringLiteral("nothing"), QStringLiteral("nothing"), none, nullptr);
    }
    EXPECT_TRUE(missing.isEmpty()) << s(missing);
    EXPECT_TRUE(script.startsWith(QLatin1String("-- Create view\r\nCREATE OR REPLACE VIEW rt_pgv.\"it's cheap\" AS \r\n")))
        << s(script);
    // The server's view definition ends in a semicolon itself, so adding the terminator blindly
    // would give two.
    EXPECT_EQ(script.count(QLatin1String(";;")), 0) << s(script);
    const ClientRun ran = runClient(Service::PostgreSQL, settings, script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // Reads three facts at once: the comment came over with its quotes, the reader's SELECT grant
    // came over, and the schema now has three views, the two of the setup and the copy.
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings,
                           QStringLiteral("SELECT obj_description('rt_pgv.\"it''s cheap\"'::regclass) || '|' || "
                                          "has_table_privilege('rt_pgv_reader', 'rt_pgv.\"it''s cheap\"', 'SELECT') "
                                          "|| '|' || count(*) FROM pg_views WHERE schemaname = 'rt_pgv';")),
              QStringLiteral("the shop's \"cheap\" items|true|3"));

    // The copied trigger (CREATE OR REPLACE on newer servers) stands beside
    // its source instead of replacing it.
    const ClientRun copied = runClient(Service::PostgreSQL, settings, trigger);
    ASSERT_TRUE(copied.ok()) << copied.err.toStdString() << "\n" << trigger.toStdString();
    // Names compare by byte value, so the capital T sorts before the small i.
    EXPECT_EQ(clientRows(Service::PostgreSQL, settings,
                         QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = 'rt_pgv.items'::regclass AND "
                                        "tgname IN ('items_touch', 'Touch Copy') ORDER BY 1;"))
                  .join(u',')
                  .toStdString(),
              "Touch Copy,items_touch");
    runClient(Service::PostgreSQL, settings, QString::fromUtf8(kPGCodeCleanup), ClientAccount::Admin);
}

// Functions in SQL and PL/pgSQL with every clause the catalogue keeps, a
// procedure, aggregates with a text initial value and with sort operators (one
// of a schema whose name holds a quote), comments and grants.
const char kRoutines[] = R"(DROP SCHEMA IF EXISTS rt_pgr CASCADE;
DROP ROLE IF EXISTS rt_pgr_runner;
CREATE ROLE rt_pgr_runner;
DROP SCHEMA IF EXISTS "rt_pgr""ops" CASCADE;
CREATE SCHEMA rt_pgr AUTHORIZATION tabulix;
CREATE SCHEMA "rt_pgr""ops" AUTHORIZATION tabulix;
SET ROLE tabulix;
CREATE FUNCTION rt_pgr.add(a integer, b integer DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  PARALLEL SAFE COST 1 AS 'SELECT a + b';
CREATE FUNCTION rt_pgr."List Items"(lim integer) RETURNS TABLE(id integer, label text) LANGUAGE plpgsql STABLE
  SECURITY DEFINER ROWS 10 AS $$BEGIN RETURN QUERY SELECT g, 'x' || g FROM generate_series(1, lim) g; END$$;
CREATE PROCEDURE rt_pgr.reset_all(IN keep boolean) LANGUAGE plpgsql AS $$BEGIN NULL; END$$;
CREATE AGGREGATE rt_pgr.joined(text) (SFUNC = array_append, STYPE = text[], INITCOND = '{}');
CREATE AGGREGATE rt_pgr.biggest(integer) (SFUNC = int4larger, STYPE = integer, SORTOP = >);
CREATE FUNCTION rt_pgr.after(a integer, b integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT a > b';
CREATE OPERATOR "rt_pgr""ops".>>> (LEFTARG = integer, RIGHTARG = integer, FUNCTION = rt_pgr.after);
CREATE AGGREGATE rt_pgr.latest(integer) (SFUNC = int4larger, STYPE = integer,
  SORTOP = OPERATOR("rt_pgr""ops".>>>));
COMMENT ON FUNCTION rt_pgr.add(integer, integer) IS 'adds ''two'' numbers';
COMMENT ON PROCEDURE rt_pgr.reset_all(boolean) IS 'resets';
REVOKE EXECUTE ON FUNCTION rt_pgr.add(integer, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION rt_pgr.add(integer, integer) TO rt_pgr_runner WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE rt_pgr.reset_all(boolean) TO rt_pgr_runner;
RESET ROLE;
CREATE EXTENSION IF NOT EXISTS "uuid-ossp";
)";

// Leaves the function after, the operator and its schema in place, because the script of latest
// names that operator as its SORTOP. Functions are dropped by name and argument types. The
// extension was created after RESET ROLE, so it is dropped after it too.
const char kRoutinesDrop[] = R"(SET ROLE tabulix;
DROP FUNCTION rt_pgr.add(integer, integer), rt_pgr."List Items"(integer);
DROP PROCEDURE rt_pgr.reset_all(boolean);
DROP AGGREGATE rt_pgr.joined(text), rt_pgr.biggest(integer), rt_pgr.latest(integer);
RESET ROLE;
DROP EXTENSION "uuid-ossp";
)";

// Both schemas go in one statement, as the operator in "rt_pgr""ops" is built on rt_pgr.after. The
// role follows once its grants have gone with the routines.
const char kRoutinesCleanup[] = "DROP SCHEMA IF EXISTS rt_pgr, \"rt_pgr\"\"ops\" CASCADE;\nDROP ROLE IF EXISTS rt_pgr_runner;\n"
                                "DROP EXTENSION IF EXISTS \"uuid-ossp\";\n";

// Does for rt_pgr what objectScript does for rt_pgv, but with comments and grants switched on for
// its callers. Source and target are names without argument lists, which is enough here because
// the fixture overloads no name.
QString routineScript(ServerQuery &server, const char *type, const QString &target, const QString &source,
                      TStrings *attributes)
{
    const TDBObjectScriptOptions options = commentsAndGrants();
    return PGObjectScript(QString(), QString::fromLatin1(type), target, QStringLiteral("rt_pgr"), source,
                          QStringLiteral("rt_pgr"), QStringLiteral(";"), &server.query, &options, attributes, QString(),
                          TDBTablePartitionAttr(), 0, true);
}

TEST(PGRoutineScriptsDb, ScriptsRebuildTheRoutinesAndTheExtension)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    TStringList addAttrs, listAttrs, procAttrs, extAttrs;
    // Filled inside the lambda but kept out of the script it returns, and run on its own further
    // down.
    QString extension;
    const RoundTripResult r = roundTrip(
        Service::PostgreSQL, settings, QString::fromUtf8(kRoutines),
        [&] {
            ServerQuery server(Service::PostgreSQL, settings);
            QString script = routineScript(server, "FUNCTION", QStringLiteral("add"), QStringLiteral("add"), &addAttrs);
            script += routineScript(server, "FUNCTION", QStringLiteral("\"List Items\""),
                                    QStringLiteral("\"List Items\""), &listAttrs);
            script += routineScript(server, "PROCEDURE", QStringLiteral("reset_all"), QStringLiteral("reset_all"),
                                    &procAttrs);
            // latest is the hard one: its sort operator lives in a schema with a quote in its
            // name, so the script must write OPERATOR("rt_pgr""ops".>>>) with the quote doubled.
            for (const char *aggregate : {"joined", "biggest", "latest"})
                script += routineScript(server, "AGGREGATE", QString::fromLatin1(aggregate),
                                        QString::fromLatin1(aggregate), nullptr);
            // The name goes in bare and without a schema; the expected text below has it quoted,
            // because of the hyphen.
            extension = PGObjectScript(QString(), QStringLiteral("EXTENSION"), QStringLiteral("uuid-ossp"), QString(),
                                       QStringLiteral("uuid-ossp"), QString(), QStringLiteral(";"), &server.query,
                                       nullptr, &extAttrs, QString(), TDBTablePartitionAttr(), 0, true);
            // The extension is made by the administrator, who dropped it.
            return script;
        },
        QString::fromUtf8(kRoutinesDrop), {QStringLiteral("rt_pgr")});
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString() << "\n" << r.script.toStdString();
    // This and the next check make sure the dump covers the clauses in question before equality is
    // taken as proof.
    EXPECT_TRUE(r.before.contains(QLatin1String("SECURITY DEFINER"))) << s(r.before);
    EXPECT_TRUE(r.before.contains(QLatin1String("SORTOP = OPERATOR(\"rt_pgr\"\"ops\".>>>)"))) << s(r.before);
    EXPECT_EQ(r.after.toStdString(), r.before.toStdString()) << r.script.toStdString();
    // Compares the whole list, so an attribute that is added, lost or moved fails here. The object
    // id differs from run to run, so its value is taken from the list itself and just its place is
    // checked.
    EXPECT_EQ(addAttrs.Text().toStdString(),
              "LANGUAGE=sql\r\nVOLATILITY=IMMUTABLE\r\nSTRICT=True\r\nSECURITY=INVOKER\r\nWINDOW=False\r\n"
              "PARALLEL=SAFE\r\nCOST=1\r\nCOMMENTS=adds 'two' numbers\r\nOWNER=tabulix\r\nObjectId="
                  + addAttrs.Values(QStringLiteral("ObjectId")).toStdString() + "\r\n");
    // The setup gives ROWS 10 for this function; UNSAFE and COST 100 are the server's defaults for
    // a PL/pgSQL function that names neither.
    EXPECT_TRUE(listAttrs.Text().contains(QLatin1String("SECURITY=DEFINER\r\nWINDOW=False\r\nPARALLEL=UNSAFE\r\n"
                                                        "COST=100\r\nROWS=10\r\n")))
        << s(listAttrs.Text());
    // A procedure gets no volatility, strictness or cost line: SECURITY follows LANGUAGE at once.
    EXPECT_TRUE(procAttrs.Text().startsWith(QLatin1String("LANGUAGE=plpgsql\r\nSECURITY=INVOKER\r\nCOMMENTS=resets")))
        << s(procAttrs.Text());

    // kRoutinesDrop has removed the extension by now, so this CREATE EXTENSION can work without IF
    // NOT EXISTS.
    const ClientRun ran = runClient(Service::PostgreSQL, settings, extension, ClientAccount::Admin);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << extension.toStdString();
    EXPECT_EQ(extension.toStdString(), "CREATE EXTENSION \"uuid-ossp\";\r\n");
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings,
                           QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'uuid-ossp';")),
              QStringLiteral("1"));
    EXPECT_TRUE(extAttrs.Text().startsWith(QLatin1String("schema=public\r\ncomments=")) ) << s(extAttrs.Text());
    runClient(Service::PostgreSQL, settings, QString::fromUtf8(kRoutinesCleanup), ClientAccount::Admin);
}

TEST(PGRoutineScriptsDb, CopiedFunctionRunsBesideItsSource)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(kRoutines), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    QString script;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        script = routineScript(server, "FUNCTION", QStringLiteral("add_copy"), QStringLiteral("add"), nullptr);
    }
    const ClientRun ran = runClient(Service::PostgreSQL, settings, script);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // add(2) takes b from its default and gives 2 + 1 = 3, so the source still stands; add_copy(2,
    // 5) gives 7. The comment must have gone to the copy too. The cast to regproc works by name
    // alone and needs that name to be unique.
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings,
                           QStringLiteral("SELECT rt_pgr.add(2) || ' ' || rt_pgr.add_copy(2, 5) || ' ' || "
                                          "obj_description('rt_pgr.add_copy'::regproc, 'pg_proc');")),
              QStringLiteral("3 7 adds 'two' numbers"));
    runClient(Service::PostgreSQL, settings, QString::fromUtf8(kRoutinesCleanup), ClientAccount::Admin);
}

// Publications of two tables with a publish list and of all tables: their
// scripts, run after the publications are dropped, give the catalogue rows
// they had.
TEST(PGPublicationScriptsDb, ScriptsRebuildThePublications)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // The two publications are opposites: one lists its tables and two actions, the other takes
    // all tables and publishes no action. The second is created by the administrator and stays
    // his, so the scripts have to restore two different owners.
    const char setup[] = R"(DROP SCHEMA IF EXISTS rt_pgp CASCADE;
DROP PUBLICATION IF EXISTS rt_pgp_some;
DROP PUBLICATION IF EXISTS "rt_pgp All";
CREATE SCHEMA rt_pgp AUTHORIZATION tabulix;
CREATE TABLE rt_pgp.a (id integer PRIMARY KEY);
CREATE TABLE rt_pgp."B b" (id integer PRIMARY KEY);
ALTER TABLE rt_pgp.a OWNER TO tabulix;
ALTER TABLE rt_pgp."B b" OWNER TO tabulix;
CREATE PUBLICATION rt_pgp_some FOR TABLE rt_pgp.a, rt_pgp."B b" WITH (publish = 'insert,update');
ALTER PUBLICATION rt_pgp_some OWNER TO tabulix;
CREATE PUBLICATION "rt_pgp All" FOR ALL TABLES WITH (publish = '', publish_via_partition_root = true);
)";
    // Folds the publications into one string, ordered by name so that two readings can be
    // compared. The tables are limited to rt_pgp because FOR ALL TABLES would otherwise list the
    // rest of the database too. The six flags are joined without blanks in the order all tables,
    // insert, update, delete, truncate, via root.
    const QString state = QStringLiteral(
        "SELECT string_agg(p.pubname || ' ' || pubowner::regrole || ' ' || puballtables || pubinsert || pubupdate || "
        "pubdelete || pubtruncate || pubviaroot || ' ' || coalesce((SELECT string_agg(schemaname || '.' || tablename, "
        "',' ORDER BY tablename) FROM pg_publication_tables t WHERE t.pubname = p.pubname AND schemaname = 'rt_pgp'), "
        "''), '; ' ORDER BY "
        "p.pubname) FROM pg_publication p WHERE pubname LIKE 'rt_pgp%';");
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(setup), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    const QString before = clientScalar(Service::PostgreSQL, settings, state);
    // For "rt_pgp All" the flags read true, four times false, true: all tables, no action, via the
    // root. rt_pgp_some has false, true, true and then three times false, for insert and update.
    // Checking the literal first keeps two empty readings from passing as equal.
    EXPECT_EQ(before.toStdString(), "rt_pgp All postgres truefalsefalsefalsefalsetrue rt_pgp.B b,rt_pgp.a; "
                                    "rt_pgp_some tabulix falsetruetruefalsefalsefalse rt_pgp.B b,rt_pgp.a");
    QString script;
    TStringList attrs;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        for (const char *name : {"rt_pgp_some", "rt_pgp All"})
            script += PGObjectScript(QString(), QStringLiteral("PUBLICATION"), QString::fromUtf8(name), QString(),
                                     QString::fromUtf8(name), QString(), QStringLiteral(";"), &server.query, nullptr,
                                     &attrs, QString(), TDBTablePartitionAttr(), 0, true);
    }
    // The empty publish list has to be written out; left away, the server would publish its
    // default actions.
    EXPECT_TRUE(script.contains(QLatin1String("CREATE PUBLICATION \"rt_pgp All\"\r\n  FOR ALL TABLES\r\n  WITH (\r\n"
                                              "    publish = '',\r\n    publish_via_partition_root = true\r\n  );\r\n")))
        << s(script);
    EXPECT_TRUE(attrs.Text().startsWith(QLatin1String("OWNER=tabulix\r\nFOR_ALL_TABLES=False\r\nINSERT=True\r\n"
                                                      "UPDATE=True\r\nDELETE=False\r\nTRUNCATE=False\r\n"
                                                      "PUBLISH_VIA_PARTITION_ROOT=False\r\nObjectId=")))
        << s(attrs.Text());
    const ClientRun dropped = runClient(Service::PostgreSQL, settings,
                                        QStringLiteral("DROP PUBLICATION rt_pgp_some, \"rt_pgp All\";"),
                                        ClientAccount::Admin);
    ASSERT_TRUE(dropped.ok()) << dropped.err.toStdString();
    // Needs the administrator: FOR ALL TABLES is reserved to superusers, and one publication goes
    // to another owner.
    const ClientRun ran = runClient(Service::PostgreSQL, settings, script, ClientAccount::Admin);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings, state).toStdString(), before.toStdString());
    runClient(Service::PostgreSQL, settings,
              QStringLiteral("DROP PUBLICATION IF EXISTS rt_pgp_some, \"rt_pgp All\";\nDROP SCHEMA rt_pgp CASCADE;"),
              ClientAccount::Admin);
}

// A foreign server with options (one holding a quote), a usage grant and
// user mappings: its script, run after the server is dropped, gives the
// catalogue rows it had but for the mapping's password, which it never
// carries. The server shows a mapping's options to its own user only.
TEST(PGForeignServerScriptsDb, ScriptRebuildsTheServerWithoutItsPassword)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // The server is dropped before the role, whose grant on it would otherwise block DROP ROLE.
    // tabulix gets USAGE and a mapping of its own, so that the scripting account can see that
    // mapping's options and the password has to be masked rather than merely being out of sight.
    const char setup[] = R"(DROP SERVER IF EXISTS "rt_pgf Remote" CASCADE;
DROP ROLE IF EXISTS rt_pgf_user;
CREATE ROLE rt_pgf_user;
CREATE EXTENSION IF NOT EXISTS postgres_fdw;
CREATE SERVER "rt_pgf Remote" FOREIGN DATA WRAPPER postgres_fdw
  OPTIONS (host 'db.example', dbname 'it''s', port '5433');
GRANT USAGE ON FOREIGN SERVER "rt_pgf Remote" TO rt_pgf_user;
GRANT USAGE ON FOREIGN SERVER "rt_pgf Remote" TO tabulix;
CREATE USER MAPPING FOR rt_pgf_user SERVER "rt_pgf Remote";
CREATE USER MAPPING FOR tabulix SERVER "rt_pgf Remote" OPTIONS (user 'remote', password 'secret pass');
CREATE USER MAPPING FOR PUBLIC SERVER "rt_pgf Remote";
)";
    // A null operand makes || null, hence the coalesce calls. Without them a server with no grants
    // would turn the whole string null, and a mapping with no options would fall out of
    // string_agg. Sorting the mappings by user name keeps two readings comparable.
    const QString state = QStringLiteral(
        "SELECT s.srvname || ' ' || s.srvowner::regrole || ' ' || array_to_string(s.srvoptions, ',') || ' ' || "
        "coalesce(array_to_string(s.srvacl, ','), '') || ' ' || (SELECT string_agg(usename || ':' || "
        "coalesce(array_to_string(umoptions, ','), ''), ';' ORDER BY usename) FROM pg_user_mappings m WHERE "
        "m.srvid = s.oid) FROM pg_foreign_server s WHERE srvname = 'rt_pgf Remote';");
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(setup), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    const QString before = clientScalar(Service::PostgreSQL, settings, state, ClientAccount::Admin);
    QString script;
    TStringList attrs;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        TDBObjectScriptOptions options;
        options.Grants = true;
        script = PGObjectScript(QString(), QStringLiteral("DATABASE LINK"), QStringLiteral("\"rt_pgf Remote\""),
                                QString(), QStringLiteral("\"rt_pgf Remote\""), QString(), QStringLiteral(";"),
                                &server.query, &options, &attrs, QString(), TDBTablePartitionAttr(), 0, true);
    }
    EXPECT_FALSE(script.contains(QLatin1String("secret"))) << s(script);
    // user is a reserved word and so has to be quoted as an option name; password is not.
    EXPECT_TRUE(script.contains(QLatin1String("CREATE USER MAPPING FOR tabulix\r\n  SERVER \"rt_pgf Remote\"\r\n"
                                              "  OPTIONS (\r\n    \"user\" 'remote',\r\n    password '********'\r\n  );")))
        << s(script);
    EXPECT_TRUE(attrs.Text().startsWith(QLatin1String("OWNER=postgres\r\nWRAPPER=postgres_fdw\r\nOPTIONS=")))
        << s(attrs.Text());
    const ClientRun dropped = runClient(Service::PostgreSQL, settings,
                                        QStringLiteral("DROP SERVER \"rt_pgf Remote\" CASCADE;"), ClientAccount::Admin);
    ASSERT_TRUE(dropped.ok()) << dropped.err.toStdString();
    const ClientRun ran = runClient(Service::PostgreSQL, settings, script, ClientAccount::Admin);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    // The script runs with the placeholder as it stands, so the rebuilt mapping has eight
    // asterisks for a password. Swapping the password in the earlier state the same way makes the
    // rest comparable.
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings, state, ClientAccount::Admin).toStdString(),
              QString(before).replace(QStringLiteral("password=secret pass"), QStringLiteral("password=********"))
                  .toStdString());
    EXPECT_TRUE(before.contains(QLatin1String("dbname=it's"))) << s(before);
    runClient(Service::PostgreSQL, settings,
              QStringLiteral("DROP SERVER IF EXISTS \"rt_pgf Remote\" CASCADE;\nDROP ROLE IF EXISTS rt_pgf_user;"),
              ClientAccount::Admin);
}

// A login role with settings, a connection limit, an expiry and grants of
// every kind: its script, run after the role is dropped, gives it back.
TEST(PGRoleScriptsDb, ScriptRebuildsTheRoleAndItsGrants)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // The rights reach the role by different routes: membership both ways, a schema, a table with
    // grant option, a single column, a function and default privileges. SET ROLE makes tabulix the
    // grantor for the table and the function and the owner of the default privileges.
    const char setup[] = R"(DROP SCHEMA IF EXISTS rt_pgu CASCADE;
DROP ROLE IF EXISTS rt_pgu_app;
DROP ROLE IF EXISTS rt_pgu_base;
DROP ROLE IF EXISTS rt_pgu_member;
CREATE ROLE rt_pgu_base;
CREATE ROLE rt_pgu_member;
CREATE ROLE rt_pgu_app LOGIN CREATEDB CONNECTION LIMIT 5 VALID UNTIL '2031-02-03 04:05:06+00' PASSWORD 'secret';
ALTER ROLE rt_pgu_app SET search_path = rt_pgu;
ALTER ROLE rt_pgu_app SET work_mem = '64MB';
GRANT rt_pgu_base TO rt_pgu_app WITH ADMIN OPTION;
GRANT rt_pgu_app TO rt_pgu_member;
CREATE SCHEMA rt_pgu AUTHORIZATION tabulix;
GRANT USAGE, CREATE ON SCHEMA rt_pgu TO rt_pgu_app;
SET ROLE tabulix;
CREATE TABLE rt_pgu.t (id integer, note text);
CREATE FUNCTION rt_pgu.f(a integer) RETURNS integer LANGUAGE sql AS 'SELECT a';
GRANT SELECT ON rt_pgu.t TO rt_pgu_app WITH GRANT OPTION;
GRANT UPDATE (note) ON rt_pgu.t TO rt_pgu_app;
GRANT EXECUTE ON FUNCTION rt_pgu.f(integer) TO rt_pgu_app;
ALTER DEFAULT PRIVILEGES IN SCHEMA rt_pgu GRANT SELECT, INSERT ON TABLES TO rt_pgu_app;
RESET ROLE;
)";
    // concat_ws leaves out null parts, so a lost grant shortens the string instead of making it
    // null. The expiry is turned into UTC to be independent of the session's time zone. The
    // password is not part of it, as the script cannot give it back.
    const QString state = QStringLiteral(
        "SELECT concat_ws(' | ', r.rolcanlogin, r.rolcreatedb, r.rolconnlimit, r.rolvaliduntil AT TIME ZONE 'UTC', "
        "r.rolconfig::text, (SELECT string_agg(b.rolname || ':' || m.admin_option, ',') FROM pg_auth_members m JOIN "
        "pg_roles b ON b.oid = m.roleid WHERE m.member = r.oid), (SELECT string_agg(x.rolname || ':' || "
        "m.admin_option, ',') FROM pg_auth_members m JOIN pg_roles x ON x.oid = m.member WHERE m.roleid = r.oid), "
        "(SELECT nspacl::text FROM pg_namespace WHERE nspname = 'rt_pgu'), (SELECT relacl::text FROM pg_class WHERE "
        "oid = 'rt_pgu.t'::regclass), (SELECT attacl::text FROM pg_attribute WHERE attrelid = 'rt_pgu.t'::regclass "
        "AND attname = 'note'), (SELECT proacl::text FROM pg_proc WHERE oid = 'rt_pgu.f(integer)'::regprocedure), "
        "(SELECT string_agg(defaclacl::text, ',') FROM pg_default_acl d JOIN pg_namespace n ON n.oid = "
        "d.defaclnamespace WHERE n.nspname = 'rt_pgu')) FROM pg_roles r WHERE rolname = 'rt_pgu_app';");
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(setup), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    const QString before = clientScalar(Service::PostgreSQL, settings, state, ClientAccount::Admin);
    QString script, role;
    TStringList attrs;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        TDBObjectScriptOptions options;
        options.Grants = true;
        script = PGObjectScript(QString(), QStringLiteral("USER"), QStringLiteral("rt_pgu_app"), QString(),
                                QStringLiteral("rt_pgu_app"), QString(), QStringLiteral(";"), &server.query, &options,
                                &attrs, QString(), TDBTablePartitionAttr(), 0, true);
        role = PGObjectScript(QString(), QStringLiteral("ROLE"), QStringLiteral("rt_pgu_app"), QString(),
                              QStringLiteral("rt_pgu_app"), QString(), QStringLiteral(";"), &server.query, nullptr,
                              nullptr, QString(), TDBTablePartitionAttr(), 0, true);
    }
    // The placeholder is a plain literal: the script runs as it stands, but the role then has the
    // eight asterisks as its password.
    EXPECT_TRUE(script.contains(QLatin1String("\r\n  PASSWORD '********'\r\n"))) << s(script);
    EXPECT_FALSE(role.contains(QLatin1String("PASSWORD"))) << s(role);
    // search_path is a list of names and stays without quotes; quoted as a whole, several names
    // would be taken for one. 64MB is not a plain number and needs them.
    EXPECT_TRUE(script.contains(QLatin1String("ALTER ROLE rt_pgu_app SET search_path=rt_pgu;\r\n"
                                              "ALTER ROLE rt_pgu_app SET work_mem='64MB';\r\n")))
        << s(script);
    EXPECT_FALSE(script.contains(QLatin1String("SCHEMA pg_catalog"))) << s(script);
    EXPECT_TRUE(attrs.Text().startsWith(QLatin1String("LOGIN=")) && attrs.Text().contains(QLatin1String("work_mem=64MB")))
        << s(attrs.Text());
    // DROP OWNED BY takes back the role's grants and default privileges in this database, which
    // would otherwise block DROP ROLE. The schema, the table, the function and the other two roles
    // remain for the script to refer to.
    const ClientRun dropped = runClient(Service::PostgreSQL, settings,
                                        QStringLiteral("DROP OWNED BY rt_pgu_app;\nDROP ROLE rt_pgu_app;"),
                                        ClientAccount::Admin);
    ASSERT_TRUE(dropped.ok()) << dropped.err.toStdString();
    const ClientRun ran = runClient(Service::PostgreSQL, settings, script, ClientAccount::Admin);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(clientScalar(Service::PostgreSQL, settings, state, ClientAccount::Admin).toStdString(),
              before.toStdString())
        << script.toStdString();
    // The schema goes first, with the grants on its objects. DROP OWNED BY has no IF EXISTS and
    // relies on the role being back by now.
    runClient(Service::PostgreSQL, settings,
              QStringLiteral("DROP SCHEMA IF EXISTS rt_pgu CASCADE;\nDROP OWNED BY rt_pgu_app;\nDROP ROLE IF EXISTS "
                             "rt_pgu_app;\nDROP ROLE IF EXISTS rt_pgu_base;\nDROP ROLE IF EXISTS rt_pgu_member;"),
              ClientAccount::Admin);
}

// A subscription made without connecting (the server cannot run its script
// without a second cluster) is held against its reviewed text: the quoted
// password with a blank appears only as the placeholder. Only an account
// the administrator lets read the subscriptions' connections can script one.
TEST(PGSubscriptionScriptsDb, ScriptMasksTheQuotedPasswordWhole)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // connect = false keeps the server from calling the publisher. The password holds a blank and
    // a quote escaped by a backslash, so a mask that ended at either would leave the rest of it in
    // the script.
    const char setup[] = R"(DROP SUBSCRIPTION IF EXISTS rt_pgs_sub;
CREATE SUBSCRIPTION rt_pgs_sub CONNECTION 'host=primary.example dbname=shop password=''it\''s secret'' user=repl'
  PUBLICATION orders, "Other Pub" WITH (connect = false, enabled = false, synchronous_commit = 'off');
GRANT SELECT ON pg_subscription TO tabulix;
)";
    const ClientRun made = runClient(Service::PostgreSQL, settings, QString::fromUtf8(setup), ClientAccount::Admin);
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    QString script;
    TStringList attrs;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        script = PGObjectScript(QString(), QStringLiteral("SUBSCRIPTION"), QStringLiteral("rt_pgs_sub"), QString(),
                                QStringLiteral("rt_pgs_sub"), QString(), QStringLiteral(";"), &server.query, nullptr,
                                &attrs, QString(), TDBTablePartitionAttr(), 0, true);
    }
    // Cleans up before the checks, so that a failed one leaves neither the subscription nor the
    // grant behind. The slot name is set to NONE first, since DROP SUBSCRIPTION would otherwise
    // try to reach the publisher to drop the slot there.
    runClient(Service::PostgreSQL, settings,
              QStringLiteral("ALTER SUBSCRIPTION rt_pgs_sub SET (slot_name = NONE);\nDROP SUBSCRIPTION rt_pgs_sub;\n"
                             "REVOKE SELECT ON pg_subscription FROM tabulix;"),
              ClientAccount::Admin);
    // The quotes around the placeholder are doubled because the connection string is itself a
    // literal. connect = false belongs to the creation alone and does not come back, and the
    // refresh is written as a comment, so running the script does not refresh.
    EXPECT_EQ(s(script),
              "-- Create subscription\r\nCREATE SUBSCRIPTION \"rt_pgs_sub\"\r\n  CONNECTION 'host=primary.example "
              "dbname=shop password=''********'' user=repl'\r\n  PUBLICATION orders, \"Other Pub\"\r\n  WITH (\r\n"
              "    enabled = false,\r\n    slot_name = 'rt_pgs_sub',\r\n    synchronous_commit = 'off'\r\n  );\r\n"
              "-- Set object owner\r\nALTER SUBSCRIPTION \"rt_pgs_sub\" OWNER TO postgres;\r\n\r\n"
              "--ALTER SUBSCRIPTION \"rt_pgs_sub\" REFRESH PUBLICATION;\r\n");
    EXPECT_FALSE(attrs.Text().contains(QLatin1String("secret"))) << s(attrs.Text());
}

// Jobs of the test account, one named (with a quote) and active, one unnamed
// and paused: their scripts, run after the jobs are unscheduled, give the
// scheduler's rows they had under new ids; a job scripted under a new name
// runs beside its source. February 30 never comes, so no job runs meanwhile.
TEST(PGJobScriptsDb, ScriptsScheduleTheJobsAgain)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::PostgreSQL);
    // pg_cron is not part of a plain server. Its absence is a failure on CI, where the test must
    // not drop out unnoticed, and a skip elsewhere.
    if (clientScalar(Service::PostgreSQL, settings,
                     QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'pg_cron';"))
        != QLatin1String("1")) {
        if (runningOnCi())
            FAIL() << "the job scheduler is not loaded in the test server";
        GTEST_SKIP() << "the job scheduler is not loaded in the test server";
    }
    // Both job commands carry rt_pgj, one in a literal and one in a comment, so the text finds the
    // jobs even where a job has no name.
    const QString cleanup =
        QStringLiteral("SELECT cron.unschedule(jobid) FROM cron.job WHERE command LIKE '%rt_pgj%';\n");
    runClient(Service::PostgreSQL, settings, cleanup, ClientAccount::Admin);
    // Scheduled by the test account, so the rows carry its user name. The call with two arguments
    // makes a job without a name.
    const ClientRun made = runClient(
        Service::PostgreSQL, settings,
        QStringLiteral("SELECT cron.schedule('rt_pgj''s nightly', '0 3 30 2 *', $$SELECT 'rt_pgj it''s'$$);\n"
                       "SELECT cron.schedule('*/5 * 30 2 *', 'VACUUM /* rt_pgj */');\n"));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    const ClientRun paused = runClient(
        Service::PostgreSQL, settings,
        QStringLiteral("SELECT cron.alter_job(jobid, active := false) FROM cron.job WHERE jobname IS NULL AND "
                       "command LIKE '%rt_pgj%';\n"),
        ClientAccount::Admin);
    ASSERT_TRUE(paused.ok()) << paused.err.toStdString();

    // Puts the unnamed job first and the named one second, an order that ids.at(0) and ids.at(1)
    // rely on below. arg() replaces %1 and leaves the % signs of the LIKE pattern alone, as no
    // digit follows them.
    const auto jobs = [&](const char *what) {
        return clientRows(Service::PostgreSQL, settings,
                          QStringLiteral("SELECT %1 FROM cron.job WHERE command LIKE '%rt_pgj%' "
                                         "ORDER BY jobname NULLS FIRST, jobid;")
                              .arg(QString::fromLatin1(what)),
                          ClientAccount::Admin);
    };
    // The job id is left out because the rebuilt jobs get new ones. concat_ws would skip a null
    // name, hence (none).
    const char rowText[] = "concat_ws(' | ', schedule, command, nodename, nodeport, database, username, active, "
                           "coalesce(jobname, '(none)'))";
    const QStringList before = jobs(rowText);
    const QStringList ids = jobs("jobid");
    ASSERT_EQ(ids.size(), 2) << s(before.join(u'\n'));
    const std::string where = " | localhost | " + std::to_string(settings.port) + " | " + s(settings.database)
                              + " | " + s(settings.user) + " | ";
    EXPECT_EQ(s(before.join(u'\n')), "*/5 * 30 2 * | VACUUM /* rt_pgj */" + where + "f | (none)\n"
                                      "0 3 30 2 * | SELECT 'rt_pgj it''s'" + where + "t | rt_pgj's nightly");

    // Scripted as the test account, which sees its own jobs only.
    const QString named = QStringLiteral("rt_pgj's nightly");
    QString script, copy;
    TStringList attrs;
    {
        ServerQuery server(Service::PostgreSQL, settings);
        // The id picks the job, which is how the one without a name is reached; its target and
        // source stay empty. The user stands where the view and routine tests pass a schema.
        const auto jobScript = [&](const QString &id, const QString &target, const QString &source,
                                   TStrings *attributes) {
            return PGObjectScript(id, QStringLiteral("JOB"), target, settings.user, source, settings.user,
                                  QStringLiteral(";"), &server.query, nullptr, attributes, QString(),
                                  TDBTablePartitionAttr(), 0, true);
        };
        script = jobScript(ids.at(0), QString(), QString(), nullptr) + jobScript(ids.at(1), named, named, &attrs);
        copy = jobScript(ids.at(1), QStringLiteral("rt_pgj weekly copy"), named, nullptr);
    }
    EXPECT_TRUE(attrs.Text().startsWith(QStringLiteral("job_id=") + ids.at(1) + QStringLiteral("\r\njob_name=") + named))
        << s(attrs.Text());

    QString unschedule;
    for (const QString &id : ids)
        unschedule += QStringLiteral("SELECT cron.unschedule(%1);\n").arg(id);
    const ClientRun gone = runClient(Service::PostgreSQL, settings, unschedule);
    ASSERT_TRUE(gone.ok()) << gone.err.toStdString();
    // With nothing left, the rows compared below must come from the script.
    ASSERT_TRUE(jobs("jobid").isEmpty());

    const ClientRun ran = runClient(Service::PostgreSQL, settings, script, ClientAccount::Admin);
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString() << "\n" << s(script);
    EXPECT_EQ(s(jobs(rowText).join(u'\n')), s(before.join(u'\n'))) << s(script);
    for (const QString &id : jobs("jobid"))
        EXPECT_FALSE(ids.contains(id)) << "job id " << s(id) << " used again";

    const ClientRun copied = runClient(Service::PostgreSQL, settings, copy, ClientAccount::Admin);
    ASSERT_TRUE(copied.ok()) << copied.err.toStdString() << "\n" << s(copy);
    // Three rows now: the copy has the schedule, command and active state of its source under the
    // new name, and the source is unchanged.
    EXPECT_EQ(s(jobs("concat_ws(' | ', schedule, command, active, jobname)").join(u'\n')),
              "*/5 * 30 2 * | VACUUM /* rt_pgj */ | f\n"
              "0 3 30 2 * | SELECT 'rt_pgj it''s' | t | rt_pgj weekly copy\n"
              "0 3 30 2 * | SELECT 'rt_pgj it''s' | t | rt_pgj's nightly");
    runClient(Service::PostgreSQL, settings, cleanup, ClientAccount::Admin);
}

} // namespace
