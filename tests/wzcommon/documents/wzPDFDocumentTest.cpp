// The PDF writer's file structure and page content, checked on the bytes it
// writes.

#include "wzcommon/documents/wzPDFDocument.h"
#include "wzcommon/documents/wzPdfFonts.h"

#include "platform/rtl/Exceptions.h"
#include "tests/wzcommon/documents/PdfTestSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

QStringList contentLines(const QByteArray &pdf, int contentsObject)
{
    return QString::fromLatin1(pdfStreamData(pdf, contentsObject)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Writes one text box on a fresh page and returns the page's content lines.
struct TextBoxRun {
    QStringList lines;
    TStringArray remaining;
    TRectF r;
};

TextBoxRun textBox(const QString &text, TRectF r, TAlignment align = taLeftJustify, bool wrap = false,
                   bool clip = false, TStringArray remaining = {}, const QString &fontName = QStringLiteral("Arial"))
{
    MemoryPdf pdf;
    const QString f = pdf.doc->CheckAddFont(fontName, false, false);
    pdf.header();
    pdf.doc->WritePageHeader();
    pdf.doc->WriteTextBox(text, false, f, 10, clBlack, align, tlTop, wrap, clip, TRectF{0, 0, 50, 50}, r, remaining);
    const int contents = pdf.doc->Pages().constFirst().Contents;
    const QByteArray bytes = pdf.finish();
    return {contentLines(bytes, contents), remaining, r};
}

// Opens the first page of a Unicode-mode document with the font added;
// the font's internal name.
QString openUnicodePage(MemoryPdf &pdf, const QString &family)
{
    const QString f = pdf.doc->CheckAddFont(family, false, false);
    pdf.header(false, true);
    pdf.doc->WritePageHeader();
    return f;
}

QStringList drawnTexts(const QStringList &lines)
{
    QStringList texts;
    for (const QString &l : lines) {
        if (l.endsWith(u" Tj"))
            texts.append(l.chopped(3));
    }
    return texts;
}

} // namespace

TEST(wzPDFDocumentTest, StandardFontNames)
{
    struct Case {
        const char *name;
        bool bold, italic;
        const char *expected;
    } cases[] = {
        {"Courier New", true, true, "Courier-BoldOblique"},
        {"courier", false, false, "Courier"},
        {"Courier2", false, false, "Helvetica"},
        {"times new roman", false, false, "Times-Roman"},
        {"Times New Roman", true, false, "Times-Bold"},
        {"Times New Roman", true, true, "Times-BoldItalic"},
        {"Times New Roman", false, true, "Times-Italic"},
        {"Tahoma", false, true, "Helvetica-Oblique"},
        {"Arial", true, false, "Helvetica-Bold"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TwzPDFDocument::PDFFontName(QString::fromLatin1(c.name), c.bold, c.italic),
                  QString::fromLatin1(c.expected))
            << c.name;
}

TEST(wzPDFDocumentTest, FontRegistrationReusesEqualFontsOnly)
{
    MemoryPdf pdf;
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("MS Sans Serif"), false, false), "F0");
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false), "F1");
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("Verdana"), false, false), "F2");
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false), "F1");
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("Arial"), true, false), "F3");
    EXPECT_EQ(pdf.doc->Fonts().at(1).PDFName, "Helvetica");
    EXPECT_EQ(pdf.doc->Fonts().at(2).PDFName, "Helvetica");
    // Found by the mapped name and style, whatever the size and colour.
    EXPECT_EQ(pdf.doc->PDFFontInternalName(QStringLiteral("Arial"), {fsBold}, 30, clRed), "F3");
    EXPECT_EQ(pdf.doc->PDFFontInternalName(QStringLiteral("Courier New"), {}, 10, clRed), "F0");
}

TEST(wzPDFDocumentTest, ObjectNumbersFollowFontsAndLinks)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.doc->CheckAddFont(QStringLiteral("Courier New"), false, false);
    EXPECT_EQ(pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/a"), {10, 10, 50, 20}, 2),
              "https://example.org/a");
    // The same target in other letter case, rectangle and page: no second link.
    EXPECT_TRUE(pdf.doc->CheckAddHyperlink(QStringLiteral("HTTPS://EXAMPLE.ORG/A"), {10, 10, 50, 20}, 2).isEmpty());
    pdf.header();
    pdf.doc->AddXObject(1, 0, 0, TPicture(QImage(4, 3, QImage::Format_RGB32)));
    pdf.doc->WritePageHeader();
    pdf.doc->Pages()[0].XObjectStartIndex = 0;
    pdf.doc->Pages()[0].XObjectEndIndex = 0;
    pdf.doc->WritePageFooter();
    pdf.doc->WritePageHeader();
    const QByteArray out = pdf.finish();

    // 1 catalog, 2 info, 3 pages, 4-5 fonts, 6 the link, 7 the image, then pages.
    EXPECT_TRUE(pdfObject(out, 7).startsWith("<< /Type /XObject\r\n/Subtype /Image\r\n/Name /Img1"));
    const QByteArray page1 = pdfObject(out, 8);
    EXPECT_TRUE(page1.contains("/Contents 9 0 R\r\n/Resources 10 0 R\r\n/Annots []\r\n")) << page1.constData();
    EXPECT_TRUE(pdfObject(out, 11).contains("/Contents 12 0 R\r\n/Resources 13 0 R\r\n/Annots [6 0 R]\r\n"));
    EXPECT_EQ(pdfObject(out, 10), "<<\r\n/Font << /F0 4 0 R /F1 5 0 R >>\r\n/ProcSet [ /PDF /Text ]\r\n"
                                  "/XObject << /Img1 7 0 R >>\r\n>>\r\n");
    EXPECT_FALSE(pdfObject(out, 13).contains("/XObject"));
    EXPECT_EQ(pdfObject(out, 3), "<< /Type /Pages\r\n/Kids [ 8 0 R 11 0 R ]\r\n/Count 2\r\n>>\r\n");
    EXPECT_TRUE(pdfObject(out, 6).contains("/Rect [ 10.00 10.00 50.00 20.00 ]"));

    const QList<qint64> offsets = xrefOffsets(out);
    ASSERT_EQ(offsets.size(), 13);
    for (int i = 0; i < offsets.size(); ++i)
        EXPECT_TRUE(out.mid(offsets[i]).startsWith(QByteArray(QByteArray::number(i + 1) + " 0 obj\r\n"))) << i + 1;
    EXPECT_TRUE(out.contains("trailer\r\n<< /Root 1 0 R\r\n/Info 2 0 R\r\n/Size 14\r\n>>\r\nstartxref\r\n"));
    const qsizetype xref = out.lastIndexOf("xref\r\n0 14\r\n");
    EXPECT_TRUE(out.endsWith(QByteArray("startxref\r\n" + QByteArray::number(xref) + "\r\n%%EOF\r\n")));
}

