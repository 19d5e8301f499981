// PDF tables of records: column widths and the page's turn, the title's
// room, row colours, frames, texts carried to the next page, columns past
// the margin, pictures, Unicode text and the page count, read back with
// qpdf and poppler-utils.

#include "ExportTestSupport.h"

#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/WmfWriter.h"
#include "wzcommon/dataexport/wzExportPDF.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

struct Tool {
    int exitCode = -1;
    QString output;
};

Tool run(const QString &program, const QStringList &args)
{
    const ProgramRun p = runWithTimeLimit(program, args, 60000);
    if (!p.finished)
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitCode, QString::fromUtf8(p.out + p.err)};
}

// Exports into a file of the directory and checks it with qpdf; the file's
// name, empty when the export or the check failed (the test reports why).
QString exportPdf(TWZExport2PDF &e, TDataSet &ds, const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    const QString failure = exportToFile(e, ds, path);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    if (!failure.isEmpty())
        return QString();
    const Tool check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    return check.exitCode == 0 ? path : QString();
}

QString info(const QString &path, const QString &key)
{
    const Tool t = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                QRegularExpression::MultilineOption);
    return re.match(t.output).captured(1).trimmed();
}

QString pageText(const QString &path, int page)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                             QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")})
        .output;
}

// The content of an uncompressed document: every page's operators.
QString contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       : QString();
}

// The y of every "x y w h re" whose x is the left margin, in order.
QList<double> rowTops(const QString &content)
{
    QList<double> ys;
    const QRegularExpression re(QStringLiteral("^36\\.00 (-?[0-9.]+) [0-9.]+ ([0-9.]+) re$"),
                                QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(content); it.hasNext();) {
        const auto m = it.next();
        ys << m.captured(1).toDouble() + m.captured(2).toDouble();
    }
    return ys;
}

std::unique_ptr<TMemDataSet> stringIntMemo(int rows)
{
    QList<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data << QVariantList{QStringLiteral("name %1").arg(i), i, QStringLiteral("memo %1").arg(i)};
    return memTable({{QStringLiteral("name"), ftString, 50}, {QStringLiteral("qty"), ftInteger},
                     {QStringLiteral("notes"), ftMemo}},
                    data);
}

// The rows of "pdfimages -list".
int imageCount(const QString &list)
{
    return int(list.count(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\b"),
                                             QRegularExpression::MultilineOption)));
}

} // namespace

// Field types give the widths (string 50 -> 200 px, integer 100, memo 200)
// at 96 pixels per inch; the table stays portrait until it is wider than
// the room between the margins, and then the page turns.
TEST(PdfExport, ColumnWidthsAndPageTurn)
{
    QTemporaryDir dir;
    auto ds = stringIntMemo(2);
    TWZExport2PDF e;
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("three.pdf"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(e.Columns().size(), 3);
    EXPECT_EQ(e.Columns().at(0).PDFWidth, 150);
    EXPECT_EQ(e.Columns().at(1).PDFWidth, 75);
    EXPECT_EQ(e.Columns().at(2).PDFWidth, 150);
    EXPECT_EQ(info(path, QStringLiteral("Page size")), QStringLiteral("612 x 792 pts (letter)"));
    const QString text = pageText(path, 1);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("name\\s+qty\\s+notes")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("name 2\\s+2\\s+memo 2")))) << text.toStdString();

    // Five columns of 150 points are wider than the upright page and fit
    // the turned one.
    std::vector<ColumnSpec> eight;
    QVariantList row;
    for (int i = 0; i < 5; ++i) {
        eight.push_back({QStringLiteral("s%1").arg(i), ftString, 50});
        row << QStringLiteral("v%1").arg(i);
    }
    auto wide = memTable(eight, {row});
    TWZExport2PDF turned;
    const QString widePath = exportPdf(turned, *wide, dir, QStringLiteral("eight.pdf"));
    ASSERT_FALSE(widePath.isEmpty());
    EXPECT_EQ(info(widePath, QStringLiteral("Page size")), QStringLiteral("792 x 612 pts (letter)"));
    EXPECT_EQ(turned.PageWidth(), 792);
    // A second run with the same object starts from the upright page again.
    const QString again = exportPdf(e, *ds, dir, QStringLiteral("again.pdf"));
    EXPECT_EQ(info(again, QStringLiteral("Page size")), QStringLiteral("612 x 792 pts (letter)"));
}

