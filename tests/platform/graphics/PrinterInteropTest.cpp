// The printer layer against a real CUPS scheduler: a private cupsd in a
// temporary folder with one stopped queue described by a PPD fixture, read
// back with the CUPS command-line tools; PDF jobs read back with pdfinfo.

#include "platform/graphics/Printer.h"

#include "platform/graphics/Canvas.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tabulix;

namespace {

const QString queue = QStringLiteral("TabulixTest");

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    const test::ProgramRun run = test::runWithTimeLimit(program, args, 30000);
    if (exitCode)
        *exitCode = run.exitCode;
    return QString::fromUtf8(run.out + run.err);
}

// A scheduler of our own on a free port of 127.0.0.1; the client library
// and Qt find it through CUPS_SERVER.
class PrivateCups {
public:
    QString error;

    bool start()
    {
        if (!m_dir.isValid())
            return fail("no temporary folder");
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return fail("no free port");
        const quint16 port = probe.serverPort();
        probe.close();
        const QString root = m_dir.path();
        for (const char *sub : {"spool", "cache", "state", "log", "tmp"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        write("cupsd.conf", QStringLiteral("Listen 127.0.0.1:%1\nServerName localhost\nLogLevel warn\n"
                                           "DirtyCleanInterval 0\n"
                                           "Browsing Off\nWebInterface No\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           "</Policy>\n")
                                .arg(port));
        write("cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                             "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "FileDevice Yes\n")
                  .arg(root));
        qputenv("CUPS_SERVER", QStringLiteral("localhost:%1").arg(port).toUtf8());
        // The client library keeps the first server it used; each test has
        // a scheduler of its own, so the next use reads the variable again.
        cupsSetServer(nullptr);
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                      {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        if (!m_cupsd.waitForStarted(10000))
            return fail("cupsd did not start");
        for (int i = 0; i < 100; ++i) {
            if (run("lpstat", {"-r"}).contains("scheduler is running"))
                return true;
            QThread::msleep(100);
        }
        return fail("cupsd did not answer: " + log());
    }

    bool addQueue()
    {
        int rc = 0;
        const QString out = run("lpadmin", {"-p", queue, "-v", "file:///dev/null", "-P",
                                            test::fixturePath("graphics/test-printer.ppd")},
                                &rc);
        if (rc != 0)
            return fail("lpadmin: " + out);
        // Accepting, but stopped: jobs wait in the spool folder for the test.
        run("cupsaccept", {queue});
        run("lpadmin", {"-d", queue});
        return true;
    }

    QString spoolFolder() const { return m_dir.path() + "/spool"; }
    QString log() const
    {
        QFile f(m_dir.path() + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ~PrivateCups()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
        }
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

private:
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }
    void write(const char *name, const QString &text)
    {
        QFile f(m_dir.path() + "/" + QString::fromLatin1(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

// Keywords of one option in `lpoptions -l`, the default first.
QStringList lpoptionsChoices(const QString &option, QString *defaultChoice)
{
    const QString out = run("lpoptions", {"-p", queue, "-l"});
    for (const QString &line : out.split('\n')) {
        if (!line.startsWith(option + "/"))
            continue;
        QStringList choices = line.section(':', 1).split(' ', Qt::SkipEmptyParts);
        for (QString &c : choices)
            if (c.startsWith('*')) {
                c.remove(0, 1);
                *defaultChoice = c;
            }
        return choices;
    }
    return {};
}

#define REQUIRE_CUPS(cups)                                                                     \
    if (!QFile::exists("/usr/sbin/cupsd") || QStandardPaths::findExecutable("lpadmin").isEmpty() \
        || geteuid() != 0) {                                                                   \
        if (test::runningOnCi())                                                               \
            FAIL() << "cupsd, the CUPS client tools or root rights missing";                  \
        GTEST_SKIP() << "cupsd, the CUPS client tools or root rights missing";                \
    }                                                                                          \
    PrivateCups cups;                                                                          \
    ASSERT_TRUE(cups.start()) << cups.error.toStdString();                                     \
    ASSERT_TRUE(cups.addQueue()) << cups.error.toStdString()

class PrinterInterop : public ::testing::Test {
protected:
    // The process-wide printer must not outlive the private scheduler.
    void TearDown() override { SetPrinterBackend(std::make_unique<test::FakePrinterBackend>()); }
};

} // namespace

TEST_F(PrinterInterop, PapersBinsAndDuplexOfAQueueMatchLpoptions)
{
    REQUIRE_CUPS(cups);
    SetPrinterBackend(nullptr);
    TPrinter &printer = Printer();
    ASSERT_TRUE(printer.Printers().contains(queue)) << printer.Printers().join(",").toStdString();
    EXPECT_EQ(printer.PrinterName(), queue);

    QString defaultPaper;
    const QStringList pageSizes = lpoptionsChoices("PageSize", &defaultPaper);
    ASSERT_EQ(pageSizes, QStringList({"A4", "Letter", "A5"}));
    QStringList keys;
    for (const TPrinterPaper &p : printer.Papers())
        keys << p.key;
    EXPECT_EQ(keys, pageSizes);

    const std::vector<TPrinterPaper> papers = printer.Papers();
    ASSERT_EQ(papers.size(), 3u);
    EXPECT_EQ(papers[0].name, "A4");
    EXPECT_EQ(papers[1].name, "US Letter");
    EXPECT_EQ(papers[0].number, 9);
    EXPECT_EQ(papers[1].number, 1);
    EXPECT_EQ(papers[2].number, 11);
    EXPECT_NEAR(papers[1].size.width(), 2159, 2);
    EXPECT_NEAR(papers[1].size.height(), 2794, 2);
    EXPECT_EQ(defaultPaper, "A4");
    ASSERT_NE(printer.DeviceMode(), nullptr);
    EXPECT_EQ(printer.DeviceMode()->dmPaperSize, 9);

    QString defaultBin;
    const QStringList slots = lpoptionsChoices("InputSlot", &defaultBin);
    ASSERT_EQ(slots, QStringList({"Auto", "Tray1", "Manual"}));
    const std::vector<TPrinterBin> bins = printer.Bins();
    QStringList binKeys;
    QStringList binNames;
    for (const TPrinterBin &b : bins) {
        binKeys << b.key;
        binNames << b.name;
    }
    EXPECT_EQ(binKeys, slots);
    EXPECT_EQ(binNames, QStringList({"Automatic Selection", "Tray 1", "Manual Feed"}));
    EXPECT_EQ(defaultBin, "Tray1");
    EXPECT_EQ(printer.DeviceMode()->dmDefaultSource, bins[1].number);

    EXPECT_TRUE(printer.SupportsDuplex());
    EXPECT_EQ(printer.DeviceMode()->dmDuplex, DMDUP_SIMPLEX); // the queue's default: None
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmDuplex = DMDUP_VERTICAL;
    printer.SetDeviceMode(mode);
    printer.SetPrinterIndex(printer.PrinterIndex());
    EXPECT_EQ(printer.DeviceMode()->dmDuplex, DMDUP_VERTICAL);
}

TEST_F(PrinterInterop, JobReachesTheQueueWithBinAndDuplex)
{
    REQUIRE_CUPS(cups);
    SetPrinterBackend(nullptr);
    TPrinter &printer = Printer();
    ASSERT_EQ(printer.Bins().size(), 3u);
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmDefaultSource = short(printer.Bins()[2].number); // Manual
    mode.dmDuplex = DMDUP_VERTICAL;
    printer.SetDeviceMode(mode);
    printer.Title = "Tabulix queue test";
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "page one");
    printer.NewPage();
    printer.Canvas().TextOut(100, 100, "page two");
    printer.EndDoc();

    QString jobs;
    for (int i = 0; i < 50 && jobs.isEmpty(); ++i) {
        jobs = run("lpstat", {"-o", queue}).trimmed();
        if (jobs.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_TRUE(jobs.startsWith(queue + "-")) << jobs.toStdString() << cups.log().toStdString();

    // The job's attributes as the scheduler keeps them.
    QByteArray control;
    for (const QString &name : QDir(cups.spoolFolder()).entryList({"c*"}, QDir::Files)) {
        QFile f(cups.spoolFolder() + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            control += f.readAll();
    }
    EXPECT_TRUE(control.contains("two-sided-long-edge"));
    EXPECT_TRUE(control.contains("Tabulix queue test"));
    EXPECT_TRUE(control.contains("InputSlot") && control.contains("Manual")) << control.toStdString();
}

TEST_F(PrinterInterop, TwoPageJobGivesATwoPagePdf)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        if (test::runningOnCi())
            FAIL() << "pdfinfo missing";
        GTEST_SKIP() << "pdfinfo missing";
    }
    TPrinter printer(std::make_unique<test::FakePrinterBackend>());
    QTemporaryDir dir;
    printer.OutputFileName = dir.filePath("two.pdf");
    printer.Title = "Two pages";
    printer.BeginDoc();
    printer.Canvas().TextOut(200, 200, "one");
    printer.NewPage();
    printer.Canvas().Rectangle(200, 200, 800, 800);
    printer.EndDoc();
    const QString info = run("pdfinfo", {printer.OutputFileName});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Two pages"))) << info.toStdString();
}
