// The designer window's formatting and arranging commands on the surface's
// fixture report: the font, alignment and frame buttons through the
// inspector's rows, the colour and line-style pickers of the popup panel,
// align and size, and the stacking order. Every change is one undo step
// whose undo gives back the report's text.

#include "app/designer/RepFormatting.h"
#include "app/designer/RepPopupPanel.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tabulix::test {
namespace {

// Fixture shared by the tests below. SetUp opens the report for editing, and the helpers look up
// toolbar buttons, combo boxes and picker swatches by object name on each call. A typical test
// selects objects, saves the report's text, clicks as a user would, then checks the object's
// properties, the button's state and the undo history. Set-up changes made directly on objects are
// dropped with UndoRedoManager()->Clear(), so that the step counts cover the commands under test.
class FormattingGui : public DesignerWindowTest {
protected:
    // The base set-up has to run first, because openForEditing works on what it prepares.
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        openForEditing();
    }
    // Takes the short name, such as "BoldBtn", and searches for "BoldBtnButton". A name that
    // matches nothing gives null, which action() would then dereference.
    QToolButton *button(const char *name) const
    {
        return frm->findChild<QToolButton *>(QString::fromLatin1(name) + QStringLiteral("Button"));
    }
    QAction *action(const char *name) const { return button(name)->defaultAction(); }
    // Null when the named button is not a split button, so dropDown works only with the buttons
    // that have an arrow.
    TSplitToolButton *split(const char *name) const { return qobject_cast<TSplitToolButton *>(button(name)); }
    QFontComboBox *fontCombo() const
    {
        return frm->ToolBar(TToolBarId::Panel2)->findChild<QFontComboBox *>(QStringLiteral("FontCombo"));
    }
    QComboBox *sizeCombo() const
    {
        return frm->ToolBar(TToolBarId::Panel2)->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    }
    TPopupPanel *panel() const { return frm->Formatting->PopupPanel; }
    // The tag is part of the object name: tag 5 finds "Picker5". The result is null when the open
    // panel has no such picker, which the shape test relies on. Look a picker up again after each
    // opening, since closing the panel removes them.
    QToolButton *picker(int tag) const
    {
        return panel()->findChild<QToolButton *>(QStringLiteral("Picker%1").arg(tag));
    }
    // Counts direct children only, so a tool button nested deeper in the panel would not be
    // included.
    int pickerCount() const
    {
        return int(panel()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly).size());
    }
    // Opens a split button's panel with a click on its arrow.
    void dropDown(const char *name)
    {
        // The click goes to the arrow's centre because the main part of the button applies the
        // kept choice instead of opening the panel. Events are processed afterwards so that
        // callers can check the panel straight away.
        TSplitToolButton *b = split(name);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->ArrowRect().center());
        QCoreApplication::processEvents();
    }
    // The undo of the steps since `before` gives its text back, and redo the
    // text after.
    void expectUndoRestores(const QString &before, int steps)
    {
        // Taken before the first undo, as the text that the redo loop has to bring back.
        const QString after = report->AsText();
        // A wrong count ends this helper only, not the calling test. When it passes, the report is
        // left with its changes redone, so a caller can call Undo once more and look at single
        // properties.
        ASSERT_EQ(undoSteps(), steps);
        for (int i = 0; i < steps; ++i)
            report->Undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(firstDifferingLine(report->AsText(), before).toStdString(), "");
        for (int i = 0; i < steps; ++i)
            report->Redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(firstDifferingLine(report->AsText(), after).toStdString(), "");
    }
    // Reads one pixel of the button's icon as drawn at 18 by 18, so the coordinates in the tests
    // refer to that size.
    QColor glyphPixel(const char *name, QPoint at) const
    {
        return action(name)->icon().pixmap(18, 18).toImage().pixelColor(at);
    }
    // Pending events are handled before grabbing, so the image shows the widget after its last
    // update. The image is also stored as an artefact under the given name.
    QImage keepWidget(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        QImage image = grabImage(widget);
        keepArtefact(image, QStringLiteral("designer-formatting"), name);
        return image;
    }
};

