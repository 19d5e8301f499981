/*
 * Checks the report model in memory, without reading a data source or formatting pages. The first
 * part covers the bands and their geometry, change events, update locks, undo, name lookup, paths
 * and copying. The second part writes reports to text and binary streams and reads them back. It
 * rests on a few helpers: buildSample moves properties away from their defaults, parts fixes the
 * order of the pieces, resetBeforeReading prepares the target and expectSameReports compares the
 * result. Tests address bands by index from 0 to 12, in the order that the first test pins down.
 */
#include "ReportTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ReportModelTest : public ReportTest {
protected:
    TWZReport report;
};

TEST_F(ReportModelTest, ANewReportHasThirteenNamedBands)
{
    // The position in this array is the band's index, and the other tests rely on it: 1 is the
    // title, 4 the data band, 8 the page footer. The subgroup bands come last, at 9 to 12, and not
    // next to the group bands they belong with.
    const char *const names[] = {"PageHeaderBand",      "ReportTitleBand",     "ColumnHeaderBand",
                                 "GroupHeaderBand",     "DataBand",            "GroupTotalsBand",
                                 "PageTotalsBand",      "TotalsBand",          "PageFooterBand",
                                 "SubGroup1HeaderBand", "SubGroup2HeaderBand", "SubGroup1TotalsBand",
                                 "SubGroup2TotalsBand"};
    for (int i = 0; i < 13; ++i) {
        const TWZBand *band = report.Bands[i];
        EXPECT_EQ(band->Name(), names[i]);
        EXPECT_EQ(band->Index(), i);
        EXPECT_EQ(band->OwnReport(), &report);
        // A band knows its report through OwnReport but has no owner. That is why a new report
        // counts 0 components despite its 13 bands, and why the streaming helpers have to list the
        // bands themselves.
        EXPECT_EQ(band->Owner(), nullptr);
        // A new report shows the title, column header, data and page footer bands; the other nine
        // start hidden.
        EXPECT_EQ(band->Visible(), i == 1 || i == 2 || i == 4 || i == 8) << i;
        EXPECT_EQ(band->OnFirstPage(), i != 0) << i;
        EXPECT_EQ(band->OnLastPage(), i != 1) << i;
        EXPECT_EQ(band->AutoStretch(), i == 4) << i;
        EXPECT_FALSE(band->ForceNewPage());
        EXPECT_FALSE(band->AdjustBottoms());
        // The title band is the exception, being 2 mm higher than the rest, as checked below the
        // loop.
        if (i != 1) {
            EXPECT_EQ(band->HeightMM(), report.Bands[0]->HeightMM());
        }
    }
    EXPECT_GT(report.Bands[0]->HeightPix(), 3);
    EXPECT_NEAR(report.Bands[1]->HeightMM() - report.Bands[0]->HeightMM(), 2.f, 1e-4);
    EXPECT_EQ(report.ComponentCount(), 0);
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_FALSE(report.Modified());
    EXPECT_FALSE(report.UseUndoRedo());
    EXPECT_EQ(report.DataOptions()->Name(), "DataOptions");
    EXPECT_EQ(report.ReportOptions()->Name(), "ReportOptions");
    EXPECT_EQ(report.PageOptions()->Name(), "PageOptions");
    EXPECT_EQ(TWZBand::Caption(4), "Data");
    EXPECT_EQ(TWZBand::Caption(12), "Group 3 totals");
    // An index just past the last band gives an empty text and no failure.
    EXPECT_EQ(TWZBand::Caption(13), "");
}

