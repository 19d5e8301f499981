/*
 * Checks the label objects of the report engine: plain labels, expressions, dataset texts and file
 * texts. Each test configures objects on a band or on the report itself, then looks at one of the
 * results they give: the value text, the measured or aligned bounds, the drawn pixels, or the
 * stream record written and read back. The report, the table of expression results, the stream and
 * the drawing helpers are shared through the fixture, so a setting made on the report stays in
 * force for the rest of that test. Several checks therefore depend on the order of the calls
 * before them.
 */
#include "DataTestSupport.h"
#include "DrawingTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/os/Environment.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzLabel.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Adds a label factory and a private directory to the drawing fixture. `dir` is only a reference
// into `home`, so it is declared after it and is valid just as long as the fixture lives.
class LabelTest : public DrawingTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base fixture is prepared only
        // through this explicit call.
        DrawingTest::SetUp();
        pinFontSubstitutes();
    }
    // Every call creates another label on band 4 and never deletes it here, so labels from earlier
    // calls in a test are still on the band. The font name is fixed because measured sizes and
    // pixels depend on it.
    TWZLabel &label(const QString &text, int w = 120, int h = 20)
    {
        auto *l = new TWZLabel(report.Bands[4]);
        l->SetText(text);
        l->SetFontName(QStringLiteral("Arial"));
        l->SetWidthPix(w);
        l->SetHeightPix(h);
        return *l;
    }
    PrivateHome home;
    QTemporaryDir &dir = home.dir;
};

