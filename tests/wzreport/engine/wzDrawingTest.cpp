/*
 * Writes report objects to a page stream, reads them back and paints them, then compares
 * properties, stream positions and pixels. A record starts with a four-byte code; write() returns
 * the record's start, and an object in the reading state begins four bytes later, at the
 * visibility byte. The same Draw call writes, reads or paints depending on the object state, so
 * the state has to be set first. The first half covers current, old and damaged records, the
 * second frames, backgrounds, highlight, design marks and bitmaps. Both halves use one probe class
 * that keeps the rectangle left for the foreground.
 */
#include "DrawingTestSupport.h"

#include "platform/rtl/BinaryStream.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzShape.h"

#include <QSet>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Remembers the rectangle its foreground was given.
class ProbeBox : public TWZPrintable {
public:
    using TWZPrintable::TWZPrintable;
    // Stays a null rectangle until the first foreground call and afterwards holds the value of the
    // latest one only.
    QRect foreground;
    // Tells a skipped foreground from one that was given an empty rectangle, which the rectangle
    // alone could not.
    int foregroundCalls = 0;
    void DrawForeGround(TCanvas *, QRect &OutRect) override
    {
        foreground = OutRect;
        ++foregroundCalls;
    }
};

// The ten numbers differ from one another, as do the two colours, so a reader that takes two
// fields in the wrong order gives a different text in recordedLook. Frame 5 is the left and the
// top side.
void setLook(TWZPrintable &o)
{
    o.SetLeftPix(12);
    o.SetTopPix(7);
    o.SetWidthPix(60);
    o.SetHeightPix(25);
    o.SetFrame(5);
    o.SetPenStyle(2);
    o.SetPenWidth(3);
    o.SetPenMode(14);
    o.SetBrushStyle(4);
    o.SetHyperLinkType(1);
    o.SetHyperLink(QStringLiteral("report://detail"));
    o.SetBackgroundColor(QStringLiteral("#102030"));
    o.SetLineColor(QStringLiteral("#405060"));
}

// The properties a page record carries, as one comparable text.
QString recordedLook(TWZPrintable &o)
{
    // The last three texts go in through one arg call, which fills their places in a single pass;
    // with separate calls a percent sign and digit inside a link could be taken for the place of a
    // later argument. Colours are compared in upper case, so the case of hex digits does not
    // count.
    QString text = QStringLiteral("%1,%2,%3,%4 pen %5/%6 link %7:%8 bg %9 line %10")
                       .arg(o.LeftPix())
                       .arg(o.TopPix())
                       .arg(o.WidthPix())
                       .arg(o.HeightPix())
                       .arg(o.PenStyle())
                       .arg(o.PenWidth())
                       .arg(o.HyperLinkType())
                       .arg(o.HyperLink(), o.BackgroundColor().toUpper(), o.LineColor().toUpper());
    // Shapes and the other kinds are compared on different fields: a shape on pen mode, brush
    // style and form, the rest on the frame. A difference in a property left out here goes
    // unnoticed.
    if (auto *shape = qobject_cast<TWZShape *>(&o))
        text += QStringLiteral(" mode %1 brush %2 shape %3").arg(o.PenMode()).arg(o.BrushStyle()).arg(shape->Shape());
    else
        text += QStringLiteral(" frame %1").arg(o.Frame());
    if (auto *box = qobject_cast<TWZCheckbox *>(&o))
        text += QStringLiteral(" transparent %1 checked %2").arg(box->Transparent()).arg(box->GetChecked());
    return text;
}

// One row of the table the record tests run through: a name for failure messages, the code written
// in front of the record, and two functions that hide the concrete class behind the base pointer.
struct Kind {
    const char *name;
    qint32 code;
    std::function<std::unique_ptr<TWZPrintable>(TWZReport &)> make;
    // Takes the stream position of the record's code. The lambda made by kind() uses its captured
    // this and not the fixture passed in, so a Kind must not outlive the fixture that built it.
    std::function<std::unique_ptr<TWZPrintable>(DrawingTest &, qint64)> readBack;
};