// A report still counts as empty with up to one object on the page and up to one in the page
// footer, and the two allowances are separate. The last case has two objects in total and is
// empty, while two objects in the same place are not. In the data band or the title a single
// object is enough to make the report non-empty.
TEST_F(ReportModelTest, IsEmpty)
{
    struct Case {
        const char *what;
        int pageObjects;
        QList<int> bandObjects; // band index per object
        bool expected;
    };
    const Case cases[] = {
        {"nothing", 0, {}, true},
        {"one page-level object", 1, {}, true},
        {"two page-level objects", 2, {}, false},
        {"one object in the page footer", 0, {8}, true},
        {"two objects in the page footer", 0, {8, 8}, false},
        {"one object in the data band", 0, {4}, false},
        {"one object in the title", 0, {1}, false},
        {"page object and footer object", 1, {8}, true},
    };
    for (const Case &c : cases) {
        TWZReport r;
        for (int i = 0; i < c.pageObjects; ++i)
            new TWZTestBox(&r);
        for (int band : c.bandObjects)
            new TWZTestBox(r.Bands[band]);
        EXPECT_EQ(r.IsEmpty(), c.expected) << c.what;
    }
}

TEST_F(ReportModelTest, BandWidthCountsColumnsForTheColumnBands)
{
    TwzReportPageOptions &page = *report.PageOptions();
    report.Sizing(800, 1000);
    // Millimetres per pixel, so that margins and spacing stored in millimetres come out as whole
    // pixels: 50 * perPixel reads back as 50.
    const float perPixel = 1 / page.ScreenPixelsPerMMX();
    page.SetLeftMarginMM(50 * perPixel);
    page.SetRightMarginMM(50 * perPixel);
    page.SetColumnSpaceMM(20 * perPixel);
    page.SetColumnCount(2);
    ASSERT_EQ(page.LeftMarginPix(), 50);
    ASSERT_EQ(page.ColumnSpace(), 20);
    for (int band = 0; band < 13; ++band) {
        const bool columns = band != 0 && band != 1 && band != 8;
        // The margins leave 800 - 50 - 50 = 700 pixels. Two columns with a gap of 20 between them
        // get (700 - 20) / 2 = 340 each. Page header, title and page footer span the page whatever
        // the column count is.
        EXPECT_EQ(report.BandWidth(band), columns ? 340 : 700) << band;
    }
    page.SetColumnCount(1);
    EXPECT_EQ(report.BandWidth(4), 700);
    // Letter in landscape at 96 dpi.
    report.Sizing(1056, 816);
    // 1056 less the two margins of 50.
    EXPECT_EQ(report.BandWidth(8), 956);
}

TEST_F(ReportModelTest, BandRectAddsVisibleBandsInIndexOrder)
{
    for (int i = 0; i < 13; ++i) {
        // Heights differ from band to band, so a band wrongly added or left out changes the sum
        // and shows in the result.
        report.Bands[i]->SetHeightPix(10 + i);
        report.Bands[i]->SetVisible(true);
    }
    report.Bands[2]->SetVisible(false);
    const int top = report.PageOptions()->TopMarginPix();
    // Bands 9 and 10 are drawn above the data band but do not count.
    const QRect r = report.BandRect(4);
    // Above band 4 come bands 0, 1 and 3 with 10 + 11 + 13 = 34 pixels; band 2 is hidden and adds
    // nothing. The height of 14 is the band's own.
    EXPECT_EQ(r, QRect(report.PageOptions()->LeftMarginPix(), top + 10 + 11 + 13, report.BandWidth(4), 14));
    EXPECT_EQ(report.BandRect(0).top(), top);
    // Band 10 starts below bands 0 to 9 without the hidden band 2, which is 133 pixels under the
    // top margin.
    EXPECT_EQ(report.BandRect(10).top(), top + 10 + 11 + 13 + 14 + 15 + 16 + 17 + 18 + 19);
}

