// The object inspector in the designer window on the surface's fixture
// report: its rows for each selection, the values it reads, the edits it
// applies as undo steps, its editors through the prompt seams, its drawing
// and its docking.

#include "app/designer/RepDockPanel.h"
#include "app/designer/editors/propedit.h"
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/ListFrm.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/Exceptions.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// Drives the object inspector inside an opened designer window and compares its cells, the
// report's objects and the undo count after selections, edits, clicks and keys. Tests address a
// row by property id through row() and value(), because row numbers shift with the captions and
// with the open groups. apply() writes a cell and catches a refusal, whose text then lands in the
// shared errors list. An expanded flag set on the form shows its rows after the next selection or
// UpdateInspector(). Changes made directly on report objects bypass the inspector, so tests use
// them for preparation and clear or record the undo count before the edit they measure.
class InspectorGui : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        useRealInspector();
        // The real inspector is asked for before the window opens, so that the window comes up
        // with it. The docking test keeps the same order by hand when it makes its second window.
        open();
    }
    TInspFrm *insp() const { return frm->InspFrm; }
    TwzStringGridEx *grid() const { return insp()->Grid; }
    // Gives -1 when the current selection has no row for the id, which is also how tests check
    // that a closed group's children are gone.
    int row(int id) const { return frm->Inspector->GetRow(TPropertyId(id)); }
    // A missing row yields a marker text. An empty string would be mistaken for the empty cell
    // that several objects with differing values show.
    QString value(int id) const { return row(id) < 0 ? QStringLiteral("<no row>") : grid()->Cells(1, row(id)); }
    // Lists the property ids from top to bottom and skips rows that carry no property. An index
    // into this list can therefore differ from the grid's row number; row() gives the latter.
    QList<int> ids() const
    {
        QList<int> result;
        for (int r = 0; r < grid()->RowCount(); ++r)
            if (insp()->RowId(r) != TPropertyId::None)
                result << int(insp()->RowId(r));
        return result;
    }
    // Takes an index into the tree's node list: the tests use 0 for the report, 1 for the data
    // source and 2 for the page. Pending events are run so that the inspector has caught up before
    // its rows are read.
    void selectNode(int absIndex)
    {
        frm->TreeFrm->Tree()->setCurrentItem(frm->TreeFrm->Nodes().at(absIndex));
        QCoreApplication::processEvents();
    }
    // Types a value into a row and applies it as the grid does.
    void apply(int id, const QString &text)
    {
        const int r = row(id);
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, with the
        // failure recorded under the property id.
        ASSERT_GE(r, 0) << id;
        grid()->SetCells(1, r, text);
        try {
            frm->Inspector->ApplyGridValues(r);
        } catch (const Exception &e) {
            // A refused value arrives as an exception. Cancelling the same row puts the held value
            // back in the cell, and the message is kept for the test: after apply(131, "abc") the
            // errors list has one entry and the row shows the old height.
            frm->Inspector->Cancelling(r);
            errors << e.message();
        }
    }
    // Needs a property that has a row in the current selection, since the row number is handed on
    // unchecked.
    void expand(int id)
    {
        grid()->ExpandableRows().ExpandRow(row(id));
        QCoreApplication::processEvents();
    }
    // Floats the inspector tall enough to show every row.
    void floatTall()
    {
        // The inspector leaves the dock panel before it is floated. The height matters to tests
        // that click or sample pixels at a cell's rectangle, as the cell has to lie inside the
        // visible part of the grid.
        frm->Docking().LeftDockPanel()->RemoveClient(insp());
        frm->Docking().FloatToolWindow(insp(), frm->mapToGlobal(QPoint(400, 20)));
        insp()->resize(300, 760);
        QCoreApplication::processEvents();
    }
    // Runs pending events first, so that the kept picture shows the state after the last change
    // and not the one before it.
    QImage keepInspector(const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image = grabImage(insp());
        keepArtefact(image, QStringLiteral("object-inspector"), name);
        return image;
    }
};

