// Clipping on a printer's or PDF writer's canvas, where clips are kept flat
// and handed to the painter only when something is drawn: the same drawing
// on a PDF page, rendered by poppler, and on an image must cover the same
// pixels.

#include "platform/graphics/Canvas.h"
#include "tests/support/TestSupport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tabulix;
using namespace tabulix::test;

namespace page_canvas_interop {

constexpr int pageWidth = 794; // A4 at 96 dpi
constexpr int pageHeight = 1123;

void fill(TCanvas &canvas, TColor color, const QRect &r)
{
    canvas.Brush = TBrush{color, bsSolid};
    canvas.FillRect(r);
}

struct ClipCase {
    const char *name;
    std::function<void(TCanvas &)> draw;
};

// Each case ends by filling the whole page, so what the clip in force
// leaves over shows as well as what it lets through.
const ClipCase clipCases[] = {
    {"nested states give their clips back",
     [](TCanvas &c) {
         c.IntersectClipRect(QRect(50, 50, 600, 700));
         c.SaveDC();
         c.IntersectClipRect(QRect(100, 100, 200, 200));
         c.SaveDC();
         c.IntersectClipRect(QRect(150, 150, 300, 300));
         fill(c, clRed, QRect(0, 0, pageWidth, pageHeight));
         c.RestoreDC();
         fill(c, clBlue, QRect(0, 250, pageWidth, 100));
         c.RestoreDC();
         fill(c, clLime, QRect(0, 500, pageWidth, 100));
     }},
    {"a clip left with no drawing in it changes nothing",
     [](TCanvas &c) {
         c.SaveDC();
         c.IntersectClipRect(QRect(10, 10, 20, 20));
         c.RestoreDC();
         c.SaveDC();
         c.SelectClipRect(QRect(400, 400, 100, 100));
         c.RestoreDC();
         fill(c, clNavy, QRect(0, 0, 300, 300));
     }},
    {"a selected clip replaces, the excluded clip lets all through",
     [](TCanvas &c) {
         c.IntersectClipRect(QRect(0, 0, 100, 100));
         c.SelectClipRect(QRect(300, 300, 150, 150));
         fill(c, clRed, QRect(0, 0, pageWidth, pageHeight));
         c.SaveDC();
         c.ExcludeClip();
         fill(c, clBlue, QRect(500, 0, 100, 100));
         c.RestoreDC();
         fill(c, clLime, QRect(0, 0, pageWidth, 420));
     }},
    {"disjoint clips let nothing through until restored",
     [](TCanvas &c) {
         c.SaveDC();
         c.IntersectClipRect(QRect(0, 0, 100, 100));
         c.IntersectClipRect(QRect(200, 200, 100, 100));
         fill(c, clRed, QRect(0, 0, pageWidth, pageHeight));
         c.RestoreDC();
         fill(c, clTeal, QRect(0, 0, 400, 400));
     }},
    {"a clip stays where it was set when the mapping changes",
     [](TCanvas &c) {
         c.SetMapModeAnisotropic(QSize(1, 1), QSize(2, 2));
         c.SaveDC();
         c.IntersectClipRect(QRect(10, 10, 100, 100)); // 20..220 on the page
         c.SetViewportOrg(QPoint(300, 0));
         fill(c, clRed, QRect(-150, 0, 400, 400));
         c.RestoreDC();
         fill(c, clPurple, QRect(0, 300, 50, 50));
     }},
    {"text boxes clip their text and give the clip back",
     [](TCanvas &c) {
         c.IntersectClipRect(QRect(20, 20, 700, 1000));
         c.SetBkMode(TRANSPARENT);
         c.Font.Color = clBlack;
         c.Font.setHeight(-200);
         for (int i = 0; i < 3; ++i) {
             c.SaveDC();
             QRect box(40 + 220 * i, 100, 60, 60);
             c.IntersectClipRect(box);
             fill(c, clYellow, box);
             c.DrawText(QStringLiteral("WWW"), box, DT_SINGLELINE | DT_NOPREFIX);
             c.RestoreDC();
         }
         c.SetBkMode(OPAQUE);
         c.Brush = TBrush{clAqua, bsSolid};
         QRect opaque(40, 400, 100, 300);
         c.DrawText(QStringLiteral("MMMMMMMM"), opaque, DT_SINGLELINE | DT_NOPREFIX);
         fill(c, clGray, QRect(0, 900, pageWidth, 100));
     }},
};

QImage drawnOnImage(const ClipCase &clipCase)
{
    QImage image(pageWidth, pageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    clipCase.draw(canvas);
    return image;
}

// Drawn on a PDF page and rendered at the page's resolution, without
// smoothing.
QImage drawnOnPdf(const ClipCase &clipCase, const QString &folder)
{
    const QString file = folder + QStringLiteral("/page.pdf");
    {
        QPdfWriter writer(file);
        writer.setResolution(96);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        TCanvas canvas(&writer);
        clipCase.draw(canvas);
    }
    const ProgramRun run = runWithTimeLimit(QStringLiteral("pdftoppm"),
                                            {"-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile", file,
                                             folder + QStringLiteral("/page")},
                                            60000);
    EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
    return QImage(folder + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
}

// Pixels of a colour other than black that differ: text is rendered by two
// different rasterisers and is left out, the fills it lies on are not.
int differingFills(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (qGray(pa) < 60 || qGray(pb) < 60)
                continue;
            if ((pa & 0xFFFFFF) != (pb & 0xFFFFFF))
                ++count;
        }
    return count;
}

} // namespace page_canvas_interop

TEST(PageCanvasInterop, ClipsOnAPdfPageCoverWhatTheyCoverOnAnImage)
{
    for (const page_canvas_interop::ClipCase &clipCase : page_canvas_interop::clipCases) {
        SCOPED_TRACE(clipCase.name);
        QTemporaryDir dir;
        const QImage expected = page_canvas_interop::drawnOnImage(clipCase);
        const QImage printed = page_canvas_interop::drawnOnPdf(clipCase, dir.path());
        ASSERT_EQ(printed.size(), expected.size());
        // Edges may fall a pixel apart between the two rasterisers; a clip
        // lost or misplaced differs by whole rectangles.
        EXPECT_LT(page_canvas_interop::differingFills(printed, expected), 2500);
    }
}

TEST(PageCanvasInterop, TheClipInForceIsReportedBeforeItReachesThePainter)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("state.pdf")));
    writer.setResolution(96);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TCanvas canvas(&writer);
    EXPECT_FALSE(canvas.HasClip());
    canvas.SaveDC();
    canvas.IntersectClipRect(QRect(100, 100, 50, 40));
    EXPECT_TRUE(canvas.HasClip());
    const QRect box = canvas.ClipBox();
    EXPECT_TRUE(box.contains(QRect(100, 100, 50, 40)))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_LE(box.width(), 50 + 6);
    // The painter taken from the canvas holds the clip.
    EXPECT_TRUE(canvas.painter().hasClipping());
    canvas.RestoreDC();
    EXPECT_FALSE(canvas.HasClip());
    EXPECT_GE(canvas.ClipBox().width(), page_canvas_interop::pageWidth);
}
