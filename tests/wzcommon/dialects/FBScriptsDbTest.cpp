// Firebird object scripts against the server: scripts of a fixture database,
// run with isql-fb after the objects are dropped, give the metadata that
// isql-fb -x extracted before; a copy of a table runs beside its source.

#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/wzUtils_FB.h"

#include "platform/rtl/StringList.h"
#include "tests/support/ServerClients.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A parent whose key columns are not in name order, a table of the column
// families with every kind of key, named and server-named unique
// constraints, a check, descending, inactive and expression indexes; a
// view, a procedure (one parameter VARCHAR(10) in UTF8), triggers of one
// and of several actions, an exception holding an apostrophe, a generator
// at 42 and a role with grants and a member.
const char kSetup[] = R"(CREATE ROLE RT_FB_ROLE;
CREATE TABLE RT_FB_PARENT (ID_B INTEGER NOT NULL, ID_A INTEGER NOT NULL, CODE VARCHAR(10),
  CONSTRAINT PK_RT_FB_PARENT PRIMARY KEY (ID_B, ID_A));
CREATE TABLE RT_FB_ORDERS (
  ID INTEGER NOT NULL,
  X1 INTEGER, X2 INTEGER,
  CODE VARCHAR(10),
  REF2 VARCHAR(10),
  QTY INTEGER,
  SMALL_N SMALLINT DEFAULT 7,
  BIG_N BIGINT,
  PRICE NUMERIC(10,2) DEFAULT 0,
  RATE DOUBLE PRECISION,
  FLAG BOOLEAN,
  NOTE VARCHAR(40) CHARACTER SET UTF8,
  FIXED_C CHAR(3),
  MEMO BLOB SUB_TYPE TEXT,
  PICTURE BLOB,
  DAY_D DATE,
  TIME_T TIME,
  CREATED TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  TOTAL COMPUTED BY (QTY * PRICE),
  CONSTRAINT PK_RT_FB_ORDERS PRIMARY KEY (ID),
  CONSTRAINT FK_RT_FB_ORDERS_PARENT FOREIGN KEY (X1, X2) REFERENCES RT_FB_PARENT (ID_B, ID_A) ON DELETE CASCADE,
  CONSTRAINT UQ_RT_FB_ORDERS_CODE UNIQUE (CODE),
  UNIQUE (REF2),
  CONSTRAINT CK_RT_FB_QTY CHECK (QTY > 0)
);
CREATE DESCENDING INDEX IX_RT_FB_CREATED ON RT_FB_ORDERS (CREATED);
CREATE INDEX IX_RT_FB_NOTE ON RT_FB_ORDERS (NOTE, QTY);
ALTER INDEX IX_RT_FB_NOTE INACTIVE;
CREATE INDEX IX_RT_FB_UPPER ON RT_FB_ORDERS COMPUTED BY (UPPER(NOTE));
CREATE VIEW RT_FB_VIEW (ID, QTY) AS SELECT ID, QTY FROM RT_FB_ORDERS;
SET TERM ^ ;
CREATE PROCEDURE RT_FB_PROC (P_ID INTEGER, P_NAME VARCHAR(10) CHARACTER SET UTF8)
RETURNS (R_COUNT INTEGER, R_NAME VARCHAR(10) CHARACTER SET UTF8)
AS
BEGIN
  SELECT COUNT(*) FROM RT_FB_ORDERS WHERE ID = :P_ID INTO :R_COUNT;
  R_NAME = P_NAME;
  SUSPEND;
END^
CREATE TRIGGER RT_FB_BI FOR RT_FB_ORDERS ACTIVE BEFORE INSERT POSITION 5
AS
BEGIN
  NEW.QTY = COALESCE(NEW.QTY, 1);
END^
CREATE TRIGGER RT_FB_BIU FOR RT_FB_ORDERS INACTIVE BEFORE INSERT OR UPDATE POSITION 3
AS
BEGIN
  NEW.NOTE = TRIM(NEW.NOTE);
END^
SET TERM ; ^
CREATE EXCEPTION RT_FB_ERR 'It''s wrong';
CREATE GENERATOR RT_FB_GEN;
SET GENERATOR RT_FB_GEN TO 42;
GRANT SELECT, INSERT ON RT_FB_ORDERS TO RT_FB_ROLE;
GRANT UPDATE (NOTE) ON RT_FB_ORDERS TO RT_FB_USER;
GRANT SELECT ON RT_FB_VIEW TO RT_FB_USER WITH GRANT OPTION;
GRANT EXECUTE ON PROCEDURE RT_FB_PROC TO RT_FB_USER;
GRANT RT_FB_ROLE TO RT_FB_USER;
COMMIT;
)";

// What depends on a table goes first: triggers, procedure and view before RT_FB_ORDERS, and that
// before RT_FB_PARENT, which its foreign key refers to. An object added to the setup needs a line
// here at the right place, or it stays behind and disturbs the next run.
const char kDrop[] = R"(DROP TRIGGER RT_FB_BI;
DROP TRIGGER RT_FB_BIU;
DROP PROCEDURE RT_FB_PROC;
DROP VIEW RT_FB_VIEW;
DROP TABLE RT_FB_ORDERS;
DROP TABLE RT_FB_PARENT;
DROP EXCEPTION RT_FB_ERR;
DROP GENERATOR RT_FB_GEN;
DROP ROLE RT_FB_ROLE;
COMMIT;
)";

