/*
 * Connects tests to the four databases and hides their differences in SQL, types and command-line
 * tools. DbSession::Open fills both the connection and m_settings, so client can reach the same
 * database from a separate process and check what the connection wrote. Tables are made and
 * dropped through ExecDdl, which repeats statements that collide with other sessions and may
 * reopen the connection while doing so.
 */
#include "tests/platform/data/DbServers.h"

#include <QProcess>
#include <QThread>
#include <QUuid>

namespace tabulix::test {

std::unique_ptr<DbSession> DbSession::Open(DbKind kind, QString &whyNot)
{
    auto s = std::make_unique<DbSession>();
    s->m_kind = kind;
    s->m_conn = std::make_unique<TSQLConnection>();
    TSQLConnection &c = *s->m_conn;
    if (kind == DbKind::SQLite) {
        // The session owns the directory. m_dir is declared before m_conn, so on destruction the
        // connection goes first and the file is no longer in use when the directory is removed.
        s->m_dir = std::make_unique<QTemporaryDir>();
        c.SetDriverName(QStringLiteral("QSQLITE"));
        c.DatabaseName = s->m_dir->filePath(QStringLiteral("test.sqlite"));
        // client passes this path to sqlite3, which must open the same file as the connection.
        s->m_settings.database = c.DatabaseName;
    } else {
        const Service service = kind == DbKind::PostgreSQL ? Service::PostgreSQL
                              : kind == DbKind::MariaDB ? Service::MariaDB : Service::Firebird;
        // No settings means no server to test on; the caller gets the reason in whyNot and can
        // skip the test.
        const auto settings = serviceSettings(service);
        if (!settings) {
            whyNot = QStringLiteral("test server not running: ") + serviceName(service);
            return nullptr;
        }
        s->m_settings = *settings;
        c.SetDriverName(kind == DbKind::PostgreSQL ? QStringLiteral("QPSQL")
                        : kind == DbKind::MariaDB ? QStringLiteral("QMYSQL") : QStringLiteral("QIBASE"));
        if (kind == DbKind::MariaDB)
            c.SetDBDrv(ddMariaDB);
        c.HostName = settings->host;
        c.Port = settings->port;
        c.UserName = settings->user;
        c.Password = settings->password;
        c.DatabaseName = settings->database;
    }
    c.Open();
    return s;
}

QString DbSession::uniqueName(const QString &stem) const
{
    // Firebird keeps unquoted names in capitals; so do its test tables.
    const QString name = stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    return m_kind == DbKind::Firebird ? name.toUpper() : name;
}

QStringList DbSession::client(const QString &sql) const
{
    QStringList args;
    QString program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray input;
    switch (m_kind) {
    case DbKind::SQLite:
        program = QStringLiteral("sqlite3");
        args << m_settings.database << sql;
        break;
    case DbKind::PostgreSQL:
        program = QStringLiteral("psql");
        // -X ignores the user's psqlrc, and -At prints bare rows without headers or alignment, so
        // the output holds values only.
        args << QStringLiteral("-X") << QStringLiteral("-At") << QStringLiteral("-h") << m_settings.host
             << QStringLiteral("-p") << QString::number(m_settings.port) << QStringLiteral("-U")
             << m_settings.user << QStringLiteral("-d") << m_settings.database << QStringLiteral("-c") << sql;
        env.insert(QStringLiteral("PGPASSWORD"), m_settings.password);
        break;
    case DbKind::MariaDB:
        program = QStringLiteral("mariadb");
        // -N drops the column names and --raw keeps special characters unescaped. TCP is forced
        // because the client would otherwise use a local socket for the host name localhost,
        // ignoring the port.
        args << QStringLiteral("-N") << QStringLiteral("-B") << QStringLiteral("--raw")
             << QStringLiteral("--protocol=TCP") << QStringLiteral("-h") << m_settings.host
             << QStringLiteral("-P") << QString::number(m_settings.port) << QStringLiteral("-u")
             << m_settings.user << m_settings.database << QStringLiteral("-e") << sql;
        env.insert(QStringLiteral("MYSQL_PWD"), m_settings.password);
        break;
    case DbKind::Firebird:
        program = QStringLiteral("isql-fb");
        // The password goes through the environment, never the command line.
        args << QStringLiteral("-q") << QStringLiteral("-ch") << QStringLiteral("UTF8")
             << QStringLiteral("%1/%2:%3").arg(m_settings.host).arg(m_settings.port).arg(m_settings.database);
        env.insert(QStringLiteral("ISC_USER"), m_settings.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), m_settings.password);
        // isql reads its statements from standard input. The terminator is added here, so sql
        // comes without a semicolon, and quit ends the program.
        input = (QStringLiteral("set heading off;\n") + sql + QStringLiteral(";\nquit;\n")).toUtf8();
        break;
    }
    const ProgramRun run = runWithTimeLimit(program, args, 60000, input, env);
    if (!run.finished) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    // A failing exit code marks the test as failed but does not stop it; whatever was printed is
    // still returned.
    if (run.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << ": " << run.err.toStdString();
    QStringList lines;
    // Splitting at LF means that a value with a line break fills several entries, which
    // visibleLineBreaks prevents. A row whose only value is empty disappears from the list.
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString DbSession::visibleLineBreaks(const QString &column) const
{
    const QString lf = m_kind == DbKind::PostgreSQL ? QStringLiteral("chr(10)")
                     : m_kind == DbKind::Firebird ? QStringLiteral("ascii_char(10)") : QStringLiteral("char(10)");
    // On PostgreSQL, column c gives replace(c, chr(10), '<LF>'). A CR before the LF stays in the
    // text.
    return QStringLiteral("replace(%1, %2, '<LF>')").arg(column, lf);
}

QString DbSession::typeOf(const char *family) const
{
    const QString f = QString::fromLatin1(family);
    const bool pg = m_kind == DbKind::PostgreSQL, my = m_kind == DbKind::MariaDB,
               fb = m_kind == DbKind::Firebird;
    // Only families that some server spells differently are handled; others, such as bigint or
    // numeric(12,2), fall through and are returned unchanged.
    if (f == QLatin1String("double"))
        return fb || pg ? QStringLiteral("double precision") : QStringLiteral("double");
    // Firebird and MariaDB set the character set on the column, so non-Latin text fits whatever
    // the database's default is. PostgreSQL has one encoding for the whole database.
    if (f == QLatin1String("wide"))
        return fb ? QStringLiteral("varchar(40) character set utf8")
             : my ? QStringLiteral("varchar(40) character set utf8mb4")
             : pg ? QStringLiteral("varchar(40)") : QStringLiteral("nvarchar(40)");
    if (f == QLatin1String("memo"))
        return fb ? QStringLiteral("blob sub_type text character set utf8") : QStringLiteral("text");
    // MariaDB's own timestamp converts between the session's time zone and UTC; datetime keeps the
    // value as written.
    if (f == QLatin1String("timestamp"))
        return my ? QStringLiteral("datetime") : QStringLiteral("timestamp");
    if (f == QLatin1String("blob"))
        return pg ? QStringLiteral("bytea") : fb ? QStringLiteral("blob sub_type binary") : QStringLiteral("blob");
    return f;
}

void CreateCountingTable(DbSession &db, const QString &table, int rows)
{
    TSQLConnection &conn = db.conn();
    const QString name = conn.QuoteIdentifier(table);
    ExecDdl(conn, QStringLiteral("create table %1 (id integer)").arg(name), table, true);
    switch (db.kind()) {
    case DbKind::PostgreSQL:
        conn.ExecSQL(QStringLiteral("insert into %1 select i from generate_series(1, %2) i").arg(name).arg(rows));
        break;
    case DbKind::Firebird:
        // The system table is crossed with itself only to get enough rows to number; its contents
        // are not used.
        conn.ExecSQL(QStringLiteral("insert into %1 select first %2 row_number() over () from rdb$types a "
                                    "cross join rdb$types b")
                         .arg(name)
                         .arg(rows));
        break;
    default:
        // Two short counts crossed: MariaDB stops a recursion at 1,000 steps.
        conn.ExecSQL(QStringLiteral("insert into %1 with recursive n(i) as (select 0 union all select i + 1 from n "
                                    "where i < 99) select a.i * 100 + b.i + 1 from n a cross join n b "
                                    "where a.i * 100 + b.i < %2")
                         .arg(name)
                         .arg(rows));
        break;
    }
}

void ExecDdl(TSQLConnection &conn, const QString &sql, const QString &table, bool creating)
{
    for (int attempt = 1;; ++attempt) {
        // After a collision the statement may have taken effect, so a retry first looks whether
        // the table is already as wanted. The first attempt skips this check; otherwise creating a
        // table whose name is taken would pass unnoticed.
        if (attempt > 1 && conn.GetTableNames(false).contains(table, Qt::CaseInsensitive) == creating)
            return;
        try {
            conn.StartTransaction();
            conn.ExecSQL(sql);
            conn.Commit();
            return;
        } catch (const EDatabaseError &e) {
            // Only messages containing "concurrent" lead to a retry; other errors go to the caller
            // at once, as does the tenth failure.
            if (attempt >= 10 || !e.message().contains(QLatin1String("concurrent")))
                throw;
            // A new session: the server ends whatever the failed one left open.
            conn.Close();
            conn.Open();
            // The wait grows from 50 ms to 450 ms, 2.25 seconds in all over nine retries.
            QThread::msleep(50 * attempt);
        }
    }
}

TableGuard::~TableGuard()
{
    // An exception leaving a destructor would end the whole test program. The guard holds only a
    // reference, so it must be destroyed before the session that owns the connection.
    try {
        if (m_conn.Connected())
            ExecDdl(m_conn, QStringLiteral("drop table ") + m_conn.QuoteIdentifier(m_name), m_name, false);
    } catch (const std::exception &) {
        // the test has reported what went wrong already
    }
}

} // namespace tabulix::test
