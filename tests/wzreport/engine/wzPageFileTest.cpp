#include "ReportTestSupport.h"

#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzDrawing.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <array>
#include <random>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Where the file this process holds open under a name that is gone can
// still be reached (its /proc entry); empty when it holds none.
QString openDeletedFile(const QString &name)
{
    const QString target = QDir::cleanPath(name) + QStringLiteral(" (deleted)");
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return fds.filePath(fd);
    return {};
}

} // namespace

TEST(PageFile, MadeAnewForTheUserAloneAndGoneFromTheFolderAtOnce)
{
    const QString name = NewPageFileName();
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(QDir(GetTempFolder()).absolutePath())
                                   + "/TBX_[0-9A-F]{32}\\.tmp$")
                    .match(QDir::cleanPath(name))
                    .hasMatch())
        << name.toStdString();
    EXPECT_NE(NewPageFileName(), name);
    {
        TwzPageFile file(name);
        // Nothing of the report is left in the folder when the run is
        // killed: the pages live in the open file alone.
        EXPECT_FALSE(QFileInfo::exists(name));
        EXPECT_EQ(modeOf(openDeletedFile(name)), 0600);
        QIODevice &stream = file.Stream();
        EXPECT_EQ(stream.write("page"), 4);
        file.Flush();
        ASSERT_TRUE(stream.seek(0));
        EXPECT_EQ(stream.read(4), QByteArray("page"));
    }
    EXPECT_EQ(openDeletedFile(name), QString());

    // A file of that name that is there is never taken over, nor removed.
    QFile theirs(name);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("theirs");
    theirs.close();
    EXPECT_TRUE(errorOf([&] { TwzPageFile again(name); }).contains(name));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
    theirs.close();
    QFile::remove(name);
}

class PageMetricsTest : public ReportTest {
protected:
    void TearDown() override
    {
        SetPrinterBackend(nullptr);
        UpdatePageMetrics();
        ReportTest::TearDown();
    }
    TWZReport report;
};

TEST_F(PageMetricsTest, WithoutPrinterAnA4PageAtScreenResolution)
{
    auto none = std::make_unique<FakePrinterBackend>();
    SetPrinterBackend(std::move(none));
    TwzReportPageOptions &page = *report.PageOptions();
    page.osx = page.osy = 9;
    ApplyPageMetrics(page);
    EXPECT_EQ((std::array{page.osx, page.osy, page.PageW, page.PageH}), (std::array{0, 0, 794, 1123}));
    page.SetLandscape(true);
    ApplyPageMetrics(page);
    EXPECT_EQ((std::array{page.PageW, page.PageH}), (std::array{1123, 794}));
}

TEST_F(PageMetricsTest, WithoutPrinterTheTemplatesOwnPaper)
{
    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    // Names as printers list them, their keys, classic names; a paper no
    // one knows keeps A4. 96 pixels an inch.
    struct Case {
        const char *paper;
        bool landscape;
        int width, height;
    };
    const Case cases[] = {
        {"Letter", false, 816, 1056}, {"letter", true, 1056, 816},  {"Letter / ANSI A", false, 816, 1056},
        {"Legal", false, 816, 1344},  {"A5", false, 559, 794},      {"Envelope #10", false, 396, 912},
        {"", false, 794, 1123},       {"Napkin", false, 794, 1123},
    };
    for (const Case &c : cases) {
        TwzReportPageOptions &page = *report.PageOptions();
        page.SetPaperSizeName(c.paper);
        page.SetLandscape(c.landscape);
        ApplyPageMetrics(page);
        EXPECT_EQ((std::array{page.PageW, page.PageH}), (std::array{c.width, c.height})) << c.paper;
    }
}

TEST_F(PageMetricsTest, ThePrinterTurnsToTheOptionsOrientation)
{
    SetPrinterBackend(officePrinters());
    Printer().SetPrinterIndex(1); // the laser printer
    UpdatePageMetrics();
    TwzReportPageOptions &page = *report.PageOptions();
    ApplyPageMetrics(page);
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(page.PageW, DefaultPageWidthPix);
    EXPECT_EQ(page.PageH, DefaultPageHeightPix);
    EXPECT_LT(page.PageW, page.PageH);
    // The unprintable offset in screen pixels: 4.23 mm at the screen's
    // resolution.
    EXPECT_NEAR(page.osx, 4.23 / 25.4 * ScreenPixelsPerInchX, 1.0);

    page.SetLandscape(true);
    ApplyPageMetrics(page);
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_GT(page.PageW, page.PageH);
    EXPECT_EQ(page.PageW, DefaultPageWidthPix);
}

TEST(PageStream, ReadsAndWritesAnywhereLikeOneSequenceOfBytes)
{
    // The same writes, seeks and reads on the page stream and on a buffer
    // in memory, across the point where the stream hands its newest bytes
    // to the file.
    const QString name = NewPageFileName();
    TwzPageFile file(name);
    QIODevice &stream = file.Stream();
    QBuffer mirror;
    mirror.open(QIODevice::ReadWrite);
    std::mt19937 random(7);
    qint64 written = 0;
    while (written < 5 * (1 << 20)) {
        const int kind = int(random() % 10);
        if (kind < 7 || stream.size() == 0) {
            // Appending, as formatting does most of the time.
            QByteArray bytes(int(random() % 3000) + 1, '\0');
            for (char &c : bytes)
                c = char(random());
            stream.seek(stream.size());
            mirror.seek(mirror.size());
            ASSERT_EQ(stream.write(bytes), bytes.size());
            mirror.write(bytes);
            written += bytes.size();
        } else if (kind < 9) {
            // A value written back somewhere before.
            const qint64 at = qint64(random() % quint64(stream.size()));
            const QByteArray bytes(int(random() % 64) + 1, char('a' + kind));
            stream.seek(at);
            mirror.seek(at);
            ASSERT_EQ(stream.write(bytes), bytes.size());
            mirror.write(bytes);
        } else {
            const qint64 at = qint64(random() % quint64(stream.size()));
            stream.seek(at);
            mirror.seek(at);
            ASSERT_EQ(stream.read(200), mirror.read(200)) << at;
        }
        ASSERT_EQ(stream.size(), mirror.size());
    }
    file.Flush();
    QFile onDisk(openDeletedFile(name));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_TRUE(onDisk.readAll() == mirror.data());
}

// A disk that is full: the write that hands the held bytes to the file
// fails as a write, and so does putting the rest there, never a run that
// goes on as if its pages were written.
TEST(PageStream, AFullDiskIsAWriteError)
{
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::ReadWrite));
    TwzPageStream stream(full);
    TWZPageRecordWriter out(stream);
    qint64 written = 0;
    try {
        // Small fields, as formatting writes them, until the stream's
        // memory is full and goes to the file.
        for (; written < 8 * (1 << 20); written += 4)
            out.WriteInt32(qint32(written));
        ADD_FAILURE() << "no error after " << written << " bytes";
    } catch (const EWriteError &) {
        // Expected.
    }
    EXPECT_GT(written, 0);
    EXPECT_FALSE(stream.errorString().isEmpty());
    EXPECT_THROW(stream.Flush(), EWriteError);
}