TEST_F(LabelTest, DefaultsStylesAndStreaming)
{
    TWZLabel &l = label(QStringLiteral("x"));
    // The expected name relies on no other label having been named in this report yet.
    EXPECT_EQ(l.Name(), QStringLiteral("Label1"));
    EXPECT_EQ(l.FontSize(), 8);
    EXPECT_EQ(l.TextIndent(), 2);
    EXPECT_EQ(l.ForegroundColor(), QStringLiteral("#000000"));
    EXPECT_EQ(l.HighlightForegroundColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(l.HighlightFontColor(), 9);

    // The style code is a sum of bits: bold 1, italic 2, underline 4, strikeout 8. So 12 is
    // underline plus strikeout, and switching bold on gives 13.
    l.SetFontStyle(12);
    EXPECT_TRUE(l.FontUnderline());
    EXPECT_TRUE(l.FontStrikeOut());
    EXPECT_FALSE(l.FontBold());
    EXPECT_FALSE(l.FontItalic());
    l.SetFontBold(true);
    EXPECT_EQ(l.FontStyle(), 13);
    // The numeric colour is converted at once to its HTML text, which is what ForegroundColor
    // returns and the stream carries.
    l.SetFontColor(3);
    EXPECT_EQ(l.ForegroundColor(), ColorToHtml(LegacyColorIndexToColor(3)));

    // This engine writes the four flags and the colour texts, not the codes.
    const QString text = WriteComponentText(&l);
    EXPECT_TRUE(text.contains(QStringLiteral("FontBold = True"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FontStyle"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FontColor"))) << text.toStdString();
    TWZLabel copy(report.Bands[5]);
    ReadComponentText(text, &copy);
    EXPECT_EQ(copy.FontStyle(), 13);
    EXPECT_EQ(copy.ForegroundColor(), l.ForegroundColor());
    // An old template's style code still loads.
    TWZLabel old(report.Bands[6]);
    // Code 3 is 1 + 2, so loading it must set both the bold and the italic flag.
    ReadComponentText(QStringLiteral("object Old1: TWZLabel\n  FontStyle = 3\nend\n"), &old);
    EXPECT_TRUE(old.FontBold() && old.FontItalic());
}

TEST_F(LabelTest, ValuesOfLabelsDataTextsAndExpressions)
{
    TWZLabel &l = label(QStringLiteral("0"));
    l.SetHideZeros(true);
    EXPECT_EQ(l.GetValue(), QString());
    // For a plain label only the text "0" was blanked above; "0.0" is kept although HideZeros is
    // still on. Dataset texts differ, as the SQLite test shows.
    l.SetText(QStringLiteral("0.0"));
    EXPECT_EQ(l.GetValue(), QStringLiteral("0.0"));
    l.SetText(QStringLiteral("a  "));
    l.SetAutoSize(true);
    // The two trailing spaces go with AutoSize and the report's trimming option both on.
    report.ReportOptions()->SetTrimTrailingSpaces(true);
    EXPECT_EQ(l.GetValue(), QStringLiteral("a"));

    // Expressions: one token keeps the value; more get the mask.
    const TDateTime day = EncodeDate(2026, 3, 5);
    const QString dayText = FormatDateTime(QStringLiteral("ddddd"), day);
    expressions.values[QStringLiteral("date")] = dayText;
    expressions.values[QStringLiteral("date + 1")] = FormatDateTime(QStringLiteral("ddddd"), day + 1);
    expressions.values[QStringLiteral("2 + 0.5")] = FloatToStr(2.5);
    expressions.values[QStringLiteral("1 - 1")] = QStringLiteral("0");
    TWZExpression e(report.Bands[4]);
    e.SetMask(QStringLiteral("yyyy-mm-dd"));
    e.SetText(QStringLiteral("date"));
    EXPECT_EQ(e.GetValue(), dayText);
    e.SetText(QStringLiteral("date + 1"));
    EXPECT_EQ(e.GetValue(), QStringLiteral("2026-03-06"));
    // The locale in braces selects the language of the month name and is not part of the output: 6
    // March 2026 comes out with the Ukrainian month.
    e.SetMask(QStringLiteral("{uk-UA}d mmmm yyyy"));
    EXPECT_EQ(e.GetValue(), QString::fromUtf8("6 березня 2026"));
    e.SetText(QStringLiteral("2 + 0.5"));
    e.SetMask(QStringLiteral("0.000"));
    EXPECT_EQ(e.GetValue(), FormatFloat(QStringLiteral("0.000"), 2.5));
    e.SetText(QStringLiteral("1 - 1"));
    // The mask "0.000" is still set, yet the result is empty and not "0.000": hiding zeros wins
    // over the mask.
    e.SetHideZeros(true);
    EXPECT_EQ(e.GetValue(), QString());
}

TEST_F(LabelTest, DataTextsOverASQLiteTable)
{
    SqliteFixture db(dir.filePath("values.sqlite"));
    db.exec("create table t(id integer, amount real, name text)");
    // The amounts cover whole numbers, a zero and fractions that do or do not have an exact binary
    // form. The name '0.0' in row 3 is there for HideZeros.
    db.exec("insert into t values (1, 2, 'a'), (2, 2.5, 'b'), (3, 0, '0.0'), (4, 717.0, 'c'), (5, 4379.1, 'd'), "
            "(6, 4379.125, 'e')");
    openSQLiteReportData(report, db.path(), QStringLiteral("select id, amount, name from t order by id"));
    TwzReportDataOptions &data = *report.DataOptions();
    // Stops the test early if the real column is not seen as a float, since the number checks
    // below would then prove nothing.
    ASSERT_EQ(data.DatasetFieldDataType(QStringLiteral("amount")), ftFloat);

    TWZDBText amount(report.Bands[4]);
    amount.SetText(QStringLiteral("amount"));
    TWZDBText masked(report.Bands[4]);
    masked.SetText(QStringLiteral("amount"));
    masked.SetMask(QStringLiteral("0.000"));
    TWZDBText name(report.Bands[4]);
    name.SetText(QStringLiteral("name"));
    name.SetHideZeros(true);
    name.SetMask(QStringLiteral("0.00")); // text fields keep their value
    TWZDBText missing(report.Bands[4]);
    missing.SetText(QStringLiteral("nosuchfield"));
    QStringList seen;
    data.DatasetFirst();
    // GetValue reads the current row, so the objects are set up once and only the dataset moves.
    // The count of 6 must match the rows inserted above.
    for (int row = 0; row < 6; ++row, data.DatasetNext())
        seen << amount.GetValue() + "|" + masked.GetValue() + "|" + name.GetValue();
    // Without a mask every real shows as the shortest text that reads back
    // as its value: 717 and 4379.1 alike, no digit cut or added.
    const QChar point = DefaultFormatSettings().DecimalSeparator;
    // Row 3 shows the options side by side: the amount, without HideZeros, gives "0" and "0.000",
    // while the name '0.0' with HideZeros gives an empty text. The decimal point is replaced
    // because unmasked numbers follow the current format settings.
    EXPECT_EQ(seen, (QStringList{"2|" + FormatFloat("0.000", 2) + "|a",
                                 QString("2.5").replace('.', point) + "|" + FormatFloat("0.000", 2.5) + "|b",
                                 "0|" + FormatFloat("0.000", 0) + "|",
                                 "717|" + FormatFloat("0.000", 717) + "|c",
                                 QString("4379.1").replace('.', point) + "|" + FormatFloat("0.000", 4379.1) + "|d",
                                 QString("4379.125").replace('.', point) + "|" + FormatFloat("0.000", 4379.125) + "|e"}));
    // A field name that the dataset does not know is shown as it was typed.
    EXPECT_EQ(missing.GetValue(), QStringLiteral("nosuchfield"));
}

TEST_F(LabelTest, FileTextsReadRegularFilesOnly)
{
    QFile utf8(dir.filePath("note.txt"));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write(QString::fromUtf8("Grüße").toUtf8());
    utf8.close();
    QFile marked(dir.filePath("marked.txt"));
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    // A UTF-16 little-endian byte order mark followed by "hi". The lengths are given because the
    // text contains zero bytes, at which QByteArray would otherwise stop.
    marked.write(QByteArray("\xFF\xFE", 2) + QByteArray("h\0i\0", 4));
    marked.close();

    TWZFileText file(report.Bands[4]);
    // The leading space must not keep the file from being found.
    file.SetText(QStringLiteral(" ") + dir.filePath("note.txt"));
    EXPECT_EQ(file.GetValue(), QString::fromUtf8("Grüße"));
    // From here on relative names are looked up in the folder of the template. The template file
    // itself is never created; only its path counts.
    report.SetTemplateFileName(dir.filePath("report.wzr"));
    file.SetText(QStringLiteral("marked.txt"));
    EXPECT_EQ(file.GetValue(), QStringLiteral("hi"));
    expressions.values[QStringLiteral("'note' + '.txt'")] = QStringLiteral("note.txt");
    // A leading equals sign makes the rest an expression, whose result is then used as the file
    // name.
    file.SetText(QStringLiteral("='note' + '.txt'"));
    EXPECT_EQ(file.GetValue(), QString::fromUtf8("Grüße"));
    // The device would deliver bytes without end, so it must be turned down before reading to the
    // end. A missing file and an empty name also give an empty value, not an error.
    for (const char *refused : {"/dev/zero", "gone.txt", ""}) {
        file.SetText(QString::fromLatin1(refused));
        EXPECT_EQ(file.GetValue(), QString()) << refused;
    }
    file.SetText(dir.path());
    EXPECT_EQ(file.GetValue(), QString());
}

TEST_F(LabelTest, AutomaticSizeKeepsTheAnchorOfTheAlignment)
{
    struct Case {
        int align;
        int anchor; // left, right or centre that stays
    };
    // The label starts at 100 and is 60 wide. Left alignment (0) must keep the left edge at 100,
    // right (1) the right edge at 160, and centre (2) the middle at 130.
    for (const Case &c : {Case{0, 100}, Case{1, 100 + 60}, Case{2, 100 + 30}}) {
        SCOPED_TRACE(c.align);
        TWZLabel &l = label(QStringLiteral("A rather longer text than fits"), 60, 20);
        l.SetLeftPix(100);
        l.SetAlign(c.align);
        l.SetAutoSize(true);
        QImage image = whiteImage(10, 10);
        TCanvas canvas(&image);
        // With true as the last argument the new bounds are also stored in the label, as the width
        // check below confirms. The tiny image only supplies a canvas to measure with; its size
        // does not limit the result.
        const QRect r = l.AdjustBounds(canvas, l.Text(), true);
        EXPECT_GT(r.width(), 60);
        EXPECT_EQ(l.WidthPix(), r.width());
        const int anchor = c.align == 0 ? l.LeftPix() : c.align == 1 ? l.LeftPix() + l.WidthPix()
                                                                     : l.LeftPix() + l.WidthPix() / 2;
        // One pixel of tolerance covers the integer halving of the width for centred text.
        EXPECT_NEAR(anchor, c.anchor, 1);
    }

    // Stretching follows the measured lines but never shrinks the label.
    TWZLabel &wrapped = label(QStringLiteral("one two three four five six seven eight nine ten"), 60, 40);
    wrapped.SetAutoStretch(true);
    QImage image = whiteImage(10, 10);
    TCanvas canvas(&image);
    const QRect one = wrapped.AdjustBounds(canvas, QStringLiteral("x"), false);
    EXPECT_EQ(one.height(), 40);
    // Without word wrap the long text remains a single line, so the height stays 40. Only after
    // wrapping does it need more than three lines.
    const QRect flat = wrapped.AdjustBounds(canvas, wrapped.Text(), false);
    wrapped.SetWordWrap(true);
    const QRect tall = wrapped.AdjustBounds(canvas, wrapped.Text(), true);
    EXPECT_EQ(flat.height(), 40);
    EXPECT_GT(tall.height(), 3 * canvas.TextHeight(QStringLiteral("I")));
    EXPECT_EQ(wrapped.HeightPix(), tall.height());
}

TEST_F(LabelTest, AlignToParentPlacesByAlignmentWithinTheMargins)
{
    const TwzReportPageOptions &page = *report.PageOptions();
    TWZLabel &l = label(QStringLiteral("x"), 80, 20);
    l.SetAlign(1);
    l.SetAlignToParent(true);
    // Positions on a band count from the left margin, so both margins are taken off the page
    // width.
    const int inner = page.WidthPix - page.LeftMarginPix() - page.RightMarginPix();
    EXPECT_EQ(l.LeftPix(), inner - 80);
    // A change of width or alignment places the label again without a further call: the right edge
    // stays at `inner`, and centring then gives half of `inner` less half of 50.
    l.SetWidthPix(50);
    EXPECT_EQ(l.LeftPix(), inner - 50);
    l.SetAlign(2);
    EXPECT_EQ(l.LeftPix(), inner / 2 - 25);
    // On the page itself the whole width counts; Sizing re-places.
    TWZLabel onPage(&report);
    onPage.SetWidthPix(100);
    onPage.SetAlign(1);
    onPage.SetAlignToParent(true);
    EXPECT_EQ(onPage.LeftPix(), page.WidthPix - 100);
    // A new page width of 600 less the label's 100 leaves 500 for the left edge.
    report.Sizing(600, 800);
    EXPECT_EQ(onPage.LeftPix(), 500);
}

TEST_F(LabelTest, TextsDrawInsideTheirBoxAtEveryAngle)
{
    const QRect box(0, 0, 80, 80);
    const auto drawn = [&](int angle, int align) {
        TWZLabel &l = label(QStringLiteral("Turned"), 80, 80);
        l.SetFontSize(12);
        l.SetTextAngle(angle);
        l.SetAlign(align);
        return draw(l);
    };
    // The angles include quarter turns and slanted ones from different quadrants, because the
    // corner from which turned text must start differs between them.
    for (int angle : {0, 30, 90, 135, 200, 270, 300}) {
        for (int align : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " align " << align);
            const QImage image = drawn(angle, align);
            const QRect ink = inkBounds(image);
            EXPECT_FALSE(ink.isEmpty());
            // Kept away from the clip: the placement, not the clipping, holds it inside.
            EXPECT_TRUE(box.adjusted(1, 1, -1, -1).contains(ink)) << ink.x() << "," << ink.y() << " "
                                                                  << ink.width() << "x" << ink.height();
        }
    }
    // Angles are equal modulo 360, so a full turn must match no turn and -90 must match 270, pixel
    // for pixel.
    EXPECT_EQ(drawn(360, 0), drawn(0, 0));
    EXPECT_EQ(drawn(-90, 1), drawn(270, 1));
    // Turned a quarter, the text runs up: taller than wide.
    const QRect up = inkBounds(drawn(90, 0));
    EXPECT_GT(up.height(), up.width());
}