// Links registered out of page order: each page lists exactly its own, in
// the order they were added, and a link is one only with another of its page.
TEST(wzPDFDocumentTest, EachPageListsItsOwnLinks)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    const TRectF a{10, 10, 50, 20}, b{10, 30, 50, 40};
    const struct {
        const char *link;
        TRectF r;
        int page;
        bool added;
    } links[] = {
        {"https://example.org/1", a, 3, true},  // page 3 before page 1
        {"https://example.org/1", a, 1, true},  // the same box on another page
        {"https://example.org/2", b, 3, true},  // page 3 again
        {"HTTPS://example.org/1", a, 3, false}, // the first again
        {"https://example.org/1", b, 3, true},  // another box
        {"https://example.org/3", a, 1, true},  // page 1 again
        {"https://example.org/2", b, 3, false}, // the third again
    };
    for (const auto &l : links) {
        const QString link = QString::fromLatin1(l.link);
        EXPECT_EQ(pdf.doc->CheckAddHyperlink(link, l.r, l.page), l.added ? link : QString()) << l.link << l.page;
    }
    pdf.header();
    for (int page = 0; page < 3; ++page) {
        pdf.doc->WritePageHeader();
        pdf.doc->WritePageFooter();
    }
    const QByteArray out = pdf.finish();
    // 4 the font, 5-9 the five links in the order added, then the pages.
    const QByteArray expected[] = {"/Annots [6 0 R 9 0 R]\r\n", "/Annots []\r\n", "/Annots [5 0 R 7 0 R 8 0 R]\r\n"};
    for (int page = 0; page < 3; ++page) {
        const QByteArray dictionary = pdfObject(out, 10 + 3 * page);
        EXPECT_TRUE(dictionary.contains(expected[page])) << page + 1 << ": " << dictionary.constData();
    }
    EXPECT_TRUE(pdfObject(out, 8).contains("/Rect [ 10.00 30.00 50.00 40.00 ]"));
    EXPECT_TRUE(pdfObject(out, 9).contains("(https://example.org/3)"));
}

// Links added while the pages are written, to the open page and to later
// ones, beside one registered before the first page: each goes out with its
// page, numbered after it, and its page lists it; a written page takes none.
TEST(wzPDFDocumentTest, LinksAddedWhilePagesAreWrittenGoOutWithTheirPage)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    const TRectF a{10, 10, 50, 20}, b{10, 30, 50, 40};
    pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/early"), a, 2); // 5
    pdf.header();
    pdf.doc->WritePageHeader(); // 6-8
    EXPECT_EQ(pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/p1"), a, 1), "https://example.org/p1");
    EXPECT_EQ(pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/p3"), b, 3), "https://example.org/p3");
    // The same link again, on its page and on the page of the early one.
    EXPECT_TRUE(pdf.doc->CheckAddHyperlink(QStringLiteral("HTTPS://example.org/p1"), a, 1).isEmpty());
    EXPECT_TRUE(pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/early"), a, 2).isEmpty());
    pdf.doc->WritePageFooter(); // link 9
    EXPECT_THROW(pdf.doc->AddHyperlink(QStringLiteral("https://example.org/late"), a, 1), EInvalidOperation);
    pdf.doc->WritePageHeader(); // 10-12
    pdf.doc->WritePageFooter();
    pdf.doc->WritePageHeader(); // 13-15
    pdf.doc->CheckAddHyperlink(QStringLiteral("https://example.org/p3b"), a, 3);
    pdf.doc->WritePageFooter(); // links 16, 17
    const QByteArray out = pdf.finish();

    const struct {
        int pageObject;
        const char *annots;
    } pages[] = {{6, "/Annots [9 0 R]\r\n"}, {10, "/Annots [5 0 R]\r\n"}, {13, "/Annots [16 0 R 17 0 R]\r\n"}};
    for (const auto &page : pages)
        EXPECT_TRUE(pdfObject(out, page.pageObject).contains(page.annots)) << pdfObject(out, page.pageObject).data();
    const struct {
        int object;
        const char *uri;
    } links[] = {{5, "(https://example.org/early)"},
                 {9, "(https://example.org/p1)"},
                 {16, "(https://example.org/p3)"},
                 {17, "(https://example.org/p3b)"}};
    for (const auto &link : links) {
        const QByteArray object = pdfObject(out, link.object);
        EXPECT_TRUE(object.startsWith("<< /Type /Annot\r\n/Subtype /Link\r\n")) << link.object;
        EXPECT_TRUE(object.contains(link.uri)) << link.object << ": " << object.constData();
    }
    EXPECT_TRUE(pdfObject(out, 16).contains("/Rect [ 10.00 30.00 50.00 40.00 ]"));
    const QList<qint64> offsets = xrefOffsets(out);
    ASSERT_EQ(offsets.size(), 17);
    for (int i = 0; i < offsets.size(); ++i)
        EXPECT_TRUE(out.mid(offsets[i]).startsWith(QByteArray(QByteArray::number(i + 1) + " 0 obj\r\n"))) << i + 1;
}

// Pages drawn detached on one document and written by another: each page's
// links come back with its content (the drawing document keeps none), and
// the written file is the one that drawing the pages in place gives.
TEST(wzPDFDocumentTest, DetachedPagesTakeTheirLinksToTheDocumentThatWritesThem)
{
    const TRectF a{10, 10, 50, 20}, b{10, 30, 50, 40};
    const struct {
        int page;
        QString link;
        TRectF r;
    } links[] = {{1, QStringLiteral("https://example.org/1a"), a},
                 {1, QStringLiteral("HTTPS://example.org/1A"), a}, // the same link again
                 {1, QStringLiteral("https://example.org/1a"), b},
                 {3, QStringLiteral("mailto:three@example.org"), b}};
    const auto draw = [&](TwzPDFDocument &doc, int page) {
        TRectF r = a;
        TStringArray remaining;
        doc.WriteTextBox(QStringLiteral("Page %1").arg(page), false, QStringLiteral("F0"), 10, clBlack, taLeftJustify,
                         tlTop, false, false, TRectF{}, r, remaining);
        for (const auto &l : links) {
            if (l.page == page)
                doc.CheckAddHyperlink(l.link, l.r, page);
        }
    };

    MemoryPdf inPlace;
    inPlace.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    inPlace.header();
    for (int page = 1; page <= 3; ++page) {
        inPlace.doc->WritePageHeader();
        draw(*inPlace.doc, page);
        inPlace.doc->WritePageFooter();
    }
    const QByteArray expected = inPlace.finish();

    MemoryPdf drawing;
    drawing.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    drawing.header();
    std::vector<TPDFPageContent> pages;
    for (int page = 1; page <= 3; ++page) {
        drawing.doc->BeginDetachedPage();
        draw(*drawing.doc, page);
        pages.push_back(drawing.doc->EndDetachedPage());
    }
    EXPECT_TRUE(drawing.doc->Hyperlinks().isEmpty());
    ASSERT_EQ(pages[0].Links.size(), 2);
    EXPECT_EQ(pages[0].Links[1].R, b);
    EXPECT_TRUE(pages[1].Links.isEmpty());
    ASSERT_EQ(pages[2].Links.size(), 1);
    EXPECT_EQ(pages[2].Links[0].Hyperlink, QStringLiteral("mailto:three@example.org"));

    MemoryPdf written;
    written.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    written.header();
    for (const TPDFPageContent &page : pages)
        written.doc->WritePreparedPage(page, TwzPDFDocument::PackPageContent(page.Content, false));
    EXPECT_EQ(written.finish(), expected);
    EXPECT_TRUE(expected.contains("/URI (mailto:three@example.org)"));
}

TEST(wzPDFDocumentTest, EmptyDocumentAndNoLinks)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.header();
    QByteArray out = pdf.finish();
    EXPECT_TRUE(out.startsWith("%PDF-1.2\r\n1 0 obj\r\n<< /Type /Catalog\r\n/Pages 3 0 R\r\n>>\r\nendobj\r\n"));
    EXPECT_EQ(pdfObject(out, 3), "<< /Type /Pages\r\n/Kids [ ]\r\n/Count 0\r\n>>\r\n");
    EXPECT_EQ(pdfObject(out, 4), "<< /Type /Font\r\n/Subtype /Type1\r\n/BaseFont /Helvetica\r\n"
                                 "/Encoding /WinAnsiEncoding\r\n>>\r\n");
    EXPECT_EQ(xrefOffsets(out).size(), 4);

    MemoryPdf withPage;
    withPage.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    withPage.header();
    withPage.doc->WritePageHeader();
    out = withPage.finish();
    EXPECT_FALSE(out.contains("/Annots"));
}

TEST(wzPDFDocumentTest, InformationTextsCannotBreakTheDictionary)
{
    MemoryPdf pdf;
    pdf.doc->WriteHeader(false, false, 842, 595, 0, 0, 0, 0, QStringLiteral("A (b) \\ c"), QStringLiteral("P"),
                         QStringLiteral("C"), QStringLiteral("Отчёт)"));
    const QByteArray info = pdfObject(pdf.finish(), 2);
    EXPECT_TRUE(info.contains("<< /Author (A \\(b\\) \\\\ c)\r\n")) << info.constData();
    // Not plain ASCII: UTF-16 big-endian with its byte-order mark.
    EXPECT_TRUE(info.contains("/Title <FEFF041E04420447045104420029>\r\n")) << info.constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/CreationDate \\(D:\\d{14}\\)\r\n"))
                    .match(QString::fromLatin1(info))
                    .hasMatch());
}