class PageRecordTest : public DrawingTest {
protected:
    template <class T>
    Kind kind(const char *name, qint32 code)
    {
        return Kind{name, code, [](TWZReport &r) -> std::unique_ptr<TWZPrintable> { return std::make_unique<T>(&r); },
                    [this](DrawingTest &, qint64 at) -> std::unique_ptr<TWZPrintable> { return read<T>(at); }};
    }
    // Builds the table anew on each call but in a fixed order, which lets the rescaling test match
    // its list of positions with kinds()[i].
    std::vector<Kind> kinds()
    {
        return {kind<ProbeBox>("plain", 100), kind<TWZBand>("band", 4), kind<TWZCheckbox>("check box", 107),
                kind<TWZShape>("shape", 106)};
    }
    std::unique_ptr<TWZPrintable> styled(const Kind &k)
    {
        auto object = k.make(report);
        setLook(*object);
        // Opposite values, so that exchanged flags would show in recordedLook.
        if (auto *box = qobject_cast<TWZCheckbox *>(object.get())) {
            box->SetTransparent(true);
            box->SetChecked(false);
        }
        if (auto *shape = qobject_cast<TWZShape *>(object.get()))
            shape->SetShape(7);
        return object;
    }
};

// Writes a visible and a hidden record one after the other. Reading the first has to stop exactly
// where the second starts, since a reader that takes a byte too few or too many would spoil
// whatever follows it on the page.
TEST_F(PageRecordTest, EveryKindReadsBackWhatItWrote)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        auto object = styled(k);
        const qint64 visibleAt = write(*object, k.code, object->ClientRect());
        const qint64 hiddenAt = write(*object, k.code, object->ClientRect(), false);
        // Four bytes of code and one of visibility make the 5 below; no rectangle or property
        // follows.
        const qint64 end = stream.size();
        // The hidden record is the visibility byte alone.
        EXPECT_EQ(end - hiddenAt, 5);

        auto back = k.readBack(*this, visibleAt);
        EXPECT_EQ(stream.pos(), hiddenAt);
        EXPECT_EQ(recordedLook(*back), recordedLook(*object));

        QRect rect;
        // Starts as true, so that only the byte read from the record can turn it to false.
        bool visible = true;
        // A plain probe serves for every kind here, because a hidden record holds nothing that
        // depends on the class.
        ProbeBox probe(&report);
        stream.seek(hiddenAt + 4);
        probe.SetObjectState(osReading);
        probe.Draw(nullptr, rect, visible);
        EXPECT_FALSE(visible);
        EXPECT_EQ(probe.foregroundCalls, 0);
        EXPECT_EQ(stream.pos(), end);
    }
}

TEST_F(PageRecordTest, RecordsFormattedAt120PixelsPerInchAreRescaled)
{
    // The globals must change before SetToDefaults, which takes the report's own resolution from
    // them; the ASSERT stops the test if that did not happen.
    ScreenPixelsPerInchX = ScreenPixelsPerInchY = 120;
    ScreenPixelsPerMMX = ScreenPixelsPerMMY = float(120 / 25.4);
    report.PageOptions()->SetToDefaults();
    ASSERT_EQ(report.PageOptions()->ScreenPixelsPerInchX(), 120);
    std::vector<qint64> at;
    for (const Kind &k : kinds()) {
        auto object = styled(k);
        // Each edge is scaled and rounded by itself: 10, 13, 123 and 127 times 0.8 give 8, 10.4,
        // 98.4 and 101.6, hence 8, 10, 98 and 102. Scaling the height of 114 instead would give
        // 91, not the 92 between the rounded edges.
        at.push_back(write(*object, k.code, RectFromEdges(10, 13, 123, 127)));
    }
    // This screen has 96 pixels per inch: everything is 0.8 of its size.
    ScreenPixelsPerInchX = ScreenPixelsPerInchY = 96;
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(kinds()[i].name);
        auto back = kinds()[i].readBack(*this, at[i]);
        EXPECT_EQ(back->ClientRect(), RectFromEdges(8, 10, 98, 102));
    }
}