TEST_F(LabelTest, VerticalAlignmentOfWrappedText)
{
    QList<int> tops;
    // The codes are not in visual order: 0 is top, 2 is middle and 1 is bottom. Listed this way,
    // the first inked row must move down from each case to the next.
    for (int vertAlign : {0, 2, 1}) {
        TWZLabel &l = label(QStringLiteral("one two three"), 60, 100);
        l.SetWordWrap(true);
        l.SetVertAlign(vertAlign);
        tops << inkBounds(draw(l)).top();
    }
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    EXPECT_GT(tops[2], 60);
}

TEST_F(LabelTest, RecordsRoundTripAndWaitForTheSecondPass)
{
    TWZLabel &l = label(QStringLiteral("Total"), 100, 30);
    l.SetFontSize(11);
    l.SetFontStyle(3);
    l.SetTextAngle(-90);
    l.SetTextIndent(4);
    l.SetAlign(2);
    l.SetVertAlign(1);
    l.SetWordWrap(true);
    l.SetForegroundColor(QStringLiteral("#123456"));
    const qint64 at = write(l, 101, l.ClientRect());
    l.SetText(QString());
    const qint64 empty = write(l, 101, l.ClientRect());
    const qint64 end = stream.size();
    // The fixed part and the empty text add up to 53 bytes. A change in the record layout shows up
    // here.
    EXPECT_EQ(end - empty, 4 + 1 + 4 * 8 + 4 + 4 + 4 + 4); // kind, visible, printable fields, empty text

    auto back = read<TWZLabel>(at);
    EXPECT_EQ(back->Text(), QStringLiteral("Total"));
    EXPECT_EQ(back->FontSize(), 11);
    EXPECT_EQ(back->FontStyle(), 3);
    EXPECT_EQ(back->TextAngle(), 270);
    EXPECT_EQ(back->TextIndent(), 4);
    EXPECT_EQ(back->Align(), 2);
    EXPECT_EQ(back->VertAlign(), 1);
    EXPECT_TRUE(back->WordWrap());
    EXPECT_EQ(back->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(back->ForegroundColor(), QStringLiteral("#123456"));
    EXPECT_EQ(back->ClientRect(), l.ClientRect());
    EXPECT_EQ(read<TWZLabel>(empty)->Text(), QString());
    // Reading the last record must end exactly where writing ended; otherwise a record that
    // follows would be read from the wrong position.
    EXPECT_EQ(stream.pos(), end);

    // First pass of two: the text waits behind its mark, with an anchor.
    l.SetText(QStringLiteral("12"));
    l.SetTextAngle(0);
    report.SetDoublePass(true);
    // The label is listed and double pass switched on before writing, so that this record gets the
    // mark and the anchor.
    report.DoublePassComponents().append(&l);
    const qint64 waiting = write(l, 101, l.ClientRect());
    ASSERT_EQ(report.DoublePassAnchors().size(), 1);
    EXPECT_EQ(report.DoublePassAnchors()[0].Component, &l);
    // The anchor points at the text field, 49 bytes into the record: the 53 bytes of an empty
    // record less its last 4.
    EXPECT_EQ(report.DoublePassAnchors()[0].StreamPos, waiting + 4 + 1 + 4 * 8 + 4 + 4 + 4);
    EXPECT_EQ(read<TWZLabel>(waiting)->Text(), QStringLiteral("NEED_CALC:12"));
    QImage shown = whiteImage(100, 30);
    {
        // Drawn while still waiting, the record shows "..." and not the marked text. The block
        // ends the canvas before the image is compared.
        TCanvas canvas(&shown);
        read<TWZLabel>(waiting, osDrawing, &canvas);
    }
    l.SetText(QStringLiteral("..."));
    // Double pass is off again before the comparison image is drawn from the label's plain "..."
    // text.
    report.SetDoublePass(false);
    EXPECT_EQ(shown, draw(l));
}

} // namespace