TEST(wzPDFDocumentTest, LinkTargetsAreEscapedAndPercentEncoded)
{
    MemoryPdf pdf;
    pdf.doc->AddHyperlink(QStringLiteral("https://example.org/a(1)\\b/Straße x"), {1, 2, 3, 4}, 1);
    pdf.header();
    const QByteArray annot = pdfObject(pdf.finish(), 4);
    EXPECT_TRUE(
        annot.contains("/A << /Type /Action /S /URI /URI (https://example.org/a\\(1\\)\\\\b/Stra%C3%9Fe%20x) >>"))
        << annot.constData();
}

TEST(wzPDFDocumentTest, CallOrderIsEnforced)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    EXPECT_THROW(pdf.doc->WritePageHeader(), EInvalidOperation); // before the header
    pdf.header();
    pdf.doc->AddXObject(1, 0, 0, TPicture(QImage(2, 2, QImage::Format_RGB32)));
    EXPECT_THROW(pdf.doc->CheckAddFont(QStringLiteral("Verdana"), false, false), EInvalidOperation);
    EXPECT_THROW(pdf.doc->Stream_MoveTo(1, 1), EInvalidOperation);
    pdf.doc->WritePageHeader();
    EXPECT_THROW(pdf.doc->AddXObject(2, 0, 0, TPicture(QImage(2, 2, QImage::Format_RGB32))), EInvalidOperation);
    EXPECT_THROW(pdf.doc->WritePageHeader(), EInvalidOperation);
    // An existing font is still found after the first page.
    EXPECT_EQ(pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false), "F0");
    const QByteArray out = pdf.finish();
    EXPECT_EQ(xrefOffsets(out).size(), 8);
}

TEST(wzPDFDocumentTest, UncompressedStreamsEndDirectlyWithEndstream)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.header(false, true);
    QImage black(3, 2, QImage::Format_RGB32);
    black.fill(Qt::black);
    pdf.doc->AddXObject(1, 0, 0, TPicture(black));
    pdf.doc->WritePageHeader();
    pdf.doc->Stream_MoveTo(1, 2);
    const QByteArray out = pdf.finish();
    static const QRegularExpression stream(QStringLiteral("/Length (\\d+)[^\\n]*\\r\\n>>\\r\\nstream\\r\\n"));
    int streams = 0;
    for (auto it = stream.globalMatch(QString::fromLatin1(out)); it.hasNext(); ++streams) {
        const auto m = it.next();
        const qsizetype dataEnd = m.capturedEnd() + m.captured(1).toLongLong();
        EXPECT_EQ(out.mid(dataEnd, 9), "endstream") << m.captured(0).toStdString();
    }
    EXPECT_EQ(streams, 4); // image, page content, font file, character map
    EXPECT_EQ(pdfStreamData(out, 5), QByteArray(3 * 2 * 3, '\0'));
}

TEST(wzPDFDocumentTest, CompressedStreamsAreDeflated)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.header(true);
    pdf.doc->WritePageHeader();
    for (int i = 0; i < 50; ++i)
        pdf.doc->Stream_LineTo(i, i);
    const QByteArray out = pdf.finish();
    const QByteArray content = pdfObject(out, 6);
    ASSERT_TRUE(content.contains("/Filter /FlateDecode\r\n>>\r\nstream\r\n")) << content.constData();
    const qsizetype start = content.indexOf("stream\r\n") + 8;
    const int length =
        QRegularExpression(QStringLiteral("/Length (\\d+)")).match(QString::fromLatin1(content)).captured(1).toInt();
    QByteArray packed = content.mid(start, length);
    EXPECT_EQ(content.mid(start + length), "\r\nendstream\r\n");
    // qUncompress reads a zlib stream behind a 4-byte big-endian size.
    const quint32 size = 100000;
    packed.prepend(char(size & 0xFF))
        .prepend(char((size >> 8) & 0xFF))
        .prepend(char((size >> 16) & 0xFF))
        .prepend(char(size >> 24));
    const QByteArray plain = qUncompress(packed);
    EXPECT_TRUE(plain.startsWith("0.00 0.00 l\r\n1.00 1.00 l\r\n"));
    EXPECT_TRUE(plain.endsWith("49.00 49.00 l\r\n"));
}

