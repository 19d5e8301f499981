// RTF documents of a table: the tables of colours and fonts, cell widths,
// frames, records side by side, pictures, single rows, and what LibreOffice
// Writer reads from them.

#include "ExportTestSupport.h"

#include "platform/data/Field.h"
#include "platform/data/MemDataSet.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/WmfWriter.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/dataexport/wzExportRTF.h"

#include "tests/support/OfficeConversion.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

std::unique_ptr<TMemDataSet> items(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, QStringLiteral("item %1").arg(i), i * 1.5};
    return memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("name"), ftString, 20},
                     {QStringLiteral("price"), ftFloat}},
                    rows);
}

std::string rtfOf(TWZExport2RTF &e, TDataSet &ds)
{
    return exportToBytes(e, ds).toStdString();
}

int count(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Without fonts or grid: the menu font, black, white and the button face
// first, a bold title in font 0, and columns of 88 pixels.
TEST(RtfExport, DocumentStartTitleAndColumns)
{
    auto ds = items(1);
    TWZExport2RTF e;
    EXPECT_EQ(e.GetDescription(), QStringLiteral("RTF"));
    e.SetTableTitle(QStringLiteral("Items {all}"));
    const std::string rtf = rtfOf(e, *ds);
    const TColor face = ColorToRGB(clBtnFace);
    const std::string start = "{\\rtf0\\ansi\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red"
                              + std::to_string(GetRValue(face)) + "\\green" + std::to_string(GetGValue(face))
                              + "\\blue" + std::to_string(GetBValue(face)) + ";";
    EXPECT_EQ(rtf.substr(0, start.size()), start) << rtf;
    EXPECT_NE(rtf.find("{\\fonttbl\\f0\\fnil " + TWZExport2RTF::EscapeText(ScreenMenuFont().Name).toStdString() + ";}\r\n"),
              std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\pard\\b\\f0\\fs24 Items \\{all\\}\\b0\\par\r\n\\trowd\\trgaph40\r\n"), std::string::npos) << rtf;
    for (const char *edge : {"\\cellx1320\r\n", "\\cellx2640\r\n", "\\cellx3960\r\n"})
        EXPECT_EQ(count(rtf, edge), 2) << edge; // header row and record row
    EXPECT_EQ(count(rtf, "\\clshdng10000\\clcfpat3\\cellx"), 3); // the header grey
    EXPECT_EQ(count(rtf, "\\clshdng10000\\clcfpat1\\cellx"), 3); // no colour: white
    EXPECT_EQ(count(rtf, "\\clbrdr"), 0);
    EXPECT_EQ(rtf.back(), '}');

    // Medium frames: four border lines of 30 twips before every cell.
    TWZExport2RTF framed;
    framed.SetCellBorderType(cbtMedium);
    ds->First();
    const std::string withFrames = rtfOf(framed, *ds);
    EXPECT_EQ(count(withFrames, "\\brdrw30\\brdrs\\brdrcf0\r\n"), 4 * 6);
    EXPECT_NE(withFrames.find("\\clbrdrl\\brdrw30\\brdrs\\brdrcf0\r\n\\clbrdrt\\brdrw30\\brdrs\\brdrcf0\r\n"
                              "\\clbrdrb\\brdrw30\\brdrs\\brdrcf0\r\n\\clbrdrr\\brdrw30\\brdrs\\brdrcf0\r\n"
                              "\\clshdng10000"),
              std::string::npos);
}

// Texts are escaped: the controls of RTF, line breaks, and characters
// beyond 7 bits with their ANSI fallback.
TEST(RtfExport, EscapedTexts)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"one\r\ntwo\nthree\rfour", "one\\line two\\line three\\line four"},
        {"tab\there", "tab\\tab here"},
        {"bell\x07", "bell"},
        {"caf\xC3\xA9", "caf\\u233\\'e9"},
        {"\xD0\x96", "\\u1046?"},
        {"\xEF\xBF\xBD", "\\u-3?"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TWZExport2RTF::EscapeText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

// Two records a row over three records: the second row holds the third
// record and a group of empty cells.
TEST(RtfExport, RecordsSideBySide)
{
    auto ds = items(3);
    TWZExport2RTF e;
    e.SetDestCols(2);
    const std::string rtf = rtfOf(e, *ds);
    EXPECT_EQ(count(rtf, "\\pard\\intbl\\row}"), 3); // header and two rows
    EXPECT_EQ(count(rtf, "\\cellx7920\r\n"), 3);
    EXPECT_EQ(count(rtf, "\\cell}"), 3 * 6);
    EXPECT_NE(rtf.find("item 3"), std::string::npos);
    EXPECT_EQ(count(rtf, " \\cell}"), 3); // the empty group
    EXPECT_EQ(rtf.substr(rtf.size() - 8), "\\row}\r\n}");
}

// Pictures of blob cells, fitted into 88 pixels.
TEST(RtfExport, Pictures)
{
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("pic"), ftBlob}},
                       {{1, pngOf(200, 100)}, {2, pngOf(40, 20)}, {3, QByteArray("plain text, no picture")}});
    TWZExport2RTF e;
    e.SetIncludeImages(true);
    const std::string rtf = rtfOf(e, *ds);
    EXPECT_NE(rtf.find("\\qc\\sb24\\sa24\\fs"), std::string::npos);
    EXPECT_NE(rtf.find("{\\pict\\wmetafile8\\picwgoal1320\\pichgoal660\r\n"), std::string::npos) << rtf.substr(0, 2000);
    EXPECT_NE(rtf.find("{\\pict\\wmetafile8\\picwgoal600\\pichgoal300\r\n"), std::string::npos);
    EXPECT_EQ(count(rtf, "{\\pict"), 2);
    // The metafile is the writer's, in upper-case hexadecimal.
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(qRgb(200, 30, 30));
    EXPECT_NE(rtf.find(QString::fromLatin1(encodeWindowsMetafile(small).toHex().toUpper()).toStdString()),
              std::string::npos);

    TWZExport2RTF bitmaps;
    bitmaps.SetIncludeImages(true);
    bitmaps.SetConvertImagesToBMP(true);
    ds->First();
    const std::string dib = rtfOf(bitmaps, *ds);
    EXPECT_EQ(count(dib, "{\\pict\\dibitmap0"), 2);
    EXPECT_NE(dib.find(QString::fromLatin1(encodePackedDib(small).toHex().toUpper()).toStdString() + " }"),
              std::string::npos);
}