TEST_F(InspectorGui, RowSetsFollowTheSelectionInTheOrderOfTheirCaptions)
{
    TWZBand *data = report->Bands[bData];
    struct Case {
        const char *name;
        std::function<void()> select;
        QList<int> ids;
    };
    const Case cases[] = {
        {"label", [&] { select({title}); }, {191, 193, 192, 194, 171, 101, 241, 111, 131, 195, 163, 162,
                                             251, 142, 132, 102, 161, 301, 261, 262, 133, 141, 134, 196}},
        // Several: no Name, and the rest as for one.
        {"two labels",
         [&] {
             select({heads[0], heads[1]});
         },
         {191, 193, 192, 194, 171, 101, 241, 111, 131, 195, 163, 162,
          251, 142, 132, 161, 301, 261, 262, 133, 141, 134, 196}},
        {"database text", [&] { select({texts[0]}); }, {191, 193, 192, 194, 171, 101, 181, 197, 241, 111, 131, 195, 163,
                                                        162, 251, 142, 132, 102, 161, 261, 262, 133, 141, 134, 196}},
        {"shape on the page", [&] { select({shape}); }, {221, 131, 142, 132, 102, 161, 224, 229, 133, 141, 134}},
        {"data band", [&] { select({data}); }, {171, 101, 51, 111, 131, 163, 162, 52, 53, 54, 141}},
        {"label and shape",
         [&] {
             // What remains is the ids that both single lists hold, less the name: 131, 142, 132,
             // 161, 133, 141, 134. The label's 191 and the shape's 221, for example, drop out
             // because the other object has no such row.
             select({title, shape});
         },
         {131, 142, 132, 161, 133, 141, 134}},
        {"band and label",
         [&] {
             // Here 171 is missing too, although the data band and the label each show it when
             // selected alone. Two labels together do keep it, so a plain intersection of the two
             // lists would give a wrong expectation.
             select({data, title});
         },
         {101, 111, 131, 163, 162, 141}},
        {"report node", [&] { selectNode(0); }, {10, 15, 1, 12, 13, 3, 11, 0, 2, 16, 17, 7, 14, 4, 21, 5}},
        {"data-source node", [&] { selectNode(1); }, {8, 9}},
        {"page node", [&] { selectNode(2); }, {31, 32, 33, 34, 39, 41, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run one after another in the same window, so each comparison after the first
        // also shows that rows of the previous selection are gone.
        c.select();
        EXPECT_EQ(ids(), c.ids);
    }
}

// A language module whose captions sort otherwise: the rows follow it and
// the children stay under their header.
TEST_F(InspectorGui, RowsFollowTheCaptionsOfTheLanguageModule)
{
    QTemporaryDir dir;
    QFile module(dir.filePath(QStringLiteral("ukrainian.lng")));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    // The caption numbers are the property ids plus 40000. 40134 renames row 134 so that it sorts
    // to the front, and 40221 renames the header 221 so that it sorts behind 141, taking its
    // children 222 and 223 along.
    module.write(QByteArray("40134=Aaa width\n40221=Zbrush\n"));
    // Closing writes the buffered bytes out, so the loader finds the complete module on disk.
    module.close();
    SetLanguageModuleFolder(dir.path());
    // English again also when an expectation stops the test.
    struct English {
        // The guard is declared after the temporary folder and so destroyed before it: the module
        // is unloaded and the folder setting cleared while the folder still exists.
        ~English()
        {
            UnloadLanguageModule();
            SetLanguageModuleFolder(QString());
        }
    } english;
    int index = 1;
    ASSERT_TRUE(LoadLanguageModule(false, index));
    // The group is opened before the selection, so the selection itself builds the rows with the
    // two brush children in them.
    frm->InspFrm->BrushExpanded = true;
    select({shape});
    EXPECT_EQ(ids(), (QList<int>{134, 131, 142, 132, 102, 161, 224, 229, 133, 141, 221, 222, 223}));
    EXPECT_EQ(grid()->Cells(0, row(221)), "Zbrush");
}

TEST_F(InspectorGui, GroupsStayOpenAcrossSelectionsAndListTheirChildren)
{
    select({title});
    expand(111);
    const QList<int> frame = {112, 113, 114, 115, 116, 117, 118};
    // Takes the seven rows directly below the frame header. Without a header indexOf() gives -1,
    // the slice starts at the first row and the comparison fails instead of reading out of range.
    EXPECT_EQ(ids().mid(ids().indexOf(111) + 1, 7), frame);
    EXPECT_TRUE(frm->InspFrm->FrameExpanded);
    EXPECT_TRUE(insp()->RowKey(row(111)).startsWith(QStringLiteral("property-frame|-7/")));

    // The frame of the next object is open too: an image's rows.
    auto *image = make<TWZImage>(report->Bands[bPageHeader], "Logo", 20, 2, 40, 40);
    // The image was put on the band in code, so the tree is brought up to date before the new
    // object is selected.
    frm->UpdateTree();
    select({image});
    EXPECT_EQ(ids().mid(ids().indexOf(111) + 1, 7), frame);

    select({shape});
    expand(224);
    QStringList pen;
    // Walks the four rows below the pen header by position, which checks that the children stand
    // directly under it and in the order of their captions. trimmed() removes the blanks around a
    // caption.
    for (int r = row(224) + 1; r <= row(224) + 4; ++r)
        pen << grid()->Cells(0, r).trimmed();
    EXPECT_EQ(pen, (QStringList{"Color", "Mode", "Style", "Width"}));

    // Collapsing takes the children out again and the flag with them.
    grid()->ExpandableRows().CollapseRow(row(224));
    QCoreApplication::processEvents();
    EXPECT_FALSE(frm->InspFrm->PenExpanded);
    // The child's row is really taken out of the grid, not just hidden, so the lookup finds
    // nothing.
    EXPECT_EQ(row(225), -1);
}

TEST_F(InspectorGui, ValuesReadFromOneObjectAndFromTheReportOptions)
{
    // Set before the selection, because the cells are filled with the separator in force at that
    // time. It accounts for the comma in the left position and in the margin "10,00" further down.
    frm->UserFormatSettings.DecimalSeparator = QLatin1Char(',');
    title->SetBackgroundColor(QStringLiteral("#FF0000"));
    title->SetFontSize(9);
    select({title});
    // The label is already selected, so opening the group in code needs an explicit update before
    // the font size has a row to read.
    frm->InspFrm->FontExpanded = true;
    frm->Inspector->UpdateInspector();
    EXPECT_EQ(value(102), "Title");
    EXPECT_EQ(value(101), "#FF0000");
    EXPECT_EQ(value(247), "9");
    EXPECT_EQ(value(141), BoolToYesNoText(true));
    EXPECT_EQ(value(191), HorzAlignmentToName(title->Align()));
    EXPECT_EQ(value(132), QString::number(title->LeftMM(), 'f', 2).replace('.', ','));

    report->ReportOptions()->SetDuplexMode(dpmSimplex);
    report->ReportOptions()->SetFormat(rfText);
    selectNode(0);
    EXPECT_EQ(value(13), "dpmSimplex");
    EXPECT_EQ(value(11), "rfText");
    // A name outside the enumeration is refused and the row shows the value.
    apply(11, "rfPdf");
    ASSERT_FALSE(errors.isEmpty());
    // The refusal is checked from three sides: the message names the typed text, the report keeps
    // its format, and the cell goes back from "rfPdf" to "rfText".
    EXPECT_EQ(errors.last(), "'rfPdf' is not a valid report format");
    EXPECT_EQ(report->ReportOptions()->Format(), rfText);
    EXPECT_EQ(value(11), "rfText");
    apply(13, "dpmVert");
    EXPECT_EQ(report->ReportOptions()->DuplexMode(), dpmVert);
    selectNode(2);
    frm->InspFrm->MarginsExpanded = true;
    frm->Inspector->UpdateInspector();
    EXPECT_EQ(value(36), "10,00");
    EXPECT_EQ(value(39), OrientationToName(false));
}

TEST_F(InspectorGui, OneValueForSeveralObjectsIsOneUndoStep)
{
    heads[0]->SetFontSize(8);
    heads[1]->SetFontSize(10);
    // Direct setters prepared the two sizes. Clearing the history afterwards lets the counts below
    // start from 0 and measure the inspector's edits alone.
    report->UndoRedoManager()->Clear();
    frm->InspFrm->FontExpanded = true;
    select({heads[0], heads[1]});
    // Sizes 8 and 10 have no common value, so the cell is empty. After 12 is applied to both the
    // cell shows 12, and after the undo it is empty again.
    EXPECT_EQ(value(247), "");

    // An emptied cell leaves several objects as they are.
    apply(247, "");
    EXPECT_EQ(undoSteps(), 0);
    apply(247, "12");
    EXPECT_EQ(heads[0]->FontSize(), 12);
    EXPECT_EQ(heads[1]->FontSize(), 12);
    // Both labels change within one step, so a single undo has to bring back two different sizes,
    // 8 and 10, and not one common value.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(value(247), "12");
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(heads[0]->FontSize(), 8);
    EXPECT_EQ(heads[1]->FontSize(), 10);
    EXPECT_EQ(value(247), "");

    // On Print counts an empty cell: both scripts are cleared.
    heads[0]->SetOnPrint(QStringLiteral("x := 1"));
    heads[1]->SetOnPrint(QStringLiteral("x := 1"));
    select({heads[0], heads[1]});
    EXPECT_EQ(value(161), "x := 1");
    // The row was filled, since both scripts were equal, and is now emptied. Unlike the font size
    // above, where an empty text means no change, an empty script is a value and is written to
    // both objects.
    apply(161, "");
    EXPECT_EQ(heads[0]->OnPrint(), "");
    EXPECT_EQ(heads[1]->OnPrint(), "");
}

TEST_F(InspectorGui, CanonicalTextsAndRefusedValuesChangeNothing)
{
    select({title});
    report->UndoRedoManager()->Clear();
    // Hidden directly on the object, so that the short answer "y" has something to change. The row
    // then has to show the full yes text in place of the typed letter.
    title->SetVisible(false);
    apply(141, "y");
    EXPECT_TRUE(title->Visible());
    EXPECT_EQ(value(141), BoolToYesNoText(true));

    // A height that is not a number: the conversion error, no change, no step.
    const float height = title->HeightMM();
    const int steps = undoSteps();
    apply(131, "abc");
    // Exactly one error also shows that the "y" applied before was accepted without a message.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.last(), "'abc' is not a valid floating point value");
    EXPECT_EQ(title->HeightMM(), height);
    EXPECT_EQ(undoSteps(), steps);
    // A refused edit must not leave its transaction open, besides leaving the height and the step
    // count as they were.
    EXPECT_FALSE(report->UndoRedoManager()->InTransaction());
    EXPECT_EQ(value(131), QString::number(height, 'f', 2));

    // A width typed for an auto-sized label changes nothing.
    title->SetAutoSize(true);
    const float width = title->WidthMM();
    // No error is expected here, only an unchanged width: the size of an auto-sized label follows
    // from its text and font.
    apply(134, "99");
    EXPECT_EQ(title->WidthMM(), width);
}

TEST_F(InspectorGui, RenamingChecksTheNameAndKeepsTreeAndRowInStep)
{
    select({title});
    const QString colour = title->BackgroundColor();
    // Puts a known step on the undo stack before the refused rename. If the refusal left a step of
    // its own, the undo below would take that one back and the colour would stay #00FF00.
    apply(101, "#00FF00");
    const int steps = undoSteps();
    apply(102, "Head1");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), "An object named Head1 already exists.");
    EXPECT_EQ(value(102), "Title");
    // The grid stays on the name row after the refusal, so the user is still at the cell that has
    // to be corrected.
    EXPECT_EQ(grid()->Row(), row(102));
    EXPECT_FALSE(report->UndoRedoManager()->InTransaction());
    EXPECT_EQ(undoSteps(), steps);
    // The next undo takes back the step before the refused name.
    report->Undo();
    EXPECT_EQ(title->BackgroundColor(), colour);

    apply(102, "1st");
    EXPECT_EQ(errors.last(), "Invalid object name.");
    EXPECT_EQ(title->Name(), "Title");

    // A valid name has to reach the object, the tree node and the row. The undo then has to bring
    // the old name back in the same three places.
    apply(102, "Caption");
    EXPECT_EQ(title->Name(), "Caption");
    EXPECT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("Caption")), nullptr);
    EXPECT_EQ(value(102), "Caption");
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(title->Name(), "Title");
    EXPECT_NE(frm->TreeFrm->FindNodeByName(QStringLiteral("Title")), nullptr);
    EXPECT_EQ(value(102), "Title");
}

