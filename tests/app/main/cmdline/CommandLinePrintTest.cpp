// The program itself printing a template unattended, as a user's script
// would run it: "tabulix orders.dtt /print /printername=... /closewhendone"
// against a private scheduler whose queues are stopped, so each job's
// document waits in the spool folder as the program sent it. The pages are
// compared with what the engine formats of the same template in process.
#include "tests/app/main/cmdline/CommandLineTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/PrivateCups.h"
#include "tests/wzcommon/dataaccess/DriverProbes.h"
#include "tests/wzreport/engine/PageTestSupport.h"

#include "platform/graphics/Printer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzreport/engine/DataTestSupport.h"
#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

const QString pdfQueue = QStringLiteral("TabulixPdf");
const QString plainQueue = QStringLiteral("TabulixPlain");
const QString ordersSql = QStringLiteral("select ID, CUSTOMER, REGION from ORDERS order by ID");

class CommandLinePrintInterop : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        database = home.path("orders.sqlite");
        SqliteFixture db(database);
        db.exec("create table ORDERS (ID integer primary key, CUSTOMER text, REGION text)");
        db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                "insert into ORDERS select i, 'Customer ' || i, "
                "case when i % 2 = 1 then 'North' else 'South' end from n");
    }
    void TearDown() override
    {
        // The process-wide printer must not outlive the private scheduler.
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
        PageTest::TearDown();
    }

    QString saveOrders(const QString &sql = ordersSql)
    {
        TWZReport report;
        describeSQLiteQuery(report, database, sql);
        layOutOrders(report);
        const QString file = home.path("orders.dtt");
        report.SaveToFile(file);
        return file;
    }
    // The pages the engine formats of the same layout over `sql` (the
    // template's query as the command line completes it) for the current
    // printer.
    int enginePages(const QString &sql = ordersSql)
    {
        UpdatePageMetrics();
        TWZReport report;
        openSQLiteReportData(report, database, sql);
        layOutOrders(report);
        TPreviewImage image;
        EXPECT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        const int pages = report.PageCount();
        report.UnloadPreview();
        return pages;
    }

    bool addQueues(PrivateCups &cups)
    {
        spool = cups.spoolFolder();
        return cups.addQueue(plainQueue, fixturePath("app/printers/tabulix-plain.ppd"), QString(), false)
               && cups.addA4Queue(pdfQueue);
    }

    struct Run {
        bool finished = false;
        int exitStatus = -1;
        QString errors;
        qint64 pid = 0;
    };
    // Starts the program on the offscreen platform (or under a wrapper such
    // as xvfb-run) with the test's home and scheduler.
    void start(QProcess &program, const QStringList &arguments, const QStringList &wrapper = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // A run that is killed leaves its page file behind: it stays in the
        // test's home, which goes with the test.
        const QString scratch = home.path("tmp");
        QDir().mkpath(scratch);
        env.insert(QStringLiteral("TMPDIR"), scratch);
        program.setProcessEnvironment(env);
        if (wrapper.isEmpty()) {
            program.setProgram(QStringLiteral(TABULIX_PROGRAM));
            program.setArguments(arguments);
        } else {
            program.setProgram(wrapper.first());
            program.setArguments(wrapper.mid(1) + QStringList{QStringLiteral(TABULIX_PROGRAM)} + arguments);
        }
        program.start();
    }
    // Runs it until it ends by itself.
    Run run(const QStringList &arguments, const QStringList &wrapper = {})
    {
        QProcess program;
        start(program, arguments, wrapper);
        Run result;
        result.pid = program.processId();
        // Generous: a busy two-core machine formats and prints 1,000 rows well within this.
        result.finished = program.waitForFinished(180000);
        if (!result.finished) {
            program.kill();
            program.waitForFinished();
        }
        result.exitStatus = program.exitCode();
        result.errors = QString::fromLocal8Bit(program.readAllStandardError());
        return result;
    }
    // Runs the program until the job after the `before` first ones is
    // queued (a run without "/closewhendone" stays open for its user), then
    // ends it.
    Run runUntilQueued(const QStringList &arguments, int before)
    {
        QProcess program;
        start(program, arguments);
        EXPECT_TRUE(program.waitForStarted());
        Run result;
        result.pid = program.processId();
        // Generous, as for the runs that end by themselves.
        const QDeadlineTimer deadline(180000);
        // The document is whole once it ends with the PDF trailer.
        const auto queued = [&] {
            const QStringList files = jobFiles();
            if (files.size() <= before)
                return false;
            QFile file(files.at(before));
            return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
        };
        while (!queued() && program.state() == QProcess::Running && !deadline.hasExpired())
            program.waitForFinished(100);
        result.finished = program.state() != QProcess::Running;
        EXPECT_FALSE(result.finished) << "a run without /closewhendone stays open";
        EXPECT_TRUE(queued()) << "the job is queued";
        program.kill();
        program.waitForFinished();
        result.errors = QString::fromLocal8Bit(program.readAllStandardError());
        return result;
    }
    // Whether a process of the program is still alive.
    // Whether a copy of the program started by this test (its home is the
    // test's) still runs; copies of other tests running beside it are not
    // this test's business.
    bool programAlive() const
    {
        const QString program = QFileInfo(QStringLiteral(TABULIX_PROGRAM)).canonicalFilePath();
        const QByteArray ownHome = "HOME=" + home.path().toUtf8();
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            if (pid.toLongLong() == 0)
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(ownHome))
                return true;
        }
        return false;
    }

    QStringList jobFiles() const
    {
        QStringList files = QDir(spool).entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        for (QString &file : files)
            file = spool + QLatin1Char('/') + file;
        return files;
    }
    // The document of the job after the `before` first ones, kept as a
    // file of the test.
    QString job(int before, const char *name)
    {
        QStringList files;
        for (int i = 0; i < 100 && files.size() <= before; ++i) {
            files = jobFiles();
            if (files.size() <= before)
                QThread::msleep(100);
        }
        EXPECT_EQ(files.size(), before + 1) << files.join(',').toStdString();
        if (files.size() <= before)
            return QString();
        const QString kept = home.path(QString::fromLatin1(name));
        QFile::remove(kept);
        EXPECT_TRUE(QFile::copy(files.at(before), kept));
        return kept;
    }
    // A print run that must succeed: the program ends by itself with 0,
    // leaves no process, and its job follows the `before` first ones;
    // returns the job's document, or nothing.
    QString printed(const QStringList &arguments, int before, const char *name, const QStringList &wrapper = {})
    {
        const Run result = run(arguments, wrapper);
        EXPECT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 0) << result.errors.toStdString();
        EXPECT_FALSE(programAlive());
        return result.finished ? job(before, name) : QString();
    }
    // Every attribute the scheduler keeps of the job whose document is
    // `document` (a spool file "dNNNNN-001").
    QString jobAttributes(const QString &queue, const QString &document) const
    {
        const QString test = home.path("get-job.test");
        QFile file(test);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                   " ATTR charset attributes-charset utf-8\n ATTR language attributes-natural-language en\n"
                   " ATTR uri printer-uri $uri\n ATTR integer job-id $job\n"
                   " ATTR keyword requested-attributes all\n STATUS successful-ok\n}\n");
        file.close();
        const QString id = QString::number(QFileInfo(document).fileName().mid(1, 5).toInt());
        return tool(QStringLiteral("ipptool"),
                    {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job=") + id,
                     QStringLiteral("ipp://%1/printers/%2").arg(qEnvironmentVariable("CUPS_SERVER"), queue), test});
    }
    static QString tool(const QString &program, const QStringList &args, int *exitCode = nullptr)
    {
        return runCupsTool(program, args, exitCode);
    }
    static int pdfPages(const QString &info)
    {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // Checks a printed order list: sound PDF, the page size and count, the
    // title, first and last rows and every page number in order.
    void checkPrinted(const QString &file, const QString &size, int pages, const QString &first = "#1 ",
                      const QString &last = "#1000 ")
    {
        int exitCode = -1;
        const QString check = tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
        EXPECT_EQ(exitCode, 0) << check.toStdString();
        const QString info = tool(QStringLiteral("pdfinfo"), {file});
        EXPECT_EQ(pdfPages(info), pages) << info.toStdString();
        EXPECT_TRUE(info.contains(size)) << info.toStdString();
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        const qsizetype title = text.indexOf(QStringLiteral("Order list"));
        const qsizetype header = text.indexOf(QStringLiteral("Customer"));
        const qsizetype firstRow = text.indexOf(first);
        const qsizetype lastRow = text.indexOf(last);
        EXPECT_GE(title, 0) << text.left(2000).toStdString();
        EXPECT_LT(title, header);
        EXPECT_LT(header, firstRow);
        EXPECT_LT(firstRow, lastRow);
        qsizetype at = 0;
        for (int page = 1; page <= pages; ++page) {
            const qsizetype found = text.indexOf(QRegularExpression(QStringLiteral("Page %1\\b").arg(page)), at);
            EXPECT_GE(found, at) << "page " << page;
            if (found < 0)
                break;
            at = found + 1;
        }
        EXPECT_EQ(text.indexOf(QRegularExpression(QStringLiteral("Page %1\\b").arg(pages + 1))), -1);
    }

    TemporaryHome home;
    QString database;
    QString spool;
};

