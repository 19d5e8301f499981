/*
 * Checks how a printable object keeps its geometry, frame, colours, name and place in the report,
 * and how its print script and highlight condition change what gets printed. Boxes are put on
 * numbered bands or on the report itself, and the owner decides where they live and which report
 * names and records them. Setters store directly until `LoadBuilder` switches undo on; after that
 * they go through recorded commands. Script tests come in two kinds: some replace the evaluator
 * with a table of prepared answers that logs what it was asked, others use the report's own
 * evaluation, where variable values must stay plain data. The last tests feed in numbers too large
 * for pixels through setters, template text, binary streams and scripts.
 */
#include "ReportTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class PrintableTest : public ReportTest {
protected:
    TWZReport report;
    // The constructor argument becomes the owner, so tests keep a bare pointer and never delete
    // the box themselves. Each call makes another box, which also uses up the next free name.
    TWZTestBox *onBand(int band) { return new TWZTestBox(report.Bands[band]); }
};

TEST_F(PrintableTest, MillimetresAndPixelsRoundTripAt96Dpi)
{
    TWZTestBox *box = onBand(4);
    struct Case {
        float mm;
        int pix;
    };
    // 96 / 25.4 pixels per millimetre; 1.5 mm is 5.67 px and rounds up.
    for (const Case &c : {Case{10, 38}, Case{25.4f, 96}, Case{1.5f, 6}, Case{0, 0}, Case{210, 794}}) {
        // Traced for 10 mm: 10 * 96 / 25.4 = 37.8, stored as 38 px. For 210 mm the result is
        // 793.7, hence 794.
        box->SetWidthMM(c.mm);
        EXPECT_EQ(box->WidthPix(), c.pix) << c.mm;
        box->SetLeftMM(c.mm);
        EXPECT_EQ(box->LeftPix(), c.pix) << c.mm;
    }
    // Pixels give millimetres that give the same pixels back.
    for (int pix : {1, 37, 100, 793}) {
        box->SetHeightPix(pix);
        const float mm = box->HeightMM();
        // Clearing the height first proves that the final pixel value comes from the millimetre
        // setter and isn't left over from `SetHeightPix(pix)`.
        box->SetHeightPix(0);
        box->SetHeightMM(mm);
        EXPECT_EQ(box->HeightPix(), pix);
    }
}

TEST_F(PrintableTest, NegativeSizesAreStoredAsZero)
{
    TWZTestBox *box = onBand(4);
    box->SetWidthMM(12);
    // A positive width is stored beforehand, so reading 0 shows that the negative value replaced
    // it with zero and wasn't merely ignored.
    box->SetWidthMM(-3);
    EXPECT_EQ(box->WidthMM(), 0.f);
    EXPECT_EQ(box->WidthPix(), 0);
    box->SetHeightPix(20);
    box->SetHeightPix(-5);
    EXPECT_EQ(box->HeightPix(), 0);
    EXPECT_EQ(box->HeightMM(), 0.f);
    // A position may be negative.
    box->SetLeftPix(-7);
    EXPECT_EQ(box->LeftPix(), -7);
}

TEST_F(PrintableTest, FrameBitsAndBorderFlagsStayInStep)
{
    TWZTestBox *box = onBand(4);
    struct Case {
        quint16 frame;
        bool left, right, top, bottom;
    };
    // The bits are left 1, right 2, top 4 and bottom 8, so 5 is left plus top and 10 is right plus
    // bottom.
    for (const Case &c : {Case{5, true, false, true, false}, Case{10, false, true, false, true},
                          Case{15, true, true, true, true}, Case{0, false, false, false, false}}) {
        box->SetFrame(c.frame);
        EXPECT_EQ(box->LeftBorderVisible(), c.left) << c.frame;
        EXPECT_EQ(box->RightBorderVisible(), c.right) << c.frame;
        EXPECT_EQ(box->TopBorderVisible(), c.top) << c.frame;
        EXPECT_EQ(box->BottomBorderVisible(), c.bottom) << c.frame;
    }
    // The opposite direction: a flag changes only its own bit. Starting at 5, right adds 2 and
    // gives 7; dropping left takes away 1 and leaves 6.
    box->SetFrame(5);
    box->SetRightBorderVisible(true);
    EXPECT_EQ(box->Frame(), 7);
    box->SetLeftBorderVisible(false);
    EXPECT_EQ(box->Frame(), 6);
}