TEST_F(InspectorGui, BrushRowsKeepStyleAndColourTogether)
{
    select({shape});
    frm->InspFrm->BrushExpanded = true;
    frm->Inspector->UpdateInspector();
    // Starts from a green solid brush. Choosing style 1 turns the colour to #FFFFFF, and choosing
    // a colour afterwards turns the style back to 0, so each of the two rows also changes what the
    // other shows.
    shape->SetBackgroundColor(QStringLiteral("#00FF00"));
    apply(223, BrushStyleToName(1));
    EXPECT_EQ(shape->BrushStyle(), 1);
    EXPECT_EQ(shape->BackgroundColor(), "#FFFFFF");
    EXPECT_EQ(value(222), "#FFFFFF");
    apply(222, "#FF0000");
    EXPECT_EQ(shape->BrushStyle(), 0);
    EXPECT_EQ(value(223), BrushStyleToName(0));
}

TEST_F(InspectorGui, MovingAColumnObjectSwitchesColumnsOff)
{
    ASSERT_TRUE(report->ReportOptions()->EnableColumns());
    select({title});
    apply(132, "20");
    // Moving the title leaves columns on. Only the move of a database text below switches them
    // off, so the test covers both sides of the rule.
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
    select({texts[1]});
    const int left = texts[1]->LeftPix();
    const int steps = undoSteps();
    apply(132, "70");
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());
    // The move and the columns switched off are one step: one undo takes
    // both back.
    EXPECT_EQ(undoSteps(), steps + 1);
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(texts[1]->LeftPix(), left);
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
}

TEST_F(InspectorGui, LandscapeOnThePageNodeSwapsThePageSize)
{
    // The page size the fixture reports for the printer, upright. Landscape exchanges the two, so
    // the surface has to show a width of 1123 and a height of 794.
    printerPage = QSize(794, 1123);
    selectNode(2);
    apply(39, OrientationToName(true));
    EXPECT_TRUE(report->PageOptions()->Landscape());
    EXPECT_EQ(surface()->PageWidth(), 1123);
    EXPECT_EQ(surface()->PageHeight(), 794);
    apply(39, "Portrait");
    EXPECT_FALSE(report->PageOptions()->Landscape());
}

TEST_F(InspectorGui, TypedValueGoesToTheObjectsItWasTypedFor)
{
    select({title});
    grid()->FocusCell(1, row(301), true);
    grid()->SetEditorMode(true);
    ASSERT_TRUE(grid()->GridEditor());
    grid()->GridEditor()->setText(QStringLiteral("Typed"));
    // setText() on a Qt line edit clears the modified mark, so it is set by hand to make the text
    // count as typed by the user.
    grid()->GridEditor()->setModified(true);
    // The surface selects another object, as a click elsewhere does.
    surface()->SelectReportObject(pageLabel, false);
    QCoreApplication::processEvents();
    // The pending text has to be applied before the rows change over to the new selection. Applied
    // later, it would land on the page label.
    EXPECT_EQ(title->Text(), "Typed");
    EXPECT_NE(pageLabel->Text(), "Typed");
}

TEST_F(InspectorGui, TreeStatePictureTogglesVisibleInOneStep)
{
    select({title});
    const int steps = undoSteps();
    // Calls the inspector by property id, without a grid row being edited. The change still has to
    // be one undo step and has to turn the node's state picture to 1, the one for a hidden object.
    frm->Inspector->ApplyPropertyValue(TPropertyId::Visible, BoolToYesNoText(false));
    EXPECT_FALSE(title->Visible());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(TTreeFrm::StateIndex(frm->TreeFrm->GetNodeFromObject(title)), 1);
}

TEST_F(InspectorGui, EditorsFilterKeysLimitLengthAndProtectRows)
{
    select({title});
    frm->InspFrm->FontExpanded = true;
    frm->Inspector->UpdateInspector();
    struct Case {
        int id;
        const char *typed;
        const char *kept;
    };
    // The typed keys are filtered by property. The font size drops the letter of "1a2", row 261
    // drops the minus sign, the left position keeps sign and point but loses the x, the width
    // keeps the point but not the sign, and the font name takes letters.
    const Case cases[] = {
        {247, "1a2", "12"}, {261, "-5", "5"}, {132, "-1.5x", "-1.5"}, {134, "-2.5", "2.5"}, {246, "Arial", "Arial"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        grid()->FocusCell(1, row(c.id), true);
        grid()->SetEditorMode(true);
        TwzGridEdit *editor = grid()->GridEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        // The editor opens with the label's value in it. Emptying it first leaves the filtered
        // keys as the whole text to compare.
        editor->del();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.kept));
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    int limit = -1;
    grid()->FocusCell(1, row(247), true);
    // The handler is given no row and goes by the focused cell, so the focus has to be moved
    // before each call. The limit starts at -1, so a handler that set nothing would fail the test.
    grid()->OnGetEditLimit(grid(), limit);
    EXPECT_EQ(limit, 4);
    grid()->FocusCell(1, row(131), true);
    grid()->OnGetEditLimit(grid(), limit);
    EXPECT_EQ(limit, 6);
    for (int id : {141, 241, 243, 111}) {
        // Starts as the opposite of what is expected, so the handler has to set it. The check of
        // the text row below starts at true for the same reason.
        bool readOnly = false;
        grid()->OnGetEditReadOnly(grid(), 1, row(id), readOnly);
        EXPECT_TRUE(readOnly) << id;
    }
    bool readOnly = true;
    grid()->OnGetEditReadOnly(grid(), 1, row(301), readOnly);
    EXPECT_FALSE(readOnly);

    // Buttons: one label has the editors, two have none of them.
    auto button = [&](int id) {
        // ibNone is both the starting value and the expected answer for rows without a button, so
        // a handler that leaves the style alone passes as well.
        TInplaceButtonStyle style = ibNone;
        grid()->OnGetEditButtonStyle(grid(), 1, row(id), style);
        return style;
    };
    EXPECT_EQ(button(301), ibEllipsis);
    EXPECT_EQ(button(101), ibEllipsis);
    EXPECT_EQ(button(191), ibAuto);
    select({heads[0], heads[1]});
    // These rows open an editor for one object's content. With two labels selected the buttons are
    // gone, while the first label alone had an ellipsis on 301.
    for (int id : {301, 161, 162, 142, 241})
        EXPECT_EQ(button(id), ibNone) << id;
    // "On first page" of the data band has no list; of the page header it has.
    select({report->Bands[bData]});
    EXPECT_EQ(button(52), ibNone);
    select({report->Bands[bPageHeader]});
    EXPECT_EQ(button(52), ibAuto);
}

TEST_F(InspectorGui, SpaceAndTheBoxToggleYesNoRows)
{
    // The clicks below use the rectangle of the visible row, which has to lie inside the viewport.
    // The docked inspector may be too low for that.
    floatTall();
    select({title});
    const QRect cell = grid()->CellRect(1, row(141));
    const QRect box = TInspFrm::CheckBoxRect(cell);
    ASSERT_TRUE(title->Visible());
    // Left of the box nothing happens.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 2, box.center().y()));
    EXPECT_TRUE(title->Visible());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_FALSE(title->Visible());
    EXPECT_EQ(value(141), BoolToYesNoText(false));
    grid()->FocusCell(1, row(141), true);
    grid()->setFocus();
    // The key goes to the cell's editor if one is open and to the grid if not, as the keyboard
    // focus would have it. The cast gives both branches of the conditional the same pointer type.
    QTest::keyClick(grid()->GridEditor() ? static_cast<QWidget *>(grid()->GridEditor()) : grid(), Qt::Key_Space);
    EXPECT_TRUE(title->Visible());

    // An empty yes/no row (mixed values) cannot be toggled.
    heads[0]->SetVisible(false);
    // One label hidden and one shown give an empty cell. A click on the place of the box must
    // leave both as they are, since there is no single state to turn round.
    select({heads[0], heads[1]});
    EXPECT_EQ(value(141), "");
    const QRect mixed = TInspFrm::CheckBoxRect(grid()->CellRect(1, row(141)));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, mixed.center());
    EXPECT_FALSE(heads[0]->Visible());
    EXPECT_TRUE(heads[1]->Visible());
}