// The metafile's records: header, mapping mode, window origin and extent,
// the stretched bitmap and the end, sizes in 16-bit words.
TEST(RtfExport, WindowsMetafileRecords)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const QByteArray dib = encodePackedDib(image);
    ASSERT_EQ(dib.size(), 40 + 2 * 12);
    EXPECT_EQ(dib.mid(40, 3), QByteArray("\x03\x02\x01", 3));
    const QByteArray wmf = encodeWindowsMetafile(image);
    const auto word = [&](int at) { return quint16(uchar(wmf.at(at)) | uchar(wmf.at(at + 1)) << 8); };
    const auto dword = [&](int at) { return quint32(word(at)) | quint32(word(at + 2)) << 16; };
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(2), 9);
    EXPECT_EQ(word(4), 0x0300);
    EXPECT_EQ(dword(6) * 2, quint32(wmf.size()));
    EXPECT_EQ(word(22), 0x0103); // mapping mode
    EXPECT_EQ(word(24), 8);
    EXPECT_EQ(word(30), 0x020B);
    EXPECT_EQ(word(40), 0x020C);
    EXPECT_EQ(word(42), 2); // height, then width
    EXPECT_EQ(word(44), 3);
    EXPECT_EQ(word(50), 0x0F43);
    EXPECT_EQ(dword(12), dword(46)); // the largest record
    EXPECT_EQ(wmf.right(6), QByteArray("\x03\x00\x00\x00\x00\x00", 6));
    EXPECT_THROW(encodeWindowsMetafile(QImage()), EWriteError);
}