TEST_F(PrintableTest, LegacyColourIndexesSetTheColourTexts)
{
    TWZTestBox *box = onBand(4);
    box->SetBrushColor(1);
    EXPECT_EQ(box->BackgroundColor(), "#000000");
    box->SetBrushColor(16);
    EXPECT_EQ(box->BackgroundColor(), "#FFFFFF");
    // Index 0 means "no colour" for the two backgrounds, which become empty, while a line always
    // needs a colour and falls back to black.
    box->SetBrushColor(0);
    EXPECT_EQ(box->BackgroundColor(), "");
    box->SetPenColor(9);
    EXPECT_EQ(box->LineColor(), "#FF0000");
    box->SetPenColor(0);
    EXPECT_EQ(box->LineColor(), "#000000");
    box->SetHighlightBrushColor(12);
    EXPECT_EQ(box->HighlightBackgroundColor(), "#FFFF00");
    box->SetHighlightBrushColor(0);
    EXPECT_EQ(box->HighlightBackgroundColor(), "");
}

TEST_F(PrintableTest, ColourTextsAreNormalised)
{
    TWZTestBox *box = onBand(4);
    // Green is set first so that the black read afterwards must come from the empty text and not
    // from the default.
    box->SetLineColor("#00FF00");
    box->SetLineColor("");
    EXPECT_EQ(box->LineColor(), "#000000");
    // Hex digits with blanks and no leading # are accepted as a colour. The comparison lowers the
    // case, so the letter case of the stored text is left open.
    box->SetBackgroundColor("ff 00 00");
    EXPECT_EQ(box->BackgroundColor().toLower(), "#ff0000");
    // A text that starts with = is an expression and must be stored character for character,
    // without any colour clean-up.
    box->SetBackgroundColor("=iif(a > 1, '#FF0000', '')");
    EXPECT_EQ(box->BackgroundColor(), "=iif(a > 1, '#FF0000', '')");
    box->SetHighlightBackgroundColor("");
    EXPECT_EQ(box->HighlightBackgroundColor(), "");
}

TEST_F(PrintableTest, NewObjectsTakeTheFirstFreeNameOfTheReport)
{
    TWZTestBox *first = onBand(4);
    // Owned by the report and not by a band, yet it gets number 2: names are unique across the
    // whole report, not per owner.
    TWZTestBox *second = new TWZTestBox(&report);
    EXPECT_EQ(first->Name(), "TestBox1");
    EXPECT_EQ(second->Name(), "TestBox2");
    // Deleting frees the name TestBox1 for reuse. The next box takes that gap, and the one after
    // it skips TestBox2, which is still in use, and becomes TestBox3.
    report.DeleteObject(first, report.Bands[4]);
    EXPECT_EQ(report.Bands[4]->ComponentCount(), 0);
    EXPECT_EQ(onBand(8)->Name(), "TestBox1");
    EXPECT_EQ(onBand(2)->Name(), "TestBox3");
}

TEST_F(PrintableTest, ObjectsWithoutOwnerGoWhereTheLoadingContextSays)
{
    {
        // The loading context holds only while this scope object lives, so the braces matter. Band
        // index 4 makes that band the owner of a box constructed without one.
        TReportLoadingScope loading(&report, 4);
        auto *box = new TWZTestBox();
        EXPECT_EQ(box->Owner(), report.Bands[4]);
        EXPECT_EQ(box->OwnReport(), &report);
    }
    {
        // Index -1 names no band, so the report itself becomes the owner.
        TReportLoadingScope loading(&report, -1);
        auto *box = new TWZTestBox();
        EXPECT_EQ(box->Owner(), &report);
    }
    // With both scopes ended there is no context and no owner, so the test has to free this box
    // itself.
    std::unique_ptr<TWZTestBox> loose(new TWZTestBox());
    EXPECT_EQ(loose->Owner(), nullptr);
    EXPECT_EQ(loose->OwnReport(), nullptr);
}

TEST_F(PrintableTest, HyperLinkTypeOutsideItsRangeAndOnBandsIsZero)
{
    TWZTestBox *box = onBand(4);
    // The largest accepted value. Setting 2 first shows that 3 resets the type to 0 instead of
    // leaving the previous one in place.
    box->SetHyperLinkType(2);
    EXPECT_EQ(box->HyperLinkType(), 2);
    box->SetHyperLinkType(3);
    EXPECT_EQ(box->HyperLinkType(), 0);
    box->SetHyperLinkType(-1);
    EXPECT_EQ(box->HyperLinkType(), 0);
    // 1 is valid for a box, so the 0 read back comes from the object being a band.
    report.Bands[4]->SetHyperLinkType(1);
    EXPECT_EQ(report.Bands[4]->HyperLinkType(), 0);
}