TEST_F(InspectorGui, EllipsisEditorsGoThroughTheSeams)
{
    QList<TPromptRequest> dialogs;
    // Records each dialog that is asked for and answers OK in its place, so no real dialog opens
    // and waits.
    TScopedPromptHandler prompts([&](const TPromptRequest &request) -> std::optional<int> {
        dialogs << request;
        return IDOK;
    });
    QList<ValueRequest> values;
    // The handler captures this by reference, so the font part further down can change the answer
    // without a second handler.
    QString answer = QStringLiteral("#112233");
    ScopedValueRequestHandler valueHandler([&](const ValueRequest &request) -> std::optional<QString> {
        values << request;
        return answer;
    });
    select({title});
    // A fatal failure inside the helper would return only from the helper. The macro stops the
    // test as well, before values[0] is read from a list that may be empty.
    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(101)));
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].kind, ValueRequest::Color);
    EXPECT_EQ(title->BackgroundColor(), "#112233");
    EXPECT_EQ(value(101), "#112233");

    // An expression colour opens the builder instead.
    apply(101, "=iif(1=1, '#FF0000', '#00FF00')");
    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(101)));
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().Dialog, "ExpressionBuilder");
    EXPECT_EQ(values.size(), 1);

    // Set on the object without refreshing the inspector, yet the request has to carry this text,
    // so the editor opens on what the object holds now.
    title->SetOnPrint(QStringLiteral("a := 2"));
    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(161)));
    EXPECT_EQ(dialogs.last().Dialog, "ExpressionBuilder");
    EXPECT_EQ(dialogs.last().Message, "a := 2");

    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(301)));
    EXPECT_EQ(dialogs.last().Dialog, "PropEdit");

    // The font request: name, size and styles; colour and charset stay.
    title->SetForegroundColor(QStringLiteral("#0000FF"));
    // With automatic size on, a larger font has to change the width as well. The step count taken
    // below shows that font and new width form a single undo step.
    title->SetAutoSize(true);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(20);
    font.setBold(true);
    // The answer travels as Qt's text form of a font, which has name, size and styles but no
    // colour. The blue set above must therefore survive.
    answer = font.toString();
    const int steps = undoSteps();
    const int widthBefore = title->WidthPix();
    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(241)));
    EXPECT_EQ(values.last().kind, ValueRequest::Font);
    EXPECT_EQ(title->FontName(), "DejaVu Serif");
    EXPECT_EQ(title->FontSize(), 20);
    EXPECT_TRUE(title->FontBold());
    EXPECT_EQ(title->ForegroundColor(), "#0000FF");
    EXPECT_NE(title->WidthPix(), widthBefore);
    EXPECT_EQ(undoSteps(), steps + 1);

    selectNode(0);
    ASSERT_NO_FATAL_FAILURE(pressCellButton(grid(), 1, row(0)));
    EXPECT_EQ(dialogs.last().Dialog, "ListDialog");
}

TEST_F(InspectorGui, TheVariablesEditorProposesAndChecksVariableNames)
{
    QStringList messages;
    TScopedPromptHandler prompts([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == "ListDialog")
            return std::nullopt; // the real list editor
        messages << request.Message;
        return IDOK;
    });
    frm->ReportDesignerBox->Report()->ReportOptions()->SetVariables({QStringLiteral("TOTAL=0")});
    selectNode(0);
    QString proposed;
    whenShown<TListFrm>([&](TListFrm *list) {
        // The inner handler has to be in place before the add button is clicked. The click on the
        // list's OK button relies on the entry dialog having been filled in and closed by then.
        whenShown<TEnterFrm>([&](TEnterFrm *enter) {
            proposed = enter->Edit1->text();
            // The first name has a blank inside and is refused with a message while the dialog
            // stays open. The second try in the same dialog is accepted.
            enter->Edit1->setText("my var = x");
            QTest::mouseClick(enter->OkBtn, Qt::LeftButton);
            ASSERT_TRUE(enter->isVisible()) << "a name with a blank is refused";
            enter->Edit1->setText("count=1");
            QTest::mouseClick(enter->OkBtn, Qt::LeftButton);
        });
        QTest::mouseClick(list->AddBtn, Qt::LeftButton);
        QTest::mouseClick(list->OkBtn, Qt::LeftButton);
    });
    grid()->FocusCell(1, row(0), true);
    QCoreApplication::processEvents();
    // The list is opened by keyboard this time: Ctrl+Return in the focused cell does what a click
    // on its button does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(proposed, "VAR1=");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Invalid variable name")) << messages[0].toStdString();
    // The accepted "count=1" is stored as "COUNT=1", after the variable that was already there.
    EXPECT_EQ(frm->ReportDesignerBox->Report()->ReportOptions()->Variables(), QStringList({"TOTAL=0", "COUNT=1"}));
}

TEST_F(InspectorGui, DrawsCheckBoxesSwatchesAndSamples)
{
    title->SetBackgroundColor(QStringLiteral("#FF0000"));
    floatTall();
    select({title});
    // Puts the focused cell on the first row, away from the rows whose pixels are read below.
    grid()->FocusCell(1, 0, true);
    QImage image = grabImage(grid()->viewport());
    const QRect box = TInspFrm::CheckBoxRect(grid()->CellRect(1, row(141)));
    // The tick of the checked picture and the white inside of the box.
    EXPECT_EQ(QColor(image.pixel(box.left() + 1, box.top() + 1)), QColor(Qt::white));
    // The corner pixel belongs to the grey frame, and one pixel further in on both axes is already
    // the white inside. Shifting the box by a single pixel breaks one of the two checks.
    EXPECT_EQ(QColor(image.pixel(box.left(), box.top())), QColor(0x80, 0x80, 0x80));
    const QRect colour = grid()->CellRect(1, row(101));
    // Ten pixels from the cell's left edge and half way down lies inside the colour swatch. The
    // same point is read again once an expression is entered, where it must no longer be red.
    EXPECT_EQ(QColor(image.pixel(colour.left() + 2 + 8, colour.center().y())), QColor(Qt::red));
    keepInspector(QStringLiteral("label"));

    // An expression leaves the swatch hollow; an empty value shows none.
    apply(101, "=iif(1=1, '#FF0000', '#00FF00')");
    image = grabImage(grid()->viewport());
    EXPECT_NE(QColor(image.pixel(colour.left() + 2 + 8, colour.center().y())), QColor(Qt::red));

    select({shape});
    frm->InspFrm->PenExpanded = true;
    frm->InspFrm->BrushExpanded = true;
    // The flags were set after the selection, so the rows of the two groups appear only with this
    // update.
    frm->Inspector->UpdateInspector();
    keepInspector(QStringLiteral("shape-groups"));

    // With the data offset every value starts at 44 pixels.
    insp()->OffsetCheck->setChecked(true);
    for (int r = 0; r < grid()->RowCount(); ++r)
        EXPECT_EQ(insp()->ValueTextOffset(r), 44);
    keepInspector(QStringLiteral("data-offset"));
}