TEST(wzPDFDocumentTest, Images)
{
    MemoryPdf pdf;
    pdf.header();

    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 16, 255)});
    indexed.fill(1);
    indexed.setPixel(0, 0, 0);
    pdf.doc->AddXObject(1, 0, 0, TPicture(indexed));

    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, qRgb(1, 2, 3));
    rgb.setPixel(1, 0, qRgb(250, 251, 252));
    TPicture masked(rgb);
    masked.setTransparentColor(RGB(250, 251, 252));
    pdf.doc->AddXObject(2, 4, 5, masked);

    QImage alpha(1, 1, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    pdf.doc->AddXObject(3, 0, 0, TPicture(alpha, gkPNG));

    QImage noPalette(2, 2, QImage::Format_Indexed8);
    EXPECT_THROW(
        {
            try {
                pdf.doc->AddXObject(4, 0, 0, TPicture(noPalette));
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), "ExpErr-00004: Invalid image.");
                throw;
            }
        },
        Exception);
    EXPECT_THROW(pdf.doc->AddXObject(5, 0, 0, TPicture()), Exception);
    pdf.doc->WritePageHeader();
    const QByteArray out = pdf.finish();

    const QByteArray palette = pdfObject(out, 4);
    EXPECT_TRUE(palette.contains("/ColorSpace [/Indexed /DeviceRGB 255 <FF0000 0010FF 000000 "))
        << palette.left(200).constData();
    EXPECT_TRUE(palette.contains("/Width 3\r\n/Height 2\r\n/BitsPerComponent 8\r\n"));
    EXPECT_EQ(pdfStreamData(out, 4), QByteArray("\x00\x01\x01\x01\x01\x01", 6));

    const QByteArray rgbObject = pdfObject(out, 5);
    EXPECT_TRUE(rgbObject.contains("/ColorSpace /DeviceRGB\r\n/Mask [250 250 251 251 252 252]\r\n"));
    EXPECT_EQ(pdfStreamData(out, 5), QByteArray("\x01\x02\x03\xFA\xFB\xFC", 6));
    // Transparent pixels show white paper.
    EXPECT_EQ(pdfStreamData(out, 6), QByteArray("\xFF\xFF\xFF", 3));
    EXPECT_EQ(pdf.doc->XObjects().size(), 3);
    EXPECT_EQ(pdf.doc->XObjects().at(1).InternalName, "Img2");
    EXPECT_EQ(pdf.doc->XObjects().at(1).Col, 4);
    EXPECT_EQ(xrefOffsets(out).size(), 9); // the failed pictures took no number
}

TEST(wzPDFDocumentTest, NumberAndColourTexts)
{
    EXPECT_EQ(TwzPDFDocument::FormatPDFNumber(1), "1");
    EXPECT_EQ(TwzPDFDocument::FormatPDFNumber(0.5), "0.5");
    EXPECT_EQ(TwzPDFDocument::FormatPDFNumber(0.254), "0.25");
    EXPECT_EQ(TwzPDFDocument::FormatPDFNumber(0.255), "0.26");
    // Each colour its own text, however the colours follow each other.
    for (const auto &[color, text] : std::vector<std::pair<TColor, QByteArray>>{{RGB(255, 128, 0), "1 0.5 0"},
                                                                                {RGB(255, 128, 0), "1 0.5 0"},
                                                                                {RGB(0, 0, 255), "0 0 1"},
                                                                                {clBlack, "0 0 0"},
                                                                                {RGB(255, 128, 0), "1 0.5 0"}})
        EXPECT_EQ(TwzPDFDocument::ColorToPDFText(color), text);
    EXPECT_EQ(TwzPDFDocument::Num2(-3.14159), "-3.14");
}