TEST_F(ReportModelTest, ModifiedFiresOnChangeOnlyWhenItChangesAndIsShown)
{
    int fired = 0;
    QObject *sender = nullptr;
    report.OnChange = [&](QObject *s) {
        ++fired;
        sender = s;
    };
    report.SetModified(true);
    report.SetModified(true);
    // The second call changes nothing, so it does not fire again.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, &report);

    struct Case {
        const char *what;
        std::function<void()> enter, leave;
    };
    // In these three states the flag is still set and only the event is held back. It is not
    // delivered later either, because fired is checked after the state has been left.
    const Case quiet[] = {
        {"preview", [&] { report.SetInPreview(true); }, [&] { report.SetInPreview(false); }},
        {"static", [&] { report.SetStatic(true); }, [&] { report.SetStatic(false); }},
        {"locked", [&] { report.BeginUpdate(); }, [&] { report.EndUpdate(); }},
    };
    for (const Case &c : quiet) {
        report.SetModified(false);
        // Reset after the flag is cleared, so that a call caused by the clearing itself is not
        // counted.
        fired = 0;
        c.enter();
        report.SetModified(true);
        c.leave();
        EXPECT_EQ(fired, 0) << c.what;
        EXPECT_TRUE(report.Modified()) << c.what;
    }
    // While a template loads, nothing is marked.
    report.SetModified(false);
    {
        // Loading differs from the three states above: the flag itself stays false. The inner
        // block ends the scope before the flag is checked.
        TReportLoadingScope loading(&report);
        report.SetModified(true);
    }
    EXPECT_FALSE(report.Modified());
}

TEST_F(ReportModelTest, UpdateLockNeverGoesBelowZero)
{
    // An unlock without a lock is ignored. Had the count gone to -1 here, the two locks that
    // follow would give 1 and not 2.
    report.EndUpdate();
    EXPECT_EQ(report.LockCount(), 0);
    report.BeginUpdate();
    report.BeginUpdate();
    EXPECT_EQ(report.LockCount(), 2);
    report.EndUpdate();
    report.EndUpdate();
    report.EndUpdate();
    EXPECT_EQ(report.LockCount(), 0);
}

TEST_F(ReportModelTest, LegacyVariablesGetValidUniqueNames)
{
    report.SetVariables({"a=1", "A=2", "9x=3", "Variables.total=4", "plain"});
    // Names are put in upper case and made unique without regard to case, so "A" clashes with "a"
    // and becomes VAR1. "9x" starts with a digit and becomes VAR2, the prefix "Variables." is
    // dropped, and an entry without a value gets an empty one.
    EXPECT_EQ(report.Variables(), (QStringList{"A=1", "VAR1=2", "VAR2=3", "TOTAL=4", "PLAIN="}));
    EXPECT_TRUE(report.Modified());
    // Blanks and prefix are removed first, leaving A, which is taken. VAR1 and VAR2 are in use as
    // well, so the result is VAR3.
    EXPECT_EQ(report.BeautifyVarName(" variables.a "), "VAR3");
    EXPECT_EQ(report.BeautifyVarName("new1"), "NEW1");
    // The legacy list is never written.
    EXPECT_FALSE(report.IsVariablesStored());
}

TEST_F(ReportModelTest, LegacyReportVersion)
{
    EXPECT_EQ(report.GetReportVersion(), "1.0.0.0");
    report.SetReportVersion("2.5");
    // A short version is filled up with zeros to four parts.
    EXPECT_EQ(report.GetReportVersion(), "2.5.0.0");
    EXPECT_TRUE(report.Modified());
}

// FindReportObject ignores case and reaches the option objects, the bands, and objects on the page
// or in a band. FindComponentByName also looks inside the bands but does not return a band itself,
// so "DataBand" gives null there.
TEST_F(ReportModelTest, FindReportObject)
{
    auto *pageBox = new TWZTestBox(&report);
    auto *bandBox = new TWZTestBox(report.Bands[7]);
    EXPECT_EQ(report.FindReportObject("PAGEOPTIONS"), report.PageOptions());
    EXPECT_EQ(report.FindReportObject("reportoptions"), report.ReportOptions());
    EXPECT_EQ(report.FindReportObject("DataOptions"), report.DataOptions());
    EXPECT_EQ(report.FindReportObject("databand"), report.Bands[4]);
    EXPECT_EQ(report.FindReportObject(pageBox->Name().toLower()), pageBox);
    EXPECT_EQ(report.FindReportObject(bandBox->Name()), bandBox);
    EXPECT_EQ(report.FindReportObject("nothing"), nullptr);
    EXPECT_EQ(report.FindReportObject(""), nullptr);
    EXPECT_EQ(report.FindComponentByName("DataBand"), nullptr);
    EXPECT_EQ(report.FindComponentByName(bandBox->Name()), bandBox);
}

