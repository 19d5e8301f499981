#pragma once

// A query bound to a recorded Oracle catalogue, for the Oracle unit's tests.

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/RecordedSqlDriver.h"

#include <QStringList>

namespace tabulix::test {

struct RecordedOra {
    RecordedCatalogue cat;
    TSQLConnection conn;
    TSQLQuery q;

    explicit RecordedOra(TDbEngine engine = grwFireDAC)
    {
        openRecordedConnection(conn, cat, ddORA, engine);
        q.SetConnection(&conn);
    }
    // The statements sent so far.
    QStringList sent() const
    {
        QStringList out;
        for (const auto &st : cat.log())
            out << st.sql;
        return out;
    }
};

} // namespace tabulix::test
