// Generated reports of every look end to end: saved and loaded again,
// formatted over the payments, exported to PDF and read back by pdftotext,
// and page 1 drawn and probed where the look must show.
#include "tests/app/services/ReportGeneratorTestSupport.h"

#include "wzreport/engine/wzPreviewImage.h"
#include "wzreport/export/wzReportExportPdf.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Each of these eight fields gets a column of its own, so the counts of printed headings and of
// rounded shapes can be compared with this list's size. A field without a column, such as Data,
// would upset those checks.
const QStringList kColumns = {"ID", "NAME", "CITY", "PAID", "Amount", "Memo", "Picture", "Created"};

// The test parameter is the number of the view schema. It picks the look, names the PDF and the
// kept image, and selects the pixel probes.
class ReportGeneratorInterop : public GeneratorTest, public ::testing::WithParamInterface<int> {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }

    // Exports the report, which the test has formatted by then, and returns what pdftotext writes
    // to its standard output. The -layout switch keeps the cells of a printed row on one text
    // line, which the row checks rely on. The checks are EXPECTs because an ASSERT cannot be used
    // in a function that returns a value.
    QString pdfText()
    {
        TwzReportExportPdf exporter(&report);
        const QString pdf = dir.filePath(QStringLiteral("schema%1.pdf").arg(GetParam()));
        exporter.SetFileName(pdf);
        EXPECT_TRUE(exporter.Execute());
        const ProgramRun run = runWithTimeLimit("pdftotext", {"-layout", pdf, "-"}, 60000);
        EXPECT_TRUE(run.succeeded()) << run.err.toStdString();
        return QString::fromUtf8(run.out);
    }
};

// The line of a text that holds every word, in this order; empty when none.
QString lineWithInOrder(const QString &text, const QStringList &words)
{
    const QStringList lines = text.split('\n');
    const qsizetype index = lineWithWordsInOrder(lines, words);
    return index < 0 ? QString() : lines[index];
}

// The mask drops the alpha byte here and in pixel(), so that two colours compare equal by red,
// green and blue alone.
QRgb rgb(const char *hex)
{
    return QColor(QString::fromLatin1(hex)).rgb() & 0xFFFFFF;
}

QRgb pixel(const QImage &image, QPoint at)
{
    return image.pixel(at) & 0xFFFFFF;
}

} // namespace

