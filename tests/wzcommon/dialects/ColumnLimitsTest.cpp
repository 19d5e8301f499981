// Numbers and texts at each dialect's limits: a decimal gets the target's
// decimal up to its real maximum, the same for every kind of number of the
// same size, and is refused beyond it naming the column and the limit; a
// float without a scale is a double everywhere; texts are counted in the
// bytes of the character set. The servers here make each column and keep a
// value that fills it.

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

#include "tests/support/ServerClients.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

using namespace tabulix;
using namespace tabulix::test;

namespace column_limits_test {

// A numeric column of one kind: how a source describes a number of p digits.
enum class NumberKind {
    WholeFloat,  // a float column definition of scale 0 (NUMBER(p), DECIMAL(p, 0))
    ScaledFloat, // a float column definition of scale 10
    Bcd,         // a BCD field of scale 2
    WholeFmtBcd, // an FMTBcd field of scale 0
    Double,      // a float column definition with a precision and no scale
};

struct Kind {
    NumberKind kind;
    const char *name;
    int scale;
};

const Kind kKinds[] = {
    {NumberKind::WholeFloat, "whole_float", 0},
    {NumberKind::ScaledFloat, "scaled_float", 10},
    {NumberKind::Bcd, "bcd", 2},
    {NumberKind::WholeFmtBcd, "whole_fmtbcd", 0},
    {NumberKind::Double, "double", -1},
};

const int kPrecisions[] = {18, 19, 38, 39, 65, 66, 100};

struct Target {
    const char *name;
    TDBDrv drv;
    int digits;                     // the most digits its decimal keeps; 0: no limit
    const char *wholeBeyond;        // the type of whole numbers beyond the limit, or none: refused
    const char *doubleType;         // what a float without a scale becomes
    std::optional<Service> service; // the server here that runs it
    bool sqlite = false;
};

void PrintTo(const Target &t, std::ostream *os)
{
    *os << t.name;
}

const Target kTargets[] = {
    {"Oracle", ddORA, 38, nullptr, "BINARY_DOUBLE", std::nullopt},
    {"PostgreSQL", ddPGSQL, 1000, nullptr, "DOUBLE PRECISION", Service::PostgreSQL},
    {"SQLServer", ddMSSQL, 38, nullptr, "FLOAT(53)", std::nullopt},
    {"MySQL", ddMYSQL, 65, nullptr, "FLOAT(53)", Service::MariaDB},
    {"MariaDB", ddMariaDB, 65, nullptr, "DOUBLE", Service::MariaDB},
    // Firebird 3's BIGINT: a whole number refused at load rather than rounded.
    {"Firebird", ddFB, 18, "BIGINT", "FLOAT(53)", Service::Firebird},
    // SQLite takes any declared precision.
    {"SQLite", ddSQLite, 0, nullptr, "FLOAT", std::nullopt, true},
};

QString columnName(const Kind &k, int precision)
{
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(k.name)).arg(precision);
}

// The column text of a number of `precision` digits of the kind; throws
// when the target refuses it.
QString numberColumn(const Kind &k, int precision, TDBDrv target)
{
    const QString name = columnName(k, precision);
    if (k.kind == NumberKind::Bcd || k.kind == NumberKind::WholeFmtBcd) {
        TFieldDef fd;
        fd.Name = name;
        fd.DataType = k.kind == NumberKind::Bcd ? ftBCD : ftFMTBcd;
        fd.Size = k.scale;
        fd.Precision = precision;
        return GetColumnTypeSQL(&fd, nullptr, grwFireDAC, target, false, ddUnknown);
    }
    TwzColDefs defs;
    TwzColDef *def = defs.AddItem(name, ftFloat, false, precision, k.scale, QStringLiteral("NUMERIC"), QString(),
                                  QString(), QString(), QString(), QString(), QString(), false, false, QString(),
                                  QString());
    return GetColumnTypeSQL(nullptr, def, grwFireDAC, target, false, ddUnknown);
}

// The largest value of the column: all nines.
QString fullValue(const Kind &k, int digits)
{
    const int scale = std::max(k.scale, 0);
    QString v = QString(digits - scale, u'9');
    if (scale > 0)
        v += u'.' + QString(scale, u'9');
    return v;
}

struct Made {
    QString name, text, value;
    int chars = -1; // a text's length in characters
};