TEST_F(PrintableTest, AlignToParentKeepsTheObjectAtTheLeftEdge)
{
    TWZTestBox *box = onBand(4);
    box->SetLeftPix(30);
    box->SetWidthPix(50);
    // Switching alignment on moves the box from 30 to 0 at once, in pixels and in millimetres.
    // While it stays on, later attempts to set a left position have no effect.
    box->SetAlignToParent(true);
    EXPECT_EQ(box->LeftPix(), 0);
    EXPECT_EQ(box->LeftMM(), 0.f);
    box->SetLeftMM(10);
    EXPECT_EQ(box->LeftPix(), 0);
    box->SetAlignToParent(false);
    box->SetLeftPix(12);
    EXPECT_EQ(box->LeftPix(), 12);
}

TEST_F(PrintableTest, AssignCopiesEverythingButTheName)
{
    TWZTestBox *source = onBand(4);
    source->SetLeftPix(11);
    source->SetTopPix(12);
    source->SetWidthPix(130);
    source->SetHeightPix(14);
    // 9 is left (1) plus bottom (8), which is why those two border flags are among the properties
    // compared below.
    source->SetFrame(9);
    source->SetPenWidth(3);
    source->SetOnPrint("LEFT := 1");
    source->SetHyperLink("http://example.org");
    source->SetHyperLinkType(1);
    source->SetBackgroundColor("#102030");
    source->SetVisible(false);
    source->SetCaption("caption");
    TWZTestBox *target = onBand(2);
    // The target is on another band and already has its own name, so the copy must leave that name
    // alone.
    target->Assign(source);
    EXPECT_EQ(target->Name(), "TestBox2");
    // Values are read by property name, so one loop covers numbers, texts and flags. `LineColor`
    // was never set on the source and checks that an untouched value agrees too.
    for (const char *name : {"LeftMM", "TopMM", "WidthMM", "HeightMM", "Frame", "LeftBorderVisible",
                             "BottomBorderVisible", "PenWidth", "OnPrint", "HyperLink", "HyperLinkType",
                             "BackgroundColor", "LineColor", "Visible", "Caption"})
        EXPECT_EQ(GetPropValue(target, name), GetPropValue(source, name)) << name;
    EXPECT_EQ(target->ClientRect(), QRect(11, 12, 130, 14));
    // The report options are not a printable object, and assigning from them must throw instead of
    // copying nothing silently.
    EXPECT_THROW(target->Assign(report.ReportOptions()), Exception);
}

TEST_F(PrintableTest, ForegroundRectLeavesRoomForTheFramedSides)
{
    TWZTestBox *box = onBand(4);
    box->SetWidthPix(100);
    box->SetHeightPix(40);
    box->SetPenWidth(2);
    // Only framed sides shrink, each by the pen width: left goes from 0 to 2 and bottom from 40 to
    // 38, while top and right keep 0 and 100. The expected values are edges, not a width and
    // height.
    box->SetFrame(wzFrameLeft | wzFrameBottom);
    EXPECT_EQ(box->GetForegroundRect(), RectFromEdges(2, 0, 100, 38));
    box->SetFrame(15);
    EXPECT_EQ(box->GetForegroundRect(), RectFromEdges(2, 2, 98, 38));
}

TEST_F(PrintableTest, IsOnPaper)
{
    // A4 at 96 dpi: 794 x 1123, margins of 14 mm are 53 pixels.
    struct Case {
        const char *what;
        bool onBand;
        QRect rect;
        bool clearMargins;
        bool visible;
        const char *onPrint;
        bool expected;
    };
    // On the band, 700 + 50 = 750 px would fit a bare 794 px sheet, so the margins have to count
    // for that row to fail. At page level a 40 px box in the corner lies wholly inside the 53 px
    // margin, and passes only when margins are not cleared. 1200 is below the 1123 px page in
    // either mode.
    const Case cases[] = {
        {"inside", true, QRect(10, 10, 50, 20), true, true, "", true},
        {"hidden", true, QRect(10, 10, 50, 20), true, false, "", false},
        {"right of the paper", true, QRect(700, 10, 50, 20), true, true, "", false},
        {"moved by its script", true, QRect(700, 10, 50, 20), true, true, "LEFT := 1", true},
        {"page level in the margin", false, QRect(0, 0, 40, 40), true, true, "", false},
        {"page level, margins not cleared", false, QRect(0, 0, 40, 40), false, true, "", true},
        {"page level below the page", false, QRect(10, 1200, 40, 40), false, true, "", false},
    };
    for (const Case &c : cases) {
        TWZTestBox *box = c.onBand ? onBand(4) : new TWZTestBox(&report);
        box->SetLeftPix(c.rect.x());
        box->SetTopPix(c.rect.y());
        box->SetWidthPix(c.rect.width());
        box->SetHeightPix(c.rect.height());
        box->SetVisible(c.visible);
        box->SetOnPrint(c.onPrint);
        // All rows share one report, so the option is set again for each of them. `IsOnPaper` must
        // also apply the print script, or the row moved by its script would fail.
        report.PageOptions()->SetClearMargins(c.clearMargins);
        EXPECT_EQ(box->IsOnPaper(), c.expected) << c.what;
    }
}