// A grid column gives its width in pixels (a negative one counts 80), its
// alignment, colour and fonts.
TEST(PdfExport, GridColumnWidths)
{
    QTemporaryDir dir;
    auto ds = stringIntMemo(1);
    FakeGrid grid(ds.get(), {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("qty"), QStringLiteral("Qty")}});
    grid.Columns()[0].width = 300;
    grid.Columns()[1].width = -1;
    TWZExport2PDF e;
    e.SetDBGrid(&grid);
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("grid.pdf"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(e.Columns().size(), 2);
    EXPECT_EQ(e.Columns().at(0).PDFWidth, 225);
    EXPECT_EQ(e.Columns().at(1).PDFWidth, 60);
    EXPECT_EQ(e.Columns().at(0).TitleBackColor, clSilver);
    EXPECT_EQ(e.Columns().at(0).BackColor, clYellow);
    EXPECT_EQ(e.Columns().at(0).FontColor, clRed);
    EXPECT_EQ(e.Columns().at(0).FontSize, 11);
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("Name"))) << pageText(path, 1).toStdString();
}

// The header row's top: at the margin without a title, 20 points lower
// under a one-line title at size 14 (14 + 1 of line gap + 5).
TEST(PdfExport, TitleMovesTheTableDown)
{
    QTemporaryDir dir;
    auto ds = stringIntMemo(1);
    TWZExport2PDF plain;
    plain.SetCompress(false);
    const QString a = exportPdf(plain, *ds, dir, QStringLiteral("plain.pdf"));
    TWZExport2PDF titled;
    titled.SetCompress(false);
    titled.SetTableTitle(QStringLiteral("Stock report"));
    const QString b = exportPdf(titled, *ds, dir, QStringLiteral("titled.pdf"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    const QList<double> plainTops = rowTops(contentOf(a));
    const QList<double> titledTops = rowTops(contentOf(b));
    ASSERT_FALSE(plainTops.isEmpty());
    ASSERT_FALSE(titledTops.isEmpty());
    EXPECT_DOUBLE_EQ(plainTops.first(), 792 - 36 + 1);
    EXPECT_DOUBLE_EQ(plainTops.first() - titledTops.first(), 20);
    EXPECT_TRUE(pageText(b, 1).contains(QStringLiteral("Stock report")));
}

// Even rows take the alternate colour; a black column prints white; cbtThin
// frames every cell in silver and sets the cells one point further apart,
// while without frames the stroke is the background.
TEST(PdfExport, RowColoursAndFrames)
{
    QTemporaryDir dir;
    auto ds = stringIntMemo(6);
    FakeGrid grid(ds.get(), {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("qty"), QStringLiteral("Qty")}});
    grid.Columns()[1].color = clBlack;
    grid.GridColor = clWhite;
    TWZExport2PDF e;
    e.SetCompress(false);
    e.SetDBGrid(&grid);
    e.SetAlternateRowColor(clAqua);
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("colours.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QString content = contentOf(path);
    // Fill colours of the row cells, two per row after the two header cells.
    QStringList fills;
    const QRegularExpression fill(QStringLiteral("^([0-9. ]+) rg\\n[0-9.]+ [0-9.-]+ [0-9.]+ [0-9.]+ re\\nB$"),
                                  QRegularExpression::MultilineOption);
    for (auto it = fill.globalMatch(content); it.hasNext();)
        fills << it.next().captured(1);
    ASSERT_EQ(fills.size(), 2 + 6 * 2);
    const QString white = QStringLiteral("1 1 1");
    const QString aqua = QStringLiteral("0 1 1");
    for (int row = 1; row <= 6; ++row) {
        const QString expected = row % 2 == 0 ? aqua : white;
        EXPECT_EQ(fills.at(2 * row), expected) << row;
        EXPECT_EQ(fills.at(2 * row + 1), expected) << row; // the black column too
    }
    // Without frames only the silver header cells stroke in silver.
    EXPECT_EQ(content.count(QStringLiteral("0.75 0.75 0.75 RG")), 2);

    TWZExport2PDF framed;
    framed.SetCompress(false);
    framed.SetCellBorderType(cbtThin);
    ds->First();
    const QString framedPath = exportPdf(framed, *ds, dir, QStringLiteral("framed.pdf"));
    ASSERT_FALSE(framedPath.isEmpty());
    const QString framedContent = contentOf(framedPath);
    EXPECT_TRUE(framedContent.contains(QStringLiteral("0.40 w")));
    EXPECT_EQ(framedContent.count(QStringLiteral(" re\nB")),
              framedContent.count(QStringLiteral("0.75 0.75 0.75 RG\n")));
    // Second column: 36 + 150 + 1 + 1 with a frame, 36 + 150 + 1 without.
    EXPECT_TRUE(framedContent.contains(QRegularExpression(QStringLiteral("^188\\.00 [0-9.]+ 77\\.00 "),
                                                          QRegularExpression::MultilineOption)));
}

// A cell text longer than the rest of the page goes on at the top of the
// next page in its column; the header row is not repeated there.
TEST(PdfExport, LongTextContinuesOnTheNextPage)
{
    QTemporaryDir dir;
    QStringList words;
    for (int i = 1; i <= 90; ++i)
        words << QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0'));
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("notes"), ftMemo}},
                       {{1, words.join(QLatin1Char('\n'))}, {2, QStringLiteral("after")}});
    TWZExport2PDF e;
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("long.pdf"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(info(path, QStringLiteral("Pages")), QStringLiteral("2"));
    const QString first = pageText(path, 1);
    const QString second = pageText(path, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("line001")));
    EXPECT_FALSE(first.contains(QStringLiteral("line090")));
    EXPECT_TRUE(second.contains(QStringLiteral("line090"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("notes")));
    EXPECT_TRUE(second.contains(QStringLiteral("after")));
    // Every line is there once.
    for (const QString &w : words)
        EXPECT_EQ(first.count(w) + second.count(w), 1) << w.toStdString();
}

