/*
 * Checks the report options and page options of a report: defaults, conversion of millimetres to
 * pixels, clamping, variable names, version texts, assignment and streaming. Setters are tried in
 * two states, plain and after LoadBuilder, where changes go through undoable commands that a
 * recorder lists. Stored margins are in millimetres and the pixel values follow from the screen
 * scale, so many checks look at both.
 */
#include "ReportTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"

#include <limits>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportOptionsTest : public ReportTest {
protected:
    TWZReport report;
    TwzReportReportOptions &ro() { return *report.ReportOptions(); }
    TwzReportPageOptions &po() { return *report.PageOptions(); }
};

TEST_F(ReportOptionsTest, Defaults)
{
    EXPECT_EQ(ro().FontName(), "Arial");
    EXPECT_EQ(ro().FontCharset(), 1);
    EXPECT_EQ(ro().DocumentTitle(), "wzReport");
    EXPECT_TRUE(ro().EnableColumns());
    EXPECT_FALSE(ro().BoolAsCheckboxes());
    EXPECT_FALSE(ro().PrintIfBlank());
    EXPECT_TRUE(ro().TrimTrailingSpaces());
    EXPECT_FALSE(ro().SelectPrinter());
    EXPECT_EQ(ro().PrinterCopies(), 1);
    EXPECT_EQ(ro().EngineVersion(), "4.0.2.1");
    EXPECT_EQ(ro().ReportEngineMajorVersion(), 4);
    EXPECT_EQ(ro().ReportEngineReleaseVersion(), 2);
    EXPECT_EQ(ro().ReportEngineBuildVersion(), 1);
    EXPECT_EQ(ro().Format(), rfText);
    EXPECT_EQ(ro().DuplexMode(), dpmNone);
    EXPECT_EQ(ro().ReportVersion(), "1.0.0.0");
    EXPECT_TRUE(ro().Variables().isEmpty());

    EXPECT_FALSE(po().Landscape());
    EXPECT_TRUE(po().ClearMargins());
    EXPECT_EQ(po().RecordsPerPage(), 0);
    EXPECT_EQ(po().ColumnCount(), 1);
    EXPECT_EQ(po().LeftMarginMM(), 14.f);
    EXPECT_EQ(po().BottomMarginMM(), 14.f);
    EXPECT_EQ(po().ColumnSpaceMM(), 0.f);
    // A4 on a 96 dpi screen; 14 mm is 52.9 pixels.
    EXPECT_EQ(po().WidthPix, 794);
    // The height is 297 / 25.4 x 96 = 1122.5, rounded up to 1123.
    EXPECT_EQ(po().HeightPix, 1123);
    EXPECT_EQ(po().PageW, 794);
    EXPECT_EQ(po().PageH, 1123);
    for (int pix : {po().LeftMarginPix(), po().RightMarginPix(), po().TopMarginPix(), po().BottomMarginPix()})
        EXPECT_EQ(pix, 53);
    EXPECT_EQ(po().ColumnSpace(), 0);
    // Filling in the defaults must not count as a change by the user.
    EXPECT_FALSE(report.Modified());
}

TEST_F(ReportOptionsTest, MarginPixelsFollowTheScreen)
{
    // Set before the second report is built, so that its default margins already use this scale:
    // 14 x 3.78 = 52.92, which rounds to 53.
    ScreenPixelsPerMMX = ScreenPixelsPerMMY = 3.78f;
    TWZReport other;
    TwzReportPageOptions &page = *other.PageOptions();
    EXPECT_EQ(page.LeftMarginPix(), 53);
    struct Case {
        float mm;
        int pix;
    };
    // 3.78 x 2.5 = 9.45, 3.78 x 10 = 37.8.
    for (const Case &c : {Case{2.5f, 9}, Case{10, 38}, Case{0, 0}}) {
        page.SetTopMarginMM(c.mm);
        EXPECT_EQ(page.TopMarginPix(), c.pix) << c.mm;
        page.SetColumnSpaceMM(c.mm);
        EXPECT_EQ(page.ColumnSpace(), c.pix) << c.mm;
    }
    // 378 / 3.78 is 100, but only nearly so in float arithmetic, hence the tolerance.
    EXPECT_NEAR(page.PixelsToMMHorz(378), 100.f, 1e-3);
}