// Coordinates are written by a conversion of their own: it must give the
// general conversion's text for every value, halves (exact in binary, like
// 0.125), values just off a half (2.675 is 2.67499...), tiny and negative
// values that round to zero, and large ones.
TEST(wzPDFDocumentTest, HundredthsMatchTheGeneralConversion)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.005,
                                  -0.005,
                                  0.125,
                                  -0.125,
                                  2.675,
                                  1.005,
                                  -1.005,
                                  0.375,
                                  1e-300,
                                  -1e-300,
                                  5e-324,
                                  0.994999999,
                                  0.995,
                                  99.995,
                                  999999999999999.0,
                                  1e15,
                                  -1e15,
                                  1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Every eighth of a point on and beyond a page, both signs: each eighth
    // is a half of a hundredth or lies beside one.
    for (int i = -80000; i <= 80000; ++i)
        values.push_back(i / 8.0);
    // Page coordinates as floats, and doubles of every magnitude.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<float> onPage(-2000.f, 20000.f);
    std::uniform_real_distribution<double> magnitude(-320, 16);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(double(onPage(random)));
        const double v = std::pow(10.0, magnitude(random));
        values.push_back(i % 2 ? v : -v);
    }
    int wrong = 0;
    for (const double v : values) {
        const QByteArray expected = QByteArray::number(v, 'f', 2);
        if (TwzPDFDocument::Num2(v) != expected && ++wrong <= 5)
            ADD_FAILURE() << QByteArray::number(v, 'g', 17).constData() << " gives "
                          << TwzPDFDocument::Num2(v).constData() << ", not " << expected.constData();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(wzPDFDocumentTest, ContentOperators)
{
    MemoryPdf pdf;
    pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.header();
    pdf.doc->WritePageHeader();
    pdf.doc->Stream_SetFillColor(clRed);
    pdf.doc->Stream_SetStrokeColor(clBlue);
    pdf.doc->Stream_SetLineWidth(0.5f);
    pdf.doc->Stream_MoveTo(1, 2);
    pdf.doc->Stream_Rectangle(1, 2, 3.333f, 4);
    pdf.doc->Stream_SetTextMatrix(90, 10, 20);
    pdf.doc->Stream_SetTextMatrix(0, 5, 6);
    pdf.doc->Stream_SetImageBox(1, 2, 30, 40);
    pdf.doc->WriteWatermark(QStringLiteral("Draft (1)"), wmtTopCenter, clGray);
    pdf.doc->WriteWatermark(QStringLiteral("top"), wmtTopLeft, clGray);
    pdf.doc->WriteWatermark(QStringLiteral("note\n0 0 m"), wmtComment, clGray);
    const int contents = pdf.doc->Pages().constFirst().Contents;
    const QStringList lines = contentLines(pdf.finish(), contents);
    const QStringList expected = {"1 0 0 rg", "0 0 1 RG", "0.50 w", "1.00 2.00 m", "1.00 2.00 3.33 4.00 re",
                                  "0.00 1.00 -1.00 0.00 10.00 20.00 Tm", "1.00 0.00 0.00 1.00 5.00 6.00 Tm",
                                  "30.00 0 0 40.00 1.00 2.00 cm",
                                  // a top-centre mark stands along the left edge
                                  "q", "0.5 0.5 0.5 rg", "BT", "/F0 10 Tf", "0.00 1.00 -1.00 0.00 10.00 20.00 Tm",
                                  "(Draft \\(1\\)) Tj", "ET", "Q", "q", "0.5 0.5 0.5 rg", "BT", "/F0 10 Tf",
                                  "1.00 0.00 0.00 1.00 20.00 832.00 Tm", "(top) Tj", "ET", "Q", "%note 0 0 m"};
    EXPECT_EQ(lines.join(u'|').toStdString(), expected.join(u'|').toStdString());
}

TEST(wzPDFDocumentTest, TextBoxLineWidths)
{
    // 100 points of Helvetica at 10: 20 characters; in capitals 18.
    const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    auto run = textBox(lower, TRectF{0, 500, 100, 0});
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(abcdefghijklmnopqrst)"});
    run = textBox(lower.toUpper(), TRectF{0, 500, 100, 0});
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(ABCDEFGHIJKLMNOPQR)"});
    // Capitals that form a number are not narrowed.
    run = textBox(QStringLiteral("123456789012345678901234"), TRectF{0, 500, 100, 0});
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(12345678901234567890)"});
    // Right alignment keeps the end of the text.
    run = textBox(lower, TRectF{0, 500, 100, 0}, taRightJustify);
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(ghijklmnopqrstuvwxyz)"});
}

TEST(wzPDFDocumentTest, TextBoxPlacesLinesAndReturnsWhatDoesNotFit)
{
    // The top 30 points above the 20-point bottom margin: 4 lines of 11 points.
    const TRectF box{10, 50, 200, 0};
    auto run = textBox(QStringLiteral("one\ntwo\nthree\nfour\nfive"), box, taLeftJustify, true);
    EXPECT_EQ(drawnTexts(run.lines), (QStringList{"(one)", "(two)", "(three)", "(four)"}));
    EXPECT_EQ(run.remaining, QStringList{"five"});
    EXPECT_TRUE(run.lines.contains("10.00 51.00 Td"));
    EXPECT_EQ(run.lines.count("0.00 -11 TD"), 3);
    EXPECT_FLOAT_EQ(run.r.Bottom, 50 + 4 * 11);

    // Continuing: the remaining lines are drawn as they are, none is left.
    run = textBox(QString(), box, taLeftJustify, true, false, {QStringLiteral("a b c"), QStringLiteral("d")});
    EXPECT_EQ(drawnTexts(run.lines), (QStringList{"(a b c)", "(d)"}));
    EXPECT_TRUE(run.remaining.isEmpty());

    // Clipped without wrapping: one string, line break and all.
    run = textBox(QStringLiteral("first\nsecond"), box, taLeftJustify, false, true);
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(first\nsecond)"});
    EXPECT_EQ(run.lines.mid(0, 3), (QStringList{"q", "0.00 0.00 50.00 50.00 re", "W n"}));
    EXPECT_EQ(run.lines.mid(run.lines.size() - 3), (QStringList{"ET", "Q", "Q"}));

    run = textBox(QStringLiteral("a(b)\\c\td"), box);
    EXPECT_EQ(drawnTexts(run.lines), QStringList{"(a\\(b\\)\\\\c\\td)"});
}

namespace {

// A line's width as a viewer draws it with "Tj" in a base font: every glyph
// at its own advance, with no kerning ("To" in "Total" is a kerned pair).
double drawnWidth(const QFont &font, const QString &line)
{
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QChar c : line)
        width += metrics.horizontalAdvance(c);
    return width;
}

} // namespace

TEST(wzPDFDocumentTest, TextBoxAlignsMeasuredLines)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    font.setHintingPreference(QFont::PreferNoHinting);
    const double w = drawnWidth(font, QStringLiteral("Total"));
    ASSERT_GT(w, 15);
    ASSERT_LT(w, 30);
    struct Case {
        TAlignment align;
        double x;
    } cases[] = {{taRightJustify, 200 - w}, {taCenter, 110 - w / 2}};
    for (const Case &c : cases) {
        const auto run = textBox(QStringLiteral("Total"), TRectF{20, 500, 200, 0}, c.align);
        const QString expected = QString::fromLatin1(TwzPDFDocument::Num2(c.x)) + QStringLiteral(" 501.00 Td");
        EXPECT_TRUE(run.lines.contains(expected)) << run.lines.join(u'|').toStdString();
    }
}

// Widths of lines are kept once measured: the same line in another size,
// weight or face of one document is measured again.
TEST(wzPDFDocumentTest, TheSameLineInAnotherFontIsMeasuredAgain)
{
    MemoryPdf pdf;
    struct Case {
        const char *font;
        bool bold;
        int size;
        const char *family;
    } cases[] = {{"Arial", false, 10, "Liberation Sans"},       {"Arial", false, 14, "Liberation Sans"},
                 {"Arial", true, 10, "Liberation Sans"},        {"Times New Roman", false, 10, "Liberation Serif"},
                 {"Courier New", false, 10, "Liberation Mono"}, {"Arial", false, 10, "Liberation Sans"}};
    QStringList names;
    for (const Case &c : cases)
        names.append(pdf.doc->CheckAddFont(QString::fromLatin1(c.font), c.bold, false));
    pdf.header();
    pdf.doc->WritePageHeader();
    QStringList expected;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Case &c = cases[i];
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.size);
        font.setBold(c.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        const double w = drawnWidth(font, QStringLiteral("Total"));
        expected.append(QString::fromLatin1(TwzPDFDocument::Num2(200 - w)) + QStringLiteral(" 501.00 Td"));
        TRectF r{20, 500, 200, 0};
        TStringArray remaining;
        pdf.doc->WriteTextBox(QStringLiteral("Total"), false, names[i], c.size, clBlack, taRightJustify, tlTop, false,
                              false, TRectF{0, 0, 50, 50}, r, remaining);
    }
    const int contents = pdf.doc->Pages().constFirst().Contents;
    QStringList placed;
    for (const QString &line : contentLines(pdf.finish(), contents))
        if (line.endsWith(QStringLiteral(" Td")))
            placed.append(line);
    EXPECT_EQ(placed, expected);
}