TEST_F(ReportModelTest, AssignCopiesObjectsAndKeepsTheTargetsEvents)
{
    TWZReport source;
    auto *title = new TWZTestBox(source.Bands[1]);
    title->SetCaption("Title");
    title->SetWidthPix(200);
    auto *data = new TWZTestBox(source.Bands[4]);
    data->SetCaption("Data");
    new TWZTestBox(&source);
    source.Bands[4]->SetForceNewPage(true);
    source.ReportOptions()->SetDescription("copied");
    source.PageOptions()->SetColumnCount(3);
    source.DataOptions()->SetDatasetText("select * from orders");
    source.DataOptions()->SetFilter("total > 0");
    source.DataOptions()->ParamList()->Add()->SetName("since");
    source.SetModified(true);

    // An object in a band that is empty in the source. It has to disappear, since Assign replaces
    // the contents and does not merge them. It is created before OnChange is set, so it cannot add
    // to fired.
    new TWZTestBox(report.Bands[6]);
    int fired = 0;
    report.OnChange = [&](QObject *) { ++fired; };
    report.Assign(&source);

    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(report.Modified());
    EXPECT_TRUE(static_cast<bool>(report.OnChange));
    EXPECT_EQ(report.Bands[6]->ComponentCount(), 0);
    ASSERT_EQ(report.Bands[1]->ComponentCount(), 1);
    // The cast shows that the copy has the same class as the original and is not just a component
    // with the same name.
    auto *copy = qobject_cast<TWZTestBox *>(report.Bands[1]->Components(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), title->Name());
    EXPECT_EQ(copy->Caption(), "Title");
    EXPECT_EQ(copy->WidthPix(), 200);
    // The copied object has to refer to its new report; a pointer left on source would dangle once
    // source is destroyed.
    EXPECT_EQ(copy->OwnReport(), &report);
    EXPECT_EQ(report.ComponentCount(), 1);
    EXPECT_TRUE(report.Bands[4]->ForceNewPage());
    EXPECT_EQ(report.Bands[4]->Index(), 4);
    EXPECT_EQ(report.ReportOptions()->Description(), "copied");
    EXPECT_EQ(report.PageOptions()->ColumnCount(), 3);
    EXPECT_EQ(report.DataOptions()->DatasetText(), "select * from orders");
    EXPECT_EQ(report.DataOptions()->Filter(), "total > 0");
    ASSERT_EQ(report.DataOptions()->ParamList()->Count(), 1);
    EXPECT_EQ(report.DataOptions()->ParamList()->GetParam(0)->Name(), "since");
    // The update lock is back at zero, so later changes to the target can fire events again.
    EXPECT_EQ(report.LockCount(), 0);

    // Other sources are ignored.
    report.Assign(report.PageOptions());
    EXPECT_EQ(report.ComponentCount(), 1);
}

TEST_F(ReportModelTest, ClearRemovesObjectsHistoryAndSettings)
{
    RecordingCommands commands;
    new TWZTestBox(&report);
    auto *box = new TWZTestBox(report.Bands[4]);
    report.Parameters()->Add();
    report.ReportOptions()->SetAuthor("someone");
    // The width is changed after LoadBuilder, which gives the history an entry for Clear to
    // remove.
    report.LoadBuilder();
    box->SetWidthPix(10);
    ASSERT_TRUE(report.CanUndo());
    // Reset so that the flag found after Clear was set by Clear itself.
    report.SetModified(false);

    report.Clear();
    EXPECT_EQ(report.ComponentCount(), 0);
    EXPECT_EQ(report.Bands[4]->ComponentCount(), 0);
    EXPECT_FALSE(report.CanUndo());
    EXPECT_EQ(report.Parameters()->Count(), 0);
    EXPECT_EQ(report.ReportOptions()->Author(), "");
    EXPECT_TRUE(report.Modified());
    EXPECT_TRUE(report.IsEmpty());
}