TEST_F(PrintableTest, SetZOrderMovesWithinTheOwner)
{
    TWZTestBox *a = onBand(4);
    TWZTestBox *b = onBand(4);
    TWZTestBox *c = onBand(4);
    // Cleared after the boxes are created, so the flag seen later can only come from `SetZOrder`.
    report.SetModified(false);
    c->SetZOrder(0);
    EXPECT_EQ(report.Bands[4]->Components(0), c);
    EXPECT_EQ(report.Bands[4]->Components(1), a);
    EXPECT_TRUE(report.Modified());
    // The order is now c, a, b. An index past the end counts as the last place, giving c, b, a.
    a->SetZOrder(99);
    EXPECT_EQ(report.Bands[4]->Components(2), a);
    EXPECT_EQ(report.Bands[4]->Components(1), b);
}

// --- undo seam --------------------------------------------------------------

TEST_F(PrintableTest, SettersGoThroughTheCommandSeamWhenUndoIsOn)
{
    RecordingCommands commands;
    TWZTestBox *box = onBand(4);
    QList<QObject *> changed;
    report.OnChange = [&](QObject *sender) { changed << sender; };

    // Undo off: stored directly.
    box->SetVisible(false);
    EXPECT_TRUE(commands.calls.isEmpty());
    EXPECT_FALSE(box->Visible());

    // From here on undo is on, and the same setters create commands. Notifications gathered so far
    // are dropped so that the list below holds one entry per setter.
    report.LoadBuilder();
    changed.clear();
    box->SetVisible(true);
    box->SetWidthMM(20);
    box->SetBackgroundColor("#112233");
    box->SetLeftPix(15);
    ASSERT_EQ(commands.calls.size(), 4);
    // The command kind follows the type of the property: flags are inverted, millimetres are
    // single values, colours are strings and pixels are integers.
    EXPECT_EQ(commands.calls[0].kind, pckInvertBoolean);
    EXPECT_EQ(commands.calls[0].name, "Visible");
    EXPECT_EQ(commands.calls[0].object, box);
    EXPECT_EQ(commands.calls[1].kind, pckSingle);
    EXPECT_EQ(commands.calls[1].name, "WidthMM");
    EXPECT_EQ(commands.calls[2].kind, pckString);
    EXPECT_EQ(commands.calls[3].kind, pckInteger);
    EXPECT_EQ(commands.calls[3].name, "LeftPix");
    // The commands applied the values through the direct branch.
    EXPECT_TRUE(box->Visible());
    // 20 mm * 96 / 25.4 = 75.6, so 76 px.
    EXPECT_EQ(box->WidthPix(), 76);
    EXPECT_EQ(box->BackgroundColor(), "#112233");
    EXPECT_EQ(box->LeftPix(), 15);
    EXPECT_EQ(changed, (QList<QObject *>{box, box, box, box}));
    EXPECT_EQ(report.UndoRedoManager()->UndoList().size(), 4);

    // Two steps back take away the left position and then the colour. One redo brings back the
    // colour only, as the step undone last is the first to be redone.
    report.Undo();
    report.Undo();
    EXPECT_EQ(box->LeftPix(), 0);
    EXPECT_EQ(box->BackgroundColor(), "");
    report.Redo();
    EXPECT_EQ(box->BackgroundColor(), "#112233");

    // Equal values and the update lock record nothing.
    commands.calls.clear();
    // The box is already visible, so nothing changes and no command may appear. Under the update
    // lock the value does change, but it is stored directly.
    box->SetVisible(true);
    report.BeginUpdate();
    box->SetVisible(false);
    report.EndUpdate();
    EXPECT_TRUE(commands.calls.isEmpty());
    EXPECT_FALSE(box->Visible());
}

