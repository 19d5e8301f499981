// PDF documents read back by qpdf and poppler-utils.

#include "wzcommon/documents/wzPDFDocument.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

struct Result {
    int exitCode = -1;
    QString output;
};

Result run(const QString &program, const QStringList &args)
{
    const test::ProgramRun p = test::runWithTimeLimit(program, args, 60000);
    if (!p.finished)
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitCode, QString::fromUtf8(p.out + p.err)};
}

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

struct Options {
    bool compress;
    bool unicode;
};

// Two pages with four kinds of picture, two links and text in three scripts.
QString writeSample(const QString &fileName, Options o)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    TwzPDFDocument doc(&file);
    const QString body = doc.CheckAddFont(QStringLiteral("Arial"), false, false);
    const QString mono = doc.CheckAddFont(QStringLiteral("Courier New"), true, false);
    doc.CheckAddHyperlink(QStringLiteral("https://example.org/one"), {50, 700, 150, 720}, 1);
    doc.CheckAddHyperlink(QStringLiteral("https://example.org/Straße"), {50, 700, 150, 720}, 2);
    doc.WriteHeader(o.compress, o.unicode, 842, 595, 30, 30, 30, 30, QStringLiteral("Ada Author"),
                    QStringLiteral("Tabulix"), QStringLiteral("Tabulix tests"),
                    QStringLiteral("Sales (Q1) \\ Продажи"));

    QImage rgb(64, 48, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 120, 230));
    doc.AddXObject(1, 0, 0, TPicture(rgb));
    QImage indexed(32, 16, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    indexed.setColorTable(table);
    indexed.fill(7);
    doc.AddXObject(2, 0, 0, TPicture(indexed));
    doc.AddXObject(3, 0, 0, jpegPicture());
    TPicture masked(rgb);
    masked.setTransparentColor(RGB(10, 120, 230));
    doc.AddXObject(4, 0, 0, masked);

    const QStringList texts[2] = {
        {QStringLiteral("First page heading"), QStringLiteral("Crème brûlée à la carte")},
        {QStringLiteral("Second page"), o.unicode ? QStringLiteral("Привет, мир") : QStringLiteral("Überschrift")},
    };
    for (int page = 0; page < 2; ++page) {
        doc.WritePageHeader();
        doc.Pages()[page].XObjectStartIndex = page * 2;
        doc.Pages()[page].XObjectEndIndex = page * 2 + 1;
        for (int i = 0; i < 2; ++i) {
            doc.Stream_WriteLine("q");
            doc.Stream_SetImageBox(50 + i * 120, 400, 100, 75);
            doc.Stream_WriteLine("/Img" + QByteArray::number(page * 2 + i + 1) + " Do");
            doc.Stream_WriteLine("Q");
        }
        TStringArray remaining;
        TRectF r{50, 780, 400, 0};
        doc.WriteTextBox(texts[page].at(0), false, mono, 14, clNavy, taCenter, tlTop, false, false, {}, r, remaining);
        r = {50, 740, 300, 0};
        doc.WriteTextBox(texts[page].at(1), false, body, 10, clBlack, taRightJustify, tlTop, true, false, {}, r,
                         remaining);
        doc.WriteWatermark(QStringLiteral("CONFIDENTIAL"), wmtLeftCenter, clSilver);
        doc.WritePageFooter();
    }
    doc.WriteFooter();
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
        const QString pdf = dir.filePath(QStringLiteral("sample-%1%2.pdf").arg(o.compress).arg(o.unicode));
        ASSERT_EQ(writeSample(pdf, o), QString());

        const Result check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
        EXPECT_TRUE(check.output.contains(QStringLiteral("No syntax or stream encoding errors found")))
            << check.output.toStdString();

        const Result info = run(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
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
        expected.append(o.unicode ? QStringLiteral("Привет, мир") : QStringLiteral("Überschrift"));
        for (const QString &t : expected)
            EXPECT_TRUE(text.output.contains(t)) << t.toStdString() << " missing in:\n" << text.output.toStdString();

        const Result images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_EQ(images.exitCode, 0) << images.output.toStdString();
        const QStringList rows = images.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
        ASSERT_EQ(rows.size(), 4) << images.output.toStdString();
        const auto fields = [&](int i) { return rows.at(i).simplified().split(u' '); };
        // page num type width height color comp bpc enc
        EXPECT_EQ(fields(0).mid(3, 6), (QStringList{"64", "48", "rgb", "3", "8", "image"}));
        EXPECT_EQ(fields(1).mid(3, 6), (QStringList{"32", "16", "index", "1", "8", "image"}));
        EXPECT_EQ(fields(2).mid(3, 6), (QStringList{"40", "30", "rgb", "3", "8", "jpeg"}));
        EXPECT_EQ(fields(3).mid(3, 6), (QStringList{"64", "48", "rgb", "3", "8", "image"}));

        const Result fonts = run(QStringLiteral("pdffonts"), {pdf});
        ASSERT_EQ(fonts.exitCode, 0) << fonts.output.toStdString();
        if (o.unicode) {
            EXPECT_TRUE(fonts.output.contains(QStringLiteral("Identity-H"))) << fonts.output.toStdString();
            EXPECT_TRUE(fonts.output.contains(QStringLiteral("Courier New"))) << fonts.output.toStdString();
        } else {
            EXPECT_TRUE(fonts.output.contains(QRegularExpression(QStringLiteral("Helvetica +Type 1 +WinAnsi"))))
                << fonts.output.toStdString();
            EXPECT_TRUE(fonts.output.contains(QRegularExpression(QStringLiteral("Courier-Bold +Type 1 +WinAnsi"))))
                << fonts.output.toStdString();
        }
    }
}
