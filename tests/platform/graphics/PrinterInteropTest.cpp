// The printer layer against a real CUPS scheduler: a private cupsd in a
// temporary folder with one stopped queue described by a PPD fixture, read
// back with the CUPS command-line tools; PDF jobs read back with pdfinfo.

#include "platform/graphics/Printer.h"

#include "platform/graphics/Canvas.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

const QString queue = QStringLiteral("TabulixTest");

// The callers here pass no exitCode, so a tool that fails shows up through its output, such as an
// empty list or a missing match.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    return test::runCupsTool(program, args, exitCode);
}

// Keywords of one option in `lpoptions -l`, the default first.
QStringList lpoptionsChoices(const QString &option, QString *defaultChoice)
{
    const QString out = run("lpoptions", {"-p", queue, "-l"});
    for (const QString &line : out.split('\n')) {
        // The slash ends the option keyword, so an option whose name merely begins with the same
        // letters does not match.
        if (!line.startsWith(option + "/"))
            continue;
        // A line such as "PageSize/Media Size: *A4 Letter A5" gives A4, Letter, A5 in the order
        // the tool prints them. The starred entry loses its star and is also reported through
        // defaultChoice.
        QStringList choices = line.section(':', 1).split(' ', Qt::SkipEmptyParts);
        for (QString &c : choices)
            if (c.startsWith('*')) {
                c.remove(0, 1);
                *defaultChoice = c;
            }
        return choices;
    }
    // When the option is not listed, the result is empty and defaultChoice keeps what the caller
    // had in it.
    return {};
}

// This has to be a macro: it puts the scheduler object into the test's own scope, and a failed
// ASSERT_TRUE must return from the test itself, not from a helper.
#define REQUIRE_CUPS(cups)                                                                     \
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);                                                        \
    ASSERT_TRUE(cups.addQueue(queue, test::fixturePath("graphics/test-printer.ppd")))          \
        << cups.error.toStdString()

// TearDown runs even when an ASSERT has left the test early, so the next test does not inherit a
// printer bound to the private queue.
class PrinterInterop : public ::testing::Test {
protected:
    // The process-wide printer must not outlive the private scheduler.
    void TearDown() override { SetPrinterBackend(std::make_unique<test::FakePrinterBackend>()); }
};

} // namespace

TEST_F(PrinterInterop, PapersBinsAndDuplexOfAQueueMatchLpoptions)
{
    REQUIRE_CUPS(cups);
    // A null backend makes Printer() work on the real CUPS queues. This comes after REQUIRE_CUPS,
    // because the queue must exist by the time the printers are listed.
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
    // Paper sizes are in tenths of a millimetre: Letter is 215.9 x 279.4 mm, hence 2159 x 2794.
    // The tolerance of 2 leaves room for rounding from the PPD's points.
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
    // The default is the second bin, not the first, so this fails if the device mode simply takes
    // the first entry of the list.
    EXPECT_EQ(printer.DeviceMode()->dmDefaultSource, bins[1].number);

    EXPECT_TRUE(printer.SupportsDuplex());
    EXPECT_EQ(printer.DeviceMode()->dmDuplex, DMDUP_SIMPLEX); // the queue's default: None
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmDuplex = DMDUP_VERTICAL;
    printer.SetDeviceMode(mode);
    // Selecting the printer that is already current must not reload the queue's defaults over the
    // duplex setting just made.
    printer.SetPrinterIndex(printer.PrinterIndex());
    EXPECT_EQ(printer.DeviceMode()->dmDuplex, DMDUP_VERTICAL);
}

TEST_F(PrinterInterop, JobReachesTheQueueWithBinAndDuplex)
{
    REQUIRE_CUPS(cups);
    SetPrinterBackend(nullptr);
    TPrinter &printer = Printer();
    // Guards the Bins()[2] access below; a shorter list would be read out of range.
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
    // Submission and listing are not synchronous, so the queue is polled up to 50 times at 100 ms,
    // about five seconds. The queue is stopped, so the job stays there to be found.
    for (int i = 0; i < 50 && jobs.isEmpty(); ++i) {
        jobs = run("lpstat", {"-o", queue}).trimmed();
        if (jobs.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_TRUE(jobs.startsWith(queue + "-")) << jobs.toStdString() << cups.log().toStdString();

    // The job's attributes as the scheduler keeps them.
    QByteArray control;
    // Control files in the spool folder start with "c". They are binary, so the checks look for
    // the option texts within the joined bytes.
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
    // On a developer's machine a missing pdfinfo skips the test, but on CI it fails, so the check
    // cannot drop out there unnoticed.
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        if (test::runningOnCi())
            FAIL() << "pdfinfo missing";
        GTEST_SKIP() << "pdfinfo missing";
    }
    // This job goes to a file through a backend without printers, so no scheduler is needed.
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
    // A4 is 595.28 x 841.89 points; the pattern accepts a height cut to 841 or rounded to 842,
    // with or without decimals.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Two pages"))) << info.toStdString();
}

TEST_F(PrinterInterop, AbortedJobLeavesNothingQueuedAndEarlierJobsAlone)
{
    REQUIRE_CUPS(cups);
    SetPrinterBackend(nullptr);
    TPrinter &printer = Printer();
    // The job id is the first word of an lpstat line, made of the queue name, a dash and a number.
    // Comparing ids tells two jobs of the same title apart.
    const auto queued = [] {
        // Job ids of the queue that still wait to be printed.
        QStringList ids;
        for (const QString &line : run("lpstat", {"-o", queue}).split('\n', Qt::SkipEmptyParts))
            ids << line.section(' ', 0, 0);
        return ids;
    };

    // A finished job of the same title is already waiting.
    printer.Title = "Tabulix stop test";
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "kept");
    printer.EndDoc();
    QStringList before;
    for (int i = 0; i < 50 && before.isEmpty(); ++i) {
        before = queued();
        if (before.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_EQ(before.size(), 1) << cups.log().toStdString();

    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "page one");
    printer.NewPage();
    printer.Canvas().TextOut(100, 100, "page two");
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    // That no job appears cannot be polled for, so a fixed second gives a late submission time to
    // show up before the lists are compared.
    QThread::msleep(1000);
    EXPECT_EQ(queued(), before) << cups.log().toStdString();

    // Dropping the printer in the middle of a job withdraws it too.
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "dropped");
    // Replacing the backend drops the process-wide printer while its job is still open. The
    // printer reference is not used after this line.
    SetPrinterBackend(std::make_unique<test::FakePrinterBackend>());
    QThread::msleep(1000);
    EXPECT_EQ(queued(), before) << cups.log().toStdString();
}

