// The report generator's layout: columns by field type, geometry and look
// per view schema, names per name schema, group levels, blank reports and
// the fields of the report's own dataset.
#include "tests/app/services/ReportGeneratorTestSupport.h"

#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Twelve entries that give eleven columns: Data is a blob and gets none, and the last entry is an
// expression in the wrapper that marks it as one.
const QStringList kAllFields = {"ID",     "NAME", "CITY",    "NOTE_TEXT", "PAID",    "IS_CLEARED_TODAY",
                                "Amount", "Memo", "Picture", "Data",      "Created", "vez_expr(Amount * 2)"};

// Height in pixels of "I" in the pinned application font (8-point Tahoma,
// drawn by its substitute) at 96 dpi.
constexpr int kPinnedLineHeight = 13;

// The A4 page of 794 pixels less its margins of 53.
constexpr int kPrintableWidth = 794 - 2 * 53;

// The height the generator should give a band: the line height plus 3 pixels, turned into
// millimetres at 96 dpi, with 2 mm more for the title band and 1 mm more for schemas above 1. A
// data band is 16 pixels or 4.233 mm in the modern look, and 5.233 mm in the elegant one, which
// rounds from 19.78 to 20 pixels.
float bandHeightMM(int band, int schema)
{
    return float(kPinnedLineHeight + 3) / (96 / 25.4f) + (band == 1 ? 2 : 0) + (schema > 1 ? 1 : 0);
}

// The object of a band whose data source, text or expression names `field`.
TWZPrintable *dataObjectOf(const TWZBand *band, const QString &field)
{
    // The comparison is exact and case-sensitive, and the first match wins. A field without a
    // column gives null, which the tests also use to prove that a column is absent.
    for (TWZPrintable *object : objectsOn(band))
        if (shownBy(object) == field)
            return object;
    return nullptr;
}

QStringList textsOn(const TWZBand *band)
{
    // Expressions are labels too, so this also returns the formulas of the totals; shapes, which
    // are no labels, are passed over.
    QStringList texts;
    for (TWZPrintable *object : objectsOn(band))
        if (auto *label = qobject_cast<TWZLabel *>(object))
            texts << label->Text();
    return texts;
}

bool allBorders(const TWZPrintable *o)
{
    // False as soon as one side is missing. The tests that expect false therefore check separately
    // for the one border that must remain.
    return o->LeftBorderVisible() && o->RightBorderVisible() && o->TopBorderVisible() && o->BottomBorderVisible();
}

using ReportGeneratorTest = GeneratorTest;

} // namespace

TEST_F(ReportGeneratorTest, TheLineHeightIsThePinnedApplicationFonts)
{
    EXPECT_EQ(GeneratorLineHeightPix(), kPinnedLineHeight);
    // A larger application font makes taller bands.
    QFont large = QApplication::font();
    // The application font is shared by the whole process, so it has to be pinned again before
    // another test measures anything. The line height is read while the large font is still set.
    large.setPointSize(16);
    QApplication::setFont(large);
    const int largeHeight = GeneratorLineHeightPix();
    TWZReport other;
    // No dataset and no fields are needed here, because the bands get their heights even when
    // there are no columns.
    generateInto(other, {}, view(rvsModern));
    pinGuiLook();
    EXPECT_GT(largeHeight, kPinnedLineHeight + 5);
    EXPECT_NEAR(other.Bands[4]->HeightMM(), (largeHeight + 3) / (96 / 25.4f), 0.001);
    EXPECT_EQ(other.Bands[4]->HeightPix(), largeHeight + 3);
}

