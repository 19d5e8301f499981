/*
 * Fills SQLite files and server tables with test data and points a report's data options at them.
 * A fixture or scratch table writes through a connection of its own, while the report is handed
 * connection attributes and opens its dataset from those. Tables and rows therefore have to exist
 * before the report's data is opened. Destructors undo the setup, so these objects should outlive
 * the report's use of the data.
 */
#include "DataTestSupport.h"

#include "tests/support/ServerClients.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace tabulix::test {

SqliteFixture::SqliteFixture(QString path)
    : m_path(std::move(path))
    , m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // Only the connection's name is kept as a member; a stored QSqlDatabase would still be in use
    // when the destructor removes the connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

SqliteFixture::~SqliteFixture()
{
    // The temporary handle ends with this statement, so none is left when removeDatabase runs.
    // Passing false looks the connection up without reopening it.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void SqliteFixture::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

void SqliteFixture::insertBlobs(const QString &sql, const QList<std::pair<int, QByteArray>> &rows)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // ASSERT leaves only this function, so the calling test runs on unless it checks for the
    // failure.
    ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const auto &[id, bytes] : rows) {
        q.bindValue(0, id);
        // An empty array is bound as a typed null: {3, ""} stores NULL for id 3, not a blob of
        // length zero.
        q.bindValue(1, bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

void openSQLiteReportData(TWZReport &report, const QString &path, const QString &sql)
{
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, path);
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetConnectionAttrs(&attrs);
    data.SetDatasetText(sql);
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();
}

void describeServerAttrs(TConnectionAttrs &attrs, TDBDrv drv, const ServiceSettings &s, const QString &password)
{
    attrs.Initialize(grwFireDAC, drv, dntUnknown);
    attrs.SetParamValue(cprServer, s.host);
    attrs.SetParamValue(cprPort, QString::number(s.port));
    attrs.SetParamValue(cprDatabase, s.database);
    attrs.SetParamValue(cprUserName, s.user);
    attrs.SetParamValue(cprPassword, password);
}

void describeServer(TwzReportDataOptions &data, TDBDrv drv, const ServiceSettings &s, const QString &password)
{
    TConnectionAttrs attrs;
    describeServerAttrs(attrs, drv, s, password);
    data.SetConnectionAttrs(&attrs);
}

ServerScratchTable::ServerScratchTable(Service service, TDBDrv drv, const ServiceSettings &settings,
                                       const QString &prefix, const QStringList &statements)
    : m_drv(drv), m_settings(settings),
      m_name(prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      m_conn(std::make_unique<TSQLConnection>())
{
    openServerConnection(service, settings, *m_conn);
    // Statements run in list order, so the one creating the table comes first.
    for (const QString &statement : statements)
        m_conn->ExecSQL(statement.arg(m_name));
}

ServerScratchTable::~ServerScratchTable()
{
    try {
        m_conn->ExecSQL("drop table " + m_name);
        // Ignored: a destructor never throws; a table left over has a name of its own.
    } catch (...) {
    }
}

void ServerScratchTable::open(TWZReport &report, const QString &select)
{
    TwzReportDataOptions &data = *report.DataOptions();
    describeServer(data, m_drv, m_settings, m_settings.password);
    data.SetDatasetText(select.arg(m_name));
    QString error;
    // A failed open returns here, before the dataset is activated.
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();
}

ClientTableDrop::~ClientTableDrop()
{
    runClient(service, settings, "drop table " + table + ";");
}

} // namespace tabulix::test