// Gives palette entry k in the text form that the colour properties return, so the two can be
// compared directly.
QString palette(int k)
{
    return ColorToHtml(LegacyColorIndexToColor(k));
}

TEST_F(FormattingGui, FontBoxesApplyThroughTheFontRowsOneStepEach)
{
    select({heads[0]});
    ASSERT_TRUE(fontCombo()->isEnabled());
    const QString before = report->AsText();
    // findText gives -1 when the font is not in the list. The assertion then stops the test before
    // it chooses an invalid row.
    const int dejaVu = fontCombo()->findText(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(dejaVu, 0);
    chooseFromList(fontCombo(), dejaVu);
    EXPECT_EQ(heads[0]->FontName(), "DejaVu Sans");
    EXPECT_EQ(undoSteps(), 1);

    // A typed letter is dropped; Enter applies a size that is not listed.
    QLineEdit *edit = sizeCombo()->lineEdit();
    // With the old size selected, the first typed digit replaces it. Otherwise the new digits
    // would be added to the old ones.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1a3"));
    EXPECT_EQ(sizeCombo()->currentText(), "13");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(heads[0]->FontSize(), 13);
    EXPECT_EQ(undoSteps(), 2);
    // A listed size chosen from the list.
    const int twelve = sizeCombo()->findText(QStringLiteral("12"));
    chooseFromList(sizeCombo(), twelve);
    EXPECT_EQ(heads[0]->FontSize(), 12);
    // The three steps are the font name, size 13 and size 12. All three are redone when this
    // returns, so the single undo below goes from 12 back to 13.
    expectUndoRestores(before, 3);

    // Undo refreshes the boxes.
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(sizeCombo()->currentText(), "13");
}

TEST_F(FormattingGui, BoldOnAMixedSelectionMakesBothBoldInOneStep)
{
    heads[0]->SetFontBold(true);
    // Setting the first label bold is only preparation. Clearing the history keeps it out of the
    // one step expected later.
    report->UndoRedoManager()->Clear();
    select({heads[0], heads[1]});
    // With one label bold and the other not, the button shows as up. The shortcut therefore turns
    // bold on for both, rather than flipping each label, which would have made the first one
    // plain.
    EXPECT_FALSE(action("BoldBtn")->isChecked());
    const QString before = report->AsText();
    QTest::keyClick(surface()->viewport(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(heads[0]->FontBold());
    EXPECT_TRUE(heads[1]->FontBold());
    EXPECT_TRUE(action("BoldBtn")->isChecked());
    expectUndoRestores(before, 1);
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_FALSE(action("BoldBtn")->isChecked());
}

TEST_F(FormattingGui, AlignmentButtonsSetTheAlignmentRows)
{
    select({heads[1]});
    const QString before = report->AsText();
    struct Case {
        const char *button;
        int align;
        int vertAlign;
    };
    // The cases build on each other, so their order matters. RightBtn and CenterBtn change Align
    // from 1 to 2 while VertAlign stays 0; BottomBtn and VCenterBtn then change VertAlign to 1 and
    // 2 while Align keeps its 2. That makes four steps in all.
    const Case cases[] = {{"RightBtn", 1, 0}, {"CenterBtn", 2, 0}, {"BottomBtn", 2, 1}, {"VCenterBtn", 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        clickButton(button(c.button));
        EXPECT_EQ(heads[1]->Align(), c.align);
        EXPECT_EQ(heads[1]->VertAlign(), c.vertAlign);
        EXPECT_TRUE(action(c.button)->isChecked());
    }
    // The last state is centred both ways, so the buttons for the other directions must be up.
    EXPECT_FALSE(action("LeftBtn")->isChecked());
    EXPECT_FALSE(action("TopBtn")->isChecked());
    expectUndoRestores(before, 4);
}

TEST_F(FormattingGui, FrameLinesPerSideAllAndNone)
{
    heads[0]->SetLeftBorderVisible(true);
    heads[1]->SetTopBorderVisible(true);
    heads[1]->SetRightBorderVisible(true);
    // The three labels now start with different lines: left on the first, top and right on the
    // second. That difference is what the undo check further down needs.
    report->UndoRedoManager()->Clear();
    select({heads[0]});
    EXPECT_TRUE(action("LFrameBtn")->isChecked());
    EXPECT_FALSE(action("BFrameBtn")->isChecked());
    const QString original = report->AsText();
    clickButton(button("BFrameBtn"));
    EXPECT_TRUE(heads[0]->BottomBorderVisible());
    expectUndoRestores(original, 1);
    // The helper left the bottom line redone on the first label. Clearing removes that step from
    // the history but keeps the line, which becomes part of the next starting text.
    report->UndoRedoManager()->Clear();

    // All lines on three objects: one step; undo gives each its own lines.
    select({heads[0], heads[1], heads[2]});
    const QString before = report->AsText();
    clickButton(button("FrameBtn"));
    for (TWZLabel *head : heads)
        EXPECT_TRUE(head->LeftBorderVisible() && head->RightBorderVisible() && head->TopBorderVisible()
                    && head->BottomBorderVisible());
    for (const char *name : {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn"})
        EXPECT_TRUE(action(name)->isChecked()) << name;
    expectUndoRestores(before, 1);
    // One more undo takes back the redone change. Each label must return to its own earlier lines,
    // not to a set shared by the selection.
    report->Undo();
    EXPECT_TRUE(heads[0]->LeftBorderVisible());
    EXPECT_FALSE(heads[0]->TopBorderVisible());
    EXPECT_TRUE(heads[1]->RightBorderVisible());
    EXPECT_FALSE(heads[2]->LeftBorderVisible());

    clickButton(button("NoFrameBtn"));
    for (TWZLabel *head : heads)
        EXPECT_FALSE(head->LeftBorderVisible() || head->RightBorderVisible() || head->TopBorderVisible()
                     || head->BottomBorderVisible());
}

TEST_F(FormattingGui, ControlsFollowTheSelection)
{
    select({heads[0]});
    EXPECT_TRUE(fontCombo()->isEnabled());
    EXPECT_TRUE(action("BoldBtn")->isEnabled());
    EXPECT_TRUE(action("FrameBtn")->isEnabled());
    EXPECT_TRUE(action("ColorBtn")->isEnabled());
    // A shape has no font, text alignment or frame lines, so those controls are disabled, while
    // fill colour and line style still apply to it.
    select({shape});
    EXPECT_FALSE(fontCombo()->isEnabled());
    EXPECT_FALSE(sizeCombo()->isEnabled());
    EXPECT_FALSE(action("BoldBtn")->isEnabled());
    EXPECT_FALSE(action("LeftBtn")->isEnabled());
    EXPECT_FALSE(action("LeftBtn")->isChecked()) << "a shape shows no text alignment";
    for (const char *name : {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn", "FrameBtn", "NoFrameBtn"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("ColorBtn")->isEnabled());
    EXPECT_TRUE(action("LStyleBtn")->isEnabled());
    keepWidget(frm->ToolBar(TToolBarId::Panel2), QStringLiteral("format-toolbar-shape"));
    select({heads[0]});
    keepWidget(frm->ToolBar(TToolBarId::Panel2), QStringLiteral("format-toolbar"));
    keepWidget(frm->ToolBar(TToolBarId::Panel3), QStringLiteral("lines-toolbar"));
    keepWidget(frm->ToolBar(TToolBarId::AlignPanel), QStringLiteral("alignment-toolbar"));
}

TEST_F(FormattingGui, FillPickerAppliesAtOnceClosesLaterAndKeepsTheChoice)
{
    select({heads[0]});
    // No fill: the glyph is an empty box.
    EXPECT_EQ(glyphPixel("ColorBtn", QPoint(1, 13)), QColor(Qt::black));
    EXPECT_EQ(glyphPixel("ColorBtn", QPoint(8, 15)), QColor(Qt::white));
    dropDown("ColorBtn");
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->size(), QSize(89, 180));
    // 26 is "Transparent" with tag 0, 24 swatches with tags 1 to 24, and "More..." with tag 201.
    EXPECT_EQ(pickerCount(), 26);
    ASSERT_NE(picker(0), nullptr);
    EXPECT_EQ(picker(0)->text(), "Transparent");
    EXPECT_TRUE(picker(0)->isChecked());
    EXPECT_EQ(picker(201)->text(), "More...");
    EXPECT_EQ(picker(201)->geometry(), QRect(5, 155, 80, 20));
    // Rows 4 and 5 stand 3 pixels lower.
    EXPECT_EQ(picker(1)->geometry(), QRect(5, 28, 20, 20));
    // Swatches are 20 pixels wide and high, four to a row, starting at (5, 28). Tag 8 is the
    // eighth: row 1, column 3, so x = 5 + 3 * 20 = 65 and y = 28 + 20 = 48. Tag 17 starts row 4,
    // so y = 28 + 4 * 20 + 3 = 111.
    EXPECT_EQ(picker(8)->geometry(), QRect(65, 48, 20, 20));
    EXPECT_EQ(picker(17)->geometry(), QRect(5, 111, 20, 20));
    EXPECT_EQ(picker(24)->geometry(), QRect(65, 131, 20, 20));
    // Each swatch shows its palette colour.
    EXPECT_EQ(picker(5)->icon().pixmap(16, 16).toImage().pixelColor(7, 7), ColorToQColor(LegacyColorIndexToColor(4)));
    keepWidget(panel(), QStringLiteral("fill-picker"));
    keep(QStringLiteral("fill-picker-open"));

    const QString before = report->AsText();
    QTest::mouseClick(picker(5), Qt::LeftButton);
    EXPECT_EQ(heads[0]->BackgroundColor(), palette(4));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(panel()->isVisible());
    // It closes a moment later, after the click has been seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel()->isVisible(); }, 5000));
    // Closing the panel removes its pickers, so a pointer from an earlier picker() call must not
    // be used after this point.
    EXPECT_EQ(pickerCount(), 0);
    // The button keeps the picker's tag, 5, and not the palette index, 4.
    EXPECT_EQ(TDesignerFormatting::ButtonTag(button("ColorBtn")), 5);
    EXPECT_EQ(glyphPixel("ColorBtn", QPoint(8, 15)), ColorToQColor(LegacyColorIndexToColor(4)));
    expectUndoRestores(before, 1);

    // The choice stays for the main part of the button.
    select({heads[1]});
    // The point is in the main part of the button, away from the arrow. The kept colour goes to
    // the second label without the panel being opened.
    QTest::mouseClick(button("ColorBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
    EXPECT_EQ(heads[1]->BackgroundColor(), palette(4));
    // Reopened, the current colour's swatch is down.
    dropDown("ColorBtn");
    EXPECT_TRUE(picker(5)->isChecked());
    EXPECT_FALSE(picker(0)->isChecked());
    // A second click on the same arrow closes it.
    dropDown("ColorBtn");
    EXPECT_FALSE(panel()->isVisible());
}

TEST_F(FormattingGui, PickerKindsAndTheirSizes)
{
    select({shape});
    dropDown("ColorBtn");
    EXPECT_EQ(panel()->size(), QSize(89, 180));
    // A shape gets no "Transparent" entry. The other 25 pickers remain and the panel keeps the
    // same size as for a label.
    EXPECT_EQ(picker(0), nullptr);
    EXPECT_EQ(pickerCount(), 25);
    keepWidget(panel(), QStringLiteral("fill-picker-shape"));
    frm->Formatting->HidePopupPanel();

    select({heads[0]});
    struct Case {
        const char *button;
        QSize size;
        int pickers;
        int more;
        const char *artefact;
    };
    // The text and line colour panels have 24 swatches with tags from 0, plus a "More..." with its
    // own tag. The line-style panel has five entries and no "More...", which the -1 marks and the
    // branch below tests.
    const Case cases[] = {{"FColorBtn", {89, 156}, 25, 200, "text-colour-picker"},
                          {"LColorBtn", {89, 156}, 25, 202, "line-colour-picker"},
                          {"LStyleBtn", {96, 98}, 5, -1, "line-style-picker"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        dropDown(c.button);
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_EQ(panel()->size(), c.size);
        EXPECT_EQ(pickerCount(), c.pickers);
        if (c.more > 0) {
            EXPECT_EQ(picker(c.more)->geometry(), QRect(5, 130, 80, 20));
            EXPECT_EQ(picker(0)->geometry(), QRect(5, 5, 20, 20));
            // Without the "Transparent" row the swatches start at y = 5. Tag 16 is the first of
            // row 4, so y = 5 + 4 * 20 + 3 = 88.
            EXPECT_EQ(picker(16)->geometry(), QRect(5, 88, 20, 20));
            // Black text and lines: swatch 0 is down.
            EXPECT_TRUE(picker(0)->isChecked());
        } else {
            // The fifth entry, 18 pixels high, fits rows stacked from y = 4: 4 + 4 * 18 = 76.
            // Another 18 pixels and a margin of 4 give the panel's height of 98.
            EXPECT_EQ(picker(4)->geometry(), QRect(4, 76, 88, 18));
            EXPECT_TRUE(picker(0)->isChecked());
        }
        keepWidget(panel(), QString::fromLatin1(c.artefact));
        // Hides the panel at once, so the next case starts with it closed and does not depend on
        // the closing delay.
        frm->Formatting->HidePopupPanel();
    }

    // A line style picked: the pen style changes and the glyph shows it.
    const QString before = report->AsText();
    dropDown("LStyleBtn");
    QTest::mouseClick(picker(2), Qt::LeftButton);
    // In this picker the tag is the pen style itself, so no offset applies.
    EXPECT_EQ(heads[0]->PenStyle(), 2);
    EXPECT_EQ(TDesignerFormatting::ButtonTag(button("LStyleBtn")), 2);
    // The glyph's sample line is dotted now: ink and gaps along it.
    const QImage styleGlyph = action("LStyleBtn")->icon().pixmap(18, 18).toImage();
    int ink = 0;
    for (int x = 1; x <= 16; ++x)
        ink += styleGlyph.pixelColor(x, 8).alpha() > 0 ? 1 : 0;
    // Row 8 is sampled in 16 columns, and 4 to 13 of them must be inked. A solid line would ink
    // all 16 and an empty glyph none, so both fail. The range leaves room for differences in how
    // the dots fall.
    EXPECT_GT(ink, 3);
    EXPECT_LT(ink, 14);
    // The panel must be closed before the next one is opened and its swatch is clicked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel()->isVisible(); }, 5000));
    expectUndoRestores(before, 1);
    // A text colour picked: the bar under the letter takes it.
    dropDown("FColorBtn");
    QTest::mouseClick(picker(4), Qt::LeftButton);
    // Tags start at 0 here, so tag 4 is palette entry 4. In the fill picker the same entry has tag
    // 5.
    EXPECT_EQ(heads[0]->ForegroundColor(), palette(4));
    EXPECT_EQ(glyphPixel("FColorBtn", QPoint(8, 15)), ColorToQColor(LegacyColorIndexToColor(4)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel()->isVisible(); }, 5000));
}

TEST_F(FormattingGui, MoreAsksTheColourDialogAndCancelChangesNothing)
{
    std::optional<QString> answer = QStringLiteral("#123456");
    int asked = 0;
    // The handler answers in place of the colour dialog. It captures `answer` by reference, so
    // assigning to it later changes what the next request receives, and `asked` shows how many
    // requests were made.
    ScopedValueRequestHandler handler([&](const ValueRequest &request) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(request.kind, ValueRequest::Color);
        return answer;
    });
    select({heads[0]});
    dropDown("LColorBtn");
    QTest::mouseClick(picker(202), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // "More..." has the panel closed by the time the click returns, while a swatch leaves it open
    // for a moment.
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(heads[0]->LineColor(), "#123456");
    // The colour came from the dialog and belongs to no swatch, so the tag is -1. The button still
    // keeps the colour itself, as its glyph and the next click show.
    EXPECT_EQ(TDesignerFormatting::ButtonTag(button("LColorBtn")), -1);
    EXPECT_EQ(glyphPixel("LColorBtn", QPoint(8, 15)), QColor(0x12, 0x34, 0x56));
    // The kept colour goes to the next object from the main part.
    select({heads[1]});
    clickButton(button("LColorBtn"));
    EXPECT_EQ(heads[1]->LineColor(), "#123456");

    // Cancelled: nothing changes and the choice stays. A busy machine may
    // hold the program past the closing delay of the last pick before the
    // next panel opens: the new panel stays open all the same.
    answer = QString();
    const QString before = report->AsText();
    // The two line colours set above are still in the history, so the count is compared with this
    // value and not with 0.
    const int steps = undoSteps();
    // msleep blocks the thread without handling events. A closing timer still running from before
    // would be overdue by now and would fire while dropDown processes events, just after the new
    // panel has opened.
    QThread::msleep(50);
    dropDown("ColorBtn");
    ASSERT_TRUE(panel()->isVisible());
    ASSERT_NE(picker(201), nullptr);
    QTest::mouseClick(picker(201), Qt::LeftButton);
    // The count of 2 also shows that the click on the main part of the line colour button asked
    // for nothing.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(report->AsText(), before);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(TDesignerFormatting::ButtonTag(button("ColorBtn")), 0);
}

TEST_F(FormattingGui, PanelClosesOnEscSurfacePressAndEditMenuAndOpensAboveNearTheBottom)
{
    select({heads[0]});
    dropDown("ColorBtn");
    ASSERT_TRUE(panel()->isVisible());
    QTest::keyClick(panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel()->isVisible());

    dropDown("ColorBtn");
    const QPoint inside = surface()->viewport()->rect().center();
    QTest::mousePress(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(surface()->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(panel()->isVisible());

    // Pressing on the surface can change the selection, so the label is selected again before the
    // panel is opened.
    select({heads[0]});
    dropDown("ColorBtn");
    auto *edit = frm->findChild<QMenu *>(QStringLiteral("NEdit"));
    ASSERT_NE(edit, nullptr);
    QMenuBar *menuBar = frm->menuBar();
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(edit->menuAction()).center());
    // The menu may take a moment to appear, so its visibility is waited for before the panel is
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); })) << "the Edit menu opens";
    EXPECT_FALSE(panel()->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->isVisible(); }));

    // A press on a toolbar's own face closes it too.
    dropDown("ColorBtn");
    QWidget *bar = frm->ToolBar(TToolBarId::AlignPanel);
    // A point of the toolbar's own face, between and beside its buttons.
    QPoint face(-1, -1);
    for (int x = 0; x < bar->width() && face.x() < 0; ++x)
        for (int y = 0; y < bar->height() && face.x() < 0; ++y)
            if (QApplication::widgetAt(bar->mapToGlobal(QPoint(x, y))) == bar)
                face = QPoint(x, y);
    ASSERT_GE(face.x(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, face);
    EXPECT_FALSE(panel()->isVisible());

    // Below the button normally; above it when the monitor ends too soon.
    dropDown("ColorBtn");
    // The panel's position is in the window's coordinates, so the button's corner is converted
    // through the screen to the window before the two are compared.
    const QPoint buttonTop = frm->mapFromGlobal(button("ColorBtn")->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(panel()->y(), buttonTop.y() + button("ColorBtn")->height());
    frm->Formatting->HidePopupPanel();
    const QRect screen = frm->screen()->geometry();
    // Puts the window 150 pixels above the screen's last row, which is less than the 180 pixels
    // the panel needs below its button.
    frm->move(frm->x(), screen.bottom() - 150);
    QCoreApplication::processEvents();
    const int buttonBottom = button("ColorBtn")->mapToGlobal(QPoint(0, button("ColorBtn")->height())).y();
    // Checked because the window system may not honour the move. QRect::bottom() is the last row
    // inside the screen, hence the + 1: on a 1080-pixel screen starting at 0 the limit is 1080, so
    // a button ending at 950 leaves no room, as 950 + 180 = 1130.
    if (buttonBottom + 180 > screen.bottom() + 1) {
        dropDown("ColorBtn");
        const QPoint top = frm->mapFromGlobal(button("ColorBtn")->mapToGlobal(QPoint(0, 0)));
        // The panel either ends where the button begins or, when the window has too little room
        // above the button, starts at the window's top edge. With the button at y = 60, for
        // example, 60 - 180 would be negative, so 0 is accepted.
        EXPECT_TRUE(panel()->y() + panel()->height() == top.y() || panel()->y() == 0) << panel()->y();
        frm->Formatting->HidePopupPanel();
    } else {
        ADD_FAILURE() << "the window could not be moved near the screen's bottom";
    }
}

TEST_F(FormattingGui, AlignToTheReferenceEdge)
{
    struct Case {
        const char *name;
        int code;
        int first;
        int other;
        int expected;
    };
    // Lefts align to the smallest edge above 0, or 0 from the first object.
    const Case cases[] = {{"first at 0", 2, 0, 30, 0}, {"first at 30", 2, 30, 0, 30}, {"both above 0", 2, 40, 20, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        heads[0]->SetLeftPix(c.first);
        heads[1]->SetLeftPix(c.other);
        report->UndoRedoManager()->Clear();
        select({heads[0], heads[1]});
        const QString before = report->AsText();
        clickButton(button("LBtn"));
        EXPECT_EQ(heads[0]->LeftPix(), c.expected);
        EXPECT_EQ(heads[1]->LeftPix(), c.expected);
        expectUndoRestores(before, 1);
    }

    // Bottoms never pass the page's bottom.
    const int pageHeight = report->PageOptions()->HeightPix;
    // Places the shape's top 20 pixels above the page's bottom, so a shape taller than that
    // reaches past the page and its bottom edge cannot be used as it stands.
    shape->SetTopPix(pageHeight - 20);
    report->UndoRedoManager()->Clear();
    using Pair = std::pair<TWZPrintable *, TWZPrintable *>;
    // Both selection orders are tried because the first object can influence the reference edge.
    // The second round starts from the positions the first one left.
    for (const Pair &order : {Pair{pageLabel, shape}, Pair{shape, pageLabel}}) {
        select({order.first, order.second});
        clickButton(button("BBtn"));
        EXPECT_LE(pageLabel->TopPix() + pageLabel->HeightPix(), pageHeight);
        EXPECT_LE(shape->TopPix() + shape->HeightPix(), pageHeight);
        EXPECT_EQ(pageLabel->TopPix() + pageLabel->HeightPix(), shape->TopPix() + shape->HeightPix());
    }

    // Rights and widths take the largest value within the page.
    heads[0]->SetWidthPix(80);
    heads[1]->SetWidthPix(140);
    report->UndoRedoManager()->Clear();
    select({heads[0], heads[1]});
    clickButton(button("WBtn"));
    EXPECT_EQ(heads[0]->WidthPix(), 140);
    EXPECT_EQ(heads[1]->WidthPix(), 140);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(FormattingGui, BandsTakePartOnlyInSameHeights)
{
    TWZBand *header = report->Bands[bColumnHeader];
    TWZBand *data = report->Bands[bData];
    // Heights in whole pixels: undoing a pixel change gives back pixels.
    header->SetHeightPix(33);
    // The three heights differ, 33, 26 and 40, so the common height of 40 can only have come from
    // the label.
    data->SetHeightPix(26);
    heads[0]->SetHeightPix(40);
    heads[0]->SetTopPix(12);
    report->UndoRedoManager()->Clear();
    select({header, data, heads[0]});
    ASSERT_EQ(surface()->SelectedObjects().size(), 3);
    const QString before = report->AsText();
    clickButton(button("TBtn"));
    // Bands are left out of the top alignment, so a selection of two bands and one label has
    // nothing to align to, and no step is recorded.
    EXPECT_EQ(undoSteps(), 0) << "one object takes part: it stays where it is";
    EXPECT_EQ(header->HeightPix(), 33);
    EXPECT_EQ(heads[0]->TopPix(), 12);

    clickButton(button("HBtn"));
    // For heights the bands do count, and the largest of 33, 26 and 40 is applied to all three as
    // one step.
    EXPECT_EQ(header->HeightPix(), 40);
    EXPECT_EQ(data->HeightPix(), 40);
    EXPECT_EQ(heads[0]->HeightPix(), 40);
    expectUndoRestores(before, 1);

    // Tops move only the label among bands.
    heads[1]->SetTopPix(3);
    const int headerTop = header->TopPix();
    report->UndoRedoManager()->Clear();
    select({header, heads[0], heads[1]});
    clickButton(button("TBtn"));
    // The labels stand at 12 and 3, and the smaller top above 0 is taken. The band is selected
    // too, but its own top must neither move nor serve as the reference.
    EXPECT_EQ(heads[0]->TopPix(), 3);
    EXPECT_EQ(heads[1]->TopPix(), 3);
    EXPECT_EQ(header->TopPix(), headerTop);
}

TEST_F(FormattingGui, OneObjectSelectedShowsTheWarningAndChangesNothing)
{
    QList<TPromptRequest> prompts;
    // Answers each warning with OK, so the clicks go on without a user, and keeps the requests for
    // the checks below.
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return IDOK;
    });
    select({heads[0]});
    const QString before = report->AsText();
    for (const char *name : {"TBtn", "BBtn", "LBtn", "RBtn", "HBtn", "WBtn"})
        clickButton(button(name));
    // One warning for each of the six buttons, so none of them skips the check for a second
    // object.
    ASSERT_EQ(prompts.size(), 6);
    EXPECT_EQ(prompts[0].Message, "Please select two or more objects first.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(report->AsText(), before);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(FormattingGui, StackingMovesTheObjectToItsBandsEndsInOneStep)
{
    TWZBand *band = report->Bands[bColumnHeader];
    // The test needs this label to start at index 2, so that moving it to index 0 is a real change
    // and undo has a known place to return it to.
    ASSERT_EQ(band->Components(2), heads[2]);
    select({heads[2]});
    const QString before = report->AsText();
    clickButton(button("BackBtn"));
    EXPECT_EQ(undoSteps(), 1);
    // The objects are made again: find them by name.
    EXPECT_EQ(band->Components(0)->Name(), "Head3");
    QTreeWidgetItem *bandNode = frm->TreeFrm->BandNode(2);
    ASSERT_NE(bandNode, nullptr);
    // The tree lists the band's objects in the same stacking order, so its first child has to
    // change along with the band.
    EXPECT_EQ(bandNode->child(0)->text(0), "Head3");
    // The selection must follow the moved object to its newly made copy, which is why the name is
    // compared and not the pointer.
    ASSERT_EQ(surface()->SelectedObjects().size(), 1);
    EXPECT_EQ(surface()->SelectedObjects()[0]->Name(), "Head3");
    expectUndoRestores(before, 1);
    report->Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(band->Components(2)->Name(), "Head3");

    // Taken from the band again, because the commands and undo above may have replaced the object
    // that heads[0] points to.
    auto *first = qobject_cast<TWZPrintable *>(band->Components(0));
    select({first});
    clickButton(button("FrontBtn"));
    // The front of the stack is the last index in the band and the back is index 0.
    EXPECT_EQ(band->Components(band->ComponentCount() - 1)->Name(), "Head1");
    EXPECT_EQ(bandNode->child(bandNode->childCount() - 1)->text(0), "Head1");
    // The earlier move was undone before this command, so only the new move counts as a step.
    EXPECT_EQ(undoSteps(), 1);
}

} // namespace
} // namespace tabulix::test
