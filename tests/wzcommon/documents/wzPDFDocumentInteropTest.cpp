// PDF documents read back by qpdf and poppler-utils.

#include "wzcommon/documents/wzPDFDocument.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabulix;

namespace {

// Writes whole PDF documents with the PDF writer into a temporary directory, then runs qpdf and
// the poppler command-line tools on each file and checks the text they print. One helper builds a
// two-page sample for a given pair of modes, another runs a tool and joins its exit code and
// output into one value. The later tests draw their own small pages for scripts and for alignment.
// Each document follows one order: register fonts, write the header, add pictures if there are
// any, open, draw and close each page, write the footer. The file is closed before a reader opens
// it.
struct Result {
    // Stays -1 when a program gives no usable exit code, so comparisons with 0 fail for it.
    int exitCode = -1;
    QString output;
};

// Standard output and standard error come back as one string, output first. The checks can
// therefore find a message on either stream, and a failing check prints both. A warning on
// standard error also counts as a line wherever a test splits the output into rows.
Result run(const QString &program, const QStringList &args)
{
    const test::ProgramRun p = test::runWithTimeLimit(program, args, 60000);
    // The exit code of an unfinished run is not used; the message put in the output tells a
    // time-out from a reader's own failure.
    if (!p.finished)
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitCode, QString::fromUtf8(p.out + p.err)};
}

// Hands over the encoded JPEG bytes and not the QImage, because the image check expects the stream
// to be listed as "jpeg" at 40 by 30. A picture made from the QImage would not test that path.
TPicture jpegPicture()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.write(img);
    return TPicture::fromData(bytes);
}

// The two switches go straight to WriteHeader. The unicode one also decides which second-page text
// can be drawn and which font listing is expected.
struct Options {
    bool compress;
    bool unicode;
};

// Two pages with four kinds of picture, two links and text in three scripts.
QString writeSample(const QString &fileName, Options o)
{
    QFile file(fileName);
    // The result is an error text, so an empty string means success; the caller compares with
    // QString() and shows the reason if the file cannot be opened.
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    TwzPDFDocument doc(&file);
    const QString body = doc.CheckAddFont(QStringLiteral("Arial"), false, false);
    // Registered bold, so the font checks look for Courier-Bold in one mode and
    // LiberationMono-Bold in the other. The returned internal name is what WriteTextBox takes.
    const QString mono = doc.CheckAddFont(QStringLiteral("Courier New"), true, false);
    // Link pages count from 1, while Pages() below is indexed from 0. Both links use the same
    // rectangle and stay separate because their targets and pages differ.
    doc.CheckAddHyperlink(QStringLiteral("https://example.org/one"), {50, 700, 150, 720}, 1);
    doc.CheckAddHyperlink(QStringLiteral("https://example.org/Straße"), {50, 700, 150, 720}, 2);
    // The author is plain ASCII, while the title mixes parentheses, a backslash and Cyrillic, so
    // the two go through different string encodings in the information dictionary.
    doc.WriteHeader(o.compress, o.unicode, 842, 595, 30, 30, 30, 30, QStringLiteral("Ada Author"),
                    QStringLiteral("Tabulix"), QStringLiteral("Tabulix tests"),
                    QStringLiteral("Sales (Q1) \\ Продажи"));

    QImage rgb(64, 48, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 120, 230));
    // The first argument is the number in the picture's resource name, here /Img1. Pictures have
    // to be added after the header and before the first page is opened.
    doc.AddXObject(1, 0, 0, TPicture(rgb));
    QImage indexed(32, 16, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    indexed.setColorTable(table);
    // Fills with a palette index, not a colour: entry 7 of the table is (7, 248, 3).
    indexed.fill(7);
    doc.AddXObject(2, 0, 0, TPicture(indexed));
    doc.AddXObject(3, 0, 0, jpegPicture());
    TPicture masked(rgb);
    // The key colour equals the fill, so the whole picture is masked out. The mask is a colour
    // range in the image's own dictionary, so the reader still lists four images and no separate
    // mask.
    masked.setTransparentColor(RGB(10, 120, 230));
    doc.AddXObject(4, 0, 0, masked);

    const QStringList texts[2] = {
        {QStringLiteral("First page heading"), QStringLiteral("Crème brûlée à la carte")},
        {QStringLiteral("Second page"), o.unicode ? QStringLiteral("Привет, мир") : QStringLiteral("Überschrift")},
    };
    for (int page = 0; page < 2; ++page) {
        doc.WritePageHeader();
        // Both indexes are zero-based and inclusive: page 0 takes pictures 0 to 1, page 1 takes 2
        // to 3. They put the names drawn below into the page's resources; without them the page
        // would list no pictures.
        doc.Pages()[page].XObjectStartIndex = page * 2;
        doc.Pages()[page].XObjectEndIndex = page * 2 + 1;
        for (int i = 0; i < 2; ++i) {
            // Saves the graphics state, since the image box is a matrix multiplied into the
            // current one. Without the matching Q the second picture would be scaled and moved by
            // the first one's box as well.
            doc.Stream_WriteLine("q");
            doc.Stream_SetImageBox(50 + i * 120, 400, 100, 75);
            // Names count from 1 across the document: the first picture on the second page is 1 *
            // 2 + 0 + 1 = 3, so /Img3.
            doc.Stream_WriteLine("/Img" + QByteArray::number(page * 2 + i + 1) + " Do");
            doc.Stream_WriteLine("Q");
        }
        TStringArray remaining;
        TRectF r{50, 780, 400, 0};
        doc.WriteTextBox(texts[page].at(0), false, mono, 14, clNavy, taCenter, tlTop, false, false, {}, r, remaining);
        // WriteTextBox changes the rectangle it is given, so it is set afresh for the second text.
        // The box is 250 points wide and wraps; the text must stay on one line because the test
        // searches for it unbroken.
        r = {50, 740, 300, 0};
        doc.WriteTextBox(texts[page].at(1), false, body, 10, clBlack, taRightJustify, tlTop, true, false, {}, r,
                         remaining);
        doc.WriteWatermark(QStringLiteral("CONFIDENTIAL"), wmtLeftCenter, clSilver);
        doc.WritePageFooter();
    }
    doc.WriteFooter();
    // Flushes what QFile still buffers, so the readers see the complete file.
    file.close();
    return QString();
}

} // namespace

