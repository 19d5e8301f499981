#pragma once

// Checks the dialect tests share: texts compared as standard strings, the
// column records a reader filled, the identifier makers of copies, and a
// connection of the program's own to a test server.

#include "platform/data/SqlConnection.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>
#include <string>

namespace tabulix::test {

// What one column record must hold. identityParams and stored are checked
// only when given.
struct ExpectedColumn {
    int index;
    const char *name, *sqlType;
    int size, scale;
    bool required;
    const char *defaultValue, *computed, *identity;
    const char *identityParams = nullptr;
    int stored = -1;
};

inline void expectColumns(const TwzColDefs &defs, std::initializer_list<ExpectedColumn> expected)
{
    for (const auto &e : expected) {
        ASSERT_LT(e.index, defs.Count()) << e.name;
        const TwzColDef *d = defs.Items(e.index);
        EXPECT_EQ(s(d->Name()), e.name);
        EXPECT_EQ(s(d->SQLType()), e.sqlType) << e.name;
        EXPECT_EQ(d->Size(), e.size) << e.name;
        EXPECT_EQ(d->Scale(), e.scale) << e.name;
        EXPECT_EQ(d->Required(), e.required) << e.name;
        EXPECT_EQ(s(d->DefaultValue()), e.defaultValue) << e.name;
        EXPECT_EQ(s(d->Computed()), e.computed) << e.name;
        EXPECT_EQ(s(d->IdentityType()), e.identity) << e.name;
        if (e.identityParams) {
            EXPECT_EQ(s(d->IdentityParams()), e.identityParams) << e.name;
        }
        if (e.stored >= 0) {
            EXPECT_EQ(d->ComputedStored(), e.stored != 0) << e.name;
        }
    }
}

// A free text, the identifier a copy's names are made of, and the index name
// made of it.
struct IdentifierCase {
    const char *text, *identifier, *indexName;
};

using IdentifierMaker = QString (*)(const QString &);

inline void expectIdentifierMakers(std::initializer_list<IdentifierCase> cases, IdentifierMaker toIdentifier,
                                   IdentifierMaker toIndexName)
{
    for (const auto &c : cases) {
        EXPECT_EQ(s(toIdentifier(QString::fromUtf8(c.text))), c.identifier) << c.text;
        EXPECT_EQ(s(toIndexName(QString::fromUtf8(c.text))), c.indexName) << c.text;
    }
}

// The program's own query on a test server, as the test account.
struct ServerQuery {
    TSQLConnection conn;
    TSQLQuery query;

    ServerQuery(Service service, const ServiceSettings &settings)
    {
        openServerConnection(service, settings, conn);
        query.SetConnection(&conn);
    }
};

} // namespace tabulix::test