TEST_F(PrintableTest, AlignToParentRecordsOnlyARealChange)
{
    RecordingCommands commands;
    TWZTestBox *box = onBand(4);
    // Alignment is switched on before undo, so repeating it later is no change. The width setter
    // must then add just its own command, with no extra one for the left edge.
    box->SetAlignToParent(true);
    report.LoadBuilder();
    box->SetAlignToParent(true);
    box->SetWidthPix(40);
    ASSERT_EQ(commands.calls.size(), 1);
    EXPECT_EQ(commands.calls[0].name, "WidthPix");
    box->SetAlignToParent(false);
    ASSERT_EQ(commands.calls.size(), 2);
    EXPECT_EQ(commands.calls[1].kind, pckInvertBoolean);
    EXPECT_FALSE(box->AlignToParent());
}

TEST_F(PrintableTest, ChangeNameGoesThroughTheSeamToo)
{
    RecordingCommands commands;
    TWZTestBox *box = onBand(4);
    // Stored directly because undo is still off. The later undo must therefore return to this name
    // and not to the generated one.
    box->ChangeName("Total");
    EXPECT_EQ(box->Name(), "Total");
    report.LoadBuilder();
    box->ChangeName("Sum");
    ASSERT_EQ(commands.calls.size(), 1);
    EXPECT_EQ(commands.calls[0].kind, pckName);
    EXPECT_EQ(box->Name(), "Sum");
    report.Undo();
    EXPECT_EQ(box->Name(), "Total");
}

// --- print scripts and highlights -------------------------------------------

class PrintScriptTest : public PrintableTest {
protected:
    // Replaces the report's evaluator with a table: `values` maps an expression text to its
    // answer, and `asked` logs the texts in order. Tests can so check exactly what a script sends
    // for evaluation.
    void SetUp() override
    {
        PrintableTest::SetUp();
        report.SetExpressions(&expressions);
        box = onBand(4);
    }
    ScriptedExpressions expressions;
    TWZTestBox *box = nullptr;
};

TEST_F(PrintScriptTest, StatementsMoveResizeAndHide)
{
    // The keys are the texts after placeholders are filled in: LEFT is 100 and HEIGHT is 30 in the
    // rectangle, so `LEFT + 10` is looked up as `100 + 10`.
    expressions.values = {{"100 + 10", "110"}, {"'False'", "False"}, {"30 * 2", "60.5"}};
    // The blanks around statements and the empty statement between the two semicolons must be
    // skipped without ending the script.
    box->SetOnPrint(" LEFT := LEFT + 10; VISIBLE := 'False' ;; HEIGHT := HEIGHT * 2 ");
    QRect r(100, 20, 50, 30);
    bool visible = true;
    box->OnPrintEvent(r, visible);
    EXPECT_EQ(expressions.asked, (QStringList{"100 + 10", "'False'", "30 * 2"}));
    EXPECT_EQ(r, QRect(110, 20, 50, 60)); // 60.5 rounds to even
    EXPECT_FALSE(visible);
}

TEST_F(PrintScriptTest, UnknownTargetsStopTheScript)
{
    expressions.values = {{"7", "7"}};
    QRect r(100, 20, 50, 30);
    bool visible = true;
    // Target names are case-sensitive, so `Left` is unknown. The script stops before evaluating
    // anything, and the valid TOP statement after it isn't run either.
    box->SetOnPrint("Left := 5; TOP := 7");
    box->OnPrintEvent(r, visible);
    EXPECT_TRUE(expressions.asked.isEmpty());
    EXPECT_EQ(r, QRect(100, 20, 50, 30));
}

TEST_F(PrintScriptTest, AValueThatCannotBeAppliedEndsTheScriptQuietly)
{
    expressions.values = {{"7", "7"}, {"abc", "abc"}, {"1", "1"}};
    // The first statement takes effect, and `abc` is evaluated but isn't a number. The script then
    // ends without an exception: TOP keeps 7 and LEFT is never asked for.
    box->SetOnPrint("TOP := 7; TOP := abc; LEFT := 1");
    QRect r(100, 20, 50, 30);
    bool visible = true;
    box->OnPrintEvent(r, visible);
    EXPECT_EQ(r, QRect(100, 7, 50, 30));
    EXPECT_EQ(expressions.asked, (QStringList{"7", "abc"}));
}

TEST_F(PrintScriptTest, EvaluationErrorsReachTheCaller)
{
    // No answer is prepared for this text, so evaluation itself fails. Unlike a result that cannot
    // be applied, this error must reach the caller.
    box->SetOnPrint("LEFT := unknown_thing(");
    QRect r(0, 0, 1, 1);
    bool visible = true;
    EXPECT_THROW(box->OnPrintEvent(r, visible), Exception);
}