#define START_QUEUES(cups)                                                                                             \
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);                                                                                \
    ASSERT_TRUE(addQueues(cups)) << cups.error.toStdString();                                                          \
    SetPrinterBackend(nullptr);                                                                                        \
    ASSERT_EQ(Printer().PrinterName(), pdfQueue) << Printer().Printers().join(',').toStdString()

} // namespace

TEST_F(CommandLinePrintInterop, PrintsTheTemplateOnTheNamedQueueAndEnds)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    const int pages = enginePages();
    ASSERT_GT(pages, 2);

    // Without a display the program runs on the offscreen platform; under
    // an X server of its own it shows its windows there.
    const QList<QStringList> wrappers{{}, {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"}};
    for (int i = 0; i < wrappers.size(); ++i) {
        SCOPED_TRACE(wrappers[i].isEmpty() ? "offscreen" : "xvfb-run");
        const QString file = printed({orders, "/print", "/printername=" + pdfQueue, "/closewhendone"}, i,
                                     i == 0 ? "offscreen.pdf" : "xvfb.pdf", wrappers[i]);
        ASSERT_FALSE(file.isEmpty()) << cups.log().toStdString();
        checkPrinted(file, QStringLiteral("595 x 842 pts (A4)"), pages);
    }
}

// The first ink of page 1 of a PDF, in points from the top-left corner of
// the paper, and the page rendered at 72 dpi.
struct FirstInk {
    QPoint at{-1, -1};
    QImage page;
};

FirstInk firstInk(const QString &pdf, const QString &folder, const char *name)
{
    FirstInk ink;
    const QString prefix = QDir(folder).filePath(QString::fromLatin1(name));
    runCupsTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    ink.page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    int left = INT_MAX, top = INT_MAX;
    for (int y = 0; y < ink.page.height(); ++y)
        for (int x = 0; x < ink.page.width(); ++x)
            if (qGray(ink.page.pixel(x, y)) < 160) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    if (left != INT_MAX)
        ink.at = QPoint(left, top);
    return ink;
}

TEST_F(CommandLinePrintInterop, PrintedPagesSitWhereTheExportPutsThem)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    // The export of the same template, formatted for the A4 queue.
    const QString exported = home.path("export.pdf");
    {
        UpdatePageMetrics();
        TWZReport report;
        openSQLiteReportData(report, database, ordersSql);
        layOutOrders(report);
        TPreviewImage image;
        ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        ExportReport(&report, exported, retPdf, false, 0, 0, QStringLiteral("Order list"), QString(), u',',
                     QStringLiteral("\n"), QString(), 1, 1, false, false, nullptr, QString(), QString());
        report.UnloadPreview();
    }
    const QString a4 = printed({orders, "/print", "/printername=" + pdfQueue, "/closewhendone"}, 0, "a4.pdf");
    const QString letter = printed({orders, "/print", "/printername=" + plainQueue, "/closewhendone"}, 1, "letter.pdf");
    ASSERT_FALSE(a4.isEmpty()) << cups.log().toStdString();
    ASSERT_FALSE(letter.isEmpty()) << cups.log().toStdString();

    const FirstInk onExport = firstInk(exported, home.path(), "export");
    const FirstInk onA4 = firstInk(a4, home.path(), "a4");
    const FirstInk onLetter = firstInk(letter, home.path(), "letter");
    ASSERT_GE(onExport.at.x(), 0);
    std::printf("first ink of page 1 (pt): export %d,%d; A4 queue %d,%d; Letter queue %d,%d\n", onExport.at.x(),
                onExport.at.y(), onA4.at.x(), onA4.at.y(), onLetter.at.x(), onLetter.at.y());
    // 0.5 mm is 1.4 pt; at 72 dpi that is one pixel either way.
    for (const FirstInk *printedInk : {&onA4, &onLetter}) {
        EXPECT_LE(std::abs(printedInk->at.x() - onExport.at.x()), 1) << printedInk->at.x();
        EXPECT_LE(std::abs(printedInk->at.y() - onExport.at.y()), 1) << printedInk->at.y();
        // Nothing in the queues' unprintable border of 12 pt.
        EXPECT_GE(printedInk->at.x(), 12);
        EXPECT_GE(printedInk->at.y(), 12);
    }
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {letter}).contains(QStringLiteral("612 x 792 pts (letter)")));

    // The three side by side: export, A4 queue, Letter queue.
    const int height = std::max({onExport.page.height(), onA4.page.height(), onLetter.page.height()});
    QImage sideBySide(onExport.page.width() + onA4.page.width() + onLetter.page.width() + 20, height,
                      QImage::Format_RGB32);
    sideBySide.fill(Qt::gray);
    {
        QPainter painter(&sideBySide);
        painter.drawImage(0, 0, onExport.page);
        painter.drawImage(onExport.page.width() + 10, 0, onA4.page);
        painter.drawImage(onExport.page.width() + onA4.page.width() + 20, 0, onLetter.page);
    }
    keepArtefact(sideBySide, "app/cmdline", "export-a4-letter");
}