TEST_F(ReportGeneratorTest, ColumnsFollowTheFieldTypes)
{
    // The elegant look leaves 5 pixels between columns, so each left edge is the previous left
    // plus its width plus 5: NAME starts at 80 + 5 = 85 and CITY at 85 + 60 + 5 = 150.
    generate(kAllFields, view(rvsElegant));
    const TWZBand *data = report.Bands[4];
    const TWZBand *headings = report.Bands[2];
    struct Expected {
        const char *field;
        // Differs from the field where the name has small letters: the heading keeps the spelling
        // of the list, while the data object's source is in capitals, as with Amount and AMOUNT.
        // An expression shows the same text in both places, without its wrapper.
        const char *source; // what the data object shows
        const QMetaObject *kind;
        int left;
        int width;
        // Any negative value skips the alignment check. The expression has -2 because it is a text
        // whose stretching and wrapping are still checked.
        int align; // -1: not a text
        bool memo;
    } expected[] = {
        {"ID", "ID", &TWZDBText::staticMetaObject, 0, 80, 1, false},
        {"NAME", "NAME", &TWZDBText::staticMetaObject, 85, 60, 0, false},
        {"CITY", "CITY", &TWZDBText::staticMetaObject, 150, 90, 0, false},
        {"NOTE_TEXT", "NOTE_TEXT", &TWZDBText::staticMetaObject, 245, 140, 0, false},
        {"PAID", "PAID", &TWZDBCheckbox::staticMetaObject, 390, 40, -1, false},
        {"IS_CLEARED_TODAY", "IS_CLEARED_TODAY", &TWZDBCheckbox::staticMetaObject, 435, 80, -1, false},
        {"Amount", "AMOUNT", &TWZDBText::staticMetaObject, 520, 80, 1, false},
        {"Memo", "MEMO", &TWZDBText::staticMetaObject, 605, 140, 0, true},
        {"Picture", "PICTURE", &TWZDBImage::staticMetaObject, 750, 80, -1, false},
        // Data, a blob, gets no column: Created starts where it would have.
        {"Created", "CREATED", &TWZDBText::staticMetaObject, 835, 80, 0, false},
        {"Amount * 2", "Amount * 2", &TWZExpression::staticMetaObject, 920, 80, -2, false},
    };
    // The counts come first: the loop looks up the expected objects one by one and would not
    // notice an extra column.
    ASSERT_EQ(objectsOn(data).size(), int(std::size(expected)));
    ASSERT_EQ(objectsOn(headings).size(), int(std::size(expected)));
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.field);
        TWZPrintable *object = dataObjectOf(data, e.source);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->metaObject(), e.kind);
        EXPECT_EQ(object->LeftPix(), e.left);
        EXPECT_EQ(object->WidthPix(), e.width);
        auto *heading = qobject_cast<TWZLabel *>(dataObjectOf(headings, e.field));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->LeftPix(), e.left);
        EXPECT_EQ(heading->WidthPix(), e.width);
        if (auto *text = qobject_cast<TWZLabel *>(object)) {
            if (e.align >= 0) {
                EXPECT_EQ(text->Align(), e.align);
            }
            EXPECT_EQ(text->AutoStretch(), e.memo);
            EXPECT_EQ(text->WordWrap(), e.memo);
        }
    }
    auto *picture = qobject_cast<TWZDBImage *>(dataObjectOf(data, "PICTURE"));
    EXPECT_EQ(picture->SourceType(), 1);
    EXPECT_TRUE(picture->Stretch());
    // A field without a column must not leave a heading behind either.
    EXPECT_EQ(dataObjectOf(headings, "Data"), nullptr);

    // Totals only for the numbers that are not keys, never for expressions.
    for (int band : {5, 6, 7}) {
        const QStringList totals = textsOn(report.Bands[band]);
        SCOPED_TRACE(band);
        ASSERT_EQ(totals.size(), 1) << totals.join(" | ").toStdString();
        // Only the field is compared here; the range in front of it differs from band to band and
        // is checked in TotalsPerRange.
        EXPECT_TRUE(totals[0].endsWith("'Amount')"));
        auto *total = objectsOn<TWZExpression>(report.Bands[band]).first();
        // The total stands under its own column, at Amount's left edge, and is aligned like the
        // numbers above it.
        EXPECT_EQ(total->LeftPix(), 520);
        EXPECT_EQ(total->Align(), 1);
    }
}

TEST_F(ReportGeneratorTest, AnExpressionColumnTakesTheWrappedExpressionWithItsLineBreaks)
{
    // The wizard's list carries line breaks escaped.
    generate({"VEZ_EXPR(dataset_field_val(1, 'NAME') +\\n'!')", "Amount"}, view(rvsModern));
    // The wrapper is recognised in capitals as well. The list holds a backslash followed by the
    // letter n, and the generated text must hold a real line break in that place.
    auto expressions = objectsOn<TWZExpression>(report.Bands[4]);
    ASSERT_EQ(expressions.size(), 1);
    EXPECT_EQ(expressions[0]->Text(), "dataset_field_val(1, 'NAME') +\n'!'");
    EXPECT_EQ(expressions[0]->WidthPix(), 79);
    // The heading of an expression column is the unwrapped expression itself, with the same line
    // break.
    EXPECT_EQ(textsOn(report.Bands[2]).first(), "dataset_field_val(1, 'NAME') +\n'!'");
    // The next column follows the 80 pixels of the expression.
    EXPECT_EQ(dataObjectOf(report.Bands[4], "AMOUNT")->LeftPix(), 79);
}