TEST_P(ReportGeneratorInterop, SavedFormattedExportedAndDrawn)
{
    const int schema = GetParam();
    Choices c = view(schema, rnsKindAndField);
    c.title = "Payments of the year";
    // With these two off, the report total is the one sum left.
    c.groupFooters = c.pageTotals = false;
    generate(kColumns, c);

    // The template keeps what the generator made.
    const QString templateFile = dir.filePath("generated.wzr");
    report.SaveToFile(templateFile);
    TWZReport loaded;
    loaded.LoadFromFile(templateFile);
    EXPECT_EQ(loaded.AsText(), report.AsText());

    TPreviewImage image;
    ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
    ASSERT_EQ(report.PageCount(), 1);
    // Read after formatting, since the boxes of the formatted objects are the places probed in the
    // drawn page below.
    const PrintedReport printed = readPrinted(report);

    const QString text = pdfText();
    EXPECT_TRUE(text.contains("Payments of the year")) << text.toStdString();
    EXPECT_FALSE(
        lineWithInOrder(text, {"ID", "NAME", "CITY", "PAID", "Amount", "Memo", "Picture", "Created"}).isEmpty())
        << text.toStdString();
    // The amount has no mask: a real shows as its shortest text.
    EXPECT_FALSE(lineWithInOrder(text, {"1", "Ann", "Kyiv", "12.5", "memo one", "1/5/2024"}).isEmpty())
        << text.toStdString();
    EXPECT_FALSE(lineWithInOrder(text, {"2", "Bob", "Lviv", "7.25", "memo two", "2/6/2024"}).isEmpty())
        << text.toStdString();
    // 12.5 + 7.25 + 100 over the three payments.
    EXPECT_FALSE(lineWithInOrder(text, {"119.75"}).isEmpty()) << "the total: " << text.toStdString();

    // Drawn with the same 100 as the formatting, because the printed boxes are used directly as
    // pixel positions.
    report.DrawPage(false, false, 1, 100, &image, nullptr, nullptr);
    const QImage page = image.Picture().convertToFormat(QImage::Format_RGB32);
    keepArtefact(page, "ReportGenerator", QStringLiteral("schema-%1").arg(schema));

    // The pictures of the first row, stretched over their cells.
    const QList<PrintedObject> pictures = printed.on(4, kindCode(TWZPageObjectKind::Image));
    // One picture for each of the three rows.
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pixel(page, pictures[0].box.center()), rgb("#FF0000"));

    const QList<PrintedObject> headings = printed.on(2, kindCode(TWZPageObjectKind::Label));
    ASSERT_EQ(headings.size(), kColumns.size());
    const QRect heading = headings[1].box; // NAME
    // Three pixels in from the corner is clear of the border line, so the probe reads the
    // background.
    const QPoint inside(heading.left() + 3, heading.top() + 3);
    switch (schema) {
    case rvsModern:
        EXPECT_EQ(pixel(page, inside), rgb("#FFFFDD"));
        EXPECT_EQ(pixel(page, QPoint(heading.left(), heading.center().y())), rgb("#FF8000"));
        EXPECT_EQ(pixel(page, QPoint(heading.center().x(), heading.top())), rgb("#FF8000"));
        break;
    case rvsClassic:
        EXPECT_EQ(pixel(page, inside), rgb("#FFFFDD"));
        EXPECT_EQ(pixel(page, QPoint(heading.left(), heading.center().y())), rgb("#CCCC00"));
        break;
    case rvsElegant:
        // Underlined headings on the page's white.
        EXPECT_EQ(pixel(page, inside), rgb("#FFFFFF"));
        EXPECT_EQ(pixel(page, QPoint(heading.center().x(), heading.bottom())), rgb("#000000"));
        break;
    // The braces give the local variables a scope of their own; without them the later case labels
    // would jump past their initialisation.
    case rvsShadowed: {
        const QList<PrintedObject> title = printed.on(1, kindCode(TWZPageObjectKind::Label));
        const QList<PrintedObject> shadow = printed.on(1, kindCode(TWZPageObjectKind::Shape));
        ASSERT_EQ(title.size(), 1);
        ASSERT_EQ(shadow.size(), 1);
        const QRect t = title[0].box;
        EXPECT_EQ(pixel(page, QPoint(t.left() + 3, t.top() + 3)), rgb("#FFFFFF")) << "a white title";
        // The black shadow shows below and to the right of the title.
        EXPECT_EQ(pixel(page, QPoint(t.right() + 1, t.center().y())), rgb("#000000"));
        // QRect::right() is the last column inside the box, so right() + 1 is the first one
        // outside it. The same step to the left must still show the page.
        EXPECT_EQ(pixel(page, QPoint(t.left() - 1, t.center().y())), rgb("#FFFFFF"));
        EXPECT_EQ(pixel(page, inside), rgb("#FFFFDD"));
        break;
    }
    // The fill and the outline belong to the shape behind the heading, so the shape's box is
    // probed and not the label's.
    case rvsRounded: {
        const QList<PrintedObject> shapes = printed.on(2, kindCode(TWZPageObjectKind::Shape));
        ASSERT_EQ(shapes.size(), kColumns.size());
        const QRect s = shapes[1].box;
        EXPECT_EQ(pixel(page, QPoint(s.center().x(), s.center().y())), rgb("#FFFFDD"));
        EXPECT_EQ(pixel(page, s.topLeft()), rgb("#FFFFFF")) << "the corners are rounded off";
        EXPECT_EQ(pixel(page, QPoint(s.left(), s.center().y())), rgb("#000000")) << "the outline";
        break;
    }
    case rvsGrayed: EXPECT_EQ(pixel(page, inside), rgb("#C0C0C0")); break;
    }
}

// Runs the schemas from 0 to ReportViewSchemaCount - 1. A schema added later passes through the
// common checks by itself, but needs its own case in the switch to have its look probed.
INSTANTIATE_TEST_SUITE_P(EverySchema, ReportGeneratorInterop, ::testing::Range(0, ReportViewSchemaCount));