TEST_F(ReportOptionsTest, ClampsOfColumnsAndSpacing)
{
    // A valid value first, so that the clamp to 0 is seen to replace it rather than leave an
    // untouched default.
    po().SetColumnSpaceMM(5);
    po().SetColumnSpaceMM(-3);
    EXPECT_EQ(po().ColumnSpaceMM(), 0.f);
    EXPECT_EQ(po().ColumnSpace(), 0);
    po().SetColumnCount(3);
    po().SetColumnCount(0);
    EXPECT_EQ(po().ColumnCount(), 1);
    po().SetColumnCount(-4);
    EXPECT_EQ(po().ColumnCount(), 1);
    // A stored 0 reads as 1 as well.
    ReadComponentText("object PageOptions: TwzReportPageOptions\r\n  ColumnCount = 0\r\nend\r\n", &po());
    EXPECT_EQ(po().ColumnCount(), 1);
}

TEST_F(ReportOptionsTest, ZeroMarginsSurviveTheResetThatLoadingStartsWith)
{
    // Loading starts from the defaults, where margins are 14 mm. A zero therefore has to be
    // written out; if it were left out as an empty value, the margin would come back as 14.
    po().SetLeftMarginMM(0);
    po().SetTopMarginMM(0);
    po().SetRightMarginMM(7.5f);
    const QString text = WriteComponentText(&po());
    EXPECT_TRUE(text.contains("LeftMarginMM = 0.0")) << text.toStdString();
    po().SetToDefaults();
    ReadComponentText(text, &po());
    EXPECT_EQ(po().LeftMarginMM(), 0.f);
    EXPECT_EQ(po().LeftMarginPix(), 0);
    EXPECT_EQ(po().TopMarginMM(), 0.f);
    EXPECT_EQ(po().RightMarginMM(), 7.5f);
    EXPECT_EQ(po().BottomMarginMM(), 14.f);
}

TEST_F(ReportOptionsTest, VariablesGetValidUniqueNames)
{
    struct Case {
        QStringList lines;
        QStringList stored;
    };
    // Names are upper-cased, lose the prefix and become VARn when invalid or taken. In the third
    // row A=2 clashes with A and becomes VAR1, so the given var1 is now taken and becomes VAR2,
    // and the name with a space becomes VAR3. Only the first equals sign separates name and value.
    const Case cases[] = {
        {{"x=1", "Variables.Y=2"}, {"X=1", "Y=2"}},
        {{"1A=5"}, {"VAR1=5"}},
        {{"a=1", "A=2", "var1=3", "b c=4"}, {"A=1", "VAR1=2", "VAR2=3", "VAR3=4"}},
        {{"name"}, {"NAME="}},
        {{"e=a=b"}, {"E=a=b"}},
    };
    for (const Case &c : cases) {
        ro().SetVariables(c.lines);
        EXPECT_EQ(ro().Variables(), c.stored) << c.lines.join('|').toStdString();
    }
    ro().SetVariables({"x=1", "y=2"});
    // Each name is followed by a comma, the last one too, while an empty list gives an empty text.
    EXPECT_EQ(ro().VarsCommaSeparated(true, '.'), "VARIABLES.X,VARIABLES.Y,");
    EXPECT_EQ(ro().VarsCommaSeparated(false, '.'), "X,Y,");
    EXPECT_EQ(ro().BeautifyVarName(" variables.z "), "Z");
    // X is already stored, so the name counts as taken and is replaced; z above was free and was
    // only tidied.
    EXPECT_EQ(ro().BeautifyVarName("x"), "VAR1");
    ro().SetVariables({});
    EXPECT_EQ(ro().VarsCommaSeparated(true, '_'), "");
}