// At its opening width, docked below the tree, the inspector shows every
// caption of every selection whole, bold where the row is a main row, and
// a value column that still holds a dozen digits beside its edit button.
TEST_F(InspectorGui, TheCaptionsShowWholeAtTheOpeningWidthBesideUsableValues)
{
    // The width under test is the one the docked inspector opens with, so a floating inspector
    // would make the measurements meaningless.
    ASSERT_TRUE(insp()->Docked());
    TWZBand *data = report->Bands[bData];
    struct Case {
        const char *name;
        std::function<void()> select;
    };
    const Case cases[] = {
        {"report node", [&] { selectNode(0); }}, {"page node", [&] { selectNode(2); }},
        {"label", [&] { select({title}); }},     {"database text", [&] { select({texts[0]}); }},
        {"shape", [&] { select({shape}); }},     {"data band", [&] { select({data}); }},
    };
    // Captions start past the group marker, 21 pixels into their cell.
    const int captionLeft = 21;
    QFont bold = grid()->font();
    bold.setBold(true);
    const QFontMetrics plain(grid()->font());
    const QFontMetrics main(bold);
    // Twelve digits in the grid's font plus 16 pixels for the edit button are the least a value
    // column may offer.
    const int usableValue = plain.horizontalAdvance(QStringLiteral("000000000000")) + 16;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        // Child rows have captions too, so the groups are opened before measuring. A flag whose
        // group does not occur in the selection adds no rows.
        frm->InspFrm->MarginsExpanded = frm->InspFrm->FrameExpanded = frm->InspFrm->FontExpanded = true;
        frm->Inspector->UpdateInspector();
        QCoreApplication::processEvents();
        const int captions = grid()->ColWidths(0);
        // The two columns together must not exceed the viewport, so widening the caption column
        // cannot push the values out of sight.
        EXPECT_LE(captions + grid()->ColWidths(1), grid()->viewport()->width());
        EXPECT_GE(grid()->ColWidths(1), usableValue);
        int shown = 0;
        for (int r = 0; r < grid()->RowCount(); ++r) {
            const TPropertyId id = insp()->RowId(r);
            if (id == TPropertyId::None)
                continue;
            ++shown;
            const QString caption = grid()->Cells(0, r);
            // Main rows are drawn bold and need more room than the same text in the plain font, so
            // each caption is measured in the font it is drawn with.
            const QFontMetrics &metrics = PropertyEntry(id).Flags.testFlag(TPropertyFlag::MainRow) ? main : plain;
            EXPECT_LE(captionLeft + metrics.horizontalAdvance(caption), captions) << caption.toStdString();
        }
        // Without this a selection that shows no rows would pass, as the loop would have checked
        // nothing.
        EXPECT_GT(shown, 0);
        keep(QStringLiteral("inspector-captions-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-')));
    }
}

TEST_F(InspectorGui, DocksBelowTheTreeFloatsAndTakesTheTreeDropped)
{
    // The order of the list is part of the check: the tree comes first and the inspector below it.
    EXPECT_EQ(frm->Docking().LeftDockPanel()->DockClients(), (QList<QWidget *>{frm->TreeFrm, insp()}));
    EXPECT_TRUE(insp()->isVisible());
    EXPECT_EQ(insp()->minimumSize(), QSize(136, 160));
    keep(QStringLiteral("inspector-docked"));

    // The drop sides by fifths of the client area.
    const QSize client(200, 500);
    struct Case {
        QPoint at;
        TDockSide side;
    };
    // For a client of 200 by 500 a fifth is 40 pixels across and 100 down. So x = 10 is left, x =
    // 195 is past 160 and right, y = 20 is top, y = 480 is past 400 and bottom, and the middle is
    // the client area itself.
    for (const Case &c :
         {Case{{10, 250}, TDockSide::Left}, Case{{195, 250}, TDockSide::Right}, Case{{100, 20}, TDockSide::Top},
          Case{{100, 480}, TDockSide::Bottom}, Case{{100, 250}, TDockSide::Client}})
        EXPECT_EQ(TInspFrm::DropSide(client, c.at), int(c.side)) << c.at.x() << "," << c.at.y();

    // The tree dropped on the left fifth of the docked inspector stands at
    // its left in the same panel.
    TDockSide side = TDockSide::Client;
    const QPoint leftFifth = insp()->mapToGlobal(QPoint(insp()->width() / 10, insp()->height() / 2));
    // The side is an output that starts as Client, so Left can only come from the call. The point
    // is a tenth of the width in, inside the left fifth, and at half the height, clear of the top
    // and bottom fifths.
    QWidget *target = frm->Docking().LeftDockPanel()->DropTarget(leftFifth, frm->TreeFrm, side);
    EXPECT_EQ(target, insp());
    EXPECT_EQ(side, TDockSide::Left);

    // Closing the docked inspector hides it; the panel stays for the tree.
    insp()->close();
    EXPECT_FALSE(insp()->isVisible());
    // Closing by the window itself has to clear the menu command's check mark as well. Otherwise
    // using the command next would not show the inspector again.
    EXPECT_FALSE(command("NInsp")->isChecked());
    EXPECT_TRUE(frm->Docking().LeftDockPanel()->isVisible());
    useCommand("NInsp");
    EXPECT_TRUE(insp()->isVisible());

    // Floating, it keeps its size and stays usable.
    frm->Docking().LeftDockPanel()->RemoveClient(insp());
    frm->Docking().FloatToolWindow(insp(), frm->mapToGlobal(QPoint(500, 100)));
    select({title});
    EXPECT_FALSE(insp()->Docked());
    keepInspector(QStringLiteral("floating"));

    // Both layouts come back on the next opening.
    frm->close();
    // From here on frm is a new window, so earlier pointers to the old forms must not be used. The
    // inspector operations are made and given their owner before the stored layout is opened.
    makeDesigner();
    frm->Inspector = std::make_unique<TInspectorOperations>();
    frm->Inspector->Owner = frm.get();
    openAsStored();
    EXPECT_FALSE(frm->InspFrm->Docked());
    EXPECT_TRUE(frm->TreeFrm->Docked());
}

TEST_F(InspectorGui, ObjectListNamesNodesAndSelectsThem)
{
    // The list holds every node by name with what it stands for, sorted.
    TWZCombo *list = insp()->ObjectCombo;
    auto entryOf = [&](const char *name) {
        // A name that is not in the list gives a pair of -1, which matches no expected entry, so
        // the comparison fails without reading data at a bad index.
        const int index = list->findText(QString::fromLatin1(name));
        if (index < 0)
            return std::pair(-1, -1);
        return std::pair(list->itemData(index, ObjectListEntryRole).toInt(),
                         list->itemData(index, ObjectListPositionRole).toInt());
    };
    using E = TObjectListEntry;
    EXPECT_EQ(entryOf("Report").first, int(E::FixedNode));
    EXPECT_EQ(entryOf("Data source").first, int(E::FixedNode));
    EXPECT_EQ(entryOf("Note").first, int(E::PageObject));
    const int *order = TTreeFrm::DisplayOrder;
    // The entry holds the band's place in the tree's display order, not the band number itself, so
    // the expected value is found by searching the order table. A band missing from its 13 places
    // would give 13.
    const int dataPosition = int(std::find(order, order + 13, int(bData)) - order);
    const int headerPosition = int(std::find(order, order + 13, int(bPageHeader)) - order);
    EXPECT_EQ(entryOf("Title"), std::pair(int(E::BandObject), headerPosition));
    EXPECT_EQ(entryOf("Data"), std::pair(int(E::Band), dataPosition));
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    QStringList sorted = names;
    // Upper and lower case count as equal, as the list itself is expected to sort. A plain
    // comparison would put names in capitals before those in small letters.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);

    // Picking a name selects its object; a selection shows its name.
    chooseFromList(list, list->findText(QStringLiteral("Note")));
    QCoreApplication::processEvents();
    // Choosing in the list has to change the surface's selection and the rows. The next lines
    // check the other direction, from the selection to the list's text.
    EXPECT_EQ(surface()->SelectedObjects(), (QList<TWZPrintable *>{pageLabel}));
    EXPECT_EQ(value(102), "Note");
    select({title});
    EXPECT_EQ(list->currentText(), "Title");
    keepInspector(QStringLiteral("object-list"));
}

// A font size typed into the row of an auto-sized label refits the label,
// and one undo takes size and fit back, as the font dialog does.
TEST_F(InspectorGui, ATypedFontSizeRefitsAnAutoSizedLabelInOneStep)
{
    title->SetText(QStringLiteral("Orders by month"));
    title->SetAutoSize(true);
    select({title});
    insp()->FontExpanded = true;
    frm->Inspector->UpdateInspector();
    // The label was prepared with direct setters. The history is emptied and the report's text
    // kept only after that, so a single undo has to lead back to exactly this text.
    report->UndoRedoManager()->Clear();
    const QString before = report->AsText();
    const int width = title->WidthPix();
    const int fontSize = title->FontSize();

    const int r = row(247);
    ASSERT_GE(r, 0);
    grid()->setFocus();
    grid()->FocusCell(1, r, true);
    grid()->SetEditorMode(true);
    TwzGridEdit *editor = grid()->GridEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("20"));
    // Return applies the typed size through the grid as a user would, in contrast to apply(),
    // which writes the cell and calls the inspector itself.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_EQ(title->FontSize(), 20);
    EXPECT_GT(title->WidthPix(), width) << fontSize;
    EXPECT_EQ(undoSteps(), 1);
    report->Undo();
    QCoreApplication::processEvents();
    // Compares the whole report as text, so a leftover of the refit in any written property would
    // show. The result is empty when both texts agree, and otherwise the failure names one line
    // instead of printing the full report.
    EXPECT_EQ(firstDifferingLine(report->AsText(), before).toStdString(), "");
}

