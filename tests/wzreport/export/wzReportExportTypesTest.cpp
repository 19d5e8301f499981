/*
 * Checks how export types map to names and extensions, how pages are drawn into one picture, and
 * how ExportReport passes a job on or refuses it. PictureExportTest prepares three small coloured
 * pages, and its picture helper exports a range and loads the file again, so the checks work on
 * pixels. Pictures go through ExportReportToImage; ExportReport handles the document types and
 * turns picture types away. The refusal tests also look at the disk, since a failed export must
 * neither create a file nor change one that is there.
 */
#include "ReportExportTestSupport.h"
#include "tests/wzcommon/documents/ToolRun.h"

#include "tests/support/OfficeConversion.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTxt.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Three pages of 100 x 140 pixels, each with a red label on green.
class PictureExportTest : public ExportTest {
protected:
    // The base set-up runs first, because the report and the stream used here belong to it.
    void SetUp() override
    {
        ExportTest::SetUp();
        QList<PageItems> pages;
        for (int page = 1; page <= 3; ++page) {
            pages << PageItems{{kindCode(TWZPageObjectKind::Label), QRect(10, 20, 80, 30), QString("page %1").arg(page),
                                [](TWZPrintable &o) {
                                    // The cast holds because the kind given above is Label. The
                                    // background set here is the exact colour the pixel checks
                                    // look for.
                                    auto &l = static_cast<TWZLabel &>(o);
                                    l.SetForegroundColor("#ff0000");
                                    l.SetBackgroundColor("#00c000");
                                }}};
        }
        writePages(pages);
        // Drawn as the pages of a prepared report of this engine.
        report.SetStatic(true);
        report.ReportOptions()->SetEngineVersion(CurrentEngineVersion);
        // Pages this small have no room for margins.
        report.PageOptions()->SetClearMargins(false);
        // These sizes come out as pixels, so three pages without lines make a picture of 100 x
        // 420.
        report.PageOptions()->PageW = 100;
        report.PageOptions()->PageH = 140;
    }
    // The file is named pages plus the extension of the type, and some tests open it again under
    // that name. A file that cannot be read gives a null image, which the size checks catch.
    QImage picture(TwzReportExportType type, bool lines, bool grey, int start = 1, int end = 3)
    {
        const QString file = dir.filePath("pages" + ExportTypeToExt(type, true));
        ExportReportToImage(&report, file, type, false, lines, grey, start, end, {});
        return QImage(file);
    }
};

class PictureExportOfficeInterop : public PictureExportTest {};

// True if the whole row is pure black. An image of width 0 would pass as well, so the size has to
// be checked first.
bool blackRow(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != qRgb(0, 0, 0))
            return false;
    }
    return true;
}

} // namespace

