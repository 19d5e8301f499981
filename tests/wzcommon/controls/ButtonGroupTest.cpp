/*
 * Checks a button group by setting it up, clicking and typing at it, and comparing button
 * geometry, edge shapes, selection and callback counts with worked-out values. The fixture puts
 * one group of 330 by 60 in a form, and the tests give it the layout and items they need. Expected
 * positions are in group coordinates and follow from the group's size, so a change of the
 * fixture's geometry must be carried into the tests that keep it.
 */
#include "wzcommon/controls/wzButtonGroup.h"

#include "tests/support/GuiTestSupport.h"

#include <QTest>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class ButtonGroupGui : public GuiTest {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(360, 200);
        group = new TwzButtonGroup(form.get());
        group->setTitle(QStringLiteral("Interface"));
        group->setGeometry(10, 10, 330, 60);
    }

    void keep(const QString &name) { keepArtefact(grabImage(form.get()), QStringLiteral("buttongroup"), name); }

    std::unique_ptr<QWidget> form;
    // Owned by form as its Qt parent, so it goes when the form is deleted and must not be deleted
    // here.
    TwzButtonGroup *group = nullptr;
};

} // namespace

TEST_F(ButtonGroupGui, RowFromTheRightWithRoundedEnds)
{
    group->SetUseColumns(false);
    group->SetLayout(bglRight);
    group->SetButtonWidth(75);
    group->SetButtonHeight(27);
    group->SetSelectedIsBold(true);
    group->SetItems({QStringLiteral("ADO"), QStringLiteral("FD"), QStringLiteral("Interbase"), QStringLiteral("BDE")});
    group->SetItemIndex(1);
    showActive(form.get());
    keep(QStringLiteral("row-right"));

    ASSERT_EQ(group->ButtonCount(), 4);
    const TwzControlEdgeType edges[] = {efRoundRectLeft, efRect, efRect, efRoundRectRight};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TwzSoftButton *b = group->Buttons(i);
        EXPECT_EQ(b->size(), QSize(75, 27));
        EXPECT_EQ(b->EdgeType(), edges[i]);
        // The row ends one pixel before the group's right edge: at a width of 330, button 0 starts
        // at 329 - 300 = 29 and button 3 at 329 - 75 = 254. Vertically the two halves are rounded
        // down separately, 30 - 13 = 17.
        EXPECT_EQ(b->x(), 330 - 1 - (4 - i) * 75);
        EXPECT_EQ(b->y(), 60 / 2 - 27 / 2);
        EXPECT_EQ(b->Down(), i == 1);
        EXPECT_EQ(b->font().bold(), i == 1);
    }
    // The last button's right edge is one pixel inside the group.
    EXPECT_EQ(group->Buttons(3)->geometry().right(), 330 - 2);

    // A single button is rounded all round; other edge types go to every button.
    group->SetItems({QStringLiteral("Only")});
    EXPECT_EQ(group->Buttons(0)->EdgeType(), efRoundRect);
    group->SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    group->SetButtonEdgeType(efEllipse);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->Buttons(i)->EdgeType(), efEllipse);
    group->SetButtonEdgeType(efRoundRect);
    group->SetLayout(bglTop);
    group->SetItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(group->Buttons(0)->EdgeType(), efRoundRectTop);
    EXPECT_EQ(group->Buttons(2)->EdgeType(), efRoundRectBottom);
}

TEST_F(ButtonGroupGui, ColumnsLayout)
{
    group->setGeometry(10, 10, 210, 100);
    group->SetColumns(2);
    group->SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                     QStringLiteral("e")});
    showActive(form.get());
    keep(QStringLiteral("columns"));
    // The title's line height comes off the top, so the expected cells depend on the font in use.
    // With t = 15, rest is 80, a cell is 26 high, and half of the 2 pixels left over goes into top
    // = 1 + 15 + 1 = 17.
    const int t = QFontMetrics(group->font()).height();
    const int cellWidth = (210 - 10) / 2;
    const int rest = 100 - t - 5;
    const int cellHeight = rest / 3;
    const int top = (rest % 3) / 2 + t + 1;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Items fill one column downwards before the next starts. Five items in two columns need
        // three rows, so item 4 lands in column 1, row 1.
        const int column = i / 3, row = i % 3;
        EXPECT_EQ(group->Buttons(i)->geometry(), QRect(column * cellWidth + 8, row * cellHeight + top, cellWidth, cellHeight));
    }

    // Column counts outside 1 to 16 are pulled to the nearer limit, while 16 and 3 pass unchanged.
    const struct {
        int set, expected;
    } cases[] = {{0, 1}, {17, 16}, {-3, 1}, {16, 16}, {3, 3}};
    for (const auto &c : cases) {
        group->SetColumns(c.set);
        EXPECT_EQ(group->Columns(), c.expected) << c.set;
    }
}