// The box of all ink on each page of a PDF, in points from the top-left
// corner of the paper (rendered at 72 dpi); an empty box for a blank page.
QList<QRect> inkBoxes(const QString &pdf, const QString &folder, const char *name)
{
    const QString prefix = QDir(folder).filePath(QString::fromLatin1(name));
    runCupsTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, prefix});
    QList<QRect> boxes;
    QStringList pages = QDir(folder).entryList({QString::fromLatin1(name) + QStringLiteral("-*.png")}, QDir::Files);
    // pdftoppm pads the page numbers to one width: the names sort by page.
    pages.sort();
    for (const QString &file : pages) {
        const QImage page = QImage(QDir(folder).filePath(file)).convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 160)
                    box |= QRect(x, y, 1, 1);
        boxes << box;
    }
    return boxes;
}

TEST_F(CommandLinePrintInterop, AReportOnPaperThePrinterLacksIsLaidOutOnThePrintersPaper)
{
    START_QUEUES(cups);
    // Letter by the name the queues give it, as the paper lists show it.
    QString letter;
    for (const TPrinterPaper &paper : Printer().Papers())
        if (paper.size == QSize(2159, 2794))
            letter = paper.name;
    ASSERT_FALSE(letter.isEmpty());
    // The order list asking for A4, and the same asking for Letter.
    const auto saveOn = [&](const QString &paper, const char *file) {
        TWZReport report;
        describeSQLiteQuery(report, database, ordersSql);
        layOutOrders(report);
        report.PageOptions()->SetPaperSizeName(paper);
        const QString path = home.path(file);
        report.SaveToFile(path);
        return path;
    };
    const QString onA4 = saveOn(QStringLiteral("A4"), "orders-a4.dtt");
    const QString onLetter = saveOn(letter, "orders-letter.dtt");
    const int a4Pages = enginePages();
    // The pages of the same layout on the Letter queue's paper.
    Printer().SetPrinterIndex(int(Printer().Printers().indexOf(plainQueue)));
    const int letterPages = enginePages();
    SetPrinterBackend(nullptr);
    ASSERT_NE(a4Pages, letterPages);

    struct Case {
        QStringList arguments;
        const char *name;
        int pages;
        bool stretched;
    };
    // The Letter queue has no A4: the report is laid out on its Letter, as
    // on any paper the printer gives, drawn in place or fitted to the page.
    // The A4 queue has Letter as well: the report's own paper is taken.
    const QList<Case> cases{
        {{onA4, "/print", "/printername=" + plainQueue, "/closewhendone"}, "a4-on-letter.pdf", letterPages, false},
        {{onA4, "/print", "/printername=" + plainQueue, "/closewhendone", "/stretchprint"},
         "a4-on-letter-stretched.pdf",
         letterPages,
         true},
        {{onLetter, "/print", "/printername=" + pdfQueue, "/closewhendone"},
         "letter-on-a4-queue.pdf",
         letterPages,
         false},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString file = printed(c.arguments, i, c.name);
        ASSERT_FALSE(file.isEmpty()) << cups.log().toStdString();
        EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("612 x 792 pts (letter)")));
        if (!c.stretched)
            checkPrinted(file, QStringLiteral("612 x 792 pts (letter)"), c.pages);
        const QList<QRect> boxes = inkBoxes(file, home.path(), c.name);
        ASSERT_EQ(boxes.size(), c.pages);
        for (int page = 0; page < boxes.size(); ++page) {
            SCOPED_TRACE(page + 1);
            const QRect &box = boxes[page];
            ASSERT_FALSE(box.isEmpty());
            // Nothing in the queues' unprintable border of 12 pt.
            EXPECT_GE(box.left(), 12);
            EXPECT_GE(box.top(), 12);
            EXPECT_LE(box.right(), 612 - 12);
            EXPECT_LE(box.bottom(), 792 - 12);
            // Drawn in place, the margins of 14 mm (40 pt) hold on Letter.
            if (!c.stretched) {
                EXPECT_NEAR(box.left(), 42, 1);
                EXPECT_GE(box.top(), 39);
                EXPECT_LE(box.bottom(), 792 - 39);
            }
        }
    }
}