TEST(wzPDFDocumentTest, TextBoxMeasuringModeWritesNothing)
{
    MemoryPdf pdf;
    const QString f = pdf.doc->CheckAddFont(QStringLiteral("Arial"), false, false);
    pdf.header();
    TStringArray remaining{QStringLiteral("kept")};
    struct Case {
        TTextLayout layout;
        TRectF expected;
    } cases[] = {
        {tlTop, {0, 300, 100, 322}},
        {tlCenter, {0, 211, 100, 100}}, // (300 + 100) / 2 + 22 / 2
        {tlBottom, {0, 122, 100, 100}},
    };
    for (const Case &c : cases) {
        TRectF r{0, 300, 100, 100};
        pdf.doc->WriteTextBox(QStringLiteral("two\nlines"), true, f, 10, clBlack, taLeftJustify, c.layout, true, false,
                              {}, r, remaining);
        EXPECT_EQ(r, c.expected) << int(c.layout);
    }
    EXPECT_EQ(remaining, QStringList{"kept"});
    EXPECT_FALSE(pdf.doc->PageOpened());
}

TEST(wzPDFDocumentTest, UnicodeGlyphsAndCharacterMaps)
{
    MemoryPdf pdf;
    const QString f = openUnicodePage(pdf, QStringLiteral("Courier New"));
    // 96 Cyrillic and 25 Greek letters.
    QString text;
    for (int i = 0; i < 96; ++i)
        text += QChar(0x0400 + i);
    for (int i = 0; i < 25; ++i)
        text += QChar(0x03B1 + i);
    TStringArray remaining;
    TRectF r{0, 500, 5000, 0};
    pdf.doc->WriteTextBox(text, false, f, 10, clBlack, taLeftJustify, tlTop, false, true, {}, r, remaining);
    const QByteArray out = pdf.finish();
    // 1-3 fixed, 4 the font, 5 page, 6 contents, 7 resources, 8 system info,
    // 9-12 the font file, descriptor, text map and CID font.
    EXPECT_EQ(pdfObject(out, 8), "<< /Registry (Adobe)\r\n/Ordering (Identity)\r\n/Supplement 0\r\n>>\r\n");
    const QByteArray file = pdfStreamData(out, 9);
    EXPECT_TRUE(file.startsWith(QByteArray("\x00\x01\x00\x00", 4))) << file.left(16).toHex().toStdString();
    EXPECT_TRUE(pdfObject(out, 9).startsWith(QByteArray("<<\r\n/Length " + QByteArray::number(file.size())
                                                        + " /Length1 " + QByteArray::number(file.size()) + "\r\n")));
    const QByteArray descriptor = pdfObject(out, 10);
    EXPECT_TRUE(QString::fromLatin1(descriptor)
                    .contains(QRegularExpression(
                        QStringLiteral("^<< /Type /FontDescriptor\r\n/FontName /[A-Z]{6}\\+LiberationMono\r\n"))))
        << descriptor.toStdString();
    EXPECT_TRUE(descriptor.contains("/Flags 33\r\n")) << descriptor.toStdString();
    EXPECT_TRUE(descriptor.contains("/FontFile2 9 0 R\r\n")) << descriptor.toStdString();
    // Each glyph's text: the 121 characters in 100 and 21 entries.
    const QByteArray map = pdfStreamData(out, 11);
    EXPECT_EQ(map.count("> <04") + map.count("> <03"), 121) << map.toStdString();
    EXPECT_TRUE(map.contains("> <0416>\r\n")) << map.toStdString();
    EXPECT_TRUE(map.contains("endcodespacerange\r\n100 beginbfchar\r\n")) << map.toStdString();
    EXPECT_TRUE(map.contains("endbfchar\r\n21 beginbfchar\r\n")) << map.toStdString();
    // The monospaced face's real width, 600 thousandths of the em.
    const QByteArray cidFont = pdfObject(out, 12);
    EXPECT_TRUE(cidFont.contains("/CIDSystemInfo 8 0 R\r\n/FontDescriptor 10 0 R\r\n/CIDToGIDMap /Identity\r\n"))
        << cidFont.toStdString();
    EXPECT_EQ(cidFont.count(" [600] "), 121) << cidFont.toStdString();
    const QByteArray type0 = pdfObject(out, 4);
    EXPECT_TRUE(type0.contains("/Subtype /Type0\r\n")) << type0.toStdString();
    EXPECT_TRUE(type0.contains("/Encoding /Identity-H\r\n/DescendantFonts [12 0 R]\r\n/ToUnicode 11 0 R\r\n"))
        << type0.toStdString();
}

// A character the font lacks is drawn from the fallback face, which joins
// the page's fonts; a character outside the basic plane is one glyph.
TEST(wzPDFDocumentTest, FallbackFaceForMissingCharacters)
{
    MemoryPdf pdf;
    const QString f = openUnicodePage(pdf, QStringLiteral("Arial"));
    TStringArray remaining;
    TRectF r{0, 500, 5000, 0};
    pdf.doc->WriteTextBox(QStringLiteral("a\u0628b") + QString::fromUcs4(U"\U0001F600"), false, f, 10, clBlack,
                          taLeftJustify, tlTop, false, true, {}, r, remaining);
    const QByteArray out = pdf.finish();
    const QByteArray content = pdfStreamData(out, 6);
    EXPECT_EQ(content.count(" Tf\r\n"), 4) << content.toStdString(); // F0, F0x1, F0, F0x1
    EXPECT_TRUE(content.contains("/F0x1 10 Tf\r\n")) << content.toStdString();
    // The fallback face's Type0 font took the number after the resources.
    EXPECT_TRUE(pdfObject(out, 7).contains("/F0 4 0 R /F0x1 8 0 R")) << pdfObject(out, 7).toStdString();
    const QByteArray whole = out;
    EXPECT_TRUE(whole.contains("> <D83DDE00>\r\n")) << "the face maps to its surrogate pair";
}


