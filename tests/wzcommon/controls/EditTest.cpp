/*
 * Drives a TWZEdit in a shown window with synthetic key, wheel and mouse events, then checks the
 * text, the drop-down list, the painted buttons and the hints. The fixture builds a fresh window
 * and edit for each test, and its two handlers count button clicks and change notices. A test
 * normally fills the items first, since the list stays closed without them, then opens the list
 * and checks which text is left once it closes. Steps within a test build on the state the earlier
 * ones left, so their order matters.
 */
#include "wzcommon/controls/wzEdit.h"

#include "tests/support/GuiTestSupport.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class EditGui : public GuiTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 300, 80);
        // The window is the parent and deletes the edit, so this raw pointer must not be deleted
        // or used after the window is gone.
        edit = new TWZEdit(window.get());
        edit->setGeometry(20, 20, 200, 22);
        edit->OnEditButtonClick = [this](QObject *) { ++clicks; };
        edit->OnChange = [this](QObject *) { ++changes; };
        showActive(window.get());
        edit->setFocus();
        QApplication::processEvents();
    }

    // Paints the expected button face with DrawInplaceEditButton on a white image of the button's
    // own size, so a region cut from a grab of the edit can be compared pixel by pixel. The tests
    // pass kind 0 for the auto button and 1 for the edit button.
    static QImage buttonPicture(QSize size, int kind, bool pressed)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        DrawInplaceEditButton(canvas, QRect(QPoint(0, 0), size), kind, false, pressed, true);
        return image;
    }

    std::unique_ptr<QWidget> window;
    TWZEdit *edit = nullptr;
    int clicks = 0;
    int changes = 0;
};

} // namespace

TEST_F(EditGui, ListSizePlaceAndEmptyItems)
{
    edit->DropDown();
    EXPECT_FALSE(edit->DroppedDown()) << "no items, no list";

    QStringList items;
    for (int i = 0; i < 20; ++i)
        items << QStringLiteral("item %1").arg(i);
    edit->SetItems(items);
    edit->DropDown();
    TAutoList *list = edit->PickList();
    ASSERT_TRUE(edit->DroppedDown());
    // Twenty items exceed the limit, so the height stops at eight rows plus 4 pixels.
    EXPECT_EQ(list->height(), 8 * list->ItemHeight() + 4);
    const QPoint corner = edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(list->pos(), QPoint(corner.x() + edit->width() - list->width(), corner.y() + edit->height()))
        << "right edges aligned, below the edit";
    keepArtefact(grabImage(list), QStringLiteral("edit"), QStringLiteral("list"));
    edit->CloseUp(false);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The edit sits 20 pixels down in the window and is 22 high, so at most about 18 pixels of
    // screen remain below it. Eight rows cannot fit there, which forces the list to the upper
    // side.
    window->move(100, screen.bottom() - 60);
    QApplication::processEvents();
    edit->DropDown();
    EXPECT_EQ(list->pos().y(), edit->mapToGlobal(QPoint(0, 0)).y() - list->height()) << "above near the bottom";
    edit->CloseUp(false);
}

TEST_F(EditGui, TypingOpensTheListAndEnterOrEscapeDecide)
{
    edit->SetItems({QStringLiteral("abc"), QStringLiteral("abd")});
    QTest::keyClick(edit, Qt::Key_A);
    ASSERT_TRUE(edit->DroppedDown()) << "the first letter opens the list";
    QTest::keyClick(edit, Qt::Key_B);
    // Both items start with "ab", and the first match becomes current. The typed text is not
    // completed until the choice is confirmed.
    EXPECT_EQ(edit->PickList()->currentItem()->text(), QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // Typing has already raised the count and set the modified flag. Both are reset so that the
    // checks below measure Enter alone.
    changes = 0;
    edit->setModified(false);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(changes, 2) << "announced twice, as kept";

    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    // Escape closes the list without taking the matched "abc", so the typed text stays.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    // A text that starts no item selects none, and Enter empties it.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->PickList()->selectedItems().size(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(EditGui, ArrowsWheelAndClickKeys)
{
    edit->SetItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    edit->setText(QStringLiteral("one"));
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("two"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("two"));
    QTest::keyClick(edit, Qt::Key_Down);
    // The second Down already reached "three". This one shows that stepping stops at the last item
    // instead of wrapping.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("three"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("two"));
    // Sends one wheel notch straight to the edit. A negative delta steps to the next item and a
    // positive one to the previous, stopping at the end as the arrow keys do.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &e);
    };
    wheel(-120);
    EXPECT_EQ(edit->text(), QStringLiteral("three"));
    wheel(-120);
    EXPECT_EQ(edit->text(), QStringLiteral("three"));
    wheel(120);
    EXPECT_EQ(edit->text(), QStringLiteral("two"));

    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(edit->DroppedDown());
    // With the list open, Down moves from "two" to "three" inside it, and Alt+Up closes it and
    // takes that item.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("three"));

    edit->SetItems({});
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // bkAuto leaves the control without an edit button, so the same Ctrl+Down that raised the
    // count to 1 now has nothing to click.
    edit->SetButtonKind(bkAuto);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1) << "no edit button";
}