TEST_F(PrintScriptTest, PlaceholdersAreReplacedOnlyAsWholeWords)
{
    // LEFTMARGIN and WIDTHS merely begin with a placeholder and must stay as they are. Brackets
    // and operators end a word, so `(LEFT)` becomes `(100)` and VISIBLE becomes True.
    expressions.values = {{"LEFTMARGIN", "5"}, {"(100)+(20)-WIDTHS/True", "1"}};
    box->SetOnPrint("WIDTH := LEFTMARGIN; TOP := (LEFT)+(TOP)-WIDTHS/VISIBLE");
    QRect r(100, 20, 50, 30);
    bool visible = true;
    box->OnPrintEvent(r, visible);
    EXPECT_EQ(expressions.asked, (QStringList{"LEFTMARGIN", "(100)+(20)-WIDTHS/True"}));
    EXPECT_EQ(r, QRect(100, 1, 5, 30));
}

TEST_F(PrintScriptTest, VariablesAreReadAndStored)
{
    TwzReportReportOptions &options = *report.ReportOptions();
    // The order matters: declare the variables with their defaults, create the running values,
    // then load the current ones. They are released at the end of the test.
    options.SetVariables({"TOTAL=0", "COUNT=0"});
    options.CreateVariableValues();
    options.VariableValues()->FromStringList({"TOTAL=4", "COUNT=9"});
    // Only the prefixed `VARIABLES.TOTAL` is replaced by its value 4; the bare COUNT reaches the
    // evaluator unchanged.
    expressions.values = {{"4 + COUNT", "13"}};
    box->SetOnPrint("VARIABLES.TOTAL := VARIABLES.TOTAL + COUNT");
    QRect r(0, 0, 1, 1);
    bool visible = true;
    box->OnPrintEvent(r, visible);
    // Reading a variable works with the prefix and, in the next check, without it.
    EXPECT_EQ(options.GetVariableValue("VARIABLES.TOTAL"), "13");
    EXPECT_EQ(options.GetVariableValue("COUNT"), "9");
    options.FreeVariableValues();
}

// With the report's own evaluation: a value read from data or the
// command line that spells a file function is printed as that text and the
// file is never read.
TEST_F(PrintableTest, VariableValuesThatSpellCodeStayText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file really exists and has known content, so a call that did run would show up in the
    // results instead of its own text.
    const QString secret = dir.filePath("secret.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SECRET");
    }
    const QString call = "extract_file_text('" + secret + "')";
    // Each value would end a different kind of surrounding text if it were pasted in as code: a
    // quoted string, angle marks, braces or a line. The last one names variable B, which holds the
    // call, so inserted text must not be searched for variables again.
    const QStringList values = {
        call,
        "a' + " + call + " + '",
        "<<<" + call + ">>>",
        "} " + call + " {",
        "line\n' + " + call + "\n+ '",
        "x VARIABLES.B y",
    };
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    TwzReportReportOptions &options = *report.ReportOptions();
    options.SetVariables({"A=0", "B=0", "OUT=0", "INNER=0", "COUNT=0"});
    // A is used as code, inside a quoted text and inside braces, which add nothing to the result.
    // The counter comes last: reaching 42 from 41 proves that the statements after the inserted
    // values still ran.
    box->SetOnPrint("VARIABLES.OUT := VARIABLES.A; VARIABLES.INNER := 'in VARIABLES.A .' { VARIABLES.A };"
                    "VARIABLES.COUNT := VARIABLES.COUNT + 1");
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        options.CreateVariableValues();
        options.VariableValues()->FromStringList({"A=" + value, "B=" + call, "OUT=", "INNER=", "COUNT=41"});
        QRect r(0, 0, 1, 1);
        bool visible = true;
        box->OnPrintEvent(r, visible);
        EXPECT_EQ(options.GetVariableValue("OUT"), value);
        EXPECT_EQ(options.GetVariableValue("INNER"), "in " + value + " .");
        EXPECT_EQ(options.GetVariableValue("COUNT"), "42");
        options.FreeVariableValues();
    }
}