TEST_F(PageRecordTest, DrawingFromTheRecordLooksLikeDrawingTheObject)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        auto object = styled(k);
        object->SetPenMode(0);
        object->SetPenStyle(0);
        const qint64 at = write(*object, k.code, object->ClientRect());

        // The object covers x 12 to 72 and y 7 to 32, so it lies wholly inside 100 by 50.
        QImage fromRecord = whiteImage(100, 50);
        {
            // The canvas ends with its block, before the image is compared.
            TCanvas canvas(&fromRecord);
            // Page drawing reads bands and plain objects as bands.
            if (k.code == 106)
                read<TWZShape>(at, osDrawing, &canvas);
            else if (k.code == 107)
                read<TWZCheckbox>(at, osDrawing, &canvas);
            else
                read<TWZBand>(at, osDrawing, &canvas);
        }
        QImage fromObject = whiteImage(100, 50);
        {
            TCanvas canvas(&fromObject);
            object->SetObjectState(osLiteDrawing);
            QRect r = object->ClientRect();
            bool visible = true;
            object->Draw(&canvas, r, visible);
        }
        // Two blank images would be equal as well, so the direct drawing has to leave some ink
        // first.
        EXPECT_FALSE(inked(fromObject).isEmpty());
        EXPECT_EQ(fromRecord, fromObject);
    }
}

TEST_F(PageRecordTest, ColourExpressionsCountOnlyInPreviewAndLinksAreEvaluatedOnce)
{
    // The value carries quotes, as a string expression would give it; the record is expected to
    // hold the bare #00FF00.
    expressions.values[QStringLiteral("bg")] = QStringLiteral("'#00FF00'");
    expressions.values[QStringLiteral("link")] = QStringLiteral("www.example.org/a");
    ProbeBox box(&report);
    box.SetWidthPix(10);
    box.SetHeightPix(10);
    box.SetBackgroundColor(QStringLiteral("= bg"));
    box.SetHyperLink(QStringLiteral("= link "));

    const qint64 outside = write(box, 100, box.ClientRect());
    // Outside preview the background is not evaluated at all, and the link is asked for once,
    // without its equals sign and blanks.
    EXPECT_EQ(expressions.asked, QStringList{QStringLiteral("link")});
    report.SetInPreview(true);
    const qint64 inPreview = write(box, 100, box.ClientRect());

    // A colour expression that was not evaluated is recorded as no colour, not as its own text.
    EXPECT_EQ(read<ProbeBox>(outside)->BackgroundColor(), QString());
    auto back = read<ProbeBox>(inPreview);
    EXPECT_EQ(back->BackgroundColor().toUpper(), QStringLiteral("#00FF00"));
    EXPECT_EQ(back->HyperLink(), QStringLiteral("http://www.example.org/a"));

    // Only hyperlink type 0 gets the scheme; a plain text is kept as it is.
    box.SetHyperLinkType(2);
    box.SetHyperLink(QStringLiteral("WWW.example.org"));
    EXPECT_EQ(read<ProbeBox>(write(box, 100, box.ClientRect()))->HyperLink(), QStringLiteral("WWW.example.org"));
    box.SetHyperLinkType(0);
    // The www prefix is recognised in capitals too, and the text keeps them behind the added
    // scheme.
    EXPECT_EQ(read<ProbeBox>(write(box, 100, box.ClientRect()))->HyperLink(),
              QStringLiteral("http://WWW.example.org"));

    // An expression that fails draws as no colour.
    box.SetBackgroundColor(QStringLiteral("=nosuch"));
    // The report is still in preview, so the expression is really tried here and not just passed
    // over as in the first record.
    EXPECT_EQ(read<ProbeBox>(write(box, 100, box.ClientRect()))->BackgroundColor(), QString());
}