// One table row per cell, its caption from the grid; without a grid the
// export is refused before anything is written.
TEST(RtfExport, SingleRows)
{
    auto ds = items(2);
    FakeGrid grid(ds.get(), {{QStringLiteral("id"), QStringLiteral("Number")}, {QStringLiteral("name"), QStringLiteral("Name")}});
    TWZExport2RTF e;
    e.SetDBGrid(&grid);
    e.SetSingleRow(true);
    e.SetRecordRange(rrToLast);
    e.SetMaxRows(1);
    ds->First();
    e.CheckMappings();
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    e.ExportToStream(out);
    const std::string rtf = out.data().toStdString();
    EXPECT_EQ(count(rtf, "\\trowd\\trgaph40"), 3); // the header row and one per cell
    EXPECT_EQ(count(rtf, "\\cellx960\r\n"), 1); // the grid's 64 pixels
    EXPECT_EQ(count(rtf, "\\cellx1320\r\n"), 2);
    EXPECT_EQ(count(rtf, "\\cellx2640\r\n"), 2);
    // After the header row: each cell's row holds its caption, then its value.
    const size_t number = rtf.find(" Number\\cell}", rtf.find("\\row}"));
    const size_t name = rtf.find(" Name\\cell}", number);
    ASSERT_NE(number, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    EXPECT_LT(rtf.find(" 1\\cell}", number), name);
    EXPECT_EQ(rtf.find("item 2"), std::string::npos);

    TWZExport2RTF noGrid;
    noGrid.SetSingleRow(true);
    QBuffer none;
    none.open(QIODevice::ReadWrite);
    noGrid.SetSrcDataset(ds.get());
    noGrid.CheckMappings();
    EXPECT_THROW(noGrid.ExportToStream(none), Exception);
    EXPECT_EQ(none.size(), 0);
}

// LibreOffice Writer reads every value in order, and draws one picture per
// picture cell in both picture forms.
TEST(RtfExportOfficeInterop, WriterReadsTheDocument)
{
    QTemporaryDir dir;
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("text"), ftString, 60}},
                       {{1, QStringLiteral("C:\\temp\\{braces}")},
                        {2, QStringLiteral("line one\r\nline two")},
                        {3, QString::fromUtf8("Ünïcode café")},
                        {4, QString::fromUtf8("Кириллица")}});
    TWZExport2RTF e;
    e.SetTableTitle(QStringLiteral("Values"));
    const QString path = dir.filePath(QStringLiteral("values.rtf"));
    ASSERT_EQ(exportToFile(e, *ds, path), QString());
    const OfficeConversion text =
        convertWithOffice(path, QStringLiteral("txt:Text (encoded):UTF8"), dir.filePath(QStringLiteral("txt")), {},
                          QStringLiteral("txt"));
    ASSERT_TRUE(text.ok) << text.log.toStdString();
    QString read = QString::fromUtf8(readFile(text.outputFile));
    read.remove(QChar(0xFEFF));
    QStringList lines;
    for (const QString &line : read.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        lines << line.trimmed();
    const QStringList expected{"Values", "id", "text", "1", "C:\\temp\\{braces}", "2", "line one", "line two",
                               "3", QString::fromUtf8("Ünïcode café"), "4", QString::fromUtf8("Кириллица")};
    EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());

    auto pictures = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("pic"), ftBlob}},
                             {{1, pngOf(200, 100)}, {2, QVariant()}, {3, pngOf(30, 30)}});
    for (bool bitmap : {false, true}) {
        SCOPED_TRACE(bitmap);
        TWZExport2RTF p;
        p.SetIncludeImages(true);
        p.SetConvertImagesToBMP(bitmap);
        const QString file = dir.filePath(QStringLiteral("pictures%1.rtf").arg(int(bitmap)));
        pictures->First();
        ASSERT_EQ(exportToFile(p, *pictures, file), QString());
        const OfficeConversion pdf = convertWithOffice(file, QStringLiteral("pdf"), dir.filePath(QStringLiteral("pdf")));
        ASSERT_TRUE(pdf.ok) << pdf.log.toStdString();
        const ProgramRun list = runWithTimeLimit(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf.outputFile}, 60000);
        ASSERT_TRUE(list.succeeded()) << list.err.toStdString();
        // Two heading lines, then one line per picture.
        const QStringList rows = QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(rows.size() - 2, 2) << list.out.toStdString();
    }
}