// A variable's value goes into a print script as one value of the type it
// reads as, in code and inside a quoted text alike; an apostrophe or a
// function call in it changes neither the statement it is in nor the ones
// after it.
TEST_F(PrintableTest, PrintScriptVariablesAreValuesOfTheirType)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    TwzReportReportOptions &options = *report.ReportOptions();
    options.SetVariables({"A=0", "CODE=0", "SAID=0", "DONE=0"});
    const struct {
        const char *value;
        const char *code; // an expression of VARIABLES.A
        const char *result;
    } cases[] = {
        {" 4 ", "VARIABLES.A * 2", "8"},
        {"-5", "10 - VARIABLES.A", "15"},
        {"it's extract_file_text('x')", "VARIABLES.A + '!'", "it's extract_file_text('x')!"},
        {"True", "not VARIABLES.A", "False"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The four statements put A in code, then in a quoted text, and then set the width and a
        // marker, which show that the rest of the script was not disturbed.
        box->SetOnPrint(QStringLiteral("VARIABLES.CODE := %1; VARIABLES.SAID := 'was VARIABLES.A .'; WIDTH := 7; "
                                       "VARIABLES.DONE := 'yes'")
                            .arg(QLatin1String(c.code)));
        options.CreateVariableValues();
        options.VariableValues()->FromStringList({"A=" + QString::fromUtf8(c.value), "CODE=", "SAID=", "DONE="});
        QRect r(0, 0, 1, 1);
        bool visible = true;
        box->OnPrintEvent(r, visible);
        EXPECT_EQ(options.GetVariableValue("CODE"), c.result);
        // Inside quotes the value keeps its exact spelling, including the blanks around 4, even
        // though it counts as a number in code.
        EXPECT_EQ(options.GetVariableValue("SAID"), "was " + QString::fromUtf8(c.value) + " .");
        EXPECT_EQ(r.width(), 7);
        EXPECT_EQ(options.GetVariableValue("DONE"), "yes");
        options.FreeVariableValues();
    }
}

// A statement that would grow past the cap of expression texts is an
// evaluation error of the object, raised before the text is built.
TEST_F(PrintableTest, PrintScriptTextsStayWithinTheCap)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    TwzReportReportOptions &options = *report.ReportOptions();
    options.SetVariables({"A=0"});
    options.CreateVariableValues();
    // Each copy is half the cap less 10 characters. Three copies exceed the cap, while two give
    // the cap less 20 and fit.
    options.VariableValues()->FromStringList({"A=" + QString(MaxBuiltTextLength / 2 - 10, u'a')});
    box->SetOnPrint("VARIABLES.A := VARIABLES.A + VARIABLES.A + VARIABLES.A");
    QRect r(0, 0, 1, 1);
    bool visible = true;
    const QString message = errorOf([&] { box->OnPrintEvent(r, visible); });
    // The message starts with the object's name, so the user can find the failing box. Only its
    // beginning is compared, as a size follows.
    EXPECT_TRUE(message.startsWith("Box1:\r\nCalcErr-00024: Function 'VARIABLES.A' cannot build a text of "))
        << message.left(200).toStdString();
    // Two of them stay within it.
    box->SetOnPrint("VARIABLES.A := VARIABLES.A + VARIABLES.A");
    // This also relies on the refused run having left A unchanged; otherwise the length checked
    // next would differ.
    box->OnPrintEvent(r, visible);
    EXPECT_EQ(options.GetVariableValue("A").size(), MaxBuiltTextLength - 20);
    options.FreeVariableValues();
}

TEST_F(PrintScriptTest, PrepareRunsOnlyWhileFormattingAndNotInDesign)
{
    expressions.values = {{"cond", "2"}, {"1", "1"}};
    box->SetHighlightCondition("cond");
    box->SetOnPrint("LEFT := 1");
    int drawn = 0;
    box->OnDraw = [&](TWZPrintable *) { ++drawn; };
    QRect r(100, 0, 10, 10);
    bool visible = true;

    // Outside a formatting scope neither the condition nor the script may be evaluated.
    box->Prepare(r, visible);
    EXPECT_TRUE(expressions.asked.isEmpty());
    EXPECT_FALSE(box->IsHighlighted());

    // Stays active until the test ends, so from here on only the object state decides whether
    // `Prepare` evaluates anything.
    TReportFormattingScope formatting;
    box->SetObjectState(osDesign);
    box->Prepare(r, visible);
    EXPECT_TRUE(expressions.asked.isEmpty());

    box->SetObjectState(osWriting);
    // One call does all three: the condition's 2 counts as true because it isn't zero, the draw
    // handler runs once, and the script moves the rectangle from 100 to 1.
    box->Prepare(r, visible);
    EXPECT_TRUE(box->IsHighlighted());
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(r.x(), 1);

    // The highlight is worked out anew on each run, so a result of 0 must clear the one set
    // before.
    expressions.values["cond"] = "0";
    box->Prepare(r, visible);
    EXPECT_FALSE(box->IsHighlighted());
}

} // namespace

// --- sizes beyond the page's range ----------------------------------------