// Old prepared reports: palette indexes instead of colours, byte texts.
TEST_F(PageRecordTest, RecordsOfVersion2ReadWithTheirPaletteColours)
{
    // The records below are built by hand in the layout of version 2; the reader picks that layout
    // from the engine version of the static report.
    report.SetStatic(true);
    report.ReportOptions()->SetEngineVersion(QStringLiteral("2.5.0.0"));
    TBinaryWriter out(stream);
    // The edges go out as left, right, top, bottom: 1, 41, 2, 22 is the rectangle from (1, 2) to
    // (41, 22).
    const auto rect = [&] {
        for (qint32 v : {1, 41, 2, 22})
            out.WriteInt32(v);
    };
    // The count is in bytes and each character takes one, with no ending zero.
    const auto byteText = [&](const QByteArray &bytes) {
        out.WriteInt32(qint32(bytes.size()));
        out.WriteBytes(bytes);
    };
    const qint64 plainAt = stream.pos();
    out.WriteInt32(100);
    out.WriteUInt8(1);
    rect();
    // The brush index is stored one higher than its palette entry, so 3 means entry 2, while pen
    // index 4 means entry 4.
    for (qint32 v : {3, 15, 4, 0, 1, 0}) // brush index, frame, pen index, style, width, link type
        out.WriteInt32(v);
    byteText("caf\xe9");
    const qint64 boxAt = stream.pos();
    out.WriteInt32(107);
    out.WriteUInt8(1);
    rect();
    for (qint32 v : {0, 0, 0, 0, 1, 0})
        out.WriteInt32(v);
    byteText("");
    out.WriteUInt8(1);
    out.WriteUInt8(0);
    // A check box carries its own brush index behind the two flags; 6 gives entry 5 and wins over
    // the 0 written among the common fields.
    out.WriteInt32(6); // brush index
    const qint64 shapeAt = stream.pos();
    out.WriteInt32(106);
    out.WriteUInt8(1);
    rect();
    // A shape has its own order of fields and no shift: pen index 5 and brush index 9 are palette
    // entries 5 and 9.
    for (qint32 v : {0, 5, 2, 0, 0, 9, 2, 0}) // style, pen index, width, mode, brush style, brush index, shape, link
        out.WriteInt32(v);
    byteText("x");
    const qint64 end = stream.pos();

    auto plain = read<ProbeBox>(plainAt);
    EXPECT_EQ(plain->ClientRect(), RectFromEdges(1, 2, 41, 22));
    EXPECT_EQ(plain->BackgroundColor(), ColorToHtml(LegacyColorIndexToColor(2)));
    EXPECT_EQ(plain->LineColor(), ColorToHtml(LegacyColorIndexToColor(4)));
    EXPECT_EQ(plain->Frame(), 15);
    EXPECT_EQ(plain->HyperLink(), QStringLiteral("caf\u00e9"));
    auto box = read<TWZCheckbox>(boxAt);
    EXPECT_TRUE(box->Transparent());
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(box->BackgroundColor(), ColorToHtml(LegacyColorIndexToColor(5)));
    auto shape = read<TWZShape>(shapeAt);
    EXPECT_EQ(shape->LineColor(), ColorToHtml(LegacyColorIndexToColor(5)));
    EXPECT_EQ(shape->BackgroundColor(), ColorToHtml(LegacyColorIndexToColor(9)));
    EXPECT_EQ(shape->Shape(), 2);
    EXPECT_EQ(shape->HyperLink(), QStringLiteral("x"));
    EXPECT_EQ(stream.pos(), end);

    // Before 2.1.2.0 a record has no visibility byte.
    report.ReportOptions()->SetEngineVersion(QStringLiteral("2.1.1.9"));
    QBuffer old;
    // Cuts the visibility byte, at offset 4, out of the plain record and keeps the code before it
    // and all that follows up to the check box record. Of 53 bytes 52 remain.
    old.setData(stream.data().mid(plainAt, 4) + stream.data().mid(plainAt + 5, boxAt - plainAt - 5));
    old.open(QIODevice::ReadOnly);
    report.SetStream(&old);
    ProbeBox noByte(&report);
    old.seek(4);
    noByte.SetObjectState(osReading);
    QRect r;
    bool visible = true;
    noByte.Draw(nullptr, r, visible);
    EXPECT_EQ(noByte.HyperLink(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(r, RectFromEdges(1, 2, 41, 22));
    EXPECT_TRUE(old.atEnd());
}

TEST_F(PageRecordTest, DamagedRecordsAreRefusedWithTheReportError)
{
    const QString invalid = QStringLiteral("WZR-00004: Invalid report structure.");
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        // Each kind starts on an emptied stream, so that the copy taken below is exactly one
        // record beginning at 0.
        stream.buffer().clear();
        stream.seek(0);
        auto object = styled(k);
        write(*object, k.code, object->ClientRect());
        const QByteArray whole = stream.data();
        // Every cut short of the whole record fails the same way.
        for (qsizetype size = 5; size < whole.size(); ++size) {
            QBuffer cut;
            cut.setData(whole.left(size));
            cut.open(QIODevice::ReadOnly);
            report.SetStream(&cut);
            cut.seek(4);
            auto reader = k.make(report);
            reader->SetObjectState(osReading);
            QRect r;
            bool visible = true;
            EXPECT_EQ(errorOf([&] { reader->Draw(nullptr, r, visible); }), invalid) << size;
        }
        // The cut buffer ends with its iteration, and the next write needs the shared stream
        // again.
        report.SetStream(&stream);
    }

    // A text count far beyond the stream, and a negative one.
    for (qint32 count : {0x7FFFFFFF, 1 << 20, -1}) {
        stream.buffer().clear();
        stream.seek(0);
        TBinaryWriter out(stream);
        out.WriteInt32(100);
        out.WriteUInt8(1);
        // The count under test is the ninth number after the visibility byte and has only 16 bytes
        // behind it. Current texts take two bytes a character, and 0x7FFFFFFF doubled no longer
        // fits 32 bits, so the length has to be checked without overflow.
        for (int i = 0; i < 8; ++i)
            out.WriteInt32(0);
        out.WriteInt32(count);
        out.WriteBytes(QByteArray(16, 'x'));
        EXPECT_EQ(errorOf([&] { read<ProbeBox>(0); }), invalid) << count;
    }

    // No page stream at all.
    report.SetStream(nullptr);
    // Writing needs the stream as much as reading does and reports its absence with the same
    // error.
    ProbeBox box(&report);
    box.SetObjectState(osWriting);
    QRect r;
    bool visible = true;
    EXPECT_EQ(errorOf([&] { box.Draw(nullptr, r, visible); }), invalid);
}

// --- background and frame ---------------------------------------------------------

class FrameTest : public DrawingTest {
protected:
    // Creates the probe under band 4 and hands out a reference; the tests do not delete it. A new
    // probe for each case keeps the settings of the case before out of the result.
    ProbeBox &box(int w, int h)
    {
        auto *b = new ProbeBox(report.Bands[4]);
        b->SetWidthPix(w);
        b->SetHeightPix(h);
        return *b;
    }
};

TEST_F(FrameTest, FramedSidesDrawLinesAndShrinkTheForeground)
{
    // Each framed side moves in by the pen width: frame 10 with width 3 puts right at 40 - 3 = 37
    // and bottom at 30 - 3 = 27, while left and top stay at 0. With no sides or a width of 0 the
    // foreground is the whole object.
    struct Case {
        quint16 frame;
        int penWidth;
        int penStyle;
        QRect foreground;
    };
    // 40 x 30 objects; style 1 (dash) draws a full frame side by side.
    for (const Case &c : {Case{5, 2, 0, RectFromEdges(2, 2, 40, 30)}, Case{10, 3, 0, RectFromEdges(0, 0, 37, 27)},
                          Case{15, 1, 0, RectFromEdges(1, 1, 39, 29)}, Case{15, 4, 0, RectFromEdges(4, 4, 36, 26)},
                          Case{15, 2, 2, RectFromEdges(2, 2, 38, 28)}, Case{0, 5, 0, RectFromEdges(0, 0, 40, 30)},
                          Case{15, 0, 0, RectFromEdges(0, 0, 40, 30)}}) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " width " << c.penWidth << " style " << c.penStyle);
        ProbeBox &b = box(40, 30);
        b.SetFrame(c.frame);
        b.SetPenWidth(c.penWidth);
        b.SetPenStyle(c.penStyle);
        const QImage image = draw(b);
        EXPECT_EQ(b.foreground, c.foreground);
        // Broken lines leave gaps in the band, so only their foreground is compared.
        if (c.penStyle != 0)
            continue;
        // Solid frames ink exactly the band between the object's edge and
        // the foreground.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(image.pixel(x, y) == qRgb(0, 0, 0), !c.foreground.contains(x, y)) << x << "," << y;
    }
}