TEST_F(EditGui, ButtonKindsButtonsAndTracking)
{
    const QRect editButton = edit->EditButtonRect(), autoButton = edit->AutoButtonRect();
    EXPECT_EQ(autoButton.width(), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // QRect::right() is the last pixel inside, so the + 1 makes this check that the buttons touch
    // without gap or overlap.
    EXPECT_EQ(autoButton.right() + 1, editButton.left());
    const QImage face = grabImage(edit);
    keepArtefact(face, QStringLiteral("edit"), QStringLiteral("both-buttons"));
    EXPECT_EQ(differingPixels(face.copy(editButton), buttonPicture(editButton.size(), 1, false)), 0);
    EXPECT_EQ(differingPixels(face.copy(autoButton), buttonPicture(autoButton.size(), 0, false)), 0);

    // A press on the edit button dragged off it fires nothing.
    QTest::mousePress(edit, Qt::LeftButton, {}, editButton.center());
    EXPECT_TRUE(edit->EditButtonDown());
    const QImage pressed = grabImage(edit);
    EXPECT_EQ(differingPixels(pressed.copy(editButton), buttonPicture(editButton.size(), 1, true)), 0);
    // Built by hand so that the move reports the left button as held, which makes it a drag rather
    // than a hover.
    QMouseEvent off(QEvent::MouseMove, QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &off);
    EXPECT_FALSE(edit->EditButtonDown());
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(edit, Qt::LeftButton, {}, editButton.center());
    EXPECT_EQ(clicks, 1);

    // A press on the auto button dragged into the list picks there.
    edit->SetItems({QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")});
    QTest::mousePress(edit, Qt::LeftButton, {}, autoButton.center());
    ASSERT_TRUE(edit->DroppedDown());
    TAutoList *list = edit->PickList();
    // The edit took the press, so it also receives the move and release, although the pointer is
    // over the list. The item's centre therefore goes from list to global coordinates and then
    // into the edit's, where it lies outside the edit's own area.
    const QPoint second = list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).center());
    QMouseEvent into(QEvent::MouseMove, edit->mapFromGlobal(QPointF(second)), QPointF(second), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &into);
    QMouseEvent release(QEvent::MouseButtonRelease, edit->mapFromGlobal(QPointF(second)), QPointF(second),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->text(), QStringLiteral("green"));

    // Hints per button area.
    edit->SetEditButtonHint(QStringLiteral("Choose"));
    edit->SetAutoButtonHint(QStringLiteral("Pick"));
    edit->setToolTip(QStringLiteral("The value"));
    EXPECT_EQ(edit->HintAt(editButton.center()), QStringLiteral("Choose"));
    EXPECT_EQ(edit->HintAt(autoButton.center()), QStringLiteral("Pick"));
    EXPECT_EQ(edit->HintAt(QPoint(5, 5)), QStringLiteral("The value"));

    // Only the edit button: as wide as the client height.
    auto narrow = std::make_unique<TWZEdit>(window.get());
    narrow->setGeometry(0, 0, 20, 22);
    narrow->SetButtonKind(bkCustom);
    EXPECT_EQ(narrow->AutoButtonWidth(), 0);
    EXPECT_EQ(narrow->EditButtonWidth(), narrow->contentsRect().height());
}

TEST_F(EditGui, DropDownListModeIsReadOnlyAndOpensOnAnyClick)
{
    edit->SetItems({QStringLiteral("first"), QStringLiteral("second")});
    edit->setText(QStringLiteral("second"));
    edit->SetDropDownList(true);
    EXPECT_TRUE(edit->isReadOnly());
    // The index is found from the text: "second" is item 1, although no item was picked.
    EXPECT_EQ(edit->ItemIndex(), 1);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("second"));
    EXPECT_FALSE(edit->DroppedDown()) << "typing opens nothing in this mode";
    const QImage focused = grabImage(edit);
    keepArtefact(focused, QStringLiteral("edit"), QStringLiteral("drop-down-list"));
    // The focused text area is filled with the highlight colour. A minimum count is enough,
    // because the letters cover part of the 60 columns examined.
    EXPECT_GT(countPixels(focused, QRect(0, 0, 60, edit->height()), rgbOf(clHighlight)), 100);
    // This point is in the text area, away from the buttons, where a click opens the list in this
    // mode.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(edit->DroppedDown());
    edit->PickList()->setCurrentRow(0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("first"));
    EXPECT_EQ(edit->ItemIndex(), 0);
    edit->SetDropDownList(false);
    EXPECT_FALSE(edit->isReadOnly());
}