TEST(wzPDFDocumentInterop, ReadersAcceptBothModes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Options o : {Options{true, false}, Options{false, false}, Options{true, true}, Options{false, true}}) {
        SCOPED_TRACE(QStringLiteral("compress %1 unicode %2").arg(o.compress).arg(o.unicode).toStdString());
        // The two flags print as digits, so each mode has its own file, such as sample-10.pdf for
        // compressed without Unicode.
        const QString pdf = dir.filePath(QStringLiteral("sample-%1%2.pdf").arg(o.compress).arg(o.unicode));
        ASSERT_EQ(writeSample(pdf, o), QString());

        const Result check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        // Asks for the message as well as the exit code, so a run that ended with 0 without
        // reporting a clean check would not pass.
        EXPECT_TRUE(check.output.contains(QStringLiteral("No syntax or stream encoding errors found")))
            << check.output.toStdString();

        const Result info = run(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
        // Takes the rest of the line after the name and its padding: "Pages:    2" gives "2". An
        // absent field gives an empty string, which fails the comparison. The name goes into the
        // pattern unescaped, so it must be a plain word.
        const auto field = [&](const QString &name) {
            return QRegularExpression(u'^' + name + QStringLiteral(":\\s+(.*)$"), QRegularExpression::MultilineOption)
                .match(info.output)
                .captured(1);
        };
        EXPECT_EQ(field(QStringLiteral("Title")), QStringLiteral("Sales (Q1) \\ Продажи"));
        EXPECT_EQ(field(QStringLiteral("Author")), QStringLiteral("Ada Author"));
        EXPECT_EQ(field(QStringLiteral("Pages")), QStringLiteral("2"));

        const Result text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                              QStringLiteral("-")});
        ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
        QStringList expected = {QStringLiteral("First page heading"), QStringLiteral("Crème brûlée à la carte"),
                                QStringLiteral("Second page"), QStringLiteral("CONFIDENTIAL")};
        // Cyrillic has no place in the WinAnsi encoding of the base fonts, so the other mode uses
        // a word with an umlaut.
        expected.append(o.unicode ? QStringLiteral("Привет, мир") : QStringLiteral("Überschrift"));
        for (const QString &t : expected)
            EXPECT_TRUE(text.output.contains(t)) << t.toStdString() << " missing in:\n" << text.output.toStdString();

        const Result images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_EQ(images.exitCode, 0) << images.output.toStdString();
        // Drops the column titles and the dashed rule under them. The rows follow page order, so
        // row 0 is /Img1 and row 3 is /Img4; the size check keeps the lookups below in range.
        const QStringList rows = images.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_EQ(rows.size(), 4) << images.output.toStdString();
        // Collapses the column padding to single spaces; mid(3, 6) then skips page, number and
        // type and keeps width to encoding.
        const auto fields = [&](int i) { return rows.at(i).simplified().split(u' '); };
        // page num type width height color comp bpc enc
        EXPECT_EQ(fields(0).mid(3, 6), (QStringList{"64", "48", "rgb", "3", "8", "image"}));
        // One component of 8 bits shows that the palette was kept and the pixels were not expanded
        // to RGB.
        EXPECT_EQ(fields(1).mid(3, 6), (QStringList{"32", "16", "index", "1", "8", "image"}));
        EXPECT_EQ(fields(2).mid(3, 6), (QStringList{"40", "30", "rgb", "3", "8", "jpeg"}));
        EXPECT_EQ(fields(3).mid(3, 6), (QStringList{"64", "48", "rgb", "3", "8", "image"}));

        const Result fonts = run(QStringLiteral("pdffonts"), {pdf});
        ASSERT_EQ(fonts.exitCode, 0) << fonts.output.toStdString();
        if (o.unicode) {
            // Every font is a subset embedded with its text map:
            // name, type, encoding, emb, sub, uni, object, generation.
            const QStringList rows = fonts.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
            // Guards the loop below, which would pass on an empty list. More rows are allowed, as
            // a fallback face may join the two registered fonts.
            EXPECT_GE(rows.size(), 2) << fonts.output.toStdString();
            for (const QString &row : rows) {
                EXPECT_TRUE(row.contains(QRegularExpression(
                    QStringLiteral("^[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes +yes +yes "))))
                    << row.toStdString();
            }
            EXPECT_TRUE(fonts.output.contains(QStringLiteral("+LiberationMono-Bold"))) << fonts.output.toStdString();
        } else {
            // The spaces required after the name keep Helvetica-Bold and the like from matching.
            EXPECT_TRUE(fonts.output.contains(QRegularExpression(QStringLiteral("Helvetica +Type 1 +WinAnsi"))))
                << fonts.output.toStdString();
            EXPECT_TRUE(fonts.output.contains(QRegularExpression(QStringLiteral("Courier-Bold +Type 1 +WinAnsi"))))
                << fonts.output.toStdString();
        }
    }
}