// A column that starts beyond the right margin is left out of the header
// and the rows; the one crossing the margin is written whole.
TEST(PdfExport, ColumnsPastTheMargin)
{
    QTemporaryDir dir;
    std::vector<ColumnSpec> columns;
    QVariantList row;
    for (int i = 0; i < 5; ++i) {
        columns.push_back({QStringLiteral("col%1").arg(i), ftString, 300}); // 225 points each
        row << QStringLiteral("val%1").arg(i);
    }
    auto ds = memTable(columns, {row});
    // Landscape, 720 points between the margins: col0 to col2 fit, col3
    // starts at 36 + 3 * 226 = 714 and runs off the paper, col4 starts past
    // the margin. The run is refused with their names and leaves no file
    // that would look complete.
    TWZExport2PDF e;
    const QString path = dir.filePath(QStringLiteral("margin.pdf"));
    QString failure;
    try {
        failure = exportToFile(e, *ds, path);
    } catch (const Exception &error) {
        failure = error.message();
    }
    EXPECT_TRUE(failure.contains(QLatin1String("col3, col4"))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QLatin1String("col2"))) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(path));

    // Without them every column is on the page, as pdftotext reads it.
    auto fits = memTable({columns.begin(), columns.begin() + 3}, {row.mid(0, 3)});
    TWZExport2PDF three;
    const QString threePath = exportPdf(three, *fits, dir, QStringLiteral("three.pdf"));
    ASSERT_FALSE(threePath.isEmpty());
    const QString text = pageText(threePath, 1);
    for (const char *inside : {"col0", "col2", "val0", "val2"})
        EXPECT_TRUE(text.contains(QLatin1String(inside))) << inside << text.toStdString();
}

// A number wider than its column wraps inside the column: every piece of it
// starts at or right of the column's heading (pdftotext's word boxes), in
// both text modes, and the pieces give the number back.
TEST(PdfExport, WideNumbersStayInTheirColumn)
{
    QTemporaryDir dir;
    const QString wide = QStringLiteral("-9223372036854775808");
    auto ds = memTable({{QStringLiteral("a"), ftInteger}, {QStringLiteral("b"), ftLargeint}},
                       {{7, qint64(-9223372036854775807LL - 1)}});
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        TWZExport2PDF e;
        e.SetTextToUnicode(unicode);
        ds->First();
        const QString path = exportPdf(e, *ds, dir, QStringLiteral("wide%1.pdf").arg(int(unicode)));
        ASSERT_FALSE(path.isEmpty());
        const Tool boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        ASSERT_EQ(boxes.exitCode, 0) << boxes.output.toStdString();
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        double column = -1;
        QString pieces;
        for (const QRegularExpressionMatch &m : word.globalMatch(boxes.output)) {
            const double left = m.captured(1).toDouble();
            const QString text = m.captured(2);
            if (text == QLatin1String("b"))
                column = left;
            else if (text != QLatin1String("a") && text != QLatin1String("7")) {
                EXPECT_GE(left, column - 1) << text.toStdString();
                pieces += text;
            }
        }
        EXPECT_GT(column, 0);
        EXPECT_EQ(pieces, wide);
    }
}

