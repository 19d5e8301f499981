/*
 * Applies the six report styles to one prepared report and checks the result, as a whole against
 * golden text and in detail through object properties. The fixture extends the surface's report
 * with a visible title band, then resets history, modified flag, columns and selection, so that a
 * change in them can be put down to the style. The shadowed and rounded tests pair the shapes a
 * style adds with the objects they back, using component order as the stacking order. Styles are
 * applied repeatedly to the same report in several tests, because a restyle has to replace what
 * the previous one left.
 */
#include "DesignerSurfaceSupport.h"

#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzImage.h"

#include <QGuiApplication>

namespace tabulix::test {
namespace {

// The position is the scheme number passed to RecreateReportBySchema, and the name also selects
// the golden file and labels the test, so the order must not change.
const char *const kSchemeNames[] = {"modern", "classic", "elegant", "shadowed", "rounded", "grayed"};

// The surface's report with a report title holding a label and an image,
// and the column header, data, totals and page-level objects of the fixture.
class SurfaceStylesGui : public SurfaceTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first because it creates the report, bands and surface used
        // below.
        SurfaceTest::SetUp();
        TWZBand *titleBand = report->Bands[1];
        titleBand->SetVisible(true);
        titleBand->SetHeightMM(12);
        reportName = make<TWZLabel>(titleBand, "ReportName", 20, 4, 300, 24);
        reportName->SetText(QStringLiteral("Sales"));
        logo = make<TWZImage>(titleBand, "Logo", 400, 2, 40, 30);
        report->Bands[bData]->SetHeightMM(7);
        // These resets come after the edits above, which could otherwise leave history or a
        // modified flag behind. Columns are turned off and an object is selected so that the
        // golden test starts from the opposite of what it expects: columns on and nothing
        // selected.
        report->UndoRedoManager()->Clear();
        report->ReportOptions()->SetEnableColumns(false);
        report->SetModified(false);
        box->SelectReportObject(texts[0], false);
    }
    void TearDown() override
    {
        // A failed assertion leaves a test before its own release, and a Ctrl key still held would
        // enlarge the reports of later tests. It comes before the base teardown because it needs
        // the window.
        QTest::keyRelease(window->windowHandle(), Qt::Key_Control);
        SurfaceTest::TearDown();
    }

    // Only direct components are listed, in component order, so objects in bands do not appear
    // when the report itself is the owner.
    static QList<TWZShape *> shapesOf(const TComponent *owner)
    {
        QList<TWZShape *> list;
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            if (auto *s = qobject_cast<TWZShape *>(owner->Components(i)))
                list.append(s);
        }
        return list;
    }
    // The objects of an owner that get a shadow or a backing.
    static QList<TWZPrintable *> framedObjects(const TComponent *owner)
    {
        QList<TWZPrintable *> list;
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            auto *obj = qobject_cast<TWZPrintable *>(owner->Components(i));
            // A shape is a printable too. Without this exclusion the backings would count as
            // objects and the one-to-one comparisons could not hold.
            if (obj && !qobject_cast<TWZShape *>(obj))
                list.append(obj);
        }
        return list;
    }
    // The owners that the shadowed and rounded styles back with shapes.
    QList<TComponent *> shapedOwners() const
    {
        // The report stands for the objects placed directly on the page. The data band is left out
        // because its objects get no backing.
        return {report->Bands[1], report->Bands[bColumnHeader], report->Bands[bTotals], report.get()};
    }

    TWZLabel *reportName = nullptr;
    TWZImage *logo = nullptr;
};

class SurfaceStyleGoldenGui : public SurfaceStylesGui, public ::testing::WithParamInterface<int> {};