TEST_F(CommandLinePrintInterop, PaperAndJobOptionsReachThePrinter)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    const int a4Pages = enginePages();

    const QString a5 = printed({orders, "/print", "/closewhendone", "/papersize=A5"}, 0, "a5.pdf");
    ASSERT_FALSE(a5.isEmpty()) << cups.log().toStdString();
    const int a5Pages = pdfPages(tool(QStringLiteral("pdfinfo"), {a5}));
    EXPECT_GT(a5Pages, a4Pages);
    checkPrinted(a5, QStringLiteral("420 x 595 pts (A5)"), a5Pages);

    // Copies, duplex and the paper source as the scheduler keeps them.
    ASSERT_FALSE(printed({orders, "/print", "/closewhendone", "/printername=" + pdfQueue, "/printercopies=2",
                          "/duplexmode=vert", "/papersource=Manual Feed"},
                         1, "options.pdf")
                     .isEmpty());
    const QStringList documents = jobFiles();
    ASSERT_EQ(documents.size(), 2);
    const QString attributes = jobAttributes(pdfQueue, documents[1]);
    EXPECT_TRUE(attributes.contains(QRegularExpression(QStringLiteral("\\bcopies \\(integer\\) = 2\\b"))))
        << attributes.toStdString();
    EXPECT_TRUE(attributes.contains(QStringLiteral("sides (keyword) = two-sided-long-edge")));
    EXPECT_TRUE(attributes.contains(QRegularExpression(QStringLiteral("InputSlot \\([a-zA-Z]+\\) = Manual\\b"))));
    EXPECT_TRUE(attributes.contains(QStringLiteral("media (keyword) = A4")));
    // The first job kept the queue's own values.
    const QString first = jobAttributes(pdfQueue, documents[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("sides (keyword) = one-sided"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QRegularExpression(QStringLiteral("InputSlot \\([a-zA-Z]+\\) = Tray1\\b"))));
    EXPECT_FALSE(first.contains(QRegularExpression(QStringLiteral("\\bcopies \\(integer\\) = 2\\b"))));
}