// A 96 x 96 picture (72 points) in a 14-point row becomes 15 x 15 points,
// centred vertically; the image is in the file once. A metafile cannot be
// read here: its cell draws no picture and the export goes on.
TEST(PdfExport, PicturesFitTheirRow)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("name"), ftString, 50}, {QStringLiteral("photo"), ftBlob}},
                       {{QStringLiteral("first"), pngOf(96, 96)},
                        {QStringLiteral("second"), QVariant()},
                        {QStringLiteral("metafile"), encodeWindowsMetafile(QImage::fromData(pngOf(8, 8), "PNG"))}});
    TWZExport2PDF e;
    e.SetCompress(false);
    e.SetRowsFontStr(QStringLiteral("Helvetica; 13; Regular; #000000"));
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("picture.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QString content = contentOf(path);
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("^15\\.00 0 0 15\\.00 [0-9.]+ [0-9.]+ cm\\n/Img1 Do$"),
                                                    QRegularExpression::MultilineOption)))
;
    const Tool images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(imageCount(images.output), 1) << images.output.toStdString();
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("metafile")));
    EXPECT_TRUE(images.output.contains(QRegularExpression(QStringLiteral("\\s96\\s+96\\s")))) << images.output.toStdString();

    TWZExport2PDF without;
    without.SetIncludeImages(false);
    ds->First();
    const QString none = exportPdf(without, *ds, dir, QStringLiteral("none.pdf"));
    EXPECT_EQ(imageCount(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), none}).output), 0);
}

// With a grid the pictures are the ones the grid shows for its cells; a
// watermark written while the run is on lands on the open page.
TEST(PdfExport, GridPicturesAndWatermark)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("name"), ftString, 20}, {QStringLiteral("photo"), ftBlob}},
                       {{QStringLiteral("a"), QByteArray("raw")}, {QStringLiteral("b"), QByteArray("raw")}});
    FakeGrid grid(ds.get(), {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("photo"), QStringLiteral("Photo")}});
    grid.Columns()[1].width = 200;
    int asked = 0;
    grid.Graphic = [&asked](int column, TDBGridCellParams &, bool &) {
        ++asked;
        QImage image(column == 1 ? 48 : 1, 24, QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    };
    TWZExport2PDF e;
    e.SetCompress(false);
    e.SetDBGrid(&grid);
    e.OnAfterWriteRow = [&e](TWZExport *) { e.WriteWatermark(QStringLiteral("DRAFT"), wmtTopCenter, clRed); };
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("grid-pictures.pdf"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(asked, 2); // only the picture column, once per record
    const Tool images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(imageCount(images.output), 2) << images.output.toStdString();
    const QString content = contentOf(path);
    EXPECT_TRUE(content.contains(QStringLiteral("/Img1 Do")));
    EXPECT_TRUE(content.contains(QStringLiteral("/Img2 Do")));
    EXPECT_TRUE(pageText(path, 1).contains(QStringLiteral("DRAFT")));
}

// Unicode text with embedded fonts: accents and Cyrillic come back.
TEST(PdfExport, UnicodeText)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("city"), ftWideString, 40}},
                       {{QStringLiteral("Zürich café")}, {QStringLiteral("Москва")}});
    TWZExport2PDF e;
    e.SetTextToUnicode(true);
    e.SetInfoTitle(QStringLiteral("Cities"));
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("unicode.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QString text = pageText(path, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Zürich café"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Москва"))) << text.toStdString();
    EXPECT_EQ(info(path, QStringLiteral("Title")), QStringLiteral("Cities"));
    const Tool fonts = run(QStringLiteral("pdffonts"), {path});
    EXPECT_TRUE(fonts.output.contains(QStringLiteral("yes"))) << fonts.output.toStdString();
}