// Also after a failed run: whatever exists goes.
const QString kCleanup = QStringLiteral("SET BAIL OFF;\nDROP TABLE RT_FB_ORDERS_COPY;\n") + QString::fromUtf8(kDrop);

// Drop statements stay off because the round trip removes the objects itself before it runs the
// script. The argument chooses between the two forms of constraints that the suite compares.
TDBObjectScriptOptions everythingButDrop(bool inlineConstraints)
{
    TDBObjectScriptOptions o;
    o.CreateTable = o.Grants = o.Indexes = o.PrimaryKey = o.ForeignKeys = o.CheckConstraints = true;
    o.InlineConstraints = inlineConstraints;
    return o;
}

// Builds one script for the whole fixture, in an order that can be run from top to bottom: role,
// tables, code, exception and generator, then the role's grants. Along the way it adds a text to
// attributes for each code object, the exception and the generator; those of the tables are not
// kept.
QString scriptDatabase(const ServiceSettings &settings, const TDBObjectScriptOptions &options,
                       QStringList *attributes)
{
    ServerQuery server(Service::Firebird, settings);
    // An entry is the name, a colon and the attribute list as text, where each attribute ends in a
    // carriage return and line feed. The checks of the round trip test look for exactly this form.
    auto attributesOf = [&](const QString &name, const TStringList &attrs) {
        *attributes << name + QStringLiteral(": ") + attrs.Text();
    };
    // The role comes first, bare, so that the tables can grant to it; its
    // own grants and members follow the objects they name.
    TDBObjectScriptOptions bare;
    // Default options leave the grants out, so this gives the CREATE ROLE statement alone.
    QString script = FBGetDBObjectDDL(QStringLiteral("ROLE"), QStringLiteral("RT_FB_ROLE"), QStringLiteral(";"),
                                      &server.query, &bare, nullptr, QString());
    // The parent has to come first, as RT_FB_ORDERS has a foreign key to it.
    for (const char *table : {"RT_FB_PARENT", "RT_FB_ORDERS"}) {
        TwzColDefs defs;
        QString quoted;
        TStringList attrs;
        script += GetDBObjectDDL(QString::fromUtf8(table), QString(), QStringLiteral(";"), ddFB, &server.query, defs,
                                 quoted, &attrs, &options);
    }
    // Views, procedures and triggers hold statements of their own: they run
    // under another terminator, as with any client.
    script += QStringLiteral("SET TERM ^ ;\n");
    // The view is asked for under the type TABLE. That it was recognised shows in its attributes,
    // where the test expects TYPE=VIEW.
    const struct {
        const char *type, *name;
    } code[] = {{"TABLE", "RT_FB_VIEW"}, {"PROCEDURE", "RT_FB_PROC"}, {"TRIGGER", "RT_FB_BI"}, {"TRIGGER", "RT_FB_BIU"}};
    for (const auto &c : code) {
        TStringList attrs;
        // The terminator passed here must match the SET TERM line above. With a semicolon the
        // client would cut a procedure or trigger at the first statement inside its body.
        script += FBGetDBObjectDDL(QString::fromUtf8(c.type), QString::fromUtf8(c.name), QStringLiteral("^"),
                                   &server.query, &options, &attrs, QString());
        attributesOf(QString::fromUtf8(c.name), attrs);
    }
    script += QStringLiteral("SET TERM ; ^\n");
    for (const char *type : {"EXCEPTION", "SEQUENCE"}) {
        TStringList attrs;
        // The first letter tells the two types apart: E picks the exception, anything else the
        // generator. Their attributes are filed under the type, not the object's name.
        script += FBGetDBObjectDDL(QString::fromUtf8(type),
                                   QString::fromUtf8(type[0] == 'E' ? "RT_FB_ERR" : "RT_FB_GEN"), QStringLiteral(";"),
                                   &server.query, &options, &attrs, QString());
        attributesOf(QString::fromUtf8(type), attrs);
    }
    const QString role = FBGetDBObjectDDL(QStringLiteral("ROLE"), QStringLiteral("RT_FB_ROLE"), QStringLiteral(";"),
                                          &server.query, &options, nullptr, QString());
    // Without its CREATE ROLE, which stands at the start.
    script += role.mid(role.indexOf(QStringLiteral("\r\n")) + 2);
    return script + QStringLiteral("COMMIT;\n");
}

// The parameter says whether constraints are written inline, so the whole round trip runs once for
// each form.
class FBScriptsDb : public testing::TestWithParam<bool> {};