TEST_F(ReportModelTest, UndoAndRedoReportTheCommandData)
{
    RecordingCommands commands;
    auto *box = new TWZTestBox(report.Bands[4]);
    report.LoadBuilder();
    box->SetCaption("first");
    QStringList data;
    report.OnUndoRedo = [&](QObject *, const QString &text) { data << text; };
    // The handlers are attached after the first caption change, so the two calls counted are one
    // from Undo and one from Redo.
    int changes = 0;
    report.OnChange = [&](QObject *) { ++changes; };

    report.Undo();
    // Undo takes back the caption and leaves the box, which was created before LoadBuilder, in its
    // band.
    EXPECT_EQ(box->Caption(), "");
    EXPECT_TRUE(report.CanRedo());
    report.Redo();
    EXPECT_EQ(box->Caption(), "first");
    const QString expected = QStringLiteral("Name=%1;Property=Caption").arg(box->Name());
    // Both directions pass the same text, made of the object's name and the property that changed.
    EXPECT_EQ(data, (QStringList{expected, expected}));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(report.Undoing());
    EXPECT_FALSE(report.Redoing());
}

TEST_F(ReportModelTest, AFailingUndoClearsItsRunningFlag)
{
    // A command whose Undo throws, to reach the path where undoing is interrupted halfway.
    class Failing : public IwzUndoRedoCommand {
    public:
        int Execute() override { return 1; }
        void Redo() override {}
        void Undo() override { throw Exception(QStringLiteral("cannot undo")); }
        QString GetData() override { return QString(); }
    };
    report.UndoRedoManager()->ExecCommand(std::make_shared<Failing>());
    // The exception reaches the caller. The running flag must be down again by then, and the
    // command stays in the history, so undo is still offered.
    EXPECT_THROW(report.Undo(), Exception);
    EXPECT_FALSE(report.Undoing());
    EXPECT_TRUE(report.CanUndo());
}

TEST_F(ReportModelTest, ResolvesPathsAgainstTheTemplateFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath("reports/sub"));
    ASSERT_TRUE(QDir(root).mkpath("data"));
    // The file has to exist: a path is resolved against the template folder only when there is
    // something at the result. Otherwise the text comes back unchanged, as for "missing" and
    // "none.txt".
    QFile file(root + "/reports/sub/list.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    report.SetTemplateFileName(root + "/reports/sub/report.dtt");
    EXPECT_EQ(report.ResolveFolderPath("..\\..\\data"), root + "/data");
    // A plain relative path is returned in its shortest form, but after the placeholder the ".."
    // parts are kept and only the separators are converted.
    EXPECT_EQ(report.ResolveFolderPath("<TEMPLATE_DIR>\\..\\..\\data"), root + "/reports/sub/../../data");
    EXPECT_EQ(report.ResolveFolderPath("missing"), "missing");
    EXPECT_EQ(report.ResolveFilePath("list.txt"), root + "/reports/sub/list.txt");
    // The placeholder is recognised in lower case too, and the doubled separator after it shrinks
    // to one.
    EXPECT_EQ(report.ResolveFilePath("<template_dir>\\\\list.txt"), root + "/reports/sub/list.txt");
    EXPECT_EQ(report.ResolveFilePath("none.txt"), "none.txt");

    report.SetTemplateFileName("");
    // Without a template file there is no folder to start from, and the backslashes stay as they
    // were given.
    EXPECT_EQ(report.ResolveFolderPath("..\\no-such-folder-7f3"), "..\\no-such-folder-7f3");
}

// --- streaming --------------------------------------------------------------

// Every stored property of two objects, by name, equal.
void expectSameProperties(const TPersistent *a, const TPersistent *b, const QString &where)
{
    ASSERT_EQ(a->ClassName(), b->ClassName()) << where.toStdString();
    for (const TPropertyInfo &info : TPropertyTable::Of(a).Properties()) {
        if (info.kind == pkUnsupported || info.kind == pkObject)
            continue;
        if (info.kind == pkCollection) {
            const auto *ca = static_cast<const TCollection *>(GetObjectProp(a, info));
            const auto *cb = static_cast<const TCollection *>(GetObjectProp(b, info));
            // The counts must agree before the loop, because it uses the indexes of ca on cb.
            ASSERT_EQ(ca->Count(), cb->Count()) << where.toStdString() << "." << info.name.toStdString();
            for (int i = 0; i < ca->Count(); ++i)
                expectSameProperties(ca->Items(i), cb->Items(i), where + "." + info.name + QString::number(i));
            continue;
        }
        EXPECT_EQ(GetPropValue(a, info.name), GetPropValue(b, info.name))
            << where.toStdString() << "." << info.name.toStdString();
    }
}