// However a property changes, through the inspector, a drag on the surface,
// the tree, a dialog, undo or redo, the inspector, the tree and the toolbar
// show the report as it now stands: the test only clicks and types.
TEST_F(InspectorGui, EveryRoadOfAChangeShowsInTheInspectorTreeAndToolbar)
{
    ScopedValueRequestHandler fonts([](const ValueRequest &request) -> std::optional<QString> {
        QFont font;
        // Builds the answer from the font the inspector offers and changes the size alone, so name
        // and styles pass through the dialog unchanged.
        font.fromString(request.current);
        font.setPointSize(16);
        return font.toString();
    });
    insp()->FontExpanded = true;
    QWidget *page = surface()->viewport();
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(title).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{title});
    auto *sizeBox = frm->ToolBar(TToolBarId::Panel2)->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    ASSERT_NE(sizeBox, nullptr);
    // Looked up once and used after undo and redo too. This holds as long as these roads keep the
    // label's node; steps that remake objects, as in the restacking test, need a new lookup by
    // name.
    QTreeWidgetItem *node = frm->TreeFrm->GetNodeFromObject(title);
    // Clicks a row's value cell until its editor is open.
    const auto clickCell = [&](TPropertyId id) -> TwzGridEdit * {
        // A first click may only move the focus to the cell, so a second is allowed. If no editor
        // opens, the result is null and the caller's assertion reports it.
        for (int click = 0; click < 2 && !grid()->EditorMode(); ++click) {
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->CellRect(1, row(int(id))).center());
            QCoreApplication::processEvents();
        }
        return grid()->EditorMode() ? grid()->GridEditor() : nullptr;
    };
    // What each view shows beside what the report holds.
    const auto check = [&](const char *road) {
        SCOPED_TRACE(road);
        // Updates of the views may still be queued after a change. Running them first makes the
        // comparison one of settled states, with the label itself as the reference for size and
        // visibility.
        QCoreApplication::processEvents();
        const QString size = QString::number(title->FontSize());
        EXPECT_EQ(value(int(TPropertyId::FontSize)), size);
        EXPECT_EQ(sizeBox->currentText(), size);
        EXPECT_EQ(value(int(TPropertyId::Visible)), BoolToYesNoText(title->Visible()));
        EXPECT_EQ(value(int(TPropertyId::Left)), frm->Inspector->GetPropString(row(int(TPropertyId::Left))));
        EXPECT_EQ(TTreeFrm::StateIndex(node), title->Visible() ? 2 : 1);
    };

    TwzGridEdit *editor = clickCell(TPropertyId::FontSize);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("20"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(title->FontSize(), 20);
    check("inspector");

    const QString left = value(int(TPropertyId::Left));
    const QPoint from = surface()->ItemRect(title).center();
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        // Built by hand so that the event names the left button as held while moving. The four
        // steps of 10 pixels end at 40 to the right, where the button is released.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(10 * step, 0), page->mapToGlobal(from + QPoint(10 * step, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
    }
    QTest::mouseRelease(page, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_NE(value(int(TPropertyId::Left)), left);
    check("surface drag");

    QTest::mouseClick(frm->TreeFrm->Tree()->viewport(), Qt::LeftButton, {}, frm->TreeFrm->StateRect(node).center());
    EXPECT_FALSE(title->Visible());
    check("tree");

    editor = clickCell(TPropertyId::Font);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->GetButtonRect(false).center());
    EXPECT_EQ(title->FontSize(), 16);
    check("font dialog");

    const auto click = [&](TCommandId id) {
        QToolButton *button = frm->ToolButton(id);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The steps so far are size 20, the drag, hiding and size 16. The first undo returns from 16
    // to 20, the second makes the label visible again, and the redo hides it once more.
    click(TCommandId::UndoBtn);
    EXPECT_EQ(title->FontSize(), 20);
    check("undo");
    click(TCommandId::UndoBtn);
    EXPECT_TRUE(title->Visible());
    check("second undo");
    click(TCommandId::RedoBtn);
    EXPECT_FALSE(title->Visible());
    check("redo");

    // Several selected objects share the rows: a toolbar command that
    // changes only the one that is not the tree's current node, its undo
    // and its redo show in the row all the same.
    heads[0]->SetWidthPix(40);
    heads[1]->SetWidthPix(90);
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center());
    QTest::mouseClick(page, Qt::LeftButton, Qt::ShiftModifier, surface()->ItemRect(heads[1]).center());
    QCoreApplication::processEvents();
    const QList<TWZPrintable *> both{heads[0], heads[1]};
    ASSERT_EQ(surface()->SelectedObjects().size(), 2);
    const auto widthShown = [&](const char *road) {
        SCOPED_TRACE(road);
        QCoreApplication::processEvents();
        // The expected text is read afresh from both objects, so the row is compared with the
        // report's present state and not with what it showed before.
        EXPECT_EQ(value(int(TPropertyId::Width)),
                  frm->Inspector->Values().GetSelectionPropText(&both, TPropertyId::Width));
    };
    // The text of the row while the widths are 40 and 90. It has to give way when both are 90 and
    // to come back when the undo restores 40.
    const QString differing = value(int(TPropertyId::Width));
    click(TCommandId::WBtn);
    EXPECT_EQ(heads[0]->WidthPix(), 90);
    EXPECT_NE(value(int(TPropertyId::Width)), differing);
    widthShown("same widths");
    click(TCommandId::UndoBtn);
    EXPECT_EQ(heads[0]->WidthPix(), 40);
    EXPECT_EQ(value(int(TPropertyId::Width)), differing);
    click(TCommandId::RedoBtn);
    EXPECT_EQ(heads[0]->WidthPix(), 90);
    widthShown("redo of same widths");

    // Every road below is one undo step that marks the report: the status
    // bar's mark shows it, and undo and redo take the whole step back and
    // do it again.
    auto *modifiedPanel = frm->findChild<QLabel *>(QStringLiteral("StatusPanel3"));
    ASSERT_NE(modifiedPanel, nullptr);
    const auto markShown = [&] {
        const QImage mark = modifiedPanel->pixmap().toImage();
        // A panel without a picture counts as unmarked. With one, the middle pixel decides:
        // clearly red, above 150 of 255, means that the modified mark is drawn.
        return !mark.isNull() && mark.pixelColor(mark.width() / 2, mark.height() / 2).red() > 150;
    };
    const auto unmark = [&] {
        // Clears the mark without touching the undo history and confirms that it is gone. A mark
        // seen later must then come from the road under test.
        report->SetModified(false);
        frm->UpdateReportState();
        QCoreApplication::processEvents();
        ASSERT_FALSE(markShown());
    };
    // The step count is passed in as it stood before the action, so steps already on the stack do
    // not matter.
    const auto oneStep = [&](const char *road, int stepsBefore) {
        SCOPED_TRACE(road);
        QCoreApplication::processEvents();
        EXPECT_EQ(undoSteps(), stepsBefore + 1);
        EXPECT_TRUE(report->Modified());
        EXPECT_TRUE(markShown());
    };

    // Keys on both selected labels: one press, one step for both.
    QWidget *keys = QApplication::focusWidget();
    ASSERT_TRUE(keys == surface() || keys == page) << (keys ? keys->metaObject()->className() : "no focus");
    const int lefts[] = {heads[0]->LeftPix(), heads[1]->LeftPix()};
    const int widths[] = {heads[0]->WidthPix(), heads[1]->WidthPix()};
    const auto leftsAre = [&](const char *road, int delta) {
        SCOPED_TRACE(road);
        EXPECT_EQ(heads[0]->LeftPix(), lefts[0] + delta);
        EXPECT_EQ(heads[1]->LeftPix(), lefts[1] + delta);
        QCoreApplication::processEvents();
        EXPECT_EQ(value(int(TPropertyId::Left)),
                  frm->Inspector->Values().GetSelectionPropText(&both, TPropertyId::Left));
    };
    unmark();
    int steps = undoSteps();
    // Ctrl+arrow moves both labels by one pixel and Shift+arrow widens both by one. The second
    // step is therefore compared with steps + 1.
    QTest::keyClick(keys, Qt::Key_Right, Qt::ControlModifier);
    leftsAre("Ctrl+Right", 1);
    oneStep("Ctrl+Right", steps);
    QTest::keyClick(keys, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(heads[0]->WidthPix(), widths[0] + 1);
    EXPECT_EQ(heads[1]->WidthPix(), widths[1] + 1);
    oneStep("Shift+Right", steps + 1);
    click(TCommandId::UndoBtn);
    EXPECT_EQ(heads[0]->WidthPix(), widths[0]);
    EXPECT_EQ(heads[1]->WidthPix(), widths[1]);
    // The undo of the widening must leave the earlier move in place, so the offset is still 1 here
    // and falls to 0 with the next undo.
    leftsAre("undo of Shift+Right", 1);
    click(TCommandId::UndoBtn);
    leftsAre("undo of Ctrl+Right", 0);
    click(TCommandId::RedoBtn);
    leftsAre("redo of Ctrl+Right", 1);
    EXPECT_EQ(heads[1]->WidthPix(), widths[1]);

    // Copy and paste from the toolbar: the copy is listed under its band
    // and selected; undo takes it away, redo brings it back.
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[2]).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[2]});
    click(TCommandId::CopyBtn);
    // The mark is cleared after copying, so the mark checked next can only come from pasting.
    unmark();
    QTreeWidgetItem *headerNode = frm->TreeFrm->BandNode(2);
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < headerNode->childCount(); ++i)
            names << headerNode->child(i)->text(0);
        return names;
    };
    const QStringList headsListed = listed();
    ASSERT_EQ(headsListed, (QStringList{"Head1", "Head2", "Head3"}));
    steps = undoSteps();
    click(TCommandId::PasteBtn);
    oneStep("paste", steps);
    ASSERT_EQ(listed().size(), 4);
    // The copy is followed by its name from here on. Undo removes the object, so the pointer taken
    // below is not used again after it.
    const QString copyName = listed().last();
    TWZPrintable *pasted = surface()->SelectedObject();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Name(), copyName);
    EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->GetNodeFromObject(pasted));
    click(TCommandId::UndoBtn);
    EXPECT_EQ(listed(), headsListed);
    EXPECT_EQ(report->FindReportObject(copyName), nullptr);
    click(TCommandId::RedoBtn);
    EXPECT_EQ(listed(), headsListed + QStringList{copyName});
    EXPECT_NE(report->FindReportObject(copyName), nullptr);

    // A picture placed from the palette: the inspector's picture editor
    // opens on it, the user loads a picture file and presses OK. Placing
    // and the picture are a step each.
    QTemporaryDir pictures;
    const QString file = pictures.filePath(QStringLiteral("logo.png"));
    {
        QImage logo(24, 16, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        ASSERT_TRUE(logo.save(file));
    }
    ScopedFileRequestHandler choosing([&](const FileRequest &) -> std::optional<QString> { return file; });
    bool edited = false;
    // Registered before the palette is used, because placing the picture opens this editor by
    // itself. The flag is what the wait below looks for.
    whenShown<TPropEdFrm>([&](TPropEdFrm *dialog) {
        edited = true;
        EXPECT_TRUE(dialog->PictureMode());
        QTest::mouseClick(dialog->LoadBtn, Qt::LeftButton);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    unmark();
    steps = undoSteps();
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Image), Qt::LeftButton);
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->BandRectOnScreen(bPageHeader).topLeft() + QPoint(20, 4));
    ASSERT_TRUE(QTest::qWaitFor([&edited] { return edited; }));
    QCoreApplication::processEvents();
    auto *image = qobject_cast<TWZImage *>(surface()->SelectedObject());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), frm->TreeFrm->GetNodeFromObject(image));
    const QString imageName = image->Name();
    const QString noPicture = QStringLiteral("(None)");
    const auto pictureIs = [&](const char *road, QSize size) {
        SCOPED_TRACE(road);
        QCoreApplication::processEvents();
        auto *shown = qobject_cast<TWZImage *>(report->FindReportObject(imageName));
        ASSERT_NE(shown, nullptr);
        // An empty size stands for no picture, which the row shows as "(None)". For the file made
        // above it shows "(24 x 16)". The object is found by name each time.
        if (size.isEmpty())
            EXPECT_TRUE(shown->Bitmap()->Empty());
        else
            EXPECT_EQ(shown->Bitmap()->Image().size(), size);
        EXPECT_EQ(value(int(TPropertyId::Picture)),
                  size.isEmpty() ? noPicture : QStringLiteral("(%1 x %2)").arg(size.width()).arg(size.height()));
    };
    // Passing steps + 1 makes the expected total steps + 2, one for placing and one for the
    // picture. That is why the first undo empties the picture but leaves the image object on the
    // band.
    oneStep("palette and picture editor", steps + 1);
    pictureIs("picture editor", QSize(24, 16));
    keep(QStringLiteral("roads-picture"));
    click(TCommandId::UndoBtn);
    pictureIs("undo of the picture", QSize());
    click(TCommandId::RedoBtn);
    pictureIs("redo of the picture", QSize(24, 16));
}