TEST_F(ReportOptionsTest, RunningVariableValues)
{
    ro().SetVariables({"TOTAL=0", "LAST="});
    // Nothing happens without a running list.
    ro().SetVariableValue("TOTAL", "5");
    EXPECT_EQ(ro().GetVariableValue("TOTAL"), "");

    // The running list has to be created before it can be filled from the declared variables.
    ro().CreateVariableValues();
    ro().VariableValues()->FromStringList(ro().Variables());
    ro().SetVariableValue("  variables.total", "5");
    ro().SetVariableValue("LAST", "x");
    // Not declared, so the value is dropped and no new entry appears in the list checked below.
    ro().SetVariableValue("OTHER", "y");
    EXPECT_EQ(ro().VariableValues()->ToStringList(), (QStringList{"TOTAL=5", "LAST=x"}));
    EXPECT_EQ(ro().GetVariableValue(" VARIABLES.TOTAL"), "5");
    EXPECT_EQ(ro().GetVariableValue("LAST"), "x");
    ro().FreeVariableValues();
    EXPECT_EQ(ro().VariableValues(), nullptr);
}

TEST_F(ReportOptionsTest, VersionTexts)
{
    // Parts left out of the text become 0.
    ro().SetReportVersion("2.5");
    EXPECT_EQ(ro().ReportMajorVersion(), 2);
    EXPECT_EQ(ro().ReportMinorVersion(), 5);
    EXPECT_EQ(ro().ReportReleaseVersion(), 0);
    EXPECT_EQ(ro().ReportBuildVersion(), 0);
    EXPECT_EQ(ro().ReportVersion(), "2.5.0.0");
    EXPECT_TRUE(report.Modified());

    ro().SetEngineVersion("3.1");
    EXPECT_EQ(ro().ReportEngineMajorVersion(), 3);
    EXPECT_EQ(ro().ReportEngineMinorVersion(), 1);
    EXPECT_EQ(ro().ReportEngineBuildVersion(), 0);
    // An empty engine version reads as major version 1, not 0.
    ro().SetEngineVersion("");
    EXPECT_EQ(ro().ReportEngineMajorVersion(), 1);
}

TEST_F(ReportOptionsTest, EnableColumnsTellsTheColumnsStateInsteadOfModified)
{
    int told = 0;
    report.OnUpdateColumnsState = [&](QObject *) { ++told; };
    ro().SetEnableColumns(false);
    // The same value again is no change, so the handler must not be told a second time.
    ro().SetEnableColumns(false);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(report.Modified());
    ro().SetPrintIfBlank(true);
    EXPECT_TRUE(report.Modified());
}

TEST_F(ReportOptionsTest, AssignCopiesBothOptionComponents)
{
    TWZReport source;
    source.ReportOptions()->SetAuthor("me");
    source.ReportOptions()->SetFormat(rfBinary);
    source.ReportOptions()->SetDuplexMode(dpmHorz);
    source.ReportOptions()->SetVariables({"A=1"});
    source.ReportOptions()->SetEngineVersion("3.0.1.0");
    source.ReportOptions()->SetReportVersion("1.2.3.4");
    source.PageOptions()->SetLandscape(true);
    source.PageOptions()->SetRecordsPerPage(20);
    // 25.4 mm is one inch, which makes 96 pixels at 96 dpi.
    source.PageOptions()->SetRightMarginMM(25.4f);
    ro().Assign(source.ReportOptions());
    po().Assign(source.PageOptions());
    EXPECT_EQ(ro().Author(), "me");
    EXPECT_EQ(ro().Format(), rfBinary);
    EXPECT_EQ(ro().DuplexMode(), dpmHorz);
    EXPECT_EQ(ro().Variables(), QStringList{"A=1"});
    EXPECT_EQ(ro().ReportEngineMajorVersion(), 3);
    EXPECT_EQ(ro().ReportVersion(), "1.2.3.4");
    EXPECT_TRUE(po().Landscape());
    EXPECT_EQ(po().RecordsPerPage(), 20);
    EXPECT_EQ(po().RightMarginPix(), 96);
    // Each lock taken while assigning must have been released, on the target report too.
    EXPECT_EQ(report.LockCount(), 0);
}

