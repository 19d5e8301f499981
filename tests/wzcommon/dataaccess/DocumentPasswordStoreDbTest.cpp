// The user's ~/.pgpass on the program's own PostgreSQL driver: it lends its
// password to a document's connection only where the document points
// exactly at a database the user registered.

#include "wzcommon/dataaccess/WZTblUtilsOpen.h"

#include "tests/support/TestSupport.h"
#include "tests/wzcommon/dataaccess/DataAccessTestSupport.h"
#include "wzcommon/dataaccess/wzConnectionOrigin.h"
#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// A home of the test's own, holding only a ~/.pgpass.
class PgpassHome {
public:
    explicit PgpassHome(const QByteArray &line)
    {
        for (const char *name : {"HOME", "PGPASSFILE", "PGPASSWORD"})
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qunsetenv("PGPASSFILE");
        qunsetenv("PGPASSWORD");
        qputenv("HOME", m_dir.path().toUtf8());
        QFile file(m_dir.filePath(QStringLiteral(".pgpass")));
        if (file.open(QIODevice::WriteOnly) && file.write(line + '\n') == line.size() + 1)
            m_written = file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    ~PgpassHome()
    {
        for (const auto &[name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    PgpassHome(const PgpassHome &) = delete;
    PgpassHome &operator=(const PgpassHome &) = delete;
    bool written() const { return m_written; }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
    bool m_written = false;
};

class DocumentPasswordStoreDb : public TempSettingsTest {};

} // namespace

TEST_F(DocumentPasswordStoreDb, PgpassServesADocumentOnlyOnTheUsersRegisteredDatabase)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    // A line for any port and database of the server.
    const PgpassHome home(QStringLiteral("%1:*:*:%2:%3").arg(s.host, s.user, s.password).toUtf8());
    ASSERT_TRUE(home.written());
    const auto describe = [&s](TConnectionAttrs &attrs) {
        attrs.Initialize(grwFireDAC, ddPGSQL, dntAlias);
        attrs.SetParamValue(cprServer, s.host);
        attrs.SetParamValue(cprPort, QString::number(s.port));
        attrs.SetParamValue(cprDatabase, s.database);
        attrs.SetParamValue(cprUserName, s.user);
    };
    const auto open = [](TConnectionAttrs &attrs, TDBConnectionInfoList &list, QString &error) {
        QObject *dbObj = nullptr;
        QString user, password, dbName;
        int index = -1;
        const bool opened = OpenDBConnection(nullptr, dbObj, true, {}, {}, {}, nullptr, &list, attrs, nullptr, true,
                                             true, false, user, password, index, dbName, error, coDocument);
        std::unique_ptr<QObject> owned(dbObj);
        return opened;
    };

    // Nothing registered: the document's server gets no password.
    {
        TDBConnectionInfoList list;
        TConnectionAttrs document;
        describe(document);
        document.SetModified(false);
        QString error;
        EXPECT_FALSE(open(document, list, error));
        EXPECT_TRUE(error.contains(QLatin1String("no password supplied"))) << error.toStdString();
    }
    // The user registered that very database, user and all: the document
    // opens as the entry, and libpq reads the password file for it.
    {
        TDBConnectionInfoList list;
        TConnectionAttrs own;
        describe(own);
        own.SetParamValue(cprName, QStringLiteral("Sales"));
        list.Add(own);
        TConnectionAttrs document;
        describe(document);
        document.SetModified(false);
        QString error;
        EXPECT_TRUE(open(document, list, error)) << error.toStdString();
    }
}