TEST_P(SurfaceStyleGoldenGui, TheRestyledReportTextEqualsItsGolden)
{
    const int scheme = GetParam();
    // A QPointer turns null when its object is deleted, so the check at the end can ask about the
    // shape without touching freed memory.
    const QPointer<TWZShape> pageShape = shape;
    box->RecreateReportBySchema(scheme);
    const QString name = QString::fromLatin1(kSchemeNames[scheme]);
    // The picture is saved before the comparison, so it is there when the text differs.
    keepArtefact(picture(), QStringLiteral("designer"), QStringLiteral("surface-style-") + name);
    const QString text = report->AsText();
    const QString golden = goldenText(QStringLiteral("app/designer-styles/%1.txt").arg(name), text);
    // Without a golden text there is nothing to compare, so the test stops here with the name of
    // the style.
    ASSERT_FALSE(golden.isNull()) << name.toStdString();
    EXPECT_EQ(text, golden);

    // Whatever the style: no history left to take back, columns on, the
    // report to be saved, and the report selected.
    EXPECT_FALSE(box->CanUndo());
    EXPECT_FALSE(box->CanRedo());
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
    EXPECT_TRUE(report->Modified());
    EXPECT_TRUE(box->SelectedObjects().isEmpty());
    // The page's own shape is freed by every style.
    EXPECT_TRUE(pageShape.isNull());
}

// The end of the range is exclusive, giving 0 to 5. It must match the number of scheme names,
// which are indexed by the parameter here and in the test body.
INSTANTIATE_TEST_SUITE_P(Schemes, SurfaceStyleGoldenGui, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(kSchemeNames[info.param]);
                         });

TEST_F(SurfaceStylesGui, ShadowedTwiceGivesOneShadowBehindEachObject)
{
    box->RecreateReportBySchema(3);
    // The second run must remove the shadows of the first. The title band with its label and image
    // has to end with two shapes, not four.
    box->RecreateReportBySchema(3);
    for (TComponent *owner : shapedOwners()) {
        SCOPED_TRACE(owner->Name().toStdString());
        const QList<TWZPrintable *> objects = framedObjects(owner);
        const QList<TWZShape *> shapes = shapesOf(owner);
        ASSERT_EQ(shapes.size(), objects.size());
        for (TWZPrintable *obj : objects) {
            int found = 0;
            // Each shadow is compared with every object, not just its own, since one lying in
            // front of a neighbour would cover it. Counting matches instead of stopping at the
            // first catches doubled shadows as well as missing ones.
            for (TWZShape *s : shapes) {
                // Behind every object, 2 pixels right and down, its size.
                EXPECT_LT(s->ComponentIndex(), obj->ComponentIndex());
                if (s->LeftPix() == obj->LeftPix() + 2 && s->TopPix() == obj->TopPix() + 2
                    && s->WidthPix() == obj->WidthPix() && s->HeightPix() == obj->HeightPix())
                    ++found;
            }
            EXPECT_EQ(found, 1) << obj->Name().toStdString();
            EXPECT_EQ(shapes.first()->BackgroundColor(), QStringLiteral("#000000"));
        }
    }
    // The data band gets none.
    EXPECT_TRUE(shapesOf(report->Bands[bData]).isEmpty());
}

TEST_F(SurfaceStylesGui, RoundedBacksObjectsWithRoundedShapes)
{
    box->RecreateReportBySchema(4);
    for (TComponent *owner : shapedOwners()) {
        const QList<TWZShape *> shapes = shapesOf(owner);
        // The count is asserted first because an owner without backings would pass the loop below
        // without checking anything.
        ASSERT_EQ(shapes.size(), framedObjects(owner).size()) << owner->Name().toStdString();
        for (TWZShape *s : shapes) {
            EXPECT_EQ(s->Shape(), 1);
            EXPECT_EQ(s->BackgroundColor(), QStringLiteral("#CCCCBB"));
        }
    }
    // Restyled column-band objects stand at 1, their backings at the top;
    // the page's note keeps its place and its backing stands behind it.
    for (TWZShape *s : shapesOf(report->Bands[bColumnHeader]))
        EXPECT_EQ(s->TopPix(), 0);
    // The page's own shape is removed by the restyle, so the label is the only object left there
    // and exactly one backing is expected. It is one pixel higher than the label, the same offset
    // as in the column header, where 1 becomes 0.
    const QList<TWZShape *> onPage = shapesOf(report.get());
    ASSERT_EQ(onPage.size(), 1);
    EXPECT_EQ(onPage.first()->TopPix(), pageLabel->TopPix() - 1);
    EXPECT_EQ(onPage.first()->LeftPix(), pageLabel->LeftPix());
    const QList<TWZShape *> heads = shapesOf(report->Bands[bColumnHeader]);
    QList<int> lefts;
    for (TWZShape *s : heads)
        lefts.append(s->LeftPix());
    // Sorting makes the check independent of the order in which the backings were created; only
    // their places, one per heading, matter.
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (QList<int>{10, 130, 250}));
}