TEST_F(ReportGeneratorTest, GeometryPerSchema)
{
    // Two 80-pixel columns, both with totals.
    struct Case {
        // One row for each look. The tops and heights are pixels relative to the band: the elegant
        // heading with 1 and -1 starts one pixel down and ends at the bottom edge of its 20-pixel
        // band, so it is 19 high. The classic one with 0 and 1 is one pixel taller than its band.
        int schema;
        int secondLeft;
        int width;
        int headingTop, headingExtra; // height: the band's pixels plus the extra
        int dataTop, dataExtra;
        bool adjustBottoms;
    } cases[] = {
        {rvsModern, 79, 79, 0, 0, 0, 0, false},    {rvsClassic, 79, 79, 0, 1, 0, 1, true},
        {rvsElegant, 85, 80, 1, -1, 1, -1, false}, {rvsShadowed, 85, 80, 0, -2, 1, -1, false},
        {rvsRounded, 85, 80, 1, -2, 1, -1, false}, {rvsGrayed, 85, 80, 1, -2, 1, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        // A new report for each look, so that no band height or object from the previous one can
        // influence the result.
        TWZReport r;
        r.DataOptions()->SetDataset(typed.get());
        generateInto(r, {"Amount", "Created"}, view(c.schema));
        for (int band = 0; band < 13; ++band) {
            EXPECT_NEAR(r.Bands[band]->HeightMM(), bandHeightMM(band, c.schema), 0.001) << band;
            // The height in pixels is the rounded millimetre value, so the rectangles below are
            // built from the band's own HeightPix() and not from a second calculation.
            EXPECT_EQ(r.Bands[band]->HeightPix(), qRound(bandHeightMM(band, c.schema) * 96 / 25.4f)) << band;
        }
        EXPECT_EQ(r.Bands[4]->AdjustBottoms(), c.adjustBottoms);
        const int headingBand = r.Bands[2]->HeightPix();
        const int dataBand = r.Bands[4]->HeightPix();
        const auto headings = objectsOn<TWZLabel>(r.Bands[2]);
        const auto data = objectsOn<TWZDBText>(r.Bands[4]);
        ASSERT_EQ(headings.size(), 2);
        ASSERT_EQ(data.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The second column starts at 79 in the modern and classic looks, where the cells are
            // 79 wide and touch. In the other looks it starts at 85, which is the full 80 plus the
            // gap of 5.
            const int left = i == 0 ? 0 : c.secondLeft;
            EXPECT_EQ(headings[i]->ClientRect(), QRect(left, c.headingTop, c.width, headingBand + c.headingExtra));
            EXPECT_EQ(data[i]->ClientRect(), QRect(left, c.dataTop, c.width, dataBand + c.dataExtra));
        }
        for (int band : {5, 6, 7}) {
            const auto totals = objectsOn<TWZExpression>(r.Bands[band]);
            // Amount gets the total; Created is a date and gets none.
            ASSERT_EQ(totals.size(), 1);
            EXPECT_EQ(totals[0]->ClientRect(),
                      QRect(0, c.headingTop, c.width, r.Bands[band]->HeightPix() + c.headingExtra))
                << band;
        }
        // Shapes behind headings and totals in the shadowed and rounded looks.
        const auto shapes = objectsOn<TWZShape>(r.Bands[2]);
        if (c.schema == rvsShadowed) {
            ASSERT_EQ(shapes.size(), 2);
            // The shadow is the heading's rectangle moved 2 pixels right and down. In a band of 20
            // pixels the heading covers rows 0 to 17 and the shadow rows 2 to 19, so the shadow
            // ends exactly at the band's bottom edge.
            EXPECT_EQ(shapes[1]->ClientRect(), QRect(c.secondLeft + 2, 2, 80, headingBand - 2));
            EXPECT_EQ(shapes[1]->Shape(), 0);
            EXPECT_EQ(objectsOn<TWZShape>(r.Bands[7]).size(), 1);
        } else if (c.schema == rvsRounded) {
            ASSERT_EQ(shapes.size(), 2);
            // The rounded shape fills the whole band height, and the heading inside it keeps one
            // pixel free at the top and at the bottom.
            EXPECT_EQ(shapes[1]->ClientRect(), QRect(c.secondLeft, 0, 80, headingBand));
            EXPECT_EQ(shapes[1]->Shape(), 1);
            EXPECT_EQ(shapes[1]->BackgroundColor(), "#FFFFDD");
            EXPECT_EQ(objectsOn<TWZShape>(r.Bands[6]).first()->ClientRect(), QRect(0, 0, 80, r.Bands[6]->HeightPix()));
        } else {
            EXPECT_TRUE(shapes.isEmpty());
        }
        // The dataset belongs to the fixture and is used again by the next report, so this report
        // lets go of it before it is destroyed.
        r.DataOptions()->SetDataset(nullptr);
    }
}

TEST_F(ReportGeneratorTest, LookPerSchema)
{
    struct Case {
        int schema;
        // An empty background means that the object has no colour of its own. In the rounded look
        // the fill comes from the shape behind the heading.
        const char *headingBackground, *headingForeground, *headingLine;
        bool headingFramed; // else only the bottom border
        int headingAlign, headingFontSize, headingVertAlign;
        bool dataFramed;
        const char *dataLine;
        int dataFontSize, dataVertAlign;
        const char *totalBackground;
        bool totalFramed; // else only the top border
    } cases[] = {
        {rvsModern, "#FFFFDD", "#800000", "#FF8000", true, 0, 8, 2, true, "#CCCCBB", 8, 2, "#FFFFDD", true},
        {rvsClassic, "#FFFFDD", "#800000", "#CCCC00", true, 2, 8, 2, true, "#CCCCBB", 8, 2, "#FFFFDD", true},
        {rvsElegant, "", "#000080", "#000000", false, 2, 9, 0, false, "#000000", 9, 0, "", false},
        {rvsShadowed, "#FFFFDD", "#000080", "#000000", true, 2, 9, 0, false, "#000000", 9, 0, "#FFFFDD", true},
        {rvsRounded, "", "#000080", "#000000", false, 2, 9, 0, false, "#000000", 9, 0, "", false},
        {rvsGrayed, "#C0C0C0", "#000080", "#000000", false, 2, 9, 0, false, "#000000", 9, 0, "#C0C0C0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        TWZReport r;
        r.DataOptions()->SetDataset(typed.get());
        // Amount alone is enough, because a numeric field that is no key gives a heading, a data
        // cell and a total in each of the three ranges.
        generateInto(r, {"Amount"}, view(c.schema));
        auto *heading = objectsOn<TWZLabel>(r.Bands[2]).first();
        EXPECT_EQ(heading->BackgroundColor(), c.headingBackground);
        EXPECT_EQ(heading->ForegroundColor(), c.headingForeground);
        EXPECT_EQ(heading->LineColor(), c.headingLine);
        EXPECT_EQ(allBorders(heading), c.headingFramed);
        // Holds for both kinds of heading: a framed one has this border among its four, an
        // underlined one has just this one.
        EXPECT_TRUE(heading->BottomBorderVisible());
        EXPECT_EQ(heading->Align(), c.headingAlign);
        EXPECT_EQ(heading->FontSize(), c.headingFontSize);
        EXPECT_EQ(heading->VertAlign(), c.headingVertAlign);
        EXPECT_TRUE(heading->FontBold());

        auto *data = objectsOn<TWZDBText>(r.Bands[4]).first();
        EXPECT_EQ(allBorders(data), c.dataFramed);
        EXPECT_EQ(data->LineColor(), c.dataLine);
        EXPECT_EQ(data->FontSize(), c.dataFontSize);
        EXPECT_EQ(data->VertAlign(), c.dataVertAlign);
        // A number is right-aligned in its cell whatever the look, while the alignment of the
        // heading above it changes with the schema.
        EXPECT_EQ(data->Align(), 1);
        EXPECT_FALSE(data->FontBold());

        for (int band : {5, 6, 7}) {
            auto *total = objectsOn<TWZExpression>(r.Bands[band]).first();
            EXPECT_EQ(total->BackgroundColor(), c.totalBackground) << band;
            EXPECT_EQ(allBorders(total), c.totalFramed) << band;
            EXPECT_TRUE(total->TopBorderVisible()) << band;
            // The two looks up to the classic one have black totals, the later ones dark red.
            EXPECT_EQ(total->ForegroundColor(), c.schema > rvsClassic ? "#800000" : "#000000") << band;
            EXPECT_EQ(total->Align(), 1) << band;
            EXPECT_TRUE(total->FontBold()) << band;
        }
        r.DataOptions()->SetDataset(nullptr);
    }
}

TEST_F(ReportGeneratorTest, TitleAndFooterPerSchema)
{
    for (int schema = 0; schema < ReportViewSchemaCount; ++schema) {
        SCOPED_TRACE(schema);
        TWZReport r;
        // Without fields and without a dataset the title and the page footer are still made, so
        // nothing else is needed to check them.
        generateInto(r, {}, view(schema));
        const TWZBand *band = r.Bands[1];
        const auto labels = objectsOn<TWZLabel>(band);
        ASSERT_EQ(labels.size(), 1);
        TWZLabel *title = labels[0];
        EXPECT_EQ(title->Text(), "Payments");
        EXPECT_TRUE(title->FontBold());
        EXPECT_EQ(title->FontSize(), schema > 1 ? 10 : 8);
        EXPECT_EQ(title->VertAlign(), schema > 1 ? 2 : 0);
        EXPECT_EQ(title->Align(), 2);
        EXPECT_TRUE(title->WordWrap());
        EXPECT_TRUE(title->AlignToParent());
        // 80 mm is about 302 pixels at 96 dpi, which puts the title near pixel 193 of the 688
        // printable ones. The check below allows one pixel, since an odd remainder cannot be split
        // evenly.
        EXPECT_NEAR(title->WidthMM(), 80, 0.001);
        EXPECT_EQ(title->TopPix(), 0);
        // Centred between the margins of the A4 page.
        EXPECT_LE(std::abs(2 * title->LeftPix() + title->WidthPix() - kPrintableWidth), 1) << title->LeftPix();
        const bool shaped = schema == rvsShadowed || schema == rvsRounded;
        // In the two looks with a shape the title gives up 1.5 mm of the band's height. For the
        // title band of 7.233 mm that leaves 5.733 mm.
        EXPECT_NEAR(title->HeightMM(), band->HeightMM() - (shaped ? 1.5f : 0.0f), 0.001);
        EXPECT_EQ(title->BackgroundColor(), schema == rvsShadowed ? "#FFFFFF" : "");
        EXPECT_EQ(allBorders(title), schema == rvsShadowed);

        const auto shapes = objectsOn<TWZShape>(band);
        ASSERT_EQ(shapes.size(), shaped ? 1 : 0);
        if (shaped) {
            TWZShape *shape = shapes[0];
            // The first component of the band is drawn first. If the shape came after the title,
            // it would cover the text.
            EXPECT_EQ(band->Components(0), shape) << "the shape lies behind the title";
            const QRect t = title->ClientRect();
            if (schema == rvsRounded) {
                EXPECT_EQ(shape->Shape(), 1);
                EXPECT_EQ(shape->BackgroundColor(), "#FFFFDD");
                EXPECT_EQ(shape->TopPix(), 0);
                // The rounded shape reaches 2 pixels beyond the title on either side, hence the 4
                // pixels of extra width; the shadow keeps the title's width and is only moved.
                EXPECT_EQ(shape->LeftPix(), t.left() - 2);
                EXPECT_EQ(shape->WidthPix(), t.width() + 4);
            } else {
                EXPECT_EQ(shape->BackgroundColor(), "#000000") << "an empty colour is black for a shape";
                EXPECT_EQ(shape->TopPix(), 2);
                EXPECT_EQ(shape->LeftPix(), t.left() + 2);
                EXPECT_EQ(shape->WidthPix(), t.width());
            }
            EXPECT_NEAR(shape->HeightMM(), band->HeightMM() - 1.5f, 0.001);
        }

        const TWZBand *footer = r.Bands[8];
        EXPECT_TRUE(footer->Visible());
        const auto footerTexts = objectsOn<TWZExpression>(footer);
        // The file name comes first and the page number second; the checks below go by this order.
        ASSERT_EQ(footerTexts.size(), 2);
        EXPECT_EQ(footerTexts[0]->Text(), "report_file_name");
        EXPECT_EQ(footerTexts[0]->FontSize(), 7);
        EXPECT_TRUE(footerTexts[0]->AutoSize());
        EXPECT_EQ(footerTexts[1]->Text(), "page_number");
        EXPECT_EQ(footerTexts[1]->Align(), 1);
        for (TWZExpression *e : footerTexts) {
            EXPECT_TRUE(e->AlignToParent());
            EXPECT_EQ(e->TopPix(), 0);
            EXPECT_NEAR(e->HeightMM(), footer->HeightMM(), 0.001);
        }
        // Flush right at the margin.
        EXPECT_EQ(footerTexts[1]->LeftPix() + footerTexts[1]->WidthPix(), kPrintableWidth);
        EXPECT_EQ(footerTexts[0]->LeftPix(), 0);
    }
}

TEST_F(ReportGeneratorTest, TotalsPerRange)
{
    generate({"Amount"}, view(rvsModern));
    // The second argument of dataset_sum gives the range: 1 for the group on band 5, -1 for the
    // page on band 6 and 0 for the whole report on band 7. The calculation type has to agree with
    // it.
    struct Case {
        int band;
        const char *text;
        int calcType;
    } cases[] = {
        {5, "dataset_sum(1, 1, 'Amount')", 2},
        {6, "dataset_sum(1, -1, 'Amount')", 1},
        {7, "dataset_sum(1, 0, 'Amount')", 0},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(report.Bands[c.band]->Visible()) << c.band;
        const auto totals = objectsOn<TWZExpression>(report.Bands[c.band]);
        ASSERT_EQ(totals.size(), 1) << c.band;
        EXPECT_EQ(totals[0]->Text(), c.text);
        EXPECT_EQ(totals[0]->CalcType(), c.calcType);
    }

    // Each range only when asked for.
    Choices c = view(rvsModern);
    // The three switches belong to bands 7, 6 and 5, in this order.
    c.totals = c.pageTotals = c.groupFooters = false;
    TWZReport none;
    none.DataOptions()->SetDataset(typed.get());
    generateInto(none, {"Amount"}, c);
    for (int band : {5, 6, 7})
        EXPECT_TRUE(objectsOn(none.Bands[band]).isEmpty()) << band;
    none.DataOptions()->SetDataset(nullptr);
}

TEST_F(ReportGeneratorTest, NamesPerNameSchema)
{
    struct Case {
        int names;
        bool taken; // objects of those names exist already
        // The expected names when free, and with a 1 added when a label already has them. Naming
        // by field changes the data object alone, which becomes plain NAME; headings and totals
        // keep their kind in front.
        const char *heading, *data, *total;
    } cases[] = {
        {rnsKindAndField, false, "Label_NAME", "DBText_NAME", "Expression_Amount"},
        {rnsKindAndField, true, "Label_NAME1", "DBText_NAME1", "Expression_Amount1"},
        {rnsField, false, "Label_NAME", "NAME", "Expression_Amount"},
        {rnsField, true, "Label_NAME1", "NAME1", "Expression_Amount1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.names << (c.taken ? " taken" : ""));
        TWZReport r;
        r.DataOptions()->SetDataset(typed.get());
        // The names are taken before the generator runs, on band 0, away from the bands examined
        // below. Label_Amount is left free, so that heading has the same name in both cases.
        if (c.taken)
            for (const char *name : {"Label_NAME", "DBText_NAME", "NAME", "Expression_Amount"})
                (new TWZLabel(r.Bands[0]))->ChangeName(name);
        Choices choices = view(rvsElegant, c.names);
        // Leaves a single total, on band 7. Totals for the same field on bands 5 and 6 would
        // compete for the name Expression_Amount and add numbers of their own.
        choices.groupFooters = choices.pageTotals = false;
        generateInto(r, {"NAME", "Amount", "vez_expr(dataset_field_val(1, 'CITY'))"}, choices);
        EXPECT_EQ(dataObjectOf(r.Bands[2], "NAME")->Name(), c.heading);
        EXPECT_EQ(dataObjectOf(r.Bands[4], "NAME")->Name(), c.data);
        EXPECT_EQ(objectsOn(r.Bands[7]).first()->Name(), c.total);
        EXPECT_EQ(dataObjectOf(r.Bands[2], "Amount")->Name(), "Label_Amount");
        // Expression columns are named by kind in every naming.
        EXPECT_EQ(dataObjectOf(r.Bands[4], "dataset_field_val(1, 'CITY')")->Name(),
                  "Expression_dataset_field_val1CITY");
        r.DataOptions()->SetDataset(nullptr);
    }

    // Shapes too, by kind; the title, its shape, the group heading and the
    // footer never get the generator's names.
    TWZReport shaped;
    shaped.DataOptions()->SetDataset(typed.get());
    // Gives band 3 a group heading, so that the loop below has one to check.
    shaped.ReportOptions()->SetGroupingExpression1("dataset_field_val(1, 'CITY')");
    generateInto(shaped, {"NAME"}, view(rvsShadowed, rnsKindAndField));
    EXPECT_EQ(objectsOn<TWZShape>(shaped.Bands[2]).first()->Name(), "Shape_NAME");
    for (int band : {1, 3, 8})
        for (TWZPrintable *object : objectsOn(shaped.Bands[band]))
            EXPECT_FALSE(object->Name().contains('_')) << object->Name().toStdString();
    shaped.DataOptions()->SetDataset(nullptr);

    // Without naming every object keeps the name it was made with.
    TWZReport plain;
    plain.DataOptions()->SetDataset(typed.get());
    generateInto(plain, {"NAME", "Amount"}, view(rvsModern, rnsNone));
    // Such a name is the kind followed by a number and nothing else, for example Label1.
    for (int band = 0; band < 13; ++band)
        for (TWZPrintable *object : objectsOn(plain.Bands[band]))
            EXPECT_TRUE(QRegularExpression("^(Label|DBText|Expression|Shape)\\d+$").match(object->Name()).hasMatch())
                << object->Name().toStdString();
    plain.DataOptions()->SetDataset(nullptr);
}

TEST_F(ReportGeneratorTest, GroupLevelsFollowTheGroupingExpressions)
{
    // The group levels use pairs of bands for heading and totals: 3 and 5 for the first, 9 and 11
    // for the second, 10 and 12 for the third. The second expression is left empty on purpose, to
    // show that a gap does not stop the third level.
    TwzReportReportOptions &options = *report.ReportOptions();
    options.SetGroupingExpression1("dataset_field_val(1, 'CITY')");
    options.SetGroupingExpression3("dataset_field_val(1, 'NAME')");
    // Two unusual heights, different from each other and from what the generator sets, so that the
    // headings show which height they were given.
    report.Bands[3]->SetHeightMM(9);
    report.Bands[10]->SetHeightMM(11);
    // The second level has no expression: its bands stay as they are.
    report.Bands[9]->SetVisible(true);
    // The two bands of the second level start with opposite visibility. A generator that showed or
    // hid both would fail on one of them.
    report.Bands[11]->SetVisible(false);
    Choices c = view(rvsModern);
    c.totals = c.pageTotals = false;
    generate({"NAME", "Amount"}, c);

    EXPECT_TRUE(report.Bands[3]->Visible());
    EXPECT_TRUE(report.Bands[5]->Visible());
    EXPECT_TRUE(report.Bands[10]->Visible());
    EXPECT_TRUE(report.Bands[12]->Visible());
    EXPECT_TRUE(report.Bands[9]->Visible());
    EXPECT_FALSE(report.Bands[11]->Visible());
    EXPECT_TRUE(objectsOn(report.Bands[9]).isEmpty());
    EXPECT_TRUE(objectsOn(report.Bands[11]).isEmpty());
    struct Heading {
        int band;
        const char *text;
        float heightMM;
    } headings[] = {{3, "dataset_field_val(1, 'CITY')", 9}, {10, "dataset_field_val(1, 'NAME')", 11}};
    for (const Heading &h : headings) {
        const auto texts = objectsOn<TWZExpression>(report.Bands[h.band]);
        ASSERT_EQ(texts.size(), 1) << h.band;
        EXPECT_EQ(texts[0]->Text(), h.text);
        EXPECT_TRUE(texts[0]->FontBold());
        EXPECT_TRUE(texts[0]->AutoSize());
        EXPECT_EQ(texts[0]->TopPix(), 0);
        // The band's height from before the generator set the heights.
        EXPECT_NEAR(texts[0]->HeightMM(), h.heightMM, 0.001);
        // The band itself has shrunk to 4.233 mm by now, while its heading keeps the 9 or 11 mm
        // read earlier.
        EXPECT_NEAR(report.Bands[h.band]->HeightMM(), bandHeightMM(h.band, rvsModern), 0.001);
    }
    EXPECT_NEAR(objectsOn(report.Bands[3]).first()->WidthMM(), 24, 0.001);
    // Group totals sit on the first level's totals band only.
    EXPECT_EQ(textsOn(report.Bands[5]), QStringList{"dataset_sum(1, 1, 'Amount')"});
    EXPECT_TRUE(objectsOn(report.Bands[12]).isEmpty());

    // Group footers without headers, and without any grouping expression:
    // the numeric field's group totals still show band 5.
    TWZReport bare;
    bare.DataOptions()->SetDataset(typed.get());
    // Both bands are hidden beforehand, so a visible band 5 afterwards is the generator's doing.
    bare.Bands[3]->SetVisible(false);
    bare.Bands[5]->SetVisible(false);
    Choices footersOnly = view(rvsElegant);
    footersOnly.groupHeaders = false;
    footersOnly.totals = footersOnly.pageTotals = false;
    generateInto(bare, {"NAME", "Amount"}, footersOnly);
    EXPECT_FALSE(bare.Bands[3]->Visible());
    EXPECT_TRUE(objectsOn(bare.Bands[3]).isEmpty());
    EXPECT_TRUE(bare.Bands[5]->Visible());
    EXPECT_EQ(textsOn(bare.Bands[5]), QStringList{"dataset_sum(1, 1, 'Amount')"});
    bare.DataOptions()->SetDataset(nullptr);
}

TEST_F(ReportGeneratorTest, ABlankReportGetsTitleBandsAndFooterOnly)
{
    Choices c = view(rvsRounded);
    c.blank = true;
    // Takes the file name out of the footer, which leaves the page number as its one text.
    c.fileName = false;
    c.title = "Empty";
    // Set beforehand, so that the check at the end shows that generating clears the mark.
    report.SetModified(true);
    // The full list is passed on purpose: a blank report must ignore it and make no columns,
    // headings or totals.
    generate(kAllFields, c);
    QStringList objects;
    for (int band = 0; band < 13; ++band) {
        EXPECT_NEAR(report.Bands[band]->HeightMM(), bandHeightMM(band, rvsRounded), 0.001) << band;
        // Shapes are no labels and do not appear in this list; the title's shape is counted
        // separately below.
        for (TWZPrintable *object : objectsOn(report.Bands[band]))
            if (auto *label = qobject_cast<TWZLabel *>(object))
                objects << QStringLiteral("%1 %2 %3").arg(band).arg(label->ClassName(), label->Text());
    }
    EXPECT_EQ(objects, QStringList({"1 TWZLabel Empty", "8 TWZExpression page_number"}));
    EXPECT_EQ(objectsOn<TWZShape>(report.Bands[1]).size(), 1) << "the title's rounded shape";
    EXPECT_FALSE(report.Modified());
}

TEST_F(ReportGeneratorTest, WithoutAListTheOpenDatasetsFieldsAreTheColumns)
{
    generate({}, view(rvsModern));
    QStringList sources;
    for (TWZPrintable *object : objectsOn(report.Bands[4]))
        sources << shownBy(object);
    // The dataset's own order, with the sources in capitals. The blob Data is missing here as
    // well, and there is no expression, because expressions come only from a list.
    EXPECT_EQ(sources, QStringList({"ID", "NAME", "CITY", "NOTE_TEXT", "PAID", "IS_CLEARED_TODAY", "AMOUNT", "MEMO",
                                    "PICTURE", "CREATED"}));
    EXPECT_FALSE(report.Modified());

    // A closed dataset, or none, gives no columns.
    report.DataOptions()->DeactivateDataset();
    // Closed but still assigned in the next report: having a dataset is not enough, it has to be
    // open for its fields to be read.
    typed->Close();
    TWZReport closed;
    closed.DataOptions()->SetDataset(typed.get());
    generateInto(closed, {}, view(rvsModern));
    EXPECT_TRUE(objectsOn(closed.Bands[4]).isEmpty());
    EXPECT_TRUE(objectsOn(closed.Bands[2]).isEmpty());
    closed.DataOptions()->SetDataset(nullptr);
    TWZReport without;
    generateInto(without, {}, view(rvsModern));
    EXPECT_TRUE(objectsOn(without.Bands[4]).isEmpty());
    // The title is still made, and in the modern look it has no shape beside it.
    EXPECT_EQ(objectsOn(without.Bands[1]).size(), 1);
}

TEST_F(ReportGeneratorTest, TheDriversOwnTypesOfTheFileGiveTheSameStringsBooleansAndBlobs)
{
    // The SQL dataset itself: wide strings, Booleans, money, a text memo and
    // plain blobs for both blob columns.
    TWZReport r;
    // Bypasses the fixture's typed dataset, so the generator sees the field types as the driver
    // reports them.
    openSQLiteReportData(r, file, kPaymentsQuery);
    generateInto(r, {"NAME", "CITY", "NOTE_TEXT", "PAID", "IS_CLEARED_TODAY", "Memo", "Picture", "Data", "Amount"},
                 view(rvsElegant));
    QList<int> widths;
    for (TWZPrintable *object : objectsOn(r.Bands[4]))
        widths << object->WidthPix();
    // Seven widths for nine fields, in the order of the list. Picture and Data are both plain
    // blobs here and get no column, so the last 80 is Amount's.
    EXPECT_EQ(widths, QList<int>({60, 90, 140, 40, 80, 140, 80}));
    EXPECT_EQ(objectsOn<TWZDBCheckbox>(r.Bands[4]).size(), 2);
    EXPECT_TRUE(objectsOn<TWZDBImage>(r.Bands[4]).isEmpty());
    // The driver's money type counts as a number, so Amount is still summed.
    EXPECT_EQ(textsOn(r.Bands[7]), QStringList{"dataset_sum(1, 0, 'Amount')"});
}