// Arabic, Hebrew, characters beyond the Basic Multilingual Plane and Latin
// in one Unicode document: the readers get the text back in logical order
// from embedded subsets, and right-to-left words are drawn right to left.
TEST(wzPDFDocumentInterop, UnicodeTextComesBackFromEmbeddedSubsets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("scripts.pdf"));
    const QString arabic = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // Each of the two symbols takes two QChars, a surrogate pair.
    const QString math = QString::fromUcs4(U"\U0001F600 \U0001F0A1 = 2");
    {
        // The enclosing block ends the document and then the file, in that order, before qpdf
        // opens it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TwzPDFDocument doc(&file);
        const QString body = doc.CheckAddFont(QStringLiteral("Arial"), false, false);
        doc.WriteHeader(true, true, 842, 595, 30, 30, 30, 30, {}, {}, {}, {});
        doc.WritePageHeader();
        float top = 800;
        for (const QString &line : {arabic, hebrew, math, QStringLiteral("Total 42")}) {
            TStringArray remaining;
            // A new rectangle for each line, as the call changes it; the tops are 800, 760, 720
            // and 680.
            TRectF r{30, top, 500, top - 20};
            doc.WriteTextBox(line, false, body, 14, clBlack, taLeftJustify, tlTop, false, false, {}, r, remaining);
            top -= 40;
        }
        doc.WritePageFooter();
        doc.WriteFooter();
    }
    const Result check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();

    const Result fonts = run(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(fonts.exitCode, 0) << fonts.output.toStdString();
    const QStringList rows = fonts.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    // Liberation Sans and the DejaVu Sans fallback for Arabic, the face and
    // the playing card.
    ASSERT_EQ(rows.size(), 2) << fonts.output.toStdString();
    // The three columns are embedded, subset and text map.
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral(" yes +yes +yes ")))) << row.toStdString();

    const Result text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                          QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.output.toStdString();
    // The reader joins the words of the symbol line in its reading-order
    // mode; its word boxes below keep them apart.
    for (const QString &t : {arabic, hebrew, QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F0A1"),
                             QStringLiteral("Total 42")})
        EXPECT_TRUE(text.output.contains(t)) << t.toStdString() << " missing in:\n" << text.output.toStdString();

    // Drawn right to left: the reader puts the Hebrew word's first letter
    // to the right of its last.
    const Result boxes = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                              QStringLiteral("-")});
    ASSERT_EQ(boxes.exitCode, 0) << boxes.output.toStdString();
    QString reversed = hebrew;
    // Reversing QChars works because each Hebrew letter here is a single one; it would break the
    // surrogate pairs of the symbol line.
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(boxes.output.contains(u'>' + reversed + u'<')) << boxes.output.toStdString();
    for (const QString &word : math.split(u' '))
        EXPECT_TRUE(boxes.output.contains(u'>' + word + QStringLiteral("</word>"))) << word.toStdString();
}