// Pairs the children by position, so a changed order is reported as well as a changed value. It
// goes one level deep.
void expectSameObjects(const TComponent *a, const TComponent *b)
{
    ASSERT_EQ(a->ComponentCount(), b->ComponentCount()) << a->Name().toStdString();
    for (int i = 0; i < a->ComponentCount(); ++i) {
        EXPECT_EQ(a->Components(i)->Name(), b->Components(i)->Name());
        expectSameProperties(a->Components(i), b->Components(i), a->Components(i)->Name());
    }
}

// Picks values that differ from the defaults. A property at its default is not written to the
// stream, so losing it there would go unnoticed.
void buildSample(TWZReport &r)
{
    TwzReportReportOptions &ro = *r.ReportOptions();
    ro.SetDescription("Orders by customer");
    ro.SetFormat(rfBinary);
    ro.SetDuplexMode(dpmVert);
    ro.SetGroupingExpression1("dataset_field_val('CUSTOMER')");
    ro.SetVariables({"total=0", "pages=1"});
    ro.SetReportVersion("3.2.1.0");
    ro.SetEnableColumns(false);
    TwzReportPageOptions &po = *r.PageOptions();
    po.SetLandscape(true);
    po.SetColumnCount(2);
    // The fractions used here, 20.5, 12.5 and 6.25, are exact in binary, so passing through text
    // cannot change them.
    po.SetLeftMarginMM(20.5f);
    po.SetColumnSpaceMM(4);
    po.SetPaperSizeName("Letter");
    r.Parameters()->Add("from", "Orders from", "2024-01-01", false, true, ftDate, "");
    r.Parameters()->Add("state", "State", "open", true, false, ftString, "open;closed");

    auto *title = new TWZTestBox(r.Bands[1]);
    // The apostrophe is also what encloses strings in the text form, so this caption comes back
    // whole only if it is escaped on writing and restored on reading.
    title->SetCaption("Orders, it's a list");
    title->SetLeftMM(12.5f);
    title->SetWidthMM(80);
    title->SetHeightMM(6.25f);
    title->SetFrame(wzFrameBottom | wzFrameTop);
    title->SetBackgroundColor("#FFEEDD");
    auto *line = new TWZTestBox(r.Bands[4]);
    line->SetOnPrint("VISIBLE := 'True'");
    line->SetHighlightCondition("dataset_field_val('AMOUNT') > 1000");
    line->SetHighlightBackgroundColor("#FF0000");
    line->SetHyperLink("=dataset_field_val('URL')");
    line->SetHyperLinkType(2);
    line->SetAlignToParent(true);
    auto *second = new TWZTestBox(r.Bands[4]);
    second->SetVisible(false);
    second->SetPenWidth(3);
    second->SetTag(7);
    auto *footer = new TWZTestBox(r.Bands[8]);
    footer->SetCaption("Page");
    auto *watermark = new TWZTestBox(&r);
    watermark->SetLineColor("=iif(page_number > 1, '#00FF00', '')");
    r.Bands[3]->SetVisible(true);
    r.Bands[3]->SetForceNewPage(true);
    r.Bands[4]->SetAdjustBottoms(true);
    r.Bands[8]->SetOnLastPage(false);
}

// What a template holds: the report's own (legacy and parameter)
// properties with the page objects, both options, every band with its
// objects.
QList<const TComponent *> parts(const TWZReport &r)
{
    QList<const TComponent *> list{&r, r.ReportOptions(), r.PageOptions()};
    for (const TWZBand *band : r.Bands)
        list << band;
    return list;
}