TEST_F(CommandLinePrintInterop, MacrosAndPasswordsComeFromTheCommandLine)
{
    START_QUEUES(cups);
    // The macro names the region's view: a macro stands for SQL text, not
    // for a value inside a string.
    {
        SqliteFixture db(database);
        db.exec("create view North as select * from ORDERS where REGION = 'North'");
    }
    const QString orders = saveOrders(QStringLiteral("select ID, CUSTOMER, REGION from <<REGION>> order by ID"));
    const int pages = enginePages(QStringLiteral("select ID, CUSTOMER, REGION from North order by ID"));
    ASSERT_GT(pages, 1);

    // The macro's value from the command line; the report asks nothing.
    const QString north = printed({orders, "/print", "/closewhendone", "/sqlmacronames=REGION",
                                   "/sqlmacrovalues=North"},
                                  0, "north.pdf");
    ASSERT_FALSE(north.isEmpty()) << cups.log().toStdString();
    checkPrinted(north, QStringLiteral("(A4)"), pages, QStringLiteral("#1 "), QStringLiteral("#999 "));
    const QString text = tool(QStringLiteral("pdftotext"), {north, QStringLiteral("-")});
    EXPECT_FALSE(text.contains(QStringLiteral("South")));
    EXPECT_FALSE(text.contains(QStringLiteral("#1000")));

    // A prepared report behind a password opens with the one given.
    const QString locked = savePrepared(home.path("locked.stt"), "Locked", QString(), "Right pass");
    EXPECT_FALSE(
        printed({locked, "/t", "/print", "/closewhendone", "/staticpassword=Right pass"}, 1, "locked.pdf").isEmpty());
}

TEST_F(CommandLinePrintInterop, QueryParametersComeFromTheCommandLine)
{
    START_QUEUES(cups);
    const QString orders = saveOrders(
        QStringLiteral("select ID, CUSTOMER, REGION from ORDERS where ID >= :MINID order by ID"));
    const int pages = enginePages(
        QStringLiteral("select ID, CUSTOMER, REGION from ORDERS where ID >= 991 order by ID"));

    const QString file = printed({orders, "/print", "/closewhendone", "/sqlparamnames=MINID", "/sqlparamvalues=991",
                                  "/sqlparamtypes=integer"},
                                 0, "from991.pdf");
    ASSERT_FALSE(file.isEmpty()) << cups.log().toStdString();
    checkPrinted(file, QStringLiteral("(A4)"), pages, QStringLiteral("#991 "), QStringLiteral("#1000 "));
    EXPECT_FALSE(tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("#990")));
}

TEST_F(CommandLinePrintInterop, VariablesTakeTheirStartValuesFromTheCommandLine)
{
    START_QUEUES(cups);
    TWZReport report;
    describeSQLiteQuery(report, database, ordersSql);
    layOutOrders(report);
    report.ReportOptions()->SetVariables({"TITLE=Monthly"});
    place<TWZExpression>(report.Bands[1], "'Title: ' + VARIABLES.TITLE", 60);
    const QString titled = home.path("titled.dtt");
    report.SaveToFile(titled);

    const QString file = printed({titled, "/print", "/closewhendone", "/varnames=TITLE", "/varvalues=Quarterly"}, 0,
                                 "titled.pdf");
    ASSERT_FALSE(file.isEmpty()) << cups.log().toStdString();
    const QString text = tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Title: Quarterly"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Monthly")));
}

TEST_F(CommandLinePrintInterop, StretchedPrintingAndAnUnknownPrinter)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    const int pages = enginePages();

    // Stretched: every page one picture, no text.
    const QString stretched = printed({orders, "/print", "/closewhendone", "/stretchprint"}, 0, "stretched.pdf");
    ASSERT_FALSE(stretched.isEmpty()) << cups.log().toStdString();
    EXPECT_EQ(pdfPages(tool(QStringLiteral("pdfinfo"), {stretched})), pages);
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), stretched})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    EXPECT_EQ(images.size(), pages);
    EXPECT_EQ(tool(QStringLiteral("pdftotext"), {stretched, QStringLiteral("-")}).trimmed(), QString());

    // A printer that is not there, in a run that stays open for its user:
    // the printer is asked for, the question goes unanswered and the report
    // goes to the current printer, the scheduler's default.
    const Run open = runUntilQueued({orders, "/print", "/printername=NoSuchQueue"}, 1);
    EXPECT_TRUE(open.errors.contains("Printer NoSuchQueue not found. Select the printer from the list:"))
        << open.errors.toStdString();
    const QString current = job(1, "current.pdf");
    ASSERT_FALSE(current.isEmpty()) << cups.log().toStdString();
    checkPrinted(current, QStringLiteral("595 x 842 pts (A4)"), pages);
}