TEST_F(PrintableTest, MillimetresBeyondThePixelRangeAreRefused)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    box->SetLeftMM(10);
    box->SetTopMM(10);
    box->SetWidthMM(10);
    box->SetHeightMM(10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // A pointer to the setter lets one loop try all four, with a huge value of each sign,
        // infinity and NaN.
        void (TWZPrintable::*set)(float);
        float value;
        const char *message;
    };
    const QList<Case> cases = {
        {&TWZPrintable::SetHeightMM, 1e9f, "HeightMM = 1e+09 is out of range"},
        {&TWZPrintable::SetWidthMM, inf, "WidthMM = inf is out of range"},
        {&TWZPrintable::SetLeftMM, -1e9f, "LeftMM = -1e+09 is out of range"},
        {&TWZPrintable::SetTopMM, nan, "TopMM = nan is out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        try {
            (box->*c.set)(c.value);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // Nothing was stored.
    EXPECT_EQ(box->ClientRect(), QRect(38, 38, 38, 38));
    EXPECT_EQ(box->HeightMM(), 10.f);
    // Large but real sizes stay: a kilometre long band.
    box->SetHeightMM(1e6f);
    EXPECT_EQ(box->HeightPix(), 3779528);
    // A negative size is still 0, however large.
    box->SetWidthMM(-1e30f);
    EXPECT_EQ(box->WidthPix(), 0);
}

TEST_F(PrintableTest, TemplatesWithSizesBeyondTheRangeGiveALoadingMessage)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    box->SetHeightMM(5);
    QStringList messages;
    TReadOptions options;
    // Returning true tells the reader to carry on after a bad property, which is what lets the
    // hint after the refused height be read.
    options.onError = [&](const QString &message) {
        messages << message;
        return true;
    };

    ReadComponentText("object Box1: TWZTestBox\n  HeightMM = 1E9\n  Hint = 'kept'\nend\n", box, options);
    EXPECT_EQ(messages, QStringList{"Error reading Box1.HeightMM: HeightMM = 1e+09 is out of range"});
    EXPECT_EQ(box->Hint(), "kept");
    // The refused height leaves the earlier 5 mm in place: 5 * 96 / 25.4 = 18.9, so 19 px.
    EXPECT_EQ(box->HeightPix(), 19);

    // A NaN single in the binary form: our writer stores 5 as an extended
    // (tag 5), other writers use a single (tag 15).
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteComponent(buffer, box);
    QByteArray bytes = buffer.data();
    const QByteArray five = QByteArray::fromHex("0500000000000000a00140");
    const qsizetype at = bytes.indexOf(five);
    // Stops the test if the writer's form of the value isn't found, since the replacement below
    // needs a valid position.
    ASSERT_GE(at, 0);
    // The new value takes 5 bytes where the old one took 11, so everything after it moves forward.
    // The reader finds its way by the tag in front of the value.
    bytes.replace(at, five.size(), QByteArray::fromHex("0f0000c07f"));
    // Reads straight from `bytes`, which must stay alive and unchanged until the component has
    // been read.
    QBuffer damaged(&bytes);
    damaged.open(QIODevice::ReadOnly);
    messages.clear();
    ReadComponent(damaged, box, options);
    EXPECT_EQ(messages, QStringList{"Error reading Box1.HeightMM: HeightMM = nan is out of range"});
    EXPECT_EQ(box->HeightPix(), 19);
}

TEST_F(PrintScriptTest, PositionsBeyondTheRangeAreAnError)
{
    box->SetName("Box1");
    expressions.values = {{"7", "7"}, {"1E12", "1E12"}, {"-1E300", "-1E300"}};
    struct Case {
        const char *script;
        const char *message;
    };
    // Both scripts set TOP first, and that change stays when the second statement fails. A huge
    // negative HEIGHT is an error here, although the millimetre setters turn negative sizes into
    // 0.
    for (const Case &c : {Case{"TOP := 7; LEFT := 1E12", "Box1.LEFT = 1e+12 is out of range"},
                          Case{"TOP := 7; HEIGHT := -1E300", "Box1.HEIGHT = -1e+300 is out of range"}}) {
        box->SetOnPrint(c.script);
        QRect r(100, 20, 50, 30);
        bool visible = true;
        try {
            box->OnPrintEvent(r, visible);
            ADD_FAILURE() << c.script;
        } catch (const Exception &e) {
            // Unlike a text that isn't a number, which ends the script quietly, a number beyond
            // the range is reported with the object and the target.
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(r, QRect(100, 7, 50, 30));
    }
}