// Characters no font on the machine can draw (here CJK and emoji) stay in
// the text layer, each its own, drawn as the font's missing-glyph box; the
// export says once which characters had no glyph.
TEST(PdfExport, CharactersWithoutAGlyphKeepTheirText)
{
    QTemporaryDir dir;
    const QString han = QString::fromUtf8("A\u6F22\u5B57B");
    const QString thumb = QString::fromUtf8("x\U0001F44D\U0001F3FDy");
    auto ds = memTable({{QStringLiteral("text"), ftWideString, 40}},
                       {{han}, {thumb}, {QString::fromUtf8("\u6F22 again")}});
    TWZExport2PDF e;
    e.SetTextToUnicode(true);
    e.SetCompress(false);
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("missing.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QString text = pageText(path, 1);
    EXPECT_TRUE(text.contains(han)) << text.toStdString();
    EXPECT_TRUE(text.contains(thumb)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("\u6F22 again"))) << text.toStdString();
    const Tool fonts = run(QStringLiteral("pdffonts"), {path});
    EXPECT_FALSE(fonts.output.contains(QStringLiteral(" no "))) << fonts.output.toStdString();
    // The boxes take ink where pdftotext finds the word.
    const Tool boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                 "yMax=\"([0-9.]+)\">%1<")
                                      .arg(han));
    const QRegularExpressionMatch at = word.match(boxes.output);
    ASSERT_TRUE(at.hasMatch()) << boxes.output.toStdString();
    ASSERT_EQ(run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   path, dir.filePath(QStringLiteral("page"))})
                  .exitCode,
              0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Points to pixels at 144 dpi.
    const QRect letters = QRect(QPoint(int(2 * at.captured(1).toDouble()), int(2 * at.captured(2).toDouble())),
                                QPoint(int(2 * at.captured(3).toDouble()), int(2 * at.captured(4).toDouble())));
    // Between A and B (each about a fifth of the word).
    int ink = 0;
    for (int y = letters.top(); y <= letters.bottom(); ++y)
        for (int x = letters.left() + letters.width() / 4; x <= letters.right() - letters.width() / 4; ++x)
            ink += qGray(page.pixel(x, y)) < 160;
    EXPECT_GT(ink, 20);

    ASSERT_EQ(e.ExportResult().Warnings.size(), 1) << e.ExportResult().Warnings.join(u'\n').toStdString();
    const QString warning = e.ExportResult().Warnings.first();
    for (const QString &c : {QString::fromUtf8("\u6F22"), QString::fromUtf8("\u5B57"), QString::fromUtf8("\U0001F44D")})
        EXPECT_EQ(warning.count(c), 1) << warning.toStdString();
}

// 1,000 rows of one 10-point line: 12 points a row, a 12-point header row.
// Page 1 holds rows starting from 48 to 756 (60 rows); each further page
// from 36 to 756 (61 rows): 60 + 15 x 61 = 975, so 17 pages.
TEST(PdfExport, PageCountOfManyRows)
{
    QTemporaryDir dir;
    QList<QVariantList> rows;
    for (int i = 1; i <= 1000; ++i)
        rows << QVariantList{i};
    auto ds = memTable({{QStringLiteral("n"), ftInteger}}, rows);
    TWZExport2PDF e;
    e.SetRowsFontStr(QStringLiteral("Helvetica; 10; Regular; #000000"));
    const QString path = exportPdf(e, *ds, dir, QStringLiteral("many.pdf"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(info(path, QStringLiteral("Pages")), QStringLiteral("17"));
    EXPECT_TRUE(pageText(path, 1).contains(QRegularExpression(QStringLiteral("\\b60\\s*$"))));
    EXPECT_TRUE(pageText(path, 2).contains(QRegularExpression(QStringLiteral("^\\s*61\\b"))));
    EXPECT_TRUE(pageText(path, 17).contains(QStringLiteral("1000")));
}

// Appending to an existing document is refused and leaves it as it was;
// the options are saved and read back.
TEST(PdfExport, NoAppendingAndSavedOptions)
{
    QTemporaryDir dir;
    auto ds = stringIntMemo(1);
    TWZExport2PDF first;
    const QString path = exportPdf(first, *ds, dir, QStringLiteral("kept.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QByteArray before = readFile(path);
    TWZExport2PDF again;
    again.SetExportMode(emAppend);
    ds->First();
    EXPECT_FALSE(exportToFile(again, *ds, path).isEmpty());
    EXPECT_EQ(readFile(path), before);

    TWZExport2PDF saved;
    saved.SetCellBorderType(cbtMedium);
    saved.SetImageCellDrawType(icdStretch);
    saved.SetWordWrap(false);
    saved.SetTableTitle(QStringLiteral("T"));
    saved.SetInfoAuthor(QStringLiteral("A"));
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    saved.SaveToStream(stream);
    EXPECT_FALSE(stream.data().contains("LineTerminator"));
    stream.seek(0);
    TWZExport2PDF loaded;
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.CellBorderType(), cbtMedium);
    EXPECT_EQ(loaded.ImageCellDrawType(), icdStretch);
    EXPECT_FALSE(loaded.WordWrap());
    EXPECT_EQ(loaded.TableTitle(), QStringLiteral("T"));
    EXPECT_EQ(loaded.InfoAuthor(), QStringLiteral("A"));
}