// Every number column the target takes, checked against what it must be;
// the refused ones are checked here too.
QList<Made> numberColumns(const Target &t)
{
    QList<Made> made;
    for (const Kind &k : kKinds) {
        for (int p : kPrecisions) {
            const QString name = columnName(k, p);
            const bool beyond = t.digits > 0 && p > t.digits;
            if (k.kind == NumberKind::Double) {
                EXPECT_EQ(numberColumn(k, p, t.drv).toStdString(), t.doubleType) << name.toStdString();
                continue;
            }
            const bool whole = k.scale == 0;
            if (beyond && !(whole && t.wholeBeyond)) {
                try {
                    const QString text = numberColumn(k, p, t.drv);
                    ADD_FAILURE() << name.toStdString() << " became " << text.toStdString();
                } catch (const EDatabaseError &e) {
                    EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
                    EXPECT_TRUE(e.message().contains(QStringLiteral("at most %1 digits").arg(t.digits)))
                        << e.message().toStdString();
                }
                continue;
            }
            const QString text = numberColumn(k, p, t.drv);
            if (beyond) {
                EXPECT_EQ(text.toStdString(), t.wholeBeyond) << name.toStdString();
                made << Made{name, text, fullValue(k, 18)};
            } else if (t.sqlite) {
                // SQLite keeps every number as a 64-bit integer or a double
                // whatever the declared type.
                made << Made{name, text, fullValue(k, p)};
            } else {
                // The precision and scale asked for, never fewer.
                EXPECT_TRUE(text.endsWith(QStringLiteral("(%1, %2)").arg(p).arg(k.scale))) << text.toStdString();
                made << Made{name, text, fullValue(k, p)};
            }
        }
    }
    return made;
}

class ColumnLimits : public testing::TestWithParam<Target> {};

TEST_P(ColumnLimits, DecimalsUpToTheLimitForEveryKindAndRefusedBeyond)
{
    numberColumns(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Targets, ColumnLimits, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target> &info) { return std::string(info.param.name); });

// The cases the faults were seen with.
TEST(ColumnLimitsCases, WiderThanTheTargetIsRefusedNarrowerIsNever)
{
    const struct {
        TFieldType type;
        int precision, scale;
        bool fieldDef;
        TDBDrv target;
        const char *expected; // empty: refused
    } cases[] = {
        {ftFloat, 40, 10, false, ddFB, ""},
        {ftFloat, 100, 0, false, ddMSSQL, ""},
        {ftFloat, 100, 0, false, ddMYSQL, ""},
        {ftFloat, 100, 0, false, ddMariaDB, ""},
        {ftFloat, 100, 0, false, ddORA, ""},
        {ftFMTBcd, 100, 0, true, ddMariaDB, ""},
        {ftFMTBcd, 100, 0, true, ddPGSQL, "NUMERIC(100, 0)"},
        {ftFloat, 60, -1, false, ddPGSQL, "DOUBLE PRECISION"},
        {ftFloat, 60, -1, false, ddRedshift, "DOUBLE PRECISION"},
        {ftBCD, 39, 2, true, ddRedshift, ""},
        // Whole numbers beyond 18 digits: Firebird's BIGINT; InterBase has none.
        {ftFloat, 19, 0, false, ddFB, "BIGINT"},
        {ftFMTBcd, 30, 0, true, ddFB, "BIGINT"},
        {ftFloat, 19, 0, false, ddIB, ""},
        // MySQL and MariaDB keep 30 places.
        {ftFMTBcd, 40, 31, true, ddMariaDB, ""},
        {ftFMTBcd, 40, 30, true, ddMariaDB, "DECIMAL(40, 30)"},
        // A decimal with a precision and no scale is whole.
        {ftBCD, 12, -1, false, ddMSSQL, "DECIMAL(12, 0)"},
        // A double of unknown size keeps its range on Oracle.
        {ftFloat, 0, -1, true, ddORA, "BINARY_DOUBLE"},
        {ftSingle, 0, -1, true, ddORA, "BINARY_FLOAT"},
        {ftFloat, 53, -1, false, ddORA, "BINARY_DOUBLE"},
    };
    for (const auto &c : cases) {
        const QString name = QStringLiteral("amount");
        QString text;
        try {
            if (c.fieldDef) {
                TFieldDef fd;
                fd.Name = name;
                fd.DataType = c.type;
                fd.Size = std::max(c.scale, 0);
                fd.Precision = c.precision;
                text = GetColumnTypeSQL(&fd, nullptr, grwFireDAC, c.target, false, ddUnknown);
            } else {
                TwzColDefs defs;
                TwzColDef *def = defs.AddItem(name, c.type, false, c.precision, c.scale, QString(), QString(),
                                              QString(), QString(), QString(), QString(), QString(), false, false,
                                              QString(), QString());
                text = GetColumnTypeSQL(nullptr, def, grwFireDAC, c.target, false, ddUnknown);
            }
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Column amount holds decimals of ")))
                << e.message().toStdString();
            text.clear();
        }
        EXPECT_EQ(text.toStdString(), c.expected)
            << int(c.type) << " " << c.precision << "," << c.scale << " -> " << int(c.target);
    }
}

