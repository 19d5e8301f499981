#include "tests/wzcommon/documents/PdfTestSupport.h"
#include "ReportExportTestSupport.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "wzreport/export/wzReportExportPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Hand-made pages at 72 pixels an inch, so that a pixel is a point.
class PdfExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ScreenPixelsPerInchX = ScreenPixelsPerInchY = 72;
        report.PageOptions()->SetLoadedScreenPixelsPerInch(72, 72);
        report.PageOptions()->PageW = 600;
        report.PageOptions()->PageH = 800;
    }
    // Exports the pages and returns the file with its streams uncompressed.
    QByteArray exportPdf(const QList<PageItems> &pages)
    {
        writePages(pages);
        TwzReportExportPdf exporter(&report);
        const QString file = dir.filePath("out.pdf");
        exporter.SetFileName(file);
        EXPECT_TRUE(exporter.Execute());
        const ToolRun check = runTool("qpdf", {"--check", file});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        const QString plain = dir.filePath("plain.pdf");
        runTool("qpdf", {"--qdf", "--object-streams=disable", file, plain});
        return readFile(plain);
    }
    // The content streams of every page, joined.
    static QString content(const QByteArray &pdf) { return QString::fromLatin1(pdf); }
};

PageItem pdfLabel(QRect box, const QString &text, std::function<void(TWZLabel &)> setUp = {})
{
    return {kindCode(TWZPageObjectKind::Label), box, text, [setUp](TWZPrintable &o) {
                auto &l = static_cast<TWZLabel &>(o);
                l.SetFontName("Arial");
                l.SetFontSize(10);
                if (setUp)
                    setUp(l);
            }};
}

} // namespace

TEST_F(PdfExportTest, FontsLinksAndTheFirstBaseline)
{
    const QByteArray pdf = exportPdf({{
        // Upper edge at 800 - 100 = 700 points.
        pdfLabel(QRect(50, 100, 200, 30), "indented", [](TWZLabel &l) { l.SetTextIndent(2); }),
        pdfLabel(QRect(50, 200, 200, 30), "verdana", [](TWZLabel &l) { l.SetFontName("Verdana"); }),
        pdfLabel(QRect(50, 300, 200, 30), "linked", [](TWZLabel &l) { l.SetHyperLink("https://example.com/a"); }),
        pdfLabel(QRect(50, 300, 200, 30), "again", [](TWZLabel &l) { l.SetHyperLink("https://example.com/a"); }),
        pdfLabel(QRect(50, 400, 200, 30), "script", [](TWZLabel &l) { l.SetHyperLink("javascript:alert(1)"); }),
        pdfLabel(QRect(50, 450, 200, 30), "file", [](TWZLabel &l) { l.SetHyperLink("file:///etc/passwd"); }),
    }});
    const QString text = content(pdf);
    // 700 - 2 - 10 + 1.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(\d+\.\d\d 689\.00 Td\s+\(indented\) Tj)"))) << qPrintable(text);
    EXPECT_TRUE(text.contains("/F1 10 Tf"));
    EXPECT_TRUE(text.contains("/F2 10 Tf"));
    EXPECT_EQ(text.count("/BaseFont /Helvetica"), 3); // the menu font too
    // One annotation for the same link on the same box; none for other schemes.
    EXPECT_EQ(text.count("/Subtype /Link"), 1);
    EXPECT_TRUE(text.contains("https://example.com/a"));
    EXPECT_FALSE(text.contains("javascript"));
    EXPECT_FALSE(text.contains("/etc/passwd"));
    // Over the label's box: 800 - 300 - 30 up to 800 - 300.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(/Rect \[\s+50\.00\s+470\.00\s+250\.00\s+500\.00\s+\])")));
}