TEST_F(CommandLinePrintInterop, UnattendedRunsPrintOnlyWhatWasAskedFor)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    // The same template with one object of a class that does not exist.
    const QString broken = home.path("broken.dtt");
    {
        QFile in(orders);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        const qsizetype at = text.indexOf(": TWZLabel");
        ASSERT_GE(at, 0) << text.left(400).toStdString();
        text.replace(at, 10, ": TWZBogus");
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    // Not a template at all.
    const QString garbage = home.path("garbage.dtt");
    {
        QFile out(garbage);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(64, '\x7f'));
    }
    // A prepared report whose header asks for 70,000 copies, which the
    // printer's 16 bits would make 4,464.
    const QString many = savePrepared(home.path("many.stt"), "Many", QString(), QString(), 70000);
    struct Case {
        QStringList arguments;
        QStringList messages;
    };
    const QString copies = "The number of copies must be between 1 and 9999: 70000.";
    const QList<Case> cases{
        {{orders, "/print", "/closewhendone", "/printername=NoSuchQueue"}, {"Printer NoSuchQueue not found."}},
        {{broken, "/print", "/closewhendone", "/printername=" + pdfQueue},
         {"An error occurred while loading template.\n", "TWZBogus"}},
        {{garbage, "/print", "/closewhendone", "/printername=" + pdfQueue},
         {"An error occurred while loading template.\n\"" + garbage + "\"\n\nWZR-00004"}},
        {{orders, "/print", "/closewhendone", "/printercopies=70000"}, {"Invalid command line parameters.\n" + copies}},
        {{many, "/print", "/closewhendone"}, {copies}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Run result = run(c.arguments);
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        for (const QString &message : c.messages)
            EXPECT_TRUE(result.errors.contains(message)) << result.errors.toStdString();
        EXPECT_FALSE(programAlive());
    }
    EXPECT_EQ(jobFiles(), QStringList());
    EXPECT_EQ(tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());
}

TEST_F(CommandLinePrintInterop, UnattendedRunsNeverWaitAndPrintNothingInPlaceOfAFailedReport)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    // A folder of a good template and a truncated copy of it (its first
    // 1,500 bytes), sorted after it.
    const QString pair = home.path("pair");
    QDir().mkpath(pair);
    QByteArray whole;
    {
        QFile in(orders);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        whole = in.readAll();
        ASSERT_GT(whole.size(), 1500);
    }
    const auto write = [](const QString &file, const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write(pair + "/a-orders.dtt", whole);
    const QString truncated = pair + "/z-truncated.dtt";
    write(truncated, whole.left(1500));
    // The truncated copy alone in its folder.
    QDir().mkpath(home.path("alone"));
    const QString alone = home.path("alone/z-truncated.dtt");
    write(alone, whole.left(1500));
    // A template whose SQLite database is not there.
    const QString missingDb = home.path("gone/orders.sqlite");
    QDir().mkpath(home.path("gone"));
    const QString lost = home.path("lost.dtt");
    {
        TWZReport report;
        describeSQLiteQuery(report, missingDb, ordersSql);
        layOutOrders(report);
        report.SaveToFile(lost);
    }
    struct Case {
        QString report;
        QString message;
    };
    const QList<Case> cases{
        {truncated, "An error occurred while loading template.\n\"" + truncated + "\""},
        {alone, "An error occurred while loading template.\n\"" + alone + "\""},
        {lost, "Database file \"" + missingDb + "\" does not exist."},
    };
    // Without a display and with one: the run never waits for a person.
    const QList<QStringList> wrappers{{}, {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"}};
    for (const QStringList &wrapper : wrappers) {
        for (const Case &c : cases) {
            SCOPED_TRACE(
                QString((wrapper.isEmpty() ? QString("offscreen ") : QString("xvfb ")) + c.report).toStdString());
            const Run result = run({c.report, "/print", "/printername=" + pdfQueue, "/closewhendone"}, wrapper);
            ASSERT_TRUE(result.finished) << "the program ends by itself";
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
            EXPECT_FALSE(programAlive());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missingDb)) << "no empty database is made";
    EXPECT_EQ(jobFiles(), QStringList());
    EXPECT_EQ(tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());
}

// Damaged copies of the order list beside the good one, each printed
// unattended: one message on the error output naming the file, nothing
// printed, exit status 1. The good one beside them prints without a word
// about them.
TEST_F(CommandLinePrintInterop, EveryDamagedTemplateEndsAnUnattendedPrintWithOneMessage)
{
    START_QUEUES(cups);
    const QString folder = home.path("damaged");
    QDir().mkpath(folder);
    const QString good = folder + "/orders.dtt";
    QFile::copy(saveOrders(), good);
    const QList<DamagedTemplate> copies = writeDamagedTemplates(good, folder);
    ASSERT_EQ(copies.size(), 6);
    for (const DamagedTemplate &copy : copies) {
        SCOPED_TRACE(copy.damage);
        const Run result = run({copy.path, "/print", "/printername=" + pdfQueue, "/closewhendone"});
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.errors.count(copy.path), 1) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("An error occurred while loading template.")) << result.errors.toStdString();
        for (const DamagedTemplate &other : copies)
            if (other.path != copy.path)
                EXPECT_FALSE(result.errors.contains(other.path)) << result.errors.toStdString();
    }
    EXPECT_EQ(jobFiles(), QStringList());
    const QString file = printed({good, "/print", "/printername=" + pdfQueue, "/closewhendone"}, 0, "good.pdf");
    EXPECT_FALSE(file.isEmpty());
}

TEST_F(CommandLinePrintInterop, UnattendedRunEndsOnTheReportsWarnings)
{
    START_QUEUES(cups);
    // The order list with a label that says nothing: a warning the dialog
    // would show before formatting.
    TWZReport report;
    describeSQLiteQuery(report, database, ordersSql);
    layOutOrders(report);
    place<TWZLabel>(report.Bands[1], QString(), 60)->SetName(QStringLiteral("EmptyLabel"));
    const QString warned = home.path("warned.dtt");
    report.SaveToFile(warned);

    const Run result = run({warned, "/print", "/printername=" + pdfQueue, "/closewhendone"});
    ASSERT_TRUE(result.finished) << "the program ends by itself";
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.errors.contains("Report Warnings\nObject 'EmptyLabel': text not specified"))
        << result.errors.toStdString();
    EXPECT_FALSE(programAlive());
    EXPECT_EQ(jobFiles(), QStringList());
    EXPECT_EQ(tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());
}