// The same list for a report that is read into. The two overloads must keep the same order.
QList<TComponent *> parts(TWZReport &r)
{
    QList<TComponent *> list{&r, r.ReportOptions(), r.PageOptions()};
    for (TWZBand *band : r.Bands)
        list << band;
    return list;
}

// A template reader resets what it reads into: properties at their
// defaults are not in the stream.
void resetBeforeReading(TComponent *part)
{
    if (auto *band = qobject_cast<TWZBand *>(part))
        band->SetToDefaults();
    else if (auto *options = qobject_cast<TwzReportReportOptions *>(part))
        options->SetToDefaults();
    else if (auto *page = qobject_cast<TwzReportPageOptions *>(part))
        page->SetToDefaults();
}

void expectSameReports(const TWZReport &a, const TWZReport &b)
{
    const auto pa = parts(a);
    // The cast picks the overload for writable reports, although the comparison only reads through
    // the result.
    const auto pb = parts(const_cast<TWZReport &>(b));
    for (qsizetype i = 0; i < pa.size(); ++i) {
        expectSameProperties(pa[i], pb[i], pa[i]->Name().isEmpty() ? "report" : pa[i]->Name());
        expectSameObjects(pa[i], pb[i]);
    }
    EXPECT_EQ(a.Parameters()->Count(), b.Parameters()->Count());
}