// Labels with characters no font on the machine has keep them in the text
// layer, drawn as boxes with embedded fonts; the export says once which.
TEST_F(PdfExportTest, CharactersWithoutAGlyphKeepTheirText)
{
    const QString han = QString::fromUtf8("A\u6F22\u5B57B");
    const QString thumb = QString::fromUtf8("x\U0001F44D\U0001F3FDy");
    writePages({{pdfLabel(QRect(50, 100, 300, 30), han), pdfLabel(QRect(50, 200, 300, 30), thumb)},
                {pdfLabel(QRect(50, 100, 300, 30), han)}});
    TwzReportExportPdf exporter(&report);
    const QString file = dir.filePath("missing.pdf");
    exporter.SetFileName(file);
    ASSERT_TRUE(exporter.Execute());
    EXPECT_EQ(runTool("qpdf", {"--check", file}).exitCode, 0);
    const QString text = QString::fromUtf8(runTool("pdftotext", {file, "-"}).out);
    EXPECT_EQ(text.count(han), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(thumb)) << text.toStdString();
    const ToolRun fonts = runTool("pdffonts", {file});
    EXPECT_TRUE(fonts.out.contains("CID TrueType")) << fonts.out.toStdString();
    EXPECT_FALSE(fonts.out.contains(" no ")) << fonts.out.toStdString();
    ASSERT_EQ(exporter.Warnings().size(), 1);
    EXPECT_EQ(exporter.Warnings().first().count(QString::fromUtf8("\u6F22")), 1)
        << exporter.Warnings().first().toStdString();
}

TEST_F(PdfExportTest, PicturesOfCheckBoxesAndShapes)
{
    const QByteArray pdf = exportPdf({{
        {kindCode(TWZPageObjectKind::Checkbox), QRect(100, 100, 40, 20), "x"},
        {kindCode(TWZPageObjectKind::Shape, true), QRect(300, 100, 50, 50), "",
         [](TWZPrintable &o) { o.SetBackgroundColor("#ff0000"); }},
    }});
    const QString text = content(pdf);
    // A 16-point square in the middle of the 40 x 20 box (lower edge 680).
    EXPECT_TRUE(text.contains("16.00 0 0 16.00 112.00 682.00 cm\n/Img1 Do") ||
                text.contains("16.00 0 0 16.00 112.00 682.00 cm\r\n/Img1 Do"))
        << qPrintable(text);
    // The shape's picture fills its box; no fill of its own background.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(50\.00 0 0 50\.00 300\.00 650\.00 cm\s+/Img2 Do)")));
    EXPECT_FALSE(text.contains("1.00 0.00 0.00 rg") || text.contains("1 0 0 rg"));
    EXPECT_EQ(text.count("/Subtype /Image"), 2);
}

TEST_F(PdfExportTest, BackgroundsAndFrames)
{
    const QByteArray pdf = exportPdf({{
        pdfLabel(QRect(50, 100, 200, 30), "boxed",
                 [](TWZLabel &l) {
                     l.SetBackgroundColor("#00ff00");
                     l.SetFrame(wzFrameLeft | wzFrameBottom);
                     l.SetPenWidth(5);
                 }),
    }});
    const QString text = content(pdf);
    // The fill, then the two sides as lines of one point.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(50\.00 670\.00 200\.00 30\.00 re\s+B)"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QRegularExpression(R"(50\.00 670\.00 m\s+50\.00 700\.00 l)")));
    EXPECT_TRUE(text.contains(QRegularExpression(R"(50\.00 670\.00 m\s+250\.00 670\.00 l)")));
}