// Text drawn in a base font ends where its box ends: the reader's word box
// of a right-aligned line, kerned pairs and all ("To", "11"), stops at the
// box's right edge, and a centred one is as far from both edges. The
// reader's base-font widths and the measuring face's differ by a few
// hundredths of a point in a word; a kerned pair measured in would put the
// text a point or more past the edge.
TEST(wzPDFDocumentInterop, AlignedBaseFontTextMeetsTheBoxEdges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("aligned.pdf"));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        TwzPDFDocument doc(&file);
        const QString body = doc.CheckAddFont(QStringLiteral("Arial"), false, false);
        // Neither compressed nor Unicode, so the text is drawn in the base font.
        doc.WriteHeader(false, false, 842, 595, 30, 30, 30, 30, {}, {}, {}, {});
        doc.WritePageHeader();
        TStringArray remaining;
        TRectF r{100, 700, 300, 0};
        doc.WriteTextBox(QStringLiteral("Total"), false, body, 10, clBlack, taRightJustify, tlTop, false, false, {},
                         r, remaining);
        r = {100, 650, 300, 0};
        doc.WriteTextBox(QStringLiteral("1100.11"), false, body, 10, clBlack, taRightJustify, tlTop, false, false, {},
                         r, remaining);
        r = {100, 600, 300, 0};
        doc.WriteTextBox(QStringLiteral("AVATAR"), false, body, 10, clBlack, taCenter, tlTop, false, false, {}, r,
                         remaining);
        doc.WritePageFooter();
        doc.WriteFooter();
    }
    const Result boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_EQ(boxes.exitCode, 0) << boxes.output.toStdString();
    // Returns false and leaves both edges untouched when the word is not found. The word is
    // escaped because the dot in "1100.11" would otherwise match any character.
    const auto wordBox = [&](const QString &word, double &xMin, double &xMax) {
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""
                                                   " yMax=\"[0-9.]+\">%1</word>")
                                        .arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = re.match(boxes.output);
        if (!m.hasMatch())
            return false;
        xMin = m.captured(1).toDouble();
        xMax = m.captured(2).toDouble();
        return true;
    };
    double xMin = 0, xMax = 0;
    for (const QString &word : {QStringLiteral("Total"), QStringLiteral("1100.11")}) {
        ASSERT_TRUE(wordBox(word, xMin, xMax)) << word.toStdString() << " missing in:\n" << boxes.output.toStdString();
        EXPECT_NEAR(xMax, 300, 0.1) << word.toStdString();
    }
    ASSERT_TRUE(wordBox(QStringLiteral("AVATAR"), xMin, xMax)) << boxes.output.toStdString();
    // Compares the left gap with the right one: a word from 180 to 220 leaves 80 on both sides. A
    // shift of the word changes the difference by twice its size, so 0.15 allows it to be 0.075
    // points off centre.
    EXPECT_NEAR(xMin - 100, 300 - xMax, 0.15);
}