TEST(ReportExportTypes, NamesAndExtensions)
{
    // Names match in either case, as csv, Text and TXT show. An unknown name falls back to HTML,
    // and jpg is one of them: the type is called jpeg, so an extension cannot always be passed
    // back as a name.
    const QList<QPair<QString, TwzReportExportType>> names = {
        {"csv", RetText},  {"Text", RetText}, {"TXT", RetText}, {"xls", retXls}, {"pdf", retPdf},
        {"xlsx", retXlsx}, {"stt", retStt},   {"bmp", retBmp},  {"jpeg", retJpeg}, {"jpg", retHtml},
        {"emf", retEmf},   {"gif", retGif},   {"png", retPng},  {"HTM", retHtml}, {"", retHtml},
    };
    for (const auto &[name, type] : names)
        EXPECT_EQ(NameToExportType(name), type) << name.toStdString();

    struct Case {
        TwzReportExportType type;
        const char *ext;
        const char *name;
    };
    // For retNone the two functions fall back differently: the extension is that of text, the name
    // that of HTML.
    const Case cases[] = {
        {retNone, "txt", "HTML"},  {retStt, "stt", "STT"},   {retPdf, "pdf", "PDF"},   {retXlsx, "xlsx", "XLSX"},
        {retHtml, "html", "HTML"}, {retXls, "xls", "XLS"},   {RetText, "txt", "TEXT"}, {retBmp, "bmp", "BMP"},
        {retPng, "png", "PNG"},    {retJpeg, "jpg", "JPEG"}, {retGif, "gif", "GIF"},   {retEmf, "emf", "EMF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExportTypeToExt(c.type, false), c.ext);
        EXPECT_EQ(ExportTypeToExt(c.type, true), QString(".") + c.ext);
        EXPECT_EQ(ExportTypeToName(c.type), c.name);
    }
}

TEST_F(PictureExportTest, PagesOneBelowTheOther)
{
    // Three pages of 140 rows and two lines of one row make 422. The lines lie at 140 and at 2 *
    // 140 + 1 = 281. The rows next to them and the outermost rows must not be black.
    const QImage lined = picture(retPng, true, false);
    ASSERT_EQ(lined.size(), QSize(100, 422));
    EXPECT_TRUE(blackRow(lined, 140));
    EXPECT_TRUE(blackRow(lined, 281));
    for (int y : {0, 139, 141, 280, 282, 421})
        EXPECT_FALSE(blackRow(lined, y)) << y;
    // Each page drawn in its place: the green background of its label.
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(lined.pixel(12, page * 141 + 22), qRgb(0, 0xc0, 0)) << page;

    // Without lines the second page starts at row 140 exactly, so its label background is found at
    // 162.
    const QImage plain = picture(retBmp, false, false);
    EXPECT_EQ(plain.size(), QSize(100, 420));
    EXPECT_EQ(plain.pixel(12, 140 + 22), qRgb(0, 0xc0, 0));
    EXPECT_EQ(runTool("identify", {dir.filePath("pages.bmp")}).out.contains("100x420"), true);

    // A single page has nothing to be separated from, so it gets no line although lines are asked
    // for.
    const QImage one = picture(retJpeg, true, false, 2, 2);
    EXPECT_EQ(one.size(), QSize(100, 140));

    // Progress after each page, with the report as sender.
    QList<int> done;
    ExportReportToImage(&report, dir.filePath("progress.png"), retPng, false, false, false, 2, 3,
                        [&](QObject *sender, int d, int n) {
                            EXPECT_EQ(sender, &report);
                            EXPECT_EQ(n, 2);
                            done << d;
                        });
    EXPECT_EQ(done, (QList<int>{1, 2}));
}

TEST_F(PictureExportTest, GreyPicturesHaveOnlyGreys)
{
    // The global colour table of a GIF file.
    const auto palette = [&](bool grey) {
        picture(retGif, false, grey);
        const QByteArray gif = readFile(dir.filePath("pages.gif"));
        QList<QRgb> colours;
        EXPECT_TRUE(gif.startsWith("GIF89a") && gif.size() > 13);
        // Byte 10 of a GIF says in its top bit whether a global colour table follows, and in its
        // low three bits how large it is: 7 gives 2 << 7 = 256 colours. The table starts at byte
        // 13, with three bytes per colour.
        const quint8 packed = quint8(gif[10]);
        EXPECT_TRUE(packed & 0x80);
        const int count = 2 << (packed & 7);
        for (int i = 0; i < count && 13 + 3 * i + 2 < gif.size(); ++i)
            colours << qRgb(quint8(gif[13 + 3 * i]), quint8(gif[14 + 3 * i]), quint8(gif[15 + 3 * i]));
        return colours;
    };
    const QList<QRgb> grey = palette(true);
    ASSERT_FALSE(grey.isEmpty());
    for (QRgb c : grey)
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << std::hex << c;
    // The coloured export must have at least one entry whose red and green differ; otherwise the
    // check for greys would prove nothing.
    bool anyColour = false;
    for (QRgb c : palette(false))
        anyColour = anyColour || qRed(c) != qGreen(c);
    EXPECT_TRUE(anyColour);
}

TEST_F(PictureExportTest, RangesAPictureCannotHoldAreRefused)
{
    // Three pages of 20000 rows and two lines make 60002, the height the message has to name.
    report.PageOptions()->PageH = 20000;
    const QString file = dir.filePath("tall.png");
    const QString error =
        errorOf([&] { ExportReportToImage(&report, file, retPng, false, true, false, 1, 3, {}); });
    EXPECT_TRUE(error.contains("100 x 60002")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(errorOf([&] { ExportReportToImage(&report, file, retPng, false, true, false, 2, 5, {}); }).isEmpty());
}

TEST_F(PictureExportTest, TheDispatcherRefusesPictureTypesAndRunsTheText)
{
    const QString picture = dir.filePath("page.bmp");
    const QString error = errorOf([&] {
        ExportReport(&report, picture, retBmp, false, 2, 2, {}, {}, u'\t', "\r\n", {}, -1, -1, true, true, {}, {}, {});
    });
    EXPECT_TRUE(error.contains("picture")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(picture));

    const QString text = dir.filePath("pages.txt");
    QList<int> done;
    // The label stands alone in its row, so the semicolon does not show up; the line end and the
    // page range do.
    ExportReport(&report, text, RetText, false, 2, 2, {}, {}, u';', "\n", {}, 2, 3, true, true,
                 [&](QObject *, int d, int) { done << d; }, {}, {});
    EXPECT_EQ(readFile(text), "page 2\npage 3\n");
    EXPECT_EQ(done, (QList<int>{1, 2}));
}

TEST_F(ExportTest, AReportWithoutPagesWritesNoDocumentAndSaysSo)
{
    // Formatting that gave no page leaves nothing to export: no exporter
    // may pass an empty or half-made file off as the export.
    writePages({});
    ASSERT_EQ(report.PageCount(), 0);
    for (const TwzReportExportType type : {retPdf, retXlsx, retHtml, retXls, RetText}) {
        const QString name = ExportTypeToName(type);
        const QString file = dir.filePath("empty" + ExportTypeToExt(type, true));
        {
            // The block closes the file, so its text is on disk before the export starts.
            QFile kept(file);
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("the user's file");
        }
        const QString error = errorOf([&] {
            ExportReport(&report, file, type, false, 2, 2, {}, {}, u'\t', "\r\n", {}, -1, -1, true, true, {}, {}, {});
        });
        EXPECT_TRUE(error.contains("no pages")) << name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(readFile(file), "the user's file") << name.toStdString();
        // Hidden files and folders are listed too, so a leftover working file would show up next
        // to the user's file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(file).fileName()})
            << name.toStdString();
        // The next type expects its own file to be the only entry in the folder.
        QFile::remove(file);
    }

    // The exporter itself answers false, and with pages again true.
    TwzReportExportTxt exporter(&report);
    exporter.SetFileName(dir.filePath("direct.txt"));
    // Called directly, the exporter answers with false; going through ExportReport, the same
    // report gives an error.
    EXPECT_FALSE(exporter.Execute());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("direct.txt")));
    writePages({{label(0, 0, "a")}});
    TwzReportExportTxt again(&report);
    again.SetFileName(dir.filePath("direct.txt"));
    EXPECT_TRUE(again.Execute());
    EXPECT_EQ(readFile(dir.filePath("direct.txt")), "a\r\n");
}

TEST_F(PictureExportOfficeInterop, TheMetafileOpens)
{
    const QString file = dir.filePath("pages.emf");
    ExportReportToImage(&report, file, retEmf, false, true, false, 1, 3, {});
    const OfficeConversion png = convertWithOffice(file, "png", dir.filePath("converted"));
    ASSERT_TRUE(png.ok) << png.log.toStdString();
    const QImage image(png.outputFile);
    ASSERT_FALSE(image.isNull());
    // The pages lie one below the other, 100 x 422 in all. The conversion may scale the picture,
    // so just its proportions are checked.
    EXPECT_GT(image.height(), image.width());
}