// Bring to Front and Send to Back from the toolbar, and their undo and redo
// by keys: the tree lists the band's objects in their new order, the object
// on top covers the other on the surface and the moved object stays
// selected. The test only clicks and presses keys.
TEST_F(InspectorGui, RestackingAndItsUndoAndRedoShowInTheTreeAndOnTheSurface)
{
    TWZBand *band = report->Bands[bColumnHeader];
    heads[0]->SetBackgroundColor(QStringLiteral("#FF0000"));
    heads[1]->SetBackgroundColor(QStringLiteral("#0000FF"));
    // Shifts the blue label so that it covers part of the red one. Which colour shows in the
    // common area then tells which label is on top.
    heads[1]->SetLeftPix(heads[0]->LeftPix() + 50);
    surface()->RedrawArea(darAll);
    QWidget *page = surface()->viewport();
    // Clicks left of the centre, towards the part the blue label leaves free, since a click on the
    // overlap would pick the label on top.
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center() - QPoint(30, 0));
    QCoreApplication::processEvents();
    ASSERT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{heads[0]});
    // Restacking makes the objects anew: they are found by name.
    const auto named = [&](const char *name) {
        return qobject_cast<TWZPrintable *>(report->FindReportObject(QString::fromLatin1(name)));
    };
    const auto shows = [&](const char *road, const QStringList &order) {
        SCOPED_TRACE(road);
        QCoreApplication::processEvents();
        QStringList held;
        // The band's own order is read first and the tree's child nodes after it. Both have to
        // equal the expected order, so a tree that was not rebuilt fails apart from a wrong
        // restack.
        for (int i = 0; i < band->ComponentCount(); ++i)
            held << band->Components(i)->Name();
        EXPECT_EQ(held, order);
        QTreeWidgetItem *bandNode = frm->TreeFrm->BandNode(2);
        QStringList listed;
        for (int i = 0; i < bandNode->childCount(); ++i)
            listed << bandNode->child(i)->text(0);
        EXPECT_EQ(listed, order);
        TWZPrintable *moved = named("Head1");
        ASSERT_NE(moved, nullptr);
        QTreeWidgetItem *node = frm->TreeFrm->GetNodeFromObject(moved);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), "Head1");
        EXPECT_EQ(surface()->SelectedObjects(), QList<TWZPrintable *>{moved});
        EXPECT_EQ(frm->TreeFrm->Tree()->currentItem(), node);
        // Where the two overlap, away from the texts and the grips.
        const QRect under = surface()->ItemRect(moved);
        // The point is 12 pixels inside the red label's right edge, where the blue one overlaps,
        // and 4 above the middle.
        const QColor seen = grabImage(page).pixelColor(under.right() - 12, under.center().y() - 4);
        // Later in the band's list means drawn on top. With the order Head2, Head3, Head1 the
        // sampled point must be more red than blue, and with Head1 first it must not be.
        const bool redOnTop = order.indexOf(QStringLiteral("Head1")) > order.indexOf(QStringLiteral("Head2"));
        EXPECT_EQ(seen.red() > seen.blue(), redOnTop) << seen.name().toStdString();
    };
    const auto click = [&](TCommandId id) {
        QToolButton *button = frm->ToolButton(id);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto key = [&](Qt::KeyboardModifiers modifiers) { QTest::keyClick(page, Qt::Key_Z, modifiers); };
    const QStringList stacked{"Head1", "Head2", "Head3"};
    const QStringList frontmost{"Head2", "Head3", "Head1"};
    shows("as made", stacked);
    keep(QStringLiteral("restack-before"));

    click(TCommandId::FrontBtn);
    shows("bring to front", frontmost);
    keep(QStringLiteral("restack-to-front"));
    key(Qt::ControlModifier);
    shows("undo of bring to front", stacked);
    key(Qt::ControlModifier | Qt::ShiftModifier);
    shows("redo of bring to front", frontmost);

    click(TCommandId::BackBtn);
    // Send to Back puts Head1 first again while the other two keep their order, so the result
    // equals the starting order. The undo that follows therefore has to lead to the frontmost
    // order.
    shows("send to back", stacked);
    key(Qt::ControlModifier);
    shows("undo of send to back", frontmost);
    key(Qt::ControlModifier | Qt::ShiftModifier);
    shows("redo of send to back", stacked);
}