// A MySQL or MariaDB column of four-byte characters holds 16383 of them;
// SQL Server keeps a wide memo's characters in an N type only.
TEST(ColumnLimitsCases, LongAndWideTexts)
{
    const struct {
        TFieldType type;
        int length;
        TDBDrv target;
        const char *expected;
    } cases[] = {
        {ftWideString, 16383, ddMariaDB, "VARCHAR(16383)"}, {ftWideString, 16384, ddMariaDB, "MEDIUMTEXT"},
        {ftString, 16384, ddMYSQL, "MEDIUMTEXT"},           {ftFixedChar, 16384, ddMYSQL, "MEDIUMTEXT"},
        {ftFixedChar, 300, ddMariaDB, "VARCHAR(300)"},      {ftWideMemo, 0, ddMSSQL, "NVARCHAR(max)"},
        {ftWideMemo, 100, ddMSSQL, "NVARCHAR(100)"},        {ftWideMemo, 4001, ddMSSQL, "NVARCHAR(max)"},
    };
    for (const auto &c : cases) {
        TFieldDef fd;
        fd.Name = QStringLiteral("t");
        fd.DataType = c.type;
        fd.Size = c.length;
        EXPECT_EQ(GetColumnTypeSQL(&fd, nullptr, grwFireDAC, c.target, false, ddUnknown).toStdString(), c.expected)
            << int(c.type) << " " << c.length << " -> " << int(c.target);
    }
}

// Texts: Firebird counts a column's length in bytes of the character set,
// four a character in UTF8, the database's set, which a column without one
// takes and which is not known here.
TEST(ColumnLimitsCases, FirebirdTextsCountBytes)
{
    const struct {
        TFieldType type;
        int length;
        const char *charset;
        const char *expected;
    } cases[] = {
        {ftString, 8191, "", "VARCHAR(8191)"},
        {ftString, 8192, "", "BLOB SUB_TYPE 1"},
        {ftFixedWideChar, 8191, "", "CHAR(8191)"},
        {ftFixedChar, 8192, "", "BLOB SUB_TYPE 1"},
        {ftWideString, 16383, "UTF8", "BLOB SUB_TYPE 1 CHARACTER SET UTF8"},
        {ftString, 10921, "UNICODE_FSS", "VARCHAR(10921) CHARACTER SET UNICODE_FSS"},
        {ftString, 10922, "UNICODE_FSS", "BLOB SUB_TYPE 1 CHARACTER SET UNICODE_FSS"},
        {ftString, 32765, "WIN1251", "VARCHAR(32765) CHARACTER SET WIN1251"},
        {ftString, 32766, "WIN1251", "BLOB SUB_TYPE 1 CHARACTER SET WIN1251"},
        {ftFixedChar, 32767, "ISO8859_1", "CHAR(32767) CHARACTER SET ISO8859_1"},
    };
    for (const auto &c : cases) {
        TwzColDefs defs;
        TwzColDef *def = defs.AddItem(QStringLiteral("t"), c.type, false, c.length, -1, QString(), QString(), QString(),
                                      QString::fromLatin1(c.charset), QString(), QString(), QString(), false, false,
                                      QString(), QString());
        EXPECT_EQ(GetColumnTypeSQL(nullptr, def, grwFireDAC, ddFB, false, ddUnknown).toStdString(), c.expected)
            << c.length << " " << c.charset;
    }
}

const int kLengths[] = {8191, 8192, 16383, 16384};
const TFieldType kTextTypes[] = {ftString, ftWideString, ftFixedChar, ftFixedWideChar};