TEST_F(FrameTest, AFullFrameIsNeverWiderThanHalfTheObject)
{
    ProbeBox &b = box(100, 20);
    b.SetFrame(15);
    // More than half of the shorter side, 20 / 2 = 10, which is where the pen is capped.
    b.SetPenWidth(15);
    const QImage image = draw(b);
    // Drawn with a pen of 10: the whole height is frame, nothing left inside.
    EXPECT_EQ(b.foreground, RectFromEdges(10, 10, 90, 10));
    EXPECT_EQ(inked(image).size(), 100 * 20);

}

TEST_F(FrameTest, BackgroundAndHighlightFillTheObject)
{
    ProbeBox &b = box(20, 10);
    b.SetBackgroundColor(QStringLiteral("#FF0000"));
    EXPECT_EQ(draw(b).pixel(10, 5), qRgb(255, 0, 0));
    // An unusable colour still paints, in white; no colour paints nothing.
    b.SetBackgroundColor(QStringLiteral("=x"));
    EXPECT_EQ(draw(b).pixel(10, 5), qRgb(255, 255, 255));

    // The highlight look replaces the background while formatting.
    b.SetBackgroundColor(QStringLiteral("#FF0000"));
    b.SetHighlightCondition(QStringLiteral("hot"));
    b.SetHighlightBackgroundColor(QStringLiteral("#0000FF"));
    expressions.values[QStringLiteral("hot")] = QStringLiteral("1");
    // Lives to the end of the test, so both drawings below run while formatting; in the design
    // state the object keeps its plain red even then.
    TReportFormattingScope formatting;
    EXPECT_EQ(draw(b).pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(draw(b, osDesign).pixel(10, 5), qRgb(255, 0, 0));
}

TEST_F(FrameTest, OldTemplatesFallBackToTheirPalette)
{
    ProbeBox &b = box(20, 10);
    // Index 4 is again one above its palette entry, 3. It counts only under the older engine
    // version set below, and only because no background colour is given.
    b.SetBrushColor(4);
    b.SetPenColor(5);
    b.SetBackgroundColor(QString());
    b.SetLineColor(QString()); // stored as black
    b.SetFrame(15);
    EXPECT_EQ(draw(b).pixel(10, 5), qRgb(255, 255, 255));
    report.ReportOptions()->SetEngineVersion(QStringLiteral("2.9.0.0"));
    const QImage image = draw(b);
    EXPECT_EQ(QColor(image.pixel(10, 5)), ColorToQColor(LegacyColorIndexToColor(3)));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black)); // a line colour was set
}