namespace {

// What a Unicode document drew, read back from its bytes: per glyph the
// face (by the PostScript name after the subset tag) and the glyph number,
// and per face the widths and texts it lists for its glyphs.
struct DrawnGlyphs {
    QList<QPair<QByteArray, uint>> glyphs;
    QMap<QByteArray, QMap<uint, int>> widths;
    QMap<QByteArray, QMap<uint, QString>> texts;
};

QByteArray afterSubsetTag(const QByteArray &chunk, const QByteArray &key)
{
    const qsizetype at = chunk.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = chunk.indexOf('+', at) + 1;
    return chunk.mid(from, chunk.indexOf(key == "/CMapName /" ? ' ' : '\r', from) - from);
}

DrawnGlyphs drawnGlyphs(const QByteArray &pdf, int contentsObject)
{
    DrawnGlyphs drawn;
    QMap<QByteArray, QByteArray> faceOfResource;
    QList<QByteArray> objects;
    for (qsizetype from = 0, end; (end = pdf.indexOf("endobj", from)) >= 0; from = end + 6)
        objects.append(pdf.mid(from, end - from));
    for (const QByteArray &chunk : std::as_const(objects)) {
        if (chunk.contains("/Subtype /CIDFontType2")) {
            const QByteArray face = afterSubsetTag(chunk, "/BaseFont /");
            const QByteArray list = chunk.mid(chunk.indexOf("/W [") + 4);
            static const QRegularExpression entry(QStringLiteral("(\\d+) \\[(\\d+)\\]"));
            for (auto m = entry.globalMatch(QString::fromLatin1(list.left(list.indexOf("\r\n")))); m.hasNext();) {
                const auto match = m.next();
                drawn.widths[face][match.captured(1).toUInt()] = match.captured(2).toInt();
            }
        } else if (chunk.contains("begincmap")) {
            const QByteArray face = afterSubsetTag(chunk, "/CMapName /");
            static const QRegularExpression entry(QStringLiteral("<([0-9A-F]{4})> <([0-9A-F]+)>\r\n"));
            for (auto m = entry.globalMatch(QString::fromLatin1(chunk)); m.hasNext();) {
                const auto match = m.next();
                QString text;
                for (qsizetype i = 0; i + 4 <= match.captured(2).size(); i += 4)
                    text += QChar(char16_t(match.captured(2).mid(i, 4).toUShort(nullptr, 16)));
                drawn.texts[face][match.captured(1).toUInt(nullptr, 16)] = text;
            }
        } else if (chunk.contains("/Subtype /Type0")) {
            // "n 0 obj" starts the chunk's last line before the dictionary.
            static const QRegularExpression number(QStringLiteral("(\\d+) 0 obj"));
            const auto match = number.match(QString::fromLatin1(chunk));
            faceOfResource[match.captured(1).toLatin1()] = afterSubsetTag(chunk, "/BaseFont /");
        }
    }
    // The page's resources name each font's object.
    QMap<QByteArray, QByteArray> faceOfName;
    static const QRegularExpression resource(QStringLiteral("/(F\\w+) (\\d+) 0 R"));
    for (auto m = resource.globalMatch(QString::fromLatin1(pdf)); m.hasNext();) {
        const auto match = m.next();
        faceOfName[match.captured(1).toLatin1()] = faceOfResource.value(match.captured(2).toLatin1());
    }
    QByteArray face;
    static const QRegularExpression hex(QStringLiteral("<([0-9A-F]*)>"));
    for (const QString &line : contentLines(pdf, contentsObject)) {
        if (line.endsWith(u" Tf"))
            face = faceOfName.value(line.section(u' ', 0, 0).mid(1).toLatin1());
        if (!line.endsWith(u" TJ"))
            continue;
        for (auto m = hex.globalMatch(line); m.hasNext();) {
            const QString digits = m.next().captured(1);
            for (qsizetype i = 0; i + 4 <= digits.size(); i += 4)
                drawn.glyphs.append({face, digits.mid(i, 4).toUInt(nullptr, 16)});
        }
    }
    return drawn;
}

QRawFont designFont(const QString &family)
{
    QFont f(family);
    f.setStyleStrategy(QFont::NoFontMerging);
    QRawFont raw = QRawFont::fromFont(f);
    // At a pixel size of the em's units the advances are in font units.
    raw.setPixelSize(raw.unitsPerEm());
    return raw;
}

} // namespace

// A line of the Unicode mode names each character's glyph in the face that
// has it (the chosen one, else the fallback), lists the glyph's width in
// thousandths of the em and maps it back to the character, whether the
// line is plain Latin text or mixes scripts and faces; checked against the
// font files' own character maps and advances.
TEST(wzPDFDocumentTest, GlyphLinesNameTheFacesGlyphsWidthsAndTexts)
{
    const QRawFont primary = designFont(QStringLiteral("Liberation Sans"));
    const QRawFont fallback = designFont(QStringLiteral("DejaVu Sans"));
    const QString chessKing = QStringLiteral("\u2654");
    ASSERT_FALSE(primary.supportsCharacter(chessKing.at(0)));
    ASSERT_TRUE(fallback.supportsCharacter(chessKing.at(0)));
    const QString cases[] = {
        QStringLiteral("AVATAR To, Wavy. LT"),                               // kerning pairs
        QStringLiteral("-1,234.50 (7)"),                                     // no letter
        QStringLiteral("\u00C6r\u00F8 caf\u00E9 \u00BF\u00A1 \u00AB\u00BB"), // the second Latin block
        QStringLiteral("Tv \u0416\u0438\u0437\u043D\u044C \u03B1\u03B2 ") + chessKing + QStringLiteral(" AV x"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        MemoryPdf pdf;
        const QString f = openUnicodePage(pdf, QStringLiteral("Arial"));
        TStringArray remaining;
        TRectF r{0, 500, 5000, 0};
        // Right-aligned: the line is measured before it is drawn.
        pdf.doc->WriteTextBox(text, false, f, 10, clBlack, taRightJustify, tlTop, false, false, {}, r, remaining);
        const int contents = pdf.doc->Pages().constFirst().Contents;
        const DrawnGlyphs drawn = drawnGlyphs(pdf.finish(), contents);
        ASSERT_EQ(drawn.glyphs.size(), text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QRawFont &raw = primary.supportsCharacter(text.at(i)) ? primary : fallback;
            const QByteArray face = &raw == &primary ? "LiberationSans" : "DejaVuSans";
            const QList<quint32> gids = raw.glyphIndexesForString(text.mid(i, 1));
            ASSERT_EQ(gids.size(), 1);
            EXPECT_EQ(drawn.glyphs.at(i), qMakePair(face, uint(gids.first()))) << "character " << i;
            const qreal advance = raw.advancesForGlyphIndexes(gids, QRawFont::UseDesignMetrics).first().x();
            EXPECT_EQ(drawn.widths.value(face).value(gids.first(), -1), std::lround(advance * 1000 / raw.unitsPerEm()))
                << "character " << i;
            EXPECT_EQ(drawn.texts.value(face).value(gids.first()), text.mid(i, 1)) << "character " << i;
        }
    }
}

namespace {

// Where each glyph of a one-line Unicode page stands, in thousandths of the
// em from the line's start, read back from the page's "TJ" arrays and the
// widths the fonts list.
QList<QPair<uint, double>> drawnPositions(const QByteArray &pdf, int contentsObject)
{
    const DrawnGlyphs drawn = drawnGlyphs(pdf, contentsObject);
    QList<QPair<uint, double>> at;
    double x = 0;
    qsizetype next = 0;
    static const QRegularExpression token(QStringLiteral("<([0-9A-F]*)>|(-?\\d+)"));
    for (const QString &line : contentLines(pdf, contentsObject)) {
        if (!line.endsWith(u" TJ"))
            continue;
        for (auto m = token.globalMatch(line); m.hasNext();) {
            const auto match = m.next();
            if (match.captured(1).isNull()) {
                x -= match.captured(2).toInt();
                continue;
            }
            for (qsizetype i = 0; i + 4 <= match.captured(1).size(); i += 4) {
                const auto &[face, gid] = drawn.glyphs.at(next++);
                at.append({gid, x});
                x += drawn.widths.value(face).value(gid);
            }
        }
    }
    return at;
}

// Where Qt's own text layout puts the glyphs of Text in Family.
QList<QPair<uint, double>> laidOutPositions(const QString &family, const QString &text)
{
    QFont font(family);
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<QPair<uint, double>> at;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (qsizetype g = 0; g < run.glyphIndexes().size(); ++g)
            at.append({run.glyphIndexes().at(g), run.positions().at(g).x()});
    }
    return at;
}

} // namespace