QString textColumn(TFieldType type, int length, TDBDrv target)
{
    TFieldDef fd;
    fd.Name = QStringLiteral("t");
    fd.DataType = type;
    fd.Size = length;
    return GetColumnTypeSQL(&fd, nullptr, grwFireDAC, target, false, ddUnknown);
}

// A text that fills the column: characters of four and two bytes, as many
// as a literal of the server may hold (Firebird's: 32765 bytes).
QString fullText(int length)
{
    const int wide = length <= 8191 ? length / 2 : length / 4;
    QString text;
    for (int i = 0; i < wide; ++i)
        text += length <= 8191 ? QStringLiteral("😀") : QStringLiteral("Ж");
    return text + QString(length - wide, length <= 8191 ? u'Ж' : u'm');
}

class ColumnLimitsDb : public testing::TestWithParam<Target> {};

ProgramRun sqlite(const QString &file, const QString &script)
{
    return runWithTimeLimit(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file}, 60000, script.toUtf8());
}

// Each number and text column the target takes is one table of the
// server, which keeps a value that fills it digit for digit and character
// for character.
TEST_P(ColumnLimitsDb, ServerMakesEveryColumnAndKeepsItsFullValue)
{
    const Target &t = GetParam();
    QList<Made> made = numberColumns(t);
    for (TFieldType type : kTextTypes) {
        for (int length : kLengths)
            made << Made{QStringLiteral("text_%1_%2").arg(int(type)).arg(length), textColumn(type, length, t.drv),
                         u'\'' + fullText(length) + u'\'', length};
    }
    const QString prefix = "cl" + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
    // A Firebird literal holds 16383 characters: longer texts go in two.
    auto literal = [&t](const Made &m) -> QString {
        if (t.service != Service::Firebird || m.chars <= 16383)
            return m.value;
        const qsizetype half = m.value.size() / 2;
        return m.value.left(half) + QStringLiteral("' || '") + m.value.mid(half);
    };
    QString script;
    for (const Made &m : made) {
        script += QStringLiteral("create table %1%2 (c %3);\ninsert into %1%2 (c) values (%4);\n")
                      .arg(prefix, m.name, m.text, literal(m));
    }
    if (t.sqlite) {
        QTemporaryDir dir;
        const ProgramRun r = sqlite(dir.filePath(QStringLiteral("t.db")), script);
        EXPECT_TRUE(r.succeeded()) << r.err.toStdString();
        return;
    }
    TABULIX_REQUIRE_SERVICE(s, *t.service);
    const ClientRun run = runClient(*t.service, s, script);
    ASSERT_TRUE(run.ok()) << run.err.toStdString();
    // One query names every column whose value is not kept whole.
    QStringList checks, drops;
    for (const Made &m : made) {
        const QString table = prefix + m.name;
        const QString kept = m.chars >= 0
                                 ? QStringLiteral("(select char_length(c) from %1) = %2").arg(table).arg(m.chars)
                                 : QStringLiteral("(select count(*) from %1 where c = %2) = 1").arg(table, m.value);
        checks << QStringLiteral("case when %1 then '' else '%2 ' end").arg(kept, m.name);
        drops << QStringLiteral("drop table %1;").arg(table);
    }
    checks.prepend(QStringLiteral("'checked:'"));
    const QString lost = *t.service == Service::MariaDB ? "concat(" + checks.join(QStringLiteral(", ")) + u')'
                                                        : checks.join(QStringLiteral(" || "));
    const QString from = *t.service == Service::Firebird ? QStringLiteral(" from rdb$database") : QString();
    EXPECT_EQ(clientScalar(*t.service, s, "select " + lost + from + u';').trimmed().toStdString(), "checked:");
    runClient(*t.service, s, drops.join(u'\n'));
}

// The targets with a server or client here.
std::vector<Target> serverTargets()
{
    std::vector<Target> targets;
    for (const Target &t : kTargets) {
        if (t.service || t.sqlite)
            targets.push_back(t);
    }
    return targets;
}

INSTANTIATE_TEST_SUITE_P(Servers, ColumnLimitsDb, testing::ValuesIn(serverTargets()),
                         [](const testing::TestParamInfo<Target> &info) { return std::string(info.param.name); });

} // namespace column_limits_test