TEST_F(SurfaceStylesGui, HoldingCtrlEnlargesBandsFontsAndObjects)
{
    QTest::keyPress(window->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    // This confirms that the synthetic key press reaches the state Qt reports. If it did not, the
    // test would measure the plain style and fail in a misleading way.
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    // The old values are copied before the restyle changes them in place.
    const float dataHeight = report->Bands[bData]->HeightMM();
    const int font = texts[1]->FontSize();
    const int titleFont = reportName->FontSize();
    const QRect r(texts[1]->LeftPix(), texts[1]->TopPix(), texts[1]->WidthPix(), texts[1]->HeightPix());
    box->RecreateReportBySchema(0);
    EXPECT_FLOAT_EQ(report->Bands[bData]->HeightMM(), dataHeight * 1.4f);
    EXPECT_EQ(texts[1]->FontSize(), qRound(font * 1.4));
    EXPECT_EQ(reportName->FontSize(), qRound(titleFont * 1.4));
    // Pixels are rounded to the nearest whole number: a left of 130 becomes 182, a width of 100
    // becomes 140, and a height of 18 gives 25.2 and so 25.
    EXPECT_EQ(texts[1]->LeftPix(), qRound(r.left() * 1.4));
    EXPECT_EQ(texts[1]->WidthPix(), qRound(r.width() * 1.4));
    EXPECT_EQ(texts[1]->HeightPix(), qRound(r.height() * 1.4));
    QTest::keyRelease(window->windowHandle(), Qt::Key_Control);

    // Without Ctrl the objects take their band's height.
    box->RecreateReportBySchema(0);
    // The height now follows the band, whatever height the enlarged run left it with. The fonts
    // return to the fixed sizes of the style, so enlargement does not build up from one run to the
    // next.
    EXPECT_EQ(texts[1]->HeightPix(), report->Bands[bData]->HeightPix());
    EXPECT_EQ(texts[1]->FontSize(), 8);
    EXPECT_EQ(reportName->FontSize(), 9);
}

TEST_F(SurfaceStylesGui, TheStylesColourTheColumnHeaderAndFrameTheBands)
{
    struct Case {
        int scheme;
        const char *headBackground, *headText;
        // The last value is how many pixels shorter than its band a data text must be.
        int headAlign, headFrame, dataFrame, totalsFrame, dataHeightLess;
    };
    const Case cases[] = {
        {0, "#FFFFDD", "#800000", 0, 15, 15, 15, 0}, {1, "#FFFFDD", "#800000", 2, 15, 15, 15, 0},
        {2, "", "#000080", 2, 8, 0, 4, 1},           {3, "#FFFFDD", "#000080", 2, 15, 15, 15, 2},
        {4, "", "#000080", 2, 8, 0, 4, 2},           {5, "#C0C0C0", "#000080", 2, 8, 0, 4, 2},
    };
    // All rows run on the same report in order, so each also shows that a style overwrites the one
    // before: the data frame goes from 15 in scheme 1 to 0 in scheme 2 and back to 15 in scheme 3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scheme);
        box->RecreateReportBySchema(c.scheme);
        EXPECT_EQ(heads[0]->BackgroundColor(), QLatin1String(c.headBackground));
        EXPECT_EQ(heads[0]->ForegroundColor(), QLatin1String(c.headText));
        EXPECT_EQ(heads[0]->Align(), c.headAlign);
        EXPECT_EQ(heads[0]->Frame(), c.headFrame);
        EXPECT_EQ(texts[0]->Frame(), c.dataFrame);
        EXPECT_EQ(sums[0]->Frame(), c.totalsFrame);
        // The band's height is read after the restyle, so the check holds even if the style
        // changes the band.
        EXPECT_EQ(texts[0]->HeightPix(), report->Bands[bData]->HeightPix() - c.dataHeightLess);
    }
}

} // namespace
} // namespace tabulix::test
