/*
 * Gives tests their surroundings: fixture and golden files, text comparison with readable
 * messages, the settings of test servers, and child processes with a time limit. Server settings
 * come from environment variables first and from a services file second, both under names built
 * from serviceName. The functions keep nothing between calls, so environment and files are read
 * afresh each time.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace tabulix::test {

QString fixturePath(const QString &relative)
{
    return QDir(QStringLiteral(TABULIX_FIXTURES_DIR)).filePath(relative);
}

// With TABULIX_UPDATE_GOLDENS set, to whatever value, the current bytes are written first and then
// read back, so a successful update returns what the test passed in. An unreadable file gives a
// null array, which goldenText passes on as a null string.
QByteArray goldenBytes(const QString &relative, const QByteArray &current)
{
    const QString path = fixturePath(relative);
    if (qEnvironmentVariableIsSet("TABULIX_UPDATE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(current);
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QString goldenText(const QString &relative, const QString &current)
{
    const QByteArray bytes = goldenBytes(relative, current.toUtf8());
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes);
}

QString firstDifferingLine(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    // value(i) gives an empty string past the end, so a missing line equals an empty one: "a" and
    // "a" with a trailing newline count as the same.
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        if (a.value(i) == e.value(i))
            continue;
        const qsizetype from = qMax<qsizetype>(0, i - 3);
        // Both excerpts go into one arg call, so a %3 inside the actual text is not taken for a
        // placeholder.
        return QStringLiteral("line %1:\n%2\ninstead of\n%3")
            .arg(i + 1)
            .arg(a.mid(from, 6).join(QLatin1Char('\n')), e.mid(from, 6).join(QLatin1Char('\n')));
    }
    return {};
}

// Each word is searched for after the end of the previous match, so {"a", "a"} needs two separate
// occurrences in one line. Words are plain substrings, and an empty word list matches the first
// line. Returns -1 when no line fits.
qsizetype lineWithWordsInOrder(const QStringList &lines, const QStringList &words)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &word : words) {
            at = lines[index].indexOf(word, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += word.size();
        }
        if (all)
            return index;
    }
    return -1;
}

// These names are part of the variable names that serviceSettings reads, such as TABULIX_PG_HOST.
QString serviceName(Service service)
{
    switch (service) {
    case Service::PostgreSQL: return QStringLiteral("PG");
    case Service::MariaDB: return QStringLiteral("MYSQL");
    case Service::Firebird: return QStringLiteral("FB");
    }
    return {};
}

namespace {

// KEY=VALUE lines of the file that scripts/services writes.
QHash<QString, QString> readServicesFile()
{
    QHash<QString, QString> values;
    const auto env = QProcessEnvironment::systemEnvironment();
    QString path = env.value(QStringLiteral("TABULIX_SERVICES_ENV"));
    if (path.isEmpty())
        path = QStringLiteral("/tmp/tabulix-services/services.env");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7);
        // Splits at the first equals sign, so a value may contain more of them: export A='b=c'
        // gives the key A and the value b=c. Lines without a key are skipped, and a repeated key
        // keeps its last value.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char('#')))
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('"'))))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq), value);
    }
    return values;
}

} // namespace

std::optional<ServiceSettings> serviceSettings(Service service)
{
    const QString prefix = QStringLiteral("TABULIX_") + serviceName(service) + QLatin1Char('_');
    const auto env = QProcessEnvironment::systemEnvironment();
    const auto file = readServicesFile();
    auto value = [&](const char *key) {
        const QString name = prefix + QLatin1String(key);
        // The environment wins for each key on its own, even when the variable is set but empty,
        // so a single setting can be overridden.
        return env.contains(name) ? env.value(name) : file.value(name);
    };
    ServiceSettings s;
    s.host = value("HOST");
    s.port = value("PORT").toInt();
    s.user = value("USER");
    s.password = value("PASSWORD");
    s.database = value("DATABASE");
    s.adminHost = value("ADMIN_HOST");
    if (s.adminHost.isEmpty())
        s.adminHost = value("ADMIN_SOCKET");
    s.adminUser = value("ADMIN_USER");
    // Only host and database decide whether the service counts as configured. Other missing
    // settings stay empty, and a missing or non-numeric port becomes 0.
    if (s.host.isEmpty() || s.database.isEmpty())
        return std::nullopt;
    return s;
}

bool runningOnCi()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("CI")) == QLatin1String("true");
}

// The limit applies to starting and to finishing separately, so a call can take about twice
// timeoutMs. An empty environment means the child inherits this process's own.
ProgramRun runWithTimeLimit(const QString &program, const QStringList &arguments, int timeoutMs,
                            const QByteArray &input, const QProcessEnvironment &environment)
{
    ProgramRun run;
    QProcess p;
    if (!environment.isEmpty())
        p.setProcessEnvironment(environment);
    p.start(program, arguments);
    run.started = p.waitForStarted(timeoutMs);
    if (!run.started)
        return run;
    if (!input.isEmpty())
        p.write(input);
    // Sends end of file. A client that reads its script from standard input would otherwise wait
    // for more until the limit.
    p.closeWriteChannel();
    run.finished = p.waitForFinished(timeoutMs);
    if (!run.finished) {
        // The second wait lets the killed process end before p is destroyed. Output printed up to
        // then is still collected below.
        p.kill();
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.exitCode = p.exitCode();
    }
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Keeps the permission bits with setuid, setgid and sticky and drops the file type: 0100600
    // becomes 0600. stat follows symbolic links, so the mode is that of the target.
    return int(st.st_mode & 07777);
}

} // namespace tabulix::test