TEST_P(FBScriptsDb, ScriptsRebuildTheDatabase)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::Firebird);
    // Clears what an interrupted run may have left, since the setup's CREATE statements fail on
    // objects that exist.
    runClient(Service::Firebird, settings, kCleanup);
    QStringList attributes;
    // The script is passed as a function because it can be made only while the fixture's objects
    // exist, that is, after the setup and before the drop. It fills attributes as it runs, so they
    // are read after this call.
    const RoundTripResult r = roundTrip(
        Service::Firebird, settings, QString::fromUtf8(kSetup),
        [&] { return scriptDatabase(settings, everythingButDrop(GetParam()), &attributes); }, QString::fromUtf8(kDrop),
        {});
    ASSERT_TRUE(r.failure.isEmpty()) << s(r.failure) << "\n" << s(r.script);
    // Two empty extracts would be equal as well. Looking for a trigger of the fixture makes sure
    // that the comparison below has something to compare.
    EXPECT_TRUE(r.before.contains(QLatin1String("RT_FB_BIU"))) << s(r.before);
    EXPECT_EQ(s(r.after), s(r.before)) << s(r.script);

    const QString all = attributes.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("RT_FB_VIEW: TYPE=VIEW\r\n"))) << s(all);
    // The trigger was created inactive, for two actions and at position 3, and all three facts
    // have to be read back from the catalogue.
    EXPECT_TRUE(all.contains(QStringLiteral("RT_FB_BIU: STATUS=INACTIVE\r\nTRIGGER_TYPE=BEFORE INSERT OR UPDATE\r\n"
                                            "TRIGGER_SEQUENCE=3\r\n")))
        << s(all);
    EXPECT_TRUE(all.contains(QStringLiteral("EXCEPTION: MESSAGE=It's wrong\r\n"))) << s(all);
    // The generator was set to 42 in the setup, so its current value is read and not just its
    // existence.
    EXPECT_TRUE(all.contains(QStringLiteral("SEQUENCE: GEN_ID=42\r\n"))) << s(all);
    runClient(Service::Firebird, settings, kCleanup);
}

INSTANTIATE_TEST_SUITE_P(Forms, FBScriptsDb, testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("Inline") : std::string("Sections"); });

TEST(FBScriptsCopyDb, CopyRunsBesideItsSource)
{
    TABULIX_REQUIRE_SERVICE(settings, Service::Firebird);
    runClient(Service::Firebird, settings, kCleanup);
    ASSERT_TRUE(runClient(Service::Firebird, settings, QString::fromUtf8(kSetup)).ok());
    // The parent row comes first: the order's X1 and X2, 1 and 2, refer to its ID_B and ID_A. A
    // quantity of 3 meets the check that it is above zero.
    ASSERT_TRUE(runClient(Service::Firebird, settings,
                          QStringLiteral("INSERT INTO RT_FB_PARENT VALUES (1, 2, 'P');\nINSERT INTO RT_FB_ORDERS (ID, X1, "
                                         "X2, CODE, QTY, NOTE) VALUES (1, 1, 2, 'C', 3, 'first');\nCOMMIT;\n"))
                    .ok());
    TDBObjectScriptOptions options = everythingButDrop(false);
    options.CopyData = true;
    // The roles and users of the source are given no rights on the copy.
    options.Grants = false;
    QString script;
    {
        // The block ends the life of this connection before the client runs the script.
        ServerQuery server(Service::Firebird, settings);
        script = FBObjectScript(QStringLiteral("TABLE"), QStringLiteral("RT_FB_ORDERS_COPY"),
                                QStringLiteral("RT_FB_ORDERS"), QStringLiteral(";"), &server.query, &options, nullptr,
                                QString());
    }
    // Constraint names are unique within a Firebird database, so a copy that repeated the source's
    // names could not be created beside it.
    EXPECT_FALSE(script.contains(QLatin1String("CONSTRAINT"))) << s(script);
    const ClientRun ran = runClient(Service::Firebird, settings, script);
    ASSERT_TRUE(ran.ok()) << s(ran.err) << "\n" << s(script);
    // Finding the row by its note shows that the data came along, not just the structure.
    EXPECT_EQ(clientScalar(Service::Firebird, settings,
                           QStringLiteral("SELECT COUNT(*) AS N FROM RT_FB_ORDERS_COPY WHERE NOTE = 'first';")),
              QStringLiteral("1"));
    // Puts the index names on one line so that a single value can be read. TRIM removes the
    // padding of the catalogue's fixed-width names, the cast turns the blob that LIST returns into
    // plain text, and names the server made itself are left out.
    const QString joined = clientScalar(
        Service::Firebird, settings,
        QStringLiteral("SELECT CAST(LIST(TRIM(RDB$INDEX_NAME), ' ') AS VARCHAR(1000)) AS NAMES FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                       "'RT_FB_ORDERS_COPY' AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$';"));
    for (const char *name : {"IDX_RT_FB_ORDERS_COPY_CREATED", "IDX_RT_FB_ORDERS_COPY_NOTE_QTY", "IDX_RT_FB_ORDERS_COPY_"})
        EXPECT_TRUE(joined.contains(QString::fromUtf8(name))) << name << " in " << s(joined);
    for (const QString &index : joined.split(u' ', Qt::SkipEmptyParts))
        EXPECT_LE(index.size(), 31) << s(index);
    runClient(Service::Firebird, settings, kCleanup);
}

} // namespace
