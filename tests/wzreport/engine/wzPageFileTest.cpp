#include "ReportTestSupport.h"

#include "platform/graphics/Printer.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzcommon/foundation/wzFileUtils.h"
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

TEST(PageFile, MadeAnewForTheUserAloneAndRemovedAfterTheRun)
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
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(file.Stream().write("page"), 4);
        // A second run never takes over a file that is there.
        EXPECT_TRUE(errorOf([&] { TwzPageFile again(name); }).contains(name));
        EXPECT_TRUE(QFileInfo::exists(name));
    }
    EXPECT_FALSE(QFileInfo::exists(name));

    // Also when the run fails.
    try {
        TwzPageFile file(name);
        throw Exception("failed");
    } catch (const Exception &) {
    }
    EXPECT_FALSE(QFileInfo::exists(name));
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
    QFile onDisk(name);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_TRUE(onDisk.readAll() == mirror.data());
}