TEST_F(ReportOptionsTest, SettersGoThroughTheCommandSeamWhenUndoIsOn)
{
    // The recorder notes the kind and name of each command while the changes still take effect, as
    // the value checks after the loop show. LoadBuilder comes before the setters because it turns
    // undo on.
    RecordingCommands commands;
    report.LoadBuilder();
    ro().SetFormat(rfBinary);
    ro().SetDuplexMode(dpmVert);
    ro().SetVariables({"a=1"});
    ro().SetPrinterCopies(2);
    ro().SetFontName("Courier"); // not undoable
    po().SetLeftMarginMM(20);
    po().SetLandscape(true);
    po().SetPaperSizeName("A5");
    struct Expected {
        TwzPropertyCommandKind kind;
        const char *name;
    };
    const Expected expected[] = {{pckReportFormat, "Format"},   {pckDuplexMode, "DuplexMode"},
                                 {pckStringList, "Variables"},  {pckInteger, "PrinterCopies"},
                                 {pckSingle, "LeftMarginMM"},   {pckInvertBoolean, "Landscape"},
                                 {pckString, "PaperSizeName"}};
    // Stops the test on a wrong count, since the loop below indexes the calls by position. The
    // font name has no entry because it bypasses the commands.
    ASSERT_EQ(commands.calls.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(commands.calls[i].kind, expected[i].kind) << i;
        EXPECT_EQ(commands.calls[i].name, expected[i].name) << i;
    }
    EXPECT_EQ(ro().Format(), rfBinary);
    EXPECT_EQ(ro().DuplexMode(), dpmVert);
    EXPECT_EQ(ro().Variables(), QStringList{"A=1"});
    EXPECT_EQ(po().LeftMarginPix(), 76);
    EXPECT_EQ(ro().FontName(), "Courier");

    // The report version goes as four number commands.
    commands.calls.clear();
    ro().SetReportVersion("2.1.0.3");
    ASSERT_EQ(commands.calls.size(), 3);
    EXPECT_EQ(commands.calls[0].name, "ReportMajorVersion");
    EXPECT_EQ(ro().ReportVersion(), "2.1.0.3");

    report.Undo();
    report.Undo();
    report.Undo();
    EXPECT_EQ(ro().ReportVersion(), "1.0.0.0");
    // The three undo steps above used up the version change, so this one reaches back to the last
    // setter before it, the paper size.
    report.Undo();
    EXPECT_EQ(po().PaperSizeName(), "");
}

TEST_F(ReportOptionsTest, MarginsBeyondThePixelRangeAreRefused)
{
    po().SetLeftMarginMM(10);
    for (float value : {1e9f, -1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_THROW(po().SetLeftMarginMM(value), Exception) << value;
        // Negative spacing is clamped to 0 instead of refused, and a comparison with NaN is false,
        // so infinity takes the place of both here.
        EXPECT_THROW(po().SetColumnSpaceMM(value > 0 ? value : std::numeric_limits<float>::infinity()), Exception);
    }
    // A refused value leaves the old margin in place, both in millimetres and in pixels.
    EXPECT_EQ(po().LeftMarginMM(), 10.f);
    EXPECT_EQ(po().LeftMarginPix(), 38);

    // Read from a template, the margin is a loading message.
    QStringList messages;
    TReadOptions options;
    options.onError = [&](const QString &message) {
        messages << message;
        // Returning true lets reading go on after the error, which is why Landscape, the next
        // property, is still set.
        return true;
    };
    ReadComponentText("object PageOptions: TwzReportPageOptions\n  TopMarginMM = 1E9\n  Landscape = True\nend\n",
                      &po(), options);
    EXPECT_EQ(messages,
              QStringList{"Error reading PageOptions.TopMarginMM: TopMarginMM = 1e+09 is out of range"});
    EXPECT_TRUE(po().Landscape());
    EXPECT_EQ(po().TopMarginPix(), 53);
}

} // namespace