// A double click on a label edits its text in the text editor: the row
// shows the new text at once and Ctrl+arrow moves the label again.
TEST_F(InspectorGui, ADoubleClickEditShowsInTheRowAndGivesTheKeysBackToTheSurface)
{
    // Returning no answer lets the real text editor open, and the handler registered next works in
    // it.
    TScopedPromptHandler prompts([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    whenShown<TPropEdFrm>([](TPropEdFrm *dialog) {
        dialog->Memo1->selectAll();
        QTest::keyClicks(dialog->Memo1, QStringLiteral("Total for country"));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    QWidget *page = surface()->viewport();
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center());
    QTest::mouseDClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center());
    // Gives the editor time to open, take the keys and close before the label is read.
    QTest::qWait(50);
    ASSERT_EQ(heads[0]->Text(), "Total for country");
    EXPECT_EQ(value(int(TPropertyId::Text)), "Total for country");
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == surface() || focus == page) << (focus ? focus->metaObject()->className() : "no focus");
    const int left = heads[0]->LeftPix();
    const QString leftRow = value(int(TPropertyId::Left));
    // The key is sent to the widget that has the focus after the dialog closed. The label moves by
    // one pixel only if the surface has the keyboard again and the label is still selected.
    QTest::keyClick(focus ? focus : page, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(heads[0]->LeftPix(), left + 1);
    EXPECT_NE(value(int(TPropertyId::Left)), leftRow);
}

// A label placed from the palette and given its text in the editor that
// opens shows the whole text: it grows from its left edge in the same undo
// step. A label that already had a text keeps its width when it changes.
TEST_F(InspectorGui, ANewLabelIsAsWideAsItsFirstText)
{
    TScopedPromptHandler prompts([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    const QString text = QStringLiteral("Total for country");
    const auto typeText = [&text](TPropEdFrm *dialog) {
        dialog->Memo1->selectAll();
        QTest::keyClicks(dialog->Memo1, text);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    };
    TWZBand *totals = report->Bands[bTotals];
    const int before = int(totals->ComponentCount());
    whenShown<TPropEdFrm>(typeText);
    QTest::mouseClick(frm->PaletteButton(TDesignKind::Label), Qt::LeftButton);
    const QPoint at = surface()->BandRectOnScreen(bTotals).topLeft() + QPoint(450, 5);
    QTest::mousePress(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(totals->ComponentCount()) == before + 1; }, 3000));
    // A new object is added at the end of the band, so the old count is its index.
    auto *label = qobject_cast<TWZLabel *>(totals->Components(before));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->Text() == text; }, 5000));

    // The text's own width in the label's font, with the indent on both sides.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    // The one-pixel image only gives the canvas something to measure on; nothing is drawn. The
    // text width depends on the font name and size copied from the label.
    TCanvas canvas(&scratch);
    canvas.Font.Name = label->FontName();
    canvas.Font.setSize(label->FontSize());
    const int needed = canvas.TextWidth(text) + 2 * label->TextIndent();
    EXPECT_GE(label->WidthPix(), needed);
    // Brings the needed width to the surface's scale by the ratio of the first heading's width on
    // screen to its width in the report. Multiplying before dividing keeps the integer result from
    // being cut to a whole factor.
    EXPECT_GE(surface()->ItemRect(label).width(),
              needed * surface()->ItemRect(heads[0]).width() / heads[0]->WidthPix());
    const QList<TWZPrintable *> shown{label};
    EXPECT_EQ(value(int(TPropertyId::Width)),
              frm->Inspector->Values().GetSelectionPropText(&shown, TPropertyId::Width));
    keep(QStringLiteral("new-label-whole-text"));

    const int left = label->LeftPix();
    QTest::mouseClick(frm->ToolButton(TCommandId::UndoBtn), Qt::LeftButton);
    // One undo has to take back both the text and the growth. The label itself stays, because
    // placing it was a step before this one.
    EXPECT_TRUE(label->Text().isEmpty());
    EXPECT_LT(label->WidthPix(), needed);
    EXPECT_EQ(label->LeftPix(), left);

    // An existing label edited by a double click keeps its width.
    const int width = heads[0]->WidthPix();
    whenShown<TPropEdFrm>(typeText);
    QWidget *page = surface()->viewport();
    QTest::mouseClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center());
    QTest::mouseDClick(page, Qt::LeftButton, {}, surface()->ItemRect(heads[0]).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return heads[0]->Text() == text; }, 5000));
    EXPECT_EQ(heads[0]->WidthPix(), width);
}

// A new label aligned right or centred before it has a text keeps its right
// edge or its centre when its first text widens it.
TEST_F(InspectorGui, ANewAlignedLabelGrowsAboutItsAlignedEdge)
{
    TScopedPromptHandler prompts([](const TPromptRequest &) -> std::optional<int> { return std::nullopt; });
    const QString text = QStringLiteral("Total for country");
    struct Case {
        TCommandId button;
        int align;
        int x;
    };
    // The values 1 and 2 are the alignments that the right and centre buttons set. The two places
    // lie 150 pixels apart, so that the second label is not placed where the first one was.
    const Case cases[] = {{TCommandId::RightBtn, 1, 450}, {TCommandId::CenterBtn, 2, 600}};
    TWZBand *totals = report->Bands[bTotals];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        const int before = int(totals->ComponentCount());
        // The editor that opens after placing is cancelled, so the label is still without a text
        // when it gets its alignment. The growth under test happens only with a first text.
        whenShown<TPropEdFrm>([](TPropEdFrm *dialog) { QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton); });
        QTest::mouseClick(frm->PaletteButton(TDesignKind::Label), Qt::LeftButton);
        const QPoint at = surface()->BandRectOnScreen(bTotals).topLeft() + QPoint(c.x, 5);
        QTest::mousePress(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(totals->ComponentCount()) == before + 1; }, 3000));
        auto *label = qobject_cast<TWZLabel *>(totals->Components(before));
        ASSERT_NE(label, nullptr);
        QTest::qWait(100);
        ASSERT_TRUE(label->Text().isEmpty());
        ASSERT_NE(frm->ToolButton(c.button), nullptr);
        QTest::mouseClick(frm->ToolButton(c.button), Qt::LeftButton);
        ASSERT_EQ(label->Align(), c.align);
        // Taken after aligning and before the text, as the edges the growth has to respect.
        const int left = label->LeftPix(), width = label->WidthPix();

        whenShown<TPropEdFrm>([&text](TPropEdFrm *dialog) {
            dialog->Memo1->selectAll();
            QTest::keyClicks(dialog->Memo1, text);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        QWidget *page = surface()->viewport();
        QTest::mouseDClick(page, Qt::LeftButton, {}, surface()->ItemRect(label).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->Text() == text; }, 5000));
        EXPECT_GT(label->WidthPix(), width);
        if (c.align == 1) {
            // The right edge is left plus width. If the label widens by 60, its left edge has to
            // move 60 to the left.
            EXPECT_EQ(label->LeftPix() + label->WidthPix(), left + width);
        } else {
            // Halving whole pixels can lose one: widths 75 and 120 give halves of 37 and 60. The
            // centre is therefore allowed to differ by 1.
            EXPECT_LE(std::abs((label->LeftPix() + label->WidthPix() / 2) - (left + width / 2)), 1);
        }
    }
    keep(QStringLiteral("new-labels-aligned"));
}

} // namespace
} // namespace tabulix::test