// A glyph stands where the shaper puts it: a combining mark over its
// letter, a mark before its letter in a right-to-left line, a pair of
// digits kerned by half on either side; checked against Qt's own layout of
// the same text.
TEST(wzPDFDocumentTest, GlyphsStandWhereTheShaperPutsThem)
{
    const struct {
        QString family, text;
    } cases[] = {
        {QStringLiteral("Liberation Sans"), QStringLiteral("1100.11")},
        {QStringLiteral("Liberation Sans"), QStringLiteral("q\u0301x \u1EA1q\u0323")},
        {QStringLiteral("DejaVu Sans"), QStringLiteral("\u0628\u0650\u0633\u0652\u0645\u0650")},
        {QStringLiteral("Liberation Sans"), QStringLiteral("\u05E9\u05B8\u05DC\u05D5\u05DD")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MemoryPdf pdf;
        // The Arabic line is drawn in the fallback face.
        const QString f = openUnicodePage(pdf, QStringLiteral("Arial"));
        TStringArray remaining;
        TRectF r{0, 500, 5000, 0};
        pdf.doc->WriteTextBox(c.text, false, f, 10, clBlack, taLeftJustify, tlTop, false, false, {}, r, remaining);
        const QList<QPair<uint, double>> drawn = drawnPositions(pdf.finish(), pdf.doc->Pages().constFirst().Contents);
        QList<QPair<uint, double>> laidOut = laidOutPositions(c.family, c.text);
        ASSERT_EQ(drawn.size(), laidOut.size());
        for (const auto &[gid, x] : drawn) {
            const auto same = std::ranges::find_if(laidOut, [&](const QPair<uint, double> &other) {
                return other.first == gid && std::abs(other.second - x) <= 2.0;
            });
            EXPECT_NE(same, laidOut.end()) << "glyph " << gid << " drawn at " << x;
            if (same != laidOut.end())
                laidOut.erase(same);
        }
    }
}

// Plain lines take a shortcut past the shaper where the face allows it;
// the glyphs, their adjustments (kerning), the widths and the texts the
// glyphs are used with stay what the shaper gives, in each face the
// writer picks and in each style.
TEST(wzPDFDocumentTest, PlainLinesKeepWhatTheShaperGives)
{
    const QStringList plain = {
        QStringLiteral("AVATAR Tower, WAVE. Type 'Yo' LT AWAY Tr. Te Vo Wa y. r, f. P. F. L' T- Ty"),
        QStringLiteral("1234.56"),
        QStringLiteral("1100.11 11"),
        QStringLiteral("-1,234.50 (7) 11 \"quoted\" 'x' 7/8 ..."),
        QStringLiteral("\u00C6r\u00F8sk\u00F8bing caf\u00E9 na\u00EFve \u00FF \u00BF\u00A1 \u00AB\u00BB \u00D7\u00F7 "
                       "\u00C5V \u00DDo \u00A0nbsp"),
        QStringLiteral("   AV   "),
        QStringLiteral("~!@#$%^&*()_+{}|:<>?`-=[]\\;',./"),
        QStringLiteral("r.r,y.y,v.v,w.w,F.P.T.V.W.Y. ffi fl office"),
    };
    // Lines the shaper draws: a soft hyphen, a tab, other scripts.
    const QStringList shaped = {QStringLiteral("soft\u00ADhyphen"), QStringLiteral("tab\tAV"),
                                QStringLiteral("Mixed \u0416\u0438\u0437\u043D\u044C AV")};
    const QStringList families = {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                  QStringLiteral("Liberation Mono")};
    for (const QString &family : families) {
        for (int style = 0; style < 4; ++style) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(family).arg(style).toStdString());
            TwzPdfFontSet quick(family, style & 1, style & 2);
            TwzPdfFontSet full(family, style & 1, style & 2);
            full.SetPlainShortcut(false);
            for (const QString &line : plain + shaped) {
                SCOPED_TRACE(line.toStdString());
                TPdfGlyphRun run;
                EXPECT_EQ(quick.Faces().first()->ShapePlain(line, run), plain.contains(line));
                EXPECT_EQ(quick.Measure(line, 10), full.Measure(line, 10));
                const QList<TPdfGlyphRun> a = quick.Shape(line), b = full.Shape(line);
                ASSERT_EQ(a.size(), b.size());
                for (qsizetype r = 0; r < a.size(); ++r) {
                    EXPECT_EQ(a.at(r).Face, b.at(r).Face);
                    EXPECT_EQ(a.at(r).Glyphs, b.at(r).Glyphs);
                    EXPECT_EQ(a.at(r).Adjust, b.at(r).Adjust);
                    EXPECT_EQ(a.at(r).Lead, b.at(r).Lead);
                    EXPECT_EQ(a.at(r).Width, b.at(r).Width);
                }
            }
            EXPECT_EQ(quick.Faces().first()->UsedGlyphs(), full.Faces().first()->UsedGlyphs());
            for (const auto &[gid, text] : full.Faces().first()->UsedGlyphs().asKeyValueRange())
                EXPECT_EQ(quick.Faces().first()->GlyphWidth(gid), full.Faces().first()->GlyphWidth(gid));
        }
    }
}