namespace {

TEST_F(LabelTest, IsOnPaperCountsTextThatGrowsOntoThePage)
{
    // A4 at 96 dpi with margins of 53 pixels: on a band the paper runs from
    // 0 to 688 across.
    struct Case {
        const char *what;
        bool onBand;
        // Counted from the band or from the page, depending on `onBand`.
        QRect rect;
        bool clearMargins = true;
        bool visible = true;
        const char *onPrint = "";
        bool wordWrapAndStretch = false;
        int autoSizeAlign = -1; // -1: no AutoSize
        bool expected = false;
    };
    // At 700 a label lies beyond 688. Growing with left alignment only leads further away, but
    // with right alignment the edge at 750 stays and the text can reach back onto the paper. A
    // page-level label of 40 by 40 at the corner lies wholly inside the 53 pixel margin, so it
    // counts only when margins are not cleared.
    const Case cases[] = {
        {"inside", true, QRect(10, 10, 50, 20), true, true, "", false, -1, true},
        {"no width", true, QRect(10, 10, 0, 20), true, true, "", false, -1, false},
        {"hidden", true, QRect(10, 10, 50, 20), true, false, "", false, -1, false},
        {"right of the paper", true, QRect(700, 10, 50, 20), true, true, "", false, -1, false},
        {"moved by its script", true, QRect(700, 10, 50, 20), true, true, "WIDTH := 10", false, -1, true},
        {"wider than the paper", true, QRect(-20, 10, 800, 20), true, true, "", false, -1, false},
        {"wider, wrapped and stretching", true, QRect(-20, 10, 800, 20), true, true, "", true, -1, true},
        {"growing left to right from outside", true, QRect(700, 10, 50, 20), true, true, "", false, 0, false},
        {"right-aligned, growing back in", true, QRect(700, 10, 50, 20), true, true, "", false, 1, true},
        {"page level in the margin", false, QRect(0, 0, 40, 40), true, true, "", false, -1, false},
        {"page level, margins not cleared", false, QRect(0, 0, 40, 40), false, true, "", false, -1, true},
    };
    for (const Case &c : cases) {
        auto *l = c.onBand ? new TWZLabel(report.Bands[4]) : new TWZLabel(&report);
        l->SetLeftPix(c.rect.x());
        l->SetTopPix(c.rect.y());
        l->SetWidthPix(c.rect.width());
        l->SetHeightPix(c.rect.height());
        l->SetVisible(c.visible);
        l->SetOnPrint(QString::fromLatin1(c.onPrint));
        l->SetWordWrap(c.wordWrapAndStretch);
        l->SetAutoStretch(c.wordWrapAndStretch);
        if (c.autoSizeAlign >= 0) {
            l->SetAutoSize(true);
            l->SetAlign(c.autoSizeAlign);
        }
        // Set for every case because the report is shared; otherwise a case would inherit the
        // value of the one before.
        report.PageOptions()->SetClearMargins(c.clearMargins);
        EXPECT_EQ(l->IsOnPaper(), c.expected) << c.what;
    }
}

} // namespace

TEST_F(LabelTest, NewObjectsTakeTheFirstNameNoOtherPartOfTheReportUses)
{
    // Names are told apart without regard to case, across the report's
    // page-level objects, its bands and their objects.
    TWZLabel &first = label(QStringLiteral("a"));
    // Renaming frees "Label1" for the next object and, despite the capitals, blocks "Label2".
    // After the renames below, the band holds 1, this label 2 and the page-level one 3, so the
    // next new labels get 4 and 5.
    first.SetName(QStringLiteral("LABEL2"));
    auto *onPage = new TWZLabel(&report);
    EXPECT_EQ(onPage->Name(), QStringLiteral("Label1"));
    onPage->SetName(QStringLiteral("label3"));
    report.Bands[0]->SetName(QStringLiteral("Label1"));
    EXPECT_EQ(label(QStringLiteral("b")).Name(), QStringLiteral("Label4"));
    EXPECT_EQ(label(QStringLiteral("c")).Name(), QStringLiteral("Label5"));
}
