/*
 * Runs a print scheduler of its own for a test and reads back what was queued. Starting it writes
 * the configuration into a temporary folder, points CUPS_SERVER at the chosen port and waits until
 * the scheduler answers; the command-line tools that add queues find it through that variable.
 * Queued jobs are examined by reading the spool folder directly. A step that fails leaves its
 * reason in the error member, and the destructor stops the process and clears the variable.
 */
#include "tests/support/PrivateCups.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <cups/cups.h>

#include <unistd.h>

namespace tabulix::test {

QString runCupsTool(const QString &program, const QStringList &args, int *exitCode)
{
    const ProgramRun run = runWithTimeLimit(program, args, 30000);
    if (exitCode)
        *exitCode = run.exitCode;
    return QString::fromUtf8(run.out + run.err);
}

bool PrivateCups::available()
{
    return QFile::exists(QStringLiteral("/usr/sbin/cupsd"))
           && !QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty() && geteuid() == 0;
}

bool PrivateCups::start()
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // Listening on port zero finds a free port; the probe is closed again so that cupsd can bind
    // it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return fail(QStringLiteral("no free port"));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString root = m_dir.path();
    for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // DirtyCleanInterval 0 makes the scheduler write changed job files without its usual delay,
    // which matters because the tests read them from the spool folder.
    write("cupsd.conf", QStringLiteral("Listen 127.0.0.1:%1\nServerName localhost\nLogLevel warn\n"
                                       "DirtyCleanInterval 0\n"
                                       "Browsing Off\nWebInterface No\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                       "</Policy>\n")
                            .arg(port));
    // FileDevice Yes permits the file URIs that addQueue() gives its queues.
    write("cups-files.conf",
          QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                         "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                         "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                         "FileDevice Yes\n")
              .arg(root));
    // Set before cupsd and the tools are started, since child processes inherit the environment as
    // it is at their start.
    qputenv("CUPS_SERVER", QStringLiteral("localhost:%1").arg(port).toUtf8());
    // The client library keeps the first server it used; each test has a
    // scheduler of its own, so the next use reads the variable again.
    cupsSetServer(nullptr);
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                  {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
    if (!m_cupsd.waitForStarted(10000))
        return fail(QStringLiteral("cupsd did not start"));
    // A started process need not be listening yet, so lpstat is asked up to 100 times with 100 ms
    // between the tries.
    for (int i = 0; i < 100; ++i) {
        if (runCupsTool(QStringLiteral("lpstat"), {"-r"}).contains(QLatin1String("scheduler is running")))
            return true;
        QThread::msleep(100);
    }
    return fail("cupsd did not answer: " + log());
}

bool PrivateCups::addQueue(const QString &name, const QString &ppd, const QString &device, bool makeDefault)
{
    int rc = 0;
    // lpadmin is given a device in either case; jobs do not reach this one while the queue stays
    // stopped.
    const QString uri = device.isEmpty() ? QStringLiteral("file:///dev/null") : device;
    const QString out = runCupsTool(QStringLiteral("lpadmin"), {"-p", name, "-v", uri, "-P", ppd}, &rc);
    if (rc != 0)
        return fail("lpadmin: " + out);
    // Accepting and enabling are separate: accepting lets jobs into the queue, enabling lets them
    // go on to the device.
    runCupsTool(QStringLiteral("cupsaccept"), {name});
    // Without a device of its own the queue stays stopped: jobs wait in
    // the spool folder for the test.
    if (!device.isEmpty())
        runCupsTool(QStringLiteral("cupsenable"), {name});
    if (makeDefault)
        runCupsTool(QStringLiteral("lpadmin"), {"-d", name});
    return true;
}

bool PrivateCups::addA4Queue(const QString &name, const QString &device, bool makeDefault)
{
    return addQueue(name, fixturePath(QStringLiteral("app/printers/tabulix-pdf.ppd")), device, makeDefault);
}

QString PrivateCups::log() const
{
    QFile f(m_dir.path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QByteArray PrivateCups::jobControlFiles() const
{
    QByteArray control;
    const QDir spool(spoolFolder());
    // The names hold the job number padded with zeros, as in c00001, so sorting by name gives the
    // job order.
    for (const QString &name : spool.entryList({QStringLiteral("c*")}, QDir::Files, QDir::Name)) {
        QFile f(spool.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            control += f.readAll();
    }
    return control;
}

QStringList PrivateCups::queuedDocuments() const
{
    const QDir spool(spoolFolder());
    QStringList documents;
    // The wait ends as soon as one document is there, so the list holds what the folder has at
    // that moment. The pattern matches only the first document of each job, such as d00001-001.
    for (int i = 0; i < 50 && documents.isEmpty(); ++i) {
        documents = spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        if (documents.isEmpty())
            QThread::msleep(100);
    }
    for (QString &document : documents)
        document = spool.filePath(document);
    return documents;
}

PrivateCups::~PrivateCups()
{
    // The scheduler is stopped here, before the members are destroyed, because the temporary
    // folder it works in is removed with m_dir.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
    }
    // Otherwise later CUPS calls in this test program would still look for the stopped scheduler.
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

bool PrivateCups::fail(const QString &why)
{
    // The fixed result lets callers record the reason and give up in one return statement.
    error = why;
    return false;
}

void PrivateCups::write(const char *name, const QString &text)
{
    QFile f(m_dir.path() + u'/' + QString::fromLatin1(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

} // namespace tabulix::test