TEST_F(ButtonGroupGui, SelectionByClicksKeysAndItemChanges)
{
    group->setGeometry(10, 10, 200, 130);
    group->SetItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
    int clicks = 0, changes = 0;
    group->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, group);
        ++clicks;
    };
    QObject::connect(group, &TwzCustomButtonGroup::Changed, [&] { ++changes; });
    showActive(form.get());
    EXPECT_EQ(group->ItemIndex(), -1);

    QTest::mouseClick(group->Buttons(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_TRUE(group->Buttons(2)->Down());
    EXPECT_TRUE(group->hasFocus()) << "a click gives the group the focus";
    EXPECT_TRUE(group->Buttons(2)->ShowFocus());
    EXPECT_EQ(clicks, 1);

    // Clicking the selected button keeps it down and clicks the group again.
    QTest::mouseClick(group->Buttons(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(group->Buttons(2)->Down());
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    // Changed is raised for the second click too, although the selection stayed at 2.
    EXPECT_EQ(changes, 2);

    // Starting at index 2 of 0 to 3, Right and Down step forward and Left and Up step back. The
    // ends stop rather than wrap: Down at 3 stays at 3, Up at 0 stays at 0.
    const struct {
        Qt::Key key;
        int expected;
    } keys[] = {{Qt::Key_Right, 3}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_Left, 1},
                {Qt::Key_Left, 0},  {Qt::Key_Up, 0},   {Qt::Key_Down, 1}};
    for (const auto &k : keys) {
        QTest::keyClick(group, k.key);
        EXPECT_EQ(group->ItemIndex(), k.expected) << k.key;
        for (int i = 0; i < group->ButtonCount(); ++i)
            EXPECT_EQ(group->Buttons(i)->Down(), i == k.expected) << i;
    }
    keep(QStringLiteral("selected-by-keys"));

    group->SetItemIndex(3);
    group->SetItems({QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->ItemIndex(), 1) << "the selection moves to the last remaining item";
    EXPECT_TRUE(group->Buttons(1)->Down());
    EXPECT_FALSE(group->Buttons(0)->Down());

    group->SetItemIndex(7);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->SetItemIndex(-5);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_FALSE(group->Buttons(1)->Down());

    // The focus mark depends on the group having the focus, not on the selection alone, so the
    // focus is taken away before an item is selected by code.
    group->clearFocus();
    QApplication::processEvents();
    group->SetItemIndex(0);
    EXPECT_FALSE(group->Buttons(0)->ShowFocus());
}

TEST_F(ButtonGroupGui, AutoSizeOfCentredRows)
{
    group->SetUseColumns(false);
    group->SetLayout(bglCenterHorz);
    group->SetButtonAutoSize(true);
    showActive(form.get());
    group->resize(300, 50);
    EXPECT_EQ(group->ButtonWidth(), 20) << "no buttons: nothing changes";

    group->SetItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    // The width must differ from the 300 set before, since Qt sends no resize event for an
    // unchanged size. At 302, three buttons of 100 leave 2 pixels, and the row starts at 151 - 150
    // = 1.
    group->resize(302, 50);
    EXPECT_EQ(group->ButtonWidth(), 100);
    keep(QStringLiteral("centred-autosize"));
    const int start = 302 / 2 - (3 * 100) / 2;
    EXPECT_EQ(group->Buttons(0)->x(), start);
    EXPECT_EQ(group->Buttons(1)->x(), start + 100);
    // The last button reaches one pixel short of the right edge.
    EXPECT_EQ(group->Buttons(2)->x() + group->Buttons(2)->width(), 302 - 1);
}

TEST_F(ButtonGroupGui, DisabledGroupDisablesItsButtons)
{
    group->SetItems({QStringLiteral("a"), QStringLiteral("b")});
    showActive(form.get());
    // Only the group is switched. Qt passes the enabled state on to child widgets, and State() has
    // to follow it in both directions.
    group->setEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->isEnabled());
    EXPECT_EQ(group->Buttons(0)->State(), bsDisabled);
    group->setEnabled(true);
    EXPECT_EQ(group->Buttons(1)->State(), bsUp);
}