TEST_F(PrinterInterop, APdfDocumentReachesTheQueueAsItIsWithTheJobsOptions)
{
    REQUIRE_CUPS(cups);
    SetPrinterBackend(nullptr);
    TPrinter &printer = Printer();
    ASSERT_TRUE(printer.TakesPdf()) << cups.log().toStdString();
    TDeviceMode mode = *printer.DeviceMode();
    mode.dmCopies = 2;
    mode.dmCollate = DMCOLLATE_TRUE;
    mode.dmDuplex = DMDUP_HORIZONTAL;
    mode.dmPaperSize = 1;                                   // Letter
    mode.dmDefaultSource = short(printer.Bins()[2].number); // Manual
    printer.SetDeviceMode(mode);
    printer.Title = "Tabulix PDF job";
    printer.PdfPageRanges = "2-3";
    // BeginPdfDoc hands out the path of a spool file that the caller fills; EndDoc then submits
    // whatever stands in it.
    const QString spool = printer.BeginPdfDoc();
    {
        // The inner block ends the painter and then the writer, in reverse order of declaration,
        // so the PDF is complete before it is read back and queued.
        QPdfWriter writer(spool);
        QPainter painter(&writer);
        for (int page = 1; page <= 4; ++page) {
            // QPdfWriter starts with its first page open, so a new page is requested only before
            // pages 2 to 4.
            if (page > 1)
                writer.newPage();
            painter.drawText(200, 200, QString("page %1").arg(page));
        }
    }
    QFile written(spool);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The copy is taken before EndDoc, because the spool file is not kept once the job is queued.
    const QByteArray document = written.readAll();
    printer.EndDoc();
    printer.PdfPageRanges.clear();

    const QStringList documents = cups.queuedDocuments();
    ASSERT_EQ(documents.size(), 1) << cups.log().toStdString();
    QFile queued(documents.first());
    ASSERT_TRUE(queued.open(QIODevice::ReadOnly));
    // All four pages are still in the queued file: the range 2-3 travels as a job attribute and
    // does not cut the document.
    EXPECT_EQ(queued.readAll(), document) << "the queue holds the document as it was written";

    // The job's attributes as the scheduler keeps them, IPP-encoded: tag,
    // name and value lengths, name, value.
    const QByteArray control = cups.jobControlFiles();
    // Lengths are two bytes, high byte first. For "copies" with value 2 this gives 0x21, 00 06,
    // the name, 00 04, 00 00 00 02. Matching the whole sequence ties the value to its attribute,
    // which a search for the text alone would not.
    const auto attribute = [](char tag, const QByteArray &name, const QByteArray &value) -> QByteArray {
        QByteArray bytes(1, tag);
        bytes += char(name.size() >> 8);
        bytes += char(name.size() & 0xff);
        bytes += name;
        bytes += char(value.size() >> 8);
        bytes += char(value.size() & 0xff);
        return bytes + value;
    };
    // The length must be given, since a plain C string would end at the first zero byte.
    const QByteArray two("\0\0\0\2", 4), three("\0\0\0\3", 4);
    EXPECT_TRUE(control.contains(attribute(0x21, "copies", two)));
    // An IPP range is one 8-byte value, the lower bound followed by the upper, so 2-3 is the two
    // integers joined.
    EXPECT_TRUE(control.contains(attribute(0x33, "page-ranges", two + three)));
    EXPECT_TRUE(control.contains(attribute(0x44, "sides", "two-sided-short-edge")));
    EXPECT_TRUE(control.contains(attribute(0x44, "media", "Letter")));
    EXPECT_TRUE(control.contains(attribute(0x44, "multiple-document-handling", "separate-documents-collated-copies")));
    EXPECT_TRUE(control.contains("InputSlot") && control.contains("Manual"));
    EXPECT_TRUE(control.contains(attribute(0x42, "job-name", "Tabulix PDF job")));
}
