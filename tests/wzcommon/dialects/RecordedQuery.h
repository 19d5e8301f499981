#pragma once

// What the dialect units' tests share: a query bound to a recorded
// catalogue of one dialect, and the golden scripts they are held against.

#include "platform/data/ReadOnlyStatements.h"
#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/RecordedSqlDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dialects/DialectTestSupport.h"

#include <QFile>

#include <QStringList>

namespace tabulix::test {

struct RecordedQuery {
    RecordedCatalogue cat;
    TSQLConnection conn;
    TSQLQuery q;

    TDBDrv drv;

    explicit RecordedQuery(TDBDrv drv_, TDbEngine engine = grwFireDAC) : drv(drv_)
    {
        openRecordedConnection(conn, cat, drv, engine);
        q.SetConnection(&conn);
    }
    // Oracle and SQL Server are reached through ODBC, where a text with a
    // ';' before more is refused: every catalogue statement must pass.
    ~RecordedQuery()
    {
        if (drv != ddORA && drv != ddMSSQL)
            return;
        for (const auto &st : cat.log())
            EXPECT_FALSE(HoldsSeveralStatements(st.sql)) << qPrintable(st.sql);
    }
    RecordedQuery(const RecordedQuery &) = delete;
    RecordedQuery &operator=(const RecordedQuery &) = delete;
    // The statements sent so far.
    QStringList sent() const
    {
        QStringList out;
        for (const auto &st : cat.log())
            out << st.sql;
        return out;
    }
};

// A golden script below tests/fixtures/dialects. Scripts are kept with plain
// line ends; statements end their lines with CR LF.
inline QString goldenScript(const QString &relative)
{
    QFile f(fixturePath(QStringLiteral("dialects/") + relative));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing golden %1)").arg(relative);
    return QString::fromUtf8(f.readAll()).replace(u'\n', QStringLiteral("\r\n"));
}

// An Oracle catalogue.
struct RecordedOra : RecordedQuery {
    explicit RecordedOra(TDbEngine engine = grwFireDAC) : RecordedQuery(ddORA, engine) {}
};

} // namespace tabulix::test