TEST_F(CommandLinePrintInterop, UnattendedFailuresEndWithTheirMessageAndPrintNothing)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    struct Case {
        QStringList arguments;
        QString message;
    };
    const QList<Case> cases{
        {{orders, "-bogus"}, "Invalid command line parameters."},
        {{home.path("nowhere/orders.dtt")}, "No such file or folder:\n\"" + home.path("nowhere/orders.dtt") + "\""},
        {{orders, "/sqlparamnames=A%#%B", "/sqlparamvalues=1"},
         "Parameter values list does not match the parameter names list."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Run result = run(c.arguments + QStringList{"/print", "/printername=" + pdfQueue, "/closewhendone"});
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.errors.contains(c.message, Qt::CaseInsensitive)) << result.errors.toStdString();
        EXPECT_FALSE(programAlive());
    }
    // A prepared report whose password the command line gets wrong: its
    // question goes unanswered, and the password stays out of the log.
    const QString locked = savePrepared(home.path("locked.stt"), "Locked", QString(), "Right");
    const Run result = run({locked, "/t", "/staticpassword=Wrong", "/print", "/closewhendone"});
    ASSERT_TRUE(result.finished) << "the program ends by itself";
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.errors.contains("Password:")) << result.errors.toStdString();
    EXPECT_FALSE(result.errors.contains("Wrong")) << result.errors.toStdString();
    EXPECT_FALSE(programAlive());

    EXPECT_EQ(jobFiles(), QStringList());
    EXPECT_EQ(tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());
}

TEST_F(CommandLinePrintInterop, AKilledRunLeavesNoPageFile)
{
    START_QUEUES(cups);
    const QString orders = saveOrders();
    // Without /closewhendone the preview stays open on its pages after the
    // job; then the run is ended as a system ends programs.
    QProcess program;
    start(program, {orders, "/print", "/printername=" + pdfQueue});
    ASSERT_TRUE(program.waitForStarted());
    const QDeadlineTimer deadline(180000);
    while (jobFiles().isEmpty() && program.state() == QProcess::Running && !deadline.hasExpired())
        program.waitForFinished(100);
    ASSERT_EQ(program.state(), QProcess::Running);
    // Its pages are in a page file it holds open, under no name.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(program.processId()));
    QStringList open;
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        open << QFile::symLinkTarget(fds.filePath(fd));
    EXPECT_EQ(open.filter(QRegularExpression("/TBX_[0-9A-F]{32}\\.tmp \\(deleted\\)$")).size(), 1)
        << open.join('\n').toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(QDir(home.path("tmp")).entryList({"TBX_*"}, QDir::Files), QStringList());
}