TEST_F(FrameTest, DesignMarksAndBandOutlines)
{
    ProbeBox &b = box(20, 12);
    const QImage image = draw(b, osDesign);
    // The corner polylines of the design marks, end points left out.
    QSet<QPoint> expected;
    const auto polyline = [&](std::initializer_list<QPoint> points) {
        std::vector<QPoint> p(points);
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            // The sign of the difference on each axis gives a step of one pixel, which meets the
            // end point only on horizontal, vertical or 45 degree lines. A start point is taken
            // and an end point is not: (0,3), (0,0), (4,0) gives seven pixels without (4,0).
            const QPoint step((p[i + 1].x() > p[i].x()) - (p[i + 1].x() < p[i].x()),
                              (p[i + 1].y() > p[i].y()) - (p[i + 1].y() < p[i].y()));
            for (QPoint q = p[i]; q != p[i + 1]; q += step)
                expected.insert(q);
        }
    };
    polyline({{0, 3}, {0, 0}, {4, 0}});
    polyline({{16, 0}, {19, 0}, {19, 4}});
    polyline({{19, 8}, {19, 11}, {15, 11}});
    polyline({{3, 11}, {0, 11}, {0, 7}});
    const QList<QPoint> ink = inked(image);
    EXPECT_EQ(QSet<QPoint>(ink.begin(), ink.end()), expected);

    TWZBand &data = *report.Bands[4];
    data.SetWidthPix(200);
    data.SetHeightPix(40);
    // The switch is global, so its value is put back after the two drawings.
    const bool labels = ShowBandLabels;
    ShowBandLabels = false;
    const QImage plain = draw(data, osDesign);
    ShowBandLabels = true;
    const QImage labelled = draw(data, osDesign);
    ShowBandLabels = labels;
    // A dotted grey outline on all four edges, nothing inside.
    int outline = 0;
    for (const QPoint &p : inked(plain)) {
        EXPECT_TRUE(p.x() == 0 || p.y() == 0 || p.x() == 199 || p.y() == 39) << p.x() << "," << p.y();
        EXPECT_EQ(QColor(plain.pixel(p)), QColor(128, 128, 128));
        ++outline;
    }
    // The lower limit is 480 / 3 = 160 pixels, which leaves room for the gaps of a dotted line
    // without prescribing its pattern.
    EXPECT_GT(outline, 2 * (200 + 40) / 3);
    EXPECT_LT(outline, 2 * (200 + 40));
    // The caption: grey text at the bottom left, above the bottom line.
    const QRect caption = inkBounds(labelled.copy(1, 1, 198, 38)).translated(1, 1);
    EXPECT_GE(caption.left(), 2);
    EXPECT_LT(caption.right(), 60);
    EXPECT_GT(caption.top(), 20);
    EXPECT_LE(caption.bottom(), 38);
}

TEST_F(FrameTest, BitmapsOfTheWholeObjectOrItsForeground)
{
    ProbeBox &b = box(40, 30);
    b.SetFrame(5);
    b.SetPenWidth(2);
    b.SetBackgroundColor(QStringLiteral("#00FF00"));
    QImage bitmap;
    b.GetBitmap(false, &bitmap);
    // Without background the bitmap is just the foreground, 40 - 2 by 30 - 2, moved to the origin.
    EXPECT_EQ(bitmap.size(), QSize(38, 28));
    // GetBitmap leaves the object in the state it drew with, so a caller that needs another state
    // has to set it again.
    EXPECT_EQ(b.ObjectState(), osLiteDrawing);
    EXPECT_EQ(b.foreground, QRect(0, 0, 38, 28));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(255, 255, 255)); // no background without it

    b.GetBitmap(true, &bitmap);
    EXPECT_EQ(bitmap.size(), QSize(40, 30));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(20, 20), qRgb(0, 255, 0));
    EXPECT_EQ(b.foreground, RectFromEdges(2, 2, 40, 30));
    b.GetBitmap(true, nullptr); // nothing to draw into
}

} // namespace