TEST_F(PdfExportTest, AFailedExportLeavesTheFileThatWasThere)
{
    writePages({{pdfLabel(QRect(0, 0, 50, 20), "a")}});
    QByteArray bytes = stream.data();
    bytes.chop(2);
    stream.buffer() = bytes;
    const QString file = dir.filePath("kept.pdf");
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("%PDF earlier");
    kept.close();
    TwzReportExportPdf exporter(&report);
    exporter.SetFileName(file);
    EXPECT_EQ(errorOf([&] { exporter.Execute(); }), "WZR-00004: Invalid report structure.");
    EXPECT_EQ(readFile(file), "%PDF earlier");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

TEST_F(PdfExportTest, EveryObjectOfLongReportsAndOfOlderPages)
{
    // More boxes than the exporter reads in one slice.
    QList<PageItems> pages;
    for (int page = 0; page < 10; ++page) {
        PageItems items;
        for (int i = 0; i < 500; ++i)
            items << pdfLabel(QRect(10 + (i % 5) * 100, 10 + (i / 5) * 7, 90, 7), QString("p%1o%2").arg(page).arg(i));
        pages << items;
    }
    const QString text = content(exportPdf(pages));
    EXPECT_EQ(text.count(" Tj"), 5000);
    EXPECT_TRUE(text.contains("(p0o0) Tj"));
    EXPECT_TRUE(text.contains("(p9o499) Tj"));

    // Pages of an engine before 3.0.3.0 carry no boxes: they are read from
    // the pages.
    writePages({{{0, QRect(0, 0, 600, 40)}, pdfLabel(QRect(10, 10, 90, 12), "head"),
                 {4, QRect(0, 40, 600, 20)}, pdfLabel(QRect(10, 44, 90, 12), "row")}},
               false);
    TwzReportExportPdf exporter(&report);
    exporter.SetFileName(dir.filePath("old.pdf"));
    EXPECT_TRUE(exporter.Execute());
    const ToolRun old = runTool("pdftotext", {dir.filePath("old.pdf"), "-"});
    EXPECT_TRUE(old.out.contains("row"));
}

namespace {

// The exporter keeping every object's reference and reading them in stored
// order, as for boxes that do not lie page after page.
class WholeReferencePdfExport : public TwzReportExportPdf {
public:
    explicit WholeReferencePdfExport(TWZReport *Report) : TwzReportExportPdf(Report) { FRefsPageByPage = false; }
};

// The document without its creation time, which differs between two runs.
QByteArray withoutCreationDate(QByteArray pdf)
{
    const qsizetype at = pdf.indexOf("/CreationDate (D:");
    if (at >= 0)
        pdf.remove(at, pdf.indexOf(')', at) - at + 1);
    return pdf;
}

} // namespace

TEST_F(PdfExportTest, ObjectsReadPageByPageGiveTheDocumentOfAllObjectsReadAtOnce)
{
    // Fonts, pictures and links that first appear on later pages, a text
    // beyond the ANSI page, and a picture object without an image (no room
    // for one): each page must draw its own pictures in its own fonts.
    const auto shape = [](QRect box, const char *colour) {
        return PageItem{kindCode(TWZPageObjectKind::Shape, true), box, "",
                        [colour](TWZPrintable &o) { o.SetBackgroundColor(colour); }};
    };
    QList<PageItems> pages;
    pages << PageItems{{4, QRect(0, 0, 600, 100), {}, {}},
                       pdfLabel(QRect(10, 10, 200, 20), "first"),
                       {kindCode(TWZPageObjectKind::Checkbox), QRect(300, 10, 20, 20), "x", {}},
                       shape(QRect(400, 10, 50, 50), "#ff0000"),
                       pdfLabel(QRect(10, 40, 200, 20), "link",
                                [](TWZLabel &l) { l.SetHyperLink("https://example.com/1"); })};
    pages << PageItems{pdfLabel(QRect(10, 10, 200, 20), "bold",
                                [](TWZLabel &l) {
                                    l.SetFontName("Verdana");
                                    l.SetFontBold(true);
                                }),
                       {kindCode(TWZPageObjectKind::Image), QRect(300, 10, 0, 0), "", {}},
                       shape(QRect(400, 10, 50, 50), "#00ff00"),
                       pdfLabel(QRect(10, 40, 200, 20), "Gr\u00fc\u00dfe \u03a9")};
    pages << PageItems{shape(QRect(400, 10, 50, 50), "#0000ff"),
                       {kindCode(TWZPageObjectKind::Checkbox), QRect(300, 10, 20, 20), "", {}},
                       pdfLabel(QRect(10, 10, 200, 20), "italic",
                                [](TWZLabel &l) {
                                    l.SetFontName("Courier New");
                                    l.SetFontItalic(true);
                                }),
                       pdfLabel(QRect(10, 40, 200, 20), "link",
                                [](TWZLabel &l) { l.SetHyperLink("https://example.com/3"); })};
    writePages(pages);
    const auto exported = [&](TwzReportExportPdf &exporter, int first, int last, const char *name) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        exporter.SetFileName(file);
        exporter.SetPageStart(first);
        exporter.SetPageEnd(last);
        EXPECT_TRUE(exporter.Execute());
        return withoutCreationDate(readFile(file));
    };
    for (const auto &[first, last] : {std::pair{-1, -1}, std::pair{2, 3}}) {
        SCOPED_TRACE(first);
        TwzReportExportPdf paged(&report);
        WholeReferencePdfExport whole(&report);
        const QByteArray expected = exported(whole, first, last, "whole.pdf");
        const QByteArray got = exported(paged, first, last, "paged.pdf");
        EXPECT_EQ(got, expected);
        EXPECT_EQ(got.count("/Subtype /Image"), first == 2 ? 3 : 5);
        const ToolRun text = runTool("pdftotext", {dir.filePath("paged.pdf"), "-"});
        EXPECT_TRUE(QString::fromUtf8(text.out).contains(QString::fromUtf8("Gr\u00fc\u00dfe \u03a9")))
            << text.out.toStdString();
    }
}