TEST_F(CommandLinePrintInterop, UnattendedRunsSayWhyALoginOrAPasswordFailed)
{
    START_QUEUES(cups);
    // A server that refuses every password.
    PgLoginRecorder server;
    TWZReport report;
    layOutOrders(report);
    TwzReportDataOptions *data = report.DataOptions();
    data->SetDataSourceType(rdstDB);
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
    attrs.SetParamValue(cprName, "Sales");
    attrs.SetParamValue(cprServer, "127.0.0.1");
    attrs.SetParamValue(cprPort, QString::number(server.port));
    attrs.SetParamValue(cprDatabase, "shop");
    attrs.SetParamValue(cprUserName, "ann");
    data->SetConnectionAttrs(&attrs);
    data->SetDatasetType(rdstQuery);
    data->SetDatasetText("select ID, CUSTOMER, REGION from ORDERS");
    const QString sales = home.path("sales.dtt");
    report.SaveToFile(sales);
    attrs.SetParamValue(cprPassword, "saved-pass");
    data->SetConnectionAttrs(&attrs);
    const QString withPassword = home.path("saved.dtt");
    report.SaveToFile(withPassword);
    const QString keyFile = home.path("config/tabulix/secret.key");
    const QString locked = savePrepared(home.path("locked.stt"), "Locked", QString(), "Right");

    struct Case {
        const char *what;
        QStringList arguments;
        std::function<void()> before;
        QStringList said;
    };
    const QList<Case> cases{
        {"a refused login",
         {sales, "/username=ann", "/password=wrong-pass"},
         {},
         {"The database \"Sales\" asks for a user name and password", "password authentication failed"}},
        {"a refused key file",
         {withPassword},
         [&] { ::chmod(QFile::encodeName(keyFile).constData(), 0644); },
         {"The saved password for 127.0.0.1:" + QString::number(server.port), "can be read or changed by other users",
          "chmod 600"}},
        {"a wrong static password",
         {locked, "/t", "/staticpassword=Wrong"},
         {},
         {"The prepared report \"locked.stt\" is protected by a password",
          "the password given (with /staticpassword= or before) does not open it"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            c.before();
        const Run result = run(c.arguments + QStringList{"/print", "/printername=" + pdfQueue, "/closewhendone"});
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        for (const QString &part : c.said)
            EXPECT_TRUE(result.errors.contains(part)) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(QRegularExpression("Tabulix: *\\n"))) << "an empty message";
        for (const char *secret : {"wrong-pass", "saved-pass", "Wrong"})
            EXPECT_FALSE(result.errors.contains(QLatin1String(secret))) << result.errors.toStdString();
    }
    EXPECT_EQ(server.passwords(), QStringList{"wrong-pass"}) << "the saved password never left";
    EXPECT_EQ(jobFiles(), QStringList());
}

// A template whose connection has no name, as the engine saves a report
// made in code. Opening it changes nothing, so an unattended print ends by
// itself without asking to save it; and the run ends after every question
// it may meet on the way, each answered as Escape would, with nothing
// printed and exit status 1.
TEST_F(CommandLinePrintInterop, ATemplateWhoseConnectionHasNoNameEndsItsRunWhateverWasAsked)
{
    START_QUEUES(cups);
    PgLoginRecorder server;
    const auto saveNameless = [&](const char *file, const QString &sql, const std::function<void(TWZReport &)> &more) {
        TWZReport report;
        describeSQLiteQuery(report, database, sql);
        TConnectionAttrs attrs;
        attrs.Assign(report.DataOptions()->ConnectionAttrs());
        attrs.DeleteParam(cprName);
        report.DataOptions()->SetConnectionAttrs(&attrs);
        report.DataOptions()->UpdateParams();
        layOutOrders(report);
        if (more)
            more(report);
        const QString path = home.path(QString::fromLatin1(file));
        report.SaveToFile(path);
        return path;
    };
    const QString plain = saveNameless("plain.dtt",
                                       QStringLiteral("select ID, CUSTOMER, REGION from ORDERS "
                                                      "where ID <= 2 order by ID"),
                                       {});
    QByteArray before;
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        ASSERT_FALSE(before.contains("cprName"));
    }
    const Run printedRun = run({plain, "/print", "/printername=" + pdfQueue, "/closewhendone"});
    ASSERT_TRUE(printedRun.finished) << "the program ends by itself";
    EXPECT_EQ(printedRun.exitStatus, 0) << printedRun.errors.toStdString();
    EXPECT_FALSE(printedRun.errors.contains("Report template was changed")) << printedRun.errors.toStdString();
    EXPECT_FALSE(programAlive());
    EXPECT_FALSE(job(0, "plain.pdf").isEmpty());
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "the template is as it was";
    }

    struct Case {
        const char *what;
        QString file;
        QString asked;
    };
    const QList<Case> cases{
        {"a macro", saveNameless("macro.dtt", QStringLiteral("select ID, CUSTOMER, REGION from <<REGION>>"), {}),
         "<<REGION>>"},
        {"a query parameter",
         saveNameless("parameter.dtt", QStringLiteral("select ID, CUSTOMER, REGION from ORDERS where ID >= :MINID"),
                      {}),
         "The value of a query parameter was asked for"},
        {"the report's warnings",
         saveNameless("warned.dtt", ordersSql,
                      [](TWZReport &report) {
                          place<TWZLabel>(report.Bands[1], QString(), 60)->SetName(QStringLiteral("EmptyLabel"));
                      }),
         "Object 'EmptyLabel': text not specified"},
        {"a login",
         [&] {
             TWZReport report;
             layOutOrders(report);
             TwzReportDataOptions *data = report.DataOptions();
             data->SetDataSourceType(rdstDB);
             TConnectionAttrs attrs;
             attrs.Initialize(grwFireDAC, ddPGSQL, dntUnknown);
             attrs.SetParamValue(cprServer, "127.0.0.1");
             attrs.SetParamValue(cprPort, QString::number(server.port));
             attrs.SetParamValue(cprDatabase, "shop");
             data->SetConnectionAttrs(&attrs);
             data->SetDatasetType(rdstQuery);
             data->SetDatasetText(ordersSql);
             const QString path = home.path("login.dtt");
             report.SaveToFile(path);
             return path;
         }(),
         "asks for a user name and password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Run result = run({c.file, "/print", "/printername=" + pdfQueue, "/closewhendone"});
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.errors.contains(c.asked)) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains("Report template was changed")) << result.errors.toStdString();
        EXPECT_FALSE(programAlive());
    }
    EXPECT_EQ(jobFiles().size(), 1);

    // Why nobody answered: on the offscreen platform there is no display; at
    // a display the print asked to close when done asks nothing.
    const QString parameter = cases[1].file;
    const QList<QStringList> wrappers{{}, {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"}};
    const QStringList said{"The value of a query parameter was asked for, and nobody is at a display to give it.",
                           "The value of a query parameter was asked for, and an unattended print asks nothing."};
    for (int i = 0; i < wrappers.size(); ++i) {
        SCOPED_TRACE(wrappers[i].isEmpty() ? "offscreen" : "xvfb-run");
        const Run result = run({parameter, "/print", "/printername=" + pdfQueue, "/closewhendone"}, wrappers[i]);
        ASSERT_TRUE(result.finished) << "the program ends by itself";
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.errors.contains(said[i])) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(said[1 - i])) << result.errors.toStdString();
    }
    EXPECT_EQ(jobFiles().size(), 1);
}