TEST_F(ReportModelTest, AReportStreamsAsTextAndBackEqual)
{
    buildSample(report);
    TWZReport read;
    // The cast to const selects the overload for writing; without it both calls would take the
    // other one.
    const auto from = parts(static_cast<const TWZReport &>(report));
    const auto to = parts(read);
    for (qsizetype i = 0; i < from.size(); ++i) {
        const QString text = WriteComponentText(from[i]);
        // The reset has to come before the read, since afterwards it would wipe out what was just
        // loaded.
        resetBeforeReading(to[i]);
        ReadComponentText(text, to[i]);
    }
    expectSameReports(report, read);
    ASSERT_EQ(read.Parameters()->Count(), 2);
    EXPECT_EQ(read.Parameters()->GetParam(0)->DataType(), ftDate);
    EXPECT_EQ(read.Parameters()->GetParam(1)->PossibleValues(), "open;closed");
    // The sample gave these names in lower case; the stored list holds them in upper case.
    EXPECT_EQ(read.ReportOptions()->Variables(), (QStringList{"TOTAL=0", "PAGES=1"}));
    auto *title = qobject_cast<TWZTestBox *>(read.Bands[1]->Components(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Caption(), "Orders, it's a list");
    // Positions are stored in millimetres, so this confirms that they lead to the same pixels
    // again.
    EXPECT_EQ(title->ClientRect(), static_cast<TWZTestBox *>(report.Bands[1]->Components(0))->ClientRect());
    // Reading into a band must leave it attached to its own report and not to the one that was
    // written.
    EXPECT_EQ(read.Bands[3]->OwnReport(), &read);
}

TEST_F(ReportModelTest, AReportStreamsAsBinaryAndBackEqual)
{
    buildSample(report);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The parts follow one another in a single buffer with nothing between them. Each read
    // therefore has to stop exactly where the next part begins, and the order has to be the one
    // used for writing.
    for (const TComponent *part : parts(static_cast<const TWZReport &>(report)))
        WriteComponent(buffer, part);
    buffer.seek(0);
    TWZReport read;
    for (TComponent *part : parts(read)) {
        resetBeforeReading(part);
        ReadComponent(buffer, part);
    }
    // Bytes left over here would mean that some part was not read to its end.
    EXPECT_TRUE(buffer.atEnd());
    expectSameReports(report, read);
}

// These texts are compared in full, so changing a default, adding a stored property or raising the
// engine version makes this test fail. Lines end in CR LF.
TEST_F(ReportModelTest, ANewReportWritesOnlyWhatDiffersFromTheDefaults)
{
    // Fonts, title, engine and report versions differ from their streaming
    // defaults; so do the 14 mm margins, the band heights and black lines.
    EXPECT_EQ(WriteComponentText(report.ReportOptions()).toStdString(),
              "object ReportOptions: TwzReportReportOptions\r\n"
              "  FontName = 'Arial'\r\n"
              "  DocumentTitle = 'wzReport'\r\n"
              "  EngineVersion = '4.0.2.1'\r\n"
              "  ReportVersion = '1.0.0.0'\r\n"
              "end\r\n");
    EXPECT_EQ(WriteComponentText(report.PageOptions()).toStdString(),
              "object PageOptions: TwzReportPageOptions\r\n"
              "  LeftMarginMM = 14.0\r\n"
              "  RightMarginMM = 14.0\r\n"
              "  TopMarginMM = 14.0\r\n"
              "  BottomMarginMM = 14.0\r\n"
              "end\r\n");
    const QString band = WriteComponentText(report.Bands[0]);
    EXPECT_TRUE(band.startsWith("object PageHeaderBand: TWZBand\r\n  HeightMM = ")) << band.toStdString();
    const QStringList lines = band.split("\r\n", Qt::SkipEmptyParts);
    // The first two lines are skipped, as the check above covers them without fixing the number of
    // the height. Visible and OnFirstPage appear because the page header band is false for both.
    EXPECT_EQ(lines.mid(2), (QStringList{"  Visible = False", "  LineColor = '#000000'", "  OnFirstPage = False",
                                         "end"}));
    auto *box = new TWZTestBox(report.Bands[4]);
    // The old setters still work but are translated on the way in: brush colour 3 is kept as the
    // text #008000, and frame 3 switches on border flags, the left one among them.
    box->SetBrushColor(3);
    box->SetFrame(3);
    const QString text = WriteComponentText(box);
    // This engine writes border flags and colour texts, never the legacy forms.
    EXPECT_FALSE(text.contains("Frame")) << text.toStdString();
    EXPECT_FALSE(text.contains("BrushColor")) << text.toStdString();
    EXPECT_TRUE(text.contains("BackgroundColor = '#008000'")) << text.toStdString();
    EXPECT_TRUE(text.contains("LeftBorderVisible = True")) << text.toStdString();
}

TEST_F(ReportModelTest, OldTemplatePropertiesStillLoad)
{
    auto *box = new TWZTestBox(report.Bands[4]);
    ReadComponentText("object TestBox1: TWZTestBox\r\n"
                      "  Frame = 12\r\n"
                      "  BrushColor = 9\r\n"
                      "  PenColor = 4\r\n"
                      "  HighlightBrushColor = 12\r\n"
                      "end\r\n",
                      box);
    // Frame is a set of flags. The value 12 gives the top and bottom borders, and it shares no bit
    // with the 3 of the previous test, which included the left one.
    EXPECT_TRUE(box->TopBorderVisible());
    EXPECT_TRUE(box->BottomBorderVisible());
    EXPECT_FALSE(box->LeftBorderVisible());
    // Each old colour number becomes a colour text under the newer property: brush 9 is #C0C0C0,
    // pen 4 is #000080 and highlight brush 12 is #FFFF00.
    EXPECT_EQ(box->BackgroundColor(), "#C0C0C0");
    EXPECT_EQ(box->LineColor(), "#000080");
    EXPECT_EQ(box->HighlightBackgroundColor(), "#FFFF00");

    // The report's own legacy settings.
    ReadComponentText("object wzReport: TWZReport\r\n"
                      "  DataSourceType = dstADO\r\n"
                      "  Columns = 3\r\n"
                      "  LeftMarginMM = 12.5\r\n"
                      "  Variables.Strings = (\r\n"
                      "    'a=1'\r\n"
                      "    'a=2')\r\n"
                      "end\r\n",
                      &report);
    EXPECT_EQ(report.DataSourceType(), dstADO);
    EXPECT_EQ(report.property("Columns").toInt(), 3);
    // Names read from a stream go through the same repair as in SetVariables, so the second "a"
    // becomes VAR1.
    EXPECT_EQ(report.Variables(), (QStringList{"A=1", "VAR1=2"}));
}

} // namespace
