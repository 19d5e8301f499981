#include "wzcommon/foundation/wzGraphicUtils.h"

#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Runs a program with a time limit; returns its standard output, or an
// empty optional when it could not run or failed.
std::optional<QString> run(const QString &program, const QStringList &args, QString *errors = nullptr)
{
    const test::ProgramRun run = test::runWithTimeLimit(program, args, 120000);
    if (errors)
        *errors = QString::fromLocal8Bit(run.err);
    if (!run.succeeded())
        return std::nullopt;
    return QString::fromLocal8Bit(run.out).trimmed();
}

TPicture page()
{
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush.Color = clNavy;
    canvas.Rectangle(10, 10, 90, 50);
    // A frame on the outermost pixels shows the picture's extent on a white page.
    canvas.Brush.Color = clRed;
    canvas.FrameRect(QRect(0, 0, 100, 60));
    return TPicture(image);
}

} // namespace

TEST(GraphicUtilsInterop, EverySavedImageFormatIsIdentified)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    ASSERT_FALSE(identify.isEmpty()) << "imagemagick is missing";
    QTemporaryDir dir;
    // The distribution's policy may refuse some coders; a private policy
    // directory cannot widen it, so a refused coder is reported, not hidden.
    struct Case {
        int format;
        const char *ext;
        const char *magick;
    };
    for (const Case &c : {Case{0, "ico", "ICO"}, Case{1, "bmp", "BMP"}, Case{2, "jpg", "JPEG"},
                          Case{4, "gif", "GIF"}, Case{5, "png", "PNG"}}) {
        SCOPED_TRACE(c.ext);
        const QString file = dir.filePath(QStringLiteral("page.") + QLatin1String(c.ext));
        SaveGraphicAsImageFormat(page(), file, c.format);
        QString errors;
        const auto out = run(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h\\n"), file}, &errors);
        ASSERT_TRUE(out.has_value()) << errors.toStdString();
        // ImageMagick names the bitmap version it found (BMP3 for this header).
        const QStringList got = out->section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        ASSERT_EQ(got.size(), 3) << out->toStdString();
        EXPECT_TRUE(got[0].startsWith(QLatin1String(c.magick))) << got[0].toStdString();
        EXPECT_EQ(got[1], QStringLiteral("100"));
        EXPECT_EQ(got[2], QStringLiteral("60"));
    }
}

TEST(GraphicUtilsOfficeInterop, EnhancedMetafileConvertsToAPictureOfTheSameSize)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("page.emf"));
    SaveGraphicAsImageFormat(page(), emf, 3);
    const auto converted = tabulix::test::convertWithOffice(emf, QStringLiteral("png"), dir.path());
    ASSERT_TRUE(converted.ok) << converted.log.toStdString();
    const QString png = converted.outputFile;
    ASSERT_TRUE(run(identify, {png}).has_value()) << "the conversion is a readable PNG";
    // The converter places the picture on a page at 96 pixels per inch; the
    // non-white pixels are the picture.
    const QImage back(png);
    ASSERT_FALSE(back.isNull());
    QRect ink;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            if (back.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.width(), 100, 1);
    EXPECT_NEAR(ink.height(), 60, 1);
    const QColor inside = back.pixelColor(ink.center());
    EXPECT_LT(std::abs(inside.blue() - 128), 8) << "navy face";
    EXPECT_LT(inside.red(), 8);
}
